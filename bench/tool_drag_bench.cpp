// One step of a live selection drag on a page of about 5,000 objects: 500 selected objects with the wires attached
// to them following, the object snap of the dragged object's points (snap on), the move of the selection and the
// redraw of the area that changed. The yardstick is raw cairo drawing the primitives of the same page that meet the
// same area, clipped to it (the redraw passes over the rest by their bounds). The goal is a step within one 60 Hz
// frame (16.7 ms).
//   tool_drag_bench [runs]
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_harness.h"
#include "bench_page.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "editing/tool_snap.h"
#include "editing/transform.h"
#include "editing/wires.h"
#include "platform/gfx.h"
#include "render/bounds.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "render/selection.h"

namespace {

constexpr float kViewScale = 0.4f; // view points per document unit
constexpr int kSelected = 500;
constexpr int kWires = 200;

// Adds kWires selected terminal stubs, each with an unselected wire touching its end, below the symbols; the same
// lines (black, one unit wide, as the pen draws them) go to `lines` for the yardstick.
void AddStubsWithWires(GraphicRecord* g, float top, std::vector<BenchPrim>& lines) {
    for (int i = 0; i < kWires; ++i) {
        float x = float(60 + 40 * (i % 50)), y = top + float(60 * (i / 50));
        ObjNewLine(g, x, y, x + 20, y, kStatusSelected);
        ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
        ObjNewLine(g, x + 20, y, x + 20, y + 30, 0);
        ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
        lines.push_back(BenchPrim{BenchPrimKind::Line, x, y, 20, 0, 1, 0, 0, 0, {}});
        lines.push_back(BenchPrim{BenchPrimKind::Line, x + 20, y, 0, 30, 1, 0, 0, 0, {}});
    }
}

// Selects symbol objects (everything but lines) until, with the stubs, kSelected are selected; the current object is
// the first.
void SelectSymbols(GraphicRecord* g) {
    int32_t n = ObjIndexCount(g), picked = kWires;
    for (int32_t i = 1; i <= n && picked < kSelected; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (ObjStatusKind(e->status) == kKindLine) continue;
        if (e->top < 200) continue; // below the frame and title rows
        if (e->status & kStatusSelected) continue;
        e->status |= kStatusSelected;
        if (picked++ == kWires) g->selIndex = i;
    }
    g->selCount = picked;
    GraphicUpdateSelection(g);
}

int32_t CountFollowing(GraphicRecord* g) {
    int32_t n = ObjIndexCount(g), count = 0;
    for (int32_t i = 1; i <= n; ++i)
        if (ObjIndexEntry(g, i)->status & FollowMark) ++count;
    return count;
}

// The selection's bounds in view points, grown by the marks' margin.
GfxRect SelectionArea(const GraphicRecord* g) {
    const FloatBounds& b = g->selBounds;
    return GfxRect{b.left * kViewScale - 8, b.top * kViewScale - 8, (b.right - b.left) * kViewScale + 16,
                   (b.bottom - b.top) * kViewScale + 16};
}

GfxRect Union(const GfxRect& a, const GfxRect& b) {
    double l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    double r = std::max(a.x + a.w, b.x + b.w), d = std::max(a.y + a.h, b.y + b.h);
    return {l, t, r - l, d - t};
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 15);
    BenchPage page = BenchMakePage(1, 25, 25);
    GraphicRecord* g = BenchBuildRecord(page);
    int width = int(page.width * kViewScale) + 1, height = int(page.height * kViewScale) + 1;
    g->matrix = AffineMatrix{kViewScale, 0, 0, kViewScale, 0, 0};
    g->page = {0, 0, page.width, page.height};
    g->view = {0, 0, page.width * kViewScale, page.height * kViewScale};
    g->draw = g->page;
    prf.PrfSnap = 8;
    PenReset();
    PenSetMode(kModeColor);
    Pen.lineWidth = 1;
    std::vector<BenchPrim> stubs;
    AddStubsWithWires(g, page.height - 400, stubs);
    SelectSymbols(g);
    GraphicWireModeBegin(g, kWindowWiresFollow);
    WireFollowBegin(g);
    std::printf("Live drag step: %d of %zu objects selected, %d attached objects following, object snap on\n",
                g->selCount, BenchCountObjects(page) + stubs.size(), CountFollowing(g));

    GfxContext* ctx = GfxViewBitmapContextCreate(width, height);
    GfxRect area{};
    float step = 6;
    FloatPoint pointer{1000, 1000};
    auto ours = [&] {
        GfxRect before = SelectionArea(g);
        FloatPoint previous = pointer;
        FloatPoint p{pointer.x + step, pointer.y + step};
        DrawMode = kModeObjectSnap;
        GraphicSnapDragToObjects(g, previous, p);
        float dx = p.x - previous.x, dy = p.y - previous.y;
        GraphicDragSelectionBy(g, dx, dy);
        WireFollowMove(g, dx, dy);
        pointer = p;
        step = -step;
        area = Union(before, SelectionArea(g));
        DrawMode = kModeColor;
        GfxSaveGState(ctx);
        GfxClipToRect(ctx, area);
        GfxClearRect(ctx, area);
        GfxContext* previousContext = RenderContext;
        RenderContext = ctx;
        GraphicDraw(g, std::span<const GfxRect>(&area, 1));
        RenderContext = previousContext;
        GfxRestoreGState(ctx);
        GfxContextFlush(ctx);
    };

    ours(); // the first step fixes the area both redraw (the steps go back and forth over the same area)
    // The yardstick draws what the redraw draws: the primitives whose box meets the area (the stubs and their wires
    // among them), as ours passes over the objects outside it by their bounds.
    BenchPage inArea;
    inArea.width = page.width;
    inArea.height = page.height;
    {
        float left = float(area.x) / kViewScale, top = float(area.y) / kViewScale;
        float right = float(area.x + area.w) / kViewScale, bottom = float(area.y + area.h) / kViewScale;
        std::vector<BenchPrim> all = page.prims;
        all.insert(all.end(), stubs.begin(), stubs.end());
        for (const BenchPrim& p : all) {
            float grow = p.lineWidth + (p.kind == BenchPrimKind::Text ? p.textSize : 0);
            float x0 = std::min(p.x, p.x + p.w) - grow, x1 = std::max(p.x, p.x + p.w) + grow;
            float y0 = std::min(p.y, p.y + p.h) - grow, y1 = std::max(p.y, p.y + p.h) + grow;
            if (x1 >= left && x0 <= right && y1 >= top && y0 <= bottom) inArea.prims.push_back(p);
        }
    }
    std::printf("redrawn area %.0f x %.0f points: %zu of %zu primitives of the page meet it\n", area.w, area.h,
                inArea.prims.size(), page.prims.size() + stubs.size());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    PangoContext* context = BenchMakePangoContext();
    std::vector<PangoLayout*> layouts = BenchMakeLayouts(context, inArea);
    auto baseline = [&] {
        cairo_save(cr);
        cairo_rectangle(cr, area.x, area.y, area.w, area.h);
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_scale(cr, kViewScale, kViewScale);
        BenchDrawCairoInOrder(cr, inArea, layouts, 0.5f / kViewScale);
        cairo_restore(cr);
        cairo_surface_flush(surface);
    };
    BenchFigures f = BenchCompare("live drag step, 500 of 5,000 objects", runs, ours, baseline);
    std::printf("goal: a step within one 60 Hz frame (16.7 ms): %s\n", f.ours * 1000 <= 16.7 ? "met" : "missed");

    WireFollowEnd(g);
    BenchReleaseLayouts(layouts);
    g_object_unref(context);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    GfxContextRelease(ctx);
    GraphicDispose(g);
    return 0;
}
