// Shift-constraints of dragged points.
#include "editing/constraints.h"

#include <cmath>

namespace {

// Whole-unit distances along each axis and the directions from the anchor (+1 when equal).
struct Offsets {
    float dx, dy, sx, sy;
};

// Fractions are cut off, so a drag of 9.8 units counts as 9.
Offsets OffsetsOf(FloatPoint a, FloatPoint p) {
    return {std::trunc(std::fabs(p.x - a.x)), std::trunc(std::fabs(p.y - a.y)), p.x < a.x ? -1.0f : 1.0f,
            p.y < a.y ? -1.0f : 1.0f};
}

} // namespace

void Constrain45(FloatPoint anchor, FloatPoint& point) {
    Offsets o = OffsetsOf(anchor, point);
    if (o.dx <= o.dy) {
        // With dx 20 and dy 30, 30 <= 40 holds and x goes 30 units out, onto the diagonal; with dx
        // 10 the test fails and x returns to the anchor's, the vertical.
        point.x = o.dy <= 2 * o.dx ? anchor.x + o.sx * o.dy : anchor.x;
    } else {
        point.y = o.dx <= 2 * o.dy ? anchor.y + o.sy * o.dx : anchor.y;
    }
}

void ConstrainAxis(FloatPoint anchor, FloatPoint& point) {
    Offsets o = OffsetsOf(anchor, point);
    if (o.dx <= o.dy)
        point.x = anchor.x;
    else
        point.y = anchor.y;
}

void ConstrainSquare(FloatPoint anchor, FloatPoint& point) {
    Offsets o = OffsetsOf(anchor, point);
    // A dx of 50 and a dy of 30 pull x in to 30 units; sx keeps the point on its own side of the
    // anchor.
    if (o.dx > o.dy)
        point.x = anchor.x + o.sx * o.dy;
    else
        point.y = anchor.y + o.sy * o.dx;
}

void ConstrainCommandAxis(FloatPoint anchor, FloatPoint& point, int32_t axis, bool commandDown) {
    if (!commandDown) return;
    if (axis == 2)
        point.y = anchor.y;
    else if (axis == 1)
        point.x = anchor.x;
}
