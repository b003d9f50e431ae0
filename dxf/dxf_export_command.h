// The schematic window's export as DXF: the target asked for (a file for one page, a new folder's name for more),
// the pages written, a failure told; and the route through which the File menu's export reaches it.
#pragma once

#include "core/status.h"
#include "fileformats/pdf_export.h"

struct Win;

// Writes the pages in use of the range: 0, 128 when there is no document name or the panel was cancelled, else the
// export's failure, already shown with the export message base.
OSStatusCode DXFExportPageRange(Win* window, const PageRangeRecord& range);
// Makes DXFExportPageRange the export route of the DXF format.
void DXFExportInstall();
// Makes the DXF reader the File menu's import route for .dxf files (DXFImportFile into the front drawing), asking
// for the drawing area and the options in the import's dialog.
void DXFImportInstall();
