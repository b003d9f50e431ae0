// Menu-state updates that editing asks for after it changed something. The menu-state rules for these items are not
// in place yet: each update does nothing until they fill it in (MenuUpdateFront already recomputes the built rules).
#pragma once

#include <cstdint>

#include "core/graphic_record.h"

struct Win;
struct GraphicWindowRecord;

// The text-editing items of the Edit menu after a text field changed.
void EditMenuUpdateTextBar();
// The find items of the Edit menu for the window and its part flags.
void EditMenuUpdateFind(Win* window, uint32_t partFlags);
// The Edit and Object menus of the record's window after its selection changed.
void EditObjectMenusUpdate(GraphicRecord* g);
// Re-titles the Object menu's "scale by" (7) or "rotate by" (13) item after its value changed.
void ObjectMenuUpdateTitle(GraphicWindowRecord* w, int item);
