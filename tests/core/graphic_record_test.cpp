// Drawing records: new page views and canvases, page formats, the view matrix and disposal.
#include "core/graphic_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/dates.h"
#include "core/graphic_extension.h"
#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "shell/preferences.h"

TEST(GraphicRecord, NewCanvasLaysOutItsSurfaceWithOneLayer) {
    GraphicRecord* g = GraphicCreateCanvas(77);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->kind, kGraphicCanvas);
    EXPECT_EQ(g->owner, 77);
    // The page runs from -1010 to 1010 around the origin and the drawing area from -1000 to 1000,
    // which leaves a margin of 10 on each side.
    EXPECT_EQ(g->page.x, -1010.0f);
    EXPECT_EQ(g->page.w, 2020.0f);
    EXPECT_EQ(g->draw.y, -1000.0f);
    EXPECT_EQ(g->draw.h, 2000.0f);
    EXPECT_EQ(g->grid, 5.0f);
    EXPECT_EQ(g->unit, 0);
    EXPECT_EQ(g->res, 101.6f);
    EXPECT_EQ(g->layerOptions, 0x5000);
    EXPECT_EQ(LayerCount(g), 1);
    EXPECT_EQ(LayerGetBits(g, 0), kLayerShow | kLayerPlot);
    ShortString name;
    EXPECT_GT(LayerGetName(g, 0, name), 0);
    // A canvas has no print settings, unlike a page, so code that handles both kinds must allow
    // for null.
    EXPECT_EQ(g->print, nullptr);
    EXPECT_NE(g->unitRecord, nullptr);
    EXPECT_EQ(g->infoField, -1);
    GraphicDispose(g);
}

TEST(GraphicRecord, NewPageTakesThePreferences) {
    PrfRecord saved = prf;
    prf.PrfGridWidth = 8.0f;
    prf.PrfUnit = 2;
    prf.PrfLayer = 1;
    prf.PrfLayerBits = 0x2000;
    prf.PrfLineCount = 4;
    prf.PrfLineDelta.x = 12;
    prf.PrfLineDelta.y = 20;
    prf.PrfPfadNumber = 10;
    GraphicRecord* g = GraphicCreatePage(3, kPaperA3 | kPaperLandscape);
    // The preferences are read during this call. They are put back straight after it, before the
    // ASSERT, which would leave the test and any later restore behind.
    prf = saved;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->kind, kGraphicPage);
    // The 3 passed in is the page number. The owner starts at 0, and a caller that shows the page
    // sets it.
    EXPECT_EQ(g->owner, 0);
    EXPECT_EQ(g->grid, 8.0f);
    EXPECT_EQ(g->unit, 2);
    EXPECT_EQ(g->layer, 1);
    // The preference bits 0x2000 arrive together with 0x4000, which makes 0x6000.
    EXPECT_EQ(g->layerOptions, 0x6000);
    EXPECT_EQ(g->lineCount, 4);
    EXPECT_EQ(g->lineDelta.y, 20.0f);
    EXPECT_EQ(g->pageNumber, 3);
    EXPECT_EQ(g->infoField, -1);
    EXPECT_EQ(g->createDate, DateGetToday());
    EXPECT_EQ(g->modifyDate, DateGetToday());
    EXPECT_NE(g->print, nullptr);
    EXPECT_NE(g->objects, nullptr);
    EXPECT_NE(g->stream, nullptr);
    EXPECT_TRUE(GraphicHasLayers(g));
    EXPECT_NE(GraphicUndoToWrite(g), nullptr) << "the undo store is made when first written to";
    EXPECT_EQ(LayerCount(g), 0) << "the layers come from the page file or the default layer";

    GraphicSetPageFormat(g, kPaperA4);
    EXPECT_EQ(g->res, 101.6f);
    FloatRect sheet, frame;
    // The sheet gives the page rectangle its size and the frame gives the drawing area its size,
    // so both must follow a change of format.
    PaperGetFrame(sheet, frame, kPaperA4);
    EXPECT_EQ(g->page.w, sheet.w);
    EXPECT_EQ(g->draw.w, frame.w);
    EXPECT_GT(g->pfad.w, 0.0f);
    GraphicDispose(g);
}

// A page's print settings, unit record and the buffers of its index, stream and extension store are made with its
// record, as those made alone are made. Each may be disposed of and made again on its own before the record goes
// (the sanitizer build sees a double or missed free).
TEST(GraphicRecord, WhatAPageIsMadeWithComesWithItsRecord) {
    PrfRecord saved = prf;
    prf.PrfUnit = 1;
    GraphicRecord* g = GraphicCreatePage(2, kPaperA3 | kPaperLandscape);
    prf = saved;
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->print, nullptr);
    ASSERT_NE(g->unitRecord, nullptr);
    GraphicPrint* alone = GraphicPrintNew(kPaperA3 | kPaperLandscape);
    EXPECT_EQ(std::memcmp(g->print, alone, sizeof(GraphicPrint)), 0);
    GraphicPrintDispose(alone);
    // The comparison covers the whole record, so this one starts zeroed in case UnitInit leaves
    // something unset.
    UnitRecord unit{};
    UnitInit(unit, g->unit, g->scale);
    EXPECT_EQ(std::memcmp(g->unitRecord, &unit, sizeof unit), 0);

    GraphicDisposeUnit(g);
    EXPECT_EQ(g->unitRecord, nullptr);
    GraphicRefreshUnit(g);
    ASSERT_NE(g->unitRecord, nullptr);
    EXPECT_EQ(std::memcmp(g->unitRecord, &unit, sizeof unit), 0);
    // The print settings are not made again, so GraphicDispose below also has to cope with a
    // record without them.
    GraphicDisposePrint(g);
    EXPECT_EQ(g->print, nullptr);

    auto bytes = [](const DataBuffer* b) { return std::vector<uint8_t>(DataBytes(b), DataBytes(b) + DataLength(b)); };
    struct Store {
        RecordArray* GraphicRecord::*store;
        // The element sizes must match those the page's own stores were made with: 16 for the
        // index and the extensions, 0 for the stream.
        int32_t elementSize;
    } stores[] = {{&GraphicRecord::objects, 16}, {&GraphicRecord::stream, 0}, {&GraphicRecord::extensions, 16}};
    for (const Store& c : stores) {
        RecordArray* alone = RecordArrayCreate(c.elementSize, 0);
        EXPECT_EQ(bytes(g->*c.store), bytes(alone));
        ReleaseRef(alone);
    }
    ObjNewRect(g, 10, 10, 20, 20, 0);
    ASSERT_EQ(ObjIndexCount(g), 1);
    GraphicDisposeIndex(g);
    GraphicDisposeStream(g);
    GraphicDisposeExtensions(g);
    EXPECT_EQ(g->objects, nullptr);
    EXPECT_EQ(g->stream, nullptr);
    EXPECT_EQ(g->extensions, nullptr);
    // The new stores start empty: after one more rectangle the index counts 1, not 2.
    GraphicCreateStores(g);
    ObjNewRect(g, 10, 10, 20, 20, 0);
    EXPECT_EQ(ObjIndexCount(g), 1);
    GraphicDispose(g);

    GraphicRecord* other = GraphicCreatePage(3, kPaperA4);
    // The page already has a unit record, so the old one must be freed when it is replaced and the
    // new one when the page goes.
    GraphicCreateUnit(other); // a unit record made again over the page's own
    GraphicDispose(other);
}

TEST(GraphicRecord, MatrixMapsThePageOntoTheView) {
    struct Case {
        FloatRect page, view;
        AffineMatrix expected;
    };
    // The scale is view size over page size, 420 / 840 = 0.5, and the offset is the view's corner
    // less the scaled page corner: 0 + 1010 * 2 = 2020 in the third case. At scale 0.5 an extra
    // half is expected, 10.5 and 20.5; the cases at scale 2 have none.
    const Case cases[] = {
        {{0, 0, 840, 1188}, {10, 20, 420, 594}, {0.5f, 0, 0, 0.5f, 10.5f, 20.5f}},
        {{0, 0, 840, 1188}, {10, 20, 1680, 2376}, {2, 0, 0, 2, 10, 20}},
        {{-1010, -1010, 2020, 2020}, {0, 0, 4040, 4040}, {2, 0, 0, 2, 2020, 2020}},
    };
    for (const Case& c : cases) {
        GraphicRecord g{};
        g.page = c.page;
        g.view = c.view;
        GraphicMatrixFromView(&g);
        // The scales and offsets here are exact in binary, so they can be compared without a
        // tolerance.
        EXPECT_EQ(g.matrix.a, c.expected.a);
        EXPECT_EQ(g.matrix.d, c.expected.d);
        EXPECT_EQ(g.matrix.b, 0.0f);
        EXPECT_EQ(g.matrix.tx, c.expected.tx);
        EXPECT_EQ(g.matrix.ty, c.expected.ty);
    }
}

TEST(GraphicRecord, DisposeReleasesStoresWithObjects) {
    GraphicRecord* g = GraphicCreateCanvas(1);
    PenReset();
    ObjNewRect(g, 0, 0, 10, 10, kStatusSelected);
    PictItem item{0, 0, {0, 0, 1, 1}, 0, 0, 0};
    ObjNewPict(g, item, 0);
    // The record owns these three optional parts once they are set, and GraphicDispose has to free
    // each of them along with the stores.
    g->rotationMark = MemAllocClear(24);
    g->articles = RecordArrayCreate(1, 0);
    g->editText = DataCreate();
    GraphicDispose(g); // leaks and double frees show under the sanitizer build
    GraphicDispose(nullptr);
}
