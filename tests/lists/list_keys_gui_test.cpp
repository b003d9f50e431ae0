// Keys and the Edit menu in a list window over the sample project: Tab and the arrow keys carry the cell editor
// from cell to cell, the find bar's two fields take their texts as they are typed and Tab between them, the tool
// bar's search field keeps the search text, the Edit menu cuts and pastes in the open field, and copied rows travel
// over the clipboard as tab-separated text.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/current_context.h"
#include "core/preferences_record.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "fileformats/project_package.h"
#include "lists/device_list.h"
#include "lists/list_cells.h"
#include "lists/list_clipboard.h"
#include "lists/list_window.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/pasteboard.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "shell/preferences.h"
#include "support/list_columns.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"
#include "support/window_shot.h"
#include "ui/item_bar.h"
#include "ui/text_field.h"

namespace {

// Drives a real device list window by calling its key, click and menu handlers directly, then
// reads the outcome from the window record, the open text view and the shared find, replace and
// search texts. The fixture opens the sample project and the window anew for each test, and Edit
// places the cell editor. A test must open a field before it touches r->openField, which is null
// while nothing is edited. The find, replace and search texts and the clipboard live outside the
// record, so a test that depends on them sets them first.
constexpr uint32_t kCut = 0x63757420, kCopy = 0x636F7079, kPaste = 0x70617374, kUndo = 0x756E646F;

// The condition never comes true, so the run can end only by its 0.1 limit; the result says
// nothing and is dropped. Call it where the window has to work through pending events before its
// state or picture is read.
void Settle() {
    static_cast<void>(WinRunUntil([] { return false; }, 0.1));
}

class ListKeys : public ProjectTest {
protected:
    void SetUp() override {
        // Order matters here: the preferences get their defaults and the project is closed and
        // opened again before the sample is loaded, and the window is opened last, over the loaded
        // project. A fatal failure in SetUp skips the test body but still runs TearDown.
        ProjectTest::SetUp();
        PrfSetDefaults(prf);
        TestProjectClose();
        TestProjectOpen();
        std::string folder = std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";
        ASSERT_EQ(ProOpenMain(folder), 0);
        window = ListOpenWindow(kWindowDeviceList);
        ASSERT_NE(window, nullptr);
        r = ListRecordOf(window);
        Settle();
        // The tests count on exactly three rows; the Tab walk, for one, expects to wrap after row
        // 3.
        ASSERT_EQ(r->rowCount, 3);
        FindTextCreate();
        ReplaceTextCreate();
        ListFindTextCreate();
    }
    void TearDown() override {
        // TearDown also runs when SetUp failed before the window existed, so the close depends on
        // a window of this kind being open. It comes before the base fixture's own teardown.
        if (ListWindowOfKind(kWindowDeviceList)) ListCloseWindow(window);
        ProjectTest::TearDown();
    }
    // r->currentColumn holds an item position in the header, not a column code, so it is
    // translated back before a test compares it with a code.
    uint32_t CurrentCode() { return ListColumnCode(r->header, r->currentColumn); }
    // Opens the cell editor on (row, code) as a click would.
    void Edit(int32_t row, uint32_t code) {
        r->currentRow = row;
        r->currentColumn = ListColumnItem(r->header, code);
        // A failed ASSERT leaves only this helper and the calling test goes on, so a cell that
        // cannot be edited shows up there as a null openField.
        ASSERT_TRUE(ListEditCurrentCell(r));
    }
    // As members these are constructed before SetUp and destroyed after TearDown, so they span the
    // whole test, including the PrfSetDefaults call.
    Override<PrfRecord> prefs{prf};
    Override<uint16_t> language{UILanguages[0], kLanguageEnglish};
    Override<uint32_t> options{SearchOptions};
    Win* window = nullptr;
    ListWindowRecord* r = nullptr;
};

TEST_F(ListKeys, TabAndTheArrowsCarryTheEditorOverTheEditableCellsAndWrapAround) {
    // The editable columns of the first tab, left to right.
    const uint32_t editable[] = {kGerLocation, kGerType, 11, 12, 13, 14, 15};
    Edit(1, kGerLocation);
    // Each pass checks the stop the editor stands on and then presses Tab. Three rows of seven
    // columns make 21 Tabs, so the last one is pressed in row 3, column 15, and the checks after
    // the loop find the editor back in row 1.
    for (int32_t row = 1; row <= 3; ++row)
        for (uint32_t code : editable) {
            EXPECT_EQ(r->currentRow, row);
            EXPECT_EQ(CurrentCode(), code);
            ASSERT_NE(r->openField, nullptr) << "every stop opens the editor";
            // The very first stop was opened by Edit, not reached by Tab, so the rule that the
            // whole text arrives selected is not asked of it.
            if (row > 1 || code != kGerLocation) {
                int start = 0, end = 0;
                TextViewGetSelection(r->openField, &start, &end);
                EXPECT_EQ(end - start, int(TextViewGetText(r->openField).size())) << "with all of its text selected";
            }
            ASSERT_TRUE(ListKeyDown(r, 9, 0));
        }
    EXPECT_EQ(r->currentRow, 1) << "Tab in the last editable cell of the last row goes on in row 1";
    EXPECT_EQ(CurrentCode(), kGerLocation);
    ASSERT_TRUE(ListKeyDown(r, 9, WinModShift));
    EXPECT_EQ(r->currentRow, 3) << "and Shift-Tab goes back to the last row";
    EXPECT_EQ(CurrentCode(), 15u);

    ASSERT_TRUE(ListKeyDown(r, 31, 0));
    EXPECT_EQ(r->currentRow, 3) << "Down in the last row commits and stays";
    EXPECT_EQ(r->openField, nullptr);
    // The Down before this closed the field, so the editor has to be opened again before Up can
    // carry it from row 3 to row 2.
    Edit(3, 15);
    ASSERT_TRUE(ListKeyDown(r, 30, 0));
    EXPECT_EQ(r->currentRow, 2);
    EXPECT_EQ(CurrentCode(), 15u) << "the arrows keep the column";
    // Two presses from row 2: the first moves to row 1 with the editor, the second finds no row
    // above, so it closes the field and leaves the row as it is.
    ASSERT_TRUE(ListKeyDown(r, 30, 0));
    ASSERT_TRUE(ListKeyDown(r, 30, 0));
    EXPECT_EQ(r->currentRow, 1) << "Up in row 1 commits and stays";
    EXPECT_EQ(r->openField, nullptr);
    // Home and End move the caret inside the editor.
    Edit(1, 15);
    TextViewSetText(r->openField, "abc");
    ASSERT_TRUE(ListKeyDown(r, 4, 0));
    int start = 0, end = 0;
    TextViewGetSelection(r->openField, &start, &end);
    // The text has three characters, so a selection starting at 3 must be an empty one, a caret at
    // the end. In the same way an end of 0 after the next key proves a caret at the start.
    EXPECT_EQ(start, 3);
    ASSERT_TRUE(ListKeyDown(r, 1, 0));
    TextViewGetSelection(r->openField, &start, &end);
    EXPECT_EQ(end, 0);
    ListCloseField(r);
}

TEST_F(ListKeys, TypingOnOneSelectedCellReplacesItsTextAndOnMoreCellsBeeps) {
    r->flags |= kListCellRanges; // a list that selects cells
    int32_t column = ListColumnItem(r->header, 12);
    // The selection holds first row, first column, last row, last column. Equal rows and equal
    // columns therefore describe a single cell, here row 2 in the column with code 12.
    r->selection[0] = r->selection[2] = 2;
    r->selection[1] = r->selection[3] = column;
    ASSERT_TRUE(ListKeyDown(r, 'Z', 0));
    ASSERT_NE(r->openField, nullptr);
    EXPECT_EQ(r->currentRow, 2);
    EXPECT_EQ(r->currentColumn, column);
    EXPECT_EQ(TextViewGetText(r->openField), "Z") << "the key replaced the cell's text";
    EXPECT_EQ(r->selection[2], 0) << "the selection is gone";
    ListCloseField(r);
    r->selection[0] = 1;
    r->selection[2] = 2;
    r->selection[1] = r->selection[3] = column;
    // The beep count keeps running from test to test, so it is read just before the key and
    // compared as a difference.
    uint32_t beeps = WinBeepCount();
    // With rows 1 to 2 selected there is no single cell to type into: the key is refused with a
    // beep, the handler returns false and no editor opens.
    EXPECT_FALSE(ListKeyDown(r, 'Z', 0));
    EXPECT_EQ(WinBeepCount(), beeps + 1);
    EXPECT_EQ(r->openField, nullptr);
}

TEST_F(ListKeys, TypingIntoAFullCellReplacesItsSelectionAndBeepsOnlyWithoutOne) {
    // The location column takes at most 30 characters.
    const std::string full(30, 'a');
    struct Case {
        int start, end;
        std::string after;
        bool beeps;
    };
    // A key may replace selected characters even in a full cell, because the length does not grow:
    // with 3..4 selected, 30 - 1 + 1 is 30 again, giving "aaa", "Z" and 26 more. A bare caret, at
    // the end or at the start, would need a 31st character, so the key beeps and the text stays.
    const Case cases[] = {
        {0, 30, "Z", false},
        {3, 4, "aaaZ" + std::string(26, 'a'), false},
        {30, 30, full, true},
        {0, 0, full, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        Edit(1, kGerLocation);
        TextViewSetText(r->openField, full);
        TextViewSetSelection(r->openField, c.start, c.end);
        uint32_t beeps = WinBeepCount();
        ASSERT_TRUE(ListKeyDown(r, 'Z', 0));
        EXPECT_EQ(ListEditText(r), c.after);
        EXPECT_EQ(WinBeepCount(), beeps + (c.beeps ? 1 : 0));
        // The changed flag has to follow what really happened to the text: set after a
        // replacement, still clear after a refused key. It also shows that TextViewSetText above
        // does not raise it.
        EXPECT_EQ((r->flags & kListFieldChanged) != 0, !c.beeps);
        ListCloseField(r);
    }
}

TEST_F(ListKeys, TheFindBarFieldsTakeTheirTextsAsTypedAndTabBetweenThem) {
    ListToggleFindBar(r);
    ASSERT_TRUE(r->flags & kListFindBar);
    ASSERT_TRUE(ListOpenFindField(r, kFindFieldId));
    EXPECT_EQ(r->fieldRole, kListFieldFind);
    for (char c : std::string("Mot"))
        ASSERT_TRUE(ListKeyDown(r, uint32_t(c), 0));
    EXPECT_EQ(FindTextGet(), "Mot") << "the find text follows every key";
    ASSERT_TRUE(ListKeyDown(r, 9, 0));
    EXPECT_EQ(r->fieldItem, kReplaceFieldId) << "Tab goes to the replace field";
    for (char c : std::string("Pump"))
        ASSERT_TRUE(ListKeyDown(r, uint32_t(c), 0));
    EXPECT_EQ(ReplaceTextGet(), "Pump");
    ASSERT_TRUE(ListKeyDown(r, 9, WinModShift));
    EXPECT_EQ(r->fieldItem, kFindFieldId) << "and Shift-Tab back to the find field";
    int start = 0, end = 0;
    TextViewGetSelection(r->openField, &start, &end);
    EXPECT_EQ(end - start, 3) << "its text all selected";
    // Beyond 255 characters a key beeps and inserts nothing.
    TextViewSetText(r->openField, std::string(255, 'x'));
    // The caret stands at the end with nothing selected, so the key would make 256 characters.
    // ListKeyDown still returns true, because the open field took the key even though it refused
    // the character.
    TextViewSetSelection(r->openField, 255, 255);
    uint32_t beeps = WinBeepCount();
    ASSERT_TRUE(ListKeyDown(r, 'y', 0));
    EXPECT_EQ(WinBeepCount(), beeps + 1);
    EXPECT_EQ(TextViewGetText(r->openField).size(), 255u);
    // The current row is set to a value other than 0 first, so that the reset done by
    // ListEndEditing can be seen.
    r->currentRow = 2;
    r->currentColumn = 3;
    ASSERT_EQ(ListEndEditing(r), 0);
    EXPECT_EQ(r->currentRow, 0) << "closing the find field with a find text starts the next search afresh";
    Settle();
    EXPECT_TRUE(WriteWindowPNG(window, std::string(TestBinaryDir()) + "/list_keys_find_bar.png"));
}

TEST_F(ListKeys, TheSearchFieldKeepsTheSearchTextAndItsClearButtonEmptiesIt) {
    // The device list has no search field of its own; one is added to its tool bar for the route.
    FloatRect bar = ItemBarGetFrame(r->toolBar);
    // The added field starts at 300 and is 180 wide, so it ends at 480 and needs a bar wider than
    // that.
    ASSERT_GT(bar.w, 500);
    ItemBarAppendCell(r->toolBar, 300, 16, 180, 22, kSearchFieldId, 0,
                      kItemKindSearchField | kItemVisible | kItemField);
    FloatRect item;
    // Items count from 1, so the cell just appended has the index ItemBarCount returns.
    ItemBarGetItemRect(r->toolBar, ItemBarCount(r->toolBar), item);
    ASSERT_TRUE(ListContentClick(r, FloatPoint{item.x + 60, item.y + item.h / 2}, 1, 0));
    ASSERT_NE(r->openField, nullptr);
    EXPECT_EQ(r->fieldRole, kListFieldSearch);
    for (char c : std::string("Kon"))
        ASSERT_TRUE(ListKeyDown(r, uint32_t(c), 0));
    ShortString folded;
    ListSearchText(folded);
    // Two forms of one text: ListFindTextGet returns it as typed, ListSearchText the form with its
    // letters folded for comparing.
    EXPECT_EQ(ListFindTextGet(), "Kon");
    EXPECT_EQ(Str(folded), "kon");
    ASSERT_TRUE(ListKeyDown(r, 13, 0));
    EXPECT_EQ(r->openField, nullptr) << "Return closes the field";
    EXPECT_EQ(ListFindTextGet(), "Kon") << "and keeps the text";
    // This click lands 8 units from the field's right end, on the clear button; the earlier one,
    // 60 units from the left, landed in the text part and opened the field.
    ASSERT_TRUE(ListContentClick(r, FloatPoint{item.x + item.w - 8, item.y + item.h / 2}, 1, 0));
    EXPECT_EQ(ListFindTextGet(), "") << "the clear button empties it";
    EXPECT_EQ(r->openField, nullptr);
}

TEST_F(ListKeys, SearchTextsMatchAsPrefixesIgnoringTheCaseOfAsciiLettersOnly) {
    struct Case {
        const char* search;
        const char* field;
        bool match;
    };
    const Case cases[] = {
        {"mot", "Motor", true},
        {"MOTOR", "motor", true},
        {"Motor", "Mot", false},
        {"otor", "Motor", false},
        {"", "Motor", false},
        {"m", "", false},
        {"\xC3\x9C", "\xC3\xBC", false}, // capital U-umlaut against small u-umlaut
        {"\xC3\xBC",
         "\xC3\xBC"
         "ber",
         true},
        {"k1-\xC3\xA4", "K1-\xC3\xA4x", true},
    };
    for (const Case& c : cases) {
        ShortString search = S(c.search);
        // Only the search text is folded beforehand, the field's text is passed as it is, so
        // ListSearchMatch itself has to ignore the case of the field: "mot" must still match
        // "Motor".
        ListFoldSearch(search);
        EXPECT_EQ(ListSearchMatch(search, S(c.field)), c.match) << c.search << " / " << c.field;
    }
}

TEST_F(ListKeys, TheEditMenuCutsAndPastesInTheOpenCellAndTheCommitWritesIt) {
    Edit(1, 12);
    TextViewSetText(r->openField, "Main pump");
    // Characters 0 to 5 are "Main " with its space, so the cut leaves "pump". Pasting at position
    // 4, behind it, gives "pumpMain " with the space at the end.
    TextViewSetSelection(r->openField, 0, 5);
    EXPECT_TRUE(ListEditMenuEnabled(window, kCut));
    ASSERT_TRUE(ListEditMenuCommand(window, kCut));
    EXPECT_EQ(TextViewGetText(r->openField), "pump");
    EXPECT_TRUE(r->flags & kListFieldChanged) << "a cut is a change to commit";
    TextViewSetSelection(r->openField, 4, 4);
    ASSERT_TRUE(ListEditMenuCommand(window, kPaste));
    Settle();
    EXPECT_EQ(TextViewGetText(r->openField), "pumpMain ");
    ASSERT_TRUE(ListEditMenuCommand(window, kUndo));
    EXPECT_NE(TextViewGetText(r->openField), "pumpMain ") << "Undo takes the paste back";
    TextViewSetText(r->openField, "Feed pump");
    // The text was put in directly rather than typed, so the flag is raised by hand to make sure
    // ListEndEditing has a change to write to the cell.
    r->flags |= kListFieldChanged;
    ASSERT_EQ(ListEndEditing(r), 0);
    std::string cell;
    ASSERT_TRUE(ListHooksOf(kWindowDeviceList)->cellString(r, GerRowRecord(r, 1), 12, cell));
    EXPECT_EQ(cell, "Feed pump");
    // With no field open and no row clipboard the commands are not on offer.
    EXPECT_FALSE(ListEditMenuEnabled(window, kCopy));
    EXPECT_FALSE(ListEditMenuCommand(window, kCopy));
}

TEST_F(ListKeys, CopiedRowsTravelOverTheClipboardAsTabSeparatedText) {
    const std::string text = "K1\tMotor contactor\r\t3RT2015\r";
    ASSERT_TRUE(ListPasteboardPutData(text));
    std::string back;
    ASSERT_TRUE(ListPasteboardCopyData(back));
    EXPECT_EQ(back, text);
    ASSERT_TRUE(ListPasteboardPutData("a\tb\r\nc\td\n"));
    ASSERT_TRUE(ListPasteboardCopyData(back));
    EXPECT_EQ(back, "a\tb\rc\td\r") << "line ends of other programs become row ends";

    struct Size {
        const char* text;
        int32_t rows, columns;
        bool any;
    };
    // The row count is the number of CRs, but at least 1: a last line without its CR is not
    // counted, so "a\tb\rc\td" gives 1 and the same text with a closing CR gives 2. Columns are
    // the tabs before the first CR plus one. An empty text reports 1 by 1 and returns false.
    const Size sizes[] = {
        {"a\tb\rc\td", 1, 2, true},   // two lines joined by one CR
        {"a\tb\rc\td\r", 2, 2, true}, // with a CR after the second line as well
        {"a", 1, 1, true},
        {"a\t\t\rb", 1, 3, true}, // columns count the tabs before the first CR only
        {"", 1, 1, false},
    };
    for (const Size& s : sizes) {
        int32_t rows = 0, columns = 0;
        EXPECT_EQ(ListTextTableSize(s.text, rows, columns), s.any) << s.text;
        EXPECT_EQ(rows, s.rows) << s.text;
        EXPECT_EQ(columns, s.columns) << s.text;
    }
    struct Cell {
        int32_t row, column;
        const char* text;
    };
    const std::string table = "K1\tMotor\r\t3RT2015\rX2\r";
    // Rows and columns count from 0. For {0, 2} the walk skips two tabs from the start, the one
    // after "K1" and the one that opens the second line, and so arrives at "3RT2015". A row behind
    // the last CR gives an empty text.
    const Cell wanted[] = {
        {0, 0, "K1"},      {0, 1, "Motor"}, {1, 0, ""},
        {1, 1, "3RT2015"}, {2, 0, "X2"},    {0, 2, "3RT2015"}, // the tab walk does not stop at a CR
        {3, 0, ""},
    };
    for (const Cell& c : wanted) {
        // The preset text proves that a cell which is empty or out of range overwrites the output
        // instead of leaving it alone.
        ShortString out = S("stale");
        ListTextTableCell(table, out, c.row, c.column);
        EXPECT_EQ(Str(out), c.text) << c.row << "," << c.column;
    }
}

TEST_F(ListKeys, UTF16TextOnTheClipboardIsTakenWhenItHoldsNoUTF8Text) {
    auto bytes = [](std::initializer_list<int> b) {
        std::vector<uint8_t> out;
        for (int x : b)
            out.push_back(uint8_t(x));
        return out;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        std::string text;
    };
    // Without a byte order mark the data are read as little-endian, and a mark is not part of the
    // text. Half a pair becomes the replacement character and reading goes on; a NUL ends the
    // text, and a single byte left over is dropped.
    const Case cases[] = {
        {"little-endian without a mark", bytes({'K', 0, '1', 0, '\t', 0, 0xFC, 0x00}), "K1\t\xC3\xBC"},
        {"little-endian mark", bytes({0xFF, 0xFE, 'a', 0, 0xAC, 0x20}), "a\xE2\x82\xAC"},
        {"big-endian mark", bytes({0xFE, 0xFF, 0, 'a', 0x20, 0xAC}), "a\xE2\x82\xAC"},
        {"a pair of surrogates", bytes({0x34, 0xD8, 0x1E, 0xDD}), "\xF0\x9D\x84\x9E"},
        {"a lone surrogate", bytes({0x34, 0xD8, 'b', 0}), "\uFFFDb"},
        {"ended by NUL", bytes({'a', 0, 0, 0, 'b', 0}), "a"},
        {"an odd last byte", bytes({'a', 0, 'b'}), "a"},
        {"empty", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListTextFromUTF16(c.data), c.text) << c.what;

    // Another program offers the rows only as UTF-16: they are read with their line ends as row ends.
    Pasteboard* board = PasteboardCreate(kPasteboardClipboard);
    ASSERT_NE(board, nullptr);
    // Clearing first removes any text an earlier test put on the clipboard, which would otherwise
    // be found before the UTF-16 rows.
    ASSERT_EQ(PasteboardClear(board), kPasteboardOK);
    const std::vector<uint8_t> rows = bytes({0xFF, 0xFE, 'K', 0, '1', 0, '\t', 0, 0xFC, 0, '\r', 0, '\n', 0});
    ASSERT_EQ(PasteboardPutItemFlavour(board, 1, kFlavourUTF16Text, rows.data(), rows.size()), kPasteboardOK);
    PasteboardRelease(board);
    std::string utf8;
    EXPECT_FALSE(ClipboardGetText(utf8)) << "the clipboard holds no UTF-8 text";
    std::string back;
    ASSERT_TRUE(ListPasteboardCopyData(back));
    EXPECT_EQ(back, "K1\t\xC3\xBC\r");
}

} // namespace

TEST_F(ListKeys, TheFindBarShowsTheFindAndReplaceTextsAgainWhenItIsShownAgain) {
    ListToggleFindBar(r);
    // The dark pixels inside a field of the find bar, drawn as the window draws it.
    auto darkIn = [&](int32_t id) {
        GfxRect bounds = ViewGetFrame(r->contentView);
        GfxContext* bitmap = GfxViewBitmapContextCreate(int(bounds.w), int(bounds.h));
        int dark = 0;
        // -1 marks a bitmap that could not be made, so that it is not taken for a field without
        // dark pixels; the ASSERT_GE on the first measurement catches it.
        if (bitmap == nullptr) return -1;
        {
            CurrentContextScope scope(bitmap);
            ListDrawContent(r, bitmap, FloatRect{0, 0, float(bounds.w), float(bounds.h)});
        }
        FloatRect f{};
        for (int32_t i = 1; i <= ItemBarCount(r->findBar); ++i)
            if (ItemBarGetItemId(r->findBar, i) == id) ItemBarGetItemRect(r->findBar, i, f);
        // The area is drawn in by 3 units above and below and 24 at the sides, so that the field's
        // border and ends stay out of the count.
        for (int y = int(f.y) + 3; y < int(f.y + f.h) - 3; ++y)
            for (int x = int(f.x) + 24; x < int(f.x + f.w) - 24; ++x) {
                GfxRGBA8 c = GfxBitmapContextGetPixel(bitmap, x, y);
                if (c.r < 110 && c.g < 110 && c.b < 110) ++dark;
            }
        GfxContextRelease(bitmap);
        return dark;
    };
    auto setTexts = [&](const std::string& find, const std::string& replace) {
        ASSERT_TRUE(ListOpenFindField(r, kFindFieldId));
        // Emptying the view directly is not a key press, so FindSetText has to carry the empty
        // text over to the stored find text. With an empty argument no key follows that could do
        // it.
        TextViewSetText(r->openField, "");
        FindSetText(r->openField);
        for (char c : find)
            ASSERT_TRUE(ListKeyDown(r, uint32_t(c), 0));
        ASSERT_TRUE(ListKeyDown(r, 9, 0));
        TextViewSetText(r->openField, "");
        ReplaceSetText(r->openField);
        for (char c : replace)
            ASSERT_TRUE(ListKeyDown(r, uint32_t(c), 0));
        ASSERT_EQ(ListEndEditing(r), 0);
    };
    setTexts("", "");
    ASSERT_EQ(FindTextGet(), "");
    // Counts for the empty fields serve as the baseline, so whatever is dark there without a text
    // does not pass for one later.
    int emptyFind = darkIn(kFindFieldId), emptyReplace = darkIn(kReplaceFieldId);
    ASSERT_GE(emptyFind, 0);

    setTexts("Motor", "Pump");
    ListToggleFindBar(r);
    ASSERT_FALSE(r->flags & kListFindBar);
    ListToggleFindBar(r);
    ASSERT_EQ(r->openField, nullptr) << "no text view shows them";
    EXPECT_GT(darkIn(kFindFieldId), emptyFind + 20) << "the find text is drawn in its field";
    EXPECT_GT(darkIn(kReplaceFieldId), emptyReplace + 20) << "and the replace text in its own";
    Settle();
    EXPECT_TRUE(WriteWindowPNG(window, std::string(TestBinaryDir()) + "/list_find_bar_reopened.png"));

    // The field being edited shows its own text view, not a second copy of the text beneath it.
    ASSERT_TRUE(ListOpenFindField(r, kFindFieldId));
    // ListDrawContent draws the window's content without the editor's own view, so the field being
    // edited must look almost as it did when empty; 5 pixels are allowed for differences.
    EXPECT_LE(darkIn(kFindFieldId), emptyFind + 5);
    ListCloseField(r);
    // The find and replace texts outlive the window, so they are emptied again for whatever runs
    // next.
    setTexts("", "");
}
