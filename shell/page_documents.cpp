// Page documents of the two smaller editions: their life from New or Open to Close, their windows and their items in
// the Window menu. The middle edition registers each page with the shared project record (its page, page-map entry
// and symbol references); the smallest edition marks only the page number in its byte page map.
#include "shell/page_documents.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_set>

#include "core/dates.h"
#include "core/edition.h"
#include "core/file_services.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/overlay_menu_items.h"
#include "core/page_format.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/system_helpers.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "editing/info_bar_hooks.h"
#include "editing/text_edit_hooks.h"
#include "exchange/svg_import.h"
#include "fileformats/file_header.h"
#include "fileformats/old_pages.h"
#include "fileformats/page_document_files.h"
#include "fileformats/page_file.h"
#include "library/library_window.h"
#include "lists/article_window.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "shell/file_menu.h"
#include "shell/layer_list.h"
#include "shell/library_commands.h"
#include "shell/menu_bar.h"
#include "shell/page_actions.h"
#include "shell/page_imports.h"
#include "shell/page_registry.h"
#include "shell/schematic_hooks.h"
#include "shell/schematic_window.h"
#include "shell/shell_state.h"
#include "ui/alerts.h"
#include "ui/item_bar.h"
#include "ui/menu_build.h"
#include "ui/page_dialogs.h"
#include "ui/page_document_dialogs.h"
#include "ui/panels.h"

namespace {

constexpr uint32_t kTagDoc = 0x77446F63; // 'wDoc'
constexpr int32_t kWindowMenuId = 263;
constexpr int32_t kNewPageDialog = 8100;
// Panel codes: File > Open (slot 0, several files) and the save panel of a page file (slot 0).
constexpr int32_t kPanelOpenFiles = 16, kPanelSavePage = 32;
// Header kinds of files of older program versions.
constexpr uint32_t kKindOldLayoutA = 512, kKindOldLayoutB = 1536, kKindOldLayoutC = 1792;

DocRegistry gInstalled;

// The windows whose page is registered: only these are unregistered when they close.
std::unordered_set<Win*> gRegistered;

bool Smallest() {
    return EditionCurrent() == Edition::Fennik;
}

std::string LastComponent(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// ---- The edition's registration steps

int RegisterNewMiddle(GraphicRecord* g, int32_t number, int32_t format) {
    static_cast<void>(number); // the record carries it already
    return PgeRegisterNewView(g, int16_t(format));
}

int RegisterNewSmallest(GraphicRecord* g, int32_t, int32_t format) {
    GraphicSetPageFormat(g, uint16_t(format));
    PgeMapSet(uint32_t(uint16_t(g->pageNumber)));
    return 0;
}

int RegisterOpenedMiddle(GraphicRecord* g) {
    return PgeRegisterView(g);
}

int RegisterOpenedSmallest(GraphicRecord* g) {
    return DocRegisterView(g);
}

void UnregisterMiddle(GraphicRecord* g) {
    PgeUnregisterView(g);
}

void UnregisterSmallest(GraphicRecord* g) {
    DocUnregisterView(g);
}

DocRegistry EditionRegistry() {
    DocRegistry r;
    if (Smallest()) {
        r.registerNew = RegisterNewSmallest;
        r.registerOpened = RegisterOpenedSmallest;
        r.unregister = UnregisterSmallest;
    } else {
        r.registerNew = RegisterNewMiddle;
        r.registerOpened = RegisterOpenedMiddle;
        r.unregister = UnregisterMiddle;
    }
    r.firstFree = PgeMapFindFree;
    return r;
}

// Tells the user that no page number is left for another document.
void AlertPagesFull() {
    ShortString most = ShortStringFrom(" " + std::to_string(kDocLargestPageNumber));
    AlertMessage(kMessagePageArrayFull, &most);
}

// ---- Windows

// Disposes a page document's window and its drawing record; the record is taken out of the window first, so that
// the window's disposal does not treat it as a page of a project.
void DisposeWindowAndRecord(Win* window) {
    GraphicRecord* g = nullptr;
    if (GraphicWindowRecord* w = GraphicWindowRecordOf(window)) {
        g = w->graphic;
        w->graphic = nullptr;
        if (g && g->window == window) g->window = nullptr;
    }
    gRegistered.erase(window);
    GraphicWindowDispose(window);
    if (g) GraphicDispose(g);
    MenuUpdateFront();
}

// A window made for a page whose registration failed: it is told and closed with its record.
void CloseUnregistered(Win* window, const std::string& url, int status) {
    // An untitled document is named by its title without the paper suffix.
    std::string named = url.empty() ? WindowCopyDocumentName(window) : url;
    WindowMenuRemoveDocument(window);
    DisposeWindowAndRecord(window);
    AlertFileError(named, kDocErrorBaseOpen, status);
}

// The frame of a new document window: the available screen less 6 at each side and 22 at the top, less the library
// window's width (and right of it unless the library stays on the right), cascaded over the open documents.
GfxRect DocWindowFrame() {
    GfxRect r = WinScreenAvailableBounds();
    ScreenGetAvailableBounds(r, 6, 0);
    for (Win* window : WinList()) {
        if (GetWindowKind(window) != kWindowLibrary || !WinIsVisible(window)) continue;
        double width = LibraryWindowWidth(window) + 6;
        r.w -= width;
        if (!(prf.PrfLibOption & 0x100)) r.x += width;
        break;
    }
    WindowCascadeRect(r, GfxPoint{r.x + r.w, r.y + r.h}, kWindowSchematic);
    return r;
}

void SetTitle(Win* window, const std::string& name, int16_t pageFormat) {
    WinSetTitle(window, DocWindowTitle(name, pageFormat));
}

Menu* WindowMenu() {
    return MenuFindInMainMenu(kWindowMenuId);
}

// Opens the record read from a file: the window, then its registration; none on failure (all released).
Win* OpenRead(const std::string& url, GraphicRecord* g) {
    Win* window = DocOpenWindowForFile(url, g, pro.option);
    if (!window) return nullptr;
    WindowSetProxyURL(window, url);
    GraphicRefreshInfo(g);
    return window;
}

// Reads a page file for an untitled document. An old page is converted in memory only: the file stays as it is,
// since it may be one page of an old project that is still to be converted as a whole. Pictures of an outdated kind
// are told and the rest of the page opens; any other failure is told and opens nothing.
GraphicRecord* ReadPageLeavingFile(const std::string& url) {
    if (FileReadVersion(url) != kFileVersionOld1) return DocReadNewPage(url);
    GraphicRecord* g = GraphicCreatePage(0, uint16_t(0xFFFF));
    if (!g) {
        AlertFileError(url, kDocErrorBaseOpen, kStatusWriteError);
        return nullptr;
    }
    OSStatusCode status = DocOpenOldPage(url, g, 0);
    if (status == kStatusOK) return g;
    AlertFileError(url, kMessageConvertError, status);
    if (status == kStatusOldPictures) return g;
    GraphicDispose(g);
    return nullptr;
}

} // namespace

// ---- Registry

DocRegistry DocRegistryGet() {
    DocRegistry r = EditionRegistry();
    if (gInstalled.registerNew) r.registerNew = gInstalled.registerNew;
    if (gInstalled.registerOpened) r.registerOpened = gInstalled.registerOpened;
    if (gInstalled.unregister) r.unregister = gInstalled.unregister;
    if (gInstalled.firstFree) r.firstFree = gInstalled.firstFree;
    return r;
}

DocRegistry DocRegistryInstall(const DocRegistry& registry) {
    DocRegistry previous = gInstalled;
    gInstalled = registry;
    return previous;
}

int32_t DocFirstFreePageNumber() {
    return DocRegistryGet().firstFree();
}

int DocWindowMenuFirstPosition() {
    return Smallest() ? 3 : 8;
}

bool DocIsRegistered(Win* window) {
    return window && gRegistered.count(window) != 0;
}

void PageDocumentsInstall() {
    ShellSetOpenByKind([](const std::string& path) { static_cast<void>(AppOpenDocumentURL(path)); });
    WindowCloseSetOperation(kWindowSchematic, [](Win* window) { return int(DocClose(window)); });
    // The smallest edition has no device list, parts list or article master: nothing of these kinds to close.
    if (Smallest())
        for (uint32_t kind : {kWindowDeviceList, kWindowPartsList, kWindowArticles})
            WindowCloseSetOperation(kind, [](Win*) { return 0; });
}

// ---- Titles

std::string DocTitleName(const std::string& fileName) {
    std::string name = fileName;
    if (name.size() > 4 && name[name.size() - 4] == '.' && name[name.size() - 3] == 'v' && name[name.size() - 2] == 'r')
        name.resize(name.size() - 4);
    return name;
}

std::string DocWindowTitle(const std::string& fileName, int16_t pageFormat) {
    std::string suffix = " (DIN A0)";
    suffix[7] = char('4' - (pageFormat & 7));
    return DocTitleName(fileName) + suffix;
}

// ---- New

int DocNewPage() {
    NewPageRecord record{};
    if (Smallest()) {
        // Its page takes no number: the dialog asks for the paper only.
        record.number = 0;
        record.format = pro.newPageFormat;
    } else {
        record.number = DocFirstFreePageNumber();
        record.format = pro.newPageFormat;
        if (record.number == 0) {
            AlertPagesFull();
            return 0;
        }
    }
    int accepted = Smallest() ? NewPageDialogRun(record, kNewPageDialog) : DialogRunNewPage(record, kNewPageDialog);
    if (!accepted) return 0;
    pro.newPageFormat = int16_t(record.format);
    DocCreatePage(Smallest() ? 0 : record.number, record.format);
    MenuUpdateFront();
    return 0;
}

int DocCreatePage(int32_t number, int32_t format) {
    GraphicRecord* g = GraphicCreatePage(uint16_t(number), uint16_t(format));
    if (!g) return 0;
    GraphicAddDefaultLayer(g);
    int status = DocRegistryGet().registerNew(g, number, format);
    if (status != 0) {
        GraphicDispose(g);
        ShortString name;
        DocGetUntitledName(name, kWindowSchematic);
        AlertFileError(ShortStringToStd(name), kDocErrorBaseOpen, status);
        return 0;
    }
    return DocOpenUntitledWindow(g);
}

int DocOpenUntitledWindow(GraphicRecord* g) {
    ShortString name;
    DocGetUntitledName(name, kWindowSchematic);
    Win* window = GraphicWindowCreate(g, ShortStringToStd(name), pro.option);
    if (!window) {
        DocRegistryGet().unregister(g);
        GraphicDispose(g);
        return 0;
    }
    gRegistered.insert(window);
    WindowSetModified(window, false);
    ++DocUntitledCounter(kWindowSchematic);
    return 0;
}

// ---- Open

int FileMenuOpen() {
    std::vector<std::string> paths = PanelOpenFiles("", kPanelOpenFiles);
    for (const std::string& path : paths)
        AppOpenDocumentURL(path);
    return 0;
}

int AppOpenDocumentURL(const std::string& url) {
    std::string extension = FileNameExtension(url);
    std::string lower = FileLowerCase(extension);
    bool smallest = Smallest();
    if (extension.empty()) {
        AppOpenByFileKind(url);
    } else if (extension == "vrl") {
        FileOpenLibrary(url);
    } else if (extension == "vrf") {
        AlertFileMessage(url, kMessageNotInVariant);
    } else if (extension == "vrd") {
        DocOpenPageFile(url);
    } else if (extension == "vrp") {
        DocOpenAsUntitled(url);
    } else if (extension == "vrs") {
        FileOpenSymbol(url);
    } else if (extension == "vrc") {
        AlertFileMessage(url, kMessageOnlyImported);
    } else if (lower == "pdf") {
        DocOpenPDF(url);
    } else if (lower == "dxf") {
        DocOpenDXF(url);
    } else if (lower == "svg") {
        DocOpenSVG(url);
    } else if (extension == "vra") {
        if (smallest)
            AlertFileMessage(url, kMessageNotInVariant);
        else
            FileOpenArticleDatabase(url);
    } else if (lower == "txt" || lower == "csv" || lower == "slk") {
        // The smallest edition has no article master and no article import.
        if (smallest)
            AlertFileMessage(url, kMessageNotInVariant);
        else
            FileOpenArticleImport(url, lower);
    } else if (lower == "dwg") {
        AlertFileMessage(url, kMessageConvertDWG);
    } else {
        AppOpenByFileKind(url);
    }
    MenuUpdateFront();
    return 0;
}

int AppOpenByFileKind(const std::string& url) {
    uint32_t kind = FileReadKind(url);
    switch (kind) {
    case kKindOldLayoutA:
    case kKindOldLayoutB:
    case kKindOldLayoutC:
        AlertFileMessage(url, kMessageConvert63);
        break;
    case FourCC("SYM2"):
        AlertFileMessage(url, FileReadVersion(url) == 5 ? kMessageConvert57 : kMessageConvert47);
        break;
    case FourCC("eArt"):
        if (Smallest())
            AlertFileMessage(url, kMessageNotInVariant);
        else if (std::string renamed = FileRenamedWithExtension(url, ".vra"); !renamed.empty())
            FileOpenArticleDatabase(renamed);
        break;
    case FourCC("eClp"):
        AlertFileMessage(url, kMessageOnlyImported);
        break;
    case FourCC("eDoc"):
        if (std::string renamed = FileRenamedWithExtension(url, ".vrd"); !renamed.empty()) DocOpenPageFile(renamed);
        break;
    case FourCC("eLib"):
        if (std::string renamed = FileRenamedWithExtension(url, ".vrl"); !renamed.empty()) FileOpenLibrary(renamed);
        break;
    case FourCC("ePge"):
        DocOpenAsUntitled(url);
        break;
    case FourCC("ePro"):
    case FourCC("xPro"):
        AlertFileMessage(url, kMessageNotInVariant);
        break;
    case FourCC("eSym"):
    case FourCC("xSym"):
        if (std::string renamed = FileRenamedWithExtension(url, ".vrs"); !renamed.empty()) FileOpenSymbol(renamed);
        break;
    default:
        // Anything else, and a file that cannot be read.
        AlertFileMessage(url, kMessageCannotOpenDocument);
        break;
    }
    return 0;
}

int DocOpenPageFile(const std::string& url) {
    if (WindowSelectForURL(url, kWindowSchematic)) return 0;
    GraphicRecord* g = DocReadNewPage(url);
    if (!g) return 0;
    OpenRead(url, g);
    return 0;
}

Win* DocOpenWindowForFile(const std::string& url, GraphicRecord* g, uint32_t option,
                          int (*registerPage)(GraphicRecord* g)) {
    Win* window = GraphicWindowCreate(g, LastComponent(url), option);
    if (!window) {
        GraphicDispose(g);
        return nullptr;
    }
    // The smallest edition opens a page whose number is taken without a word.
    if (!Smallest()) DocWarnPageNumber(g);
    int status = registerPage ? registerPage(g) : DocRegistryGet().registerOpened(g);
    if (status != 0) {
        CloseUnregistered(window, url, status);
        return nullptr;
    }
    gRegistered.insert(window);
    WindowSetModified(window, false);
    ++DocUntitledCounter(kWindowSchematic);
    return window;
}

Win* DocOpenUntitled(GraphicRecord* g, uint32_t option) {
    // With every page number taken the page has none to take: nothing opens.
    int32_t number = DocFirstFreePageNumber();
    if (number == 0) {
        GraphicDispose(g);
        AlertPagesFull();
        return nullptr;
    }
    ShortString name;
    DocGetUntitledName(name, kWindowSchematic);
    Win* window = GraphicWindowCreate(g, ShortStringToStd(name), option);
    if (!window) {
        GraphicDispose(g);
        return nullptr;
    }
    g->pageNumber = int16_t(number);
    int status = DocRegistryGet().registerOpened(g);
    if (status != 0) {
        CloseUnregistered(window, std::string(), status);
        return nullptr;
    }
    gRegistered.insert(window);
    WindowSetModified(window, false);
    ++DocUntitledCounter(kWindowSchematic);
    return window;
}

int DocOpenAsUntitled(const std::string& url) {
    GraphicRecord* g = ReadPageLeavingFile(url);
    if (!g) return 0;
    if (DocOpenUntitled(g, pro.option)) GraphicRefreshInfo(g);
    return 0;
}

int DocOpenSVG(const std::string& url) {
    if (WindowSelectForURL(url, kWindowSchematic)) return 0;
    GraphicRecord* g = SVGImportNewPage(url);
    if (!g) {
        AlertFileError(url, kDocErrorBaseOpen, kStatusCannotOpen);
        return 0;
    }
    // A page the program wrote names its number; any other drawing takes the first free number, as the other
    // imports do. With every number taken nothing opens.
    if (g->pageNumber < 1 || g->pageNumber > kDocLargestPageNumber) {
        int32_t number = DocFirstFreePageNumber();
        if (number < 1) {
            GraphicDispose(g);
            AlertPagesFull();
            return 0;
        }
        g->pageNumber = int16_t(number);
    }
    // An imported drawing keeps its source's name but has no file of its own: its first save asks for one.
    if (!DocOpenWindowForFile(url, g, pro.option)) return 0;
    GraphicRefreshAfterChange(g);
    GraphicRefreshInfo(g);
    return 0;
}

int DocOpenDXF(const std::string& url) {
    if (WindowSelectForURL(url, kWindowSchematic)) return 0;
    // The reader has told why a file gives no page; an imported page has no file of its own.
    GraphicRecord* g = DXFImportNewPage(url);
    if (!g) return 0;
    if (!DocOpenWindowForFile(url, g, pro.option)) return 0;
    GraphicRefreshInfo(g);
    return 0;
}

int DocOpenPDF(const std::string& url) {
    if (WindowSelectForURL(url, kWindowSchematic)) return 0;
    // The page range is asked for, and each page of it opens as a document of its own.
    static_cast<void>(PDFImportURL(url));
    return 0;
}

int DocWarnPageNumber(GraphicRecord* g) {
    if (!g) return 0;
    if (PgeCheckNumber(g->pageNumber) == kMessagePageNumberUsed) {
        ShortString number = ShortStringFrom(" " + std::to_string(g->pageNumber));
        AlertMessage(kMessagePageNumberOpen, &number);
    }
    return 0;
}

// ---- Save and close

OSStatusCode DocSave(Win* window) {
    std::string proxy = WindowCopyProxyURL(window);
    if (proxy.empty()) return DocSaveAs(window);
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    GraphicRecord* g = w ? w->graphic : nullptr;
    if (!g) return kStatusOK;
    if (OSStatusCode status = GraphicWindowEndEditing(w); status != 0) return status;
    g->modifyDate = DateGetToday();
    OSStatusCode status = DocWriteFile(proxy, g);
    if (status != kStatusOK) {
        AlertFileError(proxy, kDocErrorBaseSave, status);
        return status;
    }
    WindowSetModified(window, false);
    return kStatusOK;
}

OSStatusCode DocSaveAs(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    GraphicRecord* g = w ? w->graphic : nullptr;
    if (!g) return kStatusOK;
    std::string path = PanelSaveFile(WindowCopyDocumentName(window), "vrd", kPanelSavePage);
    if (path.empty()) return kStatusCancel;
    if (OSStatusCode status = GraphicWindowEndEditing(w); status != 0) return status;
    g->createDate = DateGetToday();
    g->modifyDate = g->createDate;
    OSStatusCode status = DocWriteFile(path, g);
    if (status != kStatusOK) {
        AlertFileError(path, kDocErrorBaseSave, status);
        return status;
    }
    std::string name = LastComponent(path);
    WindowMenuRenameDocument(window, name);
    SetTitle(window, name, g->pageFormat);
    WindowSetProxyURL(window, path);
    if (w->toolBar) ItemBarRedrawItem(w->toolBar, 1);
    WindowSetModified(window, false);
    return kStatusOK;
}

OSStatusCode DocClose(Win* window) {
    if (!window) return kStatusOK;
    if (WinIsModified(window)) {
        ShortString name;
        WindowGetDocumentFileName(window, name);
        int answer = AlertSaveChangesFor(name);
        LastAlertAnswer = answer;
        if (answer == kSaveChangesCancel) return kStatusCancel;
        if (answer == kSaveChangesSave) {
            if (OSStatusCode status = DocSave(window); status != kStatusOK) return status;
        }
    }
    return DocDisposeWindow(window);
}

OSStatusCode DocDisposeWindow(Win* window) {
    if (!window) return kStatusOK;
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    GraphicRecord* g = w ? w->graphic : nullptr;
    if (g) {
        if (OSStatusCode status = GraphicWindowEndEditing(w); status != 0) return status;
        if (DocIsRegistered(window)) DocRegistryGet().unregister(g);
    }
    WindowMenuRemoveDocument(window);
    DisposeWindowAndRecord(window);
    return kStatusOK;
}

// ---- The window

Win* GraphicWindowCreate(GraphicRecord* g, const std::string& name, uint32_t option) {
    if (!g) return nullptr;
    GfxRect r = DocWindowFrame();
    Win* window = GraphicWindowMake(r, kTagDoc, kWindowSchematic, option);
    if (!window) return nullptr;
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    LayerPanelCreate(w);
    GraphicWindowRelayout(window);
    GraphicWindowAttach(window, g);
    SetTitle(window, name, g->pageFormat);
    GraphicWindowShow(window);
    WindowMenuAddDocument(window, name, DocWindowMenuFirstPosition());
    MenuUpdateAll(window);
    return window;
}

// ---- The Window menu

int WindowMenuAddDocument(Win* window, const std::string& name, int first) {
    ++WindowMenuCounter;
    uint32_t number = WindowMenuCounter;
    WindowSetNumber(window, number);
    Menu* menu = WindowMenu();
    if (!menu) return 0;
    int count = MenuCountItems(menu);
    int at = count + 1;
    // Byte order of UTF-8 is the order of the characters' code points.
    for (int i = first + 1; i <= count; ++i) {
        if (MenuItemGetTitle(MenuGetItem(menu, i)) > name) {
            at = i;
            break;
        }
    }
    if (at <= first) at = first + 1;
    MenuItem* item = MenuInsertItem(menu, at, name, [number] { WindowMenuSelectDocument(number); });
    if (!item) return 0;
    MenuItemSetTag(item, int64_t(number));
    return MenuItemGetIndex(item);
}

int WindowMenuRenameDocument(Win* window, const std::string& name) {
    WindowMenuRemoveDocument(window);
    int position = WindowMenuAddDocument(window, name, DocWindowMenuFirstPosition());
    if (Menu* menu = WindowMenu(); menu && position > 0) MenuItemSetState(MenuGetItem(menu, position), 1);
    return 0;
}

int WindowMenuRemoveDocument(Win* window) {
    Menu* menu = WindowMenu();
    uint32_t number = WindowGetNumber(window);
    if (!menu || number == 0) return 0;
    for (int i = MenuCountItems(menu); i >= 1; --i) {
        if (MenuItemGetTag(MenuGetItem(menu, i)) == int64_t(number)) {
            MenuRemoveItem(menu, i);
            break;
        }
    }
    return 0;
}

void WindowMenuCheckDocuments(Menu* menu, Win* front) {
    if (!menu) return;
    int64_t number = front ? int64_t(WindowGetNumber(front)) : 0;
    for (int i = DocWindowMenuFirstPosition() + 1; i <= MenuCountItems(menu); ++i) {
        MenuItem* item = MenuGetItem(menu, i);
        if (MenuItemIsSeparator(item) || MenuItemGetSubmenu(item)) continue;
        bool document = false;
        for (Win* w : WinList())
            document = document ||
                       (GetWindowKind(w) == kWindowSchematic && MenuItemGetTag(item) == int64_t(WindowGetNumber(w)));
        if (!document) continue;
        MenuItemSetEnabled(item, true);
        MenuItemSetState(item, number != 0 && MenuItemGetTag(item) == number ? 1 : 0);
    }
}

int WindowMenuSelectDocument(int64_t number) {
    if (number < 1) return 0;
    for (Win* w : WinList()) {
        if (WinGetClass(w) == WinClass::Document && WindowGetNumber(w) == uint32_t(number)) {
            WinSelect(w);
            MenuUpdateFront();
            break;
        }
    }
    return 0;
}
