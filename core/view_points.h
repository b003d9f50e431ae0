// Points between a view and its parent: the view's frame origin added or taken away. Kept apart from the system
// helpers so that only the code that works with views sees the platform's view type.
#pragma once

#include "core/geometry_types.h"

struct View;

// Parent to view coordinates and back, by the view's frame origin; unchanged for no view.
void ViewPointFromParent(const View* view, FloatPoint& p);
void ViewPointToParent(const View* view, FloatPoint& p);
