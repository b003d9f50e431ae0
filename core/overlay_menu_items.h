// Overlays over document windows (live feedback while the mouse is tracked, the image that follows a dragged symbol)
// and the small menu-item operations the menu code is built from.
#pragma once

#include <cstdint>

#include "platform/gfx.h"
#include "platform/win.h"

struct Win;
struct WinOverlay;
struct Menu;

// ---- Overlays: positions in the window's content coordinates (origin top-left, y down) ----
// A white overlay of the given alpha with a shadow, shown at once (the image of a dragged symbol).
WinOverlay* OverlayCreate(Win* window, double x, double y, double w, double h, double alpha);
// A fully transparent overlay over a window's content; shown when something is drawn into it.
WinOverlay* OverlayCreateClear(Win* window, double x, double y, double w, double h);
void OverlayMoveTo(WinOverlay* overlay, double x, double y);
// Shows the overlay and gives a context whose origin is its top-left corner, y downwards; the state is saved.
GfxContext* OverlayBeginDraw(WinOverlay* overlay);
// Flushes what was drawn and restores the state saved by OverlayBeginDraw.
void OverlayEndDraw(WinOverlay* overlay, GfxContext* ctx);
// Clears the rectangle back to transparent (nothing without an overlay).
inline constexpr auto& OverlayClearRect = WinOverlayClearRect;
void OverlayClose(WinOverlay* overlay);

// ---- Menu items, numbered from 1 ----
void MenuSetItemState(Menu* menu, int item, int state);  // nothing for item < 1
void MenuCheckItemOnly(Menu* menu, int item, int state); // the item gets the state, every other item 0
void MenuEnableItem(Menu* menu, int item, bool enabled);
void MenuEnableAll(Menu* menu, bool enabled);
int64_t MenuGetItemTag(Menu* menu, int item);
Menu* MenuGetItemSubmenu(Menu* menu, int item);
// The tag of the item just chosen and in `index` its position; through submenus the tag of the item holding the
// submenu and the position of the chosen item in it (its own tag under an item tagged 65). 0 and 0 when none.
int64_t MenuGetChosen(Menu* menu, int& index);
// The submenu of the main-menu item tagged with the menu id (256 to 264); the last such item wins; none when none.
Menu* MenuFindInMainMenu(int64_t menuId);
