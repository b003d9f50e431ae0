// The values of SVG attributes and style properties: numbers, lengths, transforms and matrices; colours, paints,
// gradients and patterns; style declarations, presentation attributes, dashes and fonts, and their copying into the
// pen; path data into a point buffer with arcs as quadratic pieces.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/geometry_types.h"
#include "core/short_string.h"
#include "core/status.h"
#include "exchange/svg_scan.h"

struct GfxPath;

// ---- Numbers, lengths, transforms
int32_t SVGReadNumber(const uint8_t* bytes, int32_t start, int32_t end, float& number);
int32_t SVGReadInteger(const uint8_t* bytes, int32_t start, int32_t end, int32_t& number);
int32_t SVGReadPoint(const uint8_t* bytes, int32_t start, int32_t end, FloatPoint& point);
// Over a short string with 1-based positions: returns the position of the character that ended the number.
int32_t SVGStringNumber(const ShortString& text, int32_t index, float& number);
void SVGStringPoint(const ShortString& text, float (&values)[2]);
void SVGStringRect(const ShortString& text, float (&values)[4]);
// Two numbers (a border's pair) or four (a viewBox or a plan).
inline void SVGParseNumbers(const ShortString& value, float (&numbers)[2]) {
    SVGStringPoint(value, numbers);
}
inline void SVGParseNumbers(const ShortString& value, float (&numbers)[4]) {
    SVGStringRect(value, numbers);
}
ShortString SVGSplitUnit(ShortString& text);
float SVGLength(const ShortString& text);
inline constexpr auto& SVGParseLength = SVGLength;
// The leading number of a value (a unit suffix ignored).
float SVGPlainNumber(const ShortString& text);
bool SVGViewportScale(float (&scale)[2], const float (&size)[2], float (&box)[2]);
void SVGTransformList(SVGState& state, const ShortString& value);
float SVGMatrixScale(float a, float b, float c, float d);
inline float SVGMatrixScale(const AffineMatrix& m) {
    return SVGMatrixScale(m.a, m.b, m.c, m.d);
}
void SVGTransformPoints(float a, float b, float c, float d, float tx, float ty, FloatPoint* points, int32_t count);
inline constexpr auto& SVGMapPoints = SVGTransformPoints;
void SVGTransformRect(float a, float b, float c, float d, float tx, float ty, FloatRect& rect);
inline constexpr auto& SVGMapRect = SVGTransformRect;
void SVGRotateMatrix(SVGState& state);
inline constexpr auto& SVGFoldRotation = SVGRotateMatrix;
double SVGVectorAngle(double dx, double dy);
inline constexpr auto& SVGMatrixAngle = SVGVectorAngle;
// A x B: A applied first, then B.
AffineMatrix SVGMatrixConcat(const AffineMatrix& a, const AffineMatrix& b);
FloatPoint SVGMapPoint(const AffineMatrix& m, FloatPoint p);

// ---- Colours and paint
struct SVGGradient {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float r = 0;
    int32_t count = 0;
    float offsets[8] = {};
    uint32_t colors[8] = {};
};
static_assert(sizeof(SVGGradient) == 88);

constexpr uint32_t kSVGDefGradient = FourCC('g', 'r', 'a', 'd');
constexpr uint32_t kSVGDefPattern = FourCC('p', 'a', 't', 'n');
constexpr uint32_t kSVGDefEntity = FourCC('s', 't', 'y', 'l');
constexpr uint32_t kSVGDefMarker = FourCC('m', 'a', 'r', 'k');
constexpr uint32_t kSVGDefElement = FourCC('e', 'l', 'e', 'm');
// The page's extension index of a drawing stream this import made from a definition (a u32 body).
constexpr uint32_t kSVGDefStream = FourCC('x', 's', 't', 'm');

uint32_t SVGColor(const ShortString& value);
inline constexpr auto& SVGParseColor = SVGColor;
uint32_t SVGHexColor(const ShortString& value);
uint32_t SVGRgbColor(const ShortString& value);
uint32_t SVGNamedColor(const ShortString& value);
ShortString SVGPaintId(const ShortString& value);
void SVGSetFill(SVGState& state, const ShortString& value);
void SVGSetStroke(SVGState& state, const ShortString& value);
void SVGPaintServer(SVGState& state, const ShortString& value);
void SVGGradientFill(SVGState& state, const SVGGradient& gradient, const ShortString& name);
int16_t SVGLinearGradientFill(SVGState& state, const SVGGradient& gradient);
int16_t SVGRadialGradientFill(SVGState& state, const SVGGradient& gradient);
void SVGAddGradient(SVGState& state, const SVGGradient& gradient, const ShortString& id);
inline constexpr auto& SVGStoreGradient = SVGAddGradient;
void SVGAddPattern(SVGState& state, const void* body32, const ShortString& id);
inline constexpr auto& SVGStorePattern = SVGAddPattern;
// The characters before the n-th underscore (the whole text when it has fewer), at most 31.
ShortString PStringUpToUnderscore(const ShortString& text, int n);
inline constexpr auto& SVGCutName = PStringUpToUnderscore;
// The id cut before its second underscore.
ShortString SVGDefinitionName(const ShortString& id);

// ---- The definitions store ({u32 size, tag, 32-byte name, body} records)
// The first record of that name, whatever its tag: its tag and body (none when missing).
struct SVGDefinition {
    uint32_t tag = 0;
    const uint8_t* body = nullptr;
    int32_t size = 0;
};
SVGDefinition StyleGetBodyByName(RecordArray* defs, const ShortString& name);
// The first record of that name and tag.
SVGDefinition SVGDefsFindTagged(RecordArray* defs, const ShortString& name, uint32_t tag);
// 1-based number of the record among those of its tag; the number of records of the tag when none has the name.
int32_t StyleOrdinalByName(RecordArray* defs, const ShortString& name, uint32_t tag);
// 1-based position among all records of the first record of that name and tag; 0 when none.
int32_t StyleIndexByName(RecordArray* defs, const ShortString& name, uint32_t tag);
bool SVGDefsHas(RecordArray* defs, const ShortString& name, uint32_t tag);
void SVGDefsAdd(RecordArray* defs, uint32_t tag, const ShortString& name, const void* body, int32_t size);

// ---- Style properties and presentation attributes
int32_t SVGStyleDeclarations(SVGState& state, int32_t start, int32_t end);
void SVGStyleAttribute(SVGState& state, const SVGAttribute& attribute);
void SVGClassStyle(SVGState& state, int32_t start, int32_t end, const ShortString& className);
// Whether a selector of the style sheet's text names the id ("#id"); such rules are not read.
bool SVGSheetNamesId(int32_t start, int32_t end, const ShortString& id);
// Lets go of what the two look-ups above keep of the style sheets of the source read before.
void SVGForgetStyleSheets();
void SVGPresentationAttribute(SVGState& state, const SVGAttribute& attribute);
inline constexpr auto& SVGApplyAttribute = SVGPresentationAttribute;
// One property by name, from a declaration (declaration true) or a presentation attribute.
void SVGApplyProperty(SVGState& state, const ShortString& name, const ShortString& value, bool declaration);
uint16_t SVGLineCap(const ShortString& value);
uint16_t SVGTextAlign(const ShortString& value);
struct DashPattern;
uint16_t SVGSetDash(SVGState& state, const ShortString& value);
int32_t SVGDashArray(SVGState& state, const ShortString& value, DashPattern& dash);
uint16_t SVGDashCode(GraphicRecord* drawing, const DashPattern& dash);
void SVGVectorEffect(SVGState& state, const ShortString& value);
void SVGVisibility(SVGState& state, const ShortString& value);
void SVGFontKeyword(SVGState& state, const ShortString& value);
void SVGFontFamilyKey(ShortString& value);
int16_t SVGFontNumber(const ShortString& value);
void SVGApplyLine(const SVGState& state);
inline constexpr auto& SVGPenLine = SVGApplyLine;
void SVGApplyLineFill(const SVGState& state);
inline constexpr auto& SVGPenShape = SVGApplyLineFill;
void SVGApplyText(const SVGState& state);
inline constexpr auto& SVGPenText = SVGApplyText;

// ---- Path data
constexpr int32_t kSVGPathCapacity = 2048;
constexpr uint8_t kSVGPointControl = 0, kSVGPointMove = 1, kSVGPointLine = 2, kSVGPointQuad = 4, kSVGPointCubic = 8,
                  kSVGPointClose = 128;
struct SVGArc {
    float x0 = 0, y0 = 0, x = 0, y = 0, rx = 0, ry = 0, cx = 0, cy = 0, phi = 0, t1 = 0, t2 = 0;
    int32_t large = 0, sweep = 0;
};
int32_t SVGPathCommand(const uint8_t* bytes, int32_t start, int32_t end, uint16_t& command);
inline constexpr auto& SVGReadCommand = SVGPathCommand;
// The points of a path as the path data reader writes them, with one kind byte beside each point.
struct SVGPathBuffer {
    std::unique_ptr<FloatPoint[]> points;
    std::unique_ptr<uint8_t[]> kinds;
};
int32_t SVGPathAdd(FloatPoint* points, uint8_t* kinds, FloatPoint point, int32_t n, uint8_t kind);
inline constexpr auto& SVGAddPoint = SVGPathAdd;
int32_t SVGPathAddRelative(FloatPoint* points, uint8_t* kinds, FloatPoint delta, int32_t n, int32_t ref, uint8_t kind);
int32_t SVGPathAddH(FloatPoint* points, uint8_t* kinds, float x, int32_t n);
int32_t SVGPathAddV(FloatPoint* points, uint8_t* kinds, float y, int32_t n);
int32_t SVGPathAddHRel(FloatPoint* points, uint8_t* kinds, float dx, int32_t n);
int32_t SVGPathAddVRel(FloatPoint* points, uint8_t* kinds, float dy, int32_t n);
int32_t SVGPathAddReflected(FloatPoint* points, uint8_t* kinds, int32_t n);
int32_t SVGPathClose(FloatPoint* points, uint8_t* kinds, int32_t n, int32_t start);
int32_t SVGReadArc(const uint8_t* bytes, int32_t start, int32_t end, SVGArc& arc);
int32_t SVGPathArc(FloatPoint* points, uint8_t* kinds, SVGArc& arc, int32_t n);
int32_t SVGPathArcRelative(FloatPoint* points, uint8_t* kinds, SVGArc& arc, int32_t n);
int32_t SVGArcCenter(FloatPoint* points, uint8_t* kinds, SVGArc& arc, int32_t n);
int32_t SVGArcToCurves(FloatPoint* points, uint8_t* kinds, SVGArc& arc, int32_t n);
void SVGArcSegment(FloatPoint& control, FloatPoint& end, const SVGArc& arc, double from, double to);
// A whole "d" value (source range) appended to the buffer; the new count.
int32_t SVGReadPathData(const uint8_t* bytes, int32_t start, int32_t end, FloatPoint* points, uint8_t* kinds,
                        int32_t n);
// Path data of a short string as a platform path; none when the data is empty. The caller releases it.
GfxPath* SVGPathToCGPath(const ShortString& data);
