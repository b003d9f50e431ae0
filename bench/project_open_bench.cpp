// Opening a generated project of 100, 250, 500 and 1,000 pages: the project opened from its package (index read, tables
// repaired) up to its first page loaded and drawn into a view bitmap, and up to every page loaded as the program's
// loops over every page load them (the files of the next pages asked of the kernel's read-ahead when they are not in
// the page cache), with the read-ahead forced and left out beside it; side by side
// with the floor of that work, the same files read whole as bytes. Every page loaded is timed on the process's
// processor time and on the wall clock, with the files in the page cache and
// dropped from it before each run (cold). Warm, every page loaded is also set beside the same files read and split
// into their lines and numbers by the plainest reader of the text, which makes nothing of them: what the text alone
// costs past its bytes. The close of the project with every page loaded is
// timed apart, beside the release of the bytes of every file. `project_open_bench process [runs] [pages]` times the
// open as a whole process: a process of its own opening the project up to every page loaded beside a bare reader
// process (project_open_floor) reading the same files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "bench_page.h"
#include "core/graphic_record.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "fileformats/page_file.h"
#include "fileformats/page_loading.h"
#include "fileformats/page_read_ahead.h"
#include "fileformats/project_package.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/sys.h"
#include "platform/text.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "shell/project_lifecycle.h"
#include "shell/project_reset.h"

namespace {

constexpr float kViewScale = 0.4f;

DataBuffer* NoPreview(GraphicRecord*) {
    return nullptr;
}

// A package of `pages` generated pages (about 160 objects each) written by the project's save.
void MakePackage(const std::string& folder, int pages) {
    ProjectPrepare(folder);
    pro.pages = pages > 999 ? 1999 : 999;
    for (int n = 1; n <= pages; ++n) {
        GraphicRecord* g = BenchBuildRecord(BenchMakePage(n, 4, 4));
        g->pageNumber = int16_t(n);
        PgeAddForView(g, kPageKeep);
    }
    PgeMapRebuild();
    std::filesystem::create_directories(folder);
    if (ProSavePackage(folder, 0) != 0) std::fprintf(stderr, "the package could not be written\n");
    ProjectDispose();
}

// Where the package of `pages` pages is made: in a folder of its own under the temporary folder, as a project's
// package lies in a folder of the user's projects. Opening a package looks through the folder that holds it for what
// saves under a new name left when they were cut short; the system's temporary folder holds whatever other programs
// left there, which would make the figures depend on them.
std::string PackagePath(int pages) {
    return std::filesystem::temp_directory_path() /
           ("orvanta-open-bench-" + std::to_string(getpid()) + "-" + std::to_string(pages)) / "Project.vrf";
}

bool NeverCached(std::string_view) {
    return false;
}

// Writes the file's pages out and lets the kernel drop them from its page cache.
void DropFromCache(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

size_t ReadWhole(const std::string& path) {
    std::vector<uint8_t> bytes;
    FilesReadAll(path, bytes);
    return bytes.size();
}

// The bytes of a file as a plain reader of its lines takes them: every line found, and every number after a line's
// first word converted by the standard library, with nothing made of them. Gives the count of lines and numbers.
size_t SplitLinesAndNumbers(const std::vector<uint8_t>& bytes) {
    const char* p = reinterpret_cast<const char*>(bytes.data());
    const char* end = p + bytes.size();
    size_t count = 0;
    while (p < end) {
        const char* feed = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!feed) feed = end;
        const char* q = static_cast<const char*>(std::memchr(p, ' ', size_t(feed - p)));
        while (q && q < feed) {
            while (q < feed && *q == ' ')
                ++q;
            float value = 0;
            std::from_chars_result got = std::from_chars(q, feed, value);
            if (got.ec != std::errc()) break;
            ++count;
            q = got.ptr;
        }
        ++count;
        p = feed + 1;
    }
    return count;
}

void DrawPage(GraphicRecord* g, GfxContext* ctx, const GfxRect& all) {
    g->matrix = AffineMatrix{kViewScale, 0, 0, kViewScale, 0, 0};
    GfxContext* previous = RenderContext;
    RenderContext = ctx;
    GraphicDraw(g, std::span<const GfxRect>(&all, 1));
    RenderContext = previous;
    GfxContextFlush(ctx);
}

void Run(int pages, int runs) {
    std::string folder = PackagePath(pages);
    MakePackage(folder, pages);
    BenchPage sample = BenchMakePage(1, 4, 4);
    int width = int(sample.width * kViewScale) + 1, height = int(sample.height * kViewScale) + 1;
    GfxContext* ctx = GfxViewBitmapContextCreate(width, height);
    GfxRect all{0, 0, double(width), double(height)};

    // The open up to the first page drawn, and on to every page loaded. The project is closed after the timed part:
    // the close is timed on a line of its own.
    auto openFirst = [&] {
        double start = BenchNow();
        ProjectPrepare(folder);
        if (ProOpenMain(pro.url) == 0) {
            uint32_t first = PgeFindFirst();
            if (DocLoadPage(first) == 0) DrawPage(PgeGetView(first), ctx, all);
        }
        double time = BenchNow() - start;
        ProjectDispose();
        return time;
    };
    // As the program's loops over every page load them: with the files of the next pages asked of the kernel, or
    // each file read without asking.
    auto openAll = [&](bool readAhead) {
        ProjectPrepare(folder);
        if (ProOpenMain(pro.url) == 0) {
            uint32_t first = PgeFindFirst();
            if (DocLoadPage(first) == 0) DrawPage(PgeGetView(first), ctx, all);
            std::unique_ptr<PageReadAhead> ahead;
            if (readAhead) ahead = std::make_unique<PageReadAhead>(PageReadAheadNumbered(1, int32_t(pro.pages)));
            for (uint32_t i = 1; i <= PgeCount(); ++i)
                static_cast<void>(DocLoadPage(i));
        }
    };
    std::vector<std::string> files;
    for (int n = 1; n <= pages; ++n)
        files.push_back(folder + "/" + std::string(ShortStringView(PageFileName(n))));
    // Out of the page cache: the next read of the package's files goes to the disk, as the first open after a start
    // of the machine or after other work pushed them out does.
    auto dropCache = [&] {
        DropFromCache(folder + "/main.vrm");
        for (const std::string& f : files)
            DropFromCache(f);
    };
    // `clock` is BenchNow (the process's processor time) or BenchWallNow;
    // with `cold` the files are dropped from the page cache before each run, outside the time.
    auto openAllTimed = [&](bool readAhead, double (*clock)(), bool cold) {
        if (cold) dropCache();
        double start = clock();
        openAll(readAhead);
        double time = clock() - start;
        ProjectDispose();
        return time;
    };
    // The close of the project with every page loaded (its tables, every page's drawing record).
    auto closeAll = [&] {
        openAll(true);
        double start = BenchNow();
        ProjectDispose();
        return BenchNow() - start;
    };
    size_t sink = 0;
    auto bytesFirst = [&] {
        double start = BenchNow();
        sink += ReadWhole(folder + "/main.vrm") + ReadWhole(files[0]);
        return BenchNow() - start;
    };
    auto bytesAll = [&](double (*clock)(), bool cold) {
        if (cold) dropCache();
        double start = clock();
        sink += ReadWhole(folder + "/main.vrm");
        for (const std::string& f : files)
            sink += ReadWhole(f);
        return clock() - start;
    };
    // Not a floor but a reference for the work past the bytes: the same files read and their text split into lines and
    // numbers, as the plainest reader of the format would, making nothing.
    auto bytesSplit = [&] {
        std::vector<uint8_t> bytes;
        double start = BenchNow();
        FilesReadAll(folder + "/main.vrm", bytes);
        sink += SplitLinesAndNumbers(bytes);
        for (const std::string& f : files) {
            FilesReadAll(f, bytes);
            sink += SplitLinesAndNumbers(bytes);
        }
        return BenchNow() - start;
    };
    // The floor of a close: the bytes of every file, read and held, released again.
    auto releaseAll = [&] {
        std::vector<std::vector<uint8_t>> held(files.size() + 1);
        FilesReadAll(folder + "/main.vrm", held[0]);
        for (size_t k = 0; k < files.size(); ++k)
            FilesReadAll(files[k], held[k + 1]);
        double start = BenchNow();
        std::vector<std::vector<uint8_t>>().swap(held);
        return BenchNow() - start;
    };
    std::printf("Project of %d pages\n", pages);
    char name[80];
    std::snprintf(name, sizeof name, "%d pages: first page drawn", pages);
    BenchCompareTimed(name, runs, openFirst, bytesFirst, "bytes read");
    // The program's loops read ahead only when the files are not in the page cache: warm, they read every file
    // themselves, cold, they ask the kernel for the next files. The lines marked "forced" read ahead whatever the cache
    // holds, and "no read-ahead" never, to show what the choice saves.
    enum class Ahead { AsTheProgram, Forced, None };
    struct Line {
        const char* what;
        Ahead ahead;
        double (*clock)();
        bool cold;
    };
    const Line lines[] = {
        {"all loaded, cpu", Ahead::AsTheProgram, BenchNow, false},
        {"all loaded, forced read-ahead, cpu", Ahead::Forced, BenchNow, false},
        {"all loaded, wall", Ahead::AsTheProgram, BenchWallNow, false},
        {"all loaded, forced read-ahead, wall", Ahead::Forced, BenchWallNow, false},
        {"all loaded cold, wall", Ahead::AsTheProgram, BenchWallNow, true},
        {"all loaded cold, no read-ahead, wall", Ahead::None, BenchWallNow, true},
        {"all loaded cold, cpu", Ahead::AsTheProgram, BenchNow, true},
        {"all loaded cold, no read-ahead, cpu", Ahead::None, BenchNow, true},
    };
    for (const Line& line : lines) {
        std::snprintf(name, sizeof name, "%d pages: %s", pages, line.what);
        PageReadAheadSetCacheProbe(line.ahead == Ahead::Forced ? NeverCached : nullptr);
        BenchCompareTimed(
            name, runs, [&] { return openAllTimed(line.ahead != Ahead::None, line.clock, line.cold); },
            [&] { return bytesAll(line.clock, line.cold); }, line.cold ? "bytes read cold" : "bytes read");
    }
    PageReadAheadSetCacheProbe(nullptr);
    std::snprintf(name, sizeof name, "%d pages: all loaded beside a plain line reader, cpu", pages);
    BenchCompareTimed(
        name, runs, [&] { return openAllTimed(true, BenchNow, false); }, bytesSplit, "lines and numbers split");
    std::snprintf(name, sizeof name, "%d pages: closed", pages);
    BenchCompareTimed(name, runs, closeAll, releaseAll, "bytes released");
    if (sink == 0) std::printf("(nothing read)\n");
    GfxContextRelease(ctx);
    std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
}

// The open path of the program without windows, as a process of its own: the project opened, its first page loaded
// and drawn, every page loaded. The process ends without taking anything down, as the figures are the open's. With
// no folder the process starts, makes the same set-up and ends: the start-up alone. The program lays out the texts of
// its bars and menus before any project can be opened, so its start-up has set up the fonts (the font configuration
// read, the font map made) by then: both processes measure one interface text in their set-up, and the open's first
// drawing does not pay for that.
int OpenInProcess(const char* folder) {
    PenReset();
    PenSetMode(kModeColor);
    BenchPage sample = BenchMakePage(1, 4, 4);
    int width = int(sample.width * kViewScale) + 1, height = int(sample.height * kViewScale) + 1;
    GfxContext* ctx = GfxViewBitmapContextCreate(width, height);
    GfxRect all{0, 0, double(width), double(height)};
    TextFont* font = TextFontCreateUI(TextUIFontType::System, 0);
    TextAttrString* label = TextAttrStringCreate("Pages List");
    TextAttrStringSetFont(label, 0, TextAttrStringGetLength(label), font);
    double labelWidth = TextAttrStringMeasureLine(label);
    TextAttrStringRelease(label);
    TextFontRelease(font);
    if (!(labelWidth > 0)) return 1;
    if (!folder) return ctx ? 0 : 1;
    ProjectPrepare(folder);
    if (ProOpenMain(pro.url) != 0) return 1;
    uint32_t first = PgeFindFirst();
    if (DocLoadPage(first) != 0) return 1;
    DrawPage(PgeGetView(first), ctx, all);
    PageReadAhead ahead(PageReadAheadNumbered(1, int32_t(pro.pages)));
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        if (DocLoadPage(i) != 0) return 1;
    return 0;
}

struct ProcessTimes {
    double wall = 0; // seconds from start to its end
    double cpu = 0;  // the child's user and system time
};

// Runs a program to its end; false when it could not be started or failed.
bool RunProcess(const std::vector<std::string>& args, ProcessTimes& times) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    clock_gettime(CLOCK_MONOTONIC, &end);
    times.wall = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
    times.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string OwnPath() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    path[n] = 0;
    return path;
}

// The whole process against the bare reader process, alternating, one warm-up of each first.
void PrintProcessFigures(const char* what, const std::vector<double> (&t)[3], int runs) {
    std::vector<double> whole, open;
    for (size_t i = 0; i < t[0].size(); ++i) {
        whole.push_back(t[2][i] > 0 ? t[0][i] / t[2][i] : 0);
        open.push_back(t[2][i] > 0 ? (t[0][i] - t[1][i]) / t[2][i] : 0);
    }
    std::printf(
        "  %-4s ours %8.2f ms   start-up alone %8.2f ms   bare reader %8.2f ms   ratio %.3f   past the start-up "
        "%.3f   (%d runs, medians)\n",
        what, BenchMedian(t[0]) * 1e3, BenchMedian(t[1]) * 1e3, BenchMedian(t[2]) * 1e3, BenchMedian(whole),
        BenchMedian(open), runs);
}

// The whole process against the bare reader process, and the same process started without a project (its start-up
// alone), in turn, one warm-up of each first. The ratio past the start-up sets the open's own share beside the floor.
void RunProcesses(int pages, int runs) {
    std::string folder = PackagePath(pages);
    MakePackage(folder, pages);
    std::string self = OwnPath();
    std::string floor = std::filesystem::path(self).parent_path() / "project_open_floor";
    std::vector<std::string> commands[3] = {{self, "--open", folder}, {self, "--start"}, {floor, folder}};
    std::vector<double> wall[3], cpu[3];
    bool ok = true;
    for (int i = -1; ok && i < runs; ++i)
        for (int k = 0; ok && k < 3; ++k) {
            ProcessTimes t;
            ok = RunProcess(commands[k], t);
            if (i < 0) continue;
            wall[k].push_back(t.wall);
            cpu[k].push_back(t.cpu);
        }
    // ORVANTA_BENCH_KEEP keeps the package, to profile one open (`project_open_bench --open PACKAGE`) on its own.
    if (std::getenv("ORVANTA_BENCH_KEEP"))
        std::printf("package kept: %s\n", folder.c_str());
    else
        std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
    if (!ok) {
        std::fprintf(stderr, "a process failed: %s --open or --start, or %s\n", self.c_str(), floor.c_str());
        return;
    }
    std::printf("Project of %d pages opened by a process of its own\n", pages);
    PrintProcessFigures("wall", wall, runs);
    PrintProcessFigures("cpu", cpu, runs);
    std::fflush(stdout);
}

// The package's project opened, its first page drawn and every page loaded `times` times in one process, closed
// between the opens: the warm open alone as the "all loaded" lines time it, for a profiler, without the start-up.
int OpenRepeated(const char* folder, int times) {
    BenchPage sample = BenchMakePage(1, 4, 4);
    int width = int(sample.width * kViewScale) + 1, height = int(sample.height * kViewScale) + 1;
    GfxContext* ctx = GfxViewBitmapContextCreate(width, height);
    GfxRect all{0, 0, double(width), double(height)};
    for (int i = 0; i < times; ++i) {
        ProjectPrepare(folder);
        if (ProOpenMain(pro.url) != 0) return 1;
        uint32_t first = PgeFindFirst();
        if (DocLoadPage(first) != 0) return 1;
        DrawPage(PgeGetView(first), ctx, all);
        {
            PageReadAhead ahead(PageReadAheadNumbered(1, int32_t(pro.pages)));
            for (uint32_t k = 1; k <= PgeCount(); ++k)
                if (DocLoadPage(k) != 0) return 1;
        }
        ProjectDispose();
    }
    GfxContextRelease(ctx);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The program's own start-up setting of how freed memory is kept, which a close followed by an open meets.
    SysKeepFreedMemory();
    if (argc > 3 && std::strcmp(argv[1], "--open") == 0) {
        DocSetPreviewMaker(NoPreview);
        PenReset();
        PenSetMode(kModeColor);
        return OpenRepeated(argv[2], std::max(1, std::atoi(argv[3])));
    }
    if (argc > 2 && std::strcmp(argv[1], "--open") == 0) return OpenInProcess(argv[2]);
    if (argc > 1 && std::strcmp(argv[1], "--start") == 0) return OpenInProcess(nullptr);
    if (argc > 1 && std::strcmp(argv[1], "process") == 0) {
        int runs = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 9;
        int pages = argc > 3 && std::atoi(argv[3]) > 0 ? std::atoi(argv[3]) : 1000;
        DocSetPreviewMaker(NoPreview);
        PenReset();
        PenSetMode(kModeColor);
        RunProcesses(pages, runs);
        return 0;
    }
    int runs = BenchRuns(argc, argv, 5);
    DocSetPreviewMaker(NoPreview);
    PenReset();
    PenSetMode(kModeColor);
    // Four sizes doubling and more: the ratio stays flat from size to size when the open grows linearly. A second
    // argument opens a project of that many pages alone (for profiling one size).
    std::vector<int> sizes = {100, 250, 500, 1000};
    if (argc > 2 && std::atoi(argv[2]) > 0) sizes = {std::atoi(argv[2])};
    for (int pages : sizes)
        Run(pages, runs);
    return 0;
}
