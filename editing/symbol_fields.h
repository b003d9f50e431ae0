// Label-field allowances of the symbol editor's canvas: how many label fields of each code a symbol of its kind may
// carry, and which article fields may still be placed.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"

// Allowance slots by label-field code (code & 15): 0 counts connection points.
constexpr int32_t kAllowancePoints = 0;

// Sets the canvas's allowances and article-field mask afresh from its symbol kind.
void SymbolFieldAllowances(GraphicRecord* canvas);
