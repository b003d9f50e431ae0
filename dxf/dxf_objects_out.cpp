// DXF object conversion: walks a page's object index (or a drawing stream's items) in drawing order, loads each
// object's attributes into the pen, and writes its main items as entities: shapes, arrowheads and measured lines,
// text boxes, symbol and picture INSERTs with their label fields, field texts, list tables and rails.
#include "dxf/dxf_objects_out.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "core/attribute_items.h"
#include "core/device_tags.h"
#include "core/edition.h"
#include "core/geometry.h"
#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/length_format.h"
#include "core/number_text.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/pen_text_defaults.h"
#include "core/point_buffer.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/table_hooks.h"
#include "core/text_encoding.h"
#include "core/text_measure.h"
#include "core/text_metrics.h"
#include "dxf/dxf_entities_out.h"
#include "fileformats/key_names.h"
#include "fileformats/pdf_export.h"
#include "render/cabinet_lists.h"
#include "render/drawing_stream.h"
#include "render/fields.h"
#include "render/list_table.h"
#include "render/rail_articles.h"
#include "render/rail_object.h"
#include "render/shape_drawing.h"
#include "render/slot_symbols.h"
#include "render/text_box.h"
#include "render/text_lines.h"

namespace {

constexpr double kPi = std::numbers::pi;

// ---- Points

std::vector<DXFPoint> gMapped; // the point buffer in file millimetres

// Page points into the file: the matrix applied to count points.
void DXFTransformPoints(const DXFMatrix& m, const FloatPoint* in, DXFPoint* out, int32_t count) {
    for (int32_t k = 0; k < count; ++k)
        out[k] = DXFMap(m, in[k].x, in[k].y);
}

const DXFPoint* MapBuffer(const DXFMatrix& m, int32_t& n) {
    n = gPointBuffer.count;
    gMapped.resize(size_t(std::max(n, 0)));
    DXFTransformPoints(m, gPointBuffer.points, gMapped.data(), n);
    return gMapped.data();
}

DXFPoint MapPoint(const DXFMatrix& m, FloatPoint p) {
    return DXFMap(m, p.x, p.y);
}

// A closed outline need not repeat its first point: the file's closed flag joins the ends.
int32_t DropClosingPoint(const DXFPoint* p, int32_t n) {
    return n > 2 && p[n - 1].x == p[0].x && p[n - 1].y == p[0].y ? n - 1 : n;
}

// The bytes of a text in the drawing's encoding as UTF-8; "" when they cannot be read.
std::string TextToUTF8(const DXFExportContext& c, const uint8_t* bytes, int32_t length) {
    if (!bytes || length <= 0) return {};
    if (c.textEncoding == kTextEncodingUTF8) return std::string(reinterpret_cast<const char*>(bytes), size_t(length));
    DataBuffer* converted = DataConvertEncoding(bytes, size_t(length), c.textEncoding, kTextEncodingUTF8);
    if (!converted) return {};
    std::string text(reinterpret_cast<const char*>(DataBytes(converted)), DataLength(converted));
    ReleaseRef(converted);
    return text;
}

// ---- Outlines and fills

void DXFWriteSolidFill(DXFExportContext& c, const DXFPoint* p, int32_t n) {
    if ((Pen.fillColor & 0xFFFFFF) == 0xFFFFFF && !(c.options & kDXFWhiteFills)) return;
    n = DropClosingPoint(p, n);
    if (n < 3 || n > 4) return;
    DXFPoint q[4] = {p[0], p[1], p[2], n == 4 ? p[3] : p[2]};
    DXFWriteSolid(c, q);
}

void DXFWriteFill(DXFExportContext& c, const DXFPoint* p, int32_t n) {
    if (Pen.fillKind == 1)
        DXFWriteSolidFill(c, p, n);
    else if (Pen.fillKind > 1)
        DXFWriteHatchFill(c, p, n);
}

void WriteHatchIfFilled(DXFExportContext& c, const DXFPoint* p, int32_t n) {
    if (Pen.fillKind > 0) DXFWriteHatchFill(c, p, n);
}

void DXFWriteOutline(DXFExportContext& c, const DXFPoint* p, int32_t n, uint16_t codeWord) {
    if (n < 2) return;
    if (n == 2) {
        DXFWriteLine(c, p[0], p[1]);
        return;
    }
    if (Pen.fillKind == 1 && (n == 3 || n == 4)) {
        DXFPoint q[4] = {p[0], p[1], p[2], n == 4 ? p[3] : p[2]};
        DXFWriteSolid(c, q);
        return;
    }
    bool closed = codeWord & kFlagClosed;
    DXFWritePolyAuto(c, p, closed ? DropClosingPoint(p, n) : n, closed);
}

void WriteClosed(DXFExportContext& c, const DXFPoint* p, int32_t n) {
    DXFWritePolyAuto(c, p, DropClosingPoint(p, n), true);
}

// ---- Shapes (object items and stream items share their layouts; `kind` is the object kind 0xA1 to 0xAB)

void DXFWritePointObject(DXFExportContext& c, const uint8_t* item) {
    FloatPoint p = ItemPointAt(item, 0);
    double r = double(Pen.lineWidth) * c.scale * (c.lineWeights ? 1 : 2);
    DXFWriteCircle(c, MapPoint(c.transform, p), r, float(2 * r));
}

void DXFWriteOval(DXFExportContext& c, const FloatRect& f) {
    DXFMatrix m = DXFObjectTransform(c, {f.x, f.y});
    double rx = std::fabs(f.w / 2.0) * c.scale, ry = std::fabs(f.h / 2.0) * c.scale;
    if (Pen.fillKind < 1) {
        DXFPoint centre = DXFMap(m, f.x + f.w / 2.0, f.y + f.h / 2.0);
        if (rx == ry) {
            DXFWriteCircleAt(c, centre, rx);
            return;
        }
        double t = double(Pen.rotation) * kPi / 180;
        DXFPoint major = rx > ry ? DXFPoint{rx * std::cos(t), -rx * std::sin(t)}
                                 : DXFPoint{ry * std::cos(t + kPi / 2), -ry * std::sin(t + kPi / 2)};
        DXFWriteEllipse(c, centre, major, rx > ry ? ry / rx : rx / ry, 0, 2 * kPi);
        return;
    }
    PolyBufSetOval(f);
    int32_t n;
    const DXFPoint* p = MapBuffer(m, n);
    WriteHatchIfFilled(c, p, n);
    DXFWritePolyline(c, p, DropClosingPoint(p, n), true);
}

void DXFWriteArcObject(DXFExportContext& c, const FloatRect& f, float a, float d) {
    DXFMatrix m = DXFObjectTransform(c, {f.x, f.y});
    if (Pen.fillKind >= 1) {
        PolyBufSetArc(f, a, d, true);
        int32_t n;
        const DXFPoint* p = MapBuffer(m, n);
        WriteHatchIfFilled(c, p, n);
        WriteClosed(c, p, n);
        return;
    }
    double rx = std::fabs(f.w / 2.0) * c.scale, ry = std::fabs(f.h / 2.0) * c.scale;
    double start, end;
    if (f.w > 0 && f.h > 0)
        start = 360.0 - a - d, end = 360.0 - a;
    else if (f.w > 0)
        start = a, end = double(a) + d;
    else if (f.h <= 0)
        start = 180.0 - a - d, end = 180.0 - a;
    else
        start = a - 180.0, end = a - 180.0 + d;
    if (start > end) end += 360;
    DXFPoint centre = DXFMap(m, f.x + f.w / 2.0, f.y + f.h / 2.0);
    if (rx == ry) {
        DXFWriteArc(c, centre, rx, start - Pen.rotation, end - Pen.rotation);
        return;
    }
    double t = double(Pen.rotation) * kPi / 180;
    if (rx > ry) {
        DXFWriteEllipse(c, centre, {rx * std::cos(t), -rx * std::sin(t)}, ry / rx, start * kPi / 180, end * kPi / 180);
    } else {
        DXFWriteEllipse(c, centre, {ry * std::cos(t + kPi / 2), -ry * std::sin(t + kPi / 2)}, rx / ry,
                        (start + 90) * kPi / 180, (end + 90) * kPi / 180);
    }
}

void WriteArrowLine(DXFExportContext& c, GraphicRecord* g, const uint8_t* item);
void WriteArrowCurve(DXFExportContext& c, const uint8_t* item);
void DXFWriteDecoratedArc(DXFExportContext& c, GraphicRecord* g, const uint8_t* item);

// A line: with flag 0x400 its arrowheads and label; a double line where the dash asks for one. Inside a drawing
// stream (`stream`) a plain LINE, no arrowheads, no double line.
void DXFWriteLineObject(DXFExportContext& c, GraphicRecord* g, const uint8_t* item, bool stream) {
    if (!stream && (ItemCode(item) & kFlagArrows)) {
        WriteArrowLine(c, g, item);
        return;
    }
    DXFPoint p0 = MapPoint(c.transform, ItemPointAt(item, 0)), p1 = MapPoint(c.transform, ItemPointAt(item, 1));
    if (stream)
        DXFWriteLine(c, p0, p1);
    else
        DXFWriteLineAuto(c, p0, p1);
}

void DXFWriteCurveObject(DXFExportContext& c, const uint8_t* item, bool stream) {
    if (!stream && (ItemCode(item) & kFlagArrows)) {
        WriteArrowCurve(c, item);
        return;
    }
    PolyBufSetCurve(ItemPointAt(item, 0), ItemPointAt(item, 1), ItemPointAt(item, 2));
    int32_t n;
    const DXFPoint* p = MapBuffer(c.transform, n);
    DXFWritePolyAuto(c, p, n, false);
}

void DXFWriteRectObject(DXFExportContext& c, const uint8_t* item) {
    FloatRect f = ItemRect(item);
    PolyBufSetRect(f);
    int32_t n;
    const DXFPoint* p = MapBuffer(DXFObjectTransform(c, {f.x, f.y}), n);
    DXFWriteFill(c, p, n);
    WriteClosed(c, p, n);
}

void DXFWriteRoundRect(DXFExportContext& c, const uint8_t* item) {
    FloatRect f = ItemRect(item);
    float radius = ItemF32(item, 20);
    if (radius > 0)
        PolyBufSetRoundRect(f, radius);
    else
        PolyBufSetRect(f);
    int32_t n;
    const DXFPoint* p = MapBuffer(DXFObjectTransform(c, {f.x, f.y}), n);
    WriteHatchIfFilled(c, p, n);
    WriteClosed(c, p, n);
}

// Polygons and freehand lines; inside a drawing stream the rounded form is hatched too.
void DXFWritePolygonObject(DXFExportContext& c, const uint8_t* item, bool stream) {
    std::vector<FloatPoint> points = ItemPoints(item);
    int32_t count = int32_t(points.size());
    int32_t n;
    if (Pen.radius > 0) {
        PolyBufSetRoundedPolyline(points.data(), count, Pen.radius);
        Pen.radius = 0;
        const DXFPoint* p = MapBuffer(c.transform, n);
        if (stream) WriteHatchIfFilled(c, p, n);
        DXFWritePolyAuto(c, p, n, false);
        return;
    }
    PolyBufSetPolygon(points.data(), count, 0);
    const DXFPoint* p = MapBuffer(c.transform, n);
    WriteHatchIfFilled(c, p, n);
    DXFWriteOutline(c, p, n, ItemCode(item));
}

void DXFWritePathObject(DXFExportContext& c, const uint8_t* item) {
    std::vector<FloatPoint> points = ItemPoints(item);
    PolyBufSetPath(points.data(), int32_t(points.size()), ItemCode(item) & kPathCubic);
    int32_t n;
    const DXFPoint* p = MapBuffer(c.transform, n);
    WriteHatchIfFilled(c, p, n);
    DXFWritePolyAuto(c, p, n, false);
}

void DXFWriteFormObject(DXFExportContext& c, const uint8_t* item) {
    FloatRect f = ItemRect(item);
    PolyBufSetForm(f, ItemU16(item, 20), ItemU16(item, 22));
    int32_t n;
    const DXFPoint* p = MapBuffer(c.transform, n);
    WriteHatchIfFilled(c, p, n);
    WriteClosed(c, p, n);
}

// One shape item to the converter of its kind; `stream` is true inside a drawing stream.
bool WriteShape(DXFExportContext& c, GraphicRecord* g, uint8_t kind, const uint8_t* item, bool stream) {
    switch (kind) {
    case kKindPnt:
        DXFWritePointObject(c, item);
        return true;
    case kKindLine:
        DXFWriteLineObject(c, g, item, stream);
        return true;
    case kKindCrve:
        DXFWriteCurveObject(c, item, stream);
        return true;
    case kKindRect:
        DXFWriteRectObject(c, item);
        return true;
    case kKindRRct:
        DXFWriteRoundRect(c, item);
        return true;
    case kKindOval:
        DXFWriteOval(c, ItemRect(item));
        return true;
    case kKindArc:
        if (!stream && (ItemCode(item) & kFlagArrows))
            DXFWriteDecoratedArc(c, g, item);
        else
            DXFWriteArcObject(c, ItemRect(item), ItemF32(item, 20), ItemF32(item, 24));
        return true;
    case kKindPoly:
    case kKindFree:
        DXFWritePolygonObject(c, item, stream);
        return true;
    case kKindPath:
        DXFWritePathObject(c, item);
        return true;
    case kKindForm:
        DXFWriteFormObject(c, item);
        return true;
    default:
        return false;
    }
}

// ---- Arrowheads and measured lines

FloatPoint Add(FloatPoint a, FloatPoint b, float k = 1) {
    return {a.x + k * b.x, a.y + k * b.y};
}

void WriteBufferSolid(DXFExportContext& c, std::initializer_list<FloatPoint> corners) {
    DXFPoint q[4];
    int k = 0;
    for (FloatPoint p : corners)
        if (k < 4) q[k++] = MapPoint(c.transform, p);
    while (k < 4) {
        q[k] = q[k - 1];
        ++k;
    }
    DXFWriteSolid(c, q);
}

// The vector of length w along (dx, dy); exact along the axes.
FloatPoint VectorOfLength(float dx, float dy, float w) {
    if (dx == 0 && dy == 0) return {0, 0};
    if (dy == 0) return {dx > 0 ? w : -w, 0};
    if (dx == 0) return {0, dy > 0 ? w : -w};
    double l = std::hypot(double(dx), double(dy));
    return {float(dx * w / l), float(dy * w / l)};
}

// The label of a measured line: on the line, turned with it, placed by the pen's justification.
void DXFWriteLineLabel(DXFExportContext& c, FloatPoint p0, FloatPoint p1, float length, std::string_view label) {
    float saved = Pen.rotation;
    Pen.rotation = float(std::atan2(double(p1.y - p0.y), double(p1.x - p0.x)) * 180 / kPi);
    if (Pen.rotation < 0) Pen.rotation += 360;
    float h = Pen.textSize;
    float tw = TextMeasureBytes(label.data(), int32_t(label.size()), h, Pen.font, Pen.face, kTextEncodingUTF8) + h;
    float x1 = Pen.justification == 2 ? p0.x + length - tw : Pen.justification == 1 ? p0.x + (length - tw) / 2 : p0.x;
    FloatPoint start{x1, p0.y - 0.3f * h};
    DXFMatrix m = DXFObjectTransform(c, p0);
    DXFPoint q = MapPoint(m, start);
    DXFWriteText(c, label, q, q, TextAscent(h) * c.scale, 0);
    Pen.rotation = saved;
}

// The label of a measured arc: centred outside the arc at the angle theta (radians), turned with the caller's
// rotation.
void DXFWriteArcLabel(DXFExportContext& c, FloatPoint centre, float r, double theta, std::string_view label) {
    double h = Pen.textSize;
    double tw =
        TextMeasureBytes(label.data(), int32_t(label.size()), Pen.textSize, Pen.font, Pen.face, kTextEncodingUTF8);
    double rr = r + 0.3 * h;
    double x2 = centre.x + rr * std::cos(theta), y2 = centre.y + rr * std::sin(theta);
    double x1 = x2 + tw / 2 * std::sin(theta), y1 = y2 - tw / 2 * std::cos(theta);
    DXFWriteText(c, label, DXFMap(c.transform, x1, y1), DXFMap(c.transform, x2, y2), TextAscent(Pen.textSize) * c.scale,
                 1);
}

void WriteArrowLine(DXFExportContext& c, GraphicRecord* g, const uint8_t* item) {
    FloatPoint p0 = ItemPointAt(item, 0), p1 = ItemPointAt(item, 1);
    float w = std::max(0.5f, Pen.lineWidth);
    FloatPoint d = VectorOfLength(p1.x - p0.x, p1.y - p0.y, w);
    float length = float(std::hypot(double(p1.x - p0.x), double(p1.y - p0.y)));
    uint16_t fore = Pen.beginArrow, back = Pen.endArrow;
    if (std::max(0.75f, 1.5f * w) * float(PenArrowLength(fore) + PenArrowLength(back)) > length) {
        fore |= 0x8000;
        back |= 0x8000;
    }
    FloatPoint a = p0, b = p1;
    if (fore & 0xFFF) DXFWriteArrow(c, a, d, Pen.lineWidth, fore);
    if (back & 0xFFF) DXFWriteArrow(c, b, {-d.x, -d.y}, Pen.lineWidth, back);
    if (fore & 0x4000) {
        std::string label;
        if (ItemSize(item) > sizeof(LineItem)) {
            ShortString stored = ItemShortString(item, sizeof(LineItem), 15);
            label = ShortStringToStd(stored);
        }
        if (label.empty()) {
            ShortString formatted;
            GraphicFormatLength(g, formatted, length);
            label = ShortStringToStd(formatted);
        }
        DXFWriteLineLabel(c, p0, p1, length, label);
    }
    uint16_t dash = Pen.lineKind;
    DXFWriteLineAuto(c, MapPoint(c.transform, a), MapPoint(c.transform, b));
    Pen.lineKind = dash;
    Pen.beginArrow = Pen.endArrow = 0;
}

void WriteArrowCurve(DXFExportContext& c, const uint8_t* item) {
    FloatPoint p0 = ItemPointAt(item, 0), p1 = ItemPointAt(item, 1), p2 = ItemPointAt(item, 2);
    float w = std::max(0.5f, Pen.lineWidth);
    if (Pen.beginArrow & 0xFFF) {
        DXFWriteArrow(c, p0, VectorOfLength(p1.x - p0.x, p1.y - p0.y, w), Pen.lineWidth, Pen.beginArrow & 0xFFF);
        Pen.beginArrow = 0;
    }
    if (Pen.endArrow & 0xFFF) {
        DXFWriteArrow(c, p2, VectorOfLength(p1.x - p2.x, p1.y - p2.y, w), Pen.lineWidth, Pen.endArrow & 0xFFF);
        Pen.endArrow = 0;
    }
    PolyBufSetCurve(p0, p1, p2);
    int32_t n;
    const DXFPoint* p = MapBuffer(c.transform, n);
    DXFWritePolyAuto(c, p, n, false);
}

void DXFWriteDecoratedArc(DXFExportContext& c, GraphicRecord*, const uint8_t* item) {
    FloatRect f = ItemRect(item);
    float a = ItemF32(item, 20), d = ItemF32(item, 24);
    FloatPoint centre{f.x + f.w / 2, f.y + f.h / 2};
    float r = f.w / 2;
    double alpha = a * kPi / 180, beta = (double(a) + d) * kPi / 180;
    float u = std::max(0.25f, Pen.lineWidth / 2);
    float lf = float(PenArrowLength(Pen.beginArrow)) * u, lb = float(PenArrowLength(Pen.endArrow)) * u;
    bool reversed = 3 * (lf + lb) > std::fabs(d * kPi / 180 * r);
    uint16_t dash = Pen.lineKind;
    if (Pen.beginArrow & 0x4000) {
        // The label: the stored text, else the sweep in degrees to hundredths, beside the arc's middle.
        std::string label;
        if (ItemSize(item) > sizeof(ArcItem)) label = ShortStringToStd(ItemShortString(item, sizeof(ArcItem), 7));
        if (label.empty()) {
            double hundredths = std::round(std::fabs(double(d)) * 100) / 100 * (d < 0 ? -1 : 1);
            // Written with '.' whatever the user's locale, as every number of the file.
            char text[32];
            auto written = std::to_chars(text, text + sizeof text, hundredths, std::chars_format::fixed, 2);
            label.assign(text, written.ptr);
            while (label.back() == '0')
                label.pop_back();
            if (label.back() == '.') label.pop_back();
            label += "\xC2\xB0";
        }
        float saved = Pen.rotation;
        Pen.rotation = float(std::fmod(double(a) + d / 2.0 + 90.0 + 360.0, 360.0));
        DXFWriteArcLabel(c, centre, r, alpha + double(d) * kPi / 360, label);
        Pen.rotation = saved;
    }
    if (r != 0) {
        auto head = [&](double angle, float len, uint16_t code, bool atStart) -> double {
            FloatPoint s{float(centre.x + r * std::cos(angle)), float(centre.y + r * std::sin(angle))};
            double phi = len / r;
            FloatPoint dir;
            uint16_t kind = code & 0xF00;
            if (kind == 0x300 || kind == 0x400 || kind == 0x500) {
                float k = std::max(0.5f, Pen.lineWidth) / r;
                dir = {(centre.y - s.y) * k, (s.x - centre.x) * k};
                code &= 0x7FFF;
            } else {
                double gamma =
                    atStart ? (reversed ? angle - phi : angle + phi) : (reversed ? angle + phi : angle - phi);
                dir = atStart
                          ? FloatPoint{float(-Pen.lineWidth * std::sin(gamma)), float(Pen.lineWidth * std::cos(gamma))}
                          : FloatPoint{float(Pen.lineWidth * std::sin(gamma)), float(-Pen.lineWidth * std::cos(gamma))};
                if (reversed) code |= 0x8000;
            }
            return phi * DXFWriteArrow(c, s, dir, Pen.lineWidth, code);
        };
        if (Pen.beginArrow & 0xFFF) alpha += head(alpha, lf, Pen.beginArrow & 0xFFF, true);
        if (Pen.endArrow & 0xFFF) beta -= head(beta, lb, Pen.endArrow & 0xFFF, false);
    }
    Pen.beginArrow = Pen.endArrow = 0;
    if (alpha == beta) return;
    Pen.lineKind = dash;
    DXFPoint cp = MapPoint(c.transform, centre);
    DXFWriteArc(c, cp, std::fabs(r) * c.scale, 360.0 - beta * 180 / kPi, 360.0 - alpha * 180 / kPi);
}

// ---- Texts

struct FontHolder {
    TextFont* font;
    ~FontHolder() {
        if (font) TextFontRelease(font);
    }
};

float DXFTextJustifyOffset(float width, std::string_view utf8) {
    if (Pen.justification == 0) return 0;
    float d = width -
              TextMeasureBytes(utf8.data(), int32_t(utf8.size()), Pen.textSize, Pen.font, Pen.face, kTextEncodingUTF8);
    return Pen.justification == 1 ? d / 2 : d;
}

void DXFWriteTextLine(DXFExportContext& c, std::string_view line, const FloatRect& box, float dx, float dy) {
    DXFMatrix m = DXFObjectTransform(c, {box.x, box.y});
    DXFPoint p = DXFMap(m, double(box.x) + dx, double(box.y) + dy);
    double height = double(TextAscent(Pen.textSize)) * c.scale;
    if (!c.tagName.empty())
        DXFWriteAttrib(c, line, p, p, height, 0);
    else if (!line.empty())
        DXFWriteText(c, line, p, p, height, 0);
}

// The text broken into lines at the box's width, the first line's baseline dy below the box's top and each next one
// lh further; every line is written, also those below the box, as the page shows them all.
void WriteBrokenLines(DXFExportContext& c, const FloatRect& box, std::string_view utf8, float dy, float lh) {
    float size = Pen.textSize;
    FontHolder font{FontCreateCTFont(Pen.font, Pen.face, size)};
    TextAttrString* string = TextCreateAttributed(utf8, font.font, nullptr);
    TextTypesetter* setter = string ? TextTypesetterCreate(string) : nullptr;
    if (!setter) {
        if (string) TextAttrStringRelease(string);
        DXFWriteTextLine(c, utf8, box, DXFTextJustifyOffset(box.w, utf8), dy);
        return;
    }
    std::string tag = c.tagName;
    size_t i = 0;
    int32_t k = 0;
    double width = std::fabs(box.w);
    while (i < utf8.size()) {
        size_t n = TextTypesetterSuggestLineBreak(setter, i, width);
        if (n == 0) break;
        TextLine* line = TextTypesetterCreateLine(setter, i, n);
        float dx = line ? float(TextLineGetPenOffsetForFlush(line, Pen.justification * 0.5, width)) : 0;
        if (line) TextLineRelease(line);
        std::string_view text = utf8.substr(i, n);
        while (!text.empty() && (uint8_t(text.back()) < 32 || text.back() == ' '))
            text.remove_suffix(1);
        DXFWriteTextLine(c, text, box, dx, dy);
        // The later lines of an attribute carry the tag with an "X" at its end.
        if (k == 0 && !tag.empty()) c.tagName = tag + "X";
        ++k;
        i += n;
        dy += lh;
    }
    c.tagName = tag;
    TextTypesetterRelease(setter);
    TextAttrStringRelease(string);
}

// A column title as the table draws it: its lines (at least one) centred in the title row, each the text size and
// two units high; one line stands on the baseline of that one-line box.
void DXFWriteCellText(DXFExportContext& c, const FloatRect& cell, std::string_view utf8, int32_t lines) {
    float size = Pen.textSize;
    int32_t n = lines < 1 ? 1 : lines;
    FloatRect fit{cell.x, 0, cell.w, cell.h};
    float step = TextLinesBox(fit, size, n);
    if (n == 1)
        DXFWriteTextLine(c, utf8, cell, DXFTextJustifyOffset(cell.w, utf8), fit.y + TextBaselineOffset(size, fit.h));
    else
        WriteBrokenLines(c, cell, utf8, fit.y + TextBaselineOffset(size, step), step);
}

// One line of a table cell: aligned in the cell by the pen's justification, dy its baseline below the cell's top,
// turned with the table about its corner (the matrix m).
void DXFWriteCellLine(DXFExportContext& c, const DXFMatrix& m, const FloatRect& cell, float dy,
                      const ShortString& text) {
    std::string_view t = ShortStringView(text);
    float dx = DXFTextJustifyOffset(cell.w, t);
    DXFPoint p = DXFMap(m, double(cell.x) + dx, double(cell.y) + dy);
    DXFWriteTextUTF8(c, reinterpret_cast<const uint8_t*>(text.text), text.length, p, p,
                     TextAscent(Pen.textSize) * c.scale, 0);
}

// ---- Symbols, pictures and label fields

// The placement of a stream record in a frame: false when the record holds no drawing.
bool DXFPlacementScale(RecordArray* store, uint32_t index, const FloatRect& f, bool logo, double& sx, double& sy,
                       FloatPoint& at) {
    ExtensionHead* head = GraphicExtRecord(store, int32_t(index));
    if (!head || head->type != kExtStream || GraphicExtDataSize(store, int32_t(index)) < kStreamHeaderSize)
        return false;
    FloatRect b = GraphicExtStreamBounds(store, int32_t(index));
    sx = sy = 1;
    bool differs = f.w != b.w || f.h != b.h;
    if (logo) differs = std::fabs(b.w) > std::fabs(f.w) || std::fabs(b.h) > std::fabs(f.h);
    if (differs && b.w != 0 && b.h != 0) {
        sx = double(f.w) / b.w;
        sy = double(f.h) / b.h;
        if (logo) sx = sy = std::min(sx, sy); // shrunk to fit, never distorted
    }
    at = {float(f.x - b.x * sx), float(f.y - b.y * sy)};
    return true;
}

// Number of label-field items in the entries after the symbol's own, up to its end entry.
int32_t DXFSymbolFieldCount(GraphicRecord* g, int32_t entryIndex) {
    int32_t count = 0, n = ObjIndexCount(g);
    for (int32_t i = entryIndex + 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || ObjStatusKind(e->status) == kKindSymbolEnd) break;
        if (e->status & kStatusDeleted) continue;
        uint8_t* block = ObjGetBlock(g, e->offset);
        for (uint8_t* item = ObjBlockItemFirst(block); item; item = ObjBlockItemNext(block, item))
            if (ItemIsMain(ItemCode(item)) && KindIsLabelField(ItemCode(item) & 0xFF)) ++count;
    }
    return count;
}

bool DXFWriteSymbolObject(DXFExportContext& c, GraphicRecord* g, const uint8_t* item, int32_t entryIndex, bool rail) {
    FloatRect f = ItemRect(item);
    uint32_t ext = ItemU32(item, 28);
    double sx, sy;
    FloatPoint at;
    if (!DXFPlacementScale(g->extensions, ext, f, false, sx, sy, at)) return false;
    DXFPoint p = MapPoint(DXFObjectTransform(c, {f.x, f.y}), at);
    int32_t fields = rail ? 1 : DXFSymbolFieldCount(g, entryIndex);
    if (fields == 0) {
        DXFWriteInsert(c, "SYM_0000", ext, p, sx, sy);
        return true;
    }
    c.tagName.clear();
    if (c.options & kDXFInsertOpen) DXFWriteSeqend(c);
    if (c.options & kDXFAttributes) {
        uint32_t reference = ItemU32(item, 24);
        c.tagName = DXFSymbolTag(ItemU32(item, 20), reference ? SymRefGetKind(reference) : 0);
    }
    DXFWriteSymbolInsert(c, ext, p, sx, sy, !c.tagName.empty() && fields > 0 && !rail);
    return true;
}

void DXFWritePictureObject(DXFExportContext& c, GraphicRecord* g, const uint8_t* item) {
    if (ItemU32(item, 20) != kExtStream) return; // only drawings become blocks; bitmaps have no DXF form here
    FloatRect f = ItemRect(item);
    uint32_t ext = ItemU32(item, 28);
    double sx, sy;
    FloatPoint at;
    if (!DXFPlacementScale(g->extensions, ext, f, false, sx, sy, at)) return;
    DXFWriteInsert(c, "SYM_0000", ext, MapPoint(DXFObjectTransform(c, {f.x, f.y}), at), sx, sy);
}

void DXFWriteLogoObject(DXFExportContext& c, const uint8_t* item) {
    if ((ItemU32(item, 20) & 0xFFFF) == 0) return;
    FloatRect f = ItemRect(item);
    uint32_t ext = ItemU32(item, 28);
    double sx, sy;
    FloatPoint at;
    if (!DXFPlacementScale(pro.extensions, ext, f, true, sx, sy, at)) return;
    DXFWriteInsert(c, "EXT_0000", ext, MapPoint(DXFObjectTransform(c, {f.x, f.y}), at), sx, sy);
}

void WriteLabelField(DXFExportContext& c, GraphicRecord* g, const uint8_t* item) {
    uint8_t code = uint8_t(ItemCode(item));
    if (code == 0xC2) return; // the plant is part of the device tag field's text
    // A label whose pen names no font or size is written in the default text style, as the page draws it.
    PenTextStyleDefaultsScope style;
    FloatRect f = ItemRect(item);
    uint32_t argument = ItemU32(item, 20);
    bool attributes = c.options & kDXFAttributes;
    // A field the page does not show is left out of plain files; as an ATTRIB it is kept, marked invisible.
    if (!attributes && c.invisible > 0) return;
    // Where a page is a document of its own, the field shows what its reference gives while the other open
    // documents give it (a contact's position from its coil's document), else its stored text: the file carries
    // what the page shows.
    ShortString text;
    if (EditionCurrent() == Edition::Zarvo)
        SymFieldGetText(text, item, c.labelFlags);
    else
        SymFieldGetDocumentText(text, item, c.labelFlags);
    std::string utf8 = ShortStringToStd(text);
    float ascent = TextAscent(Pen.textSize);
    if (code == 0xC1) {
        std::string plant, location, device;
        DXFSplitDesignation(utf8, plant, location, device);
        std::string tag = DXFFieldTag(code, argument);
        float dy = ascent;
        // Every part that holds something gets its own line, so no part of the designation is lost.
        const std::pair<const std::string*, const char*> parts[] = {
            {&plant, "_Anlage"}, {&location, "_Ort"}, {&device, ""}};
        bool any = false;
        for (const auto& [part, suffix] : parts) {
            if (part->empty() && !(suffix[0] == 0 && !any)) continue;
            c.tagName = attributes ? tag + suffix : "";
            DXFWriteTextOneLine(c, f, dy, *part);
            dy += Pen.textSize;
            any = true;
        }
        return;
    }
    c.tagName = attributes ? DXFFieldTag(code, argument) : "";
    if (code >= 0xC3 && code <= 0xC7)
        DXFWriteTextOneLine(c, f, ascent, utf8);
    else
        DXFWriteTextBox(c, f, utf8);
    (void)g;
}

constexpr std::string_view kFieldCommentSuffix[4][16] = {
    {},
    {"_proNumber", "_proProject", "_proClient"},
    {"_pgeNumber", "_pgeIndex", "_pgeVisum", "", "_pgeTitle_0", "_pgeTitle_1", "_pgeTitle_2", "_pgeTitle_3", "", "",
     "_pgeAnlage", "_pgeOrt", "_pgeCreate", "_pgeModify", "", "_pgeFormat"},
    {"_pgeCount", "_pgePrev", "_pgeNext", "_pgeFirst", "_pgeLast", "", "", "", "_pgePath", "_pgeFile"},
};

// The comment naming the field of a field object, written after its text.
void DXFFieldObjectTag(DXFExportContext& c, const uint8_t* item) {
    uint16_t code = ItemU16(item, 20);
    std::string comment = "QRB_opObjFeld";
    uint32_t group = (code & 0xF0) >> 4;
    if (code > 0 && group >= 1 && group <= 3) comment += kFieldCommentSuffix[group][code & 15];
    DXFWriteGroupString(c, 999, comment);
}

void DXFWriteFieldObject(DXFExportContext& c, GraphicRecord* g, const uint8_t* item) {
    // A field whose pen names no font or size is written in the default text style, as the page draws it.
    PenTextStyleDefaultsScope style;
    c.tagName.clear();
    ShortString text;
    FieldGetText(g, text, item, 0);
    DXFWriteTextBox(c, ItemRect(item), ShortStringView(text));
    if (c.options & kDXFFieldComments) DXFFieldObjectTag(c, item);
}

// ---- List tables

// The frame's outline and the line under the title row.
void DXFWriteTableFrame(DXFExportContext& c, const DXFMatrix& m, const FloatRect& f, const ListItemHead& head) {
    PolyBufSetRect(f);
    int32_t n;
    const DXFPoint* p = MapBuffer(m, n);
    WriteClosed(c, p, n);
    DXFWriteLine(c, DXFMap(m, f.x, double(f.y) + head.header), DXFMap(m, double(f.x) + f.w, double(f.y) + head.header));
}

// The column lines between the columns and the row lines, as the page shows them.
void DXFWriteTableLines(DXFExportContext& c, const DXFMatrix& m, const FloatRect& f, const ListItemHead& head,
                        const std::vector<const uint8_t*>& columns) {
    if ((head.kind & kListColumnLines) && columns.size() >= 2) {
        double x = f.x;
        for (size_t k = 0; k + 1 < columns.size(); ++k) {
            x += ItemF32(columns[k], 4);
            DXFWriteLine(c, DXFMap(m, x, f.y), DXFMap(m, x, double(f.y) + f.h));
        }
    }
    // Row lines: one row height after another below the title row, inside the frame.
    if ((head.kind & kListRowLines) && head.height != 0) {
        float width = Pen.lineWidth;
        Pen.lineWidth = 1.0f / 256;
        float header = f.h < 0 ? -head.header : head.header, height = f.h < 0 ? -head.height : head.height;
        for (float offset = header + height; std::fabs(offset) < std::fabs(f.h); offset += height) {
            double y = double(f.y) + offset;
            DXFWriteLine(c, DXFMap(m, f.x, y), DXFMap(m, double(f.x) + f.w, y));
        }
        Pen.lineWidth = width;
    }
}

// One column's title in the title row, in the column's title style.
void DXFWriteTableHeader(DXFExportContext& c, const FloatRect& cell, const uint8_t* column, const ColumnItemHead& col) {
    Pen.font = col.titleFont;
    Pen.face = col.titleFace;
    Pen.textSize = col.titleSize;
    Pen.justification = col.titleJust;
    Pen.textColor = col.titleColor;
    Pen.lineSpacing = 256;
    int32_t length = ItemCountedLength(column, offsetof(ColumnItemHead, titleLength), sizeof(ColumnItemHead));
    std::string title = TextToUTF8(c, column + sizeof(ColumnItemHead), length);
    DXFWriteCellText(c, cell, title, col.titleLines);
}

// One column's cells, row after row, in the column's body style.
void DXFWriteTableColumn(DXFExportContext& c, const DXFMatrix& m, const uint8_t* item, const ListItemHead& head,
                         const FloatRect& body, uint32_t field) {
    float dy = TextBaselineOffset(Pen.textSize, std::fabs(head.height));
    // The rows' texts come from the project's lists; a page document's file carries the table without them.
    int32_t rows = EditionCurrent() == Edition::Zarvo ? head.rows : 0;
    for (int32_t row = 1; row <= rows; ++row) {
        ShortString text;
        ListGetCellText(text, item, row, field);
        if (text.length) DXFWriteCellLine(c, m, body, dy, text);
        dy += std::fabs(head.height);
    }
}

// The titles and the cells of every column wide enough to hold text.
void DXFWriteTableBody(DXFExportContext& c, const DXFMatrix& m, const uint8_t* item, const ListItemHead& head,
                       const std::vector<const uint8_t*>& columns) {
    const FloatRect& f = head.frame;
    float inset = TableCellInset(item);
    double cx = f.x + inset;
    for (const uint8_t* column : columns) {
        ColumnItemHead col;
        if (!ItemLoad(column, col)) break;
        if (col.width - 2 * inset >= 24) {
            DXFWriteTableHeader(c, FloatRect{float(cx), f.y, col.width - 2 * inset, head.header}, column, col);
            Pen.font = col.cellFont;
            Pen.face = col.cellFace;
            Pen.textSize = col.cellSize;
            Pen.justification = col.cellJust;
            Pen.textColor = col.cellColor;
            FloatRect body{float(cx), f.y + head.header, col.width - 2 * inset, head.height};
            DXFWriteTableColumn(c, m, item, head, body, col.column);
        }
        cx += col.width;
    }
}

void DXFWriteListObject(DXFExportContext& c, GraphicRecord* g, uint8_t* block, const uint8_t* item) {
    ListItemHead head;
    if (!ItemLoad(item, head)) return;
    FloatRect f = head.frame;
    DXFMatrix m = DXFObjectTransform(c, {f.x, f.y});
    Pen.lineKind = 0;
    if (head.kind & kListFrame) DXFWriteTableFrame(c, m, f, head);
    std::vector<const uint8_t*> columns = ListBlockColumns(block, item);
    DXFWriteTableLines(c, m, f, head, columns);
    DXFWriteTableBody(c, m, item, head, columns);
    (void)g;
}

// ---- Mounting rails: the articles of the cabinet list along each rail, as on the page

struct RailLayout {
    RailLayoutState widths{}; // scale and space width for RailEntryWidth
    int16_t numbering = 0;    // below 1 no labels, 1 device names, above 1 running numbers
    int32_t list = 0;         // the cabinet list
    uint32_t lastTag = 0;     // device of the last label
    int32_t counter = 0;
    bool alternate = false; // the next narrow label goes above the article (kept over all rails of the object)
    int16_t font = 21, face = 0, just = 0;
    float size = 9;
    uint32_t color = 0;
    // Rail-local coordinates (along the rail from its start, across it from its centre line) to the page.
    FloatPoint start{0, 0};
    bool vertical = false;
    FloatPoint Page(double along, double across) const {
        return vertical ? FloatPoint{float(start.x - across), float(start.y + along)}
                        : FloatPoint{float(start.x + along), float(start.y + across)};
    }
};

// A white box with a thin outline: its corners given in rail-local coordinates.
void DXFWriteRailBox(DXFExportContext& c, const DXFMatrix& m, const RailLayout& r, double along, double top, double w,
                     double h) {
    if (!(w > 0) || !(h > 0)) return;
    float width = Pen.lineWidth;
    uint32_t line = Pen.lineColor, fill = Pen.fillColor;
    Pen.lineColor = 0;
    Pen.lineWidth = 0.5f;
    Pen.fillColor = 0xFFFFFF;
    FloatPoint corners[4] = {r.Page(along, top), r.Page(along + w, top), r.Page(along + w, top + h),
                             r.Page(along, top + h)};
    DXFPoint p[4];
    for (int k = 0; k < 4; ++k)
        p[k] = MapPoint(m, corners[k]);
    DXFWriteSolidFill(c, p, 4);
    WriteClosed(c, p, 4);
    Pen.lineWidth = width;
    Pen.lineColor = line;
    Pen.fillColor = fill;
}

// One accessory's box by its mounting type, relative to the contactor's box (along, b wide, a high); false for a
// type that is not mounted on a contactor.
bool DXFWriteRailAccessory(DXFExportContext& c, const DXFMatrix& m, const RailLayout& r, uint32_t type, double along,
                           double b, double a) {
    int32_t code = TypGetMountingCode(type);
    if (code < 17 || code > 21) return false;
    double w = TypGetDimension(type, kArticleWidth, r.widths.scale);
    double h = TypGetDimension(type, kArticleHeight, r.widths.scale);
    double x = along, top = -h / 2;
    if (code == 18) x = along + (b - w) / 2;
    if (code == 19) x = along + b - w;
    if (code == 20) top = -a / 2 - h;
    if (code == 21) top = a / 2;
    DXFWriteRailBox(c, m, r, x, top, w, h);
    return true;
}

// The accessories of a contactor (entries after it with the same device and no tag of their own, mounted on it)
// in boxes on the contactor's box; they take no rail length of their own.
void DXFWriteRailAccessories(DXFExportContext& c, const DXFMatrix& m, RailLayout& r, uint32_t offset, int32_t index,
                             uint32_t ref, double along, double b, double a) {
    uint32_t tag = SymRefGetKen(ref);
    int32_t n = int32_t(CabGetWord(offset));
    for (int32_t k = index + 1; k <= n; ++k) {
        uint32_t* entry = CabGetEntryPtr(offset, k);
        uint32_t other = entry ? (*entry & kCabRefMask) : 0;
        if (!other || (SymRefGetKind(other) & kSymOwnTag) || SymRefGetKen(other) != tag) continue;
        if (DXFWriteRailAccessory(c, m, r, SymRefGetTyp(other), along, b, a))
            *entry |= kCabAccessory; // as the page marks it: no rail length of its own
    }
}

void DXFPlaceRailLabel(DXFExportContext& c, const DXFMatrix& m, RailLayout& r, const ShortString& text, double along,
                       double b, double a);

// The device name or running number of an article, once per device, turned to read upward along the article.
void DXFWriteRailLabel(DXFExportContext& c, const DXFMatrix& m, RailLayout& r, uint32_t ref, double along, double b,
                       double a) {
    uint32_t tag = SymRefGetKen(ref);
    if (r.numbering < 1 || tag == r.lastTag) return;
    r.lastTag = tag;
    r.counter += 1;
    ShortString text;
    if (r.numbering == 1)
        KenGetName(text, tag, c.labelFlags);
    else
        FillNumberTemplateText(text, "#####", r.counter);
    if (text.length == 0) return;
    DXFPlaceRailLabel(c, m, r, text, along, b, a);
}

// Where a rail label stands: across the article, reading upward, or, when the article is too narrow, alternately
// below and above it.
void DXFPlaceRailLabel(DXFExportContext& c, const DXFMatrix& m, RailLayout& r, const ShortString& text, double along,
                       double b, double a) {
    double t = r.size, n = text.length, length, bottom;
    int32_t just;
    if (t > b) {
        // Too narrow to stand across the article: labels alternate below and above it.
        length = n * t / 2;
        if (r.alternate) {
            bottom = -(a / 2 + t / 4);
            just = 0;
        } else {
            bottom = n * t / 2 + a / 2 + t / 4;
            just = 2;
        }
        r.alternate = !r.alternate;
    } else {
        length = n * t;
        bottom = n * t + t / 4 + a / 2;
        just = 2;
        r.alternate = false;
    }
    float rotation = Pen.rotation;
    int16_t font = Pen.font, face = Pen.face, justification = Pen.justification;
    float size = Pen.textSize;
    uint32_t color = Pen.textColor;
    Pen.font = r.font;
    Pen.face = r.face;
    Pen.textSize = r.size;
    Pen.textColor = r.color;
    Pen.justification = int16_t(just);
    Pen.rotation = std::fmod(rotation + 270.0f + (r.vertical ? 90.0f : 0.0f), 360.0f);
    // The page sets the label one unit in from the article's left edge, its baseline the ascent further on. Its box
    // runs from `bottom` over `length` toward the article; the text ends at the box's far end when it fits. A wider
    // text starts at the box's start instead, and one of three characters or more is squeezed into the box.
    double baseline = along + 1 + TextAscent(r.size);
    DXFPoint start = MapPoint(m, r.Page(baseline, bottom)), end = MapPoint(m, r.Page(baseline, bottom - length));
    std::string utf8 = TextToUTF8(c, reinterpret_cast<const uint8_t*>(text.text), text.length);
    double width = TextMeasureBytes(utf8.data(), int32_t(utf8.size()), r.size, r.font, r.face, kTextEncodingUTF8);
    size_t characters = 0;
    for (unsigned char ch : utf8)
        characters += (ch & 0xC0) != 0x80;
    double height = TextAscent(r.size) * c.scale;
    if (width > length && characters >= 3)
        DXFWriteText(c, utf8, start, end, height, 5); // fitted between the box's ends
    else if (width > length || just == 0)
        DXFWriteText(c, utf8, start, start, height, 0);
    else
        DXFWriteText(c, utf8, end, end, height, 2);
    Pen.rotation = rotation;
    Pen.font = font;
    Pen.face = face;
    Pen.textSize = size;
    Pen.textColor = color;
    Pen.justification = justification;
}

// What the placer of one rail's entries writes to.
struct RailPlacing {
    DXFExportContext& c;
    const DXFMatrix& m;
    RailLayout& r;
};

// One entry the layout placed (x along the rail from its start): its article's box with the accessories mounted on
// it, and its label, as the page draws them.
float DXFWriteRailArticle(RailLayoutState& s, uint32_t offset, int32_t index, float x, float y, float b, uint32_t ref) {
    static_cast<void>(y);
    if (!ref || !SymRefGetKind(ref)) return s.railHeight / 2;
    RailPlacing& p = *static_cast<RailPlacing*>(s.placeData);
    double a = TypGetDimension(SymRefGetTyp(ref), kArticleHeight, s.scale);
    if (a > 0) {
        DXFWriteRailBox(p.c, p.m, p.r, x, -a / 2, b, a);
        if ((SymRefGetKind(ref) & 0x1F00) == 0x1D00)
            DXFWriteRailAccessories(p.c, p.m, p.r, offset, index, ref, x, b, a);
    }
    DXFWriteRailLabel(p.c, p.m, p.r, ref, x, b, a);
    return float(a / 2);
}

// One rail: the list's entries from start + 1 on, as far as they fit; the rail item keeps the first entry and the
// number placed. Returns the index of the last entry it passed over (the next rail starts after it).
int32_t DXFWriteRail(DXFExportContext& c, const DXFMatrix& m, uint8_t* railItem, FloatPoint origin, RailLayout& r,
                     int32_t start) {
    // The side of the next narrow label carries over from rail to rail, as the page draws them.
    RailItem rail{};
    uint32_t offset = r.list > 0 ? CabGetListOffset(uint32_t(r.list)) : 0;
    if (!ItemLoad(railItem, rail) || !offset) return start;
    r.vertical = !RectIsHorizontal(rail.rect);
    double room;
    if (!r.vertical) {
        // As on the page, the row runs half the rail type's height (not the drawn thickness) below the top edge.
        r.start = {origin.x + rail.rect.x, origin.y + rail.rect.y + rail.height * r.widths.scale / 2};
        room = rail.rect.w;
    } else {
        r.start = {origin.x + rail.rect.x + rail.rect.w / 2, origin.y + rail.rect.y};
        room = rail.rect.h;
    }
    // A rail type without a module width gives its spaces no room, as the page lays them out.
    r.widths.module = rail.module * r.widths.scale;
    r.widths.railHeight = rail.height * r.widths.scale;
    // The page's own layout places the entries, along the rail from its start: one longer than the rest of the rail
    // ends it and stands on no rail, the next rail going on after it.
    RailPlacing placing{c, m, r};
    r.widths.list = r.list;
    r.widths.remaining = float(room);
    r.widths.place = DXFWriteRailArticle;
    r.widths.placeData = &placing;
    int32_t next = RailLayoutRow(0, 0, r.widths, start + 1);
    ItemSetU32(railItem, offsetof(RailItem, first), uint32_t(start + 1));
    ItemSetU32(railItem, offsetof(RailItem, count), uint32_t(r.widths.shown));
    return next - 1;
}

// A rail bar or a wire duct of a rail object: its body filled with its colour and outlined, and over it the lines
// of its mark (a rail's profile edges and dash-dotted centre line, a duct's lines and slots).
void WriteRailBar(DXFExportContext& c, const DXFMatrix& m, const uint8_t* barItem, FloatPoint origin) {
    RailItem bar{};
    if (!ItemLoad(barItem, bar)) return;
    FloatRect f{origin.x + bar.rect.x, origin.y + bar.rect.y, bar.rect.w, bar.rect.h};
    float width = Pen.lineWidth;
    uint32_t line = Pen.lineColor, fill = Pen.fillColor;
    uint16_t dash = Pen.lineKind;
    Pen.lineColor = 0;
    Pen.lineWidth = 0.5f;
    Pen.lineKind = 0;
    Pen.fillColor = bar.color;
    PolyBufSetRect(f);
    int32_t n;
    const DXFPoint* p = MapBuffer(m, n);
    DXFWriteSolidFill(c, p, n);
    WriteClosed(c, p, n);
    if (ItemCode(barItem) == kKindRail) {
        for (const RailMarkLine& l : RailMarkLines(f.x, f.y, f.w, f.h, bar.type)) {
            Pen.lineWidth = l.kind == RailMarkLine::Slot ? 0.25f : 0.5f;
            Pen.lineKind = l.kind == RailMarkLine::Centre ? 5 : 0;
            DXFWriteLine(c, DXFMap(m, l.from.x, l.from.y), DXFMap(m, l.to.x, l.to.y));
        }
    }
    Pen.lineWidth = width;
    Pen.lineColor = line;
    Pen.fillColor = fill;
    Pen.lineKind = dash;
}

void DXFWriteRailObject(DXFExportContext& c, GraphicRecord* g, uint8_t* block, const uint8_t* item) {
    WorkItem work{};
    if (!ItemLoad(item, work)) return;
    RailLayout r;
    r.numbering = int16_t(work.label);
    r.widths.scale = work.scale;
    r.list = int32_t(SymRefGetLink(work.sym));
    r.font = Pen.font;
    r.face = Pen.face;
    r.size = Pen.textSize;
    r.just = Pen.justification;
    r.color = Pen.textColor;
    DXFMatrix m = DXFObjectTransform(c, {work.frame.x, work.frame.y});
    uint16_t dash = Pen.lineKind;
    Pen.lineKind = 0;
    // The bars and ducts first, as the page draws them under the articles.
    for (uint8_t* next = ObjBlockItemNext(block, const_cast<uint8_t*>(item)); next;
         next = ObjBlockItemNext(block, next)) {
        uint16_t code = ItemCode(next);
        if (code == kKindRail || code == kKindCond)
            WriteRailBar(c, m, next, {work.frame.x, work.frame.y});
        else if (ItemIsMain(code))
            break;
    }
    // The articles come from the project's cabinet list: a page document's file carries the rails and ducts only.
    if (EditionCurrent() != Edition::Zarvo) {
        Pen.lineKind = dash;
        return;
    }
    int32_t index = 0;
    for (uint8_t* next = ObjBlockItemNext(block, const_cast<uint8_t*>(item)); next;
         next = ObjBlockItemNext(block, next)) {
        uint16_t code = ItemCode(next);
        if (code == kKindRail)
            index = DXFWriteRail(c, m, next, {work.frame.x, work.frame.y}, r, index);
        else if (ItemIsMain(code) && code != kKindCond)
            break;
    }
    Pen.lineKind = dash;
    (void)g;
}

// ---- The walk

void DXFWriteObject(DXFExportContext& c, GraphicRecord* g, ObjectEntry* entry, int32_t index) {
    Pen.rotation = 0;
    c.layer = ObjStatusLayer(entry->status);
    uint8_t* block = ObjGetBlock(g, entry->offset);
    for (uint8_t* item = ObjBlockItemFirst(block); item; item = ObjBlockItemNext(block, item)) {
        uint16_t code = ItemCode(item);
        if (code == kItemEnd) break;
        if (!ItemIsMain(code)) {
            if (code == kItemAnsPnt || code == kItemAnsRefPt) {
                DXFWritePoint(c, MapPoint(c.transform, ItemPointAt(item, 0)));
            } else if (code != kItemSymbolEnd) {
                PenApplyAttribute(item);
            }
            continue;
        }
        if (!ItemFits(item)) continue; // a damaged item is left out
        uint8_t kind = uint8_t(code);
        if (KindIsLabelField(kind)) {
            c.invisible = SymFieldIsShown(g, item) ? 0 : 1;
            WriteLabelField(c, g, item);
            c.invisible = 0;
            continue;
        }
        if (WriteShape(c, g, kind, item, false)) continue;
        switch (kind) {
        case kKindPict:
            DXFWritePictureObject(c, g, item);
            break;
        case kKindText: {
            // A text whose pen names no font or size is written in the default text style, as the page draws it.
            PenTextStyleDefaultsScope style;
            c.tagName.clear();
            std::string text = TextToUTF8(c, ItemTextBytes(item), ItemTextLength(item));
            DXFWriteTextBox(c, ItemRect(item), text);
            break;
        }
        case kKindSymb:
            DXFWriteSymbolObject(c, g, item, index, false);
            break;
        case kKindWork:
            if (DXFWriteSymbolObject(c, g, item, index, true)) DXFWriteRailObject(c, g, block, item);
            break;
        case kKindList:
            DXFWriteListObject(c, g, block, item);
            break;
        case kKindFeld:
            DXFWriteFieldObject(c, g, item);
            break;
        case kKindLogo:
            Pen.rotation = 0;
            DXFWriteLogoObject(c, item);
            break;
        default:
            break; // memos and kinds without a DXF form are left out
        }
    }
}

// A stream's components: the frame of a module or a mounting rail.
void DXFWriteStreamFrame(DXFExportContext& c, const uint8_t* item) {
    FloatRect f = ItemRect(item);
    float width = Pen.lineWidth;
    uint16_t dash = Pen.lineKind;
    Pen.lineWidth = 0.5f;
    PolyBufSetRect(f);
    int32_t n;
    const DXFPoint* p = MapBuffer(DXFObjectTransform(c, {f.x, f.y}), n);
    DXFWriteSolidFill(c, p, n);
    WriteClosed(c, p, n);
    if (ItemU32(item, 20) == kKindRail) {
        Pen.lineKind = 5;
        bool wide = std::fabs(f.w) > std::fabs(f.h);
        DXFPoint a = wide ? DXFPoint{(p[0].x + p[3].x) / 2, (p[0].y + p[3].y) / 2}
                          : DXFPoint{(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2};
        DXFPoint b = wide ? DXFPoint{(p[1].x + p[2].x) / 2, (p[1].y + p[2].y) / 2}
                          : DXFPoint{(p[3].x + p[2].x) / 2, (p[3].y + p[2].y) / 2};
        DXFWriteLine(c, a, b);
    }
    Pen.lineWidth = width;
    Pen.lineKind = dash;
}

// The entry after a symbol's objects closes its ATTRIBs; an INSERT that announced them always gets its SEQEND, so
// that the file stays readable also when the symbol's end entry is missing.
void DXFCloseInsert(DXFExportContext& c) {
    if (c.options & kDXFInsertOpen) DXFWriteSeqend(c);
}

} // namespace

DXFMatrix DXFObjectTransform(const DXFExportContext& c, FloatPoint centre) {
    if (Pen.rotation == 0) return c.transform;
    double r = double(Pen.rotation) * kPi / 180, cs = std::cos(r), sn = std::sin(r);
    double px = centre.x, py = centre.y;
    DXFMatrix R{cs, sn, -sn, cs, px - (px * cs - py * sn), py - (px * sn + py * cs)};
    const DXFMatrix& T = c.transform;
    return {T.a * R.a + T.c * R.b, T.b * R.a + T.d * R.b,          T.a * R.c + T.c * R.d,
            T.b * R.c + T.d * R.d, T.a * R.tx + T.c * R.ty + T.tx, T.b * R.tx + T.d * R.ty + T.ty};
}

void DXFWriteLayerObjects(DXFExportContext& c, GraphicRecord* g, int32_t layer) {
    if (!g || !g->objects) return;
    // The sheet's top edge becomes y = sheet height in millimetres, its bottom edge y = 0.
    FloatRect sheet = PageSheetRect(g);
    if (!c.drawingTransform) c.transform = {c.scale, 0, 0, -c.scale, 0, double(c.scale) * (double(sheet.y) + sheet.h)};
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        if (layer >= 0 && ObjStatusLayer(e->status) != layer) continue;
        if (ObjStatusKind(e->status) & 0x80) {
            DXFWriteObject(c, g, e, i);
            continue;
        }
        DXFCloseInsert(c);
    }
    DXFCloseInsert(c);
    c.sink = nullptr;
}

void DXFWriteStream(DXFExportContext& c, const uint8_t* stream, size_t size) {
    c.layer = 0;
    c.tagName.clear();
    DXFWritePoint(c, DXFMap(c.transform, 0, 0));
    StreamResetPen(0);
    size_t limit = StreamLimit(stream, size);
    for (size_t at = kStreamHeaderSize; at != 0; at = StreamNextOffset(stream, limit, at)) {
        if (StreamItemSpan(stream, limit, at) == 0) break;
        const uint8_t* item = stream + at;
        uint16_t code = LoadU16(item);
        if (code == kStmEnd) break;
        if (!(code & 0x80)) {
            StreamApplyAttribute(item, 0);
            continue;
        }
        if (!StreamItemFits(item)) continue;
        uint8_t shape = uint8_t(code);
        if (shape >= kStmPoint && shape <= kStmPath) {
            WriteShape(c, nullptr, uint8_t(shape + 0x10), item, true);
        } else if (shape == kStmComp) {
            DXFWriteStreamFrame(c, item);
        } else if (shape == kStmText) {
            c.tagName.clear();
            ShortString text = StreamItemText(item);
            DXFWriteTextOneLine(c, ItemRect(item), TextAscent(Pen.textSize), ShortStringView(text));
        }
    }
}

void DXFWriteTextOneLine(DXFExportContext& c, const FloatRect& box, float dy, std::string_view utf8) {
    DXFWriteTextLine(c, utf8, box, DXFTextJustifyOffset(box.w, utf8), dy);
}

void DXFWriteTextBox(DXFExportContext& c, const FloatRect& box, std::string_view utf8) {
    float size = Pen.textSize;
    float lh = TextScale256(size, Pen.lineSpacing ? Pen.lineSpacing : 256);
    float dy = TextBaselineOffset(size, lh);
    bool breaks = utf8.find_first_of("\r\n") != std::string_view::npos;
    if ((box.h <= lh && !breaks) || utf8.empty()) {
        DXFWriteTextLine(c, utf8, box, DXFTextJustifyOffset(box.w, utf8), dy);
        return;
    }
    WriteBrokenLines(c, box, utf8, dy, lh);
}

float DXFWriteArrow(DXFExportContext& c, FloatPoint& t, FloatPoint d, float width, uint16_t code) {
    float s = float(code & 15), m = float((code >> 4) & 7);
    bool reversed = code & 0x8000;
    FloatPoint w{s * d.x, s * d.y};
    FloatPoint n{w.y, -w.x};
    FloatPoint a{m * w.x, m * w.y};
    if (reversed) a = {-a.x, -a.y};
    uint16_t dash = Pen.lineKind;
    uint32_t fill = Pen.fillColor;
    Pen.lineKind = 0;
    Pen.fillColor = Pen.lineColor;
    float f = 0;
    switch (code & 0xF00) {
    case 0x000:
        WriteBufferSolid(c, {t, Add(Add(t, a), n), Add(Add(t, a), n, -1), t});
        t = reversed ? Add(t, a, 1.5f) : Add(t, a);
        f = reversed ? -2.5f : 1.0f;
        break;
    case 0x100: {
        WriteBufferSolid(c, {t, Add(Add(t, a), n), Add(t, a, 0.75f), Add(Add(t, a), n, -1)});
        t = reversed ? Add(t, a, 1.5f) : Add(t, a, 0.75f);
        f = reversed ? -2.5f : 0.75f;
        break;
    }
    case 0x200: {
        DXFPoint q[3] = {MapPoint(c.transform, Add(Add(t, a), n)), MapPoint(c.transform, t),
                         MapPoint(c.transform, Add(Add(t, a), n, -1))};
        DXFWritePolyAuto(c, q, 3, false);
        if (reversed) t = Add(t, a, 1.5f);
        f = reversed ? -2.5f : 0;
        break;
    }
    case 0x300:
        DXFWriteLine(c, MapPoint(c.transform, Add(Add(t, w), n)), MapPoint(c.transform, Add(Add(t, w, -1), n, -1)));
        t = Add(t, w, -1);
        f = -1;
        break;
    case 0x400:
        DXFWriteLine(c, MapPoint(c.transform, Add(t, n)), MapPoint(c.transform, Add(t, n, -1)));
        break;
    case 0x500: {
        double r = std::max(0.5f, width) * s * c.scale;
        DXFWriteCircle(c, MapPoint(c.transform, t), r, float(2 * r));
        break;
    }
    case 0xD00:
        WriteBufferSolid(c, {Add(t, w), Add(t, n), Add(Add(t, a), Add(n, w, -1)), Add(t, a)});
        WriteBufferSolid(c, {Add(t, a), Add(Add(t, a), Add(w, n), -1), Add(t, n, -1), Add(t, w)});
        t = reversed ? Add(t, a, 1.5f) : Add(t, a);
        f = reversed ? -2.5f : 1.0f;
        break;
    case 0xE00: {
        DXFPoint q[3] = {MapPoint(c.transform, Add(t, n)), MapPoint(c.transform, Add(t, a)),
                         MapPoint(c.transform, Add(t, n, -1))};
        DXFWritePolyAuto(c, q, 3, false);
        t = reversed ? Add(t, a, 1.5f) : Add(t, a);
        f = reversed ? -2.5f : 1.5f;
        break;
    }
    default:
        break;
    }
    Pen.lineKind = dash;
    Pen.fillColor = fill;
    return f;
}

// ---- Tags

namespace {
constexpr std::string_view kArticleSuffix[16] = {"_typType",
                                                 "_typBezeichnung",
                                                 "_typArtikel",
                                                 "_typHersteller",
                                                 "_typLieferant",
                                                 "_typPreis",
                                                 "",
                                                 "_typBemerkung",
                                                 "_typLeistung",
                                                 "_typStrom",
                                                 "_typSpannung",
                                                 "_typQuerschnitt",
                                                 "",
                                                 "",
                                                 "",
                                                 ""};

std::string DigitSuffix(uint32_t argument) {
    uint32_t k = argument & 7;
    return k >= 1 ? "_" + std::to_string(k) : "";
}
// The keyword of a contact kind (the low five bits), "" for a kind without one.
std::string ContactKindName(uint32_t k) {
    ShortString name;
    name.length = 0;
    ContactKindAppendName(name, k & 31);
    return std::string(ShortStringView(name));
}
std::string LetterSuffix(uint32_t k) {
    uint32_t n = k & 31;
    return n >= 1 && n <= 26 ? std::string("_") + char('A' + n - 1) : "";
}
} // namespace

std::string DXFFieldTag(uint8_t code, uint32_t argument) {
    switch (code) {
    case 0xC1:
        return "QRB_opSymKen";
    case 0xC3:
        return "QRB_opSymOrt";
    case 0xC4:
        return "QRB_opSymLge";
    case 0xC5:
        return "QRB_opSymAns";
    case 0xC6:
        return "QRB_opSymQue_" + ContactKindName(argument);
    case 0xC7:
        return "QRB_opSymTyp" + std::string(kArticleSuffix[argument & 15]);
    case 0xC8:
        return "QRB_opSymBez" + DigitSuffix(argument);
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
        return "QRB_opSymTx" + std::to_string(code - 0xC8);
    case 0xCD:
        return "QRB_opSymBem";
    case 0xCE:
        return "QRB_opQuePin";
    case 0xCF:
        return "QRB_opQueBez" + DigitSuffix(argument);
    default:
        return "";
    }
}

std::string DXFSymbolTag(uint32_t k, uint32_t referenceKind) {
    std::string tag = "QRB_opSymPict";
    if (k == 0) return tag;
    switch (k & 0xF00) {
    case 0x100:
        tag += "_LAbb";
        switch (referenceKind & 0xF7F) {
        case 0x101:
            tag += "_Prev";
            break;
        case 0x102:
            tag += "_Next";
            break;
        case 0x111:
            tag += "_Input";
            break;
        case 0x112:
            tag += "_Output";
            break;
        default:
            break;
        }
        break;
    case 0x200:
        tag += "_LKab" + LetterSuffix(k);
        break;
    case 0x300:
        tag += "_LKle";
        break;
    case 0x400:
        tag += (k & 0x80) ? "_LZus" : "_LGer";
        break;
    case 0x500:
        tag += "_LKon_" + ContactKindName(k);
        break;
    case 0x600:
        tag += "_LMod_";
        if (k & 0x1000)
            tag += ContactKindName(k);
        else
            tag += DXFNumberedName("_000", k & 255);
        break;
    case 0x900:
        tag += "_MAbb";
        break;
    case 0xA00:
        tag += "_MKab" + LetterSuffix(k);
        break;
    case 0xB00:
        tag += "_MKle" + LetterSuffix(k);
        break;
    case 0xC00:
        tag += "_MGer" + LetterSuffix(k);
        break;
    case 0xD00:
        tag += "_MKon" + LetterSuffix(k);
        break;
    case 0xE00:
        tag += "_MMod" + LetterSuffix(k);
        break;
    default:
        break;
    }
    return tag;
}

void DXFSplitDesignation(std::string_view text, std::string& plant, std::string& location, std::string& device) {
    plant.clear();
    location.clear();
    device.clear();
    std::string* part = &device;
    for (char ch : text) {
        if (ch == '=')
            part = &plant;
        else if (ch == '+')
            part = &location;
        else if (ch == '-' || ch == '\r')
            part = &device;
        if (uint8_t(ch) < 32) continue;
        if (part->size() < 30) *part += ch;
    }
}
