// Clipped hatches: with the conversion asked for, a clip followed by parallel strokes in one group becomes one
// object whose fill is the pattern the strokes draw; without it the strokes come in as lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/object_store.h"
#include "core/page_format.h"
#include "exchange/pdf_hatches.h"
#include "exchange/pdf_interpreter.h"
#include "pdf_testutil.h"
#include "platform/pdf.h"
#include "support/graphic_handle.h"

namespace {

ContentRun RunHatch(const std::string& content, bool convert, const std::string& resources = "",
                    const std::vector<std::string>& extra = {}) {
    GraphicHandle g = NewTestPage(1, 0);
    ContentRun run;
    TestPdfPage page;
    page.content = content;
    page.resources = resources;
    PdfDoc* doc = OpenTestPdf(MakeTestPdf({page}, extra));
    if (!doc) return run;
    PDFImportState state;
    state.page = PdfDocGetPage(doc, 1);
    state.mediaBox = {0, 0, 612, 792};
    state.unitScale = 1.4111111f;
    auto work = std::make_unique<PdfImportWork>();
    work->clipHatch = convert;
    PDFBeginPage(g.get(), state, *work);
    PdfDocRelease(doc);
    run.objects = ObjectsOf(g.get());
    run.skipped = work->skipped;
    return run;
}

// Strokes of n lines from (x0, y0) to (x1, y1), each moved by (sx, sy) from the one before.
std::string Lines(int n, float x0, float y0, float x1, float y1, float sx, float sy) {
    std::string s;
    for (int k = 0; k < n; ++k)
        s += std::to_string(x0 + k * sx) + " " + std::to_string(y0 + k * sy) + " m " + std::to_string(x1 + k * sx) +
             " " + std::to_string(y1 + k * sy) + " l S ";
    return s;
}

std::vector<uint8_t> PatternOf(uint16_t fillKind) {
    uint8_t entry[8] = {};
    if (fillKind < kFillPattern || PatternGet(entry, fillKind - kFillPattern) == 0) return {};
    return std::vector<uint8_t>(entry, entry + 8);
}

TEST(PdfHatches, StrokesInAClippedGroupBecomeTheClipsHatch) {
    struct Case {
        const char* what;
        std::string strokes;
        std::vector<uint8_t> pattern;
    } cases[] = {
        {"horizontal lines 5 apart", Lines(10, 0, 0, 100, 0, 0, 5), {0, 10, 0, 0, 0, 0, 0, 0}},
        // Lines after the second find family 2 of the same direction without a spacing across: it stays open.
        {"vertical lines 4 apart", Lines(6, 0, 0, 0, 100, 4, 0), {1, 8, 0, 0, 1, 0, 0, 0}},
        {"rising diagonals", Lines(5, 0, 0, 50, 50, 6, 0), {3, 12, 0, 0, 3, 0, 0, 0}},
        {"falling diagonals", Lines(5, 0, 50, 50, 0, 6, 0), {2, 12, 0, 0, 2, 0, 0, 0}},
        {"dashed lines", "[3 2] 0 d " + Lines(4, 0, 0, 100, 0, 0, 7), {0, 14, 3, 2, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string content = "q 0 0 100 100 re W n " + c.strokes + " Q 0 0 m 10 10 l S";
        ContentRun hatched = RunHatch(content, true);
        ASSERT_EQ(hatched.objects.size(), 2u);
        EXPECT_EQ(hatched.objects[0].kind, kKindRect);
        EXPECT_EQ(PatternOf(hatched.objects[0].fillKind), c.pattern);
        // After the group the content is read as before.
        EXPECT_EQ(hatched.objects[1].kind, kKindLine);
        // Without the conversion: the strokes as lines, no clip object.
        ContentRun plain = RunHatch(content, false);
        EXPECT_GT(plain.objects.size(), 2u);
        for (const MadeObject& o : plain.objects)
            EXPECT_NE(o.kind, kKindRect);
    }
    // A second family of another direction closes family 2 with its direction.
    ContentRun two =
        RunHatch("q 0 0 100 100 re W n " + Lines(3, 0, 0, 100, 0, 0, 5) + Lines(3, 0, 0, 0, 100, 9, 0) + " Q", true);
    ASSERT_EQ(two.objects.size(), 1u);
    std::vector<uint8_t> pattern = PatternOf(two.objects[0].fillKind);
    ASSERT_EQ(pattern.size(), 8u);
    EXPECT_EQ(pattern[0], 0);
    EXPECT_EQ(pattern[1], 10);
    EXPECT_EQ(pattern[4], 1);
    EXPECT_NE(pattern[5], 0);
}

TEST(PdfHatches, TheStrokeColourFillsAndEverythingElseInTheGroupIsDropped) {
    std::string content =
        "q 0 0 100 100 re W n 0.5 G BT /F1 12 Tf (text) Tj ET 0 0 50 50 re f " + Lines(3, 0, 0, 100, 0, 0, 5) + " Q";
    ContentRun r = RunHatch(content, true);
    ASSERT_EQ(r.objects.size(), 1u);
    EXPECT_EQ(r.objects[0].fillColor & 0xFFFFFF, 0x7F7F7Fu);
    // A clip without strokes: no fill.
    r = RunHatch("q 0 0 100 100 re W n Q", true);
    ASSERT_EQ(r.objects.size(), 1u);
    EXPECT_EQ(r.objects[0].fillKind, 0);
}

TEST(PdfHatches, AClipThatOnlyFramesAShadingShowsItsGradient) {
    const std::string resources = "/Shading << /Sh1 100 0 R >>";
    const std::vector<std::string> shading{
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 2 /C0 [1 0 0] "
        "/C1 [0 0 1] /N 1 >> >>"};
    struct Case {
        const char* what;
        std::string content;
        bool convert;
        size_t objects;
        uint16_t fillKind;
    } cases[] = {
        {"the shading alone", "q 0 0 100 100 re W n /Sh1 sh Q", true, 1, 8192},
        {"in a group inside the clipped one", "q 0 0 100 100 re W n q 1 0 0 1 5 5 cm /Sh1 sh Q Q", true, 1, 8192},
        {"a shading the resources lack leaves no fill", "q 0 0 100 100 re W n /Sh9 sh Q", true, 1, 0},
        {"without the conversion nothing is made", "q 0 0 100 100 re W n /Sh1 sh Q", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContentRun r = RunHatch(c.content, c.convert, resources, shading);
        ASSERT_EQ(r.objects.size(), c.objects);
        if (c.objects == 0) continue;
        EXPECT_EQ(r.objects[0].kind, kKindRect);
        EXPECT_EQ(r.objects[0].fillKind, c.fillKind);
        if (c.fillKind) {
            EXPECT_EQ(r.objects[0].fillColor & 0xFFFFFF, 0xF0000Fu);
        }
    }
    // Strokes in the same group make the hatch, which wins over the shading.
    ContentRun both =
        RunHatch("q 0 0 100 100 re W n /Sh1 sh " + Lines(4, 0, 0, 100, 0, 0, 5) + " Q", true, resources, shading);
    ASSERT_EQ(both.objects.size(), 1u);
    EXPECT_EQ(PatternOf(both.objects[0].fillKind).size(), 8u);
}

TEST(PdfHatches, AClipThatMakesNoObjectLeavesEarlierObjectsAlone) {
    ContentRun r = RunHatch("0 0 10 10 re f q 5 5 m W n " + Lines(4, 0, 0, 100, 0, 0, 5) + " Q", true);
    ASSERT_EQ(r.objects.size(), 1u);
    EXPECT_LT(r.objects[0].fillKind, kFillPattern);
}

TEST(PdfHatches, UnclosedAndDeeplyNestedGroupsEndWithTheirData) {
    std::string deep = "q 0 0 100 100 re W n ";
    for (int k = 0; k < 200; ++k)
        deep += "q 0 0 m 1 0 l S ";
    ContentRun r = RunHatch(deep, true);
    EXPECT_EQ(r.objects.size(), 1u);
}

} // namespace
