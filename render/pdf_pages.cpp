#include "render/pdf_pages.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/status.h"
#include "render/bounds.h"
#include "render/drawing_stream.h"
#include "render/line_styles.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "render/slot_symbols.h"
#include "render/stream_drawing.h"

namespace {

// Makes a PDF context into a new buffer and draws with it as the render context, the pass state saved around it.
// The buffer stays empty when the drawing reports that it could not draw everything.
template <class Draw> DataBuffer* DrawToPDF(const GfxRect& mediaBox, Draw draw) {
    DataBuffer* buffer = DataCreate(0);
    if (!buffer) return nullptr;
    GfxContext* ctx = GfxPDFContextCreateData(mediaBox, GfxPDFInfo{});
    if (!ctx) return buffer;
    bool ok = false;
    std::vector<uint8_t> bytes;
    {
        RenderPassScope pass(ctx);
        ok = draw(ctx);
        bool written = false;
        bytes = GfxPDFContextFinish(ctx, &written);
        ok = ok && written;
    }
    GfxContextRelease(ctx);
    if (ok && !bytes.empty()) DataAppendBytes(buffer, bytes.data(), int32_t(bytes.size()));
    return buffer;
}

// rint with halves to even, as the default rounding mode does.
float RoundEven(double v) {
    return float(std::nearbyint(v));
}

} // namespace

// The page's sheet. A page read from its file keeps its format but gets its sheet only when it is shown; its
// paper gives the size until then.
static FloatRect PageSheet(const GraphicRecord* g) {
    FloatRect sheet = g->page;
    if (!(sheet.w > 0 && sheet.h > 0)) {
        FloatRect frame{};
        PaperGetFrame(sheet, frame, uint16_t(g->pageFormat));
    }
    return sheet;
}

int32_t PDFDrawPage(GraphicRecord* g, const GfxRect& box, float scale, uint32_t mode) {
    GfxContext* ctx = RenderContext;
    RenderPassScope pass;
    GfxPDFBeginPage(ctx, &box);
    PenReset();
    PenSetMode(mode);
    FloatRect sheet = PageSheet(g);
    float tx = RoundEven((box.w - sheet.w * scale) * 0.5);
    float ty = RoundEven((box.h - sheet.h * scale) * 0.5);
    DrawConcatFlip(ctx, tx + 0.5f, float(box.h - ty) + 0.5f, scale);
    if (mode & kModePdfPaper) {
        GfxSetGrayFillColor(ctx, 1.0, 1.0);
        GfxFillRect(ctx, {0.5, 0.5, box.w, box.h});
    }
    if (mode & kModePdfWatermark) GraphicDrawWatermark(ctx, g);
    bool complete = GraphicDrawForOutput(g);
    GfxPDFEndPage(ctx);
    return complete ? kStatusOK : kStatusSilent;
}

int32_t PDFDrawSelectionPage(GraphicRecord* g, const GfxRect& box, uint32_t mode) {
    GfxContext* ctx = RenderContext;
    RenderPassScope pass;
    // The page is the frame's size with its lower left at the origin; the flip moves the frame's top left corner
    // (document units) onto the page's top left.
    GfxRect media{0, 0, box.w, box.h};
    GfxPDFBeginPage(ctx, &media);
    PenReset();
    PenSetMode(mode);
    DrawConcatFlip(ctx, float(0.5 - box.x), float(box.y + box.h + 0.5), 1.0f);
    if (mode & kModePdfPaper) {
        GfxSetGrayFillColor(ctx, 1.0, 1.0);
        GfxFillRect(ctx, box);
    }
    bool complete = GraphicDrawSelectionForOutput(g);
    GfxPDFEndPage(ctx);
    return complete ? kStatusOK : kStatusSilent;
}

GfxRect PDFPageMediaBox(const GraphicRecord* g) {
    FloatRect sheet = PageSheet(g);
    return GfxRect{0, 0, sheet.w + 1.0, sheet.h + 1.0};
}

DataBuffer* GraphicPageToPDFData(GraphicRecord* g, uint32_t bits) {
    if (!g) return nullptr;
    GfxRect media = PDFPageMediaBox(g);
    return DrawToPDF(media, [&](GfxContext*) { return PDFDrawPage(g, media, 1.0f, bits | 0x1101) == kStatusOK; });
}

DataBuffer* GraphicSelectionToPDFData(GraphicRecord* g) {
    if (!g) return nullptr;
    FloatRect frame;
    GraphicGetFrame(g, frame, 1);
    GfxRect box{frame.x, frame.y, frame.w, frame.h};
    GfxRect media{0, 0, frame.w, frame.h};
    return DrawToPDF(media, [&](GfxContext*) { return PDFDrawSelectionPage(g, box, 0x1100) == kStatusOK; });
}

DataBuffer* StreamToPDF(const uint8_t* stream, size_t size) {
    if (!stream || size < size_t(kStreamHeaderSize)) return nullptr;
    StreamHeader head;
    std::memcpy(&head, stream, sizeof head);
    float w = head.frame.w, h = head.frame.h;
    GfxRect media{0, 0, w, h};
    return DrawToPDF(media, [&](GfxContext* ctx) {
        GfxPDFBeginPage(ctx, &media);
        PenSetMode(kModeColor);
        GfxSetGrayFillColor(ctx, 1.0, 1.0);
        GfxFillRect(ctx, media);
        DrawConcatFlip(ctx, 0, h, 1.0f);
        // A preview of a damaged stream shows its items up to the damage.
        static_cast<void>(StreamDraw(ctx, stream, size, FloatRect{0, 0, w, h}, 0, 0, false));
        GfxPDFEndPage(ctx);
        return true;
    });
}

DataBuffer* StreamToPDFData(const DataBuffer* stream) {
    if (!stream) return nullptr;
    return StreamToPDF(DataBytes(stream), DataLength(stream));
}
