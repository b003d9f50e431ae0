// Library-window entries that the library data and the lists call. Names stay in the library's own language until
// the library installs its translator.
#pragma once

#include "core/short_string.h"

// Replaces the part of the name after its first n characters by its translation for the user-interface language.
void LibraryTranslateName(ShortString& name, int n);
// The translator that LibraryTranslateName calls; none leaves names as they are. The previous one is returned.
using LibraryNameTranslator = void (*)(ShortString& name, int n);
LibraryNameTranslator LibraryTranslateNameInstall(LibraryNameTranslator translator);
