// Preferences: the global settings record, its defaults and the registry of the URL references it owns.
#include "shell/preferences.h"

#include <cstring>
#include <map>

#include "editions/edition.h"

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
    if (path.empty())
        return 0;
    uint32_t handle = prfNextURLHandle++;
    PrfURLTable()[handle] = std::string(path);
    return handle;
}

std::string PrfURLGetPath(uint32_t handle) {
    auto& table = PrfURLTable();
    auto it = table.find(handle);
    return it == table.end() ? std::string() : it->second;
}

void PrfURLRelease(uint32_t handle) { PrfURLTable().erase(handle); }

void PrfReleaseURLs(PrfRecord& record) {
    PrfURLRelease(record.PrfArticleURL);
    PrfURLRelease(record.PrfLibraryURL);
    record.PrfArticleURL = 0;
    record.PrfLibraryURL = 0;
}

void PrfSetWatermarkDefaults(PrfRecord& record) {
    record.PrfWaterSize = 48.0f;
    record.PrfWaterAngle = 30.0f;
    record.PrfWaterColor = 0xB7000000u;
    std::memset(record.PrfWaterText, 0, sizeof record.PrfWaterText);
}

void PrfSetDefaults(PrfRecord& record) {
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.PrfCountry, "**", 2);
    std::memcpy(record.PrfLanguage, "**", 2);
    record.PrfAppOption = 0x01000400;
    // The smaller editions have no page columns in the schematic window, so their default lacks bit 0x80.
    record.PrfGraOption = EditionCurrent() == Edition::Zarvo ? 10211 : 10083;
    record.PrfDocOption = 3376;
    record.PrfLibOption = 258;
    record.dxfOptions = 0x1F00;
    record.PrfPageFormat = 9;
    record.PrfPfadNumber = 8;
    record.PrfBackColor = 0xFFFFFF;
    record.PrfForeColor = 0;
    record.PrfGridColor = 0xFFFF;
    record.PrfGridDark = 0.5625f;
    record.PrfGridLight = 0.78125f;
    record.PrfGridSpace = 40;
    record.PrfGridWidth = 10.0f;
    record.PrfSnap = 6.0f;
    record.PrfWireDash = 33;
    record.PrfLineCount = 1;
    record.PrfLineDelta = {20.0f, 20.0f};
    record.PrfColorTable = 1001;
    record.PrfKenFmtIdx = 3077;
    record.PrfConNumber = 1;
    record.PrfSPSNumber = 16;
    record.PrfFldProject = 2;
    record.PrfFldClient = 3;
    record.PrfMaxPages = 999;
    PrfSetWatermarkDefaults(record);
}
