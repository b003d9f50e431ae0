// In-place editing before the editor exists: no editor or bar field is ever open.
#include "editing/text_edit_hooks.h"

bool EditIsActive(GraphicRecord* g) {
    return false;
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
