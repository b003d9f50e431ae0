// Old drawing streams (16.16 fixed-point points, host order after the swap) written as drawing-stream entries and
// read back by the current stream reader: geometry at 1.25 units per point (whole points on whole units), the old
// width and text-size codings, closed polygons, texts in Mac OS Roman, and the factor of a stream drawn to scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/data_buffer.h"
#include "core/object_items.h"
#include "core/short_string.h"
#include "core/symbol_id.h"
#include "fileformats/key_lines.h"
#include "fileformats/old_streams.h"
#include "fileformats/page_sections.h"
#include "render/drawing_stream.h"

namespace {

constexpr int32_t kPt = 65536; // one point in 16.16 fixed point

// An old stream in host order, built item by item.
struct OldStream {
    std::vector<uint8_t> bytes;
    OldStream(uint32_t id, uint16_t kindFlag, uint16_t kind, int16_t top, int16_t left, int16_t bottom, int16_t right) {
        bytes.resize(kOldStreamHead);
        Put32(0, 0);
        Put32(4, id);
        Put16(8, kindFlag);
        Put16(10, kind);
        Put32(12, 7);
        Put16(16, uint16_t(top));
        Put16(18, uint16_t(left));
        Put16(20, uint16_t(bottom));
        Put16(22, uint16_t(right));
    }
    void Put32(size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
    void Put16(size_t at, uint16_t v) { std::memcpy(bytes.data() + at, &v, 2); }
    // An item of 32-bit words, then optional extra bytes inside the item.
    OldStream& Item(uint16_t code, std::vector<int32_t> words, std::vector<uint8_t> tail = {}) {
        size_t at = bytes.size(), n = 4 + 4 * words.size() + tail.size();
        n = (n + 3) & ~size_t(3);
        bytes.resize(at + n, 0);
        Put16(at, code);
        Put16(at + 2, uint16_t(n));
        for (size_t k = 0; k < words.size(); ++k)
            Put32(at + 4 + 4 * k, uint32_t(words[k]));
        if (!tail.empty()) std::memcpy(bytes.data() + at + 4 + 4 * words.size(), tail.data(), tail.size());
        return *this;
    }
    OldStream& Pair(uint16_t code, uint16_t a, uint16_t b) {
        Item(code, {0});
        Put16(bytes.size() - 4, a);
        Put16(bytes.size() - 2, b);
        return *this;
    }
    OldStream& End() { return Item(15, {}); }
};

// Writes the old stream as an entry and reads the entry back with the current reader.
struct RoundTrip {
    std::string text;
    DataBuffer* stream = nullptr;
    explicit RoundTrip(const OldStream& old, const char* name = "Sch\x9Ftz") {
        KeyWriter w{};
        KeyWriterInit(w, -1, 0, 0);
        KeyWriterOpenBuffer(w);
        DocConvertStream(w, old.bytes.data(), old.bytes.size(), ShortStringFrom(name));
        text.assign(reinterpret_cast<const char*>(DataBytes(w.buffer)), DataLength(w.buffer));
        ReleaseRef(w.buffer);
        std::string image(256, ' ');
        image += text;
        KeyReader r{};
        KeyReaderInit(r, -1, reinterpret_cast<const uint8_t*>(image.data()), int32_t(image.size()));
        while (ReadKeyLine(r) > 0)
            if (KeyIs(r, "symbol")) {
                stream = DocReadStream(r);
                break;
            }
    }
    ~RoundTrip() { ReleaseRef(stream); }
    const StreamHeader& Head() const { return *reinterpret_cast<const StreamHeader*>(DataBytes(stream)); }
    // Items of the read stream with that low code byte, in order.
    std::vector<const uint8_t*> Items(uint8_t code) const {
        std::vector<const uint8_t*> out;
        const uint8_t* s = DataBytes(stream);
        size_t limit = StreamLimit(s, DataLength(stream));
        for (size_t at = kStreamHeaderSize; at != 0; at = StreamNextOffset(s, limit, at))
            if ((ItemCode(s + at) & 0xFF) == code) out.push_back(s + at);
        return out;
    }
    float FirstF32(uint8_t code) const {
        std::vector<const uint8_t*> items = Items(code);
        return items.empty() ? -1 : ItemF32(items[0], 4);
    }
};

} // namespace

TEST(OldStreams, AnOldDrawingComesBackWithItsGeometryAttributesAndTexts) {
    SymbolInitSectorPrefixes();
    OldStream old(0x2105, 0, 0x0D01, 0, 0, 20, 40);
    old.Item(34, {0x16AD5})                                               // half a millimetre: width 2
        .Item(36, {0x00FF0000})                                           // line colour
        .Item(146, {0, 10 * kPt, 40 * kPt, 10 * kPt})                     // line on whole points
        .Item(148, {kPt / 2, 2 * kPt, 8 * kPt, 4 * kPt})                  // rectangle with a fractional x
        .Item(0x498, {0, 0, 8 * kPt, 0, 8 * kPt, 8 * kPt})                // closed triangle
        .Item(0x199, {0, 0, 4 * kPt, 4 * kPt, 8 * kPt, 0})                // cubic path
        .Item(150, {kPt, kPt, 3 * kPt, 3 * kPt})                          // oval, not rounded
        .Item(151, {0, 0, 8 * kPt, 8 * kPt, 0, 90 * kPt})                 // arc from the top, a quarter
        .Item(66, {10 * kPt})                                             // 10 points: size 12
        .Item(158, {0, 12 * kPt, 20 * kPt, 6 * kPt}, {3, 'K', 0x8A, '1'}) // "Kä1" in Mac OS Roman
        .End();
    RoundTrip rt(old);
    ASSERT_NE(rt.stream, nullptr) << rt.text;
    EXPECT_EQ(StreamCheck(DataBytes(rt.stream), DataLength(rt.stream)), kStatusOK);

    EXPECT_EQ(rt.Head().stream, 0x45534205u) << "old id 0x2105: sector slot 1 (ES), group 1 (B), number 5; " << rt.text;
    EXPECT_EQ(rt.Head().kind, 0x0D01u);
    EXPECT_FLOAT_EQ(rt.Head().frame.w, 50);
    EXPECT_FLOAT_EQ(rt.Head().frame.h, 25);
    EXPECT_EQ(ShortStringToStd(StreamGetName(rt.stream)), "Sch\xC3\xBC"
                                                          "tz")
        << "the name becomes UTF-8";

    EXPECT_FLOAT_EQ(rt.FirstF32(34), 2.0f) << "the old width table";
    std::vector<const uint8_t*> lines = rt.Items(0x92);
    ASSERT_EQ(lines.size(), 1u);
    std::vector<FloatPoint> p = ItemPoints(lines[0]);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_FLOAT_EQ(p[0].y, 12) << "12.5 units of a whole point land on a whole unit";
    EXPECT_FLOAT_EQ(p[1].x, 50);

    std::vector<const uint8_t*> rects = rt.Items(0x94);
    ASSERT_EQ(rects.size(), 1u);
    FloatRect r = ItemRect(rects[0]);
    EXPECT_FLOAT_EQ(r.x, 0.625f) << "a fraction is kept";
    EXPECT_FLOAT_EQ(r.y, 2);
    EXPECT_FLOAT_EQ(r.w, 10);
    EXPECT_FLOAT_EQ(r.h, 5);

    // Every point of a polygon and of a path, not only the first, at 1.25 units per point; a closed polygon repeats
    // its first point.
    struct PointCase {
        const char* what;
        uint8_t code;
        std::vector<FloatPoint> points;
    };
    const PointCase pointCases[] = {
        {"closed triangle", 0x98, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
        {"cubic path", 0x99, {{0, 0}, {5, 5}, {10, 0}}},
    };
    for (const PointCase& c : pointCases) {
        SCOPED_TRACE(c.what);
        std::vector<const uint8_t*> items = rt.Items(c.code);
        ASSERT_EQ(items.size(), 1u);
        std::vector<FloatPoint> got = ItemPoints(items[0]);
        ASSERT_EQ(got.size(), c.points.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_FLOAT_EQ(got[k].x, c.points[k].x) << "point " << k;
            EXPECT_FLOAT_EQ(got[k].y, c.points[k].y) << "point " << k;
        }
    }
    std::vector<const uint8_t*> paths = rt.Items(0x99);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(ItemCode(paths[0]), 0x199) << "the path stays cubic";

    std::vector<const uint8_t*> ovals = rt.Items(0x96);
    ASSERT_EQ(ovals.size(), 1u);
    EXPECT_FLOAT_EQ(ItemRect(ovals[0]).x, 1.25f) << "ovals are not rounded";

    std::vector<const uint8_t*> arcs = rt.Items(0x97);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_FLOAT_EQ(ItemF32(arcs[0], 20), 270) << "old angles count from the top";
    EXPECT_FLOAT_EQ(ItemF32(arcs[0], 24), 90);

    EXPECT_FLOAT_EQ(rt.FirstF32(66), 12.0f) << "the old text-size table";
    std::vector<const uint8_t*> texts = rt.Items(0x9E);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(ShortStringToStd(StreamItemText(texts[0])), "K\xC3\xA4"
                                                          "1");
    EXPECT_FLOAT_EQ(ItemRect(texts[0]).y, 15);
}

TEST(OldStreams, AStreamDrawnToScaleTakesTheMillimetreFactor) {
    OldStream old(0x0001, 1, 0x0501, 0, 0, 72, 72);
    float scale = 2.0f;
    int32_t word;
    std::memcpy(&word, &scale, 4);
    old.Item(18, {word}).Item(146, {0, 0, 72 * kPt, 0}).End();
    RoundTrip rt(old);
    ASSERT_NE(rt.stream, nullptr) << rt.text;
    EXPECT_NE(rt.text.find("unit mm"), std::string::npos) << rt.text;
    EXPECT_FLOAT_EQ(StreamGetScale(rt.stream), 2.0f);
    EXPECT_EQ(rt.Head().kind, 0u) << "a stream whose kind flag is set writes no kind";
    EXPECT_FLOAT_EQ(rt.Head().frame.w, 102) << "101.6 units per inch, whole points rounded";
    std::vector<FloatPoint> p = ItemPoints(rt.Items(0x92).at(0));
    EXPECT_FLOAT_EQ(p[1].x, 102);
}

TEST(OldStreams, DamagedItemsEndTheWalkInsideTheStream) {
    struct Case {
        const char* what;
        OldStream stream;
    };
    OldStream longItem(1, 0, 0, 0, 0, 10, 10);
    longItem.Item(146, {0, 0, kPt, kPt}).End();
    longItem.Put16(kOldStreamHead + 2, 0x4000); // the line claims more bytes than the stream has
    OldStream pictureData(1, 0, 0, 0, 0, 10, 10);
    pictureData.Item(156, {0, 0, kPt, kPt, 0x7FFFFFFF}).End(); // picture bytes beyond the stream
    OldStream shortLine(1, 0, 0, 0, 0, 10, 10);
    shortLine.Item(146, {0}).Item(148, {0, 0, kPt, kPt}).End(); // a line too short for its points
    for (Case c :
         {Case{"an item longer than the stream", longItem}, Case{"picture bytes beyond the stream", pictureData},
          Case{"an item too short for its points", shortLine}}) {
        SCOPED_TRACE(c.what);
        RoundTrip rt(c.stream);
        ASSERT_NE(rt.stream, nullptr) << rt.text;
        EXPECT_EQ(StreamCheck(DataBytes(rt.stream), DataLength(rt.stream)), kStatusOK);
        EXPECT_TRUE(rt.Items(0x92).empty()) << rt.text;
    }
    RoundTrip ok(shortLine);
    EXPECT_EQ(ok.Items(0x94).size(), 1u) << "the items after a short one are still written";
}

TEST(OldStreams, OldCodingsOfWidthsSizesFillsAndKinds) {
    KeyWriter w{};
    KeyWriterInit(w, -1, 0, 0);
    w.scale = float(kOldPointFactor / 65536.0);
    EXPECT_FLOAT_EQ(OldLineWidth(0x16AD5), 2.0f);
    EXPECT_NEAR(OldLineWidth(0x16AD6), 1.4173f, 1e-4);
    EXPECT_FLOAT_EQ(OldLineWidth(4096), 0.1f);
    EXPECT_FLOAT_EQ(OldLineWidth(0), 0);
    EXPECT_FLOAT_EQ(OldTextSize(w, 10 * kPt), 12);
    EXPECT_FLOAT_EQ(OldTextSize(w, 11 * kPt), 13.75f);
    EXPECT_EQ(ShortStringToStd(OldFillName(40, 0)), "1");
    EXPECT_EQ(ShortStringToStd(OldFillName(9, 0)), "HLh_8");
    EXPECT_EQ(ShortStringToStd(OldFillName(0x1001, 12)), "HLv_12");
    EXPECT_EQ(ShortStringToStd(OldFillName(0x3000, 0)), "") << "no fill for other categories";
    // Interruption points are named by their whole kind: 0x181 is no "previous page" point.
    EXPECT_EQ(ShortStringToStd(OldSymKindName(257)), ShortStringToStd(OldSymKindName(0x101)));
    EXPECT_NE(ShortStringToStd(OldSymKindName(0x181)), ShortStringToStd(OldSymKindName(257)));
    EXPECT_EQ(ShortStringToStd(OldSymKindName(401)), ShortStringToStd(OldSymKindName(273)));
}
