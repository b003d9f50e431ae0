// Builds a project of many pages through the table operations, saves its index and opens it again, timing each
// step. Every page holds devices with their tags and a pair of interruption points; with "tagged" the points still
// hold a device tag (as packages of older versions do), which the first open turns into a text of the point.
// With "plain" the points hold none: the same open without that step is the yardstick.
//   project_tables_bench PAGES tagged|plain
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/device_tags.h"
#include "core/names.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "fileformats/project_index.h"
#include "fileformats/project_package.h"

namespace {

// Processor seconds of this process since a start mark: a busy machine stretches wall time, not these.
double Seconds(std::clock_t since) {
    return double(std::clock() - since) / CLOCKS_PER_SEC;
}

void Fresh() {
    ProZeroRecord();
    PgeMapClear();
    pro.hide = 65535;
    ProCreateTables();
    ProjectExtCreate();
}

void Close() {
    ProDisposeTables();
    ProjectExtFree();
    ProZeroRecord();
    PgeMapClear();
}

constexpr int kDevicesPerPage = 8;

void Build(uint32_t pages, bool tagged) {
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
        AnlRetain(anl);
        OrtRetain(ort);
        for (int d = 0; d < kDevicesPerPage; ++d) {
            KenRecord k{};
            k.kind = 0x1D03;
            k.used = 1;
            k.number = int16_t((n * kDevicesPerPage + d) % 30000 + 1);
            k.anlRef = anl;
            k.ortRef = ort;
            AnlRetain(anl);
            OrtRetain(ort);
            uint32_t tag = KenAdd(k, ShortStringFrom("K" + std::to_string(n) + "." + std::to_string(d)));
            SymRef s{};
            s.kind = 0x1D03;
            s.pgeRef = page;
            s.kenRef = tag;
            s.ptH = 40 * d;
            s.ptV = 100;
            uint32_t ref = SymRefAdd(s);
            SymRefSetText(ShortStringFrom("Motor " + std::to_string(d)), ref, 1);
        }
        // A pair of interruption points leading to the next page; older packages kept the partner's name in a tag.
        uint32_t tag = 0;
        if (tagged) {
            KenRecord k{};
            k.kind = 0x1100;
            k.used = 2;
            k.anlRef = anl;
            k.ortRef = ort;
            AnlRetain(anl);
            OrtRetain(ort);
            tag = KenAdd(k, ShortStringFrom("L" + std::to_string(n)));
        }
        for (int side = 0; side < 2; ++side) {
            SymRef s{};
            s.kind = 0x1100;
            s.pgeRef = page;
            s.kenRef = tag;
            s.ptH = 400 * side;
            SymRefAdd(s);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PAGES tagged|plain\n", argv[0]);
        return 2;
    }
    uint32_t pages = uint32_t(std::strtoul(argv[1], nullptr, 10));
    bool tagged = std::string(argv[2]) == "tagged";
    auto folder = std::filesystem::temp_directory_path() / ("orvanta_bench_" + std::to_string(::getpid()) + ".vrf");
    std::filesystem::create_directories(folder);

    Fresh();
    std::clock_t start = std::clock();
    Build(pages, tagged);
    double build = Seconds(start);
    if (ProWriteMain(folder.string()) != 0) return 1;
    Close();

    Fresh();
    start = std::clock();
    OSStatusCode status = ProOpenMain(folder.string());
    double open = Seconds(start);
    uint32_t tagsInUse = 0, named = 0;
    for (uint32_t k = 1; k <= KenCount(); ++k)
        tagsInUse += KenGetKind(k) != 0;
    for (uint32_t i = 1; i <= SymRefCount(); ++i) {
        ShortString text;
        SymRefGetText(text, i, 0);
        named += (SymRefGetKind(i) & 0xFFF) == 0x100 && text.length > 0;
    }
    std::printf("%u pages (%s): build %.3f s, open %.3f s (processor time); %u references, %u points named, %u of %u tags in use\n",
                pages, argv[2], build, open, SymRefCount(), named, tagsInUse, KenCount());
    Close();
    std::filesystem::remove_all(folder);
    return status == 0 ? 0 : 1;
}
