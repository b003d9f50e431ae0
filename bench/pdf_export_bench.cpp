// PDF export of 100 schematic pages: the renderer's output pass into one PDF document, side by side with raw cairo
// drawing the same primitives with batched paths (every stroke style one path) into a cairo PDF surface.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <cairo-pdf.h>

#include "bench_harness.h"
#include "bench_page.h"
#include "core/graphic_record.h"
#include "core/pen_state.h"
#include "platform/gfx.h"
#include "render/pdf_pages.h"
#include "render/render_state.h"

namespace {

constexpr int kPages = 100;
constexpr double kPointsPerUnit = 72.0 / 101.6;

cairo_status_t CollectBytes(void* closure, const unsigned char* bytes, unsigned int length) {
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), bytes, bytes + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

// Arguments: the number of timed runs (default 7); a folder to write both documents into.
int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 7);
    std::vector<BenchPage> pages;
    std::vector<GraphicRecord*> records;
    for (int i = 1; i <= kPages; ++i) {
        pages.push_back(BenchMakePage(i, 8, 3));
        records.push_back(BenchBuildRecord(pages.back()));
    }
    GfxRect box{0, 0, pages[0].width * kPointsPerUnit, pages[0].height * kPointsPerUnit};
    std::vector<uint8_t> oursDocument;
    std::vector<unsigned char> baselineDocument;

    auto ours = [&] {
        GfxContext* ctx = GfxPDFContextCreateData(box, GfxPDFInfo{});
        GfxContext* previous = RenderContext;
        RenderContext = ctx;
        for (GraphicRecord* g : records)
            PDFDrawPage(g, box, float(kPointsPerUnit), kModeOutput | kModeColor);
        bool ok = false;
        oursDocument = GfxPDFContextFinish(ctx, &ok);
        GfxContextRelease(ctx);
        RenderContext = previous;
    };
    auto baseline = [&] {
        std::vector<unsigned char> bytes;
        cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(CollectBytes, &bytes, box.w, box.h);
        cairo_t* cr = cairo_create(surface);
        for (const BenchPage& page : pages) {
            cairo_save(cr);
            cairo_scale(cr, kPointsPerUnit, kPointsPerUnit);
            BenchDrawCairoBatched(cr, page);
            cairo_restore(cr);
            cairo_show_page(cr);
        }
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        baselineDocument = std::move(bytes);
    };
    std::printf("PDF export: %d pages of %zu objects each\n", kPages, BenchCountObjects(pages[0]));
    BenchCompare("pdf export, 100 pages", runs, ours, baseline);
    std::printf("document sizes: ours %zu bytes, raw cairo %zu bytes\n", oursDocument.size(), baselineDocument.size());
    // With a folder as second argument, both documents are written there to be looked at.
    if (argc > 2) {
        std::string folder = argv[2];
        std::ofstream(folder + "/export-ours.pdf", std::ios::binary)
            .write(reinterpret_cast<const char*>(oursDocument.data()), std::streamsize(oursDocument.size()));
        std::ofstream(folder + "/export-cairo.pdf", std::ios::binary)
            .write(reinterpret_cast<const char*>(baselineDocument.data()), std::streamsize(baselineDocument.size()));
    }
    for (GraphicRecord* g : records)
        GraphicDispose(g);
    return 0;
}
