// The fullest edition's first start in each language of the interface, reached only through what the screen shows:
// the schematic window opens at its default size beside the library window, and its toolbar shows every one of its
// buttons, up to the switchbox at its right end, inside the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/real_program.h"
#include "support/test_paths.h"
#include "support/x_input.h"

namespace {

using namespace xinput;

struct Language {
    const char* code;
    const char* lang;
    const char* library; // the library window's title in that language
};

class ToolbarLanguagesRealInput : public RealProgramTest<::testing::TestWithParam<Language>> {};

int Brightness(uint32_t p) {
    return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
}

} // namespace

TEST_P(ToolbarLanguagesRealInput, TheToolbarShowsEveryButtonAtTheDefaultWidth) {
    const std::string project = tmp_ / "first.vrf";
    CopySampleProject(project);
    XWindow schematic = 0;
    ASSERT_NO_FATAL_FAILURE(
        StartProgram(project, "first.vrf", schematic, ProgramLanguage{GetParam().code, GetParam().lang}));
    XWindow library = x_.WaitForWindow(program_->Pid(), GetParam().library);
    ASSERT_NE(library, 0u) << "the library window did not open\n" << program_->Errors();
    const Rect frame = x_.Frame(schematic);
    // The toolbar: the first 54 points under the menu bar.
    const Rect toolbar{0, 25, frame.w, 54};
    // Drawn: its light ground shows at its left end.
    ASSERT_TRUE(WaitUntil([&] {
        Image left = x_.Grab(schematic, Rect{0, 25, 8, 54});
        return !left.Empty() && Brightness(left.At(4, 27)) > 3 * 200;
    })) << "the toolbar was not drawn";
    Image bar = x_.WaitForStill(schematic, toolbar);
    ASSERT_FALSE(bar.Empty());
    x_.Grab(schematic).WritePNG(ScreenshotPath(std::string("toolbar_languages_") + GetParam().code + ".png"));
    // The buttons end inside the window: the last stripe of the bar before the window's edge holds no ink of a
    // label or icon cut off there.
    int ink = 0;
    for (int x = bar.width - 12; x < bar.width; ++x)
        for (int y = 2; y < bar.height - 2; ++y)
            ink += Brightness(bar.At(x, y)) < 3 * 150;
    EXPECT_EQ(ink, 0) << "the toolbar runs past the window's right edge";
    // Every button's icon shows: the icon band holds the six buttons before the page cells, the cells' joined boxes,
    // and the six list buttons after them up to the switchbox, 20 runs of ink apart by 8 points or more as the whole
    // toolbar shows them (some icons are drawn in parts).
    std::vector<bool> column(size_t(bar.width), false);
    for (int x = 0; x < bar.width; ++x)
        for (int y = 4; y < 36; ++y)
            if (Brightness(bar.At(x, y)) < 3 * 150) column[size_t(x)] = true;
    int runs = 0, gap = 100;
    for (int x = 0; x < bar.width; ++x) {
        if (column[size_t(x)]) {
            if (gap >= 8) ++runs;
            gap = 0;
        } else {
            ++gap;
        }
    }
    EXPECT_EQ(runs, 20) << "not every button of the toolbar shows its icon";
}

INSTANTIATE_TEST_SUITE_P(Languages, ToolbarLanguagesRealInput,
                         ::testing::Values(Language{"en", "en_GB.UTF-8", "Electrical engineering"},
                                           Language{"de", "de_DE.UTF-8", "Elektrotechnik"},
                                           Language{"fr", "fr_FR.UTF-8", "lectrotechnique"}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.code); });
