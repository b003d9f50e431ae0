// The pen loaded from a drawing window's current attributes.
#include <gtest/gtest.h>

#include <cstring>

#include "core/graphic_window.h"
#include "core/pen_state.h"
#include "platform/win.h"

namespace {

// Checks how the pen is loaded from the attributes kept for a drawing window. The path runs from
// the graphic to its window, from there to the record attached to it, and on into the global pen,
// the drawing mode and a few fields of the graphic itself. A record must be attached before
// loading. Without a window or a record the pen is left alone. Pens are compared as raw bytes.
bool PenEquals(const PenState& a, const PenState& b) {
    return std::memcmp(&a, &b, sizeof(PenState)) == 0;
}

} // namespace

TEST(PenState, LoadFromWindowTakesTheWindowPen) {
    struct Case {
        const char* name;
        uint16_t fillKind;
        uint16_t beginArrow;
        uint16_t expectedWide;
        uint32_t expectedFillColor;
        uint16_t expectedBegin;
    };
    // A gradient kind takes its colour from gradColors and sets wide to 0, ignoring fillWide and
    // fillColor. Arrow words lose their top four bits: 0x4123 becomes 0x123.
    const Case cases[] = {
        {"hatch keeps wide and colour", 0x1003, 0x0043, 9, 0x00ABCDEF, 0x43},
        {"built-in gradient takes the gradient word", 0x2045, 0x4123, 0, 0x000F0F0F, 0x123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Win* window = WinCreate(WinOptions{});
        ASSERT_NE(window, nullptr);
        GraphicRecord g{};
        g.window = window;
        GraphicWindowRecord w{};
        w.head.kindWord = kWindowSchematic;
        // The record points back to the graphic; GraphicOfWindow relies on the attached record to
        // find it.
        w.graphic = &g;
        w.option = kModeColor | kModeInverted;
        w.lineSize = 2.0f;
        w.lineDash = 4;
        w.lineCaps = 0;
        w.lineColor = 0xFF0000;
        w.lineFore = c.beginArrow;
        w.lineBack = 0xF067;
        w.fillKind = c.fillKind;
        w.fillWide = 9;
        w.fillColor = 0x00ABCDEF;
        w.gradColors = 0x000F0F0F;
        w.textFont = -18400;
        w.textFace = 1;
        w.textSize = 10.0f;
        w.textJust = 1;
        w.textLine = 512;
        w.textColor = 0x123456;
        w.lineCount = 3;
        w.lineDeltaX = 5;
        w.lineDeltaY = 6;
        WindowSetRecord(window, &w.head);

        PenReset();
        // The window has no rotation to offer, so loading must clear the old one.
        Pen.rotation = 33;
        PenLoadFromWindow(&g);
        EXPECT_EQ(Pen.rotation, 0.0f);
        EXPECT_EQ(Pen.lineWidth, 2.0f);
        EXPECT_EQ(Pen.lineKind, 4);
        EXPECT_EQ(Pen.lineCaps, 0);
        EXPECT_EQ(Pen.lineColor, 0xFF0000u);
        EXPECT_EQ(Pen.beginArrow, c.expectedBegin);
        EXPECT_EQ(Pen.endArrow, 0x067);
        EXPECT_EQ(Pen.fillKind, c.fillKind);
        EXPECT_EQ(Pen.fillWide, c.expectedWide);
        EXPECT_EQ(Pen.fillColor, c.expectedFillColor);
        EXPECT_EQ(Pen.font, -18400) << "the font number is widened with its sign";
        EXPECT_EQ(Pen.textSize, 10.0f);
        EXPECT_EQ(Pen.lineSpacing, 512);
        // Line count and line offsets go into the graphic, not the pen.
        EXPECT_EQ(g.lineCount, 3);
        EXPECT_EQ(g.lineDelta.x, 5.0f);
        EXPECT_EQ(DrawMode, kModeColor | kModeInverted);
        EXPECT_EQ(PaperColor, 0u);
        EXPECT_EQ(GraphicOfWindow(window), &g);
        // The record lives on the stack of this loop pass, so it is detached before the window is
        // disposed of and the record goes out of scope.
        WindowSetRecord(window, nullptr);
        EXPECT_EQ(GraphicOfWindow(window), nullptr);
        WinDispose(window);
    }
}

TEST(PenState, LoadWithoutAWindowRecordChangesNothing) {
    GraphicRecord g{};
    g.window = WinCreate(WinOptions{});
    ASSERT_NE(g.window, nullptr);
    PenReset();
    // Loading normally sets the rotation to 0, so a surviving 12 shows that it stopped before
    // touching the pen. The second half repeats this with no window at all.
    Pen.rotation = 12;
    PenState before = Pen;
    PenLoadFromWindow(&g);
    EXPECT_TRUE(PenEquals(Pen, before));
    EXPECT_EQ(GraphicOfWindow(g.window), nullptr);
    WinDispose(g.window);
    g.window = nullptr;
    PenLoadFromWindow(&g);
    EXPECT_TRUE(PenEquals(Pen, before));
}
