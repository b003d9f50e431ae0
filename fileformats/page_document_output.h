// Printing and PDF output of page documents (the two smaller editions, where every page is a document of its own in
// a window of its own): one page as a PDF file whose page box is the page's own size, the pages of every open
// document drawn into one PDF or printed in one session, walked in the order of the Window menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry_types.h"
#include "core/status.h"
#include "platform/gfx.h"

struct GraphicRecord;
struct Win;

// The page's PDF page box {0, 0, width × s, height × s} in points and the scale s = 72 / res it is drawn at; 0 (and
// an empty box) for a page without a resolution.
float PDFPageBox(GfxRect& out, const GraphicRecord* g);

// Writes the page as a one-page PDF file that the page fills exactly, origin at the top left: drawn for print in
// colour, without named destinations and without links between pages (a hyperlink text keeps its link). 0, or 40
// when the file cannot be made or written (shown with message base 1536).
[[nodiscard]] OSStatusCode PDFWritePageDocument(const std::string& path, GraphicRecord* g);
// Export as PDF: a save panel proposing the document's name, then PDFWritePageDocument. 128 when cancelled.
[[nodiscard]] OSStatusCode PDFExportDocument(Win* window);
// PDFWritePageDocument into folder/<document name>.pdf; nothing when no name can be made. 0 or the write's status.
OSStatusCode PDFExportDocumentToFolder(Win* window, const std::string& folder);

// The schematic windows of the page documents listed in the Window menu from item `firstPosition` (counted from 1)
// to its end, in menu order, each once; items that name no schematic window with a page are passed over.
std::vector<Win*> PageDocumentWindows(int32_t firstPosition);

// Draws every page document of the Window menu from `firstPosition` into the current PDF context (RenderContext),
// one PDF page each, fitted to the box as the project's PDF export fits its pages. 0.
int32_t PDFWriteAllDocuments(const GfxRect& box, int32_t firstPosition);

// One print session for every page document of the Window menu from `firstPosition`: the session's default page
// format, print settings without a job name, the Print dialog, then each page scaled to fit the paper and centred,
// in menu order; the first page the print service reports as failed ends the walk. 0.
int32_t PrintAllDocuments(Win* front, int32_t firstPosition);
