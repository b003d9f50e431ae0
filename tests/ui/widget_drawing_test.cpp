// Widget painters: gradients by state, segment borders, tabs, pop-up cells, fields and the focus ring, checked by
// pixel samples of bitmap contexts.
#include "ui/widget_drawing.h"

#include "core/current_context.h"
#include "core/system_helpers.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "support/overrides.h"
#include "ui/item_bar.h"

#include <gtest/gtest.h>

namespace {

// Owns its context for one scope, so a test case draws on a new bitmap; pass it by reference,
// because a copy would release the same context a second time.
struct Bitmap {
    GfxContext* ctx;
    Bitmap(int w, int h) : ctx(GfxViewBitmapContextCreate(w, h)) {}
    ~Bitmap() { GfxContextRelease(ctx); }
    // Flushes first so that drawing still queued in the context is in the pixels before one is
    // read. Row 0 is the top row.
    GfxRGBA8 At(int x, int y) {
        GfxContextFlush(ctx);
        return GfxBitmapContextGetPixel(ctx, x, y);
    }
};

// The alpha limit keeps an unpainted pixel from passing. Blue must exceed red by more than 25, so
// the slight tint of an antialiased grey is not enough.
bool Bluish(GfxRGBA8 p) {
    return p.a > 200 && p.b > p.r + 25;
}
// White and black pass too. A red-blue difference from 6 to 25 is neither bluish nor greyish, so
// the two checks cannot both hold.
bool Greyish(GfxRGBA8 p) {
    return p.a > 200 && std::abs(int(p.r) - int(p.b)) < 6;
}

} // namespace

TEST(WidgetDrawing, SegmentsFillAndFrameByState) {
    struct Case {
        uint32_t state;
        bool blue, leftFilled, rightEdgeFull;
        const char* what;
    } cases[] = {
        {kDrawActive, false, false, false, "plain: left column left to the neighbour, a short divider"},
        {0, false, false, false, "inactive looks the same"},
        {kDrawPressed, true, true, true, "pressed: blue, filled whole and framed on both sides"},
        {kDrawCurrent | kDrawActive, true, true, true, "current in an active window: blue"},
        {kDrawCurrent, false, true, true, "current in an inactive window: darker grey"},
    };
    for (const Case& c : cases) {
        Bitmap b(60, 20);
        WidgetDrawSegment(b.ctx, FloatRect{0, 0, 60, 20}, c.state);
        GfxRGBA8 mid = b.At(30, 10);
        EXPECT_EQ(Bluish(mid), c.blue) << c.what;
        // "Not blue" alone would also hold for a pixel that was left transparent, so the grey
        // cases are checked for an opaque grey as well.
        if (!c.blue) {
            EXPECT_TRUE(Greyish(mid)) << c.what;
        }
        EXPECT_EQ(b.At(0, 10).a > 0, c.leftFilled) << c.what;
        // Row 1 lies in the 2.5 points a divider leaves free, so the edge is darker than the
        // middle there only when a frame was drawn. With a middle red of 200 the edge must be
        // below 185.
        EXPECT_EQ(b.At(59, 1).r + 15 < b.At(30, 1).r, c.rightEdgeFull)
            << c.what << ": a divider stops 2.5 short of the top, a frame runs the full height";
        EXPECT_GT(b.At(59, 10).a, 100) << c.what << ": every segment has its right border";
    }
}

TEST(WidgetDrawing, SegmentCellsFollowTheirPosition) {
    // The pressed bitmap is one column wider than its 40-point cell, so that column 40, where the
    // neighbour's divider would be, can be sampled.
    Bitmap single(40, 20), left(40, 20), leftPressed(41, 20);
    WidgetDrawSegmentCell(single.ctx, FloatRect{0, 0, 40, 20}, 0, kDrawActive);
    WidgetDrawSegmentCell(left.ctx, FloatRect{0, 0, 40, 20}, 1, kDrawActive);
    WidgetDrawSegmentCell(leftPressed.ctx, FloatRect{0, 0, 40, 20}, 1, kDrawPressed);
    EXPECT_LT(single.At(0, 0).a, 60) << "a single cell has rounded corners";
    EXPECT_LT(left.At(0, 1).a, 60) << "the left end is rounded on the left";
    EXPECT_GT(left.At(39, 10).a, 100) << "and square on the right";
    EXPECT_GT(leftPressed.At(40, 10).a, 100) << "pressed, it covers the next cell's divider";
    EXPECT_EQ(left.At(40, 10).a, 0);
}

TEST(WidgetDrawing, TabsAreTwentyPointsHighAndLean) {
    Bitmap b(60, 30);
    // The rectangle is 30 high on purpose: row 15 must be painted and row 25 must not.
    WidgetDrawTab(b.ctx, FloatRect{0, 0, 60, 30}, kDrawActive);
    EXPECT_GT(b.At(30, 15).a, 200);
    EXPECT_EQ(b.At(30, 25).a, 0) << "20 high whatever the rectangle";
    EXPECT_EQ(b.At(1, 2).a, 0) << "the side leans in at the top";
    // 0.93 accepts reds from 236 to 239 and the 0.91 below accepts 231 to 234, so the tolerance of
    // 2 cannot confuse the two tabs.
    EXPECT_NEAR(b.At(30, 10).r, 0.93 * 255, 2) << "a tab that is not current is 0.93 in an active window too";
    Bitmap current(60, 30);
    WidgetDrawTab(current.ctx, FloatRect{0, 0, 60, 30}, kDrawActive | kDrawCurrent);
    EXPECT_NEAR(current.At(30, 10).r, 0.91 * 255, 2);
    EXPECT_GT(current.At(30, 20).r, b.At(30, 20).r + 40) << "no bottom line under the current tab";
}

TEST(WidgetDrawing, PopupCellsShowTheirCapOnlyWhenStateful) {
    Override<uint32_t> version(SystemVersion, 101500);
    Bitmap active(120, 22), inactive(120, 22);
    WidgetDrawPopupCell(active.ctx, FloatRect{0, 0, 120, 22}, kDrawActive);
    WidgetDrawPopupCell(inactive.ctx, FloatRect{0, 0, 120, 22}, 0);
    EXPECT_TRUE(Bluish(active.At(104, 5))) << "the blue cap at the right end";
    EXPECT_TRUE(Greyish(inactive.At(104, 5))) << "state 0 draws no cap";
    // Changes the global the override above has set, so the same state is now drawn under the
    // lower version number.
    SystemVersion = 100905;
    Bitmap old(120, 22);
    WidgetDrawPopupCell(old.ctx, FloatRect{0, 0, 120, 22}, kDrawActive);
    EXPECT_TRUE(Greyish(old.At(104, 5))) << "no cap on that system";
    // Opacity is checked along with darkness, since a transparent pixel could pass the test for a
    // low red.
    EXPECT_GT(old.At(108, 11).a, 200);
    EXPECT_LT(old.At(108, 11).r, 100) << "the arrow 12 points from the right edge";
}

TEST(WidgetDrawing, FocusRingReachesFourPointsBeyondTheField) {
    Bitmap b(60, 40);
    // The field covers columns 10 to 49 and rows 10 to 26, so a ring of 4 points starts at row 6
    // and column 6; row 5 and column 5 must stay empty.
    WidgetDrawEditFrame(b.ctx, FloatRect{10, 10, 40, 17}, kDrawActive | kDrawCurrent);
    EXPECT_GT(b.At(30, 6).a, 0) << "4 points above the field";
    EXPECT_EQ(b.At(30, 5).a, 0) << "nothing further out";
    EXPECT_GT(b.At(7, 18).a, 0);
    EXPECT_EQ(b.At(5, 18).a, 0);
    Bitmap plain(60, 40);
    WidgetDrawEditFrame(plain.ctx, FloatRect{10, 10, 40, 17}, kDrawActive);
    EXPECT_EQ(plain.At(30, 7).a, 0) << "no ring without the focus";
    EXPECT_EQ(plain.At(30, 18).r, 255) << "white inside";
}

TEST(WidgetDrawing, CloseBoxAndTabBarByState) {
    struct Case {
        uint32_t state;
        int disc;
    } cases[] = {{kDrawActive, 153}, {0, 184}};
    for (const Case& c : cases) {
        Bitmap b(17, 17);
        WidgetDrawCloseBox(b.ctx, FloatRect{0, 0, 17, 17}, c.state);
        // Column 4 is on the disc beside the cross, and the centre pixel is on the cross itself.
        EXPECT_NEAR(b.At(4, 8).r, c.disc, 2) << c.state;
        EXPECT_EQ(b.At(8, 8).r, 255) << "the white cross";
    }
    GfxRGBA8 rule[2];
    // State 5 also has bit 0 set, so a painter that tested only that bit would draw both rules
    // alike and fail the comparison.
    for (uint32_t state : {1u, 5u}) {
        Bitmap b(60, 30);
        // Declared after the bitmap, so the scope ends before the context it made current is
        // released.
        CurrentContextScope scope(b.ctx);
        WidgetDrawTabBarBackground(b.ctx, 0, 0, 60, 30, state);
        rule[state == 1 ? 0 : 1] = b.At(30, 1);
    }
    EXPECT_NE(rule[0].r, rule[1].r) << "the rule line is drawn for state 1 exactly";
}

TEST(WidgetDrawing, PresetsAndStateHelpers) {
    Bitmap b(2, 2);
    // The result tells whether the preset was taken: 0 for 0x4000, the value itself for the other
    // two. The colour is read back from the context to show that the call changed it.
    EXPECT_EQ(WidgetSetMarkStroke(b.ctx, 0x4000), 0u);
    EXPECT_EQ(WidgetSetMarkStroke(b.ctx, 0x2001), 0x2001u);
    EXPECT_NEAR(GfxGetStrokeColor(b.ctx).b, 0.8, 1e-6) << "the active frame blue";
    EXPECT_EQ(WidgetSetMarkStroke(b.ctx, 0x8000), 0x8000u);
    EXPECT_NEAR(GfxGetStrokeColor(b.ctx).b, 0.92, 1e-6);
}
