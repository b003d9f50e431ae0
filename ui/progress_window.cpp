// The progress window, reached through its bar: the bar is the only reference the program keeps.
#include "ui/progress_window.h"

#include <chrono>
#include <utility>

#include "platform/dialog.h"
#include "platform/win.h"
#include "ui/dialog_toolkit.h"

namespace {

constexpr int32_t kProgressTexts = 8080;

// The bar of the one progress window; the window is reached through it.
View* ProgressWindow = nullptr;
std::function<void()> gStepObserver;

// A progress window waiting for its operation to run long enough to be shown.
struct Waiting {
    bool active = false;
    int steps = 0;
    int32_t titleItem = 0;
    int done = 0;
    std::chrono::steady_clock::time_point since;
};
Waiting gWaiting;
constexpr std::chrono::milliseconds kShowAfter{500};

void NotifyStep() {
    if (gStepObserver) gStepObserver();
}

// Opens the window with its bar at `done` steps.
void OpenAt(int steps, int32_t titleItem, int done) {
    ProgressClose();
    Win* window = DialogCreate(GfxRect{0, 0, 360, 60}, 0, 0);
    if (!window) return;
    DialogSetTitleItem(window, kProgressTexts, titleItem);
    View* bar = DialogAddProgressBar(WinGetContentView(window), GfxRect{20, 20, 320, 20}, steps);
    if (!bar) {
        DialogEnd(window, 1);
        return;
    }
    ProgressWindow = bar;
    if (done > 0) ControlSetProgress(bar, double(done));
    WinSelect(window);
    NotifyStep();
}

} // namespace

void ProgressOpen(int steps, int32_t titleItem) {
    OpenAt(steps, titleItem, 0);
}

void ProgressOpenAfterDelay(int steps, int32_t titleItem) {
    ProgressClose();
    gWaiting = Waiting{true, steps, titleItem, 0, std::chrono::steady_clock::now()};
}

void ProgressIncrement() {
    if (gWaiting.active) {
        ++gWaiting.done;
        if (std::chrono::steady_clock::now() - gWaiting.since < kShowAfter) return;
        OpenAt(gWaiting.steps, gWaiting.titleItem, gWaiting.done);
        return;
    }
    if (!ProgressWindow) return;
    ControlSetProgress(ProgressWindow, ControlGetProgress(ProgressWindow) + 1.0);
    NotifyStep();
}

void ProgressClose() {
    gWaiting.active = false;
    View* bar = ProgressWindow;
    if (!bar) return;
    ProgressWindow = nullptr;
    Win* window = ViewGetWindow(bar);
    DialogEnd(window, 1);
}

View* ProgressCurrentBar() {
    return ProgressWindow;
}

void ProgressSetStepObserver(std::function<void()> observer) {
    gStepObserver = std::move(observer);
}
