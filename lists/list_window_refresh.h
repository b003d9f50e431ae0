// What the project's tables tell the list windows after a change. The list windows serve these operations; each
// does nothing for a window that is not a list window of the kind it names.
#pragma once

#include <cstdint>

struct Win; // platform window

// The device, parts, terminal and connection lists rebuild their rows from the project's tables.
void GerRefreshWindow(Win* window);
void StkRefreshWindow(Win* window);
void KleRefreshWindow(Win* window);
void ConRefreshWindow(Win* window);
// Redraws the list window's columns whose column code has its bit (1 << code) in the mask.
void ListWindowRedrawItems(Win* window, uint32_t mask);
// Redraws every row and column of the list window.
void ListWindowRedrawTable(Win* window);
// Redraws one column of the list window, by its column code.
void ListRedrawColumn(Win* window, uint32_t column);
inline constexpr auto& ListWindowRedrawColumn = ListRedrawColumn;
// The device list, terminal plan and connection list fit their column widths to the designations shown.
void GerFitColumns(Win* window);
void KleFitColumns(Win* window);
void ConFitColumns(Win* window);
