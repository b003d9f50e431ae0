// Alerts and dialogs: scripted and real modal runs, Return and Escape reaching the default and cancel buttons,
// control values read back by tag, and runs that end while their window is disposed of.
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/textview.h"
#include "support/gui_test_state.h"
#include "win_gui_testutil.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs alerts and dialogs modally and checks the codes and control values that come back. A modal
// call returns only once its run has ended, so a test must arrange the answer first: it queues a
// script, or starts a GTK timer that acts while the run waits. Dialogs from MakeOkCancel end with
// 1 or 0 depending on the button, and other numbers such as -7 or -99 show that no button ended
// the run. Cases may leave windows open, since the fixture disposes of whatever remains after each
// one.
class DialogTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no case touches widgets
    // without GTK.
    void SetUp() override { ASSERT_TRUE(WinEnsureGtk()); }
    // The check for an empty window list in a later test relies on nothing being left over from
    // earlier ones.
    void TearDown() override {
        for (Win* w : WinList())
            WinDispose(w);
    }
};

// A dialog with OK (code 1) and Cancel (code 0) at the bottom right, and a text field.
struct OkCancel {
    Win* win = nullptr;
    View* ok = nullptr;
    View* cancel = nullptr;
    View* field = nullptr;
    // Multi-line, unlike field: Return pressed here does not reach the default button.
    View* notes = nullptr;
};

OkCancel MakeOkCancel() {
    OkCancel d;
    d.win = DialogWindowCreate({300, 160}, "Rename", true, false);
    View* content = WinGetContentView(d.win);
    d.field = ControlTextFieldCreate(content, {20, 20, 200, 24}, "Page 1");
    d.notes = TextViewCreate(content, {20, 50, 200, 50}, true);
    // The click handlers outlive this function, so they capture the window pointer by value; a
    // reference to the local d would dangle.
    Win* win = d.win;
    d.ok = ControlButtonCreate(content, {200, 116, 80, 24}, "OK", [win](View*, int) { DialogStopModal(win, 1); });
    d.cancel =
        ControlButtonCreate(content, {100, 116, 90, 24}, "Cancel", [win](View*, int) { DialogStopModal(win, 0); });
    ViewSetTag(d.ok, 1);
    ViewSetTag(d.cancel, 2);
    // These two registrations are what tie Return and Escape to the buttons; the click handlers
    // alone know nothing of keys.
    WinSetDefaultButton(win, d.ok);
    WinSetCancelButton(win, d.cancel);
    return d;
}

TEST_F(DialogTest, ReturnPressesTheDefaultButtonAndEscapeTheCancelButton) {
    struct Case {
        const char* name;
        guint keyval;
        guint state;
        bool focusNotes; // a multi-line text keeps Return for itself
        int expected;
    } cases[] = {
        {"Return", GDK_KEY_Return, 0, false, 1},
        {"Enter", GDK_KEY_KP_Enter, 0, false, 1},
        {"Escape", GDK_KEY_Escape, 0, false, 0},
        {"Command-.", GDK_KEY_period, GDK_CONTROL_MASK, false, 0},
        {"Return in a multi-line text", GDK_KEY_Return, 0, true, -7},
    };
    // Each case builds its own dialog, so focus and run state do not carry over from the previous
    // key.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OkCancel d = MakeOkCancel();
        // The script pairs an action with a fallback code. If the action ends the run, the
        // button's code comes back; otherwise -7 does, as when Return goes to the notes text.
        DialogScript({[&](Win* win) {
                          // A failed ASSERT leaves only this lambda, not the test; the run then
                          // falls back to -7.
                          ASSERT_TRUE(ShowAndWait(win));
                          ViewSetFocus(c.focusNotes ? d.notes : d.field);
                          SendKey(win, c.keyval, c.state);
                      },
                      -7});
        EXPECT_EQ(DialogRunModal(d.win), c.expected);
        EXPECT_FALSE(DialogIsRunning(d.win));
        WinDispose(d.win);
    }
}

TEST_F(DialogTest, ARealModalRunEndsWithTheCodeItsHandlerGives) {
    OkCancel d = MakeOkCancel();
    // The user's click arrives while the run waits.
    g_timeout_add(
        20,
        +[](gpointer ok) -> gboolean {
            ControlClick(static_cast<View*>(ok));
            return G_SOURCE_REMOVE;
        },
        d.ok);
    // Guards against a hang: if the click never ends the run, this does so after five seconds with
    // -99, which no button gives, and the expectation below fails.
    guint guard = g_timeout_add(
        5000,
        +[](gpointer win) -> gboolean {
            DialogStopModal(static_cast<Win*>(win), -99);
            return G_SOURCE_REMOVE;
        },
        d.win);
    EXPECT_EQ(DialogRunModal(d.win), 1);
    // The guard holds a raw window pointer, so it must be gone before the window is disposed of at
    // the end of the test.
    g_source_remove(guard);
    EXPECT_FALSE(WinIsVisible(d.win)) << "the window is hidden after its run";
}

TEST_F(DialogTest, AHandlerMayEndTheRunAndDisposeOfTheWindow) {
    Win* win = DialogWindowCreate({200, 100}, "About", true, false);
    View* content = WinGetContentView(win);
    ViewHandlers h;
    h.mouseDown = [win](const WinMouseEvent&) {
        DialogStopModal(win, 0);
        WinDispose(win); // as the program's dialog end does
        return true;
    };
    View* pane = ViewCreate(content, {0, 0, 200, 100}, h);
    // The fallback 5 would come back if the mouse handler had not ended the run; getting 0 shows
    // that its code survives the disposal of the window.
    DialogScript({[pane](Win*) { ViewSendMouseDown(pane, WinMouseEvent{}); }, 5});
    EXPECT_EQ(DialogRunModal(win), 0);
    EXPECT_TRUE(WinList().empty());
    // A close box on a running dialog ends the run too.
    Win* second = DialogWindowCreate({200, 100}, "Second", true, false);
    DialogScript({[](Win* w) { WinDispose(w); }, 5});
    EXPECT_EQ(DialogRunModal(second), 0);
}

TEST_F(DialogTest, ControlsReportTheirValuesAndEvents) {
    Win* win = DialogWindowCreate({400, 300}, "Options", true, true);
    View* content = WinGetContentView(win);
    // Tag and event code in order of arrival: the check box click gives {11, 0}, the popup choice
    // {13, 1}, and the two effective stepper clicks {14, 0} each.
    std::vector<std::pair<int64_t, int>> events;
    // Reads the tag when the event arrives, so tags assigned after a control's creation are still
    // recorded.
    auto note = [&](View* v, int e) { events.push_back({ViewGetTag(v), e}); };
    View* check = ControlCheckBoxCreate(content, {10, 10, 150, 20}, "Grid", 0, note);
    ViewSetTag(check, 11);
    View* radios =
        ControlRadioGroupCreate(content, {10, 40, 240, 18}, {"mm", "cm", "m"}, 1, 3, {20, 18}, {60, 0}, 1, note);
    ViewSetTag(radios, 12);
    Menu* units = MenuCreate("Unit");
    for (const char* t : {"pt", "mm"})
        MenuAppendItem(units, t);
    // The separator takes an index of its own: pt is 0, mm 1, the separator 2 and % 3.
    MenuAppendSeparator(units);
    // Starts at -2 because -1 already means that no choice is in progress.
    int chosenByAction = 0, choosingInAction = -2;
    // Declared before the menu item, whose action captures it by reference; the popup itself can
    // be created only once the menu exists.
    View* popup = nullptr;
    MenuAppendItem(units, "%", [&] {
        ++chosenByAction;
        choosingInAction = ControlPopUpGetChoosing(popup);
    });
    popup = ControlPopUpButtonCreate(content, {10, 70, 120, 24}, units, note);
    MenuRelease(units);
    ViewSetTag(popup, 13);
    // Range 1 to 3, starting at 2: the clicks below go 2 to 3, stay at 3, then step back to 2.
    View* stepper = ControlStepperCreate(content, {10, 100, 19, 27}, 1, 3, 2, 1, note);
    ViewSetTag(stepper, 14);
    View* bar = ControlProgressBarCreate(content, {10, 140, 200, 20}, 4);

    EXPECT_EQ(ControlGetValue(ViewFindByTag(content, 11)), 0);
    ControlClick(check);
    EXPECT_EQ(ControlGetValue(check), 1);
    EXPECT_EQ(ControlGetValue(radios), 1);
    ControlSetRadioCellEnabled(radios, 0, false);
    EXPECT_FALSE(ControlIsRadioCellEnabled(radios, 0));
    EXPECT_TRUE(ControlIsRadioCellEnabled(radios, 2));
    // Set by the program, so no event with tag 12 appears in the expected list.
    ControlSetValue(radios, 2);
    EXPECT_EQ(ControlGetValue(radios), 2);
    EXPECT_EQ(ControlGetValue(popup), 0);
    ControlSetValue(popup, 1);
    EXPECT_EQ(ControlGetText(popup), "mm");
    // The user chooses the fourth entry (behind the separator): its menu item's action runs.
    gtk_combo_box_set_active(GTK_COMBO_BOX(popup->widget), 3);
    EXPECT_EQ(ControlGetValue(popup), 3);
    EXPECT_EQ(chosenByAction, 1);
    EXPECT_EQ(choosingInAction, 3) << "the action knows which entry is being chosen";
    EXPECT_EQ(ControlPopUpGetChoosing(popup), -1) << "only while the choice's actions run";
    EXPECT_EQ(ControlPopUpGetChoosing(stepper), -1);
    ControlClick(stepper);
    ControlClick(stepper); // at the maximum: no wrap, no event
    EXPECT_EQ(ControlGetValue(stepper), 3);
    ControlClick(stepper, true);
    EXPECT_EQ(ControlGetValue(stepper), 2);
    for (int i = 0; i < 6; ++i)
        ControlSetProgress(bar, ControlGetProgress(bar) + 1);
    EXPECT_DOUBLE_EQ(ControlGetProgress(bar), 4) << "the bar stops at its maximum";

    // Values set by the program send no events; the user's changes do.
    EXPECT_EQ(events, (std::vector<std::pair<int64_t, int>>{{11, 0}, {13, 1}, {14, 0}, {14, 0}}));

    // Disabled controls ignore clicks.
    ViewSetEnabled(check, false);
    ControlClick(check);
    // Still 1 from the first click; a click that got through would have toggled it to 0.
    EXPECT_EQ(ControlGetValue(check), 1);
}

TEST_F(DialogTest, TextFieldsReportEditsAndTheEndOfEditing) {
    Win* win = DialogWindowCreate({300, 100}, "Name", true, false);
    std::vector<int> events;
    View* field = ControlTextFieldCreate(WinGetContentView(win), {10, 10, 200, 24}, "abc", false,
                                         [&](View*, int e) { events.push_back(e); });
    EXPECT_EQ(ControlGetText(field), "abc");
    EXPECT_TRUE(events.empty()) << "the initial text is no edit";
    // Puts the caret behind the three letters, so the insertion gives "abcd".
    TextViewSetSelection(field, 3, 3);
    TextViewInsert(field, "d");
    EXPECT_EQ(ControlGetText(field), "abcd");
    // Fatal on purpose, since back() on an empty vector is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), 1);
    // Emits the entry's own signal for Return directly, so the window need not be shown or
    // focused. Event 2 marks the end of editing, 1 an edit.
    g_signal_emit_by_name(field->widget, "activate");
    EXPECT_EQ(events.back(), 2);
}

TEST_F(DialogTest, ScriptedAlertsAnswerWithoutShowingAnything) {
    // Scripted answers are used up in the order queued: the first run gets 2, the second asks the
    // function, which gives 3 for this message.
    AlertScript(2);
    AlertScriptWith([](const AlertSpec& a) { return a.message == "Save changes?" ? 3 : 1; });
    AlertSpec save{AlertStyle::Informational, "Save changes?", "", {"Save", "Cancel", "Don't Save"}, 2};
    EXPECT_EQ(AlertRun(save), 2);
    EXPECT_EQ(AlertRun(save), 3);
    EXPECT_EQ(AlertLastShown().buttons.size(), 3u);
    AlertScript(3);
    // Answer 3 is out of range for two buttons, so the result is 0 and not the cancel button's
    // number 2.
    EXPECT_EQ(AlertRun({AlertStyle::Critical, "Delete?", "", {"Delete", "Cancel"}, 2}), 0)
        << "an answer naming no button of the alert counts as none";
    EXPECT_EQ(AlertScriptedLeft(), 0u);
}

TEST_F(DialogTest, ARealAlertMapsItsResponsesToButtonNumbers) {
    struct Case {
        int response;
        int cancelButton;
        int expected;
    } cases[] = {
        {1, 2, 1}, {3, 2, 3}, {GTK_RESPONSE_DELETE_EVENT, 2, 2}, // the window closed or Escape: the cancel button
    };
    for (const Case& c : cases) {
        // The timer callback must be a plain function pointer and cannot capture, so the response
        // reaches it through a static, assigned anew for each case.
        static int response;
        response = c.response;
        guint timer = g_timeout_add(
            20,
            +[](gpointer) -> gboolean {
                GList* tops = gtk_window_list_toplevels();
                for (GList* t = tops; t; t = t->next)
                    if (GTK_IS_MESSAGE_DIALOG(t->data)) gtk_dialog_response(GTK_DIALOG(t->data), response);
                g_list_free(tops);
                // Keeps ticking because the alert may not be up at the first tick; the timer is
                // removed once the run returns.
                return G_SOURCE_CONTINUE;
            },
            nullptr);
        AlertSpec a{AlertStyle::Warning, "Replace?", "It exists.", {"Replace", "Cancel", "Keep Both"}, c.cancelButton};
        EXPECT_EQ(AlertRun(a), c.expected);
        g_source_remove(timer);
    }
}

// A window test whose case shows an alert or a dialog that nothing answers fails within the bound, naming what it
// waited on, instead of holding the binary until its time-out; the run is closed and the case goes on.
TEST_F(DialogTest, AModalRunNothingAnswersFailsTheTestNamingItAndEnds) {
    SetUnansweredModalLimit(std::chrono::milliseconds(300));
    int button = -1;
    // Passes only if the statement produces exactly one non-fatal failure whose message contains
    // the given text, so the expected time-out does not fail this test.
    EXPECT_NONFATAL_FAILURE(
        button = AlertRun({AlertStyle::Warning, "Nobody answers", "", {"Replace", "Keep Both", "Cancel"}, 0}),
        "an answer to the alert \"Nobody answers\"");
    EXPECT_EQ(button, 3) << "closed with its last button, the one that does least";

    OkCancel d = MakeOkCancel();
    int code = -1;
    EXPECT_NONFATAL_FAILURE(code = DialogRunModal(d.win), "an answer to the dialog window \"Rename\"");
    // An unanswered dialog ends with 0, the same code its Cancel button gives.
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(WinIsVisible(d.win));
}

} // namespace
