// Object index and object stream of a drawing record: one 16-byte ObjectEntry per object in drawing order, and a
// stream of variable-length blocks {u32 size, u32 tag, items..., end item} that hold the geometry and attributes.
// Every walk is bounded by the block's size word and the stream's length, so a damaged block never leads a reader
// past the end of the stream.
#pragma once

#include <cstdint>

#include "core/graphic_record.h"
#include "core/status.h"

// Index entry.
struct ObjectEntry {
    uint32_t status; // ObjectStatus: kind, kind flags, marks, Selected, Locked, Deleted, layer
    uint32_t offset; // byte offset of the object's block in the object stream
    int16_t top;     // integer bounds in whole document units, rounded outward
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(sizeof(ObjectEntry) == 16);

// ObjectStatus bits.
constexpr uint32_t kStatusKindMask = 0xFF;
constexpr uint32_t kStatusKindFlags = 0xF00;
// Kind flags: bits 8 to 10 of the status repeat those of the main item's code; what each means depends on the kind.
constexpr uint32_t kFlagCubic = 0x100;     // objPath: cubic segments (two control points), else quadratic
constexpr uint32_t kFlagCircle = 0x200;    // objOval, objArc: a circle (width equals height)
constexpr uint32_t kFlagSmooth = 0x200;    // objPoly, objFree: one dash run over all segments; objPath: smooth
constexpr uint32_t kFlagArrows = 0x400;    // objLine, objCrve, objArc: arrow heads
constexpr uint32_t kFlagClosed = 0x400;    // objPoly, objFree, objPath: closed outline
constexpr uint32_t kFlagLink = 0x400;      // objText: the text is a link
constexpr uint32_t kFlagExtension = 0x800; // the object's items refer to extension records
constexpr uint32_t TraceMark = 0x1000;     // wire-trace mark
constexpr uint32_t kStatusMark2 = 0x2000;
constexpr uint32_t kStatusRelayout = 0x80000;
constexpr uint32_t kStatusSelected = 0x100000;
constexpr uint32_t kStatusLocked = 0x400000;
constexpr uint32_t kStatusDeleted = 0x800000;
constexpr int kStatusLayerShift = 24;

inline uint8_t ObjStatusKind(uint32_t status) {
    return uint8_t(status & kStatusKindMask);
}
inline int32_t ObjStatusLayer(uint32_t status) {
    return int32_t(status >> kStatusLayerShift);
}

// Item head: {u16 code, u16 size}; size counts the whole item and is a multiple of four.
struct ObjectItemHead {
    uint16_t code;
    uint16_t size;
};
static_assert(sizeof(ObjectItemHead) == 4);
// An item of an object block begins with its head.
using ObjectItem = ObjectItemHead;

// Block head.
struct ObjectBlockHead {
    uint32_t size; // whole block, this word included
    uint32_t tag;  // four-character code
};
static_assert(sizeof(ObjectBlockHead) == 8);
// An object's block in the object stream begins with its head; its items follow.
using ObjectBlock = ObjectBlockHead;

// Attribute and mark item codes.
enum ObjectItemCode : uint16_t {
    kItemEnd = 15,
    kItemRotate = 19,
    kItemRadius = 22,
    kItemLineStyle = 32,
    kItemLineKind = 33,
    kItemLineSize = 34,
    kItemLineColor = 36,
    kItemLineArrow = 38,
    kItemFillStyle = 48,
    kItemFillKind = 49,
    kItemFillColor = 52,
    kItemTextStyle = 64,
    kItemTextFont = 65,
    kItemTextSize = 66,
    kItemTextView = 67,
    kItemTextColor = 68,
    kItemSymRefPt = 98,
    kItemAnsRefPt = 99,
    kItemColumn = 102,
    kItemSymbolEnd = 123,
    kItemGroupEnd = 124,
    kItemAnsPnt = 355,
};

// Object kinds: the low byte of the main item code.
enum ObjectKind : uint8_t {
    kKindSymbolEnd = 123,
    kKindGroupEnd = 124,
    kKindBegGroup = 0x83,
    kKindBegSymbol = 0x84,
    kKindPnt = 0xA1,
    kKindLine = 0xA2,
    kKindCrve = 0xA3,
    kKindRect = 0xA4,
    kKindRRct = 0xA5,
    kKindOval = 0xA6,
    kKindArc = 0xA7,
    kKindPoly = 0xA8,
    kKindPath = 0xA9,
    kKindFree = 0xAA,
    kKindForm = 0xAB,
    kKindPict = 0xAC,
    kKindText = 0xAE,
    kKindSymb = 0xB1,
    kKindWork = 0xB2,
    kKindList = 0xB6,
    kKindFeld = 0xB8,
    kKindMemo = 0xB9,
    kKindLogo = 0xBA,
    kKindFieldFirst = 0xC0, // label fields 0xC1 to 0xCF
    kKindAns = 0xC5,        // connection label; also a bare connection point
    kKindFieldLast = 0xCF,
    kKindRail = 0xD1,
    kKindCond = 0xD2,
};

constexpr uint16_t kMainItemBit = 0x80;
inline bool ItemIsMain(uint16_t code) {
    return (code & kMainItemBit) != 0;
}
inline bool ItemRefersToExtension(uint16_t code) {
    return (code & 0x880) == 0x880;
}
inline bool KindIsLabelField(uint32_t kind) {
    return kind >= kKindFieldFirst && kind <= kKindFieldLast;
}
constexpr int32_t RoundUp4(int32_t n) {
    return (n + 3) & ~3;
}

// Object index.
void GraphicCreateIndex(GraphicRecord* g);
void GraphicDisposeIndex(GraphicRecord* g);
ObjectEntry* ObjIndexFirst(GraphicRecord* g);
int32_t ObjIndexCount(const GraphicRecord* g);
ObjectEntry* ObjIndexEntry(GraphicRecord* g, int32_t i);
// The unchecked lookup is the checked one: the check is one comparison, and dropping it would let a bad index read
// past the index.
inline constexpr auto& ObjIndexEntryUnchecked = ObjIndexEntry;
uint32_t ObjIndexOffset(GraphicRecord* g, int32_t i);
uint32_t ObjIndexLastOffset(GraphicRecord* g);
int32_t ObjIndexAppend(GraphicRecord* g, const ObjectEntry& entry);
int32_t ObjIndexOfEntry(GraphicRecord* g, const ObjectEntry* entry); // 1-based, 0 when not an entry of the index

// Object stream: header {u32 block count, u32 0}, blocks from offset 8.
void GraphicCreateStream(GraphicRecord* g);
void GraphicDisposeStream(GraphicRecord* g);
int32_t StreamBlockCount(const GraphicRecord* g);
// A block exists at offset when its head lies in the stream and its size word covers at least the head and stays
// inside the stream. Inline with ObjGetBlock: every walk over the objects looks their blocks up.
inline bool ObjBlockExists(const GraphicRecord* g, uint32_t offset) {
    int64_t length = g ? int64_t(DataLength(g->stream)) : 0;
    if (offset < kRecordArrayHeaderSize || int64_t(offset) + 8 > length) return false;
    uint32_t size = LoadU32(DataBytes(g->stream) + offset);
    return size >= 8 && int64_t(offset) + size <= length;
}
inline uint8_t* ObjGetBlock(GraphicRecord* g, uint32_t offset) { // none unless a whole block lies there
    return ObjBlockExists(g, offset) ? DataBytes(g->stream) + offset : nullptr;
}
// Pointer to n bytes of the stream at offset, none unless they lie inside it (a block being written has no size yet).
uint8_t* StreamPtr(GraphicRecord* g, uint32_t offset, int32_t n);
uint32_t ObjBlockSize(GraphicRecord* g, uint32_t offset);
uint32_t ObjBlockTag(GraphicRecord* g, uint32_t offset);
uint32_t ObjOffsetOfPointer(const GraphicRecord* g, const void* pointer);
uint8_t* ObjFindMainItem(GraphicRecord* g, uint32_t offset);
uint32_t ObjFirstMainItemOffset(GraphicRecord* g, uint32_t offset);
// The stream offset of the block's first main item (the first item whose code has bit 0x80), the block's first item
// included; 0 when it has none.
uint32_t ObjMainItemOffset(GraphicRecord* g, uint32_t offset);
uint32_t StreamAddBlock(GraphicRecord* g, int32_t size);
inline constexpr auto& GraphicStreamGrow = StreamAddBlock;
// Room for that many more index entries and stream bytes, so that readers that know what comes add their objects
// without moving the index and the stream again and again.
void GraphicReserve(GraphicRecord* g, int64_t objects, int64_t streamBytes);

// A run of objects made one after the other, as a page's reader makes its plain objects: the stream and the index take
// zeroed room in large steps rather than a growth per object, each object's block and entry are written into that room,
// and the uses of the current layer are added up and counted on the layer when the run stops. While a run goes, the
// stream and the index hold that room past the last object, so nothing but the object constructors (through ObjNew and
// ObjNewBlock) may look at them or change them: Pause cuts the room off and stops the run (the record is then exactly
// as the constructors alone would have left it), Resume lets it go on. The run starts with room reserved for about that
// many more objects and stream bytes (as GraphicReserve); when it ends it is paused and gives back reserved room it
// did not take when that is more than a little. One run goes at a time: a run begun while another stands does
// nothing, and neither does a run on a record whose index or stream is not of the usual form.
class ObjectRun {
public:
    ObjectRun(GraphicRecord* g, int64_t objects, int64_t streamBytes);
    ~ObjectRun();
    ObjectRun(const ObjectRun&) = delete;
    ObjectRun& operator=(const ObjectRun&) = delete;
    // Inline: a reader resumes the run before each object it may make in it.
    void Pause() {
        if (going_) Stop();
    }
    void Resume() {
        if (record_ && !going_) Go();
    }

private:
    void Stop();
    void Go();
    GraphicRecord* record_ = nullptr; // none when the run does nothing
    bool going_ = false;
};
int32_t StreamGrow(GraphicRecord* g, int32_t n);
int32_t StreamShrink(GraphicRecord* g, int32_t n);
uint32_t ObjDuplicateBlock(GraphicRecord* g, uint32_t offset);
int32_t ObjReplaceBlock(GraphicRecord* g, uint32_t offset, const void* bytes, int32_t newSize);
void ObjShiftOffsets(GraphicRecord* g, uint32_t offset, int32_t change);

// Walking the items of a block, bounded by the block. Returns the item after item, or none at the end item,
// at the end of the block or at an item whose size is not a positive multiple of four inside the block.
uint8_t* ObjItemFirst(GraphicRecord* g, uint32_t blockOffset);
inline constexpr auto& ObjGetItems = ObjItemFirst;
uint8_t* ObjItemNext(GraphicRecord* g, uint32_t blockOffset, uint8_t* item);
// The same walk over a block already looked up with ObjGetBlock, for walks that look it up once.
uint8_t* ObjBlockItemFirst(uint8_t* block);
uint8_t* ObjBlockItemNext(uint8_t* block, uint8_t* item);

// Objects.
uint32_t ObjNew(GraphicRecord* g, int32_t size, uint32_t status);
// ObjNew, then the new block's size and tag written: returns the block (its head written, its items zero) and its
// offset, or none (offset as ObjNew returned it) when no block was made.
uint8_t* ObjNewBlock(GraphicRecord* g, int32_t size, uint32_t status, uint32_t tag, uint32_t& offset);
void ObjDelete(GraphicRecord* g, ObjectEntry* entry);
void ObjUndelete(GraphicRecord* g, ObjectEntry* entry);
// A label field of a symbol editor's drawing deleted gives its kind's allowance one back; one undeleted takes one
// (never below 0). Nothing on a page or for other objects.
void SymbolFieldRemoved(GraphicRecord* canvas, const ObjectEntry* entry);
inline constexpr auto& CanvasFieldSlotFree = SymbolFieldRemoved;
void SymbolFieldPlaced(GraphicRecord* canvas, const ObjectEntry* entry);
inline constexpr auto& CanvasFieldSlotUse = SymbolFieldPlaced;
void GraphicPurgeDeleted(GraphicRecord* g);
void GraphicCompact(GraphicRecord* g);
void GraphicRemoveOutside(GraphicRecord* g);
int32_t ObjBoundsMeetPage(const GraphicRecord* g, const ObjectEntry* entry);
extern int32_t GraphicRemovedObjectCount; // objects removed by GraphicRemoveOutside, program-wide

// Texts inside a block; each fixes the item's and the block's size and moves the later blocks.
void ObjSetTextData(GraphicRecord* g, uint32_t blockOffset, const void* text, int32_t length);
void ObjSetItemString(GraphicRecord* g, uint32_t blockOffset, const ShortString& s);
void ObjClearItemString(GraphicRecord* g, uint32_t blockOffset);
void ObjColnGetTitle(ShortString& out, const uint8_t* columnItem);
void ObjColnSetTitle(GraphicRecord* g, ObjectEntry* entry, uint8_t* columnItem, const void* text, int32_t length);
int32_t StreamReplaceCountedText(GraphicRecord* g, uint32_t textOffset, const void* bytes, int32_t length);
int32_t StreamReplaceString(GraphicRecord* g, uint32_t offset, const ShortString& s);
