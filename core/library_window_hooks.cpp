// Library-window entries before the window exists.
#include "library/library_window_hooks.h"

void LibraryOpenAtStart() {}
void LibraryTranslateName(ShortString& name, int n) {}
