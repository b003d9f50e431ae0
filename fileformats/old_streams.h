// Items of the older program generation as text lines: 16.16 fixed-point coordinates in points mapped to document
// units, the old line-width, text-size, fill and symbol-kind codings, old attribute items, and the old drawing stream
// written as a drawing-stream entry. Old data reach these in host byte order (their readers swap them first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/short_string.h"
#include "fileformats/key_lines.h"

// Coordinate factors of old data: 90 document units per inch for points (1.25), 101.6 for a stream drawn to scale;
// the writer's scale holds the factor divided by 65536, so that it applies to the raw fixed-point values.
constexpr double kOldPointFactor = 90.0 / 72.0;
constexpr double kOldScaledFactor = 101.6 / 72.0;

// One coordinate through the writer's scale (x, or y with the sign turned) plus an offset; a value without fraction
// lands on a whole unit.
float FixedPointToFloat(int32_t fixed, double factor, double offset);
// An old rectangle {X, Y, W, H} as file numbers {x, -(y + h), w, h} at the writer's scale (offsets 0); `round` lands
// whole values on whole units.
void FixedRectToFloat(const KeyWriter& w, const int32_t fixed[4], float out[4], bool round = true);
// The same relative to an origin (raw fixed-point values): each part is placed and rounded on its own.
void FixedRectToFloatAt(const KeyWriter& w, const int32_t fixed[4], const int32_t origin[2], float out[4]);
// A point {X, Y} as file numbers {x, -y}.
void FixedPointWrite(const KeyWriter& w, const int32_t fixed[2], float out[2]);

// Old line width (16.16 points) to a line size; old text size (16.16 points) to a text size at the writer's scale.
float OldLineWidth(uint32_t fixed);
float OldTextSize(const KeyWriter& w, uint32_t fixed);
// The fill text of an old fill word and hatch spacing; empty for fill categories that have none.
ShortString OldFillName(uint32_t fill, uint32_t spacing);
// The "fkind" line of an old fill word, written only when its text differs from the last one written.
void DocConvertFill(KeyWriter& w, uint32_t fill, uint32_t spacing);
// The name of an old symbol kind (interruption points compared whole); empty for kinds without a name.
ShortString OldSymKindName(uint32_t kind);
// The style table of the old page whose objects are being written (host order, its dash styles named by line kinds
// from 256 on); none when the page is done.
void OldDashStylesSet(const DataBuffer* styles);
// "kind" with the name of an old symbol kind; nothing for a kind without a name.
void DocConvertKind(DataBuffer* buffer, std::string_view key, uint32_t kind);

// The font number today's pages use for an old one: the old system and application fonts (0 and 1) stand for the
// default face, Helvetica (21); font 0 names no font and would draw nothing. Other numbers are kept: the writer names
// them, with the default face for those without a name.
constexpr uint16_t kOldDefaultFontFace = 21;
uint16_t OldFontNumber(uint16_t font);

// One old attribute item (code below 0x80, host order) as attribute lines through the writer's cache. `stream`:
// rotations as stored (drawing streams) instead of turned (objects).
void DocConvertAttribute(KeyWriter& w, const uint8_t* item, size_t size, bool stream);

// Writes an old drawing stream (its 24-byte head and items, host order, without the chunk head) as a drawing-stream
// entry into the writer's open section buffer, named by `macRomanName` converted to UTF-8. Sets the writer's scale
// to the old factor / 65536 (the scaled factor when the stream has a scale item) with the flipping transform; the
// symbol definition written after it uses the same scale. Nothing for a stream shorter than its head.
void DocConvertStream(KeyWriter& w, const uint8_t* stream, size_t size, const ShortString& macRomanName);
inline constexpr auto& OldStreamWriteBlock = DocConvertStream;
// The drawing scale of an old stream's first scale item; 0 when it has none.
float OldStreamScale(const uint8_t* stream, size_t size);
// An old short string (length byte and Mac OS Roman bytes, cut to the bytes available) as UTF-8.
ShortString OldTextToUTF8(const uint8_t* text, size_t available);

constexpr size_t kOldStreamHead = 24; // u32, u32 identifier, u16 kind flag, u16 kind, u32 sections, four i16 bounds
