// The cabinet lists' change notice, which the list windows take up through an operation they install.
#pragma once

// The cabinet window follows the cabinet lists when the rail objects of a page change them. The list windows
// install the operation when they first open a window; until then there is no cabinet window to follow.
void CabinetListsChangedSetHook(void (*hook)());
void CabinetListsChanged();
