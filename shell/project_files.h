// The project package's reading and writing as the project lifecycle calls them.
#pragma once

#include <cstdint>
#include <string>

#include "core/status.h"
#include "fileformats/project_package.h"
#include "library/library_symbols.h"

// The project index "main.vrm" of the package read into the project record.
[[nodiscard]] inline OSStatusCode ProjectReadIndex(const std::string& folder) {
    return ProOpenMain(folder);
}
// Every loaded page file and the index written in place.
[[nodiscard]] inline OSStatusCode ProjectWrite(const std::string& folder, uint32_t modifiers) {
    return ProSavePackage(folder, modifiers);
}
// The project written as a new package, which becomes the project's.
[[nodiscard]] inline OSStatusCode ProjectWriteAs(const std::string& folder) {
    return ProSaveAs(folder);
}
// The project index alone.
[[nodiscard]] inline OSStatusCode ProjectWriteIndex(const std::string& folder) {
    return ProSaveIndex(folder);
}
// The project's logo drawing loaded from the company logo symbol.
inline int32_t ProjectExtSetLogo() {
    return ProjectExtResetLogo();
}
