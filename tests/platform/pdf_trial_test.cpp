// PDF pages are drawn first in a process of their own, under limits of processor time, memory and stack: a page
// whose drawing crashes, passes a limit or hangs there is refused in the program, which goes on; the verdict is kept
// for the bytes for the rest of the run.
#include "gfx_testutil.h"
#include "platform/gfx.h"
#include "platform/pdf.h"
#include "platform/pdf_internal.h"
#include "platform/pdf_trial_limits.h"
#include "support/hostile_pdfs.h"
#include "support/pdf_bytes.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// Processor time of the ended child processes so far, in seconds, and the most memory one of them held.
struct ChildCost {
    double seconds = 0;
    long maxResidentKB = 0;
};

ChildCost ChildrenSoFar() {
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return {double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
            usage.ru_maxrss};
}

constexpr GfxRGBA8 kRed{255, 0, 0, 255};

// A page showing the glyph "a" of a Type3 font (object 5) at 50 points from (20, 20), with `pageResources` besides
// the font; the glyph's procedure is object 6, the font's resources `fontResources` (none when empty), and `more`
// the objects from 7 on.
std::string Type3Page(const std::string& pageResources, const std::string& fontResources, const std::string& glyph,
                      const std::vector<std::string>& more,
                      const std::string& content = "BT /F 50 Tf 20 20 Td (a) Tj ET") {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Font << /F 5 0 R >> " + pageResources +
            " >> /Contents 4 0 R >>",
        PdfTestStream("", content),
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [1 0 0 1 0 0] /CharProcs << /a 6 0 R >> "
        "/Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths [1]" +
            (fontResources.empty() ? std::string() : " /Resources " + fontResources) + " >>",
        PdfTestStream("", glyph),
    };
    objects.insert(objects.end(), more.begin(), more.end());
    return PdfTestMake(objects);
}

constexpr const char* kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

std::string Form(const std::string& resources, const std::string& content) {
    return PdfTestStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources " + resources, content);
}

} // namespace

// Every hostile file is refused wherever it is drawn, each within two seconds of processor time and 512 MB, and an
// ordinary page drawn after it still draws: the process that drew them is still here.
TEST(PdfTrial, HostilePagesAreRefusedWithinTheLimitsAndTheProgramGoesOn) {
    for (const HostilePdf& hostile : HostilePdfs()) {
        SCOPED_TRACE(hostile.kind);
        DocPtr doc = Open(hostile.bytes);
        ASSERT_TRUE(doc);
        PdfPage* page = PdfDocGetPage(doc.get(), 1);
        ASSERT_TRUE(page);
        ChildCost before = ChildrenSoFar();
        bool within = PdfPageWithinDrawLimits(page);
        ChildCost after = ChildrenSoFar();
        EXPECT_LE(after.seconds - before.seconds, 2.0) << "processor time of the trial";
        // The children's peak is the largest of every child this process has waited for: it tells the trial's own
        // only when the trial raised it (a test run before may have started a larger program).
        if (after.maxResidentKB > before.maxResidentKB) {
            EXPECT_LE(after.maxResidentKB, 512 * 1024) << "memory of the trial";
        }
        EXPECT_FALSE(within) << "refused";
        for (GfxTestKind kind : {GfxTestKind::Bitmap, GfxTestKind::PDF}) {
            bool drawn = false;
            GfxTestSnapshot(kind, 100, 100, [&](GfxContext* ctx) { drawn = PdfPageDraw(ctx, page); });
            EXPECT_EQ(drawn, within);
        }
    }
    DocPtr plain = Open(PdfTestOnePage("[0 0 100 100]", "", "1 0 0 rg 0 0 100 100 re f"));
    GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::Bitmap, 100, 100,
                                            [&](GfxContext* ctx) { PdfPageDraw(ctx, PdfDocGetPage(plain.get(), 1)); });
    ASSERT_TRUE(image);
    GfxRGBA8 pixel = GfxTestImagePixel(image.get(), 50, 50);
    EXPECT_EQ(pixel.r, kRed.r);
    EXPECT_EQ(pixel.g, kRed.g);
}

// The same bytes read again (a picture is read anew at every draw) are judged once in a run: the trial that ran out of
// processor time is not started again, while other bytes are tried afresh.
TEST(PdfTrial, AVerdictIsKeptByTheBytesAndThePage) {
    // As written, and damaged (its cross-reference table cut off), which this reader mends and the renderer then gets
    // as written out again from what was read: the same bytes at every reading.
    const std::string written = HostileSoftMaskNestedForms();
    const std::string damaged = written.substr(0, written.rfind("xref")) + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
    for (const std::string& hostile : {written, damaged}) {
        ChildCost start = ChildrenSoFar();
        {
            DocPtr doc = Open(hostile);
            ASSERT_TRUE(doc);
            EXPECT_FALSE(PdfPageWithinDrawLimits(PdfDocGetPage(doc.get(), 1)));
        }
        ChildCost first = ChildrenSoFar();
        for (int again = 0; again < 3; ++again) {
            DocPtr doc = Open(hostile);
            EXPECT_FALSE(PdfPageWithinDrawLimits(PdfDocGetPage(doc.get(), 1)));
            GfxContext* ctx = GfxBitmapContextCreate(20, 20);
            EXPECT_FALSE(PdfPageDraw(ctx, PdfDocGetPage(doc.get(), 1)));
            GfxContextRelease(ctx);
        }
        ChildCost later = ChildrenSoFar();
        // A first trial runs until its processor time is used up (unless an earlier test of this run judged the
        // file).
        if (first.seconds - start.seconds > 0.5) {
            EXPECT_LT(later.seconds - first.seconds, 0.3) << "not tried again";
        }
        // One byte more is other bytes: tried afresh, and refused again.
        DocPtr other = Open(hostile + "\n");
        EXPECT_FALSE(PdfPageWithinDrawLimits(PdfDocGetPage(other.get(), 1)));
    }
}

// A page whose drawing waits for ever instead of working (a Type3 glyph showing itself waits on the font it is being
// drawn for) is refused; tried all the same, its trial is ended by the clock.
TEST(PdfTrial, ATrialThatHangsIsEndedByTheClock) {
    const std::string bytes = HostileType3Recursion() + "% hangs\n";
    DocPtr doc = Open(bytes);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(PdfPageWithinDrawLimits(PdfDocGetPage(doc.get(), 1)));
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(PdfTrialRun(bytes, 0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kPdfTrialWallMilliseconds + 2000));
}

// What the program wrote itself as PDF data is drawn again without a trial, and an ordinary page from outside passes
// its trial: both draw.
TEST(PdfTrial, OrdinaryPagesAndTheProgramsOwnOutputDraw) {
    GfxContext* pdf = GfxPDFContextCreateData(GfxRect{0, 0, 100, 100}, GfxPDFInfo{});
    GfxPDFBeginPage(pdf);
    GfxSetFillColor(pdf, GfxColor{1, 0, 0, 1});
    GfxFillRect(pdf, GfxRect{0, 0, 100, 100});
    GfxPDFEndPage(pdf);
    std::vector<uint8_t> own = GfxPDFContextFinish(pdf);
    GfxContextRelease(pdf);
    const std::string outside = PdfTestOnePage("[0 0 100 100]", "", "1 0 0 rg 0 0 100 100 re f % from outside");
    for (const std::string& bytes : {std::string(own.begin(), own.end()), outside}) {
        DocPtr doc = Open(bytes);
        ASSERT_TRUE(doc);
        GfxTestImagePtr image = GfxTestSnapshot(GfxTestKind::Bitmap, 100, 100, [&](GfxContext* ctx) {
            EXPECT_TRUE(PdfPageDraw(ctx, PdfDocGetPage(doc.get(), 1)));
        });
        ASSERT_TRUE(image);
        EXPECT_EQ(GfxTestImagePixel(image.get(), 50, 50).r, 255);
        EXPECT_EQ(GfxTestImagePixel(image.get(), 50, 50).g, 0);
    }
}

// PDF output writes the glyphs of Type3 fonts when it is finished, by calling back into the renderer's document they
// came from: a picture's document released right after it was drawn (as every placed picture is) must not take the
// output down with it.
TEST(PdfTrial, Type3GlyphsOutliveTheirDocumentInPdfOutput) {
    GfxContext* pdf = GfxPDFContextCreateData(GfxRect{0, 0, 100, 100}, GfxPDFInfo{});
    GfxPDFBeginPage(pdf);
    {
        DocPtr doc = Open(Type3Page("", "", "1 0 0 0 1 1 d1 0 0 1 1 re f", {}) + "% released first\n");
        ASSERT_TRUE(doc);
        ASSERT_TRUE(PdfPageWithinDrawLimits(PdfDocGetPage(doc.get(), 1)));
        PdfPageDraw(pdf, PdfDocGetPage(doc.get(), 1));
    }
    GfxPDFEndPage(pdf);
    bool written = false;
    std::vector<uint8_t> out = GfxPDFContextFinish(pdf, &written);
    GfxContextRelease(pdf);
    EXPECT_TRUE(written);
    EXPECT_FALSE(out.empty());
}

// The drawing library keeps a Type3 glyph as a recording of what its procedure drew. A glyph that shows text keeps
// the fonts of that text in its recording, and once the library's caches of fonts and glyphs are full, letting such a
// glyph go lets those fonts go while the library holds its own lock: the drawing never returns. How soon depends on
// every font the process drew before, so a page that reaches such a font, by any road, is refused before it is tried;
// Type3 glyphs that only draw are drawn.
TEST(PdfTrial, Type3GlyphsThatShowTextAreRefusedOthersDraw) {
    const std::string helvetica = "<< /Font << /H 7 0 R >> >>";
    const struct {
        const char* what;
        std::string bytes;
        bool drawn;
    } cases[] = {
        {"a square", Type3Page("", "<< >>", "1 0 0 0 1 1 d1 0 0 1 1 re f", {}), true},
        {"a square, no resources of its own", Type3Page("", "", "1 0 0 0 1 1 d1 0 0 1 1 re f", {}), true},
        {"a form drawing a square",
         Type3Page("", "<< /XObject << /X 7 0 R >> >>", "1 0 0 0 1 1 d1 /X Do", {Form("<< >>", "0 0 1 1 re f")}), true},
        {"text beside the glyph, in the page's own content",
         Type3Page("/Font << /F 5 0 R /H 7 0 R >>", "<< >>", "1 0 0 0 1 1 d1 0 0 1 1 re f", {kHelvetica},
                   "BT /F 50 Tf 20 20 Td (a) Tj /H 1 Tf (b) Tj ET"),
         true},
        {"Tj in another font", Type3Page("", helvetica, "1 0 0 0 1 1 d1 BT /H 0.5 Tf (aa) Tj ET", {kHelvetica}), false},
        {"TJ", Type3Page("", helvetica, "1 0 0 0 1 1 d1 BT /H 0.5 Tf [(a) 10 (a)] TJ ET", {kHelvetica}), false},
        {"'", Type3Page("", helvetica, "1 0 0 0 1 1 d1 BT /H 0.5 Tf 1 TL (a) ' ET", {kHelvetica}), false},
        {"\"", Type3Page("", helvetica, "1 0 0 0 1 1 d1 BT /H 0.5 Tf 0 0 (a) \" ET", {kHelvetica}), false},
        {"its own glyph", Type3Page("", "<< /Font << /F 5 0 R >> >>", "1 0 0 0 1 1 d1 BT /F 0.5 Tf (a) Tj ET", {}),
         false},
        {"with the page's fonts, having none of its own",
         Type3Page("/Font << /F 5 0 R /H 7 0 R >>", "", "1 0 0 0 1 1 d1 BT /H 0.5 Tf (a) Tj ET", {kHelvetica}), false},
        {"through a form of its own",
         Type3Page("", "<< /XObject << /X 7 0 R >> >>", "1 0 0 0 1 1 d1 /X Do",
                   {Form("<< /Font << /H 8 0 R >> >>", "BT /H 0.5 Tf (a) Tj ET"), kHelvetica}),
         false},
        {"through a form of the page's, having no resources of its own",
         Type3Page("/XObject << /X 7 0 R >>", "", "1 0 0 0 1 1 d1 /X Do",
                   {Form("<< /Font << /H 8 0 R >> >>", "BT /H 0.5 Tf (a) Tj ET"), kHelvetica}),
         false},
        {"the font used in a form the page paints",
         Type3Page("/XObject << /X 7 0 R >>", helvetica, "1 0 0 0 1 1 d1 BT /H 0.5 Tf (a) Tj ET",
                   {Form("<< /Font << /F 5 0 R >> >>", "BT /F 50 Tf 20 20 Td (a) Tj ET")}, "/X Do"),
         false},
        {"the font used in a tiling pattern",
         Type3Page("/Pattern << /P 7 0 R >>", "<< /Font << /H 8 0 R >> >>", "1 0 0 0 1 1 d1 BT /H 0.5 Tf (a) Tj ET",
                   {PdfTestStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                                  "/Resources << /Font << /F 5 0 R >> >>",
                                  "BT /F 5 Tf (a) Tj ET"),
                    kHelvetica},
                   "/Pattern cs /P scn 0 0 100 100 re f"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DocPtr doc = Open(c.bytes);
        ASSERT_TRUE(doc);
        PdfPage* page = PdfDocGetPage(doc.get(), 1);
        ASSERT_TRUE(page);
        EXPECT_EQ(PdfPageWithinDrawLimits(page), c.drawn);
        bool drew = false;
        GfxTestImagePtr image =
            GfxTestSnapshot(GfxTestKind::Bitmap, 100, 100, [&](GfxContext* ctx) { drew = PdfPageDraw(ctx, page); });
        ASSERT_TRUE(image);
        EXPECT_EQ(drew, c.drawn);
        if (c.drawn && std::string(c.what).find("square") != std::string::npos) {
            // The glyph's square covers (20, 20) to (70, 70) of the page.
            EXPECT_LT(GfxTestImagePixel(image.get(), 45, 45).r, 128) << "the glyph is drawn";
        }
    }
}

// A picture drawn at one zoom after another never stops the program, whatever its Type3 glyphs draw: each page is
// drawn at a thousand scales in a process of its own, which must end by itself.
TEST(PdfTrial, Type3GlyphsDrawnAtManyScalesNeverStopTheDrawing) {
    const std::string pages[] = {
        Type3Page("", "<< /Font << /H 7 0 R >> >>", "1 0 0 0 1 1 d1 BT /H 0.5 Tf (aa) Tj ET", {kHelvetica}),
        HostileType3Chain(),
        Type3Page("", "<< >>", "1 0 0 0 1 1 d1 0 0 1 1 re f", {}),
    };
    for (const std::string& bytes : pages) {
        DocPtr doc = Open(bytes);
        ASSERT_TRUE(doc);
        PdfPage* page = PdfDocGetPage(doc.get(), 1);
        // The verdict is taken here, so that the child draws as the program would after it.
        PdfPageWithinDrawLimits(page);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(60); // a drawing that never returns ends the child by its signal
            for (int k = 0; k < 1000; ++k) {
                GfxContext* ctx = GfxBitmapContextCreate(32, 32);
                GfxScaleCTM(ctx, 0.05f + 0.013f * float(k), 0.05f + 0.013f * float(k));
                PdfPageDraw(ctx, page);
                GfxContextRelease(ctx);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the drawing stopped";
    }
}
