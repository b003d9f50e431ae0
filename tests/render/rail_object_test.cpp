#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pen_state.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_id.h"
#include "core/symbol_refs.h"
#include "platform/gfx.h"
#include "render/cabinet_lists.h"
#include "render/rail_articles.h"
#include "render/rail_object.h"
#include "render_testutil.h"
#include "support/project_fixture.h"

namespace {

// One cabinet list (location 1) filled by hand; the layout runs without a context.
struct RailLayoutTest : ProjectTest {
    uint32_t ort = 0, offset = 0;
    void SetUp() override {
        ProjectTest::SetUp();
        ort = AddOrt("S1");
        BoxDispose();
        BoxReset();
        CabAddList();
        offset = CabGetListOffset(1);
    }
    // A device with an article of that width (mm); kind and tag optional.
    uint32_t Device(const char* width, uint32_t kind = kSymDevice | kSymMain, uint32_t tag = 0,
                    const char* mounting = "") {
        uint32_t t = AddType(std::string("T") + width + mounting, {{16, width}, {17, "60"}, {15, mounting}});
        uint32_t r = AddTaggedRef(kind, tag ? tag : AddTag("K", ort), 10);
        SymRefSetTyp(r, t);
        return r;
    }
    void Fill(std::initializer_list<uint32_t> entries) {
        for (uint32_t e : entries)
            CabAppendEntry(offset, e);
    }
    RailLayoutState State(float length, float module = 18) {
        RailLayoutState s{};
        s.scale = 1;
        s.module = module;
        s.halfBand = 50;
        s.railHeight = 35;
        s.list = 1;
        s.remaining = length;
        return s;
    }
};

TEST_F(RailLayoutTest, EntriesFillTheRailExactly) {
    struct Case {
        const char* name;
        int spaces;
        float length;
        int32_t next, shown;
    } const cases[] = {
        {"24 spaces on 432 mm", 24, 432, 25, 24},
        {"25th space does not fit", 25, 432, 26, 24},
        {"short list", 3, 432, 4, 3},
    };
    for (const Case& c : cases) {
        BoxDispose();
        BoxReset();
        CabAddList();
        offset = CabGetListOffset(1);
        for (int i = 0; i < c.spaces; ++i)
            CabAppendEntry(offset, 0);
        RailLayoutState s = State(c.length);
        EXPECT_EQ(RailLayoutRow(0, 0, s, 1), c.next) << c.name;
        EXPECT_EQ(s.shown, c.shown) << c.name;
    }
}

TEST_F(RailLayoutTest, RowBreakEndsTheRailUnlessGapsAreDrawn) {
    uint32_t a = Device("17.5"), b = Device("17.5");
    Fill({a, kCabRowBreak, b});
    RailLayoutState s = State(432);
    EXPECT_EQ(RailLayoutRow(0, 0, s, 1), 3);
    EXPECT_EQ(s.shown, 2);
    // The next rail starts with the entry after the break.
    s = State(432);
    EXPECT_EQ(RailLayoutRow(0, 0, s, 3), 4);
    EXPECT_EQ(s.shown, 1);
    // In the cabinet window the break is a gap and the row goes on.
    s = State(432);
    s.mode = kWorkBreakGaps;
    EXPECT_EQ(RailLayoutRow(0, 0, s, 1), 4);
    EXPECT_EQ(s.shown, 3);
}

TEST_F(RailLayoutTest, MarkedEntriesAreSkippedAndMissingListsShowNothing) {
    uint32_t a = Device("100");
    Fill({a | kCabMarked, a, a});
    RailLayoutState s = State(250);
    EXPECT_EQ(RailLayoutRow(0, 0, s, 1), 4); // the third does not fit and is passed over
    EXPECT_EQ(s.shown, 2 - 0);
    s = State(250);
    s.list = 7;
    EXPECT_EQ(RailLayoutRow(0, 0, s, 1), 1);
    EXPECT_EQ(s.shown, 0);
}

TEST_F(RailLayoutTest, AccessoriesRideOnTheirContactor) {
    uint32_t tag = AddTag("K1", ort);
    uint32_t contactor = Device("45", kSymContactor | kSymMain | kSymOwnTag, tag);
    uint32_t aux = Device("10", kSymDevice, tag, "A-FC");
    uint32_t ext = Device("9", kSymDevice, tag, "EXT");
    uint32_t next = Device("17.5");
    Fill({contactor, aux, ext, next});
    RailLayoutState s = State(432);
    s.mode = kWorkArticles;
    // Drawing needs a context for the boxes, but the layout of widths does not: articles are placed without one.
    EXPECT_EQ(RailLayoutRow(0, 0, s, 1), 5);
    EXPECT_TRUE(*CabGetEntryPtr(offset, 2) & kCabAccessory);
    EXPECT_FALSE(*CabGetEntryPtr(offset, 3) & kCabAccessory); // "EXT" is an ordinary article
    // The contactor, the "EXT" article and the next device take rail length; the accessory does not.
    EXPECT_FLOAT_EQ(s.remaining, 432 - 45 - 9 - 17.5f);
    (void)next;
}

// An article whose type names a library symbol shows that symbol's picture in its box when the library has it; an
// article naming none, or a symbol the library lacks, shows a framed white box.
TEST_F(RailLayoutTest, AnArticleShowsThePictureOfTheSymbolItsTypeNames) {
    static std::vector<uint8_t> red;
    GfxContext* pdf = GfxPDFContextCreateData(GfxRect{0, 0, 40, 60}, GfxPDFInfo{});
    GfxPDFBeginPage(pdf);
    GfxSetFillColor(pdf, GfxColor{1, 0, 0, 1});
    GfxFillRect(pdf, GfxRect{0, 0, 40, 60});
    GfxPDFEndPage(pdf);
    red = GfxPDFContextFinish(pdf);
    GfxContextRelease(pdf);
    ASSERT_FALSE(red.empty());
    static uint32_t known = 0;
    known = SymbolGetSign(ShortStringFrom("ETL002"));
    ASSERT_NE(known, 0u);
    // The library's side: the picture of symbol ETL002 only.
    RailSetSymbolPreviewReader([](uint32_t id) -> DataBuffer* {
        if (id != known) return nullptr;
        DataBuffer* data = DataCreate(0);
        DataAppendBytes(data, red.data(), int32_t(red.size()));
        return data;
    });
    auto device = [&](const char* symbol) {
        uint32_t t = AddType(std::string("T40") + symbol, {{16, "40"}, {17, "60"}, {kArticleSymbol, symbol}});
        uint32_t r = AddTaggedRef(kSymDevice | kSymMain, AddTag("K", ort), 10);
        SymRefSetTyp(r, t);
        return r;
    };
    Fill({device("ETL002"), device(""), device("ETL009")});
    PenReset();
    PenSetMode(kModeColor);
    GfxContext* ctx = GfxViewBitmapContextCreate(200, 100);
    RailLayoutState s = State(180);
    s.mode = kWorkArticles;
    s.ctx = ctx;
    EXPECT_EQ(RailLayoutRow(0, 50, s, 1), 4);
    GfxContextFlush(ctx);
    // The boxes stand side by side from x = 0, 40 wide, 60 high about the row's centre line.
    EXPECT_TRUE(IsColor(GfxBitmapContextGetPixel(ctx, 20, 50), 0xFF0000)) << "the named symbol's picture";
    EXPECT_TRUE(IsColor(GfxBitmapContextGetPixel(ctx, 60, 50), 0xFFFFFF)) << "no symbol named: a white box";
    EXPECT_TRUE(IsColor(GfxBitmapContextGetPixel(ctx, 100, 50), 0xFFFFFF)) << "a symbol the library lacks";
    RailSetSymbolPreviewReader(nullptr);
    GfxContextRelease(ctx);
}

namespace {

// A one-page PDF filled with one colour.
std::vector<uint8_t> FilledPdf(GfxColor colour) {
    GfxContext* pdf = GfxPDFContextCreateData(GfxRect{0, 0, 40, 60}, GfxPDFInfo{});
    GfxPDFBeginPage(pdf);
    GfxSetFillColor(pdf, colour);
    GfxFillRect(pdf, GfxRect{0, 0, 40, 60});
    GfxPDFEndPage(pdf);
    std::vector<uint8_t> bytes = GfxPDFContextFinish(pdf);
    GfxContextRelease(pdf);
    return bytes;
}

} // namespace

// With the symbols' versions the pictures are read once and kept: a cabinet drawn again and again reads each
// article's picture the first time only, until its symbol's version changes, when the new picture is read and shown;
// installing the reader again lets go of what was kept.
TEST_F(RailLayoutTest, ArticlePicturesAreKeptWhileTheirSymbolIsUnchanged) {
    static std::vector<uint8_t> picture;
    static int reads = 0;
    static uint64_t version = 1;
    picture = FilledPdf(GfxColor{1, 0, 0, 1});
    reads = 0;
    version = 1;
    static uint32_t known = 0;
    known = SymbolGetSign(ShortStringFrom("ETL002"));
    RailSymbolPreviewReader reader = [](uint32_t id) -> DataBuffer* {
        if (id != known) return nullptr;
        ++reads;
        DataBuffer* data = DataCreate(0);
        DataAppendBytes(data, picture.data(), int32_t(picture.size()));
        return data;
    };
    RailSetSymbolPreviewReader(reader, [](uint32_t id) -> uint64_t { return id == known ? version : 0; });
    for (int k = 0; k < 3; ++k) {
        uint32_t t = AddType("T40-" + std::to_string(k), {{16, "40"}, {17, "60"}, {kArticleSymbol, "ETL002"}});
        uint32_t r = AddTaggedRef(kSymDevice | kSymMain, AddTag("K", ort), 10);
        SymRefSetTyp(r, t);
        Fill({r});
    }
    PenReset();
    PenSetMode(kModeColor);
    GfxContext* ctx = GfxViewBitmapContextCreate(200, 100);
    auto draw = [&] {
        RailLayoutState s = State(180);
        s.mode = kWorkArticles;
        s.ctx = ctx;
        RailLayoutRow(0, 50, s, 1);
        GfxContextFlush(ctx);
    };
    for (int redraw = 0; redraw < 4; ++redraw)
        draw();
    EXPECT_EQ(reads, 1) << "three articles of one symbol, four redraws: read once";
    EXPECT_TRUE(IsColor(GfxBitmapContextGetPixel(ctx, 60, 50), 0xFF0000));
    picture = FilledPdf(GfxColor{0, 0, 1, 1});
    draw();
    EXPECT_TRUE(IsColor(GfxBitmapContextGetPixel(ctx, 60, 50), 0xFF0000)) << "the same version: the kept picture";
    version = 2;
    draw();
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(IsColor(GfxBitmapContextGetPixel(ctx, 60, 50), 0x0000FF)) << "a new version: read again";
    RailSetSymbolPreviewReader(reader, nullptr);
    draw();
    draw();
    EXPECT_EQ(reads, 2 + 6) << "without versions every draw reads every picture";
    RailSetSymbolPreviewReader(nullptr);
    GfxContextRelease(ctx);
}

TEST_F(RailLayoutTest, OverflowNoteCountsWhatDidNotFit) {
    uint32_t shown = Device("400");
    std::vector<uint32_t> rest;
    for (int i = 0; i < 6; ++i)
        rest.push_back(Device("17.5"));
    Fill({shown});
    for (size_t i = 0; i < rest.size(); ++i) {
        CabAppendEntry(offset, rest[i]);
        if (i == 2) {
            CabAppendEntry(offset, 0);
            CabAppendEntry(offset, kCabRowBreak);
        }
    }
    CabAppendEntry(offset, rest[0] | kCabAccessory); // counts, but adds no width
    int32_t count = 0;
    float width = 0;
    WorkOverflow(1, 2, count, width);
    EXPECT_EQ(count, 7);
    EXPECT_FLOAT_EQ(width, 105.0f);
    WorkOverflow(5, 1, count, width);
    EXPECT_EQ(count, 0);
}

TEST_F(RailLayoutTest, EntryWidths) {
    uint32_t d = Device("22.5");
    RailLayoutState s = State(100, 18);
    s.scale = 2;
    struct Case {
        uint32_t entry;
        float width;
    } const cases[] = {{0, 18}, {kCabRowBreak, 0}, {d, 45}, {d | kCabAccessory, -45}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(RailEntryWidth(c.entry, s), c.width) << std::hex << c.entry;
}

} // namespace
