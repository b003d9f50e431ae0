// Dialogs asking what to export before the exporter runs: the range of project pages for the PDF, DXF and SVG
// exports, and the export format of a schematic or of symbols. A result of 0 means nothing is done.
#pragma once

#include <cstdint>

#include "core/page_table.h"

// Dialogs 8250 (PDF), 8251 (DXF), 8252 (SVG): "All" takes the lowest to the highest page number in use (1 when
// none); "From" takes the two fields, the end raised to the start with a beep while the dialog stays open.
int DialogRunPageRange(PageRangeRecord& range, int32_t dialogId);

// Export formats: 0 the native format (a clipping file of the selection, or a symbol file), 1 PDF, 2 DXF, 3 SVG.
struct ExportFormatRecord {
    int32_t unused[3];
    int32_t format;
};
// Dialogs 8260 (documents) and 8270 (symbols); forAll titles it for every open document or symbol.
int DialogRunExportFormat(ExportFormatRecord& record, int32_t dialogId, int32_t forAll);
