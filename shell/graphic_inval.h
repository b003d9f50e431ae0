// Redrawing parts of a drawing window: a rect of its page view, and the page view's frame with the rulers around it.
#pragma once

#include "core/geometry_types.h"

#include <cstdint>

struct GraphicRecord;
struct GraphicWindowRecord;

// Part flag of a drawing window: the rulers are shown along the page view's left and top edges.
constexpr uint32_t kWindowPartRulers = 0x400;

// Marks a rect (page-view coordinates) of the page view of the window that shows the record for redraw; nothing when
// no window with a page view shows it.
void GraphicInvalRect(const GraphicRecord* g, const FloatRect& rect);
// The page view's frame in the content view, grown by the ruler width 16 on the left and top when the rulers show.
void GraphicWindowPageFrame(const GraphicWindowRecord* w, FloatRect& out);
// Marks the whole object-info bar of the window for redraw.
void GraphicWindowRedrawInfoBar(const GraphicWindowRecord* w);
