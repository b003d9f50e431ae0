// Extension store of a drawing record: shared picture and stream data with use counts.
#include "core/graphic_extension.h"

#include <algorithm>
#include <vector>

#include "core/handle_registry.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "platform/image.h"
#include "platform/pdf.h"

// Keeps pictures and streams in one growing byte array of records, each a head followed by its
// data, and counts how many drawing items use each. Items refer to a record by its number, counted
// from 1, so a record freed in the middle leaves an empty head behind to keep later numbers valid,
// and ExtStoreAdd fills such gaps first. Retaining and releasing only change the count; the data
// goes when GraphicExtFree finds no use left. Clearing the counts and then counting every object
// rebuilds them. Adding or freeing can move the bytes, so record pointers must be fetched again
// afterwards.
static constexpr int32_t kHeadSize = sizeof(ExtensionHead);

RecordArray* ExtensionStoreCreate() {
    return RecordArrayCreate(kHeadSize, 0);
}

// Leaves an existing store untouched, so it can be called before every add.
void GraphicCreateExtensions(GraphicRecord* g) {
    if (g && !g->extensions) g->extensions = ExtensionStoreCreate();
}

// The decoded pictures the store's records hold are released.
static void ReleaseDecoded(RecordArray* store) {
    for (int32_t i = 1; i <= GraphicExtCount(store); ++i) {
        if (ExtensionHead* r = GraphicExtRecord(store, i)) {
            HandleRelease(r->decoded);
            // Zeroed so that a later pass over the same records cannot release the handle a second
            // time.
            r->decoded = 0;
        }
    }
}

// The decoded pictures go first, because their handles can only be found through the records of
// the store.
RecordArray* ExtensionStoreDispose(RecordArray* store) {
    ReleaseDecoded(store);
    return ReleaseRef(store);
}

void GraphicDisposeExtensions(GraphicRecord* g) {
    if (!g) return;
    // Same order as in ExtensionStoreDispose: handles before the store that lists them.
    ReleaseDecoded(g->extensions);
    g->extensions = GraphicReleaseStore(g, g->extensions, kMadeWithExtensions);
}

int32_t GraphicExtCount(const RecordArray* store) {
    return RecordArrayCount(store);
}

// Records whose place is not a whole word from the start cannot have been written by the store: every record size
// is a multiple of four.
int32_t GraphicExtOffset(const RecordArray* store, int32_t i) {
    int32_t offset = RecordArrayVarOffset(store, i);
    // Offset 0 means there is no such record. The head must fit before its size word may be read.
    if (!offset || (offset & 3) || size_t(offset) + kHeadSize > DataLength(store)) return 0;
    uint32_t size = LoadU32(DataBytes(store) + offset);
    // The size includes the head, so a smaller value is damaged, as is one reaching past the end.
    // Callers may therefore read size bytes from the offset returned.
    if (size < uint32_t(kHeadSize) || size_t(offset) + size > DataLength(store)) return 0;
    return offset;
}

// The pointer goes straight into the store's bytes and holds only until the next insert, append or
// delete.
ExtensionHead* GraphicExtRecord(RecordArray* store, int32_t i) {
    int32_t offset = GraphicExtOffset(store, i);
    return offset ? reinterpret_cast<ExtensionHead*>(DataBytes(store) + offset) : nullptr;
}

// Hands visit(i, record) each record that GraphicExtRecord(store, i) gives, in order, walking the store once (finding
// record i by its number walks every record before it, so that a loop over the records by number grows with the
// square of their count, and an add that looks through them with the cube); visit returns true to stop there.
// Returns the number of the record stopped at, 0 when none.
template <class Visit> static int32_t ExtWalk(RecordArray* store, Visit visit) {
    int32_t count = GraphicExtCount(store);
    // 64-bit, so that adding an unsigned 32-bit size to the offset cannot overflow. It is read
    // once, so a visitor that changes the store's length must stop the walk.
    auto length = int64_t(DataLength(store));
    int64_t offset = kRecordArrayHeaderSize;
    for (int32_t i = 1; i <= count && offset + 4 <= length; ++i) {
        uint32_t size = LoadU32(DataBytes(store) + offset);
        // The same conditions as in GraphicExtOffset. A record that fails them is not visited but
        // still uses up its number.
        bool whole = !(offset & 3) && offset + kHeadSize <= length && size >= uint32_t(kHeadSize) &&
                     offset + int64_t(size) <= length;
        if (whole && visit(i, reinterpret_cast<ExtensionHead*>(DataBytes(store) + offset))) return i;
        // A size below 4 would not move past its own size word, and one beyond the end leaves
        // nothing to step to, so the walk ends.
        if (size < 4 || offset + int64_t(size) > length) break;
        offset += size;
    }
    return 0;
}

// Counts the zero padding too: data added with 5 bytes reports 8.
int32_t GraphicExtDataSize(RecordArray* store, int32_t i) {
    ExtensionHead* r = GraphicExtRecord(store, i);
    return r ? int32_t(r->size) - kHeadSize : 0;
}

uint8_t* GraphicExtData(RecordArray* store, int32_t i) {
    ExtensionHead* r = GraphicExtRecord(store, i);
    // A record with only a head, such as a freed one, has no data and gives null like a missing
    // record.
    if (!r || r->size <= uint32_t(kHeadSize)) return nullptr;
    return reinterpret_cast<uint8_t*>(r) + kHeadSize;
}

uint32_t GraphicExtStreamId(RecordArray* store, int32_t i) {
    uint8_t* data = GraphicExtData(store, i);
    // The id is the second word of the stream; 0 is returned when the data is too short to hold
    // it.
    return data && GraphicExtDataSize(store, i) >= 8 ? LoadU32(data + 4) : 0;
}

ShortString GraphicExtStreamName(RecordArray* store, int32_t i) {
    ShortString name;
    uint8_t* data = GraphicExtData(store, i);
    int32_t size = GraphicExtDataSize(store, i);
    // The name item follows the 32-byte stream header: {u16 4, u16 size, short string}.
    if (!data || size < 32 + 5 || LoadU16(data + 32) != 4) return name;
    // The stored item size is cut to the data actually present.
    int32_t itemSize = std::min<int32_t>(LoadU16(data + 34), size - 32);
    // The 5 bytes are the item's two fields and the length byte. An item of size 12 with length
    // byte 9 yields only 7 characters; a size below 5 turns negative and gives the empty name.
    int32_t length = std::min<int32_t>(data[36], itemSize - 5);
    if (length > 0) name = ShortStringFrom(std::string_view(reinterpret_cast<const char*>(data + 37), size_t(length)));
    return name;
}

FloatRect GraphicExtStreamBounds(RecordArray* store, int32_t i) {
    uint8_t* data = GraphicExtData(store, i);
    if (!data || GraphicExtDataSize(store, i) < 32) return {};
    return {LoadF32(data + 16), LoadF32(data + 20), LoadF32(data + 24), LoadF32(data + 28)};
}

// Returns the new count, but the number i itself when there is no such record, so the result does
// not show whether a record was found.
int32_t GraphicExtRetain(RecordArray* store, int32_t i) {
    ExtensionHead* r = GraphicExtRecord(store, i);
    if (!r) return i;
    // Stops at the largest 16-bit value instead of wrapping to a negative count, which
    // GraphicExtFree would take as unused.
    if (r->uses < INT16_MAX) r->uses += 1;
    return r->uses;
}

// The count may drop below zero, which still means unused. Nothing is removed here; that is left
// to GraphicExtFree.
int32_t GraphicExtRelease(RecordArray* store, int32_t i) {
    ExtensionHead* r = GraphicExtRecord(store, i);
    if (!r) return i;
    if (r->uses > INT16_MIN) r->uses -= 1;
    return r->uses;
}

int32_t GraphicExtCountUse(RecordArray* store, int32_t i) {
    return GraphicExtRetain(store, i);
}

// Until the objects have been counted again, each record looks unused, so GraphicExtFreeUnused
// must not run in between.
void GraphicExtClearUses(RecordArray* store) {
    ExtWalk(store, [](int32_t, ExtensionHead* r) {
        r->uses = 0;
        return false;
    });
}

// Matches the head that GraphicExtFree writes. A record with no data but a nonzero type is still
// taken.
static bool RecordIsFree(const ExtensionHead* r) {
    return r->size == uint32_t(kHeadSize) && r->type == 0;
}

// Data of a length that is not a multiple of four is padded with zero bytes, so that every record starts on a word.
int32_t ExtStoreAdd(RecordArray* store, const void* bytes, int32_t length, uint32_t type) {
    // A null pointer is accepted only with length 0, which adds a record consisting of its head
    // alone.
    if (!store || length < 0 || (length > 0 && !bytes)) return 0;
    std::vector<uint8_t> padded(size_t(RoundUp4(length)), 0);
    if (length > 0) std::memcpy(padded.data(), bytes, size_t(length));
    const uint8_t* data = padded.data();
    auto n = int32_t(padded.size());
    ExtensionHead head{uint32_t(n + kHeadSize), type, 1, 0, 0};
    int32_t offset = 0;
    // The first freed record is reused under its old number, so no other record is renumbered.
    if (int32_t i = ExtWalk(store, [&](int32_t, ExtensionHead* r) {
            if (!RecordIsFree(r)) return false;
            // An offset is kept rather than the pointer, since inserting the data may move the
            // bytes.
            offset = int32_t(reinterpret_cast<uint8_t*>(r) - DataBytes(store));
            return true;
        })) {
        std::memcpy(DataBytes(store) + offset, &head, kHeadSize);
        if (n >= 1) {
            int32_t behind = offset + kHeadSize;
            // A freed head in the middle needs its data inserted before the next record; at the
            // very end the data is appended.
            if (size_t(behind) < DataLength(store))
                DataInsertRange(store, behind, n, data);
            else
                DataAppendRange(store, data, n);
        }
        return i;
    }
    RecordArrayAppendBytes(store, &head, kHeadSize);
    if (n >= 1) DataAppendRange(store, data, n);
    // The record was appended as the last one, so the count is its number.
    return RecordArrayCount(store);
}

int32_t GraphicExtAdd(GraphicRecord* g, const void* data, int32_t n, uint32_t type) {
    return g ? ExtStoreAdd(g->extensions, data, n, type) : 0;
}

// Platform data is stored with its length rounded up to four, padded with zero bytes.
int32_t GraphicExtAddData(GraphicRecord* g, const DataBuffer* data, uint32_t type) {
    if (!g || !g->extensions || DataLength(data) == 0) return 0;
    // Padding a copy leaves the caller's buffer at its own length.
    std::vector<uint8_t> padded(data->bytes);
    padded.resize(size_t(RoundUp4(int32_t(padded.size()))), 0);
    return GraphicExtAdd(g, padded.data(), int32_t(padded.size()), type);
}

int32_t ExtStoreAddSharedStream(RecordArray* store, const void* stream, int32_t n) {
    // 16 bytes are needed to reach the two words compared below, at offsets 4 and 12.
    if (!store || !stream || n < 16) return 0;
    uint32_t id = LoadU32(static_cast<const uint8_t*>(stream) + 4);
    uint32_t stamp = LoadU32(static_cast<const uint8_t*>(stream) + 12);
    // A stream counts as already stored when both words agree; the rest of the data is not
    // compared.
    int32_t found = ExtWalk(store, [&](int32_t, ExtensionHead* r) {
        if (r->type != kExtStream || int32_t(r->size) - kHeadSize < 16) return false;
        const uint8_t* data = reinterpret_cast<const uint8_t*>(r) + kHeadSize;
        return LoadU32(data + 4) == id && LoadU32(data + 12) == stamp;
    });
    if (found) {
        // Each add of a stored stream takes one more use and needs its own release.
        GraphicExtRetain(store, found);
        return found;
    }
    return ExtStoreAdd(store, stream, n, kExtStream);
}

int32_t GraphicExtAddSharedStream(GraphicRecord* g, const void* stream, int32_t n) {
    return g ? ExtStoreAddSharedStream(g->extensions, stream, n) : 0;
}

int32_t GraphicExtAddStream(GraphicRecord* g, DataBuffer* stream) {
    if (!g || DataLength(stream) < 16) return 0;
    // Writes the buffer's length into the stream's first word, so the caller's data is changed
    // even if a stored copy is then shared.
    StoreU32(DataBytes(stream), uint32_t(DataLength(stream)));
    return GraphicExtAddSharedStream(g, DataBytes(stream), int32_t(DataLength(stream)));
}

// Always appends and never fills a freed place, so records copied in sequence keep their order.
// Type and use count come from the given head.
int32_t GraphicExtAppendRecord(RecordArray* store, const ExtensionHead& head, const void* data, int32_t n) {
    if (!store) return 0;
    n = std::max(n, 0);
    ExtensionHead h = head;
    // The size is worked out from n, whatever the given head says; 5 bytes of data are entered as
    // 8 plus the head.
    h.size = uint32_t(kHeadSize) + uint32_t(RoundUp4(n));
    // The handle belongs to the record the head came from; keeping it would release the same
    // picture twice.
    h.decoded = 0;
    RecordArrayAppendBytes(store, &h, kHeadSize);
    DataAppendRange(store, data, n);
    DataAppendRange(store, nullptr, RoundUp4(n) - n);
    return RecordArrayCount(store);
}

int32_t GraphicExtAppendStream(RecordArray* store, const ExtensionHead& head, const void* data, int32_t n) {
    ExtensionHead h = head;
    h.type = kExtStream;
    return GraphicExtAppendRecord(store, h, data, n);
}

// A record still in use is left alone. The return value is i in every case and does not tell
// whether anything was freed.
int32_t GraphicExtFree(RecordArray* store, int32_t i) {
    ExtensionHead* r = GraphicExtRecord(store, i);
    if (!r || r->uses > 0) return i;
    int32_t offset = GraphicExtOffset(store, i);
    if (r->size > uint32_t(kHeadSize)) {
        // Must come before the delete and the new head, which destroy the only copy of the handle.
        HandleRelease(r->decoded);
        DataDeleteRange(store, offset + kHeadSize, int32_t(r->size) - kHeadSize);
        // The empty head keeps the numbers of later records and is what RecordIsFree looks for.
        ExtensionHead freeHead{uint32_t(kHeadSize), 0, 0, 0, 0};
        std::memcpy(DataBytes(store) + offset, &freeHead, kHeadSize);
    }
    // Fetched again because the delete may have moved the bytes r pointed to.
    r = GraphicExtRecord(store, i);
    // Only the last record can vanish completely, since no later number depends on it.
    if (i == GraphicExtCount(store) && r->size == uint32_t(kHeadSize)) {
        DataSetLength(store, DataLength(store) - kHeadSize);
        RecordArraySetCount(store, i - 1);
    }
    return i;
}

void GraphicExtFreeUnused(RecordArray* store) {
    // Runs from the end so that a run of unused records there disappears entirely: with 4 and 5
    // unused, 5 is removed, which makes 4 the last and removable too. Counting upwards would leave
    // the empty head of 4.
    for (int32_t i = GraphicExtCount(store); i >= 1; --i)
        GraphicExtFree(store, i);
}

// Pictures, symbols and cabinet elements keep the index of their extension record at the same place.
constexpr size_t kExtensionIndexAt = offsetof(PictItem, extension);
// ForEachExtensionRef reads the index at one offset for all three item kinds, so moving the field
// in any of them has to fail the build.
static_assert(offsetof(SymbItem, extension) == kExtensionIndexAt && offsetof(WorkItem, ext) == kExtensionIndexAt);

// Calls op with the record index of every item of the object's block that refers to an extension record.
template <class Op> static void ForEachExtensionRef(GraphicRecord* g, const ObjectEntry* entry, Op op) {
    if (!g || !entry) return;
    for (uint8_t* item = ObjItemFirst(g, entry->offset); item; item = ObjItemNext(g, entry->offset, item))
        if (ItemRefersToExtension(ItemCode(item)) && ItemHas(item, kExtensionIndexAt, sizeof(uint32_t)))
            op(int32_t(ItemU32(item, kExtensionIndexAt)));
}

// Adds one use per referring item, so an object naming record 3 twice adds two.
// ObjReleaseExtensions takes back the same number as long as the items have not changed.
void ObjRetainExtensions(GraphicRecord* g, const ObjectEntry* entry) {
    ForEachExtensionRef(g, entry, [g](int32_t i) { GraphicExtRetain(g->extensions, i); });
}

void ObjReleaseExtensions(GraphicRecord* g, const ObjectEntry* entry) {
    ForEachExtensionRef(g, entry, [g](int32_t i) { GraphicExtRelease(g->extensions, i); });
}

// For rebuilding the counts after GraphicExtClearUses; on counts that are already right it would
// count the object twice.
void ObjCountExtensions(GraphicRecord* g, const ObjectEntry* entry) {
    ForEachExtensionRef(g, entry, [g](int32_t i) { GraphicExtCountUse(g->extensions, i); });
}

void ExtClearFrame(FloatRect& out) {
    out = {0, 0, 0, 0};
}

static uint32_t LoadBE32(const uint8_t* p) {
    // The top bytes are widened to unsigned before shifting, so a first byte of 128 or more cannot
    // run into a sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | p[2] << 8 | p[3];
}
static uint32_t LoadBE16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}

// Pixel size from a PNG file's header chunk.
static bool PngPixelSize(const uint8_t* data, int32_t n, float& w, float& h) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // 24 bytes cover the signature, the chunk's length and type, and the two 32-bit sizes read
    // below.
    if (n < 24 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    w = float(LoadBE32(data + 16));
    h = float(LoadBE32(data + 20));
    return true;
}

// Pixel size from a JPEG file's start-of-frame segment.
static bool JpegPixelSize(const uint8_t* data, int32_t n, float& w, float& h) {
    if (n < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    int32_t at = 2;
    while (at + 4 <= n) {
        if (data[at] != 0xFF) return false;
        uint8_t marker = data[at + 1];
        // Extra 0xFF bytes may stand before a marker as fill, so only one byte is skipped.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // These markers stand alone without a length field; reading one would take the next marker
        // for a length.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        int32_t length = int32_t(LoadBE16(data + at + 2));
        // C4, C8 and CC lie in the same range but do not start a frame: they are the Huffman
        // tables, a reserved code and the arithmetic coding conditions.
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > n) return false;
            // Height comes before width in the frame segment, after the marker, the length and one
            // byte of sample precision.
            h = float(LoadBE16(data + at + 5));
            w = float(LoadBE16(data + at + 7));
            return true;
        }
        // The length counts its own two bytes, so a smaller value is invalid.
        if (length < 2) return false;
        at += 2 + length;
    }
    return false;
}

// The record must be whole, since the size in its head is taken as the number of readable bytes.
// Data that cannot be read leaves an empty rect.
void ExtGetPictureSize(FloatRect& out, const uint8_t* record, float scale) {
    ExtClearFrame(out);
    if (!record) return;
    ExtensionHead head;
    std::memcpy(&head, record, kHeadSize);
    if (head.size < uint32_t(kHeadSize)) return;
    const uint8_t* data = record + kHeadSize;
    auto n = int32_t(head.size) - kHeadSize;
    float w = 0, h = 0;
    switch (head.type) {
    case kExtImage:
        if (n >= 16) {
            // Image sizes are used as stored; the scale applies to PNG, JPEG and PDF only.
            out.w = LoadI16(data + 12);
            out.h = LoadI16(data + 14);
        }
        break;
    case kExtPng:
        if (PngPixelSize(data, n, w, h)) out.w = w * scale, out.h = h * scale;
        break;
    case kExtJpeg:
        if (JpegPixelSize(data, n, w, h)) out.w = w * scale, out.h = h * scale;
        break;
    case kExtPdf:
        // The size is the media box of the first page. The page is used only before its document
        // is released.
        if (PdfDoc* doc = PdfDocCreateWithData(data, size_t(n))) {
            if (PdfPage* page = PdfDocGetPage(doc, 1)) {
                PdfRect box = PdfPageGetBoxRect(page, PdfBox::Media);
                out.w = float(box.width) * scale;
                out.h = float(box.height) * scale;
            }
            PdfDocRelease(doc);
        }
        break;
    case kExtStream:
        // A stream gives its full bounds, origin included, without scaling; the other kinds leave
        // x and y at 0.
        if (n >= 32) out = {LoadF32(data + 16), LoadF32(data + 20), LoadF32(data + 24), LoadF32(data + 28)};
        break;
    default:
        break;
    }
}

void GraphicExtPictureSize(FloatRect& out, GraphicRecord* g, int32_t i) {
    ExtClearFrame(out);
    if (!g) return;
    // A resolution of 72 leaves sizes unchanged, and 144 makes a PNG of 100 pixels 200 wide. A
    // missing record arrives as null and gives the empty rect.
    ExtGetPictureSize(out, reinterpret_cast<const uint8_t*>(GraphicExtRecord(g->extensions, i)), g->res / 72.0f);
}
