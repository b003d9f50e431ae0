// The File menu's commands and the opening of files by kind.
#include "shell/file_menu.h"
#include "shell/find_commands.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "core/edition.h"
#include "core/file_services.h"
#include "core/graphic_window.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/system_helpers.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "editing/apply_page_fields.h"
#include "fileformats/file_header.h"
#include "fileformats/old_projects.h"
#include "library/library_window.h"
#include "lists/article_window.h"
#include "lists/list_window.h"
#include "platform/files.h"
#include "platform/win.h"
#include "shell/article_commands.h"
#include "shell/graphic_window_bars.h"
#include "shell/legacy_convert.h"
#include "shell/library_commands.h"
#include "shell/menu_bar.h"
#include "shell/old_page_open.h"
#include "shell/old_project_open.h"
#include "shell/page_actions.h"
#include "shell/page_documents.h"
#include "shell/print_commands.h"
#include "shell/project_imports.h"
#include "shell/project_lifecycle.h"
#include "shell/shell_state.h"
#include "shell/symbol_editor_commands.h"
#include "ui/alerts.h"
#include "ui/panels.h"

namespace {

// Panel codes of the library and article-database choices.
constexpr int32_t kPanelOpenLibrary = 19, kPanelOpenArticles = 20;

// Header kinds of files without a telling extension.
constexpr uint32_t kKindOldLayoutA = 512, kKindOldLayoutB = 1536, kKindOldLayoutC = 1792;

void OpenProjectPackage(const std::string& path) {
    // Its failures are shown where they happen.
    static_cast<void>(ProjectOpenPackage(path));
}

// The folder that holds the file, and the file's own name.
void SplitFile(const std::string& path, std::string& folder, std::string& name) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : p.substr(0, slash);
    name = slash == std::string::npos ? p : p.substr(slash + 1);
}

// A folder is a project package when it holds a project index of today's format.
bool IsPackageFolder(const std::string& folder) {
    std::string index = folder + "/main.vrm";
    return FilesKindOf(index) == FileKind::File && FileReadKind(index) == kFileTypeProject &&
           FileReadVersion(index) == kFileVersionText;
}

// The package whose index the file is ("main.vrm" in a package folder); empty otherwise.
std::string PackageOfIndex(const std::string& path) {
    std::string folder, name;
    SplitFile(path, folder, name);
    return name == "main.vrm" && IsPackageFolder(folder) ? folder : std::string();
}

// The package of a page file inside one ("0007.vrd" in a package folder) with the file's number; empty otherwise.
std::string PackageOfPageFile(const std::string& path, int16_t& fileNumber) {
    std::string folder, name;
    SplitFile(path, folder, name);
    fileNumber = 0;
    if (name.size() != 8 || name.substr(4) != ".vrd") return {};
    for (size_t k = 0; k < 4; ++k) {
        if (name[k] < '0' || name[k] > '9') return {};
        fileNumber = int16_t(fileNumber * 10 + (name[k] - '0'));
    }
    return fileNumber >= 1 && IsPackageFolder(folder) ? folder : std::string();
}

// A file under the page file's extension that is no page file of any version (a picture renamed): it has a header,
// and the header names another kind of file.
bool IsOtherFileAsPage(const std::string& path) {
    uint32_t version = FileReadVersion(path);
    if (version == 0 || version == kFileVersionText || version == kFileVersionOld1) return false;
    uint32_t kind = FileReadKind(path);
    return kind != kFileTypePage && kind != FourCC("eDoc");
}

// A page file of a package belongs to its project: the package opens (or stays open) and shows that page.
void OpenPackageAtPage(const std::string& package, int16_t fileNumber) {
    OSStatusCode status = ProjectOpenPackage(package);
    // The package shown already answers 128 and is shown at the page all the same.
    if ((status != kStatusOK && !ProjectShowsPackage(package)) || !ProjectWindow) return;
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        if (PgeGetFileNumber(i) == fileNumber && PgeGetNumber(i) >= 1) {
            DocShowPageNumber(ProjectWindow, PgeGetNumber(i));
            return;
        }
}

} // namespace

std::string FileLowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

void FileOpenLibrary(const std::string& path) {
    LibraryOpenURL(path);
}

void FileOpenSymbol(const std::string& path) {
    static_cast<void>(SymbolOpenFile(path));
}

void FileOpenArticleDatabase(const std::string& path) {
    static_cast<void>(ArtDatabaseOpenURL(path));
}

void FileOpenArticleImport(const std::string& path, const std::string& lower) {
    uint32_t kind = (uint32_t(uint8_t(lower[0])) << 16) | (uint32_t(uint8_t(lower[1])) << 8) | uint8_t(lower[2]);
    static_cast<void>(ArtImportURL(path, kind));
}

std::string FileRenamedWithExtension(const std::string& path, const char* extension) {
    std::string renamed = URLAppendToName(path, ShortStringFrom(extension));
    if (renamed.empty()) AlertFileMessage(path, kMessageCannotOpenDocument);
    return renamed;
}

void FileOpenByKind(const std::string& path) {
    std::string extension = FileNameExtension(path);
    std::string lower = FileLowerCase(extension);
    // Files that a file manager hands over from inside a package: a page file, and the package's index.
    int16_t pageFile = 0;
    std::string pagePackage = extension == "vrd" ? PackageOfPageFile(path, pageFile) : std::string();
    std::string indexPackage = extension == "vrm" ? PackageOfIndex(path) : std::string();
    if (extension.empty()) {
        FileOpenByType(path);
    } else if (extension == "vrl") {
        FileOpenLibrary(path);
    } else if (extension == "vrf") {
        OpenProjectPackage(path);
    } else if (!pagePackage.empty()) {
        OpenPackageAtPage(pagePackage, pageFile);
    } else if (extension == "vrd") {
        // A page file goes into the open project as a new page; without a project it has nowhere to go.
        // A file that is no page at all is told so, whatever is open.
        if (IsOtherFileAsPage(path))
            AlertFileMessage(path, kMessageCannotOpenDocument);
        else if ((pro.flags & kProWindowOpen) && ProjectWindow)
            ProjectInsertPageFile(path, ProjectWindow);
        else
            AlertFileMessage(path, kMessageTemplateNeedsSchematic);
    } else if (extension == "vrs") {
        FileOpenSymbol(path);
    } else if (extension == "vrc") {
        AlertFileMessage(path, kMessageOnlyImported);
    } else if (extension == "vra") {
        FileOpenArticleDatabase(path);
    } else if (lower == "dwg") {
        AlertFileMessage(path, kMessageConvertDWG);
    } else if (lower == "txt" || lower == "csv" || lower == "slk") {
        FileOpenArticleImport(path, lower);
    } else if (lower == "pdf") {
        // Each outcome is told where it happens.
        static_cast<void>(ProjectNewFromPDF(path));
    } else if (lower == "dxf") {
        static_cast<void>(ProjectNewFromDXF(path));
    } else if (lower == "svg") {
        static_cast<void>(ProjectNewFromSVG(path));
    } else if (!indexPackage.empty()) {
        // The index of a package stands for its package.
        OpenProjectPackage(indexPackage);
    } else if (extension == "vrm") {
        // A project of the older format is converted into a package beside it, which then opens.
        static_cast<void>(ProjectOpenOldProject(path));
    } else if (extension == "vrp") {
        static_cast<void>(ProjectOpenOldPage(path));
    } else {
        FileOpenByType(path);
    }
    MenuUpdateFront();
}

void FileOpenByType(const std::string& path) {
    uint32_t kind = FileReadKind(path);
    switch (kind) {
    case kKindOldLayoutA:
    case kKindOldLayoutB:
    case kKindOldLayoutC:
        AlertFileMessage(path, kMessageConvert63);
        return;
    case FourCC("SYM2"):
        AlertFileMessage(path, FileReadVersion(path) == 5 ? kMessageConvert57 : kMessageConvert47);
        return;
    case FourCC("eArt"):
        if (std::string renamed = FileRenamedWithExtension(path, ".vra"); !renamed.empty())
            FileOpenArticleDatabase(renamed);
        return;
    case FourCC("eClp"):
        AlertFileMessage(path, kMessageOnlyImported);
        return;
    case FourCC("eDoc"):
        AlertFileMessage(path, kMessageTemplateNeedsSchematic);
        return;
    case FourCC("eLib"):
        if (std::string renamed = FileRenamedWithExtension(path, ".vrl"); !renamed.empty()) FileOpenLibrary(renamed);
        return;
    case FourCC("eSym"):
    case FourCC("xSym"):
        if (std::string renamed = FileRenamedWithExtension(path, ".vrs"); !renamed.empty()) FileOpenSymbol(renamed);
        return;
    case FourCC("ePro"):
        if (FileReadVersion(path) == kFileVersionOld1) {
            // Its files get the extensions first, unless the conversion is refused anyway.
            std::string project = ProOldConversionBlocked(path) ? path : ProjectConvertOldNames(path);
            static_cast<void>(ProjectOpenOldProject(project));
            return;
        }
        AlertFileMessage(path, kMessageNotInVariant);
        return;
    case FourCC("ePge"):
        if (FileReadVersion(path) == kFileVersionOld1) {
            static_cast<void>(ProjectOpenOldPageByType(path));
            return;
        }
        AlertFileMessage(path, kMessageNotInVariant);
        return;
    case FourCC("xPro"):
        AlertFileMessage(path, kMessageNotInVariant);
        return;
    default:
        // Anything else, and a file that cannot be read (a missing file too).
        AlertFileMessage(path, kMessageCannotOpenDocument);
        return;
    }
}

// ---- Commands

void FileNewCommand() {
    // The smaller editions make a page document of its own.
    if (EditionCurrent() != Edition::Zarvo) {
        DocNewPage();
        return;
    }
    if (ProjectCloseWindow(ProjectWindow) != kStatusOK) return;
    std::string name = DefaultFileNameCreate(0);
    std::string path = PanelSaveFile(name, "vrf", 1);
    if (path.empty()) return;
    // A ':' cannot stand in a package's name as the older systems read it.
    std::string folder = path.substr(0, path.rfind('/') + 1);
    std::string base = path.substr(folder.size());
    std::replace(base.begin(), base.end(), ':', '-');
    // The first page: a page file chosen in the open panel, or with Option held an empty page of the number and
    // format the new-page dialog asks for. A project left without a page (the panel or dialog cancelled, a name
    // typed that names no page file, a file that could not be read) says so, rather than showing an empty window.
    static_cast<void>(ProjectNew(folder + base, [](Win* window) {
        if (WinGetModifiers() & WinModOption)
            PageNewCommand(window);
        else
            PageInsertCommand(window);
        if (PgeFindFirst() < 1) AlertFileMessage(pro.url, kMessageNewProjectWithoutPage);
    }));
}

void FileOpenCommand() {
    if (EditionCurrent() != Edition::Zarvo) {
        FileMenuOpen();
        return;
    }
    // The program's own files are offered first; every other file that it opens or imports stays one filter away.
    std::string path = PanelOpenDocument({"vrf", "vrd", "vrl", "vrs", "vrc", "vra"}, 17);
    if (!path.empty()) ShellOpenFiles({path});
}

void FileCloseCommand() {
    Win* front = FrontDocumentWindow();
    // A refusal (cancel, a failed save) leaves the window open; the close operation has shown its own alert.
    if (front) static_cast<void>(WindowCloseByKind(front));
    MenuUpdateFront();
}

void FileSaveCommand() {
    Win* front = FrontDocumentWindow();
    uint32_t kind = GetWindowKind(front);
    if (kind == kWindowSymbolEditor) {
        static_cast<void>((WinGetModifiers() & WinModOption) ? SymbolWindowSaveAll(front) : SymbolWindowSave(front));
    } else if (kind == kWindowSchematic && EditionCurrent() != Edition::Zarvo) {
        static_cast<void>(DocSave(front));
    } else if (kind >= kWindowSchematic && kind <= kWindowCabinet) {
        static_cast<void>(ProjectSave(front, ProjectSaveModifiers()));
    } else if (kind == kWindowArticles) {
        ArticleWindowSaveCommand(front, false);
    }
    MenuUpdateFront();
}

void FileSaveAllCommand() {
    Win* front = FrontDocumentWindow();
    uint32_t kind = GetWindowKind(front);
    if (kind >= kWindowSchematic && kind <= kWindowCabinet)
        static_cast<void>(ProjectSave(front, ProjectSaveModifiers() | kSaveOptionKey));
    else if (kind == kWindowSymbolEditor)
        static_cast<void>(SymbolWindowSaveAll(front));
    MenuUpdateFront();
}

void FileSaveAsCommand() {
    Win* front = FrontDocumentWindow();
    uint32_t kind = GetWindowKind(front);
    if (kind == kWindowArticles) {
        ArticleWindowSaveCommand(front, true);
        MenuUpdateFront();
        return;
    }
    if (kind == kWindowSchematic && EditionCurrent() != Edition::Zarvo) {
        static_cast<void>(DocSaveAs(front));
        MenuUpdateFront();
        return;
    }
    if (kind < kWindowSchematic || kind > kWindowCabinet) return;
    if (ProjectEndEditing(front) != 0) return;
    std::string name = ProjectWindow ? WindowCopyDocumentName(ProjectWindow) : std::string();
    std::string path = PanelSaveFile(name, "vrf", 33);
    if (!path.empty()) static_cast<void>(ProjectSaveAs(front, path));
    MenuUpdateFront();
}

void FileConvertCommand() {
    LegacyConvertCommand();
    MenuUpdateFront();
}

void LibraryOpenCommand() {
    // A library is a folder chosen as one document.
    std::string path = PanelOpenFile("vrl", kPanelOpenLibrary);
    if (!path.empty()) FileOpenLibrary(path);
    MenuUpdateFront();
}

void ArtOpenCommand() {
    // The panel shows the article files first; any file can be chosen, and the extension decides below.
    std::string path = PanelOpenDocument({"vra", "txt", "csv", "xml"}, kPanelOpenArticles);
    if (!path.empty()) FileOpenArticles(path);
    MenuUpdateFront();
}

void FileOpenArticles(const std::string& path) {
    std::string extension = FileNameExtension(path);
    std::string lower = FileLowerCase(extension);
    if (extension == "vra") {
        FileOpenArticleDatabase(path);
    } else if (lower == "txt" || lower == "csv" || lower == "xml") {
        FileOpenArticleImport(path, lower);
    } else {
        AlertFileMessage(path, kMessageCannotOpenDocument);
    }
}

void ProjectLifecycleInstall() {
    // The smaller editions keep single-page documents instead of one project.
    if (EditionCurrent() != Edition::Zarvo) {
        PageDocumentsInstall();
        return;
    }
    ShellSetOpenByKind(FileOpenByKind);
    WindowCloseSetOperation(kWindowSchematic, [](Win* window) { return int(ProjectCloseWindow(window)); });
    EditPageNumberSaveHook = [] { static_cast<void>(ProjectSave(ProjectWindow, 0)); };
    // The page cells, the page pop-up and the thumbnails go to a page by its number.
    WindowBarActions actions = WindowBarActionsInstall({});
    actions.showPage = [](GraphicWindowRecord* w, int32_t number) {
        uint32_t page = number > 0 && number < kPageMapSlots ? PgeMapGet(uint32_t(number)) : 0;
        if (!w || page == 0 || w->head.window != ProjectWindow) return false;
        return DocGoToPage(w->graphic, page) == page;
    };
    actions.command = ShellNumberedCommand;
    WindowBarActionsInstall(actions);
}

void ShellNumberedCommand(GraphicWindowRecord* w, int32_t id, uint32_t modifiers) {
    Win* window = w ? w->head.window : nullptr;
    if (!window) return;
    if (GraphicWindowFindCommand(w, id, modifiers) || SymbolWindowCommand(w, id)) {
        MenuUpdateFront();
        return;
    }
    SchematicCommand(window, id, modifiers);
}

void SchematicPageCommand(Win* window, uint32_t modifiers) {
    if (modifiers & kKeyOption)
        PageNewCommand(window);
    else
        PageInsertCommand(window);
}

void SchematicCommand(Win* window, int32_t id, uint32_t modifiers) {
    if (!window) return;
    switch (id) {
    case kCommandSave:
        if (modifiers & kKeyShift) {
            std::string path = PanelSaveFile(WindowCopyDocumentName(window), "vrf", 33);
            if (!path.empty()) static_cast<void>(ProjectSaveAs(window, path));
        } else {
            static_cast<void>(ProjectSave(window, modifiers & (kSaveShiftKey | kSaveOptionKey)));
        }
        break;
    case kCommandPrint:
        static_cast<void>(ProjectPrint(window));
        break;
    case kCommandInsertPage:
        SchematicPageCommand(window, modifiers);
        break;
    case kCommandMovePage:
        PageMoveCommand(window);
        break;
    case kCommandDeletePage:
        PageDeleteCommand(window);
        break;
    case kCommandPrintPage:
        static_cast<void>(ProjectPrintPage(window));
        break;
    case kCommandPageIndex:
        static_cast<void>(ListWindowShow(kWindowPageIndex));
        break;
    case 592:
    case 593:
    case 594:
    case 595:
    case 596:
        // Device list, parts list, terminal plan, connection list and cabinet: brought to the front, else opened.
        static_cast<void>(ListWindowShow(uint32_t(id - 587)));
        break;
    default:
        // A command that cannot run now.
        WinBeep();
        return;
    }
    MenuUpdateFront();
}
