// The Edit commands on the selection of a page or symbol canvas as a whole: Cut, Copy, Paste and Delete through
// the clipboard, Duplicate, Lock and Unlock, the four stacking-order commands, Insert Date and the date format.
// Each runs the steps of one command, records its undo step and marks the drawing modified; the window's menus
// route here when neither a bar field nor the in-place editor takes the command.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/status.h"

// Copy: the displayed texts of the selected fields are written into them first, so the copies carry them as shown.
// 0, or -1 when the clipboard could not be had (nothing is marked modified either way).
OSStatusCode GraphicCopyToClipboard(GraphicRecord* g);
// Cut: the copy, then the deletion, one undo step. When the copy did not reach the clipboard nothing is deleted and
// -1 comes back, so no object is lost.
OSStatusCode EditDrawingCut(GraphicRecord* g, uint32_t windowOptions);
// Delete: the selection deleted as one undo step; locked objects stay selected.
void GraphicDeleteSelection(GraphicRecord* g, uint32_t windowOptions);
// Paste (inPlace 0) or Paste at same position (1): everything pasted is selected and undone in one step. The number
// of clipboard items pasted.
int32_t GraphicPasteFromClipboard(GraphicRecord* g, int32_t inPlace);

// Duplicate: copies of the selection, moved by the duplicate offset, drawn on top and selected; the copies carry no
// designation (designation, location, cross-reference and contact-description fields are emptied).
void GraphicDuplicateSelection(GraphicRecord* g, uint32_t windowOptions);
void DuplicateOffset(GraphicRecord* g, const FloatBounds& box);
inline void GraphicDuplicateOffset(GraphicRecord* g, const FloatBounds& box) {
    DuplicateOffset(g, box);
}
void SelectionDuplicate(GraphicRecord* g, FloatPoint offset);

// Lock and Unlock of the selected objects and their group members: the number of objects changed (a group counts
// once).
int32_t SelectionLock(GraphicRecord* g);
int32_t SelectionUnlock(GraphicRecord* g);

// Stacking order: a group moves whole; the selected objects keep their order among themselves.
void OrderToFront(GraphicRecord* g);
void OrderForward(GraphicRecord* g);
void OrderBackward(GraphicRecord* g);
void OrderToBack(GraphicRecord* g);

// Today's date in the record's date format: typed into the in-place editor when it is open, else a new text object
// at the insert point, selected alone.
void DateInsert(GraphicRecord* g);
// The record's date format for new date fields; the selected date fields take it too. True when a field changed.
bool DateFormatCommand(GraphicRecord* g, int32_t format);
