// Window layer: the walks that find document windows by record, kind and number, the cascade of new windows,
// titles and document names, redraw after a resize, the page-number walks, and the menu-item operations.
#include "core/window_layer.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/overlay_menu_items.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/status.h"
#include "platform/menu.h"
#include "platform/win.h"

namespace {

// A real window with an optional document record; kind 0 leaves the window without one. The window
// is given the address of the member record, so an object must stay where it was built. Tests that
// need several hold them through unique_ptr, because a growing vector would otherwise copy them
// and dispose their windows.
struct TestWindow {
    TestWindow(uint32_t kind, GfxRect content = {100, 100, 300, 200}, const std::string& title = "w") {
        WinOptions options;
        options.content = content;
        options.title = title;
        win = WinCreate(options);
        record.kindWord = kind;
        record.window = win;
        if (kind) WindowSetRecord(win, &record);
    }
    ~TestWindow() {
        // The window is looked up among the open ones first, so a test that has already disposed
        // it does not cause a second disposal.
        for (Win* w : WinList())
            if (w == win) WinDispose(win);
    }
    WindowRecord record{};
    Win* win = nullptr;
};

} // namespace

TEST(WindowLayer, TheFrontDocumentWindowIsTheFirstWithARecord) {
    TestWindow back(kWindowSchematic);
    TestWindow front(0);
    WinShow(back.win);
    WinShow(front.win);
    // Selecting fixes the order: the window without a record is in front, and the search for a
    // document window has to pass over it to reach the one behind.
    WinSelect(front.win);
    EXPECT_EQ(FrontDocumentWindow(), back.win);
    EXPECT_EQ(FrontWindowKind(), kWindowSchematic);
    EXPECT_EQ(WindowFindByNumber(0), front.win) << "number 0 is the front window even without a record";
    WindowSetNumber(back.win, 7);
    EXPECT_EQ(WindowFindByNumber(7), back.win);
    EXPECT_EQ(WindowFindByNumber(8), nullptr);
    EXPECT_EQ(WindowCountKind(kWindowSchematic), 1);
    WindowSetTag(back.win, WindowTagForKind(kWindowSchematic));
    EXPECT_EQ(WindowGetTag(back.win), FourCC("wDoc"));
}

TEST(WindowLayer, NewWindowsCascadeAwayFromTheirKind) {
    struct Case {
        const char* what;
        std::vector<int> slots; // windows of the kind, 20 points apart from the new place
        // The shift applies to x and y alike, 20 points for each slot passed. With slots 0, 1 and
        // 3 taken, slot 2 is the first free one, so the shift is 40. Slots 0 to 30 taken give 31 *
        // 20 = 620.
        double moved;
    } cases[] = {
        {"no window at the place", {1, 2}, 0},
        {"slots 0, 1 and 3 taken", {0, 1, 3}, 40},
        {"every slot taken",
         {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
          16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30},
         620},
    };
    for (const Case& c : cases) {
        // The windows belong to one pass of the loop and are gone at its end; left open, they
        // would occupy slots in the next case.
        std::vector<std::unique_ptr<TestWindow>> windows;
        for (int slot : c.slots) {
            windows.push_back(std::make_unique<TestWindow>(kWindowSymbolEditor,
                                                           GfxRect{50.0 + 20 * slot, 60.0 + 20 * slot, 200, 100}));
            WinShow(windows.back()->win);
        }
        // The new rect starts exactly on slot 0, so a window at that slot forces a move and
        // windows at slots 1 and 2 alone do not.
        GfxRect r{50, 60, 200, 100};
        WindowCascadeRect(r, GfxPoint{100000, 100000}, kWindowSymbolEditor);
        EXPECT_EQ(r.x, 50 + c.moved) << c.what;
        EXPECT_EQ(r.y, 60 + c.moved) << c.what;
    }
}

TEST(WindowLayer, TitlesAndDocumentNames) {
    TestWindow w(kWindowPartsList, {100, 100, 300, 200}, "Plant (Device)");
    // The title has 14 bytes, and without the nine of the bracketed ending and its space the five
    // of the name remain.
    EXPECT_EQ(WindowCopyTitleTrimmed(w.win), "Plant") << "the last nine bytes go";
    WinSetTitle(w.win, "123456789");
    EXPECT_EQ(WindowCopyTitleTrimmed(w.win), "123456789") << "nine bytes stay";
    struct Case {
        const char* file;
        const char* name;
    } cases[] = {{"/tmp/.hidden", ".hidden"}, {"/tmp/a.b.vrd", "a.b"}, {"/tmp/Plant.vrf", "Plant"}};
    // Just the last extension goes, so a.b.vrd keeps its inner dot, and a dot that begins the name
    // does not start an extension.
    for (const Case& c : cases) {
        WinSetProxyPath(w.win, c.file);
        EXPECT_EQ(WindowCopyDocumentName(w.win), c.name) << c.file;
    }
    // This relies on the path left by the last pass of the loop, /tmp/Plant.vrf, and shows that
    // letter case is ignored.
    EXPECT_TRUE(WindowIsShowingURL(w.win, "/TMP/plant.VRF"));
}

TEST(WindowLayer, PageNumberWalks) {
    struct Case {
        const char* what;
        // Listed in ascending order, because the first and last entries are taken below as the
        // expected first and last used page.
        std::vector<int> used;
        int n;
        // The nearest walk leaves out n itself and prefers the page below: from 3 with pages 1 and
        // 5 it gives 1, and with page 1 alone it gives 0 from 1. The previous and next walks
        // answer n itself when they find nothing on their side.
        int nearest, prev, next;
    } cases[] = {
        {"between two pages", {1, 5}, 3, 1, 1, 5},
        {"nothing below", {5, 7}, 3, 5, 3, 5},
        {"only page 1", {1}, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        PgeMapClear();
        pro.pages = 999;
        pro.mappedPages = uint32_t(c.used.size());
        for (int page : c.used)
            PgeMapSet(uint32_t(page), 1);
        EXPECT_EQ(PgeMapNearestUsed(c.n), c.nearest) << c.what;
        EXPECT_EQ(PgeMapPrevUsed(c.n), c.prev) << c.what;
        EXPECT_EQ(PgeMapNextUsed(c.n), c.next) << c.what;
        EXPECT_EQ(PgeMapFirstUsed(), c.used.front()) << c.what;
        EXPECT_EQ(PgeMapLastUsed(), c.used.back()) << c.what;
        EXPECT_EQ(PgeMapCountRange(1, 999), c.used.size()) << c.what;
    }
    // The page map and pro are shared by the whole program, so they are emptied again for the
    // tests that follow.
    PgeMapClear();
    pro.mappedPages = 0;
    pro.pages = 0;
}

TEST(WindowLayer, MenuItemOperations) {
    Menu* menu = MenuCreate("m");
    for (int i = 0; i < 4; ++i)
        MenuAppendItem(menu, "item");
    MenuSetItemState(menu, 1, 1);
    MenuCheckItemOnly(menu, 0, 1);
    EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, 1)), 1) << "item 0 changes nothing";
    // Items count from 1. Item 1 was marked above, so this also shows that marking one item takes
    // the mark off the others.
    MenuCheckItemOnly(menu, 2, 1);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(MenuItemGetState(MenuGetItem(menu, i)), i == 2 ? 1 : 0) << i;
    MenuEnableAll(menu, false);
    MenuEnableItem(menu, 3, true);
    EXPECT_TRUE(MenuItemIsEnabled(MenuGetItem(menu, 3)));
    EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(menu, 4)));

    Menu* main = MenuCreate("main");
    MenuItem* holder = MenuAppendItem(main, "File");
    MenuItemSetSubmenu(holder, menu);
    MenuItemSetTag(holder, 257);
    MenuBarSet(main);
    // The tag sits on the holder in the main menu, but the search returns the submenu that hangs
    // below it.
    EXPECT_EQ(MenuFindInMainMenu(257), menu);
    EXPECT_EQ(MenuFindInMainMenu(300), nullptr);
    // The menu bar lets go of the menu before the menu is released.
    MenuBarSet(nullptr);
    MenuRelease(main);
    MenuRelease(menu);
}

TEST(WindowLayer, AChoiceInsideASubmenuReportsTheHoldersTagAndThePosition) {
    WinOptions options;
    Win* win = WinCreate(options);
    View* view = ViewCreate(WinGetContentView(win), GfxRect{0, 0, 100, 100});
    struct Case {
        int64_t holderTag;
        int expectedIndex; // position, or the chosen item's own tag under a holder tagged 65
    } cases[] = {{33, 2}, {65, 702}};
    for (const Case& c : cases) {
        Menu* top = MenuCreate("top");
        Menu* sub = MenuCreate("sub");
        // The items' own tags, 701 and 702, differ from their positions 1 and 2, so the index
        // reported shows which of the two was used.
        MenuItemSetTag(MenuAppendItem(sub, "a"), 701);
        MenuItemSetTag(MenuAppendItem(sub, "b"), 702);
        MenuAppendItem(top, "first");
        MenuItem* holder = MenuAppendItem(top, "holder");
        MenuItemSetTag(holder, c.holderTag);
        MenuItemSetSubmenu(holder, sub);
        // The scripted answer takes the second item of the top menu and then the second of its
        // submenu, the item b. It must be set before the menu pops up.
        MenuScriptPopUp(MenuPopUpAnswer{{2, 2}, {}});
        ASSERT_TRUE(MenuPopUp(top, view, GfxPoint{10, 10}));
        int index = 0;
        EXPECT_EQ(MenuGetChosen(top, index), c.holderTag);
        EXPECT_EQ(index, c.expectedIndex);
        MenuRelease(sub);
        MenuRelease(top);
    }
    WinDispose(win);
}
