// Geometry that works on a drawing window: redraw regions of the page view and the rulers, the insert point from
// the visible part of the sheet, and framed rects moved into the parent view.
#include <gtest/gtest.h>

#include "core/draw_feedback.h"
#include "core/geometry.h"
#include "core/graphic_window.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/shape_geometry.h"
#include "platform/dialog.h"
#include "platform/image.h"
#include "platform/win.h"
#include "shell/graphic_window_bars.h"
#include "support/dialog_driver.h"
#include "ui/item_bar.h"
#include "ui/value_dialogs.h"

#include <vector>

namespace {
// A schematic window with a page view at (20, 40) in its content and a record shown at half size.
struct DrawingWindow : ::testing::Test {
    Win* window = nullptr;
    View* pageView = nullptr;
    GraphicRecord g{};
    GraphicWindowRecord w{};
    // The draw handlers append every dirty rect here, each list in the coordinates of its own
    // view. A test clears a list before a step so that what it finds afterwards comes from that
    // step.
    std::vector<GfxRect> pageDirty, contentDirty;

    void SetUp() override {
        window = WinCreate(WinOptions{GfxRect{50, 50, 420, 300}, "plan"});
        ASSERT_NE(window, nullptr);
        ViewHandlers page;
        page.draw = [this](GfxContext*, const GfxRect& dirty) { pageDirty.push_back(dirty); };
        pageView = ViewCreate(WinGetContentView(window), GfxRect{20, 40, 380, 240}, page);
        ViewHandlers content;
        content.draw = [this](GfxContext*, const GfxRect& dirty) { contentDirty.push_back(dirty); };
        w.contentView = ViewCreate(WinGetContentView(window), GfxRect{0, 0, 420, 300}, content);
        w.head.kindWord = kWindowSchematic;
        w.pageView = pageView;
        w.graphic = &g;
        g.kind = kGraphicPage;
        g.window = window;
        g.page = {0, 0, 840, 594};
        g.view = {10, 10, 420, 297};
        // A sheet point maps to the view as 0.5 * value + 10, so the sheet of 840 by 594 fills the
        // frame of 420 by 297 set in g.view. The expected dirty rects below are worked out with
        // this mapping.
        g.matrix = {0.5f, 0, 0, 0.5f, 10, 10};
        // The origin from which insert points snap. It is not a multiple of the snap step of 40,
        // so a snap counted from the sheet's corner would give other numbers.
        g.null = {40, 34};
        WindowSetRecord(window, &w.head);
    }
    void TearDown() override {
        // The record is a member of the fixture, so the window lets go of it before it is
        // disposed.
        WindowSetRecord(window, nullptr);
        WinDispose(window);
    }
    // Waits for the first paint and drops it, since showing the window dirties everything and
    // would satisfy any later check. The ASSERT leaves this helper alone, not the calling test.
    void Show() {
        WinShow(window);
        ASSERT_TRUE(WinRunUntil([&] { return !pageDirty.empty(); }, 5));
        WinProcessEvents();
        pageDirty.clear();
        contentDirty.clear();
    }
    // True when one single dirty rect contains all of r. A region that arrives split over several
    // rects does not count, and a larger redraw passes, so this proves the least extent redrawn
    // and not the greatest.
    static bool Covers(const std::vector<GfxRect>& dirty, GfxRect r) {
        for (const GfxRect& d : dirty)
            if (d.x <= r.x && d.y <= r.y && d.x + d.w >= r.x + r.w && d.y + d.h >= r.y + r.h) return true;
        return false;
    }
};
} // namespace

TEST_F(DrawingWindow, EntriesAndAreasAreRedrawnWithAMargin) {
    Show();
    ObjectEntry e{};
    e.top = 40;
    e.left = 20;
    e.bottom = 80;
    e.right = 60;
    GraphicInvalEntry(&g, &e);
    ASSERT_TRUE(WinRunUntil([&] { return !pageDirty.empty(); }, 5));
    // The entry spans 20 to 60 across and 40 to 80 down, which maps to 20 to 40 and 30 to 50 in
    // the view. A margin of 16 on each side makes that (4, 14, 52, 52).
    EXPECT_TRUE(Covers(pageDirty, GfxRect{20 * 0.5 + 10 - 16, 40 * 0.5 + 10 - 16, 20 + 32, 20 + 32}));

    pageDirty.clear();
    GraphicInvalBounds(&g, 100, 100, 140, 120);
    ASSERT_TRUE(WinRunUntil([&] { return !pageDirty.empty(); }, 5));
    // The bounds map to 60 to 80 across and 60 to 70 down. The margin here is 8 and not 16, giving
    // (52, 52, 36, 26).
    EXPECT_TRUE(Covers(pageDirty, GfxRect{60 - 8, 60 - 8, 20 + 16, 10 + 16}));

    pageDirty.clear();
    w.option = 0;
    GraphicWindowRefreshWatermark(&w);
    // Pending events are run first, so that a redraw asked for by mistake would have reached the
    // handler before the list is found empty.
    WinProcessEvents();
    EXPECT_TRUE(pageDirty.empty()) << "no watermark shown, nothing to redraw";
    // Preferences > Watermark answered with OK: a window that shows the watermark draws its sheet again (the dialog
    // is smaller than the sheet, so its own going cannot redraw all of it).
    w.option = kModePdfWatermark;
    // The answer has to be queued before the dialog runs. The count of 0 left afterwards shows
    // that the dialog really opened and used it.
    DialogScript({[](Win* d) { PressOK(d); }, 0});
    PrefsRunWatermark();
    EXPECT_EQ(DialogScriptedLeft(), 0u);
    ASSERT_TRUE(WinRunUntil([&] { return !pageDirty.empty(); }, 5));
    EXPECT_TRUE(Covers(pageDirty, GfxRect{10, 10, 370, 230})) << "the sheet's frame, as far as the view shows it";
}

TEST_F(DrawingWindow, RulersAreRedrawnAroundThePageView) {
    Show();
    w.head.partFlags = kWindowPartRulers;
    FloatRect frame;
    GraphicWindowPageFrame(&w, frame);
    // The rulers take 16 units to the left of and above the page view: 20 - 16 = 4 and 40 - 16 =
    // 24, while width and height grow from 380 by 240 to 396 by 256.
    EXPECT_EQ(frame.x, 4);
    EXPECT_EQ(frame.y, 24);
    EXPECT_EQ(frame.w, 396);
    EXPECT_EQ(frame.h, 256);
    GraphicRedrawRulers(&g);
    // The rulers lie outside the page view, so their redraw shows up in the list of the content
    // view.
    ASSERT_TRUE(WinRunUntil([&] { return !contentDirty.empty(); }, 5));
    EXPECT_TRUE(Covers(contentDirty, GfxRect{4, 24, 16, 16})) << "the ruler corner";
    w.head.partFlags = 0;
    GraphicWindowPageFrame(&w, frame);
    EXPECT_EQ(frame.x, 20) << "without rulers the page view's own frame";
}

TEST_F(DrawingWindow, InsertPointFromTheVisibleSheet) {
    FloatPoint centre, insert;
    EXPECT_EQ(GraphicVisibleCenter(&g, centre), -1);
    // The page view shows (0, 0, 380, 240); the sheet's frame (10, 10, 420, 297) is cut to (10, 10, 370, 230).
    EXPECT_NEAR(centre.x, (10 + 370 * 0.5f - 10) * 2, 1e-3);
    // Going back to sheet units undoes the matrix: subtract 10, then double. The visible centre at
    // (195, 125) in the view becomes (370, 230) on the sheet.
    EXPECT_NEAR(centre.y, (10 + 230 * 0.5f - 10) * 2, 1e-3);
    // The snap goes to the nearest step, not the one below: 196 / 40 = 4.9 becomes 5, while 330 /
    // 40 = 8.25 becomes 8.
    GraphicGetInsertPoint(&g, insert);
    EXPECT_EQ(insert.x, 40 + 40 * 8) << "370 - 40 = 330 snaps to 320 from the origin";
    EXPECT_EQ(insert.y, 34 + 40 * 5) << "230 - 34 = 196 snaps to 200";
}

TEST_F(DrawingWindow, FramedRectMovesIntoTheParentView) {
    GfxContext* ctx = GfxViewBitmapContextCreate(200, 200);
    ASSERT_NE(ctx, nullptr);
    GfxSetGrayFillColor(ctx, 0, 1);
    GfxSetGrayStrokeColor(ctx, 0, 1);
    GfxSetLineWidth(ctx, 1);
    // The bounds are given in the page view's own coordinates. Its origin (20, 40) in the parent
    // shifts them, so the square starts at (20, 40) in the bitmap.
    DrawFramedRect(ctx, pageView, FloatBounds{0, 0, 10, 10});
    // Drawing is flushed before the pixels are read back.
    GfxContextFlush(ctx);
    EXPECT_GT(GfxBitmapContextGetPixel(ctx, 25, 45).a, 200) << "inside, offset by the page view's origin";
    EXPECT_EQ(GfxBitmapContextGetPixel(ctx, 5, 5).a, 0) << "nothing at the view's own origin";
    EXPECT_EQ(GfxBitmapContextGetPixel(ctx, 31, 51).a, 0) << "the rect ends one unit inside the bounds";
    GfxContextRelease(ctx);
}

TEST_F(DrawingWindow, ToolsInfoBarAndFormatItemsRedrawTheirItems) {
    w.toolColumn = ItemBarCreate(window, 0, 40, 34, 200, 3);
    float y = 0;
    // Each append returns the y for the next button, which stacks the three without gaps worked
    // out by hand. The third ends up 52 units below the top of the column.
    for (int id = 1; id <= 3; ++id)
        y = ItemBarAppendToolButton(w.toolColumn, 0, y, id, kItemVisible);
    // The grid toggle and the grid text stand in the style bar.
    w.styleBar = ItemBarCreate(window, 0, 0, 420, 30, 2);
    ItemBarAppendCell(w.styleBar, 100, 2, 50, 24, 143, 0, kItemVisible);
    ItemBarAppendCell(w.styleBar, 200, 2, 50, 24, 1, 0, kItemVisible);
    w.infoBar = ItemBarCreate(window, 0, 280, 420, 20, 1);
    Show();
    // The info bar is redrawn through the handler the shell installs; put back whatever was there afterwards.
    struct HooksRestore {
        // Installing hooks returns the ones they replace, so an empty set is installed just to get
        // hold of the previous one. This has to come before GraphicWindowBarsInstall, and the
        // destructor restores them even when an ASSERT leaves the test early.
        GraphicWindowHooks previous = GraphicWindowHooksInstall({});
        ~HooksRestore() { GraphicWindowHooksInstall(previous); }
    } restore;
    GraphicWindowBarsInstall();

    GraphicSetTool(&g, 2);
    EXPECT_EQ(w.tool, 2u);
    // Tools count from 0 and the button ids from 1, so tool 2 makes item 3 active.
    EXPECT_EQ(ItemBarGetActive(w.toolColumn), 3);
    ASSERT_TRUE(WinRunUntil([&] { return !contentDirty.empty(); }, 5));
    EXPECT_TRUE(Covers(contentDirty, GfxRect{0, 40 + 52, 33, 27})) << "the new tool's button";

    contentDirty.clear();
    GraphicSetTool(&g, 2);
    WinProcessEvents();
    EXPECT_TRUE(contentDirty.empty()) << "the current tool again redraws nothing";

    GraphicRedrawFormatItems(&g);
    ASSERT_TRUE(WinRunUntil([&] { return !contentDirty.empty(); }, 5));
    EXPECT_TRUE(Covers(contentDirty, GfxRect{100, 2, 50, 24}));
    EXPECT_TRUE(Covers(contentDirty, GfxRect{200, 2, 50, 24}));

    contentDirty.clear();
    // No ruler flag is set in this test, yet the call still has to redraw the info bar.
    GraphicRedrawRulers(&g);
    ASSERT_TRUE(WinRunUntil([&] { return !contentDirty.empty(); }, 5));
    EXPECT_TRUE(Covers(contentDirty, GfxRect{0, 280, 420, 20})) << "the info bar shows the unit";
    // The bars were created on the window, so they are disposed before TearDown disposes it.
    ItemBarDispose(w.toolColumn);
    ItemBarDispose(w.styleBar);
    ItemBarDispose(w.infoBar);
}
