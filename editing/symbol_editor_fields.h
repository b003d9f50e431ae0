// The symbol editor's label fields: the kind change with the allowances it brings (fields beyond a new kind's
// allowance are deleted, and come back when a kind allows them again), the Insert pop-up that places designation,
// location, position, connections, cross-references with their pins and descriptions, article fields, texts,
// mounting rails and conduits, the double-click dialogs of connection labels and cross-references, and the
// numbering of mounting rails.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"
#include "core/object_store.h"

struct Menu;

// ---- Kind ----
// Sets the kind that the item of the kind pop-up (menu 530 or one of its submenus) chooses; false when the item
// chooses none or the canvas has that kind already.
bool SymbolSetKind(GraphicRecord* canvas, int32_t menu, int32_t item);
// Allowances afresh from the kind, the fields beyond them dropped, the canvas marked modified.
void SymbolKindChanged(GraphicRecord* canvas);
// Walks the fields in index order, deleted ones included: a field stays (and is undeleted) while its code's
// allowance lasts, which it counts down; the others are deleted and unselected.
void SymbolDropExcessFields(GraphicRecord* canvas);

// ---- Insert pop-up (104) ----
constexpr int32_t kInsertMenuId = 104;
// Items 1 to 14 except 9: converts the selected text fields for items 11 to 14, else inserts the item's field at
// the insert point. False when nothing was made or changed (no allowance, a cancelled dialog).
bool SymbolInsertField(GraphicRecord* canvas, int32_t item);
// Submenu 105: the selected article fields take the item's field number, else a new article field.
bool SymbolInsertArticleField(GraphicRecord* canvas, int32_t item);
// Submenus 106 and 107, on layout symbols (kind bit 0x4000).
bool SymbolInsertRail(GraphicRecord* canvas, int32_t item);
bool SymbolInsertConduit(GraphicRecord* canvas, int32_t item);
// Enables the items by the allowances and the kind, titles item 10 by the kind and checks the single selected
// field's item (and sub-item).
void SymbolInsertMenuUpdate(Menu* menu, const GraphicRecord* canvas);
// The check mark of the single selected field's item (and its sub-item: the article field, the rail or the duct).
void InsertPopupMarks(Menu* menu, const GraphicRecord* canvas);
// The selected fields turned into the text of item 11 to 14, or (articleItem > 0) the article field of that
// submenu item; the number changed.
int32_t SymbolConvertFields(GraphicRecord* canvas, int32_t item, int32_t articleItem);
// The article field number of submenu 105's item; -1 outside it.
int32_t SymbolArticleFieldOfItem(int32_t item);

// ---- Rails and conduits ----
// The rail (1 top hat 35 mm, 2 G-rail 32 mm) or conduit width (1 to 5) of the current object (selIndex) takes the item:
// its short side becomes the new width about its centre line. False when nothing changed.
bool SymbolSetRailKind(GraphicRecord* canvas, int32_t item);
bool SymbolSetConduitWidth(GraphicRecord* canvas, int32_t item);
// Mounting rails of a cabinet canvas numbered 1, 2, 3 in index order.
void SymbolRenumberRails(GraphicRecord* canvas);
// After objects were placed in a symbol editor's drawing: every selected label field laid out and counted against
// its kind's allowance, then rails and contact slots renumbered. Nothing on a page.
void SymbolFieldsPlaced(GraphicRecord* canvas);
// The same for a symbol editor's drawing only; nothing on a page.
void SymbolRenumberRailsIfCanvas(GraphicRecord* g);
// A symbol editor's drawing after an edit that adds, removes or reorders objects: rails, then contact slots
// renumbered. Nothing on a page.
void SymbolSyncFields(GraphicRecord* g);
// The symbol editor's own steps after an edit and after a delete on its canvas: both renumber the rails and the
// contact slots.
inline constexpr auto& SymbolEditorSync = SymbolSyncFields;
inline constexpr auto& SymbolEditorSyncDelete = SymbolSyncFields;

// ---- Double-click dialogs ----
// The connection label's text (dialog 8620); the cross-reference's contact kind and pins (8631, or 8640 for a
// contactor's numbered contact); a contact description edits the cross-reference before it. True when changed.
bool SymbolEditConnectionText(GraphicRecord* canvas, ObjectEntry* entry);
bool SymbolEditCrossReference(GraphicRecord* canvas, ObjectEntry* entry);
bool SymbolEditCrossReferenceOf(GraphicRecord* canvas, ObjectEntry* entry);
// The dialog of a field the symbol editor opens on double click; false when the entry has none.
bool SymbolEditFieldDialog(GraphicRecord* canvas, ObjectEntry* entry);
