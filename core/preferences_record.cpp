// The preferences record, the handles of the URL references it holds, and the single values stored beside it.
#include "core/preferences_record.h"

#include <map>

#include "platform/prefs.h"

PrfRecord prf;

namespace {
// Paths of the URL references held by the record, by handle. Handles only grow, so a released one never returns.
std::map<uint32_t, std::string>& PrfURLTable() {
    static std::map<uint32_t, std::string> table;
    return table;
}
uint32_t prfNextURLHandle = 1;
} // namespace

uint32_t PrfURLCreate(std::string_view path) {
    if (path.empty()) return 0;
    uint32_t handle = prfNextURLHandle++;
    PrfURLTable()[handle] = std::string(path);
    return handle;
}

std::string PrfURLGetPath(uint32_t handle) {
    auto& table = PrfURLTable();
    auto it = table.find(handle);
    return it == table.end() ? std::string() : it->second;
}

void PrfURLRelease(uint32_t handle) {
    PrfURLTable().erase(handle);
}

bool PrfCopyAppValue(std::string_view key, std::string& value) {
    return PrefsGetString(key, value);
}

void PrfSetAppString(std::string_view key, std::string_view utf8) {
    std::string stored;
    if (!PrefsGetString(key, stored) || stored != utf8) PrefsSetString(key, utf8);
}
