// Object constructors: block tag, size, status, the attribute items from the pen and their order.
#include "core/object_constructors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/graphic_extension.h"
#include "core/graphic_stores.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/system_helpers.h"
#include "support/graphic_handle.h"

namespace {

using Items = std::vector<std::pair<uint16_t, uint16_t>>; // code, size

// Reads the block through its own header instead of trusting the library's item walkers. A block
// starts with its size and tag, 8 bytes together, and each item with a 16-bit code and a 16-bit
// size that counts the item's own header. A missing block gives an empty list.
Items ItemsOf(GraphicRecord* g, uint32_t offset) {
    Items items;
    uint8_t* block = ObjGetBlock(g, offset);
    if (!block) return items;
    // The size stored in the block, not the stream's length, bounds the walk. An end item that
    // lies outside the stored size is therefore absent from the result and the comparison fails.
    uint32_t size = LoadU32(block);
    // Walk by hand so that a missing end item or a wrong size shows in the result.
    for (uint32_t at = 8; at + 4 <= size;) {
        uint16_t code = LoadU16(block + at), itemSize = LoadU16(block + at + 2);
        items.push_back({code, itemSize});
        // The bad item is recorded before the walk stops, so it shows up in the failure message.
        // Without the stop, a size of 0 would leave the position unchanged and the loop would not
        // end.
        if (itemSize < 4) break;
        at += itemSize;
    }
    return items;
}

// Gives neighbouring pen fields different values, so that a constructor that swaps two of them or
// writes one at the wrong offset is caught when the item is read back. The reset comes first
// because the pen is shared by all tests here, and fields not set below must not keep values from
// an earlier one.
void SetPen() {
    PenReset();
    Pen.lineKind = 3;
    Pen.lineCaps = 2;
    Pen.lineWidth = 1.5f;
    Pen.lineColor = 0x00112233;
    Pen.beginArrow = 0x21;
    Pen.endArrow = 0x43;
    Pen.fillKind = 0x1005;
    Pen.fillWide = 7;
    Pen.fillColor = 0x00445566;
    // Negative on purpose for the reader: the font is a signed 16-bit value in the item and has to
    // be loaded with LoadI16, as the pen test below does.
    Pen.font = -18400;
    Pen.face = 3;
    Pen.textSize = 12.0f;
    Pen.justification = 2;
    Pen.lineSpacing = 300;
    Pen.textColor = 0x00778899;
    Pen.rotation = 45.0f;
}

// Short names keep the expected item lists in the table below readable as one row per object.
constexpr uint16_t LS = kItemLineStyle, LA = kItemLineArrow, LZ = kItemLineSize, LC = kItemLineColor,
                   FS = kItemFillStyle, FC = kItemFillColor, TS = kItemTextStyle, RO = kItemRotate, EN = kItemEnd;

// Three points take 24 bytes, so an item with a 4-byte header and these points is 28 bytes long,
// the size expected below for paths and polygons.
const FloatPoint kPts[3] = {{1, 2}, {3, 4}, {5, 6}};

} // namespace

// Each case's block size is 8 bytes of header plus the sum of its item sizes: for the point, 8 + 8
// + 8 + 12 + 4 = 40. When an item is added or grows, both the list and the size in that row have
// to change. The status and the main item's code are checked separately because they can differ:
// the measure line has status 0xA2 but item code 0x4A2.
TEST(ObjectConstructors, EveryKindWritesItsItemsInOrder) {
    struct Case {
        const char* name;
        std::function<void(GraphicRecord*)> make;
        const char* tag;
        uint32_t size;
        uint32_t status;
        Items items;
    };
    // Ready-made items begin with their own header in little-endian order: code 0x08B1, then size
    // 36. The size has to match the array's length, since the constructor gets a bare pointer and
    // has no other way to learn it.
    static const uint8_t symb36[36] = {0xB1, 0x08, 36, 0};
    static const uint8_t work116[116] = {0xB2, 0x08, 116, 0};
    static const uint8_t rail[116] = {0xD1, 0x00, 116, 0};
    // Unlike the arrays above, this one has no code or size in its first bytes. The expected item
    // still reads 0xBA and 32, so the constructor supplies both.
    static const uint8_t logo32[32] = {0};
    const FloatRect frame{10, 20, 30, 40};
    // The size field is left at 0 because the constructor works it out from the text length, here
    // 5: 24 bytes of head plus 5 letters, rounded up to a multiple of four, make 32.
    TextItemHead text{kKindText, 0, frame, 0, 5};
    // Has no length field for its string: the string follows the 28-byte head as a length byte and
    // the letters. Three letters give 28 + 1 + 3 = 32, four give 33, which is rounded up to 36.
    FieldItemHead field{0xC1, 0, frame, 1, 2};
    const Case cases[] = {
        {"point",
         [](GraphicRecord* g) {
             ObjNewPoint(g, {1, 2}, 0);
         },
         "pnt ",
         40,
         0xA1,
         {{LZ, 8}, {LC, 8}, {0xA1, 12}, {EN, 4}}},
        {"line",
         [](GraphicRecord* g) { ObjNewLine(g, 0, 0, 5, 5, kStatusSelected); },
         "line",
         48,
         0x1000A2,
         {{LS, 16}, {0xA2, 20}, {EN, 4}}},
        {"line with arrows",
         [](GraphicRecord* g) { ObjNewLine(g, 0, 0, 5, 5, 0x400); },
         "line",
         56,
         0x4A2,
         {{LS, 16}, {LA, 8}, {0x4A2, 20}, {EN, 4}}},
        {"measure line",
         [](GraphicRecord* g) { ObjNewMeasureLine(g, 0, 0, 5, 5, nullptr, 0); },
         "line",
         76,
         0xA2,
         {{LS, 16}, {LA, 8}, {TS, 20}, {0x4A2, 20}, {EN, 4}}},
        {"measure line with text part",
         [](GraphicRecord* g) {
             // The 16 bytes are added to the main item, which grows from 20 to 36, and not written
             // as an item of their own. The block grows by the same amount, from 76 to 92.
             static const uint8_t part[16] = {};
             ObjNewMeasureLine(g, 0, 0, 5, 5, part, 0);
         },
         "line",
         92,
         0xA2,
         {{LS, 16}, {LA, 8}, {TS, 20}, {0x4A2, 36}, {EN, 4}}},
        {"curve",
         [](GraphicRecord* g) {
             // Six floats are three points, so the item is 4 + 24 = 28 bytes.
             ObjNewCurve(g, {0, 0, 1, 1, 2, 0}, 0);
         },
         "curv",
         56,
         0xA3,
         {{LS, 16}, {0xA3, 28}, {EN, 4}}},
        {"curve with arrows",
         [](GraphicRecord* g) {
             // The flag 0x400 goes into both the status and the item code, giving 0x4A3, and
             // brings in the 8-byte arrow item behind the line style.
             ObjNewCurve(g, {0, 0, 1, 1, 2, 0}, 0x400);
         },
         "curv",
         64,
         0x4A3,
         {{LS, 16}, {LA, 8}, {0x4A3, 28}, {EN, 4}}},
        {"path",
         [](GraphicRecord* g) { ObjNewPath(g, kPts, 3, 0x1A9, 0); },
         "path",
         56,
         0x1A9,
         {{LS, 16}, {0x1A9, 28}, {EN, 4}}},
        {"filled path",
         [](GraphicRecord* g) { ObjNewFilledPath(g, kPts, 3, 0xA9, 0); },
         "path",
         68,
         0xA9,
         {{LS, 16}, {FS, 12}, {0xA9, 28}, {EN, 4}}},
        {"rect",
         [](GraphicRecord* g) { ObjNewRect(g, 1, 2, 3, 4, 0); },
         "rect",
         68,
         0xA4,
         {{LS, 16}, {FS, 12}, {RO, 8}, {0xA4, 20}, {EN, 4}}},
        {"rounded rect",
         [&](GraphicRecord* g) { ObjNewRRect(g, frame, 5, 0); },
         "rrct",
         72,
         0xA5,
         {{LS, 16}, {FS, 12}, {RO, 8}, {0xA5, 24}, {EN, 4}}},
        {"circle",
         [](GraphicRecord* g) {
             // Equal width and height add 0x200 to the code, so 0xA6 becomes 0x2A6 in the status
             // and in the item.
             ObjNewOval(g, {0, 0, 10, 10}, 0);
         },
         "oval",
         68,
         0x2A6,
         {{LS, 16}, {FS, 12}, {RO, 8}, {0x2A6, 20}, {EN, 4}}},
        {"oval",
         [](GraphicRecord* g) {
             // One unit of difference between the sides is enough to leave the 0x200 flag out.
             ObjNewOval(g, {0, 0, 10, 11}, 0);
         },
         "oval",
         68,
         0xA6,
         {{LS, 16}, {FS, 12}, {RO, 8}, {0xA6, 20}, {EN, 4}}},
        {"arc",
         [&](GraphicRecord* g) { ObjNewArc(g, frame, 0, 90, 0); },
         "arc ",
         76,
         0xA7,
         {{LS, 16}, {FS, 12}, {RO, 8}, {0xA7, 28}, {EN, 4}}},
        {"arc with arrows",
         [&](GraphicRecord* g) { ObjNewArc(g, frame, 0, 90, 0x400); },
         "arc ",
         72,
         0x4A7,
         {{LS, 16}, {LA, 8}, {RO, 8}, {0x6A7, 28}, {EN, 4}}},
        {"measure arc",
         [&](GraphicRecord* g) { ObjNewMeasureArc(g, frame, 0, 90, nullptr, 0); },
         "arc ",
         92,
         0xA7,
         {{LS, 16}, {LA, 8}, {TS, 20}, {RO, 8}, {0x6A7, 28}, {EN, 4}}},
        {"measure arc with part",
         [&](GraphicRecord* g) {
             // As with the measure line, the part lengthens the main item, here from 28 to 36
             // bytes. The item's extra flags, 0x6A7 against 0xA7, do not reach the status.
             static const uint8_t p[8] = {};
             ObjNewMeasureArc(g, frame, 0, 90, p, 0);
         },
         "arc ",
         100,
         0xA7,
         {{LS, 16}, {LA, 8}, {TS, 20}, {RO, 8}, {0x6A7, 36}, {EN, 4}}},
        {"closed poly",
         [](GraphicRecord* g) { ObjNewPoly(g, kPts, 3, 0x4A8, 0); },
         "poly",
         68,
         0x4A8,
         {{LS, 16}, {FS, 12}, {0x4A8, 28}, {EN, 4}}},
        {"poly with radius",
         [](GraphicRecord* g) { ObjNewPolyRadius(g, kPts, 3, 2.5f, 0); },
         "poly",
         64,
         0xA8,
         {{LS, 16}, {kItemRadius, 8}, {0xA8, 28}, {EN, 4}}},
        {"form",
         [&](GraphicRecord* g) { ObjNewForm(g, frame, 5, 2, 0); },
         "form",
         72,
         0xAB,
         {{LS, 16}, {FS, 12}, {RO, 8}, {0xAB, 24}, {EN, 4}}},
        {"picture",
         [&](GraphicRecord* g) {
             // Code and size are passed as 0 and come out as 0x8AC and 32, so the caller needs to
             // fill in just the frame and the picture fields.
             ObjNewPict(g, PictItem{0, 0, frame, kExtPng, 0, 1}, 0);
         },
         "pict",
         52,
         0x8AC,
         {{RO, 8}, {0x8AC, 32}, {EN, 4}}},
        {"picture with reference",
         [&](GraphicRecord* g) {
             // This variant takes a finished item as raw bytes, so code and size must already be
             // right, in contrast to the case above.
             PictItem item{0x8AC, 32, frame, kExtPng, 0, 1};
             ObjNewPictWithRef(g, reinterpret_cast<const uint8_t*>(&item), {1, 1}, 0);
         },
         "pict",
         72,
         0x8AC,
         {{LC, 8}, {RO, 8}, {kItemSymRefPt, 12}, {0x8AC, 32}, {EN, 4}}},
        {"stream picture",
         [&](GraphicRecord* g) { ObjNewStreamPict(g, frame, 1, 0); },
         "pict",
         60,
         0x8AC,
         {{LC, 8}, {RO, 8}, {0x8AC, 32}, {EN, 4}}},
        {"text of 5 bytes",
         [&](GraphicRecord* g) { ObjNewText(g, text, "hello", FourCC("text"), 0); },
         "text",
         72,
         0xAE,
         {{TS, 20}, {RO, 8}, {0xAE, 32}, {EN, 4}}},
        {"memo",
         [&](GraphicRecord* g) { ObjNewMemo(g, text, "hello", 0); },
         "memo",
         72,
         0xB9,
         {{FC, 8}, {TS, 20}, {0xB9, 32}, {EN, 4}}},
        {"table",
         [](GraphicRecord* g) {
             uint8_t head[48] = {};
             // Offset 40 of the table head holds the number of rows. The constructor reads it to
             // know how many row values to copy: 48 bytes of head plus 2 * 4 bytes give the item
             // size of 56.
             StoreI32(head + 40, 2);
             const uint32_t rows[2] = {7, 8};
             ObjNewList(g, head, rows, 0);
         },
         "list",
         92,
         0xB6,
         {{LZ, 8}, {LC, 8}, {RO, 8}, {0xB6, 56}, {EN, 4}}},
        {"logo", [](GraphicRecord* g) { ObjNewLogo(g, logo32, 0); }, "logo", 44, 0xBA, {{0xBA, 32}, {EN, 4}}},
        {"symbol begin",
         [&](GraphicRecord* g) { ObjNewSymbolBegin(g, frame, 90, kStatusSelected); },
         "sBeg",
         40,
         0x100084,
         {{RO, 8}, {0x84, 20}, {EN, 4}}},
        {"symbol end", [](GraphicRecord* g) { ObjNewSymbolEnd(g); }, "sEnd", 16, 123, {{123, 4}, {EN, 4}}},
        {"symbol",
         [](GraphicRecord* g) {
             ObjNewSymb(g, symb36, {5, 5});
         },
         "symb",
         76,
         0x8B1,
         {{LC, 8}, {RO, 8}, {kItemSymRefPt, 12}, {0x8B1, 36}, {EN, 4}}},
        {"work",
         [](GraphicRecord* g) {
             ObjNewWork(g, work116, {5, 5});
         },
         "work",
         176,
         0x8B2,
         {{TS, 20}, {LC, 8}, {RO, 8}, {kItemSymRefPt, 12}, {0x8B2, 116}, {EN, 4}}},
        {"component",
         [](GraphicRecord* g) { ObjNewComponent(g, rail, 0); },
         "sCom",
         136,
         0xD1,
         {{FC, 8}, {0xD1, 116}, {EN, 4}}},
        {"label field of 3 bytes",
         [&](GraphicRecord* g) { ObjNewField(g, field, ShortStringFrom("K1a"), FourCC("sKen"), 0); },
         "sKen",
         72,
         0xC1,
         {{TS, 20}, {RO, 8}, {0xC1, 32}, {EN, 4}}},
        {"label field of 4 bytes",
         [&](GraphicRecord* g) { ObjNewField(g, field, ShortStringFrom("K1ab"), FourCC("sKen"), 0); },
         "sKen",
         76,
         0xC1,
         {{TS, 20}, {RO, 8}, {0xC1, 36}, {EN, 4}}},
        {"connection label",
         [&](GraphicRecord* g) {
             ObjNewAns(g, field, {1, 1}, ShortStringFrom("13"), 0);
         },
         "sAns",
         84,
         0xC5,
         {{TS, 20}, {RO, 8}, {kItemAnsRefPt, 12}, {0xC5, 32}, {EN, 4}}},
        {"connection point",
         [](GraphicRecord* g) {
             // The status still carries 0xC5, although the block has no item with that code, just
             // the point item and the end.
             ObjNewAnsPoint(g, {1, 1}, 0);
         },
         "sPnt",
         24,
         0xC5,
         {{kItemAnsPnt, 12}, {EN, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh graphic per case puts the object at index 1 and its block at the start of the
        // data, which is what makes the exact stream length below predictable.
        TestGraphic t(1);
        SetPen();
        c.make(t.g);
        // Stops here if nothing was made, because the lines below read through the index entry of
        // object 1.
        ASSERT_EQ(ObjIndexCount(t.g), 1);
        uint32_t at = ObjIndexOffset(t.g, 1);
        EXPECT_EQ(ObjBlockTag(t.g, at), FourCC(c.tag[0], c.tag[1], c.tag[2], c.tag[3]));
        EXPECT_EQ(ObjBlockSize(t.g, at), c.size);
        // The stream has 8 bytes in front of its first block. A longer stream would mean that a
        // constructor reserved more room than it finally used.
        EXPECT_EQ(DataLength(t.g->stream), 8 + c.size) << "the stream holds exactly the block";
        EXPECT_EQ(ObjIndexEntry(t.g, 1)->status, c.status);
        EXPECT_EQ(ItemsOf(t.g, at), c.items);
    }
}

// Pins the byte offset of pen values inside the attribute items. The offsets count from the first
// item: in the rectangle the line style takes 0 to 15, the fill style 16 to 27, the rotation 28 to
// 35, and the main item starts at 36. Moving or resizing one of them shifts the offsets behind it.
TEST(ObjectConstructors, AttributeItemsCarryThePen) {
    TestGraphic t(1);
    SetPen();
    ObjNewRect(t.g, 1, 2, 3, 4, 0);
    ObjNewText(t.g, TextItemHead{kKindText, 0, {0, 0, 10, 10}, 0, 0}, "", FourCC("text"), 0);
    ObjNewLine(t.g, 0, 0, 1, 1, 0x400);
    uint8_t* rect = ObjGetItems(t.g, ObjIndexOffset(t.g, 1));
    EXPECT_EQ(LoadU16(rect + 4), 3);
    EXPECT_EQ(LoadU16(rect + 6), 2);
    EXPECT_EQ(LoadF32(rect + 8), 1.5f);
    EXPECT_EQ(LoadU32(rect + 12), 0x00112233u);
    // The fill style starts at 16, so its first value behind the 4-byte header is at 20.
    EXPECT_EQ(LoadU16(rect + 20), 0x1005);
    EXPECT_EQ(LoadU16(rect + 22), 7);
    EXPECT_EQ(LoadU32(rect + 24), 0x00445566u);
    EXPECT_EQ(LoadF32(rect + 32), 45.0f);
    // The main item starts at 36 and its frame at 40, right behind the header.
    EXPECT_EQ(LoadF32(rect + 40), 1.0f) << "frame x";

    uint8_t* text = ObjGetItems(t.g, ObjIndexOffset(t.g, 2));
    EXPECT_EQ(LoadI16(text + 4), -18400);
    EXPECT_EQ(LoadU16(text + 6), 3);
    EXPECT_EQ(LoadF32(text + 8), 12.0f);
    EXPECT_EQ(LoadU16(text + 12), 2);
    EXPECT_EQ(LoadU16(text + 14), 300);
    EXPECT_EQ(LoadU32(text + 16), 0x00778899u);

    uint8_t* line = ObjGetItems(t.g, ObjIndexOffset(t.g, 3));
    // Skips the 16-byte line style to reach the arrow item, which is there because the line was
    // made with the flag 0x400.
    EXPECT_EQ(LoadU16(line + 16 + 4), 0x21);
    EXPECT_EQ(LoadU16(line + 16 + 6), 0x43);
}

TEST(ObjectConstructors, TextsAndStringsArePaddedWithZeros) {
    TestGraphic t(1);
    PenReset();
    ObjNewText(t.g, TextItemHead{kKindText, 0, {0, 0, 10, 10}, 0, 5}, "hello", FourCC("text"), 0);
    // The first block is at offset 8. Its text style of 20 bytes and rotation of 8 bytes come
    // before the text item.
    uint8_t* item = ObjGetItems(t.g, 8) + 20 + 8;
    EXPECT_EQ(LoadU16(item + 2), 32);
    EXPECT_EQ(LoadI16(item + 22), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(item + 24), 5), "hello");
    // The letters fill bytes 24 to 28, and the item is rounded up from 29 to 32 bytes. The three
    // bytes left over must be cleared, or leftover memory would end up in the stream.
    EXPECT_EQ(item[29], 0);
    EXPECT_EQ(item[30], 0);
    EXPECT_EQ(item[31], 0);

    ObjNewField(t.g, FieldItemHead{0xC3, 0, {}, 0, 0}, ShortStringFrom("abc"), FourCC("sOrt"), 0);
    // Again 20 bytes of text style and 8 of rotation are skipped. The string begins at 28 with its
    // length byte, and three letters fill the item exactly, to 32.
    uint8_t* f = ObjGetItems(t.g, ObjIndexOffset(t.g, 2)) + 28;
    EXPECT_EQ(LoadU16(f + 2), 32);
    EXPECT_EQ(f[28], 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(f + 29), 3), "abc");
}

// Neither constructor takes status flags, so a caller cannot ask for a selection. The count is
// checked as well as the status bits because the two are kept separately and have to agree.
TEST(ObjectConstructors, SymbolsAndSymbolEndsAreNeverSelected) {
    TestGraphic t(1);
    static const uint8_t symb[36] = {0xB1, 0x08, 36, 0};
    ObjNewSymb(t.g, symb, {0, 0});
    ObjNewSymbolEnd(t.g);
    EXPECT_EQ(t.g->selCount, 0);
    EXPECT_EQ(ObjIndexEntry(t.g, 1)->status & kStatusSelected, 0u);
    EXPECT_EQ(ObjIndexEntry(t.g, 2)->status & kStatusSelected, 0u);
}

TEST(ObjectConstructors, NothingIsMadeWithoutAStreamOrWithBadCallerItems) {
    TestGraphic t(1);
    // States a size of 37, which is not a multiple of four and is longer than the array behind it.
    // Copying by that size would read past the end.
    static const uint8_t badSize[36] = {0xB1, 0x08, 37, 0};
    ObjNewSymb(t.g, badSize, {0, 0});
    ObjNewSymb(t.g, nullptr, {0, 0});
    EXPECT_EQ(ObjIndexCount(t.g), 0);
    // Takes the stream away from a graphic that is otherwise intact. The constructors must then
    // return without writing, and the one that returns an offset gives 0, which cannot be mistaken
    // for a block since the first one starts at 8.
    GraphicDisposeStream(t.g);
    EXPECT_EQ(ObjNewSymbolBegin(t.g, {}, 0, 0), 0u);
    ObjNewRect(t.g, 0, 0, 1, 1, 0);
    EXPECT_EQ(ObjIndexCount(t.g), 0);
}

// The segment functions take the current point as an argument but store just the new points,
// because the start is already the last point of the path. A quadratic segment adds two points and
// a cubic one three, so that a reader can split the list by the path's kind.
TEST(ObjectConstructors, PathSegmentsAppendToTheLastObject) {
    struct Case {
        const char* name;
        std::function<void(GraphicRecord*)> add;
        std::vector<FloatPoint> expected;
    };
    const FloatPoint p0{0, 0}, p1{4, 0};
    const Case cases[] = {
        {"cubic as two quadratics",
         [](GraphicRecord* g) {
             // Each control point lies three quarters of the way from an end to its cubic control:
             // from (0,0) towards (0,4) gives (0,3), from (4,0) towards (4,4) gives (4,3). The two
             // curves meet at the midpoint of those, (2,3), which is also the cubic's own point at
             // one half.
             PathAddCubicAsQuads(g, {0, 0}, {0, 4}, {4, 4}, {4, 0});
         },
         {{0, 3}, {2, 3}, {4, 3}, {4, 0}}},
        {"line as cubic", [&](GraphicRecord* g) { PathAddLineCubic(g, p0, p1); }, {{4, 0}, {4, 0}, {4, 0}}},
        {"line as cubic with middle controls",
         [&](GraphicRecord* g) { PathAddLineCubicMid(g, p0, p1); },
         {{2, 0}, {2, 0}, {4, 0}}},
        {"quadratic as cubic",
         [&](GraphicRecord* g) {
             // The controls come out halfway between the given control and each end: (0,0) and
             // (2,2) give (1,1), (2,2) and (4,0) give (3,1).
             PathAddQuadAsCubic(g, p0, {2, 2}, p1);
         },
         {{1, 1}, {3, 1}, {4, 0}}},
        {"line as quadratic", [&](GraphicRecord* g) { PathAddLineQuad(g, p0, p1); }, {{2, 0}, {4, 0}}},
        {"move in a quadratic path keeps the pairs",
         [&](GraphicRecord* g) { PathAddLineQuadEnd(g, p0, p1); },
         {{4, 0}, {4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGraphic t(1);
        const FloatPoint start{0, 0};
        // A path of one point has a 12-byte main item and a block of 8 + 16 + 12 + 4 = 40 bytes,
        // the base of the sizes checked below.
        ObjNewPath(t.g, &start, 1, 0x1A9, 0);
        c.add(t.g);
        uint32_t at = ObjIndexOffset(t.g, 1);
        uint32_t n = uint32_t(c.expected.size());
        EXPECT_EQ(ObjBlockSize(t.g, at), 40 + 8 * n);
        EXPECT_EQ(DataLength(t.g->stream), 8 + 40 + 8 * n);
        // Looked up after the append, since growing the stream may move its bytes and leave an
        // earlier pointer dangling.
        uint8_t* main = DataBytes(t.g->stream) + ObjFirstMainItemOffset(t.g, at);
        // The item's own size has to grow along with the block's. The new points start at offset
        // 12, behind the 4-byte header and the 8-byte start point.
        EXPECT_EQ(LoadU16(main + 2), 12 + 8 * n);
        for (uint32_t k = 0; k < n; ++k) {
            EXPECT_EQ(LoadF32(main + 12 + 8 * k), c.expected[k].x) << k;
            EXPECT_EQ(LoadF32(main + 16 + 8 * k), c.expected[k].y) << k;
        }
        // Appending has to push the end item back behind the new points. If it were overwritten,
        // the walk would find no end here.
        EXPECT_EQ(ItemsOf(t.g, at).back(), (std::pair<uint16_t, uint16_t>{kItemEnd, 4}));
    }
}

// An item's size is a 16-bit multiple of four, 0xFFFC at most: a point list holds 8191 points (4 + 8 * 8191 bytes)
// and no more. A list that would not fit makes nothing, and appending past the limit leaves the object as it was.
TEST(ObjectConstructors, PointListsStopAtTheLargestItem) {
    struct Case {
        const char* name;
        std::function<void(GraphicRecord*, const FloatPoint*, int32_t)> make;
    };
    const Case cases[] = {
        {"polygon", [](GraphicRecord* g, const FloatPoint* p, int32_t n) { ObjNewPoly(g, p, n, kKindPoly, 0); }},
        {"rounded polygon", [](GraphicRecord* g, const FloatPoint* p, int32_t n) { ObjNewPolyRadius(g, p, n, 2, 0); }},
        {"path", [](GraphicRecord* g, const FloatPoint* p, int32_t n) { ObjNewPath(g, p, n, kKindPath, 0); }},
        {"filled path",
         [](GraphicRecord* g, const FloatPoint* p, int32_t n) { ObjNewFilledPath(g, p, n, kKindPath, 0); }},
    };
    std::vector<FloatPoint> points(8192);
    // The x value is the point's own index, so that reading 8190 from the last slot proves that
    // the list was copied to its end and not shifted.
    for (size_t k = 0; k < points.size(); ++k)
        points[k] = FloatPoint{float(k), float(k % 5)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The largest count that fits and the first that does not. With 8192 points the size would
        // be 65540, which wraps to 4 in 16 bits and would pass for an empty item.
        for (int32_t n : {8191, 8192}) {
            TestGraphic t(1);
            c.make(t.g, points.data(), n);
            if (n == 8192) {
                EXPECT_EQ(ObjIndexCount(t.g), 0) << "one point too many";
                continue;
            }
            ASSERT_EQ(ObjIndexCount(t.g), 1);
            uint8_t* main = DataBytes(t.g->stream) + ObjFirstMainItemOffset(t.g, ObjIndexOffset(t.g, 1));
            EXPECT_EQ(LoadU16(main + 2), 0xFFFC);
            EXPECT_EQ(ItemPointCount(main), 8191);
            EXPECT_EQ(ItemPointAt(main, 8190).x, 8190.0f);
        }
    }
    // Segments appended up to the limit go in; one more is refused whole.
    TestGraphic t(1);
    // Leaves room for exactly two more points, which is what one quadratic segment adds: 8189 + 2
    // = 8191.
    ObjNewPath(t.g, points.data(), 8189, kKindPath, 0);
    PathAddLineQuad(t.g, {0, 0}, {4, 0});
    uint8_t* main = DataBytes(t.g->stream) + ObjFirstMainItemOffset(t.g, ObjIndexOffset(t.g, 1));
    EXPECT_EQ(ItemPointCount(main), 8191);
    // Taken before the refused append, so that a stream that grew without the object changing
    // would be noticed too.
    size_t length = DataLength(t.g->stream);
    PathAddLineQuadEnd(t.g, {4, 0}, {8, 0});
    main = DataBytes(t.g->stream) + ObjFirstMainItemOffset(t.g, ObjIndexOffset(t.g, 1));
    EXPECT_EQ(ItemPointCount(main), 8191);
    EXPECT_EQ(DataLength(t.g->stream), length);
}

TEST(ObjectConstructors, RemovingPointsShrinksAndFlagsTheMainItem) {
    TestGraphic t(1);
    ObjNewPoly(t.g, kPts, 3, 0xA8, 0);
    // Removes one point of 8 bytes: the item goes from 28 to 20, the block from 68 to 60, and the
    // stream shrinks with them. The third argument is added to the main item's code, turning 0xA8
    // into 0x4A8.
    ObjRemoveLastPoints(t.g, 1, 0x400);
    uint32_t at = ObjIndexOffset(t.g, 1);
    EXPECT_EQ(ObjBlockSize(t.g, at), 60u);
    EXPECT_EQ(DataLength(t.g->stream), 68u);
    EXPECT_EQ(ItemsOf(t.g, at), (Items{{LS, 16}, {FS, 12}, {0x4A8, 20}, {EN, 4}}));
    ObjRemoveLastPoints(t.g, 5, 0); // more points than there are: nothing
    EXPECT_EQ(ObjBlockSize(t.g, at), 60u);
}

TEST(ObjectConstructors, ColumnsAndItemsFollowTheTable) {
    TestGraphic t(1);
    uint8_t head[48] = {};
    StoreI32(head + 40, 1);
    const uint32_t row = 1;
    // Returns the offset just behind the new block. The block has 8 + 8 + 8 + 8 + 52 + 4 = 88
    // bytes and starts at 8, which gives 96.
    uint32_t behind = ObjNewList(t.g, head, &row, 0);
    EXPECT_EQ(behind, 8u + 88u);
    uint8_t column[48] = {};
    // Offset 46 of the column head holds the title's length, 5 for "Title". The letters follow the
    // 48-byte head without a length byte of their own, so the column item has 53 bytes, rounded up
    // to 56.
    StoreI16(column + 46, 5);
    ObjAddColumn(t.g, column, "Title");
    uint32_t at = ObjIndexOffset(t.g, 1);
    EXPECT_EQ(ItemsOf(t.g, at), (Items{{LZ, 8}, {LC, 8}, {RO, 8}, {0xB6, 52}, {kItemColumn, 56}, {EN, 4}}));
    // Skips the block header, the three attribute items of 8 bytes each and the table item of 52
    // bytes.
    uint8_t* col = ObjGetBlock(t.g, at) + 8 + 24 + 52;
    ShortString title;
    ObjColnGetTitle(title, col);
    EXPECT_EQ(ShortStringToStd(title), "Title");

    // A longer title grows the column and the block.
    ObjColnSetTitle(t.g, ObjIndexEntry(t.g, 1), col, "Longer title", 12);
    EXPECT_EQ(ItemsOf(t.g, at), (Items{{LZ, 8}, {LC, 8}, {RO, 8}, {0xB6, 52}, {kItemColumn, 60}, {EN, 4}}));
    ObjColnGetTitle(title, ObjGetBlock(t.g, at) + 8 + 24 + 52);
    EXPECT_EQ(ShortStringToStd(title), "Longer title");
}

TEST(ObjectConstructors, ExtendingDoesNothingWhenTheLastBlockIsNotAtTheEnd) {
    TestGraphic t(1);
    const FloatPoint start{0, 0};
    ObjNewPath(t.g, &start, 1, 0x1A9, 0);
    ObjDuplicateBlock(t.g, 8); // a block behind the last object's block
    // Measured after the duplicate is in place, so the comparison covers just the append. Points
    // can be added in place when the last object's block ends the stream; otherwise they would run
    // over the block behind it.
    size_t before = DataLength(t.g->stream);
    PathAddLineCubic(t.g, {0, 0}, {1, 1});
    EXPECT_EQ(DataLength(t.g->stream), before);
    EXPECT_EQ(ObjBlockSize(t.g, 8), 40u);
}

// Mode 0 steps across by the x offset, 10, and mode 4 steps down by the y offset, 4. Control adds
// the other axis, and Shift together with Control turns that added step round, as in the vertical
// case where x goes to -10.
TEST(ObjectConstructors, LineSeriesStepsByTheLineOffsets) {
    struct Case {
        const char* name;
        uint32_t mode;
        uint32_t keys;
        float secondLine[4];
        float after[4];
    };
    const Case cases[] = {
        {"horizontal", 0, 0, {10, 0, 10, 50}, {20, 0, 20, 50}},
        {"horizontal with Control", 0, kKeyControl, {10, 4, 10, 54}, {20, 8, 20, 58}},
        {"vertical", 4, 0, {0, 4, 0, 54}, {0, 8, 0, 58}},
        {"vertical with Control and Shift", 4, kKeyControl | kKeyShift, {-10, 4, -10, 54}, {-20, 8, -20, 58}},
        {"Shift alone changes nothing", 4, kKeyShift, {0, 4, 0, 54}, {0, 8, 0, 58}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGraphic t(1);
        PenReset();
        t.g->lineDelta = {10, 4};
        // The array is both input and output: after two lines it has moved on two steps, to where
        // a third line would go. The second line itself is one step from the start, so in the
        // horizontal case x is 10 in the object and 20 here.
        float line[4] = {0, 0, 0, 50};
        ObjNewParallelLines(t.g, line, 0, 2, c.mode, c.keys);
        ASSERT_EQ(ObjIndexCount(t.g), 2);
        uint8_t* second = ObjFindMainItem(t.g, ObjIndexOffset(t.g, 2));
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(LoadF32(second + 4 + 4 * k), c.secondLine[k]) << k;
            EXPECT_EQ(line[k], c.after[k]) << k;
        }
    }
}

TEST(ObjectConstructors, TextAtCenterIsCutAndPlacedAtTheSheetsCentre) {
    TestGraphic t(1);
    PenReset();
    Pen.textSize = 10;
    // Longer than a signed 16-bit length can express, the largest being 32767. The text is cut to
    // 32000 bytes, which leaves the item at 32024 bytes, inside its limit and a multiple of four.
    std::string text(40000, 'x');
    ObjNewTextAtCenter(t.g, text.data(), int32_t(text.size()));
    ObjectEntry* e = ObjIndexEntry(t.g, 1);
    ASSERT_NE(e, nullptr);
    // The new text is selected at once: the status is the kind 0xAE together with the selection
    // bit.
    EXPECT_EQ(e->status, 0x1000AEu);
    uint8_t* item = ObjFindMainItem(t.g, e->offset);
    EXPECT_EQ(LoadI16(item + 22), 32000);
    EXPECT_EQ(LoadU16(item + 2), 24 + 32000);
    // The frame is 256 wide and is centred across the sheet by taking off half of that, 420 - 128
    // = 292. Downwards its top edge sits on the centre line, and its height is the pen's text
    // size.
    EXPECT_EQ(LoadF32(item + 4), 420.0f - 128.0f) << "no window: half the sheet";
    EXPECT_EQ(LoadF32(item + 8), 594.0f);
    EXPECT_EQ(LoadF32(item + 12), 256.0f);
    EXPECT_EQ(LoadF32(item + 16), 10.0f);
}

TEST(ObjectConstructors, PlacedImageTakesItsNaturalSize) {
    TestGraphic t(1);
    PenReset();
    // Set to something other than 0 so that the check at the end can show that placing an image
    // also resets the pen's rotation.
    Pen.rotation = 30;
    // A PNG signature and header chunk of a 100 x 50 image.
    const uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                           0,    0,   0,   100, 0,    0,    0,    50,   8, 6, 0, 0,  0,   0,   0,   0};
    DataBuffer* data = DataCreate();
    // Width and height stand in the PNG header chunk as big-endian numbers, 100 and 50, so the
    // size can be taken without any pixel data being present.
    DataAppendBytes(data, png, sizeof png);
    EXPECT_EQ(ObjNewPlacedImage(t.g, data, kExtPng), 1);
    ObjectEntry* e = ObjIndexEntry(t.g, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->status, 0x1008ACu);
    uint8_t* item = ObjFindMainItem(t.g, e->offset);
    // 100 pixels become 141.11 units, and 50 become 70.56. The frame is centred in both
    // directions, so half of each is taken from the sheet's centre at 420 and 594.
    EXPECT_NEAR(LoadF32(item + 12), 141.11, 0.01);
    EXPECT_NEAR(LoadF32(item + 4), 420 - 141.11 / 2, 0.01);
    EXPECT_NEAR(LoadF32(item + 8), 594 - 70.56 / 2, 0.01);
    EXPECT_EQ(LoadU32(item + 28), 1u);
    EXPECT_EQ(Pen.rotation, 0.0f);

    // Without the extension store there is nowhere to keep the image data. The call has to report
    // 0 and leave the index at the one object made before.
    GraphicDisposeExtensions(t.g);
    EXPECT_EQ(ObjNewPlacedImage(t.g, data, kExtPng), 0) << "nothing placed is not reported as done";
    EXPECT_EQ(ObjIndexCount(t.g), 1);
    // The buffer was passed in twice and is still owned by the test, which gives up its own
    // reference here.
    ReleaseRef(data);
}

namespace {

// Everything the making of objects leaves in a record: the stream and the index byte for byte, each layer's count of
// objects and the selection.
std::string StoreOf(GraphicRecord* g) {
    std::string out;
    char word[16];
    for (const DataBuffer* buffer : {g->stream, g->objects}) {
        out += "\n" + std::to_string(DataLength(buffer)) + ":";
        for (size_t k = 0; k < DataLength(buffer); ++k) {
            // A space before every fourth byte groups the dump into 32-bit words, the step in
            // which blocks and items are laid out.
            std::snprintf(word, sizeof word, "%s%02x", k % 4 ? "" : " ", DataBytes(buffer)[k]);
            out += word;
        }
    }
    out += "\nlayers";
    for (int32_t k = 0; k < LayerCount(g); ++k)
        if (const GraphicLayer* layer = LayerRecord(g->layers, k)) out += " " + std::to_string(layer->used);
    return out + "\nselected " + std::to_string(g->selCount) + " " + std::to_string(g->selIndex) + " " +
           std::to_string(g->objKind);
}

} // namespace

// Lines, rectangles, rounded rectangles, ovals and texts made in a run of objects take their blocks straight from the
// run's room: the record then holds the same stream, index, layer counts and selection, byte for byte, as the same
// objects made one by one outside a run, whatever their sizes, flags and layers and wherever the run's room runs out.
TEST(ObjectConstructors, PlainKindsMadeInARunAreThoseMadeOneByOne) {
    const std::string longText(3000, 't');
    // The length in the head is a signed 16-bit number, so strings passed here must stay below
    // 32768 bytes. The longest has 3000.
    auto text = [](GraphicRecord* g, const std::string& s, uint32_t flags = 0, uint16_t code = kKindText) {
        ObjNewText(g, TextItemHead{code, 0, {1, 2, 30, 4}, 7, int16_t(s.size())}, s.data(),
                   code == kKindText ? FourCC("text") : FourCC("feld"), flags);
    };
    const struct {
        const char* what;
        std::function<void(GraphicRecord*)> make;
    } cases[] = {
        {"one of each kind",
         [&](GraphicRecord* g) {
             ObjNewLine(g, 1, 2, 3, 4, 0);
             ObjNewRect(g, 1, 2, 3, 4, 0);
             ObjNewRRect(g, {1, 2, 3, 4}, 2.5f, 0);
             ObjNewOval(g, {1, 2, 3, 4}, 0);
             text(g, "abc");
         }},
        {"arrows, a circle, a field text, a turned pen",
         [&](GraphicRecord* g) {
             Pen.rotation = 30;
             ObjNewLine(g, 1, 2, 3, 4, kFlagArrows);
             ObjNewOval(g, {5, 5, 8, 8}, 0);
             text(g, "x", 0, kKindFeld);
         }},
        {"texts of every padding, none and one longer than the run's step",
         [&](GraphicRecord* g) {
             // Lengths 0 to 5 go through the possible remainders: 24 bytes stay 24, 25 to 27
             // become 28, 28 stays, and 29 becomes 32.
             for (const char* s : {"", "a", "ab", "abc", "abcd", "abcde"})
                 text(g, s);
             text(g, longText);
             // States a length of 5 but gives no letters. Both ways of making the object have to
             // settle this in the same manner, down to the padding.
             ObjNewText(g, TextItemHead{kKindText, 0, {1, 2, 3, 4}, 0, 5}, nullptr, FourCC("text"), 0);
         }},
        {"selected objects",
         [&](GraphicRecord* g) {
             ObjNewLine(g, 1, 2, 3, 4, kStatusSelected);
             // The unselected object between two selected ones checks that the run updates the
             // selection per object and does not carry it over from the one before.
             ObjNewRect(g, 1, 2, 3, 4, 0);
             text(g, "ab", kStatusSelected);
         }},
        {"layers changing, one beyond the table",
         [&](GraphicRecord* g) {
             g->layer = 1;
             ObjNewLine(g, 1, 2, 3, 4, 0);
             ObjNewOval(g, {1, 2, 3, 4}, 0);
             // The records below are made with three layers, 0 to 2, so layer 7 has no entry to
             // count in. The object is still made, and both ways must treat the counts alike.
             g->layer = 7;
             ObjNewRect(g, 1, 2, 3, 4, 0);
             g->layer = 2;
             text(g, "q");
             g->layer = 0;
             ObjNewLine(g, 4, 3, 2, 1, 0);
         }},
        {"many objects, with objects of other kinds between them",
         [&](GraphicRecord* g) {
             // Makes 971 objects: 900 of the plain kinds, 43 points and 28 curves. The points and
             // curves break into the run at changing places, and text lengths of 0 to 8 shift the
             // block boundaries, so the room runs out at different positions within an object.
             for (int k = 0; k < 300; ++k) {
                 g->layer = int16_t(k % 3);
                 ObjNewLine(g, float(k), 2, 3, 4, 0);
                 if (k % 7 == 0) ObjNewPoint(g, {float(k), 1}, 0);
                 ObjNewRect(g, float(k), 2, 3, 4, 0);
                 if (k % 11 == 0) ObjNewCurve(g, {1, 2, 3, 4, 5, 6}, 0);
                 text(g, std::string(size_t(k % 9), 'z'));
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two separate records with the same starting state, one filled object by object and one
        // inside a run, so that the dumps can be compared directly.
        TestGraphic alone(3), inRun(3);
        SetPen();
        c.make(alone.g);
        {
            // The pen is set again because a case may change it, as the one that turns it to 30
            // does. Without this the second pass would start from a different pen and the dumps
            // would differ for the wrong reason.
            SetPen();
            // The run lasts as long as this variable. The inner braces end it before the dump is
            // taken, because until then the stream still includes the unused room and could not
            // equal the other record's.
            ObjectRun run(inRun.g, 0, 0);
            c.make(inRun.g);
            // The run went: its room lies past the last block until it stops.
            EXPECT_GT(DataLength(inRun.g->stream),
                      LoadU32(DataBytes(inRun.g->stream) + ObjIndexLastOffset(inRun.g)) + ObjIndexLastOffset(inRun.g));
        }
        EXPECT_EQ(StoreOf(inRun.g), StoreOf(alone.g));
    }
}
