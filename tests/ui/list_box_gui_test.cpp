// The list control in a dialog: flexible columns share the spare width, stripes skip hidden rows, a click selects
// and a double click ends the dialog with the row, arrow keys move the selection, the toggling column ticks rows,
// and the open-page dialog lists the project's pages and returns the chosen one (with pictures in three languages).
#include "ui/list_box.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/status.h"
#include "core/ui_languages.h"
#include "platform/dialog.h"
#include "platform/image.h"
#include "platform/win.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/window_shot.h"
#include "ui/dialog_toolkit.h"
#include "ui/page_dialogs.h"
#include "support/test_paths.h"

namespace {

// Owns a three-column list and a dialog showing it. A constructor cannot use the ASSERT macros, so
// a failed dialog is left null and each test checks it before going on.
struct Fixture {
    Fixture(uint32_t flags, int32_t rows) {
        list = ListBoxCreate(FourCC("List"), flags, 20);
        ListBoxSetColumnCount(list, 3);
        ListBoxSetColumn(list, 0, 28, 0x110);
        ListBoxSetColumn(list, 1, 40, 1);
        ListBoxSetColumn(list, 2, 100, 0x201);
        ListBoxSetRowCount(list, rows);
        ListBoxNumberRows(list);
        dialog = DialogCreate(GfxRect{0, 0, 300, 240}, 8120, 8);
        if (dialog) ListBoxBuildViews(WinGetContentView(dialog), GfxRect{20, 20, 260, 160}, list);
    }
    // The dialog ends first and the list after it, as the list is a separate object that ending
    // the dialog does not dispose of.
    ~Fixture() {
        if (dialog) DialogEnd(dialog, 0);
        ListBoxDispose(list);
    }
    // A copy would end the same dialog and dispose of the same list a second time.
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
    ListBox* list;
    Win* dialog = nullptr;
};

WinKeyEvent Key(uint32_t character) {
    WinKeyEvent key;
    key.character = character;
    key.baseCharacter = character;
    return key;
}

// Here row is a line of pixels in the bitmap, not a row of the list.
GfxRGBA8 PixelAt(GfxContext* ctx, int x, int row) {
    return GfxBitmapContextGetPixel(ctx, x, row);
}

} // namespace

TEST(ListBoxView, FlexibleColumnsTakeTheSpareWidth) {
    Fixture f(ListSelect, 3);
    ASSERT_NE(f.dialog, nullptr);
    ListBoxFitColumns(f.list);
    double width = ViewGetFrame(f.list->listView).w;
    EXPECT_EQ(ListBoxGetColumnWidth(f.list, 0), 28);
    // Columns 0 and 1 keep their 28 and 40, together 68, and column 2 takes the rest whatever its
    // own 100 says: a view 260 wide would give it 192. The width is read from the view because it
    // need not equal the frame passed in.
    EXPECT_EQ(ListBoxGetColumnWidth(f.list, 2), int32_t(width) - 68);
}

TEST(ListBoxView, StripesSkipHiddenRows) {
    Fixture f(ListSelect | ListStripes, 4);
    ASSERT_NE(f.dialog, nullptr);
    // Negative words hide a row. With rows 2 and 3 hidden, row 4 moves up to the second place, so
    // tinting by row number instead of by shown position would go wrong here.
    ListBoxSetRow(f.list, 2, -1);
    ListBoxSetRow(f.list, 3, -2);
    WinShow(f.dialog);
    WinProcessEvents();
    GfxContext* ctx = ViewRenderToBitmap(f.list->listView);
    ASSERT_NE(ctx, nullptr);
    // The bitmap may have more pixels than the view has units, so the sample points are scaled. At
    // a scale of 2, the point (150, 30) is read at pixel (300, 60).
    double scale = double(GfxBitmapContextGetWidth(ctx)) / ViewGetFrame(f.list->listView).w;
    GfxRGBA8 first = PixelAt(ctx, int(150 * scale), int(10 * scale));
    // Rows are 20 high and hidden ones take no space, so y = 10 is the middle of row 1 and y = 30
    // the middle of row 4.
    GfxRGBA8 second = PixelAt(ctx, int(150 * scale), int(30 * scale));
    EXPECT_EQ(first.r, 255) << "row 1 is plain";
    EXPECT_LT(second.r, 255) << "row 4, the second shown row, is tinted";
    // The two bounds let the exact tint change, as long as red stays between 231 and 254.
    EXPECT_GT(second.r, 230);
    GfxContextRelease(ctx);
}

TEST(ListBoxView, ClicksKeysAndTicks) {
    Fixture f(ListSelect, 8);
    ASSERT_NE(f.dialog, nullptr);
    // With rows 20 high, y = 45 falls in row 3, which covers 40 to 60.
    ListBoxOnMouseDown(f.list, GfxPoint{60, 45}, 1);
    EXPECT_EQ(f.list->currentRow, 3);
    ListBoxOnKeyDown(f.list, Key(31));
    EXPECT_EQ(f.list->currentRow, 4) << "down arrow";
    ListBoxOnKeyDown(f.list, Key(4));
    EXPECT_EQ(f.list->currentRow, 8) << "End";
    ListBoxOnKeyDown(f.list, Key(31));
    EXPECT_EQ(f.list->currentRow, 8) << "not past the last row";
    ListBoxOnKeyDown(f.list, Key(1));
    ListBoxOnKeyDown(f.list, Key(30));
    EXPECT_EQ(f.list->currentRow, 1) << "Home, and not above the first row";

    // Without ListSelect a click can only tick. The point (10, 25) is column 0 of row 2, and (50,
    // 25) is column 1 of the same row, where a second toggle would have removed the tick.
    Fixture ticks(0, 3);
    ASSERT_NE(ticks.dialog, nullptr);
    ListBoxOnMouseDown(ticks.list, GfxPoint{10, 25}, 1);
    EXPECT_NE(ListBoxMarkRow(ticks.list, 2, 1), 0) << "the toggling column ticks the row";
    ListBoxOnMouseDown(ticks.list, GfxPoint{50, 25}, 1);
    EXPECT_NE(ListBoxMarkRow(ticks.list, 2, 1), 0) << "a text column does not";
    EXPECT_EQ(ticks.list->currentRow, 0) << "lists without selection select nothing";
    ListBoxOnKeyDown(ticks.list, [] {
        WinKeyEvent k = Key('a');
        k.modifiers = WinModCommand;
        return k;
    }());
    // Only row 2 is still ticked; had Command-A worked, the count up to row 3 would be 3.
    EXPECT_EQ(ListBoxMarkOrdinal(ticks.list, 3), 1) << "Command-A marks only with ListMarkAll";
}

TEST(ListBoxView, ADoubleClickEndsTheDialogWithTheRow) {
    ListBox* list = ListBoxCreate(FourCC("List"), ListSelect, 20);
    ListBoxSetColumnCount(list, 1);
    ListBoxSetColumn(list, 0, 200, 0x201);
    ListBoxSetRowCount(list, 5);
    ListBoxNumberRows(list);
    Win* dialog = DialogCreate(GfxRect{0, 0, 300, 240}, 8120, 8);
    ASSERT_NE(dialog, nullptr);
    ListBoxBuildViews(WinGetContentView(dialog), GfxRect{20, 20, 260, 160}, list);
    // The click is queued before DialogRun, which does not return until the dialog has ended. The
    // y of 65 lies in row 4, and the click count of 2 makes it a double click that ends the dialog
    // with that row.
    DialogScript({[list](Win*) { ListBoxOnMouseDown(list, GfxPoint{30, 65}, 2); }, 0});
    EXPECT_EQ(DialogRun(dialog), 4);
    ListBoxDispose(list);
}

// Adds pages 3, 1 and 12 in that order, so the order of indexes_ differs from the order by number
// and a list that was not sorted would give other rows.
class OpenPage : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        for (int16_t n : {3, 1, 12})
            indexes_.push_back(AddPage(n));
    }
    std::vector<uint32_t> indexes_;
    // Sets the first interface language to English for these tests, so they do not depend on the
    // language in force before.
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
};

TEST_F(OpenPage, ThePagesAreListedInNumberOrderAndTheChosenOneReturned) {
    // The record comes in with page 3 preset. Pressing the default button without touching the
    // list must therefore return that page's row and leave its index in place.
    OpenPageRecord record{0, 0, int32_t(indexes_[0])};
    DialogScript({[&](Win* d) { ControlClick(WinGetDefaultButton(d)); }, 0});
    int row = DialogRunOpenPage(record, 8120);
    EXPECT_EQ(row, 2) << "page 3 is the second of 1, 3, 12";
    EXPECT_EQ(record.pageIndex, int32_t(indexes_[0]));
    EXPECT_FALSE(ListBoxCellText) << "the hook is taken away with the list";

    // Cancelling is not neutral for the record: pageIndex still holds page 3 on entry and is 0
    // afterwards, so a caller that needs the old value has to keep it.
    DialogScript({[](Win* d) { ControlClick(WinGetCancelButton(d)); }, 0});
    EXPECT_EQ(DialogRunOpenPage(record, 8120), 0);
    EXPECT_EQ(record.pageIndex, 0) << "row 0 gives no page";
}

TEST_F(OpenPage, IsPicturedInEachLanguage) {
    std::filesystem::path folder = std::filesystem::path(TestBinaryDir()) / "artifacts" / "dialogs";
    std::filesystem::create_directories(folder);
    struct Language {
        const char* name;
        uint16_t code;
    } languages[] = {{"de", kLanguageGerman}, {"en", kLanguageEnglish}, {"fr", kLanguageFrench}};
    for (const Language& language : languages) {
        Override<uint16_t> ui(UILanguages[0], language.code);
        OpenPageRecord record{0, 0, int32_t(indexes_[2])};
        std::string path = (folder / (std::string("page_open_8120_") + language.name + ".png")).string();
        bool written = false;
        // The script runs inside DialogRunOpenPage and writes to path and written by reference, so
        // both must outlive that call. The button is clicked last because it ends the dialog, and
        // the picture has to be taken while the window is still there.
        DialogScript({[&](Win* d) {
                          WinShow(d);
                          for (int i = 0; i < 5; ++i)
                              WinProcessEvents();
                          written = WriteWindowPNG(d, path);
                          ControlClick(WinGetDefaultButton(d));
                      },
                      0});
        // Page 12 is the last of 1, 3, 12, so its preset row 3 comes back in every language.
        EXPECT_EQ(DialogRunOpenPage(record, 8120), 3);
        EXPECT_TRUE(written) << path;
    }
}
