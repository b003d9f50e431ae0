// Item bar records: appending up to the capacity, item lookup by index, the active item.
#include "ui/item_bar.h"

#include "core/ui_languages.h"
#include "platform/win.h"
#include "support/overrides.h"

#include <gtest/gtest.h>

TEST(ItemBar, AppendsUpToItsCapacityAndChainsPositions) {
    ItemBar* bar = ItemBarCreate(nullptr, 10, 20, 200, 30, 3);
    ASSERT_NE(bar, nullptr);
    // The record is one block: 32 bytes of header and 32 for each item of the capacity, 128 bytes
    // here. The capacity is fixed at creation.
    EXPECT_EQ(bar->size, 32u + 32u * 3u);
    // The append functions return where the next item goes. For a cell this is x + w, so 0 + 40
    // gives 40 and then 40 + 25 gives 65, and the result can be passed straight to the next call.
    float x = ItemBarAppendCell(bar, 0, 2, 40, 20, 7, 0, kItemVisible);
    EXPECT_EQ(x, 40);
    x = ItemBarAppendCell(bar, x, 2, 25, 20, 8, 5, kItemVisible | kItemEnabled);
    EXPECT_EQ(x, 65);
    // A tool button returns the next y instead of the next x: 30 + 26 = 56.
    EXPECT_EQ(ItemBarAppendToolButton(bar, 0, 30, 9, kItemVisible), 56) << "tool buttons stack downwards";
    ItemBarAppendCell(bar, 0, 0, 1, 1, 10, 0, 0);
    EXPECT_EQ(ItemBarCount(bar), 3) << "a full bar takes no more items";

    // Indexes start at 1, so 0, -1 and count + 1 all give null. The third item shows that
    // appending a tool button adds bits of its own (0x121) to the flags passed in, whereas a plain
    // cell keeps them as given.
    struct Case {
        int32_t i;
        bool exists;
        int32_t id;
        uint32_t flags;
    } cases[] = {{0, false, 0, 0},
                 {1, true, 7, kItemVisible},
                 {2, true, 8, kItemVisible | kItemEnabled},
                 {3, true, 9, kItemVisible | 0x121},
                 {4, false, 0, 0},
                 {-1, false, 0, 0}};
    for (const Case& c : cases) {
        ItemBarItem* item = ItemBarGetItem(bar, c.i);
        ASSERT_EQ(item != nullptr, c.exists) << c.i;
        if (item) {
            EXPECT_EQ(item->id, c.id);
            EXPECT_EQ(item->flags, c.flags);
        }
    }
    // Items store positions relative to the bar. The frame adds the bar's origin: 10 + 40 = 50 and
    // 20 + 2 = 22.
    FloatRect frame;
    ItemBarGetItemFrame(bar, ItemBarGetItem(bar, 2), frame);
    EXPECT_TRUE(frame.x == 50 && frame.y == 22 && frame.w == 25 && frame.h == 20) << "absolute frame";
    ItemBarDispose(bar);
}

TEST(ItemBar, ActiveItemChangesOnlyWhenDifferent) {
    ItemBar* bar = ItemBarCreate(nullptr, 0, 0, 100, 100, 2);
    ItemBarAppendToolButton(bar, 0, 0, 1, kItemVisible);
    ItemBarAppendToolButton(bar, 0, 26, 2, kItemVisible);
    ItemBarSetActiveRedraw(bar, 2);
    EXPECT_EQ(ItemBarGetActive(bar), 2);
    // Setting the value that is already active must leave it unchanged.
    ItemBarSetActiveRedraw(bar, 2);
    EXPECT_EQ(ItemBarGetActive(bar), 2);
    ItemBarSetActive(bar, 99);
    EXPECT_EQ(ItemBarGetActive(bar), 99) << "the plain setter stores any value";
    ItemBarRedrawItem(bar, 99); // out of range: nothing to redraw
    // Both calls must simply return on a null bar. There is no value to compare, so a crash would
    // be the failure.
    ItemBarSetActiveRedraw(nullptr, 1);
    ItemBarRedrawId(nullptr, 1);
    ItemBarDispose(bar);
}

namespace {

// Disposes of the bar when the test body is left, also when a failed ASSERT returns early. One
// owner per bar, since a copy would dispose of it twice.
struct BarOwner {
    ItemBar* bar;
    ~BarOwner() { ItemBarDispose(bar); }
};

} // namespace

TEST(ItemBar, AFullBarDropsItemsAndOutOfRangeGettersGiveDefaults) {
    BarOwner o{ItemBarCreate(nullptr, 10, 20, 300, 30, 3)};
    // Item n gets id n, x = 10 * n and value 100 * n, so a getter that reads the wrong item or the
    // wrong field gives a visibly different number.
    for (int32_t id = 1; id <= 4; ++id)
        ItemBarAppendCell(o.bar, float(id * 10), 0, 10, 10, id, id * 100, kItemVisible);
    EXPECT_EQ(ItemBarCount(o.bar), 3) << "the fourth append is dropped";
    // The three ways to miss: 0 lies below the first index, 4 lies one past the count, and -3 is
    // negative. The width falls back to 64 while the other getters give 0.
    for (int32_t i : {0, 4, -3}) {
        EXPECT_EQ(ItemBarGetItemWidth(o.bar, i), 64.0f) << i;
        EXPECT_EQ(ItemBarGetItemLeft(o.bar, i), 0.0f) << i;
        EXPECT_EQ(ItemBarGetItemRight(o.bar, i), 0.0f) << i;
        EXPECT_EQ(ItemBarGetItemId(o.bar, i), 0) << i;
        EXPECT_EQ(ItemBarGetItemValue(o.bar, i), 0) << i;
        // With every bit in the mask, any flag leaking from a neighbouring record would show up as
        // nonzero.
        EXPECT_EQ(ItemBarTestItemFlags(o.bar, i, 0xFFFFFFFF), 0u) << i;
    }
    EXPECT_EQ(ItemBarGetItemWidth(nullptr, 1), 64.0f);
    // The left edge is 10 + 20 = 30, and the right edge adds the item's width of 10. Both are in
    // the bar's outer coordinates, not relative to the bar.
    EXPECT_EQ(ItemBarGetItemLeft(o.bar, 2), 30.0f) << "bar x + item x";
    EXPECT_EQ(ItemBarGetItemRight(o.bar, 2), 40.0f);
    ItemBarItem copy{};
    // The result 96 equals 32 times the index 3. The copy's position is shifted by the bar's
    // origin, 10 + 30 = 40 and 20 + 0 = 20, so it must not be shifted again by a caller.
    EXPECT_EQ(ItemBarCopyItem(o.bar, copy, 3), 96);
    EXPECT_EQ(copy.x, 40.0f);
    EXPECT_EQ(copy.y, 20.0f) << "the copy carries the absolute position";
    // The -1 values serve as a marker: the lookup has no result to return, so an untouched
    // rectangle is the only sign that the id was not found.
    FloatRect r{-1, -1, -1, -1};
    ItemBarFindItemRect(o.bar, 99, r);
    EXPECT_EQ(r.x, -1.0f) << "an unknown id leaves the rectangle untouched";
    ItemBarFindItemRect(o.bar, 2, r);
    EXPECT_EQ(r.x, 30.0f);
    // Item 2 also has id 2 in this bar, so this call alone does not show which of the two the
    // function looks up.
    ItemBarChangeItemValue(o.bar, 2, 7);
    EXPECT_EQ(ItemBarGetItemValue(o.bar, 2), 7);

    // The bar covers x from 10 to 310 and y from 20 to 50. The first point becomes (15 - 10, 25 -
    // 20) = (5, 5). The second lies exactly on the right edge, which already counts as outside.
    FloatPoint inside{15, 25}, outside{310, 25};
    EXPECT_TRUE(ItemBarToLocal(o.bar, inside));
    EXPECT_EQ(inside.x, 5.0f);
    EXPECT_EQ(inside.y, 5.0f);
    EXPECT_FALSE(ItemBarToLocal(o.bar, outside));
    EXPECT_EQ(outside.x, 310.0f) << "a point outside is left as it was";
}

TEST(ItemBar, RowLayoutSharesBordersAndKeepsAWidthFloor) {
    // Every visible cell starts one point before the end of the previous one: widths of 100 give
    // 0, 99, 198 and a bar width of 297. The result is one less than the bar width but at least
    // 512, so 297 gives 512 and 599 gives 598. The bar's own width is not raised to that floor.
    struct Case {
        float widths[3];
        bool hideMiddle;
        float xs[3];
        float barWidth, result;
    } cases[] = {
        {{100, 100, 100}, false, {0, 99, 198}, 297, 512},
        {{300, 300, 2}, false, {0, 299, 598}, 599, 598},
        {{300, 300, 300}, true, {0, -5, 299}, 598, 597},
    };
    for (const Case& c : cases) {
        BarOwner o{ItemBarCreate(nullptr, 0, 0, 0, 17, 3)};
        for (int32_t i = 0; i < 3; ++i)
            ItemBarAppendListCell(o.bar, c.widths[i], i + 1, 0, (c.hideMiddle && i == 1) ? 0 : kItemVisible);
        // An impossible position is set before the layout. A visible middle item must have it
        // overwritten, a hidden one must still carry it afterwards.
        ItemBarGetItem(o.bar, 2)->x = -5;
        EXPECT_EQ(ItemBarLayout(o.bar), c.result);
        EXPECT_EQ(o.bar->w, c.barWidth);
        for (int32_t i = 0; i < 3; ++i) {
            if (!c.hideMiddle || i != 1) {
                EXPECT_EQ(ItemBarGetItem(o.bar, i + 1)->x, c.xs[i]) << i;
            }
        }
        if (c.hideMiddle) {
            EXPECT_EQ(ItemBarGetItem(o.bar, 2)->x, -5.0f) << "a hidden item keeps its place";
        }
    }
    EXPECT_EQ(ItemBarLayout(nullptr), 0.0f);
}

TEST(ItemBar, FlexibleLayoutPacksTheItemsAfterTheSpaceToTheRight) {
    BarOwner o{ItemBarCreate(nullptr, 0, 0, 600, 30, 6)};
    ItemBarAppendCell(o.bar, 10, 2, 40, 20, 1, 0, kItemVisible | kItemKindTextButton | kItemEnabled);
    // For the space item the value field holds the width reserved at the right end, here 30. Its
    // own width of 0 is filled in by the layout.
    ItemBarAppendCell(o.bar, 60, 2, 0, 0, 0, 30, kItemVisible | kItemKindSpace);
    ItemBarAppendCell(o.bar, 0, 2, 24, 20, 143, 0, kItemVisible | kItemKindToggle | kItemEnabled);
    ItemBarAppendCell(o.bar, 0, 2, 24, 20, 144, 0, kItemVisible | kItemKindToggle | kItemEnabled);
    ItemBarAppendCell(o.bar, 0, 2, 50, 20, 9, 0, kItemKindTextButton | kItemEnabled); // hidden: takes no room
    ItemBarAppendCell(o.bar, 0, 2, 30, 20, 5, 0, kItemVisible | kItemKindTextButton | kItemEnabled);
    FloatRect rect{0, 0, 600, 30};
    // Item 3 starts where the space ends, 60 + 510 = 570. A toggle advances by its width less one:
    // 570 + 23 = 593, then 593 + 23 = 616. The last button adds its full 30, giving 646. That lies
    // beyond 600, because the reserve is taken as given and not compared with what the items need.
    float end = ItemBarLayoutFlexible(o.bar, rect);
    EXPECT_EQ(ItemBarGetItem(o.bar, 1)->x, 10.0f) << "items before the space stay where they were put";
    EXPECT_EQ(ItemBarGetItem(o.bar, 2)->w, 510.0f) << "600 - reserve 30 - x 60";
    // The rectangle is an in-out argument: its x comes back as the x of the space.
    EXPECT_EQ(rect.x, 60.0f);
    EXPECT_EQ(ItemBarGetItem(o.bar, 3)->x, 570.0f);
    EXPECT_EQ(ItemBarGetItem(o.bar, 4)->x, 593.0f) << "toggle icons share a border";
    EXPECT_EQ(ItemBarGetItem(o.bar, 5)->x, 0.0f);
    EXPECT_EQ(ItemBarGetItem(o.bar, 6)->x, 616.0f);
    EXPECT_EQ(end, 646.0f);

    // The rectangle has to be set again in full, since the first call moved its x. The space now
    // gets 50 - 30 - 60 = -40, yet item 3 is placed at 60 and not at 20, so a negative width is
    // not added.
    rect = {0, 0, 50, 30};
    ItemBarLayoutFlexible(o.bar, rect);
    EXPECT_LT(ItemBarGetItem(o.bar, 2)->w, 0.0f) << "a narrow rectangle leaves a negative space";
    EXPECT_EQ(ItemBarGetItem(o.bar, 3)->x, 60.0f) << "and the items follow the space's x";
}

TEST(ItemBar, HitCodesByKindFlagsAndPlace) {
    struct Case {
        uint32_t flags;
        int32_t id;
        float px, py;
        // All hit functions share this signature, so each case can name the one for its kind. They
        // test the kind's own geometry and flags and return a code, with kHitNone for a miss.
        int32_t (*hit)(const ItemBarItem*, float, float);
        int32_t code;
        const char* what;
    } cases[] = {
        // item rectangle (100, 10, 80, 20) throughout
        {kItemVisible | kItemEnabled | kItemKindSegment, 1, 120, 15, ItemBarHitSegment, kHitPress, "enabled header"},
        {kItemVisible | kItemKindSegment, 1, 120, 15, ItemBarHitSegment, kHitDisabled, "disabled header"},
        {kItemVisible | kItemKindSegment | kItemResizable, 1, 183, 15, ItemBarHitSegment, kHitResize,
         "3 points right of the edge, outside the cell"},
        {kItemVisible | kItemKindSegment | kItemResizable, 1, 183, 90, ItemBarHitSegment, kHitResize,
         "the resize zone looks at x only"},
        {kItemVisible | kItemKindSegment, 1, 183, 15, ItemBarHitSegment, kHitNone, "no resize without the flag"},
        {kItemVisible | kItemEnabled | kItemKindIconButton, 514, 140, 12, ItemBarHitIconButton, kHitPress,
         "picture square"},
        {kItemVisible | kItemEnabled | kItemKindIconButton | kItemPopup, 514, 140, 12, ItemBarHitIconButton, kHitPopup,
         "picture square of a pop-up button"},
        {kItemVisible | kItemEnabled | kItemKindIconButton, 514, 102, 12, ItemBarHitIconButton, kHitNone,
         "beside the square, above the label"},
        {kItemVisible | kItemKindIconButton, 514, 140, 12, ItemBarHitIconButton, kHitNone, "disabled icon button"},
        {kItemVisible | kItemKindIconCell, 134, 120, 15, ItemBarHitIconCell, kHitIconCell, "icon cell"},
        {kItemVisible | kItemKindIconCell | kItemPopup, 139, 120, 15, ItemBarHitIconCell, kHitPopup,
         "icon cell with a pop-up"},
        {0x4832, kSearchFieldId, 170, 15, ItemBarHitEditField, kHitClearSearch, "clear button of the search field"},
        {0x4832, kFindFieldId, 110, 15, ItemBarHitEditField, kHitPopup, "magnifier of the find field"},
        {0x4832, 77, 170, 15, ItemBarHitEditField, kHitNone, "right zone of another field"},
        {0x4832, 77, 110, 15, ItemBarHitEditField, kHitNone, "left zone of another field"},
        {0x4832, kSearchFieldId, 140, 15, ItemBarHitEditField, kHitField, "middle of the search field"},
        {0x4832, kFindFieldId, 140, 35, ItemBarHitEditField, kHitNone, "below the field"},
    };
    for (const Case& c : cases) {
        // The rectangle ends at x 180 and y 30. So x 183 is 3 points past the right edge, 110 and
        // 170 lie 10 points inside either end, and y 35 is below the item.
        ItemBarItem item{c.flags, c.id, 0, 0, 100, 10, 80, 20};
        EXPECT_EQ(c.hit(&item, c.px, c.py), c.code) << c.what;
    }
}

TEST(ItemBar, TabsAndIconButtonsAreHitByTheirShape) {
    // The sides lean inwards towards the top. One point below the top edge the left side runs
    // between x 5 and x 7, while near the bottom x 1 is already inside.
    FloatRect tab{0, 0, 100, 20};
    struct Case {
        float px, py;
        bool hit;
        const char* what;
    } cases[] = {
        {50, 10, true, "middle"},
        {1, 19, true, "bottom left corner"},
        {1, 1, false, "top left: the side leans in"},
        {99, 1, false, "top right"},
        {50, 20, false, "the bottom edge is outside"},
        {7, 1, true, "just inside the leaning side at the top"},
        {5, 1, false, "just outside it"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemBarHitTabShape(tab, FloatPoint{c.px, c.py}), c.hit) << c.what;

    // The point is the middle of the tab both times. Only the visible flag changes, so it alone
    // decides the two answers.
    ItemBarItem hidden{kItemEnabled | kItemKindTab, 1, 0, 0, 0, 0, 100, 20};
    EXPECT_FALSE(ItemBarHitItem(&hidden, FloatPoint{50, 10})) << "invisible items are never hit";
    hidden.flags |= kItemVisible;
    EXPECT_TRUE(ItemBarHitItem(&hidden, FloatPoint{50, 10}));

    // The shape is a picture square centred at the top with a label strip across the full width
    // below it. At x 2 the strip is hit at y 40, but y 5 falls beside the square.
    FloatRect button{0, 0, 80, 48};
    EXPECT_TRUE(ItemBarHitIconShape(button, FloatPoint{40, 5}));
    EXPECT_TRUE(ItemBarHitIconShape(button, FloatPoint{2, 40})) << "label strip";
    EXPECT_FALSE(ItemBarHitIconShape(button, FloatPoint{2, 5}));
}

TEST(ItemBar, FlagsChangeOnlyWhenDifferentAndMasksShowNumberedItems) {
    BarOwner o{ItemBarCreate(nullptr, 0, 0, 300, 30, 5)};
    // The ids are chosen around 0x500, and all items start without any flags, so every visible bit
    // found later was set by the mask call.
    for (int32_t id : {0x500, 0x501, 0x502, 0x520, 0x600})
        ItemBarAppendCell(o.bar, 0, 0, 10, 10, id, 0, 0);
    // Mask 0x5 has bits 0 and 2 set: 0x500 and 0x502 become visible and 0x501 does not. Id 0x520,
    // which is 32 above the base, is shown as well, while 0x600 stays hidden.
    ItemBarShowByMask(o.bar, 0x5);
    struct Case {
        int32_t i;
        bool visible;
    } cases[] = {{1, true}, {2, false}, {3, true}, {4, true}, {5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(ItemBarTestItemFlags(o.bar, c.i, kItemVisible) != 0, c.visible) << "item " << c.i;

    ItemBarEnableItem(o.bar, 2, true);
    EXPECT_EQ(ItemBarTestItemFlags(o.bar, 2, kItemEnabled), kItemEnabled);
    ItemBarDisableItem(o.bar, 2, false);
    EXPECT_EQ(ItemBarTestItemFlags(o.bar, 2, kItemEnabled), 0u);
    ItemBarShowItem(o.bar, 2, false);
    ItemBarHideItem(o.bar, 1, false);
    EXPECT_EQ(ItemBarTestItemFlags(o.bar, 2, kItemVisible), kItemVisible);
    EXPECT_EQ(ItemBarTestItemFlags(o.bar, 1, kItemVisible), 0u);
    // Checking looks the item up by its id, unlike the enable and show calls above, which take the
    // index. Id 0x520 is item 4.
    ItemBarCheckItem(o.bar, 0x520, true);
    EXPECT_EQ(ItemBarTestItemFlags(o.bar, 4, kItemOn), kItemOn);
    ItemBarCheckItem(o.bar, 0x520, false);
    EXPECT_EQ(ItemBarTestItemFlags(o.bar, 4, kItemOn), 0u);
    ItemBarEnableItem(nullptr, 1, true);
    ItemBarShowByMask(nullptr, 1);

    // Index 3 exists among the five items, so clearing resets it to 0. Index 42 does not, and
    // clearing leaves it in place.
    ItemBarSetActive(o.bar, 3);
    ItemBarClearActive(o.bar);
    EXPECT_EQ(ItemBarGetActive(o.bar), 0);
    ItemBarSetActive(o.bar, 42);
    ItemBarClearActive(o.bar);
    EXPECT_EQ(ItemBarGetActive(o.bar), 42) << "an invalid active index is not cleared";
}

TEST(ItemBar, TabOrderWrapsAndSkipsHiddenAndPlainItems) {
    BarOwner o{ItemBarCreate(nullptr, 0, 0, 600, 30, 5)};
    ItemBarAppendEditField(o.bar, 0, 0, 50, 1, kItemVisible);
    ItemBarAppendCell(o.bar, 60, 0, 50, 17, 2, 0, kItemVisible | kItemKindTextButton);
    ItemBarAppendEditField(o.bar, 120, 0, 50, 3, 0); // hidden
    ItemBarAppendEditField(o.bar, 180, 0, 50, 4, kItemVisible);
    ItemBarAppendCell(o.bar, 240, 0, 50, 17, 5, 0, kItemVisible);
    // From 1 the search passes the button and the hidden field and stops at 4. From 4 it passes
    // the plain cell and wraps round to 1. The start need not be a field itself: 2 leads to 4, and
    // 5 with Shift leads back to 4.
    struct Case {
        int32_t from;
        bool shift;
        int32_t next;
    } cases[] = {{1, false, 4}, {4, false, 1}, {1, true, 4}, {4, true, 1}, {2, false, 4}, {5, true, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(ItemBarNextField(o.bar, c.from, c.shift), c.next) << c.from << (c.shift ? " with Shift" : "");
    // With no field to find, the search has to end after one round instead of circling for ever.
    BarOwner none{ItemBarCreate(nullptr, 0, 0, 100, 30, 1)};
    ItemBarAppendCell(none.bar, 0, 0, 10, 10, 1, 0, kItemVisible);
    EXPECT_EQ(ItemBarNextField(none.bar, 1, false), 1) << "a bar without fields gives the start back";
}

TEST(ItemBar, FindBarPutsTheCloseBoxAtTheRightEnd) {
    // The button widths depend on the labels, so the language is fixed before the bar is built.
    Override<uint16_t> english(UILanguages[0], kLanguageEnglish);
    BarOwner o{ItemBarCreateFindBar(nullptr, FloatRect{0, 100, 800, 25})};
    ASSERT_NE(o.bar, nullptr);
    EXPECT_EQ(o.bar->size, 320u);
    ASSERT_EQ(ItemBarCount(o.bar), 9);
    // The close box starts 22 points before the right end: 800 - 22 = 778.
    EXPECT_EQ(ItemBarGetItem(o.bar, 9)->x, 778.0f);
    EXPECT_EQ(ItemBarGetItemId(o.bar, 1), kFindFieldId);
    EXPECT_EQ(ItemBarGetItemId(o.bar, 4), kReplaceFieldId);
    float x = ItemBarGetItem(o.bar, 5)->x;
    EXPECT_EQ(x, 504.0f);
    for (int32_t i = 5; i <= 7; ++i) {
        const ItemBarItem* item = ItemBarGetItem(o.bar, i);
        EXPECT_GE(item->w, 40.0f);
        EXPECT_EQ(item->y, 3.0f) << "text buttons sit one point above their row";
        EXPECT_EQ(item->flags, 0x412Cu);
        // The first of the three buttons has no button before it to measure the gap from.
        if (i > 5) {
            EXPECT_EQ(item->x, ItemBarGetItemRight(o.bar, i - 1) + 8) << "8 points apart";
        }
    }
    EXPECT_EQ(ItemBarGetItem(o.bar, 1)->x, 28.0f) << "items before the space keep their place";
    // Item 8 is the flexible space. It fills whatever lies between its own x and the 22 points
    // kept for the close box.
    EXPECT_EQ(ItemBarGetItem(o.bar, 8)->w, 800.0f - 22.0f - ItemBarGetItem(o.bar, 8)->x);

    // The labels are measured while a bar is created, so the switch only affects a bar made after
    // it. The space takes up the difference in label widths, and the close box stays at 1200 - 22
    // = 1178.
    UILanguages[0] = kLanguageGerman;
    BarOwner wide{ItemBarCreateFindBar(nullptr, FloatRect{0, 0, 1200, 25})};
    EXPECT_EQ(ItemBarGetItem(wide.bar, 9)->x, 1178.0f) << "longer labels, the same right end";
}

TEST(ItemBar, AppendedButtonsAreSizedByTheirLabels) {
    BarOwner o{ItemBarCreate(nullptr, 0, 0, 600, 60, 4)};
    float next = ItemBarAppendIconButton(o.bar, 4, 4, 514, 0, kItemVisible);
    const ItemBarItem* button = ItemBarGetItem(o.bar, 1);
    EXPECT_EQ(button->flags, kItemVisible | kItemKindIconButton) << "icon buttons are not enabled by appending";
    EXPECT_GE(button->w, 56.0f);
    EXPECT_EQ(button->h, 48.0f);
    // Icon buttons stand side by side without overlap, so the next x is the start 4 plus the full
    // width. Tabs return one point less.
    EXPECT_EQ(next, 4 + button->w);
    next = ItemBarAppendTab(o.bar, 0, 0, 1, 0, kItemVisible);
    EXPECT_EQ(next, ItemBarGetItem(o.bar, 2)->w - 1) << "tabs overlap by one point";
    EXPECT_GT(ItemBarGetItem(o.bar, 2)->w, 32.0f);
    // No label exists for this id, which leaves the minimum width. The y of 10 becomes 9, as for
    // the text buttons of the find bar.
    ItemBarAppendTextButton(o.bar, 0, 10, 9999, 0, kItemVisible);
    EXPECT_EQ(ItemBarGetItem(o.bar, 3)->w, 40.0f) << "a button without a label is 40 wide";
    EXPECT_EQ(ItemBarGetItem(o.bar, 3)->y, 9.0f);

    ShortString wide = ShortStringFrom("Replace All"), narrow = ShortStringFrom("Re");
    // The second argument selects the font: 4 is the small one, 2 the system font. An empty text
    // measures 0 without any minimum, so the floors of 40 and 56 come from the append functions.
    int32_t w1 = TextMeasureUIWidth(wide, 4), w2 = TextMeasureUIWidth(narrow, 4);
    EXPECT_GT(w1, w2);
    EXPECT_EQ(w1 % 2, 0) << "widths are made even";
    EXPECT_EQ(TextMeasureUIWidth(ShortString{}, 4), 0);
    EXPECT_GT(TextMeasureUIWidth(wide, 2), w1) << "the system font is larger than the small one";
}
