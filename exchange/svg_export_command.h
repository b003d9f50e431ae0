// The schematic window's export as SVG, which the File menu's export reaches as the SVG export route.
#pragma once

#include "core/status.h"
#include "fileformats/pdf_export.h"

struct Win;

// Writes the pages in use of the range: 0, 128 when there is no document name or the panel was cancelled, else the
// export's failure, already shown with the export message base.
OSStatusCode SVGExportPageRange(Win* window, const PageRangeRecord& range);
