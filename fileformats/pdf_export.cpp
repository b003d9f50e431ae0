// PDF export: the project's pages in a range of page numbers drawn into one PDF file with the media box of the
// first page in use, and the translation collection that walks the same pages without drawing.
#include "fileformats/pdf_export.h"

#include <algorithm>
#include <cmath>

#include "core/file_services.h"
#include "core/graphic_window.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/window_layer.h"
#include "fileformats/page_loading.h"
#include "fileformats/page_read_ahead.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "render/slot_symbols.h"
#include "render/text_collection.h"
#include "render/translation.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/panels.h"
#include "ui/progress_window.h"

namespace {

// Portrait sizes in points by paper code; codes 4 to 7 take the largest sheet. A4 is 596 points wide.
constexpr double kMediaSizes[5][2] = {{596, 842}, {842, 1192}, {1192, 1680}, {1680, 2384}, {2384, 3360}};

constexpr int32_t kProgressExportPDF = 5; // "Export Schematic as PDF …"
constexpr int32_t kPanelExportPDF = 65;
constexpr const char* kPdfAuthor = "Brenlow";

// The translation dictionary in memory (its file, its loaded text, the count of texts added), as the collecting of
// the pages' texts loads it and closes it again.
using TranslationDictionary = TranslationDict;

void TranslateLoad(TranslationDictionary&) {
    TranslationLoadFile();
}

// Writes the dictionary back when texts were added, then releases its text.
void TranslateClose(TranslationDictionary&) {
    TranslationUnload();
}

// rint: to the nearest whole point, halves to even.
float RoundEven(float v) {
    return std::nearbyint(v);
}

} // namespace

GfxPDFInfo PDFCreateInfo(float resolution) {
    GfxPDFInfo info;
    info.author = kPdfAuthor;
    ShortString creator;
    GetMiscText(creator, 10, 2);
    info.creator = ShortStringToStd(creator);
    if (resolution != 0) info.subject = resolution == 90.0f ? "90dpi" : "101.6dpi";
    return info;
}

int32_t PDFMediaBox(GfxRect& out, int32_t first, int32_t last) {
    int16_t format = 0;
    for (int32_t n = std::max(first, 1); n <= last && n < kPageMapSlots; ++n) {
        uint32_t index = PgeMapGet(uint32_t(n));
        if (index > 0) {
            format = PgeGetFormat(index);
            break;
        }
    }
    int paper = std::min(format & kPaperSizeMask, int(kPaperA0));
    double w = kMediaSizes[paper][0], h = kMediaSizes[paper][1];
    if (format & kPaperLandscape) std::swap(w, h);
    out = GfxRect{0, 0, w, h};
    return 0;
}

FloatRect PageSheetRect(const GraphicRecord* g) {
    if (g->page.w > 0 && g->page.h > 0) return g->page;
    FloatRect sheet{}, frame{};
    PaperGetFrame(sheet, frame, uint16_t(g->pageFormat));
    return sheet;
}

int32_t PDFFitPage(PdfFitTransform& out, const GfxRect& box, const GraphicRecord* g) {
    FloatRect page = PageSheetRect(g);
    float W = float(box.w), H = float(box.h), w = page.w, h = page.h;
    // Orientations compare by "wider than high", strictly: a square page or box counts as portrait, so that a
    // square page on a portrait box stays upright.
    bool same = (w > h) == (W > H);
    float s = 0;
    // A page without an area has no scale: it draws nothing rather than dividing by zero.
    if (w > 0 && h > 0) s = same ? std::min(W / w, H / h) : std::min(H / w, W / h);
    if (same)
        out = {s, 0, 0, -s, RoundEven((W - w * s) / 2), RoundEven((H + h * s) / 2)};
    else
        out = {0, s, s, 0, RoundEven((W - h * s) / 2), RoundEven((H - w * s) / 2)};
    Pen.drawingScale = s;
    return 0;
}

int32_t PDFDrawPageFitted(GraphicRecord* g, const GfxRect& box) {
    GfxContext* ctx = RenderContext;
    RenderPassScope pass;
    PenReset();
    PenSetMode(kModeOutput | kModePdfLinks | kModeColor);
    PdfFitTransform fit;
    PDFFitPage(fit, box, g);
    GfxPDFBeginPage(ctx, nullptr);
    GfxConcatCTM(ctx, GfxMatrix{fit.a, fit.b, fit.c, fit.d, fit.tx, fit.ty});
    GraphicDrawWatermark(ctx, g);
    // A page the renderer could not draw whole still shows what it could: the export goes on.
    static_cast<void>(GraphicDrawForOutput(g));
    GfxPDFEndPage(ctx);
    return 0;
}

OSStatusCode PDFDrawPages(const GfxRect& box, int32_t first, int32_t last) {
    OSStatusCode result = kStatusOK;
    PageReadAhead ahead(PageReadAheadNumbered(first, last));
    for (int32_t n = std::max(first, 1); n <= last && n < kPageMapSlots; ++n) {
        uint32_t index = PgeMapGet(uint32_t(n));
        if (index == 0) continue;
        OSStatusCode status = DocLoadPage(index);
        if (status == kStatusOK) {
            if (GraphicRecord* g = PgeGetView(index)) {
                PDFDrawPageFitted(g, box);
                PgeDisposeViewIfIdle(index);
            }
        } else if (result == kStatusOK) {
            // The first page that failed is the one reported; the others still go into the file.
            result = status;
        }
        ProgressIncrement();
    }
    return result;
}

OSStatusCode PDFExportPages(const std::string& path, int32_t first, int32_t last, float resolution) {
    PgeMapRebuild();
    uint32_t pages = PgeMapCountRange(first, last);
    if (pages == 0) return kStatusOK;
    ProgressOpen(int(pages), kProgressExportPDF);
    GfxRect box;
    PDFMediaBox(box, first, last);
    GfxPDFInfo info = PDFCreateInfo(resolution);
    OSStatusCode result = kStatusFileProtected;
    if (GfxContext* ctx = GfxPDFContextCreateFile(path, box, info)) {
        GfxContext* previous = RenderContext;
        RenderContext = ctx;
        result = PDFDrawPages(box, first, last);
        bool written = false;
        GfxPDFContextFinish(ctx, &written);
        GfxContextRelease(ctx);
        RenderContext = previous;
        // A file that could not be written is a failure even when every page was drawn.
        if (!written) result = kStatusFileProtected;
    }
    ProgressClose();
    return result;
}

PageRangeRecord PDFPresetRange(Win* window) {
    int32_t shown = WindowGetPageNumber(window);
    return PageRangeRecord{shown, shown, PgeMapLastUsed()};
}

OSStatusCode WindowExportPDF(Win* window, const PageRangeRecord& range) {
    std::string name = WindowCopyDocumentName(window);
    if (name.empty()) return kStatusCancel;
    std::string path = PanelSaveFile(name, "pdf", kPanelExportPDF);
    if (path.empty()) return kStatusCancel;
    GraphicRecord* g = GraphicOfWindow(window);
    float resolution = g ? g->res : kResolutionMetric;
    OSStatusCode result = PDFExportPages(path, range.first, range.last, resolution);
    if (result != kStatusOK) AlertFileError(path, kMessageExportError, result);
    return result;
}

int32_t TranslateCollectAllPages(Win* window) {
    if (!window) return 0;
    GfxContext* previous = RenderContext;
    RenderContext = nullptr;
    TranslateLoad(Translation);
    if (!Translation.loaded) {
        RenderContext = previous;
        return 0;
    }
    uint32_t before = Translation.state & kTranslationAddedMask;
    PageReadAhead ahead(PageReadAheadNumbered(1, int32_t(pro.pages)));
    for (uint32_t n = 1; n <= pro.pages && n < uint32_t(kPageMapSlots); ++n) {
        uint32_t index = PgeMapGet(n);
        if (index == 0 || DocLoadPage(index) != kStatusOK) continue;
        if (GraphicRecord* g = PgeGetView(index)) GraphicCollectTexts(g);
        PgeDisposeViewIfIdle(index);
    }
    int32_t added = int32_t((Translation.state & kTranslationAddedMask) - before);
    TranslateClose(Translation);
    RenderContext = previous;
    TranslateReportCollected(added);
    return 0;
}

int32_t TranslateReportCollected(int32_t added) {
    ShortString message;
    URLGetLastComponent(Translation.url, message, 255, kTextEncodingUTF8);
    GetExtraMenuText(message, 13);
    ShortString informative;
    informative.length = 0;
    GetFileDialogText(informative, 6, added);
    AlertNoteStrings(message, informative);
    return 0;
}
