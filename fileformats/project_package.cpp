// Project packages: opening the index with its repairs, and saving the index.
#include "fileformats/project_package.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/contact_slots.h"
#include "core/dates.h"
#include "core/debug.h"
#include "core/device_tags.h"
#include "core/file_services.h"
#include "core/graphic_record.h"
#include "core/names.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "fileformats/file_header.h"
#include "fileformats/package_journal.h"
#include "fileformats/page_file.h"
#include "fileformats/project_index.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "render/fields.h"
#include "render/pdf_pages.h"
#include "render/render_state.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/progress_window.h"

namespace {

// The names the opening and saving of a package give to steps of the project tables.
uint32_t AnlAddNamed(const ShortString& name) {
    return AnlAppend(name);
}
uint32_t OrtAddNamed(const ShortString& name) {
    return OrtAppend(name);
}
void PgeDropEmpty() {
    PgeDropUnnumbered();
}
void ProRecountTypes() {
    TypRecount();
}
int32_t ProFoldEditingTime() {
    return ProTimeFold();
}
void PgeReleasePDF(uint32_t i) {
    PgeReleasePreview(i);
}
void ProjectSetLocation(const std::string& url) {
    pro.url = url;
}

// The page's number, dates and index into its drawing record (PgeCopyToGraphic, as the page files are written);
// nothing when either is missing.
void PgeCopyToView(uint32_t i, GraphicRecord* g) {
    PageRecord r;
    if (!g || !PgeGet(i, r)) return;
    g->pageNumber = r.number;
    g->createDate = r.create;
    g->modifyDate = r.modify;
    g->owner = int32_t(i);
}

bool gFieldCodeConversion = true;
ShortString SaveLog;

constexpr uint16_t kPageChanges = 0x0E00;
constexpr uint16_t kPageRemoved = 0x8000;
// "This schematic is incorrect, it must be corrected!": a package left between two versions.
constexpr int32_t kMessageIncompletePackage = 4100;
// Progress window titles.
constexpr int32_t kProgressSavePreview = 9;
constexpr int32_t kProgressSaveSchematic = 33;

void SaveLogAppend(const ShortString& name, const char* error) {
    if (SaveLog.length >= 230) return;
    PStringAppend(SaveLog, name);
    PStringAppend(SaveLog, error);
    PStringAppend(SaveLog, "\r");
}

// What a save does with a page that keeps a number.
enum class PageStage : uint8_t {
    Keep,  // its file stays as it is, under its name
    Write, // its drawing is written to a new file
    Carry, // its file takes the name of its new number, unchanged
};

struct PagePlan {
    uint32_t index;
    int16_t number;
    int16_t file;
    PageStage stage;
    bool written; // the drawing was staged: its change flags are cleared once the save is committed
};

// The folder that holds the item at `path` (a path without trailing slashes).
std::string ParentFolder(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, std::max<size_t>(slash, 1));
}

std::string InPackage(const std::string& folder, std::string_view name) {
    return PackageEntryPath(folder, name);
}

std::string StagedPagePath(const std::string& folder, int16_t number) {
    return InPackage(folder, PackageStagedName(ShortStringView(PageFileName(number))));
}

// A page changed since it was last written: edited, or holding changes of another kind (0x0E00).
bool PageChanged(uint32_t i) {
    return (PgeGetFlags(i) & kPageChanges) != 0;
}

// Writes the drawing of a page to the staged name of its page number and flushes it. 0 or the writer's code.
OSStatusCode StagePageWrite(const std::string& folder, uint32_t i) {
    PageRecord r;
    PgeGet(i, r);
    GraphicRecord* g = PgeGetView(i);
    PgeCopyToView(i, g);
    GraphicRefreshFields(g);
    std::string path = StagedPagePath(folder, r.number);
    int32_t fd = path.empty()
                     ? -1
                     : FileIOCreateFresh(path, InPackage(folder, ShortStringView(PageFileName(r.number))), kFileMode);
    if (fd < 0) return kStatusCannotCreate;
    OSStatusCode status = DocWriteOpenFile(fd, g);
    if (status == kStatusOK && FileIOSync(fd) != 0) status = kStatusSectionNotWritten;
    if (FileIOClose(fd) != 0 && status == kStatusOK) status = kStatusSectionNotWritten;
    if (status != kStatusOK) FilesRemove(path);
    return status;
}

// Gives the file of a renumbered page the staged name of its new number: a second name of the same file, or a copy
// where the file system cannot link. The file under its old name stays untouched until the save is committed.
bool StagePageCarry(const std::string& folder, int16_t file, int16_t number) {
    std::string from = InPackage(folder, ShortStringView(PageFileName(file)));
    std::string to = StagedPagePath(folder, number);
    if (from.empty() || to.empty() || FilesKindOf(from) != FileKind::File) return false;
    int err = FilesRemove(to);
    if (err != 0 && err != ENOENT) return false;
    if (FilesLink(from, to) == 0) return true;
    std::vector<uint8_t> bytes;
    if (FilesReadAll(from, bytes) != 0) return false;
    int32_t fd = FileIOCreateFresh(to, from, kFileMode);
    if (fd < 0) return false;
    bool ok = FileIOWrite(fd, bytes.data(), int64_t(bytes.size())) == int64_t(bytes.size()) && FileIOSync(fd) == 0;
    ok = FileIOClose(fd) == 0 && ok;
    if (!ok) FilesRemove(to);
    return ok;
}

// Writes main.vrm of the project as it will be after the save to its staged name and flushes it.
OSStatusCode StageIndex(const std::string& folder) {
    std::string path = InPackage(folder, PackageStagedName(kProjectIndexName));
    int32_t fd = path.empty() ? -1 : FileIOCreateFresh(path, InPackage(folder, kProjectIndexName), kFileMode);
    if (fd < 0) return kStatusCannotCreate;
    KeyWriter w;
    KeyWriterInit(w, fd, kProjectIndexRelease, kTextEncodingUTF8);
    OSStatusCode status = ProWriteFile(w);
    if (status == kStatusOK && FileIOSync(fd) != 0) status = kStatusSectionNotWritten;
    if (FileIOClose(fd) != 0 && status == kStatusOK) status = kStatusSectionNotWritten;
    if (status != kStatusOK) FilesRemove(path);
    return status;
}

// The file of a page that never had one, staged under its number; a failure is logged.
OSStatusCode PageFileCreate(const std::string& folder, uint32_t i) {
    OSStatusCode status = StagePageWrite(folder, i);
    if (status != kStatusOK) SaveLogAppend(PageFileName(PgeGetNumber(i)), " create error");
    return status;
}

// The new file of a changed page, staged under its number (an edited page is dated today); a failure is logged.
OSStatusCode PageFileUpdate(const std::string& folder, uint32_t i) {
    if (PgeGetFlags(i) & kPageModified) PgeSetModify(i, DateGetToday());
    OSStatusCode status = StagePageWrite(folder, i);
    if (status != kStatusOK) SaveLogAppend(PageFileName(PgeGetNumber(i)), " update error");
    return status;
}

// The file of a renumbered page under the staged name of its new number; a failure is logged.
bool PageFileRename(const std::string& folder, int16_t from, int16_t to) {
    bool ok = StagePageCarry(folder, from, to);
    if (!ok) SaveLogAppend(PageFileName(from), " rename error");
    return ok;
}

// Create pass: every page that never had a file gets one.
OSStatusCode ProCreatePageFiles(const std::string& folder, bool keepGoing, std::vector<PagePlan>& plans) {
    for (PagePlan& plan : plans) {
        if (plan.file != 0) continue;
        // A new page without its drawing cannot get a file: nothing could be written for it.
        if (!PgeGetView(plan.index)) return kStatusCreatePageFile;
        OSStatusCode status = PageFileCreate(folder, plan.index);
        ProgressIncrement();
        if (status == kStatusOK)
            plan.stage = PageStage::Write;
        else if (!keepGoing)
            return kStatusCreatePageFile;
    }
    return kStatusOK;
}

// Update pass: every loaded page changed since it was written gets a new file.
OSStatusCode ProUpdatePageFiles(const std::string& folder, bool keepGoing, std::vector<PagePlan>& plans) {
    for (PagePlan& plan : plans) {
        if (plan.file == 0 || !PgeGetView(plan.index) || !PageChanged(plan.index)) continue;
        OSStatusCode status = PageFileUpdate(folder, plan.index);
        ProgressIncrement();
        if (status == kStatusOK)
            plan.stage = PageStage::Write;
        else if (!keepGoing)
            return kStatusUpdatePageFile;
    }
    return kStatusOK;
}

// Rename pass: the file of every renumbered page that was not written anew goes under its new number.
OSStatusCode ProRenamePageFiles(const std::string& folder, bool keepGoing, std::vector<PagePlan>& plans) {
    for (PagePlan& plan : plans) {
        if (plan.stage != PageStage::Keep || plan.file < 1 || plan.file == plan.number) continue;
        if (PageFileRename(folder, plan.file, plan.number))
            plan.stage = PageStage::Carry;
        else if (!keepGoing)
            return kStatusCannotRename;
    }
    return kStatusOK;
}

// Stages the new file of every page that needs one. Without keep-going the first failure ends the save with its
// code; with it the failure is logged and the page keeps its file (a renumbered page its old content under the new
// number when its drawing could not be written). Pages are written before files are renamed: a renumbered page
// whose drawing could not be written carries its old file instead.
OSStatusCode StagePages(const std::string& folder, bool keepGoing, std::vector<PagePlan>& plans) {
    for (uint32_t i = PgeCount(); i >= 1; --i) {
        PageRecord r;
        if (PgeGet(i, r) && r.number >= 1) plans.push_back({i, r.number, r.file, PageStage::Keep, false});
    }
    // Each page written draws its preview for its file: many of them (all pages renumbered) take long enough for
    // the progress window, which a save of a few pages never shows.
    int writes = 0;
    for (const PagePlan& plan : plans)
        writes += plan.file == 0 || (PgeGetView(plan.index) && PageChanged(plan.index));
    ProgressOpenAfterDelay(writes, kProgressSaveSchematic);
    OSStatusCode status = ProCreatePageFiles(folder, keepGoing, plans);
    if (status == kStatusOK) status = ProUpdatePageFiles(folder, keepGoing, plans);
    if (status == kStatusOK) status = ProRenamePageFiles(folder, keepGoing, plans);
    for (PagePlan& plan : plans)
        plan.written = plan.stage == PageStage::Write;
    return status;
}

// A page that keeps its file holds its name: a staged page whose new number is that name gives up its new file
// (its old one stays where it is), which may in turn hold another name. Only keep-going saves get here with pages
// that failed.
void DropBlockedStages(const std::string& folder, std::vector<PagePlan>& plans) {
    for (bool changed = true; changed;) {
        changed = false;
        for (PagePlan& plan : plans) {
            if (plan.stage == PageStage::Keep || plan.number == plan.file) continue;
            bool blocked = false;
            for (const PagePlan& other : plans)
                blocked = blocked || (other.stage == PageStage::Keep && other.file == plan.number);
            if (!blocked) continue;
            FilesRemove(StagedPagePath(folder, plan.number));
            SaveLogAppend(PageFileName(plan.number), plan.written ? " update error" : " rename error");
            plan.stage = PageStage::Keep;
            plan.written = false;
            changed = true;
        }
    }
}

// The page file of that number goes when the save is committed, unless a page keeps it or it goes already.
void PageFileDelete(std::vector<PackageSaveStep>& steps, std::vector<bool>& kept, int16_t file) {
    if (file < 1 || kept[size_t(file)]) return;
    kept[size_t(file)] = true;
    steps.push_back({true, std::string(ShortStringView(PageFileName(file)))});
}

// Delete pass: the files of removed pages go.
void ProDeletePageFiles(std::vector<PackageSaveStep>& steps, std::vector<bool>& kept) {
    for (uint32_t i = PgeCount(); i >= 1; --i) {
        PageRecord r;
        if (PgeGet(i, r) && r.number == 0 && (r.state & kPageRemoved)) PageFileDelete(steps, kept, r.file);
    }
}

// The journal of the save: every staged page renamed onto its number, the files that no page keeps removed, and
// main.vrm last.
std::vector<PackageSaveStep> SaveSteps(const std::vector<PagePlan>& plans) {
    std::vector<PackageSaveStep> steps;
    std::vector<bool> kept(size_t(INT16_MAX) + 1, false);
    for (const PagePlan& plan : plans) {
        if (plan.stage != PageStage::Keep) {
            steps.push_back({false, std::string(ShortStringView(PageFileName(plan.number)))});
            kept[size_t(plan.number)] = true;
        } else if (plan.file >= 1) {
            kept[size_t(plan.file)] = true;
        }
    }
    for (const PagePlan& plan : plans)
        if (plan.stage != PageStage::Keep) PageFileDelete(steps, kept, plan.file);
    ProDeletePageFiles(steps, kept);
    steps.push_back({false, kProjectIndexName});
    return steps;
}

void LogFailedStep(const PackageSaveStep& step) {
    SaveLogAppend(ShortStringFrom(step.name), step.remove ? " delete error" : " rename error");
}

// The records after a committed save: every staged page is named by its number, written pages are clean and give
// up their cached preview and, when nothing else keeps it, their drawing; removed pages are dropped.
void ApplyToRecords(const std::vector<PagePlan>& plans) {
    for (const PagePlan& plan : plans) {
        if (plan.stage == PageStage::Keep) continue;
        PgeSetFileNumber(plan.index, plan.number);
        if (!plan.written) continue;
        PgeClearFlags(plan.index, kPageChanges);
        PgeReleasePDF(plan.index);
        PgeDisposeViewIfIdle(plan.index);
    }
    for (uint32_t i = PgeCount(); i >= 1; --i) {
        PageRecord r;
        if (PgeGet(i, r) && r.number == 0 && r.file > 0 && (r.state & kPageRemoved)) PgeRemoveRecord(i);
    }
}

} // namespace

OSStatusCode ProSavePackage(const std::string& folder, uint32_t modifiers) {
    SaveLog = ShortString{};
    // A package that holds a save which could not be completed is never written in place.
    if (pro.flags & kProReadOnly) {
        PStringAppend(SaveLog, "read-only: incomplete package\r");
        return kStatusCannotRename;
    }
    ProFoldEditingTime();
    bool keepGoing = (modifiers & kSaveKeepGoingMask) != 0;
    // A save interrupted earlier is completed first, so that this one starts from whole files. A journal that
    // cannot be read was set aside: this save goes on and writes the pages it changes.
    int recovered = PackageRecover(folder);
    if (recovered < 0) {
        PStringAppend(SaveLog, "journal error\r");
        return kStatusCannotRename;
    }
    if (recovered > 0) PStringAppend(SaveLog, "damaged journal set aside\r");
    std::vector<PagePlan> plans;
    OSStatusCode status = StagePages(folder, keepGoing, plans);
    ProgressClose();
    if (status == kStatusOK) {
        DropBlockedStages(folder, plans);
        status = StageIndex(folder);
        if (status != kStatusOK) PStringAppend(SaveLog, "main.vrm write error\r");
    }
    // The commit point: up to here the package holds its old files and staged ones, which a failure removes.
    std::vector<PackageSaveStep> steps;
    if (status == kStatusOK) {
        steps = SaveSteps(plans);
        if (PackageJournalCommit(folder, steps) != 0) {
            PStringAppend(SaveLog, "journal write error\r");
            status = kStatusCannotCreate;
        }
    }
    if (status != kStatusOK) {
        PackageDiscardStaged(folder);
    } else {
        // From here the save is made: a step that fails now stays in the journal, which the next save or open
        // completes; the failure is still reported.
        status = PackageJournalApply(folder, steps, LogFailedStep);
        ApplyToRecords(plans);
        pro.flags |= kProPreviewDue;
        if (status == kStatusOK) URLTouch(folder);
    }
    PgeMapRebuild();
    if (SaveLog.length) DebugMessage(SaveLog);
    return status;
}

bool FieldCodeConversion() {
    return gFieldCodeConversion;
}

void FieldCodeConversionSet(bool on) {
    gFieldCodeConversion = on;
}

OSStatusCode ProReadIndex(const std::string& package) {
    return ProOpenMain(package);
}

OSStatusCode ProOpenMain(const std::string& folder) {
    // An interrupted save is completed or undone before anything is read; a package that cannot be brought to a
    // whole version is still read as it stands. What saves under a new name into the same folder left behind when
    // they were cut short goes too.
    // A journal that could not be read was set aside: the user is told. One that could not be completed leaves
    // the package a mix of the old and the new version: the user is told that the schematic must be saved under
    // a new name, and the project is opened read-only.
    int recovered = PackageRecover(folder);
    if (recovered > 0)
        AlertFileErrorText(folder, 5120, kStatusFileDamaged, ShortStringFrom(kPackageJournalName));
    else if (recovered < 0)
        AlertShowMessage(kMessageIncompletePackage);
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    PackageSweepSaveLeftovers(ParentFolder(path));
    // A package whose committed save could not be carried out shows the version that save made: its index (and,
    // through the page reader, its pages) come from the staged files the journal names.
    std::string indexName = recovered < 0 ? PackageCommittedName(folder, kProjectIndexName) : kProjectIndexName;
    int32_t fd = FolderOpenFile(folder, ShortStringFrom(indexName), kFileReadOnly);
    if (fd < 0) {
        AlertFileErrorText(folder, 5120, kStatusCannotOpen, ShortStringFrom(kProjectIndexName));
        return kStatusCannotOpen;
    }
    FileHeader header;
    uint32_t version = FileReadHeader(fd, header);
    uint32_t type = 0;
    std::memcpy(&type, header + 4, 4);
    // An index of another version cannot be opened; a file that is there but is no index at all is told as
    // unreadable, not as missing.
    OSStatusCode status = version == kFileVersionText ? ProReadFile(fd)
                          : type == kFileTypeProject  ? kStatusCannotOpen
                                                      : kStatusFileDamaged;
    FileClose(fd);
    if (status == kStatusOK) {
        ProReadFinish();
        if (recovered < 0) pro.flags |= kProReadOnly;
    } else {
        AlertFileErrorText(folder, 5120, status, ShortStringFrom(kProjectIndexName));
    }
    return status;
}

namespace {

bool IsOldInterruptionPoint(const SymRef& s) {
    return (s.kind & 0xF7F) == 0x100;
}

// The one-by-one form of ProKeepPartnerNames, for tables the batch does not take.
void KeepPartnerNamesOneByOne() {
    uint32_t refs = SymRefCount();
    for (uint32_t i = 1; i <= refs; ++i) {
        SymRef s;
        if (!SymRefGetRecord(i, s) || !IsOldInterruptionPoint(s)) continue;
        SymRefSetKind(i, 0x100);
        if (s.kenRef) {
            ShortString name;
            KenGetNameAt(KenGetNameOffset(s.kenRef), name);
            SymRefSetText(name, i, 0);
            KenDeleteIfUnused(s.kenRef);
            SymRefGetRecord(i, s);
            s.kenRef = 0;
            SymRefPut(i, s);
        }
    }
}

} // namespace

void ProKeepPartnerNames() {
    // Interruption points of older packages hold a device tag named after their partner: the name becomes text 0
    // of the point and the tag is released. Done as one batch (one rebuild of each text table, one walk over the
    // references) so that opening a package of thousands of pages stays linear. A point whose tag slot is free
    // (damaged tables) goes the one-by-one way, whose result depends on the order of the releases.
    uint32_t refs = SymRefCount();
    std::vector<uint32_t> points;
    for (uint32_t i = 1; i <= refs; ++i) {
        SymRef s;
        if (!SymRefGetRecord(i, s) || !IsOldInterruptionPoint(s)) continue;
        if (s.kenRef && KenGetKind(s.kenRef) == 0) {
            KeepPartnerNamesOneByOne();
            return;
        }
        points.push_back(i);
    }
    std::vector<SymRefText> names;
    std::vector<uint32_t> tags;
    for (uint32_t i : points) {
        SymRefSetKind(i, 0x100);
        uint32_t tag = SymRefGetKen(i);
        if (!tag) continue;
        ShortString name;
        KenGetNameAt(KenGetNameOffset(tag), name);
        names.push_back({i, 0, name});
        tags.push_back(tag);
    }
    SymRefSetTextMany(names);
    KenDeleteIfUnusedMany(tags);
    for (const SymRefText& t : names) {
        SymRef s;
        SymRefGetRecord(t.ref, s);
        s.kenRef = 0;
        SymRefPut(t.ref, s);
    }
}

void ProReadFinish() {
    // Device-tag uses are counted again from the references; a reference to a tag that does not exist loses it.
    uint32_t tags = KenCount();
    for (uint32_t k = 1; k <= tags; ++k) {
        KenRecord r;
        if (KenGetRecord(k, r)) {
            r.used = 0;
            KenPut(k, r);
        }
    }
    uint32_t refs = SymRefCount();
    for (uint32_t i = 1; i <= refs; ++i) {
        SymRef s;
        if (!SymRefGetRecord(i, s) || s.kenRef == 0) continue;
        KenRecord k;
        if (KenGetRecord(s.kenRef, k) && k.offset >= 1) {
            KenRetain(s.kenRef);
        } else {
            s.kenRef = 0;
            SymRefPut(i, s);
        }
    }
    // Contact links.
    uint32_t slots = QueCount();
    for (uint32_t q = 1; q <= slots; ++q) {
        QueRecord r;
        if (QueGetRecord(q, r) && r.symVer != 0) SymRefSetLink(r.symVer, q);
    }
    if (FieldCodeConversion()) ProKeepPartnerNames();
    if (AnlCount() == 0) {
        ShortString label;
        GetFieldLabel(label, 184, 42);
        AnlAddNamed(label);
    }
    if (OrtCount() == 0) {
        ShortString label;
        GetFieldLabel(label, 184, 43);
        OrtAddNamed(label);
    }
    PgeDropEmpty();
    PgeMapRebuild();
    ProRecountTypes();
}

OSStatusCode ProSaveIndex(const std::string& folder) {
    PgeMapRebuild();
    OSStatusCode status = ProWriteMain(folder);
    if (status == kStatusOK) pro.flags |= kProPreviewDue;
    return status;
}

namespace {

// What writing a page under a new name changes in its record, kept so that a save that fails leaves the record as
// it was: the page is then saved by the next save like any other changed page.
struct SaveAsRecordBefore {
    uint32_t index;
    uint32_t create;
    uint32_t modify;
    ShortString indexText;
};

// Writes one page into a package being saved under a new name.
OSStatusCode DocWriteNewPage(const std::string& folder, uint32_t i, GraphicRecord* g,
                             std::vector<SaveAsRecordBefore>& before) {
    PageRecord r;
    PgeGet(i, r);
    SaveAsRecordBefore was{i, r.create, r.modify, {}};
    PgeGetText(was.indexText, i, 1);
    before.push_back(was);
    PackedDate today = DateGetToday();
    PgeSetCreate(i, today);
    PgeSetModify(i, today);
    PgeSetText(ShortStringFrom("-"), i, 1);
    g->pageNumber = r.number;
    g->createDate = today;
    g->modifyDate = today;
    g->owner = int32_t(i);
    GraphicRefreshFields(g);
    return DocWritePage(folder, g, r.number);
}

// The records after the new package took its place (`ProSaveAsFixPages`): every page is named by its number and
// clean, the drawings written from memory are let go unless a window shows them, removed pages are dropped.
void ProSaveAsFixPages(const std::vector<uint32_t>& writtenFromMemory) {
    for (uint32_t i : writtenFromMemory)
        PgeDisposeViewIfIdle(i);
    for (uint32_t i = PgeCount(); i >= 1; --i) {
        PageRecord r;
        if (!PgeGet(i, r)) continue;
        if (r.state & kPageRemoved) {
            PgeRemoveRecord(i);
            continue;
        }
        PgeSetFileNumber(i, r.number);
        PgeClearFlags(i, kPageChanges);
    }
    PgeDropUnnumbered();
    PgeMapRebuild();
}

} // namespace

OSStatusCode ProSaveAs(const std::string& folder) {
    // The new package is written whole into a folder of its own beside the target and then takes the target's
    // place in one step: a package that is there stays as it was until then, and none of its files outlive it.
    // The page records keep naming the files of the current package, and the pages keep their change marks, until
    // the new package is in place: a save that fails on the way (a full disk) loses no edit.
    std::string target = folder;
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    PackageSweepSaveLeftovers(ParentFolder(target));
    FileKind there = FilesKindOf(target);
    std::string staging;
    OSStatusCode status = kStatusCreatePageFile;
    if ((there == FileKind::None || there == FileKind::Folder || there == FileKind::Link) &&
        PackageMakeStagingFolder(target, staging) == 0 && PackageMakeFolder(staging) == 0)
        status = kStatusOK;
    if (status == kStatusOK) {
        PackageMakeQuickLookFolder(staging);
        int pages = 0;
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            pages += PgeGetNumber(i) > 0;
        ProgressOpen(pages, kProgressSaveSchematic);
    }
    std::vector<SaveAsRecordBefore> before;
    std::vector<uint32_t> writtenFromMemory;
    const uint32_t flagsBefore = pro.flags;
    for (uint32_t i = PgeCount(); status == kStatusOK && i >= 1; --i) {
        PageRecord r;
        if (!PgeGet(i, r) || r.number <= 0) continue;
        if (GraphicRecord* g = PgeGetView(i)) {
            status = DocWriteNewPage(staging, i, g, before);
            if (status == kStatusOK) writtenFromMemory.push_back(i);
        } else if (r.file > 0) {
            GraphicRecord* g = GraphicCreatePage(uint16_t(r.number), uint16_t(r.format));
            if (!g) {
                status = kStatusWriteError;
                break;
            }
            g->owner = int32_t(i);
            status = DocReadPage(pro.url, g, r.file);
            if (status == kStatusOK) status = DocWriteNewPage(staging, i, g, before);
            GraphicDispose(g);
        }
        ProgressIncrement();
    }
    // The index is written with the records as they are: removed pages are empty slots in it, which opening drops.
    if (status == kStatusOK) status = ProSaveIndex(staging);
    if (status == kStatusOK && PackageSwapIn(staging, target) != 0) status = kStatusCannotRename;
    if (status != kStatusOK && !staging.empty()) FilesDeleteTree(staging);
    ProgressClose();
    if (status == kStatusOK) {
        ProSaveAsFixPages(writtenFromMemory);
        ProjectSetLocation(folder);
        pro.flags &= ~kProReadOnly;
    } else {
        for (const SaveAsRecordBefore& was : before) {
            PgeSetCreate(was.index, was.create);
            PgeSetModify(was.index, was.modify);
            PgeSetText(was.indexText, was.index, 1);
        }
        pro.flags = (pro.flags & ~kProPreviewDue) | (flagsBefore & kProPreviewDue);
        PgeMapRebuild();
        AlertFileError(folder, 1792, status);
    }
    return status;
}

void QuickLookFitPage(double w, double h, double W, double H, double& scale, double& tx, double& ty) {
    scale = h > 0 ? H / h : 1.0;
    tx = std::rint((W - w * scale) / 2);
    ty = std::rint((H - h * scale) / 2);
}

// The preview's media box: A4 upright, twice as wide when any used page is landscape.
static GfxRect QuickLookPageBox() {
    GfxRect box{0, 0, 596, 842};
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        if (PgeGetNumber(i) >= 1 && (PgeGetFormat(i) & 8)) box.w = 1192;
    return box;
}

OSStatusCode QuickLookWrite(const std::string& package) {
    return ProWriteQuickLookPreview(package);
}

OSStatusCode PackageWritePreview(const std::string& package) {
    return ProWriteQuickLookPreview(package);
}

OSStatusCode ProWriteQuickLookPreview(const std::string& folder) {
    constexpr uint32_t kPrefQuickLook = 0x400;
    if (!(prf.PrfAppOption & kPrefQuickLook)) {
        pro.flags &= ~kProPreviewDue;
        return kStatusOK;
    }
    GfxRect box = QuickLookPageBox();
    // The preview goes only into a folder of the package itself: a "QuickLook" that is a link (or no folder at
    // all) is refused, so that nothing is written wherever the link leads.
    PackageMakeQuickLookFolder(folder);
    std::string quickLook = InPackage(folder, "QuickLook");
    if (quickLook.empty() || FilesKindOf(quickLook) != FileKind::Folder) {
        DebugMessage(ShortStringFrom("QuickLook is not a folder of the package: no preview written"));
        pro.flags &= ~kProPreviewDue;
        return kStatusCreatePageFile;
    }
    // Every page is drawn straight into the preview at its scale, as its own preview is drawn into its page file,
    // with no document of its own in between. The preview shows the pages as saved: a page in memory without
    // unsaved changes is drawn from its drawing, any other from its page file, read into a record of its own that
    // knows its page record (its number, dates and texts fill the title block's fields). A page that cannot be read
    // is left out. The progress window advances page by page, so that it stays drawn through a long project.
    int pages = 0;
    for (uint32_t n = 1; n <= 9999; ++n)
        pages += PgeMapGet(n) != 0;
    ProgressOpen(pages, kProgressSavePreview);
    GfxContext* ctx = GfxPDFContextCreateFile(quickLook + "/Preview.pdf", box, GfxPDFInfo{});
    bool written = false;
    if (ctx) {
        {
            RenderPassScope pass(ctx);
            for (uint32_t n = 1; n <= 9999; ++n) {
                uint32_t i = PgeMapGet(n);
                if (i == 0) continue;
                GraphicRecord* g = PageChanged(i) ? nullptr : PgeGetView(i);
                GraphicRecord* read = nullptr;
                if (!g && PgeGetFileNumber(i) > 0) {
                    read = GraphicCreatePage(uint16_t(PgeGetNumber(i)), uint16_t(PgeGetFormat(i)));
                    if (read) {
                        read->owner = int32_t(i);
                        if (DocReadPage(folder, read, PgeGetFileNumber(i)) == kStatusOK) g = read;
                    }
                }
                if (g) {
                    GfxRect media = PDFPageMediaBox(g);
                    double scale, tx, ty;
                    QuickLookFitPage(media.w, media.h, box.w, box.h, scale, tx, ty);
                    static_cast<void>(PDFDrawPage(g, box, float(scale), kModePdfPaper | kModeColor | kModeOutput));
                }
                if (read) GraphicDispose(read);
                ProgressIncrement();
            }
        }
        GfxPDFContextFinish(ctx, &written);
        GfxContextRelease(ctx);
    }
    ProgressClose();
    // A preview that could not be written (the disk full) stays due: closing the project tries it again.
    if (written) pro.flags &= ~kProPreviewDue;
    return written ? kStatusOK : kStatusCreatePageFile;
}
