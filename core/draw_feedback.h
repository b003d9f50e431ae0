// Drawing helpers for editing feedback: a white rect, the marquee's highlight colours, a shadow and a dotted line.
#pragma once

#include "core/geometry_types.h"
#include "platform/gfx.h"

#include <cstdint>

// Fills the rect with white at full alpha without changing the context's colours.
void DrawWhiteRect(GfxContext* ctx, const FloatRect& r);
inline constexpr auto& DrawFillWhite = DrawWhiteRect;
// Highlight fill (grey 0.4, alpha 0.2) and stroke (grey 0.2, alpha 0.4); lighter greys in the inverted display.
void DrawSetHighlightColors(GfxContext* ctx, uint32_t drawMode);
// A shadow (dx, dy) down and right in a view, with that blur.
void DrawSetShadow(GfxContext* ctx, float dx, float dy, float blur);
// Cap, width w and dash [d, 2w - d] with phase w: with d = 0 and round caps, round dots of diameter w, 2w apart.
void DrawSetDottedLine(GfxContext* ctx, float width, float dash, GfxLineCap cap);
inline constexpr auto& DrawSetDotLine = DrawSetDottedLine;

struct View;
// Fills and strokes, with the current colours, the rect inside the bounds (left, top, right, bottom) on half-unit
// lines, moved from the view's coordinates into its parent's.
void DrawFramedRect(GfxContext* ctx, const View* view, const FloatBounds& bounds);
