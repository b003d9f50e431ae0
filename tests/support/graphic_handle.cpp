// Self-disposing drawing records for tests.
#include "support/graphic_handle.h"

#include <string>

#include "core/graphic_extension.h"
#include "core/graphic_stores.h"
#include "core/object_store.h"
#include "core/page_format.h"

void GraphicDisposer::operator()(GraphicRecord* g) const {
    GraphicDispose(g);
}

GraphicHandle NewTestPage(uint16_t pageNumber, uint16_t pageFormat) {
    return GraphicHandle(GraphicCreatePage(pageNumber, pageFormat));
}

// The record starts zeroed and its stores are created before the loop, because LayerAdd needs the
// layer store. Two layers are named L0 and L1, both shown and plotted.
TestGraphic::TestGraphic(int layers, uint32_t kind) {
    g = static_cast<GraphicRecord*>(MemAllocClear(sizeof(GraphicRecord)));
    g->kind = kind;
    g->page = {0, 0, 840, 1188};
    g->res = 101.6f;
    GraphicCreateIndex(g);
    GraphicCreateStream(g);
    GraphicCreateExtensions(g);
    GraphicCreateLayers(g);
    GraphicCreateStyles(g);
    GraphicCreateUndo(g);
    for (int i = 0; i < layers; ++i)
        LayerAdd(g, GraphicLayer{kLayerShow | kLayerPlot, 0, 0, 0, 0, 0, 0}, ShortStringFrom("L" + std::to_string(i)));
}

// Each store is disposed of through `g`, so the record itself must be freed last. The constructor
// allocates it directly, which is why this does not go through GraphicDispose.
TestGraphic::~TestGraphic() {
    GraphicDisposeIndex(g);
    GraphicDisposeStream(g);
    GraphicDisposeExtensions(g);
    GraphicDisposeLayers(g);
    GraphicDisposeStyles(g);
    GraphicDisposeUndo(g);
    GraphicDisposeUnit(g);
    MemFree(g);
}
