/*
 * Builds a window record by hand, fills it with bars, a layer list and thumbnails, and renders
 * those parts into a bitmap that can be saved as PNG. SetUp and TearDown bracket each test, and
 * both work on the fixture's single window and record. ShowNewPage puts a page's drawing record
 * into that window record, so a test calls it before DrawParts when the parts should have a page
 * to show. DrawParts paints from the record and hands the finished bitmap to WriteCrop if it was
 * given a name.
 */
#include "window_parts_testutil.h"

#include "core/current_context.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/window_layer.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "platform/win.h"
#include "shell/bar_cells.h"
#include "shell/graphic_window_bars.h"
#include "shell/layer_list.h"
#include "shell/page_thumbnails.h"
#include "support/test_paths.h"
#include "ui/icons.h"
#include "ui/item_bar.h"
#include "ui/widget_drawing.h"

void WindowPartsTest::SetUp() {
    ProjectTest::SetUp();
    WinOptions options;
    options.content = {20, 20, kWidth, kHeight};
    win = WinCreate(options);
    record.head.kindWord = kWindowSchematic;
    record.head.window = win;
    // Toolbar, style bar, info bar, tool column, thumbnails and layer list.
    record.head.partFlags = 0x2000 | 0x20 | 0x200 | 0x100 | kWindowPartThumbs | kWindowPartLayers;
    record.zoomIndex = 4;
    record.zoomPercent = 100;
    record.option = 0x10;
    record.lineSize = 1.0f;
    record.lineColor = 0x000000;
    record.lineCaps = 1;
    record.fillKind = 1;
    record.fillColor = 0x3366CC;
    record.textFont = 21;
    record.textSize = 10;
    record.sizeMetric = 1;
    WindowSetRecord(win, &record.head);
    // The bar pointers in the record start out null and are filled here, so the placing calls
    // below have to come after it.
    GraphicWindowCreateBars(&record);
    ItemBarSetOrigin(record.toolBar, kToolbar.x, kToolbar.y);
    GraphicWindowFrameBar(record.styleBar, kStyleBar);
    GraphicWindowFrameBar(record.infoBar, kInfoBar);
    ItemBarSetOrigin(record.toolColumn, kToolColumn.x, kToolColumn.y);
    record.layerFrame = kLayers;
    record.thumbFrame = kThumbs;
    LayerPanelCreate(&record);
    ThumbCreate(&record);
    // Without a display the parts still draw into bitmaps, but no later case of the binary would get a window.
    ASSERT_NE(win, nullptr) << "no window: the toolkit could not open the display";
}

void WindowPartsTest::TearDown() {
    LayerPanelDispose(&record);
    ThumbDispose(&record);
    GraphicWindowFreeBars(&record);
    // The graphic is null if the test never showed a page. Otherwise its link to the window is cut
    // before the window is disposed, so it keeps no dangling pointer.
    if (record.graphic) record.graphic->window = nullptr;
    WindowSetRecord(win, nullptr);
    WinDispose(win);
    ProjectTest::TearDown();
}

uint32_t WindowPartsTest::ShowNewPage(int16_t number, int16_t format) {
    uint32_t index = AddPage(number);
    PageRecord r;
    // The page record is read, changed and put back, so the fields other than the format keep
    // their values.
    PgeGet(index, r);
    r.format = format;
    PgePut(index, r);
    GraphicRecord* g = GraphicCreatePage(uint16_t(number), uint16_t(format));
    g->owner = int32_t(index);
    GraphicAddDefaultLayer(g);
    g->layerOptions = 0;
    g->grid = 4;
    PgeSetView(index, g);
    // The old page loses its flag before the new one gains it; in the reverse order, showing the
    // same index again would end with the flag cleared.
    if (record.graphic && record.graphic->owner > 0) PgeClearFlags(uint32_t(record.graphic->owner), kPageShown);
    PgeSetFlags(index, kPageShown);
    g->window = win;
    record.graphic = g;
    return index;
}

GfxContext* WindowPartsTest::DrawParts(const std::string& name) {
    GfxContext* ctx = GfxViewBitmapContextCreate(int(kWidth), int(kHeight));
    {
        CurrentContextScope scope(ctx);
        WidgetSetDeskColor(ctx);
        GfxFillRect(ctx, GfxRect{0, 0, kWidth, kHeight});
        WidgetDrawBarBackground(ctx, kToolbar, kDrawActive);
        WidgetDrawBarBackground(ctx, kStyleBar, kDrawActive);
        WidgetDrawBarBackground(ctx, kInfoBar, kDrawActive);
        GraphicWindowDrawBar(&record, record.toolBar, nullptr, true);
        GraphicWindowDrawBar(&record, record.styleBar, nullptr, true);
        GraphicWindowDrawBar(&record, record.infoBar, nullptr, true);
        GraphicWindowDrawBar(&record, record.toolColumn, nullptr, true);
        // The box spans y 785 to 801, so its last row falls below the 800-point bitmap.
        GraphicWindowDrawZoomBox(&record, 175, kHeight - 15, 49, 16, kDrawActive);
        ThumbDraw(&record, nullptr, kDrawActive);
        LayerPanelDraw(&record, nullptr, kDrawActive);
    }
    if (!name.empty()) WriteCrop(ctx, FloatRect{0, 0, kWidth, kHeight}, name);
    return ctx;
}

void WindowPartsTest::WriteCrop(GfxContext* ctx, const FloatRect& rect, const std::string& name) {
    GfxContextFlush(ctx);
    GfxContext* crop = GfxViewBitmapContextCreate(int(rect.w), int(rect.h));
    GfxImage* image = GfxBitmapContextCreateImage(ctx);
    // Shifting the full-size image by the negated corner brings the wanted part to the crop's
    // origin: for kLayers, at 1228, 53, the image is placed at -1228, -53 and the 252 x 747 crop
    // cuts off the rest.
    FloatRect whole{-rect.x, -rect.y, kWidth, kHeight};
    GfxSaveGState(crop);
    IconFlipRect(crop, whole);
    GfxDrawImage(crop, GfxRect{whole.x, whole.y, whole.w, whole.h}, image);
    GfxRestoreGState(crop);
    GfxImageRelease(image);
    GfxContextFlush(crop);
    GfxImage* out = GfxBitmapContextCreateImage(crop);
    GfxImageWritePNGFile(out, std::string(TestBinaryDir()) + "/" + name + ".png");
    GfxImageRelease(out);
    GfxContextRelease(crop);
}
