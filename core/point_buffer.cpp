// Point buffer and shape flattening: rects, ovals, arcs, rounded outlines, quadratic and cubic paths as polylines.
#include "core/point_buffer.h"

#include "core/geometry.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/system_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Turns shapes into straight-line points in one shared buffer and measures, rotates and hit-tests
// the result. A shape writer empties the buffer, then hands a slot from step to step, each step
// storing its points there and returning the next free slot. The count in the buffer, not the
// slot, says how many points were really stored, so the writers return the count. Appending
// functions start at the current count and extend the shape already held. Since the buffer is
// shared, a shape must be read before the next writer starts.
PointBuffer gPointBuffer;

namespace {
// Slightly more than a 64th of kTwoPi: 64 steps come to 6.2832, just past the end, so a full turn
// gets 64 stepped points plus the one stored exactly at its end.
constexpr double kArcStep = 0.098175;             // about pi/32 between ellipse points
constexpr double kFilletStep = 0.098174770424688; // pi/32 between fillet points
constexpr double kTwoPi = 6.28318530718;
constexpr double kHalfPi = 1.570796326795;
constexpr double kPi = 3.14159265359;
// A sixteenth is exact in binary, so repeated adding reaches 1.0 without rounding and the curve
// loops do run their last pass at t = 1.
constexpr float kCurveStep = 0.0625f; // 16 points per curve segment

// The last slot a single-point store may fill: a store at count 2046 is the last one.
bool PolyBufHasRoom(int32_t slot) {
    return gPointBuffer.count < kPointBufferCapacity && slot >= 0 && slot < kPointBufferCapacity;
}

// Returns the next slot, so calls can be nested: the inner call stores first and its result places
// the outer point.
int32_t Put(int32_t slot, float x, float y) {
    return slot + PolyBufAddPoint(slot, x, y);
}
int32_t Put(int32_t slot, const FloatPoint& p) {
    return Put(slot, p.x, p.y);
}
} // namespace

int32_t PolyBufReset() {
    gPointBuffer.count = 0;
    return 0;
}

// The count grows by one per store, even if the slot was filled before. Slot and count therefore
// agree only for writers that begin at PolyBufReset or PolyBufEnd and go up one slot at a time.
// Once the buffer is full the slot runs on while the count stands still.
int32_t PolyBufAddPoint(int32_t slot, float x, float y) {
    if (PolyBufHasRoom(slot)) {
        gPointBuffer.points[slot] = {x, y};
        ++gPointBuffer.count;
    }
    return 1;
}

int32_t PolyBufAppend(int32_t slot, const FloatPoint* points, int32_t n) {
    // The sums are made in 64 bits so that a huge n cannot wrap round and pass the tests. A null
    // list is accepted only with n = 0.
    if (n < 0 || int64_t(gPointBuffer.count) + n > kPointBufferCapacity - 1 || slot < 0 ||
        int64_t(slot) + n > kPointBufferCapacity || (n > 0 && points == nullptr))
        return 0;
    // The source may overlap the target, for example when points of the buffer itself are appended
    // again, which memcpy would not allow.
    if (n > 0) std::memmove(gPointBuffer.points + slot, points, size_t(n) * sizeof(FloatPoint));
    gPointBuffer.count += n;
    return n;
}

void PolyBufRotate(float cx, float cy, double degrees) {
    AffineMatrix m;
    MatrixSetRotation(m, cx, cy, degrees);
    MatrixMapPoints(m, gPointBuffer.points, gPointBuffer.count);
}

float PolylineLength(const FloatPoint* points, int32_t n) {
    float length = 0;
    for (int32_t i = 1; i < n; ++i) {
        float dx = points[i].x - points[i - 1].x;
        float dy = points[i].y - points[i - 1].y;
        // Axis-parallel steps need no square root and add their exact length.
        if (dx == 0)
            length += std::fabs(dy);
        else if (dy == 0)
            length += std::fabs(dx);
        else
            length += float(std::sqrt(double(dx) * dx + double(dy) * dy));
    }
    return length;
}

// Only widens the bounds passed in, so several shapes can be gathered one after another; an empty
// buffer leaves them as they were.
void PolyBufUnionBounds(FloatBounds& bounds, float lineWidth) {
    float half = lineWidth / 2;
    for (int32_t i = 0; i < gPointBuffer.count; ++i) {
        const FloatPoint& p = gPointBuffer.points[i];
        bounds.left = std::min(bounds.left, p.x - half);
        bounds.top = std::min(bounds.top, p.y - half);
        bounds.right = std::max(bounds.right, p.x + half);
        bounds.bottom = std::max(bounds.bottom, p.y + half);
    }
}

static bool BoundsHoldStrictly(const FloatBounds& b, const FloatPoint& p) {
    return b.left < p.x && p.x < b.right && b.top < p.y && p.y < b.bottom;
}

// A segment crosses the bounds when its own box overlaps them and it is axis-parallel, or the line through it meets
// one of the four edges strictly between that edge's ends.
static bool SegmentCrossesBounds(const FloatBounds& b, const FloatPoint& p0, const FloatPoint& p1) {
    float x1 = p0.x, y1 = p0.y, x2 = p1.x, y2 = p1.y;
    float minX = std::min(x1, x2), maxX = std::max(x1, x2);
    float minY = std::min(y1, y2), maxY = std::max(y1, y2);
    if (!(maxX > b.left && minX < b.right && maxY > b.top && minY < b.bottom)) return false;
    // An axis-parallel segment fills its own box, so the overlap just found is already the answer.
    // Leaving here also keeps the divisions below from dividing by zero.
    if (x1 == x2 || y1 == y2) return true;
    // Where the line through the segment reaches the height of the top edge. With bounds from 0 to
    // 10 both ways, the segment (-2, 5) to (5, -2) gives (0 - 5) * 7 / -7 - 2 = 3, which lies
    // between 0 and 10, so it crosses.
    float xAtTop = (b.top - y1) * (x2 - x1) / (y2 - y1) + x1;
    if (b.left < xAtTop && xAtTop < b.right) return true;
    float xAtBottom = (b.bottom - y1) * (x2 - x1) / (y2 - y1) + x1;
    if (b.left < xAtBottom && xAtBottom < b.right) return true;
    float yAtLeft = (b.left - x1) * (y2 - y1) / (x2 - x1) + y1;
    if (b.top < yAtLeft && yAtLeft < b.bottom) return true;
    float yAtRight = (b.right - x1) * (y2 - y1) / (x2 - x1) + y1;
    return b.top < yAtRight && yAtRight < b.bottom;
}

bool PolyBufHitPoint(const FloatPoint* points, int32_t count, float x, float y, float tolerance) {
    if (points == nullptr || count < 1) return false;
    const double limit = double(tolerance) * double(tolerance);
    // Compares squared distances to the nearest point of the segment, which saves a square root.
    // Clamping t keeps that point between the ends: from (0, 0) to (10, 0), the point (12, 0)
    // gives t = 1.2, held to 1, so it is measured from the end and hits at tolerance 2. A segment
    // of no length uses t = 0, its start.
    auto near = [&](const FloatPoint& a, const FloatPoint& b) {
        double dx = double(b.x) - a.x, dy = double(b.y) - a.y, length2 = dx * dx + dy * dy;
        double t = length2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
        double ex = a.x + t * dx - x, ey = a.y + t * dy - y;
        return ex * ex + ey * ey <= limit;
    };
    if (count == 1) return near(points[0], points[0]);
    for (int32_t k = 0; k + 1 < count; ++k)
        if (near(points[k], points[k + 1])) return true;
    return false;
}

bool PolyBufHitRectTouching(const FloatBounds& bounds, bool touching) {
    const FloatPoint* pts = gPointBuffer.points;
    int32_t n = gPointBuffer.count;
    if (!touching) {
        for (int32_t i = 0; i < n; ++i)
            if (!BoundsHoldStrictly(bounds, pts[i])) return false;
        return true;
    }
    for (int32_t i = 0; i < n; ++i)
        if (BoundsHoldStrictly(bounds, pts[i])) return true;
    // A long segment can pass through the bounds with both ends outside, so the points alone do
    // not decide. The edge from the last point back to the first is tested only if the writer
    // stored the first point again.
    for (int32_t i = 1; i < n; ++i)
        if (SegmentCrossesBounds(bounds, pts[i - 1], pts[i])) return true;
    return false;
}

int32_t PolyBufAddQuadSegment(int32_t slot, const FloatPoint& p0, const FloatPoint& p1, const FloatPoint& p2) {
    // The cross product is zero when the control lies on the line through both ends, and then the
    // end point alone is enough.
    if ((p2.x - p0.x) * (p1.y - p0.y) == (p2.y - p0.y) * (p1.x - p0.x)) return Put(slot, p2);
    float ax = 2 * (p1.x - p0.x), ay = 2 * (p1.y - p0.y);
    // The curve is written as p0 + t * (a + t * b). For (0, 0), (10, 20), (20, 0), a is (20, 40)
    // and b is (0, -40), so t = 0.5 gives (10, 10).
    float bx = p0.x - 2 * p1.x + p2.x, by = p0.y - 2 * p1.y + p2.y;
    for (float t = kCurveStep; t <= 1.0f; t += kCurveStep)
        slot = Put(slot, p0.x + t * (ax + t * bx), p0.y + t * (ay + t * by));
    return slot;
}

int32_t PolyBufAddCubicSegment(int32_t slot, const FloatPoint& p0, const FloatPoint& p1, const FloatPoint& p2,
                               const FloatPoint& p3) {
    bool samePoint = p1.x == p3.x && p1.y == p3.y;
    float ex = p3.x - p0.x, ey = p3.y - p0.y;
    bool c1OnLine = (p1.x - p0.x) * ey - (p1.y - p0.y) * ex == 0;
    bool c2OnLine = (p2.x - p0.x) * ey - (p2.y - p0.y) * ex == 0;
    // The test for controls on the line is exact: a control even slightly off it brings the full
    // 16 points.
    if (samePoint || (c1OnLine && c2OnLine)) return Put(slot, p3);
    for (float t = kCurveStep; t <= 1.0f; t += kCurveStep) {
        float t2 = t * t, t3 = t2 * t;
        float x =
            p0.x + 3 * t * (p1.x - p0.x) + 3 * t2 * (p0.x - 2 * p1.x + p2.x) + t3 * (p3.x - 3 * p2.x + 3 * p1.x - p0.x);
        float y =
            p0.y + 3 * t * (p1.y - p0.y) + 3 * t2 * (p0.y - 2 * p1.y + p2.y) + t3 * (p3.y - 3 * p2.y + 3 * p1.y - p0.y);
        slot = Put(slot, x, y);
    }
    return slot;
}

// Angles run from the positive x axis towards positive y. When a1 is not beyond a0, only the point
// at a1 is added.
int32_t PolyBufAddEllipseArc(int32_t slot, float cx, float cy, float rx, float ry, double a0, double a1) {
    // Angles come from files. The start is taken modulo a full turn and the sweep held to one turn, so that the
    // steps always move t (at 1e17 a step of 0.1 would not) and no arc takes more than one turn's points.
    if (!std::isfinite(a0) || !std::isfinite(a1)) a0 = a1 = 0;
    // For example, 7 to 8 radians becomes about 0.717 to 1.717: the same points on the ellipse,
    // with the sweep of 1 kept.
    if (std::fabs(a0) >= kTwoPi || a1 - a0 > kTwoPi) {
        double sweep = std::min(a1 - a0, kTwoPi);
        a0 = std::fmod(a0, kTwoPi);
        a1 = a0 + sweep;
    }
    if (a1 > a0) {
        for (double t = a0; t < a1; t += kArcStep)
            slot = Put(slot, float(cx + std::cos(t) * rx), float(cy + std::sin(t) * ry));
    }
    // The steps stop short of a1, so the end is stored separately and lands exactly where the
    // caller asked.
    return Put(slot, float(cx + std::cos(a1) * rx), float(cy + std::sin(a1) * ry));
}

// A corner arc: angle 0 lies straight up from the centre and pi/2 to its right.
static int32_t PolyBufAddCircleArc(int32_t slot, float cx, float cy, float r, double a0, double a1) {
    if (a1 > a0) {
        for (double t = a0; t < a1; t += kArcStep)
            slot = Put(slot, float(cx + std::sin(t) * r), float(cy - std::cos(t) * r));
    }
    return Put(slot, float(cx + std::sin(a1) * r), float(cy - std::cos(a1) * r));
}

int32_t PolyBufSetPoint(const FloatPoint& p) {
    Put(PolyBufReset(), p);
    return gPointBuffer.count;
}

int32_t PolyBufSetLine(const FloatPoint& p0, const FloatPoint& p1) {
    Put(Put(PolyBufReset(), p0), p1);
    return gPointBuffer.count;
}

int32_t PolyBufSetCurve(const FloatPoint& start, const FloatPoint& control, const FloatPoint& end) {
    PolyBufAddQuadSegment(Put(PolyBufReset(), start), start, control, end);
    return gPointBuffer.count;
}

// Leaves the outline open with four points; PolyBufSetRect adds the first corner again to make
// five.
int32_t PolyBufSetCorners(const FloatRect& r) {
    int32_t slot = PolyBufReset();
    slot = Put(slot, r.x, r.y);
    slot = Put(slot, r.x + r.w, r.y);
    slot = Put(slot, r.x + r.w, r.y + r.h);
    Put(slot, r.x, r.y + r.h);
    return gPointBuffer.count;
}

int32_t PolyBufSetRect(const FloatRect& r) {
    PolyBufSetCorners(r);
    Put(PolyBufEnd(), r.x, r.y);
    return gPointBuffer.count;
}

int32_t PolyBufSetRoundRect(const FloatRect& r, float radius) {
    if (radius <= 0) return PolyBufSetRect(r);
    // Width or height may be negative, so the sides are sorted first; the corner arcs below rely
    // on left, top, right and bottom being in order.
    float left = std::min(r.x, r.x + r.w), right = std::max(r.x, r.x + r.w);
    float top = std::min(r.y, r.y + r.h), bottom = std::max(r.y, r.y + r.h);
    // The radius is held to half the shorter side so that opposite corners cannot overlap: a 100
    // by 20 rect with radius 15 uses 10.
    float rr = std::min({std::fabs(r.w) / 2, radius, std::fabs(r.h) / 2});
    // Starts at the left end of the top edge and goes round by the top right corner. The straight
    // sides come from joining one arc's end to the next arc's start, and the last arc ends back at
    // this point, closing the outline.
    int32_t slot = Put(PolyBufReset(), left + rr, top);
    slot = PolyBufAddCircleArc(slot, right - rr, top + rr, rr, 0, 1.5707963267949);
    slot = PolyBufAddCircleArc(slot, right - rr, bottom - rr, rr, 1.5707963267949, 3.1415926535898);
    slot = PolyBufAddCircleArc(slot, left + rr, bottom - rr, rr, 3.1415926535898, 4.7123889803847);
    PolyBufAddCircleArc(slot, left + rr, top + rr, rr, 4.7123889803847, 6.2831853071796);
    return gPointBuffer.count;
}

int32_t PolyBufSetOval(const FloatRect& r) {
    PolyBufAddEllipseArc(PolyBufReset(), r.x + r.w / 2, r.y + r.h / 2, r.w / 2, r.h / 2, 0, kTwoPi);
    return gPointBuffer.count;
}

int32_t PolyBufSetArc(const FloatRect& r, float startDegrees, float sweepDegrees, bool pie) {
    float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    // The start within one turn and the sweep at most one turn, in degrees, before radians lose the sweep in the
    // start's rounding.
    double start = startDegrees, sweep = std::min(double(sweepDegrees), 360.0);
    if (std::fabs(start) >= 360) start = std::fmod(start, 360.0);
    int32_t slot =
        PolyBufAddEllipseArc(PolyBufReset(), cx, cy, r.w / 2, r.h / 2, GeoDegToRad(start), GeoDegToRad(start + sweep));
    // The buffer was emptied above, so point 0 is the start of the arc. Going to the centre and
    // then there draws both straight sides of the slice.
    if (pie && gPointBuffer.count > 0) {
        FloatPoint first = gPointBuffer.points[0];
        Put(Put(slot, cx, cy), first);
    }
    return gPointBuffer.count;
}

int32_t PolyBufSetPolygon(const FloatPoint* points, int32_t n, uint32_t flags) {
    int32_t slot = PolyBufReset();
    for (int32_t i = 0; i < n; ++i)
        slot = Put(slot, points[i]);
    if (n > 0 && (flags & kPolygonClosed)) Put(slot, points[0]);
    return gPointBuffer.count;
}

// Direction with the y axis pointing up, exact on the four axes (0, pi/2, pi, 3 pi/2).
static float FilletDirection(float dx, float dy) {
    if (dy == 0) return dx < 0 ? float(kPi) : 0.0f;
    if (dx == 0) return dy < 0 ? float(3 * kHalfPi) : float(kHalfPi);
    // The arctangent covers only the right half plane, so half a turn is added for dx < 0. Results
    // run from -pi/2 to 3 pi/2, not from 0, which is why the fillet has to correct by whole turns.
    float a = std::atan(dy / dx);
    return dx < 0 ? a + float(kPi) : a;
}

static int32_t PolyBufAddFillet(int32_t slot, const FloatPoint& p0, const FloatPoint& p1, const FloatPoint& p2,
                                float r) {
    // Both directions point at the corner p1, one from each neighbour, with y turned upwards.
    // Their difference d, brought to 0 or more, is the angle between the two segments and tells
    // which way the path bends.
    double a1 = FilletDirection(p1.x - p0.x, p0.y - p1.y);
    double a2 = FilletDirection(p1.x - p2.x, p2.y - p1.y);
    double d = a2 - a1;
    if (d < 0) d += kTwoPi;
    double s, e;
    if (d > kPi) {
        s = a1 - kHalfPi;
        e = a2 + kHalfPi;
        // Angles a whole turn apart would send the arc round the circle. On a straight run to the
        // right, s is -pi/2 and e 3 pi/2; the added turn brings them together, leaving a single
        // point at p1.
        if (std::fabs(e - s) > kTwoPi) s += kTwoPi;
    } else {
        s = a1 + kHalfPi;
        e = a2 - kHalfPi;
        // For example, a1 = 3 pi/2 and a2 = 0 give s = 2 pi and e = -pi/2; one more turn on e
        // leaves the quarter turn wanted.
        if (std::fabs(e - s) > kTwoPi) e += kTwoPi;
    }
    double m = (s + e) / 2;
    // The centre lies on the line halving the corner, r / sin(d / 2) from p1. For (0, 0), (10, 0),
    // (10, 10) and r = 2 that is about 2.83, which puts the centre at (8, 2) and the first arc
    // point at (8, 0).
    double k = std::fabs(r / std::sin(d / 2));
    double cx = p1.x - std::cos(m) * k;
    // The sign differs from the line above because the angles have y pointing up while the points
    // have it pointing down.
    double cy = p1.y + std::sin(m) * k;
    if (e > s) {
        for (double t = s; t < e; t += kFilletStep)
            slot = Put(slot, float(cx + std::cos(t) * r), float(cy - std::sin(t) * r));
    } else if (s > e) {
        for (double t = s; t > e; t -= kFilletStep)
            slot = Put(slot, float(cx + std::cos(t) * r), float(cy - std::sin(t) * r));
    }
    // The loops leave out the arc's exact end; the point stored next continues from at most one
    // step before it.
    return slot;
}

int32_t PolyBufSetRoundedPolyline(const FloatPoint* points, int32_t n, float radius) {
    int32_t slot = PolyBufReset();
    if (n < 1) return 0;
    slot = Put(slot, points[0]);
    if (n < 3) {
        if (n == 2) Put(slot, points[1]);
        return gPointBuffer.count;
    }
    // Only inner points are rounded; each is replaced by its arc, while the first and last points
    // stay as given.
    for (int32_t i = 1; i + 1 < n; ++i)
        slot = PolyBufAddFillet(slot, points[i - 1], points[i], points[i + 1], radius);
    Put(slot, points[n - 1]);
    return gPointBuffer.count;
}

int32_t PolyBufSetPath(const FloatPoint* points, int32_t n, uint32_t flags) {
    int32_t slot = PolyBufReset();
    if (n < 1) return 0;
    slot = Put(slot, points[0]);
    if (flags & kPathCubic) {
        // A segment shares its start with the end of the one before, so the index moves by three:
        // 7 points make two segments. Points left over at the end that do not fill a segment are
        // ignored.
        for (int32_t i = 0; i + 3 < n; i += 3)
            slot = PolyBufAddCubicSegment(slot, points[i], points[i + 1], points[i + 2], points[i + 3]);
    } else {
        for (int32_t i = 0; i + 2 < n; i += 2)
            slot = PolyBufAddQuadSegment(slot, points[i], points[i + 1], points[i + 2]);
    }
    return gPointBuffer.count;
}

int32_t PolyBufSetCenterLine(const FloatRect& r) {
    // A square takes the vertical line, since the width must be strictly greater for the
    // horizontal one.
    if (r.w > r.h) return PolyBufSetLine({r.x, r.y + r.h / 2}, {r.x + r.w, r.y + r.h / 2});
    return PolyBufSetLine({r.x + r.w / 2, r.y}, {r.x + r.w / 2, r.y + r.h});
}

// The handle appenders follow the four corners of a selected element; they keep the limit test like every other
// store, so that a buffer filled by some other shape is still never written past its end.
int32_t PolyBufAddRadiusHandle(const FloatRect& r, float radius) {
    float left = r.w < 0 ? r.x + r.w : r.x;
    float top = r.h < 0 ? r.y + r.h : r.y;
    float rr = std::min({std::fabs(r.h) / 2, std::fabs(r.w) / 2, radius});
    Put(PolyBufEnd(), left + rr, top + rr);
    return gPointBuffer.count;
}

int32_t PolyBufAddArcEnds(const FloatRect& r, float startDegrees, float sweepDegrees) {
    float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    double a0 = GeoDegToRad(startDegrees), a1 = GeoDegToRad(double(startDegrees) + sweepDegrees);
    int32_t slot = Put(PolyBufEnd(), float(cx + std::cos(a0) * r.w / 2), float(cy + std::sin(a0) * r.h / 2));
    Put(slot, float(cx + std::cos(a1) * r.w / 2), float(cy + std::sin(a1) * r.h / 2));
    return gPointBuffer.count;
}

// The value of q picks the layout. Below 1 there is one handle on the left edge, p 32nds of the
// height down. Otherwise a handle at mid-width comes first, rising from near half height to the
// top as q goes to 256, and p counts in 64ths. With height 64, q = 128 and p = 16, both lie 16
// below r.y.
int32_t PolyBufAddFormHandles(const FloatRect& r, int16_t p, int16_t q) {
    int32_t slot = PolyBufEnd();
    if (q < 1) {
        Put(slot, r.x, r.y + p * r.h / 32);
    } else {
        slot = Put(slot, r.x + r.w / 2, r.y + (256 - q) * r.h / 512);
        Put(slot, r.x, r.y + p * r.h / 64);
    }
    return gPointBuffer.count;
}

// Moves an arrow end towards the control point by the length the arrowhead covers.
static FloatPoint ArrowPullBack(FloatPoint p, const FloatPoint& control, uint16_t code, float lineWidth) {
    if ((code & 0xFFF) == 0) return p;
    // The low four bits times the next three give the length in line widths, and bits 8 to 11
    // choose the scale: 0x023 gives 3 * 2 = 6, and 0x123 gives 4.5. Other shapes leave the end
    // where it is.
    float k = float((code & 15) * ((code >> 4) & 7));
    uint16_t shape = code & 0xF00;
    float factor;
    if (shape == 0x000 || shape == 0xE00)
        factor = k;
    else if (shape == 0x100 || shape == 0xD00)
        factor = k * 0.75f;
    else
        return p;
    FloatPoint u;
    GeoVectorOfLength(u, control.x - p.x, control.y - p.y, std::max(0.5f, lineWidth));
    p.x += u.x * factor;
    p.y += u.y * factor;
    return p;
}

int32_t PolyBufSetArrowCurve(const FloatPoint& start, const FloatPoint& control, const FloatPoint& end) {
    FloatPoint s = ArrowPullBack(start, control, Pen.beginArrow, Pen.lineWidth);
    FloatPoint e = ArrowPullBack(end, control, Pen.endArrow, Pen.lineWidth);
    int32_t slot = Put(PolyBufReset(), start);
    // The segment step does not store its start, so s only shapes the curve. A bent curve makes 18
    // points in total, a straight one three: start, e and end.
    slot = PolyBufAddQuadSegment(slot, s, control, e);
    Put(slot, end);
    return gPointBuffer.count;
}

namespace {
// The table's head; a list item too short to hold one gives an empty table at the origin.
ListItemHead TableRead(const uint8_t* item) {
    ListItemHead t{};
    ItemLoad(item, t);
    return t;
}
} // namespace

int32_t PolyBufAddRowLine(const uint8_t* tableItem, float y) {
    ListItemHead t = TableRead(tableItem);
    Put(Put(PolyBufEnd(), t.frame.x, y), t.frame.x + t.frame.w, y);
    return gPointBuffer.count;
}

int32_t PolyBufAddColumnLine(const uint8_t* tableItem, float x) {
    ListItemHead t = TableRead(tableItem);
    Put(Put(PolyBufEnd(), x, t.frame.y), x, t.frame.y + t.frame.h);
    return gPointBuffer.count;
}

int32_t PolyBufAddTableColumns(const uint8_t* tableItem, int32_t available) {
    ListItemHead t = TableRead(tableItem);
    int32_t slot = PolyBufEnd();
    float x = t.frame.x;
    // The column items follow the table's item in its block; an item that does not lie whole inside the block's
    // rest ends the walk, and so does the end item when the head promises more columns than there are.
    const uint8_t* limit = tableItem + std::max(available, 0);
    int32_t lines = 0;
    // One line fewer than there are columns, because the last column ends at the table's own edge.
    // Items of another code, or too short to hold a width, are passed over without being counted.
    for (const uint8_t* c = ItemAfter(tableItem, limit); c && lines < t.columns - 1; c = ItemAfter(c, limit)) {
        constexpr size_t kWidth = offsetof(ColumnItemHead, width);
        if (ItemCode(c) != kItemColumn || !ItemHas(c, kWidth, sizeof(float))) continue;
        // Widths add up from the table's left edge: at x = 10 with widths 30 and 50 the lines
        // stand at 40 and 90.
        x += ItemF32(c, kWidth);
        slot = Put(Put(slot, x, t.frame.y), x, t.frame.y + t.frame.h);
        ++lines;
    }
    // Stored after the lines, so the handle is the last point of the buffer unless the buffer was
    // full.
    Put(slot, t.frame.x + t.frame.w / 2, t.frame.y + t.header);
    return gPointBuffer.count;
}

bool PolyBufHitRect(const FloatBounds& bounds) {
    return PolyBufHitRectTouching(bounds, KeyIsOptionDown() != 0);
}
