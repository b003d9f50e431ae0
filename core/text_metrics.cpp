// Line-height and baseline rules of text objects.
#include "core/text_metrics.h"

#include "core/pen_state.h"

#include <cmath>

namespace {
constexpr int32_t kFontNarrow = -25408;
}

float TextLineHeight(float size, int32_t count) {
    float f = Pen.font == kFontNarrow ? 0.55f : 0.65f;
    float product = float(count) * size * f; // rounded to a float before the half step is added
    return 5.0f * std::rint((product + 2.5f) / 5.0f);
}

float TextScale256(float a, float b) {
    return a * b / 256.0f;
}

float TextAscent(float size) {
    return 0.75f * size;
}

float TextBaselineOffset(float size, float lineHeight) {
    float ascent = 0.75f * size;
    if (lineHeight >= 0) return lineHeight > size ? (ascent + lineHeight) / 2 : ascent;
    return -lineHeight > size ? (lineHeight - ascent) / 2 : -ascent;
}

float TextLinesBox(FloatRect& rect, float size, int32_t lines) {
    if (lines < 1) lines = 1; // a box always holds at least one line
    float height = float(lines) * (size + 2);
    rect.y += (rect.h - height) / 2 + 1;
    rect.h = height;
    return height / float(lines);
}
