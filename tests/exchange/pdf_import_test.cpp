// Importing PDF pages: page setup from the PDF page, rotation, placing the page as one picture, the document's
// Creator, refusals, and the program's own PDF export read back with the same geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/graphic_extension.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "exchange/pdf_import.h"
#include "exchange/pdf_import_command.h"
#include "exchange/pdf_interpreter.h"
#include "fileformats/page_file.h"
#include "fileformats/pdf_export.h"
#include "pdf_testutil.h"
#include "platform/gfx.h"
#include "platform/pdf.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "support/graphic_handle.h"
#include "support/hostile_pdfs.h"
#include "support/overrides.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"

namespace {

// A drawing made for the import: its format is not set, so the PDF page gives it.
GraphicHandle NewImportPage() {
    return GraphicHandle(GraphicCreatePage(1, uint16_t(0xFFFF)));
}

struct Imported {
    GraphicHandle g;
    int32_t page = 0;
    PdfPageReport report;
};

Imported ImportBytes(const std::string& pdf, GraphicHandle g, uint32_t flags = 0, int32_t n = 1) {
    Imported out;
    out.g = std::move(g);
    PdfDoc* doc = OpenTestPdf(pdf);
    EXPECT_NE(doc, nullptr);
    if (!doc) return out;
    out.page = PDFImportPage(out.g.get(), doc, n, flags, &out.report);
    PdfDocRelease(doc);
    return out;
}

TEST(PdfImport, NewPageTakesThePdfPageSize) {
    struct Case {
        const char* box;
        uint16_t format; // expected paper size and orientation bits
        float sheetW;    // sheet width in units (mm x 4)
    } cases[] = {
        {"0 0 595 842", kPaperA4, 840},
        {"0 0 842 595", kPaperA4 | kPaperLandscape, 1188},
        {"0 0 1191 842", kPaperA3 | kPaperLandscape, 1680},
        {"0 0 300 200", kPaperA4 | kPaperLandscape, 1188}, // a small page gets the smallest sheet it fits on
        {"0 0 3000 2600", kPaperCustom | kPaperLandscape, 3000 * 0.35277778f * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        TestPdfPage page;
        page.mediaBox = c.box;
        page.content = "0 0 m 10 10 l S";
        Imported r = ImportBytes(MakeTestPdf({page}), NewImportPage());
        ASSERT_EQ(r.page, 1);
        EXPECT_EQ(uint16_t(r.g->pageFormat) & (kPaperSizeMask | kPaperLandscape), c.format);
        EXPECT_NEAR(r.g->page.w, c.sheetW, 4.0);
    }
}

TEST(PdfImport, ExistingPageKeepsItsFormat) {
    TestPdfPage page;
    page.mediaBox = "0 0 300 200";
    page.content = "0 0 m 10 10 l S";
    Imported r = ImportBytes(MakeTestPdf({page}), NewTestPage(1, kPaperA3));
    ASSERT_EQ(r.page, 1);
    EXPECT_EQ(r.g->pageFormat, kPaperA3);
    EXPECT_EQ(ObjIndexCount(r.g.get()), 1);
}

// A page made by the import takes the drawing scale chosen last for a page in this run; before any is chosen it is
// 1:1. A scale chosen in a symbol editor is not a page's and is not taken.
TEST(PdfImport, NewPageTakesTheScaleChosenLastForAPage) {
    Override<float> kept(prf.PrfDrawScale, 0.0f);
    Override<int32_t> unit(prf.PrfUnit, 1); // millimetres, whose unit record shows the scale
    TestPdfPage page;
    page.content = "0 0 m 10 10 l S";
    const std::string pdf = MakeTestPdf({page});
    auto importedScale = [&](const char* what, float scale, const char* text) {
        SCOPED_TRACE(what);
        Imported r = ImportBytes(pdf, NewImportPage());
        ASSERT_EQ(r.page, 1);
        EXPECT_EQ(r.g->scale, scale);
        ASSERT_NE(r.g->unitRecord, nullptr);
        EXPECT_EQ(UnitFieldText(r.g->unitRecord->scaleText), text);
    };
    importedScale("no scale chosen yet", 1.0f, "1:1");
    GraphicHandle shown(GraphicCreatePage(1, kPaperA4));
    GraphicSetScale(shown.get(), 0.5f);
    importedScale("1:2 chosen for a page", 0.5f, "1:2");
    // Chosen again for a page that has it already: still the last choice.
    GraphicSetScale(shown.get(), 0.2f);
    GraphicHandle other(GraphicCreatePage(2, kPaperA4));
    GraphicSetScale(other.get(), 0.5f);
    GraphicSetScale(shown.get(), 0.2f);
    importedScale("1:5 chosen again", 0.2f, "1:5");
    TestGraphic canvas(1, kGraphicCanvas);
    GraphicSetScale(canvas.g, 2.0f);
    importedScale("2:1 chosen in a symbol editor", 0.2f, "1:5");
}

TEST(PdfImport, ObjectsAreCentredUprightOnTheSheet) {
    // A line across the middle of an A4 page lands across the middle of the A4 sheet, y turned downwards.
    TestPdfPage page;
    page.mediaBox = "0 0 595 842";
    page.content = "2 w 0 421 m 595 421 l S 297.5 842 m 297.5 0 l S";
    Imported r = ImportBytes(MakeTestPdf({page}), NewImportPage());
    std::vector<MadeObject> o = ObjectsOf(r.g.get());
    ASSERT_EQ(o.size(), 2u);
    float cx = r.g->page.w / 2, cy = r.g->page.h / 2;
    EXPECT_NEAR(o[0].points[0].y, cy, 0.01);
    EXPECT_NEAR((o[0].points[0].x + o[0].points[1].x) / 2, cx, 0.01);
    EXPECT_NEAR(o[1].points[0].y, cy - 421 * kPdfUnitScale, 0.01); // the top of the page is up
    EXPECT_NEAR(o[0].lineWidth, 2 * kPdfUnitScale, 1e-4);
    EXPECT_EQ(r.report.objects, 2);
}

TEST(PdfImport, RotatedPageIsImportedUpright) {
    // A page of 595 x 842 shown turned by 90 degrees: the sheet is landscape and a line along the page's bottom
    // edge runs down the sheet's left side.
    TestPdfPage page;
    page.mediaBox = "0 0 595 842";
    page.rotate = 90;
    page.content = "0 0 m 100 0 l S";
    Imported r = ImportBytes(MakeTestPdf({page}), NewImportPage());
    EXPECT_TRUE(r.g->pageFormat & kPaperLandscape);
    std::vector<MadeObject> o = ObjectsOf(r.g.get());
    ASSERT_EQ(o.size(), 1u);
    EXPECT_NEAR(o[0].points[0].x, o[0].points[1].x, 1e-3);
    EXPECT_NEAR(o[0].points[1].y - o[0].points[0].y, 100 * kPdfUnitScale, 1e-3);
}

TEST(PdfImport, PageAsOnePictureCentredOnTheInsertionPoint) {
    TestPdfPage page;
    page.mediaBox = "0 0 200 100";
    page.content = "1 0 0 rg 10 10 50 50 re f";
    Imported r = ImportBytes(MakeTestPdf({page}), NewTestPage(1, kPaperA4), kPdfImportAsPicture);
    std::vector<MadeObject> o = ObjectsOf(r.g.get());
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].kind, kKindPict);
    EXPECT_NEAR(o[0].rect.w, 200 * kPdfUnitScale, 1e-3);
    EXPECT_NEAR(o[0].rect.h, 100 * kPdfUnitScale, 1e-3);
    FloatPoint centre{};
    GraphicGetInsertPoint(r.g.get(), centre);
    EXPECT_NEAR(o[0].rect.x + o[0].rect.w / 2, centre.x, 1e-3);
    EXPECT_NEAR(o[0].rect.y + o[0].rect.h / 2, centre.y, 1e-3);
    // The picture's data is a one-page PDF of the scaled size.
    uint8_t* block = ObjFindMainItem(r.g.get(), ObjIndexEntry(r.g.get(), 1)->offset);
    ASSERT_NE(block, nullptr);
    int32_t index = int32_t(ItemU32(block, offsetof(PictItem, extension)));
    const ExtensionHead* head = GraphicExtRecord(r.g->extensions, index);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->type, kExtPdf);
    PdfDoc* pdf = PdfDocCreateWithData(GraphicExtData(r.g->extensions, index),
                                       size_t(GraphicExtDataSize(r.g->extensions, index)));
    ASSERT_NE(pdf, nullptr);
    PdfRect media = PdfPageGetBoxRect(PdfDocGetPage(pdf, 1), PdfBox::Media);
    EXPECT_NEAR(media.width, 200 * kPdfUnitScale, 0.01);
    PdfDocRelease(pdf);
}

// A page imported as one picture is drawn by the renderer: a page whose drawing would take the program down or hold
// it gives no picture, and the import and the program go on.
TEST(PdfImport, APageThatWouldTakeTheProgramDownGivesNoPicture) {
    for (const HostilePdf& hostile : HostilePdfs()) {
        SCOPED_TRACE(hostile.kind);
        Imported r = ImportBytes(hostile.bytes + "% imported\n", NewTestPage(1, kPaperA4), kPdfImportAsPicture);
        EXPECT_TRUE(ObjectsOf(r.g.get()).empty());
    }
}

TEST(PdfImport, CreatorIsReadAndCut) {
    TestPdfPage page;
    page.content = "0 0 m 1 1 l S";
    ImportBytes(MakeTestPdf({page}, {}, "<< /Creator (Drafting Suite 12 with a name far longer than fits) >>"),
                NewImportPage());
    EXPECT_EQ(ShortStringToStd(PDFCreatorName), "Drafting Suite 12 with a name f");
    ImportBytes(MakeTestPdf({page}), NewImportPage());
    EXPECT_EQ(PDFCreatorName.length, 0);
}

TEST(PdfImport, RefusedFilesAndMissingPages) {
    TempFolder temp;
    std::string notPdf = temp / "plain.pdf";
    FILE* f = std::fopen(notPdf.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("this is not a PDF document\n", f);
    std::fclose(f);
    GraphicHandle g = NewTestPage(1, 0);
    // File > Import refuses them before any dialog.
    EXPECT_EQ(PDFImportFile(notPdf, g.get()), kStatusPdfNotOpened);
    EXPECT_EQ(PDFImportFile(temp / "missing.pdf", g.get()), kStatusPdfNotOpened);

    TestPdfPage page;
    page.content = "0 0 m 1 1 l S";
    std::string two = temp / "two.pdf";
    std::string bytes = MakeTestPdf({page, page});
    f = std::fopen(two.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // The page the dialog answered, inserted: an object of the page that was selected before stays where it is.
    PenReset();
    ObjNewLine(g.get(), 1, 2, 3, 4, kStatusSelected);
    EXPECT_EQ(PDFInsertPageFile(two, g.get(), PdfPageRequest{3, 0}), kStatusCancel);
    EXPECT_EQ(ObjIndexCount(g.get()), 1);
    EXPECT_EQ(PDFInsertPageFile(two, g.get(), PdfPageRequest{2, 0}), kStatusOK);
    std::vector<MadeObject> o = ObjectsOf(g.get());
    ASSERT_EQ(o.size(), 2u);
    EXPECT_FLOAT_EQ(o[0].points[0].x, 1);
    EXPECT_FLOAT_EQ(o[0].points[1].y, 4);
}

// ---- The program's own export read back

// Draws the page as the PDF export does (fitted into the A4 media box) into a PDF in memory.
std::vector<uint8_t> ExportPage(GraphicRecord* g, PdfFitTransform& fit) {
    GfxRect box{0, 0, 596, 842};
    GfxContext* ctx = GfxPDFContextCreateData(box, GfxPDFInfo{});
    if (!ctx) return {};
    GfxContext* previous = RenderContext;
    RenderContext = ctx;
    PDFDrawPageFitted(g, box);
    RenderContext = previous;
    PDFFitPage(fit, box, g);
    bool written = false;
    std::vector<uint8_t> bytes = GfxPDFContextFinish(ctx, &written);
    GfxContextRelease(ctx);
    return written ? bytes : std::vector<uint8_t>{};
}

FloatPoint Fitted(const PdfFitTransform& m, FloatPoint p) {
    return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
}

TEST(PdfImport, OwnExportComesBackWithTheSameGeometry) {
    GraphicHandle page = NewTestPage(1, kPaperA4);
    PenReset();
    Pen.lineWidth = 2;
    Pen.lineColor = 0xCC0000;
    ObjNewLine(page.get(), 100, 100, 500, 300, 0);
    Pen.fillKind = 1;
    Pen.fillColor = 0x00AA00;
    Pen.lineColor = 0x0000FF;
    Pen.lineWidth = 1;
    ObjNewRect(page.get(), 200, 400, 300, 150, 0);
    const FloatPoint poly[] = {{100, 700}, {300, 650}, {250, 900}, {100, 700}};
    ObjNewPoly(page.get(), poly, 4, kKindPoly, 0);
    Pen.fillKind = 0;
    const FloatPoint curve[] = {{400, 700}, {450, 600}, {550, 800}, {600, 700}};
    ObjNewPath(page.get(), curve, 4, uint16_t(kKindPath | kFlagCubic), 0);

    PdfFitTransform fit{};
    std::vector<uint8_t> pdf = ExportPage(page.get(), fit);
    ASSERT_FALSE(pdf.empty());

    GraphicHandle back = NewImportPage();
    PdfDoc* doc = PdfDocCreateWithData(pdf.data(), pdf.size());
    ASSERT_NE(doc, nullptr);
    PDFImportState state;
    state.page = PdfDocGetPage(doc, 1);
    PdfRect media = PdfPageGetBoxRect(state.page, PdfBox::Media);
    state.mediaBox = {float(media.x), float(media.y), float(media.width), float(media.height)};
    auto work = std::make_unique<PdfImportWork>();
    PDFBeginPage(back.get(), state, *work);
    PdfDocRelease(doc);
    std::vector<MadeObject> got = ObjectsOf(back.get());

    // Every original point, mapped by the export's transform, is a point of an imported object within 0.01 pt.
    std::vector<FloatPoint> expected;
    for (FloatPoint p : {FloatPoint{100, 100}, FloatPoint{500, 300}, FloatPoint{200, 400}, FloatPoint{500, 550}})
        expected.push_back(Fitted(fit, p));
    for (FloatPoint p : poly)
        expected.push_back(Fitted(fit, p));
    for (FloatPoint p : curve)
        expected.push_back(Fitted(fit, p));
    std::vector<FloatPoint> all;
    for (const MadeObject& o : got) {
        all.insert(all.end(), o.points.begin(), o.points.end());
        if (o.kind == kKindRect)
            for (float dx : {0.0f, o.rect.w})
                for (float dy : {0.0f, o.rect.h})
                    all.push_back({o.rect.x + dx, o.rect.y + dy});
    }
    for (FloatPoint e : expected) {
        SCOPED_TRACE(testing::Message() << e.x << ", " << e.y);
        double best = 1e9;
        for (FloatPoint p : all)
            best = std::min(best, double(std::hypot(p.x - e.x, p.y - e.y)));
        EXPECT_LT(best, 0.01);
    }
    // Colours and widths come back as they were drawn.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].kind, kKindLine);
    EXPECT_EQ(got[0].lineColor, 0xCC0000u);
    EXPECT_NEAR(got[0].lineWidth, 2 * fit.a, 0.01);
    EXPECT_EQ(got[1].kind, kKindRect);
    EXPECT_EQ(got[1].fillColor, 0x00AA00u);
    EXPECT_EQ(got[1].lineColor, 0x0000FFu);
}

} // namespace

namespace {

TEST(PdfImport, PageRangeBecomesProjectPagesWithTheirFiles) {
    OpenTestProject project;
    TempFolder temp;
    std::string package = temp / "Imported.vrf";
    std::filesystem::create_directories(package);
    pro.url = package;
    std::vector<TestPdfPage> pages(10);
    for (size_t k = 0; k < pages.size(); ++k)
        pages[k].content = "0 0 m " + std::to_string(10 * (k + 1)) + " 10 l S";
    std::string pdf = temp / "ten.pdf";
    std::ofstream(pdf, std::ios::binary) << MakeTestPdf(pages);

    // The pages the range dialog answered.
    PdfDoc* doc = PdfDocCreateWithFile(pdf);
    ASSERT_NE(doc, nullptr);
    OSStatusCode status = PDFImportPages(doc, 3, 5, 0);
    PdfDocRelease(doc);
    ASSERT_EQ(status, kStatusOK);
    for (int32_t n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        uint32_t index = PgeMapGet(uint32_t(n));
        bool wanted = n >= 3 && n <= 5;
        EXPECT_EQ(index != 0, wanted);
        EXPECT_EQ(std::filesystem::exists(package + "/" + ShortStringToStd(PageFileName(n))), wanted);
        if (!index) continue;
        EXPECT_EQ(PgeGetFileNumber(index), n);
        // The drawing was disposed through its page record: the record keeps no drawing that is gone.
        EXPECT_EQ(PgeGetView(index), nullptr);
    }
    EXPECT_TRUE(std::filesystem::exists(package + "/main.vrm"));

    // A page read back from its file holds the imported line.
    GraphicHandle back = NewTestPage(4, 0);
    ASSERT_EQ(DocReadPage(package, back.get(), 4), kStatusOK);
    std::vector<MadeObject> o = ObjectsOf(back.get());
    ASSERT_EQ(o.size(), 1u);
    EXPECT_NEAR(o[0].points[1].x - o[0].points[0].x, 40 * kPdfUnitScale, 1e-3);
}

} // namespace
