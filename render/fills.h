// Fills of an object's interior by the pen's fill attributes: plain and transparent fills, fixed 8-unit hatches,
// scalable hatches, hatches and gradients of the drawing's style store, built-in two-colour gradients, and the
// pattern-table hatches of the attribute swatches. Each fills the current path or the current clip.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "platform/gfx.h"

// Fill kind classes (kind & 0xF000).
constexpr uint16_t kFillClassSimple = 0x0000;
constexpr uint16_t kFillClassHatch = 0x1000;
constexpr uint16_t kFillClassGradient = 0x2000;
constexpr uint16_t kFillClassStyleLinear = 0x6000;
constexpr uint16_t kFillClassStyleRadial = 0x7000;
constexpr uint16_t kFillRadial = 0x2800;      // built-in radial gradients (kind & 0xFF00)
constexpr uint16_t kFillStylePattern = 0x100; // class-0 kinds 0x100 + N: the N-th 'patn' definition

// Class 0 by the pen's fill kind and colour: 1 solid, 2 to 7 transparent, 8 paper, 9 to 32 fixed hatches,
// 0x100 + N style patterns. Fills even-odd.
void DrawFillSimple(GfxContext* ctx);
void DrawFillPatternPrint(GfxContext* ctx, uint32_t color, int32_t k);
// On screen the hatch cells start at the path's bounding-box corner.
void DrawFillPatternScreen(GfxContext* ctx, uint32_t color, int32_t k);
void DrawFillStylePatternPrint(GfxContext* ctx, uint32_t color, int32_t n);
void DrawFillStylePatternScreen(GfxContext* ctx, uint32_t color, int32_t n);
// Fills with a 'patn' body {rect, step, size, path handle}.
void DrawStylePatternPrint(GfxContext* ctx, uint32_t color, uint8_t* pattern);

// The path of fixed hatch k (9 to 32) in its cell of kFixedHatchCell units square, as the page strokes it: moves,
// lines and cubic curves (three points) in drawing order. Kinds 31 and 32 are dots stroked at width 1 when printed,
// the others lines of width 0.5. Returns the count of steps (0 for other kinds).
constexpr float kFixedHatchCell = 8;
constexpr int32_t kHatchPathStepsMost = 16;
struct HatchPathStep {
    enum Op : uint8_t { kMove, kLine, kCurve } op;
    float p[6];
};
int32_t FixedHatchCellPath(int32_t k, HatchPathStep out[kHatchPathStepsMost]);

// Scalable hatches: the pen's fill colour, k = the fill kind's low byte, spacing = fillWide.
void DrawFillPenHatch(GfxContext* ctx);
void DrawFillScalableHatch(GfxContext* ctx, uint32_t color, int32_t k, float s);
// The cell size of scalable hatch k at spacing s; false for kinds without a cell.
bool ScalableHatchCellSize(int32_t k, float s, float& cw, float& ch);

// Built-in gradients spread over the rect (the caller has clipped to the shape).
void DrawFillPenGradient(GfxContext* ctx, const FloatRect& r);
void DrawGradient(GfxContext* ctx, const FloatRect& r, uint32_t color, uint16_t kind);
void DrawGradientLinear(GfxContext* ctx, const FloatRect& r, uint32_t color, int32_t code);
void DrawGradientRadial(GfxContext* ctx, const FloatRect& r, uint32_t color, int32_t code);
// 'grad' definition N = the fill kind's low byte; nothing without a style store or such a definition.
void DrawFillStyleGradientLinear(GfxContext* ctx, const FloatRect& r);
void DrawFillStyleGradientRadial(GfxContext* ctx, const FloatRect& r);
// A 'grad' body: five geometry floats, stop count, 8 offsets, 8 colour words.
void DrawStyleGradientLinear(GfxContext* ctx, float x, float y, float w, float h, const uint8_t* gradient);
void DrawStyleGradientRadial(GfxContext* ctx, float x, float y, float w, float h, const uint8_t* gradient);

// The two colours of a built-in gradient, packed by nibbles.
uint32_t GradientStartColor(uint32_t color);
uint32_t GradientEndColor(uint32_t color);
float GradientMidStop(int32_t n);

// Pattern-table entry i into a rectangle (menu and palette swatches), at spacings in sixteenths of scale.
void DrawPatternTableHatch(GfxContext* ctx, const FloatRect& r, int32_t i, float scale);
void DrawHatchLines(GfxContext* ctx, const FloatRect& r, float spacing, int32_t direction);
void HatchOffsetRect(FloatRect& r, float spacing, int32_t direction);
void HatchAlignRect(FloatRect& r, float spacing);

// Pattern-cell callbacks: info = k, s * 256 + k, or the pattern body.
void HatchCellDraw(void* info, GfxContext* cell);
void ScalableHatchCellDraw(void* info, GfxContext* cell);
void StylePatternCellDraw(void* info, GfxContext* cell);
