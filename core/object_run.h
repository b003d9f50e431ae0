// The state of the run of objects that goes (see ObjectRun in core/object_store.h), for the object store and the
// constructors of the plain objects alone: a constructor that makes its object in the run that goes on its record
// writes the block and the entry straight into the run's room, with no call and no look-up of the stream's form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/system_helpers.h"

namespace object_run_detail {

// The run that goes: its record (none while no run goes or the run is paused), where its objects' blocks and entries
// end (the bytes after them up to the buffers' sizes are zero), and the current layer's uses not yet counted.
struct RunState {
    GraphicRecord* g = nullptr;
    size_t streamEnd = 0;
    size_t indexEnd = 0;
    bool layerTaken = false; // layer and layerExists hold the record's current layer
    int16_t layer = 0;
    bool layerExists = false;
    int32_t layerUses = 0;
};
extern RunState gRun;

// Zeroed room in steps of about 40 plain objects and of 32 entries: a step is zeroed at once, far cheaper than a
// growth per object, and a run paused and resumed often zeroes little that it then cuts off.
constexpr size_t kRunStreamStep = 2048;
constexpr size_t kRunIndexStep = 32 * sizeof(ObjectEntry);

// Room for `need` more bytes after `end`: a step more, or less where the buffer's reserve ends sooner, so that the
// bytes move only when the reserve is used up.
void RunRoom(std::vector<uint8_t>& v, size_t end, size_t need, size_t step);
// The layer's uses so far counted on it; then the record's current layer taken as the run's.
void RunCountLayer(GraphicRecord* g);
void RunTakeLayer(GraphicRecord* g);

// A new object's block (zeroed) and entry written into the run's room, as ObjNew makes them outside a run: the
// stream's and the index's counts, the layer's use and the selection. `size` is at least 1.
[[gnu::always_inline]] inline uint32_t RunNewObject(GraphicRecord* g, int32_t size, uint32_t status) {
    constexpr size_t kEntry = sizeof(ObjectEntry);
    std::vector<uint8_t>& s = g->stream->bytes;
    size_t at = gRun.streamEnd;
    if (s.size() - at < size_t(size)) RunRoom(s, at, size_t(size), kRunStreamStep);
    gRun.streamEnd = at + size_t(size);
    StoreI32(s.data(), LoadI32(s.data()) + 1);
    if (!gRun.layerTaken || g->layer != gRun.layer) RunTakeLayer(g);
    if (gRun.layerExists) {
        gRun.layerUses += 1;
        status += uint32_t(uint8_t(g->layer)) << kStatusLayerShift;
    }
    std::vector<uint8_t>& x = g->objects->bytes;
    size_t e = gRun.indexEnd;
    if (x.size() - e < kEntry) RunRoom(x, e, kEntry, kRunIndexStep);
    gRun.indexEnd = e + kEntry;
    StoreU32(x.data() + e + offsetof(ObjectEntry, status), status);
    StoreU32(x.data() + e + offsetof(ObjectEntry, offset), uint32_t(at));
    int32_t count = LoadI32(x.data()) + 1;
    StoreI32(x.data(), count);
    if (status & kStatusSelected) {
        g->selCount += 1;
        g->objKind = int16_t(status & 0xFFFF);
        g->selIndex = count;
    }
    return uint32_t(at);
}

// The block of a new object of `size` bytes (at least 8) with its size and tag written, made in the run that goes on
// g; none when no run goes on g, and the caller makes the block as ObjNewBlock makes it.
[[gnu::always_inline]] inline uint8_t* RunNewBlock(GraphicRecord* g, int32_t size, uint32_t status, uint32_t tag,
                                                   uint32_t& offset) {
    if (g != gRun.g || !g) return nullptr;
    offset = RunNewObject(g, size, status);
    uint8_t* block = g->stream->bytes.data() + offset;
    StoreU32(block, uint32_t(size));
    StoreU32(block + 4, tag);
    return block;
}

} // namespace object_run_detail
