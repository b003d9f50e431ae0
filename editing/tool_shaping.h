// Shaping a new object while its tool follows the pointer: which part of the object the snapped pointer moves, by
// a creation code per tool, and the parallel lines of the multiple-line tool shaped together.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"

// Creation codes.
constexpr int32_t kShapeOrigin = 3;
constexpr int32_t kShapeText = 1;
constexpr int32_t kShapeLine = 5;
constexpr int32_t kShapeCurve = 6;
constexpr int32_t kShapePath = 7;
constexpr int32_t kShapeRoundPoly = 8;
constexpr int32_t kShapeBox = 9;
constexpr int32_t kShapeOval = 11;
constexpr int32_t kShapeQuarterArc = 12;
constexpr int32_t kShapePoly = 13;
constexpr int32_t kShapeFilledPath = 14;
constexpr int32_t kShapeForm = 15;
constexpr int32_t kShapeArcCircle = 30;
constexpr int32_t kShapeArcSweep = 31;

// Reshapes the current object (selIndex) for the pointer p, redraws its old and new area, recomputes its bounds and
// shows its values in the info bar.
void GraphicDragHandle(GraphicRecord* g, FloatPoint p, int32_t code);
// Every selected line being drawn follows p along the direction (2 horizontal, 1 vertical, 0 free); with
// Control the next line's point is offset by the record's line offset (backwards with Shift).
void GraphicDragLineEnd(GraphicRecord* g, float x, float y, int32_t direction);
// The same with the modifiers given (kKeyControl, kKeyShift).
void GraphicDragLineEndKeys(GraphicRecord* g, float x, float y, int32_t direction, uint32_t modifiers);

// Per-item rules.
void CurveAddPoint(uint8_t* pathItem, FloatPoint p);
// Returns true when the item was smoothed.
bool PathAddPoint(uint8_t* pathItem, FloatPoint p);
void ArcFromCentre(uint8_t* arcItem, FloatPoint p);
void ArcSweepTo(uint8_t* arcItem, FloatPoint p, bool shift);
void QuarterArcTo(uint8_t* arcItem, FloatPoint p);
void LineDragParallel(uint8_t* lineItem, FloatPoint& p, int32_t direction, FloatPoint offset, uint32_t modifiers);
