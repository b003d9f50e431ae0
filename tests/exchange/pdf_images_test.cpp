// Images and forms of the PDF import: which pictures a Do makes (JPEG kept as it is, raw samples painted into a
// one-page PDF), what a form draws and what it leaves behind, and how damaged or oversized images are skipped.
#include <gtest/gtest.h>

#include <cstdio>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/graphic_extension.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "exchange/pdf_images.h"
#include "exchange/pdf_import.h"
#include "pdf_testutil.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/pdf.h"
#include "support/graphic_handle.h"
#include "support/test_paths.h"

namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(TestFixturesDir()) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Picture {
    uint32_t type = 0;
    FloatRect frame{};
    std::vector<uint8_t> data;
};

std::vector<Picture> PicturesOf(GraphicRecord* g) {
    std::vector<Picture> out;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* entry = ObjIndexEntry(g, i);
        if (!entry || ObjStatusKind(entry->status) != kKindPict) continue;
        uint8_t* item = ObjFindMainItem(g, entry->offset);
        if (!item || !ItemFits(item)) continue;
        Picture p;
        p.frame = ItemRect(item);
        p.type = ItemU32(item, offsetof(PictItem, type));
        int32_t index = int32_t(ItemU32(item, offsetof(PictItem, extension)));
        const uint8_t* data = GraphicExtData(g->extensions, index);
        int32_t size = GraphicExtDataSize(g->extensions, index);
        if (data && size > 0) p.data.assign(data, data + size);
        out.push_back(p);
    }
    return out;
}

struct ImageRun {
    std::vector<Picture> pictures;
    ContentRun run;
};

// The content with the XObject Im1 (object 100) and further objects from 101 on.
ImageRun RunImage(const std::string& content, const std::vector<std::string>& objects) {
    GraphicHandle g = NewTestPage(1, 0);
    TestPdfPage page;
    page.content = content;
    page.resources = "/XObject << /Im1 100 0 R >>";
    ImageRun r;
    r.run = RunTestContent(g.get(), page, objects);
    r.pictures = PicturesOf(g.get());
    return r;
}

std::string Image(int w, int h, const std::string& samples, const std::string& entries) {
    return TestStream(samples, "/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " +
                                   std::to_string(h) + " " + entries);
}

// The media box of a picture's one-page PDF.
PdfRect PictureBox(const Picture& p) {
    PdfDoc* doc = PdfDocCreateWithData(p.data.data(), p.data.size());
    PdfRect box{};
    if (doc) {
        box = PdfPageGetBoxRect(PdfDocGetPage(doc, 1), PdfBox::Media);
        PdfDocRelease(doc);
    }
    return box;
}

TEST(PdfImages, ImagesBecomePicturesByTheirKindOfData) {
    std::string jpeg = Fixture("red_blue_16x8_150dpi.jpg");
    ASSERT_FALSE(jpeg.empty());
    struct Case {
        const char* what;
        std::string image;
        std::vector<std::string> more;
        uint32_t type;
        int width, height;
    } cases[] = {
        {"DCT data kept as JPEG",
         Image(16, 8, jpeg, "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode"),
         {},
         kExtJpeg,
         0,
         0},
        {"RGB samples",
         Image(2, 1, std::string("\xFF\x00\x00\x00\x00\xFF", 6), "/ColorSpace /DeviceRGB /BitsPerComponent 8"),
         {},
         kExtPdf,
         2,
         1},
        {"no colour space, three bytes a pixel",
         Image(2, 1, std::string(6, '\x40'), "/BitsPerComponent 8"),
         {},
         kExtPdf,
         2,
         1},
        {"no colour space, one byte a pixel",
         Image(3, 1, std::string(3, '\x40'), "/BitsPerComponent 8"),
         {},
         kExtPdf,
         3,
         1},
        {"CMYK with an 8-bit soft mask",
         Image(2, 2, std::string(16, '\x20'), "/ColorSpace /DeviceCMYK /BitsPerComponent 8 /SMask 101 0 R"),
         {Image(2, 2, std::string("\x00\x80\xFF\xFF", 4), "/ColorSpace /DeviceGray /BitsPerComponent 8")},
         kExtPdf,
         2,
         2},
        {"indexed, four bits a pixel",
         Image(4, 1, std::string("\x01\x23", 2),
               "/ColorSpace [/Indexed /DeviceRGB 3 <FF000000FF000000FFFFFFFF>] /BitsPerComponent 4"),
         {},
         kExtPdf,
         4,
         1},
        {"grey, one bit a pixel",
         Image(9, 2, std::string("\xAA\x80\x55\x00", 4), "/ColorSpace /DeviceGray /BitsPerComponent 1"),
         {},
         kExtPdf,
         9,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> objects{c.image};
        objects.insert(objects.end(), c.more.begin(), c.more.end());
        ImageRun r = RunImage("q 100 0 0 50 10 20 cm /Im1 Do Q", objects);
        ASSERT_EQ(r.pictures.size(), 1u);
        EXPECT_EQ(r.pictures[0].type, c.type);
        EXPECT_FLOAT_EQ(r.pictures[0].frame.x, 10);
        EXPECT_FLOAT_EQ(r.pictures[0].frame.y, 20);
        EXPECT_FLOAT_EQ(r.pictures[0].frame.w, 100);
        EXPECT_FLOAT_EQ(r.pictures[0].frame.h, 50);
        EXPECT_EQ(r.run.skipped.damagedImages, 0);
        if (c.type == kExtJpeg) {
            // The extension store pads its records to whole words.
            ASSERT_GE(r.pictures[0].data.size(), jpeg.size());
            EXPECT_EQ(std::string(r.pictures[0].data.begin(), r.pictures[0].data.begin() + long(jpeg.size())), jpeg);
        } else {
            PdfRect box = PictureBox(r.pictures[0]);
            EXPECT_DOUBLE_EQ(box.width, c.width);
            EXPECT_DOUBLE_EQ(box.height, c.height);
        }
    }
}

TEST(PdfImages, SamplesAndMasksBecomeRGBA) {
    PdfImportWork work;
    work.colorTable[2] = 0x11223300;
    std::vector<uint8_t> rgba;
    // Indexed at two bits: index 2 through the colour table.
    const uint8_t indexed[] = {0x80};
    ASSERT_TRUE(PDFSamplesToRGBA(work, indexed, 1, 1, 1, 2, 1, kPdfSpaceIndexed, rgba));
    EXPECT_EQ(rgba, (std::vector<uint8_t>{0x11, 0x22, 0x33, 255}));
    // Sixteen bits: the high byte of each sample.
    const uint8_t wide[] = {0xAB, 0xCD, 0x12, 0x34, 0x56, 0x78};
    ASSERT_TRUE(PDFSamplesToRGBA(work, wide, 6, 1, 1, 16, 3, kPdfSpaceRGB, rgba));
    EXPECT_EQ(rgba, (std::vector<uint8_t>{0xAB, 0x12, 0x56, 255}));
    // Data shorter than its rows, a size beyond the limit, an unknown depth: nothing.
    EXPECT_FALSE(PDFSamplesToRGBA(work, wide, 5, 1, 1, 16, 3, kPdfSpaceRGB, rgba));
    EXPECT_FALSE(PDFSamplesToRGBA(work, wide, 6, 1 << 13, 1 << 13, 8, 1, kPdfSpaceGray, rgba));
    EXPECT_FALSE(PDFSamplesToRGBA(work, wide, 6, 1, 1, 3, 1, kPdfSpaceGray, rgba));

    // A mask of one byte a pixel sets the alpha; one of one bit a pixel makes a black stencil.
    std::vector<uint8_t> pixels(8 * 4, 200);
    const uint8_t bits[] = {0x05};
    ASSERT_TRUE(PDFApplySoftMask(pixels, bits, 1));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 8),
              (std::vector<uint8_t>{0, 0, 0, 255, 255, 255, 255, 0}));
    std::vector<uint8_t> bytes(8, 9);
    ASSERT_TRUE(PDFApplySoftMask(pixels, bytes.data(), bytes.size()));
    EXPECT_EQ(pixels[3], 9);
    EXPECT_FALSE(PDFApplySoftMask(pixels, bytes.data(), 3));
}

TEST(PdfImages, BilevelImagesWithoutColourSpaceShadeTheFollowingFills) {
    struct Case {
        std::string samples;
        uint16_t kind;
    } cases[] = {{std::string("\xF0", 1), 3}, {std::string("\x00", 1), 7}, {std::string("\xFF", 1), 0}};
    for (const Case& c : cases) {
        ImageRun r =
            RunImage("/Im1 Do 0 0 10 10 re f", {Image(8, 1, c.samples, "/BitsPerComponent 1 /ImageMask true")});
        ASSERT_EQ(r.run.objects.size(), 1u);
        EXPECT_EQ(r.pictures.size(), 0u);
        EXPECT_EQ(r.run.objects[0].fillKind, c.kind);
    }
}

TEST(PdfImages, DamagedAndOversizedImagesAreSkippedAndCounted) {
    struct Case {
        const char* what;
        std::string image;
    } cases[] = {
        {"samples short of the size", Image(10, 10, "abc", "/ColorSpace /DeviceRGB /BitsPerComponent 8")},
        {"a huge size over a few bytes", Image(1 << 30, 1 << 30, "abc", "/ColorSpace /DeviceGray /BitsPerComponent 8")},
        {"no size", TestStream("abc", "/Subtype /Image /ColorSpace /DeviceGray")},
        {"JPEG data that is not JPEG", Image(4, 4, "not a jpeg at all", "/ColorSpace /DeviceRGB /Filter /DCTDecode")},
        {"a filter that fails", Image(4, 4, "xx", "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode")},
        {"no colour space and a length of no layout", Image(2, 2, "12345", "/BitsPerComponent 8")},
        {"no colour space and more pixels than an integer holds",
         TestStream("abc", "/Type /XObject /Subtype /Image /Width 2147483647 /Height 2147483647 /BitsPerComponent 8")},
        {"a colour space of no known components and more bits than an integer holds",
         Image(2, 2, "abcd", "/ColorSpace [/Pattern] /BitsPerComponent 4611686018427387904")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageRun r = RunImage("/Im1 Do 0 0 m 5 5 l S", {c.image});
        EXPECT_EQ(r.pictures.size(), 0u);
        EXPECT_EQ(r.run.skipped.damagedImages, 1);
        // The content goes on after the image.
        ASSERT_EQ(r.run.objects.size(), 1u);
    }
    // A soft mask of another size than its image is scaled onto it; one of more pixels than an integer holds is left
    // out, and the image drawn without it.
    ImageRun unmasked =
        RunImage("q 80 0 0 10 0 0 cm /Im1 Do Q",
                 {Image(8, 1, std::string(8, '\x40'), "/ColorSpace /DeviceGray /BitsPerComponent 8 /SMask 101 0 R"),
                  TestStream("\x0F", "/Type /XObject /Subtype /Image /Width 4294967296 /Height 4294967296 "
                                     "/ColorSpace /DeviceGray /BitsPerComponent 8")});
    EXPECT_EQ(unmasked.pictures.size(), 1u);
    EXPECT_EQ(unmasked.run.skipped.damagedImages, 0);
}

TEST(PdfImages, FormsDrawWithTheirMatrixAndLeaveTheStateAlone) {
    std::string form = TestStream("1 0 0 rg 2 w 0 0 10 10 re f",
                                  "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [2 0 0 2 5 0]");
    ImageRun r = RunImage("1 0 0 1 100 200 cm /Im1 Do 0 0 4 4 re f", {form});
    ASSERT_EQ(r.run.objects.size(), 2u);
    EXPECT_FLOAT_EQ(r.run.objects[0].rect.x, 105);
    EXPECT_FLOAT_EQ(r.run.objects[0].rect.y, 200);
    EXPECT_FLOAT_EQ(r.run.objects[0].rect.w, 20);
    EXPECT_EQ(r.run.objects[0].fillColor & 0xFFFFFF, 0xFF0000u);
    // After the form: the page's own black fill and matrix. A Do leaves the fill kind at 0.
    EXPECT_FLOAT_EQ(r.run.objects[1].rect.x, 100);
    EXPECT_EQ(r.run.objects[1].fillColor & 0xFFFFFF, 0u);

    // A form with resources of its own finds its image there.
    std::string outer = TestStream("/Inner Do", "/Subtype /Form /Resources << /XObject << /Inner 101 0 R >> >>");
    r = RunImage("/Im1 Do", {outer, Image(1, 1, "\x80", "/ColorSpace /DeviceGray /BitsPerComponent 8")});
    EXPECT_EQ(r.pictures.size(), 1u);
}

TEST(PdfImages, FormsThatDrawThemselvesAreBounded) {
    // Each level draws itself twice: without bounds the work would double at every level.
    std::string form =
        TestStream("0 0 m 1 1 l S /Im1 Do /Im1 Do", "/Subtype /Form /Resources << /XObject << /Im1 100 0 R >> >>");
    ImageRun r = RunImage("/Im1 Do", {form});
    EXPECT_GT(r.run.skipped.xobjects, 0);
    EXPECT_LE(int32_t(r.run.objects.size()), kPdfMaxFormRuns);
    EXPECT_GE(int32_t(r.run.objects.size()), kPdfMaxFormDepth);
}

TEST(PdfImages, UnknownNamesOnlyClearTheFillKind) {
    ImageRun r = RunImage("/Nothing Do 0 0 4 4 re f", {Image(1, 1, "\x80", "/ColorSpace /DeviceGray")});
    ASSERT_EQ(r.run.objects.size(), 1u);
    EXPECT_EQ(r.run.objects[0].fillKind, 0);
    EXPECT_EQ(r.pictures.size(), 0u);
}

// Content with inline images; the resources name a colour space CS0. Single bytes are written \\xNN.
ImageRun RunInline(const std::string& written) {
    std::string content;
    for (size_t k = 0; k < written.size(); ++k) {
        if (written.compare(k, 2, "\\x") == 0 && k + 4 <= written.size()) {
            content += char(std::stoi(written.substr(k + 2, 2), nullptr, 16));
            k += 3;
        } else {
            content += written[k];
        }
    }
    GraphicHandle g = NewTestPage(1, 0);
    TestPdfPage page;
    page.content = content;
    page.resources = "/ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <FF000000FF00>] >>";
    ImageRun r;
    r.run = RunTestContent(g.get(), page);
    r.pictures = PicturesOf(g.get());
    return r;
}

TEST(PdfImages, InlineImagesArePlacedLikeImageObjects) {
    std::string jpeg = Fixture("red_blue_16x8_150dpi.jpg");
    ASSERT_FALSE(jpeg.empty());
    struct Case {
        const char* what;
        std::string image; // from BI to EI
        uint32_t type;
        int width, height;
    } cases[] = {
        // Its data holds " EI ": an unfiltered image takes as many bytes as its size asks.
        {"RGB samples holding the word EI", "BI /W 2 /H 1 /BPC 8 /CS /RGB ID \\x20EI\\x20AB EI", kExtPdf, 2, 1},
        {"hex-encoded grey", "BI /W 3 /H 1 /BPC 8 /CS /G /F /AHx ID 404040> EI", kExtPdf, 3, 1},
        {"filters in an array", "BI /W 3 /H 1 /BPC 8 /CS /G /F [/AHx] ID 405060> EI", kExtPdf, 3, 1},
        {"indexed, written short", "BI /W 2 /H 1 /BPC 8 /CS [/I /RGB 1 <FF000000FF00>] ID \\x00\\x01 EI", kExtPdf, 2,
         1},
        {"a colour space of the resources", "BI /W 2 /H 1 /BPC 8 /CS /CS0 ID \\x01\\x00 EI", kExtPdf, 2, 1},
        {"JPEG data", "BI /W 16 /H 8 /BPC 8 /CS /RGB /F /DCT ID " + jpeg + " EI", kExtJpeg, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageRun r = RunInline("q 100 0 0 50 10 20 cm " + c.image + " Q 0 0 m 5 5 l S");
        ASSERT_EQ(r.pictures.size(), 1u);
        EXPECT_EQ(r.pictures[0].type, c.type);
        EXPECT_FLOAT_EQ(r.pictures[0].frame.x, 10);
        EXPECT_FLOAT_EQ(r.pictures[0].frame.y, 20);
        EXPECT_FLOAT_EQ(r.pictures[0].frame.w, 100);
        EXPECT_FLOAT_EQ(r.pictures[0].frame.h, 50);
        EXPECT_EQ(r.run.skipped.damagedImages, 0);
        EXPECT_EQ(r.run.skipped.inlineImages, 0);
        if (c.type == kExtPdf) {
            PdfRect box = PictureBox(r.pictures[0]);
            EXPECT_DOUBLE_EQ(box.width, c.width);
            EXPECT_DOUBLE_EQ(box.height, c.height);
        }
        // The content behind EI runs on, at the level the image was in.
        ASSERT_EQ(r.run.objects.size(), 2u);
        EXPECT_EQ(r.run.objects[1].kind, kKindLine);
        EXPECT_FLOAT_EQ(r.run.objects[1].points[1].x, 5);
    }
}

TEST(PdfImages, DamagedAndSurplusInlineImagesAreSkipped) {
    struct Case {
        const char* what;
        std::string content;
        int32_t damaged;
        size_t objects;
    } cases[] = {
        {"a size its data does not cover", "BI /W 10 /H 10 /BPC 8 /CS /RGB ID abc EI 0 0 m 5 5 l S", 1, 1},
        {"a dictionary that cannot be read", "BI /W ID abc EI 0 0 m 5 5 l S", 1, 1},
        {"a filter that fails", "BI /W 2 /H 2 /CS /G /F /Fl ID xyz EI 0 0 m 5 5 l S", 1, 1},
        {"no ID: the rest of the content is the image's", "BI /W 1 /H 1 /CS /G 0 0 m 5 5 l S", 1, 0},
        {"no EI: the data run to the end", "BI /W 1 /H 1 /CS /G /BPC 8 ID \\x80 0 0 m 5 5 l S", 1, 0},
        {"more pixels than an integer holds", "BI /W 3 /H 3111111111111111110 /BPC 8 /CS /G ID abc EI 0 0 m 5 5 l S", 1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageRun r = RunInline(c.content);
        EXPECT_EQ(r.pictures.size(), 0u);
        EXPECT_EQ(r.run.skipped.damagedImages, c.damaged);
        EXPECT_EQ(r.run.objects.size(), c.objects);
    }
    // An image mask has one bit a sample without saying so, and shades the fills that follow like an image object.
    ImageRun mask = RunInline("BI /W 8 /H 1 /IM true ID \\xF0 EI 0 0 10 10 re f");
    ASSERT_EQ(mask.run.objects.size(), 1u);
    EXPECT_EQ(mask.run.objects[0].fillKind, 3);
    // Inline images per page are bounded; the surplus is skipped and counted, and the content goes on.
    std::string many;
    for (int32_t k = 0; k <= kPdfMaxInlineImages; ++k)
        many += "BI /W 8 /H 1 /IM true ID \\xF0 EI ";
    ImageRun bounded = RunInline(many + "0 0 m 5 5 l S");
    EXPECT_EQ(bounded.run.skipped.inlineImages, 1);
    EXPECT_EQ(bounded.run.objects.size(), 1u);
}

// A picture's one-page PDF drawn the way the program draws it, `scale` pixels a point, into a PNG of the build folder;
// the caller releases the context. Row 0 is the top.
GfxContext* DrawPicture(const Picture& p, int scale, const std::string& name) {
    PdfDoc* doc = PdfDocCreateWithData(p.data.data(), p.data.size());
    if (!doc) return nullptr;
    PdfPage* page = PdfDocGetPage(doc, 1);
    PdfRect box = PdfPageGetBoxRect(page, PdfBox::Media);
    GfxContext* ctx = GfxViewBitmapContextCreate(int(box.width) * scale, int(box.height) * scale);
    if (ctx) {
        GfxSetGrayFillColor(ctx, 0.5, 1.0);
        GfxFillRect(ctx, {0, 0, box.width * scale, box.height * scale});
        GfxSaveGState(ctx);
        // The bitmap's rows run downwards: the page's y up is turned over.
        GfxConcatCTM(ctx, GfxMatrix{double(scale), 0, 0, -double(scale), 0, box.height * scale});
        PdfPageDraw(ctx, page);
        GfxRestoreGState(ctx);
        GfxContextFlush(ctx);
        if (GfxImage* image = GfxBitmapContextCreateImage(ctx)) {
            GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/" + name + ".png");
            GfxImageRelease(image);
        }
    }
    PdfDocRelease(doc);
    return ctx;
}

// Masks and images keep sharp pixels where they are scaled up, as PDF readers draw them, unless the file asks for
// them to be interpolated; a mask's /Decode [1 0] turns it over.
TEST(PdfImages, MasksHonourDecodeAndStaySharpUnlessInterpolated) {
    // Eight grey pixels in a row and a mask of one bit a pixel, least significant bit first: 0x0F masks the left half.
    const std::string grey = std::string(8, '\x40');
    struct Case {
        const char* what;
        std::string maskEntries;
        std::string imageEntries;
        bool leftShown; // the left half is the masked stencil's black, else transparent (the grey ground)
        bool interpolated;
    } cases[] = {
        {"mask as written", "", "", true, false},
        {"mask with Decode [1 0]", "/Decode [1 0]", "", false, false},
        {"mask of an image that asks for interpolation", "", "/Interpolate true", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageRun r = RunImage(
            "q 80 0 0 10 0 0 cm /Im1 Do Q",
            {Image(8, 1, grey, "/ColorSpace /DeviceGray /BitsPerComponent 8 /SMask 101 0 R " + c.imageEntries),
             Image(8, 1, std::string("\x0F", 1), "/ColorSpace /DeviceGray /BitsPerComponent 1 " + c.maskEntries)});
        ASSERT_EQ(r.pictures.size(), 1u);
        std::string bytes(r.pictures[0].data.begin(), r.pictures[0].data.end());
        EXPECT_EQ(bytes.find("/Interpolate true") != std::string::npos, c.interpolated);
        std::string name = std::string("pdf-image-mask-") + (c.maskEntries.empty() ? "plain" : "decode") +
                           (c.interpolated ? "-smooth" : "");
        GfxContext* ctx = DrawPicture(r.pictures[0], 16, name);
        ASSERT_NE(ctx, nullptr);
        // The pixel just left of the middle of the row of 128 pixels, and one at the far left.
        GfxRGBA8 inner = GfxBitmapContextGetPixel(ctx, 62, 8), outer = GfxBitmapContextGetPixel(ctx, 4, 8);
        GfxRGBA8 right = GfxBitmapContextGetPixel(ctx, 120, 8);
        if (c.leftShown) {
            EXPECT_GT(right.r, 110) << "transparent: the grey ground";
            if (c.interpolated) {
                EXPECT_LT(outer.r, 80);
            } else {
                EXPECT_LT(outer.r, 20);
                EXPECT_LT(inner.r, 20) << "sharp up to the edge";
            }
        } else {
            EXPECT_GT(outer.r, 110);
            EXPECT_LT(right.r, 20);
            EXPECT_GT(inner.r, 110) << "sharp up to the edge";
        }
        GfxContextRelease(ctx);
    }
}

// A grey image's decode array maps its samples: /Decode [1 0] (inline /D [1 0]) turns a one-bit image over, as
// written in the image's dictionary or inline, and maps an eight-bit one the same way; without it the samples stand.
TEST(PdfImages, GreyImagesFollowTheirDecodeArrayInlineOrNot) {
    // Eight pixels in a row, the left half set: 0xF0 in one bit a pixel, most significant bit first.
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> objects;
        bool leftWhite;
    } cases[] = {
        {"one bit, as written",
         "q 80 0 0 10 0 0 cm /Im1 Do Q",
         {Image(8, 1, "\xF0", "/ColorSpace /DeviceGray /BitsPerComponent 1")},
         true},
        {"one bit, /Decode [1 0]",
         "q 80 0 0 10 0 0 cm /Im1 Do Q",
         {Image(8, 1, "\xF0", "/ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]")},
         false},
        {"eight bits, /Decode [1 0]",
         "q 80 0 0 10 0 0 cm /Im1 Do Q",
         {Image(8, 1, std::string(4, '\xFF') + std::string(4, '\0'),
                "/ColorSpace /DeviceGray /BitsPerComponent 8 /Decode [1 0]")},
         false},
        {"inline one bit, as written", "q 80 0 0 10 0 0 cm BI /W 8 /H 1 /CS /G /BPC 1 ID \\xF0 EI Q", {}, true},
        {"inline one bit, /D [1 0]", "q 80 0 0 10 0 0 cm BI /W 8 /H 1 /CS /G /BPC 1 /D [1 0] ID \\xF0 EI Q", {}, false},
        {"inline one bit, /Decode [1 0] in full",
         "q 80 0 0 10 0 0 cm BI /Width 8 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0] ID "
         "\\xF0 EI Q",
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageRun r = c.objects.empty() ? RunInline(c.content) : RunImage(c.content, c.objects);
        ASSERT_EQ(r.pictures.size(), 1u);
        GfxContext* ctx = DrawPicture(r.pictures[0], 16,
                                      std::string("pdf-image-grey-decode-") + (c.leftWhite ? "plain" : "inverted"));
        ASSERT_NE(ctx, nullptr);
        GfxRGBA8 left = GfxBitmapContextGetPixel(ctx, 20, 8), right = GfxBitmapContextGetPixel(ctx, 108, 8);
        if (c.leftWhite) {
            EXPECT_GT(left.r, 200);
            EXPECT_LT(right.r, 50);
        } else {
            EXPECT_LT(left.r, 50);
            EXPECT_GT(right.r, 200);
        }
        GfxContextRelease(ctx);
    }
}

// A stencil mask (/ImageMask) reads as a grey level for the fills that follow; /Decode [1 0] paints its set bits.
TEST(PdfImages, StencilMaskDecodeTurnsItsShare) {
    struct Case {
        std::string samples;
        const char* decode;
        uint16_t kind;
    } cases[] = {{std::string("\xFF", 1), "", 0},
                 {std::string("\xFF", 1), "/Decode [1 0]", 7},
                 {std::string("\x00", 1), "/Decode [1 0]", 0},
                 {std::string("\xC0", 1), "/Decode [1 0]", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decode);
        ImageRun r = RunImage("/Im1 Do 0 0 10 10 re f",
                              {Image(8, 1, c.samples, std::string("/BitsPerComponent 1 /ImageMask true ") + c.decode)});
        ASSERT_EQ(r.run.objects.size(), 1u);
        EXPECT_EQ(r.run.objects[0].fillKind, c.kind);
        // The same mask inline, its keys written in full and abbreviated (/IM, /D) side by side.
        std::string decode = c.decode, shortDecode = decode.empty() ? "" : "/D [1 0]";
        char sample[8];
        std::snprintf(sample, sizeof sample, "\\x%02X", unsigned(uint8_t(c.samples[0])));
        for (const std::string& entries :
             {"/Width 8 /Height 1 /ImageMask true " + decode, "/W 8 /H 1 /IM true " + shortDecode}) {
            SCOPED_TRACE(entries);
            ImageRun inlined = RunInline("BI " + entries + " ID " + sample + " EI 0 0 10 10 re f");
            ASSERT_EQ(inlined.run.objects.size(), 1u);
            EXPECT_EQ(inlined.run.objects[0].fillKind, c.kind);
        }
    }
    // Both forms side by side in one content, each turning the fill after it.
    ImageRun both = RunInline("BI /W 8 /H 1 /IM true /D [1 0] ID \\xC0 EI 0 0 10 10 re f "
                              "BI /Width 8 /Height 1 /ImageMask true /Decode [1 0] ID \\xC0 EI 20 0 10 10 re f "
                              "BI /W 8 /H 1 /IM true /D[1 0]/BPC 1 ID \\xC0 EI 40 0 10 10 re f");
    ASSERT_EQ(both.run.objects.size(), 3u);
    for (const auto& object : both.run.objects)
        EXPECT_EQ(object.fillKind, 2);
}

} // namespace
