// Parts list window: one row per article type of the open project with its use count, its article fields and
// totals in the footer, filtered to one "+" location on request and sorted by a column.
#pragma once

#include <cstdint>

#include "core/short_string.h"

struct ListKindHooks;
struct ListWindowRecord;
struct Win;

extern const ListKindHooks kPartsListHooks;

// The mark of an article type in the parts list.
constexpr uint16_t kStkMarked = 0x1000;

// The cell text of an article type in a column (1 the index, 2 the use count, 3 and above field code - 3); the
// length.
int32_t StkCellText(ShortString& out, uint32_t type, uint32_t code);
// Orders and filters the rows by the sort column and the chosen location; the number of rows shown.
int32_t StkFilterRows(ListWindowRecord* r);
// Chooses a "+" location (0 all) and shows the types used there.
void StkChooseLocation(ListWindowRecord* r, int32_t ort);
// The footer's total of a column as text ("" for a column without one); the label goes to label.
bool StkFooterTotal(ListWindowRecord* r, uint32_t code, ShortString& label, ShortString& value);
// The symbol's location is the window's chosen one: its counts and rows are taken again.
void StkLocationChanged(Win* window, uint32_t ref);
// After an article field changed: device lists redraw that column, schematic windows their article fields.
void ArticleTypeChanged(int32_t type, uint32_t code);
