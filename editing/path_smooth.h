// Smoothing of quadratic paths: anchors at even indices stay, the control points between them are placed so that
// the path runs through every inner anchor without a corner.
#pragma once

#include "core/geometry_types.h"

// Sets the control points of points[0 .. n-1] (n at least 5; fewer change nothing). An even n is a closed path
// whose last point controls the segment back to the first anchor.
void PathSmooth(FloatPoint* points, int n);
