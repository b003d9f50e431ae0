// Drawing the bars of drawing windows: the per-kind dispatch of their items and the owner-drawn cells (fill, line
// and text samples, the layer, unit and scale cells, the page-number cell, the info and find fields, the zoom box
// and the grid text), plus the count text and header cell that the layer list and the thumbnails share. Everything
// draws into CurrentContext with the item-bar draw state (0x1 active, 0x4 current, 0x20000 pressed).
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/short_string.h"

struct GraphicRecord;
struct GraphicWindowRecord;
struct ItemBar;
struct ItemBarItem;

// One item by its kind.
void GraphicWindowDrawItem(GraphicWindowRecord* w, const ItemBarItem* item, const FloatRect& frame, uint32_t state);
// Every visible item of the bar that meets the region (all when none); the bar's active item gets 0x4. Without a
// shown drawing record the items draw inactive, except a pressed one.
void GraphicWindowDrawBar(GraphicWindowRecord* w, const ItemBar* bar, const FloatRect* region, bool windowActive);

// ---- Cells ----
void GraphicWindowDrawCell(GraphicWindowRecord* w, const ItemBarItem* item, const FloatRect& frame, uint32_t state);
void ToolbarDrawPageCell(GraphicWindowRecord* w, const ItemBarItem* item, const FloatRect& frame, uint32_t state);
void BarDrawEditField(GraphicWindowRecord* w, const ItemBarItem* item, const FloatRect& frame, uint32_t state);
void FindBarDrawSearchField(GraphicWindowRecord* w, const ItemBarItem* item, const FloatRect& frame, uint32_t state);
void GraphicWindowDrawZoomBox(GraphicWindowRecord* w, float x, float y, float w_, float h, uint32_t state);
void StyleBarDrawGridText(GraphicWindowRecord* w, uint32_t state);

// ---- Samples of the window pen ----
void CellDrawFill(float x, float y, float w, float h, const GraphicWindowRecord* r, uint32_t state);
void CellDrawFillPattern(float x, float y, float w, float h, uint32_t color, int32_t pattern, uint32_t state);
void CellDrawLineSample(float x, float y, float w, float h, const GraphicWindowRecord* r, uint32_t state);
void CellDrawLine(float x, float y, float w, float h, const GraphicWindowRecord* r, uint32_t state);
void CellDrawWireLine(float x, float y, float w, float h, const GraphicWindowRecord* r, uint32_t state);
void CellDrawLineWidth(float x, float y, float w, float h, const GraphicWindowRecord* r, uint32_t state);
void CellDrawTextSample(float x, float y, float w, float h, const GraphicWindowRecord* r, uint32_t state);
void CellDrawLayer(GraphicRecord* g, const FloatRect& rect, uint32_t state);
void CellDrawUnit(const GraphicRecord* g, const FloatRect& rect, uint32_t state);
void CellDrawScale(const GraphicRecord* g, const FloatRect& rect, uint32_t state);

// ---- Texts the cells show ----
// The line-width text: the standard widths by their exact value, others in hundredths or tenths of a millimetre
// (unit 1) or in points (unit 0).
void CellLineWidthText(ShortString& out, float size, uint16_t unit);
// The text sample's words: the family name, a space and the rounded size, "pt" added below 10.
void CellTextSampleText(ShortString& out, const ShortString& family, float size);
// What the layer cell shows: the current layer's name, "All Layer" while all layers are active, "Layer" without a
// record.
void CellLayerText(ShortString& out, GraphicRecord* g);
// The count line of a window kind's list texts ("no layer", "1 layer", "5 layers").
void CountTextFormat(ShortString& out, int32_t windowKind, int32_t n);
// A 15-high header cell with the text centred in the label font.
void HeaderCellDraw(float x, float y, float w, const ShortString& text, uint32_t state);
