// The pen: reset, drawing mode, loading from a window, attribute sets, and attribute items applied to it.
#include "core/pen_state.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/attribute_items.h"
#include "core/object_store.h"
#include "core/point_buffer.h"

namespace {

// Checks the global pen, the byte items that change it and the decoder for packed pixels. The
// tests share Pen, the drawing mode with its paper and ink colours, and the point buffer, so a
// test first resets or fills what it relies on. Items are built as raw bytes and given to a
// walker, which updates the pen fields it is responsible for. Pens are compared byte by byte, so a
// change in a field that a test doesn't name is noticed too, and 0.0 and -0.0 count as different.
bool PenEquals(const PenState& a, const PenState& b) {
    return std::memcmp(&a, &b, sizeof(PenState)) == 0;
}

PenState Filled() {
    PenState p;
    // No byte is left at zero, so a field that a reset forgets keeps a value unlike any default.
    // As a float the pattern is a large finite number, not a NaN.
    std::memset(&p, 0x5A, sizeof p);
    return p;
}

} // namespace

TEST(PenState, ResetGivesTheDefaults) {
    Pen = Filled();
    gPointBuffer.count = 12;
    PenReset();
    // Value initialisation zeroes the fields; the assignments below are the defaults that aren't
    // zero.
    PenState expected{};
    expected.opacity = 1.0f;
    expected.drawingScale = 1.0f;
    expected.lineCaps = 1;
    expected.lineSpacing = 256;
    EXPECT_TRUE(PenEquals(Pen, expected));
    // PenReset also empties the point buffer, so points gathered before a reset are lost.
    EXPECT_EQ(gPointBuffer.count, 0);
}

// The start of a drawing stream, an import or an export: every attribute set, the pass's opacity and drawing scale
// left alone, whatever the pen held before.
TEST(PenState, ResetAttributesSetsEveryAttributeAndKeepsThePass) {
    struct Case {
        const char* what;
        float lineWidth;
        uint32_t color;
    } cases[] = {{"drawing stream", 0, 0x00123456}, {"SVG exchange", 1.0f, 0}, {"PDF import", 0, 0}};
    for (const Case& c : cases) {
        Pen = Filled();
        // lineCaps stays 0 here, whereas PenReset sets it to 1. The two resets are not
        // interchangeable.
        PenState expected{};
        // Opacity and scale are copied from the filled pen before the call, because the reset must
        // leave exactly these two as they were.
        expected.opacity = Pen.opacity;
        expected.drawingScale = Pen.drawingScale;
        expected.lineWidth = c.lineWidth;
        expected.lineColor = c.color;
        expected.fillColor = c.color;
        expected.textColor = c.color;
        expected.lineSpacing = 256;
        PenResetAttributes(c.lineWidth, c.color);
        EXPECT_TRUE(PenEquals(Pen, expected)) << c.what;
    }
}

TEST(PenState, ModeSetsPaperAndInk) {
    // A value other than 1 shows that setting the mode also restores full opacity, so an opacity
    // has to be set after the mode.
    Pen.opacity = 0.4f;
    PenSetMode(kModeInverted | kModeColor);
    EXPECT_EQ(DrawMode, kModeInverted | kModeColor);
    // Inverted mode swaps the two: paper becomes black and ink white. The second call, without the
    // flag, must swap them back.
    EXPECT_EQ(PaperColor, 0u);
    EXPECT_EQ(InkColor, 0xFFFFFFu);
    EXPECT_EQ(Pen.opacity, 1.0f);
    PenSetMode(kModeColor);
    EXPECT_EQ(PaperColor, 0xFFFFFFu);
    EXPECT_EQ(InkColor, 0u);
}

TEST(PenState, AttributeSetsRoundTrip) {
    PenReset();
    PenSetLineStyle(LineAttributes{5, 2, 0.5f, 0x10203, 7, 8});
    PenSetFillStyle(FillAttributes{0x1002, 3, 0x445566});
    // The negative font and face numbers check that both are held as signed values and come back
    // unchanged.
    PenSetTextStyle(TextAttributes{-25408, -1, 9.0f, 2, 384, 0x778899});
    EXPECT_EQ(Pen.font, -25408);
    EXPECT_EQ(Pen.face, -1);
    LineAttributes line{};
    FillAttributes fill{};
    TextAttributes text{};
    PenGetLineStyle(line);
    PenGetFillStyle(fill);
    PenGetTextStyle(text);
    EXPECT_EQ(line.kind, 5);
    EXPECT_EQ(line.endArrow, 8);
    EXPECT_EQ(fill.wide, 3);
    EXPECT_EQ(text.font, -25408);
    EXPECT_EQ(text.lineSpacing, 384);
    EXPECT_EQ(text.color, 0x778899u);
}

// Attribute items applied by each of the walkers.
namespace {

// An item is a 16-bit code, a 16-bit size in bytes that includes these four, then 32-bit words
// from offset 4. The 20 bytes have room for four words, which the text style needs.
struct Item {
    uint8_t bytes[20] = {};
    // The size is passed separately from the words, so a case can declare less than it carries.
    Item(uint16_t code, uint16_t size, std::initializer_list<uint32_t> words) {
        StoreU16(bytes, code);
        StoreU16(bytes + 2, size);
        int k = 0;
        for (uint32_t w : words)
            StoreU32(bytes + 4 + 4 * k++, w);
    }
};

// Gives the bit pattern of a float, since items carry sizes and angles as plain 32-bit words.
uint32_t F(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

} // namespace

TEST(AttributeItems, EachWalkerTakesItsItems) {
    // The values index both the walkers array and the changes columns, so all three must keep the
    // same order.
    enum Walker { kAll, kText, kLine, kExtent };
    struct Case {
        const char* name;
        Item item;
        bool changes[4]; // all, text, line, extent
    };
    // Payload values differ from the reset pen's, otherwise an item that was applied would look
    // ignored. Two 16-bit fields share a word with the first in the low half: 0x00020005 is kind 5
    // with 2 above it. The last case declares 4 bytes, the header alone, so the words behind it
    // must not be read.
    const Case cases[] = {
        {"rotate", Item(kItemRotate, 8, {F(30)}), {true, true, false, true}},
        {"radius", Item(kItemRadius, 8, {F(4)}), {true, false, false, false}},
        {"line style", Item(kItemLineStyle, 16, {0x00020005, F(2), 0xFF}), {true, false, true, true}},
        {"line kind", Item(kItemLineKind, 8, {0x00020005}), {true, false, true, false}},
        {"line size", Item(kItemLineSize, 8, {F(3)}), {true, false, true, true}},
        {"line colour", Item(kItemLineColor, 8, {0xFF}), {true, false, true, false}},
        {"arrows", Item(kItemLineArrow, 8, {0x00070006}), {true, false, true, true}},
        {"fill style", Item(kItemFillStyle, 12, {0x00091004, 0xEE}), {true, false, false, true}},
        {"fill kind", Item(kItemFillKind, 8, {0x00091004}), {true, false, false, true}},
        {"fill colour", Item(kItemFillColor, 8, {0xEE}), {true, false, false, false}},
        {"text style", Item(kItemTextStyle, 20, {0x00010003, F(9), 0x01800001, 0xCC}), {true, true, false, false}},
        {"text font", Item(kItemTextFont, 8, {0x00010003}), {true, true, false, false}},
        {"text size", Item(kItemTextSize, 8, {F(9)}), {true, true, false, false}},
        {"text view", Item(kItemTextView, 8, {0x01800001}), {true, true, false, false}},
        {"text colour", Item(kItemTextColor, 8, {0xCC}), {true, true, false, false}},
        {"code 37", Item(37, 8, {0xFFFF}), {false, false, false, false}},
        {"code 50", Item(50, 8, {0xFFFF}), {false, false, false, false}},
        {"line style cut short", Item(kItemLineStyle, 4, {0x00020005, F(2), 0xFF}), {false, false, false, false}},
    };
    void (*walkers[4])(const uint8_t*) = {PenApplyAttribute, PenApplyTextAttribute, PenApplyLineAttribute,
                                          PenApplyExtentAttribute};
    for (const Case& c : cases) {
        for (int w = kAll; w <= kExtent; ++w) {
            SCOPED_TRACE(std::string(c.name) + " walker " + std::to_string(w));
            // Resetting for each walker keeps a change made by one from hiding in the snapshot of
            // the next.
            PenReset();
            PenState before = Pen;
            walkers[w](c.item.bytes);
            EXPECT_EQ(!PenEquals(Pen, before), c.changes[w]);
        }
    }
}

TEST(AttributeItems, ExtentWalkerTakesOnlyWhatChangesTheExtent) {
    PenReset();
    Item fill(kItemFillStyle, 12, {0x00091004, 0xEE});
    PenApplyExtentAttribute(fill.bytes);
    // The word 0x00091004 holds kind 0x1004 and wide 9. The extent walker takes the kind and
    // leaves wide and colour at 0.
    EXPECT_EQ(Pen.fillKind, 0x1004);
    EXPECT_EQ(Pen.fillWide, 0);
    EXPECT_EQ(Pen.fillColor, 0u);
    Item line(kItemLineStyle, 16, {0x00020005, F(2), 0xFF});
    PenApplyExtentAttribute(line.bytes);
    // From a whole line style it takes the width alone; kind 5 and the colour are passed over.
    EXPECT_EQ(Pen.lineWidth, 2.0f);
    EXPECT_EQ(Pen.lineKind, 0);
    EXPECT_EQ(Pen.lineColor, 0u);
}

TEST(AttributeItems, FullWalkerSetsEveryField) {
    PenReset();
    Item text(kItemTextStyle, 20, {0xFFFFB9C0, F(9), 0x01800001, 0xCC}); // font 0xB9C0, face 0xFFFF
    PenApplyAttribute(text.bytes);
    // 0xB9C0 is 47552, and 47552 - 65536 = -17984 once it is read as signed; 0xFFFF becomes -1 in
    // the same way.
    EXPECT_EQ(Pen.font, -17984);
    EXPECT_EQ(Pen.face, -1);
    EXPECT_EQ(Pen.textSize, 9.0f);
    // 0x01800001 splits into justification 1 in the low half and line spacing 0x180 in the high
    // half.
    EXPECT_EQ(Pen.justification, 1);
    EXPECT_EQ(Pen.lineSpacing, 0x180);
    EXPECT_EQ(Pen.textColor, 0xCCu);
}

TEST(AttributeItems, StreamColoursOfBlackTakeTheDefault) {
    struct Case {
        const char* name;
        uint16_t code;
        uint32_t color;
        uint32_t defaultColor;
        uint32_t expected;
    };
    // Black is recognised without its top byte: 0x80000000 has no colour bits and is replaced by
    // the default, while 0x00010000 has one and is kept.
    const Case cases[] = {
        {"half transparent black", kItemLineColor, 0x80000000, 0x00FF0000, 0x00FF0000},
        {"black with default 0 stays black", kItemFillColor, 0, 0, 0},
        {"a colour is kept", kItemTextColor, 0x00010000, 0x00FF0000, 0x00010000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PenReset();
        // The starting value matches no expected colour, so an item that had no effect can't pass.
        Pen.lineColor = Pen.fillColor = Pen.textColor = 0x123;
        Item item(c.code, 8, {c.color});
        // The return value is the item's size in bytes, which lets a caller step to the next item.
        EXPECT_EQ(StreamApplyAttribute(item.bytes, c.defaultColor), 8);
        uint32_t got = c.code == kItemLineColor   ? Pen.lineColor
                       : c.code == kItemFillColor ? Pen.fillColor
                                                  : Pen.textColor;
        EXPECT_EQ(got, c.expected);
    }
    // The whole-style items are not drawing-stream items.
    PenReset();
    PenState before = Pen;
    Item style(kItemLineStyle, 16, {0x00020005, F(2), 0xFF});
    // A skipped item still returns its size, 16, so the stream stays in step even though the pen
    // is unchanged.
    EXPECT_EQ(StreamApplyAttribute(style.bytes, 0), 16);
    EXPECT_TRUE(PenEquals(Pen, before));
}

TEST(PackedPixels, TokensDecodeToRuns) {
    struct Case {
        const char* name;
        std::vector<uint8_t> input;
        size_t outSize;
        std::vector<uint32_t> expected;
    };
    // A first byte with the high bit clear starts a 4-byte token and serves as run length and
    // first colour byte at once. With 0x00 one pixel comes out although there is room for four;
    // with 0x05 the run fills six. The fourth byte doesn't reach the pixel, whose top byte becomes
    // 0xFF. With the high bit set the token is two bytes long.
    const Case cases[] = {
        {"4-byte token repeated", {0x05, 0x10, 0x20, 0x30}, 24, std::vector<uint32_t>(6, 0xFF201005)},
        {"2-byte token then the next token", {0x80, 0x00, 0x12, 0xF4, 0x00, 0x00}, 8, {0x80000000, 0xFF00F412}},
        {"a run stops at the end of the output", {0x7F, 0x01, 0x02, 0x03}, 12, std::vector<uint32_t>(3, 0xFF02017F)},
        {"the input ends before the output is full", {0x00, 0x01, 0x02, 0x03}, 16, {0xFF020100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker bytes reveal writes behind the decoded part: in the last case 4 of 16 bytes
        // are written and 12 must stay 0xEE.
        std::vector<uint8_t> out(c.outSize, 0xEE);
        size_t written = PackedPixelsDecode(c.input.data(), c.input.size(), out.data(), out.size());
        ASSERT_EQ(written, c.expected.size() * 4);
        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_EQ(LoadU32(out.data() + 4 * k), c.expected[k]) << k;
        for (size_t k = written; k < out.size(); ++k)
            EXPECT_EQ(out[k], 0xEE) << "nothing is written behind the decoded pixels";
    }
}

TEST(PackedPixels, HeaderNeedsFourBytesPerPixelAndAPositiveSize) {
    struct Case {
        int16_t bpp, width, height;
        bool ok;
    };
    const Case cases[] = {{4, 2, 3, true}, {3, 2, 3, false}, {4, 0, 3, false}, {4, 2, -1, false}};
    for (const Case& c : cases) {
        uint8_t data[16] = {};
        // The fields that matter are 16-bit words at offsets 8 (flags), 10 (bytes per pixel), 12
        // (width) and 14 (height), so a header needs 16 bytes.
        StoreU16(data + 8, kPackedImagePacked);
        StoreI16(data + 10, c.bpp);
        StoreI16(data + 12, c.width);
        StoreI16(data + 14, c.height);
        PackedImageHeader h;
        EXPECT_EQ(PackedImageReadHeader(data, sizeof data, h), c.ok) << c.bpp << " " << c.width << " " << c.height;
    }
    PackedImageHeader h;
    uint8_t short_[8] = {};
    // Eight bytes end before the first of these fields, so the length has to be checked before
    // anything is read.
    EXPECT_FALSE(PackedImageReadHeader(short_, sizeof short_, h));
}
