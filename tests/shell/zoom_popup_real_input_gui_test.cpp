// The zoom box under real input: the Zarvo program runs as a separate process on the test's X server with a window
// manager; a click on the zoom box opens the zoom menu beside the box (in the window, wherever the window stands),
// Escape closes it unchanged, and a chosen step zooms the page view.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "support/real_program.h"
#include "support/test_paths.h"
#include "support/x_input.h"

namespace {

using namespace xinput;

// The zoom box stands at the bottom of the thumbnail column's right edge: 49 x 16 points, its left edge at x 175
// and its top 15 points above the window's bottom.
constexpr int kZoomBoxX = 175, kZoomBoxWidth = 49, kZoomBoxFromBottom = 15;

class ZoomBoxRealInput : public RealProgramTest<> {
protected:
    void SetUp() override {
        project_ = tmp_ / "zoom.vrf";
        CopySampleProject(project_);
        ASSERT_NO_FATAL_FAILURE(StartProgram(project_, "zoom.vrf", schematic_));
        // A part of the page view away from the menu.
        const Rect view = SchematicLayoutOf(x_, schematic_).pageView;
        pageView_ = {600, view.y, std::min(600, view.x + view.w - 600), 400};
        ASSERT_FALSE(x_.WaitForPainted(schematic_, pageView_).Empty()) << "the page view was not drawn";
    }

    std::string project_;
    XWindow schematic_ = 0;
    // The page view as the window lies on the screen.
    Rect pageView_;
};

} // namespace

TEST_F(ZoomBoxRealInput, TheZoomMenuOpensBesideTheBoxAndAChoiceZooms) {
    Rect frame = x_.Frame(schematic_);
    ASSERT_GT(frame.h, 300);
    int boxTop = frame.h - kZoomBoxFromBottom;
    Point box{kZoomBoxX + kZoomBoxWidth / 2, boxTop + 7};
    // The menu opens to the right of the box: the part of the window beside it and above it changes.
    Rect beside{kZoomBoxX + kZoomBoxWidth, std::max(0, boxTop - 320), 260, 320 + kZoomBoxFromBottom};
    // Both parts drawn before the click: the black of a part not yet painted stands still as well on a busy machine,
    // and its painting would then pass for the menu showing, or the page drawn for the zoom changing.
    Image closed = x_.WaitForPainted(schematic_, beside);
    Image view = x_.WaitForPainted(schematic_, pageView_);
    ASSERT_FALSE(closed.Empty() || view.Empty()) << "the window was not drawn";
    x_.Click(schematic_, box);
    Image open = x_.WaitForChange(schematic_, beside, closed);
    ASSERT_FALSE(open.Empty()) << "no menu beside the zoom box\n" << program_->Errors();
    x_.Grab(schematic_).WritePNG(ScreenshotPath("zoom_popup_open.png"));
    Rect menu = DifferingArea(closed, open);
    EXPECT_LE(menu.x, 6) << "the menu's left edge is the box's right edge";
    EXPECT_GE(menu.h, 100) << "twelve entries";

    // Escape closes it and leaves the zoom alone.
    x_.Key("Escape");
    EXPECT_FALSE(x_.WaitForChange(schematic_, beside, open).Empty()) << "Escape did not close the menu";
    EXPECT_EQ(DifferingPixels(x_.WaitForStill(schematic_, pageView_), view), 0) << "the zoom changed";
    x_.Grab(schematic_).WritePNG(ScreenshotPath("zoom_popup_closed.png"));

    // Open again and click the tenth entry, 800 %: the page view zooms.
    x_.Click(schematic_, box);
    Image again = x_.WaitForChange(schematic_, beside, closed);
    ASSERT_FALSE(again.Empty());
    Rect entries = DifferingArea(closed, again);
    // The twelve entries' middles, from the top: entry k at (2k - 1) / 24 of the menu's height.
    auto entry = [&](int k) {
        return Point{beside.x + entries.x + 40, beside.y + entries.y + entries.h * (2 * k - 1) / 24};
    };
    // The toolkit's menu takes a release that comes within half a second of the press that opened it for the end of
    // that press, not for a choice, unless the pointer has moved over its entries in between; a click straight
    // after the menu showed left it open with the entry highlighted. The pointer goes over the three entries above
    // the choice first, each move shown as that entry's highlight before the next.
    Image shown = again;
    for (int k : {7, 8, 9}) {
        x_.MoveTo(schematic_, entry(k));
        shown = x_.WaitForChange(schematic_, beside, shown);
        ASSERT_FALSE(shown.Empty()) << "entry " << k << " was not highlighted under the pointer";
    }
    x_.Click(schematic_, entry(10)); // 800 %
    Image zoomed = x_.WaitForChange(schematic_, pageView_, view);
    EXPECT_FALSE(zoomed.Empty()) << "the choice did not zoom the page";
    x_.Grab(schematic_).WritePNG(ScreenshotPath("zoom_popup_chosen.png"));
}
