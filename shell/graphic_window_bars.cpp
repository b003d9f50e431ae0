// The item bars of drawing windows as the window's state changes.
#include "shell/graphic_window_bars.h"

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "ui/item_bar.h"

void GraphicWindowSetTool(GraphicWindowRecord* w, uint32_t tool) {
    if (w == nullptr || w->tool == tool) return;
    w->tool = tool;
    ItemBarSetActiveRedraw(w->toolColumn, int32_t(tool) + 1);
}

void GraphicSetTool(const GraphicRecord* g, uint32_t tool) {
    if (g != nullptr) GraphicWindowSetTool(GraphicWindowRecordOf(g->window), tool);
}

void GraphicRedrawFormatItems(const GraphicRecord* g) {
    GraphicWindowRecord* w = g ? GraphicWindowRecordOf(g->window) : nullptr;
    if (w == nullptr) return;
    ItemBarRedrawId(w->toolBar, 1);
    ItemBarRedrawId(w->toolBar, 143);
}

static void GraphicWindowInvalidateInfoBar(const GraphicWindowRecord* w) {
    if (w->infoBar != nullptr) ItemBarInvalidate(w->infoBar);
}

void GraphicWindowBarsInstall() {
    GraphicWindowHooks hooks;
    hooks.redrawInfoBar = GraphicWindowInvalidateInfoBar;
    hooks.redrawFormatItems = GraphicRedrawFormatItems;
    GraphicWindowHooksInstall(hooks);
}
