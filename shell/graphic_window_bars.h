// The item bars of drawing windows as the window's state changes: the tool column's current tool, the paper-format
// items of the tool bar, and the object-info bar that the document model asks to redraw.
#pragma once

#include <cstdint>

struct GraphicRecord;
struct GraphicWindowRecord;

// Tools of a drawing window: a new current tool makes item tool + 1 the active item of the window's bar of tools,
// which redraws the old and the new item; nothing when the tool is already current.
void GraphicWindowSetTool(GraphicWindowRecord* w, uint32_t tool);
// The same for the window that shows the record; nothing without a window.
void GraphicSetTool(const GraphicRecord* g, uint32_t tool);
// Redraws the paper-format items (ids 1 and 143) of the record's window's toolbar.
void GraphicRedrawFormatItems(const GraphicRecord* g);

// Installs the redraws of the bars that the document model asks for (GraphicWindowHooks); start-up calls it.
void GraphicWindowBarsInstall();
