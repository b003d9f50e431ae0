// Menu entries for the "+" locations of the open project.
#pragma once

#include <cstdint>

struct Menu;

// Appends one entry per "+" location in table order, tagged with the location's index and titled with its name;
// mode 1 adds the number of devices with an article at that location, mode 2 the number of entries of its cabinet
// list, in brackets.
void MenuAddLocationItems(Menu* menu, int32_t mode);
