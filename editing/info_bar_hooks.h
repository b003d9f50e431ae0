// The info bar of a page view (position, size and angle of the selection), refreshed by every change of the
// selection or of an object's geometry. The info fields (editing/info_fields) compute and show the values.
#pragma once

#include "core/graphic_record.h"

// Recomputes the info fields from the selection and redraws them when the record's window shows its info bar.
void GraphicRefreshInfo(GraphicRecord* g);
// The same while a new object is shaped by its handle: a point list shows the segment being drawn.
void GraphicRefreshDragInfo(GraphicRecord* g);
