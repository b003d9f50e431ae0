// Translated names of library symbols, groups and sectors from the program's "Library.txt": one line per name, the
// German name, a tab, the English name, a tab, the French name. The file is read once, at the first lookup.
#pragma once

#include "core/short_string.h"

struct DataBuffer;

// Looks up the part of the name after its first n characters in the table and replaces it by the field of the
// column (1 English, 2 French) of the first line that begins with it. False (name unchanged) when no line matches
// or the field is empty.
bool LibraryTranslateFrom(const DataBuffer* data, ShortString& name, int n, int column);
// The translator for the interface language (English and French translate; German stays), over the bundle's file.
void LibraryTranslateWithBundle(ShortString& name, int n);
// Reads the bundle's file again at the next lookup (tests and a changed language).
void LibraryNamesForget();
