// Old projects converted on opening and then opened as packages.
#include "shell/old_project_open.h"

#include "core/project.h"
#include "fileformats/file_header.h"
#include "fileformats/old_pages.h"
#include "fileformats/old_projects.h"
#include "shell/file_menu.h"
#include "shell/project_lifecycle.h"
#include "ui/alerts.h"

namespace {

// The message that names an item that exists already.
constexpr int32_t kMessageNameExists = 520;

} // namespace

OSStatusCode ProjectOpenOldProject(const std::string& path) {
    if (FileReadVersion(path) != kFileVersionOld1) {
        AlertFileMessage(path, kMessageCannotOpenDocument);
        return kStatusSilent;
    }
    if (ProOldConversionBlocked(path)) {
        std::string name = path.substr(0, path.find_last_of('/') + 1) + ProOldProjectName(path) + ".vrf";
        AlertFileMessage(name, kMessageNameExists);
        return kStatusSilent;
    }
    // The open project is closed first, so that the converted one can take its place.
    if ((pro.flags & kProWindowOpen) && ProjectWindow) {
        OSStatusCode closed = ProjectCloseWindow(ProjectWindow);
        if (closed == kStatusCancel) return closed;
    }
    std::string package;
    OSStatusCode status = ProConvertOldProject(path, package);
    if (status == kStatusPackageExists) {
        std::string name = path.substr(0, path.find_last_of('/') + 1) + ProOldProjectName(path) + ".vrf";
        AlertFileMessage(name, kMessageNameExists);
        return kStatusSilent;
    }
    if (status != kStatusOK) AlertFileError(path, kMessageConvertError, status);
    if (package.empty()) return status == kStatusOK ? kStatusSilent : status;
    return ProjectOpenPackage(package);
}

OSStatusCode ProjectOpenOldPage(const std::string& path) {
    std::string project = ProOldProjectOfPage(path);
    if (project.empty()) {
        AlertFileMessage(path, kMessageCannotOpenDocument);
        return kStatusSilent;
    }
    return ProjectOpenOldProject(project);
}
