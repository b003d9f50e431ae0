// Project packages: opening the index with its repairs, and saving the index.
#include "fileformats/project_package.h"

#include <cmath>
#include <vector>

#include "core/contact_slots.h"
#include "core/dates.h"
#include "core/device_tags.h"
#include "core/file_services.h"
#include "core/graphic_record.h"
#include "core/names.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "fileformats/file_header.h"
#include "fileformats/page_file.h"
#include "fileformats/project_index.h"
#include "platform/file_io.h"
#include "platform/gfx.h"
#include "platform/pdf.h"
#include "render/fields.h"
#include "shell/preferences.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/debug.h"
#include "ui/progress_window.h"

namespace {

bool gFieldCodeConversion = true;
ShortString gSaveLog;

constexpr uint16_t kPageChanges = 0x0E00;
constexpr uint16_t kPageRemoved = 0x8000;
// Progress window titles.
constexpr int32_t kProgressSavePreview = 9;
constexpr int32_t kProgressSaveSchematic = 33;

void SaveLogAppend(const ShortString& name, const char* error) {
    if (gSaveLog.length >= 230) return;
    PStringAppend(gSaveLog, name);
    PStringAppend(gSaveLog, error);
    PStringAppend(gSaveLog, "\r");
}

ShortString TempPageFileName(int32_t number) {
    ShortString name = ShortStringFrom("x");
    PStringAppend(name, PageFileName(number));
    return name;
}

// Writes the page of a record into the package under its page number, through a temporary file.
OSStatusCode PageFileWrite(const std::string& folder, uint32_t i, const char* error) {
    PageRecord r;
    PgeGet(i, r);
    GraphicRecord* g = PgeGetView(i);
    g->pageNumber = r.number;
    g->createDate = r.create;
    g->modifyDate = r.modify;
    g->owner = int32_t(i);
    GraphicRefreshFields(g);
    ShortString name = PageFileName(r.number);
    int32_t fd = FolderCreateFile(folder, name);
    OSStatusCode status = fd < 0 ? kStatusCreatePageFile : DocWriteOpenFile(fd, g);
    if (fd >= 0) {
        if (status != kStatusOK) FileIOAbandon(fd);
        if (FileClose(fd) != 0 && status == kStatusOK) status = kStatusSectionNotWritten;
    }
    if (status != kStatusOK) {
        SaveLogAppend(name, error);
        return status;
    }
    PgeSetFileNumber(i, r.number);
    PgeClearFlags(i, kPageChanges);
    PgeReleasePreview(i);
    PgeReleaseView(i);
    return kStatusOK;
}

OSStatusCode DeletePass(const std::string& folder, bool keepGoing) {
    for (uint32_t i = PgeCount(); i >= 1; --i) {
        PageRecord r;
        if (!PgeGet(i, r) || r.number != 0 || r.file <= 0 || !(r.state & kPageRemoved)) continue;
        ShortString name = PageFileName(r.file);
        int err = FolderRemoveFile(folder, name);
        if (err != 0 && FolderFileExists(folder, name)) {
            SaveLogAppend(name, " delete error");
            if (!keepGoing) return kStatusCannotDelete;
        }
        PgeDelete(i);
    }
    return kStatusOK;
}

OSStatusCode RenamePass(const std::string& folder, bool keepGoing) {
    struct Moved {
        int16_t file, number;
    };
    std::vector<Moved> moved;
    for (uint32_t i = PgeCount(); i >= 1; --i) {
        PageRecord r;
        if (!PgeGet(i, r) || r.file <= 0 || r.number <= 0 || r.number == r.file) continue;
        ShortString from = PageFileName(r.file);
        if (FolderRenameFile(folder, from, TempPageFileName(r.number)) != 0) {
            SaveLogAppend(from, " rename error");
            if (!keepGoing) {
                // Files moved aside so far go back to their names, so that every record still names its file.
                for (const Moved& m : moved)
                    FolderRenameFile(folder, TempPageFileName(m.number), PageFileName(m.file));
                return kStatusCannotRename;
            }
            continue;
        }
        moved.push_back({r.file, r.number});
    }
    for (uint32_t i = PgeCount(); i >= 1; --i) {
        PageRecord r;
        if (!PgeGet(i, r) || r.file <= 0 || r.number < 1 || r.number == r.file) continue;
        ShortString from = TempPageFileName(r.number);
        if (FolderRenameFile(folder, from, PageFileName(r.number)) != 0) {
            SaveLogAppend(from, " rename error");
            if (!keepGoing) return kStatusCannotRename;
        }
        PgeSetFileNumber(i, r.number);
    }
    return kStatusOK;
}

OSStatusCode CreatePass(const std::string& folder, bool keepGoing) {
    for (uint32_t i = PgeCount(); i >= 1; --i) {
        PageRecord r;
        if (!PgeGet(i, r) || r.number < 1 || r.file != 0) continue;
        // A new page without its drawing cannot get a file: nothing could be written for it.
        if (!PgeGetView(i)) return kStatusCreatePageFile;
        if (PageFileWrite(folder, i, " create error") != kStatusOK && !keepGoing) return kStatusCreatePageFile;
    }
    return kStatusOK;
}

OSStatusCode UpdatePass(const std::string& folder, bool keepGoing) {
    for (uint32_t i = PgeCount(); i >= 1; --i) {
        PageRecord r;
        if (!PgeGet(i, r) || r.number < 1 || r.file < 1 || !PgeGetView(i)) continue;
        if (r.state & kPageModified) PgeSetModify(i, DateGetToday());
        if (PageFileWrite(folder, i, " update error") != kStatusOK && !keepGoing) return kStatusUpdatePageFile;
    }
    return kStatusOK;
}

} // namespace

const ShortString& ProSaveLog() {
    return gSaveLog;
}

OSStatusCode ProSavePackage(const std::string& folder, uint32_t modifiers) {
    gSaveLog = ShortString{};
    ProTimeFold();
    bool keepGoing = (modifiers & kSaveKeepGoingMask) != 0;
    OSStatusCode status = DeletePass(folder, keepGoing);
    if (status == kStatusOK) status = RenamePass(folder, keepGoing);
    if (status == kStatusOK) status = CreatePass(folder, keepGoing);
    if (status == kStatusOK) status = UpdatePass(folder, keepGoing);
    if (status == kStatusOK) {
        status = ProWriteMain(folder);
        if (status == kStatusOK) {
            pro.flags |= kProPreviewDue;
            URLTouch(folder);
        } else {
            PStringAppend(gSaveLog, "main.vrm write error\r");
        }
    }
    PgeMapRebuild();
    if (gSaveLog.length) DebugMessage(gSaveLog);
    return status;
}

bool FieldCodeConversion() {
    return gFieldCodeConversion;
}

void FieldCodeConversionSet(bool on) {
    gFieldCodeConversion = on;
}

OSStatusCode ProOpenMain(const std::string& folder) {
    int32_t fd = FolderOpenFile(folder, ShortStringFrom(kProjectIndexName), kFileReadOnly);
    if (fd < 0) {
        AlertFileErrorText(folder, 5120, kStatusCannotOpen, ShortStringFrom(kProjectIndexName));
        return kStatusCannotOpen;
    }
    uint8_t header[kFileHeaderSize];
    OSStatusCode status = kStatusCannotOpen;
    if (FileReadHeader(fd, header) == kFileVersionText) status = ProReadFile(fd);
    FileClose(fd);
    if (status == kStatusOK)
        ProReadFinish();
    else
        AlertFileErrorText(folder, 5120, status, ShortStringFrom(kProjectIndexName));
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
        AnlAppend(label);
    }
    if (OrtCount() == 0) {
        ShortString label;
        GetFieldLabel(label, 184, 43);
        OrtAppend(label);
    }
    PgeDropUnnumbered();
    PgeMapRebuild();
    TypRecount();
}

OSStatusCode ProSaveIndex(const std::string& folder) {
    PgeMapRebuild();
    OSStatusCode status = ProWriteMain(folder);
    if (status == kStatusOK) pro.flags |= kProPreviewDue;
    return status;
}

namespace {

// Writes one page into a package being saved under a new name.
OSStatusCode DocWriteNewPage(const std::string& folder, uint32_t i, GraphicRecord* g) {
    PageRecord r;
    PgeGet(i, r);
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

} // namespace

OSStatusCode ProSaveAs(const std::string& folder) {
    OSStatusCode status = PackageMakeFolder(folder) == 0 ? kStatusOK : kStatusCreatePageFile;
    if (status == kStatusOK) {
        PackageMakeQuickLookFolder(folder);
        int pages = 0;
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            pages += PgeGetNumber(i) > 0;
        ProgressOpen(pages, kProgressSaveSchematic);
    }
    for (uint32_t i = PgeCount(); status == kStatusOK && i >= 1; --i) {
        PageRecord r;
        if (!PgeGet(i, r) || r.number <= 0) continue;
        if (GraphicRecord* g = PgeGetView(i)) {
            status = DocWriteNewPage(folder, i, g);
            if (status == kStatusOK) {
                PgeClearFlags(i, kPageChanges);
                PgeReleaseView(i);
            }
        } else if (r.file > 0) {
            GraphicRecord* g = GraphicCreatePage(uint16_t(r.number), uint16_t(r.format));
            if (!g) {
                status = kStatusWriteError;
                break;
            }
            g->owner = int32_t(i);
            status = DocReadPage(pro.url, g, r.file);
            if (status == kStatusOK) status = DocWriteNewPage(folder, i, g);
            GraphicDispose(g);
        }
        ProgressIncrement();
    }
    if (status == kStatusOK) {
        for (uint32_t i = PgeCount(); i >= 1; --i) {
            PageRecord r;
            if (!PgeGet(i, r)) continue;
            if (r.state & kPageRemoved) {
                PgeDelete(i);
                continue;
            }
            PgeSetFileNumber(i, r.number);
            PgeClearFlags(i, kPageChanges);
        }
        PgeDropUnnumbered();
        status = ProSaveIndex(folder);
    }
    ProgressClose();
    if (status == kStatusOK)
        pro.url = folder;
    else
        AlertFileError(folder, 1792, status);
    return status;
}

void QuickLookFitPage(double w, double h, double W, double H, double& scale, double& tx, double& ty) {
    scale = h > 0 ? H / h : 1.0;
    tx = std::rint((W - w * scale) / 2);
    ty = std::rint((H - h * scale) / 2);
}

void ProWriteQuickLookPreview(const std::string& folder) {
    constexpr uint32_t kPrefQuickLook = 0x400;
    if (!(prf.PrfAppOption & kPrefQuickLook)) {
        pro.flags &= ~kProPreviewDue;
        return;
    }
    GfxRect box{0, 0, 596, 842};
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        if (PgeGetNumber(i) >= 1 && (PgeGetFormat(i) & 8)) box.w = 1192;
    ProgressOpen(0, kProgressSavePreview);
    PackageMakeQuickLookFolder(folder);
    GfxContext* ctx = GfxPDFContextCreateFile(folder + "/QuickLook/Preview.pdf", box, GfxPDFInfo{});
    if (ctx) {
        for (uint32_t n = 1; n <= 9999; ++n) {
            uint32_t i = PgeMapGet(n);
            if (i == 0) continue;
            DataBuffer* data = DocReadPagePreview(folder, PgeGetFileNumber(i));
            PdfDoc* doc = data ? PdfDocCreateWithData(DataBytes(data), DataLength(data)) : nullptr;
            PdfPage* page = doc ? PdfDocGetPage(doc, 1) : nullptr;
            if (page) {
                PdfRect media = PdfPageGetBoxRect(page, PdfBox::Media);
                double scale, tx, ty;
                QuickLookFitPage(media.width, media.height, box.w, box.h, scale, tx, ty);
                GfxPDFBeginPage(ctx, &box);
                GfxTranslateCTM(ctx, tx, ty);
                GfxScaleCTM(ctx, scale, scale);
                PdfPageDraw(ctx, page);
                GfxPDFEndPage(ctx);
            }
            if (doc) PdfDocRelease(doc);
            ReleaseRef(data);
        }
        GfxPDFContextFinish(ctx);
        GfxContextRelease(ctx);
    }
    ProgressClose();
    pro.flags &= ~kProPreviewDue;
}
