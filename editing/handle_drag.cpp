// Handle drags per shape.
#include "editing/handle_drag.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/attribute_items.h"
#include "core/geometry.h"
#include "core/graphic_extension.h"
#include "core/graphic_stores.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/shape_geometry.h"
#include "core/system_helpers.h"
#include "editing/constraints.h"
#include "editing/info_bar_hooks.h"
#include "editing/path_smooth.h"
#include "render/bounds.h"
#include "render/list_editing.h"
#include "render/list_table.h"

namespace {

// Flag bits of the item code above the low byte, which holds the kind. A bit has a meaning only
// together with its kind: 0x200 marks a circle on an oval and a smooth curve on a path.
constexpr uint16_t kArcArrows = 0x400;
constexpr uint16_t kOvalCircle = 0x200;
constexpr uint16_t kPathCubic = 0x100;
constexpr uint16_t kPathSmooth = 0x200;
constexpr uint8_t kRailKindZ = 'Z';
constexpr size_t kRailTypeAt = offsetof(RailItem, type);
constexpr size_t kRailPitchAt = offsetof(RailItem, module);

uint8_t KindOf(uint16_t code) {
    return uint8_t(code & 0xFF);
}

// Corner codes are sums of edge bits: left 1, top 2, right 4, bottom 8. So 3 is top left, 6 top
// right, 9 bottom left and 12 bottom right. Only the low four bits are looked at.
bool IsCorner(uint32_t code) {
    uint32_t k = code & 15;
    return k == 3 || k == 6 || k == 9 || k == 12;
}

// Unlike IsCorner this compares the whole code, so a code with further flag bits matches neither
// edge.
bool LeftEdge(uint32_t code) {
    return code == 3 || code == 9;
}

bool RightEdge(uint32_t code) {
    return code == 6 || code == 12;
}

double DegToRad(double d) {
    return d * std::numbers::pi / 180.0;
}

// The point turned back by the item's rotation about the item's origin.
FloatPoint TurnBack(FloatPoint p, const uint8_t* item, float rotation) {
    // The pivot is the frame's origin, the same point the item is turned about. Afterwards the
    // point can be compared directly with the unrotated frame.
    if (rotation == 0) return p;
    FloatRect r = ItemRect(item);
    PointsRotate(&p, r.x, r.y, -rotation, 1);
    return p;
}

float Mod360(double a) {
    double m = std::fmod(a, 360.0);
    // fmod keeps the sign of its first argument, so negative angles need one more turn: -30
    // becomes 330, while 360 becomes 0.
    if (m < 0) m += 360.0;
    return float(m);
}

// Walks the entry's items with the rotation reset, loading rotation and text attributes; the main item last met.
uint8_t* PrepareItems(GraphicRecord* g, ObjectEntry* e, float& rotation) {
    rotation = 0;
    uint8_t* main = nullptr;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        if (code == kItemRotate)
            rotation = ItemF32(item, 4);
        else if (!ItemIsMain(code))
            PenApplyTextAttribute(item);
        else if (!main)
            main = item;
    }
    // The pen is shared state: it gets 0 when the object has no rotation item, so the turn of a
    // previously handled object does not carry over.
    Pen.rotation = rotation;
    return main;
}

// Gives nullptr for an index without an entry, for a locked object and for an entry whose block
// cannot be had. Callers then change nothing but still refresh the info display.
ObjectEntry* UsableEntry(GraphicRecord* g, int32_t index) {
    ObjectEntry* e = ObjIndexEntry(g, index);
    if (!e || (e->status & kStatusLocked) || !ObjGetBlock(g, e->offset)) return nullptr;
    return e;
}

// Invalidates on both sides of the bounds update, so that the area the object had and the area it
// now takes are both redrawn. The first call has to come before ObjUpdateBounds replaces the old
// bounds.
void Finish(GraphicRecord* g, ObjectEntry* e) {
    GraphicInvalEntry(g, e);
    ObjUpdateBounds(g, e);
    GraphicInvalEntry(g, e);
}

// A null aspect leaves the proportions free. The code may carry kHandleSquare besides the corner,
// and it is handed on to ResizeByHandle unchanged.
void ResizeRectItem(uint8_t* item, FloatPoint p, float rotation, const FloatPoint* aspect, uint32_t code) {
    FloatRect r = ItemRect(item);
    ResizeByHandle(r, p, rotation, aspect, code);
    ItemSetRect(item, r);
}

void SetLineEnd(uint8_t* item, int32_t k, FloatPoint p) {
    ItemSetPointAt(item, k, p);
}

// The list table's width and height from its columns and rows.
void ListFitFrame(GraphicRecord* g, uint32_t blockOffset, uint8_t* item) {
    ListItemHead head;
    if (!ItemLoad(item, head)) return;
    float width = ListColumnsWidth(g, blockOffset, item, head.columns);
    head.frame.w = width;
    // All rows share one height, so 5 rows of 12 under a header of 20 make a frame 80 high.
    head.frame.h = float(head.rows) * head.height + head.header;
    ItemStore(item, head);
}

// The sub-code is either the header handle or a 1-based column number. The pointer is first turned
// back into the table's own axes, and the frame is refitted last because it follows from the
// column widths and the header height just set.
void ListDragHandle(GraphicRecord* g, ObjectEntry* e, uint8_t* item, FloatPoint p, float rotation, uint32_t subCode) {
    p = TurnBack(p, item, rotation);
    if (subCode == kHandleListHeader) {
        ListSetHeaderHeight(g, item, p.y);
    } else {
        ListItemHead head;
        // The cast makes a very large unsigned code negative, so the lower test rejects it before
        // it can be used as a column number.
        if (!ItemLoad(item, head) || int32_t(subCode) < 1 || int32_t(subCode) > head.columns) return;
        ListSetColumnWidth(g, e->offset, item, p.x, int32_t(subCode));
    }
    ListFitFrame(g, e->offset, item);
}

void PictDragCorner(GraphicRecord* g, uint8_t* item, FloatPoint p, float rotation, uint32_t code, bool shift) {
    // Declared outside the blocks below because keep points at it until the resize at the end.
    // When the item or its extension record cannot be loaded, keep stays null and the picture
    // resizes freely even with Shift.
    FloatPoint aspect{0, 0};
    const FloatPoint* keep = nullptr;
    if (shift) {
        PictItem pict;
        if (ItemLoad(item, pict)) {
            const auto* record =
                reinterpret_cast<const uint8_t*>(GraphicExtRecord(g->extensions, int32_t(pict.extension)));
            if (record) {
                FloatRect natural;
                ExtGetPictureSize(natural, record, g->res / 72.0f);
                aspect = {natural.w, natural.h};
                keep = &aspect;
            }
        }
    }
    ResizeRectItem(item, p, rotation, keep, code);
}

// The relayout flag must be up before ObjNormalize runs on the entry. Only label fields in a page
// record go on to update the frame of the symbol they belong to.
void RelayoutText(GraphicRecord* g, ObjectEntry* e, bool labelField) {
    e->status |= kStatusRelayout;
    ObjNormalize(g, e);
    if (labelField && (g->kind & kGraphicPage)) SymbolUpdateFrameOf(g, e);
}

} // namespace

void RRectDragRadius(uint8_t* item, FloatPoint p, float rotation, bool shift) {
    RRectItem rr;
    if (!ItemLoad(item, rr)) return;
    p = TurnBack(p, item, rotation);
    FloatRect r = rr.frame;
    // A frame may have a negative width or height; its visible left and top edges then lie at the
    // far end of that side.
    float left = r.w < 0 ? r.x + r.w : r.x;
    float top = r.h < 0 ? r.y + r.h : r.y;
    float dx = std::min(p.x - left, std::fabs(r.w) / 2);
    float dy = std::min(p.y - top, std::fabs(r.h) / 2);
    // The smaller distance wins, and neither may exceed half its side. In a 100 by 40 frame a
    // pointer 30 right of and 25 below the corner gives 30 and 20, hence a radius of 20; a pointer
    // outside the corner gives 0.
    float radius = std::max(0.0f, std::min(dx, dy));
    // Shift rounds to multiples of 4: 13 becomes 12.
    if (shift) radius = 4 * std::rint(radius / 4);
    rr.radius = radius;
    ItemStore(item, rr);
}

void ArcDragAngle(uint8_t* item, FloatPoint p, float rotation, uint32_t subCode, bool shift) {
    ArcItem arc;
    if (!ItemLoad(item, arc) || (subCode != kHandleArcStart && subCode != kHandleArcEnd)) return;
    p = TurnBack(p, item, rotation);
    FloatRect r = arc.frame;
    // The angle is taken from the frame's centre to the pointer. As y grows downwards, positive
    // angles run clockwise on the screen.
    double a = std::atan2(double(p.y - (r.y + r.h / 2)), double(p.x - (r.x + r.w / 2))) * 180.0 / std::numbers::pi;
    if (shift) a = GeoSnapAngle15(a);
    a = Mod360(a);
    // A frame with negative height or width shows the arc mirrored, so the pointer's angle is
    // mirrored back before it is compared with the stored start.
    if (r.h < 0) a = 360 - a;
    if (r.w < 0) a = 180 - a;
    if (subCode == kHandleArcEnd) {
        // The start stays and the sweep follows the pointer: start 30 with the pointer at 120
        // gives 90. Adding 360 lets the arc pass through zero degrees.
        arc.sweep = Mod360(a - arc.start + 360);
    } else {
        // The end stays where it was, so the sweep must be worked out before the start is
        // overwritten. Start 30 and sweep 90 end at 120; a new start of 60 leaves a sweep of 60.
        arc.sweep = Mod360(arc.start + arc.sweep - a + 360);
        arc.start = float(a);
    }
    ItemStore(item, arc);
}

void FormDragHandle(uint8_t* item, FloatPoint p, float rotation, uint32_t subCode) {
    FormItem form;
    // Both handles divide by the frame's height, so a flat form is left unchanged.
    if (!ItemLoad(item, form) || form.frame.h == 0) return;
    p = TurnBack(p, item, rotation);
    FloatRect r = form.frame;
    if (subCode == kHandleFormCount) {
        bool star = form.depth >= 1;
        // The count grows with the pointer's distance below the frame's origin. A quarter of the
        // way down gives 8 corners for a plain form and 16 for a star, held to 3 to 30 and 3 to
        // 60.
        double n = std::trunc(double(p.y - r.y) * (star ? 64 : 32) / r.h);
        form.corners = uint16_t(std::clamp(n, 3.0, star ? 60.0 : 30.0));
    } else if (subCode == kHandleRadius) {
        // Depth runs from the centre, 0, up to the top edge, 256; halfway between them is 128. The
        // lower limit of 1 keeps the form a star for the depth test in the count branch.
        double depth = std::trunc(double(r.y + r.h / 2 - p.y) * 256 / (r.h / 2));
        form.depth = uint16_t(std::clamp(depth, 1.0, 256.0));
    } else {
        return;
    }
    ItemStore(item, form);
}

// Moves one side edge to the pointer and holds the opposite one; the height is never changed.
// Codes other than the four corners leave the box as it is.
void FieldDragWidth(FloatRect& box, FloatPoint p, float rotation, uint32_t code) {
    if (rotation == 0) {
        if (LeftEdge(code)) {
            float right = box.x + box.w;
            box.x = p.x;
            box.w = right - p.x;
        } else if (RightEdge(code)) {
            box.w = p.x - box.x;
        }
        return;
    }
    double c = std::cos(DegToRad(rotation)), s = std::sin(DegToRad(rotation));
    if (LeftEdge(code)) {
        // The right end is fixed first, then the width is the pointer's distance from it measured
        // along the turned baseline. At 90 degrees, a box at (0,0) with width 100 ends at (0,100);
        // a pointer at (5,20) gives width 80 and origin (0,20), and the sideways 5 has no effect.
        double rx = box.x + box.w * c, ry = box.y + box.w * s;
        double w = (rx - p.x) * c + (ry - p.y) * s;
        box.w = float(w);
        box.x = float(rx - w * c);
        box.y = float(ry - w * s);
    } else if (RightEdge(code)) {
        box.w = float((p.x - box.x) * c + (p.y - box.y) * s);
    }
}

void LineDragEnd(uint8_t* item, FloatPoint p, uint32_t code, bool shift) {
    if (ItemPointCount(item) < 2 || (code != 1 && code != 2)) return;
    int32_t k = int32_t(code) - 1;
    // The other end, index 1 - k, is the fixed point the direction is constrained from.
    if (shift) Constrain45(ItemPointAt(item, 1 - k), p);
    SetLineEnd(item, k, p);
}

void CurveDragPoint(uint8_t* item, FloatPoint p, uint32_t code) {
    if (ItemPointCount(item) < 3) return;
    FloatPoint start = ItemPointAt(item, 0), control = ItemPointAt(item, 1), end = ItemPointAt(item, 2);
    if (code == 1) {
        // An end takes the control point along by half its own move: an end shifted by (10,4)
        // shifts the control by (5,2). This needs the old end position, so it comes before the
        // assignment.
        control = {control.x + (p.x - start.x) / 2, control.y + (p.y - start.y) / 2};
        start = p;
    } else if (code == 3) {
        control = {control.x + (p.x - end.x) / 2, control.y + (p.y - end.y) / 2};
        end = p;
    } else if (code == 2) {
        control = p;
    } else {
        return;
    }
    FloatPoint points[3] = {start, control, end};
    ItemSetPoints(item, points, 3);
}

void OvalDragCorner(uint8_t* item, FloatPoint p, float rotation, uint32_t code, bool shift) {
    if (!IsCorner(code)) return;
    ResizeRectItem(item, p, rotation, nullptr, shift ? code | kHandleSquare : code);
    FloatRect r = ItemRect(item);
    uint16_t itemCode = ItemCode(item);
    // A free drag that happens to end with equal sides also counts as a circle. The flag is
    // cleared otherwise, so it follows the frame after each corner drag. Arcs without the arrow
    // flag come through here as well.
    bool circle = shift || std::fabs(r.w) == std::fabs(r.h);
    StoreU16(item, circle ? uint16_t(itemCode | kOvalCircle) : uint16_t(itemCode & ~kOvalCircle));
}

// Square with or without Shift. Rotation is passed as 0, so the pointer is used without being
// turned back.
void ArcDragCornerSquare(uint8_t* item, FloatPoint p, uint32_t code) {
    if (!IsCorner(code)) return;
    ResizeRectItem(item, p, 0, nullptr, code | kHandleSquare);
}

void PathDragPoint(uint8_t* item, FloatPoint p, uint32_t code) {
    std::vector<FloatPoint> points = ItemPoints(item);
    int32_t n = int32_t(points.size());
    int32_t k = int32_t(code);
    if (k < 1 || k > n) return;
    uint16_t itemCode = ItemCode(item);
    FloatPoint& q = points[size_t(k - 1)];
    // A smooth path has its points worked over by PathSmooth after the move, so no neighbour is
    // shifted by hand here.
    if (itemCode & kPathSmooth) {
        q = p;
        PathSmooth(points.data(), n);
    } else if (!(itemCode & kPathCubic) && (k % 2) == 1) {
        float dx = p.x - q.x, dy = p.y - q.y;
        q = p;
        auto half = [&](int32_t at) {
            points[size_t(at - 1)].x += dx / 2;
            points[size_t(at - 1)].y += dy / 2;
        };
        if (k + 1 <= n) half(k + 1);
        if (k >= 2) half(k - 1);
        // With an even count the last point is the control between the last curve point and the
        // first. In a path of 6, dragging point 1 therefore shifts points 2 and 6.
        if (k == 1 && n % 2 == 0 && n >= 2) half(n);
    } else {
        q = p;
    }
    ItemSetPoints(item, points.data(), n);
}

void MemoDragEdge(uint8_t* item, FloatPoint p, uint32_t code) {
    FloatRect r = ItemRect(item);
    FieldDragWidth(r, p, 0, code);
    ItemSetRect(item, r);
}

void RailDragEnd(uint8_t* item, FloatPoint p, uint32_t code, float s) {
    FloatRect r = ItemRect(item);
    // The longer side is the rail's direction; equal sides count as vertical. The references below
    // write straight into r, which is stored at the end.
    bool horizontal = r.w > r.h;
    float& pos = horizontal ? r.x : r.y;
    float& length = horizontal ? r.w : r.h;
    float across = horizontal ? r.h : r.w;
    float at = horizontal ? p.x : p.y;
    if (code == 1) {
        // The far end stays put, so the length must take up the difference while pos still holds
        // the old start.
        length += pos - at;
        pos = at;
    } else {
        length = at - pos;
    }
    float minimum = 2 * across;
    if ((ItemU32(item, kRailTypeAt) & 0xFF) == kRailKindZ) {
        float step = 8 * ItemF32(item, kRailPitchAt) * s;
        // Rails of this type come in whole steps: with a step of 20 a length of 47 becomes 40. A
        // step of zero or less skips the rounding and so avoids a division by zero.
        if (step > 0) length = step * std::rint(length / step);
        minimum = 1.2f * across;
    }
    // Tested after the rounding, since a short drag can round to no steps at all.
    if (length < minimum) length = minimum;
    ItemSetRect(item, r);
}

// The offsets run along the rectangle's own axes, so the sides change by them directly. The origin
// is also the pivot, so it must move by the turned offset to hold the opposite corner: at 90
// degrees, code 3 with dx 10 moves the origin by (0,10) and shortens the width by 10.
void RectDragCornerBy(FloatRect& r, float dx, float dy, float rotation, uint32_t code) {
    double c = std::cos(DegToRad(rotation)), s = std::sin(DegToRad(rotation));
    if (rotation == 0) {
        c = 1;
        s = 0;
    }
    switch (code) {
    case 3:
        r.x += float(dx * c - dy * s);
        r.y += float(dy * c + dx * s);
        r.w -= dx;
        r.h -= dy;
        break;
    case 6:
        r.x += float(-dy * s);
        r.y += float(dy * c);
        r.w += dx;
        r.h -= dy;
        break;
    case 9:
        r.x += float(dx * c);
        r.y += float(dx * s);
        r.w -= dx;
        r.h += dy;
        break;
    case 12:
        r.w += dx;
        r.h += dy;
        break;
    default:
        break;
    }
}

// Only stretchable cabinet symbols: low bits 2 stretch along x, 1 along y; other symbols keep their size.
void SymbolStretchBy(uint8_t* item, float dx, float dy, float rotation, uint32_t code) {
    uint32_t symKind = ItemU32(item, offsetof(SymbItem, kind));
    if ((symKind & 0xF00) != 0x800 || ((symKind & 3) != 1 && (symKind & 3) != 2)) return;
    FloatRect r = ItemRect(item);
    // Passing 0 for the other axis keeps that side's size. On a turned symbol the origin may still
    // move in both x and y.
    if ((symKind & 3) == 2)
        RectDragCornerBy(r, dx, 0, rotation, code);
    else
        RectDragCornerBy(r, 0, dy, rotation, code);
    ItemSetRect(item, r);
}

void ArcDragSquareBy(FloatRect& r, float dx, float dy, uint32_t code) {
    // The larger signed offset serves both axes: -10 and -4 give -4, and code 12 then shortens
    // both sides by 4.
    float m = std::max(dx, dy);
    switch (code) {
    case 3:
        r.x += m;
        r.y += m;
        r.w -= m;
        r.h -= m;
        break;
    case 6:
        r.y += m;
        r.h -= m;
        r.w += m;
        break;
    case 9:
        r.x += m;
        r.w -= m;
        r.h += m;
        break;
    case 12:
        r.w += m;
        r.h += m;
        break;
    default:
        break;
    }
}

void FieldDragWidthBy(FloatRect& r, float dx, float rotation, uint32_t code) {
    if (LeftEdge(code)) {
        double c = std::cos(DegToRad(rotation)), s = std::sin(DegToRad(rotation));
        if (rotation == 0) {
            c = 1;
            s = 0;
        }
        // The origin slides along the turned baseline by the same amount the width loses, which
        // keeps the right end in place.
        r.x += float(dx * c);
        r.y += float(dx * s);
        r.w -= dx;
    } else if (RightEdge(code)) {
        r.w += dx;
    }
}

void LineDragEndBy(uint8_t* item, float dx, float dy, uint32_t code, bool shift) {
    if (ItemPointCount(item) < 2 || (code != 1 && code != 2)) return;
    int32_t k = int32_t(code) - 1;
    FloatPoint moved = ItemPointAt(item, k), other = ItemPointAt(item, 1 - k);
    // With Shift, an exactly vertical or horizontal line keeps its direction and only changes
    // length. Other lines are moved first and then constrained against the fixed end.
    if (shift && moved.x == other.x) {
        moved.y += dy;
    } else if (shift && moved.y == other.y) {
        moved.x += dx;
    } else {
        moved.x += dx;
        moved.y += dy;
        if (shift) ConstrainAxis(other, moved);
    }
    SetLineEnd(item, k, moved);
}

void CurveDragPointBy(uint8_t* item, float dx, float dy, uint32_t code) {
    if (ItemPointCount(item) < 3) return;
    FloatPoint points[3] = {ItemPointAt(item, 0), ItemPointAt(item, 1), ItemPointAt(item, 2)};
    if (code == 1 || code == 3) {
        FloatPoint& q = points[code - 1];
        q.x += dx;
        q.y += dy;
        points[1].x += dx / 2;
        points[1].y += dy / 2;
    } else if (code == 2) {
        points[1].x += dx;
        points[1].y += dy;
    } else {
        return;
    }
    ItemSetPoints(item, points, 3);
}

// Turns the offset into a position and leaves the rest to PathDragPoint, so neighbouring controls
// follow by the same rules as in a direct drag.
void PathDragPointBy(uint8_t* item, float dx, float dy, uint32_t code) {
    int32_t n = ItemPointCount(item);
    int32_t k = int32_t(code);
    if (k < 1 || k > n) return;
    FloatPoint q = ItemPointAt(item, k - 1);
    PathDragPoint(item, {q.x + dx, q.y + dy}, code);
}

void RailDragEndBy(uint8_t* item, float dx, float dy, uint32_t code) {
    FloatRect r = ItemRect(item);
    bool horizontal = r.w > r.h;
    float& pos = horizontal ? r.x : r.y;
    float& length = horizontal ? r.w : r.h;
    float across = horizontal ? r.h : r.w;
    float d = horizontal ? dx : dy;
    if (code == 1) {
        pos += d;
        length -= d;
    } else {
        length += d;
    }
    // One minimum for all rails here, and no rounding to steps as RailDragEnd does.
    length = std::max(length, 1.2f * across);
    ItemSetRect(item, r);
}

void GraphicDragSpecialHandle(GraphicRecord* g, FloatPoint point, int32_t index, uint32_t subCode) {
    if (!g) return;
    // A position that is infinite or not a number is treated like an unusable entry, so it never
    // reaches the stored geometry.
    ObjectEntry* e = std::isfinite(point.x) && std::isfinite(point.y) ? UsableEntry(g, index) : nullptr;
    if (e) {
        float rotation;
        uint8_t* item = PrepareItems(g, e, rotation);
        bool shift = KeyIsShiftDown() != 0;
        if (item) {
            switch (KindOf(ItemCode(item))) {
            case kKindRRct:
                RRectDragRadius(item, point, rotation, shift);
                break;
            case kKindArc:
                ArcDragAngle(item, point, rotation, subCode, shift);
                break;
            case kKindForm:
                FormDragHandle(item, point, rotation, subCode);
                break;
            case kKindList:
                ListDragHandle(g, e, item, point, rotation, subCode);
                break;
            default:
                break;
            }
            Finish(g, e);
        }
    }
    GraphicRefreshInfo(g);
}

void GraphicDragObjectHandle(GraphicRecord* g, FloatPoint p, int32_t index, uint32_t code) {
    if (!g) return;
    ObjectEntry* e = std::isfinite(p.x) && std::isfinite(p.y) ? UsableEntry(g, index) : nullptr;
    uint8_t* item = nullptr;
    float rotation = 0;
    if (e) item = PrepareItems(g, e, rotation);
    if (item) {
        bool shift = KeyIsShiftDown() != 0;
        uint16_t itemCode = ItemCode(item);
        uint8_t kind = KindOf(itemCode);
        bool relayout = false, labelField = false;
        // What the code means depends on the kind: a 1-based point number for lines, curves,
        // polygons and paths, a corner for framed items, and for rails 1 for the start and other
        // values for the end.
        switch (kind) {
        case kKindLine:
            LineDragEnd(item, p, code, shift);
            break;
        case kKindCrve:
            CurveDragPoint(item, p, code);
            break;
        case kKindRect:
        case kKindRRct:
        case kKindForm:
        case kKindLogo:
            if (IsCorner(code)) ResizeRectItem(item, p, rotation, nullptr, shift ? code | kHandleSquare : code);
            break;
        case kKindOval:
            OvalDragCorner(item, p, rotation, code, shift);
            break;
        case kKindArc:
            if (itemCode & kArcArrows)
                ArcDragCornerSquare(item, p, code);
            else
                OvalDragCorner(item, p, rotation, code, shift);
            break;
        case kKindPoly:
        case kKindFree:
            if (code >= 1 && int32_t(code) <= ItemPointCount(item)) ItemSetPointAt(item, int32_t(code) - 1, p);
            break;
        case kKindPath:
            PathDragPoint(item, p, code);
            break;
        case kKindPict:
            if (IsCorner(code)) PictDragCorner(g, item, p, rotation, code, shift);
            break;
        case kKindText:
        case kKindFeld: {
            FloatRect r = ItemRect(item);
            FieldDragWidth(r, p, rotation, code);
            ItemSetRect(item, r);
            relayout = true;
            break;
        }
        case kKindList:
            if (IsCorner(code)) ResizeRectItem(item, p, rotation, nullptr, code);
            break;
        case kKindMemo:
            MemoDragEdge(item, p, code);
            relayout = true;
            break;
        case kKindRail:
        case kKindCond:
            RailDragEnd(item, p, code, g->scale);
            break;
        default:
            if (KindIsLabelField(kind)) {
                FloatRect r = ItemRect(item);
                FieldDragWidth(r, p, rotation, code);
                ItemSetRect(item, r);
                relayout = labelField = true;
            }
            break;
        }
        // Comes before Finish so that the bounds are taken from the object after it has been
        // normalized at its new width.
        if (relayout) RelayoutText(g, e, labelField);
        Finish(g, e);
    }
    GraphicRefreshInfo(g);
}

// True when GraphicResizeSelection would send at least one object through ArcDragSquareBy. The
// selection tests are the same in both and have to stay in step.
bool GraphicResizeSquares(GraphicRecord* g) {
    if (!g || !g->objects) return false;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        // One comparison checks three things: selected is set, and locked and deleted are both
        // clear.
        if ((e->status & (kStatusSelected | kStatusLocked | kStatusDeleted)) != kStatusSelected) continue;
        if (!ObjIsEditable(g, e) || ObjStatusKind(e->status) != uint8_t(g->objKind & 0xFF)) continue;
        uint8_t* item = ObjFindMainItem(g, e->offset);
        if (item && KindOf(ItemCode(item)) == kKindArc && (ItemCode(item) & kArcArrows)) return true;
    }
    return false;
}

void GraphicResizeSelection(GraphicRecord* g, float dx, float dy, uint32_t code) {
    if (!g || !g->objects) return;
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        GraphicRefreshInfo(g);
        return;
    }
    bool shift = KeyIsShiftDown() != 0;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if ((e->status & (kStatusSelected | kStatusLocked | kStatusDeleted)) != kStatusSelected) continue;
        // Only objects of the record's current kind take part, because the same code would mean a
        // corner on one kind and a point number on another.
        if (!ObjIsEditable(g, e) || ObjStatusKind(e->status) != uint8_t(g->objKind & 0xFF)) continue;
        float rotation;
        uint8_t* item = PrepareItems(g, e, rotation);
        if (!item) continue;
        uint16_t itemCode = ItemCode(item);
        uint8_t kind = KindOf(itemCode);
        // A working copy: the cases that change r must store it with ItemSetRect, while the point,
        // path, symbol and rail helpers write to the item themselves.
        FloatRect r = ItemRect(item);
        switch (kind) {
        case kKindLine:
            LineDragEndBy(item, dx, dy, code, shift);
            break;
        case kKindCrve:
            CurveDragPointBy(item, dx, dy, code);
            break;
        case kKindRect:
        case kKindRRct:
        case kKindOval:
        case kKindForm:
            RectDragCornerBy(r, dx, dy, rotation, code);
            ItemSetRect(item, r);
            break;
        case kKindArc:
            if (itemCode & kArcArrows)
                ArcDragSquareBy(r, dx, dy, code);
            else
                RectDragCornerBy(r, dx, dy, rotation, code);
            ItemSetRect(item, r);
            break;
        case kKindPoly:
        case kKindFree:
            if (code >= 1 && int32_t(code) <= ItemPointCount(item)) {
                FloatPoint q = ItemPointAt(item, int32_t(code) - 1);
                ItemSetPointAt(item, int32_t(code) - 1, {q.x + dx, q.y + dy});
            }
            break;
        case kKindPath:
            PathDragPointBy(item, dx, dy, code);
            break;
        case kKindText:
        case kKindFeld:
        case kKindMemo:
            if (kind == kKindMemo)
                FieldDragWidthBy(r, dx, 0, code);
            else
                FieldDragWidthBy(r, dx, rotation, code);
            ItemSetRect(item, r);
            // Only the flag is raised here; unlike RelayoutText, this does not call ObjNormalize.
            e->status |= kStatusRelayout;
            break;
        case kKindSymb:
            SymbolStretchBy(item, dx, dy, rotation, code);
            break;
        case kKindList: {
            FieldDragWidthBy(r, dx, rotation, code);
            ItemSetRect(item, r);
            if (uint8_t* first = ListColumnAt(g, e->offset, item, 1))
                ItemSetF32(first, offsetof(ColumnItemHead, width),
                           ItemF32(first, offsetof(ColumnItemHead, width)) - dx);
            break;
        }
        case kKindLogo:
            RectDragCornerBy(r, dx, dy, 0, code);
            ItemSetRect(item, r);
            break;
        case kKindRail:
        case kKindCond:
            RailDragEndBy(item, dx, dy, code);
            break;
        default:
            if (KindIsLabelField(kind)) {
                FieldDragWidthBy(r, dx, rotation, code);
                ItemSetRect(item, r);
                e->status |= kStatusRelayout;
            }
            break;
        }
        Finish(g, e);
    }
    // Once for the whole selection, after the last object has its new bounds.
    GraphicRefreshInfo(g);
}
