// PDF export of the project: a range of page numbers written into one PDF file, one PDF page per schematic page,
// every page fitted into the media box of the first page in use; the document information the program's PDF files
// carry; and the collection of every page's texts into the translation dictionary.
#pragma once

#include <cstdint>
#include <string>

#include "core/graphic_record.h"
#include "core/page_table.h"
#include "core/status.h"
#include "platform/gfx.h"

struct Win;

// A page's transform onto the media box: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct PdfFitTransform {
    float a, b, c, d, tx, ty;
};

// The export command of a schematic window. The range is chosen by the caller (it presets it with
// PDFPresetRange); the target comes from the save panel. 0 when written, 128 when cancelled (no document name, no
// target), else the failure, already shown with message base 1536.
OSStatusCode WindowExportPDF(Win* window, const PageRangeRecord& range);
// The window's page (the shown page, else the lowest in use, else 1) as first and last, the highest in use.
PageRangeRecord PDFPresetRange(Win* window);

// Writes the pages in use from first to last into the file. 0 (also when no page is in use: then no file is made),
// 40 when the file cannot be created or written, else the load status of a page that could not be loaded (that page
// is left out and the file is written with the others).
OSStatusCode PDFExportPages(const std::string& path, int32_t first, int32_t last, float resolution);
// Author, Creator (the program's name with its edition) and Subject ("90dpi" for 90, "101.6dpi" for any other
// non-zero resolution, none for 0).
GfxPDFInfo PDFCreateInfo(float resolution);
// The media box of the first page in use from first to last, by its paper size and orientation.
int32_t PDFMediaBox(GfxRect& out, int32_t first, int32_t last);
// Draws the pages in use from first to last into the render context, one PDF page each; returns the first load
// failure, 0 when every page loaded.
OSStatusCode PDFDrawPages(const GfxRect& box, int32_t first, int32_t last);
// One page into the render context (a PDF context), fitted into the box: links between pages, colour.
int32_t PDFDrawPageFitted(GraphicRecord* g, const GfxRect& box);
// The page's sheet: its page rectangle, or the sheet of its paper format when the rectangle has no area.
FloatRect PageSheetRect(const GraphicRecord* g);
// The transform that fits the page into the box, turned a quarter turn counter-clockwise when the orientations
// differ, centred on whole points; the scale becomes the pen's drawing scale.
int32_t PDFFitPage(PdfFitTransform& out, const GfxRect& box, const GraphicRecord* g);

// Offers every text of every page of the project to the translation dictionary, which appends those it lacks, and
// reports how many were added. Nothing without a window or a dictionary.
int32_t TranslateCollectAllPages(Win* window);
int32_t TranslateReportCollected(int32_t added);
