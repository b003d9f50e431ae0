// PDF export of the project's pages: the document information, the media box of the first page in use, the fit
// of every page into it, and whole exports of the sample project checked by qpdf, pdftotext and the PDF reader.
#include "fileformats/pdf_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/data_buffer.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "fileformats/print.h"
#include "fileformats/project_package.h"
#include "platform/child_process_testutil.h"
#include "platform/image.h"
#include "platform/pdf.h"
#include "support/hostile_pdfs.h"
#include "support/project_fixture.h"
#include "support/sample_project.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "texts/text_lookup.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The exit status of a tool run on the file; -1 when it could not be run.
int RunTool(const std::vector<std::string>& argv) {
    ChildResult r = RunChild(argv, {}, std::chrono::seconds(60));
    return r.started && r.exited ? r.exitStatus : -1;
}

// The text pdftotext finds on one page (from 1).
std::string PageText(const std::string& pdf, int page, const std::string& scratch) {
    std::string out = scratch + "/page" + std::to_string(page) + ".txt";
    std::string n = std::to_string(page);
    if (RunTool({"/usr/bin/pdftotext", "-f", n, "-l", n, pdf, out}) != 0) return "<pdftotext failed>";
    return ReadText(out);
}

TEST(PDFCreateInfo, SubjectNamesTheResolutionAndIsLeftOutForZero) {
    struct Case {
        float resolution;
        const char* subject;
    } cases[] = {{90.0f, "90dpi"}, {101.6f, "101.6dpi"}, {72.0f, "101.6dpi"}, {90.5f, "101.6dpi"}, {0.0f, ""}};
    ShortString creator;
    GetMiscText(creator, 10, 2);
    for (const Case& c : cases) {
        GfxPDFInfo info = PDFCreateInfo(c.resolution);
        EXPECT_EQ(info.subject, c.subject) << c.resolution;
        EXPECT_FALSE(info.author.empty());
        EXPECT_EQ(info.creator, ShortStringToStd(creator));
        EXPECT_FALSE(info.creator.empty());
    }
}

class PdfExportPages : public ProjectTest {
protected:
    void AddFormattedPage(int16_t number, int16_t format) {
        uint32_t i = AddPage(number);
        PageRecord r;
        PgeGet(i, r);
        r.format = format;
        PgePut(i, r);
    }
};

TEST_F(PdfExportPages, MediaBoxComesFromTheFirstPageInUseOfTheRange) {
    struct Case {
        int16_t format;
        double w, h;
    } cases[] = {
        {kPaperA4, 596, 842},
        {kPaperA3, 842, 1192},
        {kPaperA2, 1192, 1680},
        {kPaperA1, 1680, 2384},
        {kPaperA0, 2384, 3360},
        {kPaperCustom, 2384, 3360},
        {kPaperA3 | kPaperLandscape, 1192, 842},
        {kPaperA4 | kPaperLandscape | kPaperOversize, 842, 596},
    };
    int16_t number = 10;
    for (const Case& c : cases) {
        AddFormattedPage(number, c.format);
        AddFormattedPage(number + 1, kPaperA1);
        GfxRect box{};
        // The range starts at a number without a page: the next page in use decides.
        EXPECT_EQ(PDFMediaBox(box, number - 1, number + 1), 0);
        EXPECT_EQ(box.x, 0);
        EXPECT_EQ(box.y, 0);
        EXPECT_EQ(box.w, c.w) << c.format;
        EXPECT_EQ(box.h, c.h) << c.format;
        number = int16_t(number + 5);
    }
}

TEST_F(PdfExportPages, FitCentresSameOrientationAndTurnsOtherPages) {
    struct Case {
        const char* what;
        float w, h;  // page rectangle
        double W, H; // media box
        PdfFitTransform expected;
    } cases[] = {
        // A4 page of 840 x 1188 units on the A4 box: the height limits, centred, offsets on whole points.
        {"A4 on A4", 840, 1188, 596, 842, {842.0f / 1188, 0, 0, -842.0f / 1188, 0, 842}},
        // A3 landscape page on its own box.
        {"A3 landscape on A3 landscape", 1680, 1188, 1192, 842, {842.0f / 1188, 0, 0, -842.0f / 1188, 1, 842}},
        // An A4 portrait page on an A3 landscape box: turned, scaled by min(H / w, W / h).
        {"A4 on A3 landscape", 840, 1188, 1192, 842, {0, 842.0f / 840, 842.0f / 840, 0, 1, 0}},
        // A square page is not wider than high: on a portrait box it stays upright, the width limits.
        {"square on portrait", 500, 500, 596, 842, {596.0f / 500, 0, 0, -596.0f / 500, 0, 719}},
        // On a landscape box it is turned, the box's height limiting.
        {"square on landscape", 500, 500, 842, 596, {0, 596.0f / 500, 596.0f / 500, 0, 123, 0}},
        // A square box is not wider than high either: a landscape page on it is turned.
        {"landscape on square", 1188, 840, 600, 600, {0, 600.0f / 1188, 600.0f / 1188, 0, 88, 0}},
    };
    for (const Case& c : cases) {
        GraphicRecord g{};
        g.page = FloatRect{0, 0, c.w, c.h};
        PdfFitTransform t{};
        Pen.drawingScale = 1;
        EXPECT_EQ(PDFFitPage(t, GfxRect{0, 0, c.W, c.H}, &g), 0);
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(t.a, c.expected.a);
        EXPECT_FLOAT_EQ(t.b, c.expected.b);
        EXPECT_FLOAT_EQ(t.c, c.expected.c);
        EXPECT_FLOAT_EQ(t.d, c.expected.d);
        EXPECT_EQ(t.tx, c.expected.tx);
        EXPECT_EQ(t.ty, c.expected.ty);
        EXPECT_FLOAT_EQ(Pen.drawingScale, c.expected.a != 0 ? c.expected.a : c.expected.b);
        // The page's four corners land inside the box.
        for (auto [x, y] : {std::pair{0.0f, 0.0f}, {c.w, 0.0f}, {0.0f, c.h}, {c.w, c.h}}) {
            float px = t.a * x + t.c * y + t.tx, py = t.b * x + t.d * y + t.ty;
            EXPECT_GE(px, -0.5f);
            EXPECT_LE(px, c.W + 0.5);
            EXPECT_GE(py, -0.5f);
            EXPECT_LE(py, c.H + 0.5);
        }
    }
}

// A page holding PDF pictures whose drawing would take the program down or hold it is exported and printed without
// them, beside a page that exports as always, and the program goes on.
TEST_F(PdfExportPages, PicturesThatWouldTakeTheProgramDownAreLeftOutOfExportAndPrint) {
    AddFormattedPage(1, 0);
    GraphicRecord* g = GraphicCreatePage(1, 0);
    float x = 50;
    for (const HostilePdf& hostile : HostilePdfs()) {
        std::string bytes = hostile.bytes + "% exported\n";
        DataBuffer* data = DataCreate();
        DataAppendBytes(data, bytes.data(), int32_t(bytes.size()));
        ObjNewPdfPicture(g, x, 50, 40, 40, data);
        ReleaseRef(data);
        x += 50;
    }
    PenReset();
    Pen.lineWidth = 30;
    ObjNewLine(g, 50, 300, 450, 300, 0);
    PenReset();
    PgeSetView(PgeMapGet(1), g);
    // Printing draws the page into the print session's context as it draws into this one.
    GfxRect box{0, 0, 595, 842};
    GfxContext* page = GfxPDFContextCreateData(box, GfxPDFInfo{});
    GfxPDFBeginPage(page, &box);
    PrintFormatValues format;
    format.orgPaper = format.adjPaper = format.orgPage = format.adjPage = PrintBox{0, 0, 842, 595};
    PrintDrawPage(page, format, g, 0);
    GfxPDFEndPage(page);
    bool written = false;
    EXPECT_FALSE(GfxPDFContextFinish(page, &written).empty());
    EXPECT_TRUE(written);
    GfxContextRelease(page);
    // The export (which may let the page's drawing go when it is done).
    TempFolder temp;
    const std::string pdf = temp / "hostile.pdf";
    ASSERT_EQ(PDFExportPages(pdf, 1, 1, 101.6f), kStatusOK);
    EXPECT_EQ(RunTool({"/usr/bin/qpdf", "--check", pdf}), 0);
}

// A square page exported after an A4 portrait one, in the portrait box, stays upright: a wide bar drawn across
// its top is still wide and in the upper half of the sheet when the page is rendered (written to the build folder
// as artifacts/pdf_export_square_page.png).
TEST_F(PdfExportPages, ASquarePageInAPortraitBoxStaysUpright) {
    AddFormattedPage(1, 0);
    PgeSetView(PgeMapGet(1), GraphicCreatePage(1, 0));
    AddFormattedPage(2, 0);
    GraphicRecord* square = GraphicCreatePage(2, 0);
    square->page = FloatRect{0, 0, 500, 500};
    PenReset();
    Pen.lineWidth = 30;
    ObjNewLine(square, 50, 60, 450, 60, 0);
    PenReset();
    PgeSetView(PgeMapGet(2), square);
    TempFolder temp;
    std::string pdf = temp / "square.pdf";
    ASSERT_EQ(PDFExportPages(pdf, 1, 2, 101.6f), kStatusOK);
    std::string base = temp / "square";
    ASSERT_EQ(RunTool({"/usr/bin/pdftoppm", "-png", "-r", "36", "-f", "2", "-l", "2", "-singlefile", pdf, base}), 0);
    std::filesystem::create_directories(std::string(TestBinaryDir()) + "/artifacts");
    std::filesystem::copy_file(base + ".png", std::string(TestBinaryDir()) + "/artifacts/pdf_export_square_page.png",
                               std::filesystem::copy_options::overwrite_existing);
    GfxImage* image = GfxImageCreateWithFile(base + ".png");
    ASSERT_NE(image, nullptr);
    int w = GfxImageGetWidth(image), h = GfxImageGetHeight(image);
    std::vector<uint8_t> rgba = GfxImageCopyRGBA(image);
    GfxImageRelease(image);
    EXPECT_LT(w, h) << "the box is portrait";
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rgba[size_t(4 * (y * w + x))] < 128) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "the bar is drawn";
    EXPECT_GT(right - left, 3 * (bottom - top)) << "the bar runs across, not up the sheet";
    EXPECT_LT(bottom, h / 2) << "the bar stays in the upper half";
}

TEST_F(PdfExportPages, PageWithoutARectangleTakesTheSheetOfItsFormat) {
    GraphicRecord g{};
    g.pageFormat = int16_t(kPaperA3 | kPaperLandscape);
    FloatRect sheet{}, frame{};
    PaperGetFrame(sheet, frame, uint16_t(g.pageFormat));
    ASSERT_GT(sheet.w, sheet.h);
    FloatRect page = PageSheetRect(&g);
    EXPECT_EQ(page.w, sheet.w);
    EXPECT_EQ(page.h, sheet.h);
    PdfFitTransform t{};
    PDFFitPage(t, GfxRect{0, 0, 1192, 842}, &g);
    EXPECT_GT(t.a, 0.0f) << "fitted as a landscape page, not left without a scale";
    EXPECT_EQ(t.b, 0.0f);
}

TEST_F(PdfExportPages, RangeWithoutAPageInUseMakesNoFile) {
    AddPage(3);
    TempFolder temp;
    std::string path = temp / "none.pdf";
    EXPECT_EQ(PDFExportPages(path, 4, 9, 101.6f), kStatusOK);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Exports of the sample project (page 1 A3 landscape, page 2 A4 portrait) from a copy of its package.
class SampleExport : public SampleProjectTest {};

TEST_F(SampleExport, EveryPageInTheBoxOfTheFirstWithTextsDestinationsAndInformation) {
    std::string pdf = temp / "Sample.pdf";
    ASSERT_EQ(PDFExportPages(pdf, 1, 2, 90.0f), kStatusOK);
    EXPECT_EQ(RunTool({"/usr/bin/qpdf", "--check", pdf}), 0);
    PdfDoc* doc = PdfDocCreateWithFile(pdf);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(PdfDocGetPageCount(doc), 2u);
    for (size_t n = 1; n <= 2; ++n) {
        PdfRect media = PdfPageGetBoxRect(PdfDocGetPage(doc, n), PdfBox::Media);
        EXPECT_EQ(media.width, 1192) << n;
        EXPECT_EQ(media.height, 842) << n;
        // The text object holds "Hello" and "World" on two lines.
        std::string text = PageText(pdf, int(n), temp.Path());
        EXPECT_NE(text.find("Hello"), std::string::npos) << n << text;
        EXPECT_NE(text.find("World"), std::string::npos) << n << text;
    }
    // Every page is a named destination.
    PdfDict* names = nullptr;
    PdfDict* dests = nullptr;
    PdfArray* list = nullptr;
    ASSERT_TRUE(PdfDictGetDictionary(PdfDocGetCatalog(doc), "Names", &names));
    ASSERT_TRUE(PdfDictGetDictionary(names, "Dests", &dests));
    ASSERT_TRUE(PdfDictGetArray(dests, "Names", &list));
    std::string all;
    for (size_t i = 0; i < PdfArrayGetCount(list); i += 2) {
        std::string name;
        if (PdfArrayGetString(list, i, &name)) all += name + " ";
    }
    EXPECT_NE(all.find("page_1 "), std::string::npos) << all;
    EXPECT_NE(all.find("page_2 "), std::string::npos) << all;
    PdfDocRelease(doc);
    std::string bytes = ReadText(pdf);
    EXPECT_NE(bytes.find("90dpi"), std::string::npos);

    std::filesystem::create_directories(std::string(TestBinaryDir()) + "/artifacts");
    std::filesystem::copy_file(pdf, std::string(TestBinaryDir()) + "/artifacts/pdf_export_sample.pdf",
                               std::filesystem::copy_options::overwrite_existing);
}

TEST_F(SampleExport, OnePageRangeAndAnUnwritableTarget) {
    std::string pdf = temp / "two.pdf";
    ASSERT_EQ(PDFExportPages(pdf, 2, 2, 101.6f), kStatusOK);
    PdfDoc* doc = PdfDocCreateWithFile(pdf);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(PdfDocGetPageCount(doc), 1u);
    PdfRect media = PdfPageGetBoxRect(PdfDocGetPage(doc, 1), PdfBox::Media);
    EXPECT_EQ(media.width, 596);
    EXPECT_EQ(media.height, 842);
    PdfDocRelease(doc);

    EXPECT_EQ(PDFExportPages(temp / "missing/folder/x.pdf", 1, 2, 101.6f), kStatusFileProtected);
    EXPECT_FALSE(std::filesystem::exists(temp / "missing"));
}

TEST_F(SampleExport, PageThatCannotBeLoadedIsReportedAndTheOthersAreWritten) {
    // Page 1's file is damaged: the export reports it, although page 2 is the last page of the range.
    uint32_t first = PgeMapGet(1);
    std::string file = package + "/000" + std::to_string(PgeGetFileNumber(first)) + ".vrd";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    std::filesystem::resize_file(file, 300);
    std::string pdf = temp / "partial.pdf";
    OSStatusCode status = PDFExportPages(pdf, 1, 2, 101.6f);
    EXPECT_NE(status, kStatusOK);
    EXPECT_NE(status, kStatusFileProtected);
    PdfDoc* doc = PdfDocCreateWithFile(pdf);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(PdfDocGetPageCount(doc), 1u);
    PdfDocRelease(doc);
}

} // namespace
