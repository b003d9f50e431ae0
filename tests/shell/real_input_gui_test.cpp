// The real program under real input: the Zarvo program runs as a separate process on the test's X server with a
// window manager, and each case reaches it only through synthesized pointer input, checking the effect on what the
// screen shows. Points are relative to the client area of the window they are sent to; they follow the layout of the
// English interface (the language is set for the program), and each case compares what the screen shows before and
// after with what the same program showed in another state, so that nothing but the click itself can give the effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "support/real_program.h"
#include "support/test_paths.h"
#include "support/x_input.h"

namespace {

using namespace xinput;

// The schematic window. Bars, thumbnails and tool column stand at the window's top left whatever its size.
constexpr Point kWindowMenu{450, 12};
constexpr Point kDevicesListItem{478, 162}; // in the open Window menu
constexpr Point kPageMenu{330, 12};
constexpr Point kNewPageItem{378, 188}; // in the open Page menu
constexpr Point kNextPage{543, 49};
constexpr Rect kPageCells{385, 36, 200, 28}; // the page number and the four navigation cells
constexpr Point kThumbnail1{80, 140}, kThumbnail2{80, 260};
// The first thumbnail with its mark (the second one's picture may be drawn anew once its page has been shown).
constexpr Rect kThumbnail1Area{0, 80, 165, 125};
constexpr Point kArrowTool{190, 90}, kRectangleTool{190, 325};
constexpr Rect kToolColumn{176, 80, 30, 510};

// The devices list: its tab bar and the table below it.
constexpr Point kDevicesTab{248, 99}, kCablesTab{416, 99};
constexpr Rect kTable{0, 110, 1100, 300};

// The new-page dialog: the orientation radio buttons and Cancel.
constexpr Point kPortrait{130, 130}, kLandscape{210, 130}, kCancel{177, 187};
constexpr Rect kPortraitRadio{121, 121, 18, 18}, kLandscapeRadio{201, 121, 18, 18};
constexpr Point kDialogRest{20, 200}; // below the labels, left of the buttons

bool Same(const Image& a, const Image& b) {
    return !a.Empty() && DifferingPixels(a, b) == 0;
}

class RealInput : public RealProgramTest<> {
protected:
    void SetUp() override {
        // Two pages that look different: the sample project with a page of its own as page 2.
        project_ = tmp_ / "two_pages.vrf";
        CopySampleProject(project_, true);
        ASSERT_NO_FATAL_FAILURE(StartProgram(project_, "two_pages.vrf", schematic_));
        layout_ = SchematicLayoutOf(x_, schematic_);
        // Drawn completely: the page view and the bars painted, and standing still.
        ASSERT_TRUE(WaitUntil([&] {
            return Painted(x_.WaitForStill(schematic_, layout_.pageView)) &&
                   Painted(x_.WaitForStill(schematic_, kPageCells));
        })) << "the schematic window was not drawn";
    }

    void TearDown() override {
        if (schematic_) x_.Grab(schematic_).WritePNG(ScreenshotPath(Shot("end")));
        StopProgram();
    }

    // The file name of a screenshot of this case.
    static std::string Shot(const std::string& what) {
        return std::string("real_input_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
               what + ".png";
    }

    // Waits until the part of the window shows `expected`; when it does not, both are written beside the screenshots.
    bool WaitToShow(XWindow window, const Rect& part, const Image& expected) {
        if (WaitUntil([&] { return Same(x_.Grab(window, part), expected); })) return true;
        static int failures = 0;
        std::string name = "mismatch" + std::to_string(++failures);
        expected.WritePNG(ScreenshotPath(Shot(name + "_expected")));
        x_.Grab(window, part).WritePNG(ScreenshotPath(Shot(name + "_shown")));
        return false;
    }

    // Waits until the horizontal ruler's pointer mark (its red pixels) stands at the window's x, and only there.
    bool RulerMarkAt(int x) {
        int column = x - layout_.horizontalRuler.x;
        return WaitUntil([&] {
            Image ruler = x_.Grab(schematic_, layout_.horizontalRuler);
            bool found = false;
            for (int cx = 0; cx < ruler.width; ++cx)
                for (int cy = 0; cy < ruler.height; ++cy) {
                    uint32_t p = ruler.At(cx, cy);
                    bool red = ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
                    if (!red) continue;
                    if (std::abs(cx - column) > 2) return false;
                    found = true;
                }
            return found;
        });
    }

    // Opens an item of a menu of the schematic window's menu bar, with clicks, and returns the window it opens.
    XWindow OpenFromMenu(Point title, Point item) {
        std::vector<XWindow> known = x_.WindowsOf(program_->Pid());
        if (!x_.ChooseFromMenu(schematic_, title, item)) return 0;
        return x_.WaitForNewWindow(program_->Pid(), known);
    }

    std::string project_;
    XWindow schematic_ = 0;
    // Where the page view, the rulers and the pointer's resting place lie, as the window lies on the screen.
    SchematicLayout layout_;
};

} // namespace

// The toolbar's next-page cell shows page 2; the thumbnails show the page clicked. Each state must look exactly as
// the same page looked before.
TEST_F(RealInput, TheNextPageCellAndThePageThumbnailsShowTheClickedPage) {
    Image cells1 = x_.WaitForStill(schematic_, kPageCells), view1 = x_.Grab(schematic_, layout_.pageView);
    Image thumb1 = x_.Grab(schematic_, kThumbnail1Area);
    x_.Grab(schematic_).WritePNG(ScreenshotPath(Shot("page1")));

    x_.Click(schematic_, kNextPage);
    Image cells2 = x_.WaitForChange(schematic_, kPageCells, cells1);
    ASSERT_FALSE(cells2.Empty()) << "the page number did not change";
    Image view2 = x_.WaitForChange(schematic_, layout_.pageView, view1);
    ASSERT_FALSE(view2.Empty()) << "the page view still shows page 1";
    Image thumb2 = x_.WaitForChange(schematic_, kThumbnail1Area, thumb1);
    ASSERT_FALSE(thumb2.Empty()) << "the first thumbnail is still marked";
    x_.Grab(schematic_).WritePNG(ScreenshotPath(Shot("page2")));

    x_.Click(schematic_, kThumbnail1);
    EXPECT_TRUE(WaitToShow(schematic_, kPageCells, cells1)) << "the page number is not 1 again";
    EXPECT_TRUE(WaitToShow(schematic_, layout_.pageView, view1)) << "the page view does not show page 1 again";
    EXPECT_TRUE(WaitToShow(schematic_, kThumbnail1Area, thumb1)) << "the first thumbnail is not marked again";

    x_.Click(schematic_, kThumbnail2);
    EXPECT_TRUE(WaitToShow(schematic_, kPageCells, cells2)) << "the page number is not 2 again";
    EXPECT_TRUE(WaitToShow(schematic_, layout_.pageView, view2)) << "the page view does not show page 2 again";
    EXPECT_TRUE(WaitToShow(schematic_, kThumbnail1Area, thumb2));
}

// A click on a tool of the tool column makes it the chosen one: the column changes at that tool and at the arrow
// that was chosen, and a click on the arrow brings back the column as it was.
TEST_F(RealInput, AClickOnTheToolColumnChoosesThatTool) {
    x_.MoveTo(schematic_, layout_.rest);
    Image column = x_.WaitForStill(schematic_, kToolColumn);
    x_.Click(schematic_, kRectangleTool);
    Image chosen = x_.WaitForChange(schematic_, kToolColumn, column);
    ASSERT_FALSE(chosen.Empty()) << "the tool column did not change";
    Rect changed = DifferingArea(column, chosen);
    int top = kToolColumn.y + changed.y, bottom = top + changed.h;
    EXPECT_LE(top, kArrowTool.y) << "the arrow must no longer be marked";
    EXPECT_GE(bottom, kRectangleTool.y) << "the rectangle tool must be marked";
    EXPECT_LE(bottom, kRectangleTool.y + 25) << "nothing below the rectangle tool changes";
    x_.Grab(schematic_).WritePNG(ScreenshotPath(Shot("rectangle_tool")));

    x_.Click(schematic_, kArrowTool);
    EXPECT_TRUE(WaitToShow(schematic_, kToolColumn, column)) << "the arrow is not the chosen tool again";
}

// The devices list opens from the Window menu; a click on a tab shows that tab's list, and a click on a tab shown
// before shows its list again.
TEST_F(RealInput, AClickOnAListWindowsTabShowsItsList) {
    XWindow list = OpenFromMenu(kWindowMenu, kDevicesListItem);
    ASSERT_NE(list, 0u) << "the devices list did not open";
    std::string title = x_.WaitForTitle(list, "two_pages.vrf");
    EXPECT_NE(title.find("two_pages.vrf"), std::string::npos) << title;
    Image first = x_.WaitForStill(list, kTable);
    ASSERT_FALSE(first.Empty());
    x_.Grab(list).WritePNG(ScreenshotPath(Shot("first")));

    x_.Click(list, kCablesTab);
    Image cables = x_.WaitForChange(list, kTable, first);
    ASSERT_FALSE(cables.Empty()) << "the table did not change";
    x_.Grab(list).WritePNG(ScreenshotPath(Shot("cables")));

    x_.Click(list, kDevicesTab);
    Image devices = x_.WaitForChange(list, kTable, cables);
    ASSERT_FALSE(devices.Empty()) << "the devices tab did not show its list";
    x_.Grab(list).WritePNG(ScreenshotPath(Shot("devices")));

    x_.Click(list, kCablesTab);
    EXPECT_TRUE(WaitToShow(list, kTable, cables)) << "the cables tab does not show its list again";
}

// In the new-page dialog a click on a radio button chooses it and takes the choice from the other; a click on the
// other chooses that one again, and the first looks as it did before. Cancel closes the dialog without adding a page.
TEST_F(RealInput, ADialogsRadioButtonsAndCancelAnswerClicks) {
    x_.MoveTo(schematic_, layout_.rest);
    Image thumbs = x_.WaitForStill(schematic_, kThumbnail1Area);
    size_t windows = x_.WindowsOf(program_->Pid()).size();
    XWindow dialog = OpenFromMenu(kPageMenu, kNewPageItem);
    ASSERT_NE(dialog, 0u) << "the new-page dialog did not open";
    x_.MoveTo(dialog, kDialogRest);
    // Until the window manager gives the dialog the focus, its buttons are drawn in the inactive look, which they
    // never show again once it is active: the starting pictures are taken only with the focus there.
    ASSERT_TRUE(x_.WaitForFocus(dialog)) << "the new-page dialog did not get the focus";
    // A dialog just mapped may stay blank for a while on a loaded machine, partly drawn too, and a blank part is as
    // still as a drawn one: wait until both buttons are drawn (more than one colour), stand still and show
    // different states before taking them as the starting pictures.
    auto drawn = [](const Image& image) {
        return !image.Empty() &&
               std::any_of(image.pixels.begin(), image.pixels.end(), [&](uint32_t p) { return p != image.pixels[0]; });
    };
    Image offPortrait, onLandscape;
    ASSERT_TRUE(WaitUntil([&] {
        offPortrait = x_.WaitForStill(dialog, kPortraitRadio);
        onLandscape = x_.WaitForStill(dialog, kLandscapeRadio);
        return drawn(offPortrait) && drawn(onLandscape) && DifferingPixels(offPortrait, onLandscape) != 0 &&
               DifferingPixels(x_.Grab(dialog, kPortraitRadio), offPortrait) == 0;
    })) << "landscape is the new page's orientation at first";

    // The pointer stays where it clicked until the click has shown its effect: the program reads the release point
    // when it handles the press. Then it moves away, so that no hover highlight stays in the compared parts.
    x_.Click(dialog, kPortrait);
    EXPECT_FALSE(x_.WaitForChange(dialog, kPortraitRadio, offPortrait).Empty()) << "portrait was not chosen";
    x_.MoveTo(dialog, kDialogRest);
    EXPECT_FALSE(x_.WaitForChange(dialog, kLandscapeRadio, onLandscape).Empty()) << "landscape is still chosen";
    x_.Grab(dialog).WritePNG(ScreenshotPath(Shot("portrait")));

    Image offLandscape = x_.WaitForStill(dialog, kLandscapeRadio);
    x_.Click(dialog, kLandscape);
    EXPECT_FALSE(x_.WaitForChange(dialog, kLandscapeRadio, offLandscape).Empty()) << "landscape was not chosen";
    x_.MoveTo(dialog, kDialogRest);
    EXPECT_TRUE(WaitToShow(dialog, kPortraitRadio, offPortrait)) << "portrait is still chosen";

    x_.Click(dialog, kCancel);
    EXPECT_TRUE(x_.WaitForWindowGone(dialog)) << "Cancel did not close the dialog";
    EXPECT_EQ(x_.WindowsOf(program_->Pid()).size(), windows) << "the windows from before the dialog are left";
    EXPECT_TRUE(WaitToShow(schematic_, kThumbnail1Area, thumbs));
}

// Pointer motion over the page view reaches it (the rulers mark the pointer), and so does the wheel: it scrolls the
// page, which is larger than the view at 100 %.
TEST_F(RealInput, MotionAndTheWheelReachThePageView) {
    Point a{layout_.pageView.x + 200, layout_.pageView.y + 200}, b{layout_.pageView.x + 500, layout_.pageView.y + 400};
    // The pointer may stand at `a` already, left there by an earlier case: from its resting place every step is a
    // motion the program sees. A pointer warped into the page view from another part of the window brings only its
    // entry there, which the rulers do not follow: it enters beside `a` first.
    x_.MoveTo(schematic_, layout_.rest);
    x_.MoveTo(schematic_, {a.x - 100, a.y});
    for (Point at : {a, b, a}) {
        x_.MoveTo(schematic_, at);
        EXPECT_TRUE(RulerMarkAt(at.x)) << "the ruler does not mark the pointer at x = " << at.x;
    }

    Image view = x_.WaitForStill(schematic_, layout_.pageView), ruler = x_.Grab(schematic_, layout_.verticalRuler);
    x_.Wheel(schematic_, a, 3);
    EXPECT_FALSE(x_.WaitForChange(schematic_, layout_.pageView, view).Empty()) << "the wheel did not scroll the page";
    EXPECT_FALSE(x_.WaitForChange(schematic_, layout_.verticalRuler, ruler).Empty()) << "the ruler did not scroll";
    x_.Grab(schematic_).WritePNG(ScreenshotPath(Shot("scrolled")));
}

// Dragging the vertical scroll bar's slider scrolls the page and its ruler. The wheel with Ctrl held zooms the page
// about the pointer: the zoom cell shows another percentage, where the plain wheel only scrolls.
TEST_F(RealInput, TheScrollBarScrollsAndCtrlWheelZooms) {
    Rect frame = x_.Frame(schematic_);
    const Rect zoomCell{170, frame.h - 26, 44, 24}; // the percentage, without the scroll bar beside it
    // The middle of the vertical scroll bar's slider, which runs along the window's right edge.
    const Point scrollBarFrom{frame.w - 10, 300}, scrollBarTo{frame.w - 10, 500};
    const Rect scrollBar{frame.w - 16, 150, 16, 700};

    x_.MoveTo(schematic_, layout_.rest);
    Image view = x_.WaitForStill(schematic_, layout_.pageView);
    Image vRuler = x_.Grab(schematic_, layout_.verticalRuler);
    // The pointer rests on the slider first, so that the press lands on a bar that shows its hover state; the slider
    // is moved only once the press has shown on it (a busy program may take the press late), and let go once the
    // page has followed.
    x_.MoveTo(schematic_, scrollBarFrom);
    Image bar = x_.WaitForStill(schematic_, scrollBar);
    x_.Press(1);
    x_.WaitForChange(schematic_, scrollBar, bar);
    for (int step = 1; step <= 8; ++step)
        x_.MoveTo(schematic_, {scrollBarFrom.x, scrollBarFrom.y + (scrollBarTo.y - scrollBarFrom.y) * step / 8});
    Image scrolled = x_.WaitForChange(schematic_, layout_.pageView, view);
    x_.Release(1);
    x_.MoveTo(schematic_, layout_.rest);
    EXPECT_FALSE(scrolled.Empty()) << "the scroll bar did not scroll the page";
    EXPECT_FALSE(x_.WaitForChange(schematic_, layout_.verticalRuler, vRuler).Empty()) << "the ruler did not scroll";
    x_.Grab(schematic_).WritePNG(ScreenshotPath(Shot("scroll_bar")));

    Point at{layout_.pageView.x + 300, layout_.pageView.y + 300};
    x_.MoveTo(schematic_, at);
    Image zoom = x_.WaitForStill(schematic_, zoomCell);
    view = x_.WaitForStill(schematic_, layout_.pageView);
    x_.Wheel(schematic_, at, 2);
    EXPECT_FALSE(x_.WaitForChange(schematic_, layout_.pageView, view).Empty()) << "the plain wheel did not scroll";
    EXPECT_TRUE(Same(x_.Grab(schematic_, zoomCell), zoom)) << "the plain wheel changed the zoom";

    view = x_.WaitForStill(schematic_, layout_.pageView);
    x_.Wheel(schematic_, at, -2, false, {"Control_L"});
    EXPECT_FALSE(x_.WaitForChange(schematic_, zoomCell, zoom).Empty()) << "Ctrl+wheel did not zoom";
    EXPECT_FALSE(x_.WaitForChange(schematic_, layout_.pageView, view).Empty())
        << "the page was not drawn at the new zoom";
    x_.Grab(schematic_).WritePNG(ScreenshotPath(Shot("zoomed")));
}
