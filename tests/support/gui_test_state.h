// What every window-test binary does around each test (gui_test_state.cpp): the program-wide settings put back, and
// modal runs that nothing answers failed and closed.
#pragma once

#include <chrono>

// How long a modal run (an alert, a dialog) may stand unanswered before the running test fails, naming it, and the
// run is closed; put back to its default of 45 seconds before each test.
void SetUnansweredModalLimit(std::chrono::milliseconds limit);
