// The cabinet window's rail panel under real input: the window runs in the test's own process and gets real pointer
// and key events through the XTest extension. A drag over two devices in the panel selects them and draws them
// selected; a click in the table below drops the panel's selection and redraws the panel as it was; a click inside
// the selection keeps it and a click elsewhere in the panel makes an insertion point there; the left arrow collapses
// a selection to its left end; choosing the list again from the tool bar's pop-up drops the
// selection. Screenshots of the window before and after
// each click go to the build folder's screenshots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/project_lists.h"
#include "core/system_helpers.h"
#include "core/ui_languages.h"
#include "core/window_kinds.h"
#include "list_real_input_testutil.h"
#include "lists/cabinet_window.h"
#include "lists/list_cells.h"
#include "lists/list_window.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "platform/win_internal.h"
#include "shell/preferences.h"
#include "support/cabinet_page.h"
#include "support/list_columns.h"
#include "support/overrides.h"
#include "support/x_input.h"
#include "ui/item_bar.h"

namespace {

using xinput::Image;
using xinput::XWindow;

class CabinetClickRealInput : public CabinetPageTest {
protected:
    void SetUp() override {
        CabinetPageTest::SetUp();
        PrfSetDefaults(prf);
        EditionSet(Edition::Zarvo);
        ASSERT_TRUE(x_.Ready()) << "no X server with the XTest extension on DISPLAY";
        // One window manager for the suite: one started anew for each case takes in a window mapped before it only
        // later. It must come before the process's first window (scripts/test runs each case in a process of its
        // own): a window of a process that met no window manager is not found among the managed ones.
        if (!wm_) wm_ = std::make_unique<xinput::WindowManager>(x_);
        ASSERT_TRUE(wm_->Running());
        // Two devices, a third behind a space.
        for (uint32_t e : {Device("45", "30"), Device("45", "30"), 0u, Device("45", "30")})
            CabAppendEntry(listOffset, e);
    }
    void TearDown() override {
        listinput::PointerToScreenMiddle(x_, xw_);
        if (Win* w = ListWindowOfKind(kWindowCabinet)) ListCloseWindow(w);
        for (int i = 0; i < 5; ++i)
            WinProcessEvents();
        EditionSet(edition_);
        CabinetPageTest::TearDown();
    }

    bool PumpUntil(const std::function<bool()>& condition) { return listinput::PumpUntil(condition); }
    // Opens the cabinet window and waits until it is shown, in front and with the keyboard focus.
    void Open(int32_t rows = 4) {
        win_ = ListOpenWindow(kWindowCabinet);
        ASSERT_NE(win_, nullptr);
        r_ = ListRecordOf(win_);
        ASSERT_NE(r_, nullptr);
        ASSERT_EQ(r_->rowCount, rows);
        std::string title = WinGetTitle(win_);
        bool shown = listinput::WaitForWindowInFront(x_, win_, xw_);
        ASSERT_TRUE(shown) << "the cabinet window did not come to the front with the focus: " << title << " " << xw_
                           << " " << (xw_ && x_.Viewable(xw_)) << (xw_ && x_.Managed(xw_)) << WinIsActive(win_)
                           << (xw_ && x_.HasFocus(xw_)) << " " << x_.WindowsOf(getpid()).size();
        FloatRect panel = ListPanelRect(r_);
        // The panel without its scroll bar at the bottom.
        xinput::Point corner = At({panel.x, panel.y});
        panel_ = {corner.x, corner.y, int(panel.w), int(panel.h) - 16};
        ASSERT_GT(panel_.w, 200);
        ASSERT_GT(panel_.h, 100);
    }
    // A content-view point of the window as a point of its X window's client area.
    xinput::Point At(FloatPoint p) {
        int x = 0, y = 0;
        gtk_widget_translate_coordinates(win_->content->widget, win_->window, int(p.x), int(p.y), &x, &y);
        return {x, y};
    }
    // A point on the rail: left of entry n's middle by `dx`.
    xinput::Point Rail(int32_t n, float dx) {
        FloatPoint p = CabPreviewPoint(r_, n);
        return At({p.x - dx, p.y});
    }
    // A point on a row of the table, in its "Denotation" column.
    xinput::Point Table() {
        FloatRect table = ListTableArea(r_);
        return At({table.x + 200, table.y + 50});
    }
    // The panel once it stands still (two grabs alike while the program's events are handled).
    Image Panel() {
        Image last;
        PumpUntil([&] {
            Image now = x_.Grab(xw_, panel_);
            bool still = !last.Empty() && xinput::DifferingPixels(now, last) == 0;
            last = now;
            return still;
        });
        return last;
    }
    // The panel once it has changed from `before` (its redraw can come some events after the change) and stands
    // still.
    Image PanelChangedFrom(const Image& before) {
        PumpUntil([&] { return xinput::DifferingPixels(x_.Grab(xw_, panel_), before) != 0; });
        return Panel();
    }
    // Waits until the panel shows the image.
    bool PanelShows(const Image& expected) {
        return PumpUntil([&] { return xinput::DifferingPixels(x_.Grab(xw_, panel_), expected) == 0; });
    }
    bool Selection(int32_t first, int32_t count) {
        return PumpUntil([&] { return CabSelectionFirst(r_) == first && CabSelectionCount(r_) == count; });
    }
    std::string Where() const {
        return std::to_string(CabSelectionFirst(r_)) + " " + std::to_string(CabSelectionCount(r_));
    }
    void Shot(const std::string& what) {
        WinProcessEvents();
        x_.Grab(xw_).WritePNG(xinput::ScreenshotPath("cabinet_click_real_input_" + what + ".png"));
    }
    // Drags over the first two devices: selects entries 1 and 2.
    void SelectTwo() {
        x_.Drag(xw_, Rail(1, 20), Rail(3, 4));
        ASSERT_TRUE(Selection(1, 2)) << Where();
    }

    Edition edition_ = EditionCurrent();
    Override<PrfRecord> prefs_{prf};
    Override<uint16_t> language_{UILanguages[0], kLanguageEnglish};
    static void TearDownTestSuite() { wm_.reset(); }

    xinput::XSession x_;
    static inline std::unique_ptr<xinput::WindowManager> wm_;
    Win* win_ = nullptr;
    ListWindowRecord* r_ = nullptr;
    XWindow xw_ = 0;
    xinput::Rect panel_;
};

// A click in the table drops the panel's selection, and the panel is drawn again without it.
TEST_F(CabinetClickRealInput, AClickInTheTableClearsThePanelSelection) {
    ASSERT_NO_FATAL_FAILURE(Open());
    Image none = Panel();
    ASSERT_FALSE(none.Empty());
    Shot("before_drag");

    ASSERT_NO_FATAL_FAILURE(SelectTwo());
    Image selected = PanelChangedFrom(none);
    EXPECT_GT(xinput::DifferingPixels(selected, none), 0) << "the two devices are not drawn selected";
    Shot("two_selected");

    x_.Click(xw_, Table());
    EXPECT_TRUE(Selection(0, 0)) << "the table click kept the panel selection " << Where();
    EXPECT_TRUE(PanelShows(none)) << "the panel still shows the selection";
    Shot("after_table_click");

    // The preview's keys no longer act on the old selection: Space inserts nothing.
    std::vector<uint32_t> entries;
    for (int32_t j = 1; j <= int32_t(CabGetWord(listOffset)); ++j)
        entries.push_back(*CabGetEntryPtr(listOffset, j));
    x_.Key("space");
    EXPECT_TRUE(PanelShows(none));
    EXPECT_EQ(CabGetWord(listOffset), entries.size()) << "Space inserted a space after the table click";
}

// Clicks inside the panel: one inside the selection keeps it, one elsewhere makes an insertion point there.
TEST_F(CabinetClickRealInput, AClickInThePanelKeepsOrMovesTheSelection) {
    ASSERT_NO_FATAL_FAILURE(Open());
    Image none = Panel();
    ASSERT_NO_FATAL_FAILURE(SelectTwo());
    Image selected = PanelChangedFrom(none);

    // A click in the panel clears the table's selection before the panel takes it: that shows the click was handled
    // (to its release, within the same event). The panel's selection and its drawing stay as they were.
    r_->selection[0] = r_->selection[1] = 1;
    r_->selection[2] = r_->selection[3] = 1;
    x_.Click(xw_, Rail(1, 0));
    ASSERT_TRUE(PumpUntil([&] { return r_->selection[2] < 1; })) << "the click in the panel was not handled";
    Image kept = Panel();
    EXPECT_EQ(CabSelectionFirst(r_), 1);
    EXPECT_EQ(CabSelectionCount(r_), 2);
    EXPECT_EQ(xinput::DifferingPixels(kept, selected), 0) << "a click inside the selection changed its drawing";
    Shot("click_inside_selection");

    // In front of the third device, behind the space.
    x_.Click(xw_, Rail(4, 4));
    EXPECT_TRUE(Selection(4, 0)) << Where();
    Image insertion = PanelChangedFrom(selected);
    EXPECT_GT(xinput::DifferingPixels(insertion, none), 0) << "no insertion mark";
    EXPECT_GT(xinput::DifferingPixels(insertion, selected), 0) << "the devices are still drawn selected";
    Shot("click_in_panel");
}

// The left arrow collapses the selection to an insertion point at its left end; choosing the list again from
// the tool bar's pop-up clears it.
TEST_F(CabinetClickRealInput, TheLeftArrowAndChoosingTheListAgainChangeTheSelection) {
    ASSERT_NO_FATAL_FAILURE(Open());
    Image none = Panel();
    ASSERT_NO_FATAL_FAILURE(SelectTwo());
    Image selected = PanelChangedFrom(none);

    x_.Key("Left");
    EXPECT_TRUE(Selection(1, 0)) << Where();
    Image collapsed = PanelChangedFrom(selected);
    EXPECT_GT(xinput::DifferingPixels(collapsed, selected), 0) << "the devices are still drawn selected";
    EXPECT_GT(xinput::DifferingPixels(collapsed, none), 0) << "no insertion mark";
    Shot("left_arrow");

    ASSERT_NO_FATAL_FAILURE(SelectTwo());
    EXPECT_TRUE(PanelShows(selected));
    // The list is chosen again from the tool bar's list pop-up: a real click on the pop-up cell (a click outside the
    // panel), the menu's answer scripted.
    FloatRect cell{};
    ItemBarFindItemRect(r_->toolBar, 526, cell);
    ASSERT_GT(cell.w, 0);
    FloatRect bar = ListToolbarRect(r_);
    MenuScriptPopUp({{1}, {}});
    x_.Click(xw_, At({bar.x + cell.x + cell.w / 2, bar.y + cell.y + cell.h / 2}));
    EXPECT_TRUE(PumpUntil([] { return MenuScriptedPopUpsLeft() == 0; })) << "the list pop-up did not open";
    EXPECT_TRUE(Selection(0, 0)) << Where();
    EXPECT_TRUE(PanelShows(none)) << "the panel still shows the selection";
    Shot("list_chosen_again");
}

// The cursor follows the pointer over the window's parts: the pointing hand over a row number and over a tool-bar
// button, the left-right resize cursor on a column header's divider, the arrow over the table's cells and the
// status box.
TEST_F(CabinetClickRealInput, TheCursorFollowsThePointerOverRowNumbersBarsAndDividers) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const FloatRect t = ListTableFrame(r_);
    FloatRect button{};
    ItemBarFindItemRect(r_->toolBar, 544, button);
    ASSERT_GT(button.w, 0);
    FloatRect column{};
    ItemBarGetItemRect(r_->header, ListColumnItem(r_->header, 2), column);
    ASSERT_GT(column.w, 0);
    const FloatRect status = ListStatusRect(r_);
    const float h = float(r_->rowHeight);
    ASSERT_GE(t.h, 3 * h);
    // The second row selected: the table shows the open hand over its cells.
    r_->selection[0] = r_->selection[2] = 2;
    r_->selection[1] = 1;
    r_->selection[3] = ItemBarCount(r_->header);
    struct Step {
        const char* what;
        FloatPoint at;
        int32_t cursor;
    } steps[] = {
        {"a cell of the table", {t.x + 200, t.y + 5}, 0},
        {"the first row's number", {20, t.y + 5}, 10},
        {"a cell of the selected row", {t.x + 200, t.y + 1.5f * h}, 9},
        {"a cell again", {t.x + 200, t.y + 2.5f * h}, 0},
        {"the divider right of the designation column", {column.x + column.w + 2, column.y + column.h / 2}, 17},
        {"a tool-bar button", {button.x + button.w / 2, button.y + button.h / 2}, 10},
        {"the status box", {status.x + 60, status.y + 8}, 0},
    };
    for (const Step& step : steps) {
        // Two moves, as a hand makes: the toolkit holds a lone move back that came with the pointer's crossing into
        // another view until the next event arrives.
        xinput::Point at = At(step.at);
        x_.MoveTo(xw_, {at.x - 1, at.y});
        x_.MoveTo(xw_, at);
        EXPECT_TRUE(xinput::WaitUntil(
            [&] {
                WinProcessEvents();
                return CurrentCursorId == step.cursor;
            },
            xinput::Millis(5000)))
            << step.what << ": the cursor is " << CurrentCursorId << ", not " << step.cursor;
    }
    // With another window in front the list takes no click on its buttons and dividers: the pointer shows the arrow
    // over every part of it.
    WinOptions options;
    options.content = {1100, 860, 120, 90};
    options.menuBar = false;
    options.title = "other window";
    Win* other = WinCreate(options);
    ASSERT_NE(other, nullptr);
    WinShow(other);
    WinSelect(other);
    ASSERT_TRUE(PumpUntil([&] { return WinIsActive(other) && !WinIsActive(win_); })) << "the other window in front";
    for (const Step& step : steps) {
        if (step.cursor == 0) continue;
        SetProgramCursor(step.cursor); // as the active window left it; the move over the inactive one resets it
        xinput::Point at = At(step.at);
        x_.MoveTo(xw_, {at.x - 1, at.y});
        x_.MoveTo(xw_, at);
        EXPECT_TRUE(xinput::WaitUntil(
            [&] {
                WinProcessEvents();
                return CurrentCursorId == 0;
            },
            xinput::Millis(5000)))
            << step.what << " in the inactive window: the cursor is " << CurrentCursorId << ", not the arrow";
    }
    WinDispose(other);
}

} // namespace

// Scrolled by the wheel, the row-number column numbers the rows beside it: the row shown first then carries the
// number that the row position as many rows further down carried before, and what the screen shows is what a whole
// redraw of the window shows.
TEST_F(CabinetClickRealInput, TheRowNumbersFollowTheRowsWhenTheTableScrolls) {
    for (int i = 0; i < 40; ++i)
        CabAppendEntry(listOffset, Device("45", "30"));
    ASSERT_NO_FATAL_FAILURE(Open(44));
    const int32_t shown = ListVisibleRows(r_);
    ASSERT_GE(shown, 6);
    // The inside of the row-number cell at a position of the table (1 the top row shown), without its lines.
    auto cell = [&](int32_t position) {
        FloatRect c = ListRowNumberRect(r_, position - r_->verticalOrigin);
        xinput::Point corner = At({c.x + 2, c.y + 1});
        return xinput::Rect{corner.x, corner.y, int(c.w) - 4, int(c.h) - 2};
    };
    auto cells = [&] {
        std::vector<Image> out;
        for (int32_t position = 1; position <= shown; ++position)
            out.push_back(x_.Grab(xw_, cell(position)));
        return out;
    };
    // The column once it stands still.
    auto still = [&] {
        std::vector<Image> last;
        PumpUntil([&] {
            std::vector<Image> now = cells();
            bool same = last.size() == now.size();
            for (size_t i = 0; same && i < now.size(); ++i)
                same = xinput::DifferingPixels(now[i], last[i]) == 0;
            last = now;
            return same;
        });
        return last;
    };
    const std::vector<Image> before = still();
    Shot("row_numbers_top");

    x_.Wheel(xw_, Table(), 2);
    ASSERT_TRUE(PumpUntil([&] { return r_->verticalOrigin < 0; })) << "the wheel did not scroll the table";
    const std::vector<Image> after = still();
    Shot("row_numbers_scrolled");
    const int32_t by = -r_->verticalOrigin;
    ASSERT_LT(by, shown);
    EXPECT_GT(xinput::DifferingPixels(after[0], before[0]), 0) << "the top row still shows number 1";
    for (int32_t position = 1; position + by <= shown; ++position)
        EXPECT_EQ(xinput::DifferingPixels(after[size_t(position - 1)], before[size_t(position - 1 + by)]), 0)
            << "the row at position " << position << " does not show number " << position + by;

    // The whole window drawn again shows the same numbers.
    ViewInvalidate(r_->contentView);
    if (r_->tableView) ViewInvalidate(r_->tableView);
    const std::vector<Image> redrawn = still();
    for (size_t i = 0; i < redrawn.size(); ++i)
        EXPECT_EQ(xinput::DifferingPixels(redrawn[i], after[i]), 0) << "position " << i + 1;
}
