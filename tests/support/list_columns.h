// The header item of a list window's column, found by the column's code, for tests and benchmarks that click, sort
// or measure a column.
#pragma once

#include <cstdint>

#include "ui/item_bar.h"

// The first header item whose id's low byte (without the bit 0x80) is the code; 0 none.
inline int32_t ListColumnItem(const ItemBar* bar, uint32_t code) {
    for (int32_t i = 1; i <= ItemBarCount(bar); ++i)
        if ((uint32_t(ItemBarGetItemId(bar, i)) & 0xFF & ~0x80u) == code) return i;
    return 0;
}
