// Calls from the project tables into the drawing records, the text tables and the system, gathered in one place.
#pragma once

#include <cstdint>

#include "core/short_string.h"
#include "core/system_helpers.h" // Beep

struct GraphicRecord;

// The drawing record of a page whose record index moved down after record `deleted` went.
void HookDrawingPageDeleted(GraphicRecord* drawing, uint32_t deleted);
// A number template ('#' places; unused places are removed) filled with the value.
void FillNumberTemplateText(ShortString& out, const char* templ, int32_t value);
