// The single undo step: every recorded operation undoes to the bytes it started from and redoes to the bytes it
// produced.
#include "editing/undo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/data_buffer.h"
#include "core/graphic_stores.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "editing/arrange.h"
#include "editing/attribute_commands.h"
#include "editing/handle_drag.h"
#include "editing/selection_delete.h"
#include "editing/text_attributes.h"
#include "editing/transform.h"
#include "editing_testutil.h"
#include "render/bounds.h"
#include "render/rail_editing.h"
#include "render/selection.h"

namespace {

struct Undo : EditFixture {
    // A small drawing of every kind the operations below touch, texts laid out as they are drawn.
    std::vector<int32_t> objects;
    void Build() {
        Pen.lineWidth = 1;
        Pen.textSize = 12;
        objects.push_back(Rect(10, 10, 40, 20));
        objects.push_back(Rect(100, 10, 40, 20, 90));
        objects.push_back(Line(0, 200, 80, 200));
        // Set for the next line only. The pen is put back to 0 afterwards, or the objects built
        // later could take the arrow too.
        Pen.beginArrow = 0x143;
        ObjNewLine(g, 0, 220, 80, 260, kFlagArrows);
        ObjUpdateBounds(g, Entry(Count()));
        objects.push_back(Count());
        Pen.beginArrow = 0;
        objects.push_back(Poly({{200, 200}, {240, 200}, {240, 260}}));
        objects.push_back(Oval(300, 300, 60, 40));
        objects.push_back(Text(20, 400, 120, "Motor"));
        ObjNormalize(g, Entry(objects.back()));
        // Only the group's head goes into the list; its two members are entries after it, so the
        // operations must reach them through the head.
        objects.push_back(Group(2, 400, 400));
        objects.push_back(Arc(500, 100, 80, 80, 0, 90));
    }
    // Sets the flags and the count by hand and then calls GraphicUpdateSelection, which needs both
    // in place. The count covers the listed objects, so a group adds one and its members nothing.
    void SelectAllObjects() {
        GraphicDeselectAll(g);
        for (int32_t i : objects)
            Entry(i)->status |= kStatusSelected;
        g->selCount = int32_t(objects.size());
        GraphicUpdateSelection(g);
    }
};

// One row of the table: run makes the change and records its step, and the tests compare the
// drawing's bytes before, after, undone and redone. A new kind of step is covered by adding a row.
struct Operation {
    const char* name;
    bool redoes; // exchanging steps redo; block copies only put the saved block back again
    std::function<void(Undo&)> run;
    // The undo of a multiple resize normalises what it resized, as the drag did: objects mirrored before come
    // back with positive sizes, the same shapes in other bytes. The random run, which mirrors, leaves it out.
    bool inRandomRun = true;
};

// Each operation records its step as its caller does (before or after the change) and changes the drawing.
std::vector<Operation> Operations() {
    // Recorders that get no values, such as UndoRecordLineStyle, must run while the old state is
    // still in the drawing. UndoRecordMove gets its offset as arguments and can run after the
    // change, but the values must be those the change used.
    return {
        {"move", true,
         [](Undo& t) {
             GraphicDragSelectionBy(t.g, 40, -8);
             UndoRecordMove(t.g, 40, -8, 0);
         }},
        {"resize every selected rect by its corner", true,
         [](Undo& t) {
             t.SelectOnly({t.objects[0], t.objects[1]}); // the drag's own kind, normalised afterwards
             t.g->objKind = kKindRect;
             GraphicResizeSelection(t.g, 10, 6, 12);
             GraphicNormalizeSelection(t.g);
             UndoRecordResize(t.g, 10, 6, 12);
         },
         false},
        {"flip horizontally", true,
         [](Undo& t) {
             GraphicFlipSelection(t.g, {150, 0}, 1);
             UndoRecordFlip(t.g, {150, 0}, 1);
         }},
        {"flip vertically", true,
         [](Undo& t) {
             GraphicFlipSelection(t.g, {0, 210}, 2);
             UndoRecordFlip(t.g, {0, 210}, 2);
         }},
        {"rotate a quarter turn", true,
         [](Undo& t) {
             GraphicRotateSelection(t.g, 200, 200, 90);
             UndoRecordRotate(t.g, {200, 200}, 90);
         }},
        {"scale 200 percent with line widths", true,
         [](Undo& t) {
             GraphicScaleSelection(t.g, {64, 32}, 2, kScaleLineWidths);
             // The change takes a factor, 2, and the recorder the same in percent, 200.
             UndoRecordScale(t.g, {64, 32}, 200, kScaleLineWidths);
         }},
        {"lock", true,
         [](Undo& t) {
             // As Object > Lock does: the selected objects with their group members.
             UndoRecordLockChange(t.g, true);
             GraphicLockSelection(t.g);
         }},
        {"bring to front", true,
         [](Undo& t) {
             UndoRecordOrderFront(t.g);
             // Exchanges by hand the first eight bytes of entries 1 and 3, a rect and a line. The
             // rest of each entry stays in place, so the bounds are worked out again for what it
             // now holds.
             ObjectEntry* a = t.Entry(1);
             ObjectEntry* b = t.Entry(3);
             uint8_t held[8];
             std::memcpy(held, a, 8);
             std::memcpy(a, b, 8);
             std::memcpy(b, held, 8);
             ObjUpdateBounds(t.g, a);
             ObjUpdateBounds(t.g, b);
         }},
        {"line width", true,
         [](Undo& t) {
             UndoRecordLineStyle(t.g);
             // The pen supplies the new width, and the flag in the call says which attribute to
             // take from it. The pen is global and keeps the value for the operations that follow.
             Pen.lineWidth = 6;
             GraphicSetLineAttribute(t.g, 0, kLineAttrSize);
         }},
        {"line colour", true,
         [](Undo& t) {
             UndoRecordLineStyle(t.g);
             GraphicSetLineColor(t.g, 0xFF0000, 0xFF000000);
         }},
        {"arrows", true,
         [](Undo& t) {
             UndoRecordArrows(t.g);
             Pen.beginArrow = 0x200;
             Pen.endArrow = 0x300;
             GraphicSetLineAttribute(t.g, 0x70FF, kLineAttrArrows);
         }},
        {"fill", true,
         [](Undo& t) {
             UndoRecordFill(t.g);
             Pen.fillKind = 0x1003;
             Pen.fillWide = 10;
             GraphicApplyFillKind(t.g);
         }},
        {"text size", true,
         [](Undo& t) {
             UndoRecordTextStyle(t.g);
             GraphicTextSize(t.g, 24);
         }},
        {"delete", true,
         [](Undo& t) {
             UndoRecordDelete(t.g);
             SelectionDelete(t.g);
         }},
        {"handle drag", false,
         [](Undo& t) {
             int32_t target = t.objects[0]; // the first selected object: a deleted one cannot be dragged
             for (int32_t i : t.objects)
                 if (t.Entry(i)->status & kStatusSelected) {
                     target = i;
                     break;
                 }
             // UndoRecordObject gets no entry, so the object to save must be made current first,
             // and it must be saved before the handle moves.
             t.g->selIndex = target;
             t.g->selCount = 1;
             UndoRecordObject(t.g);
             GraphicDragObjectHandle(t.g, {90, 70}, target, 12);
         }},
    };
}

} // namespace

TEST_F(Undo, EveryStepUndoesAndRedoesByteForByte) {
    Build();
    for (const Operation& op : Operations()) {
        SelectAllObjects();
        std::vector<uint8_t> before = Image();
        op.run(*this);
        std::vector<uint8_t> after = Image();
        // Guards the checks below, which an operation without effect would pass.
        EXPECT_NE(after, before) << op.name << " changed nothing";
        UndoPerform(g);
        EXPECT_EQ(Image(), before) << op.name << ": undo; " << FirstDifference(Image(), before);
        UndoPerform(g);
        // For a block copy the second UndoPerform puts the saved block back again, so the drawing
        // stays as it was before; an exchanging step brings back the change.
        EXPECT_EQ(Image(), op.redoes ? after : before)
            << op.name << ": redo; " << FirstDifference(Image(), op.redoes ? after : before);
        if (op.redoes) {
            UndoPerform(g); // back to the start for the next operation
            EXPECT_EQ(Image(), before) << op.name << ": second undo";
        }
    }
}

TEST_F(Undo, ARandomRunOfOperationsNeverLosesData) {
    Build();
    std::vector<Operation> ops = Operations();
    // A fixed seed makes a failing step repeatable. The operations are picked by random() %
    // ops.size() and further numbers are drawn on the way, so adding an operation changes the
    // whole run.
    std::mt19937 random(20261214);
    std::vector<uint8_t> start = Image();
    int32_t undone = 0;
    for (int step = 0; step < 300; ++step) {
        const Operation& op = ops[random() % ops.size()];
        if (!op.inRandomRun) continue;
        GraphicDeselectAll(g);
        // Deleted objects cannot be selected: a run that stays after a delete picks among the others.
        std::vector<int32_t> live;
        for (int32_t i : objects)
            if (!(Entry(i)->status & kStatusDeleted)) live.push_back(i);
        if (live.empty()) {
            UndoPerform(g); // bring the deleted objects back
            continue;
        }
        int32_t picked = 0;
        for (int32_t i : live)
            if (random() % 2) {
                Entry(i)->status |= kStatusSelected;
                ++picked;
            }
        // With no object picked by chance, the first live one is taken, and the count below is
        // raised from 0 to 1 to match.
        if (picked == 0) Entry(live[0])->status |= kStatusSelected;
        // A lock left by an earlier step would keep its object out of drags and transforms.
        // Clearing it before the image is taken keeps the unlocking out of the comparison.
        for (int32_t i : objects)
            Entry(i)->status &= ~kStatusLocked;
        g->selCount = std::max(picked, 1);
        GraphicUpdateSelection(g);
        std::vector<uint8_t> before = Image();
        op.run(*this);
        std::vector<uint8_t> after = Image();
        UndoPerform(g);
        ASSERT_EQ(Image(), before) << "step " << step << ": " << op.name << "; " << FirstDifference(Image(), before);
        UndoPerform(g);
        ASSERT_EQ(Image(), op.redoes ? after : before) << "step " << step << ": " << op.name;
        // Every second step stays undone, so the run goes on from states both before and after operations.
        if (op.redoes && random() % 2) {
            UndoPerform(g);
            ++undone;
        }
    }
    EXPECT_GT(undone, 0);
    EXPECT_NE(Image(), start);
}

TEST_F(Undo, ThreeHandleDragsOnOneObjectUndoInOneGo) {
    int32_t rect = Rect(10, 10, 40, 20);
    SelectOnly({rect});
    std::vector<uint8_t> before = Image();
    // Each drag records the object first, but the block saved by the first recording must survive
    // the next two, or undo would bring back a width of 50 or 60 instead of 40.
    for (float x : {60.0f, 70.0f, 80.0f}) {
        UndoRecordObject(g);
        GraphicDragObjectHandle(g, {x, 50}, rect, 12);
    }
    EXPECT_FLOAT_EQ(Frame(rect).w, 70);
    UndoPerform(g);
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(g->selIndex, rect);
    EXPECT_TRUE(Entry(rect)->status & kStatusSelected);
}

// Arrowed arcs stay square by the larger offset of each step of a drag, so no offset resizes them back: the step
// keeps their blocks, and undo and redo exchange them. A drag in several steps squares by more than its total.
TEST_F(Undo, AResizeOfArrowedArcsUndoesAndRedoesByteForByte) {
    struct Case {
        const char* what;
        uint32_t code;
        std::vector<FloatPoint> steps;
    };
    // In the third case each step squares by 10, so the arrowed arcs grow by 20, while the total
    // offset (10, 10) would square by only 10; an undo worked out from the total would miss the
    // start.
    const Case cases[] = {
        {"bottom right corner in two steps", 12, {{8, 4}, {12, 6}}},
        {"top left corner, the larger offset the smaller in size", 3, {{-6, -18}}},
        {"one axis after the other", 12, {{10, 0}, {0, 10}}},
        {"top right corner shrinking", 6, {{-4, 12}, {-2, 3}}},
    };
    auto arrowed = [&](float x, float y) {
        ObjNewArc(g, {x, y, 60, 60}, 0, 90, kFlagArrows);
        ObjUpdateBounds(g, Entry(Count()));
        return Count();
    };
    int32_t a = arrowed(100, 100), b = arrowed(300, 100);
    int32_t plain = Arc(500, 100, 80, 40, 0, 180); // the same kind, resized with them
    int32_t rect = Rect(10, 10, 40, 20);
    for (const Case& c : cases) {
        SelectOnly({a, b, plain, rect});
        // The drag's own kind is the arc. The rect is selected only as an object of another kind,
        // which is why the later check that the resized objects are selected again leaves it out.
        g->objKind = kKindArc;
        std::vector<uint8_t> before = Image();
        // Taken before the first step, while the arcs still have the bytes that undo must bring
        // back.
        std::vector<uint8_t> copies = UndoCopyResizeBlocks(g);
        FloatPoint total{};
        for (FloatPoint d : c.steps) {
            GraphicResizeSelection(g, d.x, d.y, c.code);
            total = {total.x + d.x, total.y + d.y};
        }
        GraphicNormalizeSelection(g);
        UndoRecordResize(g, total.x, total.y, c.code, copies);
        std::vector<uint8_t> after = Image();
        ASSERT_NE(after, before) << c.what;
        UndoPerform(g);
        EXPECT_EQ(Image(), before) << c.what << ": undo; " << FirstDifference(Image(), before);
        for (int32_t i : {a, b, plain})
            EXPECT_TRUE(Entry(i)->status & kStatusSelected) << c.what << ": the resized objects are selected again";
        UndoPerform(g);
        EXPECT_EQ(Image(), after) << c.what << ": redo; " << FirstDifference(Image(), after);
        UndoPerform(g);
        EXPECT_EQ(Image(), before) << c.what << ": second undo";
    }
}

TEST_F(Undo, MoveUndoesBackAndForth) {
    int32_t rect = Rect(10, 10, 40, 20);
    SelectOnly({rect});
    GraphicDragSelectionBy(g, 40, 0);
    UndoRecordMove(g, 40, 0, 0);
    EXPECT_FLOAT_EQ(g->dupOffset.x, 40); // the move counts towards the next Duplicate's offset
    UndoPerform(g);
    EXPECT_FLOAT_EQ(Frame(rect).x, 10);
    // The same call undoes and redoes: the kUndoUndone bit in the step's kind tells which turn is
    // next and changes with each call.
    EXPECT_TRUE(UndoCurrentAction(g)->kind & kUndoUndone);
    UndoPerform(g);
    EXPECT_FLOAT_EQ(Frame(rect).x, 50);
    EXPECT_FALSE(UndoCurrentAction(g)->kind & kUndoUndone);
}

TEST_F(Undo, LockingUndoesToUnlockedAndBack) {
    int32_t a = Rect(0, 0, 10, 10), b = Rect(20, 0, 10, 10), c = Rect(40, 0, 10, 10);
    SelectOnly({a, b, c});
    UndoRecordLockChange(g, true);
    for (int32_t i : {a, b, c})
        Entry(i)->status |= kStatusLocked;
    UndoPerform(g);
    for (int32_t i : {a, b, c})
        EXPECT_FALSE(Entry(i)->status & kStatusLocked) << i;
    EXPECT_EQ(UndoCurrentAction(g)->kind & 127, kUndoUnlock);
    UndoPerform(g);
    for (int32_t i : {a, b, c})
        EXPECT_TRUE(Entry(i)->status & kStatusLocked) << i;
}

TEST_F(Undo, UndoSwitchesToTheLayerOfTheStep) {
    int32_t rect = Rect(10, 10, 40, 20);
    SelectOnly({rect});
    g->layer = 2;
    // Only recorded, not carried out: what counts is that the step notes layer 2 and that undo
    // goes back there from layer 0.
    UndoRecordFlip(g, {0, 0}, 1);
    g->layer = 0;
    UndoPerform(g);
    EXPECT_EQ(g->layer, 2);
}

TEST_F(Undo, NothingStoredOnlyDeselectsAndNoBufferRecordsNothing) {
    int32_t rect = Rect(10, 10, 40, 20);
    SelectOnly({rect});
    std::vector<uint8_t> before = Image();
    UndoPerform(g);
    EXPECT_EQ(g->selCount, 0);
    EXPECT_FALSE(Entry(rect)->status & kStatusSelected);
    EXPECT_EQ(UndoCurrentAction(g), nullptr);

    // Without the buffer the recorders have nowhere to write and must do nothing, and UndoPerform
    // must leave the rect where it is.
    GraphicDisposeUndo(g);
    SelectOnly({rect});
    UndoRecordMove(g, 1, 1, 0);
    UndoRecordObject(g);
    UndoRecordLineStyle(g);
    EXPECT_EQ(UndoCurrentAction(g), nullptr);
    UndoPerform(g);
    EXPECT_FLOAT_EQ(Frame(rect).x, 10);
}

TEST_F(Undo, RestoringSkipsEntriesThatNoLongerExist) {
    int32_t rect = Rect(10, 10, 40, 20);
    SelectOnly({rect});
    UndoRecordLineStyle(g);
    // A damaged step naming an entry far beyond the index.
    uint8_t* data = DataBytes(g->undo) + kUndoDataAt;
    // The saved data starts with the entry number of the first object, here overwritten with 999
    // although the drawing has one entry. The number has to be checked before it serves as an
    // index.
    StoreU32(data, 999);
    Pen.lineWidth = 5;
    GraphicSetLineAttribute(g, 0, kLineAttrSize);
    // Taken after the width was set to 5, so the test expects the new width to stay: the damaged
    // record is passed over, not applied elsewhere.
    std::vector<uint8_t> before = Image();
    UndoPerform(g);
    EXPECT_EQ(Image(), before);
}

namespace {

uint32_t LayerUses(GraphicRecord* g, int32_t layer) {
    GraphicLayer* record = LayerRecord(g->layers, layer);
    // An EXPECT does not leave the function, so the null case is handled below as well, and a
    // missing layer counts as 0 uses.
    EXPECT_NE(record, nullptr);
    return record ? record->used : 0;
}

} // namespace

TEST_F(Undo, UndoOfAddedObjectsDeletesThemAndRedoBringsThemBack) {
    GraphicAddDefaultLayer(g);
    int32_t kept = Rect(10, 10, 40, 20);
    int32_t layer = ObjStatusLayer(Entry(kept)->status);
    uint32_t usesBefore = LayerUses(g, layer);
    GraphicDeselectAll(g);
    // Entries from a on are the additions: the rect, the group's head and its two members, so
    // Count() - a + 1 is 4.
    int32_t a = Rect(100, 10, 40, 20); // pasted objects come selected
    int32_t group = Group(2, 200, 200);
    SelectOnly({a, group});
    // The step is made from the selection, so exactly the added objects must be selected now; the
    // rect in kept is not, and undo leaves it alone.
    UndoRecordSelection(g);
    ASSERT_EQ(UndoCurrentAction(g)->kind, kUndoSelection);

    UndoPerform(g);
    for (int32_t i = a; i <= Count(); ++i)
        EXPECT_TRUE(Entry(i)->status & kStatusDeleted) << "entry " << i << ", members included";
    EXPECT_FALSE(Entry(kept)->status & kStatusDeleted);
    EXPECT_EQ(LayerUses(g, layer), usesBefore) << "the layer no longer counts the removed objects";

    UndoPerform(g);
    for (int32_t i = a; i <= Count(); ++i)
        EXPECT_FALSE(Entry(i)->status & kStatusDeleted) << "entry " << i;
    EXPECT_EQ(LayerUses(g, layer), usesBefore + uint32_t(Count() - a + 1)) << "every object counted once again";
    EXPECT_EQ(g->selCount, 2) << "the group's members are not selected on their own";
}

TEST_F(Undo, DeletingKeepsLockedObjectsAndUndoCountsEveryObjectOnItsLayerAgain) {
    GraphicAddDefaultLayer(g);
    int32_t a = Rect(10, 10, 40, 20);
    int32_t locked = Rect(100, 10, 40, 20);
    int32_t b = Line(0, 200, 80, 200);
    Entry(locked)->status |= kStatusLocked;
    int32_t layer = ObjStatusLayer(Entry(a)->status);
    uint32_t uses = LayerUses(g, layer);
    // The locked rect is selected too, so its survival is due to the lock alone. Two of the three
    // objects go, which takes 2 from the layer's count.
    SelectOnly({a, locked, b});
    std::vector<uint8_t> before = Image();
    UndoRecordDelete(g);
    SelectionDelete(g);
    EXPECT_TRUE(Entry(a)->status & kStatusDeleted);
    EXPECT_TRUE(Entry(b)->status & kStatusDeleted);
    EXPECT_FALSE(Entry(locked)->status & kStatusDeleted) << "locked objects are never deleted";
    EXPECT_EQ(LayerUses(g, layer), uses - 2);

    // Two rounds, because a count that goes wrong by one in an exchange may first show when the
    // step is undone and redone again.
    for (int round = 0; round < 2; ++round) {
        UndoPerform(g);
        EXPECT_EQ(Image(), before) << FirstDifference(Image(), before);
        EXPECT_EQ(LayerUses(g, layer), uses) << "round " << round;
        UndoPerform(g);
        EXPECT_EQ(LayerUses(g, layer), uses - 2) << "round " << round;
        EXPECT_FALSE(Entry(locked)->status & kStatusDeleted);
    }
}

TEST_F(Undo, DeletingABevelGivesTheCornerBackToTheLineItCut) {
    int32_t vertical = Line(100, 0, 100, 90); // ends 10 above the corner (100, 100)
    int32_t bevel = Line(100, 90, 110, 100);  // the cut corner
    int32_t locked = Line(100, 90, 100, 40);  // ends there too, but locked
    Entry(locked)->status |= kStatusLocked;
    SelectOnly({bevel});
    // Deleting the bevel reverses the bevel tool's cut. The line that meets it at (100, 90) is
    // vertical, so its end keeps x = 100 and takes y = 100 from the bevel's other end (110, 100).
    SelectionDelete(g);
    EXPECT_TRUE(Entry(bevel)->status & kStatusDeleted);
    EXPECT_FLOAT_EQ(Point(vertical, 1).y, 100) << "extended along its own axis to the corner";
    EXPECT_FLOAT_EQ(Point(vertical, 1).x, 100);
    EXPECT_FLOAT_EQ(Point(locked, 0).y, 90) << "locked lines are left alone";

    int32_t plain = Line(300, 0, 320, 0); // a short line that is no bevel changes nothing
    // It shares the end (300, 0) with the deleted line, as a cut line would, but that line is
    // horizontal and cut no corner, so the end stays.
    int32_t other = Line(300, 50, 300, 0);
    SelectOnly({plain});
    SelectionDelete(g);
    EXPECT_FLOAT_EQ(Point(other, 1).y, 0);
}

TEST_F(Undo, ATextEditStepPutsTheBlockBackAndReleasesItsTextWithTheNextStep) {
    int32_t text = Text(20, 400, 120, "Motor");
    SelectOnly({text});
    g->selIndex = text;
    std::vector<uint8_t> before = Image();
    // Saves the object's block and keeps the text apart from it: the block comes back with undo,
    // while the text lies in its own buffer, g->editText.
    UndoRecordTextEdit(g, ShortStringFrom("Motor"));
    ASSERT_NE(g->editText, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(DataBytes(g->editText)), DataLength(g->editText)), "Motor");
    GraphicTextSize(g, 30); // what the editor did to the object
    ASSERT_NE(Image(), before);
    UndoPerform(g);
    EXPECT_EQ(Image(), before) << FirstDifference(Image(), before);
    EXPECT_TRUE(Entry(text)->status & kStatusSelected);

    UndoRecordMove(g, 1, 1, 0);
    EXPECT_EQ(g->editText, nullptr) << "a new step drops the kept text";
}

TEST_F(Undo, AKeyOfTheRailEditorRecordsARailStepWhenTheRecorderIsInstalled) {
    int32_t rect = Rect(10, 10, 40, 20);
    SelectOnly({rect});
    g->selIndex = rect;
    // The hook is a global, so it is saved here and put back right after the key press. That
    // happens before the first ASSERT, which would leave the test on failure and skip the
    // restoring.
    WorkUndoRecorder saved = WorkUndoHook;
    UndoInstallHooks();
    (void)WorkKeyDown(g, Entry(rect), 0, 'a');
    WorkUndoHook = saved;
    ASSERT_NE(UndoCurrentAction(g), nullptr);
    EXPECT_EQ(UndoCurrentAction(g)->kind, kUndoRail);
    EXPECT_EQ(UndoCurrentAction(g)->index, rect);
}
