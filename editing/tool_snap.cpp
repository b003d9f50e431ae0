// Snapping of points placed or dragged with the mouse: grid, clamp and the pull onto object points.
#include "editing/tool_snap.h"

#include <cmath>
#include <vector>

#include "core/geometry.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/shape_geometry.h"
#include "core/system_helpers.h"
#include "editing/wires.h"

namespace {

constexpr float kMarkHalfSize = 5;

// The edges do not count, so a box built from a snap distance of 0 holds no point and nothing
// snaps.
bool Inside(const SnapBox& b, FloatPoint p) {
    return p.x > b.left && p.x < b.right && p.y > b.top && p.y < b.bottom;
}

// A cheap first test on the entry's bounds, edges included, which spares walking the items of
// distant objects.
bool BoundsMeet(const ObjectEntry& e, const SnapBox& b) {
    return float(e.left) <= b.right && float(e.right) >= b.left && float(e.top) <= b.bottom &&
           float(e.bottom) >= b.top;
}

// The four corners of a frame in order round it, turned about its origin.
void TurnedCorners(const FloatRect& r, float rotation, FloatPoint (&c)[4]) {
    // The order round the frame matters to the callers: c[0] and c[2] are opposite corners, and
    // c[k] and c[(k + 1) % 4] share an edge. The turn is about the frame's origin, so c[0] stays
    // where it is.
    c[0] = {r.x, r.y};
    c[1] = {r.x + r.w, r.y};
    c[2] = {r.x + r.w, r.y + r.h};
    c[3] = {r.x, r.y + r.h};
    if (rotation != 0) PointsRotate(c, r.x, r.y, rotation, 4);
}

FloatPoint Middle(FloatPoint a, FloatPoint b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// The top, right, bottom and left middles and the centre of an oval's frame, turned.
void OvalPoints(const FloatRect& r, float rotation, FloatPoint (&p)[5]) {
    p[0] = {r.x + r.w / 2, r.y};
    p[1] = {r.x + r.w, r.y + r.h / 2};
    p[2] = {r.x + r.w / 2, r.y + r.h};
    p[3] = {r.x, r.y + r.h / 2};
    p[4] = {r.x + r.w / 2, r.y + r.h / 2};
    if (rotation != 0) PointsRotate(p, r.x, r.y, rotation, 5);
}

// Start, end and centre of an arc's ellipse, turned.
void ArcPoints(const uint8_t* item, float rotation, FloatPoint (&p)[3]) {
    // The angles are in degrees and are scaled with the frame, so on a flat ellipse they are not
    // the true angles seen from the centre. The frame (0, 0, 40, 20) with start 0 and sweep 90
    // gives the start (40, 10), the end (20, 20) and the centre (20, 10).
    FloatRect r = ItemRect(item);
    double start = ItemF32(item, 20), sweep = ItemF32(item, 24);
    double cx = r.x + r.w / 2.0, cy = r.y + r.h / 2.0;
    auto on = [&](double degrees) {
        double a = degrees * M_PI / 180.0;
        return FloatPoint{float(cx + r.w / 2.0 * std::cos(a)), float(cy + r.h / 2.0 * std::sin(a))};
    };
    p[0] = on(start);
    p[1] = on(start + sweep);
    p[2] = {float(cx), float(cy)};
    if (rotation != 0) PointsRotate(p, r.x, r.y, rotation, 3);
}

// The characteristic points a main item offers to the object snap, in the order they are tried.
void SnapCandidates(const uint8_t* item, float rotation, std::vector<FloatPoint>& out) {
    // The caller takes the first point inside its box, not the nearest one, so the order of the
    // points decides between close neighbours. Only the framed kinds use the rotation; the others
    // offer their points as stored.
    uint16_t code = ItemCode(item);
    uint8_t kind = uint8_t(code & 0xFF);
    switch (kind) {
    case kKindPnt:
        out.push_back(ItemPointAt(item, 0));
        break;
    case kKindLine:
        out.push_back(ItemPointAt(item, 0));
        out.push_back(ItemPointAt(item, 1));
        break;
    case kKindCrve:
        // Point 1, the control point, is left out because the curve does not in general pass
        // through it.
        out.push_back(ItemPointAt(item, 0));
        out.push_back(ItemPointAt(item, 2));
        break;
    case kKindRect:
    case kKindRRct: {
        FloatPoint c[4];
        TurnedCorners(ItemRect(item), rotation, c);
        // The corners are already turned, so the middles taken from them need no rotation of their
        // own. The centre comes first, then each corner followed by the middle of the edge after
        // it.
        out.push_back(Middle(c[0], c[2]));
        for (int k = 0; k < 4; ++k) {
            out.push_back(c[k]);
            out.push_back(Middle(c[k], c[(k + 1) % 4]));
        }
        break;
    }
    case kKindOval: {
        FloatPoint p[5];
        OvalPoints(ItemRect(item), rotation, p);
        out.insert(out.end(), p, p + 5);
        break;
    }
    case kKindArc: {
        FloatPoint p[3];
        ArcPoints(item, rotation, p);
        out.insert(out.end(), p, p + 3);
        break;
    }
    case kKindPoly:
    case kKindFree: {
        int32_t n = ItemPointCount(item);
        for (int32_t k = 0; k < n; ++k)
            out.push_back(ItemPointAt(item, k));
        break;
    }
    case kKindPath: {
        int32_t n = ItemPointCount(item);
        // Steps over the control points, two per cubic piece and one per quadratic piece: seven
        // cubic points offer 0, 3 and 6, five quadratic points offer 0, 2 and 4.
        int32_t step = (code & kFlagCubic) ? 3 : 2;
        for (int32_t k = 0; k < n; k += step)
            out.push_back(ItemPointAt(item, k));
        break;
    }
    default:
        break;
    }
}

// The rails nested after a rail element's work item: a horizontal rail gives its centre line's y, a vertical one its
// x, when the box lies within the rail's length and the centre line runs through the box.
int32_t WorkSnapRail(uint8_t* block, uint8_t* workItem, const SnapBox& b, FloatPoint& found) {
    // Rail frames are relative to the work item's origin. With the origin at (100, 50), a rail (0,
    // 0, 200, 10) has its centre line at y 55, and a box from (147, 52) to (153, 58) snaps to it.
    FloatRect origin = ItemRect(workItem);
    for (uint8_t* item = ObjBlockItemNext(block, workItem); item; item = ObjBlockItemNext(block, item)) {
        if ((ItemCode(item) & 0xFF) != kKindRail) continue;
        FloatRect r = ItemRect(item);
        r.x += origin.x;
        r.y += origin.y;
        // A rail with equal sides counts as vertical. Only one coordinate of found is written, so
        // the caller must have filled in the other.
        if (r.w > r.h) {
            float y = r.y + r.h / 2;
            if (b.left > r.x && r.x + r.w > b.right && y > b.top && y < b.bottom) {
                found.y = y;
                return kSnapY;
            }
        } else {
            float x = r.x + r.w / 2;
            if (b.top > r.y && r.y + r.h > b.bottom && x > b.left && x < b.right) {
                found.x = x;
                return kSnapX;
            }
        }
    }
    return 0;
}

} // namespace

void GraphicPixelToDoc(const GraphicRecord* g, FloatPoint& out, float x, float y) {
    // Without a record the point comes back unmapped.
    out = {x, y};
    if (g) PointMapRect(out, g->view, g->page);
}

void GraphicClampToDraw(const GraphicRecord* g, FloatPoint& p) {
    PointClampToRect(p, g->draw.x, g->draw.y, g->draw.w, g->draw.h);
}

// The order matters: objects come last, so an object point off the grid wins over the grid. The
// search box lies round the point already snapped to the grid and clamped, not round the raw
// pointer.
void GraphicSnapPoint(GraphicRecord* g, FloatPoint& p) {
    if (!g) return;
    if (DrawMode & kModeGridSnap) PointSnapToGrid(g->null, p, g->grid);
    GraphicClampToDraw(g, p);
    GraphicSnapToObjects(g, p);
}

void GraphicSnapDelta(GraphicRecord* g, FloatPoint anchor, FloatPoint& p) {
    if (!g) return;
    // The grid is counted from the anchor instead of the record's null point, so something that
    // starts off the grid moves in whole grid steps. Objects do not pull here.
    if (DrawMode & kModeGridSnap) PointSnapToGrid(anchor, p, g->grid);
    GraphicClampToDraw(g, p);
}

float GraphicSnapDistance(const GraphicRecord* g) {
    if (!g || g->view.w <= 0) return 0;
    // Converts the preference from view to document units, so the reach looks the same at each
    // zoom: a page 600 wide shown 1200 wide with a preference of 6 gives 3.
    return g->page.w / g->view.w * prf.PrfSnap;
}

int32_t SnapToClosePoint(const GraphicRecord* g, float x, float y, FloatPoint& p) {
    float d = GraphicSnapDistance(g);
    // The reach is a square, tested per axis. At distance 0 even an equal point is refused.
    if (std::fabs(p.x - x) < d && std::fabs(p.y - y) < d) {
        p = {x, y};
        return 1;
    }
    return 0;
}

// Walks the items in block order and stops at the first hit. For a rail the result names the one
// coordinate that was set; on 0 found is unchanged.
int32_t ObjSnapPoint(GraphicRecord* g, ObjectEntry* entry, const SnapBox& box, FloatPoint& found) {
    uint8_t* block = ObjGetBlock(g, entry->offset);
    if (!block) return 0;
    float rotation = 0;
    std::vector<FloatPoint> points;
    for (uint8_t* item = ObjBlockItemFirst(block); item; item = ObjBlockItemNext(block, item)) {
        uint16_t code = ItemCode(item);
        if (code == kItemRotate) {
            // The rotation applies to the items after this one, so it must stand before the main
            // item it turns.
            rotation = ItemF32(item, 4);
            continue;
        }
        points.clear();
        if (code == kItemSymRefPt || code == kItemAnsRefPt) {
            points.push_back(ItemPointAt(item, 0));
        } else if (ItemIsMain(code) && (code & 0xFF) == kKindWork) {
            int32_t r = WorkSnapRail(block, item, box, found);
            if (r) return r;
        } else if (ItemIsMain(code)) {
            SnapCandidates(item, rotation, points);
        }
        for (FloatPoint p : points)
            if (Inside(box, p)) {
                found = p;
                return kSnapBoth;
            }
    }
    return 0;
}

int32_t GraphicSnapToObjects(GraphicRecord* g, FloatPoint& p) {
    if (!g) return 0;
    // Cleared before the mode is tested, so a marker left from earlier also goes when object snap
    // is off.
    GraphicClearSnapMark(g);
    if (!(DrawMode & kModeObjectSnap) || !g->objects) return 0;
    float d = GraphicSnapDistance(g);
    // The box is built once from the incoming point and does not move with p. A horizontal rail of
    // one object and a vertical rail of another can therefore both pull, which puts p on their
    // crossing.
    SnapBox box{p.x - d, p.y - d, p.x + d, p.y + d};
    int32_t snapped = 0;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!ObjIsEditable(g, e)) continue;
        if (e->status & kStatusSelected) {
            // A selected symbol is no target as a whole: its members up to the end mark are passed over.
            if (ObjStatusKind(e->status) == kKindBegSymbol) {
                // Stops on the end mark itself; the loop's own step then goes past it.
                while (i < n && ObjStatusKind(ObjIndexEntry(g, i)->status) != kKindSymbolEnd)
                    ++i;
            }
            continue;
        }
        if (e->status & (kStatusDeleted | FollowMark)) continue;
        if (!BoundsMeet(*e, box)) continue;
        FloatPoint found = p;
        int32_t r = ObjSnapPoint(g, e, box, found);
        // A full point ends the search and replaces what rails have set so far. Among several
        // objects the lowest index wins, not the nearest.
        if (r == kSnapBoth) {
            p = found;
            SnapMarkSet(g, p.x, p.y);
            snapped = 1;
            break;
        }
        if (r == kSnapX) p.x = found.x;
        if (r == kSnapY) p.y = found.y;
        if (r) {
            SnapMarkSet(g, p.x, p.y);
            snapped = 1;
        }
    }
    Pen.rotation = 0;
    return snapped;
}

// One point q of the dragged object, carried by the drag from a to p: when it would land next to an object point,
// p changes so that q lands on it (that point is mark).
static bool SnapDelta(GraphicRecord* g, FloatPoint q, FloatPoint a, FloatPoint& p, FloatPoint& mark) {
    // With a at (10, 10), p at (30, 10) and q at (50, 50), q would land at (70, 50). An object
    // point at (72, 51) then changes p to (32, 11), which carries q exactly onto it.
    FloatPoint t{q.x + p.x - a.x, q.y + p.y - a.y};
    FloatPoint before = t;
    // A point that already lies exactly on its target also reports a snap, but p needs no change
    // then, so it does not count.
    if (!GraphicSnapToObjects(g, t) || (t.x == before.x && t.y == before.y)) return false;
    p = {t.x - q.x + a.x, t.y - q.y + a.y};
    mark = t;
    return true;
}

// The points are tried one after the other, each with the p the earlier ones have corrected. When
// several snap, the last one decides the final position.
int32_t GraphicSnapDragToObjects(GraphicRecord* g, FloatPoint a, FloatPoint& p) {
    if (!g || !(DrawMode & kModeObjectSnap)) return 0;
    ObjectEntry* e = ObjIndexEntry(g, g->selIndex);
    if (!e) return 0;
    std::vector<FloatPoint> points;
    bool symbol = ObjStatusKind(e->status) == kKindBegSymbol;
    // The begin mark is followed by the symbol's members; the first of them supplies the block
    // whose items are read below.
    if (symbol) e = ObjIndexEntry(g, g->selIndex + 1);
    if (!e) return 0;
    uint8_t* block = ObjGetBlock(g, e->offset);
    if (!block) return 0;
    float rotation = 0;
    if (symbol) {
        // A symbol's connection points, kept by its connection labels, are what meets the wires.
        int32_t n = ObjIndexCount(g);
        for (int32_t i = g->selIndex + 1; i <= n; ++i) {
            ObjectEntry* m = ObjIndexEntry(g, i);
            if (ObjStatusKind(m->status) == kKindSymbolEnd) break;
            uint8_t* mb = ObjGetBlock(g, m->offset);
            for (uint8_t* item = mb ? ObjBlockItemFirst(mb) : nullptr; item; item = ObjBlockItemNext(mb, item))
                if (ItemCode(item) == kItemAnsRefPt) points.push_back(ItemPointAt(item, 0));
        }
    }
    for (uint8_t* item = ObjBlockItemFirst(block); item; item = ObjBlockItemNext(block, item)) {
        uint16_t code = ItemCode(item);
        if (code == kItemRotate) {
            rotation = ItemF32(item, 4);
        } else if (code == kItemSymRefPt) {
            points.push_back(ItemPointAt(item, 0));
        } else if (ItemIsMain(code)) {
            uint8_t kind = uint8_t(code & 0xFF);
            if (kind == kKindRect || kind == kKindRRct) {
                FloatPoint c[4];
                TurnedCorners(ItemRect(item), rotation, c);
                // A dragged frame offers only its corners, without the centre and edge middles it
                // would offer as a target.
                points.insert(points.end(), c, c + 4);
            } else if (kind == kKindPoly || kind == kKindPath || kind == kKindFree) {
                int32_t n = ItemPointCount(item);
                if (n > 0) {
                    // Only the two ends of the outline pull, not the points between them.
                    points.push_back(ItemPointAt(item, 0));
                    points.push_back(ItemPointAt(item, n - 1));
                }
            } else {
                SnapCandidates(item, rotation, points);
            }
        }
    }
    int32_t snapped = 0;
    FloatPoint mark{};
    for (FloatPoint q : points)
        if (SnapDelta(g, q, a, p, mark)) snapped = 1;
    // Each try clears the marker; the point that decided the step keeps it.
    if (snapped) SnapMarkSet(g, mark.x, mark.y);
    Pen.rotation = 0;
    return snapped;
}

static void SnapMarkInval(GraphicRecord* g, float r) {
    // Reads the stored marker position, so setting must store the new one before this call and
    // clearing must reset it afterwards.
    FloatPoint c = g->markPoint;
    GraphicInvalBounds(g, c.x - r, c.y - r, c.x + r, c.y + r);
}

// The marker's position, by the name the snapping gives it; (0, 0) none.
constexpr FloatPoint GraphicRecord::*snapMark = &GraphicRecord::markPoint;

void SnapMarkSet(GraphicRecord* g, float x, float y) {
    if (!g) return;
    g->*snapMark = {x, y};
    SnapMarkInval(g, kMarkHalfSize);
}

void GraphicClearSnapMark(GraphicRecord* g) {
    if (!g || ((g->*snapMark).x == 0 && (g->*snapMark).y == 0)) return;
    SnapMarkInval(g, kMarkHalfSize);
    g->*snapMark = {0, 0};
}
