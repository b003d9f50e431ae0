// Reference sync of a large project: every interruption point relinked over the pages and every cross-reference
// text (the position a contact, its coil's slot and an interruption point show) formed again, as after a page move.
// The baseline is the floor of that work: one walk over the same tables forming each reference's own position text.
// Run at three sizes: the time per device stays flat when the cost grows linearly with the devices.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_harness.h"
#include "bench/bench_project.h"
#include "core/contact_slots.h"
#include "core/device_tags.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/xref_links.h"
#include "lists/contact_assign.h"

namespace {

constexpr int kPages = 200;
constexpr int kContactsPerDevice = 3;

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
    ShortString label = ShortStringFrom("L1");
    for (int p = 1; p <= kPages; ++p) {
        // One potential through every page: "<<" at the left edge, ">>" at the right.
        for (uint32_t kind : {kRefBackward, kRefForward}) {
            SymRef r{};
            r.kind = kind;
            r.pgeRef = uint32_t(p);
            r.lage = p * 10 + (kind == kRefForward ? 9 : 0);
            r.ansRef = PinAppendLabel(0, label);
            uint32_t i = SymRefAdd(r);
            if (kind == kRefForward) {
                SymRefSetLink(i, i - 1);
                SymRefSetLink(i - 1, i);
            }
        }
    }
    for (int d = 0; d < devices; ++d) {
        KenRecord k{};
        k.kind = kSymContactor | 11;
        k.number = int16_t(d % 30000 + 1);
        uint32_t tag = KenAdd(k, ShortStringFrom("K" + std::to_string(d + 1)));
        SymRef coil{};
        coil.kind = kSymContactor | kSymOwnTag | 1;
        coil.pgeRef = uint32_t(d % kPages + 1);
        coil.lage = int32_t(coil.pgeRef) * 10 + d % 8;
        uint32_t c = SymRefAdd(coil);
        SymRefSetKen(c, tag);
        for (int n = 0; n < kContactsPerDevice; ++n) {
            uint32_t slot = QueAdd(c, 1);
            SymRef contact{};
            contact.kind = kSymContact | 1;
            contact.pgeRef = uint32_t((d + n + 1) % kPages + 1);
            contact.lage = int32_t(contact.pgeRef) * 10 + n;
            QueLinkContact(SymRefAdd(contact), c, slot);
        }
    }
}

void CloseProject() {
    ProDisposeTables();
    ProjectExtFree();
    ProZeroRecord();
    PgeMapClear();
}

volatile size_t Sink = 0;

void FullSync() {
    SymRefRelinkAllPages();
    size_t total = 0;
    ShortString text;
    for (uint32_t i = 1, n = SymRefCount(); i <= n; ++i)
        total += size_t(SymRefGetMainLageText(text, i, pro.bmk));
    for (uint32_t q = 1, n = QueCount(); q <= n; ++q) {
        QueGetLageText(text, q, pro.bmk);
        total += text.length;
    }
    Sink = total;
}

void OwnTextsOnly() {
    size_t total = 0;
    ShortString text;
    for (uint32_t i = 1, n = SymRefCount(); i <= n; ++i) {
        SymRefGetLageText(text, i, pro.bmk);
        total += text.length;
    }
    for (uint32_t q = 1, n = QueCount(); q <= n; ++q) {
        SymRefGetLageText(text, QueGetContact(q), pro.bmk);
        total += text.length;
    }
    Sink = total;
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 5);
    for (int devices : {1000, 2000, 4000}) {
        OpenProject(devices);
        std::printf("%d pages, %d devices, %d contacts, %u references\n", kPages, devices, devices * kContactsPerDevice,
                    SymRefCount());
        FullSync();
        OwnTextsOnly();
        std::vector<double> ours, floor;
        for (int r = 0; r < runs; ++r) {
            ours.push_back(BenchTime(FullSync));
            floor.push_back(BenchTime(OwnTextsOnly));
        }
        double a = BenchMedian(ours), b = BenchMedian(floor);
        std::printf("  full sync %8.2f ms   own texts only %8.2f ms   ratio %.1f   per device %.2f us   (%d runs, "
                    "medians)\n",
                    a * 1e3, b * 1e3, b > 0 ? a / b : 0, a * 1e6 / devices, runs);
        std::fflush(stdout);
        CloseProject();
    }
    return 0;
}
