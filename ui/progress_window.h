// The progress window: one small window for the whole program, shown (never run modally) while a long operation
// works through its steps on the main thread. Titles are the texts of dialog 8080 selected by an item.
#pragma once

#include <cstdint>
#include <functional>

struct View;

// Closes a progress window that is still open, then opens a new one titled by item `titleItem` of the dialog 8080
// texts. With 2 or more steps the bar runs from 0 to steps - 1; with fewer it is indeterminate and animated. When
// the window cannot be made nothing is shown and the other calls do nothing.
void ProgressOpen(int steps, int32_t titleItem);
// For an operation that may be over in a moment: nothing is shown until it has run for half a second; the step after
// that opens the window as ProgressOpen does, with the bar at the steps done so far. ProgressClose ends the wait.
void ProgressOpenAfterDelay(int steps, int32_t titleItem);
// Advances the bar of the open progress window by one step; nothing when none is open.
void ProgressIncrement();
// Ends and frees the open progress window (restoring the Edit menu); nothing when none is open.
void ProgressClose();
// The bar of the open progress window; none while no progress window is open.
View* ProgressCurrentBar();
// Called after the window opened and after each step, while the operation still holds the main thread; lets a
// caller that drives such an operation see the window as it is then. An empty function removes it.
void ProgressSetStepObserver(std::function<void()> observer);
