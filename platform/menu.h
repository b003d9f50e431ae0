// Menus: the program's menus kept once (titles, items with actions and tags, key equivalents, check marks with the
// mixed mark, enabling, alternates, images, submenus, separators, custom-drawn items), shown as the menu bar of
// every window, and pop-up menus run until chosen. Items are numbered from 1; separators count.
#pragma once

#include "platform/gfx.h"
#include "platform/win.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Menu;
struct MenuItem;

// A new menu, referenced once; MenuRelease drops a reference. Null without a display.
Menu* MenuCreate(const std::string& title);
void MenuRetain(Menu* menu);
void MenuRelease(Menu* menu);
std::string MenuGetTitle(const Menu* menu);
int MenuCountItems(const Menu* menu);
// Item by 1-based index; null outside the menu.
MenuItem* MenuGetItem(const Menu* menu, int index);
// The check-mark column (shown by default).
void MenuSetShowsCheckColumn(Menu* menu, bool shows);

// Items belong to their menu. An item made with an action calls it when chosen from the menu bar or by its key.
MenuItem* MenuAppendItem(Menu* menu, const std::string& title, std::function<void()> action = {});
// Inserted before the item at `index` (1-based); at the end when index is beyond the last item.
MenuItem* MenuInsertItem(Menu* menu, int index, const std::string& title, std::function<void()> action = {});
MenuItem* MenuAppendSeparator(Menu* menu);
void MenuRemoveItem(Menu* menu, int index);
void MenuRemoveAllItems(Menu* menu);

int MenuItemGetIndex(const MenuItem* item); // 1-based; 0 when the item is not in a menu
bool MenuItemIsSeparator(const MenuItem* item);
void MenuItemSetTitle(MenuItem* item, const std::string& title);
std::string MenuItemGetTitle(const MenuItem* item);
// The title shown in a font family at a size with style bits: 1 bold, 2 italic, 4 underline, 32 condensed,
// 64 extended.
void MenuItemSetTitleStyle(MenuItem* item, const std::string& fontFamily, double size, uint32_t styleBits);
void MenuItemSetAction(MenuItem* item, std::function<void()> action);
bool MenuItemHasAction(const MenuItem* item);
void MenuItemSetTag(MenuItem* item, int64_t tag);
int64_t MenuItemGetTag(const MenuItem* item);
// Key equivalent: one character ("" none). An upper-case letter needs Shift besides the modifiers. The modifiers
// are WinMod bits; a new item has WinModCommand.
void MenuItemSetKeyEquivalent(MenuItem* item, const std::string& key);
std::string MenuItemGetKeyEquivalent(const MenuItem* item);
void MenuItemSetKeyModifiers(MenuItem* item, uint32_t modifiers);
uint32_t MenuItemGetKeyModifiers(const MenuItem* item);
// An alternate stands in for the item before it while its modifiers are held; in the menu bar it is reached by
// its key equivalent.
void MenuItemSetAlternate(MenuItem* item, bool alternate);
bool MenuItemIsAlternate(const MenuItem* item);
// Check state: 0 off, 1 on, -1 mixed.
void MenuItemSetState(MenuItem* item, int state);
int MenuItemGetState(const MenuItem* item);
void MenuItemSetEnabled(MenuItem* item, bool enabled);
bool MenuItemIsEnabled(const MenuItem* item);
// The item shows the submenu (retained; null removes it).
void MenuItemSetSubmenu(MenuItem* item, Menu* submenu);
Menu* MenuItemGetSubmenu(const MenuItem* item);
// An image shown in place of the title, at its pixel size divided by `scale` (retained; null removes it).
void MenuItemSetImage(MenuItem* item, GfxImage* image, double scale = 1);
bool MenuItemHasImage(const MenuItem* item);

// A custom-drawn item (swatch grids): drawn by the program, told where the mouse moves; releasing the mouse over
// it calls mouseUp and closes the menu.
struct MenuItemView {
    GfxSize size;
    std::function<void(GfxContext* ctx, GfxSize size)> draw; // flipped context
    std::function<void(GfxPoint where)> mouseMoved;
    std::function<void(GfxPoint where)> mouseUp;
    std::function<void()> mouseExited;
    std::shared_ptr<void> data; // the drawer's own record, kept as long as the item keeps the view
};
void MenuItemSetView(MenuItem* item, const MenuItemView& view);
bool MenuItemHasView(const MenuItem* item);
// The record given with the item's view; null when it has none.
void* MenuItemGetViewData(const MenuItem* item);
// Renders the custom view into a new flipped bitmap context of its size (null when the item has none).
GfxContext* MenuItemRenderView(MenuItem* item);

// Calls the item's action as if it was chosen; false when it is disabled or has no action.
bool MenuItemPerform(MenuItem* item);

// ---- The menu bar ----
// The main menu: one item per menu of the bar, each holding its menu as submenu (the first is the application
// menu). Retained. Windows made afterwards show it; windows already open are updated.
void MenuBarSet(Menu* mainMenu);
Menu* MenuBarGet();
// Matches a key against the key equivalents of the menu bar's enabled items and calls the item's action.
bool MenuBarHandleKey(const WinKeyEvent& key);

// ---- Pop-up menus ----
// Shows the menu at `where` in the view's coordinates and runs until the user chooses or dismisses it. True when
// an item was chosen; the choice is then read with MenuGetChosenIndex. An item with an action has it called.
bool MenuPopUp(Menu* menu, View* view, GfxPoint where);
// The same with the item at `placedItem` (1-based; 0 none) shown at `where`, as a pop-up button shows its choice.
bool MenuPopUpWithItem(Menu* menu, int placedItem, View* view, GfxPoint where);
// The 1-based index of the item chosen in this menu at the last choice (pop-up or menu bar), 0 when none.
int MenuGetChosenIndex(const Menu* menu);
// Scripted answers for unattended runs: each MenuPopUp takes the next answer instead of showing the menu. The path
// holds 1-based indices from the top menu down through submenus; an empty path dismisses the menu. When the last
// item is a custom-drawn one, its mouseUp gets `where`.
struct MenuPopUpAnswer {
    std::vector<int> path;
    GfxPoint where;
};
void MenuScriptPopUp(const MenuPopUpAnswer& answer);
size_t MenuScriptedPopUpsLeft();
