// The in-place text editor and the bar text fields of a page view, as the rest of the program asks them to end
// before it acts. The editor's state is the drawing record's text view and edited object; committing is not in
// place yet, so ending succeeds at once.
#pragma once

#include "core/graphic_record.h"
#include "core/status.h"

struct GraphicWindowRecord;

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
