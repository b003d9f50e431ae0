// One-page PDF documents in memory: a page, the selection or a drawing stream, for page-file previews, thumbnails,
// the clipboard and symbol previews. The current graphics context is replaced while the PDF is drawn and put back
// on every path.
#pragma once

#include <cstdint>

#include "core/data_buffer.h"
#include "core/graphic_record.h"
#include "platform/gfx.h"

// Draws the whole page as one PDF page into the current (PDF) context, centred in the box at the scale; the mode
// becomes DrawMode (0x1000 fills the page white first, 0x2000 draws the watermark first). Returns 0, or -1 when an
// object's main item is of a kind no drawer knows (the page lacks it). The pen and DrawMode are put back afterwards.
int32_t PDFDrawPage(GraphicRecord* g, const GfxRect& box, float scale, uint32_t mode);
// Draws the selection as one PDF page whose top-left corner is the box's.
int32_t PDFDrawSelectionPage(GraphicRecord* g, const GfxRect& box, uint32_t mode);

// The media box of the page's one-page PDF: its sheet (its paper's until it is shown) plus 1 each way.
GfxRect PDFPageMediaBox(const GraphicRecord* g);

// A new buffer with the PDF (media box: the page's size plus 1), drawn with the mode bits OR output, colour and a
// white page. None when no buffer can be made; an empty buffer when the PDF context cannot be made or the page could
// not be drawn whole.
DataBuffer* GraphicPageToPDFData(GraphicRecord* g, uint32_t bits);
inline constexpr auto& GraphicPDFData = GraphicPageToPDFData;
// The selection's frame as media box.
DataBuffer* GraphicSelectionToPDFData(GraphicRecord* g);
// A drawing stream on a white page of its bounds' size.
DataBuffer* StreamToPDF(const uint8_t* stream, size_t size);
DataBuffer* StreamToPDFData(const DataBuffer* stream);
