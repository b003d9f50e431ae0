// The symbol editor's kind pop-up.
#include "ui/symbol_kind_menu.h"

#include <string>

#include "platform/menu.h"
#include "core/overlay_menu_items.h"
#include "texts/text_lookup.h"
#include "ui/menu_build.h"
#include "ui/popup_menus.h"

namespace {

// Menu 530 item by item: the kind it chooses, or the submenu it opens (0 for a separator).
struct KindItem {
    uint32_t kind;
    // Negative for a separator, 0 for an entry that chooses its kind directly, otherwise the id of
    // the submenu it opens.
    int32_t submenu;
};
// The entry at index i is menu item i + 1, and separators count. SymKindMenuItem names these
// positions as plain numbers, so inserting or moving an entry means changing it as well.
constexpr KindItem kKindItems[] = {
    {0x000, 0},   {0, -1},      {0, 113},     {0x400, 0},   {0x480, 0},   {0, -1},      {0, 114},
    {0, 117},     {0, -1},      {0, 115},     {0, 118},     {0, -1},      {0xB18, 0},   {0x318, 0},
    {0, -1},      {0xA17, 0},   {0x217, 0},   {0, -1},      {0xA0C, 0},   {0x20C, 0},   {0, -1},
    {0x900, 0},   {0, 116},     {0, -1},      {0x4801, 0},  {0x020, 0},
};
constexpr int32_t kKindItemCount = int32_t(sizeof kKindItems / sizeof kKindItems[0]);

bool LetterDisabled(int32_t letter, int32_t norm) {
    char c = char('A' + letter - 1);
    if (c == 'I' || c == 'O') return true;
    return norm == 0 && c == 'J';
}

Menu* LetterMenu(int32_t id, int32_t norm) {
    Menu* menu = MenuCreate("KenKind");
    for (int32_t letter = 1; letter <= 26; ++letter) {
        MenuItem* item = PopupAddItem(menu, id, uint32_t(letter));
        // Disabled letters stay in the menu so that the position remains the letter's number,
        // which SymKindFromMenu relies on.
        if (LetterDisabled(letter, norm)) MenuItemSetEnabled(item, false);
    }
    MenuAddSeparator(menu);
    MenuItem* name = PopupAddItem(menu, id, 0x4E6F726D); // 'Norm': the name of the norm in force
    MenuItemSetEnabled(name, false);
    return menu;
}

Menu* PointMenu() {
    Menu* menu = MenuCreate("AbbKind");
    for (uint32_t item = 1; item <= 3; ++item)
        PopupAddItem(menu, kSymKindPointMenu, item);
    return menu;
}

} // namespace

// Turns a menu id and a 1-based position into a kind. Separators, submenu openers and positions
// out of range give 0, but so does item 1, whose kind is 0x000; the result alone cannot tell them
// apart.
uint32_t SymKindFromMenu(int32_t menu, int32_t item) {
    switch (menu) {
    case kSymKindMenuId:
        if (item < 1 || item > kKindItemCount || kKindItems[item - 1].submenu != 0) return 0;
        return kKindItems[item - 1].kind;
    case 113:
    case 114:
    case 115:
        if (item < 1 || item > 26) return 0;
        // Each letter menu has its own class, 0x100 apart: menu 114, item 3 gives 0xC00 + 0x100 +
        // 3 = 0xD03.
        return uint32_t(0xC00 + (menu - 113) * 0x100 + item);
    case kSymKindContactMenu:
        if (item >= 1 && item <= 19) return uint32_t(0x500 + item);
        // Position 20 has no kind. Items 21 and 22 jump to 0x51E and 0x51F, and SymKindMenuItem
        // takes the same 9 off again.
        if (item == 21 || item == 22) return uint32_t(0x500 + item + 9);
        return 0;
    case kSymKindPlcMenu:
        return item >= 1 && item <= 4 ? uint32_t(0x60F + item) : 0;
    case kSymKindPointMenu:
        return item >= 1 && item <= 3 ? uint32_t(0x0FF + item) : 0;
    default:
        return 0;
    }
}

// Finds the entry to mark for a kind, packed with the main position in the upper 16 bits and the
// submenu position in the lower. A submenu position of 0 means none; a total of 0 means the class
// has no entry. Several kinds can share one entry, so SymKindFromMenu does not always lead back to
// the same kind.
uint32_t SymKindMenuItem(uint32_t kind) {
    auto at = [](uint32_t item, uint32_t sub) { return item << 16 | sub; };
    uint32_t cls = kind & 0xF00, sub = kind & 0x1F;
    // The 0x4000 bit decides before the class is looked at. Item 25 opens no submenu, so
    // SymKindMenu ignores the 1.
    if ((kind & 0xFFF) == 0x801 || (kind & 0x4000)) return at(25, 1);
    switch (cls) {
    case 0x000:
        return (kind & 0xFF0) == 0x020 ? at(26, 0) : at(1, 0);
    case 0x100:
        // These two kinds are marked in the submenu of item 11, at the same places as 0x610 and
        // 0x611.
        if ((kind & 0xFFF) == 0x111 || (kind & 0xFFF) == 0x112) return at(11, (kind & 0xFFF) - 0x110);
        // Low bits of 3 give position 4, which the three-entry point menu lacks; the range check
        // in SymKindMenu then leaves the submenu unmarked.
        return at(23, (kind & 3) + 1);
    case 0x200:
        return at(sub == 12 ? 20 : 17, 0);
    case 0x300:
        return at(14, 0);
    case 0x400:
        return at((kind & 0x80) ? 5 : 4, 0);
    case 0x500:
        if (sub >= 1 && sub <= 19) return at(8, sub);
        if (sub == 30 || sub == 31) return at(8, sub - 9);
        return at(8, 0);
    case 0x600:
        return at(11, sub >= 16 && sub <= 19 ? sub - 15 : 0);
    case 0x800:
        return at(25, 1);
    case 0x900:
        return at(22, 0);
    case 0xA00:
        return at(sub == 12 ? 19 : 16, 0);
    case 0xB00:
        return at(13, 0);
    case 0xC00:
        return at(3, sub);
    case 0xD00:
        return at(7, sub);
    case 0xE00:
        return at(10, sub);
    default:
        return 0;
    }
}

Menu* SymKindMenu(uint32_t currentKind, int32_t norm) {
    Menu* menu = MenuCreate("SymKind");
    if (!menu) return nullptr;
    // Each table row adds one entry, separators included, so menu positions match the table.
    for (int32_t i = 1; i <= kKindItemCount; ++i) {
        const KindItem& k = kKindItems[i - 1];
        if (k.submenu < 0) {
            MenuAddSeparator(menu);
            continue;
        }
        if (k.submenu == 0) {
            PopupAddItem(menu, kSymKindMenuId, uint32_t(i));
            continue;
        }
        Menu* sub = nullptr;
        switch (k.submenu) {
        case kSymKindContactMenu:
            sub = KonKindMenu(kSymKindContactMenu);
            break;
        case kSymKindPlcMenu:
            sub = SPSKindMenu(kSymKindPlcMenu);
            break;
        case kSymKindPointMenu:
            sub = PointMenu();
            break;
        default:
            sub = LetterMenu(k.submenu, norm);
            break;
        }
        MenuAddSubmenuItem(menu, kSymKindMenuId, uint32_t(i), k.submenu, sub);
    }
    uint32_t at = SymKindMenuItem(currentKind);
    int32_t item = int32_t(at >> 16), subItem = int32_t(at & 0xFFFF);
    // Marks the main entry and, where it opens a submenu, the entry inside it, so the path to the
    // current kind is visible. Positions beyond either menu are skipped.
    if (item >= 1 && item <= MenuCountItems(menu)) {
        MenuSetItemState(menu, item, 1);
        Menu* sub = MenuGetItemSubmenu(menu, item);
        if (sub && subItem >= 1 && subItem <= MenuCountItems(sub)) MenuSetItemState(sub, subItem, 1);
    }
    return menu;
}

// Reports the choice as the pair SymKindFromMenu expects. On false both outputs keep their former
// values.
bool SymKindMenuChoice(Menu* menu, int32_t& submenu, int32_t& item) {
    int32_t top = menu ? MenuGetChosenIndex(menu) : 0;
    MenuItem* chosen = top > 0 ? MenuGetItem(menu, top) : nullptr;
    if (!chosen || MenuItemIsSeparator(chosen)) return false;
    Menu* sub = MenuItemGetSubmenu(chosen);
    if (sub) {
        int32_t index = MenuGetChosenIndex(sub);
        // Choosing an entry that only opens a submenu, with nothing picked inside, is no choice.
        if (index < 1) return false;
        // The tag has to hold the submenu's id, since SymKindFromMenu switches on that number.
        submenu = int32_t(MenuItemGetTag(chosen));
        item = index;
        return true;
    }
    submenu = kSymKindMenuId;
    item = top;
    return true;
}

// The text is that of the main menu entry, even for a kind chosen in a submenu. A kind without an
// entry gives an empty title.
ShortString SymbolKindTitle(uint32_t kind) {
    ShortString title;
    uint32_t at = SymKindMenuItem(kind);
    if (at == 0) return title;
    GetMenuText(title, kSymKindMenuId, at >> 16);
    uint32_t cls = kind & 0xF00, letter = (kind & 0x1F) + 64;
    // Only classes 0xA00 to 0xE00 with a low part of 1 to 26 get a letter, in curly quotes written
    // as UTF-8: 0xD03 gives 64 + 3 = 67, the letter C.
    if (cls >= 0xA00 && cls <= 0xE00 && letter > 64 && letter <= 90) {
        std::string text = ShortStringToStd(title) + " \xE2\x80\x9C" + char(letter) + "\xE2\x80\x9D";
        title = ShortStringFrom(text);
    }
    return title;
}
