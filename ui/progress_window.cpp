// The progress window, reached through its bar: the bar is the only reference the program keeps.
#include "ui/progress_window.h"

#include <utility>

#include "platform/dialog.h"
#include "platform/win.h"
#include "ui/dialog_toolkit.h"

namespace {

constexpr int32_t kProgressTexts = 8080;

View* gProgressBar = nullptr;
std::function<void()> gStepObserver;

void NotifyStep() {
    if (gStepObserver) gStepObserver();
}

} // namespace

void ProgressOpen(int steps, int32_t titleItem) {
    ProgressClose();
    Win* window = DialogCreate(GfxRect{0, 0, 360, 60}, 0, 0);
    if (!window) return;
    DialogSetTitleItem(window, kProgressTexts, titleItem);
    View* bar = DialogAddProgressBar(WinGetContentView(window), GfxRect{20, 20, 320, 20}, steps);
    if (!bar) {
        DialogEnd(window, 1);
        return;
    }
    gProgressBar = bar;
    WinSelect(window);
    NotifyStep();
}

void ProgressIncrement() {
    if (!gProgressBar) return;
    ControlSetProgress(gProgressBar, ControlGetProgress(gProgressBar) + 1.0);
    NotifyStep();
}

void ProgressClose() {
    View* bar = gProgressBar;
    if (!bar) return;
    gProgressBar = nullptr;
    Win* window = ViewGetWindow(bar);
    DialogEnd(window, 1);
}

View* ProgressCurrentBar() {
    return gProgressBar;
}

void ProgressSetStepObserver(std::function<void()> observer) {
    gStepObserver = std::move(observer);
}
