// A page drawing record drawn into a view bitmap, for render tests.
#include "render_testutil.h"

#include <cstdlib>
#include <string>

#include "core/object_store.h"
#include "core/pen_state.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "support/test_paths.h"

// Ties a page record, a bitmap context and the global pen together so that a test can draw and
// read pixels back. Setup puts pen and mode in a known state and makes the new bitmap the global
// RenderContext; teardown clears both again. The pixel helpers flush the bitmap before they read
// it, and the pen helpers set the values that objects made afterwards take over.
void RenderFixture::SetUp() {
    PenReset();
    PenSetMode(kModeColor);
    g = GraphicCreatePage(1, 0);
    ASSERT_NE(g, nullptr);
    SetScale(1);
    ctx = GfxViewBitmapContextCreate(width, height);
    ASSERT_NE(ctx, nullptr);
    RenderContext = ctx;
}

void RenderFixture::TearDown() {
    // The file is named after the running test alone, so a test that tears the fixture down
    // several times keeps just its last picture.
    if (std::getenv("ORVANTA_RENDER_DUMP")) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        GfxContextFlush(ctx);
        if (GfxImage* image = GfxBitmapContextCreateImage(ctx)) {
            GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/render-" + info->name() + ".png");
            GfxImageRelease(image);
        }
    }
    // Cleared before the release, so the global does not point at a freed context.
    RenderContext = nullptr;
    GfxContextRelease(ctx);
    GraphicDispose(g);
    PenReset();
    PenSetMode(0);
}

void RenderFixture::SetScale(float s) {
    g->matrix = AffineMatrix{s, 0, 0, s, 0, 0};
}

void RenderFixture::DrawAll() {
    GfxSaveGState(ctx);
    // GraphicDrawAll leaves the page matrix to its caller, so scale and offset are applied here,
    // inside the saved state.
    GfxConcatCTM(ctx, GfxMatrix{g->matrix.a, 0, 0, g->matrix.d, g->matrix.tx, g->matrix.ty});
    Pen.drawingScale = g->matrix.a;
    RenderStyles = g->styles;
    GraphicDrawAll(g);
    RenderStyles = nullptr;
    GfxRestoreGState(ctx);
}

void RenderFixture::DrawScreen() {
    GfxRect all{0, 0, double(width), double(height)};
    GraphicDraw(g, std::span<const GfxRect>(&all, 1));
}

GfxRGBA8 RenderFixture::At(int x, int y) {
    GfxContextFlush(ctx);
    return GfxBitmapContextGetPixel(ctx, x, y);
}

int RenderFixture::InkCount(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += Ink(x, y);
    return n;
}

int RenderFixture::CoveredCount(int x0, int y0, int x1, int y1) {
    // Even a faint antialiased edge counts here, while InkCount needs an alpha above 100; this
    // suits checks that nothing was drawn.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += At(x, y).a > 0;
    return n;
}

ObjectEntry* RenderFixture::LastEntry() {
    // Index entries count from 1, so the count is also the last entry's index.
    return ObjIndexEntry(g, ObjIndexCount(g));
}

void PenLine(uint16_t kind, uint16_t caps, float width, uint32_t color) {
    Pen.lineKind = kind;
    Pen.lineCaps = caps;
    Pen.lineWidth = width;
    Pen.lineColor = color;
}

void PenFill(uint16_t kind, uint16_t wide, uint32_t color) {
    Pen.fillKind = kind;
    Pen.fillWide = wide;
    Pen.fillColor = color;
}

::testing::AssertionResult IsColor(GfxRGBA8 px, uint32_t rgb, int tolerance) {
    int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // With the default tolerance of 40, red 0xFF0000 accepts a red value from 215 up and green and
    // blue up to 40.
    if (px.a > 240 && std::abs(px.r - r) <= tolerance && std::abs(px.g - g) <= tolerance &&
        std::abs(px.b - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(px.r) << ", " << int(px.g) << ", " << int(px.b) << ", "
                                         << int(px.a) << ") is not " << std::hex << rgb;
}
