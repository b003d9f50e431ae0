// Fills: plain and transparent fills, fixed and scalable hatches, style patterns, gradients, pattern-table hatches.
#include "render/fills.h"

#include <cmath>
#include <cstring>

#include "core/data_buffer.h"
#include "core/graphic_stores.h"
#include "core/handle_registry.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "render_testutil.h"

namespace {

using Fills = RenderFixture;

// A filled rectangle without an outline.
void FilledRect(GraphicRecord* g, FloatRect r, uint16_t kind, uint16_t wide, uint32_t color) {
    PenLine(0, 0, 0, 0);
    Pen.lineWidth = 0;
    PenFill(kind, wide, color);
    ObjNewRect(g, r.x, r.y, r.w, r.h, 0);
}

TEST_F(Fills, TransparencyLevelsAndPaper) {
    FilledRect(g, {10, 10, 40, 40}, 4, 0, 0xFF0000);
    FilledRect(g, {60, 10, 40, 40}, 8, 0, 0xFF0000);
    FilledRect(g, {110, 10, 40, 40}, 1, 0, 0x3F00FF00);
    DrawAll();
    GfxRGBA8 half = At(30, 30);
    EXPECT_NEAR(half.a, 128, 3) << "level 4 is half transparent";
    EXPECT_GT(half.r, 240);
    EXPECT_TRUE(IsColor(At(80, 30), 0xFFFFFF)) << "level 8 is paper whatever the colour";
    EXPECT_NEAR(At(130, 30).a, 192, 3) << "kind 1 keeps the colour's own transparency";
}

TEST_F(Fills, PaperTurnsBlackWhenInvertedAndOpacityMultipliesPlainFills) {
    PenSetMode(kModeColor | kModeInverted);
    FilledRect(g, {10, 10, 40, 40}, 8, 0, 0x00FF00);
    DrawAll();
    EXPECT_TRUE(IsColor(At(30, 30), 0x000000));
    PenSetMode(kModeColor);
    FilledRect(g, {60, 10, 40, 40}, 1, 0, 0xFF0000);
    Pen.opacity = 0.5f;
    GraphicDrawObject(g, LastEntry());
    EXPECT_NEAR(At(80, 30).a, 128, 3);
}

TEST_F(Fills, FixedHatchStaysInsideItsShapeOnScreenAndInOutput) {
    for (uint32_t mode : {kModeColor, kModeColor | kModeOutput}) {
        RenderFixture::TearDown();
        RenderFixture::SetUp();
        PenSetMode(mode);
        PenLine(0, 0, 0, 0);
        PenFill(19, 0, 0x0000FF); // crossed diagonals
        ObjNewOval(g, FloatRect{20, 20, 120, 120}, 0);
        DrawAll();
        EXPECT_GT(InkCount(60, 60, 100, 100), 200) << "the middle of the oval is hatched, mode " << mode;
        EXPECT_EQ(InkCount(0, 0, 20, 200), 0) << "nothing left of the oval";
        EXPECT_EQ(InkCount(20, 20, 35, 35), 0) << "the frame's corner lies outside the oval";
        EXPECT_EQ(InkCount(0, 141, 200, 200), 0) << "nothing below the oval";
        GfxRGBA8 strongest{};
        for (int y = 60; y < 100; ++y)
            for (int x = 60; x < 100; ++x)
                if (At(x, y).a > strongest.a) strongest = At(x, y);
        EXPECT_GT(strongest.b, 200) << "in the fill colour, mode " << mode;
        EXPECT_LT(strongest.r, 40) << mode;
    }
}

// Horizontal hatch lines (kind 9, 0.5 below each 8-unit row) at 4 pixels per unit.
TEST_F(Fills, ScreenHatchStartsAtTheShapeWhilePrintedHatchIsAnchoredToThePage) {
    SetScale(4);
    FilledRect(g, {3, 3, 30, 40}, 9, 0, 0x000000);
    DrawAll();
    // On screen the rows start at the rect's top (y 3): lines at 3.5, 11.5, ... units, pixels 12 to 16.
    EXPECT_TRUE(Ink(60, 13));
    EXPECT_FALSE(Ink(60, 34)) << "no screen line at 8.5 units";
    RenderFixture::TearDown();
    RenderFixture::SetUp();
    SetScale(4);
    PenSetMode(kModeColor | kModeOutput);
    FilledRect(g, {3, 3, 30, 40}, 9, 0, 0x000000);
    DrawAll();
    // Printed, the rows start at the page origin: lines at 8.5 and 16.5 units.
    EXPECT_TRUE(Ink(60, 34));
    EXPECT_FALSE(Ink(60, 13));
}

// Hatch 32 printed at 4 pixels per unit: one short dash per row of the 8 x 8 cell, each a unit long and a unit wide
// (the cell keeps the width it starts with), the cells anchored to the page's origin.
TEST_F(Fills, PrintedHatch32PutsOneDashInEveryRowOfItsCell) {
    SetScale(4);
    PenSetMode(kModeColor | kModeOutput);
    FilledRect(g, {0, 0, 48, 48}, 32, 0, 0x000000);
    DrawAll();
    // Row r of the cell has its dash from x0 to x0 + 1 at y = r + 0.5.
    const float dashStart[8] = {0, 3, 7, 4, 1, 6, 2, 5};
    for (int cell = 0; cell < 2; ++cell) {
        for (int row = 0; row < 8; ++row) {
            int y = (cell * 8 + row) * 4 + 2;
            int x = int((cell * 8 + dashStart[row]) * 4) + 2;
            EXPECT_TRUE(IsColor(At(x, y), 0x000000)) << "cell " << cell << ", dash of row " << row;
            int away = int((cell * 8 + std::fmod(dashStart[row] + 4, 8.0f)) * 4) + 2;
            EXPECT_EQ(At(away, y).a, 0) << "cell " << cell << ", row " << row << " is empty half a cell away";
        }
    }
}

// A screen hatch is drawn cell by cell. Under a transform that skews the cells into slivers lying thousands deep
// over the same pixels, every cell would be a long stroke through the whole view: that fill is left out, while even,
// rotated and merely squeezed transforms still draw it.
TEST_F(Fills, ScreenHatchIsLeftOutOnlyWhereCellsPileUpOrShrinkBelowAPixel) {
    struct Case {
        const char* name;
        GfxMatrix m;
        GfxRect shape;
        bool drawn;
    };
    const double c30 = std::cos(0.5236), s30 = std::sin(0.5236);
    const Case cases[] = {
        {"even", {2, 0, 0, 2, 0, 0}, {0, 0, 90, 90}, true},
        {"rotated", {2 * c30, 2 * s30, -2 * s30, 2 * c30, 100, 0}, {0, 0, 90, 90}, true},
        {"squeezed", {0.1, 0, 0, 1, 0, 0}, {0, 0, 1600, 100}, true},
        {"squeezed and skewed", {0.1, 0, 50, 1, 0, 0}, {0, 0, 1600, 100}, false},
        // Cells of a thirtieth of a pixel, 250 of them stacked in each row of pixels: 700,000 strokes for a tone.
        {"shrunk far below a pixel", {1, 0, 0, 0.0005, 0, 0}, {0, 0, 150, 300000}, false},
    };
    for (const Case& c : cases) {
        GfxClearRect(ctx, GfxRect{0, 0, double(width), double(height)});
        GfxSaveGState(ctx);
        GfxConcatCTM(ctx, c.m);
        GfxBeginPath(ctx);
        GfxAddRect(ctx, c.shape);
        DrawFillPatternScreen(ctx, 0x000000, 19);
        GfxRestoreGState(ctx);
        if (c.drawn)
            EXPECT_GT(CoveredCount(0, 0, width, height), 2000) << c.name;
        else
            EXPECT_EQ(CoveredCount(0, 0, width, height), 0) << c.name;
    }
}

TEST_F(Fills, ScalableHatchCellsAndKindsThatFillNothing) {
    float cw, ch;
    ASSERT_TRUE(ScalableHatchCellSize(7, 10, cw, ch));
    EXPECT_FLOAT_EQ(cw, 20);
    EXPECT_FLOAT_EQ(ch, 10);
    ASSERT_TRUE(ScalableHatchCellSize(9, 4, cw, ch));
    EXPECT_FLOAT_EQ(cw, 12);
    EXPECT_FALSE(ScalableHatchCellSize(17, 10, cw, ch));
    EXPECT_FALSE(ScalableHatchCellSize(0, 10, cw, ch));

    SetScale(2);
    FilledRect(g, {0, 0, 60, 60}, 0x1001, 10, 0x000000);   // horizontal lines 10 apart
    FilledRect(g, {0, 70, 30, 30}, 0x1011, 10, 0x000000);  // kind 17: nothing
    FilledRect(g, {40, 70, 30, 30}, 0x1000, 10, 0x000000); // no kind: nothing
    FilledRect(g, {0, 0, 0, 0}, 0, 0, 0);
    FilledRect(g, {75, 70, 20, 20}, 40, 0, 0x000000);     // class 0 beyond the hatches: nothing
    FilledRect(g, {0, 100, 60, 60}, 0x1001, 0, 0x000000); // no spacing: nothing, not a plain fill
    DrawAll();
    // 0.5 wide lines 0.5 below each 10-unit row: pixel row 1 holds ink, row 10 does not.
    EXPECT_TRUE(Ink(50, 1));
    EXPECT_TRUE(Ink(50, 21));
    EXPECT_FALSE(Ink(50, 10));
    EXPECT_EQ(InkCount(0, 140, 200, 200), 0);
    EXPECT_EQ(CoveredCount(0, 200, 120, 320), 0) << "a scalable hatch without spacing";
}

TEST_F(Fills, BuiltInLinearGradientRunsStartEndStart) {
    // Start colour red (high nibbles), end colour blue (low nibbles).
    FilledRect(g, {0, 0, 160, 40}, 0x2040, 0, 0x00F0000F);
    FilledRect(g, {0, 50, 160, 40}, 0x2000, 0, 0x00F0000F);
    Pen.opacity = 0.5f; // gradients ignore the opacity
    GraphicDrawObject(g, ObjIndexEntry(g, 1));
    GraphicDrawObject(g, ObjIndexEntry(g, 2));
    Pen.opacity = 1;
    GfxRGBA8 left = At(1, 20), mid = At(80, 20), right = At(158, 20);
    EXPECT_GT(left.r, 220);
    EXPECT_GT(right.r, 220);
    EXPECT_GT(mid.b, 220);
    EXPECT_LT(mid.r, 30);
    EXPECT_EQ(mid.a, 255);
    EXPECT_GT(At(1, 70).r, 220) << "code 0x00 runs start to end";
    EXPECT_GT(At(158, 70).b, 220);
}

TEST_F(Fills, BuiltInRadialGradientPutsTheEndColourAtItsPoint) {
    PenLine(0, 0, 0, 0);
    PenFill(0x2844, 0, 0x00F0000F);
    ObjNewOval(g, FloatRect{10, 10, 100, 100}, 0);
    PenFill(0x2804, 0, 0x00F0000F);
    ObjNewRect(g, 120, 10, 60, 60, 0);
    DrawAll();
    EXPECT_GT(At(60, 60).b, 220) << "end colour in the middle";
    EXPECT_GT(At(60, 12).r, 150) << "start colour at the rim";
    EXPECT_EQ(At(12, 12).a, 0) << "clipped to the oval";
    EXPECT_GT(At(178, 40).b, 200) << "code 0x04 moves the end colour to the right edge";
    EXPECT_GT(At(122, 40).r, 150);
}

TEST_F(Fills, MonochromeGradientsAndHatchesUseInk) {
    PenSetMode(0);
    FilledRect(g, {0, 0, 100, 40}, 0x2000, 0, 0x00F0000F);
    FilledRect(g, {0, 50, 100, 40}, 9, 0, 0x00FF00);
    DrawAll();
    EXPECT_TRUE(IsColor(At(50, 20), 0x000000, 10));
    GfxRGBA8 hatch = At(50, 50);
    EXPECT_GT(hatch.a, 0);
    EXPECT_LT(hatch.g, 30);
}

TEST(GradientColors, PackedNibbles) {
    EXPECT_EQ(GradientStartColor(0x00F0000F), 0x00FF0000u);
    EXPECT_EQ(GradientEndColor(0x00F0000F), 0x000000FFu);
    EXPECT_EQ(GradientStartColor(0x7F000000), 0x77000000u) << "the transparency byte is packed too";
    EXPECT_EQ(GradientEndColor(0x7F000000), 0xFF000000u);
    EXPECT_FLOAT_EQ(GradientMidStop(4), 0.5f);
    EXPECT_FLOAT_EQ(GradientMidStop(0), 1.0f);
}

struct StyleFills : RenderFixture {
    // A 'patn' definition: a 4 x 4 cell holding a 2 x 2 square at its origin.
    void AddPattern(float size) {
        StyleHead head{};
        head.size = sizeof(StyleHead) + kPatternBodySize;
        head.tag = kStylePattern;
        StyleAddHead(GraphicStylesToWrite(g), head);
        uint8_t body[kPatternBodySize] = {};
        float values[7] = {0, 0, 4, 4, 4, 4, size};
        std::memcpy(body, values, sizeof values);
        GfxPath* path = GfxPathCreate();
        GfxPathAddRect(path, GfxRect{0, 0, 2, 2});
        StoreU32(body + 28, HandleRegister(path, [](void* p) { GfxPathRelease(static_cast<GfxPath*>(p)); }));
        StyleAddBody(g->styles, body, kPatternBodySize);
    }
    void AddLinearGradient() {
        StyleHead head{};
        head.size = sizeof(StyleHead) + kGradientBodySize;
        head.tag = kStyleGradient;
        StyleAddHead(GraphicStylesToWrite(g), head);
        uint8_t body[kGradientBodySize] = {};
        float geometry[5] = {0, 0, 0, 1, 0}; // top to bottom
        std::memcpy(body, geometry, sizeof geometry);
        StoreI32(body + 20, 2);
        StoreF32(body + 24, 0);
        StoreF32(body + 28, 1);
        StoreU32(body + 56, 0x00FF00);
        StoreU32(body + 60, 0xFF0000);
        StyleAddBody(g->styles, body, kGradientBodySize);
    }
};

TEST_F(StyleFills, PatternWithoutLineWidthFillsItsPathInEveryTile) {
    AddPattern(0);
    SetScale(4);
    for (uint32_t mode : {kModeColor, kModeColor | kModeOutput}) {
        PenSetMode(mode);
        GfxClearRect(ctx, GfxRect{0, 0, 200, 200});
        FilledRect(g, {0, 0, 16, 16}, 0x101, 0, 0x000000);
        DrawAll();
        // Squares at 0 to 2 and 4 to 6 units: pixels 0 to 8 and 16 to 24 filled, 8 to 16 empty.
        EXPECT_TRUE(Ink(4, 4)) << mode;
        EXPECT_TRUE(Ink(20, 20)) << mode;
        EXPECT_FALSE(Ink(12, 4)) << mode;
        EXPECT_FALSE(Ink(4, 12)) << mode;
        EXPECT_EQ(InkCount(70, 0, 200, 200), 0) << "only inside the rect, mode " << mode;
    }
}

TEST_F(StyleFills, PatternWithALineWidthStrokesItsPath) {
    AddPattern(0.5f);
    SetScale(8);
    FilledRect(g, {0, 0, 8, 8}, 0x101, 0, 0x000000);
    DrawAll();
    EXPECT_TRUE(Ink(1, 8)) << "the square's edge";
    EXPECT_FALSE(Ink(8, 8)) << "its inside stays empty";
}

TEST_F(StyleFills, MissingDefinitionsFillNothing) {
    FilledRect(g, {0, 0, 50, 50}, 0x101, 0, 0x000000);
    FilledRect(g, {60, 0, 50, 50}, 0x6001, 0, 0x000000);
    DrawAll();
    EXPECT_EQ(InkCount(0, 0, 120, 60), 0);
}

TEST_F(StyleFills, StyleGradientRunsFromItsFirstToItsLastStop) {
    AddLinearGradient();
    FilledRect(g, {10, 10, 50, 100}, 0x6001, 0, 0);
    Pen.opacity = 0.5f;
    RenderStyles = g->styles;
    GraphicDrawObject(g, LastEntry());
    RenderStyles = nullptr;
    GfxRGBA8 top = At(30, 11), bottom = At(30, 108);
    EXPECT_GT(top.g, 220);
    EXPECT_GT(bottom.r, 220);
    EXPECT_EQ(top.a, 255) << "gradients ignore the opacity";
}

TEST_F(Fills, PatternTableHatchesInARect) {
    PatternTableInit();
    uint8_t entry[8];
    int32_t found = 0;
    for (int32_t i = 1; i < kPatternEntries && !found; ++i)
        if (PatternGet(entry, i) && entry[0] == 0 && entry[1] != 0 && entry[5] == 0) found = i;
    ASSERT_GT(found, 0) << "a single set of horizontal lines";
    GfxSetGrayStrokeColor(ctx, 0, 1);
    GfxBeginPath(ctx);
    GfxAddRect(ctx, GfxRect{10, 10, 100, 100});
    DrawPatternTableHatch(ctx, FloatRect{10, 10, 100, 100}, found, 16);
    EXPECT_GT(CoveredCount(10, 10, 110, 110), 100);
    EXPECT_EQ(CoveredCount(0, 0, 9, 200) + CoveredCount(111, 0, 200, 200), 0) << "clipped to the rect";
    // A spacing of 0 draws nothing.
    GfxContext* empty = GfxViewBitmapContextCreate(50, 50);
    PatternSet(found, 0, 0);
    GfxBeginPath(empty);
    GfxAddRect(empty, GfxRect{0, 0, 50, 50});
    DrawPatternTableHatch(empty, FloatRect{0, 0, 50, 50}, found, 16);
    GfxContextFlush(empty);
    EXPECT_EQ(GfxBitmapContextGetPixel(empty, 25, 0).a, 0);
    GfxContextRelease(empty);
    PatternTableInit();
}

TEST(HatchLines, SpacingBelowTwoIsDrawnAtTwo) {
    GfxContext* ctx = GfxViewBitmapContextCreate(40, 40);
    GfxSetGrayStrokeColor(ctx, 0, 1);
    GfxSetLineWidth(ctx, 0.5);
    DrawHatchLines(ctx, FloatRect{0, 0.5f, 40, 40}, 0.5f, 0);
    GfxContextFlush(ctx);
    // Lines at 0.5, 2.5, 4.5 ...: rows 0, 2, 4 inked, rows 1, 3 not.
    EXPECT_GT(GfxBitmapContextGetPixel(ctx, 20, 2).a, 0);
    EXPECT_EQ(GfxBitmapContextGetPixel(ctx, 20, 3).a, 0);
    GfxContextRelease(ctx);
    FloatRect r{0, 0, 40, 10};
    HatchOffsetRect(r, 4, 2);
    EXPECT_FLOAT_EQ(r.x, -4);
    EXPECT_FLOAT_EQ(r.w, 48);
    FloatRect a{5, 5, 21, 21};
    HatchAlignRect(a, 4);
    EXPECT_FLOAT_EQ(a.x, 0);
    EXPECT_FLOAT_EQ(a.w, 28);
}

} // namespace
