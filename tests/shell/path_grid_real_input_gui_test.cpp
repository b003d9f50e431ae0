// The path grid of a page of the middle edition under real input: the Dornel program runs as a separate process on
// the test's X server with a window manager. A new page made with File > New shows the path grid with its column and
// row labels; saved with File > Save through the save panel, opened again with File > Open in the same program and by
// a program started anew on the file, the page shows the same grid, and the file keeps the page's path columns and the
// view's grid switch.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/project.h"
#include "fileformats/page_file.h"
#include "support/project_fixture.h"
#include "support/real_program.h"
#include "support/x_input.h"

namespace {

using namespace xinput;
namespace fs = std::filesystem;

// The grid switch of the view-option word (grid lines shown).
constexpr uint32_t kGridLines = 0x20;

int Brightness(uint32_t p) {
    return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
}

// The pixels of the part that are neither the paper's white nor the desk: the grid's lines and labels on an empty page.
long GridPixels(const Image& image) {
    long n = 0;
    for (uint32_t p : image.pixels)
        n += Brightness(p) < 3 * 250;
    return n;
}

class PathGridRealInput : public RealProgramTest<ProjectTest> {
protected:
    void TearDown() override {
        StopProgram();
        ProjectTest::TearDown();
    }

    // Starts the middle edition on the files (none: no document) and waits for a window whose title holds `title`.
    void Start(const std::vector<std::string>& files, const std::string& title, XWindow& window) {
        ASSERT_TRUE(x_.Ready()) << "no X server with the XTest extension on DISPLAY";
        if (!wm_) wm_ = std::make_unique<WindowManager>(x_);
        ASSERT_TRUE(wm_->Running());
        std::map<std::string, std::string> env = LanguageEnvironment({});
        env["HOME"] = tmp_.Path();
        program_ = std::make_unique<Program>(ProgramPath("orvanta-dornel"), files, env);
        ASSERT_TRUE(program_->Started());
        if (title.empty()) return;
        window = x_.WaitForWindow(program_->Pid(), title);
        ASSERT_NE(window, 0u) << "no window " << title << "\n" << program_->Errors();
        ASSERT_TRUE(x_.WaitForFocus(window));
    }

    // The page view of a document window: the window below its bars and right of its tool column, painted and still.
    Image PageView(XWindow window) {
        Rect f = x_.Frame(window);
        Rect part{260, 200, f.w - 300, f.h - 240};
        return x_.WaitForPainted(window, part);
    }

    // Answers the dialog that the keys open with Return, after `typed` (a file name) has been typed into it.
    void AnswerNextDialog(const std::vector<XWindow>& known, const std::string& typed, const std::string& shot) {
        XWindow dialog = x_.WaitForNewWindow(program_->Pid(), known);
        ASSERT_NE(dialog, 0u) << "no dialog for " << shot << "\n" << program_->Errors();
        ASSERT_TRUE(x_.WaitForFocus(dialog));
        Rect f = x_.Frame(dialog);
        x_.WaitForStill(dialog, {0, 0, f.w, f.h});
        if (!typed.empty()) {
            x_.Key("a", {"Control_L"});
            ASSERT_TRUE(x_.TypeText(typed));
        }
        x_.Grab(dialog).WritePNG(ScreenshotPath("path_grid_" + shot + ".png"));
        x_.Key("Return");
        ASSERT_TRUE(x_.WaitForWindowGone(dialog)) << "the dialog for " << shot << " did not close";
    }
};

} // namespace

TEST_F(PathGridRealInput, ANewPagesPathGridShowsAgainAfterSaveAndReopen) {
    XWindow none = 0;
    ASSERT_NO_FATAL_FAILURE(Start({}, "", none));
    // Without a document the program shows its menu bar in a window of its own beside the library window; either
    // takes the menus' keys: they go to the window the focus settles on.
    XWindow bar = x_.WaitForFocusedWindow(program_->Pid());
    ASSERT_NE(bar, 0u) << "no window of the program took the focus\n" << program_->Errors();
    // File > New: the new-page dialog with the first free number and the paper proposed, answered with Return.
    std::vector<XWindow> known = x_.WindowsOf(program_->Pid());
    x_.Key("n", {"Control_L"});
    ASSERT_NO_FATAL_FAILURE(AnswerNextDialog(known, "", "new_dialog"));
    XWindow page = x_.WaitForWindow(program_->Pid(), "untitled");
    ASSERT_NE(page, 0u) << "no new page\n" << program_->Errors();
    ASSERT_TRUE(x_.WaitForFocus(page));
    Image fresh = PageView(page);
    ASSERT_FALSE(fresh.Empty());
    x_.Grab(page).WritePNG(ScreenshotPath("path_grid_new.png"));
    ASSERT_GT(GridPixels(fresh), 2000) << "the new page shows no path grid";

    // File > Save: the save panel takes the name.
    known = x_.WindowsOf(program_->Pid());
    x_.Key("s", {"Control_L"});
    const std::string saved = tmp_ / "grid.vrd";
    ASSERT_NO_FATAL_FAILURE(AnswerNextDialog(known, saved, "save_panel"));
    ASSERT_FALSE(x_.WaitForTitle(page, "grid").find("grid") == std::string::npos) << "the window was not renamed";
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(saved); })) << "no grid.vrd was saved";

    // Closed with File > Close and opened again with File > Open in the same program: the same grid.
    ASSERT_TRUE(x_.WaitForFocus(page)) << "the page did not take the focus back from the save panel";
    x_.Key("w", {"Control_L"});
    ASSERT_TRUE(x_.WaitForWindowGone(page)) << "File > Close did not close the page";
    // Without a document the menu-bar window shows again and takes the keys.
    bar = x_.WaitForWindow(program_->Pid(), "Orvanta");
    ASSERT_NE(bar, 0u) << "no window after the page closed\n" << program_->Errors();
    if (!x_.WaitForFocus(bar, Millis(3000))) x_.Click(bar, {300, 200});
    ASSERT_TRUE(x_.WaitForFocus(bar));
    known = x_.WindowsOf(program_->Pid());
    x_.Key("o", {"Control_L"});
    ASSERT_NO_FATAL_FAILURE(AnswerNextDialog(known, saved, "open_panel"));
    XWindow opened = x_.WaitForWindow(program_->Pid(), "grid");
    ASSERT_NE(opened, 0u) << "File > Open did not open the page\n" << program_->Errors();
    ASSERT_TRUE(x_.WaitForFocus(opened));
    Image same = PageView(opened);
    x_.Grab(opened).WritePNG(ScreenshotPath("path_grid_opened.png"));
    EXPECT_LE(DifferingPixels(same, fresh), 100) << "the page opened again in the same program";
    EXPECT_TRUE(program_->Quit()) << program_->Errors();
    program_.reset();

    // The file keeps the page's path columns and the grid switch.
    GraphicRecord* g = GraphicCreatePage(0, uint16_t(0xFFFF));
    ASSERT_NE(g, nullptr);
    // The page's view options are read into the document's words by the smaller editions only.
    EditionSet(Edition::Dornel);
    pro.option = 0;
    EXPECT_EQ(DocReadFile(saved, g), kStatusOK);
    EditionSet(Edition::Zarvo);
    EXPECT_GT(g->pfad.w, 0) << "the page's path columns";
    EXPECT_GT(g->pfad.h, 0);
    EXPECT_NE(pro.option & kGridLines, 0u) << "the grid switch of the page's view options";
    GraphicDispose(g);

    // Opened again by a program started on the file: the same grid.
    XWindow reopened = 0;
    ASSERT_NO_FATAL_FAILURE(Start({saved}, "grid", reopened));
    Image again = PageView(reopened);
    x_.Grab(reopened).WritePNG(ScreenshotPath("path_grid_reopened.png"));
    EXPECT_GT(GridPixels(again), GridPixels(fresh) * 9 / 10) << "the reopened page's path grid";
    EXPECT_LE(DifferingPixels(again, fresh), 100) << "the reopened page looks as it did when new";
}
