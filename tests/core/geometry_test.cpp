// Geometry library: angles, vectors, matrices, snapping and the rect helpers.
#include "core/geometry.h"
#include "core/graphic_record.h"
#include "core/pen_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

// With y growing downwards, (0, 1) is 90. A negative dx gives the arctangent of dy/dx plus 180, so
// (-1, -1) becomes 45 + 180 = 225. Straight up is 270 while (1, -1) stays at -45, so the angle
// jumps as a vector crosses the upward axis, and code comparing angles has to allow for that.
TEST(GeoVectorAngle, DirectionsInDegreesLieInMinus90To270) {
    struct Case {
        double dx, dy, degrees;
        const char* what;
    } cases[] = {
        {1, -1, -45, "up and right stays negative"},
        {-1, -1, 225, "up and left wraps past 180"},
        {0, -1, 270, "straight up"},
        {0, 1, 90, "straight down"},
        {0, 0, 0, "zero vector"},
        {-5, 0, 180, "straight left"},
        {3, 0, 0, "straight right"},
        {-1, 1, 135, "down and left"},
        {1, 1, 45, "down and right"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GeoVectorAngle(c.dx, c.dy), c.degrees, 1e-9) << c.what;
}

// Straight up gives -pi/2 here but 270 in GeoVectorAngle, so the two cannot be swapped by
// converting units alone. For (-1, -1) they agree: pi/4 + pi is 225 degrees.
TEST(GeoVectorAngleRad, UpwardZeroDxIsNegativeNotThreeHalvesPi) {
    struct Case {
        double dx, dy, radians;
    } cases[] = {
        {0, -1, -1.570796326795},
        {0, 1, 1.570796326795},
        {-2, 0, 3.14159265359},
        {2, 0, 0},
        {-1, -1, 0.785398163397448 + 3.14159265359},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GeoVectorAngleRad(c.dx, c.dy), c.radians, 1e-12) << c.dx << "," << c.dy;
}

// The result is the length of the input vector, not the requested one. For (3, 4) and length 10
// the input length is 5, the factor is 10 / 5 = 2, and v becomes (6, 8).
TEST(GeoVectorOfLength, ScalesAlongTheVectorAndReturnsItsLength) {
    struct Case {
        double dx, dy, length;
        float x, y;
        double result;
    } cases[] = {
        {-7, 0, 2, -2, 0, 7}, {0, -3, 2, 0, -2, 3}, {0, 4, 2, 0, 2, 4}, {3, 4, 10, 6, 8, 5}, {-3, -4, 5, -3, -4, 5},
    };
    for (const Case& c : cases) {
        FloatPoint v{};
        EXPECT_DOUBLE_EQ(GeoVectorOfLength(v, c.dx, c.dy, c.length), c.result);
        EXPECT_FLOAT_EQ(v.x, c.x);
        EXPECT_FLOAT_EQ(v.y, c.y);
    }
    FloatPoint polar;
    GeoPolarPoint(polar, 2, 3.14159265358979 / 2);
    // The cosine of a rounded pi/2 is not exactly zero, so x needs a tolerance.
    EXPECT_NEAR(polar.x, 0, 1e-6);
    EXPECT_FLOAT_EQ(polar.y, 2) << "radians, y downwards";
    EXPECT_DOUBLE_EQ(GeoHypot(-3, 4), 5);
    EXPECT_DOUBLE_EQ(GeoHypot(-3, 0), 3);
    EXPECT_NEAR(GeoRadToDeg(GeoDegToRad(123.0)), 123.0, 1e-9);
}

TEST(AffineMatrix, ConstructorsMapPointsAsDocumented) {
    struct Case {
        const char* what;
        AffineMatrix m;
        FloatPoint in, out;
    };
    AffineMatrix rot90, rot180, box, identity;
    // The angle is in degrees, unlike GeoPolarPoint's. The point (20, 10) lies 10 to the right of
    // the centre (10, 10) and ends 10 below it, at (10, 20).
    MatrixSetRotation(rot90, 10, 10, 90);
    MatrixSetRotation(rot180, 0, 0, 180);
    // The first box maps onto the second: x scales by 200 / 100 = 2 and y by 25 / 50 = 0.5, so
    // (100, 50) goes to (10 + 200, 20 + 25) = (210, 45).
    MatrixSetBoxToBox(box, FloatRect{0, 0, 100, 50}, FloatRect{10, 20, 200, 25});
    MatrixSetIdentity(identity);
    Case cases[] = {
        {"rotation by 90 about (10, 10) turns +x into +y", rot90, {20, 10}, {10, 20}},
        {"rotation by 180 about the origin", rot180, {5, -2}, {-5, 2}},
        {"box to box maps the far corner", box, {100, 50}, {210, 45}},
        {"identity", identity, {7, -8}, {7, -8}},
    };
    for (const Case& c : cases) {
        // MatrixMapPoint changes its point in place, so it gets a copy of the constant case.
        FloatPoint p = c.in;
        EXPECT_EQ(MatrixMapPoint(c.m, p), 0);
        EXPECT_NEAR(p.x, c.out.x, 1e-4) << c.what;
        EXPECT_NEAR(p.y, c.out.y, 1e-4) << c.what;
    }
}

// The corner (10, 0) is mapped as a point to (0, 10), while the size (4, 2) is turned as a vector
// into (-2, 4). The width may thus come out negative, and a caller that needs positive sizes must
// call RectNormalize afterwards.
TEST(AffineMatrix, RectMapsSizeAsVectorWithoutNormalising) {
    AffineMatrix rot;
    MatrixSetRotation(rot, 0, 0, 90);
    FloatRect r{10, 0, 4, 2};
    MatrixMapRect(rot, r);
    EXPECT_NEAR(r.x, 0, 1e-5);
    EXPECT_NEAR(r.y, 10, 1e-5);
    EXPECT_NEAR(r.w, -2, 1e-5);
    EXPECT_NEAR(r.h, 4, 1e-5);
}

TEST(AffineMatrix, MapPointsTransformsExactlyNAndIgnoresNonPositiveCounts) {
    // The last two members are the translation, so this matrix moves points by (5, -5).
    AffineMatrix shift{1, 0, 0, 1, 5, -5};
    FloatPoint pts[3] = {{0, 0}, {1, 1}, {2, 2}};
    MatrixMapPoints(shift, pts, 2);
    EXPECT_FLOAT_EQ(pts[1].x, 6);
    EXPECT_FLOAT_EQ(pts[2].x, 2) << "the point after n stays";
    MatrixMapPoints(shift, pts, -1);
    MatrixMapPoints(shift, pts, 0);
    // One shift took x from 0 to 5. Had either call with a count of -1 or 0 moved the point, x
    // would be 10 or more, so this single check covers both.
    EXPECT_FLOAT_EQ(pts[0].x, 5);

    FloatPoint square[2] = {{20, 10}, {10, 0}};
    // The second point lies 10 above the centre, so a quarter turn takes it 10 to the right, to
    // (20, 10).
    PointsRotate(square, 10, 10, 90, 2);
    EXPECT_NEAR(square[0].x, 10, 1e-5);
    EXPECT_NEAR(square[0].y, 20, 1e-5);
    EXPECT_NEAR(square[1].x, 20, 1e-5);
    EXPECT_NEAR(square[1].y, 10, 1e-5);
}

// The value is divided by the step, rounded and multiplied back: -7 / 5 = -1.4 rounds to -1 and
// gives -5. The halves 1.5 and -1.5 go outwards to 10 and -10, so snapping is symmetrical about
// zero.
TEST(GeoSnap, HalvesRoundAwayFromZero) {
    struct Case {
        float v, step, snapped;
    } cases[] = {
        {-7, 5, -5}, {7.5f, 5, 10},        {2.4f, 5, 0}, {-7.5f, 5, -10},
        {0, 5, 0},   {12.6f, 2.5f, 12.5f}, {39, 40, 40}, {19, 40, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GeoSnap(c.v, c.step), c.snapped) << c.v << " step " << c.step;
}

// Dividing by a zero step would give infinity, and infinity times zero is NaN. A step of 0
// therefore has to mean no snapping, also when it arrives through PointSnapToGrid.
TEST(GeoSnap, ZeroStepLeavesTheValueInsteadOfProducingNaN) {
    EXPECT_FLOAT_EQ(GeoSnap(3.3f, 0), 3.3f);
    FloatPoint p{3.3f, -1.2f};
    PointSnapToGrid(FloatPoint{0, 0}, p, 0);
    EXPECT_FLOAT_EQ(p.x, 3.3f);
    EXPECT_FLOAT_EQ(p.y, -1.2f);
}

TEST(GeoSnap, PointSnapsRelativeToItsOrigin) {
    // The offsets from the origin are 61 and 59. With step 40, 61 / 40 = 1.525 rounds to 2 and
    // gives 100 + 80 = 180, while 59 / 40 = 1.475 rounds to 1 and gives -30 + 40 = 10. Snapping
    // from zero would give 160 and 40.
    FloatPoint p{61 + 100, 59 - 30};
    PointSnapToGrid(FloatPoint{100, -30}, p, 40);
    EXPECT_FLOAT_EQ(p.x, 180);
    EXPECT_FLOAT_EQ(p.y, 10);
}

TEST(RectHelpers, NormalizeScaleAndEquality) {
    // Negative sizes extend left and up, so the corner moves to 10 - 4 = 6 and 5 - 2 = 3.
    FloatRect r{10, 5, -4, -2};
    RectNormalize(r);
    EXPECT_TRUE(RectEqual(r, FloatRect{6, 3, 4, 2}));
    RectScale(r, 0.5f);
    EXPECT_TRUE(RectEqual(r, FloatRect{3, 1.5f, 2, 1}));
    float nan = std::numeric_limits<float>::quiet_NaN();
    // A rectangle holding NaN is unequal even to one with the same bits, which a bytewise
    // comparison would call equal.
    EXPECT_FALSE(RectEqual(FloatRect{nan, 0, 0, 0}, FloatRect{nan, 0, 0, 0}));
}

TEST(ArrowSizes, ProductOfTheTwoSizeFactors) {
    // The factors are the two lowest hex digits, 2 and 3 here. The digit 1 above them does not
    // count, which is why 0x0F00 gives 0.
    EXPECT_EQ(PenArrowLength(0x0123), 2 * 3);
    EXPECT_EQ(PenArrowLength(0x00F4), 15 * 4);
    EXPECT_EQ(PenArrowLength(0x0F00), 0);
    // Reach uses just the lowest digit, 4, times the pen width. A width of 0.2 counts as 0.5, so
    // thin lines keep a visible arrow.
    EXPECT_FLOAT_EQ(PenArrowReach(0.2f, 0x34), 4 * 0.5f);
    EXPECT_FLOAT_EQ(PenArrowReach(2, 0x34), 8);
}

TEST(ArrowSizes, ExtentAndWidthReadThePen) {
    // Pen is shared by the whole program, so it is copied here and put back at the end. The checks
    // between are EXPECT, which carry on after a failure and so still reach the restore.
    PenState saved = Pen;
    Pen.beginArrow = 0x0123; // factors 3 and 2, 3 and 2 & 7 = 2
    Pen.endArrow = 0x0F94;   // factors 4 and 9 (9 & 7 = 1)
    // The extent adds both ends, 3 * 2 + 4 * 9 = 42, and raises thin pens to 0.75, not to the 0.5
    // that PenArrowReach uses.
    EXPECT_FLOAT_EQ(PenArrowExtent(0.1f), 0.75f * (6 + 36));
    EXPECT_FLOAT_EQ(PenArrowExtent(2), 2 * (6 + 36));
    // The width takes the larger end instead of the sum, and masks the second factor with 7: 9
    // becomes 1, so the result is 2 * max(6, 4) = 12.
    EXPECT_FLOAT_EQ(PenArrowWidth(2), 2 * std::max(3 * 2, 4 * 1));
    Pen = saved;
}

TEST(GridSnap, OnlyWhileGridSnappingIsOn) {
    GraphicRecord g{};
    g.grid = 10;
    uint32_t saved = DrawMode;
    DrawMode = kModeSnapGrid;
    EXPECT_FLOAT_EQ(GraphicSnapValue(&g, 14.9f), 10);
    // -15 / 10 = -1.5 rounds away from zero to -2, so the snapped value is -20.
    EXPECT_FLOAT_EQ(GraphicSnapValue(&g, -15), -20);
    DrawMode = 0;
    EXPECT_FLOAT_EQ(GraphicSnapValue(&g, 14.9f), 14.9f);
    DrawMode = saved;
}

TEST(InsertPoint, CentreOfTheVisibleSheetSnappedFromTheUserOrigin) {
    GraphicRecord g{};
    g.page = {0, 0, 1680, 1188};
    g.view = {100, 50, 840, 594}; // the sheet at half size in the page view
    // Insert points snap in steps of 40 counted from this origin, although g.grid is 0 here. The
    // centre (840, 594) is (800, 500) away; 500 / 40 = 12.5 rounds to 13, so y becomes 94 + 520 =
    // 614.
    g.null = {40, 94};
    struct Case {
        const char* what;
        FloatRect frame;
        FloatPoint centre, insert;
        int32_t result;
    } cases[] = {
        {"whole sheet visible", {0, 0, 2000, 2000}, {840, 594}, {840, 614}, -1},
        {"only the top-left quarter visible", {100, 50, 420, 297}, {420, 297}, {440, 294}, -1},
        {"61 units right of the origin snaps to 80", {100, 50, 101, 297}, {101, 297}, {120, 294}, -1},
        {"59 units right of the origin snaps to 40", {100, 50, 99, 297}, {99, 297}, {80, 294}, -1},
        {"sheet scrolled out of sight: the view's own centre", {1000, 1000, 200, 100}, {1100, 1050}, {1120, 1054}, -1},
    };
    // Frames are in view coordinates and centres in page coordinates. A frame of 420 by 297 at the
    // view's corner is doubled to 840 by 594 on the page, with centre (420, 297). In the last case
    // nothing overlaps, and the frame's centre (1100, 1050) comes back unconverted, still with
    // result -1.
    for (const Case& c : cases) {
        FloatPoint centre, insert;
        EXPECT_EQ(GraphicVisibleCenterInFrame(&g, &c.frame, centre), c.result) << c.what;
        EXPECT_NEAR(centre.x, c.centre.x, 1e-3) << c.what;
        EXPECT_NEAR(centre.y, c.centre.y, 1e-3) << c.what;
        GraphicInsertPointInFrame(&g, &c.frame, insert);
        EXPECT_NEAR(insert.x, c.insert.x, 1e-3) << c.what;
        EXPECT_NEAR(insert.y, c.insert.y, 1e-3) << c.what;
    }
    FloatPoint p;
    // A null frame gives 0 instead of -1. The insert point is then the middle of the page, 1680 /
    // 2 and 1188 / 2; snapping would have moved y to 614.
    EXPECT_EQ(GraphicVisibleCenterInFrame(&g, nullptr, p), 0);
    GraphicInsertPointInFrame(&g, nullptr, p);
    EXPECT_EQ(p.x, 840) << "without a window the sheet's centre, unsnapped";
    EXPECT_EQ(p.y, 594);
}
