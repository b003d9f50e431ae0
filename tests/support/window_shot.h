// Screenshots of windows and dialogs for the tests that write them to the build folder.
#pragma once

#include <string>

struct Win;

// Draws the window as it stands into a bitmap and writes that as a PNG file; false when either step failed.
bool WriteWindowPNG(Win* window, const std::string& path);
