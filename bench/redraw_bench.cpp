// Redraw of a page with about 5,000 objects: the renderer's screen pass into a view bitmap, side by side with raw
// cairo drawing the same primitives, one by one in page order, into an image surface of the same size. The
// baseline's texts are laid out once before timing; only their drawing is timed.
#include <cstdio>
#include <vector>

#include "bench_harness.h"
#include "bench_page.h"
#include "core/graphic_record.h"
#include "core/pen_state.h"
#include "platform/gfx.h"
#include "render/render_state.h"
#include "render/renderer.h"

namespace {

constexpr float kViewScale = 0.4f; // view points per document unit

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 9);
    BenchPage page = BenchMakePage(1, 25, 25);
    GraphicRecord* g = BenchBuildRecord(page);
    int width = int(page.width * kViewScale) + 1, height = int(page.height * kViewScale) + 1;
    g->matrix = AffineMatrix{kViewScale, 0, 0, kViewScale, 0, 0};
    PenReset();
    PenSetMode(kModeColor);

    GfxContext* ctx = GfxViewBitmapContextCreate(width, height);
    GfxRect all{0, 0, double(width), double(height)};
    auto ours = [&] {
        GfxClearRect(ctx, all);
        GfxContext* previous = RenderContext;
        RenderContext = ctx;
        GraphicDraw(g, std::span<const GfxRect>(&all, 1));
        RenderContext = previous;
        GfxContextFlush(ctx);
    };

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    PangoContext* context = BenchMakePangoContext();
    std::vector<PangoLayout*> layouts = BenchMakeLayouts(context, page);
    auto baseline = [&] {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_scale(cr, kViewScale, kViewScale);
        BenchDrawCairoInOrder(cr, page, layouts, 0.5f / kViewScale);
        cairo_restore(cr);
        cairo_surface_flush(surface);
    };
    std::printf("Redraw: one page of %zu objects into a %d x %d bitmap\n", BenchCountObjects(page), width, height);
    BenchCompare("redraw, 5,000 objects", runs, ours, baseline);

    BenchReleaseLayouts(layouts);
    g_object_unref(context);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    GfxContextRelease(ctx);
    GraphicDispose(g);
    return 0;
}
