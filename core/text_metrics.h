// Line-height and baseline rules of text objects: the sizes that text boxes, label frames and list cells are laid
// out with, independent of any font's real metrics.
#pragma once

#include "core/geometry_types.h"

#include <cstdint>

// The width label frames reserve for count characters of the size: 5 * rint((count * size * f + 2.5) / 5), with
// f = 0.55 for the pen's narrow font (-25408) and 0.65 for every other font.
float TextLineHeight(float size, int32_t count);
// a * b / 256: a size times a spacing factor in 1/256.
float TextScale256(float a, float b);
// 0.75 * size.
float TextAscent(float size);
// Distance from a text line's top to its baseline for a line height (negative heights lay lines upwards).
float TextBaselineOffset(float size, float lineHeight);
// Makes the rect n lines of size + 2 high, centred on its old height and one unit lower; returns the line step.
float TextLinesBox(FloatRect& rect, float size, int32_t lines);
inline constexpr auto& TextBoxFitLines = TextLinesBox;
