// Saving the symbol editor's canvas into the open library: as a new symbol of a chosen group or over the library
// symbol it was opened from, after the check that a symbol of a kind with a device designation carries its
// designation field.
#pragma once

#include <cstdint>

#include "core/status.h"

struct GraphicRecord;

constexpr int32_t kMessageNoDesignationField = 8710;

// 0, or 8710 when the canvas's kind takes a designation and the canvas has no designation field.
int32_t SymbolCheckFields(GraphicRecord* canvas);
// The Save of a symbol window: 8713 without a library, 8710 from the check (both told the user), 128 cancelled,
// else 0 (the canvas now carries the identifier it was stored under) or the write's failure.
[[nodiscard]] OSStatusCode LibrarySaveCanvas(GraphicRecord* canvas);
