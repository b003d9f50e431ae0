// The content reader and the path output: which objects a page's content makes, where, and with which line and
// fill, in page space (before placement).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/object_store.h"
#include "core/pen_state.h"
#include "exchange/pdf_interpreter.h"
#include "pdf_testutil.h"
#include "support/graphic_handle.h"
#include "support/overrides.h"

namespace {

ContentRun RunContent(const std::string& content, const std::string& resources = "",
                      const std::vector<std::string>& extra = {}) {
    GraphicHandle g = NewTestPage(1, 0);
    TestPdfPage page;
    page.content = content;
    page.resources = resources;
    return RunTestContent(g.get(), page, extra);
}

void ExpectPoint(FloatPoint p, float x, float y) {
    EXPECT_NEAR(p.x, x, 1e-4);
    EXPECT_NEAR(p.y, y, 1e-4);
}

TEST(PdfContent, GraphicsStateLevelsKeepTheirMatrix) {
    ContentRun r = RunContent("q 1 0 0 1 10 10 cm 0 0 m 100 0 l S Q 0 0 m 100 0 l S");
    ASSERT_EQ(r.objects.size(), 2u);
    ExpectPoint(r.objects[0].points[0], 10, 10);
    ExpectPoint(r.objects[0].points[1], 110, 10);
    ExpectPoint(r.objects[1].points[0], 0, 0);
}

TEST(PdfContent, UnmatchedRestoreEndsTheContentAndUnclosedSaveRunsToTheEnd) {
    EXPECT_EQ(RunContent("0 0 m 1 1 l S Q 5 5 m 9 9 l S").objects.size(), 1u);
    EXPECT_EQ(RunContent("q q 0 0 m 1 1 l S 5 5 m 9 9 l S").objects.size(), 2u);
}

TEST(PdfContent, DeepNestingIsBoundedAndBalanced) {
    // Far more levels than are kept: the surplus q and their Q are ignored together, so the content after the
    // last Q still runs at the outermost level with its matrix.
    std::string content = "1 0 0 1 5 5 cm ";
    for (int k = 0; k < 5000; ++k)
        content += "q 1 0 0 1 1 0 cm ";
    for (int k = 0; k < 5000; ++k)
        content += "Q ";
    content += "0 0 m 10 0 l S";
    ContentRun r = RunContent(content);
    ASSERT_EQ(r.objects.size(), 1u);
    ExpectPoint(r.objects[0].points[0], 5, 5);
    EXPECT_EQ(r.skipped.nesting, 5000 - (kPdfMaxNesting - 1));
}

TEST(PdfContent, PageSizedBackgroundRectangleIsDropped) {
    EXPECT_EQ(RunContent("0 0 612 792 re f").objects.size(), 0u);
    EXPECT_EQ(RunContent("0 0 612 791 re f").objects.size(), 1u);
}

TEST(PdfContent, DegeneratePiecesAreTakenOut) {
    // A line to the point just moved to leaves only the move point: nothing to paint.
    EXPECT_EQ(RunContent("10 10 m 10 10 l S").objects.size(), 0u);
    // A curve that ends where it started is removed again.
    EXPECT_EQ(RunContent("10 10 m 20 20 30 30 10 10 c S").objects.size(), 0u);
    // n discards the path; without it the path joins the next painted one.
    EXPECT_EQ(RunContent("0 0 m 50 0 l n 0 10 m 50 10 l S").objects.size(), 1u);
    ContentRun joined = RunContent("0 0 m 50 0 l 0 10 m 50 10 l S");
    ASSERT_EQ(joined.objects.size(), 2u);
    EXPECT_EQ(joined.objects[0].kind, kKindLine);
}

TEST(PdfContent, PathsBecomeLinesPolygonsRectanglesAndCurvedPaths) {
    // A line stroked with a scaled matrix: width = vertical scale x line width; no fill.
    ContentRun line = RunContent("2 0 0 3 0 0 cm 0.5 w 0 0 m 10 0 l S");
    ASSERT_EQ(line.objects.size(), 1u);
    EXPECT_EQ(line.objects[0].kind, kKindLine);
    EXPECT_FLOAT_EQ(line.objects[0].lineWidth, 1.5f);
    EXPECT_EQ(line.objects[0].fillKind, 0);

    // A closed triangle filled: one polygon of four points, filled, no line.
    ContentRun tri = RunContent("1 0 0 rg 0 0 m 10 0 l 0 10 l h f");
    ASSERT_EQ(tri.objects.size(), 1u);
    EXPECT_EQ(tri.objects[0].kind, kKindPoly);
    ASSERT_EQ(tri.objects[0].points.size(), 4u);
    ExpectPoint(tri.objects[0].points[3], 0, 0);
    EXPECT_EQ(tri.objects[0].fillKind, 1);
    EXPECT_EQ(tri.objects[0].fillColor, 0xFF0000u);
    EXPECT_EQ(tri.objects[0].lineWidth, 0);

    // Two rectangles: both with f; only the outer one with f*.
    EXPECT_EQ(RunContent("0 0 100 100 re 10 10 20 20 re f").objects.size(), 2u);
    ContentRun frame = RunContent("0 0 100 100 re 10 10 20 20 re f*");
    ASSERT_EQ(frame.objects.size(), 1u);
    EXPECT_EQ(frame.objects[0].kind, kKindRect);
    EXPECT_FLOAT_EQ(frame.objects[0].rect.w, 100);

    // A rectangle and a segment in one stroked path: a cubic path each; the rectangle keeps its four sides.
    ContentRun mixed = RunContent("20 20 m 30 20 l 0 0 10 10 re S");
    ASSERT_EQ(mixed.objects.size(), 2u);
    EXPECT_EQ(mixed.objects[0].kind, kKindPath);
    ASSERT_EQ(mixed.objects[0].points.size(), 4u);
    ExpectPoint(mixed.objects[0].points[1], 25, 20);
    ExpectPoint(mixed.objects[0].points[3], 30, 20);
    ASSERT_EQ(mixed.objects[1].points.size(), 13u);
    const float corners[][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (size_t k = 0; k < 5; ++k)
        ExpectPoint(mixed.objects[1].points[3 * k], corners[k][0], corners[k][1]);

    // A move and a close only: two points, which a curved path cannot be made of.
    EXPECT_EQ(RunContent("5 5 m h f").objects.size(), 0u);

    // A move, another move and a line: a polygon of one point, then a line.
    ContentRun two = RunContent("0 0 m 5 5 m 10 5 l S");
    ASSERT_EQ(two.objects.size(), 2u);
    EXPECT_EQ(two.objects[0].kind, kKindPoly);
    EXPECT_EQ(two.objects[0].points.size(), 1u);
    EXPECT_EQ(two.objects[1].kind, kKindLine);

    // A curve: a cubic path whose first segment carries the two control points.
    ContentRun curve = RunContent("0 0 m 10 20 30 20 40 0 c S");
    ASSERT_EQ(curve.objects.size(), 1u);
    EXPECT_EQ(curve.objects[0].kind, kKindPath);
    ASSERT_EQ(curve.objects[0].points.size(), 4u);
    ExpectPoint(curve.objects[0].points[1], 10, 20);
    ExpectPoint(curve.objects[0].points[2], 30, 20);
    ExpectPoint(curve.objects[0].points[3], 40, 0);
}

TEST(PdfContent, InnerSubpathIsFilledWhiteAsAHole) {
    ContentRun r = RunContent("0 0 1 rg 0 0 m 100 0 l 100 100 l 0 100 l h 40 40 m 60 40 l 60 60 l h f");
    ASSERT_EQ(r.objects.size(), 2u);
    EXPECT_EQ(r.objects[0].fillColor, 0x0000FFu);
    EXPECT_EQ(r.objects[1].fillColor, 0xFFFFFFu);
    // An outer subpath that lies beside the first keeps the fill colour.
    ContentRun beside = RunContent("0 0 1 rg 0 0 m 10 0 l 10 10 l h 40 40 m 60 40 l 60 60 l h f");
    ASSERT_EQ(beside.objects.size(), 2u);
    EXPECT_EQ(beside.objects[1].fillColor, 0x0000FFu);
}

TEST(PdfContent, RectanglesUnderAFlippedMatrixKeepAPositiveSize) {
    ContentRun r = RunContent("1 0 0 -1 0 792 cm 10 20 30 40 re f");
    ASSERT_EQ(r.objects.size(), 1u);
    EXPECT_FLOAT_EQ(r.objects[0].rect.x, 10);
    EXPECT_FLOAT_EQ(r.objects[0].rect.y, 792 - 60);
    EXPECT_FLOAT_EQ(r.objects[0].rect.w, 30);
    EXPECT_FLOAT_EQ(r.objects[0].rect.h, 40);
}

TEST(PdfContent, RectanglesTurnedByOtherThanRightAnglesKeepTheirShape) {
    const float c = std::cos(0.5235988f), sn = std::sin(0.5235988f);
    struct Case {
        const char* what;
        std::string matrix;
        uint8_t kind;
        std::vector<FloatPoint> corners; // the rectangle 10 20 30 40 re through the matrix
    } cases[] = {
        {"turned by 30 degrees",
         std::to_string(c) + " " + std::to_string(sn) + " " + std::to_string(-sn) + " " + std::to_string(c) +
             " 100 100",
         kKindPoly,
         {{100 + 10 * c - 20 * sn, 100 + 10 * sn + 20 * c},
          {100 + 40 * c - 20 * sn, 100 + 40 * sn + 20 * c},
          {100 + 40 * c - 60 * sn, 100 + 40 * sn + 60 * c},
          {100 + 10 * c - 60 * sn, 100 + 10 * sn + 60 * c},
          {100 + 10 * c - 20 * sn, 100 + 10 * sn + 20 * c}}},
        {"sheared", "1 0 0.5 1 0 0", kKindPoly, {{20, 20}, {50, 20}, {70, 60}, {40, 60}, {20, 20}}},
        {"turned by a right angle stays a rectangle", "0 1 -1 0 0 0", kKindRect, {{-60, 10}, {40, 30}}},
        {"scaled stays a rectangle", "2 0 0 3 0 0", kKindRect, {{20, 60}, {60, 120}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ContentRun r = RunContent(k.matrix + " cm 10 20 30 40 re f");
        ASSERT_EQ(r.objects.size(), 1u);
        EXPECT_EQ(r.objects[0].kind, k.kind);
        if (k.kind == kKindRect) {
            EXPECT_NEAR(r.objects[0].rect.x, k.corners[0].x, 1e-3);
            EXPECT_NEAR(r.objects[0].rect.y, k.corners[0].y, 1e-3);
            EXPECT_NEAR(r.objects[0].rect.w, k.corners[1].x, 1e-3);
            EXPECT_NEAR(r.objects[0].rect.h, k.corners[1].y, 1e-3);
            continue;
        }
        ASSERT_EQ(r.objects[0].points.size(), k.corners.size());
        for (size_t i = 0; i < k.corners.size(); ++i)
            ExpectPoint(r.objects[0].points[i], k.corners[i].x, k.corners[i].y);
    }
}

// The segments of a cubic path (start, then three points each) whose control points and end are one point: jumps.
std::vector<std::pair<FloatPoint, FloatPoint>> Jumps(const MadeObject& path) {
    std::vector<std::pair<FloatPoint, FloatPoint>> jumps;
    const std::vector<FloatPoint>& p = path.points;
    for (size_t i = 1; i + 2 < p.size(); i += 3) {
        bool same =
            p[i].x == p[i + 2].x && p[i].y == p[i + 2].y && p[i + 1].x == p[i + 2].x && p[i + 1].y == p[i + 2].y;
        if (same) jumps.push_back({p[i - 1], p[i + 2]});
    }
    return jumps;
}

TEST(PdfContent, SubpathsOfACurvedPathShowNoJoins) {
    // Two curved rings, the second inside the first, and a third one beside them.
    std::string rings = "0 0 m 100 0 100 100 0 100 c h 40 40 m 60 40 60 60 40 60 c h 200 0 m 250 0 250 50 200 50 c h ";
    // Stroked: one object per subpath, none with a jump.
    ContentRun stroked = RunContent(rings + "S");
    ASSERT_EQ(stroked.objects.size(), 3u);
    for (const MadeObject& o : stroked.objects) {
        EXPECT_EQ(o.kind, kKindPath);
        EXPECT_TRUE(Jumps(o).empty());
        EXPECT_GT(o.lineWidth, 0);
    }
    ExpectPoint(stroked.objects[1].points[0], 40, 40);
    // Filled: one object, and every jump out from the first point goes back to it along the same way.
    ContentRun filled = RunContent(rings + "f");
    ASSERT_EQ(filled.objects.size(), 1u);
    std::vector<std::pair<FloatPoint, FloatPoint>> jumps = Jumps(filled.objects[0]);
    ASSERT_EQ(jumps.size(), 4u);
    for (size_t k = 0; k < jumps.size(); k += 2) {
        ExpectPoint(jumps[k].first, 0, 0);
        ExpectPoint(jumps[k + 1].second, 0, 0);
        ExpectPoint(jumps[k + 1].first, jumps[k].second.x, jumps[k].second.y);
    }
    ExpectPoint(jumps[0].second, 40, 40);
    ExpectPoint(jumps[2].second, 200, 0);
    // Filled and stroked: the fill without a line, then each subpath's line without a fill.
    ContentRun both = RunContent("1 0 0 rg " + rings + "B");
    ASSERT_EQ(both.objects.size(), 4u);
    EXPECT_EQ(both.objects[0].fillColor, 0xFF0000u);
    EXPECT_EQ(both.objects[0].lineWidth, 0);
    for (size_t k = 1; k < 4; ++k) {
        EXPECT_EQ(both.objects[k].fillKind, 0);
        EXPECT_GT(both.objects[k].lineWidth, 0);
    }
    // A lone move in front of a curve starts nothing: one path without a jump.
    ContentRun lone = RunContent("0 0 m 5 5 m 10 20 30 20 40 0 c S");
    ASSERT_EQ(lone.objects.size(), 1u);
    EXPECT_TRUE(Jumps(lone.objects[0]).empty());
    ExpectPoint(lone.objects[0].points[0], 5, 5);
}

TEST(PdfContent, DeviceColoursAndTransparency) {
    struct Case {
        const char* content;
        uint32_t fill, line;
    } cases[] = {
        {"0.5 g 0 0 m 9 0 l 9 9 l h B", 0x7F7F7F, 0},
        {"1 0 0 rg 0 1 0 RG 0 0 m 9 0 l 9 9 l h B", 0xFF0000, 0x00FF00},
        {"0 1 1 0 k 0 0 0 1 K 0 0 m 9 0 l 9 9 l h B", 0xFF0000, 0x000000},
        {"0.2 0.4 0.6 sc 0 0 m 9 0 l 9 9 l h B", 0x336699, 0},
        {"0.3 G 0 0 m 9 0 l 9 9 l h B", 0, 0x4C4C4C},
        {"1 2 3 4 5 sc 0 0 m 9 0 l 9 9 l h B", 0, 0},    // five operands give black
        {"2 g -1 G 0 0 m 9 0 l 9 9 l h B", 0xFFFFFF, 0}, // components beyond 0 .. 1 are held to it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        ContentRun r = RunContent(c.content);
        ASSERT_EQ(r.objects.size(), 1u);
        EXPECT_EQ(r.objects[0].fillColor, c.fill);
        EXPECT_EQ(r.objects[0].lineColor, c.line);
    }
}

TEST(PdfContent, GraphicsStateDictionarySetsTheFillTransparency) {
    std::string resources = "/ExtGState << /GS1 << /ca 0.5 >> /GS2 << /CA 0.2 >> >>";
    ContentRun once = RunContent("1 0 0 rg /GS1 gs 0 0 10 10 re f", resources);
    ASSERT_EQ(once.objects.size(), 1u);
    EXPECT_EQ(once.objects[0].fillColor, 0x7FFF0000u);
    // A second dictionary of the same transparency keeps it: the transparency is set, not added up.
    ContentRun twice = RunContent("1 0 0 rg /GS1 gs /GS1 gs 0 0 10 10 re f", resources);
    EXPECT_EQ(twice.objects[0].fillColor, 0x7FFF0000u);
    // A dictionary without ca, or a name that is not there, changes nothing.
    EXPECT_EQ(RunContent("1 0 0 rg /GS2 gs /None gs 0 0 10 10 re f", resources).objects[0].fillColor, 0xFF0000u);
}

TEST(PdfContent, SkippedOperatorsAreCounted) {
    // Without readers installed every text, font, image, fill and marked-content operator is skipped.
    Override<PdfImportHooks> none(gPdfImportHooks, PdfImportHooks{});
    std::string content = "BT /F1 12 Tf 10 10 Td (Hello) Tj [(A) -500 (B)] TJ ( ) Tj ET "
                          "/Im1 Do /Sh1 sh /P1 scn /OC /oc1 BDC EMC "
                          "BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI 0 0 m 5 5 l S";
    ContentRun r = RunContent(content);
    EXPECT_EQ(r.skipped.fonts, 1);
    EXPECT_EQ(r.skipped.textRuns, 3);
    EXPECT_EQ(r.skipped.xobjects, 1);
    EXPECT_EQ(r.skipped.shadings, 1);
    EXPECT_EQ(r.skipped.patterns, 1);
    EXPECT_EQ(r.skipped.markedContent, 1);
    EXPECT_EQ(r.skipped.inlineImages, 1);
    // The content after the inline image still runs.
    ASSERT_EQ(r.objects.size(), 1u);
    EXPECT_EQ(r.objects[0].kind, kKindLine);
}

// With the import's own readers installed, what they cannot use is counted too: names the resources do not hold,
// shadings other than axial and radial, XObjects that are neither forms nor images, patterns that are no tiling
// streams. What they do read is not counted.
TEST(PdfContent, ReadersCountWhatTheySkip) {
    std::string resources = "/Font << /F1 100 0 R >> /Shading << /Sh2 101 0 R /Sh4 102 0 R >> "
                            "/XObject << /PS1 103 0 R >> /Pattern << /P2 104 0 R >>";
    std::vector<std::string> extra = {
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 2 /C0 [1 0 0] "
        "/C1 [0 0 1] /N 1 >> >>",
        "<< /ShadingType 4 /ColorSpace /DeviceRGB >>", TestStream("%!PS", "/Type /XObject /Subtype /PS"),
        "<< /PatternType 2 /Shading 101 0 R >>"};
    struct Case {
        const char* content;
        int32_t PdfSkipCounts::*counter;
        int32_t skipped;
    };
    const Case cases[] = {{"BT /F1 12 Tf (A) Tj ET", &PdfSkipCounts::fonts, 0},
                          {"BT /F9 12 Tf (A) Tj ET", &PdfSkipCounts::fonts, 1},
                          {"/Sh2 sh", &PdfSkipCounts::shadings, 0},
                          {"/Sh4 sh /Sh9 sh", &PdfSkipCounts::shadings, 2},
                          {"/PS1 Do /Im9 Do", &PdfSkipCounts::xobjects, 2},
                          {"/Pattern cs /P2 scn /P9 scn 0 0 10 10 re f", &PdfSkipCounts::patterns, 2}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.content);
        ContentRun r = RunContent(test.content, resources, extra);
        EXPECT_EQ(r.skipped.*test.counter, test.skipped);
        EXPECT_EQ(r.skipped.Total(), test.skipped);
    }
}

TEST(PdfContent, InstalledTextHookSeesTheRunAndTheTextState) {
    static std::vector<std::u16string> shown;
    static std::vector<float> sizes;
    shown.clear();
    sizes.clear();
    PdfImportHooks saved = gPdfImportHooks;
    gPdfImportHooks.showText = [](PDFImportState& s, bool) {
        shown.emplace_back(s.work->tokens.text, s.work->tokens.text + s.work->tokens.textCount);
        sizes.push_back(s.textSize);
    };
    ContentRun r = RunContent("BT /F1 12 Tf (Ab) Tj /F1 9 Tf (c) Tj ET");
    gPdfImportHooks = saved;
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"Ab", u"c"}));
    EXPECT_EQ(sizes, (std::vector<float>{12, 9}));
    EXPECT_EQ(r.skipped.textRuns, 0);
}

} // namespace
