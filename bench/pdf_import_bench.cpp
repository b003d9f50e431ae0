// Import of every page of a folder of PDF files (the outside corpus by default) by our content reader, next to
// poppler drawing the same pages into a cairo recording surface: the reading and interpreting of the content that
// an import needs as well, without a renderer's output writing. Both open and parse each document in every run.
//   pdf_import_bench [runs] [folder]
#include <poppler.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "exchange/pdf_import.h"
#include "platform/pdf.h"

namespace fs = std::filesystem;

namespace {

struct Totals {
    long pages = 0;
    long objects = 0;
};

// Our import: the document opened, every page read into a new page of its size.
Totals ImportAll(const std::vector<std::string>& files) {
    Totals t;
    for (const std::string& file : files) {
        PdfDoc* doc = PdfDocCreateWithFile(file);
        if (!doc) continue;
        size_t pages = PdfDocGetPageCount(doc);
        for (size_t n = 1; n <= pages; ++n) {
            GraphicRecord* g = GraphicCreatePage(1, uint16_t(0xFFFF));
            if (!g) continue;
            if (PDFImportPage(g, doc, int32_t(n), 0)) ++t.pages;
            t.objects += ObjIndexCount(g);
            GraphicDispose(g);
        }
        PdfDocRelease(doc);
    }
    return t;
}

// The baseline: poppler renders every page into a cairo recording surface: the document read and every drawing
// operation of its content made, with nothing written out.
Totals RecordingAll(const std::vector<std::string>& files) {
    Totals t;
    for (const std::string& file : files) {
        GError* error = nullptr;
        gchar* uri = g_filename_to_uri(file.c_str(), nullptr, &error);
        if (!uri) {
            g_clear_error(&error);
            continue;
        }
        PopplerDocument* doc = poppler_document_new_from_file(uri, nullptr, &error);
        g_free(uri);
        if (!doc) {
            g_clear_error(&error);
            continue;
        }
        int pages = poppler_document_get_n_pages(doc);
        for (int n = 0; n < pages; ++n) {
            PopplerPage* page = poppler_document_get_page(doc, n);
            if (!page) continue;
            double w = 0, h = 0;
            poppler_page_get_size(page, &w, &h);
            cairo_rectangle_t extents{0, 0, w, h};
            cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
            cairo_t* cr = cairo_create(surface);
            poppler_page_render_for_printing(page, cr);
            cairo_show_page(cr);
            cairo_destroy(cr);
            cairo_surface_finish(surface);
            cairo_surface_destroy(surface);
            g_object_unref(page);
            ++t.pages;
        }
        g_object_unref(doc);
    }
    return t;
}

} // namespace

int main(int argc, char** argv) {
    int runs = BenchRuns(argc, argv, 9);
    std::string folder = argc > 2 ? argv[2] : "/work/shared/corpus/pdf/real";
    EditionSet(Edition::Zarvo);
    PenReset();
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "pdf_import_bench: no PDF files in %s\n", folder.c_str());
        return 1;
    }
    // Poppler reports damaged files on standard error; the timing does not need it.
    g_log_set_default_handler([](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    Totals ours = ImportAll(files), recorded = RecordingAll(files);
    std::printf("%zu files; our import %ld pages into %ld objects; poppler to a recording surface %ld pages\n",
                files.size(), ours.pages, ours.objects, recorded.pages);
    BenchCompare(
        "pdf import, every page", runs, [&] { ImportAll(files); }, [&] { RecordingAll(files); },
        "poppler to a recording surface");
    return 0;
}
