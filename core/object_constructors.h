// Object constructors: every object of a drawing record is made here, with the attribute items taken from the
// current pen in a fixed order, its main item and the end item; plus the operations that extend the object made
// last (more points, a table column, one more item).
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/object_items.h"
#include "core/short_string.h"

// Writing helpers: each writes at an address and returns the bytes written (or the address behind the item).
int32_t BlockWriteHead(uint8_t* address, uint32_t tag, uint32_t size);
int32_t ItemWriteHead(uint8_t* address, uint16_t code, uint16_t size);
int32_t ItemWriteValue(uint8_t* address, uint16_t code, uint32_t value);
int32_t ItemWriteFloat(uint8_t* address, uint16_t code, float value);
int32_t ItemWritePoint(uint8_t* address, FloatPoint point);
int32_t ItemWriteBytes(uint8_t* address, const void* bytesOrNull, int32_t n);
uint8_t* ItemWriteLineStyle(uint8_t* address);
int32_t ItemWriteEnd(uint8_t* address);

// The item records callers fill for the constructors that copy a caller's item (TextItemHead, FieldItemHead,
// PictItem) are in core/object_items.h.

// Constructors (all return 0 unless noted; none make anything without an object stream).
uint32_t ObjNewPoint(GraphicRecord* g, FloatPoint point, uint32_t flags);
uint32_t ObjNewLine(GraphicRecord* g, float x1, float y1, float x2, float y2, uint32_t flags);
uint32_t ObjNewMeasureLine(GraphicRecord* g, float x1, float y1, float x2, float y2, const void* textPart16,
                           uint32_t flags);
uint32_t ObjNewCurve(GraphicRecord* g, const float (&points)[6], uint32_t flags);
uint32_t ObjNewPath(GraphicRecord* g, const FloatPoint* pts, int32_t n, uint16_t code, uint32_t flags);
uint32_t ObjNewFilledPath(GraphicRecord* g, const FloatPoint* pts, int32_t n, uint16_t code, uint32_t flags);
uint32_t ObjNewRect(GraphicRecord* g, float x, float y, float w, float h, uint32_t flags);
uint32_t ObjNewRRect(GraphicRecord* g, const FloatRect& frame, float radius, uint32_t flags);
uint32_t ObjNewOval(GraphicRecord* g, const FloatRect& frame, uint32_t flags);
uint32_t ObjNewArc(GraphicRecord* g, const FloatRect& frame, float start, float sweep, uint32_t flags);
uint32_t ObjNewMeasureArc(GraphicRecord* g, const FloatRect& frame, float start, float sweep, const void* part8,
                          uint32_t flags);
uint32_t ObjNewPoly(GraphicRecord* g, const FloatPoint* pts, int32_t n, uint16_t code, uint32_t flags);
uint32_t ObjNewPolyRadius(GraphicRecord* g, const FloatPoint* pts, int32_t n, float radius, uint32_t flags);
uint32_t ObjNewForm(GraphicRecord* g, const FloatRect& frame, uint16_t corners, uint16_t depth, uint32_t flags);
uint32_t ObjNewPict(GraphicRecord* g, const PictItem& item, uint32_t flags);
uint32_t ObjNewPictWithRef(GraphicRecord* g, const uint8_t* item, FloatPoint point, uint32_t flags);
uint32_t ObjNewStreamPict(GraphicRecord* g, const FloatRect& frame, uint32_t extension, uint32_t flags);
uint32_t ObjNewText(GraphicRecord* g, const TextItemHead& head, const void* text, uint32_t tag, uint32_t flags);
uint32_t ObjNewMemo(GraphicRecord* g, const TextItemHead& head, const void* text, uint32_t flags);
// Returns the offset just behind the new block.
uint32_t ObjNewList(GraphicRecord* g, const uint8_t* head48, const uint32_t* rows, uint32_t flags);
uint32_t ObjNewLogo(GraphicRecord* g, const uint8_t* item32, uint32_t flags);
// Returns the block offset.
uint32_t ObjNewSymbolBegin(GraphicRecord* g, const FloatRect& frame, float rotation, uint32_t flags);
uint32_t ObjNewSymbolEnd(GraphicRecord* g);
uint32_t ObjNewSymb(GraphicRecord* g, const uint8_t* item, FloatPoint reference);
uint32_t ObjNewWork(GraphicRecord* g, const uint8_t* item, FloatPoint reference);
uint32_t ObjNewComponent(GraphicRecord* g, const uint8_t* item, uint32_t flags);
uint32_t ObjNewField(GraphicRecord* g, const FieldItemHead& head, const ShortString& s, uint32_t tag, uint32_t flags);
uint32_t ObjNewAns(GraphicRecord* g, const FieldItemHead& head, FloatPoint point, const ShortString& s, uint32_t flags);
uint32_t ObjNewAnsPoint(GraphicRecord* g, FloatPoint point, uint32_t flags);

// Extending the object made last; nothing when its block is not the last block of the stream.
void ObjAddPoints(GraphicRecord* g, const FloatPoint* pts, int32_t n);
void ObjRemoveLastPoints(GraphicRecord* g, int32_t n, uint32_t flags);
inline constexpr auto& ObjRemovePoints = ObjRemoveLastPoints;
void ObjAddColumn(GraphicRecord* g, const uint8_t* head48, const void* title);
void ObjAddItem(GraphicRecord* g, const uint8_t* item);

// Path segments appended to the object made last; p0 is the path's current point.
void PathAddLineCubic(GraphicRecord* g, FloatPoint p0, FloatPoint p1);
void PathAddLineCubicMid(GraphicRecord* g, FloatPoint p0, FloatPoint p1);
void PathAddQuadAsCubic(GraphicRecord* g, FloatPoint p0, FloatPoint c, FloatPoint p1);
void PathAddLineQuadEnd(GraphicRecord* g, FloatPoint p0, FloatPoint p1);
void PathAddLineQuad(GraphicRecord* g, FloatPoint p0, FloatPoint p1);
void PathAddCubicAsQuads(GraphicRecord* g, FloatPoint p0, FloatPoint c1, FloatPoint c2, FloatPoint p3);
inline constexpr auto& ObjAddCubicMove = PathAddLineCubic;
inline constexpr auto& ObjAddCubicLine = PathAddLineCubicMid;
inline constexpr auto& ObjAddCubicQuad = PathAddQuadAsCubic;
inline constexpr auto& ObjAddQuadMove = PathAddLineQuadEnd;
inline constexpr auto& ObjAddQuadLine = PathAddLineQuad;
inline constexpr auto& ObjAddQuadCubic = PathAddCubicAsQuads;

// Composite constructors.
// Makes count lines, stepping the line by the record's line offsets after each: mode 4 a vertical series (y moves,
// x too while Control is held, backwards with Shift), else a horizontal one (x moves, y too with Control). modifiers
// are the keys held, as the classic mask KeyGetModifiers gives (kKeyControl, kKeyShift).
void ObjNewParallelLines(GraphicRecord* g, float (&line)[4], uint32_t flags, int32_t count, uint32_t mode,
                         uint32_t modifiers);
inline constexpr auto& ObjNewLineSeries = ObjNewParallelLines;
// A selected text object at the insertion point, 256 units wide and one text size high; at most 32000 bytes.
void ObjNewTextAtCenter(GraphicRecord* g, const void* text, int32_t length);
// A selected picture of its natural size centred on the insertion point, its data stored as an extension of the
// type. Returns 1 when the picture was placed, 0 when the data could not be stored and nothing was made.
int32_t ObjNewPlacedImage(GraphicRecord* g, const DataBuffer* image, uint32_t type);
uint32_t ObjNewPdfPicture(GraphicRecord* g, float x, float y, float w, float h, const DataBuffer* pdf);
