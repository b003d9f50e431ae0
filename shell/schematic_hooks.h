// What editing and the importers tell the schematic window after they changed a drawing.
#pragma once

#include "core/graphic_record.h"

// After a change of the drawing's objects: recount the selection and the current object, update the selection's
// bounds and the Edit and Object menus, and redraw the whole page view of the window that shows it (nothing is
// redrawn while no window shows the drawing).
void GraphicRefreshAfterChange(GraphicRecord* g);
