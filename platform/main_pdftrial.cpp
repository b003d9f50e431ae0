// orvanta-pdf-trial: draws one page of a PDF with poppler in a process of its own, under limits of processor time,
// memory and stack, so that the program learns whether the page can be drawn without taking the program down or
// holding it (platform/pdf_trial.cpp starts it). Started as
//     orvanta-pdf-trial PAGE
// with the document's bytes on standard input (a memory file or a pipe) and PAGE counted from 0. It sets its own
// limits before it reads a byte, draws the page into a small bitmap and into a PDF surface whose output it drops,
// and exits 0. Exit status 1 when the document or the page cannot be loaded or drawn, 2 for a command line it does
// not understand, 3 when an allocation fails (the memory limit reached); the processor time limit ends it by SIGXCPU,
// the stack's by SIGSEGV.
// It links poppler and cairo only, never the program's libraries.
#include <cairo-pdf.h>
#include <cairo.h>
#include <poppler.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/pdf_trial_limits.h"

// Allocation. Poppler and the libraries below it give up quietly on an allocation that fails (an image, a sampled
// function or a decoded stream left out), where the program, which has no such limit, would make it: gigabytes. Here
// any allocation that fails ends the process, so that reaching the memory limit refuses the page.
// The replacements are exported, so that the shared libraries call them.
#define PDF_TRIAL_EXPORT __attribute__((visibility("default")))
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

[[noreturn]] static void OutOfMemory() {
    static const char kText[] = "orvanta-pdf-trial: memory limit reached\n";
    ssize_t ignored = write(STDERR_FILENO, kText, sizeof kText - 1);
    (void)ignored;
    _exit(3);
}

PDF_TRIAL_EXPORT void* malloc(size_t size) {
    void* p = __libc_malloc(size);
    if (!p && size) OutOfMemory();
    return p;
}
PDF_TRIAL_EXPORT void* calloc(size_t count, size_t size) {
    void* p = __libc_calloc(count, size);
    if (!p && count && size) OutOfMemory();
    return p;
}
PDF_TRIAL_EXPORT void* realloc(void* pointer, size_t size) {
    void* p = __libc_realloc(pointer, size);
    if (!p && size) OutOfMemory();
    return p;
}
PDF_TRIAL_EXPORT void* memalign(size_t alignment, size_t size) {
    void* p = __libc_memalign(alignment, size);
    if (!p && size) OutOfMemory();
    return p;
}
PDF_TRIAL_EXPORT void* aligned_alloc(size_t alignment, size_t size) {
    return memalign(alignment, size);
}
PDF_TRIAL_EXPORT int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    *out = memalign(alignment, size);
    return 0;
}
PDF_TRIAL_EXPORT void* valloc(size_t size) {
    return memalign(size_t(sysconf(_SC_PAGESIZE)), size);
}
PDF_TRIAL_EXPORT void* pvalloc(size_t size) {
    size_t page = size_t(sysconf(_SC_PAGESIZE));
    return memalign(page, (size + page - 1) / page * page);
}
}

namespace {

void SetLimit(int resource, rlim_t soft, rlim_t hard) {
    struct rlimit now {};
    if (getrlimit(resource, &now) == 0) {
        // A limit is only ever lowered here.
        if (now.rlim_max != RLIM_INFINITY) hard = std::min(hard, now.rlim_max);
        soft = std::min(soft, hard);
    }
    struct rlimit limit {
        soft, hard
    };
    setrlimit(resource, &limit);
}

void SetLimits() {
    SetLimit(RLIMIT_CORE, 0, 0);
    SetLimit(RLIMIT_CPU, kPdfTrialCpuSeconds, kPdfTrialCpuSeconds + 1);
    SetLimit(RLIMIT_AS, kPdfTrialMemoryBytes, kPdfTrialMemoryBytes);
    // The main thread's stack grows on demand against this limit. The program draws with no more stack than its own
    // limit gives it; half of that (and never more than the fixed cap) leaves room for the frames that lie below the
    // drawing there.
    struct rlimit stack {};
    rlim_t size = kPdfTrialStackBytes;
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY)
        size = std::min<rlim_t>(size, stack.rlim_cur / 2);
    SetLimit(RLIMIT_STACK, size, size);
}

bool ReadAll(int fd, std::string* out) {
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out->append(buffer, size_t(n));
    }
}

cairo_status_t Drop(void*, const unsigned char*, unsigned int) {
    return CAIRO_STATUS_SUCCESS;
}

// The page as the program draws it, into a bitmap of at most kPdfTrialBitmapSize pixels a side.
bool DrawIntoBitmap(PopplerPage* page, double width, double height) {
    double scale = kPdfTrialBitmapSize / std::max({width, height, 1.0});
    int w = std::clamp(int(std::ceil(width * scale)), 1, kPdfTrialBitmapSize);
    int h = std::clamp(int(std::ceil(height * scale)), 1, kPdfTrialBitmapSize);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    poppler_page_render_for_printing_with_options(page, cr, POPPLER_PRINT_DOCUMENT);
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return ok;
}

// The page as export and printing draw it: kept vector on a PDF surface, which does its own work when the page ends.
bool DrawIntoPdf(PopplerPage* page, double width, double height) {
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(Drop, nullptr, std::max(width, 1.0), std::max(height, 1.0));
    cairo_t* cr = cairo_create(surface);
    poppler_page_render_for_printing_with_options(page, cr, POPPLER_PRINT_DOCUMENT);
    cairo_show_page(cr);
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    SetLimits();
    if (argc != 2) return 2;
    char* end = nullptr;
    errno = 0;
    long index = std::strtol(argv[1], &end, 10);
    if (errno != 0 || end == argv[1] || *end != '\0' || index < 0 || index > 1000000) return 2;
    std::string bytes;
    if (!ReadAll(STDIN_FILENO, &bytes) || bytes.empty()) return 1;
    GBytes* data = g_bytes_new_static(bytes.data(), bytes.size());
    GError* error = nullptr;
    PopplerDocument* document = poppler_document_new_from_bytes(data, nullptr, &error);
    g_bytes_unref(data);
    if (error) g_error_free(error);
    if (!document) return 1;
    int result = 1;
    if (index < poppler_document_get_n_pages(document)) {
        if (PopplerPage* page = poppler_document_get_page(document, int(index))) {
            double width = 0, height = 0;
            poppler_page_get_size(page, &width, &height);
            if (std::isfinite(width) && std::isfinite(height) && DrawIntoBitmap(page, width, height) &&
                DrawIntoPdf(page, width, height))
                result = 0;
            g_object_unref(page);
        }
    }
    g_object_unref(document);
    return result;
}
