// In-place editing: the editor is open while the drawing record holds its text view. Committing it (applying the
// edited text) is not in place yet; nothing in the program opens the editor so far.
#include "editing/text_edit_hooks.h"

#include "core/graphic_window.h"
#include "editing/info_typing.h"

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
    // An open info-bar field is closed without applying its text.
    if (w != nullptr && w->fieldMode == 3) InfoFieldClose(w);
    return kStatusOK;
}

int32_t EditOpenObject(GraphicRecord* g) {
    return 0;
}

int32_t DoubleClickEdit(GraphicRecord* g, const WinMouseEvent& event, float x, float y, int32_t index,
                        int32_t clickCount) {
    return 0;
}
