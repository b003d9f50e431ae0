// The in-place text editor and the bar text fields of a page view, as the rest of the program asks them to end
// before it acts. The editor's state is the drawing record's text view and edited object; committing is not in
// place yet, so ending succeeds at once.
#pragma once

#include "core/graphic_record.h"
#include "core/status.h"

struct GraphicWindowRecord;
struct WinMouseEvent;

// True while the in-place text editor of the drawing record is open (the record holds its text view); false for
// none.
bool EditIsActive(GraphicRecord* g);
// Writes the edited text back and closes the editor; 0 also when none was open, else the refusal's status (the
// editor stays open and the caller must not go on).
[[nodiscard]] OSStatusCode EditCommit(GraphicRecord* g);
// Commits the window's open bar field, then its in-place text edit; 0 when nothing was open or both committed.
[[nodiscard]] OSStatusCode GraphicWindowEndEditing(GraphicWindowRecord* w);
// Ends the window's open bar text field by its mode; always 0.
OSStatusCode GraphicWindowCommitField(GraphicWindowRecord* w);
// Opens the in-place editor on the record's current object: -1 when an editor is open afterwards, 0 when the object
// has nothing editable. Nothing opens the editor yet, so it answers 0.
int32_t EditOpenObject(GraphicRecord* g);
// The selection tool's double-click on the object at index (document point x, y): the index when the click was
// handled, else 0. No object has an editor yet, so it answers 0.
int32_t DoubleClickEdit(GraphicRecord* g, const WinMouseEvent& event, float x, float y, int32_t index,
                        int32_t clickCount);
