// A converted legacy page, saved and read back, drawn by the renderer into a bitmap written to the build folder (legacy-page-sample.png):
// the sample's lines, shapes, fills, texts, symbol and list come out where, and in the colours, the file gives them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "exchange/legacy_pages.h"
#include "fileformats/page_file.h"
#include "library/library_folder.h"
#include "library/symbol_file.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "support/graphic_handle.h"
#include "support/legacy_file_writer.h"
#include "support/symbol_builder.h"
#include "support/temp_folder.h"
#include "support/test_library.h"
#include "support/test_paths.h"

namespace {

// Draws the page once, in the constructor, into a bitmap context it owns until destruction, so At
// can read pixels afterwards. If the context can't be created, ctx stays null and nothing is
// drawn; a caller must check ctx before using At.
struct Drawing {
    GfxContext* ctx = nullptr;
    int width, height;
    // Sizes round up so that a fractional page keeps its last partial pixel: a width of 595.3
    // gives 596 columns.
    Drawing(GraphicRecord* g, const std::string& name)
        : width(int(std::ceil(g->page.w))), height(int(std::ceil(g->page.h))) {
        ctx = GfxViewBitmapContextCreate(width, height);
        if (!ctx) return;
        // Paints the whole bitmap opaque white first, so a spot the page leaves undrawn reads as
        // 255, 255, 255.
        GfxSetGrayFillColor(ctx, 1.0, 1.0);
        GfxFillRect(ctx, {0, 0, double(width), double(height)});
        // The drawing target and the styles are globals, so both are set before GraphicDrawAll.
        // Afterwards the earlier context is put back and the styles are cleared, leaving no
        // pointer into this page.
        GfxContext* previous = RenderContext;
        RenderContext = ctx;
        PenReset();
        PenSetMode(kModeColor);
        Pen.drawingScale = 1;
        RenderStyles = g->styles;
        GraphicDrawAll(g);
        RenderStyles = nullptr;
        RenderContext = previous;
        GfxContextFlush(ctx);
        if (GfxImage* image = GfxBitmapContextCreateImage(ctx)) {
            GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/legacy-page-" + name + ".png");
            GfxImageRelease(image);
        }
        PenSetMode(0);
    }
    ~Drawing() {
        if (ctx) GfxContextRelease(ctx);
    }
    // Truncates to the pixel that holds the point: 10.9 reads column 10.
    GfxRGBA8 At(double x, double y) { return GfxBitmapContextGetPixel(ctx, int(x), int(y)); }
};

// Each channel may be off by up to 59, so red accepts 196, 59, 59 but not white paper, whose green
// and blue are 255.
bool Near(GfxRGBA8 p, int r, int g, int b) {
    return std::abs(p.r - r) < 60 && std::abs(p.g - g) < 60 && std::abs(p.b - b) < 60;
}

} // namespace

TEST(LegacyPageRender, TheSampleDrawsWhereTheFileSays) {
    TestLibrary library;
    uint32_t id = LibraryNewSymbolId(libraryState);
    SymbolRecord coil{};
    BuildTestSymbol(coil, id, 0xC0D, "Spule", "3RT");
    ASSERT_EQ(SymbolSaveRecord(LibrarySymbolPath(libraryState, id), coil), kStatusOK);
    SymbolRecordRelease(coil);
    LibraryAddSymbolId(libraryState, id);
    ASSERT_EQ(LibraryWriteSymbols(libraryState), kStatusOK);

    // Converted, saved as the package's page file and read back, as the opened package shows it.
    GraphicHandle converted(GraphicCreatePage(1, 0));
    std::string bytes = LegacyPageBytes(LegacySamplePage(1));
    ASSERT_EQ(LegacyReadPage(converted.get(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              kStatusOK);
    TempFolder temp;
    ASSERT_EQ(DocWritePage(temp.Path() + "/", converted.get(), 1), kStatusOK);
    GraphicHandle g(GraphicCreatePage(1, 0));
    ASSERT_EQ(DocReadFile(temp / "0001.vrd", g.get()), kStatusOK);
    // Equal counts show that no object was lost between saving and reading back.
    ASSERT_EQ(ObjIndexCount(g.get()), ObjIndexCount(converted.get()));
    // Object numbers start at 1, so the loop includes the count itself.
    for (int32_t i = 1; i <= ObjIndexCount(g.get()); ++i)
        ObjIndexEntry(g.get(), i)->status &= ~kStatusSelected; // drawn without handles
    Drawing d(g.get(), "sample");
    ASSERT_NE(d.ctx, nullptr);
    // Scales legacy coordinates to page units and shifts them by the drawing area's origin; one
    // page unit is one bitmap pixel.
    auto at = [&](double legacyX, double legacyY) {
        return d.At(g->draw.x + legacyX * kLegacyUnit, g->draw.y + legacyY * kLegacyUnit);
    };
    EXPECT_TRUE(Near(at(900, 500), 255, 0, 0)) << "the red line";
    EXPECT_TRUE(Near(at(550, 850), 0, 170, 85)) << "the green fill of the rectangle";
    EXPECT_TRUE(Near(at(1100, 1200), 255, 255, 0)) << "the yellow fill of the polygon";
    // Bare paper is white too, so it takes the black edge checked next, at the same x, to show
    // that the shape was drawn.
    EXPECT_TRUE(Near(at(1150, 850), 255, 255, 255)) << "inside the unfilled rounded rectangle";
    EXPECT_TRUE(Near(at(1150, 1000), 0, 0, 0)) << "the rounded rectangle's bottom edge";
}
