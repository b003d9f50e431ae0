// The page index over the sample project: opened from the Window menu and the schematic toolbar's button, one row
// per allowed page number, marks by click, marquee and equal values, the cell keys, renumbering with its refusals,
// moving the marked pages, the export of the marked pages, and a picture of the window with marks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/current_context.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/overlay_menu_items.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/ui_languages.h"
#include "core/window_layer.h"
#include "fileformats/page_loading.h"
#include "fileformats/project_package.h"
#include "lists/list_cells.h"
#include "lists/list_cells_inline.h"
#include "lists/list_export.h"
#include "lists/list_window.h"
#include "lists/page_index.h"
#include "platform/dialog.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "shell/file_menu.h"
#include "shell/menu_bar.h"
#include "shell/page_index_commands.h"
#include "shell/preferences.h"
#include "shell/schematic_window.h"
#include "shell/shell_state.h"
#include "support/file_bytes.h"
#include "support/list_columns.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/window_shot.h"
#include "ui/item_bar.h"

namespace {

// Several passes instead of one give events queued while an earlier pass runs a chance to be
// handled before a test looks at the windows.
void Settle() {
    for (int i = 0; i < 5; ++i)
        WinProcessEvents();
}

// Each test gets the sample project with page 1 loaded and shown in a schematic window, and no
// page marked. The helpers address the table by row and column code. A row is a page number, while
// the page calls take the page's index in the page table, which PgeMapGet finds from the number.
class PageIndex : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        PrfSetDefaults(prf);
        TestProjectClose();
        TestProjectOpen();
        std::string folder = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";
        ASSERT_EQ(ProOpenMain(folder), 0);
        pro.url = folder;
        // Page 1 has to be loaded first, because its view is what the schematic window is given
        // below.
        ASSERT_EQ(DocLoadPage(1), 0);
        schematic = GraphicWindowCreate(40, 40, 900, 600, 0x77446F63, kWindowSchematic, 0x100);
        ASSERT_NE(schematic, nullptr);
        GraphicWindowSetGraphic(schematic, PgeGetView(1));
        PageIndexCommandsInstall();
        // Marks are flags in the page table, not in the list window, so they are cleared here for
        // the mark counts in the tests to start from zero.
        PgeClearMarks();
    }
    // The windows go before the page views, since the schematic window shows one of those views.
    // The index is looked up by kind because a test may have opened it by another way than Open,
    // or closed it already.
    void TearDown() override {
        if (Win* w = ListWindowOfKind(kWindowPageIndex)) ListCloseWindow(w);
        if (schematic) GraphicWindowDispose(schematic);
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            PgeDisposeView(i);
        ProjectTest::TearDown();
    }
    // A function that returns a value can't use ASSERT, so a window that failed to open is only
    // recorded as a failure here. Callers check the returned record themselves where they need it.
    ListWindowRecord* Open() {
        Win* w = ListWindowShow(kWindowPageIndex);
        EXPECT_NE(w, nullptr);
        Settle();
        return ListRecordOf(w);
    }
    // The column is found by its code, so the point stays right whatever the order or width of the
    // columns. Vertically it lies 10 below the top of the row.
    FloatPoint CellCentre(ListWindowRecord* r, int32_t row, uint32_t code) {
        int32_t item = ListColumnItem(r->header, code);
        return {ListColumnX(r, item) + ItemBarGetItemWidth(r->header, item) / 2, ListRowY(r, row) + 10};
    }
    // A click on the table released where it was pressed, delivered to the table's view as the system would.
    void Click(ListWindowRecord* r, int32_t row, uint32_t code, uint32_t modifiers = 0) {
        FloatPoint p = CellCentre(r, row, code);
        // The release is scripted before the press is sent, because the press is tracked inside
        // ViewSendMouseDown and takes its next event from the script. A release at the same point
        // makes it a click, not a drag.
        WinScriptTracking({{WinTrackMouseUp, GfxPoint{p.x, p.y}}});
        WinMouseEvent e{};
        e.where = GfxPoint{p.x, p.y};
        e.clickCount = 1;
        e.modifiers = modifiers;
        ASSERT_TRUE(ViewSendMouseDown(r->tableView, e));
    }
    // Reads the text straight from the catalog, without a window. The argument is the page's index
    // from PgeMapGet, not its number.
    static std::string Cell(uint32_t page, uint32_t code) {
        ShortString s;
        CatalogGetString(s, page, int32_t(code));
        return ShortStringToStd(s);
    }
    // As members, the overrides are constructed before SetUp runs and destroyed after TearDown, so
    // they enclose the call to PrfSetDefaults and the whole test.
    Override<PrfRecord> prefs{prf};
    // English is set because tests look for English words in the window title and in an alert.
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
    // Stays null if SetUp stops at an earlier assertion, which is why TearDown tests it before
    // disposing.
    Win* schematic = nullptr;
};

} // namespace

TEST_F(PageIndex, OpensFromTheWindowMenuAndButton591WithARowPerAllowedPageNumber) {
    AppBuildMenus();
    MenuUpdateFront();
    Menu* windowMenu = MenuFindInMainMenu(263);
    ASSERT_NE(windowMenu, nullptr);
    MenuItem* pages = nullptr;
    // Menu items count from 1. The item is found by its tag, so neither its place in the menu nor
    // its translated title matters.
    for (int i = 1; i <= MenuCountItems(windowMenu); ++i)
        if (uint32_t(MenuItemGetTag(MenuGetItem(windowMenu, i))) == FourCC('W', 'C', 'a', 't'))
            pages = MenuGetItem(windowMenu, i);
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(MenuItemPerform(pages));
    Win* window = ListWindowOfKind(kWindowPageIndex);
    ASSERT_NE(window, nullptr);
    Settle();
    ListWindowRecord* r = ListRecordOf(window);
    // The two counts differ in meaning: rows cover the page numbers the project allows, used or
    // not, while records count the pages that have a number.
    EXPECT_EQ(r->rowCount, int32_t(pro.pages));
    EXPECT_EQ(r->recordCount, int32_t(PgeCountNumbered()));
    EXPECT_NE(WinGetTitle(window).find("Pages List"), std::string::npos) << WinGetTitle(window);
    ShortString status;
    ListStatusText(r, status);
    EXPECT_NE(ShortStringToStd(status).find(std::to_string(PgeCountNumbered())), std::string::npos);

    // The schematic toolbar's button brings the same window to the front instead of beeping.
    size_t windows = WinList().size();
    // With the index already open, the command must find that window. The unchanged window count
    // shows that no second one was made.
    ShellNumberedCommand(GraphicWindowRecordOf(schematic), kCommandPageIndex, 0);
    EXPECT_EQ(ListWindowOfKind(kWindowPageIndex), window);
    EXPECT_EQ(WinList().size(), windows);
    ListCloseWindow(window);
    ShellNumberedCommand(GraphicWindowRecordOf(schematic), kCommandPageIndex, 0);
    EXPECT_NE(ListWindowOfKind(kWindowPageIndex), nullptr) << "the button opens the index when none is open";
}

TEST_F(PageIndex, MarksByClickOptionClickOnEqualValuesAndTheHeaderCell) {
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    // PgeMapGet turns a page number into the page's index and gives 0 for a number no page uses,
    // so the checks below make sure that rows 1 and 2 have pages to click.
    uint32_t p1 = PgeMapGet(1), p2 = PgeMapGet(2);
    ASSERT_NE(p1, 0u);
    ASSERT_NE(p2, 0u);
    Click(r, 1, 0);
    EXPECT_TRUE(PgeGetFlags(p1) & kPageMarked);
    // The mark is kept twice, as a flag on the page and as a count in the window's record, and
    // both must follow the click.
    EXPECT_EQ(r->markedCount, 1);
    Click(r, 1, 0);
    EXPECT_FALSE(PgeGetFlags(p1) & kPageMarked) << "a second click unmarks";

    // Option-click on the format marks every page of that format; with Shift it unmarks them.
    PgeSetFlags(p2, 0);
    Click(r, 1, 3, WinModOption);
    // The loop runs over indexes and skips pages without a number, which have no row. The
    // comparison works both ways: a page of p1's format must be marked, and a page of another
    // format must not be.
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        if (PgeGetNumber(i) > 0) {
            EXPECT_EQ((PgeGetFlags(i) & kPageMarked) != 0, PgeGetFormat(i) == PgeGetFormat(p1)) << i;
        }
    Click(r, 1, 3, WinModOption | WinModShift);
    EXPECT_EQ(PgeCountMarked(), 0u);

    // A click on the mark column's header cell clears every mark.
    Click(r, 1, 0);
    Click(r, 2, 0);
    EXPECT_EQ(r->markedCount, 2);
    // The header cell is clicked through ListContentClick with the centre of its rect, whereas
    // Click sends its press to the table's view.
    FloatRect f;
    ItemBarGetItemRect(r->header, ListColumnItem(r->header, 0), f);
    FloatPoint centre{f.x + f.w / 2, f.y + f.h / 2};
    WinScriptTracking({{WinTrackMouseUp, GfxPoint{centre.x, centre.y}}});
    ListContentClick(r, centre, 1, 0);
    EXPECT_EQ(PgeCountMarked(), 0u);
    EXPECT_EQ(r->markedCount, 0);
}

TEST_F(PageIndex, TypedCharactersAreFilteredPerColumn) {
    // A typed character goes in and the character to enter comes out, with 0 meaning that the key
    // is refused. The length is the column's limit in characters and is reported for refused keys
    // too.
    struct Case {
        uint32_t code;
        uint32_t typed, entered;
        int32_t length;
    };
    // Keys may be changed as well as refused: in column 2 a "3" becomes "-", and in column 6 "k"
    // becomes "K" and a comma becomes a point. Columns 6 and 7 are opposites for the signs: 6
    // takes "=" and refuses "+", 7 takes "+" and refuses "=".
    const Case cases[] = {
        {1, '7', '7', 4},
        {1, 'a', 0, 4},
        {2, 'b', 'b', 1},
        {2, '3', '-', 1},
        {2, '[', 0, 1},
        {4, 'x', 'x', 31},
        {6, 'k', 'K', 30},
        {6, ',', '.', 30},
        {6, '=', '=', 30},
        {6, '+', 0, 30},
        {7, '+', '+', 30},
        {7, '=', 0, 30},
        {8, 'q', 'q', 250},
        {8, 9, 0, 250},
        // The index letter at the edges of its ranges: "A" itself is a letter, only what lies below it is "-".
        {2, 'A', 'A', 1},
        {2, 'Z', 'Z', 1},
        {2, 'a', 'a', 1},
        {2, 'z', 'z', 1},
        {2, '@', '-', 1},
        {2, '{', 0, 1},
        {2, '`', 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + char(c.typed));
        // Reset for each case, so that a limit left from the case before can't satisfy the check.
        // No expected limit is 0.
        int32_t length = 0;
        EXPECT_EQ(CatalogCellKey(c.code, c.typed, length), c.entered);
        EXPECT_EQ(length, c.length);
    }
}

// CatalogCommitCell takes the row, the column code and the typed text, and returns 0 or the number
// of the message that explains the refusal. The refusals are tried first, while page 2 still has
// its own number.
TEST_F(PageIndex, RenumberingRefusesNumbersOutsideTheRangeOrInUseAndMovesAPageOtherwise) {
    ListWindowRecord* r = Open();
    uint32_t p1 = PgeMapGet(1), p2 = PgeMapGet(2);
    ASSERT_NE(p2, 0u);
    EXPECT_EQ(CatalogCommitCell(r, 2, 1, ShortStringFrom("0")), kMessagePageNumberRange);
    // The first number beyond the range, as 0 above is the last one below it.
    EXPECT_EQ(CatalogCommitCell(r, 2, 1, ShortStringFrom(std::to_string(pro.pages + 1))), kMessagePageNumberRange);
    EXPECT_EQ(CatalogCommitCell(r, 2, 1, ShortStringFrom("1")), kMessagePageNumberUsed);
    EXPECT_EQ(PgeGetNumber(p2), 2);
    EXPECT_EQ(CatalogCommitCell(r, 2, 1, ShortStringFrom("2")), 0) << "its own number changes nothing";
    EXPECT_EQ(CatalogCommitCell(r, 2, 1, ShortStringFrom("7")), 0);
    // Both directions are checked, from page to number and from number to page, and the old number
    // 2 must be free again. An entry left behind would show a page in two rows.
    EXPECT_EQ(PgeGetNumber(p2), 7);
    EXPECT_EQ(PgeMapGet(7), p2);
    EXPECT_EQ(PgeMapGet(2), 0u);
    EXPECT_EQ(Cell(p2, 1), "7");
    EXPECT_EQ(PgeGetNumber(p1), 1);
}

TEST_F(PageIndex, MovingTheMarkedPagesIsRefusedWhenOnePageWouldLeaveTheRangeOrLandOnAnother) {
    Open();
    uint32_t p1 = PgeMapGet(1), p2 = PgeMapGet(2);
    PgeSetFlags(p1, kPageMarked);
    std::vector<std::string> told;
    // One scripted answer for each of the two refusals below. Each keeps the alert's text, so the
    // size of the list shows how many alerts appeared.
    for (int i = 0; i < 2; ++i)
        AlertScriptWith([&](const AlertSpec& a) {
            told.push_back(a.informative + a.message);
            return 1;
        });
    // Page 1 moved by -1 would become 0, which is below the range.
    EXPECT_EQ(CatalogMoveMarked(-1), 16644);
    EXPECT_EQ(CatalogMoveMarked(1), 16645) << "page 2 is in use and not marked";
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(PgeGetNumber(p1), 1);
    // With both pages marked, a move by 4 takes 1 to 5 and 2 to 6, which are free.
    PgeSetFlags(p2, kPageMarked);
    EXPECT_EQ(CatalogMoveMarked(4), 0);
    EXPECT_EQ(PgeGetNumber(p1), 5);
    EXPECT_EQ(PgeGetNumber(p2), 6);
    EXPECT_EQ(PgeMapGet(5), p1);
}

TEST_F(PageIndex, ExportOfOnlyTheMarkedPagesAndAPictureWithMarks) {
    ListWindowRecord* r = Open();
    uint32_t p2 = PgeMapGet(2);
    Click(r, 2, 0);
    ASSERT_TRUE(PgeGetFlags(p2) & kPageMarked);
    // Bit 0x2000 in an item's id selects its column for output. From the second item on, it is set
    // for codes 1 and 3 and cleared for the rest, so the expected line has just two fields.
    for (int32_t item = 2; item <= ItemBarCount(r->header); ++item) {
        uint32_t code = ListColumnCode(r->header, item);
        if (code == 1 || code == 3)
            ItemBarGetItem(r->header, item)->id |= 0x2000;
        else
            ItemBarGetItem(r->header, item)->id &= ~0x2000;
    }
    // Output is limited to marked rows and the column titles are left out, so the file should hold
    // a single line for page 2.
    r->flags |= kListOutputMarked;
    r->flags &= ~kListExportTitles;
    r->exportOptions = 2;
    TempFolder temp;
    std::string path = temp / "pages.txt";
    ASSERT_EQ(ListExportToURL(r, path), 0);
    // Comparing the whole file also rules out a title line, rows of unmarked pages and further
    // columns.
    EXPECT_EQ(ReadBytes(path), Cell(p2, 1) + "\t" + Cell(p2, 3) + "\n");

    // The buttons for the marked pages are enabled once a page is marked.
    for (int32_t i = 1; i <= ItemBarCount(r->toolBar); ++i) {
        int32_t id = ItemBarGetItemId(r->toolBar, i);
        if (id == kCatalogDeleteMarked || id == kCatalogPrintMarked) {
            EXPECT_TRUE(ItemBarTestItemFlags(r->toolBar, i, kItemEnabled)) << id;
        }
    }
    ListRedrawTable(r->head.window);
    Settle();
    // The picture is for looking at; the test checks that it could be written, not what it shows.
    std::string shot = std::string(TestBinaryDir()) + "/page_index_marks.png";
    EXPECT_TRUE(WriteWindowPNG(r->head.window, shot));
}

namespace {

// The tracking observer is a lambda without captures, so its step count and picture path are kept
// here instead of in the test's locals.
int gDragSteps = 0;
std::string gDragShot;

} // namespace

TEST_F(PageIndex, DraggingThePageColumnMovesTheMarkedPagesOrRefusesWithTheMessage) {
    ListWindowRecord* r = Open();
    uint32_t p1 = PgeMapGet(1), p2 = PgeMapGet(2);
    // Plays a drag in the page column: half way, onto the target row, then the release there. As
    // in Click, the script has to be ready before the press is sent.
    auto drag = [&](int32_t fromRow, int32_t toRow, uint32_t modifiers) {
        FloatPoint from = CellCentre(r, fromRow, 1), to = CellCentre(r, toRow, 1);
        WinScriptTracking({{WinTrackMouseDragged, GfxPoint{from.x, (from.y + to.y) / 2}},
                           {WinTrackMouseDragged, GfxPoint{to.x, to.y}},
                           {WinTrackMouseUp, GfxPoint{to.x, to.y}}});
        WinMouseEvent e{};
        e.where = GfxPoint{from.x, from.y};
        e.clickCount = 1;
        e.modifiers = modifiers;
        ViewSendMouseDown(r->tableView, e);
    };
    // A page dragged onto another page that is not marked: message 16645, nothing moves.
    std::vector<std::string> told;
    // Two answers are scripted though one alert is expected. A second alert would then be recorded
    // and fail the count below.
    for (int i = 0; i < 2; ++i)
        AlertScriptWith([&](const AlertSpec& a) {
            told.push_back(a.message + " " + a.informative);
            return 1;
        });
    gDragSteps = 0;
    gDragShot = std::string(TestBinaryDir()) + "/page_index_drag.png";
    // The picture is taken at the second tracked step, while the drag is still going on.
    ListSetTrackingObserver([](ListWindowRecord* record) {
        if (++gDragSteps == 2) WriteWindowPNG(record->head.window, gDragShot);
    });
    drag(1, 2, 0);
    ListSetTrackingObserver(nullptr);
    EXPECT_GE(gDragSteps, 2) << "the drag was tracked";
    EXPECT_TRUE(PgeGetFlags(p1) & kPageMarked) << "the pressed page is marked";
    EXPECT_FALSE(PgeGetFlags(p2) & kPageMarked) << "alone";
    // Has to stop the test on failure, since told[0] is read next.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("already assigned"), std::string::npos) << told[0];
    EXPECT_EQ(PgeGetNumber(p1), 1);
    // Uses up the spare answer so that it can't reply to a later alert. The scripted lambdas also
    // refer to the local list told, so none should remain when the test ends.
    while (AlertScriptedLeft() > 0)
        AlertRun(AlertSpec{});

    // Shift adds page 2 to the marks; both move together by the rows dragged.
    drag(2, 5, WinModShift);
    // The drag from row 2 to row 5 covers 3 rows, so page 1 becomes 4 and page 2 becomes 5. The
    // current row goes with the page that was pressed.
    EXPECT_EQ(PgeGetNumber(p1), 4);
    EXPECT_EQ(PgeGetNumber(p2), 5);
    EXPECT_EQ(r->currentRow, 5);
}

TEST_F(PageIndex, ThePageMenuOffersNewInsertAndDeleteWithTheIndexInFront) {
    AppBuildMenus();
    ListWindowRecord* r = Open();
    // The index has to be the front window here, since the state of the Page menu depends on the
    // window in front.
    WinSelect(r->head.window);
    Settle();
    Menu* pageMenu = MenuFindInMainMenu(261);
    ASSERT_NE(pageMenu, nullptr);
    PageMenuUpdate(pageMenu, r->head.window);
    auto enabled = [&](int i) { return MenuItemIsEnabled(MenuGetItem(pageMenu, i)); };
    EXPECT_FALSE(enabled(1)) << "going to a page needs the schematic window";
    EXPECT_FALSE(enabled(2));
    EXPECT_TRUE(enabled(8)) << "new page";
    EXPECT_TRUE(enabled(9)) << "insert a file";
    EXPECT_FALSE(enabled(10)) << "delete needs a marked page";
    Click(r, 2, 0);
    // Checked before PageMenuUpdate is called again, so it is the click alone that must have
    // enabled the item.
    EXPECT_TRUE(enabled(10)) << "the mark updates the Page menu by itself";
    PageMenuUpdate(pageMenu, r->head.window);
    EXPECT_TRUE(enabled(10));

    // Delete with the index in front asks once for the marked pages and deletes them.
    uint32_t p2 = PgeMapGet(2);
    ASSERT_NE(p2, 0u);
    std::string asked;
    // The answer 1 confirms the deletion. If no alert came up, asked would stay empty and the
    // check below would fail.
    AlertScriptWith([&](const AlertSpec& a) {
        asked = a.message;
        return 1;
    });
    CatalogDeleteMarked(r->head.window);
    EXPECT_FALSE(asked.empty());
    EXPECT_EQ(PgeMapGet(2), 0u);
    EXPECT_NE(PgeMapGet(1), 0u);
    EXPECT_EQ(r->recordCount, int32_t(PgeCountNumbered())) << "the index follows the project";
}

TEST_F(PageIndex, TheProjectNameFieldShowsAndStoresTheProjectsText0) {
    ListWindowRecord* r = Open();
    ASSERT_NE(r->secondBar, nullptr);
    ProSetString(ShortStringFrom("Plant A"), 0, 250);
    FloatRect f{};
    ItemBarGetItemRect(r->secondBar, 2, f);
    FloatPoint centre{f.x + f.w / 2, f.y + f.h / 2};
    ASSERT_TRUE(ListContentClick(r, centre, 1, 0));
    ASSERT_NE(r->openField, nullptr) << "a click opens the field";
    EXPECT_EQ(TextViewGetText(r->openField), "Plant A");
    // The end lies far beyond any text the field holds, so everything is selected and the typing
    // replaces "Plant A" instead of adding to it.
    TextViewSetSelection(r->openField, 0, 1 << 30);
    for (char c : std::string("Line 2"))
        ASSERT_TRUE(ListKeyDown(r, uint32_t(uint8_t(c)), 0));
    // Key 13 is Return: it stores the text and closes the field, which the next check relies on.
    ASSERT_TRUE(ListKeyDown(r, 13, 0));
    EXPECT_EQ(r->openField, nullptr);
    ShortString name;
    ProGetString(name, 0, 250);
    EXPECT_EQ(ShortStringToStd(name), "Line 2");
    Settle();
    EXPECT_TRUE(WriteWindowPNG(r->head.window, std::string(TestBinaryDir()) + "/page_index_name.png"));

    // Escape leaves the name as it was.
    ASSERT_TRUE(ListContentClick(r, centre, 1, 0));
    ASSERT_TRUE(ListKeyDown(r, 'x', 0));
    // Key 27 is Escape. An "x" has been typed by then, so an unchanged name shows that the edit
    // was dropped and not merely that nothing was entered.
    ASSERT_TRUE(ListKeyDown(r, 27, 0));
    ProGetString(name, 0, 250);
    EXPECT_EQ(ShortStringToStd(name), "Line 2");
}

TEST_F(PageIndex, UpAndDownInTheCellEditorPassOverPageNumbersNoPageUses) {
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    uint32_t p2 = PgeMapGet(2);
    ASSERT_NE(p2, 0u);
    // Moving page 2 to 7 leaves row 2 without a page, so that there is a gap among the rows for
    // the editor to pass over.
    ASSERT_EQ(CatalogCommitCell(r, 2, 1, ShortStringFrom("7")), 0);
    // The rows in use after the move, in order.
    std::vector<int32_t> used;
    for (int32_t row = 1; row <= r->rowCount; ++row)
        if (PgeMapGet(uint32_t(row)) != 0) used.push_back(row);
    ASSERT_GE(used.size(), 2u);
    ASSERT_EQ(PgeMapGet(2), 0u);
    // Column 8 holds text that can be edited and, unlike column 1, has no effect on which rows are
    // in use.
    const int32_t text = ListColumnItem(r->header, 8);
    ASSERT_GE(text, 1);
    struct Case {
        int32_t from;
        uint32_t key;
        int32_t to; // 0: no row that way, the editor stays closed on the starting row
    };
    // Key 30 is up and 31 is down. The first two cases step between neighbouring used rows in both
    // directions; the last two press towards the outside from the first and the last used row,
    // where there is nowhere to go.
    const Case cases[] = {
        {used[0], 31, used[1]},
        {used[1], 30, used[0]},
        {used[0], 30, 0},
        {used.back(), 31, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.key == 30 ? " up" : " down"));
        r->currentRow = c.from;
        r->currentColumn = text;
        ASSERT_TRUE(ListEditCurrentCell(r));
        // The key counts as handled even when no row lies that way; the editor then closes and the
        // current row stays.
        EXPECT_TRUE(ListKeyDown(r, c.key, 0));
        if (c.to == 0) {
            EXPECT_EQ(r->currentRow, c.from);
            EXPECT_EQ(r->openField, nullptr);
        } else {
            EXPECT_EQ(r->currentRow, c.to);
            EXPECT_NE(r->openField, nullptr) << "the editor opens on the page's row";
            EXPECT_NE(PgeMapGet(uint32_t(r->currentRow)), 0u);
        }
        // Closes the editor that a successful step leaves open, so that the next case starts
        // without one.
        static_cast<void>(ListEndEditing(r));
    }
}

namespace {

// The pixels darker than the grey of the grid inside a rect of a bitmap.
int DarkPixels(GfxContext* bitmap, const FloatRect& box) {
    int dark = 0;
    // The edges are cut to whole pixels, and the right and bottom ones are excluded: a box with y
    // 7 and height 13 covers pixel rows 7 to 19.
    for (int y = int(box.y); y < int(box.y + box.h); ++y)
        for (int x = int(box.x); x < int(box.x + box.w); ++x) {
            GfxRGBA8 c = GfxBitmapContextGetPixel(bitmap, x, y);
            // All three channels must be below 200, so a pure red pixel, for example, doesn't
            // count.
            if (c.r < 200 && c.g < 200 && c.b < 200) ++dark;
        }
    return dark;
}

} // namespace

TEST_F(PageIndex, ThePageColumnShowsASheetBeforeTheNumberOfARowWithAPageOnScreenAndOnPaper) {
    ListWindowRecord* r = Open();
    const int32_t pageItem = ListColumnItem(r->header, 1);
    ASSERT_GE(pageItem, 1);
    int32_t used = 0, empty = 0;
    for (int32_t row = 1; row <= r->rowCount; ++row) {
        // The reference picks the variable for this kind of row, and it is set only while still 0.
        // The loop therefore ends with the first row that has a page and the first that has none.
        int32_t& first = PgeMapGet(uint32_t(row)) != 0 ? used : empty;
        if (first == 0) first = row;
    }
    ASSERT_NE(used, 0);
    ASSERT_NE(empty, 0);
    // The page column's cell of a row, scrolled into view, in table coordinates.
    auto pageCell = [&](int32_t row) {
        // ListScrollBy takes a distance, not a position. To bring a row to the top the origin must
        // become 1 - row: for row 7 and an origin of -2 the distance is -4, which gives -6.
        ListScrollBy(r, 0, 1 - row - r->verticalOrigin, true);
        FloatRect out{};
        // Large enough that no cell of the row is left out for lying outside it.
        FloatRect all{-10000, -10000, 20000, 20000};
        ListForEachVisibleCell(r, row, all, [&](int32_t item, uint32_t, FloatRect cell) {
            if (item == pageItem) out = cell;
        });
        return out;
    };
    // The ink where the sheet goes: left of the right-aligned number.
    auto sheetInk = [&](int32_t row) {
        FloatRect cell = pageCell(row);
        FloatRect t = ListTableFrame(r);
        GfxContext* bitmap = GfxViewBitmapContextCreate(int(t.w), int(t.h));
        // -1 fails both checks below, the one for at least 30 dark pixels and the one for exactly
        // 0, so a missing bitmap can't pass for an empty cell.
        if (bitmap == nullptr) return -1;
        ListDrawTable(r, bitmap, FloatRect{0, 0, t.w, t.h});
        int dark = DarkPixels(bitmap, FloatRect{cell.x + 3, cell.y + 2, 12, 14});
        GfxContextRelease(bitmap);
        return dark;
    };
    EXPECT_GE(sheetInk(used), 30) << "row " << used << " has a page";
    EXPECT_EQ(sheetInk(empty), 0) << "row " << empty << " has none";

    // On paper the sheet sits 1 point in and 2 down, before the number.
    GfxContext* paper = GfxBitmapContextCreate(80, 30);
    ASSERT_NE(paper, nullptr);
    {
        CurrentContextScope scope(paper);
        // The ground is painted white first, because pixels left at zero would count as dark.
        GfxSetGrayFillColor(paper, 1, 1);
        GfxFillRect(paper, {0, 0, 80, 30});
        // The cell starts at (10, 6), so the sheet's corner is expected at (11, 8). The box
        // counted below begins at (10, 7) and ends at x 22, well short of the cell's right edge at
        // 58, where the number stands.
        ListOutputDrawCell(r, FloatRect{10, 6, 48, 16}, pageItem, int32_t(PgeMapGet(uint32_t(used))));
    }
    EXPECT_GE(DarkPixels(paper, FloatRect{10, 7, 12, 13}), 20);
    GfxImage* image = GfxBitmapContextCreateImage(paper);
    EXPECT_TRUE(GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/page_index_printed_sheet.png"));
    GfxImageRelease(image);
    GfxContextRelease(paper);

    // Four times magnified on a page that runs downwards: the sheet's top edge runs 2 points below the cell's top and
    // its left edge 1 point right of the cell's left edge.
    {
        const double scale = 4;
        GfxContext* magnified = GfxViewBitmapContextCreate(int(80 * scale), int(30 * scale));
        ASSERT_NE(magnified, nullptr);
        {
            CurrentContextScope scope(magnified);
            GfxSetGrayFillColor(magnified, 1, 1);
            GfxFillRect(magnified, {0, 0, 80 * scale, 30 * scale});
            // Scaling comes after the white fill, which is given in pixels. From here on the cell
            // is drawn with the same coordinates as on the small bitmap.
            GfxScaleCTM(magnified, scale, scale);
            ListOutputDrawCell(r, FloatRect{10, 6, 48, 16}, pageItem, int32_t(PgeMapGet(uint32_t(used))));
        }
        auto inkAt = [&](float x, float y) {
            // Looks at 3 by 3 pixels around the magnified point, as a thin line may fall a pixel
            // to either side. The point (14, 8) becomes (56, 32) and covers x 55 to 57 and y 31 to
            // 33.
            return DarkPixels(magnified, FloatRect{float(x * scale) - 1, float(y * scale) - 1, 3, 3}) > 0;
        };
        EXPECT_TRUE(inkAt(14, 8)) << "the top edge";
        EXPECT_TRUE(inkAt(11, 13.5f)) << "the left edge";
        EXPECT_TRUE(inkAt(15.5f, 19)) << "the bottom edge";
        // Point 7 becomes pixel row 28, and rows 27 to 29 stay clear of the edge around row 32.
        EXPECT_FALSE(inkAt(14, 7)) << "above the top edge";
        EXPECT_FALSE(inkAt(10, 13.5f)) << "left of the left edge";
        // Paper takes the thin pen: half a point, two pixels at this scale, where the screen's pen is one point.
        auto across = [&](int x0, int y0, int dx, int dy) {
            int dark = 0;
            // Samples 17 single pixels in a line across the edge, 8 to each side, so the number of
            // dark ones is the thickness of the pen.
            for (int i = -8; i <= 8; ++i)
                dark += DarkPixels(magnified, FloatRect{float(x0 + i * dx), float(y0 + i * dy), 1, 1});
            return dark;
        };
        const int top = across(int(14 * scale), int(8 * scale), 0, 1);
        const int left = across(int(11 * scale), int(13.5f * scale), 1, 0);
        EXPECT_GE(top, 1);
        // Half a point is 2 pixels at this scale, and one more is allowed for a line that doesn't
        // fall on whole pixels. A pen of one point would give 4 and fail.
        EXPECT_LE(top, 3) << "the top edge is " << top << " pixels thick";
        EXPECT_GE(left, 1);
        EXPECT_LE(left, 3) << "the left edge is " << left << " pixels thick";
        GfxImage* shot = GfxBitmapContextCreateImage(magnified);
        EXPECT_TRUE(GfxImageWritePNGFile(shot, std::string(TestBinaryDir()) + "/page_index_printed_sheet_x4.png"));
        GfxImageRelease(shot);
        GfxContextRelease(magnified);
    }

    // Takes back the scrolling done by pageCell, so that the picture shows the table from its
    // first row.
    ListScrollBy(r, 0, -r->verticalOrigin, true);
    ListRedrawTable(r->head.window);
    Settle();
    EXPECT_TRUE(WriteWindowPNG(r->head.window, std::string(TestBinaryDir()) + "/page_index_sheets.png"));
}
