// Rearranging the selection: natural size of pictures and symbols, grid alignment, distribution, stacking order and
// locking, each with the undo step the Object menu records around it.
#include "editing/arrange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/graphic_extension.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "editing/transform.h"
#include "editing/undo.h"
#include "editing_testutil.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "support/overrides.h"

namespace {

// Takes the place of the hook that reports a moved symbol, so the moves in these tests stay within
// the drawing.
void IgnoreMove(GraphicRecord*, QDPoint, uint32_t) {}

// Builds on the editing fixture, whose drawing `g` and object helpers it uses. It adds a grid, an
// origin and objects with a natural size, which the rearranging functions measure against.
struct Arrange : EditFixture {
    Override<SymRefMoveToFn> hook_{SymRefMoveToHook, IgnoreMove};

    void SetUp() override {
        // Has to come first: the lines after it write into the drawing `g`.
        EditFixture::SetUp();
        g->grid = 40;
        g->null = {0, 0};
    }
    FloatPoint Origin(int32_t i) {
        FloatRect r = Frame(i);
        return {r.x, r.y};
    }
    // The symbol's reference point (item 98 of its body, the entry after its head).
    FloatPoint Reference(int32_t head) { return ItemPointAt(ItemOf(head + 1, kItemSymRefPt), 0); }
    // A picture whose extension is a PNG of the pixel size, placed at the frame.
    int32_t Picture(FloatRect frame, uint32_t pixelsW, uint32_t pixelsH) {
        // Just enough of a PNG to read its size: 8 signature bytes, the length 13, the chunk name,
        // 13 data bytes and a checksum left at zero make 33. Width and height start at bytes 16
        // and 20, highest byte first.
        uint8_t png[33] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        for (int k = 0; k < 4; ++k) {
            png[16 + k] = uint8_t(pixelsW >> (24 - 8 * k));
            png[20 + k] = uint8_t(pixelsH >> (24 - 8 * k));
        }
        int32_t ext = GraphicExtAdd(g, png, int32_t(sizeof png), kExtPng);
        PictItem item{};
        item.code = 0x8AC;
        item.size = sizeof(PictItem);
        item.frame = frame;
        item.type = kExtPng;
        item.extension = uint32_t(ext);
        ObjNewPict(g, item, 0);
        // The new picture is the last entry, so `Count()` is both the entry to refresh and the
        // number returned.
        ObjUpdateBounds(g, Entry(Count()));
        return Count();
    }
    // Gives the body of the symbol at head a drawing stream extension whose bounds are w x h.
    void GiveDrawing(int32_t head, float w, float h) {
        uint8_t stream[32] = {};
        // The natural size is stored as four floats from byte 16 of the stream. A symbol whose
        // body is larger than this counts as enlarged.
        float bounds[4] = {0, 0, w, h};
        std::memcpy(stream + 16, bounds, sizeof bounds);
        int32_t ext = GraphicExtAdd(g, stream, int32_t(sizeof stream), kExtStream);
        // The body is the entry after the symbol's head and refers to the stream by its extension
        // number.
        ItemSetU32(Main(head + 1), offsetof(SymbItem, extension), uint32_t(ext));
    }
};

} // namespace

TEST_F(Arrange, AlignToGridSnapsHalvesAwayFromZeroFromTheUserOrigin) {
    // On a grid of 40, 57 is 1.425 steps and goes to 40, while 60 is 1.5 steps and goes to 80; -60
    // mirrors it to -80. With the origin at 10, 57 lies 47 away, which snaps to 40 and gives 50.
    struct Case {
        FloatPoint origin;
        FloatRect rect;
        FloatPoint expected;
    } cases[] = {
        {{0, 0}, {57, 19, 30, 30}, {40, 0}},
        {{0, 0}, {60, 20, 30, 30}, {80, 40}},
        {{0, 0}, {-60, -20, 30, 30}, {-80, -40}},
        {{10, 5}, {57, 19, 30, 30}, {50, 5}},
    };
    for (const Case& c : cases) {
        g->null = c.origin;
        int32_t r = Rect(c.rect.x, c.rect.y, c.rect.w, c.rect.h);
        SelectOnly({r});
        EXPECT_EQ(GraphicAlignToGrid(g), 1);
        EXPECT_EQ(Origin(r).x, c.expected.x) << c.rect.x << " from " << c.origin.x;
        EXPECT_EQ(Origin(r).y, c.expected.y) << c.rect.y << " from " << c.origin.y;
        EXPECT_EQ(Frame(r).w, c.rect.w) << "the size stays";
    }
}

TEST_F(Arrange, AlignToGridSnapsEveryPointOfALineButMovesAPathWhole) {
    // Each end snaps by itself: 101 is 2.525 steps and goes to 120, 59 is 1.475 steps and goes to
    // 40. The line may thus change its slope and length.
    int32_t line = Line(19, 21, 101, 59);
    // The first point decides for the whole path: (57, 19) goes to (40, 0), an offset of -17 and
    // -19. So 97 becomes 80 and the last y, 80, becomes 61.
    int32_t path = Path({{57, 19}, {97, 39}, {120, 80}});
    int32_t locked = Rect(57, 19, 10, 10);
    Entry(locked)->status |= kStatusLocked;
    SelectOnly({line, path, locked});
    GraphicAlignToGrid(g);
    EXPECT_EQ(Point(line, 0).x, 0);
    EXPECT_EQ(Point(line, 0).y, 40);
    EXPECT_EQ(Point(line, 1).x, 120);
    EXPECT_EQ(Point(line, 1).y, 40);
    EXPECT_EQ(Point(path, 0).x, 40);
    EXPECT_EQ(Point(path, 0).y, 0);
    EXPECT_EQ(Point(path, 1).x, 80) << "the path keeps its shape";
    EXPECT_EQ(Point(path, 2).y, 61);
    EXPECT_EQ(Origin(locked).x, 57) << "a locked object stays";
}

TEST_F(Arrange, OnAPageASymbolMovesWholeByItsReferencePoint) {
    int32_t head = Symbol(103, 203, 40, 60, 0x100, {{103, 213}});
    // Measured rather than written down, so the expected move follows from wherever the symbol
    // helper puts the point. The body, label and pin are the entries after the head, in this
    // order.
    FloatPoint reference = Reference(head);
    FloatRect body = Frame(head + 1), note = Frame(head + 2), pin = Frame(head + 3);
    // A pin keeps its point in one of two item kinds, so the test takes whichever is there.
    FloatPoint pinPoint = ItemPointAt(ItemOf(head + 3, kItemAnsPnt) ? ItemOf(head + 3, kItemAnsPnt)
                                                                      : ItemOf(head + 3, kItemAnsRefPt),
                                      0);
    SelectOnly({head});
    GraphicAlignToGrid(g);
    FloatPoint moved = Reference(head);
    EXPECT_EQ(moved.x, GeoSnap(reference.x, 40));
    EXPECT_EQ(moved.y, GeoSnap(reference.y, 40));
    float dx = moved.x - reference.x, dy = moved.y - reference.y;
    // If the point already lay on the grid, the offset would be zero and all comparisons below
    // would hold without any move.
    ASSERT_TRUE(dx != 0 || dy != 0);
    EXPECT_EQ(Frame(head + 1).x, body.x + dx);
    EXPECT_EQ(Frame(head + 1).y, body.y + dy);
    EXPECT_EQ(Frame(head + 2).x, note.x + dx) << "the label field follows by the same offset";
    EXPECT_EQ(Frame(head + 3).y, pin.y + dy);
    FloatPoint pinAfter = ItemPointAt(ItemOf(head + 3, kItemAnsPnt) ? ItemOf(head + 3, kItemAnsPnt)
                                                                      : ItemOf(head + 3, kItemAnsRefPt),
                                      0);
    EXPECT_EQ(pinAfter.x, pinPoint.x + dx) << "and so does the connection point";
}

TEST_F(Arrange, DistributeSpreadsFirstPointsInIndexOrder) {
    struct Case {
        int32_t axes;
        FloatPoint expected[3];
    } cases[] = {
        {1, {{0, 0}, {35, 0}, {70, 0}}},
        {2, {{0, 0}, {0, 15}, {0, 30}}},
        {3, {{0, 0}, {35, 15}, {70, 30}}},
    };
    for (const Case& c : cases) {
        // Objects of earlier rows stay in the drawing but are no longer selected, so they count
        // neither for the box nor for the steps.
        int32_t a = Rect(0, 10, 5, 5), b = Rect(70, 0, 5, 5), d = Rect(20, 30, 5, 5);
        SelectOnly({a, b, d});
        EXPECT_EQ(GraphicDistribute(g, c.axes), 3);
        int32_t objects[] = {a, b, d};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Origin(objects[k]).x, c.expected[k].x) << "axes " << c.axes << " object " << k;
            EXPECT_EQ(Origin(objects[k]).y, c.expected[k].y) << "axes " << c.axes << " object " << k;
        }
    }
}

TEST_F(Arrange, DistributeMovesLinesAndGroupsWhole) {
    int32_t line = Line(0, 0, 10, 10);
    int32_t group = Group(2, 100, 50);
    int32_t rect = Rect(200, 0, 5, 5);
    SelectOnly({line, group, rect});
    FloatRect member = Frame(group + 2);
    // The group counts as one object, which makes three. The box runs from x 0 to 200, so the
    // middle place is 100, where the group already stands. With y lined up on 0, it rises by 50.
    ASSERT_EQ(GraphicDistribute(g, 1), 3);
    EXPECT_EQ(Point(line, 1).x, 10) << "a line keeps its shape";
    EXPECT_EQ(Point(line, 1).y, 10);
    EXPECT_EQ(Frame(group + 2).x, member.x) << "the group's head was already at x 100";
    EXPECT_EQ(Frame(group + 2).y, member.y - 50) << "the whole group moved to the top edge";
    EXPECT_EQ(Origin(rect).x, 200);
}

TEST_F(Arrange, DistributeWithTwoOrFiftyOneObjectsDoesNothing) {
    for (int n : {2, 51}) {
        // A new drawing for each count: leftovers of the first round would spoil the numbering and
        // the selection of the second.
        GraphicDispose(g);
        g = GraphicCreatePage(1, 0);
        g->page = {0, 0, 2000, 1400};
        for (int k = 0; k < n; ++k)
            Rect(float(7 * k), float(k % 3), 5, 5);
        for (int k = 1; k <= n; ++k)
            Entry(k)->status |= kStatusSelected;
        // The status bits are set by hand here, so the drawing's own count of selected objects has
        // to be kept in step.
        g->selCount = n;
        std::vector<uint8_t> before = Image();
        // The count still reports what is selected; the refusal shows in the 0 returned by the
        // distribution and in the untouched bytes.
        EXPECT_EQ(GraphicDistributeCount(g), n);
        EXPECT_EQ(GraphicDistribute(g, 3), 0) << n << " objects";
        EXPECT_EQ(Image(), before) << n << " objects";
    }
}

TEST_F(Arrange, TheDistributionBoxDoesNotDependOnTheIndexOrder) {
    // The first object in the index lies furthest right. The box must still run from 0 to 70, and
    // places are handed out by index, not by position, so `a` crosses to the left edge.
    int32_t a = Rect(70, 0, 5, 5), b = Rect(0, 10, 5, 5), d = Rect(20, 30, 5, 5);
    SelectOnly({a, b, d});
    GraphicDistribute(g, 1);
    EXPECT_EQ(Origin(a).x, 0) << "the first in the index goes to the left edge";
    EXPECT_EQ(Origin(b).x, 35);
    EXPECT_EQ(Origin(d).x, 70);
}

TEST_F(Arrange, OriginalSizeGivesAPictureOneUnitPerPixelOrItsPhysicalSizeWithOption) {
    int32_t pict = Picture({10, 20, 36, 18}, 72, 36);
    SelectOnly({pict});
    EXPECT_EQ(GraphicOriginalSize(g), 1);
    EXPECT_EQ(Frame(pict).w, 72);
    EXPECT_EQ(Frame(pict).h, 36);
    EXPECT_EQ(Frame(pict).x, 10) << "the origin stays";
    // The return value counts changed objects, so a second run over the same picture yields 0.
    EXPECT_EQ(GraphicOriginalSize(g), 0) << "a picture at its natural size is left alone";
    WinScriptModifiers(WinModOption);
    // Units per inch of the drawing. With the Option key a pixel counts as 1/72 inch: 72 pixels
    // give 101.6 and 36 pixels give 50.8.
    g->res = 101.6f;
    GraphicOriginalSize(g);
    EXPECT_FLOAT_EQ(Frame(pict).w, 101.6f) << "72 pixels are one inch";
    EXPECT_FLOAT_EQ(Frame(pict).h, 50.8f);
}

TEST_F(Arrange, OriginalSizeShrinksAnEnlargedSymbolAboutItsReferencePoint) {
    int32_t head = Symbol(100, 200, 80, 120, 0x100, {{100, 220}});
    // The body is 80 x 120 and its drawing 40 x 60, so the factor is 0.5. Everything in the symbol
    // is scaled about the reference point, the label's place and width included.
    GiveDrawing(head, 40, 60);
    FloatPoint r = Reference(head);
    FloatRect body = Frame(head + 1), note = Frame(head + 2);
    SelectOnly({head});
    EXPECT_EQ(GraphicOriginalSize(g), 1);
    EXPECT_FLOAT_EQ(Frame(head + 1).w, 40);
    EXPECT_FLOAT_EQ(Frame(head + 1).h, 60);
    EXPECT_FLOAT_EQ(Frame(head + 1).x, r.x + (body.x - r.x) * 0.5f);
    EXPECT_FLOAT_EQ(Frame(head + 2).x, r.x + (note.x - r.x) * 0.5f) << "the label field follows";
    EXPECT_FLOAT_EQ(Frame(head + 2).w, note.w * 0.5f);
    EXPECT_EQ(Reference(head).x, r.x) << "the reference point stays";
}

TEST_F(Arrange, EachRearrangementUndoesAndRedoesExactly) {
    struct Case {
        const char* what;
        int32_t (*run)(GraphicRecord*);
    } cases[] = {
        {"align", [](GraphicRecord* r) { return GraphicAlignToGrid(r); }},
        {"distribute", [](GraphicRecord* r) { return GraphicDistribute(r, 3); }},
        {"original size", [](GraphicRecord* r) { return GraphicOriginalSize(r); }},
    };
    // Every round starts from a fresh drawing in which each command has something to do: the
    // objects lie off the grid, there are three of them, and both the symbol and the picture
    // differ from their natural size.
    for (const Case& c : cases) {
        GraphicDispose(g);
        g = GraphicCreatePage(1, 0);
        g->page = {0, 0, 2000, 1400};
        g->grid = 40;
        int32_t head = Symbol(103, 203, 80, 120, 0x100, {{103, 223}});
        GiveDrawing(head, 40, 60);
        int32_t line = Line(13, 7, 91, 45);
        int32_t pict = Picture({301, 7, 36, 18}, 72, 36);
        SelectOnly({head, line, pict});
        std::vector<uint8_t> before = Image();
        // Recorded before the change, since the undo step has to hold the old state.
        UndoRecordBlocks(g);
        ASSERT_GT(c.run(g), 0) << c.what;
        std::vector<uint8_t> after = Image();
        // Without a visible change the undo check below would pass even if the undo did nothing.
        ASSERT_NE(after, before) << c.what;
        UndoPerform(g);
        EXPECT_EQ(Image(), before) << c.what << ": " << FirstDifference(Image(), before);
        // A second call after an undo redoes the step, so the two calls swap the drawing between
        // both states.
        UndoPerform(g);
        EXPECT_EQ(Image(), after) << c.what << " redone: " << FirstDifference(Image(), after);
    }
}

TEST_F(Arrange, StackingOrderMovesTheSelectionWithItsGroupMembers) {
    struct Case {
        void (*run)(GraphicRecord*);
        // The rect with x 2 is second in the index. One step back already takes it to the front of
        // the index, which is why the last two commands give the same order.
        std::vector<int> order; // the rects' x (1 to 4) in index order afterwards; 9 is the group
    } cases[] = {
        {GraphicBringToFront, {1, 3, 4, 9, 2}},
        {GraphicBringForward, {1, 3, 2, 4, 9}},
        {GraphicSendBackward, {2, 1, 3, 4, 9}},
        {GraphicSendToBack, {2, 1, 3, 4, 9}},
    };
    for (const Case& c : cases) {
        GraphicDispose(g);
        g = GraphicCreatePage(1, 0);
        g->page = {0, 0, 2000, 1400};
        for (int k = 1; k <= 4; ++k)
            Rect(float(k), 0, 5, 5);
        int32_t group = Group(2, 9, 100);
        SelectOnly({2});
        c.run(g);
        std::vector<int> order;
        for (int32_t i = 1; i <= Count(); ++i) {
            uint8_t kind = ObjStatusKind(Entry(i)->status);
            if (kind == kKindBegGroup) {
                order.push_back(9);
                // Skips the two members and the group's end, so that a group counts as one place
                // in the order.
                i += 3;
            } else {
                order.push_back(int(Frame(i).x));
            }
        }
        EXPECT_EQ(order, c.order);
        (void)group;
    }
    // A selected group passes the object after it whole.
    GraphicDispose(g);
    g = GraphicCreatePage(1, 0);
    // The group takes entries 1 to 4 and the rect entry 5. Afterwards the rect comes first and the
    // group fills 2 to 5, with its members still between head and end.
    int32_t group = Group(2, 9, 100);
    int32_t rect = Rect(1, 0, 5, 5);
    SelectOnly({group});
    // The order: each entry's status (without the selection) and block. Group ends have no bounds of their own.
    auto order = [&] {
        // Status and offset are packed into one number per entry, so two orders are equal only if
        // the same blocks stand in the same places.
        std::vector<uint64_t> out;
        for (int32_t i = 1; i <= Count(); ++i)
            out.push_back(uint64_t(Entry(i)->status & ~kStatusSelected) << 32 | Entry(i)->offset);
        return out;
    };
    std::vector<uint64_t> before = order();
    UndoRecordOrderFront(g);
    GraphicBringForward(g);
    EXPECT_EQ(ObjStatusKind(Entry(1)->status), kKindRect);
    EXPECT_EQ(ObjStatusKind(Entry(2)->status), kKindBegGroup);
    EXPECT_EQ(ObjStatusKind(Entry(5)->status), kKindGroupEnd);
    EXPECT_TRUE(Entry(2)->status & kStatusSelected);
    EXPECT_FALSE(Entry(3)->status & kStatusSelected) << "members are not left selected";
    UndoPerform(g);
    EXPECT_EQ(order(), before);
    (void)rect;
}

TEST_F(Arrange, LockAndUnlockReachTheGroupMembers) {
    int32_t group = Group(2, 0, 0);
    int32_t rect = Rect(50, 50, 5, 5);
    // Makes the members differ beforehand, so an undo that unlocked everything would be caught: it
    // has to restore each entry's own earlier state.
    Entry(group + 2)->status |= kStatusLocked; // one member is locked already
    SelectOnly({group, rect});
    UndoRecordLockChange(g, true);
    // The result counts the two selected objects, while five entries are locked: the group's head,
    // two members, its end, and the rect.
    EXPECT_EQ(GraphicLockSelection(g), 2);
    for (int32_t i = 1; i <= Count(); ++i)
        EXPECT_TRUE(Entry(i)->status & kStatusLocked) << i;
    UndoPerform(g);
    EXPECT_TRUE(Entry(group + 2)->status & kStatusLocked) << "the member locked before stays locked";
    for (int32_t i = 1; i <= Count(); ++i)
        if (i != group + 2) {
            EXPECT_FALSE(Entry(i)->status & kStatusLocked) << i << ": the undo unlocks the members too";
        }
    UndoPerform(g);
    for (int32_t i = 1; i <= Count(); ++i)
        EXPECT_TRUE(Entry(i)->status & kStatusLocked) << i << ": and the redo locks them again";
    // Goes back to the unlocked state, so that the locking and unlocking below start afresh.
    UndoPerform(g);
    SelectOnly({group, rect});
    GraphicLockSelection(g);
    EXPECT_EQ(GraphicUnlockSelection(g), 2);
    EXPECT_FALSE(Entry(group + 1)->status & kStatusLocked);
}
