// Bounding boxes of page elements: entry bounds, visual bounds, the geometric box, normalising and symbol frames.
#include "render/bounds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "core/attribute_items.h"
#include "core/data_buffer.h"
#include "core/edition.h"
#include "core/geometry.h"
#include "core/graphic_stores.h"
#include "core/object_items.h"
#include "core/page_census.h"
#include "core/pen_state.h"
#include "core/pen_text_defaults.h"
#include "core/point_buffer.h"
#include "core/shape_geometry.h"
#include "core/system_helpers.h"
#include "render/fields.h"
#include "render/render_state.h"
#include "render/text_box.h"

namespace {

void Grow(FloatBounds& b, float g) {
    b.left -= g;
    b.top -= g;
    b.right += g;
    b.bottom += g;
}

void AddPoint(FloatBounds& b, float x, float y) {
    b.left = std::min(b.left, x);
    b.right = std::max(b.right, x);
    b.top = std::min(b.top, y);
    b.bottom = std::max(b.bottom, y);
}

// An unturned rect's bounds are taken inline: most objects are not turned.
[[gnu::always_inline]] inline FloatBounds RotatedBounds(const FloatRect& r) {
    FloatBounds b;
    if (Pen.rotation == 0)
        RectUnrotatedBounds(b, r);
    else
        RectRotatedBounds(b, r, Pen.rotation);
    return b;
}

[[gnu::always_inline]] inline int16_t Clamp16(int32_t v) {
    return int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

// Clamp16 of FloatToIntBelow (shift -0.99) or FloatToIntAbove (shift 0.99): the shifted value rounded to the nearest
// whole number in the current rounding mode, as rint rounds, then held to 16 bits. A value well inside the 16-bit
// range is rounded by the processor's own conversion, which rounds in the same mode.
[[gnu::always_inline]] inline int16_t ShortOfShifted(float x, float shift) {
    float v = x + shift;
#if defined(__SSE__)
    if (std::fabs(v) < 32768.0f) return Clamp16(_mm_cvtss_si32(_mm_set_ss(v)));
#endif
    return Clamp16(shift < 0 ? FloatToIntBelow(x) : FloatToIntAbove(x));
}

// The entry's bounds from float bounds one edge at a time.
[[gnu::always_inline]] inline void SetEachBound(ObjectEntry* entry, const FloatBounds& b) {
    entry->top = ShortOfShifted(b.top, -0.99f);
    entry->left = ShortOfShifted(b.left, -0.99f);
    entry->bottom = ShortOfShifted(b.bottom, 0.99f);
    entry->right = ShortOfShifted(b.right, 0.99f);
}

#if defined(__SSE2__)
// The four edges in the entry's order (top, left, bottom, right), each moved out by 0.99 and rounded by the processor's
// conversion, which rounds as ShortOfShifted does; the 16-bit packing holds a rounded 32768 to 32767 as Clamp16 does.
// Only when all four moved edges lie well inside the 16-bit range (the usual case): false, and nothing set, otherwise.
[[gnu::always_inline]] inline bool SetBoundsTogether(ObjectEntry* entry, __m128 edges) {
    static_assert(offsetof(ObjectEntry, left) == offsetof(ObjectEntry, top) + 2 &&
                  offsetof(ObjectEntry, bottom) == offsetof(ObjectEntry, top) + 4 &&
                  offsetof(ObjectEntry, right) == offsetof(ObjectEntry, top) + 6);
    __m128 moved = _mm_add_ps(edges, _mm_setr_ps(-0.99f, -0.99f, 0.99f, 0.99f));
    __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), moved);
    if (_mm_movemask_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(32768.0f))) != 0xF) return false;
    __m128i rounded = _mm_packs_epi32(_mm_cvtps_epi32(moved), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&entry->top), rounded);
    return true;
}

// Edges in the entry's order that SetBoundsTogether refused, one at a time.
[[gnu::noinline]] void SetEdgesOneByOne(ObjectEntry* entry, __m128 edges) {
    alignas(16) float e[4];
    _mm_store_ps(e, edges);
    SetEachBound(entry, FloatBounds{e[1], e[0], e[3], e[2]});
}
#endif

// The entry's bounds from float bounds, in place wherever the bounds of an object are set: all four edges together
// when they allow it.
[[gnu::always_inline]] inline void SetBounds(ObjectEntry* entry, const FloatBounds& b) {
#if defined(__SSE2__)
    if (SetBoundsTogether(entry, _mm_setr_ps(b.top, b.left, b.bottom, b.right))) return;
#endif
    SetEachBound(entry, b);
}

void EntryUnionShort(ObjectEntry* e, const QDRect& r) {
    e->top = std::min(e->top, r.top);
    e->left = std::min(e->left, r.left);
    e->bottom = std::max(e->bottom, r.bottom);
    e->right = std::max(e->right, r.right);
}

// Arrowhead corners at tip t, direction u (length w'), code c.
void AddArrowCorners(FloatBounds& b, FloatPoint t, FloatPoint u, uint32_t c) {
    float k = float(c & 15);
    FloatPoint a{k * u.x, k * u.y};
    if (c & 0x8000) {
        float back = float((c >> 3) & 14);
        t.x -= a.x * back;
        t.y -= a.y * back;
    }
    FloatPoint base = t;
    uint32_t shape = c & 0xF00;
    if (shape == 0x300 || shape == 0x500) {
        base.x -= a.x;
        base.y -= a.y;
    }
    AddPoint(b, base.x + a.y, base.y - a.x);
    AddPoint(b, base.x - a.y, base.y + a.x);
}

// Current frame of a label field for the record's kind: page or canvas frame with the relayout mark, else the item's.
FloatRect LabelFrame(GraphicRecord* g, const ObjectEntry* e, const uint8_t* item) {
    FloatRect r = ItemRect(item);
    if (e->status & kStatusRelayout) {
        if (g->kind & kGraphicCanvas)
            SymFieldGetStoredFrame(g, item, r, 0);
        else
            SymFieldGetFrame(g, item, r, 0);
    }
    return r;
}

// The frames of texts and dynamic fields are laid out in the style the page draws them in: a pen that names no font
// or size stands for the default text style.
FloatRect FieldTextFrame(GraphicRecord* g, const uint8_t* item, int32_t anchor) {
    PenTextStyleDefaultsScope style;
    ShortString text{};
    FieldGetText(g, text, item, 0);
    FloatRect frame;
    TextGetFrame(item, frame, reinterpret_cast<const uint8_t*>(text.text), text.length, anchor);
    return frame;
}

FloatRect TextItemFrame(const uint8_t* item, int32_t anchor) {
    PenTextStyleDefaultsScope style;
    FloatRect frame;
    TextGetFrame(item, frame, ItemTextBytes(item), ItemTextLength(item), anchor);
    return frame;
}

[[gnu::always_inline]] inline void SetEntryRotated(ObjectEntry* e, const FloatRect& r, float grow) {
    FloatBounds b = RotatedBounds(r);
    Grow(b, grow);
    SetBounds(e, b);
}

// SetEntryRotated for the frame (four floats) at `frame`, read in place. An unturned frame's bounds are taken in
// registers: each low edge of RectUnrotatedBounds comes to (far < near ? far : near) of the frame's near and far side,
// each high edge to (near < far ? far : near), which the packed minimum and maximum take with the far side first; the
// growth is added to the high edges and its negative to the low ones, as subtracting it does.
[[gnu::always_inline]] inline void SetEntryFrame(ObjectEntry* e, const uint8_t* frame, float grow) {
#if defined(__SSE2__)
    if (Pen.rotation == 0) {
        __m128 r = _mm_loadu_ps(reinterpret_cast<const float*>(frame));    // x, y, w, h
        __m128 nearSide = _mm_movelh_ps(r, r);                             // x, y, x, y
        __m128 farSide = _mm_add_ps(nearSide, _mm_movehl_ps(r, r));        // x + w, y + h, x + w, y + h
        __m128 low = _mm_min_ps(farSide, nearSide);                        // left, top, left, top
        __m128 high = _mm_max_ps(farSide, nearSide);                       // right, bottom, right, bottom
        __m128 edges = _mm_shuffle_ps(low, high, _MM_SHUFFLE(0, 1, 0, 1)); // top, left, bottom, right
        edges = _mm_add_ps(edges, _mm_setr_ps(-grow, -grow, grow, grow));
        if (!SetBoundsTogether(e, edges)) SetEdgesOneByOne(e, edges);
        return;
    }
#endif
    FloatRect r;
    std::memcpy(&r, frame, sizeof r);
    SetEntryRotated(e, r, grow);
}

void SetEntryShort(ObjectEntry* e, const FloatRect& r) {
    QDRect q;
    RectToShortRect(q, r, Pen.rotation);
    e->top = q.top;
    e->left = q.left;
    e->bottom = q.bottom;
    e->right = q.right;
}

float ArcGrowth(const uint8_t* item) {
    float w = Pen.lineWidth;
    if (!(LoadU16(item) & kFlagArrows)) return w / 2;
    if (Pen.beginArrow & 0x4000) return w + Pen.textSize;
    float g = w / 2;
    if (Pen.beginArrow & 0xFFF) g = std::max(g, PenArrowReach(w, Pen.beginArrow));
    if (Pen.endArrow & 0xFFF) g = std::max(g, PenArrowReach(w, Pen.endArrow));
    return g;
}

void MemoBounds(const ObjectEntry* e, const uint8_t* item, FloatBounds& b, int32_t anchor) {
    FloatRect r = ItemRect(item);
    if (e->status & kStatusRelayout) MemoGetFrame(item, r, anchor);
    RectNormalize(r);
    b = {r.x, r.y, r.x + r.w, r.y + r.h};
}

// Adds 8 units on the memo's tail side.
void MemoTail(const uint8_t* item, FloatBounds& b, float extra) {
    switch (ItemU16(item, offsetof(TextItemHead, fieldCode)) & 15) {
    case 1:
        b.left -= extra;
        break;
    case 2:
        b.top -= extra;
        break;
    case 3:
        b.right += extra;
        break;
    case 4:
        b.bottom += extra;
        break;
    default:
        break;
    }
}

} // namespace

// ---- Float bounds

void BoundsUnion(FloatBounds& a, const FloatBounds& b) {
    a.left = std::min(a.left, b.left);
    a.top = std::min(a.top, b.top);
    a.right = std::max(a.right, b.right);
    a.bottom = std::max(a.bottom, b.bottom);
}

void BoundsUnionGrown(FloatBounds& a, FloatBounds& b, float width) {
    Grow(b, width / 2);
    BoundsUnion(a, b);
}

void BoundsOfPathPoints(FloatBounds& out, const FloatPoint* points, int32_t n) {
    out = kEmptyBounds;
    for (int32_t i = 0; i < n; i += 2)
        AddPoint(out, points[i].x, points[i].y);
}

// ---- Entry bounds

void EntrySetBounds(ObjectEntry* entry, const FloatBounds& b) {
    SetBounds(entry, b);
}

void EntrySetPointBounds(ObjectEntry* entry, const uint8_t* item, float r) {
    FloatPoint p = ItemPointAt(item, 0);
    EntrySetBounds(entry, {p.x - r, p.y - r, p.x + r, p.y + r});
}

void EntrySetRectBounds(ObjectEntry* entry, const uint8_t* item, float grow) {
    SetEntryRotated(entry, ItemRect(item), grow);
}

void EntryUnionRotatedRect(ObjectEntry* entry, const uint8_t* item) {
    QDRect q;
    RectToShortRect(q, ItemRect(item), Pen.rotation);
    EntryUnionShort(entry, q);
}

void ObjBoundsLine(ObjectEntry* entry, const uint8_t* item, float h) {
    FloatPoint p1 = ItemPointAt(item, 0), p2 = ItemPointAt(item, 1);
    float x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    FloatBounds b{std::min(x1, x2) - h, std::min(y1, y2) - h, std::max(x1, x2) + h, std::max(y1, y2) + h};
    if (LoadU16(item) & kFlagArrows) {
        float wp = std::max(0.5f, Pen.lineWidth);
        FloatPoint u;
        float length = float(GeoVectorOfLength(u, x2 - x1, y2 - y1, wp));
        if (Pen.beginArrow & 0x4000) {
            float s = Pen.textSize + wp;
            FloatPoint side{u.y / wp * s, -u.x / wp * s};
            AddPoint(b, x1 + side.x, y1 + side.y);
            AddPoint(b, x2 + side.x, y2 + side.y);
        }
        uint32_t flip = PenArrowWidth(3 * wp) > length ? 0x8000 : 0;
        if (Pen.beginArrow & 0xFFF) AddArrowCorners(b, {x1, y1}, u, Pen.beginArrow + flip);
        if (Pen.endArrow & 0xFFF) AddArrowCorners(b, {x2, y2}, {-u.x, -u.y}, Pen.endArrow + flip);
    }
    SetBounds(entry, b);
}

// Bounds of a point, line, arc, polygon, path or freehand item drawn with line width w; false for any other kind.
static bool SetStrokedShapeBounds(ObjectEntry* entry, const uint8_t* item, uint8_t kind, float w) {
    switch (kind) {
    case kKindPnt:
        EntrySetPointBounds(entry, item, 2 * w);
        return true;
    case kKindLine:
        ObjBoundsLine(entry, item, w / 2);
        return true;
    case kKindArc:
        EntrySetRectBounds(entry, item, ArcGrowth(item));
        return true;
    case kKindPoly:
    case kKindPath:
    case kKindFree: {
        FloatBounds b = kEmptyBounds;
        for (const FloatPoint& p : ItemPoints(item))
            AddPoint(b, p.x, p.y);
        Grow(b, w / 2);
        SetBounds(entry, b);
        return true;
    }
    default:
        return false;
    }
}

namespace {

// The entry bounds of one main item, with the pen as the block's attribute items before it left it.
void MainItemBounds(GraphicRecord* g, ObjectEntry* entry, uint8_t* item, uint16_t code) {
    if (!ItemFits(item)) return;
    uint8_t kind = uint8_t(code);
    float w = Pen.lineWidth;
    switch (kind) {
    case kKindBegGroup:
    case kKindBegSymbol:
        EntrySetRectBounds(entry, item, 4);
        g->nesting++;
        break;
    case kKindPnt:
    case kKindLine:
    case kKindArc:
    case kKindPoly:
    case kKindPath:
    case kKindFree:
        SetStrokedShapeBounds(entry, item, kind, w);
        break;
    case kKindCrve: {
        FloatPoint p[3] = {ItemPointAt(item, 0), ItemPointAt(item, 1), ItemPointAt(item, 2)};
        FloatBounds b = kEmptyBounds;
        for (const FloatPoint& q : p)
            AddPoint(b, q.x, q.y);
        if (code & kFlagArrows) {
            float wp = std::max(0.5f, w);
            FloatPoint u;
            if (Pen.beginArrow & 0xFFF) {
                GeoVectorOfLength(u, p[1].x - p[0].x, p[1].y - p[0].y, wp);
                AddArrowCorners(b, p[0], u, Pen.beginArrow);
            }
            if (Pen.endArrow & 0xFFF) {
                GeoVectorOfLength(u, p[1].x - p[2].x, p[1].y - p[2].y, wp);
                AddArrowCorners(b, p[2], u, Pen.endArrow);
            }
        }
        Grow(b, w / 2);
        EntrySetBounds(entry, b);
        break;
    }
    case kKindRect:
    case kKindRRct:
    case kKindOval:
    case kKindForm:
    case kKindList:
        EntrySetRectBounds(entry, item, w / 2);
        break;
    case kKindText: {
        FloatRect r = (entry->status & kStatusRelayout) ? TextItemFrame(item, g->objPart) : ItemRect(item);
        SetEntryRotated(entry, r, 0);
        break;
    }
    case kKindFeld: {
        FloatRect r = (entry->status & kStatusRelayout) ? FieldTextFrame(g, item, g->objPart) : ItemRect(item);
        SetEntryRotated(entry, r, 0);
        break;
    }
    case kKindMemo: {
        FloatBounds b;
        MemoBounds(entry, item, b, g->objPart);
        Grow(b, 8);
        b.right += 6;
        b.bottom += 6;
        MemoTail(item, b, 8);
        EntrySetBounds(entry, b);
        break;
    }
    case kKindAns:
        EntryUnionRotatedRect(entry, item);
        break;
    default:
        if (kind >= 0xA0 && kind <= 0xBF)
            EntrySetRectBounds(entry, item, 0);
        else if (KindIsLabelField(kind))
            SetEntryRotated(entry, LabelFrame(g, entry, item), 0);
        else if (kind >= 0xD0 && kind <= 0xDF && (g->kind & kGraphicCanvas)) {
            FloatRect r = ItemRect(item);
            FloatBounds b;
            RectRotatedBounds(b, r, 0);
            EntrySetBounds(entry, b);
        }
        break;
    }
}

// The blocks the constructors write for a plain line (line style, line), a rectangle or oval (line style, fill style,
// rotation, frame) and a text laid out as stored (text style, rotation, text), each closed by its end item. When the
// block of such an object holds exactly those items at their places, its bounds and the pen are taken straight from
// them: the same steps, in the same order, that the item walk takes over those items, without looking each item up.
// False for any other block (arrowheads, an item more or less, another size), which the walk then takes.
[[gnu::always_inline]] inline bool PlainBlockBounds(ObjectEntry* entry, const uint8_t* block) {
    switch (ObjStatusKind(entry->status)) {
    case kKindLine: {
        if (!BlockIsPlain(block, kKindLine)) return false;
        Pen.rotation = 0;
        PenTakeLineStyle(block + 8);
        float h = Pen.lineWidth / 2, x1 = LoadF32(block + 28), y1 = LoadF32(block + 32), x2 = LoadF32(block + 36),
              y2 = LoadF32(block + 40);
        SetBounds(entry, {std::min(x1, x2) - h, std::min(y1, y2) - h, std::max(x1, x2) + h, std::max(y1, y2) + h});
        return true;
    }
    case kKindRect:
    case kKindOval: {
        // An oval's main item carries the circle flag of its status; the bounds do not depend on it.
        if (!BlockIsPlain(block, ObjStatusKind(entry->status))) return false;
        Pen.rotation = 0;
        PenTakeLineStyle(block + 8);
        PenTakeFillStyle(block + 24);
        Pen.rotation = LoadF32(block + 40);
        SetEntryFrame(entry, block + 48, Pen.lineWidth / 2);
        return true;
    }
    case kKindText: {
        if ((entry->status & kStatusRelayout) || !BlockIsPlain(block, kKindText)) return false;
        Pen.rotation = 0;
        PenTakeTextStyle(block + 8);
        Pen.rotation = LoadF32(block + 32);
        SetEntryFrame(entry, block + 40, 0);
        return true;
    }
    default:
        return false;
    }
}

// The item walk over a block ObjGetBlock found: nothing below moves the stream (the items are read in place). The
// items are stepped as ObjBlockItemFirst and ObjBlockItemNext step them, with the block's end taken once: the walk ends
// at the end item or at the first item that does not lie whole in the block (a size below 4 or not a multiple of 4).
// Kept apart from ObjUpdateBounds, which takes the plain blocks without the walk's setup.
[[gnu::noinline]] void WalkBlockBounds(GraphicRecord* g, ObjectEntry* entry, uint8_t* block) {
    const uint8_t* end = block + LoadU32(block);
    for (uint8_t* item = block + 8; item + 4 <= end;) {
        uint16_t code = LoadU16(item), size = LoadU16(item + 2);
        if (size < 4 || (size & 3) != 0 || item + size > end || code == kItemEnd) break;
        uint8_t* next = item + size;
        if (!ItemIsMain(code)) {
            if (code == kItemSymbolEnd || code == kItemGroupEnd)
                g->nesting--;
            else if (code == kItemAnsRefPt || code == kItemAnsPnt) {
                if (ItemFits(item)) EntrySetPointBounds(entry, item, 4);
            } else if (code != kItemSymRefPt)
                PenApplyAttribute(item);
            item = next;
            continue;
        }
        MainItemBounds(g, entry, item, code);
        item = next;
    }
}

} // namespace

void ObjUpdateBounds(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry) return;
    // Every change of an object's geometry ends here: the wire trace notes the object's points again.
    GraphicWireCensusTouch(g, entry);
    Pen.rotation = 0;
    // The block is found once, then taken whole when it is plain, else walked item by item.
    uint8_t* block = ObjGetBlock(g, entry->offset);
    if (!block || PlainBlockBounds(entry, block)) return;
    WalkBlockBounds(g, entry, block);
}

// The stream's start and length are taken once for the plain blocks, which are read in place; after a walked block
// they are taken again, as the walk reaches code that is not bound to leave the stream where it was. Each block is
// looked for as ObjGetBlock looks: its head and its whole size inside the stream, past the stream's header.
int32_t ObjUpdateBoundsOfEntries(GraphicRecord* g, ObjectEntry* entries, int32_t n) {
    if (!g || !entries) return 0;
    GraphicWireCensusTouchRange(g, entries, n);
    uint8_t* base = DataBytes(g->stream);
    int64_t length = int64_t(DataLength(g->stream));
    int32_t plain = 0;
    for (ObjectEntry *e = entries, *end = entries + std::max(n, 0); e < end; ++e) {
        Pen.rotation = 0;
        uint32_t offset = e->offset;
        if (offset < kRecordArrayHeaderSize || int64_t(offset) + 8 > length) continue;
        uint8_t* block = base + offset;
        uint32_t size = LoadU32(block);
        if (size < 8 || int64_t(offset) + size > length) continue;
        if (PlainBlockBounds(e, block)) {
            ++plain;
            continue;
        }
        WalkBlockBounds(g, e, block);
        base = DataBytes(g->stream);
        length = int64_t(DataLength(g->stream));
    }
    return plain;
}

namespace {

bool SelectedAndEditable(GraphicRecord* g, const ObjectEntry* e, bool testLayer) {
    return (e->status & kStatusSelected) && (!testLayer || ObjIsEditable(g, e));
}

void UpdateSelectedBounds(GraphicRecord* g, bool testLayer) {
    if (!g) return;
    g->selCount = 0;
    g->nesting = 0;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !SelectedAndEditable(g, e, testLayer)) continue;
        ObjUpdateBounds(g, e);
        while (g->nesting != 0 && i < n) {
            ++i;
            ObjUpdateBounds(g, ObjIndexEntry(g, i));
        }
        g->nesting = 0;
        g->selCount++;
    }
}

} // namespace

void GraphicUpdateSelectedBounds(GraphicRecord* g) {
    UpdateSelectedBounds(g, true);
}

void GraphicUpdateSelectedBoundsAll(GraphicRecord* g) {
    UpdateSelectedBounds(g, false);
}

// ---- Visual bounds

void ObjVisualBounds(GraphicRecord* g, ObjectEntry* entry, FloatBounds& b) {
    if (!g || !entry) return;
    Pen.rotation = 0;
    uint32_t block = entry->offset;
    for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item)) {
        uint16_t code = LoadU16(item);
        if (!ItemIsMain(code)) {
            PenApplyExtentAttribute(item);
            continue;
        }
        uint8_t kind = uint8_t(code);
        if (!ItemFits(item)) continue;
        float h = Pen.lineWidth / 2;
        FloatRect r = ItemRect(item);
        FloatBounds ib = kEmptyBounds;
        switch (kind) {
        case kKindPnt: {
            FloatPoint p = ItemPointAt(item, 0);
            ib = {p.x, p.y, p.x, p.y};
            BoundsUnionGrown(b, ib, 4 * Pen.lineWidth);
            continue;
        }
        case kKindLine:
            AddPoint(ib, r.x, r.y);
            AddPoint(ib, r.w, r.h); // the second end point
            break;
        case kKindCrve: {
            FloatPoint p[3] = {ItemPointAt(item, 0), ItemPointAt(item, 1), ItemPointAt(item, 2)};
            PolyBufSetCurve(p[0], p[1], p[2]);
            PolyBufUnionBounds(b, Pen.lineWidth);
            continue;
        }
        case kKindRect:
        case kKindForm:
            ib = RotatedBounds(r);
            break;
        case kKindRRct:
        case kKindOval:
        case kKindArc:
            if (kind != kKindArc && Pen.rotation == 0) {
                RectNormalize(r);
                ib = {r.x, r.y, r.x + r.w, r.y + r.h};
                break;
            }
            if (kind == kKindRRct)
                PolyBufSetRoundRect(r, ItemF32(item, offsetof(RRectItem, radius)));
            else if (kind == kKindOval)
                PolyBufSetOval(r);
            else
                PolyBufSetArc(r, ItemF32(item, offsetof(ArcItem, start)), ItemF32(item, offsetof(ArcItem, sweep)),
                              (Pen.fillKind & 0xFF) != 0);
            if (Pen.rotation != 0) PolyBufRotate(r.x, r.y, Pen.rotation);
            PolyBufUnionBounds(b, Pen.lineWidth);
            continue;
        case kKindPoly:
        case kKindFree:
            for (const FloatPoint& p : ItemPoints(item))
                AddPoint(ib, p.x, p.y);
            break;
        case kKindPath: {
            auto pts = ItemPoints(item);
            BoundsOfPathPoints(ib, pts.data(), int32_t(pts.size()));
            break;
        }
        case 0xA0:
        case 0xAD:
        case 0xAF:
            continue;
        default:
            BoundsUnion(b, RotatedBounds(r));
            continue;
        }
        BoundsUnionGrown(b, ib, 2 * h);
    }
}

namespace {

void VisualBoundsOf(GraphicRecord* g, FloatBounds& out, bool selectedOnly) {
    out = kEmptyBounds;
    if (!g) return;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !ObjIsEditable(g, e)) continue;
        if (selectedOnly ? !(e->status & kStatusSelected) : (e->status & kStatusDeleted)) continue;
        ObjVisualBounds(g, e, out);
    }
}

} // namespace

void GraphicVisualBoundsSelected(GraphicRecord* g, FloatBounds& out) {
    VisualBoundsOf(g, out, true);
}

void GraphicVisualBoundsAll(GraphicRecord* g, FloatBounds& out) {
    VisualBoundsOf(g, out, false);
}

void GraphicGetFrame(GraphicRecord* g, FloatRect& out, uint32_t flags) {
    FloatBounds b;
    if (flags & 1)
        GraphicVisualBoundsSelected(g, b);
    else
        GraphicVisualBoundsAll(g, b);
    out = {float(FloatToIntBelow(b.left)), float(FloatToIntBelow(b.top)), float(FloatToIntAbove(b.right - b.left)),
           float(FloatToIntAbove(b.bottom - b.top))};
}

// ---- Geometric box

void ObjGeometricBounds(GraphicRecord* g, ObjectEntry* entry, FloatBounds& b) {
    if (!g || !entry) return;
    float rotation = 0;
    auto rotatedRect = [&](const uint8_t* item) {
        FloatBounds rb;
        RectRotatedBounds(rb, ItemRect(item), rotation);
        BoundsUnion(b, rb);
    };
    uint32_t block = entry->offset;
    for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item)) {
        uint16_t code = LoadU16(item);
        if (!ItemIsMain(code)) {
            if (code == kItemRotate)
                rotation = ItemF32(item, offsetof(ValueItem, value));
            else if (code == kItemAnsPnt && ItemFits(item))
                AddPoint(b, ItemPointAt(item, 0).x, ItemPointAt(item, 0).y);
            continue;
        }
        if (!ItemFits(item)) continue;
        uint8_t kind = uint8_t(code);
        switch (kind) {
        case kKindPnt:
        case kKindLine:
        case kKindCrve: {
            // Both ends; a curve's control point is left out.
            int32_t n = ItemPointCount(item);
            FloatPoint first = ItemPointAt(item, 0), last = ItemPointAt(item, n - 1);
            AddPoint(b, first.x, first.y);
            AddPoint(b, last.x, last.y);
            break;
        }
        case kKindPoly:
        case kKindFree:
            for (const FloatPoint& p : ItemPoints(item))
                AddPoint(b, p.x, p.y);
            break;
        case kKindPath: {
            auto pts = ItemPoints(item);
            for (size_t i = 0; i < pts.size(); i += 2)
                AddPoint(b, pts[i].x, pts[i].y);
            break;
        }
        case kKindBegGroup:
        case kKindBegSymbol:
        case kKindRect:
        case kKindRRct:
        case kKindOval:
        case kKindArc:
        case kKindForm:
        case kKindPict:
        case kKindText:
        case kKindSymb:
        case kKindWork:
        case kKindList:
        case kKindFeld:
        case kKindLogo:
            rotatedRect(item);
            break;
        default:
            if (KindIsLabelField(kind) || (kind >= 0xD0 && kind <= 0xDF && (g->kind & kGraphicCanvas)))
                rotatedRect(item);
            break;
        }
    }
}

void GraphicGetSelectionBox(GraphicRecord* g, FloatBounds& out) {
    out = kEmptyBounds;
    if (!g) return;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e && (e->status & kStatusSelected) && ObjIsEditable(g, e)) ObjGeometricBounds(g, e, out);
    }
}

// ---- Normalising

void ObjNormalize(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry) return;
    g->objPart = 0;
    Pen.rotation = 0;
    uint32_t block = entry->offset;
    for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item)) {
        uint16_t code = LoadU16(item);
        if (!ItemIsMain(code)) {
            if (code == kItemAnsRefPt || code == kItemAnsPnt) {
                if (ItemFits(item)) EntrySetPointBounds(entry, item, 4);
            } else if (code != kItemSymRefPt)
                PenApplyAttribute(item);
            continue;
        }
        if (!ItemFits(item)) continue;
        uint8_t kind = uint8_t(code);
        float w = Pen.lineWidth;
        FloatRect r = ItemRect(item);
        if (KindIsLabelField(kind)) {
            FloatRect f = r;
            if (g->kind & kGraphicCanvas)
                SymFieldGetStoredFrame(g, item, f, 0);
            else
                SymFieldGetFrame(g, item, f, 0);
            ItemSetRect(item, f);
            if (kind == kKindAns)
                EntryUnionRotatedRect(entry, item);
            else
                SetEntryShort(entry, f);
            entry->status &= ~kStatusRelayout;
            continue;
        }
        switch (kind) {
        case kKindRect:
        case kKindRRct:
        case kKindOval:
            RectNormalize(r);
            ItemSetRect(item, r);
            if (kind == kKindOval) {
                uint16_t c = uint16_t(r.w == r.h ? (code | kFlagCircle) : (code & ~kFlagCircle));
                StoreU16(item, c);
                entry->status = r.w == r.h ? (entry->status | kFlagCircle) : (entry->status & ~kFlagCircle);
            }
            SetEntryRotated(entry, r, w / 2);
            break;
        case kKindText: {
            FloatRect f = TextItemFrame(item, 0);
            ItemSetRect(item, f);
            SetEntryShort(entry, f);
            entry->status &= ~kStatusRelayout;
            break;
        }
        case kKindFeld: {
            FloatRect f = FieldTextFrame(g, item, 0);
            ItemSetRect(item, f);
            SetEntryShort(entry, f);
            entry->status &= ~kStatusRelayout;
            break;
        }
        case kKindMemo: {
            FloatRect f = r;
            MemoGetFrame(item, f, 0);
            ItemSetRect(item, f);
            QDRect q;
            RectToShortRect(q, f, Pen.rotation);
            q.right = Clamp16(q.right + 6);
            q.bottom = Clamp16(q.bottom + 6);
            switch (ItemU16(item, offsetof(TextItemHead, fieldCode)) & 15) {
            case 1:
                q.left = Clamp16(q.left - 8);
                break;
            case 2:
                q.top = Clamp16(q.top - 8);
                break;
            case 3:
                q.right = Clamp16(q.right + 8);
                break;
            case 4:
                q.bottom = Clamp16(q.bottom + 8);
                break;
            default:
                break;
            }
            entry->top = q.top;
            entry->left = q.left;
            entry->bottom = q.bottom;
            entry->right = q.right;
            entry->status &= ~kStatusRelayout;
            break;
        }
        case kKindList: {
            // The smallest edition makes no tables and draws no rows: a table from another edition keeps the
            // rectangle it was stored with.
            if (EditionCurrent() == Edition::Fennik) {
                SetEntryRotated(entry, r, w / 2);
                break;
            }
            // Width from the column items that follow the table item inside the block, height from the rows.
            ListItemHead head{};
            ItemLoad(item, head);
            float width = 0;
            int32_t columns = 0;
            for (uint8_t* c = ObjItemNext(g, block, item); c && columns < head.columns; c = ObjItemNext(g, block, c)) {
                if (ItemCode(c) != kItemColumn) continue;
                width += ItemF32(c, offsetof(ColumnItemHead, width));
                ++columns;
            }
            r.w = width;
            r.h = float(head.rows) * head.height + head.header;
            ItemSetRect(item, r);
            SetEntryRotated(entry, r, w / 2);
            break;
        }
        case kKindPnt:
        case kKindLine:
        case kKindCrve:
        case kKindArc:
        case kKindPoly:
        case kKindPath:
        case kKindFree:
        case kKindForm: {
            // The same bounds as the entry-bounds walk, for this one item.
            if (SetStrokedShapeBounds(entry, item, kind, w)) break;
            if (kind == kKindForm) {
                EntrySetRectBounds(entry, item, w / 2);
                break;
            }
            // A curve: the box of its three points.
            FloatBounds b = kEmptyBounds;
            for (const FloatPoint& p : ItemPoints(item))
                AddPoint(b, p.x, p.y);
            Grow(b, w / 2);
            EntrySetBounds(entry, b);
            break;
        }
        default:
            SetEntryShort(entry, r);
            break;
        }
    }
}

void GraphicNormalizeSelection(GraphicRecord* g) {
    if (!g) return;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e && (e->status & kStatusSelected)) ObjNormalize(g, e);
    }
    g->objPart = 0;
}

void ObjLayoutText(GraphicRecord* g, int32_t entryNumber) {
    ObjectEntry* entry = g ? ObjIndexEntry(g, entryNumber) : nullptr;
    if (!entry) return;
    Pen.rotation = 0;
    uint32_t block = entry->offset;
    for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item)) {
        uint16_t code = LoadU16(item);
        if (!ItemIsMain(code)) {
            PenApplyTextAttribute(item);
            continue;
        }
        if (uint8_t(code) != kKindText || !ItemFits(item)) continue;
        FloatRect r = ItemRect(item);
        RectNormalizeRotated(r, Pen.rotation);
        ItemSetRect(item, r);
        FloatRect f = TextItemFrame(item, 0);
        ItemSetRect(item, f);
        SetEntryRotated(entry, f, 0);
        entry->status &= ~kStatusRelayout;
    }
}

// ---- Symbol frames

int32_t SymbolUpdateFrame(GraphicRecord* g, ObjectEntry* head) {
    if (!g || !head) return 0;
    int32_t headIndex = ObjIndexOfEntry(g, head);
    int32_t n = ObjIndexCount(g);
    FloatBounds box = kEmptyBounds;
    float r0 = 0;
    AffineMatrix m;
    MatrixSetIdentity(m);
    FloatPoint origin{0, 0};
    for (int32_t i = headIndex + 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || ObjStatusKind(e->status) == kKindSymbolEnd) break;
        if (!(e->status & 0x80)) continue;
        float r = 0;
        uint32_t block = e->offset;
        for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item)) {
            uint16_t code = LoadU16(item);
            if (!ItemIsMain(code)) {
                if (code == kItemRotate) r = ItemF32(item, offsetof(ValueItem, value));
                continue;
            }
            if (!ItemFits(item)) continue;
            uint8_t kind = uint8_t(code);
            FloatRect rect = ItemRect(item);
            if (kind == kKindSymb || kind == kKindWork) {
                MatrixSetRotation(m, rect.x, rect.y, -r);
                origin = {rect.x, rect.y};
                AddPoint(box, rect.x, rect.y);
                AddPoint(box, rect.x + rect.w, rect.y + rect.h);
                r0 = r;
            } else if (KindIsLabelField(kind) || kind == kKindFeld) {
                FloatPoint p{rect.x, rect.y};
                MatrixMapPoint(m, p);
                FloatPoint q{p.x + rect.w, p.y + rect.h};
                if (r - r0 != 0) PointsRotate(&q, p.x, p.y, r - r0, 1);
                AddPoint(box, std::min(p.x, q.x), std::min(p.y, q.y));
                AddPoint(box, std::max(p.x, q.x), std::max(p.y, q.y));
            }
        }
    }
    uint8_t* headItem = ObjFindMainItem(g, head->offset);
    if (!(box.right > box.left)) {
        EntrySetBounds(head, kEmptyBounds);
        return 0;
    }
    FloatRect frame{box.left, box.top, box.right - box.left, box.bottom - box.top};
    if (r0 != 0) {
        FloatPoint v{origin.x - box.left, origin.y - box.top};
        PointsRotate(&v, 0, 0, r0, 1);
        frame.x = origin.x - v.x;
        frame.y = origin.y - v.y;
    }
    if (headItem && ItemSize(headItem) >= 20) ItemSetRect(headItem, frame);
    // The head's own rotation item takes the symbol element's rotation.
    uint32_t block = head->offset;
    for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item))
        if (ItemCode(item) == kItemRotate) ItemSetF32(item, offsetof(ValueItem, value), r0);
    QDRect q;
    RectToShortRect(q, frame, r0);
    head->top = q.top;
    head->left = q.left;
    head->bottom = q.bottom;
    head->right = q.right;
    return -1;
}

void SymbolUpdateFrameOf(GraphicRecord* g, ObjectEntry* member) {
    if (!g || !member || !(g->kind & kGraphicPage)) return;
    for (int32_t i = ObjIndexOfEntry(g, member); i >= 1; --i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e && ObjStatusKind(e->status) == kKindBegSymbol) {
            SymbolUpdateFrame(g, e);
            return;
        }
    }
}

void GraphicUpdateSymbolFrames(GraphicRecord* g) {
    if (!g || !(g->kind & kGraphicPage)) return;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || ObjStatusKind(e->status) != kKindBegSymbol || !(e->status & kStatusSelected)) continue;
        if (g->layer == 0 || ObjStatusLayer(e->status) == g->layer) SymbolUpdateFrame(g, e);
    }
}

void SymbolRefreshFields(GraphicRecord* g, ObjectEntry* head) {
    if (!g || !head) return;
    SymbolRefreshFieldFrames(g, head);
    SymbolUpdateFrame(g, head);
}

void SymbolRefreshFieldFrames(GraphicRecord* g, ObjectEntry* head) {
    if (!g || !head) return;
    // Label texts are measured in the record's own text encoding.
    RenderTextEncoding = g->coding;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = ObjIndexOfEntry(g, head) + 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || ObjStatusKind(e->status) == kKindSymbolEnd) break;
        if (!(e->status & 0x80) || (e->status & kStatusDeleted)) continue;
        // A page document keeps its label texts in its fields, so that its page file carries them.
        if (EditionCurrent() == Edition::Dornel) SymFieldStoreChangedText(g, e);
        Pen.rotation = 0;
        uint32_t block = e->offset;
        for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item)) {
            uint16_t code = LoadU16(item);
            if (!ItemIsMain(code)) {
                if (code == kItemAnsRefPt && ItemFits(item))
                    EntrySetPointBounds(e, item, 4);
                else if (code != kItemSymRefPt)
                    PenApplyTextAttribute(item);
                continue;
            }
            if (!ItemFits(item)) continue;
            uint8_t kind = uint8_t(code);
            if (kind == kKindSymb || kind == kKindWork) {
                EntryUnionRotatedRect(e, item);
            } else if (kind == kKindAns) {
                FloatRect f = ItemRect(item);
                SymFieldGetFrame(g, item, f, 0);
                QDRect q;
                RectToShortRect(q, f, Pen.rotation);
                EntryUnionShort(e, q);
            } else if (KindIsLabelField(kind)) {
                FloatRect f = ItemRect(item);
                SymFieldGetFrame(g, item, f, 0);
                ItemSetRect(item, f);
                SetEntryShort(e, f);
            }
        }
    }
}
