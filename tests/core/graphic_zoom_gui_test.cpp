// The sheet's place in a window's page view.
#include <gtest/gtest.h>

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/graphic_zoom.h"
#include "platform/win.h"

// Opens a window with a 400 by 300 page view and follows a zoom index to its percentage, then to
// the canvas's view rectangle and matrix. The percentage has to be updated before the view is
// derived from it.
TEST(GraphicZoomView, ViewFollowsTheZoomAndCentresASheetAroundTheOrigin) {
    ZoomStepsInit();
    Win* win = WinCreate(WinOptions{});
    ASSERT_NE(win, nullptr);
    View* pageView = ViewCreate(WinGetContentView(win), GfxRect{0, 0, 400, 300});
    GraphicRecord* canvas = GraphicCreateCanvas(1);
    GraphicWindowRecord w{};
    w.pageView = pageView;
    w.graphic = canvas;
    w.zoomIndex = 5;
    GraphicWindowUpdateZoom(&w);
    EXPECT_EQ(w.zoomPercent, 200);
    GraphicViewFromZoom(&w);
    // At 200% the sheet is 4040 wide, so its left edge lies 2020 before the origin, which sits at
    // 400 / 2.
    EXPECT_EQ(canvas->view.x, -2020.0f + 200.0f);
    EXPECT_EQ(canvas->view.y, -2020.0f + 150.0f);
    EXPECT_EQ(canvas->view.w, 4040.0f);
    EXPECT_EQ(canvas->matrix.a, 2.0f);
    EXPECT_EQ(canvas->matrix.tx, 200.0f) << "the origin lands in the middle of the view";

    w.zoomIndex = 0;
    GraphicWindowUpdateZoom(&w);
    EXPECT_EQ(w.zoomPercent, 14) << "300 * 100 / 2020, truncated";

    GraphicDispose(canvas);
    WinDispose(win);
}
