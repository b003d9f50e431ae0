// The bytes a PDF page decodes are bounded as a whole: the page's content, every use of a form and every image
// count against one ceiling, a form's content is decoded once however often it is drawn, and a file whose few
// kilobytes of compressed zeros would be decoded and run again for every Do is stopped at that ceiling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "exchange/pdf_import.h"
#include "exchange/pdf_import_utils.h"
#include "exchange/pdf_interpreter.h"
#include "pdf_testutil.h"
#include "platform/dialog.h"
#include "platform/pdf.h"
#include "support/fixed_deflate.h"
#include "support/graphic_handle.h"

namespace {

struct Ceiling {
    explicit Ceiling(uint64_t bytes) : former(PdfSetDecodedCeiling(bytes)) {}
    ~Ceiling() { PdfSetDecodedCeiling(former); }
    uint64_t former;
};

constexpr uint64_t kCeiling = uint64_t(4) << 20;
constexpr uint64_t kFormZeros = uint64_t(3) << 20; // below the ceiling alone, above it twice

TEST(PdfDecodedBytes, TheFlateWriterOfTheseTestsGivesWhatItWasAskedFor) {
    const std::string tail = "\n0 0 m 100 100 l S\n";
    PdfDoc* doc = OpenTestPdf(MakeTestPdf({TestPdfPage{"", "/XObject << /S 100 0 R >>"}},
                                          {TestStream(FlateOfZeros(70000, tail), "/Filter /FlateDecode")}));
    ASSERT_NE(doc, nullptr);
    PdfContent* content = PdfContentCreateWithPage(PdfDocGetPage(doc, 1));
    PdfStream* stream = nullptr;
    ASSERT_TRUE(PdfObjectGetStream(PdfContentGetResource(content, "XObject", "S"), &stream));
    std::vector<uint8_t> data;
    PdfDataFormat format;
    ASSERT_TRUE(PdfStreamCopyData(stream, &data, &format));
    ASSERT_EQ(data.size(), 70000 + tail.size());
    EXPECT_EQ(std::string(data.end() - long(tail.size()), data.end()), tail);
    EXPECT_EQ(std::count(data.begin(), data.end() - long(tail.size()), 0), 70000);
    PdfContentRelease(content);
    PdfDocRelease(doc);
}

// Forms of compressed zeros with one line at their end, drawn by the page.
TEST(PdfDecodedBytes, FormsDrawnAgainAndAgainStopAtThePagesCeiling) {
    Ceiling ceiling(kCeiling);
    const std::string form = TestStream(FlateOfZeros(kFormZeros, "\n0 0 m 100 100 l S\n"),
                                        "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Filter /FlateDecode");
    struct Case {
        const char* what;
        int forms; // distinct form objects
        int draws; // Do per form
    } cases[] = {
        {"one form drawn 64 times", 1, 64},
        {"16 forms drawn once each", 16, 1},
        {"16 forms drawn 4 times each", 16, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> extra;
        std::string names, content;
        for (int f = 0; f < c.forms; ++f) {
            extra.push_back(form);
            names += "/F" + std::to_string(f) + " " + std::to_string(100 + f) + " 0 R ";
        }
        for (int d = 0; d < c.draws; ++d)
            for (int f = 0; f < c.forms; ++f)
                content += "/F" + std::to_string(f) + " Do\n";
        GraphicHandle g = NewTestPage(1, 0);
        ContentRun run = RunTestContent(g.get(), TestPdfPage{content, "/XObject << " + names + ">>"}, extra);
        // The first use fits; every later one would take the page beyond its ceiling.
        EXPECT_EQ(run.objects.size(), 1u);
        EXPECT_GE(run.skipped.overBudget, 1);
    }
}

// What fits stays as it was: a small form drawn many times is decoded once and drawn every time.
TEST(PdfDecodedBytes, SmallFormsAndImagesWithinTheCeilingAreAllDrawn) {
    Ceiling ceiling(kCeiling);
    std::string content;
    for (int d = 0; d < 200; ++d)
        content += "q 1 0 0 1 " + std::to_string(d) + " 0 cm /F Do Q\n";
    content += "q 10 0 0 10 0 0 cm /I Do Q q 10 0 0 10 20 0 cm /I Do Q\n";
    std::vector<std::string> extra = {
        TestStream(FlateOfZeros(1000, "\n0 0 m 10 10 l S\n"),
                   "/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Filter /FlateDecode"),
        TestStream(FlateOfZeros(3 * 100 * 100, ""),
                   "/Type /XObject /Subtype /Image /Width 100 /Height 100 /ColorSpace /DeviceRGB "
                   "/BitsPerComponent 8 /Filter /FlateDecode"),
    };
    GraphicHandle g = NewTestPage(1, 0);
    ContentRun run = RunTestContent(g.get(), TestPdfPage{content, "/XObject << /F 100 0 R /I 101 0 R >>"}, extra);
    EXPECT_EQ(run.objects.size(), 202u);
    EXPECT_EQ(run.skipped.overBudget, 0);
    EXPECT_EQ(run.skipped.Total(), 0);
}

// Images count too: a large image drawn again and again stops at the ceiling like a form.
TEST(PdfDecodedBytes, ImagesDrawnAgainAndAgainStopAtThePagesCeiling) {
    Ceiling ceiling(kCeiling);
    std::string content;
    for (int d = 0; d < 8; ++d)
        content += "q 100 0 0 100 0 0 cm /I Do Q\n";
    std::vector<std::string> extra = {TestStream(FlateOfZeros(3 * 1000 * 1000, ""),
                                                 "/Type /XObject /Subtype /Image /Width 1000 /Height 1000 "
                                                 "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode")};
    GraphicHandle g = NewTestPage(1, 0);
    ContentRun run = RunTestContent(g.get(), TestPdfPage{content, "/XObject << /I 100 0 R >>"}, extra);
    EXPECT_EQ(run.objects.size(), 1u);
    EXPECT_GE(run.skipped.overBudget, 1);
}

// The content a page runs has a ceiling of its own, far below the decoded one: a form whose content goes beyond it
// is refused once its decoding reaches that ceiling, whether it is drawn once or again and again, and whether one
// form or many are drawn; what the page draws besides stays, and the user is told on the page import what was left
// out.
TEST(PdfDecodedBytes, ContentBeyondTheRunCeilingIsLeftOutAndTold) {
    struct RunCeiling {
        explicit RunCeiling(uint64_t bytes) : former(PDFSetRunCeiling(bytes)) {}
        ~RunCeiling() { PDFSetRunCeiling(former); }
        uint64_t former;
    } runCeiling(uint64_t(1) << 20);
    ASSERT_GT(PdfDecodedCeiling(), uint64_t(8) << 20) << "the decoded ceiling alone would let the form run";
    const std::string form = TestStream(FlateOfZeros(uint64_t(3) << 20, "\n0 0 m 100 100 l S\n"),
                                        "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Filter /FlateDecode");
    const std::string small = TestStream(FlateOfZeros(1000, "\n0 0 m 50 10 l S\n"),
                                         "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Filter /FlateDecode");
    struct Case {
        const char* what;
        int forms, draws;
    } cases[] = {{"one form drawn 64 times", 1, 64}, {"16 forms drawn once each", 16, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> extra = {small};
        std::string names = "/S 100 0 R ", content = "10 10 m 20 20 l S\n/S Do\n";
        for (int f = 0; f < c.forms; ++f) {
            extra.push_back(form);
            names += "/F" + std::to_string(f) + " " + std::to_string(101 + f) + " 0 R ";
        }
        for (int d = 0; d < c.draws; ++d)
            for (int f = 0; f < c.forms; ++f)
                content += "/F" + std::to_string(f) + " Do\n";
        content += "30 30 m 40 40 l S\n";
        PdfDoc* doc = OpenTestPdf(MakeTestPdf({TestPdfPage{content, "/XObject << " + names + ">>"}}, extra));
        ASSERT_NE(doc, nullptr);
        GraphicHandle g = NewTestPage(1, 0);
        PdfPageReport report;
        std::vector<AlertSpec> told;
        AlertScriptWith([&](const AlertSpec& a) {
            told.push_back(a);
            return 1;
        });
        ASSERT_EQ(PDFImportPage(g.get(), doc, 1, 0, &report), 1);
        PdfDocRelease(doc);
        EXPECT_EQ(report.objects, 3) << "the page's own lines and the small form's line, none of the large forms";
        EXPECT_GE(report.skipped.overBudget, 1);
        ASSERT_EQ(told.size(), 1u) << "one notice for the page";
        EXPECT_EQ(AlertScriptedLeft(), 0u);
        EXPECT_NE(told[0].message.find(" 1 "), std::string::npos) << told[0].message << ": the page is named";
        std::string count = std::to_string(report.skipped.overBudget) + " ";
        EXPECT_EQ(told[0].informative.substr(0, count.size()), count) << "the parts left out are counted";
    }
}

// A page whose own content goes beyond what a page may run draws the part before that point and tells that it left
// the rest out.
TEST(PdfDecodedBytes, PageContentBeyondTheRunCeilingIsDrawnUpToIt) {
    uint64_t former = PDFSetRunCeiling(4096);
    std::string content;
    for (int k = 0; k < 1000; ++k)
        content += std::to_string(k) + " 0 m " + std::to_string(k) + " 10 l S\n";
    PdfDoc* doc = OpenTestPdf(MakeTestPdf({TestPdfPage{content, ""}}));
    ASSERT_NE(doc, nullptr);
    GraphicHandle g = NewTestPage(1, 0);
    PdfPageReport report;
    std::vector<AlertSpec> told;
    AlertScriptWith([&](const AlertSpec& a) {
        told.push_back(a);
        return 1;
    });
    EXPECT_EQ(PDFImportPage(g.get(), doc, 1, 0, &report), 1);
    PDFSetRunCeiling(former);
    PdfDocRelease(doc);
    EXPECT_GT(report.objects, 100) << "the lines within the first 4096 bytes are drawn";
    EXPECT_LT(report.objects, 300) << "the rest is left out";
    EXPECT_EQ(report.skipped.overBudget, 1);
    EXPECT_EQ(told.size(), 1u);
}

// The run ceiling holds content that fills exactly what is left and refuses one byte more, and every use of a form
// is charged, however small the form and however often it was decoded before: a ceiling one byte short of the page
// and all its form uses leaves the last use out.
TEST(PdfDecodedBytes, TheRunCeilingTakesWhatFitsExactlyAndChargesEveryFormUse) {
    struct RunCeiling {
        explicit RunCeiling(uint64_t bytes) : former(PDFSetRunCeiling(bytes)) {}
        ~RunCeiling() { PDFSetRunCeiling(former); }
        uint64_t former;
    };
    // Ten lines, the last without a line end: a ceiling one byte short cuts its S.
    std::string lines;
    for (int k = 0; k < 10; ++k)
        lines += (k ? "\n" : "") + std::to_string(k) + " 0 m " + std::to_string(k) + " 10 l S";
    const std::string form = "0 0 m 10 10 l S";
    std::string uses;
    for (int k = 0; k < 10; ++k)
        uses += "/F Do\n";
    const std::vector<std::string> extra = {TestStream(form, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]")};
    const uint64_t withForms = uses.size() + 10 * form.size();
    struct Case {
        const char* what;
        std::string content;
        uint64_t ceiling;
        size_t objects;
        int32_t refused; // parts counted as left out
    } cases[] = {
        {"the page's content fills the ceiling exactly", lines, lines.size(), 10, 0},
        {"the page's content one byte beyond it", lines, lines.size() - 1, 9, 1},
        {"the page and ten uses of a small form fill it exactly", uses, withForms, 10, 0},
        {"one byte short of the tenth use", uses, withForms - 1, 9, 1},
        {"one use's worth short", uses, withForms - form.size(), 9, 1},
        {"two uses' worth short", uses, withForms - 2 * form.size(), 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunCeiling ceiling(c.ceiling);
        GraphicHandle g = NewTestPage(1, 0);
        ContentRun run = RunTestContent(g.get(), TestPdfPage{c.content, "/XObject << /F 100 0 R >>"}, extra);
        EXPECT_EQ(run.objects.size(), c.objects);
        EXPECT_EQ(run.skipped.overBudget, c.refused);
    }
}

} // namespace
