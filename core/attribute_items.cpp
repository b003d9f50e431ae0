// Attribute items applied to the pen, and packed pixel data.
#include "core/attribute_items.h"

#include <algorithm>
#include <cstring>

#include "core/data_buffer.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "platform/image.h"

#include <vector>

namespace {

// Every field is read through the item's own size word: an item too short for its record applies nothing.
float Value(const uint8_t* item) {
    return ItemF32(item, offsetof(ValueItem, value));
}
uint32_t Word(const uint8_t* item) {
    return ItemU32(item, offsetof(ValueItem, value));
}

void ApplyLineKind(const PairItem& p) {
    Pen.lineKind = p.first;
    Pen.lineCaps = p.second;
}

void ApplyFillKind(const PairItem& p) {
    Pen.fillKind = p.first;
    Pen.fillWide = p.second;
}

// The words are cast to signed because the pen keeps font and face as signed 16-bit values, as
// PenTakeTextStyle also loads them.
void ApplyTextFont(const PairItem& p) {
    Pen.font = int16_t(p.first);
    Pen.face = int16_t(p.second);
}

void ApplyTextView(const PairItem& p) {
    Pen.justification = p.first;
    Pen.lineSpacing = p.second;
}

void ApplyArrows(const PairItem& p) {
    Pen.beginArrow = p.first;
    Pen.endArrow = p.second;
}

// Applies the line items 32 to 38; false for any other code.
[[gnu::always_inline]] inline bool ApplyLine(const uint8_t* item, uint16_t code) {
    PairItem pair{};
    // True means that the code belongs to this group, not that the pen changed: an item too short
    // for its record still returns true, so PenApplyAttribute looks no further.
    switch (code) {
    case kItemLineStyle:
        // The record is copied out first and handed on only when it loaded whole, so a truncated
        // style never sets some pen fields and leaves others.
        if (LineStyleItem style{}; ItemLoad(item, style)) PenTakeLineStyle(style);
        return true;
    case kItemLineKind:
        if (ItemLoad(item, pair)) ApplyLineKind(pair);
        return true;
    case kItemLineSize:
        if (ItemFits(item)) Pen.lineWidth = Value(item);
        return true;
    case kItemLineColor:
        if (ItemFits(item)) Pen.lineColor = Word(item);
        return true;
    case kItemLineArrow:
        if (ItemLoad(item, pair)) ApplyArrows(pair);
        return true;
    default:
        return false;
    }
}

// Applies the rotation and the text items 64 to 68; false for any other code.
[[gnu::always_inline]] inline bool ApplyText(const uint8_t* item, uint16_t code) {
    PairItem pair{};
    switch (code) {
    case kItemRotate:
        // Without the length check a short item would overwrite the rotation that an earlier item
        // had set.
        if (ItemFits(item)) Pen.rotation = Value(item);
        return true;
    case kItemTextStyle:
        if (TextStyleItem style{}; ItemLoad(item, style)) PenTakeTextStyle(style);
        return true;
    case kItemTextFont:
        if (ItemLoad(item, pair)) ApplyTextFont(pair);
        return true;
    case kItemTextSize:
        if (ItemFits(item)) Pen.textSize = Value(item);
        return true;
    case kItemTextView:
        if (ItemLoad(item, pair)) ApplyTextView(pair);
        return true;
    case kItemTextColor:
        if (ItemFits(item)) Pen.textColor = Word(item);
        return true;
    default:
        return false;
    }
}

// Size and code may be read only from an item that passes this test; the null check has to come
// before ItemSize.
bool HasHead(const uint8_t* item) {
    return item && ItemSize(item) >= sizeof(ObjectItem);
}

} // namespace

void PenApplyAttribute(const uint8_t* item) {
    if (!HasHead(item)) return;
    uint16_t code = ItemCode(item);
    // The order matters only for speed, as the two groups share no code. What neither one claims
    // falls through to the switch below, where an unknown code leaves the pen as it was.
    if (ApplyLine(item, code) || ApplyText(item, code)) return;
    PairItem pair{};
    switch (code) {
    case kItemRadius:
        if (ItemFits(item)) Pen.radius = Value(item);
        break;
    case kItemFillStyle:
        if (FillStyleItem style{}; ItemLoad(item, style)) PenTakeFillStyle(style);
        break;
    case kItemFillKind:
        if (ItemLoad(item, pair)) ApplyFillKind(pair);
        break;
    case kItemFillColor:
        if (ItemFits(item)) Pen.fillColor = Word(item);
        break;
    default:
        break;
    }
}

void PenApplyTextAttribute(const uint8_t* item) {
    // The result is dropped on purpose: a code outside the text group is simply passed over.
    // Rotation belongs to that group, so it is applied here as well.
    if (HasHead(item)) ApplyText(item, ItemCode(item));
}

void PenApplyLineAttribute(const uint8_t* item) {
    if (HasHead(item)) ApplyLine(item, ItemCode(item));
}

// The extent readers take what changes an object's bounds from any item of at least 8 bytes: the first value word,
// or the first pair; a line style's width only when the item holds it.
void PenApplyExtentAttribute(const uint8_t* item) {
    PairItem pair{};
    // This load proves that the head and the first 4 bytes after it are present, which is all that
    // the cases below read, apart from the line style's width.
    if (!ItemLoad(item, pair)) return;
    switch (pair.head.code) {
    case kItemRotate:
        Pen.rotation = Value(item);
        break;
    case kItemLineStyle:
        // The pair does not reach as far as the width, so the width needs its own range check.
        // Unlike PenApplyAttribute, this takes the width even from a line style that ends before
        // its colour.
        if (ItemHas(item, offsetof(LineStyleItem, width), sizeof(float)))
            Pen.lineWidth = ItemF32(item, offsetof(LineStyleItem, width));
        break;
    case kItemLineSize:
        Pen.lineWidth = Value(item);
        break;
    case kItemLineArrow:
        ApplyArrows(pair);
        break;
    // Both records have the fill kind as their first word, so one read serves them. The second
    // word, the pen's fillWide, stays untouched.
    case kItemFillStyle:
    case kItemFillKind:
        Pen.fillKind = pair.first;
        break;
    default:
        break;
    }
}

// The top byte is ignored in the test: 0xFF000000 masks to 0 and yields the default, while
// 0xFF000001 is kept with its top byte.
static uint32_t OrDefault(uint32_t color, uint32_t defaultColor) {
    return (color & 0xFFFFFF) == 0 ? defaultColor : color;
}

int32_t StreamApplyAttribute(const uint8_t* item, uint32_t defaultColor) {
    if (!HasHead(item)) return 0;
    auto size = int32_t(ItemSize(item));
    PairItem pair{};
    // One load replaces the length checks that PenApplyAttribute makes case by case. An item with
    // a head but no full pair changes nothing, yet its size is returned so that the walker can
    // step over it. Only a null item or one shorter than its head gives 0, which moves a walker no
    // further.
    if (!ItemLoad(item, pair)) return size;
    switch (pair.head.code) {
    case kItemRotate:
        Pen.rotation = Value(item);
        break;
    case kItemRadius:
        Pen.radius = Value(item);
        break;
    case kItemLineKind:
        ApplyLineKind(pair);
        break;
    case kItemLineSize:
        Pen.lineWidth = Value(item);
        break;
    case kItemLineColor:
        Pen.lineColor = OrDefault(Word(item), defaultColor);
        break;
    case kItemFillKind:
        ApplyFillKind(pair);
        break;
    case kItemFillColor:
        Pen.fillColor = OrDefault(Word(item), defaultColor);
        break;
    case kItemTextFont:
        ApplyTextFont(pair);
        break;
    case kItemTextSize:
        Pen.textSize = Value(item);
        break;
    case kItemTextView:
        ApplyTextView(pair);
        break;
    case kItemTextColor:
        Pen.textColor = OrDefault(Word(item), defaultColor);
        break;
    // Whole line, fill and text style items and arrows have no case here: they leave the pen alone
    // and are only stepped over.
    default:
        break;
    }
    return size;
}

// Each token gives one pixel and a repeat count. The loop ends when the output is full or the
// input has no complete token left; bytes of out beyond the returned count are not touched, so the
// caller must have set them.
size_t PackedPixelsDecode(const uint8_t* pixels, size_t inputSize, uint8_t* out, size_t outSize) {
    size_t in = 0;
    size_t written = 0;
    while (written < outSize && pixels && out) {
        // A token's word is its four bytes; a 2-byte token at the very end of the input may have fewer behind it.
        uint8_t bytes[4] = {0, 0, 0, 0};
        size_t available = inputSize > in ? inputSize - in : 0;
        // Two bytes is the shortest token, so a single leftover byte ends the decoding.
        if (available < 2) break;
        std::memcpy(bytes, pixels + in, std::min<size_t>(available, 4));
        uint32_t w = LoadU32(bytes);
        size_t tokenLength;
        uint32_t pixel;
        if (w & 0x80000000u) {
            tokenLength = 2;
            pixel = w << 24;
        } else {
            // The padding zeros must not pass for pixel data, so a 4-byte token that is cut off
            // writes nothing.
            if (available < 4) break;
            tokenLength = 4;
            pixel = w | 0xFF000000u;
        }
        uint32_t n = bytes[0] & 0x7F;
        // The low 7 bits of the first byte hold the count less one in both token forms: 0 gives 1
        // pixel, 5 gives 6 and 127 gives 128.
        size_t repeat = n == 0 ? 1 : n + 1;
        // Rounded up so that a partial last pixel still gets its turn: with 10 bytes left, (10 +
        // 3) / 4 is 3, and the third copy below writes just 2 bytes.
        size_t room = (outSize - written + 3) / 4;
        repeat = std::min(repeat, room);
        for (size_t k = 0; k < repeat; ++k) {
            size_t bytesLeft = outSize - written;
            std::memcpy(out + written, &pixel, std::min<size_t>(4, bytesLeft));
            written += std::min<size_t>(4, bytesLeft);
        }
        in += tokenLength;
    }
    return written;
}

bool PackedImageReadHeader(const uint8_t* data, size_t size, PackedImageHeader& header) {
    // The last field ends at byte 16, so this one check covers all the loads. A refusal here
    // leaves header untouched, while a refusal by the final test leaves the rejected values in it.
    if (!data || size < size_t(kPackedImageHeadSize)) return false;
    header.flags = LoadU16(data + 8);
    header.bytesPerPixel = LoadI16(data + 10);
    header.width = LoadI16(data + 12);
    header.height = LoadI16(data + 14);
    return header.bytesPerPixel == 4 && header.width > 0 && header.height > 0;
}

// Pixels are 32-bit words with 8 bits per component in device RGB; the alpha info of the flags says where the
// alpha byte lies (first or last) and whether the colours are premultiplied or the alpha byte is to be skipped.
GfxImage* ImageCreateFromPacked(const uint8_t* data, size_t size) {
    PackedImageHeader h;
    if (!PackedImageReadHeader(data, size, h)) return nullptr;
    // Widened before multiplying: 32767 * 32767 * 4 is 4294705156, more than a 32-bit int can
    // hold.
    size_t pixelBytes = size_t(h.width) * size_t(h.height) * 4;
    // Zero-filled because the input may end early. The missing pixels then come out as transparent
    // black, or as opaque black when the flags say that there is no alpha.
    std::vector<uint8_t> pixels(pixelBytes, 0);
    const uint8_t* input = data + kPackedImageHeadSize;
    size_t inputSize = size - kPackedImageHeadSize;
    if (h.flags & kPackedImagePacked)
        PackedPixelsDecode(input, inputSize, pixels.data(), pixelBytes);
    else
        std::memcpy(pixels.data(), input, std::min(pixelBytes, inputSize));

    // The position of each name is its value and is compared with bits 0-4 of the flags, so the
    // order must not change. A value above 6 is handled like kLast: alpha in the last byte,
    // colours not premultiplied.
    enum { kNone, kPremultipliedLast, kPremultipliedFirst, kLast, kFirst, kNoneSkipLast, kNoneSkipFirst };
    int alphaInfo = h.flags & 0x1F;
    bool alphaFirst = alphaInfo == kPremultipliedFirst || alphaInfo == kFirst || alphaInfo == kNoneSkipFirst;
    bool premultiplied = alphaInfo == kPremultipliedLast || alphaInfo == kPremultipliedFirst;
    bool opaque = alphaInfo == kNone || alphaInfo == kNoneSkipLast || alphaInfo == kNoneSkipFirst;
    for (size_t k = 0; k < pixelBytes; k += 4) {
        uint8_t* p = pixels.data() + k;
        // All four bytes are taken into locals first, since the pixel is rewritten in place in
        // another order.
        uint8_t a, r, g, b;
        if (alphaFirst)
            a = p[0], r = p[1], g = p[2], b = p[3];
        else
            r = p[0], g = p[1], b = p[2], a = p[3];
        if (opaque)
            a = 255;
        else if (premultiplied && a > 0 && a < 255) {
            // Undoes the premultiplication: with a = 128, 64 becomes 64 * 255 / 128 = 127. A
            // colour larger than its alpha would pass 255, so it is capped before the narrowing.
            // Alpha 0 is kept out to avoid dividing by zero, and 255 would change nothing.
            r = uint8_t(std::min(255, r * 255 / a));
            g = uint8_t(std::min(255, g * 255 / a));
            b = uint8_t(std::min(255, b * 255 / a));
        }
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
    return GfxImageCreateWithRGBA(h.width, h.height, pixels);
}
