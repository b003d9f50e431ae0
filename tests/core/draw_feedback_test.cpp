// Drawing helpers for editing feedback, drawn into a view bitmap (y down).
#include "core/draw_feedback.h"

#include "core/pen_state.h"
#include "platform/image.h"

#include <gtest/gtest.h>

namespace {
// Runs the drawing helpers on a 60 by 40 view bitmap made anew for each test, and judges them by
// the colours left in the context or by pixels read back. SetUp makes the context, the test draws
// into it and TearDown releases it. At flushes the context before it reads, so that drawing still
// pending is counted.
struct Bitmap : ::testing::Test {
    GfxContext* ctx = nullptr;
    void SetUp() override {
        ctx = GfxViewBitmapContextCreate(60, 40);
        ASSERT_NE(ctx, nullptr);
    }
    void TearDown() override { GfxContextRelease(ctx); }
    GfxRGBA8 At(int x, int y) {
        GfxContextFlush(ctx);
        return GfxBitmapContextGetPixel(ctx, x, y);
    }
};
} // namespace

using DrawFeedback = Bitmap;

TEST_F(DrawFeedback, WhiteRectKeepsTheContextColours) {
    // Neither white nor opaque, so a helper that left its own fill colour behind would fail the
    // last two checks.
    GfxSetGrayFillColor(ctx, 0.3, 0.5);
    DrawWhiteRect(ctx, FloatRect{10, 10, 20, 10});
    GfxRGBA8 inside = At(15, 15), outside = At(5, 5);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.a, 255);
    EXPECT_EQ(outside.a, 0);
    GfxColor fill = GfxGetFillColor(ctx);
    EXPECT_NEAR(fill.r, 0.3, 1e-9);
    EXPECT_NEAR(fill.a, 0.5, 1e-9);
}

TEST_F(DrawFeedback, HighlightColoursPerDisplayMode) {
    // The inverted mode alone expects lighter greys; the alphas, 0.2 for fill and 0.4 for stroke,
    // hold in all three.
    struct Case {
        uint32_t mode;
        double fill, stroke;
    } cases[] = {{0, 0.4, 0.2}, {kModeInverted, 0.8, 1.0}, {kModeColor, 0.4, 0.2}};
    for (const Case& c : cases) {
        DrawSetHighlightColors(ctx, c.mode);
        GfxColor fill = GfxGetFillColor(ctx), stroke = GfxGetStrokeColor(ctx);
        EXPECT_NEAR(fill.g, c.fill, 1e-9) << c.mode;
        EXPECT_NEAR(fill.a, 0.2, 1e-9);
        EXPECT_NEAR(stroke.b, c.stroke, 1e-9) << c.mode;
        EXPECT_NEAR(stroke.a, 0.4, 1e-9);
    }
}

TEST_F(DrawFeedback, DottedLineDrawsRoundDotsTwoWidthsApart) {
    GfxSetGrayStrokeColor(ctx, 0, 1);
    DrawSetDottedLine(ctx, 5, 0, GfxLineCap::Round);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, 0, 20);
    GfxAddLineToPoint(ctx, 60, 20);
    GfxStrokePath(ctx);
    // The phase of one width puts the first dot one width from the start, then one every two widths.
    for (int x : {5, 15, 25, 35, 45})
        EXPECT_GT(At(x, 20).a, 200) << "dot at " << x;
    // Midway between dots: a dot 5 wide at 5 covers 2.5 to 7.5, so 0 and 10 stay clear.
    for (int x : {0, 10, 20, 30, 40})
        EXPECT_LT(At(x, 20).a, 30) << "gap at " << x;
}

TEST_F(DrawFeedback, ShadowFallsDownAndRightInAView) {
    DrawSetShadow(ctx, 6, 6, 0);
    GfxSetGrayFillColor(ctx, 1, 1);
    GfxFillRect(ctx, GfxRect{10, 10, 10, 10});
    // The rect ends at 20; moved by 6 its shadow covers 16 to 26, so 24 lies in the shadow alone.
    EXPECT_GT(At(24, 24).a, 0) << "below and right of the rect";
    EXPECT_EQ(At(8, 8).a, 0) << "nothing above and left";
}
