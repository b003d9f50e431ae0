// The cell walk that the kinds' row drawers share.
#pragma once

#include <algorithm>

#include "lists/list_cells.h"
#include "lists/list_window.h"
#include "ui/item_bar.h"

// Walks a list's columns or records for the drawing and column-fitting code, leaving the kind's
// own part to a callback. Header items and records both count from 1.
template <typename Draw>
void ListForEachVisibleCell(const ListWindowRecord* r, int32_t row, const FloatRect& region, Draw draw) {
    if (r->header == nullptr) return;
    float y = ListRowY(r, row);
    for (int32_t i = 1; i <= ItemBarCount(r->header); ++i) {
        if (!ItemBarTestItemFlags(r->header, i, kItemVisible)) continue;
        FloatRect cell{0, y, 0, float(r->rowHeight - 1)};
        ListCellTextRect(r, i, cell);
        // Only x is compared, so the row's height against the region is left to the caller; a cell
        // that just touches the region's edge is drawn.
        if (cell.x > region.x + region.w || cell.x + cell.w < region.x) continue;
        draw(i, ListColumnCode(r->header, i), cell);
    }
}

template <typename CellText>
int32_t ListWidestCell(const ListWindowRecord* r, uint32_t count, int32_t least, CellText cellText) {
    // Starting from least makes it the result when count is 0 or cellText answers false
    // throughout.
    int32_t widest = least;
    for (uint32_t i = 1; i <= count; ++i) {
        ShortString text;
        if (cellText(text, i)) widest = std::max(widest, ListTextWidth(r, text));
    }
    return widest;
}
