// PDF pages are drawn first in a process of their own, under limits of processor time, memory and stack: a page
// whose drawing crashes, passes a limit or hangs there is refused in the program, which goes on; the verdict is kept
// for the bytes for the rest of the run.
#include "gfx_testutil.h"
#include "platform/gfx.h"
#include "platform/pdf.h"
#include "support/hostile_pdfs.h"
#include "support/pdf_bytes.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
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

} // namespace

// Every hostile file is refused wherever it is drawn, each within two seconds of processor time and 512 MB, and an
// ordinary page drawn after it still draws: the process that drew them is still here.
TEST(PdfTrial, HostilePagesAreRefusedWithinTheLimitsAndTheProgramGoesOn) {
    // The chain of Type3 fonts costs this renderer little: its verdict may go either way, as long as the program
    // lives through it.
    const std::vector<std::string> mayPass = {"type3-chain"};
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
        bool mayDraw = std::find(mayPass.begin(), mayPass.end(), hostile.kind) != mayPass.end();
        EXPECT_TRUE(mayDraw || !within) << "refused";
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
// drawn for) is ended by the clock, and refused.
TEST(PdfTrial, ATrialThatHangsIsEndedByTheClock) {
    DocPtr doc = Open(HostileType3Recursion() + "% hangs\n");
    ASSERT_TRUE(doc);
    EXPECT_FALSE(PdfPageWithinDrawLimits(PdfDocGetPage(doc.get(), 1)));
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
        DocPtr doc = Open(HostileType3Chain() + "% released first\n");
        ASSERT_TRUE(doc);
        PdfPageDraw(pdf, PdfDocGetPage(doc.get(), 1));
    }
    GfxPDFEndPage(pdf);
    bool written = false;
    std::vector<uint8_t> out = GfxPDFContextFinish(pdf, &written);
    GfxContextRelease(pdf);
    EXPECT_TRUE(written);
    EXPECT_FALSE(out.empty());
}
