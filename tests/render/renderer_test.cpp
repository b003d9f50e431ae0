// The renderer's passes: which objects are drawn, in which layer opacity and mode, and the per-object walk.
#include "render/renderer.h"

#include <cstring>
#include <vector>

#include "core/data_buffer.h"
#include "core/status.h"

#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "render/pdf_pages.h"
#include "render/render_state.h"
#include "render_testutil.h"

namespace {

// Draws small scenes through the renderer's different passes and checks single pixels or pixel
// counts to see what was drawn. Tests place black squares, groups, text or hand-built items at
// known positions, set layer, mode or selection state, run a pass and read the bitmap. DrawAll
// walks the objects under the view transform, while DrawScreen runs the screen pass, which also
// looks at stored bounds. Ink stays in the bitmap between passes, so a test that checks for
// absence after an earlier pass has to clear it or look elsewhere.
struct Renderer : RenderFixture {
    // A filled black square of 20 units at (x, y) on a layer, with its index bounds set.
    ObjectEntry* Square(float x, float y, int32_t layer = 0, uint32_t flags = 0) {
        PenLine(0, 0, 0, 0);
        PenFill(1, 0, 0x000000);
        // This stays set after the call, so the layer of the last square made is also the page's
        // current layer.
        g->layer = int16_t(layer);
        ObjNewRect(g, x, y, 20, 20, flags);
        ObjectEntry* e = LastEntry();
        // The layer number lives in the top byte of the status; the mask empties that byte and
        // keeps the flags below it.
        e->status = (e->status & 0x00FFFFFF) | (uint32_t(layer) << kStatusLayerShift);
        // The screen pass culls by these bounds, so they have to match the square: one at (50, 10)
        // gets 50, 10, 70, 30.
        e->left = int16_t(x);
        e->top = int16_t(y);
        e->right = int16_t(x + 20);
        e->bottom = int16_t(y + 20);
        return e;
    }
    void AddLayers(int n) {
        for (int i = 0; i < n; ++i)
            LayerAdd(g, GraphicLayer{kLayerShow | kLayerPlot, 0, 0, 0, 0, 0, 0}, ShortStringFrom("L"));
    }
};

TEST_F(Renderer, HiddenLayersAreNotDrawnButUnplottedOnesAre) {
    AddLayers(3);
    Square(10, 10, 0);
    Square(50, 10, 1);
    Square(90, 10, 2);
    LayerClearBits(g, 1, kLayerShow);
    LayerClearBits(g, 2, kLayerPlot);
    DrawAll();
    EXPECT_TRUE(Ink(20, 20));
    EXPECT_FALSE(Ink(60, 20)) << "hidden layer";
    EXPECT_TRUE(Ink(100, 20)) << "a layer that is not plotted is still drawn";
    // Without the clear, ink left by DrawAll would satisfy the checks on the screen pass.
    GfxClearRect(ctx, GfxRect{0, 0, 200, 200});
    DrawScreen();
    EXPECT_TRUE(Ink(20, 20));
    EXPECT_FALSE(Ink(60, 20));
    EXPECT_TRUE(Ink(100, 20));
}

TEST_F(Renderer, LayerOptionsGiveTheOtherLayersTheirOpacity) {
    // The expected alpha is that of a black square on the layer that is not current: 102 is 40
    // percent of 255. The last case shows that kLayerAllLayers overrides dimming.
    struct Case {
        uint16_t options;
        int otherAlpha;
        const char* what;
    } cases[] = {
        {kLayerDimOthers, 102, "dimmed"},
        {kLayerHideOthers, 0, "hidden"},
        {0, 255, "plain"},
        {kLayerAllLayers | kLayerDimOthers, 255, "all layers at full strength"},
    };
    for (const Case& c : cases) {
        // A fresh page, pen and bitmap for each case, since layers and ink would otherwise pile
        // up. The framework's own teardown disposes of the last set.
        RenderFixture::TearDown();
        RenderFixture::SetUp();
        AddLayers(2);
        Square(10, 10, 0);
        Square(50, 10, 1);
        g->layer = 1;
        g->layerOptions = c.options;
        DrawScreen();
        EXPECT_NEAR(At(20, 20).a, c.otherAlpha, 3) << c.what;
        EXPECT_EQ(At(60, 20).a, 255) << "current layer, " << c.what;
        EXPECT_FLOAT_EQ(Pen.opacity, 1.0f) << "the pass puts the opacity back";
    }
    g->layerOptions = 0;
    EXPECT_FLOAT_EQ(LayerDrawOpacity(g, 7), 1.0f) << "a layer that does not exist counts as shown";
}

TEST_F(Renderer, DeletedAndUndrawableEntriesAreNeverDrawn) {
    ObjectEntry* e = Square(10, 10);
    // The square keeps its valid bounds, so the deleted bit alone has to keep it out of both
    // passes.
    e->status |= kStatusDeleted;
    DrawScreen();
    DrawAll();
    EXPECT_FALSE(Ink(20, 20));
}

TEST_F(Renderer, ScreenPassCullsByBoundsWithAFourUnitMargin) {
    ObjectEntry* e = Square(10, 10);
    // The stored bounds claim the object lies at 100 to 120; the region only meets the grown bounds.
    e->left = 100, e->top = 100, e->right = 120, e->bottom = 120;
    // Grown by 4, the bounds run from 96 to 124. The first region starts at 121 and meets them;
    // the second starts at 127 and does not.
    GfxRect touching{121, 121, 5, 5}, away{127, 127, 5, 5};
    // The region that misses goes first, while the bitmap is still empty. The regions select
    // objects but do not clip: the square's ink appears at (20, 20), far outside them.
    GraphicDraw(g, std::span<const GfxRect>(&away, 1));
    EXPECT_FALSE(Ink(20, 20));
    GraphicDraw(g, std::span<const GfxRect>(&touching, 1));
    EXPECT_TRUE(Ink(20, 20));
}

TEST_F(Renderer, SelectionDrawsTheMembersOfSelectedGroups) {
    // A selected symbol with two members; then a lone selected square inside an unselected symbol.
    ObjNewSymbolBegin(g, FloatRect{0, 0, 60, 30}, 0, kStatusSelected);
    Square(10, 10);
    Square(40, 10);
    ObjNewSymbolEnd(g);
    ObjNewSymbolBegin(g, FloatRect{60, 0, 60, 30}, 0, 0);
    Square(70, 10);
    // Only this member carries the selected bit, so it is drawn without its neighbour at 70. The
    // first group works the other way round: its members are unselected and are drawn because the
    // group is selected.
    Square(100, 10)->status |= kStatusSelected;
    ObjNewSymbolEnd(g);
    Square(130, 10);
    GraphicDrawSelected(g);
    EXPECT_TRUE(Ink(20, 20));
    EXPECT_TRUE(Ink(50, 20));
    EXPECT_FALSE(Ink(80, 20));
    EXPECT_TRUE(Ink(110, 20));
    EXPECT_FALSE(Ink(140, 20));
    GfxClearRect(ctx, GfxRect{0, 0, 200, 200});
    GfxContext* other = GfxViewBitmapContextCreate(200, 200);
    GraphicDrawObjects(g, other, 1);
    EXPECT_EQ(RenderContext, ctx) << "the previous context is put back";
    // At() flushes only the fixture's bitmap, so this one needs its own flush before its pixels
    // are read.
    GfxContextFlush(other);
    EXPECT_GT(GfxBitmapContextGetPixel(other, 110, 20).a, 200);
    EXPECT_EQ(GfxBitmapContextGetPixel(other, 140, 20).a, 0);
    GfxContextRelease(other);
}

TEST_F(Renderer, MarkerCrossOnScreenOnly) {
    g->markPoint = FloatPoint{100, 100};
    DrawScreen();
    // The pixel lies 4 to the right of the mark and 4 below it, so it is on a diagonal arm of the
    // cross.
    EXPECT_GT(At(104, 104).r, 150);
    EXPECT_GT(At(104, 104).a, 100);
    GfxClearRect(ctx, GfxRect{0, 0, 200, 200});
    PenSetMode(kModeColor | kModeOutput);
    DrawScreen();
    EXPECT_EQ(At(104, 104).a, 0);
    PenSetMode(kModeColor);
    // A mark at the origin means no mark, so the corner where its cross would lie has to stay
    // empty.
    g->markPoint = FloatPoint{0, 0};
    DrawScreen();
    EXPECT_EQ(CoveredCount(0, 0, 10, 10), 0);
}

TEST_F(Renderer, ReferencePointsNeedEditingAidsAndOnAPageTheLabelMask) {
    struct Case {
        uint32_t mode;
        uint32_t mask;
        bool shown;
    } cases[] = {
        {kModeColor | kModeEditAids, 0x4000, true},
        {kModeColor | kModeEditAids, 0, false},
        {kModeColor, 0x4000, false},
    };
    for (const Case& c : cases) {
        RenderFixture::TearDown();
        RenderFixture::SetUp();
        // Mode, flags and scale are set after SetUp, which resets the mode and scale and makes a
        // new page.
        PenSetMode(c.mode);
        g->flags = c.mask;
        SetScale(4);
        // At scale 4 the point (25, 25) lands on pixel (100, 100), the middle of the area counted
        // below.
        ObjNewAnsPoint(g, FloatPoint{25, 25}, 0);
        DrawAll();
        EXPECT_EQ(CoveredCount(90, 90, 110, 110) > 0, c.shown) << "mode " << c.mode << " mask " << c.mask;
        if (c.shown) {
            EXPECT_GT(At(100, 100).b, 150) << "connection points are blue";
        }
    }
}

TEST_F(Renderer, TextsAreDrawnByTheirDrawerWithThePenTheirItemsLoad) {
    // No start-up step installs anything: the table of drawers is part of the renderer.
    Pen.font = 21;
    Pen.textSize = 24;
    Pen.textColor = 0xFF0000;
    const char text[] = "HHHH";
    TextItemHead head{kKindText, 0, {10, 10, 150, 24}, 0, int16_t(std::strlen(text))};
    ObjNewText(g, head, text, FourCC('t', 'e', 'x', 't'), 0);
    // Changed after the text is made, so a drawer that used the current pen would give blue pixels
    // and leave the red count at 0.
    Pen.textColor = 0x0000FF;
    DrawAll();
    int red = 0;
    for (int y = 10; y < 34; ++y)
        for (int x = 10; x < 160; ++x)
            red += IsColor(At(x, y), 0xFF0000, 60);
    EXPECT_GT(red, 40) << "the text is drawn in the colour its item holds, not the pen's";
    EXPECT_EQ(InkCount(0, 40, 200, 200), 0);
}

// A block whose main item is of the kind, with a frame of (10, 10, 40, 30) at +4.
void FramedItem(GraphicRecord* g, uint8_t kind) {
    // The 36 bytes are an 8-byte block head, a 24-byte main item and a 4-byte end item. The item
    // starts at +8 with its kind and size, its frame fills +12 to +27, and the end item at +32
    // closes the walk.
    uint32_t offset = ObjNew(g, 8 + 24 + 4, kind);
    uint8_t* p = StreamPtr(g, offset, 36);
    ASSERT_NE(p, nullptr);
    StoreU32(p, 36);
    StoreU32(p + 4, FourCC('o', 'b', 'j', 'x'));
    std::memset(p + 8, 0, 24);
    StoreU16(p + 8, kind);
    StoreU16(p + 10, 24);
    // Left, top, width and height, so the item covers x 10 to 50 and y 10 to 40.
    float frame[4] = {10, 10, 40, 30};
    std::memcpy(p + 12, frame, sizeof frame);
    StoreU16(p + 32, kItemEnd);
    StoreU16(p + 34, 4);
}

TEST_F(Renderer, AnItemNoDrawerKnowsMakesTheOutputFail) {
    Square(100, 100);
    EXPECT_TRUE(GraphicDrawForOutput(g));
    DataBuffer* pdf = GraphicPageToPDFData(g, 0);
    ASSERT_NE(pdf, nullptr);
    EXPECT_GT(DataLength(pdf), 0);
    ReleaseRef(pdf);
    FramedItem(g, 0xBD); // a main item kind this program does not know
    EXPECT_FALSE(GraphicDrawForOutput(g));
    EXPECT_TRUE(Ink(110, 110)) << "the rest of the page is still drawn";
    // The failure shows as an empty buffer, not as null, so callers have to test the length and
    // still release it.
    pdf = GraphicPageToPDFData(g, 0);
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(DataLength(pdf), 0) << "no PDF of an incomplete page";
    ReleaseRef(pdf);
}

TEST_F(Renderer, RailMarksAreDrawnOnACanvasOnly) {
    Pen.fillColor = 0x000000;
    FramedItem(g, kKindCond);
    DrawAll();
    EXPECT_EQ(InkCount(0, 0, 200, 200), 0) << "not on a page view";
    // The same object is drawn again with only the record's kind changed, so the kind alone
    // decides whether the mark appears.
    g->kind = kGraphicCanvas;
    DrawAll();
    EXPECT_GT(InkCount(10, 10, 50, 40), 50) << "the conductor mark on the canvas";
    g->kind = kGraphicPage;
}

TEST_F(Renderer, ObjectsStartWithoutRotationButKeepOtherPenValues) {
    Pen.rotation = 45;
    PenLine(0, 0, 0, 0);
    PenFill(1, 0, 0x000000);
    Pen.rotation = 0;
    ObjNewRect(g, 10, 10, 30, 30, 0);
    // Set again after the rectangle was made unrotated, so the angle could only come from the pen.
    // Turned by 45 degrees about its centre (25, 25), the square would reach about 21 units along
    // each axis and leave the corner pixel (12, 12) empty.
    Pen.rotation = 45;
    DrawAll();
    EXPECT_TRUE(Ink(12, 12)) << "drawn unrotated";
}

} // namespace
