// Layers of a drawing window's drawing record.
#include "shell/graphic_layers.h"

#include "core/graphic_stores.h"
#include "texts/text_lookup.h"

void GraphicAddDefaultLayer(GraphicRecord* g) {
    if (!g || !g->layers) return;
    ShortString name;
    GetListText(name, 3, 22, 0);
    LayerAdd(g, GraphicLayer{kLayerShow | kLayerPlot, 0, 0, 0, 0, 0, 0}, name);
    g->layer = 0;
}
