// The library's sector and group menus: one item per entry after the existing ones, the first nine sectors with
// their digit keys.
#include <gtest/gtest.h>

#include <string>

#include "library/library_folder.h"
#include "platform/menu.h"
#include "support/project_fixture.h"

namespace {

// A menu made with one item and an empty one show that entries are appended after whatever is
// there, with items counted from 1.
TEST(LibraryMenus, SectorsAndGroupsFollowTheExistingItems) {
    LibraryState state{};
    LibraryStateInit(state);
    state.sectors = RecordArrayCreate(1, 0);
    // Ten sectors are one more than there are digit keys, so the last one shows the case without a
    // key.
    for (int i = 0; i < 10; ++i)
        PStringTableAppendString(state.sectors, S("S" + std::to_string(i) + " Sector " + std::to_string(i)));
    state.groups = RecordArrayCreate(1, 0);
    PStringTableAppendString(state.groups, S("A Motors"));
    PStringTableAppendString(state.groups, S("B"));

    Menu* sectors = MenuCreate("Sectors");
    // This item shifts the sectors by one: S0 becomes item 2 with key 1, and S8 becomes item 10
    // with key 9.
    MenuAppendItem(sectors, "All");
    LibrarySectorMenu(state, sectors);
    ASSERT_EQ(MenuCountItems(sectors), 11);
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(sectors, 2)), "S0 Sector 0");
    EXPECT_EQ(MenuItemGetKeyEquivalent(MenuGetItem(sectors, 2)), "1");
    EXPECT_EQ(MenuItemGetKeyEquivalent(MenuGetItem(sectors, 10)), "9");
    EXPECT_EQ(MenuItemGetKeyModifiers(MenuGetItem(sectors, 10)), MenuItemGetKeyModifiers(MenuGetItem(sectors, 2)));
    EXPECT_NE(MenuItemGetKeyModifiers(MenuGetItem(sectors, 2)), 0u);
    // Item 11 is S9, the tenth sector, and gets an empty key; item 1 must keep its own empty key.
    EXPECT_EQ(MenuItemGetKeyEquivalent(MenuGetItem(sectors, 11)), "");
    EXPECT_EQ(MenuItemGetKeyEquivalent(MenuGetItem(sectors, 1)), "");

    Menu* groups = MenuCreate("Groups");
    // The menu starts empty here, so the first group is item 1.
    LibraryGroupMenu(state, groups);
    ASSERT_EQ(MenuCountItems(groups), 2);
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(groups, 1)), "A Motors");
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(groups, 2)), "B");
    MenuRelease(sectors);
    MenuRelease(groups);
    LibraryStateInit(state);
}

} // namespace
