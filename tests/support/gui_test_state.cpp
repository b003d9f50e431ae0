// Built into every window-test binary, which runs many tests in one process: before each test, the program-wide
// settings a test may change without undoing it (the preferences record, the pen and drawing mode, the paper and ink
// colours, the user-interface languages) are put back as the process started with them, and scripted pointer steps an
// earlier test queued but did not use are dropped (appending no steps does not clear them), so that no test finds what
// an earlier one left and the tests pass in any order, alone or together.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/ui_languages.h"
#include "platform/win.h"

namespace {

struct ProgramWideState {
    PrfRecord preferences;
    PenState pen;
    uint32_t drawMode, paperColor, inkColor;
    uint16_t languages[3];

    void Take() {
        preferences = prf;
        pen = Pen;
        drawMode = DrawMode;
        paperColor = PaperColor;
        inkColor = InkColor;
        std::memcpy(languages, UILanguages, sizeof languages);
    }
    void Restore() const {
        prf = preferences;
        Pen = pen;
        DrawMode = drawMode;
        PaperColor = paperColor;
        InkColor = inkColor;
        std::memcpy(UILanguages, languages, sizeof languages);
    }
};

class FreshStateBeforeEachTest : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override { start_.Take(); }
    void OnTestStart(const ::testing::TestInfo&) override {
        start_.Restore();
        // Each call answers the next scripted step while any are queued.
        while (WinScriptedTrackingLeft() > 0)
            WinTrackMouse(nullptr, nullptr, 0);
        WinScriptModifiers(-1);
    }

    ProgramWideState start_{};
};

// GoogleTest keeps the listeners it is given before main() and deletes them at exit.
const bool gFreshStateInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStateBeforeEachTest);
    return true;
}();

} // namespace
