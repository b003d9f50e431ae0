// The menu state and the designation format. The menu-state pass (every menu of the bar evaluated for the front
// schematic window) with 5,000 selected objects, side by side with the same pass over the same page with nothing
// selected: the selection should cost next to nothing. And a designation-format change (by path, then by page)
// over a generated project of 2,000, 4,000 and 8,000 devices, side by side with one walk that forms every device's own
// position text. The first part needs a display (run under xvfb-run).
#include <cstdio>
#include <string>

#include "bench_harness.h"
#include "bench_page.h"
#include "bench_project.h"
#include "core/device_tags.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/xref_links.h"
#include "platform/win.h"
#include "render/selection.h"
#include "shell/menu_bar.h"
#include "shell/schematic_window.h"
#include "shell/special_menu.h"

namespace {

constexpr uint32_t kTagDoc = 0x77446F63;
constexpr int kPages = 100;

void MenuPass(int runs) {
    BenchPage page = BenchMakePage(1, 40, 40);
    GraphicRecord* g = BenchBuildRecord(page);
    Win* window = GraphicWindowCreate(0, 0, 1200, 900, kTagDoc, kWindowSchematic, kModeColor);
    if (!g || !window) {
        std::printf("menu state: no window (run under a display)\n");
        return;
    }
    GraphicWindowSetGraphic(window, g);
    AppBuildMenus();
    int32_t selected = 0;
    auto selectUpTo = [&](int32_t limit) {
        GraphicDeselectAll(g);
        selected = 0;
        for (int32_t i = 1; i <= ObjIndexCount(g) && selected < limit; ++i, ++selected)
            ObjSelect(g, ObjIndexEntry(g, i));
    };
    selectUpTo(5000);
    std::printf("Menu state: %d objects on the page, %d selected (selection count %d)\n", ObjIndexCount(g), selected,
                g->selCount);
    auto ours = [&] {
        g->selCount = selected;
        MenuUpdateAll(window);
    };
    auto baseline = [&] {
        int32_t kept = g->selCount;
        g->selCount = 0;
        MenuUpdateAll(window);
        g->selCount = kept;
    };
    BenchCompare("menu state, 5000 selected", runs, ours, baseline, "nothing selected");
}

void OpenProject(int devices) {
    BenchOpenEmptyProject();
    for (int p = 1; p <= kPages; ++p) {
        PageRecord r{};
        r.state = kPageUsed;
        r.number = int16_t(p);
        r.file = int16_t(p);
        PgeAdd(r);
    }
    PgeMapRebuild();
    for (int d = 0; d < devices; ++d) {
        KenRecord k{};
        k.kind = kSymContactor | 11;
        k.number = int16_t(d % 30000 + 1);
        uint32_t tag = KenAdd(k, ShortStringFrom("K" + std::to_string(d + 1)));
        SymRef coil{};
        coil.kind = kSymContactor | kSymMain | kSymOwnTag | 1;
        coil.pgeRef = uint32_t(d % kPages + 1);
        coil.lage = int32_t(coil.pgeRef) * 10 + d % 8;
        SymRefSetKen(SymRefAdd(coil), tag);
    }
}

volatile size_t Sink = 0;

void FormatChange(int runs, int devices) {
    OpenProject(devices);
    std::printf("Designation format: %d pages, %d devices, %u references\n", kPages, devices, SymRefCount());
    bool byPath = true;
    auto ours = [&] {
        KenApplyFormat(byPath ? 0x404 : 0x405, 0);
        byPath = !byPath;
    };
    auto baseline = [&] {
        size_t total = 0;
        ShortString text;
        for (uint32_t i = 1, n = SymRefCount(); i <= n; ++i) {
            SymRefGetLageText(text, i, pro.bmk);
            total += text.length;
        }
        Sink = total;
    };
    std::string name = "format change, " + std::to_string(devices) + " devices";
    BenchCompare(name.c_str(), runs, ours, baseline, "position texts");
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 7);
    // Three sizes: the time per device stays flat when the cost grows linearly with the devices.
    FormatChange(runs, 2000);
    FormatChange(runs, 4000);
    FormatChange(runs, 8000);
    MenuPass(runs);
    return 0;
}
