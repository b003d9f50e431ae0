// Label-field allowances of the symbol editor's canvas: how many label fields of each code a symbol of its kind may
// carry, and which article fields may still be placed.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"

// Allowance slots by label-field code (code & 15): 0 counts connection points.
constexpr int32_t kAllowancePoints = 0;

// Sets the canvas's allowances and article-field mask afresh from its symbol kind.
void SymbolFieldAllowances(GraphicRecord* canvas);
// The label-field defaults of a new symbol canvas from its kind (SymbolFieldAllowances).
void CanvasFieldDefaults(GraphicRecord* canvas);
// Numbers the contact slots of a PLC module's canvas in index order: each cross-reference field gets its slot
// number above its contact kind as its kind word, and each contact description refers to the slot of the
// cross-reference before it. Canvases of other kinds are left alone.
void SymbolRenumberSlots(GraphicRecord* canvas);
// The designation check before a symbol is saved or exported. The kind's designation bit (0x1000) follows whether
// a designation field is there. A symbol that is no main device (a contact, an alias, a PLC point, an interruption
// point) and may carry both a designation and a position field must carry at least one of them: it is placed
// under a device of its own, found through those fields. Main devices, whose designation is given when they are
// placed, pass. 0, or 8710.
int32_t SymbolCheckDesignationField(GraphicRecord* canvas);
