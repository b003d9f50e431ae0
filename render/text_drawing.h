// Text drawing in the pen's text attributes: attributed strings with font, colour, kerning and underline, single
// lines fitted into their width, wrapped boxes, field boxes of n lines, dimension texts of lines and arcs, and the
// rotate tool's marker.
//
// The line operations draw relative to the context's current origin with the y axis up and the origin at the top
// left of the text box (callers set this up with DrawConcatTextFlip); a baseline offset b puts the baseline b below
// the box's top. Only the box's width is used by the single-line operations. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/short_string.h"
#include "platform/text.h"

// The text colour under the display rules with the pen's opacity; the placeholder red 0xFF0101 stays red in every
// display mode.
TextColor TextColorCreate(uint32_t color);
// The text in the pen's font and face at the size and colour; none for an empty text or when no font can be made.
// The caller releases it.
TextAttrString* TextCreatePenAttributed(std::string_view utf8, float size, uint32_t color);

// The bytes of a counted text in the encoding in force as UTF-8, and (when asked) how many UTF-16 units they hold;
// false (and nothing) when they cannot be decoded.
bool TextBytesToUTF8(const uint8_t* bytes, int32_t length, std::string& utf8, int32_t* units = nullptr);

// One line squeezed into |w| (when it has at least 3 characters), placed by the flush factor, baseline b below
// the top.
void TextDrawFittedLine(GfxContext* ctx, float x, float y, float w, float h, const TextAttrString* string, float b,
                        float flush);
// Lines broken at |w|, the first baseline TextBaselineOffset(size, L) below y, then every L; never clipped.
void TextDrawWrapped(GfxContext* ctx, float x, float y, float w, float h, const TextAttrString* string, float size,
                     float lineHeight, float flush);
// One fitted line in the pen's size, colour and justification, baseline at the ascent.
void TextDrawSingle(GfxContext* ctx, float x, float y, float w, float h, std::string_view utf8);
// One line when the pen's line height reaches the box height, else wrapped over the width.
void TextDrawBox(GfxContext* ctx, float x, float y, float w, float h, std::string_view utf8);
// A field's text bytes (in the encoding in force, translated) in n lines centred in the box.
void TextDrawFieldBox(GfxContext* ctx, float x, float y, float w, float h, const uint8_t* bytes, int32_t length,
                      int32_t lines);

// The cells of one list-table column, rows 1 to rowCount, each fitted into the cell width w: squeezed when it is
// somewhat too wide, cut at the end with an ellipsis when 0.9 x its width still exceeds w. The first baseline is
// TextBaselineOffset(size, h) below the top, then every h (h the row height); empty cells still advance it. The
// source gives a row's text bytes (in the encoding in force) and flags (0x2: translate); the list table supplies it.
using TableCellSource = bool (*)(void* info, int32_t row, std::string& bytes, uint32_t& flags);
void DrawTableColumnText(GfxContext* ctx, int32_t rowCount, float x, float y, float w, float h, TableCellSource source,
                         void* info);

// The string as one line over a baseline, raised by the pen's line width and a quarter of the size, placed in the
// width by the pen's justification.
void TextDrawOverLine(GfxContext* ctx, const ShortString& s, float width);
// The dimension text of a line: along (dx, dy) from p, upright for a left-to-right line in a y-down view.
void DrawTextAlongVector(GfxContext* ctx, FloatPoint p, float dx, float dy, const ShortString& s);
// The dimension text of an arc: centred beside the circle about p of radius r at angle theta (radians); leaves the
// pen's justification centred.
void DrawTextBesideCircle(GfxContext* ctx, FloatPoint p, float r, float theta, const ShortString& s);
// The string at (x, y) in the font and colour, outlined in white 3 device units wide, then filled.
void DrawOutlinedText(GfxContext* ctx, float x, float y, std::string_view utf8, const TextFont* font,
                      const TextColor& color);
inline constexpr auto& TextShowOutlined = DrawOutlinedText;

// The rotate tool's marker: two red wedges and the angle about the centre of a 'Rota' block, the same size on
// screen at every zoom.
void DrawRotationMarker(GfxContext* ctx, const uint8_t* rotationMark);
// Nothing unless the record holds a 'Rota' block.
void GraphicDrawRotationMarker(GfxContext* ctx, const GraphicRecord* g);
