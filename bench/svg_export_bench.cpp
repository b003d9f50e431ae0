// SVG export of one page of about 20,000 objects (the benchmark page of 50 x 50 symbols) written into memory, side
// by side in one run with rsvg-convert reading and drawing the file that export wrote (wall time of the process).
// The goal is an export that takes at most half the time of that read. Usage: svg_export_bench [RUNS]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "bench_harness.h"
#include "bench_page.h"
#include "core/graphic_record.h"
#include "exchange/svg_export.h"

extern char** environ;

namespace {

double WallNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string FindTool(const std::string& name) {
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        std::filesystem::path p = std::filesystem::path(folder) / name;
        std::error_code error;
        if (std::filesystem::is_regular_file(p, error)) return p.string();
    }
    return {};
}

// rsvg-convert reading the file and drawing it into a PNG; the wall seconds, -1 when it fails.
double ReadOnce(const std::string& tool, const std::string& svg, const std::string& png) {
    std::vector<std::string> args = {tool, "-o", png, svg};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    double start = WallNow();
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return WallNow() - start;
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 5);
    // 8 objects a symbol and 27 for the frame: 50 x 50 symbols make 20,027 objects.
    BenchPage page = BenchMakePage(1, 50, 50);
    GraphicRecord* g = BenchBuildRecord(page);
    std::string svg = (std::filesystem::temp_directory_path() / "orvanta-svg-export-bench.svg").string();
    std::string png = (std::filesystem::temp_directory_path() / "orvanta-svg-export-bench.png").string();
    std::string rsvg = FindTool("rsvg-convert");
    std::printf("SVG export: one page of %zu objects\n", BenchCountObjects(page));

    std::vector<double> ours, theirs, ratios;
    size_t bytes = 0;
    for (int i = 0; i <= runs; ++i) {
        double start = WallNow();
        SVGWriter w;
        SVGPageToData(w, g);
        double a = WallNow() - start;
        bytes = w.out.size();
        std::ofstream(svg, std::ios::binary) << w.out;
        double b = rsvg.empty() ? -1 : ReadOnce(rsvg, svg, png);
        if (i == 0) continue; // warm-up
        ours.push_back(a);
        if (b > 0) {
            theirs.push_back(b);
            ratios.push_back(a / b);
        }
    }
    double a = BenchMedian(ours);
    std::printf("svg export     %9.1f ms   (%zu bytes, %d runs, median wall time)\n", a * 1e3, bytes, runs);
    if (theirs.empty()) {
        std::printf("rsvg-convert   not available (librsvg2-bin)\n");
    } else {
        double b = BenchMedian(theirs);
        std::printf("rsvg-convert   %9.1f ms   reading and drawing the same file\n", b * 1e3);
        std::printf("ratio          %9.3f   (export / read, median of the pairs; goal at most 0.5)\n",
                    BenchMedian(ratios));
    }
    std::remove(svg.c_str());
    std::remove(png.c_str());
    GraphicDispose(g);
    return 0;
}
