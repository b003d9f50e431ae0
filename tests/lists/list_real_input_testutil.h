// Steps the list windows' real-input cases share: the window waited for until it is in front with the focus, the
// program's events handled while a condition is waited for, and the pointer put back where the server started it.
#pragma once

#include <gtk/gtk.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/win.h"
#include "platform/win_internal.h"
#include "support/x_input.h"

namespace listinput {

// Waits until the condition holds, handling the program's events meanwhile.
inline bool PumpUntil(const std::function<bool()>& condition) {
    return xinput::WaitUntil([&] {
        WinProcessEvents();
        return condition();
    });
}

// Waits until the window's X window (found by its title among this process's) is viewable, managed, active and has
// the keyboard focus; whether it came. `xw` is the X window found, 0 when none.
inline bool WaitForWindowInFront(xinput::XSession& x, Win* win, xinput::XWindow& xw) {
    const std::string title = WinGetTitle(win);
    return PumpUntil([&] {
        xw = 0;
        for (xinput::XWindow candidate : x.WindowsOf(getpid()))
            if (x.Title(candidate) == title) xw = candidate;
        return xw && x.Viewable(xw) && x.Managed(xw) && WinIsActive(win) && x.HasFocus(xw);
    });
}

// The pointer back to the middle of the screen, where the server started it: window tests that track the mouse
// without real input read where it is.
inline void PointerToScreenMiddle(xinput::XSession& x, xinput::XWindow xw) {
    if (!xw) return;
    xinput::Rect frame = x.Frame(xw);
    GfxRect screen = WinScreenBounds();
    double scale = WinScreenScaleFactor();
    x.MoveTo(xw, {int(screen.w * scale / 2) - frame.x, int(screen.h * scale / 2) - frame.y});
}

} // namespace listinput
