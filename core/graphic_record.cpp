// Drawing records: creating page views and canvases with their stores, page formats, dates, view matrix, disposal.
#include "core/graphic_record.h"

#include <cmath>
#include <new>
#include <vector>

#include "core/dates.h"
#include "core/edition.h"
#include "core/file_numbers.h"
#include "core/graphic_extension.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/text_field.h"
#include "platform/win.h"

static GraphicRecord* GraphicAllocate() {
    return static_cast<GraphicRecord*>(MemAllocClear(sizeof(GraphicRecord)));
}

// Line count and offsets of the multiple-line tool, as the preferences keep them.
static void GraphicTakeLinePreferences(GraphicRecord* g) {
    g->lineCount = uint16_t(prf.PrfLineCount);
    g->lineDelta = {prf.PrfLineDelta.x, prf.PrfLineDelta.y};
}

namespace {

// A page's record with its print settings, its unit record and the buffers of the stores every page holds, made in one
// block: a page has all of them from its making on, and a project's open makes a page for each of its page files.
struct PageBlock {
    GraphicRecord record;
    GraphicPrint print;
    UnitRecord unit;
    DataBuffer index, stream, extensions; // their bytes live apart, as any buffer's
};

// A record array made in place in a page's block, as RecordArrayCreate makes one.
DataBuffer* MakeStoreIn(DataBuffer* room, int32_t elementSize) {
    auto* a = new (room) DataBuffer{std::vector<uint8_t>(size_t(kRecordArrayHeaderSize))};
    StoreI32(a->bytes.data() + 4, elementSize);
    return a;
}

} // namespace

GraphicRecord* GraphicCreatePage(uint16_t pageNumber, uint16_t pageFormat) {
    auto* block = static_cast<PageBlock*>(MemAllocClear(sizeof(PageBlock)));
    if (!block) return nullptr;
    GraphicRecord* g = &block->record;
    g->kind = kGraphicPage;
    g->owner = 0;
    g->window = nullptr;
    g->grid = prf.PrfGridWidth;
    g->unit = prf.PrfUnit;
    g->layer = int16_t(prf.PrfLayer);
    g->layerOptions = uint16_t(kLayerAllLayers | prf.PrfLayerBits);
    GraphicTakeLinePreferences(g);
    g->scale = 1.0f;
    g->flags = pro.hide;
    g->pageNumber = int16_t(pageNumber);
    g->pageFormat = int16_t(pageFormat);
    g->dateFormat = 0;
    g->infoField = -1;
    g->coding = kTextEncodingUTF8;
    GraphicStampDates(g);
    UnitInit(block->unit, g->unit, g->scale);
    g->unitRecord = &block->unit;
    g->objects = MakeStoreIn(&block->index, int32_t(sizeof(ObjectEntry)));
    g->stream = MakeStoreIn(&block->stream, 0);
    g->extensions = MakeStoreIn(&block->extensions, int32_t(sizeof(ExtensionHead)));
    g->madeWith = kMadeWithPrint | kMadeWithUnit | kMadeWithIndex | kMadeWithStream | kMadeWithExtensions;
    GraphicCreateStores(g);
    GraphicPrintReset(block->print, pageFormat);
    g->print = &block->print;
    return g;
}

GraphicRecord* GraphicCreateCanvas(uint32_t identifier) {
    GraphicRecord* g = GraphicAllocate();
    if (!g) return nullptr;
    g->kind = kGraphicCanvas;
    g->owner = int32_t(identifier);
    g->grid = 5.0f;
    g->unit = 0;
    g->scale = 1.0f;
    g->layer = 0;
    g->layerOptions = kLayerAllLayers | kLayerHideOthers;
    GraphicTakeLinePreferences(g);
    g->infoField = -1;
    g->coding = kTextEncodingUTF8;
    GraphicStampDates(g);
    GraphicCreateStores(g);
    GraphicSetCanvasRects(g, 1000, 1000, 10);
    GraphicRefreshUnit(g);
    GraphicAddDefaultLayer(g);
    return g;
}

void GraphicCreateStores(GraphicRecord* g) {
    if (!g) return;
    GraphicCreateIndex(g);
    GraphicCreateStream(g);
    GraphicCreateExtensions(g);
    if (!g->styles) g->storesLater |= kStoreStyles;
    if (!g->layers) g->storesLater |= kStoreLayers;
    if (!g->undo) g->storesLater |= kStoreUndo;
    if (!g->unitRecord) GraphicCreateUnit(g);
}

void GraphicSetPageFormat(GraphicRecord* g, uint16_t pageFormat) {
    if (!g) return;
    g->pageFormat = int16_t(pageFormat);
    g->res = kResolutionMetric;
    PaperGetFrame(g->page, g->draw, pageFormat);
    GraphicApplyPageFormat(g);
}

void GraphicApplyPageFormat(GraphicRecord* g) {
    if (!g) return;
    GraphicRefreshUnit(g);
    GraphicSetPfad(g, int32_t(prf.PrfPfadNumber));
    GraphicWindowRedrawFormatItems(g);
    GraphicResetPrint(g);
}

void GraphicStampDates(GraphicRecord* g) {
    if (!g) return;
    g->createDate = DateGetToday();
    g->modifyDate = g->createDate;
}

// The page record that holds the record lets go of it; in the middle edition a record still registered takes its page
// record and page-map entry along.
void GraphicDispose(GraphicRecord* g) {
    if (!g) return;
    GraphicDisposeIndex(g);
    GraphicDisposeStream(g);
    GraphicDisposeExtensions(g);
    GraphicDisposeLayers(g);
    GraphicDisposeStyles(g);
    GraphicDisposePrint(g);
    g->rotationMark = MemFree(g->rotationMark);
    GraphicDisposeTextField(g);
    GraphicDisposeUndo(g);
    GraphicDisposeUnit(g);
    FileNumbersForget(g);
    // The page record keeps a pointer to its drawing record; it must not outlive the record.
    if (g->owner >= 1 && g->owner <= 9999 && PgeGetView(uint32_t(g->owner)) == g) {
        if (EditionCurrent() == Edition::Dornel) {
            // A page document's record released while its page is still registered (its window could not be
            // made): the page record and the page-map entry go with it.
            auto page = uint32_t(g->owner);
            int32_t number = g->pageNumber;
            PgeRemoveRecord(page);
            PgeMapDropRecord(uint32_t(number > 0 ? number : 0), page);
        } else {
            PgeSetView(uint32_t(g->owner), nullptr);
        }
    }
    if (g->kind & kGraphicCanvas) GraphicReleaseArticles(g);
    MemFree(g);
}

DataBuffer* GraphicReleaseStore(GraphicRecord* g, DataBuffer* store, uint32_t bit) {
    if (!store) return nullptr;
    if (g && (g->madeWith & bit)) {
        g->madeWith &= ~bit;
        store->~DataBuffer();
        return nullptr;
    }
    return ReleaseRef(store);
}

void GraphicReleaseArticles(GraphicRecord* g) {
    if (g) g->articles = ReleaseRef(g->articles);
}

void GraphicDisposeTextField(GraphicRecord* g) {
    if (!g) return;
    TextFieldDispose(g->textField);
    g->textField = nullptr;
}

void GraphicMatrixFromView(GraphicRecord* g) {
    if (!g || g->page.w == 0 || g->page.h == 0) return;
    AffineMatrix& m = g->matrix;
    m.a = g->view.w / g->page.w;
    m.d = g->view.h / g->page.h;
    m.b = 0;
    m.c = 0;
    m.tx = std::rint(g->view.x - g->page.x * m.a);
    m.ty = std::rint(g->view.y - g->page.y * m.d);
    if (m.a <= 1.0f) { // pixel centres at small zooms
        m.tx += 0.5f;
        m.ty += 0.5f;
    }
}

void GraphicReleaseShown(GraphicRecord* g) {
    if (!g || g->owner < 1) return;
    auto page = uint32_t(g->owner);
    PgeClearFlags(page, kPageShown);
    PgeDisposeViewIfIdle(page); // kept while modified, shown or otherwise in use
}

void WindowReleaseGraphic(GraphicWindowRecord* w) {
    if (!w) return;
    GraphicReleaseShown(w->graphic);
    w->graphic = nullptr;
}

void GraphicWindowsInvalidate() {
    for (Win* window : WinList()) {
        GraphicWindowRecord* w = GraphicWindowRecordOf(window);
        if (w && w->pageView) ViewInvalidate(w->pageView);
    }
}
