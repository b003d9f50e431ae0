// Menu-state updates that editing asks for: the Edit and Object menus follow the drawing's selection and undo step,
// the text fields bring the text commands up to date and the find bar its three items.
#include "shell/menu_state_hooks.h"

#include "core/graphic_window.h"
#include "core/overlay_menu_items.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "platform/menu.h"
#include "shell/drawing_menu_state.h"
#include "shell/menu_bar.h"
#include "ui/text_field.h"

void EditMenuUpdateTextBar() {
    EditMenuUpdateTextEditing(MenuFindInMainMenu(258));
}

void EditMenuUpdateFind(Win* window, uint32_t partFlags) {
    EditMenuUpdateFindItem(MenuFindInMainMenu(258), window, partFlags);
}

void EditMenuUpdateFindItem(Menu* menu, Win* window, uint32_t partFlags) {
    if (!menu) return;
    constexpr uint32_t kFindBarShown = 0x1000;
    uint32_t kind = GetWindowKind(window);
    bool finds = kind == kWindowSchematic || kind == kWindowPageIndex || kind == kWindowDeviceList ||
                 kind == kWindowPartsList || kind == kWindowArticles;
    MenuItem* find = MenuGetItem(menu, 16);
    MenuItemSetEnabled(find, finds && MenuItemHasAction(find));
    MenuItemSetState(find, finds && (partFlags & kFindBarShown) ? 1 : 0);
    // Find Next and Find Previous follow the find text while the bar is shown, and are left as they are otherwise;
    // a window that does not search offers neither.
    if (finds && !(partFlags & kFindBarShown)) return;
    for (int i : {17, 18}) {
        MenuItem* item = MenuGetItem(menu, i);
        MenuItemSetEnabled(item, finds && FindTextIsSet() && MenuItemHasAction(item));
    }
}

void EditObjectMenusUpdate(GraphicRecord* g) {
    // Only the front window's state is shown in the menus.
    if (!g || !g->window || g->window != FrontDocumentWindow()) return;
    EditMenuUpdateWindow(g->window);
    ObjectMenuUpdate(MenuFindInMainMenu(259), g->window);
}

void ObjectMenuUpdateTitle(GraphicWindowRecord* w, int item) {
    // The titles carry the window's values; only the front window's are shown, and the menu state sets both.
    if (!w || (item != 7 && item != 13) || w->head.window != FrontDocumentWindow()) return;
    ObjectMenuUpdate(MenuFindInMainMenu(259), w->head.window);
}
