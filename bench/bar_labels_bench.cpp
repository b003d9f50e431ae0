// The bars' label fit that every drawing of a schematic window's parts begins with: each icon and text button of the
// toolbar and the find bar measured by the label it shows now. Side by side with the drawing of the same parts (the
// bars, rulers and thumbnails) into a bitmap, which the fit precedes: the fit should cost a small share of it.
// Opens a window, so it needs a display (run under xvfb-run).
#include <cstdio>

#include "bench_harness.h"
#include "bench_page.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/pen_state.h"
#include "core/ui_languages.h"
#include "core/window_parts.h"
#include "platform/gfx.h"
#include "platform/win.h"
#include "shell/graphic_window_bars.h"
#include "shell/schematic_window.h"

namespace {

constexpr uint32_t kTagDoc = 0x77446F63;

void LabelFit(int runs) {
    BenchPage page = BenchMakePage(1, 4, 4);
    GraphicRecord* g = BenchBuildRecord(page);
    Win* window = GraphicWindowCreate(0, 0, 1268, 1000, kTagDoc, kWindowSchematic, kModeColor);
    GraphicWindowRecord* w = window ? GraphicWindowRecordOf(window) : nullptr;
    if (!g || !w) {
        std::printf("bar labels: no window (run under a display)\n");
        return;
    }
    GraphicWindowSetGraphic(window, g);
    WindowToggleFindBar(w);
    GfxContext* ctx = GfxViewBitmapContextCreate(1268, 1000);
    GfxRect all{0, 0, 1268, 1000};
    // Each run switches the language, so that every fit moves the buttons (the worst case); the drawing then fits
    // nothing more.
    bool german = false;
    auto ours = [&] {
        german = !german;
        UILanguages[0] = german ? kLanguageGerman : kLanguageEnglish;
        GraphicWindowFitBarLabels(w);
    };
    auto baseline = [&] { GraphicWindowDrawParts(window, ctx, all); };
    BenchCompare("bar label fit, language switched", runs, ours, baseline, "drawing the parts");
    auto steady = [&] { GraphicWindowFitBarLabels(w); };
    BenchCompare("bar label fit, nothing changed", runs, steady, baseline, "drawing the parts");
    GfxContextRelease(ctx);
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 51);
    LabelFit(runs);
    return 0;
}
