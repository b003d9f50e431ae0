// The drawing tools, the selection tool and the zoom tool of the real program under real input: the Zarvo program runs
// as a separate process on the test's X server with a window manager, on the sample project, and each case reaches it
// only through synthesized pointer and key input, checking the effect on what the screen shows. A change must show
// inside the place the pointer worked on, and taking it back must give the screen exactly as it was.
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

// The schematic window; the tool column stands at the window's top left, one button every 26 pixels.
constexpr Point kArrowTool{190, 90}, kLineTool{190, 220}, kRectangleTool{190, 324}, kZoomTool{190, 558};
constexpr Rect kToolColumn{176, 80, 30, 510};
// Empty parts of page 1 at 100 %, whose top left corner stands at the window's top left whatever the window's width:
// a rectangle and a line are dragged there, and the selection tool works there (the rectangle is moved 60 pixels to
// the right and a marquee reaches 20 beyond it).
constexpr Point kBoxFrom{600, 250}, kBoxTo{760, 350};
constexpr Point kLineFrom{300, 320}, kLineTo{450, 420};
constexpr Point kEmpty{900, 250};
constexpr int kRightmost = 900;
// Points snap to the grid of 2.5 mm, about ten pixels at 100 %; the handles of a selection stand out a few more.
constexpr int kSnapSlack = 12;

bool Same(const Image& a, const Image& b) {
    return !a.Empty() && DifferingPixels(a, b) == 0;
}

// Whether the image shows more than one colour: drawn by the program, not a part of the window that shows nothing yet.
bool HasContent(const Image& image) {
    return !image.Empty() && std::any_of(image.pixels.begin(), image.pixels.end(),
                                         [&](uint32_t pixel) { return pixel != image.pixels.front(); });
}

// Whether `inner` (relative to `part`) lies inside the window rectangle spanned by two points, give or take `slack`.
bool Within(const Rect& inner, const Rect& part, Point a, Point b, int slack) {
    int left = std::min(a.x, b.x) - slack, right = std::max(a.x, b.x) + slack;
    int top = std::min(a.y, b.y) - slack, bottom = std::max(a.y, b.y) + slack;
    int x = part.x + inner.x, y = part.y + inner.y;
    return inner.w > 0 && x >= left && y >= top && x + inner.w <= right && y + inner.h <= bottom;
}

class ToolsRealInput : public RealProgramTest<> {
protected:
    void SetUp() override {
        project_ = tmp_ / "drawing.vrf";
        CopySampleProject(project_);
        ASSERT_NO_FATAL_FAILURE(StartProgram(project_, "drawing.vrf", schematic_));
        SchematicLayout layout = SchematicLayoutOf(x_, schematic_);
        pageView_ = layout.pageView;
        rest_ = layout.rest;
        ASSERT_GT(pageView_.x + pageView_.w, kRightmost) << "the page view is too narrow for the places the cases use";
        x_.MoveTo(schematic_, rest_);
        // On a busy machine the page view may stand still unpainted for a while: the cases compare with the page as
        // it was first drawn.
        ASSERT_FALSE(x_.WaitForPainted(schematic_, pageView_).Empty()) << "the page view was not drawn";
        ASSERT_FALSE(x_.WaitForStill(schematic_, kToolColumn).Empty());
    }

    void TearDown() override {
        if (schematic_ && x_.Viewable(schematic_)) x_.Grab(schematic_).WritePNG(ScreenshotPath(Shot("end")));
        if (program_) {
            EXPECT_TRUE(program_->Running()) << "the program ended\n" << program_->Errors();
        }
        StopProgram();
    }

    static std::string Shot(const std::string& what) {
        return std::string("tools_real_input_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
               "_" + what + ".png";
    }

    void Screenshot(const std::string& what) { x_.Grab(schematic_).WritePNG(ScreenshotPath(Shot(what))); }

    // Waits until the part of the window shows `expected`; when it does not, both are written beside the screenshots.
    bool WaitToShow(const Rect& part, const Image& expected) {
        if (WaitUntil([&] { return Same(x_.Grab(schematic_, part), expected); })) return true;
        static int failures = 0;
        std::string name = "mismatch" + std::to_string(++failures);
        expected.WritePNG(ScreenshotPath(Shot(name + "_expected")));
        x_.Grab(schematic_, part).WritePNG(ScreenshotPath(Shot(name + "_shown")));
        return false;
    }

    // Chooses a tool by a click on its button, once the column has shown the choice the pointer rests away from the
    // bars again. The column must change unless the tool was the chosen one already.
    bool ChooseTool(Point tool) {
        x_.MoveTo(schematic_, rest_);
        Image column = x_.WaitForStill(schematic_, kToolColumn);
        x_.Click(schematic_, tool);
        bool changed = !x_.WaitForChange(schematic_, kToolColumn, column).Empty();
        x_.MoveTo(schematic_, rest_);
        return changed;
    }

    // The page view once it stands still with the pointer resting away from it.
    Image RestingPage() {
        x_.MoveTo(schematic_, rest_);
        return x_.WaitForStill(schematic_, pageView_);
    }

    // A drag that lets the program see each step: the press shows nothing by itself, so every move is followed by a
    // wait for the view to stand still.
    void RealDrag(Point from, Point to) {
        x_.MoveTo(schematic_, from);
        x_.WaitForStill(schematic_, pageView_);
        x_.PressFirst(schematic_, from);
        constexpr int kMoves = 6;
        for (int i = 1; i <= kMoves; ++i) {
            x_.MoveTo(schematic_, {from.x + (to.x - from.x) * i / kMoves, from.y + (to.y - from.y) * i / kMoves});
            x_.WaitForStill(schematic_, pageView_);
        }
        x_.Release(1);
    }

    // Draws a rectangle with the rectangle tool by a real drag; the page view afterwards, or an empty image.
    Image DrawBox(const Image& before) {
        if (!ChooseTool(kRectangleTool)) return {};
        RealDrag(kBoxFrom, kBoxTo);
        x_.MoveTo(schematic_, rest_);
        return x_.WaitForChange(schematic_, pageView_, before);
    }

    std::string project_;
    XWindow schematic_ = 0;
    // The page view and the pointer's resting place, as the window lies on the screen.
    Rect pageView_;
    Point rest_;
};

} // namespace

// A rectangle and a line drawn by real drags after choosing their tools by clicks: the page changes only where the
// pointer dragged, and Ctrl+Z gives the page back exactly.
TEST_F(ToolsRealInput, RealDragsDrawARectangleAndALineAndCtrlZTakesThemBack) {
    Image page = RestingPage();
    Screenshot("before");
    struct Case {
        const char* name;
        Point tool, from, to;
    } cases[] = {{"rectangle", kRectangleTool, kBoxFrom, kBoxTo}, {"line", kLineTool, kLineFrom, kLineTo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ChooseTool(c.tool)) << "the tool column did not change";
        RealDrag(c.from, c.to);
        x_.MoveTo(schematic_, rest_);
        Image drawn = x_.WaitForChange(schematic_, pageView_, page);
        ASSERT_FALSE(drawn.Empty()) << "nothing was drawn";
        Screenshot(std::string(c.name) + "_drawn");
        Rect changed = DifferingArea(page, drawn);
        // The selection handles stand a few pixels out from the object's corners.
        EXPECT_TRUE(Within(changed, pageView_, c.from, c.to, kSnapSlack))
            << "the change at " << changed.x << "," << changed.y << " " << changed.w << "x" << changed.h
            << " is not where the pointer dragged";
        EXPECT_GE(changed.w, std::abs(c.to.x - c.from.x) - kSnapSlack) << "the object is not as wide as the drag";
        EXPECT_GE(changed.h, std::abs(c.to.y - c.from.y) - kSnapSlack) << "the object is not as high as the drag";

        x_.Key("z", {"Control_L"});
        EXPECT_TRUE(WaitToShow(pageView_, page)) << "Ctrl+Z did not give the page back";
        Screenshot(std::string(c.name) + "_undone");
    }
}

// The selection tool on a rectangle drawn by a real drag: a click on its edge selects it (its handles show exactly as
// right after it was drawn), a real drag moves it, the arrow keys nudge it and the opposite keys bring it back, and a
// marquee dragged over empty space around it selects it again.
TEST_F(ToolsRealInput, TheSelectionToolSelectsMovesNudgesAndMarqueesARealRectangle) {
    Image page = RestingPage();
    Image drawn = DrawBox(page);
    ASSERT_FALSE(drawn.Empty()) << "the rectangle was not drawn";
    ASSERT_TRUE(ChooseTool(kArrowTool));

    // The program reads where the pointer is when it takes a press late: the pointer stays where it clicked until
    // the click has shown its effect.
    x_.Click(schematic_, kEmpty);
    Image plain = x_.WaitForChange(schematic_, pageView_, drawn);
    ASSERT_FALSE(plain.Empty()) << "a click on empty space did not take the selection away";
    x_.MoveTo(schematic_, rest_);
    plain = x_.WaitForStill(schematic_, pageView_);
    Screenshot("deselected");
    // Without its handles the change from the page is the rectangle's outline itself.
    Rect box = DifferingArea(page, plain);
    ASSERT_GT(box.w, 100);
    ASSERT_GT(box.h, 60);
    Point edge{pageView_.x + box.x, pageView_.y + box.y + box.h / 2};

    x_.Click(schematic_, edge);
    ASSERT_TRUE(WaitToShow(pageView_, drawn)) << "a click on the rectangle's edge did not select it";
    x_.MoveTo(schematic_, rest_);
    ASSERT_TRUE(WaitToShow(pageView_, drawn));
    Screenshot("selected");

    constexpr int kDx = 60, kDy = 40;
    RealDrag(edge, {edge.x + kDx, edge.y + kDy});
    x_.MoveTo(schematic_, rest_);
    Image moved = x_.WaitForChange(schematic_, pageView_, drawn);
    ASSERT_FALSE(moved.Empty()) << "the drag did not move the rectangle";
    Rect before = DifferingArea(page, drawn);
    Rect now = DifferingArea(page, moved);
    // On a loaded machine the page may stand still for a moment while the rectangle is drawn only in part at its new
    // place: wait for the whole of it (a rectangle that really changed size still fails below, after the wait).
    WaitUntil([&] {
        if (now.w == before.w && now.h == before.h) return true;
        moved = x_.WaitForStill(schematic_, pageView_);
        now = DifferingArea(page, moved);
        return false;
    });
    Screenshot("moved");
    EXPECT_NEAR(now.x, before.x + kDx, kSnapSlack) << "the rectangle did not follow the pointer";
    EXPECT_NEAR(now.y, before.y + kDy, kSnapSlack) << "the rectangle did not follow the pointer";
    EXPECT_EQ(now.w, before.w) << "moving changed the rectangle's size";
    EXPECT_EQ(now.h, before.h) << "moving changed the rectangle's size";

    struct Nudge {
        const char* key;
        const char* back;
    } nudges[] = {{"Right", "Left"}, {"Down", "Up"}, {"Left", "Right"}, {"Up", "Down"}};
    for (const Nudge& n : nudges) {
        SCOPED_TRACE(n.key);
        x_.Key(n.key);
        Image nudged = x_.WaitForChange(schematic_, pageView_, moved);
        ASSERT_FALSE(nudged.Empty()) << "the arrow key did not nudge the selection";
        Rect at = DifferingArea(page, nudged);
        EXPECT_LE(std::abs(at.x - now.x) + std::abs(at.y - now.y), 3) << "a nudge moved more than a step";
        x_.Key(n.back);
        EXPECT_TRUE(WaitToShow(pageView_, moved)) << "the opposite arrow key did not bring the rectangle back";
    }

    x_.Click(schematic_, kEmpty);
    ASSERT_FALSE(x_.WaitForChange(schematic_, pageView_, moved).Empty()) << "the selection was not taken away";
    Point corner{pageView_.x + now.x, pageView_.y + now.y};
    RealDrag({corner.x - 20, corner.y - 20}, {corner.x + now.w + 20, corner.y + now.h + 20});
    x_.MoveTo(schematic_, rest_);
    EXPECT_TRUE(WaitToShow(pageView_, moved)) << "the marquee did not select the rectangle it covers";
    Screenshot("marquee");
}

// The zoom tool: a click zooms in (the zoom box shows another percentage and the page is drawn larger), a click with
// Shift held zooms out to the percentage from before.
TEST_F(ToolsRealInput, TheZoomToolZoomsInOnAClickAndOutOnAShiftClick) {
    Rect frame = x_.Frame(schematic_);
    const Rect zoomCell{170, frame.h - 26, 44, 24};
    Image page = RestingPage();
    // The zoom box as the program has drawn it: the window's bottom edge may still show nothing when the parts above
    // it already stand still, and a box taken then never comes back after zooming out.
    ASSERT_TRUE(WaitUntil([&] { return HasContent(x_.Grab(schematic_, zoomCell)); }))
        << "the zoom box at the window's bottom left was not drawn";
    Image zoom = x_.WaitForStill(schematic_, zoomCell);
    ASSERT_TRUE(ChooseTool(kZoomTool));

    Point at{pageView_.x + 400, pageView_.y + 300};
    x_.Click(schematic_, at);
    Image zoomedIn = x_.WaitForChange(schematic_, zoomCell, zoom);
    ASSERT_FALSE(zoomedIn.Empty()) << "a click with the zoom tool did not change the zoom";
    x_.MoveTo(schematic_, rest_);
    EXPECT_FALSE(x_.WaitForChange(schematic_, pageView_, page).Empty()) << "the page was not drawn at the new zoom";
    Screenshot("zoomed_in");

    x_.Click(schematic_, at, {"Shift_L"});
    EXPECT_TRUE(WaitToShow(zoomCell, zoom)) << "a Shift-click with the zoom tool did not zoom out again";
    x_.MoveTo(schematic_, rest_);
    Screenshot("zoomed_out");
}

// A press and release on one spot with the rectangle tool makes nothing: once the wheel turned on the same spot right
// after it has scrolled the page away and back, the page shows exactly what it showed before.
TEST_F(ToolsRealInput, APressAndReleaseOnOneSpotWithTheRectangleToolLeavesThePage) {
    Image page = RestingPage();
    ASSERT_TRUE(ChooseTool(kRectangleTool));
    x_.Click(schematic_, kBoxFrom);
    // Input is handled in order, and the pointer does not leave the spot: the page scrolls only after the click was
    // handled where it was made.
    x_.Wheel(schematic_, kBoxFrom, 2);
    ASSERT_FALSE(x_.WaitForChange(schematic_, pageView_, page).Empty()) << "the wheel did not scroll the page";
    x_.Wheel(schematic_, kBoxFrom, -2);
    x_.MoveTo(schematic_, rest_);
    EXPECT_TRUE(WaitToShow(pageView_, page)) << "the click left something on the page";
    Screenshot("clicked");
}

// A drag whose window is taken off the screen midway loses the pointer grab and never sees its release. The program
// keeps running, the window comes back answering: the arrow tool is chosen by a click and a rectangle drawn by a real
// drag appears where it was dragged.
TEST_F(ToolsRealInput, ADragThatLosesThePointerLeavesNoToolHanging) {
    Image page = RestingPage();
    ASSERT_TRUE(ChooseTool(kRectangleTool));
    x_.MoveTo(schematic_, kLineFrom);
    x_.WaitForStill(schematic_, pageView_);
    ASSERT_TRUE(x_.PressFirst(schematic_, kLineFrom));
    x_.MoveTo(schematic_, kLineTo);
    Image tracking = x_.WaitForChange(schematic_, pageView_, page);
    ASSERT_FALSE(tracking.Empty()) << "the drag did not show on the page";
    Screenshot("tracking");

    x_.Withdraw(schematic_);
    ASSERT_TRUE(x_.WaitForWindowGone(schematic_)) << "the window did not leave the screen";
    x_.Release(1);
    x_.Map(schematic_);
    ASSERT_TRUE(WaitUntil([&] { return x_.Viewable(schematic_); })) << "the window did not come back";
    ASSERT_TRUE(program_->Running()) << program_->Errors();
    Image back = RestingPage();
    ASSERT_FALSE(back.Empty());
    Screenshot("back");

    ASSERT_TRUE(ChooseTool(kArrowTool)) << "the tool column does not answer a click";
    ASSERT_TRUE(ChooseTool(kRectangleTool));
    // The lost drag may have left its rectangle selected, which the next one takes the selection from: only the
    // empty part around the new rectangle is compared.
    const Rect around{kBoxFrom.x - 40, kBoxFrom.y - 40, kBoxTo.x - kBoxFrom.x + 80, kBoxTo.y - kBoxFrom.y + 80};
    Image empty = x_.Grab(schematic_, around);
    RealDrag(kBoxFrom, kBoxTo);
    x_.MoveTo(schematic_, rest_);
    Image drawn = x_.WaitForChange(schematic_, around, empty);
    ASSERT_FALSE(drawn.Empty()) << "a real drag after the lost one draws nothing";
    Rect changed = DifferingArea(empty, drawn);
    EXPECT_TRUE(Within(changed, around, kBoxFrom, kBoxTo, kSnapSlack))
        << "the change at " << changed.x << "," << changed.y << " " << changed.w << "x" << changed.h
        << " is not where the pointer dragged";
    Screenshot("drawn_after");
}
