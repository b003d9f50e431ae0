// Calls from the project tables into the drawing records, the text tables and the system.
#include "core/table_hooks.h"

#include <cstring>

#include "core/graphic_record.h"
#include "core/number_text.h"
#include "core/symbol_id.h"

void HookDrawingPageDeleted(GraphicRecord* drawing, uint32_t deleted) {
    if (drawing && drawing->owner > int32_t(deleted)) drawing->owner--;
}

void FillNumberTemplateText(ShortString& out, const char* templ, int32_t value) {
    out = ShortStringFrom(templ);
    FillNumberTemplate(out, value < 0 ? 0 : value);
}
