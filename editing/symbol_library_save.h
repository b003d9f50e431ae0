// Saving the symbol editor's canvas into the open library: as a new symbol of a chosen group or over the library
// symbol it was opened from, after the check that a symbol placed under a device of its own carries the
// designation or position field that finds it.
#pragma once

#include <cstdint>

#include "core/status.h"

struct GraphicRecord;

constexpr int32_t kMessageNoDesignationField = 8710;

// The symbol editor's check before a save or an export: 0, or 8710 (SymbolCheckDesignationField).
int32_t SymbolCheckFields(GraphicRecord* canvas);
// The Save of a symbol window: 8713 without a library, 8710 from the check (both told the user), 128 cancelled,
// else 0 (the canvas now carries the identifier it was stored under) or the write's failure.
[[nodiscard]] OSStatusCode LibrarySaveCanvas(GraphicRecord* canvas);
