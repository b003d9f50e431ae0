// Cross-reference upkeep that page loading and the project's tables call before the cross-reference maintenance is
// in place: each does nothing until that code fills it in.
#pragma once

#include "core/graphic_record.h"

// Unlinks and relinks the page's manual interruption points by tracing their wires.
void GraphicRelinkWires(GraphicRecord* g);
