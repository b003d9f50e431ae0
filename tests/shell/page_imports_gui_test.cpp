// Imports that open page documents, in the middle and smallest editions: the pages of a PDF range each open as a
// document named after the file and its page number, with the first free page numbers; a DXF file and an SVG file
// open as documents of their own; with every page number taken the imports say so and open nothing.
#include "shell/page_imports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_store.h"
#include "core/overlay_menu_items.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "platform/dialog.h"
#include "platform/gfx.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "shell/graphic_window_bars.h"
#include "shell/menu_bar.h"
#include "shell/page_documents.h"
#include "support/dialog_driver.h"
#include "support/overrides.h"
#include "support/page_document_windows.h"
#include "support/temp_folder.h"
#include "support/window_shot.h"
#include "support/x_input.h"
#include "ui/alerts.h"

namespace {

class PageImports : public ::testing::TestWithParam<Edition> {
protected:
    void SetUp() override {
        edition_.Start(GetParam(), tmp_ / "prefs.conf", [this](const AlertSpec& a) { return Answer(a); });
    }
    void TearDown() override { edition_.Stop(); }
    int Answer(const AlertSpec& a) {
        alerts_.push_back(a.message + " | " + a.informative);
        return 1;
    }

    // The schematic windows, front to back.
    static std::vector<Win*> Documents() { return PageDocumentWindows(); }
    static GraphicRecord* Page(Win* w) { return PageDocumentGraphic(w); }
    // The Window menu's document items in their order: those whose tag is the number of a document's window.
    static std::vector<std::string> MenuDocuments() { return WindowMenuDocumentItems(false); }
    static int32_t LiveObjects(GraphicRecord* g, int32_t* selected = nullptr) {
        int32_t n = 0, s = 0;
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            if (!e || (e->status & kStatusDeleted)) continue;
            ++n;
            s += (e->status & kStatusSelected) != 0;
        }
        if (selected) *selected = s;
        return n;
    }

    // A PDF of `pages` pages; page p holds p lines, each stroked on its own, so that each document shows which page
    // it got.
    std::string WritePdf(const std::string& name, int pages) {
        std::string path = tmp_ / name;
        GfxRect media{0, 0, 595, 842};
        GfxContext* ctx = GfxPDFContextCreateFile(path, media, GfxPDFInfo{});
        EXPECT_NE(ctx, nullptr);
        if (!ctx) return path;
        for (int p = 1; p <= pages; ++p) {
            GfxPDFBeginPage(ctx);
            GfxSetLineWidth(ctx, 2);
            for (int k = 0; k < p; ++k) {
                GfxBeginPath(ctx);
                GfxMoveToPoint(ctx, 100, 700 - 40 * k);
                GfxAddLineToPoint(ctx, 500, 700 - 40 * k);
                GfxStrokePath(ctx);
            }
            GfxPDFEndPage(ctx);
        }
        bool ok = false;
        GfxPDFContextFinish(ctx, &ok);
        GfxContextRelease(ctx);
        EXPECT_TRUE(ok);
        return path;
    }
    // Imports the range of the PDF through its dialog: the range typed, then OK.
    OSStatusCode ImportRange(const std::string& path, int first, int last) {
        DialogScript({[&](Win* d) {
                          TypeKeys(d, 8, std::to_string(first));
                          TypeKeys(d, 10, std::to_string(last));
                          PressOK(d);
                      },
                      0});
        return PDFImportURL(path);
    }

    TempFolder tmp_;
    std::vector<std::string> alerts_;
    PageDocumentEdition edition_;
};

std::string EditionName(const ::testing::TestParamInfo<Edition>& info) {
    return info.param == Edition::Fennik ? "Smallest" : "Middle";
}

TEST_P(PageImports, APdfRangeOpensOneDocumentPerPageNamedAfterTheFile) {
    std::string pdf = WritePdf("wiring.pdf", 4);
    int32_t untitled = DocUntitledCounter(kWindowSchematic);
    ASSERT_EQ(ImportRange(pdf, 2, 4), kStatusOK);
    std::vector<Win*> docs = Documents();
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(MenuDocuments(), (std::vector<std::string>{"wiring_001", "wiring_002", "wiring_003"}));
    // Front to back: the last page opened last. Page 2 of the PDF went to page number 1, and so on.
    for (size_t k = 0; k < docs.size(); ++k) {
        SCOPED_TRACE(k);
        Win* w = docs[docs.size() - 1 - k];
        GraphicRecord* g = Page(w);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->pageNumber, int16_t(k + 1));
        EXPECT_EQ(WinGetTitle(w).rfind("wiring_00" + std::to_string(k + 1) + " (", 0), 0u) << WinGetTitle(w);
        int32_t selected = -1;
        EXPECT_EQ(LiveObjects(g, &selected), int32_t(k + 2)) << "the lines of PDF page " << k + 2;
        EXPECT_EQ(selected, 0);
        // No file of its own: the first save asks for a name. Nothing changed yet.
        EXPECT_EQ(WindowCopyProxyURL(w), "");
        EXPECT_FALSE(WinIsModified(w));
        EXPECT_NE(PgeMapGet(uint32_t(k + 1)), 0u);
        // The middle edition's page record of an imported page keeps its drawing record loaded.
        if (GetParam() == Edition::Dornel) {
            EXPECT_TRUE(PgeGetFlags(PgeMapGet(uint32_t(k + 1))) & kPageKeep);
        }
    }
    EXPECT_EQ(DocUntitledCounter(kWindowSchematic), untitled + 3);
    EXPECT_EQ(PgeMapFindFree(), 4);
    EXPECT_TRUE(alerts_.empty());

    // With numbers 1 to 3 taken, the next range goes on from 4, and a single page takes the file's name alone.
    std::string other = WritePdf("plan.pdf", 3);
    ASSERT_EQ(ImportRange(other, 1, 2), kStatusOK);
    ASSERT_EQ(ImportRange(other, 3, 3), kStatusOK);
    EXPECT_EQ(MenuDocuments(),
              (std::vector<std::string>{"plan", "plan_004", "plan_005", "wiring_001", "wiring_002", "wiring_003"}));
    EXPECT_EQ(Page(Documents()[0])->pageNumber, 6);
    EXPECT_EQ(LiveObjects(Page(Documents()[0])), 3);

    // Look at the front document: the third page's three lines on the sheet.
    std::string edition = GetParam() == Edition::Fennik ? "fennik" : "dornel";
    EXPECT_TRUE(WriteWindowPNG(Documents()[0], xinput::ScreenshotPath("page_imports_pdf_" + edition + ".png")));
}

TEST_P(PageImports, ACancelledRangeOrAFileThatIsNoPdfOpensNothing) {
    std::string pdf = WritePdf("wiring.pdf", 2);
    DialogScript({[](Win* d) { PressCancel(d); }, 0});
    EXPECT_EQ(PDFImportURL(pdf), kStatusCancel);
    EXPECT_TRUE(Documents().empty());
    EXPECT_TRUE(alerts_.empty());
    std::string fake = tmp_ / "fake.pdf";
    std::ofstream(fake) << "no pdf";
    EXPECT_EQ(PDFImportURL(fake), kStatusPdfNotOpened);
    EXPECT_EQ(alerts_.size(), 1u);
    EXPECT_TRUE(Documents().empty());
    EXPECT_EQ(PgeMapFindFree(), 1);
}

TEST_P(PageImports, WithEveryPageNumberTakenTheImportsSaySoAndOpenNothing) {
    DocRegistry saved = DocRegistryInstall(DocRegistry{nullptr, nullptr, nullptr, [] { return int32_t(0); }});
    std::string pdf = WritePdf("wiring.pdf", 3);
    ASSERT_EQ(ImportRange(pdf, 1, 3), kStatusOK);
    EXPECT_TRUE(Documents().empty());
    ASSERT_EQ(alerts_.size(), 1u) << "told once, not once per page";
    std::string full = alerts_[0];
    EXPECT_NE(full.find("999"), std::string::npos) << full;

    std::string dxf = tmp_ / "motor.dxf";
    std::ofstream(dxf)
        << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n10\n 21\n10\n  0\nENDSEC\n  0\nEOF\n";
    EXPECT_EQ(DXFImportNewPage(dxf), nullptr);
    EXPECT_EQ(alerts_.size(), 2u);
    EXPECT_EQ(alerts_[1], full);
    std::string svg = tmp_ / "plan.svg";
    std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" "
                          "viewBox=\"0 0 210 297\"><line x1=\"10\" y1=\"10\" x2=\"100\" y2=\"50\" "
                          "stroke=\"black\"/></svg>";
    EXPECT_EQ(AppOpenDocumentURL(svg), 0);
    EXPECT_TRUE(Documents().empty());
    ASSERT_EQ(alerts_.size(), 3u);
    EXPECT_EQ(alerts_[2], full);
    DocRegistryInstall(saved);
}

TEST_P(PageImports, DxfAndSvgFilesOpenAsDocumentsOfTheirOwn) {
    // Two documents from a PDF take page numbers 1 and 2.
    ASSERT_EQ(ImportRange(WritePdf("wiring.pdf", 2), 1, 2), kStatusOK);
    std::string dxf = tmp_ / "motor.dxf";
    std::ofstream(dxf) << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n100\n 21\n50\n"
                          "  0\nENDSEC\n  0\nEOF\n";
    // A file without a sheet of its own asks for the import options: the first answer is taken.
    DialogScript({[](Win* d) { PressOK(d); }, 0});
    ASSERT_EQ(AppOpenDocumentURL(dxf), 0);
    ASSERT_EQ(Documents().size(), 3u);
    GraphicRecord* g = Page(Documents()[0]);
    EXPECT_EQ(g->pageNumber, 3);
    EXPECT_EQ(LiveObjects(g), 1);
    EXPECT_EQ(WindowCopyProxyURL(Documents()[0]), "") << "an imported page has no file of its own";
    EXPECT_EQ(MenuDocuments(), (std::vector<std::string>{"motor.dxf", "wiring_001", "wiring_002"}));
    // An SVG file opens as a document of its own as well.
    std::string svg = tmp_ / "plan.svg";
    std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" "
                          "viewBox=\"0 0 210 297\"><line x1=\"10\" y1=\"10\" x2=\"100\" y2=\"50\" "
                          "stroke=\"black\"/></svg>";
    ASSERT_EQ(AppOpenDocumentURL(svg), 0);
    ASSERT_EQ(Documents().size(), 4u);
    EXPECT_GE(LiveObjects(Page(Documents()[0])), 1);
    // It takes the first free page number, as the other imports do, and marks it in the map.
    EXPECT_EQ(Page(Documents()[0])->pageNumber, 4);
    EXPECT_NE(PgeMapGet(4), 0u);
    EXPECT_EQ(PgeMapFindFree(), 5);
    EXPECT_TRUE(alerts_.empty());
}

// A page written as SVG by the program names its page number; the new document keeps it when it is a page number
// of these editions, and takes the first free one when it is not.
TEST_P(PageImports, AnSvgFilesOwnPageNumberIsKeptWhenItFits) {
    struct Case {
        const char* page;
        int16_t expected;
    };
    const Case cases[] = {{"12", 12}, {"999", 999}, {"1000", 1}, {"0", 1}, {"-3", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        std::string svg = tmp_ / "own.svg";
        std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" "
                              "viewBox=\"0 0 210 297\" page=\""
                           << c.page << "\"><line x1=\"10\" y1=\"10\" x2=\"100\" y2=\"50\" stroke=\"black\"/></svg>";
        ASSERT_EQ(AppOpenDocumentURL(svg), 0);
        ASSERT_EQ(Documents().size(), 1u);
        EXPECT_EQ(Page(Documents()[0])->pageNumber, c.expected);
        EXPECT_EQ(PgeMapFindFree(), c.expected == 1 ? 2 : 1);
        WindowSetModified(Documents()[0], false);
        ASSERT_EQ(DocDisposeWindow(Documents()[0]), 0);
    }
    EXPECT_TRUE(alerts_.empty());
}

// A page opened from a PDF takes the drawing scale last chosen for a page in this run: 1:1 before any, then the one
// the Scale items chose for an open document.
TEST_P(PageImports, APdfPageTakesTheScaleChosenLastForAPage) {
    Override<float> kept(prf.PrfDrawScale, 0.0f);
    std::string pdf = WritePdf("wiring.pdf", 1);
    ASSERT_EQ(ImportRange(pdf, 1, 1), kStatusOK);
    ASSERT_EQ(Documents().size(), 1u);
    GraphicRecord* first = Page(Documents()[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->scale, 1.0f);
    WindowSetScale(GraphicWindowRecordOf(Documents()[0]), 2); // 1 : 2
    ASSERT_EQ(first->scale, 0.5f);
    ASSERT_EQ(ImportRange(pdf, 1, 1), kStatusOK);
    ASSERT_EQ(Documents().size(), 2u);
    GraphicRecord* second = Page(Documents()[0]);
    ASSERT_NE(second, first);
    EXPECT_EQ(second->scale, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Editions, PageImports, ::testing::Values(Edition::Dornel, Edition::Fennik), EditionName);

} // namespace
