// Symbol definition from the symbol editor's canvas: the binding blocks (symbol or rail block, one block per label
// field), the drawing stream of the canvas's graphics, the symbol record that the symbol file and the library store,
// and the symbol's drawing as a one-page PDF.
#pragma once

#include <cstdint>
#include <string>

#include "core/data_buffer.h"
#include "core/graphic_record.h"
#include "core/status.h"
#include "library/symbol_file.h"

// Moves every label field of the canvas behind the graphics: designation, location, position and connection labels
// in this order, then the other fields in the order they had; rails and conduits are never passed.
void SymbolOrderFields(GraphicRecord* canvas);
// A new definition (the caller releases it) with the symbol or rail block for that frame and the field blocks.
DataBuffer* SymbolDefinition(GraphicRecord* canvas, float x, float y, float w, float h);
// A new drawing stream of the canvas's graphics, label fields left out (the caller releases it).
DataBuffer* SymbolGraphicStream(GraphicRecord* canvas, uint32_t identifier);
// Fills an empty record for saving: 1, or 0 when no stream could be made (the record stays empty).
int32_t SymbolRecordFromCanvas(GraphicRecord* canvas, SymbolRecord& record, bool withPreview);
// Loads a symbol into an empty canvas: its drawing becomes objects, its definition sets the kind and adds the label
// fields the kind allows (selected), and its article types are copied. Returns 8720 when designation, location or
// connection-label fields beyond the allowances were left out (the caller tells the user), else 0.
int32_t SymbolRecordToCanvas(GraphicRecord* canvas, const SymbolRecord& record);
constexpr int32_t kNoteSymbolFieldsRemoved = 8720;
// Saves the canvas as a symbol file with its preview (under a temporary name, renamed into place): 0, 35 when the
// file cannot be created or no record could be made, 33 when it was not written whole.
[[nodiscard]] OSStatusCode SymbolSaveCanvas(const std::string& url, GraphicRecord* canvas);
// Writes the canvas's graphics as a one-page PDF whose page is the drawing's bounds (under a temporary name,
// renamed into place); a file that cannot be made is reported with the export's file alert. 0 or 40.
OSStatusCode SymbolExportPDF(const std::string& url, GraphicRecord* canvas);
inline constexpr auto& SymbolExportPDFFile = SymbolExportPDF;
