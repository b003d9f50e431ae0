// Applying the texts of a page's dynamic fields: page numbers with everything that depends on them, page texts and
// the page's "=" name.
#include "editing/apply_page_fields.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/dates.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/edition.h"
#include "core/modified_marks.h"
#include "core/names.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/xref_links.h"
#include "platform/dialog.h"
#include "render/fields.h"
#include "render/list_table.h"
#include "support/graphic_handle.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "ui/alerts.h"

namespace {

// Shared by the page field tests and, through `ApplyListCells`, by the list cell tests. The
// project's page records come from the base fixture; the helpers here tie a drawing to such a
// record and read its texts back.
class ApplyPageFields : public ProjectTest {
protected:
    // `owner` is the link from the drawing to its page record: the apply functions find the page
    // to change through it. With owner 0 the drawing counts as not registered, which a test below
    // uses.
    GraphicHandle PageView(uint32_t page) {
        GraphicHandle g = NewTestPage(uint16_t(PgeGetNumber(page)));
        g->owner = int32_t(page);
        return g;
    }
    std::string PageText(uint32_t page, int n) {
        ShortString s;
        PgeGetText(s, page, n);
        return Str(s);
    }
};

TEST_F(ApplyPageFields, PageNumbersAreCheckedThenMoveEveryCodeOfThePageAndRelink) {
    uint32_t p3 = AddPage(3), p4 = AddPage(4), p6 = AddPage(6);
    // The highest page number allowed, so 51 is out of range while 6 is refused because another
    // page has it.
    pro.pages = 50;
    // A point's place is ten times the page number plus its position on the page: 35 is position 5
    // on page 3. Renumbering 3 to 5 must therefore add (5 - 3) * 10 = 20 and give 55.
    uint32_t fwd = AddRef(kRefForward, p3, 35);
    uint32_t back = AddRef(kRefBackward, p4, 41);
    uint32_t later = AddRef(kRefBackward, p6, 61);
    SymRefRelinkAllPages();
    // The forward point pairs with the next backward point after it, 41 on page 4. Without this
    // starting link the changed link checked further down would prove nothing.
    ASSERT_EQ(SymRefGetMain(fwd), back);
    GraphicHandle g = PageView(p3);
    struct Case {
        const char* typed;
        int32_t status;
    } refused[] = {{"6", kMessagePageNumberUsed}, {"51", kMessagePageNumberRange}, {"0", kMessagePageNumberRange}};
    for (const Case& c : refused) {
        ShortString text = S(c.typed);
        EXPECT_EQ(EditApplyPageNumber(g.get(), text), c.status) << c.typed;
        // A refused number must leave the page record as it was, so the check comes before any
        // change.
        EXPECT_EQ(PgeGetNumber(p3), 3) << c.typed;
    }
    ShortString text = S("5");
    // The number is kept in several places that have to move together: the page record, the open
    // drawing, the map from number to page and the places of the page's points. The checks below
    // take them one by one.
    EXPECT_EQ(EditApplyPageNumber(g.get(), text), 0);
    EXPECT_EQ(PgeGetNumber(p3), 5);
    EXPECT_EQ(g->pageNumber, 5);
    EXPECT_EQ(PgeMapGet(5), p3);
    EXPECT_EQ(SymRefGetLage(fwd), 55) << "shifted by 20";
    // The forward point now stands at 55, behind 41, so it pairs with 61. The point on page 4
    // loses its partner, which reads as 0.
    EXPECT_EQ(SymRefGetMain(fwd), later) << "page 4 now lies before; the next backward point is on page 6";
    EXPECT_EQ(SymRefGetMain(back), 0u);
    EXPECT_TRUE(pro.flags & kProModified);
}

TEST_F(ApplyPageFields, AnAutomaticSaveRunsOnlyWhenAskedAndInstalled) {
    uint32_t p = AddPage(1);
    pro.pages = 50;
    GraphicHandle g = PageView(p);
    int saves = 0;
    Override<void (*)()> hook(EditPageNumberSaveHook, nullptr);
    // Sets the option bit and keeps the other options. A save needs this bit, an installed hook
    // and a number that really changes; the steps below drop the hook first and the change last.
    Override<uint32_t> option(prf.PrfAppOption, prf.PrfAppOption | 0x200);
    ShortString text = S("2");
    EXPECT_EQ(EditApplyPageNumber(g.get(), text), 0) << "without the project lifecycle nothing is saved";
    // The hook is a plain function pointer, which a lambda with captures cannot become, so the
    // counter is reached through a static. It is pointed at `saves` in a statement of its own
    // because a static's initializer runs once, even if the test is repeated in one process.
    static int* counter = nullptr;
    counter = &saves;
    EditPageNumberSaveHook = [] { ++*counter; };
    text = S("3");
    EXPECT_EQ(EditApplyPageNumber(g.get(), text), 0);
    EXPECT_EQ(saves, 1);
    // The number is already 3. The call still reports success, but the count of saves must stay at
    // 1.
    text = S("3");
    EXPECT_EQ(EditApplyPageNumber(g.get(), text), 0);
    EXPECT_EQ(saves, 1) << "the same number changes nothing";
}

TEST_F(ApplyPageFields, PageTextsAndTheTypedFieldText) {
    uint32_t p = AddPage(1);
    GraphicHandle g = PageView(p);
    TextItemHead head{};
    head.code = kMainItemBit | kKindFeld;
    head.frame = {10, 10, 100, 12};
    // The field code joins a group with a number inside it: here page text 1. The field item
    // itself starts empty, as the checks read the page record and not the item.
    head.fieldCode = kFieldGroupPage | 1;
    ObjNewText(g.get(), head, "", FourCC('f', 'e', 'l', 'd'), 0);
    EXPECT_EQ(EditApplyPageField(g.get(), ObjIndexEntry(g.get(), 1), S("")), 0);
    EXPECT_EQ(PageText(p, 1), "-") << "an emptied page text 1 shows a dash";
    EXPECT_EQ(EditApplyPageField(g.get(), ObjIndexEntry(g.get(), 1), S("Motors")), 0);
    EXPECT_EQ(PageText(p, 1), "Motors");
    // Text 4 is set directly on the page record, without a drawing or a field in between.
    EditApplyPageText(S("four"), p, 4);
    EXPECT_EQ(PageText(p, 4), "four");
}

// The middle edition's page document: page text 1 is stored as typed, the dates go into the drawing record (which
// writes them to its page file) and into its page record, a page number moves no interruption points, and a page
// document that is not registered keeps only its dates.
TEST_F(ApplyPageFields, TheMiddleEditionsPageFieldsStoreWhatWasTyped) {
    // The edition is global state. A failed ASSERT leaves the test function at once, so the reset
    // sits in a destructor, where it runs on every way out and later tests find the usual edition.
    struct Restore {
        ~Restore() { EditionSet(Edition::Zarvo); }
    } restore;
    uint32_t p3 = AddPage(3), p4 = AddPage(4);
    pro.pages = 999;
    uint32_t fwd = AddRef(kRefForward, p3, 35);
    uint32_t back = AddRef(kRefBackward, p4, 41);
    SymRefRelinkAllPages();
    ASSERT_EQ(SymRefGetMain(fwd), back);
    GraphicHandle g = PageView(p3);
    // Adds a page field with the given code. The new item is the last in the drawing, so the count
    // after adding it is its entry number.
    auto field = [&](uint16_t code) {
        TextItemHead head{};
        head.code = kMainItemBit | kKindFeld;
        head.frame = {10, 10, 100, 12};
        head.fieldCode = code;
        ObjNewText(g.get(), head, "", FourCC('f', 'e', 'l', 'd'), 0);
        return ObjIndexCount(g.get());
    };
    int32_t index = field(kFieldGroupPage | 1), created = field(kFieldGroupPage | 12);
    EditionSet(Edition::Dornel);
    EXPECT_EQ(EditApplyPageField(g.get(), ObjIndexEntry(g.get(), index), S("")), 0);
    EXPECT_EQ(PageText(p3, 1), "") << "no dash for an emptied page text 1";
    EXPECT_EQ(EditApplyPageField(g.get(), ObjIndexEntry(g.get(), created), S("03.04.2025")), 0);
    const uint32_t date = DateParseText(S("03.04.2025"));
    // Zero would mean that the text was not read as a date, and the comparisons below could then
    // pass on two empty dates.
    ASSERT_NE(date, 0u);
    EXPECT_EQ(g->createDate, date) << "the page file's own date";
    EXPECT_EQ(PgeGetCreate(p3), date);
    ShortString number = S("7");
    // Moving page 3 to 7 takes it past page 4, the same kind of move that breaks the link in the
    // first test. Here the points keep their places, so the forward point still finds its partner.
    EXPECT_EQ(EditApplyPageNumber(g.get(), number), 0);
    EXPECT_EQ(PgeGetNumber(p3), 7);
    EXPECT_EQ(PgeMapGet(7), p3);
    EXPECT_EQ(SymRefGetMain(fwd), back) << "no relinking across pages";
    // Not registered: the page record is left alone, the drawing record still takes the date.
    g->owner = 0;
    EXPECT_EQ(EditApplyPageField(g.get(), ObjIndexEntry(g.get(), created), S("05.06.2026")), 0);
    EXPECT_EQ(g->createDate, DateParseText(S("05.06.2026")));
    EXPECT_EQ(PgeGetCreate(p3), date);
    EXPECT_EQ(EditApplyPageField(g.get(), ObjIndexEntry(g.get(), index), S("X")), 0);
    EXPECT_EQ(PageText(p3, 1), "");
    g->owner = int32_t(p3);
}

TEST_F(ApplyPageFields, ATypedPlantNameIsAddedAndTheOldOneLosesAUse) {
    uint32_t p = AddPage(1);
    uint32_t old = AnlAppend(S("A1"));
    PgeSetAnl(p, old);
    // The old name now has two uses, the page and this one. When the page changes its name one of
    // them goes, which leaves the 1 checked at the end.
    AnlRetain(old); // a second page uses it too
    uint32_t before = AnlCount();
    EXPECT_EQ(EditApplyPageAnl(S("b2"), p, 0x400), 0);
    // "B2" is not in the list yet, so exactly one entry is added; the page holds its single use.
    ASSERT_EQ(AnlCount(), before + 1);
    uint32_t now = PgeGetAnl(p);
    ShortString name;
    AnlGetText(name, now, 0);
    EXPECT_EQ(Str(name), "B2") << "capitals with 0x400";
    EXPECT_EQ(AnlGetUsed(now), 1);
    EXPECT_EQ(AnlGetUsed(old), 1);
}

// The page's "=" and "+" fields as typed: the page's devices under the old name follow the new one, except a
// device whose name a device under the new "=" name already has; a location never holds a named device back. A
// moved device shows its new name on its other pages too.
TEST_F(ApplyPageFields, TypedPageNamesCarryThePagesDevicesAlong) {
    uint32_t p1 = AddPage(1), p2 = AddPage(2), p3 = AddPage(3);
    GraphicHandle g = PageView(p1);
    auto field = [&](uint16_t code) {
        TextItemHead head{};
        head.code = kMainItemBit | kKindFeld;
        head.frame = {10, 10, 100, 12};
        head.fieldCode = code;
        ObjNewText(g.get(), head, "", FourCC('f', 'e', 'l', 'd'), 0);
        return ObjIndexCount(g.get());
    };
    int32_t anlField = field(kFieldGroupPage | 10), ortField = field(kFieldGroupPage | 11);
    // Page 2 gets the name B first, so that page 1 later runs into a name that exists and already
    // has a device.
    ASSERT_EQ(EditApplyPageAnl(S("B"), p2, 0), 0);
    const uint32_t b = PgeGetAnl(p2);
    // Places a device symbol and gives it a tag under the page's location and the given "=" name.
    // The number is read from the second character alone, so `name` must be K and one digit.
    auto device = [&](uint32_t page, const char* name, uint32_t anl) {
        uint32_t r = AddRef(kSymDevice | kSymMain | kSymOwnTag | 11, page, 11);
        Designation d{};
        d.letter1 = 'K';
        d.number = name[1] - '0';
        d.name = S(name);
        d.anl = anl;
        d.ort = PgeGetOrt(page);
        SymRefSetKenRaw(r, KenCreate(d, SymRefGetKind(r)), 0);
        return r;
    };
    const uint32_t old = PgeGetAnl(p1);
    // Page 3 shares the old name. It therefore stays in use after page 1 has left it, and -K1 can
    // remain under it.
    ASSERT_EQ(PgeGetAnl(p3), old) << "page 3 keeps the old name in use";
    uint32_t k1 = device(p1, "K1", old), k2 = device(p1, "K2", old);
    // This is the obstacle: =B-K1 exists on page 2, so the -K1 of page 1 cannot move to B without
    // a clash. -K2 has no namesake there.
    device(p2, "K1", b);
    // -K2 has a second symbol on page 3.
    uint32_t k2Elsewhere = AddTaggedRef(kSymDevice | kSymMain | kSymOwnTag | 11, SymRefGetKen(k2), 31, p3);
    // Marks set while the symbols were added would hide the result; after this, a mark on page 3
    // can only come from the renaming.
    SymRefClearMarks(0);

    // Typed in lower case, the text still leads to the existing B: the page ends up with page 2's
    // entry, not with one of its own.
    EXPECT_EQ(EditApplyPageField(g.get(), ObjIndexEntry(g.get(), anlField), S("b")), 0);
    EXPECT_EQ(PgeGetAnl(p1), b) << "the page takes the existing name";
    EXPECT_EQ(KenGetAnl(SymRefGetKen(k1)), old) << "=B-K1 exists already";
    EXPECT_EQ(KenGetAnl(SymRefGetKen(k2)), b);
    EXPECT_TRUE(SymRefGetFlags(k2Elsewhere) & kSymMarkTag) << "page 3 shows -K2's new name when refreshed";
    ExpectUseCountsRight();

    const uint32_t oldOrt = PgeGetOrt(p1);
    EXPECT_EQ(EditApplyPageField(g.get(), ObjIndexEntry(g.get(), ortField), S("L2")), 0);
    const uint32_t l2 = PgeGetOrt(p1);
    EXPECT_NE(l2, oldOrt);
    // -K1 stayed behind under the old "=" name, yet it takes the new location, since it still
    // stands on this page.
    EXPECT_EQ(KenGetOrt(SymRefGetKen(k1)), l2);
    EXPECT_EQ(KenGetOrt(SymRefGetKen(k2)), l2);
    ExpectUseCountsRight();

    // The name the page already has changes nothing.
    const int16_t uses = AnlGetUsed(b);
    EXPECT_EQ(EditApplyPageField(g.get(), ObjIndexEntry(g.get(), anlField), S("B")), 0);
    EXPECT_EQ(AnlGetUsed(b), uses);
}

TEST_F(ApplyPageFields, ACanvasFieldKeepsExactlyTheTypedText) {
    TestGraphic canvas(1, kGraphicCanvas);
    FieldItemHead h{};
    h.code = 0xC1;
    h.frame = {0, 0, 20, 8};
    ObjNewField(canvas.g, h, S("old"), FourCC('s', 'K', 'e', 'n'), 0);
    // The text has a plant, a location and a blank inside the device part. On a canvas it is
    // neither split nor tidied, unlike a name typed into a page field, which is looked up in the
    // project's lists.
    EditApplyCanvasField(canvas.g, ObjIndexEntry(canvas.g, 1), S("=A1+S2-K 1"));
    EXPECT_EQ(Str(SymFieldStoredText(ObjFindMainItem(canvas.g, ObjIndexEntry(canvas.g, 1)->offset))), "=A1+S2-K 1");
}

} // namespace

namespace {

// A list table on a page with one column of that code per entry of `columns`; its entry number.
int32_t ListTable(GraphicRecord* g, uint32_t kind, std::vector<uint32_t> rows, std::vector<uint32_t> columns) {
    ListItemHead h{};
    h.kind = kind;
    h.frame = {100, 50, 300, 100};
    h.header = 40;
    h.height = 16;
    h.first = 1;
    h.rows = int32_t(rows.size());
    h.columns = int16_t(columns.size());
    // Marks column 1, row 1 as the cell being edited, column in the high byte and row in the low
    // one. The mark starts non-zero so that the tests can see a commit clear it.
    h.cell = 0x0101;
    uint8_t head[48];
    std::memcpy(head, &h, 48);
    ObjNewList(g, head, rows.data(), 0);
    for (uint32_t code : columns) {
        ColumnItemHead c{};
        c.width = 80;
        c.column = code;
        c.titleSize = c.cellSize = 12;
        // Must match the length of "Title" passed below.
        c.titleLength = 5;
        uint8_t ch[48];
        std::memcpy(ch, &c, 48);
        ObjAddColumn(g, ch, "Title");
    }
    return ObjIndexCount(g);
}

class ApplyListCells : public ApplyPageFields {
protected:
    // Commits `text` into the cell (column, row) whose column kind is `kind`.
    int32_t Commit(GraphicRecord* g, int32_t table, int32_t column, int32_t row, int16_t kind, const char* text) {
        // Packs the cell as the editor does: column 3, row 1 is 0x301. Both count from 1, and row
        // 0 means the heading. A row above 255 would spill into the column's bits.
        g->objPart = (column << 8) | row;
        g->fldKind = kind;
        return EditApplyListCell(g, ObjIndexEntry(g, table), S(text));
    }
    // Finds the table through its index entry on each call, so no test depends on the item staying
    // at one address while its texts change length.
    uint8_t* Item(GraphicRecord* g, int32_t table) { return ObjFindMainItem(g, ObjIndexEntry(g, table)->offset); }
};

TEST_F(ApplyListCells, CellsChangeWhatTheirRowStandsFor) {
    uint32_t p1 = AddPage(1), p2 = AddPage(2);
    GraphicHandle g = PageView(p1);
    // In a page table the column code is the number of the page text, so the columns show texts 1
    // and 4. In the device table below, 8 and 9 stand for texts 0 and 1 and 7 for the type.
    int32_t pages = ListTable(g.get(), 0x100, {p1, p2}, {1, 4});
    uint32_t device = AddRef(kSymMain | kSymDevice | kSymOwnTag | 1, p1, 12);
    uint32_t point = AddRef(kSymPlcPoint | 16, p1, 13);
    int32_t devices = ListTable(g.get(), 0x500, {device, point}, {8, 9, 7});

    EXPECT_EQ(Commit(g.get(), pages, 1, 2, 1, ""), 0);
    EXPECT_EQ(PageText(p2, 1), "-") << "an emptied page text 1 shows a dash";
    EXPECT_EQ(Commit(g.get(), pages, 2, 1, 4, "Control cabinet"), 0);
    EXPECT_EQ(PageText(p1, 4), "Control cabinet");

    EXPECT_EQ(Commit(g.get(), devices, 2, 1, 9, "Main pump"), 0);
    ShortString text;
    SymRefGetText(text, device, 1);
    EXPECT_EQ(Str(text), "Main pump");
    EXPECT_EQ(Commit(g.get(), devices, 3, 1, 7, "3RT2015"), 0);
    SymRefGetTypField(text, device, 0);
    EXPECT_EQ(Str(text), "3RT2015");

    // Queues one answer for the message that the refused edit brings up. If no message came, the
    // answer would be left over and the count below would not be 0.
    AlertScript(1);
    EXPECT_EQ(Commit(g.get(), devices, 1, 2, 8, "I0.1"), kMessageTextNotHere) << "a PLC point's text 0 is its link's";
    EXPECT_EQ(AlertScriptedLeft(), 0u) << "the refusal is shown";
    SymRefGetText(text, point, 0);
    EXPECT_EQ(Str(text), "");
    EXPECT_EQ(ItemI16(Item(g.get(), devices), offsetof(ListItemHead, cell)), 0)
        << "the edited-cell mark is cleared also after a refusal";
    ExpectUseCountsRight();
}

TEST_F(ApplyListCells, RowZeroRenamesTheColumnHeading) {
    uint32_t p1 = AddPage(1);
    GraphicHandle g = PageView(p1);
    int32_t table = ListTable(g.get(), 0x500, {0}, {8, 9});
    // Row 0 is the heading, so kind 9 does not lead to a device text here; the typed text replaces
    // the title of column 2 itself.
    EXPECT_EQ(Commit(g.get(), table, 2, 0, 9, "Function of the device"), 0);
    uint8_t* item = Item(g.get(), table);
    ShortString title;
    ObjColnGetTitle(title, ListColumnAt(g.get(), ObjIndexEntry(g.get(), table)->offset, item, 2));
    EXPECT_EQ(Str(title), "Function of the device");
    ObjColnGetTitle(title, ListColumnAt(g.get(), ObjIndexEntry(g.get(), table)->offset, item, 1));
    EXPECT_EQ(Str(title), "Title") << "the other column keeps its heading";
}

TEST_F(ApplyListCells, TerminalStripCellsChangeTheReferenceOnTheirColumnsConnection) {
    uint32_t p1 = AddPage(1);
    GraphicHandle g = PageView(p1);
    uint32_t terminal = AddRef(kSymMain | kSymTerminal | kSymOwnTag | 1, p1, 11, 0, 0, AddPins({"1", "2"}));
    uint32_t cable = AddRef(kSymMain | kSymCable | kSymOwnTag | 1, p1, 12);
    uint32_t motor = AddRef(kSymMain | kSymDevice | kSymOwnTag | 1, p1, 13, 0, 0, AddPins({"U1", "V1"}));
    uint32_t wired = KleAdd(terminal);
    // A connection holds the symbol in the upper bits and the pin, counted from 0, in the low
    // byte. `motor << 8 | 1` thus means V1, not U1.
    KleSetConnection(wired, 6, cable << 8 | 1); // cable side
    KleSetConnection(wired, 8, motor << 8 | 1); // internal target, its second pin (counted from 0)
    uint32_t loose = KleAdd(terminal);          // nothing connected
    // Columns: cable side text 1, internal target pin label, internal target text 2.
    int32_t table = ListTable(g.get(), 0x600, {wired, loose}, {0x629, 0x645, 0x64A});

    EXPECT_EQ(Commit(g.get(), table, 1, 1, 9, "Feed"), 0);
    ShortString text;
    SymRefGetText(text, cable, 1);
    EXPECT_EQ(Str(text), "Feed");
    EXPECT_EQ(Commit(g.get(), table, 3, 1, 10, "Pump"), 0);
    SymRefGetText(text, motor, 2);
    EXPECT_EQ(Str(text), "Pump");
    SymRefGetText(text, terminal, 2);
    EXPECT_EQ(Str(text), "") << "the terminal itself is not the internal target";

    EXPECT_EQ(Commit(g.get(), table, 2, 1, 5, "W1"), 0);
    SymRefGetPinLabel(text, motor, 1);
    EXPECT_EQ(Str(text), "W1");
    SymRefGetPinLabel(text, motor, 0);
    EXPECT_EQ(Str(text), "U1") << "only the connected pin";

    // Row 2 is the terminal without connections, so there is no symbol to take the text. This
    // counts as success, and the edited-cell mark goes away all the same.
    EXPECT_EQ(Commit(g.get(), table, 1, 2, 9, "Nothing"), 0) << "a row without that connection changes nothing";
    SymRefGetText(text, cable, 1);
    EXPECT_EQ(Str(text), "Feed");
    EXPECT_EQ(ItemI16(Item(g.get(), table), offsetof(ListItemHead, cell)), 0);
    ExpectUseCountsRight();
}

} // namespace
