// The article master window over a small master data table: sorting by the header (text, numeric, key tie-break),
// the search field and its end, cell keys, marks and colours, the mounting pop-up, the row and Action menus, rows
// added, inserted and deleted, the clipboard with Undo, and the window's file: open, the column state, Save, Save As,
// the save question, a failed save, and an import that must not take the imported file for the database.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/overlay_menu_items.h"
#include "core/preferences_record.h"
#include "core/status.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "library/article_file.h"
#include "library/article_import.h"
#include "library/articles.h"
#include "lists/article_window.h"
#include "lists/list_cells.h"
#include "lists/list_clipboard.h"
#include "lists/list_row_map.h"
#include "lists/list_window.h"
#include "platform/dialog.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/panel.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "shell/article_commands.h"
#include "shell/file_menu.h"
#include "shell/menu_bar.h"
#include "shell/preferences.h"
#include "support/file_bytes.h"
#include "support/list_columns.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "support/window_shot.h"
#include "ui/item_bar.h"
#include "ui/text_field.h"

namespace {

constexpr uint32_t kCut = 0x63757420, kCopy = 0x636F7079, kPaste = 0x70617374, kUndo = 0x756E646F, kClear = 0x636C6561;

void Settle() {
    static_cast<void>(WinRunUntil([] { return false; }, 0.05));
}

// A click that did not track the mouse leaves its release unused; it must not answer the next click's tracking.
void DrainTracking() {
    while (WinScriptedTrackingLeft() > 0)
        static_cast<void>(WinTrackMouse(nullptr, nullptr, 0));
}

using Fields = std::vector<std::pair<int32_t, std::string>>;

// Appends an article with the fields; its index.
int32_t AddArticle(const Fields& fields) {
    int32_t record = ArtAppendRecord();
    EXPECT_NE(record, 0);
    ArtSetFlagsChar(record, 0);
    int32_t index = ArtIndexCount();
    for (const auto& [field, text] : fields)
        ArtReplaceField(S(text), ArtRecordAt(index), field);
    return index;
}

std::string Field(int32_t index, int32_t field) {
    ShortString s;
    ArtGetFieldAt(s, index, field);
    return Str(s);
}

class ArticleWindow : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        DrainTracking();
        while (AlertScriptedLeft() > 0)
            static_cast<void>(AlertRun(AlertSpec{}));
        PrfSetDefaults(prf);
        ListFindTextCreate();
        ArtFree();
        artDatabase.file.clear();
        for (auto& w : artDatabase.columnWidths)
            w = 0;
        Fill();
    }
    // Keys b, C, a, d; prices 10, 9.5, 9.5 and none; producers of three spellings.
    static void Fill() {
        ArtCreateTable();
        ArtIndexRebuild();
        AddArticle({{2, "Relays"}, {4, "b"}, {5, "Relay 24V"}, {9, "10"}, {7, "Zeta"}, {19, "A-SL"}});
        AddArticle({{2, "Fuses"}, {4, "C"}, {5, "Fuse 6A"}, {9, "9.5"}, {7, "alpha"}});
        AddArticle({{2, "Fuses"}, {4, "a"}, {5, "Fuse 10A"}, {9, "9.5"}, {7, "Beta"}});
        AddArticle({{2, "Motors"}, {4, "d"}, {5, "Motor 1kW"}, {7, "beta"}, {19, "EXT"}});
        artDatabase.flags = 0;
    }
    void TearDown() override {
        DrainTracking();
        EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u);
        EXPECT_EQ(AlertScriptedLeft(), 0u);
        if (Win* w = ArtWindowGet()) ListCloseWindow(w);
        ArtFree();
        artDatabase.file.clear();
        ListFindTextCreate();
        restoreCommands.reset();
        ProjectTest::TearDown();
    }
    ListWindowRecord* Open() {
        Win* w = WindowArticlesCommand();
        EXPECT_NE(w, nullptr);
        Settle();
        return w ? ListRecordOf(w) : nullptr;
    }
    // The keys of the shown rows from the top.
    static std::string Keys(ListWindowRecord* r) {
        std::string out;
        for (int32_t row = 1; row <= r->rowCount; ++row)
            out += Field(ArtRowArticle(r, row), 4) + (row < r->rowCount ? " " : "");
        return out;
    }
    static int32_t Item(ListWindowRecord* r, uint32_t field) { return ListColumnItem(r->header, field); }
    // A click on a header item, released where it was pressed.
    static void ClickHeader(ListWindowRecord* r, uint32_t field) {
        ShowColumn(r, field);
        FloatRect f;
        ItemBarGetItemRect(r->header, Item(r, field), f);
        FloatPoint p{f.x + f.w / 2, f.y + f.h / 2};
        WinScriptTracking({{WinTrackMouseUp, GfxPoint{p.x, p.y}}});
        ASSERT_TRUE(ListContentClick(r, p, 1, 0));
        DrainTracking();
    }
    // Scrolls the table sideways so that the column is in view.
    static void ShowColumn(ListWindowRecord* r, uint32_t field) {
        if (r->horizontalOrigin != 0) ListScrollBy(r, -r->horizontalOrigin, 0, true);
        FloatRect f;
        ItemBarGetItemRect(r->header, Item(r, field), f);
        GfxRect content = ViewGetBounds(r->contentView);
        float right = float(content.w) - 30;
        if (f.x + f.w > right) ListScrollBy(r, -int32_t(f.x + f.w - right), 0, true);
    }
    static FloatPoint CellPoint(ListWindowRecord* r, int32_t row, uint32_t field, float dx = -1) {
        int32_t item = Item(r, field);
        float w = ItemBarGetItemWidth(r->header, item);
        return {ListColumnX(r, item) + (dx < 0 ? w / 2 : dx), ListRowY(r, row) + 10};
    }
    static void ClickCell(ListWindowRecord* r, int32_t row, uint32_t field, uint32_t modifiers = 0, float dx = -1) {
        ShowColumn(r, field);
        FloatPoint p = CellPoint(r, row, field, dx);
        WinScriptTracking({{WinTrackMouseUp, GfxPoint{p.x, p.y}}});
        // Delivered to the table's view as the system would, with the modifiers of the click.
        WinMouseEvent e{};
        e.where = GfxPoint{p.x, p.y};
        e.clickCount = 1;
        e.modifiers = modifiers;
        ASSERT_TRUE(ViewSendMouseDown(r->tableView, e));
        DrainTracking();
    }
    static FloatPoint ToolbarPoint(ListWindowRecord* r, int32_t id, float dx = -1) {
        for (int32_t i = 1; i <= ItemBarCount(r->toolBar); ++i)
            if (ItemBarGetItemId(r->toolBar, i) == id) {
                FloatRect f;
                ItemBarGetItemRect(r->toolBar, i, f);
                return {f.x + (dx < 0 ? f.w / 2 : dx), f.y + f.h / 2};
            }
        ADD_FAILURE() << "no tool-bar item " << id;
        return {};
    }
    // A press on a row number: released at once, or held for the row menu.
    static void PressRowNumber(ListWindowRecord* r, int32_t row, bool hold) {
        FloatRect t = ListTableFrame(r);
        FloatPoint p{20, t.y + ListRowY(r, row) + 10};
        std::vector<WinTrackStep> steps;
        if (hold)
            steps.assign(4, {WinTrackTimedOut, GfxPoint{p.x, p.y}});
        else
            steps.push_back({WinTrackMouseUp, GfxPoint{p.x, p.y}});
        WinScriptTracking(steps);
        ASSERT_TRUE(ListContentClick(r, p, 1, 0));
        DrainTracking();
    }
    void Type(ListWindowRecord* r, const std::string& text) {
        for (char c : text)
            ASSERT_TRUE(ListKeyDown(r, uint32_t(uint8_t(c)), 0));
    }
    // The program's article commands and menus, as at start-up; the import's assignment before comes back at the
    // test's end.
    void InstallCommands() {
        ArtImportAssignHook assign = ArtImportSetAssignHook(nullptr);
        restoreCommands = std::make_unique<AtScopeEnd>([assign] { ArtImportSetAssignHook(assign); });
        ArticleCommandsInstall();
        AppBuildMenus();
        MenuUpdateFront();
    }
    // The fixture's articles written as a database file; afterwards no data is loaded and no database chosen.
    static void SaveDatabase(const std::string& path) {
        ArtSetURL(path);
        ASSERT_EQ(ArtSaveFile(nullptr), 0);
        ArtFree();
        artDatabase.file.clear();
    }
    // The item of a main-menu menu with the command tag; none when it has none.
    static MenuItem* MainMenuItem(int16_t menuId, uint32_t tag) {
        Menu* menu = MenuFindInMainMenu(menuId);
        for (int i = 1; menu && i <= MenuCountItems(menu); ++i)
            if (uint32_t(MenuItemGetTag(MenuGetItem(menu, i))) == tag) return MenuGetItem(menu, i);
        return nullptr;
    }
    std::unique_ptr<AtScopeEnd> restoreCommands;
    Override<PrfRecord> prefs{prf};
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
};

} // namespace

TEST_F(ArticleWindow, HeaderClicksSortTextAndNumbersWithTheKeyBreakingTiesAndReturnToRecordOrder) {
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Keys(r), "b C a d");
    struct Case {
        uint32_t field;
        const char* keys;
    };
    // Price is numeric (9.5 before 10, an empty price first); equal prices go by key ignoring case. The producer
    // column ignores case too, so "Beta" and "beta" are ordered by their keys.
    const Case cases[] = {{9, "d a C b"},  {9, "b C a d"}, {7, "C a d b"}, {4, "a b C d"},
                          {19, "b C a d"}, {5, "a C d b"}, {23, "b C a d"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ClickHeader(r, c.field);
        EXPECT_EQ(Keys(r), c.keys);
    }
    EXPECT_EQ(ItemBarGetActive(r->header), 0) << "the symbol column gives record order without a sort column";
}

TEST_F(ArticleWindow, TheSearchFieldFiltersByFieldPrefixesSortingKeepsTheFilterAndEndingItShowsEveryRow) {
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(ListContentClick(r, ToolbarPoint(r, kSearchFieldId, 40), 1, 0));
    ASSERT_EQ(r->fieldRole, kListFieldSearch);
    Type(r, "BE");
    EXPECT_EQ(Keys(r), "a d") << "Beta and beta begin with the text in either case";
    ClickHeader(r, 9);
    EXPECT_EQ(Keys(r), "d a") << "all articles are sorted, the others stay hidden";
    // Emptied by the Edit menu's Clear in the field.
    ASSERT_TRUE(ListContentClick(r, ToolbarPoint(r, kSearchFieldId, 40), 1, 0));
    ASSERT_EQ(r->fieldRole, kListFieldSearch);
    TextViewSetSelection(r->openField, 0, 1 << 30);
    ASSERT_TRUE(ListEditMenuCommand(r->head.window, kClear));
    EXPECT_EQ(ListFindTextGet(), "");
    EXPECT_EQ(r->rowCount, 4) << "an emptied field shows every row again";
    EXPECT_EQ(Keys(r), "d a C b");

    // "fuse" matches the denotation; the clear button ends the search.
    ASSERT_TRUE(ListContentClick(r, ToolbarPoint(r, kSearchFieldId, 40), 1, 0));
    Type(r, "fuse");
    EXPECT_EQ(Keys(r), "a C");
    FloatPoint clear = ToolbarPoint(r, kSearchFieldId, 0);
    FloatRect f;
    for (int32_t i = 1; i <= ItemBarCount(r->toolBar); ++i)
        if (ItemBarGetItemId(r->toolBar, i) == kSearchFieldId) ItemBarGetItemRect(r->toolBar, i, f);
    clear.x = f.x + f.w - 8;
    ASSERT_TRUE(ListContentClick(r, clear, 1, 0));
    EXPECT_EQ(ListFindTextGet(), "");
    EXPECT_EQ(r->rowCount, 4);
    EXPECT_EQ(ListRowCountShown(r->rowMap), 4);
}

TEST_F(ArticleWindow, TypedCharactersAreFilteredByTheColumnsField) {
    struct Case {
        uint32_t field;
        uint32_t typed, entered;
        int32_t length;
    };
    const Case cases[] = {
        {4, 'x', 'x', 63},   {9, '7', '7', 250},  {9, ',', '.', 250}, {9, 'x', 0, 250},  {24, '.', '.', 250},
        {16, ',', '.', 250}, {16, 'k', 'k', 250}, {23, 'a', 'A', 6},  {23, '7', '7', 6}, {23, '-', 0, 6},
        {25, '5', '5', 250}, {25, 'a', 0, 250},   {5, ',', ',', 250}, {11, 31, 0, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + std::to_string(c.typed));
        int32_t length = 0;
        EXPECT_EQ(ArtCellKey(c.field, c.typed, length), c.entered);
        EXPECT_EQ(length, c.length);
    }

    // In the window: the editor takes what the column allows, and the commit writes the article and marks the
    // window modified.
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    ClickCell(r, 1, 9);
    ClickCell(r, 1, 9);
    ASSERT_TRUE(ListEditCurrentCell(r) || r->openField);
    TextViewSetText(r->openField, "");
    Type(r, "12,5x");
    EXPECT_EQ(ListEditText(r), "12.5");
    ASSERT_EQ(ListEndEditing(r), 0);
    EXPECT_EQ(Field(1, 9), "12.5");
    EXPECT_TRUE(WinIsModified(r->head.window));
    EXPECT_TRUE(artDatabase.flags & kArtModified);
    ClickCell(r, 2, 23);
    ASSERT_TRUE(ListEditCurrentCell(r) || r->openField);
    Type(r, "abcdefg");
    EXPECT_EQ(ListEditText(r), "ABCDEF") << "upper case, at most six characters";
}

TEST_F(ArticleWindow, AnEmptyFieldsEditorClosedAtOnceWritesTheEmptyText) {
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(Field(ArtRowArticle(r, 4), 9), "") << "the motor has no price";
    ClickCell(r, 4, 9);
    ClickCell(r, 4, 9);
    ASSERT_TRUE(ListEditCurrentCell(r) || r->openField);
    EXPECT_EQ(ListEditText(r), "");
    ASSERT_EQ(ListEndEditing(r), 0);
    EXPECT_TRUE(WinIsModified(r->head.window)) << "the empty text was committed";
    EXPECT_TRUE(artDatabase.flags & kArtModified);

    // A field with a text opens unchanged: closing it at once writes nothing.
    WinSetModified(r->head.window, false);
    artDatabase.flags = 0;
    ClickCell(r, 1, 9);
    ClickCell(r, 1, 9);
    ASSERT_TRUE(ListEditCurrentCell(r) || r->openField);
    EXPECT_EQ(ListEditText(r), Field(ArtRowArticle(r, 1), 9));
    ASSERT_EQ(ListEndEditing(r), 0);
    EXPECT_FALSE(artDatabase.flags & kArtModified);
}

TEST_F(ArticleWindow, MarksByClickEqualValuesAndMarkAllWithTheCountInStep) {
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    ClickCell(r, 1, 0);
    EXPECT_TRUE(ArtGetFlags(ArtRecordAt(1)) & kArtCheckMark);
    EXPECT_EQ(r->markedCount, 1);
    ClickCell(r, 1, 0);
    EXPECT_EQ(r->markedCount, 0);

    // Option-click on a producer checks every article of that producer (letter case ignored); with Shift they lose
    // their marks, the import dash included.
    ArtSetMarks(ArtRecordAt(4), kArtImportMark);
    ClickCell(r, 3, 7, WinModOption);
    EXPECT_EQ(r->markedCount, 2);
    EXPECT_TRUE(ArtGetFlags(ArtRecordAt(4)) & kArtCheckMark);
    EXPECT_FALSE(ArtGetFlags(ArtRecordAt(4)) & kArtImportMark) << "the check mark replaces the dash";
    ClickCell(r, 3, 7, WinModOption | WinModShift);
    EXPECT_EQ(r->markedCount, 0);
    EXPECT_FALSE(ArtGetFlags(ArtRecordAt(3)) & (kArtCheckMark | kArtImportMark));

    ASSERT_TRUE(ListEditMenuCommand(r->head.window, 0x73616C6C)); // 'sall'
    EXPECT_EQ(r->markedCount, 4);
    ClickHeader(r, 0);
    EXPECT_EQ(r->markedCount, 0) << "the mark column's header unmarks all";
}

TEST_F(ArticleWindow, RowMenuColoursActionMenuColoursTheCheckedAndTheMountingPopUp) {
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    // A short press selects the row; a long one opens the row menu: "Blue".
    PressRowNumber(r, 2, false);
    EXPECT_EQ(r->selection[0], 2);
    EXPECT_EQ(r->selection[1], 2);
    EXPECT_EQ(r->selection[2], 2);
    EXPECT_EQ(r->selection[3], ItemBarCount(r->header));
    MenuScriptPopUp({{8}, {}});
    PressRowNumber(r, 2, true);
    EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u);
    EXPECT_EQ(ArtGetColorMark(ArtRecordAt(2)), 4);
    EXPECT_TRUE(WinIsModified(r->head.window));

    // The Action menu's "Red" colours every checked article, hidden ones included.
    ArtSetMarks(ArtRecordAt(1), kArtCheckMark);
    ArtSetMarks(ArtRecordAt(4), kArtCheckMark);
    MenuScriptPopUp({{5}, {}});
    ASSERT_TRUE(ListContentClick(r, ToolbarPoint(r, 525), 1, 0));
    EXPECT_EQ(ArtGetColorMark(ArtRecordAt(1)), 1);
    EXPECT_EQ(ArtGetColorMark(ArtRecordAt(4)), 1);
    EXPECT_EQ(ArtGetColorMark(ArtRecordAt(2)), 4) << "an unchecked article keeps its colour";
    EXPECT_EQ(ArtGetColorMark(ArtRecordAt(3)), 0);

    // The mounting button: a choice is stored; a menu closed without one keeps "A-SL", which no item offers.
    MenuScriptPopUp({{4}, {}});
    ClickCell(r, 2, 19, 0, ItemBarGetItemWidth(r->header, Item(r, 19)) - 5);
    EXPECT_EQ(Field(2, 19), "A-FC");
    MenuScriptPopUp({{}, {}});
    ClickCell(r, 1, 19, 0, ItemBarGetItemWidth(r->header, Item(r, 19)) - 5);
    EXPECT_EQ(Field(1, 19), "A-SL");
    MenuScriptPopUp({{1}, {}});
    ClickCell(r, 4, 19, 0, ItemBarGetItemWidth(r->header, Item(r, 19)) - 5);
    EXPECT_EQ(Field(4, 19), "") << "on the rail stores nothing";
}

TEST_F(ArticleWindow, RowsAreAddedInsertedAndDeletedWithUndo) {
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    // Add Row: an empty article at the end with the editor in its Group cell; Undo asks to delete it.
    ArtActionChoose(r, 1);
    EXPECT_EQ(r->rowCount, 5);
    ASSERT_NE(r->openField, nullptr);
    EXPECT_EQ(r->currentRow, 5);
    EXPECT_EQ(ListColumnCode(r->header, r->currentColumn), 2u);
    Type(r, "New");
    ASSERT_TRUE(ListKeyDown(r, 13, 0));
    EXPECT_EQ(Field(5, 2), "New");
    AlertScript(1);
    ASSERT_TRUE(ListEditMenuCommand(r->head.window, kUndo));
    EXPECT_EQ(r->rowCount, 4);
    EXPECT_EQ(ArtIndexCount(), 4);

    // Command-N adds one as well.
    const ListKindHooks* h = ListHooksOf(kWindowArticles);
    ASSERT_NE(h->commandKey, nullptr);
    EXPECT_FALSE(h->commandKey(r, 'q'));
    ASSERT_TRUE(h->commandKey(r, 'n'));
    EXPECT_EQ(r->rowCount, 5);
    ListCloseField(r);
    AlertScript(1);
    ASSERT_TRUE(ListEditMenuCommand(r->head.window, kUndo));
    EXPECT_EQ(r->rowCount, 4);

    // Insert before row 2 from the row menu.
    MenuScriptPopUp({{1}, {}});
    PressRowNumber(r, 2, true);
    ListCloseField(r);
    EXPECT_EQ(Keys(r), "b  C a d");
    EXPECT_EQ(ArtIndexCount(), 5);

    // Delete row 3 ("C"): cancelled it stays; confirmed it goes, and Undo brings its texts back before "a".
    AlertScript(2);
    EXPECT_FALSE(ArtRowDelete(r, 3));
    EXPECT_EQ(Keys(r), "b  C a d");
    AlertScript(1);
    ASSERT_TRUE(ArtRowDelete(r, 3));
    EXPECT_EQ(Keys(r), "b  a d");
    ASSERT_TRUE(ListEditMenuCommand(r->head.window, kUndo));
    EXPECT_EQ(Keys(r), "b  C a d");
    int32_t back = ArtRowArticle(r, 3);
    EXPECT_EQ(Field(back, 5), "Fuse 6A");
    EXPECT_EQ(Field(back, 9), "9.5");
    EXPECT_EQ(Field(back, 7), "alpha");

    // The checked articles go after one question and cannot be undone.
    ArtSetMarks(ArtRecordAt(ArtRowArticle(r, 1)), kArtCheckMark);
    ArtSetMarks(ArtRecordAt(ArtRowArticle(r, 5)), kArtCheckMark);
    AlertScript(1);
    ASSERT_TRUE(ArtRowsDeleteMarked(r));
    EXPECT_NE(AlertLastShown().informative.find("2"), std::string::npos) << AlertLastShown().informative;
    EXPECT_EQ(Keys(r), " C a");
    EXPECT_EQ(r->markedCount, 0);
    EXPECT_FALSE(ListEditMenuEnabled(r->head.window, kUndo));
    EXPECT_FALSE(ArtRowsDeleteMarked(r)) << "nothing checked, nothing asked";
}

TEST_F(ArticleWindow, CellsTravelAsTabSeparatedTextAndUndoSwapsBackAndForth) {
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    int32_t type = Item(r, 4), denotation = Item(r, 5), number = Item(r, 6);
    auto select = [r](int32_t r0, int32_t c0, int32_t r1, int32_t c1) {
        r->selection[0] = r0;
        r->selection[1] = c0;
        r->selection[2] = r1;
        r->selection[3] = c1;
    };
    std::string text;
    select(2, type, 2, type);
    ASSERT_TRUE(ListEditMenuCommand(r->head.window, kCopy));
    ASSERT_TRUE(ListPasteboardCopyData(text));
    EXPECT_EQ(text, "C") << "one cell alone";
    select(2, type, 2, denotation);
    ASSERT_TRUE(ListEditMenuCommand(r->head.window, kCopy));
    ASSERT_TRUE(ListPasteboardCopyData(text));
    EXPECT_EQ(text, "C\tFuse 6A\r");

    // A single value fills a 3 by 2 selection.
    ASSERT_TRUE(ListPasteboardPutData("X"));
    select(1, denotation, 3, number);
    ASSERT_TRUE(ListEditMenuCommand(r->head.window, kPaste));
    for (int32_t a = 1; a <= 3; ++a)
        for (int32_t f : {5, 6})
            EXPECT_EQ(Field(a, f), "X") << a << " " << f;
    EXPECT_EQ(Field(4, 5), "Motor 1kW");

    // A 2 by 2 table at the last row grows the selection only down to the last row.
    ArtPasteText(r, "");
    select(4, type, 4, type);
    ASSERT_TRUE(ListPasteboardPutData("p\tq\rs\tt\r"));
    ASSERT_TRUE(ListEditMenuCommand(r->head.window, kPaste));
    EXPECT_EQ(Field(4, 4), "p");
    EXPECT_EQ(Field(4, 5), "q");
    EXPECT_EQ(r->selection[2], 4);
    EXPECT_EQ(r->selection[3], denotation);

    // Clear, Undo restores, Undo again clears.
    select(1, type, 2, type);
    ASSERT_TRUE(ListEditMenuCommand(r->head.window, kClear));
    EXPECT_EQ(Field(1, 4), "");
    EXPECT_EQ(Field(2, 4), "");
    ASSERT_TRUE(ListEditMenuCommand(r->head.window, kUndo));
    EXPECT_EQ(Field(1, 4), "b");
    EXPECT_EQ(Field(2, 4), "C");
    ASSERT_TRUE(ListEditMenuCommand(r->head.window, kUndo));
    EXPECT_EQ(Field(1, 4), "");
    ASSERT_TRUE(ListEditMenuCommand(r->head.window, kUndo));
    EXPECT_EQ(Field(1, 4), "b");

    // Cut is copy and clear.
    select(3, type, 3, type);
    ASSERT_TRUE(ListEditMenuCommand(r->head.window, kCut));
    ASSERT_TRUE(ListPasteboardCopyData(text));
    EXPECT_EQ(text, "a");
    EXPECT_EQ(Field(3, 4), "");
}

TEST_F(ArticleWindow, PastingWhileTheSearchHidesRowsFillsOnlyTheShownRows) {
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(ListContentClick(r, ToolbarPoint(r, kSearchFieldId, 40), 1, 0));
    Type(r, "fuse");
    ASSERT_TRUE(ListKeyDown(r, 13, 0));
    ASSERT_EQ(r->rowCount, 2);
    int32_t comments = Item(r, 11);
    r->selection[0] = 1;
    r->selection[1] = comments;
    r->selection[2] = 2;
    r->selection[3] = comments;
    ASSERT_TRUE(ListPasteboardPutData("checked"));
    ASSERT_TRUE(ListEditMenuCommand(r->head.window, kPaste));
    EXPECT_EQ(Field(2, 11), "checked");
    EXPECT_EQ(Field(3, 11), "checked");
    EXPECT_EQ(Field(1, 11), "");
    EXPECT_EQ(Field(4, 11), "");
}

TEST_F(ArticleWindow, SaveAsWritesTheFileColumnsComeBackAndTheSaveQuestionGuardsChanges) {
    TempFolder folder;
    std::string file = folder / "Parts.vra";
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    // Without a file, Save goes through the save panel.
    PanelScript({file});
    ASSERT_EQ(ArtWindowSave(r->head.window), 0);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(WindowCopyProxyURL(r->head.window), file);
    EXPECT_NE(WinGetTitle(r->head.window).find("Parts"), std::string::npos);
    EXPECT_FALSE(WinIsModified(r->head.window));

    // A changed width and a hidden column survive closing; the last column always starts at 200.
    ItemBarSetItemWidth(r->header, Item(r, 5), 222);
    ItemBarSetItemWidth(r->header, Item(r, 11), 300);
    ItemBarHideItem(r->header, Item(r, 10), false);
    ASSERT_EQ(ArtWindowClose(r->head.window), 0) << "nothing changed, nothing asked";
    EXPECT_EQ(ArtWindowGet(), nullptr);
    EXPECT_EQ(artDatabase.articles, nullptr) << "the master data goes with the window";
    r = Open();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ItemBarGetItemWidth(r->header, Item(r, 5)), 222);
    EXPECT_EQ(ItemBarGetItemWidth(r->header, Item(r, 11)), 200);
    EXPECT_FALSE(ItemBarTestItemFlags(r->header, Item(r, 10), kItemVisible));
    EXPECT_EQ(Keys(r), "b C a d");

    // A changed mounting asks to save: Cancel keeps the window, Don't Save closes without writing.
    std::string before = ReadBytes(file);
    MenuScriptPopUp({{9}, {}});
    ClickCell(r, 2, 19, 0, ItemBarGetItemWidth(r->header, Item(r, 19)) - 5);
    ASSERT_TRUE(WinIsModified(r->head.window));
    AlertScript(2);
    EXPECT_EQ(ArtWindowClose(r->head.window), kStatusCancel);
    ASSERT_NE(ArtWindowGet(), nullptr);
    AlertScript(3);
    EXPECT_EQ(ArtWindowClose(ArtWindowGet()), 0);
    EXPECT_EQ(ArtWindowGet(), nullptr);
    EXPECT_EQ(ReadBytes(file), before);

    // Save writes the change to the window's file.
    r = Open();
    ASSERT_NE(r, nullptr);
    MenuScriptPopUp({{9}, {}});
    ClickCell(r, 2, 19, 0, ItemBarGetItemWidth(r->header, Item(r, 19)) - 5);
    AlertScript(1);
    EXPECT_EQ(ArtWindowClose(r->head.window), 0);
    ASSERT_EQ(ArtOpenFile(file), 0);
    EXPECT_EQ(Field(2, 19), "EXT");
}

TEST_F(ArticleWindow, AFailedSaveShowsTheFileErrorAndKeepsTheWindowModifiedAndOpen) {
    TempFolder folder;
    std::string blocker = folder / "plain";
    std::ofstream(blocker) << "x";
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    ArtWindowMarkModified(r);
    PanelScript({blocker + "/Parts.vra"});
    AlertScript(1);
    OSStatusCode status = ArtWindowSaveAs(r->head.window);
    EXPECT_NE(status, 0);
    EXPECT_EQ(AlertScriptedLeft(), 0u) << "the file error was shown";
    EXPECT_NE(AlertLastShown().message.find("Parts.vra") + AlertLastShown().informative.find("Parts.vra"),
              2 * std::string::npos)
        << AlertLastShown().message << " / " << AlertLastShown().informative;
    EXPECT_TRUE(WinIsModified(r->head.window));
    EXPECT_TRUE(artDatabase.file.empty()) << "a file that was not written is not the database";

    // Closing with "Save" and a failing save keeps the window.
    PanelScript({blocker + "/Parts.vra"});
    AlertScript(1);
    AlertScript(1);
    EXPECT_NE(ArtWindowClose(r->head.window), 0);
    EXPECT_NE(ArtWindowGet(), nullptr);
}

TEST_F(ArticleWindow, AFileThatCannotBeLoadedIsToldAndOpensNoWindow) {
    TempFolder folder;
    std::string bad = folder / "Broken.vra";
    std::ofstream(bad) << "not an article file";
    std::string known = folder / "Known.vra";
    artDatabase.file = known;
    AlertScript(1);
    EXPECT_NE(ArtOpenFile(bad), 0);
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_EQ(ArtWindowGet(), nullptr);
    EXPECT_EQ(artDatabase.file, known) << "the known database stays the database";
}

TEST_F(ArticleWindow, AnImportOpensAWindowWithoutAFileAndNeverTakesTheImportedFileForTheDatabase) {
    TempFolder folder;
    std::string database = folder / "Master.vra";
    ArtSetURL(database);
    ASSERT_EQ(ArtSaveFile(nullptr), 0);
    ArtFree();
    std::string csv = folder / "parts.csv";
    const std::string bytes = "Type;Denotation;Price\nK1;Contactor;12,50\nF2;Fuse;3\n";
    std::ofstream(csv, std::ios::binary) << bytes;

    AlertScript(1); // message 561
    ASSERT_EQ(ArtOpenImportFile(csv, 0x637376), 0);
    Win* w = ArtWindowGet();
    ASSERT_NE(w, nullptr);
    std::string told = AlertLastShown().message + " " + AlertLastShown().informative;
    EXPECT_NE(told.find(" 2"), std::string::npos) << told;
    ListWindowRecord* r = ListRecordOf(w);
    EXPECT_EQ(r->rowCount, 2);
    EXPECT_EQ(WindowCopyProxyURL(w), "");
    EXPECT_TRUE(WinIsModified(w));
    EXPECT_TRUE(artDatabase.file.empty());

    // Save asks for a file: cancelled, nothing is written anywhere.
    PanelScript({});
    EXPECT_EQ(ArtWindowSave(w), kStatusCancel);
    EXPECT_EQ(ReadBytes(csv), bytes);
    EXPECT_TRUE(WinIsModified(w));

    // Closed without saving, the database chosen before is the database again.
    AlertScript(3);
    ASSERT_EQ(ArtWindowClose(w), 0);
    EXPECT_EQ(artDatabase.file, database);
    EXPECT_EQ(ReadBytes(csv), bytes);

    // Saved under a new name, that file becomes the database.
    AlertScript(1);
    ASSERT_EQ(ArtOpenImportFile(csv, 0x637376), 0);
    std::string saved = folder / "Imported.vra";
    PanelScript({saved});
    ASSERT_EQ(ArtWindowSave(ArtWindowGet()), 0);
    EXPECT_EQ(WindowCopyProxyURL(ArtWindowGet()), saved);
    ASSERT_EQ(ArtWindowClose(ArtWindowGet()), 0);
    EXPECT_EQ(artDatabase.file, saved);
    EXPECT_EQ(ReadBytes(csv), bytes);
}

TEST_F(ArticleWindow, PrintedAndExportedRowsAreTheShownOnesOrOnlyTheChecked) {
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    ClickHeader(r, 4);
    const ListKindHooks* h = ListHooksOf(kWindowArticles);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->outputRecord, nullptr);
    ASSERT_NE(h->outputCellText, nullptr);
    ShortString text;
    h->outputCellText(r, text, h->outputRecord(r, 1), 0xA00 | 5);
    EXPECT_EQ(Str(text), "Fuse 10A") << "row 1 sorted by key is article a";
    ArtSetMarks(ArtRecordAt(1), kArtCheckMark);
    r->flags |= kListOutputMarked;
    EXPECT_EQ(h->outputRecord(r, 1), 0);
    EXPECT_EQ(h->outputRecord(r, 2), 1);
}

TEST_F(ArticleWindow, PictureSortedAndFilteredWithColoursAndMarks) {
    std::filesystem::path out = std::filesystem::path(TestBinaryDir()) / "artifacts" / "lists";
    std::filesystem::create_directories(out);
    for (auto [code, name] : {std::pair{kLanguageGerman, "de"}, std::pair{kLanguageEnglish, "en"}}) {
        Override<uint16_t> ui(UILanguages[0], code);
        // The window releases the data when it closes: each language starts from the fixture's four articles.
        if (!artDatabase.articles) Fill();
        AddArticle({{2, "Fuses"}, {4, "F16"}, {5, "Fuse 16A"}, {9, "4.20"}, {7, "Beta"}, {12, "0"}});
        AddArticle({{2, "Fuses"}, {4, "F2"}, {5, "Fuse 2A"}, {9, "3.80"}, {7, "Gamma"}, {19, "A-FL"}});
        AddArticle({{2, "Fuses"}, {4, "F25"}, {5, "Fuse 25A"}, {9, "12"}, {7, "Beta"}, {11, "Für Motorabgänge"}});
        AddArticle({{2, "Fuse holders"}, {4, "FH1"}, {5, "Fuse holder"}, {9, "7.5"}, {7, "alpha"}});
        ArtSetColorMark(ArtRecordAt(2), 1);
        ArtSetColorMark(ArtRecordAt(5), 3);
        ArtSetColorMark(ArtRecordAt(7), 4);
        ArtSetColorMark(ArtRecordAt(8), 2);
        ArtSetMarks(ArtRecordAt(3), kArtCheckMark);
        ArtSetMarks(ArtRecordAt(6), kArtImportMark);
        ListWindowRecord* r = Open();
        ASSERT_NE(r, nullptr);
        ClickHeader(r, 9);
        ASSERT_TRUE(ListContentClick(r, ToolbarPoint(r, kSearchFieldId, 40), 1, 0));
        Type(r, "fu");
        ASSERT_TRUE(ListKeyDown(r, 13, 0));
        EXPECT_EQ(Keys(r), "F2 F16 FH1 a C F25") << "the fuses by price, equal prices by key";
        ListScrollBy(r, -r->horizontalOrigin, 0, true);
        WinProcessEvents();
        std::string png = (out / (std::string("article_window_") + name + ".png")).string();
        EXPECT_TRUE(WriteWindowPNG(r->head.window, png)) << png;
        // The mark column: the last import's dash on F2 (row 1) is a bar 8 wide and 2 high at the cell's centre, the
        // check mark on "a" (row 4) a taller tick, and an unmarked row shows nothing.
        GfxContext* table = ViewRenderToBitmap(r->tableView);
        ASSERT_NE(table, nullptr);
        auto inkBox = [&](int32_t row) {
            const FloatPoint centre = CellPoint(r, row, 0);
            const int top = int(ListRowY(r, row));
            int left = 1 << 20, right = -1, upper = 1 << 20, lower = -1;
            for (int y = top; y < top + r->rowHeight; ++y)
                for (int x = int(centre.x) - 9; x <= int(centre.x) + 9; ++x)
                    if (GfxBitmapContextGetPixel(table, x, y).g < 128) {
                        left = std::min(left, x), right = std::max(right, x);
                        upper = std::min(upper, y), lower = std::max(lower, y);
                    }
            return std::array<int, 4>{left, right, upper, lower};
        };
        const std::array<int, 4> dash = inkBox(1), tick = inkBox(4), none = inkBox(2);
        EXPECT_EQ(dash[1] - dash[0] + 1, 8) << "the dash's length";
        EXPECT_LE(dash[3] - dash[2] + 1, 3) << "the dash's height";
        EXPECT_NEAR((dash[0] + dash[1] + 1) / 2.0, CellPoint(r, 1, 0).x, 1.5) << "the dash stands in the middle";
        EXPECT_GE(tick[3] - tick[2] + 1, 6) << "the check mark's height";
        EXPECT_EQ(none[1], -1) << "an unmarked row";
        GfxContextRelease(table);
        ListCloseWindow(r->head.window);
    }
}

TEST_F(ArticleWindow, TheWindowMenuOpensTheKnownDatabaseAndFilesOfEachKindTakeTheirRoutes) {
    TempFolder folder;
    std::string database = folder / "Known.vra";
    SaveDatabase(database);
    prf.PrfArticleURL = PrfURLCreate(database);
    InstallCommands();
    MenuItem* articles = MainMenuItem(263, FourCC('W', 'P', 'r', 'o'));
    ASSERT_NE(articles, nullptr);
    EXPECT_TRUE(MenuItemIsEnabled(articles)) << "the preferences know a database";
    ASSERT_TRUE(MenuItemPerform(articles));
    Win* w = ArtWindowGet();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(WindowCopyProxyURL(w), database);
    EXPECT_EQ(ListRecordOf(w)->rowCount, 4);
    ASSERT_TRUE(MenuItemPerform(articles));
    EXPECT_EQ(ArtWindowGet(), w) << "an open window comes to the front";

    // A csv handed to the program opens in a new window; a vra file replaces it again.
    std::string csv = folder / "more.csv";
    std::ofstream(csv, std::ios::binary) << "Type;Denotation;Price\nK1;Contactor;12,50\n";
    AlertScript(1);
    FileOpenByKind(csv);
    ASSERT_NE(ArtWindowGet(), nullptr);
    EXPECT_EQ(ListRecordOf(ArtWindowGet())->rowCount, 1);
    AlertScript(3); // the import is not kept
    FileOpenByKind(database);
    ASSERT_NE(ArtWindowGet(), nullptr);
    EXPECT_EQ(WindowCopyProxyURL(ArtWindowGet()), database);
    EXPECT_EQ(ListRecordOf(ArtWindowGet())->rowCount, 4);

    // A database of the older kind has no extension: by the kind in its header it is renamed to ".vra" and opened.
    std::string bare = folder / "Older";
    std::filesystem::copy_file(database, bare);
    FileOpenByKind(bare);
    EXPECT_FALSE(std::filesystem::exists(bare));
    ASSERT_NE(ArtWindowGet(), nullptr);
    EXPECT_EQ(WindowCopyProxyURL(ArtWindowGet()), bare + ".vra");
    EXPECT_EQ(ListRecordOf(ArtWindowGet())->rowCount, 4);
}

// File > Open Articles through the menu: the panel shows the article files first but lets any file be chosen; a
// vra file (its extension with case) opens as the database, txt, csv and xml files in any case are imported into a
// new window without a file, and every other file is refused with message 841.
TEST_F(ArticleWindow, OpenArticlesFromTheFileMenuTakesEachFileByItsExtension) {
    TempFolder folder;
    std::string database = folder / "Master.vra";
    SaveDatabase(database);
    const std::string vra = ReadBytes(database);
    const std::string csv = "Type;Denotation;Price\nK1;Contactor;12,50\nF2;Fuse;3\n";
    const std::string txt = "Type\tDenotation\tPrice\nK1\tContactor\t12.50\nF2\tFuse\t3\n";
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<partsmanagement>\n"
                            "<part P_ARTICLE_TYPENR=\"K1\"/>\n<part P_ARTICLE_TYPENR=\"F2\"/>\n</partsmanagement>\n";
    InstallCommands();
    MenuItem* openArticles = MainMenuItem(257, FourCC('O', 'A', 'r', 't'));
    ASSERT_NE(openArticles, nullptr);

    enum class Outcome { Database, Import, Refused };
    struct Case {
        const char* name;
        const std::string& bytes;
        Outcome outcome;
        int32_t rows;
    };
    const Case cases[] = {
        {"Copy.vra", vra, Outcome::Database, 4}, {"Copy.VRA", vra, Outcome::Refused, 0},
        {"Copy.Vra", vra, Outcome::Refused, 0},  {"parts.txt", txt, Outcome::Import, 2},
        {"parts.TXT", txt, Outcome::Import, 2},  {"parts.csv", csv, Outcome::Import, 2},
        {"parts.CSV", csv, Outcome::Import, 2},  {"parts.xml", xml, Outcome::Import, 2},
        {"parts.Xml", xml, Outcome::Import, 2},  {"parts.slk", csv, Outcome::Refused, 0},
        {"parts.doc", csv, Outcome::Refused, 0}, {"parts", csv, Outcome::Refused, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder / c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        AlertSpec none;
        none.message = "none";
        AlertScriptWith([](const AlertSpec&) { return 1; });
        if (c.outcome == Outcome::Database) static_cast<void>(AlertRun(none)); // no alert is expected
        PanelScript({path});
        ASSERT_TRUE(MenuItemPerform(openArticles));
        EXPECT_EQ(PanelScriptedLeft(), 0u) << "the panel lets the file be chosen";
        EXPECT_EQ(PanelLastOptions().documentTypes, (std::vector<std::string>{"vra", "txt", "csv", "xml"}));
        EXPECT_EQ(AlertScriptedLeft(), 0u);
        std::string told = AlertLastShown().message + " " + AlertLastShown().informative;
        Win* w = ArtWindowGet();
        switch (c.outcome) {
        case Outcome::Database:
            EXPECT_EQ(told, "none ") << "opened without a word";
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(WindowCopyProxyURL(w), path);
            EXPECT_EQ(artDatabase.file, path);
            EXPECT_FALSE(WinIsModified(w));
            break;
        case Outcome::Import:
            EXPECT_NE(told.find("2"), std::string::npos) << "the counts: " << told;
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(WindowCopyProxyURL(w), "") << "no file until Save As";
            EXPECT_TRUE(artDatabase.file.empty());
            EXPECT_TRUE(WinIsModified(w));
            break;
        case Outcome::Refused:
            EXPECT_NE(told.find("This document can not be opened!"), std::string::npos) << told;
            EXPECT_EQ(w, nullptr);
            break;
        }
        if (w) {
            EXPECT_EQ(ListRecordOf(w)->rowCount, c.rows);
            if (WinIsModified(w)) AlertScript(3); // not saved
            ASSERT_EQ(ArtWindowClose(w), 0);
        }
        EXPECT_EQ(ReadBytes(path), c.bytes) << "the chosen file is never written";
        artDatabase.file.clear();
    }
}

TEST_F(ArticleWindow, ANewRowIsScrolledToTheBottomAndToTheLeftEdgeAnInsertedOneOnlyToTheLeftEdge) {
    for (int32_t i = 0; i < 80; ++i)
        AddArticle({{2, "More"}, {4, "k" + std::to_string(i)}});
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    ASSERT_GT(r->rowCount, ListVisibleRows(r)) << "the list must be longer than the window";
    const int32_t fit = int32_t(ListTableFrame(r).h / float(r->rowHeight));
    auto scrollToRightEdge = [&] {
        ListScrollBy(r, int32_t(ListTableFrame(r).w) - r->contentWidth - r->horizontalOrigin, 0, true);
        ASSERT_LT(r->horizontalOrigin, 0) << "the columns must be wider than the table";
    };

    // Add Row from the top of the list: the new last row ends the table's view, the first column shows.
    scrollToRightEdge();
    ArtActionChoose(r, 1);
    ASSERT_NE(r->openField, nullptr);
    EXPECT_EQ(r->currentRow, r->rowCount);
    EXPECT_EQ(r->verticalOrigin, fit - r->rowCount) << "the last row at the bottom";
    EXPECT_EQ(r->horizontalOrigin, 0);
    EXPECT_EQ(ListFirstVisibleRow(r) + fit - 1, r->rowCount);
    ListCloseField(r);

    // Inserting from the row menu in the middle keeps the rows where they are and goes back to the left edge.
    ListScrollBy(r, 0, -(20 + r->verticalOrigin), true);
    scrollToRightEdge();
    const int32_t origin = r->verticalOrigin;
    ArtRowMenuChoose(r, 25, 1);
    ASSERT_NE(r->openField, nullptr);
    EXPECT_EQ(r->currentRow, 25);
    EXPECT_EQ(r->verticalOrigin, origin);
    EXPECT_EQ(r->horizontalOrigin, 0);
    ListCloseField(r);

    // Added while the end already shows: nothing scrolls vertically beyond putting the new row at the bottom.
    ArtActionChoose(r, 1);
    EXPECT_EQ(r->verticalOrigin, fit - r->rowCount);
    ListCloseField(r);
}

// The cell editor is as high as the lines of its text after every command that changes the text: Paste, Undo (and
// Undo again), Cut, Clear, and Replace from the find bar.
TEST_F(ArticleWindow, TheCellEditorTakesItsTextsHeightAfterEachEditCommand) {
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    const std::string wide = "Contactor for the main drive of the conveyor belt at the end of the hall";
    const std::string original = Field(ArtRowArticle(r, 1), 2);
    r->currentRow = 1;
    r->currentColumn = Item(r, 2);
    ListShowCurrentCell(r);
    ASSERT_TRUE(ListEditCurrentCell(r));
    const double line = TextViewGetFirstLineHeight(r->openField);
    ASSERT_GT(line, 10);
    auto selectAll = [&] { TextViewSetSelection(r->openField, 0, 1 << 30); };
    auto command = [&](uint32_t code) { ASSERT_TRUE(ListEditMenuCommand(r->head.window, code)); };
    struct Step {
        const char* what;
        std::function<void()> run;
        std::string text;
        bool wraps;
    };
    const Step steps[] = {
        {"the cell's own text", [] {}, original, false},
        {"a wide text pasted over it",
         [&] {
             ASSERT_TRUE(ClipboardPutText(wide));
             selectAll();
             command(kPaste);
         },
         wide, true},
        {"the paste undone", [&] { command(kUndo); }, original, false},
        {"the undo undone", [&] { command(kUndo); }, wide, true},
        {"all cut",
         [&] {
             selectAll();
             command(kCut);
         },
         "", false},
        {"the cut undone", [&] { command(kUndo); }, wide, true},
        {"all cleared",
         [&] {
             selectAll();
             command(kClear);
         },
         "", false},
        {"a producer replaced by the wide text",
         [&] {
             ListCloseField(r);
             FindSetTextUTF8("Zeta");
             ReplaceSetTextUTF8(wide);
             r->currentRow = r->currentColumn = 0;
             ASSERT_TRUE(ListFindNext(r));
             ASSERT_NE(r->openField, nullptr);
             ASSERT_EQ(TextViewGetText(r->openField), "Zeta");
             ASSERT_NEAR(ViewGetFrame(r->openField).h, line, 0.01);
             ASSERT_TRUE(ListReplace(r));
         },
         wide, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        ASSERT_NE(r->openField, nullptr);
        EXPECT_EQ(TextViewGetText(r->openField), step.text);
        const int lines = TextViewGetLineCount(r->openField);
        EXPECT_EQ(lines > 1, step.wraps) << lines << " lines";
        EXPECT_NEAR(ViewGetFrame(r->openField).h, lines * line, 0.01) << lines << " lines";
    }
    ListCloseField(r);
    // The find and replace texts are the program's own; the cases after this one start without them.
    FindSetTextUTF8("");
    ReplaceSetTextUTF8("");
}

// Undo of a deletion brings the row back where it was and scrolls it into view, from above the rows shown and from
// below them; the row that comes back holds the deleted article's texts.
TEST_F(ArticleWindow, UndoOfADeletionScrollsTheRowItBringsBackIntoView) {
    for (int32_t i = 0; i < 80; ++i)
        AddArticle({{2, "More"}, {4, "k" + std::to_string(i)}});
    ListWindowRecord* r = Open();
    ASSERT_NE(r, nullptr);
    const int32_t fit = int32_t(ListTableFrame(r).h / float(r->rowHeight));
    ASSERT_GT(r->rowCount, fit + 20) << "the list must be much longer than the window";
    struct Case {
        const char* what;
        int32_t row;
        bool scrollToEnd; // where the view stands when Undo is chosen
    };
    // The row under the last one that fits whole stands partly below the table's bottom edge (or just under it).
    const Case cases[] = {{"above the rows shown", 8, true},
                          {"below the rows shown", 70, false},
                          {"under the last row that fits", fit + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string key = Field(ArtRowArticle(r, c.row), 4);
        AlertScript(1);
        ASSERT_TRUE(ArtRowDelete(r, c.row));
        ListScrollBy(r, 0, c.scrollToEnd ? fit - r->rowCount - r->verticalOrigin : -r->verticalOrigin, true);
        const int32_t first = ListFirstVisibleRow(r);
        ASSERT_TRUE(c.row < first || c.row > first + fit - 1) << "row " << c.row << " must be out of view";
        ASSERT_TRUE(ListEditMenuCommand(r->head.window, kUndo));
        EXPECT_EQ(r->currentRow, c.row);
        EXPECT_EQ(Field(ArtRowArticle(r, c.row), 4), key);
        EXPECT_GE(c.row, ListFirstVisibleRow(r));
        EXPECT_LE(c.row, ListFirstVisibleRow(r) + fit - 1);
    }
}
