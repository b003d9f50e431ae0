// Menu-state updates whose rules are not in place yet: the menus stay as they are.
#include "shell/menu_state_hooks.h"

void EditMenuUpdateTextBar() {}
void EditMenuUpdateFind(Win* window, uint32_t partFlags) {}
void EditObjectMenusUpdate(GraphicRecord* g) {}
void ObjectMenuUpdateTitle(GraphicWindowRecord* w, int item) {}
