// Library-window entries that the library data and the lists call. The library window is not in place yet: names
// stay in the library's own language until it fills them in.
#pragma once

#include <cstdint>

#include "core/short_string.h"

struct Menu; // platform menu

// Replaces the part of the name after its first n characters by its translation for the user-interface language.
void LibraryTranslateName(ShortString& name, int n);

// Adds one item per group of the open library (its letter and translated name) to the menu; adds nothing while no
// library is open.
void LibraryFillGroupMenu(Menu* menu);
// The library window's current group (0 to 31); 0 while no library is open.
int32_t LibraryCurrentGroup();
