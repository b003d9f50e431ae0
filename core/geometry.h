// Geometry library: angles and vectors, the affine matrix and its mappings, rect helpers, arrow sizes and snapping.
// Stateless float operations shared by the drawing, editing and exchange code; document units are 0.25 mm.
#pragma once

#include "core/geometry_types.h"

#include <cstdint>

// Angles and vectors. Angles are degrees unless the name says radians; all arithmetic is 64-bit.
double GeoDegToRad(double degrees);
double GeoRadToDeg(double radians);
double GeoHypot(double dx, double dy);
// Direction of (dx, dy) in degrees, in (-90, 270]; the zero vector gives 0.
double GeoVectorAngle(double dx, double dy);
// Direction of (dx, dy) in radians; a zero-dx vector pointing up gives -pi/2.
double GeoVectorAngleRad(double dx, double dy);
// (r cos a, r sin a) with a in radians.
void GeoPolarPoint(FloatPoint& out, double radius, double radians);
// Writes the vector of the given length along (dx, dy) and returns the length of (dx, dy).
double GeoVectorOfLength(FloatPoint& out, double dx, double dy, double length);

// Matrix constructors; each overwrites all six elements and returns 0.
int MatrixSetIdentity(AffineMatrix& m);
int MatrixSetRotation(AffineMatrix& m, float cx, float cy, double degrees);
// Maps the source rect onto the target rect (no rotation).
int MatrixSetBoxToBox(AffineMatrix& m, const FloatRect& source, const FloatRect& target);

// Mappings in place; a rect maps its origin as a point and its size as a vector (not normalised). Each returns 0.
int MatrixMapPoint(const AffineMatrix& m, FloatPoint& p);
int MatrixMapPoints(const AffineMatrix& m, FloatPoint* points, int32_t n);
int MatrixMapRect(const AffineMatrix& m, FloatRect& r);
// Rotates n points about (cx, cy).
int PointsRotate(FloatPoint* points, float cx, float cy, double degrees, int32_t n);

void RectScale(FloatRect& r, float s);
// Makes width and height non-negative, moving the origin so the rect covers the same area.
void RectNormalize(FloatRect& r);
bool RectEqual(FloatRect a, FloatRect b);

// Arrow sizes from an arrow code: bits 0-3 and 4-7 are its two size factors.
int32_t PenArrowLength(uint16_t code);
// How far one arrowhead reaches back along a line of width w.
float PenArrowReach(float width, uint16_t code);

// Snapping to a grid step; halves round away from zero. A step of 0 leaves the value as it is.
float GeoSnap(float v, float step);
void PointSnapToGrid(const FloatPoint& origin, FloatPoint& p, float step);
inline constexpr auto& GeoSnapPoint = PointSnapToGrid;

// Operations that read the current pen, the drawing mode or a drawing record.
struct GraphicRecord;

// max(0.75, w) times the lengths of both arrowheads of the pen.
float PenArrowExtent(float width);
// The larger arrowhead width of the pen's begin and end arrows for a line of width w.
float PenArrowWidth(float width);
// The value snapped to the record's grid while grid snapping (DrawMode 0x10) is on.
float GraphicSnapValue(const GraphicRecord* g, float v);

// Where newly inserted elements go. With the frame of the window's page view (view coordinates): the centre of the
// visible part of the sheet in document units, or the page view's own centre when the sheet is out of sight, then
// snapped to a 40-unit (10 mm) grid from the record's user origin. Without a window (no frame): half the sheet's
// size, unsnapped. Returns -1 with a window, else 0.
int32_t GraphicVisibleCenterInFrame(const GraphicRecord* g, const FloatRect* pageViewFrame, FloatPoint& out);
void GraphicInsertPointInFrame(const GraphicRecord* g, const FloatRect* pageViewFrame, FloatPoint& out);
// The same for the record's window: the visible part is the page view's bounds.
int32_t GraphicVisibleCenter(const GraphicRecord* g, FloatPoint& out);
inline constexpr auto& GraphicGetVisibleCenter = GraphicVisibleCenter;
void GraphicGetInsertPoint(const GraphicRecord* g, FloatPoint& out);
