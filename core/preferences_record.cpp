// The preferences record and the single values stored beside it.
#include "core/preferences_record.h"

#include "platform/prefs.h"

PrfRecord prf;

bool PrfCopyAppValue(std::string_view key, std::string& value) {
    return PrefsGetString(key, value);
}

void PrfSetAppString(std::string_view key, std::string_view utf8) {
    std::string stored;
    if (!PrefsGetString(key, stored) || stored != utf8) PrefsSetString(key, utf8);
}
