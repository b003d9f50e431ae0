// The schematic window's page view: the redraw of a page of about 5,000 objects at 1600 x 1200 through the page
// view (desk, sheet with its shadow, objects, handles), side by side with raw cairo drawing the same primitives; and
// paging to the next page of the sample project (the page left and released, the next one read from its file, bound
// to the window and its page view drawn), side by side with the bare page read. Needs a display (run under xvfb-run).
#include <cstdio>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "bench_page.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/graphic_zoom.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "fileformats/page_loading.h"
#include "fileformats/project_package.h"
#include "platform/gfx.h"
#include "platform/win.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "shell/page_view.h"
#include "shell/preferences.h"
#include "shell/project_reset.h"
#include "shell/schematic_window.h"
#include "support/test_paths.h"

namespace {

constexpr int kWidth = 1600, kHeight = 1200;
constexpr uint32_t kTagDoc = 0x77446F63;

void Redraw(int runs) {
    BenchPage page = BenchMakePage(1, 25, 25);
    GraphicRecord* g = BenchBuildRecord(page);
    Win* window = GraphicWindowCreate(0, 0, kWidth + 260, kHeight + 200, kTagDoc, kWindowSchematic, kModeColor);
    if (!g || !window) {
        std::printf("redraw: no window (run under a display)\n");
        return;
    }
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    ViewSetFrame(w->pageView, GfxRect{224, 122, kWidth, kHeight});
    GraphicWindowSetGraphic(window, g);
    ZoomToStep(w, 0); // the whole page fitted into the view
    float z = float(w->zoomPercent) / 100.0f;

    GfxContext* ctx = GfxViewBitmapContextCreate(kWidth, kHeight);
    GfxRect all{0, 0, double(kWidth), double(kHeight)};
    auto ours = [&] {
        PageViewDraw(w, ctx, all);
        GfxContextFlush(ctx);
    };
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoContext* context = BenchMakePangoContext();
    std::vector<PangoLayout*> layouts = BenchMakeLayouts(context, page);
    auto baseline = [&] {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, g->view.x, g->view.y);
        cairo_scale(cr, z, z);
        BenchDrawCairoInOrder(cr, page, layouts, 0.5f / z);
        cairo_restore(cr);
        cairo_surface_flush(surface);
    };
    std::printf("Page view: %zu objects at %d %% in a %d x %d view\n", BenchCountObjects(page), w->zoomPercent, kWidth,
                kHeight);
    BenchCompare("page view redraw", runs, ours, baseline);
    // The renderer's pass alone into the same bitmap: what the page view adds around it is the difference.
    auto renderer = [&] {
        GfxClearRect(ctx, all);
        PenReset();
        PenSetMode(w->option);
        GfxContext* previous = RenderContext;
        RenderContext = ctx;
        GraphicDraw(g, std::span<const GfxRect>(&all, 1));
        RenderContext = previous;
        GfxContextFlush(ctx);
    };
    BenchCompare("renderer pass alone", runs, renderer, baseline);

    BenchReleaseLayouts(layouts);
    g_object_unref(context);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    GfxContextRelease(ctx);
    GraphicWindowSetGraphic(window, nullptr);
    GraphicWindowDispose(window);
    GraphicDispose(g);
}

void Paging(int runs, const std::string& folder) {
    ProZeroRecord();
    PgeMapClear();
    pro.pages = 999;
    ProCreateTables();
    ProjectExtCreate();
    pro.url = folder;
    if (ProOpenMain(folder) != 0 || PgeCount() < 2) {
        std::printf("paging: %s cannot be opened\n", folder.c_str());
        return;
    }
    Win* window = SchematicWindowOpen(folder);
    if (!window) {
        std::printf("paging: no window (run under a display)\n");
        return;
    }
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    GraphicWindowShow(window);
    WinRunUntil([&] { return ViewGetBounds(w->pageView).w > 0; }, 5);
    GfxRect bounds = ViewGetBounds(w->pageView);
    // The page view's drawing, as the next screen update draws it.
    GfxContext* screen = GfxViewBitmapContextCreate(int(bounds.w), int(bounds.h));
    uint32_t shown = 0;
    // Leaves the shown page (its drawing released, so that the next visit reads the file again) and shows `page`.
    auto show = [&](uint32_t page) {
        if (shown) {
            PgeClearFlags(shown, kPageShown);
            GraphicWindowSetGraphic(window, nullptr);
            PgeDisposeViewIfIdle(shown);
        }
        if (DocLoadPage(page) != 0) return;
        PgeSetFlags(page, kPageShown);
        GraphicWindowSetGraphic(window, PgeGetView(page));
        GraphicWindowRefreshPage(window);
        PageViewDraw(w, screen, bounds);
        GfxContextFlush(screen);
        shown = page;
    };
    uint32_t next = 1;
    auto ours = [&] {
        next = next == 1 ? 2 : 1;
        show(next);
    };
    auto baseline = [&] {
        uint32_t other = next == 1 ? 2 : 1;
        if (DocLoadPage(other) == 0) PgeDisposeViewIfIdle(other);
    };
    show(1);
    if (shown != 1 || !w->graphic) {
        std::printf("paging: the first page cannot be shown\n");
        return;
    }
    std::printf("Paging: %u pages, page 1 with %d objects\n", PgeCount(), ObjIndexCount(w->graphic));
    BenchCompare("paging to the next page", runs, ours, baseline, "page read alone");
    show(0);
    GfxContextRelease(screen);
    GraphicWindowDispose(window);
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        PgeDisposeView(i);
    ProjectDispose();
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 9);
    PrfSetDefaults(prf);
    ZoomStepsInit();
    Redraw(runs);
    std::string folder = argc > 2 ? argv[2] : std::string(TestSourceDir()) + "/tests/corpus/sample_project.vrf";
    Paging(runs * 3, folder);
    return 0;
}
