// Translated library names from "Library.txt".
#include "library/library_names.h"

#include <algorithm>

#include "core/bundle_services.h"
#include "core/data_buffer.h"
#include "core/ui_languages.h"

namespace {

// Replaces the part of a name after its prefix by the English or French form, in place. The table
// stays in gData between lookups; gRead is set before the read, so a failed read is not repeated
// until LibraryNamesForget clears both.
DataBuffer* gData = nullptr;
bool gRead = false;

const DataBuffer* BundleData() {
    if (!gRead) {
        gRead = true;
        gData = BundleReadResource(ShortStringFrom("Library.txt"));
    }
    return gData;
}

} // namespace

bool LibraryTranslateFrom(const DataBuffer* data, ShortString& name, int n, int column) {
    if (n < 0 || n >= name.length || column < 1) return false;
    uint8_t field[255];
    std::copy(name.text + n, name.text + name.length, field);
    // The limit 255 - n leaves room for the kept prefix in the one-byte length: n = 3 asks for at
    // most 252 bytes.
    int length = TextTableLookup(data, field, name.length - n, column, 255 - n);
    if (length < 1) return false;
    std::copy(field, field + length, name.text + n);
    name.length = uint8_t(n + length);
    return true;
}

void LibraryTranslateWithBundle(ShortString& name, int n) {
    uint16_t language = UILanguage();
    int column = language == kLanguageEnglish ? 1 : language == kLanguageFrench ? 2 : 0;
    if (column == 0) return;
    static_cast<void>(LibraryTranslateFrom(BundleData(), name, n, column));
}

void LibraryNamesForget() {
    if (gData) ReleaseRef(gData);
    gData = nullptr;
    gRead = false;
}
