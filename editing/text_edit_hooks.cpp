// In-place editing: the editor is open while the drawing record holds its text view. Committing it (applying the
// edited text) is not in place yet; nothing in the program opens the editor so far.
#include "editing/text_edit_hooks.h"

bool EditIsActive(GraphicRecord* g) {
    return g != nullptr && g->textField != nullptr;
}

OSStatusCode EditCommit(GraphicRecord* g) {
    return kStatusOK;
}

OSStatusCode GraphicWindowEndEditing(GraphicWindowRecord* w) {
    return kStatusOK;
}

OSStatusCode GraphicWindowCommitField(GraphicWindowRecord* w) {
    return kStatusOK;
}
