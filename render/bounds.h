// Bounding boxes of page elements: the 16-bit entry bounds the renderer culls with, the float visual bounds of
// everything drawn, the geometric box of the defining points, normalising an element after an edit and the frames
// of placed symbols around their label fields. Every walk loads the pen from the element's attribute items.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/object_store.h"

// Float bounds.
void BoundsUnion(FloatBounds& a, const FloatBounds& b);
// b grows by half the width on every side (b is changed), then a grows to hold it.
void BoundsUnionGrown(FloatBounds& a, FloatBounds& b, float width);
// Bounds of the on-curve points 0, 2, 4, ... of a quadratic path.
void BoundsOfPathPoints(FloatBounds& out, const FloatPoint* points, int32_t n);
inline constexpr auto& PathBounds = BoundsOfPathPoints;

// Visual bounds: everything drawn, line widths included, arrowheads not.
void ObjVisualBounds(GraphicRecord* g, ObjectEntry* entry, FloatBounds& b);
void GraphicVisualBoundsSelected(GraphicRecord* g, FloatBounds& out);
void GraphicVisualBoundsAll(GraphicRecord* g, FloatBounds& out);
// The visual bounds of the selection (flags bit 0) or of all elements as whole numbers.
void GraphicGetFrame(GraphicRecord* g, FloatRect& out, uint32_t flags);

// Geometric box: the defining points only.
void ObjGeometricBounds(GraphicRecord* g, ObjectEntry* entry, FloatBounds& b);
void GraphicGetSelectionBox(GraphicRecord* g, FloatBounds& out);

// Entry bounds, rounded outward to whole units.
void EntrySetBounds(ObjectEntry* entry, const FloatBounds& b);
void EntrySetPointBounds(ObjectEntry* entry, const uint8_t* item, float r);
void EntrySetRectBounds(ObjectEntry* entry, const uint8_t* item, float grow);
void EntryUnionRotatedRect(ObjectEntry* entry, const uint8_t* item);
// A line item's bounds with half width h, with room for its arrowheads and dimension text.
void ObjBoundsLine(ObjectEntry* entry, const uint8_t* lineItem, float halfWidth);
void ObjUpdateBounds(GraphicRecord* g, ObjectEntry* entry);
// ObjUpdateBounds for each of n entries lying one after the other, in order; for passes over many objects. The pen is
// left as the last of them leaves it. Returns how many of them were plain blocks (BlockIsPlain: a line, rectangle or
// oval, or a text laid out as stored) taken without walking their items.
int32_t ObjUpdateBoundsOfEntries(GraphicRecord* g, ObjectEntry* entries, int32_t n);
// Bounds of every selected element on an editable layer and of the members of selected groups and symbols;
// selCount counts the selected top-level elements.
void GraphicUpdateSelectedBounds(GraphicRecord* g);
void GraphicUpdateSelectedBoundsAll(GraphicRecord* g);

// Normalising after an edit: negative sizes, text and field frames, table sizes, circle flags.
void ObjNormalize(GraphicRecord* g, ObjectEntry* entry);
void GraphicNormalizeSelection(GraphicRecord* g);
void ObjLayoutText(GraphicRecord* g, int32_t entryNumber);
inline constexpr auto& ObjRelayoutText = ObjLayoutText;

// Symbol frames: the head's rect around the symbol element and its label fields, in the symbol's own frame.
// SymbolUpdateFrame returns -1 when the symbol has a frame, else 0.
int32_t SymbolUpdateFrame(GraphicRecord* g, ObjectEntry* head);
void SymbolUpdateFrameOf(GraphicRecord* g, ObjectEntry* member);
void GraphicUpdateSymbolFrames(GraphicRecord* g);
inline constexpr auto& GraphicUpdateSelectedSymbolFrames = GraphicUpdateSymbolFrames;
// The symbol's label fields measured again (SymbolRefreshFieldFrames), then the symbol's frame.
void SymbolRefreshFields(GraphicRecord* g, ObjectEntry* head);
// Every live label field of the symbol takes the frame of its text; the members' bounds follow.
void SymbolRefreshFieldFrames(GraphicRecord* g, ObjectEntry* head);
