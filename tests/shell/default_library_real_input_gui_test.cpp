// A new user's first start: the Zarvo program runs as a separate process with empty configuration and data folders
// on the test's X server, and the test reaches it only through synthesized keys and clicks. The library window opens
// on the default library (copied into the user's data folder), in the language of the interface; a coil and a
// contact are chosen in it with a click and placed on the page with a click. The page-document editions open the
// same library at their first start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/real_program.h"
#include "support/test_paths.h"
#include "support/x_input.h"

namespace fs = std::filesystem;

namespace {

using namespace xinput;

// The library window: the first cell of its grid (cells of 128 points under the two bars, 54 points high).
constexpr Point kFirstCell{64, 118};
constexpr Rect kGrid{0, 54, 256, 256};

struct Language {
    const char* code;
    const char* lang;
    const char* title; // the default sector's name in that language: the library window's title
};

class DefaultLibraryStart : public RealProgramTest<::testing::TestWithParam<Language>> {
protected:
    void SetUp() override {
        project_ = tmp_ / "first.vrf";
        CopySampleProject(project_);
        ProgramLanguage language{GetParam().code, GetParam().lang};
        ASSERT_NO_FATAL_FAILURE(StartProgram(project_, "first.vrf", schematic_, language));
        pageView_ = SchematicLayoutOf(x_, schematic_).pageView;
        library_ = x_.WaitForWindow(program_->Pid(), GetParam().title);
        ASSERT_NE(library_, 0u) << "the library window did not open on the default library\n" << program_->Errors();
        ASSERT_FALSE(x_.WaitForStill(library_, kGrid).Empty());
    }
    std::string Shot(const std::string& what) const {
        return ScreenshotPath(std::string("default_library_") + GetParam().code + "_" + what + ".png");
    }

    std::string project_;
    XWindow schematic_ = 0, library_ = 0;
    Rect pageView_;
};

} // namespace

TEST_P(DefaultLibraryStart, TheLibraryIsTheUsersCopyAndPlacesSymbolsByClicks) {
    // The shipped library became the user's own, in the data folder the program was given.
    std::string own = program_->Folder() / "data/orvanta/Symbols.vrl";
    EXPECT_TRUE(fs::is_regular_file(own + "/_index.txt")) << own;
    EXPECT_TRUE(fs::is_regular_file(own + "/ET/D/001.vrs"));
    x_.Grab(library_).WritePNG(Shot("library"));

    // Group D (contactors and relays) by its letter, typed into the library window.
    Image before = x_.Grab(library_, kGrid);
    x_.Click(library_, Point{200, 20}); // the bar beside its buttons: brings the window forward
    ASSERT_TRUE(x_.WaitForFocus(library_));
    x_.Key("d");
    ASSERT_FALSE(x_.WaitForChange(library_, kGrid, before).Empty()) << "the group's symbols are shown";
    x_.Grab(library_).WritePNG(Shot("coils"));

    // A click on the coil chooses it and the page's placing tool; a click into the page places it.
    x_.Click(library_, kFirstCell);
    ASSERT_FALSE(x_.WaitForStill(library_, kGrid).Empty());
    Image page = x_.Grab(schematic_, pageView_);
    x_.Click(schematic_, Point{pageView_.x + 300, pageView_.y + 200});
    EXPECT_FALSE(x_.WaitForChange(schematic_, pageView_, page).Empty()) << "the coil is placed";
    x_.Grab(schematic_).WritePNG(Shot("coil_placed"));

    // Then a make contact from group E beside it.
    before = x_.Grab(library_, kGrid);
    x_.Click(library_, Point{200, 20});
    ASSERT_TRUE(x_.WaitForFocus(library_));
    x_.Key("e");
    ASSERT_FALSE(x_.WaitForChange(library_, kGrid, before).Empty());
    x_.Click(library_, kFirstCell);
    ASSERT_FALSE(x_.WaitForStill(library_, kGrid).Empty());
    page = x_.Grab(schematic_, pageView_);
    x_.Click(schematic_, Point{pageView_.x + 500, pageView_.y + 200});
    EXPECT_FALSE(x_.WaitForChange(schematic_, pageView_, page).Empty()) << "the contact is placed";
    x_.Grab(schematic_).WritePNG(Shot("circuit"));
}

INSTANTIATE_TEST_SUITE_P(Languages, DefaultLibraryStart,
                         ::testing::Values(Language{"en", "en_GB.UTF-8", "Electrical engineering"},
                                           Language{"de", "de_DE.UTF-8", "Elektrotechnik"},
                                           Language{"fr", "fr_FR.UTF-8", "lectrotechnique"}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.code); });

namespace {

class SmallerEditionStart : public ::testing::TestWithParam<const char*> {
protected:
    XSession x_;
};

} // namespace

// The page-document editions start on the same library, copied into their user's data folder the same way.
TEST_P(SmallerEditionStart, OpensTheDefaultLibraryOnTheFirstStart) {
    ASSERT_TRUE(x_.Ready());
    WindowManager wm(x_);
    ASSERT_TRUE(wm.Running());
    Program program(ProgramPath(GetParam()), {}, LanguageEnvironment(ProgramLanguage{}));
    ASSERT_TRUE(program.Started());
    XWindow library = x_.WaitForWindow(program.Pid(), "Electrical engineering");
    ASSERT_NE(library, 0u) << program.Errors();
    EXPECT_TRUE(fs::is_regular_file(program.Folder() / "data/orvanta/Symbols.vrl/ET/E/001.vrs"));
    ASSERT_FALSE(x_.WaitForStill(library, kGrid).Empty());
    x_.Grab(library).WritePNG(ScreenshotPath(std::string("default_library_") + GetParam() + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Editions, SmallerEditionStart, ::testing::Values("orvanta-dornel", "orvanta-fennik"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(8);
                         });
