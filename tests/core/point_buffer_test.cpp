// Point buffer: its 2047-point limit and the flattening of rects, ovals, arcs, curves, paths and rounded outlines.
#include "core/point_buffer.h"

#include "core/pen_state.h"
#include "platform/win.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {
// Fills the buffer with n distinct points by single stores.
void FillTo(int32_t n) {
    // The reset returns the first slot and a store returns how far to move on, so the writer adds
    // up its own position instead of reading the count.
    int32_t slot = PolyBufReset();
    for (int32_t i = 0; i < n; ++i)
        slot += PolyBufAddPoint(slot, float(i), float(-i));
}

FloatPoint Last() {
    // Needs at least one point in the buffer; with a count of 0 the index would be -1.
    return gPointBuffer.points[gPointBuffer.count - 1];
}

void ExpectPoint(const FloatPoint& p, float x, float y, const char* what, float tol = 1e-4f) {
    EXPECT_NEAR(p.x, x, tol) << what;
    EXPECT_NEAR(p.y, y, tol) << what;
}
} // namespace

TEST(PointBuffer, SingleStoresStopAtTheLimitButWritersMoveOn) {
    // 2046 points occupy slots 0 to 2045, leaving slot 2046 as the last of the 2047.
    FillTo(2046);
    int32_t slot = PolyBufEnd();
    EXPECT_EQ(PolyBufAddPoint(slot, 1, 1), 1);
    EXPECT_EQ(gPointBuffer.count, 2047) << "a store at count 2046 is the last";
    EXPECT_EQ(PolyBufAddPoint(slot + 1, 5, 5), 1) << "a full buffer still moves the writer on";
    EXPECT_EQ(gPointBuffer.count, 2047);
    EXPECT_EQ(PolyBufAddPoint(5000, 5, 5), 1) << "a slot beyond the end is never written";
    // A negative slot is treated like one beyond the end: nothing is stored, yet the writer is
    // told to move on by 1.
    EXPECT_EQ(PolyBufAddPoint(-3, 5, 5), 1);
    EXPECT_EQ(gPointBuffer.count, 2047);
}

TEST(PointBuffer, BulkAppendIsRefusedWholeAbove2046) {
    const FloatPoint three[3] = {{1, 2}, {3, 4}, {5, 6}};
    // The append is all or nothing, and its return value is the number of points added. 2043 + 3 =
    // 2046 passes, while 2044 + 3 = 2047 returns 0 and leaves the count alone, although single
    // stores could still fill that last slot.
    struct Case {
        int32_t before, n, returned, after;
        const char* what;
    } cases[] = {
        {2044, 3, 0, 2044, "2047 would fit in the array but the bulk limit is 2046"},
        {2043, 3, 3, 2046, "exactly 2046 is accepted"},
        {0, 3, 3, 3, "empty buffer"},
        {10, -1, 0, 10, "a negative count is refused"},
        {10, 0, 0, 10, "nothing to append"},
    };
    for (const Case& c : cases) {
        FillTo(c.before);
        EXPECT_EQ(PolyBufAppend(PolyBufEnd(), three, c.n), c.returned) << c.what;
        EXPECT_EQ(gPointBuffer.count, c.after) << c.what;
    }
    FillTo(2043);
    PolyBufAppend(PolyBufEnd(), three, 3);
    ExpectPoint(Last(), 5, 6, "appended points land after the ones held");
}

TEST(PointBuffer, FlatteningAFullBufferNeverWritesPastTheEnd) {
    // A path of many curve segments produces far more than 2047 points; the writer keeps going without storing.
    std::vector<FloatPoint> path;
    for (int i = 0; i < 401; ++i) // 200 quadratic segments of 16 points
        path.push_back({float(i * 10), float((i % 2) * 10)});
    // Every quadratic segment uses two more points, so 401 points make 200 segments and 1 + 200 *
    // 16 = 3201 results, well over the capacity.
    PolyBufSetPath(path.data(), int32_t(path.size()), 0);
    EXPECT_EQ(gPointBuffer.count, kPointBufferCapacity);
    PolyBufSetPath(path.data(), 301, kPathCubic);
    // A cubic segment uses three more points: (301 - 1) / 3 = 100 segments, which fit without
    // being cut off.
    EXPECT_EQ(gPointBuffer.count, 1 + 100 * 16);
    ExpectPoint(Last(), 3000, 0, "the last cubic segment ends at point 300");
    PolyBufSetPath(path.data(), 300, kPathCubic);
    // 300 points hold 99 whole segments, the last one ending at index 297. That point is (2970,
    // 10); the two points left over are ignored.
    ExpectPoint(Last(), 2970, 10, "an incomplete last segment is left out");
}

TEST(PointBuffer, ShapeWritersProduceTheirPointCounts) {
    FloatRect r{10, 20, 40, 30};
    const FloatPoint tri[3] = {{0, 0}, {10, 0}, {10, 10}};
    struct Case {
        const char* what;
        int32_t (*write)();
        int32_t count;
    };
    // The writers are plain function pointers, so their lambdas can't capture a local rect. A
    // static one can be used without a capture.
    static FloatRect sr;
    sr = r;
    // A curve is its start plus 16 steps, an oval its start plus 64, and a size of zero doesn't
    // shorten the oval. A control point on the chord reduces the curve to its two ends. A pie
    // without sweep still writes start, centre and start again.
    Case cases[] = {
        {"point",
         [] {
             return PolyBufSetPoint({1, 2});
         },
         1},
        {"line",
         [] {
             return PolyBufSetLine({1, 2}, {3, 4});
         },
         2},
        {"rect closes at its origin", [] { return PolyBufSetRect(sr); }, 5},
        {"corners", [] { return PolyBufSetCorners(sr); }, 4},
        {"curve",
         [] {
             return PolyBufSetCurve({0, 0}, {5, 10}, {10, 0});
         },
         17},
        {"curve with the control on the chord",
         [] {
             return PolyBufSetCurve({0, 0}, {5, 5}, {10, 10});
         },
         2},
        {"oval", [] { return PolyBufSetOval(sr); }, 65},
        {"oval of zero size",
         [] {
             return PolyBufSetOval(FloatRect{7, 7, 0, 0});
         },
         65},
        {"arc without sweep", [] { return PolyBufSetArc(sr, 30, 0, false); }, 1},
        {"pie without sweep", [] { return PolyBufSetArc(sr, 30, 0, true); }, 3},
        {"round rect without radius", [] { return PolyBufSetRoundRect(sr, 0); }, 5},
        {"centre line", [] { return PolyBufSetCenterLine(sr); }, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.write(), c.count) << c.what;
    EXPECT_EQ(PolyBufSetPolygon(tri, 3, 0), 3);
    EXPECT_EQ(PolyBufSetPolygon(tri, 3, kPolygonClosed), 4);
    ExpectPoint(Last(), 0, 0, "a closed polygon repeats its first point");
}

TEST(PointBuffer, CurvesPassThroughTheirEndsAndBend) {
    PolyBufSetCurve({0, 0}, {5, 10}, {10, 0});
    ExpectPoint(gPointBuffer.points[0], 0, 0, "start");
    // Point 8 of 16 steps is t = 0.5, where y = 0.5 * 10 = 5, the control's weight being one half.
    ExpectPoint(gPointBuffer.points[8], 5, 5, "midpoint of the quadratic is halfway to the control");
    ExpectPoint(Last(), 10, 0, "end");

    const FloatPoint cubic[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    PolyBufSetPath(cubic, 4, kPathCubic);
    EXPECT_EQ(gPointBuffer.count, 17);
    // At t = 0.5 the weights are 1, 3, 3 and 1 eighths: y = (0 + 30 + 30 + 0) / 8 = 7.5.
    ExpectPoint(gPointBuffer.points[8], 5, 7.5f, "midpoint of the cubic");
    const FloatPoint straight[4] = {{0, 0}, {2, 2}, {4, 4}, {10, 10}};
    EXPECT_EQ(PolyBufSetPath(straight, 4, kPathCubic), 2) << "controls on the line add only the end";
}

TEST(PointBuffer, ArcsFollowTheInscribedEllipse) {
    FloatRect r{0, 0, 20, 10};
    PolyBufSetArc(r, 0, 90, true);
    ExpectPoint(gPointBuffer.points[0], 20, 5, "start at angle 0");
    int32_t n = gPointBuffer.count;
    // A pie appends the centre and the first point after the arc, so the arc's own end is third
    // from last.
    ExpectPoint(gPointBuffer.points[n - 3], 10, 10, "end exactly at 90 degrees (y down)");
    ExpectPoint(gPointBuffer.points[n - 2], 10, 5, "pie centre");
    ExpectPoint(gPointBuffer.points[n - 1], 20, 5, "pie closes at the first point");
    // A quarter turn takes 16 steps: 17 arc points and the two that close the pie.
    EXPECT_EQ(n, 16 + 1 + 2);

    PolyBufSetOval(r);
    for (int32_t i = 0; i < gPointBuffer.count; ++i) {
        // Dividing the offsets from the centre (10, 5) by the half axes 10 and 5 maps the ellipse
        // to the unit circle, so one tolerance suits both directions.
        float ex = (gPointBuffer.points[i].x - 10) / 10, ey = (gPointBuffer.points[i].y - 5) / 5;
        EXPECT_NEAR(ex * ex + ey * ey, 1, 1e-4) << "oval point " << i;
    }
}

TEST(PointBuffer, RoundRectClampsItsRadiusAndClosesTheOutline) {
    // The negative width and height describe the same area as 0 to 20 by 0 to 10. The radius is
    // limited to half the smaller side, 10 / 2 = 5, so the outline starts at (5, 0).
    PolyBufSetRoundRect(FloatRect{20, 10, -20, -10}, 100);
    ExpectPoint(gPointBuffer.points[0], 5, 0, "radius 100 on 20 x 10 uses 5, corners sorted");
    ExpectPoint(Last(), 5, 0, "the last arc ends at the start");
    for (int32_t i = 0; i < gPointBuffer.count; ++i) {
        EXPECT_GE(gPointBuffer.points[i].x, -1e-4f);
        EXPECT_LE(gPointBuffer.points[i].x, 20 + 1e-4f);
        EXPECT_GE(gPointBuffer.points[i].y, -1e-4f);
        EXPECT_LE(gPointBuffer.points[i].y, 10 + 1e-4f);
    }
}

TEST(PointBuffer, RoundedPolylineFilletsInnerCorners) {
    const FloatPoint corner[3] = {{0, 0}, {10, 0}, {10, 10}};
    // With radius 2 the circle touching both legs has its centre at (8, 2) and meets them at (8,
    // 0) and (10, 2).
    PolyBufSetRoundedPolyline(corner, 3, 2);
    ExpectPoint(gPointBuffer.points[0], 0, 0, "first point");
    ExpectPoint(gPointBuffer.points[1], 8, 0, "fillet starts where the first leg meets the circle");
    ExpectPoint(Last(), 10, 10, "last point");
    // The first and last points are the polyline's own ends and don't lie on the circle, so the
    // loop leaves them out.
    for (int32_t i = 1; i + 1 < gPointBuffer.count; ++i) {
        float dx = gPointBuffer.points[i].x - 8, dy = gPointBuffer.points[i].y - 2;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 2, 1e-4) << "fillet point " << i << " on the circle about (8, 2)";
    }
    EXPECT_GT(gPointBuffer.count, 10);

    // The middle point of a straight run has no corner to round, a case in which a fillet computed
    // from the angle between the legs needs care.
    const FloatPoint straight[3] = {{0, 0}, {10, 0}, {20, 0}};
    PolyBufSetRoundedPolyline(straight, 3, 2);
    for (int32_t i = 0; i < gPointBuffer.count; ++i)
        EXPECT_NEAR(gPointBuffer.points[i].y, 0, 1e-4) << "a straight run stays on its line";
    ExpectPoint(Last(), 20, 0, "straight run ends at its last point");
    // Two points have no inner corner and pass through unchanged; none at all give an empty
    // result.
    EXPECT_EQ(PolyBufSetRoundedPolyline(corner, 2, 2), 2);
    EXPECT_EQ(PolyBufSetRoundedPolyline(corner, 0, 2), 0);
}

TEST(PointBuffer, HandleAppendersAddAfterTheCorners) {
    FloatRect r{100, 50, -40, 20};
    PolyBufSetCorners(r);
    PolyBufAddRadiusHandle(r, 100);
    // The rect covers 60 to 100 by 50 to 70 once its negative width is turned round. Radius 100 is
    // limited to 20 / 2 = 10, measured from the sorted corner and not from the stored origin.
    ExpectPoint(Last(), 60 + 10, 50 + 10, "radius clamped to half the smaller side from the top-left corner");
    PolyBufSetCorners(FloatRect{0, 0, 64, 64});
    // The last two arguments are p and q in the texts below. With q = 0 there is one handle, at 16
    // * 64 / 32 = 32 down the left side.
    PolyBufAddFormHandles(FloatRect{0, 0, 64, 64}, 16, 0);
    EXPECT_EQ(gPointBuffer.count, 5);
    ExpectPoint(Last(), 0, 32, "one handle at p h / 32");
    PolyBufSetCorners(FloatRect{0, 0, 64, 64});
    // A q other than 0 gives two handles: (256 - 128) * 64 / 512 = 16 down at the middle of the
    // width, and 16 * 64 / 64 = 16 down on the left side.
    PolyBufAddFormHandles(FloatRect{0, 0, 64, 64}, 16, 128);
    EXPECT_EQ(gPointBuffer.count, 6);
    ExpectPoint(gPointBuffer.points[4], 32, 16, "(256 - q) h / 512");
    ExpectPoint(gPointBuffer.points[5], 0, 16, "p h / 64");
    PolyBufSetCorners(FloatRect{0, 0, 20, 10});
    PolyBufAddArcEnds(FloatRect{0, 0, 20, 10}, 0, 180);
    ExpectPoint(gPointBuffer.points[4], 20, 5, "arc start");
    ExpectPoint(gPointBuffer.points[5], 0, 5, "arc end");
    FillTo(kPointBufferCapacity);
    PolyBufAddArcEnds(FloatRect{0, 0, 20, 10}, 0, 180);
    EXPECT_EQ(gPointBuffer.count, kPointBufferCapacity) << "handles on a full buffer are dropped";
}

TEST(PointBuffer, HitRectEnclosedOrTouched) {
    FloatBounds small{40, 40, 60, 60};
    // Enclosed asks for all points strictly inside, so one on the edge fails. Touched looks at the
    // segments between the points, because a long line can cross the rect with both ends outside
    // it.
    struct Case {
        const char* what;
        FloatPoint a, b;
        bool enclosed, touched;
    } cases[] = {
        {"long horizontal line across", {0, 50}, {100, 50}, false, true},
        {"long diagonal across", {0, 10}, {100, 90}, false, true},
        {"diagonal passing outside", {0, 100}, {30, 70}, false, false},
        {"line inside", {45, 45}, {55, 55}, true, true},
        {"line on the edge is not inside", {40, 50}, {50, 50}, false, true},
        {"vertical line right of the rect", {70, 0}, {70, 100}, false, false},
    };
    for (const Case& c : cases) {
        PolyBufSetLine(c.a, c.b);
        EXPECT_EQ(PolyBufHitRectTouching(small, false), c.enclosed) << c.what;
        EXPECT_EQ(PolyBufHitRectTouching(small, true), c.touched) << c.what;
    }
    // With no points there is none outside, so the enclosed test succeeds. Callers that must not
    // select an empty shape have to check for that themselves.
    PolyBufReset();
    EXPECT_TRUE(PolyBufHitRectTouching(small, false)) << "an empty buffer is enclosed";
    EXPECT_FALSE(PolyBufHitRectTouching(small, true)) << "and touches nothing";
}

TEST(PointBuffer, LengthsBoundsAndRotation) {
    const FloatPoint pts[4] = {{0, 0}, {3, 4}, {3, 10}, {-2, 10}};
    // The legs are 5 (a 3-4-5 triangle), 6 and 5; a single point has no leg and so no length.
    EXPECT_FLOAT_EQ(PolylineLength(pts, 4), 5 + 6 + 5);
    EXPECT_FLOAT_EQ(PolylineLength(pts, 1), 0);
    PolyBufSetPolygon(pts, 4, 0);
    FloatBounds b = kEmptyBounds;
    // The points span -2 to 3 and 0 to 10. The argument 2 widens this by half its value, 1, on
    // each side.
    PolyBufUnionBounds(b, 2);
    EXPECT_FLOAT_EQ(b.left, -3);
    EXPECT_FLOAT_EQ(b.top, -1);
    EXPECT_FLOAT_EQ(b.right, 4);
    EXPECT_FLOAT_EQ(b.bottom, 11);
    PolyBufRotate(0, 0, 90);
    // A quarter turn maps (x, y) to (-y, x), so (3, 4) becomes (-4, 3); with y pointing down that
    // is clockwise on screen.
    ExpectPoint(gPointBuffer.points[1], -4, 3, "rotated about the origin");
}

TEST(PointBuffer, ArrowCurvePullsItsEndsBackUnderTheArrowheads) {
    // The pen is global and the arrow words and line width are read from it, so it is saved here
    // and put back at the end for the tests that follow.
    PenState saved = Pen;
    Pen.lineWidth = 1;
    struct Case {
        // At line width 1 the low byte 0x23 gives an arrow 2 * 3 = 6 long. Bits 0xF00 choose the
        // shape, which decides the share of that length: shapes 0 and 0xE00 pull by 6, shapes
        // 0x100 and 0xD00 by 0.75 * 6 = 4.5, and shapes 0x300 and 0x500 not at all.
        const char* what;
        uint16_t begin, end;
        float startPull, endPull; // distance the curve's first and last inner points move along the axis
    } cases[] = {
        {"no arrows", 0, 0, 0, 0},
        {"plain arrow at the start: 3 x 2 widths", 0x023, 0, 6, 0},
        {"shape 0x100 at the end pulls three quarters", 0, 0x123, 0, 4.5f},
        {"shape 0xE00 pulls fully", 0xE23, 0xD23, 6, 4.5f},
        {"other shapes stay", 0x523, 0x323, 0, 0},
        {"only high bits set: no arrow", 0xF000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Pen.beginArrow = c.begin;
        Pen.endArrow = c.end;
        // A flat curve along the x axis with the control far above: the ends move straight towards it.
        EXPECT_EQ(PolyBufSetArrowCurve({0, 0}, {50, -1000}, {100, 0}), 18) << c.what;
        ExpectPoint(gPointBuffer.points[0], 0, 0, c.what);
        ExpectPoint(Last(), 100, 0, c.what);
        // Point 16 is the pulled-back end, moved along the unit vector from (100, 0) to the
        // control. A pull of 4.5 lands at about (99.78, -4.49).
        ExpectPoint(gPointBuffer.points[16], 100 - c.endPull * 50 / std::hypot(50.f, 1000.f),
                    -c.endPull * 1000 / std::hypot(50.f, 1000.f), c.what, 1e-3f);
    }
    Pen.beginArrow = 0x023;
    Pen.endArrow = 0;
    PolyBufSetArrowCurve({0, 0}, {50, 0}, {100, 0});
    EXPECT_EQ(gPointBuffer.count, 3) << "a straight arrow curve is start, the end, and the end again";
    Pen = saved;
}

namespace {
// A list table block: the main item (48 bytes + 4 per row), then column items and the end item.
std::vector<uint8_t> TableBlock(FloatRect rect, float header, std::vector<float> widths, int16_t columns) {
    // The fields are written at fixed offsets: code at 0, size at 2, rect at 4, header height at
    // 20 and column count at 44. The count is a separate argument so that a test can make it
    // disagree with the column items that follow.
    std::vector<uint8_t> b(48, 0);
    uint16_t code = 0xB6, size = 48;
    std::memcpy(b.data(), &code, 2);
    std::memcpy(b.data() + 2, &size, 2);
    std::memcpy(b.data() + 4, &rect, 16);
    std::memcpy(b.data() + 20, &header, 4);
    std::memcpy(b.data() + 44, &columns, 2);
    for (float w : widths) {
        std::vector<uint8_t> col(48, 0);
        uint16_t c = 102, s = 48;
        std::memcpy(col.data(), &c, 2);
        std::memcpy(col.data() + 2, &s, 2);
        std::memcpy(col.data() + 4, &w, 4);
        b.insert(b.end(), col.begin(), col.end());
    }
    // The end item as bytes, low byte first: code 15 and size 4, just its own header.
    const uint8_t end[4] = {15, 0, 4, 0};
    b.insert(b.end(), end, end + 4);
    return b;
}
} // namespace

TEST(PointBuffer, TableColumnLinesAndHeaderHandle) {
    auto block = TableBlock({10, 20, 90, 50}, 8, {30, 40, 20}, 3);
    PolyBufReset();
    PolyBufAddTableColumns(block.data(), int32_t(block.size()));
    // The widths 30, 40 and 20 put the edges at 40, 80 and 100. The last is the table's own right
    // edge and gets no line, so two lines of two points and one handle make 5.
    ASSERT_EQ(gPointBuffer.count, 5) << "two inner column lines and the header handle";
    ExpectPoint(gPointBuffer.points[0], 40, 20, "first column's right edge, top");
    ExpectPoint(gPointBuffer.points[1], 40, 70, "first column's right edge, bottom");
    ExpectPoint(gPointBuffer.points[2], 80, 20, "second column's right edge");
    // The handle sits at half the table's width, 10 + 90 / 2 = 55, and at the header's lower edge,
    // 20 + 8 = 28.
    ExpectPoint(gPointBuffer.points[4], 55, 28, "header handle");

    PolyBufReset();
    // The length covers the main item, one whole column and 10 bytes of the second. One line of
    // two points and the header handle remain.
    PolyBufAddTableColumns(block.data(), 48 + 48 + 10);
    EXPECT_EQ(gPointBuffer.count, 3) << "a column cut off by the block's end is not read";
    // The block claims 30000 columns but holds one. The stored count alone must not drive the
    // reading, or it would run past the block.
    auto lying = TableBlock({10, 20, 90, 50}, 8, {30}, 30000);
    PolyBufReset();
    PolyBufAddTableColumns(lying.data(), int32_t(lying.size()));
    EXPECT_EQ(gPointBuffer.count, 3) << "a column count beyond the items stops at the end item";

    PolyBufReset();
    // The row line runs from x = 10 to 10 + 90 = 100 and the column line from y = 20 to 20 + 50 =
    // 70. Both are appended, so the second one starts at index 2.
    PolyBufAddRowLine(block.data(), 33);
    PolyBufAddColumnLine(block.data(), 44);
    ExpectPoint(gPointBuffer.points[1], 100, 33, "row line across the table");
    ExpectPoint(gPointBuffer.points[3], 44, 70, "column line down the table");
}

TEST(PointBuffer, HitRectTouchesOnlyWhileOptionIsHeld) {
    FloatBounds small{40, 40, 60, 60};
    PolyBufSetLine({0, 50}, {100, 50});
    // PolyBufHitRect has no argument for touching; it goes by the modifiers held, which are
    // scripted here. Adding Shift to Option changes nothing.
    WinScriptModifiers(0);
    EXPECT_FALSE(PolyBufHitRect(small)) << "a line through the marquee is not enclosed";
    WinScriptModifiers(WinModOption);
    EXPECT_TRUE(PolyBufHitRect(small)) << "with Option a touch is enough";
    WinScriptModifiers(WinModOption | WinModShift);
    EXPECT_TRUE(PolyBufHitRect(small));
    WinScriptModifiers(-1);
}

// Angles come from files. A start of 1e17 degrees once left the step loop unable to move (it never ended); a huge
// sweep is one turn. Either way the arc is at most one turn of points, beginning where the start angle points.
TEST(PointBuffer, ArcsOfAnyAngleEndWithinOneTurn) {
    FloatRect r{0, 0, 20, 20};
    // A full turn is 65 points, so 66 leaves room for one more from rounding, while a quarter turn
    // may not exceed 17. The cases cover a start so large that adding a step no longer changes it,
    // a sum that overflows a float, and an infinite sweep.
    struct Case {
        const char* what;
        float start, sweep;
        int32_t most;
    } cases[] = {
        {"start 1e17", 1e17f, 90, 66},
        {"start -1e17", -1e17f, 90, 66},
        {"start and sweep 1e17", 1e17f, 1e17f, 66},
        {"sweep 1e9", 0, 1e9f, 66},
        {"start 720 + 90", 810, 90, 17},
        {"start and sweep near the float limit", 3e38f, 3e38f, 66},
        {"endless sweep", 0, std::numeric_limits<float>::infinity(), 66},
    };
    for (const Case& c : cases) {
        int32_t n = PolyBufSetArc(r, c.start, c.sweep, false);
        EXPECT_GE(n, 1) << c.what;
        EXPECT_LE(n, c.most) << c.what;
    }
    PolyBufSetArc(r, 810, 90, false);
    // 810 - 2 * 360 = 90 degrees, the bottom of the circle since y points down; another 90 lead to
    // its left side at (0, 10).
    ExpectPoint(gPointBuffer.points[0], 10, 20, "810 degrees start where 90 does");
    ExpectPoint(Last(), 0, 10, "and sweep a quarter turn");
    // A NaN start fails every ordinary comparison, so it needs handling of its own to keep the
    // step loop from running.
    EXPECT_EQ(PolyBufSetArc(r, std::nanf(""), 90, false), 1) << "no start angle: one point";
}

TEST(PointBuffer, APointHitsThePolylineWithinTheToleranceOfAnySegment) {
    const FloatPoint bend[] = {{0, 0}, {100, 0}, {100, 50}};
    const FloatPoint dot[] = {{10, 10}};
    struct Case {
        const FloatPoint* points;
        int32_t count;
        float x, y;
        bool hit;
    };
    // The tolerance is a true distance and includes its limit. (-2.5, 2.5) is within 3 on both
    // axes, but its distance from the start is about 3.54, so it misses. (12, 12) is about 2.83
    // from the single point and hits.
    const Case cases[] = {
        {bend, 3, 50, 0, true},        // on the first segment
        {bend, 3, 50, 3, true},        // 3 beside it, at the tolerance
        {bend, 3, 50, 3.1f, false},    // just beyond
        {bend, 3, 103, 25, true},      // beside the second segment
        {bend, 3, 102, 2, true},       // at the bend
        {bend, 3, 50, 25, false},      // inside the corner, away from both
        {bend, 3, -3, 0, true},        // before the start, at the tolerance
        {bend, 3, -2.5f, 2.5f, false}, // diagonally beyond the start: farther than 3
        {bend, 3, 100, 54, false},     // past the end
        {dot, 1, 12, 12, true},        // a single point: around it
        {dot, 1, 14, 10, false},       // 4 away
        {bend, 0, 0, 0, false},        // no points
    };
    for (const Case& c : cases)
        EXPECT_EQ(PolyBufHitPoint(c.points, c.count, c.x, c.y, 3), c.hit) << c.x << "," << c.y << " of " << c.count;
    // The wiring's use: a curve flattened into the buffer answers for the curve, not for its control points.
    const FloatPoint curve[] = {{100, 100}, {200, 300}, {300, 100}};
    PolyBufSetPath(curve, 3, 0);
    // At t = 0.5 the curve passes through y = (100 + 2 * 300 + 100) / 4 = 200 at x = 200. The
    // point (150, 200) lies on the line from the start to the control, well away from the curve,
    // so a test against the control points would wrongly hit.
    EXPECT_TRUE(PolyBufHitPoint(gPointBuffer.points, gPointBuffer.count, 200, 200, 3));
    EXPECT_FALSE(PolyBufHitPoint(gPointBuffer.points, gPointBuffer.count, 150, 200, 3));
}
