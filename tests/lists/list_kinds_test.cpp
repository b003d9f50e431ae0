// The list kinds over a project built in the test, without windows: the device list's tabs, page filter, sorting
// and marks, the parts list's location filter, order and totals, the terminal plan's sorting, grouping, bridges
// and row moves, the connection list's order and swapped ends, and typed connections.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_buffer.h"
#include "core/designation_columns.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/names.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/ui_languages.h"
#include "lists/cabinet_window.h"
#include "lists/connection_entry.h"
#include "lists/connection_list.h"
#include "lists/device_list.h"
#include "lists/list_cells.h"
#include "lists/list_clipboard.h"
#include "lists/list_output.h"
#include "lists/list_row_map.h"
#include "lists/list_window.h"
#include "lists/parts_list.h"
#include "lists/reference_sync.h"
#include "lists/terminal_plan.h"
#include "render/cabinet_lists.h"
#include "support/list_columns.h"
#include "support/project_fixture.h"
#include "ui/item_bar.h"

namespace {

// Builds small projects in memory and checks which rows, cells and totals a list kind makes of
// them. A test first adds its pages, devices, types or plan records; Open then creates the record
// r and lets the kind's init and bind hooks fill it. Rows reads the result through the same hooks,
// so it serves the different kinds. A sort column chosen afterwards takes effect only when the
// kind's filter function runs again and its result is stored in r->rowCount. The terminal plan and
// cabinet fixtures build on this one and share r and page.
class ListKinds : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        // Both styles are fixed here because designations, and with them sort orders and cell
        // texts, depend on them. Tests that need another style set pro.bmk themselves.
        pro.bmk = kBmkStyleNumbered;
        pro.bmkCompact = kBmkStyleNumbered;
        page = AddPage(1);
    }
    void TearDown() override {
        // Some tests never call Open, so r can still be null here. The record goes before the base
        // fixture tears down the project it was bound to.
        ListWindowRecordDispose(r);
        ProjectTest::TearDown();
    }
    // A window record of the kind, initialised and bound as an open window's would be, without the window.
    void Open(uint32_t kind) {
        // Open writes r without disposing what it held, so a test that opens a second kind
        // disposes the first record itself. The init hook has to run before bind, which works on
        // the initialised record.
        r = ListWindowRecordCreate(kind);
        ASSERT_NE(r, nullptr);
        ListHooksOf(kind)->init(r);
        ListHooksOf(kind)->bind(r);
    }
    // A device with its own tag named `name` at the "+" location (0 the page's).
    uint32_t Device(uint32_t kind, const char* name, int32_t lage = 12, uint32_t ort = 0, uint32_t onPage = 0) {
        uint32_t p = onPage ? onPage : page;
        uint32_t ref = AddRef(kind, p, lage);
        KenRecord k{};
        // The low five bits of the first character give the tag's letter, without regard to case:
        // 'K' is 0x4B and 'k' is 0x6B, and both leave 11. The bits under 0x1F00 come from the
        // symbol's kind.
        k.kind = (kind & 0x1F00) | uint32_t(name[0] & 31);
        k.anlRef = PgeGetAnl(p);
        k.ortRef = ort ? ort : PgeGetOrt(p);
        // The tag is going to hold these two references, so each one that is not 0 gets its own
        // retain before the record is stored.
        if (k.anlRef) AnlRetain(k.anlRef);
        if (k.ortRef) OrtRetain(k.ortRef);
        SymRefSetKen(ref, KenAdd(k, S(name)));
        return ref;
    }
    // This only makes the column's header item the active one; the rows keep their order until the
    // caller runs the filter function.
    void SortBy(uint32_t code) { ItemBarSetActive(r->header, ListColumnItem(r->header, code)); }
    // The references (or records) of the rows shown, top to bottom.
    std::vector<int32_t> Rows() {
        std::vector<int32_t> out;
        for (int32_t row = 1; row <= r->rowCount; ++row)
            out.push_back(ListHooksOf(WindowRecordKind(&r->head))->rowRecord(r, row));
        return out;
    }
    // Reads a cell by reference without going through r, so it also works in tests that never open
    // a list.
    std::string Cell(uint32_t ref, uint32_t code) {
        ShortString s;
        GerCellText(s, ref, code);
        return Str(s);
    }
    uint32_t page = 0;
    ListWindowRecord* r = nullptr;
};

constexpr uint32_t kTerminal = kSymTerminal | kSymOwnTag;
constexpr uint32_t kContactor = kSymContactor | kSymOwnTag | 11;
constexpr uint32_t kCable = kSymCable | kSymOwnTag;
constexpr uint32_t kPlc = kSymPlcPoint | 1;

// ---- Device list ----

TEST_F(ListKinds, DeviceListTabsShowTheirClassOfReferences) {
    uint32_t t = Device(kTerminal, "X1");
    uint32_t k = Device(kContactor, "K1");
    uint32_t c = Device(kCable, "W1");
    // The only one of the four added without a tag of its own, and also the only one tab 2 leaves
    // out. It stands at 14, behind the others at 12, which is why it comes last on tab 1.
    uint32_t p = AddRef(kPlc, page, 14);
    Open(kWindowDeviceList);
    struct Case {
        int32_t tab;
        std::vector<int32_t> rows;
    };
    const Case cases[] = {
        {1, {int32_t(t), int32_t(k), int32_t(c), int32_t(p)}},
        {2, {int32_t(t), int32_t(k), int32_t(c)}},
        {3, {int32_t(k)}},
        {4, {int32_t(t)}},
        {5, {int32_t(c)}},
        {6, {int32_t(k)}},
        {7, {int32_t(p)}},
    };
    for (const Case& each : cases) {
        GerChooseTab(r, each.tab);
        EXPECT_EQ(Rows(), each.rows) << "tab " << each.tab;
    }
    // The loop ended on tab 7, so the references tab is chosen again before its columns are
    // checked.
    GerChooseTab(r, 6);
    auto shown = [&](uint32_t code) {
        int32_t item = ListColumnItem(r->header, code);
        // The column may have no item in the header at all, so the position is checked before its
        // flags are asked for.
        return item >= 1 && ItemBarTestItemFlags(r->header, item, kItemVisible) != 0;
    };
    EXPECT_FALSE(shown(kGerConnection)) << "the references tab hides the connection";
    EXPECT_TRUE(shown(kGerReferences)) << "and shows the cross-references";
    EXPECT_FALSE(shown(kGerType));
}

TEST_F(ListKinds, DeviceListSortsConnectionsByTheirNumberAndKeepsTableOrderForEqualKeys) {
    // The table order is a, b, c, d while the positions run 30, 20, 10, 10, so table order and
    // position order cannot be confused; c and d share position 10 and settle how ties are broken.
    uint32_t a = AddRef(kContactor, page, 30, 0, 0, AddPins({"10"}));
    uint32_t b = AddRef(kContactor, page, 20, 0, 0, AddPins({"2"}));
    uint32_t c = AddRef(kContactor, page, 10, 0, 0, AddPins({"A"}));
    uint32_t d = AddRef(kContactor, page, 10, 0, 0, AddPins({"2"}));
    Open(kWindowDeviceList);
    GerChooseTab(r, 1);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{int32_t(c), int32_t(d), int32_t(b), int32_t(a)}))
        << "without a sort column the rows are in position order, equal positions in table order";
    SortBy(kGerConnection);
    // SortBy left the rows as they were; this call sorts them and returns the new count, which has
    // to be stored for Rows to walk the right number.
    r->rowCount = GerFilterRows(r);
    // 2 before 10 before A; the two "2" labels in position order (d at 10 before b at 20).
    EXPECT_EQ(Rows(), (std::vector<int32_t>{int32_t(d), int32_t(b), int32_t(a), int32_t(c)}));
    SortBy(kGerDesignation);
    r->rowCount = GerFilterRows(r);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{int32_t(c), int32_t(d), int32_t(b), int32_t(a)}))
        << "untagged references have equal designations and fall back to position order";
}

// Sorting by a text column orders without letter case, a text before the longer ones it starts, and equal texts by
// position (column, then the point), whatever order the table holds them in.
TEST_F(ListKinds, DeviceListSortsTextColumnsWithoutCaseThenByPosition) {
    struct Row {
        const char* text;
        int32_t lage;
        int16_t h;
    };
    const Row table[] = {{"beta", 10, 0},  {"ALPHA", 30, 0}, {"alp", 50, 0}, {"", 60, 0},
                         {"Alpha", 20, 5}, {"alpha", 20, 1}, {"zeta", 5, 0}, {"Beta", 10, 0}};
    std::vector<uint32_t> refs;
    for (const Row& row : table)
        refs.push_back(AddRef(kContactor, page, row.lage, row.h));
    // Rows by table index: "" first, "alp" before the "alpha"s, which go by position: 20/1, 20/5, 30; the two "beta"s
    // at one position keep their table order.
    const std::vector<size_t> expected = {3, 2, 5, 4, 1, 0, 7, 6};
    // Each sort column is paired with the index of the symbol text it shows, so that the same
    // table can be run through three columns.
    const struct {
        uint32_t column;
        int text;
    } columns[] = {{kGerName, 5}, {kGerDenotation, 0}, {kGerText1, 1}};
    Open(kWindowDeviceList);
    GerChooseTab(r, 1);
    for (const auto& column : columns) {
        SCOPED_TRACE(column.column);
        for (size_t k = 0; k < refs.size(); ++k)
            SymRefSetText(S(table[k].text), refs[k], column.text);
        SortBy(column.column);
        r->rowCount = GerFilterRows(r);
        std::vector<int32_t> want;
        for (size_t k : expected)
            want.push_back(int32_t(refs[k]));
        EXPECT_EQ(Rows(), want);
        // The texts are emptied before the next column, so that its order can come only from the
        // texts written for it.
        for (uint32_t ref : refs)
            SymRefSetText(ShortString{}, ref, column.text);
    }
}

// Sorting by kind, symbol and designation: the designation as each numbering style orders it (by page: column,
// letter, row, keys; by path: letter, position word, keys; numbered: letter, number, position; manual: the name
// without case), and equal rows in table order.
TEST_F(ListKinds, DeviceListSortsKindSymbolAndDesignationAsTheNumberingStyleOrders) {
    struct Tag {
        const char* name; // its first letter gives the tag's letter
        int16_t number;
        uint16_t keys;
        int32_t lage;
        uint32_t sign;
    };
    const Tag tags[] = {
        {"K3", 0, 2, 25, 40}, {"f7", 7, 1, 31, 10}, {"k4", 1, 1, 25, 40}, {"K1", 1, 0, 12, 30}, {"F2", 2, 3, 24, 20},
    };
    std::vector<int32_t> refs;
    for (const Tag& t : tags) {
        uint32_t ref = AddRef(kContactor, page, t.lage);
        // The tag is built by hand here rather than by Device, because the cases need their own
        // number and key values. The letter comes from the name in the same way, so "f7" and "F2"
        // share one.
        KenRecord k{};
        k.kind = (kContactor & 0x1F00) | uint32_t(t.name[0] & 31);
        k.number = t.number;
        k.keys = t.keys;
        SymRefSetKen(ref, KenAdd(k, S(t.name)));
        SymRef rec;
        // The whole record is read, one member changed and the record put back, so the position
        // and the tag set before it survive.
        ASSERT_TRUE(SymRefGetRecord(ref, rec));
        rec.sign = t.sign;
        SymRefPut(ref, rec);
        refs.push_back(int32_t(ref));
    }
    // Rows by table index.
    const struct {
        uint32_t column;
        uint32_t style;
        std::vector<size_t> order;
    } cases[] = {
        {kGerDesignation, kBmkStyleByPage, {3, 4, 2, 0, 1}},   {kGerDesignation, kBmkStyleByPath, {4, 1, 3, 2, 0}},
        {kGerDesignation, kBmkStyleNumbered, {4, 1, 0, 3, 2}}, {kGerDesignation, 0, {4, 1, 3, 0, 2}},
        {kGerKind, kBmkStyleNumbered, {4, 1, 3, 0, 2}},        {kGerSymbol, kBmkStyleNumbered, {1, 4, 3, 0, 2}},
    };
    Open(kWindowDeviceList);
    GerChooseTab(r, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << ", style " << c.style);
        pro.bmk = c.style;
        SortBy(c.column);
        r->rowCount = GerFilterRows(r);
        std::vector<int32_t> want;
        for (size_t k : c.order)
            want.push_back(refs[k]);
        EXPECT_EQ(Rows(), want);
    }
}

TEST_F(ListKinds, DeviceListPageFilterShowsOnlyThatPageAndRowsFollowTheShownEntries) {
    // AddPage returns a page reference, which Device takes; GerSetPage below takes the page's
    // number, 2.
    uint32_t second = AddPage(2);
    uint32_t k1 = Device(kContactor, "K1", 12);
    uint32_t k2 = Device(kContactor, "K2", 22, 0, second);
    uint32_t k3 = Device(kContactor, "K3", 13);
    Open(kWindowDeviceList);
    EXPECT_EQ(r->rowCount, 3);
    GerSetPageFilter(r, true);
    // GerSetPage filters again by itself, so rowCount can be read straight after it, unlike after
    // SortBy.
    GerSetPage(r, 2);
    EXPECT_EQ(r->rowCount, 1);
    EXPECT_EQ(Rows(), std::vector<int32_t>{int32_t(k2)});
    GerSetPage(r, 1);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{int32_t(k1), int32_t(k3)}));
    EXPECT_EQ(ListRowMapCount(r->rowMap), 3) << "hidden rows keep their place in the map";
}

TEST_F(ListKinds, OptionShiftClickOnALocationUnmarksEveryReferenceThereAlsoHiddenOnes) {
    uint32_t cabinet = AddOrt("Cabinet");
    uint32_t field = AddOrt("Field");
    uint32_t k1 = Device(kContactor, "K1", 12, cabinet);
    uint32_t k2 = Device(kContactor, "K2", 13, field);
    uint32_t t1 = Device(kTerminal, "X1", 14, cabinet);
    Open(kWindowDeviceList);
    GerChooseTab(r, 6); // contactors only: the terminal is hidden
    for (uint32_t ref : {k1, k2, t1})
        GerMarkSameValue(r, ref, kGerMark, false); // toggles each on
    EXPECT_EQ(r->markedCount, 3);
    // Called with the location column and true, the function clears the mark of each reference
    // that shares the location of k1. That takes k1 and the hidden t1, so the count falls from 3
    // to 1, and k2 in the other location keeps its mark.
    GerMarkSameValue(r, k1, kGerLocation, true);
    EXPECT_FALSE(SymRefGetFlags(k1) & kGerMarked);
    EXPECT_FALSE(SymRefGetFlags(t1) & kGerMarked) << "the terminal shares the location though not shown";
    EXPECT_TRUE(SymRefGetFlags(k2) & kGerMarked);
    EXPECT_EQ(r->markedCount, 1);
}

TEST_F(ListKinds, DeviceListTypedPageDigitsAppendWithinTheKeyInterval) {
    for (int16_t n : {3, 12, 32})
        AddPage(n); // page 1 exists from SetUp
    Open(kWindowDeviceList);
    struct Case {
        const char* what;
        int32_t shown;
        uint32_t digit;
        uint32_t ticks;
        int32_t expected;
    };
    // The cases depend on their order, since each call is timed against the one before: 1020
    // follows 1000 closely and makes 1 * 10 + 2 = 12, while 2000 comes after a long pause and
    // makes 2 alone. No page 2 exists, so the next used one, 3, is taken. The last case gives 32 *
    // 10 + 9 = 329, which is above 99.
    const Case cases[] = {
        {"a digit after a pause stands alone", 12, 1, 1000, 1},
        {"a second digit within 46 ticks is appended", 1, 2, 1020, 12},
        {"appended to the page shown", 3, 2, 1040, 32},
        {"an unused page goes on to the next used one", 12, 2, 2000, 3},
        {"a number above the limit starts again at 1", 32, 9, 2010, 1},
    };
    pro.pages = 99;
    for (const Case& c : cases) {
        // The shown page is set for each case because a digit is appended to it, not to what the
        // last call returned.
        r->pageNumber = c.shown;
        EXPECT_EQ(GerPageFromKey(r, c.digit, c.ticks), c.expected) << c.what;
    }
}

TEST_F(ListKinds, DeviceListCellsOfTheCrossReferenceColumn) {
    uint32_t in = AddRef(kSymInterruptIn | 1, page, 12);
    uint32_t out = AddRef(kSymInterruptOut | 1, page, 57);
    EXPECT_EQ(Cell(in, kGerReferences), "---.-") << "no partner";
    // Once linked, the cell shows where the partner stands: its position code 57 is written as
    // column 5 and row 7.
    SymRefSetMain(in, out, 0);
    EXPECT_EQ(Cell(in, kGerReferences), "5.7");
    pro.bmk = kBmkStyleByPath;
    // The link is taken away again, since only a reference without a partner shows the
    // placeholder, and the placeholder differs between the styles.
    SymRefSetMain(in, 0, 0);
    EXPECT_EQ(Cell(in, kGerReferences), "----") << "the placeholder of designation mode 4";
    EXPECT_EQ(Cell(0, kGerReferences), "") << "no reference";
}

// ---- Parts list ----

TEST_F(ListKinds, PartsListLocationFilterShowsTheTypesUsedThere) {
    uint32_t cabinet = AddOrt("Cabinet");
    uint32_t field = AddOrt("Field");
    uint32_t contactor = AddType("3RT", {{5, "12.5"}});
    uint32_t relay = AddType("LY2");
    uint32_t unused = AddType("SPARE");
    uint32_t k1 = Device(kContactor, "K1", 12, cabinet);
    uint32_t k2 = Device(kContactor, "K2", 13, field);
    uint32_t k3 = Device(kContactor, "K3", 14, cabinet);
    // The article key is what ties a symbol to a type. K1 and K3 in the cabinet use one type and
    // K2 in the field another, and the third type is used nowhere.
    SymRefSetArticleKey(S("3RT"), k1);
    SymRefSetArticleKey(S("3RT"), k3);
    SymRefSetArticleKey(S("LY2"), k2);
    Open(kWindowPartsList);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{int32_t(contactor), int32_t(relay), int32_t(unused)}));
    StkChooseLocation(r, int32_t(cabinet));
    EXPECT_EQ(Rows(), std::vector<int32_t>{int32_t(contactor)});
    ShortString label, value;
    ASSERT_TRUE(StkFooterTotal(r, 2, label, value));
    EXPECT_EQ(Str(value), "2") << "the quantity at the location";
    ASSERT_TRUE(StkFooterTotal(r, 8, label, value));
    EXPECT_EQ(Str(label), "Total:");
    EXPECT_EQ(Str(value), "25.00") << "two pieces at 12.5";
    // No symbol in the test stands at this number; the real field location would have shown the
    // type of K2.
    StkChooseLocation(r, int32_t(field) + 5);
    EXPECT_EQ(r->rowCount, 0) << "a location without typed symbols shows nothing";
    StkChooseLocation(r, 0);
    EXPECT_EQ(r->rowCount, 3) << "All shows every type again";
}

TEST_F(ListKinds, PartsListFooterOfAnEmptyProject) {
    Open(kWindowPartsList);
    struct Case {
        uint32_t code;
        const char* label;
        const char* value;
    };
    // The columns differ in their empty totals: the quantity stays blank, while the others show a
    // zero with as many decimals as the column uses. Columns 20 and 21 report a maximum instead of
    // a sum.
    const Case cases[] = {
        {2, "Total:", ""},    {8, "Total:", "0.00"}, {15, "Total:", "0.0"},   {19, "Total:", "0.0"},
        {20, "Max.:", "0.0"}, {21, "Max.:", "0.0"},  {23, "Total:", "0.000"},
    };
    for (const Case& c : cases) {
        ShortString label, value;
        ASSERT_TRUE(StkFooterTotal(r, c.code, label, value)) << c.code;
        EXPECT_EQ(Str(label), c.label) << c.code;
        EXPECT_EQ(Str(value), c.value) << c.code;
    }
    ShortString label, value;
    EXPECT_FALSE(StkFooterTotal(r, 4, label, value)) << "the denotation has no total";
}

TEST_F(ListKinds, PartsListSortsPricesWithEmptyOnesFirstAndTextsWithoutCase) {
    // Field 5 feeds column 8 and field 1 column 4. The type without a price must come even before
    // the negative one, giving b, c, a. The text column gives the same rows because "Alpha" and
    // "alpha" tie and b was added before c.
    uint32_t a = AddType("b-type", {{5, "10"}, {1, "beta"}});
    uint32_t b = AddType("a-type", {{1, "Alpha"}});
    uint32_t c = AddType("c-type", {{5, "-3"}, {1, "alpha"}});
    Open(kWindowPartsList);
    SortBy(8);
    r->rowCount = StkFilterRows(r);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{int32_t(b), int32_t(c), int32_t(a)})) << "empty price first";
    SortBy(4);
    r->rowCount = StkFilterRows(r);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{int32_t(b), int32_t(c), int32_t(a)}))
        << "Alpha and alpha are equal and keep type order";
    // Toggling the item that is active switches it off, so no column sorts and the rows return to
    // the order of the table.
    ListToggleActiveItem(r->header, ListColumnItem(r->header, 4));
    r->rowCount = StkFilterRows(r);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{int32_t(a), int32_t(b), int32_t(c)})) << "no sort column: type order";
}

// Sorted by quantity, the types used as often keep the order of the types among themselves.
TEST_F(ListKinds, PartsListSortsByQuantityKeepingTypeOrderAmongEqualCounts) {
    uint32_t a = AddType("A1");
    uint32_t b = AddType("B1");
    uint32_t c = AddType("C1");
    uint32_t d = AddType("D1");
    uint32_t e = AddType("E1");
    uint32_t place = AddOrt("Cabinet");
    const struct {
        const char* tag;
        const char* key;
    } uses[] = {{"K1", "A1"}, {"K2", "C1"}, {"K3", "E1"}, {"K4", "A1"}};
    int32_t lage = 12;
    // Each use gets a position and a tag of its own, so the counts differ only through the article
    // keys: A1 is used twice, C1 and E1 once.
    for (const auto& use : uses)
        SymRefSetArticleKey(S(use.key), Device(kContactor, use.tag, lage++, place));
    Open(kWindowPartsList);
    // A twice, C and E once each, B and D never: the counts come in that order whatever each one starts from.
    ASSERT_GT(TypGetUsed(a), TypGetUsed(c));
    ASSERT_EQ(TypGetUsed(c), TypGetUsed(e));
    ASSERT_GT(TypGetUsed(c), TypGetUsed(b));
    ASSERT_EQ(TypGetUsed(b), TypGetUsed(d));
    // Ascending by count this gives b and d, then c and e, then a. Both pairs have equal counts,
    // so a sort that did not keep equal rows in place could turn either of them round.
    SortBy(2);
    r->rowCount = StkFilterRows(r);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{int32_t(b), int32_t(d), int32_t(c), int32_t(e), int32_t(a)}));
}

TEST_F(ListKinds, PartsListCellKeysFilterByColumn) {
    AddType("A");
    Open(kWindowPartsList);
    r->currentRow = 1;
    struct Case {
        uint32_t code;
        uint32_t typed;
        uint32_t inserted;
        int32_t maxLength;
    };
    // The hook returns the character to insert, or 0 to refuse the key. Number columns 19 and 11
    // turn a comma into a point, column 22 takes letters in upper case, and the text columns 3 and
    // 10 leave the comma alone.
    const Case cases[] = {
        {19, ',', '.', 250}, {19, '7', '7', 250}, {19, 'x', 0, 250}, {11, ',', '.', 250},
        {22, 'k', 'K', 6},   {22, '-', 0, 6},     {3, ',', ',', 63}, {10, ',', ',', 250},
    };
    for (const Case& c : cases) {
        r->currentColumn = ListColumnItem(r->header, c.code);
        // Cleared for each case, so the length compared below must have been written by this call,
        // also when the key itself is refused.
        int32_t maxLength = 0;
        EXPECT_EQ(ListHooksOf(kWindowPartsList)->cellKey(r, c.typed, maxLength), c.inserted)
            << "column " << c.code << " typed " << char(c.typed);
        EXPECT_EQ(maxLength, c.maxLength) << "column " << c.code;
    }
}

// ---- Terminal plan ----

class TerminalPlan : public ListKinds {
protected:
    // A terminal of strip `strip` (one tag per strip) with its record in the plan.
    uint32_t Terminal(const char* strip, const char* label, int32_t lage) {
        // The first terminal of a strip creates the tag, and later ones are added under the same
        // tag, so that they count as one strip. KleCreate must have run before, because the
        // terminal also gets its plan record here.
        uint32_t ref = 0;
        if (strips.count(strip)) {
            ref = AddTaggedRef(kTerminal, strips[strip], lage, page);
        } else {
            ref = Device(kTerminal, strip, lage);
            strips[strip] = SymRefGetKen(ref);
        }
        SymRefPut(ref, [&] {
            SymRef rec;
            SymRefGetRecord(ref, rec);
            rec.ansRef = AddPins({label});
            return rec;
        }());
        // Record and terminal point at each other: KleAdd stores the reference in the record,
        // SymRefSetLink the record's number in the symbol. Column 3 then names the terminal's own
        // pin 0, which is why the label was added first.
        uint32_t record = KleAdd(ref);
        SymRefSetLink(ref, record);
        KleSetConnection(record, 3, ConnectionWord(ref, 0));
        return ref;
    }
    // Holds the tag of each strip name used so far. It must be emptied once those terminals are
    // deleted, or the next one would be added under an old tag.
    std::map<std::string, uint32_t> strips;
    // Lists the terminals in plan order, counting records from 1. A separator appears as 0.
    std::vector<uint32_t> Symbols() {
        std::vector<uint32_t> out;
        for (uint32_t i = 1; i <= KleCount(); ++i)
            out.push_back(KleGetSym(i));
        return out;
    }
};

TEST_F(TerminalPlan, SortingByTerminalsOrdersByStripThenByNumberAndRelinks) {
    KleCreate();
    uint32_t x2a = Terminal("X2", "1", 10);
    uint32_t x1b = Terminal("X1", "10", 11);
    uint32_t x1a = Terminal("X1", "2", 12);
    // Within X1 the label "2" comes before "10" although it was added later, so the labels are
    // compared as numbers, not byte by byte.
    KleSortByColumn(3, false);
    EXPECT_EQ(Symbols(), (std::vector<uint32_t>{x1a, x1b, x2a}));
    // Sorting moves records, so the record number kept in each symbol is out of date unless the
    // sort writes it again.
    for (uint32_t i = 1; i <= KleCount(); ++i)
        EXPECT_EQ(SymRefGetLink(KleGetSym(i)), i) << "every terminal links its record again";
    KleSortByColumn(2, false);
    EXPECT_EQ(Symbols(), (std::vector<uint32_t>{x2a, x1b, x1a})) << "by path";
}

// The order the plan had when every comparison fetched the texts of both records: the sort with its keys taken
// once must give the same order, record for record, on a set with equal keys, numbers inside texts, empty texts and
// a record without a terminal.
int PlanOrderBefore(const KleRecord& a, const KleRecord& b, uint32_t code, bool byDesignation) {
    auto designations = [](uint32_t x, uint32_t y, uint32_t flags) {
        ShortString tx, ty;
        SymRefGetDesignation(tx, x, flags);
        SymRefGetDesignation(ty, y, flags);
        // A plain byte comparison, so "X10" comes before "X2"; numbers inside a designation get no
        // special treatment here, unlike pin labels.
        std::string_view vx = ShortStringView(tx), vy = ShortStringView(ty);
        return vx < vy ? -1 : vx > vy ? 1 : 0;
    };
    uint32_t compact = KenCompactFlags(pro.bmk);
    if (code == 2) {
        if (a.symRef == 0 || b.symRef == 0) return 0;
        return byDesignation ? designations(a.symRef, b.symRef, compact) : SymRefComparePosition(a.symRef, b.symRef);
    }
    // Picks the connection word of the column: 3 the terminal's own, 6 the cable's, 7 the external
    // one and any other code the internal one, which the test below reaches with 8.
    auto word = [code](const KleRecord& k) {
        return code == 3 ? k.kleAns : code == 6 ? k.kabAns : code == 7 ? k.extAns : k.intAns;
    };
    uint32_t wa = word(a), wb = word(b);
    uint32_t ra = ConnectionRef(wa), rb = ConnectionRef(wb);
    // Columns 3 and 6 compare compact designations and then the label of the symbol's pin. Columns
    // 7 and 8 compare designations in the full style and then the one pin the word names, since a
    // device there can have several.
    if (code == 3 || code == 6) {
        int c = designations(ra, rb, compact);
        return c != 0 ? c : SymRefComparePinLabel(ra, rb);
    }
    int c = designations(ra, rb, pro.bmk);
    return c != 0 ? c : ConnectionComparePin(wa, wb);
}

TEST_F(TerminalPlan, SortingGivesTheOrderOfTheComparisonThatFetchedTheTextsEachTime) {
    KleCreate();
    // Strips whose names hold numbers ("X10" before "X2" by bytes), equal strips and labels, empty and lettered
    // labels, a device with pins as the targets, and positions that tie on the column.
    const struct {
        const char* strip;
        const char* label;
        int32_t lage;
    } terminals[] = {
        {"X2", "1", 10},  {"X10", "2", 11}, {"X1", "10", 12}, {"X1", "2", 12}, {"X1", "", 13},  {"X2", "1", 10},
        {"X1", "1a", 14}, {"X10", "", 11},  {"X1", "A", 15},  {"X2", "02", 9}, {"X1", "2", 16},
    };
    std::vector<uint32_t> refs;
    for (const auto& t : terminals)
        refs.push_back(Terminal(t.strip, t.label, t.lage));
    // By bytes "K10" sorts before "K2", the name of the other target. Its five pins mix lettered,
    // numeric and empty labels, so targets on the same device are told apart by the pin alone.
    uint32_t motor = Device(kContactor, "K10", 20);
    SymRefPut(motor, [&] {
        SymRef rec;
        SymRefGetRecord(motor, rec);
        rec.ansRef = AddPins({"A1", "A2", "13", "14", ""});
        return rec;
    }());
    uint32_t lamp = Device(kContactor, "K2", 21);
    const uint32_t targets[] = {
        ConnectionWord(motor, 2), ConnectionWord(lamp, 0), ConnectionWord(motor, 0), ConnectionWord(motor, 4), 0,
        ConnectionWord(motor, 3), ConnectionWord(lamp, 0), ConnectionWord(motor, 1)};
    // The multipliers spread the targets so that the columns get different patterns with repeats:
    // record 1 gets target 1 in column 7 and target 3 in column 8. In column 6 each third record
    // stays unconnected.
    for (uint32_t i = 1; i <= KleCount(); ++i) {
        uint32_t t = targets[i % std::size(targets)];
        KleSetConnection(i, 7, t);
        KleSetConnection(i, 8, targets[(i * 3) % std::size(targets)]);
        KleSetConnection(i, 6, i % 3 ? ConnectionWord(refs[(i * 5) % refs.size()], 0) : 0);
    }
    // A separator: a record without a terminal.
    KleInsert(4, KleRecord{});
    for (uint32_t code : {2u, 3u, 6u, 7u, 8u}) {
        for (bool byDesignation : {false, true}) {
            SCOPED_TRACE(testing::Message() << "column " << code << (byDesignation ? " by designation" : ""));
            std::vector<KleRecord> before(KleCount());
            for (uint32_t i = 1; i <= KleCount(); ++i)
                KleGetRecord(i, before[i - 1]);
            // The expected order comes from a stable sort of a copy taken just before the real
            // one, so records with equal keys must keep the order they had at that moment.
            std::vector<KleRecord> expected = before;
            std::stable_sort(expected.begin(), expected.end(), [&](const KleRecord& a, const KleRecord& b) {
                return PlanOrderBefore(a, b, code, byDesignation) < 0;
            });
            KleSortByColumn(code, byDesignation);
            // A hard stop, because the loop below indexes the expected records by the plan's
            // count.
            ASSERT_EQ(KleCount(), expected.size());
            for (uint32_t i = 1; i <= KleCount(); ++i) {
                KleRecord got;
                KleGetRecord(i, got);
                EXPECT_EQ(got.symRef, expected[i - 1].symRef) << "row " << i;
                EXPECT_EQ(got.extAns, expected[i - 1].extAns) << "row " << i;
                EXPECT_EQ(got.kabAns, expected[i - 1].kabAns) << "row " << i;
            }
            // The next column starts from this order, so that each sort meets a different one.
        }
    }
}

// By path: terminals of one path column are ordered left to right first, and top to bottom only where they stand
// one above the other; the path column (position code) comes before both.
TEST_F(TerminalPlan, SortingByPathOrdersByColumnThenAcrossThenDown) {
    KleCreate();
    const struct {
        const char* label;
        int32_t lage;
        int16_t x, y;
    } terminals[] = {
        {"right-top", 12, 300, 100}, {"left-low", 12, 100, 400},     {"next-column", 13, 50, 50},
        {"left-high", 12, 100, 200}, {"first-column", 11, 900, 900},
    };
    std::map<std::string, uint32_t> refs;
    for (const auto& t : terminals) {
        uint32_t ref = Terminal("X1", t.label, t.lage);
        // Both coordinates are written into the stored record after Terminal has placed it,
        // because Terminal takes only the path position.
        SymRefPut(ref, [&] {
            SymRef rec;
            SymRefGetRecord(ref, rec);
            rec.ptH = t.x;
            rec.ptV = t.y;
            return rec;
        }());
        refs[t.label] = ref;
    }
    KleSortByColumn(2, false);
    // "first-column" leads despite its large coordinates, since 11 comes before 12. Within 12 the
    // two at x 100 go by height, 200 before 400, and "right-top" follows although its y of 100 is
    // the smallest.
    EXPECT_EQ(Symbols(), (std::vector<uint32_t>{refs["first-column"], refs["left-high"], refs["left-low"],
                                                refs["right-top"], refs["next-column"]}));
}

// Deleting the terminals of a page one after another, in any order, takes each one's row and no other: the rows
// after a deleted one move up and their terminals follow them, so that no row is left naming a terminal that went.
TEST_F(TerminalPlan, DeletedTerminalsTakeTheirOwnRowsOnly) {
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}};
    for (const std::vector<int>& order : orders) {
        KleCreate();
        std::vector<uint32_t> refs;
        for (const char* label : {"1", "2", "3"})
            refs.push_back(Terminal("X1", label, 10));
        uint32_t kept = Terminal("X2", "1", 20);
        // Only the symbols are deleted; the rows have to follow by themselves. The kept terminal
        // starts as record 4 and must end up linked to record 1, whichever row goes first.
        for (int k : order)
            SymRefDelete(refs[size_t(k)]);
        EXPECT_EQ(Symbols(), std::vector<uint32_t>{kept}) << "order " << order[0] << order[1] << order[2];
        EXPECT_EQ(SymRefGetLink(kept), 1u);
        // The next round must make fresh tags for its strips instead of adding to those of
        // terminals that are gone.
        strips.clear();
    }
}

TEST_F(TerminalPlan, GroupingSeparatesStripsAndUngroupingRemovesEverySeparator) {
    KleCreate();
    for (const char* label : {"1", "2", "3"})
        Terminal("X1", label, 10);
    for (const char* label : {"1", "2"})
        Terminal("X2", label, 20);
    Open(kWindowTerminalPlan);
    r->mode = 3;
    // Five terminals on two strips become six records, the empty one between record 3 of X1 and
    // the first of X2.
    KleToggleGrouping(r);
    EXPECT_EQ(KleCount(), 6u);
    EXPECT_EQ(KleGetSym(4), 0u) << "one empty record between the strips";
    KleInsert(4, KleRecord{}); // two separators in a row
    // Two empty records now stand at 4 and 5. Removing by walking forward without care would skip
    // the second, so the count must fall from 7 to 5. The toggle also brings rowCount up to date.
    KleToggleGrouping(r);
    EXPECT_EQ(KleCount(), 5u);
    for (uint32_t i = 1; i <= KleCount(); ++i)
        EXPECT_NE(KleGetSym(i), 0u);
    EXPECT_EQ(r->rowCount, 5);
}

TEST_F(TerminalPlan, BridgeClicksJoinAndRemove) {
    KleCreate();
    for (int n = 1; n <= 7; ++n)
        Terminal("X1", std::to_string(n).c_str(), 10 + n);
    Open(kWindowTerminalPlan);
    // Rows 3 and 6 carry bridge 1 in column 4, so the bridge spans rows 3 to 6 while 4 and 5 are
    // passed over.
    KleSetBridge(3, 4, 1);
    KleSetBridge(6, 4, 1);
    KleClickBridge(r, 4, 4, false);
    EXPECT_EQ(KleGetBridge(4, 4), 1) << "a row inside the bridge joins it";
    EXPECT_EQ(KleGetBridge(5, 4), 0);
    // Row 5 is not joined itself; lying within the span is enough for the Option-click to take the
    // bridge off rows 3, 4 and 6.
    KleClickBridge(r, 5, 4, true);
    for (uint32_t row : {3u, 4u, 6u})
        EXPECT_EQ(KleGetBridge(row, 4), 0) << "Option-click removes the whole bridge, row " << row;
    KleClickBridge(r, 2, 5, false);
    EXPECT_EQ(KleGetBridge(2, 5), 0) << "a click without a drag leaves no one-row bridge";
}

TEST_F(TerminalPlan, MovingRowsPutsTheBlockInFrontOfTheTarget) {
    KleCreate();
    std::vector<uint32_t> t;
    for (int n = 1; n <= 5; ++n)
        t.push_back(Terminal("X1", std::to_string(n).c_str(), 10 + n));
    Open(kWindowTerminalPlan);
    r->selection[0] = 2;
    r->selection[2] = 3;
    // The target names the row the block is put in front of. Rows 2 to 3 already stand in front of
    // row 4, so nothing changes.
    KleMoveRows(r, 4);
    EXPECT_EQ(Symbols(), t) << "dropping right after the block moves nothing";
    // With five rows, 6 means behind the last one. The two rows are taken out and added at the
    // end, which makes them rows 4 and 5.
    KleMoveRows(r, 6);
    EXPECT_EQ(Symbols(), (std::vector<uint32_t>{t[0], t[3], t[4], t[1], t[2]}));
    EXPECT_EQ(r->selection[0], 4);
    EXPECT_EQ(r->selection[2], 5) << "the selection follows the block";
    // This move starts from the selection the last one left at rows 4 to 5, so it also shows that
    // the selection was carried along correctly.
    KleMoveRows(r, 1);
    EXPECT_EQ(Symbols(), (std::vector<uint32_t>{t[1], t[2], t[0], t[3], t[4]}));
    for (uint32_t i = 1; i <= KleCount(); ++i)
        EXPECT_EQ(SymRefGetLink(KleGetSym(i)), i);
}

TEST_F(TerminalPlan, TypedConnectionsFindTheDevicePinOrNameTheFault) {
    uint32_t k1 = Device(kContactor, "K1");
    SymRef rec;
    SymRefGetRecord(k1, rec);
    rec.ansRef = AddPins({"13", "14"});
    SymRefPut(k1, rec);
    struct Case {
        const char* what;
        const char* text;
        uint32_t above;
        int32_t status;
        uint32_t word;
    };
    // Pins count from 0, so "14" of K1 is pin 1. A text starting with a colon takes its device
    // from the connection above: with K1:14 there, ":13" becomes pin 0 of K1. A missing pin part,
    // an unknown pin and an unknown device each have their own message.
    const Case cases[] = {
        {"empty clears", "", 0, 0, 0},
        {"designation and pin", "K1:14", 0, 0, ConnectionWord(k1, 1)},
        {"pin of the device above", ":13", ConnectionWord(k1, 1), 0, ConnectionWord(k1, 0)},
        {"no pin part", "K1", 0, kMessageConnectionNoPin, 0},
        {"a pin the device lacks", "K1:99", 0, kMessageConnectionNotFound, 0},
        {"an unknown device", "K7:1", 0, kMsgDesignationNotFound, 0},
    };
    for (const Case& c : cases) {
        // A value no case expects, so clearing the connection has to write 0 and cannot pass by
        // leaving the word alone.
        uint32_t word = 77;
        ShortString argument;
        EXPECT_EQ(ConnectionFromText(S(c.text), page, c.above, word, argument), c.status) << c.what;
        if (c.status == 0) {
            EXPECT_EQ(word, c.word) << c.what;
        }
    }
}

// ---- Connection list ----

TEST_F(ListKinds, ConnectionListSortsWireNumbersAndSwapsEnds) {
    std::vector<uint32_t> wires;
    for (const char* label : {"B", "10", "2", "10a"}) {
        uint32_t w = AddRef(kSymCable | 2, page, 10, 0, 0, AddPins({label}));
        wires.push_back(w);
        ConAppend(ConRecord{0, 0, w, ConnectionWord(w, 0), 0});
    }
    ConSortByColumn(3);
    std::vector<uint32_t> order;
    for (uint32_t i = 1; i <= ConCount(); ++i)
        order.push_back(ConGetSym(i));
    // The number at the start decides first, so 2 comes before 10; "10a" follows "10" through its
    // suffix, and "B" without a number comes last.
    EXPECT_EQ(order, (std::vector<uint32_t>{wires[2], wires[1], wires[3], wires[0]}));
    Open(kWindowConnectionList);
    r->currentRow = 1;
    r->currentColumn = ListColumnItem(r->header, 4);
    uint32_t fst = ConGetEnd(1, 4), sec = ConGetEnd(1, 5);
    // Clicking the column edge swaps the two ends. In these records one end is a connection and
    // the other is 0, so a swap cannot go unnoticed.
    ListHooksOf(kWindowConnectionList)->clickColumnEdge(r);
    EXPECT_EQ(ConGetEnd(1, 4), sec);
    EXPECT_EQ(ConGetEnd(1, 5), fst);
    // The column is set again so that both clicks start from the same one, whatever the first left
    // as current.
    r->currentColumn = ListColumnItem(r->header, 4);
    ListHooksOf(kWindowConnectionList)->clickColumnEdge(r);
    EXPECT_EQ(ConGetEnd(1, 4), fst) << "a second click swaps them back";
    EXPECT_EQ(r->statusCount, 4) << "one per row";
}

// The count line counts the rows the window shows: every connection record, also a wire drawn without a
// wire-number symbol, whose row shows its two ends.
TEST_F(ListKinds, ConnectionListCountLineCountsItsRows) {
    // Saved and put back by hand because the wording of the count line depends on the language.
    // The checks in this test are EXPECTs, which do not leave it early, so the last line is
    // reached after a failed one too.
    uint16_t saved = UILanguages[0];
    UILanguages[0] = kLanguageEnglish;
    uint32_t k1 = Device(kContactor, "K1"), k2 = Device(kContactor, "K2");
    uint32_t wire = AddRef(kSymCable | 2, page, 10, 0, 0, AddPins({"7"}));
    ConAppend(ConRecord{0, 0, wire, ConnectionWord(k1, 0), ConnectionWord(k2, 0)});
    // The symbol member is 0: a connection with two ends but no wire number, which still makes a
    // row. The record after it has one end only and counts as well.
    ConAppend(ConRecord{0, 0, 0, ConnectionWord(k1, 1), ConnectionWord(k2, 1)});
    ConAppend(ConRecord{0, 0, 0, ConnectionWord(k2, 1), 0});
    Open(kWindowConnectionList);
    EXPECT_EQ(r->rowCount, 3);
    ShortString status;
    ListStatusText(r, status);
    EXPECT_EQ(Str(status), "3 connections");
    // A recount after a change follows the rows as well.
    ConAppend(ConRecord{0, 0, 0, ConnectionWord(k1, 0), 0});
    // Appending changes the records but not the window's row count; refresh takes the new number
    // over.
    ListHooksOf(kWindowConnectionList)->refresh(r);
    EXPECT_EQ(r->rowCount, 4);
    ListStatusText(r, status);
    EXPECT_EQ(Str(status), "4 connections");
    UILanguages[0] = saved;
}

// ---- Cabinet ----

class Cabinet : public ListKinds {
protected:
    // One cabinet list holding the entries.
    void MakeList(std::initializer_list<uint32_t> entries) {
        // The entries are stored before Open binds the record, so the rows are counted from the
        // finished list. An entry is a device's reference, 0 for a space, or kCabRailBreak.
        BoxReset();
        uint32_t offset = CabAddList();
        for (uint32_t e : entries)
            CabAppendEntry(offset, e);
        Open(kWindowCabinet);
    }
    std::vector<uint32_t> Entries() {
        std::vector<uint32_t> out;
        uint32_t offset = CabGetListOffset(1);
        // The word at the list's offset is its number of entries, which themselves count from 1.
        // The offset is fetched anew on each call, so edits made in between are seen.
        for (uint32_t j = 1; j <= CabGetWord(offset); ++j)
            out.push_back(*CabGetEntryPtr(offset, int32_t(j)));
        return out;
    }
    uint32_t Article(const char* name, const char* width) {
        uint32_t ref = Device(kContactor, name);
        SymRefSetArticleKey(S(std::string("T-") + name), ref);
        // The width belongs to the article type, not to the device, and the type can be reached
        // from the symbol only once the key has been set. Each name makes a key of its own, so the
        // widths stay separate.
        TypSetField(S(width), SymRefGetTyp(ref), 16);
        return ref;
    }
};

TEST_F(Cabinet, ReturnReplacesTheGapsOfTheSelectionByOneRailBreak) {
    uint32_t k1 = Article("K1", "17.5");
    MakeList({0, 0, k1});
    // The arguments are the first entry and a count, here all three entries including the device.
    // Only the two spaces give way to the break; K1 stays although it is selected.
    CabSetSelection(r, 1, 3);
    ASSERT_TRUE(CabPreviewKey(r, 13, false));
    EXPECT_EQ(Entries(), (std::vector<uint32_t>{kCabRailBreak, k1}));
    EXPECT_EQ(CabSelectionFirst(r), 2);
    EXPECT_EQ(CabSelectionCount(r), 0) << "the insertion point moves behind the break";
    EXPECT_EQ(r->rowCount, 2);
}

TEST_F(Cabinet, BackspaceOverTheWholeListKeepsEveryDevice) {
    uint32_t k1 = Article("K1", "17.5"), k2 = Article("K2", "18");
    MakeList({0, k1, kCabRailBreak, 0, k2, 0});
    CabSetSelection(r, 1, 6);
    ASSERT_TRUE(CabPreviewKey(r, 8, false));
    EXPECT_EQ(Entries(), (std::vector<uint32_t>{k1, k2}));
    // A count of 0 makes an insertion point in front of the first entry. Backspace there has
    // nothing to remove and reports the key as not handled.
    CabSetSelection(r, 1, 0);
    EXPECT_FALSE(CabPreviewKey(r, 8, false)) << "an insertion point at entry 1 has nothing before it";
    ShortString label, value;
    ASSERT_TRUE(CabFooterTotal(r, 19, label, value));
    EXPECT_EQ(Str(label), "Total:");
    // 17.5 and 18 add up to 35.5, shown with three decimals; the removed spaces and the break add
    // nothing.
    EXPECT_EQ(Str(value), "35.500");
    ASSERT_TRUE(CabFooterTotal(r, 20, label, value));
    EXPECT_EQ(Str(label), "Max.:");
    EXPECT_EQ(r->statusCount, 2);
}

TEST_F(Cabinet, RowActionsInsertGapsAndDeleteOnlyGaps) {
    uint32_t k1 = Article("K1", "20");
    MakeList({k1});
    CabRowAction(r, 1, 1);
    // Both actions insert in front of the given row: action 1 puts a space before K1, and action 2
    // then puts a break at row 2, where K1 has moved to.
    CabRowAction(r, 2, 2);
    EXPECT_EQ(Entries(), (std::vector<uint32_t>{0, kCabRailBreak, k1}));
    CabRowAction(r, 3, 4);
    EXPECT_EQ(Entries().size(), 3u) << "a device's row is never deleted";
    // The same delete action, refused just before on the device in row 3, does remove the space in
    // row 1.
    CabRowAction(r, 1, 4);
    EXPECT_EQ(Entries(), (std::vector<uint32_t>{kCabRailBreak, k1}));
    EXPECT_EQ(r->rowCount, 2);
}

TEST_F(Cabinet, FittingAColumnTakesItsWidestTextAndNeverLessThanTheFloor) {
    uint32_t k1 = Article("K1", "20"), k2 = Article("K2", "18");
    TypSetField(S("A much longer denotation than the other"), SymRefGetTyp(k2), 1);
    MakeList({k1, 0, kCabRailBreak, k2});
    ShortString longest = S("A much longer denotation than the other");
    // The fitted width equals that of the widest text exactly, so no margin is added; spaces and
    // breaks in the list do not disturb the search.
    EXPECT_EQ(ListHooksOf(kWindowCabinet)->fitColumn(r, 4), ListTextWidth(r, longest));
    EXPECT_EQ(ListHooksOf(kWindowCabinet)->fitColumn(r, 22), 32) << "an empty column keeps the floor";

    // The parts list fits over every article type, the terminal plan and the connection list from 64 points on.
    ListWindowRecordDispose(r);
    r = nullptr;
    Open(kWindowPartsList);
    // The expected width of the key column is worked out the way the fit does it, starting from
    // the floor of 32 and raised by each key that is wider.
    int32_t keys = 32;
    for (uint32_t ref : {k1, k2}) {
        ShortString key;
        TypGetField(key, SymRefGetTyp(ref), 0);
        keys = std::max(keys, ListTextWidth(r, key));
    }
    EXPECT_EQ(ListHooksOf(kWindowPartsList)->fitColumn(r, 4), ListTextWidth(r, longest));
    EXPECT_EQ(ListHooksOf(kWindowPartsList)->fitColumn(r, 3), keys);
    for (uint32_t kind : {kWindowTerminalPlan, kWindowConnectionList}) {
        ListWindowRecordDispose(r);
        r = nullptr;
        Open(kind);
        // Here the floor depends on the column: item 1 stays at 32, while item 5 of the same empty
        // lists starts at 64.
        EXPECT_EQ(ListHooksOf(kind)->fitColumn(r, 1), 32) << kind;
        EXPECT_EQ(ListHooksOf(kind)->fitColumn(r, 5), 64) << kind;
    }
}

} // namespace

// ---- Output rows and the row buffer ----

TEST_F(ListKinds, DeviceListOutputsItsShownReferencesOrOnlyTheMarkedOnes) {
    uint32_t k1 = Device(kContactor, "K1"), k2 = Device(kContactor, "K2"), k3 = Device(kContactor, "K3");
    Open(kWindowDeviceList);
    GerChooseTab(r, 1);
    GerMarkSameValue(r, k2, kGerMark, false);
    // Collects the records that would be output, walking the rows shown; a row whose record is
    // below 1 is left out of the output but keeps its row number.
    auto outputs = [&] {
        std::vector<int32_t> out;
        for (int32_t row = 1; row <= r->rowCount; ++row)
            if (int32_t rec = ListOutputRecord(r, row); rec >= 1) out.push_back(rec);
        return out;
    };
    EXPECT_EQ(outputs(), (std::vector<int32_t>{int32_t(k1), int32_t(k2), int32_t(k3)}));
    r->flags |= kListOutputMarked;
    EXPECT_EQ(outputs(), (std::vector<int32_t>{int32_t(k2)}));
    EXPECT_EQ(ListOutputCount(r), 1);
    // A page begun after the start row ends at the last row when the marked one has been passed.
    EXPECT_EQ(ListOutputPageEnd(r, 16, 0), 2) << "one output row fills 16 units";
    // With only K2 marked, one row of output can never fill 1000 units, so the page ends at the
    // last row shown, 3, and not at the last one output.
    EXPECT_EQ(ListOutputPageEnd(r, 1000, 0), 3) << "the rows end first";
    ShortString text;
    // The field number carries the list kind above the low eight bits and the column code in them.
    // The same column code under the connection list's kind is another field, which the last call
    // shows to be empty here.
    ListOutputCellText(r, text, int32_t(k2), (kWindowDeviceList << 8) | kGerDesignation);
    ShortString shown;
    GerCellText(shown, k2, kGerDesignation);
    EXPECT_EQ(Str(text), Str(shown));
    EXPECT_FALSE(Str(text).empty());
    ListOutputCellText(r, text, int32_t(k2), (kWindowConnectionList << 8) | kGerDesignation);
    EXPECT_EQ(Str(text), "") << "a column of another kind's fields that the device list does not show";
}

TEST_F(Cabinet, SpacesAndRailBreaksAreNotOutputAndPagesCountOnlyOutputRows) {
    uint32_t k1 = Article("K1", "17.5"), k2 = Article("K2", "18");
    MakeList({0, k1, kCabRailBreak, 0, k2, 0});
    std::vector<int32_t> out;
    for (int32_t row = 1; row <= r->rowCount; ++row)
        out.push_back(ListOutputRecord(r, row));
    // Rows without a device give 0, so callers can tell them from real records without looking at
    // the entries.
    EXPECT_EQ(out, (std::vector<int32_t>{0, int32_t(k1), 0, 0, int32_t(k2), 0}));
    EXPECT_EQ(ListOutputCount(r), 2);
    EXPECT_EQ(ListOutputPageEnd(r, 16, 0), 2) << "the gap before K1 takes no room";
    // The last argument is the row the previous page ended with. From 2 on, rows 3 and 4 take no
    // room and K2 in row 5 fills the 16 units, so this page ends at 5.
    EXPECT_EQ(ListOutputPageEnd(r, 16, 2), 5) << "nor do the break and the space after it";
}

TEST_F(ListKinds, TheRowBufferKeepsTheSelectionItWasTakenFromUntilTheNextEdit) {
    Open(kWindowPartsList);
    r->selection[0] = 2;
    r->selection[1] = 3;
    r->selection[2] = 4;
    r->selection[3] = 5;
    EXPECT_FALSE(ListRowBufferHolds(r));
    EXPECT_EQ(ListRowBufferNew(r, 2), 2);
    ASSERT_TRUE(ListRowBufferHolds(r));
    EXPECT_EQ(DataLength(r->rowBuffer), 0u) << "a new buffer starts empty";
    // Bytes are put in so that the next ListRowBufferNew can be seen to start empty rather than to
    // go on with the old contents.
    DataAppendBytes(r->rowBuffer, "a\tb\r", 4);
    // Changing the live selection must not reach the buffer, which works from its own copy. The
    // new value 7 is picked up only when the next buffer is started.
    r->selection[0] = 7;
    EXPECT_EQ(r->rowBufferSelection[0], 2) << "the selection is the one the buffer was started with";
    EXPECT_EQ(r->rowBufferSelection[3], 5);

    // A new edit replaces it, with the selection of that moment.
    EXPECT_EQ(ListRowBufferNew(r, 6), 6);
    EXPECT_EQ(r->rowBufferCount, 6);
    EXPECT_EQ(DataLength(r->rowBuffer), 0u);
    EXPECT_EQ(r->rowBufferSelection[0], 7);

    EXPECT_EQ(ListRowBufferNew(r, 0), 0);
    EXPECT_FALSE(ListRowBufferHolds(r)) << "a count below 1 leaves none";
    EXPECT_EQ(r->rowBuffer, nullptr);
    ListRowBufferNew(r, 1);
    // Clearing a buffer that is held has to leave the same state as a count below 1: no data and a
    // count of 0.
    ListRowBufferClear(r);
    EXPECT_EQ(r->rowBuffer, nullptr);
    EXPECT_EQ(r->rowBufferCount, 0);
    // The record is disposed with a buffer held (the sanitizer run checks that it is released).
    ListRowBufferNew(r, 3);
}
