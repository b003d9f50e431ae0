// PDF output of page documents: the page box of the page's own size, and a page with previous, next and
// cross-reference fields and a hyperlink text written without named destinations and page links, checked with qpdf,
// beside the same page drawn as the fullest edition's project export draws it.
#include "fileformats/page_document_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "fileformats/pdf_export.h"
#include "platform/child_process_testutil.h"
#include "platform/dialog.h"
#include "platform/pdf.h"
#include "render/render_state.h"
#include "support/file_bytes.h"
#include "support/project_fixture.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace {

// Runs qpdf with the arguments; its standard output, or "<failed>" when it did not end with status 0.
std::string Qpdf(const std::vector<std::string>& args, const std::string& scratch) {
    ChildOptions options;
    options.stdoutPath = scratch + "/qpdf.out";
    std::vector<std::string> argv = {"/usr/bin/qpdf"};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess child(argv, options);
    ChildResult r = child.Wait(std::chrono::seconds(60));
    std::string out = ReadBytes(options.stdoutPath);
    std::filesystem::remove(options.stdoutPath);
    return r.started && r.exited && r.exitStatus == 0 ? out : "<failed>";
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The middle edition with its project record, as it starts: label fields resolve their references.
class PageDocumentPdf : public ProjectTest {
protected:
    TempFolder temp;
    GraphicRecord* g = nullptr;
    void SetUp() override {
        ProjectTest::SetUp();
        EditionSet(Edition::Dornel);
        pro.flags |= 0x1;
        PenReset();
    }
    void TearDown() override {
        if (g) GraphicDispose(g);
        RenderContext = nullptr;
        PenSetMode(0);
        EditionSet(Edition::Zarvo);
        ProjectTest::TearDown();
    }
    void AddField(uint16_t code, FloatRect frame) {
        const std::string text = "";
        TextItemHead head{kKindFeld, 0, frame, code, 0};
        ObjNewText(g, head, text.data(), FourCC("feld"), 0);
    }
    void AddLabel(uint16_t kind, uint32_t argument, uint32_t reference, FloatRect frame) {
        FieldItemHead head{kind, 0, frame, argument, reference};
        ObjNewField(g, head, ShortString{}, FourCC("sFld"), 0);
    }
    // Page 3 of a document whose device -K1 stands on page 12, with its contact on this page: previous and next
    // page fields, the contact's designation and its main reference's position, and a link text.
    void MakePage() {
        uint32_t page = AddPage(3);
        AddPage(5);
        AddPage(12);
        uint32_t tag = AddTag("K1", 0);
        AddTaggedRef(kSymDevice | kSymMain, tag, 123, 0);
        uint32_t contact = AddTaggedRef(kSymContact, tag, 34, page);
        g = GraphicCreatePage(3, kPaperA4);
        GraphicSetFormatRects(g, 0, 0, kPaperA4);
        GraphicAddDefaultLayer(g);
        g->owner = int32_t(page);
        g->flags = 0xFFFF;
        // Drawn in one point black lines and 12-point Helvetica (font 21).
        Pen.lineWidth = 1;
        Pen.font = 21;
        Pen.textSize = 12;
        AddField(0x31, {40, 40, 60, 14});
        AddField(0x32, {140, 40, 60, 14});
        AddLabel(0xC1, 0x501, contact, {40, 100, 60, 14});
        AddLabel(0xC4, 0x501, contact, {140, 100, 60, 14});
        const std::string url = "https://example.org/manual";
        TextItemHead link{kKindText, 0, {40, 160, 300, 14}, 0, int16_t(url.size())};
        ObjNewText(g, link, url.data(), FourCC("text"), 0);
        ObjIndexEntry(g, ObjIndexCount(g))->status |= kFlagLink;
        ObjNewRect(g, 20, 20, 400, 200, 0);
    }
};

TEST_F(PageDocumentPdf, ThePageBoxIsThePagesOwnSizeAtItsResolution) {
    struct Case {
        uint16_t format;
        float res;
    } const cases[] = {{kPaperA4, 90.0f}, {uint16_t(kPaperA3 | kPaperLandscape), 90.0f},
                       {uint16_t(kPaperA3 | kPaperLandscape), 101.6f}, {kPaperA1, 72.0f}};
    for (const Case& c : cases) {
        GraphicRecord* page = GraphicCreatePage(1, c.format);
        GraphicSetFormatRects(page, 0, 0, c.format);
        page->res = c.res;
        GfxRect box{1, 1, 1, 1};
        float s = PDFPageBox(box, page);
        EXPECT_FLOAT_EQ(s, 72.0f / c.res) << c.format;
        EXPECT_EQ(box.x, 0);
        EXPECT_EQ(box.y, 0);
        EXPECT_NEAR(box.w, page->page.w * 72.0 / c.res, 1e-3) << c.format;
        EXPECT_NEAR(box.h, page->page.h * 72.0 / c.res, 1e-3) << c.format;
        if (c.format & kPaperLandscape) {
            EXPECT_GT(box.w, box.h);
        }
        GraphicDispose(page);
    }
    GraphicRecord* none = GraphicCreatePage(1, kPaperA4);
    none->res = 0;
    GfxRect box{};
    EXPECT_EQ(PDFPageBox(box, none), 0.0f);
    GraphicDispose(none);
}

TEST_F(PageDocumentPdf, APageDocumentKeepsItsHyperlinkButHasNoDestinationsOrPageLinks) {
    MakePage();
    std::string pdf = temp / "Page 3.pdf";
    ASSERT_EQ(PDFWritePageDocument(pdf, g), kStatusOK);
    EXPECT_NE(Qpdf({"--check", pdf}, temp.Path()), "<failed>");
    std::string json = Qpdf({"--json", pdf}, temp.Path());
    ASSERT_NE(json, "<failed>");
    EXPECT_EQ(Count(json, "\"/Dests\""), 0u) << "no named destinations";
    EXPECT_EQ(Count(json, "\"/Dest\""), 0u) << "no links to pages or destinations";
    EXPECT_EQ(Count(json, "\"/S\": \"/URI\""), 1u) << "the hyperlink text keeps its link";
    EXPECT_NE(json.find("https://example.org/manual"), std::string::npos);

    // The page box is the page's own size, with no margin.
    PdfDoc* doc = PdfDocCreateWithFile(pdf);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(PdfDocGetPageCount(doc), 1u);
    PdfRect media = PdfPageGetBoxRect(PdfDocGetPage(doc, 1), PdfBox::Media);
    EXPECT_NEAR(media.width, g->page.w * 72.0 / g->res, 0.01);
    EXPECT_NEAR(media.height, g->page.h * 72.0 / g->res, 0.01);
    PdfDocRelease(doc);

    // A rendering to look at, kept in the build folder.
    std::string shots = std::string(TestBinaryDir()) + "/artifacts/page_documents";
    std::filesystem::create_directories(shots);
    ChildResult r = RunChild({"/usr/bin/pdftoppm", "-png", "-r", "72", "-singlefile", pdf, shots + "/page_document_pdf"},
                             {}, std::chrono::seconds(60));
    EXPECT_TRUE(r.exited && r.exitStatus == 0);

    // The same page drawn as the fullest edition's project export draws its pages: its fields do link.
    std::string project = temp / "project.pdf";
    EditionSet(Edition::Zarvo);
    GfxRect box{0, 0, 596, 842};
    GfxContext* ctx = GfxPDFContextCreateFile(project, box, PDFCreateInfo(90));
    ASSERT_NE(ctx, nullptr);
    RenderContext = ctx;
    PDFDrawPageFitted(g, box);
    bool ok = false;
    GfxPDFContextFinish(ctx, &ok);
    GfxContextRelease(ctx);
    RenderContext = nullptr;
    ASSERT_TRUE(ok);
    std::string linked = Qpdf({"--json", project}, temp.Path());
    EXPECT_GE(Count(linked, "\"/Dest\""), 3u) << "previous, next and the cross references";
    EXPECT_EQ(Count(linked, "\"/Dests\""), 1u);
}

TEST_F(PageDocumentPdf, APdfThatCannotBeWrittenIsToldWithItsName) {
    MakePage();
    AlertScript(1);
    std::string pdf = temp / "no folder/Page 3.pdf";
    EXPECT_EQ(PDFWritePageDocument(pdf, g), kStatusFileProtected);
    EXPECT_EQ(AlertScriptedLeft(), 0u);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

} // namespace
