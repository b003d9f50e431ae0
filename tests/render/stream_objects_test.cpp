// Drawing streams made into objects and objects written into streams: round trip, arrows, texts, placement,
// pictures and symbol definition blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/graphic_extension.h"
#include "core/object_constructors.h"
#include "core/pen_state.h"
#include "page_elements_testutil.h"
#include "render/drawing_stream.h"
#include "render/placed_images.h"
#include "render/stream_objects.h"

namespace {

// Holds one item in two readings: values for comparing coordinates, bytes for exact comparison and
// for words that are no floats, such as a colour.
struct Item {
    uint16_t code;
    std::vector<float> values; // the payload read as floats
    // Includes the four head bytes, so offsets count from the item's start: the length byte of a
    // text is at 20, after the head and a 16-byte frame.
    std::vector<uint8_t> bytes;
};

// Walks the stream from just behind its header, following StreamNextOffset until it returns 0. The
// end item is listed too when the stream has one, which is why some tests look at the second to
// last entry.
std::vector<Item> Items(const DataBuffer* s) {
    std::vector<Item> out;
    const uint8_t* b = DataBytes(s);
    size_t limit = StreamLimit(b, DataLength(s));
    for (size_t at = kStreamHeaderSize; at != 0; at = StreamNextOffset(b, limit, at)) {
        // A span of 0 means no whole item lies at this offset, so the walk ends before its code
        // and size are read.
        if (StreamItemSpan(b, limit, at) == 0) break;
        Item item;
        item.code = LoadU16(b + at);
        size_t size = LoadU16(b + at + 2);
        // The size field counts the head as well, so the payload starts at 4. A line item of 20
        // bytes gives four values; a remainder shorter than four bytes is left out.
        for (size_t k = 4; k + 4 <= size; k += 4)
            item.values.push_back(LoadF32(b + at + k));
        // The copy takes the span, not the size field, because a picture's data follows its item
        // and has to be part of the comparison.
        item.bytes.assign(b + at, b + at + StreamItemSpan(b, limit, at));
        out.push_back(item);
    }
    return out;
}

// Keeps the streams a test makes alive until TearDown, so tests can pass the result of NewStream
// or Written straight on without releasing it. Buffers from DataCreate and StreamWithItem are not
// in this list; the tests that make them release them.
struct Streams : PageFixture {
    std::vector<DataBuffer*> owned;
    DataBuffer* NewStream() {
        owned.push_back(StreamCreate(0, 0, 0, 0, 0, 0, 0));
        return owned.back();
    }
    void TearDown() override {
        for (DataBuffer* s : owned)
            ReleaseRef(s);
        PageFixture::TearDown();
    }
    // The objects of the page written into a new stream.
    DataBuffer* Written() {
        DataBuffer* s = NewStream();
        StreamAddObjects(g, s);
        return s;
    }
};

// The eight signature bytes of a PNG and one more, which makes a data length of 9, no multiple of
// four.
const uint8_t kPng[9] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0};

} // namespace

// A stream holding every shape the objects can carry, written in the order the object writer uses, comes back
// byte for byte after the trip through objects.
TEST_F(Streams, RoundTripThroughObjectsKeepsEveryItem) {
    // The lists are compared position by position at the end, so the place of each style item
    // counts as much as its value. Moving a colour or the rotation to another place changes the
    // expected sequence.
    DataBuffer* s = NewStream();
    StreamSetLineSize(s, 2);
    StreamSetLineColor(s, 0xFF0000);
    StreamAddPoint(s, {10, 10});
    StreamAddLine(s, {0, 0}, {50, 20});
    StreamAddCurve(s, {0, 0}, {20, 40}, {40, 0});
    StreamSetLineType(s, 3, 1);
    StreamSetFillStyle(s, 1, 0);
    StreamSetFillColor(s, 0x00FF00);
    StreamSetRotate(s, 30);
    StreamAddRect(s, 5, 5, 20, 10);
    StreamAddRRect(s, 5, 30, 20, 10, 3);
    StreamAddOval(s, 40, 40, 16, 16);
    StreamAddArc(s, 60, 60, 30, 20, 10, 120);
    FloatPoint poly[4] = {{0, 100}, {10, 100}, {10, 110}, {0, 110}};
    StreamAddPoints(s, poly, 4, kStmPoly | kStmClosed);
    FloatPoint path[4] = {{0, 200}, {10, 190}, {20, 190}, {30, 200}};
    StreamAddPoints(s, path, 4, kStmPath | kStmCubic | kStmClosed);
    // The radius makes no object of its own; it belongs to the three-point polygon that follows.
    StreamAddRadius(s, 4);
    StreamAddPoints(s, poly, 3, kStmPoly);
    StreamAddImage(s, 100, 100, 30, 20, kPng, sizeof kPng);
    StreamSetTextFont(s, -2, 1);
    StreamSetTextSize(s, 12);
    StreamSetTextView(s, 1);
    StreamSetTextColor(s, 0x0000FF);
    StreamAddText(s, 200, 20, 80, 12, ShortStringFrom("Hello"));
    StreamAddMark(s, kStmEnd);
    StreamSetLength(s);

    ASSERT_EQ(StreamToObjects(g, s), kStatusOK);
    // Twelve shapes were added: point, line, curve, rect, rounded rect, oval, arc, polygon, path,
    // rounded polygon, picture and text. The style items, the radius and the end mark add nothing
    // to the count.
    EXPECT_EQ(ObjIndexCount(g), 12);
    for (int i = 1; i <= ObjIndexCount(g); ++i)
        EXPECT_TRUE(Entry(i)->status & kStatusSelected) << i;
    // The closed path comes back closed.
    EXPECT_TRUE(LoadU16(Main(Entry(9))) & kFlagArrows);

    DataBuffer* back = Written();
    std::vector<Item> a = Items(s), b = Items(back);
    // The loop below indexes both lists with the same i, so unequal lengths have to stop the test
    // here.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].code, b[i].code) << "item " << i;
        EXPECT_EQ(a[i].bytes, b[i].bytes) << "item " << i << " code " << a[i].code;
    }
}

// A picture showing an embedded drawing carries the whole stream inline; it comes back as a drawing again, not as
// an unknown picture that is never drawn.
TEST_F(Streams, EmbeddedDrawingComesBackAsADrawing) {
    DataBuffer* inner = NewStream();
    StreamAddLine(inner, {0, 0}, {10, 10});
    StreamAddMark(inner, kStmEnd);
    StreamSetLength(inner);
    StreamUpdateBounds(inner, false);
    // The picture refers to its drawing by this index into the page's extensions; the assertion
    // takes 0 or less as a failure to add it.
    int32_t index = GraphicExtAddSharedStream(g, DataBytes(inner), int32_t(DataLength(inner)));
    ASSERT_GT(index, 0);
    PictItem pict{0x8AC, 32, {0, 0, 50, 50}, kExtStream, 0, uint32_t(index)};
    ObjNewPict(g, pict, 0);

    DataBuffer* s = Written();
    // A second page has extensions of its own, so the drawing can only be found there if its bytes
    // travelled inside the stream. Reading back into g could hide a reference to the old
    // extension.
    GraphicRecord* other = GraphicCreatePage(2, 0);
    ASSERT_EQ(StreamToObjects(other, s), kStatusOK);
    ASSERT_EQ(ObjIndexCount(other), 1);
    uint8_t* item = ObjFindMainItem(other, ObjIndexEntry(other, 1)->offset);
    // In a PictItem the type word is at offset 20, after the head and the frame, and the extension
    // index is at 28. Both the item and the extension it points to must say kExtStream.
    EXPECT_EQ(LoadU32(item + 20), kExtStream);
    EXPECT_EQ(GraphicExtRecord(other->extensions, LoadI32(item + 28))->type, kExtStream);
    GraphicDispose(other);
}

TEST_F(Streams, PictureDataKinds) {
    struct Case {
        const char* what;
        std::string data;
        uint32_t type;
    };
    // The binary cases pass an explicit length because their literals contain zero bytes, which
    // would end a plain C string. The Exif literal is split because E is a hex digit and would be
    // read as part of the \x10 escape. In the JPEG 2000 case the brand stands at offset 20, behind
    // 20 zero bytes.
    const Case cases[] = {
        {"PDF", "%PDF-1.4 ....", kExtPdf},
        {"PNG, first byte not tested", std::string("xPNG\r\n\x1a\n", 8), kExtPng},
        {"JPEG with JFIF", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), kExtJpeg},
        {"JPEG with Exif and no JFIF",
         std::string("\xFF\xD8\xFF\xE1\0\x10"
                     "Exif\0\0",
                     12),
         kExtPicture},
        {"JPEG 2000", std::string(20, '\0') + "jp2 ", kExtJpeg2000},
        {"too short for any test", "%P", kExtPicture},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageDataType(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()), c.type) << c.what;
}

TEST_F(Streams, PdfPictureBecomesAPdfExtension) {
    DataBuffer* s = NewStream();
    // No picture type is passed here, so kExtPdf can only come from the leading bytes of the data.
    StreamAddImage(s, 0, 0, 10, 10, "%PDF-1.4", 8);
    StreamAddComp(s, 0, 0, 5, 5, 0xD1, 0);
    StreamAddOrigin(s, 1, 1);
    StreamAddMark(s, kStmEnd);
    StreamSetLength(s);
    ASSERT_EQ(StreamToObjects(g, s), kStatusOK);
    ASSERT_EQ(ObjIndexCount(g), 1); // Comp and origin make nothing
    uint8_t* item = Main(Last());
    EXPECT_EQ(LoadU32(item + 20), kExtPdf);
}

TEST_F(Streams, PendingRadiusRoundsOnlyTheNextPolygon) {
    DataBuffer* s = NewStream();
    // The same three points are used for both polygons, so the radius item is the only thing that
    // can tell the two objects apart.
    FloatPoint p[3] = {{0, 0}, {10, 0}, {10, 10}};
    StreamAddRadius(s, 4);
    StreamAddPoints(s, p, 3, kStmPoly);
    StreamAddPoints(s, p, 3, kStmPoly);
    StreamAddMark(s, kStmEnd);
    StreamSetLength(s);
    ASSERT_EQ(StreamToObjects(g, s), kStatusOK);
    // Looks through the sub-items of object i for a radius. The first one found decides, by
    // comparing its float at offset 4 with 4; an object without one gives false.
    auto hasRadius = [&](int i) {
        for (uint8_t* it = ObjItemFirst(g, Entry(i)->offset); it; it = ObjItemNext(g, Entry(i)->offset, it))
            if (LoadU16(it) == kItemRadius) return LoadF32(it + 4) == 4.0f;
        return false;
    };
    EXPECT_TRUE(hasRadius(1));
    EXPECT_FALSE(hasRadius(2));
}

TEST_F(Streams, PlacedConversionMapsFrameOntoTarget) {
    DataBuffer* s = NewStream();
    StreamAddLine(s, {0, 0}, {100, 50});
    // The points repeat but stay within 0 to 99 and 0 to 49, inside the frame set below.
    std::vector<FloatPoint> many(3000);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = {float(i % 100), float(i % 50)};
    StreamAddPoints(s, many.data(), int32_t(many.size()), kStmPoly);
    StreamAddMark(s, kStmEnd);
    StreamSetLength(s);
    StreamSetBounds(s, 0, 0, 100, 50);
    // The frame is rounded outward; set it exactly for the mapping.
    FloatRect frame{0, 0, 100, 50};
    // The frame is the 16 bytes at offset 16 of the stream header. The mapping starts from it, so
    // a frame grown by rounding would shift and scale every expected value.
    std::memcpy(DataBytes(s) + 16, &frame, 16);
    // Target origin (200, 100) and size 50 x 25 against a frame of 100 x 50 give a scale of 0.5.
    // The line's end (100, 50) lands at 200 + 50 = 250 and 100 + 25 = 125.
    ASSERT_EQ(StreamToObjectsPlaced(g, DataBytes(s), DataLength(s), 200, 100, 50, 25, 0), kStatusOK);
    uint8_t* line = Main(Entry(1));
    EXPECT_FLOAT_EQ(LoadF32(line + 4), 200);
    EXPECT_FLOAT_EQ(LoadF32(line + 8), 100);
    EXPECT_FLOAT_EQ(LoadF32(line + 12), 250);
    // A polygon item has a 4-byte head and 8 bytes for each point, so 3000 points need a size of
    // 24004, which still fits the 16-bit size field.
    EXPECT_FLOAT_EQ(LoadF32(line + 16), 125);
    // Every point of a long polygon is kept.
    EXPECT_EQ((LoadU16(Main(Entry(2)) + 2) - 4) / 8, 3000);
}

// Shapes placed by their frame alone come through the placed conversion with the frame mapped onto the target.
TEST_F(Streams, PlacedConversionMapsFramedShapes) {
    DataBuffer* s = NewStream();
    StreamAddRect(s, 10, 10, 20, 10);
    StreamAddRRect(s, 10, 30, 20, 10, 2);
    StreamAddOval(s, 40, 20, 10, 10);
    StreamAddArc(s, 60, 20, 20, 20, 10, 120);
    StreamAddText(s, 60, 40, 30, 8, ShortStringFrom("T"));
    StreamAddMark(s, kStmEnd);
    StreamSetLength(s);
    FloatRect frame{0, 0, 100, 50};
    // Written straight into the header so that the frame is exactly 100 x 50, whatever bounds the
    // shapes themselves have.
    std::memcpy(DataBytes(s) + 16, &frame, 16);
    ASSERT_EQ(StreamToObjectsPlaced(g, DataBytes(s), DataLength(s), 200, 100, 50, 25, 0), kStatusOK);
    ASSERT_EQ(ObjIndexCount(g), 5);

    struct Case {
        uint16_t code;
        float x, y, w, h;
    };
    // Every expected frame is 200 + x / 2, 100 + y / 2 with width and height halved. The oval at
    // (40, 20), 10 x 10, becomes (220, 110), 5 x 5.
    const Case cases[] = {
        {0x94, 205, 105, 10, 5},  {0x95, 205, 115, 10, 5}, {0x96, 220, 110, 5, 5},
        {0x97, 230, 110, 10, 10}, {0x9E, 230, 120, 15, 0},
    };
    // The objects are checked through a stream written from them, where each of these shapes
    // begins with x, y, width and height, so one loop serves all five.
    std::vector<Item> back = Items(Written());
    for (const Case& c : cases) {
        // The high byte of a code carries flags, such as the circle flag of an arc in a square
        // frame, so only the low byte is compared.
        auto it = std::find_if(back.begin(), back.end(), [&](const Item& i) { return (i.code & 0xFF) == c.code; });
        ASSERT_NE(it, back.end()) << c.code;
        ASSERT_GE(it->values.size(), 4u) << c.code;
        EXPECT_FLOAT_EQ(it->values[0], c.x) << c.code;
        EXPECT_FLOAT_EQ(it->values[1], c.y) << c.code;
        EXPECT_FLOAT_EQ(it->values[2], c.w) << c.code;
        // A text's written height comes from its text size, not from its frame.
        if (c.code != 0x9E) {
            EXPECT_FLOAT_EQ(it->values[3], c.h) << c.code;
        }
    }
}

// Arrowheads resolved into plain shapes, for a line (0, 0) to (L, 0) of width w with the begin arrow code.
TEST_F(Streams, ArrowheadsBecomePolygonsLinesAndDots) {
    struct Case {
        const char* what;
        float length, width;
        uint16_t code;
        uint16_t shapeCode;       // the arrow's own item; 0 for none
        std::vector<float> shape; // its payload
        std::vector<float> line;  // the line item written last
    };
    // The triangle is 6 long at width 1, and the line then starts at its base, x = 6. On a line of
    // length 5 it does not fit: the head points are mirrored to x = -6 and the line is extended to
    // -9. The dot is a 2 x 2 oval centred on the end and leaves the line as it is, while the slash
    // is itself a line item across the end.
    const Case cases[] = {
        {"triangle", 100, 1, 0x023, 0x98, {0, 0, 6, -3, 6, 3, 0, 0}, {6, 0, 100, 0}},
        {"triangle turned outward on a short line", 5, 1, 0x023, 0x98, {0, 0, -6, -3, -6, 3, 0, 0}, {-9, 0, 5, 0}},
        {"dot", 100, 0.3f, 0x502, 0x296, {-1, -1, 2, 2}, {0, 0, 100, 0}},
        {"slash moves the end beyond it", 100, 1, 0x322, 0x92, {2, -2, -2, 2}, {-2, 0, 100, 0}},
        {"unknown shape writes nothing", 100, 1, 0x622, 0, {}, {0, 0, 100, 0}},
    };
    for (const Case& c : cases) {
        // Written puts out all objects of the page, so each case needs an empty one; a line left
        // from the case before would add its items to the list.
        GraphicDispose(g);
        g = GraphicCreatePage(1, 0);
        PenReset();
        Line(c.width, c.code, 0, 0x112233);
        ObjNewLine(g, 0, 0, c.length, 0, kFlagArrows);
        std::vector<Item> items = Items(Written());
        // Guards the index below: with fewer than two items, size() - 2 would wrap round to a huge
        // unsigned number.
        ASSERT_GE(items.size(), 2u) << c.what;
        const Item& last = items[items.size() - 2]; // before the end item
        EXPECT_EQ(last.code, 0x92) << c.what;
        EXPECT_EQ(last.values, c.line) << c.what;
        // A case without a shape of its own counts as found from the start, since there is no item
        // to look for.
        bool found = c.shapeCode == 0;
        // Stops before the last two items, the line itself and the end item. The slash has the
        // same code 0x92 as the line, so including the line would compare it with the slash's
        // points.
        for (size_t i = 0; i + 2 < items.size(); ++i)
            if (items[i].code == c.shapeCode) {
                found = true;
                EXPECT_EQ(items[i].values, c.shape) << c.what;
            }
        EXPECT_TRUE(found) << c.what;
        if (c.code == 0x023 && c.length == 100) {
            // The filled head takes the line colour as its fill.
            bool fill = false;
            // The colour is read from the raw bytes, since values would hold its bits taken as a
            // float. If several fill colours are written, the last one decides.
            for (const Item& it : items)
                if (it.code == kStmFillColor) fill = LoadU32(it.bytes.data() + 4) == 0x112233u;
            EXPECT_TRUE(fill);
        }
    }
}

TEST_F(Streams, WriterNormalisesRectsAndClampsRadii) {
    ObjNewRRect(g, {0, 0, 40, 20}, 30, 0);
    std::vector<Item> items = Items(Written());
    bool found = false;
    for (const Item& it : items)
        if (it.code == kStmRRect) {
            found = true;
            // The fifth value is the radius, after the frame. For a 40 x 20 rect the asked 30 is
            // cut to half the shorter side, 20 / 2 = 10.
            EXPECT_EQ(it.values[4], 10);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(LoadF32(Main(Last()) + 20), 10); // kept in the object too
}

TEST_F(Streams, DeletedObjectsAndLabelFieldsLeaveNoTrace) {
    // One object is already deleted when it is made and the other is a label field; neither may
    // leave a shape in the stream.
    ObjNewRect(g, 0, 0, 5, 5, kStatusDeleted);
    FieldItemHead field{0xC1, 0, {0, 0, 30, 10}, 0, 0};
    ObjNewField(g, field, ShortStringFrom("K1"), FourCC("sKen"), 0);
    // Shape codes such as 0x92, 0x94 and 0x9E have bit 0x80 set, so testing that one bit covers
    // all of them and lets the remaining items, such as the end item, pass.
    std::vector<Item> items = Items(Written());
    for (const Item& it : items)
        EXPECT_FALSE(it.code & 0x80) << it.code;
}

TEST_F(Streams, TextBytesDropTrailingControls) {
    DataBuffer* s = NewStream();
    StreamAddTextBytes(s, 0, 0, 10, 10, reinterpret_cast<const uint8_t*>("ab\r"), 3);
    // With its only byte dropped this text is empty, and an empty text writes no item, so one item
    // remains from the two calls.
    StreamAddTextBytes(s, 0, 0, 10, 10, reinterpret_cast<const uint8_t*>("\r"), 1);
    std::vector<Item> items = Items(s);
    ASSERT_EQ(items.size(), 1u);
    // Byte 20 is the text's length, 2 for "ab" once the trailing return is gone.
    EXPECT_EQ(items[0].bytes[20], 2);
}

TEST_F(Streams, WrappedTextBecomesOneItemPerLine) {
    Pen.textSize = 12;
    // Line spacing counts in 256ths of the text size: 384 / 256 = 1.5, and 1.5 * 12 gives the step
    // of 18 expected between lines.
    Pen.lineSpacing = 384;
    std::string text = "one\rtwo\rthree";
    TextItemHead head{kKindText, 0, {10, 20, 200, 60}, 0, int16_t(text.size())};
    ObjNewText(g, head, text.data(), FourCC("text"), 0);
    std::vector<Item> texts;
    for (const Item& it : Items(Written()))
        if (it.code == kStmText) texts.push_back(it);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_FLOAT_EQ(texts[0].values[1], 24.5f);
    EXPECT_FLOAT_EQ(texts[1].values[1] - texts[0].values[1], 18);
    EXPECT_FLOAT_EQ(texts[2].values[1] - texts[1].values[1], 18);
}

TEST_F(Streams, DamagedStreamMakesNothing) {
    DataBuffer* s = NewStream();
    StreamAddLine(s, {0, 0}, {1, 1});
    StreamAddImage(s, 0, 0, 1, 1, "%PDF", 4);
    StreamAddMark(s, kStmEnd);
    StreamSetLength(s);
    // The offset is the 32-byte header, the 20-byte line item, then 20 bytes into the picture
    // item, past its head and frame.
    StoreU32(DataBytes(s) + 32 + 20 + 20, 0x10000); // the picture's data length points past the end
    EXPECT_EQ(StreamToObjects(g, s), kStatusStreamDamaged);
    EXPECT_EQ(StreamToObjectsPlaced(g, DataBytes(s), DataLength(s), 0, 0, 1, 1, 0), kStatusStreamDamaged);
    // The line ahead of the damaged picture is sound but makes no object either: a damaged stream
    // is refused as a whole, not converted up to the damage.
    EXPECT_EQ(ObjIndexCount(g), 0);
}

TEST_F(Streams, SymbolDefinitionBlocks) {
    DataBuffer* def = DataCreate();
    // The first word is the block count and starts at 0. Each block added raises it, so it reads 3
    // after the three calls below.
    uint8_t head[8] = {0, 0, 0, 0, 0x20, 0, 0, 0};
    DataAppendBytes(def, head, 8);
    uint8_t symb[36] = {};
    StoreU16(symb, 0xB1);
    StoreU16(symb + 2, 36);
    SymDefAddSymb(def, symb, {1, 2});
    uint8_t field[28] = {};
    StoreU16(field, 0xC1);
    StoreU16(field + 2, 28);
    SymDefAddField(def, field, ShortStringFrom("K"), FourCC("sKen"));
    SymDefAddPoint(def, {3, 4});
    const uint8_t* b = DataBytes(def);
    EXPECT_EQ(LoadU32(b), 3u);
    // Each block starts with its own size, head included, so adding it to the block's offset leads
    // to the next: 8 + 76 = 84 is the start of the second.
    EXPECT_EQ(LoadU32(b + 8), 36u + 40u);
    size_t second = 8 + 76;
    EXPECT_EQ(LoadU32(b + second), 28u + 4u + 40u);
    EXPECT_EQ(LoadU32(b + second + 4), FourCC("sKen"));
    // The field item starts 28 bytes after the block's 8-byte head, and its size is at offset 2 of
    // the item. The 28 passed in grows to 32 as the label is padded to 4 bytes.
    EXPECT_EQ(LoadU16(b + second + 8 + 20 + 8 + 2), 32); // the field item covers head and padded label
    EXPECT_EQ(LoadU32(b + second + 72), 24u);
    EXPECT_EQ(DataLength(def), 8u + 76u + 72u + 24u);
    // Without a definition nothing is written.
    SymDefAddPoint(nullptr, {0, 0});
    // Returns 0 for a null definition, so callers can go through the same calls when there is no
    // definition to fill.
    EXPECT_EQ(SymDefAddBlock(nullptr, 8), 0);
    ReleaseRef(def);
}

// An arc with a triangle at its start: the head is written as a polygon and the arc starts where the head ends.
TEST_F(Streams, ArcArrowPullsTheArcsStartBack) {
    Line(1, 0x023, 0);
    // The frame is square, so the arc is part of a circle of radius 50 and its item must carry the
    // circle flag.
    ObjNewArc(g, {0, 0, 100, 100}, 0, 90, kFlagArrows);
    std::vector<Item> items = Items(Written());
    const Item* arc = nullptr;
    bool head = false;
    for (const Item& it : items) {
        if (it.code == kStmPoly) head = true;
        if ((it.code & 0xFF) == kStmArc) arc = &it;
    }
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(head);
    EXPECT_EQ(arc->code, kStmArc | kStmCircle);
    // After the four frame values come the start angle and the sweep. Both change together: the
    // sweep loses what the start gains, so the far end stays at 90 degrees.
    float start = arc->values[4], sweep = arc->values[5];
    EXPECT_GT(start, 3.0f); // pulled back by the head's length of 3 on a radius of 50: about 3.4 degrees
    EXPECT_LT(start, 4.0f);
    EXPECT_NEAR(start + sweep, 90.0f, 1e-3);
}

namespace {

// A stream holding one raw item (its bytes as given), then the end item.
DataBuffer* StreamWithItem(const std::vector<uint8_t>& item) {
    // Appends the bytes as they are, so an item can claim sizes the normal Stream calls would not
    // write. The caller owns the result and has to release it.
    DataBuffer* s = StreamCreate(0, 0, 10, 10, 0, 0, 0);
    DataAppendBytes(s, item.data(), int32_t(item.size()));
    StreamAddMark(s, kStmEnd);
    StreamSetLength(s);
    return s;
}

// Builds an item whose size field matches its real length; size must be at least 4 for the head.
// Only the frame is filled, and bytes from 20 on stay 0 for the test to set.
std::vector<uint8_t> RawItem(uint16_t code, uint16_t size) {
    std::vector<uint8_t> item(size, 0);
    StoreU16(item.data(), code);
    StoreU16(item.data() + 2, size);
    for (size_t k = 4; k + 4 <= 20 && k + 4 <= size; k += 4)
        StoreF32(item.data() + k, 5.0f); // frame 5, 5, 5, 5
    return item;
}

} // namespace

// Items that claim more than they hold make nothing, in both conversions; under AddressSanitizer the reads past
// the items would also show.
TEST_F(Streams, HostileTextAndPictureItemsMakeNothing) {
    struct Case {
        const char* what;
        std::vector<uint8_t> item;
        size_t objects; // made from the stream
    };
    // At 20 bytes the item ends right after its frame, so there is not even a length byte to read.
    std::vector<uint8_t> textNoString = RawItem(kStmText, 20);
    std::vector<uint8_t> textLong = RawItem(kStmText, 24);
    textLong[20] = 200; // claims 200 bytes in an item that holds 3
    std::vector<uint8_t> textSound = RawItem(kStmText, 24);
    textSound[20] = 2;
    textSound[21] = 'o';
    textSound[22] = 'k';
    std::vector<uint8_t> pictNoFlag = RawItem(kStmPict & 0xFF, 24);
    StoreU32(pictNoFlag.data() + 20, 4000); // a data length without the has-data flag counts for nothing
    const Case cases[] = {
        {"text item without its length byte", textNoString, 0},
        {"text item shorter than its text", textLong, 0},
        {"sound text item", textSound, 1},
        {"picture item without data", pictNoFlag, 0},
    };
    for (const Case& c : cases) {
        for (bool placed : {false, true}) {
            GraphicDispose(g);
            g = GraphicCreatePage(1, 0);
            // Counted on the new page before converting, so the later comparison shows that a
            // rejected picture leaves no extension behind, whatever the page starts with.
            int32_t extensions = GraphicExtCount(g->extensions);
            DataBuffer* s = StreamWithItem(c.item);
            // The stream must pass the structural check first. Otherwise the conversions could
            // refuse it as damaged, and their own test of each item would never be reached.
            ASSERT_EQ(StreamCheck(DataBytes(s), DataLength(s)), kStatusOK) << c.what;
            OSStatusCode status =
                placed ? StreamToObjectsPlaced(g, DataBytes(s), DataLength(s), 0, 0, 10, 10, 0) : StreamToObjects(g, s);
            // An unusable item is skipped and the conversion still succeeds, unlike a damaged
            // stream, which returns an error.
            EXPECT_EQ(status, kStatusOK) << c.what;
            EXPECT_EQ(size_t(ObjIndexCount(g)), c.objects) << c.what << (placed ? ", placed" : "");
            EXPECT_EQ(GraphicExtCount(g->extensions), extensions) << c.what;
            if (c.objects == 1) {
                uint8_t* main = Main(Last());
                ASSERT_EQ(ItemTextLength(main), 2) << c.what;
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(ItemTextBytes(main)), 2), "ok") << c.what;
            }
            ReleaseRef(s);
        }
    }
}

// A picture's data is the block after the item, however long the item is.
TEST_F(Streams, PictureDataIsTheBlockAfterItsItem) {
    DataBuffer* s = NewStream();
    StreamAddImage(s, 0, 0, 10, 10, "%PDF-1.4", 8);
    StreamAddMark(s, kStmEnd);
    StreamSetLength(s);
    ASSERT_EQ(StreamToObjects(g, s), kStatusOK);
    ASSERT_EQ(ObjIndexCount(g), 1);
    PictItem pict{};
    ASSERT_TRUE(ItemLoad(Main(Last()), pict));
    // The size must be exactly 8 before the comparison below reads 8 bytes from the extension.
    ASSERT_EQ(GraphicExtDataSize(g->extensions, int32_t(pict.extension)), 8);
    EXPECT_EQ(std::memcmp(GraphicExtData(g->extensions, int32_t(pict.extension)), "%PDF-1.4", 8), 0);
}

// The values written into a symbol definition's blocks read back as given: the reference point in x, y order and
// the text style with justification and line spacing each in its own field.
TEST_F(Streams, SymbolDefinitionBlocksKeepTheirValues) {
    DataBuffer* def = DataCreate();
    uint8_t head[8] = {0, 0, 0, 0, 0x20, 0, 0, 0};
    DataAppendBytes(def, head, 8);
    // SymDefAddSymb and SymDefAddField get no style argument; the style item takes its values from
    // the pen, so the pen has to be set before they are called.
    PenReset();
    Pen.font = 21;
    Pen.face = 2;
    Pen.textSize = 9;
    Pen.justification = 2;
    // Unlike the justification of 2, so the two fields cannot be swapped unnoticed.
    Pen.lineSpacing = 384;
    Pen.textColor = 0x123456;
    SymbItem symb{{0xB1, 36}, {0, 0, 10, 10}, 0x1501, 0, 0, 0};
    SymDefAddSymb(def, reinterpret_cast<const uint8_t*>(&symb), {12, 34});
    FieldItemHead field{0xC1, 28, {0, 0, 10, 4}, 0, 0};
    SymDefAddField(def, reinterpret_cast<const uint8_t*>(&field), ShortStringFrom("K"), FourCC("sKen"));
    const uint8_t* b = DataBytes(def);
    bool sawReference = false, sawStyle = false;
    // Starts behind the definition's 8-byte head and steps from block to block by the size each
    // one begins with.
    for (size_t block = 8; block + 8 <= DataLength(def); block += LoadU32(b + block)) {
        size_t end = block + LoadU32(b + block);
        // A block size of 0 would keep the loop on the same block for ever; this ends the test
        // instead.
        ASSERT_GT(end, block);
        // Items follow the block's own 8-byte head. A size below 4 cannot be an item, since the
        // head alone takes 4 bytes, so it ends the block.
        for (size_t at = block + 8; at + 4 <= end && ItemSize(b + at) >= 4; at += ItemSize(b + at)) {
            const uint8_t* item = b + at;
            if (ItemCode(item) == kItemSymRefPt) {
                PointItem p{};
                ASSERT_TRUE(ItemLoad(item, p));
                EXPECT_EQ(p.point.x, 12.0f);
                EXPECT_EQ(p.point.y, 34.0f);
                sawReference = true;
            } else if (ItemCode(item) == kItemTextStyle) {
                TextStyleItem t{};
                ASSERT_TRUE(ItemLoad(item, t));
                EXPECT_EQ(t.font, 21);
                EXPECT_EQ(t.face, 2);
                EXPECT_EQ(t.size, 9.0f);
                EXPECT_EQ(t.justification, 2);
                EXPECT_EQ(t.lineSpacing, 384);
                EXPECT_EQ(t.color, 0x123456u);
                sawStyle = true;
            }
        }
    }
    // The value checks run only when an item is found, so without these flags a definition lacking
    // both items would pass.
    EXPECT_TRUE(sawReference);
    EXPECT_TRUE(sawStyle);
    ReleaseRef(def);
}
