// DXF import of DIMENSION. A dimension whose block belongs to it alone (type bit 0x20, which current writers set
// on every dimension) or any dimension under the "original dimensioning" option becomes a picture of that block;
// the others become the program's own dimension lines and arcs, which measure themselves unless a text overrides
// it. Inside blocks a dimension is drawn as lines, tick marks and its text.
#include "dxf/dxf_dimensions_in.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/graphic_extension.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/text_metrics.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_tables_in.h"
#include "dxf/dxf_texts_in.h"
#include "render/drawing_stream.h"
#include "render/stream_objects.h"

namespace {

constexpr double kPi = 3.14159265359;
constexpr uint32_t kDimStatus = kStatusSelected | kFlagArrows;

double Number(const ShortString& value) {
    double v = DXFNumber(value);
    return std::isfinite(v) ? v : 0.0;
}

int32_t RoundedRotation(const DXFImportContext& c) {
    return int32_t(std::lround(c.rotation));
}

// The text part of a dimension object: the text as a short string cut to the room the item gives it.
template <size_t N> void TextPart(const ShortString& text, uint8_t (&part)[N]) {
    std::memset(part, 0, N);
    size_t n = std::min<size_t>(text.length, N - 1);
    // Not inside a UTF-8 sequence.
    while (n > 0 && n < text.length && (uint8_t(text.text[n]) & 0xC0) == 0x80)
        --n;
    part[0] = uint8_t(n);
    std::memcpy(part + 1, text.text, n);
}

void Arrows(uint16_t fore, uint16_t back) {
    Pen.beginArrow = fore;
    Pen.endArrow = back;
}

void ExtensionPen(const DXFImportContext& c) {
    Pen.lineWidth = c.dimExtLineWidth;
    Pen.lineColor = c.dimExtLineColor;
}

void LinePen(const DXFImportContext& c) {
    Pen.lineWidth = c.lineWidth;
    Pen.lineColor = c.color;
}

void Line(DXFImportContext& c, FloatPoint a, FloatPoint b) {
    ObjNewLine(c.page, a.x, a.y, b.x, b.y, kStatusSelected);
}

void MeasureLine(DXFImportContext& c, FloatPoint a, FloatPoint b) {
    uint8_t part[16];
    TextPart(c.text, part);
    ObjNewMeasureLine(c.page, a.x, a.y, b.x, b.y, c.text.length ? part : nullptr, kDimStatus);
}

void MeasureArc(DXFImportContext& c, FloatPoint centre, double r, double start, double sweep) {
    uint8_t part[8];
    TextPart(c.text, part);
    FloatRect box{float(centre.x - r), float(centre.y - r), float(2 * r), float(2 * r)};
    ObjNewMeasureArc(c.page, box, float(start), float(sweep), c.text.length ? part : nullptr, kDimStatus);
}

// The corner where the first extension line meets the dimension line.
FloatPoint LinearCorner(const DXFDimensionRecord& r) {
    return r.p10.x != r.p14.x ? FloatPoint{r.p10.x, r.p13.y} : FloatPoint{r.p13.x, r.p10.y};
}

FloatPoint AlignedCorner(const DXFDimensionRecord& r) {
    return FloatPoint{r.p13.x + (r.p10.x - r.p14.x), r.p13.y + (r.p10.y - r.p14.y)};
}

// The two extension lines of a linear dimension, from a gap off the measured points to beyond the dimension line.
template <typename Add>
void ExtensionLines(const DXFImportContext& c, const DXFDimensionRecord& r, FloatPoint k, Add add) {
    if (!(c.dimFlags & 1)) {
        FloatPoint a = r.p13, b = k;
        DXFExtendSegment(a, b, c.dimExtGap, c.dimExtOvershoot);
        add(a, b);
    }
    if (!(c.dimFlags & 2)) {
        FloatPoint a = r.p14, b = r.p10;
        DXFExtendSegment(a, b, c.dimExtGap, c.dimExtOvershoot);
        add(a, b);
    }
}

void PageLinear(DXFImportContext& c, const DXFDimensionRecord& r, FloatPoint k) {
    Arrows(kDXFArrowLinearFore, kDXFArrowLinearBack);
    ExtensionPen(c);
    ExtensionLines(c, r, k, [&](FloatPoint a, FloatPoint b) { Line(c, a, b); });
    LinePen(c);
    if (RoundedRotation(c) == 270)
        MeasureLine(c, r.p10, k);
    else
        MeasureLine(c, k, r.p10);
}

// Direction of a page vector as the page's arcs count angles: 0 to the right, growing clockwise on the page (its y
// axis points down), in [0, 360).
double ArcAngle(FloatPoint from, FloatPoint to) {
    double a = std::atan2(double(to.y) - from.y, double(to.x) - from.x) * 180 / kPi;
    return a < 0 ? a + 360 : a;
}

// The clockwise turn from one arc angle to another, in [0, 360).
double Turn(double from, double to) {
    double d = std::fmod(to - from, 360.0);
    return d < 0 ? d + 360 : d;
}

// An extension line of an angular dimension along the ray at the given angle from the centre. The measured
// points a and b lie on that ray's line; when the arc passes beyond both of them the line runs from the outer
// one to past the arc, when it passes short of both from the inner one to inside the arc, and when the arc
// crosses between them the measured line itself meets it and no extension line is drawn.
void AngularExtension(DXFImportContext& c, FloatPoint centre, double radius, double angle, FloatPoint a, FloatPoint b) {
    double ux = std::cos(angle * kPi / 180), uy = std::sin(angle * kPi / 180);
    double ta = (a.x - centre.x) * ux + (a.y - centre.y) * uy, tb = (b.x - centre.x) * ux + (b.y - centre.y) * uy;
    FloatPoint from;
    double to;
    if (radius > std::max(ta, tb)) {
        from = ta > tb ? a : b;
        to = radius + c.dimExtOvershoot;
    } else if (radius < std::min(ta, tb)) {
        from = ta < tb ? a : b;
        to = std::max(0.0, radius - c.dimExtOvershoot);
    } else {
        return;
    }
    Line(c, from, FloatPoint{float(centre.x + ux * to), float(centre.y + uy * to)});
}

// A two-line angular dimension. Its lines cross at the centre and part the plane into four angles; the arc spans
// the one that holds the arc point p16, whichever way the lines were drawn. Bit 0 of the style's flags suppresses
// the extension line of p10-p15, bit 1 that of p13-p14.
void DXFDimAngular(DXFImportContext& c, const DXFDimensionRecord& r) {
    Arrows(kDXFArrowAngularFore, kDXFArrowAngularBack);
    FloatPoint centre;
    if (!DXFDimArcCenter(r, centre)) return; // parallel lines: no finite centre, nothing to draw
    double radius = std::hypot(r.p16.x - centre.x, r.p16.y - centre.y);
    double first = ArcAngle(r.p13, r.p14), second = ArcAngle(r.p15, r.p10);
    const double rays[4] = {first, std::fmod(first + 180, 360.0), second, std::fmod(second + 180, 360.0)};
    double at = ArcAngle(centre, r.p16);
    // The arc starts at the last ray before the point and ends at the first ray after it, turning clockwise.
    int start = 0, end = 0;
    for (int i = 1; i < 4; ++i) {
        if (Turn(rays[i], at) < Turn(rays[start], at)) start = i;
        if (Turn(at, rays[i]) > 0 && (Turn(at, rays[end]) == 0 || Turn(at, rays[i]) < Turn(at, rays[end]))) end = i;
    }
    ExtensionPen(c);
    for (int ray : {start, end}) {
        bool firstLine = ray < 2;
        if (c.dimFlags & (firstLine ? 2 : 1)) continue;
        AngularExtension(c, centre, radius, rays[ray], firstLine ? r.p13 : r.p15, firstLine ? r.p14 : r.p10);
    }
    LinePen(c);
    MeasureArc(c, centre, radius, rays[start], Turn(rays[start], rays[end]));
}

// A three-point angular dimension: the angle at the vertex p15 between the rays to p13 and p14, on the side of
// the arc point p10, which may be the larger of the two.
void DXFDimAngular3(DXFImportContext& c, const DXFDimensionRecord& r) {
    Arrows(kDXFArrowAngularFore, kDXFArrowAngularBack);
    double radius = std::hypot(r.p10.x - r.p15.x, r.p10.y - r.p15.y);
    double a13 = ArcAngle(r.p15, r.p13), a14 = ArcAngle(r.p15, r.p14), at = ArcAngle(r.p15, r.p10);
    bool from13 = Turn(a13, at) <= Turn(a13, a14);
    double start = from13 ? a13 : a14, sweep = from13 ? Turn(a13, a14) : Turn(a14, a13);
    ExtensionPen(c);
    if (!(c.dimFlags & 1)) AngularExtension(c, r.p15, radius, a13, r.p13, r.p13);
    if (!(c.dimFlags & 2)) AngularExtension(c, r.p15, radius, a14, r.p14, r.p14);
    LinePen(c);
    MeasureArc(c, r.p15, radius, start, sweep);
}

void DXFDimensionPicture(DXFImportContext& c, const DXFDimensionRecord& r) {
    c.page->layer = int16_t(c.layer);
    Pen.rotation = 0;
    Pen.lineColor = 0;
    DataBuffer* block = DXFFindBlock(c, c.tagName);
    if (!block) return;
    int32_t id = GraphicExtAddStream(c.page, block);
    if (id < 1) return;
    FloatRect b = StreamGetBounds(block);
    FloatPoint o = StreamGetOrigin(block);
    FloatRect box{DXFPageCoordinate(double(r.p12.x) - o.x + b.x), DXFPageCoordinate(double(r.p12.y) - o.y + b.y), b.w,
                  b.h};
    ObjNewStreamPict(c.page, box, uint32_t(id), kStatusSelected);
}

void DXFDimLinear(DXFImportContext& c, const DXFDimensionRecord& r) {
    PageLinear(c, r, LinearCorner(r));
}

void DXFDimAligned(DXFImportContext& c, const DXFDimensionRecord& r) {
    PageLinear(c, r, AlignedCorner(r));
}

void DXFDimDiameter(DXFImportContext& c, const DXFDimensionRecord& r) {
    Arrows(kDXFArrowAngularFore, kDXFArrowAngularBack);
    LinePen(c);
    MeasureLine(c, r.p15, r.p10);
}

void DXFDimRadius(DXFImportContext& c, const DXFDimensionRecord& r) {
    Arrows(kDXFArrowRadiusFore, kDXFArrowRadiusBack);
    LinePen(c);
    MeasureLine(c, r.p15, r.p10);
}

void DXFPageDimension(DXFImportContext& c, const DXFDimensionRecord& r) {
    if ((c.options & DXFImportOptions::OriginalDimensioning) || (r.type & 0x20)) {
        DXFDimensionPicture(c, r);
        return;
    }
    Pen.lineKind = 0;
    Pen.lineCaps = c.lineCaps;
    Pen.font = c.textFont;
    Pen.face = c.textFace;
    Pen.textSize = 10.0f;
    Pen.textColor = c.textColor;
    Pen.justification = 1;
    Pen.lineSpacing = 256;
    Pen.rotation = 0;
    Pen.fillKind = 0;
    c.page->layer = int16_t(c.layer);
    ShortString raw = c.text;
    DXFReadText(c, raw);
    switch (r.type & 7) {
    case 0:
        DXFDimLinear(c, r);
        break;
    case 1:
        DXFDimAligned(c, r);
        break;
    case 2:
        DXFDimAngular(c, r);
        break;
    case 3:
        DXFDimDiameter(c, r);
        break;
    case 4:
        DXFDimRadius(c, r);
        break;
    case 5:
        DXFDimAngular3(c, r);
        break;
    case 6:
        Arrows(0x4000, 0); // ordinate dimensions are not drawn
        break;
    default:
        break;
    }
}

} // namespace

bool DXFDimArrowOffset(double rotation, double length, FloatPoint& out) {
    double a = rotation * kPi / 180;
    out = FloatPoint{float(std::sin(a) * kDXFDimArrowLength), float(-std::cos(a) * kDXFDimArrowLength)};
    return length < 2 * kDXFDimArrowLength;
}

namespace {

// A tick mark at p, slanted across the line that runs along d.
void Tick(DataBuffer* s, FloatPoint p, FloatPoint d) {
    double l = std::hypot(d.x, d.y);
    if (!(l > 0)) return;
    FloatPoint at = p;
    StreamAddArrowHead(s, at, FloatPoint{float(d.x / l), float(d.y / l)}, 1.0f, kDXFArrowLinearBack);
}

void StreamLine(DataBuffer* s, FloatPoint a, FloatPoint b) {
    StreamAddLine(s, a, b);
}

void StreamLinePen(DataBuffer* s, float width, uint32_t color, const DXFImportContext& c) {
    StreamSetLineType(s, 0, c.lineCaps);
    StreamSetLineSize(s, width);
    StreamSetLineColor(s, color);
}

void DXFBlockDimLinear(DXFImportContext& c, DXFDimensionRecord& r, DataBuffer* s) {
    FloatPoint k = (r.type & 7) == 1 ? AlignedCorner(r) : LinearCorner(r);
    StreamLinePen(s, c.dimExtLineWidth, c.dimExtLineColor, c);
    ExtensionLines(c, r, k, [&](FloatPoint a, FloatPoint b) { StreamLine(s, a, b); });
    StreamLinePen(s, c.lineWidth, c.color, c);
    // A tick at each end of the dimension line; a line too short to hold them between its ends becomes two short
    // lines outside them, which carry the ticks.
    FloatPoint d{r.p10.x - k.x, r.p10.y - k.y};
    FloatPoint out{};
    if (DXFDimArrowOffset(DXFVectorAngle(d.x, d.y), std::hypot(d.x, d.y), out)) {
        StreamLine(s, FloatPoint{k.x - out.x, k.y - out.y}, k);
        StreamLine(s, r.p10, FloatPoint{r.p10.x + out.x, r.p10.y + out.y});
    } else {
        StreamLine(s, k, r.p10);
    }
    Tick(s, k, d);
    Tick(s, r.p10, d);
    double m =
        r.measurement != 0 ? r.measurement : DXFDimMeasure(c, r, c.dimLinearFactor, c.dimRound, RoundedRotation(c));
    DXFDimText(c, m);
}

// The leader of a diameter or radius: to the text's point when the definition point lies close to the curve.
void BlockLeader(DXFImportContext& c, DXFDimensionRecord& r, DataBuffer* s, int ticks) {
    StreamLinePen(s, c.lineWidth, c.color, c);
    FloatPoint end = std::hypot(r.p10.x - r.p15.x, r.p10.y - r.p15.y) < 48 ? r.p11 : r.p10;
    StreamLine(s, r.p15, end);
    FloatPoint d{r.p15.x - end.x, r.p15.y - end.y};
    for (int i = 0; i < ticks; ++i)
        Tick(s, r.p15, d);
    // Without a measured value: the length of the leader from the curve through the centre (both sides for a
    // diameter), in drawing units.
    double scale = std::fabs(c.scaleX) > 0 ? std::fabs(c.scaleX) : 1.0;
    double length = std::hypot(r.p10.x - r.p15.x, r.p10.y - r.p15.y) / scale * ((r.type & 7) == 3 ? 2 : 1);
    if (c.dimRound == 0) length = std::trunc(length + 0.5);
    DXFDimText(c, r.measurement != 0 ? r.measurement : length);
}

void DXFBlockDimText(DXFImportContext& c, const DXFDimensionRecord& r, DataBuffer* s) {
    ShortString raw = c.text;
    DXFReadText(c, raw);
    if (!c.text.length || !(c.textSize > 0)) return;
    FloatRect box;
    float angle = DXFDimTextPosition(c, r, box);
    DXFStreamText(s, c, box, angle);
}

void DXFBlockDimDiameter(DXFImportContext& c, DXFDimensionRecord& r, DataBuffer* s) {
    BlockLeader(c, r, s, 2);
}

void DXFBlockDimRadius(DXFImportContext& c, DXFDimensionRecord& r, DataBuffer* s) {
    BlockLeader(c, r, s, 1);
}

void DXFBlockDimension(DXFImportContext& c, DXFDimensionRecord& r, DataBuffer* s) {
    StreamSetLineType(s, 0, c.lineCaps);
    switch (r.type & 7) {
    case 0:
    case 1:
        DXFBlockDimLinear(c, r, s);
        break;
    case 3:
        DXFBlockDimDiameter(c, r, s);
        break;
    case 4:
        DXFBlockDimRadius(c, r, s);
        break;
    default:
        break;
    }
    DXFBlockDimText(c, r, s);
}

} // namespace

int32_t DXFReadDimension(DXFImportContext& c, DXFDimensionRecord& r) {
    DXFResetEntity(c);
    c.textFace = 0;
    c.textSize = 1.0f;
    c.textJust = 1;
    c.textLineSpacing = 256;
    c.textColor = 0;
    c.text.length = 0;
    c.tagName.length = 0;
    r = DXFDimensionRecord{};
    double p[7][2] = {};
    ShortString value;
    int32_t result;
    while ((result = DXFReadGroup(c, value)) > 0) {
        int32_t code = c.groupCode;
        if ((code >= 10 && code <= 16) || (code >= 20 && code <= 26)) {
            p[code % 10][code / 10 - 1] = Number(value);
            continue;
        }
        switch (code) {
        case 0:
            DXFSetName(c.entityName, value);
            break;
        case 1:
            c.text = value;
            break;
        case 2:
            DXFSetName(c.tagName, value);
            break;
        case 3: {
            ShortString name;
            DXFSetName(name, value);
            DXFApplyDimStyle(c, name);
            break;
        }
        case 40:
            r.leaderLength = float(Number(value));
            break;
        case 41:
            r.spacing = float(Number(value));
            break;
        case 42:
            r.measurement = DXFPageCoordinate(Number(value));
            break;
        case 70:
            r.type = DXFInteger(value);
            break;
        case 53:
            r.textAngle = float(std::fmod(360.0 - std::fmod(Number(value), 360.0), 360.0));
            break;
        case 50:
            c.rotation = float(std::fmod(std::fmod(360.0 - Number(value), 360.0), 360.0));
            break;
        case 71:
            c.mtextAttach = int16_t(std::clamp(DXFInteger(value), -32768, 32767));
            break;
        case 51:
        case 52:
        case 54:
        case 72:
        case 1000:
        case 1001:
        case 1002:
        case 1040:
        case 1070:
            break;
        default:
            DXFReadCommonGroup(c, value);
            break;
        }
        if (c.groupCode == 0) break;
    }
    FloatPoint* points[7] = {&r.p10, &r.p11, &r.p12, &r.p13, &r.p14, &r.p15, &r.p16};
    for (int i = 0; i < 7; ++i)
        *points[i] = FloatPoint{DXFMapX(c, p[i][0]), DXFMapY(c, p[i][1])};
    return result;
}

void DXFExtendSegment(FloatPoint& a, FloatPoint& b, float da, float db) {
    if (a.x == b.x) {
        float sign = b.y > a.y ? 1.0f : -1.0f;
        a.y += sign * da;
        b.y += sign * db;
    } else if (a.y == b.y) {
        float sign = b.x > a.x ? 1.0f : -1.0f;
        a.x += sign * da;
        b.x += sign * db;
    } else {
        double dx = b.x - a.x, dy = b.y - a.y, d = std::hypot(dx, dy);
        double ux = dx / d, uy = dy / d;
        a = FloatPoint{float(a.x + ux * da), float(a.y + uy * da)};
        b = FloatPoint{float(b.x + ux * db), float(b.y + uy * db)};
    }
}

double DXFVectorAngle(double dx, double dy) {
    if (std::fabs(dx) < 1) return dy < 0 ? 0 : 180;
    if (std::fabs(dy) < 1) return dx > 0 ? 90 : 270;
    double a = std::atan(dx / -dy) * 180 / kPi;
    // The arctangent covers the upper half; the lower half lies 180 degrees on, the upper left 360.
    if (dy > 0) return a + 180;
    return a < 0 ? a + 360 : a;
}

bool DXFDimArcCenter(const DXFDimensionRecord& r, FloatPoint& centre) {
    double x1 = r.p13.x, y1 = r.p13.y, x2 = r.p14.x, y2 = r.p14.y;
    double x3 = r.p10.x, y3 = r.p10.y, x4 = r.p15.x, y4 = r.p15.y;
    double d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (std::fabs(d) < 1e-9) return false;
    double a = x1 * y2 - y1 * x2, b = x3 * y4 - y3 * x4;
    centre = FloatPoint{DXFPageCoordinate((a * (x3 - x4) - (x1 - x2) * b) / d),
                        DXFPageCoordinate((a * (y3 - y4) - (y1 - y2) * b) / d)};
    return true;
}

double DXFDimMeasure(const DXFImportContext& c, const DXFDimensionRecord& r, double factor, double round,
                     double rotation) {
    // The points lie on the page; the value is given in drawing units.
    double scale = std::fabs(c.scaleX) > 0 ? std::fabs(c.scaleX) : 1.0;
    double dx = (r.p13.x - r.p14.x) / scale, dy = (r.p13.y - r.p14.y) / scale;
    int32_t turn = int32_t(std::lround(rotation));
    double v;
    if (turn == 0 || turn == 180)
        v = std::fabs(dx * factor);
    else if (turn == 90 || turn == 270)
        v = std::fabs(dy * factor);
    else
        v = factor * std::sqrt(dx * dx + dy * dy);
    if (round == 0) v = std::trunc(v + 0.5);
    return v;
}

ShortString DXFDimNumberText(double value) {
    if (!std::isfinite(value)) value = 0;
    double magnitude = std::fabs(value);
    int digits = magnitude < 1 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
    int decimals = std::clamp(6 - digits, 0, 5);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    if (text == "-0") text.erase(0, 1);
    if (text.empty() || text[0] != '-') text.insert(text.begin(), ' ');
    return ShortStringFrom(text);
}

void DXFDimText(DXFImportContext& c, double measurement) {
    ShortString number = DXFDimNumberText(measurement);
    if (c.text.length == 0) {
        c.text = number;
        return;
    }
    ShortString in = c.text, out;
    auto put = [&](uint8_t b) {
        if (out.length < 255) out.text[out.length++] = char(b);
    };
    for (int i = 0; i < in.length; ++i) {
        uint8_t b = uint8_t(in.text[i]);
        if (b == '{') continue;
        if (b == '<') {
            if (i + 1 < in.length && in.text[i + 1] == '>') {
                for (int k = 0; k < number.length; ++k)
                    put(uint8_t(number.text[k]));
                ++i;
            }
            continue;
        }
        if (b == '\\' && i + 1 < in.length) {
            uint8_t t = uint8_t(in.text[++i]);
            if (std::strchr("ACFHLOSTWlo", t) && t) continue;
            if (t == 'P') {
                put(13);
            } else if (t == '~') {
                // The non-breaking space of the file's encoding.
                if (c.textEncoding == kTextEncodingUTF8) {
                    put(0xC2);
                    put(0xA0);
                } else {
                    put(0xA0);
                }
            } else {
                put(t);
            }
            continue;
        }
        put(b);
    }
    c.text = out;
}

float DXFDimTextPosition(DXFImportContext& c, const DXFDimensionRecord& r, FloatRect& box) {
    box.w = DXFTextWidth(c, c.text);
    box.h = c.textSize;
    double d = (r.type & 0x80) ? c.textSize : TextAscent(c.textSize);
    int32_t turn = RoundedRotation(c) % 360;
    if (turn == 90 || turn == 270) {
        box.x = float(r.p11.x - d);
        box.y = r.p11.y + box.w / 2;
        return 270;
    }
    box.x = r.p11.x - box.w / 2;
    box.y = float(r.p11.y - d);
    // Horizontal texts, and for other angles a text centred on its point along the dimension's turn.
    return turn == 0 || turn == 180 ? 0.0f : c.rotation;
}

int32_t DXFEntityDimension(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    DXFDimensionRecord r;
    int32_t result = DXFReadDimension(c, r);
    if (pass == DXFPass::Prescan || (c.hidden & 1)) return result;
    DXFDefaultTextFont(c);
    if (pass == DXFPass::Block) {
        if (s) DXFBlockDimension(c, r, s);
    } else {
        DXFPageDimension(c, r);
    }
    return result;
}
