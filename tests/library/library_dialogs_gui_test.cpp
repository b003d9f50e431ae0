// The library and article dialogs answered by scripted users: saving a symbol as new or as a replacement, a
// symbol's article types edited as lines, an article type picked from the master data with the search, group and
// sector names renamed in place (written back only on OK, each to the index it came from), a sector chosen; and a
// picture of every dialog in German, English and French written to the build folder; the group pop-up of the save
// dialog, which checks the group of a symbol's identifier.
#include "library/library_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/status.h"
#include "core/symbol_id.h"
#include "core/ui_languages.h"
#include "library/articles.h"
#include "library/library_folder.h"
#include "platform/dialog.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "support/dialog_driver.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/test_paths.h"
#include "support/window_shot.h"
#include "ui/dialog_toolkit.h"
#include "ui/list_box.h"

namespace {

// Looks the list up by its four-character control code, so the scripts need no item number for it.
// Scripts that use the list at length assert that it is not null first.
ListBox* ListOf(Win* dialog) {
    return ListBoxOfView(Control(dialog, FourCC("List")));
}

// The caller holds the reference to the new table. Tests give it up with ReleaseRef, and the
// fixture through LibraryReleaseGroups.
PStringTable* Table(std::initializer_list<const char*> entries) {
    PStringTable* table = RecordArrayCreate(1, 0);
    for (const char* e : entries)
        PStringTableAppendString(table, ShortStringFrom(e));
    return table;
}

// Records are counted from 1, and a null table gives an empty vector. Copying into standard
// strings lets a test compare a whole table in one expectation.
std::vector<std::string> Entries(const PStringTable* table) {
    std::vector<std::string> out;
    for (int32_t i = 1; table && i <= RecordArrayCount(table); ++i) {
        ShortString s;
        PStringTableGet(table, PStringTableRecordOffset(table, i), 0, s);
        out.push_back(ShortStringToStd(s));
    }
    return out;
}

// Opens the row's edit field, types over its text and ends the edit with Return.
void Rename(ListBox* list, int32_t row, const std::string& text) {
    // ASSERT_EQ returns from the function it stands in, which is why this helper returns void and
    // hands nothing back.
    ASSERT_EQ(ListBoxBeginEdit(list, row), row);
    // The range ends far beyond the short names used in these tests, so the insertion replaces the
    // whole text.
    TextViewSetSelection(list->editField, 0, 1000);
    TextViewInsert(list->editField, text);
    ListBoxOnEditEnd(list, 0);
}

// Gives each test an open library with three groups and English as the language. The dialogs read
// these through globals, which the Override members replace for the length of a test.
class LibraryDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        LibraryStateInit(state_);
        state_.groups = Table({"A Motors", "B Lamps", "C Relays"});
        state_.currentGroup = 1;
        // The override is built from state_, so the groups and the current group have to be filled
        // in first.
        library_.emplace(libraryState, state_);
    }
    void TearDown() override {
        // The override ends before the groups are released, so libraryState does not go on
        // referring to a freed table.
        library_.reset();
        LibraryReleaseGroups(state_);
        ArtFree();
    }
    // Appends an article with its type and producer; fields are filled before the next article is added, so the
    // record offsets stay as returned.
    int32_t Article(const char* type, const char* producer) {
        // The table is made with the first article, so tests that add none leave artDatabase
        // without one.
        if (!artDatabase.articles) ArtCreateTable();
        int32_t record = ArtAppendRecord();
        ArtReplaceField(ShortStringFrom(type), record, kArtFieldType);
        ArtReplaceField(ShortStringFrom(producer), record, 7);
        return record;
    }
    LibraryState state_{};
    // Optional because it can be built only once SetUp has filled state_, whereas the two
    // overrides below take constants and start with the fixture.
    std::optional<Override<LibraryState>> library_;
    Override<bool> open_{libraryOpen, true};
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
};

// Releases the menu at the end of the scope, also when an ASSERT leaves the test early. Copying is
// deleted because two holders would release the same menu twice.
struct MenuHolder {
    explicit MenuHolder(Menu* m) : menu(m) {}
    ~MenuHolder() { MenuRelease(menu); }
    MenuHolder(const MenuHolder&) = delete;
    MenuHolder& operator=(const MenuHolder&) = delete;
    Menu* menu;
};

std::string Title(Menu* menu, int item) {
    return MenuItemGetTitle(MenuGetItem(menu, item));
}

// Collects item numbers counted from 1, so a group with index 1 appears as item 2. No marked item
// gives an empty vector.
std::vector<int> Checked(Menu* menu) {
    std::vector<int> items;
    for (int i = 1; i <= MenuCountItems(menu); ++i)
        if (MenuItemGetState(MenuGetItem(menu, i)) != 0) items.push_back(i);
    return items;
}

// Packs two fixed letters, the group letter and the number 4 into one byte each, highest first.
// 'C' gives 0x45544304. The cast to uint8_t keeps a negative char from spreading into the upper
// bytes.
uint32_t SymbolInGroup(char group) {
    return (uint32_t('E') << 24) | (uint32_t('T') << 16) | (uint32_t(uint8_t(group)) << 8) | 4;
}

} // namespace

// Covers the three answers of the dialog: 1 for saving as new, 2 for replacing and 0 for Cancel.
TEST_F(LibraryDialogs, ASymbolIsSavedAsNewOrAsAReplacement) {
    // The group member works both ways: on entry it carries the symbol's identifier, and after
    // saving as new it holds the index of the chosen group.
    SaveSymbolRecord save{int32_t(SymbolInGroup('C')), ShortStringFrom("Motor")};
    int shownGroup = -1;
    bool stayed = false;
    uint32_t beeps = 0;
    DialogScript({[&](Win* d) {
                      // Pop-up indices start at 0, so group letter C shows as 2.
                      shownGroup = DialogGetPopupIndex(Content(d), 8);
                      TypeOver(d, 6, "");
                      // The beep counter keeps running, so only the difference across this one OK
                      // is compared.
                      uint32_t before = WinBeepCount();
                      PressOK(d);
                      beeps = WinBeepCount() - before;
                      // A refused OK leaves the dialog running, so the same script can go on,
                      // enter a name and press OK again.
                      stayed = DialogIsRunning(d);
                      TypeOver(d, 6, "Pump");
                      // Moves the pop-up away from the preselected 2, so a returned 0 shows that
                      // the choice was read.
                      DialogSetPopupIndex(Content(d), 8, 0);
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunSaveSymbol(save, 8600), 1);
    EXPECT_EQ(shownGroup, 2) << "the symbol's group is preselected";
    EXPECT_TRUE(stayed) << "an empty name keeps the dialog open";
    EXPECT_EQ(beeps, 1u);
    EXPECT_EQ(ShortStringToStd(save.name), "Pump");
    EXPECT_EQ(save.group, 0);

    SaveSymbolRecord replace{int32_t(SymbolInGroup('C')), ShortStringFrom("Motor")};
    DialogScript({[&](Win* d) {
                      TypeOver(d, 6, "Motor 2");
                      // The pop-up is changed before the replace button is clicked. If replacing
                      // read it, the identifier in replace.group would be overwritten with 0.
                      DialogSetPopupIndex(Content(d), 8, 0);
                      ControlClick(Control(d, 3));
                  },
                  0});
    EXPECT_EQ(DialogRunSaveSymbol(replace, 8600), 2);
    EXPECT_EQ(ShortStringToStd(replace.name), "Motor 2");
    EXPECT_EQ(replace.group, int32_t(SymbolInGroup('C'))) << "replacing reads no group";

    // An identifier of 0 means no symbol, so the pop-up falls back to currentGroup, which SetUp
    // put at 1.
    SaveSymbolRecord current{0, ShortStringFrom("Lamp")};
    DialogScript({[&](Win* d) {
                      shownGroup = DialogGetPopupIndex(Content(d), 8);
                      TypeOver(d, 6, "Other");
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(DialogRunSaveSymbol(current, 8600), 0);
    EXPECT_EQ(shownGroup, 1) << "without a symbol the library's current group";
    // The script typed "Other" before cancelling, so the old name shows that Cancel drops the
    // input.
    EXPECT_EQ(ShortStringToStd(current.name), "Lamp");
}

// Each run starts from a table, optionally replaces the text, presses OK and compares the same
// table afterwards. In "X1\tX2\r\n" the tab ends X1 and the carriage return ends X2. The line feed
// then ends an empty line, which is dropped, leaving two entries.
TEST_F(LibraryDialogs, ArticleTypesAreTheTextsNonEmptyLines) {
    struct Case {
        const char* what;
        std::vector<const char*> before;
        const char* typed; // nullptr: left as shown
        std::vector<std::string> after;
    } cases[] = {
        {"two lines around an empty one, the last without its end",
         {"OLD"},
         "3RT2015\n\n3RH2911",
         {"3RT2015", "3RH2911"}},
        {"the example lines of an empty table", {}, nullptr, {"Example1", "Example2", "Example3"}},
        {"the table's own lines", {"A1", "B2"}, nullptr, {"A1", "B2"}},
        {"control characters end a line", {}, "X1\tX2\r\n", {"X1", "X2"}},
    };
    for (const Case& c : cases) {
        // The dialog changes this table in place and the test keeps its reference, so the result
        // is read from the same object.
        PStringTable* types = RecordArrayCreate(1, 0);
        for (const char* e : c.before)
            PStringTableAppendString(types, ShortStringFrom(e));
        ArtTypesRecord record{types, nullptr};
        DialogScript({[&](Win* d) {
                          // The dialog fills in record.textView while it runs. The script captures
                          // the record by reference and so sees the view, and after the dialog the
                          // pointer has to be null again.
                          if (c.typed) TextViewSetText(record.textView, c.typed);
                          PressOK(d);
                      },
                      0});
        EXPECT_EQ(DialogRunArtTypes(record, ShortStringFrom("-K1"), 8650), 1) << c.what;
        EXPECT_EQ(Entries(types), c.after) << c.what;
        EXPECT_EQ(record.textView, nullptr) << c.what;
        ReleaseRef(types);
    }
    // Cancel after an edit has to leave the table with its one old entry.
    PStringTable* kept = Table({"A1"});
    ArtTypesRecord record{kept, nullptr};
    DialogScript({[&](Win* d) {
                      TextViewSetText(record.textView, "B2");
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(DialogRunArtTypes(record, ShortStringFrom("-K1"), 8650), 0);
    EXPECT_EQ(Entries(kept), (std::vector<std::string>{"A1"}));
    ReleaseRef(kept);
}

// The four types differ in case and in where the letters stand: rows 1 and 2 begin with "ab" in
// some case, row 3 has the letters only after an X, and row 4 lacks them.
TEST_F(LibraryDialogs, TheArticleSearchKeepsTypesBeginningWithTheTextInEitherCase) {
    Article("AB-100", "Maker 1");
    Article("ab-200", "Maker 2");
    Article("XAB-300", "Maker 3");
    Article("CD-400", "Maker 4");

    // Written in capitals although row 2 holds "ab-200", so finding the row depends on a
    // comparison that ignores case.
    NameDialogRecord record{63, ShortStringFrom("AB-200")};
    int32_t preselected = -1;
    std::vector<int32_t> shown;
    bool okWhileHidden = true, okAfterChoice = false;
    std::string producer;
    DialogScript({[&](Win* d) {
                      ListBox* list = ListOf(d);
                      ASSERT_NE(list, nullptr);
                      preselected = list->currentRow;
                      std::string text;
                      // Columns are counted from 0 and rows from 1, so this reads the fourth
                      // column of the second article.
                      ListBoxCellText(list, 2, 3, text);
                      producer = text;
                      TypeOver(d, 6, "ab");
                      // rowCount still covers the hidden rows, so the loop visits them all and
                      // takes those for which ListBoxGetRow gives a positive value.
                      for (int32_t r = 1; r <= list->rowCount; ++r)
                          if (ListBoxGetRow(list, r) > 0) shown.push_back(r);
                      // Leaves just row 4 visible. The current row is still 2, now hidden, so OK
                      // must be disabled rather than accept a row the user cannot see.
                      TypeOver(d, 6, "cd");
                      okWhileHidden = ViewIsEnabled(WinGetDefaultButton(d));
                      TypeOver(d, 6, "");
                      // With the search cleared all four rows show again. Rows are 20 high, so y =
                      // 50 falls in the third, which spans 40 to 60.
                      ListBoxOnMouseDown(list, GfxPoint{40, 50}, 1);
                      okAfterChoice = ViewIsEnabled(WinGetDefaultButton(d));
                      PressOK(d);
                  },
                  0});
    // The result is the article's row counted from 1, which leaves 0 free for Cancel.
    EXPECT_EQ(DialogRunSelectArtType(record, 8660), 3);
    EXPECT_EQ(preselected, 2) << "the record's type is the current row, whatever its case";
    EXPECT_EQ(producer, "Maker 2");
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 2})) << "XAB-300 only contains the letters later";
    EXPECT_FALSE(okWhileHidden) << "the current row is hidden";
    EXPECT_TRUE(okAfterChoice);
    EXPECT_EQ(ShortStringToStd(record.name), "XAB-300");

    NameDialogRecord kept{63, ShortStringFrom("AB-100")};
    DialogScript({[&](Win* d) { PressCancel(d); }, 0});
    EXPECT_EQ(DialogRunSelectArtType(kept, 8660), 0);
    EXPECT_EQ(ShortStringToStd(kept.name), "AB-100");
}

// The article type dialog on a master of a few hundred articles and on one of two: the window keeps its content
// size of 720 x 480 (a master of two rows once shrank it to a sliver), the title row stands above the rows and stays
// there while they scroll, the search keeps the types that begin with its text, and OK gives the chosen row's type.
// Pictures in German and English go to artifacts/dialogs.
TEST_F(LibraryDialogs, TheArticleTypeDialogKeepsItsSizeAndShowsItsTitlesOverTheRows) {
    struct Case {
        const char* name;
        int32_t articles;
        const char* preselected; // the record's type on entry
        const char* search;
        int32_t kept;   // rows the search keeps
        int32_t chosen; // the shown line clicked before OK (1 ...)
    } cases[] = {
        {"300", 300, "3RH-0149", "3rt", 100, 2},
        {"2", 2, "3RH-0001", "3RT", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left its articles in the global table, and they would add to this
        // case's row count.
        ArtFree();
        // Every third article is a contactor "3RT-…", the others auxiliary blocks "3RH-…".
        std::vector<std::string> types;
        // The index starts at 0 and the rows at 1, so types[i] stands in row i + 1. For i = 149
        // the remainder by 3 is 2, which gives "3RH-0149" in row 150.
        for (int32_t i = 0; i < c.articles; ++i) {
            char type[16];
            std::snprintf(type, sizeof type, "%s-%04d", i % 3 == 0 ? "3RT" : "3RH", int(i));
            types.push_back(type);
            Article(type, "Maker");
        }
        for (auto [language, suffix] : {std::pair{kLanguageGerman, "de"}, std::pair{kLanguageEnglish, "en"}}) {
            // Lies over the fixture's English setting and ends with the loop pass. Both languages
            // use the same articles.
            Override<uint16_t> ui(UILanguages[0], language);
            NameDialogRecord record{63, ShortStringFrom(c.preselected)};
            GfxRect content{}, title{}, rows{};
            bool titleShown = false, preselectedInView = false;
            GfxRGBA8 titleFill{}, rowFill{};
            int32_t darkInTitle = 0, preselected = 0, shownAfterSearch = 0, shownAfterClear = 0;
            double heightAfterSearch = 0, widened = 0, columnsWidth = 0, rowsWidth = 0;
            std::string firstTitle, expected;
            DialogScript({[&](Win* d) {
                              ListBox* list = ListOf(d);
                              ASSERT_NE(list, nullptr);
                              // The window has to be visible and its events handled before frames
                              // are measured and pixels read.
                              WinShow(d);
                              WinRunUntil([&] { return WinIsVisible(d); }, 5);
                              for (int i = 0; i < 5; ++i)
                                  WinProcessEvents();
                              content = ViewGetFrame(WinGetContentView(d));
                              preselected = list->currentRow;
                              GfxRect visible = ScrollViewGetVisibleRect(list->scrollView);
                              // Rows are 20 high, so row 150 has its top at 2980. The whole row,
                              // not just its edge, must lie inside the visible part.
                              double top = (preselected - 1) * 20.0;
                              preselectedInView = top >= visible.y && top + 20 <= visible.y + visible.h;
                              titleShown = list->titleView && ViewIsVisible(list->titleView);
                              if (list->titleView) title = ViewGetFrame(list->titleView);
                              rows = ViewGetFrame(list->scrollView);
                              // Row 0 stands for the title row, so this gives the first column's
                              // heading.
                              ListBoxCellText(list, 0, 0, firstTitle);
                              // The title row's pixels: its grey fill beside the titles and dark title text.
                              GfxContext* shot = WinRenderToBitmap(d);
                              ASSERT_NE(shot, nullptr);
                              // Both samples share one x, right of the first title's text. The
                              // upper lies in the title row, which spans 100 to 120, and the lower
                              // is 25 below the start of the rows.
                              titleFill = GfxBitmapContextGetPixel(shot, 20 + 160 + 150, 103);
                              rowFill = GfxBitmapContextGetPixel(shot, 20 + 160 + 150, 100 + 20 + 25);
                              // Each comparison adds 0 or 1. The area is 96 by 16, or 1536 pixels,
                              // at the left of the title row, and more than 20 of them must be
                              // dark to count as text.
                              for (int y = 102; y < 118; ++y)
                                  for (int x = 24; x < 120; ++x)
                                      darkInTitle += GfxBitmapContextGetPixel(shot, x, y).r < 128;
                              GfxContextRelease(shot);
                              std::filesystem::path folder =
                                  std::filesystem::path(TestBinaryDir()) / "artifacts" / "dialogs";
                              std::filesystem::create_directories(folder);
                              WriteWindowPNG(d, (folder / (std::string("select_article_8660_rows") + c.name + "_" +
                                                           suffix + ".png"))
                                                    .string());
                              // Wider: the title row and the rows follow, and the columns share the width.
                              GfxRect bounds = WinGetContentBounds(d);
                              WinSetContentBounds(d, GfxRect{bounds.x, bounds.y, 900, bounds.h});
                              // The new width may take effect only once events are handled, so the
                              // script waits for the content view to reach it before measuring.
                              WinRunUntil([&] { return ViewGetFrame(WinGetContentView(d)).w == 900; }, 5);
                              // The title row keeps 20 on both sides: 720 gives 680 before the
                              // change, and 900 gives 860 after it.
                              widened = list->titleView ? ViewGetFrame(list->titleView).w : 0;
                              for (int32_t col = 0; col < list->columnCount; ++col)
                                  columnsWidth += ListBoxGetColumnWidth(list, col);
                              rowsWidth = ViewGetFrame(list->listView).w;
                              TypeOver(d, 6, c.search);
                              for (int32_t r = 1; r <= list->rowCount; ++r)
                                  shownAfterSearch += ListBoxGetRow(list, r) > 0;
                              // The rows' view must shrink with the search and not keep room for
                              // hidden rows: 100 kept rows of 20 make 2000.
                              heightAfterSearch = ViewGetFrame(list->listView).h;
                              TypeOver(d, 6, "");
                              for (int32_t r = 1; r <= list->rowCount; ++r)
                                  shownAfterClear += ListBoxGetRow(list, r) > 0;
                              // The search is entered again because the click below counts shown
                              // lines, and the cleared field had brought all rows back.
                              TypeOver(d, 6, c.search);
                              // The n-th shown line is the n-th kept row.
                              ListBoxOnMouseDown(list, GfxPoint{40, (c.chosen - 0.5) * 20}, 1);
                              PressOK(d);
                          },
                          0});
            int32_t row = DialogRunSelectArtType(record, 8660);
            // The kept rows are every third one from the first: line n is row 3n - 2.
            int32_t expectedRow = 3 * c.chosen - 2;
            EXPECT_EQ(row, expectedRow);
            EXPECT_EQ(ShortStringToStd(record.name), types[size_t(expectedRow - 1)]);
            EXPECT_EQ(content.w, 720);
            EXPECT_EQ(content.h, 480) << "the window keeps its size whatever the number of rows";
            EXPECT_TRUE(titleShown);
            EXPECT_EQ(title.x, 20);
            EXPECT_EQ(title.y, 100);
            EXPECT_EQ(title.w, 680);
            EXPECT_EQ(title.h, 20);
            // The title row starts at 100 and is 20 high, so the rows start at 120. With their
            // height of 280 they end at 400.
            EXPECT_EQ(rows.y, 120) << "the rows begin below the title row";
            EXPECT_EQ(rows.h, 280) << "the list fills the rest of its frame";
            EXPECT_EQ(firstTitle, language == kLanguageGerman ? "Artikeltyp" : "Article type");
            EXPECT_GT(darkInTitle, 20) << "the first column's title is written in the title row";
            EXPECT_LT(titleFill.r, 250) << "the title row is tinted";
            // Equal red and green fit a grey fill, where a coloured tint could pass the brightness
            // check alone.
            EXPECT_EQ(titleFill.r, titleFill.g);
            EXPECT_NE(titleFill.r, rowFill.r) << "and differs from the rows under it";
            // find gives a position counted from 0, and the added 1 turns it into a row number.
            EXPECT_EQ(preselected, int32_t(std::find(types.begin(), types.end(), c.preselected) - types.begin()) + 1);
            EXPECT_TRUE(preselectedInView) << "the current row is scrolled into view";
            EXPECT_EQ(widened, 860);
            EXPECT_NEAR(columnsWidth, rowsWidth, 4) << "the columns fill the rows' width";
            EXPECT_EQ(shownAfterSearch, c.kept);
            EXPECT_EQ(heightAfterSearch, c.kept * 20);
            EXPECT_EQ(shownAfterClear, c.articles);
        }
    }
}

// Edits change the list first and reach the table when OK is pressed. The code letter has a column
// of its own, so a rename replaces just the part after it.
TEST_F(LibraryDialogs, GroupNamesAreRenamedInPlaceAndWrittenBackOnSave) {
    PStringTable* groups = Table({"A Motors", "B Lamps", "C Relays"});
    std::vector<std::string> shownNames;
    DialogScript({[&](Win* d) {
                      ListBox* list = ListOf(d);
                      ASSERT_NE(list, nullptr);
                      for (int32_t r = 1; r <= list->rowCount; ++r) {
                          std::string code, name;
                          ListBoxCellText(list, r, 0, code);
                          ListBoxCellText(list, r, 1, name);
                          shownNames.push_back(code + "|" + name);
                      }
                      Rename(list, 2, "Lights");
                      // An empty name is allowed and leaves the entry as the bare letter "A",
                      // without a space after it.
                      Rename(list, 1, "");
                      // Done by hand rather than with Rename, because Rename would end the edit
                      // and this one has to be still open when OK is pressed.
                      ASSERT_EQ(ListBoxBeginEdit(list, 3), 3);
                      TextViewSetSelection(list->editField, 0, 1000);
                      TextViewInsert(list->editField, "Contactors");
                      PressOK(d); // the open edit is committed first
                  },
                  0});
    EXPECT_EQ(DialogRunGroupNames(groups, 8710), 1);
    EXPECT_EQ(shownNames, (std::vector<std::string>{"A|Motors", "B|Lamps", "C|Relays"}));
    EXPECT_EQ(Entries(groups), (std::vector<std::string>{"A", "B Lights", "C Contactors"}));

    DialogScript({[&](Win* d) {
                      // This edit is ended properly before Cancel, so even a finished rename in
                      // the list must not reach the table.
                      Rename(ListOf(d), 2, "Nothing");
                      PressCancel(d);
                  },
                  0});
    EXPECT_EQ(DialogRunGroupNames(groups, 8710), 0);
    EXPECT_EQ(Entries(groups), (std::vector<std::string>{"A", "B Lights", "C Contactors"}));
    ReleaseRef(groups);
}

// The order in the list is only a view: a row keeps the index of the table entry it came from, and
// OK writes its name there.
TEST_F(LibraryDialogs, DraggedSectorsKeepTheirPlaceInTheTable) {
    PStringTable* sectors = Table({"ET Electrical", "FL Fluid", "PN Pneumatics"});
    DialogScript({[&](Win* d) {
                      ListBox* list = ListOf(d);
                      ASSERT_NE(list, nullptr);
                      // Lies 20 past the first two columns, which puts the mouse in the area after
                      // them, where a drag of the row can start.
                      double grip = ListBoxGetColumnWidth(list, 0) + ListBoxGetColumnWidth(list, 1) + 20;
                      ListBoxOnMouseDown(list, GfxPoint{grip, 60}, 1);
                      ListBoxOnMouseDragged(list, GfxPoint{50, 10});
                      ListBoxOnMouseUp(list, GfxPoint{50, 10});
                      // Row 1 now shows the PN sector. Writing back by position would change the
                      // ET entry, while the expected result changes the third entry and keeps the
                      // table's order.
                      Rename(list, 1, "Hydraulics"); // the dragged row, now on top
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunSectorNames(sectors, 8720), 1);
    EXPECT_EQ(Entries(sectors), (std::vector<std::string>{"ET Electrical", "FL Fluid", "PN Hydraulics"}));
    ReleaseRef(sectors);

    PStringTable* two = Table({"ET Electrical", "FL Fluid"});
    DialogScript({[&](Win* d) {
                      WinKeyEvent down;
                      // A single key press moves the selection, and OK then returns row 2. The
                      // table needs no mouse position for this.
                      down.character = 31;
                      ListBoxOnKeyDown(ListOf(d), down);
                      PressOK(d);
                  },
                  0});
    EXPECT_EQ(DialogRunSelectSector(two, 8730), 2);
    DialogScript({[&](Win* d) { PressCancel(d); }, 0});
    EXPECT_EQ(DialogRunSelectSector(two, 8730), 0);
    ReleaseRef(two);
}

TEST_F(LibraryDialogs, ReturnAndEscapeAnswerOkAndCancelAndEveryDialogIsPicturedInEachLanguage) {
    // The article dialog lists the global master, so it needs rows, and one of them matches the
    // type preselected in pick.
    Article("3RT2015-1BB41", "Maker");
    Article("3RH2911-1HA11", "Maker");
    PStringTable* types = Table({"3RT2015-1BB41"});
    PStringTable* groups = Table({"A Motors", "B Lamps", "C Relays"});
    PStringTable* sectors = Table({"ET Electrical", "FL Fluid"});
    SaveSymbolRecord save{int32_t(SymbolInGroup('B')), ShortStringFrom("Motor")};
    ArtTypesRecord art{types, nullptr};
    NameDialogRecord pick{63, ShortStringFrom("3RT2015-1BB41")};
    // The lambdas hold references to the tables and records above, because both helpers below run
    // the dialogs from this list. The number in each name is the dialog's own, which keeps the
    // picture files apart.
    const ShownDialog runs[] = {
        {"save_symbol_8600", [&] { return DialogRunSaveSymbol(save, 8600); }},
        {"article_types_8650", [&] { return DialogRunArtTypes(art, ShortStringFrom("-K1 Contactor"), 8650); }},
        {"select_article_8660", [&] { return DialogRunSelectArtType(pick, 8660); }},
        {"group_names_8710", [&] { return DialogRunGroupNames(groups, 8710); }},
        {"sector_names_8720", [&] { return DialogRunSectorNames(sectors, 8720); }},
        {"select_sector_8730", [&] { return DialogRunSelectSector(sectors, 8730); }},
    };
    ExpectCancelGivesZero(runs);
    WriteDialogPictures(runs);
    // Released only after both helpers are done, since the dialogs they run still use these
    // tables.
    ReleaseRef(types);
    ReleaseRef(groups);
    ReleaseRef(sectors);
}

// Uses no fixture, because it needs the library closed for one part and a state of its own for the
// other.
TEST(LibraryGroupPopup, LibraryGroupsFollowTheGroupLetterOfTheIdentifier) {
    // Same layout as SymbolInGroup but with a free number, which has to stay within 255 so as not
    // to run into the group byte.
    auto id = [](char group, uint32_t number) {
        return (uint32_t('E') << 24) | (uint32_t('T') << 16) | (uint32_t(uint8_t(group)) << 8) | number;
    };
    struct Case {
        char letter;
        // Letters A to Z give 0 to 25 and the digits go on from there: '1' is 26, so '6' is 31.
        int32_t group;
    } cases[] = {{'A', 0}, {'K', 10}, {'Z', 25}, {'1', 26}, {'6', 31}};
    for (const Case& c : cases) {
        EXPECT_EQ(LibraryGroupOf(id(c.letter, 7)), c.group) << c.letter;
        // Checks the library's answer against the core function as well, so the two cannot drift
        // apart unnoticed.
        EXPECT_EQ(LibraryGroupOf(id(c.letter, 7)), SymbolGroupIndex(id(c.letter, 7))) << c.letter;
    }
    // 255 fills the lowest byte completely, the largest number that could disturb the byte above
    // it.
    EXPECT_EQ(LibraryGroupOf(id('K', 255)), 10) << "the symbol number does not reach the group";

    {
        // The block ends this override before the open library is tested. The holder is declared
        // later and therefore releases its menu first.
        Override<bool> closed(libraryOpen, false);
        MenuHolder groups(LibGroupMenu(290, id('K', 1)));
        ASSERT_NE(groups.menu, nullptr);
        EXPECT_EQ(MenuCountItems(groups.menu), 0) << "no library open: no groups and no mark out of range";
    }
    LibraryState state{};
    LibraryStateInit(state);
    state.groups = RecordArrayCreate(1, 0);
    for (const char* entry : {"A Motors", "B Lamps", "C"})
        PStringTableAppendString(state.groups, ShortStringFrom(entry));
    // Group indices start at 0, so 2 is the entry "C" and the third menu item.
    state.currentGroup = 2;
    {
        // The overrides live in an inner block, so they have ended by the time the groups are
        // released below.
        Override<LibraryState> library(libraryState, state);
        Override<bool> open(libraryOpen, true);
        struct Case {
            const char* what;
            uint32_t symbol;
            std::vector<int> checked;
        } cases[] = {
            {"the symbol's group", id('B', 3), {2}},
            {"no symbol: the library's current group", 0, {3}},
            {"a group the library does not list", id('Z', 3), {}},
        };
        // B has index 1 and marks item 2. Identifier 0 falls back to the current group and marks
        // item 3. Z has index 25, beyond the three groups listed, so nothing is marked.
        for (const Case& c : cases) {
            MenuHolder groups(LibGroupMenu(290, c.symbol));
            ASSERT_EQ(MenuCountItems(groups.menu), 3) << c.what;
            EXPECT_EQ(Title(groups.menu, 1), "A Motors");
            EXPECT_EQ(Checked(groups.menu), c.checked) << c.what;
        }
    }
    LibraryReleaseGroups(state);
}
