// Shape drawing: lines with arrowheads, wires, curves, rectangles, ovals, arcs, polygons, paths and forms, drawn
// from objects made by the constructors into a view bitmap.
#include "render/shape_drawing.h"

#include <cmath>

#include "core/attribute_items.h"
#include "core/data_buffer.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/point_buffer.h"
#include "render/line_styles.h"
#include "render/renderer.h"
#include "render_testutil.h"

namespace {

using Shapes = RenderFixture;

constexpr uint16_t kTriangle4x8 = 0x084; // width factor 4, length factor 8: 32 units long, 8 wide

TEST_F(Shapes, ARedLineIsRedWhereItShouldBe) {
    PenLine(0, 0, 4, 0xFF0000);
    ObjNewLine(g, 20, 50, 180, 50, 0);
    DrawAll();
    EXPECT_TRUE(IsColor(At(100, 50), 0xFF0000));
    EXPECT_TRUE(IsColor(At(100, 48), 0xFF0000));
    EXPECT_EQ(At(100, 46).a, 0);
    EXPECT_EQ(At(100, 54).a, 0);
    EXPECT_EQ(At(10, 50).a, 0) << "butt caps end at the start point";
}

TEST_F(Shapes, MonochromeAndInvertedDisplaysSwapInkAndPaper) {
    struct Case {
        uint32_t mode;
        uint32_t line, fill;
    } cases[] = {
        {0, 0x000000, 0xFFFFFF},
        {kModeInverted, 0xFFFFFF, 0x000000},
        {kModeColor | kModeInverted, 0xFFFFFF, 0x000000},
    };
    for (const Case& c : cases) {
        RenderFixture::TearDown();
        RenderFixture::SetUp();
        PenSetMode(c.mode);
        PenLine(0, 0, 4, 0xFF0000);
        PenFill(1, 0, 0xFFFFFF);
        ObjNewRect(g, 20, 20, 100, 100, 0);
        PenLine(0, 0, 4, 0x000000);
        ObjNewLine(g, 40, 70, 100, 70, 0);
        DrawAll();
        EXPECT_TRUE(IsColor(At(60, 40), c.fill)) << "paper fill, mode " << c.mode;
        EXPECT_TRUE(IsColor(At(70, 70), c.line)) << "ink line, mode " << c.mode;
        if (!(c.mode & kModeColor)) {
            EXPECT_TRUE(IsColor(At(20, 60), c.line)) << "a red outline is drawn as ink, mode " << c.mode;
        }
    }
}

TEST_F(Shapes, DashedLineHasGaps) {
    PenLine(3, 0, 2, 0x000000); // 18 on, 6 off at width 2
    ObjNewLine(g, 0, 50, 200, 50, 0);
    DrawAll();
    int inked = InkCount(0, 50, 200, 51);
    EXPECT_GT(inked, 120);
    EXPECT_LT(inked, 180);
}

TEST_F(Shapes, TriangleArrowheadPointsAlongTheLineAndTheStrokeStopsAtItsBase) {
    PenLine(0, 0, 1, 0x000000);
    Pen.beginArrow = 0;
    Pen.endArrow = kTriangle4x8;
    ObjNewLine(g, 20, 50, 150, 50, kFlagArrows);
    Pen.endArrow = 0;
    Pen.beginArrow = kTriangle4x8;
    ObjNewLine(g, 20, 120, 150, 120, kFlagArrows);
    DrawAll();
    // End arrow: the tip at 150, the base 32 units back at 118, 4 units to each side.
    EXPECT_TRUE(Ink(121, 53)) << "wide near the base";
    EXPECT_FALSE(Ink(146, 53)) << "narrow near the tip";
    EXPECT_TRUE(Ink(140, 50)) << "the head runs on towards the end point";
    EXPECT_FALSE(Ink(152, 50));
    // Begin arrow: the tip at 20, pointing left.
    EXPECT_TRUE(Ink(49, 123));
    EXPECT_FALSE(Ink(24, 123));
    EXPECT_TRUE(Ink(30, 120));
    EXPECT_FALSE(Ink(18, 120));
}

TEST_F(Shapes, ArrowsOfAShortLineAreTurnedOutwards) {
    PenLine(0, 0, 1, 0x000000);
    Pen.beginArrow = kTriangle4x8;
    Pen.endArrow = kTriangle4x8;
    ObjNewLine(g, 90, 100, 110, 100, kFlagArrows);
    DrawAll();
    // The triangles lie outside the 20-unit line, their tips at its ends and their bases 32 units beyond.
    EXPECT_TRUE(Ink(62, 102)) << "left triangle's base side";
    EXPECT_FALSE(Ink(88, 103)) << "left triangle's tip side";
    EXPECT_TRUE(Ink(138, 102));
    EXPECT_FALSE(Ink(112, 103));
    // The stroke runs 1.5 arrow lengths (48) beyond each end.
    EXPECT_TRUE(Ink(50, 100));
    EXPECT_TRUE(Ink(150, 100));
    EXPECT_FALSE(Ink(40, 100));
}

TEST_F(Shapes, ArrowShapes) {
    struct Case {
        uint16_t shape;
        int x, y;
        bool ink;
        const char* what;
    } cases[] = {
        {0x200, 122, 53, true, "open V: an arm near the base"},
        {0x200, 140, 53, false, "open V: open between its arms"},
        {0x200, 148, 50, true, "open V: the line runs to the tip"},
        {0x400, 150, 46, true, "bar across the end"},
        {0x500, 150, 53, true, "dot of radius width x W"},
        {0x500, 150, 57, false, "nothing beyond the dot"},
        {0xF00, 160, 50, false, "unknown shapes draw nothing and keep the end"},
    };
    for (const Case& c : cases) {
        RenderFixture::TearDown();
        RenderFixture::SetUp();
        PenLine(0, 0, 1, 0x000000);
        Pen.beginArrow = 0;
        Pen.endArrow = uint16_t(c.shape | kTriangle4x8);
        ObjNewLine(g, 20, 50, 150, 50, kFlagArrows);
        DrawAll();
        EXPECT_EQ(Ink(c.x, c.y), c.ink) << c.what;
    }
}

TEST_F(Shapes, PointIsADiscOfTwiceTheLineWidth) {
    Pen.lineWidth = 5;
    Pen.lineColor = 0x0000FF;
    ObjNewPoint(g, FloatPoint{100, 100}, 0);
    DrawAll();
    EXPECT_TRUE(IsColor(At(100, 108), 0x0000FF));
    EXPECT_FALSE(Ink(100, 112));
}

TEST_F(Shapes, WiresInOneAndTwoColours) {
    SetScale(4);
    // Green-yellow: green outside, a 0.4-wide yellow core without a dash, yellow stripes with one.
    PenLine(kLineKindWire, 0, 4, 0x4FAD40);
    ObjNewLine(g, 0, 10, 50, 10, 0);
    PenLine(kLineKindWire | 1, 0, 4, 0x4FAD40);
    ObjNewLine(g, 0, 25, 50, 25, 0);
    // One colour: an ink edge around a 0.8-wide core.
    PenLine(kLineKindWire, 0, 4, WireColorRGB(7));
    ObjNewLine(g, 0, 40, 50, 40, 0);
    DrawAll();
    EXPECT_TRUE(IsColor(At(100, 40), 0xF0D000)) << "yellow core";
    EXPECT_TRUE(IsColor(At(100, 34), 0x40A040)) << "green edge";
    int yellow = 0, green = 0;
    for (int x = 0; x < 200; ++x) {
        GfxRGBA8 px = At(x, 100);
        yellow += IsColor(px, 0xF0D000);
        green += IsColor(px, 0x40A040);
    }
    EXPECT_GT(yellow, 40) << "stripes of the second colour";
    EXPECT_GT(green, 40) << "the first colour between the stripes";
    EXPECT_TRUE(IsColor(At(100, 160), 0x2070B0)) << "blue core";
    EXPECT_TRUE(IsColor(At(100, 152), 0x000000)) << "ink edge";
}

TEST_F(Shapes, FilledArcIsAPieWithOnlyItsCurveStroked) {
    PenLine(0, 0, 2, 0xFF0000);
    PenFill(1, 0, 0x0000FF);
    ObjNewArc(g, FloatRect{20, 20, 160, 160}, 0, 90, 0);
    DrawAll();
    // A quarter from 0 to 90 degrees in a y-down view: below and right of the centre (100, 100).
    EXPECT_TRUE(IsColor(At(130, 130), 0x0000FF)) << "inside the pie";
    EXPECT_FALSE(Ink(70, 130)) << "not the other quarters";
    EXPECT_TRUE(IsColor(At(179, 101), 0xFF0000, 90) || IsColor(At(179, 102), 0xFF0000, 90)) << "the curved edge";
    EXPECT_TRUE(IsColor(At(140, 101), 0x0000FF)) << "no stroke along the radius";
}

TEST_F(Shapes, ArcWithArrowsIsCircularWhatEverTheFrameHeight) {
    PenLine(0, 0, 1, 0x000000);
    Pen.beginArrow = 0;
    Pen.endArrow = 0x022;
    ObjNewArc(g, FloatRect{20, 60, 160, 80}, 180, 180, kFlagArrows);
    DrawAll();
    // From 180 to 360 degrees: the top half of a circle of radius 80 about (100, 100), reaching y 20.
    EXPECT_TRUE(Ink(100, 20)) << "circular, not the 80-high ellipse";
    EXPECT_FALSE(Ink(100, 60));
}

TEST_F(Shapes, ArcWithArrowsOfNoWidthDrawsNothing) {
    PenLine(0, 0, 1, 0x000000);
    Pen.beginArrow = 0x044;
    Pen.endArrow = 0x044;
    ObjNewArc(g, FloatRect{100, 20, 0, 80}, 0, 90, kFlagArrows);
    DrawAll();
    EXPECT_EQ(CoveredCount(0, 0, width, height), 0);
}

TEST_F(Shapes, ArcsOfMoreThanATurnOrOfNoNumberAreBounded) {
    PenLine(0, 0, 2, 0x000000);
    PenFill(0, 0, 0);
    ObjNewArc(g, FloatRect{20, 20, 160, 160}, 0, 1.0e9f, 0);
    ObjNewArc(g, FloatRect{20, 20, 100, 100}, 0, std::nanf(""), 0);
    DrawAll();
    EXPECT_TRUE(Ink(179, 100)) << "the full circle";
    EXPECT_TRUE(Ink(20, 100));
}

TEST_F(Shapes, ZeroSweepDrawsARadiusLine) {
    PenLine(0, 0, 2, 0x000000);
    PenFill(0, 0, 0);
    ObjNewArc(g, FloatRect{0, 0, 200, 200}, 0, 0, 0);
    DrawAll();
    EXPECT_TRUE(Ink(150, 100));
    EXPECT_FALSE(Ink(50, 100));
}

TEST_F(Shapes, ClosedPolygonsJoinAtTheStart) {
    FloatPoint closed[5] = {{40, 40}, {160, 40}, {160, 160}, {40, 160}, {40, 40}};
    PenLine(0, 0, 12, 0x000000);
    PenFill(0, 0, 0);
    ObjNewPoly(g, closed, 5, kKindPoly, 0);
    DrawAll();
    // A round join fills the start corner; two butt-capped ends would leave its outer corner empty.
    EXPECT_TRUE(Ink(36, 36));
}

TEST_F(Shapes, FilledPolygonAndRoundedPolyline) {
    FloatPoint tri[3] = {{20, 180}, {100, 20}, {180, 180}};
    PenLine(0, 0, 0, 0);
    PenFill(1, 0, 0x00FF00);
    ObjNewPoly(g, tri, 3, kKindPoly | 0x400, 0);
    DrawAll();
    EXPECT_TRUE(IsColor(At(100, 150), 0x00FF00));
    EXPECT_FALSE(Ink(30, 30));
    // A rounded polyline of radius 30 cuts its corner: the corner point itself stays empty.
    RenderFixture::TearDown();
    RenderFixture::SetUp();
    FloatPoint l[3] = {{20, 20}, {150, 20}, {150, 180}};
    PenLine(0, 0, 2, 0x000000);
    ObjNewPolyRadius(g, l, 3, 30, 0);
    DrawAll();
    EXPECT_FALSE(Ink(150, 20));
    EXPECT_TRUE(Ink(100, 20));
    EXPECT_TRUE(Ink(150, 100));
}

TEST_F(Shapes, QuadraticPathLeavesAGapWhereAControlPointEqualsItsEnd) {
    FloatPoint pts[5] = {{20, 100}, {50, 100}, {80, 100}, {120, 100}, {120, 100}};
    PenLine(0, 0, 2, 0x000000);
    PenFill(0, 0, 0);
    ObjNewPath(g, pts, 5, kKindPath, 0);
    DrawAll();
    EXPECT_TRUE(Ink(60, 100));
    EXPECT_FALSE(Ink(100, 100)) << "pen-up from 80 to 120";
}

TEST_F(Shapes, RectangleRotatesAboutItsOrigin) {
    Pen.rotation = 90;
    PenLine(0, 0, 0, 0);
    PenFill(1, 0, 0x000000);
    ObjNewRect(g, 100, 50, 60, 20, 0);
    DrawAll();
    // Turned by 90 degrees about (100, 50) in a y-down view the rect covers x 80 to 100, y 50 to 110.
    EXPECT_TRUE(Ink(90, 100));
    EXPECT_FALSE(Ink(130, 60));
}

// The shape drawer itself, outside a pass (a pass puts the pen back when it ends).
// The fill attribute belongs to the object that carries it: every shape takes it off the pen, also one of no size
// that draws nothing, so that the next object without a fill of its own stays open.
TEST_F(Shapes, FillingClearsThePensFillKind) {
    const struct {
        const char* what;
        void (*make)(GraphicRecord*);
        bool inked;
    } cases[] = {
        {"rectangle", [](GraphicRecord* g) { ObjNewRect(g, 10, 10, 50, 50, 0); }, true},
        {"form",
         [](GraphicRecord* g) {
             ObjNewForm(g, FloatRect{10, 10, 50, 50}, 4, 0, 0);
         },
         true},
        {"empty rectangle", [](GraphicRecord* g) { ObjNewRect(g, 10, 10, 0, 0, 0); }, false},
        {"empty rounded rectangle",
         [](GraphicRecord* g) {
             ObjNewRRect(g, FloatRect{10, 10, 0, 0}, 5, 0);
         },
         false},
        {"empty oval",
         [](GraphicRecord* g) {
             ObjNewOval(g, FloatRect{10, 10, 0, 0}, 0);
         },
         false},
        {"empty form",
         [](GraphicRecord* g) {
             ObjNewForm(g, FloatRect{10, 10, 0, 0}, 4, 0, 0);
         },
         false},
    };
    for (const auto& c : cases) {
        PenLine(0, 0, 1, 0x000000);
        PenFill(1, 0, 0x0000FF);
        c.make(g);
        ObjectEntry* e = LastEntry();
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            uint16_t code = LoadU16(item);
            if (code == kItemEnd) break;
            if (ItemIsMain(code))
                DrawShapeItem(ctx, g, item);
            else
                PenApplyAttribute(item);
        }
        EXPECT_EQ(Pen.fillKind, 0) << c.what;
        if (c.inked) {
            EXPECT_TRUE(IsColor(At(35, 35), 0x0000FF)) << c.what << ": the fill was drawn";
        }
    }
}

TEST(PolyBufForm, RegularPolygonsAndStars) {
    int32_t n = PolyBufSetForm(FloatRect{0, 0, 100, 100}, 4, 0);
    ASSERT_EQ(n, 5);
    EXPECT_FLOAT_EQ(gPointBuffer.points[0].x, 50);
    EXPECT_FLOAT_EQ(gPointBuffer.points[0].y, 0);
    EXPECT_NEAR(gPointBuffer.points[1].x, 100, 1e-4);
    EXPECT_NEAR(gPointBuffer.points[1].y, 50, 1e-4);
    EXPECT_FLOAT_EQ(gPointBuffer.points[4].y, 0);
    n = PolyBufSetForm(FloatRect{0, 0, 100, 100}, 5, 128);
    ASSERT_EQ(n, 11);
    // The first inner point lies halfway to the rim at 36 degrees.
    double a = std::numbers::pi / 5;
    EXPECT_NEAR(gPointBuffer.points[1].x, 50 + 25 * std::sin(a), 1e-3);
    EXPECT_NEAR(gPointBuffer.points[1].y, 50 - 25 * std::cos(a), 1e-3);
    EXPECT_EQ(PolyBufSetForm(FloatRect{0, 0, 10, 10}, 1, 0), 2);
    EXPECT_EQ(PolyBufSetForm(FloatRect{0, 0, 10, 10}, 60000, 0), kPointBufferCapacity)
        << "a corner count beyond the buffer is cut";
    EXPECT_LE(PolyBufSetForm(FloatRect{0, 0, 10, 10}, 60000, 10), kPointBufferCapacity);
}

TEST_F(Shapes, FormsOvalsAndRoundedRectsFillTheirOwnShape) {
    PenLine(0, 0, 0, 0);
    PenFill(1, 0, 0x000000);
    ObjNewForm(g, FloatRect{0, 0, 100, 100}, 3, 0, 0);
    ObjNewRRect(g, FloatRect{110, 0, 80, 80}, 30, 0);
    ObjNewOval(g, FloatRect{0, 110, 80, 80}, 0);
    DrawAll();
    EXPECT_TRUE(Ink(50, 60)) << "triangle body";
    EXPECT_FALSE(Ink(5, 5)) << "outside the triangle's slope";
    EXPECT_TRUE(Ink(150, 40));
    EXPECT_FALSE(Ink(112, 2)) << "rounded corner";
    EXPECT_TRUE(Ink(40, 150));
    EXPECT_FALSE(Ink(3, 113)) << "outside the oval";
}

TEST_F(Shapes, MarkCrossIsOneDeviceUnitWideAtEveryScale) {
    SetScale(4);
    Pen.drawingScale = 4;
    GfxScaleCTM(ctx, 4, 4);
    DrawMarkCross(ctx, 25, 25, 5, 0xFF0000);
    EXPECT_GT(At(100, 100).a, 100);
    EXPECT_GT(At(100, 100).r, 200);
    EXPECT_FALSE(Ink(104, 100)) << "a thin cross";
    EXPECT_TRUE(At(80, 80).a > 50) << "the diagonal reaches 5 units out";
}

} // namespace
