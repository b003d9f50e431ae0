// A start from nothing, as a new user makes it in each edition: beside the library window, which has no menu bar of
// its own, the start window shows the program's menus, and the user reaches File > New and Open, the Preferences,
// the Help menu and Quit with the mouse. The program runs as a separate process on the test's X server and is reached
// only through synthesized clicks and keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/real_program.h"
#include "support/test_paths.h"
#include "support/x_input.h"

namespace {

using namespace xinput;

struct Start {
    const char* program;
    ProgramLanguage language;
    const char* library; // the library window's title: the default sector's name in that language
};

// The titles of the window's menu bar, left to right: the middle of each run of text along the bar (the words of one
// title stand closer together than two titles do).
std::vector<Point> MenuTitles(const Image& bar) {
    std::vector<Point> titles;
    int first = -1, last = -100;
    for (int x = 0; x < bar.width; ++x) {
        bool ink = false;
        for (int y = 2; y + 2 < bar.height && !ink; ++y) {
            uint32_t p = bar.At(x, y);
            ink = ((p >> 16) & 0xFF) < 120 && ((p >> 8) & 0xFF) < 120 && (p & 0xFF) < 120;
        }
        if (!ink) continue;
        if (x - last > 9) {
            if (first >= 0) titles.push_back(Point{(first + last) / 2, bar.height / 2});
            first = x;
        }
        last = x;
    }
    if (first >= 0) titles.push_back(Point{(first + last) / 2, bar.height / 2});
    return titles;
}

class StartMenusRealInput : public ::testing::TestWithParam<Start> {
protected:
    void SetUp() override {
        ASSERT_TRUE(x_.Ready()) << "no X server with the XTest extension on DISPLAY";
        wm_ = std::make_unique<WindowManager>(x_);
        ASSERT_TRUE(wm_->Running());
        program_ = std::make_unique<Program>(ProgramPath(GetParam().program), std::vector<std::string>{},
                                             LanguageEnvironment(GetParam().language));
        ASSERT_TRUE(program_->Started());
        library_ = x_.WaitForWindow(program_->Pid(), GetParam().library);
        ASSERT_NE(library_, 0u) << "the library window did not open\n" << program_->Errors();
        start_ = x_.WaitForWindow(program_->Pid(), "Orvanta");
        ASSERT_NE(start_, 0u) << "no window with the menus beside the library window\n" << program_->Errors();
        ASSERT_FALSE(x_.WaitForPainted(start_, kBar).Empty());
        titles_ = MenuTitles(x_.Grab(start_, kBar));
        ASSERT_GE(titles_.size(), 3u) << "the application menu, File ... Help";
    }
    void TearDown() override {
        program_.reset();
        wm_.reset();
    }
    std::string Shot(const std::string& what) const {
        return ScreenshotPath(std::string("start_menus_") + GetParam().program + "_" + GetParam().language.language +
                              "_" + what + ".png");
    }
    // Opens the menu of the title by a click and waits for it to show below the bar; the screen as it shows then.
    Image OpenMenu(Point title) {
        closed_ = x_.GrabScreen();
        x_.Click(start_, title);
        Rect frame = x_.Frame(start_);
        below_ = Rect{frame.x + title.x - 20, frame.y + kBar.h + 2, 200, 120};
        return WaitForScreenChange(closed_, below_);
    }
    // Closes the open menus with Escape and waits until the screen below the title shows what it showed before.
    // On a loaded machine the submenu may not hold the keyboard yet when the first Escape arrives, and that Escape
    // then closes the menu under it instead: a last Escape closes what is still open, as a user would press it.
    bool CloseMenus(int depth = 1) {
        auto closed = [&] { return DifferingPixels(x_.GrabScreen().Crop(below_), closed_.Crop(below_)) < 20; };
        for (int i = 0; i < depth; ++i)
            x_.Key("Escape");
        if (WaitUntil(closed, Millis(3000))) return true;
        x_.Key("Escape");
        return WaitUntil(closed);
    }
    Image WaitForScreenChange(const Image& before, const Rect& part) {
        Image shown;
        bool changed = WaitUntil([&] {
            shown = x_.GrabScreen();
            return DifferingPixels(shown.Crop(part), before.Crop(part)) > 50;
        });
        return changed ? shown : Image{};
    }
    // Chooses item `row` (1-based) of the menu under the title of the window's menu bar.
    bool Choose(XWindow window, Point title, int row) {
        return x_.ChooseFromMenu(window, title, Point{title.x + 20, kBar.h + kFirstItem + (row - 1) * kItemHeight});
    }

    // The menu bar along the top of the window's client area; its menus' items, one row apart below it (a separator
    // takes a few points of its own).
    static constexpr Rect kBar{0, 0, 720, 26};
    static constexpr int kFirstItem = 14, kItemHeight = 25;

    XSession x_;
    std::unique_ptr<WindowManager> wm_;
    std::unique_ptr<Program> program_;
    XWindow library_ = 0, start_ = 0;
    std::vector<Point> titles_;
    Image closed_;
    Rect below_;
};

} // namespace

TEST_P(StartMenusRealInput, NewOpenPreferencesHelpAndQuitAreReachedByMouse) {
    x_.GrabScreen().WritePNG(Shot("screen"));
    const Point app = titles_.front(), file = titles_[1], help = titles_.back();

    // File > Open: the open panel.
    Image menu = OpenMenu(file);
    ASSERT_FALSE(menu.Empty()) << "the File menu did not open";
    menu.WritePNG(Shot("file_menu"));
    ASSERT_TRUE(CloseMenus());
    std::vector<XWindow> known = x_.WindowsOf(program_->Pid());
    ASSERT_TRUE(Choose(start_, file, 2)) << "File > Open";
    XWindow panel = x_.WaitForNewWindow(program_->Pid(), known);
    ASSERT_NE(panel, 0u) << "File > Open showed no panel\n" << program_->Errors();
    x_.GrabScreen().WritePNG(Shot("open_panel"));
    x_.Key("Escape");
    ASSERT_TRUE(x_.WaitForWindowGone(panel));

    // The application menu (About, Preferences, Quit) with the Preferences submenu, and the Help menu.
    menu = OpenMenu(app);
    ASSERT_FALSE(menu.Empty()) << "the application menu did not open";
    Rect frame = x_.Frame(start_);
    x_.MoveTo(start_, Point{app.x + 20, kBar.h + kFirstItem + kItemHeight});
    // The submenu opens right of the application menu, over the start window.
    Image submenu = WaitForScreenChange(menu, Rect{frame.x + 290, frame.y + kBar.h, 250, 250});
    EXPECT_FALSE(submenu.Empty()) << "the Preferences submenu did not open";
    if (!submenu.Empty()) submenu.WritePNG(Shot("preferences"));
    ASSERT_TRUE(CloseMenus(2));
    menu = OpenMenu(help);
    EXPECT_FALSE(menu.Empty()) << "the Help menu did not open";
    if (!menu.Empty()) menu.WritePNG(Shot("help_menu"));
    ASSERT_TRUE(CloseMenus());

    // File > New: the panel that names the new schematic, or the new page's number and paper.
    known = x_.WindowsOf(program_->Pid());
    ASSERT_TRUE(Choose(start_, file, 1)) << "File > New";
    XWindow asked = x_.WaitForNewWindow(program_->Pid(), known);
    ASSERT_NE(asked, 0u) << "File > New asked nothing\n" << program_->Errors();
    x_.GrabScreen().WritePNG(Shot("new"));
    x_.Key("Escape");
    ASSERT_TRUE(x_.WaitForWindowGone(asked));

    // Quit, the application menu's last item: the program ends.
    ASSERT_TRUE(Choose(start_, app, 3)) << "Quit";
    EXPECT_TRUE(WaitUntil([&] { return !program_->Running(); })) << "the program did not quit\n" << program_->Errors();
}

INSTANTIATE_TEST_SUITE_P(Editions, StartMenusRealInput,
                         ::testing::Values(Start{"orvanta-zarvo", {"en", "en_GB.UTF-8"}, "Electrical engineering"},
                                           Start{"orvanta-zarvo", {"de", "de_DE.UTF-8"}, "Elektrotechnik"},
                                           Start{"orvanta-dornel", {"fr", "fr_FR.UTF-8"}, "lectrotechnique"},
                                           Start{"orvanta-fennik", {"en", "en_GB.UTF-8"}, "Electrical engineering"}),
                         [](const ::testing::TestParamInfo<Start>& info) {
                             return std::string(info.param.program).substr(8) + "_" + info.param.language.language;
                         });
