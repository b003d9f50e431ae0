// PDF export of a whole project: 100 pages of about 2,000 wire segments and 200 texts each, exported through the
// program's page walk (page loading, fitting, the renderer's output pass with links) into one PDF file, side by side
// with raw cairo drawing the same segments and texts (through pango) in the page's order into a PDF file, each run of
// segments of one style as one path: the drawing keeps what lies over what, as the export must.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <cairo-pdf.h>

#include "bench_harness.h"
#include "bench_page.h"
#include "core/graphic_record.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/project.h"
#include "fileformats/pdf_export.h"

namespace {

constexpr int kPages = 100;
constexpr int kWireSegments = 2000;

// A page of the benchmark: the symbols, wires and texts of BenchMakePage, with further wire segments (a ladder of
// short horizontal and vertical runs, some blue) until the page holds kWireSegments line segments.
BenchPage MakeWiringPage(int number) {
    BenchPage page = BenchMakePage(number, 10, 10);
    size_t lines = 0;
    for (const BenchPrim& p : page.prims)
        lines += p.kind == BenchPrimKind::Line;
    for (size_t k = 0; lines < size_t(kWireSegments); ++k, ++lines) {
        float x = 70 + float(k % 60) * 23, y = 100 + float((k / 60) % 40) * 47;
        bool across = k % 2 == 0;
        BenchPrim wire{BenchPrimKind::Line,
                       x,
                       y,
                       across ? 20.0f : 0.0f,
                       across ? 0.0f : 40.0f,
                       0.5f,
                       k % 7 == 0 ? 0x0000FFu : 0x000000u,
                       0,
                       0,
                       {}};
        page.prims.push_back(wire);
    }
    return page;
}

size_t FileSize(const std::string& path) {
    std::error_code error;
    auto n = std::filesystem::file_size(path, error);
    return error ? 0 : size_t(n);
}

} // namespace

// Arguments: the number of timed runs (default 3); a folder to write both documents into (default: a temporary one).
int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 3);
    std::string folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    std::string oursPath = folder + "/project-export-ours.pdf";
    std::string baselinePath = folder + "/project-export-cairo.pdf";

    // A project of kPages pages, every drawing held in memory, so that the walk loads nothing from disk.
    ProZeroRecord();
    PgeMapClear();
    ProCreateTables();
    ProjectExtCreate();
    pro.pages = 999;
    pro.hide = 65535;
    std::vector<BenchPage> pages;
    for (int n = 1; n <= kPages; ++n) {
        pages.push_back(MakeWiringPage(n));
        PageRecord r{};
        r.state = kPageUsed | kPageKeep;
        r.number = int16_t(n);
        r.format = int16_t(kPaperA3); // portrait, as the generated pages are
        uint32_t index = PgeAdd(r);
        GraphicRecord* g = BenchBuildRecord(pages.back());
        g->owner = int32_t(index);
        g->pageNumber = int16_t(n);
        PgeSetView(index, g);
    }
    PgeMapRebuild();
    GfxRect box;
    PDFMediaBox(box, 1, kPages);

    int failures = 0;
    auto ours = [&] { failures += PDFExportPages(oursPath, 1, kPages, 101.6f) != 0; };
    auto baseline = [&] {
        cairo_surface_t* surface = cairo_pdf_surface_create(baselinePath.c_str(), box.w, box.h);
        cairo_t* cr = cairo_create(surface);
        for (const BenchPage& page : pages) {
            double s = std::min(box.w / page.width, box.h / page.height);
            cairo_save(cr);
            cairo_translate(cr, (box.w - page.width * s) / 2, (box.h - page.height * s) / 2);
            cairo_scale(cr, s, s);
            BenchDrawCairoInRuns(cr, page);
            cairo_restore(cr);
            cairo_show_page(cr);
        }
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    };
    size_t segments = 0, texts = 0;
    for (const BenchPrim& p : pages[0].prims)
        segments += p.kind == BenchPrimKind::Line, texts += p.kind == BenchPrimKind::Text;
    std::printf("project PDF export: %d pages of %zu wire segments and %zu texts each\n", kPages, segments, texts);
    static_cast<void>(BenchCompare("project pdf export, 100 pages", runs, ours, baseline));
    size_t oursSize = FileSize(oursPath), baselineSize = FileSize(baselinePath);
    std::printf("file sizes: ours %zu bytes, raw cairo %zu bytes, ratio %.2f\n", oursSize, baselineSize,
                baselineSize ? double(oursSize) / double(baselineSize) : 0.0);
    if (failures) std::printf("export failures: %d\n", failures);
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        PgeDisposeView(i);
    ProDisposeTables();
    ProjectExtFree();
    return failures ? 1 : 0;
}
