// Page thumbnails: the optional column at the left edge of the schematic window with one small picture per page in
// page-number order, each with its number over it, the shown page framed, a scroll bar and a count strip. A click
// shows that page. Pictures come from the preview stored in each page file, or for a changed page from a PDF of
// its drawing record that the page keeps until it changes again.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"

struct GraphicWindowRecord;
struct PdfDoc;
struct Win;

// The thumbnail frame's size for a page format (paper code in bits 0-2, landscape bit 3).
void ThumbFrameSize(int16_t pageFormat, float& fw, float& fh);
// The frame centred in a cell, rounded to whole points.
FloatRect ThumbFrameInCell(const FloatRect& cell, int16_t pageFormat);
// The scroll step of the arrows and of one wheel unit: pages / 16, at least 12.
int32_t ThumbLineStep(uint32_t pages);
// Where the page number's baseline starts over a cell.
FloatPoint ThumbNumberOrigin(const FloatRect& cell, int32_t number);

void ThumbCreate(GraphicWindowRecord* w);
void ThumbDispose(GraphicWindowRecord* w);
// Places the column in its rectangle (from the window's layout); hidden: hides the scroll bar.
void ThumbLayout(GraphicWindowRecord* w, const FloatRect& column);
void ThumbToggle(GraphicWindowRecord* w);
// After the shown page, the project's pages or their numbers changed: brings the shown page into view.
void ThumbRefresh(Win* window);
// After the shown page's drawing changed: drops its cached picture and redraws its thumbnail.
void ThumbInvalidatePage(Win* window);
void ThumbInvalCurrent(GraphicWindowRecord* w);
// The scroll range for the visible height; returns the maximum.
int32_t ThumbUpdateScroll(GraphicWindowRecord* w, float visibleHeight);
// Scrolls (only the stored value) so that the shown page's cell is in view and keeps its thumbnail's frame.
void ThumbLocateCurrent(GraphicWindowRecord* w);
void ThumbDraw(GraphicWindowRecord* w, const FloatRect* region, uint32_t state);
// One page's picture in its cell: paper, the page's PDF, and the frame by the page's flags and the state.
void ThumbDrawOne(GraphicWindowRecord* w, const FloatRect& cell, uint32_t pageIndex, uint32_t state);
void ThumbDrawPage(const FloatRect& cell, int16_t pageFormat, PdfDoc* doc, uint32_t state);
// A click in the shown column's picture area shows the page under it; 1 when the click was in the area.
int32_t ThumbClick(GraphicWindowRecord* w, float x, float y);
// The ordinal (1 for the first page) of the cell under a point's y; not checked against the page count.
int32_t ThumbOrdinalAt(const GraphicWindowRecord* w, float y);
int32_t ThumbWheel(GraphicWindowRecord* w, float x, float y, float delta, int32_t axis);
void ThumbScrollAction(GraphicWindowRecord* w, int32_t part);
// The picture area of the column.
FloatRect ThumbArea(const GraphicWindowRecord* w);
