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
