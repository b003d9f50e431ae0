// Text boxes: how many lines a text wraps into and where a text's frame lies for the pen's justification, an anchor
// code and the pen's rotation. Items are element items with their rect {x, y, w, h} at +4.
#pragma once

#include "core/geometry_types.h"
#include "core/short_string.h"
#include "platform/locale.h"

#include <cstdint>

// rint((row height - 8) / 2): the vertical inset of a list-table row's text (row height at +24 of the table item).
float TableCellInset(const uint8_t* tableItem);
// The frame of a box bw wide and |bh| high placed in the item: by the justification (anchor 0), right-aligned
// (anchors 3 and 9) or left-aligned; hanging from the item's bottom edge when bh is negative.
void TextPlaceBox(const uint8_t* item, FloatRect& frame, float bw, float bh, int32_t anchor);

// Lines the text wraps into at the width in the pen's font, face and size and the text encoding in force, plus one
// when the text ends with a return.
int32_t TextCountLinesPen(float width, const uint8_t* text, int32_t length);
// The frame of a memo (rect at +4, text length at +22, text at +24): at least 32 wide, right-aligned for anchors 3
// and 9 when it had to grow; as high as its wrapped lines plus 8.
void MemoGetFrame(const uint8_t* memoItem, FloatRect& frame, int32_t anchor);
// The frame of a text item: at least as wide as the text size, placed by the justification or anchor and turned
// by the pen's rotation; as high as its lines times the line height.
void TextGetFrame(const uint8_t* textItem, FloatRect& frame, const uint8_t* text, int32_t length, int32_t anchor);
// trunc(max(minimum, size / 4 + the one-line width of the string)) in the pen's font.
float TextMinLineWidth(const ShortString& s, float minimum);
inline constexpr auto& TextMinLineHeight = TextMinLineWidth;
// Grows w to the widest line (plus a quarter of the size) and h by the size for every return; w ends truncated.
void TextMeasureLines(const ShortString& s, float& w, float& h, TextEncoding encoding);
