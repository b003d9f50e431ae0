// Duplicate, Lock and Unlock, the stacking order and Insert Date on a page's selection.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/object_items.h"
#include "editing/arrange.h"
#include "editing/selection_commands.h"
#include "editing/selection_delete.h"
#include "editing/undo.h"
#include "editing_testutil.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/selection.h"

namespace {

// Runs selection commands on a page of known size and checks index order, frames, status bits and
// stored texts afterwards. The commands read the status bits together with selCount, so a test
// that sets bits by hand recounts before it calls one. Objects lie in the index from back to
// front, and a group or symbol is a run from its head through its members to an end mark. Deleted
// entries stay in the index with a status bit, which is why results after an undo are counted with
// Undeleted and not with Count.
struct SelectionCommands : EditFixture {
    void SetUp() override {
        EditFixture::SetUp();
        g->draw = {40, 40, 1920, 1320};
    }
    // The block offsets of the entries in index order: who stands where after a reorder.
    std::vector<uint32_t> Order() {
        // An offset stays with its object when the index entries are moved, so it serves as the
        // object's identity across a reorder.
        std::vector<uint32_t> out;
        for (int32_t i = 1; i <= Count(); ++i)
            out.push_back(Entry(i)->offset);
        return out;
    }
    int32_t Undeleted() {
        int32_t n = 0;
        for (int32_t i = 1; i <= Count(); ++i)
            if (!(Entry(i)->status & kStatusDeleted)) ++n;
        return n;
    }
};

// Deselect All leaves nothing selected, however the selection came about: the one object selected last (cleared
// without a walk over the page, with the members of its group), or anything else, which the walk clears.
TEST_F(SelectionCommands, DeselectAllLeavesNothingSelected) {
    int32_t r1 = Rect(100, 100, 40, 20), r2 = Rect(300, 100, 40, 20);
    int32_t symbol = Symbol(500, 100, 40, 40, 0xD01, {{500, 100}});
    struct Case {
        const char* what;
        std::function<void()> select;
    } cases[] = {
        {"one object clicked", [&] { GraphicClickSelect(g, r2); }},
        {"a symbol whose members carry the bit too",
         [&] {
             SelectOnly({symbol});
             GraphicSelectGroups(g);
         }},
        {"one left of two, the one selected last deselected",
         [&] {
             // One object is left, but it isn't the one selected last, so clearing just the last
             // selected object would miss it.
             SelectOnly({r1, r2});
             ObjDeselect(g, Entry(r2));
         }},
        {"two objects",
         [&] {
             SelectOnly({r1, symbol});
         }},
        {"everything", [&] { GraphicSelectAll(g); }},
    };
    for (const Case& c : cases) {
        c.select();
        // Without a selection at this point the checks below would pass even if Deselect All did
        // nothing.
        ASSERT_GT(g->selCount, 0) << c.what;
        GraphicDeselectAll(g);
        EXPECT_EQ(g->selCount, 0) << c.what;
        for (int32_t i = 1; i <= Count(); ++i)
            EXPECT_FALSE(Entry(i)->status & kStatusSelected) << c.what << ", entry " << i;
    }
}

TEST_F(SelectionCommands, DuplicatePlacesSelectedCopiesOnTopByTheOffsetAndOneUndoRemovesThem) {
    // The page runs from 40 to 1960 across and from 40 to 1360 down. A rectangle at 1900 with
    // width 60 ends at 1960, so a copy 20 to the right would leave the page and goes to the left
    // instead. In the same way 1320 + 40 = 1360 sends the copy upwards.
    struct Case {
        const char* what;
        FloatRect rect;
        FloatPoint offset;
    } cases[] = {
        {"in the middle: right and down", {500, 500, 100, 50}, {20, 20}},
        {"at the right edge: to the left", {1900, 500, 60, 50}, {-20, 20}},
        {"at the bottom edge: upwards", {500, 1320, 100, 40}, {20, -20}},
    };
    for (const Case& c : cases) {
        // A new page for each case makes the source entry 1 and its copy entry 2, and keeps an
        // earlier offset or undo step from reaching into the next case.
        TearDown();
        SetUp();
        int32_t source = Rect(c.rect.x, c.rect.y, c.rect.w, c.rect.h);
        SelectOnly({source});
        GraphicDuplicateSelection(g, 0);
        ASSERT_EQ(Count(), 2) << c.what;
        EXPECT_FALSE(Entry(1)->status & kStatusSelected) << c.what;
        EXPECT_TRUE(Entry(2)->status & kStatusSelected) << c.what;
        FloatRect copy = Frame(2);
        EXPECT_FLOAT_EQ(copy.x - c.rect.x, c.offset.x) << c.what;
        EXPECT_FLOAT_EQ(copy.y - c.rect.y, c.offset.y) << c.what;
        UndoPerform(g);
        EXPECT_EQ(Undeleted(), 1) << c.what;
    }
}

TEST_F(SelectionCommands, DuplicateRepeatsTheOffsetAndCopiesAreUnlocked) {
    int32_t source = Rect(500, 500, 100, 50);
    Entry(source)->status |= kStatusLocked;
    SelectOnly({source});
    GraphicDuplicateSelection(g, 0);
    // The first copy is selected, so it is the source now: x goes from 500 over 520 to 540.
    GraphicDuplicateSelection(g, 0);
    ASSERT_EQ(Count(), 3);
    EXPECT_FLOAT_EQ(Frame(3).x, 540.0f);
    EXPECT_FLOAT_EQ(Frame(3).y, 540.0f);
    EXPECT_FALSE(Entry(2)->status & kStatusLocked);
    EXPECT_FALSE(Entry(3)->status & kStatusLocked);
}

TEST_F(SelectionCommands, ADuplicatedSymbolCarriesNoDesignation) {
    int32_t head = Symbol(300, 300, 100, 60, 0xC01);
    // A designation field before the end mark, the remark field of the builder stays as it is.
    int32_t end = Count();
    // The new field is appended behind the end mark, outside the symbol's run. Swapping the two
    // entries brings it inside: index end then holds the field and the last index holds the end
    // mark. Both entries are copied by value first, because the first assignment overwrites one of
    // them.
    FieldItemHead ken{0xC1, 0, {300, 280, 30, 10}, 0, 0};
    ObjNewField(g, ken, ShortStringFrom("-K1"), FourCC("sKen"), 0);
    ObjectEntry kenEntry = *Entry(Count());
    ObjectEntry endEntry = *Entry(end);
    *Entry(end) = kenEntry;
    *Entry(Count()) = endEntry;
    ObjUpdateBounds(g, Entry(end));
    int32_t before = Count();
    SelectOnly({head});
    GraphicDuplicateSelection(g, 0);
    // Just the head was selected, yet the whole run from head to end mark is doubled. The copies
    // fill the indexes from before + 1 on, with the copied head first.
    ASSERT_EQ(Count(), 2 * before);
    for (int32_t i = before + 1; i <= Count(); ++i) {
        uint8_t* item = Main(i);
        uint32_t kind = ObjStatusKind(Entry(i)->status);
        if (kind == 0xC1) {
            EXPECT_EQ(SymFieldStoredText(item).length, 0) << "designation of the copy";
        }
        if (kind == 0xCD) {
            EXPECT_EQ(ShortStringToStd(SymFieldStoredText(item)), "note") << "remark of the copy";
        }
    }
    EXPECT_EQ(ShortStringToStd(SymFieldStoredText(Main(end))), "-K1") << "the source keeps its designation";
    EXPECT_TRUE(Entry(before + 1)->status & kStatusSelected);
    EXPECT_FALSE(Entry(head)->status & kStatusSelected);
}

TEST_F(SelectionCommands, LockTakesTheGroupAlongAndLockedObjectsSurviveDelete) {
    int32_t rect = Rect(100, 100, 50, 50);
    int32_t group = Group(2, 300, 300);
    SelectOnly({rect, group});
    // As Object > Lock and Unlock do.
    UndoRecordLockChange(g, true);
    // The lock change is recorded before it is made, here and for Unlock below. The rectangle and
    // the group head are selected, but the members and the end mark must get the bit too.
    GraphicLockSelection(g);
    for (int32_t i = 1; i <= Count(); ++i)
        EXPECT_TRUE(Entry(i)->status & kStatusLocked) << i;
    // Delete has to leave the selection as it is, because Unlock below works on the same selected
    // objects.
    GraphicDeleteSelection(g, 0);
    EXPECT_EQ(Undeleted(), Count());
    EXPECT_TRUE(Entry(rect)->status & kStatusSelected);
    UndoRecordLockChange(g, false);
    GraphicUnlockSelection(g);
    for (int32_t i = 1; i <= Count(); ++i)
        EXPECT_FALSE(Entry(i)->status & kStatusLocked) << i;
    // One undo takes back just the last recorded step, the Unlock, so the rectangle is locked
    // again.
    UndoPerform(g);
    EXPECT_TRUE(Entry(rect)->status & kStatusLocked) << "undo of Unlock locks again";
}

TEST_F(SelectionCommands, StackingMovesGroupsWholeAndKeepsTheSelectionsOrder) {
    // a, b, group (head, two members, end), c
    int32_t a = Rect(10, 10, 5, 5);
    int32_t b = Rect(20, 10, 5, 5);
    int32_t group = Group(2, 100, 100);
    int32_t c = Rect(30, 10, 5, 5);
    // The entries are a = 1, b = 2, the group 3 to 6 and c = 7. The expected orders use the
    // offsets of this first page, so the loop below must make the same objects in the same
    // sequence on its new pages to get equal offsets.
    const std::vector<uint32_t> start = Order();
    auto at = [&](int32_t i) { return start[size_t(i - 1)]; };
    const uint32_t A = at(a), B = at(b), H = at(group), M1 = at(group + 1), M2 = at(group + 2), E = at(group + 3),
                   Cc = at(c);
    struct Case {
        const char* what;
        std::vector<int32_t> selected;
        int32_t command;
        std::vector<uint32_t> order;
    } cases[] = {
        {"to front", {a}, 0, {B, H, M1, M2, E, Cc, A}},
        {"forward past a whole group", {b}, 1, {A, H, M1, M2, E, B, Cc}},
        {"forward: the top run stays", {c}, 1, {A, B, H, M1, M2, E, Cc}},
        {"backward past a whole group", {c}, 2, {A, B, Cc, H, M1, M2, E}},
        {"to back keeps the order", {b, c}, 3, {B, Cc, A, H, M1, M2, E}},
        {"a group to front", {group}, 0, {A, B, Cc, H, M1, M2, E}},
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        Rect(10, 10, 5, 5);
        Rect(20, 10, 5, 5);
        Group(2, 100, 100);
        Rect(30, 10, 5, 5);
        GraphicDeselectAll(g);
        for (int32_t i : k.selected)
            Entry(i)->status |= kStatusSelected;
        // The bits were set directly on the entries, so the selection count has to be brought in
        // line before a command uses it.
        GraphicRecountSelection(g);
        // The Object menu's stacking commands.
        void (*const commands[])(GraphicRecord*) = {GraphicBringToFront, GraphicBringForward, GraphicSendBackward,
                                                    GraphicSendToBack};
        // The command number of a case is the position in this table: 0 to front, 1 forward, 2
        // backward, 3 to back.
        commands[k.command](g);
        EXPECT_EQ(Order(), k.order) << k.what;
    }
}

TEST_F(SelectionCommands, InsertDateAddsTodaysDateInTheDrawingsFormatAsOneStep) {
    g->dateFormat = 3;
    Rect(10, 10, 5, 5);
    SelectOnly({1});
    DateInsert(g);
    ASSERT_EQ(Count(), 2);
    ShortString expected;
    DateFormatText(expected, DateGetToday(), 3);
    const uint8_t* item = Main(2);
    TextItemHead head;
    // The item is raw bytes, so its head is copied out. The text follows the head without a
    // terminator in use here; its length comes from the head.
    std::memcpy(&head, item, sizeof head);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(item) + sizeof head, size_t(head.length)),
              ShortStringToStd(expected));
    EXPECT_FALSE(Entry(1)->status & kStatusSelected);
    EXPECT_TRUE(Entry(2)->status & kStatusSelected);
    UndoPerform(g);
    EXPECT_EQ(Undeleted(), 1);
}

} // namespace
