// Shape geometry: segment tests, rotated rects, handle points and corner resizing.
#include "core/shape_geometry.h"

#include "core/geometry.h"
#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "platform/win.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

// Checks the geometry behind drawing and dragging shapes: segments against wires and rects, rects
// turned by an angle, snapping, and resizing by corner handles. A rect is an origin with a width
// and height that may be negative, and it turns about that origin, not its centre; the bounds,
// corner, normalising and resizing tests all rely on this. Most tests are tables of inputs and
// worked results. The later ones use a GraphicRecord, through a fixture that creates and disposes
// its index, for duplicate offsets, status bits and nesting, and a plain record with a view matrix
// for redraw areas.
TEST(WireTracing, SideCodes) {
    // The code depends on the direction of the segment p0 to p1 and on that of the wire. The same
    // downward segment gives 8 against a wire running right and 2 once the wire's ends are
    // swapped. A segment that is neither horizontal nor vertical gives 15.
    struct Case {
        const char* what;
        FloatPoint p0, p1;
        float x1, y1, x2, y2;
        int32_t code;
    } cases[] = {
        {"down into a wire running right", {0, 0}, {0, 5}, 0, 5, 10, 5, 8},
        {"down into a wire running left", {0, 0}, {0, 5}, 10, 5, 0, 5, 2},
        {"leftwards against a vertical wire", {5, 0}, {0, 0}, 0, 0, 0, 10, 0},
        {"rightwards into a wire running up", {0, 0}, {5, 0}, 5, 10, 5, 0, 4},
        {"rightwards into a wire running down", {0, 0}, {5, 0}, 5, 0, 5, 10, 1},
        {"leftwards into a wire running down", {5, 0}, {0, 0}, 0, 0, 0, 10, 0},
        {"leftwards into a wire going up-left", {5, 0}, {0, 0}, 3, 0, 0, 10, 1},
        {"slanted segment", {0, 0}, {3, 4}, 0, 0, 10, 0, 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentSideCode(c.p0, c.p1, c.x1, c.y1, c.x2, c.y2), c.code) << c.what;
        // The item is 4 leading bytes and four floats, 20 bytes in all, and its third byte holds
        // that size. The coordinates are copied in with memcpy because a byte array need not be
        // aligned for floats.
        uint8_t item[20] = {0xA2, 0, 20, 0};
        const float line[4] = {c.x1, c.y1, c.x2, c.y2};
        std::memcpy(item + 4, line, sizeof line);
        EXPECT_EQ(SegmentSideCode(c.p0, c.p1, item), c.code) << c.what << " (from the wire's item)";
    }
}

TEST(WireTracing, SegmentAgainstRect) {
    FloatBounds b{0, 0, 10, 10};
    // This is narrower than a general intersection test. A vertical or horizontal segment counts
    // when it passes right through or lies wholly inside; with just one end inside it does not
    // count, nor when it runs along the edge. Slanted segments are refused even if they cut the
    // rect.
    struct Case {
        const char* what;
        float x1, y1, x2, y2;
        bool crosses;
    } cases[] = {
        {"vertical through both edges", 5, -5, 5, 15, true},
        {"vertical with both ends' tests holding", 5, -5, 5, 5, false},
        {"vertical from inside past the bottom", 5, 5, 5, 15, false},
        {"vertical wholly inside", 5, 2, 5, 8, true},
        {"vertical beside the rect", 12, -5, 12, 15, false},
        {"vertical on the left edge", 0, -5, 0, 15, false},
        {"horizontal through both edges", -5, 5, 15, 5, true},
        {"horizontal wholly inside", 2, 5, 8, 5, true},
        {"horizontal from inside past the right edge", 5, 5, 15, 5, false},
        {"horizontal above", -5, -1, 15, -1, false},
        {"slanted never", -5, -5, 15, 15, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineCrossesRect(b, c.x1, c.y1, c.x2, c.y2), c.crosses) << c.what;

    FloatBounds hit;
    // The ends are put in order and 3 units are added on every side, so x from 2 to 10 becomes -1
    // to 13 and the flat y of 4 becomes 1 to 7. Without the margin a straight segment would give
    // an area with no height.
    SegmentHitRect(hit, FloatPoint{10, 4}, FloatPoint{2, 4});
    EXPECT_EQ(hit.left, -1);
    EXPECT_EQ(hit.top, 1);
    EXPECT_EQ(hit.right, 13);
    EXPECT_EQ(hit.bottom, 7);
    EXPECT_FALSE(BoundsContainsPoint(b, FloatPoint{0, 5})) << "an edge point is outside";
    EXPECT_TRUE(BoundsContainsPoint(b, FloatPoint{0.01f, 5}));
    // The short rect lists top, left, bottom, right, so its left edge is 10, the same as the right
    // edge of b.
    EXPECT_FALSE(BoundsOverlapShortRect(b, QDRect{0, 10, 10, 20})) << "touching bounds do not overlap";
    EXPECT_TRUE(BoundsOverlapShortRect(b, QDRect{9, 9, 20, 20}));
}

TEST(RotatedRects, BoundsAndNormalisation) {
    FloatBounds b;
    // At 90 degrees the width runs down the page and the height runs to the left. From (10, 10),
    // width 4 reaches y 14 and height 2 reaches x 8.
    RectRotatedBounds(b, FloatRect{10, 10, 4, 2}, 90);
    EXPECT_NEAR(b.left, 8, 1e-5);
    EXPECT_NEAR(b.top, 10, 1e-5);
    EXPECT_NEAR(b.right, 10, 1e-5);
    EXPECT_NEAR(b.bottom, 14, 1e-5);
    // The width of -4 runs left from x 10 to 6, and the bounds still come out with left below
    // right.
    RectRotatedBounds(b, FloatRect{10, 0, -4, 2}, 0);
    EXPECT_EQ(b.left, 6);
    EXPECT_EQ(b.right, 10);

    struct Case {
        const char* what;
        FloatRect in;
        float degrees;
        FloatRect out;
    } cases[] = {
        {"unrotated negative size", {10, 10, -4, -2}, 0, {6, 8, 4, 2}},
        {"rotated 90, negative width moves along the turned x axis", {10, 10, -4, 2}, 90, {10, 6, 4, 2}},
        {"rotated 90, negative height moves along the turned y axis", {10, 10, 4, -2}, 90, {12, 10, 4, 2}},
        {"rotated 180, both negative", {10, 10, -4, -2}, 180, {14, 12, 4, 2}},
    };
    for (const Case& c : cases) {
        FloatRect r = c.in;
        // A negative side becomes positive by moving the origin along that side's turned axis. At
        // 90 degrees a width of -4 from (10, 10) puts the origin at (10, 6); a height of -2 puts
        // it at (12, 10).
        RectNormalizeRotated(r, c.degrees);
        EXPECT_NEAR(r.x, c.out.x, 1e-5) << c.what;
        EXPECT_NEAR(r.y, c.out.y, 1e-5) << c.what;
        EXPECT_NEAR(r.w, c.out.w, 1e-5) << c.what;
        EXPECT_NEAR(r.h, c.out.h, 1e-5) << c.what;
        // The normalised rect covers the same rotated area.
        FloatBounds before, after;
        RectRotatedBounds(before, c.in, c.degrees);
        RectRotatedBounds(after, r, c.degrees);
        EXPECT_NEAR(before.left, after.left, 1e-4) << c.what;
        EXPECT_NEAR(before.bottom, after.bottom, 1e-4) << c.what;
    }
    FloatPoint pts[3] = {{3, -1}, {-2, 5}, {0, 0}};
    BoundsOfPoints(b, pts, 3);
    EXPECT_EQ(b.left, -2);
    EXPECT_EQ(b.top, -1);
    EXPECT_EQ(b.right, 3);
    EXPECT_EQ(b.bottom, 5);
    BoundsOfPoints(b, pts, 0);
    EXPECT_EQ(b.left, kEmptyBounds.left) << "no points give the empty box";
}

TEST(HandlePoints, CornersOfATurnedRect) {
    FloatPoint corners[4];
    // Corner 2 lies diagonally opposite the origin. Unturned it is (10, 4), and a quarter turn
    // about (0, 0) takes it to (-4, 10).
    RectGetCorners(FloatRect{0, 0, 10, 4}, corners, 90);
    EXPECT_NEAR(corners[2].x, -4, 1e-5);
    EXPECT_NEAR(corners[2].y, 10, 1e-5);
}

TEST(DragAngles, SnapTo15Degrees) {
    struct Case {
        double in, out;
    } cases[] = {{7.4, 0}, {7.5, 15}, {-7.5, -15}, {-7.4, 0}, {44, 45}, {352.6, 360}};
    // Halves go away from zero, so 7.5 gives 15 and -7.5 gives -15. The result is not wrapped:
    // 352.6 is about 23.5 steps, rounds up to 24 and gives 360, not 0.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GeoSnapAngle15(c.in), c.out) << c.in;
    EXPECT_FLOAT_EQ(GeoAngle15(1, -1, false), -45) << "a negative angle stays negative";
    // With the last argument true, a direction of about -179.4 degrees gives 180 instead of -180,
    // and one of about -0.6 gives 0 instead of 360.
    EXPECT_FLOAT_EQ(GeoAngle15(-1, -0.01, true), 180);
    EXPECT_FLOAT_EQ(GeoAngle15(1, -0.01, true), 0);
}

TEST(Resize, SquareAndAspectConstraints) {
    struct Case {
        const char* what;
        FloatRect in;
        FloatRect out;
    } square[] = {
        {"height decides, width keeps its sign", {0, 0, -3, 5}, {0, 0, -5, 5}},
        {"width decides", {0, 0, 6, -2}, {0, 0, 6, -6}},
        {"zero height stays zero", {0, 0, 6, 0}, {0, 0, 6, 0}},
    };
    for (const Case& c : square) {
        FloatRect r = c.in;
        // The side with the larger magnitude decides and each side keeps its own sign: -3 by 5
        // becomes -5 by 5. A height of 0 has no sign to carry over, so it stays 0.
        RectMakeSquare(r);
        EXPECT_TRUE(RectEqual(r, c.out)) << c.what << ": " << r.w << " x " << r.h;
    }
    FloatPoint aspect{4, 2};
    FloatRect r{0, 0, 10, 20};
    // The aspect is 4 to 2. Width 10 asks for height 5, while height 20 would ask for width 40, so
    // the result that fits inside the dragged size is taken.
    RectKeepAspect(r, &aspect);
    EXPECT_FLOAT_EQ(r.h, 5) << "the smaller width decides the height";
    r = {0, 0, -10, 4};
    // Here height 4 decides and asks for width 8; the sign of the old width is kept, which gives
    // -8.
    RectKeepAspect(r, &aspect);
    EXPECT_FLOAT_EQ(r.w, -8);
    RectKeepAspect(r, nullptr);
    EXPECT_FLOAT_EQ(r.w, -8);
    FloatPoint flat{4, 0};
    RectKeepAspect(r, &flat);
    EXPECT_FLOAT_EQ(r.w, -8) << "an aspect without height keeps the rect";
}

TEST(Resize, CornerHandlesKeepTheOppositeCornerFixed) {
    // The corner codes add up from 1 for left, 2 for top, 4 for right and 8 for bottom, so 12 is
    // bottom-right and 3 is top-left. Code 5 would pair left with right, names no corner and
    // leaves the rect alone.
    struct Case {
        const char* what;
        uint32_t code;
        float degrees;
        FloatPoint drag;
        FloatRect out;
    } cases[] = {
        {"bottom-right corner", 12, 0, {30, 25}, {10, 10, 20, 15}},
        {"top-left corner", 3, 0, {5, 0}, {5, 0, 15, 20}},
        {"top-right corner", 6, 0, {40, 5}, {10, 5, 30, 15}},
        {"bottom-left corner", 9, 0, {0, 40}, {0, 10, 20, 30}},
        {"dragged past the fixed corner flips", 12, 0, {5, 5}, {10, 10, -5, -5}},
        {"edge codes do nothing", 5, 0, {100, 100}, {10, 10, 10, 10}},
        {"square while Shift is held", 12 | kHandleSquare, 0, {30, 15}, {10, 10, 20, 20}},
        {"square from the top-left keeps bottom-right", 3 | kHandleSquare, 0, {0, 5}, {0, 0, 20, 20}},
        {"rotated 90: bottom-right handle", 12, 90, {0, 30}, {10, 10, 20, 10}},
    };
    for (const Case& c : cases) {
        FloatRect r{10, 10, 10, 10};
        // The drag point is measured from the fixed corner along the turned axes. At 90 degrees,
        // (0, 30) lies 20 down and 10 left of (10, 10), which gives width 20 and height 10. Sizes
        // may come out negative, since resizing does not normalise the rect.
        ResizeByHandle(r, c.drag, c.degrees, nullptr, c.code);
        EXPECT_NEAR(r.x, c.out.x, 1e-4) << c.what;
        EXPECT_NEAR(r.y, c.out.y, 1e-4) << c.what;
        EXPECT_NEAR(r.w, c.out.w, 1e-4) << c.what;
        EXPECT_NEAR(r.h, c.out.h, 1e-4) << c.what;
    }
    // Rotated top-left handle: the bottom-right corner stays where it was on the page.
    FloatRect r{10, 10, 10, 6};
    FloatPoint before[4];
    // The rect turns about its origin, so a moved origin would carry the opposite corner along
    // unless the size makes up for it. Comparing corners instead of fields shows that on the page.
    RectGetCorners(r, before, 30);
    ResizeByHandle(r, FloatPoint{0, 0}, 30, nullptr, 3);
    FloatPoint after[4];
    RectGetCorners(r, after, 30);
    EXPECT_NEAR(after[2].x, before[2].x, 1e-4);
    EXPECT_NEAR(after[2].y, before[2].y, 1e-4);
    EXPECT_NEAR(after[0].x, 0, 1e-4) << "the dragged corner lies at the point";
    EXPECT_NEAR(after[0].y, 0, 1e-4);
}

TEST(GroupNesting, BeginAndEndCodes) {
    struct Case {
        uint8_t code;
        int32_t depth, result;
    } cases[] = {{124, 0, -1}, {123, 2, 1}, {131, 0, 1}, {132, -1, 0}, {15, 3, 3}, {0x80, 3, 3}};
    // Codes 131 and 132 add a level, 123 and 124 take one away, and the other two codes leave the
    // depth alone. The depth is not held at 0: an end without a begin gives -1.
    for (const Case& c : cases)
        EXPECT_EQ(GroupNestingStep(c.code, c.depth), c.result) << int(c.code);
}

TEST(ElementItems, PointsReadBack) {
    struct Case {
        float x, y;
    } cases[] = {{2.5f, 3.5f}, {-1.5f, 0.49f}, {1e9f, -1e9f}};
    for (const Case& c : cases) {
        // The point is two floats at offsets 4 and 8 of a 12-byte item. They have to come back bit
        // for bit, so the comparison is exact and includes values far outside the 16-bit range.
        uint8_t item[12] = {0x91, 0, 12, 0};
        std::memcpy(item + 4, &c.x, 4);
        std::memcpy(item + 8, &c.y, 4);
        FloatPoint p;
        ItemGetPoint(item, p);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

namespace {
// Sets up a page record with a drawing frame and an empty object index for each test, and disposes
// the index afterwards. The aliases below let groups of tests share it under their own suite
// names.
struct RecordFixture : ::testing::Test {
    GraphicRecord g{};
    void SetUp() override {
        g.kind = kGraphicPage;
        g.draw = {40, 40, 760, 1100};
        GraphicCreateIndex(&g);
    }
    void TearDown() override { GraphicDisposeIndex(&g); }
};
} // namespace

using DuplicateOffset = RecordFixture;

TEST_F(DuplicateOffset, FirstCopyGoesRightAndDownAndTurnsAtTheFrame) {
    struct Case {
        const char* what;
        FloatBounds selection;
        FloatPoint before, after;
    } cases[] = {
        {"first duplicate inside the frame", {100, 100, 200, 200}, {0, 0}, {20, 20}},
        {"first duplicate at the right edge goes left", {700, 100, 795, 200}, {0, 0}, {-20, 20}},
        {"first duplicate at the bottom goes up", {100, 1000, 200, 1125}, {0, 0}, {20, -20}},
        {"a copy that would leave on the left turns right", {45, 100, 60, 200}, {-20, 20}, {20, 20}},
        {"a copy that would leave at the top turns down", {100, 45, 200, 60}, {20, -20}, {20, 20}},
        {"a repeated displacement stays", {300, 300, 400, 400}, {35, -60}, {35, -60}},
    };
    for (const Case& c : cases) {
        // The update can set bits in kind, so it is reset here; otherwise the check of those bits
        // would see what an earlier case left behind.
        g.kind = kGraphicPage;
        g.dupOffset = c.before;
        // An offset of (0, 0) means no duplicate yet and starts at (20, 20). A direction is turned
        // when the copy would leave the frame: a selection ending at x 795 would reach 815, so x
        // becomes -20. An offset whose copy stays inside, such as (35, -60), is kept.
        GraphicUpdateDuplicateOffset(&g, c.selection);
        EXPECT_EQ(g.dupOffset.x, c.after.x) << c.what;
        EXPECT_EQ(g.dupOffset.y, c.after.y) << c.what;
        bool started = c.before.x == 0 && c.before.y == 0;
        // Both bits of 0xC0 must be set exactly when the offset started from zero.
        EXPECT_EQ((g.kind & 0xC0) == 0xC0, started) << c.what;
    }
    GraphicResetDuplicateOffset(&g);
    // Added displacements pile up: twice (5, -3) gives (10, -6).
    GraphicAddDuplicateOffset(&g, 5, -3);
    GraphicAddDuplicateOffset(&g, 5, -3);
    EXPECT_EQ(g.dupOffset.x, 10);
    EXPECT_EQ(g.dupOffset.y, -6);
}

using StatusMarks = RecordFixture;

TEST_F(StatusMarks, ClearingMarksKeepsOtherStatusBits) {
    ObjectEntry e{};
    e.status = 0xA2 | TraceMark | kStatusMark2 | kStatusSelected;
    ObjIndexAppend(&g, e);
    // The index keeps its own copy of an entry, so e can be used again. This entry lacks
    // kStatusMark2, which shows that clearing a bit that is not set disturbs nothing else.
    e.status = 0xA1 | TraceMark | kStatusLocked;
    ObjIndexAppend(&g, e);
    GraphicClearStatusBits(&g, TraceMark | kStatusMark2);
    EXPECT_EQ(ObjIndexEntry(&g, 1)->status, 0xA2u | kStatusSelected);
    EXPECT_EQ(ObjIndexEntry(&g, 2)->status, 0xA1u | kStatusLocked);

    // The first byte is the code and the second holds flags. 0x84 is 132 and opens a level, 123
    // closes one, and 0x94 changes nothing, so the steps run 1, 1, 0, -1.
    uint8_t begin[4] = {0x84, 0x08, 4, 0}, end[4] = {123, 0, 4, 0}, other[4] = {0x94, 0, 20, 0};
    g.nesting = 0;
    GraphicTrackNesting(&g, begin);
    GraphicTrackNesting(&g, other);
    EXPECT_EQ(g.nesting, 1) << "a begin code with flags in its high byte opens a level";
    GraphicTrackNesting(&g, end);
    GraphicTrackNesting(&g, end);
    EXPECT_EQ(g.nesting, -1);
}

TEST(RotatedRects, ShortBoundsRoundOutward) {
    struct Case {
        const char* what;
        FloatRect r;
        float degrees;
        QDRect out; // top, left, bottom, right
    } cases[] = {
        {"integer edges grow by one unit", {3, 3, 4, 4}, 0, {2, 2, 8, 8}},
        {"half-unit edges round to the enclosing integers", {3.5f, 3.5f, 1, 1}, 0, {3, 3, 5, 5}},
        {"negative width", {10, 0, -4, 2}, 0, {-1, 5, 3, 11}},
        {"negative height", {0, 10, 2, -4}, 0, {5, -1, 11, 3}},
        {"rotated by 90 about the origin", {10, 10, 4, 2}, 90, {9, 7, 15, 11}},
        {"far beyond the 16-bit range is clamped", {-1e6f, 0, 2e6f, 1}, 0, {-1, -32768, 2, 32767}},
    };
    for (const Case& c : cases) {
        QDRect q;
        // Edges move outward, and one that is already whole still moves a full unit: 3 to 7
        // becomes 2 to 8, while 3.5 to 4.5 becomes 3 to 5. In the turned case the bounds are x 8
        // to 10 and y 10 to 14, which gives 7 to 11 and 9 to 15.
        RectToShortRect(q, c.r, c.degrees);
        EXPECT_EQ(q.top, c.out.top) << c.what;
        EXPECT_EQ(q.left, c.out.left) << c.what;
        EXPECT_EQ(q.bottom, c.out.bottom) << c.what;
        EXPECT_EQ(q.right, c.out.right) << c.what;
    }
    QDRect q;
    // Converting a NaN to an integer is undefined in C++, so it has to be caught before the
    // conversion.
    RectToShortRect(q, FloatRect{1, 2, 3, 4}, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(q.top, 0) << "a NaN angle gives no bounds beyond 0 instead of undefined values";
}

TEST(Invalidation, EntryAndAreaRectsInTheView) {
    GraphicRecord g{};
    // The matrix scales x by 0.5 and y by 0.25, then moves by (100, 20).
    g.matrix = {0.5f, 0, 0, 0.25f, 100, 20};
    FloatRect r = GraphicEntryInvalRect(&g, QDRect{40, 20, 80, 60}); // top, left, bottom, right
    // The margin of 16 on each side is added after scaling, so it does not change with the zoom.
    // Left 20 becomes 110 and then 94, and the width is 20 + 32 = 52.
    EXPECT_TRUE(RectEqual(r, FloatRect{20 * 0.5f + 100 - 16, 40 * 0.25f + 20 - 16, 40 * 0.5f + 32, 40 * 0.25f + 32}));
    // This call takes left, top, right, bottom, unlike the short rect above, and its margin is 8
    // on each side.
    r = GraphicBoundsInvalRect(&g, 20, 40, 60, 80);
    EXPECT_TRUE(RectEqual(r, FloatRect{110 - 8, 30 - 8, 20 + 16, 10 + 16}));
}
