// An old resource library with a damaged entry: the rest is converted and opened, and the user is told once, with
// the library's name, that the file was damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/preferences_record.h"
#include "core/status.h"
#include "core/symbol_id.h"
#include "core/ui_languages.h"
#include "library/library_folder.h"
#include "library/old_library.h"
#include "platform/dialog.h"
#include "support/overrides.h"
#include "support/rsrc_fork.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A group resource: 272 big-endian bytes with the count in bytes 14-15 and the identifiers from byte 16.
std::vector<uint8_t> Group(const std::vector<int16_t>& ids) {
    std::vector<uint8_t> b;
    Put32(b, 0);
    Put32(b, 0);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, uint16_t(ids.size()));
    for (int k = 0; k < 128; ++k)
        Put16(b, k < int(ids.size()) ? uint16_t(ids[size_t(k)]) : 0);
    return b;
}

class OldLibraryDamaged : public ::testing::Test {
protected:
    TempFolder folder;
    Override<uint32_t> url{prf.PrfLibraryURL, 0};
    Override<int32_t> sector{prf.PrfLibSector, 0};
    Override<int32_t> group{prf.PrfLibGroup, 0};
    Override<bool> keepOpen{libraryOpen};
    Override<uint16_t> english{UILanguages[0], kLanguageEnglish};
    void TearDown() override {
        LibraryStateInit(libraryState);
        PrfURLRelease(prf.PrfLibraryURL);
        SymbolInitSectorPrefixes();
    }
};

} // namespace

TEST_F(OldLibraryDamaged, ADamagedEntryIsToldOnceAndTheRestOpens) {
    std::string path = folder / "Damaged.vrl";
    // The group lists symbol 3, which has no resources at all.
    std::vector<uint8_t> fork =
        Fork({{Tag("SBER"), 0, "Elektrotechnik", {}}, {Tag("Gru1"), 0, "A Motoren", Group({3})}});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(fork.data()), std::streamsize(fork.size()));
    AlertScript(1);
    static_cast<void>(LibraryOpenResourceLibrary(path));
    EXPECT_EQ(AlertScriptedLeft(), 0u) << "the damage is told";
    AlertSpec shown = AlertLastShown();
    EXPECT_NE(shown.message.find("Damaged.vrl"), std::string::npos) << shown.message;
    EXPECT_TRUE(libraryOpen) << "what could be converted is open";
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(fs::is_regular_file(folder / "*Damaged.vrl"));
}
