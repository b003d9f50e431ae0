// DXF import of entities: the entity table of the three passes, and the readers of points, lines, circles, arcs,
// ellipses, splines, traces and solids, 3D faces, polylines (light and heavy, with bulges), hatches and images.
#include "dxf/dxf_entities_in.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "core/graphic_extension.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/point_buffer.h"
#include "dxf/dxf_blocks_in.h"
#include "dxf/dxf_dimensions_in.h"
#include "dxf/dxf_mtext_in.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_tables_in.h"
#include "dxf/dxf_texts_in.h"
#include "editing/path_smooth.h"
#include "render/drawing_stream.h"

namespace {

constexpr double kDegrees = 57.29577951308233;
constexpr double kRadians = 0.017453292519943;
constexpr uint32_t kSelected = kStatusSelected;

// The shared group loop of every entity reader: attributes reset, then each group to the entity's own handler or
// to the common groups, up to the group 0 of the next entity.
template <typename Own> int32_t ReadEntityGroups(DXFImportContext& c, Own&& own) {
    DXFResetEntity(c);
    ShortString value;
    int32_t result;
    while ((result = DXFReadGroup(c, value)) > 0) {
        if (c.groupCode == 0) {
            DXFSetName(c.entityName, value);
            break;
        }
        if (!own(c.groupCode, value)) DXFReadCommonGroup(c, value);
    }
    return result;
}

double Number(const ShortString& value) {
    double v = DXFNumber(value);
    return std::isfinite(v) ? v : 0.0;
}

float MapX(const DXFImportContext& c, const ShortString& value) {
    return DXFMapX(c, Number(value));
}
float MapY(const DXFImportContext& c, const ShortString& value) {
    return DXFMapY(c, Number(value));
}

// The page pen for an outlined shape of the current entity, on its layer.
void PagePen(DXFImportContext& c, float lineWidth, float rotation = 0) {
    c.page->layer = int16_t(c.layer);
    Pen.lineKind = c.lineKind;
    Pen.lineCaps = c.lineCaps;
    Pen.lineWidth = lineWidth;
    Pen.lineColor = c.color;
    Pen.fillKind = 0;
    Pen.fillWide = 0;
    Pen.fillColor = 0;
    Pen.rotation = rotation;
    Pen.beginArrow = 0;
    Pen.endArrow = 0;
}

// The attribute items of an outlined shape in a block stream.
void StreamPen(DataBuffer* s, const DXFImportContext& c, float lineWidth) {
    StreamSetLineType(s, c.lineKind, c.lineCaps);
    StreamSetLineSize(s, lineWidth);
    StreamSetLineColor(s, c.color);
}

void Count(DXFImportContext& c, const ShortString& name, DXFPass pass, bool skipped) {
    DXFEntityCount* found = nullptr;
    for (DXFEntityCount& entry : c.counts)
        if (ShortStringView(entry.name) == ShortStringView(name)) found = &entry;
    if (!found) {
        if (c.counts.size() >= 256) return; // names are outside data: the table stays small
        c.counts.push_back(DXFEntityCount{name});
        found = &c.counts.back();
    }
    if (skipped)
        ++found->skipped;
    else if (pass == DXFPass::Page)
        ++found->page;
    else if (pass == DXFPass::Block)
        ++found->block;
}

// Arc start and sweep from the angles as read: the sweep runs counter-clockwise from start to end.
void ArcAngles(double start, double end, float& outStart, float& outSweep) {
    outStart = float(std::fmod(start, 360.0));
    outSweep = float(std::fmod((start > end ? end + 360.0 : end) - start, 360.0));
}

// A sweep of 0 draws the whole circle. Angles that went through radians and back (an end of 2 pi written with a few
// digits, a start of 0 plus rounding) leave a remainder of a few millionths of a degree instead: that is a whole
// circle too, not an arc too short to see.
constexpr double kWholeSweepTolerance = 1e-3;

bool SweepIsWhole(float sweep) {
    return std::fabs(sweep) < kWholeSweepTolerance;
}

// POINT

int32_t EntityPoint(DXFImportContext& c, DXFPass pass, DataBuffer*) {
    FloatPoint p{0, 0};
    bool byBlock = false;
    int32_t result = ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        case 10:
            p.x = MapX(c, v);
            return true;
        case 20:
            p.y = MapY(c, v);
            return true;
        case 50:
            c.rotation = float(std::fmod(360.0 - std::fmod(Number(v), 360.0), 360.0));
            return true;
        case 62:
            byBlock = DXFInteger(v) == 0;
            return false;
        default:
            return false;
        }
    });
    if (c.hidden & 1) return result;
    if (pass == DXFPass::Prescan) {
        DXFGrowExtents(c, p.x, p.y);
    } else if (pass == DXFPass::Page && c.pointMarker) {
        int32_t id = GraphicExtAddStream(c.page, c.pointMarker);
        if (id >= 1) {
            FloatRect box = StreamGetBounds(c.pointMarker);
            box.x += p.x;
            box.y += p.y;
            PagePen(c, c.lineWidth, c.rotation);
            ObjNewStreamPict(c.page, box, uint32_t(id), kSelected);
        }
    }
    if (byBlock) c.xdataPoint = p;
    return result;
}

// LINE, 3DLINE

int32_t EntityLine(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    FloatPoint a{0, 0}, b{0, 0};
    int32_t result = ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        case 10:
            a.x = MapX(c, v);
            return true;
        case 20:
            a.y = MapY(c, v);
            return true;
        case 11:
            b.x = MapX(c, v);
            return true;
        case 21:
            b.y = MapY(c, v);
            return true;
        default:
            return false;
        }
    });
    if (c.hidden & 1) return result;
    if (pass == DXFPass::Prescan) {
        DXFGrowExtents(c, a.x, a.y);
        DXFGrowExtents(c, b.x, b.y);
        return result;
    }
    if (a.x == b.x && a.y == b.y) return result;
    if (pass == DXFPass::Block) {
        if (!s || c.lineWidth <= 0) return result;
        StreamPen(s, c, c.lineWidth);
        StreamAddLine(s, a, b);
    } else {
        PagePen(c, c.lineWidth);
        ObjNewLine(c.page, a.x, a.y, b.x, b.y, kSelected);
    }
    return result;
}

// CIRCLE

int32_t EntityCircle(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    FloatPoint centre{0, 0};
    double radius = 0;
    int32_t result = ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        case 10:
            centre.x = MapX(c, v);
            return true;
        case 20:
            centre.y = MapY(c, v);
            return true;
        case 40:
            radius = Number(v) * c.scaleX;
            return true;
        default:
            return false;
        }
    });
    if (c.hidden & 1) return result;
    float r = float(std::fabs(radius));
    if (pass == DXFPass::Prescan) {
        // The whole circle counts, so that the extents hold what is drawn.
        DXFGrowExtents(c, centre.x - r, centre.y - r);
        DXFGrowExtents(c, centre.x + r, centre.y + r);
        return result;
    }
    if (r == 0) return result;
    FloatRect box{centre.x - r, centre.y - r, 2 * r, 2 * r};
    if (pass == DXFPass::Block) {
        if (!s || c.lineWidth <= 0) return result;
        StreamPen(s, c, c.lineWidth);
        StreamSetFillStyle(s, 0, 0);
        StreamSetRotate(s, 0);
        StreamAddOval(s, box.x, box.y, box.w, box.h);
        return result;
    }
    if (c.options & kDXFSheetMatch) {
        // Small circles of a sheet drawing are dots.
        float size = 0;
        if (c.lineWidth >= r)
            size = c.lineWidth * 0.5f;
        else if (r <= 2 && c.lineWidth <= 1)
            size = 1.0f;
        if (size > 0) {
            PagePen(c, size);
            ObjNewPoint(c.page, centre, kSelected);
            return result;
        }
    }
    PagePen(c, c.lineWidth);
    ObjNewOval(c.page, box, kSelected);
    return result;
}

// ARC

int32_t EntityArc(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    FloatPoint centre{0, 0};
    double radius = 0, start = 0, end = 0;
    int32_t result = ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        case 10:
            centre.x = MapX(c, v);
            return true;
        case 20:
            centre.y = MapY(c, v);
            return true;
        case 40:
            radius = Number(v) * c.scaleX;
            return true;
        case 50:
            start = Number(v);
            return true;
        case 51:
            end = Number(v);
            return true;
        default:
            return false;
        }
    });
    if (c.hidden & 1) return result;
    float r = float(std::fabs(radius));
    float a0, sweep;
    ArcAngles(start, end, a0, sweep);
    if (pass == DXFPass::Prescan) {
        // The arc itself counts: its ends and the quadrant points it passes (a large radius with a short sweep
        // reaches far less than its circle).
        double s0 = a0 < 0 ? a0 + 360.0 : a0;
        double turn = sweep <= 0 ? 360.0 : sweep;
        auto grow = [&](double degrees) {
            double a = degrees * kRadians;
            DXFGrowExtents(c, float(centre.x + r * std::cos(a)), float(centre.y + r * std::sin(a)));
        };
        grow(s0);
        grow(s0 + turn);
        for (int q = 0; q < 8; ++q) {
            double at = q * 90.0;
            if (at > s0 && at < s0 + turn) grow(at);
        }
        return result;
    }
    if (r == 0) return result;
    // The box's height is negative: it runs upward from its corner, as angles run counter-clockwise with y up.
    FloatRect box{centre.x - r, centre.y + r, 2 * r, -2 * r};
    if (pass == DXFPass::Block) {
        if (!s) return result;
        StreamPen(s, c, c.lineWidth);
        StreamSetFillStyle(s, 0, 0);
        StreamSetRotate(s, 0);
        if (SweepIsWhole(sweep))
            StreamAddOval(s, box.x, box.y, box.w, box.h);
        else
            StreamAddArc(s, box.x, box.y, box.w, box.h, a0, sweep);
        return result;
    }
    PagePen(c, c.lineWidth);
    if (SweepIsWhole(sweep))
        ObjNewOval(c.page, box, kSelected);
    else
        ObjNewArc(c.page, box, a0, sweep, kSelected);
    return result;
}

// ELLIPSE

int32_t EntityEllipse(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    FloatPoint centre{0, 0};
    double mx = 0, my = 0, ratio = 1.0, start = 0, end = 0;
    bool flipped = false;
    int32_t result = ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        case 10:
            centre.x = MapX(c, v);
            return true;
        case 20:
            centre.y = MapY(c, v);
            return true;
        case 11:
            mx = Number(v) * c.scaleX;
            return true;
        case 21:
            my = Number(v) * c.scaleY;
            return true;
        case 40:
            ratio = Number(v);
            return true;
        case 41:
            start = Number(v) * kDegrees;
            return true;
        case 42:
            end = Number(v) * kDegrees;
            return true;
        case 230:
            flipped = Number(v) < 0;
            return true;
        case 210:
        case 220:
            return true;
        default:
            return false;
        }
    });
    if (c.hidden & 1) return result;
    if (flipped) {
        mx = -mx;
        my = -my;
    }
    double a = GeoHypot(mx, my);
    double b = ratio * a;
    if (pass == DXFPass::Prescan) {
        // Points along the part of the ellipse that is drawn.
        double p0 = start * kRadians, p1 = end * kRadians;
        if (!(p1 > p0)) p1 += 2 * M_PI;
        if (!(p1 - p0 <= 2 * M_PI + 1e-9)) p1 = p0 + 2 * M_PI;
        double nx = -my * ratio, ny = mx * ratio;
        for (int i = 0; i <= 64; ++i) {
            double t = p0 + (p1 - p0) * i / 64;
            DXFGrowExtents(c, float(centre.x + mx * std::cos(t) + nx * std::sin(t)),
                           float(centre.y + my * std::cos(t) + ny * std::sin(t)));
        }
        return result;
    }
    if (a == 0) return result;
    double angle = GeoVectorAngle(mx, my);
    c.rotation = float(angle);
    FloatPoint corner{float(centre.x - a), float(centre.y + b)};
    if (angle != 0) DXFRotateAround(corner, centre, angle);
    FloatRect box{corner.x, corner.y, float(2 * a), float(-2 * b)};
    float a0, sweep;
    ArcAngles(start, end, a0, sweep);
    bool full = sweep > 359 || SweepIsWhole(sweep);
    if (pass == DXFPass::Block) {
        if (!s) return result;
        StreamPen(s, c, c.lineWidth);
        StreamSetFillStyle(s, 0, 0);
        StreamSetRotate(s, c.rotation);
        if (full)
            StreamAddOval(s, box.x, box.y, box.w, box.h);
        else
            StreamAddArc(s, box.x, box.y, box.w, box.h, a0, sweep);
        return result;
    }
    PagePen(c, c.lineWidth, c.rotation);
    if (full)
        ObjNewOval(c.page, box, kSelected);
    else
        ObjNewArc(c.page, box, a0, sweep, kSelected);
    return result;
}

// SPLINE: control points fill the point buffer from slot 0, fit points its even slots.

int32_t EntitySpline(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    PolyBufReset();
    std::fill(std::begin(gPointBuffer.points), std::end(gPointBuffer.points), FloatPoint{0, 0});
    int32_t control = 0, fit = 0, flags = 0, degree = 0;
    int32_t result = ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        case 10:
            if (control < kPointBufferCapacity) gPointBuffer.points[control].x = MapX(c, v);
            return true;
        case 20:
            if (control < kPointBufferCapacity) gPointBuffer.points[control++].y = MapY(c, v);
            return true;
        case 11:
            if (2 * fit < kPointBufferCapacity) gPointBuffer.points[2 * fit].x = MapX(c, v);
            return true;
        case 21:
            if (2 * fit < kPointBufferCapacity) gPointBuffer.points[2 * fit++].y = MapY(c, v);
            return true;
        case 70:
            flags = DXFInteger(v);
            return true;
        case 71:
            degree = DXFInteger(v);
            return true;
        case 72:
        case 73:
        case 74:
        case 12:
        case 13:
        case 22:
        case 23:
        case 30:
        case 31:
        case 32:
        case 33:
        case 40:
        case 41:
        case 42:
        case 43:
        case 44:
            return true;
        default:
            return false;
        }
    });
    int32_t count = fit > 0 ? std::min(2 * fit - 1, kPointBufferCapacity) : control;
    gPointBuffer.count = count;
    if (c.hidden & 1 || (degree != 2 && degree != 3) || count < 2) return result;
    FloatPoint* points = gPointBuffer.points;
    if (pass == DXFPass::Prescan) {
        for (int32_t i = 0; i < count; ++i)
            DXFGrowExtents(c, points[i].x, points[i].y);
        return result;
    }
    if (degree == 3 && fit > 0) PathSmooth(points, count);
    if (pass == DXFPass::Block) {
        if (!s) return result;
        StreamPen(s, c, c.lineWidth);
        StreamSetFillStyle(s, 0, 0);
        StreamSetRotate(s, 0);
        uint16_t code =
            degree == 3 ? (fit > 0 ? uint16_t(kStmPath | kStmCubic) : uint16_t(kStmPoly)) : uint16_t(kStmPath);
        StreamAddPoints(s, points, count, code);
        return result;
    }
    PagePen(c, c.lineWidth);
    if (degree == 3 && fit > 0) {
        if (flags & 1)
            ObjNewFilledPath(c.page, points, count, 0xA9, kSelected);
        else
            ObjNewPath(c.page, points, count, count < 4 ? 0xA9 : 0x2A9, kSelected);
    } else if (degree == 3) {
        ObjNewPoly(c.page, points, count, 0xA8, kSelected);
    } else {
        ObjNewPoly(c.page, points, count, 0xA9, kSelected);
    }
    return result;
}

// TRACE, SOLID: a filled outline of three or four corners.

int32_t EntitySolid(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    double x[4] = {}, y[4] = {};
    double mirror = 1.0;
    int32_t result = ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        if (code >= 10 && code <= 13) {
            x[code - 10] = Number(v);
            return true;
        }
        if (code >= 20 && code <= 23) {
            y[code - 20] = Number(v);
            return true;
        }
        if (code == 230) {
            mirror = Number(v);
            return true;
        }
        return code == 210 || code == 220;
    });
    if (c.hidden & 1) return result;
    FloatPoint p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = FloatPoint{DXFMapX(c, x[i] * mirror), DXFMapY(c, y[i])};
    if (pass == DXFPass::Prescan) {
        for (const FloatPoint& q : p)
            DXFGrowExtents(c, q.x, q.y);
        return result;
    }
    FloatPoint outline[5];
    int32_t n;
    if (p[2].x == p[3].x && p[2].y == p[3].y) {
        outline[0] = p[0], outline[1] = p[1], outline[2] = p[2], outline[3] = p[0];
        n = 4;
    } else {
        outline[0] = p[0], outline[1] = p[1], outline[2] = p[3], outline[3] = p[2], outline[4] = p[0];
        n = 5;
    }
    PolyBufReset();
    PolyBufAppend(0, outline, n);
    if (pass == DXFPass::Block) {
        if (!s) return result;
        StreamSetLineSize(s, 0);
        StreamSetFillStyle(s, 1, 0);
        StreamSetFillColor(s, c.color);
        StreamAddPoints(s, outline, n, kStmPoly);
        return result;
    }
    c.page->layer = int16_t(c.layer);
    Pen.lineKind = 0;
    Pen.lineCaps = 0;
    Pen.lineWidth = 0;
    Pen.lineColor = 0;
    Pen.fillKind = 1;
    Pen.fillWide = 0;
    Pen.fillColor = c.color;
    Pen.rotation = 0;
    ObjNewPoly(c.page, outline, n, 0xA8, kSelected);
    return result;
}

// 3DFACE: read and dropped; its group 70 is kept.

int32_t Entity3DFace(DXFImportContext& c, DXFPass, DataBuffer*) {
    return ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        if ((code >= 10 && code <= 13) || (code >= 20 && code <= 23) || (code >= 30 && code <= 33)) return true;
        if (code == 70) {
            c.faceEdges = int16_t(std::clamp(DXFInteger(v), -32768, 32767));
            return true;
        }
        return false;
    });
}

// Polylines. Vertices and their bulges are collected first; the outline is then built in the point buffer with
// the bulged segments flattened into arc points.

struct PolylineRecord {
    float constantWidth = 0, startWidth = 0, endWidth = 0;
    uint16_t flags = 0; // bit 0 closed
    std::vector<FloatPoint> vertices;
    std::vector<float> bulges;
};

void AddVertex(PolylineRecord& r) {
    if (int32_t(r.vertices.size()) >= kPointBufferCapacity) return; // further vertices overwrite the last
    r.vertices.push_back({0, 0});
    r.bulges.push_back(0);
}

// The outline into the point buffer: vertices, arc points of bulged segments, and the closing vertex when closed.
int32_t PolylineOutline(const PolylineRecord& r) {
    PolyBufReset();
    int32_t n = int32_t(r.vertices.size());
    for (int32_t i = 0; i < n; ++i) {
        PolyBufAddPoint(PolyBufEnd(), r.vertices[size_t(i)].x, r.vertices[size_t(i)].y);
        if (i > 0 && r.bulges[size_t(i - 1)] != 0) DXFBulgeArc(r.bulges[size_t(i - 1)]);
    }
    if ((r.flags & 1) && n > 2) {
        PolyBufAddPoint(PolyBufEnd(), r.vertices[0].x, r.vertices[0].y);
        if (r.bulges[size_t(n - 1)] != 0) DXFBulgeArc(r.bulges[size_t(n - 1)]);
    }
    return gPointBuffer.count;
}

// The circle of a two-vertex polyline with a bulge of 1 (a donut).
void PolyCircle(DXFImportContext& c, const PolylineRecord& r, DataBuffer* s) {
    FloatPoint a = r.vertices[0], b = r.vertices[1];
    double d = GeoHypot(b.x - a.x, b.y - a.y) + r.startWidth * 0.5;
    FloatRect box{float((a.x + b.x - d) / 2), float((a.y + b.y - d) / 2), float(d), float(d)};
    if (s)
        StreamAddOval(s, box.x, box.y, box.w, box.h);
    else
        ObjNewOval(c.page, box, kSelected);
}

int32_t EntityPolylineCommon(DXFImportContext& c, DXFPass pass, DataBuffer* s, PolylineRecord& r, bool heavy,
                             int32_t result) {
    if (c.hidden & 1) return result;
    int32_t n = int32_t(r.vertices.size());
    if (pass == DXFPass::Prescan) {
        for (const FloatPoint& v : r.vertices)
            DXFGrowExtents(c, v.x, v.y);
        return result;
    }
    if (n < 2 || (pass == DXFPass::Block && !s)) return result;
    float width;
    if (heavy && pass == DXFPass::Page) {
        width = (r.startWidth > 0 && r.startWidth == r.endWidth) ? r.startWidth : c.lineWidth;
    } else if (c.options & kDXFShowLineWeight) {
        width = r.constantWidth > 0                                ? r.constantWidth
                : (r.startWidth > 0 && r.startWidth == r.endWidth) ? r.startWidth
                                                                   : c.lineWidth;
    } else {
        width = DXFDefaultLineWidth(c);
    }
    bool donut = heavy && n == 2 && r.bulges[0] == 1.0f;
    bool bulged = false;
    for (int32_t i = 0; i < n; ++i)
        bulged = bulged || (r.bulges[size_t(i)] != 0 && (i < n - 1 || (r.flags & 1)));
    if (pass == DXFPass::Block) {
        c.lineWidth = width;
        StreamPen(s, c, width);
        StreamSetFillStyle(s, 0, 0);
        if (donut) {
            PolyCircle(c, r, s);
        } else if (n == 2 && !bulged) {
            StreamAddLine(s, r.vertices[0], r.vertices[1]);
        } else {
            int32_t count = PolylineOutline(r);
            StreamAddPoints(s, gPointBuffer.points, count, kStmPoly);
        }
        return result;
    }
    PagePen(c, width);
    if (donut) {
        PolyCircle(c, r, nullptr);
    } else if (n == 2 && !bulged) {
        ObjNewLine(c.page, r.vertices[0].x, r.vertices[0].y, r.vertices[1].x, r.vertices[1].y, kSelected);
    } else {
        int32_t count = PolylineOutline(r);
        if (count >= 2) ObjNewPoly(c.page, gPointBuffer.points, count, 0xA8, kSelected);
    }
    return result;
}

int32_t EntityPolyline(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    PolylineRecord r;
    int32_t follow = 0;
    int32_t result = ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        case 10:
        case 20:
        case 30:
            return true;
        case 40:
            r.startWidth = float(Number(v) * c.scaleX);
            return true;
        case 41:
            r.endWidth = float(Number(v) * c.scaleX);
            return true;
        case 66:
            follow = DXFInteger(v);
            return true;
        case 70:
            r.flags = uint16_t(DXFInteger(v));
            return true;
        case 75:
            return true;
        default:
            return false;
        }
    });
    // The VERTEX entities up to the SEQEND; their attribute groups do not change the polyline's.
    if (follow == 1) {
        uint16_t lineKind = c.lineKind, hidden = c.hidden, layer = c.layer;
        float lineWidth = c.lineWidth;
        uint32_t color = c.color;
        ShortString value;
        while (result > 0 && DXFNameIs(c.entityName, "VERTEX")) {
            bool added = false;
            while ((result = DXFReadGroup(c, value)) > 0) {
                if (c.groupCode == 0) {
                    DXFSetName(c.entityName, value);
                    break;
                }
                switch (c.groupCode) {
                case 10:
                    AddVertex(r);
                    added = !r.vertices.empty();
                    if (added) r.vertices.back().x = MapX(c, value);
                    break;
                case 20:
                    if (added) r.vertices.back().y = MapY(c, value);
                    break;
                case 40:
                    r.startWidth = float(Number(value) * c.scaleX);
                    break;
                case 41:
                    r.endWidth = float(Number(value) * c.scaleX);
                    break;
                case 42:
                    if (added) r.bulges.back() = float(Number(value));
                    break;
                case 70:
                    // Polyface mesh records carry no point of the outline.
                    if ((DXFInteger(value) & 0x80) && added && !r.vertices.empty()) {
                        r.vertices.pop_back();
                        r.bulges.pop_back();
                        added = false;
                    }
                    break;
                default:
                    break;
                }
            }
            if (result <= 0) break;
        }
        c.lineKind = lineKind, c.hidden = hidden, c.layer = layer, c.lineWidth = lineWidth, c.color = color;
    }
    return EntityPolylineCommon(c, pass, s, r, true, result);
}

int32_t EntityLWPolyline(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    PolylineRecord r;
    int32_t result = ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        case 10:
            AddVertex(r);
            r.vertices.back().x = MapX(c, v);
            return true;
        case 20:
            if (!r.vertices.empty()) r.vertices.back().y = MapY(c, v);
            return true;
        case 40:
            r.startWidth = float(Number(v) * c.scaleX);
            return true;
        case 41:
            r.endWidth = float(Number(v) * c.scaleX);
            return true;
        case 42:
            if (!r.bulges.empty()) r.bulges.back() = float(Number(v));
            return true;
        case 43:
            r.constantWidth = float(Number(v) * c.scaleX);
            return true;
        case 70:
            r.flags = uint16_t(DXFInteger(v));
            return true;
        case 90:
            return true;
        default:
            return false;
        }
    });
    return EntityPolylineCommon(c, pass, s, r, false, result);
}

// IMAGE, IMAGEDEF: read to their end, nothing is placed; the insertion point counts for the extents.

int32_t EntityImage(DXFImportContext& c, DXFPass pass, DataBuffer*) {
    FloatPoint p{0, 0};
    int32_t result = ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        case 1:
            c.text = v;
            return true;
        case 10:
            p.x = MapX(c, v);
            return true;
        case 20:
            p.y = MapY(c, v);
            return true;
        case 5:
        case 11:
        case 21:
        case 90:
        case 280:
        case 281:
        case 340:
            return true;
        default:
            return false;
        }
    });
    if (pass == DXFPass::Prescan && !(c.hidden & 1)) DXFGrowExtents(c, p.x, p.y);
    return result;
}

} // namespace

int32_t DXFReadHatchEntity(DXFImportContext& c, DataBuffer* stream); // dxf_hatch_in.cpp

namespace {

int32_t EntityHatch(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    if (pass == DXFPass::Prescan || !(c.options & kDXFShowFillings)) return DXFSkipEntity(c);
    if (pass == DXFPass::Block && !s) return DXFSkipEntity(c);
    return DXFReadHatchEntity(c, pass == DXFPass::Block ? s : nullptr);
}

int32_t EntitySkip(DXFImportContext& c, DXFPass, DataBuffer*) {
    return DXFSkipEntity(c);
}

using EntityReader = int32_t (*)(DXFImportContext&, DXFPass, DataBuffer*);

// What each pass does with an entity: read it with its reader, or read past it. Kinds marked Later have no reader
// yet: they are read past and counted as skipped.
enum class Use : uint8_t { Read, Skip, Later };

struct EntityKind {
    std::string_view name;
    EntityReader reader;
    Use prescan, block, page;
};

constexpr EntityKind kEntityKinds[] = {
    {"POINT", EntityPoint, Use::Read, Use::Read, Use::Read},
    {"LINE", EntityLine, Use::Read, Use::Read, Use::Read},
    {"3DLINE", EntityLine, Use::Read, Use::Read, Use::Read},
    {"CIRCLE", EntityCircle, Use::Read, Use::Read, Use::Read},
    {"ARC", EntityArc, Use::Read, Use::Read, Use::Read},
    {"ELLIPSE", EntityEllipse, Use::Read, Use::Read, Use::Read},
    {"SPLINE", EntitySpline, Use::Read, Use::Read, Use::Read},
    {"3DFACE", Entity3DFace, Use::Read, Use::Read, Use::Read},
    {"TRACE", EntitySolid, Use::Read, Use::Read, Use::Read},
    {"SOLID", EntitySolid, Use::Read, Use::Read, Use::Read},
    {"POLYLINE", EntityPolyline, Use::Read, Use::Read, Use::Read},
    {"LWPOLYLINE", EntityLWPolyline, Use::Read, Use::Read, Use::Read},
    {"HATCH", EntityHatch, Use::Skip, Use::Read, Use::Read},
    {"IMAGE", EntityImage, Use::Read, Use::Skip, Use::Read},
    {"IMAGEDEF", EntityImage, Use::Read, Use::Skip, Use::Read},
    {"TEXT", DXFEntityText, Use::Read, Use::Read, Use::Read},
    {"MTEXT", DXFEntityMText, Use::Read, Use::Read, Use::Read},
    {"ATTDEF", DXFEntityAttDef, Use::Read, Use::Read, Use::Read},
    {"ATTRIB", DXFEntityAttrib, Use::Read, Use::Read, Use::Read},
    {"INSERT", DXFEntityInsert, Use::Read, Use::Read, Use::Read},
    {"DIMENSION", DXFEntityDimension, Use::Read, Use::Read, Use::Read},
    {"SEQEND", DXFEntitySeqend, Use::Skip, Use::Skip, Use::Read},
    {"WIPEOUT", EntitySkip, Use::Skip, Use::Skip, Use::Skip},
    {"VIEWPORT", EntitySkip, Use::Skip, Use::Skip, Use::Skip},
};

} // namespace

int32_t DXFDispatchEntity(DXFImportContext& c, DXFPass pass, DataBuffer* stream) {
    ShortString name = c.entityName;
    for (const EntityKind& kind : kEntityKinds) {
        if (kind.name != ShortStringView(name)) continue;
        Use use = pass == DXFPass::Prescan ? kind.prescan : pass == DXFPass::Block ? kind.block : kind.page;
        if (pass != DXFPass::Prescan) Count(c, name, pass, use == Use::Later);
        return use == Use::Read ? kind.reader(c, pass, stream) : DXFSkipEntity(c);
    }
    if (pass != DXFPass::Prescan && name.length) Count(c, name, pass, true);
    return DXFSkipEntity(c);
}

void DXFGrowExtents(DXFImportContext& c, float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // Both bounds are tested: the pre-scan starts from an empty box, where the first point is both.
    c.extMinX = std::min(c.extMinX, x);
    c.extMaxX = std::max(c.extMaxX, x);
    c.extMinY = std::min(c.extMinY, y);
    c.extMaxY = std::max(c.extMaxY, y);
}

void DXFRotateAround(FloatPoint& point, FloatPoint centre, double degrees) {
    double a = degrees * kRadians;
    double dx = point.x - centre.x, dy = point.y - centre.y;
    point.x = float(centre.x + std::cos(a) * dx - std::sin(a) * dy);
    point.y = float(centre.y + std::cos(a) * dy + std::sin(a) * dx);
}

void DXFPointSymbol(DataBuffer* s, const DXFImportContext& c, float x, float y) {
    float size = c.pointSize > 0 ? c.pointSize * c.scale : 262144.0f;
    switch (c.pointMode & 31) {
    case 0:
        StreamAddPoint(s, {x, y});
        break;
    case 2:
        StreamAddLine(s, {x, y - size}, {x, y + size});
        StreamAddLine(s, {x - size, y}, {x + size, y});
        break;
    case 3:
        StreamAddLine(s, {x - size, y - size}, {x + size, y + size});
        StreamAddLine(s, {x + size, y - size}, {x - size, y + size});
        break;
    case 4:
        StreamAddLine(s, {x, y}, {x, y - size / 2});
        break;
    default:
        break;
    }
    if (c.pointMode & 32) StreamAddOval(s, x - size / 2, y - size / 2, size, size);
    if (c.pointMode & 64) StreamAddRect(s, x - size / 2, y - size / 2, size, size);
}

void DXFMakePointMarker(DXFImportContext& c) {
    if (c.pointMarker) return;
    DataBuffer* s = StreamCreate(-4, -4, 8, 8, c.streamId, c.streamDate, 0);
    if (!s) return;
    StreamResetPen(0);
    StreamAddName(s, ShortStringFrom("Point"));
    StreamSetLineSize(s, DXFDefaultLineWidth(c));
    DXFPointSymbol(s, c, 0, 0);
    StreamAddMark(s, kStmEnd);
    StreamUpdateBounds(s, false);
    c.pointMarker = s;
}

void DXFArcPoints(int32_t slot, float cx, float cy, float radius, double start, double end) {
    constexpr double kStep = 0.098175;
    if (!std::isfinite(start) || !std::isfinite(end) || std::fabs(end - start) > 64 * M_PI) return;
    if (end > start) {
        for (double a = start; a < end; a += kStep)
            slot += PolyBufAddPoint(slot, float(cx + radius * std::cos(a)), float(cy - radius * std::sin(a)));
    } else if (start > end) {
        for (double a = start; a > end; a -= kStep)
            slot += PolyBufAddPoint(slot, float(cx + radius * std::cos(a)), float(cy - radius * std::sin(a)));
    }
    PolyBufAddPoint(slot, float(cx + radius * std::cos(end)), float(cy - radius * std::sin(end)));
}

void DXFBulgeArc(float bulge) {
    int32_t n = gPointBuffer.count;
    if (n < 2 || bulge == 0 || !std::isfinite(bulge) || n >= kPointBufferCapacity) return;
    FloatPoint p1 = gPointBuffer.points[n - 2], p2 = gPointBuffer.points[n - 1];
    double midX = (p1.x + p2.x) / 2.0, midY = (p1.y + p2.y) / 2.0;
    double h = GeoHypot(p2.x - p1.x, p2.y - p1.y) / 2.0;
    if (h == 0) return;
    double a = GeoVectorAngleRad(p2.y - p1.y, p2.x - p1.x);
    if (a < 0) a += 2 * M_PI;
    double sx = midX - bulge * h * std::cos(a), sy = midY + bulge * h * std::sin(a);
    double r = (1.0 / bulge + bulge) * h / 2.0;
    double cx = sx + r * std::cos(a), cy = sy - r * std::sin(a);
    double s = GeoVectorAngleRad(p1.x - cx, cy - p1.y);
    if (s < 0) s += 2 * M_PI;
    double e = s + 4.0 * std::atan(bulge);
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(s)) return;
    // The arc's points replace p2 and end on it.
    gPointBuffer.count = n - 1;
    DXFArcPoints(n - 1, float(cx), float(cy), float(std::fabs(r)), s, e);
}

int32_t DXFGetHatchAngle(int32_t degrees) {
    int32_t a = degrees % 360;
    if (a < 0) a += 360;
    switch (a) {
    case 90:
    case 270:
        return 1;
    case 45:
    case 225:
        return 2;
    case 135:
    case 315:
        return 3;
    default:
        return 0;
    }
}

void DXFHatchPattern(DXFImportContext& c, const DXFHatchPatternLine* lines, int32_t count) {
    if (count < 1) return;
    uint8_t pattern[8] = {};
    auto spacing = [](const DXFHatchPatternLine& line, int32_t direction) {
        float offset = line.offsetX == 0 ? line.offsetY : line.offsetX;
        float d = std::fabs(offset);
        return direction >= 2 ? d * 1.41421f : d;
    };
    int32_t d1 = DXFGetHatchAngle(int32_t(lines[0].angle));
    float s1 = spacing(lines[0], d1);
    pattern[0] = uint8_t(d1);
    pattern[1] = 16;
    float wide = std::rint(s1);
    int32_t fillWide = std::isfinite(wide) ? int32_t(std::clamp(wide, 0.0f, 65535.0f)) : 0;
    if (count >= 2) {
        int32_t d2 = DXFGetHatchAngle(int32_t(lines[1].angle));
        float s2 = spacing(lines[1], d2);
        pattern[4] = uint8_t(d2);
        pattern[5] = 16;
        if (d1 != d2) {
            if (s2 != s1 && s1 > 0) pattern[5] = uint8_t(std::clamp(std::rint(s2 * 16 / s1), 0.0f, 255.0f));
        } else {
            pattern[1] = 36;
            pattern[5] = 12;
            fillWide = 4 * fillWide / 9;
        }
    }
    c.fillWide = uint16_t(fillWide);
    if (fillWide == 0) {
        c.fillKind = 1;
        return;
    }
    c.fillKind = PatternAdd(pattern, 32);
}
