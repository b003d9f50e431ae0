// Overlays over document windows and the menu-item operations of the menu code.
#include "core/overlay_menu_items.h"

#include "platform/menu.h"
#include "platform/win.h"

// The overlay is shown before it is returned, so the caller needs no show call; the result is null
// without a window or when creation fails.
WinOverlay* OverlayCreate(Win* window, double x, double y, double w, double h, double alpha) {
    if (!window) return nullptr;
    WinOverlay* overlay = WinOverlayCreate(window, GfxRect{x, y, w, h}, alpha, true);
    if (overlay) WinOverlayShow(overlay, true);
    return overlay;
}

// Starts at alpha 0.0 and, unlike OverlayCreate, is not shown here.
WinOverlay* OverlayCreateClear(Win* window, double x, double y, double w, double h) {
    if (!window) return nullptr;
    return WinOverlayCreate(window, GfxRect{x, y, w, h}, 0.0, false);
}

void OverlayMoveTo(WinOverlay* overlay, double x, double y) {
    if (overlay) WinOverlayMoveTo(overlay, GfxPoint{x, y});
}

// The graphics state saved here is restored by OverlayEndDraw, so each non-null context must be
// handed back there once.
GfxContext* OverlayBeginDraw(WinOverlay* overlay) {
    if (!overlay) return nullptr;
    GfxContext* ctx = WinOverlayBeginDraw(overlay);
    if (ctx) GfxSaveGState(ctx);
    return ctx;
}

void OverlayEndDraw(WinOverlay* overlay, GfxContext* ctx) {
    if (!overlay || !ctx) return;
    GfxContextFlush(ctx);
    // Undoes the save from OverlayBeginDraw while the context is still held, before the overlay's
    // drawing ends.
    GfxRestoreGState(ctx);
    WinOverlayEndDraw(overlay, ctx);
}

void OverlayClose(WinOverlay* overlay) {
    if (overlay) WinOverlayDispose(overlay);
}

void MenuSetItemState(Menu* menu, int item, int state) {
    if (!menu || item < 1) return;
    if (MenuItem* it = MenuGetItem(menu, item)) MenuItemSetState(it, state);
}

// Items other than the given one get state 0, so an item past the count clears the whole menu,
// while one below 1 changes nothing.
void MenuCheckItemOnly(Menu* menu, int item, int state) {
    if (!menu || item < 1) return;
    int count = MenuCountItems(menu);
    for (int i = 1; i <= count; ++i)
        MenuItemSetState(MenuGetItem(menu, i), i == item ? state : 0);
}

void MenuEnableItem(Menu* menu, int item, bool enabled) {
    if (!menu || item < 1) return;
    if (MenuItem* it = MenuGetItem(menu, item)) MenuItemSetEnabled(it, enabled);
}

void MenuEnableAll(Menu* menu, bool enabled) {
    if (!menu) return;
    int count = MenuCountItems(menu);
    for (int i = 1; i <= count; ++i)
        MenuItemSetEnabled(MenuGetItem(menu, i), enabled);
}

// A result of 0 can mean a missing item or an item whose tag is 0.
int64_t MenuGetItemTag(Menu* menu, int item) {
    MenuItem* it = menu ? MenuGetItem(menu, item) : nullptr;
    return it ? MenuItemGetTag(it) : 0;
}

Menu* MenuGetItemSubmenu(Menu* menu, int item) {
    MenuItem* it = menu ? MenuGetItem(menu, item) : nullptr;
    return it ? MenuItemGetSubmenu(it) : nullptr;
}

// Returns the tag of the deepest chosen item that holds a submenu, or the top item's own tag if it
// has none; index is the choice inside that submenu. Holder tag 70 with its second item chosen
// gives 70 and index 2. With nothing chosen, returns 0 and index 0.
int64_t MenuGetChosen(Menu* menu, int& index) {
    index = 0;
    int chosen = menu ? MenuGetChosenIndex(menu) : 0;
    MenuItem* item = chosen ? MenuGetItem(menu, chosen) : nullptr;
    if (!item) return 0;
    int64_t result = MenuItemGetTag(item);
    index = chosen;
    while (Menu* sub = MenuItemGetSubmenu(item)) {
        int64_t holderTag = MenuItemGetTag(item);
        result = holderTag;
        int k = MenuGetChosenIndex(sub);
        MenuItem* next = k ? MenuGetItem(sub, k) : nullptr;
        // No choice at this level: result is already this holder's tag, but index keeps the value
        // from the level above.
        if (!next) break;
        item = next;
        // Under a holder tagged 65, index carries the chosen item's tag instead of its position.
        index = holderTag == 65 ? int(MenuItemGetTag(next)) : k;
    }
    return result;
}

Menu* MenuFindInMainMenu(int64_t menuId) {
    Menu* main = MenuBarGet();
    if (!main) return nullptr;
    // Searches from the end, so of several items with the same tag the last one wins.
    for (int i = MenuCountItems(main); i >= 1; --i) {
        MenuItem* item = MenuGetItem(main, i);
        if (MenuItemGetTag(item) == menuId) return MenuItemGetSubmenu(item);
    }
    return nullptr;
}
