// An imported SVG drawn by the renderer into a bitmap written to the build folder (svg-import-sample.png): the
// shapes, fills, gradients, markers, symbols and texts of the sample come out where, and in the colours, the file
// gives them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "exchange/svg_import.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "support/graphic_handle.h"
#include "support/test_paths.h"

namespace {

// The 480 x 360 drawing, centred on its sheet, drawn at one pixel per unit.
struct Drawing {
    GfxContext* ctx = nullptr;
    Drawing(GraphicRecord* g, const std::string& name) {
        ctx = GfxViewBitmapContextCreate(480, 360);
        if (!ctx) return;
        GfxSetGrayFillColor(ctx, 1.0, 1.0);
        GfxFillRect(ctx, {0, 0, 480, 360});
        GfxContext* previous = RenderContext;
        RenderContext = ctx;
        PenReset();
        PenSetMode(kModeColor);
        GfxSaveGState(ctx);
        GfxConcatCTM(ctx, GfxMatrix{1, 0, 0, 1, -(g->page.w - 480) / 2, -(g->page.h - 360) / 2});
        Pen.drawingScale = 1;
        RenderStyles = g->styles;
        GraphicDrawAll(g);
        RenderStyles = nullptr;
        GfxRestoreGState(ctx);
        RenderContext = previous;
        GfxContextFlush(ctx);
        if (GfxImage* image = GfxBitmapContextCreateImage(ctx)) {
            GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/svg-import-" + name + ".png");
            GfxImageRelease(image);
        }
        PenSetMode(0);
    }
    ~Drawing() {
        if (ctx) GfxContextRelease(ctx);
    }
    GfxRGBA8 At(int x, int y) { return GfxBitmapContextGetPixel(ctx, x, y); }
};

bool Near(GfxRGBA8 p, int r, int g, int b) {
    return std::abs(p.r - r) < 60 && std::abs(p.g - g) < 60 && std::abs(p.b - b) < 60;
}

TEST(SvgImportRender, TheSampleDrawsWhereTheFileSays) {
    GraphicHandle g(GraphicCreatePage(0, uint16_t(0xFFFF)));
    SVGImportReport report;
    ASSERT_EQ(SVGImportURL(std::string(TestFixturesDir()) + "/svg-import-sample.svg", g.get(), &report), kStatusOK);
    EXPECT_EQ(report.error, 0u);
    Drawing d(g.get(), "sample");
    ASSERT_NE(d.ctx, nullptr);
    // The gold triangle, the light blue ellipse made of two arcs, the class-styled box inside the scaled group.
    EXPECT_TRUE(Near(d.At(230, 215), 255, 215, 0));
    EXPECT_TRUE(Near(d.At(340, 205), 173, 216, 230));
    EXPECT_TRUE(Near(d.At(90, 70), 0xCC, 0xDD, 0xEE));
    // The gradient runs from red on the left to blue on the right.
    GfxRGBA8 left = d.At(205, 60), right = d.At(315, 60);
    EXPECT_GT(left.r, left.b);
    EXPECT_GT(right.b, right.r);
    // Outside every shape the paper stays white.
    EXPECT_TRUE(Near(d.At(470, 10), 255, 255, 255));
}

} // namespace

namespace {

std::string Page(const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"480\" height=\"360\" viewBox=\"0 0 480 360\">" + body +
           "</svg>";
}

GraphicRecord* ImportText(GraphicHandle& g, const std::string& svg) {
    EXPECT_EQ(SVGImportData(g.get(), reinterpret_cast<const uint8_t*>(svg.data()), int32_t(svg.size())), kStatusOK);
    return g.get();
}

// An unfilled shape stays unfilled whatever was filled before it: each kind of path (lines, curves, arcs, closed,
// open) after a filled shape of each kind, drawn, leaves the inside of its outline white.
TEST(SvgImportRender, UnfilledShapesAfterAFilledOneStayOpen) {
    // Each encloses (250, 175) between its outline and the chord from its start to its end.
    const char* shapes[] = {
        "<path d=\"M 200 100 L 300 100 L 300 200 L 200 200 Z\" fill=\"none\" stroke=\"black\" stroke-width=\"4\"/>",
        "<path d=\"M 200 200 C 200 50 300 50 300 200\" fill=\"none\" stroke=\"black\" stroke-width=\"4\"/>",
        "<path d=\"M 200 200 Q 250 50 300 200\" fill=\"none\" stroke=\"black\" stroke-width=\"4\"/>",
        "<path d=\"M 200 200 A 50 50 0 0 1 300 200\" fill=\"none\" stroke=\"black\" stroke-width=\"4\"/>",
        ("<path d=\"M 200 200 C 200 50 300 50 300 200 M 10 300 L 20 300\" style=\"fill:none;stroke:black;"
         "stroke-width:4\"/>"),
        "<polyline points=\"200,200 250,100 300,200\" fill=\"none\" stroke=\"black\" stroke-width=\"4\"/>",
        "<rect x=\"200\" y=\"100\" width=\"100\" height=\"100\" fill=\"none\" stroke=\"black\" stroke-width=\"4\"/>",
        "<ellipse cx=\"250\" cy=\"175\" rx=\"50\" ry=\"20\" fill=\"none\" stroke=\"black\" stroke-width=\"4\"/>",
    };
    const char* filled[] = {
        "<rect x=\"10\" y=\"10\" width=\"50\" height=\"50\" fill=\"red\"/>",
        "<circle cx=\"35\" cy=\"35\" r=\"25\" fill=\"red\"/>",
        "<circle cx=\"35\" cy=\"35\" r=\"25\" fill=\"red\" stroke=\"none\"/>",
        "<rect x=\"10\" y=\"10\" width=\"50\" height=\"50\" fill=\"red\"/><rect x=\"70\" y=\"10\" fill=\"red\"/>",
        "<path d=\"M 10 10 H 60 V 60 H 10 Z\" fill=\"red\"/>",
        "<path d=\"M 10 10 C 30 0 40 0 60 10 V 60 H 10 Z\" fill=\"red\"/>",
        "<polygon points=\"10,10 60,10 60,60 10,60\" fill=\"red\"/>",
        "<polyline points=\"10,10 60,10 60,60 10,60\" fill=\"red\"/>",
        "<path d=\"M 10 10 H 60 V 60 H 10\" fill=\"red\"/>",
        "<path d=\"M 10 10 H 60 V 60 H 10 M 5 5 L 6 6\" fill=\"red\"/>",
        "<defs><linearGradient id=\"lg\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" "
        "stop-color=\"red\"/></linearGradient></defs><rect x=\"10\" y=\"10\" width=\"50\" height=\"50\" "
        "fill=\"url(#lg)\"/>",
        "<rect x=\"10\" y=\"10\" width=\"50\" height=\"50\" fill=\"red\" fill-opacity=\"0.5\"/>",
    };
    for (const char* before : filled)
        for (const char* shape : shapes) {
            SCOPED_TRACE(std::string(before) + shape);
            GraphicHandle g(GraphicCreatePage(0, uint16_t(0xFFFF)));
            ImportText(g, Page(std::string(before) + shape));
            Drawing d(g.get(), "unfilled");
            ASSERT_NE(d.ctx, nullptr);
            GfxRGBA8 first = d.At(30, 30);
            EXPECT_GT(first.r, first.g + 60) << "the filled shape is red";
            EXPECT_TRUE(Near(d.At(250, 175), 255, 255, 255)) << "the unfilled shape's inside";
            int dark = 0;
            for (int y = 40; y < 220; ++y)
                for (int x = 190; x < 310; ++x)
                    dark += Near(d.At(x, y), 0, 0, 0);
            EXPECT_GT(dark, 100) << "its outline";
        }
}

} // namespace
