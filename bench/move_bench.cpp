// Moves a selection by one drag step with wires following, at 1,000, 5,000, 10,000 and 20,000 selected objects
// (nine in ten rectangles, one in ten short lines): an unselected wire touches each selected line and follows it. The
// yardstick is the floor of any mover: the same points offset in place by a bare loop over the object stream,
// without marking, bounds or wires. The ratio stays flat as the selection grows when the drag grows linearly.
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

GraphicRecord* BuildPage(int selected) {
    int lines = selected / 10, rects = selected - lines;
    PenReset();
    Pen.lineWidth = 1;
    GraphicRecord* g = GraphicCreatePage(1, 0);
    for (int i = 0; i < rects; ++i) {
        ObjNewRect(g, float(40 * (i % 75)), float(40 * (i / 75)), 20, 20, 0);
        ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
    }
    float below = float(40 * (rects / 75 + 2));
    for (int i = 0; i < lines; ++i) {
        float x = float(40 * (i % 75)), y = below + float(40 * (i / 75));
        ObjNewLine(g, x, y, x + 20, y, 0);
        ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
        ObjNewLine(g, x + 20, y, x + 20, y + 30, 0); // the attached wire, not selected
        ObjUpdateBounds(g, ObjIndexEntry(g, ObjIndexCount(g)));
    }
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        bool wire = i > rects && (i - rects) % 2 == 0;
        if (!wire) e->status |= kStatusSelected;
    }
    g->selCount = rects + lines;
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

void Compare(int selected, int runs) {
    GraphicRecord* ours = BuildPage(selected);
    GraphicRecord* bare = BuildPage(selected);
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
    char name[64];
    std::snprintf(name, sizeof name, "drag %d objects", selected);
    BenchCompare(name, runs, moveOurs, moveBare, "bare offset loop");
    GraphicDispose(ours);
    GraphicDispose(bare);
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 9);
    for (int selected : {1000, 5000, 10000, 20000})
        Compare(selected, runs);
    return 0;
}
