// The File menu's Import and Export on drawing windows: a file read into the window's drawing by its extension, and
// the schematic exported in the format the user chooses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/status.h"
#include "fileformats/pdf_export.h"

struct GraphicRecord;
struct Win;

// Messages of the import by extension (group 768, the file's name in ^2).
constexpr int32_t kMessageImportNoExtension = 840;
constexpr int32_t kMessageImportNotSupported = 833;
constexpr int32_t kMessageImportUnknownKind = 841;
// Export formats of the export-format dialog and PrfDocExport.
constexpr int32_t kExportClipping = 0, kExportPDF = 1, kExportDXF = 2, kExportSVG = 3;

// Start-up: the DXF import asks for its drawing area and options in its dialog.
void ExchangeCommandsInstall();

// Reads the file into the drawing by its extension (symbol files open in their own window instead). Everything
// selected is deselected first; on success the imported objects are selected (one undo step removes them), the page
// view redrawn and the drawing marked modified. 0; -1 when the user was told why nothing was read; else the reader's
// failure, shown with message base 1024.
OSStatusCode FileImportByKind(const std::string& path, GraphicRecord* g);
// The export-format dialog on PrfDocExport; confirmed, the format is kept and the export runs: the selection as a
// clipping file, or the project's pages in the range the page-range dialog of that format asks for. 0, 128 when a
// dialog was cancelled, -1 when the format has no exporter here (told), else the exporter's failure.
OSStatusCode FileExportSchematic(Win* window);
// The schematic's pages in the range its page-range dialog asks for, as one PDF file, as DXF or as SVG files: 0, 128
// when cancelled, else the failure (already shown).
OSStatusCode PDFExportWindow(Win* window);
OSStatusCode DXFExportWindow(Win* window);
OSStatusCode SVGExportWindow(Win* window);

// File > Import: the open panel, then FileImportByKind into the drawing of the front drawing window, whose tool
// becomes the selection.
void FileImportCommand();
// File > Export: FileExportSchematic on the front schematic window.
void FileExportCommand();
