// Wires attached to moved objects: follow marks, cutting symbols into wires and healing them out again.
#include "editing/wires.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/attribute_items.h"
#include "core/edition.h"
#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_census.h"
#include "core/pen_state.h"
#include "core/point_buffer.h"
#include "core/shape_geometry.h"
#include "core/system_helpers.h"
#include "editing/path_smooth.h"
#include "editing/transform.h"
#include "render/bounds.h"

namespace {

// A symbol whose reference point a moved wire segment takes along: a connection symbol (terminal, cable or wire
// number), and in the smaller editions also a plain graphic symbol (kind 0).
bool FollowsAsConnection(uint32_t symKind) {
    if (((symKind | 0x100) & 0x700) == 0x300) return true;
    return symKind == 0 && EditionCurrent() != Edition::Zarvo;
}

constexpr uint32_t kUnavailable = kStatusSelected | kStatusLocked | kStatusDeleted;
// A selected symbol moves; a deleted one holds nothing.
constexpr uint32_t kUnavailableToHold = kStatusSelected | kStatusDeleted;
constexpr uint16_t kPathSmooth = 0x200;
constexpr int32_t kHealMaxPins = 63;

// Members of the selected groups while a drag marks what is attached: they move with their group already and are
// never marked to follow as well.
std::vector<bool> gMovingMembers;

bool MovesWithSelection(int32_t i) {
    return size_t(i) < gMovingMembers.size() && gMovingMembers[size_t(i)];
}

uint8_t KindOf(uint16_t code) {
    return uint8_t(code & 0xFF);
}

// Every connection point that holds a wire end in place, with its entry: the pins of symbols that neither move with
// the selection nor are taken along as connections (terminals, cables, wire numbers).
template <class Visit> void ForEachHoldingPin(GraphicRecord* g, Visit visit) {
    int32_t count = ObjIndexCount(g);
    bool holds = false;
    for (int32_t i = 1; i <= count; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint8_t kind = ObjStatusKind(e->status);
        if (kind == kKindBegSymbol) {
            holds = !(e->status & kUnavailableToHold) && !MovesWithSelection(i);
            continue;
        }
        if (kind == kKindSymbolEnd) {
            holds = false;
            continue;
        }
        if (!holds || !ObjGetBlock(g, e->offset)) continue;
        if (kind == kKindSymb) {
            uint8_t* body = ObjFindMainItem(g, e->offset);
            if (body && ItemHas(body, offsetof(SymbItem, kind), 4) &&
                FollowsAsConnection(ItemU32(body, offsetof(SymbItem, kind))))
                holds = false;
            continue;
        }
        if (kind != kKindAns) continue;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item))
            if (ItemCode(item) == kItemAnsRefPt) visit(i, ItemPointAt(item, 0));
    }
}

// The points at which an object can be caught by a moving end while a drag marks what is attached (a symbol's
// reference point, a point, the ends of lines, curves, polygons and paths), filed by grid cell. Marking changes
// only the items' follow bits and the entries' marks, never a point, so one index serves the whole marking pass and
// each moving end looks at the objects near it instead of at every object of the page.
class WireEndIndex {
public:
    static constexpr float kCell = 32;
    // A query rectangle wider or taller than this many cells is answered by the walk over every object.
    static constexpr int64_t kMaxSpan = 4096;

    void Build(GraphicRecord* g) {
        entries_.clear();
        int32_t count = ObjIndexCount(g);
        for (int32_t i = 1; i <= count; ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (!ObjGetBlock(g, e->offset)) continue;
            FloatPoint reference{0, 0};
            for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
                uint16_t code = ItemCode(item);
                if (code == kItemSymRefPt) {
                    reference = ItemPointAt(item, 0);
                    continue;
                }
                if (!ItemIsMain(code)) continue;
                int32_t n = ItemPointCount(item);
                switch (KindOf(code)) {
                case kKindSymb:
                    Add(reference, i);
                    break;
                case kKindPnt:
                    if (n > 0) Add(ItemPointAt(item, 0), i);
                    break;
                case kKindLine:
                    if (n >= 2) {
                        Add(ItemPointAt(item, 0), i);
                        Add(ItemPointAt(item, 1), i);
                    }
                    break;
                case kKindCrve:
                    if (n >= 3) {
                        Add(ItemPointAt(item, 0), i);
                        Add(ItemPointAt(item, 2), i);
                    }
                    break;
                case kKindPoly:
                case kKindPath:
                    if (n >= 1) {
                        Add(ItemPointAt(item, 0), i);
                        Add(ItemPointAt(item, n - 1), i);
                    }
                    break;
                default:
                    break;
                }
            }
        }
        Finish();
    }

    // The connection points that hold a wire end in place (ForEachHoldingPin).
    void BuildHoldingPins(GraphicRecord* g);

    void Clear() {
        entries_.clear();
        entries_.shrink_to_fit();
        built_ = false;
    }

    bool Built() const { return built_; }

    // The objects with a point that may lie inside r, ascending and each once; false when r is too large for the
    // index (the caller walks every object).
    bool Near(const FloatBounds& r, std::vector<int32_t>& out) const {
        out.clear();
        if (!(r.left < r.right) || !(r.top < r.bottom)) return true; // nothing lies strictly inside
        int64_t x0 = Cell(r.left), x1 = Cell(r.right), y0 = Cell(r.top), y1 = Cell(r.bottom);
        if (x1 - x0 > kMaxSpan || y1 - y0 > kMaxSpan || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxSpan) return false;
        for (int64_t x = x0; x <= x1; ++x) {
            for (int64_t y = y0; y <= y1; ++y) {
                uint64_t key = Key(x, y);
                auto at = std::lower_bound(entries_.begin(), entries_.end(), std::pair<uint64_t, int32_t>{key, 0});
                for (; at != entries_.end() && at->first == key; ++at)
                    out.push_back(at->second);
            }
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return true;
    }

private:
    static int64_t Cell(float v) {
        double c = std::floor(double(v) / kCell);
        return int64_t(std::clamp(c, -1e9, 1e9));
    }
    static uint64_t Key(int64_t x, int64_t y) { return (uint64_t(uint32_t(int32_t(x))) << 32) | uint32_t(int32_t(y)); }
    void Add(FloatPoint p, int32_t i) {
        // A point that is not finite lies inside no rectangle.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        entries_.push_back({Key(Cell(p.x), Cell(p.y)), i});
    }

    void Finish() {
        std::sort(entries_.begin(), entries_.end());
        entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());
        built_ = true;
    }

    std::vector<std::pair<uint64_t, int32_t>> entries_;
    bool built_ = false;
};

void WireEndIndex::BuildHoldingPins(GraphicRecord* g) {
    entries_.clear();
    ForEachHoldingPin(g, [&](int32_t i, FloatPoint p) { Add(p, i); });
    Finish();
}

WireEndIndex gWireEnds;
WireEndIndex gHoldingPins;

void OrCode(uint8_t* item, uint16_t bits);

// Whether a connection point that holds wire ends lies inside r: looked up near r during a marking pass, else by a
// walk over every object.
bool PinHeldInside(GraphicRecord* g, const FloatBounds& r) {
    std::vector<int32_t> near;
    if (!gHoldingPins.Built() || !gHoldingPins.Near(r, near)) {
        bool held = false;
        ForEachHoldingPin(g, [&](int32_t, FloatPoint p) { held = held || BoundsContainsPoint(r, p); });
        return held;
    }
    for (int32_t i : near) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !ObjGetBlock(g, e->offset)) continue;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item))
            if (ItemCode(item) == kItemAnsRefPt && BoundsContainsPoint(r, ItemPointAt(item, 0))) return true;
    }
    return false;
}

bool HeldByPin(GraphicRecord* g, FloatPoint p) {
    FloatBounds r;
    SegmentHitRect(r, p, p);
    return PinHeldInside(g, r);
}

// A wire whose far end stays on a pin keeps its place across the move; a new piece from its moving end takes the
// part of the movement the wire cannot follow, so that the drawing gets a corner there instead of a torn end. The
// pieces are made once the marking is done (a new block may move the object stream).
struct CornerPiece {
    int32_t wire;  // the wire whose look the piece takes
    FloatPoint at; // where it starts, as a point of no length
    uint16_t bits; // its follow bits: the start moves as the wire's moving end, the end as the moving object
};
std::vector<CornerPiece> gCornerPieces;
// The blocks of the corner pieces made, by record: a piece that a later move (its undo, say) leaves without length
// is taken away again. Block offsets stay put until the record is compacted, which also empties its undo.
std::vector<std::pair<const GraphicRecord*, uint32_t>> gCornerBlocks;
constexpr size_t kCornerBlocksKept = 256;

bool IsCornerBlock(const GraphicRecord* g, uint32_t offset) {
    return std::find(gCornerBlocks.begin(), gCornerBlocks.end(), std::make_pair(g, offset)) != gCornerBlocks.end();
}

// The corner pieces of the drag under way, each with the wire it turns from: {wire, piece}.
std::vector<std::pair<int32_t, int32_t>> gDragCorners;

// A new piece of wire from a to b with the look and layer of the wire, kept among the corner blocks so that a later
// move that leaves it without length takes it away; its index, 0 when it could not be made.
int32_t NewPieceLike(GraphicRecord* g, int32_t wireIndex, FloatPoint a, FloatPoint b) {
    ObjectEntry* wire = ObjIndexEntry(g, wireIndex);
    if (!wire) return 0;
    LineAttributes pen;
    PenGetLineStyle(pen);
    for (uint8_t* item = ObjItemFirst(g, wire->offset); item; item = ObjItemNext(g, wire->offset, item)) {
        uint16_t code = ItemCode(item);
        if (code == kItemLineStyle || code == kItemLineKind || code == kItemLineSize || code == kItemLineColor ||
            code == kItemLineArrow)
            PenApplyLineAttribute(item);
    }
    uint32_t status = wire->status & ~(FollowMark | kStatusSelected | kStatusLocked);
    FloatPoint piece[2] = {a, b};
    int32_t index = WireNewLine(g, piece, status);
    PenSetLineStyle(pen);
    ObjectEntry* e = index ? ObjIndexEntry(g, index) : nullptr;
    if (!e) return 0;
    if (gCornerBlocks.size() >= kCornerBlocksKept) gCornerBlocks.erase(gCornerBlocks.begin());
    gCornerBlocks.push_back({g, e->offset});
    return index;
}

void AddCornerPieces(GraphicRecord* g) {
    for (const CornerPiece& c : gCornerPieces) {
        int32_t index = NewPieceLike(g, c.wire, c.at, c.at);
        ObjectEntry* e = index ? ObjIndexEntry(g, index) : nullptr;
        uint8_t* line = e ? ObjFindMainItem(g, e->offset) : nullptr;
        if (!line) continue;
        OrCode(line, c.bits);
        e->status |= FollowMark;
        gDragCorners.push_back({c.wire, index});
    }
    gCornerPieces.clear();
}

void OrCode(uint8_t* item, uint16_t bits) {
    StoreU16(item, uint16_t(ItemCode(item) | bits));
}

bool Inside(const FloatBounds& r, FloatPoint p) {
    return BoundsContainsPoint(r, p);
}

// Bits carried along a straight wire to its other end.
uint16_t PassedOn(FloatPoint a, FloatPoint b, uint16_t bits) {
    if (a.y == b.y) return bits & 0xA000;
    if (a.x == b.x) return bits & 0x5000;
    if (std::fabs(b.x - a.x) == std::fabs(b.y - a.y)) return bits;
    return 0;
}

bool Is45(FloatPoint a, FloatPoint b) {
    return a.x != b.x && a.y != b.y && std::fabs(b.x - a.x) == std::fabs(b.y - a.y);
}

void MovePoint(uint8_t* item, int32_t k, float dx, float dy, bool moveX, bool moveY) {
    if (!moveX && !moveY) return;
    FloatPoint p = ItemPointAt(item, k);
    if (moveX) p.x += dx;
    if (moveY) p.y += dy;
    ItemSetPointAt(item, k, p);
}

void Remeasure(GraphicRecord* g, ObjectEntry* e) {
    GraphicInvalEntry(g, e);
    ObjUpdateBounds(g, e);
    GraphicInvalEntry(g, e);
}

// A whole symbol follows its body: every entry from its head up to its end entry.
void MoveSymbolOfBody(GraphicRecord* g, int32_t body, float dx, float dy) {
    int32_t head = body - 1;
    ObjectEntry* h = ObjIndexEntry(g, head);
    if (!h || ObjStatusKind(h->status) != kKindBegSymbol || (h->status & kStatusSelected)) return;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = head; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (ObjStatusKind(e->status) == kKindSymbolEnd) break;
        FloatPoint reference{0, 0};
        uint32_t symRef = 0;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            uint16_t code = ItemCode(item);
            if (code == kItemSymRefPt || code == kItemAnsRefPt || code == kItemAnsPnt) {
                MovePoint(item, 0, dx, dy, true, true);
                if (code == kItemSymRefPt) reference = ItemPointAt(item, 0);
            } else if (ItemIsMain(code)) {
                if (ItemHas(item, 4, 8)) {
                    ItemSetF32(item, 4, ItemF32(item, 4) + dx);
                    ItemSetF32(item, 8, ItemF32(item, 8) + dy);
                }
                if (KindOf(code) == kKindSymb) symRef = ItemU32(item, offsetof(SymbItem, symbol));
            }
        }
        if (symRef) {
            auto r16 = [](float v) { return int16_t(std::clamp(std::nearbyint(v), -32768.0f, 32767.0f)); };
            SymRefMoveTo(g, QDPoint{r16(reference.y), r16(reference.x)}, symRef);
        }
        Remeasure(g, e);
    }
}

bool BoundsOverlapGrown(const ObjectEntry* e, const FloatBounds& b) {
    QDRect r{e->top, e->left, e->bottom, e->right};
    return BoundsOverlapShortRect(b, r);
}

FloatBounds Grown(const FloatBounds& b, float d) {
    return {b.left - d, b.top - d, b.right + d, b.bottom + d};
}

FloatBounds EntryBounds(const ObjectEntry* e) {
    return {float(e->left), float(e->top), float(e->right), float(e->bottom)};
}

// Symbol heads that are selected and editable, with their numbers.
template <class Visit> void ForSelectedSymbols(GraphicRecord* g, Visit visit) {
    auto selected = [&](ObjectEntry* e) {
        return e && ObjStatusKind(e->status) == kKindBegSymbol &&
               (e->status & (kStatusSelected | kStatusDeleted)) == kStatusSelected && ObjIsEditable(g, e);
    };
    // A symbol selected alone, as the placing tool leaves the one it placed, is the one selected last.
    if (g->selCount == 1 && selected(ObjIndexEntry(g, g->selIndex))) {
        visit(g->selIndex, ObjIndexEntry(g, g->selIndex));
        return;
    }
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (ObjStatusKind(e->status) != kKindBegSymbol) continue;
        if ((e->status & (kStatusSelected | kStatusDeleted)) != kStatusSelected || !ObjIsEditable(g, e)) continue;
        visit(i, e);
    }
}

uint8_t* LineItemOf(GraphicRecord* g, ObjectEntry* e) {
    uint8_t* item = ObjFindMainItem(g, e->offset);
    return item && KindOf(ItemCode(item)) == kKindLine && ItemPointCount(item) >= 2 ? item : nullptr;
}

// The corners of a bundle of parallel wires moved sideways by more than their spacing lie on one line and overlap,
// so that the wires seem joined there. Each wire of such a bundle turns instead at its own distance from the moving
// end, one spacing further back towards its standing pin for each wire ahead of it in the direction of the move, and
// a new piece takes it on to where the corner was: the bundle stays apart, its wires parallel. A bundle whose wires
// are too short for the steps keeps its corners.
void SpreadBundleCorners(GraphicRecord* g) {
    struct Corner {
        int32_t wire, piece;
        int wireEnd;    // the end of the wire at the corner (0 start, 1 end)
        FloatPoint at;  // the corner, the piece's start
        FloatPoint to;  // the piece's end
        FloatPoint far; // the wire's other end, on the standing pin
    };
    std::vector<Corner> corners;
    for (auto [wire, piece] : gDragCorners) {
        ObjectEntry* w = ObjIndexEntry(g, wire);
        ObjectEntry* p = ObjIndexEntry(g, piece);
        if (!w || !p || (w->status & kStatusDeleted) || (p->status & kStatusDeleted)) continue;
        uint8_t* wi = LineItemOf(g, w);
        uint8_t* pi = LineItemOf(g, p);
        if (!wi || !pi) continue;
        Corner c{wire, piece, 0, ItemPointAt(pi, 0), ItemPointAt(pi, 1), {}};
        FloatPoint s = ItemPointAt(wi, 0), t = ItemPointAt(wi, 1);
        if (s.x == c.at.x && s.y == c.at.y) {
            c.far = t;
        } else if (t.x == c.at.x && t.y == c.at.y) {
            c.wireEnd = 1;
            c.far = s;
        } else {
            continue;
        }
        // A straight wire and a piece across it.
        bool vertical = c.far.x == c.at.x && c.far.y != c.at.y && c.to.y == c.at.y && c.to.x != c.at.x;
        bool horizontal = c.far.y == c.at.y && c.far.x != c.at.x && c.to.x == c.at.x && c.to.y != c.at.y;
        if (vertical || horizontal) corners.push_back(c);
    }
    // Bundles: corners on one line across the wires, moved the same way by the same amount.
    std::vector<bool> taken(corners.size(), false);
    for (size_t i = 0; i < corners.size(); ++i) {
        if (taken[i]) continue;
        const Corner& first = corners[i];
        const bool vertical = first.far.x == first.at.x;
        // Along: the coordinate across the wires (the piece's direction); line: the coordinate along them.
        auto along = [&](FloatPoint p) { return vertical ? p.x : p.y; };
        auto line = [&](FloatPoint p) { return vertical ? p.y : p.x; };
        const float shift = along(first.to) - along(first.at);
        std::vector<size_t> bundle;
        for (size_t j = i; j < corners.size(); ++j) {
            const Corner& c = corners[j];
            if (taken[j] || (c.far.x == c.at.x) != vertical || line(c.at) != line(first.at) ||
                along(c.to) - along(c.at) != shift || (line(c.far) > line(c.at)) != (line(first.far) > line(first.at)))
                continue;
            taken[j] = true;
            bundle.push_back(j);
        }
        if (bundle.size() < 2) continue;
        // Rearmost first: the wire ahead of all the others in the direction of the move turns furthest back.
        std::sort(bundle.begin(), bundle.end(), [&](size_t a, size_t b) {
            return shift > 0 ? along(corners[a].at) < along(corners[b].at)
                             : along(corners[a].at) > along(corners[b].at);
        });
        float spacing = 0;
        for (size_t k = 1; k < bundle.size(); ++k) {
            float gap = std::fabs(along(corners[bundle[k]].at) - along(corners[bundle[k - 1]].at));
            if (gap > 0 && (spacing == 0 || gap < spacing)) spacing = gap;
        }
        if (spacing == 0 || std::fabs(shift) <= spacing) continue; // the corners do not reach each other
        bool fits = true;
        for (size_t k = 0; k < bundle.size(); ++k) {
            const Corner& c = corners[bundle[k]];
            fits = fits && std::fabs(line(c.far) - line(c.at)) > float(k) * spacing;
        }
        if (!fits) continue;
        for (size_t k = 1; k < bundle.size(); ++k) {
            const Corner& c = corners[bundle[k]];
            const float back = (line(c.far) > line(c.at) ? 1.0f : -1.0f) * float(k) * spacing;
            FloatPoint turn = vertical ? FloatPoint{c.at.x, c.at.y + back} : FloatPoint{c.at.x + back, c.at.y};
            FloatPoint over = vertical ? FloatPoint{c.to.x, turn.y} : FloatPoint{turn.x, c.to.y};
            // A piece made for the wire before may have moved the object stream: the items are looked up again.
            ObjectEntry* w = ObjIndexEntry(g, c.wire);
            ObjectEntry* p = ObjIndexEntry(g, c.piece);
            uint8_t* wireItem = LineItemOf(g, w);
            uint8_t* pieceItem = LineItemOf(g, p);
            if (!wireItem || !pieceItem) continue;
            GraphicInvalEntry(g, w);
            GraphicInvalEntry(g, p);
            ItemSetPointAt(wireItem, c.wireEnd, turn);
            ItemSetPointAt(pieceItem, 0, turn);
            ItemSetPointAt(pieceItem, 1, over);
            Remeasure(g, w);
            Remeasure(g, p);
            // The wire items stay put: the new piece goes at the end of the index.
            if (int32_t down = NewPieceLike(g, c.wire, over, c.to)) GraphicInvalEntry(g, ObjIndexEntry(g, down));
        }
    }
}

} // namespace

void GraphicWireModeBegin(GraphicRecord* g, uint32_t options) {
    if (!g || !(g->kind & kGraphicPage)) return;
    g->objPart = 0;
    if (KeyIsOptionDown()) {
        if (options & kWindowSymbolsInWires) g->objPart |= DragModeInsert;
        return;
    }
    if ((options & kWindowWiresFollow) && !(g->kind & SkipFollowOnce)) g->objPart |= DragModeFollow;
    if ((options & kWindowSymbolsInWires) && !(g->kind & SkipInsertOnce)) g->objPart |= DragModeInsert;
}

void GraphicWireModeReset(GraphicRecord* g, uint32_t options) {
    if (!g) return;
    g->objPart = 0;
    g->kind &= ~(SkipFollowOnce | SkipInsertOnce);
    if ((g->kind & kGraphicPage) && (options & kWindowSymbolsInWires)) g->objPart |= DragModeInsert;
}

void WireFollowBegin(GraphicRecord* g) {
    if (!g || !g->objects) return;
    if (!(g->objPart & DragModeFollow)) {
        GraphicHealWires(g);
        return;
    }
    int32_t n = ObjIndexCount(g);
    std::vector<int32_t> moving;
    gMovingMembers.assign(size_t(n) + 1, false);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if ((e->status & kUnavailable) != kStatusSelected || !ObjIsEditable(g, e)) continue;
        int32_t depth = 0;
        int32_t k = i;
        do {
            moving.push_back(k);
            gMovingMembers[size_t(k)] = true;
            depth = GroupNestingStep(ObjStatusKind(ObjIndexEntry(g, k)->status), depth);
        } while (depth > 0 && ++k <= n);
        i = std::max(i, std::min(k, n));
    }
    gWireEnds.Build(g);
    gHoldingPins.BuildHoldingPins(g);
    gCornerPieces.clear();
    gDragCorners.clear();
    for (int32_t k : moving)
        ObjMarkAttached(g, ObjIndexEntry(g, k));
    gWireEnds.Clear();
    gHoldingPins.Clear();
    gMovingMembers.clear();
    AddCornerPieces(g);
}

void ObjMarkAttached(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry) return;
    for (uint8_t* item = ObjItemFirst(g, entry->offset); item; item = ObjItemNext(g, entry->offset, item)) {
        uint16_t code = ItemCode(item);
        if (code == kItemSymRefPt || code == kItemAnsRefPt) {
            FloatPoint p = ItemPointAt(item, 0);
            WireMarkAttached(g, p, p, FollowBits);
            continue;
        }
        if (!ItemIsMain(code)) continue;
        int32_t n = ItemPointCount(item);
        switch (KindOf(code)) {
        case kKindLine: {
            if (n < 2) break;
            FloatPoint a = ItemPointAt(item, 0), b = ItemPointAt(item, 1);
            if (a.x == b.x || a.y == b.y) {
                WireMarkAttached(g, a, b, FollowBits);
            } else {
                WireMarkAttached(g, a, a, FollowBits);
                WireMarkAttached(g, b, b, FollowBits);
            }
            break;
        }
        case kKindCrve:
            if (n < 3) break;
            WireMarkAttached(g, ItemPointAt(item, 0), ItemPointAt(item, 0), FollowBits);
            WireMarkAttached(g, ItemPointAt(item, 2), ItemPointAt(item, 2), FollowBits);
            break;
        case kKindPoly:
        case kKindPath:
            if (n < 1) break;
            WireMarkAttached(g, ItemPointAt(item, 0), ItemPointAt(item, 0), FollowBits);
            WireMarkAttached(g, ItemPointAt(item, n - 1), ItemPointAt(item, n - 1), FollowBits);
            break;
        default:
            break;
        }
    }
}

void WireMarkAttached(GraphicRecord* g, FloatPoint a, FloatPoint b, uint16_t bits) {
    FloatBounds r;
    SegmentHitRect(r, a, b);
    int32_t count = ObjIndexCount(g);
    // During a marking pass only the objects near the end are looked at, in page order as the walk over all of them
    // would visit them; a call of its own, or a very long end, walks every object.
    std::vector<int32_t> near;
    bool indexed = gWireEnds.Built() && gWireEnds.Near(r, near);
    int32_t steps = indexed ? int32_t(near.size()) : count;
    for (int32_t step = 0; step < steps; ++step) {
        int32_t i = indexed ? near[size_t(step)] : step + 1;
        if (i < 1 || i > count) continue;
        ObjectEntry* e = ObjIndexEntry(g, i);
        if ((e->status & kUnavailable) || MovesWithSelection(i)) continue;
        if (!ObjGetBlock(g, e->offset)) continue;
        FloatPoint reference{0, 0};
        bool marked = false;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            uint16_t code = ItemCode(item);
            if (code == kItemSymRefPt) {
                reference = ItemPointAt(item, 0);
                continue;
            }
            if (!ItemIsMain(code)) continue;
            int32_t n = ItemPointCount(item);
            switch (KindOf(code)) {
            case kKindSymb: {
                if (e->status & FollowMark) break;
                uint32_t symKind = ItemU32(item, offsetof(SymbItem, kind));
                if (FollowsAsConnection(symKind) && Inside(r, reference)) {
                    OrCode(item, bits);
                    marked = true;
                }
                break;
            }
            case kKindPnt:
                if (n > 0 && Inside(r, ItemPointAt(item, 0))) {
                    OrCode(item, bits);
                    marked = true;
                }
                break;
            case kKindLine: {
                if ((e->status & FollowMark) || n < 2) break;
                FloatPoint s = ItemPointAt(item, 0), t = ItemPointAt(item, 1);
                uint16_t passed = PassedOn(s, t, bits);
                bool diagonal = Is45(s, t);
                bool atStart = Inside(r, s);
                if (passed && (atStart || Inside(r, t)) && HeldByPin(g, atStart ? t : s)) {
                    // The far end stays on its pin: the wire keeps its axis and stretches along it, and the rest
                    // of the movement goes to a new piece from its moving end.
                    uint16_t moving = uint16_t(bits & (atStart ? 0x3000 : 0xC000));
                    uint16_t asStart = atStart ? moving : uint16_t(moving >> 2);
                    if (diagonal) {
                        OrCode(item, moving); // a 45-degree wire only stretches then
                    } else {
                        uint16_t along = s.x == t.x ? kFollowStartY : kFollowStartX;
                        OrCode(item, uint16_t(atStart ? asStart & along : (asStart & along) << 2));
                        if (asStart & ~along)
                            gCornerPieces.push_back({i, atStart ? s : t, uint16_t((asStart & along) | asStart << 2)});
                    }
                    e->status |= FollowMark;
                    g->objPart |= DragModeMarked;
                    marked = true;
                } else if (atStart) {
                    OrCode(item, uint16_t((bits & 0x3000) | (passed & 0xC000)));
                    e->status |= FollowMark;
                    g->objPart |= DragModeMarked;
                    marked = true;
                    if (passed) WireMarkAttached(g, diagonal ? t : s, t, passed);
                } else if (Inside(r, t)) {
                    OrCode(item, uint16_t((bits & 0xC000) | (passed & 0x3000)));
                    e->status |= FollowMark;
                    g->objPart |= DragModeMarked;
                    marked = true;
                    if (passed) WireMarkAttached(g, s, diagonal ? s : t, passed);
                }
                break;
            }
            case kKindCrve:
                if (n < 3) break;
                if (Inside(r, ItemPointAt(item, 0))) {
                    OrCode(item, bits & 0x3000);
                    marked = true;
                } else if (Inside(r, ItemPointAt(item, 2))) {
                    OrCode(item, bits & 0xC000);
                    marked = true;
                }
                break;
            case kKindPoly:
            case kKindPath:
                if (n < 1) break;
                if (Inside(r, ItemPointAt(item, 0))) {
                    OrCode(item, bits & 0x3000);
                    marked = true;
                } else if (Inside(r, ItemPointAt(item, n - 1))) {
                    OrCode(item, bits & 0xC000);
                    marked = true;
                }
                break;
            default:
                break;
            }
        }
        if (marked) {
            e->status |= FollowMark;
            g->objPart |= DragModeMarked;
        }
    }
}

void WireFollowMove(GraphicRecord* g, float dx, float dy) {
    if (!g || !(g->objPart & DragModeMarked)) return;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    int32_t count = ObjIndexCount(g);
    for (int32_t i = 1; i <= count; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!(e->status & FollowMark)) continue;
        bool changed = false;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            uint16_t code = ItemCode(item);
            if (!ItemIsMain(code) || !(code & FollowBits)) continue;
            int32_t n = ItemPointCount(item);
            bool sx = code & kFollowStartX, sy = code & kFollowStartY;
            bool ex = code & kFollowEndX, ey = code & kFollowEndY;
            switch (KindOf(code)) {
            case kKindPnt:
                MovePoint(item, 0, dx, dy, sx || ex, sy || ey);
                changed = true;
                break;
            case kKindLine:
                MovePoint(item, 0, dx, dy, sx, sy);
                MovePoint(item, 1, dx, dy, ex, ey);
                changed = true;
                break;
            case kKindCrve:
                MovePoint(item, 0, dx, dy, sx, sy);
                MovePoint(item, 2, dx, dy, ex, ey);
                changed = true;
                break;
            case kKindPoly:
            case kKindPath:
                if (n < 1) break;
                MovePoint(item, 0, dx, dy, sx, sy);
                MovePoint(item, n - 1, dx, dy, ex, ey);
                if (KindOf(code) == kKindPath && (code & kPathSmooth)) {
                    std::vector<FloatPoint> points = ItemPoints(item);
                    PathSmooth(points.data(), int32_t(points.size()));
                    ItemSetPoints(item, points.data(), int32_t(points.size()));
                }
                changed = true;
                break;
            case kKindSymb:
                MoveSymbolOfBody(g, i, (sx || ex) ? dx : 0, (sy || ey) ? dy : 0);
                break;
            default:
                break;
            }
        }
        if (changed) Remeasure(g, e);
    }
}

void WireFollowEnd(GraphicRecord* g) {
    if (!g || !g->objects) return;
    if (!(g->objPart & DragModeFollow)) {
        GraphicInsertSymbolsInWires(g);
        return;
    }
    int32_t count = ObjIndexCount(g);
    for (int32_t i = 1; i <= count; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!(e->status & FollowMark)) continue;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item))
            if (ItemIsMain(ItemCode(item))) StoreU16(item, uint16_t(ItemCode(item) & ~FollowBits));
        e->status &= ~FollowMark;
        // A corner piece that the move left without length (the move went along the wire, or was taken back) goes.
        uint8_t* line =
            ObjStatusKind(e->status) == kKindLine && IsCornerBlock(g, e->offset) ? LineItemOf(g, e) : nullptr;
        if (line) {
            FloatPoint a = ItemPointAt(line, 0), b = ItemPointAt(line, 1);
            if (a.x == b.x && a.y == b.y) {
                GraphicInvalEntry(g, e);
                ObjDelete(g, e);
            }
        }
    }
    SpreadBundleCorners(g);
    gDragCorners.clear();
}

int32_t SymbolCollectPins(GraphicRecord* g, int32_t head) {
    PolyBufReset();
    int32_t slot = 0;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = head + 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint8_t kind = ObjStatusKind(e->status);
        if (kind == kKindSymbolEnd) break;
        if (kind != kKindAns) continue;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            if (ItemCode(item) != kItemAnsRefPt) continue;
            FloatPoint p = ItemPointAt(item, 0);
            slot += PolyBufAddPoint(slot, p.x, p.y);
        }
    }
    return gPointBuffer.count;
}

void GraphicInsertSymbolsInWires(GraphicRecord* g) {
    if (!g || !(g->objPart & DragModeInsert)) return;
    ForSelectedSymbols(g, [&](int32_t i, ObjectEntry* head) {
        if (SymbolCollectPins(g, i) < 2) return;
        GraphicSplitWires(g, EntryBounds(head));
    });
}

void GraphicSplitWires(GraphicRecord* g, const FloatBounds& symbolBounds) {
    FloatBounds grown = Grown(symbolBounds, 2);
    int32_t n = ObjIndexCount(g);
    // The page's wires from its census; the pieces cut off below come after them and are not visited.
    for (int32_t i : GraphicEntriesOfKind(g, kKindLine)) {
        if (i > n) break;
        ObjectEntry* e = ObjIndexEntry(g, i);
        if ((e->status & kUnavailable) || !ObjIsEditable(g, e)) continue;
        if (!BoundsOverlapGrown(e, grown)) continue;
        // ObjSplitWire: the line's look goes to the pen so that the cut-off piece looks the same.
        uint8_t* line = nullptr;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            uint16_t code = ItemCode(item);
            if (code == kItemLineStyle || code == kItemLineKind || code == kItemLineSize || code == kItemLineColor ||
                code == kItemLineArrow)
                PenApplyLineAttribute(item);
            else if (ItemIsMain(code) && KindOf(code) == kKindLine)
                line = item;
        }
        FloatPoint piece[2];
        if (!line || !WireCutAtPins(line, piece)) continue;
        uint32_t status = e->status;
        ObjUpdateBounds(g, e);
        WireNewLine(g, piece, status);
        GraphicInvalBounds(g, symbolBounds.left - 8, symbolBounds.top - 8, symbolBounds.right + 8,
                           symbolBounds.bottom + 8);
    }
}

bool WireCutAtPins(uint8_t* lineItem, FloatPoint piece[2]) {
    if (!lineItem || ItemPointCount(lineItem) < 2) return false;
    FloatPoint s = ItemPointAt(lineItem, 0), t = ItemPointAt(lineItem, 1);
    bool vertical = s.x == t.x, horizontal = s.y == t.y;
    if (vertical == horizontal) return false; // slanted lines and single points are never cut
    FloatPoint found[2];
    int32_t k = 0;
    for (int32_t i = 0; i < gPointBuffer.count && k < 2; ++i) {
        FloatPoint p = gPointBuffer.points[i];
        bool on = vertical ? (p.x == s.x && (p.y > s.y) != (p.y > t.y)) : (p.y == s.y && (p.x > s.x) != (p.x > t.x));
        if (on) found[k++] = p;
    }
    if (k < 2) return false;
    FloatPoint p = found[0], q = found[1];
    float lineRun = vertical ? t.y - s.y : t.x - s.x;
    float pinRun = vertical ? q.y - p.y : q.x - p.x;
    if ((lineRun > 0) == (pinRun > 0)) {
        ItemSetPointAt(lineItem, 1, p);
        piece[0] = q;
        piece[1] = t;
    } else {
        ItemSetPointAt(lineItem, 0, p);
        piece[0] = s;
        piece[1] = q;
    }
    return true;
}

int32_t WireNewLine(GraphicRecord* g, const FloatPoint piece[2], uint32_t status) {
    constexpr int32_t kLineBlockSize = 48;
    uint32_t offset = StreamAddBlock(g, kLineBlockSize);
    uint8_t* p = offset ? StreamPtr(g, offset, kLineBlockSize) : nullptr;
    if (!p) return 0;
    p += BlockWriteHead(p, FourCC("line"), kLineBlockSize);
    p = ItemWriteLineStyle(p);
    p += ItemWriteHead(p, kKindLine, 20);
    p += ItemWritePoint(p, piece[0]);
    p += ItemWritePoint(p, piece[1]);
    ItemWriteEnd(p);
    ObjIndexAppend(g, ObjectEntry{status, offset, 0, 0, 0, 0});
    int32_t index = ObjIndexCount(g);
    ObjectEntry* e = ObjIndexEntry(g, index);
    if (!e) return 0;
    ObjUpdateBounds(g, e);
    LayerRetain(g, ObjStatusLayer(status));
    return index;
}

void GraphicHealWires(GraphicRecord* g) {
    if (!g || !(g->objPart & DragModeInsert)) return;
    ForSelectedSymbols(g, [&](int32_t i, ObjectEntry* head) {
        int32_t n = SymbolCollectPins(g, i);
        if (n < 2 || n > kHealMaxPins) return;
        WireJoinAtPins(g, EntryBounds(head));
    });
}

// Whether one end of the line lies exactly on the pin; other is then the line's far end.
static bool WireEndAtPin(const uint8_t* lineItem, FloatPoint pin, FloatPoint& other) {
    FloatPoint s = ItemPointAt(lineItem, 0), t = ItemPointAt(lineItem, 1);
    bool atStart = s.x == pin.x && s.y == pin.y;
    bool atEnd = t.x == pin.x && t.y == pin.y;
    if (atStart) other = t;
    if (atEnd && !atStart) other = s;
    return atStart || atEnd;
}

void WireJoinAtPins(GraphicRecord* g, const FloatBounds& symbolBounds) {
    FloatBounds grown = Grown(symbolBounds, 2);
    int32_t n = gPointBuffer.count;
    std::vector<FloatPoint> points(gPointBuffer.points, gPointBuffer.points + n);
    std::vector<int32_t> axis(size_t(n), 0), line(size_t(n), 0);
    int32_t count = ObjIndexCount(g);
    for (int32_t k = 0; k < n; ++k) {
        for (int32_t i = count; i >= 1; --i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (ObjStatusKind(e->status) != kKindLine || (e->status & kUnavailable)) continue;
            if (!BoundsOverlapGrown(e, grown)) continue;
            uint8_t* item = LineItemOf(g, e);
            if (!item) continue;
            FloatPoint s = ItemPointAt(item, 0), t = ItemPointAt(item, 1);
            FloatPoint other{};
            if (!WireEndAtPin(item, points[k], other)) continue;
            if (s.x == t.x) {
                axis[k] = 1;
                points[k].y = other.y;
            } else if (s.y == t.y) {
                axis[k] = 2;
                points[k].x = other.x;
            } else {
                continue; // slanted lines are never joined
            }
            line[k] = i;
            break;
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        if (!axis[i]) continue;
        for (int32_t j = i + 1; j < n; ++j) {
            if (axis[j] != axis[i] || line[j] == line[i]) continue;
            bool aligned = axis[i] == 1 ? points[j].x == points[i].x : points[j].y == points[i].y;
            if (!aligned) continue;
            ObjectEntry* keep = ObjIndexEntry(g, line[i]);
            uint8_t* item = LineItemOf(g, keep);
            if (!item) break;
            // WireExtendTo: on each axis the end lying towards the point moves out to it.
            FloatPoint s = ItemPointAt(item, 0), t = ItemPointAt(item, 1);
            FloatPoint q = points[j];
            if (axis[i] == 1) {
                if (std::fabs(q.y - s.y) < std::fabs(q.y - t.y))
                    s.y = q.y;
                else
                    t.y = q.y;
            } else {
                if (std::fabs(q.x - s.x) < std::fabs(q.x - t.x))
                    s.x = q.x;
                else
                    t.x = q.x;
            }
            GraphicInvalEntry(g, keep);
            ItemSetPointAt(item, 0, s);
            ItemSetPointAt(item, 1, t);
            ObjUpdateBounds(g, keep);
            GraphicInvalEntry(g, keep);
            ObjectEntry* drop = ObjIndexEntry(g, line[j]);
            GraphicInvalEntry(g, drop);
            ObjDelete(g, drop);
            axis[j] = 0;
            break;
        }
    }
}
