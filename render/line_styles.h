// Between the pen and the graphics context: view transforms, dashes, line width, caps and joins, colour words under
// the display mode, wire colours and two-colour wires, and grid lines.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "platform/gfx.h"

// ---- View transforms (each concatenates onto the context's current transform) ----
// The record's view transform; the drawing scale becomes |a|.
void DrawConcatView(GfxContext* ctx, const GraphicRecord* g);
// (s, 0, 0, -s, x, y) for contexts whose y axis points up; the drawing scale becomes s.
void DrawConcatFlip(GfxContext* ctx, float x, float y, float s);
void DrawConcatRotation(GfxContext* ctx, float cx, float cy, double degrees);
// Content laid out y-up in a box of sw x sh lands in the rect (x, y, w, h) of a y-down view.
void DrawConcatRectMap(GfxContext* ctx, float x, float y, float w, float h, float sw, float sh);
// Mirrors a rect with a negative width about its vertical centre line, and one with a positive height (or any rect
// in output) about its horizontal centre line.
void DrawConcatMirror(GfxContext* ctx, const FloatRect& r);
// Origin at (x, y) with y up for text (mirrored by the signs of sx and sy); the text matrix becomes the identity.
void DrawConcatTextFlip(GfxContext* ctx, float x, float y, float sx, float sy);
// The matrix under which a circle of the returned radius centred at (x + r, y + r) becomes the ellipse in the rect.
float MatrixForEllipse(AffineMatrix& m, const FloatRect& r);

// ---- Lengths that dashes are centred on (each flattens the main item into the point buffer) ----
float CurveGetLength(const uint8_t* item);
inline constexpr auto& ObjCurveLength = CurveGetLength;
// 0 for a closed path (code flag 0x400), whose dashes start at phase 0.
float PointListGetLength(const uint8_t* item);
inline constexpr auto& ObjPathLength = PointListGetLength;
float ObjArcLength(const uint8_t* item);

// ---- Line state ----
// Line kinds: 0 solid, 1 to 13 built-in dashes (kind & 31, so 14 to 31 solid), 32 to 255 solid, 256 + N the N-th
// 'dash' definition of the style store in force.
constexpr uint16_t kLineKindWire = 0x20;         // the line is drawn as a wire
constexpr uint16_t kLineKindNoCentring = 0x4000; // a line's dash starts at phase 0
constexpr uint16_t kLineKindStyle = 256;

// The built-in pattern of kind & 31 at the width; count 0 for other kinds.
void DashForKind(DashPattern& out, float width, int32_t kind);
// The family with a variable long dash a * w (kinds 1, 2, 3, 5, 6, 8); count 0 for others.
void DashForLongKind(DashPattern& out, float a, float w, int32_t kind);
// Kinds below 32 at a width of at least 1; from 256 the style definition scaled by the real width; else solid.
void DashForLine(DashPattern& out, float width, int32_t kind);
// Sets the dash of a line kind so that the pattern starts at its beginning. The phase is 0, not one whole period:
// cairo repeats a pattern of an odd number of lengths doubled, so a phase of one period would start it inverted.
void DrawSetLineDash(GfxContext* ctx, float width, int32_t kind);
// The pen's dash, phase 0.
void DrawSetPenDash(GfxContext* ctx);
// The dash centred on a stroke of that length, so that both ends show the same part of the pattern.
void DrawSetDashCentered(GfxContext* ctx, const DashPattern& dash, float length);
void DrawSetLineDashForLength(GfxContext* ctx, float length);
// True when the pen's line kind gives a dash (only then does the length of a stroke place its dash).
bool PenDashed();
// The width, raised to a hairline of 0.25 device units in output (0.5 on screen), else divided by LineWidthDivisor.
void DrawSetLineWidth(GfxContext* ctx, float width);
// Cap 0 butt, 1 round, 2 square; the join is miter for square caps, round otherwise.
void DrawSetLineCaps(GfxContext* ctx, int32_t cap);
// The smallest built-in kind (1 to 12) whose pattern at the width equals the record; 0 when none does.
int32_t DashKindForPattern(const DashPattern& dash, float width);

// ---- Colours ----
// RGB as byte / 255, no display rule.
void ColorToRGB(float out[3], uint32_t color);
inline constexpr auto& ColorUnpackRGB = ColorToRGB;
// RGB under the display rules: paper white and ink black swap when inverted; other colours show only in the colour
// display, else as ink.
void ColorToDeviceRGB(float out[3], uint32_t color);
// Grey or RGB under the display rules with alpha (1 - T/255) x the pen's opacity.
void DrawSetStrokeColor(GfxContext* ctx, uint32_t color);
void DrawSetFillColor(GfxContext* ctx, uint32_t color);
// Fill levels 2 to 7 replace the transparency byte (1/8 to 15/16 transparent); level 8 is paper.
uint32_t ColorWithFillLevel(uint32_t color, int32_t level);
float ColorAlphaFromByte(uint32_t b);
// Conductor colours 1 to 16 (13 to 16 two colours packed by nibbles); 0 for other codes and colours.
uint32_t WireColorRGB(int32_t code);
int32_t WireColorCode(uint32_t color);
void DrawSetInkStroke(GfxContext* ctx, float alpha);
void DrawSetWireStroke(GfxContext* ctx, uint32_t color, float alpha);
// Stripes of a two-colour wire's second colour: equal dashes and gaps of 4 x width (4 for thin wires).
void DrawSetWireStripes(GfxContext* ctx, float width);

// ---- Grid lines: every n-th line from the origin left out, the origin line kept; stroked once at the end ----
// Horizontal lines from x = a to x = b in the current graphics context; a step that is not positive draws nothing.
void DrawGridLinesH(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax, float a, float b, float originX,
                    float originY, float stepX, float stepY, int32_t n);
// Vertical lines from y = a to y = b.
void DrawGridLinesV(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax, float a, float b, float originX,
                    float originY, float stepX, float stepY, int32_t n);
