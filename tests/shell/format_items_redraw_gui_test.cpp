// A page given another paper format redraws the format items of the window that shows it (the style bar's grid text
// and grid toggle), through the redraw the program's start-up installs: what the screen shows of the grid toggle is
// read before and after.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <gtk/gtk.h>

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/window_layer.h"
#include "platform/win.h"
#include "platform/win_internal.h"
#include "project_window_testutil.h"
#include "support/x_input.h"
#include "ui/item_bar.h"

namespace {

void Pump() {
    for (int i = 0; i < 10; ++i)
        WinProcessEvents();
}

// The window is drawn only while this process handles its events, and the toolkit draws on its frame clock: waiting
// means handling events for a while, not a number of rounds (a loaded machine may need many frames).
void PumpFor(xinput::Millis span) {
    const auto end = std::chrono::steady_clock::now() + span;
    do {
        WinProcessEvents();
        std::this_thread::sleep_for(xinput::Millis(5));
    } while (std::chrono::steady_clock::now() < end);
}

// The part once painted and standing still while events are handled; empty after the time-out.
xinput::Image PaintedAndStill(xinput::XSession& x, xinput::XWindow window, const xinput::Rect& part) {
    const auto deadline = std::chrono::steady_clock::now() + xinput::kWait;
    xinput::Image last;
    while (std::chrono::steady_clock::now() < deadline) {
        PumpFor(xinput::Millis(150));
        xinput::Image now = x.Grab(window, part);
        if (xinput::Painted(now) && xinput::DifferingPixels(now, last) == 0) return now;
        last = std::move(now);
    }
    return {};
}

class FormatItems : public ProjectWindowTest {};

TEST_F(FormatItems, ANewPaperFormatRedrawsTheGridItemsOfTheWindowShowingThePage) {
    ASSERT_NO_FATAL_FAILURE(OpenSample());
    GraphicWindowRecord* w = GraphicWindowRecordOf(ProjectWindow);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->graphic, nullptr);
    xinput::XSession x;
    ASSERT_TRUE(x.Ready()) << "no X server on DISPLAY";
    const xinput::XWindow shown = x.WaitForOwnWindow("Works", Pump);
    ASSERT_NE(shown, 0u);

    // The grid toggle on the screen: the style bar's item frame, from the content view's place in the window.
    int32_t grid = 0;
    for (int32_t i = 1; i <= ItemBarCount(w->styleBar); ++i)
        if (ItemBarGetItemId(w->styleBar, i) == 143) grid = i;
    ASSERT_GT(grid, 0) << "the style bar has its grid toggle";
    FloatRect item{};
    ItemBarGetItemRect(w->styleBar, grid, item);
    int cx = 0, cy = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(WinGetContentView(ProjectWindow)->widget, ProjectWindow->window, 0, 0,
                                                 &cx, &cy));
    const xinput::Rect part{cx + int(item.x) + 2, cy + int(item.y) + 2, int(item.w) - 4, int(item.h) - 4};
    const xinput::Image before = PaintedAndStill(x, shown, part);
    ASSERT_FALSE(before.Empty());

    // The toggle's state changes unseen: nothing asks for it to be drawn again, however long events are handled.
    ItemBarGetItem(w->styleBar, grid)->flags ^= kItemOn;
    PumpFor(xinput::Millis(500));
    EXPECT_EQ(xinput::DifferingPixels(x.Grab(shown, part), before), 0) << "drawn again without being asked";

    // The page's new paper format redraws the window's format items: the toggle shows its state now.
    GraphicSetPageFormat(w->graphic, uint16_t(w->graphic->pageFormat == 1 ? 0 : 1));
    long changed = 0;
    const auto deadline = std::chrono::steady_clock::now() + xinput::kWait;
    while (changed == 0 && std::chrono::steady_clock::now() < deadline) {
        PumpFor(xinput::Millis(50));
        changed = xinput::DifferingPixels(x.Grab(shown, part), before);
    }
    EXPECT_GT(changed, 0) << "the grid toggle was not drawn again";
    ItemBarGetItem(w->styleBar, grid)->flags ^= kItemOn;
}

} // namespace
