// The print commands of the File menu and of the print-documents event.
#include "shell/print_commands.h"

#include "core/graphic_window.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "editing/text_edit_hooks.h"
#include "fileformats/print.h"
#include "fileformats/project_package.h"
#include "library/library_print.h"
#include "lists/list_output.h"
#include "lists/list_print.h"
#include "shell/project_files.h"
#include "shell/project_lifecycle.h"
#include "shell/project_reset.h"

namespace {

// The package's name without its extension: the job name.
ShortString PackageJobName(const std::string& path) {
    // Trailing slashes go first, since otherwise the text after the last slash would be empty:
    // "/jobs/Plant.vrf/" becomes "/jobs/Plant.vrf", then "Plant.vrf", then "Plant".
    std::string name = path;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    name = name.substr(name.rfind('/') + 1);
    size_t dot = name.rfind('.');
    // A dot in first place is no extension: ".vrf" stays ".vrf" instead of becoming an empty job
    // name.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return ShortStringFrom(name);
}

OSStatusCode PrintOpenProject(const std::string& path) {
    // The print record is made on first use and kept in pro.print, so a later print, here or in
    // PageIndexPrintPages, uses the same one.
    if (!pro.print) pro.print = GraphicPrintNew(kPaperA4);
    ShortString job = PackageJobName(path);
    return PrintProject(pro.print, &job);
}

} // namespace

OSStatusCode ProjectPrintFile(const std::string& path) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // The comparison is by exact text, which is why the trailing slashes were removed above.
    if (!pro.url.empty() && pro.url == folder) return PrintOpenProject(folder);
    // Another project is open: the package is not opened over it.
    if (pro.pgeData) return kStatusCancel;
    // The record is initialised and its tables made before the index is read into them. No project
    // window is opened on this path.
    ProInitFromPreferences();
    ProCreateTables();
    ProjectExtCreate();
    pro.url = folder;
    OSStatusCode status = ProjectReadIndex(folder);
    if (status == kStatusOK) status = PrintOpenProject(folder);
    // Runs after a failed read as well as after printing; the status to return is already held.
    ProjectDispose();
    return status;
}

void FilePageSetupCommand() {
    Win* front = FrontDocumentWindow();
    uint32_t kind = GetWindowKind(front);
    // The range test relies on the order of the window kind constants, so a kind added between
    // these two is treated as a list window.
    if (kind >= kWindowPageIndex && kind <= kWindowArticles)
        ListPageSetup(front);
    else if (kind == kWindowLibrary)
        static_cast<void>(LibraryPageSetup());
    else if (front)
        WindowPageSetup(front);
}

OSStatusCode ProjectPrint(Win* window) {
    if (!window || pro.url.empty() || !pro.pgeData) return kStatusSilent;
    // Nonzero means only that an edit could not be ended; windows without an editable drawing give
    // 0 and go on to print.
    if (ProjectEndEditing(window) != 0) return kStatusCancel;
    return PrintOpenProject(pro.url);
}

OSStatusCode ProjectPrintPage(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    GraphicRecord* g = w ? w->graphic : nullptr;
    if (!g) return kStatusSilent;
    if (GraphicWindowEndEditing(w) != kStatusOK) return kStatusCancel;
    std::string name = WindowCopyDocumentName(window);
    if (name.empty()) return kStatusSilent;
    ShortString job = ShortStringFrom(name);
    return PrintCurrentPage(g, &job);
}

OSStatusCode PageIndexPrintPages() {
    // The marked pages are counted last, once the page table is known to exist.
    if (pro.url.empty() || !pro.pgeData || PgeCountMarked() == 0) return kStatusSilent;
    if (!pro.print) pro.print = GraphicPrintNew(kPaperA4);
    ShortString job = PackageJobName(pro.url);
    return PrintMarkedPages(pro.print, &job);
}

void FilePrintCommand() {
    Win* front = FrontDocumentWindow();
    // The schematic window prints the project; the list windows (the page index to the cabinet and the article
    // master) and the library window print their own tables.
    uint32_t kind = GetWindowKind(front);
    if (kind == kWindowSchematic)
        static_cast<void>(ProjectPrint(front));
    else if (kind >= kWindowPageIndex && kind <= kWindowArticles)
        ListPrintWindow(front);
    else if (kind == kWindowLibrary)
        LibraryPrintAll();
}

void FilePrintPageCommand() {
    Win* front = FrontDocumentWindow();
    // Kinds not named here, the other list windows among them, print nothing, unlike in
    // FilePrintCommand.
    switch (GetWindowKind(front)) {
    case kWindowSchematic:
        static_cast<void>(ProjectPrintPage(front));
        break;
    case kWindowPageIndex:
        static_cast<void>(PageIndexPrintPages());
        break;
    case kWindowLibrary:
        LibraryPrintSector();
        break;
    default:
        break;
    }
}
