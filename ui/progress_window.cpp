// The progress window, reached through its bar: the bar is the only reference the program keeps.
#include "ui/progress_window.h"

#include <utility>

#include "platform/dialog.h"
#include "platform/win.h"
#include "ui/dialog_toolkit.h"

namespace {

constexpr int32_t kProgressTexts = 8080;

// The bar of the one progress window; the window is reached through it.
View* ProgressWindow = nullptr;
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
    ProgressWindow = bar;
    WinSelect(window);
    NotifyStep();
}

void ProgressIncrement() {
    if (!ProgressWindow) return;
    ControlSetProgress(ProgressWindow, ControlGetProgress(ProgressWindow) + 1.0);
    NotifyStep();
}

void ProgressClose() {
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
