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
#include "support/temp_folder.h"

namespace {

constexpr uint32_t Tag(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

struct Resource {
    uint32_t type;
    int16_t id;
    std::string name; // empty: no name
    std::vector<uint8_t> data;
};

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(v >> shift));
}

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + size_t(k)] = uint8_t(v >> (24 - 8 * k));
}

// A resource fork as the classic format lays it out: header, data, map with type list, references and names.
std::vector<uint8_t> Fork(const std::vector<Resource>& resources) {
    std::vector<uint8_t> data, names;
    std::map<uint32_t, std::vector<size_t>> byType;
    std::vector<uint32_t> typeOrder;
    std::vector<uint32_t> dataOffsets, nameOffsets;
    for (size_t i = 0; i < resources.size(); ++i) {
        const Resource& r = resources[i];
        if (!byType.count(r.type)) typeOrder.push_back(r.type);
        byType[r.type].push_back(i);
        dataOffsets.push_back(uint32_t(data.size()));
        Put32(data, uint32_t(r.data.size()));
        data.insert(data.end(), r.data.begin(), r.data.end());
        if (r.name.empty()) {
            nameOffsets.push_back(0xFFFF);
        } else {
            nameOffsets.push_back(uint32_t(names.size()));
            names.push_back(uint8_t(r.name.size()));
            names.insert(names.end(), r.name.begin(), r.name.end());
        }
    }
    std::vector<uint8_t> types, refs;
    Put16(types, uint16_t(typeOrder.size() - 1));
    size_t typeListSize = 2 + typeOrder.size() * 8;
    for (uint32_t t : typeOrder) {
        Put32(types, t);
        Put16(types, uint16_t(byType[t].size() - 1));
        Put16(types, uint16_t(typeListSize + refs.size()));
        for (size_t i : byType[t]) {
            Put16(refs, uint16_t(resources[i].id));
            Put16(refs, uint16_t(nameOffsets[i]));
            Put32(refs, dataOffsets[i]); // attributes 0 in the high byte
            Put32(refs, 0);
        }
    }
    std::vector<uint8_t> map(28, 0);
    uint16_t typeListOffset = 28;
    uint16_t nameListOffset = uint16_t(28 + types.size() + refs.size());
    map[24] = uint8_t(typeListOffset >> 8);
    map[25] = uint8_t(typeListOffset);
    map[26] = uint8_t(nameListOffset >> 8);
    map[27] = uint8_t(nameListOffset);
    map.insert(map.end(), types.begin(), types.end());
    map.insert(map.end(), refs.begin(), refs.end());
    map.insert(map.end(), names.begin(), names.end());
    std::vector<uint8_t> fork(256, 0);
    Set32(fork, 0, 256);
    Set32(fork, 4, uint32_t(256 + data.size()));
    Set32(fork, 8, uint32_t(data.size()));
    Set32(fork, 12, uint32_t(map.size()));
    fork.insert(fork.end(), data.begin(), data.end());
    fork.insert(fork.end(), map.begin(), map.end());
    return fork;
}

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
    ASSERT_TRUE(RsrcGet(f, Tag("SBER"), 0, data));
    EXPECT_TRUE(data.empty());
    ASSERT_TRUE(RsrcGetName(f, Tag("Sym1"), 0x0101, name));
    EXPECT_EQ(name, "");
    EXPECT_FALSE(RsrcGet(f, Tag("Sym1"), 0x0102, data));
    EXPECT_FALSE(RsrcGetName(f, Tag("Ext1"), 0x0101, name));
    EXPECT_TRUE(RsrcExists(f, Tag("Sym1"), 0x0101));
    EXPECT_EQ(RsrcIds(f, Tag("SBER")), (std::vector<int16_t>{0, 1}));
    EXPECT_TRUE(RsrcIds(f, Tag("Typ1")).empty());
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
    ad.resize(24, 0);
    Put16(ad, 2);
    Put32(ad, 9); // Finder information, passed over
    Put32(ad, 50);
    Put32(ad, 32);
    Put32(ad, 2);
    Put32(ad, 82);
    Put32(ad, uint32_t(fork.size()));
    ad.resize(82, 0);
    ad.insert(ad.end(), fork.begin(), fork.end());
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
        RsrcFile* f = RsrcOpenBytes(std::vector<uint8_t>(fork.begin(), fork.begin() + n));
        if (f) {
            std::vector<uint8_t> data;
            std::string name;
            for (int16_t id : RsrcIds(f, Tag("Gru1"))) {
                RsrcGet(f, Tag("Gru1"), id, data);
                RsrcGetName(f, Tag("Gru1"), id, name);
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
        std::vector<uint8_t> bad = fork;
        Set32(bad, c.at, c.value);
        EXPECT_EQ(RsrcOpenBytes(bad), nullptr) << c.what;
    }
}

} // namespace
