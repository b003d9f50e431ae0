// The display of a window-test binary (gui_display.cpp, built into every one): the X server CTest named, with a
// connection the binary holds open while it runs.
#pragma once

#include <string>

typedef struct _GdkWindow GdkWindow;

// Whether the binary reached an X server on DISPLAY and holds its connection.
bool GuiDisplayHeld();
// DISPLAY as the binary runs with it; empty when unset.
std::string GuiDisplayName();
// Whether the X server shows the toolkit's window: it and every window it lies in (a window manager's frame) are
// mapped. The toolkit's own state says only that the program asked for the window to be shown.
bool GuiWindowViewable(GdkWindow* window);
