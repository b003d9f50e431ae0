// Colour palettes: counts, telling entries, uniqueness and the fill routines' size limit.
#include "core/palette.h"

#include "core/shape_geometry.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

// Checks the built-in colour tables through their public calls. The table tests follow one path:
// create a table by its id, read entries with the same id passed again, then dispose of it. The
// fill test instead hands the writers a buffer of its own, and the last test asks for a colour by
// number without creating a table. Expected values are literals, so changing how a shade is
// rounded or in what order a table is built shows up here.
TEST(Palette, CountsAndUnknownIds) {
    struct Case {
        int32_t id, count;
    } cases[] = {{1000, 0}, {1001, 256}, {1002, 208}, {1003, 256}, {1004, 208}, {1005, 0}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(PaletteGetCount(c.id), c.count) << c.id;
        // An id without a table yields null, and that null goes straight into PaletteDispose,
        // which therefore has to accept it.
        ColorPalette* table = PaletteCreate(c.id);
        EXPECT_EQ(table != nullptr, c.count > 0) << c.id;
        PaletteDispose(table);
    }
}

TEST(Palette, TellingEntries) {
    // Indexes count from 0. In table 1003 a hue takes ten entries from 10 on and hues lie 15
    // degrees apart, so entry 170 is (170 - 10) / 10 * 15 = 240 degrees. In table 1002 a shade is
    // cut down, not rounded: 0.9 * 255 = 229.5 gives 229, and half of that gives 114.
    struct Case {
        int32_t id, index;
        uint32_t colour;
        const char* what;
    } cases[] = {
        {1001, 0, 0x000000, "black first"},
        {1001, 15, 0xFFFFFF, "white ends the greys"},
        {1001, 16, 0x110000, "red ramp"},
        {1001, 31, 0xFF3333, "light red"},
        {1001, 47, 0x33FF33, "light green"},
        {1001, 63, 0x3333FF, "light blue"},
        {1001, 64, 0x003333, "cube without its first greys and primaries"},
        {1001, 65, 0x003366, ""},
        {1001, 255, 0xFFFFCC, "last cube colour"},
        {1002, 16, 0x330000, "red shade 0.2"},
        {1002, 18, 0x7F0000, "0.5 rounds down"},
        {1002, 22, 0xE50000, "0.9"},
        {1002, 31, 0xFFCCCC, "last red tint"},
        {1002, 112, 0x331900, "orange shade 0.2"},
        {1002, 119, 0xE57200, "orange shade 0.9: 229 and 114"},
        {1002, 124, 0xFF7F66, "orange tint 4"},
        {1002, 125, 0xFF997F, "orange tint 5: the half channel grows"},
        {1002, 127, 0xFFCCB2, "last orange tint"},
        {1003, 7, 0xFFFFFF, "DXF white"},
        {1003, 8, 0x767676, ""},
        {1003, 10, 0xFF0000, "hue row 1"},
        {1003, 11, 0xFF8080, "pale 128, not 127"},
        {1003, 12, 0xA60000, ""},
        {1003, 13, 0xA65353, ""},
        {1003, 14, 0x800000, ""},
        {1003, 16, 0x4C0000, ""},
        {1003, 19, 0x261313, ""},
        {1003, 20, 0xFF4000, "hue 15 degrees"},
        {1003, 21, 0xFF9F80, ""},
        {1003, 29, 0x261813, ""},
        {1003, 50, 0xFFFF00, "yellow at 60 degrees"},
        {1003, 170, 0x0000FF, "blue at 240 degrees"},
        {1003, 250, 0x545454, "first grey"},
        {1004, 0, 0, "RAL header"},
        {1004, 1, 0xCCC58F, "RAL 1000"},
        {1004, 4, 0xF7BA0B, "RAL 1003"},
    };
    for (const Case& c : cases) {
        ColorPalette* table = PaletteCreate(c.id);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(PaletteGetColor(table, c.index, c.id), c.colour) << c.id << "/" << c.index << " " << c.what;
        PaletteDispose(table);
    }
}

TEST(Palette, RALNumbersAndColours) {
    ColorPalette* table = PaletteCreate(kPaletteRAL);
    ASSERT_NE(table, nullptr);
    // Entry 0 holds the prefix text in place of a number, so the 207 real colours sit at 1 to 207
    // and the loop below starts at 1.
    EXPECT_EQ(ShortStringToStd(PaletteGetRALNumber(table, 0)), "RAL ");
    EXPECT_EQ(ShortStringToStd(PaletteGetRALNumber(table, 1)), "1000");
    EXPECT_EQ(ShortStringToStd(PaletteGetRALNumber(table, 207)), "9023");
    // PaletteAt reads raw words, not entries: word 2 is the number of entry 1, its digits stored
    // as the characters 0x31, 0x30, 0x30, 0x30.
    EXPECT_EQ(PaletteAt(table, 2), 0x31303030u) << "RAL 1000 as a four-character code";
    std::map<std::string, uint32_t> byNumber;
    int previous = 0;
    for (int32_t i = 1; i < 208; ++i) {
        std::string number = ShortStringToStd(PaletteGetRALNumber(table, i));
        // Strictly ascending numbers also rule out duplicates, so the map keeps one element for
        // each of the 207 entries.
        EXPECT_GT(std::stoi(number), previous) << "ascending order at " << i;
        previous = std::stoi(number);
        byNumber[number] = PaletteGetColor(table, i, kPaletteRAL);
    }
    EXPECT_EQ(byNumber["2004"], 0xE75B12u);
    EXPECT_EQ(byNumber["3000"], 0xAB2524u);
    EXPECT_EQ(byNumber["3020"], 0xBF111Bu);
    EXPECT_EQ(byNumber["5015"], 0x0070B5u);
    EXPECT_EQ(byNumber["6018"], 0x4B9B3Eu);
    EXPECT_EQ(byNumber["7035"], 0xC4CACAu);
    EXPECT_EQ(byNumber["9005"], 0x151619u);
    EXPECT_EQ(byNumber["9010"], 0xF4F4EDu);
    EXPECT_EQ(byNumber["9016"], 0xF3F6F6u);
    EXPECT_EQ(byNumber["9006"], byNumber["9022"]);
    std::set<uint32_t> colours;
    for (const auto& [number, colour] : byNumber)
        colours.insert(colour);
    // 207 numbers with one shared colour leave 207 - 1 = 206 distinct ones.
    EXPECT_EQ(colours.size(), 206u) << "9006 and 9022 are the only colours that occur twice";
    PaletteDispose(table);
}

TEST(Palette, StandardAndGradedColoursOccurOnce) {
    for (int32_t id : {kPaletteStandard, kPaletteGraded}) {
        ColorPalette* table = PaletteCreate(id);
        std::set<uint32_t> seen;
        for (int32_t i = 0; i < PaletteGetCount(id); ++i)
            EXPECT_TRUE(seen.insert(PaletteGetColor(table, i, id)).second) << id << " entry " << i;
        PaletteDispose(table);
    }
}

TEST(Palette, FillRoutinesStayInsideTheGivenSize) {
    std::vector<uint32_t> table(300, 0xDEADBEEF);
    // 10 * 4 + 3 = 43 bytes hold ten whole entries, 0 to 9. The grey at entry 9 is 9 * 0x11 = 0x99
    // in each channel, and entry 10 must keep its marker.
    PaletteFillStandard(table.data(), 10 * sizeof(uint32_t) + 3);
    EXPECT_EQ(table[9], 0x999999u);
    EXPECT_EQ(table[10], 0xDEADBEEFu) << "an entry only partly inside the size is skipped";
    PaletteFillDXF(table.data(), 0);
    EXPECT_EQ(table[0], 0u) << "the standard fill wrote entry 0; the DXF fill with size 0 wrote nothing";
}

TEST(Palette, ColourByOneBasedNumber) {
    // Number n means entry n - 1, so the last valid number equals the count: 256 works for table
    // 1001, while 257 and 209 are one too far. Those, number 0 and an unknown id return 0, which a
    // caller can't tell from black.
    struct Case {
        int32_t number, id;
        uint32_t colour;
    } cases[] = {{1, 1003, 0x000000}, {2, 1003, 0xFF0000}, {2, 1004, 0xCCC58F}, {0, 1003, 0},
                 {257, 1003, 0},      {209, 1004, 0},      {5, 999, 0},         {256, 1001, 0xFFFFCC}};
    for (const Case& c : cases)
        EXPECT_EQ(PaletteColorAt(c.number, c.id), c.colour) << c.number << " of " << c.id;
}
