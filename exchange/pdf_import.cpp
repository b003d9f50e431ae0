#include "exchange/pdf_import.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/debug.h"
#include "core/geometry.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "editing/info_bar_hooks.h"
#include "exchange/pdf_import_utils.h"
#include "exchange/pdf_interpreter.h"
#include "exchange/pdf_layers.h"
#include "exchange/pdf_placement.h"
#include "fileformats/page_file.h"
#include "fileformats/project_package.h"
#include "platform/gfx.h"
#include "platform/pdf.h"
#include "render/bounds.h"
#include "render/selection.h"
#include "ui/alerts.h"
#include "ui/progress_window.h"

ShortString PDFCreatorName;

namespace {

// Millimetres per point.
constexpr float kMillimetresPerPoint = 0.35277778f;
// Title of the progress window while pages are imported.
constexpr int32_t kProgressImportPdf = 1;

struct DocHolder {
    PdfDoc* doc;
    explicit DocHolder(const std::string& path) : doc(PdfDocCreateWithFile(path)) {}
    ~DocHolder() {
        if (doc) PdfDocRelease(doc);
    }
};

OSStatusCode ImportPageAnswered(GraphicRecord* g, PdfDoc* doc, const PdfPageRequest& request) {
    int32_t count = int32_t(PdfDocGetPageCount(doc));
    if (request.page < 1 || request.page > count) return kStatusCancel;
    // The placement moves every selected object: only what the import makes may be selected.
    GraphicDeselectAll(g);
    if (PDFImportPage(g, doc, request.page, request.flags) == 0) return kStatusCancel;
    return kStatusOK;
}

// The matrix that draws the page into a picture of the scaled box, turned upright.
void PDFPagePictureTransform(GfxContext* ctx, const FloatRect& box, float s, int32_t rotation) {
    GfxMatrix m{};
    switch (rotation) {
    case 0:
        m = {s, 0, 0, s, -box.x, -box.y};
        break;
    case 90:
        m = {0, -s, s, 0, 0, box.h};
        break;
    case 180:
        m = {-s, 0, 0, -s, box.w, box.h};
        break;
    case 270:
        m = {0, s, -s, 0, box.w, 0};
        break;
    default:
        return;
    }
    GfxConcatCTM(ctx, m);
}

} // namespace

void PDFReadCreator(PdfDoc* doc) {
    PDFCreatorName = ShortString{};
    PdfDict* info = PdfDocGetInfo(doc);
    std::string creator;
    if (!info || !PdfDictGetString(info, "Creator", &creator)) return;
    ShortString s = PDFStringToShort(creator);
    // Cut to 31 bytes, never inside a character.
    size_t n = std::min<size_t>(s.length, 31);
    while (n > 0 && n < s.length && (uint8_t(s.text[n]) & 0xC0) == 0x80)
        --n;
    PDFCreatorName = ShortStringFrom(std::string_view(s.text, n));
}

void PDFSetPageFormat(GraphicRecord* g, const PDFImportState& state) {
    float w = state.mediaBox.w * kMillimetresPerPoint, h = state.mediaBox.h * kMillimetresPerPoint;
    uint16_t format = PaperClassify(w, h);
    GraphicSetFormatRects(g, w, h, format);
    GraphicSetPfad(g, int32_t(prf.PrfPfadNumber));
}

void PDFSetupPage(GraphicRecord* g, const PDFImportState& state) {
    if (g->pageFormat >= 0) return;
    g->grid = prf.PrfGridWidth;
    g->unit = prf.PrfUnit;
    // The scale last chosen for a page in this run; none chosen yet is 1:1.
    g->scale = prf.PrfDrawScale > 0 ? prf.PrfDrawScale : 1.0f;
    PDFSetPageFormat(g, state);
    GraphicRefreshUnit(g);
    GraphicWindowRedrawFormatItems(g);
    GraphicResetPrint(g);
    GraphicAddDefaultLayer(g);
    g->layer = 0;
}

namespace {

// The rectangle moved so that its centre is the window's insertion point.
void PDFCentreAtInsertPoint(GraphicRecord* g, FloatRect& box) {
    FloatPoint centre{};
    GraphicGetInsertPoint(g, centre);
    box.x = centre.x - box.w / 2;
    box.y = centre.y - box.h / 2;
}

// The page's PDF kept as the drawing's own and shown as a selected picture of the rectangle.
void GraphicAddPdfPicture(GraphicRecord* g, float x, float y, float w, float h, DataBuffer* data) {
    ObjNewPdfPicture(g, x, y, w, h, data);
}

} // namespace

void PDFImportPageAsPicture(GraphicRecord* g, const PDFImportState& state) {
    float s = state.unitScale;
    FloatRect box = state.mediaBox;
    RectScale(box, s);
    if (!(box.w > 0 && box.h > 0)) return;
    GfxRect page{0, 0, box.w, box.h};
    GfxContext* ctx = GfxPDFContextCreateData(page, GfxPDFInfo{});
    if (!ctx) return;
    GfxPDFBeginPage(ctx, &page);
    PDFPagePictureTransform(ctx, box, s, state.rotation);
    bool drawn = PdfPageDraw(ctx, state.page);
    GfxPDFEndPage(ctx);
    bool written = false;
    std::vector<uint8_t> bytes = GfxPDFContextFinish(ctx, &written);
    GfxContextRelease(ctx);
    if (!drawn || !written || bytes.empty()) return;
    DataBuffer* data = DataCreate(bytes.size());
    if (!data) return;
    DataAppendBytes(data, bytes.data(), int32_t(bytes.size()));
    PDFCentreAtInsertPoint(g, box);
    GraphicAddPdfPicture(g, box.x, box.y, box.w, box.h, data);
    GraphicUpdateSelectedBoundsAll(g);
    ReleaseRef(data);
}

void PDFTellLeftOut(int32_t page, const PdfSkipCounts& skipped) {
    if (skipped.overBudget <= 0) return;
    ShortString count = ShortStringFrom(std::to_string(skipped.overBudget));
    ShortString number = ShortStringFrom(std::to_string(page));
    AlertShowMessage(kMessagePdfPartsLeftOut, &count, &number);
}

int32_t PDFImportPage(GraphicRecord* g, PdfDoc* doc, int32_t n, uint32_t flags, PdfPageReport* report) {
    PDFImportState state;
    state.unitScale = kPdfUnitScale;
    state.page = n >= 1 ? PdfDocGetPage(doc, size_t(n)) : nullptr;
    if (!state.page) return 0;
    PdfRect media = PdfPageGetBoxRect(state.page, PdfBox::Media);
    state.mediaBox = {float(media.x), float(media.y), float(media.width), float(media.height)};
    state.rotation = PdfPageGetRotationAngle(state.page);
    if (state.rotation == 90 || state.rotation == 270) {
        std::swap(state.mediaBox.x, state.mediaBox.y);
        std::swap(state.mediaBox.w, state.mediaBox.h);
    }
    PDFSetupPage(g, state);
    PDFReadCreator(doc);
    gPdfPlacementUnknownItems = 0;
    // The dialogs' flags word must be exactly the picture flag; the held-key request is no part of it.
    if ((flags & ~kPdfImportClipHatch) == kPdfImportAsPicture) {
        PDFImportPageAsPicture(g, state);
        if (report) *report = PdfPageReport{ObjIndexCount(g) > 0 ? 1 : 0, 0, {}, 0};
        return n;
    }
    PDFReadOptionalContent(g, doc);
    auto work = std::make_unique<PdfImportWork>();
    work->clipHatch = (flags & kPdfImportClipHatch) != 0;
    PDFBeginPage(g, state, *work);
    // Marked content left open at the end of the page does not leave the drawing on its layer.
    g->layer = 0;
    PDFRotateObjects(g, state.mediaBox, state.rotation);
    PDFFitObjects(g, state.mediaBox, state.unitScale);
    if (report) *report = PdfPageReport{work->objects, work->operators, work->skipped, gPdfPlacementUnknownItems};
    PDFTellLeftOut(n, work->skipped);
    return n;
}

OSStatusCode PDFSavePage(const std::string& folder, GraphicRecord* g, int32_t n) {
    GraphicDeselectAll(g);
    OSStatusCode status = DocWritePage(folder, g, n);
    if (status == kStatusOK)
        PgeSetFileNumber(uint32_t(g->owner), int16_t(n));
    else
        DebugMessage(ShortStringFrom("PDFSavePage error"));
    return status;
}

OSStatusCode PDFImportPages(PdfDoc* doc, int32_t first, int32_t last, uint32_t flags) {
    ProgressOpen(last - first + 1, kProgressImportPdf);
    for (int32_t n = first; n <= last; ++n) {
        if (GraphicRecord* g = GraphicCreatePage(uint16_t(n), uint16_t(0xFFFF))) {
            uint32_t index = PDFImportPage(g, doc, n, flags) != 0 ? PgeAddForView(g, 0) : 0;
            if (index) {
                PgeMapSet(uint32_t(n), index);
                // A page file that cannot be written leaves the page mapped; the loop goes on.
                static_cast<void>(PDFSavePage(pro.url, g, n));
                // The page record holds the drawing now: it is disposed through the record, which so never keeps
                // a drawing that is gone. The page is read again from its file when it is needed.
                PgeDisposeView(index);
            } else {
                GraphicDispose(g);
            }
        }
        ProgressIncrement();
    }
    OSStatusCode status = ProSaveIndex(pro.url);
    ProgressClose();
    return status;
}

OSStatusCode PDFInsertPageFile(const std::string& path, GraphicRecord* g, const PdfPageRequest& request) {
    DocHolder holder(path);
    if (!holder.doc) return kStatusPdfNotOpened;
    OSStatusCode status = ImportPageAnswered(g, holder.doc, request);
    if (status != kStatusOK) return status;
    PgeMapSet(uint32_t(g->pageNumber), uint32_t(g->owner));
    return kStatusOK;
}
