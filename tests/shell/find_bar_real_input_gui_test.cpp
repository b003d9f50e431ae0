// The find bar under real input: the Zarvo program runs as a separate process on the test's X server; Command-Option-F
// (Control and Alt here) shows the bar, a click opens the find field (within its cell: the ruler below looks the same
// with the field open and closed) and takes the typed word, Return finds the word on the page (the found text is
// selected), and the key hides the bar again. Run in English and in German, each with a screenshot of the bar.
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

// The find bar's height and where its find field lies in it (points from the bar's left edge and top).
constexpr int kBarHeight = 26, kFieldLeft = 28, kFieldWidth = 200, kFieldTop = 4, kFieldHeight = 17;

struct Language {
    const char* language;
    const char* lang;
    const char* suffix;
};

class FindBarRealInput : public RealProgramTest<::testing::TestWithParam<Language>> {
protected:
    void SetUp() override {
        project_ = tmp_ / "find.vrf";
        CopySampleProject(project_);
        ASSERT_NO_FATAL_FAILURE(StartProgram(project_, "find.vrf", schematic_, {GetParam().language, GetParam().lang}));
        // Every case begins with a key: it reaches the program only once the window manager has given the schematic
        // window the focus, which on a busy machine may come after the window has opened and drawn itself (the
        // library window opens just before it).
        ASSERT_TRUE(x_.WaitForFocus(schematic_)) << "the schematic window did not get the keyboard focus";
        Rect frame = x_.Frame(schematic_);
        window_ = {0, 0, frame.w, frame.h};
        // The window as the program has drawn it, from the menu bar to the page: the bar is found where the window
        // first differs from this, and a window that still showed nothing there for the moment that finds it
        // standing still put the bar at the top left corner (the field then lay in the menu bar).
        const Rect menuBar{0, 0, frame.w, 20};
        const Rect pageView = SchematicLayoutOf(x_, schematic_).pageView;
        ASSERT_TRUE(WaitUntil([&] {
            if (!Painted(x_.Grab(schematic_, menuBar)) || !Painted(x_.Grab(schematic_, pageView))) return false;
            const Image still = x_.WaitForStill(schematic_, window_);
            return Painted(still.Crop(menuBar)) && Painted(still.Crop(pageView));
        })) << "the schematic window was not drawn";
    }
    std::string Shot(const std::string& what) const {
        return ScreenshotPath(std::string("find_bar_real_input_") + what + "_" + GetParam().suffix + ".png");
    }

    std::string project_;
    XWindow schematic_ = 0;
    Rect window_;
};

// The first row from the top in which the images differ, and in it (and the bar's rows below it) the leftmost
// differing column: the find bar's top left corner once it shows.
Point FirstDifference(const Image& a, const Image& b) {
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                int left = x;
                for (int yy = y; yy < std::min(a.height, y + kBarHeight); ++yy)
                    for (int xx = 0; xx < left; ++xx)
                        if (a.At(xx, yy) != b.At(xx, yy)) left = xx;
                return {left, y};
            }
    return {-1, -1};
}

// What `upper` shows from the bar's top down (the ruler and the page view below the other bars) shows in `lower` the
// bar's height further down: the horizontal ruler alike, the page view all but a few pixels (the ruler marks that
// follow the pointer). The vertical scroll bar and the bottom rows (the horizontal scroll bar, the zoom box) change
// with the view's height and are left out.
void ExpectMovedDown(const Image& upper, const Image& lower, Point bar, const char* when) {
    int w = upper.width - bar.x - 24, h = upper.height - bar.y - kBarHeight - 40;
    Rect ruler{bar.x, bar.y, w, 14}, rulerMoved{bar.x, bar.y + kBarHeight, w, 14};
    EXPECT_LT(DifferingPixels(upper.Crop(ruler), lower.Crop(rulerMoved)), long(ruler.w) * ruler.h / 20)
        << "the horizontal ruler is not the bar's height lower " << when;
    Rect view{bar.x, bar.y, w, h}, viewMoved{bar.x, bar.y + kBarHeight, w, h};
    EXPECT_LT(DifferingPixels(upper.Crop(view), lower.Crop(viewMoved)), long(view.w) * view.h / 200)
        << "the page view is not the bar's height lower " << when;
}

} // namespace

TEST_P(FindBarRealInput, TheKeyShowsTheBarReturnFindsTheTypedWordAndTheKeyHidesTheBar) {
    Image before = x_.WaitForStill(schematic_, window_);
    x_.Key("f", {"Control_L", "Alt_L"});
    Image shown = x_.WaitForChange(schematic_, window_, before);
    ASSERT_FALSE(shown.Empty()) << "the key did not show the find bar\n" << program_->Errors();
    // The bar and the parts below it in their new places: the field is clicked where the bar stands at rest.
    shown = x_.WaitForStill(schematic_, window_);
    ASSERT_FALSE(shown.Empty());
    Point bar = FirstDifference(before, shown);
    ASSERT_GE(bar.y, 0);
    ASSERT_LT(bar.y, window_.h / 3) << "the bar lies under the other bars at the top";

    // A click into the find field opens it; the typed word shows in it.
    Rect field{bar.x + kFieldLeft, bar.y + kFieldTop, kFieldWidth, kFieldHeight};
    Point in{field.x + field.w / 2, field.y + field.h / 2};
    Image closedField = x_.Grab(schematic_, field);
    x_.Click(schematic_, in);
    Image open = x_.WaitForChange(schematic_, field, closedField);
    ASSERT_FALSE(open.Empty()) << "the find field did not open";
    // The typed keys reach the field only while its window holds the focus: a click into it gives it the focus when
    // another window of the program took it meanwhile, and keys sent before the window manager has done so are lost.
    ASSERT_TRUE(x_.WaitForFocus(schematic_)) << "the schematic window did not hold the focus for typing";
    x_.Key("w", {"Shift_L"});
    for (const char* key : {"o", "r", "l", "d"})
        x_.Key(key);
    Image typed = x_.WaitForChange(schematic_, field, open);
    ASSERT_FALSE(typed.Empty()) << "the typed word does not show";
    x_.Grab(schematic_).WritePNG(Shot("typed"));

    // Return finds the word: the page below the bars changes (the text found is selected and shown).
    Rect page{bar.x, bar.y + kBarHeight + 20, window_.w - bar.x - 40, window_.h - bar.y - kBarHeight - 60};
    Image unfound = x_.WaitForStill(schematic_, page);
    // The ruler under the open field (the pointer, which the ruler marks, stays where it is): Return closes the field,
    // and the ruler must look the same, as the open field kept within its cell.
    Rect ruler{field.x, bar.y + kBarHeight, field.w, 10};
    Image rulerOpen = x_.WaitForStill(schematic_, ruler);
    x_.Key("Return");
    Image found = x_.WaitForChange(schematic_, page, unfound);
    ASSERT_FALSE(found.Empty()) << "Return found nothing\n" << program_->Errors();
    EXPECT_EQ(DifferingPixels(x_.WaitForStill(schematic_, ruler), rulerOpen), 0) << "the open field covered the ruler";
    x_.Grab(schematic_).WritePNG(Shot("found"));

    // The key again hides the bar: the rows it took show the ruler and page again.
    Rect rows{bar.x, bar.y, window_.w - bar.x, kBarHeight};
    Image withBar = x_.WaitForStill(schematic_, rows);
    x_.Key("f", {"Control_L", "Alt_L"});
    Image hidden = x_.WaitForChange(schematic_, rows, withBar);
    ASSERT_FALSE(hidden.Empty()) << "the key did not hide the find bar";
    EXPECT_EQ(DifferingPixels(hidden, before.Crop(rows)) < long(rows.w) * rows.h / 2, true)
        << "the rows look mostly as before the bar showed";
    x_.Grab(schematic_).WritePNG(Shot("hidden"));
}

// The key moves the ruler and the page view below the bar at once, and back up when it hides the bar, without a click
// to follow (the page view used to stay over the ruler and half the bar until the next click).
TEST_P(FindBarRealInput, TheKeyMovesThePageViewBelowTheBarAndBackAtOnce) {
    Image before = x_.WaitForStill(schematic_, window_);
    x_.Key("f", {"Control_L", "Alt_L"});
    Image shown = x_.WaitForChange(schematic_, window_, before);
    ASSERT_FALSE(shown.Empty()) << "the key did not show the find bar\n" << program_->Errors();
    shown = x_.WaitForStill(schematic_, window_);
    Point bar = FirstDifference(before, shown);
    ASSERT_GE(bar.y, 0);
    shown.WritePNG(Shot("shown_by_key"));
    ExpectMovedDown(before, shown, bar, "after the key showed the bar");
    x_.Key("f", {"Control_L", "Alt_L"});
    Image hidden = x_.WaitForChange(schematic_, window_, shown);
    ASSERT_FALSE(hidden.Empty()) << "the key did not hide the find bar";
    hidden = x_.WaitForStill(schematic_, window_);
    ExpectMovedDown(hidden, shown, bar, "after the key hid the bar");
}

INSTANTIATE_TEST_SUITE_P(Languages, FindBarRealInput,
                         ::testing::Values(Language{"en", "en_GB.UTF-8", "en"}, Language{"de", "de_DE.UTF-8", "de"}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.suffix); });
