// Zoom of a drawing window.
#include "core/graphic_zoom.h"

#include <algorithm>
#include <cmath>

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "platform/win.h"

// Works out a window's zoom percentage and lays out the sheet to match. A window holds a step
// index and a percentage, while ZoomSteps is shared by all windows and has its entry 0 rewritten
// with the current window's fit value on each GraphicZoomOut. The table starts as zeros, so
// ZoomStepsInit has to run before a step is looked up. Zooming in or out changes only the two
// window fields; GraphicViewFromZoom must run afterwards to bring the view rectangle and the
// matrix in line.
static constexpr int kLargestStep = 11;
static constexpr int kStep100 = 4;

int16_t ZoomSteps[16] = {};

void ZoomStepsInit() {
    // Step 4 is 100 and step 11 is 1600; zooming in stops there, and GraphicWindowUpdateZoom turns
    // higher indexes into 100.
    static constexpr int16_t kSteps[16] = {25,  25,  50,   75,   100,  200,  300,  400,
                                           600, 800, 1200, 1600, 2400, 3200, 4800, 6400};
    for (int i = 0; i < 16; ++i)
        ZoomSteps[i] = kSteps[i];
}

int32_t GraphicZoomFitValue(const GraphicRecord* g, float width, float height) {
    if (!g || g->page.w <= 0 || g->page.h <= 0) return 0;
    // The tighter direction decides: a 200 x 100 sheet in a 500 x 400 frame gives min(250, 400) =
    // 250.
    float fit = std::min(width * 100 / g->page.w, height * 100 / g->page.h);
    return int32_t(std::trunc(fit));
}

// The fit value for the bounds of the window's page view.
static int32_t WindowFitValue(const GraphicWindowRecord* w) {
    GfxRect frame = ViewGetBounds(w->pageView);
    return GraphicZoomFitValue(w->graphic, float(frame.w), float(frame.h));
}

void GraphicViewFromZoom(GraphicWindowRecord* w) {
    if (!w || !w->graphic) return;
    GraphicRecord* g = w->graphic;
    float z = float(w->zoomPercent) / 100.0f;
    // Only the origin is rounded to whole units; width and height keep their fractions.
    g->view.x = std::rint(g->page.x * z);
    g->view.y = std::rint(g->page.y * z);
    g->view.w = g->page.w * z;
    g->view.h = g->page.h * z;
    if (g->view.x < 0 && g->view.y < 0) { // a sheet around the origin is centred in the view
        GfxRect frame = ViewGetBounds(w->pageView);
        g->view.x += std::rint(float(frame.w) / 2);
        g->view.y += std::rint(float(frame.h) / 2);
    }
    GraphicMatrixFromView(g);
}

void GraphicWindowUpdateZoom(GraphicWindowRecord* w) {
    if (!w) return;
    if (w->zoomIndex < 1)
        w->zoomPercent = int16_t(WindowFitValue(w));
    else if (w->zoomIndex <= kLargestStep)
        w->zoomPercent = ZoomSteps[w->zoomIndex];
    else
        w->zoomPercent = ZoomSteps[kStep100];
}

static int32_t GraphicZoomTake(GraphicWindowRecord* w, int step) {
    // An unchanged percentage leaves the step index alone too, so zooming in at 1600 returns 0.
    if (ZoomSteps[step] == w->zoomPercent) return 0;
    w->zoomIndex = int16_t(step);
    w->zoomPercent = ZoomSteps[step];
    return 1;
}

int32_t GraphicZoomOut(GraphicWindowRecord* w) {
    if (!w) return 0;
    ZoomSteps[0] = int16_t(WindowFitValue(w));
    // The fit value is a stop of its own only when it lies below 25; otherwise zooming out ends at
    // step 1.
    int lowest = ZoomSteps[0] >= ZoomSteps[1] ? 1 : 0;
    // Starting at 10 is enough, since the step below 1600 is 1200. From 130 the search stops at
    // step 4, which is 100.
    int step = 10;
    while (step > lowest && ZoomSteps[step] >= w->zoomPercent)
        --step;
    return GraphicZoomTake(w, step);
}

int32_t GraphicZoomIn(GraphicWindowRecord* w) {
    if (!w) return 0;
    // Entry 0 is left out of the upward search, because the fit value has no fixed place in the
    // ascending order.
    int step = 1;
    while (step < kLargestStep && ZoomSteps[step] <= w->zoomPercent)
        ++step;
    return GraphicZoomTake(w, step);
}
