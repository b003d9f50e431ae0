// Placing a library symbol on a page: its definition's blocks become a symbol group at the press point, scaled from
// the drawing scale of the symbol's drawing to the page's; and the wire bevel of the point tool.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"

struct SymbolRecord;

// Places the symbol chosen in the library at (x, y) selected and current; false when none is chosen or it could
// not be read. On a page the symbol comes as a group; in a symbol editor's canvas its drawing comes as plain shapes.
bool ToolPlaceSymbol(GraphicRecord* g, float x, float y, uint32_t viewOptions);
// Places the symbol on a page as the placing tool's click does: its group added at (x, y), fitted to the page's
// scale, its references registered and the selection recalculated; false when nothing was added.
bool GraphicPlaceSymbol(GraphicRecord* g, float x, float y, const SymbolRecord& symbol);
// Adds the symbol's group (head, blocks, end mark) selected at (x, y), moving nothing selected before; the head's
// entry number, 0 when nothing was added. The pen's drawing scale is left at the scale of the symbol's drawing (0
// without one).
int32_t GraphicInsertSymbol(GraphicRecord* g, float x, float y, const SymbolRecord& symbol);
// Adds the shapes of the symbol's drawing selected to a symbol editor's canvas, the drawing's origin at (x, y); false
// when the symbol has no drawing or its drawing is damaged (nothing is added then).
bool SymbolDrawingToCanvas(GraphicRecord* g, float x, float y, const SymbolRecord& symbol);
// Scales the current symbol group by the page's drawing scale over the symbol's (s) about (x, y).
void SymbolFitScale(GraphicRecord* g, float x, float y, float s);
// Cuts the axis-parallel line under the press by 10 units at its nearer end and adds the bevel line from there;
// true when a line was cut.
bool ToolBevel(GraphicRecord* g, FloatPoint p, FloatPoint pixel, bool shift);
