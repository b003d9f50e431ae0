#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/status.h"
#include "render/composite_drawing.h"
#include "render/list_table.h"
#include "render/renderer.h"
#include "render_testutil.h"

#include <memory>

namespace {

struct CompositeTest : RenderFixture {
    void AddText(const char* text, float size, float x, float y, float w, float h, uint32_t status = 0) {
        Pen.textSize = size;
        Pen.font = 21;
        Pen.textColor = 0;
        TextItemHead head{kKindText, 0, {x, y, w, h}, 0, int16_t(std::strlen(text))};
        ObjNewText(g, head, text, FourCC("text"), status);
    }
};

TEST_F(CompositeTest, SmallTextsAreLeftOutOnlyWhenAsked) {
    struct Case {
        float size;
        uint32_t mode;
        bool drawn;
    } const cases[] = {{10, kModeColor | kModeHideSmallText, false},
                       {12, kModeColor | kModeHideSmallText, true},
                       {10, kModeColor, true}};
    for (const Case& c : cases) {
        GraphicDispose(g);
        g = GraphicCreatePage(1, 0);
        SetScale(1);
        GfxClearRect(ctx, {0, 0, 200, 200});
        AddText("WWWW", c.size, 10, 10, 150, c.size);
        PenSetMode(c.mode);
        DrawAll();
        EXPECT_EQ(InkCount(10, 10, 160, 30) > 0, c.drawn) << c.size << " " << c.mode;
    }
}

TEST_F(CompositeTest, MemosOnlyWithTheMemoMode) {
    Pen.fillColor = 0x000000;
    TextItemHead head{kKindMemo, 0, {40, 40, 80, 40}, 1, 0};
    ObjNewMemo(g, head, "", 0);
    PenSetMode(kModeColor);
    DrawAll();
    EXPECT_EQ(InkCount(50, 50, 110, 70), 0);
    PenSetMode(kModeColor | kModeMemos);
    DrawAll();
    EXPECT_GT(InkCount(50, 50, 110, 70), 1000);
    EXPECT_GT(InkCount(33, 58, 40, 62), 0); // the pointer on the left side
    // The bubble's shadow falls down and to the right of it, and nothing shows above it.
    EXPECT_GT(CoveredCount(60, 82, 110, 86), 100) << "below";
    EXPECT_GT(CoveredCount(121, 50, 125, 70), 40) << "right";
    EXPECT_EQ(CoveredCount(60, 30, 110, 39), 0) << "above";
}

TEST_F(CompositeTest, StreamFitFrameNeverEnlarges) {
    struct Case {
        FloatRect frame;
        float bw, bh;
        FloatRect fitted;
    } const cases[] = {
        {{0, 0, 100, 100}, 200, 100, {0, 25, 100, 50}},  // wider: shrunk to the width, centred
        {{0, 0, 100, 100}, 50, 200, {37.5, 0, 25, 100}}, // taller: shrunk to the height
        {{10, 10, 100, 100}, 40, 20, {40, 50, 40, 20}},  // smaller: own size, centred
    };
    for (const Case& c : cases) {
        FloatRect f = c.frame;
        StreamFitFrame(f, c.bw, c.bh);
        EXPECT_FLOAT_EQ(f.x, c.fitted.x);
        EXPECT_FLOAT_EQ(f.y, c.fitted.y);
        EXPECT_FLOAT_EQ(f.w, c.fitted.w);
        EXPECT_FLOAT_EQ(f.h, c.fitted.h);
    }
}

TEST_F(CompositeTest, ListGridAndTitlesOfWideEnoughColumns) {
    ListItemHead h{};
    h.kind = kListPge | kListFrame | kListColumnLines;
    h.frame.x = 10;
    h.frame.y = 10;
    h.frame.w = 150;
    h.frame.h = 40 + 2 * 16;
    h.header = 40;
    h.height = 16;
    h.rows = 2;
    h.columns = 2;
    uint8_t head[48];
    std::memcpy(head, &h, 48);
    uint32_t rows[2] = {1, 2};
    Pen.lineWidth = 1;
    Pen.lineColor = 0;
    ObjNewList(g, head, rows, 0);
    for (float width : {30.0f, 120.0f}) {
        ColumnItemHead c{};
        c.width = width;
        c.column = 0x100;
        c.titleFont = c.cellFont = 21;
        c.titleSize = c.cellSize = 12;
        c.titleLines = 1;
        c.titleLength = 4;
        uint8_t ch[48];
        std::memcpy(ch, &c, 48);
        ObjAddColumn(g, ch, "WWWW");
    }
    PenSetMode(kModeColor);
    DrawAll();
    EXPECT_GT(InkCount(10, 9, 160, 12), 100); // top edge of the frame
    EXPECT_GT(InkCount(39, 20, 42, 80), 20);  // the line between the columns
    EXPECT_EQ(InkCount(13, 14, 38, 48), 0);   // 30 wide less twice the inset of 4: no title
    EXPECT_GT(InkCount(45, 14, 155, 48), 20); // the wide column's title
    EXPECT_EQ(InkCount(45, 52, 155, 80), 0);  // no cells: the record belongs to no project page
}

TEST_F(CompositeTest, ListRowLinesRunAcrossEveryRowBelowTheHeaderWithoutAFrame) {
    ListItemHead h{};
    h.kind = kListPge | kListRowLines;
    h.frame.x = 10;
    h.frame.y = 10;
    h.frame.w = 150;
    h.frame.h = 20 + 3 * 10;
    h.header = 20;
    h.height = 10;
    h.rows = 3;
    h.columns = 1;
    uint8_t head[48];
    std::memcpy(head, &h, 48);
    uint32_t rows[3] = {1, 2, 3};
    Pen.lineWidth = 1;
    Pen.lineColor = 0;
    ObjNewList(g, head, rows, 0);
    ColumnItemHead c{};
    c.width = 150;
    c.column = 0x100;
    uint8_t ch[48];
    std::memcpy(ch, &c, 48);
    ObjAddColumn(g, ch, nullptr);
    PenSetMode(kModeColor);
    SetScale(2);
    DrawAll();
    // Hairlines one row height apart from the header's end down to the table's bottom; no frame, no header line.
    for (int y : {80, 100, 120})
        EXPECT_GT(CoveredCount(30, y - 1, 310, y + 1), 200) << y;
    EXPECT_EQ(CoveredCount(30, 56, 310, 64), 0); // where a frame would draw the header's line
    EXPECT_EQ(CoveredCount(30, 16, 310, 24), 0); // where a frame would draw the top edge
    EXPECT_EQ(CoveredCount(30, 84, 310, 96), 0); // inside a row
}

} // namespace
