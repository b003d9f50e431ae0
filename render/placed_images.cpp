// Placed images: recognising picture data and drawing pictures.
#include "render/placed_images.h"

#include <cstring>

#include <functional>
#include <mutex>
#include <span>
#include <string_view>
#include <unordered_set>

#include "core/attribute_items.h"
#include "core/data_buffer.h"
#include "core/geometry.h"
#include "core/graphic_extension.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "platform/app.h"
#include "platform/dialog.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/pdf.h"
#include "render/drawing_stream.h"
#include "render/line_styles.h"
#include "render/renderer.h"
#include "render/stream_drawing.h"
#include "texts/text_lookup.h"

uint32_t ImageDataType(const uint8_t* data, size_t size) {
    if (!data) return kExtPicture;
    if (size >= 4 && std::memcmp(data, "%PDF", 4) == 0) return kExtPdf;
    if (size >= 4 && std::memcmp(data + 1, "PNG", 3) == 0) return kExtPng;
    if (size >= 10 && std::memcmp(data + 6, "JFIF", 4) == 0) return kExtJpeg;
    if (size >= 24 && std::memcmp(data + 20, "jp2 ", 4) == 0) return kExtJpeg2000;
    // A drawing stream carried inline (a picture of an embedded drawing written into a stream) keeps its kind, so
    // that it is drawn again when it comes back. Its data is padded to four bytes: the length word may be up to
    // three bytes short of the data.
    if (size >= size_t(kStreamHeaderSize) + 4) {
        uint32_t length = LoadU32(data);
        if (length <= size && length + 3 >= size && StreamCheck(data, length) == kStatusOK) return kExtStream;
    }
    return kExtPicture;
}

// ---- Drawing

namespace {

GfxImage* ImageFromData(const uint8_t* data, size_t size, uint32_t type) {
    std::span<const uint8_t> bytes(data, size);
    switch (type) {
    case kExtPng:
        return GfxImageCreateWithPNGData(bytes);
    case kExtJpeg:
        return GfxImageCreateWithJPEGData(bytes);
    case kExtJpeg2000:
        return GfxImageCreateWithJPEG2000Data(bytes);
    default:
        return nullptr;
    }
}

void DrawImageData(GfxContext* ctx, const FloatRect& frame, const uint8_t* data, size_t size, uint32_t type) {
    if (GfxImage* image = ImageFromData(data, size, type)) {
        DrawImageInFrame(ctx, frame, image);
        GfxImageRelease(image);
    }
}

// The PDF pictures found beyond the drawing ceilings, by their data, and whether a notice waits to be shown. Such a
// picture is measured once: later draws leave it out without reading it again, and the user is told once, not at
// every redraw. Several pictures found while a notice waits share that notice.
struct RefusedPdfPictures {
    std::mutex lock;
    std::unordered_set<uint64_t> keys;
    bool noticeWaiting = false;
};

RefusedPdfPictures& RefusedPictures() {
    static RefusedPdfPictures refused;
    return refused;
}

uint64_t PdfPictureKey(const uint8_t* data, size_t size) {
    uint64_t hash = std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data), size));
    return hash ^ (uint64_t(size) * 0x9E3779B97F4A7C15ull);
}

void ShowPdfPictureLeftOut() {
    {
        std::lock_guard<std::mutex> hold(RefusedPictures().lock);
        RefusedPictures().noticeWaiting = false;
    }
    ShortString title, text;
    title.length = text.length = 0;
    GetMessageText(title, text, kMessagePdfPictureLeftOut);
    AlertSpec alert;
    alert.style = AlertStyle::Warning;
    alert.message = ShortStringToStd(title);
    alert.informative = ShortStringToStd(text);
    AlertRun(alert);
}

// False for a page beyond the drawing ceilings: its picture is added to those left out, and the notice is asked for
// once the drawing is done.
bool PdfPictureMayDraw(uint64_t key, PdfPage* page) {
    RefusedPdfPictures& refused = RefusedPictures();
    if (PdfPageWithinDrawLimits(page)) return true;
    std::lock_guard<std::mutex> hold(refused.lock);
    if (refused.keys.insert(key).second && !refused.noticeWaiting) {
        refused.noticeWaiting = true;
        AppRunWhenIdle(ShowPdfPictureLeftOut);
    }
    return false;
}

void DrawPdfData(GfxContext* ctx, const FloatRect& frame, const uint8_t* data, size_t size) {
    if (PdfDoc* doc = PdfPictureOpen(data, size)) {
        DrawPDFInFrame(ctx, frame, doc);
        PdfDocRelease(doc);
    }
}

} // namespace

PdfDoc* PdfPictureOpen(const uint8_t* data, size_t size) {
    uint64_t key = PdfPictureKey(data, size);
    {
        std::lock_guard<std::mutex> hold(RefusedPictures().lock);
        if (RefusedPictures().keys.count(key)) return nullptr;
    }
    PdfDoc* doc = PdfDocCreateWithData(data, size);
    PdfPage* page = doc ? PdfDocGetPage(doc, 1) : nullptr;
    if (page && PdfPictureMayDraw(key, page)) return doc;
    if (doc) PdfDocRelease(doc);
    return nullptr;
}

void DrawPictItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry*, const uint8_t* item) {
    GraphicDrawPicture(ctx, g, item);
}

void DrawSymbItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry*, const uint8_t* item) {
    GraphicDrawExtStream(ctx, g, item, Pen.lineColor);
}

void DrawImageInFrame(GfxContext* ctx, const FloatRect& frame, const GfxImage* image) {
    if (!ctx || !image) return;
    GfxSaveGState(ctx);
    if (Pen.rotation != 0) DrawConcatRotation(ctx, frame.x, frame.y, Pen.rotation);
    DrawConcatMirror(ctx, frame);
    FloatRect r = frame;
    RectNormalize(r);
    GfxDrawImage(ctx, GfxRect{r.x, r.y, r.w, r.h}, image);
    GfxRestoreGState(ctx);
}

void DrawPDFInFrame(GfxContext* ctx, const FloatRect& frame, PdfDoc* doc) {
    PdfPage* page = ctx && doc ? PdfDocGetPage(doc, 1) : nullptr;
    if (!page) return;
    PdfRect box = PdfPageGetBoxRect(page, PdfBox::Media);
    GfxSaveGState(ctx);
    if (Pen.rotation != 0) DrawConcatRotation(ctx, frame.x, frame.y, Pen.rotation);
    DrawConcatRectMap(ctx, frame.x, frame.y, frame.w, frame.h, float(box.width), float(box.height));
    PdfPageDraw(ctx, page);
    GfxRestoreGState(ctx);
}

void DrawDataInFrame(GfxContext* ctx, const FloatRect& frame, const uint8_t* data, size_t size) {
    switch (uint32_t type = ImageDataType(data, size)) {
    case kExtPdf:
        DrawPdfData(ctx, frame, data, size);
        break;
    case kExtPng:
    case kExtJpeg:
    case kExtJpeg2000:
        DrawImageData(ctx, frame, data, size, type);
        break;
    default:
        break;
    }
}

void GraphicDrawPicture(GfxContext* ctx, GraphicRecord* g, const uint8_t* item) {
    PictItem pict{};
    if (!ctx || !g || !ItemLoad(item, pict) || !g->extensions) return;
    FloatRect frame = pict.frame;
    uint32_t type = pict.type;
    auto index = int32_t(pict.extension);
    ExtensionHead* record = GraphicExtRecord(g->extensions, index);
    const uint8_t* data = GraphicExtData(g->extensions, index);
    int32_t n = GraphicExtDataSize(g->extensions, index);
    if (!record || !data || n <= 0) return;
    switch (type) {
    case kExtImage:
        if (GfxImage* image = ImageCreateFromPacked(data, size_t(n))) {
            DrawImageInFrame(ctx, frame, image);
            GfxImageRelease(image);
        }
        break;
    case kExtPdf:
        DrawPdfData(ctx, frame, data, size_t(n));
        break;
    case kExtStream:
        GraphicDrawExtStream(ctx, g, item, Pen.lineColor);
        break;
    default:
        // Other type words go by the stored record's own type.
        DrawImageData(ctx, frame, data, size_t(n), record->type);
        break;
    }
}
