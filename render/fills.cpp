// Plain fills, hatches (fixed, scalable, style-defined and pattern-table), built-in and style-defined gradients.
#include "render/fills.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/data_buffer.h"
#include "core/geometry.h"
#include "core/graphic_stores.h"
#include "core/handle_registry.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "render/line_styles.h"
#include "render/render_state.h"

namespace {

// The colour hatches and patterns are painted in: the device colour with the pen's opacity.
GfxColor PatternColor(uint32_t color) {
    float rgb[3];
    ColorToDeviceRGB(rgb, color);
    double alpha = ColorAlphaFromByte(color >> 24) * Pen.opacity;
    return GfxColor{rgb[0], rgb[1], rgb[2], alpha};
}

// A gradient colour: device RGB with the colour's own transparency, not the pen's opacity.
GfxColor GradientColor(uint32_t color) {
    float rgb[3];
    ColorToDeviceRGB(rgb, color);
    return GfxColor{rgb[0], rgb[1], rgb[2], ColorAlphaFromByte(color >> 24)};
}

struct Segment {
    float x1, y1, x2, y2;
};

// Kinds 9 to 24 and 29 to 32 as straight segments in the 8 x 8 cell; kinds 25 to 28 are drawn apart.
struct HatchCell {
    int32_t count;
    Segment segments[8];
};

constexpr HatchCell kHatchCells[24] = {
    {1, {{0, 0.5, 8, 0.5}}},                                                                         // 9
    {1, {{0.5, 0, 0.5, 8}}},                                                                         // 10
    {1, {{8, 0, 0, 8}}},                                                                             // 11
    {1, {{0, 0, 8, 8}}},                                                                             // 12
    {2, {{0, 0.5, 8, 0.5}, {0, 4.5, 8, 4.5}}},                                                       // 13
    {2, {{0.5, 0, 0.5, 8}, {4.5, 0, 4.5, 8}}},                                                       // 14
    {3, {{4, 0, 0, 4}, {8, 0, 0, 8}, {8, 4, 4, 8}}},                                                 // 15
    {3, {{0, 4, 4, 8}, {0, 0, 8, 8}, {4, 0, 8, 4}}},                                                 // 16
    {2, {{0, 0.5, 8, 0.5}, {0.5, 0, 0.5, 8}}},                                                       // 17
    {4, {{0, 0.5, 8, 0.5}, {0, 4.5, 8, 4.5}, {0.5, 0, 0.5, 8}, {4.5, 0, 4.5, 8}}},                   // 18
    {2, {{8, 0, 0, 8}, {0, 0, 8, 8}}},                                                               // 19
    {6, {{4, 0, 0, 4}, {8, 0, 0, 8}, {8, 4, 4, 8}, {0, 4, 4, 8}, {0, 0, 8, 8}, {4, 0, 8, 4}}},       // 20
    {3, {{0, 0.5, 2, 0.5}, {4, 0.5, 8, 0.5}, {0, 4.5, 6, 4.5}}},                                     // 21
    {3, {{0.5, 0, 0.5, 2}, {0.5, 4, 0.5, 8}, {4.5, 0, 4.5, 6}}},                                     // 22
    {4, {{3.5, 0.5, 0.5, 3.5}, {7.5, 0.5, 4.5, 3.5}, {3.5, 4.5, 0.5, 7.5}, {7.5, 4.5, 4.5, 7.5}}},   // 23
    {4, {{0.5, 0.5, 3.5, 3.5}, {4.5, 0.5, 7.5, 3.5}, {0.5, 4.5, 3.5, 7.5}, {4.5, 4.5, 7.5, 7.5}}},   // 24
    {0, {}},                                                                                         // 25
    {0, {}},                                                                                         // 26
    {0, {}},                                                                                         // 27
    {0, {}},                                                                                         // 28
    {3, {{0, 0.5, 8, 0.5}, {0, 4.5, 8, 4.5}, {8, 0, 0, 8}}},                                         // 29
    {3, {{0, 0.5, 8, 0.5}, {0, 4.5, 8, 4.5}, {0, 0, 8, 8}}},                                         // 30
    {5, {{0, 0.5, 1, 0.5}, {4, 2.5, 5, 2.5}, {7, 3.5, 8, 3.5}, {2, 5.5, 3, 5.5}, {6, 7.5, 7, 7.5}}}, // 31
    {8,
     {{0, 0.5, 1, 0.5},
      {3, 1.5, 4, 1.5},
      {7, 2.5, 8, 2.5},
      {4, 3.5, 5, 3.5},
      {1, 4.5, 2, 4.5},
      {6, 5.5, 7, 5.5},
      {2, 6.5, 3, 6.5},
      {5, 7.5, 6, 7.5}}}, // 32
};

void AddSegment(GfxContext* ctx, const Segment& s) {
    GfxMoveToPoint(ctx, s.x1, s.y1);
    GfxAddLineToPoint(ctx, s.x2, s.y2);
}

// Strokes fixed hatch cell k (9 to 32) at the origin; kinds 31 and 32 keep the line width in force.
void HatchCellStroke(GfxContext* ctx, int32_t k) {
    HatchPathStep steps[kHatchPathStepsMost];
    int32_t n = FixedHatchCellPath(k, steps);
    if (n == 0) return;
    if (k < 31) GfxSetLineWidth(ctx, 0.5);
    GfxBeginPath(ctx);
    for (int32_t i = 0; i < n; ++i) {
        const float* p = steps[i].p;
        switch (steps[i].op) {
        case HatchPathStep::kMove:
            GfxMoveToPoint(ctx, p[0], p[1]);
            break;
        case HatchPathStep::kLine:
            GfxAddLineToPoint(ctx, p[0], p[1]);
            break;
        case HatchPathStep::kCurve:
            GfxAddCurveToPoint(ctx, p[0], p[1], p[2], p[3], p[4], p[5]);
            break;
        }
    }
    GfxStrokePath(ctx);
}

// The segments of scalable hatch k at spacing s; returns the count (0 for kinds without a cell).
int32_t ScalableHatchSegments(int32_t k, float s, Segment out[6]) {
    auto set = [&](std::initializer_list<Segment> list) {
        int32_t n = 0;
        for (const Segment& seg : list)
            out[n++] = seg;
        return n;
    };
    float h = 0.5f;
    switch (k) {
    case 1:
        return set({{0, h, s, h}});
    case 2:
        return set({{h, 0, h, s}});
    case 3:
        return set({{s, 0, 0, s}});
    case 4:
        return set({{0, 0, s, s}});
    case 5:
        return set({{s, 0, 0, s}, {0, 0, s, s}});
    case 6:
        return set({{0, h, s, h}, {h, 0, h, s}});
    case 7:
        return set({{0, h, 2 * s, h}, {h, 0, h, s}});
    case 8:
        return set({{0, h, s, h}, {h, 0, h, 2 * s}});
    case 9:
        return set({{0, h, 3 * s, h},
                    {0, s + h, 3 * s, s + h},
                    {0, 2 * s + h, 3 * s, 2 * s + h},
                    {3 * s, 0, 0, 3 * s},
                    {1.5f * s, 0, 0, 1.5f * s},
                    {3 * s, 1.5f * s, 1.5f * s, 3 * s}});
    case 10:
        return set({{0, h, 3 * s, h},
                    {0, s + h, 3 * s, s + h},
                    {0, 2 * s + h, 3 * s, 2 * s + h},
                    {0, 0, 3 * s, 3 * s},
                    {1.5f * s, 0, 3 * s, 1.5f * s},
                    {0, 1.5f * s, 1.5f * s, 3 * s}});
    case 11:
        return set({{s, 0, 0.25f * s, 0.75f * s}});
    case 12:
        return set({{0, 0, 0.75f * s, 0.75f * s}});
    case 13:
        return set({{s, 0, 0.25f * s, 0.75f * s},
                    {2 * s, s, 1.25f * s, 1.75f * s},
                    {2 * s, 0, 1.75f * s, 0.25f * s},
                    {1.5f * s, 0.5f * s, 1.25f * s, 0.75f * s},
                    {s, s, 0.75f * s, 1.25f * s},
                    {0.5f * s, 1.5f * s, 0.25f * s, 1.75f * s}});
    case 14:
        return set({{0, 0, 0.75f * s, 0.75f * s},
                    {s, s, 1.75f * s, 1.75f * s},
                    {s, 0, 1.25f * s, 0.25f * s},
                    {1.5f * s, 0.5f * s, 1.75f * s, 0.75f * s},
                    {0, s, 0.25f * s, 1.25f * s},
                    {0.5f * s, 1.5f * s, 0.75f * s, 1.75f * s}});
    case 15:
        return set({{s, 0, 0, s}, {1.5f * s, 0, 0, 1.5f * s}, {1.5f * s, s, s, 1.5f * s}});
    case 16:
        return set({{0, 0, 1.5f * s, 1.5f * s}, {0.5f * s, 0, 1.5f * s, s}, {0, s, 0.5f * s, 1.5f * s}});
    default:
        return 0;
    }
}

// The body of a 'patn' style: the cell's bounds, the tiling steps of printed patterns, the width the cell's path
// is stroked with (0: filled) and the handle of that path.
struct PatternRecord {
    FloatRect rect;
    float step[2];
    float size;
    uint32_t path;
};
static_assert(sizeof(PatternRecord) == kPatternBodySize);

PatternRecord PatternRecordOf(const uint8_t* body) {
    PatternRecord r;
    std::memcpy(&r, body, sizeof r);
    return r;
}
FloatRect PatternRect(const uint8_t* body) {
    return PatternRecordOf(body).rect;
}
const GfxPath* PatternPath(const uint8_t* body) {
    return static_cast<const GfxPath*>(HandleGet(PatternRecordOf(body).path));
}

void ReleasePathObject(void* path) {
    GfxPathRelease(static_cast<GfxPath*>(path));
}

// The one pattern record that printed style patterns share.
uint8_t gScratchPattern[kPatternBodySize];

} // namespace

// ---- Fixed hatch cells ----

int32_t FixedHatchCellPath(int32_t k, HatchPathStep out[kHatchPathStepsMost]) {
    if (k < 9 || k > 32) return 0;
    int32_t n = 0;
    auto move = [&](float x, float y) { out[n++] = {HatchPathStep::kMove, {x, y}}; };
    auto line = [&](float x, float y) { out[n++] = {HatchPathStep::kLine, {x, y}}; };
    auto curve = [&](float x1, float y1, float x2, float y2, float x3, float y3) {
        out[n++] = {HatchPathStep::kCurve, {x1, y1, x2, y2, x3, y3}};
    };
    switch (k) {
    case 25:
        move(0, 4);
        line(2, 6);
        line(6, 2);
        line(8, 4);
        break;
    case 26:
        move(4, 0);
        line(6, 2);
        line(2, 6);
        line(4, 8);
        break;
    case 27:
        move(0, 4);
        curve(4, 8, 4, 0, 8, 4);
        break;
    case 28:
        move(4, 0);
        curve(8, 4, 0, 4, 4, 8);
        break;
    default: {
        const HatchCell& cell = kHatchCells[k - 9];
        for (int32_t i = 0; i < cell.count; ++i) {
            move(cell.segments[i].x1, cell.segments[i].y1);
            line(cell.segments[i].x2, cell.segments[i].y2);
        }
        break;
    }
    }
    return n;
}

// ---- Class 0 ----

void DrawFillSimple(GfxContext* ctx) {
    int32_t kind = Pen.fillKind;
    if (kind >= 1 && kind <= 8) {
        uint32_t color = kind == 1 ? Pen.fillColor : ColorWithFillLevel(Pen.fillColor, kind);
        DrawSetFillColor(ctx, color);
        GfxEOFillPath(ctx);
        return;
    }
    bool print = DrawMode & kModeOutput;
    if (kind & kFillStylePattern) {
        if (print)
            DrawFillStylePatternPrint(ctx, Pen.fillColor, kind & 0xFF);
        else
            DrawFillStylePatternScreen(ctx, Pen.fillColor, kind & 0xFF);
    } else if (kind > 8) {
        if (print)
            DrawFillPatternPrint(ctx, Pen.fillColor, kind);
        else
            DrawFillPatternScreen(ctx, Pen.fillColor, kind);
    }
    GfxBeginPath(ctx);
}

void HatchCellDraw(void* info, GfxContext* cell) {
    // A printed cell starts at width 1, which kinds 31 and 32 keep.
    GfxSetLineWidth(cell, 1);
    HatchCellStroke(cell, int32_t(reinterpret_cast<intptr_t>(info)));
}

void DrawFillPatternPrint(GfxContext* ctx, uint32_t color, int32_t k) {
    if (k < 9 || k > 32) {
        GfxBeginPath(ctx);
        return;
    }
    GfxSetFillPattern(ctx, GfxRect{0, 0, 9, 9}, GfxGetCTM(ctx), 8, 8, HatchCellDraw,
                      reinterpret_cast<void*>(intptr_t(k)), PatternColor(color));
    GfxEOFillPath(ctx);
}

// Bounds of a hatch drawn cell by cell: the cells in all, and the coordinates they stand at.
constexpr double kHatchCellsMost = 1 << 20;
constexpr double kHatchExtentMost = 1e12;
// Each cell drawn costs about the pixels its strokes cover. Under an even transform the cells tile the view, once
// over; a skewed or squeezed one stacks many cells over the same pixels (thousands of slivers, each a long stroke
// through the whole view). Beyond this many layers on average the fill is left out.
constexpr double kHatchLayersMost = 16;
// Cells smaller than this part of a pixel (a view zoomed far out, or a transform of damaged data) would be drawn a
// dozen or more to each pixel, stroke by stroke, to show no more than a tone: the fill is left out.
constexpr double kHatchCellPixelsLeast = 1.0 / 16;

namespace {

// The cells of fixed hatch k from (x0, y0) up to (x1, y1), 8 units apart.
struct HatchCells {
    int32_t k;
    double x0, y0, x1, y1;
};

void HatchCellsDraw(void* info, GfxContext* ctx) {
    const HatchCells& c = *static_cast<const HatchCells*>(info);
    for (double y = c.y0; y < c.y1; y += 8) {
        for (double x = c.x0; x < c.x1; x += 8) {
            GfxSaveGState(ctx);
            GfxTranslateCTM(ctx, x, y);
            HatchCellStroke(ctx, c.k);
            GfxRestoreGState(ctx);
        }
    }
}

} // namespace

void DrawFillPatternScreen(GfxContext* ctx, uint32_t color, int32_t k) {
    if (k < 9 || k > 32) {
        GfxBeginPath(ctx);
        return;
    }
    GfxSaveGState(ctx);
    GfxRect box = GfxGetPathBoundingBox(ctx);
    GfxSetStrokeColor(ctx, PatternColor(color));
    GfxTranslateCTM(ctx, box.x, box.y);
    GfxSetLineCap(ctx, GfxLineCap::Butt);
    // Only cells that meet both the path's box and the clip are drawn; the others would be cut away whole.
    GfxRect clip = GfxGetClipBoundingBox(ctx);
    double x0 = std::max(0.0, std::floor(clip.x / 8) * 8), y0 = std::max(0.0, std::floor(clip.y / 8) * 8);
    double x1 = std::min(box.w, clip.x + clip.w), y1 = std::min(box.h, clip.y + clip.h);
    // A transform that shrinks the cells far below a pixel asks for more of them than any view holds (a few
    // hundred thousand at most), or for places where a step of 8 is lost to rounding; such a fill is left out
    // rather than drawn cell by cell for hours.
    double extent = std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
    double cells = std::max(0.0, std::ceil((x1 - x0) / 8)) * std::max(0.0, std::ceil((y1 - y0) / 8));
    GfxMatrix m = GfxGetCTM(ctx);
    GfxRect view = GfxGetDeviceClipBoundingBox(ctx);
    double cellW = std::min(8 * (std::fabs(m.a) + std::fabs(m.c)), view.w);
    double cellH = std::min(8 * (std::fabs(m.b) + std::fabs(m.d)), view.h);
    double cellPixels = 64 * std::fabs(m.a * m.d - m.b * m.c);
    if (!(extent < kHatchExtentMost) || ((x1 - x0) / 8) * ((y1 - y0) / 8) > kHatchCellsMost ||
        !(cellPixels >= kHatchCellPixelsLeast) ||
        cells * cellW * cellH > kHatchLayersMost * std::max(view.w * view.h, 1.0)) {
        GfxBeginPath(ctx);
        GfxRestoreGState(ctx);
        return;
    }
    HatchCells drawn{k, x0, y0, x1, y1};
    GfxEOFillPathWithDrawing(ctx, HatchCellsDraw, &drawn);
    GfxRestoreGState(ctx);
}

void StylePatternCellDraw(void* info, GfxContext* cell) {
    auto* body = static_cast<const uint8_t*>(info);
    const GfxPath* path = PatternPath(body);
    if (!path) return;
    float size = LoadF32(body + 24);
    GfxBeginPath(cell);
    GfxAddPath(cell, path);
    if (size != 0) {
        GfxSetLineWidth(cell, size);
        GfxSetLineCap(cell, GfxLineCap::Butt);
        GfxStrokePath(cell);
    } else {
        GfxFillPath(cell);
    }
}

void DrawStylePatternPrint(GfxContext* ctx, uint32_t color, uint8_t* pattern) {
    FloatRect r = PatternRect(pattern);
    if (!(r.w > 0 && r.h > 0) || !PatternPath(pattern)) {
        StyleReleasePattern(pattern);
        GfxBeginPath(ctx);
        return;
    }
    GfxSetFillPattern(ctx, GfxRect{r.x, r.y, r.w, r.h}, GfxGetCTM(ctx), LoadF32(pattern + 16), LoadF32(pattern + 20),
                      StylePatternCellDraw, pattern, PatternColor(color));
    StyleReleasePattern(pattern);
    GfxEOFillPath(ctx);
}

void DrawFillStylePatternPrint(GfxContext* ctx, uint32_t color, int32_t n) {
    if (StyleGetPattern(RenderStyles, gScratchPattern, n) < kPatternBodySize) {
        GfxBeginPath(ctx);
        return;
    }
    // The fill works on its own copy of the path: the stored one belongs to the style store.
    const GfxPath* stored = PatternPath(gScratchPattern);
    GfxPath* copy = stored ? GfxPathCreateCopy(stored) : nullptr;
    StoreU32(gScratchPattern + 28, copy ? HandleRegister(copy, ReleasePathObject) : 0);
    DrawStylePatternPrint(ctx, color, gScratchPattern);
}

namespace {

// The tiles of a style-store pattern over a path's box of w x h units, cells r.w x r.h apart.
struct StylePatternTiles {
    const GfxPath* path;
    FloatRect r;
    float size;
    double w, h;
};

void StylePatternTilesDraw(void* info, GfxContext* ctx) {
    const StylePatternTiles& t = *static_cast<const StylePatternTiles*>(info);
    if (!(t.r.w > 0 && t.r.h > 0)) return;
    for (double y = 0; y < t.h; y += t.r.h) {
        for (double x = 0; x < t.w; x += t.r.w) {
            GfxSaveGState(ctx);
            GfxTranslateCTM(ctx, x, y);
            GfxBeginPath(ctx);
            GfxAddPath(ctx, t.path);
            if (t.size != 0)
                GfxStrokePath(ctx);
            else
                GfxFillPath(ctx);
            GfxRestoreGState(ctx);
        }
    }
}

} // namespace

void DrawFillStylePatternScreen(GfxContext* ctx, uint32_t color, int32_t n) {
    uint8_t body[kPatternBodySize];
    const GfxPath* path = nullptr;
    if (StyleGetPattern(RenderStyles, body, n) < kPatternBodySize || !(path = PatternPath(body))) {
        GfxBeginPath(ctx);
        return;
    }
    FloatRect r = PatternRect(body);
    float size = LoadF32(body + 24);
    GfxSaveGState(ctx);
    GfxRect box = GfxGetPathBoundingBox(ctx);
    GfxColor c = PatternColor(color);
    GfxSetStrokeColor(ctx, c);
    GfxSetFillColor(ctx, c);
    GfxTranslateCTM(ctx, box.x, box.y);
    GfxSetLineCap(ctx, GfxLineCap::Butt);
    GfxSetLineWidth(ctx, size);
    // The tiles are drawn apart and filled through the path once, not under a clip to the path.
    StylePatternTiles tiles{path, r, size, box.w, box.h};
    GfxEOFillPathWithDrawing(ctx, StylePatternTilesDraw, &tiles);
    GfxRestoreGState(ctx);
}

// ---- Scalable hatches ----

bool ScalableHatchCellSize(int32_t k, float s, float& cw, float& ch) {
    cw = ch = 0;
    if (k < 1 || k > 16) return false;
    float fw = 1, fh = 1;
    switch (k) {
    case 7:
        fw = 2;
        break;
    case 8:
        fh = 2;
        break;
    case 9:
    case 10:
        fw = fh = 3;
        break;
    case 13:
    case 14:
        fw = fh = 2;
        break;
    case 15:
    case 16:
        fw = fh = 1.5f;
        break;
    default:
        break;
    }
    cw = fw * s;
    ch = fh * s;
    return true;
}

void ScalableHatchCellDraw(void* info, GfxContext* cell) {
    auto word = int32_t(reinterpret_cast<intptr_t>(info));
    Segment segments[6];
    int32_t n = ScalableHatchSegments(word & 0xFF, float(word >> 8), segments);
    GfxSetLineWidth(cell, 0.5);
    GfxBeginPath(cell);
    for (int32_t i = 0; i < n; ++i)
        AddSegment(cell, segments[i]);
    GfxStrokePath(cell);
}

void DrawFillScalableHatch(GfxContext* ctx, uint32_t color, int32_t k, float s) {
    float cw, ch;
    if (!ScalableHatchCellSize(k, s, cw, ch) || !(cw > 0 && ch > 0)) {
        GfxBeginPath(ctx);
        return;
    }
    intptr_t info = intptr_t(s) * 256 + k;
    GfxSetFillPattern(ctx, GfxRect{0, 0, cw + 1, ch + 1}, GfxGetCTM(ctx), cw, ch, ScalableHatchCellDraw,
                      reinterpret_cast<void*>(info), PatternColor(color));
    GfxEOFillPath(ctx);
}

void DrawFillPenHatch(GfxContext* ctx) {
    DrawFillScalableHatch(ctx, Pen.fillColor, Pen.fillKind & 0xFF, float(int16_t(Pen.fillWide)));
}

// ---- Gradients ----

uint32_t GradientStartColor(uint32_t color) {
    return (color & 0xF0F0F0F0u) | ((color >> 4) & 0x0F0F0F0Fu);
}

uint32_t GradientEndColor(uint32_t color) {
    return (color & 0x0F0F0F0Fu) | ((color << 4) & 0xF0F0F0F0u);
}

float GradientMidStop(int32_t n) {
    return 1.0f - float(n) / 8.0f;
}

void DrawGradientLinear(GfxContext* ctx, const FloatRect& r, uint32_t color, int32_t code) {
    int32_t n = (code >> 4) & 15, d = code & 15;
    GfxColor start = GradientColor(GradientStartColor(color)), end = GradientColor(GradientEndColor(color));
    GfxGradientStop stops[3] = {{0, start}, {GradientMidStop(n), end}, {1, start}};
    double x = r.x, y = r.y, w = r.w, h = r.h;
    GfxPoint p0{x, y}, p1{x + w, y};
    bool extend = false;
    switch (d) {
    case 0:
    case 8:
        break;
    case 1:
    case 9:
        p1 = {x + w, y + h / 2};
        extend = true;
        break;
    case 2:
    case 10:
        p1 = {x + w, y + h};
        break;
    case 3:
    case 11:
        p1 = {x + w / 2, y + h};
        extend = true;
        break;
    case 4:
    case 12:
        p1 = {x, y + h};
        break;
    case 5:
    case 13:
        p0 = {x + w / 2, y};
        p1 = {x, y + h};
        extend = true;
        break;
    case 6:
        p0 = {x + w, y};
        p1 = {x, y + h};
        break;
    case 7:
    case 15:
        p0 = {x, y + h / 2};
        p1 = {x + w, y};
        extend = true;
        break;
    case 14:
        p0 = {x, y + h};
        p1 = {x + w, y};
        break;
    default:
        break;
    }
    GfxDrawLinearGradient(ctx, stops, p0, p1, false, extend);
}

void DrawGradientRadial(GfxContext* ctx, const FloatRect& r, uint32_t color, int32_t code) {
    if (r.w == 0) return;
    int32_t n = (code >> 4) & 15, d = code & 15;
    GfxGradientStop stops[2] = {{0, GradientColor(GradientStartColor(color))},
                                {1, GradientColor(GradientEndColor(color))}};
    double u = 1 - (n - 4) / 4.0, v = 1 - (d - 4) / 4.0, half = r.w / 2.0;
    GfxSaveGState(ctx);
    GfxTranslateCTM(ctx, r.x, r.y);
    GfxScaleCTM(ctx, 1, double(r.h) / r.w);
    GfxDrawRadialGradient(ctx, stops, GfxPoint{(u + 1) / 2 * half, (v + 1) / 2 * half}, half,
                          GfxPoint{u * half, v * half}, 0, true, true);
    GfxRestoreGState(ctx);
}

void DrawGradient(GfxContext* ctx, const FloatRect& r, uint32_t color, uint16_t kind) {
    if ((kind & 0xFF00) == kFillRadial)
        DrawGradientRadial(ctx, r, color, kind & 0xFF);
    else if ((kind & 0xFF00) == kFillClassGradient)
        DrawGradientLinear(ctx, r, color, kind & 0xFF);
}

void DrawFillPenGradient(GfxContext* ctx, const FloatRect& r) {
    DrawGradient(ctx, r, Pen.fillColor, Pen.fillKind);
}

namespace {

// The body of a 'grad' style: five floats of geometry (x1, y1, x2, y2 of a linear gradient; cx, cy, fx, fy, r of a
// radial one, as fractions of the filled rectangle), then up to eight stops.
struct GradientRecord {
    float geometry[5];
    int32_t count;
    float offsets[8];
    uint32_t colors[8];
};
static_assert(sizeof(GradientRecord) == kGradientBodySize);

GradientRecord GradientRecordOf(const uint8_t* body) {
    GradientRecord r;
    std::memcpy(&r, body, sizeof r);
    return r;
}

int32_t GradientStops(const GradientRecord& g, GfxGradientStop out[8]) {
    int32_t count = std::clamp(g.count, 0, 8);
    for (int32_t i = 0; i < count; ++i)
        out[i] = GfxGradientStop{g.offsets[i], GradientColor(g.colors[i])};
    return count;
}

} // namespace

void DrawStyleGradientLinear(GfxContext* ctx, float x, float y, float w, float h, const uint8_t* gradient) {
    GradientRecord g = GradientRecordOf(gradient);
    GfxGradientStop stops[8];
    int32_t count = GradientStops(g, stops);
    if (count < 1) return;
    GfxSaveGState(ctx);
    GfxTranslateCTM(ctx, x, y);
    GfxDrawLinearGradient(ctx, std::span(stops, size_t(count)), GfxPoint{g.geometry[0] * w, g.geometry[1] * h},
                          GfxPoint{g.geometry[2] * w, g.geometry[3] * h}, false, false);
    GfxRestoreGState(ctx);
}

void DrawStyleGradientRadial(GfxContext* ctx, float x, float y, float w, float h, const uint8_t* gradient) {
    GradientRecord g = GradientRecordOf(gradient);
    GfxGradientStop stops[8];
    int32_t count = GradientStops(g, stops);
    if (count < 1 || w == 0) return;
    double cx = g.geometry[0], cy = g.geometry[1], fx = g.geometry[2], fy = g.geometry[3], radius = g.geometry[4];
    // A focus outside the circle is drawn from the circle's edge toward it, as SVG readers draw it: a gradient whose
    // focus lies outside would only paint the cone between the two and leave the rest of the shape empty.
    double fdx = fx - cx, fdy = fy - cy, reach = std::hypot(fdx, fdy);
    if (radius > 0 && reach > 0.99 * radius) {
        fx = cx + fdx * 0.99 * radius / reach;
        fy = cy + fdy * 0.99 * radius / reach;
    }
    GfxSaveGState(ctx);
    GfxTranslateCTM(ctx, x, y);
    GfxScaleCTM(ctx, 1, double(h) / w);
    GfxDrawRadialGradient(ctx, std::span(stops, size_t(count)), GfxPoint{fx * w, fy * w}, 0, GfxPoint{cx * w, cy * w},
                          radius * w, true, true);
    GfxRestoreGState(ctx);
}

void DrawFillStyleGradientLinear(GfxContext* ctx, const FloatRect& r) {
    uint8_t body[kGradientBodySize];
    if (!RenderStyles || StyleGetGradient(RenderStyles, body, Pen.fillKind & 0xFF) < kGradientBodySize) return;
    DrawStyleGradientLinear(ctx, r.x, r.y, r.w, r.h, body);
}

void DrawFillStyleGradientRadial(GfxContext* ctx, const FloatRect& r) {
    uint8_t body[kGradientBodySize];
    if (!RenderStyles || StyleGetGradient(RenderStyles, body, Pen.fillKind & 0xFF) < kGradientBodySize) return;
    DrawStyleGradientRadial(ctx, r.x, r.y, r.w, r.h, body);
}

// ---- Pattern-table hatches ----

void HatchAlignRect(FloatRect& r, float s) {
    if (!(s > 0)) return;
    r.x = std::rint(r.x / s) * s - s;
    r.y = std::rint(r.y / s) * s - s;
    r.w = std::rint(r.w / s) * s + 2 * s;
    r.h = std::rint(r.h / s) * s + 2 * s;
}

void HatchOffsetRect(FloatRect& r, float s, int32_t direction) {
    switch (direction) {
    // A second set of horizontal or vertical lines goes halfway between the lines of the first.
    case 0:
        r.y += s / 2;
        break;
    case 1:
        r.x += s / 2;
        break;
    case 2:
    case 3:
        if (r.w > r.h) {
            r.x -= s;
            r.w += 2 * s;
        } else {
            r.y -= s;
            r.h += 2 * s;
        }
        break;
    default:
        break;
    }
}

void DrawHatchLines(GfxContext* ctx, const FloatRect& r, float spacing, int32_t direction) {
    double s = std::max(spacing, 2.0f);
    double x = r.x, y = r.y, w = r.w, h = r.h;
    GfxBeginPath(ctx);
    switch (direction) {
    case 0:
        for (double v = y; v < y + h; v += s) {
            GfxMoveToPoint(ctx, x, v);
            GfxAddLineToPoint(ctx, x + w, v);
        }
        break;
    case 1:
        for (double v = x; v < x + w; v += s) {
            GfxMoveToPoint(ctx, v, y);
            GfxAddLineToPoint(ctx, v, y + h);
        }
        break;
    case 2:
        if (w > h) {
            for (double v = x + w + h; v > x; v -= s) {
                GfxMoveToPoint(ctx, v, y);
                GfxAddLineToPoint(ctx, v - h, y + h);
            }
        } else {
            for (double v = y + h + w; v > y; v -= s) {
                GfxMoveToPoint(ctx, x, v);
                GfxAddLineToPoint(ctx, x + w, v - w);
            }
        }
        break;
    case 3:
        if (w > h) {
            for (double v = x - h; v < x + w; v += s) {
                GfxMoveToPoint(ctx, v, y);
                GfxAddLineToPoint(ctx, v + h, y + h);
            }
        } else {
            for (double v = y - w; v < y + h; v += s) {
                GfxMoveToPoint(ctx, x, v);
                GfxAddLineToPoint(ctx, x + w, v + w);
            }
        }
        break;
    case 5:
        for (double v = x; v < x + w; v += s) {
            GfxMoveToPoint(ctx, v - s / 2, y);
            double sign = 1;
            for (double t = y; t < y + h; sign = -sign) {
                t += s;
                GfxAddLineToPoint(ctx, v + sign * s / 2, t);
            }
        }
        break;
    case 6:
        for (double v = y; v < y + h; v += s) {
            GfxMoveToPoint(ctx, x, v - s / 2);
            double sign = 1;
            for (double t = x; t < x + w; sign = -sign) {
                t += s;
                GfxAddLineToPoint(ctx, t, v + sign * s / 2);
            }
        }
        break;
    default:
        break;
    }
    GfxStrokePath(ctx);
}

void DrawPatternTableHatch(GfxContext* ctx, const FloatRect& rect, int32_t i, float scale) {
    uint8_t e[8];
    if (!PatternGet(e, i) || e[1] == 0) return;
    float unit = scale / 16;
    FloatRect r = rect;
    RectNormalize(r);
    GfxEOClip(ctx);
    GfxSetLineWidth(ctx, 0.5);
    if (e[2] != 0) {
        double dash[2] = {e[2] * double(unit), e[3] * double(unit)};
        GfxSetLineDash(ctx, 0, dash);
    }
    float spacing1 = e[1] * unit;
    if (DrawMode & 0x8000) HatchAlignRect(r, spacing1);
    DrawHatchLines(ctx, r, spacing1, e[0]);
    if (e[5] == 0) return;
    if (e[6] != 0) {
        double dash[2] = {e[6] * double(unit), e[7] * double(unit)};
        GfxSetLineDash(ctx, 0, dash);
    }
    float spacing2 = e[5] * unit;
    if (e[4] == e[0]) HatchOffsetRect(r, spacing2, e[4]);
    DrawHatchLines(ctx, r, spacing2, e[4]);
}
