// Shift-constraints of dragged points.
#include "editing/constraints.h"

#include <gtest/gtest.h>

// Checks the two functions that pull a dragged point onto a line through an anchor: one to
// horizontal, vertical or diagonal, the other to an axis alone. Tables of points and expected
// results drive both tests. Each pass hands over a copy, because the functions change the point in
// place.
TEST(Constraints, FortyFiveDegreesSwitchAtARatioOfTwoAndTakeTheLargerDistance) {
    const FloatPoint a{100, 200};
    struct Case {
        const char* what;
        FloatPoint p, constrained;
    } cases[] = {
        {"steep: vertical", {103, 230}, {100, 230}},
        {"exactly twice as high: diagonal", {110, 220}, {120, 220}},
        {"up and left: diagonal keeps the signs", {88, 185}, {85, 185}},
        {"flat: horizontal", {150, 210}, {150, 200}},
        {"exactly twice as wide: diagonal", {80, 210}, {80, 220}},
        {"just over twice as wide: horizontal", {79, 190}, {79, 200}},
        {"distances are whole units", {100.6f, 200.9f}, {100, 200.9f}},
        {"on the anchor", {100, 200}, {100, 200}},
    };
    for (const Case& c : cases) {
        FloatPoint p = c.p;
        Constrain45(a, p);
        EXPECT_FLOAT_EQ(p.x, c.constrained.x) << c.what;
        EXPECT_FLOAT_EQ(p.y, c.constrained.y) << c.what;
    }
}

TEST(Constraints, AxisTakesTheNearerAxisAndVerticalOnATie) {
    const FloatPoint a{0, 0};
    // The last pair shows the tie is judged on whole units: 7.9 and 7.2 both count as 7, so x
    // drops to 0 and y keeps 7.2.
    struct Case {
        FloatPoint p, constrained;
    } cases[] = {{{5, -9}, {0, -9}}, {{-9, 5}, {-9, 0}}, {{7, 7}, {0, 7}}, {{7.9f, 7.2f}, {0, 7.2f}}};
    for (const Case& c : cases) {
        FloatPoint p = c.p;
        ConstrainAxis(a, p);
        EXPECT_FLOAT_EQ(p.x, c.constrained.x);
        EXPECT_FLOAT_EQ(p.y, c.constrained.y);
    }
}
