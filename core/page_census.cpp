// The census of a page's entries by kind, kept per drawing record beside it.
#include "core/page_census.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "core/graphic_record.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/symbol_refs.h"

namespace {

struct PageCensus {
    std::vector<int32_t> lines; // objLine entries
    std::vector<int32_t> lists; // list-table entries
    std::vector<int32_t> heads; // symbol heads
};

} // namespace

// Points are noted in square cells of 8 units, so that the 6-unit square around a trace point meets at most four.
struct WireCensus {
    WireCensus();
    ~WireCensus();
    WireCensus(const WireCensus&) = delete;
    WireCensus& operator=(const WireCensus&) = delete;
    int32_t count = 0;  // entries noted so far
    int64_t notes = 0;  // points noted since the census was taken, old notes of entries noted again included
    bool stale = false; // more entries changed than noting them again is worth: take the census anew
    uint64_t stamp = 0; // the reference table's forward stamp when `forward` was made
    bool haveStamp = false;
    std::unordered_map<uint64_t, std::vector<int32_t>> cells;
    std::vector<int32_t> far;                                 // entries with a point no cell holds
    std::unordered_map<uint32_t, std::vector<int32_t>> byRef; // reference a connection field names -> entries
    std::unordered_set<uint32_t> forward;                     // of those, the live forward points (and some more)
    std::vector<int32_t> touched;                             // noted entries changed in place since
    std::vector<int32_t> marked;                              // entries noted with the trace mark
};

namespace {

int32_t gWireCensuses = 0; // live wire censuses: the touch of a page without one returns at once

} // namespace

WireCensus::WireCensus() {
    ++gWireCensuses;
}
WireCensus::~WireCensus() {
    --gWireCensuses;
}

namespace {

struct Census {
    const void* objects = nullptr; // the index the census was taken of
    int32_t count = 0;             // entries noted so far
    PageCensus kinds;
    std::unordered_map<uint32_t, int32_t> headOf; // reference -> head entry
    std::unique_ptr<WireCensus> wiring;           // made at the first wire trace that asks for it
};

std::unordered_map<const GraphicRecord*, Census>& Censuses() {
    static std::unordered_map<const GraphicRecord*, Census> censuses;
    return censuses;
}

void Note(GraphicRecord* g, Census& c, int32_t i) {
    ObjectEntry* e = ObjIndexEntry(g, i);
    if (!e) return;
    switch (ObjStatusKind(e->status)) {
    case kKindLine:
        c.kinds.lines.push_back(i);
        break;
    case kKindList:
        c.kinds.lists.push_back(i);
        break;
    case kKindBegSymbol: {
        c.kinds.heads.push_back(i);
        if (uint32_t ref = GraphicSymbolRefAt(g, i)) c.headOf[ref] = i;
        break;
    }
    default:
        break;
    }
}

Census& Current(GraphicRecord* g) {
    Census& c = Censuses()[g];
    int32_t n = ObjIndexCount(g);
    if (c.objects != g->objects || n < c.count) c = Census{g->objects, 0, {}, {}, nullptr};
    for (int32_t i = c.count + 1; i <= n; ++i)
        Note(g, c, i);
    c.count = n;
    return c;
}

} // namespace

uint32_t GraphicSymbolRefAt(GraphicRecord* g, int32_t head) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = head + 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e) break;
        if (!(e->status & 0x80)) continue;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            uint16_t code = ItemCode(item);
            if (ItemIsMain(code) && (uint8_t(code) == kKindSymb || uint8_t(code) == kKindWork))
                return ItemU32(item, 24);
        }
        if (ObjStatusKind(e->status) == kKindSymbolEnd) break;
    }
    return 0;
}

std::vector<int32_t> GraphicEntriesOfKind(GraphicRecord* g, uint8_t kind) {
    if (!g || !g->objects) return {};
    auto noted = [&]() -> const std::vector<int32_t>& {
        const PageCensus& c = Current(g).kinds;
        return kind == kKindLine ? c.lines : kind == kKindList ? c.lists : c.heads;
    };
    for (int32_t i : noted())
        if (ObjStatusKind(ObjIndexEntry(g, i)->status) != kind) {
            GraphicCensusForget(g);
            break;
        }
    return noted();
}

int32_t GraphicCensusHeadOf(GraphicRecord* g, uint32_t ref) {
    if (!g || !g->objects || ref == 0) return 0;
    Census& c = Current(g);
    auto it = c.headOf.find(ref);
    return it == c.headOf.end() ? 0 : it->second;
}

void GraphicCensusForget(const GraphicRecord* g) {
    Censuses().erase(g);
}

// ---- Wire census ----

namespace {

constexpr float kCellSize = 8;
constexpr float kFarOut = 1e9f; // points this far out or not finite go to the list every lookup returns

bool InCells(FloatPoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < kFarOut && std::fabs(p.y) < kFarOut;
}

int64_t CellOf(float v) {
    return int64_t(std::floor(double(v) / double(kCellSize)));
}

uint64_t CellKey(int64_t cx, int64_t cy) {
    return (uint64_t(uint32_t(int32_t(cx))) << 32) | uint64_t(uint32_t(int32_t(cy)));
}

void NotePoint(WireCensus& w, FloatPoint p, int32_t i) {
    ++w.notes;
    if (!InCells(p)) {
        w.far.push_back(i);
        return;
    }
    std::vector<int32_t>& cell = w.cells[CellKey(CellOf(p.x), CellOf(p.y))];
    if (cell.empty() || cell.back() != i) cell.push_back(i);
}

// A live reference whose potential goes on to a later page: what the relink of a page's wires looks for.
bool IsLiveForward(uint32_t r) {
    if (r < 1 || r > SymRefCount()) return false;
    uint32_t kind = SymRefGetKind(r);
    return kind != 0 && (kind & 0xFFF) == 0x102;
}

// Notes what the wire trace reads of entry i: the point before each main item of a connection field and the field
// references, or both ends of a straight line; and the trace mark it carries.
void NoteWiring(GraphicRecord* g, WireCensus& w, int32_t i) {
    ObjectEntry* e = ObjIndexEntry(g, i);
    if (!e) return;
    if (e->status & TraceMark) w.marked.push_back(i);
    uint8_t kind = ObjStatusKind(e->status);
    if (kind == kKindAns) {
        FloatPoint at{0, 0};
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            uint16_t code = ItemCode(item);
            if (code == kItemAnsRefPt) {
                at = {ItemF32(item, 4), ItemF32(item, 8)};
                continue;
            }
            if (!ItemIsMain(code)) continue;
            NotePoint(w, at, i);
            if (code != (kMainItemBit | kKindAns)) continue;
            uint32_t ref = ItemU32(item, 24);
            std::vector<int32_t>& fields = w.byRef[ref];
            if (fields.empty() || fields.back() != i) fields.push_back(i);
            if (IsLiveForward(ref)) w.forward.insert(ref);
        }
    } else if (kind == kKindLine) {
        uint8_t* line = ObjFindMainItem(g, e->offset);
        if (!line || ItemSize(line) < sizeof(LineItem)) return;
        NotePoint(w, {ItemF32(line, 4), ItemF32(line, 8)}, i);
        NotePoint(w, {ItemF32(line, 12), ItemF32(line, 16)}, i);
    }
}

void SortUnique(std::vector<int32_t>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

} // namespace

WireCensus* GraphicWireCensus(GraphicRecord* g) {
    if (!g || !g->objects) return nullptr;
    Census& c = Current(g);
    int32_t n = ObjIndexCount(g);
    // Old notes stay beside new ones; when they outgrow the page twice over, the census is taken anew.
    if (c.wiring && (c.wiring->stale || c.wiring->notes > 4 * int64_t(n) + 4096)) c.wiring.reset();
    if (!c.wiring) c.wiring = std::make_unique<WireCensus>();
    WireCensus& w = *c.wiring;
    if (!w.touched.empty()) {
        std::vector<int32_t> touched;
        touched.swap(w.touched);
        SortUnique(touched);
        for (int32_t i : touched)
            if (i <= w.count) NoteWiring(g, w, i);
    }
    for (int32_t i = w.count + 1; i <= n; ++i)
        NoteWiring(g, w, i);
    w.count = n;
    // A reference that became a forward point since, or a table noted anew: every field reference is asked again.
    uint64_t stamp = SymRefForwardStamp();
    if (!w.haveStamp || stamp != w.stamp) {
        w.forward.clear();
        for (const auto& [ref, fields] : w.byRef)
            if (IsLiveForward(ref)) w.forward.insert(ref);
        w.stamp = stamp;
        w.haveStamp = true;
    }
    return &w;
}

bool WireCensusNear(const WireCensus* w, FloatPoint p, std::vector<int32_t>& out) {
    out.clear();
    if (!w || !InCells(p)) return false;
    // The square the trace looks in, its edges computed as the trace computes them.
    int64_t x0 = CellOf(p.x - 3), x1 = CellOf(p.x + 3), y0 = CellOf(p.y - 3), y1 = CellOf(p.y + 3);
    out = w->far;
    for (int64_t cx = x0; cx <= x1; ++cx)
        for (int64_t cy = y0; cy <= y1; ++cy) {
            auto it = w->cells.find(CellKey(cx, cy));
            if (it != w->cells.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        }
    SortUnique(out);
    return true;
}

std::vector<int32_t> WireCensusForwardFields(const WireCensus* w) {
    std::vector<int32_t> out;
    if (!w) return out;
    for (uint32_t ref : w->forward) {
        auto it = w->byRef.find(ref);
        if (it != w->byRef.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    }
    SortUnique(out);
    return out;
}

std::vector<int32_t> WireCensusTakeMarked(WireCensus* w) {
    std::vector<int32_t> out;
    if (w) out.swap(w->marked);
    return out;
}

namespace {

WireCensus* WiringOf(GraphicRecord* g) {
    if (gWireCensuses == 0 || !g) return nullptr;
    auto it = Censuses().find(g);
    if (it == Censuses().end() || it->second.objects != g->objects) return nullptr;
    return it->second.wiring.get();
}

} // namespace

void GraphicWireCensusTouch(GraphicRecord* g, const ObjectEntry* e) {
    WireCensus* w = WiringOf(g);
    if (!w || w->stale) return;
    int32_t i = ObjIndexOfEntry(g, e);
    if (i < 1 || i > w->count) return;
    w->touched.push_back(i);
    if (int64_t(w->touched.size()) > int64_t(w->count) + 1024) {
        w->touched.clear();
        w->stale = true;
    }
}

void GraphicWireCensusTouchRange(GraphicRecord* g, const ObjectEntry* first, int32_t n) {
    WireCensus* w = WiringOf(g);
    if (!w || w->stale || n < 1) return;
    int32_t from = ObjIndexOfEntry(g, first);
    if (from < 1) return;
    int32_t to = std::min(from + n - 1, w->count);
    if (int64_t(w->touched.size()) + (to - from + 1) > int64_t(w->count) + 1024) {
        w->touched.clear();
        w->stale = true;
        return;
    }
    for (int32_t i = from; i <= to; ++i)
        w->touched.push_back(i);
}
