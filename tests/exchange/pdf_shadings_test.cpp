// Patterns and shadings of the PDF import: the hatch kind and spacing a tiling pattern's cell gives, and the
// gradient kind and colours of axial and radial shadings, as the fills that follow them carry them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/pdf_shadings.h"
#include "pdf_testutil.h"
#include "support/graphic_handle.h"

namespace {

// Runs one content stream on a fresh page; the objects are numbered from 100 in the order given.
// The page goes when the function returns, so tests look only at the returned run.
ContentRun RunFill(const std::string& content, const std::string& resources, const std::vector<std::string>& objects) {
    GraphicHandle g = NewTestPage(1, 0);
    TestPdfPage page;
    page.content = content;
    page.resources = resources;
    return RunTestContent(g.get(), page, objects);
}

// Works on the classifier directly, without a PDF around the cell. The steps matter as much as the
// lines: the same three falling diagonals give 4111 at steps of 12 and 15 at steps of 8. With
// unequal steps the smaller one becomes the spacing, so 4 by 6 and 6 by 4 both give 4, but the
// kinds differ.
TEST(PdfPatterns, TheLinesOfACellPickTheHatch) {
    struct Case {
        const char* what;
        const char* cell;
        double xStep, yStep;
        uint16_t kind, wide;
    } cases[] = {
        {"one horizontal line", "0 0 m 5 0 l S", 5, 5, 9, 5},
        {"one vertical line", "0 0 m 0 5 l S", 5, 5, 10, 5},
        {"a line of no direction counts as horizontal", "0 0 m 3 7 l S", 5, 5, 9, 5},
        {"horizontal and vertical, wider steps across", "0 0 m 4 0 l 0 0 m 0 6 l S", 4, 6, 4104, 4},
        {"horizontal and vertical, wider steps along", "0 0 m 4 0 l 0 0 m 0 6 l S", 6, 4, 4103, 4},
        {"three falling diagonals, wide steps", "0 0 m 4 -4 l 0 4 m 4 0 l 0 8 m 4 4 l S", 12, 12, 4111, 8},
        {"three falling diagonals, steps of 8", "0 0 m 4 -4 l 0 4 m 4 0 l 0 8 m 4 4 l S", 8, 8, 15, 8},
        {"a cross", "0 0 m 5 0 l 0 0 m 0 5 l S", 3, 3, 17, 3},
        {"a rising diagonal shorter than the step", "0 0 m 2 2 l S", 6, 6, 4108, 6},
        {"a rising diagonal as long as the step", "0 0 m 6 6 l S", 6, 6, 12, 6},
        {"six lines, three and three diagonals",
         "0 0 m 1 1 l 0 0 m 1 1 l 0 0 m 1 1 l 0 0 m 1 -1 l 0 0 m 1 -1 l 0 0 m 1 -1 l", 9, 9, 20, 9},
        {"a filled square is solid", "0 0 5 5 re f", 5, 5, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PDFImportState state;
        PdfImportWork work;
        state.work = &work;
        PdfTilePath path;
        std::string cell = c.cell;
        // Starting from solid shows that the classifier really sets the kind, since all cases but
        // the filled square expect another value.
        state.fillKind = 1;
        // The path collected here is the classifier's input, so this call comes first. Lines count
        // even when no operator paints them: the cell with six lines has no S at its end.
        PDFRunTileContent(state, reinterpret_cast<const uint8_t*>(cell.data()), cell.size(), path);
        PDFClassifyTile(state, path, c.xStep, c.yStep);
        EXPECT_EQ(state.fillKind, c.kind);
        EXPECT_EQ(state.fillWide, c.wide);
    }
}

TEST(PdfPatterns, APatternFillComesToThePathsThatFollow) {
    std::string cell = "0 0 m 5 0 l S";
    std::string pattern = TestStream(cell, "/Type /Pattern /PatternType 1 /PaintType 2 /TilingType 1 "
                                           "/BBox [0 0 5 5] /XStep 5 /YStep 5 /Resources << >>");
    // P1 is the pattern object 100, P9 is in no resource, and 0 g leaves the pattern colour space
    // again. The unknown pattern's rectangle still becomes an object, so three are expected.
    ContentRun r = RunFill("/Pattern cs /P1 scn 0 0 10 10 re f /P9 scn 20 0 10 10 re f 0 g 40 0 10 10 re f",
                           "/Pattern << /P1 100 0 R >>", {pattern});
    ASSERT_EQ(r.objects.size(), 3u);
    EXPECT_EQ(r.objects[0].fillKind, 9);
    // An unknown pattern fills nothing (its colour would paint black over the drawing); a plain colour is solid.
    EXPECT_EQ(r.objects[1].fillKind, 0);
    EXPECT_EQ(r.objects[2].fillKind, 1);
}

TEST(PdfShadings, AxialAndRadialShadingsBecomeGradients) {
    // A sampled red-to-blue ramp of 256 steps.
    std::string ramp;
    // Each step is three bytes, red falling and blue rising: 255 0 0 first, 0 0 255 last.
    // Appending a braced list keeps the zero bytes, at which a C string would end.
    for (int i = 0; i < 256; ++i)
        ramp += {char(255 - i), char(0), char(i)};
    std::string sampled = TestStream(ramp, "/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [256] "
                                           "/BitsPerSample 8");
    // The expected colour packs both ends of the gradient, four bits each: in every byte the high
    // digit is the start and the low digit the end, with red in the top byte. Red to blue is F0 00
    // 0F; green to red, the outer colours of the stitched case, is 0F F0 00. An axial kind is 8192
    // plus the direction code, such as 8 for right to left; a radial one is 10240 plus the offset
    // code, 68 when concentric.
    struct Case {
        const char* what;
        std::string shading;
        uint16_t kind;
        uint32_t color;
    } cases[] = {
        {"sampled, left to right",
         "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Extend [true true] /Function 101 0 R >>", 8192,
         0xF0000F},
        {"exponential, right to left",
         "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 0 0 0] /Function << /FunctionType 2 /Domain [0 1] "
         "/C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>",
         8192 + 8, 0xF0000F},
        {"exponential, upwards, grey",
         "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 0 50] /Function << /FunctionType 2 /C0 [0] /C1 [1] "
         "/N 1 >> >>",
         8192 + 4, 0x0F0F0F},
        {"stitched parts give their outer colours",
         "<< /ShadingType 2 /Coords [0 0 50 50] /Function << /FunctionType 3 /Functions [<< /FunctionType 2 /C0 [0 1 "
         "0] "
         "/C1 [1 1 1] >> << /FunctionType 2 /C0 [1 1 1] /C1 [1 0 0] >>] >> >>",
         8192 + 2, 0x0FF000},
        {"radial, concentric",
         "<< /ShadingType 3 /Coords [50 50 0 50 50 40] /Function << /FunctionType 2 /C0 [1 1 1] /C1 [0 0 0] >> >>",
         10240 + 68, 0xF0F0F0},
        {"a function per colour component keeps the default colours",
         "<< /ShadingType 2 /Coords [0 0 0 -10] /Function [<< /FunctionType 2 >> << /FunctionType 2 >> "
         "<< /FunctionType 2 >>] >>",
         8192 + 12, 0x0F0F0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first sh runs under a clip inside q and Q, the second outside them. Neither adds an
        // object of its own: the single one expected is the closing rectangle, whose fill carries
        // the gradient.
        ContentRun r = RunFill("q 0 0 10 10 re W n /Sh1 sh Q /Sh1 sh 0 0 10 10 re f", "/Shading << /Sh1 100 0 R >>",
                               {c.shading, sampled});
        ASSERT_EQ(r.objects.size(), 1u);
        EXPECT_EQ(r.objects[0].fillKind, c.kind);
        // The top byte holds the opacity and is masked out.
        EXPECT_EQ(r.objects[0].fillColor & 0xFFFFFF, c.color);
    }
}

TEST(PdfShadings, DirectionAndOffsetCodes) {
    // The code grows by 2 for every 45 degrees counterclockwise, with y pointing up: (0, 1) at 90
    // degrees gives 4, and (1, -1) at 315 degrees gives 14.
    struct Direction {
        double dx, dy;
        uint16_t code;
    } directions[] = {{1, 0, 0}, {1, 1, 2}, {0, 1, 4}, {-1, 1, 6}, {-1, 0, 8}, {-1, -1, 10}, {0, -1, 12}, {1, -1, 14}};
    for (const Direction& d : directions)
        EXPECT_EQ(PDFAxialDirection(d.dx, d.dy), d.code) << d.dx << " " << d.dy;
    // No offset is the middle of the grid, column 4 and row 4: 16 * 4 + 4 = 68.
    EXPECT_EQ(PDFRadialOffsetCode(0, 0, 10), 68);
    // Half a radius to the right: column 6, middle row.
    EXPECT_EQ(PDFRadialOffsetCode(5, 0, 10), 16 * 6 + 4);
    // Far offsets and a radius of 0 stay inside the code range.
    EXPECT_EQ(PDFRadialOffsetCode(-1000, -1000, 1), 0);
    // With no radius to measure against, a positive offset goes to the last column and row, 136.
    EXPECT_EQ(PDFRadialOffsetCode(3, 3, 0), 16 * 8 + 8);
    // Sample tables too short to turn, or shorter than their offsets, stay inside their data.
    const uint8_t few[] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(PDFGradientTurn(few, sizeof few, 3), 0u);
    // The offset 60 lies far beyond the 6 bytes, so only an upper bound is checked, 3 * 255.
    EXPECT_LE(PDFGradientTurn(few, sizeof few, 60), 765u);
}

} // namespace
