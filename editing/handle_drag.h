// Handle drags per shape: what one poll of a handle drag does to its object. Special handles (corner radius, arc
// angles, form corners and star radius, list header and columns), point and corner handles of a single object,
// and the same handle moved by an offset on every selected object of one kind.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"

// Special handle codes carry this bit; the drag receives the code masked with kHandleSubCodeMask.
constexpr uint32_t kHandleSpecial = 0x10000;
constexpr uint32_t kHandleSubCodeMask = 0x1FFF;
// Sub-codes of the special handles.
constexpr uint32_t kHandleRadius = 0x80;
constexpr uint32_t kHandleFormCount = 0xA00;
constexpr uint32_t kHandleArcStart = 0x10;
constexpr uint32_t kHandleArcEnd = 0x20;
constexpr uint32_t kHandleListHeader = 0x1000;

// Entry points; each leaves a Locked entry, an index that names no entry and an entry without a block unchanged,
// and refreshes the info fields once at the end.
void GraphicDragSpecialHandle(GraphicRecord* g, FloatPoint point, int32_t index, uint32_t subCode);
void GraphicDragObjectHandle(GraphicRecord* g, FloatPoint point, int32_t index, uint32_t code);
// Every selected, unlocked object on an editable layer whose kind byte equals objKind.
void GraphicResizeSelection(GraphicRecord* g, float dx, float dy, uint32_t code);
// Whether GraphicResizeSelection would square an object it resizes: an arrowed arc takes the larger offset on both
// axes, so that resizing by the negated offset does not give its shape back.
bool GraphicResizeSquares(GraphicRecord* g);

// Per-kind rules on a main item; rotation in degrees, Shift from the caller.
void RRectDragRadius(uint8_t* item, FloatPoint p, float rotation, bool shift);
void ArcDragAngle(uint8_t* item, FloatPoint p, float rotation, uint32_t subCode, bool shift);
void FormDragHandle(uint8_t* item, FloatPoint p, float rotation, uint32_t subCode);
void FieldDragWidth(FloatRect& box, FloatPoint p, float rotation, uint32_t code);
void LineDragEnd(uint8_t* item, FloatPoint p, uint32_t code, bool shift);
void CurveDragPoint(uint8_t* item, FloatPoint p, uint32_t code);
void OvalDragCorner(uint8_t* item, FloatPoint p, float rotation, uint32_t code, bool shift);
void ArcDragCornerSquare(uint8_t* item, FloatPoint p, uint32_t code);
void PathDragPoint(uint8_t* item, FloatPoint p, uint32_t code);
void MemoDragEdge(uint8_t* item, FloatPoint p, uint32_t code);
void RailDragEnd(uint8_t* item, FloatPoint p, uint32_t code, float drawingScale);
void RectDragCornerBy(FloatRect& r, float dx, float dy, float rotation, uint32_t code);
void ArcDragSquareBy(FloatRect& r, float dx, float dy, uint32_t code);
void SymbolStretchBy(uint8_t* item, float dx, float dy, float rotation, uint32_t code);
void FieldDragWidthBy(FloatRect& r, float dx, float rotation, uint32_t code);
void LineDragEndBy(uint8_t* item, float dx, float dy, uint32_t code, bool shift);
void CurveDragPointBy(uint8_t* item, float dx, float dy, uint32_t code);
void PathDragPointBy(uint8_t* item, float dx, float dy, uint32_t code);
void RailDragEndBy(uint8_t* item, float dx, float dy, uint32_t code);
