// Old page files without extensions: their project file carries no extension either. A page whose project is not
// beside it is a single page, which goes into the open project like any page file.
#include "shell/old_page_open.h"

#include <filesystem>

#include "core/project.h"
#include "fileformats/old_projects.h"
#include "shell/file_menu.h"
#include "shell/old_project_open.h"
#include "shell/page_actions.h"
#include "shell/project_lifecycle.h"
#include "ui/alerts.h"

OSStatusCode ProjectOpenOldPageByType(const std::string& path) {
    std::string project = ProOldProjectOfPage(path); // the project's name with ".vrm"
    std::error_code ec;
    if (project.size() > 4) {
        std::string bare = project.substr(0, project.size() - 4);
        if (!std::filesystem::path(path).has_extension() && std::filesystem::is_regular_file(bare, ec))
            return ProjectOpenOldProject(bare);
        if (std::filesystem::is_regular_file(project, ec)) return ProjectOpenOldProject(project);
    }
    if ((pro.flags & kProWindowOpen) && ProjectWindow) {
        ProjectInsertPageFile(path, ProjectWindow);
        return kStatusOK;
    }
    AlertFileMessage(path, kMessageTemplateNeedsSchematic);
    return kStatusSilent;
}
