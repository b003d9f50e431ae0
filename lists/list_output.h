// Printing and exporting a list window: the print and export forms in front of the print job and the text export,
// reached from the windows' tool bars and from the File menu's Print and Export with a list window in front.
#pragma once

#include <cstdint>

#include "core/short_string.h"

struct ListWindowRecord;
struct Win;

// Tool-bar commands of every list window.
constexpr int32_t kListCommandExport = 544;
constexpr int32_t kListCommandPrint = 545;

// The print form, then the print job when a column was chosen. Returns 0.
int32_t ListPrint(ListWindowRecord* record);
// The export form, then the text export when a column was chosen. Returns 0.
int32_t ListExport(ListWindowRecord* record);
// File > Print and File > Export with a list window in front; nothing for a window without a list record.
void ListPrintWindow(Win* window);
void ListExportWindow(Win* window);
// The same two under the names the page-document editions' File menu uses.
inline constexpr auto& ListWindowPrint = ListPrintWindow;
inline constexpr auto& ListWindowExportText = ListExportWindow;

// ---- Output rows (shared by printing and export) ----
// The record output in a row (1 .. row count) by the kind's hook; < 1 when the row is not output.
int32_t ListOutputRecord(ListWindowRecord* r, int32_t row);
// The number of rows that are output.
int32_t ListOutputCount(ListWindowRecord* r);
// The last row a page holds when it begins after the start row: output rows take 16 units each, other rows none,
// until the rows end or the next row's top is no longer above the height.
int32_t ListOutputPageEnd(ListWindowRecord* r, float height, int32_t startRow);
// The exported text of a record in a column (header item id); empty for a kind without texts.
void ListOutputCellText(ListWindowRecord* r, ShortString& out, int32_t record, int32_t columnId);
// Whether a header item is a printed (0x1000) or exported (0x2000) column: items from 2 on with the bit.
bool ListOutputColumn(const ListWindowRecord* r, int32_t item, int32_t bit);
