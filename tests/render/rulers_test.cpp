/*
 * Checks ruler geometry, tick drawing and the corner handle that moves the zero point. A unit
 * record and a zoom give a step, the step gives a list of ticks, and the expected positions,
 * lengths and labels are compared with that list. Later tests go from the window's frame to strip
 * rectangles, cursor choice and pointer marks, then read drawn pixels back from a bitmap. The last
 * test feeds scripted mouse steps to the corner and follows one page's zero point from row to row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/graphic_window.h"
#include "core/page_format.h"
#include "platform/gfx.h"
#include "platform/image.h"
#include "render/rulers.h"

namespace {

UnitRecord Unit(float step, float stepUnits, uint16_t subdivisions) {
    UnitRecord u{};
    u.step = step;
    u.stepUnits = stepUnits;
    u.subdivisions = subdivisions;
    // The first byte counts the characters that follow, so it must change together with the name.
    u.name[0] = 2;
    u.name[1] = 'm';
    u.name[2] = 'm';
    return u;
}

// Sorting by position frees the comparisons from the order in which the ticks were generated.
std::vector<std::pair<double, std::string>> Majors(const std::vector<RulerTick>& ticks) {
    std::vector<std::pair<double, std::string>> out;
    for (const RulerTick& t : ticks)
        if (t.length == 15) out.push_back({t.position, t.label});
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Rulers, MajorSpacingAndLabelsFollowTheZoom) {
    // Ten units of value take 40 units of length at zoom 100. At 50 they would shrink to 20, so
    // the value doubles to 20 and the spacing stays 40; at 200 the spacing grows to 80 instead.
    UnitRecord mm = Unit(10, 40, 10);
    struct Case {
        float zoom;
        double spacing, value;
    } const cases[] = {{100, 40, 10}, {50, 40, 20}, {25, 40, 40}, {200, 80, 10}};
    for (const Case& c : cases) {
        RulerStep s = RulerStepFor(&mm, c.zoom);
        EXPECT_DOUBLE_EQ(s.spacing, c.spacing) << c.zoom;
        EXPECT_DOUBLE_EQ(s.value, c.value) << c.zoom;
    }
    // A missing unit yields spacing 0, which the tick builder must turn into an empty list.
    EXPECT_EQ(RulerStepFor(nullptr, 100).spacing, 0);
    EXPECT_TRUE(RulerTicks(100, 0, 500, 0, 500, RulerStepFor(nullptr, 100)).empty());

    // Zero at 100 on a strip from 0 to 300 over a page from 20 to 260.
    auto majors = Majors(RulerTicks(100, 0, 300, 20, 260, RulerStepFor(&mm, 50)));
    // Labels count distance from zero without a sign: position 20 lies 80 before zero, two steps
    // of 20, hence " 40". Ticks exactly on both page edges are kept.
    std::vector<std::pair<double, std::string>> expected = {{20, " 40"},  {60, " 20"},  {100, " 0"}, {140, " 20"},
                                                            {180, " 40"}, {220, " 60"}, {260, " 80"}};
    EXPECT_EQ(majors, expected);
}

TEST(Rulers, TickLengthsAndTheirEnd) {
    // Eight subdivisions of 40 put a tick every 5 units. The halfway ones, such as 20 and 60, have
    // length 6, the remaining minor ones 4.
    UnitRecord pt = Unit(40, 40, 8);
    RulerStep step = RulerStepFor(&pt, 100);
    std::vector<RulerTick> ticks = RulerTicks(0, 0, 1000, 0, 100, step);
    std::sort(ticks.begin(), ticks.end(),
              [](const RulerTick& a, const RulerTick& b) { return a.position < b.position; });
    struct Case {
        double position, length;
    } const cases[] = {{0, 15}, {5, 4}, {15, 4}, {20, 6}, {35, 4}, {40, 15}, {60, 6}, {80, 15}, {95, 4}, {100, 6}};
    for (const Case& c : cases) {
        auto it =
            std::find_if(ticks.begin(), ticks.end(), [&](const RulerTick& t) { return t.position == c.position; });
        ASSERT_NE(it, ticks.end()) << c.position;
        EXPECT_EQ(it->length, c.length) << c.position;
    }
    // One unit beyond the page's right edge at most, however long the strip is.
    EXPECT_LE(ticks.back().position, 101);
    EXPECT_GE(ticks.front().position, 0);
}

TEST(Rulers, StripsCornerAndMarks) {
    // The strips end one unit short of the frame: 14 + 15 = 29 against a top of 30. The horizontal
    // one is 15 longer than the frame is wide.
    GfxRect frame{20, 30, 200, 100};
    struct RectCase {
        GfxRect got, want;
    } const rects[] = {{RulerHorizontalRect(frame), {20, 14, 215, 15}},
                       {RulerVerticalRect(frame), {4, 30, 15, 100}},
                       {RulerCornerRect(frame), {4, 14, 15, 15}}};
    for (const RectCase& r : rects) {
        EXPECT_EQ(r.got.x, r.want.x);
        EXPECT_EQ(r.got.y, r.want.y);
        EXPECT_EQ(r.got.w, r.want.w);
        EXPECT_EQ(r.got.h, r.want.h);
    }
    // Each later row breaks one condition of the first. The corner spans x 4 to 19 with the right
    // edge excluded, so 19 already misses.
    struct CursorCase {
        int32_t kind;
        bool record, shown;
        double x, y;
        int32_t cursor;
    } const cursors[] = {{kWindowSchematic, true, true, 10, 20, 32},
                         {kWindowSchematic, true, true, 19, 20, 0},
                         {kWindowSymbolEditor, true, true, 10, 20, 0},
                         {kWindowSchematic, false, true, 10, 20, 0},
                         {kWindowSchematic, true, false, 10, 20, 0}};
    for (const CursorCase& c : cursors)
        EXPECT_EQ(RulerCornerCursor(c.kind, c.record, c.shown, frame, c.x, c.y), c.cursor);

    GraphicWindowRecord w{};
    // The result tells whether the mark moved, so repeating the same point must give false. The
    // mark is stored with the frame's origin added: 20 + 5 and 30 + 6.
    EXPECT_TRUE(RulerTrackPoint(&w, frame, 5, 6));
    EXPECT_FALSE(RulerTrackPoint(&w, frame, 5, 6));
    EXPECT_FLOAT_EQ(w.rulerMark.x, 25);
    EXPECT_FLOAT_EQ(w.rulerMark.y, 36);
    RulerShiftMark(&w, -5, 4);
    EXPECT_FLOAT_EQ(w.rulerMark.x, 20);
    EXPECT_FLOAT_EQ(w.rulerMark.y, 40);
}

TEST(Rulers, DrawingFillsTheStripsAndTicksStandOnTheEdge) {
    GfxContext* ctx = GfxViewBitmapContextCreate(260, 160);
    UnitRecord mm = Unit(10, 40, 10);
    RulerView v;
    v.frame = {20, 30, 200, 100};
    v.view = {0, 0, 200, 100};
    v.page = {0, 0, 200, 100};
    v.zero = {0, 0};
    v.unit = &mm;
    v.state = 1;
    RulerDrawStrips(ctx, v, 3);
    RulerDrawCorner(ctx, v);
    GfxContextFlush(ctx);
    // Background grey 0.93 in the strip; a major tick (grey 0.5) at the zero point and at 40 units.
    GfxRGBA8 background = GfxBitmapContextGetPixel(ctx, 30, 16);
    // Ticks come every 4 units from x 20, so 30 falls between those at 28 and 32.
    EXPECT_NEAR(background.r, 237, 3);
    EXPECT_LT(GfxBitmapContextGetPixel(ctx, 60, 26).r, 200);
    // Same height as the major tick but between the minor ones at 68 and 72, so the background
    // must show.
    EXPECT_NEAR(GfxBitmapContextGetPixel(ctx, 70, 26).r, 237, 3);
    GfxContextRelease(ctx);
}

} // namespace

#include "core/graphic_record.h"
#include "platform/win.h"

namespace {

TEST(Rulers, CornerClicksMoveTheZeroPoint) {
    GraphicRecord* g = GraphicCreatePage(1, 0);
    g->draw = {0, 0, 1000, 800};
    g->view = {};
    g->null = {100, 100};
    UnitRecord mm = Unit(10, 40, 10); // snap step 2 x 40 / 10 = 8
    UnitRecord* own = g->unitRecord;  // given back before the record is disposed
    g->unitRecord = &mm;
    GraphicWindowRecord w{};
    w.head.kindWord = kWindowSchematic;
    w.graphic = g;
    // Large enough that a release at x 1500 is still inside the view, leaving the drawing area as
    // the limit that clamps it.
    GfxRect frame{20, 30, 2000, 2000};
    auto up = [](double x, double y) { return WinTrackStep{WinTrackMouseUp, {x, y}, 0}; };
    struct Case {
        const char* name;
        bool shown;
        double x, y;
        std::vector<WinTrackStep> steps;
        bool handled;
        FloatPoint zero;
    } const cases[] = {
        {"outside the corner", true, 100, 100, {}, false, {100, 100}},
        {"rulers hidden", false, 10, 20, {}, false, {100, 100}},
        {"snapped in whole steps of 8", true, 10, 20, {up(131, 97)}, true, {132, 100}},
        // Clamped to the drawing area (x 1000), then moved by whole steps: 868 / 8 rounds to 109 steps.
        {"clamped, then snapped", true, 10, 20, {up(1500, 96)}, true, {1004, 92}},
        {"released outside the view: unchanged",
         true,
         10,
         20,
         {WinTrackStep{WinTrackMouseDragged, {300, 300}, 0}, up(-5, 40)},
         true,
         {1004, 92}},
    };
    // The zero point carries over between rows, so their order matters. From 100, a release at 131
    // is 31 / 8, rounded to 4 steps: 132. The next row starts there, and y moves from 100 to 92
    // because half a step rounds away from zero. Snapping comes after clamping, so x may end past
    // the area's edge.
    for (const Case& c : cases) {
        // The script must be in place before the click, which runs the tracking to its end.
        WinScriptTracking(c.steps);
        EXPECT_EQ(RulerMouseDown(&w, c.shown, frame, c.x, c.y, 1), c.handled) << c.name;
        EXPECT_FLOAT_EQ(g->null.x, c.zero.x) << c.name;
        EXPECT_FLOAT_EQ(g->null.y, c.zero.y) << c.name;
        // Leftover steps would mean that tracking stopped before the release.
        EXPECT_EQ(WinScriptedTrackingLeft(), 0u) << c.name;
    }
    g->unitRecord = own;
    GraphicDispose(g);
}

} // namespace
