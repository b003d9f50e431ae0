// Line-height and baseline rules of text objects.
#include "core/text_metrics.h"

#include "core/pen_state.h"
#include "support/overrides.h"

#include <gtest/gtest.h>

// The expected widths follow count * size * 0.65 + 2.5 for font 21, with 0.55 in place of 0.65 for
// the narrow font, brought to the nearest multiple of 5.
TEST(TextMetrics, LabelWidthsRoundToFiveUnitsPerFont) {
    struct Case {
        int32_t font;
        float size;
        int32_t count;
        float width;
        const char* what;
    } cases[] = {
        {21, 10, 1, 10, "6.5 + 2.5 = 9, 1.8 rounds to 2"},
        {21, 12, 1, 10, "7.8 + 2.5 = 10.3, 2.06 rounds to 2"},
        {21, 12, 2, 20, "15.6 + 2.5 = 18.1, 3.62 rounds to 4"},
        {-25408, 12, 2, 15, "narrow font: 13.2 + 2.5 = 15.7, 3.14 rounds to 3"},
        {21, 10, 0, 0, "no characters: 2.5 / 5 rounds to even 0"},
        {21, 20, 3, 40, "39 + 2.5 = 41.5, 8.3 rounds to 8"},
    };
    Override<PenState> pen(Pen);
    for (const Case& c : cases) {
        Pen.font = c.font;
        EXPECT_FLOAT_EQ(TextLineHeight(c.size, c.count), c.width) << c.what;
    }
}

// At height 20 the offset is (20 + 9) / 2 = 14.5, half the height plus half the ascent. Heights up
// to the font size give the plain ascent of 9. A negative height mirrors the result, and height 0
// counts as positive.
TEST(TextMetrics, BaselineOffsetsForLineHeights) {
    struct Case {
        float size, height, offset;
    } cases[] = {{12, 20, 14.5f}, {12, 10, 9},   {12, -20, -14.5f}, {12, -10, -9},
                 {12, 12, 9},     {12, -12, -9}, {12, 0, 9}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TextBaselineOffset(c.size, c.height), c.offset) << c.size << " / " << c.height;
    EXPECT_FLOAT_EQ(TextAscent(12), 9);
    EXPECT_FLOAT_EQ(TextScale256(10, 384), 15);
}

TEST(TextMetrics, LinesBoxCentresTheLinesOnTheOldHeight) {
    FloatRect r{5, 100, 50, 40};
    // Two lines of 12 shrink the box from 40 to 24. Half of the 16 units lost moves y down by 8,
    // and one more unit is added.
    EXPECT_FLOAT_EQ(TextLinesBox(r, 10, 2), 12);
    EXPECT_FLOAT_EQ(r.h, 24);
    EXPECT_FLOAT_EQ(r.y, 100 + 8 + 1);
    EXPECT_FLOAT_EQ(r.x, 5);
    FloatRect z{0, 0, 10, 10};
    EXPECT_FLOAT_EQ(TextLinesBox(z, 8, 0), 10) << "no line count still gives one line, not a division by zero";
}
