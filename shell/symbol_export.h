// File > Export with a symbol window in front: the symbol as a symbol file, a PDF of its drawing or a DXF drawing,
// for the front symbol window or (Option held) for every symbol window from it on.
#pragma once

#include <cstdint>
#include <string>

#include "core/status.h"

struct Win;
struct GraphicRecord;

// The file name the export panels offer: the symbol's name, or the untitled text when it has none.
std::string SymbolExportName(const GraphicRecord* canvas);
// The canvas as a symbol file after the field check and a save panel; as a DXF drawing after a save panel.
[[nodiscard]] OSStatusCode SymbolExportNative(GraphicRecord* canvas);
[[nodiscard]] OSStatusCode SymbolExportDXF(GraphicRecord* canvas);

// Formats of the symbol export: 0 symbol file, 1 PDF, 2 DXF, 3 SVG (not for symbols: a beep).
// The window's symbol in the format after a save panel: 0, 128 cancelled, 8710 (told) for a symbol file of a kind
// that needs a designation and has none, or the writer's failure (told with the file's name).
[[nodiscard]] OSStatusCode SymbolExportAs(Win* window, int32_t format);
// Asks for the format (kept as the preference) and exports the window.
void SymbolExportWindow(Win* window);
// Asks once and exports every symbol window from the given one on, until a panel is cancelled.
void SymbolExportAllWindows(Win* first);
