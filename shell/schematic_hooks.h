// What editing and the importers tell the schematic window after they changed a drawing. The window is not in
// place yet: each notification does nothing until it fills it in.
#pragma once

#include "core/graphic_record.h"

// After a change of the drawing's objects: recount the selection and the current object, update the menus and
// redraw the view.
void GraphicRefreshAfterChange(GraphicRecord* g);
