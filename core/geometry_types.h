// Plain geometry records shared by the document model, the renderer and the importers:
// float points, rectangles and bounds in document units (0.25 mm, y downwards), 16-bit bounds and the affine matrix.
#pragma once

#include <cstdint>

// A point {x, y} in 32-bit floats.
struct FloatPoint {
    float x; // horizontal position
    float y; // vertical position, growing downwards
};
static_assert(sizeof(FloatPoint) == 8);

// A rectangle given by origin and size; the size may be negative until it is normalised.
struct FloatRect {
    float x; // left edge (origin)
    float y; // top edge (origin)
    float w; // width
    float h; // height
};
static_assert(sizeof(FloatRect) == 16);

// Bounds given by their four edges.
struct FloatBounds {
    float left;
    float top;
    float right;
    float bottom;
};
static_assert(sizeof(FloatBounds) == 16);

// The empty box that bounds computations start from: any point grows it to hold that point.
constexpr FloatBounds kEmptyBounds = {32000.0f, 32000.0f, -32000.0f, -32000.0f};

// 16-bit bounds as object index entries keep them: top, left, bottom, right in whole document units.
struct QDRect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(sizeof(QDRect) == 8);

// 16-bit point, vertical coordinate first.
struct QDPoint {
    int16_t v;
    int16_t h;
};
static_assert(sizeof(QDPoint) == 4);

// Six-float affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineMatrix {
    float a;
    float b;
    float c;
    float d;
    float tx;
    float ty;
};
static_assert(sizeof(AffineMatrix) == 24);
