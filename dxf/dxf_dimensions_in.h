// DXF import of DIMENSION: on the page either a picture of the dimension's own block or the program's dimension
// lines and arcs with extension lines; inside blocks lines, tick marks and the dimension text.
#pragma once

#include <cstdint>

#include "core/data_buffer.h"
#include "core/geometry_types.h"
#include "core/short_string.h"
#include "dxf/dxf_entities_in.h"
#include "dxf/dxf_import_context.h"

// One DIMENSION as read; the points mapped to the page after the last group.
struct DXFDimensionRecord {
    FloatPoint p10{}, p11{}, p12{}, p13{}, p14{}, p15{}, p16{};
    float textAngle = 0;
    float leaderLength = 1;
    float spacing = 1;
    float measurement = 0; // group 42, the value the producer measured
    int32_t type = 0;      // low three bits the kind; 0x20 a block of its own; 0x80 text at a user position
};

// Arrow words of the pen before each dimension object: 0x4000 on the fore word shows the dimension text.
constexpr uint16_t kDXFArrowLinearFore = 0x4345, kDXFArrowLinearBack = 0x0345;
constexpr uint16_t kDXFArrowAngularFore = 0x4045, kDXFArrowAngularBack = 0x0045;
constexpr uint16_t kDXFArrowRadiusFore = 0x4000, kDXFArrowRadiusBack = 0x0045;

int32_t DXFReadDimension(DXFImportContext& c, DXFDimensionRecord& r);

// The segment a to b moved along itself: the start by da, the end by db.
void DXFExtendSegment(FloatPoint& a, FloatPoint& b, float da, float db);
// Direction of a vector in degrees: 0 up the page, 90 right, 180 down, 270 left.
double DXFVectorAngle(double dx, double dy);
// Centre of a two-line angular dimension: where the line p13-p14 meets the line p10-p15; false for parallel lines.
bool DXFDimArcCenter(const DXFDimensionRecord& r, FloatPoint& centre);
// The measured value of a linear dimension in drawing units, rounded to a whole number without a rounding value.
double DXFDimMeasure(const DXFImportContext& c, const DXFDimensionRecord& r, double factor, double round,
                     double rotation);
// A number as dimension text: up to five decimals, fewer as the integer part grows, no trailing zeros, a blank
// before a value that is not negative.
ShortString DXFDimNumberText(double value);
// The context's text with "<>" replaced by the measurement and the MTEXT codes reduced; the measurement alone when
// the text is empty.
void DXFDimText(DXFImportContext& c, double measurement);
// The length of a dimension mark inside a block; a dimension line shorter than two of them has its marks outside.
constexpr float kDXFDimArrowLength = 24;
// Whether the marks of a dimension line of `length` running in the direction `rotation` (degrees as
// `DXFVectorAngle` gives them) go outside its ends; `out` is one mark length along the line, the way the line runs.
bool DXFDimArrowOffset(double rotation, double length, FloatPoint& out);
// The box of the dimension text in a block and its angle.
float DXFDimTextPosition(DXFImportContext& c, const DXFDimensionRecord& r, FloatRect& box);

int32_t DXFEntityDimension(DXFImportContext& c, DXFPass pass, DataBuffer* stream);
