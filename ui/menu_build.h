// Menu building: menus and items made from the text tables (menu id and item code), with key equivalents coded in a
// MenuKey word and each item bound to its own handler; the menu bar's menus are found again by their menu id.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/short_string.h"

struct Menu;
struct MenuItem;
struct Win;
struct GfxImage;
struct MenuItemView;

// MenuKey: key character in bits 0-7 (none below 33; an upper-case letter also needs Shift), bit 15 the alternate
// of the item before, bits 16-31 the modifier mask (0x20000 Shift, 0x40000 Control, 0x80000 Option, 0x100000
// Command). A word of 65535 or less means Command alone.
using MenuKey = uint32_t;
constexpr MenuKey kMenuKeyAlternate = 0x8000;

// A menu handler: no arguments; it finds what it acts on itself (the front document window, the preferences).
using MenuHandler = std::function<void()>;

// ---- Menus and the menu bar ----
// A new menu titled with text (menuId, 0); none when the title cannot be had. The caller owns one reference.
Menu* MenuCreateTitled(int32_t menuId);
// Starts the main menu with the application menu under the given title; it is the item tagged 256.
void MenuBarInstall(Menu* menu, const std::string& title);
// Appends a menu to the main menu under an item tagged with its menu id.
void MenuBarAppendMenu(Menu* menu, int32_t menuId);
std::string MenuTextCreate(int32_t menuId, uint32_t itemCode);

// ---- Adding items (at the end) ----
// Title from the text tables; key and modifiers from the MenuKey; tag the item code. None when the title cannot
// be had.
MenuItem* MenuAddItem(Menu* menu, int32_t textId, uint32_t itemCode, MenuKey key, MenuHandler handler);
// Takes over the caller's reference to the submenu.
MenuItem* MenuAddSubmenuItem(Menu* menu, int32_t textId, uint32_t itemCode, int64_t tag, Menu* submenu);
MenuItem* MenuAddTaggedItem(Menu* menu, int32_t textId, uint32_t itemCode, int64_t tag);
// A pop-up entry: no key, no handler, tag the pop-up id.
MenuItem* PopupAddItem(Menu* menu, int32_t popupId, uint32_t itemCode);
// As PopupAddItem, shown in Helvetica Neue 15 pt with the style bits (1 bold, 2 italic, 4 underline, 32 condensed,
// 64 extended).
MenuItem* PopupAddStyledItem(Menu* menu, int32_t popupId, uint32_t itemCode, uint32_t styleBits);
MenuItem* MenuAddTextItem(Menu* menu, const ShortString& title, int64_t tag, MenuHandler handler);
MenuItem* MenuAddCallbackItem(Menu* menu, const std::string& title, int64_t tag, MenuHandler handler);
void MenuAddSeparator(Menu* menu);
// An image item shown at the image's pixel size over the screen's scale; takes over the image.
MenuItem* MenuAddImageItem(Menu* menu, GfxImage* image);
MenuItem* MenuAddViewItem(Menu* menu, const MenuItemView* view);

// ---- Changing items (1-based positions) ----
// Key from the word; the modifier mask is always the word without its low 16 bits (0 clears every modifier).
void MenuSetItemKey(Menu* menu, int item, MenuKey key);
void MenuSetItemTextById(MenuItem* item, int32_t textId, uint32_t itemCode);
// Appends "…" to a title of at most 30 bytes.
void MenuAppendEllipsis(Menu* menu, int item);
inline constexpr auto& PopupTitleEllipsis = MenuAppendEllipsis;

// ---- Menus filled from the open project ----
// One item per device tag of the list (its first word is a placeholder), titled with the tag's "-" name in the
// project's display form and tagged with the record index; tags without a name are skipped. The item of the
// current index is checked and its position returned; item 1 otherwise.
int MenuAddKenItems(Menu* menu, uint32_t currentIndex, const std::vector<uint32_t>& indexList);
// One item per "+" location, tagged with its record index; count mode 1 adds the number of article-typed symbol
// references at the location, 2 the number of entries of the location's cabinet list, as " (####0)".
void MenuAddOrtItems(Menu* menu, int countMode);
// The "+" location pop-up: the same items.
inline constexpr auto& OrtPopupBuild = MenuAddOrtItems;

// ---- Symbol-editor windows in the Window menu ----
extern Menu* SymWindowsMenu;
extern uint32_t WindowMenuCounter;
// The handler of the symbol-windows items: brings the window with the chosen item's number to the front.
void SymWindowsSetChooseHandler(std::function<void(int64_t number)> handler);
void WindowMenuAddWindow(Win* window, const ShortString& title);
inline constexpr auto& WindowMenuAddSymbolWindow = WindowMenuAddWindow;
void WindowMenuRenameWindow(Win* window, const ShortString& title);
inline constexpr auto& WindowMenuSetTitle = WindowMenuRenameWindow;
void WindowMenuRemoveWindow(Win* window);
void MenuSetItemTitleByTag(Menu* menu, Win* window, const ShortString& title);
void MenuRemoveItemByTag(Menu* menu, Win* window);
