// Geometry library: angles, vectors, affine matrices, rect helpers, arrow sizes and snapping.
#include "core/geometry.h"

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/pen_state.h"
#include "core/system_helpers.h"
#include "platform/win.h"

#include <algorithm>
#include <cmath>

namespace {
// Does the plane arithmetic for drawing: directions and lengths in double, points, rects and
// matrices in float. Every matrix mapping goes through MatrixApply, so the element layout is
// interpreted there and in MatrixMapRect. The pen and snapping helpers near the end also read the
// global Pen and DrawMode, so their results change with the current tool settings. The insertion
// point is found in steps: the page view's area, the centre of its visible part, then the snap to
// the grid.
constexpr double kDegToRad = 0.017453292519943;
constexpr double kRadToDeg = 57.29577951308233;
constexpr double kPi = 3.14159265359;
constexpr double kHalfPi = 1.570796326795;
} // namespace

double GeoDegToRad(double degrees) {
    return degrees * kDegToRad;
}

double GeoRadToDeg(double radians) {
    return radians * kRadToDeg;
}

double GeoHypot(double dx, double dy) {
    // Vectors along an axis return their length directly, without the rounding of a square and
    // root.
    if (dy == 0) return std::fabs(dx);
    if (dx == 0) return std::fabs(dy);
    return std::sqrt(dx * dx + dy * dy);
}

// The arc tangent covers only the right half plane, so 180 is added when dx is negative: (-1, 1)
// gives -45 + 180 = 135 and (-1, -1) gives 225. To the right and upwards the result stays
// negative: (1, -1) gives -45.
double GeoVectorAngle(double dx, double dy) {
    // The two axis tests come first so that the division never sees a zero dx; the zero vector
    // ends here with 0.
    if (dy == 0) return dx < 0 ? 180.0 : 0.0;
    if (dx == 0) return dy < 0 ? 270.0 : 90.0;
    double a = std::atan(dy / dx) * kRadToDeg;
    if (dx < 0) return std::fmod(a + 180.0, 360.0);
    return a;
}

double GeoVectorAngleRad(double dx, double dy) {
    if (dy == 0) return dx < 0 ? kPi : 0.0;
    // Straight up is -pi/2 here, while GeoVectorAngle gives 270 degrees for the same vector.
    if (dx == 0) return dy < 0 ? -kHalfPi : kHalfPi;
    double a = std::atan(dy / dx);
    return dx < 0 ? a + kPi : a;
}

void GeoPolarPoint(FloatPoint& out, double radius, double radians) {
    out.x = float(radius * std::cos(radians));
    out.y = float(radius * std::sin(radians));
}

// For (3, 4) and length 10 it writes (6, 8) and returns 5. A negative length reverses the
// direction.
double GeoVectorOfLength(FloatPoint& out, double dx, double dy, double length) {
    // The zero vector is caught here too: it is treated as pointing right and returns 0, so the
    // division below has a nonzero length.
    if (dy == 0) {
        out.x = float(dx < 0 ? -length : length);
        out.y = 0;
        return std::fabs(dx);
    }
    if (dx == 0) {
        out.x = 0;
        out.y = float(dy < 0 ? -length : length);
        return std::fabs(dy);
    }
    double n = std::sqrt(dx * dx + dy * dy);
    out.x = float(dx * length / n);
    out.y = float(dy * length / n);
    return n;
}

int MatrixSetIdentity(AffineMatrix& m) {
    m = {1, 0, 0, 1, 0, 0};
    return 0;
}

// A positive angle turns the x axis towards the y axis, which is clockwise on a page whose y grows
// downwards.
int MatrixSetRotation(AffineMatrix& m, float cx, float cy, double degrees) {
    double radians = degrees * kDegToRad;
    float s = float(std::sin(radians));
    float c = float(std::cos(radians));
    m.a = c;
    m.b = s;
    m.c = -s;
    m.d = c;
    // The translation is chosen so that (cx, cy) maps onto itself.
    m.tx = cx - (c * cx - s * cy);
    m.ty = cy - (c * cy + s * cx);
    return 0;
}

// The source must have a nonzero width and height, since both are divisors. Scaling comes first
// and the shift then lands the source origin on the target origin.
int MatrixSetBoxToBox(AffineMatrix& m, const FloatRect& source, const FloatRect& target) {
    m.a = target.w / source.w;
    m.b = 0;
    m.c = 0;
    m.d = target.h / source.h;
    m.tx = target.x - m.a * source.x;
    m.ty = target.y - m.d * source.y;
    return 0;
}

static void MatrixApply(const AffineMatrix& m, FloatPoint& p) {
    if (m.b == 0 && m.c == 0) {
        p.x = m.a * p.x + m.tx;
        p.y = m.d * p.y + m.ty;
        return;
    }
    // The old x is kept because the new y still needs it after p.x has been overwritten.
    float x = p.x;
    p.x = m.a * x + m.c * p.y + m.tx;
    p.y = m.b * x + m.d * p.y + m.ty;
}

int MatrixMapPoint(const AffineMatrix& m, FloatPoint& p) {
    MatrixApply(m, p);
    return 0;
}

int MatrixMapPoints(const AffineMatrix& m, FloatPoint* points, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        MatrixApply(m, points[i]);
    return 0;
}

// The size is mapped without the translation. Under a turn of 90 degrees, w 10 and h 5 become
// about -5 and 10, so callers that need a positive size call RectNormalize afterwards.
int MatrixMapRect(const AffineMatrix& m, FloatRect& r) {
    FloatPoint origin = {r.x, r.y};
    MatrixApply(m, origin);
    float w = r.w;
    float h = r.h;
    if (m.b == 0 && m.c == 0) {
        r.w = m.a * w;
        r.h = m.d * h;
    } else {
        r.w = m.a * w + m.c * h;
        r.h = m.b * w + m.d * h;
    }
    r.x = origin.x;
    r.y = origin.y;
    return 0;
}

int PointsRotate(FloatPoint* points, float cx, float cy, double degrees, int32_t n) {
    AffineMatrix m;
    MatrixSetRotation(m, cx, cy, degrees);
    return MatrixMapPoints(m, points, n);
}

// Scales about the coordinate origin, so the rect moves as well as grows.
void RectScale(FloatRect& r, float s) {
    r.x *= s;
    r.y *= s;
    r.w *= s;
    r.h *= s;
}

void RectNormalize(FloatRect& r) {
    if (r.w < 0) {
        // The origin moves before the sign flips: x 10 with w -4 becomes x 6 with w 4.
        r.x += r.w;
        r.w = -r.w;
    }
    if (r.h < 0) {
        r.y += r.h;
        r.h = -r.h;
    }
}

// Exact comparison without tolerance; rects that went through different arithmetic can differ in
// the last bit.
bool RectEqual(FloatRect a, FloatRect b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Code 0x35 gives 3 * 5 = 15. If either factor is zero there is no length, and the high byte is
// ignored.
int32_t PenArrowLength(uint16_t code) {
    return ((code >> 4) & 15) * (code & 15);
}

float PenArrowReach(float width, uint16_t code) {
    // Lines thinner than 0.5 count as 0.5, so arrowheads on hairlines keep some reach.
    return float(code & 15) * std::max(0.5f, width);
}

float GeoSnap(float v, float step) {
    // A zero or non-finite step would make the division below meaningless.
    if (step == 0 || !std::isfinite(step)) return v;
    double half = double(step) / 2.0;
    // Half a step is added away from zero before truncating: with step 5, 7 becomes 9.5 and snaps
    // to 5, while 7.5 becomes 10 and snaps to 10, and -7.5 to -10.
    float shifted = float(v < 0 ? double(v) - half : double(v) + half);
    return step * std::trunc(shifted / step);
}

// Snaps the distance from the origin, so the grid passes through it: origin 3, step 10 and value
// 17 give 3 + 10 = 13.
void PointSnapToGrid(const FloatPoint& origin, FloatPoint& p, float step) {
    p.x = origin.x + GeoSnap(p.x - origin.x, step);
    p.y = origin.y + GeoSnap(p.y - origin.y, step);
}

float PenArrowExtent(float width) {
    return std::max(0.75f, width) * float(PenArrowLength(Pen.beginArrow) + PenArrowLength(Pen.endArrow));
}

float PenArrowWidth(float width) {
    uint16_t b = Pen.beginArrow, e = Pen.endArrow;
    // Only three bits of the second factor count for the width, while PenArrowLength uses four:
    // code 0x95 has length 45 but width factor 5.
    int32_t begin = (b & 15) * ((b >> 4) & 7);
    int32_t end = (e & 15) * ((e >> 4) & 7);
    return width * float(std::max(begin, end));
}

float GraphicSnapValue(const GraphicRecord* g, float v) {
    if (g == nullptr || !(DrawMode & kModeSnapGrid)) return v;
    return GeoSnap(v, g->grid);
}

// The record is read on both paths, so g must not be null.
int32_t GraphicVisibleCenterInFrame(const GraphicRecord* g, const FloatRect* pageViewFrame, FloatPoint& out) {
    if (pageViewFrame == nullptr) {
        out = {g->page.w / 2, g->page.h / 2};
        return 0;
    }
    FloatRect visible;
    if (RectIntersect(*pageViewFrame, g->view, visible)) {
        // The overlap is found in view coordinates and has to be converted to the page before its
        // centre is taken.
        RectMapRect(visible, g->view, g->page);
        out = {visible.x + visible.w * 0.5f, visible.y + visible.h * 0.5f};
    } else {
        out = {pageViewFrame->x + pageViewFrame->w * 0.5f, pageViewFrame->y + pageViewFrame->h * 0.5f};
    }
    return -1;
}

void GraphicInsertPointInFrame(const GraphicRecord* g, const FloatRect* pageViewFrame, FloatPoint& out) {
    // The nonzero result tells that a frame was used; half the sheet's size is left unsnapped.
    if (GraphicVisibleCenterInFrame(g, pageViewFrame, out) != 0) PointSnapToGrid(g->null, out, 40);
}

// The page view's area in its own coordinates, when a window with a page view shows the record.
static bool GraphicPageViewArea(const GraphicRecord* g, FloatRect& area) {
    // A null record, a missing window and a window without a page view all lead to false, and area
    // is then left unset, so callers pass a null frame instead.
    GraphicWindowRecord* w = g ? GraphicWindowRecordOf(g->window) : nullptr;
    if (w == nullptr || w->pageView == nullptr) return false;
    GfxRect bounds = ViewGetBounds(w->pageView);
    area = {float(bounds.x), float(bounds.y), float(bounds.w), float(bounds.h)};
    return true;
}

int32_t GraphicVisibleCenter(const GraphicRecord* g, FloatPoint& out) {
    FloatRect area;
    return GraphicVisibleCenterInFrame(g, GraphicPageViewArea(g, area) ? &area : nullptr, out);
}

void GraphicGetInsertPoint(const GraphicRecord* g, FloatPoint& out) {
    FloatRect area;
    GraphicInsertPointInFrame(g, GraphicPageViewArea(g, area) ? &area : nullptr, out);
}
