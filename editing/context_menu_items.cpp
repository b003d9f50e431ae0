// Context-menu items made for particular objects: the "Sort by" pop-up of a parts-list table and the page-field
// codes of a symbol's free text fields.
#include "editing/context_menu_items.h"

#include <cstddef>

#include "core/modified_marks.h"
#include "core/object_items.h"
#include "core/shape_geometry.h"
#include "editing/undo.h"
#include "platform/menu.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/list_editing.h"
#include "render/list_table.h"
#include "ui/menu_build.h"

namespace {

// Both sides of a column comparison go through this mask, so bits above the low 12 of a stored or
// passed code make no difference.
constexpr uint32_t kColumnCodeMask = 0xFFF;

// Null for a missing record or entry, an entry that is no list, or a main item too short for a
// ListItemHead. A non-null result therefore means that e may be used and that the head's fields
// can be read.
uint8_t* ListMainItem(GraphicRecord* g, ObjectEntry* e) {
    if (!g || !e || ObjStatusKind(e->status) != kKindList) return nullptr;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item))
        if (ItemCode(item) == (0x80 | kKindList) && ItemSize(item) >= sizeof(ListItemHead)) return item;
    return nullptr;
}

// Takes null as "no", so the callers below pass on what ListMainItem returned and need no null
// test of their own before they use e.
bool IsPartsList(const uint8_t* item) {
    return item && (ItemU32(item, offsetof(ListItemHead, kind)) & kListKindMask) == kListStk;
}

uint32_t ColumnCode(const uint8_t* column) {
    return ItemU32(column, offsetof(ColumnItemHead, column)) & kColumnCodeMask;
}

bool IsTextField(uint8_t kind) {
    return kind >= 0xC9 && kind <= 0xCC;
}

// The free text field's main item, or none.
uint8_t* TextFieldItem(GraphicRecord* g, ObjectEntry* e) {
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item))
        if (ItemIsMain(ItemCode(item)) && IsTextField(uint8_t(ItemCode(item))) &&
            ItemSize(item) >= sizeof(FieldItemHead))
            return item;
    return nullptr;
}

// Items 16 and 20 to 23 of the object menu and the codes they give: the page number and page texts 4 to 7.
struct FieldCodeItem {
    uint32_t item;
    uint8_t code;
};
constexpr FieldCodeItem kFieldCodeItems[] = {{16, 32}, {20, 36}, {21, 37}, {22, 38}, {23, 39}};

} // namespace

uint16_t ListSortNumberOfColumn(uint32_t columnCode) {
    uint32_t code = columnCode & kColumnCodeMask;
    // The top digit of the code names the kind of list. For a parts list, group 0x80 with field 4
    // gives 7, and 0x92 gives 2; the rest falls back to 0.
    if ((code & 0xF00) != kListStk) return 0;
    uint32_t group = code & 0xF0, field = code & 0xF;
    // Article field f is the parts list's column f + 3; the use count its column 2; the type number type order.
    if (group == 0x80) return uint16_t(field + 3);
    if (group == 0x90 && field == 2) return 2;
    return 0;
}

bool ListSortByColumn(GraphicRecord* g, int32_t index, uint32_t columnCode) {
    ObjectEntry* e = g ? ObjIndexEntry(g, index) : nullptr;
    uint8_t* item = ListMainItem(g, e);
    if (!IsPartsList(item)) return false;
    // The code may come from a menu built earlier, so the table's present columns are searched
    // before anything is changed or recorded.
    bool own = false;
    for (uint8_t* column : ListColumns(g, e->offset, item))
        own = own || ColumnCode(column) == (columnCode & kColumnCodeMask);
    if (!own) return false;
    g->selIndex = index;
    // Recorded before the row-source number changes, so that the step is taken from the old order.
    UndoRecordList(g);
    GraphicSetListNumber(g, ListSortNumberOfColumn(columnCode));
    GraphicMarkModified(g);
    GraphicUpdatePreview(g);
    return true;
}

Menu* ListMenu(GraphicRecord* g, ObjectEntry* e) {
    uint8_t* item = ListMainItem(g, e);
    if (!IsPartsList(item)) return nullptr;
    Menu* menu = MenuCreate("ListSort");
    if (!menu) return nullptr;
    // The callbacks keep the index and the column code, not the entry pointer; ListSortByColumn
    // looks the entry up again and repeats the checks when an item is chosen.
    int32_t index = ObjIndexOfEntry(g, e);
    for (uint8_t* column : ListColumns(g, e->offset, item)) {
        uint32_t code = ColumnCode(column);
        MenuAddCallbackItem(menu, MenuTextCreate(347, code), code,
                            [g, index, code] { ListSortByColumn(g, index, code); });
    }
    return menu;
}

Menu* ListUpdateMenu(GraphicRecord* g) {
    Menu* menu = g ? MenuCreate("ObjList") : nullptr;
    if (!menu) return nullptr;
    MenuAddCallbackItem(menu, MenuTextCreate(345, 1), 1, [g] {
        // Asked for by the user: every row source is read again, the marked ones included.
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            // Deleted bit and kind are compared together: a deleted list still has the extra bit
            // set, differs from the plain kind and is skipped.
            if (!e || (e->status & (kStatusDeleted | kStatusKindMask)) != kKindList) continue;
            ObjListRefresh(g, e, true);
            // The entry is looked up again by its index, because e was fetched before the refresh
            // rebuilt the rows.
            GraphicInvalEntry(g, ObjIndexEntry(g, i));
        }
    });
    return menu;
}

bool SymbolBindTextField(GraphicRecord* g, int32_t index, uint8_t code) {
    ObjectEntry* e = g ? ObjIndexEntry(g, index) : nullptr;
    if (!e || !(g->kind & kGraphicCanvas) || !IsTextField(ObjStatusKind(e->status))) return false;
    uint8_t* field = TextFieldItem(g, e);
    if (!field) return false;
    uint32_t word = ItemU32(field, offsetof(FieldItemHead, argument));
    // Only the low byte is replaced: a word of 0x1234 and code 36 (0x24) give 0x1224. An unchanged
    // word ends the call before an undo step is recorded.
    uint32_t changed = (word & ~0xFFu) | code;
    if (changed == word) return false;
    g->selIndex = index;
    UndoRecordObject(g);
    e = ObjIndexEntry(g, index);
    ItemSetU32(field, offsetof(FieldItemHead, argument), changed);
    GraphicInvalEntry(g, e);
    GraphicMarkModified(g);
    return true;
}

uint8_t SymbolTextFieldCode(GraphicRecord* g, ObjectEntry* e) {
    uint8_t* field = g && e ? TextFieldItem(g, e) : nullptr;
    // A result of 0 does not tell a field with its own text from an entry without a text field
    // item; AddTextFieldCodeItems checks the kind first.
    return field ? uint8_t(ItemU32(field, offsetof(FieldItemHead, argument)) & 0xFF) : 0;
}

void AddTextFieldCodeItems(Menu* menu, GraphicRecord* g, ObjectEntry* e) {
    if (!menu || !g || !e || !(g->kind & kGraphicCanvas) || !IsTextField(ObjStatusKind(e->status))) return;
    // As in ListMenu, the callbacks hold the index, and SymbolBindTextField fetches the entry
    // afresh.
    int32_t index = ObjIndexOfEntry(g, e);
    uint8_t current = SymbolTextFieldCode(g, e);
    MenuAddSeparator(menu);
    for (const FieldCodeItem& f : kFieldCodeItems) {
        // The field's present code is checked; choosing it again returns the field to its own text.
        uint8_t code = f.code == current ? 0 : f.code;
        MenuItem* item = MenuAddCallbackItem(menu, MenuTextCreate(336, f.item), f.item,
                                             [g, index, code] { SymbolBindTextField(g, index, code); });
        if (item && f.code == current) MenuItemSetState(item, 1);
    }
}

bool SymbolSetFieldCode(GraphicRecord* g, int32_t index, uint16_t code) {
    ObjectEntry* e = g ? ObjIndexEntry(g, index) : nullptr;
    // A field that already has the code is turned away here, before the selection index or the
    // undo list is touched.
    if (!e || ObjStatusKind(e->status) != kKindFeld || ObjGetFieldCode(g, e) == code) return false;
    g->selIndex = index;
    UndoRecordObject(g);
    if (!FieldSetCode(g, code)) return false;
    e = ObjIndexEntry(g, index);
    // Invalidated before and after ObjNormalize, since the new text can change the bounds: the
    // first call covers the old place, the second the new one.
    GraphicInvalEntry(g, e);
    ObjNormalize(g, e);
    GraphicInvalEntry(g, e);
    GraphicMarkModified(g);
    return true;
}
