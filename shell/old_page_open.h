// Old page files opened by their file type ('ePge', written without an extension): the old project they belong to is
// converted and opened as old project files are.
#pragma once

#include <string>

#include "core/status.h"

// Motor_003 opens the project Motor beside it (or Motor.vrm); a page without its project goes into the open project
// as a new page, and without one is told (836).
[[nodiscard]] OSStatusCode ProjectOpenOldPageByType(const std::string& path);
