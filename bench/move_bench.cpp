// Moves a selection of 5,000 objects (4,500 rectangles and 500 short lines) by one drag step with wires following:
// 500 unselected wires touch the selected lines and follow them. The yardstick is the floor of any mover: the same
// points offset in place by a bare loop over the object stream, without marking, bounds or wires.
//   move_bench [runs]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_harness.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "editing/transform.h"
#include "editing/wires.h"
#include "render/bounds.h"
#include "render/selection.h"

namespace {

constexpr int kRects = 4500;
constexpr int kLines = 500;

GraphicRecord* BuildPage() {
    PenReset();
    Pen.lineWidth = 1;
    GraphicRecord* g = GraphicCreatePage(1, 0);
    for (int i = 0; i < kRects; ++i) {
        ObjNewRect(g, float(40 * (i % 75)), float(40 * (i / 75)), 20, 20, 0);
        ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
    }
    for (int i = 0; i < kLines; ++i) {
        float x = float(40 * (i % 25)), y = 3000 + float(40 * (i / 25));
        ObjNewLine(g, x, y, x + 20, y, 0);
        ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
        ObjNewLine(g, x + 20, y, x + 20, y + 30, 0); // the attached wire, not selected
        ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
    }
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        bool wire = i > kRects && (i - kRects) % 2 == 0;
        if (!wire) e->status |= kStatusSelected;
    }
    g->selCount = kRects + kLines;
    GraphicUpdateSelection(g);
    return g;
}

// Offsets every point and origin of the selected objects' main items in place.
void OffsetBare(GraphicRecord* g, float dx, float dy) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!(e->status & kStatusSelected)) continue;
        uint8_t* item = ObjFindMainItem(g, e->offset);
        if ((ItemCode(item) & 0xFF) == kKindLine) {
            for (int k = 0; k < 2; ++k) {
                FloatPoint p = ItemPointAt(item, k);
                ItemSetPointAt(item, k, {p.x + dx, p.y + dy});
            }
        } else {
            ItemSetF32(item, 4, ItemF32(item, 4) + dx);
            ItemSetF32(item, 8, ItemF32(item, 8) + dy);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 9);
    GraphicRecord* ours = BuildPage();
    GraphicRecord* bare = BuildPage();
    float step = 8;
    auto moveOurs = [&] {
        GraphicWireModeBegin(ours, kWindowWiresFollow);
        WireFollowBegin(ours);
        GraphicDragSelectionBy(ours, step, step);
        WireFollowMove(ours, step, step);
        WireFollowEnd(ours);
        step = -step;
    };
    float bareStep = 8;
    auto moveBare = [&] {
        OffsetBare(bare, bareStep, bareStep);
        bareStep = -bareStep;
    };
    moveOurs();
    moveBare();
    std::vector<double> a, b, ratios;
    for (int i = 0; i < runs; ++i) {
        double ta = BenchTime(moveOurs);
        double tb = BenchTime(moveBare);
        a.push_back(ta);
        b.push_back(tb);
        ratios.push_back(tb > 0 ? ta / tb : 0);
    }
    std::printf("drag 5000 objects, 500 wires  ours %9.2f ms   bare offset loop %9.2f ms   ratio %.1f   (%d runs, "
                "medians)\n",
                BenchMedian(a) * 1e3, BenchMedian(b) * 1e3, BenchMedian(ratios), runs);
    GraphicDispose(ours);
    GraphicDispose(bare);
    return 0;
}
