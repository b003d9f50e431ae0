// Classic resource forks: lookups by type and id with names, the three places a fork is found, and damaged maps
// that are refused without reading outside the fork.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/rsrc.h"
#include "support/rsrc_fork.h"
#include "support/temp_folder.h"

namespace {

// Resource forks are built in memory from this list, opened as bytes or through files, and
// searched by type and id. A null result from opening means the fork was refused; anything else
// must be handed to RsrcClose. The list holds the cases the lookups depend on: one type with two
// ids, a resource without data and one without a name. The damage test cuts or overwrites the same
// fork.
const std::vector<Resource> kLibrary = {
    {Tag("SBER"), 0, "Schaltschrank", {}},
    {Tag("SBER"), 1, "Elektrotechnik", {1, 2}},
    {Tag("Gru1"), 0, "A Motoren", std::vector<uint8_t>(272, 7)},
    {Tag("Sym1"), 0x0101, "", {9, 8, 7}},
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(Rsrc, ResourcesAreFoundByTypeAndIdWithTheirNames) {
    RsrcFile* f = RsrcOpenBytes(Fork(kLibrary));
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> data;
    std::string name;
    ASSERT_TRUE(RsrcGet(f, Tag("Gru1"), 0, data));
    EXPECT_EQ(data, std::vector<uint8_t>(272, 7));
    ASSERT_TRUE(RsrcGetName(f, Tag("SBER"), 1, name));
    EXPECT_EQ(name, "Elektrotechnik");
    // The vector still holds the 272 bytes read before, so finding it empty proves that a resource
    // without data replaces the old content.
    ASSERT_TRUE(RsrcGet(f, Tag("SBER"), 0, data));
    EXPECT_TRUE(data.empty());
    ASSERT_TRUE(RsrcGetName(f, Tag("Sym1"), 0x0101, name));
    EXPECT_EQ(name, "");
    // The type exists but the id does not; the next line has a type that is missing altogether.
    // Both must fail.
    EXPECT_FALSE(RsrcGet(f, Tag("Sym1"), 0x0102, data));
    EXPECT_FALSE(RsrcGetName(f, Tag("Ext1"), 0x0101, name));
    EXPECT_TRUE(RsrcExists(f, Tag("Sym1"), 0x0101));
    EXPECT_TRUE(RsrcExists(f, Tag("SBER"), 1));
    EXPECT_FALSE(RsrcExists(f, Tag("Typ1"), 0));
    RsrcClose(f);
    EXPECT_FALSE(RsrcGet(nullptr, Tag("Sym1"), 1, data));
}

TEST(Rsrc, TheForkIsFoundBesideInAnAttributeOrInTheFileItself) {
    TempFolder folder;
    std::vector<uint8_t> fork = Fork(kLibrary);

    // AppleDouble: header, one entry of kind 2 (resource fork) pointing at the fork.
    std::vector<uint8_t> ad;
    Put32(ad, 0x00051607);
    Put32(ad, 0x00020000);
    // Magic number and version take 8 bytes and the filler 16, so the entry count starts at byte
    // 24.
    ad.resize(24, 0);
    Put16(ad, 2);
    Put32(ad, 9); // Finder information, passed over
    // The header ends at 24 + 2 + 2 * 12 = 50, where the 32 bytes of Finder information begin. The
    // fork follows at 50 + 32 = 82.
    Put32(ad, 50);
    Put32(ad, 32);
    Put32(ad, 2);
    Put32(ad, 82);
    Put32(ad, uint32_t(fork.size()));
    ad.resize(82, 0);
    ad.insert(ad.end(), fork.begin(), fork.end());
    // The file itself is empty, so its resources can only come from the "._" file beside it.
    WriteBytes(folder / "Library", {});
    WriteBytes(folder / "._Library", ad);

    WriteBytes(folder / "Bare", fork);
    WriteBytes(folder / "Text", {'n', 'o', ' ', 'f', 'o', 'r', 'k'});

    for (const char* name : {"Library", "Bare"}) {
        RsrcFile* f = RsrcOpen(folder / name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_TRUE(RsrcExists(f, Tag("Gru1"), 0)) << name;
        RsrcClose(f);
    }
    EXPECT_EQ(RsrcOpen(folder / "Text"), nullptr);
    EXPECT_EQ(RsrcOpen(folder / "Missing"), nullptr);
    EXPECT_EQ(RsrcOpen(folder.Path()), nullptr);

    WriteBytes(folder / "Attributed", {});
    std::string value(fork.begin(), fork.end());
    // Skipping ends the test at this point, so the attribute case comes last, after the other
    // places have been checked.
    if (!FileIOSetAttribute(folder / "Attributed", "com.apple.ResourceFork", value))
        GTEST_SKIP() << "this file system keeps no extended attributes";
    RsrcFile* f = RsrcOpen(folder / "Attributed");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(RsrcExists(f, Tag("SBER"), 1));
    RsrcClose(f);
}

TEST(Rsrc, DamagedMapsAreRefused) {
    std::vector<uint8_t> fork = Fork(kLibrary);
    // Every shorter fork is refused or read within its bytes; none may be read past its end.
    for (size_t n = 0; n < fork.size(); ++n) {
        // The copy holds exactly n bytes, so a read past the cut leaves the vector's own memory
        // instead of landing in the rest of the full fork.
        RsrcFile* f = RsrcOpenBytes(std::vector<uint8_t>(fork.begin(), fork.begin() + n));
        if (f) {
            std::vector<uint8_t> data;
            std::string name;
            for (const Resource& r : kLibrary) {
                // The result is ignored because a shortened fork may or may not still hold the
                // resource; only staying within the bytes matters.
                RsrcGet(f, r.type, r.id, data);
                RsrcGetName(f, r.type, r.id, name);
            }
            RsrcClose(f);
        }
    }
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"map beyond the fork", 4, 0x7FFFFFF0},
        {"data length beyond the fork", 8, 0x00FFFFFF},
        {"resource length beyond its data", 256 + 10, 0x00100000},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damage of one from causing the refusal of the next.
        std::vector<uint8_t> bad = fork;
        Set32(bad, c.at, c.value);
        EXPECT_EQ(RsrcOpenBytes(bad), nullptr) << c.what;
    }
}

} // namespace
