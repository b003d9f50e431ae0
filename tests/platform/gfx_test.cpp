// Drawing contexts: coordinates of each kind of context, path construction, fill rules, dashes, gradients,
// patterns, shadows, images and the transform stack, checked on the pixels they produce.
#include "gfx_testutil.h"
#include "platform/gfx_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

// Drawing colours have channels from 0 to 1 and pixels read back have channels from 0 to 255, so
// each colour used both ways has two constants.
constexpr GfxColor kRed{1, 0, 0, 1};
constexpr GfxColor kBlue{0, 0, 1, 1};
constexpr GfxRGBA8 kWhitePixel{255, 255, 255, 255};
constexpr GfxRGBA8 kRedPixel{255, 0, 0, 255};
constexpr GfxRGBA8 kBluePixel{0, 0, 255, 255};
constexpr GfxRGBA8 kBlackPixel{0, 0, 0, 255};

// Rows count from the top of the image for each kind of context. In the y-up kinds, something
// drawn at height y is therefore found at row height - y.
GfxRGBA8 Pixel(const GfxTestImagePtr& image, int x, int row) {
    return GfxTestImagePixel(image.get(), x, row);
}

} // namespace

TEST(GfxContext, EachKindPutsItsOriginWhereItsCounterpartDoes) {
    // A rectangle filled at y = 10..30 in a 100-unit-high context.
    struct Case {
        GfxTestKind kind;
        int paintedRow, emptyRow;
    } cases[] = {
        {GfxTestKind::PDF, 80, 20},    // y up: near the bottom of the page
        {GfxTestKind::Bitmap, 80, 20}, // y up: near the bottom row
        {GfxTestKind::View, 20, 80},   // flipped: near the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GfxTestKindName(c.kind));
        GfxTestImagePtr image = GfxTestSnapshot(c.kind, 100, 100, [](GfxContext* ctx) {
            GfxSetFillColor(ctx, kRed);
            GfxFillRect(ctx, {10, 10, 20, 20});
        });
        ASSERT_TRUE(image);
        EXPECT_EQ(GfxImageGetWidth(image.get()), 100);
        EXPECT_EQ(GfxImageGetHeight(image.get()), 100);
        EXPECT_TRUE(GfxTestNear(Pixel(image, 20, c.paintedRow), kRedPixel))
            << GfxTestDescribe(Pixel(image, 20, c.paintedRow));
        EXPECT_TRUE(GfxTestNear(Pixel(image, 20, c.emptyRow), kWhitePixel));
        EXPECT_TRUE(GfxTestNear(Pixel(image, 50, c.paintedRow), kWhitePixel)); // right of the rect
    }
}

TEST(GfxContext, EvenOddAndNonZeroFillsDifferOnNestedLoops) {
    // Two squares drawn in the same direction, the small one inside the big one.
    auto addNested = [](GfxContext* ctx) {
        GfxAddRect(ctx, {10, 10, 80, 80});
        GfxAddRect(ctx, {30, 30, 40, 40});
    };
    // The clip cases fill the whole area after clipping, so the painted shape is the clip itself
    // and can be checked at the same points as the fills.
    struct Case {
        const char* name;
        std::function<void(GfxContext*)> paint;
        bool centrePainted;
    } cases[] = {
        {"non-zero fill", [](GfxContext* ctx) { GfxFillPath(ctx); }, true},
        {"even-odd fill", [](GfxContext* ctx) { GfxEOFillPath(ctx); }, false},
        {"non-zero clip",
         [](GfxContext* ctx) {
             GfxClip(ctx);
             GfxFillRect(ctx, {0, 0, 100, 100});
         },
         true},
        {"even-odd clip",
         [](GfxContext* ctx) {
             GfxEOClip(ctx);
             GfxFillRect(ctx, {0, 0, 100, 100});
         },
         false},
        {"even-odd fill and stroke", [](GfxContext* ctx) { GfxDrawPath(ctx, GfxPathMode::EOFillStroke); }, false},
    };
    for (const Case& c : cases) {
        // The nested squares are symmetric about the middle of the image, so the same sample
        // points serve the flipped view and the y-up PDF.
        for (GfxTestKind kind : {GfxTestKind::View, GfxTestKind::PDF}) {
            SCOPED_TRACE(std::string(c.name) + " in " + GfxTestKindName(kind));
            GfxTestImagePtr image = GfxTestSnapshot(kind, 100, 100, [&](GfxContext* ctx) {
                GfxSetFillColor(ctx, kRed);
                addNested(ctx);
                c.paint(ctx);
            });
            ASSERT_TRUE(image);
            EXPECT_TRUE(GfxTestNear(Pixel(image, 20, 50), kRedPixel)); // between the loops
            EXPECT_TRUE(GfxTestNear(Pixel(image, 50, 50), c.centrePainted ? kRedPixel : kWhitePixel))
                << GfxTestDescribe(Pixel(image, 50, 50));
            EXPECT_TRUE(GfxTestNear(Pixel(image, 5, 5), kWhitePixel)); // outside both
        }
    }
}

TEST(GfxContext, DashLeavesGapsThatThePhaseShifts) {
    // The pattern repeats every 20 units. A phase of 10 starts the line at the beginning of a gap,
    // and a phase of 20 skips one whole period and looks like 0.
    struct Case {
        double phase;
        bool firstDashAtStart;
    } cases[] = {{0, true}, {10, false}, {20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 100, 20, [&](GfxContext* ctx) {
            const double dash[] = {10, 10};
            GfxSetLineDash(ctx, c.phase, dash);
            GfxSetLineWidth(ctx, 6);
            GfxSetStrokeColor(ctx, {0, 0, 0, 1});
            GfxMoveToPoint(ctx, 0, 10);
            GfxAddLineToPoint(ctx, 100, 10);
            GfxStrokePath(ctx);
        });
        ASSERT_TRUE(image);
        GfxRGBA8 dashPixel = c.firstDashAtStart ? kBlackPixel : kWhitePixel;
        GfxRGBA8 gapPixel = c.firstDashAtStart ? kWhitePixel : kBlackPixel;
        // Offsets 5 and 15 are the middles of the two halves of a period, well away from the
        // smoothed ends of the dashes. The fifth period samples columns 85 and 95, still inside
        // the 100-wide image.
        for (int period = 0; period < 5; ++period) {
            EXPECT_TRUE(GfxTestNear(Pixel(image, period * 20 + 5, 10), dashPixel)) << period;
            EXPECT_TRUE(GfxTestNear(Pixel(image, period * 20 + 15, 10), gapPixel)) << period;
        }
    }
}

TEST(GfxContext, DashThatCannotBeDrawnFallsBackToSolid) {
    // cairo gives up on a context for good on such dashes; the context must keep drawing solid lines.
    const double negative[] = {5, -1};
    const double zeros[] = {0, 0};
    for (std::span<const double> dash : {std::span<const double>(negative), std::span<const double>(zeros)}) {
        GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 60, 20, [&](GfxContext* ctx) {
            GfxSetLineDash(ctx, 0, dash);
            GfxSetLineWidth(ctx, 6);
            GfxMoveToPoint(ctx, 0, 10);
            GfxAddLineToPoint(ctx, 60, 10);
            GfxStrokePath(ctx);
            GfxSetFillColor(ctx, kRed);
            // Drawn after the stroke to show that the context still works. It covers rows 0 to 5,
            // clear of the line's rows 7 to 13, so red at (55, 2) can only come from this fill.
            GfxFillRect(ctx, {50, 0, 10, 5});
        });
        ASSERT_TRUE(image);
        for (int x : {3, 15, 25, 45})
            EXPECT_TRUE(GfxTestNear(Pixel(image, x, 10), kBlackPixel)) << x;
        EXPECT_TRUE(GfxTestNear(Pixel(image, 55, 2), kRedPixel));
    }
}

TEST(GfxContext, DashFarTooDenseForItsPathIsStrokedSolid) {
    // A space squeezed along the line: each dash is two units long there, the line 400 million units, and across
    // it the space is unscaled, so the dash does not look like a hairline's. Stepping through all its dashes would
    // take minutes. The context goes on with the dash it had for the next stroke.
    const double dash[] = {1, 1};
    const double wide[] = {10, 10};
    GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 60, 40, [&](GfxContext* ctx) {
        GfxSetLineWidth(ctx, 6);
        GfxSaveGState(ctx);
        GfxScaleCTM(ctx, 1, 1e-7);
        GfxSetLineDash(ctx, 0, dash);
        GfxMoveToPoint(ctx, 10, 0);
        // On the device the line is 4e8 * 1e-7 = 40 units long, the full height of the image. With
        // a dash and a gap of one unit each it would consist of 200 million dashes.
        GfxAddLineToPoint(ctx, 10, 4e8);
        GfxStrokePath(ctx);
        GfxRestoreGState(ctx);
        // Ten on and ten off from x = 20 gives a dash at 20 to 30 and a gap at 30 to 40. The
        // checks at 25 and 35 thus show that dashing works again after the stroke that was drawn
        // solid.
        GfxSetLineDash(ctx, 0, wide);
        GfxMoveToPoint(ctx, 20, 30);
        GfxAddLineToPoint(ctx, 60, 30);
        GfxStrokePath(ctx);
    });
    ASSERT_TRUE(image);
    for (int y : {3, 15, 25, 37})
        EXPECT_TRUE(GfxTestNear(Pixel(image, 10, y), kBlackPixel)) << y;
    EXPECT_TRUE(GfxTestNear(Pixel(image, 25, 30), kBlackPixel));
    EXPECT_TRUE(GfxTestNear(Pixel(image, 35, 30), kWhitePixel));
}

TEST(GfxContext, QuadraticCurvePassesThroughItsMidpoint) {
    // From (0, 80) with control (50, 0) to (100, 80): the curve's midpoint is (50, 40).
    GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 100, 100, [](GfxContext* ctx) {
        GfxSetLineWidth(ctx, 4);
        GfxMoveToPoint(ctx, 0, 80);
        // The curve's middle is a quarter of each end plus half the control point: y = 20 + 0 + 20
        // = 40. A cubic with (50, 0) as both of its control points would have its middle at 80 / 8
        // + 80 / 8 = 20, which is why row 20 is checked for white.
        GfxAddQuadCurveToPoint(ctx, 50, 0, 100, 80);
        GfxStrokePath(ctx);
    });
    ASSERT_TRUE(image);
    EXPECT_TRUE(GfxTestNear(Pixel(image, 50, 40), kBlackPixel));
    EXPECT_TRUE(GfxTestNear(Pixel(image, 50, 20), kWhitePixel)); // a cubic with the raw control points bends here
    EXPECT_TRUE(GfxTestNear(Pixel(image, 50, 60), kWhitePixel));
}

TEST(GfxContext, ArcToPointEndsOnTheSecondTangent) {
    // For a right angle the tangent points lie one radius from the corner, so radius 20 puts the
    // arc's end at (50, 70) or (50, 30). In the last three cases no arc fits, and the path is
    // expected to reach just the corner.
    struct Case {
        const char* name;
        GfxPoint start, corner, next;
        double radius;
        GfxPoint expectedEnd;
    } cases[] = {
        {"right angle", {10, 50}, {50, 50}, {50, 90}, 20, {50, 70}},
        {"other turn", {10, 50}, {50, 50}, {50, 10}, 20, {50, 30}},
        {"collinear points", {10, 50}, {50, 50}, {90, 50}, 20, {50, 50}},
        {"radius zero", {10, 50}, {50, 50}, {50, 90}, 0, {50, 50}},
        {"corner on the start", {50, 50}, {50, 50}, {50, 90}, 20, {50, 50}},
    };
    // Only the geometry of the path is examined in this loop, so a bare context is enough and
    // nothing is painted.
    GfxContext* ctx = GfxViewBitmapContextCreate(100, 100);
    ASSERT_TRUE(ctx);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's path; otherwise the bounding boxes would add up from case to
        // case.
        GfxBeginPath(ctx);
        GfxMoveToPoint(ctx, c.start.x, c.start.y);
        GfxAddArcToPoint(ctx, c.corner.x, c.corner.y, c.next.x, c.next.y, c.radius);
        // The arc takes the short way round the corner, a quarter turn at most, and stops on the second tangent: the
        // path (its curve's control points too) spans exactly the box of the start and the tangent point.
        GfxRect box = GfxGetPathBoundingBox(ctx);
        // The end may lie on either side of the start: in the second case y falls from 50 to 30.
        // Taking the smaller and larger coordinate makes the same four checks fit each turn.
        EXPECT_NEAR(box.x, std::min(c.start.x, c.expectedEnd.x), 1e-6);
        EXPECT_NEAR(box.y, std::min(c.start.y, c.expectedEnd.y), 1e-6);
        EXPECT_NEAR(box.x + box.w, std::max(c.start.x, c.expectedEnd.x), 1e-6);
        EXPECT_NEAR(box.y + box.h, std::max(c.start.y, c.expectedEnd.y), 1e-6);
    }
    GfxContextRelease(ctx);

    // The rounded corner itself: the arc's middle lies on the bisector, radius * (sqrt 2 - 1) from the corner.
    GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 100, 100, [](GfxContext* ctx) {
        GfxSetLineWidth(ctx, 3);
        GfxMoveToPoint(ctx, 10, 50);
        GfxAddArcToPoint(ctx, 50, 50, 50, 90, 20);
        GfxStrokePath(ctx);
    });
    ASSERT_TRUE(image);
    // The distance of about 8.28 along the diagonal is split evenly over x and y, giving 5.86
    // each. The arc's middle is then near (44.1, 55.9), sampled at pixel (44, 55). The arc covers
    // that pixel at a slant, hence the tolerance of 90.
    double inset = 20 * (std::sqrt(2.0) - 1) / std::sqrt(2.0);
    EXPECT_TRUE(GfxTestNear(Pixel(image, int(50 - inset), int(50 + inset)), kBlackPixel, 90));
    EXPECT_TRUE(GfxTestNear(Pixel(image, 49, 51), kWhitePixel)); // the sharp corner is cut off
    EXPECT_TRUE(GfxTestNear(Pixel(image, 20, 50), kBlackPixel)); // the straight part
}

TEST(GfxContext, ArcDirectionFollowsTheClockwiseFlag) {
    // A quarter turn from angle 0 to pi/2 around (50, 50), radius 40, in a flipped view: counter-clockwise (the
    // angle growing) passes (50 + 40 cos 45deg, 50 + 40 sin 45deg); clockwise goes the long way round.
    struct Case {
        // Both directions join the same two end points. The short way passes 45 degrees, near
        // pixel (78, 78), and the long way passes 225 degrees, near (22, 22). Checking both pixels
        // each time also catches a full circle.
        bool clockwise;
        bool shortArcPainted, longArcPainted;
    } cases[] = {{false, true, false}, {true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clockwise);
        GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 100, 100, [&](GfxContext* ctx) {
            GfxSetLineWidth(ctx, 4);
            GfxAddArc(ctx, 50, 50, 40, 0, std::numbers::pi / 2, c.clockwise);
            GfxStrokePath(ctx);
        });
        ASSERT_TRUE(image);
        // 40 / sqrt 2 is 28.28, rounded to 28.
        int d = int(std::lround(40 / std::sqrt(2.0)));
        EXPECT_TRUE(GfxTestNear(Pixel(image, 50 + d, 50 + d), c.shortArcPainted ? kBlackPixel : kWhitePixel, 90));
        EXPECT_TRUE(GfxTestNear(Pixel(image, 50 - d, 50 - d), c.longArcPainted ? kBlackPixel : kWhitePixel, 90));
    }
}

TEST(GfxContext, RestoreBringsBackTheStateButKeepsThePath) {
    GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 100, 100, [](GfxContext* ctx) {
        GfxSetFillColor(ctx, kRed);
        GfxSaveGState(ctx);
        GfxSetFillColor(ctx, kBlue);
        GfxTranslateCTM(ctx, 50, 0);
        GfxAddRect(ctx, {0, 0, 20, 20}); // built at x 50..70 on the page
        // Colour and transform go back here, but the path keeps the place it was given under the
        // old transform. Were its points mapped again by the restored one, the square would appear
        // at (10, 10), which is checked for white.
        GfxRestoreGState(ctx);
        GfxFillPath(ctx); // red, where it was built
        // Lands at the left edge only if the translation by 50 has been undone, and is red only if
        // the fill colour has been restored.
        GfxFillRect(ctx, {0, 50, 20, 20});
    });
    ASSERT_TRUE(image);
    EXPECT_TRUE(GfxTestNear(Pixel(image, 60, 10), kRedPixel));
    EXPECT_TRUE(GfxTestNear(Pixel(image, 10, 10), kWhitePixel));
    EXPECT_TRUE(GfxTestNear(Pixel(image, 10, 60), kRedPixel));
}

TEST(GfxContext, TransformsComposeAsTheyAreApplied) {
    GfxContext* ctx = GfxViewBitmapContextCreate(10, 10);
    ASSERT_TRUE(ctx);
    GfxTranslateCTM(ctx, 10, 20);
    GfxScaleCTM(ctx, 2, 3);
    GfxMatrix m = GfxGetCTM(ctx);
    // The transform applied last acts on the point first: (1, 1) is scaled to (2, 3) and then
    // moved to (12, 23). In the opposite order the result would be (22, 63).
    GfxPoint p = GfxMatrixMapPoint(m, {1, 1});
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, 23);
    GfxSaveGState(ctx);
    GfxRotateCTM(ctx, std::numbers::pi / 2);
    // The rotation acts first: (1, 0) turns to (0, 1), scales to (0, 3) and moves to (10, 23). The
    // cosine of pi / 2 is not exactly 0 in floating point, so a small tolerance is needed here.
    p = GfxMatrixMapPoint(GfxGetCTM(ctx), {1, 0});
    EXPECT_NEAR(p.x, 10, 1e-9);
    EXPECT_NEAR(p.y, 23, 1e-9);
    GfxRestoreGState(ctx);
    // Without the rotation (1, 0) maps to (12, 20); had it survived the restore, x would still be
    // 10.
    p = GfxMatrixMapPoint(GfxGetCTM(ctx), {1, 0});
    EXPECT_DOUBLE_EQ(p.x, 12);
    GfxContextRelease(ctx);
}

TEST(GfxContext, TransformThatCannotBeInvertedDrawsNothingUntilRestored) {
    // A nearly flat transform is taken as one that cannot be inverted: cairo would spend seconds on a dashed
    // stroke through it and then stop drawing for good.
    struct Case {
        const char* what;
        double sx, sy;
    } cases[] = {{"no height", 0, 1}, {"nearly flat", 1, 1e-30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 100, 100, [&](GfxContext* ctx) {
            GfxSetFillColor(ctx, kRed);
            GfxSaveGState(ctx);
            GfxRotateCTM(ctx, 0.5);
            GfxScaleCTM(ctx, c.sx, c.sy);
            GfxFillRect(ctx, {0, 0, 100, 100});
            const double dash[] = {1, 2};
            GfxSetLineDash(ctx, 0, dash);
            GfxSetLineWidth(ctx, 0.5);
            // A dashed curve under the degenerate transform, as well as the fill above. Neither
            // may leave a mark, and neither may stop the fill after the restore from appearing.
            GfxMoveToPoint(ctx, 0, 0);
            GfxAddQuadCurveToPoint(ctx, 20, 40, 40, 45);
            GfxStrokePath(ctx);
            GfxRestoreGState(ctx);
            GfxFillRect(ctx, {0, 0, 20, 20});
        });
        ASSERT_TRUE(image);
        EXPECT_TRUE(GfxTestNear(Pixel(image, 10, 10), kRedPixel));
        EXPECT_TRUE(GfxTestNear(Pixel(image, 50, 50), kWhitePixel));
    }
    // A small drawing scale that keeps its proportions still draws.
    GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 100, 100, [](GfxContext* ctx) {
        GfxSetFillColor(ctx, kRed);
        // The determinant is only 1e-12 here, yet both directions shrink alike and the transform
        // can be inverted. The square of 2e7 units comes out 20 pixels wide.
        GfxScaleCTM(ctx, 1e-6, 1e-6);
        GfxFillRect(ctx, {0, 0, 2e7, 2e7});
    });
    ASSERT_TRUE(image);
    EXPECT_TRUE(GfxTestNear(Pixel(image, 10, 10), kRedPixel));
}

TEST(GfxContext, ColourAlphaBlends) {
    // Over white, the green and blue left by red of a given alpha are 255 * (1 - alpha). For 0.5
    // that is 127.5, expected as 128 with a tolerance of 3 for rounding.
    struct Case {
        double colorAlpha;
        uint8_t expectedGreenAndBlue; // red over white
    } cases[] = {{1, 0}, {0.5, 128}, {0, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorAlpha);
        GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 20, 20, [&](GfxContext* ctx) {
            GfxSetFillColor(ctx, {1, 0, 0, c.colorAlpha});
            GfxFillRect(ctx, {0, 0, 20, 20});
        });
        ASSERT_TRUE(image);
        GfxRGBA8 expected{255, c.expectedGreenAndBlue, c.expectedGreenAndBlue, 255};
        EXPECT_TRUE(GfxTestNear(Pixel(image, 10, 10), expected, 3)) << GfxTestDescribe(Pixel(image, 10, 10));
    }
}

TEST(GfxContext, LineCapsReachBeyondTheEndsAsTheyShould) {
    // The line ends at x = 80. Square and round caps reach half the line width further, to x = 90,
    // so column 85 is inked for both and stays white for a butt end.
    struct Case {
        GfxLineCap cap;
        bool beyondEndPainted;
    } cases[] = {{GfxLineCap::Butt, false}, {GfxLineCap::Square, true}, {GfxLineCap::Round, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.cap));
        GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 100, 40, [&](GfxContext* ctx) {
            GfxSetLineCap(ctx, c.cap);
            GfxSetLineWidth(ctx, 20);
            GfxMoveToPoint(ctx, 20, 20);
            GfxAddLineToPoint(ctx, 80, 20);
            GfxStrokePath(ctx);
        });
        ASSERT_TRUE(image);
        EXPECT_TRUE(GfxTestNear(Pixel(image, 50, 20), kBlackPixel));
        EXPECT_TRUE(GfxTestNear(Pixel(image, 85, 20), c.beyondEndPainted ? kBlackPixel : kWhitePixel));
    }
}

TEST(GfxShadow, FallsOnTheSideItsOffsetNamesInEveryKindOfContext) {
    // An offset of (6, -6) moves the shadow right and down on the device, in a flipped view as in y-up spaces.
    for (GfxTestKind kind : {GfxTestKind::View, GfxTestKind::Bitmap, GfxTestKind::PDF}) {
        SCOPED_TRACE(GfxTestKindName(kind));
        GfxTestImagePtr image = GfxTestSnapshot(kind, 100, 100, [](GfxContext* ctx) {
            // With a blur of 0 the shadow is a sharp copy of the square. It can be told from the
            // square only in the strip between 70 and 76, which is why column and row 73 are
            // sampled.
            GfxSetShadowWithColor(ctx, {6, -6}, 0, {0, 0, 0, 1});
            GfxSetFillColor(ctx, kRed);
            GfxFillRect(ctx, {30, 30, 40, 40});
            GfxSetShadowOff(ctx);
            GfxFillRect(ctx, {0, 0, 10, 10});
        });
        ASSERT_TRUE(image);
        // Square: columns 30..70 and (either way up) rows 30..70; the shadow is at rows 36..76, columns 36..76.
        EXPECT_TRUE(GfxTestNear(Pixel(image, 50, 50), kRedPixel));
        EXPECT_TRUE(GfxTestNear(Pixel(image, 73, 73), kBlackPixel)) << GfxTestDescribe(Pixel(image, 73, 73));
        EXPECT_TRUE(GfxTestNear(Pixel(image, 27, 27), kWhitePixel));
        EXPECT_TRUE(GfxTestNear(Pixel(image, 73, 27), kWhitePixel));
        // Shadow off: no shadow beside the small square.
        int smallRow = kind == GfxTestKind::View ? 5 : 95;
        EXPECT_TRUE(GfxTestNear(Pixel(image, 5, smallRow), kRedPixel));
        // If the shadow were still on, it would cover columns 6 to 16 and begin 6 rows below the
        // square's top. Column 13, three rows below the square's middle, would then be black.
        EXPECT_TRUE(GfxTestNear(Pixel(image, 13, smallRow + 3), kWhitePixel));
    }
}

TEST(GfxShadow, BlurSoftensTheEdgeButKeepsTheInside) {
    GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 100, 100, [](GfxContext* ctx) {
        // The shadow's unblurred edges are at 40 and 80 in both directions. Pixel (70, 70) is
        // outside the red square but 10 pixels inside the shadow, so the blur should not reach it
        // visibly.
        GfxSetShadowWithColor(ctx, {20, -20}, 8, {0, 0, 0, 1});
        GfxSetFillColor(ctx, kRed);
        GfxFillRect(ctx, {20, 20, 40, 40});
    });
    ASSERT_TRUE(image);
    EXPECT_TRUE(GfxTestNear(Pixel(image, 70, 70), kBlackPixel)); // well inside the shadow
    GfxRGBA8 edge = Pixel(image, 81, 70);                        // just past the shadow's sharp edge
    // A sharp shadow would leave this pixel white. A value strictly between the two bounds shows
    // that the edge fades.
    EXPECT_GT(edge.r, 10);
    EXPECT_LT(edge.r, 245);
}

TEST(GfxGradient, EndsCarryTheirColoursAndExtendOnlyWhereAsked) {
    // From x = 20 (red) to x = 80 (blue) across a 100-wide view; x = 5 lies before the start, x = 95 after the end.
    const GfxGradientStop stops[] = {{0, kRed}, {1, kBlue}};
    // The eight combinations cover both shapes with each setting of the two flags, so a flag that
    // is ignored or swapped with the other shows up at one end.
    struct Case {
        bool radial, extendStart, extendEnd;
    } cases[] = {
        {false, false, false}, {false, true, false}, {false, false, true}, {false, true, true},
        {true, false, false},  {true, true, false},  {true, false, true},  {true, true, true},
    };
    for (const Case& c : cases) {
        for (GfxTestKind kind : {GfxTestKind::View, GfxTestKind::PDF}) {
            SCOPED_TRACE(std::string(GfxTestKindName(kind)) + (c.radial ? " radial" : " linear") +
                         (c.extendStart ? " start" : "") + (c.extendEnd ? " end" : ""));
            GfxTestImagePtr image = GfxTestSnapshot(kind, 100, 20, [&](GfxContext* ctx) {
                // The circles' centre is on the left edge at the sampled row, so the radius at a
                // pixel equals its x. The radial and the linear gradient therefore have the same
                // colours along row 10 and share all checks.
                if (c.radial) // circles around (0, 10) from radius 20 to radius 80
                    GfxDrawRadialGradient(ctx, stops, {0, 10}, 20, {0, 10}, 80, c.extendStart, c.extendEnd);
                else
                    GfxDrawLinearGradient(ctx, stops, {20, 10}, {80, 10}, c.extendStart, c.extendEnd);
            });
            ASSERT_TRUE(image);
            EXPECT_TRUE(GfxTestNear(Pixel(image, 21, 10), kRedPixel, 16)) << GfxTestDescribe(Pixel(image, 21, 10));
            EXPECT_TRUE(GfxTestNear(Pixel(image, 79, 10), kBluePixel, 16)) << GfxTestDescribe(Pixel(image, 79, 10));
            // Column 50 is halfway between the ends, where red and blue are each near 128. The
            // wide range leaves room for differences between renderers but still excludes a hard
            // jump from one colour to the other.
            GfxRGBA8 middle = Pixel(image, 50, 10);
            EXPECT_TRUE(middle.r > 80 && middle.r < 180 && middle.b > 80 && middle.b < 180) << GfxTestDescribe(middle);
            EXPECT_TRUE(GfxTestNear(Pixel(image, 5, 10), c.extendStart ? kRedPixel : kWhitePixel))
                << GfxTestDescribe(Pixel(image, 5, 10));
            EXPECT_TRUE(GfxTestNear(Pixel(image, 95, 10), c.extendEnd ? kBluePixel : kWhitePixel))
                << GfxTestDescribe(Pixel(image, 95, 10));
        }
    }
}

TEST(GfxGradient, StaysInsideTheClip) {
    // Two equal stops make a plain red area, and with both ends extended it would fill the whole
    // view. The only thing that can leave the right half white is the clip.
    const GfxGradientStop stops[] = {{0, kRed}, {1, kRed}};
    GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 100, 100, [&](GfxContext* ctx) {
        GfxClipToRect(ctx, {0, 0, 50, 100});
        GfxDrawLinearGradient(ctx, stops, {0, 0}, {100, 0}, true, true);
    });
    ASSERT_TRUE(image);
    EXPECT_TRUE(GfxTestNear(Pixel(image, 25, 50), kRedPixel));
    EXPECT_TRUE(GfxTestNear(Pixel(image, 75, 50), kWhitePixel));
}

TEST(GfxPattern, DrawnCellsTileAcrossTheFilledPathOnly) {
    // A cell of 10 x 10 whose callback paints a 4 x 4 square at its origin, in any colour: the fill colour rules.
    auto drawCell = [](void*, GfxContext* cell) {
        GfxSetFillColor(cell, {0, 1, 0, 1});
        GfxFillRect(cell, {0, 0, 4, 4});
    };
    for (GfxTestKind kind : {GfxTestKind::View, GfxTestKind::PDF}) {
        SCOPED_TRACE(GfxTestKindName(kind));
        GfxTestImagePtr image = GfxTestSnapshot(kind, 100, 100, [&](GfxContext* ctx) {
            // In the PDF, where y points up, the matrix maps y to 100 - y, so a pattern y equals
            // the image row as it does in the view. The cells then lie in the same places and the
            // sample points hold for both kinds.
            GfxMatrix toDefault = kind == GfxTestKind::View ? GfxMatrix{} : GfxMatrix{1, 0, 0, -1, 0, 100};
            GfxSetFillPattern(ctx, {0, 0, 10, 10}, toDefault, 10, 10, drawCell, nullptr, kRed);
            GfxAddEllipseInRect(ctx, {0, 0, 100, 100});
            GfxFillPath(ctx);
        });
        ASSERT_TRUE(image);
        // Pixel (52, 52) is at offset (2, 2) in its cell, inside the 4 by 4 square, and so is (32,
        // 72). At (57, 52) the offset in x is 7, which is the empty part of the cell.
        EXPECT_TRUE(GfxTestNear(Pixel(image, 52, 52), kRedPixel)) << GfxTestDescribe(Pixel(image, 52, 52));
        EXPECT_TRUE(GfxTestNear(Pixel(image, 32, 72), kRedPixel));
        EXPECT_TRUE(GfxTestNear(Pixel(image, 57, 52), kWhitePixel));
        EXPECT_TRUE(GfxTestNear(Pixel(image, 2, 2), kWhitePixel)); // a cell's square outside the ellipse
    }
    // Setting a colour ends the pattern.
    GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 20, 20, [&](GfxContext* ctx) {
        GfxSetFillPattern(ctx, {0, 0, 10, 10}, {}, 10, 10, drawCell, nullptr, kRed);
        // Pixel (7, 7), checked below, is in the empty part of a cell. It turns blue only if the
        // plain colour has replaced the pattern altogether.
        GfxSetFillColor(ctx, kBlue);
        GfxFillRect(ctx, {0, 0, 20, 20});
    });
    ASSERT_TRUE(image);
    EXPECT_TRUE(GfxTestNear(Pixel(image, 7, 7), kBluePixel));
}

TEST(GfxPattern, TileTooLargeForPixelsFillsNothingAndTheContextDrawsOn) {
    // A tile of a million units square at scale 1: a whole tile in pixels would be four terabytes.
    auto drawCell = [](void*, GfxContext* cell) { GfxFillRect(cell, {0, 0, 4e5, 4e5}); };
    GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 40, 20, [&](GfxContext* ctx) {
        // The callback's square would cover the whole area filled next, so white there means that
        // the fill was left out, not that it hit an empty part of the tile. The blue fill
        // afterwards shows that the context still draws.
        GfxSetFillPattern(ctx, {0, 0, 1e6, 1e6}, {}, 1e6, 1e6, drawCell, nullptr, kRed);
        GfxFillRect(ctx, {0, 0, 20, 20});
        GfxSetFillColor(ctx, kBlue);
        GfxFillRect(ctx, {20, 0, 20, 20});
    });
    ASSERT_TRUE(image);
    EXPECT_TRUE(GfxTestNear(Pixel(image, 10, 10), kWhitePixel)) << GfxTestDescribe(Pixel(image, 10, 10));
    EXPECT_TRUE(GfxTestNear(Pixel(image, 30, 10), kBluePixel)) << GfxTestDescribe(Pixel(image, 30, 10));
}

TEST(GfxImageDrawing, StandsUprightInYUpSpacesAndFlipsInViews) {
    // Top row red, bottom row blue.
    const uint8_t rgba[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    GfxImage* picture = GfxImageCreateWithRGBA(2, 2, rgba);
    ASSERT_TRUE(picture);
    // In the y-up kinds the picture's top row is at the top of the rect. In the flipped view it
    // comes out upside down, with blue on top, unless the caller flips the space itself.
    struct Case {
        GfxTestKind kind;
        GfxRGBA8 topOfRect;
    } cases[] = {{GfxTestKind::Bitmap, kRedPixel}, {GfxTestKind::PDF, kRedPixel}, {GfxTestKind::View, kBluePixel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(GfxTestKindName(c.kind));
        GfxTestImagePtr image = GfxTestSnapshot(c.kind, 100, 100, [&](GfxContext* ctx) {
            GfxDrawImage(ctx, {20, 20, 60, 60}, picture);
        });
        ASSERT_TRUE(image);
        // Viewers may smooth the two-pixel picture; the colour that dominates each half tells its way up.
        auto isRed = [](GfxRGBA8 p) { return p.r > 180 && p.b < 80; };
        auto isBlue = [](GfxRGBA8 p) { return p.b > 180 && p.r < 80; };
        bool redOnTop = c.topOfRect.r == 255;
        // The rect covers rows 20 to 80 either way up, since 100 - 20 - 60 is 20 again. Rows 25
        // and 75 are thus near its top and bottom edges in each kind of context.
        EXPECT_TRUE(redOnTop ? isRed(Pixel(image, 50, 25)) : isBlue(Pixel(image, 50, 25)))
            << GfxTestDescribe(Pixel(image, 50, 25));
        EXPECT_TRUE(redOnTop ? isBlue(Pixel(image, 50, 75)) : isRed(Pixel(image, 50, 75)))
            << GfxTestDescribe(Pixel(image, 50, 75));
        EXPECT_TRUE(GfxTestNear(Pixel(image, 50, 10), kWhitePixel)); // nothing outside the rect
        EXPECT_TRUE(GfxTestNear(Pixel(image, 50, 90), kWhitePixel));
    }
    // The program's own flip of the rect's interior makes it upright in a view.
    GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 100, 100, [&](GfxContext* ctx) {
        // Maps y to 100 - y, where 100 is twice the rect's y plus its height. The edges 20 and 80
        // change places, so the rect stays where it is and only its contents turn over.
        GfxConcatCTM(ctx, {1, 0, 0, -1, 0, 2 * 20 + 60});
        GfxDrawImage(ctx, {20, 20, 60, 60}, picture);
    });
    ASSERT_TRUE(image);
    EXPECT_TRUE(GfxTestNear(Pixel(image, 50, 25), kRedPixel, 12));
    // One picture serves all the snapshots above, so it is released only after the last of them.
    GfxImageRelease(picture);
}

TEST(GfxPath, ObjectsKeepTheirOutlineAndBounds) {
    GfxPath* path = GfxPathCreate();
    EXPECT_TRUE(GfxPathIsEmpty(path));
    GfxPathAddEllipseInRect(path, {10, 20, 40, 20});
    GfxRect box = GfxPathGetBoundingBox(path);
    EXPECT_NEAR(box.x, 10, 1e-9);
    EXPECT_NEAR(box.y, 20, 1e-9);
    EXPECT_NEAR(box.w, 40, 1e-9);
    EXPECT_NEAR(box.h, 20, 1e-9);
    // The copy is made before the original is released and drawn afterwards, so it must not depend
    // on the original's data.
    GfxPath* copy = GfxPathCreateCopy(path);
    GfxPathRelease(path);
    GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 60, 60, [&](GfxContext* ctx) {
        GfxSetFillColor(ctx, kRed);
        GfxAddPath(ctx, copy);
        GfxFillPath(ctx);
    });
    GfxPathRelease(copy);
    ASSERT_TRUE(image);
    EXPECT_TRUE(GfxTestNear(Pixel(image, 30, 30), kRedPixel));
    // Measured from the centre (30, 30) with radii 20 and 10, the pixel's middle gives about 0.77
    // + 0.56 = 1.33. That is above 1 and so outside the curve, though inside the bounding box.
    EXPECT_TRUE(GfxTestNear(Pixel(image, 12, 22), kWhitePixel)); // the ellipse's corner is outside it
}

TEST(GfxPath, AReleasedPathComesBackEmpty) {
    // Paths are handed out again after their release: nothing of the old outline may remain, not even its
    // current point.
    std::vector<GfxPath*> paths;
    // All forty paths are alive together before the first release, so many used objects are
    // available for reuse when the second loop asks for new ones.
    for (int i = 0; i < 40; ++i) {
        GfxPath* p = GfxPathCreate();
        GfxPathAddRect(p, {double(i), 0, 5, 5});
        paths.push_back(p);
    }
    for (GfxPath* p : paths)
        GfxPathRelease(p);
    for (int i = 0; i < 40; ++i) {
        GfxPath* p = GfxPathCreate();
        EXPECT_TRUE(GfxPathIsEmpty(p)) << i;
        // Without a current point the line must be ignored. A point left over from the earlier
        // rectangle would let it through and the path would no longer be empty.
        GfxPathAddLineToPoint(p, 50, 50);
        EXPECT_TRUE(GfxPathIsEmpty(p)) << i << ": a line needs a current point first";
        GfxPathRelease(p);
    }
}

TEST(GfxPath, AnEllipseIsTheWholeTurnOfItsArc) {
    // Both outlines of a circle, stroked: they must give the same pixels.
    auto draw = [](bool ellipse) {
        return GfxTestSnapshot(GfxTestKind::View, 80, 80, [&](GfxContext* ctx) {
            GfxPath* p = GfxPathCreate();
            if (ellipse) {
                GfxPathAddEllipseInRect(p, {13.3, 11.7, 51.9, 51.9});
            } else {
                // The box of 51.9 units at (13.3, 11.7) gives the centre and the radius of the
                // same circle. The uneven numbers keep the outline off the pixel grid, so small
                // differences in the curves would show in the smoothed edge.
                GfxPathAddArc(p, 13.3 + 51.9 / 2, 11.7 + 51.9 / 2, 51.9 / 2, 0, 2 * std::numbers::pi, false);
                // Closing joins the end to the start, as in the ellipse. An open arc would be
                // stroked with two line ends at angle 0 instead.
                GfxPathCloseSubpath(p);
            }
            GfxSetLineWidth(ctx, 1.3);
            GfxSetStrokeColor(ctx, kBlue);
            GfxAddPath(ctx, p);
            GfxStrokePath(ctx);
            GfxPathRelease(p);
        });
    };
    GfxTestImagePtr a = draw(true), b = draw(false);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(GfxTestCountDifferentPixels(a.get(), b.get(), 0), 0);
    // Guards against two blank images passing as equal. The top of the circle is at y = 11.7 and
    // the line reaches to about 12.35, so pixel (40, 12) is partly blue.
    EXPECT_FALSE(GfxTestNear(Pixel(a, 40, 12), kWhitePixel, 40)) << "the circle is drawn at all";
}

TEST(GfxContext, AntialiasingOffLeavesNoPartlyCoveredPixels) {
    struct Case {
        bool antialias;
        bool expectPartial;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.antialias);
        GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::View, 50, 50, [&](GfxContext* ctx) {
            GfxSetShouldAntialias(ctx, c.antialias);
            GfxSetLineWidth(ctx, 3);
            GfxMoveToPoint(ctx, 0, 3);
            GfxAddLineToPoint(ctx, 50, 41);
            GfxStrokePath(ctx);
        });
        ASSERT_TRUE(image);
        std::vector<uint8_t> rgba = GfxImageCopyRGBA(image.get());
        int partial = 0;
        // Each pixel takes four bytes, and only the first is looked at: with black on white the
        // colour channels are equal. A value other than 0 and 255 means a partly covered pixel.
        for (size_t i = 0; i < rgba.size(); i += 4)
            if (rgba[i] > 0 && rgba[i] < 255) ++partial;
        EXPECT_EQ(partial > 0, c.expectPartial) << partial;
    }
}

TEST(GfxContext, PathBoundsAndClipBoundsAreInUserSpace) {
    GfxContext* ctx = GfxViewBitmapContextCreate(100, 100);
    ASSERT_TRUE(ctx);
    GfxTranslateCTM(ctx, 10, 20);
    GfxScaleCTM(ctx, 2, 2);
    GfxAddRect(ctx, {5, 5, 10, 20});
    // On the device this rectangle starts at (20, 30) and is 20 by 40. The bounds must come back
    // divided by the scale and without the translation, as the numbers passed in.
    GfxRect bounds = GfxGetPathBoundingBox(ctx);
    EXPECT_NEAR(bounds.x, 5, 1e-9);
    EXPECT_NEAR(bounds.y, 5, 1e-9);
    EXPECT_NEAR(bounds.w, 10, 1e-9);
    EXPECT_NEAR(bounds.h, 20, 1e-9);
    GfxClip(ctx);
    // The clip's device edges fall on whole pixels and lie inside the bitmap, so the bounds come
    // back as exactly the rectangle, without rounding outwards.
    GfxRect clip = GfxGetClipBoundingBox(ctx);
    EXPECT_NEAR(clip.x, 5, 1e-9);
    EXPECT_NEAR(clip.w, 10, 1e-9);
    EXPECT_NEAR(clip.h, 20, 1e-9);
    GfxContextRelease(ctx);
}

TEST(GfxContext, ClearRectMakesBitmapsTransparentAndPagesWhite) {
    for (GfxTestKind kind : {GfxTestKind::Bitmap, GfxTestKind::PDF}) {
        SCOPED_TRACE(GfxTestKindName(kind));
        GfxTestImagePtr image = GfxTestSnapshot(kind, 40, 40, [](GfxContext* ctx) {
            GfxSetFillColor(ctx, kRed);
            GfxFillRect(ctx, {0, 0, 40, 40});
            GfxClearRect(ctx, {0, 0, 20, 40});
        });
        ASSERT_TRUE(image);
        // Clearing differs by kind: a bitmap gets alpha 0, which white paint would not give, while
        // a page can only be compared with white once it has been rendered.
        GfxRGBA8 cleared = Pixel(image, 10, 20);
        if (kind == GfxTestKind::PDF)
            EXPECT_TRUE(GfxTestNear(cleared, kWhitePixel));
        else
            EXPECT_EQ(cleared.a, 0);
        EXPECT_TRUE(GfxTestNear(Pixel(image, 30, 20), kRedPixel));
    }
}

TEST(GfxPDF, EveryPageStartsWithAFreshGraphicsState) {
    GfxContext* ctx = GfxPDFContextCreateData({0, 0, 100, 100}, {});
    ASSERT_TRUE(ctx);
    GfxPDFBeginPage(ctx);
    GfxTranslateCTM(ctx, 50, 50);
    GfxSetFillColor(ctx, kBlue);
    GfxClipToRect(ctx, {0, 0, 10, 10});
    GfxSaveGState(ctx); // left unbalanced on purpose
    GfxPDFEndPage(ctx);
    GfxPDFBeginPage(ctx);
    EXPECT_DOUBLE_EQ(GfxGetCTM(ctx).tx, 0);
    // Had the first page's state carried over, this would be blue, moved by 50 and cut to 10
    // units. Row 90 of the rendered page is 10 units from the bottom, inside the square's 20.
    GfxFillRect(ctx, {0, 0, 20, 20}); // black, at the lower left, not clipped away
    GfxPDFEndPage(ctx);
    bool ok = false;
    std::vector<uint8_t> pdf = GfxPDFContextFinish(ctx, &ok);
    GfxContextRelease(ctx);
    ASSERT_TRUE(ok);
    GfxTestImagePtr page(GfxTestRenderPDFPage(pdf, 2));
    ASSERT_TRUE(page);
    EXPECT_TRUE(GfxTestNear(GfxTestImagePixel(page.get(), 10, 90), kBlackPixel));
}

TEST(GfxContext, ZeroWidthLinesStillShowAsHairlines) {
    for (GfxTestKind kind : {GfxTestKind::View, GfxTestKind::PDF}) {
        SCOPED_TRACE(GfxTestKindName(kind));
        GfxTestImagePtr image = GfxTestSnapshot(kind, 40, 40, [](GfxContext* ctx) {
            GfxSetLineWidth(ctx, 0);
            GfxScaleCTM(ctx, 4, 4); // stays one pixel thin however the space is scaled
            // Scaled by 4, the height is 20.5, the middle of a pixel row, so a one-pixel line
            // darkens a single row. That is row 20 in the view, and row 19 in the PDF, where 40 -
            // 20.5 = 19.5.
            GfxMoveToPoint(ctx, 0, 5.125);
            GfxAddLineToPoint(ctx, 10, 5.125);
            GfxStrokePath(ctx);
        });
        ASSERT_TRUE(image);
        int row = kind == GfxTestKind::View ? 20 : 19;
        // Half grey is the limit, as renderers may draw a hairline lighter than black. The rows
        // two above and two below must stay white, so a width that grew with the scale of 4 would
        // be noticed.
        EXPECT_LT(Pixel(image, 20, row).r, 128) << GfxTestDescribe(Pixel(image, 20, row));
        EXPECT_TRUE(GfxTestNear(Pixel(image, 20, row - 2), kWhitePixel));
        EXPECT_TRUE(GfxTestNear(Pixel(image, 20, row + 2), kWhitePixel));
    }
}

TEST(GfxContext, MultiplyBlendDarkensWithoutHiding) {
    for (GfxTestKind kind : {GfxTestKind::View, GfxTestKind::PDF}) {
        SCOPED_TRACE(GfxTestKindName(kind));
        GfxTestImagePtr image = GfxTestSnapshot(kind, 40, 20, [](GfxContext* ctx) {
            GfxSetFillColor(ctx, {0.5, 0.5, 1, 1});
            GfxFillRect(ctx, {0, 0, 20, 20});
            GfxSaveGState(ctx);
            GfxSetBlendMode(ctx, GfxBlendMode::Multiply);
            GfxSetFillColor(ctx, {1, 1, 0, 1}); // yellow
            // Multiplying by yellow (1, 1, 0) keeps red and green and removes blue: (0.5, 0.5, 1)
            // turns to (0.5, 0.5, 0), and white turns to yellow. The rect reaches across both
            // backgrounds.
            GfxFillRect(ctx, {10, 0, 30, 20});
            GfxRestoreGState(ctx);
            // Uses the pale blue that was set before the save, because the restore brings back the
            // fill colour along with the normal blend mode. Still multiplied, the result here
            // would have no blue.
            GfxFillRect(ctx, {36, 0, 4, 20}); // normal painting again: pale blue over yellow
        });
        ASSERT_TRUE(image);
        EXPECT_TRUE(GfxTestNear(Pixel(image, 5, 10), {128, 128, 255, 255}, 2));
        EXPECT_TRUE(GfxTestNear(Pixel(image, 15, 10), {128, 128, 0, 255}, 2)); // pale blue times yellow
        EXPECT_TRUE(GfxTestNear(Pixel(image, 30, 10), {255, 255, 0, 255}, 2)); // white times yellow
        EXPECT_TRUE(GfxTestNear(Pixel(image, 38, 10), {128, 128, 255, 255}, 2));
    }
}

// Saving and restoring around changes of every line setting, the transform, the blend mode, antialiasing and the
// clip, nested and in both orders (a clip before and after other changes): what each probe draws after a restore
// must be what the same probe draws in a fresh context given that state directly.
TEST(GfxContext, RestoreGivesBackEveryPartOfTheStateExactly) {
    constexpr int kBand = 40, kWidth = 120;
    // The defaults describe a plain state. A clip of zero width stands for no clip, which apply
    // tests before clipping.
    struct State {
        double width = 1;
        GfxLineCap cap = GfxLineCap::Butt;
        GfxLineJoin join = GfxLineJoin::Miter;
        std::vector<double> dash;
        double shift = 0; // translation in x
        GfxBlendMode blend = GfxBlendMode::Normal;
        bool antialias = true;
        GfxRect clip{0, 0, 0, 0}; // none when empty
    };
    auto apply = [](GfxContext* ctx, const State& s) {
        GfxSetLineWidth(ctx, s.width);
        GfxSetLineCap(ctx, s.cap);
        GfxSetLineJoin(ctx, s.join);
        GfxSetLineDash(ctx, 0, s.dash);
        // The shift comes before the clip, so a clip rectangle is given in shifted coordinates.
        // The nested drawing sets its clips at the same point, after the shift of its level, so
        // the two agree.
        GfxTranslateCTM(ctx, s.shift, 0);
        GfxSetBlendMode(ctx, s.blend);
        GfxSetShouldAntialias(ctx, s.antialias);
        if (s.clip.w > 0) GfxClipToRect(ctx, s.clip);
    };
    // A sharp corner, a slanted line and a filled square in the band of row `row`.
    auto probe = [](GfxContext* ctx, int row) {
        double y = row * kBand;
        GfxSetStrokeColor(ctx, {0, 0, 0.6, 1});
        GfxSetFillColor(ctx, {0.8, 0.2, 0, 1});
        GfxBeginPath(ctx);
        GfxMoveToPoint(ctx, 10, y + 30);
        GfxAddLineToPoint(ctx, 30, y + 8);
        GfxAddLineToPoint(ctx, 50, y + 30);
        GfxMoveToPoint(ctx, 60, y + 10);
        GfxAddLineToPoint(ctx, 100, y + 28);
        GfxStrokePath(ctx);
        GfxFillRect(ctx, {85, y + 5, 12, 12});
    };
    State base;
    base.width = 3;
    base.join = GfxLineJoin::Round;
    // Differs from base in each field except the clip, so a setting that the restore forgets is
    // left with a value that differs from the expected one.
    State outer = base;
    outer.width = 9;
    outer.cap = GfxLineCap::Square;
    outer.join = GfxLineJoin::Bevel;
    outer.dash = {6, 3};
    outer.shift = 5;
    outer.blend = GfxBlendMode::Multiply;
    outer.antialias = false;
    State inner = outer; // line settings changed, then a clip, then the width back to the outer level's
    inner.join = GfxLineJoin::Miter;
    // The height spans all five probed bands, so the clip cuts only from the side and has the same
    // effect in whichever band it is tested.
    inner.clip = {0, 0, 45, 5 * kBand};
    State clipped = base;
    clipped.clip = {20, 0, 60, 5 * kBand};

    GfxTestImagePtr nested = GfxTestSnapshot(GfxTestKind::View, kWidth, 6 * kBand, [&](GfxContext* ctx) {
        apply(ctx, base);
        GfxSaveGState(ctx);
        apply(ctx, outer);
        GfxSaveGState(ctx);
        GfxSetLineJoin(ctx, inner.join);
        // A width set before the clip and replaced after it. The probe must show the last value,
        // 9, and the restore must cope with changes on both sides of a clip.
        GfxSetLineWidth(ctx, 1);
        GfxClipToRect(ctx, inner.clip);
        GfxSetLineWidth(ctx, inner.width);
        probe(ctx, 0);
        GfxRestoreGState(ctx);
        probe(ctx, 1);
        GfxRestoreGState(ctx);
        probe(ctx, 2);
        GfxSaveGState(ctx);
        GfxClipToRect(ctx, clipped.clip);
        // An inner level with changes but no clip of its own. Its restore has to undo the width
        // and the scale and still keep the clip of the level around it, which probe 3 checks.
        GfxSaveGState(ctx);
        GfxSetLineWidth(ctx, 7);
        GfxScaleCTM(ctx, 2, 2);
        GfxRestoreGState(ctx);
        probe(ctx, 3);
        GfxRestoreGState(ctx);
        probe(ctx, 4);
        // A path built in a level stays where it was built.
        GfxSaveGState(ctx);
        GfxTranslateCTM(ctx, 0, 5 * kBand);
        // Built under a translation of 200, the square occupies rows 210 to 230. After the restore
        // it is filled there with the colour that the last probe set at the outermost level.
        GfxAddRect(ctx, {30, 10, 20, 20});
        GfxRestoreGState(ctx);
        GfxFillPath(ctx);
    });
    ASSERT_TRUE(nested);
    struct Row {
        const State* state;
        int row;
        const char* what;
    } rows[] = {{&inner, 0, "inside both levels"},
                {&outer, 1, "the inner level's clip and settings undone"},
                {&base, 2, "both levels undone"},
                {&clipped, 3, "a level's clip kept across an inner level without one"},
                {&base, 4, "the clip undone"}};
    for (const Row& r : rows) {
        // Each state is applied directly in a new context without a save or restore, so the
        // reference does not depend on the mechanism being tested. Only the band of this row is
        // compared.
        GfxTestImagePtr fresh = GfxTestSnapshot(GfxTestKind::View, kWidth, 6 * kBand, [&](GfxContext* ctx) {
            apply(ctx, *r.state);
            probe(ctx, r.row);
        });
        ASSERT_TRUE(fresh);
        std::vector<uint8_t> a = GfxImageCopyRGBA(nested.get()), b = GfxImageCopyRGBA(fresh.get());
        ASSERT_EQ(a.size(), b.size());
        // One band is 40 * 120 * 4 = 19200 bytes, and row r starts at r times that, as the rows of
        // the image follow each other without gaps.
        size_t band = size_t(kBand) * kWidth * 4, from = band * size_t(r.row);
        int differing = 0;
        for (size_t i = from; i < from + band; i += 4)
            differing += !std::equal(a.begin() + long(i), a.begin() + long(i) + 4, b.begin() + long(i));
        // Both images come from the same kind of context, so not a single pixel may differ and no
        // tolerance is given.
        EXPECT_EQ(differing, 0) << r.what;
    }
    EXPECT_TRUE(GfxTestNear(Pixel(nested, 40, 5 * kBand + 20), {204, 51, 0, 255})) << "the path built in a level";
}

// Levels that change the line settings without a clip and stroke inside: every stroke, inside or after a level,
// shows the settings of its own level, as raw cairo given only those settings draws it.
TEST(GfxContext, StrokesShowTheLineSettingsOfTheirOwnLevel) {
    constexpr int kBand = 30, kWidth = 100, kRows = 6;
    struct Line {
        double width;
        GfxLineCap cap;
        GfxLineJoin join;
        std::vector<double> dash;
    };
    auto apply = [](GfxContext* ctx, const Line& s) {
        GfxSetLineWidth(ctx, s.width);
        GfxSetLineCap(ctx, s.cap);
        GfxSetLineJoin(ctx, s.join);
        // The dash starts at a phase of 1, so a restore that brings back the lengths but not the
        // phase gives different pixels. The raw cairo drawing below uses the same offset.
        GfxSetLineDash(ctx, 1, s.dash);
    };
    // Takes the two drawing steps as functions, so one list of coordinates feeds both the context
    // under test and raw cairo and the two outlines cannot drift apart.
    auto path = [](auto moveTo, auto lineTo, int row) {
        double y = row * kBand;
        moveTo(10, y + 22);
        lineTo(30, y + 6);
        lineTo(50, y + 22);
        lineTo(90, y + 12);
    };
    constexpr GfxColor kInk{0.1, 0.2, 0.5, 1};
    auto probe = [&](GfxContext* ctx, int row) {
        GfxSetStrokeColor(ctx, kInk);
        GfxBeginPath(ctx);
        path([&](double x, double y) { GfxMoveToPoint(ctx, x, y); },
             [&](double x, double y) { GfxAddLineToPoint(ctx, x, y); }, row);
        GfxStrokePath(ctx);
    };
    const Line base{2, GfxLineCap::Butt, GfxLineJoin::Round, {}};
    const Line wide{6, GfxLineCap::Square, GfxLineJoin::Miter, {5, 2}};
    const Line thin{1, GfxLineCap::Round, GfxLineJoin::Bevel, {}};
    // The settings each row should show: going in through wide and thin, back out through wide to
    // base, and base once more after the level that stroked nothing.
    const Line* expected[kRows] = {&base, &wide, &thin, &wide, &base, &base};
    GfxTestImagePtr nested = GfxTestSnapshot(GfxTestKind::View, kWidth, kRows * kBand, [&](GfxContext* ctx) {
        apply(ctx, base);
        probe(ctx, 0);
        GfxSaveGState(ctx);
        apply(ctx, wide);
        probe(ctx, 1);
        GfxSaveGState(ctx);
        apply(ctx, thin);
        probe(ctx, 2);
        GfxRestoreGState(ctx);
        probe(ctx, 3);
        GfxRestoreGState(ctx);
        probe(ctx, 4);
        // A level that changes everything and strokes nothing leaves nothing behind.
        GfxSaveGState(ctx);
        apply(ctx, wide);
        GfxRestoreGState(ctx);
        probe(ctx, 5);
    });
    ASSERT_TRUE(nested);
    std::vector<uint8_t> a = GfxImageCopyRGBA(nested.get());
    for (int row = 0; row < kRows; ++row) {
        const Line& s = *expected[row];
        // As large as the nested image, so that a row sits at the same place in both and can be
        // compared byte for byte at the same offset.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kRows * kBand);
        cairo_t* cr = cairo_create(surface);
        // The snapshot starts out white, so the raw surface has to be painted white before its
        // pixels can match.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_line_width(cr, s.width);
        cairo_set_line_cap(cr, s.cap == GfxLineCap::Square  ? CAIRO_LINE_CAP_SQUARE
                               : s.cap == GfxLineCap::Round ? CAIRO_LINE_CAP_ROUND
                                                            : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, s.join == GfxLineJoin::Bevel   ? CAIRO_LINE_JOIN_BEVEL
                                : s.join == GfxLineJoin::Round ? CAIRO_LINE_JOIN_ROUND
                                                               : CAIRO_LINE_JOIN_MITER);
        // An empty dash list has length 0, which turns dashing off in cairo, as expected for the
        // base and thin settings.
        cairo_set_dash(cr, s.dash.data(), int(s.dash.size()), 1);
        cairo_set_source_rgba(cr, kInk.r, kInk.g, kInk.b, kInk.a);
        path([&](double x, double y) { cairo_move_to(cr, x, y); }, [&](double x, double y) { cairo_line_to(cr, x, y); },
             row);
        cairo_stroke(cr);
        // Drops only the drawing context and its hold on the surface. The reference from the
        // surface's creation remains and is passed on to GfxImageFromSurface, so the surface is
        // not destroyed here.
        cairo_destroy(cr);
        GfxTestImagePtr raw(GfxImageFromSurface(surface));
        std::vector<uint8_t> b = GfxImageCopyRGBA(raw.get());
        ASSERT_EQ(a.size(), b.size());
        // A band is 30 * 100 * 4 = 12000 bytes. The other bands are left out because the raw
        // surface holds just this one row's stroke.
        size_t band = size_t(kBand) * kWidth * 4, from = band * size_t(row);
        EXPECT_TRUE(std::equal(a.begin() + long(from), a.begin() + long(from + band), b.begin() + long(from)))
            << "row " << row;
    }
}
