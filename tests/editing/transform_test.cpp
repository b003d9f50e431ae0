// Moving, scaling, mirroring and rotating the selection.
#include "editing/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "editing_testutil.h"
#include "platform/win.h"
#include "support/overrides.h"

namespace {

using Transform = EditFixture;

struct MoveCall {
    QDPoint reference;
    uint32_t symRef;
};
// A global, because the hook is a plain function that can keep nothing of its own; the test
// empties it before use.
std::vector<MoveCall> gMoves;
void RecordMove(GraphicRecord*, QDPoint reference, uint32_t symRef) {
    gMoves.push_back({reference, symRef});
}

} // namespace

TEST_F(Transform, DragMovesSelectedGroupsWithTheirMembersAndSkipsLockedObjects) {
    int32_t group = Group(2, 10, 10);
    int32_t locked = Rect(300, 300, 20, 20);
    int32_t loose = Rect(400, 400, 20, 20);
    Entry(locked)->status |= kStatusLocked;
    Select({group, locked});
    // Bounds are whole numbers while the geometry is in floats, so the drag of 40 is whole and the
    // two can be compared exactly.
    int16_t left = Entry(group + 1)->left;
    GraphicDragSelectionBy(g, 40, -5);
    EXPECT_FLOAT_EQ(Frame(group).x, 50);
    EXPECT_FLOAT_EQ(Frame(group + 1).x, 50); // members follow although they are not selected
    EXPECT_FLOAT_EQ(Frame(group + 2).y, 5);
    EXPECT_FLOAT_EQ(Frame(locked).x, 300);
    EXPECT_FLOAT_EQ(Frame(loose).x, 400);
    EXPECT_EQ(Entry(group + 1)->left, left + 40); // bounds follow the geometry
}

TEST_F(Transform, DragTellsTheSymbolReferenceItsRoundedPosition) {
    Override<SymRefMoveToFn> hook(SymRefMoveToHook, RecordMove);
    gMoves.clear();
    int32_t head = Symbol(100, 100, 40, 40, 0x100, {{100, 120}});
    Select({head});
    GraphicDragSelectionBy(g, 10.4f, 20.6f);
    ASSERT_EQ(gMoves.size(), 1u);
    EXPECT_EQ(gMoves[0].symRef, 7u);
    // 100 + 10.4 = 110.4 goes to 110 and 100 + 20.6 = 120.6 to 121: the reference takes whole
    // numbers, while the drawing keeps the fraction, as the label's point at 110.4 shows.
    EXPECT_EQ(gMoves[0].reference.h, 110);
    EXPECT_EQ(gMoves[0].reference.v, 121);
    // The connection point of the label moved with it.
    EXPECT_FLOAT_EQ(ItemPointAt(ItemOf(head + 3, kItemAnsRefPt), 0).x, 110.4f);
}

TEST_F(Transform, ControlDragLeavesConnectionPointsOfSelectedLabelsAtTheirPins) {
    int32_t head = Symbol(100, 100, 40, 40, 0x100, {{100, 120}});
    // The label is the third entry after the symbol's head. Only it is selected, so the drag moves
    // the text alone, from 102 to 117, and Control keeps its connection point at the pin.
    int32_t label = head + 3;
    Select({label});
    WinScriptModifiers(WinModControl);
    GraphicDragSelectionBy(g, 15, 0);
    EXPECT_FLOAT_EQ(Frame(label).x, 117);                                 // the text moved
    EXPECT_FLOAT_EQ(ItemPointAt(ItemOf(label, kItemAnsRefPt), 0).x, 100); // the pin stayed
}

TEST_F(Transform, PlacingMovesLockedObjectsAndCountsTopLevelObjects) {
    int32_t group = Group(3);
    int32_t locked = Rect(300, 300, 20, 20);
    Entry(locked)->status |= kStatusLocked;
    Select({group, locked});
    // Unlike GraphicDragSelectionBy, this call moves locked objects too. The count stays 2, the
    // group and the rect; the three members move along but are not counted.
    GraphicMoveSelection(g, 5, 5);
    EXPECT_EQ(g->selCount, 2);
    EXPECT_FLOAT_EQ(Frame(locked).x, 305);
    EXPECT_FLOAT_EQ(Frame(group + 3).x, 25);
}

TEST_F(Transform, SelectionCentreIsTheCentreOfTheCharacteristicPoints) {
    struct Case {
        const char* what;
        std::vector<int32_t> build;
        FloatPoint centre;
    };
    int32_t line = Line(0, 0, 100, 50);
    int32_t curve = Curve({0, 0}, {500, 500}, {20, 10}); // the control point does not count
    int32_t rotated = Rect(100, 100, 40, 20, 90);        // origin and turned far corner (80, 140)
    // The curve's centre is that of its two ends, (0 + 20) / 2 and (0 + 10) / 2. Turned by 90
    // degrees, the rect's corner offset (40, 20) becomes (-20, 40), so the far corner is (80, 140)
    // and the centre (90, 120).
    Case cases[] = {{"line", {line}, {50, 25}}, {"curve", {curve}, {10, 5}}, {"rotated rect", {rotated}, {90, 120}}};
    for (const Case& c : cases) {
        for (int32_t i = 1; i <= Count(); ++i)
            Entry(i)->status &= ~kStatusSelected;
        for (int32_t i : c.build)
            Entry(i)->status |= kStatusSelected;
        FloatPoint p;
        GraphicSelectionCenter(g, p);
        EXPECT_NEAR(p.x, c.centre.x, 1e-4) << c.what;
        EXPECT_NEAR(p.y, c.centre.y, 1e-4) << c.what;
    }
    for (int32_t i = 1; i <= Count(); ++i)
        Entry(i)->status &= ~kStatusSelected;
    // Preset to 1, so that the zeros below prove that an empty selection writes the result.
    FloatPoint none{1, 1};
    GraphicSelectionCenter(g, none);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

TEST_F(Transform, RotatingTurnsBoxesByTheirRotationItemAndPointObjectsByTheirPoints) {
    int32_t rect = Rect(100, 0, 40, 20, 340);
    int32_t poly = Poly({{0, 0}, {10, 0}, {10, 10}});
    Select({rect, poly});
    // The rect's origin goes round (0, 0) to about (86.6, 50) and its angle to 340 + 30 - 360 =
    // 10. The polygon has no rotation item, so its points are turned instead: (10, 0) gets y = 10
    // * sin 30 = 5.
    GraphicRotateSelection(g, 0, 0, 30);
    EXPECT_FLOAT_EQ(Rotation(rect), 10); // 340 + 30 normalised below 360
    EXPECT_NEAR(Frame(rect).x, 100 * std::cos(M_PI / 6), 1e-3);
    EXPECT_NEAR(Frame(rect).y, 100 * std::sin(M_PI / 6), 1e-3);
    EXPECT_FLOAT_EQ(Frame(rect).w, 40);
    EXPECT_EQ(ItemOf(poly, kItemRotate), nullptr);
    EXPECT_NEAR(Point(poly, 1).y, 5, 1e-4);

    GraphicRotateSelection(g, 0, 0, 90); // quarter turns are exact
    EXPECT_FLOAT_EQ(Point(poly, 0).x, 0);
    EXPECT_EQ(Point(poly, 0).y, 0);
}

// A half turn, whose matrix has no sine, turns a box as any other angle does: its origin goes round the centre and
// its rotation item takes the angle, its size staying; mirrored as well, a turned box would be drawn upright, beside
// where its turned points (a symbol's pins) went.
TEST_F(Transform, AHalfTurnTurnsBoxesLikeAnyOtherAngleWithoutMirroringThem) {
    // The same half turn in three forms: -180 and 540 must come down to a rotation of 180 as well.
    for (float angle : {180.0f, -180.0f, 540.0f}) {
        SCOPED_TRACE(angle);
        int32_t rect = Rect(100, 50, 40, 20, 0);
        int32_t text = Text(100, 50, 80, "abc");
        int32_t turned = Rect(100, 50, 40, 20, 90);
        Select({rect, text, turned});
        GraphicRotateSelection(g, 0, 0, angle);
        struct Expect {
            int32_t entry;
            float rotation;
        } expected[] = {{rect, 180}, {turned, 270}};
        // Both boxes start at (100, 50), so a half turn round (0, 0) takes them to (-100, -50);
        // the one already at 90 ends at 270. The text is checked only for its place and the sign
        // of its width.
        for (const Expect& e : expected) {
            EXPECT_FLOAT_EQ(Rotation(e.entry), e.rotation);
            EXPECT_FLOAT_EQ(Frame(e.entry).x, -100);
            EXPECT_FLOAT_EQ(Frame(e.entry).y, -50);
            EXPECT_FLOAT_EQ(Frame(e.entry).w, 40) << "not mirrored";
            EXPECT_FLOAT_EQ(Frame(e.entry).h, 20) << "not mirrored";
        }
        EXPECT_FLOAT_EQ(Frame(text).x, -100);
        EXPECT_GT(Frame(text).w, 0) << "not mirrored";
        // Turned back, each is where it was.
        GraphicRotateSelection(g, 0, 0, -angle);
        EXPECT_FLOAT_EQ(Frame(rect).x, 100);
        EXPECT_FLOAT_EQ(Frame(rect).y, 50);
        EXPECT_FLOAT_EQ(Rotation(rect), 0);
    }
}

TEST_F(Transform, ScalingScalesTextSizesAlwaysAndLineWidthsOnlyOnRequest) {
    // New objects take their line width and text size from the Pen, so both are set before the
    // objects are made.
    Pen.lineWidth = 2;
    Pen.textSize = 12;
    int32_t rect = Rect(10, 10, 40, 20);
    int32_t text = Text(10, 100, 80, "abc");
    int32_t rrect = RRect(0, 0, 40, 40, 8);
    Select({rect, text, rrect});
    GraphicScaleSelection(g, {0, 0}, 2, 0);
    EXPECT_FLOAT_EQ(ItemF32(ItemOf(rect, kItemLineStyle), 8), 2);
    EXPECT_FLOAT_EQ(ItemF32(ItemOf(text, kItemTextStyle), 8), 24);
    EXPECT_FLOAT_EQ(Frame(rect).w, 80);
    EXPECT_FLOAT_EQ(ItemF32(Main(rrect), 20), 16);
    // The drawing returns to its first size, but the line width ends at 1, half of what it was,
    // because the first call left it at 2. The text, scaled both times, is back at 12.
    GraphicScaleSelection(g, {0, 0}, 0.5f, kScaleLineWidths);
    EXPECT_FLOAT_EQ(ItemF32(ItemOf(rect, kItemLineStyle), 8), 1);
    EXPECT_FLOAT_EQ(ItemF32(ItemOf(text, kItemTextStyle), 8), 12);
}

TEST_F(Transform, MirroringARotatedRectNegatesItsSizeAndKeepsRoundedRadii) {
    int32_t rect = Rect(10, 0, 40, 20, 45);
    int32_t flat = Rect(10, 0, 40, 20);
    int32_t rrect = RRect(0, 0, 40, 40, 8);
    Select({rect, flat, rrect});
    // Mode 1 mirrors across a vertical axis, here x = 100, so x becomes 2 * 100 - 10 = 190; mode 2
    // below mirrors across y = 50, taking 0 to 100. A negative size tells that a box now runs the
    // other way from its origin.
    GraphicFlipSelection(g, {100, 0}, 1);
    EXPECT_FLOAT_EQ(Frame(rect).x, 190);
    EXPECT_FLOAT_EQ(Frame(rect).w, -40); // between 0 and 90 degrees the height is negated first
    EXPECT_FLOAT_EQ(Frame(rect).h, -20);
    EXPECT_FLOAT_EQ(Frame(flat).w, -40);
    EXPECT_FLOAT_EQ(Frame(flat).h, 20);
    EXPECT_FLOAT_EQ(ItemF32(Main(rrect), 20), 8);
    GraphicFlipSelection(g, {0, 50}, 2);
    EXPECT_FLOAT_EQ(Frame(flat).y, 100);
    EXPECT_FLOAT_EQ(Frame(flat).h, -20);
}

TEST_F(Transform, MemosAndHeadsKeepTheirPlaceUnderTransforms) {
    // DrawMode is global, so the memo mode set here is cleared again at the end of the test.
    DrawMode |= kModeMemos;
    int32_t memo = Memo(50, 50, 60, "note");
    Select({memo});
    FloatRect before = Frame(memo);
    GraphicRotateSelection(g, 0, 0, 90);
    GraphicScaleSelection(g, {0, 0}, 3, 0);
    EXPECT_TRUE(RectEqual(before, Frame(memo)));
    DrawMode &= ~kModeMemos;
}

TEST_F(Transform, BadInputChangesNothing) {
    int32_t rect = Rect(10, 10, 40, 20);
    int32_t locked = Rect(100, 10, 40, 20);
    Entry(locked)->status |= kStatusLocked;
    // Ordered comparisons with NaN are false, so an ordinary check like scale <= 0 does not catch
    // it, nor does it catch infinity. That is why both have cases of their own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"NaN angle", [&] { GraphicRotateSelection(g, 0, 0, nan); }},
        {"infinite angle", [&] { GraphicRotateSelection(g, 0, 0, inf); }},
        {"zero scale",
         [&] {
             GraphicScaleSelection(g, {0, 0}, 0, 0);
         }},
        {"negative scale",
         [&] {
             GraphicScaleSelection(g, {0, 0}, -2, 0);
         }},
        {"huge scale",
         [&] {
             GraphicScaleSelection(g, {0, 0}, inf, 0);
         }},
        {"NaN centre",
         [&] {
             GraphicFlipSelection(g, {nan, 0}, 1);
         }},
        {"NaN offset", [&] { GraphicDragSelectionBy(g, nan, 1); }},
        {"NaN placement", [&] { GraphicMoveSelection(g, 1, nan); }},
    };
    Select({rect});
    for (const Case& c : cases) {
        // Image() gives the drawing's bytes, so a change that a check of the geometry would miss
        // shows as well.
        std::vector<uint8_t> before = Image();
        c.run();
        EXPECT_EQ(Image(), before) << c.what;
    }
    // An empty selection and a locked one leave everything as it was.
    SelectOnly({locked});
    std::vector<uint8_t> before = Image();
    GraphicRotateSelection(g, 0, 0, 45);
    GraphicScaleSelection(g, {0, 0}, 2, 0);
    GraphicDragSelectionBy(g, 5, 5);
    EXPECT_EQ(Image(), before);
    GraphicDeselectAll(g);
    before = Image();
    GraphicFlipSelection(g, {0, 0}, 1);
    // Placing is tried here only with nothing selected, since it moves locked objects on purpose.
    GraphicMoveSelection(g, 5, 5);
    EXPECT_EQ(Image(), before);
}
