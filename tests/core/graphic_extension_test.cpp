// Extension store: shared records, use counts, freeing into slots, and picture sizes.
#include "core/graphic_extension.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/record_array.h"
#include "support/graphic_handle.h"

namespace {

// A PNG file's signature and header chunk: enough for its pixel size.
std::vector<uint8_t> PngHeader(uint32_t w, uint32_t h) {
    // The chunk length 13 and the name IHDR come before the size, which puts the width at byte 16
    // and the height at byte 20, both high byte first.
    std::vector<uint8_t> d = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8)
            d.push_back(uint8_t(v >> s));
    // Five bytes of format fields complete the 13, and four zero bytes stand in the place of the
    // checksum. Reading the size must therefore not depend on a matching checksum.
    d.insert(d.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return d;
}

// A JPEG with an application segment before its start-of-frame segment.
std::vector<uint8_t> JpegHeader(uint16_t w, uint16_t h) {
    // A segment's length counts its own two bytes, so the first one, with length 4, carries two
    // bytes of data. A reader has to step over it by that length to reach the frame segment, where
    // the height comes before the width.
    return {0xFF,       0xD8,
            0xFF,       0xE0,
            0,          4,
            'J',        'F',
            0xFF,       0xC0,
            0,          11,
            8,          uint8_t(h >> 8),
            uint8_t(h), uint8_t(w >> 8),
            uint8_t(w), 3,
            0,          0,
            0,          0};
}

// The identity is at byte 4, the stamp at 12 and the bounds at 16 to 31. The fill at 32 belongs to
// none of them, so it makes two streams differ in content alone. Word 0 stays zero for
// GraphicExtAddStream to fill in.
std::vector<uint8_t> Stream(uint32_t id, uint32_t stamp, uint32_t fill) {
    std::vector<uint8_t> s(40, 0);
    StoreU32(s.data() + 4, id);
    StoreU32(s.data() + 12, stamp);
    StoreF32(s.data() + 16, 1);
    StoreF32(s.data() + 20, 2);
    StoreF32(s.data() + 24, 30);
    StoreF32(s.data() + 28, 40);
    StoreU32(s.data() + 32, fill);
    return s;
}

// The record is used without a null check, so the index must be one that GraphicExtRecord can
// reach.
int32_t Uses(GraphicRecord* g, int32_t i) {
    return GraphicExtRecord(g->extensions, i)->uses;
}

// Placing a picture does not raise the use count. GraphicExtAdd gives the first use, and a further
// picture of the same record needs its own GraphicExtRetain.
void PlacePicture(GraphicRecord* g, int32_t index) {
    PictItem item{0, 0, {0, 0, 10, 10}, kExtPng, 0, uint32_t(index)};
    ObjNewPict(g, item, 0);
}

} // namespace

TEST(GraphicExtension, TwoPicturesOfOneRecordKeepItUntilCompaction) {
    TestGraphic t(1);
    std::vector<uint8_t> png = PngHeader(100, 50);
    int32_t a = GraphicExtAdd(t.g, png.data(), int32_t(png.size()), kExtPng);
    PlacePicture(t.g, a);
    EXPECT_EQ(GraphicExtRetain(t.g->extensions, a), 2);
    PlacePicture(t.g, a);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(GraphicExtCount(t.g->extensions), 1);
    EXPECT_EQ(Uses(t.g, 1), 2);

    // Deleting marks the entry and gives back one use, but leaves the entry in the index, so that
    // ObjUndelete can find it and take the use again.
    ObjDelete(t.g, ObjIndexEntry(t.g, 1));
    EXPECT_EQ(Uses(t.g, 1), 1);
    ObjUndelete(t.g, ObjIndexEntry(t.g, 1));
    EXPECT_EQ(Uses(t.g, 1), 2);
    ObjDelete(t.g, ObjIndexEntry(t.g, 1));
    ObjDelete(t.g, ObjIndexEntry(t.g, 2));
    // Both counts are now 0, so compaction drops the record along with the two deleted entries.
    // The empty store still holds its 8-byte header.
    GraphicCompact(t.g);
    EXPECT_EQ(GraphicExtCount(t.g->extensions), 0);
    EXPECT_EQ(DataLength(t.g->extensions), 8u);
    EXPECT_EQ(ObjIndexCount(t.g), 0);
}

// Pictures refer to extension records by number, so record 3 must keep its number when record 2
// goes. Just a record at the end can be cut without renumbering others: the count then falls to 2
// and the next add gets 3 again.
TEST(GraphicExtension, FreedRecordsStayAsSlotsUnlessLast) {
    struct Case {
        const char* name;
        int32_t unused;
        int32_t countAfter;
        int32_t nextIndex;
    };
    const Case cases[] = {
        {"middle record becomes a slot that the next add fills", 2, 3, 2},
        {"last record is cut", 3, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGraphic t(1);
        for (uint32_t k = 1; k <= 3; ++k) {
            uint32_t data[2] = {k, k};
            GraphicExtAdd(t.g, data, 8, kExtPicture);
        }
        // This takes the count from 1 to 0 but leaves the record in place; GraphicCompact does the
        // freeing.
        GraphicExtRelease(t.g->extensions, c.unused);
        GraphicCompact(t.g);
        EXPECT_EQ(GraphicExtCount(t.g->extensions), c.countAfter);
        EXPECT_EQ(Uses(t.g, 1), 1);
        // At 12 bytes this record is larger than the 8-byte one it may replace, so filling the
        // slot has to move the records behind it.
        uint32_t fresh[3] = {9, 9, 9};
        EXPECT_EQ(GraphicExtAdd(t.g, fresh, 12, kExtPicture), c.nextIndex);
        EXPECT_EQ(LoadU32(GraphicExtData(t.g->extensions, c.nextIndex)), 9u);
        // Records behind the filled slot kept their data.
        EXPECT_EQ(LoadU32(GraphicExtData(t.g->extensions, 1)), 1u);
        if (c.nextIndex == 2) {
            EXPECT_EQ(LoadU32(GraphicExtData(t.g->extensions, 3)), 3u);
        }
    }
}

// The use count is a signed 16-bit word: releases go below zero (a record at 0 or below is free to go), and
// neither direction wraps round, so that a count released too often never comes back as a large positive one.
TEST(GraphicExtension, UseCountsGoBelowZeroAndStopAtTheLimitsOfTheirWord) {
    TestGraphic t(1);
    uint32_t data[2] = {1, 2};
    int32_t i = GraphicExtAdd(t.g, data, 8, kExtPicture);
    ASSERT_EQ(i, 1);
    EXPECT_EQ(GraphicExtRelease(t.g->extensions, i), 0);
    EXPECT_EQ(GraphicExtRelease(t.g->extensions, i), -1);
    // 40000 steps are more than the 32768 a signed 16-bit word has below zero, so a count that
    // wrapped would show up as positive.
    for (int k = 0; k < 40000; ++k)
        GraphicExtRelease(t.g->extensions, i);
    EXPECT_EQ(Uses(t.g, i), INT16_MIN) << "the floor";
    EXPECT_EQ(GraphicExtRelease(t.g->extensions, i), INT16_MIN);
    // The limit does not hold the count fast: one retain raises it by one again.
    EXPECT_EQ(GraphicExtRetain(t.g->extensions, i), INT16_MIN + 1);
    GraphicExtFree(t.g->extensions, i);
    EXPECT_EQ(GraphicExtCount(t.g->extensions), 0) << "a negative count frees the record";

    i = GraphicExtAdd(t.g, data, 8, kExtPicture);
    for (int k = 0; k < 40000; ++k)
        GraphicExtRetain(t.g->extensions, i);
    EXPECT_EQ(Uses(t.g, i), INT16_MAX) << "the ceiling";
    EXPECT_EQ(GraphicExtRelease(t.g->extensions, i), INT16_MAX - 1);
    // A record that is not there answers its index and changes nothing.
    EXPECT_EQ(GraphicExtRelease(t.g->extensions, 7), 7);
    // An index answered here looks just like a use count, so the result alone does not tell a
    // caller that the record was missing.
    EXPECT_EQ(GraphicExtRelease(nullptr, 3), 3);
}

TEST(GraphicExtension, StreamsShareByIdentityAndStamp) {
    TestGraphic t(1);
    // The second stream differs from the first in its fill alone and so shares record 1, raising
    // its uses to 2. The third has another stamp under the same identity and gets a record of its
    // own.
    std::vector<uint8_t> a = Stream(77, 1000, 1), b = Stream(77, 1000, 2), c = Stream(77, 1001, 1);
    EXPECT_EQ(GraphicExtAddSharedStream(t.g, a.data(), int32_t(a.size())), 1);
    EXPECT_EQ(GraphicExtAddSharedStream(t.g, b.data(), int32_t(b.size())), 1) << "contents may differ";
    EXPECT_EQ(GraphicExtAddSharedStream(t.g, c.data(), int32_t(c.size())), 2);
    EXPECT_EQ(Uses(t.g, 1), 2);
    EXPECT_EQ(GraphicExtStreamId(t.g->extensions, 1), 77u);
    FloatRect r = GraphicExtStreamBounds(t.g->extensions, 2);
    EXPECT_EQ(r.w, 30.0f);

    DataBuffer* stream = DataCreate();
    std::vector<uint8_t> d = Stream(5, 6, 0);
    DataAppendBytes(stream, d.data(), int32_t(d.size()));
    int32_t i = GraphicExtAddStream(t.g, stream);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(LoadU32(GraphicExtData(t.g->extensions, 3)), 40u) << "word 0 holds the stream's length";
    // Adding the stream does not take over the caller's reference, so it is released here.
    ReleaseRef(stream);
}

// An add finds what the records' numbers reach, whatever their count: the stream of its identity and stamp (past a
// record too short for a head, not past a size word that ends the store) and the first free slot.
TEST(GraphicExtension, AddsFindRecordsAsTheirNumbersReachThem) {
    TestGraphic t(1);
    RecordArray* store = t.g->extensions;
    // The stamp stays at 7, so the identity alone decides whether an add finds a record or makes
    // one. Finding one also adds a use.
    auto add = [&](uint32_t id) {
        std::vector<uint8_t> s = Stream(id, 7, 0);
        return GraphicExtAddSharedStream(t.g, s.data(), int32_t(s.size()));
    };
    for (uint32_t k = 1; k <= 300; ++k)
        ASSERT_EQ(add(k), int32_t(k));
    // The first free slot takes the next record, not the end of the store.
    GraphicExtRelease(store, 200);
    // Record 200 is not the last, so freeing it at count 0 leaves a slot and keeps the numbers 201
    // to 300.
    GraphicExtFree(store, 200);
    uint32_t picture[2] = {5, 5};
    EXPECT_EQ(GraphicExtAdd(t.g, picture, 8, kExtPicture), 200);
    // A record of 8 bytes is no record by its number; the records behind it are.
    uint32_t tooShort[2] = {8, kExtStream};
    // The size word says 8, less than the 16 bytes of a head. The record is counted as number 301
    // but gives null, and it is not taken for a free slot either: the next add gets 302.
    RecordArrayAppendBytes(store, tooShort, 8);
    ASSERT_EQ(GraphicExtCount(store), 301);
    EXPECT_EQ(GraphicExtRecord(store, 301), nullptr);
    EXPECT_EQ(add(1000), 302);
    for (auto [id, index] : std::vector<std::pair<uint32_t, int32_t>>{{1, 1}, {150, 150}, {300, 300}, {1000, 302}})
        EXPECT_EQ(add(id), index) << id;
    EXPECT_EQ(Uses(t.g, 150), 2);
    EXPECT_EQ(add(200), 303) << "the stream that was freed is added again";
    // A size word of 2 ends the store: the stream behind it is not reached, and a new record is added.
    uint32_t broken[2] = {2, 0};
    RecordArrayAppendBytes(store, broken, 8);
    std::vector<uint8_t> late = Stream(2000, 7, 0);
    ExtensionHead head{};
    head.type = kExtStream;
    head.uses = 1;
    // The append still counts the broken record, 304, and answers 305. Lookups step from size word
    // to size word and stop at 304, so 305 gives null and the same stream is added again as 306.
    ASSERT_EQ(GraphicExtAppendStream(store, head, late.data(), int32_t(late.size())), 305);
    EXPECT_EQ(GraphicExtRecord(store, 305), nullptr);
    EXPECT_EQ(add(2000), 306);
    GraphicExtClearUses(store);
    EXPECT_EQ(Uses(t.g, 1), 0);
    EXPECT_EQ(Uses(t.g, 303), 0);
}

TEST(GraphicExtension, PictureSizes) {
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> data;
        FloatRect expected;
    };
    std::vector<uint8_t> img(16, 0);
    // A raw bitmap holds its width at byte 12 and its height at byte 14 as 16-bit numbers.
    StoreI16(img.data() + 12, 20);
    StoreI16(img.data() + 14, 10);
    // Pixel sizes of PNG and JPEG pictures are multiplied by about 1.411, so 100 by 50 becomes
    // 141.11 by 70.56. Raw bitmaps and stream bounds are taken as they are.
    const float scale = 101.6f / 72.0f;
    // The last three cases must give an empty rectangle. The JPEG's segment claims 0x4000 bytes,
    // far more than there are, so the search for a frame has to stop at the end of the data.
    const Case cases[] = {
        {"png", kExtPng, PngHeader(100, 50), {0, 0, 100 * scale, 50 * scale}},
        {"jpeg", kExtJpeg, JpegHeader(64, 32), {0, 0, 64 * scale, 32 * scale}},
        {"raw bitmap, not scaled", kExtImage, img, {0, 0, 20, 10}},
        {"stream bounds as stored", kExtStream, Stream(1, 1, 0), {1, 2, 30, 40}},
        {"other picture data", kExtPicture, {1, 2, 3, 4}, {0, 0, 0, 0}},
        {"truncated png", kExtPng, {0x89, 'P', 'N', 'G'}, {0, 0, 0, 0}},
        {"jpeg without a frame", kExtJpeg, {0xFF, 0xD8, 0xFF, 0xE0, 0x40, 0x00}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGraphic t(1);
        int32_t i = GraphicExtAdd(t.g, c.data.data(), int32_t(c.data.size()), c.type);
        // Starting from nines shows that an expected zero was written and not merely left over.
        FloatRect r{9, 9, 9, 9};
        GraphicExtPictureSize(r, t.g, i);
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.w, c.expected.w);
        EXPECT_FLOAT_EQ(r.h, c.expected.h);
    }
    FloatRect png;
    TestGraphic t(1);
    std::vector<uint8_t> d = PngHeader(100, 50);
    GraphicExtPictureSize(png, t.g, GraphicExtAdd(t.g, d.data(), int32_t(d.size()), kExtPng));
    // The literal numbers check the scale independently of the constant used in the cases above.
    EXPECT_NEAR(png.w, 141.11, 0.01);
    EXPECT_NEAR(png.h, 70.56, 0.01);
}

TEST(GraphicExtension, RemoveOutsideRecountsUses) {
    TestGraphic t(1);
    std::vector<uint8_t> png = PngHeader(1, 1);
    int32_t i = GraphicExtAdd(t.g, png.data(), int32_t(png.size()), kExtPng);
    // With these two the count is 3, although just two pictures will use the record.
    GraphicExtRetain(t.g->extensions, i); // a count that has drifted
    GraphicExtRetain(t.g->extensions, i);
    PlacePicture(t.g, i);
    PlacePicture(t.g, i);
    ObjIndexEntry(t.g, 1)->left = 100, ObjIndexEntry(t.g, 1)->right = 200;
    ObjIndexEntry(t.g, 1)->top = 100, ObjIndexEntry(t.g, 1)->bottom = 200;
    ObjIndexEntry(t.g, 2)->left = 5000, ObjIndexEntry(t.g, 2)->right = 5100; // beyond the sheet
    // The counter is shared by the whole program and keeps its value between tests, so only the
    // difference counts.
    int32_t before = GraphicRemovedObjectCount;
    GraphicRemoveOutside(t.g);
    EXPECT_EQ(GraphicRemovedObjectCount, before + 1);
    // Taking one use off the drifted 3 would leave 2. The expected 1 is the number of pictures
    // still on the sheet, so the uses are counted afresh.
    EXPECT_EQ(Uses(t.g, 1), 1);
    EXPECT_EQ(ObjIndexEntry(t.g, 2)->status, 0x8000ACu);
    // The object outside is marked as deleted and keeps its entry; the one inside must not carry
    // that bit.
    EXPECT_EQ(ObjIndexEntry(t.g, 1)->status & kStatusDeleted, 0u);
}

TEST(GraphicExtension, MissingStoreAndBadIndexes) {
    TestGraphic t(1);
    GraphicDisposeExtensions(t.g);
    uint32_t word = 1;
    // Record numbers start at 1, so 0 says that nothing was added. A caller has to check for it
    // before placing a picture.
    EXPECT_EQ(GraphicExtAdd(t.g, &word, 4, kExtPicture), 0);
    EXPECT_EQ(GraphicExtCount(t.g->extensions), 0);
    EXPECT_EQ(GraphicExtRetain(nullptr, 3), 3);
    EXPECT_EQ(GraphicExtRecord(nullptr, 1), nullptr);
    EXPECT_EQ(ObjNewPdfPicture(t.g, 0, 0, 10, 10, nullptr), 0u);
    EXPECT_EQ(ObjIndexCount(t.g), 0) << "no object without its extension";
}

TEST(GraphicExtension, PdfPictureRefersToItsRecord) {
    TestGraphic t(1);
    PenReset();
    Pen.rotation = 20;
    DataBuffer* pdf = DataCreate();
    DataAppendBytes(pdf, "%PDF-1.4", 8);
    DataAppendBytes(pdf, "x", 1);
    ObjNewPdfPicture(t.g, 1, 2, 3, 4, pdf);
    // The store does not need the buffer after the call, so it can go before the record is read
    // back.
    ReleaseRef(pdf);
    EXPECT_EQ(GraphicExtDataSize(t.g->extensions, 1), 12) << "length rounded up to four";
    ObjectEntry* e = ObjIndexEntry(t.g, 1);
    EXPECT_EQ(e->status, 0x1008ACu);
    uint8_t* item = ObjFindMainItem(t.g, e->offset);
    EXPECT_EQ(LoadU32(item + 20), kExtPdf);
    // Byte 28 of the picture item holds the number of its extension record, and byte 20 the type.
    EXPECT_EQ(LoadU32(item + 28), 1u);
    // Placing the PDF leaves the shared pen's rotation at 0 although it was 20 before, so a caller
    // that still needs its angle must set it again.
    EXPECT_EQ(Pen.rotation, 0.0f);
}

TEST(GraphicExtension, OddLengthsArePaddedSoRecordsStayOnWords) {
    TestGraphic t(1);
    GraphicExtAdd(t.g, "abcde", 5, kExtPicture);
    GraphicExtAdd(t.g, "xyz", 3, kExtPicture);
    EXPECT_EQ(GraphicExtDataSize(t.g->extensions, 1), 8);
    // The second record starts after the store's 8-byte header, the first record's 16-byte head
    // and its 5 bytes padded to 8, at offset 32.
    EXPECT_EQ(GraphicExtOffset(t.g->extensions, 2), 8 + 16 + 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(GraphicExtData(t.g->extensions, 2)), 4), std::string("xyz\0", 4));

    // A size word that is not a whole number of words makes the records behind it unreachable.
    StoreU32(DataBytes(t.g->extensions) + 8, 16 + 5);
    // The size word at byte 8 now says 21, so the step to the second record would land off a word
    // boundary. The walk stops there instead.
    EXPECT_EQ(GraphicExtRecord(t.g->extensions, 2), nullptr);
}
