// Snapping of placed and dragged points: constraints, grid, clamp and the pull onto object points.
#include "editing/tool_snap.h"

#include <gtest/gtest.h>

#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "editing/constraints.h"
#include "editing/wires.h"
#include "editing_testutil.h"

namespace {

struct ToolSnap : EditFixture {
    float savedSnap = 0;
    void SetUp() override {
        EditFixture::SetUp();
        g->draw = g->page;
        // The preference and DrawMode are global, so TearDown puts the preference back and clears
        // the mode; a snap distance left behind could change the results of other tests.
        savedSnap = prf.PrfSnap;
        prf.PrfSnap = 8;
        DrawMode = kModeObjectSnap;
    }
    void TearDown() override {
        prf.PrfSnap = savedSnap;
        DrawMode = 0;
        EditFixture::TearDown();
    }
    FloatPoint Snapped(FloatPoint p) {
        GraphicSnapToObjects(g, p);
        return p;
    }
};

void ExpectPoint(FloatPoint got, FloatPoint want, const char* what) {
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
}

TEST(ToolConstraints, ALineSwitchesBetweenStraightAndDiagonalAtARatioOfTwo) {
    const FloatPoint a{0, 0};
    // Both results keep the longer distance and the signs: at 190 by 100 the shorter side is
    // raised to 190, while at 210 by 100 it is dropped to 0.
    struct Case {
        const char* what;
        FloatPoint p, want;
    } cases[] = {
        {"ratio 1.9 wide: diagonal", {190, 100}, {190, 190}},
        {"ratio 2.1 wide: horizontal", {210, 100}, {210, 0}},
        {"ratio 1.9 high: diagonal", {-100, 190}, {-190, 190}},
        {"ratio 2.1 high: vertical", {-100, 210}, {0, 210}},
    };
    for (const Case& c : cases) {
        FloatPoint p = c.p;
        Constrain45(a, p);
        ExpectPoint(p, c.want, c.what);
    }
}

TEST(ToolConstraints, SquareTakesTheSmallerDistanceAndCommandKeepsTheDragAxis) {
    // Each axis keeps its own direction: (50, -20) becomes (20, -20), not (20, 20).
    struct Case {
        const char* what;
        FloatPoint p, want;
    } squares[] = {
        {"wider: x pulled in", {50, -20}, {20, -20}},
        {"taller: y pulled in", {-10, 30}, {-10, 10}},
        {"equal", {7, 7}, {7, 7}},
    };
    for (const Case& c : squares) {
        FloatPoint p = c.p;
        ConstrainSquare({0, 0}, p);
        ExpectPoint(p, c.want, c.what);
    }
    FloatPoint p{40, 30};
    ConstrainCommandAxis({10, 10}, p, 2, true);
    ExpectPoint(p, {40, 10}, "axis 2 keeps the start's y");
    p = {40, 30};
    ConstrainCommandAxis({10, 10}, p, 1, true);
    ExpectPoint(p, {10, 30}, "axis 1 keeps the start's x");
    p = {40, 30};
    ConstrainCommandAxis({10, 10}, p, 2, false);
    ExpectPoint(p, {40, 30}, "without Command the point stays");
}

TEST_F(ToolSnap, TheGridRunsFromTheUserOriginAndPointsStayInTheDrawingFrame) {
    DrawMode = kModeGridSnap;
    g->grid = 10;
    g->null = {3, 4};
    g->draw = {100, 100, 500, 400};
    // Measured from the origin (3, 4): 208 - 3 = 205 lies halfway and goes up to 210, giving 213,
    // and 199.5 - 4 = 195.5 goes to 200, giving 204.
    FloatPoint p{208, 199.5f};
    GraphicSnapPoint(g, p);
    ExpectPoint(p, {213, 204}, "grid from the origin");
    // The frame runs from 100 to 600 across and from 100 to 500 down, and the clamp has the last
    // word: 100 is no grid position from an origin of 3.
    p = {50, 900};
    GraphicSnapPoint(g, p);
    ExpectPoint(p, {100, 500}, "clamped into the drawing frame");
    // Despite its name this is a point, not a distance: 117 lies 16 from the anchor 101, which
    // rounds to two steps and gives 121, and 128 lies 27 away, which gives 131. The user origin
    // plays no part.
    FloatPoint delta{117, 128};
    GraphicSnapDelta(g, {101, 101}, delta);
    ExpectPoint(delta, {121, 131}, "a move comes in whole steps from the anchor");
}

TEST_F(ToolSnap, AnObjectPointPullsWithinTheSnapDistanceAndShowsTheMarker) {
    Line(100, 100, 300, 100);
    ExpectPoint(Snapped({305, 104}), {300, 100}, "5 pixels off: on the end");
    EXPECT_FLOAT_EQ(g->markPoint.x, 300);
    ExpectPoint(Snapped({309, 100}), {309, 100}, "9 pixels off: stays");
    EXPECT_FLOAT_EQ(g->markPoint.x, 0) << "the marker goes with the snap";
    // At 200 % a pixel is half a unit: the same 8 pixels reach only 4 units.
    g->view = {0, 0, 4000, 2800};
    ExpectPoint(Snapped({305, 100}), {305, 100}, "5 units are 10 pixels at 200 %");
    ExpectPoint(Snapped({303, 100}), {300, 100}, "3 units are 6 pixels");
    DrawMode = 0;
    ExpectPoint(Snapped({301, 100}), {301, 100}, "object snap off");
}

TEST_F(ToolSnap, SelectedAndFollowingObjectsAreNoTargets) {
    int32_t line = Line(100, 100, 300, 100);
    int32_t symbol = Symbol(500, 500, 40, 40, 0x10, {{520, 500}});
    Select({line});
    // The probe is 3 and 1 units from the line's end, well within reach, so staying put shows the
    // exclusion. A dragged object could otherwise be held by its own points.
    ExpectPoint(Snapped({303, 101}), {303, 101}, "a selected line");
    GraphicDeselectAll(g);
    Entry(line)->status |= FollowMark;
    ExpectPoint(Snapped({303, 101}), {303, 101}, "a line that follows the drag");
    Entry(line)->status &= ~FollowMark;
    Select({symbol});
    ExpectPoint(Snapped({522, 502}), {522, 502}, "a pin of a selected symbol");
    GraphicDeselectAll(g);
    ExpectPoint(Snapped({522, 502}), {520, 500}, "the same pin unselected");
}

TEST_F(ToolSnap, ShapesOfferTheirCharacteristicPoints) {
    struct Case {
        const char* what;
        FloatPoint probe, want;
    } cases[] = {
        {"rect centre", {251, 152}, {250, 150}},
        {"rect side middle", {251, 98}, {250, 100}},
        {"oval top", {702, 101}, {700, 100}},
        {"oval centre", {701, 149}, {700, 150}},
        {"cubic path anchor: every third point", {1153, 101}, {1150, 100}},
        {"cubic path control: none", {1103, 101}, {1103, 101}},
    };
    // The shapes stand far apart, so each probe has only its own shape in reach. Of the path's
    // points, numbers 0, 3 and 6 are anchors; (1100, 100) is number 2, a control point.
    Rect(200, 100, 100, 100);
    Oval(650, 100, 100, 100);
    Path({{1000, 100}, {1050, 100}, {1100, 100}, {1150, 100}, {1200, 300}, {1100, 300}, {1000, 300}},
         kFlagCubic);
    for (const Case& c : cases)
        ExpectPoint(Snapped(c.probe), c.want, c.what);
}

TEST_F(ToolSnap, ARotatedRectOffersTheMiddleOfItsFourthSide) {
    Rect(400, 400, 200, 100, 30);
    FloatPoint c[4] = {{400, 400}, {600, 400}, {600, 500}, {400, 500}};
    // The rect turns about its origin corner (400, 400), not its centre. The fourth corner goes
    // from (400, 500) to about (350, 486.6), so the middle of the fourth side lies near (375,
    // 443.3).
    PointsRotate(c, 400, 400, 30, 4);
    FloatPoint fourth{(c[3].x + c[0].x) / 2, (c[3].y + c[0].y) / 2};
    ExpectPoint(Snapped({fourth.x + 3, fourth.y - 3}), fourth, "between the fourth and the first corner");
    ExpectPoint(Snapped({c[2].x - 2, c[2].y + 2}), c[2], "a turned corner");
}

TEST_F(ToolSnap, DuringADragASymbolPinJumpsOntoAWireEnd) {
    Line(100, 300, 400, 300);
    int32_t symbol = Symbol(500, 500, 40, 40, 0x10, {{520, 500}});
    Select({symbol});
    g->selIndex = symbol;
    // The pin at (520, 500) dragged by (-113, -196) would land at (407, 304), 7 and 4 units from the wire's end.
    FloatPoint a{0, 0}, p{-113, -196};
    // With the drag starting at (0, 0), p is the offset itself: -120 and -200 take the pin from
    // (520, 500) to (400, 300).
    ASSERT_EQ(GraphicSnapDragToObjects(g, a, p), 1);
    ExpectPoint(p, {-120, -200}, "the pointer moves so that the pin sits on the wire end");
    EXPECT_FLOAT_EQ(g->markPoint.x, 400);
    // This offset would put the pin at (220, 400), 100 units below the wire.
    p = {-300, -100};
    EXPECT_EQ(GraphicSnapDragToObjects(g, a, p), 0) << "nothing within reach";
}

} // namespace
