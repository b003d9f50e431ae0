// Cross-reference upkeep not yet in place: each operation leaves the page as it is.
#include "core/xref_hooks.h"

void GraphicRelinkWires(GraphicRecord* g) {}
