// PDF pages as page records of their own, for the editions whose pages are documents: each page of a range becomes
// a new record numbered as asked, holding that page's objects, and is named after the file and its number.
#include "exchange/pdf_import_documents.h"

#include <gtest/gtest.h>

#include <string>

#include "core/object_store.h"
#include "exchange/pdf_import.h"
#include "pdf_testutil.h"
#include "platform/pdf.h"
#include "support/graphic_handle.h"

namespace {

TEST(PdfImportDocuments, NamesCarryThePageNumberOnlyWhenSeveralPagesAreImported) {
    struct Case {
        const char* file;
        int32_t number;
        int32_t count;
        const char* name;
    } cases[] = {
        {"wiring.pdf", 1, 3, "wiring_001"},
        {"wiring.pdf", 7, 3, "wiring_007"},
        {"wiring.pdf", 999, 2, "wiring_999"},
        {"wiring.pdf", 2, 1, "wiring"},
        {"WIRING.PDF", 12, 2, "WIRING_012"},
        {"plan.v2", 3, 2, "plan.v2_003"},
        {".pdf", 1, 1, ".pdf"},
        // The file's own digits and '#' stay as they are: only the appended places are filled.
        {"plan#2000.pdf", 5, 4, "plan#2000_005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(PDFImportPageName(c.file, c.number, c.count), c.name);
    }
}

TEST(PdfImportDocuments, EachPageBecomesARecordOfItsOwnWithThatPagesObjects) {
    // Page 1 holds one line, page 2 two, page 3 three: each record must hold its own page's.
    std::vector<TestPdfPage> pages(3);
    pages[0].content = "10 10 m 100 10 l S";
    pages[1].content = "10 10 m 100 10 l S 10 20 m 100 20 l S";
    pages[2].content = "10 10 m 100 10 l S 10 20 m 100 20 l S 10 30 m 100 30 l S";
    pages[2].mediaBox = "0 0 842 595";
    PdfDoc* doc = OpenTestPdf(MakeTestPdf(pages));
    ASSERT_NE(doc, nullptr);
    for (int32_t page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        GraphicHandle g(PDFImportNewPage(doc, page, uint16_t(10 + page), 0));
        ASSERT_NE(g.get(), nullptr);
        EXPECT_EQ(g->pageNumber, 10 + page);
        EXPECT_EQ(ObjectsOf(g.get()).size(), size_t(page));
        // The import leaves its objects selected, so that the document's first undo step can take them.
        for (int32_t i = 1; i <= ObjIndexCount(g.get()); ++i)
            EXPECT_TRUE(ObjIndexEntry(g.get(), i)->status & kStatusSelected);
        // The paper is the PDF page's: the landscape third page is wider than high.
        if (page == 3) {
            EXPECT_GT(g->page.w, g->page.h);
        }
    }
    // A page the document does not have makes no record.
    EXPECT_EQ(PDFImportNewPage(doc, 4, 1, 0), nullptr);
    EXPECT_EQ(PDFImportNewPage(doc, 0, 1, 0), nullptr);
    PdfDocRelease(doc);
}

} // namespace
