// The print commands of the File menu and of the print-documents event.
#include "shell/print_commands.h"

#include "core/graphic_window.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/window_layer.h"
#include "fileformats/print.h"
#include "fileformats/project_package.h"
#include "shell/project_reset.h"

namespace {

// The package's name without its extension: the job name.
ShortString PackageJobName(const std::string& path) {
    std::string name = path;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    name = name.substr(name.rfind('/') + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return ShortStringFrom(name);
}

OSStatusCode PrintOpenProject(const std::string& path) {
    if (!pro.print) pro.print = GraphicPrintNew(kPaperA4);
    ShortString job = PackageJobName(path);
    return PrintProjectPages(pro.print, &job);
}

} // namespace

OSStatusCode ShellPrintProjectFile(const std::string& path) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!pro.url.empty() && pro.url == folder) return PrintOpenProject(folder);
    // Another project is open: the package is not opened over it.
    if (pro.pgeData) return kStatusCancel;
    ProjectReset();
    ProCreateTables();
    ProjectExtCreate();
    pro.url = folder;
    OSStatusCode status = ProOpenMain(folder);
    if (status == kStatusOK) status = PrintOpenProject(folder);
    ProjectDispose();
    return status;
}

void FilePageSetupCommand() {
    if (Win* front = FrontDocumentWindow()) WindowPageSetup(front);
}

void FilePrintCommand() {
    if (!pro.url.empty() && pro.pgeData) {
        static_cast<void>(PrintOpenProject(pro.url));
        return;
    }
    FilePrintPageCommand();
}

void FilePrintPageCommand() {
    Win* front = FrontDocumentWindow();
    GraphicRecord* g = GraphicOfWindow(front);
    if (!g) return;
    ShortString job = ShortStringFrom(WindowCopyDocumentName(front));
    static_cast<void>(PrintCurrentPage(g, &job));
}
