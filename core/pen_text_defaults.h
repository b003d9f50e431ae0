// The default text style that a text pen in the zero state stands for.
#pragma once

#include <cstdint>

#include "core/pen_state.h"

// The default text style, Helvetica (21) at 12 points.
constexpr int16_t kPenDefaultFont = 21;
constexpr float kPenDefaultTextSize = 12;

// Label fields whose pen names no font (font 0, the zero state page files start from) or no size (0 or less) are
// drawn and exported in the default text style, so that a label a file carries never vanishes. Only the pen changes;
// the stored items stay as they are.
inline void PenTextStyleDefaults() {
    if (int16_t(Pen.font) == 0) Pen.font = kPenDefaultFont;
    if (!(Pen.textSize > 0)) Pen.textSize = kPenDefaultTextSize;
}

// The defaults for the lifetime of the object; the pen's text style is put back afterwards.
struct PenTextStyleDefaultsScope {
    TextAttributes stored;
    PenTextStyleDefaultsScope() {
        PenGetTextStyle(stored);
        PenTextStyleDefaults();
    }
    ~PenTextStyleDefaultsScope() { PenSetTextStyle(stored); }
    PenTextStyleDefaultsScope(const PenTextStyleDefaultsScope&) = delete;
    PenTextStyleDefaultsScope& operator=(const PenTextStyleDefaultsScope&) = delete;
};
