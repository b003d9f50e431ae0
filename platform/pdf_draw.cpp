// Drawing PDF pages with poppler into a cairo context; vector output stays vector on PDF and print surfaces.
#include "platform/gfx_context.h"
#include "platform/pdf.h"
#include "platform/pdf_internal.h"

#include <cairo.h>
#include <poppler.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

struct PdfRendererDoc {
    PopplerDocument* document = nullptr;
    bool loaded = false;          // poppler was given the bytes (once, after a page of them passed its trial)
    bool asRepaired = false;      // the document as read and repaired here, not the file's bytes
    std::string written;          // those bytes, when repaired
    std::string hash;             // of the bytes poppler is given
    std::map<int, bool> drawable; // page index -> whether it may be drawn, for this document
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

// The renderer's document and the bytes it loads. A page's work is measured on the document as it is read here, so
// the renderer must run the same objects: a damaged file (duplicate objects, a wrong cross-reference table) may be
// mended one way here and another way by the renderer, which would then run content that was never measured. Such a
// file reaches the renderer as written out from what was read here; an intact one as its own bytes. Poppler loads
// them only once a page of them has passed its trial, which is run on the same bytes.
PdfRendererDoc* PdfRendererPrepare(PdfDoc* doc) {
    PdfRendererDoc*& renderer = PdfDocRenderer(doc);
    const bool repaired = PdfDocWasRepaired(doc);
    // Repairs may first be needed when a later page is measured: the renderer then gets other bytes, and their pages
    // are judged again.
    if (renderer && repaired && !renderer->asRepaired) {
        PdfRendererRelease(renderer);
        renderer = nullptr;
    }
    if (!renderer) {
        renderer = new PdfRendererDoc;
        renderer->asRepaired = repaired;
        if (repaired && !PdfDocWriteAsRead(doc, &renderer->written)) renderer->written.clear();
        const std::string& bytes = repaired ? renderer->written : PdfDocBytes(doc);
        if (!bytes.empty()) renderer->hash = PdfTrialHash(bytes);
    }
    return renderer->hash.empty() ? nullptr : renderer;
}

const std::string& PdfRendererBytes(PdfRendererDoc* renderer, PdfDoc* doc) {
    return renderer->asRepaired ? renderer->written : PdfDocBytes(doc);
}

PopplerDocument* PdfRendererDocument(PdfDoc* doc) {
    PdfRendererDoc* renderer = PdfRendererPrepare(doc);
    if (!renderer) return nullptr;
    if (!renderer->loaded) {
        renderer->loaded = true;
        PdfRendererKeepTables();
        // Poppler keeps its own copy of the bytes: its document may outlive this one (PdfKeepWithSurface).
        const std::string& bytes = PdfRendererBytes(renderer, doc);
        GBytes* data = g_bytes_new(bytes.data(), bytes.size());
        GError* error = nullptr;
        renderer->document = poppler_document_new_from_bytes(data, nullptr, &error);
        g_bytes_unref(data);
        if (error) g_error_free(error);
    }
    return renderer->document;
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

// A PDF, print or recording surface draws the glyphs of Type3 fonts only when it writes them out, at the end of a page
// or of the document, by calling back into the renderer's document they came from. That document, and the bytes it
// reads, must live as long as the surface: it is kept with it and released when the surface is destroyed. A bitmap
// draws its glyphs at once.
const cairo_user_data_key_t kKeptDocuments{};

void PdfReleaseKept(void* data) {
    auto* kept = static_cast<std::vector<PopplerDocument*>*>(data);
    for (PopplerDocument* document : *kept)
        g_object_unref(document);
    delete kept;
}

void PdfKeepWithSurface(cairo_t* cr, PopplerDocument* document) {
    cairo_surface_t* target = cairo_get_target(cr);
    if (!target || cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) return;
    auto* kept = static_cast<std::vector<PopplerDocument*>*>(cairo_surface_get_user_data(target, &kKeptDocuments));
    if (!kept) {
        kept = new std::vector<PopplerDocument*>;
        if (cairo_surface_set_user_data(target, &kKeptDocuments, kept, PdfReleaseKept) != CAIRO_STATUS_SUCCESS) {
            delete kept;
            return;
        }
    }
    if (std::find(kept->begin(), kept->end(), document) != kept->end()) return;
    g_object_ref(document);
    kept->push_back(document);
}

} // namespace

bool PdfPageRenderCairo(cairo_t* cr, PdfPage* page) {
    if (!cr || !page) return false;
    // The page's data comes from outside: the renderer only gets pages that were drawn within the limits first.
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
    PdfKeepWithSurface(cr, document);
    return true;
}

bool PdfPageWithinDrawLimits(PdfPage* page) {
    PdfDoc* doc = page ? PdfPageGetDocument(page) : nullptr;
    PdfRendererDoc* renderer = doc ? PdfRendererPrepare(doc) : nullptr;
    if (!renderer) return false;
    const int index = int(PdfPageGetPageNumber(page)) - 1;
    auto known = renderer->drawable.find(index);
    if (known != renderer->drawable.end()) return known->second;
    // The same bytes were judged before in this run (a picture drawn again is read again): their verdict holds.
    int verdict = PdfTrialVerdict(renderer->hash, index);
    if (verdict < 0) {
        // The measure stays the first look: it costs far less than a process, and refuses the pages that plainly ask
        // too much without starting one. Measuring may need repairs that change the bytes the renderer gets.
        bool measured = PdfPageMeasured(page);
        renderer = PdfRendererPrepare(doc);
        if (!renderer) return false;
        verdict = PdfTrialVerdict(renderer->hash, index);
        if (verdict < 0) {
            bool drawable =
                measured && (PdfTrialVouched(renderer->hash) || PdfTrialRun(PdfRendererBytes(renderer, doc), index));
            PdfTrialRecord(renderer->hash, index, drawable);
            verdict = drawable ? 1 : 0;
        }
    }
    renderer->drawable[index] = verdict == 1;
    return verdict == 1;
}

bool PdfPageDraw(GfxContext* ctx, PdfPage* page) {
    cairo_t* cr = ctx ? GfxContextCairoForDrawing(ctx) : nullptr;
    if (!cr || !page) return false;
    return PdfPageRenderCairo(cr, page);
}
