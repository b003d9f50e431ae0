// Text views: one level of undo over runs of typing, selections in UTF-16 units, and the standard edit commands
// acting on the focused text.
#include "platform/textview.h"
#include "win_gui_testutil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TextViewTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(WinEnsureGtk());
        WinOptions o;
        o.menuBar = false;
        o.content = {10, 10, 300, 200};
        win = WinCreate(o);
        text = TextViewCreate(WinGetContentView(win), {10, 10, 250, 60}, GetParam());
    }
    void TearDown() override {
        for (Win* w : WinList())
            WinDispose(w);
    }
    Win* win = nullptr;
    View* text = nullptr;
};

TEST_P(TextViewTest, UndoBringsBackTheTextBeforeTheLastRunOfTyping) {
    TextViewSetText(text, "Motor");
    EXPECT_FALSE(TextViewCanUndo(text)) << "text set by the program is no edit";
    TextViewSetSelection(text, 5, 5);
    for (const char* c : {" ", "M", "1"})
        TextViewInsert(text, c); // one run: typed at the end of the previous insertion
    EXPECT_EQ(TextViewGetText(text), "Motor M1");
    ASSERT_TRUE(TextViewUndo(text));
    EXPECT_EQ(TextViewGetText(text), "Motor");
    ASSERT_TRUE(TextViewUndo(text)) << "a second undo takes the first back";
    EXPECT_EQ(TextViewGetText(text), "Motor M1");
    ASSERT_TRUE(TextViewPerform(text, EditAction::Undo));
    EXPECT_TRUE(TextViewCanRedo(text));
    ASSERT_TRUE(TextViewRedo(text));
    EXPECT_EQ(TextViewGetText(text), "Motor M1");
    EXPECT_FALSE(TextViewRedo(text)) << "a redo only follows an undo";
    EXPECT_EQ(TextViewGetText(text), "Motor M1");

    // Typing somewhere else starts a new run: undo only goes back to its start.
    TextViewSetSelection(text, 0, 5);
    TextViewInsert(text, "Pump");
    EXPECT_EQ(TextViewGetText(text), "Pump M1");
    TextViewUndo(text);
    EXPECT_EQ(TextViewGetText(text), "Motor M1");
}

TEST_P(TextViewTest, SelectionsAreCountedInUtf16Units) {
    TextViewSetText(text, "a\xF0\x9D\x84\x9E"
                          "b\xC3\xA9"
                          "c");       // a, U+1D11E (two units), b, e acute, c
    TextViewSetSelection(text, 3, 5); // "b" and "e acute"
    int start = -1, end = -1;
    TextViewGetSelection(text, &start, &end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 5);
    TextViewInsert(text, "X");
    EXPECT_EQ(TextViewGetText(text), "a\xF0\x9D\x84\x9E"
                                     "Xc");
    TextViewSetSelection(text, 2, 99); // inside the surrogate pair: moved past it; the end clamped
    TextViewGetSelection(text, &start, &end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 5);
}

TEST_P(TextViewTest, EditCommandsActOnTheFocusedText) {
    int changes = 0;
    TextViewHandlers h;
    h.changed = [&] { ++changes; };
    TextViewSetHandlers(text, h);
    TextViewSetText(text, "Valve");
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(ShowAndWait(win));
    ASSERT_TRUE(ViewSetFocus(text));
    EXPECT_EQ(WinGetFocusView(win), text);
    TextViewSetSelection(text, 5, 5);
    ASSERT_TRUE(WinPerformEditAction(win, EditAction::SelectAll));
    int start = -1, end = -1;
    TextViewGetSelection(text, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
    ASSERT_TRUE(WinPerformEditAction(win, EditAction::Delete));
    EXPECT_EQ(TextViewGetText(text), "");
    EXPECT_GT(changes, 0);
    // Command-Z typed into the text undoes, with no Edit menu around.
    SendKey(win, GDK_KEY_z, GDK_CONTROL_MASK);
    EXPECT_EQ(TextViewGetText(text), "Valve");
    SendKey(win, GDK_KEY_Z, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    EXPECT_EQ(TextViewGetText(text), "");
    ASSERT_TRUE(WinPerformEditAction(win, EditAction::Undo));
    EXPECT_EQ(TextViewGetText(text), "Valve");
}

INSTANTIATE_TEST_SUITE_P(SingleAndMultiLine, TextViewTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "MultiLine" : "SingleLine";
                         });

TEST(TextViewEdit, EditCommandsWithoutFocusedTextReportFailure) {
    ASSERT_TRUE(WinEnsureGtk());
    WinOptions o;
    o.menuBar = false;
    Win* win = WinCreate(o);
    EXPECT_FALSE(WinPerformEditAction(win, EditAction::Copy));
    WinDispose(win);
}

} // namespace

// Plain multi-line text counts the lines its breaks and its wrapping at the view's width make; the first line's
// height is the distance to the next line. A single-line field is one line.
TEST(TextViewLines, LinesFollowTheBreaksAndTheWrappingAtTheViewsWidth) {
    ASSERT_TRUE(WinEnsureGtk());
    WinOptions o;
    o.menuBar = false;
    o.content = {10, 10, 400, 300};
    Win* win = WinCreate(o);
    View* wrapped = TextViewCreatePlain(WinGetContentView(win), {10, 10, 100, 20}, true);
    View* unwrapped = TextViewCreatePlain(WinGetContentView(win), {10, 100, 100, 20}, false);
    View* field = TextViewCreate(WinGetContentView(win), {10, 200, 100, 24}, false);
    for (View* v : {wrapped, unwrapped, field}) {
        TextViewSetFont(v, "Sans", 12, false, false);
        TextViewSetLineHeight(v, 15);
    }
    const std::string longText = "Contactor for the main drive of the conveyor belt";
    struct Case {
        std::string text;
        int wrappedLines, unwrappedLines;
    };
    const Case cases[] = {
        {"", 1, 1},
        {"Motor", 1, 1},
        {"Motor\nPump", 2, 2},
        {"Motor\n", 2, 2}, // the caret's empty line after a final break
        {longText, 0, 1},  // 0: more than one
        {longText + "\n" + longText, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (View* v : {wrapped, unwrapped, field})
            TextViewSetText(v, c.text);
        int lines = TextViewGetLineCount(wrapped);
        if (c.wrappedLines == 0)
            EXPECT_GT(lines, c.unwrappedLines);
        else
            EXPECT_EQ(lines, c.wrappedLines);
        EXPECT_EQ(TextViewGetLineCount(unwrapped), c.unwrappedLines);
        EXPECT_EQ(TextViewGetLineCount(field), 1);
        EXPECT_NEAR(TextViewGetFirstLineHeight(wrapped), 15, 1);
        EXPECT_NEAR(TextViewGetFirstLineHeight(unwrapped), 15, 1);
    }
    // A wider view wraps the long text into fewer lines.
    TextViewSetText(wrapped, longText);
    int narrow = TextViewGetLineCount(wrapped);
    ViewSetFrame(wrapped, {10, 10, 250, 20});
    EXPECT_LT(TextViewGetLineCount(wrapped), narrow);
    WinDispose(win);
}
