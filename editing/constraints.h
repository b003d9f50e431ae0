// Shift-constraints of a point dragged from an anchor: to 0, 45 or 90 degrees, or to the nearer axis.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"

// The point moves onto the horizontal, the vertical or a diagonal through the anchor: straight while one distance
// is more than twice the other, else diagonal at the larger distance.
void Constrain45(FloatPoint anchor, FloatPoint& point);
// The point moves onto the vertical through the anchor when it lies at least as far up or down as sideways, else
// onto the horizontal.
void ConstrainAxis(FloatPoint anchor, FloatPoint& point);
// The point moves so that the box from the anchor to it becomes a square of the smaller distance.
void ConstrainSquare(FloatPoint anchor, FloatPoint& point);
// With Command held (commandDown), axis 2 keeps the anchor's y and axis 1 its x; otherwise the point stays.
void ConstrainCommandAxis(FloatPoint anchor, FloatPoint& point, int32_t axis, bool commandDown);
