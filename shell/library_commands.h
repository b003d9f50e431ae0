// The shell's side of the symbol library window: the routes of library and symbol files, Window > Library, the
// sector keys of every document window, the library window's close, and the symbol editor for library symbols.
#pragma once

#include <cstdint>
#include <string>

#include "core/short_string.h"
#include "core/status.h"

struct Win;
struct GraphicRecord;

// Start-up: names are translated from the program's "Library.txt", the library hands its tool switch and its
// symbol editing to the schematic and symbol windows, and the library and symbol routes are set.
void LibraryCommandsInstall();
// Window > Library: the library window to the front, else the remembered library opened.
void WindowLibraryCommand();
// A symbol file in a symbol window: the window that shows it already comes to the front. 0, or the read's status
// (told the user with the file's name).
[[nodiscard]] OSStatusCode SymbolOpenFile(const std::string& path);
// A library symbol in a symbol window, unless one shows it already (then that one comes to the front).
[[nodiscard]] OSStatusCode SymbolOpenLibrarySymbol(const std::string& path, uint32_t id);
// The first symbol window that shows the library symbol, brought to the front; none.
Win* SymbolWindowFind(uint32_t id);
// A symbol file in a new symbol window whose canvas carries the identifier (0 for a file). 0, or the read's status.
[[nodiscard]] OSStatusCode SymbolOpenWindow(const std::string& path, uint32_t id);
// The title of a library symbol's window: its code, a blank and its name in „ and “ (ETA001 „Motor“).
ShortString SymbolWindowTitle(const GraphicRecord* canvas);
// The title set on the canvas's window and its Window-menu entry; nothing when the canvas has no window.
void SymbolWindowSetTitle(GraphicRecord* canvas);
