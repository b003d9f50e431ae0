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

// Paint the reader takes from definitions: a radial gradient, a pattern whose tile comes from the pattern it refers
// to, a gradient on a line and on a text (they take its first colour), and a shape whose paint refers to nothing
// defined (it fills nothing): none of them is a black box over the drawing.
TEST(SvgImportRender, GradientsAndPatternsByReferenceDrawTheirColours) {
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"480\" "
        "height=\"360\"><defs>"
        "<radialGradient id=\"rg\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\"><stop offset=\"0\" stop-color=\"#ff0000\"/>"
        "<stop offset=\"0.5\" stop-color=\"#00ff00\"/><stop offset=\"1\" stop-color=\"#0000ff\"/></radialGradient>"
        "<linearGradient id=\"lg\"><stop offset=\"0\" stop-color=\"#ff0000\"/><stop offset=\"0.3\" "
        "stop-color=\"#ffff00\"/><stop offset=\"0.6\" stop-color=\"#00ff00\"/><stop offset=\"1\" "
        "stop-color=\"#0000ff\"/></linearGradient>"
        "<pattern id=\"p1\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" patternUnits=\"userSpaceOnUse\">"
        "<rect x=\"0\" y=\"0\" width=\"5\" height=\"5\" fill=\"#00aa00\"/></pattern>"
        "<pattern id=\"p2\" xlink:href=\"#p1\"/></defs>"
        "<rect x=\"20\" y=\"20\" width=\"120\" height=\"120\" fill=\"url(#rg)\"/>"
        "<rect x=\"170\" y=\"20\" width=\"120\" height=\"120\" fill=\"url(#p2)\"/>"
        "<rect x=\"320\" y=\"20\" width=\"120\" height=\"120\" fill=\"none\" stroke=\"url(#lg)\" "
        "stroke-width=\"8\"/>"
        "<rect x=\"20\" y=\"200\" width=\"120\" height=\"120\" fill=\"url(#nothing)\"/>"
        "<text x=\"200\" y=\"280\" font-size=\"60\" fill=\"url(#lg)\">Text</text></svg>";
    GraphicHandle g(GraphicCreatePage(0, uint16_t(0xFFFF)));
    ASSERT_EQ(SVGImportData(g.get(), reinterpret_cast<const uint8_t*>(svg.data()), int32_t(svg.size())), 0);
    Drawing d(g.get(), "paint-references");
    ASSERT_NE(d.ctx, nullptr);
    EXPECT_TRUE(Near(d.At(80, 80), 255, 0, 0)) << "the radial gradient's red centre";
    EXPECT_FALSE(Near(d.At(25, 80), 0, 0, 0)) << "its blue edge, no black";
    // The tile is a green square on a quarter of each cell: green and white alternate, no solid box.
    int green = 0, white = 0;
    for (int y = 30; y < 130; ++y)
        for (int x = 180; x < 280; ++x) {
            green += Near(d.At(x, y), 0, 170, 0);
            white += Near(d.At(x, y), 255, 255, 255);
        }
    EXPECT_GT(green, 1000) << "the referring pattern draws the tile of the one it refers to";
    EXPECT_GT(white, 3000) << "between the tiles the paper shows";
    EXPECT_TRUE(Near(d.At(322, 80), 255, 0, 0)) << "the line takes the gradient's first colour";
    EXPECT_TRUE(Near(d.At(80, 260), 255, 255, 255)) << "a paint that refers to nothing fills nothing";
    int red = 0, black = 0;
    for (int y = 230; y < 290; ++y)
        for (int x = 200; x < 340; ++x) {
            GfxRGBA8 p = d.At(x, y);
            red += Near(p, 255, 0, 0);
            black += p.r < 60 && p.g < 60 && p.b < 60;
        }
    EXPECT_GT(red, 100) << "the text takes the gradient's first colour";
    EXPECT_EQ(black, 0);
}

// A style sheet that leaves a frame unfilled by a rule naming its id (a rule the reader does not read): the frame
// is drawn as its own attributes give it, an outline, not a black box over the drawing. A shape the same kind of
// rule names keeps the fill its own attributes give.
TEST(SvgImportRender, ShapesNamedByUnreadStyleRulesAreNoBlackBoxes) {
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"480\" height=\"360\"><defs><style type=\"text/css\">"
        "<![CDATA[ * {stroke:black; stroke-width:1;} text {stroke:none;} #test-frame, #own {fill:none;} ]]>"
        "</style></defs><rect x=\"100\" y=\"50\" width=\"120\" height=\"120\" fill=\"red\"/>"
        "<rect id=\"own\" x=\"300\" y=\"50\" width=\"100\" height=\"100\" fill=\"blue\"/>"
        "<rect id=\"test-frame\" x=\"1\" y=\"1\" width=\"478\" height=\"358\" stroke=\"#000000\"/></svg>";
    GraphicHandle g(GraphicCreatePage(0, uint16_t(0xFFFF)));
    ASSERT_EQ(SVGImportData(g.get(), reinterpret_cast<const uint8_t*>(svg.data()), int32_t(svg.size())), 0);
    Drawing d(g.get(), "unread-style-rules");
    ASSERT_NE(d.ctx, nullptr);
    EXPECT_TRUE(Near(d.At(160, 110), 255, 0, 0)) << "the red square shows";
    EXPECT_TRUE(Near(d.At(350, 100), 0, 0, 255)) << "a shape's own fill stays";
    EXPECT_TRUE(Near(d.At(250, 250), 255, 255, 255)) << "inside the frame the paper shows";
}

// Radial gradients kept as the file's definitions fill their whole shape: a focus that the reading puts outside the
// gradient's circle (no "cx" given puts it at the box's corner) is drawn from the circle's edge, not as a cone that
// leaves most of the shape empty.
TEST(SvgImportRender, RadialGradientsFillTheirWholeShape) {
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"480\" height=\"360\"><defs>"
        "<radialGradient id=\"three\"><stop offset=\"0\" stop-color=\"#ff0000\"/><stop offset=\"0.5\" "
        "stop-color=\"#00ff00\"/><stop offset=\"1\" stop-color=\"#0000ff\"/></radialGradient>"
        "<radialGradient id=\"small\" r=\"0.3\"><stop offset=\"0\" stop-color=\"#ff0000\"/><stop offset=\"1\" "
        "stop-color=\"#0000ff\"/></radialGradient>"
        "<radialGradient id=\"centred\" cx=\"50%\" cy=\"50%\" r=\"40%\"><stop offset=\"0\" "
        "stop-color=\"#ff0000\"/><stop offset=\"0.5\" stop-color=\"#00ff00\"/><stop offset=\"1\" "
        "stop-color=\"#0000ff\"/></radialGradient></defs>"
        "<rect x=\"20\" y=\"20\" width=\"120\" height=\"120\" fill=\"url(#three)\"/>"
        "<ellipse cx=\"240\" cy=\"80\" rx=\"70\" ry=\"40\" fill=\"url(#small)\"/>"
        "<circle cx=\"400\" cy=\"80\" r=\"60\" fill=\"url(#centred)\"/></svg>";
    GraphicHandle g(GraphicCreatePage(0, uint16_t(0xFFFF)));
    ASSERT_EQ(SVGImportData(g.get(), reinterpret_cast<const uint8_t*>(svg.data()), int32_t(svg.size())), 0);
    Drawing d(g.get(), "radial-gradients");
    ASSERT_NE(d.ctx, nullptr);
    struct Shape {
        const char* what;
        int cx, cy, rx, ry;
    } shapes[] = {{"square", 80, 80, 55, 55}, {"ellipse", 240, 80, 60, 32}, {"circle", 400, 80, 50, 50}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        int blank = 0, inside = 0;
        for (int y = shape.cy - shape.ry; y <= shape.cy + shape.ry; y += 2)
            for (int x = shape.cx - shape.rx; x <= shape.cx + shape.rx; x += 2) {
                double u = double(x - shape.cx) / shape.rx, v = double(y - shape.cy) / shape.ry;
                if (shape.what[0] != 's' && u * u + v * v > 0.9) continue;
                ++inside;
                blank += Near(d.At(x, y), 255, 255, 255);
            }
        EXPECT_EQ(blank, 0) << "of " << inside << " points inside the shape";
    }
    // The centred gradient: red at its centre, blue at its rim.
    EXPECT_TRUE(Near(d.At(400, 80), 255, 0, 0));
    EXPECT_TRUE(Near(d.At(400, 25), 0, 0, 255));
}
} // namespace
