// PDF pictures drawn as the renderer draws a placed picture, each first page of the PDF files of a folder (the
// outside corpus's `pdf/real` by default) into a view bitmap: ours, where every page from outside is first drawn by
// orvanta-pdf-trial in a process of its own and then, once it passed, by poppler here; next to the path before the
// trial, where the page was measured and handed to poppler at once. Three lines:
//   - redraw: the pictures drawn again and again, their verdicts known (each picture is read anew at every draw, as the
//     renderer reads it);
//   - first draw: bytes new to the run, so that ours starts a trial process for every picture;
//   - hostile: the small hostile files of the tests, judged once each (ours only: the path before ends the process or
//     holds it).
// The clock is the processor time of this process and of the child processes it waited for, and the wall clock.
//   pdf_picture_bench [runs] [folder]
#include <cairo.h>
#include <poppler.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "bench_harness.h"
#include "core/geometry.h"
#include "platform/gfx.h"
#include "platform/gfx_internal.h"
#include "platform/image.h"
#include "platform/pdf.h"
#include "platform/pdf_internal.h"
#include "render/line_styles.h"
#include "render/placed_images.h"
#include "support/hostile_pdfs.h"

namespace fs = std::filesystem;

namespace {

// Processor time of the process and of its ended children, in seconds.
double CpuWithChildren() {
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) + seconds(children.ru_stime);
}

struct Cost {
    double cpu = 0;
    double wall = 0;
};

Cost Timed(const std::function<void()>& work) {
    double cpu = CpuWithChildren(), wall = BenchWallNow();
    work();
    return {CpuWithChildren() - cpu, BenchWallNow() - wall};
}

std::vector<std::string> ReadPictures(const std::string& folder) {
    std::vector<std::string> pictures;
    std::error_code error;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        pictures.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return pictures;
}

constexpr int kSide = 400;

// Ours: the renderer's drawing of a picture's data into its frame.
int DrawOurs(GfxContext* ctx, const std::vector<std::string>& pictures) {
    for (const std::string& p : pictures)
        DrawDataInFrame(ctx, FloatRect{0, 0, kSide, kSide}, reinterpret_cast<const uint8_t*>(p.data()), p.size());
    return 0;
}

// The path before the trial: the picture's data read, its first page measured and handed to poppler straight away,
// drawn into the same frame.
int DrawBefore(GfxContext* ctx, const std::vector<std::string>& pictures) {
    int drawn = 0;
    for (const std::string& p : pictures) {
        volatile size_t key = std::hash<std::string_view>{}(p);
        (void)key;
        PdfDoc* doc = PdfDocCreateWithData(p.data(), p.size());
        PdfPage* page = doc ? PdfDocGetPage(doc, 1) : nullptr;
        if (page && PdfPageMeasured(page)) {
            // A file that needed repairs went to poppler as written out from what was read.
            std::string written;
            bool repaired = PdfDocWasRepaired(doc) && PdfDocWriteAsRead(doc, &written);
            GBytes* data =
                repaired ? g_bytes_new(written.data(), written.size()) : g_bytes_new_static(p.data(), p.size());
            PopplerDocument* document = poppler_document_new_from_bytes(data, nullptr, nullptr);
            g_bytes_unref(data);
            if (document && poppler_document_get_n_pages(document) > 0) {
                PopplerPage* rendered = poppler_document_get_page(document, 0);
                PdfRect box = PdfPageGetBoxRect(page, PdfBox::Media);
                PdfRect crop = PdfPageGetBoxRect(page, PdfBox::Crop);
                // The frame's mapping as the renderer makes it, then the page clipped to its crop box with
                // poppler's y down turned up, as the page renderer drew it.
                GfxSaveGState(ctx);
                DrawConcatRectMap(ctx, 0, 0, kSide, kSide, float(box.width), float(box.height));
                cairo_t* cr = GfxContextCairoForDrawing(ctx);
                cairo_save(cr);
                cairo_rectangle(cr, crop.x, crop.y, crop.width, crop.height);
                cairo_clip(cr);
                cairo_matrix_t toPage;
                cairo_matrix_init(&toPage, 1, 0, 0, -1, crop.x, crop.y + crop.height);
                cairo_transform(cr, &toPage);
                poppler_page_render_for_printing_with_options(rendered, cr, POPPLER_PRINT_DOCUMENT);
                cairo_restore(cr);
                GfxRestoreGState(ctx);
                g_object_unref(rendered);
                ++drawn;
            }
            if (document) g_object_unref(document);
        }
        PdfDocRelease(doc);
    }
    return drawn;
}

// The pictures made new to the run: a comment added to each.
std::vector<std::string> Renewed(const std::vector<std::string>& pictures, int run) {
    std::vector<std::string> out;
    for (const std::string& p : pictures)
        out.push_back(p + "\n% run " + std::to_string(run) + "\n");
    return out;
}

// Medians of each side and the median of the paired ratios (ours / before, run by run), on both clocks.
void Line(const char* name, const std::vector<Cost>& ours, const std::vector<Cost>& before) {
    std::vector<double> oc, bc, ow, bw, rc, rw;
    for (size_t i = 0; i < ours.size() && i < before.size(); ++i) {
        oc.push_back(ours[i].cpu);
        bc.push_back(before[i].cpu);
        ow.push_back(ours[i].wall);
        bw.push_back(before[i].wall);
        rc.push_back(before[i].cpu > 0 ? ours[i].cpu / before[i].cpu : 0);
        rw.push_back(before[i].wall > 0 ? ours[i].wall / before[i].wall : 0);
    }
    std::printf("%-28s processor: ours %8.2f ms  before %8.2f ms  ratio %.3f   wall: ours %8.2f ms  before %8.2f ms  "
                "ratio %.3f   (%zu runs, medians)\n",
                name, BenchMedian(oc) * 1e3, BenchMedian(bc) * 1e3, BenchMedian(rc), BenchMedian(ow) * 1e3,
                BenchMedian(bw) * 1e3, BenchMedian(rw), oc.size());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 15);
    std::string folder = argc > 2 ? argv[2] : "/work/shared/corpus/pdf/real";
    std::vector<std::string> pictures = ReadPictures(folder);
    if (pictures.empty()) {
        std::fprintf(stderr, "pdf_picture_bench: no PDF files in %s\n", folder.c_str());
        return 1;
    }
    GfxContext* ctx = GfxBitmapContextCreate(kSide, kSide);
    // Which pictures either path draws (the corpus holds damaged and hostile files); only those are timed.
    std::vector<std::string> drawable;
    for (const std::string& p : pictures) {
        PdfDoc* doc = PdfDocCreateWithData(p.data(), p.size());
        PdfPage* page = doc ? PdfDocGetPage(doc, 1) : nullptr;
        if (page && PdfPageWithinDrawLimits(page)) drawable.push_back(p);
        PdfDocRelease(doc);
    }
    std::printf("%zu PDF files of %s, %zu of them drawn (passed their trial)\n", pictures.size(), folder.c_str(),
                drawable.size());
    DrawOurs(ctx, drawable);
    DrawBefore(ctx, drawable);
    std::vector<Cost> ours, before;
    for (int run = 0; run < runs; ++run) {
        ours.push_back(Timed([&] { DrawOurs(ctx, drawable); }));
        before.push_back(Timed([&] { DrawBefore(ctx, drawable); }));
    }
    Line("redraw, verdicts known", ours, before);
    ours.clear();
    before.clear();
    for (int run = 0; run < runs; ++run) {
        std::vector<std::string> fresh = Renewed(drawable, run);
        ours.push_back(Timed([&] { DrawOurs(ctx, fresh); }));
        std::vector<std::string> fresh2 = Renewed(drawable, run + 1000);
        before.push_back(Timed([&] { DrawBefore(ctx, fresh2); }));
    }
    Line("first draw, trial for each", ours, before);
    std::printf("per picture, first draw: ours %.2f ms processor, %.2f ms wall\n",
                BenchMedian([&] {
                    std::vector<double> v;
                    for (const Cost& c : ours)
                        v.push_back(c.cpu / double(drawable.size()));
                    return v;
                }()) *
                    1e3,
                BenchMedian([&] {
                    std::vector<double> v;
                    for (const Cost& c : ours)
                        v.push_back(c.wall / double(drawable.size()));
                    return v;
                }()) *
                    1e3);
    for (const HostilePdf& h : HostilePdfs()) {
        std::string bytes = h.bytes + "% bench\n";
        bool within = true;
        Cost c = Timed([&] {
            PdfDoc* doc = PdfDocCreateWithData(bytes.data(), bytes.size());
            within = PdfPageWithinDrawLimits(PdfDocGetPage(doc, 1));
            PdfPageDraw(ctx, PdfDocGetPage(doc, 1));
            PdfDocRelease(doc);
        });
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        std::printf("hostile %-24s %s   processor %7.0f ms   wall %7.0f ms   largest child so far %ld MB\n", h.kind,
                    within ? "drawn  " : "refused", c.cpu * 1e3, c.wall * 1e3, children.ru_maxrss / 1024);
    }
    GfxContextRelease(ctx);
    return 0;
}
