// Structural similarity of two pictures of one size, on their lightness: the mean over every 11 x 11 window
// (Gaussian weights, sigma 1.5) of the product of the luminance, contrast and structure terms, with the usual
// constants for 8-bit values (K1 0.01, K2 0.03). 1 for identical pictures, near 0 for unrelated ones.
#pragma once

#include <cstdint>
#include <vector>

struct GreyImage {
    int width = 0, height = 0;
    std::vector<float> value; // 0..255, row by row
};

// RGBA bytes flattened over white (transparent pixels count as paper) into lightness (Rec. 601 weights).
GreyImage GreyFromRGBA(int width, int height, const std::vector<uint8_t>& rgba);

// -1 when the sizes differ or a picture is empty.
double StructuralSimilarity(const GreyImage& a, const GreyImage& b);
