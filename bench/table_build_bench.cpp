// Building a project's tables as the page reader and the importers do: per page a page record, eight devices with
// their tags and a reference each whose text is set as soon as it is added. The yardstick is the floor of that work:
// the same records appended to plain arrays and the same texts to one byte string. At 2,000 and at 8,000 pages the
// ratio stays flat when adding a reference and its text costs the same however many came before.
//   table_build_bench [runs]
#include <cstdio>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "core/device_tags.h"
#include "core/names.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"

namespace {

constexpr int kDevicesPerPage = 8;

void BuildTables(uint32_t pages) {
    ProZeroRecord();
    PgeMapClear();
    ProCreateTables();
    uint32_t anl = AnlAppend(ShortStringFrom("A1"));
    uint32_t ort = OrtAppend(ShortStringFrom("S1"));
    for (uint32_t n = 1; n <= pages; ++n) {
        PageRecord p{};
        p.state = kPageUsed;
        p.number = n;
        p.file = n;
        p.anlRef = anl;
        p.ortRef = ort;
        uint32_t page = PgeAdd(p);
        PgeSetText(ShortStringFrom("Page " + std::to_string(n)), page, 4);
        for (int d = 0; d < kDevicesPerPage; ++d) {
            KenRecord k{};
            k.kind = 0x1D03;
            k.used = 1;
            k.number = int16_t((n * kDevicesPerPage + d) % 30000 + 1);
            uint32_t tag = KenAdd(k, ShortStringFrom("K" + std::to_string(n) + "." + std::to_string(d)));
            SymRef s{};
            s.kind = 0x1D03;
            s.pgeRef = page;
            s.kenRef = tag;
            s.ptH = int16_t(40 * d);
            s.ptV = 100;
            uint32_t ref = SymRefAdd(s);
            SymRefSetText(ShortStringFrom("Motor " + std::to_string(d)), ref, 1);
        }
    }
    ProDisposeTables();
    ProZeroRecord();
    PgeMapClear();
}

// The same records and texts appended where nothing else has to be kept right.
void BuildFloor(uint32_t pages) {
    std::vector<PageRecord> pageRecords;
    std::vector<KenRecord> tags;
    std::vector<SymRef> refs;
    std::string texts;
    for (uint32_t n = 1; n <= pages; ++n) {
        PageRecord p{};
        p.number = n;
        p.offset = uint32_t(texts.size());
        pageRecords.push_back(p);
        texts += "Page " + std::to_string(n);
        for (int d = 0; d < kDevicesPerPage; ++d) {
            KenRecord k{};
            k.offset = uint32_t(texts.size());
            tags.push_back(k);
            texts += "K" + std::to_string(n) + "." + std::to_string(d);
            SymRef s{};
            s.pgeRef = uint32_t(pageRecords.size());
            s.kenRef = uint32_t(tags.size());
            s.offset = uint32_t(texts.size());
            refs.push_back(s);
            texts += "Motor " + std::to_string(d);
        }
    }
    if (refs.size() != size_t(pages) * kDevicesPerPage) std::printf("?");
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 7);
    for (uint32_t pages : {2000u, 8000u}) {
        char name[64];
        std::snprintf(name, sizeof name, "tables of %u pages", pages);
        BenchCompare(
            name, runs, [&] { BuildTables(pages); }, [&] { BuildFloor(pages); }, "plain appends");
    }
    return 0;
}
