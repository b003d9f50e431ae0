// List-window notifications before the list windows exist: nothing to refresh.
#include "core/list_window_hooks.h"

void GerRefreshWindow(Win* window) {}
void StkRefreshWindow(Win* window) {}
void KleRefreshWindow(Win* window) {}
void ConRefreshWindow(Win* window) {}
void ListWindowRedrawItems(Win* window, uint32_t mask) {}
void ListWindowRedrawTable(Win* window) {}
void ListRedrawColumn(Win* window, uint32_t column) {}
void GerFitColumns(Win* window) {}
void KleFitColumns(Win* window) {}
void ConFitColumns(Win* window) {}
