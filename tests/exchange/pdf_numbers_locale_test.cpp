// Numbers of PDF dictionaries and arrays (page boxes, form matrices, graphics-state values) are read with '.' as the
// decimal point whatever the user's locale, set up the way the program sets its locale at start-up: a page imports
// under German and French locales exactly as under "C".
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "exchange/pdf_import.h"
#include "pdf_testutil.h"
#include "platform/locale.h"
#include "platform/pdf.h"
#include "support/graphic_handle.h"

namespace {

struct CLocaleAfterwards {
    ~CLocaleAfterwards() {
        unsetenv("LC_ALL");
        std::setlocale(LC_ALL, "C");
    }
};

// Written without the locale: its own decimal point must not make two equal drawings differ.
std::string Number(double v) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, v);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}

std::string Describe(const std::vector<MadeObject>& objects) {
    std::string out;
    for (const MadeObject& m : objects) {
        out += Number(m.kind) + ":" + Number(m.fillColor) + ":";
        for (const FloatPoint& p : m.points)
            out += Number(p.x) + "," + Number(p.y) + " ";
        out += Number(m.rect.x) + "," + Number(m.rect.y) + "," + Number(m.rect.w) + "," + Number(m.rect.h) + ";";
    }
    return out;
}

TEST(PdfNumbersUnderLocales, BoxesMatricesAndWidthsReadTheSameUnderEveryLocale) {
    CLocaleAfterwards restore;
    // A form scaled by a half and moved by fractions, a media box with fractions and a fill half transparent.
    const TestPdfPage page{"q /F Do Q /G gs 300 300 50 50 re f",
                           "/XObject << /F 100 0 R >> /ExtGState << /G 101 0 R >>", "0.5 0.25 595.5 842.75"};
    const std::vector<std::string> extra = {
        TestStream("0 0 m 100 100 l S 10 10 80 40 re f",
                   "/Type /XObject /Subtype /Form /BBox [0.5 0.5 100.5 100.5] /Matrix [0.5 0 0 0.5 10.5 20.25]"),
        "<< /Type /ExtGState /ca 0.5 >>",
    };
    std::string reference;
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(locale);
        setenv("LC_ALL", locale, 1);
        ASSERT_TRUE(LocaleStartUp()) << "scripts/install-deps generates this locale";
        PdfDoc* doc = OpenTestPdf(MakeTestPdf({page}, extra));
        ASSERT_NE(doc, nullptr);
        PdfRect media = PdfPageGetBoxRect(PdfDocGetPage(doc, 1), PdfBox::Media);
        EXPECT_DOUBLE_EQ(media.x, 0.5);
        EXPECT_DOUBLE_EQ(media.y, 0.25);
        EXPECT_DOUBLE_EQ(media.width, 595.0);
        EXPECT_DOUBLE_EQ(media.height, 842.5);
        PdfDocRelease(doc);

        GraphicHandle run = NewTestPage(1, 0);
        ContentRun content = RunTestContent(run.get(), page, extra);
        ASSERT_EQ(content.objects.size(), 3u);
        // The form's line from (0, 0) to (100, 100), scaled by a half and moved.
        ASSERT_EQ(content.objects[0].points.size(), 2u);
        EXPECT_FLOAT_EQ(content.objects[0].points[0].x, 10.5f);
        EXPECT_FLOAT_EQ(content.objects[0].points[0].y, 20.25f);
        EXPECT_FLOAT_EQ(content.objects[0].points[1].x, 60.5f);
        EXPECT_FLOAT_EQ(content.objects[0].points[1].y, 70.25f);
        EXPECT_EQ(content.objects[2].fillColor >> 24, 127u) << "half transparent";

        // The whole page import, placed on its sheet.
        GraphicHandle g(GraphicCreatePage(1, uint16_t(0xFFFF)));
        doc = OpenTestPdf(MakeTestPdf({page}, extra));
        ASSERT_NE(doc, nullptr);
        PdfPageReport report;
        EXPECT_EQ(PDFImportPage(g.get(), doc, 1, 0, &report), 1);
        PdfDocRelease(doc);
        std::string described = Describe(ObjectsOf(g.get()));
        ASSERT_FALSE(described.empty());
        if (reference.empty())
            reference = described;
        else
            EXPECT_EQ(described, reference);
    }
}

} // namespace
