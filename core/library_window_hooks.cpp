// Library-window entries before the window exists.
#include "core/library_window_hooks.h"

void LibraryTranslateName(ShortString& name, int n) {}
