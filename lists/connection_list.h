// Connection list window: one row per connection record (a wire and the two device pins it joins), with the
// wire-number symbol's article and texts; sorted in the table itself, the ends and texts edited in place.
#pragma once

#include <cstdint>

#include "core/short_string.h"

struct ListKindHooks;
struct ListWindowRecord;

extern const ListKindHooks kConnectionListHooks;

constexpr uint16_t kConMarked = 0x1000;

// The cell text of a connection record in a column; the length.
int32_t ConCellText(ShortString& out, uint32_t record, uint32_t code);
// Sorts the connection records by a column (2 path, 3 wire, 4 and 5 targets, 6 type, 7 to 10 texts).
void ConSortByColumn(uint32_t code);
