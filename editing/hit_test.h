// Handle and object hit testing: which handle of a selected object, which object, which text area or which link
// lies under a press in the page view. Answers are left in the drawing record (objPart, handlePoint, selIndex,
// objIndex, objKind) for the selection tool and the handle drags.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/object_store.h"

// A press mapped into the document: the point and a tolerance of 4 view pixels, all in document units.
struct Probe {
    float x;
    float y;
    float tolerance;
};

// Hit codes of the object tests: the record's objPart after an object hit.
using HitCode = int32_t;
constexpr HitCode kHitLine = 1;       // inside a picture or table, on an axis-parallel segment, a stream origin
constexpr HitCode kHitLink = 1024;    // on a link
constexpr HitCode kHitOutline = 4096; // on an outline or a point object
constexpr HitCode kHitInside = 8192;  // inside a filled shape, logo, rail box, stream rect, image or text
constexpr HitCode kHitText = 16384;   // inside a text area, or on a connection point in the symbol editor
constexpr HitCode kHitCell = 0x4000;  // plus row + 256 * column: a list-table cell (editable test only)
// Handle codes: 1 .. n points; corners 3, 6, 12, 9; special handles carry 0x10000.
using HandleCode = int32_t;
constexpr HandleCode kHandleCornerRadius = 0x10080;
constexpr HandleCode kHandleFormCorners = 0x10A00;
constexpr HandleCode kHandleArcStartAngle = 0x10010;
constexpr HandleCode kHandleArcEndAngle = 0x10020;
constexpr HandleCode kHandleListHeaderHeight = 0x11000;
constexpr HandleCode kHandleListColumn = 0x10000; // plus the column number

void ProbeMake(GraphicRecord* g, float viewX, float viewY, Probe& out);

int32_t GraphicHitHandle(GraphicRecord* g, float viewX, float viewY);
HandleCode ObjHitHandle(GraphicRecord* g, ObjectEntry* entry, float x, float y, float tolerance);
int32_t GraphicHitObject(GraphicRecord* g, float viewX, float viewY);
HitCode ObjHitTest(GraphicRecord* g, ObjectEntry* entry, float x, float y, float tolerance);
int32_t GraphicHitEditable(GraphicRecord* g, float viewX, float viewY);
int32_t ObjHitEditable(GraphicRecord* g, ObjectEntry* entry, float x, float y, float tolerance);
int32_t GraphicHitLink(GraphicRecord* g, float viewX, float viewY);
int32_t ObjHitLink(GraphicRecord* g, ObjectEntry* entry, float x, float y, float tolerance);
// Hit tests inside a drawing stream; the result goes to objPart (unless it was already set).
void StreamHitTest(GraphicRecord* g, const uint8_t* firstItem, const uint8_t* end, float x, float y, float tolerance);
void ExtStreamHitTest(GraphicRecord* g, const FloatRect& itemRect, FloatPoint point, uint32_t extension);

// Geometric primitives; strict comparisons. The In/Near tests return their hit code or 0.
bool ProbeNearPoint(const Probe& probe, FloatPoint p);
int32_t ProbeInDisc(const Probe& probe, FloatPoint centre, float radius);
int32_t ProbeNearSegment(const Probe& probe, float x1, float y1, float x2, float y2);
int32_t ProbeNearPolyline(const Probe& probe, const FloatPoint* points, int32_t n);
int32_t ProbeInEllipse(const Probe& probe, const FloatRect& r);
int32_t ProbeInPolygon(const Probe& probe, const FloatPoint* points, int32_t n);
bool ProbeInShortBounds(const Probe& probe, const ObjectEntry& bounds);
// Cell code row + 256 * column of a list table at the point; clears the table's chosen-cell word.
int32_t ListCellAt(GraphicRecord* g, uint32_t blockOffset, uint8_t* listItem, float x, float y);
