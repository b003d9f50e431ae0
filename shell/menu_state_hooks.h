// Menu-state updates that editing asks for after it changed something: each recomputes only the items the change can
// affect (MenuUpdateFront recomputes every menu).
#pragma once

#include <cstdint>

#include "core/graphic_record.h"

struct Menu;
struct Win;
struct GraphicWindowRecord;

// The text-editing items of the Edit menu after a text field changed.
void EditMenuUpdateTextBar();
// The find items of the Edit menu for the window and its part flags.
void EditMenuUpdateFind(Win* window, uint32_t partFlags);
// The same on a given Edit menu: Find & Replace enabled for the kinds that search (the schematic, the page index, the
// device and parts lists, the article master) and checked while the find bar shows; with the bar shown, Find Next
// and Find Previous follow the find text.
void EditMenuUpdateFindItem(Menu* menu, Win* window, uint32_t partFlags);
// The Edit and Object menus of the record's window after its selection changed.
void EditObjectMenusUpdate(GraphicRecord* g);
// Re-titles the Object menu's "scale by" (7) or "rotate by" (13) item after its value changed.
void ObjectMenuUpdateTitle(GraphicWindowRecord* w, int item);
