// Shift-constraints of a point dragged from an anchor: to 0, 45 or 90 degrees, or to the nearer axis.
#pragma once

#include "core/geometry_types.h"

// The point moves onto the horizontal, the vertical or a diagonal through the anchor: straight while one distance
// is more than twice the other, else diagonal at the larger distance.
void Constrain45(FloatPoint anchor, FloatPoint& point);
// The point moves onto the vertical through the anchor when it lies at least as far up or down as sideways, else
// onto the horizontal.
void ConstrainAxis(FloatPoint anchor, FloatPoint& point);
