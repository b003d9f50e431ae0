// The info bar of a page view (position, size and angle of the selection). Not in place yet: refreshing it does
// nothing until the tools fill it in.
#pragma once

#include "core/graphic_record.h"

// Recomputes the info fields from the selection and redraws them when the record's window shows its info bar.
void GraphicRefreshInfo(GraphicRecord* g);
