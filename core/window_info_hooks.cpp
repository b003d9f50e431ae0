/*
 * Forwards state queries to one installed reader per window family; the result is zeroed first, so
 * a null window or an absent reader gives false and an all-zero record.
 */
#include "core/window_info_hooks.h"

namespace {
ListWindowInfoReader listReader = nullptr;
LibraryWindowInfoReader libraryReader = nullptr;
} // namespace

void ListWindowSetInfoReader(ListWindowInfoReader reader) {
    listReader = reader;
}

void LibraryWindowSetInfoReader(LibraryWindowInfoReader reader) {
    libraryReader = reader;
}

bool ListWindowGetInfo(Win* window, ListWindowInfo& out) {
    out = {};
    return window && listReader && listReader(window, out);
}

bool LibraryWindowGetInfo(Win* window, LibraryWindowInfo& out) {
    out = {};
    return window && libraryReader && libraryReader(window, out);
}
