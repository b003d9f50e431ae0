// Attribute items applied to the pen as a walker passes them, and the pixel data of raw bitmap extensions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/object_items.h"
#include "core/pen_state.h"

// Items of the object stream: the full set, the text items, the line items and the items that change an extent.
// Each reads the item's fields within its size word; an item shorter than its fields changes nothing.
void PenApplyAttribute(const uint8_t* item);
void PenApplyTextAttribute(const uint8_t* item);
void PenApplyLineAttribute(const uint8_t* item);
void PenApplyExtentAttribute(const uint8_t* item);
// The pen fields a whole line style, fill style or text style item sets; inline, for the walkers that read such items
// by the million. Each field is read from the item's bytes as wide as it is stored (the item may lie in a block or be
// a checked copy of one).
[[gnu::always_inline]] inline void PenTakeLineStyle(const uint8_t* item) {
    Pen.lineKind = LoadU16(item + offsetof(LineStyleItem, dash));
    Pen.lineCaps = LoadU16(item + offsetof(LineStyleItem, caps));
    Pen.lineWidth = LoadF32(item + offsetof(LineStyleItem, width));
    Pen.lineColor = LoadU32(item + offsetof(LineStyleItem, color));
}
[[gnu::always_inline]] inline void PenTakeFillStyle(const uint8_t* item) {
    Pen.fillKind = LoadU16(item + offsetof(FillStyleItem, kind));
    Pen.fillWide = LoadU16(item + offsetof(FillStyleItem, wide));
    Pen.fillColor = LoadU32(item + offsetof(FillStyleItem, color));
}
[[gnu::always_inline]] inline void PenTakeTextStyle(const uint8_t* item) {
    Pen.font = LoadI16(item + offsetof(TextStyleItem, font));
    Pen.face = LoadI16(item + offsetof(TextStyleItem, face));
    Pen.textSize = LoadF32(item + offsetof(TextStyleItem, size));
    Pen.justification = LoadU16(item + offsetof(TextStyleItem, justification));
    Pen.lineSpacing = LoadU16(item + offsetof(TextStyleItem, lineSpacing));
    Pen.textColor = LoadU32(item + offsetof(TextStyleItem, color));
}
inline void PenTakeLineStyle(const LineStyleItem& style) {
    PenTakeLineStyle(reinterpret_cast<const uint8_t*>(&style));
}
inline void PenTakeFillStyle(const FillStyleItem& style) {
    PenTakeFillStyle(reinterpret_cast<const uint8_t*>(&style));
}
inline void PenTakeTextStyle(const TextStyleItem& style) {
    PenTakeTextStyle(reinterpret_cast<const uint8_t*>(&style));
}
// An item of a drawing stream; a colour whose low 24 bits are 0 (black) takes the default colour. Returns the
// item's size so that the caller can step to the next item.
int32_t StreamApplyAttribute(const uint8_t* item, uint32_t defaultColor);

// Raw bitmap extension data ('xImg'): {8 bytes, u16 flags, i16 bytes per pixel, i16 width, i16 height, pixels}.
struct PackedImageHeader {
    uint16_t flags;        // 0x8000 packed; bits 0-4 the alpha info
    int16_t bytesPerPixel; // 4
    int16_t width;         // pixels
    int16_t height;        // pixels
};
constexpr uint16_t kPackedImagePacked = 0x8000;
constexpr int32_t kPackedImageHeadSize = 16;

// Decodes packed pixel tokens into out (outSize bytes). Reading stops at the end of the input as well as at the
// end of the output; returns the number of output bytes written.
size_t PackedPixelsDecode(const uint8_t* pixels, size_t inputSize, uint8_t* out, size_t outSize);
// A new image of 'xImg' data (size bytes from the data's start), plain or packed pixels; none when the header is
// refused or the image cannot be made. The caller releases it.
struct GfxImage;
GfxImage* ImageCreateFromPacked(const uint8_t* data, size_t size);
// Reads and checks the header of 'xImg' data: 4 bytes per pixel, positive width and height. False otherwise.
bool PackedImageReadHeader(const uint8_t* data, size_t size, PackedImageHeader& header);
