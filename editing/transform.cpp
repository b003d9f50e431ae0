// Moving and transforming the selection, item by item.
#include "editing/transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/geometry.h"
#include "core/graphic_stores.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/shape_geometry.h"
#include "core/system_helpers.h"
#include "editing/info_bar_hooks.h"
#include "lists/reference_sync.h"
#include "render/bounds.h"
#include "render/selection.h"

namespace {

// Moves, scales, mirrors and turns the selected objects by rewriting the items inside their
// blocks. The public calls check their numbers first, then WalkSelection hands each qualifying
// entry and the members of its group to DragEntry, MoveEntry or TransformEntry. Those visitors
// raise g->nesting at a group head and lower it at an end, and the walk depends on that count to
// know where a group stops. Matrix calls also share Pen: Pen.drawingScale has to be set before
// GraphicTransformSelection, and Pen.rotation carries the angle of a rotation item to the items
// after it.
void SymRefMoveToTable(GraphicRecord* g, QDPoint reference, uint32_t symRef) {
    SymRefUpdatePosition(g, FloatPoint{float(reference.h), float(reference.v)}, symRef);
}

} // namespace

// A replaceable pointer, set to the table update by default. SymRefMoveTo tests it on each call,
// so setting it to null switches the update off.
SymRefMoveToFn SymRefMoveToHook = SymRefMoveToTable;

void SymRefMoveTo(GraphicRecord* g, QDPoint reference, uint32_t symRef) {
    if (SymRefMoveToHook && symRef != 0) SymRefMoveToHook(g, reference, symRef);
}

namespace {

// Tested in prf.PrfAppOption. It decides whether text rectangles are normalized after a transform
// and how a mirror changes justification and line spacing.
constexpr uint32_t kAppOptionNormalizeTexts = 0x4000;

uint8_t KindOf(uint16_t code) {
    return uint8_t(code & 0xFF);
}

// The three entry visitors raise g->nesting by one for each item this accepts. A kind added here
// needs a matching end code in IsEnd, or the walk would swallow the entries that follow as
// members.
bool IsHead(uint16_t code) {
    return ItemIsMain(code) && (KindOf(code) == kKindBegGroup || KindOf(code) == kKindBegSymbol);
}

// Compares the full 16-bit code, unlike the kind tests, which look at the low byte only.
bool IsEnd(uint16_t code) {
    return code == kItemSymbolEnd || code == kItemGroupEnd;
}

// These kinds are kept apart because they move and turn only in a record with the kGraphicCanvas
// bit; elsewhere their rectangles stay as they are.
bool IsRailGroup(uint8_t kind) {
    return kind >= 0xD0 && kind <= 0xDF;
}

// Main items whose geometry is an origin with a size.
bool IsBoxShaped(uint8_t kind) {
    switch (kind) {
    case kKindRect:
    case kKindRRct:
    case kKindOval:
    case kKindArc:
    case kKindForm:
    case kKindPict:
    case kKindText:
        return true;
    default:
        // A main kind that none of the kind tests accepts is left in place by DragEntry and
        // MoveEntry, so a new kind with a frame has to be covered here to move.
        return (kind >= 0xB0 && kind <= 0xBF) || KindIsLabelField(kind) || kind == kKindFieldFirst;
    }
}

// Every point of these kinds has to be shifted, while a box-shaped item needs only its origin
// moved because its size is relative to it.
bool IsPointList(uint8_t kind) {
    return kind == kKindLine || kind == kKindCrve || kind == kKindPoly || kind == kKindPath || kind == kKindFree;
}

void OffsetOrigin(uint8_t* item, float dx, float dy) {
    FloatPoint p = ItemPointAt(item, 0);
    if (ItemPointCount(item) < 1) {
        // Box-shaped items have no point list of their own: their origin is the first two floats of the frame.
        if (!ItemHas(item, 4, 8)) return;
        // The size behind the origin is not touched. The length test above leaves an item too
        // short for two floats at offsets 4 and 8 unchanged.
        ItemSetF32(item, 4, ItemF32(item, 4) + dx);
        ItemSetF32(item, 8, ItemF32(item, 8) + dy);
        return;
    }
    ItemSetPointAt(item, 0, {p.x + dx, p.y + dy});
}

void OffsetAllPoints(uint8_t* item, float dx, float dy) {
    int32_t n = ItemPointCount(item);
    for (int32_t k = 0; k < n; ++k) {
        FloatPoint p = ItemPointAt(item, k);
        ItemSetPointAt(item, k, {p.x + dx, p.y + dy});
    }
}

// Narrows a position to 16-bit coordinates, with v taken from y and h from x. For example, (12.6,
// 40000) becomes h 13 and v 32767.
QDPoint RoundedReference(FloatPoint p) {
    auto round16 = [](float v) -> int16_t {
        // NaN has to be caught first: both range tests below are false for it, and converting it
        // to an integer is undefined.
        if (!(v == v)) return 0;
        double r = std::nearbyint(double(v));
        // Limited while still a double, because converting a value outside the 16-bit range would
        // not give a usable coordinate.
        if (r < -32768) r = -32768;
        if (r > 32767) r = 32767;
        return int16_t(r);
    };
    return QDPoint{round16(p.y), round16(p.x)};
}

bool EditableEntry(GraphicRecord* g, ObjectEntry* e) {
    return ObjIsEditable(g, e) != 0;
}

// Walks the selected entries that qualify from entry `first` on, each followed by the members of the group it opens.
// The visitor gets the entry and whether it is a member (not itself a qualifying top-level entry).
template <class Qualifies, class Visit>
void WalkSelection(GraphicRecord* g, Qualifies qualifies, Visit visit, int32_t first = 1) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = std::max(first, 1); i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !qualifies(e)) continue;
        // Starts each top-level entry from zero, so the count after the visit tells only whether
        // this entry opened a group.
        g->nesting = 0;
        visit(e, false);
        // The inner loop advances the same index as the outer one, so members are not visited a
        // second time, even when selected themselves. If entry 3 opens a group that ends in entry
        // 6, entries 4 to 6 are visited as members and the outer loop goes on with 7. Members skip
        // the qualifying test, and the bound on i stops a group without an end at the last entry.
        while (g->nesting > 0 && i < n) {
            ObjectEntry* member = ObjIndexEntry(g, ++i);
            if (member) visit(member, true);
        }
    }
    // Leaves the shared counter at zero for whatever reads it next, also after a group that never
    // closed.
    g->nesting = 0;
}

void Remeasure(GraphicRecord* g, ObjectEntry* e) {
    // Invalidated twice on purpose: once while the entry still holds its old bounds and once with
    // the new ones, so that both the place it left and the place it reached are redrawn.
    GraphicInvalEntry(g, e);
    ObjUpdateBounds(g, e);
    GraphicInvalEntry(g, e);
}

// One entry of a drag: every item moved by d. Control keeps connection points of selected entries at their pins.
void DragEntry(GraphicRecord* g, ObjectEntry* e, float dx, float dy, bool control) {
    bool canvas = (g->kind & kGraphicCanvas) != 0;
    bool page = (g->kind & kGraphicPage) != 0;
    // The reference point and the symbol number sit in different items, so both are collected
    // during the loop and used only after it, whichever comes first.
    FloatPoint reference{0, 0};
    bool haveReference = false;
    uint32_t symRef = 0;
    bool labelAlone = false;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        if (IsHead(code)) {
            OffsetOrigin(item, dx, dy);
            g->nesting += 1;
        } else if (IsEnd(code)) {
            g->nesting -= 1;
        } else if (code == kItemAnsPnt) {
            OffsetAllPoints(item, dx, dy);
        } else if (code == kItemSymRefPt) {
            OffsetAllPoints(item, dx, dy);
            // Read after the shift, so the reference holds the new position.
            reference = ItemPointAt(item, 0);
            haveReference = true;
        } else if (code == kItemAnsRefPt) {
            // The entry's own status bit decides. An unselected member of a selected group still
            // has these points moved while Control is down.
            if (!(control && (e->status & kStatusSelected))) OffsetAllPoints(item, dx, dy);
        } else if (ItemIsMain(code)) {
            uint8_t kind = KindOf(code);
            if (IsRailGroup(kind)) {
                if (canvas) OffsetOrigin(item, dx, dy);
            } else if (kind == kKindPnt) {
                OffsetAllPoints(item, dx, dy);
            } else if (IsPointList(kind)) {
                OffsetAllPoints(item, dx, dy);
            } else if (IsBoxShaped(kind)) {
                OffsetOrigin(item, dx, dy);
                // If an entry holds several such items, the number from the last one is used after
                // the loop.
                if (kind == kKindSymb || kind == kKindWork) symRef = ItemU32(item, offsetof(SymbItem, symbol));
                if (KindIsLabelField(kind) && page && control) labelAlone = true;
            }
        }
    }
    // Needs both parts: an entry without a reference point or with symbol number 0 causes no
    // update.
    if (symRef && haveReference) SymRefMoveTo(g, RoundedReference(reference), symRef);
    Remeasure(g, e);
    // Comes after Remeasure, when the entry's bounds already match the moved label.
    if (labelAlone) SymbolUpdateFrameOf(g, e);
}

// The plain move: unlike DragEntry it ignores Control, so connection points always follow, and it
// updates neither the symbol reference nor the symbol frame. It has to keep the same nesting
// count, because WalkSelection drives it too.
void MoveEntry(GraphicRecord* g, ObjectEntry* e, float dx, float dy) {
    bool canvas = (g->kind & kGraphicCanvas) != 0;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        if (IsHead(code)) {
            OffsetOrigin(item, dx, dy);
            g->nesting += 1;
        } else if (IsEnd(code)) {
            g->nesting -= 1;
        } else if (code == kItemAnsPnt || code == kItemSymRefPt || code == kItemAnsRefPt) {
            OffsetAllPoints(item, dx, dy);
        } else if (ItemIsMain(code)) {
            uint8_t kind = KindOf(code);
            if (IsRailGroup(kind)) {
                if (canvas) OffsetOrigin(item, dx, dy);
            } else if (kind == kKindPnt || IsPointList(kind)) {
                OffsetAllPoints(item, dx, dy);
            } else if (IsBoxShaped(kind)) {
                OffsetOrigin(item, dx, dy);
            }
        }
    }
    Remeasure(g, e);
}

// Grows the box by one point: an empty box takes it whole; otherwise it moves the edge it lies beyond.
void BoxAddPoint(FloatBounds& box, bool& empty, FloatPoint p) {
    if (empty) {
        box = {p.x, p.y, p.x, p.y};
        empty = false;
        return;
    }
    // The else-if is enough because left never exceeds right: a point beyond one edge cannot be
    // beyond the other. From a box spanning 10 to 20, x = 5 moves only left and x = 15 moves
    // nothing.
    if (p.x < box.left)
        box.left = p.x;
    else if (p.x > box.right)
        box.right = p.x;
    if (p.y < box.top)
        box.top = p.y;
    else if (p.y > box.bottom)
        box.bottom = p.y;
}

// Adds the points that define an object's position, not its drawn outline. Line widths and curve
// control points therefore do not shift the centre of the selection.
void ObjAddCenterPoints(GraphicRecord* g, ObjectEntry* e, FloatBounds& box, bool& empty) {
    float rotation = 0;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        if (code == kItemRotate) {
            // Holds for the items that follow in the block, so a rotation item has to precede the
            // shape it turns.
            rotation = ItemF32(item, 4);
            continue;
        }
        if (!ItemIsMain(code)) continue;
        uint8_t kind = KindOf(code);
        int32_t n = ItemPointCount(item);
        switch (kind) {
        case kKindPnt:
            if (n > 0) BoxAddPoint(box, empty, ItemPointAt(item, 0));
            break;
        case kKindLine:
            for (int32_t k = 0; k < n && k < 2; ++k)
                BoxAddPoint(box, empty, ItemPointAt(item, k));
            break;
        case kKindCrve:
            if (n >= 3) {
                // Only the two ends count; point 1 shapes the curve and may lie far outside it.
                BoxAddPoint(box, empty, ItemPointAt(item, 0));
                BoxAddPoint(box, empty, ItemPointAt(item, 2));
            }
            break;
        case kKindPoly:
        case kKindFree:
            for (int32_t k = 0; k < n; ++k)
                BoxAddPoint(box, empty, ItemPointAt(item, k));
            break;
        case kKindPath:
            // Steps over the control points in between: a path of five points contributes 0, 2 and
            // 4.
            for (int32_t k = 0; k < n; k += 2)
                BoxAddPoint(box, empty, ItemPointAt(item, k));
            break;
        default: {
            FloatRect r;
            if (!ItemGetRect(item, r)) break;
            FloatPoint corners[2] = {{r.x, r.y}, {r.x + r.w, r.y + r.h}};
            // The stored rectangle is unturned, so its far corner is turned about the origin
            // first. Two opposite corners are enough, since the middle of a diagonal is the centre
            // of the rectangle at any angle.
            if (rotation != 0) PointsRotate(&corners[1], r.x, r.y, rotation, 1);
            BoxAddPoint(box, empty, corners[0]);
            BoxAddPoint(box, empty, corners[1]);
            break;
        }
        }
    }
}

void ScaleFloatAt(uint8_t* item, size_t at, float factor) {
    ItemSetF32(item, at, ItemF32(item, at) * factor);
}

int16_t Magnitude(int16_t v) {
    return v < 0 ? int16_t(-v) : v;
}

// Justification and line spacing of a text style (64) or text view (67) item under a mirrored matrix.
void MirrorTextView(const AffineMatrix& m, uint8_t* item, size_t justAt, size_t lineAt, bool option) {
    if (m.a < 0 && option) {
        // A horizontal mirror swaps justifications 0 and 2 by flipping that bit; 1 is left alone.
        // Line spacing is made positive at the same time.
        uint16_t just = ItemU16(item, justAt);
        if (just != 1) ItemSetU16(item, justAt, uint16_t(just ^ 2));
        ItemSetU16(item, lineAt, uint16_t(Magnitude(ItemI16(item, lineAt))));
    }
    // Without the option a vertical mirror is kept in the sign of the line spacing, so 12 becomes
    // -12 and a second flip brings back 12.
    if (m.d < 0 && !option) ItemSetU16(item, lineAt, uint16_t(-ItemI16(item, lineAt)));
}

void TransformEntry(GraphicRecord* g, ObjectEntry* e, const AffineMatrix& m, float angle) {
    bool canvas = (g->kind & kGraphicCanvas) != 0;
    bool page = (g->kind & kGraphicPage) != 0;
    // Cleared for each entry, so that an object without a rotation item does not inherit the angle
    // of the one before it.
    Pen.rotation = 0;
    bool updateSymbolFrame = false;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        if (IsHead(code)) {
            // The group's own frame goes through the same matrix as its members, which
            // WalkSelection visits next because of the raised nesting.
            FloatRect r = ItemRect(item);
            RectTransform(m, r, angle);
            ItemSetRect(item, r);
            g->nesting += 1;
            continue;
        }
        if (IsEnd(code)) {
            g->nesting -= 1;
            continue;
        }
        if (code == kItemRotate) {
            float rotation = ItemF32(item, 4);
            if (angle != 0) {
                // Written back to the item, because RectTransform moves only the origin on a turn;
                // this stored angle is what actually turns a box.
                rotation = AngleNormalize(rotation + angle);
                ItemSetF32(item, 4, rotation);
            }
            // Left in Pen for the items after this one. RectTransform reads it only when angle is
            // 0, and then it is the stored rotation unchanged.
            Pen.rotation = rotation;
            continue;
        }
        // A symbol reference point is mapped here only inside an open group, the same condition
        // kKindWork has below.
        if (code == kItemAnsRefPt || code == kItemAnsPnt || (code == kItemSymRefPt && g->nesting > 0)) {
            FloatPoint p = ItemPointAt(item, 0);
            MatrixMapPoint(m, p);
            ItemSetPointAt(item, 0, p);
            continue;
        }
        if (!ItemIsMain(code)) {
            // Skipped on a turn: a half turn has m.a and m.d at -1 and would otherwise be read as
            // a mirror on both axes.
            if (angle == 0) AttrScale(m, item);
            continue;
        }
        uint8_t kind = KindOf(code);
        if (IsRailGroup(kind)) {
            if (!canvas) continue;
            if (kind == kKindRail || kind == kKindCond) {
                RailTurn(item, std::trunc(angle));
            } else if (angle == 90) {
                FloatRect r = ItemRect(item);
                // Swaps the sides around a fixed centre. A box at (10, 20) of 100 by 40 has its
                // centre at (60, 40); it becomes 40 by 100 at (40, -10), with the same centre.
                ItemSetRect(item, {r.x + r.w / 2 - r.h / 2, r.y + r.h / 2 - r.w / 2, r.h, r.w});
            }
            continue;
        }
        if (kind == kKindPnt || IsPointList(kind)) {
            // The points are copied out, mapped together and written back in the same number, so
            // the item keeps its length.
            std::vector<FloatPoint> points = ItemPoints(item);
            MatrixMapPoints(m, points.data(), int32_t(points.size()));
            ItemSetPoints(item, points.data(), int32_t(points.size()));
            continue;
        }
        FloatRect r;
        switch (kind) {
        // These kinds keep their place and size under any matrix.
        case kKindMemo:
        case kKindLogo:
            break;
        case kKindWork:
            if (g->nesting > 0 && ItemGetRect(item, r)) {
                RectTransform(m, r, angle);
                ItemSetRect(item, r);
            }
            break;
        case kKindRRct:
            if (ItemGetRect(item, r)) {
                RectTransform(m, r, angle);
                ItemSetRect(item, r);
                // A scale of 2 makes a radius of 16 into 32. A mirror has m.a at -1 and skips
                // this, so the radius does not turn negative.
                if (m.a > 0) ScaleFloatAt(item, offsetof(RRectItem, radius), m.a);
            }
            break;
        case kKindText:
        case kKindFeld:
            if (ItemGetRect(item, r)) {
                TextRectTransform(m, r, angle);
                ItemSetRect(item, r);
            }
            break;
        default:
            if (!ItemGetRect(item, r)) break;
            if (KindIsLabelField(kind) || kind == kKindFieldFirst) {
                TextRectTransform(m, r, angle);
                ItemSetRect(item, r);
                // Only noted here; the symbol's frame is updated once after the loop, when all
                // items have their new places and the entry has been remeasured.
                if (page && g->nesting == 0) updateSymbolFrame = true;
            } else {
                RectTransform(m, r, angle);
                ItemSetRect(item, r);
            }
            break;
        }
    }
    Remeasure(g, e);
    if (updateSymbolFrame) SymbolUpdateFrameOf(g, e);
}

void RefreshAfterTransform(GraphicRecord* g) {
    GraphicRefreshSelectionBoth(g);
    GraphicRefreshInfo(g);
}

// The rotation about (cx, cy); quarter turns are exact so that turning back restores the coordinates.
void RotationMatrix(AffineMatrix& m, float cx, float cy, double degrees) {
    double quarter = degrees / 90.0;
    if (quarter == std::floor(quarter)) {
        // The remainder is taken before the conversion to int, so even a very large number of
        // turns fits. -90 degrees gives -1, which the next line turns into 3: sine -1, cosine 0.
        int q = int(std::fmod(quarter, 4.0));
        if (q < 0) q += 4;
        static constexpr float kSin[4] = {0, 1, 0, -1};
        static constexpr float kCos[4] = {1, 0, -1, 0};
        float s = kSin[q], c = kCos[q];
        // The last two terms hold the centre fixed. A quarter turn about (10, 20) has s = 1 and c
        // = 0, so tx is 30 and ty is 10, and (10, 20) maps to (-20 + 30, 10 + 10), itself again.
        m = {c, s, -s, c, cx - (c * cx - s * cy), cy - (c * cy + s * cx)};
        return;
    }
    MatrixSetRotation(m, cx, cy, degrees);
}

} // namespace

void GraphicDragSelectionBy(GraphicRecord* g, float dx, float dy) {
    if (!g || !g->objects) return;
    // Infinity or NaN would be written into every coordinate and could not be undone by moving
    // back, so nothing is touched.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    // Read once, so that all entries of one drag are treated alike even if the key changes
    // meanwhile.
    bool control = KeyIsControlDown() != 0;
    WalkSelection(
        g,
        [&](ObjectEntry* e) {
            // Locked entries stay put here, whereas GraphicMoveSelectionFrom does not test the
            // lock bit. Members of a group are not asked: the entry that opens it decides for all
            // of them.
            return (e->status & (kStatusSelected | kStatusLocked | kStatusDeleted)) == kStatusSelected &&
                   EditableEntry(g, e);
        },
        [&](ObjectEntry* e, bool) { DragEntry(g, e, dx, dy, control); });
    // The selection rectangle is shifted by the same distance rather than measured again from the
    // objects.
    GraphicOffsetSelectionRect(g, dx, dy);
}

int32_t GraphicMoveSelectionFrom(GraphicRecord* g, int32_t first, float dx, float dy) {
    if (!g || !g->objects) return 0;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return 0;
    int32_t moved = 0;
    WalkSelection(
        g,
        [&](ObjectEntry* e) {
            return (e->status & (kStatusSelected | kStatusDeleted)) == kStatusSelected && EditableEntry(g, e);
        },
        [&](ObjectEntry* e, bool member) {
            // Counts a group as one object, however many members it has.
            if (!member) moved += 1;
            MoveEntry(g, e, dx, dy);
        },
        first);
    return moved;
}

void GraphicMoveSelection(GraphicRecord* g, float dx, float dy) {
    // Repeats the checks of GraphicMoveSelectionFrom because that returns 0 when they fail, and
    // the assignment below would then wipe the selection count.
    if (!g || !g->objects || !std::isfinite(dx) || !std::isfinite(dy)) return;
    g->selCount = GraphicMoveSelectionFrom(g, 1, dx, dy);
}

void GraphicSelectionCenter(GraphicRecord* g, FloatPoint& out) {
    // Set before the checks, so the caller gets (0, 0) for a null record and also when no selected
    // object supplies a point.
    out = {0, 0};
    if (!g || !g->objects) return;
    FloatBounds box{0, 0, 0, 0};
    bool empty = true;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        // Members of a group are not followed: an entry counts only if it is selected itself.
        if (!e || (e->status & (kStatusSelected | kStatusDeleted)) != kStatusSelected || !EditableEntry(g, e)) continue;
        ObjAddCenterPoints(g, e, box, empty);
    }
    if (empty) return;
    // The middle of the enclosing box, not the mean of the points: x values 0, 1 and 11 give 5.5.
    out = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
}

void GraphicTransformSelection(GraphicRecord* g, const AffineMatrix& m, float angle) {
    if (!g || !g->objects) return;
    // All seven numbers are checked before the first item is written, so a bad matrix cannot leave
    // the selection half transformed.
    const float values[] = {m.a, m.b, m.c, m.d, m.tx, m.ty, angle};
    for (float v : values)
        if (!std::isfinite(v)) return;
    WalkSelection(
        g,
        [&](ObjectEntry* e) {
            return (e->status & (kStatusSelected | kStatusLocked | kStatusDeleted)) == kStatusSelected &&
                   EditableEntry(g, e);
        },
        [&](ObjectEntry* e, bool) { TransformEntry(g, e, m, angle); });
    // The last entry visited may have left its angle in Pen; it is cleared for later readers.
    Pen.rotation = 0;
}

void GraphicScaleSelection(GraphicRecord* g, FloatPoint centre, float s, uint32_t options) {
    if (!g) return;
    // A zero, negative or non-finite factor would collapse or turn the objects inside out: nothing changes.
    if (!std::isfinite(s) || !(s > 0) || !std::isfinite(centre.x) || !std::isfinite(centre.y)) return;
    // Zero tells AttrScale to leave line widths alone. With the option set and s at 2, a width of
    // 1.5 becomes 3.
    Pen.drawingScale = (options & kScaleLineWidths) ? s : 0;
    // The offsets keep the centre where it is. With s = 2 and centre (100, 50), tx is -100 and ty
    // is -50, so the centre maps to itself and (110, 50) goes to (120, 50).
    AffineMatrix m{s, 0, 0, s, (1 - s) * centre.x, (1 - s) * centre.y};
    // Has to come before the transform, while the objects are still at their old places.
    GraphicInvalSelection(g);
    GraphicTransformSelection(g, m, 0);
    RefreshAfterTransform(g);
}

void GraphicFlipSelection(GraphicRecord* g, FloatPoint centre, int32_t direction) {
    if (!g || !std::isfinite(centre.x) || !std::isfinite(centre.y)) return;
    // Clears a factor left by an earlier scaling, which AttrScale would otherwise apply to the
    // line widths during the flip.
    Pen.drawingScale = 0;
    // Direction 1 mirrors left to right, any other value top to bottom. With centre.x at 100, x =
    // 130 becomes -130 + 200 = 70.
    AffineMatrix m =
        direction == 1 ? AffineMatrix{-1, 0, 0, 1, 2 * centre.x, 0} : AffineMatrix{1, 0, 0, -1, 0, 2 * centre.y};
    GraphicInvalSelection(g);
    GraphicTransformSelection(g, m, 0);
    RefreshAfterTransform(g);
}

void GraphicRotateSelection(GraphicRecord* g, float cx, float cy, float angle) {
    if (!g || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(angle)) return;
    Pen.drawingScale = 0;
    AffineMatrix m;
    RotationMatrix(m, cx, cy, angle);
    GraphicInvalSelection(g);
    // The angle goes along with the matrix because the two do different work: the matrix moves
    // points and origins, the angle is added to the rotation items. It also marks a half turn as a
    // turn, not a mirror.
    GraphicTransformSelection(g, m, angle);
    RefreshAfterTransform(g);
}

void RectTransform(const AffineMatrix& m, FloatRect& r, float angle) {
    // A turn moves only the origin: the object turns through its rotation item. A half turn's matrix has no sine,
    // yet it turns rather than mirrors; mirrored as well, the object would be turned twice and drawn upright beside
    // its points.
    if (m.b == 0 && m.c == 0 && angle == 0) {
        float rot = Pen.rotation;
        bool halfTurns = std::fmod(rot, 180.0f) == 0;
        // Applies to a mirror on one axis of an object not turned by a multiple of 180 degrees.
        // The signs set here combine with the factors below: 100 by 40 at 30 degrees under m.a =
        // -1 ends as -100 by -40, while at 120 degrees it ends as 100 by -40.
        if (!halfTurns && ((m.a < 0) != (m.d < 0))) {
            if (rot > 0 && rot < 90) {
                r.h = -r.h;
            } else {
                r.w = -r.w;
                r.h = -r.h;
            }
        }
        r.x = m.a * r.x + m.tx;
        r.y = m.d * r.y + m.ty;
        // A mirror leaves a negative size instead of moving the origin to the other side. Mirrored
        // about x = 100, a box at x = 10 of width 100 gets x = 190 and width -100, spanning 90 to
        // 190.
        r.w = m.a * r.w;
        r.h = m.d * r.h;
        return;
    }
    // Both old coordinates are saved, since r.x is overwritten before r.y is computed from it.
    float x = r.x, y = r.y;
    r.x = m.a * x + m.c * y + m.tx;
    r.y = m.b * x + m.d * y + m.ty;
}

void TextRectTransform(const AffineMatrix& m, FloatRect& r, float angle) {
    RectTransform(m, r, angle);
    // Has to follow the transform, because it works on the new rectangle, whose sizes may have
    // become negative.
    if (prf.PrfAppOption & kAppOptionNormalizeTexts) RectNormalizeRotated(r, angle);
}

void AttrScale(const AffineMatrix& m, uint8_t* item) {
    bool option = (prf.PrfAppOption & kAppOptionNormalizeTexts) != 0;
    switch (ItemCode(item)) {
    case kItemLineStyle:
        if (Pen.drawingScale > 0) ScaleFloatAt(item, offsetof(LineStyleItem, width), Pen.drawingScale);
        break;
    case kItemLineSize:
        if (Pen.drawingScale > 0) ScaleFloatAt(item, 4, Pen.drawingScale);
        break;
    case kItemTextStyle:
        MirrorTextView(m, item, offsetof(TextStyleItem, justification), offsetof(TextStyleItem, lineSpacing), option);
        // Text size follows the vertical factor: 12 under a scale of 1.5 becomes 18. With a
        // negative factor the size stays, and only MirrorTextView reacts to the flip.
        if (m.d >= 0) ScaleFloatAt(item, offsetof(TextStyleItem, size), m.d);
        break;
    case kItemTextSize:
        if (m.d > 0) ScaleFloatAt(item, 4, m.d);
        break;
    case kItemTextView:
        MirrorTextView(m, item, 4, 6, option);
        break;
    default:
        break;
    }
}

void RailTurn(uint8_t* item, float angle) {
    // Any angle that is not a multiple of 90 leaves the item unchanged.
    if (std::fmod(angle, 90.0f) != 0) return;
    int32_t q = int32_t(angle / 90);
    FloatRect r = ItemRect(item);
    ItemSetRect(item, {r.x + r.w / 2 - r.h / 2, r.y + r.h / 2 - r.w / 2, r.h, r.w});
    uint32_t orientation = ItemU32(item, offsetof(RailItem, type));
    // Each quarter turn adds 256, and the mask keeps ten bits so that the turn wraps while the low
    // byte stays. 0x302 plus one quarter is 0x402, masked to 0x002; one quarter back from 0x002
    // gives 0x302 again.
    ItemSetU32(item, offsetof(RailItem, type), uint32_t(int32_t(orientation) + q * 256) & 0x3FF);
}
