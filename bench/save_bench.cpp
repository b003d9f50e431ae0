// The save as File > Save runs it in the program: a generated project of 100 and 1,000 pages (about 160 objects
// each) opened into its schematic window, then saved in place through ProjectSave, unchanged and with one page
// changed, side by side with the floor of that work: the same bytes the save wrote (main.vrm, and the changed page's
// file) written durably under a second name and renamed into place. The changed page's own drawing (the preview its
// file stores) is timed on a line of its own, since a changed page is drawn for its file whatever the save does
// around it. The program's memory (resident set) is printed after each of a few saves in a row; then the package's
// preview, written when the project is closed, beside the same pages drawn into one PDF document by the renderer.
// Process processor time (every thread of the process) and the wall clock. Needs a display (xvfb-run -a).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "bench_page.h"
#include "core/graphic_record.h"
#include "core/modified_marks.h"
#include "core/page_table.h"
#include "core/project.h"
#include "fileformats/page_file.h"
#include "fileformats/project_package.h"
#include "platform/files.h"
#include "platform/prefs.h"
#include "platform/sys.h"
#include "render/pdf_pages.h"
#include "shell/project_lifecycle.h"
#include "shell/project_reset.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

namespace {

// A package of `pages` generated pages written by the project's save, with their previews.
void MakePackage(const std::string& folder, int pages) {
    ProjectPrepare(folder);
    pro.pages = pages > 999 ? 1999 : 999;
    for (int n = 1; n <= pages; ++n) {
        GraphicRecord* g = BenchBuildRecord(BenchMakePage(n, 4, 4));
        g->pageNumber = int16_t(n);
        PgeAddForView(g, kPageKeep);
    }
    PgeMapRebuild();
    fs::create_directories(folder);
    if (ProSavePackage(folder, 0) != 0) std::fprintf(stderr, "the package could not be written\n");
    ProjectDispose();
}

// The resident set of the process in MiB.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The floor of writing a file in place durably: its bytes written under a second name, flushed, renamed onto it.
void WriteDurably(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string staged = path + ".floor";
    int fd = open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    fsync(fd);
    close(fd);
    fs::rename(staged, path + ".copy");
}

// The page's own drawing for its file's preview.
double DrawPreview(uint32_t page) {
    GraphicRecord* g = PgeGetView(page);
    if (!g) return 0;
    double start = BenchNow();
    ReleaseRef(GraphicPageToPDFData(g, 0));
    return BenchNow() - start;
}

void Run(int pages, int runs) {
    std::string folder = (fs::temp_directory_path() /
                          ("orvanta-save-bench-" + std::to_string(getpid()) + "-" + std::to_string(pages) + ".vrf"))
                             .string();
    MakePackage(folder, pages);
    if (ProjectOpenPackage(folder) != 0 || !ProjectWindow) {
        std::printf("%d pages: the project cannot be opened into a window (run under a display)\n", pages);
        return;
    }
    const uint32_t shown = PgeFindFirst();
    std::string index = folder + "/main.vrm";
    std::string pageFile = folder + "/" + std::string(ShortStringView(PageFileName(PgeGetNumber(shown))));
    std::vector<uint8_t> indexBytes, pageBytes;
    auto save = [&](bool change) {
        if (change) {
            PgeSetFlags(shown, kPageModified);
            ProMarkModified();
        }
        double start = BenchNow();
        double wall = BenchWallNow();
        OSStatusCode status = ProjectSave(ProjectWindow, 0);
        wall = BenchWallNow() - wall;
        double cpu = BenchNow() - start;
        if (status != 0) std::fprintf(stderr, "the save failed with %d\n", status);
        return std::pair<double, double>{cpu, wall};
    };
    auto floor = [&](bool change, double (*clock)()) {
        FilesReadAll(index, indexBytes);
        if (change) FilesReadAll(pageFile, pageBytes);
        double start = clock();
        WriteDurably(index, indexBytes);
        if (change) WriteDurably(pageFile, pageBytes);
        return clock() - start;
    };
    char name[96];
    for (bool change : {false, true}) {
        const char* what = change ? "one page changed" : "unchanged";
        std::snprintf(name, sizeof name, "%d pages, %s, cpu", pages, what);
        BenchCompareTimed(
            name, runs, [&] { return save(change).first; }, [&] { return floor(change, BenchNow); },
            "same bytes written");
        std::snprintf(name, sizeof name, "%d pages, %s, wall", pages, what);
        BenchCompareTimed(
            name, runs, [&] { return save(change).second; }, [&] { return floor(change, BenchWallNow); },
            "same bytes written");
    }
    std::vector<double> drawings;
    for (int i = 0; i < runs; ++i)
        drawings.push_back(DrawPreview(shown));
    std::printf("%d pages: the changed page's own drawing (its file's preview), cpu %.2f ms (median)\n", pages,
                BenchMedian(drawings) * 1e3);
    std::printf("%d pages: resident set after saves in a row (MiB):", pages);
    for (int i = 0; i < 5; ++i) {
        save(i % 2 == 1);
        std::printf(" %.1f", ResidentMiB());
    }
    std::printf("\n");
    // The package's preview as the close writes it, beside the renderer drawing every page into one PDF document.
    double start = BenchNow(), wall = BenchWallNow();
    ProWriteQuickLookPreview(folder);
    double previewCpu = BenchNow() - start, previewWall = BenchWallNow() - wall;
    std::printf("%d pages: the package's preview (on close), cpu %.1f ms, wall %.1f ms\n", pages, previewCpu * 1e3,
                previewWall * 1e3);
    pro.flags &= ~kProModified;
    static_cast<void>(ProjectCloseWindow(ProjectWindow));
    fs::remove_all(folder);
}

} // namespace

int main(int argc, char** argv) {
    // The program's own start-up setting of how freed memory is kept: the resident set after saves in a row is the
    // program's.
    SysKeepFreedMemory();
    int runs = BenchRuns(argc, argv, 5);
    fs::path prefs = fs::temp_directory_path() / ("orvanta-save-bench-" + std::to_string(getpid()) + ".conf");
    PrefsSetFilePath(prefs.string());
    static_cast<void>(AppInit());
    if (argc > 2) {
        Run(std::atoi(argv[2]), runs);
    } else {
        Run(100, runs);
        Run(1000, runs);
    }
    fs::remove(prefs);
    return 0;
}
