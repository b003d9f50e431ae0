// Pictures held in extension records: decoding and sizes of PNG, JPEG and PDF data, and raw bitmaps.
#include <gtest/gtest.h>

#include <vector>

#include "core/attribute_items.h"
#include "core/graphic_extension.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/pdf.h"
#include "support/graphic_handle.h"
#include "support/test_paths.h"

namespace {

// Checks pictures stored as extension records, and raw bitmaps turned into images. PNG and PDF
// data are produced in memory by the helpers, while the JPEG comes from the fixtures folder.
// Encoded data is added to a test graphic, and the returned record number is then used to ask for
// the picture's size. Raw bitmaps bypass the graphic and are judged by the RGBA bytes read back
// from the image.
std::vector<uint8_t> PngOf(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w * h * 4), 0x80);
    GfxImage* image = GfxImageCreateWithRGBA(w, h, rgba);
    std::vector<uint8_t> png = GfxImagePNGData(image);
    GfxImageRelease(image);
    return png;
}

std::vector<uint8_t> PdfOf(double w, double h) {
    GfxContext* ctx = GfxPDFContextCreateData(GfxRect{0, 0, w, h}, GfxPDFInfo{});
    GfxPDFBeginPage(ctx);
    GfxPDFEndPage(ctx);
    std::vector<uint8_t> bytes = GfxPDFContextFinish(ctx);
    GfxContextRelease(ctx);
    return bytes;
}

} // namespace

TEST(PictureData, SizesOfAnImageAndADocument) {
    TestGraphic t(1);
    std::vector<uint8_t> png = PngOf(6, 4), pdf = PdfOf(200, 100);
    int32_t p = GraphicExtAdd(t.g, png.data(), int32_t(png.size()), kExtPng);
    int32_t d = GraphicExtAdd(t.g, pdf.data(), int32_t(pdf.size()), kExtPdf);

    FloatRect size;
    GraphicExtPictureSize(size, t.g, d);
    // PDF points and image pixels are scaled by the same factor, 101.6 / 72: a width of 200
    // becomes about 282.22 and 6 pixels about 8.47.
    EXPECT_NEAR(size.w, 200 * 101.6 / 72, 0.01);
    EXPECT_NEAR(size.h, 100 * 101.6 / 72, 0.01);
    GraphicExtPictureSize(size, t.g, p);
    EXPECT_NEAR(size.w, 6 * 101.6 / 72, 0.01);
}

TEST(PictureData, FixtureJpegHasItsPixelSize) {
    FILE* f = std::fopen((std::string(TestFixturesDir()) + "/red_blue_16x8_150dpi.jpg").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> jpeg;
    // The character is kept in an int because EOF must differ from the byte 0xFF, which JPEG data
    // contains.
    for (int c; (c = std::fgetc(f)) != EOF;)
        jpeg.push_back(uint8_t(c));
    std::fclose(f);
    TestGraphic t(1);
    FloatRect size;
    GraphicExtPictureSize(size, t.g, GraphicExtAdd(t.g, jpeg.data(), int32_t(jpeg.size()), kExtJpeg));
    // The size depends on the pixel count alone: 16 pixels give about 22.58, whatever resolution
    // the file name mentions.
    EXPECT_NEAR(size.w, 16 * 101.6 / 72, 0.01);
    EXPECT_NEAR(size.h, 8 * 101.6 / 72, 0.01);
}

TEST(PictureData, RawBitmapsBecomeImages) {
    struct Case {
        const char* name;
        uint16_t flags;
        std::vector<uint8_t> pixels;
        GfxRGBA8 first;
    };
    // The low flag values 3, 4 and 5 choose where alpha sits; with 5 the fourth byte is ignored
    // and the pixel becomes opaque. Bit 0x8000 marks packed data, where the first byte 0x01 yields
    // two pixels and is also their red value.
    const Case cases[] = {
        {"plain pixels, alpha last", 3, {10, 20, 30, 255, 1, 2, 3, 255}, {10, 20, 30, 255}},
        {"plain pixels, alpha first", 4, {255, 10, 20, 30, 255, 1, 2, 3}, {10, 20, 30, 255}},
        {"plain pixels, alpha skipped", 5, {10, 20, 30, 0, 1, 2, 3, 0}, {10, 20, 30, 255}},
        {"packed run of two", 0x8000 | 5, {0x01, 20, 30, 40}, {0x01, 20, 30, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 16 header bytes start as zeros, the fields are stored from offset 8, and the pixels
        // follow directly.
        std::vector<uint8_t> data(16, 0);
        StoreU16(data.data() + 8, c.flags);
        StoreI16(data.data() + 10, 4);
        StoreI16(data.data() + 12, 2);
        StoreI16(data.data() + 14, 1);
        data.insert(data.end(), c.pixels.begin(), c.pixels.end());
        GfxImage* image = ImageCreateFromPacked(data.data(), data.size());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(GfxImageGetWidth(image), 2);
        std::vector<uint8_t> rgba = GfxImageCopyRGBA(image);
        ASSERT_EQ(rgba.size(), 8u);
        EXPECT_EQ(rgba[0], c.first.r);
        EXPECT_EQ(rgba[1], c.first.g);
        EXPECT_EQ(rgba[2], c.first.b);
        EXPECT_EQ(rgba[3], c.first.a);
        // Byte 7 is the alpha of the second pixel, so for the packed case this also shows that the
        // run reached it.
        EXPECT_EQ(rgba[4 + 3], 255);
        GfxImageRelease(image);
    }
    std::vector<uint8_t> bad(16, 0);
    // Three bytes per pixel is refused, and so is a length of 10, which ends before width and
    // height.
    StoreI16(bad.data() + 10, 3);
    EXPECT_EQ(ImageCreateFromPacked(bad.data(), bad.size()), nullptr);
    EXPECT_EQ(ImageCreateFromPacked(bad.data(), 10), nullptr);
}
