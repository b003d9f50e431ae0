// The cabinet lists' change notice, passed on to the operation the list windows install.
#include "core/list_window_hooks.h"

namespace {
void (*ChangedHook)() = nullptr;
}

void CabinetListsChangedSetHook(void (*hook)()) {
    ChangedHook = hook;
}

void CabinetListsChanged() {
    if (ChangedHook) ChangedHook();
}
