/*
 * Draws the rulers along the top and left edges of a page frame with the corner square between
 * them, and lets the user drag a new zero point out of that square. Unit and zoom become a major
 * spacing in RulerStepFor, RulerTicks lays out the ticks both ways from the zero point, and
 * DrawStrip strokes and labels them. A press in the corner runs its own tracking loop, which shows
 * a cross-hair on the window's overlay and writes the record's zero point only once the loop has
 * ended.
 */
#include "render/rulers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/geometry.h"
#include "core/graphic_window.h"
#include "core/overlay_menu_items.h"
#include "core/page_format.h"
#include "core/system_helpers.h"
#include "core/window_kinds.h"
#include "platform/text.h"
#include "platform/win.h"

namespace {

// Gray levels from 0 (black) to 1 (white).
struct RulerColors {
    double fill, line, label;
};

// The order of the tests matters: 0x20000 wins when bit 1 is set as well.
RulerColors ColorsOf(uint32_t state) {
    if (state & 0x20000) return {0.6, 0.0, 0.0};
    if (state & 1) return {0.93, 0.5, 0.2};
    return {0.94, 0.7, 0.6};
}

// The leading space keeps the number clear of the tick line it starts on. %g drops trailing zeros,
// so 2.50 becomes " 2.5".
std::string Label(double distance) {
    char text[32];
    std::snprintf(text, sizeof text, " %g", distance);
    return text;
}

// Font and string are released separately, so one is not leaked when the other could not be made.
// The text matrix goes back to identity so that later text in this context does not inherit the
// flip or turn.
void DrawLabel(GfxContext* ctx, const std::string& text, double x, double y, const GfxMatrix& matrix, double gray,
               const char* fontName) {
    TextFont* font = TextFontCreate(fontName, 9);
    TextAttrString* string = TextAttrStringCreate(text);
    if (font && string) {
        TextAttrStringSetFont(string, 0, TextAttrStringGetLength(string), font);
        TextAttrStringSetColor(string, 0, TextAttrStringGetLength(string), TextColor{gray, gray, gray, 1});
        if (TextLine* line = TextLineCreate(string)) {
            TextSetMatrix(ctx, matrix);
            TextSetPosition(ctx, x, y);
            TextLineDraw(line, ctx);
            TextLineRelease(line);
            TextSetMatrix(ctx, GfxMatrix{});
        }
    }
    if (string) TextAttrStringRelease(string);
    if (font) TextFontRelease(font);
}

void DrawStrip(GfxContext* ctx, const RulerView& v, const GfxRect& strip, bool horizontal, const RulerStep& step) {
    RulerColors colors = ColorsOf(v.state);
    GfxSaveGState(ctx);
    GfxSetGrayFillColor(ctx, colors.fill, 1);
    GfxFillRect(ctx, strip);
    GfxClipToRect(ctx, strip);
    // Without a usable step the strip is still filled, just left without ticks.
    if (step.spacing > 0) {
        double z = v.zoomPercent / 100.0;
        double zero, pageLow, pageHigh, low, high;
        if (horizontal) {
            // The page's origin lies at the view's corner, so the zero point is offset from there
            // by its scaled page distance. With frame 20, view 10, page 0, zero point 50 and zoom
            // 200 it falls at 20 + 10 + 50 * 2 = 130.
            zero = v.frame.x + v.view.x + (v.zero.x - v.page.x) * z;
            pageLow = v.frame.x + v.view.x;
            pageHigh = pageLow + v.view.w;
            low = strip.x;
            high = strip.x + strip.w;
        } else {
            zero = v.frame.y + v.view.y + (v.zero.y - v.page.y) * z;
            pageLow = v.frame.y + v.view.y;
            pageHigh = pageLow + v.view.h;
            low = strip.y;
            high = strip.y + strip.h;
        }
        GfxSetGrayStrokeColor(ctx, colors.line, 1);
        GfxSetLineWidth(ctx, 1);
        // The strip's side next to the frame; ticks grow outward from it, and a major of length 15
        // crosses the whole strip.
        double edge = horizontal ? strip.y + 15 : strip.x + 15;
        GfxBeginPath(ctx);
        std::vector<RulerTick> ticks = RulerTicks(zero, low, high, pageLow, pageHigh, step);
        for (const RulerTick& t : ticks) {
            // Tick positions are whole numbers, so the half puts a line of width 1 over one unit
            // column instead of across two.
            double p = t.position + 0.5;
            if (horizontal) {
                GfxMoveToPoint(ctx, p, edge - t.length);
                GfxAddLineToPoint(ctx, p, edge);
            } else {
                GfxMoveToPoint(ctx, edge - t.length, p);
                GfxAddLineToPoint(ctx, edge, p);
            }
        }
        GfxStrokePath(ctx);
        for (const RulerTick& t : ticks) {
            if (t.label.empty()) continue;
            double p = t.position + 0.5;
            // The horizontal matrix flips y to keep text upright where y grows downward; the
            // vertical one also turns it, so that labels read upward along the strip.
            if (horizontal)
                DrawLabel(ctx, t.label, p, edge - 6, GfxMatrix{1, 0, 0, -1, 0, 0}, colors.label, "Geneva");
            else
                DrawLabel(ctx, t.label, edge - 6, p, GfxMatrix{0, -1, -1, 0, 0, 0}, colors.label, "Geneva");
        }
    }
    GfxRestoreGState(ctx);
}

} // namespace

// The strip is 15 thick but starts 16 out, which leaves one unit for the separating line that
// RulerDrawStrips strokes at 0.5 outside the frame.
GfxRect RulerHorizontalRect(const GfxRect& f) {
    return {f.x, f.y - 16, f.w + 15, 15};
}

GfxRect RulerVerticalRect(const GfxRect& f) {
    return {f.x - 16, f.y, 15, f.h};
}

GfxRect RulerCornerRect(const GfxRect& f) {
    return {f.x - 16, f.y - 16, 15, 15};
}

RulerStep RulerStepFor(const UnitRecord* unit, float zoomPercent) {
    RulerStep step;
    double z = zoomPercent / 100.0;
    if (!unit || !(z > 0)) return step;
    step.spacing = unit->stepUnits * z;
    step.value = unit->step;
    step.subdivisions = unit->subdivisions > 0 ? unit->subdivisions : 8;
    // Written as a negated comparison to catch NaN too. A spacing of 0 would double forever in the
    // loop below.
    if (!(step.spacing > 0)) return RulerStep{};
    // Majors stay at least 40 apart, and the labelled value doubles along with the spacing. A
    // spacing of 15 with value 1 goes to 30 and then 60, with value 4.
    while (step.spacing < 40) {
        step.spacing *= 2;
        step.value *= 2;
    }
    return step;
}

// The index i counts subdivisions from the zero point. With spacing 40 and 8 subdivisions, i = 3
// lies 15 away with length 4, i = 4 lies 20 away with length 6, and i = 8 lies 40 away as a
// labelled major.
std::vector<RulerTick> RulerTicks(double zero, double stripLow, double stripHigh, double pageLow, double pageHigh,
                                  const RulerStep& step) {
    std::vector<RulerTick> ticks;
    if (!(step.spacing > 0)) return ticks;
    int n = step.subdivisions;
    auto add = [&](int i, double p, bool goingBack) {
        RulerTick t{p, 4, {}};
        if (i % n == 0) {
            // Majors only inside the strip.
            if (goingBack ? p >= stripHigh : p <= stripLow) return;
            t.length = 15;
            // Labels count the distance from zero without a sign on both sides. The integer
            // division is exact here, since i is a multiple of n: i = -16 with n = 8 and value 5
            // gives 10.
            t.label = Label(std::abs(i) / n * step.value);
        } else if (n % 2 == 0 && i % (n / 2) == 0) {
            t.length = 6;
        }
        ticks.push_back(t);
    };
    // Reaches one spacing before the strip, so that a major lying just outside can still show the
    // part of its label that runs in; the strip's clip cuts the rest.
    double backLimit = std::max(stripLow - step.spacing, pageLow);
    for (int i = 0;; --i) {
        // Each position is computed from the zero point and then rounded, so rounding errors do
        // not add up. A subdivision of 5.625 gives offsets 6, 11, 17 from a zero at 0.
        double p = std::rint(zero + i * step.spacing / n);
        if (p < backLimit || ticks.size() > 100000) break;
        add(i, p, true);
    }
    double forwardLimit = std::min(stripHigh, pageHigh + 1);
    // Starts at 1 because the backward walk has already handled the zero tick.
    for (int i = 1;; ++i) {
        double p = std::rint(zero + i * step.spacing / n);
        if (p > forwardLimit || ticks.size() > 100000) break;
        add(i, p, false);
    }
    return ticks;
}

// Bit 1 of which asks for the horizontal strip and bit 2 for the vertical one; the two separating
// lines are drawn in either case.
void RulerDrawStrips(GfxContext* ctx, const RulerView& v, int which) {
    if (!ctx) return;
    RulerStep step = RulerStepFor(v.unit, v.zoomPercent);
    GfxSaveGState(ctx);
    GfxSetGrayStrokeColor(ctx, ColorsOf(v.state).line, 1);
    GfxSetLineWidth(ctx, 1);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, v.frame.x - 16, v.frame.y - 0.5);
    GfxAddLineToPoint(ctx, v.frame.x + v.frame.w + 15, v.frame.y - 0.5);
    GfxMoveToPoint(ctx, v.frame.x - 0.5, v.frame.y - 16);
    GfxAddLineToPoint(ctx, v.frame.x - 0.5, v.frame.y + v.frame.h);
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
    if (which & 1) DrawStrip(ctx, v, RulerHorizontalRect(v.frame), true, step);
    if (which & 2) DrawStrip(ctx, v, RulerVerticalRect(v.frame), false, step);
}

void RulerDrawCorner(GfxContext* ctx, const RulerView& v) {
    if (!ctx) return;
    GfxRect corner = RulerCornerRect(v.frame);
    RulerColors colors = ColorsOf(v.state);
    GfxSaveGState(ctx);
    GfxSetGrayFillColor(ctx, colors.fill, 1);
    GfxFillRect(ctx, corner);
    GfxClipToRect(ctx, corner);
    std::string name = "pt";
    // The unit name is stored with its length in the first byte: 2, 'm', 'm' gives "mm". An empty
    // name or one longer than 3 leaves "pt".
    if (v.unit && v.unit->name[0] > 0 && v.unit->name[0] <= 3)
        name.assign(reinterpret_cast<const char*>(v.unit->name + 1), v.unit->name[0]);
    DrawLabel(ctx, name, corner.x + 2, corner.y + 11, GfxMatrix{1, 0, 0, -1, 0, 0}, colors.label, "Monaco");
    GfxRestoreGState(ctx);
}

// Also serves as the hit test of RulerMouseDown, so 0 must keep meaning "not on the corner". The
// right and bottom edges do not belong to the square.
int32_t RulerCornerCursor(int32_t windowKind, bool hasRecord, bool rulersShown, const GfxRect& frame, double x,
                          double y) {
    if (windowKind != kWindowSchematic || !hasRecord || !rulersShown) return 0;
    GfxRect c = RulerCornerRect(frame);
    return (c.x <= x && x < c.x + c.w && c.y <= y && y < c.y + c.h) ? 32 : 0;
}

// Takes a point relative to the frame and stores it with the frame's origin added; false tells the
// caller that the mark has not moved.
bool RulerTrackPoint(GraphicWindowRecord* w, const GfxRect& frame, float x, float y) {
    if (!w) return false;
    FloatPoint p{float(x + frame.x), float(y + frame.y)};
    if (p.x == w->rulerMark.x && p.y == w->rulerMark.y) return false;
    w->rulerMark = p;
    return true;
}

void RulerShiftMark(GraphicWindowRecord* w, float dx, float dy) {
    if (!w) return;
    w->rulerMark.x += dx;
    w->rulerMark.y += dy;
}

// The point comes in page coordinates and is mapped on a local copy, so the caller's point stays
// in page units. Clearing the frame first removes the previous cross-hair.
void RulerDrawCrossHair(GraphicWindowRecord* w, const GfxRect& frame, FloatPoint point) {
    if (!w || !w->overlay || !w->graphic) return;
    GraphicRecord* g = w->graphic;
    if (g->page.w > 0 && g->page.h > 0 && g->view.w > 0 && g->view.h > 0) PointMapRect(point, g->page, g->view);
    double x = frame.x + std::round(point.x) + 0.5, y = frame.y + std::round(point.y) + 0.5;
    OverlayClearRect(w->overlay, frame);
    GfxContext* ctx = OverlayBeginDraw(w->overlay);
    if (!ctx) return;
    GfxSetStrokeColor(ctx, GfxColor{0, 0, 1, 0.5});
    GfxSetLineWidth(ctx, 1);
    GfxMoveToPoint(ctx, x, frame.y);
    GfxAddLineToPoint(ctx, x, frame.y + frame.h);
    GfxMoveToPoint(ctx, frame.x, y);
    GfxAddLineToPoint(ctx, frame.x + frame.w, y);
    GfxStrokePath(ctx);
    OverlayEndDraw(w->overlay, ctx);
}

// Drags the zero point from the corner square: a cross-hair follows the mouse in snap steps inside the page view
// and goes back to the zero point outside it; the point at release becomes the new zero point.
void RulerDragZero(GraphicWindowRecord* w, const GfxRect& frame) {
    // Neither w nor its graphic is tested here; RulerMouseDown does that before the call.
    GraphicRecord* g = w->graphic;
    const UnitRecord* unit = g->unitRecord;
    // Two subdivisions make one snap step: 40 units in 8 subdivisions give 10.
    float step = unit && unit->subdivisions ? 2 * unit->stepUnits / unit->subdivisions : 40;
    FloatPoint zero = g->null, point = zero;
    RulerDrawCrossHair(w, frame, point);
    // The bound ends the tracking even if no mouse-up is ever reported.
    for (int guard = 0; guard < 1 << 20; ++guard) {
        GfxPoint where;
        WinTrackResult r = WinTrackMouse(w->pageView, &where, 0.05);
        if (r != WinTrackTimedOut) {
            FloatPoint before = point;
            bool inside = where.x >= 0 && where.y >= 0 && where.x < frame.w && where.y < frame.h;
            if (inside) {
                FloatPoint p{float(where.x), float(where.y)};
                if (g->view.w > 0 && g->view.h > 0) PointMapRect(p, g->view, g->page);
                PointClampToRect(p, g->draw.x, g->draw.y, g->draw.w, g->draw.h);
                // What gets snapped is the move from the present point, not the position, so the
                // steps count from the old zero point instead of a fixed page grid.
                point.x += GeoSnap(p.x - point.x, step);
                point.y += GeoSnap(p.y - point.y, step);
            } else {
                // Releasing outside therefore cancels the drag, as the comparison at the end then
                // finds nothing to store.
                point = zero;
            }
            if (point.x != before.x || point.y != before.y) RulerDrawCrossHair(w, frame, point);
        }
        // Tested only after the position was handled, so the place of the release itself still
        // counts.
        if (r == WinTrackMouseUp) break;
    }
    if (w->overlay) OverlayClearRect(w->overlay, frame);
    if (point.x != zero.x || point.y != zero.y) g->null = point;
}

// True means the click was used up here. A double click sets the zero point through
// GraphicSetZeroFromPfad and starts no drag.
bool RulerMouseDown(GraphicWindowRecord* w, bool rulersShown, const GfxRect& frame, double x, double y,
                    int32_t clickCount) {
    if (!w || !w->graphic || WindowRecordKind(&w->head) != kWindowSchematic) return false;
    if (!RulerCornerCursor(kWindowSchematic, true, rulersShown, frame, x, y)) return false;
    if (clickCount >= 2) {
        GraphicSetZeroFromPfad(w->graphic);
        return true;
    }
    RulerDragZero(w, frame);
    return true;
}
