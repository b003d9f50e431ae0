// Cross-reference links: partner searches over symData, the link operations of interruption points and manual
// references, and the wire trace that joins the interruption points of one page.
#include "core/xref_links.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/device_tags.h"
#include "core/edition.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/object_items.h"
#include "core/page_census.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/refresh_flags.h"
#include "core/symbol_refs.h"

namespace {

bool Get(uint32_t i, SymRef& r) {
    return i >= 1 && SymRefGetRecord(i, r);
}

uint32_t LowKind(uint32_t i) {
    return SymRefGetKind(i) & kRefKindMask;
}

int16_t PinCountOf(uint32_t i) {
    uint32_t pins = SymRefGetPins(i);
    return pins ? PinGetCount(pins) : int16_t(0);
}

ShortString FirstLabel(uint32_t i) {
    ShortString label;
    label.length = 0;
    uint32_t pins = SymRefGetPins(i);
    if (pins && PinGetCount(pins) > 0) PinGetLabel(label, pins, 0);
    return label;
}

bool SameText(const ShortString& a, const ShortString& b) {
    if (a.length != b.length) return false;
    for (int k = 0; k < a.length; ++k)
        if (a.text[k] != b.text[k]) return false;
    return true;
}

bool Exists(uint32_t i) {
    return i >= 1 && i <= SymRefCount() && SymRefGetKind(i) != 0;
}

// A chain of links can be no longer than the table; a walk that has taken that many steps has met a closed loop.
uint32_t ChainLimit() {
    return SymRefCount() + 1;
}

uint8_t* LastMainItem(GraphicRecord* g, const ObjectEntry* entry) {
    if (!g || !entry) return nullptr;
    uint8_t* last = nullptr;
    for (uint8_t* item = ObjItemFirst(g, entry->offset); item; item = ObjItemNext(g, entry->offset, item))
        if (ItemIsMain(ItemCode(item))) last = item;
    return last;
}

FloatPoint ItemPoint(const uint8_t* item, size_t at) {
    return {ItemF32(item, at), ItemF32(item, at + 4)};
}

bool StrictlyInside(FloatPoint q, FloatPoint centre) {
    return q.x > centre.x - 3 && q.x < centre.x + 3 && q.y > centre.y - 3 && q.y < centre.y + 3;
}

// The field linker of the wire trace: 1 when the trace of this level ends here.
int TraceLinkField(const uint8_t* field, uint32_t r, uint32_t k) {
    uint32_t f = ItemU32(field, 24);
    if (f == r || !Exists(f)) return 0;
    switch (ItemU32(field, 20) & 0xF00) {
    case 0x100:
        if (LowKind(f) != k) return 0;
        SymRefSetLink(f, r);
        SymRefSetLink(r, f);
        if (k != kRefBackward)
            SymRefTakeFromPartner(r);
        else
            SymRefTakeFromWirePartner(r);
        return 1;
    case 0x400:
    case 0x500:
    case 0x900:
    case 0xC00:
    case 0xD00:
        if (SymRefSetKen(r, SymRefGetKen(f)) != 0) SymRefPushTagForward(r);
        return 1;
    default:
        return 0;
    }
}

// One entry of a trace level at p: a connection field links the first of its fields whose point lies in the square
// and whose linker ends the level (1 is returned), a straight line with an end in the square is marked and the trace
// goes on from its other end through `next`.
template <class Next>
int TraceEntry(GraphicRecord* g, ObjectEntry* e, FloatPoint p, uint32_t r, uint32_t k, Next next) {
    if (!e || (e->status & (kStatusDeleted | kStatusLocked | TraceMark))) return 0;
    uint8_t kind = ObjStatusKind(e->status);
    if (kind == kKindAns) {
        FloatPoint at{0, 0};
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            uint16_t code = ItemCode(item);
            if (code == kItemAnsRefPt)
                at = ItemPoint(item, 4);
            else if (ItemIsMain(code) && StrictlyInside(at, p) && TraceLinkField(item, r, k) == 1)
                return 1;
        }
    } else if (kind == kKindLine) {
        uint8_t* line = ObjFindMainItem(g, e->offset);
        if (!line || ItemSize(line) < sizeof(LineItem)) return 0;
        FloatPoint a = ItemPoint(line, 4), b = ItemPoint(line, 12);
        if (StrictlyInside(a, p)) {
            e->status |= TraceMark;
            next(b);
        } else if (StrictlyInside(b, p)) {
            e->status |= TraceMark;
            next(a);
        }
    }
    return 0;
}

void TraceLevel(GraphicRecord* g, FloatPoint p, uint32_t r, uint32_t k) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i)
        if (TraceEntry(g, ObjIndexEntry(g, i), p, r, k, [&](FloatPoint q) { TraceLevel(g, q, r, k); }) == 1) return;
}

// The same trace level over the entries the page's wire census has near p, in the page's order: every entry that
// can act at this level is among them, and each is read again as the walk reads it. A point too far out for the
// census takes the walk. `marked` gathers the lines marked on the way, `walked` tells that a walk marked some.
struct NearTrace {
    GraphicRecord* g;
    const WireCensus* census;
    uint32_t r, k;
    std::vector<int32_t>& marked;
    bool& walked;
    void Level(FloatPoint p) const {
        std::vector<int32_t> near;
        if (!WireCensusNear(census, p, near)) {
            walked = true;
            TraceLevel(g, p, r, k);
            return;
        }
        for (int32_t i : near) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            uint32_t before = e ? e->status : 0;
            if (TraceEntry(g, e, p, r, k, [&](FloatPoint q) { Level(q); }) == 1) return;
            if (e && !(before & TraceMark) && (e->status & TraceMark)) marked.push_back(i);
        }
    }
};

// Calls `action` with each connection field's main item of entry e and the connection point met before it.
template <class Action> void ForEachConnectionFieldOf(GraphicRecord* g, ObjectEntry* e, Action action) {
    if (!e || (e->status & 0x8000FF) != kKindAns) return;
    uint32_t block = e->offset;
    FloatPoint at{0, 0};
    for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item)) {
        uint16_t code = ItemCode(item);
        if (code == kItemAnsRefPt)
            at = ItemPoint(item, 4);
        else if (code == (kMainItemBit | kKindAns))
            action(item, at);
    }
}

// Walks the connection fields of the entries from `first` to `last` (1-based, inclusive) and calls `action` with
// each connection field's main item and the connection point met before it.
template <class Action> void ForEachConnectionField(GraphicRecord* g, int32_t first, int32_t last, Action action) {
    for (int32_t i = first; i <= last; ++i)
        ForEachConnectionFieldOf(g, ObjIndexEntry(g, i), action);
}

// The entry number of the end entry of the symbol whose head is entry `head`; the last entry when none.
int32_t SymbolEndIndex(GraphicRecord* g, int32_t head) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = head + 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e && ObjStatusKind(e->status) == kKindSymbolEnd) return i;
    }
    return n;
}

} // namespace

// ---- Position codes and element words ----

int32_t GraphicPositionCode(const GraphicRecord* g, int16_t x) {
    if (!g) return 0;
    int16_t page = g->owner > 0 ? PgeGetNumber(uint32_t(g->owner)) : 0;
    if (page <= 0) page = g->pageNumber;
    if (g->pfad.w == 0) return int32_t(page) * 10;
    float code = (float(x) - g->pfad.x) / g->pfad.w + float(int32_t(page) * 10);
    return int32_t(code);
}

bool SymKindTakesArticle(uint32_t kind) {
    return (kind & kSymMain) && (kind & kSymClassMask) != kSymInterruptOut;
}

uint32_t ElementGetSymRef(GraphicRecord* g, const ObjectEntry* entry) {
    return ItemU32(LastMainItem(g, entry), 24);
}

uint32_t ElementGetExtRef(GraphicRecord* g, const ObjectEntry* entry) {
    return ItemU32(LastMainItem(g, entry), 28);
}

void FieldSetKindClass(uint8_t* fieldItem, uint32_t kind) {
    uint32_t word = ItemU32(fieldItem, 20);
    ItemSetU32(fieldItem, 20, (word & 0xFF) | (kind & 0x1F00));
}

// ---- Searches ----

int32_t SymRefFindAtPosition(uint32_t r, int32_t p, uint32_t k) {
    SymRef own;
    if (!Get(r, own)) return 0;
    int16_t pins = PinCountOf(r);
    ShortString label = FirstLabel(r);
    int32_t count = 0;
    uint32_t last = 0;
    for (uint32_t i = SymRefCount(); i >= 1; --i) {
        SymRef c;
        if (!Get(i, c) || c.kind == 0 || c.lage != p || (c.kind & kRefKindMask) != k || PinCountOf(i) != pins) continue;
        ++count;
        last = i;
        if (label.length > 0 && SameText(FirstLabel(i), label)) return int32_t(i);
        if (k == kRefManual && label.length == 0 && std::abs(int32_t(c.ptV) - int32_t(own.ptV)) < 4) return int32_t(i);
    }
    if (count == 1) return int32_t(last);
    return count == 0 ? 0 : -count;
}

int32_t SymRefFindForwardByTag(uint32_t r, uint32_t t) {
    SymRef own;
    if (!Get(r, own)) return 0;
    ShortString label = FirstLabel(r);
    int32_t best = 100000, count = 0, result = 0;
    for (uint32_t i = SymRefCount(); i >= 1; --i) {
        if (i == r) continue;
        SymRef c;
        if (!Get(i, c) || c.kind != (kSymOwnTag | kRefForward) || c.kenRef != t) continue;
        int32_t d = own.lage - c.lage;
        if (d < 1 || d > best) continue;
        result = int32_t(i);
        best = d;
        if (SameText(FirstLabel(i), label)) break;
        ++count;
    }
    return count >= 2 ? -count : result;
}

namespace {

// Whether reference i (not r) can be r's partner of kind k: its kind, and the first pin label and pin count of r.
// A reference without pins takes a partner whose first label differs, whatever its pins.
bool PartnerMatches(uint32_t i, uint32_t k, int16_t pins, const ShortString& label, SymRef& c) {
    if (!Get(i, c) || (c.kind & kRefKindMask) != k) return false;
    int16_t matching = SameText(FirstLabel(i), label) ? PinCountOf(i) : int16_t(0);
    return matching == pins;
}

// The farthest a partner may lie from the reference looking for it.
constexpr int64_t kPartnerReach = 1000000;

// The forward and backward interruption points of the table ordered by position (index within one position),
// made once by a sync that relinks every point, so that each search looks only at the positions next to its own
// instead of walking the table. The links and pins a relink changes are read anew at each search; neither kind nor
// position changes during a sync, and a reference whose position differs from the one recorded sends its search
// back to the walk.
struct PartnerIndex {
    uint32_t count = 0; // the table's references when it was made
    std::vector<std::pair<int32_t, uint32_t>> forward, backward;
};

PartnerIndex* gPartners = nullptr;

// The walk over the whole table, from the last reference down: at equal distance the lower index wins.
uint32_t NearestPartnerByWalk(uint32_t r, uint32_t k, const SymRef& own, int16_t pins, const ShortString& label) {
    int32_t best = int32_t(kPartnerReach);
    uint32_t result = 0;
    for (uint32_t i = SymRefCount(); i >= 1; --i) {
        if (i == r) continue;
        SymRef c;
        if (!PartnerMatches(i, k, pins, label, c)) continue;
        int32_t d = k == kRefForward ? own.lage - c.lage : c.lage - own.lage;
        if (d > 0 && d <= best) {
            best = d;
            result = i;
        }
    }
    return result;
}

// The same search through the index: positions in order of distance, the first position holding a match gives
// its lowest index. False when the index cannot answer (a position changed), for the walk to answer.
bool NearestPartnerByIndex(const PartnerIndex& index, uint32_t r, uint32_t k, const SymRef& own, int16_t pins,
                           const ShortString& label, uint32_t& result) {
    result = 0;
    using Entry = std::pair<int32_t, uint32_t>;
    const std::vector<Entry>& list = k == kRefForward ? index.forward : index.backward;
    // The first match among the references of one position, lowest index first: 1 found, 0 none, -1 a
    // reference no longer stands where the index has it.
    auto group = [&](const Entry* from, const Entry* to) {
        for (const Entry* c = from; c != to; ++c) {
            SymRef ref;
            if (c->second == r || !Get(c->second, ref)) continue;
            if (ref.lage != c->first) return -1;
            if (!PartnerMatches(c->second, k, pins, label, ref)) continue;
            result = c->second;
            return 1;
        }
        return 0;
    };
    const Entry* begin = list.data();
    const Entry* end = begin + list.size();
    if (k == kRefForward) {
        // Partners lie before: the nearest position below the own one first, walking down.
        const Entry* at = std::lower_bound(begin, end, Entry(own.lage, 0));
        while (at != begin) {
            const Entry* groupEnd = at;
            int32_t lage = at[-1].first;
            if (int64_t(own.lage) - lage > kPartnerReach) return true;
            while (at != begin && at[-1].first == lage)
                --at;
            int found = group(at, groupEnd);
            if (found != 0) return found > 0;
        }
        return true;
    }
    // Partners lie after: the nearest position above the own one first, walking up.
    const Entry* at = std::upper_bound(begin, end, Entry(own.lage, UINT32_MAX));
    while (at != end) {
        const Entry* groupStart = at;
        int32_t lage = at->first;
        if (int64_t(lage) - own.lage > kPartnerReach) return true;
        while (at != end && at->first == lage)
            ++at;
        int found = group(groupStart, at);
        if (found != 0) return found > 0;
    }
    return true;
}

} // namespace

uint32_t SymRefFindNearestPartner(uint32_t r, uint32_t k) {
    SymRef own;
    if (!Get(r, own)) return 0;
    int16_t pins = PinCountOf(r);
    ShortString label = FirstLabel(r);
    uint32_t result = 0;
    if (gPartners && gPartners->count == SymRefCount() && (k == kRefForward || k == kRefBackward) &&
        NearestPartnerByIndex(*gPartners, r, k, own, pins, label, result))
        return result;
    return NearestPartnerByWalk(r, k, own, pins, label);
}

int32_t SymRefPositionMessage(int32_t result) {
    if (result > 0) return 0;
    return kMessageNoTerminationPoint | int32_t(uint32_t(result) >> 29);
}

// ---- Links ----

uint32_t SymRefUnlinkPair(uint32_t r) {
    if (!Exists(r)) return 0;
    uint32_t old = SymRefSetMain(r, 0, 0);
    if (old >= 1 && old <= SymRefCount()) {
        SymRefSetMain(old, 0, kSymMarkTag);
    }
    return old;
}

void SymRefUnlinkWirePair(uint32_t r) {
    if (!Exists(r)) return;
    uint32_t w = SymRefSetLink(r, 0);
    if (w >= 1 && w <= SymRefCount()) SymRefSetLink(w, 0);
}

void SymRefLinkPair(uint32_t a, uint32_t b) {
    if (!Exists(a) || !Exists(b)) return;
    SymRefSetMain(a, b, 0xFFF);
    SymRefSetMain(b, a, 0xFFF);
    SymRefCopyText(b, a, 0);
}

void SymRefLinkChained(uint32_t s, uint32_t d) {
    if (!Exists(s) || !Exists(d)) return;
    SymRefSetKen(d, SymRefGetKen(s));
    SymRefCopyPins(s, d);
    SymRefSetMain(s, d, 0xFFF);
    SymRefSetMain(d, s, 0xFFF);
}

void SymRefTakeFromPartner(uint32_t r) {
    uint32_t p = SymRefGetMain(r);
    if (!Exists(p)) return;
    SymRefSetKen(r, SymRefGetKen(p));
    SymRefCopyPins(p, r);
}

void SymRefTakeFromWirePartner(uint32_t r) {
    uint32_t w = SymRefGetLink(r);
    if (!Exists(w)) return;
    SymRefSetKen(r, SymRefGetKen(w));
    SymRefCopyPins(w, r);
}

void SymRefPropagateChain(uint32_t r) {
    for (uint32_t steps = ChainLimit(); steps > 0 && LowKind(r) == kRefBackward; --steps) {
        uint32_t w = SymRefGetLink(r);
        if (!Exists(w)) return;
        SymRefSetKen(w, SymRefGetKen(r));
        SymRefCopyPins(r, w);
        uint32_t n = SymRefGetMain(w);
        if (!Exists(n)) return;
        SymRefSetKen(n, SymRefGetKen(w));
        SymRefCopyPins(w, n);
        r = n;
    }
}

void SymRefClearChainTags(uint32_t r) {
    for (uint32_t steps = ChainLimit(); steps > 0 && SymRefGetKind(r) == (kSymOwnTag | kRefBackward); --steps) {
        uint32_t w = SymRefGetLink(r);
        if (!Exists(w)) return;
        SymRefClearKen(w);
        uint32_t n = SymRefGetMain(w);
        if (!Exists(n)) return;
        SymRefClearKen(n);
        r = n;
    }
}

void SymRefPushTagForward(uint32_t r) {
    if (LowKind(r) != kRefForward) return;
    for (uint32_t steps = ChainLimit(); steps > 0; --steps) {
        uint32_t b = SymRefGetMain(r);
        if (!Exists(b)) return;
        if (SymRefSetKen(b, SymRefGetKen(r)) == 0) return;
        r = SymRefGetLink(b);
        if (!Exists(r)) return;
        if (SymRefSetKen(r, SymRefGetKen(b)) == 0) return;
    }
}

void SymRefUnlinkBackward(uint32_t r) {
    if (SymRefUnlinkPair(r) != 0) SymRefClearChainTags(r);
}

void SymRefUnlinkForward(uint32_t r) {
    uint32_t p = SymRefUnlinkPair(r);
    if (p >= 1) {
        SymRefClearKen(p);
        SymRefClearChainTags(p);
    }
}

void SymRefUnlinkManual(uint32_t r) {
    if (!Exists(r)) return;
    SymRefClearText(r);
    SymRefUnlinkPair(r);
}

void SymRefUnlinkClearTag(uint32_t r) {
    if (!Exists(r)) return;
    SymRefClearKen(r);
    SymRefUnlinkPair(r);
}

void SymRefRelinkBackward(uint32_t b) {
    uint32_t f = SymRefFindNearestPartner(b, kRefForward);
    if (f == 0) return;
    SymRefUnlinkPair(f);
    SymRefUnlinkPair(b);
    SymRefLinkChained(f, b);
    SymRefTakeFromPartner(b);
}

void SymRefRelinkForward(uint32_t f) {
    SymRefTakeFromWirePartner(f);
    uint32_t b = SymRefFindNearestPartner(f, kRefBackward);
    if (b == 0) return;
    SymRefUnlinkPair(f);
    SymRefUnlinkPair(b);
    SymRefLinkChained(f, b);
}

void SymRefRelink(uint32_t r) {
    switch (LowKind(r)) {
    case kRefForward:
        SymRefRelinkForward(r);
        break;
    case kRefBackward:
        SymRefRelinkBackward(r);
        break;
    default:
        break;
    }
}

void PgeRelinkForwardRefs(uint32_t page) {
    if (page < 1) return;
    uint32_t n = SymRefCount();
    for (uint32_t i = 1; i <= n; ++i) {
        SymRef r;
        if (Get(i, r) && r.kind != 0 && r.pgeRef == page && (r.kind & kRefKindMask) == kRefForward)
            SymRefRelinkForward(i);
    }
}

void SymRefRelinkAllPages() {
    // The references of each page in one walk instead of one walk of the table per page number.
    uint32_t n = SymRefCount(), pages = PgeCount();
    std::vector<std::vector<uint32_t>> forward(pages + 1);
    for (uint32_t i = 1; i <= n; ++i) {
        SymRef r;
        if (Get(i, r) && r.kind != 0 && (r.kind & kRefKindMask) == kRefForward && r.pgeRef >= 1 && r.pgeRef <= pages)
            forward[r.pgeRef].push_back(i);
    }
    // Every search for a partner during this sync goes through one index of the points by position.
    PartnerIndex index;
    index.count = n;
    for (uint32_t i = 1; i <= n; ++i) {
        SymRef r;
        if (!Get(i, r)) continue;
        if ((r.kind & kRefKindMask) == kRefForward) index.forward.emplace_back(r.lage, i);
        if ((r.kind & kRefKindMask) == kRefBackward) index.backward.emplace_back(r.lage, i);
    }
    std::sort(index.forward.begin(), index.forward.end());
    std::sort(index.backward.begin(), index.backward.end());
    struct Installed {
        explicit Installed(PartnerIndex* index) { gPartners = index; }
        ~Installed() { gPartners = nullptr; }
    } installed(&index);
    // The single-page editions number their pages up to 999.
    uint32_t slots = EditionCurrent() == Edition::Zarvo ? uint32_t(kPageMapSlots) : uint32_t(kPageMapSlotsSmall);
    for (uint32_t number = 1; number < slots; ++number) {
        uint32_t page = PgeMapGet(number);
        if (page < 1 || page > pages) continue;
        for (uint32_t i : forward[page])
            SymRefRelinkForward(i);
    }
    ProMarkModified();
}

void SymRefRelinkAllIfRequested() {
    if (RefreshFlags & kRefreshRelinkAll) SymRefRelinkAllPages();
}

// ---- Wires ----

void GraphicTraceWire(GraphicRecord* g, FloatPoint p, uint32_t r, uint32_t k) {
    if (!g || !Exists(r)) return;
    TraceLevel(g, p, r, k);
}

void GraphicClearWireMarks(GraphicRecord* g) {
    if (!g) return;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i)
        if (ObjectEntry* e = ObjIndexEntry(g, i)) e->status &= ~TraceMark;
}

void SymRefRelinkByWire(GraphicRecord* g, const uint8_t* fieldItem, FloatPoint p) {
    if (!g || !fieldItem) return;
    uint32_t r = ItemU32(fieldItem, 24);
    if (!Exists(r)) return;
    uint32_t low = LowKind(r);
    if (low != kRefForward && low != kRefBackward) return;
    SymRefClearKen(r);
    SymRefUnlinkWirePair(r);
    GraphicTraceWire(g, p, r, low == kRefForward ? kRefBackward : kRefForward);
    GraphicClearWireMarks(g);
}

void GraphicRelinkWires(GraphicRecord* g) {
    if (!g) return;
    ForEachConnectionField(g, 1, ObjIndexCount(g), [&](const uint8_t* item, FloatPoint at) {
        uint32_t r = ItemU32(item, 24);
        if (!Exists(r) || LowKind(r) != kRefForward) return;
        SymRefClearKen(r);
        SymRefUnlinkWirePair(r);
        GraphicTraceWire(g, at, r, kRefBackward);
    });
    GraphicClearWireMarks(g);
}

namespace {
bool gRelinkByCensus = true;
} // namespace

void GraphicRelinkWiresByCensus(GraphicRecord* g) {
    if (!g) return;
    WireCensus* census = gRelinkByCensus ? GraphicWireCensus(g) : nullptr;
    if (!census) {
        GraphicRelinkWires(g);
        return;
    }
    // The forward points in the page's order, each unlinked and traced as the walk of the page does; the trace marks
    // stay until every point is traced.
    std::vector<int32_t> marked;
    bool walked = false;
    for (int32_t i : WireCensusForwardFields(census))
        ForEachConnectionFieldOf(g, ObjIndexEntry(g, i), [&](const uint8_t* item, FloatPoint at) {
            uint32_t r = ItemU32(item, 24);
            if (!Exists(r) || LowKind(r) != kRefForward) return;
            SymRefClearKen(r);
            SymRefUnlinkWirePair(r);
            NearTrace{g, census, r, kRefBackward, marked, walked}.Level(at);
        });
    if (walked) {
        WireCensusTakeMarked(census);
        GraphicClearWireMarks(g);
        return;
    }
    std::vector<int32_t> stray = WireCensusTakeMarked(census);
    marked.insert(marked.end(), stray.begin(), stray.end());
    for (int32_t i : marked)
        if (ObjectEntry* e = ObjIndexEntry(g, i)) e->status &= ~TraceMark;
}

void GraphicSetRelinkByCensus(bool on) {
    gRelinkByCensus = on;
}

void GraphicRelinkSelectedWires(GraphicRecord* g) {
    if (!g) return;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !ObjIsEditable(g, e) || (e->status & 0x1000FF) != (kStatusSelected | kKindBegSymbol)) continue;
        int32_t end = SymbolEndIndex(g, i);
        ForEachConnectionField(g, i + 1, end,
                               [&](const uint8_t* item, FloatPoint at) { SymRefRelinkByWire(g, item, at); });
        i = end;
    }
}

void GraphicSymbolRelink(GraphicRecord* g, ObjectEntry* head) {
    if (!g || !head || (g->kind & kGraphicDuplicating)) return;
    int32_t first = ObjIndexOfEntry(g, head);
    if (first < 1) return;
    int32_t end = SymbolEndIndex(g, first);
    for (int32_t i = first + 1; i <= end; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e) continue;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item))
            if (ItemIsMain(ItemCode(item)) && uint8_t(ItemCode(item)) == kKindSymb) SymRefRelink(ItemU32(item, 24));
    }
}
