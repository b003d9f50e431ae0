// What the schematic window does after editing or an importer changed a drawing.
#include "shell/schematic_hooks.h"

#include "core/graphic_window.h"
#include "platform/win.h"
#include "render/selection.h"
#include "shell/menu_state_hooks.h"

void GraphicRefreshAfterChange(GraphicRecord* g) {
    if (!g) return;
    GraphicRecountSelection(g);
    GraphicUpdateSelection(g);
    EditObjectMenusUpdate(g);
    GraphicWindowRecord* w = GraphicWindowRecordOf(g->window);
    if (w && w->graphic == g && w->pageView) ViewInvalidate(w->pageView);
}
