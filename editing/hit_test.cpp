// Handle and object hit testing in document units.
#include "editing/hit_test.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/geometry.h"
#include "core/graphic_extension.h"
#include "core/graphic_stores.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/point_buffer.h"
#include "core/shape_geometry.h"
#include "core/system_helpers.h"
#include "render/drawing_stream.h"
#include "render/fields.h"
#include "render/list_table.h"
#include "render/rail_editing.h"
#include "render/shape_drawing.h"

namespace {

// Three flags share the value 0x400 but are read from different words: kHyperlinkFlag from an
// entry's status, kArrowsFlag from a curve item's code, kClosedFlag from a polygon's or path's
// code. Testing one against another's word would give a plausible but wrong answer.
constexpr uint32_t kHyperlinkFlag = 0x400;
constexpr uint16_t kPathSmooth = 0x200;
constexpr uint16_t kPathCubic = 0x100;
constexpr uint16_t kArrowsFlag = 0x400;
constexpr uint16_t kClosedFlag = 0x400;
// Added to the probe's tolerance for connection points, so they answer from three document units
// further away than an ordinary handle.
constexpr float kConnectionReach = 3;

// The low byte of an item code is its kind. The bits above it are flags such as kPathSmooth and
// kPathCubic, so a switch on the whole code would miss flagged items.
uint8_t KindOf(uint16_t code) {
    return uint8_t(code & 0xFF);
}

bool Canvas(const GraphicRecord* g) {
    return (g->kind & kGraphicCanvas) != 0;
}

bool MemosShown() {
    return (DrawMode & kModeMemos) != 0;
}

// The probe turned back by the rotation about the item's origin, so that the rules work in the item's own axes.
Probe Turned(const Probe& probe, const uint8_t* item, float rotation) {
    // Without a rotation the probe passes through unchanged, which also spares it the rounding of
    // a turn by zero.
    if (rotation == 0) return probe;
    FloatRect r = ItemRect(item);
    FloatPoint p{probe.x, probe.y};
    // The pivot is the rect's stored x and y, not its centre. Callers must compare the result with
    // the item's unrotated rect. The tolerance stays as it is, since turning does not change
    // distances.
    PointsRotate(&p, r.x, r.y, -rotation, 1);
    return {p.x, p.y, probe.tolerance};
}

// The inverse of Turned: it takes a point from the item's own axes back to the document, about the
// same pivot. Both must keep the same pivot, or a reported handle would lie away from the one that
// was tested.
FloatPoint TurnedForward(FloatPoint p, const uint8_t* item, float rotation) {
    if (rotation == 0) return p;
    FloatRect r = ItemRect(item);
    PointsRotate(&p, r.x, r.y, rotation, 1);
    return p;
}

// Strictly inside the item's rect, normalised, grown by d on every side.
bool InBox(const Probe& probe, FloatRect r, float d) {
    // The rect is a copy, so normalising it leaves the caller's signed width and height alone. A
    // negative d shrinks the box, and once it shrinks past half a side no point is inside. With x
    // 10, w 10 and d 2 the accepted range is 8 < x < 22.
    RectNormalize(r);
    return probe.x > r.x - d && probe.x < r.x + r.w + d && probe.y > r.y - d && probe.y < r.y + r.h + d;
}

void SetHandle(GraphicRecord* g, int32_t code, FloatPoint at) {
    g->objPart = code;
    g->handlePoint = at;
}

bool HandleHitPoints(GraphicRecord* g, const Probe& probe, const uint8_t* item, int32_t n, int32_t step);

// A smooth path offers only its anchors (the odd handles); any other path every point.
bool HandleHitPath(GraphicRecord* g, const Probe& probe, const uint8_t* item, int32_t n, uint16_t code) {
    return HandleHitPoints(g, probe, item, n, (code & kPathSmooth) ? 2 : 1);
}

// Handle codes are one-based, because 0 in objPart means no handle: code k stands for point k - 1.
// The search stops at the first match, so of two points that coincide the lower number wins. With
// step 2 the codes offered are 1, 3, 5 and so on.
bool HandleHitPoints(GraphicRecord* g, const Probe& probe, const uint8_t* item, int32_t n, int32_t step) {
    for (int32_t k = 1; k <= n; k += step) {
        FloatPoint p = ItemPointAt(item, k - 1);
        if (ProbeNearPoint(probe, p)) {
            SetHandle(g, k, p);
            return true;
        }
    }
    return false;
}

// The corner codes are sums of side bits: 1 for the stored x side, 2 for the stored y side, 4 for
// x + w and 8 for y + h. Thus 3 is the origin corner, 6 the one across from it, 12 the opposite
// one and 9 the one below. The rect is not normalised, so a negative width or height puts the
// codes on mirrored corners.
bool HandleHitCorners(GraphicRecord* g, const Probe& probe, const uint8_t* item, const FloatRect& r, float rotation) {
    struct Corner {
        int32_t code;
        float x, y;
    } corners[] = {{3, r.x, r.y}, {6, r.x + r.w, r.y}, {12, r.x + r.w, r.y + r.h}, {9, r.x, r.y + r.h}};
    bool hit = false;
    // The loop runs through all four corners without stopping, so a later one replaces an earlier
    // one. On a rect smaller than the tolerance, where all four match, code 9 is the result.
    for (const Corner& c : corners) {
        if (!ProbeNearPoint(probe, {c.x, c.y})) continue;
        FloatPoint at{c.x, c.y};
        // Corner 3 is the pivot of the rotation and so stays where it is; the other three must be
        // turned forward to give their place in the document.
        if (c.code != 3) at = TurnedForward(at, item, rotation);
        SetHandle(g, c.code, at);
        hit = true;
    }
    return hit;
}

bool HandleHitRadius(GraphicRecord* g, const Probe& probe, const uint8_t* item) {
    RRectItem rr;
    if (!ItemLoad(item, rr)) return false;
    FloatRect r = rr.frame;
    // The radius is limited to half the shorter side, so the handle does not leave the frame: a
    // radius of 30 in a frame of 100 by 40 puts it 20 in from each edge.
    float radius = std::min(rr.radius, std::min(std::fabs(r.w), std::fabs(r.h)) / 2);
    // A frame drawn leftwards or upwards has a negative size, so the smaller coordinate is worked
    // out here; adding the radius to the stored x would put the handle outside such a frame.
    float left = r.w < 0 ? r.x + r.w : r.x;
    float top = r.h < 0 ? r.y + r.h : r.y;
    FloatPoint at{left + radius, top + radius};
    if (!ProbeNearPoint(probe, at)) return false;
    SetHandle(g, kHandleCornerRadius, at);
    return true;
}

bool HandleHitArc(GraphicRecord* g, const Probe& probe, const uint8_t* item, float rotation) {
    ArcItem arc;
    if (!ItemLoad(item, arc)) return false;
    FloatRect r = arc.frame;
    // Corners come before the angle handles, so where an arc starts or ends close to a frame
    // corner the corner is taken.
    if (HandleHitCorners(g, probe, item, r, rotation)) return true;
    float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    // Angles are in degrees and the end is start plus sweep. Both points lie on the frame's
    // ellipse: for a frame at 0, 0 of 100 by 50 with start 0 and sweep 90, the start handle is at
    // 100, 25 and the end handle at 50, 50. Where the two coincide, the start handle wins.
    double s = double(arc.start) * std::numbers::pi / 180, e = double(arc.start + arc.sweep) * std::numbers::pi / 180;
    FloatPoint start{float(cx + r.w / 2 * std::cos(s)), float(cy + r.h / 2 * std::sin(s))};
    FloatPoint end{float(cx + r.w / 2 * std::cos(e)), float(cy + r.h / 2 * std::sin(e))};
    if (ProbeNearPoint(probe, start)) {
        SetHandle(g, kHandleArcStartAngle, start);
        return true;
    }
    if (ProbeNearPoint(probe, end)) {
        SetHandle(g, kHandleArcEndAngle, end);
        return true;
    }
    return false;
}

bool HandleHitForm(GraphicRecord* g, const Probe& probe, const uint8_t* item) {
    FormItem form;
    if (!ItemLoad(item, form)) return false;
    FloatRect r = form.frame;
    // With a depth below 1 there is a single handle, on the x edge of the frame, and its height
    // stands for the number of corners: 8 corners in a frame 64 high put it 16 below the top.
    if (form.depth < 1) {
        FloatPoint at{r.x, r.y + float(form.corners) * r.h / 32};
        if (!ProbeNearPoint(probe, at)) return false;
        SetHandle(g, kHandleFormCorners, at);
        return true;
    }
    // The depth handle runs on the vertical centre line from half the height towards the top as
    // the depth grows: depth 128 gives a quarter of the height, depth 256 the top edge. It reports
    // the corner radius code, so whoever handles that code has to look at the item's kind as well.
    FloatPoint inner{r.x + r.w / 2, r.y + float(256 - int32_t(form.depth)) * r.h / 512};
    if (ProbeNearPoint(probe, inner)) {
        SetHandle(g, kHandleCornerRadius, inner);
        return true;
    }
    // With a depth the corner count uses half the scale of the plain form, 64 steps to the height
    // instead of 32, so 8 corners in a height of 64 now lie 8 below the top. Code that turns a
    // dragged position back into a count has to make the same distinction.
    FloatPoint count{r.x, r.y + float(form.corners) * r.h / 64};
    if (!ProbeNearPoint(probe, count)) return false;
    SetHandle(g, kHandleFormCorners, count);
    return true;
}

// The header handle sits in the middle of the header's lower edge. A miss returns false and leaves
// objPart alone, which lets the caller go on to the columns.
bool HandleHitListHeader(GraphicRecord* g, const Probe& probe, const uint8_t* item) {
    ListItemHead head;
    if (!ItemLoad(item, head)) return false;
    FloatPoint at{head.frame.x + head.frame.w / 2, head.frame.y + head.header};
    if (!ProbeNearPoint(probe, at)) return false;
    SetHandle(g, kHandleListHeaderHeight, at);
    return true;
}

// Walks the column boundaries from left to right, adding up widths; boundary 0 is the list's own x
// edge and boundary k the far edge of column k. Only the ends of a boundary at the top and bottom
// of the frame are handles, and the first match wins.
bool HandleHitListColumns(GraphicRecord* g, const Probe& probe, uint32_t blockOffset, uint8_t* item, float rotation) {
    ListItemHead head;
    if (!ItemLoad(item, head)) return false;
    FloatRect r = head.frame;
    std::vector<uint8_t*> columns = ListColumns(g, blockOffset, item);
    // The item's own count and the columns actually found may differ; taking the smaller keeps
    // columns[k - 1] within the vector.
    int32_t n = std::min<int32_t>(head.columns, int32_t(columns.size()));
    float bx = r.x;
    float t = probe.tolerance;
    for (int32_t k = 0; k <= n; ++k) {
        if (k > 0) bx += ItemF32(columns[size_t(k - 1)], offsetof(ColumnItemHead, width));
        if (!(probe.x > bx - t && probe.x < bx + t)) continue;
        int32_t code = 0;
        FloatPoint at{bx, r.y};
        if (probe.y > r.y - t && probe.y < r.y + t) {
            // The outer edge has no column before it, so it answers with the ordinary corner codes
            // 3 and 9. Inner boundaries give kHandleListColumn + k at the top and the bottom
            // alike.
            code = k == 0 ? 3 : kHandleListColumn + k;
        } else if (probe.y > r.y + r.h - t && probe.y < r.y + r.h + t) {
            code = k == 0 ? 9 : kHandleListColumn + k;
            at.y = r.y + r.h;
        }
        if (!code) continue;
        if (code == 9) at = TurnedForward(at, item, rotation);
        SetHandle(g, code, at);
        return true;
    }
    return false;
}

// Label kinds outside this set can still be hit as objects by ObjHitTest but offer no corner
// handles.
bool IsLabelWithHandles(uint8_t kind) {
    return kind == 0xC0 || kind == 0xC2 || kind == kKindAns || (kind >= 0xC7 && kind <= 0xCF);
}

bool Filled(uint16_t fillKind) {
    return fillKind != 0;
}

// Style collected from the items that precede a main item. It is not reset after a main item, so a
// setting holds until a later item replaces it, and a style item that follows a shape has no
// effect on it.
struct HitPen {
    float rotation = 0;
    float lineWidth = 0;
    uint16_t fillKind = 0;
};

void LoadHitPen(HitPen& pen, const uint8_t* item) {
    switch (ItemCode(item)) {
    case kItemRotate:
        pen.rotation = ItemF32(item, 4);
        break;
    case kItemLineStyle:
        pen.lineWidth = ItemF32(item, offsetof(LineStyleItem, width));
        break;
    case kItemLineSize:
        pen.lineWidth = ItemF32(item, 4);
        break;
    case kItemLineArrow:
        // Arrows go to the global Pen instead of the HitPen, which is why ObjHitTest saves both
        // fields, clears them before its walk and puts them back afterwards.
        Pen.beginArrow = ItemU16(item, 4);
        Pen.endArrow = ItemU16(item, 6);
        break;
    case kItemFillStyle:
    case kItemFillKind:
        pen.fillKind = ItemU16(item, 4);
        break;
    default:
        break;
    }
}

// Tests the fill first with the exact probe, then the line with the reach e. A fill implies a
// closed outline, even without the closed flag. A shape with neither fill nor line width cannot be
// hit. The points are taken as document coordinates, so callers pass the probe without turning it
// back.
int32_t PolygonHit(const Probe& probe, const HitPen& pen, const FloatPoint* points, int32_t n, uint16_t code, bool path,
                   float e) {
    bool filled = Filled(pen.fillKind);
    bool closed = filled || (code & kClosedFlag);
    if (path)
        PolyBufSetPath(points, n, (code & kPathCubic) ? kPathCubic : 0);
    else
        PolyBufSetPolygon(points, n, closed ? kPolygonClosed : 0);
    // ProbeInPolygon does not join the last point to the first, so a closed path needs its first
    // point repeated at the end. The count test keeps points[0] from being read when there are no
    // points.
    if (path && closed && gPointBuffer.count > 0) PolyBufAddPoint(gPointBuffer.count, points[0].x, points[0].y);
    Probe wide{probe.x, probe.y, e};
    int32_t hit = filled ? ProbeInPolygon(probe, gPointBuffer.points, gPointBuffer.count) : 0;
    if (!hit && pen.lineWidth > 0) hit = ProbeNearPolyline(wide, gPointBuffer.points, gPointBuffer.count);
    return hit;
}

// The whole list counts as hit whatever cell is under the probe. The cell is stored in the item
// only when the modifiers are exactly Option and Control; ListCellAt has already set the field to
// 0, so a hit without these keys drops a cell chosen before.
int32_t ListHit(GraphicRecord* g, ObjectEntry* e, uint8_t* item, const Probe& probe) {
    int32_t cell = ListCellAt(g, e->offset, item, probe.x, probe.y);
    if (cell >= 1 && (KeyGetModifiers() & kKeyMask) == (kKeyOption | kKeyControl)) {
        ItemSetU16(item, offsetof(ListItemHead, cell), uint16_t(cell));
        if (e->status & kStatusSelected) GraphicInvalEntry(g, e);
    }
    return kHitLine;
}

uint32_t ItemExtension(const uint8_t* item) {
    switch (KindOf(ItemCode(item))) {
    case kKindPict:
        return ItemU32(item, offsetof(PictItem, extension));
    case kKindSymb:
        return ItemU32(item, offsetof(SymbItem, extension));
    case kKindWork:
        return ItemU32(item, offsetof(WorkItem, ext));
    default:
        return 0;
    }
}

bool IsStreamExtension(GraphicRecord* g, uint32_t extension) {
    const ExtensionHead* head = GraphicExtRecord(g->extensions, int32_t(extension));
    return head && head->type == FourCC("xStm");
}

// The walk over the entries from the top down that the object, editable and link tests share.
template <class Test> int32_t WalkDown(GraphicRecord* g, const Probe& probe, Test test) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = n; i >= 1; --i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted) || !ObjIsEditable(g, e)) continue;
        // A cheap rejection by the entry's stored bounds, before any of its items is read.
        if (!ProbeInShortBounds(probe, *e)) continue;
        if (test(e) != 0) return i;
    }
    return 0;
}

} // namespace

// ---- Geometric primitives

bool ProbeNearPoint(const Probe& probe, FloatPoint p) {
    // The reach is an open square, not a circle: with tolerance 4 around x 10, 6 and 14 are
    // already outside, while a probe 3.9 away on both axes still hits.
    float t = probe.tolerance;
    return p.x - t < probe.x && probe.x < p.x + t && p.y - t < probe.y && probe.y < p.y + t;
}

int32_t ProbeInDisc(const Probe& probe, FloatPoint c, float radius) {
    float dx = probe.x - c.x, dy = probe.y - c.y;
    return radius * radius > dx * dx + dy * dy ? kHitOutline : 0;
}

// First the probe must lie in the segment's bounding box grown by the tolerance, which also stops
// the line from being hit beyond its ends. The result differs by direction, kHitLine for level and
// upright segments and kHitOutline for slanted ones, so callers should compare with 0.
int32_t ProbeNearSegment(const Probe& probe, float x1, float y1, float x2, float y2) {
    float t = probe.tolerance, x = probe.x, y = probe.y;
    if (!(std::min(x1, x2) - t < x && x < std::max(x1, x2) + t)) return 0;
    if (!(std::min(y1, y2) - t < y && y < std::max(y1, y2) + t)) return 0;
    // For a level or upright segment the grown box is already the exact reach, so no distance is
    // needed. This also covers a segment of zero length.
    if (x1 == x2 || y1 == y2) return kHitLine;
    float cross = std::fabs((y - y1) * (x2 - x1) - (x - x1) * (y2 - y1));
    // The cross product is the distance times the length. Comparing it with the sum of both
    // extents avoids a square root but reaches further on a slant: for 0, 0 to 10, 10 with
    // tolerance 2, a probe at 4, 7.5 gives 35 < 40 and hits, although it is about 2.5 away.
    return cross < t * (std::fabs(x2 - x1) + std::fabs(y2 - y1)) ? kHitOutline : 0;
}

int32_t ProbeNearPolyline(const Probe& probe, const FloatPoint* points, int32_t n) {
    for (int32_t k = 0; k + 1 < n; ++k)
        if (int32_t hit = ProbeNearSegment(probe, points[k].x, points[k].y, points[k + 1].x, points[k + 1].y))
            return hit;
    return 0;
}

int32_t ProbeInEllipse(const Probe& probe, const FloatRect& r) {
    float a = r.w / 2, b = r.h / 2;
    // Both half axes are used as divisors below, so a flat rect ends here as a miss.
    if (a == 0 || b == 0) return 0;
    float u = probe.x - r.x - a, v = probe.y - r.y - b;
    // The shorter axis is stretched to the longer one and the probe compared with a circle. With
    // half axes 50 and 25, a probe 20 above the centre counts as 40 and is inside; at 25 it counts
    // as 50, which is on the edge and outside. Only squares are compared, so negative sizes work
    // too.
    bool inside = std::fabs(a) > std::fabs(b) ? a * a > u * u + (v * a / b) * (v * a / b)
                                              : b * b > (u * b / a) * (u * b / a) + v * v;
    return inside ? kHitInside : 0;
}

// Even-odd rule: counts the edges that cross the vertical line through the probe at a smaller y.
// The list must already be closed by a repeated first point. For a square from 0, 0 to 10, 10 and
// a probe at 5, 5 the edge at y 0 counts and the one at y 10 does not, so one crossing means
// inside.
int32_t ProbeInPolygon(const Probe& probe, const FloatPoint* points, int32_t n) {
    bool odd = false;
    for (int32_t i = 0; i + 1 < n; ++i) {
        FloatPoint p = points[i], q = points[i + 1];
        // An end exactly at the probe's x belongs to one side only, so a vertex shared by two
        // edges is not counted twice. Upright edges are skipped as well, which keeps q.x - p.x
        // from being zero in the division.
        if ((probe.x > p.x) == (probe.x > q.x)) continue;
        float yAt = p.y + (probe.x - p.x) * (q.y - p.y) / (q.x - p.x);
        if (yAt < probe.y) odd = !odd;
    }
    return odd ? kHitInside : 0;
}

bool ProbeInShortBounds(const Probe& probe, const ObjectEntry& b) {
    float t = probe.tolerance;
    return float(b.left) - t < probe.x && probe.x < float(b.right) + t && float(b.top) - t < probe.y &&
           probe.y < float(b.bottom) + t;
}

// The result is row + 256 * column. With a header of 20, rows of 10 and two columns of 50, the
// offset 70, 35 is row 2 of column 2, that is 514. Row 0 is the header and column 0 lies left of
// the frame. Nothing limits the row to the frame, so callers first check that the point is in the
// box.
int32_t ListCellAt(GraphicRecord* g, uint32_t blockOffset, uint8_t* item, float x, float y) {
    ListItemHead head;
    if (!ItemLoad(item, head)) return 0;
    // The item is written to even in a pure query: the stored cell is cleared, and a caller that
    // wants to keep one must set it after this call.
    ItemSetU16(item, offsetof(ListItemHead, cell), 0);
    float dy = y - head.frame.y;
    int32_t row = 0;
    if (dy > head.header && head.height > 0) row = int32_t(std::trunc((dy - head.header) / head.height + 1));
    std::vector<uint8_t*> columns = ListColumns(g, blockOffset, item);
    int32_t n = std::min<int32_t>(head.columns, int32_t(columns.size()));
    float rest = x - head.frame.x;
    int32_t code = row;
    // The loop ends once the remaining distance is used up. A point beyond the last column
    // therefore keeps that column's number.
    for (int32_t k = 0; k < n && rest >= 0; ++k) {
        code += 256;
        rest -= ItemF32(columns[size_t(k)], offsetof(ColumnItemHead, width));
    }
    return code;
}

void ProbeMake(GraphicRecord* g, float viewX, float viewY, Probe& out) {
    AffineMatrix m;
    MatrixSetBoxToBox(m, g->view, g->page);
    // The tolerance is four view units converted by the horizontal scale, so the reach on the
    // screen stays the same at each zoom: a scale of 0.5 gives 2 document units.
    out = {m.a * viewX + m.tx, m.d * viewY + m.ty, 4 * m.a};
}

// ---- Handles

int32_t ObjHitHandle(GraphicRecord* g, ObjectEntry* e, float x, float y, float t) {
    if (!g || !e) return 0;
    const Probe plain{x, y, t};
    float rotation = 0;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        if (code == kItemRotate) {
            rotation = ItemF32(item, 4);
            continue;
        }
        if (!ItemIsMain(code)) continue;
        uint8_t kind = KindOf(code);
        // Kinds tested by their frame use the probe turned back into the item's axes. Kinds tested
        // by their points, and the logo, use the plain probe.
        Probe turned = Turned(plain, item, rotation);
        FloatRect r = ItemRect(item);
        int32_t n = ItemPointCount(item);
        switch (kind) {
        case kKindLine:
            HandleHitPoints(g, plain, item, std::min(n, 2), 1);
            break;
        case kKindCrve:
            HandleHitPoints(g, plain, item, std::min(n, 3), 1);
            break;
        case kKindRRct:
            // The radius handle goes before the corners. With a radius of 0 both lie on the same
            // spot, and the radius is the one that can be dragged.
            if (!HandleHitRadius(g, turned, item)) HandleHitCorners(g, turned, item, r, rotation);
            break;
        case kKindArc:
            HandleHitArc(g, turned, item, rotation);
            break;
        case kKindPoly:
        case kKindFree:
            HandleHitPoints(g, plain, item, n, 1);
            break;
        case kKindPath:
            HandleHitPath(g, plain, item, n, code);
            break;
        case kKindForm:
            if (!HandleHitForm(g, turned, item)) HandleHitCorners(g, turned, item, r, rotation);
            break;
        case kKindWork: {
            int32_t part = WorkHitTest(g, e->offset, item, {turned.x, turned.y}, t);
            // Of the parts WorkHitTest can name, just the start and the end count as handles; any
            // other leaves objPart as it was.
            if (part == kWorkPartStart || part == kWorkPartEnd) g->objPart = part;
            break;
        }
        case kKindList:
            if (!HandleHitListHeader(g, turned, item)) HandleHitListColumns(g, turned, e->offset, item, rotation);
            break;
        case kKindMemo:
            if (MemosShown()) HandleHitCorners(g, turned, item, r, rotation);
            break;
        case kKindLogo:
            HandleHitCorners(g, plain, item, r, 0);
            break;
        case kKindBegGroup:
        case kKindBegSymbol:
        case kKindPnt:
        case 0xAD:
            break;
        default:
            if (kind >= 0xD0 && kind <= 0xDF) {
                if (!Canvas(g)) break;
                // These kinds have two handles, the first two points of the frame's centre line,
                // reported as codes 1 and 2 and offered on a canvas only.
                PolyBufSetCenterLine(r);
                for (int32_t k = 0; k < 2 && k < gPointBuffer.count; ++k)
                    if (ProbeNearPoint(plain, gPointBuffer.points[k])) {
                        SetHandle(g, k + 1, gPointBuffer.points[k]);
                        break;
                    }
            } else if (KindIsLabelField(kind)) {
                if (IsLabelWithHandles(kind)) HandleHitCorners(g, turned, item, r, rotation);
            } else if (kind == kKindRect || kind == kKindOval || kind == kKindPict || kind == kKindText ||
                       (kind >= 0xB0 && kind <= 0xBF)) {
                HandleHitCorners(g, turned, item, r, rotation);
            }
            break;
        }
    }
    return g->objPart;
}

// Looks for a handle among the selected entries, topmost first. With an empty selection selIndex
// is reset to 0; with a selection but no handle under the point it keeps its value. A hit also
// sets objKind from the status's low byte.
int32_t GraphicHitHandle(GraphicRecord* g, float viewX, float viewY) {
    if (!g) return 0;
    g->objPart = 0;
    if (g->selCount <= 0) {
        g->selIndex = 0;
        return 0;
    }
    if (!g->objects) return 0;
    Probe probe;
    ProbeMake(g, viewX, viewY, probe);
    for (int32_t i = ObjIndexCount(g); i >= 1; --i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !ObjIsEditable(g, e)) continue;
        // Masking both bits and comparing with one checks two conditions at once: the entry must
        // be selected and must not be locked.
        if ((e->status & (kStatusSelected | kStatusLocked)) != kStatusSelected) continue;
        if (!ProbeInShortBounds(probe, *e)) continue;
        if (ObjHitHandle(g, e, probe.x, probe.y, probe.tolerance) > 0) {
            g->selIndex = i;
            g->objKind = int16_t(e->status & 0xFF);
            break;
        }
    }
    return g->objPart;
}

// ---- Objects

int32_t ObjHitTest(GraphicRecord* g, ObjectEntry* e, float x, float y, float t) {
    if (!g || !e) return 0;
    const Probe plain{x, y, t};
    HitPen pen;
    uint16_t savedBegin = Pen.beginArrow, savedEnd = Pen.endArrow;
    Pen.beginArrow = Pen.endArrow = 0;
    int32_t hit = 0;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item && hit == 0; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        if ((code == kItemAnsRefPt || code == kItemAnsPnt) && Canvas(g)) {
            Probe near{x, y, t + kConnectionReach};
            if (ProbeNearPoint(near, ItemPointAt(item, 0))) hit = kHitText;
            continue;
        }
        if (!ItemIsMain(code)) {
            LoadHitPen(pen, item);
            continue;
        }
        uint8_t kind = KindOf(code);
        // The line is centred on the outline, so half its width extends the reach: tolerance 4
        // with a width of 6 gives 7.
        float e2 = t + pen.lineWidth / 2;
        Probe wide{x, y, e2};
        Probe turned = Turned(plain, item, pen.rotation);
        Probe turnedWide{turned.x, turned.y, e2};
        FloatRect r = ItemRect(item);
        bool filled = Filled(pen.fillKind);
        switch (kind) {
        case kKindPnt:
            // The reach around a point object grows with twice the line width, not half of it as
            // for outlines.
            hit = ProbeInDisc(plain, ItemPointAt(item, 0), 2 * pen.lineWidth + t);
            break;
        case kKindLine: {
            FloatPoint a = ItemPointAt(item, 0), b = ItemPointAt(item, 1);
            hit = ProbeNearSegment(wide, a.x, a.y, b.x, b.y);
            break;
        }
        case kKindCrve:
            if (code & kArrowsFlag)
                PolyBufSetArrowCurve(ItemPointAt(item, 0), ItemPointAt(item, 1), ItemPointAt(item, 2));
            else
                PolyBufSetCurve(ItemPointAt(item, 0), ItemPointAt(item, 1), ItemPointAt(item, 2));
            hit = ProbeNearPolyline(wide, gPointBuffer.points, gPointBuffer.count);
            break;
        case kKindRect:
            // An unfilled rect with a line is a band between the frame grown and the frame shrunk
            // by e2. For a frame from 0 to 100 and e2 of 5, the middle misses and x 3 hits.
            // Without a line width the whole inside counts, so a bare rect can still be picked.
            if (!InBox(turned, r, e2))
                hit = 0;
            else if (filled || pen.lineWidth <= 0)
                hit = kHitInside;
            else if (InBox(turned, r, -e2))
                hit = 0;
            else
                hit = kHitOutline;
            break;
        case kKindRRct:
            PolyBufSetRoundRect(r, ItemF32(item, offsetof(RRectItem, radius)));
            hit = filled ? ProbeInPolygon(turned, gPointBuffer.points, gPointBuffer.count) : 0;
            if (!hit && pen.lineWidth > 0) hit = ProbeNearPolyline(turnedWide, gPointBuffer.points, gPointBuffer.count);
            break;
        case kKindOval:
            hit = filled ? ProbeInEllipse(turned, r) : 0;
            if (!hit && pen.lineWidth > 0) {
                PolyBufSetOval(r);
                hit = ProbeNearPolyline(turnedWide, gPointBuffer.points, gPointBuffer.count);
            }
            break;
        case kKindArc: {
            PolyBufSetArc(r, ItemF32(item, offsetof(ArcItem, start)), ItemF32(item, offsetof(ArcItem, sweep)), true);
            hit = filled ? ProbeInPolygon(turned, gPointBuffer.points, gPointBuffer.count) : 0;
            if (!hit && pen.lineWidth > 0)
                hit = ProbeNearPolyline(turnedWide, gPointBuffer.points, std::max(0, gPointBuffer.count - 2));
            break;
        }
        case kKindPoly:
        case kKindFree:
        case kKindPath: {
            std::vector<FloatPoint> points = ItemPoints(item);
            hit = PolygonHit(plain, pen, points.data(), int32_t(points.size()), code, kind == kKindPath, e2);
            break;
        }
        case kKindForm: {
            FormItem form;
            if (!ItemLoad(item, form)) break;
            PolyBufSetForm(r, form.corners, form.depth);
            hit = filled ? ProbeInPolygon(turned, gPointBuffer.points, gPointBuffer.count) : 0;
            if (!hit && pen.lineWidth > 0) hit = ProbeNearPolyline(turnedWide, gPointBuffer.points, gPointBuffer.count);
            break;
        }
        case kKindPict: {
            uint32_t extension = ItemExtension(item);
            if (IsStreamExtension(g, extension)) {
                // StreamHitTest returns at once if objPart is not 0 and delivers its result there,
                // so it must be cleared before the call and read after it. A picture made of a
                // stream is hit only on its drawn parts; another picture on its whole box.
                g->objPart = 0;
                if (InBox(turned, r, t)) ExtStreamHitTest(g, r, {turned.x, turned.y}, extension);
                hit = g->objPart;
            } else if (InBox(turned, r, t)) {
                hit = kHitLine;
            }
            break;
        }
        case kKindText:
        case kKindFeld:
            if (InBox(turned, r, t)) hit = kHitText;
            break;
        case kKindSymb:
        case kKindWork:
            if (InBox(turned, r, t)) {
                g->objPart = 0;
                ExtStreamHitTest(g, r, {turned.x, turned.y}, ItemExtension(item));
                hit = g->objPart;
            }
            break;
        case kKindList:
            if (InBox(turned, r, t)) hit = ListHit(g, e, item, turned);
            break;
        case kKindMemo:
            // A memo can be hit only while memos are displayed, and against its unrotated frame.
            if (MemosShown() && InBox(plain, r, t)) hit = kHitText;
            break;
        case kKindLogo:
            if (InBox(plain, r, t)) hit = kHitInside;
            break;
        default:
            if (KindIsLabelField(kind)) {
                // On a canvas a label field can be hit whether or not it is shown; elsewhere
                // SymFieldIsShown decides.
                bool shown = Canvas(g) || SymFieldIsShown(g, item);
                if (shown && InBox(turned, r, t)) hit = kHitText;
            } else if (kind >= 0xD0 && kind <= 0xDF) {
                if (Canvas(g) && InBox(plain, r, t)) hit = kHitInside;
            }
            break;
        }
    }
    Pen.beginArrow = savedBegin;
    Pen.endArrow = savedEnd;
    g->objPart = hit;
    return hit;
}

// On a hit objIndex names the entry under the point and selIndex the head of the outermost group
// around it, or the same entry if it is in none. On a miss selIndex is 0, while objIndex keeps its
// earlier value.
int32_t GraphicHitObject(GraphicRecord* g, float viewX, float viewY) {
    if (!g) return 0;
    g->objPart = 0;
    g->selIndex = 0;
    g->nesting = 0;
    if (!g->objects || ObjIndexCount(g) < 1) return 0;
    Probe probe;
    ProbeMake(g, viewX, viewY, probe);
    int32_t n = ObjIndexCount(g);
    int32_t hitIndex = 0;
    int32_t hitCode = 0;
    for (int32_t i = n; i >= 1; --i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        // Walking backwards an end entry opens a group and its head closes it again.
        uint8_t kind = ObjStatusKind(e->status);
        // Counted before the layer, editable and bounds checks, because a group end that fails
        // them still encloses the entries below it. Moving this further down would leave nesting
        // too low and select a member instead of its group.
        if (kind == kKindSymbolEnd || kind == kKindGroupEnd)
            g->nesting += 1;
        else if (kind == kKindBegGroup || kind == kKindBegSymbol)
            g->nesting -= 1;
        if (!ObjIsEditable(g, e) || !LayerIsShown(g, ObjStatusLayer(e->status))) continue;
        if (!ProbeInShortBounds(probe, *e)) continue;
        hitCode = ObjHitTest(g, e, probe.x, probe.y, probe.tolerance);
        if (hitCode != 0) {
            hitIndex = i;
            break;
        }
    }
    if (!hitIndex) {
        g->nesting = 0;
        return 0;
    }
    g->objIndex = hitIndex;
    int32_t index = hitIndex;
    ObjectEntry* hit = ObjIndexEntry(g, hitIndex);
    // With Control held, a label field is selected by itself instead of the group or symbol around
    // it.
    bool labelAlone = KeyIsControlDown() && KindIsLabelField(ObjStatusKind(hit->status));
    if (!labelAlone) {
        // Goes down to the head that closes the last open group. For head 1, rect 2 and end 3, a
        // hit on 2 has nesting 1; entry 1 brings it to 0, so selIndex is 1. Groups passed on the
        // way raise and lower the count again. The index test ends the walk if a head is lacking.
        while (g->nesting > 0 && index > 1) {
            index -= 1;
            uint8_t kind = ObjStatusKind(ObjIndexEntry(g, index)->status);
            if (kind == kKindSymbolEnd || kind == kKindGroupEnd)
                g->nesting += 1;
            else if (kind == kKindBegGroup || kind == kKindBegSymbol)
                g->nesting -= 1;
        }
    }
    g->nesting = 0;
    g->selIndex = index;
    g->objKind = int16_t(ObjIndexEntry(g, index)->status & 0xFF);
    g->objPart = hitCode;
    return hitCode;
}

// ---- Editable areas and links

int32_t ObjHitEditable(GraphicRecord* g, ObjectEntry* e, float x, float y, float t) {
    if (!g || !e) return 0;
    const Probe plain{x, y, t};
    float rotation = 0;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        if (code == kItemRotate) {
            rotation = ItemF32(item, 4);
            continue;
        }
        if (!ItemIsMain(code)) continue;
        uint8_t kind = KindOf(code);
        Probe turned = Turned(plain, item, rotation);
        FloatRect r = ItemRect(item);
        switch (kind) {
        case kKindText:
        case kKindFeld:
            if (InBox(turned, r, t)) return kHitText;
            break;
        case kKindList:
            // The box is tested without tolerance, so the cell is worked out only for points
            // really inside the list. The cell code is added to kHitCell, and callers subtract
            // that to get the row and column back.
            if (InBox(turned, r, 0)) return kHitCell + ListCellAt(g, e->offset, item, turned.x, turned.y);
            break;
        case kKindMemo:
            if (MemosShown() && InBox(plain, r, t)) return kHitText;
            break;
        default:
            if (KindIsLabelField(kind)) {
                bool shown = Canvas(g) || SymFieldIsShown(g, item);
                if (shown && InBox(turned, r, t)) return kHitText;
            }
            break;
        }
    }
    return 0;
}

int32_t ObjHitLink(GraphicRecord* g, ObjectEntry* e, float x, float y, float t) {
    if (!g || !e) return 0;
    const Probe plain{x, y, t};
    float rotation = 0;
    // The flag belongs to the entry and so applies to all its items: it makes links of text and of
    // some label kinds that would not be links otherwise.
    bool hyperlink = (e->status & kHyperlinkFlag) != 0;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        if (code == kItemRotate) {
            rotation = ItemF32(item, 4);
            continue;
        }
        if (!ItemIsMain(code)) continue;
        uint8_t kind = KindOf(code);
        Probe turned = Turned(plain, item, rotation);
        FloatRect r = ItemRect(item);
        switch (kind) {
        case kKindFeld: {
            uint16_t fieldCode = ItemU16(item, offsetof(TextItemHead, fieldCode));
            uint16_t number = fieldCode & 0xF;
            // A field is a link either through the entry's flag or through the low four bits of
            // its field code, where 1 to 4 qualify.
            if ((hyperlink || (number >= 1 && number <= 4)) && InBox(turned, r, t)) return kHitLink;
            break;
        }
        case kKindText:
            if (hyperlink && InBox(turned, r, t)) return kHitLink;
            break;
        case kKindList:
            // The cell under the point goes with the hit: the link follows the page that cell names.
            if (InBox(turned, r, 0)) {
                g->objPart = ListCellAt(g, e->offset, item, turned.x, turned.y);
                return kHitLink;
            }
            break;
        default:
            // The first three kinds are links without the flag; 0xC9 to 0xCC need it. Unlike the
            // editable test, a canvas does not make hidden fields count here.
            if (kind == 0xC1 || kind == 0xC4 || kind == 0xC6 || (kind >= 0xC9 && kind <= 0xCC && hyperlink)) {
                if (SymFieldIsShown(g, item) && InBox(turned, r, t)) return kHitLink;
            }
            break;
        }
    }
    return 0;
}

int32_t GraphicHitEditable(GraphicRecord* g, float viewX, float viewY) {
    if (!g || !g->objects) return 0;
    Probe probe;
    ProbeMake(g, viewX, viewY, probe);
    int32_t result = 0;
    int32_t index = WalkDown(g, probe, [&](ObjectEntry* e) {
        result = ObjHitEditable(g, e, probe.x, probe.y, probe.tolerance);
        return result;
    });
    if (!index) return 0;
    // Reached only on a hit; a miss leaves selIndex and objKind as they were.
    g->selIndex = index;
    g->objKind = int16_t(ObjIndexEntry(g, index)->status & 0xFF);
    return result;
}

int32_t GraphicHitLink(GraphicRecord* g, float viewX, float viewY) {
    if (!g || !g->objects) return 0;
    Probe probe;
    ProbeMake(g, viewX, viewY, probe);
    int32_t result = 0;
    int32_t index = WalkDown(g, probe, [&](ObjectEntry* e) {
        result = ObjHitLink(g, e, probe.x, probe.y, probe.tolerance);
        return result;
    });
    if (!index) return 0;
    g->selIndex = index;
    return result;
}

// ---- Drawing streams

void StreamHitTest(GraphicRecord* g, const uint8_t* first, const uint8_t* end, float x, float y, float t) {
    if (!g || !first || g->objPart != 0 || first + 4 > end || LoadU16(first) == kStmEnd) return;
    HitPen pen;
    const Probe plain{x, y, t};
    const uint8_t* item = first;
    while (item + 4 <= end) {
        uint16_t code = LoadU16(item);
        size_t size = LoadU16(item + 2);
        // Items are a two-byte code, a two-byte size and data, the size covering the head too. A
        // size below 4 would let the walk stall, and one that runs past end would read beyond the
        // data, so a malformed item ends the walk.
        if (code == kStmEnd || size < 4 || (size & 3) || item + size > end) break;
        // Bit 0x80 marks an item that is drawn. Others are settings, and those not known here are
        // passed over by their size. The size checks below make sure the value at offset 4 is
        // there.
        if (!(code & 0x80)) {
            if (code == kStmRotate && size >= 8) pen.rotation = LoadF32(item + 4);
            if (code == kStmLineSize && size >= 8) pen.lineWidth = LoadF32(item + 4);
            if (code == kStmFillStyle && size >= 8) pen.fillKind = LoadU16(item + 4);
            item += size;
            continue;
        }
        float e2 = t + pen.lineWidth / 2;
        Probe wide{x, y, e2};
        Probe turned = Turned(plain, item, pen.rotation);
        Probe turnedWide{turned.x, turned.y, e2};
        FloatRect r = ItemRect(item);
        std::vector<FloatPoint> points = ItemPoints(item);
        // An item with too few points yields 0, 0 for the lacking ones instead of an access beyond
        // the vector.
        auto at = [&](size_t k) { return k < points.size() ? points[k] : FloatPoint{0, 0}; };
        int32_t hit = 0;
        switch (uint8_t(code)) {
        case kStmOrigin:
            hit = ProbeNearPoint(plain, at(0)) ? kHitLine : 0;
            break;
        case kStmPoint:
            hit = ProbeInDisc(plain, at(0), 2 * pen.lineWidth + t);
            break;
        case kStmLine:
            hit = ProbeNearSegment(wide, at(0).x, at(0).y, at(1).x, at(1).y);
            break;
        case kStmCurve:
            PolyBufSetCurve(at(0), at(1), at(2));
            hit = ProbeNearPolyline(wide, gPointBuffer.points, gPointBuffer.count);
            break;
        case kStmRect:
            // Rects, round rects and ovals in a stream are hit over their whole area, filled or
            // not; arcs, polygons and paths still look at the fill.
            hit = InBox(turned, r, e2) ? kHitInside : 0;
            break;
        case kStmRRect:
            PolyBufSetRoundRect(r, ItemF32(item, 20));
            hit = ProbeInPolygon(turned, gPointBuffer.points, gPointBuffer.count);
            if (!hit && pen.lineWidth > 0) hit = ProbeNearPolyline(turnedWide, gPointBuffer.points, gPointBuffer.count);
            break;
        case kStmOval:
            hit = ProbeInEllipse(turned, r);
            if (!hit && pen.lineWidth > 0) {
                PolyBufSetOval(r);
                hit = ProbeNearPolyline(turnedWide, gPointBuffer.points, gPointBuffer.count);
            }
            break;
        case kStmArc:
            PolyBufSetArc(r, ItemF32(item, 20), ItemF32(item, 24), true);
            hit = Filled(pen.fillKind) ? ProbeInPolygon(turned, gPointBuffer.points, gPointBuffer.count) : 0;
            if (!hit && pen.lineWidth > 0)
                hit = ProbeNearPolyline(turnedWide, gPointBuffer.points, std::max(0, gPointBuffer.count - 2));
            break;
        case kStmPoly:
        case kStmPath: {
            // Stream polygons are always closed; paths only when filled.
            uint16_t flags = uint8_t(code) == kStmPoly ? kClosedFlag : uint16_t(code & kStmCubic);
            // PolygonHit tests kPathCubic on these flags, so for a path kStmCubic must have the
            // same bit.
            hit = PolygonHit(plain, pen, points.data(), int32_t(points.size()), flags, uint8_t(code) == kStmPath, e2);
            break;
        }
        case kStmPict:
        case kStmText:
            hit = InBox(turned, r, t) ? kHitInside : 0;
            break;
        default:
            break;
        }
        if (hit) {
            g->objPart = hit;
            return;
        }
        item += size;
    }
}

// Maps the point from the object's frame r to the frame in the stream's header, then tests the
// items there. With r at 100 and 50 wide and a stream frame at 0 and 200 wide, x 110 becomes 440 -
// 400 = 40. The caller must clear objPart first.
void ExtStreamHitTest(GraphicRecord* g, const FloatRect& r, FloatPoint point, uint32_t extension) {
    if (!g) return;
    const uint8_t* data = GraphicExtData(g->extensions, int32_t(extension));
    int32_t size = GraphicExtDataSize(g->extensions, int32_t(extension));
    // Both sizes of r are divisors in the next step, and the data must be long enough for the
    // header that is copied out.
    if (!data || size < kStreamHeaderSize || r.w == 0 || r.h == 0) return;
    StreamHeader header;
    std::memcpy(&header, data, sizeof header);
    FloatRect s = header.frame;
    float a = s.w / r.w, b = s.h / r.h;
    float px = point.x * a + s.x - r.x * a;
    float py = point.y * b + s.y - r.y * b;
    size_t limit = StreamLimit(data, size_t(size));
    // The tolerance is four units of the object's frame in stream scale, so a factor of 4 gives
    // 16. The absolute value is needed because a mirrored frame has a negative factor, and a
    // negative tolerance would match nothing.
    StreamHitTest(g, data + kStreamHeaderSize, data + limit, px, py, 4 * std::fabs(a));
}
