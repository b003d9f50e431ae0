// Window records: the window's reference constant points to its record.
#include "core/window_record.h"

#include "platform/win.h"

void WindowSetRecord(Win* window, WindowRecord* record) {
    WinSetRefCon(window, record);
}

WindowRecord* WindowGetRecord(Win* window) {
    return static_cast<WindowRecord*>(WinGetRefCon(window));
}
