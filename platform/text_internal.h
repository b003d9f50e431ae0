// Platform-internal access to a laid-out text line, for drawing it into a context.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <cstddef>
#include <cstdint>
#include <vector>

struct TextLine;

// The line's pango line, baseline at y = 0, y growing downwards.
PangoLayoutLine* TextLinePangoLine(const TextLine* line);
// How far drawing the line moves the text position: its width, trailing spaces included.
double TextLineAdvance(const TextLine* line);

// A laid-out line as the glyphs pango's cairo renderer would show, taken once from the layout so that drawing it
// again is one cairo_show_glyphs a run. Positions are pango units from the line's origin, y down.
struct TextGlyph {
    unsigned long index = 0;
    int x = 0; // pen position in the run plus the glyph's own offset
    int y = 0; // the glyph's vertical offset
};
struct TextGlyphRun {
    cairo_scaled_font_t* font = nullptr; // owned by the run's pango font, which the line's layout keeps
    bool colored = false;                // a foreground colour is set (channels in 1/65535)
    uint16_t red = 0, green = 0, blue = 0;
    uint16_t alpha = 0;          // 0: none set
    int x = 0, y = 0;            // the run's origin
    size_t first = 0, count = 0; // its glyphs in TextGlyphRuns::glyphs
};
struct TextGlyphRuns {
    std::vector<TextGlyphRun> runs;
    std::vector<TextGlyph> glyphs;
};
// The line's glyph runs; null when only pango's renderer draws it right (underlines, shapes, missing glyphs and
// other decorations).
const TextGlyphRuns* TextLineGlyphRuns(const TextLine* line);

// Whether text lines drawn into targets without text embedding show their cached glyph runs (the default) or go
// through pango's renderer each time; both give the same pixels. Returns the setting before.
bool TextSetGlyphRunDrawing(bool on);
bool TextGlyphRunDrawing();
