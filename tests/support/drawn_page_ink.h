// Round trips of a page through an exchange format, compared as drawn: both pages are drawn by the renderer over the
// same area into bitmaps, and their ink (pixels darker or more coloured than near-white) is compared with a small
// reach, so that a line drawn half a pixel aside still meets its twin while a shape that is missing, shifted,
// scaled or drawn as something else does not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry_types.h"
#include "core/graphic_record.h"

struct DrawnInk {
    int width = 0, height = 0;
    std::vector<uint8_t> on; // one byte per pixel, rows from the top
    int32_t Count() const;
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && on[size_t(y) * width + x]; }
};

// The page's objects drawn over the area (document units) at `scale` pixels per unit; the picture is written as
// NAME.png in the build folder when a name is given.
DrawnInk DrawnPageInk(GraphicRecord* g, const FloatRect& area, float scale, const std::string& name = "");

// The share (0 to 1) of a's ink pixels that find ink of b within `reach` pixels; 1 when a has no ink.
double DrawnInkCovered(const DrawnInk& a, const DrawnInk& b, int reach);
