// The mounting choices of an article type.
#include "lists/mounting_popup.h"

#include <string_view>

#include "platform/menu.h"
#include "texts/text_lookup.h"

namespace {

// The texts stored by items 1 to 9; none for the separators 2 and 8.
constexpr const char* kValues[] = {"", nullptr, "A-FL", "A-FC", "A-FR", "A-A", "A-B", nullptr, "EXT"};

} // namespace

int32_t MountingItemOf(const ShortString& value) {
    std::string_view text(value.text, value.length);
    if (text == "A-SL" || text == "A-SR") return 0;
    // Item 1 is the fallback after the loop and item 2 is a separator, so the search starts at 3.
    // Items count from 1 and the table from 0: "A-A" sits at index 5 and gives item 6.
    for (int32_t item = 3; item <= 9; ++item)
        if (kValues[item - 1] && text == kValues[item - 1]) return item;
    return 1;
}

bool MountingValueOf(int32_t item, ShortString& value) {
    // The range test comes first so that the table is never indexed outside its nine entries. On
    // false, value is left as it was.
    if (item < 1 || item > 9 || kValues[item - 1] == nullptr) return false;
    value = ShortStringFrom(kValues[item - 1]);
    return true;
}

Menu* MountingTypeMenu(const ShortString& current) {
    Menu* menu = MenuCreate("TypMontage");
    if (menu == nullptr) return nullptr;
    int32_t checked = MountingItemOf(current);
    for (int32_t item = 1; item <= 9; ++item) {
        // A separator uses up an item number too, which keeps the menu positions, the text numbers
        // and the table indexes in step.
        if (kValues[item - 1] == nullptr) {
            MenuAppendSeparator(menu);
            continue;
        }
        ShortString text;
        GetMenuText(text, 358, uint32_t(item));
        MenuItem* entry = MenuAppendItem(menu, ShortStringToStd(text));
        if (entry && item == checked) MenuItemSetState(entry, 1);
    }
    return menu;
}

int32_t MountingTypePopup(const ShortString& current, View* view, FloatPoint where) {
    Menu* menu = MountingTypeMenu(current);
    if (menu == nullptr) return 0;
    // The index has to be read before the menu is released below.
    int32_t chosen = MenuPopUp(menu, view, GfxPoint{where.x, where.y}) ? MenuGetChosenIndex(menu) : 0;
    MenuRelease(menu);
    return chosen;
}
