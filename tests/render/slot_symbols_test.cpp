#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "render/list_table.h"
#include "render/render_state.h"
#include "render/slot_symbols.h"
#include "support/project_fixture.h"

namespace {

// A 200 x 200 y-down bitmap (one pixel per unit) over a small project.
struct MarksTest : ProjectTest {
    GfxContext* ctx = nullptr;
    void SetUp() override {
        ProjectTest::SetUp();
        PenReset();
        PenSetMode(kModeColor);
        Pen.drawingScale = 1;
        ctx = GfxViewBitmapContextCreate(200, 200);
        ASSERT_NE(ctx, nullptr);
    }
    void TearDown() override {
        GfxContextRelease(ctx);
        PenSetMode(0);
        ProjectTest::TearDown();
    }
    // A pixel that a black stroke reaches, on the clear background or over a white fill.
    bool Ink(int x, int y) {
        GfxContextFlush(ctx);
        GfxRGBA8 p = GfxBitmapContextGetPixel(ctx, x, y);
        return p.a > 40 && p.r < 220;
    }
    int InkIn(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += Ink(x, y);
        return n;
    }
    // Terminals with brige1 numbers; returns the first terminal.
    uint32_t Terminals(std::initializer_list<int16_t> bridges, std::initializer_list<const char*> types = {}) {
        uint32_t first = 0;
        auto type = types.begin();
        for (int16_t b : bridges) {
            uint32_t ref = AddTaggedRef(kSymTerminal | kSymMain, 0, 10);
            uint32_t t = KleAdd(ref);
            KleSetBridge(t, 4, b);
            if (type != types.end()) SymRefSetText(S(*type++), ref, 4);
            if (!first) first = t;
        }
        return first;
    }
};

TEST_F(MarksTest, SlotSymbolsOnlyForKnownCodes) {
    struct Case {
        const char* code;
        bool drawn;
    } const cases[] = {{"2L", true},  {"3L", true},  {"4L", true}, {"2S", true}, {"5S", true},
                       {"TK", true},  {"LK", true},  {"DK", true}, {"MK", true}, {"SK", true},
                       {"2l", false}, {"XX", false}, {"", false}};
    for (const Case& c : cases) {
        GfxClearRect(ctx, {0, 0, 200, 200});
        DrawSlotSymbol(ctx, 100, 100, c.code);
        EXPECT_EQ(InkIn(85, 85, 115, 115) > 0, c.drawn) << c.code;
    }
    // "4L": the line spans x - 9 to x + 9, with white circles on it.
    GfxClearRect(ctx, {0, 0, 200, 200});
    DrawSlotSymbol(ctx, 100, 100, "4L");
    EXPECT_TRUE(Ink(100, 100));
    EXPECT_FALSE(Ink(96, 100)); // inside the circle at x - 4
    EXPECT_FALSE(Ink(100, 95));
}

TEST_F(MarksTest, SlotColumnTakesEachRowsTerminal) {
    uint32_t first = Terminals({0, 0, 0}, {"SK", "", "2L"});
    ListItemHead h{};
    h.kind = kListKle;
    h.rows = 3;
    uint8_t item[48 + 12];
    std::memcpy(item, &h, 48);
    StoreU16(item + 2, 60);
    for (int32_t r = 1; r <= 3; ++r)
        ListSetRowRef(item, r, first + uint32_t(r - 1));
    // The caller's text system: y up from the table's top-left corner at (50, 20).
    GfxSaveGState(ctx);
    GfxTranslateCTM(ctx, 50, 20);
    GfxScaleCTM(ctx, 1, -1);
    DrawSlotSymbolColumn(ctx, item, 0, 0, 40, 20);
    GfxRestoreGState(ctx);
    EXPECT_GT(InkIn(50, 20, 90, 40), 0); // row 1
    EXPECT_EQ(InkIn(50, 40, 90, 60), 0); // row 2: no type code
    EXPECT_GT(InkIn(50, 60, 90, 80), 0); // row 3
    EXPECT_TRUE(Ink(70, 30));            // "SK" centred in row 1
}

TEST_F(MarksTest, BridgesJoinEqualNumbersAndRunToTheEdges) {
    struct Case {
        const char* name;
        std::vector<int16_t> before, rows, after;
        std::vector<bool> dots; // per row
        int joinedAcrossRow2;   // 1 a line crosses the second row's centre, 0 none, -1 not checked
        bool toTop, toBottom;
    };
    const Case cases[] = {
        {"5 0 5", {}, {5, 0, 5}, {}, {true, false, true}, 1, false, false},
        {"different numbers", {}, {5, 0, 7}, {}, {true, false, true}, 0, false, false},
        {"continues from above", {5}, {5, 0, 0}, {}, {true, false, false}, 0, true, false},
        {"continues below", {}, {0, 6, 0}, {0, 6}, {false, true, false}, -1, false, true},
    };
    for (const Case& c : cases) {
        ProjectTest::TearDown();
        ProjectTest::SetUp();
        std::vector<int16_t> all = c.before;
        all.insert(all.end(), c.rows.begin(), c.rows.end());
        all.insert(all.end(), c.after.begin(), c.after.end());
        uint32_t t1 = 0;
        for (int16_t b : all) {
            uint32_t t = KleAdd(AddTaggedRef(kSymTerminal | kSymMain, 0, 10));
            KleSetBridge(t, 4, b);
            if (!t1) t1 = t;
        }
        uint32_t t0 = t1 + uint32_t(c.before.size());
        GfxClearRect(ctx, {0, 0, 200, 200});
        GfxSetGrayFillColor(ctx, 0, 1);
        GfxSetGrayStrokeColor(ctx, 0, 1);
        GfxSetLineWidth(ctx, 2);
        // Rows 20 high from y = 40, column at x = 100.
        DrawBridgeColumn(ctx, t0, int32_t(c.rows.size()), 100, 40, 20, 4);
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(InkIn(102, 49 + 20 * int(i), 103, 52 + 20 * int(i)) > 0, c.dots[i]) << c.name << " row " << i;
        if (c.joinedAcrossRow2 >= 0) {
            EXPECT_EQ(Ink(100, 70), c.joinedAcrossRow2 == 1) << c.name;
        }
        EXPECT_EQ(Ink(100, 42), c.toTop) << c.name;
        EXPECT_EQ(Ink(100, 98), c.toBottom) << c.name;
    }
}

TEST_F(MarksTest, RailAndDuctProfiles) {
    struct Case {
        const char* name;
        FloatRect r;
        uint32_t word;
        std::vector<std::pair<int, int>> ink, clear; // probe points
    };
    const Case cases[] = {
        // A ' ' rail 30 high: lines 5 below the top and 10 above the bottom, mirrored 10 and 5.
        {"rail", {20, 50, 160, 30}, ' ', {{30, 55}, {30, 70}}, {{30, 60}, {30, 74}}},
        {"mirrored rail", {20, 50, 160, 30}, ' ' | 0x200, {{30, 60}, {30, 75}}, {{30, 55}, {30, 70}}},
        // '#': both lines rint(30 / 7) = 4 inside the edges.
        {"hash rail", {20, 50, 160, 30}, '#', {{30, 54}, {30, 76}}, {{30, 58}, {30, 72}}},
        // A vertical duct 50 wide: long lines at x + 15, 25, 35, 45.
        {"duct", {20, 0, 50, 200}, 'Z', {{35, 5}, {45, 5}, {55, 5}, {65, 5}}, {{30, 5}, {40, 5}, {60, 5}}},
        {"plain box", {20, 50, 160, 30}, 'Q', {{20, 60}}, {{30, 55}, {30, 70}, {30, 65}}},
    };
    for (const Case& c : cases) {
        GfxClearRect(ctx, {0, 0, 200, 200});
        DrawRailMark(ctx, c.r.x, c.r.y, c.r.w, c.r.h, c.word, 0xFFFFFF);
        for (auto [x, y] : c.ink)
            EXPECT_TRUE(Ink(x, y)) << c.name << " at " << x << "," << y;
        for (auto [x, y] : c.clear)
            EXPECT_FALSE(Ink(x, y)) << c.name << " at " << x << "," << y;
    }
    // The duct's thin cross lines every 10 units along its length.
    GfxClearRect(ctx, {0, 0, 200, 200});
    DrawRailMark(ctx, 20, 0, 50, 200, 'Z', 0xFFFFFF);
    GfxContextFlush(ctx);
    EXPECT_LT(GfxBitmapContextGetPixel(ctx, 30, 10).r, 250);
    EXPECT_EQ(GfxBitmapContextGetPixel(ctx, 30, 15).r, 255);
}

TEST_F(MarksTest, WatermarkTilesAndPen) {
    GraphicRecord* g = GraphicCreatePage(1, 0);
    struct Case {
        float w, h;
        size_t tiles;
        float tw, th;
    } const cases[] = {
        {2400, 1700, 2, 1200, 1700}, {1000, 700, 1, 1000, 700}, {4000, 3500, 16, 1000, 875}, {0, 500, 0, 0, 0}};
    for (const Case& c : cases) {
        g->page = {0, 0, c.w, c.h};
        std::vector<FloatRect> tiles = GraphicWatermarkTiles(g);
        ASSERT_EQ(tiles.size(), c.tiles) << c.w;
        if (!tiles.empty()) {
            EXPECT_FLOAT_EQ(tiles.back().w, c.tw);
            EXPECT_FLOAT_EQ(tiles.back().h, c.th);
        }
    }
    // Only with the view option's watermark bit (the project's, the record having no window).
    pro.option = 0;
    EXPECT_FALSE(GraphicWatermarkOn(g));
    pro.option = 0x2000;
    EXPECT_TRUE(GraphicWatermarkOn(g));
    GraphicDispose(g);

    WatermarkSettings s{48, 30, 0xB7000000, S("DRAFT")};
    Pen.font = 3;
    DrawWatermarkTile(ctx, 0, 0, 200, 200, s);
    EXPECT_EQ(Pen.font, 21);
    EXPECT_EQ(Pen.face, 1);
    EXPECT_FLOAT_EQ(Pen.textSize, 48);
    EXPECT_EQ(Pen.textColor, 0xB7000000u);
    // Too small: nothing is drawn and the pen stays.
    PenReset();
    GfxClearRect(ctx, {0, 0, 200, 200});
    int32_t font = Pen.font;
    DrawWatermarkTile(ctx, 0, 0, 200, 200, WatermarkSettings{8, 30, 0, S("DRAFT")});
    EXPECT_EQ(Pen.font, font);
    EXPECT_EQ(InkIn(0, 0, 200, 200), 0);
}

} // namespace
