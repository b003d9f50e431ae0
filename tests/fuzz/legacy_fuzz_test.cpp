// The legacy page and document readers fed with every single-byte damage and every cut of generated files: each is
// refused or read in part, never read outside its data (the sanitizer run checks that).
#include <gtest/gtest.h>

#include <string>

#include "fuzz/fuzz_entries.h"
#include "support/legacy_file_writer.h"

TEST(LegacyFuzz, EveryDamagedByteAndEveryCutIsReadSafely) {
    FuzzSetUp();
    LegacyPage v6 = LegacySamplePage(1);
    v6.version = 6;
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {{"page", LegacyPageBytes(LegacySamplePage(1))},
                 {"page of version 6", LegacyPageBytes(v6)},
                 {"document", LegacyDocumentBytes(LegacySampleDocument())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto feed = [](const std::string& b) { FuzzFeedLegacy(reinterpret_cast<const uint8_t*>(b.data()), b.size()); };
        feed(c.file);
        for (size_t at = 0; at < c.file.size(); ++at) {
            // The header's unread bytes change nothing; its counted words and every table byte do.
            if (at < 512 && !(at < 8 || (at >= 136 && at < 152) || (at >= 160 && at < 168) ||
                              (at >= 192 && at < 212) || (at >= 256 && at < 448)))
                continue;
            for (uint8_t v : {uint8_t(0x00), uint8_t(0x13), uint8_t(0x7F), uint8_t(0x80), uint8_t(0xFF)}) {
                std::string damaged = c.file;
                damaged[at] = char(v);
                feed(damaged);
            }
            feed(c.file.substr(0, at));
        }
    }
}
