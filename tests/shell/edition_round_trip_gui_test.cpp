// A page made in the fullest edition (a contactor with its designation and label fields, page fields, a device list
// table and a rail object) goes through both smaller editions as a page document: opened in its window, drawn,
// saved and read again; then back in the fullest edition. Every object comes back as it was stored, byte for byte,
// whatever an edition shows of it. Each edition's drawing of the page is written as PNG to the build folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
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
#include "core/symbol_refs.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/window_record.h"
#include "fileformats/page_file.h"
#include "lists/reference_sync.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/prefs.h"
#include "platform/win.h"
#include "render/cabinet_lists.h"
#include "render/list_table.h"
#include "render/renderer.h"
#include "render/render_state.h"
#include "shell/menu_bar.h"
#include "shell/page_documents.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/window_shot.h"
#include "support/xref_page.h"

namespace fs = std::filesystem;

namespace {

// One object as the page stores it: its kind, its bounds and the bytes of every item of its block.
struct StoredObject {
    uint32_t kind = 0;
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<std::vector<uint8_t>> items;
    bool operator==(const StoredObject&) const = default;
};

void PrintTo(const StoredObject& o, std::ostream* os) {
    *os << "kind 0x" << std::hex << o.kind << std::dec << " at " << o.left << "," << o.top << "-" << o.right << ","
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
        o.kind = ObjStatusKind(e->status);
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

// The page drawn by the renderer on white, written as PNG.
bool WritePagePNG(GraphicRecord* g, const std::string& path) {
    GfxContext* ctx = GfxViewBitmapContextCreate(700, 480);
    if (ctx == nullptr) return false;
    GfxSetFillColor(ctx, GfxColor{1, 1, 1, 1});
    GfxFillRect(ctx, GfxRect{0, 0, 700, 480});
    PenSetMode(kModeColor);
    GraphicDrawInContext(g, ctx, 0);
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

    // The page of the fullest edition, written to `path`; its objects as made.
    std::vector<StoredObject> MakePage(const std::string& path) {
        uint32_t page = AddPage(4);
        GraphicRecord* g = NewXrefPage(page, 4).release();
        g->pageFormat = uint16_t(kPaperA3 | kPaperLandscape);
        GraphicAddDefaultLayer(g);
        PgeSetView(page, g);

        // A contactor with a designation field and a label field, registered as a placement leaves it.
        uint32_t ort = AddOrt("S1");
        ObjNewSymbolBegin(g, {90, 90, 20, 20}, 0, 0);
        SymbItem symbol{};
        symbol.head = {kKindSymb, sizeof(SymbItem)};
        symbol.frame = {90, 90, 20, 20};
        symbol.kind = kSymContactor | 1;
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

        // Page fields: the page number and a page text with its own stored text.
        for (auto [code, own] : {std::pair<uint16_t, std::string>{0x20, ""}, {0x25, "Pumpe 2"}}) {
            TextItemHead head{kKindFeld, 0, {400, 20.0f + code, 80, 12}, code, int16_t(own.size())};
            ObjNewText(g, head, own.data(), FourCC("feld"), 0);
        }

        // A device list with its rows as the fullest edition built them.
        ListItemHead list{};
        list.frame = {40, 200, 200, 40 + 2 * 16};
        list.kind = kListGer | kListFrame;
        list.first = 1;
        list.rows = 2;
        list.header = 40;
        list.height = 16;
        list.columns = 2;
        uint8_t head[48];
        std::memcpy(head, &list, 48);
        std::vector<uint32_t> rows = {1, 2};
        ObjNewList(g, head, rows.data(), 0);
        for (uint32_t column : {0x501u, 0x505u}) {
            ColumnItemHead c{};
            c.width = 100;
            c.column = column;
            uint8_t ch[48];
            std::memcpy(ch, &c, 48);
            ObjAddColumn(g, ch, nullptr);
        }

        // A rail object with a rail and a duct, showing cabinet list 1.
        uint32_t cabinet = AddTaggedRef(kSymDevice | kSymMain, AddTag("S1", ort), 1);
        BoxDispose();
        BoxReset();
        CabAddList();
        WorkItem w{};
        w.code = kKindWork;
        w.size = sizeof w;
        w.frame = {300, 200, 300, 200};
        w.sym = cabinet;
        w.ort = 1;
        w.scale = 1;
        ObjNewWork(g, reinterpret_cast<uint8_t*>(&w), {300, 200});
        RailItem r{};
        r.code = 0xD1;
        r.size = sizeof r;
        r.rect = {10, 20, 232, 35};
        r.color = 0xFFFFFF;
        r.ort = 1;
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
        std::vector<StoredObject> made = Stored(g);
        EXPECT_EQ(DocWriteFile(path, g), kStatusOK);
        PgeSetView(page, nullptr);
        GraphicDispose(g);
        return made;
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

    // The page opened as a page document of the edition, shown, saved and closed; the window is written as PNG.
    void OpenDrawSaveClose(Edition edition, const std::string& path) {
        const std::string name = edition == Edition::Dornel ? "dornel" : "fennik";
        EditionSet(edition);
        PrefsSetFilePath(temp_ / "prefs.conf");
        PrefsDiscard();
        MenuBarSet(nullptr);
        static_cast<void>(AppInit());
        UILanguages[0] = kLanguageEnglish;
        alerts_.clear();
        closing_ = false;
        AlertScriptWith([this](const AlertSpec& a) { return Answer(a); });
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
        closing_ = true;
        while (AlertScriptedLeft() > 0)
            static_cast<void>(AlertRun(AlertSpec{}));
        for (Win* w : WinList())
            WinDispose(w);
        AppShutdown();
        MenuBarSet(nullptr);
        PrefsDiscard();
        PrefsSetFilePath("");
        EditionSet(Edition::Zarvo);
    }

    // Records each alert and answers with its first button, staying scripted until the document is closed.
    int Answer(const AlertSpec& a) {
        alerts_.push_back(a.message + " / " + a.informative);
        if (!closing_) AlertScriptWith([this](const AlertSpec& next) { return Answer(next); });
        return 1;
    }

    TempFolder temp_;
    std::string folder_;
    std::vector<std::string> alerts_;
    bool closing_ = false;
};

TEST_F(EditionRoundTrip, APageOfTheFullestEditionComesBackUnchangedThroughBothSmallerEditions) {
    const std::string path = temp_ / "Anlage.vrd";
    const std::vector<StoredObject> made = MakePage(path);
    ASSERT_EQ(made.size(), 5u) << "symbol, two page fields, list table, rail object";
    // The fullest edition's own project is closed: the smaller editions start with their shared record.
    TestProjectClose();
    for (Edition edition : {Edition::Dornel, Edition::Fennik}) {
        const std::string name = edition == Edition::Dornel ? "middle edition" : "smallest edition";
        OpenDrawSaveClose(edition, path);
        EditionSet(edition);
        ExpectSameObjects(made, ReadBack(path), "saved and read again in the " + name);
        EditionSet(Edition::Zarvo);
    }
    TestProjectOpen();
    ExpectSameObjects(made, ReadBack(path, folder_ + "zarvo_back.png"), "back in the fullest edition");
}

} // namespace
