// Point buffer: the one shared polyline that curved and closed shapes are flattened into before they are measured,
// hit-tested, given handles or exported. It holds at most 2047 points; a full buffer drops points and is never
// written past its end.
#pragma once

#include "core/geometry_types.h"

#include <cstdint>

constexpr int32_t kPointBufferCapacity = 2047;

struct PointBuffer {
    int32_t count;                           // points held
    FloatPoint points[kPointBufferCapacity]; // the polyline
};

// The program-wide buffer (main thread only; a reader consumes it before anything starts a new shape).
extern PointBuffer gPointBuffer;

// Buffer primitives. A slot is the index of a point position; writers move their slot on by the returned number of
// slots, also when a full buffer dropped the point, so a writer never stops early and never writes past the end.
int32_t PolyBufReset();
// Stores (x, y) at the slot and counts it while fewer than 2047 points are held; returns 1 (one slot) in any case.
int32_t PolyBufAddPoint(int32_t slot, float x, float y);
// Copies n points to the slot; refused whole (returns 0) when count + n would exceed 2046, else returns n.
int32_t PolyBufAppend(int32_t slot, const FloatPoint* points, int32_t n);
// The slot after the last point held.
inline int32_t PolyBufEnd() {
    return gPointBuffer.count;
}
// Rotates every point held about (cx, cy).
void PolyBufRotate(float cx, float cy, double degrees);

// Point lists.
float PolylineLength(const FloatPoint* points, int32_t n);
// Grows the bounds to hold the buffer's points widened by half the line width on every side.
void PolyBufUnionBounds(FloatBounds& bounds, float lineWidth);
// Polyline against bounds, all comparisons strict: with touching false every point must lie inside (an empty buffer
// counts as inside); with touching true one point inside or one segment crossing the bounds is enough.
bool PolyBufHitRectTouching(const FloatBounds& bounds, bool touching);
// Whether (x, y) lies within the tolerance of the polyline of `count` points (of a single point: of that point);
// false for no points.
bool PolyBufHitPoint(const FloatPoint* points, int32_t count, float x, float y, float tolerance);

// Shape writers; each starts a new shape and returns the number of points held.
int32_t PolyBufSetPoint(const FloatPoint& p);
int32_t PolyBufSetLine(const FloatPoint& p0, const FloatPoint& p1);
// The start, then 16 points of the quadratic curve, or only the end when the control lies on the chord.
int32_t PolyBufSetCurve(const FloatPoint& start, const FloatPoint& control, const FloatPoint& end);
int32_t PolyBufSetRect(const FloatRect& r);
int32_t PolyBufSetCorners(const FloatRect& r);
int32_t PolyBufSetRoundRect(const FloatRect& r, float radius);
int32_t PolyBufSetOval(const FloatRect& r);
// An arc of the inscribed ellipse; with pie the centre and the first arc point close it.
int32_t PolyBufSetArc(const FloatRect& r, float startDegrees, float sweepDegrees, bool pie);
constexpr uint32_t kPolygonClosed = 0x400;
int32_t PolyBufSetPolygon(const FloatPoint* points, int32_t n, uint32_t flags);
int32_t PolyBufSetRoundedPolyline(const FloatPoint* points, int32_t n, float radius);
constexpr uint32_t kPathCubic = 0x100;
// The first point, then the rest as cubic (flags 0x100) or quadratic segments.
int32_t PolyBufSetPath(const FloatPoint* points, int32_t n, uint32_t flags);
// The centre line along the longer side of the rect.
int32_t PolyBufSetCenterLine(const FloatRect& r);

// Points appended after the shape already held (handles of selected elements).
int32_t PolyBufAddRadiusHandle(const FloatRect& r, float radius);
int32_t PolyBufAddArcEnds(const FloatRect& r, float startDegrees, float sweepDegrees);
int32_t PolyBufAddFormHandles(const FloatRect& r, int16_t p, int16_t q);

// Flattening steps shared with other writers: each appends at the slot and returns the slot after its last point.
// A segment never adds its start point (the writer added it before).
int32_t PolyBufAddQuadSegment(int32_t slot, const FloatPoint& p0, const FloatPoint& p1, const FloatPoint& p2);
int32_t PolyBufAddCubicSegment(int32_t slot, const FloatPoint& p0, const FloatPoint& p1, const FloatPoint& p2,
                               const FloatPoint& p3);
// Points of an ellipse arc from a0 to a1 (radians): about pi/32 apart, then exactly at a1.
int32_t PolyBufAddEllipseArc(int32_t slot, float cx, float cy, float rx, float ry, double a0, double a1);

// A quadratic curve whose ends are pulled back under the pen's begin and end arrowheads: the start, the curve
// between the pulled-back ends, then the end.
int32_t PolyBufSetArrowCurve(const FloatPoint& start, const FloatPoint& control, const FloatPoint& end);

// Grid lines and handles of a list table (its main item: rect at +4, header height at +20, row height at +24,
// column count at +44; column items of code 102 follow it, each with its width at +4).
int32_t PolyBufAddRowLine(const uint8_t* tableItem, float y);
inline constexpr auto& PolyBufAddHLine = PolyBufAddRowLine;
int32_t PolyBufAddColumnLine(const uint8_t* tableItem, float x);
inline constexpr auto& PolyBufAddVLine = PolyBufAddColumnLine;
// Visits the column count - 1 items after the table item, no further than the bytes available from the table item
// to the end of its block, adding a line at the right edge of each column; then the header row's handle.
int32_t PolyBufAddTableColumns(const uint8_t* tableItem, int32_t available);
// The polyline against bounds: enclosed, or touched while Option is held.
bool PolyBufHitRect(const FloatBounds& bounds);
