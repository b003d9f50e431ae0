// The open project's life.
#include "shell/project_lifecycle.h"

#include <filesystem>
#include <system_error>

#include "core/file_services.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "editing/text_edit_hooks.h"
#include "fileformats/import_errors.h"
#include "fileformats/project_package.h"
#include "library/library_symbols.h"
#include "lists/list_window_refresh.h"
#include "platform/win.h"
#include "shell/menu_bar.h"
#include "shell/old_project_open.h"
#include "shell/page_actions.h"
#include "shell/preferences.h"
#include "shell/project_files.h"
#include "shell/project_reset.h"
#include "shell/shell_state.h"
#include "ui/alerts.h"

Win* ProjectWindow = nullptr;

namespace {

SchematicWindowOps gOps;

// The due preview of the package before it is saved under a new name.
void ProjectWritePreviewIfDue(Win* window);

std::string AbsolutePath(const std::string& url) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(url), error);
    if (error) return url;
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Binds a fresh window as the project's window.
Win* MakeProjectWindow(const std::string& url) {
    Win* window = gOps.open ? gOps.open(url) : nullptr;
    if (!window) return nullptr;
    ProjectWindow = window;
    pro.flags |= kProWindowOpen;
    WindowSetProxyURL(window, url);
    return window;
}

} // namespace

bool ProjectShowsPackage(const std::string& url) {
    if (!ProjectWindow || !(pro.flags & kProWindowOpen)) return false;
    return WindowIsShowingURL(ProjectWindow, url) || (!pro.url.empty() && pro.url == AbsolutePath(url));
}

SchematicWindowOps SchematicWindowOpsInstall(const SchematicWindowOps& ops) {
    SchematicWindowOps previous = gOps;
    gOps = ops;
    return previous;
}

const SchematicWindowOps& SchematicWindowOpsGet() {
    return gOps;
}

uint32_t ProjectSaveModifiers() {
    uint32_t held = WinGetModifiers();
    return ((held & WinModShift) ? kSaveShiftKey : 0) | ((held & WinModOption) ? kSaveOptionKey : 0);
}

void ProjectPrepare(const std::string& url) {
    ProInitFromPreferences();
    pro.url = AbsolutePath(url);
    ProCreateTables();
    ProjectExtCreate();
    ProTimeStart();
}

void ProjectNewAt(const std::string& url) {
    ProjectPrepare(url);
}

void ProjectCloseWindows() {
    // The project's list windows go with it; each is closed by its kind.
    for (Win* w = FrontDocumentWindow(); w;) {
        Win* next = WinNext(w);
        uint32_t kind = GetWindowKind(w);
        if (kind >= kWindowPageIndex && kind <= kWindowCabinet) static_cast<void>(WindowCloseByKind(w));
        w = next;
    }
    if (ProjectWindow) {
        Win* window = ProjectWindow;
        ProjectWindow = nullptr;
        if (gOps.dispose) gOps.dispose(window);
    }
    pro.flags &= ~kProWindowOpen;
}

OSStatusCode ProjectShowFirstPage(Win* window) {
    uint32_t first = PgeFindFirst();
    if (first < 1) return kStatusSilent;
    OSStatusCode status = DocShowPage(window, first);
    if (status != kStatusOK) return status;
    WindowRefreshThumbnail(window);
    PagePrevious = first;
    return kStatusOK;
}

OSStatusCode ProjectOpenWindow(const std::string& url) {
    Win* window = MakeProjectWindow(url);
    if (!window) {
        ProjectDispose();
        return kStatusSilent;
    }
    OSStatusCode status = ProjectShowFirstPage(window);
    if (status == kStatusOK) {
        if (gOps.show) gOps.show(window);
        MenuUpdateFront();
        return kStatusOK;
    }
    // Without a page to show the project does not stay in memory behind a closed window.
    ProjectCloseWindows();
    ProjectDispose();
    MenuUpdateFront();
    return status;
}

OSStatusCode ProjectNew(const std::string& url, const std::function<void(Win*)>& firstPage) {
    OSStatusCode status = ProjectCloseWindow(ProjectWindow);
    if (status != kStatusOK) return status;
    if (PackageMakeFolder(url) != 0) {
        AlertFileError(url, kMessageExportError, kStatusFolderNotMade);
        return kStatusFolderNotMade;
    }
    ProjectPrepare(url);
    ProjectExtSetLogo();
    PackageMakeQuickLookFolder(pro.url);
    Win* window = MakeProjectWindow(pro.url);
    if (!window) {
        ProjectDispose();
        return kStatusSilent;
    }
    if (gOps.show) gOps.show(window);
    if (firstPage) firstPage(window);
    MenuUpdateFront();
    return kStatusOK;
}

OSStatusCode ProjectOpenPackage(const std::string& url) {
    if (ProjectShowsPackage(url)) return kStatusCancel;
    OSStatusCode status = ProjectCloseWindow(ProjectWindow);
    if (status != kStatusOK) return status;
    ProjectPrepare(url);
    // The reader shows its own alert (a missing or damaged main.vrm).
    status = ProjectReadIndex(pro.url);
    if (status != kStatusOK) {
        ProjectDispose();
        MenuUpdateFront();
        return status;
    }
    return ProjectOpenWindow(pro.url);
}

OSStatusCode ProjectCloseWindow(Win* window) {
    if (!window) return kStatusOK;
    if (!(pro.flags & kProWindowOpen)) {
        ProjectDispose();
        return kStatusOK;
    }
    OSStatusCode status = kStatusOK;
    if (pro.flags & kProModified) {
        status = (prf.PrfAppOption & kPrfAppSaveOnClose) ? ProjectSave(window, 0) : ProjectAskSave(window);
        // A cancel keeps everything; so does a save that failed, so that the changes are not lost with the window.
        if (status != kStatusOK) return status;
    }
    // A preview that cannot be written now is told, and keeps nothing open: the pages are saved.
    if (OSStatusCode preview = ProjectWritePreview(window); preview != kStatusOK)
        AlertFileError(pro.url, kMessageSaveError, preview);
    ProjectCloseWindows();
    ProjectDispose();
    return kStatusOK;
}

OSStatusCode ProjectClose(Win* window) {
    if (!window || !(pro.flags & kProWindowOpen)) return kStatusOK;
    return ProjectCloseWindow(window);
}

OSStatusCode ProjectAskSave(Win* window) {
    if (pro.url.empty()) return kStatusOK;
    if (window && window != FrontDocumentWindow()) WinSelect(window);
    int answer = AlertSaveChangesURL(pro.url);
    LastAlertAnswer = answer;
    switch (answer) {
    case kSaveChangesSave:
        return ProjectSave(window, 0);
    case kSaveChangesCancel:
        return kStatusCancel;
    default:
        return kStatusOK;
    }
}

OSStatusCode ProjectSave(Win* window, uint32_t modifiers) {
    if (ProjectEndEditing(window) != 0) return kStatusOK;
    if (pro.url.empty() || !ProjectWindow) return kStatusOK;
    std::string url = pro.url;
    // Every file is staged under a temporary name and renamed into place once all are written: a failure leaves
    // the package as it was and the project modified.
    OSStatusCode status = ProjectWrite(url, modifiers);
    if (status != kStatusOK) {
        AlertFileError(url, kMessageSaveError, status);
        return status;
    }
    // The package's preview, which draws every page, is brought up to date by a save with Option; otherwise when the
    // project closes and before it is saved under a new name, so that a save costs what it writes. The package is
    // saved whatever becomes of the preview; a preview that could not be written (a disk full by then) is told and
    // makes the save's result, so that it is not taken for a whole success.
    OSStatusCode preview = kStatusOK;
    if (modifiers & kSaveOptionKey) {
        preview = ProjectWritePreview(window);
        WindowRefreshThumbnail(window);
    }
    ProjectRefreshAfterSave();
    // Objects left out while pages were read or converted since the last save are reported with Shift held; every
    // save clears the count.
    if (modifiers & kSaveShiftKey) ProjectReportImportErrors(url);
    ImportErrorCount = 0;
    if (preview != kStatusOK) return AlertFileError(url, kMessageSaveError, preview);
    return kStatusOK;
}

void ProSaveAfterChange() {
    ProjectSaveIfAuto();
}

void ProjectSaveIfAuto() {
    if ((pro.flags & kProModified) && (prf.PrfAppOption & kPrfAppSaveOnClose) && ProjectWindow)
        static_cast<void>(ProjectSave(ProjectWindow, 0));
}

OSStatusCode ProjectSaveAs(Win* window, const std::string& url) {
    if (ProjectEndEditing(window) != 0) return kStatusCancel;
    if (url.empty()) return kStatusCancel;
    std::string target = AbsolutePath(url);
    if (target == pro.url) return ProjectSave(window, 0);
    ProjectWritePreviewIfDue(ProjectWindow);
    // The writer shows its own alert and leaves the project on its former package when it fails.
    OSStatusCode status = ProjectWriteAs(target);
    if (status != kStatusOK) return status;
    if (ProjectWindow) WindowSetProxyURL(ProjectWindow, target);
    ProjectRetargetWindows(target);
    // The new package gets its preview now, not only when the project closes; the package stays saved when it fails.
    OSStatusCode preview = ProjectWritePreview(ProjectWindow);
    if (preview != kStatusOK) return AlertFileError(target, kMessageSaveError, preview);
    return kStatusOK;
}

OSStatusCode ProjectWritePreview(Win* window) {
    if (!(pro.flags & kProPreviewDue) || !window || pro.url.empty()) return kStatusOK;
    return QuickLookWrite(pro.url);
}

namespace {

void ProjectWritePreviewIfDue(Win* window) {
    // The preview of the package being left behind: a failure there changes nothing of the save that follows.
    static_cast<void>(ProjectWritePreview(window));
}

} // namespace

// Ends the in-place editing of a drawing window given by its window: -1 when the window has no record.
static OSStatusCode GraphicWindowEndEditingByRef(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    return w ? GraphicWindowEndEditing(w) : -1;
}

int ProjectEndEditing(Win* window) {
    uint32_t kind = GetWindowKind(window);
    if (kind == kWindowSchematic || kind == kWindowSymbolEditor) {
        OSStatusCode status = GraphicWindowEndEditingByRef(window);
        return status != kStatusOK && status != -1 ? 1 : 0;
    }
    return 0;
}

void ProjectRefreshAfterSave() {
    for (Win* w = FrontDocumentWindow(); w; w = WinNext(w))
        if (GetWindowKind(w) == kWindowPageIndex) ListWindowRedrawItems(w, 32);
    ProMarkSaved();
}

void ProjectRetargetWindows(const std::string& url) {
    for (Win* w = FrontDocumentWindow(); w; w = WinNext(w)) {
        uint32_t kind = GetWindowKind(w);
        if (kind >= kWindowPageIndex && kind <= kWindowConnectionList) {
            WindowSetProxyURL(w, url);
            if (kind == kWindowPageIndex) ListWindowRedrawItems(w, 48);
        }
    }
    if (ProjectWindow) {
        WindowSetTitleFromURL(ProjectWindow, url);
        if (gOps.refreshPage) gOps.refreshPage(ProjectWindow);
    }
    ProMarkSaved();
}
