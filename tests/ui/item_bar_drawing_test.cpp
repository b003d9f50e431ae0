// Item bar drawing: effective states by kind, text colours, pop-up text areas, count texts, and drawers sampled
// in bitmap contexts.
#include "ui/item_bar_drawing.h"

#include "core/current_context.h"
#include "core/ui_languages.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "support/overrides.h"

#include <gtest/gtest.h>

namespace {

// Owns one bitmap context from construction to destruction, so every picture in a test starts
// without ink and is released when its scope ends. Do not copy it: both copies would release the
// same context.
struct Bitmap {
    GfxContext* ctx;
    Bitmap(int w, int h) : ctx(GfxViewBitmapContextCreate(w, h)) {}
    ~Bitmap() { GfxContextRelease(ctx); }
    // Flushes first, because drawing still queued in the context would be missing from the pixel
    // that is read.
    GfxRGBA8 At(int x, int y) {
        GfxContextFlush(ctx);
        return GfxBitmapContextGetPixel(ctx, x, y);
    }
    // Counts the pixels with any alpha in a half-open rectangle. Column x1 and row y1 are left
    // out, so (20, 12, 80, 26) covers 60 by 14, or 840 pixels.
    int InkIn(int x0, int y0, int x1, int y1) {
        GfxContextFlush(ctx);
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += GfxBitmapContextGetPixel(ctx, x, y).a > 0;
        return n;
    }
};

} // namespace

TEST(ItemBarDrawing, EffectiveStatesByKind) {
    // `state` is what the caller passes for the window, `effective` what the item's own flags make
    // of it. The same pressed bit replaces the active state on a header, joins it on a pop-up cell
    // and is ignored on a list text.
    struct Case {
        uint32_t flags, state, effective;
        const char* what;
    } cases[] = {
        {kItemKindIconButton, kDrawActive, 0, "a disabled icon button draws inactive in an active window"},
        {kItemKindIconButton | kItemEnabled | kItemPressed, kDrawActive, kDrawPressed, "pressed alone"},
        {kItemKindTool | kItemEnabled, kDrawActive | kDrawCurrent, kDrawActive | kDrawCurrent, "as passed"},
        {kItemKindSegment | kItemPressed, kDrawActive, kDrawPressed, "headers draw pressed without the enabled test"},
        {kItemKindTab | kItemPressed, 0, kDrawPressed, "tabs too"},
        {kItemKindCloseBox, kDrawActive, kDrawActive, "close boxes ignore enabling"},
        {kItemKindPopupCell | kItemPressed, 0, kDrawPressed | kDrawActive, "pressed pop-up cells draw active"},
        {kItemKindListText | kItemPressed, kDrawActive, kDrawActive, "list texts take the state passed"},
    };
    for (const Case& c : cases) {
        ItemBarItem item{c.flags | kItemVisible, 1, 0, 0, 0, 0, 10, 10};
        EXPECT_EQ(ItemBarEffectiveState(&item, c.state), c.effective) << c.what;
    }
    EXPECT_EQ(ItemBarCreateTextColor(kDrawActive).red, 0.0);
    EXPECT_EQ(ItemBarCreateTextColor(kDrawPressed).red, 0.0);
    EXPECT_EQ(ItemBarCreateTextColor(kDrawCurrent).red, 0.5);
}

TEST(ItemBarDrawing, PopupTextAreaAndCountTexts) {
    FloatRect r{10, 3, 160, 22};
    // The rectangle is narrowed in place: 8 points go from the left and 24 from the right (160 -
    // 32 = 128), 3 from the top and 4 from the bottom (22 - 7 = 15).
    ItemBarGetPopupTextRect(r);
    EXPECT_TRUE(r.x == 18 && r.y == 6 && r.w == 128 && r.h == 15) << r.x << " " << r.y << " " << r.w << " " << r.h;

    Override<uint16_t> english(UILanguages[0], kLanguageEnglish);
    // A nonzero m is put in front as m/n, and the noun follows n, not m. With n = 0 the text is
    // "no page" even when m is 3.
    struct Case {
        int32_t n, m;
        const char* text;
    } cases[] = {{1, 0, "1 page"}, {12, 3, "3/12 pages"}, {0, 3, "no page"}, {1, 1, "1/1 page"}, {2, 0, "2 pages"}};
    for (const Case& c : cases) {
        // Starting from old content shows that the formatter replaces the string instead of
        // appending to it.
        ShortString text = ShortStringFrom("stale");
        ItemBarFormatCountText(text, 4, c.n, c.m);
        EXPECT_EQ(ShortStringToStd(text), c.text) << c.n << "/" << c.m;
    }
}

TEST(ItemBarDrawing, DrawersPaintTheirKind) {
    Override<uint16_t> english(UILanguages[0], kLanguageEnglish);
    Bitmap b(200, 60);
    // The drawers take no context argument and paint into the current one, so the scope has to be
    // open before the first call.
    CurrentContextScope scope(b.ctx);
    ItemBarItem button{kItemVisible | kItemEnabled | kItemKindTextButton, 120, 0, 0, 0, 0, 80, 18};
    ItemBarDrawTextButton(&button, 10, 10, 80, 18, kDrawActive);
    EXPECT_GT(b.InkIn(20, 12, 80, 26), 40) << "the button and its label";
    GfxRGBA8 face = b.At(15, 19);
    // 0.95 * 255 is 242.25, so channel values from 241 to 244 pass.
    EXPECT_NEAR(face.r, 0.95 * 255, 2);

    ItemBarItem header{kItemVisible | kItemKindSegment | 0x80, 0x80 | 0x100, 147, 0, 0, 0, 30, 17};
    // Each variant gets its own bitmap. On a shared one, paint left by the first call could be
    // mistaken for the result of the second.
    Bitmap cross(40, 20);
    {
        CurrentContextScope s2(cross.ctx);
        ItemBarDrawSegment(&header, 0, 0, 30, 17, kDrawActive);
    }
    EXPECT_LT(cross.At(15, 8).r, 60) << "value 147 shows the cross";
    header.value = 148;
    Bitmap bare(40, 20);
    {
        CurrentContextScope s3(bare.ctx);
        ItemBarDrawSegment(&header, 0, 0, 30, 17, kDrawActive);
    }
    EXPECT_GT(bare.At(15, 8).r, 200) << "another value shows the background only";

    ItemBarItem toggle{kItemVisible | kItemEnabled | kItemKindToggle, 143, 0, 0, 0, 0, 28, 24};
    Bitmap off(30, 26);
    {
        CurrentContextScope s4(off.ctx);
        ItemBarDrawToggleIcon(&toggle, 0, 0, 28, 24, kDrawActive);
    }
    GfxRGBA8 p = off.At(7, 5);
    EXPECT_GT(p.r, p.g + 40) << "an option that is off is crossed out in red";
    // Only the on bit changes between the two pictures, so the difference at (7, 5) comes from
    // that bit alone.
    toggle.flags |= kItemOn;
    Bitmap on(30, 26);
    {
        CurrentContextScope s5(on.ctx);
        ItemBarDrawToggleIcon(&toggle, 0, 0, 28, 24, kDrawActive);
    }
    GfxRGBA8 q = on.At(7, 5);
    EXPECT_LT(std::abs(int(q.r) - int(q.g)), 8) << "no cross when on";
}

TEST(ItemBarDrawing, DrawLoopSkipsHiddenItemsAndItemsOutsideTheRegion) {
    // The cells lie at x 0, 70 and 140, each 60 wide, and are sampled at their centres 30, 100 and
    // 170. The second lacks the visible flag, the third starts beyond the region's right edge at
    // 100.
    ItemBar* bar = ItemBarCreate(nullptr, 0, 0, 200, 30, 3);
    ItemBarAppendCell(bar, 0, 0, 60, 20, 1, 0, kItemVisible | kItemKindSegment | kItemEnabled);
    ItemBarAppendCell(bar, 70, 0, 60, 20, 2, 0, kItemKindSegment | kItemEnabled);
    ItemBarAppendCell(bar, 140, 0, 60, 20, 3, 0, kItemVisible | kItemKindSegment | kItemEnabled);
    Bitmap b(200, 30);
    CurrentContextScope scope(b.ctx);
    FloatRect left{0, 0, 100, 30};
    ItemBarDrawItems(bar, true, &left);
    EXPECT_GT(b.At(30, 10).a, 0);
    EXPECT_EQ(b.At(100, 10).a, 0) << "hidden";
    EXPECT_EQ(b.At(170, 10).a, 0) << "outside the region";
    // A null region means no restriction. The third cell appearing now proves that the region
    // alone had kept it out before.
    ItemBarDrawItems(bar, true, nullptr);
    EXPECT_GT(b.At(170, 10).a, 0);
    ItemBarDispose(bar);
}
