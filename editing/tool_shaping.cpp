// Shaping a new object while its tool follows the pointer.
#include "editing/tool_shaping.h"

#include <cmath>
#include <vector>

#include "core/geometry.h"
#include "core/graphic_stores.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/shape_geometry.h"
#include "core/system_helpers.h"
#include "editing/info_bar_hooks.h"
#include "editing/path_smooth.h"
#include "render/bounds.h"

namespace {

constexpr uint16_t kItemCircle = 0x200; // oval and arc items: width equals height
constexpr uint16_t kItemSmooth = 0x200; // path items: smoothed

// fmod keeps the sign of its dividend, so a negative remainder gets one full turn added: -30
// becomes 330.
float Mod360(double a) {
    double m = std::fmod(a, 360.0);
    if (m < 0) m += 360.0;
    return float(m);
}

void SetCircle(uint8_t* item, bool circle) {
    uint16_t code = ItemCode(item);
    StoreU16(item, circle ? uint16_t(code | kItemCircle) : uint16_t(code & ~kItemCircle));
}

// The origin stays put and the size is signed: origin (10, 10) and p (4, 16) give a width of -6
// and a height of 6. Tests for equal sides therefore compare absolute values.
void SetSize(uint8_t* item, FloatPoint p) {
    FloatRect r = ItemRect(item);
    r.w = p.x - r.x;
    r.h = p.y - r.y;
    ItemSetRect(item, r);
}

// The status bit that repeats an item flag follows the item.
void MirrorFlag(ObjectEntry* e, const uint8_t* item, uint16_t flag) {
    if (ItemCode(item) & flag)
        e->status |= flag;
    else
        e->status &= ~uint32_t(flag);
}

} // namespace

// The last three points are taken as anchor, control point and end. The control point goes halfway
// between anchor and p, which keeps the last piece straight: anchor (0, 0) and p (10, 4) give (5,
// 2). An item with fewer than three points is left alone.
void CurveAddPoint(uint8_t* item, FloatPoint p) {
    int32_t n = ItemPointCount(item);
    if (n < 3) return;
    FloatPoint before = ItemPointAt(item, n - 3);
    ItemSetPointAt(item, n - 1, p);
    ItemSetPointAt(item, n - 2, {(p.x + before.x) / 2, (p.y + before.y) / 2});
}

bool PathAddPoint(uint8_t* item, FloatPoint p) {
    CurveAddPoint(item, p);
    // A smaller item keeps its straight last piece, and its smooth flag stays as it was.
    if (ItemSize(item) < 37) return false;
    std::vector<FloatPoint> points = ItemPoints(item);
    PathSmooth(points.data(), int(points.size()));
    ItemSetPoints(item, points.data(), int32_t(points.size()));
    StoreU16(item, uint16_t(ItemCode(item) | kItemSmooth));
    return true;
}

// The centre is read back from the frame on each move and the new frame is a square about it, so
// only the radius follows p: centre (50, 50) and p (53, 54) give radius 5 and the frame (45, 45,
// 10, 10).
void ArcFromCentre(uint8_t* item, FloatPoint p) {
    FloatRect r = ItemRect(item);
    FloatPoint m{r.x + r.w / 2, r.y + r.w / 2};
    float radius = float(GeoHypot(p.x - m.x, p.y - m.y));
    ItemSetRect(item, {m.x - radius, m.y - radius, 2 * radius, 2 * radius});
    ItemSetF32(item, 20, Mod360(GeoVectorAngle(p.x - m.x, p.y - m.y)));
    ItemSetF32(item, 24, 0);
}

void ArcSweepTo(uint8_t* item, FloatPoint p, bool shift) {
    SetCircle(item, true);
    FloatRect r = ItemRect(item);
    double dx = p.x - (r.x + r.w / 2), dy = p.y - (r.y + r.h / 2);
    double a = GeoAngle15(dx, dy, shift);
    // The added full turn carries the sweep across 0: start 350 and pointer angle 20 give 30. A
    // pointer back at the start angle gives 0, not a full circle.
    ItemSetF32(item, 24, Mod360(a + 360.0 - ItemF32(item, 20)));
}

// Holds the middle of the frame's top edge and makes p the middle of its right edge. Top middle
// (100, 50) and p (130, 70) give x 70, width 60 and height 40, and the unequal sides clear the
// circle flag.
void QuarterArcTo(uint8_t* item, FloatPoint p) {
    FloatRect r = ItemRect(item);
    float cx = r.x + r.w / 2;
    r.w = 2 * (p.x - cx);
    r.h = 2 * (p.y - r.y);
    r.x = cx - r.w / 2;
    ItemSetRect(item, r);
    SetCircle(item, std::fabs(r.w) == std::fabs(r.h));
}

void LineDragParallel(uint8_t* item, FloatPoint& p, int32_t direction, FloatPoint offset, uint32_t modifiers) {
    FloatPoint end = ItemPointAt(item, 1);
    if (direction == 2)
        end.x = p.x;
    else if (direction == 1)
        end.y = p.y;
    else
        end = p;
    ItemSetPointAt(item, 1, end);
    if (direction != 0 && (modifiers & kKeyControl)) {
        float sign = (modifiers & kKeyShift) ? -1.0f : 1.0f;
        p.x += sign * offset.x;
        p.y += sign * offset.y;
    }
}

void GraphicDragHandle(GraphicRecord* g, FloatPoint p, int32_t code) {
    if (!g) return;
    ObjectEntry* e = ObjIndexEntry(g, g->selIndex);
    if (!e) return;
    // The old area must be invalidated first, because ObjUpdateBounds below replaces the bounds
    // that describe it.
    GraphicInvalEntry(g, e);
    uint8_t* item = ObjFindMainItem(g, e->offset);
    // A pointer that is not finite leaves the shape alone, while bounds and info bar are still
    // refreshed.
    if (item && std::isfinite(p.x) && std::isfinite(p.y)) {
        switch (code) {
        case kShapeOrigin:
            ItemSetPointAt(item, 0, p);
            break;
        case kShapeText:
            SetSize(item, p);
            e->status |= kStatusRelayout;
            break;
        case kShapeLine:
            ItemSetPointAt(item, 1, p);
            break;
        case kShapeCurve: {
            FloatPoint a = ItemPointAt(item, 0);
            ItemSetPointAt(item, 2, p);
            ItemSetPointAt(item, 1, {(a.x + p.x) / 2, (a.y + p.y) / 2});
            break;
        }
        case kShapePath:
            PathAddPoint(item, p);
            MirrorFlag(e, item, kItemSmooth);
            break;
        case kShapeRoundPoly:
        case 20:
        case kShapePoly:
            ItemSetPointAt(item, ItemPointCount(item) - 1, p);
            break;
        case kShapeBox:
        case 10:
        case 16:
        case kShapeForm:
            SetSize(item, p);
            break;
        case kShapeOval: {
            SetSize(item, p);
            FloatRect r = ItemRect(item);
            SetCircle(item, std::fabs(r.w) == std::fabs(r.h));
            MirrorFlag(e, item, kItemCircle);
            break;
        }
        case kShapeQuarterArc:
            QuarterArcTo(item, p);
            MirrorFlag(e, item, kItemCircle);
            break;
        case kShapeFilledPath:
            CurveAddPoint(item, p);
            break;
        case kShapeArcCircle:
            ArcFromCentre(item, p);
            break;
        case kShapeArcSweep:
            ArcSweepTo(item, p, KeyIsShiftDown() != 0);
            MirrorFlag(e, item, kItemCircle);
            break;
        default:
            break;
        }
    }
    ObjUpdateBounds(g, e);
    GraphicInvalEntry(g, e);
    GraphicRefreshDragInfo(g);
}

void GraphicDragLineEndKeys(GraphicRecord* g, float x, float y, int32_t direction, uint32_t modifiers) {
    if (!g || !g->objects) return;
    FloatPoint p{x, y};
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!(e->status & kStatusSelected) || !ObjIsEditable(g, e)) continue;
        uint8_t* item = ObjFindMainItem(g, e->offset);
        if (!item) continue;
        GraphicInvalEntry(g, e);
        // All lines share one p, so index order decides which line takes the next offset. Selected
        // items of other kinds do not move p on.
        if ((ItemCode(item) & 0xFF) == kKindLine) LineDragParallel(item, p, direction, g->lineDelta, modifiers);
        ObjUpdateBounds(g, e);
        GraphicInvalEntry(g, e);
    }
    GraphicRefreshInfo(g);
}

void GraphicDragLineEnd(GraphicRecord* g, float x, float y, int32_t direction) {
    GraphicDragLineEndKeys(g, x, y, direction, KeyGetModifiers());
}
