/*
 * Checks the tables a page can carry: their column templates, how a refresh fills the rows from
 * project data, what text a cell shows, and how the edition changes filling and drawing. MakeTable
 * stores a table with zero row references; Refresh fills them from the source that kind, choice,
 * number and first describe, and Rows and Cell read the result back. The sources are global
 * project and cabinet lists, so a test adds its references before it refreshes. The tests that
 * draw swap the global render context for a bitmap and count dark pixels in the cell areas.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/data_buffer.h"
#include "core/device_tags.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "render/bounds.h"
#include "render/cabinet_lists.h"
#include "render/list_table.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "support/project_fixture.h"

namespace {

struct ListTableTest : ProjectTest {
    GraphicRecord* g = nullptr;
    void SetUp() override {
        ProjectTest::SetUp();
        PenReset();
        g = GraphicCreatePage(1, 0);
        ASSERT_NE(g, nullptr);
    }
    void TearDown() override {
        GraphicDispose(g);
        ProjectTest::TearDown();
    }
    // A table of the kind with one column per code; returns its index (entries move when the index grows).
    int32_t MakeTable(uint32_t kind, uint16_t choice, uint16_t number, int32_t first, int32_t count,
                      std::vector<uint32_t> codes) {
        ListItemHead h{};
        h.kind = kind | kListFrame;
        h.choice = choice;
        h.number = number;
        h.first = first;
        h.rows = count;
        h.header = 40;
        h.height = 16;
        h.columns = int16_t(codes.size());
        uint8_t head[48];
        std::memcpy(head, &h, 48);
        std::vector<uint32_t> rows(size_t(count), 0);
        ObjNewList(g, head, rows.data(), 0);
        for (uint32_t c : codes) {
            ColumnItemHead col{};
            col.width = 50;
            col.column = c;
            uint8_t ch[48];
            std::memcpy(ch, &col, 48);
            ObjAddColumn(g, ch, nullptr);
        }
        return ObjIndexCount(g);
    }
    ObjectEntry* E(int32_t i) { return ObjIndexEntry(g, i); }
    uint8_t* Item(int32_t i) { return ObjFindMainItem(g, E(i)->offset); }
    void Refresh(int32_t i, bool full) { ObjListRefresh(g, E(i), full); }
    std::vector<uint32_t> Rows(int32_t e) {
        std::vector<uint32_t> out;
        uint8_t* item = Item(e);
        for (int32_t r = 1; r <= LoadI32(item + 40); ++r)
            out.push_back(ListGetRowRef(item, r));
        return out;
    }
    std::string Cell(int32_t e, int32_t row, uint32_t code, int32_t* flags = nullptr) {
        ShortString s;
        int32_t f = ListGetCellText(s, Item(e), row, code);
        if (flags) *flags = f;
        return Str(s);
    }
};

TEST_F(ListTableTest, TemplatesOfEveryKind) {
    struct Case {
        uint32_t kind;
        int32_t columns;
        uint32_t firstCode;
        bool wideFirst;
    } const cases[] = {
        {kListPge, 12, 0x100, false}, {kListGer, 20, 0x501, true},  {kListKle, 33, 0x611, true},
        {kListKab, 21, 0x701, true},  {kListMod, 16, 0x908, false}, {kListStk, 15, 0xA91, false},
        {kListDev, 14, 0xC91, false}, {kListCon, 19, 0xE04, false}, {kListAbb, 0, 0, false},
    };
    // The 0x4000 setting of the project widens the first column of the kinds marked wideFirst from
    // 80 to 120. It is read while the template is filled, so it has to be set before the call.
    for (uint32_t bmk : {0u, 0x4000u}) {
        pro.bmk = bmk;
        for (const Case& c : cases) {
            // ListGetTemplate fills the global ListTemplate and returns the number of entries,
            // which count from 1. An entry packs the column code in the low 12 bits, the width in
            // bits 16 to 23 and the justification in the top byte.
            ASSERT_EQ(ListGetTemplate(c.kind), c.columns) << std::hex << c.kind;
            if (!c.columns) continue;
            EXPECT_EQ(ListTemplate[1] & 0xFFF, c.firstCode);
            if (c.wideFirst) {
                EXPECT_EQ((ListTemplate[1] >> 16) & 0xFF, bmk ? 120u : 80u) << std::hex << c.kind;
            }
        }
    }
    // Justification and widths of the page list: number right, index centred, texts 120 wide.
    ListGetTemplate(kListPge);
    EXPECT_EQ(ListTemplate[1] >> 24, 2u);
    EXPECT_EQ(ListTemplate[2] >> 24, 1u);
    EXPECT_EQ((ListTemplate[12] >> 16) & 0xFF, 120u);
}

TEST_F(ListTableTest, InsertedTableHasItsSizePlaceAndColumns) {
    g->null = {13, 47};
    // The entries are written by hand before the calls that use them. Column 2 has no width of its
    // own and gets the default of 80 passed in, which makes 120 + 80 + 40 = 240 in all.
    ListTemplate[1] = 0x100 | (120 << 16);
    ListTemplate[2] = 0x101;
    ListTemplate[3] = 0x102 | (40 << 16) | (2u << 24);
    ASSERT_NE(ListCreate(g, kListPge, 3, 80), 0u);
    ASSERT_EQ(ListAddColumns(g, kListPge, 3, 80), 3);
    EXPECT_EQ(ListAddColumns(g, kListPge, 0, 80), 0);
    int32_t e = ObjIndexCount(g);
    EXPECT_EQ(E(e)->status & 0x1000FF, kStatusSelected | kKindList);
    ListItemHead h;
    std::memcpy(&h, Item(e), sizeof h);
    // Of the page origin (13, 47) the whole 13 is added to x but just 7 to y, a remainder of 47.
    // The height is made of header and rows: 40 + 32 * 16 = 552.
    EXPECT_FLOAT_EQ(h.frame.x, 160 + 13);
    EXPECT_FLOAT_EQ(h.frame.y, 160 + 7);
    EXPECT_FLOAT_EQ(h.frame.w, 240);
    EXPECT_FLOAT_EQ(h.frame.h, 552);
    EXPECT_EQ(h.rows, 32);
    EXPECT_EQ(h.kind, 0x3000u | kListPge);
    std::vector<uint8_t*> cols = ListColumns(g, E(e)->offset, Item(e));
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_FLOAT_EQ(ListColumnsWidth(g, E(e)->offset, Item(e), 3), 240);
    EXPECT_EQ(ListColumnAt(g, E(e)->offset, Item(e), 3), cols[2]);
    EXPECT_EQ(ListColumnAt(g, E(e)->offset, Item(e), 4), nullptr);
    ColumnItemHead c;
    std::memcpy(&c, cols[2], sizeof c);
    EXPECT_EQ(c.cellJust, 2);
    EXPECT_EQ(c.titleFace, 1);
    EXPECT_GT(c.titleLength, 0);
    EXPECT_GE(c.titleLines, 1);
}

TEST_F(ListTableTest, PageListRowsAndCells) {
    // Page 5 has a text, page 6 lies within the count without one, and page 7 lies beyond the
    // count. All three keep their row reference, but the number cell of page 7 is empty.
    pro.pages = 6;
    uint32_t p5 = AddPage(5);
    PgeSetText(S("Motors"), p5, 4);
    int32_t e = MakeTable(kListPge, 0, 0, 5, 3, {0x100, 0x104});
    Refresh(e, false);
    EXPECT_EQ(Rows(e), (std::vector<uint32_t>{5, 6, 7}));
    int32_t flags = -1;
    struct Case {
        int32_t row;
        uint32_t code;
        const char* text;
    } const cases[] = {{1, 0x100, "5"}, {1, 0x104, "Motors"}, {2, 0x100, "6"}, {2, 0x104, ""}, {3, 0x100, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(Cell(e, c.row, c.code), c.text) << c.row << " " << std::hex << c.code;
    Cell(e, 1, 0x104, &flags);
    EXPECT_EQ(flags, kCellTranslatable);
    // A code of a kind without texts gives nothing.
    EXPECT_EQ(Cell(e, 1, 0x200), "");
}

// A nonzero number narrows the terminal list to one tag: x1 keeps k1 and k3. A first of 3 skips
// two matches and starts with k3. Rows beyond the last match stay 0 and give empty cells.
TEST_F(ListTableTest, ReferenceSourcesBuildTheirRows) {
    uint32_t ort = AddOrt("S1");
    uint32_t x1 = AddTag("X1", ort), x2 = AddTag("X2", ort), w1 = AddTag("W1", ort);
    uint32_t t1 = AddTaggedRef(kSymTerminal | kSymMain, x1, 11);
    uint32_t t2 = AddTaggedRef(kSymTerminal | kSymMain, x2, 12);
    uint32_t t3 = AddTaggedRef(kSymTerminal | kSymMain, x1, 13);
    uint32_t k1 = KleAdd(t1), k2 = KleAdd(t2), k3 = KleAdd(t3);
    uint32_t cableA = AddTaggedRef(kSymCable | kSymMain | 0x1000, w1, 20);
    uint32_t cableB = AddTaggedRef(kSymCable | kSymMain | 0x1000, w1, 30);
    (void)cableB;

    int32_t all = MakeTable(kListKle, kListChoiceKen, 0, 1, 5, {0x611});
    int32_t strip = MakeTable(kListKle, kListChoiceKen, uint16_t(x1), 1, 5, {0x611});
    int32_t late = MakeTable(kListKle, kListChoiceKen, 0, 3, 5, {0x611});
    int32_t cables = MakeTable(kListKab, 0, 0, 1, 3, {0x701});
    for (int32_t e : {all, strip, late, cables})
        Refresh(e, false);
    EXPECT_EQ(Rows(all), (std::vector<uint32_t>{k1, k2, k3, 0, 0}));
    EXPECT_EQ(Rows(strip), (std::vector<uint32_t>{k1, k3, 0, 0, 0}));
    EXPECT_EQ(Rows(late), (std::vector<uint32_t>{k3, 0, 0, 0, 0}));
    // Both cable references share one tag: one row.
    EXPECT_EQ(Rows(cables), (std::vector<uint32_t>{cableA, 0, 0}));
    // The terminal's own connection (group 1) shows its designation.
    EXPECT_NE(Cell(all, 1, 0x611), "");
    EXPECT_EQ(Cell(all, 4, 0x611), "");
}

TEST_F(ListTableTest, MarkedSourcesChangeOnlyOnAFullRefresh) {
    uint32_t ort = AddOrt("S1");
    uint32_t a = AddTaggedRef(kSymDevice | kSymMain, AddTag("K1", ort), 11);
    uint32_t b = AddTaggedRef(kSymDevice | kSymMain, AddTag("K2", ort), 12);
    SymRefSetFlags(a, 0x1000);
    int32_t e = MakeTable(kListGer, kListChoiceSel, 0, 1, 3, {0x501});
    // The first filling has to be a full one too, because a plain refresh leaves the rows of this
    // choice as they are.
    Refresh(e, true);
    EXPECT_EQ(Rows(e), (std::vector<uint32_t>{a, 0, 0}));
    SymRefSetFlags(b, 0x1000);
    Refresh(e, false);
    EXPECT_EQ(Rows(e), (std::vector<uint32_t>{a, 0, 0}));
    // A full refresh of the selected new tables picks the newly marked device up.
    E(e)->status |= kStatusSelected;
    GraphicRefreshNewLists(g);
    EXPECT_EQ(Rows(e), (std::vector<uint32_t>{a, b, 0}));
}

TEST_F(ListTableTest, PartsListKeepsUnusedTypesWithEmptyCells) {
    uint32_t used = AddType("T-USED", {{1, "Contactor"}});
    uint32_t unused = AddType("T-IDLE", {{1, "Spare"}});
    // Use counts as the project reader leaves them: one holder and none.
    TypPut(used, TypRecord{0, 1, 0, 0, TypGetOffset(used)});
    TypPut(unused, TypRecord{0, 0, 0, 0, TypGetOffset(unused)});
    int32_t e = MakeTable(kListStk, 0, 0, 1, 3, {0xA81, 0xA92});
    Refresh(e, false);
    EXPECT_EQ(Rows(e), (std::vector<uint32_t>{used, unused, 0}));
    int32_t flags = 0;
    EXPECT_EQ(Cell(e, 1, 0xA81, &flags), "Contactor");
    EXPECT_EQ(flags, kCellTranslatable);
    EXPECT_EQ(Cell(e, 1, 0xA92), "1");
    EXPECT_EQ(Cell(e, 2, 0xA81), "");
    EXPECT_EQ(Cell(e, 2, 0xA92), "");
}

TEST_F(ListTableTest, CabinetDeviceListWithPositionNumbers) {
    uint32_t ort = AddOrt("S1");
    // Text 16 is the article width; "0" counts as none, which keeps K3 out of the table.
    uint32_t wide = AddType("W", {{16, "17.5"}}), none = AddType("N", {{16, "0"}});
    uint32_t km = AddTag("K1", ort);
    uint32_t k1 = AddTaggedRef(kSymContactor | kSymMain, km, 11);
    uint32_t aux = AddTaggedRef(kSymDevice | kSymMain, km, 12);
    uint32_t k2 = AddTaggedRef(kSymDevice | kSymMain, AddTag("K2", ort), 13);
    uint32_t flat = AddTaggedRef(kSymDevice | kSymMain, AddTag("K3", ort), 14);
    for (uint32_t r : {k1, aux, k2})
        SymRefSetTyp(r, wide);
    SymRefSetTyp(flat, none);
    // A hand-made order: the contactor, its accessory, a space, the next device, one without width.
    BoxDispose();
    BoxReset();
    // Lists are numbered in the order they are added, and the table asks for number ort. Empty
    // lists are added up to ort - 1 so that the next one gets the right number: for ort 3, two of
    // them.
    for (uint32_t i = 1; i < ort; ++i)
        CabAddList();
    uint32_t offset = CabGetListOffset(CabAddList() ? ort : 0);
    for (uint32_t entry : {k1, aux, 0u, k2, flat})
        CabAppendEntry(offset, entry);
    int32_t e = MakeTable(kListDev, kListChoiceOrt, uint16_t(ort), 1, 4, {0xC91, 0xC01});
    Refresh(e, false);
    // Five entries give three rows: the space (0) and the device without width take none, and the
    // fourth row stays 0. The accessory has the same tag as the contactor.
    std::vector<uint32_t> rows = Rows(e);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), flat), 0); // no article width: no row
    EXPECT_EQ(rows, (std::vector<uint32_t>{k1, aux, k2, 0}));
    // The contactor and its accessory share position 1; the next device is 2.
    for (int32_t r = 1; r <= 3; ++r) {
        uint32_t ref = rows[size_t(r - 1)];
        EXPECT_EQ(Cell(e, r, 0xC91), ref == k2 ? "2" : "1") << r;
    }
    // The rows keep their references, but position numbers are worked out from the cabinet lists
    // when the text is asked for, so disposing of the lists empties the cell.
    BoxDispose();
    EXPECT_EQ(Cell(e, 1, 0xC91), "");
}

// The middle edition has no cabinet lists and no terminals. A cabinet device table read from a page keeps its rows
// through every refresh and leaves the running number on the rail empty; a terminal strip leaves its slot-symbol and
// bridge columns empty at their width.
struct EditionGuard {
    // Sets an edition for the rest of the scope. The destructor also runs when an assertion ends
    // the test early, so the next test does not inherit the edition. It goes back to Zarvo, not to
    // the edition before, so an inner guard would also end the effect of an outer one.
    explicit EditionGuard(Edition e) { EditionSet(e); }
    ~EditionGuard() { EditionSet(Edition::Zarvo); }
};

TEST_F(ListTableTest, TheMiddleEditionKeepsACabinetTablesRowsAndLeavesItsRailNumbersEmpty) {
    uint32_t ort = AddOrt("S1");
    uint32_t wide = AddType("W", {{16, "17.5"}});
    uint32_t k1 = AddTaggedRef(kSymDevice | kSymMain, AddTag("K1", ort), 11);
    uint32_t k2 = AddTaggedRef(kSymDevice | kSymMain, AddTag("K2", ort), 12);
    for (uint32_t r : {k1, k2})
        SymRefSetTyp(r, wide);
    BoxDispose();
    BoxReset();
    for (uint32_t i = 1; i < ort; ++i)
        CabAddList();
    uint32_t offset = CabGetListOffset(CabAddList() ? ort : 0);
    CabAppendEntry(offset, k1); // the cabinet list would give K1 alone
    int32_t e = MakeTable(kListDev, kListChoiceOrt, uint16_t(ort), 1, 3, {0xC91, 0xC01});
    // This order and the second device both differ from the cabinet list, so a refill from that
    // list would show in the rows.
    ListSetRowRef(Item(e), 1, k2); // as stored in the page: K2, then K1
    ListSetRowRef(Item(e), 2, k1);
    EditionGuard middle(Edition::Dornel);
    for (bool full : {false, true}) {
        Refresh(e, full);
        EXPECT_EQ(Rows(e), (std::vector<uint32_t>{k2, k1, 0})) << full;
    }
    EXPECT_EQ(Cell(e, 1, 0xC01), "K2") << "the designation as in the fullest edition";
    EXPECT_EQ(Cell(e, 1, 0xC91), "") << "no running number on a rail";
    EditionSet(Edition::Zarvo);
    Refresh(e, false);
    // A plain refresh is enough to refill this choice, unlike the marked one. K2 drops out because
    // the cabinet list holds K1 alone.
    EXPECT_EQ(Rows(e), (std::vector<uint32_t>{k1, 0, 0})) << "the fullest edition fills it from the cabinet list";
    EXPECT_EQ(Cell(e, 1, 0xC91), "1");
    BoxDispose();
}

TEST_F(ListTableTest, TheMiddleEditionDrawsATerminalStripsSymbolAndBridgeColumnsEmpty) {
    // Three terminals, the first two bridged, each with a slot symbol.
    uint32_t first = 0;
    for (const char* code : {"2L", "2L", "SK"}) {
        uint32_t ref = AddTaggedRef(kSymTerminal | kSymMain, 0, 10);
        uint32_t t = KleAdd(ref);
        KleSetBridge(t, 4, 1);
        // Text 4 holds the code that column 0x60E draws as a slot symbol.
        SymRefSetText(S(code), ref, 4);
        if (!first) first = t;
    }
    ListItemHead h{};
    // The geometry behind the pixel counts: three columns of 50 from x 20, the header from y 20 to
    // 60 and three rows of 16 down to 108.
    h.frame = {20, 20, 150, 40 + 3 * 16};
    h.kind = kListKle | kListFrame;
    h.first = int32_t(first);
    h.rows = 3;
    h.header = 40;
    h.height = 16;
    h.columns = 3;
    uint8_t head[48];
    std::memcpy(head, &h, 48);
    // Relies on KleAdd numbering the three terminals consecutively.
    std::vector<uint32_t> rows = {first, first + 1, first + 2};
    ObjNewList(g, head, rows.data(), 0);
    for (uint32_t c : {0x60Eu, 0x60Fu, 0x601u}) {
        ColumnItemHead col{};
        col.width = 50;
        col.column = c;
        uint8_t ch[48];
        std::memcpy(ch, &col, 48);
        ObjAddColumn(g, ch, nullptr);
    }
    int32_t e = ObjIndexCount(g);
    g->owner = 1; // a page of a project: its rows are drawn
    // Dark pixels in each of the three columns' cell areas.
    auto ink = [&] {
        GfxContext* view = GfxViewBitmapContextCreate(200, 140);
        GfxContext* previous = RenderContext;
        // Objects are drawn into the global RenderContext, so it is swapped for the bitmap and put
        // back right after. The flush completes the drawing before pixels are read.
        RenderContext = view;
        PenSetMode(kModeColor);
        GraphicDrawObject(g, E(e));
        RenderContext = previous;
        GfxContextFlush(view);
        std::vector<int> n(3, 0);
        // The sampled box stays 4 pixels inside the column edges and 2 inside the header and the
        // bottom, which keeps those lines out of the count. The second column is sampled from x 74
        // to 115.
        for (int c = 0; c < 3; ++c)
            for (int y = 62; y < 106; ++y)
                for (int x = 24 + 50 * c; x < 66 + 50 * c; ++x) {
                    GfxRGBA8 p = GfxBitmapContextGetPixel(view, x, y);
                    n[size_t(c)] += p.a > 40 && p.r < 200;
                }
        GfxContextRelease(view);
        return n;
    };
    // Measured first, because the zero counts below mean something only if these columns have ink
    // in the fullest edition.
    std::vector<int> fullest = ink();
    ASSERT_GT(fullest[0], 0) << "the fullest edition draws the slot symbols";
    ASSERT_GT(fullest[1], 0) << "and the bridge";
    EditionGuard middle(Edition::Dornel);
    std::vector<int> without = ink();
    EXPECT_EQ(without[0], 0);
    EXPECT_EQ(without[1], 0);
    // Had the empty columns lost their width, the third would have moved left and the count in its
    // fixed box would change.
    EXPECT_EQ(without[2], fullest[2]) << "the next column stands where it stood";
    g->owner = 0;
}

// The smallest edition shows a table from another edition as its frame, grid and header: no rows (here a terminal
// strip's slot symbols), and the rectangle it was stored with.
TEST_F(ListTableTest, TheSmallestEditionShowsAnotherEditionsTableWithoutRows) {
    uint32_t first = 0;
    for (const char* code : {"2L", "SK", "2L"}) {
        uint32_t ref = AddTaggedRef(kSymTerminal | kSymMain, 0, 10);
        uint32_t t = KleAdd(ref);
        SymRefSetText(S(code), ref, 4);
        if (!first) first = t;
    }
    ListItemHead h{};
    h.frame = {20, 20, 150, 40 + 3 * 16};
    h.kind = kListKle | kListFrame;
    h.first = int32_t(first);
    h.rows = 3;
    h.header = 40;
    h.height = 16;
    h.columns = 1;
    uint8_t head[48];
    std::memcpy(head, &h, 48);
    std::vector<uint32_t> rows = {first, first + 1, first + 2};
    ObjNewList(g, head, rows.data(), 0);
    ColumnItemHead col{};
    col.width = 100; // narrower than the stored frame
    col.column = 0x60E;
    uint8_t ch[48];
    std::memcpy(ch, &col, 48);
    ObjAddColumn(g, ch, nullptr);
    int32_t e = ObjIndexCount(g);
    g->owner = 1;
    // Draws into a new bitmap on each call, so the counts of the two editions do not mix. The box
    // covers x 24 to 115, inside the single column from 20 to 120.
    auto rowInk = [&] {
        GfxContext* view = GfxViewBitmapContextCreate(200, 140);
        GfxContext* previous = RenderContext;
        RenderContext = view;
        PenSetMode(kModeColor);
        GraphicDrawObject(g, E(e));
        RenderContext = previous;
        GfxContextFlush(view);
        int n = 0;
        for (int y = 62; y < 106; ++y)
            for (int x = 24; x < 116; ++x) {
                GfxRGBA8 p = GfxBitmapContextGetPixel(view, x, y);
                n += p.a > 40 && p.r < 200;
            }
        GfxContextRelease(view);
        return n;
    };
    EditionGuard smallest(Edition::Fennik);
    // In the fullest edition this call shrinks the frame from 150 to the column's 100; here it has
    // to leave the stored rectangle alone.
    ObjNormalize(g, E(e));
    EXPECT_FLOAT_EQ(ItemRect(Item(e)).w, 150) << "the stored rectangle stays";
    EXPECT_EQ(rowInk(), 0) << "no rows";
    // The table is drawn again without a refresh, so the row references must have survived the
    // smallest edition.
    EditionSet(Edition::Zarvo);
    EXPECT_GT(rowInk(), 0) << "the fullest edition draws the slot symbols";
    ObjNormalize(g, E(e));
    EXPECT_FLOAT_EQ(ItemRect(Item(e)).w, 100) << "and fits the table to its columns";
    g->owner = 0;
}

} // namespace
