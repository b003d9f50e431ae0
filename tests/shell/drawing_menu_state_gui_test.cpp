// The Object, Layout and Special menus follow the front schematic window: the checks of its options, zoom, unit and
// designation format, the titles of its parts and values, and the items that need a selection or a drawing.
#include "shell/drawing_menu_state.h"

#include <gtest/gtest.h>

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_store.h"
#include "core/overlay_menu_items.h"
#include "core/page_format.h"
#include "editing/field_commands.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "render/selection.h"
#include "shell/menu_bar.h"

namespace {

constexpr int64_t kEditMenu = 258, kObjectMenu = 259, kLayoutMenu = 260, kSpecialMenu = 262;

class DrawingMenus : public ProjectWindowTest {
protected:
    // Items by their position in the menu, separators counted.
    MenuItem* At(int64_t menu, int position) { return MenuGetItem(MenuFindInMainMenu(menu), position); }
    // The positions of the submenu's checked items.
    std::vector<int> Checked(MenuItem* item) {
        std::vector<int> checked;
        Menu* sub = MenuItemGetSubmenu(item);
        for (int i = 1; sub && i <= MenuCountItems(sub); ++i)
            if (MenuItemGetState(MenuGetItem(sub, i)) == 1) checked.push_back(i);
        return checked;
    }
    // The zoom items of the Layout menu that carry a check, by position.
    std::vector<int> ZoomChecks() {
        std::vector<int> checked;
        Menu* m = MenuFindInMainMenu(kLayoutMenu);
        for (int i = 18; m && i <= MenuCountItems(m); ++i)
            if (MenuItemGetState(MenuGetItem(m, i)) == 1) checked.push_back(i);
        return checked;
    }
    GraphicWindowRecord* W() { return GraphicWindowRecordOf(ProjectWindow); }
};

} // namespace

TEST_F(DrawingMenus, WithoutADrawingWindowNothingIsEnabled) {
    MenuUpdateFront();
    for (int64_t menu : {kObjectMenu, kLayoutMenu, kSpecialMenu}) {
        Menu* m = MenuFindInMainMenu(menu);
        ASSERT_NE(m, nullptr) << menu;
        for (int i = 1; i <= MenuCountItems(m); ++i)
            EXPECT_FALSE(MenuItemIsEnabled(MenuGetItem(m, i))) << menu << " item " << i;
    }
}

TEST_F(DrawingMenus, LayoutChecksAndTitlesFollowTheWindowsOptionsPartsAndZoom) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    GraphicWindowRecord* w = W();
    struct Case {
        const char* what;
        uint32_t option;
        int16_t zoom;
        const char* gridTitle;
        int gridCheck;
        std::vector<int> zoomChecks;
    } cases[] = {
        {"grid hidden, fitted", 0, 0, "Show Gridlines", 0, {18}},
        {"grid shown and snapped to, at 100 %", 0x30, 4, "Hide Gridlines", 1, {22}},
        {"1600 % falls on Zoom Out", 0x20, 11, "Hide Gridlines", 0, {29}},
    };
    for (const Case& c : cases) {
        w->option = c.option;
        w->zoomIndex = c.zoom;
        MenuUpdateFront();
        EXPECT_EQ(MenuItemGetTitle(At(kLayoutMenu, 3)), c.gridTitle) << c.what;
        EXPECT_EQ(MenuItemGetState(At(kLayoutMenu, 1)), c.gridCheck) << c.what;
        EXPECT_EQ(ZoomChecks(), c.zoomChecks) << c.what;
    }
    // The unit submenu checks the drawing's unit and is open to choose from; without a drawing it is closed.
    MenuItem* unit = At(kLayoutMenu, 6);
    EXPECT_TRUE(MenuItemIsEnabled(unit));
    EXPECT_EQ(Checked(unit), std::vector<int>{GraphicUnitMenuItem(Shown())});
    EXPECT_EQ(Checked(At(kLayoutMenu, 7)), std::vector<int>{ScaleToItem(Shown())});
    GraphicRecord* shown = w->graphic;
    w->graphic = nullptr;
    MenuUpdateFront();
    EXPECT_FALSE(MenuItemIsEnabled(unit));
    w->graphic = shown;
}

TEST_F(DrawingMenus, ObjectItemsNeedTheirSelectionAndTitleTheirValues) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    GraphicRecord* g = Shown();
    ASSERT_GE(ObjIndexCount(g), 3);
    MenuItem* distribute = At(kObjectMenu, 16);
    MenuItem* newList = At(kObjectMenu, 21);
    MenuUpdateFront();
    EXPECT_FALSE(MenuItemIsEnabled(distribute)) << "nothing selected";
    EXPECT_TRUE(MenuItemIsEnabled(newList)) << "a page takes new lists";
    EXPECT_EQ(MenuItemGetTitle(At(kObjectMenu, 7)), "Scale by 100.0%");
    EXPECT_EQ(MenuItemGetTitle(At(kObjectMenu, 13)), "Rotate by 90.0\xC2\xB0");

    for (int32_t i = 1; i <= 2; ++i)
        ObjSelect(g, ObjIndexEntry(g, i));
    MenuUpdateFront();
    EXPECT_FALSE(MenuItemIsEnabled(distribute)) << "two objects are not distributed";
    ObjSelect(g, ObjIndexEntry(g, 3));
    W()->scalePercent = 12.25f;
    W()->rotateAngle = 0;
    MenuUpdateFront();
    EXPECT_TRUE(MenuItemIsEnabled(distribute)) << "three are";
    EXPECT_EQ(MenuItemGetTitle(At(kObjectMenu, 7)), "Scale by 12.3%");
    EXPECT_EQ(MenuItemGetTitle(At(kObjectMenu, 13)), "Rotate by 0");
}

// Editing and the list windows reach the menus through the drawing windows' hooks, as start-up installs them: a field
// inserted into the drawing brings its Edit menu up to date at once, a change without a drawing every menu.
TEST_F(DrawingMenus, EditingAndListWindowsReachTheMenusThroughTheWindowHooks) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    WinShow(ProjectWindow);
    GraphicRecord* g = Shown();
    ASSERT_NE(g, nullptr);
    MenuItem* undo = At(kEditMenu, 1);
    MenuUpdateFront();
    ASSERT_FALSE(MenuItemIsEnabled(undo)) << "nothing done yet";
    ASSERT_TRUE(FieldInsert(g, 1));
    EXPECT_TRUE(MenuItemIsEnabled(undo)) << "the inserted field can be undone";
    W()->scalePercent = 12.25f;
    GraphicWindowUpdateMenus(nullptr);
    EXPECT_EQ(MenuItemGetTitle(At(kObjectMenu, 7)), "Scale by 12.3%");
}

TEST_F(DrawingMenus, SpecialChecksTheConnectionsAndTheDesignationFormat) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    GraphicWindowRecord* w = W();
    struct Case {
        const char* what;
        uint32_t option;
        uint32_t display;
        int trace, breaks;
        std::vector<int> formats;
    } cases[] = {
        {"manual designations", 0, 0, 0, 0, {1}},
        {"numbered, traced", 0x40, 2, 1, 0, {2}},
        {"by norm, terminals by norm, broken; the norm shows its prefix", 0x80, 0x4802, 0, 1, {3, 6, 8}},
        {"by path", 0xC0, 4, 1, 1, {4}},
    };
    for (const Case& c : cases) {
        w->option = c.option;
        w->displayFlags = c.display;
        MenuUpdateFront();
        EXPECT_EQ(MenuItemGetState(At(kSpecialMenu, 1)), c.trace) << c.what;
        EXPECT_EQ(MenuItemGetState(At(kSpecialMenu, 2)), c.breaks) << c.what;
        EXPECT_EQ(Checked(At(kSpecialMenu, 4)), c.formats) << c.what;
    }
}

TEST_F(DrawingMenus, LayoutSubmenusSetTheFrontWindowsGridWidthUnitAndScale) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    GraphicWindowRecord* w = W();
    GraphicRecord* g = Shown();
    ASSERT_NE(g, nullptr);
    WinShow(ProjectWindow);
    auto choose = [&](int position, int item) {
        MenuUpdateFront();
        Menu* sub = MenuItemGetSubmenu(At(kLayoutMenu, position));
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(MenuItemPerform(MenuGetItem(sub, item))) << position << "/" << item;
    };
    // Grid width "2.0mm (8pt)" (entry 6) is 8 units; the menu checks it afterwards.
    choose(2, 6);
    EXPECT_FLOAT_EQ(g->grid, 8.0f);
    EXPECT_EQ(Checked(At(kLayoutMenu, 2)), std::vector<int>{6});
    // Unit cm (entry 3), then mm (entry 2), then scale 1 : 100 (entry 7), which millimetres allow.
    choose(6, 3);
    EXPECT_EQ(g->unit, 2);
    choose(6, 2);
    EXPECT_EQ(g->unit, 1);
    choose(7, 7);
    EXPECT_FLOAT_EQ(g->scale, 0.01f);
    EXPECT_EQ(Checked(At(kLayoutMenu, 6)), std::vector<int>{2});
    EXPECT_EQ(Checked(At(kLayoutMenu, 7)), std::vector<int>{7});

    // Without a shown drawing the handlers do nothing.
    w->graphic = nullptr;
    for (int item : {1, 3}) {
        Menu* sub = MenuItemGetSubmenu(At(kLayoutMenu, 6));
        MenuItemPerform(MenuGetItem(sub, item));
    }
    w->graphic = g;
    EXPECT_EQ(g->unit, 1);
}
