// The display of a window-test binary (gui_display.cpp, built into every one): the X server CTest named, with a
// connection the binary holds open while it runs.
#pragma once

#include <string>

// Whether the binary reached an X server on DISPLAY and holds its connection.
bool GuiDisplayHeld();
// DISPLAY as the binary runs with it; empty when unset.
std::string GuiDisplayName();
