/*
 * Draws a page into a white bitmap and reduces it to a map of inked pixels, which can then be
 * compared with another page's map. DrawnPageInk borrows the renderer's global context, pen scale
 * and styles and the page's matrix while it draws. DrawnInkCovered then measures how much of one
 * map is met by the other.
 */
#include "support/drawn_page_ink.h"

#include "core/pen_state.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "support/test_paths.h"

int32_t DrawnInk::Count() const {
    int32_t n = 0;
    for (uint8_t v : on)
        n += v != 0;
    return n;
}

DrawnInk DrawnPageInk(GraphicRecord* g, const FloatRect& area, float scale, const std::string& name) {
    DrawnInk ink;
    // Written as negated comparisons so that a NaN size or scale is turned away as well; the
    // result is an empty map.
    if (!g || !(area.w > 0) || !(area.h > 0) || !(scale > 0)) return ink;
    // The extra pixel keeps the far edge inside after truncation: 10.5 units at scale 2 give 22
    // pixels.
    ink.width = int(area.w * scale) + 1;
    ink.height = int(area.h * scale) + 1;
    GfxContext* ctx = GfxViewBitmapContextCreate(ink.width, ink.height);
    if (!ctx) return DrawnInk{};
    GfxSetFillColor(ctx, GfxColor{1, 1, 1, 1});
    GfxFillRect(ctx, GfxRect{0, 0, double(ink.width), double(ink.height)});
    GfxContext* savedContext = RenderContext;
    RenderContext = ctx;
    PenSetMode(kModeColor);
    AffineMatrix saved = g->matrix;
    // Moves the area's corner to the bitmap's origin: with area.x 50 and scale 2, x 60 lands on
    // pixel 20. The context gets the same mapping below.
    g->matrix = AffineMatrix{scale, 0, 0, scale, -area.x * scale, -area.y * scale};
    GfxSaveGState(ctx);
    GfxConcatCTM(ctx, GfxMatrix{scale, 0, 0, scale, -area.x * scale, -area.y * scale});
    float drawingScale = Pen.drawingScale;
    Pen.drawingScale = scale;
    RenderStyles = g->styles;
    GraphicDrawAll(g);
    RenderStyles = nullptr;
    Pen.drawingScale = drawingScale;
    GfxRestoreGState(ctx);
    g->matrix = saved;
    GfxContextFlush(ctx);
    RenderContext = savedContext;
    PenSetMode(0);
    ink.on.assign(size_t(ink.width) * ink.height, 0);
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) {
            GfxRGBA8 p = GfxBitmapContextGetPixel(ctx, x, y);
            // One channel below 200 is enough, so pure yellow counts through its blue, while a
            // light grey of 220 does not.
            ink.on[size_t(y) * ink.width + x] = p.r < 200 || p.g < 200 || p.b < 200;
        }
    if (!name.empty())
        if (GfxImage* image = GfxBitmapContextCreateImage(ctx)) {
            GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/" + name + ".png");
            GfxImageRelease(image);
        }
    GfxContextRelease(ctx);
    return ink;
}

// The measure runs one way: ink that only b has goes unnoticed, so a full comparison needs a
// second call with the maps swapped.
double DrawnInkCovered(const DrawnInk& a, const DrawnInk& b, int reach) {
    int32_t total = 0, met = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (!a.At(x, y)) continue;
            ++total;
            bool found = false;
            // A reach of 1 searches the 3 x 3 square around the pixel; positions outside b count
            // as no ink.
            for (int dy = -reach; dy <= reach && !found; ++dy)
                for (int dx = -reach; dx <= reach && !found; ++dx)
                    found = b.At(x + dx, y + dy);
            met += found;
        }
    return total == 0 ? 1.0 : double(met) / total;
}
