// Layers of a drawing window's drawing record as the shell sets them up.
#pragma once

struct GraphicRecord;

// With a layer table: appends layer 0, shown and plotted, named by the list text for layer 0, and makes it current.
void GraphicAddDefaultLayer(GraphicRecord* g);
