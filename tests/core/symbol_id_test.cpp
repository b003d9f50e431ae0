// Symbol identifiers and their code texts.
#include "core/symbol_id.h"

#include <gtest/gtest.h>

#include <string>

// Checks 32-bit symbol identifiers against their texts. From the top byte down, an identifier
// holds two prefix letters, a group letter and a number from 0 to 255, so 0x45544101 reads as
// ETA001. Old 16-bit style numbers are converted through the shared table SectorPrefixes, which
// has to be initialised before a conversion.
TEST(SymbolId, CodeTextsRoundTrip) {
    // The third code has a zero byte as its group. Its literal is split so that the digits do not
    // join the octal escape, and the length 6 keeps the zero from ending it.
    struct Case {
        uint32_t id;
        std::string code;
    } cases[] = {
        {0x45544101, "ETA001"},
        {0x454B5AFF, "EKZ255"},
        {0x4554007B, std::string("ET\0"
                                 "123",
                                 6)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortStringToStd(SymbolGetCode(c.id)), c.code);
        EXPECT_EQ(SymbolGetSign(ShortStringFrom(c.code)), c.id);
    }
    // Five characters mean that the group is left out, which gives the same identifier as a zero
    // group.
    EXPECT_EQ(SymbolGetSign(ShortStringFrom("ET123")), 0x4554007Bu);
    // 300 is 0x12C, and 0x4100 + 0x12C = 0x422C, so group A turns into B.
    EXPECT_EQ(SymbolGetSign(ShortStringFrom("ETA300")), 0x4554422Cu); // the number carries into the group
    for (const char* bad : {"", "E", "ETA0", "ETA0001"})
        EXPECT_EQ(SymbolGetSign(ShortStringFrom(bad)), 0u) << bad;
}

TEST(SymbolId, OldIdentifiersTakeTheirSectorPrefixGroupLetterAndNumber) {
    SymbolInitSectorPrefixes();
    struct Case {
        int32_t old;
        uint32_t id;
        const char* code;
    } cases[] = {
        {0x0105, 0x45544205, "ETB005"},        // slot 0, group 1
        {0x2005, 0x45534105, "ESA005"},        // slot 1
        {(26 << 8) | 7, 0x45543107, "ET1007"}, // group 26 is '1'
        {-5, 0x41430005, nullptr},             // special sector AC
        {0, 0, nullptr},
        {(5 << 13) | 0x0203, 0x00004303, nullptr}, // empty slot: no prefix letters
    };
    for (const Case& c : cases) {
        // The bits from 13 up choose the prefix slot, the next five the group and the low eight
        // the number: 0x2005 is slot 1, group 0, number 5.
        EXPECT_EQ(SymbolConvertID(c.old), c.id) << c.old;
        if (c.code) {
            EXPECT_EQ(ShortStringToStd(SymbolGetCode(SymbolConvertID(c.old))), c.code);
        }
    }
    // Group 31 is the sixth digit, since 26 is '1', so the code ends in 6255.
    EXPECT_EQ(ShortStringToStd(SymbolGetCode(SymbolConvertID((3 << 13) | (31 << 8) | 255))), "EI6255");
    // A conversion of an old library rewrites a slot; later conversions use it.
    SectorPrefixes[2] = 0x4D430000; // MC
    EXPECT_EQ(ShortStringToStd(SymbolGetCode(SymbolConvertID((2 << 13) | 9))), "MCA009");
    // The table is shared, so the changed slot is put back before other code reads it.
    SymbolInitSectorPrefixes();
    EXPECT_EQ(ShortStringToStd(SymbolGetCode(SymbolConvertID((2 << 13) | 9))), "KTA009");
}

TEST(SymbolId, NumberTextsFileNamesAndGroups) {
    struct Case {
        uint32_t value;
        const char* number;
        const char* file;
    } cases[] = {{0, "000", "000.vrs"}, {7, "007", "007.vrs"}, {255, "255", "255.vrs"}, {0x45544163, "099", "099.vrs"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ShortStringToStd(SymbolNumberText(c.value & 0xFF)), c.number);
        // The file name uses just the low byte: 0x63 is 99, whatever the letters above it.
        EXPECT_EQ(ShortStringToStd(SymbolFileName(c.value)), c.file);
    }
    for (int32_t group = 0; group < 32; ++group) {
        char letter = SymbolGroupLetter(group);
        EXPECT_EQ(letter, group < 26 ? 'A' + group : '1' + group - 26);
        // Casting to uint8_t first keeps a signed char from spreading its sign into the upper
        // bytes.
        EXPECT_EQ(SymbolGroupIndex(0x45540000u | (uint32_t(uint8_t(letter)) << 8)), group) << letter;
    }
}
