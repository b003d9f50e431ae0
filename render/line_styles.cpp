// View transforms, dashes, line width and caps, colours under the display mode, wire colours and grid lines.
#include "render/line_styles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/data_buffer.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/point_buffer.h"
#include "platform/text.h"
#include "render/render_state.h"

// ---- View transforms ----

void DrawConcatView(GfxContext* ctx, const GraphicRecord* g) {
    // Without a record both the context and Pen.drawingScale stay as they were.
    if (!g) return;
    const AffineMatrix& m = g->matrix;
    GfxConcatCTM(ctx, GfxMatrix{m.a, m.b, m.c, m.d, m.tx, m.ty});
    // The scale is kept as a positive number because DrawSetLineWidth compares widths against it;
    // a mirrored view has a negative m.a. It follows the horizontal axis.
    Pen.drawingScale = std::fabs(m.a);
}

void DrawConcatFlip(GfxContext* ctx, float x, float y, float s) {
    // Takes a local point (u, v) to (x + s * u, y - s * v), so local y runs opposite to the
    // context's. The pen's scale is replaced by s, not multiplied by it.
    GfxConcatCTM(ctx, GfxMatrix{s, 0, 0, -s, x, y});
    Pen.drawingScale = s;
}

void DrawConcatRotation(GfxContext* ctx, float cx, float cy, double degrees) {
    double r = degrees * 0.017453292519943;
    double k = std::cos(r), q = std::sin(r);
    // The offsets keep the centre where it is. For centre (10, 0) and 90 degrees, k is 0 and q is
    // 1, the offsets become (10, -10), and (10, 0) maps to itself.
    GfxConcatCTM(ctx, GfxMatrix{k, q, -q, k, cx - (k * cx - q * cy), cy - (k * cy + q * cx)});
}

void DrawConcatRectMap(GfxContext* ctx, float x, float y, float w, float h, float sw, float sh) {
    // A source without width or height can't be scaled to the target, so the transform is left
    // unchanged.
    if (sw == 0 || sh == 0) return;
    // The source's origin lands on (x, y + h) and its far corner (sw, sh) on (x + w, y), which
    // turns the y axis over. Pen.drawingScale is not updated.
    GfxConcatCTM(ctx, GfxMatrix{double(w) / sw, 0, 0, -double(h) / sh, x, double(y) + h});
}

void DrawConcatMirror(GfxContext* ctx, const FloatRect& r) {
    GfxMatrix m;
    // The mirror swaps the frame's two edges. With r.x = 100 and r.w = -40, m.tx is 160, so 100
    // goes to 60 and 60 to 100.
    if (r.w < 0) {
        m.a = -1;
        m.tx = 2.0 * r.x + r.w;
    }
    // A positive height is turned over in any mode; zero or negative heights are turned over only
    // for output.
    if (r.h > 0 || (DrawMode & kModeOutput)) {
        m.d = -1;
        m.ty = 2.0 * r.y + r.h;
    }
    GfxConcatCTM(ctx, m);
}

void DrawConcatTextFlip(GfxContext* ctx, float x, float y, float sx, float sy) {
    // Only the signs of sx and sy count, not their sizes. A non-negative sy flips the y axis, a
    // negative one leaves it as it is.
    GfxConcatCTM(ctx, GfxMatrix{sx < 0 ? -1.0 : 1.0, 0, 0, sy < 0 ? 1.0 : -1.0, x, y});
    TextSetMatrix(ctx, GfxMatrix{});
}

// Returns the radius of a circle that the matrix turns into the ellipse filling r. The circle is
// the one inscribed in the square of side r.w at r's corner, and the matrix scales it vertically
// about r.y. For r = {10, 20, 40, 20} the radius is 20 and the factor 0.5; the circle's centre
// (30, 40) maps to (30, 30), the middle of r.
float MatrixForEllipse(AffineMatrix& m, const FloatRect& r) {
    if (r.w != 0) {
        float k = r.h / r.w;
        m = AffineMatrix{1, 0, 0, k, 0, r.y - k * r.y};
        return r.w / 2;
    }
    if (r.h != 0) {
        // With no width there is no ratio to scale by, so x is collapsed onto r.x and the circle
        // becomes a vertical line of height r.h. An empty rectangle gives the identity and radius
        // 0.
        m = AffineMatrix{0, 0, 0, 1, r.x, 0};
        return r.h / 2;
    }
    m = AffineMatrix{1, 0, 0, 1, 0, 0};
    return 0;
}

// ---- Lengths ----

float CurveGetLength(const uint8_t* item) {
    if (!item || ItemSize(item) < sizeof(CurveItem)) return 0;
    // The curve is flattened into the shared gPointBuffer and measured there, so whatever the
    // buffer held is lost. The two functions below do the same.
    int32_t n = PolyBufSetCurve(ItemPointAt(item, 0), ItemPointAt(item, 1), ItemPointAt(item, 2));
    return PolylineLength(gPointBuffer.points, n);
}

float PointListGetLength(const uint8_t* item) {
    if (!item) return 0;
    uint16_t code = ItemCode(item);
    // A closed list answers 0 instead of its perimeter.
    if (code & kFlagClosed) return 0;
    std::vector<FloatPoint> points = ItemPoints(item);
    auto n = int32_t(points.size());
    if (n < 1) return 0;
    int32_t held = PolyBufSetPath(points.data(), n, code);
    return PolylineLength(gPointBuffer.points, held);
}

float ObjArcLength(const uint8_t* item) {
    ArcItem arc{};
    if (!ItemLoad(item, arc)) return 0;
    int32_t n = PolyBufSetArc(arc.frame, arc.start, arc.sweep, false);
    return PolylineLength(gPointBuffer.points, n);
}

// ---- Line state ----

namespace {

// Lengths alternate between drawn and blank, starting with drawn.
struct DashKind {
    int32_t count;
    float lengths[8]; // in line widths
};

// Kinds 1 to 13.
constexpr DashKind kDashKinds[13] = {
    {2, {1, 2}},
    {2, {5, 3}},
    {2, {9, 3}},
    {2, {13, 3}},
    {4, {8, 3, 1, 3}},
    {4, {12, 3, 1, 3}},
    {4, {16, 3, 1, 3}},
    {6, {8, 3, 8, 3, 1, 3}},
    {6, {8, 3, 1, 3, 1, 3}},
    {6, {12, 3, 1, 3, 1, 3}},
    {6, {16, 3, 1, 3, 1, 3}},
    {0, {}}, // kind 12: the long-dash family, drawn by DashForLongKind
    {2, {4, 4}},
};

// Stores the lengths and keeps period as their sum, which DrawSetDashCentered needs. The list must
// fit out.lengths.
void DashSetLengths(DashPattern& out, std::initializer_list<float> lengths) {
    out.count = 0;
    out.period = 0;
    for (float v : lengths) {
        out.lengths[out.count++] = v;
        out.period += v;
    }
}

void DashApply(GfxContext* ctx, const DashPattern& d, double phase) {
    // An empty pattern must still be set, or the line would keep the dash of the one drawn before.
    if (d.count < 1) {
        GfxSetLineDash(ctx, 0, {});
        return;
    }
    double lengths[10];
    int32_t n = std::min(d.count, 10);
    for (int32_t i = 0; i < n; ++i)
        lengths[i] = d.lengths[i];
    GfxSetLineDash(ctx, phase, std::span<const double>(lengths, size_t(n)));
}

} // namespace

void DashForKind(DashPattern& out, float width, int32_t kind) {
    out = DashPattern{};
    // Only the low five bits choose the pattern, so 33 acts as 1. Kind 0, kinds above 13 and
    // negative values leave the pattern empty, which means a solid line.
    int32_t k = kind & 31;
    if (k < 1 || k > 13 || kind < 0) return;
    if (k == 12) return DashForLongKind(out, 8, width, 6);
    const DashKind& d = kDashKinds[k - 1];
    // Kind 2 at width 2 gives lengths 10 and 6 with a period of 16.
    out.count = d.count;
    for (int32_t i = 0; i < d.count; ++i) {
        out.lengths[i] = d.lengths[i] * width;
        out.period += out.lengths[i];
    }
}

// Here a is the long dash in line widths, while gaps and short dashes are fixed multiples of w.
// Kind 12 of the table arrives with a = 8 and kind 6, giving 8, 3, 8, 3, 1, 3, 1, 3 widths. Kinds
// without a case leave the pattern empty, and so solid.
void DashForLongKind(DashPattern& out, float a, float w, int32_t kind) {
    out = DashPattern{};
    float aw = a * w;
    switch (kind) {
    case 1:
        DashSetLengths(out, {aw, 3 * w});
        break;
    case 2:
        DashSetLengths(out, {aw, 3 * w, w, 3 * w});
        break;
    case 3:
        DashSetLengths(out, {aw, 3 * w, w, 3 * w, w, 3 * w});
        break;
    case 5:
        DashSetLengths(out, {aw, 3 * w, aw, 3 * w, w, 3 * w});
        break;
    case 6:
        DashSetLengths(out, {aw, 3 * w, aw, 3 * w, w, 3 * w, w, 3 * w});
        break;
    case 8:
        DashSetLengths(out, {aw, 2 * w});
        break;
    default:
        break;
    }
}

void DashForLine(DashPattern& out, float width, int32_t kind) {
    out = DashPattern{};
    if (kind >= 0 && kind < 32) {
        // Lines thinner than 1 use the dash lengths of width 1, so that the dashes don't shrink
        // along with them.
        DashForKind(out, std::max(width, 1.0f), kind);
    } else if (kind >= int32_t(kLineKindStyle)) {
        // Style dashes are scaled by the true width, without the minimum of 1. The period has to
        // be scaled together with the lengths, or the centring would go wrong.
        StyleGetDash(RenderStyles, out, kind & 255);
        out.period *= width;
        for (float& v : out.lengths)
            v *= width;
    }
}

void DrawSetLineDash(GfxContext* ctx, float width, int32_t kind) {
    DashPattern d{};
    if (kind > 0 && kind < 32)
        DashForKind(d, std::max(width, 1.0f), kind);
    else if (kind >= int32_t(kLineKindStyle))
        DashForLine(d, width, kind);
    DashApply(ctx, d, 0);
}

// The pen's line kind without the flag that only says how a line's dash is placed.
static int32_t PenDashKind() {
    // The flag has to go before the kind is compared with the ranges in DashForLine and
    // DrawSetLineDash.
    return Pen.lineKind & ~kLineKindNoCentring;
}

void DrawSetPenDash(GfxContext* ctx) {
    DrawSetLineDash(ctx, Pen.lineWidth, PenDashKind());
}

void DrawSetDashCentered(GfxContext* ctx, const DashPattern& dash, float length) {
    if (dash.count < 1) {
        DashApply(ctx, dash, 0);
        return;
    }
    double phase = 0;
    if (dash.period > 0) {
        // Shifts the start so that a line begins and ends with equal pieces of dash when the
        // pattern is one dash and one gap. For lengths 10 and 5 on a line of 97, r is fmod(87, 15)
        // = 12 and the phase 1.5, so both ends show 8.5. At length 100, r is 0 and both ends show
        // a full dash. A line shorter than the first dash gives a negative r and keeps phase 0.
        double r = std::fmod(double(length) - dash.lengths[0], double(dash.period));
        if (r > 0) phase = (dash.period - r) / 2;
    }
    DashApply(ctx, dash, phase);
}

void DrawSetLineDashForLength(GfxContext* ctx, float length) {
    DashPattern d;
    DashForLine(d, Pen.lineWidth, PenDashKind());
    DrawSetDashCentered(ctx, d, length);
}

// Tests the resolved pattern, not the kind, so a kind that yields no lengths counts as solid.
bool PenDashed() {
    DashPattern d;
    DashForLine(d, Pen.lineWidth, PenDashKind());
    return d.count > 0;
}

void DrawSetLineWidth(GfxContext* ctx, float width) {
    // The thinnest line allowed, measured after scaling. On screen at scale 0.5, a width of 0.5
    // would show as 0.25, so it is set to 0.5 / 0.5 = 1 and shows as 0.5. The minimum is not
    // divided by LineWidthDivisor; a divisor of 0 counts as 1.
    float m = (DrawMode & kModeOutput) ? 0.25f : 0.5f;
    float s = Pen.drawingScale;
    if (m > s * width && s > 0)
        GfxSetLineWidth(ctx, m / s);
    else
        GfxSetLineWidth(ctx, width / (LineWidthDivisor != 0 ? LineWidthDivisor : 1.0f));
}

void DrawSetLineCaps(GfxContext* ctx, int32_t cap) {
    GfxSetLineCap(ctx, cap == 2 ? GfxLineCap::Square : cap == 1 ? GfxLineCap::Round : GfxLineCap::Butt);
    // Only square caps go with mitred corners; butt and round caps both get round joins.
    GfxSetLineJoin(ctx, cap == 2 ? GfxLineJoin::Miter : GfxLineJoin::Round);
}

int32_t DashKindForPattern(const DashPattern& dash, float width) {
    int32_t found = 0;
    // Counting down and overwriting found makes the lowest matching kind win. The width must be
    // the one the dash was built with, since the lengths are compared after scaling; 0 means no
    // match.
    for (int32_t kind = 12; kind >= 1; --kind) {
        DashPattern d;
        DashForKind(d, std::max(width, 1.0f), kind);
        if (DashEqual(d, dash)) found = kind;
    }
    return found;
}

// ---- Colours ----

void ColorToRGB(float out[3], uint32_t color) {
    out[0] = float((color >> 16) & 0xFF) / 255.0f;
    out[1] = float((color >> 8) & 0xFF) / 255.0f;
    out[2] = float(color & 0xFF) / 255.0f;
}

// The display rules: true when the colour shows as a grey (0 black or 1 white), with that grey.
static bool ColorDeviceGray(uint32_t color, float& gray) {
    // White is tested first, so without colour mode white stays white and every other colour
    // becomes black; inversion then swaps the two. In colour mode, colours other than black and
    // white are not inverted.
    bool inverted = DrawMode & kModeInverted;
    uint32_t rgb = color & 0xFFFFFF;
    if (rgb == 0xFFFFFF) {
        gray = inverted ? 0 : 1;
        return true;
    }
    if (rgb == 0 || !(DrawMode & kModeColor)) {
        gray = inverted ? 1 : 0;
        return true;
    }
    return false;
}

void ColorToDeviceRGB(float out[3], uint32_t color) {
    float gray;
    if (ColorDeviceGray(color, gray)) {
        out[0] = out[1] = out[2] = gray;
        return;
    }
    ColorToRGB(out, color);
}

static float ColorAlphaWithOpacity(uint32_t color) {
    if (color < 0x1000000) return Pen.opacity;
    // The top byte holds transparency, not opacity: 0 is opaque and 0x7F gives 1 - 127 / 255,
    // about 0.5. The pen's opacity multiplies the result.
    return ColorAlphaFromByte(color >> 24) * Pen.opacity;
}

// Sets a colour through the gray setter when it is a device gray, else through the RGB setter.
static void SetDeviceColor(GfxContext* ctx, uint32_t color, void (*setGray)(GfxContext*, double, double),
                           void (*setRGB)(GfxContext*, GfxColor)) {
    // Worked out before the grey test, so a colour shown as black or white keeps its transparency.
    float alpha = ColorAlphaWithOpacity(color);
    float gray;
    if (ColorDeviceGray(color, gray)) {
        setGray(ctx, gray, alpha);
        return;
    }
    float rgb[3];
    ColorToRGB(rgb, color);
    setRGB(ctx, GfxColor{rgb[0], rgb[1], rgb[2], alpha});
}

void DrawSetStrokeColor(GfxContext* ctx, uint32_t color) {
    SetDeviceColor(ctx, color, GfxSetGrayStrokeColor, GfxSetStrokeColor);
}

void DrawSetFillColor(GfxContext* ctx, uint32_t color) {
    SetDeviceColor(ctx, color, GfxSetGrayFillColor, GfxSetFillColor);
}

uint32_t ColorWithFillLevel(uint32_t color, int32_t level) {
    static constexpr uint32_t kLevels[6] = {0x1F, 0x3F, 0x7F, 0xBF, 0xDF, 0xEF};
    // The level replaces the colour's top byte. Level 2 puts in 0x1F, an alpha of about 0.88, and
    // level 7 puts in 0xEF, about 0.06. Level 8 ignores the colour and gives opaque white; other
    // levels return the colour unchanged.
    if (level >= 2 && level <= 7) return (color & 0xFFFFFF) | (kLevels[level - 2] << 24);
    if (level == 8) return 0xFFFFFF;
    return color;
}

float ColorAlphaFromByte(uint32_t b) {
    return 1.0f - float(b & 0xFF) / 255.0f;
}

static constexpr uint32_t WireColor[16] = {0x101010, 0x805030, 0xB01010, 0xF08030, 0xF0D000, 0x40A040,
                                           0x2070B0, 0x8060A0, 0x809090, 0xF0F0D0, 0xE0A0B0, 0x80C0C0,
                                           0x4FAD40, 0xBF1F1D, 0x2F7FBD, 0x4FAF4D};

uint32_t WireColorRGB(int32_t code) {
    // Codes are 1-based, and a code out of range gives 0, which is black.
    return code >= 1 && code <= 16 ? WireColor[code - 1] : 0;
}

int32_t WireColorCode(uint32_t color) {
    // The whole word is compared, so a colour with a non-zero top byte finds no code.
    for (int32_t i = 0; i < 16; ++i)
        if (WireColor[i] == color) return i + 1;
    return 0;
}

void DrawSetInkStroke(GfxContext* ctx, float alpha) {
    // The given alpha is used as it is; Pen.opacity does not enter here, nor in DrawSetWireStroke.
    GfxSetGrayStrokeColor(ctx, (DrawMode & kModeInverted) ? 1 : 0, alpha);
}

void DrawSetWireStroke(GfxContext* ctx, uint32_t color, float alpha) {
    float rgb[3];
    // The top byte is dropped because alpha comes separately; the display mode still decides
    // whether the colour shows as a grey.
    ColorToDeviceRGB(rgb, color & 0xFFFFFF);
    GfxSetStrokeColor(ctx, GfxColor{rgb[0], rgb[1], rgb[2], alpha});
}

void DrawSetWireStripes(GfxContext* ctx, float width) {
    // Stripes are four line widths long, but never shorter than 4.
    double d = width > 1 ? 4.0 * width : 4.0;
    double lengths[2] = {d, d};
    // A phase of one full dash starts the line in a gap: at width 2 the first 8 units stay blank
    // and the next 8 are drawn. Butt caps keep the stripes from reaching into the gaps.
    GfxSetLineDash(ctx, d, lengths);
    GfxSetLineCap(ctx, GfxLineCap::Butt);
}

// ---- Grid lines ----

namespace {

// Walks the positions of one axis from the origin down to lo and up to hi, leaving out every n-th line, and adds a
// line at each kept position through add.
template <typename Add> void GridWalk(int32_t lo, int32_t hi, float origin, float step, int32_t n, Add add) {
    // Written as a negated test so that a NaN step is refused along with zero and negative ones.
    if (!(step > 0) || !std::isfinite(origin)) return;
    int32_t counter = 0;
    for (float v = origin;; v -= step) {
        // With n = 5 the origin and steps 1 to 4 are kept, step 5 is left out, 6 to 9 are kept,
        // and so on. The counter advances even for positions outside the range, so the omitted
        // lines stay the same ones when the range moves.
        if (counter >= n)
            counter = 1;
        else {
            if (v < float(hi)) add(std::rint(v));
            ++counter;
        }
        // The second test ends the walk when the step is too small to change v: in float,
        // 100000000 - 1 is still 100000000, and the loop would never finish.
        if (!(v - step >= float(lo)) || v - step == v) break;
    }
    // The origin was handled by the walk down, so this one starts a step above it with the counter
    // at 1, which leaves out the same step numbers on both sides.
    counter = 1;
    for (float v = origin + step; v <= float(hi) && v + step != v; v += step) {
        if (counter >= n)
            counter = 1;
        else {
            if (v >= float(lo)) add(std::rint(v));
            ++counter;
        }
    }
}

} // namespace

void DrawGridLinesH(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax, float a, float b, float originX,
                    float originY, float stepX, float stepY, int32_t n) {
    GfxContext* ctx = RenderContext;
    if (!ctx) return;
    GfxBeginPath(ctx);
    // The lines run from a to b in x, at whole y positions. They are gathered into one path and
    // stroked once, with the stroke colour and width the caller has set.
    GridWalk(ymin, ymax, originY, stepY, n, [&](float y) {
        GfxMoveToPoint(ctx, a, y);
        GfxAddLineToPoint(ctx, b, y);
    });
    GfxStrokePath(ctx);
}

void DrawGridLinesV(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax, float a, float b, float originX,
                    float originY, float stepX, float stepY, int32_t n) {
    GfxContext* ctx = RenderContext;
    if (!ctx) return;
    GfxBeginPath(ctx);
    GridWalk(xmin, xmax, originX, stepX, n, [&](float x) {
        GfxMoveToPoint(ctx, x, a);
        GfxAddLineToPoint(ctx, x, b);
    });
    GfxStrokePath(ctx);
}
