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
    // A positive result means a group 0 closed the entity, and `c.entityName` then already holds
    // the name of the next one. Zero or less means no further group came. The entity readers hand
    // this result back, so the caller of `DXFDispatchEntity` can tell whether to go on.
    while ((result = DXFReadGroup(c, value)) > 0) {
        if (c.groupCode == 0) {
            DXFSetName(c.entityName, value);
            break;
        }
        // A handler returning true has used up the group. One returning false passes it on, so a
        // handler can look at a group and still have the common groups apply it, as the POINT
        // reader does with group 62.
        if (!own(c.groupCode, value)) DXFReadCommonGroup(c, value);
    }
    return result;
}

// NaN and infinity become 0, so one bad number costs a single coordinate, angle or size and does
// not spread through the geometry computed from it.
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
    // The `ObjNew` calls in the page consumers are given only the geometry and a status. Layer,
    // colour, widths and fill go through the page and the global `Pen`, so this has to run before
    // the object is made.
    c.page->layer = int16_t(c.layer);
    Pen.lineKind = c.lineKind;
    Pen.lineCaps = c.lineCaps;
    Pen.lineWidth = lineWidth;
    Pen.lineColor = c.color;
    // The fill is cleared explicitly because `DXFPageSolid` leaves a filled pen behind; without
    // this, an outline following a SOLID would take over its fill.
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
        // Once 256 names are held a new name is dropped, while names already in the table go on
        // being counted.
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
    // From 350 to 10 degrees the end is raised to 370, giving a start of 350 and a sweep of 20.
    // From 0 to 360 the sweep comes out as 0, as it does for equal angles, and the consumers take
    // that as a whole circle. `fmod` keeps the sign, so a start of -90 stays -90.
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

// Each entity has one group reader and a consumer per pass: the pre-scan grows the extents, the block consumer
// appends items to the stream of the block being defined, the page consumer makes selected objects. A hidden
// entity is read and then produces nothing.

// POINT

struct DXFPointRecord {
    FloatPoint p{0, 0};
    bool byBlock = false; // group 62 was 0
};

int32_t DXFReadPoint(DXFImportContext& c, DXFPointRecord& r) {
    r = DXFPointRecord{};
    return ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        case 10:
            r.p.x = MapX(c, v);
            return true;
        case 20:
            r.p.y = MapY(c, v);
            return true;
        case 50:
            // The turning direction is reversed and the result kept from 0 up to but not including
            // 360: 30 becomes 330, -30 becomes 390 and then 30, and 0 becomes 360 and then 0,
            // which is why the outer `fmod` is needed.
            c.rotation = float(std::fmod(360.0 - std::fmod(Number(v), 360.0), 360.0));
            return true;
        case 62:
            // The group is only noted here. Returning false lets the common reader still take the
            // colour from it.
            r.byBlock = DXFInteger(v) == 0;
            return false;
        default:
            return false;
        }
    });
}

void DXFPagePoint(DXFImportContext& c, const DXFPointRecord& r) {
    if ((c.hidden & 1) || !c.pointMarker) return;
    // The marker is one picture shared by the points of the drawing. An id below 1 means it could
    // not be registered on the page, and the point is then left out.
    int32_t id = GraphicExtAddStream(c.page, c.pointMarker);
    if (id < 1) return;
    // `DXFMakePointMarker` draws the symbol around (0, 0), so its bounds are offsets from the
    // point, and adding the position places the symbol with the point at its origin.
    FloatRect box = StreamGetBounds(c.pointMarker);
    box.x += r.p.x;
    box.y += r.p.y;
    PagePen(c, c.lineWidth, c.rotation);
    ObjNewStreamPict(c.page, box, uint32_t(id), kSelected);
}

// POINT does not go through `ReadAndConsume`: it produces nothing in a block, and its last step
// applies to all three passes.
int32_t EntityPoint(DXFImportContext& c, DXFPass pass, DataBuffer*) {
    DXFPointRecord r;
    int32_t result = DXFReadPoint(c, r);
    if (c.hidden & 1) return result;
    if (pass == DXFPass::Prescan)
        DXFGrowExtents(c, r.p.x, r.p.y);
    else if (pass == DXFPass::Page)
        DXFPagePoint(c, r);
    // A visible point with colour number 0 also leaves its mapped position in the context,
    // whichever pass is running.
    if (r.byBlock) c.xdataPoint = r.p;
    return result;
}

// LINE, 3DLINE

struct DXFLineRecord {
    FloatPoint a{0, 0}, b{0, 0};
};

int32_t DXFReadLine(DXFImportContext& c, DXFLineRecord& r) {
    r = DXFLineRecord{};
    return ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        case 10:
            r.a.x = MapX(c, v);
            return true;
        case 20:
            r.a.y = MapY(c, v);
            return true;
        case 11:
            r.b.x = MapX(c, v);
            return true;
        case 21:
            r.b.y = MapY(c, v);
            return true;
        default:
            return false;
        }
    });
}

void DXFPrescanLine(DXFImportContext& c, const DXFLineRecord& r) {
    if (c.hidden & 1) return;
    DXFGrowExtents(c, r.a.x, r.a.y);
    DXFGrowExtents(c, r.b.x, r.b.y);
}

void DXFBlockLine(DXFImportContext& c, const DXFLineRecord& r, DataBuffer* s) {
    // Inside a block a line without width is dropped, while `DXFPageLine` tests only for hidden
    // lines and lines without length. The stream may be null, in which case the entity has been
    // read but is not drawn.
    if ((c.hidden & 1) || !s || c.lineWidth <= 0 || (r.a.x == r.b.x && r.a.y == r.b.y)) return;
    StreamPen(s, c, c.lineWidth);
    StreamAddLine(s, r.a, r.b);
}

void DXFPageLine(DXFImportContext& c, const DXFLineRecord& r) {
    if ((c.hidden & 1) || (r.a.x == r.b.x && r.a.y == r.b.y)) return;
    PagePen(c, c.lineWidth);
    ObjNewLine(c.page, r.a.x, r.a.y, r.b.x, r.b.y, kSelected);
}

// CIRCLE

struct DXFCircleRecord {
    FloatPoint centre{0, 0};
    float radius = 0; // on the page, not negative
};

int32_t DXFReadCircle(DXFImportContext& c, DXFCircleRecord& r) {
    r = DXFCircleRecord{};
    double radius = 0;
    int32_t result = ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        case 10:
            r.centre.x = MapX(c, v);
            return true;
        case 20:
            r.centre.y = MapY(c, v);
            return true;
        case 40:
            radius = Number(v) * c.scaleX;
            return true;
        default:
            return false;
        }
    });
    // The sign is removed after scaling, so neither a negative radius nor a negative `scaleX` can
    // turn the boxes built from the radius inside out.
    r.radius = float(std::fabs(radius));
    return result;
}

void DXFPrescanCircle(DXFImportContext& c, const DXFCircleRecord& r) {
    if (c.hidden & 1) return;
    // The whole circle counts, so that the extents hold what is drawn.
    DXFGrowExtents(c, r.centre.x - r.radius, r.centre.y - r.radius);
    DXFGrowExtents(c, r.centre.x + r.radius, r.centre.y + r.radius);
}

FloatRect CircleBox(const DXFCircleRecord& r) {
    return FloatRect{r.centre.x - r.radius, r.centre.y - r.radius, 2 * r.radius, 2 * r.radius};
}

void DXFBlockCircle(DXFImportContext& c, const DXFCircleRecord& r, DataBuffer* s) {
    if ((c.hidden & 1) || r.radius == 0 || !s || c.lineWidth <= 0) return;
    FloatRect box = CircleBox(r);
    StreamPen(s, c, c.lineWidth);
    StreamSetFillStyle(s, 0, 0);
    StreamSetRotate(s, 0);
    StreamAddOval(s, box.x, box.y, box.w, box.h);
}

void DXFPageCircle(DXFImportContext& c, const DXFCircleRecord& r) {
    if ((c.hidden & 1) || r.radius == 0) return;
    if (c.options & DXFImportOptions::SheetMatch) {
        // Small circles of a sheet drawing are dots.
        float size = 0;
        // A circle whose line is at least as wide as its radius would close up anyway, so it
        // becomes a dot of half the line width: width 3 and radius 2 give 1.5. A thin circle of
        // radius 2 or less becomes a dot of size 1. With size still 0 the circle is drawn as an
        // oval below.
        if (c.lineWidth >= r.radius)
            size = c.lineWidth * 0.5f;
        else if (r.radius <= 2 && c.lineWidth <= 1)
            size = 1.0f;
        if (size > 0) {
            // The dot's size is passed as the pen's line width, because `ObjNewPoint` is given
            // only a position.
            PagePen(c, size);
            ObjNewPoint(c.page, r.centre, kSelected);
            return;
        }
    }
    PagePen(c, c.lineWidth);
    ObjNewOval(c.page, CircleBox(r), kSelected);
}

// ARC

struct DXFArcRecord {
    FloatPoint centre{0, 0};
    float radius = 0;          // on the page, not negative
    double start = 0, end = 0; // degrees, as in the file
};

int32_t DXFReadArc(DXFImportContext& c, DXFArcRecord& r) {
    r = DXFArcRecord{};
    double radius = 0;
    int32_t result = ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        case 10:
            r.centre.x = MapX(c, v);
            return true;
        case 20:
            r.centre.y = MapY(c, v);
            return true;
        case 40:
            radius = Number(v) * c.scaleX;
            return true;
        case 50:
            r.start = Number(v);
            return true;
        case 51:
            r.end = Number(v);
            return true;
        default:
            return false;
        }
    });
    r.radius = float(std::fabs(radius));
    return result;
}

void DXFPrescanArc(DXFImportContext& c, const DXFArcRecord& r) {
    if (c.hidden & 1) return;
    float a0, sweep;
    ArcAngles(r.start, r.end, a0, sweep);
    // The arc itself counts: its ends and the quadrant points it passes (a large radius with a short sweep
    // reaches far less than its circle).
    double s0 = a0 < 0 ? a0 + 360.0 : a0;
    // The start now lies between 0 and 360 and the turn is at most 360, so the arc ends no later
    // than 720 degrees. That is why eight quadrant angles, 0 to 630, are enough in the loop below.
    double turn = sweep <= 0 ? 360.0 : sweep;
    auto grow = [&](double degrees) {
        double a = degrees * kRadians;
        DXFGrowExtents(c, float(r.centre.x + r.radius * std::cos(a)), float(r.centre.y + r.radius * std::sin(a)));
    };
    grow(s0);
    grow(s0 + turn);
    for (int q = 0; q < 8; ++q) {
        double at = q * 90.0;
        // An arc from 350 to 100 degrees has a sweep of 110 and covers 350 to 460. Of the quadrant
        // angles, 360 and 450 fall inside, so the rightmost point and the one a quarter turn on
        // are added to the two ends.
        if (at > s0 && at < s0 + turn) grow(at);
    }
}

// The box's height is negative: it runs upward from its corner, as angles run counter-clockwise with y up.
FloatRect ArcBox(const DXFArcRecord& r) {
    return FloatRect{r.centre.x - r.radius, r.centre.y + r.radius, 2 * r.radius, -2 * r.radius};
}

void DXFBlockArc(DXFImportContext& c, const DXFArcRecord& r, DataBuffer* s) {
    if ((c.hidden & 1) || r.radius == 0 || !s) return;
    float a0, sweep;
    ArcAngles(r.start, r.end, a0, sweep);
    FloatRect box = ArcBox(r);
    StreamPen(s, c, c.lineWidth);
    StreamSetFillStyle(s, 0, 0);
    StreamSetRotate(s, 0);
    if (SweepIsWhole(sweep))
        StreamAddOval(s, box.x, box.y, box.w, box.h);
    else
        StreamAddArc(s, box.x, box.y, box.w, box.h, a0, sweep);
}

void DXFPageArc(DXFImportContext& c, const DXFArcRecord& r) {
    if ((c.hidden & 1) || r.radius == 0) return;
    float a0, sweep;
    ArcAngles(r.start, r.end, a0, sweep);
    PagePen(c, c.lineWidth);
    if (SweepIsWhole(sweep))
        ObjNewOval(c.page, ArcBox(r), kSelected);
    else
        ObjNewArc(c.page, ArcBox(r), a0, sweep, kSelected);
}

// ELLIPSE

struct DXFEllipseRecord {
    FloatPoint centre{0, 0};
    double mx = 0, my = 0;     // major axis, on the page's scale; negated by a negative extrusion
    double start = 0, end = 0; // degrees
    double ratio = 1.0;
};

int32_t DXFReadEllipse(DXFImportContext& c, DXFEllipseRecord& r) {
    r = DXFEllipseRecord{};
    bool flipped = false;
    int32_t result = ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        case 10:
            r.centre.x = MapX(c, v);
            return true;
        case 20:
            r.centre.y = MapY(c, v);
            return true;
        case 11:
            // The major axis is a vector from the centre, not a position, so it is scaled but not
            // sent through `DXFMapX`, which maps positions.
            r.mx = Number(v) * c.scaleX;
            return true;
        case 21:
            r.my = Number(v) * c.scaleY;
            return true;
        case 40:
            r.ratio = Number(v);
            return true;
        case 41:
            // Groups 41 and 42 are in radians. They are turned into degrees here so that
            // `ArcAngles` can serve arcs and ellipses alike.
            r.start = Number(v) * kDegrees;
            return true;
        case 42:
            r.end = Number(v) * kDegrees;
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
    // The axis is negated after the loop, so the result does not depend on whether the extrusion
    // group comes before or after the axis groups.
    if (flipped) {
        r.mx = -r.mx;
        r.my = -r.my;
    }
    return result;
}

void DXFPrescanEllipse(DXFImportContext& c, const DXFEllipseRecord& r) {
    if (c.hidden & 1) return;
    // Points along the part of the ellipse that is drawn.
    double p0 = r.start * kRadians, p1 = r.end * kRadians;
    // An end that is not beyond the start is moved one turn on: 270 to 90 degrees is sampled as
    // 270 to 450. The tests are written as negations so that a NaN also enters the branch; in the
    // next line that falls back to one full turn.
    if (!(p1 > p0)) p1 += 2 * M_PI;
    if (!(p1 - p0 <= 2 * M_PI + 1e-9)) p1 = p0 + 2 * M_PI;
    // The minor axis is the major axis turned by a quarter and scaled by the ratio: a major axis
    // of (10, 0) with ratio 0.5 gives (0, 5). The points are then centre + major * cos t + minor *
    // sin t.
    double nx = -r.my * r.ratio, ny = r.mx * r.ratio;
    for (int i = 0; i <= 64; ++i) {
        double t = p0 + (p1 - p0) * i / 64;
        DXFGrowExtents(c, float(r.centre.x + r.mx * std::cos(t) + nx * std::sin(t)),
                       float(r.centre.y + r.my * std::cos(t) + ny * std::sin(t)));
    }
}

// The ellipse's box with its corner turned about the centre by the axis angle (kept in rotation), its start and
// sweep; false for an ellipse without extent.
bool EllipseGeometry(DXFImportContext& c, const DXFEllipseRecord& r, FloatRect& box, float& a0, float& sweep) {
    // With a major axis of (3, 4) and ratio 0.5, `a` is 5 and `b` is 2.5, so the box is 10 wide
    // and -5 high, with the same negative height as `ArcBox`. Only its corner is rotated; the box
    // itself stays upright in its numbers and depends on the rotation stored in the context.
    double a = GeoHypot(r.mx, r.my);
    if (a == 0) return false;
    double b = r.ratio * a;
    double angle = GeoVectorAngle(r.mx, r.my);
    // Both consumers read `c.rotation` for their pen after this call, so the geometry has to be
    // worked out before the pen is set.
    c.rotation = float(angle);
    FloatPoint corner{float(r.centre.x - a), float(r.centre.y + b)};
    if (angle != 0) DXFRotateAround(corner, r.centre, angle);
    box = FloatRect{corner.x, corner.y, float(2 * a), float(-2 * b)};
    ArcAngles(r.start, r.end, a0, sweep);
    return true;
}

bool EllipseIsWhole(float sweep) {
    // Both sides of a full turn occur because the angles come from rounded radians. An end of
    // 6.283185 gives about 359.99998 degrees, caught by the first test, while 6.28319 gives about
    // 360.0003, which `ArcAngles` reduces to 0.0003 and the tolerance catches.
    return sweep > 359 || SweepIsWhole(sweep);
}

void DXFBlockEllipse(DXFImportContext& c, const DXFEllipseRecord& r, DataBuffer* s) {
    FloatRect box;
    float a0, sweep;
    if ((c.hidden & 1) || !EllipseGeometry(c, r, box, a0, sweep) || !s) return;
    StreamPen(s, c, c.lineWidth);
    StreamSetFillStyle(s, 0, 0);
    StreamSetRotate(s, c.rotation);
    if (EllipseIsWhole(sweep))
        StreamAddOval(s, box.x, box.y, box.w, box.h);
    else
        StreamAddArc(s, box.x, box.y, box.w, box.h, a0, sweep);
}

void DXFPageEllipse(DXFImportContext& c, const DXFEllipseRecord& r) {
    FloatRect box;
    float a0, sweep;
    if ((c.hidden & 1) || !EllipseGeometry(c, r, box, a0, sweep)) return;
    PagePen(c, c.lineWidth, c.rotation);
    if (EllipseIsWhole(sweep))
        ObjNewOval(c.page, box, kSelected);
    else
        ObjNewArc(c.page, box, a0, sweep, kSelected);
}

// SPLINE: control points fill the point buffer from slot 0, fit points its even slots.

struct DXFSplineRecord {
    int32_t control = 0, fit = 0, flags = 0, degree = 0;
    int32_t count = 0; // points in the point buffer
};

int32_t DXFReadSpline(DXFImportContext& c, DXFSplineRecord& r) {
    r = DXFSplineRecord{};
    PolyBufReset();
    // The point buffer is global and shared with the polylines and solids. It is cleared so that a
    // group without its partner leaves a zero coordinate and not one from an earlier entity. Its
    // content has to be used before the next entity is read.
    std::fill(std::begin(gPointBuffer.points), std::end(gPointBuffer.points), FloatPoint{0, 0});
    int32_t result = ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        case 10:
            if (r.control < kPointBufferCapacity) gPointBuffer.points[r.control].x = MapX(c, v);
            return true;
        case 20:
            // The y group completes a point and moves on to the next slot, so x has to come first.
            // Points beyond the capacity of the buffer are dropped.
            if (r.control < kPointBufferCapacity) gPointBuffer.points[r.control++].y = MapY(c, v);
            return true;
        case 11:
            if (2 * r.fit < kPointBufferCapacity) gPointBuffer.points[2 * r.fit].x = MapX(c, v);
            return true;
        case 21:
            if (2 * r.fit < kPointBufferCapacity) gPointBuffer.points[2 * r.fit++].y = MapY(c, v);
            return true;
        case 70:
            r.flags = DXFInteger(v);
            return true;
        case 71:
            r.degree = DXFInteger(v);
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
    // Fit points take precedence when both kinds are present. Four of them occupy slots 0, 2, 4
    // and 6, so the count is 7: twice the number less one, because no slot follows the last point.
    r.count = r.fit > 0 ? std::min(2 * r.fit - 1, kPointBufferCapacity) : r.control;
    gPointBuffer.count = r.count;
    return result;
}

bool SplineDrawn(const DXFImportContext& c, const DXFSplineRecord& r) {
    // A spline without group 71 keeps degree 0 and is not drawn in any pass, as is one of degree 4
    // or more.
    return !(c.hidden & 1) && (r.degree == 2 || r.degree == 3) && r.count >= 2;
}

void DXFPrescanSpline(DXFImportContext& c, const DXFSplineRecord& r) {
    if (!SplineDrawn(c, r)) return;
    for (int32_t i = 0; i < r.count; ++i)
        DXFGrowExtents(c, gPointBuffer.points[i].x, gPointBuffer.points[i].y);
}

void DXFBlockSpline(DXFImportContext& c, const DXFSplineRecord& r, DataBuffer* s) {
    if (!SplineDrawn(c, r)) return;
    FloatPoint* points = gPointBuffer.points;
    // The smoothing works in place on the shared buffer, over the fit points and the slots between
    // them. It belongs after reading and before the points are written out, once for each spline
    // read.
    if (r.degree == 3 && r.fit > 0) PathSmooth(points, r.count);
    if (!s) return;
    StreamPen(s, c, c.lineWidth);
    StreamSetFillStyle(s, 0, 0);
    StreamSetRotate(s, 0);
    // The stream code follows the same cases as the page consumer: a cubic path for smoothed fit
    // points, a plain polygon through the control points of a cubic spline without fit points, and
    // a path for degree 2.
    uint16_t code =
        r.degree == 3 ? (r.fit > 0 ? uint16_t(kStmPath | kStmCubic) : uint16_t(kStmPoly)) : uint16_t(kStmPath);
    StreamAddPoints(s, points, r.count, code);
}

void DXFPageSpline(DXFImportContext& c, const DXFSplineRecord& r) {
    if (!SplineDrawn(c, r)) return;
    FloatPoint* points = gPointBuffer.points;
    int32_t count = r.count;
    if (r.degree == 3 && r.fit > 0) PathSmooth(points, count);
    PagePen(c, c.lineWidth);
    if (r.degree == 3 && r.fit > 0) {
        // Bit 0 of group 70 marks a closed spline, which becomes a filled path object; `PagePen`
        // has already cleared the fill, so this adds no colour inside. In the open case a count
        // below 4 means two fit points, since three already give 5.
        if (r.flags & 1)
            ObjNewFilledPath(c.page, points, count, 0xA9, kSelected);
        else
            ObjNewPath(c.page, points, count, count < 4 ? 0xA9 : 0x2A9, kSelected);
    } else if (r.degree == 3) {
        ObjNewPoly(c.page, points, count, 0xA8, kSelected);
    } else {
        ObjNewPoly(c.page, points, count, 0xA9, kSelected);
    }
}

// TRACE, SOLID: a filled outline of three or four corners.

struct DXFSolidRecord {
    FloatPoint p[4]; // P1 to P4 on the page
};

int32_t DXFReadSolid(DXFImportContext& c, DXFSolidRecord& r) {
    // Corners are kept as raw numbers, and a corner missing from the file stays at 0, 0. The
    // extrusion value multiplies x before mapping, so -1 turns an x of 5 into -5.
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
    // The raw corners are transformed after the loop, so that the extrusion mirrors all four.
    for (int i = 0; i < 4; ++i)
        r.p[i] = FloatPoint{DXFMapX(c, x[i] * mirror), DXFMapY(c, y[i])};
    return result;
}

void DXFPrescanSolid(DXFImportContext& c, const DXFSolidRecord& r) {
    if (c.hidden & 1) return;
    for (const FloatPoint& q : r.p)
        DXFGrowExtents(c, q.x, q.y);
}

// The outline P1, P2, P4, P3, P1; a triangle (P3 equal to P4) as P1, P2, P3, P1. Also left in the point buffer.
int32_t SolidOutline(const DXFSolidRecord& r, FloatPoint (&outline)[5]) {
    const FloatPoint* p = r.p;
    int32_t n;
    // The comparison uses mapped coordinates, so corners that fall on the same page position count
    // as a triangle.
    if (p[2].x == p[3].x && p[2].y == p[3].y) {
        outline[0] = p[0], outline[1] = p[1], outline[2] = p[2], outline[3] = p[0];
        n = 4;
    } else {
        // The file stores the corners in zigzag order. For a square with P1 (0,0), P2 (1,0), P3
        // (0,1) and P4 (1,1), joining them as numbered would cross over in the middle; exchanging
        // the last two goes round the edge.
        outline[0] = p[0], outline[1] = p[1], outline[2] = p[3], outline[3] = p[2], outline[4] = p[0];
        n = 5;
    }
    PolyBufReset();
    PolyBufAppend(0, outline, n);
    return n;
}

void DXFBlockSolid(DXFImportContext& c, const DXFSolidRecord& r, DataBuffer* s) {
    if (c.hidden & 1) return;
    FloatPoint outline[5];
    int32_t n = SolidOutline(r, outline);
    if (!s) return;
    // A solid has no outline: the line size is 0 and the entity's colour goes to the fill. The
    // page consumer sets up its pen in the same way.
    StreamSetLineSize(s, 0);
    StreamSetFillStyle(s, 1, 0);
    StreamSetFillColor(s, c.color);
    StreamAddPoints(s, outline, n, kStmPoly);
}

void DXFPageSolid(DXFImportContext& c, const DXFSolidRecord& r) {
    if (c.hidden & 1) return;
    FloatPoint outline[5];
    int32_t n = SolidOutline(r, outline);
    c.page->layer = int16_t(c.layer);
    // The pen is set field by field here because `PagePen` prepares the opposite case, a coloured
    // line without fill.
    Pen.lineKind = 0;
    Pen.lineCaps = 0;
    Pen.lineWidth = 0;
    Pen.lineColor = 0;
    Pen.fillKind = 1;
    Pen.fillWide = 0;
    Pen.fillColor = c.color;
    Pen.rotation = 0;
    ObjNewPoly(c.page, outline, n, 0xA8, kSelected);
}

// 3DFACE: read and dropped; its group 70 is kept.

int32_t DXFRead3DFace(DXFImportContext& c) {
    return ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        if ((code >= 10 && code <= 13) || (code >= 20 && code <= 23) || (code >= 30 && code <= 33)) return true;
        if (code == 70) {
            // The value is clamped before narrowing to 16 bits, so an oversized number ends at the
            // limit and does not wrap to another sign.
            c.faceEdges = int16_t(std::clamp(DXFInteger(v), -32768, 32767));
            return true;
        }
        return false;
    });
}

// The table's entry for an entity kind: its reader, then the consumer of the pass.
template <typename Record, typename Read, typename Prescan, typename Block, typename Page>
int32_t ReadAndConsume(DXFImportContext& c, DXFPass pass, DataBuffer* s, Read read, Prescan prescan, Block block,
                       Page page) {
    Record r{};
    // The reader runs in every pass, even for a hidden entity, because reading is what moves the
    // file on to the next one. The consumers work from the record and the context and have no
    // effect on the returned result.
    int32_t result = read(c, r);
    if (pass == DXFPass::Prescan)
        prescan(c, r);
    else if (pass == DXFPass::Block)
        block(c, r, s);
    else
        page(c, r);
    return result;
}

int32_t EntityLine(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    return ReadAndConsume<DXFLineRecord>(c, pass, s, DXFReadLine, DXFPrescanLine, DXFBlockLine, DXFPageLine);
}
int32_t EntityCircle(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    return ReadAndConsume<DXFCircleRecord>(c, pass, s, DXFReadCircle, DXFPrescanCircle, DXFBlockCircle, DXFPageCircle);
}
int32_t EntityArc(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    return ReadAndConsume<DXFArcRecord>(c, pass, s, DXFReadArc, DXFPrescanArc, DXFBlockArc, DXFPageArc);
}
int32_t EntityEllipse(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    return ReadAndConsume<DXFEllipseRecord>(c, pass, s, DXFReadEllipse, DXFPrescanEllipse, DXFBlockEllipse,
                                            DXFPageEllipse);
}
int32_t EntitySpline(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    return ReadAndConsume<DXFSplineRecord>(c, pass, s, DXFReadSpline, DXFPrescanSpline, DXFBlockSpline, DXFPageSpline);
}
int32_t EntitySolid(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    return ReadAndConsume<DXFSolidRecord>(c, pass, s, DXFReadSolid, DXFPrescanSolid, DXFBlockSolid, DXFPageSolid);
}
int32_t Entity3DFace(DXFImportContext& c, DXFPass, DataBuffer*) {
    return DXFRead3DFace(c);
}

// Polylines. Vertices and their bulges are collected first; the outline is then built in the point buffer with
// the bulged segments flattened into arc points.

struct DXFPolylineRecord {
    float constantWidth = 0, startWidth = 0, endWidth = 0;
    uint16_t flags = 0; // bit 0 closed
    std::vector<FloatPoint> vertices;
    // Runs parallel to `vertices`. A bulge belongs to the segment that starts at the vertex with
    // the same index, so the last one matters only when the outline is closed. The two vectors
    // have to grow and shrink together.
    std::vector<float> bulges;
};

void AddVertex(DXFPolylineRecord& r) {
    if (int32_t(r.vertices.size()) >= kPointBufferCapacity) return; // further vertices overwrite the last
    r.vertices.push_back({0, 0});
    r.bulges.push_back(0);
}

// The outline into the point buffer: vertices, arc points of bulged segments, and the closing vertex when closed.
int32_t PolylineOutline(const DXFPolylineRecord& r) {
    PolyBufReset();
    int32_t n = int32_t(r.vertices.size());
    for (int32_t i = 0; i < n; ++i) {
        PolyBufAddPoint(PolyBufEnd(), r.vertices[size_t(i)].x, r.vertices[size_t(i)].y);
        // `DXFBulgeArc` works on the last two points of the buffer, so it is called directly after
        // the end vertex of its segment has been added. The arc ends on that vertex again, which
        // leaves the right starting point for the next segment.
        if (i > 0 && r.bulges[size_t(i - 1)] != 0) DXFBulgeArc(r.bulges[size_t(i - 1)]);
    }
    // Closing needs at least three vertices. With two, the closed flag adds no segment here.
    if ((r.flags & 1) && n > 2) {
        PolyBufAddPoint(PolyBufEnd(), r.vertices[0].x, r.vertices[0].y);
        if (r.bulges[size_t(n - 1)] != 0) DXFBulgeArc(r.bulges[size_t(n - 1)]);
    }
    return gPointBuffer.count;
}

// The circle of a two-vertex polyline with a bulge of 1 (a donut).
void DXFPolyCircle(DXFImportContext& c, const DXFPolylineRecord& r, DataBuffer* s) {
    FloatPoint a = r.vertices[0], b = r.vertices[1];
    // The diameter is the distance between the vertices plus half the start width, centred between
    // them. Vertices (0, 0) and (10, 0) with a width of 4 give 12 and a box from (-1, -6). The
    // caller has already set the pen; a null stream selects the page.
    double d = GeoHypot(b.x - a.x, b.y - a.y) + r.startWidth * 0.5;
    FloatRect box{float((a.x + b.x - d) / 2), float((a.y + b.y - d) / 2), float(d), float(d)};
    if (s)
        StreamAddOval(s, box.x, box.y, box.w, box.h);
    else
        ObjNewOval(c.page, box, kSelected);
}

// A bulged two-vertex polyline: the arc between the vertices, flattened into points of the outline.
void DXFPolyArc(DXFImportContext& c, const DXFPolylineRecord& r, DataBuffer* s) {
    int32_t count = PolylineOutline(r);
    if (s)
        StreamAddPoints(s, gPointBuffer.points, count, kStmPoly);
    else if (count >= 2)
        ObjNewPoly(c.page, gPointBuffer.points, count, 0xA8, kSelected);
}

void DXFPrescanPolyline(DXFImportContext& c, const DXFPolylineRecord& r) {
    if (c.hidden & 1) return;
    for (const FloatPoint& v : r.vertices)
        DXFGrowExtents(c, v.x, v.y);
}

void DXFPrescanLWPolyline(DXFImportContext& c, const DXFPolylineRecord& r) {
    DXFPrescanPolyline(c, r);
}

// The line width of a polyline: a POLYLINE on the page takes its equal start and end widths; otherwise the DXF
// widths count only with line weights shown.
float PolylineWidth(DXFImportContext& c, const DXFPolylineRecord& r, bool heavy, DXFPass pass) {
    // This case ignores the line weight option. Tapered widths are not reproduced: with a start of
    // 2 and an end of 0, the entity's own line width is used.
    if (heavy && pass == DXFPass::Page)
        return (r.startWidth > 0 && r.startWidth == r.endWidth) ? r.startWidth : c.lineWidth;
    if (c.options & DXFImportOptions::ShowLineWeight)
        return r.constantWidth > 0                                ? r.constantWidth
               : (r.startWidth > 0 && r.startWidth == r.endWidth) ? r.startWidth
                                                                  : c.lineWidth;
    return defaultLineWidth(c);
}

bool PolylineIsDonut(const DXFPolylineRecord& r, bool heavy) {
    return heavy && r.vertices.size() == 2 && r.bulges[0] == 1.0f;
}

bool PolylineIsBulged(const DXFPolylineRecord& r) {
    int32_t n = int32_t(r.vertices.size());
    bool bulged = false;
    for (int32_t i = 0; i < n; ++i)
        bulged = bulged || (r.bulges[size_t(i)] != 0 && (i < n - 1 || (r.flags & 1)));
    return bulged;
}

void PolylineToBlock(DXFImportContext& c, const DXFPolylineRecord& r, DataBuffer* s, bool heavy) {
    int32_t n = int32_t(r.vertices.size());
    if ((c.hidden & 1) || n < 2 || !s) return;
    float width = PolylineWidth(c, r, heavy, DXFPass::Block);
    c.lineWidth = width;
    StreamPen(s, c, width);
    StreamSetFillStyle(s, 0, 0);
    // The donut has to be tested first: it is also a bulged polyline with two vertices and would
    // otherwise be drawn as an arc.
    if (PolylineIsDonut(r, heavy)) {
        DXFPolyCircle(c, r, s);
    } else if (n == 2 && !PolylineIsBulged(r)) {
        StreamAddLine(s, r.vertices[0], r.vertices[1]);
    } else if (n == 2) {
        DXFPolyArc(c, r, s);
    } else {
        int32_t count = PolylineOutline(r);
        StreamAddPoints(s, gPointBuffer.points, count, kStmPoly);
    }
}

void PolylineToPage(DXFImportContext& c, const DXFPolylineRecord& r, bool heavy) {
    int32_t n = int32_t(r.vertices.size());
    if ((c.hidden & 1) || n < 2) return;
    PagePen(c, PolylineWidth(c, r, heavy, DXFPass::Page));
    if (PolylineIsDonut(r, heavy)) {
        DXFPolyCircle(c, r, nullptr);
    } else if (n == 2 && !PolylineIsBulged(r)) {
        ObjNewLine(c.page, r.vertices[0].x, r.vertices[0].y, r.vertices[1].x, r.vertices[1].y, kSelected);
    } else if (n == 2) {
        DXFPolyArc(c, r, nullptr);
    } else {
        int32_t count = PolylineOutline(r);
        if (count >= 2) ObjNewPoly(c.page, gPointBuffer.points, count, 0xA8, kSelected);
    }
}

void DXFBlockPolyline(DXFImportContext& c, const DXFPolylineRecord& r, DataBuffer* s) {
    PolylineToBlock(c, r, s, true);
}
void DXFPagePolyline(DXFImportContext& c, const DXFPolylineRecord& r) {
    PolylineToPage(c, r, true);
}
void DXFBlockLWPolyline(DXFImportContext& c, const DXFPolylineRecord& r, DataBuffer* s) {
    PolylineToBlock(c, r, s, false);
}
void DXFPageLWPolyline(DXFImportContext& c, const DXFPolylineRecord& r) {
    PolylineToPage(c, r, false);
}

// The VERTEX entities up to the SEQEND; their attribute groups do not change the polyline's.
int32_t DXFReadVertices(DXFImportContext& c, DXFPolylineRecord& r, int32_t result) {
    // These attributes belong to the POLYLINE and are used by its consumer after the vertices have
    // been read. They are saved here and put back at the end, whatever the loop leaves in them.
    uint16_t lineKind = c.lineKind, hidden = c.hidden, layer = c.layer;
    float lineWidth = c.lineWidth;
    uint32_t color = c.color;
    ShortString value;
    // The POLYLINE's own loop has already stored the next entity name, so the first VERTEX is
    // recognised without reading anything. The loop ends with the first other name, normally
    // SEQEND, left in `c.entityName` for the next dispatch.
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
                // Until a group 10 has come, `added` is false, and the y and bulge groups of this
                // VERTEX are ignored. Otherwise they would change the vertex before it.
                added = !r.vertices.empty();
                if (added) r.vertices.back().x = MapX(c, value);
                break;
            case 20:
                if (added) r.vertices.back().y = MapY(c, value);
                break;
            case 40:
                // The record has one pair of widths for the whole polyline, so the width of a
                // later vertex replaces that of an earlier one, and the POLYLINE's own widths
                // stand only if no vertex gives any.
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
    return result;
}

int32_t DXFReadPolyline(DXFImportContext& c, DXFPolylineRecord& r) {
    r = DXFPolylineRecord{};
    int32_t follow = 0;
    int32_t result = ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        // The POLYLINE's own point is consumed without being stored, because the outline is made
        // of the VERTEX entities that follow.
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
    // Vertices are collected only when group 66 announced them. Otherwise the record stays empty,
    // the consumers draw nothing, and a following VERTEX is dispatched by itself, where it has no
    // entry in the table and counts as skipped.
    if (follow == 1) result = DXFReadVertices(c, r, result);
    return result;
}

int32_t DXFReadLWPolyline(DXFImportContext& c, DXFPolylineRecord& r) {
    r = DXFPolylineRecord{};
    return ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        case 10:
            AddVertex(r);
            r.vertices.back().x = MapX(c, v);
            return true;
        case 20:
            // In an LWPOLYLINE each group 10 starts a vertex, and the y and bulge groups that
            // follow belong to the last one. Before the first vertex they are ignored, as there is
            // nothing to attach them to.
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
}

int32_t EntityPolyline(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    return ReadAndConsume<DXFPolylineRecord>(c, pass, s, DXFReadPolyline, DXFPrescanPolyline, DXFBlockPolyline,
                                             DXFPagePolyline);
}

int32_t EntityLWPolyline(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    return ReadAndConsume<DXFPolylineRecord>(c, pass, s, DXFReadLWPolyline, DXFPrescanLWPolyline, DXFBlockLWPolyline,
                                             DXFPageLWPolyline);
}

// IMAGE, IMAGEDEF: read to their end, nothing is placed; the insertion point counts for the extents.

struct DXFImageRecord {
    FloatPoint p{0, 0}; // IMAGE: the insertion point; IMAGEDEF: the pixel size mapped as a point
};

int32_t ReadImageGroups(DXFImportContext& c, DXFImageRecord& r) {
    r = DXFImageRecord{};
    return ReadEntityGroups(c, [&](int32_t code, const ShortString& v) {
        switch (code) {
        case 1:
            // The text group is kept in the context, not in the record, so it outlasts the
            // reader's local record.
            c.text = v;
            return true;
        case 10:
            r.p.x = MapX(c, v);
            return true;
        case 20:
            r.p.y = MapY(c, v);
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
}

int32_t DXFReadImage(DXFImportContext& c, DXFImageRecord& r) {
    return ReadImageGroups(c, r);
}
int32_t DXFReadImageDef(DXFImportContext& c, DXFImageRecord& r) {
    return ReadImageGroups(c, r);
}

void DXFPrescanImage(DXFImportContext& c, const DXFImageRecord& r) {
    if (!(c.hidden & 1)) DXFGrowExtents(c, r.p.x, r.p.y);
}
void DXFPrescanImageDef(DXFImportContext& c, const DXFImageRecord& r) {
    DXFPrescanImage(c, r);
}

int32_t EntityImage(DXFImportContext& c, DXFPass pass, DataBuffer*) {
    DXFImageRecord r;
    int32_t result = DXFReadImage(c, r);
    // Only the pre-scan uses the point. In the page pass the call does no more than move the file
    // to the next entity.
    if (pass == DXFPass::Prescan) DXFPrescanImage(c, r);
    return result;
}

int32_t EntityImageDef(DXFImportContext& c, DXFPass pass, DataBuffer*) {
    DXFImageRecord r;
    int32_t result = DXFReadImageDef(c, r);
    if (pass == DXFPass::Prescan) DXFPrescanImageDef(c, r);
    return result;
}

} // namespace

int32_t DXFReadHatch(DXFImportContext& c, DataBuffer* stream); // dxf_hatch_in.cpp

namespace {

int32_t EntityHatch(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    // Fillings are left out of the extents, and with the option off they are passed over in the
    // other passes too. `DXFSkipEntity` still has to run so that reading reaches the next entity.
    if (pass == DXFPass::Prescan || !(c.options & DXFImportOptions::ShowFillings)) return DXFSkipEntity(c);
    // `DXFReadHatch` receives a null stream for the page. A block pass without a stream must
    // therefore stop here, or its hatch would be taken for one on the page.
    if (pass == DXFPass::Block && !s) return DXFSkipEntity(c);
    return DXFReadHatch(c, pass == DXFPass::Block ? s : nullptr);
}

int32_t EntitySkip(DXFImportContext& c, DXFPass, DataBuffer*) {
    return DXFSkipEntity(c);
}

using EntityReader = int32_t (*)(DXFImportContext&, DXFPass, DataBuffer*);

// What each pass does with an entity: read it with its reader, or read past it. Kinds marked Later have no reader
// yet: they are read past and counted as skipped.
enum class Use : uint8_t { Read, Skip, Later };

struct EntityKind {
    // Compared with the whole entity name, including case. The first matching row wins, so a name
    // should appear once.
    std::string_view name;
    EntityReader reader;
    Use prescan, block, page;
};

// A new entity kind needs a row here. A reader marked `Read` for a pass must consume its entity up
// to the next group 0 in that pass, since nothing else moves the file on. SEQEND is read only for
// the page, and image entities are passed over in blocks.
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
    {"IMAGEDEF", EntityImageDef, Use::Read, Use::Skip, Use::Read},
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
        // Counting comes before reading, so a hidden entity is counted as well. The pre-scan is
        // left out, or an entity on the page would be recorded twice. A kind marked `Skip` is
        // counted under its pass; only `Later` goes to the skipped number.
        if (pass != DXFPass::Prescan) Count(c, name, pass, use == Use::Later);
        return use == Use::Read ? kind.reader(c, pass, stream) : DXFSkipEntity(c);
    }
    // Names that are not in the table are counted as skipped, except an empty name, which stands
    // for no entity kind.
    if (pass != DXFPass::Prescan && name.length) Count(c, name, pass, true);
    return DXFSkipEntity(c);
}

void DXFGrowExtents(DXFImportContext& c, float x, float y) {
    // One unusable coordinate rejects the whole point, so the box does not grow along one axis
    // from half a position.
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
    // Both lines use the differences taken beforehand, so writing x first does not disturb y. A
    // positive angle turns the x axis towards the y axis: (3, 2) about (1, 2) by 90 degrees has
    // differences 2 and 0 and moves to (1, 4).
    point.x = float(centre.x + std::cos(a) * dx - std::sin(a) * dy);
    point.y = float(centre.y + std::cos(a) * dy + std::sin(a) * dx);
}

void DXFPointSymbol(DataBuffer* s, const DXFImportContext& c, float x, float y) {
    float size = c.pointSize > 0 ? c.pointSize * c.scale : 262144.0f;
    // The low five bits choose the basic figure: 0 a dot, 2 an upright cross, 3 a diagonal cross,
    // 4 a short line towards smaller y. Other values, 1 among them, add no figure of their own.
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
    // Bits 32 and 64 add a circle and a square around the figure, separately or together. Mode 35
    // is 3 + 32, a diagonal cross with a circle. The arms of the cross reach `size` from the
    // centre, while the circle is `size` across.
    if (c.pointMode & 32) StreamAddOval(s, x - size / 2, y - size / 2, size, size);
    if (c.pointMode & 64) StreamAddRect(s, x - size / 2, y - size / 2, size, size);
}

void DXFMakePointMarker(DXFImportContext& c) {
    // The marker is built once per context and then shared; later calls keep the first one, so the
    // point mode and size have to be known before the first call.
    if (c.pointMarker) return;
    DataBuffer* s = StreamCreate(-4, -4, 8, 8, c.streamId, c.streamDate, 0);
    if (!s) return;
    StreamResetPen(0);
    StreamAddName(s, ShortStringFrom("Point"));
    StreamSetLineSize(s, defaultLineWidth(c));
    DXFPointSymbol(s, c, 0, 0);
    StreamAddMark(s, kStmEnd);
    // The bounds are computed after the symbol and the end mark are in the stream, because
    // `DXFPagePoint` places the marker by them. The context gets the stream only when it is
    // complete; if it could not be created, the pointer stays null and page points are left out.
    StreamUpdateBounds(s, false);
    c.pointMarker = s;
}

void DXFArcPoints(int32_t slot, float cx, float cy, float radius, double start, double end) {
    // Radians per point, about 64 to a full circle. A quarter circle from 0 gets 16 points from
    // the loop and then its exact end.
    constexpr double kStep = 0.098175;
    // Spans of more than 32 turns, or without a finite value, add no points. This bounds the loops
    // below at about 2048 steps.
    if (!std::isfinite(start) || !std::isfinite(end) || std::fabs(end - start) > 64 * M_PI) return;
    if (end > start) {
        for (double a = start; a < end; a += kStep)
            slot += PolyBufAddPoint(slot, float(cx + radius * std::cos(a)), float(cy - radius * std::sin(a)));
    } else if (start > end) {
        for (double a = start; a > end; a -= kStep)
            slot += PolyBufAddPoint(slot, float(cx + radius * std::cos(a)), float(cy - radius * std::sin(a)));
    }
    // The end is added separately because the steps seldom land on it. For equal start and end
    // angles it is the only point.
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
    // This is the top of the arc: the middle of the chord moved sideways by bulge times half the
    // chord. From (0, 0) to (10, 0) with bulge 1, `h` is 5 and the top lies at (5, 5), below the
    // chord where y grows downward.
    double sx = midX - bulge * h * std::cos(a), sy = midY + bulge * h * std::sin(a);
    // The radius follows from the half chord and the bulge. In the same example it is (1 + 1) * 5
    // / 2 = 5, and going back from the top by that amount puts the centre at (5, 0). A negative
    // bulge gives a negative radius, which keeps the centre formula valid; the sign is removed
    // only when the points are made.
    double r = (1.0 / bulge + bulge) * h / 2.0;
    double cx = sx + r * std::cos(a), cy = sy - r * std::sin(a);
    double s = GeoVectorAngleRad(p1.x - cx, cy - p1.y);
    if (s < 0) s += 2 * M_PI;
    // A bulge is the tangent of a quarter of the arc's angle, so 1 means half a circle. A negative
    // bulge makes the end smaller than the start, and `DXFArcPoints` then steps backwards. The
    // sweep is at most one turn either way, well inside the limit there.
    double e = s + 4.0 * std::atan(bulge);
    // Checked before the count is lowered, so when the arc cannot be computed the buffer keeps p1
    // and p2 and the segment stays straight.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(s)) return;
    // The arc's points replace p2 and end on it.
    gPointBuffer.count = n - 1;
    DXFArcPoints(n - 1, float(cx), float(cy), float(std::fabs(r)), s, e);
}

int32_t DXFGetHatchAngle(int32_t degrees) {
    // The remainder of a negative angle is negative in C++, so a turn is added: -45 becomes 315
    // and gives 3. Opposite directions share a result because a hatch line has no beginning or
    // end. Angles not listed, such as 30, give 0 like a horizontal line.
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
        // For a diagonal line the offset is one component of the shift between neighbouring lines.
        // Multiplying by the square root of 2 gives their perpendicular distance: an offset of 5
        // at 45 degrees is a spacing of about 7.07.
        return direction >= 2 ? d * 1.41421f : d;
    };
    int32_t d1 = DXFGetHatchAngle(int32_t(lines[0].angle));
    float s1 = spacing(lines[0], d1);
    pattern[0] = uint8_t(d1);
    pattern[1] = 16;
    float wide = std::rint(s1);
    // The width is stored in 16 bits, so it is clamped first. A spacing that is not finite becomes
    // 0 and leads to the solid fill below.
    int32_t fillWide = std::isfinite(wide) ? int32_t(std::clamp(wide, 0.0f, 65535.0f)) : 0;
    if (count >= 2) {
        int32_t d2 = DXFGetHatchAngle(int32_t(lines[1].angle));
        float s2 = spacing(lines[1], d2);
        pattern[4] = uint8_t(d2);
        pattern[5] = 16;
        if (d1 != d2) {
            // The second spacing is expressed in sixteenths of the first: 4 and 8 give 32. It has
            // to fit in a byte, so it is capped at 255. With equal spacings, or a first spacing of
            // 0, the 16 set above remains.
            if (s2 != s1 && s1 > 0) pattern[5] = uint8_t(std::clamp(std::rint(s2 * 16 / s1), 0.0f, 255.0f));
        } else {
            pattern[1] = 36;
            pattern[5] = 12;
            // Two sets of lines in the same direction use 36 in place of 16 for the first, which
            // is 9/4 as much, and the width is reduced by 4/9 to balance it: 9 with 16 becomes 4
            // with 36, a product of 144 both times.
            fillWide = 4 * fillWide / 9;
        }
    }
    c.fillWide = uint16_t(fillWide);
    // Lines whose spacing rounds down to nothing would merge, so the fill becomes kind 1, the one
    // used for SOLID, and no pattern is registered.
    if (fillWide == 0) {
        c.fillKind = 1;
        return;
    }
    c.fillKind = PatternAdd(pattern, 32);
}
