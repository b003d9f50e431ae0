// Shaping new objects while their tool follows the pointer, the objects the tools make, the removal of objects
// without extent and the arrow-key nudge.
#include "editing/tool_shaping.h"

#include <gtest/gtest.h>

#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/system_helpers.h"
#include "editing/symbol_place.h"
#include "editing/tools.h"
#include "editing/undo.h"
#include "editing_testutil.h"
#include "platform/win.h"

namespace {

using ToolShaping = EditFixture;

// The tool's object made at p and shaped for the pointer q; its entry.
int32_t MakeAndShape(EditFixture& f, uint32_t tool, int32_t variant, FloatPoint p, FloatPoint q) {
    // An EXPECT, because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns one. After a failed creation the shaping therefore still runs, and the
    // message shows the tool's number.
    EXPECT_TRUE(ToolMakeObject(f.g, tool, variant, p, 12)) << tool;
    // A new object goes to the end of the index and entries count from 1, so Count() right after
    // the creation is its entry.
    int32_t e = f.Count();
    GraphicDragHandle(f.g, q, ToolPlanFor(tool, variant).code);
    return e;
}

// The rect's size is the pointer minus the pressed point: 60 - 100 = -40 wide and 40 - 100 = -60
// high. For ovals and quarter arcs, equal distances in both axes must raise the circle flag and a
// difference must not.
TEST_F(ToolShaping, BoxesFollowTheFarCornerAndOvalsAndQuarterArcsKnowCircles) {
    int32_t rect = MakeAndShape(*this, kToolRect, 0, {100, 100}, {60, 40});
    EXPECT_FLOAT_EQ(Frame(rect).w, -40) << "drawn up and left: negative until normalised";
    EXPECT_FLOAT_EQ(Frame(rect).h, -60);
    struct Case {
        const char* what;
        uint32_t tool;
        FloatPoint q;
        bool circle;
    } cases[] = {
        {"oval drawn to a square", kToolOval, {150, 150}, true},
        {"oval one unit off", kToolOval, {151, 150}, false},
        {"quarter arc 20 right and 20 below its top", kToolArc, {120, 120}, true},
        {"quarter arc off the square", kToolArc, {120, 125}, false},
    };
    for (const Case& c : cases) {
        int32_t e = MakeAndShape(*this, c.tool, 0, {100, 100}, c.q);
        // The circle flag is kept twice, in the code of the main item and in the entry's status,
        // and the two must agree after the shaping.
        EXPECT_EQ((ItemCode(Main(e)) & kFlagCircle) != 0, c.circle) << c.what;
        EXPECT_EQ((Entry(e)->status & kFlagCircle) != 0, c.circle) << c.what;
    }
    // Each case added one object, so Count() - 1 is the third case, the quarter arc dragged from
    // (100, 100) to (120, 120). Its frame is that of the whole ellipse: twice 20 wide and high,
    // with x = 100 - 20 = 80.
    FloatRect quarter = Frame(Count() - 1);
    EXPECT_FLOAT_EQ(quarter.w, 40);
    EXPECT_FLOAT_EQ(quarter.h, 40);
    EXPECT_FLOAT_EQ(quarter.x, 80) << "the top point stays where it was pressed";
}

TEST_F(ToolShaping, LinesCurvesAndPointListsFollowTheirLastPoint) {
    // Points count from 0. A new line or polygon has two, so point 1 follows the pointer; a new
    // curve or path has a start, a control point and an end, so there it is point 2.
    int32_t line = MakeAndShape(*this, kToolLineVariant, 1, {10, 10}, {50, 70});
    EXPECT_FLOAT_EQ(Point(line, 1).x, 50);
    EXPECT_TRUE(Entry(line)->status & kFlagArrows);
    int32_t curve = MakeAndShape(*this, kToolCurve, 0, {10, 10}, {50, 70});
    EXPECT_FLOAT_EQ(Point(curve, 2).y, 70);
    // The control point is put halfway between the ends, (10 + 50) / 2 = 30, so a fresh curve is
    // straight. The path below does the same: (0 + 80) / 2 = 40.
    EXPECT_FLOAT_EQ(Point(curve, 1).x, 30) << "the control point in the middle";
    int32_t poly = MakeAndShape(*this, kToolPoly, 0, {10, 10}, {90, 20});
    EXPECT_FLOAT_EQ(Point(poly, 1).x, 90);
    int32_t path = MakeAndShape(*this, kToolFilledPath, 0, {0, 0}, {40, 80});
    EXPECT_FLOAT_EQ(Point(path, 2).x, 40);
    EXPECT_FLOAT_EQ(Point(path, 1).y, 40) << "the segment being drawn stays straight";
}

TEST_F(ToolShaping, APathOfFivePointsIsSmoothedAndOneOfThreeIsNot) {
    int32_t path = MakeAndShape(*this, kToolPath, 0, {0, 0}, {100, 0});
    EXPECT_FALSE(ItemCode(Main(path)) & 0x200);
    // One more segment, a control point and an end, both laid on the path's last point (100, 0).
    // That makes five points, and the next shaping moves the new end, point 4, to (100, 100).
    FloatPoint more[2] = {{100, 0}, {100, 0}};
    ObjAddPoints(g, more, 2);
    GraphicDragHandle(g, {100, 100}, kShapePath);
    EXPECT_TRUE(ItemCode(Main(path)) & 0x200);
    EXPECT_TRUE(Entry(path)->status & kFlagSmooth);
    EXPECT_FLOAT_EQ(Point(path, 4).y, 100);
}

// The arc tool works on one object in two stages. kShapeArcCircle sets the radius and the start
// angle from the pointer, with no sweep yet; kShapeArcSweep then sets the sweep, counted from that
// start angle.
TEST_F(ToolShaping, AnArcTakesItsCircleWhileHeldAndItsSweepInFifteenDegreeStepsWithShift) {
    ASSERT_TRUE(ToolMakeObject(g, kToolArc, 1, {100, 100}, 0));
    int32_t arc = Count();
    GraphicDragHandle(g, {130, 140}, kShapeArcCircle);
    FloatRect r = Frame(arc);
    EXPECT_FLOAT_EQ(r.w, 100) << "radius |p - centre| = 50";
    EXPECT_FLOAT_EQ(r.x + r.w / 2, 100);
    EXPECT_NEAR(ItemF32(Main(arc), 20), 53.13f, 0.01f) << "starts at the pointer's angle";
    EXPECT_FLOAT_EQ(ItemF32(Main(arc), 24), 0);
    WinScriptModifiers(WinModShift);
    GraphicDragHandle(g, {100 - 50, 100 + 3}, kShapeArcSweep); // about 176.6 degrees: 180 in steps
    // Shift rounds the angle of the arc's end, not the sweep: 176.6 becomes 180, and 180 - 53.13
    // leaves a sweep of 126.87, which is no multiple of 15.
    EXPECT_NEAR(ItemF32(Main(arc), 24), 180 - 53.13f, 0.01f);
    WinScriptModifiers(0);
    GraphicDragHandle(g, {100 - 50, 100 + 3}, kShapeArcSweep);
    EXPECT_LT(ItemF32(Main(arc), 24), 180 - 53.13f - 1);
}

TEST_F(ToolShaping, ParallelLinesStayApartByTheLineOffsetWithControlAndTheOtherWayWithShift) {
    g->lineDelta = {10, 0};
    struct Case {
        const char* what;
        uint32_t modifiers;
        float secondEndX;
    } cases[] = {
        {"Control: the next line's end one offset further", kKeyControl, 210},
        {"Control and Shift: one offset back", kKeyControl | kKeyShift, 190},
        {"no Control: both ends at the pointer", 0, 200},
    };
    for (const Case& c : cases) {
        // The lines of the earlier cases stay in the drawing, and still selected they would take
        // part in this drag.
        GraphicDeselectAll(g);
        int32_t first = Line(0, 100, 0, 100);
        int32_t second = Line(10, 110, 10, 110);
        Select({first, second});
        // The 2 names the line's second end, which the checks read as point 1. With Control the
        // second line's end lands at 200 + 10 = 210, and with Shift as well at 200 - 10 = 190.
        GraphicDragLineEndKeys(g, 200, 150, 2, c.modifiers);
        EXPECT_FLOAT_EQ(Point(first, 1).x, 200) << c.what;
        EXPECT_FLOAT_EQ(Point(second, 1).x, c.secondEndX) << c.what;
        EXPECT_FLOAT_EQ(Point(second, 1).y, 110) << c.what << ": a horizontal line keeps its own y";
    }
}

TEST_F(ToolShaping, EveryToolMakesItsObjectSelectedAndCurrent) {
    struct Case {
        uint32_t tool;
        int32_t variant;
        uint8_t kind;
    } cases[] = {
        {kToolText, 0, kKindText},        {kToolPoint, 0, kKindPnt},   {kToolLine, 0, kKindLine},
        {kToolLineVariant, 2, kKindLine}, {kToolCurve, 1, kKindCrve},  {kToolPath, 0, kKindPath},
        {kToolRoundPoly, 0, kKindPoly},   {kToolRect, 0, kKindRect},   {kToolRRect, 0, kKindRRct},
        {kToolOval, 0, kKindOval},        {kToolArc, 2, kKindArc},     {kToolPoly, 0, kKindPoly},
        {kToolFilledPath, 0, kKindPath},  {kToolForm, 0, kKindForm},   {kToolStar, 0, kKindForm},
        {kToolFree, 0, kKindFree},
    };
    for (const Case& c : cases) {
        GraphicDeselectAll(g);
        ASSERT_TRUE(ToolMakeObject(g, c.tool, c.variant, {300, 300}, 8)) << c.tool;
        EXPECT_EQ(ObjStatusKind(Entry(Count())->status), c.kind) << c.tool;
        EXPECT_EQ(g->selIndex, Count()) << c.tool;
        EXPECT_TRUE(Entry(Count())->status & kStatusSelected) << c.tool;
    }
    EXPECT_FALSE(ToolMakeObject(g, 19, 0, {0, 0}, 0)) << "tool 19 makes nothing";
    EXPECT_FALSE(ToolMakeObject(g, kToolRotate, 0, {0, 0}, 0));
}

TEST_F(ToolShaping, ObjectsWithoutExtentAreRemovedAndRecordNoStep) {
    struct Case {
        const char* what;
        uint32_t tool;
        FloatPoint q;
        bool kept;
    } cases[] = {
        {"rect of no width", kToolRect, {100, 150}, false},
        {"rect", kToolRect, {120, 150}, true},
        {"line with equal ends", kToolLineVariant, {100, 100}, false},
        {"curve with equal ends", kToolCurve, {100, 100}, false},
        {"oval of no height", kToolOval, {150, 100}, false},
        {"polygon", kToolPoly, {100, 100}, true}, // two points: a point list needs only two
    };
    for (const Case& c : cases) {
        GraphicDeselectAll(g);
        // A move step first: a creation that leaves nothing must leave it the current step.
        UndoRecordMove(g, 1, 1, 0);
        ASSERT_NE(UndoCurrentAction(g), nullptr);
        // The low seven bits of kind hold the sort of step: 3 is the move just recorded, and a
        // creation that is kept replaces it with 1 below.
        ASSERT_EQ(UndoCurrentAction(g)->kind & 127, 3u);
        MakeAndShape(*this, c.tool, 0, {100, 100}, c.q);
        // ToolFinishCreation answers whether the object stays. One without extent is marked
        // deleted and deselected but keeps its entry, which is why Count() still finds it here.
        EXPECT_EQ(ToolFinishCreation(g), c.kept) << c.what;
        EXPECT_EQ((Entry(Count())->status & kStatusDeleted) == 0, c.kept) << c.what;
        EXPECT_EQ(g->selCount, c.kept ? 1 : 0) << c.what;
        EXPECT_EQ(UndoCurrentAction(g)->kind & 127, c.kept ? 1u : 3u) << c.what;
    }
}

TEST_F(ToolShaping, ArrowKeysNudgeByAPixelButAtLeastOneUnitAndUndoInOneStep) {
    int32_t r = Rect(100, 100, 50, 50);
    Select({r});
    g->selIndex = r;
    struct Case {
        const char* what;
        FloatRect view;
        uint32_t key;
        FloatPoint moved;
    } cases[] = {
        {"1:1 right", {0, 0, 2000, 1400}, 29, {1, 0}},
        {"50 %: a pixel is two units, up", {0, 0, 1000, 700}, 30, {0, -2}},
        {"200 %: still one unit, left", {0, 0, 4000, 2800}, 28, {-1, 0}},
    };
    // At 1:1 the view is 2000 wide, so one pixel is 2000 / width units: 2 at a width of 1000, and
    // 0.5 at 4000, which is raised to a whole unit.
    for (const Case& c : cases) {
        g->view = c.view;
        FloatRect before = Frame(r);
        EXPECT_TRUE(SelectionNudgeKey(g, c.key)) << c.what;
        EXPECT_FLOAT_EQ(Frame(r).x - before.x, c.moved.x) << c.what;
        EXPECT_FLOAT_EQ(Frame(r).y - before.y, c.moved.y) << c.what;
        UndoPerform(g);
        EXPECT_FLOAT_EQ(Frame(r).x, before.x) << c.what << ": undone";
        EXPECT_FLOAT_EQ(Frame(r).y, before.y) << c.what;
        UndoPerform(g);
        UndoPerform(g);
    }
    EXPECT_FALSE(SelectionNudgeKey(g, 'a'));
    GraphicDeselectAll(g);
    EXPECT_FALSE(SelectionNudgeKey(g, 29)) << "nothing selected";
}

TEST(ToolRotate, ShiftGivesFifteenDegreeStepsFromTheStartAngle) {
    const FloatPoint k{0, 0};
    // With Shift the turn since the start angle is rounded to 15 degrees, not the angle itself. 63
    // - 10 = 53 lies past 52.5, the middle between 45 and 60, and gives 10 + 60 = 70; 62 - 10 = 52
    // lies short of it and gives 10 + 45 = 55.
    struct Case {
        const char* what;
        FloatPoint p;
        bool shift;
        float start, want;
    } cases[] = {
        {"whole degrees", {100, 100}, false, 0, 45},
        {"from 10: 52 is 45 on, 55", {61.57f, 78.8f}, true, 10, 55},
        {"from 10: 63 is 53 on, 70", {45.4f, 89.1f}, true, 10, 70},
        {"from 10: 62 is 52 on, 55", {46.95f, 88.3f}, true, 10, 55},
        {"from 10: 68 is 58 on, 70", {37.46f, 92.72f}, true, 10, 70},
        {"backwards from 10", {98.5f, -17.4f}, true, 10, -5},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(RotateAngleOf(k, c.p, c.shift, c.start), c.want) << c.what;
}

} // namespace

namespace {

// The cut is 10 units long. At the vertical line's corner (100, 300) the line is shortened to
// (100, 290), and a new line runs from there to (90, 300), 10 units to the side of the corner.
TEST_F(ToolShaping, TheWireBevelCutsTheNearerEndOfAnAxisParallelLine) {
    int32_t vertical = Line(100, 100, 100, 300);
    int32_t horizontal = Line(300, 500, 600, 500);
    struct Case {
        const char* what;
        int32_t line;
        FloatPoint press;
        bool shift;
        FloatPoint cutEnd, bevelEnd;
        int32_t endIndex;
    } cases[] = {
        {"vertical, near its lower end", vertical, {101, 290}, false, {100, 290}, {90, 300}, 1},
        {"horizontal, near its left end, Shift", horizontal, {305, 501}, true, {310, 500}, {300, 490}, 0},
    };
    for (const Case& c : cases) {
        int32_t before = Count();
        ASSERT_TRUE(ToolBevel(g, c.press, c.press, c.shift)) << c.what;
        ASSERT_EQ(Count(), before + 1) << c.what;
        EXPECT_FLOAT_EQ(Point(c.line, c.endIndex).x, c.cutEnd.x) << c.what;
        EXPECT_FLOAT_EQ(Point(c.line, c.endIndex).y, c.cutEnd.y) << c.what;
        EXPECT_FLOAT_EQ(Point(Count(), 0).x, c.cutEnd.x) << c.what;
        EXPECT_FLOAT_EQ(Point(Count(), 1).x, c.bevelEnd.x) << c.what;
        EXPECT_FLOAT_EQ(Point(Count(), 1).y, c.bevelEnd.y) << c.what;
        EXPECT_TRUE(Entry(Count())->status & kStatusSelected) << c.what;
    }
    Line(800, 800, 900, 900);
    int32_t before = Count();
    EXPECT_FALSE(ToolBevel(g, {850, 850}, {850, 850}, false)) << "a slanted line is not cut";
    EXPECT_FALSE(ToolBevel(g, {1500, 100}, {1500, 100}, false)) << "nothing under the pointer";
    EXPECT_EQ(Count(), before);
}

} // namespace
