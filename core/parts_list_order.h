// The order in which the parts list shows the project's article types for a sort column.
#pragma once

#include <cstdint>

#include "core/record_array.h"

// Fills entries 1 to n of the index array (n = its count word) with the article type indexes in the parts list's
// order for the column: 2 by use count, 3 to 7, 9 and 10 by the text of article field (column - 3), 8, 11 to 15,
// 19 to 21 and 23 by the numeric value of that field, any other column in type order. Ties keep type order.
void PartsListOrder(IndexArray* order, int32_t column);
// The parts list's row order as its window and a page's list table ask for it.
inline constexpr auto& StkSortIndex = PartsListOrder;
