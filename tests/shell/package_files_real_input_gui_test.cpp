// Project packages as a user meets them outside the program and in its save panel: the fullest edition started on a
// file that a file manager hands over from inside a package (its main.vrm, one of its page files), and Save As onto
// the name of a package that exists. The program runs as a separate process on the test's X server and is reached
// only through real input and what the screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/file_bytes.h"
#include "support/real_program.h"
#include "support/test_paths.h"
#include "support/x_input.h"

namespace fs = std::filesystem;

namespace {

using namespace xinput;

// The schematic window of the English interface: the thumbnails of pages 1 and 2.
constexpr Point kThumbnail1{80, 140}, kThumbnail2{80, 260};
const std::vector<std::string> kCtrlShift = {"Control_L", "Shift_L"};

bool Same(const Image& a, const Image& b) {
    return !a.Empty() && DifferingPixels(a, b) == 0;
}

std::string Shot(const std::string& what) {
    return std::string("package_files_real_input_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           "_" + what + ".png";
}

class PackageFilesRealInput : public RealProgramTest<> {
protected:
    void SetUp() override {
        project_ = tmp_ / "two_pages.vrf";
        CopySampleProject(project_, true);
    }
    // The page view once the program has drawn a page into it and it stands still, with the pointer resting away
    // from it; empty when it never shows one. A window that has opened with its title may still show its plain
    // background there, and on a busy machine for longer than the two grabs that find it standing still.
    Image DrawnPage() {
        x_.MoveTo(schematic_, SchematicLayoutOf(x_, schematic_).rest);
        Image still;
        if (!WaitUntil([&] {
                if (!Painted(x_.Grab(schematic_, pageView_))) return false;
                still = x_.WaitForStill(schematic_, pageView_);
                return Painted(still);
            })) {
            ADD_FAILURE() << "the page view was not drawn with a page's content";
            return {};
        }
        return still;
    }

    std::string project_;
    XWindow schematic_ = 0;
    // The page view as the window lies on the screen.
    Rect pageView_;
};

// A file manager hands the program the package's main.vrm: the project opens, as it does for the package itself.
TEST_F(PackageFilesRealInput, TheIndexOfAPackageOpensItsProject) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(project_ + "/main.vrm", "two_pages.vrf", schematic_));
    pageView_ = SchematicLayoutOf(x_, schematic_).pageView;
    ASSERT_FALSE(DrawnPage().Empty());
    x_.Grab(schematic_).WritePNG(ScreenshotPath(Shot("opened")));
}

// A page file of the package opens the project at that page: the view shows page 2, which differs from page 1 and
// comes back when page 2 is chosen again.
TEST_F(PackageFilesRealInput, APageFileOfAPackageOpensItsProjectAtThatPage) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(project_ + "/0002.vrd", "two_pages.vrf", schematic_));
    pageView_ = SchematicLayoutOf(x_, schematic_).pageView;
    Image second = DrawnPage();
    ASSERT_FALSE(second.Empty());
    x_.Grab(schematic_).WritePNG(ScreenshotPath(Shot("opened")));
    x_.Click(schematic_, kThumbnail1);
    Image first = x_.WaitForChange(schematic_, pageView_, second);
    ASSERT_FALSE(first.Empty()) << "page 1 looks like the page shown first: that was page 1";
    x_.Click(schematic_, kThumbnail2);
    if (!WaitUntil([&] { return Same(x_.Grab(schematic_, pageView_), second); })) {
        ADD_FAILURE() << "the page shown first was not page 2";
        second.WritePNG(ScreenshotPath(Shot("shown_first")));
        x_.Grab(schematic_, pageView_).WritePNG(ScreenshotPath(Shot("page_2")));
    }
}

// Save As onto the name of a package that exists: the panel does not walk into the package but asks whether to
// replace it; replaced, the package at the name is the project's.
TEST_F(PackageFilesRealInput, SaveAsOntoAnExistingPackageAsksAndReplacesIt) {
    const std::string other = tmp_ / "other.vrf";
    fs::create_directories(other);
    WriteBytes(other + "/notes.txt", "an older package");
    ASSERT_NO_FATAL_FAILURE(StartProgram(project_, "two_pages.vrf", schematic_));
    pageView_ = SchematicLayoutOf(x_, schematic_).pageView;
    ASSERT_FALSE(DrawnPage().Empty());
    ASSERT_TRUE(x_.WaitForFocus(schematic_));

    std::vector<XWindow> known = x_.WindowsOf(program_->Pid());
    Image screen = x_.GrabScreen();
    x_.Key("s", kCtrlShift);
    XWindow panel = x_.WaitForNewWindow(program_->Pid(), known);
    ASSERT_NE(panel, 0u) << "Ctrl+Shift+S showed no save panel";
    ASSERT_TRUE(x_.WaitForFocus(panel));
    // Keys typed before the panel has drawn itself went to its file list (it had not yet given its name field the
    // focus), and Return then asked nothing.
    ASSERT_FALSE(x_.WaitForDrawn(panel, screen).Empty()) << "the save panel was not drawn";
    // The name field holds the proposed name, selected: typing replaces it.
    x_.Key("a", {"Control_L"});
    ASSERT_TRUE(x_.TypeText(other));
    // The panel as it shows the typed name, before Return.
    const Rect whole{0, 0, x_.Frame(panel).w, x_.Frame(panel).h};
    ASSERT_FALSE(x_.WaitForStill(panel, whole).Empty());
    x_.Grab(panel).WritePNG(ScreenshotPath(Shot("panel")));
    screen = x_.GrabScreen();
    x_.Key("Return");
    known.push_back(panel);
    XWindow question = x_.WaitForNewWindow(program_->Pid(), known);
    ASSERT_NE(question, 0u) << "the panel asked nothing about the package of that name";
    ASSERT_TRUE(x_.WaitForFocus(question));
    ASSERT_FALSE(x_.WaitForDrawn(question, screen).Empty()) << "the question was not drawn";
    x_.Grab(question).WritePNG(ScreenshotPath(Shot("question")));
    x_.Key("Return"); // Replace
    EXPECT_TRUE(x_.WaitForWindowGone(panel)) << "the panel stayed open";
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(other + "/main.vrm") && !fs::exists(other + "/notes.txt"); }))
        << "the package was not replaced";
    EXPECT_TRUE(fs::exists(other + "/0002.vrd"));
    EXPECT_NE(x_.WaitForTitle(schematic_, "other.vrf").find("other.vrf"), std::string::npos);
    x_.Grab(schematic_).WritePNG(ScreenshotPath(Shot("saved")));
}

} // namespace
