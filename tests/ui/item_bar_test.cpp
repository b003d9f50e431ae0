// Item bar records: appending up to the capacity, item lookup by index, the active item.
#include "ui/item_bar.h"

#include <gtest/gtest.h>

TEST(ItemBar, AppendsUpToItsCapacityAndChainsPositions) {
    ItemBar* bar = ItemBarCreate(nullptr, 10, 20, 200, 30, 3);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->size, 32u + 32u * 3u);
    float x = ItemBarAppendCell(bar, 0, 2, 40, 20, 7, 0, kItemVisible);
    EXPECT_EQ(x, 40);
    x = ItemBarAppendEnabledCell(bar, x, 2, 25, 20, 8, 5, kItemVisible);
    EXPECT_EQ(x, 65);
    EXPECT_EQ(ItemBarAppendToolButton(bar, 0, 30, 9, kItemVisible), 56) << "tool buttons stack downwards";
    ItemBarAppendCell(bar, 0, 0, 1, 1, 10, 0, 0);
    EXPECT_EQ(ItemBarCount(bar), 3) << "a full bar takes no more items";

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
    ItemBarSetActiveRedraw(bar, 2);
    EXPECT_EQ(ItemBarGetActive(bar), 2);
    ItemBarSetActive(bar, 99);
    EXPECT_EQ(ItemBarGetActive(bar), 99) << "the plain setter stores any value";
    ItemBarRedrawItem(bar, 99); // out of range: nothing to redraw
    ItemBarSetActiveRedraw(nullptr, 1);
    ItemBarRedrawId(nullptr, 1);
    ItemBarDispose(bar);
}
