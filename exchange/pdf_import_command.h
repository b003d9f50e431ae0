// The PDF import as the program's commands reach it: the page dialogs asked on the document's page count before any
// page is read, for File > Import into the front page (the File menu's import route for .pdf files) and for a new
// project made of a PDF's pages.
#pragma once

#include <cstdint>
#include <string>

#include "core/status.h"

struct GraphicRecord;

constexpr int32_t kDialogPdfPageRange = 8150;
constexpr int32_t kDialogPdfPage = 8210;

// Dialog 8210 (the first page, placed as a picture at first), then that page read into the drawing, whose selection
// is dropped first and which ends up holding the import selected. 0; -1 when the file is not a PDF document with
// pages that can be opened; 128 when the dialog was cancelled or the page was not imported.
[[nodiscard]] OSStatusCode PDFImportFile(const std::string& path, GraphicRecord* g);
// A PDF file inserted as a page: dialog 8210 asks which page (placed as a picture at first), then that page goes
// into the new page's drawing, whose paper is not set yet and takes the PDF page's size. 0; -1 when the file is not a
// PDF document with pages that can be opened; 128 when the dialog was cancelled or the page was not imported.
[[nodiscard]] OSStatusCode PDFInsertPageDialog(const std::string& path, GraphicRecord* g);
// Dialog 8150 (all pages, as editable objects at first), then those pages made pages of the open, empty project and
// saved as its page files, and the project index written. 0; -1 not a PDF; 128 cancelled; else the status of
// writing the index.
[[nodiscard]] OSStatusCode PDFCreateProject(const std::string& path);
