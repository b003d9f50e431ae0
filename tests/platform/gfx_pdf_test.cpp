// PDF output contexts: pages and media boxes, document information, links and named destinations read back from
// the written file, atomic file output, and strokes that are merged for speed but must look as drawn one by one.
#include "gfx_testutil.h"

#include "platform/pdf.h"
#include "support/pdf_bytes.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Passes the document to PdfDocRelease when a DocPtr goes out of scope, so a test that leaves
// early through a failed ASSERT still releases it. The page, dictionary and array pointers taken
// from a document in these tests are not released by them.
struct DocDeleter {
    void operator()(PdfDoc* doc) const { PdfDocRelease(doc); }
};
using DocPtr = std::unique_ptr<PdfDoc, DocDeleter>;

// Builds the document from the vector's pointer and length. In each test that calls it the vector
// is declared before the returned DocPtr, so the bytes outlive the document. The pointer may be
// null, which is why callers assert on it first.
DocPtr OpenPDF(const std::vector<uint8_t>& bytes) {
    return DocPtr(PdfDocCreateWithData(bytes.data(), bytes.size()));
}

// Gives one number per array entry. The getter's result is not checked and v starts at 0 for each
// entry, so the length of the result still matches the array. A null array gives an empty vector,
// which ExpectNumbers then reports as a wrong size.
std::vector<double> Numbers(PdfArray* array) {
    std::vector<double> out;
    for (size_t i = 0; array && i < PdfArrayGetCount(array); ++i) {
        double v = 0;
        PdfArrayGetNumber(array, i, &v);
        out.push_back(v);
    }
    return out;
}

// A link as read from a page's annotations. A web link fills url and a link to a named place fills
// destination; the string that has no entry in the annotation stays empty.
struct FoundLink {
    std::vector<double> rect; // x1 y1 x2 y2 relative to the page's lower left
    std::string url, destination;
};

// Page numbers count from 1. A page that cannot be got and a page without annotations both give an
// empty list, so a test that expects no links has to check the page count as well.
std::vector<FoundLink> LinksOfPage(PdfDoc* doc, size_t pageNumber) {
    std::vector<FoundLink> links;
    PdfPage* page = PdfDocGetPage(doc, pageNumber);
    if (!page) return links;
    PdfRect box = PdfPageGetBoxRect(page, PdfBox::Media);
    PdfArray* annots = nullptr;
    if (!PdfDictGetArray(PdfTestPageDict(doc, pageNumber), "Annots", &annots)) return links;
    for (size_t i = 0; i < PdfArrayGetCount(annots); ++i) {
        PdfDict* annot = nullptr;
        if (!PdfArrayGetDictionary(annots, i, &annot)) continue;
        FoundLink link;
        PdfArray* rect = nullptr;
        PdfDictGetArray(annot, "Rect", &rect);
        link.rect = Numbers(rect);
        // Even entries of Rect are x values and odd ones y values, so each loses the matching part
        // of the media box origin. With an origin of (100, 50), the corners 110 60 120 70 become
        // 10 10 20 20, and the tests need not know where the writer put the box.
        for (size_t k = 0; k < link.rect.size(); ++k)
            link.rect[k] -= k % 2 == 0 ? box.x : box.y;
        PdfDict* action = nullptr;
        // A web address sits in the annotation's action dictionary, while a named destination
        // stands in the annotation itself.
        if (PdfDictGetDictionary(annot, "A", &action)) PdfDictGetString(action, "URI", &link.url);
        PdfDictGetString(annot, "Dest", &link.destination);
        links.push_back(link);
    }
    return links;
}

// How often an operator stands as a word of its own in content stream data.
int CountOperator(const std::vector<uint8_t>& data, std::string_view op) {
    int count = 0;
    std::string word;
    for (size_t i = 0; i <= data.size(); ++i) {
        // The loop runs one step past the data and reads a blank there, so that a word ending with
        // the last byte is still compared and counted.
        char c = i < data.size() ? char(data[i]) : ' ';
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            if (word == op) ++count;
            word.clear();
        } else {
            word += c;
        }
    }
    return count;
}

void ExpectNumbers(const std::vector<double>& actual, const std::vector<double>& expected) {
    // The sizes must agree before the loop indexes both vectors. An ASSERT here leaves only this
    // helper, so the calling test carries on with its next check.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 0.01) << i;
}

} // namespace

TEST(GfxPDF, LinksAndDestinationsAreFoundAgainInTheDocument) {
    GfxContext* ctx = GfxPDFContextCreateData({0, 0, 200, 100}, {});
    ASSERT_TRUE(ctx);
    // Page 1 has nothing drawn on it but its links; the transform does not move them.
    GfxPDFBeginPage(ctx);
    GfxTranslateCTM(ctx, 30, 30);
    // The rect is given as origin and size but comes back as two corners: 10 + 30 = 40 and 20 + 40
    // = 60. The address holds parentheses, which delimit strings in PDF and must survive the round
    // trip.
    GfxPDFSetURLForRect(ctx, "https://example.com/a?b='c'&d=(e)", {10, 20, 30, 40});
    // The link names a destination that does not exist yet; it is added on the next page, so
    // forward references must work.
    GfxPDFSetDestinationForRect(ctx, "page 2 target", {50, 10, 20, 20});
    GfxPDFEndPage(ctx);
    // Page 2 with a media box whose origin is not at zero.
    GfxRect second{100, 50, 300, 400};
    GfxPDFBeginPage(ctx, &second);
    GfxSetFillColor(ctx, {1, 0, 0, 1});
    GfxFillRect(ctx, {110, 60, 50, 50});
    GfxPDFAddDestinationAtPoint(ctx, "page 2 target", {130, 400});
    GfxPDFAddDestinationAtPoint(ctx, "page 2 target", {0, 0}); // a name is made once
    GfxPDFAddDestinationAtPoint(ctx, "another", {140, 60});
    GfxPDFSetURLForRect(ctx, "mailto:someone@example.com", {110, 60, 10, 10});
    GfxPDFEndPage(ctx);
    bool ok = false;
    std::vector<uint8_t> bytes = GfxPDFContextFinish(ctx, &ok);
    // Released before the result is asserted, so the context is freed even when finishing failed.
    GfxContextRelease(ctx);
    ASSERT_TRUE(ok);

    DocPtr doc = OpenPDF(bytes);
    ASSERT_TRUE(doc);
    ASSERT_EQ(PdfDocGetPageCount(doc.get()), 2u);
    std::vector<FoundLink> first = LinksOfPage(doc.get(), 1);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].url, "https://example.com/a?b='c'&d=(e)");
    ExpectNumbers(first[0].rect, {10, 20, 40, 60});
    EXPECT_EQ(first[1].destination, "page 2 target");
    ExpectNumbers(first[1].rect, {50, 10, 70, 30});
    std::vector<FoundLink> secondLinks = LinksOfPage(doc.get(), 2);
    ASSERT_EQ(secondLinks.size(), 1u);
    EXPECT_EQ(secondLinks[0].url, "mailto:someone@example.com");
    ExpectNumbers(secondLinks[0].rect, {10, 10, 20, 20});

    // The catalog's destination names lead to page 2 at the given points.
    PdfDict *names = nullptr, *dests = nullptr;
    ASSERT_TRUE(PdfDictGetDictionary(PdfDocGetCatalog(doc.get()), "Names", &names));
    ASSERT_TRUE(PdfDictGetDictionary(names, "Dests", &dests));
    PdfArray* list = nullptr;
    ASSERT_TRUE(PdfDictGetArray(dests, "Names", &list));
    // The list alternates names and targets, so two names make four entries: the name of pair i is
    // at 2 * i and its target at 2 * i + 1.
    ASSERT_EQ(PdfArrayGetCount(list), 4u);
    // Coordinates relative to page 2's lower left, which is (100, 50) in drawing space: (140, 60)
    // becomes (40, 10) and (130, 400) becomes (30, 350). Had the second call for the same name
    // won, its point would be (-100, -50).
    struct Expected {
        const char* name;
        double x, y;
    } expected[] = {{"another", 40, 10}, {"page 2 target", 30, 350}}; // in byte order
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].name);
        std::string name;
        ASSERT_TRUE(PdfArrayGetString(list, 2 * i, &name));
        EXPECT_EQ(name, expected[i].name);
        PdfArray* target = nullptr;
        ASSERT_TRUE(PdfArrayGetArray(list, 2 * i + 1, &target));
        PdfDict* page = nullptr;
        // A target starts with the page it leads to. Page 2 is recognised by its media box being
        // 300 wide, since page 1 is 200 wide.
        ASSERT_TRUE(PdfArrayGetDictionary(target, 0, &page));
        PdfArray* mediaBox = nullptr;
        ASSERT_TRUE(PdfDictGetArray(page, "MediaBox", &mediaBox));
        std::vector<double> box = Numbers(mediaBox);
        ASSERT_EQ(box.size(), 4u);
        EXPECT_NEAR(box[2] - box[0], 300, 0.01);
        std::string kind;
        ASSERT_TRUE(PdfArrayGetName(target, 1, &kind));
        EXPECT_EQ(kind, "XYZ");
        double x = 0, y = 0;
        ASSERT_TRUE(PdfArrayGetNumber(target, 2, &x));
        ASSERT_TRUE(PdfArrayGetNumber(target, 3, &y));
        EXPECT_NEAR(x - box[0], expected[i].x, 0.01);
        EXPECT_NEAR(y - box[1], expected[i].y, 0.01);
    }
    // The content survived the rewrite: the red square sits 10 points in from page 2's lower left.
    GfxTestImagePtr image(GfxTestRenderPDFPage(bytes, 2));
    ASSERT_TRUE(image);
    // Image rows count from the top while page y counts from the bottom, hence 400 minus the
    // height. The square covers 10 to 60 in both directions from the lower left, so (30, 30) is
    // inside it and (5, 5) is outside.
    EXPECT_TRUE(GfxTestNear(GfxTestImagePixel(image.get(), 30, 400 - 30), {255, 0, 0, 255}));
    EXPECT_TRUE(GfxTestNear(GfxTestImagePixel(image.get(), 5, 400 - 5), {255, 255, 255, 255}));
}

TEST(GfxPDF, PagesKeepTheirMediaBoxesAndTheDocumentItsInformation) {
    TempFolder dir;
    std::string path = dir / "info.pdf";
    // The title ends in a two-byte UTF-8 character, so the text must be carried over as more than
    // plain ASCII. The same bytes are expected in the report below.
    GfxPDFInfo info{"Schaltplan \xC3\xBC", "An Author", "A Subject", "A Creator", "one two"};
    GfxContext* ctx = GfxPDFContextCreateFile(path, {0, 0, 595, 842}, info);
    ASSERT_TRUE(ctx);
    const GfxRect boxes[] = {{0, 0, 595, 842}, {0, 0, 842, 595}, {0, 0, 100, 50}};
    for (const GfxRect& box : boxes) {
        GfxPDFBeginPage(ctx, &box);
        GfxFillRect(ctx, {0, 0, 10, 10});
        GfxPDFEndPage(ctx);
    }
    // Nothing reaches the file's name before the document is finished.
    EXPECT_FALSE(std::filesystem::exists(path));
    bool ok = false;
    GfxPDFContextFinish(ctx, &ok);
    GfxContextRelease(ctx);
    ASSERT_TRUE(ok);
    // Exactly one entry may remain in the folder. Opening the document from its path next shows
    // that this entry is the finished PDF.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1); // no temporary left over

    DocPtr doc(PdfDocCreateWithFile(path));
    ASSERT_TRUE(doc);
    ASSERT_EQ(PdfDocGetPageCount(doc.get()), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Pages count from 1 and the array from 0. The second and third boxes differ from the one
        // given when the context was created, so a page that ignored its own box would fail here.
        PdfRect box = PdfPageGetBoxRect(PdfDocGetPage(doc.get(), i + 1), PdfBox::Media);
        EXPECT_NEAR(box.width, boxes[i].w, 0.01) << i;
        EXPECT_NEAR(box.height, boxes[i].h, 0.01) << i;
    }
    std::string report;
    // Needs the pdfinfo program on the machine that runs the tests. Reading the information with a
    // separate tool keeps the check independent of the PDF reader used above.
    ASSERT_EQ(GfxTestRun({"pdfinfo", path}, &report), 0);
    // The spaces are the column padding pdfinfo prints, and the newline at the end of each text
    // makes the value match to its last character.
    for (const char* line :
         {"Title:           Schaltplan \xC3\xBC\n", "Author:          An Author\n", "Subject:         A Subject\n",
          "Creator:         A Creator\n", "Keywords:        one two\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << report;
}

TEST(GfxPDF, ContextsThatCannotBeMadeAreNone) {
    TempFolder dir;
    // The missing folder has to be noticed on creation, although the file's own name is not taken
    // until the document is finished.
    EXPECT_EQ(GfxPDFContextCreateFile(dir / "missing/folder/out.pdf", {0, 0, 100, 100}, {}), nullptr);
    EXPECT_EQ(GfxPDFContextCreateData({0, 0, 0, 100}, {}), nullptr);
    // NaN compares false with everything, so a plain test for width <= 0 would let it through.
    EXPECT_EQ(GfxPDFContextCreateData({0, 0, NAN, 100}, {}), nullptr);
    EXPECT_EQ(GfxPDFContextCreateData({0, 0, -5, 100}, {}), nullptr);
}

TEST(GfxPDF, DrawingOutsideAPageLeavesNoMark) {
    GfxContext* ctx = GfxPDFContextCreateData({0, 0, 100, 100}, {});
    ASSERT_TRUE(ctx);
    GfxSetFillColor(ctx, {1, 0, 0, 1});
    GfxFillRect(ctx, {0, 0, 100, 100}); // before any page
    GfxPDFBeginPage(ctx);
    GfxPDFEndPage(ctx);
    GfxFillRect(ctx, {0, 0, 100, 100}); // between pages
    // A link set between pages has no page to belong to. It must be dropped without opening a page
    // and without landing on page 1, which the last two checks confirm.
    GfxPDFSetURLForRect(ctx, "https://example.com", {0, 0, 10, 10});
    bool ok = false;
    std::vector<uint8_t> bytes = GfxPDFContextFinish(ctx, &ok);
    GfxContextRelease(ctx);
    ASSERT_TRUE(ok);
    GfxTestImagePtr image(GfxTestRenderPDFPage(bytes));
    ASSERT_TRUE(image);
    EXPECT_TRUE(GfxTestNear(GfxTestImagePixel(image.get(), 50, 50), {255, 255, 255, 255}));
    DocPtr doc = OpenPDF(bytes);
    ASSERT_TRUE(doc);
    EXPECT_EQ(PdfDocGetPageCount(doc.get()), 1u);
    EXPECT_TRUE(LinksOfPage(doc.get(), 1).empty());
}

TEST(GfxPDF, ThousandsOfSeparateStrokesBecomeFewStrokeOperationsAndLookTheSame) {
    // 5000 short segments, each stroked on its own, as a page of wiring is drawn object by object.
    auto draw = [](GfxContext* ctx) {
        GfxSetLineWidth(ctx, 1);
        GfxSetStrokeColor(ctx, {0, 0, 0, 1});
        for (int i = 0; i < 5000; ++i) {
            // Integer division lays the segments out in 50 rows of 100. The starts run from x = 10
            // to 505 and y = 10 to 500, and with the added 3 and 6 the last segment ends at (508,
            // 506), still inside the 520-unit page.
            double x = 10 + (i % 100) * 5, y = 10 + (i / 100) * 10;
            GfxSetStrokeColor(ctx, {0, 0, 0, 1}); // set again for every object, unchanged
            GfxMoveToPoint(ctx, x, y);
            GfxAddLineToPoint(ctx, x + 3, y + 6);
            GfxStrokePath(ctx);
        }
    };
    GfxContext* ctx = GfxPDFContextCreateData({0, 0, 520, 520}, {});
    ASSERT_TRUE(ctx);
    GfxPDFBeginPage(ctx);
    draw(ctx);
    GfxPDFEndPage(ctx);
    bool ok = false;
    std::vector<uint8_t> bytes = GfxPDFContextFinish(ctx, &ok);
    GfxContextRelease(ctx);
    ASSERT_TRUE(ok);

    // They reach the page as a few stroke operations, not as 5000.
    DocPtr doc = OpenPDF(bytes);
    ASSERT_TRUE(doc);
    PdfContent* content = PdfContentCreateWithPage(PdfDocGetPage(doc.get(), 1));
    std::vector<uint8_t> operators;
    ASSERT_TRUE(PdfContentCopyData(content, &operators));
    PdfContentRelease(content);
    // S is PDF's stroke operator. The bound leaves room for the segments to be written in several
    // batches, while one operation per segment would count 5000.
    EXPECT_LT(CountOperator(operators, "S"), 10);

    GfxTestImagePtr fromPDF(GfxTestRenderPDFPage(bytes));
    GfxTestImagePtr reference = GfxTestSnapshot(GfxTestKind::Bitmap, 520, 520, draw);
    ASSERT_TRUE(fromPDF && reference);
    // The page and the bitmap come from different renderers, so edges may differ a little. The
    // limit is half a percent of the pixels: 270400 / 200 = 1352.
    EXPECT_LT(GfxTestCountDifferentPixels(fromPDF.get(), reference.get(), 100), 520 * 520 / 200);
    // A segment's middle is inked, the space between segments is not.
    EXPECT_TRUE(GfxTestNear(GfxTestImagePixel(fromPDF.get(), 11, 507), {0, 0, 0, 255}, 160));
    EXPECT_TRUE(GfxTestNear(GfxTestImagePixel(fromPDF.get(), 11, 502), {255, 255, 255, 255}, 20));
}

TEST(GfxPDF, StrokesKeepTheStateTheyWereMadeIn) {
    // Each scene strokes several times with something changed in between; the PDF must show what a bitmap shows.
    struct Scene {
        const char* name;
        std::function<void(GfxContext*)> draw;
    };
    // Only adds to the current path. Stroking is left to the scene, which can then change the
    // state between building a path and stroking it.
    auto line = [](GfxContext* ctx, double x0, double y0, double x1, double y1) {
        GfxMoveToPoint(ctx, x0, y0);
        GfxAddLineToPoint(ctx, x1, y1);
    };
    const Scene scenes[] = {
        {"colour changes",
         [&](GfxContext* ctx) {
             GfxSetLineWidth(ctx, 8);
             for (int i = 0; i < 6; ++i) {
                 // Odd lines are red and even ones blue. Strokes merged across a colour change
                 // would all come out in one colour.
                 GfxSetStrokeColor(ctx, i % 2 ? GfxColor{1, 0, 0, 1} : GfxColor{0, 0, 1, 1});
                 line(ctx, 10, 20 + i * 25, 190, 20 + i * 25);
                 GfxStrokePath(ctx);
             }
         }},
        {"width inside save and restore",
         [&](GfxContext* ctx) {
             GfxSetLineWidth(ctx, 4);
             line(ctx, 10, 20, 190, 20);
             GfxStrokePath(ctx);
             GfxSaveGState(ctx);
             GfxSetLineWidth(ctx, 16);
             line(ctx, 10, 80, 190, 80);
             GfxStrokePath(ctx);
             GfxRestoreGState(ctx);
             line(ctx, 10, 150, 190, 150);
             GfxStrokePath(ctx);
         }},
        {"transform between strokes",
         [&](GfxContext* ctx) {
             GfxSetLineWidth(ctx, 6);
             line(ctx, 10, 20, 90, 20);
             GfxStrokePath(ctx);
             // The second line lands at (100, 100) to (180, 100). Scaling y by 2 also thickens a
             // horizontal line, from 6 to 12 units, so this stroke cannot share an operation with
             // the first one.
             GfxTranslateCTM(ctx, 100, 100);
             GfxScaleCTM(ctx, 1, 2);
             line(ctx, 0, 0, 80, 0);
             GfxStrokePath(ctx);
         }},
        {"clip between strokes",
         [&](GfxContext* ctx) {
             GfxSetLineWidth(ctx, 10);
             line(ctx, 10, 30, 190, 30);
             GfxStrokePath(ctx);
             // The clip concerns only what follows: the first line keeps its full length up to x =
             // 190, the second ends at x = 100.
             GfxClipToRect(ctx, {0, 0, 100, 200});
             line(ctx, 10, 120, 190, 120);
             GfxStrokePath(ctx);
         }},
        {"fill over an earlier stroke",
         [&](GfxContext* ctx) {
             GfxSetLineWidth(ctx, 20);
             line(ctx, 10, 100, 190, 100);
             GfxStrokePath(ctx);
             GfxSetFillColor(ctx, {0, 1, 0, 1});
             // The rectangle must hide the middle of the horizontal line and lie beneath the
             // vertical one. A first stroke held back beyond this fill would show on top of it.
             GfxFillRect(ctx, {80, 60, 40, 80});
             line(ctx, 100, 10, 100, 190);
             GfxStrokePath(ctx);
         }},
        {"path begun before a change of colour",
         [&](GfxContext* ctx) {
             GfxSetLineWidth(ctx, 8);
             line(ctx, 10, 40, 190, 40);
             GfxStrokePath(ctx);
             line(ctx, 10, 140, 190, 140); // built while the first stroke may still wait
             GfxSetStrokeColor(ctx, {1, 0, 0, 1});
             GfxStrokePath(ctx);
         }},
        {"dash and translucent strokes",
         [&](GfxContext* ctx) {
             GfxSetLineWidth(ctx, 10);
             const double dash[] = {20, 10};
             GfxSetLineDash(ctx, 0, dash);
             line(ctx, 10, 30, 190, 30);
             GfxStrokePath(ctx);
             GfxSetLineDash(ctx, 0, {});
             // The two half-transparent lines cross in a 10 by 10 square, where two layers of blue
             // are stronger than one. Stroked together as one path, the crossing would be painted
             // only once.
             GfxSetStrokeColor(ctx, {0, 0, 1, 0.5});
             line(ctx, 10, 100, 190, 100);
             GfxStrokePath(ctx);
             line(ctx, 100, 10, 100, 190);
             GfxStrokePath(ctx);
         }},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        GfxTestImagePtr fromPDF = GfxTestSnapshot(GfxTestKind::PDF, 200, 200, scene.draw);
        GfxTestImagePtr reference = GfxTestSnapshot(GfxTestKind::Bitmap, 200, 200, scene.draw);
        ASSERT_TRUE(fromPDF && reference);
        EXPECT_LT(GfxTestCountDifferentPixels(fromPDF.get(), reference.get(), 64), 200);
    }
}

TEST(GfxPDF, CompressedPicturesAreEmbeddedAsTheyCame) {
    constexpr GfxRGBA8 red{255, 0, 0, 255}, blue{0, 0, 255, 255}, dark{40, 40, 40, 255}, light{220, 220, 220, 255};
    // The expected format is that of the image stream read back from the PDF. For the encoded
    // formats the stream must equal the fixture file byte for byte; for Raw only the format and
    // the rendered colours are compared.
    struct Case {
        const char* file;
        PdfDataFormat format;
        GfxRGBA8 left, right; // colours of the picture's upper left and upper right
    } cases[] = {
        {"red_blue_16x8_150dpi.jpg", PdfDataFormat::JpegEncoded, red, blue},
        {"gray_halves_16x8.jpg", PdfDataFormat::JpegEncoded, dark, light},
        {"red_blue_8x4.jp2", PdfDataFormat::Jpeg2000, red, blue},
        {"cmyk_red_blue_8x8.jpg", PdfDataFormat::Raw, red, blue}, // its inverted inks go as pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> encoded = GfxTestReadFile(std::string(TestFixturesDir()) + "/" + c.file);
        GfxTestImagePtr picture(GfxImageCreateWithData(encoded));
        ASSERT_TRUE(picture);
        GfxContext* ctx = GfxPDFContextCreateData({0, 0, 100, 100}, {});
        GfxPDFBeginPage(ctx);
        GfxDrawImage(ctx, {10, 10, 80, 40}, picture.get());
        GfxPDFEndPage(ctx);
        bool ok = false;
        std::vector<uint8_t> bytes = GfxPDFContextFinish(ctx, &ok);
        GfxContextRelease(ctx);
        ASSERT_TRUE(ok);
        DocPtr doc = OpenPDF(bytes);
        ASSERT_TRUE(doc);
        PdfContent* content = PdfContentCreateWithPage(PdfDocGetPage(doc.get(), 1));
        PdfDict* xobjects = nullptr;
        ASSERT_TRUE(PdfDictGetDictionary(PdfContentGetResources(content), "XObject", &xobjects));
        // The picture is the one image among the page's objects (cairo may wrap it in a form).
        bool found = false;
        // Calls itself through its own name, which is why it is a std::function captured by
        // reference. A failed ASSERT inside leaves only the current call; found then stays false
        // unless an image was already seen.
        std::function<void(PdfDict*)> visit = [&](PdfDict* dict) {
            for (const std::string& key : PdfDictGetKeys(dict)) {
                PdfStream* stream = nullptr;
                if (!PdfDictGetStream(dict, key, &stream)) continue;
                std::string subtype;
                PdfDictGetName(PdfStreamGetDictionary(stream), "Subtype", &subtype);
                if (subtype == "Image") {
                    std::vector<uint8_t> data;
                    PdfDataFormat format = PdfDataFormat::Raw;
                    ASSERT_TRUE(PdfStreamCopyData(stream, &data, &format));
                    EXPECT_EQ(format, c.format);
                    if (c.format != PdfDataFormat::Raw) {
                        EXPECT_EQ(data, encoded);
                    }
                    found = true;
                } else {
                    PdfDict *resources = nullptr, *inner = nullptr;
                    if (PdfDictGetDictionary(PdfStreamGetDictionary(stream), "Resources", &resources) &&
                        PdfDictGetDictionary(resources, "XObject", &inner))
                        visit(inner);
                }
            }
        };
        visit(xobjects);
        PdfContentRelease(content);
        EXPECT_TRUE(found);
        // And it shows upright with its own colours: the rect covers rows 50..90 of the page.
        GfxTestImagePtr page(GfxTestRenderPDFPage(bytes));
        ASSERT_TRUE(page);
        // The rect spans columns 10 to 90, and row 60 is a quarter of the way down it. Columns 20
        // and 80 fall in the left and right halves, so a picture that is mirrored or turned by 180
        // degrees swaps the two colours.
        EXPECT_TRUE(GfxTestNear(GfxTestImagePixel(page.get(), 20, 60), c.left, 30))
            << GfxTestDescribe(GfxTestImagePixel(page.get(), 20, 60));
        EXPECT_TRUE(GfxTestNear(GfxTestImagePixel(page.get(), 80, 60), c.right, 30))
            << GfxTestDescribe(GfxTestImagePixel(page.get(), 80, 60));
    }
}
