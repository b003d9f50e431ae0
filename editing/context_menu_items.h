// Context-menu items made for particular objects: the "Sort by" pop-up of a parts-list table and the page-field
// codes of a symbol's free text fields.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"
#include "core/object_store.h"

struct Menu;

// The parts-list order a table column sorts by (the use count, the type number or an article field), as the
// table's row-source number keeps it; 0 (type order) for any other column.
uint16_t ListSortNumberOfColumn(uint32_t columnCode);
// Sorts the list table at index by the column: one undo step, the rows rebuilt in that order. False when the entry
// is no parts-list table or the column is not one of its own.
bool ListSortByColumn(GraphicRecord* g, int32_t index, uint32_t columnCode);
// The "Sort by …" pop-up of a parts-list table, one item per column (tagged with the column code); none for any
// other table.
Menu* ListMenu(GraphicRecord* g, ObjectEntry* entry);
// The "ObjList" pop-up of a list table in the editions without projects: its one item "Update List" refreshes the
// rows of every list table of the page and redraws them.
Menu* ListUpdateMenu(GraphicRecord* g);

// The page-field codes a free text field of a symbol (Tx1 to Tx4) can show: the page number and page texts 4 to 7.
// Appended to the menu, behind a separator, only for such a field in a symbol editor; the field's present code is
// checked, and choosing it again gives the field back its own text (code 0).
void AddTextFieldCodeItems(Menu* menu, GraphicRecord* g, ObjectEntry* entry);
// The page-field code of a free text field (low byte of its kind word); 0 for its own text or any other entry.
uint8_t SymbolTextFieldCode(GraphicRecord* g, ObjectEntry* entry);
// Gives the free text field at index the page-field code (low byte of its kind word), one undo step; true when it
// changed.
bool SymbolBindTextField(GraphicRecord* g, int32_t index, uint8_t code);
// Gives the dynamic field at index, the one selected, the code (the PLC data points, 128, or those in use, 137),
// one undo step, redrawn; true when it changed.
bool SymbolSetFieldCode(GraphicRecord* g, int32_t index, uint16_t code);
