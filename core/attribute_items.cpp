// Attribute items applied to the pen, and packed pixel data.
#include "core/attribute_items.h"

#include <algorithm>
#include <cstring>

#include "core/data_buffer.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "platform/image.h"

#include <vector>

namespace {

// Item fields are read only when the item's size word covers them.
bool Has(const uint8_t* item, int32_t bytes) {
    return item && LoadU16(item + 2) >= bytes;
}

void ApplyLineKind(const uint8_t* item) {
    Pen.lineKind = LoadU16(item + 4);
    Pen.lineCaps = LoadU16(item + 6);
}

void ApplyFillKind(const uint8_t* item) {
    Pen.fillKind = LoadU16(item + 4);
    Pen.fillWide = LoadU16(item + 6);
}

void ApplyTextFont(const uint8_t* item) {
    Pen.font = LoadI16(item + 4);
    Pen.face = LoadI16(item + 6);
}

void ApplyTextView(const uint8_t* item) {
    Pen.justification = LoadU16(item + 4);
    Pen.lineSpacing = LoadU16(item + 6);
}

// Applies the line items 32 to 38; false for any other code.
bool ApplyLine(const uint8_t* item, uint16_t code) {
    switch (code) {
    case kItemLineStyle:
        if (Has(item, 16)) {
            ApplyLineKind(item);
            Pen.lineWidth = LoadF32(item + 8);
            Pen.lineColor = LoadU32(item + 12);
        }
        return true;
    case kItemLineKind:
        if (Has(item, 8)) ApplyLineKind(item);
        return true;
    case kItemLineSize:
        if (Has(item, 8)) Pen.lineWidth = LoadF32(item + 4);
        return true;
    case kItemLineColor:
        if (Has(item, 8)) Pen.lineColor = LoadU32(item + 4);
        return true;
    case kItemLineArrow:
        if (Has(item, 8)) {
            Pen.beginArrow = LoadU16(item + 4);
            Pen.endArrow = LoadU16(item + 6);
        }
        return true;
    default:
        return false;
    }
}

// Applies the rotation and the text items 64 to 68; false for any other code.
bool ApplyText(const uint8_t* item, uint16_t code) {
    switch (code) {
    case kItemRotate:
        if (Has(item, 8)) Pen.rotation = LoadF32(item + 4);
        return true;
    case kItemTextStyle:
        if (Has(item, 20)) {
            ApplyTextFont(item);
            Pen.textSize = LoadF32(item + 8);
            Pen.justification = LoadU16(item + 12);
            Pen.lineSpacing = LoadU16(item + 14);
            Pen.textColor = LoadU32(item + 16);
        }
        return true;
    case kItemTextFont:
        if (Has(item, 8)) ApplyTextFont(item);
        return true;
    case kItemTextSize:
        if (Has(item, 8)) Pen.textSize = LoadF32(item + 4);
        return true;
    case kItemTextView:
        if (Has(item, 8)) ApplyTextView(item);
        return true;
    case kItemTextColor:
        if (Has(item, 8)) Pen.textColor = LoadU32(item + 4);
        return true;
    default:
        return false;
    }
}

} // namespace

void PenApplyAttribute(const uint8_t* item) {
    if (!Has(item, 4)) return;
    uint16_t code = LoadU16(item);
    if (ApplyLine(item, code) || ApplyText(item, code)) return;
    switch (code) {
    case kItemRadius:
        if (Has(item, 8)) Pen.radius = LoadF32(item + 4);
        break;
    case kItemFillStyle:
        if (Has(item, 12)) {
            ApplyFillKind(item);
            Pen.fillColor = LoadU32(item + 8);
        }
        break;
    case kItemFillKind:
        if (Has(item, 8)) ApplyFillKind(item);
        break;
    case kItemFillColor:
        if (Has(item, 8)) Pen.fillColor = LoadU32(item + 4);
        break;
    default:
        break;
    }
}

void PenApplyTextAttribute(const uint8_t* item) {
    if (Has(item, 4)) ApplyText(item, LoadU16(item));
}

void PenApplyLineAttribute(const uint8_t* item) {
    if (Has(item, 4)) ApplyLine(item, LoadU16(item));
}

void PenApplyExtentAttribute(const uint8_t* item) {
    if (!Has(item, 8)) return;
    switch (LoadU16(item)) {
    case kItemRotate:
        Pen.rotation = LoadF32(item + 4);
        break;
    case kItemLineStyle:
        if (Has(item, 12)) Pen.lineWidth = LoadF32(item + 8);
        break;
    case kItemLineSize:
        Pen.lineWidth = LoadF32(item + 4);
        break;
    case kItemLineArrow:
        Pen.beginArrow = LoadU16(item + 4);
        Pen.endArrow = LoadU16(item + 6);
        break;
    case kItemFillStyle:
    case kItemFillKind:
        Pen.fillKind = LoadU16(item + 4);
        break;
    default:
        break;
    }
}

static uint32_t OrDefault(uint32_t color, uint32_t defaultColor) {
    return (color & 0xFFFFFF) == 0 ? defaultColor : color;
}

int32_t StreamApplyAttribute(const uint8_t* item, uint32_t defaultColor) {
    if (!Has(item, 4)) return 0;
    int32_t size = LoadU16(item + 2);
    if (!Has(item, 8)) return size;
    switch (LoadU16(item)) {
    case kItemRotate:
        Pen.rotation = LoadF32(item + 4);
        break;
    case kItemRadius:
        Pen.radius = LoadF32(item + 4);
        break;
    case kItemLineKind:
        ApplyLineKind(item);
        break;
    case kItemLineSize:
        Pen.lineWidth = LoadF32(item + 4);
        break;
    case kItemLineColor:
        Pen.lineColor = OrDefault(LoadU32(item + 4), defaultColor);
        break;
    case kItemFillKind:
        ApplyFillKind(item);
        break;
    case kItemFillColor:
        Pen.fillColor = OrDefault(LoadU32(item + 4), defaultColor);
        break;
    case kItemTextFont:
        ApplyTextFont(item);
        break;
    case kItemTextSize:
        Pen.textSize = LoadF32(item + 4);
        break;
    case kItemTextView:
        ApplyTextView(item);
        break;
    case kItemTextColor:
        Pen.textColor = OrDefault(LoadU32(item + 4), defaultColor);
        break;
    default:
        break;
    }
    return size;
}

int32_t StreamApplyExtentAttribute(const uint8_t* item) {
    if (!Has(item, 4)) return 0;
    int32_t size = LoadU16(item + 2);
    if (!Has(item, 8)) return size;
    switch (LoadU16(item)) {
    case kItemFillKind:
        Pen.fillKind = LoadU16(item + 4);
        break;
    case kItemLineSize:
        Pen.lineWidth = LoadF32(item + 4);
        break;
    case kItemRotate:
        Pen.rotation = LoadF32(item + 4);
        break;
    default:
        break;
    }
    return size;
}

size_t PackedPixelsDecode(const uint8_t* pixels, size_t inputSize, uint8_t* out, size_t outSize) {
    size_t in = 0;
    size_t written = 0;
    while (written < outSize && pixels && out) {
        // A token's word is its four bytes; a 2-byte token at the very end of the input may have fewer behind it.
        uint8_t bytes[4] = {0, 0, 0, 0};
        size_t available = inputSize > in ? inputSize - in : 0;
        if (available < 2) break;
        std::memcpy(bytes, pixels + in, std::min<size_t>(available, 4));
        uint32_t w = LoadU32(bytes);
        size_t tokenLength;
        uint32_t pixel;
        if (w & 0x80000000u) {
            tokenLength = 2;
            pixel = w << 24;
        } else {
            if (available < 4) break;
            tokenLength = 4;
            pixel = w | 0xFF000000u;
        }
        uint32_t n = bytes[0] & 0x7F;
        size_t repeat = n == 0 ? 1 : n + 1;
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
    size_t pixelBytes = size_t(h.width) * size_t(h.height) * 4;
    std::vector<uint8_t> pixels(pixelBytes, 0);
    const uint8_t* input = data + kPackedImageHeadSize;
    size_t inputSize = size - kPackedImageHeadSize;
    if (h.flags & kPackedImagePacked)
        PackedPixelsDecode(input, inputSize, pixels.data(), pixelBytes);
    else
        std::memcpy(pixels.data(), input, std::min(pixelBytes, inputSize));

    enum { kNone, kPremultipliedLast, kPremultipliedFirst, kLast, kFirst, kNoneSkipLast, kNoneSkipFirst };
    int alphaInfo = h.flags & 0x1F;
    bool alphaFirst = alphaInfo == kPremultipliedFirst || alphaInfo == kFirst || alphaInfo == kNoneSkipFirst;
    bool premultiplied = alphaInfo == kPremultipliedLast || alphaInfo == kPremultipliedFirst;
    bool opaque = alphaInfo == kNone || alphaInfo == kNoneSkipLast || alphaInfo == kNoneSkipFirst;
    for (size_t k = 0; k < pixelBytes; k += 4) {
        uint8_t* p = pixels.data() + k;
        uint8_t a, r, g, b;
        if (alphaFirst)
            a = p[0], r = p[1], g = p[2], b = p[3];
        else
            r = p[0], g = p[1], b = p[2], a = p[3];
        if (opaque)
            a = 255;
        else if (premultiplied && a > 0 && a < 255) {
            r = uint8_t(std::min(255, r * 255 / a));
            g = uint8_t(std::min(255, g * 255 / a));
            b = uint8_t(std::min(255, b * 255 / a));
        }
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
    return GfxImageCreateWithRGBA(h.width, h.height, pixels);
}
