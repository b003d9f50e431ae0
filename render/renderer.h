// The renderer: draws the objects of a drawing record into the current graphics context (RenderContext) — the
// screen pass with layer opacity and an update region, the output passes for printing, PDF and the clipboard, and
// the per-object walk that every pass and the editing tools' live feedback share.
#pragma once

#include <cstdint>
#include <span>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "platform/gfx.h"

// Drawers of the main items that other units draw: texts, pictures, symbols and their drawing streams, rails, list
// tables, field texts, memos, logos, label fields and the symbol editor's rail and conductor marks. A drawer is
// called with the pen as the object's attribute items have set it, the drawing record, its entry and the main item.
// The table is constant; shapes and group and symbol heads have no drawer here.
using ObjectItemDrawer = void (*)(GfxContext* ctx, GraphicRecord* g, ObjectEntry* entry, const uint8_t* item);

// Every draw entry below saves the pass state (pen, DrawMode, render context, point buffer) when it opens a pass and
// puts it back when it ends (RenderPassScope).
//
// The screen pass: every visible object whose bounds (grown by 4 view units) meet one of the region's rects (view
// coordinates), with layer opacity, then the rotate tool's marker and the marker cross.
void GraphicDraw(GraphicRecord* g, std::span<const GfxRect> region);
// One object: its items in stored order, attribute items loading the pen, main items drawn.
void GraphicDrawObject(GraphicRecord* g, ObjectEntry* entry);
// Every drawable, not deleted object of a shown layer, in index order.
void GraphicDrawAll(GraphicRecord* g);
// Every Selected object of a shown layer, with the members of the groups and symbols it opens.
void GraphicDrawSelected(GraphicRecord* g);
// Output passes; the caller has set up the page transform. False when an object's main item is of a kind no
// drawer knows: the output lacks it.
bool GraphicDrawForOutput(GraphicRecord* g);
bool GraphicDrawSelectionForOutput(GraphicRecord* g);
// Draws into the given context (the render context for the call): the selection when flags has 0x1, else everything.
void GraphicDrawObjects(GraphicRecord* g, GfxContext* ctx, uint32_t flags);
inline constexpr auto& GraphicDrawInContext = GraphicDrawObjects;
// The opacity of a layer's objects in the screen pass, also made the pen's opacity: 0 for hidden layers (and the
// others with hide-others), 0.4 for the others with dim-others, else 1.
float LayerDrawOpacity(GraphicRecord* g, int32_t layer);
