// The rail object's context menu with its actions, and the symbol editor's rail-type and duct-width pop-ups.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "platform/gfx.h"

struct View;

// "Edit", "Inscription" with the numbering modes, "Recalculate …" and one entry per cabinet list; the choice is
// carried out (WorkMenuAction, WorkSetLabelMode). The element is the one named by the record's objIndex. False when
// nothing was chosen or no menu could be made.
bool WorkContextMenu(GraphicRecord* g, View* view, GfxPoint where);
// Context-menu actions: 1 row editing, 4 rebuild every cabinet list (after confirmation), 6 and up show list
// item - 5.
void WorkMenuAction(GraphicRecord* g, int32_t item);
// The rail-type pop-up (1 top hat rail, 2 G-rail) and the duct-width pop-up (1 to 5), the element's current choice
// checked; the entry chosen, 0 when none.
int32_t RailTypeMenu(GraphicRecord* g, ObjectEntry* entry, View* view, GfxPoint where);
int32_t CondWidthMenu(GraphicRecord* g, ObjectEntry* entry, View* view, GfxPoint where);
