// Lengths and angles as the dimension texts of lines and arcs show them.
#pragma once

#include "core/graphic_record.h"
#include "core/short_string.h"

// The length in the record's display unit: the unit record's template filled with length x factor, rounded, and
// the unit's decimals; '-' before a negative value, trailing zeros and a bare point dropped, no unit name. Empty
// without a unit record.
void GraphicFormatLength(const GraphicRecord* g, ShortString& out, float length);
// The angle with at most two decimals followed by a degree sign (90 degrees read "90°", 45.5 degrees "45.5°").
void FormatAngle(ShortString& out, float degrees);
