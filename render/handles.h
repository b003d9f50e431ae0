// Selection handles: squares at the points the editing tools drag, circles at the points that change a shape's
// inner geometry, translucent outlines for rails and table cells. Drawn in view units, pixel-aligned and without
// anti-aliasing, over the page view after the record is drawn.
#pragma once

#include <cstdint>
#include <span>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/object_store.h"
#include "platform/gfx.h"

// The handles of every selected, editable object whose bounds (grown by 4 view units) meet the region.
void GraphicDrawHandles(GfxContext* ctx, GraphicRecord* g, std::span<const GfxRect> region);
// One handle at a view point: a 6 x 6 square, or the circle inscribed in it.
void HandleDrawSquare(GfxContext* ctx, FloatPoint p);
void HandleDrawRound(GfxContext* ctx, FloatPoint p);
// A closed polyline of view points stroked 5 wide in translucent green.
void HandleDrawOutline(GfxContext* ctx, const FloatPoint* points, int32_t n);
