// Progress window: titles from the progress texts in the UI language, determinate and indeterminate bars, steps that
// stop at the maximum, a single window at a time, and the Edit menu given back when it closes.
#include "ui/progress_window.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "core/overlay_menu_items.h"
#include "core/ui_languages.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "shell/menu_bar.h"

namespace {

// Every test ends with no progress window and no menu bar, whatever it left open, because the bar
// and the UI language are shared by the whole process.
class ProgressWindow : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = UILanguages[0];
        UILanguages[0] = kLanguageEnglish;
    }
    void TearDown() override {
        ProgressClose();
        MenuBarSet(nullptr);
        UILanguages[0] = saved_;
    }
    // The window is found through the current bar, so null here also means that no progress window
    // is open.
    static Win* Window() { return ProgressCurrentBar() ? ViewGetWindow(ProgressCurrentBar()) : nullptr; }
    // Counts all dialog windows, not just progress windows, so the tests compare with a count
    // taken beforehand instead of a fixed number.
    static long DialogWindows() {
        auto list = WinList();
        return std::count_if(list.begin(), list.end(), [](Win* w) { return WinGetClass(w) == WinClass::Dialog; });
    }
    uint16_t saved_ = 0;
};

} // namespace

TEST_F(ProgressWindow, TheTitleIsTheProgressTextInTheUILanguage) {
    struct Case {
        uint16_t language;
        int32_t item;
        const char* title;
    } cases[] = {
        {kLanguageEnglish, 33, "Save Schematic …"},
        {kLanguageGerman, 33, "Schema sichern …"},
        {kLanguageFrench, 9, "Enregistrer l'aperçu …"},
        {kLanguageEnglish, 5, "Export Schematic as PDF …"},
        {kLanguageEnglish, 4, ""}, // an item without a text
    };
    for (const Case& c : cases) {
        // The language is set before opening because the title is made then. Nothing is closed
        // between the cases: each open replaces the window of the case before.
        UILanguages[0] = c.language;
        ProgressOpen(3, c.item);
        ASSERT_NE(Window(), nullptr) << c.item;
        EXPECT_EQ(WinGetTitle(Window()), c.title) << c.item;
        EXPECT_TRUE(WinIsVisible(Window()));
        GfxRect content = WinGetContentBounds(Window());
        EXPECT_EQ(content.w, 360);
        EXPECT_EQ(content.h, 60);
        // The bar is centred: 20 before it, 320 for the bar and 20 after it make the content width
        // of 360.
        GfxRect bar = ViewGetFrame(ProgressCurrentBar());
        EXPECT_EQ(bar.x, 20);
        EXPECT_EQ(bar.w, 320);
    }
}

TEST_F(ProgressWindow, EachStepAddsOneUpToStepsLessOne) {
    struct Case {
        int steps;
        // The highest value is one less than the steps. With 3 steps the values run 1, 2 and then
        // stay at 2; with 5 steps the fourth increment just reaches 4.
        double after[4]; // the bar's value after 1, 2, 3 and 4 increments
    } cases[] = {
        {3, {1, 2, 2, 2}}, {2, {1, 1, 1, 1}},
        {5, {1, 2, 3, 4}}, {1, {0, 0, 0, 0}}, // indeterminate: increments change nothing
        {0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ProgressOpen(c.steps, 33);
        ASSERT_NE(ProgressCurrentBar(), nullptr);
        EXPECT_EQ(ControlGetProgress(ProgressCurrentBar()), 0) << c.steps;
        for (int k = 0; k < 4; ++k) {
            ProgressIncrement();
            EXPECT_EQ(ControlGetProgress(ProgressCurrentBar()), c.after[k]) << c.steps << " steps, increment " << k + 1;
        }
    }
}

TEST_F(ProgressWindow, ASecondOpenReplacesTheFirstWindow) {
    long before = DialogWindows();
    ProgressOpen(4, 5);
    // The first bar is moved off 0, so a second open that reused it would be noticed below.
    ProgressIncrement();
    ProgressOpen(3, 33);
    EXPECT_NE(Window(), nullptr);
    EXPECT_EQ(DialogWindows(), before + 1) << "only one progress window at a time";
    EXPECT_EQ(WinGetTitle(Window()), "Save Schematic …");
    EXPECT_EQ(ControlGetProgress(ProgressCurrentBar()), 0) << "the new bar starts at 0";
    ProgressClose();
    EXPECT_EQ(DialogWindows(), before);
}

TEST_F(ProgressWindow, ClosingRemovesTheWindowAndGivesTheEditMenuBack) {
    // The menus have to be built first, as there would otherwise be no Edit menu to change and
    // give back.
    AppBuildMenus();
    Menu* edit = MenuFindInMainMenu(258);
    ASSERT_NE(edit, nullptr);
    int applicationItems = MenuCountItems(edit);
    long before = DialogWindows();
    ProgressOpen(3, 33);
    // The same menu object is counted before, during and after, so its items are exchanged in
    // place and the pointer found above stays usable.
    EXPECT_LT(MenuCountItems(edit), applicationItems) << "the dialog form of the Edit menu while it is open";
    ProgressClose();
    EXPECT_EQ(ProgressCurrentBar(), nullptr);
    EXPECT_EQ(DialogWindows(), before);
    EXPECT_EQ(MenuCountItems(edit), applicationItems);
    // Closing again, or stepping a closed window, does nothing.
    ProgressClose();
    ProgressIncrement();
    EXPECT_EQ(DialogWindows(), before);
    EXPECT_EQ(MenuCountItems(edit), applicationItems);
}
