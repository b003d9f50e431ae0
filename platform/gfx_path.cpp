// Path objects: outlines kept apart from any context (pattern cells, shapes built once and drawn often). Arcs and
// ellipses are kept as cubic curves.
#include "platform/gfx_context.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {
enum class GfxPathOp : uint8_t { Move, Line, Curve, Close };
struct GfxPathElement {
    GfxPathOp op;
    GfxPoint p[3];
};
} // namespace

struct GfxPath {
    std::vector<GfxPathElement> elements;
    bool hasCurrent = false;
    GfxPoint current, subpathStart;
};

static bool GfxPathFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Released paths kept for reuse with their element storage: drawers make a path for every object they draw, and
// allocating and growing its storage each time costs more than building it.
namespace {
constexpr size_t kGfxPathsKept = 16;
constexpr size_t kGfxPathElementsKept = 64; // larger storage is given back
std::vector<GfxPath*>& GfxPathsKept() {
    static auto* kept = new std::vector<GfxPath*>;
    return *kept;
}
} // namespace

GfxPath* GfxPathCreate() {
    std::vector<GfxPath*>& kept = GfxPathsKept();
    if (kept.empty()) {
        auto* path = new GfxPath;
        path->elements.reserve(8);
        return path;
    }
    GfxPath* path = kept.back();
    kept.pop_back();
    return path;
}
GfxPath* GfxPathCreateCopy(const GfxPath* path) {
    GfxPath* copy = GfxPathCreate();
    if (path) *copy = *path;
    return copy;
}
void GfxPathRelease(GfxPath* path) {
    if (!path) return;
    std::vector<GfxPath*>& kept = GfxPathsKept();
    if (kept.size() >= kGfxPathsKept || path->elements.capacity() > kGfxPathElementsKept) {
        delete path;
        return;
    }
    path->elements.clear();
    path->hasCurrent = false;
    path->current = path->subpathStart = GfxPoint{};
    kept.push_back(path);
}

void GfxPathMoveToPoint(GfxPath* path, double x, double y) {
    if (!path || !GfxPathFinite({x, y})) return;
    path->elements.push_back({GfxPathOp::Move, {{x, y}}});
    path->hasCurrent = true;
    path->current = path->subpathStart = {x, y};
}

void GfxPathAddLineToPoint(GfxPath* path, double x, double y) {
    if (!path || !path->hasCurrent || !GfxPathFinite({x, y})) return;
    path->elements.push_back({GfxPathOp::Line, {{x, y}}});
    path->current = {x, y};
}

void GfxPathAddCurveToPoint(GfxPath* path, double c1x, double c1y, double c2x, double c2y, double x, double y) {
    if (!path || !path->hasCurrent || !GfxPathFinite({c1x, c1y, c2x, c2y, x, y})) return;
    path->elements.push_back({GfxPathOp::Curve, {{c1x, c1y}, {c2x, c2y}, {x, y}}});
    path->current = {x, y};
}

void GfxPathAddQuadCurveToPoint(GfxPath* path, double cx, double cy, double x, double y) {
    if (!path || !path->hasCurrent) return;
    GfxPoint p0 = path->current;
    GfxPathAddCurveToPoint(path, p0.x + 2.0 / 3.0 * (cx - p0.x), p0.y + 2.0 / 3.0 * (cy - p0.y),
                           x + 2.0 / 3.0 * (cx - x), y + 2.0 / 3.0 * (cy - y), x, y);
}

void GfxPathCloseSubpath(GfxPath* path) {
    if (!path || !path->hasCurrent) return;
    path->elements.push_back({GfxPathOp::Close, {}});
    path->current = path->subpathStart;
}

void GfxPathAddRect(GfxPath* path, const GfxRect& r) {
    if (!path || !GfxPathFinite({r.x, r.y, r.w, r.h})) return;
    GfxPathMoveToPoint(path, r.x, r.y);
    GfxPathAddLineToPoint(path, r.x + r.w, r.y);
    GfxPathAddLineToPoint(path, r.x + r.w, r.y + r.h);
    GfxPathAddLineToPoint(path, r.x, r.y + r.h);
    GfxPathCloseSubpath(path);
}

// Arc of the ellipse with centre (cx, cy) and radii (rx, ry) from a0 to a1 as cubic pieces of at most a quarter
// turn each; joined to the current point by a line, or begun with a move when there is none.
static void GfxPathAddEllipticArc(GfxPath* path, double cx, double cy, double rx, double ry, double a0, double a1) {
    auto at = [&](double a) { return GfxPoint{cx + rx * std::cos(a), cy + ry * std::sin(a)}; };
    GfxPoint start = at(a0);
    if (path->hasCurrent)
        GfxPathAddLineToPoint(path, start.x, start.y);
    else
        GfxPathMoveToPoint(path, start.x, start.y);
    double sweep = a1 - a0;
    int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    pieces = std::min(pieces, 64);
    double step = sweep / pieces;
    double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
        double b0 = a0 + i * step, b1 = b0 + step;
        GfxPoint p0 = at(b0), p3 = at(b1);
        GfxPoint c1{p0.x - k * rx * std::sin(b0), p0.y + k * ry * std::cos(b0)};
        GfxPoint c2{p3.x + k * rx * std::sin(b1), p3.y - k * ry * std::cos(b1)};
        GfxPathAddCurveToPoint(path, c1.x, c1.y, c2.x, c2.y, p3.x, p3.y);
    }
}

namespace {
// The sines and cosines a whole turn from angle 0 takes in GfxPathAddEllipticArc (four quarter pieces), worked out
// once by the same expressions, so that a full ellipse has exactly the points the arc would give it.
struct GfxFullTurn {
    double cos0, sin0;
    double k;
    struct Piece {
        double cos0, sin0, cos1, sin1;
    } pieces[4];
};
const GfxFullTurn& GfxFullTurnGet() {
    static const GfxFullTurn turn = [] {
        GfxFullTurn t{};
        double a0 = 0, sweep = 2 * std::numbers::pi - a0;
        t.cos0 = std::cos(a0);
        t.sin0 = std::sin(a0);
        double step = sweep / 4;
        t.k = 4.0 / 3.0 * std::tan(step / 4);
        for (int i = 0; i < 4; ++i) {
            double b0 = a0 + i * step, b1 = b0 + step;
            t.pieces[i] = {std::cos(b0), std::sin(b0), std::cos(b1), std::sin(b1)};
        }
        return t;
    }();
    return turn;
}
} // namespace

void GfxPathAddEllipseInRect(GfxPath* path, const GfxRect& r) {
    if (!path || !GfxPathFinite({r.x, r.y, r.w, r.h})) return;
    double rx = std::fabs(r.w) / 2, ry = std::fabs(r.h) / 2;
    double cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    // An ellipse is a subpath of its own: the arc of a whole turn from angle 0, begun with a move.
    const GfxFullTurn& t = GfxFullTurnGet();
    GfxPathMoveToPoint(path, cx + rx * t.cos0, cy + ry * t.sin0);
    for (const GfxFullTurn::Piece& q : t.pieces) {
        GfxPoint p0{cx + rx * q.cos0, cy + ry * q.sin0}, p3{cx + rx * q.cos1, cy + ry * q.sin1};
        GfxPathAddCurveToPoint(path, p0.x - t.k * rx * q.sin0, p0.y + t.k * ry * q.cos0, p3.x + t.k * rx * q.sin1,
                               p3.y - t.k * ry * q.cos1, p3.x, p3.y);
    }
    GfxPathCloseSubpath(path);
}

void GfxPathAddArc(GfxPath* path, double x, double y, double radius, double startAngle, double endAngle,
                   bool clockwise) {
    if (!path || !GfxPathFinite({x, y, radius, startAngle, endAngle})) return;
    radius = std::fabs(radius);
    // As in a context: counter-clockwise arcs run to an end angle at or after the start, clockwise ones to an
    // end at or before it, going round once at most.
    const double turn = 2 * std::numbers::pi;
    if (!clockwise) {
        if (endAngle - startAngle > turn) endAngle = startAngle + std::fmod(endAngle - startAngle, turn) + turn;
        while (endAngle < startAngle)
            endAngle += turn;
        endAngle = std::min(endAngle, startAngle + turn);
    } else {
        while (endAngle > startAngle)
            endAngle -= turn;
        endAngle = std::max(endAngle, startAngle - turn);
    }
    GfxPathAddEllipticArc(path, x, y, radius, radius, startAngle, endAngle);
}

bool GfxPathIsEmpty(const GfxPath* path) {
    return !path || path->elements.empty();
}

GfxRect GfxPathGetBoundingBox(const GfxPath* path) {
    if (GfxPathIsEmpty(path)) return {};
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    for (const GfxPathElement& e : path->elements) {
        int n = e.op == GfxPathOp::Curve ? 3 : e.op == GfxPathOp::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            minX = std::min(minX, e.p[i].x), maxX = std::max(maxX, e.p[i].x);
            minY = std::min(minY, e.p[i].y), maxY = std::max(maxY, e.p[i].y);
        }
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void GfxAddPath(GfxContext* ctx, const GfxPath* path) {
    if (!ctx || !ctx->cr || ctx->st.singular || !path || path->elements.empty()) return;
    cairo_t* cr = ctx->cr;
    ctx->pathShape = GfxPathShape::Other;
    // A path object begins a new subpath; nothing joins it to the context's current point.
    cairo_new_sub_path(cr);
    for (const GfxPathElement& e : path->elements) {
        switch (e.op) {
        case GfxPathOp::Move:
            cairo_move_to(cr, e.p[0].x, e.p[0].y);
            break;
        case GfxPathOp::Line:
            cairo_line_to(cr, e.p[0].x, e.p[0].y);
            break;
        case GfxPathOp::Curve:
            cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y);
            break;
        case GfxPathOp::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

GfxPath* GfxCopyPath(const GfxContext* ctx) {
    auto* path = new GfxPath;
    if (!ctx || !ctx->cr || ctx->st.singular) return path;
    cairo_path_t* p = cairo_copy_path(ctx->cr);
    if (p->status == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < p->num_data; i += p->data[i].header.length) {
            const cairo_path_data_t* d = &p->data[i];
            GfxPathElement e{};
            switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO:
                e = {GfxPathOp::Move, {{d[1].point.x, d[1].point.y}}};
                break;
            case CAIRO_PATH_LINE_TO:
                e = {GfxPathOp::Line, {{d[1].point.x, d[1].point.y}}};
                break;
            case CAIRO_PATH_CURVE_TO:
                e = {GfxPathOp::Curve,
                     {{d[1].point.x, d[1].point.y}, {d[2].point.x, d[2].point.y}, {d[3].point.x, d[3].point.y}}};
                break;
            case CAIRO_PATH_CLOSE_PATH:
                e = {GfxPathOp::Close, {}};
                break;
            }
            path->elements.push_back(e);
        }
    }
    cairo_path_destroy(p);
    return path;
}
