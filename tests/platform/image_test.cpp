// Images: decoding PNG, JPEG and JPEG 2000 files with their size, resolution and colours; PNG encoding; refusing
// damaged data; masks; bitmap contexts and their pixels.
#include "gfx_testutil.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the image functions against fixture files and against small images built in memory whose
// pixels are known beforehand. A typical test turns bytes or a bitmap context into a GfxImage,
// hands the reference to GfxTestImagePtr, and reads colours back with GfxTestImagePixel,
// unpremultiplied and with row 0 at the top. Drawing coordinates run the other way, y growing
// upwards from the bottom row, so the bitmap tests convert between the two. Contexts have no smart
// pointer here and are released by hand.
std::vector<uint8_t> Fixture(const std::string& name) {
    return GfxTestReadFile(std::string(TestFixturesDir()) + "/" + name);
}

} // namespace

TEST(GfxImageDecoding, FixturesDecodeWithTheirSizeResolutionAndColours) {
    // A pixel to look at, with the colour expected there before premultiplication: the
    // half-transparent white of the palette file is {255, 255, 255, 128} and not {128, 128, 128,
    // 128}.
    struct Probe {
        int x, row;
        GfxRGBA8 color;
    };
    struct Case {
        const char* file;
        GfxImageFormat format;
        int width, height;
        // Checked through the size in points, at 72 points an inch; a file expected at 72 is as
        // many points wide as it has pixels.
        double dpi;
        int tolerance; // lossy formats are near, lossless ones exact
        std::vector<Probe> probes;
    } cases[] = {
        {"palette_3x2_300dpi.png",
         GfxImageFormat::PNG,
         3,
         2,
         300,
         1,
         {{0, 0, {255, 0, 0, 255}},
          {1, 0, {0, 255, 0, 255}},
          {2, 0, {0, 0, 0, 0}},
          {0, 1, {0, 0, 255, 255}},
          {1, 1, {255, 255, 255, 128}}}},
        {"red_blue_16x8_150dpi.jpg",
         GfxImageFormat::JPEG,
         16,
         8,
         150,
         24,
         {{1, 1, {255, 0, 0, 255}}, {14, 1, {0, 0, 255, 255}}, {8, 7, {0, 200, 0, 255}}}},
        {"gray_halves_16x8.jpg",
         GfxImageFormat::JPEG,
         16,
         8,
         72,
         8,
         {{2, 2, {40, 40, 40, 255}}, {13, 5, {220, 220, 220, 255}}}},
        {"cmyk_red_blue_8x8.jpg", // inverted inks as Adobe applications write them
         GfxImageFormat::JPEG,
         8,
         8,
         72,
         24,
         {{1, 3, {255, 0, 0, 255}}, {6, 3, {0, 0, 255, 255}}}},
        {"red_blue_8x4.jp2",
         GfxImageFormat::JPEG2000,
         8,
         4,
         72,
         0,
         {{1, 1, {255, 0, 0, 255}}, {6, 1, {0, 0, 255, 255}}, {3, 3, {0, 200, 0, 255}}}},
        {"gray_halves_8x4.j2k",
         GfxImageFormat::JPEG2000,
         8,
         4,
         72,
         0,
         {{1, 1, {40, 40, 40, 255}}, {6, 2, {220, 220, 220, 255}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> data = Fixture(c.file);
        // An empty fixture would make the checks below fail as if the decoder were at fault, so
        // the test stops here first.
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(GfxImageFormatOfData(data), c.format);
        // Through the data, and through the file.
        GfxTestImagePtr fromData(GfxImageCreateWithData(data));
        GfxTestImagePtr fromFile(GfxImageCreateWithFile(std::string(TestFixturesDir()) + "/" + c.file));
        // The list holds pointers to the two owners, because a unique_ptr cannot be copied into an
        // initializer list.
        for (const GfxTestImagePtr* image : {&fromData, &fromFile}) {
            ASSERT_TRUE(*image);
            EXPECT_EQ(GfxImageGetWidth(image->get()), c.width);
            EXPECT_EQ(GfxImageGetHeight(image->get()), c.height);
            GfxSize points = GfxImageGetSizeInPoints(image->get());
            // 3 pixels at 300 dpi give 3 * 72 / 300 = 0.72 points, 16 pixels at 150 dpi give 7.68.
            // The small tolerance is needed because PNG stores its density as whole pixels per
            // metre, so 300 dpi comes back slightly changed.
            EXPECT_NEAR(points.width, c.width * 72 / c.dpi, 0.01);
            for (const Probe& p : c.probes) {
                GfxRGBA8 actual = GfxTestImagePixel(image->get(), p.x, p.row);
                EXPECT_TRUE(GfxTestNear(actual, p.color, c.tolerance))
                    << p.x << "," << p.row << " " << GfxTestDescribe(actual);
            }
        }
    }
}

TEST(GfxImageDecoding, DamagedOrForeignDataIsRefused) {
    std::vector<uint8_t> png = Fixture("palette_3x2_300dpi.png");
    std::vector<uint8_t> jpeg = Fixture("red_blue_16x8_150dpi.jpg");
    std::vector<uint8_t> jp2 = Fixture("red_blue_8x4.jp2");
    std::vector<uint8_t> j2k = Fixture("gray_halves_8x4.j2k");
    // The length is capped at the size of the data, so a cut longer than the file gives the whole
    // file and does not read past its end.
    auto cut = [](const std::vector<uint8_t>& data, size_t length) {
        return std::vector<uint8_t>(data.begin(), data.begin() + std::min(length, data.size()));
    };
    // The tile-heavy code stream inside a JP2 file: the boxes of the small file up to its own code stream box.
    std::vector<uint8_t> tiles = Fixture("j2k_49153_tiles.j2k");
    // The offset of 77 bytes belongs to this one fixture; if red_blue_8x4.jp2 is replaced by a
    // file with other boxes, it has to be found again.
    std::vector<uint8_t> tilesJP2 = cut(jp2, 0x4d);
    // A JP2 box begins with a four-byte length and a four-byte type, and the length counts these
    // eight bytes too: the 144-byte stream gives 152, written as 00 00 00 98.
    uint32_t boxLength = uint32_t(8 + tiles.size());
    for (int shift : {24, 16, 8, 0})
        tilesJP2.push_back(uint8_t(boxLength >> shift));
    tilesJP2.insert(tilesJP2.end(), {'j', 'p', '2', 'c'});
    tilesJP2.insert(tilesJP2.end(), tiles.begin(), tiles.end());
    std::vector<uint8_t> corruptPNG = png;
    // Offset 20 is the top byte of the height, after 8 bytes of signature, 4 of length, 4 of type
    // and 4 of width. The height of 2 becomes 0xFF000002, so the size is out of range as well.
    corruptPNG[20] ^= 0xFF; // inside IHDR: its checksum no longer matches
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {
        {"nothing", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"PNG signature only", cut(png, 8)},
        {"PNG cut inside the header", cut(png, 20)},
        {"PNG cut before the image data", cut(png, png.size() - 40)},
        {"PNG with a damaged header", corruptPNG},
        {"JPEG marker only", cut(jpeg, 3)},
        {"JPEG cut inside its tables", cut(jpeg, 100)},
        {"JPEG 2000 box signature only", cut(jp2, 12)},
        {"JPEG 2000 file cut inside its header", cut(jp2, 60)},
        {"JPEG 2000 code stream cut inside its header", cut(j2k, 20)},
        // Decoding it in full once took 1.9 GB: no 141 bytes hold 237 megapixels.
        {"JPEG declaring 15400 x 15400 pixels in 141 bytes", Fixture("jpeg_237_megapixels.jpg")},
        {"JPEG 2000 code stream declaring 49153 tiles in 144 bytes", tiles},
        {"JPEG 2000 file whose code stream declares 49153 tiles", tilesJP2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The owner is there for the failing case: an image wrongly returned is still released
        // after the check has reported it.
        GfxTestImagePtr image(GfxImageCreateWithData(c.data));
        EXPECT_FALSE(image);
    }
    // Each decoder refuses another format's data.
    EXPECT_FALSE(GfxTestImagePtr(GfxImageCreateWithPNGData(jpeg)));
    // The files passed here are intact, so a refusal comes from the format and not from damage.
    EXPECT_FALSE(GfxTestImagePtr(GfxImageCreateWithJPEGData(png)));
    EXPECT_FALSE(GfxTestImagePtr(GfxImageCreateWithJPEG2000Data(jpeg)));
    TempFolder dir;
    EXPECT_FALSE(GfxTestImagePtr(GfxImageCreateWithFile(dir / "missing.png")));
}

TEST(GfxImageEncoding, PNGRoundTripKeepsEveryPixelAndTheResolution) {
    // The picture has three vertical bands: opaque orange in columns 0 to 9, half-transparent blue
    // in 10 to 14, nothing in 15 to 19. They span the full height, so the probes below do not
    // depend on the row order.
    GfxContext* ctx = GfxBitmapContextCreate(20, 10);
    ASSERT_TRUE(ctx);
    GfxSetFillColor(ctx, {1, 0.5, 0, 1});
    GfxFillRect(ctx, {0, 0, 10, 10});
    GfxSetFillColor(ctx, {0, 0.25, 1, 0.5}); // translucent
    GfxFillRect(ctx, {10, 0, 5, 10});
    // columns 15..19 stay transparent
    GfxTestImagePtr original(GfxBitmapContextCreateImage(ctx));
    GfxContextRelease(ctx);
    ASSERT_TRUE(original);

    std::vector<uint8_t> png = GfxImagePNGData(original.get());
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(GfxImageFormatOfData(png), GfxImageFormat::PNG);
    GfxTestImagePtr decoded(GfxImageCreateWithPNGData(png));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(GfxImageGetWidth(decoded.get()), 20);
    EXPECT_EQ(GfxImageGetHeight(decoded.get()), 10);
    EXPECT_NEAR(GfxImageGetSizeInPoints(decoded.get()).width, 20, 0.01) << "72 pixels an inch";
    // PNG is lossless, so the whole buffers must be equal, including the transparent columns.
    EXPECT_EQ(GfxImageCopyRGBA(decoded.get()), GfxImageCopyRGBA(original.get()));
    // 0.25 * 255 and 0.5 * 255 round to 64 and 128. The tolerance covers premultiplied storage: 64
    // at alpha 128 is kept as 32, and dividing back gives 63.75.
    EXPECT_TRUE(GfxTestNear(GfxTestImagePixel(decoded.get(), 12, 5), {0, 64, 255, 128}, 2));
    EXPECT_EQ(GfxTestImagePixel(decoded.get(), 17, 5).a, 0);

    // A decoded file's resolution survives encoding again.
    GfxTestImagePtr highResolution(GfxImageCreateWithData(Fixture("palette_3x2_300dpi.png")));
    ASSERT_TRUE(highResolution);
    GfxTestImagePtr again(GfxImageCreateWithPNGData(GfxImagePNGData(highResolution.get())));
    ASSERT_TRUE(again);
    // The expected width is 0.72 points; if the resolution were lost on the way, it would be 3.
    EXPECT_NEAR(GfxImageGetSizeInPoints(again.get()).width, 3 * 72 / 300.0, 0.01) << "300 pixels an inch";
    EXPECT_EQ(GfxImageCopyRGBA(again.get()), GfxImageCopyRGBA(highResolution.get()));

    TempFolder dir;
    std::string path = dir / "out.png";
    ASSERT_TRUE(GfxImageWritePNGFile(original.get(), path));
    // The file must match the earlier encoding byte for byte, so encoding the same image twice has
    // to give the same output.
    EXPECT_EQ(GfxTestReadFile(path), png);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1); // no temporary left over
    // The parent folder does not exist, and writing is expected to fail rather than to create it.
    EXPECT_FALSE(GfxImageWritePNGFile(original.get(), dir / "missing/out.png"));
}

TEST(GfxImageMask, MaskSamplesBecomeCoverage) {
    // The top row is opaque red and green, the bottom row opaque blue and half-transparent white.
    const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    GfxTestImagePtr image(GfxImageCreateWithRGBA(2, 2, rgba));
    ASSERT_TRUE(image);
    // One mask sample per pixel.
    const uint8_t mask[] = {255, 0, 128, 255};
    GfxTestImagePtr masked(GfxImageCreateWithMask(image.get(), 2, 2, mask));
    ASSERT_TRUE(masked);
    EXPECT_TRUE(GfxTestNear(GfxTestImagePixel(masked.get(), 0, 0), {255, 0, 0, 255}, 0));
    EXPECT_EQ(GfxTestImagePixel(masked.get(), 1, 0).a, 0);
    // Sample 128 on an opaque pixel gives alpha 128, while the colour read back stays at full
    // blue.
    EXPECT_TRUE(GfxTestNear(GfxTestImagePixel(masked.get(), 0, 1), {0, 0, 255, 128}, 2));
    // The mask multiplies the alpha already there: 128 under sample 255 stays 128 and does not
    // become 255.
    EXPECT_TRUE(GfxTestNear(GfxTestImagePixel(masked.get(), 1, 1), {255, 255, 255, 128}, 2));
    // A smaller mask is stretched over the image.
    const uint8_t column[] = {0, 255};
    GfxTestImagePtr stretched(GfxImageCreateWithMask(image.get(), 1, 2, column));
    ASSERT_TRUE(stretched);
    // Sample 0 covers the whole top row, so this pixel is clear although its column lies beyond
    // the mask's single one.
    EXPECT_EQ(GfxTestImagePixel(stretched.get(), 1, 0).a, 0);
    EXPECT_EQ(GfxTestImagePixel(stretched.get(), 0, 1).a, 255);
    // Too few samples for the size given.
    EXPECT_FALSE(GfxTestImagePtr(GfxImageCreateWithMask(image.get(), 2, 2, column)));
    // Twelve bytes hold three RGBA pixels, and the size asks for four.
    EXPECT_FALSE(GfxTestImagePtr(GfxImageCreateWithRGBA(2, 2, std::span<const uint8_t>(rgba, 12))));
}

TEST(GfxBitmap, PixelsAreReadTopRowFirstAndImagesAreCopies) {
    EXPECT_EQ(GfxBitmapContextCreate(0, 10), nullptr);
    EXPECT_EQ(GfxBitmapContextCreate(10, -1), nullptr);
    // The product of the sides, 10,000,000,000, does not fit in 32 bits, so a size check has to
    // multiply in a wider type.
    EXPECT_EQ(GfxBitmapContextCreate(100000, 100000), nullptr);

    GfxContext* ctx = GfxBitmapContextCreate(4, 3);
    ASSERT_TRUE(ctx);
    EXPECT_TRUE(GfxContextIsBitmap(ctx));
    EXPECT_EQ(GfxBitmapContextGetWidth(ctx), 4);
    EXPECT_EQ(GfxBitmapContextGetHeight(ctx), 3);
    EXPECT_EQ(GfxBitmapContextGetPixel(ctx, 0, 0).a, 0); // starts transparent
    GfxSetFillColor(ctx, {0, 0, 1, 1});
    GfxFillRect(ctx, {0, 0, 4, 1}); // y 0..1: the bottom row
    // In a context three rows high, the strip from y 0 to 1 is pixel row 3 - 1 - 0 = 2.
    EXPECT_TRUE(GfxTestNear(GfxBitmapContextGetPixel(ctx, 1, 2), {0, 0, 255, 255}, 0));
    EXPECT_EQ(GfxBitmapContextGetPixel(ctx, 1, 0).a, 0);
    EXPECT_EQ(GfxBitmapContextGetPixel(ctx, 4, 0).a, 0); // outside

    // The words read directly: premultiplied alpha, red, green, blue, rows from the top.
    int wordsPerRow = 0;
    uint32_t* pixels = GfxBitmapContextGetPixels(ctx, &wordsPerRow);
    ASSERT_TRUE(pixels);
    // A row may be longer than the width, so words are indexed with wordsPerRow.
    EXPECT_GE(wordsPerRow, 4);
    EXPECT_EQ(pixels[2 * wordsPerRow + 1], 0xFF0000FFu);
    EXPECT_EQ(pixels[0], 0u);

    // An image is a copy: drawing afterwards leaves it as it was.
    GfxTestImagePtr before(GfxBitmapContextCreateImage(ctx));
    GfxSetFillColor(ctx, {1, 0, 0, 0.5});
    GfxFillRect(ctx, {0, 2, 1, 1}); // the top-left pixel becomes half-transparent red
    EXPECT_TRUE(GfxTestNear(GfxBitmapContextGetPixel(ctx, 0, 0), {255, 0, 0, 128}, 1));
    GfxTestImagePtr after(GfxBitmapContextCreateImage(ctx));
    GfxContextRelease(ctx);
    // The context is gone by now, so the checks below also show that the images do not borrow its
    // pixels.
    ASSERT_TRUE(before && after);
    EXPECT_EQ(GfxTestImagePixel(before.get(), 0, 0).a, 0);
    EXPECT_TRUE(GfxTestNear(GfxTestImagePixel(after.get(), 0, 0), {255, 0, 0, 128}, 1));

    // Other contexts have no bitmap of their own.
    GfxContext* pdf = GfxPDFContextCreateData({0, 0, 10, 10}, {});
    EXPECT_FALSE(GfxContextIsBitmap(pdf));
    EXPECT_EQ(GfxBitmapContextGetPixels(pdf, &wordsPerRow), nullptr);
    EXPECT_EQ(GfxBitmapContextCreateImage(pdf), nullptr);
    GfxContextRelease(pdf);
}

TEST(GfxImage, ReferencesKeepTheImageAlive) {
    const uint8_t rgba[] = {1, 2, 3, 255};
    // Plain pointers are used because the reference count itself is tested: each of the two
    // references gets its own release.
    GfxImage* image = GfxImageCreateWithRGBA(1, 1, rgba);
    ASSERT_TRUE(image);
    GfxImage* second = GfxImageRetain(image);
    GfxImageRelease(image);
    EXPECT_TRUE(GfxTestNear(GfxTestImagePixel(second, 0, 0), {1, 2, 3, 255}, 0));
    GfxImageRelease(second);
}

TEST(GfxImageDecoding, SurvivesEveryByteOfAFileDamaged) {
    // Each byte in turn replaced by two bad values: the decoder either refuses the data or gives an image of a
    // size it could hold, and never reads past what it was given.
    for (const char* file : {"palette_3x2_300dpi.png", "gray_halves_16x8.jpg", "cmyk_red_blue_8x8.jpg",
                             "red_blue_8x4.jp2", "gray_halves_8x4.j2k"}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> original = Fixture(file);
        ASSERT_FALSE(original.empty());
        for (size_t i = 0; i < original.size(); ++i) {
            // The XOR changes the byte for certain. Writing 0x00 leaves the file intact where the
            // byte was zero already, and the checks hold for that case too.
            for (uint8_t bad : {uint8_t(original[i] ^ 0xFF), uint8_t(0x00)}) {
                std::vector<uint8_t> damaged = original;
                damaged[i] = bad;
                GfxTestImagePtr image(GfxImageCreateWithData(damaged));
                // A null result passes: damage may make the file unreadable or merely alter a
                // colour, so neither outcome is demanded.
                if (image) {
                    EXPECT_GT(GfxImageGetWidth(image.get()), 0) << i;
                    EXPECT_GT(GfxImageGetHeight(image.get()), 0) << i;
                }
            }
        }
    }
}
