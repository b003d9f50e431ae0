// Natural size, grid alignment, distribution, stacking order and locking of the selection.
#include "editing/arrange.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/geometry.h"
#include "core/graphic_extension.h"
#include "core/graphic_stores.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/shape_geometry.h"
#include "core/system_helpers.h"
#include "editing/info_bar_hooks.h"
#include "editing/selection_commands.h"
#include "editing/symbol_editor_fields.h"
#include "editing/transform.h"
#include "render/bounds.h"
#include "render/selection.h"

namespace {

uint8_t KindOf(uint16_t code) {
    return uint8_t(code & 0xFF);
}

bool IsHead(uint16_t code) {
    return ItemIsMain(code) && (KindOf(code) == kKindBegGroup || KindOf(code) == kKindBegSymbol);
}

bool Qualifies(GraphicRecord* g, const ObjectEntry* e) {
    return e && (e->status & (kStatusSelected | kStatusLocked | kStatusDeleted)) == kStatusSelected &&
           ObjIsEditable(g, e) != 0;
}

// The index of the last member of the group that entry i opens; i itself when it opens none.
int32_t GroupLast(GraphicRecord* g, int32_t i) {
    int32_t n = ObjIndexCount(g);
    int32_t depth = GroupNestingStep(ObjStatusKind(ObjIndexEntry(g, i)->status), 0);
    int32_t last = i;
    while (depth > 0 && last < n) {
        ++last;
        depth = GroupNestingStep(ObjStatusKind(ObjIndexEntry(g, last)->status), depth);
    }
    return last;
}

// Calls visit(first, last) for every qualifying top-level object: its entry and the last member of its group.
template <class Visit> void WalkObjects(GraphicRecord* g, Visit visit) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        if (!Qualifies(g, ObjIndexEntry(g, i))) continue;
        int32_t last = GroupLast(g, i);
        visit(i, last);
        i = last;
    }
}

void Remeasure(GraphicRecord* g, ObjectEntry* e) {
    GraphicInvalEntry(g, e);
    ObjUpdateBounds(g, e);
    GraphicInvalEntry(g, e);
}

// The frames (and so the bounds) of the selected symbols follow their moved parts.
void Finish(GraphicRecord* g) {
    Pen.rotation = 0;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!Qualifies(g, e) || ObjStatusKind(e->status) != kKindBegSymbol) continue;
        SymbolUpdateFrame(g, e);
        Remeasure(g, e);
    }
    GraphicRefreshSelectionBoth(g);
    GraphicRefreshInfo(g);
}

bool IsIdentity(const AffineMatrix& m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == 0 && m.ty == 0;
}

// Main items whose geometry is a list of points; every other main item has an origin and a size.
bool IsPointKind(uint8_t kind) {
    return kind == kKindPnt || kind == kKindLine || kind == kKindCrve || kind == kKindPoly || kind == kKindPath ||
           kind == kKindFree;
}

// The origin of a main item: the first point of a point list, else the first two floats of its frame.
bool HasOrigin(const uint8_t* item) {
    return IsPointKind(KindOf(ItemCode(item))) ? ItemPointCount(item) >= 1 : ItemHas(item, 4, 8);
}

FloatPoint Origin(const uint8_t* item) {
    if (IsPointKind(KindOf(ItemCode(item)))) return ItemPointAt(item, 0);
    return {ItemF32(item, 4), ItemF32(item, 8)};
}

void OffsetPoints(uint8_t* item, FloatPoint d) {
    int32_t n = ItemPointCount(item);
    for (int32_t k = 0; k < n; ++k) {
        FloatPoint p = ItemPointAt(item, k);
        ItemSetPointAt(item, k, {p.x + d.x, p.y + d.y});
    }
}

// Moves every point of a point list, or the origin of any other main item, by d.
void OffsetItem(uint8_t* item, FloatPoint d) {
    if (d.x == 0 && d.y == 0) return;
    if (IsPointKind(KindOf(ItemCode(item)))) {
        OffsetPoints(item, d);
    } else if (ItemHas(item, 4, 8)) {
        ItemSetF32(item, 4, ItemF32(item, 4) + d.x);
        ItemSetF32(item, 8, ItemF32(item, 8) + d.y);
    }
}

// A moved symbol body tells the project's reference table where its reference point now lies.
void TellSymbolMoved(GraphicRecord* g, const uint8_t* symb, FloatPoint reference) {
    auto round16 = [](float v) -> int16_t {
        if (!std::isfinite(v)) return 0;
        double r = std::nearbyint(double(v));
        return int16_t(std::clamp(r, -32768.0, 32767.0));
    };
    uint32_t symRef = ItemU32(symb, offsetof(SymbItem, symbol));
    if (symRef != 0 && (g->kind & kGraphicPage))
        SymRefMoveTo(g, QDPoint{round16(reference.y), round16(reference.x)}, symRef);
}

// ---- Original size ----

struct SizeState {
    AffineMatrix m{1, 0, 0, 1, 0, 0};
    FloatPoint reference{0, 0};
};

const uint8_t* ExtensionRecordOf(GraphicRecord* g, uint32_t index) {
    if (!g->extensions || index == 0 || int32_t(index) > GraphicExtCount(g->extensions)) return nullptr;
    return reinterpret_cast<const uint8_t*>(GraphicExtRecord(g->extensions, int32_t(index)));
}

bool SymbolOriginalSize(GraphicRecord* g, uint8_t* item, SizeState& s) {
    const uint8_t* record = ExtensionRecordOf(g, ItemU32(item, offsetof(SymbItem, extension)));
    if (!record) return false;
    FloatRect natural;
    ExtGetPictureSize(natural, record, 1.0f);
    FloatRect r = ItemRect(item);
    if (!(natural.w > 0) || !(natural.h > 0) || r.w == 0 || r.h == 0) return false;
    float sx = natural.w / r.w, sy = natural.h / r.h;
    if (!std::isfinite(sx) || !std::isfinite(sy)) return false;
    s.m = {sx, 0, 0, sy, (1 - sx) * s.reference.x, (1 - sy) * s.reference.y};
    if (IsIdentity(s.m)) return false;
    RectTransform(s.m, r);
    ItemSetRect(item, r);
    return true;
}

bool PictOriginalSize(GraphicRecord* g, uint8_t* item) {
    const uint8_t* record = ExtensionRecordOf(g, ItemU32(item, offsetof(PictItem, extension)));
    if (!record) return false;
    float scale = KeyIsOptionDown() ? g->res / 72.0f : 1.0f;
    FloatRect natural;
    ExtGetPictureSize(natural, record, scale);
    FloatRect r = ItemRect(item);
    if (!(natural.w > 0) || !(natural.h > 0) || (natural.w == r.w && natural.h == r.h)) return false;
    r.w = natural.w;
    r.h = natural.h;
    ItemSetRect(item, r);
    return true;
}

bool ObjOriginalSize(GraphicRecord* g, ObjectEntry* e, SizeState& s) {
    bool changed = false;
    Pen.rotation = 0;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        if (IsHead(code) || code == kItemSymbolEnd || code == kItemGroupEnd) continue;
        if (code == kItemRotate) {
            Pen.rotation = ItemF32(item, 4);
        } else if (code == kItemSymRefPt) {
            s.reference = ItemPointAt(item, 0);
        } else if (code == kItemAnsRefPt || code == kItemAnsPnt) {
            if (IsIdentity(s.m)) continue;
            FloatPoint p = ItemPointAt(item, 0);
            MatrixMapPoint(s.m, p);
            ItemSetPointAt(item, 0, p);
            changed = true;
        } else if (code == kItemTextStyle) {
            if (s.m.d == 1 || !ItemHas(item, offsetof(TextStyleItem, size), 4)) continue;
            ItemSetF32(item, offsetof(TextStyleItem, size), ItemF32(item, offsetof(TextStyleItem, size)) * s.m.d);
            changed = true;
        } else if (ItemIsMain(code)) {
            uint8_t kind = KindOf(code);
            if (kind == kKindSymb) {
                changed |= SymbolOriginalSize(g, item, s);
            } else if (kind == kKindPict) {
                changed |= PictOriginalSize(g, item);
            } else if (KindIsLabelField(kind) && !IsIdentity(s.m)) {
                FloatRect r = ItemRect(item);
                RectTransform(s.m, r);
                ItemSetRect(item, r);
                changed = true;
            }
        }
    }
    return changed;
}

// ---- Grid alignment ----

FloatPoint Snapped(GraphicRecord* g, FloatPoint p) {
    PointSnapToGrid(g->null, p, g->grid);
    return p;
}

void SnapOrigin(GraphicRecord* g, uint8_t* item) {
    if (!HasOrigin(item)) return;
    FloatPoint o = Origin(item);
    FloatPoint s = Snapped(g, o);
    OffsetItem(item, {s.x - o.x, s.y - o.y});
}

void PointsSnapToGrid(GraphicRecord* g, uint8_t* item) {
    int32_t n = ItemPointCount(item);
    for (int32_t k = 0; k < n; ++k)
        ItemSetPointAt(item, k, Snapped(g, ItemPointAt(item, k)));
}

// A symbol's reference point snapped; on a page d becomes how far it moved, for the parts of the symbol after it.
FloatPoint PointSnapDelta(GraphicRecord* g, uint8_t* item, FloatPoint& d, bool page) {
    FloatPoint p = ItemPointAt(item, 0);
    FloatPoint s = Snapped(g, p);
    if (page) d = {s.x - p.x, s.y - p.y};
    ItemSetPointAt(item, 0, s);
    return s;
}

// One entry; d is the offset a symbol's reference point moved by, carried to the parts of the symbol after it.
bool ObjAlignToGrid(GraphicRecord* g, ObjectEntry* e, FloatPoint& d) {
    bool page = (g->kind & kGraphicPage) != 0;
    std::vector<uint8_t> before;
    if (uint8_t* block = ObjGetBlock(g, e->offset)) before.assign(block, block + LoadU32(block));
    FloatPoint reference{0, 0};
    bool haveReference = false;
    const uint8_t* symb = nullptr;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        if (IsHead(code) || code == kItemSymbolEnd || code == kItemGroupEnd) continue;
        if (code == kItemSymRefPt) {
            reference = PointSnapDelta(g, item, d, page);
            haveReference = true;
            continue;
        }
        if (code == kItemAnsRefPt || code == kItemAnsPnt) {
            if (page)
                OffsetPoints(item, d);
            else
                PointsSnapToGrid(g, item);
            continue;
        }
        if (!ItemIsMain(code)) continue;
        uint8_t kind = KindOf(code);
        switch (kind) {
        case kKindLine:
        case kKindCrve:
        case kKindPoly:
            PointsSnapToGrid(g, item);
            break;
        case kKindPnt:
        case kKindRect:
        case kKindRRct:
        case kKindOval:
        case kKindArc:
        case kKindPath:
        case kKindFree:
        case kKindForm:
        case kKindPict:
        case kKindText:
        case kKindList:
        case kKindFeld:
            // A path or freehand line moves as a whole with its snapped first point, so its shape stays.
            SnapOrigin(g, item);
            break;
        default:
            if (kind == kKindSymb || KindIsLabelField(kind)) {
                if (page)
                    OffsetItem(item, d);
                else
                    SnapOrigin(g, item);
                if (kind == kKindSymb) symb = item;
            }
            break;
        }
    }
    if (symb && haveReference) TellSymbolMoved(g, symb, reference);
    uint8_t* block = ObjGetBlock(g, e->offset);
    return block && !std::equal(before.begin(), before.end(), block);
}

// ---- Distribution ----

bool FirstPointKind(uint8_t kind) {
    return (kind >= kKindPnt && kind <= kKindPict) || kind == kKindText || kind == kKindBegGroup ||
           kind == kKindBegSymbol;
}

void ObjAddFirstPoints(GraphicRecord* g, ObjectEntry* e, FloatBounds& box, bool& empty) {
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        if (!ItemIsMain(code) || !FirstPointKind(KindOf(code)) || !HasOrigin(item)) continue;
        FloatPoint p = Origin(item);
        if (empty) {
            box = {p.x, p.y, p.x, p.y};
            empty = false;
        } else {
            box.left = std::min(box.left, p.x);
            box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x);
            box.bottom = std::max(box.bottom, p.y);
        }
    }
}

// A single object: its first point goes to t; lists, fields, memos, logos and bare symbol bodies stay.
void ObjPlaceFirstPoint(GraphicRecord* g, ObjectEntry* e, FloatPoint t) {
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        if (!ItemIsMain(code) || !FirstPointKind(KindOf(code)) || !HasOrigin(item)) continue;
        FloatPoint o = Origin(item);
        OffsetItem(item, {t.x - o.x, t.y - o.y});
    }
    Remeasure(g, e);
}

// A group or symbol moves as a whole, every member by the offset that brings its head to t.
void GroupPlaceFirstPoint(GraphicRecord* g, int32_t first, int32_t last, FloatPoint t) {
    ObjectEntry* head = ObjIndexEntry(g, first);
    FloatPoint d{0, 0};
    for (uint8_t* item = ObjItemFirst(g, head->offset); item; item = ObjItemNext(g, head->offset, item)) {
        if (!IsHead(ItemCode(item)) || !HasOrigin(item)) continue;
        FloatPoint o = Origin(item);
        d = {t.x - o.x, t.y - o.y};
        break;
    }
    if (d.x == 0 && d.y == 0) return;
    bool canvas = (g->kind & kGraphicCanvas) != 0;
    for (int32_t i = first; i <= last; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        FloatPoint reference{0, 0};
        bool haveReference = false;
        const uint8_t* symb = nullptr;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            uint16_t code = ItemCode(item);
            if (code == kItemSymRefPt || code == kItemAnsRefPt || code == kItemAnsPnt) {
                OffsetPoints(item, d);
                if (code == kItemSymRefPt) {
                    reference = ItemPointAt(item, 0);
                    haveReference = true;
                }
                continue;
            }
            if (!ItemIsMain(code)) continue;
            uint8_t kind = KindOf(code);
            // Mounting rails keep their place on a page, as a drag leaves them.
            if (kind >= 0xD0 && kind <= 0xDF && !canvas) continue;
            OffsetItem(item, d);
            if (kind == kKindSymb) symb = item;
        }
        if (symb && haveReference) TellSymbolMoved(g, symb, reference);
        Remeasure(g, e);
    }
    if (ObjStatusKind(head->status) == kKindBegSymbol) SymbolUpdateFrame(g, head);
}

// The box of the first points of the selected objects; the count of objects, 0 when none gave a point.
int32_t GraphicDistributeBox(GraphicRecord* g, FloatBounds& box) {
    bool empty = true;
    int32_t n = 0;
    WalkObjects(g, [&](int32_t first, int32_t) {
        ObjAddFirstPoints(g, ObjIndexEntry(g, first), box, empty);
        n += 1;
    });
    return empty ? 0 : n;
}

// The k-th selected object (or group) takes its first point to k steps of the box's span on the chosen axes.
void GraphicDistributePlace(GraphicRecord* g, const FloatBounds& box, int32_t steps, int32_t axes) {
    int32_t k = 0;
    WalkObjects(g, [&](int32_t first, int32_t last) {
        FloatPoint t{box.left, box.top};
        if (axes & 1) t.x = float(double(box.left) + double(k) * (double(box.right) - box.left) / double(steps));
        if (axes & 2) t.y = float(double(box.top) + double(k) * (double(box.bottom) - box.top) / double(steps));
        if (last > first)
            GroupPlaceFirstPoint(g, first, last, t);
        else
            ObjPlaceFirstPoint(g, ObjIndexEntry(g, first), t);
        k += 1;
    });
}

// ---- Stacking order and locking ----

// The stacking commands work on whole groups; the selection's handles and the info bar follow.
void Rearrange(GraphicRecord* g, void (*reorder)(GraphicRecord*)) {
    if (!g || ObjIndexCount(g) < 1) return;
    GraphicSelectGroups(g);
    reorder(g);
    GraphicUnselectMembers(g);
    // A symbol's rails and contact slots are numbered in index order.
    SymbolSyncFields(g);
    GraphicRefreshSelectionBoth(g);
    GraphicRefreshInfo(g);
}

} // namespace

int32_t GraphicOriginalSize(GraphicRecord* g) {
    if (!g || !g->objects) return 0;
    int32_t changed = 0;
    WalkObjects(g, [&](int32_t first, int32_t last) {
        SizeState s;
        bool any = false;
        for (int32_t i = first; i <= last; ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (ObjOriginalSize(g, e, s)) {
                Remeasure(g, e);
                any = true;
            }
        }
        if (any) changed += 1;
    });
    Finish(g);
    return changed;
}

int32_t GraphicAlignToGrid(GraphicRecord* g) {
    if (!g || !g->objects || !std::isfinite(g->grid) || !(g->grid > 0)) return 0;
    int32_t changed = 0;
    WalkObjects(g, [&](int32_t first, int32_t last) {
        FloatPoint d{0, 0};
        bool any = false;
        for (int32_t i = first; i <= last; ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (ObjAlignToGrid(g, e, d)) {
                Remeasure(g, e);
                any = true;
            }
        }
        if (any) changed += 1;
    });
    Finish(g);
    return changed;
}

int32_t GraphicDistributeCount(GraphicRecord* g) {
    if (!g || !g->objects) return 0;
    int32_t n = 0;
    WalkObjects(g, [&](int32_t, int32_t) { n += 1; });
    return n;
}

int32_t GraphicDistribute(GraphicRecord* g, int32_t axes) {
    int32_t n = GraphicDistributeCount(g);
    if (n < 3 || n > 50 || (axes & 3) == 0) return 0;
    FloatBounds box{0, 0, 0, 0};
    if (GraphicDistributeBox(g, box) == 0) return 0;
    GraphicDistributePlace(g, box, n - 1, axes);
    Finish(g);
    return n;
}

void GraphicBringToFront(GraphicRecord* g) {
    Rearrange(g, OrderToFront);
}

void GraphicSendToBack(GraphicRecord* g) {
    Rearrange(g, OrderToBack);
}

void GraphicBringForward(GraphicRecord* g) {
    Rearrange(g, OrderForward);
}

void GraphicSendBackward(GraphicRecord* g) {
    Rearrange(g, OrderBackward);
}

int32_t GraphicLockSelection(GraphicRecord* g) {
    if (!g) return 0;
    int32_t changed = SelectionLock(g);
    GraphicRefreshSelectionBoth(g);
    return changed;
}

int32_t GraphicUnlockSelection(GraphicRecord* g) {
    if (!g) return 0;
    int32_t changed = SelectionUnlock(g);
    GraphicRefreshSelectionBoth(g);
    return changed;
}
