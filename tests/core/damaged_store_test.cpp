// Stores filled with damaged bytes, as a broken file could leave them: every operation stays inside its buffers.
// Run under the sanitizer build, any read or write past a buffer's end fails the test.
#include <gtest/gtest.h>

#include <random>

#include "core/attribute_items.h"
#include "core/graphic_extension.h"
#include "core/graphic_stores.h"
#include "core/object_store.h"
#include "support/graphic_handle.h"

namespace {

// Sets the buffer to the given length and fills it from byte 8 on. The first 8 bytes are left to
// the caller, who stores the count there. Plausible filling keeps three bytes of each four within
// 0 to 2.
void FillRandom(DataBuffer* b, size_t length, std::mt19937& rng, bool plausible) {
    DataSetLength(b, length);
    for (size_t k = 8; k < length; ++k) {
        uint32_t r = rng();
        // Mostly small numbers, so that walks go some way before they meet the damage.
        b->bytes[k] = uint8_t(plausible && (k % 4) != 0 ? r % 3 : r);
    }
    // Overwrites scattered words, 4 to 20 bytes apart, with multiples of 4 from 0 to 60. The bound
    // k + 4 keeps the last store inside the buffer.
    if (plausible) {
        for (size_t k = 8; k + 4 <= length; k += 4 * (1 + rng() % 5))
            StoreU32(b->bytes.data() + k, 4 * (rng() % 16));
    }
}

} // namespace

TEST(DamagedStores, EveryWalkStaysInsideItsBuffer) {
    // The fixed seed makes a failing round repeatable, and the trace names that round.
    std::mt19937 rng(20240613);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        TestGraphic t(3, round % 2 ? kGraphicCanvas : kGraphicPage);
        // Two rounds in three use plausible bytes and the third pure noise; together with the
        // alternating graphic type this gives six combinations.
        bool plausible = round % 3 != 0;
        FillRandom(t.g->stream, 8 + rng() % 400, rng, plausible);
        StoreU32(DataBytes(t.g->stream), rng() % 50);
        size_t entries = rng() % 12;
        DataSetLength(t.g->objects, 8 + 16 * entries);
        // The stored count may exceed the entries present by up to 2: with 5 entries the buffer
        // has 88 bytes while the header can claim 7.
        StoreI32(DataBytes(t.g->objects), int32_t(entries + rng() % 3));
        for (size_t e = 0; e < entries; ++e) {
            uint8_t* p = DataBytes(t.g->objects) + 8 + 16 * e;
            StoreU32(p, rng());
            // Plausible offsets run from 8 to 244, so they can also point past the end of a short
            // stream.
            StoreU32(p + 4, plausible ? 8 + 4 * (rng() % 60) : rng());
        }
        FillRandom(t.g->extensions, 8 + rng() % 200, rng, plausible);
        StoreI32(DataBytes(t.g->extensions), int32_t(rng() % 8));
        FillRandom(t.g->styles, 8 + rng() % 200, rng, plausible);
        StoreI32(DataBytes(t.g->styles), int32_t(rng() % 8));

        // Entries are numbered from 1, and the walk goes one past the count to try an index that
        // should have no entry.
        for (int32_t i = 1; i <= ObjIndexCount(t.g) + 1; ++i) {
            ObjectEntry* e = ObjIndexEntry(t.g, i);
            if (!e) continue;
            // The offset is copied and the entry looked up again for the deletion, so nothing
            // relies on the pointer after the setters have changed the stores.
            uint32_t at = e->offset;
            for (uint8_t* item = ObjItemFirst(t.g, at); item; item = ObjItemNext(t.g, at, item)) {
                PenApplyAttribute(item);
                StreamApplyAttribute(item, 0);
            }
            ObjFindMainItem(t.g, at);
            ObjSetTextData(t.g, at, "text", 4);
            ObjSetItemString(t.g, at, ShortStringFrom("abc"));
            ObjDelete(t.g, ObjIndexEntry(t.g, i));
        }
        // The counts stored above are at most 7, so number 8 asks for a record beyond them.
        for (int32_t i = 1; i <= 8; ++i) {
            FloatRect r;
            ExtGetPictureSize(r, reinterpret_cast<uint8_t*>(GraphicExtRecord(t.g->extensions, i)), 1.0f);
            GraphicExtStreamName(t.g->extensions, i);
            DashPattern d;
            StyleGetDash(t.g->styles, d, i);
        }
        GraphicRemoveOutside(t.g);
        GraphicCompact(t.g);
        // The one explicit check: after compaction the index must hold as many 16-byte entries as
        // its header claims. The other calls are judged by the sanitizer.
        EXPECT_LE(size_t(8 + 16 * ObjIndexCount(t.g)), DataLength(t.g->objects));
    }
}
