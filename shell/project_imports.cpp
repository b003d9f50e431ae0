// New projects from a PDF document.
#include "shell/project_imports.h"

#include <filesystem>

#include "core/file_services.h"
#include "core/modified_marks.h"
#include "core/project.h"
#include "exchange/pdf_import_command.h"
#include "library/library_symbols.h"
#include "shell/project_lifecycle.h"
#include "shell/project_reset.h"
#include "ui/alerts.h"
#include "ui/panels.h"

namespace {

constexpr int32_t kFolderNotMadeCode = 9;

std::string FileStem(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

// The open project closed, the package named in the save panel and made, a fresh project record on it. Empty when
// the user stopped or the folder could not be made (told); `status` says which.
std::string PrepareNewPackage(const std::string& proposed, OSStatusCode& status) {
    status = ProjectCloseWindow(ProjectWindow);
    if (status != kStatusOK) return {};
    std::string package = PanelSaveFile(proposed, "vrf", kPanelNewProjectFrom);
    if (package.empty()) {
        status = kStatusCancel;
        return {};
    }
    if (PackageMakeFolder(package) != 0) {
        AlertFileError(package, kMessageExportError, kFolderNotMadeCode);
        status = kFolderNotMadeCode;
        return {};
    }
    ProjectPrepare(package);
    ProjectExtResetLogo();
    PackageMakeQuickLookFolder(pro.url);
    return pro.url;
}

// The made project opens; a failed import releases it and names the file it was made from (a cancel is not told).
// The package folder stays with what was written into it.
OSStatusCode FinishNewProject(const std::string& source, OSStatusCode status) {
    if (status == kStatusOK) return ProjectOpenWindow(pro.url);
    ProjectDispose();
    AlertFileError(source, kMessageOpenError, status);
    return status;
}

} // namespace

OSStatusCode ProjectNewFromPDF(const std::string& pdf) {
    OSStatusCode status = kStatusOK;
    if (PrepareNewPackage(FileStem(pdf), status).empty()) return status;
    status = PDFCreateProjectAsking(pdf);
    if (status == kStatusOK) ProMarkSaved();
    return FinishNewProject(pdf, status);
}
