// The Delete command on the selection of a drawing record (the Edit menu's Clear and the Backspace and Delete
// keys): one undo step, then the selected objects are deleted as SelectionDelete does.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"

// Resets the drag mode by the window's view options, compacts the record, records the delete step and deletes the
// selection: locked objects stay selected, a symbol's own label fields are refused with a beep, a bevel gives its
// corner back to its wire. Nothing happens without a selection; false then.
bool SelectionDeleteCommand(GraphicRecord* g, uint32_t windowOptions);
