// Shape drawing: the geometric main items, arrowheads, wire lines, path builders and point-buffer shapes.
#include "render/shape_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/data_buffer.h"
#include "core/geometry.h"
#include "core/length_format.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/point_buffer.h"
#include "core/short_string.h"
#include "render/fills.h"
#include "render/line_styles.h"
#include "render/text_drawing.h"

namespace {

// Turns the geometric items of a drawing into graphics calls. DrawShapeItem picks a drawer by the
// low byte of the item code; the drawer reads its geometry from the item and its attributes from
// the shared Pen, which must be set up beforehand. Fills come before strokes so that the outline
// lies on top, and fillKind and radius are reset on the pen once used. Arrowheads are drawn before
// their line, because DrawArrowHead reports how far the line must be cut back or extended. Strokes
// go either through PenStroke or, for wire kinds, through DrawWireStroke.
constexpr double kPi = std::numbers::pi;

// ---- Item fields, read through the item's size word ----

float ItemFloat(const uint8_t* item, int32_t index) {
    // Index 0 is the first float after the 4-byte head, so index 4 lies at offset 20, directly
    // behind a frame of four floats.
    return ItemF32(item, 4 + 4 * size_t(index));
}
FloatRect ItemFrame(const uint8_t* item) {
    return ItemRect(item);
}

// Read as a signed 16-bit value, so 0 and anything with the top bit set mean no fill.
bool PenFills() {
    return int16_t(Pen.fillKind) > 0;
}
bool PenIsWire() {
    return (Pen.lineKind & kLineKindWire) != 0;
}

FloatPoint Add(FloatPoint a, FloatPoint b) {
    return {a.x + b.x, a.y + b.y};
}
FloatPoint Sub(FloatPoint a, FloatPoint b) {
    return {a.x - b.x, a.y - b.y};
}
FloatPoint Scale(FloatPoint a, float s) {
    return {a.x * s, a.y * s};
}
float Length(FloatPoint a) {
    return float(std::hypot(a.x, a.y));
}

// ---- Paths ----

struct PathOwner {
    // Creation may fail and leave null, hence the bool test before each use. Copying is disabled
    // because two owners would release the same path twice.
    GfxPath* path = GfxPathCreate();
    PathOwner() = default;
    PathOwner(const PathOwner&) = delete;
    PathOwner& operator=(const PathOwner&) = delete;
    ~PathOwner() {
        if (path) GfxPathRelease(path);
    }
    explicit operator bool() const { return path != nullptr; }
};

void PathAddPolyline(GfxPath* path, const FloatPoint* points, int32_t n, bool close) {
    // Point lists may be empty, and without this test points[0] would be read from nothing.
    if (n < 1) return;
    GfxPathMoveToPoint(path, points[0].x, points[0].y);
    for (int32_t i = 1; i < n; ++i)
        GfxPathAddLineToPoint(path, points[i].x, points[i].y);
    if (close) GfxPathCloseSubpath(path);
}

// An arc of the ellipse about (cx, cy) with radii rx, ry from a0 to a1 (a1 >= a0) as cubic pieces of at most 90
// degrees; the first point is joined by a line unless the path is empty.
void PathAddEllipseArc(GfxPath* path, double cx, double cy, double rx, double ry, double a0, double a1) {
    // An angle that is not finite would reach the casts and the path as garbage, so the arc is
    // left out.
    if (!std::isfinite(a0) || !std::isfinite(a1)) return;
    // Angles come from files. Far from zero a turn added to an angle is lost in its rounding, so the start is taken
    // within one turn and the span held to one turn before a piece count is taken from it.
    if (std::fabs(a0) >= 2 * kPi || !(a1 - a0 >= 0 && a1 - a0 <= 2 * kPi)) {
        double span = std::clamp(a1 - a0, 0.0, 2 * kPi);
        a0 = std::fmod(a0, 2 * kPi);
        a1 = a0 + span;
    }
    auto point = [&](double a) { return GfxPoint{cx + rx * std::cos(a), cy + ry * std::sin(a)}; };
    GfxPoint p = point(a0);
    if (GfxPathIsEmpty(path))
        GfxPathMoveToPoint(path, p.x, p.y);
    else
        GfxPathAddLineToPoint(path, p.x, p.y);
    // More than a full turn draws the full ellipse once.
    a1 = std::min(a1, a0 + 2 * kPi);
    // The small subtraction keeps rounding from adding a piece: exactly 90 degrees stays one
    // piece, while 200 degrees gives 2.22, rounded up to three of 66.7 degrees. At least one piece
    // is made, even for an empty span.
    int32_t pieces = std::max(1, int32_t(std::ceil((a1 - a0) / (kPi / 2) - 1e-9)));
    double step = (a1 - a0) / pieces;
    // Standard handle length for a cubic that follows a circular arc: for 90 degrees it is 4/3 *
    // tan(22.5 degrees), about 0.552 of the radius.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int32_t i = 0; i < pieces; ++i) {
        double t0 = a0 + i * step, t1 = t0 + step;
        double c0 = std::cos(t0), s0 = std::sin(t0), c1 = std::cos(t1), s1 = std::sin(t1);
        // The handles run along the tangents at both ends of the piece. Scaling by rx and ry
        // separately turns the circle's curve into the ellipse's.
        GfxPathAddCurveToPoint(path, cx + rx * (c0 - k * s0), cy + ry * (s0 + k * c0), cx + rx * (c1 + k * s1),
                               cy + ry * (s1 - k * c1), cx + rx * c1, cy + ry * s1);
    }
}

// The end angle of an arc drawn from start in increasing angles to start + sweep: a negative sweep goes the rest of
// the way round.
double ArcEndAngle(double start, double sweep) {
    double end = start + sweep;
    // Adds whole turns until the end is no longer before the start. Start 0 and sweep -90 degrees
    // give -90 + 360 = 270, so the arc covers the other three quarters.
    if (end < start) end += 2 * kPi * std::ceil((start - end) / (2 * kPi));
    return end;
}

// A line from the current point towards the corner and an arc of the radius tangent to both edges of the corner.
void PathArcToPoint(GfxPath* path, FloatPoint current, FloatPoint corner, FloatPoint next, float radius) {
    double ux = current.x - corner.x, uy = current.y - corner.y, vx = next.x - corner.x, vy = next.y - corner.y;
    double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    // Nearly zero when both edges lie on one line. The tangent point would then be undefined or
    // very far away, so the corner stays sharp. The limit scales with the edge lengths, which
    // makes it independent of the drawing's size.
    double cross = ux * vy - uy * vx;
    if (radius <= 0 || lu == 0 || lv == 0 || std::fabs(cross) < 1e-9 * lu * lv) {
        GfxPathAddLineToPoint(path, corner.x, corner.y);
        return;
    }
    // From here on only the directions of the edges count, not their lengths, so the callers can
    // pass the previous corner as current although the path already stands further along. Nothing
    // here limits the radius to the edges.
    ux /= lu, uy /= lu, vx /= lv, vy /= lv;
    double cosTheta = std::clamp(ux * vx + uy * vy, -1.0, 1.0);
    double theta = std::acos(cosTheta);
    // Distance from the corner to each tangent point; h below is the distance to the centre along
    // the bisector. A right angle with radius 10 gives d = 10 and h = 14.14.
    double d = radius / std::tan(theta / 2);
    double t1x = corner.x + ux * d, t1y = corner.y + uy * d, t2x = corner.x + vx * d, t2y = corner.y + vy * d;
    double bx = ux + vx, by = uy + vy, lb = std::hypot(bx, by);
    double h = radius / std::sin(theta / 2);
    double cx = corner.x + bx / lb * h, cy = corner.y + by / lb * h;
    GfxPathAddLineToPoint(path, t1x, t1y);
    double a1 = std::atan2(t1y - cy, t1x - cx), a2 = std::atan2(t2y - cy, t2x - cx);
    // Brings the difference into half a turn either way, so its sign tells in which direction the
    // short arc runs from the first tangent point to the second.
    double delta = std::remainder(a2 - a1, 2 * kPi);
    GfxPathAddArc(path, cx, cy, radius, a1, a2, delta < 0);
}

// ---- Stroking with the pen ----

void StrokeSetup(GfxContext* ctx) {
    // The line state lives in the context, so this must run before any stroke that does not set
    // its own. The dash is left to the caller.
    DrawSetLineCaps(ctx, Pen.lineCaps);
    DrawSetLineWidth(ctx, Pen.lineWidth);
    DrawSetStrokeColor(ctx, Pen.lineColor);
}

void StrokeGfxPath(GfxContext* ctx, const GfxPath* path) {
    GfxBeginPath(ctx);
    GfxAddPath(ctx, path);
    GfxStrokePath(ctx);
}

// The pen stroke: set-up, the dash at phase 0, or centred on the length when one is given.
void PenStroke(GfxContext* ctx, const GfxPath* path, const float* centreLength) {
    // The set-up comes before the dash, which is chosen last: a length centres the pattern on it,
    // null starts it at the beginning of the path.
    StrokeSetup(ctx);
    if (centreLength)
        DrawSetLineDashForLength(ctx, *centreLength);
    else
        DrawSetPenDash(ctx);
    StrokeGfxPath(ctx, path);
}

// Wire stroke for wire kinds, else the pen stroke.
void ShapeStroke(GfxContext* ctx, const GfxPath* path, const float* centreLength) {
    // A wire stroke ignores the dash, so centreLength matters only for the pen stroke.
    if (PenIsWire())
        DrawWireStroke(ctx, path);
    else
        PenStroke(ctx, path, centreLength);
}

void StrokeSegment(GfxContext* ctx, FloatPoint a, FloatPoint b) {
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, a.x, a.y);
    GfxAddLineToPoint(ctx, b.x, b.y);
    GfxStrokePath(ctx);
}

// Every segment stroked alone with the dash centred on it.
void StrokeSegmentsCentred(GfxContext* ctx, const FloatPoint* points, int32_t n) {
    StrokeSetup(ctx);
    for (int32_t i = 1; i < n; ++i) {
        // Set again for each segment because the pattern depends on its length. Each segment is
        // also a path of its own, so the dash starts afresh at every corner.
        DrawSetLineDashForLength(ctx, Length(Sub(points[i], points[i - 1])));
        StrokeSegment(ctx, points[i - 1], points[i]);
    }
}

// ---- Fills ----

// Fills the path by the pen's fill family; gradients are spread over the box (none: the path's bounding box).
void FillByFamily(GfxContext* ctx, const GfxPath* path, const FloatRect* box) {
    // The clip set for gradients can only be lifted by restoring the state, so the whole fill is
    // wrapped in one save and restore.
    GfxSaveGState(ctx);
    GfxBeginPath(ctx);
    GfxAddPath(ctx, path);
    switch (Pen.fillKind & 0xF000) {
    case kFillClassSimple:
        DrawFillSimple(ctx);
        break;
    case kFillClassHatch:
        DrawFillPenHatch(ctx);
        break;
    case kFillClassGradient:
    case kFillClassStyleLinear:
    case kFillClassStyleRadial: {
        FloatRect r;
        if (box) {
            r = *box;
        } else {
            GfxRect b = GfxPathGetBoundingBox(path);
            r = FloatRect{float(b.x), float(b.y), float(b.w), float(b.h)};
        }
        // Gradients paint an area instead of a path, so the path becomes the clip. The even-odd
        // rule leaves holes where an outline overlaps itself.
        GfxEOClip(ctx);
        if ((Pen.fillKind & 0xF000) == kFillClassGradient)
            DrawFillPenGradient(ctx, r);
        else if ((Pen.fillKind & 0xF000) == kFillClassStyleLinear)
            DrawFillStyleGradientLinear(ctx, r);
        else
            DrawFillStyleGradientRadial(ctx, r);
        break;
    }
    default:
        // An unknown family paints nothing, and the pending path is dropped so that it cannot leak
        // into a later stroke or fill.
        GfxBeginPath(ctx);
        break;
    }
    GfxRestoreGState(ctx);
}

void RotateByPen(GfxContext* ctx, float x, float y) {
    // Changes the context's matrix, so callers must have saved the state first. The turn is about
    // the given point, which the drawers set to the frame's origin corner.
    if (Pen.rotation != 0) DrawConcatRotation(ctx, x, y, Pen.rotation);
}

ShortString DimensionText(GraphicRecord* g, const uint8_t* item, int32_t plainSize, int32_t tailSize, float value,
                          bool angle) {
    // A text of its own is an optional tail behind the plain item and is used only when all of it
    // is there. A line has 20 plain bytes and a tail of 16, a length byte and 15 characters, so it
    // needs at least 36 bytes.
    if (auto size = int32_t(ItemSize(item)); size > plainSize && size >= plainSize + tailSize) {
        ShortString own = ItemShortString(item, size_t(plainSize), size_t(tailSize - 1));
        // An empty text of its own falls through to the measured value.
        if (own.length > 0) return own;
    }
    ShortString text{};
    if (angle)
        FormatAngle(text, value);
    else
        GraphicFormatLength(g, text, value);
    return text;
}

} // namespace

// ---- Arrowheads ----

float DrawArrowHead(GfxContext* ctx, FloatPoint& p, FloatPoint v, float lineWidth, uint16_t code) {
    // The low digit of the code scales the half-width and the next one the length as a multiple of
    // it. With v = (1, 0) and low digits 0x34, w = 4 and f = 3: d = (4, 0), n = (0, -4) and l =
    // (12, 0).
    float w = float(code & 15), f = float((code >> 4) & 15);
    bool outwards = code & kArrowOutwards;
    FloatPoint d = Scale(v, w);
    FloatPoint n{d.y, -d.x};
    FloatPoint l = Scale(d, f);
    // Turned outwards, the head keeps its tip on the end point but its base lies on the far side,
    // outside the line.
    if (outwards) l = Scale(l, -1);
    // Keeps the original tip, since p is the caller's point and is moved below to where the line
    // should start.
    FloatPoint P = p;
    auto fill = [&](std::initializer_list<FloatPoint> points) {
        DrawSetFillColor(ctx, Pen.lineColor);
        GfxBeginPath(ctx);
        bool first = true;
        for (FloatPoint q : points) {
            if (first)
                GfxMoveToPoint(ctx, q.x, q.y);
            else
                GfxAddLineToPoint(ctx, q.x, q.y);
            first = false;
        }
        GfxClosePath(ctx);
        GfxFillPath(ctx);
    };
    auto stroke = [&](std::initializer_list<FloatPoint> points) {
        // Heads are drawn solid even on a dashed line; the restore at the end brings the dash
        // back. Width and colour come from the caller's StrokeSetup.
        GfxSetLineDash(ctx, 0, {});
        GfxBeginPath(ctx);
        bool first = true;
        for (FloatPoint q : points) {
            if (first)
                GfxMoveToPoint(ctx, q.x, q.y);
            else
                GfxAddLineToPoint(ctx, q.x, q.y);
            first = false;
        }
        GfxStrokePath(ctx);
    };
    // The result is for arcs, which shift their end by an angle instead of using the moved p.
    // Positive values shorten the arc, negative ones lengthen it, and 0 leaves it as it is.
    float k = 0;
    GfxSaveGState(ctx);
    switch (code & kArrowShapeMask) {
    case 0x000:
        fill({P, Add(Add(P, l), n), Sub(Add(P, l), n)});
        // The line stops at the base so that it does not show beside the tip. With l = (12, 0) it
        // starts 12 units inside; turned outwards it starts 18 units outside and runs through the
        // head.
        p = outwards ? Add(P, Scale(l, 1.5f)) : Add(P, l);
        k = outwards ? -2.5f : 1.0f;
        break;
    case 0x100:
        fill({P, Add(Add(P, l), n), Add(P, Scale(l, 0.75f)), Sub(Add(P, l), n)});
        // This head is notched, so the line has to reach into the notch at three quarters of the
        // length.
        p = outwards ? Add(P, Scale(l, 1.5f)) : Add(P, Scale(l, 0.75f));
        k = outwards ? -2.5f : 0.75f;
        break;
    case 0x200:
        stroke({Add(Add(P, l), n), P, Sub(Add(P, l), n)});
        p = outwards ? Add(P, Scale(l, 1.5f)) : P;
        k = outwards ? -2.5f : 0;
        break;
    case 0x300:
        stroke({Add(Add(P, d), n), Sub(Sub(P, d), n)});
        // The slash crosses the end point, and the line runs on past it by one half-width.
        p = Sub(P, d);
        k = -1.0f;
        break;
    case 0x400:
        stroke({Add(P, n), Sub(P, n)});
        break;
    case 0x500: {
        // The dot ignores v and takes its size from the line width itself, so the line can run to
        // the end point unchanged, as it does for the bar above.
        double r = double(lineWidth) * w;
        DrawSetFillColor(ctx, Pen.lineColor);
        GfxBeginPath(ctx);
        GfxAddEllipseInRect(ctx, GfxRect{P.x - r, P.y - r, 2 * r, 2 * r});
        GfxFillPath(ctx);
        break;
    }
    case 0xD00:
        fill({Add(P, d), Add(P, n), Add(Sub(Add(P, l), d), n), Add(P, l), Sub(Sub(Add(P, l), d), n), Sub(P, n)});
        p = outwards ? Add(P, Scale(l, 1.5f)) : Add(P, l);
        k = outwards ? -2.5f : 1.0f;
        break;
    case 0xE00:
        stroke({Add(P, n), Add(P, l), Sub(P, n)});
        p = outwards ? Add(P, Scale(l, 1.5f)) : Add(P, l);
        k = outwards ? -2.5f : 1.5f;
        break;
    default:
        break;
    }
    GfxRestoreGState(ctx);
    return k;
}

// ---- Wires ----

void DrawWireStroke(GfxContext* ctx, const GfxPath* path) {
    uint32_t color = Pen.lineColor;
    // Two wire colours share one value: the high digit of each channel gives the first, the low
    // digit the second. 0xFF8013 splits into 0xF08010 and 0xF00030, and the top byte is the alpha
    // for both.
    uint32_t c1 = color & 0xF0F0F0, c2 = (color << 4) & 0xF0F0F0;
    float alpha = ColorAlphaFromByte(color >> 24);
    float w = Pen.lineWidth;
    GfxLineCap cap = (Pen.lineCaps & 3) == 2   ? GfxLineCap::Square
                     : (Pen.lineCaps & 3) == 1 ? GfxLineCap::Round
                                               : GfxLineCap::Butt;
    GfxSaveGState(ctx);
    GfxSetLineDash(ctx, 0, {});
    GfxSetLineCap(ctx, cap);
    GfxSetLineWidth(ctx, w);
    // A second colour that is zero or equal to the first means a wire of one colour.
    if (c2 != 0 && c2 != c1) {
        DrawSetWireStroke(ctx, c1, alpha);
        StrokeGfxPath(ctx, path);
        DrawSetWireStroke(ctx, c2, alpha);
        // The second colour is laid over the first, either as stripes across 0.8 of the width or
        // as a plain core of 0.4, so the first shows at the edges.
        if (Pen.lineKind & 31) {
            GfxSetLineWidth(ctx, 0.8 * w);
            DrawSetWireStripes(ctx, w);
        } else {
            GfxSetLineWidth(ctx, 0.4 * w);
        }
        StrokeGfxPath(ctx, path);
    } else {
        // A wire of one colour gets an ink outline: the full width in ink, then 0.8 of it in
        // colour, which leaves a tenth of the width on each side.
        DrawSetInkStroke(ctx, alpha);
        StrokeGfxPath(ctx, path);
        GfxSetLineWidth(ctx, 0.8 * w);
        DrawSetWireStroke(ctx, c1, alpha);
        StrokeGfxPath(ctx, path);
    }
    GfxRestoreGState(ctx);
}

// ---- Path builders ----

void PathAddRoundedPolygon(GfxPath* path, const FloatPoint* points, int32_t n, float radius) {
    if (!path || n < 1) return;
    GfxPathMoveToPoint(path, points[0].x, points[0].y);
    // Without an inner point there is no corner to round, so two points give a plain line and one
    // point only a start.
    if (n < 3) {
        if (n == 2) GfxPathAddLineToPoint(path, points[1].x, points[1].y);
        return;
    }
    FloatPoint current = points[0];
    // Only the inner points are rounded; the first and the last stay sharp even when they
    // coincide.
    for (int32_t i = 1; i <= n - 2; ++i) {
        PathArcToPoint(path, current, points[i], points[i + 1], radius);
        // The arc ends on the edge towards the next point; the next corner measures from there.
        current = points[i];
    }
    GfxPathAddLineToPoint(path, points[n - 1].x, points[n - 1].y);
}

void PathAddQuadCurves(GfxPath* path, const FloatPoint* points, int32_t n) {
    if (!path || n < 1) return;
    GfxPathMoveToPoint(path, points[0].x, points[0].y);
    // Points after the first come in pairs of control and end point, and an incomplete pair is
    // ignored: with four points the last is not drawn.
    for (int32_t i = 1; i + 1 < n; i += 2) {
        FloatPoint q = points[i], e = points[i + 1];
        // A control point equal to its end point marks a jump: a new subpath starts there, so one
        // item can hold several outlines.
        if (q.x == e.x && q.y == e.y)
            GfxPathMoveToPoint(path, e.x, e.y);
        else
            GfxPathAddQuadCurveToPoint(path, q.x, q.y, e.x, e.y);
    }
}

void PathAddCubicCurves(GfxPath* path, const FloatPoint* points, int32_t n) {
    if (!path || n < 1) return;
    GfxPathMoveToPoint(path, points[0].x, points[0].y);
    // Each curve takes two control points and an end point; one or two points left over are
    // ignored.
    for (int32_t i = 1; i + 2 < n; i += 3) {
        FloatPoint q1 = points[i], q2 = points[i + 1], e = points[i + 2];
        // The same jump mark as in PathAddQuadCurves, told by the first control point alone.
        if (q1.x == e.x && q1.y == e.y)
            GfxPathMoveToPoint(path, e.x, e.y);
        else
            GfxPathAddCurveToPoint(path, q1.x, q1.y, q2.x, q2.y, e.x, e.y);
    }
}

void PathAddRoundRect(GfxPath* path, const FloatRect& f, float radius) {
    if (!path) return;
    // The first corner is repeated at the end so that the fourth one also has a next point to aim
    // at.
    FloatPoint corners[5] = {{f.x + f.w, f.y}, {f.x + f.w, f.y + f.h}, {f.x, f.y + f.h}, {f.x, f.y}, {f.x + f.w, f.y}};
    // Starting halfway along an edge keeps the start clear of the rounding, and closing the path
    // then joins two pieces of a straight edge.
    FloatPoint current{f.x + f.w / 2, f.y};
    GfxPathMoveToPoint(path, current.x, current.y);
    for (int32_t i = 0; i < 4; ++i) {
        PathArcToPoint(path, current, corners[i], corners[i + 1], radius);
        current = corners[i];
    }
    GfxPathCloseSubpath(path);
}

float PathAddEllipticArc(GfxPath* path, const FloatRect& f, double start, double sweep) {
    AffineMatrix m;
    // A circle returns its radius, an ellipse the value from MatrixForEllipse. The path may be
    // null when only this value is wanted.
    float r = f.w == f.h ? f.w / 2 : MatrixForEllipse(m, f);
    if (path)
        PathAddEllipseArc(path, f.x + f.w / 2.0, f.y + f.h / 2.0, f.w / 2.0, f.h / 2.0, start,
                          ArcEndAngle(start, sweep));
    return r;
}

// ---- Point-buffer shapes ----

int32_t PolyBufSetForm(const FloatRect& f, int32_t n, int32_t k) {
    PolyBufReset();
    double rx = f.w / 2.0, ry = f.h / 2.0, cx = f.x + rx, cy = f.y + ry;
    int32_t slot = 0;
    slot += PolyBufAddPoint(slot, float(cx), float(cy - ry));
    if (k < 1) {
        // The buffer's capacity bounds the corners; a larger count would only drop points.
        n = std::min(n, kPointBufferCapacity - 1);
        for (int32_t i = 1; i < n; ++i) {
            double a = 2 * kPi * i / n;
            slot += PolyBufAddPoint(slot, float(cx + rx * std::sin(a)), float(cy - ry * std::cos(a)));
        }
    } else {
        // A star has an inner point for each outer one and a closing point, 2n + 1 places in all.
        n = std::min(n, (kPointBufferCapacity - 1) / 2);
        // k is the inner radius in 256ths of the outer one: 128 puts the inner points halfway to
        // the centre. Five corners then give ten points 36 degrees apart, the odd ones inside.
        double qx = k * rx / 256, qy = k * ry / 256;
        for (int32_t i = 1; i < 2 * n; ++i) {
            double a = kPi * i / n;
            bool inner = i % 2 == 1;
            double px = inner ? qx : rx, py = inner ? qy : ry;
            slot += PolyBufAddPoint(slot, float(cx + px * std::sin(a)), float(cy - py * std::cos(a)));
        }
    }
    // The top point is added again, so the stored outline is closed without a closing flag.
    slot += PolyBufAddPoint(slot, float(cx), float(cy - ry));
    return gPointBuffer.count;
}

int32_t PolyBufSetPoints(const FloatPoint* points, int32_t n, bool close) {
    PolyBufReset();
    // Points beyond the buffer's capacity are dropped: the shape is cut, never written past the buffer.
    int32_t slot = 0;
    for (int32_t i = 0; i < n; ++i)
        slot += PolyBufAddPoint(slot, points[i].x, points[i].y);
    if (close && n > 0) slot += PolyBufAddPoint(slot, points[0].x, points[0].y);
    return gPointBuffer.count;
}

// ---- Marks ----

void DrawMarkCross(GfxContext* ctx, float x, float y, float s, uint32_t color) {
    DrawSetStrokeColor(ctx, color);
    // Dividing by the scale keeps the cross one unit thin at any zoom; a scale that is not set
    // counts as 1.
    GfxSetLineWidth(ctx, Pen.drawingScale > 0 ? 1 / Pen.drawingScale : 1);
    GfxSetLineDash(ctx, 0, {});
    StrokeSegment(ctx, {x - s, y - s}, {x + s, y + s});
    StrokeSegment(ctx, {x + s, y - s}, {x - s, y + s});
}

float RectClampRadius(float radius, float w, float h) {
    return std::min(radius, std::min(w, h) / 2);
}

// ---- Object drawers ----

void DrawObjPoint(GfxContext* ctx, const uint8_t* item) {
    // Four bytes of head and one point of two floats; a shorter item would be read past its end.
    if (ItemSize(item) < 12) return;
    FloatPoint p = ItemPointAt(item, 0);
    double r = 2.0 * Pen.lineWidth;
    DrawSetFillColor(ctx, Pen.lineColor);
    GfxBeginPath(ctx);
    GfxAddEllipseInRect(ctx, GfxRect{p.x - r, p.y - r, 2 * r, 2 * r});
    GfxFillPath(ctx);
}

void DrawObjLine(GfxContext* ctx, GraphicRecord* g, const uint8_t* item) {
    if (ItemSize(item) < 20) return;
    FloatPoint p1 = ItemPointAt(item, 0), p2 = ItemPointAt(item, 1);
    GfxSaveGState(ctx);
    bool arrows = ItemCode(item) & kFlagArrows;
    if (!arrows && !PenIsWire() && !PenDashed()) {
        // The common plain line: the pen stroke of the one segment, built straight into the context.
        StrokeSetup(ctx);
        DrawSetPenDash(ctx);
        StrokeSegment(ctx, p1, p2);
        GfxRestoreGState(ctx);
        return;
    }
    // The pen stroke sets itself up; arrowheads and wires take the line state from here.
    if (arrows || PenIsWire()) StrokeSetup(ctx);
    if (arrows) {
        float width = Pen.lineWidth;
        FloatPoint v;
        // v gets the line's direction with the pen width as its length, but at least 0.5, so that
        // heads on hairlines stay visible. The real length is kept for the test and the text
        // below.
        float length = float(GeoVectorOfLength(v, p2.x - p1.x, p2.y - p1.y, std::max(0.5f, width)));
        uint16_t begin = Pen.beginArrow, end = Pen.endArrow;
        // If the heads need more room than the line offers, both move outside and point inwards.
        if (PenArrowExtent(1.5f * width) > length) {
            begin |= kArrowOutwards;
            end |= kArrowOutwards;
        }
        // Moves p1, and the next call p2, so the line built below already ends where the heads
        // want it.
        if (ArrowPresent(begin)) DrawArrowHead(ctx, p1, v, width, begin);
        if (ArrowPresent(end)) DrawArrowHead(ctx, p2, Scale(v, -1), width, end);
        if (begin & kArrowDimensionText) {
            // The text gives the length measured before the heads moved the ends.
            ShortString text = DimensionText(g, item, 20, 16, length, false);
            DrawTextAlongVector(ctx, p1, p2.x - p1.x, p2.y - p1.y, text);
        }
    }
    PathOwner path;
    if (path) {
        GfxPathMoveToPoint(path.path, p1.x, p1.y);
        GfxPathAddLineToPoint(path.path, p2.x, p2.y);
        if (PenIsWire()) {
            DrawWireStroke(ctx, path.path);
        } else if ((Pen.lineKind & kLineKindNoCentring) || !PenDashed()) {
            PenStroke(ctx, path.path, nullptr);
        } else {
            // Measured again after the arrowheads, so the dash is centred on the part that is
            // really stroked.
            float length = Length(Sub(p2, p1));
            PenStroke(ctx, path.path, &length);
        }
    }
    GfxRestoreGState(ctx);
}

void DrawObjCurve(GfxContext* ctx, const uint8_t* item) {
    if (ItemSize(item) < 28) return;
    FloatPoint start = ItemPointAt(item, 0), control = ItemPointAt(item, 1), end = ItemPointAt(item, 2);
    // Taken from the item, so the arrowheads' shortening does not enter the length on which the
    // dash is centred.
    float centre = CurveGetLength(item);
    GfxSaveGState(ctx);
    StrokeSetup(ctx);
    if (ItemCode(item) & kFlagArrows) {
        float width = Pen.lineWidth, u = std::max(0.5f, width);
        FloatPoint vb, ve;
        // The end tangents of a quadratic curve point at its control point, so the heads aim
        // there.
        GeoVectorOfLength(vb, control.x - start.x, control.y - start.y, u);
        GeoVectorOfLength(ve, control.x - end.x, control.y - end.y, u);
        // The outwards bit is masked off: heads on curves stay inside the curve.
        if (ArrowPresent(Pen.beginArrow)) DrawArrowHead(ctx, start, vb, width, Pen.beginArrow & ~kArrowOutwards);
        if (ArrowPresent(Pen.endArrow)) DrawArrowHead(ctx, end, ve, width, Pen.endArrow & ~kArrowOutwards);
    }
    PathOwner path;
    if (path) {
        GfxPathMoveToPoint(path.path, start.x, start.y);
        GfxPathAddQuadCurveToPoint(path.path, control.x, control.y, end.x, end.y);
        ShapeStroke(ctx, path.path, &centre);
    }
    GfxRestoreGState(ctx);
}

// A shape that draws nothing still takes its fill: the fill attribute belongs to the object that carries it, and
// left on the pen it would fill the next object that sets none of its own.
static void DropFill() {
    Pen.fillKind = 0;
}

void DrawObjRect(GfxContext* ctx, const uint8_t* item) {
    if (ItemSize(item) < 20) return DropFill();
    FloatRect r = ItemFrame(item);
    // Only a frame that is zero both ways is empty; with one side zero it still draws as a line.
    if (r.w == 0 && r.h == 0) return DropFill();
    GfxSaveGState(ctx);
    RotateByPen(ctx, r.x, r.y);
    PathOwner path;
    if (path) {
        GfxPathAddRect(path.path, GfxRect{r.x, r.y, r.w, r.h});
        if (PenFills()) {
            FillByFamily(ctx, path.path, &r);
            // The fill is used up here so that the next object does not inherit it.
            Pen.fillKind = 0;
        }
        if (Pen.lineWidth > 0) {
            if (Pen.lineKind == 0) {
                PenStroke(ctx, path.path, nullptr);
            } else if (PenIsWire()) {
                DrawWireStroke(ctx, path.path);
            } else {
                // For dashed kinds the two pairs of equal sides are stroked separately, because
                // each pair needs the pattern centred on its own length. The absolute value covers
                // frames with negative sides.
                StrokeSetup(ctx);
                DrawSetLineDashForLength(ctx, std::fabs(r.w));
                GfxBeginPath(ctx);
                GfxMoveToPoint(ctx, r.x, r.y);
                GfxAddLineToPoint(ctx, r.x + r.w, r.y);
                GfxMoveToPoint(ctx, r.x, r.y + r.h);
                GfxAddLineToPoint(ctx, r.x + r.w, r.y + r.h);
                GfxStrokePath(ctx);
                DrawSetLineDashForLength(ctx, std::fabs(r.h));
                GfxBeginPath(ctx);
                GfxMoveToPoint(ctx, r.x, r.y);
                GfxAddLineToPoint(ctx, r.x, r.y + r.h);
                GfxMoveToPoint(ctx, r.x + r.w, r.y);
                GfxAddLineToPoint(ctx, r.x + r.w, r.y + r.h);
                GfxStrokePath(ctx);
            }
        }
    }
    GfxRestoreGState(ctx);
}

// Rounded rectangles and ovals: filled over their frame, stroked at phase 0.
static void DrawFramedShape(GfxContext* ctx, const FloatRect& r, GfxPath* path) {
    if (PenFills()) {
        FillByFamily(ctx, path, &r);
        Pen.fillKind = 0;
    }
    if (Pen.lineWidth > 0) ShapeStroke(ctx, path, nullptr);
}

void DrawObjRRect(GfxContext* ctx, const uint8_t* item) {
    if (ItemSize(item) < 24) return DropFill();
    FloatRect r = ItemFrame(item);
    if (r.w == 0 && r.h == 0) return DropFill();
    // Limited to half the shorter side: a radius of 10 on a 30 by 12 frame becomes 6. Larger arcs
    // would overlap.
    float radius = RectClampRadius(ItemFloat(item, 4), std::fabs(r.w), std::fabs(r.h));
    GfxSaveGState(ctx);
    RotateByPen(ctx, r.x, r.y);
    PathOwner path;
    if (path) {
        PathAddRoundRect(path.path, r, radius);
        DrawFramedShape(ctx, r, path.path);
    }
    GfxRestoreGState(ctx);
}

void DrawObjOval(GfxContext* ctx, const uint8_t* item) {
    if (ItemSize(item) < 20) return DropFill();
    FloatRect r = ItemFrame(item);
    if (r.w == 0 && r.h == 0) return DropFill();
    GfxSaveGState(ctx);
    RotateByPen(ctx, r.x, r.y);
    PathOwner path;
    if (path) {
        GfxPathAddEllipseInRect(path.path, GfxRect{r.x, r.y, r.w, r.h});
        DrawFramedShape(ctx, r, path.path);
    }
    GfxRestoreGState(ctx);
}

void DrawArcWithArrows(GfxContext* ctx, GraphicRecord* g, const FloatRect& f, double start, double sweep,
                       const uint8_t* item) {
    double e = start + sweep;
    StrokeSetup(ctx);
    float width = Pen.lineWidth;
    double hw = width < 0.5f ? 0.25 : width / 2.0;
    double r = f.w / 2.0;
    FloatPoint m{float(f.x + r), f.y + f.h / 2};
    // The angles below are lengths divided by r, so a zero radius has to leave here.
    if (r == 0) return;
    uint16_t begin = Pen.beginArrow, end = Pen.endArrow;
    double lb = PenArrowLength(begin), le = PenArrowLength(end);
    if (begin & kArrowDimensionText) {
        ShortString text = DimensionText(g, item, 28, 8, float(sweep * 180 / kPi), true);
        DrawTextBesideCircle(ctx, m, float(r), float(start + sweep / 2), text);
    }
    // Compares the arc's length with three times the room for both heads. With r = 10, sweep =
    // 0.5, hw = 0.5 and head lengths of 2, the arc is 5 long and the limit 6, so the heads go
    // outside.
    bool outwards = r * sweep < (lb * hw + le * hw) * 3.0;
    auto triangleLike = [](uint16_t code) {
        uint16_t shape = code & kArrowShapeMask;
        return shape == 0x000 || shape == 0x100 || shape == 0x200 || shape == 0xD00 || shape == 0xE00;
    };
    auto radial = [](uint16_t code) {
        uint16_t shape = code & kArrowShapeMask;
        return shape == 0x300 || shape == 0x400 || shape == 0x500;
    };
    double mw = std::max(0.5f, width);
    if (ArrowPresent(begin)) {
        // The head's length as an angle at the centre, the unit in which k moves the end of the
        // arc.
        double tb = lb * hw / r;
        FloatPoint p{float(m.x + r * std::cos(start)), float(m.y + r * std::sin(start))};
        FloatPoint v;
        uint16_t code = begin;
        if (radial(begin)) {
            // Marks that sit across the arc take the tangent exactly at the end point.
            v = {float((m.y - p.y) * mw / r), float((p.x - m.x) * mw / r)};
        } else {
            // A long head would stand off the arc if it followed the tangent at its tip, so the
            // direction is taken a little further along, beyond the end when it points outwards.
            double a = outwards ? start - tb : start + tb;
            v = {float(-std::sin(a) * width), float(std::cos(a) * width)};
            if (outwards && triangleLike(begin)) code |= kArrowOutwards;
        }
        float k = DrawArrowHead(ctx, p, v, width, code);
        // DrawArrowHead also moves p, but along a straight line that leaves the circle, so the arc
        // uses the returned factor instead.
        if (k != 0) start += tb * k;
    }
    if (ArrowPresent(end)) {
        double te = le * hw / r;
        FloatPoint p{float(m.x + r * std::cos(e)), float(m.y + r * std::sin(e))};
        FloatPoint v;
        uint16_t code = end;
        if (radial(end)) {
            v = {float((m.y - p.y) * mw / r), float((p.x - m.x) * mw / r)};
        } else {
            double a = outwards ? e + te : e - te;
            // The opposite sign to the begin head: this vector points back into the arc, towards
            // smaller angles.
            v = {float(std::sin(a) * width), float(-std::cos(a) * width)};
            if (outwards && triangleLike(end)) code |= kArrowOutwards;
        }
        float k = DrawArrowHead(ctx, p, v, width, code);
        if (k != 0) e -= te * k;
    }
    if (start != e) {
        if (Pen.lineKind >= 1) {
            DrawSetLineDashForLength(ctx, float(r * std::fabs(e - start)));
        } else {
            GfxSetLineDash(ctx, 0, {});
        }
        PathOwner path;
        if (path) {
            // A reversed span goes through ArcEndAngle, because PathAddEllipseArc expects an end
            // that is not before its start.
            if (e > start)
                PathAddEllipseArc(path.path, m.x, m.y, r, r, start, e);
            else
                PathAddEllipseArc(path.path, m.x, m.y, r, r, start, ArcEndAngle(start, e - start));
            StrokeGfxPath(ctx, path.path);
        }
    }
    GfxSetLineDash(ctx, 0, {});
}

void DrawObjArc(GfxContext* ctx, GraphicRecord* g, const uint8_t* item) {
    if (ItemSize(item) < 28) return;
    FloatRect f = ItemFrame(item);
    if (f.w == 0 && f.h == 0) return;
    double start = GeoDegToRad(ItemFloat(item, 4)), sweep = GeoDegToRad(ItemFloat(item, 5));
    GfxSaveGState(ctx);
    RotateByPen(ctx, f.x, f.y);
    double cx = f.x + f.w / 2.0, cy = f.y + f.h / 2.0;
    // Without a sweep the item is drawn as a solid radius from the centre to the start angle.
    if (sweep == 0) {
        StrokeSetup(ctx);
        GfxSetLineDash(ctx, 0, {});
        GfxBeginPath(ctx);
        GfxMoveToPoint(ctx, cx, cy);
        GfxAddLineToPoint(ctx, cx + f.w / 2.0 * std::cos(start), cy + f.h / 2.0 * std::sin(start));
        GfxStrokePath(ctx);
    } else if (ItemCode(item) & kFlagArrows) {
        DrawArcWithArrows(ctx, g, f, start, sweep, item);
    } else {
        PathOwner arc;
        if (arc) {
            float r = PathAddEllipticArc(arc.path, f, start, sweep);
            if (PenFills()) {
                // The fill needs a pie closed through the centre, while the stroke follows the arc
                // alone, so two paths are built.
                PathOwner pie;
                if (pie) {
                    PathAddEllipticArc(pie.path, f, start, sweep);
                    GfxPathAddLineToPoint(pie.path, cx, cy);
                    GfxPathCloseSubpath(pie.path);
                    FillByFamily(ctx, pie.path, &f);
                }
                Pen.fillKind = 0;
            }
            if (Pen.lineWidth > 0) {
                // On a circle the length is angle times radius: 90 degrees at radius 10 gives
                // 15.7. An ellipse has no such simple formula and is measured by ObjArcLength.
                float centre = f.w != f.h ? ObjArcLength(item) : float(sweep * r);
                ShapeStroke(ctx, arc.path, &centre);
            }
        }
    }
    GfxRestoreGState(ctx);
}

void DrawObjPoly(GfxContext* ctx, const uint8_t* item) {
    std::vector<FloatPoint> points = ItemPoints(item);
    int32_t n = int32_t(points.size());
    if (n < 1) return;
    uint16_t code = ItemCode(item);
    GfxSaveGState(ctx);
    // Rounded polygons are stroked only. The radius is cleared afterwards so that it does not
    // carry over to the next polygon.
    if (Pen.radius > 0) {
        if (Pen.lineWidth > 0) {
            PathOwner path;
            if (path) {
                PathAddRoundedPolygon(path.path, points.data(), n, Pen.radius);
                ShapeStroke(ctx, path.path, nullptr);
            }
        }
        Pen.radius = 0;
    } else {
        int32_t held = PolyBufSetPoints(points.data(), n, code & kFlagClosed);
        // A private copy, so that nothing written to the shared buffer during fill or stroke can
        // alter the outline.
        std::vector<FloatPoint> buffer(gPointBuffer.points, gPointBuffer.points + held);
        if (PenFills()) {
            PathOwner fill;
            if (fill) {
                PathAddPolyline(fill.path, buffer.data(), held, true);
                FillByFamily(ctx, fill.path, nullptr);
            }
            Pen.fillKind = 0;
        }
        if (Pen.lineWidth > 0) {
            if (PenIsWire()) {
                PathOwner path;
                if (path) {
                    PathAddPolyline(path.path, buffer.data(), held, false);
                    DrawWireStroke(ctx, path.path);
                }
            } else if (Pen.lineKind > 0 && Pen.lineCaps == 1 && !(code & kFlagSmooth)) {
                StrokeSegmentsCentred(ctx, buffer.data(), held);
            } else {
                // When the last point repeats the first, it is dropped and the subpath closed
                // instead, so the corner is joined like the others rather than ending in two caps.
                bool closed = held > 1 && buffer[held - 1].x == buffer[0].x && buffer[held - 1].y == buffer[0].y;
                PathOwner path;
                if (path) {
                    PathAddPolyline(path.path, buffer.data(), closed ? held - 1 : held, closed);
                    PenStroke(ctx, path.path, nullptr);
                }
            }
        }
    }
    GfxRestoreGState(ctx);
}

void DrawObjPath(GfxContext* ctx, const uint8_t* item) {
    std::vector<FloatPoint> points = ItemPoints(item);
    if (points.empty()) return;
    uint16_t code = ItemCode(item);
    GfxSaveGState(ctx);
    PathOwner path;
    if (path) {
        if (code & kFlagCubic)
            PathAddCubicCurves(path.path, points.data(), int32_t(points.size()));
        else
            PathAddQuadCurves(path.path, points.data(), int32_t(points.size()));
        if (PenFills()) {
            FillByFamily(ctx, path.path, nullptr);
            Pen.fillKind = 0;
        }
        if (Pen.lineWidth > 0) {
            // The dash is centred on the length of the whole path, not curve by curve.
            float centre = PointListGetLength(item);
            ShapeStroke(ctx, path.path, &centre);
        }
    }
    GfxRestoreGState(ctx);
}

void DrawObjForm(GfxContext* ctx, const uint8_t* item) {
    if (ItemSize(item) < 24) return DropFill();
    FloatRect f = ItemFrame(item);
    if (f.w == 0 && f.h == 0) return DropFill();
    // Two 16-bit values behind the frame, which is why 24 bytes are required above. A depth of 0
    // gives a plain polygon, anything larger a star.
    int32_t corners = ItemU16(item, offsetof(FormItem, corners)), depth = ItemU16(item, offsetof(FormItem, depth));
    GfxSaveGState(ctx);
    RotateByPen(ctx, f.x, f.y);
    int32_t held = PolyBufSetForm(f, corners, depth);
    std::vector<FloatPoint> buffer(gPointBuffer.points, gPointBuffer.points + held);
    if (PenFills()) {
        PathOwner fill;
        if (fill) {
            PathAddPolyline(fill.path, buffer.data(), held, true);
            FillByFamily(ctx, fill.path, nullptr);
        }
        DropFill();
    }
    if (Pen.lineWidth > 0) {
        PathOwner path;
        if (PenIsWire()) {
            if (path) {
                PathAddPolyline(path.path, buffer.data(), held, false);
                DrawWireStroke(ctx, path.path);
            }
        } else if (Pen.lineKind >= 1) {
            // The repeated top point makes the closing side a segment like the others, so it gets
            // its own centred dash.
            StrokeSegmentsCentred(ctx, buffer.data(), held);
        } else if (path) {
            PathAddPolyline(path.path, buffer.data(), held, false);
            PenStroke(ctx, path.path, nullptr);
        }
    }
    GfxRestoreGState(ctx);
}

// True means the kind belongs here, even if the drawer drew nothing because the item was too short
// or empty. False leaves the item for the caller to handle.
bool DrawShapeItem(GfxContext* ctx, GraphicRecord* g, const uint8_t* item) {
    switch (ItemCode(item) & 0xFF) {
    case kKindPnt:
        DrawObjPoint(ctx, item);
        return true;
    case kKindLine:
        DrawObjLine(ctx, g, item);
        return true;
    case kKindCrve:
        DrawObjCurve(ctx, item);
        return true;
    case kKindRect:
        DrawObjRect(ctx, item);
        return true;
    case kKindRRct:
        DrawObjRRect(ctx, item);
        return true;
    case kKindOval:
        DrawObjOval(ctx, item);
        return true;
    case kKindArc:
        DrawObjArc(ctx, g, item);
        return true;
    case kKindPoly:
    case kKindFree:
        DrawObjPoly(ctx, item);
        return true;
    case kKindPath:
        DrawObjPath(ctx, item);
        return true;
    case kKindForm:
        DrawObjForm(ctx, item);
        return true;
    default:
        return false;
    }
}
