// Hit testing and row editing of a selected rail object: which rail end, duct end or entry a point lies on, the
// insertion point and selection moved by the keyboard, spaces and row breaks inserted and removed, the cabinet list
// shown and the numbering mode chosen.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/object_store.h"
#include "platform/gfx.h"

constexpr int32_t kWorkPartStart = 1, kWorkPartEnd = 2, kWorkPartEntry = 2048, kWorkPartInside = 8192;
constexpr int32_t kKeyNotHandled = -9874;

// Fills the drawing record's edit state (objPart, fldKind = the sub-item number, editIndex = the entry under the
// point, editCaret = the insertion index, hitPoint = the mark point) and returns the part code: 0 outside the
// element, 1 or 2 on a rail's or duct's start or far end, 2048 between entries, 8192 elsewhere inside.
int32_t WorkHitTest(GraphicRecord* g, uint32_t blockOffset, const uint8_t* workItem, FloatPoint point, float tolerance);
// A mouse-down on the selected rail object after WorkHitTest: between entries it sets the insertion point (Shift
// extends the selection) and follows the mouse to select a range, on a selected range it moves the range to where
// it is dropped, on a rail's or duct's start it moves the sub-item and on its far end it changes its length; inside
// the element off every part it clears the selection. Points are in document units; the drags follow the mouse in
// the page view of the record's window.
void WorkMouseDown(GraphicRecord* g, FloatPoint point);

// The cabinet list the element shows (the second link of its cabinet symbol's reference).
int32_t WorkGetBoxList(GraphicRecord* g, ObjectEntry* entry);
// Steps from an index to the nearest stop before or after it (an empty entry, an entry outside the list, or an
// article that takes rail length); never beyond 1 or n + 1.
int32_t RailStepsBack(int32_t list, int32_t index);
int32_t RailStepsForward(int32_t list, int32_t index);
// Keys of the row editor: Home 1, End 4, arrows 28 to 31, Backspace 8, Return 13 (row break), Space 32 (space).
// 0, or kKeyNotHandled for any other key.
// The element's undo step is recorded first, through the recorder the editing layer installs (none: no step).
int32_t WorkKeyDown(GraphicRecord* g, ObjectEntry* entry, uint32_t modifiers, int32_t character);
using WorkUndoRecorder = void (*)(GraphicRecord* g);
extern WorkUndoRecorder WorkUndoHook;
// Dragging a rail or duct shows its rect (document units) in the info bar after every step, through the shower the
// editing layer installs (none: nothing shown).
using WorkInfoShower = void (*)(GraphicRecord* g, const FloatRect& rect);
extern WorkInfoShower WorkInfoHook;
void WorkSetBoxList(GraphicRecord* g, int32_t list);
void WorkSetLabelMode(GraphicRecord* g, int32_t mode);
// Every list table recomputes its rows, and every rail object and list table is redrawn.
void GraphicRefreshCabinetElements(GraphicRecord* g);
// The number a stand-alone rail of the symbol editor shows on its mark.
void RailDrawNumber(GfxContext* ctx, const uint8_t* railItem);
