// Images on cairo image surfaces: decoding PNG (libpng), JPEG (libjpeg) and JPEG 2000 (openjpeg), encoding PNG,
// and bitmap contexts with their pixels.
#include "platform/image.h"

#include "platform/files.h"
#include "platform/gfx_context.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>
#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <unistd.h>

// Decoded images larger than this are refused rather than allocated (and cairo draws at most 32767 pixels a side):
// 2^27 pixels take 512 MB as RGBA.
constexpr int kGfxImageMaxSide = 32767;
// Both limits are needed: a square of 32767 pixels a side would hold over a thousand million
// pixels, eight times this count. At the full width an image may be 4096 rows high (134,213,632
// pixels, just under 2^27).
constexpr uint64_t kGfxImageMaxPixels = uint64_t(1) << 27;

// The most pixels one byte of encoded data can stand for, with room to spare: a PNG's deflate data expands at most
// 1032 times and one byte of 1-bit samples holds 8 pixels; a Huffman-coded JPEG takes at least one bit for every
// 8 x 8 block of a component (512 pixels a byte; arithmetic coding gets further); a JPEG 2000 codestream can leave
// whole code blocks empty. An image that claims more pixels than its data can hold is damaged, and it is refused
// before anything its size asks for is allocated.
constexpr uint64_t kGfxPNGPixelsPerByte = 16384;
constexpr uint64_t kGfxJPEGPixelsPerByte = 4096;
constexpr uint64_t kGfxJPEG2000PixelsPerByte = 65536;

// Callers pass plain ints too: a negative one becomes a huge uint64_t and fails the side limit.
// The sides are tested before they are multiplied, so the product cannot overflow.
static bool GfxImageSizeUsable(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= kGfxImageMaxSide && height <= kGfxImageMaxSide &&
           width * height <= kGfxImageMaxPixels;
}

// The plain size check runs first and bounds the product. With 100 bytes of PNG data the limit is
// 100 * 16384 = 1,638,400 pixels: 1280 x 1280 just passes, 1281 x 1280 is refused.
static bool GfxImageSizeUsable(uint64_t width, uint64_t height, size_t dataSize, uint64_t pixelsPerByte) {
    return GfxImageSizeUsable(width, height) && width * height <= uint64_t(dataSize) * pixelsPerByte;
}

// ---- Images ----

// Image sizes come from outside data: running out of memory for one is a failure to read it, not a crash.
template <typename F> static auto GfxImageGuarded(F f) -> decltype(f()) {
    // The empty value returned is a null pointer or an empty vector, depending on what f returns,
    // so callers see the same result as for unreadable data. length_error is caught as well
    // because a vector throws it, not bad_alloc, when asked for more than it can ever hold. Other
    // exceptions pass through.
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return {};
    } catch (const std::length_error&) {
        return {};
    }
}

// The surface is consumed on every path: a surface in an error state is destroyed here, so a
// caller must not release it after a null result. A resolution that is zero, negative or not
// finite becomes 72, which keeps the divisions in GfxImageGetSizeInPoints and the pHYs values in
// GfxPNGEncode meaningful.
GfxImage* GfxImageFromSurface(cairo_surface_t* surface, double dpiX, double dpiY) {
    if (!surface) return nullptr;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto* image = new GfxImage;
    image->surface = surface;
    image->width = cairo_image_surface_get_width(surface);
    image->height = cairo_image_surface_get_height(surface);
    image->dpiX = dpiX > 0 && std::isfinite(dpiX) ? dpiX : 72;
    image->dpiY = dpiY > 0 && std::isfinite(dpiY) ? dpiY : 72;
    return image;
}

GfxImage* GfxImageRetain(GfxImage* image) {
    if (image) ++image->refCount;
    return image;
}

// The count starts at 1 for whoever made the image, so each GfxImageRetain needs one release of
// its own. The last release drops the image's reference to the surface along with the record. The
// count is a plain int, changed without locking.
void GfxImageRelease(GfxImage* image) {
    if (!image || --image->refCount > 0) return;
    cairo_surface_destroy(image->surface);
    delete image;
}

int GfxImageGetWidth(const GfxImage* image) {
    return image ? image->width : 0;
}
int GfxImageGetHeight(const GfxImage* image) {
    return image ? image->height : 0;
}

// One point is 1/72 inch: 300 pixels at 150 dpi give 300 * 72 / 150 = 144 points. The two axes are
// worked out apart, since their resolutions may differ.
GfxSize GfxImageGetSizeInPoints(const GfxImage* image) {
    if (!image) return {};
    return {image->width * 72.0 / image->dpiX, image->height * 72.0 / image->dpiY};
}

// Packs a pixel into the 32-bit word cairo's ARGB32 uses: alpha in the top byte, colours already
// multiplied by it. Adding 127 before dividing rounds to nearest: colour 200 at alpha 128 gives
// (25600 + 127) / 255 = 100.
static uint32_t GfxPremultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto mul = [a](uint8_t c) { return uint32_t((c * a + 127) / 255); };
    return uint32_t(a) << 24 | mul(r) << 16 | mul(g) << 8 | mul(b);
}

// The inverse of GfxPremultiply, though not an exact one: 100 at alpha 128 comes back as (25500 +
// 64) / 128 = 199, not the 200 it was made from. Alpha 0 has lost its colour and would divide by
// zero, so it returns early. The cap at 255 covers words whose colour exceeds their alpha.
static GfxRGBA8 GfxUnpremultiply(uint32_t word) {
    uint8_t a = uint8_t(word >> 24);
    if (a == 0) return {};
    auto div = [a](uint32_t c) { return uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
    return {div((word >> 16) & 0xFF), div((word >> 8) & 0xFF), div(word & 0xFF), a};
}

// An image from tightly packed RGBA rows (top to bottom).
static GfxImage* GfxImageFromRGBA(int width, int height, const uint8_t* rgba, double dpiX, double dpiY) {
    if (!GfxImageSizeUsable(width, height)) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Writing pixels behind cairo's back needs this pair: the flush before the data is touched,
    // and cairo_surface_mark_dirty afterwards so that cairo does not go on using what it knew of
    // the old contents.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are stepped by cairo's stride, which is in bytes and may be more than width * 4; the
    // input has no such padding.
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        const uint8_t* in = rgba + size_t(y) * width * 4;
        for (int x = 0; x < width; ++x, in += 4)
            row[x] = GfxPremultiply(in[0], in[1], in[2], in[3]);
    }
    cairo_surface_mark_dirty(surface);
    return GfxImageFromSurface(surface, dpiX, dpiY);
}

// Keeps the encoded file with the decoded pixels: PDF output then embeds the JPEG or JPEG 2000 data as it is
// instead of the far larger raw pixels.
static void GfxImageKeepEncoded(GfxImage* image, const char* mimeType, std::span<const uint8_t> data) {
    // Nothing is reported on failure, because the image is complete without the encoded bytes and
    // is then simply handled as pixels. The bytes are copied since the span belongs to the caller.
    // Once cairo accepts the copy it owns it and calls free on it; if it refuses, the copy is
    // freed here.
    if (!image || data.empty()) return;
    auto* copy = static_cast<unsigned char*>(std::malloc(data.size()));
    if (!copy) return;
    std::memcpy(copy, data.data(), data.size());
    if (cairo_surface_set_mime_data(image->surface, mimeType, copy, data.size(), std::free, copy) !=
        CAIRO_STATUS_SUCCESS)
        std::free(copy);
}

GfxImage* GfxImageCreateWithRGBA(int width, int height, std::span<const uint8_t> rgba) {
    // Dividing the size, rather than multiplying the sides, keeps the test free of overflow. For 3
    // x 2 pixels 24 bytes are needed: with 23, 23 / 4 / 3 is 1, less than the height of 2, so it
    // is refused. Extra bytes at the end are ignored.
    if (width <= 0 || height <= 0 || rgba.size() / 4 / size_t(width) < size_t(height)) return nullptr;
    return GfxImageFromRGBA(width, height, rgba.data(), 72, 72);
}

// Gives tightly packed rows, top to bottom, with the alpha divided out of the colours again. The
// flush has cairo finish what it still holds for the surface before the memory is read directly.
std::vector<uint8_t> GfxImageCopyRGBA(const GfxImage* image) {
    if (!image || !image->surface) return {};
    cairo_surface_flush(image->surface);
    const unsigned char* data = cairo_image_surface_get_data(image->surface);
    int stride = cairo_image_surface_get_stride(image->surface);
    std::vector<uint8_t> out(size_t(image->width) * image->height * 4);
    uint8_t* o = out.data();
    for (int y = 0; y < image->height; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < image->width; ++x, o += 4) {
            GfxRGBA8 p = GfxUnpremultiply(row[x]);
            o[0] = p.r, o[1] = p.g, o[2] = p.b, o[3] = p.a;
        }
    }
    return out;
}

static GfxImage* GfxImageCreateWithMaskUnguarded(const GfxImage* image, int maskWidth, int maskHeight,
                                                 std::span<const uint8_t> mask) {
    // The mask holds one byte per sample with no padding between rows, and its size need not match
    // the image's. The length is tested by division, as in GfxImageCreateWithRGBA.
    if (!image || maskWidth <= 0 || maskHeight <= 0 || mask.size() / size_t(maskWidth) < size_t(maskHeight))
        return nullptr;
    // Works on straight colours, so that GfxImageFromRGBA multiplies them by the new alpha at the
    // end; scaling only the alpha of the stored words would leave the colours too bright. The
    // source image is not changed.
    std::vector<uint8_t> rgba = GfxImageCopyRGBA(image);
    for (int y = 0; y < image->height; ++y) {
        // Takes the nearest mask sample at or before the pixel's place: with 4 image rows and 2
        // mask rows, rows 0 to 3 use mask rows 0, 0, 1, 1. The result stays below maskHeight
        // because y stays below the image's height.
        int my = int(int64_t(y) * maskHeight / image->height);
        for (int x = 0; x < image->width; ++x) {
            int mx = int(int64_t(x) * maskWidth / image->width);
            // The mask scales the alpha already there instead of replacing it, so transparent
            // pixels stay transparent: alpha 128 under a mask value of 128 becomes (16384 + 127) /
            // 255 = 64.
            uint8_t& a = rgba[(size_t(y) * image->width + x) * 4 + 3];
            a = uint8_t((a * mask[size_t(my) * maskWidth + mx] + 127) / 255);
        }
    }
    return GfxImageFromRGBA(image->width, image->height, rgba.data(), image->dpiX, image->dpiY);
}

// Goes by the leading bytes alone, so a file's extension plays no part. The length is compared
// first, which makes short or empty data Unknown. JPEG 2000 has two signatures: the JP2 file with
// its boxes, and the bare codestream; GfxImageCreateWithJPEG2000DataUnguarded tells them apart
// again by the first byte.
GfxImageFormat GfxImageFormatOfData(std::span<const uint8_t> d) {
    auto starts = [&](std::initializer_list<uint8_t> magic) {
        return d.size() >= magic.size() && std::equal(magic.begin(), magic.end(), d.begin());
    };
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return GfxImageFormat::PNG;
    if (starts({0xFF, 0xD8, 0xFF})) return GfxImageFormat::JPEG;
    if (starts({0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A})) return GfxImageFormat::JPEG2000;
    if (starts({0xFF, 0x4F, 0xFF, 0x51})) return GfxImageFormat::JPEG2000;
    return GfxImageFormat::Unknown;
}

GfxImage* GfxImageCreateWithData(std::span<const uint8_t> data) {
    switch (GfxImageFormatOfData(data)) {
    case GfxImageFormat::PNG:
        return GfxImageCreateWithPNGData(data);
    case GfxImageFormat::JPEG:
        return GfxImageCreateWithJPEGData(data);
    case GfxImageFormat::JPEG2000:
        return GfxImageCreateWithJPEG2000Data(data);
    case GfxImageFormat::Unknown:
        break;
    }
    return nullptr;
}

static bool GfxReadWholeFile(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// An empty file reads successfully as no bytes, which GfxImageFormatOfData then calls Unknown, so
// the result is still null.
static GfxImage* GfxImageCreateWithFileUnguarded(const std::string& path) {
    std::vector<uint8_t> data;
    if (!GfxReadWholeFile(path, &data)) return nullptr;
    return GfxImageCreateWithData(data);
}

// ---- PNG ----

static uint32_t GfxBigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The resolution from the pHYs chunk (pixels per metre), looked for before the image data.
static void GfxPNGResolution(std::span<const uint8_t> data, double* dpiX, double* dpiY) {
    // Chunks start after the 8-byte signature. Each is a 4-byte length, a 4-byte type, the body
    // and a 4-byte checksum, hence the 12 added below: an IHDR of 13 bytes at 8 puts the next
    // chunk at 33. When nothing usable is found, the caller's values are left as they were.
    size_t at = 8;
    while (at + 8 <= data.size()) {
        uint32_t length = GfxBigEndian32(&data[at]);
        const uint8_t* type = &data[at + 4];
        if (std::memcmp(type, "IDAT", 4) == 0) return;
        if (std::memcmp(type, "pHYs", 4) == 0 && length == 9 && at + 8 + 9 <= data.size()) {
            const uint8_t* body = &data[at + 8];
            if (body[8] == 1) { // metres
                // 2835 pixels per metre give 2835 * 0.0254 = 72.009 dpi. A zero on either axis
                // leaves both at the caller's values.
                uint32_t x = GfxBigEndian32(body), y = GfxBigEndian32(body + 4);
                if (x > 0 && y > 0) *dpiX = x * 0.0254, *dpiY = y * 0.0254;
            }
            return;
        }
        // The length is compared with what remains rather than added to the position first. It
        // also stops a damaged length from carrying the walk far past the end; the step can
        // overshoot by at most the 4 checksum bytes, which the loop's own condition catches.
        if (length > data.size() - at - 8) return;
        at += size_t(length) + 12;
    }
}

static GfxImage* GfxImageCreateWithPNGDataUnguarded(std::span<const uint8_t> data) {
    if (GfxImageFormatOfData(data) != GfxImageFormat::PNG) return nullptr;
    png_image png;
    // libpng's simplified interface requires the struct to be zeroed and its version set before
    // the first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) return nullptr;
    // Only the header has been read so far, so the size is judged before the pixel buffer is
    // allocated.
    if (!GfxImageSizeUsable(png.width, png.height, data.size(), kGfxPNGPixelsPerByte)) {
        png_image_free(&png);
        return nullptr;
    }
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer from it. Whatever the file's
    // own depth or colour type, libpng converts to 8-bit RGBA. The row stride of 0 passed below
    // means tightly packed rows, the layout GfxImageFromRGBA expects.
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return nullptr;
    }
    double dpiX = 72, dpiY = 72;
    GfxPNGResolution(data, &dpiX, &dpiY);
    return GfxImageFromRGBA(int(png.width), int(png.height), rgba.data(), dpiX, dpiY);
}

namespace {
struct GfxPNGWriter {
    std::vector<uint8_t> bytes;
};
} // namespace

static void GfxPNGWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* writer = static_cast<GfxPNGWriter*>(png_get_io_ptr(png));
    writer->bytes.insert(writer->bytes.end(), data, data + length);
}

// There is nothing to flush in memory, but the function has to exist: given null, libpng would
// install its own flush, which takes the io pointer for a FILE.
static void GfxPNGFlush(png_structp) {}

static bool GfxPNGEncode(const std::vector<uint8_t>& rgba, int width, int height, double dpiX, double dpiY,
                         GfxPNGWriter* writer) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Built before setjmp, so that a jump out of libpng does not pass over the vector's
    // construction and the early return still destroys it. The pointers lead into rgba, which must
    // stay alive until png_write_png has returned; the cast is only for libpng's signature, as
    // writing reads the rows.
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgba.data() + size_t(y) * width * 4);
    // With no error handlers given, libpng reports a failure by jumping here. It is set before the
    // first call that writes anything.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, writer, GfxPNGWrite, GfxPNGFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Rounded to whole pixels per metre: 72 dpi is 2834.6, stored as 2835, which GfxPNGResolution
    // reads back as 72.009.
    png_set_pHYs(png, info, png_uint_32(dpiX / 0.0254 + 0.5), png_uint_32(dpiY / 0.0254 + 0.5), PNG_RESOLUTION_METER);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

static std::vector<uint8_t> GfxImagePNGDataUnguarded(const GfxImage* image) {
    if (!image || !image->surface) return {};
    std::vector<uint8_t> rgba = GfxImageCopyRGBA(image);
    GfxPNGWriter writer;
    if (!GfxPNGEncode(rgba, image->width, image->height, image->dpiX, image->dpiY, &writer)) return {};
    // The move is needed because a member of a local variable is not moved by itself on return;
    // without it the whole encoded file would be copied.
    return std::move(writer.bytes);
}

bool GfxImageWritePNGFile(const GfxImage* image, const std::string& path) {
    // Empty bytes stand for a null image as well as for a failed encoding, so one test covers both
    // and the target is not touched.
    std::vector<uint8_t> bytes = GfxImagePNGData(image);
    if (bytes.empty() || path.empty()) return false;
    // Written under a name of its own beside the target and renamed into place (never through a planted link).
    return FilesWriteAtomic(path, bytes.data(), bytes.size()) == 0;
}

// ---- JPEG ----

namespace {
struct GfxJPEGError {
    // Must stay the first member: libjpeg only knows the address of the manager, and GfxJPEGFail
    // casts that address back to the whole struct to find the jump buffer.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};
} // namespace

// Replaces libjpeg's own error_exit, which ends the process. The handler must not return to
// libjpeg, so it jumps back into GfxJPEGDecode.
static void GfxJPEGFail(j_common_ptr info) {
    auto* error = reinterpret_cast<GfxJPEGError*>(info->err);
    std::longjmp(error->jump, 1);
}

// Receives warnings and trace messages and drops them. Damage that libjpeg only warns about
// therefore does not make the decoding fail.
static void GfxJPEGQuiet(j_common_ptr, int) {}

// Decodes into `rgba`; the caller makes the image, so that no C++ object lives across the jump.
static bool GfxJPEGDecode(std::span<const uint8_t> data, std::vector<uint8_t>* rgba, std::vector<uint8_t>* row,
                          int* width, int* height, double* dpiX, double* dpiY, bool* cmykOut) {
    jpeg_decompress_struct info;
    GfxJPEGError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = GfxJPEGFail;
    error.manager.emit_message = GfxJPEGQuiet;
    // Set before jpeg_create_decompress, since that call can fail too and would otherwise jump
    // through an unset buffer.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Checked before decompression starts: a progressive image's coefficient buffers for the whole size are made there.
    if (!GfxImageSizeUsable(info.image_width, info.image_height, data.size(), kGfxJPEGPixelsPerByte)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // libjpeg turns YCCK into CMYK but offers no conversion from CMYK to RGB, so those files are
    // read as four inks and converted in the loop below. Other files are asked for as RGB.
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    *cmykOut = cmyk;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    // The component count is checked because the loop below steps through the row by 4 or 3 bytes
    // a pixel.
    if (!GfxImageSizeUsable(info.output_width, info.output_height) || info.output_components != (cmyk ? 4 : 3)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    *width = int(info.output_width);
    *height = int(info.output_height);
    // Filled with 255 so that the alpha is opaque: the loop writes only the three colour bytes of
    // each pixel.
    rgba->assign(size_t(*width) * *height * 4, 255);
    row->resize(size_t(*width) * info.output_components);
    // Adobe's CMYK JPEGs store inverted inks.
    bool inverted = cmyk && info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row->data()};
        int y = int(info.output_scanline);
        if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
        uint8_t* out = rgba->data() + size_t(y) * *width * 4;
        for (int x = 0; x < *width; ++x, out += 4) {
            if (cmyk) {
                const uint8_t* p = row->data() + size_t(x) * 4;
                int c = p[0], m = p[1], yl = p[2], k = p[3];
                // Brings both kinds of file to the same meaning before the product. Ink values C =
                // 55 and K = 127 become 200 and 128, and red is then 200 * 128 / 255 = 100.
                if (!inverted) c = 255 - c, m = 255 - m, yl = 255 - yl, k = 255 - k;
                // Inverted inks: each value is the amount of light left; red = (1 - C)(1 - K).
                out[0] = uint8_t(c * k / 255), out[1] = uint8_t(m * k / 255), out[2] = uint8_t(yl * k / 255);
            } else {
                const uint8_t* p = row->data() + size_t(x) * 3;
                out[0] = p[0], out[1] = p[1], out[2] = p[2];
            }
        }
    }
    // Unit 1 is dots per inch and unit 2 dots per centimetre, so 118 becomes 299.72 dpi. With
    // other units the densities give only the pixel's shape, and the caller's 72 stays.
    if (info.density_unit == 1 && info.X_density > 0 && info.Y_density > 0) {
        *dpiX = info.X_density, *dpiY = info.Y_density;
    } else if (info.density_unit == 2 && info.X_density > 0 && info.Y_density > 0) {
        *dpiX = info.X_density * 2.54, *dpiY = info.Y_density * 2.54;
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

static GfxImage* GfxImageCreateWithJPEGDataUnguarded(std::span<const uint8_t> data) {
    if (GfxImageFormatOfData(data) != GfxImageFormat::JPEG) return nullptr;
    std::vector<uint8_t> rgba, row;
    int width = 0, height = 0;
    double dpiX = 72, dpiY = 72;
    bool cmyk = false;
    if (!GfxJPEGDecode(data, &rgba, &row, &width, &height, &dpiX, &dpiY, &cmyk)) return nullptr;
    // May be null when the surface cannot be made; GfxImageKeepEncoded accepts that.
    GfxImage* image = GfxImageFromRGBA(width, height, rgba.data(), dpiX, dpiY);
    // CMYK data would need its inks' inversion told to the PDF reader; it goes as pixels.
    if (!cmyk) GfxImageKeepEncoded(image, CAIRO_MIME_TYPE_JPEG, data);
    return image;
}

// ---- JPEG 2000 ----

namespace {
// The in-memory input of the three stream callbacks below. Each of them keeps `at` between 0 and
// data.size(), which the subtractions of the position from the size rely on.
struct GfxJ2KSource {
    std::span<const uint8_t> data;
    size_t at = 0;
};
} // namespace

static OPJ_SIZE_T GfxJ2KRead(void* buffer, OPJ_SIZE_T size, void* user) {
    auto* source = static_cast<GfxJ2KSource*>(user);
    size_t left = source->data.size() - source->at;
    // openjpeg takes -1, not 0, as the end of the stream. A read shorter than asked for is
    // allowed, so the last piece is returned with its real length.
    if (left == 0) return OPJ_SIZE_T(-1);
    size_t n = std::min<size_t>(size, left);
    std::memcpy(buffer, source->data.data() + source->at, n);
    source->at += n;
    return n;
}

static OPJ_OFF_T GfxJ2KSkip(OPJ_OFF_T count, void* user) {
    auto* source = static_cast<GfxJ2KSource*>(user);
    if (count < 0) {
        size_t back = std::min<size_t>(size_t(-count), source->at);
        source->at -= back;
        return -OPJ_OFF_T(back);
    }
    size_t n = std::min<size_t>(size_t(count), source->data.size() - source->at);
    source->at += n;
    return OPJ_OFF_T(n);
}

static OPJ_BOOL GfxJ2KSeek(OPJ_OFF_T position, void* user) {
    auto* source = static_cast<GfxJ2KSource*>(user);
    // The end itself is a valid position; GfxJ2KRead then reports the end of the data from there.
    if (position < 0 || size_t(position) > source->data.size()) return OPJ_FALSE;
    source->at = size_t(position);
    return OPJ_TRUE;
}

static void GfxJ2KQuiet(const char*, void*) {}

// One component's sample at image pixel (x, y), scaled to 0..255.
static uint8_t GfxJ2KSample(const opj_image_comp_t& c, const opj_image_t& image, int x, int y) {
    // Components may be subsampled: find the sample covering the pixel.
    uint32_t cx = (uint32_t(x) + image.x0) / std::max<uint32_t>(c.dx, 1);
    uint32_t cy = (uint32_t(y) + image.y0) / std::max<uint32_t>(c.dy, 1);
    // The component's first column on its own grid, the image offset divided by the step and
    // rounded up. With x0 = 3 and dx = 2 it is 2: pixel 3 lies at 6 / 2 = 3 and so takes sample 1,
    // while pixel 0 lies at 1, before the first column, and takes sample 0.
    uint32_t ox = (image.x0 + std::max<uint32_t>(c.dx, 1) - 1) / std::max<uint32_t>(c.dx, 1);
    uint32_t oy = (image.y0 + std::max<uint32_t>(c.dy, 1) - 1) / std::max<uint32_t>(c.dy, 1);
    // Clamped at both ends, as rounding can place border pixels just outside the component. c.w
    // and c.h must not be zero, or the subtraction would wrap; the caller checks that.
    uint32_t sx = std::min<uint32_t>(cx >= ox ? cx - ox : 0, c.w - 1);
    uint32_t sy = std::min<uint32_t>(cy >= oy ? cy - oy : 0, c.h - 1);
    int64_t v = c.data[size_t(sy) * c.w + sx];
    int prec = std::clamp<int>(int(c.prec), 1, 31);
    // Signed samples are centred on zero: at 8 bits, -128 to 127 moves to 0 to 255.
    if (c.sgnd) v += int64_t(1) << (prec - 1);
    int64_t maxValue = (int64_t(1) << prec) - 1;
    v = std::clamp<int64_t>(v, 0, maxValue);
    // Scales any depth to 8 bits, rounding to nearest: the 12-bit value 2048 gives (522240 + 2047)
    // / 4095 = 128. The precision of at least 1 keeps maxValue from being zero.
    return uint8_t((v * 255 + maxValue / 2) / maxValue);
}

// Every tile of a codestream takes at least its tile-part header (SOT and SOD, 14 bytes). A header that asks for
// more tiles than the data can hold would have the decoder set up every one of them.
static bool GfxJ2KTilesFit(opj_codec_t* codec, size_t dataSize) {
    // Asks the decoder for the tile grid it read from the header, so it can only be called after
    // opj_read_header. The returned record is a copy that has to be destroyed here. For 100 bytes
    // of data the limit is 100 / 14 + 1 = 8 tiles.
    opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
    if (!info) return false;
    uint64_t tiles = uint64_t(info->tw) * info->th;
    opj_destroy_cstr_info(&info);
    return tiles >= 1 && tiles <= dataSize / 14 + 1;
}

// Reads a big-endian number of up to 8 bytes. It does no range check: the caller must have made
// sure that at + bytes lies within the data.
static uint64_t GfxJ2KLoad(std::span<const uint8_t> data, size_t at, int bytes) {
    uint64_t v = 0;
    for (int k = 0; k < bytes; ++k)
        v = (v << 8) | data[at + size_t(k)];
    return v;
}

// The tile count the codestream's size marker (SIZ, right after its start marker) declares, found before the
// decoder reads the header: reading the header already sets up every tile it declares, hundreds of megabytes for
// a few bytes that ask for tens of thousands. In a JP2 file the codestream is the content of its "jp2c" box. Zero
// when no size marker is found where it belongs (the decoder then refuses the data itself).
static uint64_t GfxJ2KDeclaredTiles(std::span<const uint8_t> data, bool codestream) {
    size_t at = 0;
    if (!codestream) {
        bool found = false;
        while (!found && data.size() >= 8 && at <= data.size() - 8) {
            // A box starts with a 4-byte length and a 4-byte type. Length 1 means that the real
            // length follows in 8 more bytes, and length 0 that the box runs to the end of the
            // data.
            uint64_t length = GfxJ2KLoad(data, at, 4);
            uint64_t header = 8;
            if (length == 1) {
                if (at + 16 > data.size()) return 0;
                length = GfxJ2KLoad(data, at + 8, 8);
                header = 16;
            } else if (length == 0) {
                length = data.size() - at;
            }
            // Tested before the length is judged, since only the start of the codestream matters
            // here.
            if (GfxJ2KLoad(data, at + 4, 4) == 0x6A703263) { // "jp2c"
                at += header;
                // Lengths count the box's own header, so a smaller one is damaged; refusing it
                // also guarantees that every pass of the loop moves forward.
                found = true;
            } else if (length < header || length > data.size() - at) {
                return 0;
            } else {
                at += length;
            }
        }
        if (!found) return 0;
    }
    // SOC, then SIZ: length, capabilities, image size, image offset, tile size, tile offset (32 bits each).
    if (data.size() < at + 4 + 2 + 2 + 8 * 4 || GfxJ2KLoad(data, at, 4) != 0xFF4FFF51) return 0;
    // Skips the two markers (4 bytes), the segment length (2) and the capabilities (2). The size
    // test above covers all eight fields read from here.
    size_t siz = at + 8;
    uint64_t width = GfxJ2KLoad(data, siz, 4), height = GfxJ2KLoad(data, siz + 4, 4);
    uint64_t tileWidth = GfxJ2KLoad(data, siz + 16, 4), tileHeight = GfxJ2KLoad(data, siz + 20, 4);
    uint64_t tileX = GfxJ2KLoad(data, siz + 24, 4), tileY = GfxJ2KLoad(data, siz + 28, 4);
    if (tileWidth == 0 || tileHeight == 0 || tileX >= width || tileY >= height) return 0;
    // Tiles across times tiles down, each rounded up to count partial tiles. A width of 1000 and
    // height of 600 with 256 x 256 tiles from the origin give 4 * 3 = 12. The offset checks above
    // keep both differences at 1 or more.
    return ((width - tileX + tileWidth - 1) / tileWidth) * ((height - tileY + tileHeight - 1) / tileHeight);
}

static GfxImage* GfxImageCreateWithJPEG2000DataUnguarded(std::span<const uint8_t> data) {
    if (GfxImageFormatOfData(data) != GfxImageFormat::JPEG2000) return nullptr;
    bool codestream = data[0] == 0xFF;
    // The same limit as in GfxJ2KTilesFit, applied before the decoder sees the header. A count of
    // zero passes and leaves the decision to the decoder.
    if (GfxJ2KDeclaredTiles(data, codestream) > data.size() / 14 + 1) return nullptr;
    // Lives on this function's stack, so the stream gets no function to free it and must not
    // outlive this call.
    GfxJ2KSource source{data, 0};
    opj_stream_t* stream = opj_stream_create(64 * 1024, OPJ_TRUE);
    if (!stream) return nullptr;
    opj_stream_set_user_data(stream, &source, nullptr);
    opj_stream_set_user_data_length(stream, data.size());
    opj_stream_set_read_function(stream, GfxJ2KRead);
    opj_stream_set_skip_function(stream, GfxJ2KSkip);
    opj_stream_set_seek_function(stream, GfxJ2KSeek);
    opj_codec_t* codec = opj_create_decompress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    opj_set_error_handler(codec, GfxJ2KQuiet, nullptr);
    opj_set_warning_handler(codec, GfxJ2KQuiet, nullptr);
    opj_set_info_handler(codec, GfxJ2KQuiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* image = nullptr;
    GfxImage* result = nullptr;
    // The order matters: the header is read, then the size, the number of samples and the tiles
    // are judged, and only then does decoding start. The sides are subtracted in 64 bits, so an
    // end before its start wraps to a huge value and is refused. The sample limit lets four
    // components of the largest image through.
    if (opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &image) && image &&
        GfxImageSizeUsable(uint64_t(image->x1) - image->x0, uint64_t(image->y1) - image->y0, data.size(),
                           kGfxJPEG2000PixelsPerByte) &&
        uint64_t(image->x1 - image->x0) * (image->y1 - image->y0) * image->numcomps <= 4 * kGfxImageMaxPixels &&
        GfxJ2KTilesFit(codec, data.size()) && opj_decode(codec, stream, image) && opj_end_decompress(codec, stream)) {
        int width = int(image->x1 - image->x0), height = int(image->y1 - image->y0);
        int n = int(image->numcomps);
        bool usable = n >= 1;
        // GfxJ2KSample reads data and subtracts 1 from the sides without checking, so every
        // component must have samples.
        for (int i = 0; i < n && usable; ++i)
            usable = image->comps[i].data && image->comps[i].w > 0 && image->comps[i].h > 0;
        if (usable) {
            std::vector<uint8_t> rgba(size_t(width) * height * 4, 255);
            // The YCC conversion is done here, pixel by pixel, after GfxJ2KSample has evened out
            // subsampled chroma. With Y = 100, Cb = 128 and Cr = 178 the result is red 170, green
            // 64, blue 100. Three components in a different colour space are taken as RGB as they
            // stand.
            bool ycc = image->color_space == OPJ_CLRSPC_SYCC && n >= 3;
            for (int y = 0; y < height; ++y) {
                uint8_t* out = rgba.data() + size_t(y) * width * 4;
                for (int x = 0; x < width; ++x, out += 4) {
                    if (n >= 3) {
                        int c0 = GfxJ2KSample(image->comps[0], *image, x, y);
                        int c1 = GfxJ2KSample(image->comps[1], *image, x, y);
                        int c2 = GfxJ2KSample(image->comps[2], *image, x, y);
                        if (ycc) {
                            double cb = c1 - 128.0, cr = c2 - 128.0;
                            auto clip = [](double v) { return uint8_t(std::clamp(v + 0.5, 0.0, 255.0)); };
                            out[0] = clip(c0 + 1.402 * cr);
                            out[1] = clip(c0 - 0.344136 * cb - 0.714136 * cr);
                            out[2] = clip(c0 + 1.772 * cb);
                        } else {
                            out[0] = uint8_t(c0), out[1] = uint8_t(c1), out[2] = uint8_t(c2);
                        }
                        // The fourth component is used as alpha and further ones are ignored. One
                        // or two components are grey, the second being alpha; without an alpha
                        // component the prefilled 255 stays.
                        if (n >= 4) out[3] = GfxJ2KSample(image->comps[3], *image, x, y);
                    } else {
                        uint8_t g = GfxJ2KSample(image->comps[0], *image, x, y);
                        out[0] = out[1] = out[2] = g;
                        if (n == 2) out[3] = GfxJ2KSample(image->comps[1], *image, x, y);
                    }
                }
            }
            result = GfxImageFromRGBA(width, height, rgba.data(), 72, 72);
            // Without an alpha channel the file can go into PDF output as it is.
            if (n == 1 || n == 3) GfxImageKeepEncoded(result, CAIRO_MIME_TYPE_JP2, data);
        }
    }
    // Reached on success and refusal alike. The image is null when the header could not be read;
    // the result has its own surface and does not depend on what is destroyed here.
    if (image) opj_image_destroy(image);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    return result;
}

// ---- Bitmap contexts ----

GfxContext* GfxBitmapContextCreate(int width, int height) {
    if (width <= 0 || height <= 0 || !GfxImageSizeUsable(width, height)) return nullptr;
    return GfxContextCreateForImageSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), false,
                                           GfxContextKind::Bitmap);
}

bool GfxContextIsBitmap(const GfxContext* ctx) {
    return ctx && ctx->kind == GfxContextKind::Bitmap;
}
int GfxBitmapContextGetWidth(const GfxContext* ctx) {
    return GfxContextIsBitmap(ctx) ? ctx->width : 0;
}
int GfxBitmapContextGetHeight(const GfxContext* ctx) {
    return GfxContextIsBitmap(ctx) ? ctx->height : 0;
}

GfxImage* GfxBitmapContextCreateImage(GfxContext* ctx) {
    if (!GfxContextIsBitmap(ctx)) return nullptr;
    // Flushed first, so that the copy is taken from up-to-date pixels.
    GfxContextFlush(ctx);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ctx->width, ctx->height);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    cairo_t* cr = cairo_create(copy);
    // SOURCE replaces the copy's pixels, alpha included, instead of blending over them. The image
    // has a surface of its own, so drawing in the context afterwards does not change it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, ctx->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return GfxImageFromSurface(copy);
}

// Rows count from the top, as they lie in memory, whichever way the context's y axis runs. A place
// outside the bitmap gives a default value, and colours are returned with the alpha divided out.
GfxRGBA8 GfxBitmapContextGetPixel(GfxContext* ctx, int x, int row) {
    if (!GfxContextIsBitmap(ctx) || x < 0 || row < 0 || x >= ctx->width || row >= ctx->height) return {};
    GfxContextFlush(ctx);
    const unsigned char* data = cairo_image_surface_get_data(ctx->surface);
    int stride = cairo_image_surface_get_stride(ctx->surface);
    return GfxUnpremultiply(reinterpret_cast<const uint32_t*>(data + size_t(row) * stride)[x]);
}

// The words are premultiplied, as GfxPremultiply packs them, and rows must be stepped by
// wordsPerRow, which may exceed the width. The memory belongs to the context's surface: the caller
// must not free it or use it after the context is gone.
uint32_t* GfxBitmapContextGetPixels(GfxContext* ctx, int* wordsPerRow) {
    if (!GfxContextIsBitmap(ctx)) return nullptr;
    GfxContextFlush(ctx);
    if (wordsPerRow) *wordsPerRow = cairo_image_surface_get_stride(ctx->surface) / 4;
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(ctx->surface));
}

// ---- Entry points: running out of memory on an image becomes a failure to make it ----

GfxImage* GfxImageCreateWithPNGData(std::span<const uint8_t> data) {
    return GfxImageGuarded([&] { return GfxImageCreateWithPNGDataUnguarded(data); });
}

GfxImage* GfxImageCreateWithJPEGData(std::span<const uint8_t> data) {
    return GfxImageGuarded([&] { return GfxImageCreateWithJPEGDataUnguarded(data); });
}

GfxImage* GfxImageCreateWithJPEG2000Data(std::span<const uint8_t> data) {
    return GfxImageGuarded([&] { return GfxImageCreateWithJPEG2000DataUnguarded(data); });
}

GfxImage* GfxImageCreateWithMask(const GfxImage* image, int maskWidth, int maskHeight, std::span<const uint8_t> mask) {
    return GfxImageGuarded([&] { return GfxImageCreateWithMaskUnguarded(image, maskWidth, maskHeight, mask); });
}

std::vector<uint8_t> GfxImagePNGData(const GfxImage* image) {
    return GfxImageGuarded([&] { return GfxImagePNGDataUnguarded(image); });
}

GfxImage* GfxImageCreateWithFile(const std::string& path) {
    // Reading the file is inside the guard too, so a file too large for memory gives null like a
    // picture that cannot be decoded.
    return GfxImageGuarded([&] { return GfxImageCreateWithFileUnguarded(path); });
}
