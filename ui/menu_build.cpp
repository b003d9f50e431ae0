// Menu building from the text tables: menus, items with key equivalents and handlers, the menu bar, and the
// symbol-editor windows of the Window menu.
#include "ui/menu_build.h"

#include "core/device_tags.h"
#include "core/edition.h"
#include "core/names.h"
#include "core/number_text.h"
#include "core/overlay_menu_items.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/window_layer.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "texts/text_lookup.h"

Menu* SymWindowsMenu = nullptr;
// The last number given to a listed window. It is raised before use, so the first window gets 1
// and 0 stays free to mean "never listed".
uint32_t WindowMenuCounter = 0;

namespace {

// Shared by the items of the symbol-windows submenu and looked up when one is chosen, so it may be
// set after the items were added.
std::function<void(int64_t)> gSymWindowsChoose;

// The length is cleared first, so a lookup that writes nothing gives an empty title.
ShortString MenuText(int32_t menuId, uint32_t itemCode) {
    ShortString text;
    text.length = 0;
    GetMenuText(text, menuId, itemCode);
    return text;
}

std::string MenuKeyCharacter(MenuKey key) {
    // Codes 33 to 127 give a one-character key; a space (32), control codes and bytes from 128 up
    // give an empty string, which means no key.
    uint32_t c = key & 0xFF;
    return c >= 33 && c < 128 ? std::string(1, char(c)) : std::string();
}

} // namespace

Menu* MenuCreateTitled(int32_t menuId) {
    return MenuCreate(ShortStringToStd(MenuText(menuId, 0)));
}

// Has to run before MenuBarAppendMenu, which does nothing while there is no main menu. A main menu
// that already exists is reused, and the new item goes at its end.
void MenuBarInstall(Menu* menu, const std::string& title) {
    if (!menu) return;
    Menu* main = MenuBarGet();
    bool made = false;
    if (!main) {
        main = MenuCreate("MainMenu");
        made = true;
    }
    if (!main) return;
    MenuItem* item = MenuAppendItem(main, title);
    MenuItemSetSubmenu(item, menu);
    MenuItemSetTag(item, 256);
    MenuBarSet(main);
    // Only a main menu created here carries a reference of ours to give up, and only after
    // MenuBarSet has taken the menu; one that came from MenuBarGet is not ours to release.
    if (made) MenuRelease(main);
}

void MenuBarAppendMenu(Menu* menu, int32_t menuId) {
    Menu* main = MenuBarGet();
    if (!main || !menu) return;
    // The bar shows the menu's own title.
    MenuItem* item = MenuAppendItem(main, MenuGetTitle(menu));
    MenuItemSetSubmenu(item, menu);
    // This tag is how the menu is found again later, as ShownSymWindowsMenu does with 263.
    MenuItemSetTag(item, menuId);
    MenuBarSet(main); // windows already open show the new menu
}

std::string MenuTextCreate(int32_t menuId, uint32_t itemCode) {
    return ShortStringToStd(MenuText(menuId, itemCode));
}

MenuItem* MenuAddItem(Menu* menu, int32_t textId, uint32_t itemCode, MenuKey key, MenuHandler handler) {
    if (!menu) return nullptr;
    MenuItem* item = MenuAppendItem(menu, ShortStringToStd(MenuText(textId, itemCode)), std::move(handler));
    if (!item) return nullptr;
    MenuItemSetKeyEquivalent(item, MenuKeyCharacter(key));
    // Modifiers are set only when the word has bits above the low 16. For example, 0x120053 gives
    // the key "S" with mask 0x120000 (Command and Shift), while 0x53 gives "S" and leaves the
    // item's default modifiers alone.
    if (key > 0xFFFF) MenuItemSetKeyModifiers(item, key & 0xFFFF0000u);
    if (key & kMenuKeyAlternate) MenuItemSetAlternate(item, true);
    MenuItemSetTag(item, int64_t(itemCode));
    return item;
}

MenuItem* MenuAddSubmenuItem(Menu* menu, int32_t textId, uint32_t itemCode, int64_t tag, Menu* submenu) {
    if (!menu) return nullptr;
    MenuItem* item = MenuAppendItem(menu, ShortStringToStd(MenuText(textId, itemCode)));
    if (submenu) {
        MenuItemSetSubmenu(item, submenu);
        // The item holds the submenu from here on, so the reference handed in is dropped; the
        // caller must not release it again.
        MenuRelease(submenu);
    }
    if (tag != 0) MenuItemSetTag(item, tag);
    return item;
}

MenuItem* MenuAddTaggedItem(Menu* menu, int32_t textId, uint32_t itemCode, int64_t tag) {
    if (!menu) return nullptr;
    MenuItem* item = MenuAppendItem(menu, ShortStringToStd(MenuText(textId, itemCode)));
    if (tag != 0) MenuItemSetTag(item, tag);
    return item;
}

MenuItem* PopupAddItem(Menu* menu, int32_t popupId, uint32_t itemCode) {
    if (!menu) return nullptr;
    MenuItem* item = MenuAppendItem(menu, ShortStringToStd(MenuText(popupId, itemCode)));
    MenuItemSetTag(item, popupId);
    return item;
}

MenuItem* PopupAddStyledItem(Menu* menu, int32_t popupId, uint32_t itemCode, uint32_t styleBits) {
    MenuItem* item = PopupAddItem(menu, popupId, itemCode);
    if (item) MenuItemSetTitleStyle(item, "Helvetica Neue", 15, styleBits);
    return item;
}

MenuItem* MenuAddTextItem(Menu* menu, const ShortString& title, int64_t tag, MenuHandler handler) {
    if (!menu) return nullptr;
    MenuItem* item = MenuAppendItem(menu, ShortStringToStd(title), std::move(handler));
    // A tag of 0 is not written here, whereas MenuAddCallbackItem writes whatever tag it is given.
    if (item && tag != 0) MenuItemSetTag(item, tag);
    return item;
}

MenuItem* MenuAddCallbackItem(Menu* menu, const std::string& title, int64_t tag, MenuHandler handler) {
    if (!menu) return nullptr;
    MenuItem* item = MenuAppendItem(menu, title, std::move(handler));
    if (item) MenuItemSetTag(item, tag);
    return item;
}

void MenuAddSeparator(Menu* menu) {
    if (menu) MenuAppendSeparator(menu);
}

MenuItem* MenuAddImageItem(Menu* menu, GfxImage* image) {
    if (!menu || !image) return nullptr;
    MenuItem* item = MenuAppendItem(menu, "");
    MenuItemSetImage(item, image, WinScreenScaleFactor());
    // Released only after the item has been given the image; the caller must not use its own
    // reference after this call.
    GfxImageRelease(image);
    return item;
}

MenuItem* MenuAddViewItem(Menu* menu, const MenuItemView* view) {
    if (!menu || !view) return nullptr;
    MenuItem* item = MenuAppendItem(menu, "");
    MenuItemSetView(item, *view);
    return item;
}

void MenuSetItemKey(Menu* menu, int item, MenuKey key) {
    MenuItem* it = menu && item >= 1 ? MenuGetItem(menu, item) : nullptr;
    if (!it) return;
    MenuItemSetKeyEquivalent(it, MenuKeyCharacter(key));
    // Unlike MenuAddItem, this always writes the mask, so a word of 0x53 leaves "S" with no
    // modifier at all.
    MenuItemSetKeyModifiers(it, key & 0xFFFF0000u);
}

void MenuSetItemTextById(MenuItem* item, int32_t textId, uint32_t itemCode) {
    if (item) MenuItemSetTitle(item, ShortStringToStd(MenuText(textId, itemCode)));
}

void MenuAppendEllipsis(Menu* menu, int item) {
    MenuItem* it = menu && item >= 1 ? MenuGetItem(menu, item) : nullptr;
    if (!it) return;
    std::string title = MenuItemGetTitle(it);
    // The limit counts UTF-8 bytes, not characters, and the ellipsis itself takes three: a title
    // of 30 bytes grows to 33, one of 31 stays as it is.
    if (title.size() <= 30) MenuItemSetTitle(it, title + "\xE2\x80\xA6");
}

int MenuAddKenItems(Menu* menu, uint32_t currentIndex, const std::vector<uint32_t>& indexList) {
    if (!menu) return 1;
    int checked = 0;
    // Starts at 1 because word 0 of the list is a placeholder; an empty list therefore adds
    // nothing.
    for (size_t k = 1; k < indexList.size(); ++k) {
        uint32_t index = indexList[k];
        ShortString name;
        name.length = 0;
        KenGetName(name, index, pro.bmk);
        if (name.length == 0) continue;
        MenuItem* item = MenuAddTextItem(menu, name, index, {});
        // The position comes from the item itself, since skipped names and entries already in the
        // menu make it differ from k.
        if (item && index == currentIndex) checked = MenuItemGetIndex(item);
    }
    // When the current index was not added, the first item of the menu is checked instead, and 1
    // is returned even if the menu has no item to check.
    if (checked == 0) checked = 1;
    if (MenuItem* item = MenuGetItem(menu, checked)) MenuItemSetState(item, 1);
    return checked;
}

void MenuAddOrtItems(Menu* menu, int countMode) {
    if (!menu) return;
    for (uint32_t i = 1; i <= OrtCount(); ++i) {
        ShortString text;
        text.length = 0;
        OrtGetText(text, i, pro.bmk);
        // Mode 2 counts the location's cabinet list, which only the fullest edition keeps; otherwise bare names.
        if (countMode == 1 || (countMode == 2 && EditionCurrent() == Edition::Zarvo)) {
            ShortString count = ShortStringFrom(" (####0)");
            uint32_t n = 0;
            if (countMode == 1) {
                n = SymRefCountTypedAtOrt(i);
            } else if (i <= CabGetListCount()) {
                // The word at a list's offset holds its number of entries. Locations beyond the
                // last cabinet list keep n at 0 and show a zero count.
                n = CabGetWord(CabGetListOffset(i));
            }
            FillNumberTemplate(count, n);
            PStringAppend(text, count);
        }
        MenuAddTextItem(menu, text, i, {});
    }
}

void SymWindowsSetChooseHandler(std::function<void(int64_t number)> handler) {
    gSymWindowsChoose = std::move(handler);
}

namespace {

// The symbol-windows submenu while the menu bar that holds it is shown; none once that bar was replaced, so that no
// window is ever listed in a menu that is gone.
Menu* ShownSymWindowsMenu() {
    Menu* window = SymWindowsMenu ? MenuFindInMainMenu(263) : nullptr;
    // SymWindowsMenu is only compared by address, never followed, so the test also holds when the
    // menu it points to is already gone.
    for (int i = 1; window && i <= MenuCountItems(window); ++i)
        if (MenuItemGetSubmenu(MenuGetItem(window, i)) == SymWindowsMenu) return SymWindowsMenu;
    return nullptr;
}

} // namespace

void WindowMenuAddWindow(Win* window, const ShortString& title) {
    Menu* symbols = ShownSymWindowsMenu();
    if (!symbols) return;
    ++WindowMenuCounter;
    uint32_t number = WindowMenuCounter;
    // The window and its menu item share this number, which is how renaming and removing find the
    // item. A window added while the submenu is not shown gets no number here.
    WindowSetNumber(window, number);
    // The handler captures the number, not the window pointer, so the item never refers to a
    // closed window.
    MenuAddTextItem(symbols, title, number, [number] {
        if (gSymWindowsChoose) gSymWindowsChoose(number);
    });
}

void WindowMenuRenameWindow(Win* window, const ShortString& title) {
    if (Menu* symbols = ShownSymWindowsMenu()) MenuSetItemTitleByTag(symbols, window, title);
}

void WindowMenuRemoveWindow(Win* window) {
    if (Menu* symbols = ShownSymWindowsMenu()) MenuRemoveItemByTag(symbols, window);
}

void MenuSetItemTitleByTag(Menu* menu, Win* window, const ShortString& title) {
    if (!menu || !window) return;
    int64_t number = WindowGetNumber(window);
    if (number == 0) return; // a window that was never listed
    for (int i = MenuCountItems(menu); i >= 1; --i) {
        MenuItem* item = MenuGetItem(menu, i);
        if (MenuItemGetTag(item) == number) {
            MenuItemSetTitle(item, ShortStringToStd(title));
            return;
        }
    }
}

void MenuRemoveItemByTag(Menu* menu, Win* window) {
    if (!menu || !window) return;
    int64_t number = WindowGetNumber(window);
    if (number == 0) return; // a window that was never listed
    for (int i = MenuCountItems(menu); i >= 1; --i) {
        if (MenuItemGetTag(MenuGetItem(menu, i)) == number) {
            // Removing shifts the positions of the items behind it, so the search ends here; at
            // most one item goes per call, the last one with that tag.
            MenuRemoveItem(menu, i);
            return;
        }
    }
}
