// Dashes, line widths, caps, colours under the display modes, wire colours and grid lines.
#include "render/line_styles.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "render/render_state.h"
#include "render_testutil.h"

namespace {

using LineStyles = RenderFixture;

DashPattern Dash(std::initializer_list<float> lengths) {
    DashPattern d{};
    for (float v : lengths) {
        d.lengths[d.count++] = v;
        d.period += v;
    }
    return d;
}

// Lengths are multiples of the line width: kind 5 at width 2 gives 16, 6, 2, 6, so its unit
// pattern is 8, 3, 1, 3. A count of 0 stands for a solid line, which is what kinds 0, 14 and 31
// give.
TEST(DashTable, BuiltInKindsAtAWidth) {
    struct Case {
        int32_t kind;
        float width;
        std::vector<float> lengths;
    } cases[] = {
        {1, 2, {2, 4}},  {2, 1, {5, 3}},       {5, 2, {16, 6, 2, 6}}, {12, 1, {8, 3, 8, 3, 1, 3, 1, 3}},
        {13, 1, {4, 4}}, {13 + 32, 1, {4, 4}}, // only the low five bits select
        {0, 1, {}},      {14, 1, {}},          {31, 1, {}},
    };
    for (const Case& c : cases) {
        DashPattern d;
        DashForKind(d, c.width, c.kind);
        ASSERT_EQ(d.count, int32_t(c.lengths.size())) << "kind " << c.kind;
        float period = 0;
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            EXPECT_FLOAT_EQ(d.lengths[i], c.lengths[i]) << "kind " << c.kind << " length " << i;
            period += c.lengths[i];
        }
        EXPECT_FLOAT_EQ(d.period, period) << "kind " << c.kind;
    }
}

TEST(DashTable, LongKindTwelveIsTheLongFamilyAtEight) {
    DashPattern built, longKind;
    DashForKind(built, 1.5f, 12);
    DashForLongKind(longKind, 8, 1.5f, 6);
    EXPECT_TRUE(DashEqual(built, longKind));
    DashForLongKind(longKind, 8, 1, 4);
    EXPECT_EQ(longKind.count, 0);
}

// Line kinds from 256 up select the page's own dashes, here 256 + 1 for the one just added. They
// scale with the real width, so {2, 1} at 0.25 becomes 0.5 and 0.25, while built-in kind 2 is
// computed as if the width were 1.
TEST(DashTable, ThinLinesKeepBuiltInPatternsAtWidthOneButStyleDashesScale) {
    GraphicRecord* g = GraphicCreatePage(1, 0);
    ASSERT_NE(g, nullptr);
    DashPattern style = Dash({2, 1});
    ASSERT_GT(StyleAddDash(g, style), 0);
    // DashForLine finds style dashes through this global. It is cleared again before the page is
    // disposed, as it would otherwise refer to the styles of a page that is gone.
    RenderStyles = g->styles;
    DashPattern d;
    DashForLine(d, 0.25f, 2);
    EXPECT_FLOAT_EQ(d.lengths[0], 5);
    EXPECT_FLOAT_EQ(d.lengths[1], 3);
    DashForLine(d, 0.25f, 256 + 1);
    ASSERT_EQ(d.count, 2);
    EXPECT_FLOAT_EQ(d.lengths[0], 0.5f);
    EXPECT_FLOAT_EQ(d.period, 0.75f);
    DashForLine(d, 1, 100); // kinds 32 to 255 are solid
    EXPECT_EQ(d.count, 0);
    RenderStyles = nullptr;
    GraphicDispose(g);
}

TEST(DashTable, ImportedPatternsAreRecognisedAsBuiltInKinds) {
    DashPattern d;
    DashForKind(d, 2, 5);
    EXPECT_EQ(DashKindForPattern(d, 2), 5);
    EXPECT_EQ(DashKindForPattern(Dash({4, 4}), 1), 0) << "kind 13 is never returned";
    EXPECT_EQ(DashKindForPattern(Dash({5, 3, 1}), 1), 0);
    DashForKind(d, 1, 1);
    EXPECT_EQ(DashKindForPattern(d, 0.5f), 1) << "the width is raised to 1";
}

// The top byte of a colour is transparency, 0 meaning opaque: 0x7F leaves an alpha of (255 - 127)
// / 255 = 128 / 255. Inversion on a colour display swaps black and white; without the colour mode
// red becomes plain ink, black or, inverted, white.
TEST(Colors, DisplayRulesForStrokeAndFill) {
    struct Case {
        uint32_t mode;
        uint32_t color;
        float r, g, b, alpha;
        const char* what;
    } cases[] = {
        {kModeColor, 0xFF0000, 1, 0, 0, 1, "colour display keeps red"},
        {0, 0xFF0000, 0, 0, 0, 1, "monochrome draws red as ink"},
        {kModeInverted, 0xFF0000, 1, 1, 1, 1, "inverted monochrome draws red white"},
        {kModeColor | kModeInverted, 0xFFFFFF, 0, 0, 0, 1, "paper turns black when inverted"},
        {kModeColor | kModeInverted, 0x000000, 1, 1, 1, 1, "ink turns white when inverted"},
        {kModeColor, 0x7F0000FF, 0, 0, 1, 128.0f / 255.0f, "transparency byte"},
        {kModeColor | kModeInverted, 0x00FF00, 0, 1, 0, 1, "real colours keep their channels inverted"},
    };
    GfxContext* ctx = GfxViewBitmapContextCreate(4, 4);
    ASSERT_NE(ctx, nullptr);
    PenReset();
    for (const Case& c : cases) {
        PenSetMode(c.mode);
        DrawSetStrokeColor(ctx, c.color);
        DrawSetFillColor(ctx, c.color);
        for (GfxColor got : {GfxGetStrokeColor(ctx), GfxGetFillColor(ctx)}) {
            EXPECT_NEAR(got.r, c.r, 1e-3) << c.what;
            EXPECT_NEAR(got.g, c.g, 1e-3) << c.what;
            EXPECT_NEAR(got.b, c.b, 1e-3) << c.what;
            EXPECT_NEAR(got.a, c.alpha, 1e-3) << c.what;
        }
    }
    PenSetMode(kModeColor);
    Pen.opacity = 0.5f;
    DrawSetStrokeColor(ctx, 0x7F0000FF);
    EXPECT_NEAR(GfxGetStrokeColor(ctx).a, 0.5 * 128 / 255.0, 1e-3) << "the opacity multiplies the alpha";
    PenReset();
    PenSetMode(0);
    GfxContextRelease(ctx);
}

TEST(Colors, FillLevelsAndWireCodes) {
    EXPECT_EQ(ColorWithFillLevel(0xFF0000, 4), 0x7FFF0000u);
    // The level overwrites the transparency byte instead of adding to it: the 0x12 is lost and
    // level 2 gives 0x1F. Level 8 turns the colour into white with a zero top byte.
    EXPECT_EQ(ColorWithFillLevel(0x12FF0000, 2), 0x1FFF0000u);
    EXPECT_EQ(ColorWithFillLevel(0xFF0000, 8), 0xFFFFFFu);
    EXPECT_EQ(ColorWithFillLevel(0xFF0000, 1), 0xFF0000u);
    EXPECT_EQ(WireColorCode(0x4FAD40), 13);
    EXPECT_EQ(WireColorCode(0x101011), 0);
    // The round trip passes only if the sixteen wire colours differ from one another. The codes
    // just outside the range, 0 and 17, give 0.
    for (int32_t code = 1; code <= 16; ++code)
        EXPECT_EQ(WireColorCode(WireColorRGB(code)), code);
    EXPECT_EQ(WireColorRGB(0), 0u);
    EXPECT_EQ(WireColorRGB(17), 0u);
}

// A horizontal line of the pen drawn through the object store, 20 units long at 4 pixels per unit.
TEST_F(LineStyles, DashesAreCentredOnTheLineUnlessTheKindSaysOtherwise) {
    SetScale(4);
    PenLine(2, 0, 1, 0x000000); // 5 on, 3 off
    ObjNewLine(g, 0, 10, 20, 10, 0);
    PenLine(2 | kLineKindNoCentring, 0, 1, 0x000000);
    ObjNewLine(g, 0, 30, 20, 30, 0);
    DrawAll();
    // Centred: phase 0.5 leaves 4.5 units at both ends: on [0, 18), off [18, 30), on [30, 50) pixels.
    EXPECT_TRUE(Ink(9, 40));
    EXPECT_FALSE(Ink(19, 40));
    EXPECT_TRUE(Ink(31, 40));
    EXPECT_TRUE(Ink(76, 40)) << "the same partial dash at the far end";
    EXPECT_FALSE(Ink(56, 40));
    // Phase 0: on [0, 20), off [20, 32).
    EXPECT_TRUE(Ink(19, 120));
    EXPECT_FALSE(Ink(31, 120));
}

TEST_F(LineStyles, WidthZeroIsAHairlineOfHalfADeviceUnitOnScreenAndAQuarterInOutput) {
    PenLine(0, 0, 0, 0x000000);
    // y 10.5 is the middle of pixel row 10, so a line half a unit thick stays within that row and
    // covers half of it: alpha near 128.
    ObjNewLine(g, 10, 10.5f, 100, 10.5f, 0);
    DrawAll();
    EXPECT_NEAR(At(50, 10).a, 128, 20);
    // In output the hairline is 0.25 device units whatever the scale: a quarter of a pixel here.
    PenSetMode(kModeColor | kModeOutput);
    // The drawing scale matches the context scaling below, so the width comes out as 0.25 / 4 in
    // user units. The line at 20.125 * 4 = 80.5 stays inside row 80, covers a quarter of it and
    // leaves rows 79 and 81 empty.
    Pen.drawingScale = 4;
    GfxSaveGState(ctx);
    GfxScaleCTM(ctx, 4, 4);
    DrawSetLineWidth(ctx, 0);
    GfxSetGrayStrokeColor(ctx, 0, 1);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, 10, 20.125);
    GfxAddLineToPoint(ctx, 40, 20.125);
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
    EXPECT_NEAR(At(100, 80).a, 64, 16);
    EXPECT_EQ(At(100, 79).a, 0);
    EXPECT_EQ(At(100, 81).a, 0);
}

TEST_F(LineStyles, SquareCapsExtendTheLineAndMiterTheCorner) {
    // An open L-shaped polyline 10 wide: square caps reach 5 beyond the ends; its corner is mitred (square).
    FloatPoint l[3] = {{40, 20}, {40, 80}, {100, 80}};
    PenLine(0, 2, 10, 0x000000);
    PenFill(0, 0, 0);
    ObjNewPoly(g, l, 3, kKindPoly, 0);
    FloatPoint r[3] = {{40, 120}, {40, 180}, {100, 180}};
    PenLine(0, 0, 10, 0x000000);
    ObjNewPoly(g, r, 3, kKindPoly, 0);
    DrawAll();
    EXPECT_TRUE(Ink(40, 17)) << "square cap beyond the start";
    // The pixel's centre is (3.5, 4.5) from the corner point, about 5.7 away: inside a mitred
    // corner, but outside the radius of 5 that a round join fills. The same offset tells the joins
    // apart below.
    EXPECT_TRUE(Ink(36, 84)) << "mitred outer corner";
    EXPECT_FALSE(Ink(40, 117)) << "butt cap ends at the start";
    EXPECT_FALSE(Ink(36, 184)) << "round join leaves the outer corner free";
}

TEST_F(LineStyles, GridLinesLeaveOutEveryNthLineFromTheOrigin) {
    GfxSetGrayStrokeColor(ctx, 0, 1);
    GfxSetLineWidth(ctx, 2);
    DrawGridLinesH(0, 0, 200, 200, 0, 200, 0, 100, 4, 4, 5);
    for (int k : {0, 1, 4, -1, -4, 6, -6})
        EXPECT_TRUE(Ink(50, 100 + 4 * k)) << "line " << k;
    for (int k : {5, -5, 10, -10, 15})
        EXPECT_FALSE(Ink(50, 100 + 4 * k) || Ink(50, 99 + 4 * k)) << "left out " << k;
}

TEST_F(LineStyles, GridLinesWithNOfOneOrLess) {
    GfxSetGrayStrokeColor(ctx, 0, 1);
    GfxSetLineWidth(ctx, 2);
    // With N = 1 every line counts as an Nth one, which leaves just the origin line over pixels 99
    // and 100. The counted ranges stop short of it.
    DrawGridLinesV(0, 0, 200, 200, 0, 200, 100, 0, 8, 8, 1);
    EXPECT_TRUE(Ink(100, 50)) << "only the origin line";
    EXPECT_EQ(InkCount(0, 50, 98, 51) + InkCount(102, 50, 200, 51), 0);
    // The origin moves to 50, where the check above found no ink, so the earlier drawing cannot be
    // mistaken for a new line.
    DrawGridLinesV(0, 0, 200, 200, 0, 200, 50, 0, 8, 8, 0);
    EXPECT_FALSE(Ink(50, 50)) << "no line at all";
    DrawGridLinesV(0, 0, 200, 200, 0, 200, 50, 0, 0, 0, 5); // a zero step must not hang
}

TEST_F(LineStyles, TransformsKeepTheirFixedPoints) {
    // A rotation about a point keeps that point; a flip puts y up with the given scale.
    GfxSaveGState(ctx);
    // Each transform sits between a save and a restore so that it starts from the fixture's own
    // matrix. With y pointing down, 90 degrees carry (60, 20) to (50, 30).
    DrawConcatRotation(ctx, 50, 20, 90);
    GfxPoint p = GfxMatrixMapPoint(GfxGetCTM(ctx), {50, 20});
    EXPECT_NEAR(p.x, 50, 1e-4);
    EXPECT_NEAR(p.y, 20, 1e-4);
    GfxPoint q = GfxMatrixMapPoint(GfxGetCTM(ctx), {60, 20});
    EXPECT_NEAR(q.x, 50, 1e-3);
    EXPECT_NEAR(q.y, 30, 1e-3);
    GfxRestoreGState(ctx);
    GfxSaveGState(ctx);
    // A box of 200 by 100 goes into a rect of 100 by 50 at (10, 20), a scale of 0.5: (0, 0) lands
    // at y 20 + 50 = 70 and (200, 100) at x 110, y 20.
    DrawConcatRectMap(ctx, 10, 20, 100, 50, 200, 100);
    GfxPoint origin = GfxMatrixMapPoint(GfxGetCTM(ctx), {0, 0}), far = GfxMatrixMapPoint(GfxGetCTM(ctx), {200, 100});
    EXPECT_NEAR(origin.x, 10, 1e-4) << "the box's y-up origin lands at the rect's bottom left";
    EXPECT_NEAR(origin.y, 70, 1e-4);
    EXPECT_NEAR(far.x, 110, 1e-4);
    EXPECT_NEAR(far.y, 20, 1e-4);
    GfxRestoreGState(ctx);
    GfxSaveGState(ctx);
    DrawConcatMirror(ctx, FloatRect{10, 20, -40, -30});
    GfxPoint mirrored = GfxMatrixMapPoint(GfxGetCTM(ctx), {0, 5});
    EXPECT_NEAR(mirrored.x, -20, 1e-4) << "a negative width mirrors about x + w/2";
    EXPECT_NEAR(mirrored.y, 5, 1e-4) << "a negative height on screen keeps y";
    GfxRestoreGState(ctx);
    AffineMatrix m;
    // The radius is half the width, 20. The circle spans y 20 to 60 and the rect 20 to 40, so m.d
    // is 0.5 and m.ty is 10.
    EXPECT_FLOAT_EQ(MatrixForEllipse(m, FloatRect{10, 20, 40, 20}), 20);
    // The circle about (x + r, y + r) maps to the ellipse in the rect: its bottom (30, 60) lands on (30, 40).
    EXPECT_FLOAT_EQ(m.d * 60 + m.ty, 40);
    EXPECT_FLOAT_EQ(MatrixForEllipse(m, FloatRect{10, 20, 0, 0}), 0);
}

} // namespace
