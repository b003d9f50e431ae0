// Library-window entries before the window exists.
#include "core/library_window_hooks.h"

void LibraryOpenAtStart() {}
void LibraryTranslateName(ShortString& name, int n) {}
