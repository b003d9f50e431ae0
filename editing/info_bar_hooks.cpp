// Info-bar refresh before the info bar exists: nothing to show.
#include "editing/info_bar_hooks.h"

void GraphicRefreshInfo(GraphicRecord* g) {}
