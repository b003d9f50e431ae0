// Swatch grids: the view sizes of every grid, the hit test with its margin and the cells past the last one, the
// fill codes of gradient cells and their way back to a cell, and the palette search from the last entry.
#include "ui/swatch_grid.h"

#include <gtest/gtest.h>

#include "core/palette.h"

// Each size is columns or rows times the cell plus 10, the margin of 5 on both sides. Pattern
// cells measure 28, so 4 columns give 4 * 28 + 10 = 122 and 8 rows give 234. Gradient cells
// measure 30, so 9 columns give 280 and 5 give 160.
TEST(SwatchGrid, EveryGridHasTheViewSizeOfItsCellsAndMargins) {
    struct Case {
        const char* what;
        SwatchGrid grid;
        double width, height;
    } cases[] = {
        {"pattern", PatternSwatchGrid(49), 122, 234},
        {"standard palette, 16 x 16", ColorSwatchGrid(36, kPaletteStandard), 298, 298},
        {"RAL palette, 8 wide cells a row", ColorSwatchGrid(52, kPaletteRAL), 298, 26 * 18 + 10},
        {"the colour panel gives an empty grid", ColorSwatchGrid(52, 0), 298, 10},
        {"shades", ShadeSwatchGrid(68), 298, 28},
        {"linear gradients", GradientSwatchGrid(58), 280, 130},
        {"radial gradients", GradientSwatchGrid(59), 160, 160},
    };
    for (const Case& c : cases) {
        GfxSize size = SwatchViewSize(c.grid);
        EXPECT_DOUBLE_EQ(size.width, c.width) << c.what;
        EXPECT_DOUBLE_EQ(size.height, c.height) << c.what;
    }
    // Eight cells of 36 cover the same 288 as sixteen of 18, so both palettes come out 298 wide.
    EXPECT_EQ(ColorSwatchGrid(52, kPaletteRAL).columns, 8);
    EXPECT_FLOAT_EQ(ColorSwatchGrid(52, kPaletteRAL).cellWidth, 36);
}

TEST(SwatchGrid, TheHitTestCountsCellsRowByRowAndIgnoresTheMarginAndMissingCells) {
    SwatchGrid colors = ColorSwatchGrid(36, kPaletteStandard);
    SwatchGrid ral = ColorSwatchGrid(36, kPaletteRAL);
    SwatchGrid radial = GradientSwatchGrid(59);
    // Cells count from 1 and 0 means no cell was hit. For {6, 24} the margin comes off first: 1 /
    // 18 is column 0 and 19 / 18 is row 1, so the cell is 1 * 16 + 0 + 1 = 17. At 294 the offset
    // is 289, past the 288 that the cells cover.
    struct Case {
        const char* what;
        const SwatchGrid* grid;
        GfxPoint point;
        int32_t cell;
    } cases[] = {
        {"the first cell", &colors, {6, 6}, 1},
        {"the top-left margin", &colors, {4.9, 20}, 0},
        {"the second row", &colors, {6, 5 + 18 + 1}, 17},
        {"the last cell", &colors, {292, 292}, 256},
        {"the bottom margin", &colors, {100, 294}, 0},
        {"the right margin", &colors, {294, 100}, 0},
        {"a wide RAL cell", &ral, {5 + 36 + 35, 6}, 2},
        {"the eighth radial cell: row 1, column 2", &radial, {5 + 2 * 30 + 1, 5 + 30 + 1}, 8},
    };
    for (const Case& c : cases) {
        GfxSize size = SwatchViewSize(*c.grid);
        EXPECT_EQ(SwatchHitTest(GfxRect{0, 0, size.width, size.height}, c.point, *c.grid), c.cell) << c.what;
    }
    // A grid whose last row is not full: the places after the last cell choose nothing.
    SwatchGrid partial = ColorSwatchGrid(36, kPaletteStandard);
    // Twenty cells fill one row of 16 and 4 places of the next, hence the height 2 * 18 + 10 = 46.
    // Column 4 of row 1 would be cell 21, column 3 is cell 20.
    partial.cells = 20;
    EXPECT_EQ(SwatchHitTest(GfxRect{0, 0, 298, 46}, GfxPoint{5 + 4 * 18 + 1, 5 + 18 + 1}, partial), 0);
    EXPECT_EQ(SwatchHitTest(GfxRect{0, 0, 298, 46}, GfxPoint{5 + 3 * 18 + 1, 5 + 18 + 1}, partial), 20);
}

TEST(SwatchGrid, CellRectanglesSitInTheirColumnAndRowInsideTheMargin) {
    SwatchGrid pattern = PatternSwatchGrid(49);
    // The index counts from 0 here, unlike the hit test's result: 5 is 1 * 4 + 1. The inset comes
    // off both sides, so 28 - 2 * 2.5 leaves 23.
    FloatRect r = SwatchCellRect(pattern, 5, 2.5f); // column 1, row 1
    EXPECT_FLOAT_EQ(r.x, 28 + 5 + 2.5f);
    EXPECT_FLOAT_EQ(r.y, 28 + 5 + 2.5f);
    EXPECT_FLOAT_EQ(r.w, 23);
    EXPECT_FLOAT_EQ(r.h, 23);
}

TEST(SwatchGrid, GradientCellsGiveTheirCode) {
    SwatchGrid linear = GradientSwatchGrid(58), radial = GradientSwatchGrid(59);
    // Cells count from 1 again. A radial code grows by 32 a column and 2 a row: 0x2800 + 2 * 32 +
    // 1 * 2 = 0x2842. Linear columns step by 16.
    EXPECT_EQ(SwatchGradientCode(radial, 8), 0x2842u) << "row 1, column 2";
    EXPECT_EQ(SwatchGradientCode(linear, 1), 0x2000u);
    EXPECT_EQ(SwatchGradientCode(linear, 36), 0x2000u + 8 * 16 + 3 * 2);
}

TEST(SwatchGrid, PaletteSearchFindsTheLastEqualEntry) {
    int32_t red = PaletteFindColor(0xFF0000, kPaletteStandard);
    // The search counts entries from 1 and returns 0 for no match, so red - 1 is a valid table
    // index only after this check.
    ASSERT_GT(red, 0);
    ColorPalette* table = PaletteCreate(kPaletteStandard);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(PaletteGetColor(table, red - 1, kPaletteStandard) & 0xFFFFFF, 0xFF0000u);
    // Table indexes count from 0, so index red is the entry just after the one found.
    for (int32_t i = red; i < PaletteGetCount(kPaletteStandard); ++i)
        EXPECT_NE(PaletteGetColor(table, i, kPaletteStandard) & 0xFFFFFF, 0xFF0000u) << "a later red at " << i;
    PaletteDispose(table);
    EXPECT_EQ(PaletteFindColor(0xFF0000, 0), 0) << "the colour panel has no table";
    EXPECT_EQ(PaletteFindColor(0x123457, kPaletteRAL), 0) << "no entry of that colour";
    EXPECT_EQ(PaletteFindColor(0x12FF0000, kPaletteStandard), red) << "the transparency byte is not compared";
}
