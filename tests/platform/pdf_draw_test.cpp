// Drawing PDF pages into contexts: the page's own y-up space, rotation left to the caller, the crop box clipping,
// vectors kept in PDF output.
#include "gfx_testutil.h"
#include "pdf_testutil.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/pdf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct DocDeleter {
    void operator()(PdfDoc* doc) const { PdfDocRelease(doc); }
};
using DocPtr = std::unique_ptr<PdfDoc, DocDeleter>;

DocPtr Open(const std::string& bytes) {
    return DocPtr(PdfDocCreateWithData(bytes.data(), bytes.size()));
}

constexpr GfxRGBA8 kWhite{255, 255, 255, 255};
constexpr GfxRGBA8 kRed{255, 0, 0, 255};

// A red bar at (10, 10)-(60, 25) in page space, y up: wide and low, so that a turn or a mirror shows.
const std::string kRedBar = "1 0 0 rg 10 10 50 15 re f";

TEST(PdfDraw, PageDrawsInItsOwnSpaceWhateverItsRotation) {
    struct Case {
        const char* what;
        std::string entries;
    } cases[] = {
        {"plain page", ""},
        {"rotated a quarter", "/Rotate 90"},
        {"upside down", "/Rotate 180"},
        {"rotated three quarters with a crop box", "/Rotate 270 /CropBox [2 4 96 98]"},
        {"crop box away from the origin", "/CropBox [5 5 100 100]"},
    };
    for (const Case& c : cases) {
        DocPtr doc = Open(PdfTestOnePage("[0 0 100 100]", c.entries, kRedBar));
        ASSERT_TRUE(doc) << c.what;
        PdfPage* page = PdfDocGetPage(doc.get(), 1);
        for (GfxTestKind kind : {GfxTestKind::Bitmap, GfxTestKind::PDF}) {
            bool drawn = false;
            GfxTestImagePtr image =
                GfxTestSnapshot(kind, 100, 100, [&](GfxContext* ctx) { drawn = PdfPageDraw(ctx, page); });
            ASSERT_TRUE(image) << c.what;
            EXPECT_TRUE(drawn) << c.what;
            struct Probe {
                int x, row;
                GfxRGBA8 expected;
            } probes[] = {{15, 85, kRed},   {55, 80, kRed},   {15, 55, kWhite}, {80, 85, kWhite},
                          {50, 50, kWhite}, {15, 15, kWhite}, {85, 15, kWhite}};
            for (const Probe& p : probes) {
                GfxRGBA8 pixel = GfxTestImagePixel(image.get(), p.x, p.row);
                EXPECT_TRUE(GfxTestNear(pixel, p.expected, 12))
                    << c.what << " in " << GfxTestKindName(kind) << " at " << p.x << "," << p.row << ": "
                    << GfxTestDescribe(pixel);
            }
        }
    }
}

TEST(PdfDraw, CropBoxClipsAndTheContextTransformApplies) {
    DocPtr doc = Open(PdfTestOnePage("[0 0 100 100]", "/CropBox [20 20 80 80]", "1 0 0 rg 0 0 100 100 re f"));
    ASSERT_TRUE(doc);
    PdfPage* page = PdfDocGetPage(doc.get(), 1);
    GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::Bitmap, 200, 100, [&](GfxContext* ctx) {
        PdfPageDraw(ctx, page);
        // The same page again, halved and moved right.
        GfxTranslateCTM(ctx, 100, 0);
        GfxScaleCTM(ctx, 0.5, 0.5);
        PdfPageDraw(ctx, page);
    });
    ASSERT_TRUE(image);
    struct Probe {
        const char* what;
        int x, row;
        GfxRGBA8 expected;
    } probes[] = {
        {"inside the crop box", 50, 50, kRed},           {"left of the crop box", 10, 50, kWhite},
        {"above the crop box", 50, 10, kWhite},          {"below the crop box", 50, 90, kWhite},
        {"scaled copy, inside", 125, 75, kRed},          {"scaled copy, outside its crop box", 105, 95, kWhite},
        {"scaled copy, above its top", 125, 55, kWhite},
    };
    for (const Probe& p : probes) {
        GfxRGBA8 pixel = GfxTestImagePixel(image.get(), p.x, p.row);
        EXPECT_TRUE(GfxTestNear(pixel, p.expected, 12)) << p.what << ": " << GfxTestDescribe(pixel);
    }
}

TEST(PdfDraw, TheContextsAlphaFadesThePage) {
    DocPtr doc = Open(PdfTestOnePage("[0 0 100 100]", "", kRedBar));
    ASSERT_TRUE(doc);
    GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::Bitmap, 100, 100, [&](GfxContext* ctx) {
        GfxSetAlpha(ctx, 0.5);
        PdfPageDraw(ctx, PdfDocGetPage(doc.get(), 1));
    });
    ASSERT_TRUE(image);
    GfxRGBA8 pixel = GfxTestImagePixel(image.get(), 15, 85);
    EXPECT_TRUE(GfxTestNear(pixel, {255, 128, 128, 255}, 12)) << GfxTestDescribe(pixel);
    pixel = GfxTestImagePixel(image.get(), 50, 50);
    EXPECT_TRUE(GfxTestNear(pixel, kWhite, 4)) << GfxTestDescribe(pixel);
}

TEST(PdfDraw, PdfOutputKeepsThePageAsVectors) {
    DocPtr doc = Open(PdfTestOnePage("[0 0 100 100]", "", kRedBar));
    ASSERT_TRUE(doc);
    GfxContext* ctx = GfxPDFContextCreateData({0, 0, 100, 100}, {});
    ASSERT_NE(ctx, nullptr);
    GfxPDFBeginPage(ctx);
    EXPECT_TRUE(PdfPageDraw(ctx, PdfDocGetPage(doc.get(), 1)));
    GfxPDFEndPage(ctx);
    bool ok = false;
    std::vector<uint8_t> bytes = GfxPDFContextFinish(ctx, &ok);
    GfxContextRelease(ctx);
    ASSERT_TRUE(ok);

    // Read the output back: no picture of the page, but the square as a path with its fill.
    DocPtr out(PdfDocCreateWithData(bytes.data(), bytes.size()));
    ASSERT_TRUE(out);
    PdfContent* content = PdfContentCreateWithPage(PdfDocGetPage(out.get(), 1));
    ASSERT_NE(content, nullptr);
    std::vector<uint8_t> data;
    PdfContentCopyData(content, &data);
    std::string operators(data.begin(), data.end());
    PdfDict* xobjects = nullptr;
    if (PdfDictGetDictionary(PdfContentGetResources(content), "XObject", &xobjects)) {
        for (const std::string& name : PdfDictGetKeys(xobjects)) {
            PdfStream* stream = nullptr;
            std::string subtype;
            ASSERT_TRUE(PdfDictGetStream(xobjects, name, &stream));
            PdfDictGetName(PdfStreamGetDictionary(stream), "Subtype", &subtype);
            EXPECT_NE(subtype, "Image") << name;
            std::vector<uint8_t> form;
            PdfDataFormat format;
            if (PdfStreamCopyData(stream, &form, &format)) operators.append(form.begin(), form.end());
        }
    }
    PdfContentRelease(content);
    EXPECT_NE(operators.find(" re"), std::string::npos) << operators;
}

TEST(PdfDraw, EncryptedDocumentsOpenOnlyWithoutAUserPassword) {
    TempFolder dir;
    std::string plain = PdfTestOnePage("[0 0 100 100]", "/Label (bar)", kRedBar);
    ASSERT_TRUE(GfxTestWriteFile(dir / "plain.pdf", std::vector<uint8_t>(plain.begin(), plain.end())));
    struct Case {
        const char* what;
        std::string userPassword;
        bool opens;
    } cases[] = {{"owner password only", "", true}, {"user password", "secret", false}};
    for (const Case& c : cases) {
        std::string out = dir / "encrypted.pdf";
        ASSERT_EQ(GfxTestRun({"qpdf", "--encrypt", c.userPassword, "owner", "256", "--", dir / "plain.pdf", out}),
                  0);
        DocPtr doc(PdfDocCreateWithFile(out));
        EXPECT_EQ(bool(doc), c.opens) << c.what;
        if (!doc) continue;
        // Strings and streams come back decrypted, and the page draws.
        std::string label;
        EXPECT_TRUE(PdfDictGetString(PdfPageGetDictionary(PdfDocGetPage(doc.get(), 1)), "Label", &label));
        EXPECT_EQ(label, "bar");
        GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::Bitmap, 100, 100, [&](GfxContext* ctx) {
            EXPECT_TRUE(PdfPageDraw(ctx, PdfDocGetPage(doc.get(), 1)));
        });
        ASSERT_TRUE(image);
        EXPECT_TRUE(GfxTestNear(GfxTestImagePixel(image.get(), 15, 85), kRed, 12));
    }
}

TEST(PdfDraw, NothingToDrawGivesFalse) {
    GfxContext* ctx = GfxBitmapContextCreate(10, 10);
    EXPECT_FALSE(PdfPageDraw(ctx, nullptr));
    DocPtr doc = Open(PdfTestOnePage("[0 0 10 10]", "", ""));
    ASSERT_TRUE(doc);
    EXPECT_FALSE(PdfPageDraw(nullptr, PdfDocGetPage(doc.get(), 1)));
    EXPECT_TRUE(PdfPageDraw(ctx, PdfDocGetPage(doc.get(), 1))) << "an empty page draws nothing, successfully";
    GfxContextRelease(ctx);
}

} // namespace
