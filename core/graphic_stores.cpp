// Layers, style definitions and the undo store of a drawing record.
#include "core/graphic_stores.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/handle_registry.h"
#include "core/name_number.h"
#include "core/object_store.h"
#include "texts/text_lookup.h"

// Layers

void GraphicCreateLayers(GraphicRecord* g) {
    // Making the store clears its "later" bit: from here on the table pointer alone says that the
    // record holds layers.
    if (!g) return;
    g->storesLater &= ~kStoreLayers;
    // Each table is made only when missing, so a second call keeps the layers and names already
    // there.
    if (!g->layers) g->layers = RecordArrayCreate(sizeof(GraphicLayer), 0);
    if (!g->layerNames) g->layerNames = RecordArrayCreate(1, 0);
}

bool GraphicHasLayers(const GraphicRecord* g) {
    return g && (g->layers || (g->storesLater & kStoreLayers));
}

// Writers go through here instead of reading g->layers, which is still null while the table is
// only promised by its bit in storesLater.
RecordArray* GraphicLayersToWrite(GraphicRecord* g) {
    if (g && !g->layers && (g->storesLater & kStoreLayers)) GraphicCreateLayers(g);
    return g ? g->layers : nullptr;
}

void GraphicAddDefaultLayer(GraphicRecord* g) {
    // A record that holds no layer table is left alone, its current layer included.
    if (!GraphicLayersToWrite(g)) return;
    ShortString name;
    GetListText(name, 3, 22, 0);
    // The zero name offset in this literal is only a filler; LayerAdd stores the real one. The row
    // is appended while row 0 is made current, so the table is expected to be empty here.
    LayerAdd(g, GraphicLayer{kLayerShow | kLayerPlot, 0, 0, 0, 0, 0, 0}, name);
    g->layer = 0;
}

void GraphicDisposeLayers(GraphicRecord* g) {
    if (!g) return;
    // The bit must go too, or GraphicHasLayers would still say yes and the next write would make a
    // fresh table.
    g->storesLater &= ~kStoreLayers;
    g->layers = ReleaseRef(g->layers);
    g->layerNames = ReleaseRef(g->layerNames);
}

// Maps a 0-based layer index to its row, and gives null for a null record; the accessors below
// rely on that null to ignore a bad index.
static GraphicLayer* Layer(GraphicRecord* g, int32_t i) {
    return g ? LayerRecord(g->layers, i) : nullptr;
}

int32_t LayerCount(const GraphicRecord* g) {
    return g ? RecordArrayCount(g->layers) : 0;
}

// Returns the new row count, which is the 1-based record number of the added layer (its index is
// one less), or 0 when the record holds no layer table.
int32_t LayerAdd(GraphicRecord* g, const GraphicLayer& layer, const ShortString& name) {
    if (!GraphicLayersToWrite(g)) return 0;
    GraphicLayer record = layer;
    // The name goes into the byte table first, because the row has to carry the offset at which it
    // landed; the offset passed in by the caller is ignored.
    record.offset = uint32_t(PStringTableAppendString(g->layerNames, name));
    RecordArrayAppend(g->layers, &record);
    return RecordArrayCount(g->layers);
}

// Keeps the rows pointing at their names after the name table changed length at offset. If the
// name at 10 grows by 4 bytes, a layer at 17 moves to 21, while the one at 10 stays because its
// start did not move. Rows without a name (offset 0) are never above any offset and so keep their
// 0.
void LayerShiftNameOffsets(GraphicRecord* g, uint32_t offset, int32_t change) {
    if (!g || change == 0) return;
    for (int32_t i = 0; i < LayerCount(g); ++i) {
        GraphicLayer* l = Layer(g, i);
        // The sum is taken in 64 bits so that a negative change, from a shortened or deleted name,
        // subtracts properly from the unsigned offset.
        if (l && l->offset > offset) l->offset = uint32_t(int64_t(l->offset) + change);
    }
}

// Here n is the 1-based record number, unlike the 0-based index most layer functions take. The
// caller passes the name's offset, read from the row beforehand; with 0 the name table is left
// untouched.
void LayerRemove(GraphicRecord* g, int32_t n, uint32_t nameOffset) {
    if (!g || !g->layers) return;
    if (nameOffset >= 1) {
        int32_t change = PStringTableDeleteRecord(g->layerNames, int32_t(nameOffset));
        LayerShiftNameOffsets(g, nameOffset, change);
    }
    RecordArrayDelete(g->layers, n);
}

int32_t LayerCountLive(GraphicRecord* g) {
    int32_t live = 0;
    for (int32_t i = 0; i < LayerCount(g); ++i)
        if (!(Layer(g, i)->bits & kLayerDeleted)) ++live;
    return live;
}

// Turns the n-th layer not marked deleted (from 1) into its 0-based index. With rows 0, 1 and 2
// and row 1 deleted, n = 2 gives 2. Without a layer table, or for n below 1, it gives n - 1
// unchecked; when there are fewer live layers than n it gives -1.
int32_t LayerLiveToIndex(GraphicRecord* g, int32_t n) {
    if (!GraphicHasLayers(g) || n < 1) return n - 1;
    for (int32_t i = 0, live = 0; i < LayerCount(g); ++i) {
        if (Layer(g, i)->bits & kLayerDeleted) continue;
        if (++live == n) return i;
    }
    return -1;
}

int32_t LayerNameAtOffset(GraphicRecord* g, uint32_t offset, ShortString& out) {
    // Emptied before any test, so the caller reads an empty name rather than an old one when there
    // is nothing to fetch.
    out.length = 0;
    if (!g || offset < 1) return 0;
    return PStringTableGet(g->layerNames, int32_t(offset), 0, out);
}

int32_t LayerGetName(GraphicRecord* g, int32_t i, ShortString& out) {
    GraphicLayer* l = Layer(g, i);
    out.length = 0;
    return l ? LayerNameAtOffset(g, l->offset, out) : 0;
}

void LayerSetName(GraphicRecord* g, int32_t i, const ShortString& name) {
    GraphicLayer* l = Layer(g, i);
    // A layer that has no name entry cannot be renamed here; it stays without a name.
    if (!l || l->offset < 1) return;
    uint32_t offset = l->offset;
    // The new name may differ in length, so the names stored behind it move and the other rows'
    // offsets must follow at once.
    int32_t change = PStringTableReplace(g->layerNames, int32_t(offset), 0, name);
    LayerShiftNameOffsets(g, offset, change);
}

int32_t LayerNameEquals(GraphicRecord* g, uint32_t offset, const ShortString& name) {
    if (!g || offset < 1) return 0;
    return PStringTableFieldEquals(g->layerNames, int32_t(offset), 0, name);
}

uint32_t LayerGetBits(GraphicRecord* g, int32_t i) {
    GraphicLayer* l = Layer(g, i);
    return l ? l->bits : 0;
}

void LayerSetBits(GraphicRecord* g, int32_t i, uint32_t mask) {
    if (GraphicLayer* l = Layer(g, i)) l->bits |= mask;
}

void LayerClearBits(GraphicRecord* g, int32_t i, uint32_t mask) {
    if (GraphicLayer* l = Layer(g, i)) l->bits &= ~mask;
}

void LayerToggleBits(GraphicRecord* g, int32_t i, uint32_t mask) {
    if (GraphicLayer* l = Layer(g, i)) l->bits ^= mask;
}

void LayerShowAll(GraphicRecord* g) {
    for (int32_t i = 0; i < LayerCount(g); ++i)
        Layer(g, i)->bits |= kLayerShow;
}

// Counts one more object on the layer and hands the index back unchanged, even when there is no
// such layer, so the call can stand inside an expression.
int32_t LayerRetain(GraphicRecord* g, int32_t i) {
    if (GraphicLayer* l = Layer(g, i)) l->used += 1;
    return i;
}

void LayerRelease(GraphicRecord* g, int32_t i) {
    GraphicLayer* l = Layer(g, i);
    // The count is unsigned: without the test, a release too many would wrap it to a huge number.
    if (l && l->used > 0) l->used -= 1;
}

uint32_t LayerIsShown(GraphicRecord* g, int32_t i) {
    GraphicLayer* l = Layer(g, i);
    // A layer that does not exist counts as shown, so objects of a record without a layer table
    // are not hidden. The result is the flag bit itself (0x100) or 0, not 1.
    return l ? (l->bits & kLayerShow) : kLayerShow;
}

// Nonzero means editable: -1 for an object on the current layer, otherwise the bit kLayerAllLayers
// when the record's options have it set. Test against 0 rather than comparing with 1.
int32_t ObjIsEditable(const GraphicRecord* g, const ObjectEntry* entry) {
    if (!g || !entry) return 0;
    if (ObjStatusLayer(entry->status) == g->layer) return -1;
    return g->layerOptions & kLayerAllLayers;
}

// Moves the objects above a removed layer row down with the rows, so that each object stays on its layer.
static void LayerRenumberAbove(GraphicRecord* g, int32_t removed) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        int32_t layer = ObjStatusLayer(e->status);
        // The layer number sits in the top byte of the status word; the mask keeps the lower 24
        // bits. With layer 2 removed, an object on 3 goes to 2 and one on 1 is untouched.
        if (layer > removed) e->status = (e->status & 0x00FFFFFF) | (uint32_t(layer - 1) << kStatusLayerShift);
    }
    if (g->layer > removed)
        g->layer = int16_t(g->layer - 1);
    else if (g->layer == removed)
        g->layer = 0;
}

void GraphicDropDeletedLayers(GraphicRecord* g) {
    // Runs from the last row to the first, so that a removal shifts only rows already looked at
    // and none is skipped.
    for (int32_t i = LayerCount(g) - 1; i >= 0; --i) {
        GraphicLayer* l = Layer(g, i);
        if (!(l->bits & kLayerDeleted)) continue;
        // The offset is read out before the row is deleted; afterwards l would point at whatever
        // row moved into its place.
        uint32_t nameOffset = l->offset;
        LayerRenumberAbove(g, i);
        // LayerRemove counts rows from 1, hence i + 1.
        LayerRemove(g, i + 1, nameOffset);
    }
}

// Styles

static int32_t StyleBodySize(const uint8_t* record) {
    // The size word counts the head, so a 60-byte record has a 20-byte body. Only for records of
    // at least 40 bytes, otherwise the result is negative; StyleWalk passes on no shorter ones.
    return int32_t(LoadU32(record)) - int32_t(sizeof(StyleHead));
}

void GraphicCreateStyles(GraphicRecord* g) {
    if (!g) return;
    g->storesLater &= ~kStoreStyles;
    // Element size 0 makes an array of variable-length records, each led by its own size word.
    if (!g->styles) g->styles = RecordArrayCreate(0, 0);
}

RecordArray* GraphicStylesToWrite(GraphicRecord* g) {
    if (g && !g->styles && (g->storesLater & kStoreStyles)) GraphicCreateStyles(g);
    return g ? g->styles : nullptr;
}

void StyleReleasePattern(uint8_t* patternBody) {
    if (!patternBody) return;
    // Bytes 28 to 31 of a pattern body hold a handle. It is zeroed after the release so that the
    // record does not keep a handle it no longer owns.
    HandleRelease(LoadU32(patternBody + 28));
    StoreU32(patternBody + 28, 0);
}

uint8_t* StyleRecordAt(RecordArray* store, int32_t n) {
    int32_t offset = RecordArrayVarOffset(store, n);
    // An offset of 0 means there is no such record. The head must fit before its size word is
    // trusted, and then the whole record must fit, so a caller can read every byte the size
    // promises.
    if (!offset || size_t(offset) + sizeof(StyleHead) > DataLength(store)) return nullptr;
    uint8_t* record = DataBytes(store) + offset;
    if (LoadU32(record) < sizeof(StyleHead) || size_t(offset) + LoadU32(record) > DataLength(store)) return nullptr;
    return record;
}

// Hands every whole style record to visit in store order, walking the size words once (finding record n by its
// number walks all records before it, which made look-ups over every style grow with the cube of their count). The
// walk ends where RecordArrayVarOffset's would: at a size word that cannot be a record's. A record too short for a
// style head is passed over. Returns the record visit stopped at by returning true.
template <typename Visit> static uint8_t* StyleWalk(RecordArray* store, Visit visit) {
    int32_t count = RecordArrayCount(store);
    // Offsets are 64-bit so that adding a size word near the 32-bit limit cannot wrap and slip
    // past the length test.
    int64_t length = int64_t(DataLength(store));
    int64_t offset = kRecordArrayHeaderSize;
    for (int32_t n = 1; n <= count && offset + 4 <= length; ++n) {
        uint8_t* record = DataBytes(store) + offset;
        uint32_t size = LoadU32(record);
        if (size < 4 || offset + int64_t(size) > length) break;
        if (size >= sizeof(StyleHead) && visit(record)) return record;
        offset += size;
    }
    return nullptr;
}

uint8_t* StyleFind(RecordArray* store, const std::function<bool(uint8_t*)>& visit) {
    // An empty std::function would throw when called, so it finds nothing instead.
    return visit ? StyleWalk(store, visit) : nullptr;
}

void GraphicDisposeStyles(GraphicRecord* g) {
    if (!g) return;
    g->storesLater &= ~kStoreStyles;
    StyleWalk(g->styles, [](uint8_t* r) {
        // The handles are released while the records can still be read. The body size is tested
        // first because the handle lies in the last four bytes of a full 32-byte pattern body.
        if (LoadU32(r + 4) == kStylePattern && StyleBodySize(r) >= kPatternBodySize)
            StyleReleasePattern(r + sizeof(StyleHead));
        return false;
    });
    g->styles = ReleaseRef(g->styles);
}

int32_t StyleCount(RecordArray* store, uint32_t tag) {
    int32_t count = 0;
    StyleWalk(store, [&](uint8_t* r) {
        if (LoadU32(r + 4) == tag) ++count;
        return false;
    });
    return count;
}

int32_t GraphicStyleCount(GraphicRecord* g, uint32_t tag) {
    return g ? StyleCount(g->styles, tag) : 0;
}

// Writes the first 40 bytes of a record. The size in the head must already count the body that
// StyleAddBody appends next, since a walk steps from record to record by that size.
void StyleAddHead(RecordArray* store, const StyleHead& head) {
    RecordArrayAppendBytes(store, &head, sizeof(StyleHead));
}

void StyleAddBody(RecordArray* store, const void* bytes, int32_t n) {
    // Adds bare bytes at the end of the store, so it must follow the StyleAddHead of the same
    // record with nothing appended in between.
    DataAppendRange(store, bytes, n);
}

static int32_t CopyBody(const uint8_t* record, void* out, int32_t outSize) {
    int32_t size = StyleBodySize(record);
    // Copies no more than the buffer holds, yet returns the full stored size, so a caller can tell
    // that a body was cut. Bytes beyond a short body stay as they were.
    if (out && outSize > 0) std::memcpy(out, record + sizeof(StyleHead), size_t(std::min(size, outSize)));
    return size;
}

// Names are compared as their bytes, both cut to 31.
static bool StyleNameIs(const uint8_t* record, const ShortString& name) {
    // The name follows the size and tag words: a length byte, then the text. The comparison is
    // case-sensitive.
    const uint8_t* stored = record + 8;
    int32_t a = std::min<int32_t>(stored[0], 31);
    int32_t b = std::min<int32_t>(name.length, 31);
    return a == b && std::memcmp(stored + 1, name.text, size_t(a)) == 0;
}

namespace {

// The records of a kept store by name, taken in as the store's walk meets them (the next look-up walks on from the
// last record taken in); the first record of each name, and of each name and tag, is the one kept.
struct StyleIndex {
    // Keeps an offset and not a pointer, because the store's bytes can move when it grows.
    // Position and ordinal count from 1, the latter among records of the same tag.
    struct Entry {
        int64_t offset = 0;
        int32_t position = 0;
        int32_t ordinal = 0;
    };
    // Counts every record stepped over, while visited counts only those long enough for a head.
    // After records of 60, 12 and 60 bytes, walked is 3 and visited 2.
    int32_t walked = 0;
    int64_t offset = kRecordArrayHeaderSize;
    int32_t visited = 0;
    std::unordered_map<std::string, Entry> byName;
    std::unordered_map<std::string, Entry> byNameAndTag; // the tag's four bytes, then the name
    std::unordered_map<uint32_t, int32_t> perTag;
};

// Keyed by the store's address, so an entry left behind would answer for a later store made at the
// same address.
std::unordered_map<const RecordArray*, StyleIndex> gStyleIndexes;

std::string StyleNameKey(const ShortString& name) {
    return std::string(name.text, size_t(std::clamp<int32_t>(name.length, 0, 31)));
}

std::string StyleNameAndTagKey(const std::string& name, uint32_t tag) {
    // The tag has a fixed width in front, so no two different pairs of tag and name give the same
    // key.
    std::string key(4, '\0');
    std::memcpy(key.data(), &tag, 4);
    return key + name;
}

// The index of a kept store brought up to its last record, walking as StyleWalk does; none for a store not kept.
StyleIndex* StyleIndexOf(RecordArray* store) {
    auto kept = gStyleIndexes.find(store);
    if (kept == gStyleIndexes.end()) return nullptr;
    StyleIndex& x = kept->second;
    int32_t count = RecordArrayCount(store);
    int64_t length = int64_t(DataLength(store));
    // A store shorter than what was already walked cannot be the one indexed, so the index starts
    // over. Records changed in place are not noticed, which is why a kept store may only grow at
    // its end.
    if (x.offset > length || x.walked > count) x = StyleIndex{};
    while (x.walked < count && x.offset + 4 <= length) {
        const uint8_t* r = DataBytes(store) + x.offset;
        uint32_t size = LoadU32(r);
        // The walk's place is left at this record, so the next look-up tries it again.
        if (size < 4 || x.offset + int64_t(size) > length) break;
        if (size >= sizeof(StyleHead)) {
            uint32_t tag = LoadU32(r + 4);
            StyleIndex::Entry e{x.offset, ++x.visited, ++x.perTag[tag]};
            std::string name(reinterpret_cast<const char*>(r + 9), std::min<size_t>(r[8], 31));
            // try_emplace leaves an existing key alone, which keeps the first record of a name.
            // The plain name goes in second because it is moved away there.
            x.byNameAndTag.try_emplace(StyleNameAndTagKey(name, tag), e);
            x.byName.try_emplace(std::move(name), e);
        }
        ++x.walked;
        x.offset += size;
    }
    return &x;
}

} // namespace

void StyleKeepIndexed(const RecordArray* store) {
    // Starts with nothing walked, even for a store already kept; the first look-up takes in the
    // records.
    if (store) gStyleIndexes[store] = StyleIndex{};
}

void StyleForgetIndexed(const RecordArray* store) {
    gStyleIndexes.erase(store);
}

StyleFound StyleFirstNamed(RecordArray* store, const ShortString& name, uint32_t tag, bool anyTag) {
    StyleFound found;
    if (!store) return found;
    if (StyleIndex* x = StyleIndexOf(store)) {
        std::string key = StyleNameKey(name);
        auto& map = anyTag ? x->byName : x->byNameAndTag;
        auto at = map.find(anyTag ? key : StyleNameAndTagKey(key, tag));
        // The address is worked out afresh from the offset at each look-up; the caller should not
        // hold it across an append.
        if (at != map.end()) return {DataBytes(store) + at->second.offset, at->second.position, at->second.ordinal};
        auto count = x->perTag.find(tag);
        found.ordinal = count == x->perTag.end() ? 0 : count->second;
        return found;
    }
    int32_t position = 0, tagged = 0;
    found.record = StyleWalk(store, [&](uint8_t* r) {
        // Counted before the test, so that on a match both counters already include the matching
        // record.
        ++position;
        bool own = LoadU32(r + 4) == tag;
        tagged += own ? 1 : 0;
        return (anyTag || own) && StyleNameIs(r, name);
    });
    found.ordinal = tagged;
    if (!found.record) return found;
    found.position = position;
    // A record of another tag, found by its name alone, counts among the records of its own tag.
    if (uint32_t own = LoadU32(found.record + 4); own != tag) {
        // Asked for a dash with any tag allowed, a store of dash A, pattern B and pattern C gives
        // for C position 3 but tagged 1. The second walk counts the patterns up to and including
        // C, so the ordinal becomes 2.
        found.ordinal = 0;
        StyleWalk(store, [&](uint8_t* r) {
            if (LoadU32(r + 4) == own) ++found.ordinal;
            return r == found.record;
        });
    }
    return found;
}

int32_t StyleCountUpTo(RecordArray* store, const ShortString& name, uint32_t tag) {
    // The records counted end with the first record of the tag with the name.
    return StyleFirstNamed(store, name, tag, false).ordinal;
}

static uint8_t* StyleNth(RecordArray* store, uint32_t tag, int32_t n) {
    if (n < 1) return nullptr;
    int32_t seen = 0;
    // The tag test comes first, so only records of that tag advance the count.
    return StyleWalk(store, [&](uint8_t* r) { return LoadU32(r + 4) == tag && ++seen == n; });
}

int32_t StyleGetBody(RecordArray* store, void* out, int32_t outSize, uint32_t tag, int32_t n) {
    // A missing record and one with an empty body both give 0.
    uint8_t* r = StyleNth(store, tag, n);
    return r ? CopyBody(r, out, outSize) : 0;
}

// A dash record's body; its stored count never reaches past the ten lengths a dash holds, nor past the stored body.
static int32_t StoredDash(const uint8_t* record, DashPattern& out) {
    out = DashPattern{};
    int32_t size = CopyBody(record, &out, sizeof(DashPattern));
    // Eight bytes are the count and period, the rest are lengths: a 20-byte body holds (20 - 8) /
    // 4 = 3. A body under 8 bytes gives no lengths.
    int32_t held = std::clamp((std::min<int32_t>(size, sizeof(DashPattern)) - 8) / 4, 0, 10);
    out.count = std::clamp(out.count, 0, held);
    return size;
}

int32_t StyleGetDash(RecordArray* store, DashPattern& out, int32_t n) {
    uint8_t* r = StyleNth(store, kStyleDash, n);
    if (!r) {
        out = DashPattern{};
        return 0;
    }
    return StoredDash(r, out);
}

int32_t StyleGetPattern(RecordArray* store, uint8_t (&out)[kPatternBodySize], int32_t n) {
    // Cleared first, so that a missing record or a short body leaves zeros and not stray bytes.
    std::memset(out, 0, sizeof out);
    return StyleGetBody(store, out, sizeof out, kStylePattern, n);
}

int32_t StyleGetGradient(RecordArray* store, uint8_t (&out)[kGradientBodySize], int32_t n) {
    std::memset(out, 0, sizeof out);
    return StyleGetBody(store, out, sizeof out, kStyleGradient, n);
}

int32_t DashEqual(const DashPattern& a, const DashPattern& b) {
    // The floats are compared exactly, and lengths past the count are ignored, so leftovers there
    // do not make two dashes differ.
    if (a.count != b.count || a.period != b.period) return 0;
    int32_t count = std::clamp(a.count, 0, 10);
    for (int32_t k = 0; k < count; ++k)
        if (a.lengths[k] != b.lengths[k]) return 0;
    return 1;
}

int32_t StyleFindDash(GraphicRecord* g, const DashPattern& dash) {
    if (!g) return 0;
    uint8_t* r = StyleWalk(g->styles, [&](uint8_t* record) {
        if (LoadU32(record + 4) != kStyleDash) return false;
        DashPattern stored;
        StoredDash(record, stored);
        return DashEqual(stored, dash) != 0;
    });
    if (!r) return 0;
    ShortString name;
    name.length = std::min<uint8_t>(r[8], 31);
    std::memcpy(name.text, r + 9, name.length);
    // The kind comes from the number in the record's name, not from its place in the store,
    // matching the "dash_" name and the 256 + number that StyleAddDash gives out.
    return 256 + NameNumberAfter(name, 1);
}

int32_t StyleAddDash(GraphicRecord* g, const DashPattern& dash) {
    if (!GraphicStylesToWrite(g)) return 0;
    int32_t count = std::clamp(dash.count, 0, 10);
    int32_t number = StyleCount(g->styles, kStyleDash) + 1;
    StyleHead head{};
    // 40 bytes of head, 8 for count and period, 4 for each length: three lengths make 60, of which
    // StyleAddBody writes 20.
    head.size = uint32_t(48 + 4 * count);
    head.tag = kStyleDash;
    std::string name = "dash_" + std::to_string(number);
    head.name[0] = uint8_t(std::min<size_t>(name.size(), 31));
    std::memcpy(head.name + 1, name.data(), head.name[0]);
    StyleAddHead(g->styles, head);
    DashPattern body = dash;
    // The stored count is the clamped one, so it agrees with the number of lengths written.
    body.count = count;
    StyleAddBody(g->styles, &body, 8 + 4 * count);
    return 256 + number;
}

int32_t StyleFindOrAddDash(GraphicRecord* g, const DashPattern& dash) {
    int32_t kind = StyleFindDash(g, dash);
    // A kind of 0 means not found; a new record is added only then, so equal dashes share one.
    return kind ? kind : StyleAddDash(g, dash);
}

// Undo store

void GraphicCreateUndo(GraphicRecord* g) {
    if (!g) return;
    g->storesLater &= ~kStoreUndo;
    if (!g->undo) g->undo = RecordArrayCreate(8, 0);
}

GraphicUndo* GraphicUndoToWrite(GraphicRecord* g) {
    if (g && !g->undo && (g->storesLater & kStoreUndo)) GraphicCreateUndo(g);
    return g ? g->undo : nullptr;
}

void GraphicReleaseEditText(GraphicRecord* g) {
    if (g) g->editText = ReleaseRef(g->editText);
}

void GraphicDisposeUndo(GraphicRecord* g) {
    if (!g) return;
    g->storesLater &= ~kStoreUndo;
    g->undo = ReleaseRef(g->undo);
    // The edit text goes together with the undo step, though it can also be released on its own.
    GraphicReleaseEditText(g);
}
