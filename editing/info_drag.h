// The info bar following a selection drag: the selection box's corner and the offset dragged so far.
#pragma once

#include "core/graphic_record.h"

// With the info bar shown and objects selected: X and Y of the selection box, W and H the offset (dx, dy).
void InfoShowDrag(GraphicRecord* g, float dx, float dy);
