// Built into every window-test binary: when CTest hands the test a display of its own (scripts/test starts one X
// server per parallel job and names them as CTest resources), the test draws there. Runs before main(), so before the
// toolkit starts and before any program the test launches inherits the environment.
//
// The binary also keeps a connection of its own to that display open while it runs. An X server (scripts/test's,
// xvfb-run's, a developer's own Xvfb) resets when its last client leaves, and refuses or cuts off a client that
// connects meanwhile. The toolkit opens its connection at the first window a case makes and tries only once; a
// real-input case that started and stopped the program and closed its own input connection before that left the
// server without clients, and every later case of the binary then found no window. With this connection held, the
// server has a client for as long as the binary runs.
#include "support/gui_display.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// CTEST_RESOURCE_GROUP_0_DISPLAYS reads "id:<display number>,slots:1".
bool GuiDisplayFromCTest() {
    const char* group = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS");
    if (!group) return false;
    std::string text = group;
    if (text.rfind("id:", 0) != 0) return false;
    std::string id = text.substr(3, text.find(',') - 3);
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) return false;
    return setenv("DISPLAY", (":" + id).c_str(), 1) == 0;
}

const bool gGuiDisplaySet = GuiDisplayFromCTest();

// Opened after DISPLAY is set (the same translation unit initialises in order) and never closed: the process's exit
// ends it. The previous test process on the same display may just have left it, and a server resetting refuses
// clients for a moment, so a refused connection is tried again for up to five seconds. Null when no X server
// answered.
Display* HoldDisplay() {
    if (std::getenv("DISPLAY") == nullptr) return nullptr;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Display* d = XOpenDisplay(nullptr)) return d;
        struct timespec pause {
            0, 50 * 1000 * 1000
        };
        nanosleep(&pause, nullptr);
    }
    return nullptr;
}

Display* const gHeld = HoldDisplay();

} // namespace

bool GuiDisplayHeld() {
    return gHeld != nullptr;
}

std::string GuiDisplayName() {
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
}

bool GuiWindowViewable(GdkWindow* window) {
    if (!window || !GDK_IS_X11_WINDOW(window)) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), &attributes)) return false;
    return attributes.map_state == IsViewable;
}
