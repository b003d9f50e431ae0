// The device list and the terminal plan over a generated project: building the rows, sorting by each column and
// scrolling to the end, at 1,000, 2,000 and 4,000 devices (500, 1,000 and 2,000 terminals). The baseline is the
// floor of a sort: the same references ordered by their position word alone, every one for the device list's first
// tab and the terminals for the terminal plan. The time per n log n, set against the first size's, shows whether the
// cost grows faster than a sort must.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_harness.h"
#include "core/device_tags.h"
#include "core/names.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "lists/device_list.h"
#include "lists/list_cells.h"
#include "lists/list_window.h"
#include "lists/terminal_plan.h"
#include "tests/support/list_columns.h"
#include "ui/item_bar.h"

namespace {

constexpr int kPages = 100;

void OpenProject(int devices) {
    ProZeroRecord();
    PgeMapClear();
    pro.hide = 65535;
    pro.pages = 9999;
    pro.bmk = 2;
    ProCreateTables();
    ProjectExtCreate();
    for (int p = 1; p <= kPages; ++p) {
        PageRecord r{};
        r.state = kPageUsed;
        r.number = int16_t(p);
        r.file = int16_t(p);
        PgeAdd(r);
    }
    PgeMapRebuild();
    uint32_t orts[4];
    for (int o = 0; o < 4; ++o)
        orts[o] = OrtAppend(ShortStringFrom("Cabinet " + std::to_string(o + 1)));
    uint32_t types[16];
    for (int t = 0; t < 16; ++t)
        types[t] = TypAdd(ShortStringFrom("ART-" + std::to_string((t * 7919) % 1000)));
    // Devices in a scrambled order, so that every sort has work to do.
    for (int i = 0; i < devices; ++i) {
        int k = int((uint64_t(i) * 2654435761u) % uint64_t(devices));
        SymRef r{};
        r.kind = kSymContactor | kSymOwnTag | 11;
        r.pgeRef = uint32_t(1 + k % kPages);
        r.lage = int32_t((1 + k % kPages) * 10 + k % 10);
        r.ansRef = PinAppendLabel(PinAppendLabel(0, ShortStringFrom(std::to_string(k % 97))), ShortStringFrom("A2"));
        uint32_t ref = SymRefAdd(r);
        KenRecord tag{};
        tag.kind = kSymContactor | 11;
        tag.ortRef = orts[k % 4];
        OrtRetain(tag.ortRef);
        SymRefSetKen(ref, KenAdd(tag, ShortStringFrom("K" + std::to_string(k))));
        SymRefSetText(ShortStringFrom("Motor " + std::to_string(k * 31 % 1000)), ref, 0);
        SymRefSetArticleKey(ShortStringFrom("ART-" + std::to_string(((k % 16) * 7919) % 1000)), ref);
    }
    static_cast<void>(types);
    KleCreate();
    for (int i = 0; i < devices / 2; ++i) {
        int k = int((uint64_t(i) * 40503u) % uint64_t(devices / 2));
        SymRef r{};
        r.kind = kSymTerminal | kSymOwnTag;
        r.pgeRef = uint32_t(1 + k % kPages);
        r.lage = int32_t((1 + k % kPages) * 10 + k % 10);
        r.ansRef = PinAppendLabel(0, ShortStringFrom(std::to_string(k % 40 + 1)));
        uint32_t ref = SymRefAdd(r);
        KenRecord tag{};
        tag.kind = kSymTerminal | 24;
        SymRefSetKen(ref, KenAdd(tag, ShortStringFrom("X" + std::to_string(k / 40))));
        uint32_t record = KleAdd(ref);
        SymRefSetLink(ref, record);
        KleSetConnection(record, 3, ConnectionWord(ref, 0));
        KleSetConnection(record, 7, ConnectionWord(uint32_t(1 + (k * 13) % devices), 0));
        KleSetConnection(record, 8, ConnectionWord(uint32_t(1 + (k * 17) % devices), 1));
    }
}

void CloseProject() {
    ProDisposeTables();
    ProjectExtFree();
    ProZeroRecord();
    PgeMapClear();
}

// Opening the device list, sorting by every column it sorts and scrolling to the end.
void DeviceListWork() {
    ListWindowRecord* r = ListWindowRecordCreate(kWindowDeviceList);
    const ListKindHooks* h = ListHooksOf(kWindowDeviceList);
    h->init(r);
    h->bind(r);
    GerChooseTab(r, 1);
    for (uint32_t code : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 10u, 11u}) {
        ItemBarSetActive(r->header, ListColumnItem(r->header, code));
        ListSetRowCount(r, GerFilterRows(r));
        ListScrollKeyDelta(r, 4);
    }
    ListWindowRecordDispose(r);
}

void TerminalPlanWork() {
    ListWindowRecord* r = ListWindowRecordCreate(kWindowTerminalPlan);
    const ListKindHooks* h = ListHooksOf(kWindowTerminalPlan);
    h->init(r);
    h->bind(r);
    for (uint32_t code : {2u, 3u, 6u, 7u, 8u}) {
        KleSortByColumn(code, false);
        ListScrollKeyDelta(r, 4);
    }
    ListWindowRecordDispose(r);
}

// The floor: the references the list shows (every one on the device list's first tab, the terminals alone on the
// terminal plan) ordered by their position word, once per column the list is sorted by.
void BaselineSort(int columns, bool terminalsOnly) {
    std::vector<std::pair<int32_t, uint32_t>> keys;
    for (uint32_t i = 1; i <= SymRefCount(); ++i)
        if (!terminalsOnly || (SymRefGetKind(i) & kSymClassMask) == kSymTerminal) keys.push_back({SymRefGetLage(i), i});
    for (int c = 0; c < columns; ++c) {
        std::vector<std::pair<int32_t, uint32_t>> copy = keys;
        std::stable_sort(copy.begin(), copy.end());
    }
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 5);
    double perDevice[3] = {}, perTerminal[3] = {};
    const int sizes[3] = {1000, 2000, 4000};
    for (int s = 0; s < 3; ++s) {
        int n = sizes[s];
        OpenProject(n);
        std::string name = "device list " + std::to_string(n);
        BenchFigures d = BenchCompare(
            name.c_str(), runs, DeviceListWork, [] { BaselineSort(10, false); }, "position sort");
        name = "terminal plan " + std::to_string(n / 2);
        BenchFigures t = BenchCompare(
            name.c_str(), runs, TerminalPlanWork, [] { BaselineSort(5, true); }, "position sort");
        perDevice[s] = d.ours / (n * std::log2(double(n)));
        perTerminal[s] = t.ours / ((n / 2) * std::log2(double(n / 2)));
        CloseProject();
    }
    std::printf("growth against n log n, 1k -> 2k -> 4k: device list %.2f %.2f, terminal plan %.2f %.2f (1.00 = n log "
                "n)\n",
                perDevice[1] / perDevice[0], perDevice[2] / perDevice[0], perTerminal[1] / perTerminal[0],
                perTerminal[2] / perTerminal[0]);
    return 0;
}
