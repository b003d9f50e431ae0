// The PDF import where every page is a document of its own: each imported PDF page becomes a page drawing record
// of its own, later shown as a page document named after the PDF file. This half makes the records and the names;
// the windows are opened by the page documents of the application shell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct GraphicRecord;
struct PdfDoc;

// The document name of an imported page: the file name without its extension "pdf" (in any case); when the import
// brings two or more pages, "_" and the page number in three digits follow (wiring_007 for page number 7). Only the
// appended digits are filled in: digits and '#' of the file's own name stay as they are.
std::string PDFImportPageName(std::string_view fileName, int32_t pageNumber, int32_t pageCount);

// PDF page `page` (from 1) read with the option into a new page drawing record numbered `number`, which has no page
// format yet and takes the PDF page's size. None when the record cannot be made or the page is not imported; the
// record is then released. The import leaves its objects selected.
GraphicRecord* PDFImportNewPage(PdfDoc* doc, int32_t page, uint16_t number, uint32_t option);
