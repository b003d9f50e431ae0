// Translated library names from "Library.txt".
#include "library/library_names.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/bundle_services.h"
#include "core/data_buffer.h"
#include "core/ui_languages.h"

namespace {

std::optional<std::string> gText;

const std::string& BundleText() {
    if (!gText) {
        gText.emplace();
        if (DataBuffer* data = BundleReadResource(ShortStringFrom("Library.txt"))) {
            if (DataLength(data)) gText->assign(reinterpret_cast<const char*>(DataBytes(data)), DataLength(data));
            ReleaseRef(data);
        }
    }
    return *gText;
}

} // namespace

bool LibraryTranslateFrom(std::string_view text, ShortString& name, int n, int column) {
    if (n < 0 || n >= name.length || column < 1) return false;
    std::string_view key(reinterpret_cast<const char*>(name.text) + n, size_t(name.length - n));
    size_t line = 0;
    while (line < text.size()) {
        size_t end = text.find('\n', line);
        if (end == std::string_view::npos) end = text.size();
        std::string_view row = text.substr(line, end - line);
        if (row.substr(0, key.size()) == key) {
            size_t at = 0;
            for (int skipped = 0; skipped < column; ++skipped) {
                while (at < row.size() && uint8_t(row[at]) >= 32)
                    ++at;
                if (at >= row.size()) return false;
                ++at;
            }
            size_t stop = at;
            while (stop < row.size() && uint8_t(row[stop]) >= 32)
                ++stop;
            if (stop == at) return false;
            std::string_view field = row.substr(at, stop - at);
            size_t room = size_t(255 - n);
            size_t length = std::min(field.size(), room);
            std::copy(field.begin(), field.begin() + long(length), name.text + n);
            name.length = uint8_t(n + int(length));
            return true;
        }
        line = end + 1;
    }
    return false;
}

void LibraryTranslateWithBundle(ShortString& name, int n) {
    uint16_t language = UILanguage();
    int column = language == kLanguageEnglish ? 1 : language == kLanguageFrench ? 2 : 0;
    if (column == 0) return;
    static_cast<void>(LibraryTranslateFrom(BundleText(), name, n, column));
}

void LibraryNamesForget() {
    gText.reset();
}
