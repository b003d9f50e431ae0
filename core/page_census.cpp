// The census of a page's entries by kind, kept per drawing record beside it.
#include "core/page_census.h"

#include <unordered_map>

#include "core/graphic_record.h"
#include "core/object_items.h"
#include "core/object_store.h"

namespace {

struct PageCensus {
    std::vector<int32_t> lines; // objLine entries
    std::vector<int32_t> lists; // list-table entries
    std::vector<int32_t> heads; // symbol heads
};

struct Census {
    const void* objects = nullptr; // the index the census was taken of
    int32_t count = 0;             // entries noted so far
    PageCensus kinds;
    std::unordered_map<uint32_t, int32_t> headOf; // reference -> head entry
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
    if (c.objects != g->objects || n < c.count) c = Census{g->objects, 0, {}, {}};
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
