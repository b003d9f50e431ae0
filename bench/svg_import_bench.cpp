// Import of every SVG of a folder (the W3C files of the outside corpus by default) into new pages, next to
// rsvg-convert rendering the same files to PNG. rsvg-convert runs as a child process (started directly, no shell),
// once per file, so its figure holds its start-up as well; both sides are measured as processor time (ours the
// thread's, the baseline's that of the finished children).
//   svg_import_bench [runs] [folder]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "exchange/svg_import.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

long ImportAll(const std::vector<std::string>& files) {
    long objects = 0;
    for (const std::string& file : files) {
        GraphicRecord* g = GraphicCreatePage(0, uint16_t(0xFFFF));
        if (!g) continue;
        SVGImportReport report;
        if (SVGImportURL(file, g, &report) == kStatusOK) objects += report.objects;
        GraphicDispose(g);
    }
    return objects;
}

double ChildrenSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// rsvg-convert FILE -o OUT for every file; the number that succeeded.
int RenderAll(const std::vector<std::string>& files, const std::string& out) {
    int done = 0;
    for (const std::string& file : files) {
        std::vector<std::string> args = {"rsvg-convert", file, "-o", out};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "rsvg-convert", nullptr, nullptr, argv.data(), environ) != 0) continue;
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) ++done;
    }
    return done;
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 5);
    std::string folder = argc > 2 ? argv[2] : "/work/shared/corpus/svg/w3c";
    EditionSet(Edition::Zarvo);
    PenReset();
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "svg_import_bench: no SVG files in %s\n", folder.c_str());
        return 1;
    }
    std::string out = (fs::temp_directory_path() / ("svg_import_bench_" + std::to_string(getpid()) + ".png")).string();
    long objects = ImportAll(files);
    int rendered = RenderAll(files, out);
    std::printf("%zu files; our import made %ld objects; rsvg-convert rendered %d files\n", files.size(), objects,
                rendered);
    std::vector<double> ours, theirs, ratios;
    for (int i = 0; i < runs; ++i) {
        double a = BenchNow();
        ImportAll(files);
        double ta = BenchNow() - a;
        double b = ChildrenSeconds();
        RenderAll(files, out);
        double tb = ChildrenSeconds() - b;
        ours.push_back(ta);
        theirs.push_back(tb);
        ratios.push_back(tb > 0 ? ta / tb : 0);
    }
    fs::remove(out, error);
    std::printf("%-28s ours %9.2f ms   %s %9.2f ms   ratio %.3f   (%d runs, medians)\n", "svg import, w3c set",
                BenchMedian(ours) * 1e3, "rsvg-convert", BenchMedian(theirs) * 1e3, BenchMedian(ratios), runs);
    return 0;
}
