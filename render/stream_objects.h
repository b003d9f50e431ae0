// Drawing streams and editable objects: a stream's shapes made into objects of a drawing record (as they are, or
// placed into a target rectangle), the objects of a drawing record written into a stream (arrows, dimension texts,
// forms and wrapped texts resolved into plain shapes), and the writers of a symbol definition's blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/data_buffer.h"
#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/short_string.h"
#include "core/status.h"

// Stream to objects. Both add Selected objects through the object constructors and overwrite the pen. A damaged
// stream gives kStatusStreamDamaged and makes no object.
[[nodiscard]] OSStatusCode StreamToObjects(GraphicRecord* g, const DataBuffer* stream);
[[nodiscard]] OSStatusCode StreamToObjectsPlaced(GraphicRecord* g, const uint8_t* stream, size_t size, float x, float y,
                                                 float w, float h, float rotation);
// The matrix that maps the stream's frame onto (x, y, w, h), then turns by the rotation about (x, y).
void StreamSetPlacement(const uint8_t* stream, size_t size, float x, float y, float w, float h, float rotation,
                        AffineMatrix& out);

// Objects to stream.
void StreamAddObjects(GraphicRecord* g, DataBuffer* s);
void StreamAddObject(GraphicRecord* g, ObjectEntry* entry, DataBuffer* s);
// Appends the arrowhead at p (moved to where the line should end) pointing along d; returns the arc pull-back factor.
float StreamAddArrowHead(DataBuffer* s, FloatPoint& p, FloatPoint d, float width, uint16_t code);
inline constexpr auto& StreamAddArrow = StreamAddArrowHead;
void StreamAddLineLabel(DataBuffer* s, float x, float y, float dx, float dy, const ShortString& text);
void StreamAddArcLabel(DataBuffer* s, float cx, float cy, float radius, double middle, const ShortString& text);
void StreamAddItemAs(DataBuffer* s, const uint8_t* item, uint16_t code);
void StreamAddTextBytes(DataBuffer* s, float x, float y, float w, float h, const uint8_t* bytes, int32_t n);

// Symbol definitions: {u32 block count, u32 SymKind}, then blocks {u32 size, tag, items, end item}.
int32_t SymDefAddBlock(DataBuffer* def, int32_t n);
int32_t SymDefGrow(DataBuffer* def, int32_t n);
void SymDefAddSymb(DataBuffer* def, const uint8_t* item, FloatPoint reference);
int32_t SymDefAddWork(DataBuffer* def, const uint8_t* item, FloatPoint reference);
void SymDefAddCom(DataBuffer* def, const uint8_t* item);
inline constexpr auto& SymDefAddComp = SymDefAddCom;
void SymDefAddField(DataBuffer* def, const uint8_t* head28, const ShortString& label, uint32_t tag);
void SymDefAddAns(DataBuffer* def, const uint8_t* head28, FloatPoint point, const ShortString& label);
void SymDefAddPoint(DataBuffer* def, FloatPoint point);
inline constexpr auto& SymDefAddPnt = SymDefAddPoint;
void SymDefAddCopy(DataBuffer* def, const uint8_t* block, uint32_t tag);
void SymDefAppendItem(DataBuffer* def, const uint8_t* item);
