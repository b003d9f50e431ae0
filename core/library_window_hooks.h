// Library-window entries that the library data and the lists call. The library window is not in place yet: names
// stay in the library's own language until it fills them in.
#pragma once

#include "core/short_string.h"

// Replaces the part of the name after its first n characters by its translation for the user-interface language.
void LibraryTranslateName(ShortString& name, int n);
