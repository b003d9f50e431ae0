// The set-up the real-input window tests share: a window manager on the test's X server, the Zarvo program started as
// a separate process on a file in a temporary folder, and the wait for its window. A fixture derives from
// RealProgramTest (or RealProgramTest<::testing::TestWithParam<P>>), prepares its file in tmp_, calls
// StartProgram() from its SetUp() and waits there for whatever its own cases need drawn.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "support/temp_folder.h"
#include "support/x_input.h"

namespace xinput {

// The language the program runs in: its LANGUAGE and LANG, with LC_ALL and LC_MESSAGES cleared so that these decide.
struct ProgramLanguage {
    std::string language = "en";
    std::string lang = "en_GB.UTF-8";
};

// Copies the sample project to `to`; with `secondPage`, the corpus page with a group becomes its page 2, so that the
// project has two pages that look different.
void CopySampleProject(const std::string& to, bool secondPage = false);

// The environment that starts a program in the language given.
std::map<std::string, std::string> LanguageEnvironment(const ProgramLanguage& language);

// Where the parts of the schematic window lie, read from the window as the screen shows it (window-relative). The
// bars, the thumbnails, the tool column and the rulers stand at the window's top left whatever its size; the page view
// fills the rest up to the scroll bars. The program opens the library window at every start when a library is at hand
// and leaves the schematic window only the screen's width beside it, so nothing is assumed of the width: the parts
// reach at most as far as a full-screen window's and never past the window's own edges.
struct SchematicLayout {
    Rect frame;    // the client area, in screen coordinates
    Rect pageView; // inside the page view, clear of the rulers, the page's top left corner and the scroll bars
    Rect horizontalRuler, verticalRuler;
    Point rest; // where a resting pointer changes nothing: the menu bar right of its last menu
};
SchematicLayout SchematicLayoutOf(XSession& x, XWindow schematic);

template <class Base = ::testing::Test> class RealProgramTest : public Base {
protected:
    // Starts a window manager (unless one runs), then the program on `file`, and waits for its window whose title
    // contains `title`; the window is returned in `window`. Fails the test when any step does not come about: call
    // it inside ASSERT_NO_FATAL_FAILURE.
    void StartProgram(const std::string& file, const std::string& title, XWindow& window,
                      const ProgramLanguage& language = {}) {
        ASSERT_TRUE(x_.Ready()) << "no X server with the XTest extension on DISPLAY";
        wm_ = std::make_unique<WindowManager>(x_);
        ASSERT_TRUE(wm_->Running()) << "no window manager could be started";
        program_ = std::make_unique<Program>(ProgramPath("orvanta-zarvo"), std::vector<std::string>{file},
                                             LanguageEnvironment(language));
        ASSERT_TRUE(program_->Started());
        window = x_.WaitForWindow(program_->Pid(), title);
        ASSERT_NE(window, 0u) << "the window of " << title << " did not open\n" << program_->Errors();
    }

    // Ends the program (a termination request, then a kill) and the window manager started for it.
    void StopProgram() {
        program_.reset();
        wm_.reset();
    }

    void TearDown() override { StopProgram(); }

    XSession x_;
    std::unique_ptr<WindowManager> wm_;
    TempFolder tmp_;
    std::unique_ptr<Program> program_;
};

} // namespace xinput
