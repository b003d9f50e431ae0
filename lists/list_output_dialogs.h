// The forms in front of printing and exporting a list window: which rows, which columns, the printed title, and
// for the export the column-title line and the text format. Both write their choices into the list window's record
// and its column header on OK; the result is the number of columns chosen, so a form with none acts as Cancel.
#pragma once

#include <cstdint>

struct ListWindowRecord;

// Print form (dialog 8280): title, all or only marked rows, the printed columns (id bit 0x1000).
int DialogRunListPrint(ListWindowRecord* record, int32_t dialogId);
// Export form (dialog 8280): column titles, all or only marked rows, the exported columns (id bit 0x2000), and the
// text format code (4 x comma-separated + encoding: Mac OS Roman, Windows Latin 1, UTF-8, UTF-8 with BOM).
int DialogRunListExport(ListWindowRecord* record, int32_t dialogId);

// The Format pop-up lists the four text formats, a separator and the four comma-separated ones.
inline int32_t ListFormatPopupIndex(uint32_t code) {
    return code < 4 ? int32_t(code) : int32_t(code & 7) + 1;
}
inline uint32_t ListFormatFromPopupIndex(int32_t index) {
    return index < 4 ? uint32_t(index < 0 ? 2 : index) : uint32_t(index - 1) & 7;
}
