// Drawing PDF pages into contexts: the page's own y-up space, rotation left to the caller, the crop box clipping,
// vectors kept in PDF output.
#include "gfx_testutil.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/pdf.h"
#include "platform/pdf_internal.h"
#include "support/fixed_deflate.h"
#include "support/pdf_bytes.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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
        ASSERT_EQ(GfxTestRun({"qpdf", "--encrypt", c.userPassword, "owner", "256", "--", dir / "plain.pdf", out}), 0);
        DocPtr doc(PdfDocCreateWithFile(out));
        EXPECT_EQ(bool(doc), c.opens) << c.what;
        if (!doc) continue;
        // Strings and streams come back decrypted, and the page draws.
        std::string label;
        EXPECT_TRUE(PdfDictGetString(PdfTestPageDict(doc.get(), 1), "Label", &label));
        EXPECT_EQ(label, "bar");
        GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::Bitmap, 100, 100, [&](GfxContext* ctx) {
            EXPECT_TRUE(PdfPageDraw(ctx, PdfDocGetPage(doc.get(), 1)));
        });
        ASSERT_TRUE(image);
        EXPECT_TRUE(GfxTestNear(GfxTestImagePixel(image.get(), 15, 85), kRed, 12));
    }
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// A form XObject painting `inner` (none for the red bar) `times` times.
std::string Form(const std::string& inner, int times) {
    std::string resources = inner.empty() ? "" : "/Resources << /XObject << /F " + inner + " >> >>";
    return PdfTestStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] " + resources,
                         inner.empty() ? kRedBar : Repeat("/F Do\n", times));
}

// A page painting XObject 5 as /X; `xobjects` are objects 5, 6, ...
std::string PageWithXObjects(const std::vector<std::string>& xobjects) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /X 5 0 R >> >> "
        "/Contents 4 0 R >>",
        PdfTestStream("", "/X Do"),
    };
    objects.insert(objects.end(), xobjects.begin(), xobjects.end());
    return PdfTestMake(objects);
}

std::string FixtureText(const std::string& name) {
    std::vector<uint8_t> bytes = GfxTestReadFile(std::string(TestFixturesDir()) + "/" + name);
    return std::string(bytes.begin(), bytes.end());
}

// Outside data reach the renderer only when the work they ask for is bounded: a 2 KB page whose content inflates
// twice over to 1 GB, forms painting forms a thousand times at each of three levels, and an image claiming more
// pixels than its bytes can hold are not drawn (the renderer would run for ever or exhaust memory), while an
// ordinary page and a form painted a few times are.
TEST(PdfDraw, PagesBeyondTheWorkLimitsAreNotDrawn) {
    // The streams are refused at a ceiling of 16 MB instead of 256 MB: the same checks, without decoding a quarter
    // of a gigabyte before each refusal.
    struct Ceiling {
        uint64_t former = PdfSetDecodedCeiling(uint64_t(16) << 20);
        ~Ceiling() { PdfSetDecodedCeiling(former); }
    } ceiling;
    std::string bomb = FixtureText("preview_flate_bomb.pdf");
    std::string nested = PageWithXObjects({Form("6 0 R", 1000), Form("7 0 R", 1000), Form("8 0 R", 1000), Form("", 0)});
    std::string hexNamed = nested;
    hexNamed.replace(hexNamed.find("/X Do"), 5, "/#58 Do");
    struct Case {
        const char* what;
        std::string pdf;
        bool drawn;
    } cases[] = {
        {"content inflating to 1 GB", bomb, false},
        {"a billion forms", nested, false},
        {"a billion forms under an escaped name", hexNamed, false},
        {"an image claiming 400 megapixels in 16 bytes",
         PageWithXObjects({PdfTestStream("/Type /XObject /Subtype /Image /Width 20000 /Height 20000 "
                                         "/ColorSpace /DeviceGray /BitsPerComponent 8",
                                         std::string(16, '\x80'))}),
         false},
        {"a form painted three times", PageWithXObjects({Form("6 0 R", 3), Form("", 0)}), true},
        // The page object is cut short by a broken "endobj": this reader sees no page dictionary, while the
        // renderer's repair would find the page and run a content nobody measured.
        {"a page only the renderer's repair finds",
         "%PDF-1.5\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [3 0 R] "
         "/Count 1 >>\nendobj\n3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R "
         "/Resources << >> >>\n(ndobj\n4 0 obj\n<< /Length 25 >>\nstream\n" +
             kRedBar + "\nendstream\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n",
         false},
        {"an ordinary preview", FixtureText("one_page_preview.pdf"), true},
    };
    for (const Case& c : cases) {
        DocPtr doc = Open(c.pdf);
        ASSERT_TRUE(doc) << c.what;
        GfxContext* ctx = GfxBitmapContextCreate(20, 20);
        EXPECT_EQ(PdfPageDraw(ctx, PdfDocGetPage(doc.get(), 1)), c.drawn) << c.what;
        GfxContextRelease(ctx);
    }
    // The content stream of the bomb is refused as data too, never decoded beyond its bound.
    DocPtr doc = Open(bomb);
    PdfContent* content = PdfContentCreateWithPage(PdfDocGetPage(doc.get(), 1));
    ASSERT_TRUE(content);
    std::vector<uint8_t> data;
    EXPECT_FALSE(PdfContentCopyData(content, &data));
    EXPECT_TRUE(data.empty());
    PdfContentRelease(content);
}

// The bytes alone do not bound the work: forms painting forms a hundred times each run a million forms in a file of
// three kilobytes and a few hundred kilobytes of content. Form uses and operators are counted, each form as often
// as it is painted, against their own ceilings, which a page may reach but not pass; operands count where the
// renderer would spend as much on them; text in strings and the data of inline images are no operators.
TEST(PdfDraw, FormUsesAndOperatorsAreBoundedNotOnlyTheBytes) {
    // A page of the content, painting XObject 5 as /X; `xobjects` are objects 5, 6, ...
    auto pageWith = [](const std::string& content, const std::vector<std::string>& xobjects) {
        std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /X 5 0 R >> >> "
            "/Contents 4 0 R >>",
            PdfTestStream("", content),
        };
        objects.insert(objects.end(), xobjects.begin(), xobjects.end());
        return PdfTestMake(objects);
    };
    const std::string leaf = Form("", 0);
    // A leaf form of `ops` operators: "n" ends a path that was never begun and draws nothing.
    auto leafOf = [](uint64_t ops) {
        return PdfTestStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", Repeat("n\n", int(ops)));
    };
    const uint64_t forms = uint64_t(kPdfFormRunsMax);
    const uint64_t ops = kPdfDrawOperatorsMax;
    struct Case {
        const char* what;
        std::string pdf;
        bool within;
    } cases[] = {
        {"forms a hundred deep three times: a million forms in a few kilobytes",
         PageWithXObjects({Form("6 0 R", 100), Form("7 0 R", 100), Form("8 0 R", 100), leaf}), false},
        {"forms ten deep three times", PageWithXObjects({Form("6 0 R", 10), Form("7 0 R", 10), leaf}), true},
        {"every form use the page may run", pageWith(Repeat("/X Do\n", int(forms)), {leaf}), true},
        {"one form use more", pageWith(Repeat("/X Do\n", int(forms) + 1), {leaf}), false},
        {"every operator the page may run", pageWith(Repeat("n\n", int(ops)), {}), true},
        {"one operator more", pageWith(Repeat("n\n", int(ops) + 1), {}), false},
        // A small form is charged at every use: 1024 uses of a form of 1023 operators, with the 1024 Do, fill the
        // ceiling exactly; one operator more in the form passes it by 1024.
        {"a small form painted until the operators are used up", pageWith(Repeat("/X Do\n", 1024), {leafOf(1023)}),
         true},
        {"the same form one operator longer", pageWith(Repeat("/X Do\n", 1024), {leafOf(1024)}), false},
        {"words in strings are text, not operators",
         pageWith("BT (" + Repeat("n ", int(ops)) + ") Tj ET\n(" + Repeat("n ", int(ops)) + ") Tj", {}), true},
        // The renderer drops each operand beyond the 33 it keeps with an error: numbers alone run for a minute.
        {"numbers without an operator", pageWith(Repeat("1 ", int(ops) + 40), {}), false},
        {"one array of millions of numbers", pageWith("[" + Repeat("1 ", 8 * int(ops) + 16) + "] TJ", {}), false},
        {"a page of text shown in arrays", pageWith(Repeat("[(Motor) -20 (M1) -20 (3~)] TJ\n", 100000), {}), true},
        {"the data of an inline image are no operators",
         pageWith("q BI /W 2 /H " + std::to_string(ops) + " /BPC 8 /CS /G ID " + Repeat("n ", int(ops)) + "EI Q\n" +
                      Repeat("n\n", int(ops) - 8),
                  {}),
         true},
    };
    for (const Case& c : cases) {
        DocPtr doc = Open(c.pdf);
        ASSERT_TRUE(doc) << c.what;
        EXPECT_EQ(PdfPageWithinDrawLimits(PdfDocGetPage(doc.get(), 1)), c.within) << c.what;
    }
    // A page beyond the ceilings is not handed to the renderer at all.
    DocPtr doc = Open(cases[0].pdf);
    GfxContext* ctx = GfxBitmapContextCreate(20, 20);
    EXPECT_FALSE(PdfPageDraw(ctx, PdfDocGetPage(doc.get(), 1)));
    GfxContextRelease(ctx);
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

// A damaged file may be mended one way by the reader that measures a page's work and another way by the renderer. The
// renderer is given the document as it was read and measured: what it draws is what was measured.
TEST(PdfDraw, ADamagedFileIsDrawnAsItWasReadAndMeasured) {
    const std::string head = "%PDF-1.4\n"
                             "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                             "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                             "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] "
                             "/Resources << /XObject << /F 5 0 R >> >> /Contents 4 0 R >>\nendobj\n"
                             "4 0 obj\n<< /Length 5 >>\nstream\n/F Do\nendstream\nendobj\n";
    const std::string form = "5 0 obj\n<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Length 25 >>\nstream\n";
    const std::string red = "1 0 0 rg 0 0 100 100 re f", blue = "0 0 1 rg 0 0 100 100 re f";
    const std::string trailer = "trailer\n<< /Size 6 /Root 1 0 R >>\n%%EOF\n";
    struct Case {
        const char* what;
        std::string bytes;
        GfxRGBA8 expected;
    } cases[] = {
        // The form's stream runs into the trailer: read here as no object at all, while the renderer on its own
        // takes the stream's length and paints the form.
        {"a form whose stream never ends", head + form + red + "\n" + trailer, kWhite},
        {"the same form whole", head + form + red + "\nendstream\nendobj\n" + trailer, kRed},
        // Two objects 5 and no cross-reference table: the later one is read.
        {"an object given twice",
         head + form + red + "\nendstream\nendobj\n" + form + blue + "\nendstream\nendobj\n" + trailer,
         GfxRGBA8{0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        DocPtr doc = Open(c.bytes);
        ASSERT_TRUE(doc) << c.what;
        PdfPage* page = PdfDocGetPage(doc.get(), 1);
        ASSERT_NE(page, nullptr) << c.what;
        bool drawn = false;
        GfxTestImagePtr image =
            GfxTestSnapshot(GfxTestKind::Bitmap, 100, 100, [&](GfxContext* ctx) { drawn = PdfPageDraw(ctx, page); });
        ASSERT_TRUE(image) << c.what;
        EXPECT_TRUE(drawn) << c.what;
        GfxRGBA8 pixel = GfxTestImagePixel(image.get(), 50, 50);
        EXPECT_TRUE(GfxTestNear(pixel, c.expected, 12)) << c.what << ": " << GfxTestDescribe(pixel);
    }
}

// A damaged file reaches the renderer written out as it was read, with every stream as the file stores it: not
// compressed where it is stored plain, not decoded and compressed again where it is stored through two filters in a
// row. Decoding them there would run every filter of every stream before any page is measured.
TEST(PdfDraw, ADamagedFileIsWrittenForTheRendererWithItsStreamsAsStored) {
    const std::string plain = "1 0 0 rg 0 0 50 100 re f";
    const std::string once = FlateOfZeros(0, "0 0 1 rg 50 0 50 50 re f");
    const std::string twice = FlateOfZeros(0, FlateOfZeros(0, "0 1 0 rg 50 50 50 50 re f"));
    // No cross-reference table: qpdf rebuilds it, and the renderer gets what qpdf read.
    std::string bytes = "%PDF-1.4\n"
                        "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                        "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                        "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << >> "
                        "/Contents [4 0 R 5 0 R 6 0 R] >>\nendobj\n"
                        "4 0 obj\n" +
                        PdfTestStream("", plain) + "\nendobj\n5 0 obj\n" + PdfTestStream("/Filter /FlateDecode", once) +
                        "\nendobj\n6 0 obj\n" + PdfTestStream("/Filter [/FlateDecode /FlateDecode]", twice) +
                        "\nendobj\ntrailer\n<< /Size 7 /Root 1 0 R >>\n%%EOF\n";
    DocPtr doc = Open(bytes);
    ASSERT_TRUE(doc);
    PdfPage* page = PdfDocGetPage(doc.get(), 1);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(PdfDocWasRepaired(doc.get()));
    std::string written;
    ASSERT_TRUE(PdfDocWriteAsRead(doc.get(), &written));
    for (const std::string* stored : {&plain, &once, &twice})
        EXPECT_NE(written.find("stream\n" + *stored + "endstream"), std::string::npos)
            << "a stream of " << stored->size() << " bytes was written otherwise";
    // The renderer draws the three streams from the bytes written.
    bool drawn = false;
    GfxTestImagePtr image =
        GfxTestSnapshot(GfxTestKind::Bitmap, 100, 100, [&](GfxContext* ctx) { drawn = PdfPageDraw(ctx, page); });
    ASSERT_TRUE(image);
    EXPECT_TRUE(drawn);
    // The bitmap's y runs down: page y 75 is row 25.
    const struct {
        int x, y;
        GfxRGBA8 colour;
    } spots[] = {{25, 50, kRed}, {75, 75, GfxRGBA8{0, 0, 255, 255}}, {75, 25, GfxRGBA8{0, 255, 0, 255}}};
    for (const auto& spot : spots) {
        GfxRGBA8 pixel = GfxTestImagePixel(image.get(), spot.x, spot.y);
        EXPECT_TRUE(GfxTestNear(pixel, spot.colour, 12)) << spot.x << "," << spot.y << ": " << GfxTestDescribe(pixel);
    }
}
