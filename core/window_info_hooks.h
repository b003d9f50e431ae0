// What the list windows and the symbol library window tell about their state, for the diagnostics viewer. Each
// window kind installs its reader when it is built; until then the reader answers that the window has no record.
#pragma once

#include <cstdint>

struct Win; // platform window

// The row map and the position of a list window (kinds 4 to 10).
struct ListWindowInfo {
    int32_t rows;  // rows in the row map
    int32_t count; // row count kept in the record
    int32_t entry; // current entry
    int32_t col;   // current column
    int32_t row;   // current row
};
// The current sector, group and symbol of the symbol library window, with their counts.
struct LibraryWindowInfo {
    int32_t secIndex, secCount;
    int32_t gruIndex, gruCount;
    int32_t symIndex, symCount;
};

using ListWindowInfoReader = bool (*)(Win* window, ListWindowInfo& out);
using LibraryWindowInfoReader = bool (*)(Win* window, LibraryWindowInfo& out);
void ListWindowSetInfoReader(ListWindowInfoReader reader);
void LibraryWindowSetInfoReader(LibraryWindowInfoReader reader);
// False when the window has no record of that kind (or its kind is not built yet).
bool ListWindowGetInfo(Win* window, ListWindowInfo& out);
bool LibraryWindowGetInfo(Win* window, LibraryWindowInfo& out);
