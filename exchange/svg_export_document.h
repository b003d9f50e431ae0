// The SVG export of a page document: where every page is a document of its own, the export writes the one page of
// the window to one file named after the document, with no page range and no folder of numbered files.
#pragma once

#include <string>

#include "core/status.h"

struct Win;

// The save panel (type svg) proposes the document's name; the chosen file receives the window's page. A cancelled
// panel is noted in the diagnostic sink and nothing else happens; a file that cannot be written is told with the
// export message. 0 written; 128 when there is no page or the panel was cancelled; else the write's failure.
OSStatusCode SVGExportDocument(Win* window);
// The window's page as folder/<document name>.svg, for the export of every open document into one folder. Nothing
// is told: 0, 128 without a page, or kStatusCannotCreate when the file cannot be written (the caller tells it).
OSStatusCode SVGExportDocumentToFolder(Win* window, const std::string& folder);
