// Which rail type and duct width the main items of an element carry, for the symbol editor's rail and duct pop-ups.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"
#include "core/object_store.h"

// 1 for a type word 35, 2 for 32; the last such item decides; 0 when there is none.
int32_t SymbolRailKind(GraphicRecord* g, ObjectEntry* entry);
inline constexpr auto& RailTypeIndex = SymbolRailKind;
// 1 to 5 for a type word 30, 40, 60, 80 or 100; the last such item decides; 0 when there is none.
int32_t SymbolConduitWidthItem(GraphicRecord* g, ObjectEntry* entry);
inline constexpr auto& CondWidthIndex = SymbolConduitWidthItem;
