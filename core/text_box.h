// Text boxes: how many lines a text wraps into and where a text's frame lies for the pen's justification, an anchor
// code and the pen's rotation. Items are element items with their rect {x, y, w, h} at +4.
#pragma once

#include "core/geometry_types.h"

#include <cstdint>

// rint((row height - 8) / 2): the vertical inset of a list-table row's text (row height at +24 of the table item).
float TableCellInset(const uint8_t* tableItem);
// The frame of a box bw wide and |bh| high placed in the item: by the justification (anchor 0), right-aligned
// (anchors 3 and 9) or left-aligned; hanging from the item's bottom edge when bh is negative.
void TextPlaceBox(const uint8_t* item, FloatRect& frame, float bw, float bh, int32_t anchor);
