// Drawing PDF pages with poppler into a cairo context; vector output stays vector on PDF and print surfaces.
#include "platform/gfx_context.h"
#include "platform/pdf.h"
#include "platform/pdf_internal.h"

#include <cairo.h>
#include <poppler.h>

#include <string>

struct PdfRendererDoc {
    PopplerDocument* document = nullptr;
    bool failed = false;    // poppler could not load the bytes; do not try again for every page
    bool asRepaired = false; // loaded from the document as read and repaired here, not from the file's bytes
};

void PdfRendererRelease(PdfRendererDoc* renderer) {
    if (!renderer) return;
    if (renderer->document) g_object_unref(renderer->document);
    delete renderer;
}

namespace {

// The renderer builds its process-wide tables (glyph names, encodings, font lists) when its first document opens
// and drops them again when its last one closes. One small document kept open until the process ends keeps them,
// so that drawing a preview or a thumbnail does not rebuild them every time.
struct PdfRendererKeeper {
    PopplerDocument* document = nullptr;
    PdfRendererKeeper() {
        static const char kEmpty[] = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                                     "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
                                     "trailer << /Root 1 0 R >>\n%%EOF\n";
        GBytes* data = g_bytes_new_static(kEmpty, sizeof kEmpty - 1);
        GError* error = nullptr;
        document = poppler_document_new_from_bytes(data, nullptr, &error);
        g_bytes_unref(data);
        if (error) g_error_free(error);
    }
    ~PdfRendererKeeper() {
        if (document) g_object_unref(document);
    }
    PdfRendererKeeper(const PdfRendererKeeper&) = delete;
    PdfRendererKeeper& operator=(const PdfRendererKeeper&) = delete;
};

void PdfRendererKeepTables() {
    static PdfRendererKeeper keeper;
}

// The renderer's document. A page's work is measured on the document as it is read here, so the renderer must run
// the same objects: a damaged file (duplicate objects, a wrong cross-reference table) may be mended one way here and
// another way by the renderer, which would then run content that was never measured. Such a file reaches the
// renderer as written out from what was read here; an intact one as its own bytes.
PopplerDocument* PdfRendererDocument(PdfDoc* doc) {
    PdfRendererDoc*& renderer = PdfDocRenderer(doc);
    const bool repaired = PdfDocWasRepaired(doc);
    // Repairs may first be needed when a later page is measured.
    if (renderer && repaired && !renderer->asRepaired) {
        PdfRendererRelease(renderer);
        renderer = nullptr;
    }
    if (!renderer) {
        PdfRendererKeepTables();
        renderer = new PdfRendererDoc;
        renderer->asRepaired = repaired;
        GBytes* data = nullptr;
        if (!repaired) {
            // The bytes live as long as the document, which outlives its renderer.
            const std::string& bytes = PdfDocBytes(doc);
            data = g_bytes_new_static(bytes.data(), bytes.size());
        } else if (std::string written; PdfDocWriteAsRead(doc, &written)) {
            data = g_bytes_new(written.data(), written.size());
        }
        if (data) {
            GError* error = nullptr;
            renderer->document = poppler_document_new_from_bytes(data, nullptr, &error);
            g_bytes_unref(data);
            if (error) g_error_free(error);
        }
        renderer->failed = renderer->document == nullptr;
    }
    return renderer->failed ? nullptr : renderer->document;
}

// Poppler draws a page rotated by its /Rotate, its crop box's top-left corner at the origin and y down. This
// matrix takes that output back to the page's own space.
cairo_matrix_t PdfPopplerToPage(const PdfRect& crop, int rotation) {
    double x0 = crop.x, y0 = crop.y, x1 = crop.x + crop.width, y1 = crop.y + crop.height;
    cairo_matrix_t m;
    switch (rotation) {
    case 90:
        cairo_matrix_init(&m, 0, 1, 1, 0, x0, y0);
        break;
    case 180:
        cairo_matrix_init(&m, -1, 0, 0, 1, x1, y0);
        break;
    case 270:
        cairo_matrix_init(&m, 0, -1, -1, 0, x1, y1);
        break;
    default:
        cairo_matrix_init(&m, 1, 0, 0, -1, x0, y1);
        break;
    }
    return m;
}

} // namespace

bool PdfPageRenderCairo(cairo_t* cr, PdfPage* page) {
    if (!cr || !page) return false;
    // The page's data comes from outside: the renderer only gets pages whose work is bounded.
    if (!PdfPageWithinDrawLimits(page)) return false;
    PopplerDocument* document = PdfRendererDocument(PdfPageGetDocument(page));
    if (!document) return false;
    // The two readers may disagree about the pages of a damaged file.
    int index = int(PdfPageGetPageNumber(page)) - 1;
    if (index < 0 || index >= poppler_document_get_n_pages(document)) return false;
    PopplerPage* rendered = poppler_document_get_page(document, index);
    if (!rendered) return false;
    PdfRect crop = PdfPageGetBoxRect(page, PdfBox::Crop);
    cairo_matrix_t toPage = PdfPopplerToPage(crop, PdfPageGetRotationAngle(page));
    cairo_save(cr);
    cairo_rectangle(cr, crop.x, crop.y, crop.width, crop.height);
    cairo_clip(cr);
    cairo_transform(cr, &toPage);
    // Printing mode draws the document's content without annotations, and keeps vectors and transparency as
    // such on PDF and print surfaces.
    poppler_page_render_for_printing_with_options(rendered, cr, POPPLER_PRINT_DOCUMENT);
    cairo_restore(cr);
    g_object_unref(rendered);
    return true;
}

bool PdfPageDraw(GfxContext* ctx, PdfPage* page) {
    cairo_t* cr = ctx ? GfxContextCairoForDrawing(ctx) : nullptr;
    if (!cr || !page) return false;
    // The context's global alpha fades the page as a whole.
    double alpha = ctx->st.alpha;
    if (alpha >= 1) return PdfPageRenderCairo(cr, page);
    cairo_push_group(cr);
    bool drawn = PdfPageRenderCairo(cr, page);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
    return drawn;
}
