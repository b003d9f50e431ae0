#include "exchange/pdf_paths.h"

#include <cmath>
#include <vector>

#include "core/object_constructors.h"
#include "core/pen_state.h"

namespace {

int32_t ObjectsMade(GraphicRecord* g) {
    return ObjIndexCount(g);
}

void EmitRects(PDFImportState& state, uint32_t mode) {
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

void HoleFill(const PDFImportState& state, int32_t s, uint32_t mode) {
    if (!(mode & kPdfPaintFill)) return;
    const PdfPath& path = state.work->path;
    Pen.fillColor = PDFPolygonContainsPoint(path.points, s - 1, path.points[s]) ? 0xFFFFFF : state.fillColor;
}

void EmitPolylines(PDFImportState& state, uint32_t mode) {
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
            if (start > 0) HoleFill(state, start, mode);
            ObjNewPoly(g, p, n, kKindPoly, kStatusSelected);
        }
        start = next;
    }
}

void EmitCurvePath(PDFImportState& state) {
    const PdfPath& path = state.work->path;
    if (path.count < 4) return;
    std::vector<FloatPoint> out;
    out.reserve(size_t(path.count) * 3);
    out.push_back(path.points[0]);
    for (int32_t i = 1; i < path.count; ++i) {
        FloatPoint p = path.points[i];
        switch (path.kinds[i]) {
        case kPdfPointMove:
            out.insert(out.end(), {p, p, p});
            break;
        case kPdfPointLine:
        case kPdfPointClose: {
            FloatPoint q = path.points[i - 1];
            FloatPoint m{(q.x + p.x) / 2, (q.y + p.y) / 2};
            out.insert(out.end(), {m, m, p});
            break;
        }
        case kPdfPointCurveEnd:
            if (i >= 2) out.insert(out.end(), {path.points[i - 2], path.points[i - 1], p});
            break;
        default:
            break; // control points go with their end; rectangle points are dropped from mixed paths
        }
    }
    ObjNewFilledPath(state.drawing, out.data(), int32_t(out.size()), uint16_t(kKindPath | kFlagCubic), kStatusSelected);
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

bool PDFPolygonContainsPoint(const FloatPoint* pts, int32_t n, FloatPoint p) {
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
            EmitRects(state, mode);
        else if (kinds == kPdfPointLine)
            EmitPolylines(state, mode);
        else
            EmitCurvePath(state);
        state.work->objects += ObjectsMade(state.drawing) - before;
    }
    path.count = 0;
    path.subpathStart = 0;
}
