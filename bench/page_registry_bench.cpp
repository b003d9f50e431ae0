// Page documents entering and leaving the middle edition's shared project record: 100 pages of 200 objects each
// (50 placed devices with their designation fields; one designation on every page, the others their page's own)
// registered one after the other and then unregistered. Reports the time of the first (which also pays for loading
// the texts and fonts), the second, the 50th and the 100th registration and removal. The yardstick, in the same run, is the
// fullest edition registering the same pages into a project (ProjectAddPage).
//   page_registry_bench [DOCUMENTS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_project.h"
#include "core/device_tags.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "shell/page_registry.h"
#include "shell/project_restore.h"

namespace {

constexpr int kSymbolsPerPage = 50; // four objects each: group start, symbol block, designation field, group end

double Millis(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

GraphicRecord* MakePage(int16_t number) {
    GraphicRecord* g = GraphicCreatePage(uint16_t(number), 0);
    if (!g) return nullptr;
    g->pageNumber = number;
    for (int s = 0; s < kSymbolsPerPage; ++s)
        BenchPlaceDevice(g, s, s == 0 ? "-K1" : "-K" + std::to_string(number * 100 + s));
    return g;
}

struct Times {
    std::vector<double> in, out;
};

void Report(const char* what, const std::vector<double>& t) {
    double sum = 0;
    for (double v : t)
        sum += v;
    size_t n = t.size();
    std::printf("  %-34s first %7.3f  second %7.3f  50th %7.3f  last %7.3f  mean %7.3f ms\n", what, t[0],
                t[std::min<size_t>(1, n - 1)], t[std::min<size_t>(49, n - 1)], t[n - 1], sum / double(n));
}

Times RunDocuments(int documents) {
    EditionSet(Edition::Dornel);
    ProReset();
    std::vector<GraphicRecord*> pages;
    for (int d = 1; d <= documents; ++d)
        pages.push_back(MakePage(int16_t(d)));
    Times t;
    for (GraphicRecord* g : pages) {
        auto start = std::chrono::steady_clock::now();
        if (PgeRegisterView(g) != 0) std::fprintf(stderr, "registration failed\n");
        t.in.push_back(Millis(start));
    }
    uint32_t k1 = SymRefGetKen(1);
    std::printf("  -K1 on every page: one tag used %d times, %u references\n", int(KenGetUsed(k1)),
                SymRefCountUsed());
    // Closed oldest first, as documents mostly are: every close moves all later pages' indexes down.
    for (GraphicRecord* g : pages) {
        auto start = std::chrono::steady_clock::now();
        PgeUnregisterView(g);
        t.out.push_back(Millis(start));
        GraphicDispose(g);
    }
    ProRelease();
    return t;
}

std::vector<double> RunProject(int documents) {
    EditionSet(Edition::Zarvo);
    BenchOpenEmptyProject();
    std::vector<double> t;
    for (int d = 1; d <= documents; ++d) {
        GraphicRecord* g = MakePage(int16_t(d));
        auto start = std::chrono::steady_clock::now();
        if (ProjectAddPage(g) == 0) std::fprintf(stderr, "page not added\n");
        t.push_back(Millis(start));
    }
    ProDisposeTables();
    ProjectExtFree();
    ProZeroRecord();
    PgeMapClear();
    return t;
}

} // namespace

int main(int argc, char** argv) {
    int documents = argc > 1 ? std::atoi(argv[1]) : 100;
    if (documents < 1 || documents > 999) documents = 100;
    std::printf("%d page documents of %d objects each\n", documents, kSymbolsPerPage * 4);
    Times ours = RunDocuments(documents);
    std::vector<double> yardstick = RunProject(documents);
    Report("middle edition: register (open)", ours.in);
    Report("middle edition: unregister (close)", ours.out);
    Report("yardstick: project page added", yardstick);
    return 0;
}
