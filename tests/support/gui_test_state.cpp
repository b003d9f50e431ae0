// Built into every window-test binary, which runs many tests in one process: before each test, the program-wide
// settings a test may change without undoing it (the preferences record, the pen and drawing mode, the paper and ink
// colours, the user-interface languages, the menu bar) are put back as the process started with them, and scripted
// pointer steps an earlier test queued but did not use are dropped (appending no steps does not clear them), so that no
// test finds what an earlier one left and the tests pass in any order, alone or together.
//
// While a test runs, a modal run that nothing answers (an alert or dialog a slip brought up where the case scripted
// none, or one whose answering timer never came) would hold the whole binary until its time-out and say nothing. A
// guard looks at the modal runs twice a second from the main loop they run; one that has stood for kUnansweredLimit
// fails the test, naming the alert or dialog it waited on, and is closed so that the case goes on to its end.
#include "support/gui_test_state.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/ui_languages.h"
#include "platform/dialog.h"
#include "platform/menu.h"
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
        // The process starts without a menu bar. The program's menu building adds its menus to the bar there is, so
        // a bar an earlier test built and left would take every menu a second time, and the window a later test
        // opens would be as wide as both sets of titles.
        if (MenuBarGet()) MenuBarSet(nullptr);
    }
};

// Cases answer their own modal runs from timers within a second or two, and give up on their own waits after half a
// minute (xinput::kWait), which then say what they waited for; the limit lies past that.
constexpr std::chrono::milliseconds kUnansweredLimit{45000};
std::chrono::milliseconds gUnansweredLimit = kUnansweredLimit;

class UnansweredModalGuard {
public:
    void Start() {
        Stop();
        shown_ = nullptr;
        source_ = g_timeout_add(500, Tick, this);
    }
    void Stop() {
        if (source_ != 0) g_source_remove(source_);
        source_ = 0;
    }

private:
    static gboolean Tick(gpointer data) {
        static_cast<UnansweredModalGuard*>(data)->Look();
        return G_SOURCE_CONTINUE;
    }

    void Look() {
        const void* shown = nullptr;
        std::string what;
        Win* dialog = nullptr;
        GtkDialog* toolkit = nullptr;
        for (Win* w : WinList())
            if (DialogIsRunning(w)) {
                dialog = w;
                shown = w;
                what = "the dialog window \"" + WinGetTitle(w) + "\"";
                break;
            }
        if (!shown && gdk_display_get_default()) {
            GList* toplevels = gtk_window_list_toplevels();
            for (GList* l = toplevels; l && !shown; l = l->next) {
                if (!GTK_IS_DIALOG(l->data)) continue;
                GtkWindow* window = GTK_WINDOW(l->data);
                if (!gtk_widget_get_visible(GTK_WIDGET(window)) || !gtk_window_get_modal(window)) continue;
                toolkit = GTK_DIALOG(window);
                shown = window;
                if (GTK_IS_MESSAGE_DIALOG(window)) {
                    gchar* text = nullptr;
                    g_object_get(window, "text", &text, nullptr);
                    what = std::string("the alert \"") + (text ? text : "") + "\"";
                    g_free(text);
                } else {
                    const gchar* title = gtk_window_get_title(window);
                    what = std::string("the dialog \"") + (title ? title : "") + "\"";
                }
            }
            g_list_free(toplevels);
        }
        const auto now = std::chrono::steady_clock::now();
        if (shown != shown_) {
            shown_ = shown;
            since_ = now;
            return;
        }
        if (!shown || now - since_ < gUnansweredLimit) return;
        ADD_FAILURE() << "waited " << gUnansweredLimit.count() << " ms for an answer to " << what
                      << ", which the case neither scripted nor answered; it is closed now";
        shown_ = nullptr;
        if (dialog) {
            DialogStopModal(dialog, 0);
        } else if (GTK_IS_MESSAGE_DIALOG(toolkit)) {
            // The alert's buttons answer 1 to 3, the first the default; the last is the one that does least.
            int last = 1;
            for (int id = 2; id <= 3; ++id)
                if (gtk_dialog_get_widget_for_response(toolkit, id)) last = id;
            gtk_dialog_response(toolkit, last);
        } else {
            gtk_dialog_response(toolkit, GTK_RESPONSE_CANCEL);
        }
    }

    guint source_ = 0;
    const void* shown_ = nullptr;
    std::chrono::steady_clock::time_point since_{};
};

class FreshStateBeforeEachTest : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override { start_.Take(); }
    void OnTestStart(const ::testing::TestInfo&) override {
        start_.Restore();
        // Each call answers the next scripted step while any are queued.
        while (WinScriptedTrackingLeft() > 0)
            WinTrackMouse(nullptr, nullptr, 0);
        WinScriptModifiers(-1);
        gUnansweredLimit = kUnansweredLimit;
        guard_.Start();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        guard_.Stop();
        // A window a test closed leaves the X server only once the toolkit has sent the requests it queued, which it
        // does as its main loop runs. A test that drives a separate program runs no loop of this process: the
        // windows an earlier test closed stood on the screen through it, were taken in by the window manager it
        // started and stood in the way of the focus its program's windows waited for. They go before the next test.
        if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
    }

    ProgramWideState start_{};
    UnansweredModalGuard guard_;
};

// GoogleTest keeps the listeners it is given before main() and deletes them at exit.
const bool gFreshStateInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStateBeforeEachTest);
    return true;
}();

} // namespace

void SetUnansweredModalLimit(std::chrono::milliseconds limit) {
    gUnansweredLimit = limit;
}
