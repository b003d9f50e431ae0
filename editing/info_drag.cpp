// The info bar following a selection drag.
#include "editing/info_drag.h"

#include "core/graphic_window.h"
#include "core/window_parts.h"
#include "editing/info_fields.h"
#include "render/bounds.h"
#include "render/selection.h"

namespace {

// The exact comparison keeps an unchanged slot out of infoFlags, so a purely horizontal drag step
// does not mark the H field again.
void StoreValue(GraphicRecord* g, int32_t slot, int32_t field, float value) {
    if (g->infoValues[slot] == value) return;
    g->infoValues[slot] = value;
    g->infoFlags = uint16_t(g->infoFlags | field);
}

} // namespace

void InfoShowDrag(GraphicRecord* g, float dx, float dy) {
    GraphicWindowRecord* w = g ? GraphicWindowRecordOf(g->window) : nullptr;
    if (!w || w->graphic != g || !(w->head.partFlags & kWindowPartInfoBar)) return;
    if (GraphicSelectionCount(g) == 0) return;
    // Only the first step of a drag normally changes the layout and so redraws the whole bar;
    // later steps redraw just the marked fields. The W and H slots hold the signed offset until
    // the next refresh from the selection overwrites them.
    InfoSetLayout(g, kInfoLayoutSeveral);
    FloatBounds b{};
    GraphicGetSelectionBox(g, b);
    StoreValue(g, kInfoValueX, kInfoX, b.left);
    StoreValue(g, kInfoValueY, kInfoY, b.top);
    StoreValue(g, kInfoValueW, kInfoW, dx);
    StoreValue(g, kInfoValueH, kInfoH, dy);
    InfoBarUpdate(g, w);
}
