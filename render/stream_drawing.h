// Drawing-stream rendering: a drawing stream drawn scaled into a rectangle of the current graphics context, with
// the shape drawers of page objects, for placed symbols, pictures of embedded drawings, logos and previews.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/data_buffer.h"
#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/status.h"
#include "platform/gfx.h"

// Draws the stream (size bytes) so that its bounds fill the frame, turned by the rotation about the frame's origin;
// colour 0 in the stream stands for the default colour. Component items are drawn as rail and conductor marks in
// the pen's fill colour only when components is set (symbol previews); otherwise they are stepped over.
// The context's transform is not restored (callers save and restore the graphics state). A damaged stream draws
// the items before the damage and gives kStatusStreamDamaged; a stream with empty bounds draws nothing.
[[nodiscard]] OSStatusCode StreamDraw(GfxContext* ctx, const uint8_t* stream, size_t size, const FloatRect& frame,
                                      float rotation, uint32_t defaultColor, bool components);
// The same inside a save and restore of the graphics state, default colour 0, no components (a logo's drawing).
[[nodiscard]] OSStatusCode StreamDrawData(GfxContext* ctx, const uint8_t* stream, size_t size, const FloatRect& frame,
                                          float rotation);
// The 'xStm' extension that the item (objSymb, objWork or objPict) names, drawn into the item's frame with the pen's
// rotation; nothing without an extension store or data.
void GraphicDrawExtStream(GfxContext* ctx, GraphicRecord* g, const uint8_t* item, uint32_t defaultColor);
