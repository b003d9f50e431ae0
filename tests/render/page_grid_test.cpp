// The page grid: line positions with their skip count, the grid colours, the canvas grid thinning out, and the
// zone labels around a page's frame.
#include "render/page_grid.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/image.h"

namespace {

// The lines as the page view draws them: one pixel wide on pixel centres, the rows that get ink read back.
TEST(PageGrid, LinesRunBothWaysFromTheOriginLeavingOutEverySkipthButTheOrigin) {
    struct Case {
        const char* what;
        double origin, step, low, high;
        int32_t skip;
        std::vector<int> rows;
    } cases[] = {
        {"a zone 160 wide divided by 40: every fourth minor line lies under a major line",
         100,
         40,
         0,
         390,
         4,
         {20, 60, 100, 140, 180, 220, 300, 340, 380}},
        {"rounded positions, halves to even", 100, 12.5, 100, 140, 100, {100, 112, 125, 138}},
        {"walking up, a line on the clip's bottom edge is drawn", 100, 10, 80, 120, 100, {80, 90, 100, 110, 120}},
        {"skip 1: the origin line alone", 100, 10, 0, 200, 1, {100}},
        {"skip 0: no line", 100, 10, 0, 200, 0, {}},
        {"an empty span", 150, 10, 150, 150, 2, {}},
        {"no step", 100, 0, 0, 200, 1, {}},
    };
    for (const Case& c : cases) {
        GfxContext* ctx = GfxViewBitmapContextCreate(20, 400);
        ASSERT_NE(ctx, nullptr);
        GfxTranslateCTM(ctx, 0.5, 0.5);
        GfxSetGrayStrokeColor(ctx, 0, 1);
        GfxSetLineWidth(ctx, 1);
        GridDrawHLines(ctx, c.origin, c.step, GfxRect{0, c.low, 20, c.high - c.low}, c.skip);
        GfxContextFlush(ctx);
        std::vector<int> rows;
        for (int y = 0; y < 400; ++y)
            if (GfxBitmapContextGetPixel(ctx, 10, y).a > 128) rows.push_back(y);
        EXPECT_EQ(rows, c.rows) << c.what;
        GfxContextRelease(ctx);
    }
}

TEST(PageGrid, ZeroComponentsTakeTheLevelAndInversionComplements) {
    struct Case {
        uint32_t rgb;
        double level;
        bool inverted;
        GfxColor expected;
    } cases[] = {
        {0x00FFFF, 0.78125, false, {0.78125, 1, 1, 1}},    // minor lines of a cyan grid
        {0x00FFFF, 0.5625, false, {0.5625, 1, 1, 1}},      // its major lines
        {0xFF0000, 0.5625, false, {1, 0.5625, 0.5625, 1}}, // the origin cross of the cyan grid (complement)
        {0x00FFFF, 0.78125, true, {0.21875, 0, 0, 1}},     // inverted draw mode
        {0x808080, 0.5, false, {128 / 255.0, 128 / 255.0, 128 / 255.0, 1}},
    };
    for (const Case& c : cases) {
        GfxColor got = GridStrokeColor(c.rgb, c.level, c.inverted);
        EXPECT_DOUBLE_EQ(got.r, c.expected.r) << std::hex << c.rgb;
        EXPECT_DOUBLE_EQ(got.g, c.expected.g) << std::hex << c.rgb;
        EXPECT_DOUBLE_EQ(got.b, c.expected.b) << std::hex << c.rgb;
        EXPECT_EQ(got.a, 1);
    }
}

TEST(PageGrid, CanvasGridThinsOutAtSmallMajorSteps) {
    struct Case {
        double major;
        int32_t subdivisions, n;
    } cases[] = {
        {70, 10, 10}, {100, 10, 10}, {35, 10, 5}, {69, 10, 5},
        {14, 10, 2},  {13.9, 10, 1}, {10, 10, 1}, // a 40-unit step at 25 %
        {7, 8, 1},    {56, 8, 8},    {28, 8, 4},  {8, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridCanvasDivisions(c.major, c.subdivisions), c.n) << c.major << " with " << c.subdivisions;
}

TEST(PageGrid, SmallFramesOfA4AndA3GetRowLettersOnly) {
    struct Case {
        int16_t format;
        float bottom;
        bool letters;
    } cases[] = {
        {0, 1000, true}, {0, 1052.4f, true}, {0, 1052.5f, false}, {9, 1000, true},   {8, 744, true},
        {8, 745, false}, {2, 1000, false},   {1, 500, false},     {0x10, 500, true},
    };
    for (const Case& c : cases) {
        FloatRect frame{40, 20, 700, c.bottom - 20};
        EXPECT_EQ(GridUsesRowLetters(c.format, frame), c.letters) << c.format << " bottom " << c.bottom;
    }
}

TEST(PageGrid, RowLettersStandAtEveryMinorRowLineFromTheFramesTop) {
    GfxRect frame{40, 20, 700, 1000};
    // First row line at 60, minor step 40: the first line below the frame's top edge - 1 is 20 itself.
    std::vector<GridLabel> all = GridRowLetters(GfxRect{0, 0, 800, 1100}, frame, 60, 40, 1);
    ASSERT_EQ(all.size(), 26u);
    EXPECT_EQ(all[0].text, "A");
    EXPECT_EQ(all[0].x, 40 - 14);
    EXPECT_EQ(all[0].y, 20 + 4);
    EXPECT_EQ(all[25].text, "Z");
    // A clip lower down: letters keep counting the lines above it, and run on into digits after 'Z'.
    GfxRect longFrame{40, 20, 700, 1200};
    std::vector<GridLabel> part = GridRowLetters(GfxRect{0, 1000, 800, 200}, longFrame, 60, 40, 2);
    ASSERT_FALSE(part.empty());
    EXPECT_EQ(part.front().text, "Z") << "the 26th line, at 1020, is the first within 5 x z of the clip";
    EXPECT_EQ(part.back().text, "3");
    EXPECT_EQ(part.size(), 5u);
}

TEST(PageGrid, ZoneLabelsNumberColumnsAndLetterRowsOnAllFourSides) {
    GfxRect frame{40, 20, 720, 480};
    std::vector<GridLabel> labels = GridZoneLabels(GfxRect{0, 0, 900, 600}, frame, 40, 20, 120, 120, 1);
    std::vector<std::string> top, left;
    for (const GridLabel& l : labels) {
        if (l.y == frame.y - 10) top.push_back(l.text);
        if (l.x == frame.x - 28) left.push_back(l.text);
    }
    EXPECT_EQ(top, (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(left, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(labels.size(), 2u * (6 + 4));
    // Clipped to the right half: the characters keep their columns.
    labels = GridZoneLabels(GfxRect{450, 0, 450, 0}, frame, 40, 20, 120, 120, 1);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().text, "3");
    EXPECT_EQ(labels.front().x, 40 + 120 * 3.5 - 7);

    // A wide frame of twelve columns: the columns past 9 show their numbers, centred like the single digits.
    GfxRect wide{40, 20, 1440, 480};
    top.clear();
    std::vector<double> xs;
    for (const GridLabel& l : GridZoneLabels(GfxRect{0, 0, 1600, 600}, wide, 40, 20, 120, 120, 2)) {
        if (l.y != wide.y - 20) continue;
        top.push_back(l.text);
        xs.push_back(l.x);
    }
    ASSERT_EQ(top.size(), 12u);
    EXPECT_EQ(top[9], "9");
    EXPECT_EQ(top[10], "10");
    EXPECT_EQ(top[11], "11");
    EXPECT_EQ(xs[9], 40 + 120 * 9.5 - 14);
    EXPECT_EQ(xs[10], 40 + 120 * 10.5 - 28);
}

} // namespace
