// Schematic-window notifications before the window exists: nothing is shown, so nothing needs redrawing.
#include "shell/schematic_hooks.h"

void GraphicRefreshAfterChange(GraphicRecord* g) {}
