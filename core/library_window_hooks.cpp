// Library-window entries before the library installs them.
#include "core/library_window_hooks.h"

namespace {
// Keeps one translator for the whole program and lets it change names in place; installing a null
// pointer turns translation off again.
LibraryNameTranslator gTranslator = nullptr;
}

void LibraryTranslateName(ShortString& name, int n) {
    if (gTranslator) gTranslator(name, n);
}

LibraryNameTranslator LibraryTranslateNameInstall(LibraryNameTranslator translator) {
    LibraryNameTranslator previous = gTranslator;
    gTranslator = translator;
    return previous;
}
