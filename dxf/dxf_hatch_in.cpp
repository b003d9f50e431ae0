// DXF import of HATCH entities: every boundary path becomes one filled outline without a stroke; polyline paths
// with their bulges, edge paths with their lines, arcs, ellipse arcs and splines are flattened into points. The
// fill is solid or a two-family line pattern built from the first two pattern lines.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/point_buffer.h"
#include "dxf/dxf_entities_in.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_tables_in.h"
#include "render/drawing_stream.h"

int32_t DXFReadHatch(DXFImportContext& c, DataBuffer* stream);

namespace {

constexpr double kRadians = 0.017453292519943;
constexpr double kArcStep = 0.098175;       // radians between the points of a flattened arc
constexpr size_t kHatchPointLimit = 262144; // points kept per hatch, over all its paths

// Groups with one step of look-back: a reader that meets a group that is not its own hands it back.
struct GroupSource {
    DXFImportContext& c;
    ShortString value;
    int32_t code = 0;
    int32_t result = 0;
    bool held = false;

    int32_t Next() {
        if (held) {
            held = false;
            c.groupCode = code;
            return result;
        }
        result = DXFReadGroup(c, value);
        code = c.groupCode;
        return result;
    }
    void Back() { held = true; }
    double Number() const {
        double v = DXFNumber(value);
        return std::isfinite(v) ? v : 0.0;
    }
};

void AddPage(const DXFImportContext& c, double x, double y) {
    PolyBufAddPoint(PolyBufEnd(), DXFMapX(c, x), DXFMapY(c, y));
}

// A point appended unless it repeats the last one (edges share their corners).
void AddPageOnce(const DXFImportContext& c, double x, double y) {
    float px = DXFMapX(c, x), py = DXFMapY(c, y);
    int32_t n = gPointBuffer.count;
    if (n > 0 && gPointBuffer.points[n - 1].x == px && gPointBuffer.points[n - 1].y == py) return;
    PolyBufAddPoint(n, px, py);
}

// Points of an elliptic arc in drawing coordinates: centre, major axis end, ratio, parameter range in degrees.
void AddEllipseArc(const DXFImportContext& c, double cx, double cy, double mx, double my, double ratio, double start,
                   double end, bool ccw) {
    if (!ccw) {
        start = -start;
        end = -end;
        std::swap(start, end);
    }
    if (!std::isfinite(start) || !std::isfinite(end)) return;
    // A full turn when both angles name the same direction.
    double sweep = std::fmod(end - start, 360.0);
    if (sweep <= 0) sweep += 360;
    start = std::fmod(start, 360.0);
    end = start + sweep;
    double a0 = start * kRadians, a1 = end * kRadians;
    // Minor axis: the major axis turned a quarter counter-clockwise, times the ratio.
    double nx = -my * ratio, ny = mx * ratio;
    std::vector<FloatPoint> points;
    for (double a = a0;; a += kArcStep) {
        if (a > a1) a = a1;
        double x = cx + mx * std::cos(a) + nx * std::sin(a);
        double y = cy + my * std::cos(a) + ny * std::sin(a);
        points.push_back({float(x), float(y)});
        if (a >= a1 || points.size() >= size_t(kPointBufferCapacity)) break;
    }
    if (!ccw) std::reverse(points.begin(), points.end());
    for (const FloatPoint& p : points)
        AddPageOnce(c, p.x, p.y);
}

// An arc or ellipse edge as read: centre, radius or major-axis end, angles in degrees, ratio, direction.
struct DXFHatchEdgeRecord {
    double cx = 0, cy = 0;
    double radius = 0;     // of an arc
    double dx = 0, dy = 0; // the major-axis end of an ellipse
    double start = 0, end = 360;
    double ratio = 1;
    bool ccw = true;
};

// A circular arc edge flattened into the outline.
void DXFHatchArcEdge(const DXFImportContext& c, const DXFHatchEdgeRecord& e) {
    AddEllipseArc(c, e.cx, e.cy, e.radius, 0, 1, e.start, e.end, e.ccw);
}

// An elliptic arc edge flattened into the outline.
void DXFHatchEllipseEdge(const DXFImportContext& c, const DXFHatchEdgeRecord& e) {
    AddEllipseArc(c, e.cx, e.cy, e.dx, e.dy, e.ratio, e.start, e.end, e.ccw);
}

// A spline edge: its control points (or fit points) join the outline as they are read.
void DXFHatchSpline(const DXFImportContext& c, double x, double y) {
    AddPageOnce(c, x, y);
}

// One edge of an edge path: its groups up to the first one that belongs to something else.
void ReadEdge(GroupSource& g, int32_t type) {
    DXFImportContext& c = g.c;
    double x[4] = {}, y[4] = {}, radius = 0, ratio = 1, start = 0, end = 360;
    bool ccw = true;
    auto own = [type](int32_t code) {
        switch (type) {
        case 1:
            return code == 10 || code == 20 || code == 11 || code == 21;
        case 2:
            return code == 10 || code == 20 || code == 40 || code == 50 || code == 51 || code == 73;
        case 3:
            return code == 10 || code == 20 || code == 11 || code == 21 || code == 40 || code == 50 || code == 51 ||
                   code == 73;
        case 4:
            return code == 10 || code == 20 || code == 11 || code == 21 || code == 12 || code == 22 || code == 13 ||
                   code == 23 || code == 40 || code == 42 || (code >= 94 && code <= 97) || code == 73 || code == 74;
        default:
            return false;
        }
    };
    while (g.Next() > 0) {
        int32_t code = g.code;
        if (!own(code)) {
            g.Back();
            break;
        }
        double v = g.Number();
        if (type == 4) {
            // Spline edges: their control points (or fit points) make the outline.
            if (code == 10) x[0] = v;
            if (code == 20) DXFHatchSpline(c, x[0], v);
            if (code == 11) x[1] = v;
            if (code == 21) DXFHatchSpline(c, x[1], v);
            continue;
        }
        switch (code) {
        case 10:
            x[0] = v;
            break;
        case 20:
            y[0] = v;
            break;
        case 11:
            x[1] = v;
            break;
        case 21:
            y[1] = v;
            break;
        case 40:
            (type == 2 ? radius : ratio) = v;
            break;
        case 50:
            start = v;
            break;
        case 51:
            end = v;
            break;
        case 73:
            ccw = v != 0;
            break;
        default:
            break;
        }
    }
    switch (type) {
    case 1:
        AddPageOnce(c, x[0], y[0]);
        AddPageOnce(c, x[1], y[1]);
        break;
    case 2:
        DXFHatchArcEdge(c, DXFHatchEdgeRecord{x[0], y[0], radius, 0, 0, start, end, 1, ccw});
        break;
    case 3:
        DXFHatchEllipseEdge(c, DXFHatchEdgeRecord{x[0], y[0], 0, x[1], y[1], start, end, ratio, ccw});
        break;
    default:
        break;
    }
}

// One boundary path into the point buffer.
void DXFReadHatchPath(GroupSource& g, int32_t flags) {
    DXFImportContext& c = g.c;
    PolyBufReset();
    if (flags & 2) {
        // Polyline path: vertices with an optional bulge each; a bulge belongs to the segment that follows.
        bool closed = true;
        double x = 0, firstX = 0, firstY = 0;
        float bulge = 0;
        int32_t vertices = 0;
        while (g.Next() > 0) {
            switch (g.code) {
            case 72:
            case 93:
                break;
            case 73:
                closed = g.Number() != 0;
                break;
            case 10:
                x = g.Number();
                break;
            case 20:
                AddPage(c, x, g.Number());
                if (vertices++ == 0) firstX = x, firstY = g.Number();
                if (bulge != 0) DXFBulgeArc(bulge);
                bulge = 0;
                break;
            case 42:
                bulge = float(g.Number());
                break;
            default:
                g.Back();
                break;
            }
            if (g.held) break;
        }
        if (closed && bulge != 0 && vertices > 1) {
            AddPage(c, firstX, firstY);
            DXFBulgeArc(bulge);
        }
    } else {
        while (g.Next() > 0) {
            if (g.code == 72) {
                ReadEdge(g, int32_t(g.Number()));
                continue;
            }
            if (g.code != 93) {
                g.Back();
                break;
            }
        }
    }
    // The source boundary objects of the path.
    while (g.Next() > 0) {
        if (g.code != 97 && g.code != 330) {
            g.Back();
            break;
        }
    }
}

// The fill of the hatch for the outlines that follow: in the block's stream, or in the pen and layer of the page.
void DXFHatchStyle(DXFImportContext& c, DataBuffer* stream) {
    if (stream) {
        StreamSetLineSize(stream, 0);
        StreamSetFillStyle(stream, c.fillKind, c.fillWide);
        StreamSetFillColor(stream, c.fillColor);
        StreamSetRotate(stream, c.rotation);
        return;
    }
    c.page->layer = int16_t(c.layer);
    Pen.lineKind = 0;
    Pen.lineCaps = 0;
    Pen.lineWidth = 0;
    Pen.lineColor = 0;
    Pen.fillKind = c.fillKind;
    Pen.fillWide = c.fillWide;
    Pen.fillColor = c.fillColor;
    Pen.rotation = c.rotation;
}

// One boundary path's outline as a filled polygon.
void DXFHatchPolygon(DXFImportContext& c, const std::vector<FloatPoint>& path, DataBuffer* stream) {
    int32_t n = int32_t(path.size());
    DXFHatchStyle(c, stream);
    if (stream)
        StreamAddPoints(stream, path.data(), n, kStmPoly);
    else
        ObjNewPoly(c.page, path.data(), n, 0xA8, kStatusSelected);
}

} // namespace

int32_t DXFReadHatch(DXFImportContext& c, DataBuffer* stream) {
    DXFResetEntity(c);
    c.fillColor = 0;
    bool colorGiven = false, solid = false;
    DXFHatchPatternLine lines[4] = {};
    int32_t line = -1;
    std::vector<std::vector<FloatPoint>> paths;
    size_t kept = 0;
    GroupSource g{c};
    int32_t result;
    while ((result = g.Next()) > 0) {
        int32_t code = g.code;
        if (code == 0) {
            DXFSetName(c.entityName, g.value);
            break;
        }
        double v = g.Number();
        switch (code) {
        case 2:
            DXFSetName(c.tagName, g.value);
            break;
        case 62: {
            int32_t number = DXFInteger(g.value);
            if (number != 256) {
                c.fillColor = DXFColor(c, number == INT32_MIN ? 0 : std::abs(number));
                colorGiven = true;
            }
            break;
        }
        case 420:
            c.fillColor = uint32_t(DXFInteger(g.value)) & 0xFFFFFF;
            colorGiven = true;
            break;
        case 70:
            solid = DXFInteger(g.value) == 1;
            break;
        case 91: {
            int32_t budget = DXFInteger(g.value);
            for (int32_t i = 0; i < budget; ++i) {
                if (g.Next() <= 0) break;
                if (g.code != 92) {
                    g.Back();
                    break;
                }
                DXFReadHatchPath(g, DXFInteger(g.value));
                if (gPointBuffer.count >= 3 && kept + size_t(gPointBuffer.count) <= kHatchPointLimit) {
                    paths.emplace_back(gPointBuffer.points, gPointBuffer.points + gPointBuffer.count);
                    kept += size_t(gPointBuffer.count);
                }
            }
            break;
        }
        case 53:
            line = std::min(line + 1, 3);
            lines[line] = DXFHatchPatternLine{};
            lines[line].angle = float(std::rint(v));
            break;
        case 43:
            if (line >= 0) lines[line].baseX = float(v);
            break;
        case 44:
            if (line >= 0) lines[line].baseY = float(v);
            break;
        case 45:
            if (line >= 0) lines[line].offsetX = float(v * c.scale);
            break;
        case 46:
            if (line >= 0) lines[line].offsetY = float(v * c.scale);
            break;
        case 49:
            if (line >= 0) lines[line].dash = float(v);
            break;
        case 79:
            if (line >= 0) lines[line].dashCount = DXFInteger(g.value);
            break;
        case 10:
        case 20:
        case 30:
        case 41:
        case 47:
        case 52:
        case 71:
        case 75:
        case 76:
        case 77:
        case 78:
        case 98:
            break;
        default:
            DXFReadCommonGroup(c, g.value);
            break;
        }
    }
    if (c.hidden & 1) return result;
    if (!colorGiven) c.fillColor = c.color; // the layer's colour
    if (solid) {
        c.fillKind = 1;
        c.fillWide = 0;
    } else {
        c.fillKind = 4097;
        c.fillWide = 8;
        if (line >= 0) DXFHatchPattern(c, lines, line + 1);
    }
    for (const std::vector<FloatPoint>& path : paths)
        DXFHatchPolygon(c, path, stream);
    return result;
}
