// Snapping of points placed or dragged with the mouse: view pixels to document units, the grid from the user
// origin, the clamp into the drawing frame, and the pull onto characteristic points of nearby objects with its
// marker.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/object_store.h"

// Drawing-mode bits that switch the snaps on.
constexpr uint32_t kModeGridSnap = 0x10;
constexpr uint32_t kModeObjectSnap = 0x8;

// Object-snap result codes: both coordinates, only x (onto a vertical rail), only y (onto a horizontal rail).
constexpr int32_t kSnapBoth = 3;
constexpr int32_t kSnapX = 1;
constexpr int32_t kSnapY = 2;

// The capture box around a point, in document units.
struct SnapBox {
    float left, top, right, bottom;
};

// A view-pixel point mapped linearly from the view rect onto the page rect.
void GraphicPixelToDoc(const GraphicRecord* g, FloatPoint& out, float x, float y);
// Grid snap from the user origin (DrawMode 0x10), clamp into the draw rect, then the object snap.
void GraphicSnapPoint(GraphicRecord* g, FloatPoint& p);
// Grid snap measured from the anchor (DrawMode 0x10), then the clamp.
void GraphicSnapDelta(GraphicRecord* g, FloatPoint anchor, FloatPoint& p);
// Clamps into the record's draw rect.
void GraphicClampToDraw(const GraphicRecord* g, FloatPoint& p);
// 1 when p lay strictly within the snap distance of (x, y) on both axes and was moved onto it.
int32_t SnapToClosePoint(const GraphicRecord* g, float x, float y, FloatPoint& p);

// The capture distance in document units: PrfSnap view pixels.
float GraphicSnapDistance(const GraphicRecord* g);
// Pulls p onto the nearest qualifying point of an unselected, unfollowing object; 1 when moved.
int32_t GraphicSnapToObjects(GraphicRecord* g, FloatPoint& p);
// Shifts the pointer p of a selection drag from the previous point a so that a point of the current object lands on
// an object point; 1 when one did.
int32_t GraphicSnapDragToObjects(GraphicRecord* g, FloatPoint a, FloatPoint& p);
// The first characteristic point of the entry strictly inside the box (left, top, right, bottom); the result code.
int32_t ObjSnapPoint(GraphicRecord* g, ObjectEntry* entry, const SnapBox& box, FloatPoint& found);

// The snap marker: set and redrawn, or removed.
void SnapMarkSet(GraphicRecord* g, float x, float y);
void GraphicClearSnapMark(GraphicRecord* g);
