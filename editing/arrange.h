// Rearranging the selection without the mouse: natural size, grid alignment, even distribution, stacking order and
// locking. Each command acts on the selected, unlocked objects on an editable layer and the members of the groups
// they open, recomputes the bounds of what it changed and refreshes the selection and the info fields. None of them
// records an undo step or marks the record modified: the Object menu does both around them.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"

// Placed pictures get their natural size (one unit per pixel or point; with Option held their physical size at the
// record's resolution); placed symbols get back the size of their drawing, about their reference point, and their
// label fields and connection points follow. The number of objects whose size changed.
int32_t GraphicOriginalSize(GraphicRecord* g);

// Snaps the characteristic points of the selected objects to the record's grid from its user origin (halves away
// from zero). On a page a symbol snaps by its reference point and the rest of it follows by the same offset; on a
// symbol canvas every point snaps on its own. The number of objects that moved.
int32_t GraphicAlignToGrid(GraphicRecord* g);

// The qualifying objects Distribute would place (selected, unlocked, editable, group members not counted).
int32_t GraphicDistributeCount(GraphicRecord* g);
// Spreads 3 to 50 objects at equal steps between the outermost first points, in index order: axes 1 horizontally
// (on the top edge of the box), 2 vertically (on its left edge), 3 along its diagonal. A group moves as a whole.
// Returns the number of objects placed, 0 when the count is out of range and nothing moved.
int32_t GraphicDistribute(GraphicRecord* g, int32_t axes);

// Stacking order of the selected objects (a group or symbol with its members): to the end of the index (drawn on
// top), one place towards the end, one place towards the start, to the start.
void GraphicBringToFront(GraphicRecord* g);
void GraphicBringForward(GraphicRecord* g);
void GraphicSendBackward(GraphicRecord* g);
void GraphicSendToBack(GraphicRecord* g);

// Sets or clears Locked on the selected objects and the members of the groups they open; the number of selected
// objects that changed.
int32_t GraphicLockSelection(GraphicRecord* g);
int32_t GraphicUnlockSelection(GraphicRecord* g);
