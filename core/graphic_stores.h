// Layers with their names, the style store of named dashes, hatch patterns and gradients, and the undo store of a
// drawing record.
#pragma once

#include <cstdint>
#include <functional>

#include "core/graphic_record.h"
#include "core/short_string.h"
#include "core/status.h"

// Layer record; layer i (0-based) is record i + 1 of the layer table.
struct GraphicLayer {
    uint32_t bits;   // kLayerDXF, kLayerShow, kLayerPlot, kLayerDeleted
    uint32_t used;   // number of live objects on the layer
    int16_t flags;   // DXF layer: standard flags
    int16_t color;   // DXF layer: colour number
    int16_t lType;   // DXF layer: line type
    int16_t lsize;   // DXF layer: line weight
    uint32_t offset; // byte offset of the layer's name in the name table, 0 none
};
static_assert(sizeof(GraphicLayer) == 20);

constexpr uint32_t kLayerDXF = 0x4;
constexpr uint32_t kLayerShow = 0x100;
constexpr uint32_t kLayerPlot = 0x200;
constexpr uint32_t kLayerDeleted = 0x8000;

void GraphicCreateLayers(GraphicRecord* g);
// Whether the record holds a layer table, made or not yet made (then it has no layers).
bool GraphicHasLayers(const GraphicRecord* g);
// The layer table to write into, made now when the record holds it but has not made it yet; none when the record
// holds none. GraphicStylesToWrite and GraphicUndoToWrite do the same for the style and undo stores.
RecordArray* GraphicLayersToWrite(GraphicRecord* g);
// With a layer table: appends layer 0, shown and plotted, named by the list text for layer 0, and makes it current.
void GraphicAddDefaultLayer(GraphicRecord* g);
void GraphicDisposeLayers(GraphicRecord* g);
inline GraphicLayer* LayerRecord(RecordArray* table, int32_t i) {
    return RecordArrayAtAs<GraphicLayer>(table, i + 1);
}
int32_t LayerCount(const GraphicRecord* g);
int32_t LayerAdd(GraphicRecord* g, const GraphicLayer& layer, const ShortString& name);
void LayerRemove(GraphicRecord* g, int32_t n, uint32_t nameOffset);
void LayerShiftNameOffsets(GraphicRecord* g, uint32_t offset, int32_t change);
int32_t LayerCountLive(GraphicRecord* g);
inline constexpr auto& LayerCountVisible = LayerCountLive;
int32_t LayerLiveToIndex(GraphicRecord* g, int32_t n);
inline constexpr auto& LayerIndexOfListed = LayerLiveToIndex;
int32_t LayerGetName(GraphicRecord* g, int32_t i, ShortString& out);
void LayerSetName(GraphicRecord* g, int32_t i, const ShortString& name);
int32_t LayerNameAtOffset(GraphicRecord* g, uint32_t offset, ShortString& out);
int32_t LayerNameEquals(GraphicRecord* g, uint32_t offset, const ShortString& name);
uint32_t LayerGetBits(GraphicRecord* g, int32_t i);
void LayerSetBits(GraphicRecord* g, int32_t i, uint32_t mask);
void LayerClearBits(GraphicRecord* g, int32_t i, uint32_t mask);
void LayerToggleBits(GraphicRecord* g, int32_t i, uint32_t mask);
void LayerShowAll(GraphicRecord* g);
inline constexpr auto& LayerShowAllBits = LayerShowAll;
int32_t LayerRetain(GraphicRecord* g, int32_t i);
void LayerRelease(GraphicRecord* g, int32_t i);
uint32_t LayerIsShown(GraphicRecord* g, int32_t i);
int32_t ObjIsEditable(const GraphicRecord* g, const struct ObjectEntry* entry);
// Removes every layer marked deleted. Objects on later layers keep their layer: their layer numbers, and the
// record's current layer, move down with the rows.
void GraphicDropDeletedLayers(GraphicRecord* g);

// Style store: variable-length records {u32 size, u32 tag, 32-byte name, body}.
struct StyleHead {
    uint32_t size;    // whole record, head included
    uint32_t tag;     // 'dash', 'patn' or 'grad'
    uint8_t name[32]; // short string of at most 31 bytes
};
static_assert(sizeof(StyleHead) == 40);

constexpr uint32_t kStyleDash = FourCC('d', 'a', 's', 'h');
constexpr uint32_t kStylePattern = FourCC('p', 'a', 't', 'n');
constexpr uint32_t kStyleGradient = FourCC('g', 'r', 'a', 'd');
constexpr int32_t kPatternBodySize = 32;
constexpr int32_t kGradientBodySize = 88;

// A dash: up to ten lengths in units of the line width, alternately drawn and skipped.
struct DashPattern {
    int32_t count; // number of lengths
    float period;  // sum of the lengths
    float lengths[10];
};
static_assert(sizeof(DashPattern) == 48);

void GraphicCreateStyles(GraphicRecord* g);
RecordArray* GraphicStylesToWrite(GraphicRecord* g);
void GraphicDisposeStyles(GraphicRecord* g);
void StyleReleasePattern(uint8_t* patternBody);
uint8_t* StyleRecordAt(RecordArray* store, int32_t n);
inline constexpr auto& StyleRecord = StyleRecordAt;
// Hands every whole style record to visit in store order, walking the store once (looking records up by number
// walks all those before each). Returns the record visit stopped at by returning true, else none.
uint8_t* StyleFind(RecordArray* store, const std::function<bool(uint8_t*)>& visit);
int32_t StyleCount(RecordArray* store, uint32_t tag);
int32_t GraphicStyleCount(GraphicRecord* g, uint32_t tag);
void StyleAddHead(RecordArray* store, const StyleHead& head);
void StyleAddBody(RecordArray* store, const void* bytes, int32_t n);
// Among the records of the tag, the position (from 1) of the first with the name; their count when none has it.
int32_t StyleCountUpTo(RecordArray* store, const ShortString& name, uint32_t tag);
// The first record of a name, of any tag or of one tag: the record (none when missing), its position (from 1)
// among every record and among the records of its own tag; when none has the name, the position is 0 and the
// ordinal the number of records of the tag asked for.
struct StyleFound {
    uint8_t* record = nullptr;
    int32_t position = 0;
    int32_t ordinal = 0;
};
StyleFound StyleFirstNamed(RecordArray* store, const ShortString& name, uint32_t tag, bool anyTag);
// A store whose records are only ever added at its end may be kept indexed by name from StyleKeepIndexed until
// StyleForgetIndexed (called before the store is let go): its look-ups by name then cost the same however many
// records it holds, where each would otherwise walk every record before the one it finds.
void StyleKeepIndexed(const RecordArray* store);
void StyleForgetIndexed(const RecordArray* store);
int32_t StyleGetBody(RecordArray* store, void* out, int32_t outSize, uint32_t tag, int32_t n);
int32_t StyleGetDash(RecordArray* store, DashPattern& out, int32_t n);
int32_t StyleGetPattern(RecordArray* store, uint8_t (&out)[kPatternBodySize], int32_t n);
int32_t StyleGetGradient(RecordArray* store, uint8_t (&out)[kGradientBodySize], int32_t n);
int32_t DashEqual(const DashPattern& a, const DashPattern& b);
int32_t StyleFindDash(GraphicRecord* g, const DashPattern& dash);
int32_t StyleAddDash(GraphicRecord* g, const DashPattern& dash);
int32_t StyleFindOrAddDash(GraphicRecord* g, const DashPattern& dash);

// Undo store: a record array of element size 8 holding the record's single undo step.
void GraphicCreateUndo(GraphicRecord* g);
GraphicUndo* GraphicUndoToWrite(GraphicRecord* g);
void GraphicDisposeUndo(GraphicRecord* g);
void GraphicReleaseEditText(GraphicRecord* g);
