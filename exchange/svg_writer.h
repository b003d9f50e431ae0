// SVG writer: the small writers every element of the SVG export is built from (numbers, colours, attributes,
// escaped text, path commands, transforms), the stroke, dash and arrowhead attributes, hatch, pattern and gradient
// fills, text attributes, and the shape writers that turn one drawn element of the pen state into one SVG element.
// Writers only append to the output buffer; nothing is read back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/geometry_types.h"
#include "core/short_string.h"

// The growable output buffer of one document.
using SVGBuffer = std::string;

// While set, black (low 24 bits 0) is written as "currentColor": the drawings of symbols take the colour of the
// object that places them, as the page draws them.
extern bool SVGBlackIsCurrentColor;

// ---- Formats
// At most four decimals, no trailing zeros or point, "0" for magnitudes under 0.00095 (also when negative).
ShortString SVGFormatNumber(float value);
// "#rrggbb" of the low 24 bits.
ShortString SVGFormatColor(uint32_t color);
// 1 - t/255 of the transparency byte t.
ShortString SVGFormatOpacity(uint32_t color);
// "_rrggbb", empty for black (low 24 bits 0).
ShortString SVGFormatColorSuffix(uint32_t color);
// The number appended directly, as SVGFormatNumber writes it.
void SVGAppendNumber(SVGBuffer& out, float value);

// ---- Attributes, lines, text
// name (ending with "=", at most 31 bytes), the value in double quotes, one blank. Values are written as they
// stand, cut at 255 bytes (never inside a character).
void SVGWriteAttribute(SVGBuffer& out, std::string_view name, std::string_view value);
// The same with the value escaped as attribute text (texts that come from the user: links, font names).
void SVGWriteAttributeEscaped(SVGBuffer& out, std::string_view name, std::string_view value);
void SVGWriteAttributeNumber(SVGBuffer& out, std::string_view name, float value);
void SVGWriteAttribute2(SVGBuffer& out, std::string_view name, float a, float b);
void SVGWriteAttribute4(SVGBuffer& out, std::string_view name, float a, float b, float c, float d);
// The text (at most 31 bytes) and LF; a text of exactly 31 bytes gets no LF.
void SVGAppendLine(SVGBuffer& out, std::string_view text);
void SVGWriteComment(SVGBuffer& out, std::string_view text);
// Element content: the five XML special characters as entities. Control characters that XML cannot carry (all
// below 0x20 but tab, LF and CR) are left out, and bytes that are not UTF-8 become U+FFFD, so that every text
// gives a well-formed document.
void SVGWriteEscaped(SVGBuffer& out, const void* bytes, int32_t length);

// ---- Path data
void SVGPathMoveTo(SVGBuffer& out, float x, float y);
void SVGPathLineTo(SVGBuffer& out, float x, float y);
void SVGPathQuadTo(SVGBuffer& out, float x1, float y1, float x2, float y2);
void SVGPathCubicTo(SVGBuffer& out, float x1, float y1, float x2, float y2, float x3, float y3);
void SVGPathArcTo(SVGBuffer& out, float rx, float ry, float rotation, char large, char sweep, float x, float y);

// ---- The program's own attributes and transforms
void SVGWriteType(SVGBuffer& out, uint32_t code);         // nothing for 0
void SVGWriteKind(SVGBuffer& out, std::string_view text); // nothing for an empty text
void SVGWriteUnit(SVGBuffer& out, int32_t unit);          // 1 mm, 2 cm, 3 dm, 4 m, else pt
// translate(x y) rotate(angle), then the point becomes (0, 0); nothing for angle 0.
void SVGWriteRotation(SVGBuffer& out, FloatPoint& point, float angle);
void SVGWriteScale(SVGBuffer& out, float scale);
void SVGWriteRotationScale(SVGBuffer& out, FloatPoint& point, float angle, float scale);

// ---- Stroke, dashes, arrowheads (from the pen state)
// stroke, stroke-opacity, stroke-width and the dash array; stroke="none" alone for width 0. Returns the line kind.
int32_t SVGWriteStroke(SVGBuffer& out);
void SVGWriteDashArray(SVGBuffer& out);
// The phase with which the page drawing lays the dash pattern on a path of that length.
void SVGWriteDashOffset(SVGBuffer& out, float length);
// The element of one arrowhead at `end`, u pointing into the line with the marker scale as its length; the end
// point moves to where the line must end. Returns the end-shift factor.
float SVGWriteArrowhead(SVGBuffer& out, FloatPoint& end, float ux, float uy, uint32_t code);

// ---- Fills (from the pen state)
// The running number of gradient and pattern definitions; the export zeroes it at the start of every run.
extern uint32_t SVGDefinitionCounter;
ShortString SVGWriteHatchDef(SVGBuffer& out, int32_t index, int32_t spacing);
// A classic pattern (kinds 9 to 32) as the page draws it: its own lines in the fixed cell, whatever the spacing.
ShortString SVGWriteFillPatternDef(SVGBuffer& out, int32_t kind);
void SVGWritePatternDef(SVGBuffer& out, float strokeWidth, float w, float h, std::string_view id);
// The lines of a scalable hatch's w by h tile, chosen by the id's base name; the tile's diagonal for other names.
void SVGWriteHatchPath(SVGBuffer& out, float w, float h, std::string_view id);
ShortString SVGWriteLinearGradientDef(SVGBuffer& out, int32_t code);
ShortString SVGWriteRadialGradientDef(SVGBuffer& out, int32_t code);
// The definition the fill kind needs (its own defs block), and its id; empty when it needs none.
ShortString SVGWriteFillDef(SVGBuffer& out);
void SVGWriteFill(SVGBuffer& out, std::string_view id);

// ---- Text attributes (from the pen state)
ShortString SVGFontFamily(int32_t fontNumber);
void SVGWriteFont(SVGBuffer& out);
void SVGWriteTextAlign(SVGBuffer& out);
void SVGWriteLineIncrement(SVGBuffer& out);
// Where a justified line starts in a box of that width.
float SVGTextAlignOffset(float boxWidth, const void* text, int32_t length);

// ---- Shapes (pen state attributes; coordinates in document units)
void SVGWritePoint(SVGBuffer& out, float x, float y);
void SVGWriteLine(SVGBuffer& out, float x1, float y1, float x2, float y2);
void SVGWriteCurve(SVGBuffer& out, float x1, float y1, float x2, float y2, float x3, float y3);
void SVGWriteRect(SVGBuffer& out, float x, float y, float w, float h);
void SVGWriteRoundRect(SVGBuffer& out, float x, float y, float w, float h, float radius);
void SVGWriteCircle(SVGBuffer& out, float x, float y, float w, float h);
void SVGWriteEllipse(SVGBuffer& out, float x, float y, float w, float h);
void SVGWriteArc(SVGBuffer& out, float x, float y, float w, float h, float startAngle, float endAngle);
void SVGWritePolyline(SVGBuffer& out, const FloatPoint* points, int32_t n);
void SVGWriteQuadPath(SVGBuffer& out, const FloatPoint* points, int32_t n);
void SVGWriteCubicPath(SVGBuffer& out, const FloatPoint* points, int32_t n);
