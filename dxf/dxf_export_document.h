// The DXF export of a page document: where every page is a document of its own, the export writes the one page of
// the window to one file named after the document, with no page range and no folder of numbered files.
#pragma once

#include <string>

#include "core/status.h"

struct GraphicRecord;
struct Win;

// Writes the page into the file (with Option held: symbols with attributes, field comments and hatches); a file that
// cannot be written is told with the export message and the file's name. 0, or the write's failure.
OSStatusCode DXFWritePageURL(const std::string& path, GraphicRecord* g);

// The save panel (type dxf) proposes the document's name; the chosen file receives the window's page (with Option
// held: symbols with attributes, field comments and hatches). A file that cannot be written is told with the export
// message. 0 written; 128 when there is no page or the panel was cancelled; else the write's failure.
OSStatusCode DXFExportDocument(Win* window);
// The window's page as folder/<document name>.dxf, for the export of every open document into one folder. 0, 128
// without a page, or the write's failure (told, so that one document's failure does not pass unnoticed in the walk).
OSStatusCode DXFExportDocumentToFolder(Win* window, const std::string& folder);
