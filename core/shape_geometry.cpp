// Shape geometry: colour words, segment tests for wire tracing, rotated rects, handle points and corner resizing.
#include "core/shape_geometry.h"

#include "core/geometry.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/palette.h"
#include "core/pen_state.h"
#include "core/system_helpers.h"
#include "platform/win.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Zero gives 0, not 1, so a side of length 0 stays 0 in the resizing functions that multiply by
// this.
float Sign(float v) {
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

// Cosine and sine of an angle in degrees, taken in 64-bit arithmetic and kept as floats; exact for angle 0.
void CosSin(float degrees, float& c, float& s) {
    if (degrees == 0) {
        c = 1;
        s = 0;
        return;
    }
    double radians = GeoDegToRad(degrees);
    c = float(std::cos(radians));
    s = float(std::sin(radians));
}

// Multiplying by 257 repeats the byte in both halves, so the full range is reached: 0x80 becomes
// 0x8080 and 0xFF becomes 0xFFFF.
uint16_t Channel16(uint32_t colour, int shift) {
    return uint16_t(((colour >> shift) & 0xFF) * 257);
}
} // namespace

// The channels come from bits 16, 8 and 0 upwards; the top byte of the colour word is ignored.
void ColorToRGB16(RGBColor16& out, uint32_t colour) {
    out = {Channel16(colour, 16), Channel16(colour, 8), Channel16(colour, 0)};
}

// The margin of 3 gives a level or upright segment an area. Without it the strict test in
// BoundsContainsPoint could never succeed: (10, 20) to (50, 20) becomes 7..53 by 17..23.
void SegmentHitRect(FloatBounds& out, const FloatPoint& p0, const FloatPoint& p1) {
    out = {std::min(p0.x, p1.x) - 3, std::min(p0.y, p1.y) - 3, std::max(p0.x, p1.x) + 3, std::max(p0.y, p1.y) + 3};
}

// Points on an edge count as outside.
bool BoundsContainsPoint(const FloatBounds& b, const FloatPoint& p) {
    return b.left < p.x && p.x < b.right && b.top < p.y && p.y < b.bottom;
}

// Rects that merely touch along an edge do not overlap.
bool BoundsOverlapShortRect(const FloatBounds& b, const QDRect& r) {
    return b.right > r.left && r.right > b.left && r.bottom > b.top && b.bottom > r.top;
}

bool LineCrossesRect(const FloatBounds& b, float x1, float y1, float x2, float y2) {
    if (x1 == x2) {
        if (!(b.left < x1 && x2 < b.right)) return false;
        // With top 10 and bottom 20, a line from y 5 to 25 gives false != true, a crossing, while
        // 5 to 15 gives true != true, none. Going from 15 to 5 does count, so the order of the
        // ends matters.
        return (y2 < b.bottom) != (y1 < b.top);
    }
    if (y1 == y2) {
        if (!(b.top < y1 && y2 < b.bottom)) return false;
        return (x2 < b.right) != (x1 < b.left);
    }
    return false;
}

int32_t SegmentSideCode(const FloatPoint& p0, const FloatPoint& p1, float x1, float y1, float x2, float y2) {
    if (p0.x == p1.x) {
        bool down = p1.y > p0.y;
        bool up = y1 > y2;
        // Opposite directions give 0. A segment going down and a line from (5, 2) to (9, 8) both
        // run downwards, and as the line also goes right the code is 8.
        if (down == up) return 0;
        return x2 > x1 ? 8 : 2;
    }
    if (p0.y == p1.y) {
        bool right = p1.x > p0.x;
        bool left = x1 > x2;
        if (right == left) return 0;
        return y2 <= y1 ? 4 : 1;
    }
    // A slanted segment has no single side, so all four side bits are set.
    return 15;
}

int32_t SegmentSideCode(const FloatPoint& p0, const FloatPoint& p1, const uint8_t* lineItem) {
    FloatPoint a = ItemPointAt(lineItem, 0), b = ItemPointAt(lineItem, 1);
    return SegmentSideCode(p0, p1, a.x, a.y, b.x, b.y);
}

void BoundsOfPoints(FloatBounds& out, const FloatPoint* points, int32_t n) {
    // Without points the result stays kEmptyBounds. The first point replaces it outright, so the
    // empty value never enters a minimum or maximum.
    out = kEmptyBounds;
    for (int32_t i = 0; i < n; ++i) {
        out.left = i == 0 ? points[i].x : std::min(out.left, points[i].x);
        out.top = i == 0 ? points[i].y : std::min(out.top, points[i].y);
        out.right = i == 0 ? points[i].x : std::max(out.right, points[i].x);
        out.bottom = i == 0 ? points[i].y : std::max(out.bottom, points[i].y);
    }
}

// The corners run around the outline, not row by row. The rect's own x, y is the pivot, so the
// first corner stays in place when the rect is turned.
void RectGetCorners(const FloatRect& r, FloatPoint out[4], float degrees) {
    out[0] = {r.x, r.y};
    out[1] = {r.x + r.w, r.y};
    out[2] = {r.x + r.w, r.y + r.h};
    out[3] = {r.x, r.y + r.h};
    if (degrees != 0) PointsRotate(out, r.x, r.y, degrees, 4);
}

void RectRotatedBounds(FloatBounds& out, const FloatRect& r, float degrees) {
    if (degrees == 0) {
        RectUnrotatedBounds(out, r);
        return;
    }
    FloatPoint corners[4];
    RectGetCorners(r, corners, degrees);
    BoundsOfPoints(out, corners, 4);
}

void RectNormalizeRotated(FloatRect& r, float degrees) {
    if (degrees == 0) {
        RectNormalize(r);
        return;
    }
    float c, s;
    CosSin(degrees, c, s);
    // Moves the origin to the other end of a negative side along the turned axis, so the same area
    // stays covered. At 90 degrees a width of -10 lowers y by 10 and becomes 10; the height axis
    // is (-s, c).
    if (r.w < 0) {
        r.x += c * r.w;
        r.y += s * r.w;
        r.w = -r.w;
    }
    if (r.h < 0) {
        r.x -= s * r.h;
        r.y += c * r.h;
        r.h = -r.h;
    }
}

double GeoSnapAngle15(double degrees) {
    // trunc rounds towards zero, so the half step is added away from zero: 22 gives 15, 22.5 gives
    // 30 and -22.5 gives -30.
    double shifted = degrees < 0 ? degrees - 7.5 : degrees + 7.5;
    return 15.0 * std::trunc(shifted / 15.0);
}

float GeoAngle15(double dx, double dy, bool snap15) {
    double a = GeoVectorAngle(dx, dy);
    // Snapping comes before fmod because it can reach a full turn: 355 snaps to 360, which then
    // becomes 0. fmod keeps the sign of its argument.
    if (snap15) a = GeoSnapAngle15(a);
    return float(std::fmod(a, 360.0));
}

// The longer side sets the size and each side keeps its sign, so a drag keeps its direction: -30
// by 20 becomes -30 by 30.
void RectMakeSquare(FloatRect& r) {
    if (std::fabs(r.h) > std::fabs(r.w))
        r.w = std::fabs(r.h) * Sign(r.w);
    else
        r.h = std::fabs(r.w) * Sign(r.h);
}

void RectKeepAspect(FloatRect& r, const FloatPoint* aspect) {
    // An aspect without size gives no proportion to keep.
    if (aspect == nullptr || aspect->x == 0 || aspect->y == 0) return;
    // Unlike RectMakeSquare, the shorter side is kept and the longer one recomputed. With aspect
    // 2:1, 30 by 40 becomes 30 by 15, and 50 by 20 becomes 40 by 20.
    if (std::fabs(r.h) > std::fabs(r.w))
        r.h = aspect->y * std::fabs(r.w) / aspect->x * Sign(r.h);
    else
        r.w = aspect->x * std::fabs(r.h) / aspect->y * Sign(r.w);
}

void ResizeByHandle(FloatRect& r, const FloatPoint& p, float degrees, const FloatPoint* aspect, uint32_t code) {
    // The low four bits name the handle and higher bits carry options. Anything but the four
    // corner codes leaves the rect unchanged.
    uint32_t handle = code & 15;
    if (handle != 3 && handle != 6 && handle != 9 && handle != 12) return;
    float c, s;
    CosSin(degrees, c, s);
    auto rotate = [c, s](float u, float v) { return FloatPoint{c * u - s * v, s * u + c * v}; };
    // The corner opposite the handle, in the rect's own axes, and where it lies.
    bool leftHandle = handle == 3 || handle == 9;
    // Together the two tests make 3 top left, 6 top right, 9 bottom left and 12 bottom right, in
    // the rect's own axes.
    bool topHandle = handle == 3 || handle == 6;
    float fx = leftHandle ? r.w : 0, fy = topHandle ? r.h : 0;
    FloatPoint offset = rotate(fx, fy);
    FloatPoint fixed = {r.x + offset.x, r.y + offset.y};
    // The dragged point along the rect's axes, seen from the fixed corner.
    float dx = p.x - fixed.x, dy = p.y - fixed.y;
    // This is the inverse of `rotate`, turning the drag back into the rect's axes.
    float u = c * dx + s * dy, v = -s * dx + c * dy;
    // From the fixed corner a left or top handle lies in the negative direction, hence the sign
    // change. Dragging past that corner leaves a negative size, which is not normalized here.
    r.w = leftHandle ? -u : u;
    r.h = topHandle ? -v : v;
    // The square option takes precedence over an aspect.
    if (code & kHandleSquare)
        RectMakeSquare(r);
    else if (aspect != nullptr)
        RectKeepAspect(r, aspect);
    // The origin is derived last, from the final size, so that the opposite corner stays put. For
    // 100 by 50 at (0, 0), dragging handle 3 to (20, 10) gives 80 by 40 at (20, 10); with the
    // square option it gives 80 by 80 at (20, -30).
    FloatPoint back = rotate(leftHandle ? r.w : 0, topHandle ? r.h : 0);
    r.x = fixed.x - back.x;
    r.y = fixed.y - back.y;
}

// The depth is not limited, so an unmatched closing step can take it below zero.
int32_t GroupNestingStep(uint8_t code, int32_t depth) {
    if (code == 123 || code == 124) return depth - 1;
    if (code == 131 || code == 132) return depth + 1;
    return depth;
}

void ItemGetPoint(const uint8_t* item, FloatPoint& out) {
    out = ItemPointAt(item, 0);
}

void GraphicClearStatusBits(GraphicRecord* g, uint32_t mask) {
    int32_t n = ObjIndexCount(g);
    // Entries count from 1, and an index without an entry is skipped.
    for (int32_t i = 1; i <= n; ++i)
        if (ObjectEntry* entry = ObjIndexEntry(g, i)) entry->status &= ~mask;
}

void GraphicClearMarks(GraphicRecord* g, uint32_t mask) {
    GraphicClearStatusBits(g, mask);
}

void GraphicResetDuplicateOffset(GraphicRecord* g) {
    g->dupOffset = {0, 0};
}

void GraphicAddDuplicateOffset(GraphicRecord* g, float dx, float dy) {
    g->dupOffset.x += dx;
    g->dupOffset.y += dy;
}

void GraphicUpdateDuplicateOffset(GraphicRecord* g, const FloatBounds& selection) {
    FloatPoint& d = g->dupOffset;
    // An offset of (0, 0) means that no duplicate offset is set yet, so
    // GraphicResetDuplicateOffset makes the next call start again from (20, 20).
    if (d.x == 0 && d.y == 0) {
        d = {20, 20};
        g->kind |= kGraphicDuplicateStarted | kGraphicDuplicateMoved;
    }
    const FloatRect& frame = g->draw;
    // Each axis turns back by itself when the shifted selection would leave the frame, and
    // otherwise keeps its offset. With a frame of 0..500 and a right edge at 490, an offset of 20
    // reaches 510 and becomes -20.
    if (std::rint(selection.left + d.x) < frame.x)
        d.x = 20;
    else if (std::rint(selection.right + d.x) > frame.x + frame.w)
        d.x = -20;
    if (std::rint(selection.top + d.y) < frame.y)
        d.y = 20;
    else if (std::rint(selection.bottom + d.y) > frame.y + frame.h)
        d.y = -20;
}

void GraphicTrackNesting(GraphicRecord* g, const uint8_t* item) {
    uint16_t code;
    // Copying the two bytes avoids any need for the item to be aligned. The depth is a running
    // sum, so passing an item twice counts it twice.
    std::memcpy(&code, item, 2);
    g->nesting = GroupNestingStep(uint8_t(code & 0xFF), g->nesting);
}

// The edge roundings of object bounds, kept inside the 16-bit range that index entries store (NaN gives 0).
static int16_t ShortBelow(float v) {
    if (!(v == v)) return 0;
    // The inner clamp keeps the float small enough to convert to an integer, and the outer one
    // fits it to 16 bits: 100000 becomes 40000, then 32767.
    return int16_t(std::clamp(FloatToIntBelow(std::clamp(v, -40000.0f, 40000.0f)), -32768, 32767));
}

static int16_t ShortAbove(float v) {
    if (!(v == v)) return 0;
    return int16_t(std::clamp(FloatToIntAbove(std::clamp(v, -40000.0f, 40000.0f)), -32768, 32767));
}

void RectToShortRect(QDRect& out, const FloatRect& r, float degrees) {
    if (degrees == 0) {
        // Negative sizes are put in order here; in the turned case the minimum and maximum over
        // the corners do that.
        float left = r.w > 0 ? r.x : r.x + r.w, right = r.w > 0 ? r.x + r.w : r.x;
        float top = r.h > 0 ? r.y : r.y + r.h, bottom = r.h > 0 ? r.y + r.h : r.y;
        // QDRect is filled top, left, bottom, right, whereas FloatBounds begins with left.
        out = {ShortBelow(top), ShortBelow(left), ShortAbove(bottom), ShortAbove(right)};
        return;
    }
    FloatBounds b;
    RectRotatedBounds(b, r, degrees);
    out = {ShortBelow(b.top), ShortBelow(b.left), ShortAbove(b.bottom), ShortAbove(b.right)};
}

uint32_t PaletteColorAt(int32_t number, int32_t paletteId) {
    // Numbers count from 1, while PaletteGetColor takes an index from 0. A failed lookup returns
    // 0, which looks the same as a colour word of 0.
    if (number < 1 || number > PaletteGetCount(paletteId)) return 0;
    ColorPalette* table = PaletteCreate(paletteId);
    if (table == nullptr) return 0;
    uint32_t colour = PaletteGetColor(table, number - 1, paletteId);
    // The table is created and released within each call, so the colour must be read before this.
    PaletteDispose(table);
    return colour;
}

FloatRect GraphicEntryInvalRect(const GraphicRecord* g, const QDRect& b) {
    const AffineMatrix& m = g->matrix;
    // The margin of 16 is added after scaling, so it is the same at every zoom. At scale 1 without
    // a shift, 100..150 becomes 84..166.
    return {b.left * m.a + m.tx - 16, b.top * m.d + m.ty - 16, (b.right - b.left) * m.a + 32,
            (b.bottom - b.top) * m.d + 32};
}

FloatRect GraphicBoundsInvalRect(const GraphicRecord* g, float x1, float y1, float x2, float y2) {
    const AffineMatrix& m = g->matrix;
    // Expects x1 <= x2 and y1 <= y2, since a reversed pair would shrink the area. At scale 2
    // without a shift, 10..30 gives x 12 and width 56, which is 20..60 with 8 on each side.
    return {m.a * x1 + m.tx - 8, m.d * y1 + m.ty - 8, (x2 - x1) * m.a + 16, (y2 - y1) * m.d + 16};
}

void WindowInvalContentRect(Win* window, FloatRect rect) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    // The record's own content view is preferred, with the window's as fallback; if neither is
    // found, nothing is redrawn.
    View* content = w && w->contentView ? w->contentView : (window ? WinGetContentView(window) : nullptr);
    if (content != nullptr) ViewInvalRect(content, GfxRect{rect.x, rect.y, rect.w, rect.h});
}

void WindowInvalPageView(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (w != nullptr && w->pageView != nullptr) ViewInvalidate(w->pageView);
}

void GraphicInvalFrame(const GraphicRecord* g) {
    if (g != nullptr && g->window != nullptr) GraphicInvalRect(g, g->view);
}

void GraphicInvalEntry(const GraphicRecord* g, const ObjectEntry* entry) {
    if (g != nullptr && g->window != nullptr && entry != nullptr)
        GraphicInvalRect(g, GraphicEntryInvalRect(g, QDRect{entry->top, entry->left, entry->bottom, entry->right}));
}

void GraphicInvalBounds(const GraphicRecord* g, float x1, float y1, float x2, float y2) {
    if (g != nullptr && g->window != nullptr) GraphicInvalRect(g, GraphicBoundsInvalRect(g, x1, y1, x2, y2));
}

void GraphicWindowRefreshWatermark(const GraphicWindowRecord* w) {
    if (w != nullptr && (w->option & kModePdfWatermark)) GraphicInvalFrame(w->graphic);
}
