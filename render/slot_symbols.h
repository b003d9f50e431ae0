// Small fixed drawings: the slot symbols of a terminal table's type column, the bridge marks of terminals, the
// marks of mounting rails, wire ducts and conductors in the cabinet layout, and the watermark tiled over a page.
// All draw into the given context in document units.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/short_string.h"
#include "platform/gfx.h"

// One slot symbol centred at (x, y), y downwards; nothing for a code without a symbol.
void DrawSlotSymbol(GfxContext* ctx, float x, float y, std::string_view code);
// The slot symbols of one column of a terminal table (main item), the cell origin at (x, y) of a y-up text system,
// cells w wide and h high.
void DrawSlotSymbolColumn(GfxContext* ctx, const uint8_t* listItem, float x, float y, float w, float h);
// The two bridge columns of a terminal table's column.
void DrawTableBridges(GfxContext* ctx, const uint8_t* listItem, float x, float y, float w, float h);
// The bridges of one side (4 or 5) of n consecutive terminals from t0, rows `step` apart starting at y0; a bridge
// that goes on above or below the rows is drawn to the edge.
void DrawBridgeColumn(GfxContext* ctx, uint32_t t0, int32_t n, float x, float y0, float step, int side);

// Rail and duct marks: the word's low byte ' ' or '#' a rail profile, 'Z' a wire duct; bit 0x200 mirrors it.
void DrawRailMark(GfxContext* ctx, float x, float y, float w, float h, uint32_t word, uint32_t fillColor);
inline constexpr auto& RailDrawShape = DrawRailMark;
// The lines a rail or duct mark draws over its body {x, y, w, h}, for the exports: lines along it at the profile's
// edges (0.5 wide), a duct's slots across it (0.25 wide) and a rail's centre line (dash-dotted).
struct RailMarkLine {
    enum Kind : uint8_t { Edge, Slot, Centre };
    FloatPoint from, to;
    Kind kind;
};
std::vector<RailMarkLine> RailMarkLines(float x, float y, float w, float h, uint32_t word);
void DrawConductorMark(GfxContext* ctx, float x, float y, float w, float h, uint32_t fillColor);

struct WatermarkSettings {
    float size;
    float angle;
    uint32_t color;
    ShortString text;
};
// The preferences' watermark.
WatermarkSettings WatermarkFromPreferences();
// Whether the record's view options (its window's, else the project's) ask for the watermark.
bool GraphicWatermarkOn(GraphicRecord* g);
// The tiles of the record's page: its size halved until at most 1700 each way; none for an empty page.
std::vector<FloatRect> GraphicWatermarkTiles(const GraphicRecord* g);
void GraphicDrawWatermark(GfxContext* ctx, GraphicRecord* g);
// One watermark text centred in the tile and turned by the angle; leaves the pen's text attributes set to the
// watermark's. Nothing for a size of 8 or less.
void DrawWatermarkTile(GfxContext* ctx, float x, float y, float w, float h, const WatermarkSettings& settings);
