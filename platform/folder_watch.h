// Whether anything in a folder changed: an item written, its attributes changed, made, removed or renamed, by this
// process or another, seen by the kernel's change notification on the folder. Reading items is no change.
#pragma once

#include <string_view>

struct FolderWatch;

// Starts watching the folder's items; none when the folder cannot be watched (no such folder, the notification's
// limits reached).
FolderWatch* FolderWatchStart(std::string_view folder);
// True when something in the folder changed since the watch started, or changes may have been missed (too many at
// once, the folder itself removed or moved). Asks the kernel each time, so a change completed before the call is
// always seen. Once true, stays true.
bool FolderWatchChanged(FolderWatch* watch);
void FolderWatchStop(FolderWatch* watch);
