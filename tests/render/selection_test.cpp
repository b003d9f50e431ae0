// Click, Shift-click, Select All, Deselect All and marquee selection; groups and wire nets.
#include <gtest/gtest.h>

#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/pen_state.h"
#include "page_elements_testutil.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/selection.h"

namespace {

struct Selection : PageFixture {
    void SetUp() override {
        PageFixture::SetUp();
        WinScriptModifiers(0);
    }
    void TearDown() override {
        WinScriptModifiers(-1);
        PageFixture::TearDown();
    }
    // n rects 10 apart along x, each 5 x 5, with their bounds.
    void Rects(int n) {
        for (int i = 0; i < n; ++i) {
            ObjNewRect(g, float(10 * i), 0, 5, 5, 0);
            ObjUpdateBounds(g, Last());
        }
    }
    bool Selected(int i) { return Entry(i)->status & kStatusSelected; }
};

} // namespace

TEST_F(Selection, ClicksWithAndWithoutShift) {
    Rects(3);
    EXPECT_EQ(GraphicClickSelect(g, 2), 1);
    EXPECT_EQ(g->selCount, 1);
    EXPECT_EQ(g->selIndex, 2);

    WinScriptModifiers(WinModShift);
    EXPECT_EQ(GraphicClickSelect(g, 3), 1); // Shift adds
    EXPECT_EQ(g->selCount, 2);

    WinScriptModifiers(0);
    EXPECT_EQ(GraphicClickSelect(g, 2), 1); // a click on a selected element keeps the others
    EXPECT_TRUE(Selected(3));
    EXPECT_EQ(g->selCount, 2);

    WinScriptModifiers(WinModShift);
    EXPECT_EQ(GraphicClickSelect(g, 2), 0); // Shift toggles only that one
    EXPECT_FALSE(Selected(2));
    EXPECT_TRUE(Selected(3));
    EXPECT_EQ(g->selCount, 1);
    EXPECT_EQ(g->selBounds.left, Entry(3)->left);

    EXPECT_EQ(GraphicClickSelect(g, 99), 0); // no such entry: nothing changes
    EXPECT_EQ(g->selCount, 1);
}

TEST_F(Selection, BoundsAreTheUnionOfTheSelectedOnEverySide) {
    // Each side's extreme comes from a different rect; the unselected third lies beyond all four.
    ObjNewRect(g, 0, 20, 5, 5, 0);
    ObjUpdateBounds(g, Last());
    ObjNewRect(g, 30, 0, 10, 40, 0);
    ObjUpdateBounds(g, Last());
    ObjNewRect(g, -50, -50, 200, 200, 0);
    ObjUpdateBounds(g, Last());
    ObjNewRect(g, 10, 30, 5, 30, 0);
    ObjUpdateBounds(g, Last());
    GraphicClickSelect(g, 1);
    WinScriptModifiers(WinModShift);
    GraphicClickSelect(g, 2);
    GraphicClickSelect(g, 4);
    ASSERT_EQ(g->selCount, 3);
    GraphicUpdateSelection(g);
    EXPECT_EQ(g->selBounds.left, Entry(1)->left);
    EXPECT_EQ(g->selBounds.top, Entry(2)->top);
    EXPECT_EQ(g->selBounds.right, Entry(2)->right);
    EXPECT_EQ(g->selBounds.bottom, Entry(4)->bottom);
    // The sides come from different rects, so a mixed-up side shows.
    EXPECT_LT(Entry(1)->left, Entry(4)->left);
    EXPECT_LT(Entry(2)->top, Entry(1)->top);
    EXPECT_GT(Entry(4)->bottom, Entry(2)->bottom);

    // Dropping the rect that gave the bottom and right shrinks those sides only.
    GraphicClickSelect(g, 2);
    GraphicUpdateSelection(g);
    EXPECT_EQ(g->selBounds.left, Entry(1)->left);
    EXPECT_EQ(g->selBounds.top, Entry(1)->top);
    EXPECT_EQ(g->selBounds.right, Entry(4)->right);
    EXPECT_EQ(g->selBounds.bottom, Entry(4)->bottom);
}

TEST_F(Selection, UpdateWithCountZeroClearsBoundsWhateverTheBits) {
    Rects(1);
    Entry(1)->status |= kStatusSelected;
    g->selCount = 0;
    g->selBounds = {1, 2, 3, 4};
    GraphicUpdateSelection(g);
    EXPECT_EQ(g->selBounds.right, 0);
    EXPECT_TRUE(Selected(1));
}

TEST_F(Selection, SelectAllSkipsLockedAndTakesGroupsByTheirHead) {
    int32_t head = AddSymbol(100, 100); // head, element, field, end
    Rects(1);
    int32_t locked = LastIndex();
    Entry(locked)->status |= kStatusLocked;
    GraphicSelectAll(g);
    EXPECT_EQ(g->selCount, 1);
    EXPECT_TRUE(Selected(head));
    for (int i = head + 1; i <= head + 3; ++i)
        EXPECT_FALSE(Selected(i)) << i;
    EXPECT_FALSE(Selected(locked));
}

TEST_F(Selection, DeselectAllKeepsOtherLayersAndResetsTheDuplicateOffset) {
    Rects(2);
    g->layerOptions = 0; // only the current layer is editable
    Entry(1)->status |= kStatusSelected;
    Entry(2)->status |= kStatusSelected | (1u << kStatusLayerShift); // on a layer that is not current
    g->selCount = 2;
    g->dupOffset = {20, 20};
    GraphicDeselectAll(g);
    EXPECT_FALSE(Selected(1));
    EXPECT_TRUE(Selected(2));
    EXPECT_EQ(g->dupOffset.x, 0);
    GraphicDeselectAllLayers(g);
    EXPECT_FALSE(Selected(2));
}

// Marquees in view coordinates (the matrix is the identity here), with and without Option.
TEST_F(Selection, MarqueeEnclosesOrTouches) {
    Pen.rotation = 45;
    ObjNewRect(g, 100, 100, 40, 20, 0); // rotated about (100, 100)
    Pen.rotation = 0;
    ObjNewOval(g, {300, 300, 40, 40}, 0);
    TextItemHead memo{kKindMemo, 0, {500, 500, 20, 20}, 0, 1};
    ObjNewMemo(g, memo, "m", 0);
    ObjNewRect(g, 600, 600, 10, 10, kStatusLocked);

    struct Case {
        const char* what;
        FloatBounds marquee;
        uint32_t modifiers;
        uint32_t mode;
        int entry;
        bool selected;
    };
    const Case cases[] = {
        {"rotated rect enclosed", {60, 90, 140, 150}, 0, 0, 1, true},
        {"rotated rect crossed, no Option", {110, 90, 200, 200}, 0, 0, 1, false},
        {"rotated rect crossed, Option", {110, 90, 200, 200}, WinModOption, 0, 1, true},
        {"unrotated oval: corner of its rect outline, Option", {295, 295, 302, 302}, WinModOption, 0, 2, true},
        {"memo while memos are hidden", {490, 490, 530, 530}, 0, 0, 3, false},
        {"memo while memos are shown", {490, 490, 530, 530}, 0, kModeMemos, 3, true},
        {"locked rect", {590, 590, 620, 620}, 0, 0, 4, true},
    };
    for (const Case& c : cases) {
        GraphicDeselectAll(g);
        WinScriptModifiers(c.modifiers);
        DrawMode = c.mode;
        GraphicMarqueeToggle(g, c.marquee);
        EXPECT_EQ(Selected(c.entry), c.selected) << c.what;
        EXPECT_EQ(g->selCount, c.selected ? 1 : 0) << c.what;
    }
    DrawMode = 0;
}

TEST_F(Selection, MarqueeToggles) {
    Rects(2);
    FloatBounds all{-5, -5, 50, 50};
    GraphicMarqueeToggle(g, all);
    EXPECT_EQ(g->selCount, 2);
    GraphicMarqueeToggle(g, {-5, -5, 8, 8}); // only the first
    EXPECT_FALSE(Selected(1));
    EXPECT_TRUE(Selected(2));
    EXPECT_EQ(g->selCount, 1);
}

TEST_F(Selection, ExpandAndCollapseAGroup) {
    int32_t head = AddGroup(2);
    ObjSelect(g, Entry(head));
    GraphicSelectGroups(g);
    for (int i = head; i <= head + 3; ++i)
        EXPECT_TRUE(Selected(i)) << i;
    EXPECT_EQ(g->selCount, 1);
    GraphicUnselectMembers(g);
    EXPECT_TRUE(Selected(head));
    for (int i = head + 1; i <= head + 3; ++i)
        EXPECT_FALSE(Selected(i)) << i;
    EXPECT_EQ(g->selIndex, head);
}

// Members selected on their own inside an unselected group lose the selection when groups are expanded, and each
// one leaves the count.
TEST_F(Selection, ExpandingDeselectsMembersOfAnUnselectedGroup) {
    int32_t head = AddGroup(2);
    Rects(1);
    int32_t loose = LastIndex();
    ObjSelect(g, Entry(head + 1));
    ObjSelect(g, Entry(head + 2));
    ObjSelect(g, Entry(loose));
    ASSERT_EQ(g->selCount, 3);
    GraphicSelectGroups(g);
    EXPECT_FALSE(Selected(head + 1));
    EXPECT_FALSE(Selected(head + 2));
    EXPECT_TRUE(Selected(loose));
    EXPECT_EQ(g->selCount, 1);
}

TEST_F(Selection, CommandClickOnALineSelectsItsWireNet) {
    ObjNewLine(g, 0, 0, 100, 0, 0);                   // 1
    ObjNewLine(g, 100, 0, 100, 100, 0);               // 2: shares an end
    ObjNewLine(g, 50, 0, 50, -50, 0);                 // 3: T-junction on line 1
    ObjNewLine(g, 300, 300, 400, 300, 0);             // 4: apart
    ObjNewLine(g, 100, 100, 200, 100, kStatusLocked); // 5: locked, not traced
    for (int i = 1; i <= 5; ++i)
        ObjUpdateBounds(g, Entry(i));
    WinScriptModifiers(WinModCommand);
    EXPECT_EQ(GraphicClickSelect(g, 1), 1);
    EXPECT_TRUE(Selected(1));
    EXPECT_TRUE(Selected(2));
    EXPECT_TRUE(Selected(3));
    EXPECT_FALSE(Selected(4));
    EXPECT_FALSE(Selected(5));
    EXPECT_EQ(g->selCount, 3);
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(Entry(i)->status & TraceMark) << i;
}

TEST_F(Selection, MarkDeletedDropsTheSelection) {
    Rects(1);
    ObjSelect(g, Entry(1));
    ObjMarkDeleted(g, Entry(1));
    EXPECT_EQ(g->selCount, 0);
    EXPECT_FALSE(Selected(1));
    EXPECT_TRUE(Entry(1)->status & kStatusDeleted);
}

// A symbol is found by its own element's outline and selected by its head; its members are not visited.
TEST_F(Selection, MarqueeSelectsASymbolByItsHead) {
    int32_t head = AddSymbol(100, 100); // element 100..140; its label field lies below, at 145..155
    GraphicMarqueeToggle(g, {90, 90, 150, 150});
    EXPECT_TRUE(Selected(head));
    for (int i = head + 1; i <= head + 3; ++i)
        EXPECT_FALSE(Selected(i)) << i;
    EXPECT_EQ(g->selCount, 1);
    GraphicDeselectAll(g);
    GraphicMarqueeToggle(g, {90, 90, 130, 150}); // cuts the element
    EXPECT_FALSE(Selected(head));
}
