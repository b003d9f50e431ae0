// The page index of the real program under real input: the Zarvo program runs as a separate process on the test's X
// server with a window manager, and each case reaches it only through synthesized pointer and key input, checking the
// effect on what the screen shows. The project has two pages that differ in every column; points are relative to
// the client area of the window they are sent to and follow the layout of the English interface.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/real_program.h"
#include "support/test_paths.h"
#include "support/x_input.h"

namespace {

using namespace xinput;

// The schematic window: the Window menu with its Pages List item, the toolbar's Pages List button (591).
constexpr Point kWindowMenu{450, 12}, kPagesListItem{478, 138}, kPagesListButton{620, 55};
constexpr Rect kPageCells{430, 36, 200, 28};

// The page index: the toolbar with Delete Pages and Print Pages (enabled while a page is marked), and the table,
// whose rows are 21 high from y 121. Columns: the marks, the page numbers, then the page's own cells.
constexpr Rect kMarkedPageButtons{220, 28, 150, 48};
constexpr int kRowTop = 121, kRowHeight = 21;
constexpr int kMarkX = 10, kPageX = 47, kTitle1X = 650;
// A row's cells from the Index column on, short of the scroll bar of a window on a 1280-pixel screen.
constexpr int kCellsFrom = 80, kCellsWidth = 1000;
// The find bar, when shown, lies above the table and moves the rows down by its height; its find field.
constexpr int kFindBarHeight = 26, kFindFieldLeft = 30, kFindFieldTop = 110, kFindFieldWidth = 190;

Rect MarkCell(int row) {
    return {1, kRowTop + kRowHeight * (row - 1) + 1, 18, kRowHeight - 3};
}
Rect PageCells(int row) {
    return {kCellsFrom, kRowTop + kRowHeight * (row - 1) + 1, kCellsWidth, kRowHeight - 3};
}
Rect Title1Cell(int row) {
    return {540, kRowTop + kRowHeight * (row - 1) + 1, 230, kRowHeight - 3};
}
Point At(int x, int row) {
    return {x, kRowTop + kRowHeight * (row - 1) + kRowHeight / 2};
}

bool Same(const Image& a, const Image& b) {
    return !a.Empty() && DifferingPixels(a, b) == 0;
}

class PageIndexRealInput : public RealProgramTest<> {
protected:
    void SetUp() override {
        project_ = tmp_ / "two_pages.vrf";
        CopySampleProject(project_, true);
        ASSERT_NO_FATAL_FAILURE(StartProgram(project_, "two_pages.vrf", schematic_));
        pageView_ = SchematicLayoutOf(x_, schematic_).pageView;
        ASSERT_FALSE(x_.WaitForStill(schematic_, pageView_).Empty());
        ASSERT_FALSE(x_.WaitForStill(schematic_, kPageCells).Empty());
    }

    void TearDown() override {
        if (index_) x_.Grab(index_).WritePNG(ScreenshotPath(Shot("end")));
        StopProgram();
    }

    static std::string Shot(const std::string& what) {
        return std::string("page_index_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
               what + ".png";
    }

    bool WaitToShow(XWindow window, const Rect& part, const Image& expected) {
        if (WaitUntil([&] { return Same(x_.Grab(window, part), expected); })) return true;
        static int failures = 0;
        std::string name = "mismatch" + std::to_string(++failures);
        expected.WritePNG(ScreenshotPath(Shot(name + "_expected")));
        x_.Grab(window, part).WritePNG(ScreenshotPath(Shot(name + "_shown")));
        return false;
    }

    // Opens the page index with the Window menu's Pages List item.
    XWindow OpenFromMenu() {
        std::vector<XWindow> known = x_.WindowsOf(program_->Pid());
        if (!x_.ChooseFromMenu(schematic_, kWindowMenu, kPagesListItem)) return 0;
        return x_.WaitForNewWindow(program_->Pid(), known);
    }

    // The page index open and drawn, the pointer resting over its empty rows.
    void OpenIndex() {
        index_ = OpenFromMenu();
        ASSERT_NE(index_, 0u) << "the page index did not open";
        x_.MoveTo(index_, At(kTitle1X, 20));
        Rect frame = x_.Frame(index_);
        ASSERT_FALSE(x_.WaitForStill(index_, {0, 0, frame.w, std::min(frame.h, 300)}).Empty());
    }

    std::string project_;
    XWindow schematic_ = 0, index_ = 0;
    // The page view as the window lies on the screen.
    Rect pageView_;
};

} // namespace

// The Window menu's Pages List item and the toolbar's Pages List button open the page index; with the index open,
// the button brings that window forward and opens no second one.
TEST_F(PageIndexRealInput, TheWindowMenuAndTheToolbarButtonOpenTheIndex) {
    std::vector<XWindow> before = x_.WindowsOf(program_->Pid());
    x_.Click(schematic_, kPagesListButton);
    index_ = x_.WaitForNewWindow(program_->Pid(), before);
    ASSERT_NE(index_, 0u) << "button 591 did not open the page index";
    EXPECT_EQ(x_.WaitForTitle(index_, "two_pages.vrf"), "Pages List of \u201Ctwo_pages.vrf\u201D");
    Image rows = x_.WaitForStill(index_, PageCells(1));
    ASSERT_FALSE(rows.Empty());
    x_.Grab(index_).WritePNG(ScreenshotPath(Shot("button")));

    size_t windows = x_.WindowsOf(program_->Pid()).size();
    x_.Click(schematic_, kPagesListButton);
    EXPECT_TRUE(WaitToShow(index_, PageCells(1), rows)) << "the index shows its rows";
    EXPECT_EQ(x_.WindowsOf(program_->Pid()).size(), windows) << "no second page index";
    EXPECT_TRUE(x_.Viewable(index_));
}

TEST_F(PageIndexRealInput, TheWindowMenuOpensTheIndex) {
    OpenIndex();
    EXPECT_EQ(x_.WaitForTitle(index_, "two_pages.vrf"), "Pages List of \u201Ctwo_pages.vrf\u201D");
    x_.Grab(index_).WritePNG(ScreenshotPath(Shot("menu")));
}

// A click in the mark column marks the page (a check mark, and Delete Pages and Print Pages come on), a second one
// takes the mark back; a drag down the column marks every page it passes.
TEST_F(PageIndexRealInput, ClicksAndADragInTheMarkColumnMarkPages) {
    OpenIndex();
    Image unmarked1 = x_.Grab(index_, MarkCell(1)), unmarked2 = x_.Grab(index_, MarkCell(2));
    Image buttonsOff = x_.Grab(index_, kMarkedPageButtons);

    x_.Click(index_, At(kMarkX, 1));
    Image marked1 = x_.WaitForChange(index_, MarkCell(1), unmarked1);
    ASSERT_FALSE(marked1.Empty()) << "no mark on page 1";
    Image buttonsOn = x_.WaitForChange(index_, kMarkedPageButtons, buttonsOff);
    EXPECT_FALSE(buttonsOn.Empty()) << "Delete Pages and Print Pages stay off";
    EXPECT_TRUE(Same(x_.Grab(index_, MarkCell(2)), unmarked2)) << "page 2 is marked too";
    x_.MoveTo(index_, At(kTitle1X, 20));
    x_.Grab(index_).WritePNG(ScreenshotPath(Shot("one_marked")));

    x_.Click(index_, At(kMarkX, 1));
    EXPECT_TRUE(WaitToShow(index_, MarkCell(1), unmarked1)) << "the second click leaves the mark";
    EXPECT_TRUE(WaitToShow(index_, kMarkedPageButtons, buttonsOff));

    x_.Drag(index_, At(kMarkX, 1), At(kMarkX, 2));
    EXPECT_TRUE(WaitToShow(index_, MarkCell(1), marked1)) << "the drag marks page 1";
    EXPECT_FALSE(x_.WaitForChange(index_, MarkCell(2), unmarked2).Empty()) << "the drag marks page 2";
    EXPECT_TRUE(WaitToShow(index_, kMarkedPageButtons, buttonsOn));
    x_.MoveTo(index_, At(kTitle1X, 20));
    x_.Grab(index_).WritePNG(ScreenshotPath(Shot("two_marked")));
}

// Typing into page 2's first title gives it the text of page 1's: the two cells then look alike, where they differed.
TEST_F(PageIndexRealInput, ATitleTypedIntoItsCellIsShown) {
    OpenIndex();
    Image title1 = x_.Grab(index_, Title1Cell(1)), title2 = x_.Grab(index_, Title1Cell(2));
    ASSERT_NE(DifferingPixels(title1, title2), 0) << "page 2 has another first title";
    x_.Click(index_, At(kTitle1X, 2));
    // The editor opens over the cell with its caret (which blinks: the cell need not stand still).
    ASSERT_TRUE(WaitUntil([&] { return DifferingPixels(x_.Grab(index_, Title1Cell(2)), title2) > 0; }))
        << "no editor opened on the cell";
    x_.Grab(index_).WritePNG(ScreenshotPath(Shot("editing")));
    // The keys go where the focus is: the window manager may give it to the index only some time after the click.
    ASSERT_TRUE(x_.WaitForFocus(index_));
    for (const char* key : {"T", "i", "t", "l", "e", "space", "0"})
        x_.Key(key, std::string(key) == "T" ? std::vector<std::string>{"Shift_L"} : std::vector<std::string>{});
    x_.Key("Return");
    x_.MoveTo(index_, At(kTitle1X, 20));
    EXPECT_TRUE(WaitToShow(index_, Title1Cell(2), title1)) << "page 2's first title is not \"Title 0\"";
    x_.Grab(index_).WritePNG(ScreenshotPath(Shot("typed")));
}

// Page 2 dragged by its number from row 2 to row 3 becomes page 3: row 3 shows what row 2 showed and row 2 is empty.
TEST_F(PageIndexRealInput, AMarkedPageDraggedToAnotherRowTakesItsNumber) {
    OpenIndex();
    Image row2 = x_.Grab(index_, PageCells(2)), empty = x_.Grab(index_, PageCells(4));
    ASSERT_NE(DifferingPixels(row2, empty), 0);
    Image marks = x_.Grab(index_, MarkCell(2));
    x_.Click(index_, At(kMarkX, 2));
    ASSERT_FALSE(x_.WaitForChange(index_, MarkCell(2), marks).Empty()) << "page 2 is not marked";

    // The program takes the drop where the pointer is when it sees the release: the pointer stays at row 3 until
    // the page has moved.
    x_.Drag(index_, At(kPageX, 2), At(kPageX, 3), 12);
    EXPECT_TRUE(WaitToShow(index_, PageCells(3), row2)) << "row 3 does not show the moved page";
    EXPECT_TRUE(WaitToShow(index_, PageCells(2), empty)) << "row 2 is not empty";
    x_.MoveTo(index_, At(kTitle1X, 20));
    x_.Grab(index_).WritePNG(ScreenshotPath(Shot("moved")));
}

// The Edit menu's find keys reach the page index: Command-Option-F (Control and Alt here) shows the find bar above
// the rows, which move down by its height; Command-G finds the word typed into its find field while the field is
// still open; the first key again hides the bar.
TEST_F(PageIndexRealInput, TheFindKeysShowTheBarAndFindTheTypedWord) {
    OpenIndex();
    ASSERT_TRUE(x_.WaitForFocus(index_)) << "the page index did not get the keyboard focus";
    Image rows = x_.WaitForStill(index_, PageCells(1));
    ASSERT_FALSE(rows.Empty());
    x_.Key("f", {"Control_L", "Alt_L"});
    Image moved = x_.WaitForChange(index_, PageCells(1), rows);
    ASSERT_FALSE(moved.Empty()) << "the key did not show the find bar\n" << program_->Errors();
    x_.MoveTo(index_, At(kTitle1X, 20));
    Rect frame = x_.Frame(index_);
    x_.WaitForStill(index_, {0, 0, frame.w, std::min(frame.h, 300)});
    x_.Grab(index_).WritePNG(ScreenshotPath(Shot("find_bar")));

    // A word typed into the find field, then Command-G (Control here), with the field still open: Find Next selects
    // the word in page 2's location cell.
    Rect findField{kFindFieldLeft, kFindFieldTop, kFindFieldWidth, 15};
    Image closedField = x_.Grab(index_, findField);
    x_.Click(index_, {kFindFieldLeft + kFindFieldWidth / 2, kFindFieldTop + 7});
    ASSERT_FALSE(x_.WaitForChange(index_, findField, closedField).Empty()) << "the find field did not open";
    ASSERT_TRUE(x_.WaitForFocus(index_));
    for (const char* key : {"C", "a", "b", "i", "n", "e", "t"})
        x_.Key(key, std::string(key) == "C" ? std::vector<std::string>{"Shift_L"} : std::vector<std::string>{});
    x_.Grab(index_).WritePNG(ScreenshotPath(Shot("typed")));
    Rect row2 = PageCells(2);
    row2.y += kFindBarHeight;
    Image unfound = x_.WaitForStill(index_, row2);
    x_.Key("g", {"Control_L"});
    Image found = x_.WaitForChange(index_, row2, unfound);
    EXPECT_FALSE(found.Empty()) << "Command-G did not find the word in page 2's row";
    x_.Grab(index_).WritePNG(ScreenshotPath(Shot("found")));

    x_.Key("f", {"Control_L", "Alt_L"});
    EXPECT_TRUE(WaitToShow(index_, PageCells(1), rows)) << "the key did not hide the find bar";
}
