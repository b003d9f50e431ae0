// Images and bitmap contexts: decoding PNG, JPEG and JPEG 2000, encoding PNG, drawing into pixel buffers and
// reading their pixels.
#pragma once

#include "platform/gfx.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// ---- Images (reference counted; GfxImageRelease drops one reference) ----
GfxImage* GfxImageRetain(GfxImage* image);
void GfxImageRelease(GfxImage* image);
int GfxImageGetWidth(const GfxImage* image);  // pixels
int GfxImageGetHeight(const GfxImage* image); // pixels
// Size in points at the image's resolution.
GfxSize GfxImageGetSizeInPoints(const GfxImage* image);

enum class GfxImageFormat { Unknown, PNG, JPEG, JPEG2000 };
// The format told by the data's first bytes.
GfxImageFormat GfxImageFormatOfData(std::span<const uint8_t> data);
// Null when the data is not a readable image of that format (or of any known format for the plain variants).
GfxImage* GfxImageCreateWithPNGData(std::span<const uint8_t> data);
GfxImage* GfxImageCreateWithJPEGData(std::span<const uint8_t> data);
GfxImage* GfxImageCreateWithJPEG2000Data(std::span<const uint8_t> data);
GfxImage* GfxImageCreateWithData(std::span<const uint8_t> data);
GfxImage* GfxImageCreateWithFile(const std::string& path);

// An image from non-premultiplied RGBA bytes, rows top to bottom, 4 * width bytes per row. Null when the data is
// too short or the size is not positive.
GfxImage* GfxImageCreateWithRGBA(int width, int height, std::span<const uint8_t> rgba);
// A copy of the image whose alpha is multiplied by the mask's samples (one byte per pixel, 255 = fully shown,
// rows top to bottom), the mask scaled to the image's size. Null when the mask data is too short.
GfxImage* GfxImageCreateWithMask(const GfxImage* image, int maskWidth, int maskHeight, std::span<const uint8_t> mask);
// Non-premultiplied RGBA bytes of the image, rows top to bottom.
std::vector<uint8_t> GfxImageCopyRGBA(const GfxImage* image);

// PNG encoding (with the image's resolution). Empty on failure.
std::vector<uint8_t> GfxImagePNGData(const GfxImage* image);
// Written to a temporary name and renamed into place; false on failure.
bool GfxImageWritePNGFile(const GfxImage* image, const std::string& path);

// ---- Bitmap contexts ----
// An RGBA bitmap of the given pixel size, transparent, y up with the origin at the bottom left (one unit per
// pixel). Null when the size is not positive or too large.
GfxContext* GfxBitmapContextCreate(int width, int height);
bool GfxContextIsBitmap(const GfxContext* ctx);
int GfxBitmapContextGetWidth(const GfxContext* ctx);
int GfxBitmapContextGetHeight(const GfxContext* ctx);
// An image of what the bitmap holds now (a copy; later drawing does not change it).
GfxImage* GfxBitmapContextCreateImage(GfxContext* ctx);

struct GfxRGBA8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};
// The pixel in column x of row `row`, row 0 being the top row of the bitmap; not premultiplied. Outside the
// bitmap: all zero.
GfxRGBA8 GfxBitmapContextGetPixel(GfxContext* ctx, int x, int row);
// Direct access to the pixels, for reading: 32-bit words of premultiplied alpha, red, green, blue (alpha in the
// high byte), rows top to bottom, `*wordsPerRow` words apart.
uint32_t* GfxBitmapContextGetPixels(GfxContext* ctx, int* wordsPerRow);
