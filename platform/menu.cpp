// Menus on GTK 3. The program's menus live here once; every window's GtkMenuBar and every pop-up is a set of GTK
// widgets made from them, kept in step when an item changes and rebuilt when a menu's items change.
#include "platform/menu.h"

#include "platform/gfx_internal.h"
#include "platform/image.h"
#include "platform/win_internal.h"

#include <algorithm>
#include <cmath>
#include <deque>

struct MenuItem {
    Menu* menu = nullptr;
    bool separator = false;
    std::string title;
    std::string styleFamily;
    double styleSize = 0;
    uint32_t styleBits = 0;
    bool styled = false;
    std::function<void()> action;
    int64_t tag = 0;
    std::string key;
    uint32_t keyModifiers = WinModCommand;
    bool alternate = false;
    int state = 0;
    bool enabled = true;
    Menu* submenu = nullptr;
    GfxImage* image = nullptr;
    double imageScale = 1;
    bool hasView = false;
    MenuItemView view;
    std::vector<GtkWidget*> widgets; // the GtkMenuItems showing this item
    std::vector<GtkWidget*> viewAreas;
};

struct Menu {
    int refs = 1;
    std::string title;
    std::vector<MenuItem*> items;
    bool showsCheckColumn = true;
    int chosenIndex = 0;
    std::vector<GtkWidget*> shells; // GtkMenus and GtkMenuBars showing this menu's items
};

namespace {

Menu* gMainMenu = nullptr;
std::deque<MenuPopUpAnswer> gPopUpScript;
bool gSyncing = false; // widgets are being brought in line with the items: their signals are ignored

struct PopUpRun {
    bool active = false;
    bool closed = false;
    bool chosen = false;
    GtkWidget* topShell = nullptr;
} gPopUp;

const char* kItemKey = "orvanta-menu-item";
const char* kUnfilledKey = "orvanta-menu-unfilled"; // set on a submenu's shell until it is filled

// Items are check menu items so that any of them can take a mark, but a check menu item draws an empty box while
// it is off. Items without a mark carry this style class, and the rule below leaves their indicator blank; its
// size stays, so the titles keep lining up. The rule names the item's own indicator only (a child, not any
// descendant): a submenu's nodes hang below the item that opens it, and their marks must still show.
const char* kUnmarkedClass = "unmarked";
const char* kUnmarkedStyle = "menuitem.unmarked > check, menuitem.unmarked > radio {"
                             " border-color: transparent; background-color: transparent; background-image: none;"
                             " box-shadow: none; outline-color: transparent; color: transparent;"
                             " -gtk-icon-source: none; -gtk-icon-shadow: none; }";

void InstallItemStyle() {
    static bool installed = false;
    GdkScreen* screen = gdk_screen_get_default();
    if (installed || !screen) return;
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kUnmarkedStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
    installed = true;
}

void ForgetWidget(std::vector<GtkWidget*>& list, GtkWidget* widget) {
    list.erase(std::remove(list.begin(), list.end(), widget), list.end());
}

void ItemWidgetDestroyed(GtkWidget* widget, gpointer data) {
    ForgetWidget(static_cast<MenuItem*>(data)->widgets, widget);
}

void ViewAreaDestroyed(GtkWidget* widget, gpointer data) {
    ForgetWidget(static_cast<MenuItem*>(data)->viewAreas, widget);
}

void ShellDestroyed(GtkWidget* widget, gpointer data) {
    ForgetWidget(static_cast<Menu*>(data)->shells, widget);
}

std::string Escape(const std::string& text) {
    gchar* e = g_markup_escape_text(text.c_str(), -1);
    std::string s = e;
    g_free(e);
    return s;
}

std::string TitleMarkup(const MenuItem* item) {
    if (!item->styled) return Escape(item->title);
    std::string attrs;
    if (!item->styleFamily.empty()) attrs += " font_family=\"" + Escape(item->styleFamily) + "\"";
    if (item->styleSize > 0) attrs += " size=\"" + std::to_string(int(std::lround(item->styleSize * 1024))) + "\"";
    if (item->styleBits & 1) attrs += " weight=\"bold\"";
    if (item->styleBits & 2) attrs += " style=\"italic\"";
    if (item->styleBits & 4) attrs += " underline=\"single\"";
    if (item->styleBits & 32) attrs += " stretch=\"condensed\"";
    if (item->styleBits & 64) attrs += " stretch=\"expanded\"";
    return "<span" + attrs + ">" + Escape(item->title) + "</span>";
}

GdkModifierType GdkModsFor(uint32_t mods) {
    guint m = 0;
    if (mods & WinModShift) m |= GDK_SHIFT_MASK;
    if (mods & WinModCommand) m |= GDK_CONTROL_MASK;
    if (mods & WinModOption) m |= GDK_MOD1_MASK;
    if (mods & WinModControl) m |= GDK_SUPER_MASK;
    return GdkModifierType(m);
}

bool IsAsciiLetter(uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

uint32_t KeyCharacter(const MenuItem* item) {
    if (item->key.empty()) return 0;
    gunichar c = g_utf8_get_char_validated(item->key.c_str(), -1);
    return c == gunichar(-1) || c == gunichar(-2) ? 0 : uint32_t(c);
}

uint32_t RequiredModifiers(const MenuItem* item) {
    uint32_t m = item->keyModifiers & WinModMask;
    uint32_t c = KeyCharacter(item);
    if (c >= 'A' && c <= 'Z') m |= WinModShift;
    return m;
}

void SyncItemWidget(MenuItem* item, GtkWidget* w) {
    gSyncing = true;
    gtk_widget_set_sensitive(w, item->enabled);
    gtk_widget_set_visible(w, !item->alternate);
    if (GTK_IS_CHECK_MENU_ITEM(w)) {
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(w), item->state != 0);
        gtk_check_menu_item_set_inconsistent(GTK_CHECK_MENU_ITEM(w), item->state < 0);
        GtkStyleContext* style = gtk_widget_get_style_context(w);
        if (item->state == 0)
            gtk_style_context_add_class(style, kUnmarkedClass);
        else
            gtk_style_context_remove_class(style, kUnmarkedClass);
    }
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(w));
    if (child && GTK_IS_ACCEL_LABEL(child)) {
        gtk_label_set_markup(GTK_LABEL(child), TitleMarkup(item).c_str());
        uint32_t c = KeyCharacter(item);
        if (c >= 33)
            gtk_accel_label_set_accel(GTK_ACCEL_LABEL(child), gdk_unicode_to_keyval(g_unichar_tolower(c)),
                                      GdkModsFor(RequiredModifiers(item)));
        else
            gtk_accel_label_set_accel(GTK_ACCEL_LABEL(child), 0, GdkModifierType(0));
    } else if (child && GTK_IS_LABEL(child)) {
        gtk_label_set_markup(GTK_LABEL(child), TitleMarkup(item).c_str());
    }
    gSyncing = false;
}

void SyncItem(MenuItem* item) {
    for (GtkWidget* w : item->widgets)
        SyncItemWidget(item, w);
}

// The chosen item: records the index of every menu on the way from the top menu down to it.
void RecordChoice(GtkWidget* itemWidget) {
    for (GtkWidget* w = itemWidget; w;) {
        auto* item = static_cast<MenuItem*>(g_object_get_data(G_OBJECT(w), kItemKey));
        if (!item || !item->menu) break;
        item->menu->chosenIndex = MenuItemGetIndex(item);
        GtkWidget* shell = gtk_widget_get_parent(w);
        w = shell && GTK_IS_MENU(shell) ? gtk_menu_get_attach_widget(GTK_MENU(shell)) : nullptr;
    }
}

void ClearChoices(Menu* menu, int depth = 0) {
    if (!menu || depth > 16) return;
    menu->chosenIndex = 0;
    for (MenuItem* item : menu->items)
        if (item->submenu) ClearChoices(item->submenu, depth + 1);
}

void ItemActivated(GtkMenuItem* widget, gpointer data) {
    if (gSyncing) return;
    auto* item = static_cast<MenuItem*>(data);
    if (item->submenu) return;                // opening a submenu is no choice
    SyncItemWidget(item, GTK_WIDGET(widget)); // a check item toggles itself; the program sets the state
    if (!item->enabled) return;
    if (gPopUp.active) {
        gPopUp.chosen = true;
        RecordChoice(GTK_WIDGET(widget));
    } else if (gMainMenu) {
        ClearChoices(gMainMenu);
        RecordChoice(GTK_WIDGET(widget));
    }
    std::function<void()> action = item->action; // the action may change the item
    if (action) action();
}

void ShellShow(GtkWidget* shell, gpointer) {
    // A submenu is filled from its items the first time it opens, with the state the program has set.
    MenuShellFill(shell);
    MenuShellModifiersChanged(shell, WinGetModifiers());
}

uint32_t ModifierOfKey(guint keyval) {
    switch (keyval) {
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
        return WinModShift;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
        return WinModCommand;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R:
        return WinModOption;
    case GDK_KEY_Super_L:
    case GDK_KEY_Super_R:
        return WinModControl;
    default:
        return 0;
    }
}

// A modifier pressed or released while the menu is open: alternates take their item's place while theirs are held.
gboolean ShellModifierKey(GtkWidget* shell, GdkEventKey* event, gpointer) {
    uint32_t key = ModifierOfKey(event->keyval);
    if (!key) return FALSE;
    uint32_t held = WinModifiersFromGdk(event->state);
    held = event->type == GDK_KEY_PRESS ? (held | key) : (held & ~key);
    MenuShellModifiersChanged(shell, held);
    return FALSE;
}

enum class Fill { Now, WhenShown };
GtkWidget* BuildShell(Menu* menu, GtkWidget* shell, Fill fill = Fill::Now);

// ---- Custom-drawn items ----

gboolean ViewAreaDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* item = static_cast<MenuItem*>(data);
    if (!item->view.draw) return FALSE;
    GfxCairoOptions options;
    options.flipped = true;
    if (GfxContext* ctx = GfxContextCreateForCairo(cr, options)) {
        item->view.draw(ctx, item->view.size);
        GfxContextRelease(ctx);
    }
    return TRUE;
}

gboolean ViewAreaMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto* item = static_cast<MenuItem*>(data);
    if (item->view.mouseMoved) item->view.mouseMoved({event->x, event->y});
    return FALSE;
}

gboolean ViewAreaLeave(GtkWidget*, GdkEventCrossing*, gpointer data) {
    auto* item = static_cast<MenuItem*>(data);
    if (item->view.mouseExited) item->view.mouseExited();
    return FALSE;
}

gboolean ViewAreaRelease(GtkWidget* area, GdkEventButton* event, gpointer data) {
    auto* item = static_cast<MenuItem*>(data);
    GtkWidget* itemWidget = gtk_widget_get_parent(area);
    if (gPopUp.active) {
        gPopUp.chosen = true;
        RecordChoice(itemWidget);
    }
    if (item->view.mouseUp) item->view.mouseUp({event->x, event->y});
    // The view's choice is made: the whole menu closes.
    GtkWidget* shell = gtk_widget_get_parent(itemWidget);
    while (shell && GTK_IS_MENU(shell)) {
        GtkWidget* attach = gtk_menu_get_attach_widget(GTK_MENU(shell));
        GtkWidget* parent = attach ? gtk_widget_get_parent(attach) : nullptr;
        if (!parent || !GTK_IS_MENU_SHELL(parent)) break;
        shell = parent;
    }
    if (shell && GTK_IS_MENU_SHELL(shell)) gtk_menu_shell_deactivate(GTK_MENU_SHELL(shell));
    return TRUE;
}

GtkWidget* BuildItemWidget(MenuItem* item, bool inBar) {
    InstallItemStyle();
    GtkWidget* w = nullptr;
    if (item->separator) {
        w = gtk_separator_menu_item_new();
    } else if (inBar) {
        std::string label = item->submenu && !item->submenu->title.empty() ? item->submenu->title : item->title;
        w = gtk_menu_item_new_with_label(label.c_str());
    } else if (item->hasView) {
        w = gtk_menu_item_new();
        GtkWidget* area = gtk_drawing_area_new();
        gtk_widget_set_size_request(area, std::max(1, int(std::lround(item->view.size.width))),
                                    std::max(1, int(std::lround(item->view.size.height))));
        gtk_widget_add_events(area, GDK_POINTER_MOTION_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON_PRESS_MASK |
                                        GDK_LEAVE_NOTIFY_MASK);
        g_signal_connect(area, "draw", G_CALLBACK(ViewAreaDraw), item);
        g_signal_connect(area, "motion-notify-event", G_CALLBACK(ViewAreaMotion), item);
        g_signal_connect(area, "leave-notify-event", G_CALLBACK(ViewAreaLeave), item);
        g_signal_connect(area, "button-release-event", G_CALLBACK(ViewAreaRelease), item);
        g_signal_connect(area, "destroy", G_CALLBACK(ViewAreaDestroyed), item);
        item->viewAreas.push_back(area);
        gtk_container_add(GTK_CONTAINER(w), area);
    } else if (item->image && item->image->surface) {
        w = gtk_check_menu_item_new();
        // A copy of the pixels carries the scale, so the image itself draws unchanged elsewhere.
        cairo_surface_t* source = item->image->surface;
        cairo_surface_t* surface = cairo_image_surface_create(
            CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(source), cairo_image_surface_get_height(source));
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        double scale = item->imageScale > 0 ? item->imageScale : 1;
        cairo_surface_set_device_scale(surface, scale, scale);
        GtkWidget* picture = gtk_image_new_from_surface(surface);
        cairo_surface_destroy(surface);
        gtk_widget_set_halign(picture, GTK_ALIGN_START);
        gtk_container_add(GTK_CONTAINER(w), picture);
    } else {
        w = gtk_check_menu_item_new_with_label(item->title.c_str());
    }
    g_object_set_data(G_OBJECT(w), kItemKey, item);
    item->widgets.push_back(w);
    g_signal_connect(w, "destroy", G_CALLBACK(ItemWidgetDestroyed), item);
    if (!item->separator) g_signal_connect(w, "activate", G_CALLBACK(ItemActivated), item);
    if (item->submenu) {
        GtkWidget* sub = BuildShell(item->submenu, gtk_menu_new(), Fill::WhenShown);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), sub);
    }
    SyncItemWidget(item, w);
    gtk_widget_show_all(w);
    if (item->alternate) gtk_widget_hide(w);
    return w;
}

void FillShell(Menu* menu, GtkWidget* shell) {
    bool bar = GTK_IS_MENU_BAR(shell);
    for (MenuItem* item : menu->items)
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), BuildItemWidget(item, bar));
    if (GTK_IS_MENU(shell)) gtk_menu_set_reserve_toggle_size(GTK_MENU(shell), menu->showsCheckColumn);
}

// Whether the shell still waits to be filled (a submenu that has not opened yet).
bool ShellUnfilled(GtkWidget* shell) {
    return g_object_get_data(G_OBJECT(shell), kUnfilledKey) != nullptr;
}

// Every window's bar holds the whole tree of menus, and every GtkMenu is a window of the toolkit's own: made at once,
// the menus of a bar would cost each new document window some thirty such windows and every item of them, and the
// toolkit's bookkeeping of those windows grows with every window open. A submenu's shell is therefore made empty with
// the item that opens it, and takes its items (and its own submenus' empty shells) when it first opens.
GtkWidget* BuildShell(Menu* menu, GtkWidget* shell, Fill fill) {
    menu->shells.push_back(shell);
    g_signal_connect(shell, "destroy", G_CALLBACK(ShellDestroyed), menu);
    if (GTK_IS_MENU(shell)) {
        g_signal_connect(shell, "show", G_CALLBACK(ShellShow), menu);
        g_signal_connect(shell, "key-press-event", G_CALLBACK(ShellModifierKey), nullptr);
        g_signal_connect(shell, "key-release-event", G_CALLBACK(ShellModifierKey), nullptr);
    }
    if (fill == Fill::WhenShown && GTK_IS_MENU(shell)) {
        g_object_set_data(G_OBJECT(shell), kUnfilledKey, menu);
        gtk_menu_set_reserve_toggle_size(GTK_MENU(shell), menu->showsCheckColumn);
    } else {
        FillShell(menu, shell);
    }
    return shell;
}

// The menu's items changed: every widget set showing it is made again; a shell not filled yet takes them when it
// opens.
void RebuildShells(Menu* menu) {
    for (GtkWidget* shell : std::vector<GtkWidget*>(menu->shells)) {
        if (ShellUnfilled(shell)) continue;
        GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
        for (GList* c = children; c; c = c->next)
            gtk_widget_destroy(GTK_WIDGET(c->data));
        g_list_free(children);
        FillShell(menu, shell);
    }
}

// Each shell of a menu shows its items in order, one widget per item, so an item's place in a shell is its place in
// the menu. A change of one item touches only that item's widget in each shell, whatever the number of items and
// of windows showing them.

// The item's widget in a shell of its menu; none when the shell has none yet.
GtkWidget* ItemWidgetIn(MenuItem* item, GtkWidget* shell) {
    for (GtkWidget* w : item->widgets)
        if (gtk_widget_get_parent(w) == shell) return w;
    return nullptr;
}

// A new item of the menu gets a widget at its place in every shell.
void InsertIntoShells(Menu* menu, MenuItem* item) {
    int position = MenuItemGetIndex(item) - 1;
    for (GtkWidget* shell : std::vector<GtkWidget*>(menu->shells))
        if (!ShellUnfilled(shell))
            gtk_menu_shell_insert(GTK_MENU_SHELL(shell), BuildItemWidget(item, GTK_IS_MENU_BAR(shell)), position);
}

// An item leaves every shell; its submenus' shells go with its widgets.
void RemoveFromShells(MenuItem* item) {
    for (GtkWidget* w : std::vector<GtkWidget*>(item->widgets))
        gtk_widget_destroy(w);
}

// An item whose kind of widget changed (submenu, image, custom view) gets a new widget at its place in every shell.
void RebuildItemInShells(MenuItem* item) {
    Menu* menu = item->menu;
    if (!menu) return;
    int position = MenuItemGetIndex(item) - 1;
    for (GtkWidget* shell : std::vector<GtkWidget*>(menu->shells)) {
        if (ShellUnfilled(shell)) continue;
        if (GtkWidget* old = ItemWidgetIn(item, shell)) gtk_widget_destroy(old);
        gtk_menu_shell_insert(GTK_MENU_SHELL(shell), BuildItemWidget(item, GTK_IS_MENU_BAR(shell)), position);
    }
}

void ItemFree(MenuItem* item) {
    for (GtkWidget* w : std::vector<GtkWidget*>(item->widgets))
        g_signal_handlers_disconnect_by_data(w, item);
    for (GtkWidget* w : std::vector<GtkWidget*>(item->viewAreas))
        g_signal_handlers_disconnect_by_data(w, item);
    if (item->submenu) MenuRelease(item->submenu);
    if (item->image) GfxImageRelease(item->image);
    delete item;
}

MenuItem* ItemInsert(Menu* menu, int index, MenuItem* item) {
    item->menu = menu;
    int at = std::clamp(index - 1, 0, int(menu->items.size()));
    menu->items.insert(menu->items.begin() + at, item);
    InsertIntoShells(menu, item);
    return item;
}

// `exact`: the modifiers held are those the item asks for, except a Shift that only typed a shifted character
// (Ctrl and the shifted "+" of a U.S. layout is Command-"+", not Command-Shift-"+"). Otherwise a Shift held or not
// is let pass for characters other than letters.
bool KeyMatches(const MenuItem* item, const WinKeyEvent& key, bool exact) {
    uint32_t c = KeyCharacter(item);
    if (c < 33 || !item->enabled || !item->action) return false;
    uint32_t required = RequiredModifiers(item);
    uint32_t held = key.modifiers & WinModMask;
    if (IsAsciiLetter(c)) {
        uint32_t pressed = key.baseCharacter ? key.baseCharacter : key.character;
        return g_unichar_tolower(pressed) == g_unichar_tolower(c) && held == required;
    }
    if (exact) {
        bool shiftTyped = key.baseCharacter != 0 && key.baseCharacter != key.character;
        if (key.character == c && (shiftTyped ? held & ~WinModShift : held) == required) return true;
        return key.baseCharacter == c && held == required;
    }
    // Other characters: the character typed (Shift may be needed to type it) or the key's own character.
    if (key.character == c && (held & ~WinModShift) == (required & ~WinModShift)) return true;
    return key.baseCharacter == c && held == required;
}

MenuItem* FindKeyIn(Menu* menu, const WinKeyEvent& key, bool exact, int depth) {
    if (!menu || depth > 16) return nullptr;
    for (MenuItem* item : menu->items) {
        if (item->submenu) {
            if (MenuItem* found = FindKeyIn(item->submenu, key, exact, depth + 1)) return found;
        } else if (KeyMatches(item, key, exact)) {
            return item;
        }
    }
    return nullptr;
}

// The item whose key and modifiers the key gives exactly, else one that differs only by Shift.
MenuItem* FindKey(Menu* menu, const WinKeyEvent& key, int depth) {
    if (MenuItem* found = FindKeyIn(menu, key, true, depth)) return found;
    return FindKeyIn(menu, key, false, depth);
}

} // namespace

// ---- Alternates ----

void MenuShellModifiersChanged(GtkWidget* shell, uint32_t held) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    std::vector<GtkWidget*> widgets;
    for (GList* c = children; c; c = c->next)
        widgets.push_back(GTK_WIDGET(c->data));
    g_list_free(children);
    held &= WinModMask;
    // Each run of an item and its alternates shows the alternate whose modifiers are held, else the item.
    for (size_t i = 0; i < widgets.size();) {
        auto* base = static_cast<MenuItem*>(g_object_get_data(G_OBJECT(widgets[i]), kItemKey));
        size_t end = i + 1;
        while (end < widgets.size()) {
            auto* next = static_cast<MenuItem*>(g_object_get_data(G_OBJECT(widgets[end]), kItemKey));
            if (!next || !next->alternate) break;
            ++end;
        }
        if (base && !base->alternate && end > i + 1) {
            size_t shown = i;
            for (size_t k = i + 1; k < end; ++k) {
                auto* alt = static_cast<MenuItem*>(g_object_get_data(G_OBJECT(widgets[k]), kItemKey));
                if (held && RequiredModifiers(alt) == held) shown = k;
            }
            for (size_t k = i; k < end; ++k)
                gtk_widget_set_visible(widgets[k], k == shown);
        }
        i = end;
    }
}

void MenuShellFill(GtkWidget* shell) {
    auto* menu = shell ? static_cast<Menu*>(g_object_get_data(G_OBJECT(shell), kUnfilledKey)) : nullptr;
    if (!menu) return;
    g_object_set_data(G_OBJECT(shell), kUnfilledKey, nullptr);
    FillShell(menu, shell);
}

// ---- Menus ----

Menu* MenuCreate(const std::string& title) {
    if (!WinEnsureGtk()) return nullptr;
    auto* menu = new Menu;
    menu->title = title;
    return menu;
}

void MenuRetain(Menu* menu) {
    if (menu) ++menu->refs;
}

void MenuRelease(Menu* menu) {
    if (!menu || --menu->refs > 0) return;
    for (GtkWidget* shell : std::vector<GtkWidget*>(menu->shells)) {
        g_signal_handlers_disconnect_by_data(shell, menu);
        g_object_set_data(G_OBJECT(shell), kUnfilledKey, nullptr); // nothing left to fill it from
    }
    for (MenuItem* item : menu->items)
        ItemFree(item);
    delete menu;
}

std::string MenuGetTitle(const Menu* menu) {
    return menu ? menu->title : std::string();
}

int MenuCountItems(const Menu* menu) {
    return menu ? int(menu->items.size()) : 0;
}

MenuItem* MenuGetItem(const Menu* menu, int index) {
    if (!menu || index < 1 || index > int(menu->items.size())) return nullptr;
    return menu->items[size_t(index - 1)];
}

void MenuSetShowsCheckColumn(Menu* menu, bool shows) {
    if (!menu) return;
    menu->showsCheckColumn = shows;
    for (GtkWidget* shell : menu->shells)
        if (GTK_IS_MENU(shell)) gtk_menu_set_reserve_toggle_size(GTK_MENU(shell), shows);
}

MenuItem* MenuAppendItem(Menu* menu, const std::string& title, std::function<void()> action) {
    return MenuInsertItem(menu, MenuCountItems(menu) + 1, title, std::move(action));
}

MenuItem* MenuInsertItem(Menu* menu, int index, const std::string& title, std::function<void()> action) {
    if (!menu) return nullptr;
    auto* item = new MenuItem;
    item->title = title;
    item->action = std::move(action);
    return ItemInsert(menu, index, item);
}

MenuItem* MenuAppendSeparator(Menu* menu) {
    if (!menu) return nullptr;
    auto* item = new MenuItem;
    item->separator = true;
    item->enabled = false;
    return ItemInsert(menu, MenuCountItems(menu) + 1, item);
}

void MenuRemoveItem(Menu* menu, int index) {
    MenuItem* item = MenuGetItem(menu, index);
    if (!item) return;
    menu->items.erase(menu->items.begin() + (index - 1));
    RemoveFromShells(item);
    ItemFree(item);
}

void MenuRemoveAllItems(Menu* menu) {
    if (!menu) return;
    std::vector<MenuItem*> items;
    items.swap(menu->items);
    RebuildShells(menu);
    for (MenuItem* item : items)
        ItemFree(item);
}

// ---- Items ----

int MenuItemGetIndex(const MenuItem* item) {
    if (!item || !item->menu) return 0;
    auto& items = item->menu->items;
    auto it = std::find(items.begin(), items.end(), item);
    return it == items.end() ? 0 : int(it - items.begin()) + 1;
}

bool MenuItemIsSeparator(const MenuItem* item) {
    return item && item->separator;
}

void MenuItemSetTitle(MenuItem* item, const std::string& title) {
    if (!item || item->title == title) return;
    item->title = title;
    SyncItem(item);
}

std::string MenuItemGetTitle(const MenuItem* item) {
    return item ? item->title : std::string();
}

void MenuItemSetTitleStyle(MenuItem* item, const std::string& fontFamily, double size, uint32_t styleBits) {
    if (!item) return;
    item->styled = true;
    item->styleFamily = fontFamily;
    item->styleSize = size;
    item->styleBits = styleBits;
    SyncItem(item);
}

void MenuItemSetAction(MenuItem* item, std::function<void()> action) {
    if (item) item->action = std::move(action);
}

bool MenuItemHasAction(const MenuItem* item) {
    return item && bool(item->action);
}

void MenuItemSetTag(MenuItem* item, int64_t tag) {
    if (item) item->tag = tag;
}

int64_t MenuItemGetTag(const MenuItem* item) {
    return item ? item->tag : 0;
}

void MenuItemSetKeyEquivalent(MenuItem* item, const std::string& key) {
    if (!item || item->key == key) return;
    item->key = key;
    SyncItem(item);
}

std::string MenuItemGetKeyEquivalent(const MenuItem* item) {
    return item ? item->key : std::string();
}

void MenuItemSetKeyModifiers(MenuItem* item, uint32_t modifiers) {
    if (!item || item->keyModifiers == (modifiers & WinModMask)) return;
    item->keyModifiers = modifiers & WinModMask;
    SyncItem(item);
}

uint32_t MenuItemGetKeyModifiers(const MenuItem* item) {
    return item ? item->keyModifiers : 0;
}

void MenuItemSetAlternate(MenuItem* item, bool alternate) {
    if (!item || item->alternate == alternate) return;
    item->alternate = alternate;
    SyncItem(item);
}

bool MenuItemIsAlternate(const MenuItem* item) {
    return item && item->alternate;
}

// Setters that change nothing leave the widgets alone: the menus' update handlers set every item's state and
// enabling again and again, in every shell of every window.
void MenuItemSetState(MenuItem* item, int state) {
    int mark = state > 0 ? 1 : (state < 0 ? -1 : 0);
    if (!item || item->state == mark) return;
    item->state = mark;
    SyncItem(item);
}

int MenuItemGetState(const MenuItem* item) {
    return item ? item->state : 0;
}

void MenuItemSetEnabled(MenuItem* item, bool enabled) {
    if (!item || item->separator || item->enabled == enabled) return;
    item->enabled = enabled;
    SyncItem(item);
}

bool MenuItemIsEnabled(const MenuItem* item) {
    return item && item->enabled;
}

void MenuItemSetSubmenu(MenuItem* item, Menu* submenu) {
    if (!item || item->submenu == submenu) return;
    if (submenu) MenuRetain(submenu);
    Menu* old = item->submenu;
    item->submenu = submenu;
    RebuildItemInShells(item);
    if (old) MenuRelease(old);
}

Menu* MenuItemGetSubmenu(const MenuItem* item) {
    return item ? item->submenu : nullptr;
}

void MenuItemSetImage(MenuItem* item, GfxImage* image, double scale) {
    if (!item) return;
    if (image) GfxImageRetain(image);
    if (item->image) GfxImageRelease(item->image);
    item->image = image;
    item->imageScale = scale > 0 ? scale : 1;
    RebuildItemInShells(item);
}

bool MenuItemHasImage(const MenuItem* item) {
    return item && item->image;
}

void MenuItemSetView(MenuItem* item, const MenuItemView& view) {
    if (!item) return;
    item->hasView = true;
    item->view = view;
    RebuildItemInShells(item);
}

bool MenuItemHasView(const MenuItem* item) {
    return item && item->hasView;
}

void* MenuItemGetViewData(const MenuItem* item) {
    return item && item->hasView ? item->view.data.get() : nullptr;
}

GfxContext* MenuItemRenderView(MenuItem* item) {
    if (!item || !item->hasView) return nullptr;
    int w = std::max(1, int(std::lround(item->view.size.width)));
    int h = std::max(1, int(std::lround(item->view.size.height)));
    GfxContext* ctx = GfxViewBitmapContextCreate(w, h);
    if (ctx && item->view.draw) {
        item->view.draw(ctx, item->view.size);
        GfxContextFlush(ctx);
    }
    return ctx;
}

bool MenuItemPerform(MenuItem* item) {
    if (!item || !item->enabled || !item->action) return false;
    if (item->menu) {
        ClearChoices(item->menu);
        item->menu->chosenIndex = MenuItemGetIndex(item);
    }
    std::function<void()> action = item->action;
    action();
    return true;
}

// ---- Menu bar ----

void MenuBarSet(Menu* mainMenu) {
    if (mainMenu) MenuRetain(mainMenu);
    Menu* old = gMainMenu;
    gMainMenu = mainMenu;
    // Windows already open take the new bar.
    for (Win* win : WinList()) {
        if (!win->options.menuBar) continue;
        if (win->menuBar) gtk_widget_destroy(win->menuBar);
        win->menuBar = MenuBarWidgetCreate();
        if (win->menuBar) {
            gtk_box_pack_start(GTK_BOX(win->box), win->menuBar, FALSE, FALSE, 0);
            gtk_box_reorder_child(GTK_BOX(win->box), win->menuBar, 0);
        }
    }
    if (old) MenuRelease(old);
}

Menu* MenuBarGet() {
    return gMainMenu;
}

GtkWidget* MenuBarWidgetCreate() {
    if (!gMainMenu) return nullptr;
    GtkWidget* bar = BuildShell(gMainMenu, gtk_menu_bar_new());
    gtk_widget_show_all(bar);
    // Alternates stay hidden; show_all made them visible.
    std::function<void(Menu*, int)> hideAlternates = [&](Menu* m, int depth) {
        if (depth > 16) return;
        for (MenuItem* item : m->items) {
            if (item->alternate)
                for (GtkWidget* w : item->widgets)
                    gtk_widget_hide(w);
            if (item->submenu) hideAlternates(item->submenu, depth + 1);
        }
    };
    hideAlternates(gMainMenu, 0);
    return bar;
}

bool MenuBarHandleKey(const WinKeyEvent& key) {
    if (!gMainMenu) return false;
    bool modified = key.modifiers & (WinModCommand | WinModControl);
    bool special = key.character < 32 || key.character == 127 || key.character == 16;
    if (!modified && !special) return false; // plain typing is never a key equivalent
    MenuItem* item = FindKey(gMainMenu, key, 0);
    if (!item) return false;
    ClearChoices(gMainMenu);
    return MenuItemPerform(item);
}

bool MenuBarHandleKeyEvent(const WinKeyEvent& key) {
    return MenuBarHandleKey(key);
}

// ---- Pop-ups ----

void MenuScriptPopUp(const MenuPopUpAnswer& answer) {
    gPopUpScript.push_back(answer);
}

size_t MenuScriptedPopUpsLeft() {
    return gPopUpScript.size();
}

int MenuGetChosenIndex(const Menu* menu) {
    return menu ? menu->chosenIndex : 0;
}

bool MenuPopUp(Menu* menu, View* view, GfxPoint where) {
    return MenuPopUpWithItem(menu, 0, view, where);
}

bool MenuPopUpWithItem(Menu* menu, int placedItem, View* view, GfxPoint where) {
    if (!menu) return false;
    ClearChoices(menu);
    if (!gPopUpScript.empty()) {
        MenuPopUpAnswer answer = gPopUpScript.front();
        gPopUpScript.pop_front();
        Menu* m = menu;
        MenuItem* item = nullptr;
        for (size_t i = 0; i < answer.path.size(); ++i) {
            item = MenuGetItem(m, answer.path[i]);
            if (!item || item->separator || !item->enabled) {
                ClearChoices(menu);
                return false;
            }
            m->chosenIndex = answer.path[i];
            if (i + 1 < answer.path.size()) {
                m = item->submenu;
                if (!m) {
                    ClearChoices(menu);
                    return false;
                }
            }
        }
        if (!item) return false;
        if (item->hasView) {
            if (item->view.mouseMoved) item->view.mouseMoved(answer.where);
            if (item->view.mouseUp) item->view.mouseUp(answer.where);
        } else if (item->action) {
            std::function<void()> action = item->action;
            action();
        }
        return true;
    }
    if (!view || !view->widget || !gtk_widget_get_realized(view->widget)) return false;
    GtkWidget* shell = BuildShell(menu, gtk_menu_new());
    g_object_ref_sink(shell);
    PopUpRun saved = gPopUp;
    gPopUp = PopUpRun();
    gPopUp.active = true;
    gPopUp.topShell = shell;
    gulong closedId = g_signal_connect(shell, "deactivate",
                                       G_CALLBACK(+[](GtkMenuShell*, gpointer) { gPopUp.closed = true; }), nullptr);
    GdkWindow* window =
        view->container ? gtk_layout_get_bin_window(GTK_LAYOUT(view->container)) : gtk_widget_get_window(view->widget);
    GdkRectangle rect = {int(std::lround(where.x)), int(std::lround(where.y)), 1, 1};
    if (placedItem > 1) {
        // The menu moves up by the height of the entries above the placed one.
        int above = 0;
        GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
        int index = 1;
        for (GList* c = children; c && index < placedItem; c = c->next, ++index) {
            GtkWidget* child = GTK_WIDGET(c->data);
            if (!gtk_widget_get_visible(child)) continue;
            int height = 0;
            gtk_widget_get_preferred_height(child, nullptr, &height);
            above += height;
        }
        g_list_free(children);
        g_object_set(shell, "rect-anchor-dy", -above, nullptr);
    }
    // The press that asked for the menu lets it take the pointer, as a click-and-hold menu needs.
    GdkEvent* trigger = gtk_get_current_event();
    gtk_menu_popup_at_rect(GTK_MENU(shell), window, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
    if (trigger) gdk_event_free(trigger);
    if (!gtk_widget_get_visible(shell)) gPopUp.closed = true; // no pointer or no grab: nothing could be shown
    while (!gPopUp.closed)
        g_main_context_iteration(nullptr, TRUE);
    bool chosen = gPopUp.chosen;
    g_signal_handler_disconnect(shell, closedId);
    gPopUp = saved;
    gtk_widget_destroy(shell);
    g_object_unref(shell);
    if (!chosen) ClearChoices(menu);
    return chosen;
}
