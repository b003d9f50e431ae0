// DXF import of entities: the one table of entity names with their readers for the three passes of an import
// (the pre-scan that grows the extents, block definitions that fill drawing streams, and the page), and the
// readers of the geometric entities, polylines, hatches and images.
#pragma once

#include <cstdint>

#include "core/data_buffer.h"
#include "core/geometry_types.h"
#include "dxf/dxf_import_context.h"

enum class DXFPass : uint8_t {
    Prescan, // grows the extents with untransformed points
    Block,   // appends items to the stream of the block being defined
    Page,    // makes selected objects on the page
};

// Reads the entity named by entityName in that pass (stream: the block's, or none) and leaves the next entity's
// name in entityName; returns the last group-reader result. Unknown names are read past.
int32_t DXFDispatchEntity(DXFImportContext& c, DXFPass pass, DataBuffer* stream);

// Grows the extents box by one point.
void DXFGrowExtents(DXFImportContext& c, float x, float y);

// The POINT marker stream, made after the HEADER section.
void DXFMakePointMarker(DXFImportContext& c);
void DXFPointSymbol(DataBuffer* stream, const DXFImportContext& c, float x, float y);
void DXFRotateAround(FloatPoint& point, FloatPoint centre, double degrees);

// Hatch helpers on the point buffer: the arc of a bulge between the last two points, and the points of an arc.
void DXFBulgeArc(float bulge);
void DXFArcPoints(int32_t slot, float cx, float cy, float radius, double start, double end);
// Direction of a pattern line angle: 0 horizontal, 1 vertical, 2 and 3 the diagonals.
int32_t DXFGetHatchAngle(int32_t degrees);

// A pattern definition line of a HATCH.
struct DXFHatchPatternLine {
    float angle; // whole degrees
    float baseX, baseY;
    float offsetX, offsetY; // times the import scale
    float dash;             // last dash length
    int32_t dashCount;
};
void DXFHatchPattern(DXFImportContext& c, const DXFHatchPatternLine* lines, int32_t count);
