// Rebuilding and restoring projects from their page files.
#include "shell/project_restore.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "core/bundle_services.h"
#include "core/dates.h"
#include "core/file_services.h"
#include "core/graphic_record.h"
#include "core/modified_marks.h"
#include "core/number_text.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_limits.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/xref_links.h"
#include "fileformats/import_errors.h"
#include "fileformats/package_journal.h"
#include "fileformats/page_file.h"
#include "fileformats/page_loading.h"
#include "fileformats/project_index.h"
#include "library/library_symbols.h"
#include "lists/apply_texts.h"
#include "lists/reference_sync.h"
#include "platform/files.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/cabinet_lists.h"
#include "render/fields.h"
#include "shell/menu_bar.h"
#include "shell/page_actions.h"
#include "shell/project_lifecycle.h"
#include "shell/project_reset.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/panels.h"
#include "ui/progress_window.h"

int (*ReportOpenFile)(const ShortString& name) = TextReportOpen;

namespace {

// Progress titles.
constexpr int32_t kProgressSave = 10;
constexpr int32_t kProgressCheck = 12;
constexpr int32_t kProgressRestore = 113;
// Report line templates (file-check lines).
constexpr int32_t kLineOK = 1, kLineTrashed = 2, kLineErrorPage = 10, kLineErrorPath = 11;
constexpr int32_t kLastPageNumber = 9999;
// Label field codes.
constexpr uint16_t kFieldDesignation = 0xC1;
constexpr uint16_t kFieldPosition = 0xC4;
constexpr uint16_t kFieldDenotation = 0xC8;
constexpr uint16_t kFieldRemark = 0xCD;
constexpr uint32_t kDesignationFlagCheck = 0x10000;
// Interruption points linked by their denotation: manual points and PLC cross points (the kind's low bits).
constexpr uint32_t kRefManualPoint = 0x100, kRefPlcCrossPoint = 0x110;

int32_t gReportErrors = 0;
std::string gReportFolder;

ShortString Template(int32_t line, int64_t number) {
    ShortString text;
    text.length = 0;
    GetMiscText(text, 32, line);
    FillNumberTemplate(text, number);
    return text;
}

// The message's informative text with ^2 := the text.
ShortString MessageLine(int32_t message, const ShortString& text) {
    ShortString title, info;
    title.length = info.length = 0;
    GetMessageText(title, info, message);
    std::string s = ShortStringToStd(info);
    if (size_t at = s.find("^2"); at != std::string::npos) s.replace(at, 2, ShortStringToStd(text));
    return ShortStringFrom(s);
}

std::string PagePath(const std::string& package, int32_t number) {
    return PackageEntryPath(package, ShortStringView(PageFileName(number)));
}

// The page's file moved into the user's trash under its own name, with the record the desktop's trash keeps.
void MoveToTrash(const std::string& file) {
    std::string trash = SpecialFolderURL(kFolderTrash);
    if (trash.empty()) return;
    std::error_code error;
    std::filesystem::path files = std::filesystem::path(trash) / "files";
    std::filesystem::path info = std::filesystem::path(trash) / "info";
    std::filesystem::create_directories(files, error);
    std::filesystem::create_directories(info, error);
    std::string name = std::filesystem::path(file).filename().string();
    std::filesystem::path target = files / name;
    for (int n = 2; std::filesystem::exists(target, error) && n < 1000; ++n)
        target = files / (name + "." + std::to_string(n));
    std::filesystem::rename(file, target, error);
    if (error) return;
    std::ofstream record(info / (target.filename().string() + ".trashinfo"));
    record << "[Trash Info]\nPath=" << file << "\n";
}

// A page drawing record of that number, read from its file in the package without an alert.
GraphicRecord* PageReadNumber(const std::string& package, int32_t number, OSStatusCode& status) {
    GraphicRecord* g = GraphicCreatePage(uint16_t(number), 0);
    if (!g) {
        status = kStatusWriteError;
        return nullptr;
    }
    status = DocReadFile(PagePath(package, number), g);
    if (status != kStatusOK) {
        GraphicDispose(g);
        return nullptr;
    }
    g->pageNumber = int16_t(number);
    return g;
}

// The page file of that number goes from the package.
void PageFileRemove(const std::string& package, int32_t number) {
    FilesRemove(PagePath(package, number));
}

} // namespace

// Applies the designation a label field stores, by the class of its symbol.
int32_t ApplyStoredDesignation(const ShortString& text, uint32_t ref, uint32_t page) {
    uint32_t kind = SymRefGetKind(ref);
    uint32_t cls = kind & 0xF00;
    if (!(kind & kSymMain)) return cls == 0x100 ? EditApplyStoredPoint(text, ref, page) : 0;
    switch (cls) {
    case 0x900:
        return EditApplyStoredPoint(text, ref, page);
    case 0xA00:
    case 0xB00:
        return EditApplyStoredCableOrTerminal(text, ref, page);
    case 0xC00:
    case 0xD00:
    case 0xE00:
        return EditApplyStoredDevice(text, ref, page);
    default:
        return kMessageUnknownSymbolKind;
    }
}

namespace {

// Every label field item of the page's objects, with the object that holds it.
template <class Visit> void ForEachFieldItem(GraphicRecord* g, Visit visit) {
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        uint32_t block = e->offset;
        for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item))
            if (ItemCode(item) >= 0xC1 && ItemCode(item) <= 0xCF && ItemSize(item) >= sizeof(FieldItemHead))
                visit(e, item);
    }
}

// A field whose text could not be assigned kept as a remark: the object and its item both change kind, so that the
// page file stores it as one.
void FieldMakeRemark(ObjectEntry* e, uint8_t* item) {
    if (ObjStatusKind(e->status) == ItemCode(item)) e->status = (e->status & ~kStatusKindMask) | kFieldRemark;
    ItemSetU16(item, 0, kFieldRemark);
}

enum class CheckPass { DesignationsAndPlcPoints, InterruptionPoints };

// One label field in a pass of the designation check: nothing when the pass leaves it alone, else 0 when its text
// was assigned or the refusing message. The first pass names devices and PLC points; the second links interruption
// points and PLC cross points, which may find their partners on any page only once the first pass has run over all.
std::optional<int32_t> CheckFieldItem(CheckPass pass, uint16_t code, const ShortString& text, uint32_t ref,
                                      uint32_t page) {
    uint32_t kind = SymRefGetKind(ref);
    uint32_t cls = kind & kSymClassMask, low = kind & 0xFF0;
    // A denotation the reference holds already was assigned before (by an earlier check, or when registered).
    if (code == kFieldDenotation && SymRefTextEquals(text, ref, 0)) return std::nullopt;
    if (pass == CheckPass::DesignationsAndPlcPoints) {
        if (code == kFieldDenotation && cls == kSymPlcPoint) return EditApplyPlcPoint(text, ref);
        if (code != kFieldDesignation) return std::nullopt;
        if (SymRefGetKen(ref) != 0 || (kind & kSymMain) || cls <= kSymInterruptIn) return std::nullopt;
        return EditApplyDesignation(text, ref, page, pro.bmk | kDesignationFlagCheck);
    }
    if (code == kFieldDenotation && cls == kSymInterruptIn && (low == kRefManualPoint || low == kRefPlcCrossPoint))
        return EditApplyDenotation(text, ref);
    if (code == kFieldPosition && cls == kSymInterruptIn) {
        ShortString first;
        first.length = 0;
        SymRefGetText(first, ref, 0);
        if (first.length != 0) return std::nullopt;
        ShortString position = text;
        return EditApplyLgeField(position, ref, page, pro.bmk | kDesignationFlagCheck);
    }
    return std::nullopt;
}

} // namespace

// ---- The error report

void ReportBegin(const std::string& package) {
    std::filesystem::path path(package);
    while (!path.empty() && !path.has_filename())
        path = path.parent_path();
    gReportFolder = path.parent_path().string();
    gReportErrors = 0;
    TextReportBegin(gReportFolder);
    TextReportAddLine(ShortStringFrom(path.filename().string(), 63));
    TextReportAddLine(ShortString{});
}

void ReportEnd() {
    if (gReportErrors == 0) return;
    ShortString name;
    name.length = 0;
    GetFileDialogText(name, 10, 15);
    if (TextReportWrite(name) != 0) return;
    ShortString folder = ShortStringFrom(std::filesystem::path(gReportFolder).filename().string());
    ShortString count = ShortStringFrom(" ");
    PStringAppend(count, PStringFromInt(gReportErrors));
    AlertMessage(kMessageErrorsFound, &folder, &count);
    if (ReportOpenFile) ReportOpenFile(name);
}

void ReportPage(int32_t number, OSStatusCode status) {
    if (status != kStatusOK) ++gReportErrors;
    TextReportAddLine(Template(status != kStatusOK ? kLineTrashed : kLineOK, number));
}

void ReportMessage(const ShortString& text, uint32_t page, int32_t message) {
    if (message == kMessageDesignationNotDeletable) return;
    ++gReportErrors;
    ShortString line = Template(kLineErrorPage, PgeGetNumber(page));
    PStringAppend(line, MessageLine(message, text));
    TextReportAddLine(line);
}

void ReportSymbolMessage(const ShortString& text, uint32_t ref, int32_t message) {
    ++gReportErrors;
    ShortString line = Template(kLineErrorPath, SymRefGetLage(ref));
    PStringAppend(line, MessageLine(message, text));
    TextReportAddLine(line);
}

int32_t ReportErrorCount() {
    return gReportErrors;
}

// ---- Pages registered afresh

uint32_t ProjectAddPage(GraphicRecord* g) {
    if (!g) return 0;
    uint32_t page = PgeAddForView(g, 0);
    if (page == 0) return 0;
    PgeMapSet(uint32_t(g->pageNumber), page);
    PageRecheck(g);
    return page;
}

void PageRecheck(GraphicRecord* g) {
    if (!g || g->owner < 1) return;
    uint32_t page = uint32_t(g->owner);
    g->selCount = 0;
    g->selIndex = 0;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        e->status &= ~kStatusSelected;
        switch (ObjStatusKind(e->status)) {
        case kKindBegSymbol:
            GraphicRegisterSymbol(g, e);
            if (ObjectEntry* again = ObjIndexEntry(g, i)) SymbolRefreshFields(g, again);
            break;
        case kKindLogo:
            DocSetLogoItems(g, e);
            break;
        default:
            break;
        }
    }
    // The page's texts and its "=" and "+" names come back from its page fields before the designations are
    // assigned, which take the page's names.
    PageTakeFieldTexts(g, true);
    // The designations the fields show are assigned again; a refusal goes into the report.
    ForEachFieldItem(g, [&](ObjectEntry*, uint8_t* item) {
        if (ItemCode(item) != kFieldDesignation) return;
        uint32_t ref = ItemU32(item, 24);
        ShortString text = ItemShortString(item, sizeof(FieldItemHead));
        if (ref < 1 || ref > SymRefCount() || text.length == 0) return;
        if (int32_t refused = ApplyStoredDesignation(text, ref, page)) ReportSymbolMessage(text, ref, refused);
    });
    PageRecheckLists(g);
    SymRefLinkPageDevices(g);
    PgeRelinkForwardRefs(page);
}

namespace {

// After the reference tables were built again from the pages: the cabinet lists too, one per location, in the
// editions that keep them. Whether they were.
bool RebuildCabinetLists() {
    if (!pro.boxData) return false;
    CabResetAndBuild();
    return true;
}

} // namespace

OSStatusCode ProjectRebuildPage(const std::string& package, int32_t number) {
    OSStatusCode status = kStatusOK;
    GraphicRecord* g = PageReadNumber(package, number, status);
    if (!g) return status;
    uint32_t page = PgeAddForView(g, 0);
    if (page == 0) {
        GraphicDispose(g);
        return kStatusWriteError;
    }
    PgeMapSet(uint32_t(number), page);
    PageRecheck(g);
    status = DocWritePage(package, g, number);
    if (status == kStatusOK) PgeSetFileNumber(page, int16_t(number));
    PgeDisposeView(page);
    return status;
}

OSStatusCode ProjectRebuildFromPages(const std::string& package) {
    PgeMapRebuild();
    std::vector<int32_t> numbers;
    for (int32_t n = 1; n <= kLastPageNumber; ++n)
        if (PgeMapGet(uint32_t(n))) numbers.push_back(n);
    ProjectCloseWindows();
    ProDisposeTables();
    ProCreateTables();
    PgeMapClear();
    ProgressOpen(int(numbers.size()), kProgressRestore);
    OSStatusCode status = kStatusOK;
    for (int32_t n : numbers) {
        status = ProjectRebuildPage(package, n);
        if (status == kStatusOK) status = ProWriteMain(package);
        ProgressIncrement();
    }
    // The cabinet lists are built again from the references the pages registered, and the index keeps them.
    if (RebuildCabinetLists() && status == kStatusOK && !numbers.empty()) status = ProWriteMain(package);
    ProgressClose();
    return status;
}

namespace {
// Set when a check assigned a designation or changed a field: every page is written again afterwards.
bool ProjectChangedFlag = false;
} // namespace

bool ProjectCheckDesignations(const std::string& package, uint32_t options) {
    ProjectChangedFlag = false;
    std::vector<int32_t> numbers;
    for (int32_t n = 1; n <= kLastPageNumber; ++n)
        if (PgeMapGet(uint32_t(n))) numbers.push_back(n);
    ProgressOpen(int(numbers.size()) * 2, kProgressCheck);
    for (CheckPass pass : {CheckPass::DesignationsAndPlcPoints, CheckPass::InterruptionPoints}) {
        for (int32_t n : numbers) {
            uint32_t page = PgeMapGet(uint32_t(n));
            int32_t file = PgeGetFileNumber(page) > 0 ? PgeGetFileNumber(page) : n;
            OSStatusCode status = kStatusOK;
            if (GraphicRecord* g = PageReadNumber(package, file, status)) {
                g->owner = int32_t(page);
                bool remarks = false;
                ForEachFieldItem(g, [&](ObjectEntry* e, uint8_t* item) {
                    uint32_t ref = ItemU32(item, 24);
                    ShortString text = ItemShortString(item, sizeof(FieldItemHead));
                    if (ref < 1 || ref > SymRefCount() || text.length == 0) return;
                    std::optional<int32_t> refused = CheckFieldItem(pass, ItemCode(item), text, ref, page);
                    if (!refused) return;
                    if (*refused == 0) {
                        ProjectChangedFlag = true;
                    } else if (options & kCheckRemarkUnassigned) {
                        FieldMakeRemark(e, item);
                        remarks = true;
                    } else {
                        ReportSymbolMessage(text, ref, *refused);
                    }
                });
                if (remarks) {
                    ProjectChangedFlag = true;
                    static_cast<void>(DocWritePage(package, g, file));
                }
                GraphicDispose(g);
            }
            ProgressIncrement();
        }
    }
    SymRefRelinkAllPages();
    ProgressClose();
    return ProjectChangedFlag;
}

OSStatusCode ProjectRewritePages(const std::string& package, uint32_t modifiers) {
    OSStatusCode result = kStatusOK;
    std::vector<int32_t> numbers;
    for (int32_t n = 1; n <= kLastPageNumber; ++n)
        if (PgeMapGet(uint32_t(n))) numbers.push_back(n);
    ProgressOpen(int(numbers.size()), kProgressSave);
    for (int32_t n : numbers) {
        uint32_t page = PgeMapGet(uint32_t(n));
        int32_t file = PgeGetFileNumber(page) > 0 ? PgeGetFileNumber(page) : n;
        OSStatusCode status = kStatusOK;
        GraphicRecord* g = PageReadNumber(package, file, status);
        if (!g) {
            ShortString number = PStringFromInt(n);
            ShortString spaced = ShortStringFrom(" ");
            PStringAppend(spaced, number);
            PageRecord r;
            if (PgeGet(page, r)) {
                PgeDeleteSymRefs(page);
                r.number = 0;
                r.state = uint16_t((r.state & ~kPageUsed) | 0x8000);
                PgePut(page, r);
            }
            PageFileRemove(package, file);
            ReportMessage(spaced, page, kMessagePageDeleted);
        } else {
            g->owner = int32_t(page);
            GraphicRefreshFields(g);
            if (modifiers & kSaveShiftKey) {
                // Shift cleans the pages up: what lies wholly outside the sheet goes, counted with the objects the
                // reading of pages left out.
                int32_t before = GraphicRemovedObjectCount;
                GraphicRemoveOutside(g);
                GraphicCompact(g);
                ImportErrorCount += uint32_t(GraphicRemovedObjectCount - before);
            }
            OSStatusCode written = DocWritePage(package, g, n);
            if (written == kStatusOK)
                PgeSetFileNumber(page, int16_t(n));
            else if (result == kStatusOK)
                result = written;
            GraphicDispose(g);
        }
        ProgressIncrement();
    }
    PgeMapRebuild();
    OSStatusCode index = ProWriteMain(package);
    if (index == kStatusOK)
        ProMarkSaved();
    else if (result == kStatusOK)
        result = index;
    ProgressClose();
    return result;
}

void ProjectCheckAfterImport(const std::string& package, uint32_t options) {
    if (!(options & kCheckAfterDXFImport)) return;
    ReportBegin(package);
    if (ProjectCheckDesignations(package, options)) ProjectRewritePages(package, 0);
    ReportEnd();
    TextReportEnd();
}

void ProjectCheckAfterSVG(const std::string& package) {
    if (ProjectCheckDesignations(package, 0)) ProjectRewritePages(package, 0);
}

// ---- The commands

void ProjectRebuild(const std::string& package) {
    if (!AlertAsk(2, kAlertRebuild, nullptr, nullptr)) return;
    uint32_t modifiers = ProjectSaveModifiers();
    ReportBegin(package);
    if (ProjectRebuildFromPages(package) == kStatusOK && ProjectCheckDesignations(package, 0))
        ProjectRewritePages(package, modifiers);
    ReportEnd();
    TextReportEnd();
    static_cast<void>(ProjectOpenWindow(package));
}

void ProjectRebuildCommand(Win* window) {
    if (ProjectEndEditing(window) != 0 || !ProjectWindow || pro.url.empty()) return;
    ProjectRebuild(pro.url);
}

int ProjectRestoreFromFiles(const std::string& package) {
    ProgressOpen(0, kProgressRestore);
    int stopped = 0;
    for (int32_t n = 1; n <= kLastPageNumber && !stopped; ++n) {
        std::string file = PagePath(package, n);
        std::error_code error;
        if (std::filesystem::exists(file, error)) {
            OSStatusCode status = ProjectRebuildPage(package, n);
            if (status != kStatusOK) {
                MoveToTrash(file);
            } else {
                static_cast<void>(ProWriteMain(package));
            }
            ReportPage(n, status);
        }
        // Holding the Command key asks whether to stop.
        if ((WinGetModifiers() & WinModCommand) && AlertConfirm(kAlertStopOperation)) stopped = 1;
    }
    PgeMapRebuild();
    if (!stopped && RebuildCabinetLists()) static_cast<void>(ProWriteMain(package));
    // The largest page number rises to the class that holds the highest page found.
    MaxPagesApply();
    ProgressClose();
    return stopped;
}

void ProjectRestore(const std::string& package) {
    ReportBegin(package);
    if (ProjectRestoreFromFiles(package) == 0) {
        if (ProjectCheckDesignations(package, 0)) ProjectRewritePages(package, 0);
        static_cast<void>(ProjectOpenWindow(package));
    } else {
        ProjectDispose();
    }
    ReportEnd();
    TextReportEnd();
}

void ProjectRestoreChoose(const std::string& package) {
    if (package.empty()) return;
    std::string extension = FileNameExtension(package);
    if (extension != "vrf") {
        AlertFileError(package, kMessageOpenError, 10);
        return;
    }
    if (!AlertAsk(2, kAlertRebuild, nullptr, nullptr)) return;
    ProjectPrepare(package);
    ProjectRestore(pro.url);
}

void FileRestoreCommand() {
    // The item is offered without any window too: the restore of a chosen package needs none.
    Win* front = FrontDocumentWindow();
    uint32_t kind = GetWindowKind(front);
    if (!(pro.flags & kProWindowOpen)) {
        ProjectRestoreChoose(PanelOpenFile("", 113));
    } else if (kind >= kWindowSchematic && kind <= kWindowCabinet) {
        ProjectRebuildCommand(front);
    }
    MenuUpdateFront();
}
