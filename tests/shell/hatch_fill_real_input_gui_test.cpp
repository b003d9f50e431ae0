// A hatched star in the real program's window: the Zarvo program runs as a separate process on the test's X server
// and shows page 1 of the sample project, which holds a six-pointed star with a dash-dotted blue outline and a green
// hatch fill. The hatch must stay inside the star: the corners of the star's bounding box, which lie outside it, stay
// white. Checked at 100 % and again zoomed in to about 200 % (Control and the wheel over the star), with a screenshot
// of each.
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

bool Blue(uint32_t p) {
    int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    return b > 150 && r < 110 && g < 110;
}

// The hatch's ink: green well above red and blue (the paper is white, the outline blue).
bool Green(uint32_t p) {
    int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    return g > 120 && g - r > 40 && g - b > 40;
}

// The bounding box of the blue pixels in the part of the image (the star's outline: nothing else blue lies near it).
Rect BlueBox(const Image& image, const Rect& part) {
    int left = image.width, top = image.height, right = -1, bottom = -1;
    for (int y = std::max(0, part.y); y < std::min(image.height, part.y + part.h); ++y)
        for (int x = std::max(0, part.x); x < std::min(image.width, part.x + part.w); ++x)
            if (Blue(image.At(x, y))) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

long GreenPixels(const Image& image, const Rect& r) {
    long n = 0;
    for (int y = std::max(0, r.y); y < std::min(image.height, r.y + r.h); ++y)
        for (int x = std::max(0, r.x); x < std::min(image.width, r.x + r.w); ++x)
            n += Green(image.At(x, y));
    return n;
}

class HatchFillRealInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x_.Ready()) << "no X server with the XTest extension on DISPLAY";
        wm_ = std::make_unique<WindowManager>(x_);
        ASSERT_TRUE(wm_->Running()) << "no window manager could be started";
        project_ = tmp_ / "hatch.vrf";
        std::filesystem::copy(std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf", project_,
                              std::filesystem::copy_options::recursive);
        program_ = std::make_unique<Program>(
            ProgramPath("orvanta-zarvo"), std::vector<std::string>{project_},
            std::map<std::string, std::string>{
                {"LANGUAGE", "en"}, {"LANG", "en_GB.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}});
        ASSERT_TRUE(program_->Started());
        schematic_ = x_.WaitForWindow(program_->Pid(), "hatch.vrf");
        ASSERT_NE(schematic_, 0u) << "the schematic window did not open\n" << program_->Errors();
        Rect frame = x_.Frame(schematic_);
        window_ = {0, 0, frame.w, frame.h};
        pageView_ = SchematicLayoutOf(x_, schematic_).pageView;
        ASSERT_FALSE(x_.WaitForStill(schematic_, window_).Empty());
    }
    void TearDown() override {
        program_.reset();
        wm_.reset();
    }

    // The star's corners outside it hold no hatch; its middle does.
    void ExpectHatchInside(const Image& image, const Rect& star, const char* zoom) {
        ASSERT_GT(star.w, 40) << "the star was not found at " << zoom;
        ASSERT_GT(star.h, 40) << "the star was not found at " << zoom;
        // A corner square of a sixth of the box, kept off the outline's dashes by a few pixels.
        int side = std::min(star.w, star.h) / 6, inset = 3;
        Rect corners[] = {{star.x + inset, star.y + inset, side, side},
                          {star.x + star.w - inset - side, star.y + inset, side, side},
                          {star.x + inset, star.y + star.h - inset - side, side, side},
                          {star.x + star.w - inset - side, star.y + star.h - inset - side, side, side}};
        for (const Rect& c : corners)
            EXPECT_EQ(GreenPixels(image, c), 0)
                << "hatch outside the star at " << zoom << ", corner at " << c.x << "," << c.y << " of the star's box "
                << star.x << "," << star.y << " " << star.w << "x" << star.h;
        Rect middle{star.x + star.w / 3, star.y + star.h / 3, star.w / 3, star.h / 3};
        EXPECT_GT(GreenPixels(image, middle), long(middle.w) * middle.h / 20) << "no hatch in the star at " << zoom;
    }

    XSession x_;
    std::unique_ptr<WindowManager> wm_;
    TempFolder tmp_;
    std::string project_;
    std::unique_ptr<Program> program_;
    XWindow schematic_ = 0;
    Rect window_, pageView_;
};

} // namespace

TEST_F(HatchFillRealInput, TheHatchOfAStarStaysInsideTheStarAt100And200Percent) {
    Image page = x_.WaitForStill(schematic_, window_);
    // The star stands right of the page's left column of lines and arcs, above the memo. The page's top left corner
    // stands at the page view's, wherever the window lies and however wide it is.
    const Rect around{pageView_.x + 260, pageView_.y + 230, 320, 250};
    ASSERT_GE(pageView_.x + pageView_.w, around.x + around.w) << "the page view does not show where the star stands";
    Rect star = BlueBox(page, around);
    page.WritePNG(ScreenshotPath("hatch_fill_real_input_100.png"));
    ExpectHatchInside(page, star, "100 %");
    if (HasFatalFailure()) return;

    // Zoomed in over the star's middle, which stays under the pointer, until the star is about twice as wide.
    Point middle{star.x + star.w / 2, star.y + star.h / 2};
    Rect zoomed = star;
    for (int notch = 0; notch < 8 && zoomed.w < star.w * 19 / 10; ++notch) {
        Image view = x_.WaitForStill(schematic_, window_);
        x_.Wheel(schematic_, middle, -1, false, {"Control_L"});
        page = x_.WaitForChange(schematic_, window_, view);
        ASSERT_FALSE(page.Empty()) << "Control and the wheel did not zoom";
        int reach = zoomed.w * 3 / 2 + 20;
        zoomed = BlueBox(page, {middle.x - reach, middle.y - reach, 2 * reach, 2 * reach});
    }
    page.WritePNG(ScreenshotPath("hatch_fill_real_input_200.png"));
    ExpectHatchInside(page, zoomed, "200 %");
}
