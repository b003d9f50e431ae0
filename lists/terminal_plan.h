// Terminal plan window: one row per terminal record in table order, with the cable, external and internal
// connections wired to it, its bridges and its lock; sorted, grouped and reordered in the table itself.
#pragma once

#include <cstdint>

#include "core/short_string.h"

struct ListKindHooks;
struct ListWindowRecord;

extern const ListKindHooks kTerminalPlanHooks;

constexpr uint16_t kKleLocked = 0x4000;
// The window flag of a grouped plan: empty records separate the groups.
constexpr uint32_t kKleGrouped = 0x1000000;

// The cell text of a terminal record in a column; the length.
int32_t KleCellText(ShortString& out, uint32_t record, uint32_t code);
// Sorts the terminal records by a column (2 path, 3 terminal, 6 cable, 7 external, 8 internal); with byDesignation
// the path column sorts by the terminals' designations.
void KleSortByColumn(uint32_t code, bool byDesignation);
// Groups the records by the device of their grouping connection, or removes the separators again.
void KleToggleGrouping(ListWindowRecord* r);
// A click in a bridge column (4 or 5) on a row; with remove the bridge around the row is taken away.
void KleClickBridge(ListWindowRecord* r, int32_t row, int kind, bool remove);
// Moves the selected rows in front of the target row.
void KleMoveRows(ListWindowRecord* r, int32_t target);
