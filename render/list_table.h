// List tables: a table on a page whose rows refer to entries of the project's tables (pages, devices, terminals,
// cables, PLC points, article types, cabinet devices, connections) and whose columns say which text of the row's
// entry each cell shows. Rows hold references only; cell texts are computed from the project whenever they are
// needed.
#pragma once

#include <cstdint>
#include <vector>

#include "core/graphic_record.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/short_string.h"

// Table kinds (bits 8 to 11 of the kind word).
constexpr uint32_t kListPge = 0x100, kListAbb = 0x400, kListGer = 0x500, kListKle = 0x600, kListKab = 0x700,
                   kListMod = 0x900, kListStk = 0xA00, kListDev = 0xC00, kListCon = 0xE00;
constexpr uint32_t kListKindMask = 0xF00; // the grid flags are in core/object_items.h
// Row source selectors.
constexpr uint16_t kListChoiceAll = 0, kListChoiceSel = 1, kListChoiceMan = 2, kListChoiceKen = 16, kListChoiceOrt = 32;
// Cell text flags.
constexpr int32_t kCellTranslatable = 2, kCellFreeText = 3;

// The shared template array: entries 1 to n hold template words (column code, width << 16, justification << 24).
constexpr int kListTemplateMax = 64;
extern uint32_t ListTemplate[kListTemplateMax + 1];

int32_t ListGetTemplate(uint32_t kind);
float ListTemplateWidth(int32_t n, float defaultWidth);

// A new Selected table of the kind with 32 empty rows; non-zero on success.
uint32_t ListCreate(GraphicRecord* g, uint32_t kind, int32_t n, float defaultWidth);
// The columns of template entries 1 to n appended to the table made last; n, 0 when n < 1.
int32_t ListAddColumns(GraphicRecord* g, uint32_t kind, int32_t n, float defaultWidth);

// Row slots; rows from 1 to the table's count.
void ListSetRowRef(uint8_t* item, int32_t row, uint32_t reference);
uint32_t ListGetRowRef(const uint8_t* item, int32_t row);
// The column items following the table's main item in its block (items of code 102, in order).
std::vector<uint8_t*> ListColumns(GraphicRecord* g, uint32_t blockOffset, uint8_t* item);
// The column items that follow a list table's main item in a block already looked up, up to the next main item (the
// exports walk a block they hold).
std::vector<const uint8_t*> ListBlockColumns(uint8_t* block, const uint8_t* item);
uint8_t* ListColumnAt(GraphicRecord* g, uint32_t blockOffset, uint8_t* item, int32_t column);
float ListColumnsWidth(GraphicRecord* g, uint32_t blockOffset, uint8_t* item, int32_t n);

// The cell's text and its flags (0, kCellTranslatable or kCellFreeText).
int32_t ListGetCellText(ShortString& out, const uint8_t* item, int32_t row, uint32_t columnCode);
inline constexpr auto& ListCellText = ListGetCellText;

// Recomputes the rows of every table item of the entry's block; `full` rebuilds the sources that read marks.
void ObjListRefresh(GraphicRecord* g, ObjectEntry* entry, bool full);
// Full refresh of every Selected, not deleted table.
void GraphicRefreshNewLists(GraphicRecord* g);
