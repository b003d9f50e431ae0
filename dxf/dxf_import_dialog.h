// The DXF import's options dialog: the drawing area (bounds, model or the user's own) and the options of the import
// (true to scale, line weights, original dimensioning, object definition, fillings), shown when a file's header
// names none of the program's own sheets.
#pragma once

#include <cstdint>

#include "dxf/dxf_import_context.h"

constexpr int32_t kDXFImportDialogId = 8220;

// Shows the dialog on the context's extents and options: 1 after OK (options, limits and, when the area was
// changed, the program's remembered area updated), 0 after Cancel (nothing changed).
int32_t DXFImportDialog(DXFImportContext& c, int32_t dialogId);
// The four area fields with two decimals: x, y, width and height.
void DXFDialogSetArea(struct View* content, float x, float y, float w, float h);
