// Object index and object stream: creating, finding, deleting by mark and purging objects, and replacing texts
// inside blocks.
#include "core/object_store.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/graphic_extension.h"
#include "core/graphic_stores.h"
#include "core/object_items.h"
#include "core/object_run.h"
#include "core/page_census.h"

int32_t GraphicRemovedObjectCount = 0;

static constexpr uint32_t kEntrySize = sizeof(ObjectEntry);

// Object index

void GraphicCreateIndex(GraphicRecord* g) {
    if (g && !g->objects) g->objects = RecordArrayCreate(int32_t(kEntrySize), 0);
}

void GraphicDisposeIndex(GraphicRecord* g) {
    GraphicCensusForget(g);
    if (g) g->objects = GraphicReleaseStore(g, g->objects, kMadeWithIndex);
}

ObjectEntry* ObjIndexFirst(GraphicRecord* g) {
    return g ? RecordArrayAtAs<ObjectEntry>(g->objects, 1) : nullptr;
}

int32_t ObjIndexCount(const GraphicRecord* g) {
    if (!g || !g->objects) return 0;
    // Only entries that lie wholly in the buffer count, whatever the stored count says.
    int32_t stored = RecordArrayCount(g->objects);
    int32_t held = int32_t((DataLength(g->objects) - kRecordArrayHeaderSize) / kEntrySize);
    return stored < held ? stored : held;
}

ObjectEntry* ObjIndexEntry(GraphicRecord* g, int32_t i) {
    return g ? RecordArrayAtAs<ObjectEntry>(g->objects, i) : nullptr;
}

uint32_t ObjIndexOffset(GraphicRecord* g, int32_t i) {
    ObjectEntry* e = ObjIndexEntry(g, i);
    return e ? e->offset : 0;
}

uint32_t ObjIndexLastOffset(GraphicRecord* g) {
    return ObjIndexOffset(g, ObjIndexCount(g));
}

namespace {

// The usual index (16-byte entries) takes an entry: the count becomes the entries that lie wholly in the buffer, plus
// the new one, whose room `fill` writes. False, and nothing added, for any other index.
template <class Fill>
[[gnu::always_inline]] inline bool AppendUsualEntry(std::vector<uint8_t>& v, int32_t& offset, Fill fill) {
    if (v.size() < kRecordArrayHeaderSize || LoadI32(v.data() + 4) != int32_t(kEntrySize)) return false;
    auto held = int32_t((v.size() - kRecordArrayHeaderSize) / kEntrySize);
    int32_t count = std::min(LoadI32(v.data()), held);
    offset = int32_t(v.size());
    v.resize(v.size() + kEntrySize);
    fill(v.data() + offset);
    StoreI32(v.data(), count + 1);
    return true;
}

// An entry's bytes as they are.
[[gnu::always_inline]] inline bool AppendUsualEntry(std::vector<uint8_t>& v, const ObjectEntry& entry,
                                                    int32_t& offset) {
    return AppendUsualEntry(v, offset, [&](uint8_t* room) { std::memcpy(room, &entry, kEntrySize); });
}

} // namespace

int32_t ObjIndexAppend(GraphicRecord* g, const ObjectEntry& entry) {
    if (!g || !g->objects) return 0;
    int32_t offset = 0;
    if (AppendUsualEntry(g->objects->bytes, entry, offset)) return offset;
    RecordArraySetCount(g->objects, ObjIndexCount(g));
    if (RecordArrayElementSize(g->objects) == int32_t(kEntrySize)) {
        // The entry's bytes go in as they are, with no zeroed room to copy them into.
        offset = int32_t(DataLength(g->objects));
        RecordArrayAppendBytes(g->objects, &entry, int32_t(kEntrySize));
        return offset;
    }
    offset = RecordArrayAppend(g->objects, nullptr);
    std::memcpy(DataBytes(g->objects) + offset, &entry, kEntrySize);
    return offset;
}

int32_t ObjIndexOfEntry(GraphicRecord* g, const ObjectEntry* entry) {
    ObjectEntry* first = ObjIndexFirst(g);
    if (!first || !entry || entry < first) return 0;
    auto i = int32_t(entry - first) + 1;
    return i <= ObjIndexCount(g) ? i : 0;
}

// Object stream

void GraphicCreateStream(GraphicRecord* g) {
    if (g && !g->stream) g->stream = RecordArrayCreate(0, 0);
}

void GraphicDisposeStream(GraphicRecord* g) {
    if (g) g->stream = GraphicReleaseStore(g, g->stream, kMadeWithStream);
}

int32_t StreamBlockCount(const GraphicRecord* g) {
    return g ? RecordArrayCount(g->stream) : 0;
}

static int64_t StreamLength(const GraphicRecord* g) {
    return g ? int64_t(DataLength(g->stream)) : 0;
}

static bool BlockExists(const GraphicRecord* g, uint32_t offset) {
    return ObjBlockExists(g, offset);
}

uint8_t* StreamPtr(GraphicRecord* g, uint32_t offset, int32_t n) {
    if (n < 0 || offset < kRecordArrayHeaderSize || int64_t(offset) + n > StreamLength(g)) return nullptr;
    return DataBytes(g->stream) + offset;
}

uint32_t ObjBlockSize(GraphicRecord* g, uint32_t offset) {
    uint8_t* block = ObjGetBlock(g, offset);
    return block ? LoadU32(block) : 0;
}

uint32_t ObjBlockTag(GraphicRecord* g, uint32_t offset) {
    uint8_t* block = ObjGetBlock(g, offset);
    return block ? LoadU32(block + 4) : 0;
}

uint32_t ObjOffsetOfPointer(const GraphicRecord* g, const void* pointer) {
    const uint8_t* base = g ? DataBytes(g->stream) : nullptr;
    auto* p = static_cast<const uint8_t*>(pointer);
    if (!base || p < base || p >= base + StreamLength(g)) return 0;
    return uint32_t(p - base);
}

// An item is usable when its head and its whole size lie inside the block and the size is a positive multiple of 4.
static bool ItemInside(const uint8_t* item, const uint8_t* blockEnd) {
    if (item + 4 > blockEnd) return false;
    uint16_t size = LoadU16(item + 2);
    return size >= 4 && (size & 3) == 0 && item + size <= blockEnd;
}

uint8_t* ObjBlockItemFirst(uint8_t* block) {
    if (!block) return nullptr;
    uint8_t* item = block + 8;
    if (!ItemInside(item, block + LoadU32(block)) || LoadU16(item) == kItemEnd) return nullptr;
    return item;
}

uint8_t* ObjBlockItemNext(uint8_t* block, uint8_t* item) {
    if (!block || !item) return nullptr;
    uint8_t* end = block + LoadU32(block);
    if (item < block + 8 || !ItemInside(item, end)) return nullptr;
    uint8_t* next = item + LoadU16(item + 2);
    if (!ItemInside(next, end) || LoadU16(next) == kItemEnd) return nullptr;
    return next;
}

uint8_t* ObjItemFirst(GraphicRecord* g, uint32_t blockOffset) {
    return ObjBlockItemFirst(ObjGetBlock(g, blockOffset));
}

uint8_t* ObjItemNext(GraphicRecord* g, uint32_t blockOffset, uint8_t* item) {
    return ObjBlockItemNext(ObjGetBlock(g, blockOffset), item);
}

uint8_t* ObjFindMainItem(GraphicRecord* g, uint32_t offset) {
    uint8_t* found = nullptr;
    for (uint8_t* item = ObjItemFirst(g, offset); item; item = ObjItemNext(g, offset, item))
        if (ItemIsMain(LoadU16(item))) found = item;
    return found;
}

uint32_t ObjFirstMainItemOffset(GraphicRecord* g, uint32_t offset) {
    uint8_t* item = ObjItemFirst(g, offset);
    if (!item) return 0;
    for (item = ObjItemNext(g, offset, item); item; item = ObjItemNext(g, offset, item))
        if (ItemIsMain(LoadU16(item))) return ObjOffsetOfPointer(g, item);
    return 0;
}

uint32_t ObjMainItemOffset(GraphicRecord* g, uint32_t offset) {
    for (uint8_t* item = ObjItemFirst(g, offset); item; item = ObjItemNext(g, offset, item))
        if (ItemIsMain(LoadU16(item))) return ObjOffsetOfPointer(g, item);
    return 0;
}

namespace {

// The block's bytes start zeroed; the count in the stream's header (when it has one) counts it.
[[gnu::always_inline]] inline uint32_t AddZeroedBlock(std::vector<uint8_t>& v, int32_t size) {
    auto offset = uint32_t(v.size());
    v.resize(v.size() + size_t(size));
    if (offset >= kRecordArrayHeaderSize) StoreI32(v.data(), LoadI32(v.data()) + 1);
    return offset;
}

} // namespace

uint32_t StreamAddBlock(GraphicRecord* g, int32_t size) {
    if (!g || !g->stream || size < 1) return 0;
    return AddZeroedBlock(g->stream->bytes, size);
}

void GraphicReserve(GraphicRecord* g, int64_t objects, int64_t streamBytes) {
    if (!g) return;
    // Room beyond a stream's and an index's largest offsets (32 bits) is never used.
    constexpr int64_t kLargest = INT32_MAX;
    if (g->objects && objects > 0)
        g->objects->bytes.reserve(
            size_t(std::min(kLargest, int64_t(DataLength(g->objects)) +
                                          std::min(objects, kLargest / kEntrySize) * int64_t(kEntrySize))));
    if (g->stream && streamBytes > 0)
        g->stream->bytes.reserve(size_t(std::min(kLargest, int64_t(DataLength(g->stream)) + streamBytes)));
}

int32_t StreamGrow(GraphicRecord* g, int32_t n) {
    if (!g || !g->stream) return 0;
    return DataAppendRange(g->stream, nullptr, n);
}

int32_t StreamShrink(GraphicRecord* g, int32_t n) {
    if (!g || !g->stream) return 0;
    int64_t length = StreamLength(g);
    int64_t cut = n < 0 ? 0 : (n > length - kRecordArrayHeaderSize ? length - kRecordArrayHeaderSize : n);
    DataSetLength(g->stream, size_t(length - cut));
    return int32_t(length - cut);
}

uint32_t ObjDuplicateBlock(GraphicRecord* g, uint32_t offset) {
    uint8_t* block = ObjGetBlock(g, offset);
    if (!block) return 0;
    uint32_t size = LoadU32(block);
    std::vector<uint8_t> copy(block, block + size); // copied before the stream grows and may move
    uint32_t at = StreamAddBlock(g, int32_t(size));
    if (at) std::memcpy(DataBytes(g->stream) + at, copy.data(), size);
    return at;
}

int32_t ObjReplaceBlock(GraphicRecord* g, uint32_t offset, const void* bytes, int32_t newSize) {
    uint8_t* block = ObjGetBlock(g, offset);
    if (!block || newSize < 8) return 0;
    auto oldSize = int32_t(LoadU32(block));
    int32_t change = DataReplaceRange(g->stream, int32_t(offset), oldSize, bytes, newSize);
    ObjShiftOffsets(g, offset, change);
    return change;
}

void ObjShiftOffsets(GraphicRecord* g, uint32_t offset, int32_t change) {
    if (change == 0) return;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e->offset > offset) e->offset = uint32_t(int64_t(e->offset) + change);
    }
}

// Runs of objects

namespace object_run_detail {

RunState gRun;

[[gnu::noinline]] void RunRoom(std::vector<uint8_t>& v, size_t end, size_t need, size_t step) {
    size_t spare = v.capacity() - end;
    v.resize(end + std::max(need, spare >= need ? std::min(step, spare) : step));
}

void RunCountLayer(GraphicRecord* g) {
    if (gRun.layerTaken && gRun.layerUses > 0)
        if (GraphicLayer* layer = LayerRecord(g->layers, gRun.layer)) layer->used += gRun.layerUses;
    gRun.layerUses = 0;
}

[[gnu::noinline]] void RunTakeLayer(GraphicRecord* g) {
    RunCountLayer(g);
    gRun.layerTaken = true;
    gRun.layer = g->layer;
    gRun.layerExists = LayerRecord(g->layers, g->layer) != nullptr;
}

} // namespace object_run_detail

using namespace object_run_detail;

namespace {

GraphicRecord* gRunOwner = nullptr; // the record of the run that stands, going or paused

// The index and the stream a run writes into: the usual index, holding exactly its counted entries, and a stream with
// its header.
bool RunFits(const GraphicRecord* g) {
    if (!g->objects || !g->stream) return false;
    const std::vector<uint8_t>& x = g->objects->bytes;
    if (x.size() < kRecordArrayHeaderSize || g->stream->bytes.size() < kRecordArrayHeaderSize) return false;
    return LoadI32(x.data() + 4) == int32_t(kEntrySize) && LoadI32(x.data()) >= 0 &&
           x.size() == kRecordArrayHeaderSize + size_t(LoadI32(x.data())) * kEntrySize;
}

// The room a buffer holds beyond its bytes is given back when it is more than an eighth of them and more than a
// kibibyte: a guess a little too large stays, one far too large costs no memory.
void GiveBackRoom(std::vector<uint8_t>& v) {
    if (v.capacity() - v.size() > std::max<size_t>(v.size() / 8, 1024)) v.shrink_to_fit();
}

} // namespace

ObjectRun::ObjectRun(GraphicRecord* g, int64_t objects, int64_t streamBytes) {
    if (!g || gRunOwner || !RunFits(g)) return;
    GraphicReserve(g, objects, streamBytes);
    record_ = gRunOwner = g;
    gRun = RunState{};
    Resume();
}

ObjectRun::~ObjectRun() {
    if (!record_) return;
    Pause();
    gRunOwner = nullptr;
    GiveBackRoom(record_->stream->bytes);
    GiveBackRoom(record_->objects->bytes);
}

void ObjectRun::Stop() {
    GraphicRecord* g = record_;
    g->stream->bytes.resize(gRun.streamEnd);
    g->objects->bytes.resize(gRun.indexEnd);
    RunCountLayer(g);
    gRun.layerTaken = false;
    gRun.g = nullptr;
    going_ = false;
}

void ObjectRun::Go() {
    if (!RunFits(record_)) return;
    gRun.g = record_;
    gRun.streamEnd = record_->stream->bytes.size();
    gRun.indexEnd = record_->objects->bytes.size();
    going_ = true;
}

// Objects

namespace {

// The block (zeroed), the layer's use and the entry, each looked up once.
[[gnu::always_inline]] inline uint32_t NewObject(GraphicRecord* g, int32_t size, uint32_t status) {
    if (g && g == gRun.g && size >= 1) return RunNewObject(g, size, status);
    if (!g || !g->objects || !g->stream || size < 1) return 0;
    uint32_t offset = AddZeroedBlock(g->stream->bytes, size);
    if (offset < 1) return offset;
    if (GraphicLayer* layer = LayerRecord(g->layers, g->layer)) {
        layer->used += 1;
        status += uint32_t(uint8_t(g->layer)) << kStatusLayerShift;
    }
    // The new entry's words are stored straight into its room, which the growth zeroed (its bounds stay zero), not
    // gathered first and copied.
    int32_t entryOffset = 0;
    auto fill = [&](uint8_t* room) {
        StoreU32(room + offsetof(ObjectEntry, status), status);
        StoreU32(room + offsetof(ObjectEntry, offset), offset);
    };
    if (!AppendUsualEntry(g->objects->bytes, entryOffset, fill))
        ObjIndexAppend(g, ObjectEntry{status, offset, 0, 0, 0, 0});
    if (status & kStatusSelected) {
        g->selCount += 1;
        g->objKind = int16_t(status & 0xFFFF);
        g->selIndex = ObjIndexCount(g);
    }
    return offset;
}

} // namespace

// Flattened: the growth of the stream and the index is compiled in here rather than called, as readers and importers
// make their objects by the thousand.
[[gnu::flatten]] uint32_t ObjNew(GraphicRecord* g, int32_t size, uint32_t status) {
    return NewObject(g, size, status);
}

[[gnu::flatten]] uint8_t* ObjNewBlock(GraphicRecord* g, int32_t size, uint32_t status, uint32_t tag, uint32_t& offset) {
    offset = NewObject(g, size, status);
    // The block lies whole at the stream's end; a stream without its header holds no block.
    if (offset < kRecordArrayHeaderSize) return nullptr;
    uint8_t* block = DataBytes(g->stream) + offset;
    StoreU32(block, uint32_t(size));
    StoreU32(block + 4, tag);
    return block;
}

// Field slots of a canvas: deleting a label field frees a slot of its kind, undeleting takes it again.
void SymbolFieldRemoved(GraphicRecord* canvas, const ObjectEntry* entry) {
    uint32_t kind = ObjStatusKind(entry->status);
    if (!(canvas->kind & kGraphicCanvas) || !KindIsLabelField(kind)) return;
    uint8_t& slot = canvas->fieldSlots[kind - kKindFieldFirst];
    if (slot < 255) slot += 1;
}

void SymbolFieldPlaced(GraphicRecord* canvas, const ObjectEntry* entry) {
    uint32_t kind = ObjStatusKind(entry->status);
    if (!(canvas->kind & kGraphicCanvas) || !KindIsLabelField(kind)) return;
    uint8_t& slot = canvas->fieldSlots[kind - kKindFieldFirst];
    if (slot > 0) slot -= 1;
}

void ObjDelete(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry || (entry->status & kStatusDeleted)) return;
    if (entry->status & kFlagExtension) ObjReleaseExtensions(g, entry);
    entry->status = (entry->status & ~uint32_t(0x900000)) | kStatusDeleted;
    LayerRelease(g, ObjStatusLayer(entry->status));
    SymbolFieldRemoved(g, entry);
}

void ObjUndelete(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry || !(entry->status & kStatusDeleted)) return;
    if (entry->status & kFlagExtension) ObjRetainExtensions(g, entry);
    entry->status &= ~kStatusDeleted;
    LayerRetain(g, ObjStatusLayer(entry->status));
    SymbolFieldPlaced(g, entry);
}

// One pass over the index and one over the stream: the blocks of deleted objects are cut out, every block left moves
// down by the bytes cut before it and keeps its order, and the entries left keep theirs. A block a kept entry still
// points at stays; a block two deleted entries share is cut once.
void GraphicPurgeDeleted(GraphicRecord* g) {
    int32_t n = ObjIndexCount(g);
    if (n < 1) return;
    GraphicCensusForget(g);
    auto* entries = reinterpret_cast<ObjectEntry*>(DataBytes(g->objects) + kRecordArrayHeaderSize);
    std::vector<uint32_t> keptOffsets;
    std::vector<uint32_t> cutOffsets;
    for (int32_t i = 0; i < n; ++i)
        (entries[i].status & kStatusDeleted ? cutOffsets : keptOffsets).push_back(entries[i].offset);
    if (cutOffsets.empty()) return;
    std::sort(keptOffsets.begin(), keptOffsets.end());
    std::sort(cutOffsets.begin(), cutOffsets.end());

    // The blocks to cut, in stream order and without overlaps: {offset, size}.
    std::vector<std::pair<uint32_t, uint32_t>> cuts;
    uint64_t cutEnd = 0;
    for (uint32_t offset : cutOffsets) {
        if (offset < cutEnd || !BlockExists(g, offset)) continue; // a repeat, inside a cut block, or no block
        if (std::binary_search(keptOffsets.begin(), keptOffsets.end(), offset)) continue;
        uint32_t size = LoadU32(DataBytes(g->stream) + offset);
        cuts.emplace_back(offset, size);
        cutEnd = uint64_t(offset) + size;
    }

    // The stream: the bytes between the cut blocks move down in one sweep.
    if (!cuts.empty()) {
        uint8_t* base = DataBytes(g->stream);
        size_t length = DataLength(g->stream);
        size_t write = cuts.front().first;
        for (size_t k = 0; k < cuts.size(); ++k) {
            size_t from = size_t(cuts[k].first) + cuts[k].second;
            size_t to = k + 1 < cuts.size() ? cuts[k + 1].first : length;
            std::memmove(base + write, base + from, to - from);
            write += to - from;
        }
        DataSetLength(g->stream, write);
        RecordArraySetCount(g->stream, RecordArrayCount(g->stream) - int32_t(cuts.size()));
    }

    // The index: kept entries move up over the deleted ones, each offset less the bytes cut before its block.
    std::vector<uint32_t> cutBefore(cuts.size() + 1, 0); // bytes cut before the k-th cut block
    for (size_t k = 0; k < cuts.size(); ++k)
        cutBefore[k + 1] = cutBefore[k] + cuts[k].second;
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        ObjectEntry e = entries[i];
        if (e.status & kStatusDeleted) continue;
        auto after = std::lower_bound(cuts.begin(), cuts.end(), e.offset,
                                      [](const std::pair<uint32_t, uint32_t>& c, uint32_t o) { return c.first < o; });
        e.offset -= cutBefore[size_t(after - cuts.begin())];
        entries[kept++] = e;
    }
    // Bytes the buffer holds beyond the counted entries stay behind the entries left.
    size_t indexLength = DataLength(g->objects);
    size_t countedEnd = kRecordArrayHeaderSize + size_t(n) * kEntrySize;
    uint8_t* indexBase = DataBytes(g->objects);
    size_t keptEnd = kRecordArrayHeaderSize + size_t(kept) * kEntrySize;
    std::memmove(indexBase + keptEnd, indexBase + countedEnd, indexLength - countedEnd);
    DataSetLength(g->objects, indexLength - (countedEnd - keptEnd));
    RecordArraySetCount(g->objects, RecordArrayCount(g->objects) - (n - kept));
}

void GraphicCompact(GraphicRecord* g) {
    if (!g) return;
    GraphicDropDeletedLayers(g);
    GraphicPurgeDeleted(g);
    GraphicExtFreeUnused(g->extensions);
    if (g->undo && DataLength(g->undo) > kRecordArrayHeaderSize) RecordArrayReset(g->undo, 0);
}

int32_t ObjBoundsMeetPage(const GraphicRecord* g, const ObjectEntry* entry) {
    if (!g || !entry) return 0;
    const FloatRect& p = g->page;
    if (entry->left > p.x + p.w || entry->top > p.y + p.h || p.y > entry->bottom || p.x > entry->right) return 0;
    return 1;
}

void GraphicRemoveOutside(GraphicRecord* g) {
    if (!g) return;
    GraphicExtClearUses(g->extensions);
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e->status & kStatusDeleted) continue;
        if (!ObjBoundsMeetPage(g, e)) {
            LayerRelease(g, ObjStatusLayer(e->status));
            e->status = ObjStatusKind(e->status) | kStatusDeleted;
            GraphicRemovedObjectCount += 1;
        } else if (ObjStatusKind(e->status) == kKindSymb || ObjStatusKind(e->status) == kKindPict) {
            ObjCountExtensions(g, e);
        }
    }
}

// Texts inside blocks

static uint8_t* StreamAt(GraphicRecord* g, uint32_t offset, int64_t need) {
    if (!g || !g->stream || offset < kRecordArrayHeaderSize || int64_t(offset) + need > StreamLength(g)) return nullptr;
    return DataBytes(g->stream) + offset;
}

int32_t StreamReplaceCountedText(GraphicRecord* g, uint32_t textOffset, const void* bytes, int32_t length) {
    uint8_t* text = StreamAt(g, textOffset, 0);
    if (!text || textOffset < 2 || length < 0 || length > 32767) return 0;
    int32_t oldLength = LoadI16(text - 2);
    if (oldLength < 0) oldLength = 0;
    int32_t oldSpace = RoundUp4(oldLength);
    if (!StreamAt(g, textOffset, oldSpace)) return 0;
    int32_t newSpace = RoundUp4(length);
    std::vector<uint8_t> padded(size_t(newSpace), 0);
    if (length && bytes) std::memcpy(padded.data(), bytes, size_t(length));
    int32_t change = DataReplaceRange(g->stream, int32_t(textOffset), oldSpace, padded.data(), newSpace);
    StoreI16(DataBytes(g->stream) + textOffset - 2, int16_t(length));
    return change;
}

int32_t StreamReplaceString(GraphicRecord* g, uint32_t offset, const ShortString& s) {
    uint8_t* at = StreamAt(g, offset, 1);
    if (!at) return 0;
    int32_t oldSpace = RoundUp4(at[0] + 1);
    if (!StreamAt(g, offset, oldSpace)) return 0;
    int32_t newSpace = RoundUp4(s.length + 1);
    uint8_t padded[256] = {};
    padded[0] = s.length;
    std::memcpy(padded + 1, s.text, s.length);
    return DataReplaceRange(g->stream, int32_t(offset), oldSpace, padded, newSpace);
}

// Adds a change of an item's space to the item's and the block's size words and moves the later blocks.
static void GrowItemAndBlock(GraphicRecord* g, uint32_t blockOffset, uint32_t itemOffset, int32_t change) {
    if (change == 0) return;
    uint8_t* base = DataBytes(g->stream);
    StoreU16(base + itemOffset + 2, uint16_t(LoadU16(base + itemOffset + 2) + change));
    StoreU32(base + blockOffset, uint32_t(int64_t(LoadU32(base + blockOffset)) + change));
    ObjShiftOffsets(g, blockOffset, change);
}

void ObjSetTextData(GraphicRecord* g, uint32_t blockOffset, const void* text, int32_t length) {
    uint32_t item = ObjFirstMainItemOffset(g, blockOffset);
    if (!item) return;
    constexpr auto kHead = int32_t(sizeof(TextItemHead));
    uint8_t* p = DataBytes(g->stream) + item;
    int32_t oldLength = ItemI16(p, offsetof(TextItemHead, length));
    auto size = int32_t(ItemSize(p));
    if (size < kHead || oldLength < 0 || kHead + RoundUp4(oldLength) > size)
        return; // the stored length does not fit its item: leave the block alone
    if (kHead + RoundUp4(length) > 0xFFFC) length = 0xFFFC - kHead;
    int32_t change = StreamReplaceCountedText(g, item + kHead, text, length);
    GrowItemAndBlock(g, blockOffset, item, change);
}

void ObjSetItemString(GraphicRecord* g, uint32_t blockOffset, const ShortString& s) {
    uint32_t item = ObjFirstMainItemOffset(g, blockOffset);
    if (!item) return;
    // The label field's short string follows its head, padded to a multiple of four.
    constexpr auto kHead = int32_t(sizeof(FieldItemHead));
    uint8_t* p = DataBytes(g->stream) + item;
    auto size = int32_t(ItemSize(p));
    if (size < kHead + 4 || kHead + RoundUp4(p[kHead] + 1) > size) return;
    int32_t change = StreamReplaceString(g, item + kHead, s);
    GrowItemAndBlock(g, blockOffset, item, change);
}

void ObjClearItemString(GraphicRecord* g, uint32_t blockOffset) {
    ObjSetItemString(g, blockOffset, ShortString{});
}

void ObjColnGetTitle(ShortString& out, const uint8_t* columnItem) {
    out.length = 0;
    if (!columnItem) return;
    if (ItemI16(columnItem, offsetof(ColumnItemHead, titleLength)) < 0) return;
    int32_t length = ItemCountedLength(columnItem, offsetof(ColumnItemHead, titleLength), sizeof(ColumnItemHead));
    out = ShortStringFrom(std::string_view(reinterpret_cast<const char*>(columnItem + sizeof(ColumnItemHead)),
                                           size_t(std::min(length, 255))));
}

void ObjColnSetTitle(GraphicRecord* g, ObjectEntry* entry, uint8_t* columnItem, const void* text, int32_t length) {
    if (!g || !entry || !columnItem) return;
    uint32_t blockOffset = entry->offset;
    uint8_t* block = ObjGetBlock(g, blockOffset);
    constexpr auto kHead = int32_t(sizeof(ColumnItemHead));
    if (!block || columnItem < block + 8 || columnItem + kHead > block + LoadU32(block)) return;
    auto item = uint32_t(columnItem - DataBytes(g->stream));
    int32_t oldLength = ItemI16(columnItem, offsetof(ColumnItemHead, titleLength));
    auto size = int32_t(ItemSize(columnItem));
    if (size < kHead || oldLength < 0 || kHead + RoundUp4(oldLength) > size) return;
    int32_t change = StreamReplaceCountedText(g, item + kHead, text, length);
    GrowItemAndBlock(g, blockOffset, item, change);
}
