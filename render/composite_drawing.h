// Drawers of the main items that carry text or are assembled from other drawings: text boxes, texts with dynamic
// fields, memos, logos, list tables, symbol label fields, rail objects and the symbol editor's rail and conductor
// marks. The renderer calls them with the pen loaded from the object's attribute items.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/short_string.h"
#include "platform/gfx.h"

// A counted text in the encoding in force, always offered to the translation.
void DrawCountedText(GfxContext* ctx, const FloatRect& frame, const uint8_t* bytes, int32_t length);
// A short string; offered to the translation only when flags has bit 2.
void DrawLabelText(GfxContext* ctx, const FloatRect& frame, const ShortString& text, int32_t flags);
void DrawTextFrame(GfxContext* ctx, const FloatRect& frame, float width);
void DrawLogoFrame(GfxContext* ctx, const FloatRect& frame, float width);
void DrawMemoBubble(GfxContext* ctx, const FloatRect& frame, int32_t side);
// Shrinks the frame to the stream's proportions when the stream is larger, and centres it; never enlarges.
void StreamFitFrame(FloatRect& frame, float streamWidth, float streamHeight);

// The list table's grid, titles and (on a project page) cells.
void ObjListDraw(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item);

// ---- Drawers of main items, named by the renderer's table of drawers ----
// A text box; a text with dynamic fields (kKindFeld); a symbol's label field (0xC1 to 0xCF); a memo (with memos
// shown); a logo; a rail object (kKindWork) with its drawing; the symbol editor's rail and conductor marks.
void DrawTextItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item);
void DrawFieldItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item);
void DrawSymFieldItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item);
void DrawMemoItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item);
void DrawLogoItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item);
void DrawWorkItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item);
void DrawRailItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item);
void DrawCondItem(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item);
