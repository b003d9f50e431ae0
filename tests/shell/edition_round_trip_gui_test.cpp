// A page made in the fullest edition (a contactor with its designation and label fields, page fields, two list tables
// and a rail object) goes through both smaller editions as a page document: opened in its window, drawn, saved and
// read again; then inserted back into its project in the fullest edition. Every object comes back as it was stored,
// byte for byte, whatever an edition shows of it; only what the record holding the page gives again at registration
// is left out of the comparison. Each edition's drawing of the page is written as PNG to the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/window_record.h"
#include "fileformats/page_file.h"
#include "lists/apply_texts.h"
#include "lists/reference_sync.h"
#include "platform/dialog.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/cabinet_lists.h"
#include "render/list_table.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "shell/menu_bar.h"
#include "shell/page_actions.h"
#include "shell/page_documents.h"
#include "shell/shell_state.h"
#include "support/page_document_windows.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/window_shot.h"
#include "support/xref_page.h"

namespace fs = std::filesystem;

namespace {

// One object as the page stores it: its status, its bounds and the bytes of every item of its block.
struct StoredObject {
    uint32_t status = 0;
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<std::vector<uint8_t>> items;
    bool operator==(const StoredObject&) const = default;
};

void PrintTo(const StoredObject& o, std::ostream* os) {
    *os << "status 0x" << std::hex << o.status << std::dec << " at " << o.left << "," << o.top << "-" << o.right << ","
        << o.bottom << ", items";
    for (const std::vector<uint8_t>& item : o.items)
        *os << " 0x" << std::hex << (item.size() >= 2 ? unsigned(item[0] | item[1] << 8) : 0u) << std::dec << "/"
            << item.size();
}

// The first byte in which two objects' items differ, for a failure's message.
std::string FirstDifference(const StoredObject& a, const StoredObject& b) {
    if (a.items.size() != b.items.size()) return "item count";
    for (size_t i = 0; i < a.items.size(); ++i) {
        if (a.items[i].size() != b.items[i].size()) return "size of item " + std::to_string(i);
        for (size_t k = 0; k < a.items[i].size(); ++k)
            if (a.items[i][k] != b.items[i][k])
                return "item " + std::to_string(i) + " byte " + std::to_string(k) + ": " +
                       std::to_string(a.items[i][k]) + " became " + std::to_string(b.items[i][k]);
    }
    return "bounds";
}

std::vector<StoredObject> Stored(GraphicRecord* g) {
    std::vector<StoredObject> out;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e->status & kStatusDeleted) continue;
        StoredObject o;
        // The status word as the file keeps it: kind, kind flags, the lock and the layer. Left out are the marks of
        // editing and drawing, which no file stores: Selected, the wire-trace marks and the relayout request (and
        // Deleted, whose entries are skipped above).
        o.status = e->status & (kStatusKindMask | kStatusKindFlags | kStatusLocked | (0xFFu << kStatusLayerShift));
        o.top = e->top;
        o.left = e->left;
        o.bottom = e->bottom;
        o.right = e->right;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item))
            o.items.emplace_back(item, item + LoadU16(item + 2));
        out.push_back(std::move(o));
    }
    return out;
}

void ExpectSameObjects(const std::vector<StoredObject>& made, const std::vector<StoredObject>& read,
                       const std::string& where) {
    ASSERT_EQ(read.size(), made.size()) << where;
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(read[i], made[i]) << where << ", object " << i + 1 << ": " << FirstDifference(made[i], read[i]);
}

// The middle edition fills a device list table from the devices of its open documents when the page is registered, as
// the fullest edition does at a refresh: its row words are references into whichever record holds the page. Its head
// and columns must come back, its row words are the edition's own.
void DropDeviceListRows(std::vector<StoredObject>& objects) {
    constexpr size_t kKind = offsetof(ListItemHead, kind);
    for (StoredObject& o : objects)
        for (std::vector<uint8_t>& item : o.items) {
            if (item.size() < sizeof(ListItemHead) || item[0] != kKindList) continue;
            uint32_t kind = 0;
            std::memcpy(&kind, item.data() + kKind, 4);
            if ((kind & kListKindMask) == kListGer) std::fill(item.begin() + sizeof(ListItemHead), item.end(), 0);
        }
}

// A symbol's own and main reference and its label fields' references are entries of the record that holds the page,
// given again whenever the page is registered with one (a page document opened, a page inserted into a project); so
// is the mark that the record made the symbol's tag for it, which the symbol's kind and its fields' arguments carry.
void DropReferences(std::vector<StoredObject>& objects) {
    constexpr size_t kReference = offsetof(FieldItemHead, reference), kKind = offsetof(FieldItemHead, argument);
    static_assert(offsetof(SymbItem, symbol) == kReference && offsetof(SymbItem, kind) == kKind);
    auto clear = [](std::vector<uint8_t>& item, size_t at) {
        if (item.size() >= at + 4) std::fill(item.begin() + ptrdiff_t(at), item.begin() + ptrdiff_t(at + 4), 0);
    };
    auto dropOwnTag = [](std::vector<uint8_t>& item) {
        if (item.size() < kKind + 4) return;
        uint32_t kind = 0;
        std::memcpy(&kind, item.data() + kKind, 4);
        kind &= ~kSymOwnTag;
        std::memcpy(item.data() + kKind, &kind, 4);
    };
    for (StoredObject& o : objects)
        for (std::vector<uint8_t>& item : o.items) {
            const uint8_t code = item.size() >= 2 ? item[0] : 0;
            if (code == kKindSymb) {
                clear(item, offsetof(SymbItem, symbol));
                clear(item, offsetof(SymbItem, reference));
                dropOwnTag(item);
            } else if (code >= 0xC1 && code <= 0xCF) {
                clear(item, kReference);
                dropOwnTag(item);
            }
        }
}

// The page drawn by the renderer on white, written as PNG.
bool WritePagePNG(GraphicRecord* g, const std::string& path) {
    GfxContext* ctx = GfxViewBitmapContextCreate(800, 480);
    if (ctx == nullptr) return false;
    GfxSetFillColor(ctx, GfxColor{1, 1, 1, 1});
    GfxFillRect(ctx, GfxRect{0, 0, 800, 480});
    PenSetMode(kModeColor);
    GraphicDrawObjects(g, ctx, 0);
    GfxContextFlush(ctx);
    GfxImage* image = GfxBitmapContextCreateImage(ctx);
    bool written = image != nullptr && GfxImageWritePNGFile(image, path);
    GfxImageRelease(image);
    GfxContextRelease(ctx);
    return written;
}

class EditionRoundTrip : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        PenReset();
        folder_ = std::string(TestBinaryDir()) + "/edition_round_trip/";
        fs::create_directories(folder_);
    }
    void TearDown() override {
        EditionSet(Edition::Zarvo);
        ProjectTest::TearDown();
    }

    // The project the page belongs to in the fullest edition: its page record, the location "S1" and the cabinet
    // device whose list the rail object shows.
    uint32_t BuildProject() {
        uint32_t page = AddPage(4);
        ort_ = AddOrt("S1");
        cabinet_ = AddTaggedRef(kSymDevice | kSymMain, AddTag("S1", ort_), 1);
        BoxDispose();
        BoxReset();
        CabAddList();
        return page;
    }

    // The page of the fullest edition, written to `path`.
    void MakePage(const std::string& path) {
        uint32_t page = BuildProject();
        GraphicRecord* g = NewXrefPage(page, 4).release();
        g->pageFormat = uint16_t(kPaperA3 | kPaperLandscape);
        g->flags = 0xFFFF; // every kind of label field shown
        GraphicAddDefaultLayer(g);
        PgeSetView(page, g);
        Pen.font = 21; // texts, fields and tables are made with the pen's text attributes
        Pen.textSize = 9;

        // A contactor with a designation field and a label field, registered as a placement leaves it.
        ObjNewSymbolBegin(g, {90, 90, 20, 20}, 0, kStatusSelected);
        SymbItem symbol{};
        symbol.head = {kKindSymb, sizeof(SymbItem)};
        symbol.frame = {90, 90, 20, 20};
        symbol.kind = kSymMain | kSymContactor | 11;
        ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&symbol), {100, 100});
        for (uint8_t code : {uint8_t(0xC1), uint8_t(0xC3)}) {
            FieldItemHead h{};
            h.code = code;
            h.frame = {100, 112 + (code - 0xC1) * 10.0f, 40, 8};
            h.argument = kSymMain | kSymContactor | 11;
            ObjNewField(g, h, S(code == 0xC1 ? "-K1" : "+S1"), FourCC('s', 'F', 'l', 'd'), 0);
        }
        ObjNewSymbolEnd(g);
        SymRefSyncView(g);
        // The contactor's designation and location typed into its fields.
        const int32_t symbolEntry = ObjIndexCount(g) - 3;
        const uint32_t contactor =
            ItemU32(ObjFindMainItem(g, ObjIndexEntry(g, symbolEntry)->offset), offsetof(SymbItem, symbol));
        EXPECT_NE(contactor, 0u);
        EXPECT_EQ(EditApplyKenField(S("-K1"), contactor, page, pro.bmk), 0);
        EXPECT_EQ(EditApplyOrtField(S("+S1"), contactor, page, pro.bmk), 0);

        // Page fields: the page number and a page text with its own stored text.
        for (auto [code, own] : {std::pair<uint16_t, std::string>{0x20, ""}, {0x25, "Pumpe 2"}}) {
            TextItemHead head{kKindFeld, 0, {400, code == 0x20 ? 40.0f : 60.0f, 80, 12}, code, int16_t(own.size())};
            ObjNewText(g, head, own.data(), FourCC("feld"), 0);
        }
        // The page text is locked: the lock is kept by the file as well.
        ObjIndexEntry(g, ObjIndexCount(g))->status |= kStatusLocked;

        // A device list filled from the project, and a cabinet's article table naming the cabinet device, both made
        // as the table command makes them, with three rows each.
        auto makeTable = [&](uint32_t kind, int32_t columns, float y) {
            ListGetTemplate(kind);
            EXPECT_NE(ListCreate(g, kind, columns, 80), 0u);
            EXPECT_EQ(ListAddColumns(g, kind, columns, 80), columns);
            ObjectEntry* e = ObjIndexEntry(g, ObjIndexCount(g));
            uint8_t* item = ObjFindMainItem(g, e->offset);
            ListItemHead h{};
            std::memcpy(&h, item, sizeof h);
            h.rows = 3;
            h.frame.x = 40;
            h.frame.y = y;
            h.frame.h = h.header + 3 * h.height;
            std::memcpy(item, &h, sizeof h);
            ObjNormalize(g, e);
            return e;
        };
        ObjListRefresh(g, makeTable(kListGer, 4, 180), true);
        ObjectEntry* articles = makeTable(kListDev, 3, 320);
        ListSetRowRef(ObjFindMainItem(g, articles->offset), 1, cabinet_);

        // A rail object with a rail and a duct, showing the cabinet list of location S1.
        WorkItem w{};
        w.code = kKindWork;
        w.size = sizeof w;
        w.frame = {420, 180, 300, 200};
        w.kind = kSymDevice | kSymMain;
        w.sym = cabinet_;
        w.ort = ort_;
        w.scale = 1;
        ObjNewWork(g, reinterpret_cast<uint8_t*>(&w), {420, 180});
        RailItem r{};
        r.code = 0xD1;
        r.size = sizeof r;
        r.rect = {10, 20, 232, 35};
        r.color = 0xFFFFFF;
        r.ort = ort_;
        r.type = 35;
        r.module = 18;
        r.height = 35;
        ObjAddItem(g, reinterpret_cast<uint8_t*>(&r));
        RailItem d{};
        d.code = 0xD2;
        d.size = sizeof d;
        d.rect = {260, 0, 30, 200};
        d.type = 30;
        d.height = 30;
        ObjAddItem(g, reinterpret_cast<uint8_t*>(&d));

        for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
            ObjIndexEntry(g, i)->status &= ~kStatusSelected;
        g->selCount = 0;
        // Drawn once, as the fullest edition shows it before saving; drawing lays the rail out.
        EXPECT_TRUE(WritePagePNG(g, folder_ + "zarvo_made.png"));
        EXPECT_EQ(DocWriteFile(path, g), kStatusOK);
        PgeSetView(page, nullptr);
        GraphicDispose(g);
    }

    // The objects of a page file read into a new record in the current edition; drawn to `png` when given.
    std::vector<StoredObject> ReadBack(const std::string& path, const std::string& png = "") {
        GraphicRecord* g = GraphicCreatePage(0, 0xFFFF);
        EXPECT_EQ(DocReadFile(path, g), kStatusOK) << path;
        if (!png.empty()) {
            EXPECT_TRUE(WritePagePNG(g, png));
        }
        std::vector<StoredObject> read = Stored(g);
        GraphicDispose(g);
        return read;
    }

    // The file inserted as a page into the page's project, as File > Open of a page file does in the fullest
    // edition; its objects, its drawing written to `png` when given.
    std::vector<StoredObject> InsertIntoProject(const std::string& file, const std::string& png) {
        TestProjectOpen();
        BuildProject();
        const uint32_t before = PgeCount();
        EXPECT_EQ(PageInsertFile(file, 5), kStatusOK) << file;
        std::vector<StoredObject> objects;
        if (PgeCount() == before + 1) {
            GraphicRecord* g = PgeGetView(PgeCount());
            if (!png.empty()) {
                EXPECT_TRUE(WritePagePNG(g, png));
            }
            objects = Stored(g);
        } else {
            ADD_FAILURE() << file << " was not inserted";
        }
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        TestProjectClose();
        return objects;
    }

    // The page opened as a page document of the edition, shown, saved and closed; the window is written as PNG.
    // `check` runs after the close, while the edition's shared record is still there.
    void OpenDrawSaveClose(Edition edition, const std::string& path, const std::function<void()>& check) {
        const std::string name = edition == Edition::Dornel ? "dornel" : "fennik";
        alerts_.clear();
        edition_.Start(edition, temp_ / "prefs.conf", [this](const AlertSpec& a) { return Answer(a); });
        ShellOpenFiles({path});
        Win* window = nullptr;
        for (Win* w : WinList())
            if (GetWindowKind(w) == kWindowSchematic) window = w;
        EXPECT_TRUE(alerts_.empty()) << name << ": " << (alerts_.empty() ? "" : alerts_[0]);
        if (window != nullptr) {
            for (int i = 0; i < 5; ++i)
                WinProcessEvents();
            EXPECT_TRUE(WriteWindowPNG(window, folder_ + name + "_window.png"));
            GraphicWindowRecord* record = GraphicWindowRecordOf(window);
            EXPECT_TRUE(WritePagePNG(record->graphic, folder_ + name + "_page.png"));
            EXPECT_EQ(DocSave(window), kStatusOK) << name;
            EXPECT_EQ(DocDisposeWindow(window), kStatusOK) << name;
        } else {
            ADD_FAILURE() << name << ": the page opened no window";
        }
        EXPECT_TRUE(alerts_.empty()) << name << ": " << (alerts_.empty() ? "" : alerts_[0]);
        check();
        edition_.Stop();
    }

    // Records each alert and answers with its first button, staying scripted until the document is closed.
    int Answer(const AlertSpec& a) {
        alerts_.push_back(a.message + " / " + a.informative);
        return 1;
    }

    TempFolder temp_;
    std::string folder_;
    std::vector<std::string> alerts_;
    PageDocumentEdition edition_;
    uint32_t cabinet_ = 0, ort_ = 0;
};

TEST_F(EditionRoundTrip, APageOfTheFullestEditionComesBackUnchangedThroughBothSmallerEditions) {
    const std::string path = temp_ / "Anlage.vrd";
    MakePage(path);
    TestProjectClose();
    for (Edition edition : {Edition::Dornel, Edition::Fennik}) {
        const bool middle = edition == Edition::Dornel;
        const std::string name = middle ? "middle edition" : "smallest edition";
        // Each edition gets the fullest edition's file as it was written; the file it saves is read beside the
        // original in the same state.
        const std::string copy = temp_ / (middle ? "Dornel.vrd" : "Fennik.vrd");
        fs::copy_file(path, copy);
        auto compare = [&](std::vector<StoredObject> original, std::vector<StoredObject> saved,
                           const std::string& where) {
            ASSERT_EQ(original.size(), 10u) << "the symbol's group (start, symbol, two fields, end), two page "
                                               "fields, two list tables and the rail object";
            DropReferences(original);
            DropReferences(saved);
            if (middle) {
                DropDeviceListRows(original);
                DropDeviceListRows(saved);
            }
            ExpectSameObjects(original, saved, where);
        };
        OpenDrawSaveClose(edition, copy,
                          [&] { compare(ReadBack(path), ReadBack(copy), "saved and read again in the " + name); });
        // Back in the fullest edition, each file inserted as a page into the same project.
        compare(InsertIntoProject(path, ""),
                InsertIntoProject(copy, folder_ + "zarvo_back_from_" + (middle ? "dornel" : "fennik") + ".png"),
                "saved in the " + name + ", inserted into the page's project");
    }
    TestProjectOpen();
}

} // namespace
