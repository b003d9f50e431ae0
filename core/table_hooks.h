// Calls from the project tables into the drawing record, the platform and the text helpers, gathered in one place.
#pragma once

#include <cstdint>

#include "core/short_string.h"

struct GraphicRecord;
struct PdfDoc;

void HookDisposeDrawing(GraphicRecord* drawing);
void HookReleasePreview(PdfDoc* document);
// A page record before `deleted`... fix the drawing record's page index after page record `deleted` went.
void HookDrawingPageDeleted(GraphicRecord* drawing, uint32_t deleted);
void Beep();
// Fills a number template ('#' places, unused ones removed).
void FillNumberTemplateText(ShortString& out, const char* templ, int32_t value);
