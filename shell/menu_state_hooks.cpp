// Menu-state updates that editing asks for: the Edit menu follows the drawing's selection and undo step; the rules
// of the text bar and the find items are not in place yet and leave their items alone.
#include "shell/menu_state_hooks.h"

#include "core/graphic_window.h"
#include "core/overlay_menu_items.h"
#include "core/window_layer.h"
#include "shell/drawing_menu_state.h"
#include "shell/menu_bar.h"

void EditMenuUpdateTextBar() {}
void EditMenuUpdateFind(Win* window, uint32_t partFlags) {}

void EditObjectMenusUpdate(GraphicRecord* g) {
    // Only the front window's state is shown in the menus.
    if (!g || !g->window || g->window != FrontDocumentWindow()) return;
    EditMenuUpdate(MenuFindInMainMenu(258), g->window);
}

void ObjectMenuUpdateTitle(GraphicWindowRecord* w, int item) {
    // The titles carry the window's values; only the front window's are shown, and the menu state sets both.
    if (!w || (item != 7 && item != 13) || w->head.window != FrontDocumentWindow()) return;
    ObjectMenuUpdate(MenuFindInMainMenu(259), w->head.window);
}
