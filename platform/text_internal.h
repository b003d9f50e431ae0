// Platform-internal access to a laid-out text line, for drawing it into a context.
#pragma once

#include <pango/pango.h>

struct TextLine;

// The line's pango line, baseline at y = 0, y growing downwards.
PangoLayoutLine* TextLinePangoLine(const TextLine* line);
// How far drawing the line moves the text position: its width, trailing spaces included.
double TextLineAdvance(const TextLine* line);
