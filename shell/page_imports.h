// Imports that open page documents, where every page is a document of its own: a DXF file read into a new page
// document, and the pages of a PDF file, each opened as a page document named after the file and its page number.
// The record-making halves are the DXF reader's and the PDF import's; here the page numbers are chosen and the
// documents' windows opened.
#pragma once

#include <cstdint>
#include <string>

#include "core/status.h"

struct GraphicRecord;
struct PdfDoc;

// Window option bits that an imported page's window leaves out of the project's option word.
constexpr uint32_t kImportedPageDroppedOptions = 0x8 | 0x40 | 0x80;

// The DXF file as a new page drawing record numbered with the first free page number (a page-number field of the
// file may change it). None when every page number is taken (told), or when the file cannot be read (told by the
// reader). The caller opens the record's window.
GraphicRecord* DXFImportNewPage(const std::string& url);

// The page-range dialog (8150, all pages of the document as editable objects at first), then the range imported as
// page documents. 0; 128 when the dialog was cancelled or the range lies outside the document.
OSStatusCode PDFImportRange(PdfDoc* doc, const std::string& fileName);
// Pages first to last, each into a new page document with the first free page number: named after the file (with
// "_" and the page number in three digits when the range holds two or more pages), its window opened and
// registered, the import's objects one undo step and then deselected. A page that cannot be read, or whose window
// cannot be made, is left out and leaves no page number taken; when every page number is taken, that is told once
// and the import stops. Afterwards the page map is rebuilt. The number of documents opened.
int32_t PDFImportPagesAsDocuments(PdfDoc* doc, const std::string& fileName, int32_t first, int32_t last,
                                  uint32_t option);
// The window of an imported page: a page document with the name, no file of its own and a clear modified mark.
// The page number on success; 0 when no window was made or the page could not be registered (the record is then
// released).
int32_t PDFImportOpenWindow(GraphicRecord* g, const std::string& name, int32_t pageNumber, int32_t pageCount);

// Opens the PDF file and runs PDFImportRange on it with the file's name. A file that is no PDF document with pages
// is told with the open message. 0, 128 cancelled, or kStatusPdfNotOpened (told).
OSStatusCode PDFImportURL(const std::string& url);
