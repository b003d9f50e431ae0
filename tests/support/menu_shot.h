// Renderings of pop-up menus for the tests that write them to the build folder: each entry as a row with its check
// or mixed mark, its title (grey when disabled), a triangle for a submenu, and custom-drawn entries (swatch grids) as
// they draw themselves; one open submenu may be shown beside its entry.
#pragma once

#include <string>

struct Menu;

// Draws the menu, and the submenu of entry `openItem` (1-based; 0 none) beside it, and writes a PNG file; false when
// either step failed.
bool WriteMenuPNG(Menu* menu, const std::string& path, int openItem = 0);
