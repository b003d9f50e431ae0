// Menus: key equivalents reaching the item's action through the window, item state shown in the GTK widgets of the
// menu bar, scripted pop-up choices through submenus and custom-drawn items.
#include "platform/menu.h"
#include "platform/textview.h"
#include "support/test_paths.h"
#include "win_gui_testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the menu layer through real GTK windows: a test builds Menu objects, shows a window
// carrying the bar, then sends keys, presses bar items or scripts a pop-up choice, and compares
// the menu objects with the widgets. Positions in a Menu count from 1, those in the widget lists
// from 0. A bar's menu has no item widgets until it is opened or filled, so helpers do one of the
// two before looking inside. After a test the windows are disposed first and the bar is taken away
// last.
class MenuTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test's body, so nothing below runs
    // without GTK.
    void SetUp() override { ASSERT_TRUE(WinEnsureGtk()); }
    void TearDown() override {
        for (Win* w : WinList())
            WinDispose(w);
        MenuBarSet(nullptr);
    }
    // A main menu with an application menu and a File menu; returns the File menu.
    Menu* InstallBar() {
        Menu* main = MenuCreate("Main");
        Menu* app = MenuCreate("Orvanta");
        Menu* file = MenuCreate("File");
        MenuItemSetSubmenu(MenuAppendItem(main, "Orvanta"), app);
        // FileMenuWidgets and the tests find the File menu as the bar's second entry, so these two
        // items must keep their order.
        MenuItemSetSubmenu(MenuAppendItem(main, "Main"), file);
        // The items and the bar hold references of their own, so the ones from MenuCreate are
        // given up here. The menu returned is therefore borrowed: callers must not release it, and
        // it lasts as long as the bar holds it.
        MenuRelease(app);
        MenuRelease(file);
        MenuBarSet(main);
        MenuRelease(main);
        return file;
    }
    Win* ShownWindow() {
        WinOptions o;
        o.title = "doc";
        o.content = {40, 40, 200, 120};
        Win* w = WinCreate(o);
        // A fatal assertion works only in a function returning void, so a window that does not
        // show is reported and the test goes on. TearDown disposes the window.
        EXPECT_TRUE(ShowAndWait(w));
        return w;
    }
};

// The GtkMenuItems of the bar's second menu, in order.
std::vector<GtkWidget*> FileMenuWidgets(Win* w) {
    std::vector<GtkWidget*> out;
    GList* top = gtk_container_get_children(GTK_CONTAINER(w->menuBar));
    GtkWidget* fileItem = GTK_WIDGET(g_list_nth_data(top, 1));
    // This frees the list and not the widgets in it, so fileItem stays usable.
    g_list_free(top);
    GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(fileItem));
    MenuShellFill(sub); // the items it shows once it opens
    GList* items = gtk_container_get_children(GTK_CONTAINER(sub));
    for (GList* i = items; i; i = i->next)
        out.push_back(GTK_WIDGET(i->data));
    g_list_free(items);
    return out;
}

TEST_F(MenuTest, KeyEquivalentsFollowTheModifierMapping) {
    Menu* file = InstallBar();
    std::vector<std::string> fired;
    // As the presses below show, Command is matched by Ctrl, Option by Alt (GDK_MOD1_MASK) and
    // Control by the Super key.
    struct Item {
        const char* name;
        const char* key;
        uint32_t modifiers;
    } items[] = {
        {"new", "n", WinModCommand},
        {"save as", "S", WinModCommand},                // upper case: Shift too
        {"find", "f", WinModCommand | WinModOption},    // Command-Option-F
        {"zoom in", "+", WinModCommand | WinModOption}, // typed with Shift on most layouts
        {"select", "a", WinModControl},                 // the Control key is Super
    };
    for (const Item& i : items) {
        // The loop variable is gone when the action runs, so the closure keeps its own copy of the
        // name. The list is captured by reference and outlives the presses.
        MenuItem* item = MenuAppendItem(file, i.name, [&fired, name = std::string(i.name)] { fired.push_back(name); });
        MenuItemSetKeyEquivalent(item, i.key);
        MenuItemSetKeyModifiers(item, i.modifiers);
    }
    MenuItem* disabled = MenuAppendItem(file, "close", [&] { fired.push_back("close"); });
    MenuItemSetKeyEquivalent(disabled, "w");
    MenuItemSetEnabled(disabled, false);
    Win* w = ShownWindow();

    // The state must match the item's modifiers exactly, neither more nor fewer. Shift is special:
    // an upper-case letter demands it, while for "+" it is tolerated, since many layouts need it
    // to type the sign.
    struct Press {
        guint keyval;
        guint state;
        const char* expected; // "" when nothing fires
    } presses[] = {
        {GDK_KEY_n, GDK_CONTROL_MASK, "new"},
        {GDK_KEY_n, 0, ""},                                // plain typing
        {GDK_KEY_n, GDK_CONTROL_MASK | GDK_MOD1_MASK, ""}, // extra modifier
        {GDK_KEY_S, GDK_CONTROL_MASK | GDK_SHIFT_MASK, "save as"},
        {GDK_KEY_s, GDK_CONTROL_MASK, ""}, // Shift missing
        {GDK_KEY_f, GDK_CONTROL_MASK | GDK_MOD1_MASK, "find"},
        {GDK_KEY_plus, GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK, "zoom in"},
        {GDK_KEY_a, GDK_SUPER_MASK, "select"},
        {GDK_KEY_a, GDK_CONTROL_MASK, ""}, // Ctrl is Command, not Control
        {GDK_KEY_w, GDK_CONTROL_MASK, ""}, // disabled item
    };
    for (const Press& p : presses) {
        // Cleared before the key is sent, so a case sees its own result alone, and one that fires
        // nothing can be told from the one before.
        fired.clear();
        SendKey(w, p.keyval, p.state);
        SCOPED_TRACE(std::string(gdk_keyval_name(p.keyval)) + " state " + std::to_string(p.state));
        if (*p.expected)
            EXPECT_EQ(fired, std::vector<std::string>{p.expected});
        else
            EXPECT_TRUE(fired.empty());
    }
    // The last presses of the table fire nothing, so find is pressed once more to make it the
    // latest choice. It was added third and positions count from 1.
    SendKey(w, GDK_KEY_f, GDK_CONTROL_MASK | GDK_MOD1_MASK);
    EXPECT_EQ(MenuGetChosenIndex(file), 3);
}

// A window may look at a key before the menus: what it takes reaches no key equivalent, what it declines does, and
// while a text field has the focus the menus come first.
TEST_F(MenuTest, AWindowsKeysBeforeTheMenusComeFirstUnlessATextFieldTypes) {
    Menu* file = InstallBar();
    int found = 0;
    MenuItem* find = MenuAppendItem(file, "find", [&] { ++found; });
    MenuItemSetKeyEquivalent(find, "f");
    MenuItemSetKeyModifiers(find, WinModCommand | WinModOption);
    Win* w = ShownWindow();
    // The handler reads this through a reference, so a case changes its answer without setting the
    // handlers again.
    bool take = true;
    std::vector<uint16_t> seen;
    WinHandlers handlers;
    // The return value decides whether the key stops here (true) or goes on to the menus (false).
    handlers.keyBeforeMenus = [&](const WinKeyEvent& key) {
        seen.push_back(key.keyCode);
        return take;
    };
    WinSetHandlers(w, handlers);
    // The two numbers are expected counts: how often the menu item fired, and how often the window
    // was asked about the key.
    struct Case {
        const char* what;
        bool take, field;
        int found, seen;
    } cases[] = {
        {"taken by the window", true, false, 0, 1},
        {"declined: the menu's item", false, false, 1, 1},
        {"a text field types: the menu first", true, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        found = 0;
        seen.clear();
        take = c.take;
        View* field = nullptr;
        if (c.field) {
            field = TextViewCreate(WinGetContentView(w), {10, 10, 100, 22}, false);
            ASSERT_TRUE(ViewSetFocus(field));
            // Lets the change of focus take effect before the key arrives; without it the key
            // could still be handled as if no field had the focus.
            WinProcessEvents();
        }
        SendKey(w, GDK_KEY_f, GDK_CONTROL_MASK | GDK_MOD1_MASK);
        EXPECT_EQ(found, c.found);
        // In the third case the handler would take the key but is not asked at all, since the
        // menu's item has already used it.
        EXPECT_EQ(int(seen.size()), c.seen);
        if (!seen.empty()) {
            EXPECT_EQ(seen[0], 3) << "the F key's code";
        }
        if (field) ViewDispose(field);
    }
}

TEST_F(MenuTest, ChecksEnablingAndTitlesShowInEveryWindowsMenuBar) {
    Menu* file = InstallBar();
    MenuItem* grid = MenuAppendItem(file, "Grid", [] {});
    MenuAppendSeparator(file);
    MenuItem* layers = MenuAppendItem(file, "Layers", [] {});
    MenuItem* alt = MenuAppendItem(file, "Save All", [] {});
    MenuItemSetAlternate(alt, true);
    Win* one = ShownWindow();
    Win* two = ShownWindow();

    // The menus have no item widgets yet, so the loop below sees widgets built from the changed
    // items. The "Quit" added at the end covers a change to a menu already filled.
    MenuItemSetState(grid, 1);
    // The states are 1 for marked, 0 for unmarked and -1 for mixed, which GTK calls inconsistent.
    MenuItemSetState(layers, -1);
    MenuItemSetEnabled(layers, false);
    MenuItemSetTitle(grid, "Show Grid");
    for (Win* w : {one, two}) {
        std::vector<GtkWidget*> widgets = FileMenuWidgets(w);
        // The alternate is counted: it has a widget at its place, though a hidden one.
        ASSERT_EQ(widgets.size(), 4u);
        ASSERT_TRUE(GTK_IS_CHECK_MENU_ITEM(widgets[0]));
        EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widgets[0])));
        EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(widgets[0])), "Show Grid");
        EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(widgets[1]));
        EXPECT_TRUE(gtk_check_menu_item_get_inconsistent(GTK_CHECK_MENU_ITEM(widgets[2]))) << "the mixed mark";
        EXPECT_FALSE(gtk_widget_get_sensitive(widgets[2]));
        EXPECT_FALSE(gtk_widget_get_visible(widgets[3])) << "alternates stay hidden";
    }
    // Activating a check item does not toggle it on its own: the program owns the state.
    std::vector<GtkWidget*> widgets = FileMenuWidgets(one);
    // GTK flips a check item when it is activated, so the menu layer has to put the mark back to
    // the item's state.
    gtk_menu_item_activate(GTK_MENU_ITEM(widgets[0]));
    EXPECT_EQ(MenuItemGetState(grid), 1);
    EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widgets[0])));

    // Items added later reach the bars already shown.
    MenuAppendItem(file, "Quit", [] {});
    EXPECT_EQ(FileMenuWidgets(two).size(), 5u);
}

// Items inserted, removed and changed in kind show in every window's bar at their places, and the widgets of the
// items that did not change stay the ones already shown.
TEST_F(MenuTest, ChangingOneItemTouchesOnlyItsWidgetInEveryBar) {
    Menu* file = InstallBar();
    for (const char* title : {"one", "two", "three"})
        MenuAppendItem(file, title, [] {});
    Win* first = ShownWindow();
    Win* second = ShownWindow();
    // Works in two passes: the first notes which widgets have a submenu, the second puts the label
    // in front. An item "three" with a submenu becomes "three+sub", so a change of kind shows in
    // the comparison.
    auto titles = [](Win* w) {
        std::vector<std::string> out;
        for (GtkWidget* item : FileMenuWidgets(w))
            out.push_back(gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)) ? "sub" : "");
        std::vector<GtkWidget*> widgets = FileMenuWidgets(w);
        for (size_t k = 0; k < widgets.size(); ++k) {
            const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(widgets[k]));
            out[k] = std::string(label ? label : "") + (out[k].empty() ? "" : "+" + out[k]);
        }
        return out;
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> shown;
        std::vector<int> kept; // places (0-based) whose widgets stay those of the step before, by title
    };
    Menu* sub = MenuCreate("More");
    MenuAppendItem(sub, "inner", [] {});
    // The steps build on one another and must keep their order. Positions passed to the menu calls
    // count from 1 while the kept places count from 0: "new" is inserted at position 2 and appears
    // at place 1.
    const std::vector<Step> steps = {
        {"inserted in the middle",
         [&] { MenuInsertItem(file, 2, "new", [] {}); },
         {"one", "new", "two", "three"},
         {0, 2, 3}},
        {"appended",
         [&] { MenuAppendItem(file, "last", [] {}); },
         {"one", "new", "two", "three", "last"},
         {0, 1, 2, 3}},
        {"first removed", [&] { MenuRemoveItem(file, 1); }, {"new", "two", "three", "last"}, {0, 1, 2, 3}},
        {"middle removed", [&] { MenuRemoveItem(file, 2); }, {"new", "three", "last"}, {0, 1, 2}},
        {"a submenu given",
         [&] { MenuItemSetSubmenu(MenuGetItem(file, 2), sub); },
         {"new", "three+sub", "last"},
         {0, 2}},
        {"last removed", [&] { MenuRemoveItem(file, 3); }, {"new", "three+sub"}, {0, 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The first call also fills both menus, so there are widgets to compare before anything
        // changes. Afterwards these pointers are compared but not followed, because a removed
        // item's widget may be gone.
        std::vector<GtkWidget*> before1 = FileMenuWidgets(first), before2 = FileMenuWidgets(second);
        std::vector<std::string> titlesBefore = titles(first);
        step.change();
        for (Win* w : {first, second}) {
            EXPECT_EQ(titles(w), step.shown);
            // The windows have separate widgets for the same items, so the comparison must use the
            // earlier list of the same window.
            std::vector<GtkWidget*> now = FileMenuWidgets(w), &before = w == first ? before1 : before2;
            for (int place : step.kept) {
                std::string title = step.shown[size_t(place)];
                // A kept widget may have moved, so its old place is looked up by title, which
                // requires the titles to be unique. After "first removed", "two" is at place 1 and
                // is found at place 2 of the earlier list.
                auto was = std::find(titlesBefore.begin(), titlesBefore.end(), title);
                ASSERT_NE(was, titlesBefore.end()) << title;
                EXPECT_EQ(now[size_t(place)], before[size_t(was - titlesBefore.begin())])
                    << "the widget of \"" << title << "\" is still the one shown before";
            }
        }
    }
    // The submenu shows in both bars and is reached through its item.
    for (Win* w : {first, second}) {
        GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(FileMenuWidgets(w)[1]));
        // The steps have filled the File menu and not the one below it, which has to be filled
        // before its items can be counted.
        MenuShellFill(menu);
        GList* inner = gtk_container_get_children(GTK_CONTAINER(menu));
        ASSERT_EQ(g_list_length(inner), 1u);
        EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(inner->data)), "inner");
        g_list_free(inner);
    }
    // Kept until now because one of the steps hands the menu to an item.
    MenuRelease(sub);
}

TEST_F(MenuTest, AScriptedPopUpChoiceIsReturnedThroughSubmenus) {
    Menu* popup = MenuCreate("LinePopup");
    Menu* widths = MenuCreate("LineSize");
    for (const char* t : {"None", "Hairline", "0.5pt"})
        MenuItemSetTag(MenuAppendItem(widths, t), 34);
    MenuItemSetSubmenu(MenuAppendItem(popup, "Line Type"), nullptr);
    MenuItem* widthItem = MenuAppendItem(popup, "Line Width");
    MenuItemSetTag(widthItem, 34);
    MenuItemSetSubmenu(widthItem, widths);
    MenuRelease(widths);
    MenuAppendSeparator(popup);
    int saved = 0;
    MenuAppendItem(popup, "Save Style", [&] { ++saved; });

    // The first number picks an item of the pop-up and the next one an item of its submenu, so {2,
    // 3} means "0.5pt" under "Line Width". The second pair of braces is the point of release,
    // which matters for custom-drawn items.
    MenuScriptPopUp({{2, 3}, {}});
    // A scripted choice needs no window to open over, so the view may be null.
    EXPECT_TRUE(MenuPopUp(popup, nullptr, {0, 0}));
    EXPECT_EQ(MenuGetChosenIndex(popup), 2);
    EXPECT_EQ(MenuGetChosenIndex(widths), 3);

    // The separator takes up position 3, which makes "Save Style" the fourth item.
    MenuScriptPopUp({{4}, {}});
    EXPECT_TRUE(MenuPopUp(popup, nullptr, {0, 0}));
    EXPECT_EQ(saved, 1) << "an item with an action runs it";
    EXPECT_EQ(MenuGetChosenIndex(popup), 4);
    EXPECT_EQ(MenuGetChosenIndex(widths), 0) << "the earlier choice is forgotten";

    // Paths that lead to nothing: an empty one, the separator, a position beyond the four items,
    // and a step below "Line Type", which has no submenu. They must return false and leave no
    // chosen item.
    struct Refused {
        std::vector<int> path;
    } refused[] = {{{}}, {{3}}, {{9}}, {{1, 1}}};
    for (const Refused& r : refused) {
        MenuScriptPopUp({r.path, {}});
        EXPECT_FALSE(MenuPopUp(popup, nullptr, {0, 0}));
        EXPECT_EQ(MenuGetChosenIndex(popup), 0);
    }
    // Refused choices are used up too; one left over would be taken by the next pop-up.
    EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u);
    MenuRelease(popup);
}

TEST_F(MenuTest, CustomDrawnItemsDrawFlippedAndTakeTheReleasePoint) {
    Menu* colors = MenuCreate("Color");
    // The start value lies outside the item, so a release that was not delivered cannot pass for
    // the expected point.
    GfxPoint released{-1, -1};
    MenuItemView view;
    view.size = {40, 20};
    view.draw = [](GfxContext* ctx, GfxSize) {
        GfxSetFillColor(ctx, {1, 0, 0, 1});
        // The strip from y 0 to 5 must land at the top of the 20-pixel item. Unflipped it would
        // cover rows 15 to 19, and both pixel checks below would fail.
        GfxFillRect(ctx, {0, 0, 40, 5});
    };
    view.mouseUp = [&](GfxPoint p) { released = p; };
    MenuItemSetView(MenuAppendItem(colors, ""), view);
    GfxContext* pixels = MenuItemRenderView(MenuGetItem(colors, 1));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(GfxBitmapContextGetPixel(pixels, 5, 2).r, 255);
    EXPECT_EQ(GfxBitmapContextGetPixel(pixels, 5, 15).a, 0);
    // MenuItemRenderView hands over a context that its caller has to release.
    GfxContextRelease(pixels);

    // The point is in the item's own coordinates and must reach mouseUp unchanged.
    MenuScriptPopUp({{1}, {25, 8}});
    EXPECT_TRUE(MenuPopUp(colors, nullptr, {0, 0}));
    EXPECT_DOUBLE_EQ(released.x, 25);
    EXPECT_DOUBLE_EQ(released.y, 8);
    MenuRelease(colors);
}

TEST_F(MenuTest, ItemsAreAddressedByPositionAndRemovedCleanly) {
    Menu* m = MenuCreate("Window");
    MenuAppendItem(m, "a");
    MenuAppendItem(m, "c");
    MenuItem* b = MenuInsertItem(m, 2, "b");
    EXPECT_EQ(MenuItemGetIndex(b), 2);
    EXPECT_EQ(MenuItemGetTitle(MenuGetItem(m, 3)), "c");
    // Positions run from 1 to the number of items, so 0 and 4 both miss in a menu of three and
    // give null.
    EXPECT_EQ(MenuGetItem(m, 0), nullptr);
    EXPECT_EQ(MenuGetItem(m, 4), nullptr);
    MenuRemoveItem(m, 1);
    // The pointer to the item stays good while its position moves: removing "a" shifts b from 2 to
    // 1.
    EXPECT_EQ(MenuItemGetIndex(b), 1);
    MenuRemoveItem(m, 7); // nothing there
    EXPECT_EQ(MenuCountItems(m), 2);
    MenuRemoveAllItems(m);
    EXPECT_EQ(MenuCountItems(m), 0);
    MenuRelease(m);
}

} // namespace

namespace {

TEST_F(MenuTest, AnAlternateTakesItsItemsPlaceWhileItsModifiersAreHeld) {
    Menu* file = InstallBar();
    MenuItem* save = MenuAppendItem(file, "Save", [] {});
    MenuItemSetKeyEquivalent(save, "s");
    MenuItem* saveAll = MenuAppendItem(file, "Save All", [] {});
    MenuItemSetKeyEquivalent(saveAll, "s");
    MenuItemSetKeyModifiers(saveAll, WinModCommand | WinModOption);
    MenuItemSetAlternate(saveAll, true);
    Win* w = ShownWindow();
    std::vector<GtkWidget*> widgets = FileMenuWidgets(w);
    ASSERT_EQ(widgets.size(), 2u);
    // The widgets' parent is the menu shell that handles keys while the menu is open. The events
    // are sent to it directly, so the menu need not be opened.
    GtkWidget* shell = gtk_widget_get_parent(widgets[0]);

    struct Step {
        guint keyval;
        GdkEventType type;
        // GDK reports the modifiers held before the event: Alt is pressed with Ctrl alone in the
        // state, and released with Alt still in it. The set now held has to be worked out from the
        // state together with the key.
        guint stateBefore;
        bool alternateShown;
    } steps[] = {
        {GDK_KEY_Control_L, GDK_KEY_PRESS, 0, false},
        {GDK_KEY_Alt_L, GDK_KEY_PRESS, GDK_CONTROL_MASK, true},
        {GDK_KEY_Shift_L, GDK_KEY_PRESS, GDK_CONTROL_MASK | GDK_MOD1_MASK, false}, // another set of modifiers
        {GDK_KEY_Shift_L, GDK_KEY_RELEASE, GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK, true},
        {GDK_KEY_Alt_L, GDK_KEY_RELEASE, GDK_CONTROL_MASK | GDK_MOD1_MASK, false},
    };
    for (const Step& s : steps) {
        GdkEvent* e = gdk_event_new(s.type);
        e->key.keyval = s.keyval;
        e->key.state = s.stateBefore;
        gboolean handled = FALSE;
        g_signal_emit_by_name(shell, s.type == GDK_KEY_PRESS ? "key-press-event" : "key-release-event", e, &handled);
        gdk_event_free(e);
        SCOPED_TRACE(gdk_keyval_name(s.keyval));
        // One of the two is visible at a time: the alternate replaces its item and does not appear
        // beside it.
        EXPECT_EQ(gtk_widget_get_visible(widgets[1]), s.alternateShown);
        EXPECT_EQ(gtk_widget_get_visible(widgets[0]), !s.alternateShown);
    }
}

// A press of the first button on a menu bar item, delivered to the item's own input window as the display would.
bool PressBarItem(GtkWidget* bar, GtkWidget* item) {
    GdkWindow* target = nullptr;
    // GTK keeps in a GdkWindow's user data the widget that receives its events, so the item's
    // input window is the child whose user data is the item. The peeked list belongs to GDK and
    // must not be freed.
    for (GList* c = gdk_window_peek_children(gtk_widget_get_window(bar)); c; c = c->next) {
        gpointer owner = nullptr;
        gdk_window_get_user_data(GDK_WINDOW(c->data), &owner);
        if (owner == item) target = GDK_WINDOW(c->data);
    }
    // Without an input window for the item there is nowhere to send the press; the caller learns
    // of it and can stop.
    if (!target) return false;
    GdkEvent* e = gdk_event_new(GDK_BUTTON_PRESS);
    // gdk_event_free drops a reference to the event's window, so the event needs one of its own.
    e->button.window = GDK_WINDOW(g_object_ref(target));
    e->button.send_event = TRUE;
    e->button.time = GDK_CURRENT_TIME;
    e->button.x = 4;
    e->button.y = 4;
    int ox = 0, oy = 0;
    // The root position is the window's origin plus the same 4 pixels, so that both pairs of
    // coordinates name one spot on the screen.
    gdk_window_get_origin(target, &ox, &oy);
    e->button.x_root = ox + 4;
    e->button.y_root = oy + 4;
    e->button.button = 1;
    // GTK takes the pointer from the event when it opens a menu, so the event carries one if the
    // display has it.
    if (GdkDevice* pointer = TestPointer()) gdk_event_set_device(e, pointer);
    gtk_main_do_event(e);
    gdk_event_free(e);
    return true;
}

TEST_F(MenuTest, AWindowClosedWhileItsMenuIsOpenClosesTheMenuQuietly) {
    Menu* file = InstallBar();
    MenuAppendItem(file, "Open", [] {});
    Win* w = ShownWindow();
    GList* top = gtk_container_get_children(GTK_CONTAINER(w->menuBar));
    GtkWidget* fileItem = GTK_WIDGET(g_list_nth_data(top, 1));
    g_list_free(top);
    GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(fileItem));
    ASSERT_TRUE(PressBarItem(w->menuBar, fileItem));
    // The press only starts the opening, so the test waits until the menu is on the screen;
    // disposing the window earlier would not test an open menu.
    EXPECT_TRUE(WinRunUntil([&] { return gtk_widget_get_mapped(sub); }, 5)) << "the menu opened";
    {
        // Created before the window is disposed, so that it catches messages from the disposal as
        // well as from events handled afterwards. The block ends the collecting before TearDown.
        ToolkitWarnings warnings;
        WinDispose(w);
        WinProcessEvents();
        // Compared with an empty list so that a failure prints the messages themselves.
        EXPECT_EQ(warnings.Messages(), std::vector<std::string>{});
    }
}

// Whether anything is drawn in an item widget left of its title, where the check mark goes: the item is drawn
// alone onto a clear surface.
bool DrawsLeftOfTitle(GtkWidget* itemWidget) {
    GtkAllocation a;
    gtk_widget_get_allocation(itemWidget, &a);
    int titleX = 0, titleY = 0;
    // The item's child is its title; its left edge in the item's coordinates marks where the area
    // to search ends.
    gtk_widget_translate_coordinates(gtk_bin_get_child(GTK_BIN(itemWidget)), itemWidget, 0, 0, &titleX, &titleY);
    // A new ARGB surface is fully transparent, so whatever it holds afterwards was drawn by the
    // item.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a.width, a.height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(itemWidget, cr);
    cairo_destroy(cr);
    // Cairo may hold back drawing, so the surface is flushed before its memory is read.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    bool drawn = false;
    for (int y = 0; y < a.height && !drawn; ++y) {
        // The stride counts bytes and may be more than four times the width, so it is added before
        // the cast to 32-bit pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        // Pixels are compared with the first one of their row and not with transparent, so an even
        // background does not count as a mark. If the title starts at column 0, nothing is looked
        // at and the answer is false.
        for (int x = 0; x < titleX && !drawn; ++x)
            drawn = row[x] != row[0];
    }
    // The pixel data belongs to the surface, so this has to wait until the search is over.
    cairo_surface_destroy(surface);
    return drawn;
}

TEST_F(MenuTest, OnlyMarkedItemsShowACheckIndicator) {
    Menu* file = InstallBar();
    struct Case {
        const char* title;
        int state;
        bool indicator;
    } cases[] = {
        {"Grid", 1, true},
        {"Layers", -1, true},
        {"Open", 0, false},
        {"Rulers", 0, false},
    };
    std::vector<MenuItem*> items;
    for (const Case& c : cases)
        items.push_back(MenuAppendItem(file, c.title, [] {}));
    MenuItemSetState(items[3], 1); // marked once, then cleared: the box goes with the mark
    // The item stays disabled, so the missing mark is also checked for an item drawn as
    // insensitive.
    MenuItemSetEnabled(items[3], false);
    for (size_t i = 0; i < items.size(); ++i)
        MenuItemSetState(items[i], cases[i].state);
    Win* w = ShownWindow();
    GList* top = gtk_container_get_children(GTK_CONTAINER(w->menuBar));
    GtkWidget* fileItem = GTK_WIDGET(g_list_nth_data(top, 1));
    g_list_free(top);
    GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(fileItem));
    // The menu is really opened and not just filled, because widgets get their sizes when they are
    // laid out, and DrawsLeftOfTitle needs those sizes.
    ASSERT_TRUE(PressBarItem(w->menuBar, fileItem));
    ASSERT_TRUE(WinRunUntil([&] { return gtk_widget_get_mapped(sub); }, 5));
    WinProcessEvents();
    std::vector<GtkWidget*> widgets = FileMenuWidgets(w);
    ASSERT_EQ(widgets.size(), std::size(cases));
    for (size_t i = 0; i < widgets.size(); ++i)
        EXPECT_EQ(DrawsLeftOfTitle(widgets[i]), cases[i].indicator) << cases[i].title;
    // Closes the menu so that TearDown disposes a window without an open one.
    gtk_menu_shell_cancel(GTK_MENU_SHELL(w->menuBar));
}

// Writes what the widget draws to a PNG file in the build folder, for a person to look at.
void WriteWidgetPicture(GtkWidget* widget, const std::string& name) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a.width, a.height);
    cairo_t* cr = cairo_create(surface);
    // Painted white first, as parts the widget leaves clear would otherwise be transparent in the
    // picture.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    EXPECT_EQ(cairo_surface_write_to_png(surface, (std::string(TestBinaryDir()) + "/" + name).c_str()),
              CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// A submenu's items hang below an item that carries no mark itself, as the Preferences submenu does: the rule that
// blanks the unmarked item's indicator must not reach the marks of the items inside its submenu.
TEST_F(MenuTest, MarksShowInsideTheSubmenuOfAnUnmarkedItem) {
    Menu* file = InstallBar();
    Menu* prefs = MenuCreate("Preferences");
    Menu* norm = MenuCreate("Norm");
    struct Case {
        const char* title;
        int state;
        bool indicator;
    } cases[] = {
        {"Auto Save", 1, true},
        {"Save with Preview", 0, false},
        {"All Fonts", -1, true},
        {"Norm", 0, false}, // holds a submenu
    };
    for (const Case& c : cases)
        MenuItemSetState(MenuAppendItem(prefs, c.title, [] {}), c.state);
    // The fourth item counting from 1; its widget is widgets[3] further down.
    MenuItemSetSubmenu(MenuGetItem(prefs, 4), norm);
    MenuItemSetState(MenuAppendItem(norm, "IEC", [] {}), 1);
    MenuItemSetState(MenuAppendItem(norm, "DIN", [] {}), 0);
    MenuItem* holder = MenuAppendItem(file, "Preferences");
    MenuItemSetSubmenu(holder, prefs);
    MenuRelease(prefs);
    MenuRelease(norm);

    Win* w = ShownWindow();
    GList* top = gtk_container_get_children(GTK_CONTAINER(w->menuBar));
    GtkWidget* fileItem = GTK_WIDGET(g_list_nth_data(top, 1));
    g_list_free(top);
    GtkWidget* fileMenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(fileItem));
    ASSERT_TRUE(PressBarItem(w->menuBar, fileItem));
    ASSERT_TRUE(WinRunUntil([&] { return gtk_widget_get_mapped(fileMenu); }, 5));
    std::vector<GtkWidget*> fileWidgets = FileMenuWidgets(w);
    ASSERT_EQ(fileWidgets.size(), 1u);
    GtkWidget* prefsMenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(fileWidgets[0]));
    // Selecting an item that has a submenu makes GTK open it, as pointing at it would. This may
    // take a moment, so the test waits for it.
    gtk_menu_shell_select_item(GTK_MENU_SHELL(fileMenu), fileWidgets[0]);
    ASSERT_TRUE(WinRunUntil([&] { return gtk_widget_get_mapped(prefsMenu); }, 5)) << "the submenu opened";
    WinProcessEvents();

    // FileMenuWidgets reaches the bar's second menu and nothing below it, so the submenu's widgets
    // are gathered here.
    GList* children = gtk_container_get_children(GTK_CONTAINER(prefsMenu));
    std::vector<GtkWidget*> widgets;
    for (GList* c = children; c; c = c->next)
        widgets.push_back(GTK_WIDGET(c->data));
    g_list_free(children);
    ASSERT_EQ(widgets.size(), std::size(cases));
    for (size_t i = 0; i < widgets.size(); ++i)
        EXPECT_EQ(DrawsLeftOfTitle(widgets[i]), cases[i].indicator) << cases[i].title;
    // One level further down the same holds.
    GtkWidget* normMenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widgets[3]));
    gtk_menu_shell_select_item(GTK_MENU_SHELL(prefsMenu), widgets[3]);
    ASSERT_TRUE(WinRunUntil([&] { return gtk_widget_get_mapped(normMenu); }, 5));
    WinProcessEvents();
    children = gtk_container_get_children(GTK_CONTAINER(normMenu));
    ASSERT_EQ(g_list_length(children), 2u);
    EXPECT_TRUE(DrawsLeftOfTitle(GTK_WIDGET(g_list_nth_data(children, 0)))) << "IEC";
    EXPECT_FALSE(DrawsLeftOfTitle(GTK_WIDGET(g_list_nth_data(children, 1)))) << "DIN";
    g_list_free(children);
    // Taken while the submenu is still open and laid out, before the cancel closes the whole chain
    // of menus.
    WriteWidgetPicture(prefsMenu, "menu-marks-in-submenu.png");
    gtk_menu_shell_cancel(GTK_MENU_SHELL(w->menuBar));
}

// The titles of a shell's item widgets, in order.
std::vector<std::string> ShellTitles(GtkWidget* shell) {
    // Unlike FileMenuWidgets this does not fill the shell first, so it can show that a menu is
    // still empty.
    std::vector<std::string> out;
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* c = children; c; c = c->next) {
        const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(c->data));
        out.emplace_back(label ? label : "");
    }
    g_list_free(children);
    return out;
}

// A window's bar holds its menus' titles; a menu takes its items when it first opens, as the program has set them
// by then, and the changes made to the menu before that show once, not twice.
TEST_F(MenuTest, ASubmenuTakesItsItemsWhenItFirstOpens) {
    Menu* file = InstallBar();
    MenuItem* close = MenuAppendItem(file, "Close", [] {});
    MenuAppendItem(file, "Save", [] {});
    Menu* recent = MenuCreate("Recent");
    MenuAppendItem(recent, "a.vrd", [] {});
    MenuItemSetSubmenu(MenuAppendItem(file, "Open Recent"), recent);
    MenuRelease(recent);
    Win* one = ShownWindow();
    Win* two = ShownWindow();
    // Gives the bar's item, which is needed for pressing, together with its submenu, and leaves
    // the submenu unfilled.
    auto fileShell = [](Win* w) {
        GList* top = gtk_container_get_children(GTK_CONTAINER(w->menuBar));
        GtkWidget* item = GTK_WIDGET(g_list_nth_data(top, 1));
        g_list_free(top);
        return std::make_pair(item, gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)));
    };
    auto [oneItem, oneShell] = fileShell(one);
    GtkWidget* twoShell = fileShell(two).second;
    ASSERT_TRUE(oneShell && twoShell) << "each bar item has its submenu";
    EXPECT_TRUE(ShellTitles(oneShell).empty()) << "no item widgets before the menu opens";
    // Changes to the menu before it opens: an item inserted, one removed.
    MenuInsertItem(file, 1, "New", [] {});
    // "New" now comes first, which moves "Save" from position 2 to 3.
    MenuRemoveItem(file, 3); // "Save"
    MenuItemSetTitle(close, "Close All");
    EXPECT_TRUE(ShellTitles(twoShell).empty());

    ASSERT_TRUE(PressBarItem(one->menuBar, oneItem));
    ASSERT_TRUE(WinRunUntil([&] { return gtk_widget_get_mapped(oneShell); }, 5)) << "the menu opened";
    WinProcessEvents();
    EXPECT_EQ(ShellTitles(oneShell), (std::vector<std::string>{"New", "Close All", "Open Recent"}));
    GList* children = gtk_container_get_children(GTK_CONTAINER(oneShell));
    GtkWidget* recentShell = gtk_menu_item_get_submenu(GTK_MENU_ITEM(g_list_nth_data(children, 2)));
    g_list_free(children);
    ASSERT_TRUE(recentShell) << "the item opening a submenu has its (empty) submenu";
    // Opening a menu fills that level alone: "Recent" already holds "a.vrd", but it has no widget
    // until its own menu opens.
    EXPECT_TRUE(ShellTitles(recentShell).empty());
    WriteWidgetPicture(oneShell, "menu-filled-when-opened.png");
    gtk_menu_shell_cancel(GTK_MENU_SHELL(one->menuBar));
    WinProcessEvents();
    EXPECT_TRUE(ShellTitles(twoShell).empty()) << "the other window's menu has not opened";

    // Opened again after a change: the change shows, and nothing twice.
    MenuAppendItem(file, "Quit", [] {});
    // A menu still on the screen would satisfy the wait after the next press at once, so its
    // closing is awaited first.
    ASSERT_TRUE(WinRunUntil([&] { return !gtk_widget_get_mapped(oneShell); }, 5));
    ASSERT_TRUE(PressBarItem(one->menuBar, oneItem));
    ASSERT_TRUE(WinRunUntil([&] { return gtk_widget_get_mapped(oneShell); }, 5)) << "the menu opened again";
    EXPECT_EQ(ShellTitles(oneShell), (std::vector<std::string>{"New", "Close All", "Open Recent", "Quit"}));
    gtk_menu_shell_cancel(GTK_MENU_SHELL(one->menuBar));
    // This shell gets its first widgets here, after the insertion, removal, new title and "Quit",
    // and must match the one that was filled earlier and then updated.
    MenuShellFill(twoShell);
    EXPECT_EQ(ShellTitles(twoShell), ShellTitles(oneShell));
}

} // namespace

namespace {

// The screen height of the top edge of the menu last seen by ChooseThirdEntry. It is a global
// because the timer callback is a plain function and is given no data.
int gMenuTop = 0;

// Chooses the third entry of the menu that is up, noting where the menu's top edge is.
gboolean ChooseThirdEntry(gpointer) {
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t; t = t->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(t->data));
        // GTK puts a menu into a toplevel window of its own. Toplevels that hold something else,
        // or a menu not shown, are passed over.
        if (!child || !GTK_IS_MENU(child) || !gtk_widget_get_visible(child)) continue;
        int x = 0;
        // The position is read first, since activating the item closes the menu.
        gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(t->data)), &x, &gMenuTop);
        GList* items = gtk_container_get_children(GTK_CONTAINER(child));
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(child), GTK_WIDGET(g_list_nth_data(items, 2)), TRUE);
        g_list_free(items);
    }
    g_list_free(tops);
    // The timer keeps running because the menu may not be up at the first call; the test removes
    // it.
    return G_SOURCE_CONTINUE;
}

// The way out when no entry gets chosen: closing the menus lets the waiting pop-up call return, so
// the test fails instead of hanging.
gboolean CloseMenus(gpointer) {
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t; t = t->next)
        if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(t->data)); child && GTK_IS_MENU(child))
            gtk_menu_shell_deactivate(GTK_MENU_SHELL(child));
    g_list_free(tops);
    return G_SOURCE_CONTINUE;
}

TEST_F(MenuTest, ARealPopUpRunsUntilAnItemIsChosenAndCanShowAnItemAtThePoint) {
    Menu* popup = MenuCreate("Zoom");
    for (const char* t : {"50%", "100%", "200%"})
        MenuAppendItem(popup, t);
    Win* w = ShownWindow();
    View* pane = ViewCreate(WinGetContentView(w), {0, 0, 200, 120});
    WinProcessEvents();
    int tops[2] = {};
    // 0 opens the menu at the point without placing an item there; 3 asks for the third entry to
    // lie at it.
    for (int placed : {0, 3}) {
        gMenuTop = -1;
        // The pop-up call does not return until the menu closes, so the choice has to come from a
        // timer started beforehand.
        guint timer = g_timeout_add(30, ChooseThirdEntry, nullptr);
        guint guard = g_timeout_add(5000, CloseMenus, nullptr);
        bool chosen = MenuPopUpWithItem(popup, placed, pane, {20, 80});
        // Both callbacks ask to be called again, so their timers are still installed and must be
        // removed before the next round.
        g_source_remove(timer);
        g_source_remove(guard);
        EXPECT_TRUE(chosen);
        EXPECT_EQ(MenuGetChosenIndex(popup), 3);
        // Slot 0 holds the plain opening, slot 1 the one with the third entry at the point. Screen
        // y grows downwards, so the menu that opens higher has the smaller value.
        tops[placed ? 1 : 0] = gMenuTop;
    }
    // With the third entry at the point, the menu opens two entries higher.
    EXPECT_LT(tops[1], tops[0] - 20);
    MenuRelease(popup);
}

} // namespace
