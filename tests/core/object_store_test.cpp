// Object index and object stream: making, finding, deleting by mark, purging, and texts inside blocks.
#include "core/object_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/graphic_extension.h"
#include "core/graphic_stores.h"
#include "support/graphic_handle.h"

namespace {

// A block of the given tag holding one main item of kind code with payload words, then the end item.
uint32_t MakeObject(GraphicRecord* g, uint32_t status, uint32_t tag, std::vector<uint32_t> payload = {}) {
    // An item is a 4-byte head plus its payload words. The block adds 8 bytes of its own head
    // before it and a 4-byte end item after it, so one payload word gives 8 + 8 + 4 = 20 bytes.
    int32_t itemSize = 4 + 4 * int32_t(payload.size());
    int32_t size = 8 + itemSize + 4;
    uint32_t at = ObjNew(g, size, status);
    // An offset of 0 means no object was made. It is passed on so that a test can check for it.
    if (!at) return 0;
    uint8_t* b = StreamPtr(g, at, size);
    StoreU32(b, uint32_t(size));
    StoreU32(b + 4, tag);
    // The low 16 bits of the status become the item's code, so 0x1000A4 gives 0xA4 and the index
    // entry and the main item agree on the kind.
    StoreU16(b + 8, uint16_t(status & 0xFFFF));
    StoreU16(b + 10, uint16_t(itemSize));
    for (size_t k = 0; k < payload.size(); ++k)
        StoreU32(b + 12 + 4 * k, payload[k]);
    // The end item directly follows the main item. The walks over a block's items rely on it to
    // stop.
    StoreU16(b + 8 + itemSize, kItemEnd);
    StoreU16(b + 10 + itemSize, 4);
    return at;
}

} // namespace

// The kind comes from the low bits of the status, the layer goes into its top byte, and the bit
// 0x100000 marks the object as selected.
TEST(ObjectStore, NewObjectTakesTheCurrentLayerAndComesSelected) {
    TestGraphic t(3);
    t.g->layer = 2;
    uint32_t at = MakeObject(t.g, 0x1000A4, FourCC("rect"));
    // The stream begins with 8 bytes of its own, so the first block lands at offset 8. No block
    // can have offset 0, which leaves 0 free to mean failure.
    ASSERT_EQ(at, 8u);
    ObjectEntry* e = ObjIndexEntry(t.g, 1);
    // Layer 2 in the top byte, the selected bit 0x100000 and kind 0xA4 add up to 0x021000A4.
    EXPECT_EQ(e->status, 0x021000A4u);
    EXPECT_EQ(e->offset, at);
    EXPECT_EQ(t.g->selCount, 1);
    EXPECT_EQ(t.g->selIndex, 1);
    EXPECT_EQ(t.g->objKind, 0xA4);
    EXPECT_EQ(LayerRecord(t.g->layers, 2)->used, 1u);
    EXPECT_EQ(StreamBlockCount(t.g), 1);
}

TEST(ObjectStore, LayerBeyondTheTableGivesLayerZeroAndCountsNothing) {
    TestGraphic t(2);
    t.g->layer = 5;
    MakeObject(t.g, 0xA4, FourCC("rect"));
    EXPECT_EQ(ObjIndexEntry(t.g, 1)->status, 0xA4u);
    // The object carries layer 0 in its status, yet that layer's use count must not rise, as
    // nothing was found to count on.
    EXPECT_EQ(LayerRecord(t.g->layers, 0)->used, 0u);
    EXPECT_EQ(LayerRecord(t.g->layers, 1)->used, 0u);
    // The status was given without the bit 0x100000, so the new object is not added to the
    // selection.
    EXPECT_EQ(t.g->selCount, 0);
}

TEST(ObjectStore, DeleteAndUndeleteMarkAndCountLayerUses) {
    TestGraphic t(2);
    t.g->layer = 1;
    MakeObject(t.g, 0x1000A4, FourCC("rect"));
    ObjectEntry* e = ObjIndexEntry(t.g, 1);
    ObjDelete(t.g, e);
    EXPECT_EQ(e->status, 0x018000A4u) << "Selected cleared, Deleted set";
    EXPECT_EQ(LayerRecord(t.g->layers, 1)->used, 0u);
    ObjDelete(t.g, e); // already deleted: no second release
    EXPECT_EQ(LayerRecord(t.g->layers, 1)->used, 0u);
    ObjUndelete(t.g, e);
    // Undeleting clears the deleted bit 0x800000 but does not bring the selection back, so just
    // layer 1 and the kind remain.
    EXPECT_EQ(e->status, 0x010000A4u);
    EXPECT_EQ(LayerRecord(t.g->layers, 1)->used, 1u);

    // The count is 1 after the undelete. The first release takes it to 0 and the second must leave
    // it there, not wrap around.
    LayerRelease(t.g, 1);
    LayerRelease(t.g, 1);
    EXPECT_EQ(LayerRecord(t.g->layers, 1)->used, 0u) << "a use count does not go below 0";
}

TEST(ObjectStore, PurgeKeepsTheOffsetsOfLaterBlocks) {
    TestGraphic t(1);
    std::vector<uint32_t> marks = {11, 22, 33, 44, 55};
    // Block k holds k + 1 words, all equal to its mark, so the five blocks take 20, 24, 28, 32 and
    // 36 bytes. With different sizes a wrong shift cannot land on a block start by chance.
    for (size_t k = 0; k < marks.size(); ++k) // blocks of different sizes
        MakeObject(t.g, 0xA1, FourCC("pnt "), std::vector<uint32_t>(k + 1, marks[k]));
    ObjDelete(t.g, ObjIndexEntry(t.g, 2));
    // Deleting only marks an entry, so the numbering has not moved and 4 still means the fourth
    // object made.
    ObjDelete(t.g, ObjIndexEntry(t.g, 4));
    GraphicPurgeDeleted(t.g);
    ASSERT_EQ(ObjIndexCount(t.g), 3);
    EXPECT_EQ(StreamBlockCount(t.g), 3);
    std::vector<uint32_t> expected = {11, 33, 55};
    for (int32_t i = 1; i <= 3; ++i) {
        uint8_t* items = ObjGetItems(t.g, ObjIndexOffset(t.g, i));
        ASSERT_NE(items, nullptr);
        // The first payload word follows the 4-byte item head. Reading the right mark through the
        // index proves that the entry's offset was moved along with its block.
        EXPECT_EQ(LoadU32(items + 4), expected[size_t(i - 1)]) << "entry " << i;
    }
    // The stream holds exactly the three blocks that are left.
    uint32_t total = 8;
    for (int32_t i = 1; i <= 3; ++i)
        total += ObjBlockSize(t.g, ObjIndexOffset(t.g, i));
    // The blocks left take 20 + 28 + 36 bytes, which with the 8 bytes at the start makes 92.
    EXPECT_EQ(DataLength(t.g->stream), total);
}

// Purging keeps every block left byte for byte, in its stream order, with the index order of its entries, whatever
// order the index holds the blocks in.
TEST(ObjectStore, PurgeKeepsBlocksAndOrderForEveryLayout) {
    struct Case {
        const char* name;
        std::vector<int32_t> order;   // index order: which block (0-based, stream order) each entry points at
        std::vector<int32_t> deleted; // 1-based entries deleted
    };
    const std::vector<Case> cases = {
        {"first and last", {0, 1, 2, 3, 4, 5}, {1, 6}},
        {"every other", {0, 1, 2, 3, 4, 5}, {2, 4, 6}},
        {"all", {0, 1, 2, 3}, {1, 2, 3, 4}},
        {"index reversed", {5, 4, 3, 2, 1, 0}, {1, 3, 4}},
        {"index shuffled", {3, 0, 5, 1, 4, 2}, {2, 3, 6}},
        {"a deleted entry shares a kept block", {0, 1, 1, 2}, {2}},
        {"two deleted entries share a block", {0, 1, 1, 2}, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGraphic t(1);
        // One more than the highest block number used. The order {0, 1, 1, 2} has four entries but
        // only three blocks.
        int32_t blocks = *std::max_element(c.order.begin(), c.order.end()) + 1;
        std::vector<uint32_t> at;
        for (int32_t k = 0; k < blocks; ++k) // blocks of different sizes and contents
            at.push_back(MakeObject(t.g, 0xA1, FourCC("pnt "), std::vector<uint32_t>(size_t(k % 3 + 1), 100u + k)));
        // Each block made one entry of its own. Orders that share a block need further entries,
        // and all offsets are then set by the loop below.
        while (ObjIndexCount(t.g) < int32_t(c.order.size()))
            ObjIndexAppend(t.g, ObjectEntry{0xA1, 0, 0, 0, 0, 0});
        for (size_t i = 0; i < c.order.size(); ++i)
            ObjIndexEntry(t.g, int32_t(i) + 1)->offset = at[size_t(c.order[i])];
        for (int32_t i : c.deleted)
            ObjDelete(t.g, ObjIndexEntry(t.g, i));

        std::vector<int32_t> keptBlocks; // block of each kept entry, in index order
        // A block survives if at least one kept entry points at it. With {0, 1, 1, 2} and only
        // entry 2 deleted, entry 3 still holds block 1.
        std::vector<bool> blockKept(size_t(blocks), false);
        for (size_t i = 0; i < c.order.size(); ++i)
            if (std::find(c.deleted.begin(), c.deleted.end(), int32_t(i) + 1) == c.deleted.end()) {
                keptBlocks.push_back(c.order[i]);
                blockKept[size_t(c.order[i])] = true;
            }
        // The bytes are copied before the purge, because it moves blocks and would leave pointers
        // into the stream useless for comparing.
        std::vector<std::vector<uint8_t>> bytes;
        for (uint32_t offset : at)
            bytes.emplace_back(ObjGetBlock(t.g, offset), ObjGetBlock(t.g, offset) + ObjBlockSize(t.g, offset));
        uint32_t expectedLength = 8;
        int32_t expectedBlocks = 0;
        // Kept blocks close up in stream order from offset 8. In the reversed case blocks 0, 1 and
        // 4 stay with 20, 24 and 24 bytes, so they land at 8, 28 and 52, while the entries list
        // them as 52, 28 and 8.
        std::vector<uint32_t> expectedAt(size_t(blocks), 0); // where each kept block lands: stream order kept
        for (int32_t k = 0; k < blocks; ++k)
            if (blockKept[size_t(k)]) {
                expectedAt[size_t(k)] = expectedLength;
                expectedLength += uint32_t(bytes[size_t(k)].size());
                expectedBlocks += 1;
            }

        GraphicPurgeDeleted(t.g);
        ASSERT_EQ(ObjIndexCount(t.g), int32_t(keptBlocks.size()));
        // The index data itself must shrink to its header and 16 bytes for each kept entry, not
        // just lower its count.
        EXPECT_EQ(DataLength(t.g->objects), size_t(kRecordArrayHeaderSize) + 16 * keptBlocks.size());
        EXPECT_EQ(StreamBlockCount(t.g), expectedBlocks);
        EXPECT_EQ(DataLength(t.g->stream), expectedLength);
        for (size_t i = 0; i < keptBlocks.size(); ++i) {
            uint32_t offset = ObjIndexOffset(t.g, int32_t(i) + 1);
            EXPECT_EQ(offset, expectedAt[size_t(keptBlocks[i])]) << "entry " << i + 1;
            const std::vector<uint8_t>& want = bytes[size_t(keptBlocks[i])];
            // Sizes must match before the bytes are compared, or memcmp could read past the end of
            // the block.
            ASSERT_EQ(ObjBlockSize(t.g, offset), want.size()) << "entry " << i + 1;
            EXPECT_EQ(0, std::memcmp(ObjGetBlock(t.g, offset), want.data(), want.size())) << "entry " << i + 1;
        }
    }
}

TEST(ObjectStore, DuplicatesAreExactCopies) {
    TestGraphic t(1);
    uint32_t at = MakeObject(t.g, 0xA1, FourCC("pnt "), {7, 8});
    uint32_t copy = ObjDuplicateBlock(t.g, at);
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(StreamBlockCount(t.g), 2);
    uint32_t size = ObjBlockSize(t.g, at);
    EXPECT_EQ(ObjBlockSize(t.g, copy), size);
    // Both pointers are fetched after the copy was made, and the comparison covers the whole
    // block, size word and tag included.
    EXPECT_EQ(0, std::memcmp(ObjGetBlock(t.g, at), ObjGetBlock(t.g, copy), size));
}

TEST(ObjectStore, MainItemSearches) {
    TestGraphic t(1);
    // The block is laid out by hand: head at 0, line colour item at 8, main items at 16 and 28,
    // end item at 40, 44 bytes in all.
    uint32_t at = ObjNew(t.g, 8 + 8 + 12 + 12 + 4, 0xA1);
    uint8_t* b = StreamPtr(t.g, at, 44);
    StoreU32(b, 44);
    StoreU32(b + 4, FourCC("pnt "));
    StoreU16(b + 8, kItemLineColor), StoreU16(b + 10, 8);
    StoreU16(b + 16, 0xA1), StoreU16(b + 18, 12);
    StoreU16(b + 28, 0xD1), StoreU16(b + 30, 12);
    StoreU16(b + 40, kItemEnd), StoreU16(b + 42, 4);
    EXPECT_EQ(ObjFirstMainItemOffset(t.g, at), at + 16);
    // The two searches differ when a block has two main items: one gives the offset of the first,
    // at 16, the other a pointer to the later one, at 28.
    EXPECT_EQ(ObjFindMainItem(t.g, at), b + 28);

    // A damaged item size stops the walk inside the block.
    StoreU16(b + 18, 400);
    EXPECT_EQ(ObjFindMainItem(t.g, at), nullptr);
    // The damaged item is the very one this search would return. Its size of 400 reaches far past
    // the 44-byte block, so it is not given either.
    EXPECT_EQ(ObjFirstMainItemOffset(t.g, at), 0u);
}

TEST(ObjectStore, BadOffsetsGiveNothing) {
    TestGraphic t(1);
    uint32_t at = MakeObject(t.g, 0xA1, FourCC("pnt "), {1});
    EXPECT_EQ(ObjGetBlock(t.g, 0), nullptr);
    EXPECT_EQ(ObjGetBlock(t.g, 4), nullptr);
    // Offsets 0 and 4 lie in the stream's first 8 bytes. This one lies inside a block, where the
    // tag stands and not a size word.
    EXPECT_EQ(ObjGetBlock(t.g, at + 4), nullptr);
    EXPECT_EQ(ObjGetBlock(t.g, 1u << 30), nullptr);
    EXPECT_EQ(ObjIndexEntry(t.g, 0), nullptr);
    EXPECT_EQ(ObjIndexEntry(t.g, 2), nullptr);
    // The block really takes 20 bytes. Its offset is still right, so only the check of the size
    // against the stream's length can refuse it.
    StoreU32(ObjGetBlock(t.g, at), 1000); // size word past the stream's end
    EXPECT_EQ(ObjGetBlock(t.g, at), nullptr);
    EXPECT_EQ(ObjFindMainItem(t.g, at), nullptr);
}

TEST(ObjectStore, NoStreamMakesNothing) {
    TestGraphic t(1);
    GraphicDisposeStream(t.g);
    EXPECT_EQ(ObjNew(t.g, 40, 0xA1), 0u);
    // No index entry may be left behind when the block cannot be made, as it would point at
    // nothing.
    EXPECT_EQ(ObjIndexCount(t.g), 0);
}

// Deleting a field of kind 0xC3 on a canvas adds one to slot 3 and undeleting takes one off, but
// not below 0. On a page, or for another kind, the slot stays as it was.
TEST(ObjectStore, CanvasFieldSlotsFollowDeleteAndUndelete) {
    struct Case {
        const char* name;
        uint32_t kind;
        uint32_t graphicKind;
        uint8_t slotBefore;
        uint8_t afterDelete;
        uint8_t afterUndelete;
    };
    const Case cases[] = {
        {"label field on a canvas", 0xC3, kGraphicCanvas, 1, 2, 1},
        {"slot at 0 stays at 0 when undeleted twice", 0xC3, kGraphicCanvas, 0, 1, 0},
        {"label field on a page", 0xC3, kGraphicPage, 1, 1, 1},
        {"other kind on a canvas", 0xA4, kGraphicCanvas, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGraphic t(1, c.graphicKind);
        t.g->fieldSlots[3] = c.slotBefore;
        MakeObject(t.g, c.kind, FourCC("sOrt"));
        ObjectEntry* e = ObjIndexEntry(t.g, 1);
        ObjDelete(t.g, e);
        EXPECT_EQ(t.g->fieldSlots[3], c.afterDelete);
        ObjUndelete(t.g, e);
        EXPECT_EQ(t.g->fieldSlots[3], c.afterUndelete);
        // A repeated undelete must not take off a second one. In the first case the slot would
        // otherwise go 1, 2, 1, 0.
        ObjUndelete(t.g, e); // not deleted: nothing
        EXPECT_EQ(t.g->fieldSlots[3], c.afterUndelete);
    }
}

TEST(ObjectStore, ShiftAndClearBits) {
    TestGraphic t(1);
    MakeObject(t.g, 0x1000A1, FourCC("pnt "), {1});
    MakeObject(t.g, 0x1000A1, FourCC("pnt "), {2});
    uint32_t second = ObjIndexOffset(t.g, 2);
    // The blocks take 20 bytes each and start at 8 and 28. A change of 12 bytes at offset 8
    // therefore leaves the first entry alone and moves the second to 40.
    ObjShiftOffsets(t.g, 8, 12);
    EXPECT_EQ(ObjIndexOffset(t.g, 1), 8u) << "only offsets greater than the changed one move";
    EXPECT_EQ(ObjIndexOffset(t.g, 2), second + 12);
    EXPECT_EQ(ObjIndexLastOffset(t.g), second + 12);
}
