#include "exchange/pdf_paths.h"

#include <cmath>
#include <vector>

#include "core/object_constructors.h"
#include "core/pen_state.h"

namespace {

int32_t ObjectsMade(GraphicRecord* g) {
    return ObjIndexCount(g);
}

void PDFEmitRects(PDFImportState& state, uint32_t mode) {
    const PdfPath& path = state.work->path;
    int32_t k = 0;
    for (int32_t i = 0; i < path.count; ++i) {
        if (path.kinds[i] != kPdfPointRectOrigin) continue;
        int32_t nth = k++;
        // A rectangle whose size did not fit into the path is dropped.
        if (i + 1 >= path.count || path.kinds[i + 1] != kPdfPointRectSize) continue;
        // Even-odd: every second rectangle of a path of rectangles is the hole of a frame.
        if ((mode & kPdfPaintEvenOdd) && (nth % 2) == 1) continue;
        float x = path.points[i].x, y = path.points[i].y;
        float w = path.points[i + 1].x, h = path.points[i + 1].y;
        // A rectangle drawn through a flipped or turned matrix has a negative size; the object keeps its corner
        // at the smaller coordinates so that its size stays positive.
        if (w < 0) {
            x += w;
            w = -w;
        }
        if (h < 0) {
            y += h;
            h = -h;
        }
        ObjNewRect(state.drawing, x, y, w, h, kStatusSelected);
    }
}

void PDFHoleFill(const PDFImportState& state, int32_t s, uint32_t mode) {
    if (!(mode & kPdfPaintFill)) return;
    const PdfPath& path = state.work->path;
    Pen.fillColor = PolygonContainsPoint(path.points, s - 1, path.points[s]) ? 0xFFFFFF : state.fillColor;
}

void PDFEmitPolylines(PDFImportState& state, uint32_t mode) {
    const PdfPath& path = state.work->path;
    GraphicRecord* g = state.drawing;
    if (path.count == 2) {
        ObjNewLine(g, path.points[0].x, path.points[0].y, path.points[1].x, path.points[1].y, kStatusSelected);
        return;
    }
    int32_t start = 0;
    while (start < path.count) {
        int32_t next = start + 1;
        while (next < path.count && path.kinds[next] != kPdfPointMove)
            ++next;
        int32_t n = next - start;
        const FloatPoint* p = path.points + start;
        if (n == 2) {
            ObjNewLine(g, p[0].x, p[0].y, p[1].x, p[1].y, kStatusSelected);
        } else {
            if (start > 0) PDFHoleFill(state, start, mode);
            ObjNewPoly(g, p, n, kKindPoly, kStatusSelected);
        }
        start = next;
    }
}

// One subpath in the form of a cubic path: its first point, then three points per segment.
using CubicPoints = std::vector<FloatPoint>;

// A straight segment to p: both control points at the midpoint.
void ObjAddPathLine(CubicPoints& s, FloatPoint p) {
    FloatPoint q = s.back();
    FloatPoint m{(q.x + p.x) / 2, (q.y + p.y) / 2};
    s.insert(s.end(), {m, m, p});
}

// A jump to p: both control points and the end at p.
void ObjAddPathJump(CubicPoints& s, FloatPoint p) {
    s.insert(s.end(), {p, p, p});
}

// The path cut into subpaths in cubic form: a move starts a new subpath, and so does a rectangle, which becomes
// the closed chain of its four sides. The path's first point starts a subpath whatever its kind.
std::vector<CubicPoints> CubicSubpaths(const PdfPath& path) {
    std::vector<CubicPoints> subpaths;
    for (int32_t i = 0; i < path.count; ++i) {
        FloatPoint p = path.points[i];
        uint8_t kind = path.kinds[i];
        if (kind == kPdfPointRectOrigin) {
            if (i + 1 >= path.count || path.kinds[i + 1] != kPdfPointRectSize) continue;
            FloatPoint size = path.points[i + 1];
            CubicPoints r{p};
            ObjAddPathLine(r, {p.x + size.x, p.y});
            ObjAddPathLine(r, {p.x + size.x, p.y + size.y});
            ObjAddPathLine(r, {p.x, p.y + size.y});
            ObjAddPathLine(r, p);
            subpaths.push_back(std::move(r));
            continue;
        }
        if (kind == kPdfPointMove || subpaths.empty()) {
            if (kind != kPdfPointRectSize) subpaths.push_back({p});
            continue;
        }
        switch (kind) {
        case kPdfPointLine:
        case kPdfPointClose:
            ObjAddPathLine(subpaths.back(), p);
            break;
        case kPdfPointCurveEnd:
            if (i >= 2) subpaths.back().insert(subpaths.back().end(), {path.points[i - 2], path.points[i - 1], p});
            break;
        default:
            break; // control points go with their curve end
        }
    }
    return subpaths;
}

void NewCubicPath(GraphicRecord* g, const CubicPoints& points) {
    ObjNewFilledPath(g, points.data(), int32_t(points.size()), uint16_t(kKindPath | kFlagCubic), kStatusSelected);
}

// A path of several subpaths: a path object has no moves, only straight jumps that would show as lines. So the
// fill becomes one object whose subpaths are each closed and reached from the first point and left back to it
// along the same jump (a jump there and back encloses nothing, and holes stay holes), and the stroke becomes one
// object per subpath.
void EmitSubpaths(PDFImportState& state, const std::vector<CubicPoints>& subpaths, uint32_t mode) {
    GraphicRecord* g = state.drawing;
    if (mode & kPdfPaintFill) {
        PDFApplyPaint(state, mode & ~kPdfPaintStroke);
        FloatPoint first = subpaths.front().front();
        CubicPoints joined{first};
        for (size_t k = 0; k < subpaths.size(); ++k) {
            const CubicPoints& s = subpaths[k];
            FloatPoint start = s.front();
            if (k > 0) ObjAddPathJump(joined, start);
            joined.insert(joined.end(), s.begin() + 1, s.end());
            if (s.back().x != start.x || s.back().y != start.y) ObjAddPathLine(joined, start);
            if (k > 0) ObjAddPathJump(joined, first);
        }
        NewCubicPath(g, joined);
    }
    if (mode & kPdfPaintStroke) {
        PDFApplyPaint(state, mode & ~kPdfPaintFill);
        for (const CubicPoints& s : subpaths)
            NewCubicPath(g, s);
    }
}

void PDFEmitCurvePath(PDFImportState& state, uint32_t mode) {
    const PdfPath& path = state.work->path;
    if (path.count < 4) return;
    std::vector<CubicPoints> subpaths = CubicSubpaths(path);
    // A subpath of its start point alone draws nothing.
    std::erase_if(subpaths, [](const CubicPoints& s) { return s.size() < 4; });
    if (subpaths.size() == 1)
        NewCubicPath(state.drawing, subpaths.front());
    else if (subpaths.size() > 1)
        EmitSubpaths(state, subpaths, mode);
}

} // namespace

void PDFAddPathPoint(PdfPath& path, const PdfMatrix& m, double x, double y, uint8_t kind) {
    if (path.count >= kPdfPathCapacity) return;
    double px = m.a * x + m.c * y, py = m.b * x + m.d * y;
    if (kind != kPdfPointRectSize) {
        px += m.tx;
        py += m.ty;
    }
    path.kinds[path.count] = kind;
    path.points[path.count] = {float(px), float(py)};
    ++path.count;
}

bool PDFPointsEqual(const PdfPath& path, int32_t i, int32_t j) {
    if (i < 0 || j < 0 || i >= path.count || j >= path.count) return false;
    return std::fabs(path.points[i].x - path.points[j].x) < 0.0005f &&
           std::fabs(path.points[i].y - path.points[j].y) < 0.0005f;
}

bool PolygonContainsPoint(const FloatPoint* pts, int32_t n, FloatPoint p) {
    bool inside = false;
    for (int32_t i = 0, j = n - 1; i < n; j = i++) {
        if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
            p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
            inside = !inside;
    }
    return inside;
}

void PDFApplyPaint(const PDFImportState& state, uint32_t mode) {
    Pen.rotation = 0;
    if (mode & kPdfPaintStroke) {
        const PdfMatrix& m = state.ctm;
        Pen.lineWidth = float(std::sqrt(m.c * m.c + m.d * m.d) * double(state.lineWidth));
        Pen.lineKind = state.lineKind;
        Pen.lineCaps = state.lineCap;
        Pen.lineColor = state.strokeColor;
    } else {
        Pen.lineWidth = 0;
        Pen.lineKind = 0;
        Pen.lineColor = 0;
    }
    if (mode & kPdfPaintFill) {
        Pen.fillKind = state.fillKind;
        Pen.fillWide = state.fillWide;
        Pen.fillColor = state.fillColor;
    } else {
        Pen.fillKind = 0;
        Pen.fillWide = 0;
        Pen.fillColor = 0;
    }
}

void PDFAddRectangle(PdfPath& path, const PdfMatrix& m, double x, double y, double w, double h) {
    if ((m.b == 0 && m.c == 0) || (m.a == 0 && m.d == 0)) {
        PDFAddPathPoint(path, m, x, y, kPdfPointRectOrigin);
        PDFAddPathPoint(path, m, w, h, kPdfPointRectSize);
        return;
    }
    // Turned by another angle, or sheared: the rectangle is the closed chain of its four corners.
    path.subpathStart = path.count;
    PDFAddPathPoint(path, m, x, y, kPdfPointMove);
    PDFAddPathPoint(path, m, x + w, y, kPdfPointLine);
    PDFAddPathPoint(path, m, x + w, y + h, kPdfPointLine);
    PDFAddPathPoint(path, m, x, y + h, kPdfPointLine);
    PDFAddPathPoint(path, m, x, y, kPdfPointClose);
}

void PDFFlushPath(PDFImportState& state, uint32_t mode) {
    PdfPath& path = state.work->path;
    // A move at the end of a path starts nothing that is painted (some writers put one behind every close); it
    // would only become an empty polygon or a jump.
    if (path.count >= 2 && path.kinds[path.count - 1] == kPdfPointMove) --path.count;
    if (mode != 0 && path.count >= 2 && state.drawing) {
        int32_t before = ObjectsMade(state.drawing);
        PDFApplyPaint(state, mode);
        uint8_t kinds = 0;
        for (int32_t i = 0; i < path.count; ++i)
            kinds |= path.kinds[i];
        kinds &= kPdfPointRectOrigin | kPdfPointCurveEnd | kPdfPointLine;
        if (kinds == kPdfPointRectOrigin)
            PDFEmitRects(state, mode);
        else if (kinds == kPdfPointLine)
            PDFEmitPolylines(state, mode);
        else
            PDFEmitCurvePath(state, mode);
        state.work->objects += ObjectsMade(state.drawing) - before;
    }
    path.count = 0;
    path.subpathStart = 0;
}
