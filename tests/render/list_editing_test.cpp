/*
 * Checks how a list table on a page is edited: which cells take typing, where Tab goes next, and
 * what dragging, a new head or a text command does to the stored table. Table builds a list object
 * with its row references and columns, and the tests reach it by index, looking entry and item up
 * anew on each use. A cell is named by column and row, packed as column << 8 | row, with row 0 as
 * the title row. Several results are read from item bytes by offset, so the tests also pin the
 * stored layout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/data_buffer.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "render/list_editing.h"
#include "render/list_table.h"
#include "support/project_fixture.h"

namespace {

struct ListEditingTest : ProjectTest {
    GraphicRecord* g = nullptr;
    void SetUp() override {
        ProjectTest::SetUp();
        PenReset();
        g = GraphicCreatePage(1, 0);
    }
    void TearDown() override {
        GraphicDispose(g);
        ProjectTest::TearDown();
    }
    // Creates the list first and appends the columns to it one by one; h.columns already holds the
    // final number before the first is added. The returned index is the last one, as the new
    // object goes to the end.
    int32_t Table(uint32_t kind, std::vector<uint32_t> rows, std::vector<std::pair<uint32_t, float>> columns,
                  float x = 100, float y = 50) {
        ListItemHead h{};
        h.kind = kind;
        h.frame.x = x;
        h.frame.y = y;
        h.header = 40;
        h.height = 16;
        h.first = 1;
        h.rows = int32_t(rows.size());
        h.columns = int16_t(columns.size());
        uint8_t head[48];
        std::memcpy(head, &h, 48);
        ObjNewList(g, head, rows.data(), 0);
        for (auto [code, width] : columns) {
            ColumnItemHead c{};
            c.width = width;
            c.column = code;
            c.titleSize = c.cellSize = 12;
            // Has to equal the length of the "Title" passed below.
            c.titleLength = 5;
            uint8_t ch[48];
            std::memcpy(ch, &c, 48);
            ObjAddColumn(g, ch, "Title");
        }
        return ObjIndexCount(g);
    }
    ObjectEntry* E(int32_t i) { return ObjIndexEntry(g, i); }
    uint8_t* Item(int32_t i) { return ObjFindMainItem(g, E(i)->offset); }
    bool Editable(int32_t t, int32_t c, int32_t r) { return ListCellEditable(Item(t), g, E(t)->offset, c, r); }
};

// Column code and row reference decide together: 0x507 takes text for the device in row 1 but not
// in the empty row 2, whereas 0x501 takes it in the empty row as well. The second page row names
// page 5, which was not added, and its cell is closed.
TEST_F(ListEditingTest, WhichCellsAcceptTyping) {
    uint32_t page = AddPage(4);
    PgeSetFlags(page, 0x100);
    uint32_t dev = AddTaggedRef(kSymDevice | kSymMain, AddTag("K1", 0), 41);
    int32_t pge = Table(kListPge, {4, 5}, {{0x100, 60}, {0x101, 60}, {0x10C, 60}});
    int32_t ger = Table(kListGer, {dev, 0}, {{0x501, 60}, {0x507, 60}, {0x504, 60}});
    int32_t stk = Table(kListStk, {1}, {{0xA81, 60}});
    struct Case {
        int32_t table, column, row;
        bool editable;
    } const cases[] = {
        {pge, 1, 0, true},  {pge, 1, 1, false}, {pge, 2, 1, true},  {pge, 3, 1, true},
        {pge, 2, 2, false}, {ger, 1, 2, true},  {ger, 2, 2, false}, {ger, 2, 1, true},
        {ger, 3, 1, false}, {stk, 1, 1, false}, {stk, 1, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Editable(c.table, c.column, c.row), c.editable) << c.table << ":" << c.column << "," << c.row;
}

// Cells are walked row by row: from title (1, 0) to (2, 0), then (1, 1) and (1, 2), as column 2
// takes typing in its title alone, and back to (1, 0).
TEST_F(ListEditingTest, TabWalksToTheNextEditableCell) {
    uint32_t dev = AddTaggedRef(kSymDevice | kSymMain, AddTag("K1", 0), 41);
    int32_t ger = Table(kListGer, {dev, 0}, {{0x501, 60}, {0x504, 60}});
    int32_t stk = Table(kListStk, {1, 2}, {{0xA81, 60}, {0xA82, 60}});
    struct Case {
        int32_t table, column, row;
        uint32_t modifiers;
        int32_t next;
    } const cases[] = {
        {ger, 2, 2, 0, (1 << 8) | 0},              // last cell: to the title row
        {ger, 1, 0, 0, (2 << 8) | 0},              // along the title row
        {ger, 2, 0, 0, (1 << 8) | 1},              // into row 1
        {ger, 1, 1, 0, (1 << 8) | 2},              // column 2 of row 1 (0x504) does not accept typing
        {ger, 1, 0, kModifierShift, (1 << 8) | 2}, // back from the first title to the last editable cell
        {stk, 2, 0, 0, (1 << 8) | 0},              // parts lists cycle through their titles
        {stk, 1, 0, kModifierShift, (2 << 8) | 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListNextCell(g, E(c.table), c.column, c.row, c.modifiers), c.next)
            << c.table << ":" << c.column << "," << c.row;
}

TEST_F(ListEditingTest, CellRectsAndDrags) {
    int32_t t = Table(kListPge, {1, 2, 3}, {{0x100, 80}, {0x101, 50}});
    FloatRect r;
    ListCellRect(r, g, E(t)->offset, Item(t), 2, 3);
    // Cells are inset by 4 on both sides: x is 100 + 80 + 4 and the width 50 - 8. Row 3 starts at
    // 50 + 40 + 2 * 16 = 122.
    EXPECT_FLOAT_EQ(r.x, 184);
    EXPECT_FLOAT_EQ(r.y, 122);
    EXPECT_FLOAT_EQ(r.w, 42);
    EXPECT_FLOAT_EQ(r.h, 16);
    ListCellRect(r, g, E(t)->offset, Item(t), 1, 0);
    EXPECT_FLOAT_EQ(r.y, 50);
    EXPECT_FLOAT_EQ(r.h, 40);

    g->objPart = (2 << 8) | 1;
    ListCurrentCellFrame(g, E(t), r);
    EXPECT_FLOAT_EQ(r.x, 184);
    EXPECT_FLOAT_EQ(r.y, 90);

    struct Drag {
        float x;
        float width;
    } const drags[] = {{100 + 80 + 10, 24}, {100 + 80 + 70, 70}};
    for (const Drag& d : drags) {
        ListSetColumnWidth(g, E(t)->offset, Item(t), d.x, 2);
        EXPECT_FLOAT_EQ(LoadF32(ListColumnAt(g, E(t)->offset, Item(t), 2) + 4), d.width) << d.x;
    }
    ListSetHeaderHeight(g, Item(t), 55);
    EXPECT_FLOAT_EQ(LoadF32(Item(t) + 20), 16);
    ListSetHeaderHeight(g, Item(t), 110);
    EXPECT_FLOAT_EQ(LoadF32(Item(t) + 20), 60);
}

// 22 rows fewer at 4 bytes per reference make 88 bytes. The block shrinks by that much and the
// object behind it moves down by the same, so offsets taken before the call no longer hold.
TEST_F(ListEditingTest, NewHeadWithFewerRowsShrinksTheBlock) {
    // Nonzero references, so that the zeros found after the call show that the remaining rows were
    // cleared.
    std::vector<uint32_t> rows(32, 7);
    int32_t t = Table(kListPge, rows, {{0x100, 80}});
    Pen.lineWidth = 1;
    ObjNewRect(g, 0, 0, 10, 10, 0);
    int32_t after = ObjIndexCount(g);
    uint32_t afterOffset = E(after)->offset;
    uint32_t blockSize = ObjBlockSize(g, E(t)->offset);
    uint8_t head[48];
    ASSERT_TRUE(ObjListGetHead(g, E(t), head));
    ListItemHead h;
    std::memcpy(&h, head, 48);
    h.rows = 10;
    h.number = 5;
    h.frame.x = 999; // the rect stays
    std::memcpy(head, &h, 48);
    EXPECT_EQ(ObjListReplaceHead(g, E(t), head), -88);
    EXPECT_EQ(ObjBlockSize(g, E(t)->offset), blockSize - 88);
    EXPECT_EQ(E(after)->offset, afterOffset - 88);
    uint8_t* item = Item(t);
    EXPECT_EQ(LoadI32(item + 40), 10);
    EXPECT_EQ(LoadU16(item + 34), 5);
    EXPECT_FLOAT_EQ(LoadF32(item + 4), 100);
    for (int32_t r = 1; r <= 10; ++r)
        EXPECT_EQ(ListGetRowRef(item, r), 0u);
    EXPECT_NE(ListColumnAt(g, E(t)->offset, item, 1), nullptr); // the column follows the shorter rows
    EXPECT_EQ(ObjFindMainItem(g, E(after)->offset)[0], kKindRect);
}

TEST_F(ListEditingTest, TextAttributesByCurrentCell) {
    // A command's bits are added with OR, so a bit already set stays set, as in 0x47 with 0x40.
    // 0xFFFE acts as a mask that clears bit 0, and 0 clears the whole face.
    struct Face {
        uint16_t face;
        uint32_t command;
        uint16_t result;
    } const faces[] = {{1, 0x20, 0x21}, {0x21, 0xFFFE, 0x20}, {0x21, 0, 0}, {1, 4, 5}, {0x47, 0x40, 0x47}};
    for (const Face& f : faces)
        EXPECT_EQ(TextFaceApply(f.face, f.command), f.result) << f.face << " " << f.command;

    int32_t t = Table(kListPge, {1}, {{0x100, 80}, {0x101, 80}});
    auto size = [&](int c, bool title) {
        return LoadF32(ListColumnAt(g, E(t)->offset, Item(t), c) + (title ? 32 : 16));
    };
    // No cell is current in the new table, so the size goes to titles and cells of both columns.
    // Once the field at byte 46 names a title, just that title changes.
    EXPECT_EQ(ObjListSetSize(g, E(t), 9), 1);
    EXPECT_FLOAT_EQ(size(1, false), 9);
    EXPECT_FLOAT_EQ(size(2, true), 9);
    StoreI16(Item(t) + 46, int16_t((2 << 8) | 0)); // the title of column 2
    ObjListSetSize(g, E(t), 14);
    EXPECT_FLOAT_EQ(size(2, true), 14);
    EXPECT_FLOAT_EQ(size(2, false), 9);
    EXPECT_FLOAT_EQ(size(1, true), 9);
    ObjListSetColor(g, E(t), 0xFF0000, 0);
    EXPECT_EQ(LoadU32(ListColumnAt(g, E(t)->offset, Item(t), 2) + 40), 0xFF0000u);

    // Editing the title loads its style into the pen.
    g->objPart = (2 << 8) | 0;
    ShortString text;
    ListEditCellText(g, E(t), text);
    EXPECT_EQ(Str(text), "Title");
    EXPECT_FLOAT_EQ(Pen.textSize, 14);
    EXPECT_EQ(g->fldKind, 0);
}

} // namespace
