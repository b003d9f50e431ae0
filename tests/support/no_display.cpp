// Built into every test binary that is not a window-test binary. Its cases run without a display wherever they run:
// CTest gives them none, and a run by hand from a desktop session must not differ. With a display at hand an alert
// that a case causes without answering it would wait for a user for ever, and a case could pass or fail after what
// the toolkit finds on the screen. Runs before main(), so before the toolkit starts and before any program a case
// launches inherits the environment.
#include <cstdlib>

namespace {

bool ClearDisplay() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    return true;
}

const bool gDisplayCleared = ClearDisplay();

} // namespace
