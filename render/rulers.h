// Rulers along the top and left edges of a page view: ticks and labels in the drawing's display unit from its zero
// point, following zoom and scroll, the corner square with the unit name, and the red marks that follow the mouse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/page_format.h"
#include "platform/gfx.h"

struct GraphicWindowRecord;

// Strip rectangles for a page view frame (x, y, w, h) in its parent's coordinates.
GfxRect RulerHorizontalRect(const GfxRect& frame);
GfxRect RulerVerticalRect(const GfxRect& frame);
GfxRect RulerCornerRect(const GfxRect& frame);

// Major tick spacing in view units (at least 40; 0 without a unit record), the value of a major division and the
// number of subdivisions.
struct RulerStep {
    double spacing = 0;
    double value = 0;
    int subdivisions = 8;
};
RulerStep RulerStepFor(const UnitRecord* unit, float zoomPercent);

struct RulerTick {
    double position;   // along the ruler, before the half-unit shift
    double length;     // 15 major, 6 half-way, 4 others
    std::string label; // majors only: the distance from the zero point, with a leading blank
};
// Ticks from the zero point both ways, bounded by the strip (one spacing before it going back) and the page (one
// unit beyond its far edge).
std::vector<RulerTick> RulerTicks(double zero, double stripLow, double stripHigh, double pageLow, double pageHigh,
                                  const RulerStep& step);

// What the strips are drawn from.
struct RulerView {
    GfxRect frame;   // page view frame in the parent's coordinates
    FloatRect view;  // the drawing record's view rectangle
    FloatRect page;  // its page rectangle
    FloatPoint zero; // its zero point
    float zoomPercent = 100;
    const UnitRecord* unit = nullptr; // none: empty strips
    uint32_t state = 0;               // 1 active window, 0x20000 the highlighted state
};
// Both strips (which: 1 horizontal, 2 vertical) and the corner with the unit name.
void RulerDrawStrips(GfxContext* ctx, const RulerView& v, int which);
void RulerDrawCorner(GfxContext* ctx, const RulerView& v);

// The zero-point cursor (32) for a point in the corner square of a schematic window (kind 3) that shows a drawing
// record and its rulers; else 0.
int32_t RulerCornerCursor(int32_t windowKind, bool hasRecord, bool rulersShown, const GfxRect& frame, double x,
                          double y);
// Stores the mouse point (page-view coordinates, moved by the frame's origin) as the ruler mark; true when it
// changed, so that the marks must be redrawn.
// A click in the corner square of a schematic window that shows its rulers: a double click puts the zero point
// back on the path grid's origin, a single click drags it (snapped in steps of two subdivisions, within the
// drawing area, back to where it was while the mouse is outside the page view) and sets it where the mouse is
// released. True when the click was in the corner.
bool RulerMouseDown(GraphicWindowRecord* w, bool rulersShown, const GfxRect& frame, double x, double y,
                    int32_t clickCount);
inline constexpr auto& RulerClick = RulerMouseDown;
bool RulerTrackPoint(GraphicWindowRecord* w, const GfxRect& frame, float x, float y);
// The zero-point drag's cross-hair: a half-transparent blue line across the page view (frame, content
// coordinates) at each coordinate of the point (document units), drawn into the window's overlay in place of the
// one drawn before.
void RulerDrawCrossHair(GraphicWindowRecord* w, const GfxRect& frame, FloatPoint point);
// The single click's drag of the zero point (see RulerMouseDown).
void RulerDragZero(GraphicWindowRecord* w, const GfxRect& frame);
void RulerShiftMark(GraphicWindowRecord* w, float dx, float dy);
inline constexpr auto& RulerScroll = RulerShiftMark;
