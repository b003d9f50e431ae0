/*
 * Fills a menu with the project's "+" locations, counting table indexes up from 1 and adding the
 * count that the mode asks for to each title.
 */
#include "ui/location_menu.h"

#include <string>

#include "core/names.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "platform/menu.h"
#include "render/cabinet_lists.h"

// The symbols with an article type whose device tag lies in the location.
static uint32_t OrtCountSymbols(uint32_t ort) {
    return SymRefCountTypedAtOrt(ort);
}

void MenuAddLocationItems(Menu* menu, int32_t mode) {
    if (!menu) return;
    uint32_t n = OrtCount();
    for (uint32_t i = 1; i <= n; ++i) {
        ShortString name;
        OrtGetText(name, i, pro.bmk);
        std::string title = ShortStringToStd(name);
        if (mode == 1) title += " (" + std::to_string(OrtCountSymbols(i)) + ")";
        if (mode == 2) title += " (" + std::to_string(CabGetListCount(i)) + ")";
        // Titles may change with the count, so the tag is what leads back to location i; a failed
        // append skips just this entry.
        if (MenuItem* item = MenuAppendItem(menu, title)) MenuItemSetTag(item, int64_t(i));
    }
}
