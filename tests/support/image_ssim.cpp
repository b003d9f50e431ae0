/*
 * Turns RGBA pixels into lightness pictures and scores how alike two of them are. GreyFromRGBA
 * makes the pictures, and StructuralSimilarity blurs their values, squares and products into local
 * means, then averages one score per pixel. The value arrays must hold width times height entries,
 * since the blur indexes them by the sizes.
 */
#include "support/image_ssim.h"

#include <cmath>

GreyImage GreyFromRGBA(int width, int height, const std::vector<uint8_t>& rgba) {
    GreyImage g;
    // A short buffer gives the empty picture, which StructuralSimilarity answers with -1.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return g;
    g.width = width;
    g.height = height;
    g.value.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < g.value.size(); ++i) {
        float a = rgba[i * 4 + 3] / 255.0f;
        float channel[3];
        for (int c = 0; c < 3; ++c)
            channel[c] = rgba[i * 4 + size_t(c)] * a + 255.0f * (1 - a);
        g.value[i] = 0.299f * channel[0] + 0.587f * channel[1] + 0.114f * channel[2];
    }
    return g;
}

namespace {

constexpr int kRadius = 5;

// One pass of the separable Gaussian along rows or columns into out; the window is cut at the edges and its
// weights renormalised, so that border pixels are compared by what lies inside the picture.
void Blur(const std::vector<float>& in, std::vector<float>& out, int w, int h, const float* kernel, bool alongRows) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sum = 0, weight = 0;
            for (int k = -kRadius; k <= kRadius; ++k) {
                int xx = alongRows ? x + k : x, yy = alongRows ? y : y + k;
                if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                sum += kernel[k + kRadius] * in[size_t(yy) * size_t(w) + size_t(xx)];
                weight += kernel[k + kRadius];
            }
            // The weight can't be zero, because k = 0 lies inside the picture.
            out[size_t(y) * size_t(w) + size_t(x)] = sum / weight;
        }
}

// The picture smoothed in place; `scratch` is a buffer of its size.
void Smooth(std::vector<float>& values, std::vector<float>& scratch, int w, int h, const float* kernel) {
    // The first pass needs a separate output: written in place, it would blur values already
    // blurred.
    Blur(values, scratch, w, h, kernel, true);
    Blur(scratch, values, w, h, kernel, false);
}

} // namespace

double StructuralSimilarity(const GreyImage& a, const GreyImage& b) {
    if (a.width <= 0 || a.height <= 0 || a.width != b.width || a.height != b.height) return -1;
    int w = a.width, h = a.height;
    float kernel[2 * kRadius + 1];
    for (int k = -kRadius; k <= kRadius; ++k)
        kernel[k + kRadius] = std::exp(-float(k * k) / (2 * 1.5f * 1.5f));
    size_t n = a.value.size();
    std::vector<float> muA = a.value, muB = b.value, sAA(n), sBB(n), sAB(n), scratch(n);
    for (size_t i = 0; i < n; ++i) {
        sAA[i] = a.value[i] * a.value[i];
        sBB[i] = b.value[i] * b.value[i];
        sAB[i] = a.value[i] * b.value[i];
    }
    for (std::vector<float>* v : {&muA, &muB, &sAA, &sBB, &sAB})
        Smooth(*v, scratch, w, h, kernel);
    // These are 6.5025 and 58.5225. They keep the quotient defined where both pictures are flat:
    // all 0 against all 255 scores about 0.0001.
    const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        double ma = muA[i], mb = muB[i];
        // Mean of squares less square of mean; this holds because Blur's weights are normalised to
        // sum to 1.
        double va = sAA[i] - ma * ma, vb = sBB[i] - mb * mb, cov = sAB[i] - ma * mb;
        total += ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
    }
    return total / double(n);
}
