// Library-window entries that start-up and the lists call. The library window is not in place yet: opening does
// nothing and names stay in the library's own language until it fills them in.
#pragma once

#include "core/short_string.h"

// At the first event of the run: opens the remembered or the default library window.
void LibraryOpenAtStart();
// Replaces the part of the name after its first n characters by its translation for the user-interface language.
void LibraryTranslateName(ShortString& name, int n);
