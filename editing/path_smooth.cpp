// Smoothing of quadratic paths.
#include "editing/path_smooth.h"

#include <cmath>

namespace {

struct Vec {
    double x, y;
};

Vec Sub(FloatPoint a, FloatPoint b) {
    return {double(a.x) - b.x, double(a.y) - b.y};
}

double Length(Vec v) {
    return std::hypot(v.x, v.y);
}

// The control point at `reach` from the anchor along the direction; false (nothing set) for a zero direction.
bool PlaceControl(FloatPoint& control, FloatPoint anchor, Vec direction, double reach) {
    double length = Length(direction);
    if (length == 0) return false;
    control.x = float(anchor.x + direction.x / length * reach);
    control.y = float(anchor.y + direction.y / length * reach);
    return true;
}

} // namespace

void PathSmooth(FloatPoint* points, int n) {
    if (!points || n < 5) return;
    FloatPoint* p = points;
    // The first inner anchor: both its controls lie on the line parallel to the chord from P0 to P4, each half
    // the distance to the neighbouring anchor away.
    Vec chord = Sub(p[4], p[0]);
    if (Length(chord) > 0) {
        PlaceControl(p[1], p[2], {-chord.x, -chord.y}, Length(Sub(p[2], p[0])) / 2);
        PlaceControl(p[3], p[2], chord, Length(Sub(p[4], p[2])) / 2);
    }
    // Every further anchor with a next anchor continues the line from the control before it.
    for (int k = 4; k + 2 < n; k += 2)
        PlaceControl(p[k + 1], p[k], Sub(p[k], p[k - 1]), Length(Sub(p[k + 2], p[k])) / 2);
    // A closed path: the control of the segment from the last anchor back to the first.
    if (n % 2 == 0) PlaceControl(p[n - 1], p[n - 2], Sub(p[n - 2], p[n - 3]), Length(Sub(p[0], p[n - 2])) / 2);
}
