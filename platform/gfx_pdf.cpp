// PDF output contexts on cairo's PDF surface: pages with their own media boxes, document information; URL links
// and named destinations added with qpdf (platform/pdf_marks.cpp).
#include "platform/files.h"
#include "platform/gfx_context.h"
#include "platform/locale.h"
#include "platform/pdf_internal.h"
#include "platform/pdf_marks.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <unistd.h>

static cairo_status_t GfxPDFWrite(void* closure, const unsigned char* bytes, unsigned int length) {
    auto* ctx = static_cast<GfxContext*>(closure);
    ctx->data.insert(ctx->data.end(), bytes, bytes + length);
    return CAIRO_STATUS_SUCCESS;
}

static bool GfxUsableMediaBox(const GfxRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h) && r.w > 0 && r.h > 0 &&
           r.w <= 14400 && r.h <= 14400;
}

// The document is collected in memory: links are added to it at the end, and a file is written in one go.
static GfxContext* GfxPDFContextMake(const std::string& path, const GfxRect& mediaBox, const GfxPDFInfo& info) {
    auto* ctx = new GfxContext;
    ctx->kind = GfxContextKind::PDF;
    ctx->mergeStrokes = true;
    ctx->path = path;
    ctx->defaultMediaBox = ctx->pageBox = mediaBox;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(GfxPDFWrite, ctx, mediaBox.w, mediaBox.h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        ctx->finished = true;
        GfxContextRelease(ctx);
        return nullptr;
    }
    ctx->surface = surface;
    auto meta = [&](cairo_pdf_metadata_t key, const std::string& value) {
        if (!value.empty()) cairo_pdf_surface_set_metadata(surface, key, value.c_str());
    };
    meta(CAIRO_PDF_METADATA_TITLE, info.title);
    meta(CAIRO_PDF_METADATA_AUTHOR, info.author);
    meta(CAIRO_PDF_METADATA_SUBJECT, info.subject);
    meta(CAIRO_PDF_METADATA_CREATOR, info.creator);
    meta(CAIRO_PDF_METADATA_KEYWORDS, info.keywords);
    // A program that works at a fixed moment (the build of the shipped library) dates its documents with it, so that
    // they come out the same whenever they are made; otherwise cairo dates them as it always has.
    if (LocaleNowIsFixed()) {
        time_t now = time_t(std::floor(LocaleNow()));
        tm utc{};
        char date[32];
        if (gmtime_r(&now, &utc) && std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &utc) > 0)
            meta(CAIRO_PDF_METADATA_CREATE_DATE, date);
    }
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    GfxContextAttach(ctx, cairo_create(surface), identity);
    return ctx;
}

GfxContext* GfxPDFContextCreateData(const GfxRect& mediaBox, const GfxPDFInfo& info) {
    if (!GfxUsableMediaBox(mediaBox)) return nullptr;
    return GfxPDFContextMake({}, mediaBox, info);
}

GfxContext* GfxPDFContextCreateFile(const std::string& path, const GfxRect& mediaBox, const GfxPDFInfo& info) {
    if (!GfxUsableMediaBox(mediaBox) || path.empty()) return nullptr;
    // Fail now, not after all the drawing, when the folder cannot take the file.
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) return nullptr;
    return GfxPDFContextMake(path, mediaBox, info);
}

bool GfxContextIsPDF(const GfxContext* ctx) {
    return ctx && ctx->kind == GfxContextKind::PDF;
}

void GfxPDFBeginPage(GfxContext* ctx, const GfxRect* mediaBox) {
    if (!GfxContextIsPDF(ctx) || ctx->finished) return;
    if (ctx->inPage) GfxPDFEndPage(ctx);
    GfxRect box = mediaBox && GfxUsableMediaBox(*mediaBox) ? *mediaBox : ctx->defaultMediaBox;
    cairo_pdf_surface_set_size(ctx->surface, box.w, box.h);
    // Every page starts with a fresh graphics state: y up, the media box's lower left at its origin.
    cairo_destroy(ctx->cr);
    cairo_matrix_t base;
    cairo_matrix_init(&base, 1, 0, 0, -1, -box.x, box.h + box.y);
    ctx->inPage = true;
    ctx->pageBox = box;
    ++ctx->pageIndex;
    GfxContextAttach(ctx, cairo_create(ctx->surface), base);
}

void GfxPDFEndPage(GfxContext* ctx) {
    if (!GfxContextIsPDF(ctx) || !ctx->inPage) return;
    GfxContextFlushPendingStrokes(ctx);
    cairo_show_page(ctx->cr);
    ctx->inPage = false;
}

// Links and destinations are kept while the pages are drawn and written into the finished document with qpdf:
// cairo's own link tags drop the links of pages that have nothing drawn on them and leave dangling structure
// references in the file.

// A rect of the page's default space in PDF page coordinates (the media box's lower left at the origin).
static GfxRect GfxPDFPageRect(const GfxContext* ctx, const GfxRect& r) {
    GfxRect out{r.x - ctx->pageBox.x, r.y - ctx->pageBox.y, r.w, r.h};
    if (out.w < 0) out.x += out.w, out.w = -out.w;
    if (out.h < 0) out.y += out.h, out.h = -out.h;
    return out;
}

static bool GfxPDFCanMark(const GfxContext* ctx, std::initializer_list<double> values) {
    if (!GfxContextIsPDF(ctx) || !ctx->inPage) return false;
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

void GfxPDFSetURLForRect(GfxContext* ctx, std::string_view url, const GfxRect& rect) {
    if (!GfxPDFCanMark(ctx, {rect.x, rect.y, rect.w, rect.h}) || url.empty()) return;
    ctx->links.push_back({ctx->pageIndex, GfxPDFPageRect(ctx, rect), std::string(url), {}});
}

void GfxPDFSetDestinationForRect(GfxContext* ctx, std::string_view name, const GfxRect& rect) {
    if (!GfxPDFCanMark(ctx, {rect.x, rect.y, rect.w, rect.h}) || name.empty()) return;
    ctx->links.push_back({ctx->pageIndex, GfxPDFPageRect(ctx, rect), {}, std::string(name)});
}

void GfxPDFAddDestinationAtPoint(GfxContext* ctx, std::string_view name, GfxPoint point) {
    if (!GfxPDFCanMark(ctx, {point.x, point.y}) || name.empty()) return;
    // A name is made once; the first place given wins.
    for (const GfxPDFDestination& d : ctx->destinations)
        if (d.name == name) return;
    ctx->destinations.push_back(
        {ctx->pageIndex, {point.x - ctx->pageBox.x, point.y - ctx->pageBox.y}, std::string(name)});
}

// Adds the links and destinations kept while drawing to the finished document in `bytes`.
static bool GfxPDFAddLinks(const GfxContext* ctx, std::vector<uint8_t>* bytes) {
    std::vector<PdfMarkLink> links;
    for (const GfxPDFLink& link : ctx->links)
        links.push_back({link.page, link.rect.x, link.rect.y, link.rect.w, link.rect.h, link.url, link.destination});
    std::vector<PdfMarkDestination> destinations;
    for (const GfxPDFDestination& d : ctx->destinations)
        destinations.push_back({d.page, d.point.x, d.point.y, d.name});
    return PdfAddMarks(bytes, links, destinations);
}

// The file is made under a name of its own beside the target and renamed into place: nothing planted at a
// predictable name can redirect it.
static bool GfxPDFWriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    return FilesWriteAtomic(path, bytes.data(), bytes.size()) == 0;
}

std::vector<uint8_t> GfxPDFContextFinish(GfxContext* ctx, bool* ok) {
    if (ok) *ok = false;
    if (!GfxContextIsPDF(ctx) || ctx->finished) return {};
    if (ctx->inPage) GfxPDFEndPage(ctx);
    cairo_destroy(ctx->cr);
    ctx->cr = nullptr;
    cairo_surface_finish(ctx->surface);
    bool written = cairo_surface_status(ctx->surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(ctx->surface);
    ctx->surface = nullptr;
    ctx->finished = true;
    std::vector<uint8_t> bytes = std::move(ctx->data);
    ctx->data.clear();
    if (written && (!ctx->links.empty() || !ctx->destinations.empty())) written = GfxPDFAddLinks(ctx, &bytes);
    if (written && !ctx->path.empty()) {
        written = GfxPDFWriteFile(ctx->path, bytes);
        bytes.clear();
    }
    if (!written) bytes.clear();
    // What the program drew itself, pictures from outside only once they passed their trial, is drawn again without
    // one (a page's preview drawn into the package's).
    if (written && !bytes.empty()) PdfTrialVouch(bytes.data(), bytes.size());
    if (ok) *ok = written;
    return bytes;
}
