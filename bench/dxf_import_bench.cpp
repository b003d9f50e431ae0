// DXF import speed: generated drawings imported into a new page, side by side in one run with ezdxf (python3-ezdxf)
// reading the same file: 200,000 LINE entities, 2,000 and 8,000 block definitions each inserted once, and 100,000
// lines spread over 1,000 layers (so that the figures show whether looking a block or a layer up grows with the
// blocks or layers before it). Prints the median wall time of each,
// entities per second and the ratio. Usage: dxf_import_bench [RUNS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench_harness.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_store.h"
#include "core/preferences_record.h"
#include "dxf/dxf_import.h"
#include "shell/preferences.h"

extern char** environ;

namespace {

constexpr int kLines = 200000;

// The drawing: a header with its extents and units, then the lines as a common writer puts them.
std::string MakeDrawing() {
    std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$INSUNITS\n 70\n4\n"
                       "  9\n$EXTMIN\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  9\n$EXTMAX\n 10\n400.0\n 20\n280.0\n 30\n0.0\n"
                       "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    text.reserve(size_t(kLines) * 160);
    char entity[256];
    for (int i = 0; i < kLines; ++i) {
        double x = (i % 400), y = (i / 400) % 280;
        std::snprintf(entity, sizeof entity,
                      "  0\nLINE\n  5\n%X\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n%.4f\n 20\n%.4f\n"
                      " 30\n0.0\n 11\n%.4f\n 21\n%.4f\n 31\n0.0\n",
                      i + 256, x, y, x + 0.75, y + 0.5);
        text += entity;
    }
    text += "  0\nENDSEC\n  0\nEOF\n";
    return text;
}

// `n` block definitions of one line each, then an INSERT of each in an order of its own.
std::string MakeBlocks(int n) {
    std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
                       "  0\nSECTION\n  2\nBLOCKS\n";
    char entity[512];
    for (int i = 0; i < n; ++i) {
        std::snprintf(entity, sizeof entity,
                      "  0\nBLOCK\n  8\n0\n  2\nPART%d\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                      "  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n%.1f\n 21\n1.0\n  0\nENDBLK\n  8\n0\n",
                      i, 1.0 + i % 7);
        text += entity;
    }
    text += "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < n; ++i) {
        std::snprintf(entity, sizeof entity, "  0\nINSERT\n  8\n0\n  2\nPART%d\n 10\n%d.0\n 20\n%d.0\n 30\n0.0\n",
                      int((int64_t(i) * 7919) % n), i % 100 * 10, i / 100 * 5);
        text += entity;
    }
    return text + "  0\nENDSEC\n  0\nEOF\n";
}

// `layers` layers, then `lines` LINE entities spread over them.
std::string MakeLayers(int layers, int lines) {
    std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
                       "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n";
    char entity[256];
    for (int i = 0; i < layers; ++i) {
        std::snprintf(entity, sizeof entity, "  0\nLAYER\n  2\nLayer-%d\n 70\n0\n 62\n%d\n  6\nCONTINUOUS\n", i,
                      1 + i % 255);
        text += entity;
    }
    text += "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < lines; ++i) {
        double x = (i % 400), y = (i / 400) % 280;
        std::snprintf(entity, sizeof entity, "  0\nLINE\n  8\nLayer-%d\n 10\n%.1f\n 20\n%.1f\n 11\n%.1f\n 21\n%.1f\n",
                      int((int64_t(i) * 7919) % layers), x, y, x + 0.75, y + 0.5);
        text += entity;
    }
    return text + "  0\nENDSEC\n  0\nEOF\n";
}

double WallNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One import of the file into a new page; the seconds it took, or -1 on failure.
double ImportOnce(const std::string& path, int32_t& objects) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    GraphicRecord* g = GraphicCreatePage(1, 0xFFFF);
    GraphicAddDefaultLayer(g);
    uint32_t options = 0;
    double start = WallNow();
    OSStatusCode status = DXFImportDescriptor(fd, g, options, path, 0);
    double seconds = WallNow() - start;
    objects = ObjIndexCount(g);
    GraphicDispose(g);
    close(fd);
    return status == kStatusOK ? seconds : -1;
}

// ezdxf reading the file in a python process; the seconds of its own read, or -1 when it cannot run.
double EzdxfOnce(const std::string& path, int& entities) {
    const char* script = "import sys, time, ezdxf\n"
                         "t = time.perf_counter()\n"
                         "doc = ezdxf.readfile(sys.argv[1])\n"
                         "n = len(doc.modelspace())\n"
                         "print(time.perf_counter() - t, n)\n";
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> args = {"/usr/bin/python3", "-c", script, path};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    double seconds = -1;
    if (std::sscanf(out.c_str(), "%lf %d", &seconds, &entities) != 2) return -1;
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 3);
    PrfSetDefaults(prf);
    std::string path = (std::filesystem::temp_directory_path() / "orvanta-dxf-import-bench.dxf").string();
    struct Drawing {
        std::string name;
        std::string text;
        int entities;
    };
    const Drawing drawings[] = {{"200,000 lines", MakeDrawing(), kLines},
                                {"2,000 blocks", MakeBlocks(2000), 2000},
                                {"8,000 blocks", MakeBlocks(8000), 8000},
                                {"100,000 lines on 1,000 layers", MakeLayers(1000, 100000), 100000}};
    for (const Drawing& d : drawings) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(d.text.data(), 1, d.text.size(), f) != d.text.size()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
        std::printf("drawing: %s, %.1f MB\n", d.name.c_str(), double(d.text.size()) / 1e6);
        std::vector<double> ours, theirs;
        int32_t objects = 0;
        int entities = 0;
        for (int i = 0; i < runs; ++i) {
            double a = ImportOnce(path, objects);
            double b = EzdxfOnce(path, entities);
            if (a < 0) {
                std::fprintf(stderr, "the import failed\n");
                return 1;
            }
            ours.push_back(a);
            if (b >= 0) theirs.push_back(b);
        }
        double a = BenchMedian(ours);
        std::printf("dxf import   %9.1f ms   %10.0f entities/s   (%d objects, %d runs, median)\n", a * 1e3,
                    d.entities / a, objects, runs);
        if (theirs.empty()) {
            std::printf("ezdxf        not available (python3-ezdxf)\n");
        } else {
            double b = BenchMedian(theirs);
            std::printf("ezdxf read   %9.1f ms   %10.0f entities/s   (%d entities)\n", b * 1e3, d.entities / b,
                        entities);
            std::printf("speed-up     %9.1f x\n", b / a);
        }
    }
    std::remove(path.c_str());
    return 0;
}
