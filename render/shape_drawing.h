// Drawing the geometric main items of an object with the pen: points, lines and curves with arrowheads, rectangles,
// rounded rectangles, ovals, arcs, polygons and freehand lines, paths and regular forms; wire lines, path builders
// and the point-buffer shapes that drawing streams share.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "platform/gfx.h"

// Arrow codes: bits 0-3 width factor, 4-7 length factor, 8-11 shape; bit 14 (begin arrow) a dimension text; bit 15
// turns the arrow outwards (set by the drawing code). An arrow is present when (code & 0xFFF) != 0.
constexpr uint16_t kArrowShapeMask = 0xF00;
constexpr uint16_t kArrowDimensionText = 0x4000;
constexpr uint16_t kArrowOutwards = 0x8000;
inline bool ArrowPresent(uint16_t code) {
    return (code & 0xFFF) != 0;
}

// Draws one arrowhead at p pointing against v (the line's direction from p, one unit of the arrow), moves p to where
// the line should end and returns the factor an arc moves its end by.
float DrawArrowHead(GfxContext* ctx, FloatPoint& p, FloatPoint v, float lineWidth, uint16_t code);
// A circular arc with its arrows and angle text (start and sweep in radians).
void DrawArcWithArrows(GfxContext* ctx, GraphicRecord* g, const FloatRect& frame, double start, double sweep,
                       const uint8_t* arcItem);
// Strokes the path as a wire: two colours packed by nibbles (full-width first colour with a striped or thin second
// colour), or one colour with an ink edge.
void DrawWireStroke(GfxContext* ctx, const GfxPath* path);

// Path builders.
void PathAddRoundedPolygon(GfxPath* path, const FloatPoint* points, int32_t n, float radius);
// Segments whose (first) control point equals their end point are pen-up gaps.
void PathAddQuadCurves(GfxPath* path, const FloatPoint* points, int32_t n);
void PathAddCubicCurves(GfxPath* path, const FloatPoint* points, int32_t n);
void PathAddRoundRect(GfxPath* path, const FloatRect& frame, float radius);
// The arc of the ellipse inscribed in the frame from start over sweep (radians, increasing angles); returns the
// radius of the circle it is made from.
float PathAddEllipticArc(GfxPath* path, const FloatRect& frame, double start, double sweep);

// Point-buffer shapes: a regular polygon (depth below 1) or a star with n tips; n points (closing the first again).
int32_t PolyBufSetForm(const FloatRect& frame, int32_t corners, int32_t depth);
int32_t PolyBufSetPoints(const FloatPoint* points, int32_t n, bool close);

// Two diagonal strokes one device unit wide.
void DrawMarkCross(GfxContext* ctx, float x, float y, float s, uint32_t color);
float RectClampRadius(float radius, float w, float h);

// Object drawers: each draws one main item with the pen as the object's attribute items have set it.
void DrawObjPoint(GfxContext* ctx, const uint8_t* item);
void DrawObjLine(GfxContext* ctx, GraphicRecord* g, const uint8_t* item);
void DrawObjCurve(GfxContext* ctx, const uint8_t* item);
void DrawObjRect(GfxContext* ctx, const uint8_t* item);
void DrawObjRRect(GfxContext* ctx, const uint8_t* item);
void DrawObjOval(GfxContext* ctx, const uint8_t* item);
void DrawObjArc(GfxContext* ctx, GraphicRecord* g, const uint8_t* item);
void DrawObjPoly(GfxContext* ctx, const uint8_t* item);
void DrawObjPath(GfxContext* ctx, const uint8_t* item);
void DrawObjForm(GfxContext* ctx, const uint8_t* item);
// The drawer of the item's kind (its code's low byte); false when it is not a shape.
bool DrawShapeItem(GfxContext* ctx, GraphicRecord* g, const uint8_t* item);
