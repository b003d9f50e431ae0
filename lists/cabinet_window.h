// Cabinet window: one cabinet list (the devices and terminals of a "+" location in their mounting order, with spaces
// and rail breaks) as a table under a preview of the mounting rail.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/short_string.h"

struct ListKindHooks;
struct ListWindowRecord;
struct Win;

extern const ListKindHooks kCabinetHooks;

constexpr uint32_t kCabRailBreak = 0x10000000;

// The cell text of a symbol in a column (2 the device name, 3 and above the article field code - 3); the length.
int32_t CabCellText(ShortString& out, uint32_t ref, uint32_t code);
// Shows list `list` (the "+" location's index).
void CabShowList(ListWindowRecord* r, int32_t list);
// The key actions on the preview's selection: Space (a space), Return (a rail break), Backspace, arrows.
bool CabPreviewKey(ListWindowRecord* r, uint32_t ch, bool shift);
// The arrow keys' step from an entry of the shown list to the previous (negative) or next stop; 0 at entry 1 going
// left.
int32_t CabStepLeft(const ListWindowRecord* r, int32_t index);
int32_t CabStepRight(const ListWindowRecord* r, int32_t index);
// The preview's selection: first entry and signed count; count 0 is an insertion point before the first entry.
void CabSetSelection(ListWindowRecord* r, int32_t first, int32_t count);
int32_t CabSelectionFirst(const ListWindowRecord* r);
int32_t CabSelectionCount(const ListWindowRecord* r);
// The middle of entry n on the preview's rail (content-view coordinates); past the last entry, just after it.
FloatPoint CabPreviewPoint(ListWindowRecord* r, int32_t n);
// The row pop-up's actions on a row: 1 insert a space, 2 insert a rail break, 4 delete the row's gap.
void CabRowAction(ListWindowRecord* r, int32_t row, int32_t action);
// The footer's total of a column; false for a column without one.
bool CabFooterTotal(ListWindowRecord* r, uint32_t code, ShortString& label, ShortString& value);
// After a change of the cabinet lists elsewhere: the open cabinet window takes the shown list's count again and
// redraws its preview.
void CabWindowRefresh(Win* window);
// The same when a page's rail element changed the lists (none: the open cabinet window).
void CabRefreshFromRail(Win* window);
// After pages were added, moved or removed: the window takes the shown list's entry count when it differs.
void CabRefreshWindow(Win* window);
// The rail objects and list tables of a schematic window's page, redrawn after the cabinet lists changed.
void WindowRedrawCabinetElements(Win* window);
// The rail and list-table elements of the page a schematic window shows, marked for redraw after the cabinet lists
// changed (WindowRedrawCabinetElements).
void RailInvalidateElements(Win* window);
