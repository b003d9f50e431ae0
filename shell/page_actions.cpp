// Actions on the pages of the open project.
#include "shell/page_actions.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "core/contact_slots.h"
#include "core/dates.h"
#include "core/designation_columns.h"
#include "core/device_tags.h"
#include "core/file_services.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/number_text.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/xref_links.h"
#include "dxf/dxf_import.h"
#include "editing/apply_page_fields.h"
#include "editing/text_edit_hooks.h"
#include "exchange/pdf_import.h"
#include "exchange/pdf_import_command.h"
#include "exchange/svg_import.h"
#include "fileformats/file_header.h"
#include "fileformats/old_pages.h"
#include "fileformats/page_file.h"
#include "fileformats/page_loading.h"
#include "library/library_folder.h"
#include "lists/apply_texts.h"
#include "lists/cabinet_window.h"
#include "lists/contact_assign.h"
#include "lists/list_window_refresh.h"
#include "lists/page_index.h"
#include "lists/reference_sync.h"
#include "lists/renumbering.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/list_table.h"
#include "render/selection.h"
#include "shell/file_menu.h"
#include "shell/menu_bar.h"
#include "shell/page_registry.h"
#include "shell/project_lifecycle.h"
#include "ui/alerts.h"
#include "ui/page_dialogs.h"
#include "ui/panels.h"

uint32_t PagePrevious = 0;

namespace {

// Messages of the page insert.
constexpr int32_t kMessageNoExtension = 840;
// A page drawing whose paper the DXF or SVG import sets from the drawing it reads.
constexpr uint16_t kPaperUnset = 0xFFFF;

int32_t PageNumberOf(uint32_t page) {
    return page ? PgeGetNumber(page) : 0;
}

uint32_t ShownPageOf(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (w && w->graphic && (w->graphic->kind & kGraphicPage) && w->graphic->owner > 0)
        return uint32_t(w->graphic->owner);
    return 0;
}

GraphicRecord* ShownGraphicOf(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    return w ? w->graphic : nullptr;
}

void RefreshWindowPage(Win* window) {
    if (auto refresh = SchematicWindowOpsGet().refreshPage; refresh && window) refresh(window);
}

// Ends the window's text edit before a page command; false when it refused.
bool EndEditing(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    return !w || GraphicWindowEndEditing(w) == kStatusOK;
}

// Goes to the page, or beeps when there is none or it is the page shown.
void GoOrBeep(GraphicRecord* shown, uint32_t target) {
    uint32_t current = shown && shown->owner > 0 ? uint32_t(shown->owner) : 0;
    if (target == 0 || target == current) {
        WinBeep();
        return;
    }
    DocGoToPage(shown, target);
}

// The tail of a new or inserted page: shown, the former page left, every window refreshed; the window is redrawn
// and the menus follow in every case.
void ShowAddedPage(Win* window, uint32_t former, uint32_t page) {
    if (page >= 1 && DocShowPage(window, page) == kStatusOK) {
        if (former != page) DocLeavePage(former);
        RefreshWindowPage(window);
        ProjectRefreshAfterPageAdd();
    }
    if (window) WindowInvalRect(window, ViewGetBounds(WinGetContentView(window)));
    MenuUpdateAll(window);
}

// The schematic window's page data after pages were added, or after pages were deleted or moved.
void RefreshSchematicAfterAdd(Win* window) {
    RefreshWindowPage(window);
}
void RefreshSchematicAfterChange(Win* window) {
    RefreshWindowPage(window);
}

} // namespace

void PagesChanged(bool change) {
    PgeMapRebuild();
    for (Win* w = FrontDocumentWindow(); w; w = WinNext(w)) {
        switch (GetWindowKind(w)) {
        case kWindowSchematic:
            if (change)
                RefreshSchematicAfterChange(w);
            else
                RefreshSchematicAfterAdd(w);
            WindowRefreshThumbnail(w);
            break;
        case kWindowPageIndex:
            CatalogRefreshWindow(w);
            ListWindowRedrawItems(w, 0xFFFFFFFFu);
            break;
        case kWindowDeviceList:
            GerRefreshWindow(w);
            break;
        case kWindowPartsList:
            StkRefreshWindow(w);
            break;
        case kWindowTerminalPlan:
            KleRefreshWindow(w);
            break;
        case kWindowConnectionList:
            ConRefreshWindow(w);
            break;
        case kWindowCabinet:
            CabRefreshWindow(w);
            break;
        default:
            break;
        }
    }
    ProMarkModified();
    ProSaveAfterChange();
}

uint32_t PageCountUsed() {
    uint32_t count = 0;
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        count += (PgeGetFlags(i) & kPageUsed) != 0;
    return count;
}

int PageCheckLimit() {
    if (PageCountUsed() < pro.pages) return 0;
    // The number reads " 999" after "max." as the program writes counts.
    ShortString limit = ShortStringFrom(" ");
    PStringAppend(limit, PStringFromInt(int32_t(pro.pages)));
    AlertMessageBeep(kMessagePageLimit, &limit);
    return 1;
}

OSStatusCode DocShowPage(Win* window, uint32_t page) {
    OSStatusCode status = DocLoadPage(page);
    if (status != kStatusOK) return status;
    GraphicRecord* g = PgeGetView(page);
    if (!g) return kStatusSilent;
    g->owner = int32_t(page);
    g->flags = pro.hide;
    PgeSetFlags(page, kPageShown);
    if (auto bind = SchematicWindowOpsGet().setGraphic; bind && window) bind(window, g);
    return kStatusOK;
}

void DocLeavePage(uint32_t page) {
    if (page < 1 || page > PgeCount()) return;
    ProjectSaveIfAuto();
    PgeClearFlags(page, kPageShown);
    PgeDisposeViewIfIdle(page);
    PagePrevious = page;
}

uint32_t DocGoToPage(GraphicRecord* shown, uint32_t page) {
    uint32_t current = shown && shown->owner > 0 ? uint32_t(shown->owner) : 0;
    if (page == current || page < 1) return current;
    if (shown && EditCommit(shown) != kStatusOK) return current;
    if (DocShowPage(ProjectWindow, page) != kStatusOK) return current;
    DocLeavePage(current);
    WindowRefreshThumbnail(ProjectWindow);
    RefreshWindowPage(ProjectWindow);
    MenuUpdateFront();
    return page;
}

uint32_t WindowGoToPage(GraphicRecord* shown, int32_t number) {
    uint32_t page = number >= 1 ? PgeMapGet(uint32_t(number)) : 0;
    if (page == 0) return shown && shown->owner > 0 ? uint32_t(shown->owner) : 0;
    return DocGoToPage(shown, page);
}

void DocShowPageNumber(Win* window, int32_t number) {
    uint32_t target = 0;
    int32_t top = std::min<int32_t>(int32_t(pro.pages), kPageMapSlots - 1);
    for (int32_t n = std::min(number, top); n >= 1 && !target; --n)
        target = PgeMapGet(uint32_t(n));
    for (int32_t n = std::max(number, 1); n <= top && !target; ++n)
        target = PgeMapGet(uint32_t(n));
    if (!target) {
        if (auto bind = SchematicWindowOpsGet().setGraphic; bind && window) bind(window, nullptr);
        if (window) WindowInvalRect(window, ViewGetBounds(WinGetContentView(window)));
        return;
    }
    if (DocShowPage(window, target) != kStatusOK) return;
    RefreshWindowPage(window);
    MenuUpdateFront();
}

uint32_t PageCreate(int32_t number, int16_t format) {
    GraphicRecord* g = GraphicCreatePage(uint16_t(number), uint16_t(format));
    if (!g) return 0;
    GraphicAddDefaultLayer(g);
    uint32_t page = PgeAddForView(g, kPageKeep);
    if (page == 0) {
        GraphicDispose(g);
        return 0;
    }
    GraphicSetPageFormat(g, uint16_t(format));
    ProMarkModified();
    return page;
}

// ---- Navigation

void PageGoFirst(GraphicRecord* g) {
    GoOrBeep(g, PgeFindFirst());
}

void PageGoLast(GraphicRecord* g) {
    GoOrBeep(g, PgeFindLast());
}

void PageGoPrevious(GraphicRecord* g) {
    uint32_t current = g && g->owner > 0 ? uint32_t(g->owner) : 0;
    GoOrBeep(g, current ? PgeFindPrev(current) : PgeFindFirst());
}

void PageGoNext(GraphicRecord* g) {
    uint32_t current = g && g->owner > 0 ? uint32_t(g->owner) : 0;
    GoOrBeep(g, current ? PgeFindNext(current) : PgeFindFirst());
}

void PageGoBack(GraphicRecord* g) {
    uint32_t back = PagePrevious;
    if (back > PgeCount() || PgeGetNumber(back) < 1) back = 0;
    GoOrBeep(g, back);
}

OSStatusCode PageNavigateKey(GraphicRecord* g, uint32_t modifiers, uint32_t character) {
    if (modifiers & kPageKeyCommand) {
        if (character == '+') {
            PageGoNext(g);
            return kStatusOK;
        }
        if (character == '-') {
            PageGoPrevious(g);
            return kStatusOK;
        }
        return kEventNotHandled;
    }
    switch (character) {
    case 1:
        PageGoFirst(g);
        return kStatusOK;
    case 4:
        PageGoLast(g);
        return kStatusOK;
    case 11:
        PageGoPrevious(g);
        return kStatusOK;
    case 12:
        PageGoNext(g);
        return kStatusOK;
    case '/':
        PageGoBack(g);
        return kStatusOK;
    default:
        return kEventNotHandled;
    }
}

// ---- Page commands

PageNewAnswer PageNewProposal(Win* window) {
    PageNewAnswer proposal;
    uint32_t shown = ShownPageOf(window);
    proposal.number = shown ? PgeMapNextFree(shown) : std::max<int32_t>(1, PgeMapNextFree(0));
    proposal.format = pro.newPageFormat;
    return proposal;
}

PageRangeAnswer PageRangeProposal(Win* window) {
    PageRangeAnswer proposal;
    int32_t number = PageNumberOf(ShownPageOf(window));
    proposal.first = proposal.last = proposal.target = number;
    return proposal;
}

void PageNewCommand(Win* window, const PageNewAnswer& answer) {
    if (!EndEditing(window) || PageCheckLimit() != 0 || !answer.confirmed) return;
    uint32_t former = ShownPageOf(window);
    uint32_t page = PageCreateEmpty(answer.number, answer.format);
    if (page < 1) return;
    ShowAddedPage(window, former, page);
}

void PageInsertCommand(Win* window, const std::string& file, const PageNewAnswer& answer) {
    if (!EndEditing(window) || PageCheckLimit() != 0 || file.empty() || !answer.confirmed) return;
    uint32_t former = ShownPageOf(window);
    if (PageInsertFile(file, answer.number) != kStatusOK) return;
    ShowAddedPage(window, former, PgeMapGet(uint32_t(answer.number)));
}

void PageDeleteCommand(Win* window, const PageRangeAnswer& answer) {
    if (!EndEditing(window) || !answer.confirmed) return;
    int32_t first = std::max(answer.first, 1);
    int32_t last = std::min<int32_t>(answer.last, kPageMapSlots - 1);
    if (last < first) return;
    uint32_t shown = ShownPageOf(window);
    bool shownDeleted = false;
    for (int32_t n = first; n <= last; ++n) {
        uint32_t page = PgeMapGet(uint32_t(n));
        if (!page) continue;
        if (page == shown) {
            shownDeleted = true;
            continue;
        }
        PgeDelete(page);
    }
    if (shownDeleted) {
        // The window lets go of the page's drawing, which goes with the page.
        if (auto bind = SchematicWindowOpsGet().setGraphic; bind && window) bind(window, nullptr);
        PgeDelete(shown);
    }
    PgeMapRebuild();
    if (shownDeleted) {
        if (PagePrevious == shown) PagePrevious = 0;
        WindowShowPageAfterDelete(window, first);
    }
    SymRefRelinkAllPages();
    PageTextsChanged();
}

namespace {
// Every window after the project's pages moved.
void ProjectRefreshWindows() {
    PagesChanged(true);
    MenuUpdateFront();
}
} // namespace

void PageMoveCommand(Win* window, const PageRangeAnswer& answer) {
    if (!EndEditing(window) || !answer.confirmed) return;
    if (answer.first < 1 || answer.last < answer.first || answer.target < 1) return;
    if (answer.target + (answer.last - answer.first) > int32_t(pro.pages)) return;
    PgeMoveRange(answer.first, answer.last, answer.target);
    PgeMapRebuild();
    SymRefRelinkAllPages();
    ProjectRefreshWindows();
}

// ---- Page commands with their dialogs

namespace {

constexpr int32_t kDialogNewPage = 8100, kDialogInsertPage = 8110, kDialogOpenPage = 8120, kDialogMovePage = 8130,
                  kDialogDeletePage = 8140;
constexpr int32_t kPanelInsertPage = 18, kPanelSaveTemplate = 34;
constexpr int32_t kFileDialogTemplateName = 2;

// A cancelled page command still leaves the window redrawn and the menus brought up to date.
void RedrawAndUpdate(Win* window) {
    if (window) WindowInvalRect(window, ViewGetBounds(WinGetContentView(window)));
    MenuUpdateAll(window);
}

// Ends the text edit and checks the page limit before a page is added; false when either stops it.
bool ReadyToAddPage(Win* window) {
    return window && EndEditing(window) && PageCheckLimit() == 0;
}

// The insert-page dialog for the file, then the insert.
void AskNumberAndInsert(Win* window, const std::string& file) {
    PageNewAnswer answer = PageNewProposal(window);
    InsertPageRecord record{answer.number};
    if (DialogRunPageNumber(record, kDialogInsertPage) != 1) {
        RedrawAndUpdate(window);
        return;
    }
    answer.confirmed = true;
    answer.number = record.number;
    PageInsertCommand(window, file, answer);
    RedrawAndUpdate(window);
}

} // namespace

void PageNewCommand(Win* window) {
    if (!ReadyToAddPage(window)) return;
    PageNewAnswer answer = PageNewProposal(window);
    NewPageRecord record{answer.number, answer.format};
    if (DialogRunNewPage(record, kDialogNewPage) == 1) {
        answer.confirmed = true;
        answer.number = record.number;
        answer.format = int16_t(record.format);
        PageNewCommand(window, answer);
    }
    RedrawAndUpdate(window);
}

void PageInsertCommand(Win* window) {
    if (!ReadyToAddPage(window)) return;
    // The panel starts where a template was last opened or saved, else in the templates shipped with the program.
    std::string file = PanelOpenAny(PageFileTypes(), kPanelInsertPage, LibraryTemplatesFolder());
    if (file.empty()) {
        RedrawAndUpdate(window);
        return;
    }
    AskNumberAndInsert(window, file);
}

void ProjectInsertPageFile(const std::string& file, Win* window) {
    if (!ReadyToAddPage(window)) return;
    AskNumberAndInsert(window, file);
}

void PageDeleteCommand(Win* window) {
    if (!window || !EndEditing(window)) return;
    PageRangeAnswer answer = PageRangeProposal(window);
    DeletePageRecord record{answer.first, answer.last};
    if (DialogRunDeletePage(record, kDialogDeletePage) != 1) return;
    answer.confirmed = true;
    answer.first = record.first;
    answer.last = record.last;
    PageDeleteCommand(window, answer);
}

void PageMoveCommand(Win* window) {
    if (!window || !EndEditing(window)) return;
    PageRangeAnswer answer = PageRangeProposal(window);
    MovePageRecord record{answer.first, answer.last, answer.target};
    if (DialogRunMovePage(record, kDialogMovePage) != 1) return;
    answer.confirmed = true;
    answer.first = record.first;
    answer.last = record.last;
    answer.target = record.target;
    PageMoveCommand(window, answer);
}

void PageGoChoose(Win* window) {
    GraphicRecord* shown = ShownGraphicOf(window);
    if (!shown) return;
    OpenPageRecord record{0, 0, int32_t(ShownPageOf(window))};
    if (DialogRunOpenPage(record, kDialogOpenPage) < 1 || record.pageIndex < 1) return;
    GoOrBeep(shown, uint32_t(record.pageIndex));
}

OSStatusCode PageSaveTemplate(Win* window) {
    GraphicRecord* g = ShownGraphicOf(window);
    if (!g) return kStatusSilent;
    if (!EndEditing(window)) return kStatusCancel;
    std::string path = PanelSaveFile(DefaultFileNameCreate(kFileDialogTemplateName), "vrd", kPanelSaveTemplate);
    if (path.empty()) return kStatusCancel;
    OSStatusCode status = DocWriteFile(path, g);
    if (status != kStatusOK) AlertFileError(path, kMessageExportError, status);
    return status;
}

// ---- Page files

std::string FileNameExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot <= start) return {};
    return path.substr(dot + 1);
}

std::vector<std::string> PageFileTypes() {
    return {"vrd", "vrp", "pdf", "dxf", "svg"};
}

namespace {

// A page of the older binary format, converted on the way in. Its failures are told with the conversion's message
// and the file's name (the result is then silent); pictures of an outdated kind are told, and the rest of the page
// is kept.
OSStatusCode PageReadOldFile(const std::string& file, GraphicRecord* g) {
    OSStatusCode status = DocOpenOldPage(file, g, g->pageNumber);
    if (status == kStatusOK || status == kStatusSilent) return status;
    AlertFileError(file, kMessageConvertError, status);
    return status == kStatusOldPictures ? kStatusOK : kStatusSilent;
}

// A page file of the current version read into the drawing.
OSStatusCode PageReadFileURL(const std::string& file, GraphicRecord* g) {
    return DocReadFile(file, g);
}

// A DXF file read into the drawing, its options asked in the import dialog.
OSStatusCode DXFReadFile(const std::string& file, GraphicRecord* g) {
    return DXFImportURL(file, g, kDXFInteractive);
}

// A page file of this program read into the drawing: 0 or the reader's status. Only a page file of another version
// is too new; a file of another kind under the page file's extension is no page at all, which is told here (the
// result is then silent).
OSStatusCode PageReadOwnFile(const std::string& file, GraphicRecord* g) {
    uint32_t version = FileReadVersion(file);
    if (version == 0) return kStatusCannotOpen;
    if (version == kFileVersionText) return PageReadFileURL(file, g);
    if (version == kFileVersionOld1) return PageReadOldFile(file, g);
    uint32_t kind = FileReadKind(file);
    if (kind == kFileTypePage || kind == FourCC("eDoc")) return kStatusBadVersion;
    AlertFileMessage(file, kMessageCannotOpenDocument);
    return kStatusSilent;
}

// An SVG file read into the drawing; points a path could not hold are told once the file is read.
OSStatusCode SVGReadFile(const std::string& file, GraphicRecord* g) {
    SVGImportReport report;
    OSStatusCode status = SVGImportURL(file, g, &report);
    if (status == kStatusOK) SVGReportError(report.error);
    return status;
}

// A page of a PDF file as a new page, asked in the page dialog: its paper is the PDF page's size. A cancel is
// silent; a file that cannot be read as a PDF is told with the open-error alert.
OSStatusCode PageInsertPdf(const std::string& file, int32_t number) {
    GraphicRecord* g = GraphicCreatePage(uint16_t(number), kPaperUnset);
    if (!g) return AlertFileError(file, kMessageOpenError, kStatusWriteError);
    // The PDF page is placed through PDFInsertPageFile (also known as PDFPlacePage).
    OSStatusCode status = PDFInsertPageDialog(file, g);
    if (status != kStatusOK) {
        GraphicDispose(g);
        // The page map may have taken the number for the drawing that is gone.
        PgeMapRebuild();
        if (status == kStatusCancel) return status;
        return AlertFileError(file, kMessageOpenError, status == kStatusPdfNotOpened ? kStatusCannotOpen : status);
    }
    PackedDate today = DateGetToday();
    g->pageNumber = int16_t(number);
    g->createDate = today;
    g->modifyDate = today;
    uint32_t page = PgeAddForView(g, kPageKeep);
    if (page == 0) GraphicDispose(g);
    PgeMapRebuild();
    return kStatusOK;
}

} // namespace

OSStatusCode PageInsertFile(const std::string& file, int32_t number) {
    std::string extension = FileNameExtension(file);
    if (extension.empty()) {
        AlertFileMessage(file, kMessageNoExtension);
        return kStatusSilent;
    }
    std::string lower = extension;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == "pdf") return PageInsertPdf(file, number);
    bool drawing = lower == "dxf" || lower == "svg";
    if (!drawing && extension != "vrd" && extension != "vrp") return kStatusSilent;

    // A DXF or SVG drawing sets the page's paper itself.
    GraphicRecord* g = GraphicCreatePage(uint16_t(number), drawing ? kPaperUnset : uint16_t(pro.newPageFormat));
    if (!g) return AlertFileError(file, kMessageOpenError, kStatusWriteError);
    OSStatusCode status = lower == "dxf"   ? DXFReadFile(file, g)
                          : lower == "svg" ? SVGReadFile(file, g)
                                           : PageReadOwnFile(file, g);
    if (status != kStatusOK) {
        GraphicDispose(g);
        // A silent status has been told already.
        return status == kStatusSilent ? status : AlertFileError(file, kMessageOpenError, status);
    }
    PackedDate today = DateGetToday();
    g->pageNumber = int16_t(number);
    g->createDate = today;
    g->modifyDate = today;
    uint32_t page = PgeAddForView(g, kPageKeep);
    if (page == 0) {
        GraphicDispose(g);
        return kStatusOK;
    }
    GraphicDeselectAll(g);
    // The label texts of a page file show the designations as the format of the project it was saved in showed
    // them; they are read with that format's signs.
    uint32_t written = 0;
    if (!drawing && DocReadWrittenBmk(written)) {
        StoredDesignationFlags signs(written);
        PageRegisterObjects(g);
    } else {
        PageRegisterObjects(g);
    }
    return kStatusOK;
}

namespace {

// A contact image read back from a drawing file names the places of the device's contacts (as "1.2") but not the
// kinds of its slots, which the file does not carry. The contact that stands at the place a slot names goes into that
// slot, which takes its kind (a multi-pole main contact takes the run of slots that name its place, one pole each): a
// contact the file names by the device's designation, or a contact on another page that lost its tag with the device
// (the device's page cleared before its file was read back), which so takes the device's tag again. Each contact is
// placed once; a place where no such contact stands leaves its slot as it is. The contacts placed are handed back.
std::set<uint32_t> RelinkContactImages(const std::vector<std::pair<uint32_t, ShortString>>& slots,
                                       const std::map<uint32_t, ShortString>& named) {
    std::set<uint32_t> placed;
    if (slots.empty()) return placed;
    uint32_t flags = pro.bmk;
    std::vector<uint32_t> contacts;
    for (uint32_t c = 1; c <= SymRefCount(); ++c)
        if ((SymRefGetKind(c) & (kSymMain | kSymClassMask)) == kSymContact) contacts.push_back(c);
    for (size_t n = 0; n < slots.size();) {
        uint32_t owner = QueGetOwner(slots[n].first);
        const ShortString& place = slots[n].second;
        size_t run = 1;
        while (n + run < slots.size() && QueGetOwner(slots[n + run].first) == owner &&
               ShortStringView(slots[n + run].second) == ShortStringView(place))
            ++run;
        uint32_t tag = SymRefGetKen(owner);
        ShortString designation;
        KenGetDesignationCol(designation, owner, flags);
        size_t used = 0;
        for (size_t k = 0; k < contacts.size() && used < run && tag != 0; ++k) {
            uint32_t c = contacts[k];
            if (placed.count(c)) continue;
            auto shown = named.find(c);
            bool ours = shown != named.end() ? ShortStringView(shown->second) == ShortStringView(designation)
                                             : SymRefGetKen(c) == 0 || SymRefGetKen(c) == tag;
            if (!ours) continue;
            ShortString at;
            SymRefGetLageText(at, c, flags);
            if (ShortStringView(at) != ShortStringView(place)) continue;
            int kind = int(SymRefGetKind(c) & 0x1F);
            int poles = kind == kContactMain3Phase ? 3 : kind == kContactMain4Phase ? 4 : 1;
            uint32_t first = slots[n + used].first;
            for (int p = 0; p < poles && used < run; ++p, ++used) {
                uint32_t slot = slots[n + used].first;
                QueSetContactKind(slot, int16_t(poles > 1 ? kContactMainFirst + p : kind));
                QueSetContact(slot, c, kQueChanged);
            }
            SymRefLinkToOwner(c, owner);
            if (poles == 1) SymRefSetLink(c, first);
            placed.insert(c);
        }
        n += run;
    }
    return placed;
}

} // namespace

void PageRegisterImportedSymbols(GraphicRecord* g, int32_t first) {
    if (!g || g->owner < 1) return;
    PgeMapRebuild();
    first = std::max(first, 1);
    uint32_t page = uint32_t(g->owner);
    constexpr uint8_t kDesignationField = 0xC1, kContactField = 0xC6;
    // The file names the device a contact or alias belongs to only by the designation its field shows; those are
    // collected before the fields are refreshed (which shows an unlinked symbol's designation as empty) and
    // applied once every symbol of the file is registered, so that a device placed later in the file is found too.
    struct Named {
        uint32_t ref;
        ShortString text;
    };
    std::vector<Named> named;
    // The contact image the file shows: each slot with the place its field names.
    std::vector<std::pair<uint32_t, ShortString>> images;
    std::vector<int32_t> heads;
    for (int32_t i = first; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted) || ObjStatusKind(e->status) != kKindBegSymbol) continue;
        // The contact fields' texts as the file shows them, before the registration gives the fields their slots.
        std::vector<std::pair<int32_t, ShortString>> shown;
        for (int32_t k = i + 1; k <= ObjIndexCount(g); ++k) {
            ObjectEntry* m = ObjIndexEntry(g, k);
            if (!m || (m->status & kStatusDeleted)) continue;
            if (ObjStatusKind(m->status) == kKindSymbolEnd) break;
            const uint8_t* item = ObjFindMainItem(g, m->offset);
            if (ObjStatusKind(m->status) == kContactField && item && ItemSize(item) >= sizeof(FieldItemHead))
                shown.push_back({k, ItemShortString(item, sizeof(FieldItemHead))});
        }
        PgeRegisterImportedSymbolGroup(g, e);
        heads.push_back(i);
        for (const auto& [k, text] : shown) {
            ObjectEntry* m = ObjIndexEntry(g, k);
            const uint8_t* item = m ? ObjFindMainItem(g, m->offset) : nullptr;
            uint32_t slot = item ? ItemU32(item, offsetof(FieldItemHead, reference)) : 0;
            if (slot >= 1 && text.length > 0) images.push_back({slot, text});
        }
        for (int32_t k = i + 1; k <= ObjIndexCount(g); ++k) {
            ObjectEntry* m = ObjIndexEntry(g, k);
            if (!m || (m->status & kStatusDeleted)) continue;
            if (ObjStatusKind(m->status) == kKindSymbolEnd) break;
            if (ObjStatusKind(m->status) != kDesignationField) continue;
            const uint8_t* item = ObjFindMainItem(g, m->offset);
            if (!item || ItemSize(item) < sizeof(FieldItemHead)) continue;
            uint32_t ref = ItemU32(item, offsetof(FieldItemHead, reference));
            uint32_t cls = ref >= 1 && ref <= SymRefCount() ? SymRefGetKind(ref) & (kSymMain | kSymClassMask) : 0;
            if (cls != kSymAliasCable && cls != kSymAliasTerminal && cls != kSymAliasDevice && cls != kSymContact)
                continue;
            ShortString text = ItemShortString(item, sizeof(FieldItemHead));
            if (text.length > 0) named.push_back({ref, text});
        }
    }
    if (heads.empty()) return;
    std::map<uint32_t, ShortString> namedBy;
    for (const Named& n : named)
        namedBy[n.ref] = n.text;
    std::set<uint32_t> placed = RelinkContactImages(images, namedBy);
    for (const Named& n : named)
        if (!placed.count(n.ref) && SymRefGetMain(n.ref) == 0)
            static_cast<void>(EditApplyKenField(n.text, n.ref, page, pro.bmk));
    for (int32_t i : heads)
        if (ObjectEntry* e = ObjIndexEntry(g, i)) SymbolRefreshFields(g, e);
    SymRefLinkPageDevices(g);
    SymRefRelinkAllPages();
    for (int32_t i = first; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e && !(e->status & kStatusDeleted) && ObjStatusKind(e->status) == kKindSymb) SymbRefreshType(g, e);
    }
}

void PageRegisterObjects(GraphicRecord* g) {
    if (!g) return;
    PgeMapRebuild();
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        e->status &= ~kStatusSelected;
        switch (ObjStatusKind(e->status)) {
        case kKindLogo:
            DocSetLogoItems(g, e);
            break;
        case kKindBegSymbol:
            // As for a page read from its package: the references are made anew in this project and the
            // designations and locations the fields show are taken, whatever numbers the file was written with.
            PgeRegisterSymbolGroup(g, e);
            if (ObjectEntry* again = ObjIndexEntry(g, i)) SymbolRefreshFields(g, again);
            break;
        default:
            break;
        }
    }
    PageTakeFieldTexts(g, false);
    PageRecheckLists(g);
    SymRefLinkPageDevices(g);
    SymRefRelinkAllPages();
    // The symbols' main-reference words still hold the numbers of the project the file was written in; they are
    // the links of this project from now on.
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e && !(e->status & kStatusDeleted) && ObjStatusKind(e->status) == kKindSymb) SymbRefreshType(g, e);
    }
}

namespace {

constexpr uint32_t kKenStrip = 0x300, kKenKindMask = 0x700;

// The page field item of an entry (a dynamic text element of the page group), or none.
uint8_t* PageFieldItem(GraphicRecord* g, ObjectEntry* e) {
    if (ObjStatusKind(e->status) != kKindFeld) return nullptr;
    uint8_t* item = ObjFindMainItem(g, e->offset);
    if (!item || ItemCode(item) != (kMainItemBit | kKindFeld) || ItemSize(item) < sizeof(TextItemHead)) return nullptr;
    return FieldGroup(ItemU16(item, offsetof(TextItemHead, fieldCode))) == kFieldGroupPage ? item : nullptr;
}

// The entry number of the symbol's end entry; the last entry when it has none.
int32_t SymbolEndOf(GraphicRecord* g, int32_t head) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = head + 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e && ObjStatusKind(e->status) == kKindSymbolEnd) return i;
    }
    return n;
}

// Every item of the members of every symbol on the page that is not deleted, with the symbol's entry number.
template <class Visit> void ForEachSymbolItem(GraphicRecord* g, Visit visit) {
    int32_t n = ObjIndexCount(g);
    for (int32_t head = 1; head <= n; ++head) {
        ObjectEntry* h = ObjIndexEntry(g, head);
        if (!h || (h->status & kStatusDeleted) || ObjStatusKind(h->status) != kKindBegSymbol) continue;
        int32_t end = SymbolEndOf(g, head);
        for (int32_t i = head + 1; i <= end; ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (!e || !(e->status & 0x80)) continue;
            for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item))
                visit(head, item);
        }
        head = end;
    }
}

bool RefExists(uint32_t r) {
    return r >= 1 && r <= SymRefCount() && SymRefGetKind(r) != 0;
}

} // namespace

void PageTakeFieldTexts(GraphicRecord* g, bool all) {
    if (!g || g->owner < 1) return;
    auto page = uint32_t(g->owner);
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        uint8_t* item = PageFieldItem(g, e);
        if (!item) continue;
        int n = ItemU16(item, offsetof(TextItemHead, fieldCode)) & 15;
        ShortString text;
        FieldGetOwnText(text, item);
        if (n >= 4 && n <= 7) {
            PgeSetText(text, page, n);
            continue;
        }
        if (!all) continue;
        switch (n) {
        case 1:
            EditApplyPageIndex(text, page);
            break;
        case 10:
            EditApplyPageAnl(text, page, pro.bmk);
            break;
        case 11:
            EditApplyPageOrt(text, page, pro.bmk);
            break;
        case 12:
        case 13:
            // A date the field shows in a form that does not read back leaves the file's date.
            if (DateParseText(text) != 0) {
                if (n == 12)
                    EditApplyPageCreated(text, page);
                else
                    EditApplyPageModified(text, page);
            }
            break;
        default:
            break;
        }
    }
}

void PageRecheckLists(GraphicRecord* g) {
    if (!g) return;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted) || ObjStatusKind(e->status) != kKindList) continue;
        bool changed = false;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            if (uint8_t(ItemCode(item)) != kKindList || ItemSize(item) < sizeof(ListItemHead)) continue;
            uint32_t kind = ItemU32(item, offsetof(ListItemHead, kind)) & kListKindMask;
            uint16_t tag = ItemU16(item, offsetof(ListItemHead, number));
            if (tag == 0 || (kind != kListKle && kind != kListMod)) continue;
            KenRecord k{};
            bool strip = kind == kListKle && KenGetRecord(tag, k) && k.used > 0 && (k.kind & kKenKindMask) == kKenStrip;
            if (!strip) ItemSetU16(item, offsetof(ListItemHead, number), 0);
            changed = true;
        }
        if (changed) ObjListRefresh(g, e, false);
    }
}

void SymRefLinkPageDevices(GraphicRecord* g) {
    if (!g) return;
    struct Linked {
        uint32_t ref, link, kind;
    };
    // The objSymb item of each symbol: its reference (as registered), its link number and its kind.
    std::vector<Linked> symbols;
    ForEachSymbolItem(g, [&](int32_t, uint8_t* item) {
        if (uint8_t(ItemCode(item)) != kKindSymb || ItemSize(item) < sizeof(SymbItem)) return;
        symbols.push_back({ItemU32(item, offsetof(SymbItem, symbol)), ItemU32(item, offsetof(SymbItem, reference)),
                           ItemU32(item, offsetof(SymbItem, kind))});
    });
    auto mainOf = [&](uint32_t link) -> uint32_t {
        for (const Linked& m : symbols)
            if ((m.kind & kSymMain) && m.link == link && RefExists(m.ref)) return m.ref;
        return 0;
    };
    for (const Linked& s : symbols) {
        if ((s.kind & kSymMain) || s.link == 0 || !RefExists(s.ref)) continue;
        uint32_t main = mainOf(s.link);
        if (main == 0 || main == s.ref || SymRefGetMain(s.ref) == main) continue;
        switch (s.kind & kSymClassMask) {
        case kSymInterruptIn:
            SymRefLinkPair(s.ref, main);
            break;
        case kSymAliasCable:
        case kSymAliasTerminal:
        case kSymAliasDevice:
            SymRefLinkMain(s.ref, main);
            break;
        case kSymContact:
            if (SymRefGetMain(s.ref) == 0) QueAssignToDevice(s.ref, main, int(s.kind & 0x1F));
            break;
        default:
            break;
        }
    }
    // Denotations of references that are no main reference belong to their main reference.
    ForEachSymbolItem(g, [&](int32_t, uint8_t* item) {
        if (uint8_t(ItemCode(item)) != 0xC8 || ItemSize(item) < sizeof(FieldItemHead)) return;
        uint32_t fieldKind = ItemU32(item, 20), ref = ItemU32(item, 24);
        ShortString text = ItemShortString(item, sizeof(FieldItemHead));
        if ((fieldKind & kSymMain) || (fieldKind & kSymClassMask) == kSymPlcPoint) return;
        if (!RefExists(ref) || text.length == 0) return;
        int n = int(fieldKind & 7);
        if ((fieldKind & kSymClassMask) == kSymInterruptIn) {
            if (n != 0) SymRefSetText(text, ref, n);
            return;
        }
        uint32_t main = SymRefGetMain(ref);
        if (RefExists(main)) SymRefSetText(text, main, n);
    });
}

// ---- Refresh

void ProjectRefreshAfterPageAdd() {
    PagesChanged(false);
}

void ProjectRefreshAfterPageChange() {
    ProjectRefreshWindows();
}
