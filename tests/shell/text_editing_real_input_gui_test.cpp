// The real program under real input on the sample project: a secondary click on a text pops up the text's context
// menu, Escape closes it and leaves the page as it was; a double-click on the text opens the in-place editor, typed
// keys go into it and Enter writes them onto the page. The text is found on the screen from the page's memo, the
// only pure green area of page 1: the text lies a known distance left of it in document units.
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

bool Same(const Image& a, const Image& b) {
    return !a.Empty() && DifferingPixels(a, b) == 0;
}

class TextEditingRealInput : public RealProgramTest<> {
protected:
    void SetUp() override {
        project_ = tmp_ / "texts.vrf";
        CopySampleProject(project_);
        ASSERT_NO_FATAL_FAILURE(StartProgram(project_, "texts.vrf", schematic_));
        pageView_ = SchematicLayoutOf(x_, schematic_).pageView;
        ASSERT_FALSE(x_.WaitForStill(schematic_, pageView_).Empty());
        // Zoomed out notch by notch until the memo shows.
        Point middle{pageView_.x + pageView_.w / 2, pageView_.y + pageView_.h / 2};
        for (int notch = 0; notch < 5 && !FindText(); ++notch) {
            Image view = x_.WaitForStill(schematic_, pageView_);
            x_.Wheel(schematic_, middle, 1, false, {"Control_L"});
            ASSERT_FALSE(x_.WaitForChange(schematic_, pageView_, view).Empty()) << "Ctrl+wheel did not zoom";
        }
        ASSERT_TRUE(FindText()) << "the memo of page 1 is not on the screen";
    }

    void TearDown() override {
        if (schematic_) x_.Grab(schematic_).WritePNG(ScreenshotPath(Shot("end")));
        StopProgram();
    }

    static std::string Shot(const std::string& what) {
        return std::string("real_input_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
               what + ".png";
    }

    // The memo stands at x 300 to 400 and y 700 to 750, the text "Hello World" at x 20 to 220 and y 700 to 730
    // (document units): the text's middle is found from the top left corner of the memo's green fill.
    bool FindText() {
        Image view = x_.Grab(schematic_, pageView_);
        // The memo's fill: the widest runs of green pixels in a row (the other green shapes of the page are
        // narrower, and the hatches are slanted lines).
        int widest = 0;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0, run = 0; x < view.width; ++x) {
                run = view.At(x, y) == 0x00FF00 ? run + 1 : 0;
                widest = std::max(widest, run);
            }
        int left = view.width, right = -1, top = view.height, count = 0;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0, run = 0; x < view.width; ++x) {
                run = view.At(x, y) == 0x00FF00 ? run + 1 : 0;
                if (run < widest - 2 || run < 40) continue;
                left = std::min(left, x - run + 1);
                right = std::max(right, x);
                top = std::min(top, y);
                ++count;
            }
        if (count < 10) return false;
        double scale = double(right - left + 1) / 100.0;
        text_ = {pageView_.x + left - int((300 - 120) * scale), pageView_.y + top + int((715 - 700) * scale)};
        scale_ = scale;
        return text_.x > pageView_.x && text_.y > pageView_.y;
    }

    std::string project_;
    XWindow schematic_ = 0;
    // The page view as the window lies on the screen.
    Rect pageView_;
    Point text_;
    double scale_ = 1;
};

} // namespace

// The context menu of a text pops up below and right of the pointer; Escape closes it and the text is deselected
// again, so that the page looks as before.
TEST_F(TextEditingRealInput, ASecondaryClickOnATextShowsItsMenuAndEscapeClosesIt) {
    Rect below{text_.x - 20, text_.y, 240, 120};
    Image before = x_.WaitForStill(schematic_, pageView_);
    Image area = x_.Grab(schematic_, below);
    x_.Click(schematic_, text_, 3);
    ASSERT_FALSE(x_.WaitForChange(schematic_, below, area).Empty()) << "no menu popped up";
    x_.Grab(schematic_).WritePNG(ScreenshotPath(Shot("menu")));
    x_.Key("Escape");
    EXPECT_TRUE(WaitUntil([&] { return Same(x_.Grab(schematic_, pageView_), before); }))
        << "the page does not look as before the menu";
}

// The selection tool's double-click opens the editor through DoubleClickEdit.
TEST_F(TextEditingRealInput, ADoubleClickOnATextOpensTheEditorAndEnterWritesTheText) {
    Rect around{text_.x - int(120 * scale_), text_.y - int(40 * scale_), int(260 * scale_), int(80 * scale_)};
    Image before = x_.WaitForStill(schematic_, around);
    x_.DoubleClick(schematic_, text_);
    Image open = x_.WaitForChange(schematic_, around, before);
    ASSERT_FALSE(open.Empty()) << "the editor did not open";
    x_.Key("a", {"Control_L"});
    for (const char* key : {"M", "o", "t", "o", "r"})
        x_.Key(key);
    Image typed = x_.WaitForChange(schematic_, around, open);
    ASSERT_FALSE(typed.Empty()) << "the typed text does not show";
    x_.Grab(schematic_).WritePNG(ScreenshotPath(Shot("typed")));
    // The text itself shows in the editor, dark on white (the text under it is left out while it is edited).
    auto dark = [](const Image& image) {
        int32_t n = 0;
        for (uint32_t p : image.pixels)
            n += int(p >> 16) + int((p >> 8) & 0xFF) + int(p & 0xFF) < 3 * 128;
        return n;
    };
    EXPECT_TRUE(WaitUntil([&] { return dark(x_.Grab(schematic_, around)) > 20; }))
        << "the editor shows nothing of what was typed";
    x_.Key("KP_Enter");
    Image committed = x_.WaitForChange(schematic_, around, typed);
    ASSERT_FALSE(committed.Empty()) << "Enter did not close the editor";
    EXPECT_FALSE(Same(committed, before)) << "the page shows the former text";
}
