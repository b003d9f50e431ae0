// Icons: state colours, recolouring of picture icons, picture icons from the resources and vector icons drawn by
// state, checked by pixel samples of bitmap contexts.
#include "ui/icons.h"

#include "core/current_context.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "ui/item_bar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Draws icons, menu images and list row backgrounds into small bitmaps and checks single pixels,
// mostly with tolerances for rounding and smoothed edges. Bitmap owns one context for the length
// of a scope. Painters that take a context are called with it directly, while those without one
// need a CurrentContextScope around the call. Many tests are tables of cases that draw into a
// fresh Bitmap each time, so ink from one case cannot count for another.
struct Bitmap {
    GfxContext* ctx;
    explicit Bitmap(int w, int h) : ctx(GfxViewBitmapContextCreate(w, h)) {}
    ~Bitmap() { GfxContextRelease(ctx); }
    // Flushes first, so that drawing still pending is in the bitmap before the pixel is read.
    GfxRGBA8 At(int x, int y) {
        GfxContextFlush(ctx);
        return GfxBitmapContextGetPixel(ctx, x, y);
    }
};

} // namespace

TEST(Icons, StateColoursFollowPressedThenActive) {
    // Pressed outranks active: both flags together give the pressed values. The current flag alone
    // changes nothing against state 0.
    struct Case {
        uint32_t state;
        double ink, fill, stroke;
    } cases[] = {
        {0, 0.40, 0.5, 0.5},
        {kDrawActive, 0.66, 0.1, 0.3},
        {kDrawPressed, 1.0, 0.0, 0.0},
        {kDrawPressed | kDrawActive, 1.0, 0.0, 0.0},
        {kDrawCurrent, 0.40, 0.5, 0.5},
    };
    Bitmap b(4, 4);
    // Declared after the bitmap and therefore destroyed before it, so the context is no longer
    // current when it is released.
    CurrentContextScope scope(b.ctx);
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(IconInkAlpha(c.state), c.ink) << c.state;
        SetDrawFillForState(b.ctx, c.state);
        EXPECT_NEAR(GfxGetFillColor(b.ctx).r, c.fill, 1e-6) << c.state;
        // The 0.3 passed in is used by the active state only. Pressed gives 0 and inactive 0.5,
        // whatever the caller asks for.
        SetDrawStrokeForState(b.ctx, c.state, 0.3);
        EXPECT_NEAR(GfxGetStrokeColor(b.ctx).g, c.stroke, 1e-6) << c.state;
    }
}

TEST(Icons, TintingWashesHalvesOrFadesEachPixel) {
    // One opaque, one half-transparent and one transparent pixel.
    std::vector<uint8_t> rgba = {200, 100, 0, 255, 200, 100, 0, 100, 50, 60, 70, 0};
    // Pressed halves the colours and keeps the alpha: 200, 100, 0 become 100, 50, 0. Inactive
    // washes an opaque pixel to 128 plus half its value, giving 228, 178, 128. A half-transparent
    // pixel keeps its colour instead and has its alpha halved, from 100 to 50.
    struct Case {
        uint32_t state;
        uint8_t opaque[4], edge[4];
        const char* what;
    } cases[] = {
        {kDrawPressed, {100, 50, 0, 255}, {100, 50, 0, 100}, "pressed: half as bright"},
        {kDrawPressed | kDrawActive, {100, 50, 0, 255}, {100, 50, 0, 100}, "pressed wins over active"},
        {0, {228, 178, 128, 255}, {200, 100, 0, 50}, "inactive: washed white; the edge keeps its colour"},
    };
    for (const Case& c : cases) {
        GfxImage* image = GfxImageCreateWithRGBA(3, 1, rgba);
        ASSERT_NE(image, nullptr);
        GfxImage* tinted = IconTintImage(image, c.state);
        std::vector<uint8_t> out = GfxImageCopyRGBA(tinted);
        GfxImageRelease(tinted);
        // Three pixels of four bytes. Bytes 0 to 3 are the opaque pixel, 4 to 7 the edge, and byte
        // 11 is the alpha of the transparent one.
        ASSERT_EQ(out.size(), 12u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(out[k], c.opaque[k], 2) << c.what << " channel " << k;
            EXPECT_NEAR(out[4 + k], c.edge[k], 3) << c.what << " edge channel " << k;
        }
        EXPECT_EQ(out[11], 0) << "transparent pixels stay transparent";
    }
}

TEST(Icons, PictureIconsComeFromTheResourcesByTheirLastThreeDigits) {
    // 1514 stands for the same picture as 514. 0 and 999 have none and must draw nothing at all
    // rather than fail.
    struct Case {
        int32_t id;
        bool drawn;
    } cases[] = {{514, true}, {1514, true}, {0, false}, {999, false}, {596, true}};
    for (const Case& c : cases) {
        Bitmap b(40, 40);
        CurrentContextScope scope(b.ctx);
        CGDrawTaskImage(FloatRect{4, 4, 32, 32}, c.id, kDrawActive);
        // Every second pixel in both directions is sampled, 400 in all, of which the 32 x 32 icon
        // covers 256. More than 20 opaque samples count as a picture.
        int opaque = 0;
        for (int y = 0; y < 40; y += 2)
            for (int x = 0; x < 40; x += 2)
                opaque += b.At(x, y).a > 128;
        EXPECT_EQ(opaque > 20, c.drawn) << c.id;
    }
    GfxImage* about = IconLoadPNG("128.png");
    ASSERT_NE(about, nullptr);
    // The picture is 64 pixels wide for an icon of 32 points.
    EXPECT_EQ(GfxImageGetWidth(about), 64) << "pictures are drawn at twice their point size";
    GfxImageRelease(about);
    // A name that cannot be loaded gives null, so callers have to check before drawing or
    // releasing.
    EXPECT_EQ(IconLoadPNG("missing.png"), nullptr);
    EXPECT_EQ(IconLoadPNG("../CMakeLists.txt"), nullptr) << "only names inside the resources";
}

TEST(Icons, PressedPicturesAreDarkerAndInactiveOnesPaler) {
    auto sample = [](uint32_t state) {
        Bitmap b(32, 32);
        // White goes underneath, so a transparent sample would read as white. The check for blue
        // at the end then fails, instead of the comparisons passing on an empty pixel.
        GfxSetGrayFillColor(b.ctx, 1, 1);
        GfxFillRect(b.ctx, GfxRect{0, 0, 32, 32});
        CurrentContextScope scope(b.ctx);
        CGDrawTaskImage(FloatRect{0, 0, 32, 32}, 514, state);
        return b.At(5, 16); // the disk's blue body
    };
    GfxRGBA8 active = sample(kDrawActive), pressed = sample(kDrawPressed), inactive = sample(0);
    // The same rules as for tinting single pixels: pressed is half the active value, inactive is
    // 128 plus half of it.
    EXPECT_NEAR(pressed.b, active.b / 2, 3);
    EXPECT_NEAR(inactive.r, 128 + active.r / 2, 3);
    EXPECT_GT(active.b, active.r + 60) << "the body is blue";
}

TEST(Icons, VectorIconsDrawInEveryStateWithTheirStateColours) {
    using Draw = int32_t (*)(GfxContext*, const FloatRect&, uint32_t);
    struct Case {
        Draw draw;
        int sx, sy; // a pixel the icon covers, relative to the 24 x 24 cell
        const char* name;
    } cases[] = {
        {IconDrawPlus, 12, 12, "plus"},         {IconDrawMinus, 9, 12, "minus"},  {IconDrawChevronUp, 12, 10, "up"},
        {IconDrawChevronDown, 12, 15, "down"},  {IconDrawFirst, 10, 12, "first"}, {IconDrawLast, 12, 12, "last"},
        {IconDrawPrevious, 10, 12, "previous"}, {IconDrawNext, 13, 12, "next"},   {IconDrawPage, 10, 14, "page"},
        {IconDrawTwoPages, 6, 14, "two pages"}, {IconDrawGrid, 6, 8, "grid"},     {IconDrawBolt, 12, 12, "bolt"},
        {DrawCrossMark, 12, 12, "cross"},       {DrawCheckMark, 11, 15, "check"}, {DrawDashMark, 12, 12, "dash"},
        {IconDrawGear, 12, 7, "gear"},
    };
    for (const Case& c : cases) {
        // Starts below any alpha, so the first state has nothing to be compared with.
        int lastAlpha = -1;
        // The order matters: it runs from the faintest state to the strongest, and each alpha may
        // fall at most 2 below the one before.
        for (uint32_t state : {0u, kDrawActive, kDrawPressed}) {
            Bitmap b(24, 24);
            c.draw(b.ctx, FloatRect{0, 0, 24, 24}, state);
            GfxRGBA8 p = b.At(c.sx, c.sy);
            // Fully covered pixels would have about 102, 168 and 255 from the ink alphas 0.40,
            // 0.66 and 1. The limit of 60 leaves room for a sample that is only partly covered.
            EXPECT_GT(p.a, 60) << c.name << " state " << state;
            EXPECT_GE(int(p.a), lastAlpha - 2) << c.name
                                               << ": pressed is at least as strong as active, active as "
                                                  "inactive";
            lastAlpha = p.a;
        }
    }
}

TEST(Icons, OffCrossIsRedWithTheStateAlpha) {
    // The alphas are 1, 0.8 and 0.4 of 255. Active is stronger here than the general ink alpha of
    // 0.66, which would give 168.
    struct Case {
        uint32_t state;
        int alpha;
    } cases[] = {{kDrawPressed, 255}, {kDrawActive, 204}, {0, 102}};
    for (const Case& c : cases) {
        Bitmap b(20, 20);
        IconDrawOffCross(b.ctx, FloatRect{0, 0, 20, 20}, c.state);
        GfxRGBA8 p = b.At(10, 10);
        EXPECT_NEAR(p.a, c.alpha, 3) << c.state;
        EXPECT_GT(p.r, 0);
        EXPECT_EQ(p.g, 0);
    }
}

TEST(Icons, IdFamiliesDrawOnlyTheirMembers) {
    // Ids on both sides of the gaps: 160, 163 and 179 are tools, while 159, 177 and 180 are not.
    // The other painter knows 181 and 193 but not 190 and 194.
    struct Case {
        int32_t id, value;
        bool tool, drawn;
    } cases[] = {
        {160, 0, true, true},   {177, 0, true, false}, {180, 0, true, false},  {179, 0, true, true},
        {163, 0, true, true},   {181, 0, false, true}, {190, 0, false, false}, {193, 0, false, true},
        {194, 0, false, false}, {159, 0, true, false},
    };
    for (const Case& c : cases) {
        Bitmap b(34, 34);
        CurrentContextScope scope(b.ctx);
        // Only the tool painter uses the item, from which it gets the id and the variant; the
        // other painter is given the id directly.
        ItemBarItem item{kItemVisible | kItemEnabled | kItemKindTool, c.id, c.value, 0, 0, 0, 33, 27};
        FloatRect r{0, 0, 33, 27};
        if (c.tool)
            ToolIconDraw(&item, r, kDrawActive);
        else
            IconDrawById(FloatRect{0, 0, 17, 17}, c.id, kDrawActive);
        // Any pixel with alpha above 0 counts, so an id outside the family must leave the bitmap
        // completely empty.
        int ink = 0;
        for (int y = 0; y < 34; ++y)
            for (int x = 0; x < 34; ++x)
                ink += b.At(x, y).a > 0;
        EXPECT_EQ(ink > 0, c.drawn) << c.id;
    }
}

TEST(Icons, ToolVariantsChangeThePicture) {
    // The point tool shows a dot for variant 0 and a short stroke otherwise; the stroke leaves the centre's
    // neighbourhood along the diagonal.
    auto ink = [](int32_t id, int32_t value, int x, int y) {
        // A new bitmap for each sample, so a variant drawn earlier cannot leave ink behind.
        // Pressed is used because it gives the strongest ink.
        Bitmap b(33, 27);
        CurrentContextScope scope(b.ctx);
        ItemBarItem item{kItemVisible | kItemEnabled | kItemKindTool, id, value, 0, 0, 0, 33, 27};
        ToolIconDraw(&item, FloatRect{0, 0, 33, 27}, kDrawPressed);
        return int(b.At(x, y).a);
    };
    // (16, 13) is the middle of the 33 x 27 cell. (19, 16) lies 3 to the right and 3 below, out of
    // the dot's reach but on the stroke of variant 1.
    EXPECT_GT(ink(163, 0, 16, 13), 100);
    EXPECT_EQ(ink(163, 0, 19, 16), 0);
    EXPECT_GT(ink(163, 1, 19, 16), 60);
    // The lines tool shows its count only from 2 on, in the lower left corner.
    int badge1 = 0, badge3 = 0;
    // Looks at 6 x 9 = 54 pixels for each variant. Variant 1 must leave them all empty, variant 3
    // must mark more than 5.
    for (int y = 16; y < 25; ++y)
        for (int x = 2; x < 8; ++x) {
            badge1 += ink(164, 1, x, y) > 0;
            badge3 += ink(164, 3, x, y) > 0;
        }
    EXPECT_EQ(badge1, 0);
    EXPECT_GT(badge3, 5);
}

TEST(Icons, MenuImagesAndListRowPainters) {
    // Cap samples: the butt cap starts at 5, the round one curves from 0, the square one fills its corners too.
    for (int32_t cap : {1, 2, 3}) {
        Bitmap b(32, 23);
        DrawCapSample(b.ctx, FloatRect{0, 0, 32, 23}, cap);
        // Two points tell the three caps apart. (1, 7) lies near the corner and is filled only by
        // the square cap, 3; (3, 11) lies on the axis left of 5 and is filled by the round cap, 2,
        // and the square one, but not by the butt cap, 1.
        EXPECT_EQ(b.At(1, 7).a > 128, cap == 3) << cap;
        EXPECT_EQ(b.At(3, 11).a > 128, cap != 1) << cap;
        EXPECT_GT(b.At(20, 11).r, 150) << "the grey axis over the black band";
        EXPECT_EQ(b.At(20, 8).r, 0);
    }
    // Both directions are drawn at the same size, so the samples show where the heads sit: near
    // column 17 when they point inward, near column 5 when they point outward.
    Bitmap in(40, 17), out(40, 17);
    DrawArrowsInward(in.ctx, FloatRect{0, 0, 40, 17});
    DrawArrowsOutward(out.ctx, FloatRect{0, 0, 40, 17});
    EXPECT_GT(in.At(17, 8).a, 100) << "an inward head next to the bars";
    EXPECT_GT(out.At(5, 8).a, 100) << "an outward head at the far end";
    EXPECT_EQ(out.At(17, 4).a, 0);

    // These painters take the variant as a plain number instead of an item. Both variants of the
    // point cover (16, 12), so the blank sample at (13, 15) checks that variant 1 does not spread
    // to the lower left.
    struct Tool {
        void (*draw)(GfxContext*, const FloatRect&, int32_t);
        int32_t value;
        int x, y;
        bool ink;
    } tools[] = {
        {ToolImagePoint, 0, 16, 12, true}, {ToolImagePoint, 1, 16, 12, true}, {ToolImagePoint, 1, 13, 15, false},
        {ToolImageLine, 0, 16, 12, true},  {ToolImageLine, 1, 8, 16, true},   {ToolImageCurve, 0, 8, 12, true},
        {ToolImageArc, 0, 10, 19, true},
    };
    for (const Tool& t : tools) {
        Bitmap b(32, 23);
        t.draw(b.ctx, FloatRect{0, 0, 32, 23}, t.value);
        EXPECT_EQ(b.At(t.x, t.y).a > 60, t.ink) << t.value << " at " << t.x << "," << t.y;
    }

    Bitmap rows(100, 40);
    ListRowFillSelection(rows.ctx, FloatRect{0, 0, 100, 20}, kDrawActive);
    // Filling the row also leaves the context's fill colour set for the text that follows. It has
    // to be read before the next call, which sets it again.
    EXPECT_DOUBLE_EQ(GfxGetFillColor(rows.ctx).r, 1) << "white text on blue";
    // An inactive selection goes into the lower half of the same bitmap, so the samples at rows 10
    // and 30 belong to one state each.
    ListRowFillSelection(rows.ctx, FloatRect{0, 20, 100, 20}, 0);
    EXPECT_DOUBLE_EQ(GfxGetFillColor(rows.ctx).r, 0) << "black text on grey";
    EXPECT_GT(rows.At(50, 10).b, rows.At(50, 10).r + 60);
    EXPECT_NEAR(rows.At(50, 30).r, 217, 2);
    Bitmap pill(40, 16);
    DrawCountPill(pill.ctx, FloatRect{0, 0, 40, 16});
    EXPECT_EQ(pill.At(0, 0).a, 0) << "rounded ends";
    EXPECT_NEAR(pill.At(20, 8).r, 128, 2);
    // As with the list rows, the fill colour is left ready for the text, here white on the grey
    // pill.
    EXPECT_DOUBLE_EQ(GfxGetFillColor(pill.ctx).r, 1);
}
