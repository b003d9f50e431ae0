// Pages of the sample project with labelled symbols, written as SVG and read back: inserted as new pages, and
// imported into an empty page through File > Import. Every symbol comes back with its label fields linked to its
// own reference, and the texts a user sees (device tags, connection labels, free texts, notes) are those of the page
// that went out. Both pages are drawn into the build folder (artifacts/svg-page-round-trip-N-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/contact_slots.h"
#include "core/data_buffer.h"
#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/numbering.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "dxf/dxf_import.h"
#include "exchange/svg_export.h"
#include "fileformats/page_file.h"
#include "fileformats/page_loading.h"
#include "fileformats/project_package.h"
#include "lists/apply_texts.h"
#include "lists/reference_sync.h"
#include "platform/child_process_testutil.h"
#include "render/bounds.h"
#include "render/drawing_stream.h"
#include "render/fields.h"
#include "shell/exchange_commands.h"
#include "shell/page_actions.h"
#include "shell/page_registry.h"
#include "support/drawn_page_ink.h"
#include "support/graphic_handle.h"
#include "support/project_fixture.h"
#include "support/sample_project.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

constexpr uint32_t kCoil = kSymMain | kSymContactor | 11;  // MKon_K
constexpr uint32_t kDevice = kSymMain | kSymDevice | 1;    // MGer_A
constexpr uint32_t kModule = kSymMain | kSymPlcModule | 1; // MMod_A
constexpr uint32_t kMakeContact = kSymContact | 1;

struct Label {
    uint8_t code;
    const char* tag;
    std::string text;
    uint32_t argument = 0; // of a contact field, as the library gives it; the others take the symbol's kind
};

// What a user sees of one symbol: each label field's kind, its shown text, whether it is linked to the symbol's own
// reference (a contact field to one of its contact slots), and the argument that says what it shows of it.
struct SeenLabel {
    uint8_t code;
    std::string text;
    bool linked;
    uint32_t argument;
    bool operator==(const SeenLabel& o) const {
        return code == o.code && text == o.text && linked == o.linked && argument == o.argument;
    }
};

std::ostream& operator<<(std::ostream& os, const SeenLabel& l) {
    return os << std::hex << int(l.code) << " '" << l.text << "'" << (l.linked ? "" : " (not linked)") << " argument "
              << l.argument << std::dec;
}

class SVGPageRoundTrip : public SampleProjectTest {
protected:
    void SetUp() override {
        SampleProjectTest::SetUp();
        if (HasFatalFailure()) return;
        ExchangeCommandsInstall();
    }
    // The DXF import's dialog goes back to what the other tests of the binary expect.
    void TearDown() override {
        DXFSetImportDialog(nullptr);
        SampleProjectTest::TearDown();
    }
    // A symbol of that kind at (x, y) with its label fields, registered in the project as a placed symbol is: its
    // reference made and the designation its field shows taken.
    static void Draw(GraphicRecord* g, uint32_t kind, float x, float y, const std::vector<Label>& labels) {
        // The symbol's drawing: a box with a bar across, placed from its centre.
        DataBuffer* s = StreamCreate(-20, -10, 40, 20, kind * 16 + uint32_t(ObjIndexCount(g)), 0, kind);
        StreamSetLineSize(s, 0.5f);
        StreamAddRect(s, -20, -10, 40, 20);
        StreamAddLine(s, {-20, 0}, {20, 0});
        StreamAddMark(s, kStmEnd);
        StreamSetLength(s);
        int32_t ext = GraphicExtAddStream(g, s);
        ReleaseRef(s);
        PenReset();
        Pen.font = 21; // Helvetica
        Pen.textSize = 14;
        Pen.textColor = 0x000000;
        ObjNewSymbolBegin(g, {x - 20, y - 10, 40, 20}, 0, 0);
        int32_t head = ObjIndexCount(g);
        SymbItem item{};
        item.head = {uint16_t(0x800 | kKindSymb), sizeof(SymbItem)};
        item.frame = {x - 20, y - 10, 40, 20};
        item.kind = kind;
        item.extension = uint32_t(ext);
        ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&item), {x, y});
        uint32_t pin = 0;
        float below = y + 14;
        for (const Label& l : labels) {
            FieldItemHead h{};
            h.code = l.code;
            h.frame = {x + 24, below, 50, 16};
            below += 16;
            if (l.code == 0xC1 || l.code == 0xC3 || l.code == 0xC4)
                h.argument = kind;
            else if (l.code == 0xC6 || l.code == 0xCE || l.code == 0xCF)
                h.argument = l.argument;
            else
                h.argument = kind & 0x1F00;
            if (l.code == kKindAns) {
                h.argument |= pin;
                h.frame = {x - 20 + 40 * float(pin), y - 28, 20, 16};
                ObjNewAns(g, h, {x - 20 + 40 * float(pin), y}, S(l.text), 0);
                ++pin;
            } else {
                ObjNewField(g, h, S(l.text), FourCC(l.tag[0], l.tag[1], l.tag[2], l.tag[3]), 0);
            }
        }
        ObjNewAnsPoint(g, {x, y + 10}, 0);
        ObjNewSymbolEnd(g);
        for (int32_t i = head; i <= ObjIndexCount(g); ++i)
            ObjUpdateBounds(g, ObjIndexEntry(g, i));
        PgeRegisterSymbolGroup(g, ObjIndexEntry(g, head));
        SymbolRefreshFields(g, ObjIndexEntry(g, head));
    }

    // The symbols of the page in drawing order, each with what its labels show; labels that show nothing only when
    // `empty` is set (the file holds no text for them).
    static std::vector<std::vector<SeenLabel>> Seen(GraphicRecord* g, bool empty = true) {
        std::vector<std::vector<SeenLabel>> out;
        uint32_t ref = 0;
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (!e || (e->status & kStatusDeleted)) continue;
            uint8_t kind = ObjStatusKind(e->status);
            const uint8_t* item = ObjFindMainItem(g, e->offset);
            if (kind == kKindBegSymbol) {
                out.emplace_back();
                ref = 0;
            } else if (kind == kKindSymb && item && !out.empty()) {
                ref = ItemU32(item, offsetof(SymbItem, symbol));
            } else if (item && KindIsLabelField(kind) && !out.empty() && SymFieldIsShown(g, item)) {
                ShortString text;
                SymFieldGetDisplayText(g, text, item);
                uint32_t linked = ItemU32(item, offsetof(FieldItemHead, reference));
                // The fields of a contact image are written also while they show nothing.
                bool contact = kind == 0xC6 || kind == 0xCE || kind == 0xCF;
                if (text.length == 0 && !empty && !contact) continue;
                // A contact field is linked to a contact slot of the symbol's reference.
                bool own = contact ? linked >= 1 && QueGetOwner(linked) == ref : linked == ref;
                uint32_t argument = ItemU32(item, offsetof(FieldItemHead, argument));
                if (kind == 0xC6) argument &= ~0x1Fu; // the contact kind is no part of the markup
                out.back().push_back({kind, Str(text), ref >= 1 && own, argument});
            }
        }
        return out;
    }

    // Ink in every label box of the drawn symbols (the picture's pixels of the boxes right of each symbol and above
    // the coil); 0 when one of them holds none.
    static int32_t LabelInk(const DrawnInk& ink) {
        const FloatRect boxes[] = {{324, 416, 40, 14}, {324, 458, 30, 14}, {280, 372, 16, 14},
                                   {320, 372, 16, 14}, {624, 416, 40, 14}, {624, 432, 40, 14}};
        int32_t least = -1;
        for (const FloatRect& b : boxes) {
            int32_t n = 0;
            for (int y = int((b.y - 340) * 3); y < int((b.y + b.h - 340) * 3); ++y)
                for (int x = int((b.x - 240) * 3); x < int((b.x + b.w - 240) * 3); ++x)
                    n += ink.At(x, y);
            least = least < 0 ? n : std::min(least, n);
        }
        return std::max(least, 0);
    }

    // The reference of the symbol drawn last.
    static uint32_t LastRef(GraphicRecord* g) {
        for (int32_t i = ObjIndexCount(g); i >= 1; --i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (e && ObjStatusKind(e->status) == kKindSymb)
                return ItemU32(ObjFindMainItem(g, e->offset), offsetof(SymbItem, symbol));
        }
        return 0;
    }

    static void RefreshAll(GraphicRecord* g) {
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (e && !(e->status & kStatusDeleted) && ObjStatusKind(e->status) == kKindBegSymbol)
                SymbolRefreshFields(g, e);
        }
    }

    // The texts the label fields of each symbol store (what a page file keeps of them), as "code text".
    static std::vector<std::vector<std::string>> StoredTexts(GraphicRecord* g) {
        std::vector<std::vector<std::string>> out;
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (!e || (e->status & kStatusDeleted)) continue;
            uint8_t kind = ObjStatusKind(e->status);
            const uint8_t* item = ObjFindMainItem(g, e->offset);
            if (kind == kKindBegSymbol) {
                out.emplace_back();
            } else if (item && KindIsLabelField(kind) && !out.empty()) {
                char code[8];
                std::snprintf(code, sizeof code, "%x ", kind);
                out.back().push_back(code + Str(SymFieldStoredText(item)));
            }
        }
        return out;
    }

    // The part of the page that holds the drawn symbols, drawn into the build folder; its ink.
    static DrawnInk Picture(GraphicRecord* g, const std::string& name) {
        PenReset();
        return DrawnPageInk(g, {240, 340, 480, 140}, 3.0f, "artifacts/" + name);
    }
};

TEST_F(SVGPageRoundTrip, SymbolLabelsComeBackLinkedWithTheirTexts) {
    PgeMapRebuild();
    std::vector<int32_t> numbers;
    for (int32_t n = 1; n < kPageMapSlots; ++n)
        if (PgeMapGet(uint32_t(n)) != 0) numbers.push_back(n);
    ASSERT_GE(numbers.size(), 2u);
    for (int32_t n : numbers) {
        SCOPED_TRACE("page " + std::to_string(n));
        uint32_t index = PgeMapGet(uint32_t(n));
        ASSERT_EQ(DocLoadPage(index), kStatusOK);
        GraphicRecord* g = PgeGetView(index);
        ASSERT_NE(g, nullptr);
        std::string k = "-K" + std::to_string(n), q = "-Q" + std::to_string(n);
        // The coil's contact image as the library gives it: a make contact 13-14 and a changeover 21-22-24, each
        // contact field (its contact word) followed by its pins in order and a text.
        Draw(g, kCoil, 300, 400,
             {{0xC1, "sKen", k},
              {kKindAns, "sAns", "A1"},
              {kKindAns, "sAns", "A2"},
              {0xC9, "sTx1", "Pump"},
              {0xC6, "sQue", "", 1},
              {0xCE, "qPin", "13", 0},
              {0xCE, "qPin", "14", 1},
              {0xC6, "sQue", "", 3},
              {0xCE, "qPin", "21", 0},
              {0xCE, "qPin", "22", 1},
              {0xCE, "qPin", "24", 2},
              {0xCF, "qBez", "", 0},
              {0xCF, "qBez", "", 1}});
        // A PLC module's points: each contact field carries its slot number above the point's kind.
        Draw(g, kModule, 450, 400,
             {{0xC1, "sKen", "-A" + std::to_string(n)},
              {0xC6, "sQue", "", 16},
              {0xCE, "qPin", "1", 0},
              {0xCF, "qBez", "", 0},
              {0xC6, "sQue", "", 16 | 1 << 8},
              {0xCE, "qPin", "2", 0},
              {0xCF, "qBez", "", 0}});
        Draw(g, kDevice, 600, 400, {{0xC1, "sKen", q}, {0xCD, "sBem", "Note " + std::to_string(n)}});
        g->flags = 0xFFFF; // every label shown
        std::vector<std::vector<SeenLabel>> before = Seen(g, false);
        ASSERT_EQ(before.size(), 4u) << "the page's own symbol and the three drawn";
        ASSERT_EQ(before[1].size(), 13u);
        for (const std::vector<SeenLabel>& symbol : {before[1], before[2]})
            for (const SeenLabel& l : symbol)
                EXPECT_TRUE(l.linked) << l << ": linked to its symbol (a contact field to a slot of it)";
        EXPECT_EQ(before[1][5].text, "13");
        EXPECT_EQ(before[1][6].text, "14") << "each pin of a contact shows its own label";
        EXPECT_EQ(before[2][4].argument, 1u << 8) << "the module's second point is slot 1";
        EXPECT_TRUE(before[1][0].linked);
        EXPECT_NE(before[1][0].text.find(k.substr(1)), std::string::npos) << "the coil shows its tag";
        DrawnInk drawn = Picture(g, "svg-page-round-trip-" + std::to_string(n) + "-page");
        ASSERT_GT(LabelInk(drawn), 0) << "the page draws its labels";

        SVGWriter w;
        SVGPageToData(w, g);
        std::string file = temp / ("page" + std::to_string(n) + ".svg");
        std::ofstream(file, std::ios::binary) << w.out;
        std::ofstream(std::string(TestBinaryDir()) + "/artifacts/svg-page-round-trip-" + std::to_string(n) + ".svg",
                      std::ios::binary)
            << w.out;

        // Inserted as a new page of the project.
        int32_t number = 100 + n;
        ASSERT_EQ(PageInsertFile(file, number), kStatusOK);
        GraphicRecord* back = PgeGetView(PgeMapGet(uint32_t(number)));
        ASSERT_NE(back, nullptr);
        back->flags = 0xFFFF;
        EXPECT_EQ(Seen(back), before) << "inserted as a page";
        DrawnInk inserted = Picture(back, "svg-page-round-trip-" + std::to_string(n) + "-inserted");
        EXPECT_GT(DrawnInkCovered(drawn, inserted, 2), 0.97) << "the inserted page draws what the page drew";
        EXPECT_GT(LabelInk(inserted), 0) << "the inserted page draws the labels";
        EXPECT_GT(DrawnInkCovered(inserted, drawn, 2), 0.97) << "and nothing the page did not draw";

        // Imported into an empty page of the project.
        GraphicRecord* empty = GraphicCreatePage(uint16_t(200 + n), uint16_t(g->pageFormat));
        empty->pageNumber = int16_t(200 + n);
        ASSERT_NE(PgeAddForView(empty, 0), 0u);
        PgeMapRebuild();
        empty->flags = 0xFFFF;
        ASSERT_EQ(FileImportByKind(file, empty), kStatusOK);
        EXPECT_EQ(Seen(empty), before) << "imported into a page";
        DrawnInk imported = Picture(empty, "svg-page-round-trip-" + std::to_string(n) + "-imported");
        EXPECT_GT(DrawnInkCovered(drawn, imported, 2), 0.97) << "the page imported into draws what the page drew";
        EXPECT_GT(LabelInk(imported), 0) << "the page imported into draws the labels";
        EXPECT_GT(DrawnInkCovered(imported, drawn, 2), 0.97) << "and nothing the page did not draw";
    }
}

// A page whose contacts belong to a coil on another page, with wire numbers 21 to 23 and a device -U1, written as
// SVG and imported into an empty page through File > Import: the contacts come back with the coil's tag and the
// coil's position, the coil's contact image names the contacts imported, the wire numbers keep the numbers the file
// shows and the device its tag.
TEST_F(SVGPageRoundTrip, ContactsWireNumbersAndTagsOfAnotherPageComeBack) {
    PgeMapRebuild();
    std::vector<int32_t> numbers;
    for (int32_t n = 1; n < kPageMapSlots; ++n)
        if (PgeMapGet(uint32_t(n)) != 0) numbers.push_back(n);
    ASSERT_GE(numbers.size(), 2u);
    uint32_t coilPage = PgeMapGet(uint32_t(numbers[0])), contactPage = PgeMapGet(uint32_t(numbers[1]));
    ASSERT_EQ(DocLoadPage(coilPage), kStatusOK);
    ASSERT_EQ(DocLoadPage(contactPage), kStatusOK);
    GraphicRecord* coil = PgeGetView(coilPage);
    GraphicRecord* g = PgeGetView(contactPage);
    ASSERT_NE(coil, nullptr);
    ASSERT_NE(g, nullptr);
    Draw(coil, kCoil, 300, 400,
         {{0xC1, "sKen", "-K7"},
          {kKindAns, "sAns", "A1"},
          {kKindAns, "sAns", "A2"},
          {0xC6, "sQue", "", 1},
          {0xCE, "qPin", "13", 0},
          {0xCE, "qPin", "14", 1},
          {0xCF, "qBez", "", 0}});
    // The two pages show every label (the project's pages hide the tags); the page the file is imported into
    // hides them as the project does.
    coil->flags = 0xFFFF;
    g->flags = 0xFFFF;
    ASSERT_FALSE(pro.hide & 1);
    // The coil's tag as its field shows it (the project's format puts the page in front).
    std::string tag = Seen(coil, false).back().at(0).text;
    ASSERT_NE(tag.find("K7"), std::string::npos) << tag;
    // The contact takes the coil's tag as a user gives it.
    Draw(g, kMakeContact, 300, 400,
         {{0xC1, "sKen", ""}, {0xC4, "sLge", ""}, {kKindAns, "sAns", "13"}, {kKindAns, "sAns", "14"}});
    uint32_t contact = LastRef(g);
    ASSERT_EQ(EditApplyKenField(S(tag), contact, contactPage, pro.bmk), 0);
    std::vector<uint32_t> wires;
    for (int k = 0; k < 3; ++k) {
        Draw(g, kSymWireNumber, 400 + 40 * float(k), 460, {{kKindAns, "sAns", ""}});
        wires.push_back(LastRef(g));
        ASSERT_EQ(EditSetWireNumber(S(std::to_string(21 + k)), wires.back(), 0), 0);
    }
    Draw(g, kDevice, 600, 400, {{0xC1, "sKen", "-U1"}});
    RefreshAll(g);
    RefreshAll(coil);
    std::vector<std::vector<SeenLabel>> before = Seen(g, false), coilBefore = Seen(coil, false);
    ASSERT_GE(before.size(), 5u);
    DrawnInk page = Picture(g, "svg-contacts-round-trip-page");

    SVGWriter w;
    SVGPageToData(w, g);
    std::string file = temp / "contacts.svg";
    std::ofstream(file, std::ios::binary) << w.out;
    std::ofstream(std::string(TestBinaryDir()) + "/artifacts/svg-contacts-round-trip.svg", std::ios::binary) << w.out;

    // The page is replaced by what its file brings back: deleted from the project, and its number given to an empty
    // page that the file is imported into.
    uint16_t format = uint16_t(g->pageFormat);
    FloatRect columns = g->pfad;
    PgeDelete(contactPage);
    g = nullptr;
    RefreshAll(coil);
    ASSERT_EQ(Seen(coil, false).back().at(3).text, "") << "the coil's contact image is empty without the contact";
    GraphicRecord* empty = GraphicCreatePage(uint16_t(numbers[1]), format);
    empty->pageNumber = int16_t(numbers[1]);
    // Paper as a new page of the project gets it, and the columns of the page it replaces: a page whose paper is set
    // keeps its own columns, and the positions the contacts show count them.
    GraphicSetPageFormat(empty, format);
    empty->pfad = columns;
    ASSERT_NE(PgeAddForView(empty, 0), 0u);
    PgeMapRebuild();

    ASSERT_EQ(FileImportByKind(file, empty), kStatusOK);
    std::vector<std::vector<SeenLabel>> after = Seen(empty);
    EXPECT_EQ(after, before) << "the contact with the coil's tag, wire numbers 21 to 23, the device's tag";
    EXPECT_EQ(Seen(coil, false), coilBefore) << "the coil's contact image names the contact again";
    DrawnInk imported = Picture(empty, "svg-contacts-round-trip-imported");
    EXPECT_GT(DrawnInkCovered(page, imported, 2), 0.97) << "the imported page draws what the page drew";
    EXPECT_GT(DrawnInkCovered(imported, page, 2), 0.97) << "and nothing the page did not draw";

    // The probe's import path: the file read into a page of its own, outside any project, written as a page file.
    // Read back, its symbols' labels hold the texts the page imported through File > Import holds.
    std::string vrd = temp / "contacts.vrd";
    ChildOptions options;
    options.stdoutPath = temp / "probe.out";
    options.stderrPath = temp / "probe.err";
    ChildProcess probe({std::string(TestBinaryDir()) + "/orvanta-probe", "svg-in", file, vrd}, options);
    ChildResult run = probe.Wait(std::chrono::seconds(120));
    ASSERT_TRUE(run.started && run.exited && run.exitStatus == 0);
    GraphicHandle read(GraphicCreatePage(0, uint16_t(0xFFFF)));
    ASSERT_EQ(DocReadFile(vrd, read.get()), kStatusOK);
    std::vector<std::vector<std::string>> probed = StoredTexts(read.get()), filed = StoredTexts(empty);
    EXPECT_EQ(probed, filed);
    ASSERT_GE(probed.size(), 6u);
    EXPECT_EQ(probed[probed.size() - 5].at(0), "c1 " + tag) << "the contact's tag";
    EXPECT_EQ(probed[probed.size() - 4].at(0), "c5 21");
    EXPECT_EQ(probed[probed.size() - 2].at(0), "c5 23");
    EXPECT_EQ(probed.back().at(0).substr(0, 3), "c1 ");
    EXPECT_NE(probed.back().at(0).find("U1"), std::string::npos) << "the device's tag";
}

} // namespace
