// Smoothing of quadratic paths.
#include "editing/path_smooth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

double Distance(FloatPoint a, FloatPoint b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// The two controls around an anchor lie on one line through it: their directions from it are opposite.
void ExpectStraightThrough(FloatPoint before, FloatPoint anchor, FloatPoint after, const char* what) {
    double ax = before.x - anchor.x, ay = before.y - anchor.y, bx = after.x - anchor.x, by = after.y - anchor.y;
    EXPECT_NEAR(ax * by - ay * bx, 0, 1e-3) << what;
    EXPECT_LT(ax * bx + ay * by, 0) << what;
}

} // namespace

TEST(PathSmooth, ControlsLieOnOneLineThroughEachAnchorAtHalfTheAnchorDistance) {
    // An open path of four anchors (zigzag) with its controls anywhere.
    std::vector<FloatPoint> p = {{0, 0}, {1, 1}, {10, 0}, {2, 2}, {10, 10}, {3, 3}, {0, 12}};
    std::vector<FloatPoint> anchors = {p[0], p[2], p[4], p[6]};
    PathSmooth(p.data(), int(p.size()));
    for (size_t k = 0; k < anchors.size(); ++k) {
        EXPECT_FLOAT_EQ(p[2 * k].x, anchors[k].x);
        EXPECT_FLOAT_EQ(p[2 * k].y, anchors[k].y);
    }
    // The first inner anchor's controls run parallel to the chord from the first to the third anchor.
    EXPECT_NEAR(p[3].x - p[1].x, p[3].y - p[1].y, 1e-4);
    EXPECT_NEAR(Distance(p[1], p[2]), Distance(p[0], p[2]) / 2, 1e-4);
    EXPECT_NEAR(Distance(p[3], p[2]), Distance(p[4], p[2]) / 2, 1e-4);
    ExpectStraightThrough(p[1], p[2], p[3], "first inner anchor");
    ExpectStraightThrough(p[3], p[4], p[5], "second inner anchor");
    EXPECT_NEAR(Distance(p[5], p[4]), Distance(p[6], p[4]) / 2, 1e-4);
}

TEST(PathSmooth, AClosedPathAlsoSetsTheControlBackToTheStart) {
    std::vector<FloatPoint> p = {{0, 0}, {0, 0}, {20, 0}, {0, 0}, {20, 20}, {0, 0}, {0, 20}, {0, 0}};
    PathSmooth(p.data(), int(p.size()));
    ExpectStraightThrough(p[5], p[6], p[7], "last anchor");
    EXPECT_NEAR(Distance(p[7], p[6]), Distance(p[0], p[6]) / 2, 1e-4);
    // Straight through the first inner anchor from a chord along the diagonal.
    EXPECT_NEAR(p[1].x, 20 - 10 / std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(p[1].y, -10 / std::sqrt(2.0), 1e-4);
}

TEST(PathSmooth, ShortPathsAndZeroDirectionsChangeNothing) {
    std::vector<FloatPoint> four = {{0, 0}, {1, 5}, {2, 0}, {3, 5}};
    std::vector<FloatPoint> copy = four;
    PathSmooth(four.data(), 4);
    for (size_t k = 0; k < four.size(); ++k)
        EXPECT_FLOAT_EQ(four[k].y, copy[k].y);
    // The third anchor on the first: no chord, so the first controls stay; the control before the third anchor
    // sits on it, so the control after it stays as well.
    std::vector<FloatPoint> loop = {{0, 0}, {7, 7}, {10, 0}, {0, 0}, {0, 0}, {8, 8}, {0, 10}};
    PathSmooth(loop.data(), int(loop.size()));
    EXPECT_FLOAT_EQ(loop[1].x, 7);
    EXPECT_FLOAT_EQ(loop[3].x, 0);
    EXPECT_FLOAT_EQ(loop[5].x, 8);
}
