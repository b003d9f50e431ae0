// An imported page drawn by the renderer into a bitmap and written to the build folder (pdf-import-*.png): the
// shapes come out where, and in the colours, the PDF drew them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/pen_state.h"
#include "exchange/pdf_import.h"
#include "pdf_testutil.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/pdf.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "support/graphic_handle.h"
#include "support/test_paths.h"

namespace {

// The page drawn at a quarter of its size (one pixel per four units, one unit = 0.25 mm): 210 x 297 pixels for A4.
struct PageBitmap {
    GfxContext* ctx = nullptr;
    int width = 0, height = 0;
    PageBitmap(GraphicRecord* g, const std::string& name) {
        width = int(g->page.w / 4);
        height = int(g->page.h / 4);
        ctx = GfxViewBitmapContextCreate(width, height);
        if (!ctx) return;
        GfxSetGrayFillColor(ctx, 1.0, 1.0);
        GfxFillRect(ctx, {0, 0, double(width), double(height)});
        GfxContext* previous = RenderContext;
        RenderContext = ctx;
        PenReset();
        PenSetMode(kModeColor);
        GfxSaveGState(ctx);
        GfxConcatCTM(ctx, GfxMatrix{0.25, 0, 0, 0.25, 0, 0});
        Pen.drawingScale = 0.25f;
        RenderStyles = g->styles;
        GraphicDrawAll(g);
        RenderStyles = nullptr;
        GfxRestoreGState(ctx);
        RenderContext = previous;
        GfxContextFlush(ctx);
        if (GfxImage* image = GfxBitmapContextCreateImage(ctx)) {
            GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/pdf-import-" + name + ".png");
            GfxImageRelease(image);
        }
        PenSetMode(0);
    }
    ~PageBitmap() {
        if (ctx) GfxContextRelease(ctx);
    }
    // The pixel at the point of the PDF page (points, y up) of an A4 page imported onto an A4 sheet.
    GfxRGBA8 AtPagePoint(float x, float y) {
        float ux = (840 - 595 * kPdfUnitScale) / 2 + x * kPdfUnitScale;
        float uy = (1188 + 842 * kPdfUnitScale) / 2 - y * kPdfUnitScale;
        return GfxBitmapContextGetPixel(ctx, int(ux / 4), int(uy / 4));
    }
};

bool Near(GfxRGBA8 p, int r, int g, int b) {
    return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40;
}

TEST(PdfImportRender, ImportedShapesDrawWhereThePdfDrewThem) {
    TestPdfPage page;
    page.mediaBox = "0 0 595 842";
    page.content =
        // a red filled square at the lower left, a blue stroked frame round the middle, a green curve with a dash,
        // a grey triangle with a white hole, all under a matrix that moves them by (20, 20)
        "1 0 0 1 20 20 cm "
        "1 0 0 rg 40 40 120 120 re f "
        "0 0 1 RG 6 w 150 300 250 200 re S "
        "0 0.6 0 RG 4 w [12 6] 0 d 60 650 m 160 800 360 500 500 700 c S [] 0 d "
        "0.5 g 300 40 m 540 40 l 420 240 l h 390 80 m 450 80 l 420 130 l h f";
    GraphicHandle g(GraphicCreatePage(1, uint16_t(0xFFFF)));
    PdfDoc* doc = OpenTestPdf(MakeTestPdf({page}));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(PDFImportPage(g.get(), doc, 1, 0), 1);
    PdfDocRelease(doc);
    PageBitmap bitmap(g.get(), "shapes");
    ASSERT_NE(bitmap.ctx, nullptr);
    EXPECT_TRUE(Near(bitmap.AtPagePoint(120, 120), 255, 0, 0));               // inside the red square
    EXPECT_TRUE(Near(bitmap.AtPagePoint(20 + 150, 20 + 400), 0, 0, 255));     // on the frame's left side
    EXPECT_TRUE(Near(bitmap.AtPagePoint(20 + 275, 20 + 400), 255, 255, 255)); // inside the frame: not filled
    EXPECT_TRUE(Near(bitmap.AtPagePoint(20 + 420, 20 + 60), 127, 127, 127));  // the triangle
    EXPECT_TRUE(Near(bitmap.AtPagePoint(20 + 420, 20 + 100), 255, 255, 255)); // its hole
}

// Pixels darker than the paper inside a box of the PDF page (points, y up).
int InkIn(PageBitmap& b, float x0, float y0, float x1, float y1) {
    int ink = 0;
    for (float y = y0; y <= y1; y += 1)
        for (float x = x0; x <= x1; x += 1) {
            GfxRGBA8 p = b.AtPagePoint(x, y);
            if (p.r < 160 && p.g < 160 && p.b < 160) ++ink;
        }
    return ink;
}

// Pixels of any colour but the paper's inside a box of the PDF page.
int PaintIn(PageBitmap& b, float x0, float y0, float x1, float y1) {
    int paint = 0;
    for (float y = y0; y <= y1; y += 1)
        for (float x = x0; x <= x1; x += 1)
            if (!Near(b.AtPagePoint(x, y), 255, 255, 255)) ++paint;
    return paint;
}

TEST(PdfImportRender, TextImagesAndFillsDrawWhereThePdfDrewThem) {
    TestPdfPage page;
    page.mediaBox = "0 0 595 842";
    page.resources = "/Font << /F1 100 0 R >> /XObject << /Im1 101 0 R >> /Shading << /Sh1 102 0 R >> "
                     "/Pattern << /P1 103 0 R >>";
    page.content =
        // a title and a turned label, a 2 x 2 image of four colours, a square with a red-to-blue gradient and one
        // hatched by a pattern
        "BT /F1 36 Tf 60 740 Td (Imported text) Tj ET "
        "BT /F1 18 Tf 0 1 -1 0 560 300 Tm (Turned) Tj ET "
        "q 200 0 0 200 60 420 cm /Im1 Do Q "
        "/Sh1 sh 300 420 200 200 re f "
        "/Pattern cs /P1 scn 0 0 0 RG 60 100 200 200 re B";
    std::string pixels("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\x00", 12);
    std::vector<std::string> objects{
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        TestStream(pixels, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                           "/BitsPerComponent 8"),
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [300 0 500 0] /Function << /FunctionType 2 /C0 [1 0 0] "
        "/C1 [0 0 1] /N 1 >> >>",
        TestStream("0 0 m 8 0 l S", "/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8 "
                                    "/Resources << >>"),
    };
    GraphicHandle g(GraphicCreatePage(1, uint16_t(0xFFFF)));
    PdfDoc* doc = OpenTestPdf(MakeTestPdf({page}, objects));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(PDFImportPage(g.get(), doc, 1, 0), 1);
    PdfDocRelease(doc);
    PageBitmap bitmap(g.get(), "text-images");
    ASSERT_NE(bitmap.ctx, nullptr);
    // The title's letters ink the line it stands on, and nothing above it.
    EXPECT_GT(InkIn(bitmap, 60, 740, 300, 770), 40);
    EXPECT_EQ(InkIn(bitmap, 60, 790, 300, 820), 0);
    // The turned label runs upwards left of x = 560.
    EXPECT_GT(InkIn(bitmap, 540, 300, 560, 380), 10);
    // The image's rows: red and green at the top, blue and yellow at the bottom.
    EXPECT_TRUE(Near(bitmap.AtPagePoint(110, 570), 255, 0, 0));
    EXPECT_TRUE(Near(bitmap.AtPagePoint(210, 570), 0, 255, 0));
    EXPECT_TRUE(Near(bitmap.AtPagePoint(110, 470), 0, 0, 255));
    EXPECT_TRUE(Near(bitmap.AtPagePoint(210, 470), 255, 255, 0));
    // The gradient runs from red on the left to blue on the right.
    GfxRGBA8 left = bitmap.AtPagePoint(305, 520), right = bitmap.AtPagePoint(495, 520);
    EXPECT_GT(left.r, left.b);
    EXPECT_GT(right.b, right.r);
}

TEST(PdfImportRender, TurnedRectanglesSubpathsInlineImagesAndClippedShadings) {
    TestPdfPage page;
    page.mediaBox = "0 0 595 842";
    page.resources = "/Shading << /Sh1 100 0 R >>";
    page.content =
        // a red rectangle turned by 30 degrees, two blue curves of one stroked path, an inline image of a red and a
        // green pixel, and a clip that frames a red-to-blue shading (read with the clip-hatch request)
        "q 0.8660254 0.5 -0.5 0.8660254 150 600 cm 1 0 0 rg 0 0 120 60 re f Q "
        "0 0 1 RG 3 w 100 400 m 100 430 120 450 150 450 c 300 400 m 300 430 320 450 350 450 c S "
        "q 100 0 0 50 350 150 cm BI /W 2 /H 1 /BPC 8 /CS /RGB ID \\xFF\\x00\\x00\\x00\\xFF\\x00 EI Q "
        "q 60 150 200 100 re W n /Sh1 sh Q";
    std::string content;
    for (size_t k = 0; k < page.content.size(); ++k) {
        if (page.content.compare(k, 2, "\\x") == 0) {
            content += char(std::stoi(page.content.substr(k + 2, 2), nullptr, 16));
            k += 3;
        } else {
            content += page.content[k];
        }
    }
    page.content = content;
    std::vector<std::string> objects{
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [60 0 260 0] /Function << /FunctionType 2 /C0 [1 0 0] "
        "/C1 [0 0 1] /N 1 >> >>"};
    GraphicHandle g(GraphicCreatePage(1, uint16_t(0xFFFF)));
    PdfDoc* doc = OpenTestPdf(MakeTestPdf({page}, objects));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(PDFImportPage(g.get(), doc, 1, kPdfImportClipHatch), 1);
    PdfDocRelease(doc);
    PageBitmap bitmap(g.get(), "turned-joins-inline");
    ASSERT_NE(bitmap.ctx, nullptr);
    // The turned rectangle: red at its centre, paper where the box of its diagonal would have reached.
    EXPECT_TRUE(Near(bitmap.AtPagePoint(187, 656), 255, 0, 0));
    EXPECT_TRUE(Near(bitmap.AtPagePoint(215, 605), 255, 255, 255));
    // The two curves are inked, the way between the first one's end and the second one's start is not.
    EXPECT_GT(PaintIn(bitmap, 95, 395, 155, 455), 10);
    EXPECT_GT(PaintIn(bitmap, 295, 395, 355, 455), 10);
    EXPECT_EQ(PaintIn(bitmap, 160, 400, 290, 450), 0);
    // The inline image's two pixels.
    EXPECT_TRUE(Near(bitmap.AtPagePoint(375, 175), 255, 0, 0));
    EXPECT_TRUE(Near(bitmap.AtPagePoint(425, 175), 0, 255, 0));
    // The clip shows the shading from red on the left to blue on the right.
    GfxRGBA8 left = bitmap.AtPagePoint(70, 200), right = bitmap.AtPagePoint(250, 200);
    EXPECT_GT(left.r, left.b);
    EXPECT_GT(right.b, right.r);
}

// A page covered by a shading the import cannot read (a shading pattern, a pattern the resources lack) keeps the
// drawing beneath visible: the skipped shading draws nothing instead of a black sheet over it.
TEST(PdfImportRender, SkippedShadingsDrawNothingOverTheDrawing) {
    struct Case {
        const char* what;
        const char* cover;
    } cases[] = {
        {"shading-pattern", "/Pattern cs /P1 scn 0 0 595 842 re f"},
        {"missing-pattern", "/Pattern cs /P9 scn 0 0 595 842 re f"},
        {"shading-pattern-fill-and-stroke", "/Pattern cs /P1 scn 0 0 1 RG 50 50 495 742 re B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPdfPage page;
        page.mediaBox = "0 0 595 842";
        page.resources = "/Pattern << /P1 100 0 R >>";
        page.content = std::string("1 0 0 rg 200 300 100 100 re f ") + c.cover;
        std::vector<std::string> objects{"<< /PatternType 2 /Shading << /ShadingType 4 /ColorSpace /DeviceRGB >> >>"};
        GraphicHandle g(GraphicCreatePage(1, uint16_t(0xFFFF)));
        PdfDoc* doc = OpenTestPdf(MakeTestPdf({page}, objects));
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(PDFImportPage(g.get(), doc, 1, 0), 1);
        PdfDocRelease(doc);
        PageBitmap bitmap(g.get(), std::string("skipped-") + c.what);
        ASSERT_NE(bitmap.ctx, nullptr);
        EXPECT_TRUE(Near(bitmap.AtPagePoint(250, 350), 255, 0, 0)) << "the red square shows";
        EXPECT_TRUE(Near(bitmap.AtPagePoint(450, 600), 255, 255, 255)) << "the sheet stays white";
    }
}

TEST(PdfImportRender, CorpusPageRendering) {
    // A real page with many vector paths, when the corpus is at hand.
    const char* folder = std::getenv("ORVANTA_PDF_CORPUS");
    if (!folder || !*folder) GTEST_SKIP() << "ORVANTA_PDF_CORPUS is not set";
    PdfDoc* doc = PdfDocCreateWithFile(std::string(folder) + "/real/Test-plusminus.pdf");
    if (!doc) GTEST_SKIP() << "the corpus lacks Test-plusminus.pdf";
    GraphicHandle g(GraphicCreatePage(1, uint16_t(0xFFFF)));
    EXPECT_EQ(PDFImportPage(g.get(), doc, 1, 0), 1);
    PdfDocRelease(doc);
    PageBitmap bitmap(g.get(), "corpus");
    EXPECT_NE(bitmap.ctx, nullptr);
}

} // namespace
