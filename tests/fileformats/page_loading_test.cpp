// Pages of the open project loaded on demand from the sample package, refreshed, and released again.
#include "fileformats/page_loading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/object_constructors.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/symbol_id.h"
#include "core/symbol_refs.h"
#include "core/xref_links.h"
#include "fileformats/page_file.h"
#include "fileformats/project_package.h"
#include "page_dump_testutil.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/xref_page.h"

namespace {

class PageLoading : public ::testing::Test {
protected:
    void SetUp() override { TestProjectOpen(); }
    void TearDown() override {
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        TestProjectClose();
    }
    static void OpenSample() {
        std::string folder = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";
        ASSERT_EQ(ProOpenMain(folder), 0);
        pro.url = folder;
    }
};

TEST_F(PageLoading, APageOfThePackageIsLoadedOnDemandAndReleasedAgain) {
    OpenSample();
    ASSERT_GE(PgeCount(), 1u);
    const uint32_t page = 1;
    ASSERT_EQ(PgeGetView(page), nullptr);
    ASSERT_EQ(DocLoadPage(page), 0);
    GraphicRecord* g = PgeGetView(page);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->owner, int32_t(page));
    EXPECT_EQ(g->pageNumber, uint16_t(PgeGetNumber(page)));
    EXPECT_GT(ObjIndexCount(g), 0);
    // Loaded already: the same record, refreshed again.
    ASSERT_EQ(DocLoadPage(page), 0);
    EXPECT_EQ(PgeGetView(page), g);
    // Shown or modified pages are kept; an idle page goes.
    for (uint16_t keep : {kPageShown, kPageModified, kPageKeep}) {
        PgeSetFlags(page, keep);
        PgeDisposeViewIfIdle(page);
        EXPECT_EQ(PgeGetView(page), g) << keep;
        PgeClearFlags(page, keep);
    }
    PgeDisposeViewIfIdle(page);
    EXPECT_EQ(PgeGetView(page), nullptr);
    PgeDisposeViewIfIdle(999); // an unused index is ignored
}

TEST_F(PageLoading, PagesThatCannotBeLoadedGiveAStatusAndNoDrawing) {
    OpenSample();
    EXPECT_EQ(DocLoadPage(0), -1);
    EXPECT_EQ(DocLoadPage(PgeCount() + 1), -1);
    PageRecord unnumbered{};
    unnumbered.state = kPageUsed;
    uint32_t blank = PgeAdd(unnumbered);
    EXPECT_EQ(DocLoadPage(blank), -1);
    PageRecord missing{};
    missing.state = kPageUsed;
    missing.number = 77;
    missing.file = 77; // no such page file in the package
    uint32_t lost = PgeAdd(missing);
    EXPECT_NE(DocLoadPage(lost), 0);
    EXPECT_EQ(PgeGetView(lost), nullptr);
    pro.url.clear();
    EXPECT_NE(DocLoadPage(1), 0);
    EXPECT_EQ(PgeGetView(1), nullptr);
}

TEST_F(PageLoading, RefreshingGivesLogosTheProjectLogoAndTextsAtLeastSingleLineSpacing) {
    pro.logo = SymbolGetSign(ShortStringFrom("EIB007"));
    GraphicRecord* g = GraphicCreatePage(1, 0);
    uint8_t logo[32] = {};
    StoreU32(logo + 20, SymbolGetSign(ShortStringFrom("ETA001")));
    StoreI32(logo + 24, 3);
    StoreI32(logo + 28, 9);
    ObjNewLogo(g, logo, 0);
    ObjNewLogo(g, logo, 0);
    ObjDelete(g, ObjIndexEntry(g, 2));
    Pen.lineSpacing = 128; // half spacing, as older pages may hold
    TextItemHead head{kKindText, 0, {0, 0, 100, 20}, 0, 0};
    ObjNewText(g, head, "Motor", FourCC("text"), 0);
    Pen.lineSpacing = 384;
    ObjNewText(g, head, "Wide", FourCC("text"), 0);
    DocRefreshPageObjects(g);

    auto item = [&](int32_t object, uint16_t code) -> uint8_t* {
        ObjectEntry* e = ObjIndexEntry(g, object);
        for (uint8_t* it = ObjItemFirst(g, e->offset); it; it = ObjItemNext(g, e->offset, it))
            if (LoadU16(it) == code) return it;
        return nullptr;
    };
    uint8_t* shown = item(1, kKindLogo);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(LoadU32(shown + 20), pro.logo);
    EXPECT_EQ(LoadI32(shown + 24), 85);
    EXPECT_EQ(LoadI32(shown + 28), 1);
    uint8_t* deleted = item(2, kKindLogo);
    EXPECT_EQ(LoadI32(deleted + 28), 9) << "deleted objects are left alone";
    EXPECT_EQ(LoadU16(item(3, kItemTextStyle) + 14), 256);
    EXPECT_EQ(LoadU16(item(4, kItemTextStyle) + 14), 384);
    GraphicDispose(g);
}

// Blocks of every shape the refresh tells apart: plain lines, rectangles, ovals and texts laid out as stored, and
// blocks that only look plain, each with whether the refresh raises a line spacing in it.
struct BlockItem {
    uint16_t code, size;
    uint16_t at = 0, word = 0; // a word written into the item (0: none)
};
struct BlockCase {
    const char* name;
    uint32_t kind;
    std::vector<BlockItem> items; // the end item follows
    bool raised;                  // some line spacing is raised
};

std::vector<BlockCase> RefreshCases() {
    const uint16_t oval = kKindOval | 0x100; // an oval's circle flag in its main item's code
    const uint16_t ts = kItemTextStyle, tv = kItemTextView, ls = kItemLineStyle, fs = kItemFillStyle;
    return {
        {"plain line", kKindLine, {{ls, 16, 14, 100}, {kKindLine, 20}}, false},
        {"line with a text style first", kKindLine, {{ts, 16, 14, 100}, {kKindLine, 20}}, true},
        {"line with a text view main", kKindLine, {{ls, 16}, {tv, 20, 6, 100}}, true},
        {"line with one more item", kKindLine, {{ls, 16}, {kKindLine, 20}, {ts, 20, 14, 100}}, true},
        {"plain rectangle", kKindRect, {{ls, 16, 14, 100}, {fs, 12}, {kItemRotate, 8}, {kKindRect, 20}}, false},
        {"plain oval", kKindOval, {{ls, 16}, {fs, 12}, {kItemRotate, 8}, {oval, 20}}, false},
        {"rectangle with a text view fill",
         kKindRect,
         {{ls, 16}, {tv, 12, 6, 100}, {kItemRotate, 8}, {kKindRect, 20}},
         true},
        {"rectangle with a text view rotation",
         kKindRect,
         {{ls, 16}, {fs, 12}, {tv, 8, 6, 100}, {kKindRect, 20}},
         true},
        {"rectangle with a text main",
         kKindRect,
         {{ls, 16}, {fs, 12}, {kItemRotate, 8}, {kKindText, 20}, {ts, 20, 14, 100}},
         true},
        {"rectangle with one more item",
         kKindRect,
         {{ls, 16}, {fs, 12}, {kItemRotate, 8}, {kKindRect, 20}, {ts, 20, 14, 100}},
         true},
        {"text below single spacing", kKindText, {{ts, 20, 14, 128}, {kItemRotate, 8}, {kKindText, 24}}, true},
        {"text at single spacing", kKindText, {{ts, 20, 14, 256}, {kItemRotate, 8}, {kKindText, 24}}, false},
        {"text above single spacing", kKindText, {{ts, 20, 14, 384}, {kItemRotate, 8}, {kKindText, 24}}, false},
        {"text with a text view rotation", kKindText, {{ts, 20, 14, 384}, {tv, 8, 6, 100}, {kKindText, 24}}, true},
        {"text with a style after its text",
         kKindText,
         {{ts, 20, 14, 384}, {kItemRotate, 8}, {kKindText, 24}, {ts, 20, 14, 100}},
         true},
        {"text with a text view after its text",
         kKindText,
         {{ts, 20, 14, 384}, {kItemRotate, 8}, {kKindText, 24}, {tv, 8, 6, 100}},
         true},
        {"text whose main is a line", kKindText, {{ts, 20, 14, 128}, {kItemRotate, 8}, {kKindLine, 24}}, true},
        {"short text style", kKindText, {{ts, 16, 14, 128}, {kItemRotate, 8}, {kKindText, 28}}, true},
    };
}

// The case's block appended to the page's objects.
void AddCaseBlock(GraphicRecord* g, const BlockCase& c) {
    uint32_t size = 12;
    for (const BlockItem& i : c.items)
        size += i.size;
    uint32_t offset = 0;
    uint8_t* block = ObjNewBlock(g, int32_t(size), c.kind, FourCC("test"), offset);
    ASSERT_NE(block, nullptr);
    uint8_t* at = block + 8;
    for (const BlockItem& i : c.items) {
        StoreU16(at, i.code);
        StoreU16(at + 2, i.size);
        if (i.at) StoreU16(at + i.at, i.word);
        at += i.size;
    }
    StoreU16(at, kItemEnd);
    StoreU16(at + 2, 4);
}

// The refresh takes the blocks of plain lines, rectangles, ovals and texts laid out as stored without walking their
// items; it must leave every block exactly as the item walk does, blocks that only look plain included.
TEST_F(PageLoading, RefreshedBlocksMatchTheItemWalk) {
    const std::vector<BlockCase> cases = RefreshCases();
    auto make = [&] {
        GraphicRecord* g = GraphicCreatePage(1, 0);
        for (const BlockCase& c : cases)
            AddCaseBlock(g, c);
        return g;
    };
    GraphicRecord* refreshed = make();
    GraphicRecord* walked = make();
    GraphicRecord* before = make();
    DocRefreshPageObjects(refreshed);
    ASSERT_EQ(ObjIndexCount(refreshed), int32_t(cases.size()));
    for (int32_t i = 1; i <= ObjIndexCount(walked); ++i)
        ObjNormalizeTextItems(walked, ObjIndexEntry(walked, i));
    for (int32_t i = 1; i <= ObjIndexCount(refreshed); ++i) {
        const BlockCase& c = cases[i - 1];
        uint32_t offset = ObjIndexEntry(refreshed, i)->offset, size = ObjBlockSize(refreshed, offset);
        ASSERT_EQ(ObjIndexEntry(walked, i)->offset, offset);
        std::vector<uint8_t> r(ObjGetBlock(refreshed, offset), ObjGetBlock(refreshed, offset) + size),
            w(ObjGetBlock(walked, offset), ObjGetBlock(walked, offset) + size),
            b(ObjGetBlock(before, offset), ObjGetBlock(before, offset) + size);
        EXPECT_EQ(r, w) << c.name;
        EXPECT_EQ(r != b, c.raised) << c.name;
    }
    EXPECT_EQ(DataLength(refreshed->stream), DataLength(walked->stream));
    GraphicDispose(refreshed);
    GraphicDispose(walked);
    GraphicDispose(before);
}

// A read finished on a page tells whether the refresh would change anything on it; only a page it would leave as it is
// may skip the refresh. Each case's block stands among plain objects; a wire-trace mark, a symbol and a logo are
// objects the refresh always has work with.
TEST_F(PageLoading, AReadLeavesThePageSettledOnlyWhenTheRefreshWouldChangeNothing) {
    auto plainPage = [] {
        GraphicRecord* g = GraphicCreatePage(1, 0);
        Pen.lineSpacing = 256;
        ObjNewLine(g, 10, 20, 30, 40, 0);
        ObjNewRect(g, 50, 60, 70, 80, 0);
        TextItemHead head{kKindText, 0, {0, 0, 100, 20}, 0, 0};
        ObjNewText(g, head, "Motor", FourCC("text"), 0);
        return g;
    };
    struct Extra {
        const char* name;
        void (*add)(GraphicRecord* g);
    };
    const Extra extras[] = {
        {"a wire-trace mark", [](GraphicRecord* g) { ObjIndexEntry(g, 1)->status |= TraceMark; }},
        {"a logo",
         [](GraphicRecord* g) {
             uint8_t logo[32] = {};
             ObjNewLogo(g, logo, 0);
         }},
        {"a symbol",
         [](GraphicRecord* g) {
             ObjNewSymbolBegin(g, FloatRect{100, 100, 40, 60}, 0, 0);
         }},
    };
    auto check = [](GraphicRecord* g, bool expectSettled, const std::string& name) {
        DocReadFinish(g);
        const bool settled = DocReadSettled(g);
        EXPECT_EQ(settled, expectSettled) << name;
        const std::string read = DumpPage(g);
        DocRefreshPageObjects(g);
        if (settled) {
            EXPECT_EQ(DumpPage(g), read) << name;
        }
        GraphicDispose(g);
    };
    for (const BlockCase& c : RefreshCases()) {
        GraphicRecord* g = plainPage();
        AddCaseBlock(g, c);
        check(g, !c.raised, c.name);
    }
    for (const Extra& x : extras) {
        GraphicRecord* g = plainPage();
        x.add(g);
        check(g, false, x.name);
    }
    check(plainPage(), true, "plain objects alone");
    check(GraphicCreatePage(1, 0), true, "no objects");
    // The fact is the last read's: another record, or the same one read again with a fact of its own, does not have it.
    GraphicRecord* a = plainPage();
    GraphicRecord* b = plainPage();
    DocReadFinish(a);
    EXPECT_TRUE(DocReadSettled(a));
    DocReadFinish(b);
    EXPECT_FALSE(DocReadSettled(a));
    EXPECT_TRUE(DocReadSettled(b));
    EXPECT_FALSE(DocReadSettled(nullptr));
    GraphicDispose(a);
    GraphicDispose(b);
}

// A page loaded from its package holds exactly what reading its file and refreshing every object gives, whether or not
// the load skipped the refresh: the sample package's pages, pages of plain objects only as a generated project holds
// them, and plain pages with one object more that the refresh changes or links.
TEST_F(PageLoading, ALoadedPageHoldsWhatReadingAndRefreshingItsFileGives) {
    auto compare = [](uint32_t page, const std::string& name) {
        EXPECT_EQ(DocLoadPage(page), 0) << name;
        GraphicRecord* loaded = PgeGetView(page);
        if (!loaded) {
            ADD_FAILURE() << name << " was not loaded";
            return false;
        }
        const bool skipped = DocReadSettled(loaded);
        const std::string dump = DumpPage(loaded);
        GraphicRecord* g = GraphicCreatePage(uint16_t(PgeGetNumber(page)), uint16_t(PgeGetFormat(page)));
        g->owner = int32_t(page);
        EXPECT_EQ(DocReadProjectPage(g, PgeGetFileNumber(page)), 0) << name;
        DocRefreshPageObjects(g);
        EXPECT_EQ(dump, DumpPage(g)) << name;
        GraphicDispose(g);
        return skipped;
    };
    OpenSample();
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        compare(i, "sample page " + std::to_string(i));
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        PgeDisposeView(i);
    TestProjectClose();

    // A generated project: frames, rules, symbols drawn as rectangles and ovals with their wires, and texts.
    TestProjectOpen();
    TempFolder temp;
    const std::string folder = temp / "generated.vrf";
    auto plain = [](int16_t number) {
        GraphicRecord* g = GraphicCreatePage(uint16_t(number), 0);
        g->pageNumber = number;
        PenReset();
        Pen.lineSpacing = 256;
        ObjNewRect(g, 10, 10, 820, 1100, 0);
        for (int i = 0; i < 12; ++i) {
            float x = 60 + 140 * float(i % 4), y = 80 + 190 * float(i / 4);
            Pen.lineWidth = 0.7f;
            ObjNewRect(g, x, y, 40, 60, 0);
            ObjNewOval(g, FloatRect{x + 14, y + 8, 12, 12}, 0);
            ObjNewLine(g, x + 20, y - 30, x + 20, y, 0);
            TextItemHead head{kKindText, 0, {x + 46, y + 4, 90, 10}, 0, 0};
            ObjNewText(g, head, "-K1", FourCC("text"), 0);
        }
        return g;
    };
    struct Page {
        const char* name;
        void (*add)(GraphicRecord* g);
        bool skipped;
    };
    const Page pages[] = {
        {"plain objects only", [](GraphicRecord*) {}, true},
        {"a text at half spacing",
         [](GraphicRecord* g) {
             Pen.lineSpacing = 128;
             TextItemHead head{kKindText, 0, {0, 0, 100, 20}, 0, 0};
             ObjNewText(g, head, "Half", FourCC("text"), 0);
         },
         false},
        {"a line with arrowheads", [](GraphicRecord* g) { ObjNewLine(g, 1, 2, 300, 2, kFlagArrows); }, false},
        {"a logo",
         [](GraphicRecord* g) {
             uint8_t logo[32] = {};
             ObjNewLogo(g, logo, 0);
         },
         false},
    };
    pro.pages = 999;
    int16_t number = 0;
    for (const Page& p : pages) {
        GraphicRecord* g = plain(++number);
        p.add(g);
        PgeAddForView(g, kPageKeep);
    }
    PgeMapRebuild();
    std::filesystem::create_directories(folder);
    ASSERT_EQ(ProSavePackage(folder, 0), 0);
    TestProjectClose();
    TestProjectOpen();
    ASSERT_EQ(ProOpenMain(folder), 0);
    pro.url = folder;
    ASSERT_EQ(PgeCount(), std::size(pages));
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        EXPECT_EQ(compare(i, pages[i - 1].name), pages[i - 1].skipped) << pages[i - 1].name;
}

class PageRefresh : public ProjectTest {};

// The refresh leaves no wire-trace mark on any object, deleted ones included, whether or not the page holds
// interruption points to relink; a page with points has them joined through their wire.
TEST_F(PageRefresh, InterruptionPointsAreRelinkedAndNoTraceMarkIsLeft) {
    uint32_t p1 = AddPage(1), p2 = AddPage(2);
    for (bool points : {false, true}) {
        uint32_t b = AddRef(kRefBackward, p2, 20), f = AddRef(kRefForward, p2, 29);
        GraphicHandle g = NewXrefPage(p2, 2);
        uint8_t logo[32] = {};
        ObjNewLogo(g.get(), logo, 0);
        DrawWire(g.get(), 300, 300, 400, 300);
        ObjDelete(g.get(), ObjIndexEntry(g.get(), 2));
        if (points) DrawConnectionField(g.get(), 10, 50, b, 0x100);
        DrawWire(g.get(), 10, 50, 900, 80);
        if (points) DrawConnectionField(g.get(), 900, 80, f, 0x100);
        int32_t n = ObjIndexCount(g.get());
        for (int32_t i = 1; i <= n; ++i)
            ObjIndexEntry(g.get(), i)->status |= TraceMark; // marks an interrupted trace could have left
        DocRefreshPageObjects(g.get());
        for (int32_t i = 1; i <= ObjIndexCount(g.get()); ++i)
            EXPECT_EQ(ObjIndexEntry(g.get(), i)->status & TraceMark, 0u) << "object " << i << ", points " << points;
        EXPECT_EQ(SymRefGetLink(f), points ? b : 0u) << "points " << points;
        EXPECT_EQ(SymRefGetLink(b), points ? f : 0u) << "points " << points;
    }
    static_cast<void>(p1);
}

} // namespace
