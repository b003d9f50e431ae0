// Drawing stream builder, bounded walk, bounds, transformation and header readers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/geometry.h"
#include "core/pen_state.h"
#include "render/drawing_stream.h"

namespace {

// Builds drawing streams item by item and checks the resulting bytes, sizes, bounds and status
// codes. A stream is a 32-byte header followed by items, each starting with a 16-bit code and a
// 16-bit size. The tests read them at fixed offsets or walk them through Items. The setters
// compare against the global Pen, which StreamCreate resets, so a test must create its stream
// before setting attributes and must not interleave two streams carelessly. The owner struct drops
// the buffer's reference at the end of the scope, also when an ASSERT leaves the test early.
struct StreamOwner {
    DataBuffer* s;
    explicit StreamOwner(DataBuffer* b) : s(b) {}
    ~StreamOwner() { ReleaseRef(s); }
};

// Items after the header as (code, size) pairs.
std::vector<std::pair<uint16_t, uint16_t>> Items(const DataBuffer* s) {
    std::vector<std::pair<uint16_t, uint16_t>> out;
    const uint8_t* b = DataBytes(s);
    size_t limit = StreamLimit(b, DataLength(s));
    // An offset of 0 ends the walk. It cannot be mistaken for an item, because the first item
    // starts behind the header at 32.
    for (size_t at = kStreamHeaderSize; at != 0; at = StreamNextOffset(b, limit, at)) {
        // The span is checked before the code and size are loaded, so an item that does not fit
        // within the limit ends the list instead of being read.
        if (StreamItemSpan(b, limit, at) == 0) break;
        out.push_back({LoadU16(b + at), LoadU16(b + at + 2)});
    }
    return out;
}

FloatRect Frame(const DataBuffer* s) {
    return StreamGetBounds(s);
}

} // namespace

TEST(DrawingStream, CreateWritesTheHeaderAndResetsThePenCache) {
    // A colour other than zero is put in beforehand, so the zero found further down can only come
    // from the reset in StreamCreate.
    Pen.lineColor = 0x123456;
    StreamOwner o(StreamCreate(1, 2, 3, 4, 0x11, 0x22, 0x33));
    ASSERT_EQ(DataLength(o.s), 32u);
    const uint8_t* b = DataBytes(o.s);
    EXPECT_EQ(LoadU32(b), 32u);
    // The last argument of StreamCreate lands at byte 8, while the third, 3, comes back as the
    // frame's width.
    EXPECT_EQ(LoadU32(b + 8), 0x33u);
    EXPECT_EQ(Frame(o.s).w, 3.0f);
    EXPECT_EQ(Pen.lineColor, 0u);
    // The reset state is not all zeros: line spacing starts at 256.
    EXPECT_EQ(Pen.lineSpacing, 256);
}

// Eight calls leave two items. A setter whose value equals the one held in Pen writes nothing, so
// the item count shows which calls were real changes.
TEST(DrawingStream, CachedSettersWriteOnlyChanges) {
    StreamOwner o(StreamCreate(0, 0, 0, 0, 0, 0, 0));
    StreamSetLineColor(o.s, 0);        // zero state: nothing
    StreamSetLineColor(o.s, 0xFF0000); // one item
    StreamSetLineColor(o.s, 0xFF0000); // cached
    StreamSetTextView(o.s, 0);         // cached justification, nothing
    // Both values are compared as a pair: the type 0 matches the reset state, but the 1 beside it
    // does not, so the first call writes and the second finds its pair cached.
    StreamSetLineType(o.s, 0, 1);      // pair differs in caps
    StreamSetLineType(o.s, 0, 1);
    StreamAddRadius(o.s, 0); // not written at 0
    // A negative scale adds no item, which the count of two confirms.
    StreamAddScale(o.s, -1);
    auto items = Items(o.s);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].first, kStmLineColor);
    EXPECT_EQ(items[1].first, kStmLineType);
    EXPECT_EQ(Pen.lineSpacing, 256);
}

TEST(DrawingStream, ItemSizesAndCodesByShape) {
    struct Case {
        const char* what;
        void (*add)(DataBuffer*);
        uint16_t code;
        uint16_t size;
    };
    // Sizes are 4 bytes of code and size plus the payload, rounded up to a multiple of four. Three
    // points give 4 + 3 x 8 = 28. A name of 70 bytes gives 4 + 1 length byte + 70 = 75, padded to
    // 76, and one of 255 bytes fills exactly 260.
    const Case cases[] = {
        {"oval with equal sides is a circle", [](DataBuffer* s) { StreamAddOval(s, 0, 0, 5, 5); }, 0x296, 20},
        {"oval", [](DataBuffer* s) { StreamAddOval(s, 0, 0, 5, 6); }, 0x96, 20},
        {"circular arc", [](DataBuffer* s) { StreamAddArc(s, 0, 0, 5, 5, 0, 90); }, 0x297, 28},
        {"round rect", [](DataBuffer* s) { StreamAddRRect(s, 0, 0, 5, 5, 1); }, 0x95, 24},
        {"curve",
         [](DataBuffer* s) {
             StreamAddCurve(s, {0, 0}, {1, 1}, {2, 0});
         },
         0x93, 28},
        {"comp", [](DataBuffer* s) { StreamAddComp(s, 0, 0, 1, 1, 0xD1, 0); }, 0x9D, 28},
        {"closed poly of 3",
         [](DataBuffer* s) {
             FloatPoint p[3] = {{0, 0}, {1, 0}, {1, 1}};
             StreamAddPoints(s, p, 3, 0x498);
         },
         0x498, 28},
        {"text of 5 letters", [](DataBuffer* s) { StreamAddText(s, 0, 0, 9, 9, ShortStringFrom("abcde")); }, 0x9E, 28},
        {"empty text", [](DataBuffer* s) { StreamAddText(s, 0, 0, 9, 9, ShortString{}); }, 0x9E, 24},
        {"name of 70 bytes", [](DataBuffer* s) { StreamAddName(s, ShortStringFrom(std::string(70, 'n'))); }, 4, 76},
        {"name of 255 bytes", [](DataBuffer* s) { StreamAddName(s, ShortStringFrom(std::string(255, 'n'))); }, 4, 260},
    };
    for (const Case& c : cases) {
        // A new stream for each case also resets Pen, so no case depends on the ones before it.
        StreamOwner o(StreamCreate(0, 0, 0, 0, 0, 0, 0));
        c.add(o.s);
        auto items = Items(o.s);
        ASSERT_EQ(items.size(), 1u) << c.what;
        EXPECT_EQ(items[0].first, c.code) << c.what;
        EXPECT_EQ(items[0].second, c.size) << c.what;
        // No end item has been added yet, so the buffer must have grown by exactly the item's own
        // size, padding included.
        EXPECT_EQ(DataLength(o.s), 32u + c.size) << c.what;
    }
}

TEST(DrawingStream, ImageDataIsPaddedAndSteppedOver) {
    StreamOwner o(StreamCreate(0, 0, 0, 0, 0, 0, 0));
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    StreamAddImage(o.s, 0, 0, 10, 10, data, 5);
    StreamAddPoint(o.s, {1, 1});
    StreamAddMark(o.s, kStmEnd);
    StreamSetLength(o.s);
    const uint8_t* b = DataBytes(o.s);
    // The picture item starts at 32, keeps its data length at +20 and its data at +24. The length
    // stored is the padded 8, not the 5 bytes passed in, so a reader can step over the data
    // without rounding.
    EXPECT_EQ(LoadU32(b + 32 + 20), 8u);
    EXPECT_EQ(b[32 + 24 + 5], 0);
    EXPECT_EQ(b[32 + 24 + 7], 0);
    // The next item follows the padded data at 32 + 24 + 8 = 64.
    EXPECT_EQ(LoadU16(b + 32 + 24 + 8), kStmPoint);
    EXPECT_EQ(StreamCheck(b, DataLength(o.s)), kStatusOK);
}

TEST(DrawingStream, NameOriginAndScaleReaders) {
    StreamOwner o(StreamCreate(0, 0, 0, 0, 0, 0, 0));
    StreamAddName(o.s, ShortStringFrom(std::string(70, 'n')));
    StreamAddOrigin(o.s, 3, 4);
    StreamAddScale(o.s, 2.5f);
    StreamAddMark(o.s, kStmEnd);
    StreamSetLength(o.s);
    // All 70 bytes are stored, as the item sizes above show, but the reader cuts the name to 63.
    EXPECT_EQ(StreamGetName(o.s).length, 63);
    EXPECT_EQ(StreamGetOrigin(o.s).x, 3.0f);
    EXPECT_EQ(StreamGetScale(o.s), 2.5f);

    // A picture before the scale hides it: readers of the header items stop at the first picture.
    StreamOwner p(StreamCreate(0, 0, 0, 0, 0, 0, 0));
    StreamAddImage(p.s, 0, 0, 1, 1, "abcd", 4);
    StreamAddScale(p.s, 2.5f);
    StreamAddOrigin(p.s, 3, 4);
    StreamAddMark(p.s, kStmEnd);
    // A scale or origin that is not found reads as 0 and a name as empty, so callers cannot tell a
    // missing item from a stored zero.
    EXPECT_EQ(StreamGetScale(p.s), 0.0f);
    EXPECT_EQ(StreamGetOrigin(p.s).x, 0.0f);
    EXPECT_EQ(StreamGetName(p.s).length, 0);
}

TEST(DrawingStream, UpdateBoundsByShape) {
    struct Case {
        const char* what;
        void (*add)(DataBuffer*);
        FloatRect frame;
    };
    // The expected frames start 1 before the smallest coordinate and are 1 wider than the extent.
    // A point at 10 with line width 2 reaches 4 each way, from 6 to 14, so x is 5 and w is 14 - 6
    // + 1 = 9.
    const Case cases[] = {
        {"only the end item", [](DataBuffer*) {}, {-1, -1, 1, 1}},
        {"point, width 0",
         [](DataBuffer* s) {
             StreamAddPoint(s, {10, 20});
         },
         {9, 19, 1, 1}},
        {"point, width 0.8 counts as 0",
         [](DataBuffer* s) {
             StreamSetLineSize(s, 0.8f);
             StreamAddPoint(s, {10, 20});
         },
         {9, 19, 1, 1}},
        {"point, width 2 reaches 2w",
         [](DataBuffer* s) {
             StreamSetLineSize(s, 2);
             StreamAddPoint(s, {10, 20});
         },
         {5, 15, 9, 9}},
        {"line grows by half the width",
         [](DataBuffer* s) {
             // Half of width 4 is 2, so x runs from -2 to 102 and y from -2 to 2, giving -3, -3,
             // 105 and 5.
             StreamSetLineSize(s, 4);
             StreamAddLine(s, {0, 0}, {100, 0});
         },
         {-3, -3, 105, 5}},
        {"rect rotated 90 about its origin",
         [](DataBuffer* s) {
             // The quarter turn takes the 20 by 10 rectangle to x from -10 to 0 and y from 0 to
             // 20, hence the frame -11, -1, 11, 21.
             StreamSetRotate(s, 90);
             StreamAddRect(s, 0, 0, 20, 10);
         },
         {-11, -1, 11, 21}},
        {"origin counted", [](DataBuffer* s) { StreamAddOrigin(s, 50, 50); }, {49, 49, 2, 2}},
        {"picture not grown",
         [](DataBuffer* s) {
             // The line width of 10 is set only to show that it has no effect: the picture's frame
             // stays 0 to 10 plus the usual margin.
             StreamSetLineSize(s, 10);
             StreamAddImage(s, 0, 0, 10, 10, "abcd", 4);
         },
         {-1, -1, 11, 11}},
    };
    for (const Case& c : cases) {
        StreamOwner o(StreamCreate(0, 0, 0, 0, 0, 0, 0));
        c.add(o.s);
        StreamAddMark(o.s, kStmEnd);
        StreamUpdateBounds(o.s, true);
        FloatRect f = Frame(o.s);
        EXPECT_EQ(f.x, c.frame.x) << c.what;
        EXPECT_EQ(f.y, c.frame.y) << c.what;
        EXPECT_EQ(f.w, c.frame.w) << c.what;
        EXPECT_EQ(f.h, c.frame.h) << c.what;
    }
}

TEST(DrawingStream, TransformMapsShapesAndAttributes) {
    StreamOwner o(StreamCreate(0, 0, 0, 0, 0, 0, 0));
    StreamSetRotate(o.s, 300);
    StreamSetLineColor(o.s, 0x00FF00);
    StreamAddLine(o.s, {1, 2}, {3, 4});
    // Explicit black written by hand (the builder never writes the zero state).
    uint8_t black[8] = {kStmFillColor, 0, 8, 0, 0, 0, 0, 0};
    DataAppendBytes(o.s, black, 8);
    StreamAddRRect(o.s, 0, 0, 10, 10, 2);
    FloatPoint pts[2] = {{1, 1}, {2, 2}};
    StreamAddPoints(o.s, pts, 2, kStmPoly);
    StreamAddMark(o.s, kStmEnd);
    StreamSetLength(o.s);
    AffineMatrix m{2, 0, 0, 2, 0, 0};
    // The matrix maps the coordinates, while the rotation offset 90 and the radius factor 3 are
    // applied separately. That is why the radius 2 becomes 6 and not 4, although the matrix
    // doubles everything.
    ASSERT_EQ(StreamTransform(o.s, m, 90, 3, 1, 0xABCDEF), kStatusOK);
    const uint8_t* b = DataBytes(o.s);
    // The sum 390 is stored wrapped to a single turn.
    EXPECT_FLOAT_EQ(LoadF32(b + 32 + 4), 30.0f);  // 300 + 90
    EXPECT_EQ(LoadU32(b + 40 + 4), 0x00FF00u);    // a colour is kept
    EXPECT_FLOAT_EQ(LoadF32(b + 48 + 4 + 12), 8); // y2 doubled
    EXPECT_EQ(LoadU32(b + 68 + 4), 0xABCDEFu);    // black became the default colour
    EXPECT_FLOAT_EQ(LoadF32(b + 76 + 20), 6);     // radius times 3
    EXPECT_FLOAT_EQ(LoadF32(b + 100 + 4 + 8), 4); // second poly point doubled
}

TEST(DrawingStream, AppendStreamSkipsHeaderAndEnd) {
    StreamOwner a(StreamCreate(0, 0, 0, 0, 0, 0, 0));
    StreamOwner b(StreamCreate(0, 0, 0, 0, 0, 0, 0));
    StreamAddPoint(b.s, {1, 1});
    StreamAddMark(b.s, kStmEnd);
    StreamAppendItems(a.s, b.s);
    auto items = Items(a.s);
    // Only the point arrives: had the source's end item been copied too, later items in the target
    // would lie behind an end mark.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].first, kStmPoint);
    // A source that does not end with its end item adds nothing.
    StreamOwner c(StreamCreate(0, 0, 0, 0, 0, 0, 0));
    StreamAddPoint(c.s, {1, 1});
    StreamAppendItems(a.s, c.s);
    EXPECT_EQ(Items(a.s).size(), 1u);
}

// Damaged streams: a length word beyond the bytes, items that run past the end, a picture whose data length points
// beyond the stream, a missing end item. None is read past its last byte (the copies are exactly sized, so a
// sanitizer build catches any overread) and each gives the damaged status.
TEST(DrawingStream, DamagedStreamsGiveAStatusAndAreNeverOverread) {
    StreamOwner o(StreamCreate(0, 0, 0, 0, 0, 0, 0));
    StreamAddName(o.s, ShortStringFrom("sym"));
    StreamAddScale(o.s, 2);
    StreamAddLine(o.s, {0, 0}, {10, 10});
    StreamAddImage(o.s, 0, 0, 4, 4, "%PDF-1", 6);
    StreamAddPoint(o.s, {3, 3});
    StreamAddMark(o.s, kStmEnd);
    StreamSetLength(o.s);
    const std::vector<uint8_t> good(DataBytes(o.s), DataBytes(o.s) + DataLength(o.s));
    ASSERT_EQ(StreamCheck(good.data(), good.size()), kStatusOK);

    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"truncated inside the header", [](std::vector<uint8_t>& v) { v.resize(20); }},
        {"truncated inside an item", [](std::vector<uint8_t>& v) { v.resize(v.size() - 10); }},
        {"truncated before the end item", [](std::vector<uint8_t>& v) { v.resize(v.size() - 4); }},
        {"length word larger than the bytes", [](std::vector<uint8_t>& v) { StoreU32(v.data(), 1u << 30); }},
        {"item size past the end", [](std::vector<uint8_t>& v) { StoreU16(v.data() + 32 + 8 + 2, 0xFFFC); }},
        {"item size zero", [](std::vector<uint8_t>& v) { StoreU16(v.data() + 32 + 2, 0); }},
        {"item size not a multiple of four", [](std::vector<uint8_t>& v) { StoreU16(v.data() + 32 + 2, 7); }},
        {"picture data length past the end",
         [](std::vector<uint8_t>& v) { StoreU32(v.data() + 32 + 8 + 8 + 20 + 20, 0x7FFFFFF0); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> v = good;
        c.damage(v);
        std::vector<uint8_t> exact(v); // exactly the damaged size
        EXPECT_EQ(StreamCheck(exact.data(), exact.size()), kStatusStreamDamaged) << c.what;
        DataBuffer* s = DataCreate();
        DataAppendBytes(s, exact.data(), int32_t(exact.size()));
        // The results of these four calls are ignored. They run only to show that they stay within
        // the damaged bytes.
        StreamUpdateBounds(s, false);
        StreamGetScale(s);
        StreamGetName(s);
        StreamGetOrigin(s);
        // The status of the transformation is checked only when a whole header is present, which
        // leaves out the case cut to 20 bytes.
        if (exact.size() >= 32) {
            AffineMatrix m;
            MatrixSetIdentity(m);
            EXPECT_EQ(StreamTransform(s, m, 0, 1, 1, 0), kStatusStreamDamaged) << c.what;
        }
        ReleaseRef(s);
    }
}
