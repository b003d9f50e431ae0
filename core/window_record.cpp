// Window records by window.
#include "core/window_record.h"

#include <unordered_map>

static std::unordered_map<Win*, WindowRecord*>& Records() {
    static std::unordered_map<Win*, WindowRecord*> records;
    return records;
}

void WindowSetRecord(Win* window, WindowRecord* record) {
    if (!window)
        return;
    if (record)
        Records()[window] = record;
    else
        Records().erase(window);
}

WindowRecord* WindowGetRecord(Win* window) {
    if (!window)
        return nullptr;
    auto it = Records().find(window);
    return it == Records().end() ? nullptr : it->second;
}
