// The rail object's context menu, its actions, and the symbol editor's rail-type and duct-width pop-ups.
#include "ui/rail_menus.h"

#include "core/data_buffer.h"
#include "core/object_items.h"
#include "platform/menu.h"
#include "render/cabinet_lists.h"
#include "render/rail_editing.h"
#include "render/sub_item_kinds.h"
#include "ui/alerts.h"
#include "ui/location_menu.h"
#include "ui/menu_build.h"

namespace {

constexpr int32_t kPopupWork = 339, kPopupNumbering = 340, kPopupRail = 106, kPopupCond = 107;

// Takes over the menu: it is released here once the chosen index has been read, so callers must
// not use it afterwards. A checked position outside the menu's entries, such as 0, simply leaves
// nothing marked.
int32_t ShowPopup(Menu* menu, int32_t checked, View* view, GfxPoint where) {
    if (!menu) return 0;
    if (checked >= 1 && checked <= MenuCountItems(menu)) MenuItemSetState(MenuGetItem(menu, checked), 1);
    int32_t chosen = MenuPopUp(menu, view, where) ? MenuGetChosenIndex(menu) : 0;
    MenuRelease(menu);
    return chosen;
}

// Walks the sub-items of the entry and returns the first one whose low code byte is kKindWork and
// which passes ItemFits. Null covers a null record, a null entry and an entry without such an
// item.
uint8_t* WorkItemOfEntry(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry) return nullptr;
    for (uint8_t* p = ObjItemFirst(g, entry->offset); p; p = ObjItemNext(g, entry->offset, p))
        if (uint8_t(ItemCode(p)) == kKindWork && ItemFits(p)) return p;
    return nullptr;
}

} // namespace

// The numbers are positions in the menu built by WorkContextMenu, separators included: 2 and 5 are
// separators and 3 only carries the numbering submenu, so these fall through without effect.
// Adding or moving an entry there shifts the numbers here.
void WorkMenuAction(GraphicRecord* g, int32_t item) {
    if (!g) return;
    if (item == 1) {
        g->objPart = kWorkPartEntry;
    } else if (item == 4) {
        if (AlertConfirmChange(9178)) {
            CabRebuild();
            GraphicRefreshCabinetElements(g);
        }
    } else if (item >= 6) {
        // Lists start at the sixth position, so item 6 shows list 1 and item 8 shows list 3.
        WorkSetBoxList(g, item - 5);
    }
}

bool WorkContextMenu(GraphicRecord* g, View* view, GfxPoint where) {
    ObjectEntry* entry = g ? ObjIndexEntry(g, g->objIndex) : nullptr;
    uint8_t* item = WorkItemOfEntry(g, entry);
    if (!item) return false;
    Menu* menu = MenuCreate("ObjWork");
    if (!menu) return false;
    Menu* numbering = MenuCreate("ObjNumber");
    PopupAddItem(menu, kPopupWork, 1);
    MenuAddSeparator(menu);
    MenuItem* inscription = PopupAddItem(menu, kPopupWork, 3);
    if (numbering) {
        for (uint32_t k = 1; k <= 3; ++k)
            PopupAddItem(numbering, kPopupNumbering, k);
        // The stored mode counts from 0 and menu positions from 1, so mode 2 checks the third
        // entry. A value outside 0 to 2 checks none.
        auto mode = int32_t(ItemU32(item, offsetof(WorkItem, label)));
        if (mode >= 0 && mode < 3) MenuItemSetState(MenuGetItem(numbering, mode + 1), 1);
        if (inscription) MenuItemSetSubmenu(inscription, numbering);
    }
    PopupAddItem(menu, kPopupWork, 4);
    MenuAddSeparator(menu);
    MenuAddLocationItems(menu, 1);
    int32_t list = WorkGetBoxList(g, entry);
    // Five positions precede the lists, the same offset WorkMenuAction subtracts. The upper bound
    // keeps a list number without an entry from being looked up.
    if (list >= 1 && list + 5 <= MenuCountItems(menu)) MenuItemSetState(MenuGetItem(menu, list + 5), 1);
    bool chosen = MenuPopUp(menu, view, where);
    int32_t index = chosen ? MenuGetChosenIndex(menu) : 0;
    // Both indexes must be read before the two menus are released below.
    int32_t mode = chosen && numbering ? MenuGetChosenIndex(numbering) : 0;
    if (numbering) MenuRelease(numbering);
    MenuRelease(menu);
    if (!chosen) return false;
    // A choice in the numbering submenu takes precedence over the index of the main menu. The
    // submenu position is turned back into the 0-based mode.
    if (mode >= 1) {
        g->selIndex = g->objIndex;
        WorkSetLabelMode(g, mode - 1);
    } else if (index >= 1) {
        WorkMenuAction(g, index);
    }
    return true;
}

// The value from SymbolRailKind serves directly as the position to check, so the order of the two
// entries must follow its numbering.
int32_t RailTypeMenu(GraphicRecord* g, ObjectEntry* entry, View* view, GfxPoint where) {
    Menu* menu = MenuCreate("SymRail");
    if (!menu) return 0;
    PopupAddItem(menu, kPopupRail, 1);
    PopupAddItem(menu, kPopupRail, 2);
    return ShowPopup(menu, SymbolRailKind(g, entry), view, where);
}

int32_t CondWidthMenu(GraphicRecord* g, ObjectEntry* entry, View* view, GfxPoint where) {
    Menu* menu = MenuCreate("SymCond");
    if (!menu) return 0;
    for (uint32_t k = 1; k <= 5; ++k)
        PopupAddItem(menu, kPopupCond, k);
    return ShowPopup(menu, SymbolConduitWidthItem(g, entry), view, where);
}
