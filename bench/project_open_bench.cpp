// Opening a generated project of 250, 500 and 1,000 pages: the project opened from its package (index read, tables
// repaired) up to its first page loaded and drawn into a view bitmap, and up to every page loaded; side by side with
// the floor of that work, the same files read whole as bytes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "fileformats/project_package.h"
#include "platform/files.h"
#include "platform/gfx.h"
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

size_t ReadWhole(const std::string& path) {
    std::vector<uint8_t> bytes;
    FilesReadAll(path, bytes);
    return bytes.size();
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
    std::string folder = std::filesystem::temp_directory_path() /
                         ("orvanta-open-bench-" + std::to_string(getpid()) + "-" + std::to_string(pages) + ".vrf");
    MakePackage(folder, pages);
    BenchPage sample = BenchMakePage(1, 4, 4);
    int width = int(sample.width * kViewScale) + 1, height = int(sample.height * kViewScale) + 1;
    GfxContext* ctx = GfxViewBitmapContextCreate(width, height);
    GfxRect all{0, 0, double(width), double(height)};

    auto openFirst = [&] {
        ProjectPrepare(folder);
        if (ProOpenMain(pro.url) == 0) {
            uint32_t first = PgeFindFirst();
            if (DocLoadPage(first) == 0) DrawPage(PgeGetView(first), ctx, all);
        }
        ProjectDispose();
    };
    auto openAll = [&] {
        ProjectPrepare(folder);
        if (ProOpenMain(pro.url) == 0) {
            uint32_t first = PgeFindFirst();
            if (DocLoadPage(first) == 0) DrawPage(PgeGetView(first), ctx, all);
            for (uint32_t i = 1; i <= PgeCount(); ++i)
                static_cast<void>(DocLoadPage(i));
        }
        ProjectDispose();
    };
    std::vector<std::string> files;
    for (int n = 1; n <= pages; ++n)
        files.push_back(folder + "/" + std::string(ShortStringView(PageFileName(n))));
    size_t sink = 0;
    auto bytesFirst = [&] { sink += ReadWhole(folder + "/main.vrm") + ReadWhole(files[0]); };
    auto bytesAll = [&] {
        sink += ReadWhole(folder + "/main.vrm");
        for (const std::string& f : files)
            sink += ReadWhole(f);
    };
    std::printf("Project of %d pages\n", pages);
    char name[64];
    std::snprintf(name, sizeof name, "%d pages: first page drawn", pages);
    BenchCompare(name, runs, openFirst, bytesFirst, "bytes read");
    std::snprintf(name, sizeof name, "%d pages: all loaded", pages);
    BenchCompare(name, runs, openAll, bytesAll, "bytes read");
    if (sink == 0) std::printf("(nothing read)\n");
    GfxContextRelease(ctx);
    std::filesystem::remove_all(folder);
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 5);
    DocSetPreviewMaker(NoPreview);
    PenReset();
    PenSetMode(kModeColor);
    // Three sizes doubling and more: the ratio stays flat from size to size when the open grows linearly. A second
    // argument opens a project of that many pages alone (for profiling one size).
    std::vector<int> sizes = {250, 500, 1000};
    if (argc > 2 && std::atoi(argv[2]) > 0) sizes = {std::atoi(argv[2])};
    for (int pages : sizes)
        Run(pages, runs);
    return 0;
}
