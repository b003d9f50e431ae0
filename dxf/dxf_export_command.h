// The schematic window's export as DXF: the target asked for (a file for one page, a new folder's name for more),
// the pages written, a failure told. The File menu's export reaches it as the DXF export route.
#pragma once

#include "core/status.h"
#include "fileformats/pdf_export.h"

struct Win;

// Writes the pages in use of the range: 0, 128 when there is no document name or the panel was cancelled, else the
// export's failure, already shown with the export message base.
OSStatusCode DXFExportPageRange(Win* window, const PageRangeRecord& range);
