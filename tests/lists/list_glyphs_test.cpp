// The small glyphs the list cells draw, on a white bitmap four times magnified: where each one puts ink and where it
// leaves the paper white.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/current_context.h"
#include "lists/list_cells.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "support/test_paths.h"

namespace {

constexpr double kScale = 4;
// The glyphs stand at (kAt, kAt), clear of the bitmap's edges.
constexpr float kAt = 3;

struct Probe {
    float x, y; // relative to the glyph's origin, in points
    bool ink;
};

// Draws with the glyph function into a fresh white bitmap, written to the build folder under the name, and checks each
// probe: ink means a dark pixel within one
// pixel of the probe's point, none means no dark pixel within three.
void CheckGlyph(const char* what, const std::string& name, const std::function<void()>& draw,
                const std::vector<Probe>& probes) {
    SCOPED_TRACE(what);
    const int size = int(20 * kScale);
    GfxContext* bitmap = GfxViewBitmapContextCreate(size, size);
    ASSERT_NE(bitmap, nullptr);
    {
        CurrentContextScope scope(bitmap);
        GfxSetGrayFillColor(bitmap, 1, 1);
        GfxFillRect(bitmap, {0, 0, double(size), double(size)});
        GfxScaleCTM(bitmap, kScale, kScale);
        draw();
    }
    auto darkWithin = [&](const Probe& p, int reach) {
        int cx = int((kAt + p.x) * kScale), cy = int((kAt + p.y) * kScale);
        for (int y = cy - reach; y <= cy + reach; ++y)
            for (int x = cx - reach; x <= cx + reach; ++x) {
                GfxRGBA8 c = GfxBitmapContextGetPixel(bitmap, x, y);
                if (c.r < 128 && c.g < 128 && c.b < 128) return true;
            }
        return false;
    };
    for (const Probe& p : probes) {
        if (p.ink)
            EXPECT_TRUE(darkWithin(p, 1)) << "no ink at (" << p.x << ", " << p.y << ")";
        else
            EXPECT_FALSE(darkWithin(p, 3)) << "ink at (" << p.x << ", " << p.y << ")";
    }
    GfxImage* image = GfxBitmapContextCreateImage(bitmap);
    EXPECT_TRUE(GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/list_glyph_" + name + ".png"));
    GfxImageRelease(image);
    GfxContextRelease(bitmap);
}

} // namespace

// A 9 x 11 sheet whose top-right corner is folded: the outline runs from (6, 0) round by the left and the bottom up
// to (9, 3) and back to (6, 0); the fold goes down to (6, 3) and across to (9, 3). The folded-away corner and the
// inside stay white.
TEST(ListGlyphs, ThePageGlyphIsASheetWithItsTopRightCornerFolded) {
    CheckGlyph("the sheet", "page", [] { ListDrawPageGlyph(kAt, kAt, 1); },
               {
                   {3, 0, true},        // top edge
                   {0, 5.5f, true},     // left edge
                   {4.5f, 11, true},    // bottom edge
                   {9, 7, true},        // right edge, below the fold
                   {9, 4, true},        // right edge, just below the fold's corner
                   {7.5f, 1.5f, true},  // the diagonal of the corner
                   {6, 1.5f, true},     // the fold, down
                   {7.5f, 3, true},     // the fold, across
                   {9, 0, false},       // the corner folded away
                   {4.5f, 6.5f, false}, // inside the sheet
                   {11, 5.5f, false},   // right of the sheet
               });
}

// A line from (0, 6) to (9, 6) with an arrowhead at its right end for direction 1, at its left end for -1, and none
// for any other direction.
TEST(ListGlyphs, TheArrowGlyphPointsRightLeftOrNowhereByItsDirection) {
    struct Case {
        const char* what;
        int32_t direction;
        bool right, left;
    };
    const Case cases[] = {{"right", 1, true, false},
                          {"left", -1, false, true},
                          {"none", 0, false, false},
                          {"another direction", 2, false, false}};
    for (const Case& c : cases)
        CheckGlyph(c.what, "arrow_" + std::to_string(c.direction),
                   [&] { ListDrawArrowGlyph(kAt, kAt, 1, c.direction); },
                   {
                       {4.5f, 6, true}, // the shaft
                       {7, 4, c.right}, // the head at the right end, upper stroke
                       {7, 8, c.right}, // lower stroke
                       {2, 4, c.left},  // the head at the left end
                       {2, 8, c.left},
                   });
}

// The marquee band over a table: a light grey wash inside, a darker grey line on its edge, one unit inside the band's
// bounds, and nothing outside it; written to the build folder.
TEST(ListGlyphs, TheMarqueeBandIsAWashFramedInsideItsBounds) {
    GfxContext* layer = GfxViewBitmapContextCreate(60, 40);
    ASSERT_NE(layer, nullptr);
    ListDrawMarqueeBand(layer, FloatRect{10, 10, 30, 20});
    GfxContextFlush(layer);
    GfxRGBA8 inside = GfxBitmapContextGetPixel(layer, 25, 20), edge = GfxBitmapContextGetPixel(layer, 10, 20);
    GfxRGBA8 lastColumn = GfxBitmapContextGetPixel(layer, 39, 20), beyond = GfxBitmapContextGetPixel(layer, 40, 20);
    EXPECT_NEAR(inside.a, 51, 2) << "grey 0.4 at alpha 0.2";
    EXPECT_NEAR(inside.r, 102, 3);
    EXPECT_GT(edge.a, 100) << "the frame: grey 0.2 at alpha 0.4 over the wash";
    EXPECT_LT(edge.r, inside.r);
    EXPECT_GT(lastColumn.a, 100) << "the frame's right edge";
    EXPECT_EQ(beyond.a, 0);
    EXPECT_EQ(GfxBitmapContextGetPixel(layer, 5, 5).a, 0);
    GfxImage* image = GfxBitmapContextCreateImage(layer);
    EXPECT_TRUE(GfxImageWritePNGFile(image, std::string(TestBinaryDir()) + "/list_marquee_band.png"));
    GfxImageRelease(image);
    GfxContextRelease(layer);
}
