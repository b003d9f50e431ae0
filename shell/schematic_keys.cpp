// The layer keys of the schematic window.
#include "shell/schematic_keys.h"

#include "core/graphic_window.h"
#include "core/system_helpers.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "shell/layer_list.h"
#include "shell/menu_bar.h"
#include "shell/schematic_window.h"

// Moves the shown drawing's current layer up for F or down for B while Command and Option are both
// held. A failed test, like a move that returns 0, answers not handled, so the key stays free for
// others; the menus are updated only after a real move.
OSStatusCode SchematicLayerKey(Win* window, uint32_t modifiers, uint16_t keyCode) {
    if ((modifiers & (kKeyCommand | kKeyOption)) != (kKeyCommand | kKeyOption)) return kWindowEventNotHandled;
    if (GetWindowKind(window) != kWindowSchematic) return kWindowEventNotHandled;
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w || !w->graphic) return kWindowEventNotHandled;
    int32_t moved = 0;
    if (keyCode == kLayerKeyUp)
        moved = LayerMoveUp(w->graphic);
    else if (keyCode == kLayerKeyDown)
        moved = LayerMoveDown(w->graphic);
    else
        return kWindowEventNotHandled;
    if (moved == 0) return kWindowEventNotHandled;
    MenuUpdateAll(window);
    return 0;
}
