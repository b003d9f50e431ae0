// PDF output contexts on cairo's PDF surface: pages with their own media boxes, document information, URL links
// and named destinations.
#include "platform/gfx_context.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

static cairo_status_t GfxPDFWriteToMemory(void* closure, const unsigned char* bytes, unsigned int length) {
    auto* ctx = static_cast<GfxContext*>(closure);
    ctx->data.insert(ctx->data.end(), bytes, bytes + length);
    return CAIRO_STATUS_SUCCESS;
}

static cairo_status_t GfxPDFWriteToFile(void* closure, const unsigned char* bytes, unsigned int length) {
    auto* ctx = static_cast<GfxContext*>(closure);
    if (!ctx->pdfFile || std::fwrite(bytes, 1, length, ctx->pdfFile) != length) {
        ctx->writeFailed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

static bool GfxUsableMediaBox(const GfxRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h) && r.w > 0 && r.h > 0 &&
           r.w <= 14400 && r.h <= 14400;
}

static GfxContext* GfxPDFContextMake(GfxContext* ctx, const GfxRect& mediaBox, const GfxPDFInfo& info,
                                     cairo_write_func_t write) {
    ctx->kind = GfxContextKind::PDF;
    ctx->mergeStrokes = true;
    ctx->defaultMediaBox = mediaBox;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write, ctx, mediaBox.w, mediaBox.h);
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
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    GfxContextAttach(ctx, cairo_create(surface), identity);
    return ctx;
}

GfxContext* GfxPDFContextCreateData(const GfxRect& mediaBox, const GfxPDFInfo& info) {
    if (!GfxUsableMediaBox(mediaBox)) return nullptr;
    return GfxPDFContextMake(new GfxContext, mediaBox, info, GfxPDFWriteToMemory);
}

GfxContext* GfxPDFContextCreateFile(const std::string& path, const GfxRect& mediaBox, const GfxPDFInfo& info) {
    if (!GfxUsableMediaBox(mediaBox) || path.empty()) return nullptr;
    auto* ctx = new GfxContext;
    ctx->path = path;
    ctx->tempPath = path + ".tmp" + std::to_string(getpid());
    ctx->pdfFile = std::fopen(ctx->tempPath.c_str(), "wb");
    if (!ctx->pdfFile) {
        ctx->tempPath.clear();
        delete ctx;
        return nullptr;
    }
    return GfxPDFContextMake(ctx, mediaBox, info, GfxPDFWriteToFile);
}

bool GfxContextIsPDF(const GfxContext* ctx) {
    return ctx && ctx->kind == GfxContextKind::PDF;
}

void GfxPDFBeginPage(GfxContext* ctx, const GfxRect* mediaBox) {
    if (!GfxContextIsPDF(ctx) || ctx->finished) return;
    if (ctx->inPage) GfxPDFEndPage(ctx);
    GfxRect box = mediaBox && GfxUsableMediaBox(*mediaBox) ? *mediaBox : ctx->defaultMediaBox;
    if (ctx->pageOpen) {
        cairo_show_page(ctx->cr);
        ctx->pageOpen = false;
    }
    cairo_pdf_surface_set_size(ctx->surface, box.w, box.h);
    // Every page starts with a fresh graphics state: y up, the media box's lower left at its origin.
    cairo_destroy(ctx->cr);
    cairo_matrix_t base;
    cairo_matrix_init(&base, 1, 0, 0, -1, -box.x, box.h + box.y);
    ctx->inPage = true;
    ctx->pageOpen = true;
    GfxContextAttach(ctx, cairo_create(ctx->surface), base);
}

void GfxPDFEndPage(GfxContext* ctx) {
    if (!GfxContextIsPDF(ctx) || !ctx->inPage) return;
    GfxContextFlushPendingStrokes(ctx);
    ctx->inPage = false;
    // The page is shown when the next one begins or the document ends, so that destinations that links on it
    // ask for can still be placed.
}

// A string attribute for cairo's tag syntax: in single quotes, with quote and backslash escaped.
static std::string GfxTagString(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    out += '\'';
    return out;
}

static std::string GfxTagNumber(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", v);
    return buffer;
}

// The rect in cairo device space (y down), as link areas are given to cairo.
static std::string GfxTagRect(const GfxContext* ctx, const GfxRect& r) {
    double xs[2] = {r.x, r.x + r.w}, ys[2] = {r.y, r.y + r.h};
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (double x : xs) {
        for (double y : ys) {
            double dx = x, dy = y;
            cairo_matrix_transform_point(&ctx->base, &dx, &dy);
            minX = std::min(minX, dx), maxX = std::max(maxX, dx);
            minY = std::min(minY, dy), maxY = std::max(maxY, dy);
        }
    }
    return "rect=[" + GfxTagNumber(minX) + " " + GfxTagNumber(minY) + " " + GfxTagNumber(maxX - minX) + " " +
           GfxTagNumber(maxY - minY) + "]";
}

static bool GfxTagUsable(const GfxContext* ctx, const GfxRect& r) {
    return GfxContextIsPDF(ctx) && ctx->inPage && std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) &&
           std::isfinite(r.h);
}

// Tags are placed in device space: the user transform is set aside for them.
template <typename F> static void GfxWithDeviceSpace(GfxContext* ctx, F f) {
    GfxContextFlushPendingStrokes(ctx);
    cairo_save(ctx->cr);
    cairo_identity_matrix(ctx->cr);
    f();
    cairo_restore(ctx->cr);
}

void GfxPDFSetURLForRect(GfxContext* ctx, std::string_view url, const GfxRect& rect) {
    if (!GfxTagUsable(ctx, rect) || url.empty()) return;
    std::string attributes = "uri=" + GfxTagString(url) + " " + GfxTagRect(ctx, rect);
    GfxWithDeviceSpace(ctx, [&] {
        cairo_tag_begin(ctx->cr, CAIRO_TAG_LINK, attributes.c_str());
        cairo_tag_end(ctx->cr, CAIRO_TAG_LINK);
    });
}

void GfxPDFSetDestinationForRect(GfxContext* ctx, std::string_view name, const GfxRect& rect) {
    if (!GfxTagUsable(ctx, rect) || name.empty()) return;
    std::string attributes = "dest=" + GfxTagString(name) + " " + GfxTagRect(ctx, rect);
    GfxWithDeviceSpace(ctx, [&] {
        cairo_tag_begin(ctx->cr, CAIRO_TAG_LINK, attributes.c_str());
        cairo_tag_end(ctx->cr, CAIRO_TAG_LINK);
    });
    ctx->destinationsLinked.emplace_back(name);
}

void GfxPDFAddDestinationAtPoint(GfxContext* ctx, std::string_view name, GfxPoint point) {
    if (!GfxTagUsable(ctx, {point.x, point.y, 0, 0}) || name.empty()) return;
    // A destination name is made once; the first place given wins.
    if (std::find(ctx->destinationsMade.begin(), ctx->destinationsMade.end(), name) != ctx->destinationsMade.end())
        return;
    double x = point.x, y = point.y;
    cairo_matrix_transform_point(&ctx->base, &x, &y);
    std::string attributes = "name=" + GfxTagString(name) + " x=" + GfxTagNumber(x) + " y=" + GfxTagNumber(y);
    GfxWithDeviceSpace(ctx, [&] {
        cairo_tag_begin(ctx->cr, CAIRO_TAG_DEST, attributes.c_str());
        cairo_tag_end(ctx->cr, CAIRO_TAG_DEST);
    });
    ctx->destinationsMade.emplace_back(name);
}

std::vector<uint8_t> GfxPDFContextFinish(GfxContext* ctx, bool* ok) {
    if (ok) *ok = false;
    if (!GfxContextIsPDF(ctx) || ctx->finished) return {};
    if (ctx->inPage) GfxPDFEndPage(ctx);
    if (ctx->pageOpen) {
        // A link to a destination that no page made would make cairo drop the whole document; such names lead
        // to the last page instead.
        bool wasInPage = ctx->inPage;
        ctx->inPage = true;
        for (const std::string& name : ctx->destinationsLinked)
            GfxPDFAddDestinationAtPoint(ctx, name, {ctx->defaultMediaBox.x, ctx->defaultMediaBox.y});
        ctx->inPage = wasInPage;
        cairo_show_page(ctx->cr);
        ctx->pageOpen = false;
    }
    cairo_destroy(ctx->cr);
    ctx->cr = nullptr;
    cairo_surface_finish(ctx->surface);
    bool written = cairo_surface_status(ctx->surface) == CAIRO_STATUS_SUCCESS && !ctx->writeFailed;
    cairo_surface_destroy(ctx->surface);
    ctx->surface = nullptr;
    ctx->finished = true;
    std::vector<uint8_t> bytes;
    if (ctx->pdfFile) {
        written = std::fclose(ctx->pdfFile) == 0 && written;
        ctx->pdfFile = nullptr;
        std::error_code error;
        if (written) std::filesystem::rename(ctx->tempPath, ctx->path, error);
        if (!written || error) {
            written = false;
            std::remove(ctx->tempPath.c_str());
        }
        ctx->tempPath.clear();
    } else if (written) {
        bytes = std::move(ctx->data);
    }
    ctx->data.clear();
    if (ok) *ok = written;
    return bytes;
}
