// The middle edition's device and connection lists refreshed over its open page documents: 10, 25 and 50 documents
// of 100 devices each (and 50 numbered wires between their pins), registered in the shared project record as opened
// documents are. One refresh of the device list builds its row map over every reference (what a list window does
// after a document opened or closed); one refresh of the connection list collects the connections of every open page
// by tracing its wires in its drawing. The yardstick, run
// side by side, is one walk over the same references and the same pages' objects reading each one's kind. The time
// per document at 25 and 50 documents against that at 10 shows whether the refresh grows linearly.
//   list_refresh_bench [RUNS]
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_harness.h"
#include "bench/bench_project.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/numbering.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/window_kinds.h"
#include "lists/device_list.h"
#include "lists/list_window.h"
#include "lists/wiring_tables.h"
#include "shell/page_registry.h"

namespace {

constexpr int kDevicesPerDocument = 100;

// A page document's drawing as its page file gives it: placed devices with their designation fields.
GraphicRecord* MakePage(int16_t number) {
    GraphicRecord* g = GraphicCreatePage(uint16_t(number), 0);
    if (!g) return nullptr;
    g->pageNumber = number;
    for (int s = 0; s < kDevicesPerDocument; ++s)
        BenchPlaceDevice(g, s, "-K" + std::to_string(number * 1000 + s));
    return g;
}

// The device's reference that the registered page's n-th symbol carries.
uint32_t DeviceRef(GraphicRecord* g, int n) {
    int seen = 0;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (ObjStatusKind(e->status) == kKindSymb && seen++ == n)
            return ItemU32(ObjFindMainItem(g, e->offset), offsetof(SymbItem, symbol));
    }
    return 0;
}

void ConnectionField(GraphicRecord* g, float x, float y, uint32_t ref, uint32_t fieldKind) {
    FieldItemHead head{};
    head.frame = {x, y - 8, 20, 8};
    head.argument = fieldKind;
    head.reference = ref;
    ObjNewAns(g, head, {x, y}, ShortStringFrom("1"), 0);
}

// One wire per pair of devices, from a pin of one to a pin of the other, numbered by a wire number in its middle:
// half as many connections as devices.
void Wire(GraphicRecord* g) {
    const uint32_t page = uint32_t(g->owner);
    for (int k = 0; k < kDevicesPerDocument / 2; ++k) {
        const float y = 700 + float(k) * 10;
        SymRef number{};
        number.kind = kSymWireNumber;
        number.pgeRef = page;
        number.lage = int32_t(page) * 10 + k % 10;
        const uint32_t n = SymRefAdd(number);
        ConnectionField(g, 100, y, DeviceRef(g, 2 * k), kSymContactor | 1);
        ObjNewLine(g, 100, y, 300, y, 0);
        ConnectionField(g, 300, y, DeviceRef(g, 2 * k + 1), kSymContactor | 2);
        ConnectionField(g, 200, y, n, kSymAliasCable | 0);
    }
}

// Reads every reference's kind and every open page's objects' status: the least any refresh must touch.
uint32_t Walk() {
    uint32_t sum = 0;
    for (uint32_t i = 1; i <= SymRefCount(); ++i)
        sum += SymRefGetKind(i);
    for (uint32_t p = 1; p <= PgeCount(); ++p)
        if (GraphicRecord* g = PgeGetView(p))
            for (int32_t i = 1; i <= ObjIndexCount(g); ++i)
                sum += ObjIndexEntry(g, i)->status;
    return sum;
}

volatile uint32_t sink = 0;

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 9);
    EditionSet(Edition::Dornel);
    std::printf("middle edition, %d devices per page document\n", kDevicesPerDocument);
    const int counts[] = {10, 25, 50};
    double deviceMs[3] = {}, connectionMs[3] = {};
    for (int c = 0; c < 3; ++c) {
        const int documents = counts[c];
        ProReset();
        std::vector<GraphicRecord*> pages;
        for (int d = 1; d <= documents; ++d) {
            GraphicRecord* g = MakePage(int16_t(d));
            if (!g || PgeRegisterView(g) != 0) {
                std::fprintf(stderr, "document %d could not be registered\n", d);
                return 1;
            }
            Wire(g);
            pages.push_back(g);
        }
        const uint32_t devices = uint32_t(documents * kDevicesPerDocument);
        if (SymRefCountUsed() != devices + devices / 2) {
            std::fprintf(stderr, "%u references for %u devices and %u wire numbers\n", SymRefCountUsed(), devices,
                         devices / 2);
            return 1;
        }
        ListWindowRecord* list = ListWindowRecordCreate(kWindowDeviceList);
        const ListKindHooks* hooks = ListHooksOf(kWindowDeviceList);
        hooks->init(list);
        hooks->bind(list);
        std::string name = "device list, " + std::to_string(documents) + " docs";
        BenchFigures d = BenchCompare(
            name.c_str(), runs, [list] { ListSetRowCount(list, GerFilterRows(list)); },
            [] { sink = Walk(); }, "walk");
        std::printf("  %d rows in the device list's first tab\n", list->rowCount);
        name = "connection list, " + std::to_string(documents) + " docs";
        BenchFigures k = BenchCompare(
            name.c_str(), runs, [] { ConCalculateFromWiring(false); }, [] { sink = Walk(); }, "walk");
        if (ConCount() != devices / 2) std::fprintf(stderr, "%u connections for %u wires\n", ConCount(), devices / 2);
        ListWindowRecordDispose(list);
        deviceMs[c] = d.ours * 1e3;
        connectionMs[c] = k.ours * 1e3;
        for (GraphicRecord* g : pages) {
            PgeUnregisterView(g);
            GraphicDispose(g);
        }
        ProRelease();
    }
    std::printf("time per document, relative to 10 documents (1.00 = linear):\n");
    for (int c = 1; c < 3; ++c)
        std::printf("  %2d documents: device list %.2f, connection list %.2f\n", counts[c],
                    (deviceMs[c] / counts[c]) / (deviceMs[0] / counts[0]),
                    (connectionMs[c] / counts[c]) / (connectionMs[0] / counts[0]));
    EditionSet(Edition::Zarvo);
    return 0;
}
