// Opening projects of the older program generation from the File menu: the old project file (or one of its page
// files) is converted into a package beside it, which then opens as the current project.
#pragma once

#include <string>

#include "core/status.h"

// The old project file itself (extension vrm, or none): 0 opened; 128 the user kept the open project; otherwise the
// failure, told with the conversion's message and the file's name (a package of that name that exists already is
// told by its name, and nothing is changed).
[[nodiscard]] OSStatusCode ProjectOpenOldProject(const std::string& path);
// One of its page files (Motor_003.vrp converts Motor.vrm); -1 and told when the name gives no project file.
[[nodiscard]] OSStatusCode ProjectOpenOldPage(const std::string& path);
// An old project file without an extension gets ".vrm", and its page files N_001 to N_999 get ".vrp", none over a
// file that is there. The new path of the project file, or the path unchanged when it could not be renamed.
std::string ProjectConvertOldNames(const std::string& path);
// Message 568 with the package's name and ImportErrorCount, when that is not 0.
void ProjectReportImportErrors(const std::string& package);
