// Going to another page of the sample project in the program's own schematic window: the toolbar's page cells, its
// page pop-up, the swap with the page shown before and the thumbnail column, through the page showing that the
// program's start-up installs; what the window shows afterwards, and the beep where no page is to go to.
#include <gtest/gtest.h>

#include <vector>

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/window_layer.h"
#include "core/window_parts.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "project_window_testutil.h"
#include "shell/graphic_window_bars.h"
#include "shell/page_actions.h"
#include "shell/page_thumbnails.h"
#include "ui/item_bar.h"

namespace {

// The toolbar's page cells.
constexpr int32_t kFirstPage = 134, kPreviousPage = 135, kSwapPage = 136, kNextPage = 137, kLastPage = 138;
constexpr int32_t kPagePopUp = 139;

class PageNavigation : public ProjectWindowTest {
protected:
    void SetUp() override {
        ProjectWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        w = GraphicWindowRecordOf(ProjectWindow);
        ASSERT_NE(w, nullptr);
        // The sample's pages 1 and 2, and a page 9 added as Page > New adds it: the numbers in use have a gap.
        PageNewCommand(ProjectWindow, PageNewAnswer{true, 9, 0});
        ASSERT_EQ(Pages(), (std::vector<int32_t>{1, 2, 9}));
        ASSERT_EQ(Number(), 9) << "the new page is shown";
    }
    // The page number the window shows.
    int32_t Number() const { return WindowGetPageNumber(ProjectWindow); }
    // A click on the toolbar item with that id, released where it was pressed.
    void ClickToolbar(int32_t id, float dx = 10) {
        FloatRect frame{};
        for (int32_t i = 1; i <= ItemBarCount(w->toolBar); ++i)
            if (ItemBarGetItemId(w->toolBar, i) == id) ItemBarGetItemRect(w->toolBar, i, frame);
        ASSERT_GT(frame.w, 0) << "no toolbar item " << id;
        const GfxPoint at{frame.x + dx, frame.y + frame.h / 2};
        WinScriptTracking({WinTrackStep{WinTrackMouseUp, at}});
        SchematicToolbarClick(w, float(at.x), float(at.y), 0);
        WinScriptTracking({});
    }

    GraphicWindowRecord* w = nullptr;
};

} // namespace

TEST_F(PageNavigation, ThePageCellsAndThePopUpShowTheirPageAndBeepWhereThereIsNone) {
    struct Step {
        const char* what;
        int32_t id;
        int32_t shown;
        bool beeps;
    } steps[] = {
        {"next on the last page", kNextPage, 9, true},
        {"last on the last page", kLastPage, 9, true},
        {"first", kFirstPage, 1, false},
        {"previous on the first page", kPreviousPage, 1, true},
        {"first on the first page", kFirstPage, 1, true},
        {"swap back to the page shown before", kSwapPage, 9, false},
        {"previous, over the gap", kPreviousPage, 2, false},
        {"swap", kSwapPage, 9, false},
        {"swap again", kSwapPage, 2, false},
        {"next, over the gap", kNextPage, 9, false},
    };
    for (const Step& s : steps) {
        const uint32_t beeps = WinBeepCount();
        ASSERT_NO_FATAL_FAILURE(ClickToolbar(s.id));
        EXPECT_EQ(Number(), s.shown) << s.what;
        EXPECT_EQ(w->graphic ? w->graphic->window : nullptr, ProjectWindow) << s.what;
        EXPECT_EQ(WinBeepCount(), beeps + (s.beeps ? 1 : 0)) << s.what;
    }

    // The pop-up's n-th entry is the n-th page in use; past the last, the last; below 1, none.
    MenuScriptPopUp(MenuPopUpAnswer{{2}, {}});
    ASSERT_NO_FATAL_FAILURE(ClickToolbar(kPagePopUp, 30));
    EXPECT_EQ(MenuScriptedPopUpsLeft(), 0u);
    EXPECT_EQ(Number(), 2);
    PageGoToNth(w, 1);
    EXPECT_EQ(Number(), 1);
    PageGoToNth(w, 4);
    EXPECT_EQ(Number(), 9);
    PageGoToNth(w, 0);
    EXPECT_EQ(Number(), 9);
    Screenshot("page_navigation_last");
}

TEST_F(PageNavigation, AThumbnailClickShowsThePageOfItsPlaceInTheOrder) {
    ASSERT_TRUE(w->head.partFlags & kWindowPartThumbs) << "the window shows its thumbnails";
    const FloatRect area = ThumbArea(w);
    ASSERT_GT(area.h, 400);
    struct Case {
        const char* what;
        float y; // from the column's top
        int32_t shown;
    } cases[] = {
        {"the first cell", 10, 1},         {"the third cell", 250, 9},      {"the second cell", 130, 2},
        {"the shown page's cell", 130, 2}, {"below the last page", 370, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThumbClick(w, area.x + 40, area.y + c.y), 1) << c.what;
        EXPECT_EQ(Number(), c.shown) << c.what;
    }
}
