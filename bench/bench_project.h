// An empty project record for the benchmarks that fill the project tables themselves: every page shown, page
// numbers up to 9999, the tables and the project extension made.
#pragma once

#include <string>

#include "core/graphic_record.h"
#include "core/names.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"

inline void BenchOpenEmptyProject() {
    ProZeroRecord();
    PgeMapClear();
    pro.hide = 65535;
    pro.pages = 9999;
    ProCreateTables();
    ProjectExtCreate();
}

// A placed device at slot `slot` of a grid of ten per row, with its designation field, as a page file gives it.
inline void BenchPlaceDevice(GraphicRecord* g, int slot, const std::string& designation) {
    float x = 20 + float(slot % 10) * 50, y = 40 + float(slot / 10) * 60;
    ObjNewSymbolBegin(g, {x - 10, y, 20, 20}, 0, 0);
    SymbItem item{};
    item.head = {kKindSymb, sizeof(SymbItem)};
    item.frame = {x - 10, y, 20, 20};
    item.kind = kSymMain | kSymDevice;
    ObjNewSymb(g, reinterpret_cast<const uint8_t*>(&item), {x, y + 10});
    FieldItemHead field{};
    field.code = 0xC1;
    field.frame = {x, y + 22, 20, 8};
    field.argument = item.kind;
    ObjNewField(g, field, ShortStringFrom(designation), FourCC("sFld"), 0);
    ObjNewSymbolEnd(g);
}
