// Drawing streams to objects and back, and the writers of symbol definition blocks.
#include "render/stream_objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/attribute_items.h"
#include "core/geometry.h"
#include "core/graphic_extension.h"
#include "core/object_constructors.h"
#include "core/pen_state.h"
#include "core/point_buffer.h"
#include "core/shape_geometry.h"
#include "core/text_encoding.h"
#include "editing/length_format.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "render/drawing_stream.h"
#include "render/placed_images.h"
#include "render/render_state.h"
#include "render/shape_drawing.h"
#include "ui/text_measure.h"
#include "ui/text_metrics.h"

namespace {

size_t ItemSize(const uint8_t* item) {
    return LoadU16(item + 2);
}

FloatRect RectAt(const uint8_t* p) {
    FloatRect r;
    std::memcpy(&r, p, 16);
    return r;
}

std::vector<FloatPoint> PointsOf(const uint8_t* item) {
    std::vector<FloatPoint> pts((ItemSize(item) - 4) / 8);
    if (!pts.empty()) std::memcpy(pts.data(), item + 4, pts.size() * 8);
    return pts;
}

// Minimum sizes of the shape items by their low byte; shorter items are skipped.
size_t ShapeMinSize(uint8_t shape) {
    switch (shape) {
    case 0x91:
        return 12;
    case 0x92:
    case 0x94:
    case 0x96:
    case 0x9E:
        return 20;
    case 0x95:
    case 0x9C:
        return 24;
    case 0x93:
    case 0x97:
        return 28;
    default:
        return 4;
    }
}

// The path code an object gets back from a path item: cubic and closed flags kept.
uint16_t PathCodeOf(uint16_t itemCode) {
    return uint16_t(kKindPath | (itemCode & (kStmCubic | kStmClosed)));
}

void AddPict(GraphicRecord* g, const FloatRect& frame, const uint8_t* data, size_t n) {
    if (!g->extensions) return;
    uint32_t type = ImageDataType(data, n);
    int32_t index =
        type == kExtStream ? GraphicExtAddSharedStream(g, data, int32_t(n)) : GraphicExtAdd(g, data, int32_t(n), type);
    if (index <= 0) return;
    PictItem item{0x8AC, 32, frame, type, 0, uint32_t(index)};
    ObjNewPict(g, item, kStatusSelected);
}

void AddText(GraphicRecord* g, const FloatRect& frame, const uint8_t* item) {
    Pen.lineSpacing = 256;
    size_t room = ItemSize(item) - 21;
    size_t length = std::min<size_t>(item[20], room);
    TextItemHead head{kKindText, 0, frame, 0, int16_t(length)};
    ObjNewText(g, head, item + 21, FourCC("text"), kStatusSelected);
}

void AddPoly(GraphicRecord* g, const std::vector<FloatPoint>& pts, uint16_t code) {
    if (Pen.radius != 0) {
        ObjNewPolyRadius(g, pts.data(), int32_t(pts.size()), Pen.radius, kStatusSelected);
        Pen.radius = 0;
    } else {
        ObjNewPoly(g, pts.data(), int32_t(pts.size()), (code & kStmClosed) ? 0x4A8 : 0xA8, kStatusSelected);
    }
}

// Adds a shape that is placed by its frame alone: rectangle, rounded rectangle, oval, arc, picture or text. Other
// shapes are left to the caller.
void AddFramedShape(GraphicRecord* g, uint8_t shape, const FloatRect& r, const float* v, const uint8_t* item) {
    switch (shape) {
    case 0x94:
        ObjNewRect(g, r.x, r.y, r.w, r.h, kStatusSelected);
        break;
    case 0x95:
        ObjNewRRect(g, r, v[4], kStatusSelected);
        break;
    case 0x96:
        ObjNewOval(g, r, kStatusSelected);
        break;
    case 0x97:
        ObjNewArc(g, r, v[4], v[5], kStatusSelected);
        break;
    case 0x9C:
        AddPict(g, r, item + 24, LoadU32(item + 20));
        break;
    case 0x9E:
        AddText(g, r, item);
        break;
    default:
        break;
    }
}

// M followed by R: points are mapped by M first.
AffineMatrix MatrixThen(const AffineMatrix& m, const AffineMatrix& r) {
    return {r.a * m.a + r.c * m.b, r.b * m.a + r.d * m.b,          r.a * m.c + r.c * m.d,
            r.b * m.c + r.d * m.d, r.a * m.tx + r.c * m.ty + r.tx, r.b * m.tx + r.d * m.ty + r.ty};
}

} // namespace

// ---- Stream to objects

OSStatusCode StreamToObjects(GraphicRecord* g, const DataBuffer* stream) {
    StreamResetPen(0);
    const uint8_t* bytes = DataBytes(stream);
    size_t size = DataLength(stream);
    if (!g || StreamCheck(bytes, size) != kStatusOK) return kStatusStreamDamaged;
    size_t limit = StreamLimit(bytes, size);
    for (size_t at = kStreamHeaderSize; at != 0; at = StreamNextOffset(bytes, limit, at)) {
        const uint8_t* item = bytes + at;
        uint16_t code = LoadU16(item);
        if (code == kStmEnd) break;
        if (!(code & 0x80)) {
            if (code != kStmName && code != kStmScale) PenApplyAttribute(item);
            continue;
        }
        uint8_t shape = uint8_t(code);
        if (ItemSize(item) < ShapeMinSize(shape)) continue;
        float v[6] = {};
        std::memcpy(v, item + 4, std::min<size_t>(24, ItemSize(item) - 4));
        FloatRect r{v[0], v[1], v[2], v[3]};
        switch (shape) {
        case 0x91:
            ObjNewPoint(g, {v[0], v[1]}, kStatusSelected);
            break;
        case 0x92:
            ObjNewLine(g, v[0], v[1], v[2], v[3], kStatusSelected);
            break;
        case 0x93:
            ObjNewCurve(g, v, kStatusSelected);
            break;
        case 0x98:
            AddPoly(g, PointsOf(item), code);
            break;
        case 0x99: {
            auto pts = PointsOf(item);
            ObjNewFilledPath(g, pts.data(), int32_t(pts.size()), PathCodeOf(code), kStatusSelected);
            break;
        }
        default:
            AddFramedShape(g, shape, r, v, item);
            break;
        }
    }
    return kStatusOK;
}

void StreamSetPlacement(const uint8_t* stream, size_t size, float x, float y, float w, float h, float rotation,
                        AffineMatrix& out) {
    FloatRect frame{0, 0, 1, 1};
    if (stream && size >= size_t(kStreamHeaderSize)) frame = RectAt(stream + 16);
    MatrixSetBoxToBox(out, frame, {x, y, w, h});
    if (rotation != 0) {
        AffineMatrix r;
        MatrixSetRotation(r, x, y, rotation);
        out = MatrixThen(out, r);
    }
}

OSStatusCode StreamToObjectsPlaced(GraphicRecord* g, const uint8_t* bytes, size_t size, float x, float y, float w,
                                   float h, float rotation) {
    StreamResetPen(0);
    Pen.rotation = rotation;
    if (!g || StreamCheck(bytes, size) != kStatusOK) return kStatusStreamDamaged;
    AffineMatrix m;
    StreamSetPlacement(bytes, size, x, y, w, h, rotation, m);
    size_t limit = StreamLimit(bytes, size);
    for (size_t at = kStreamHeaderSize; at != 0; at = StreamNextOffset(bytes, limit, at)) {
        const uint8_t* item = bytes + at;
        uint16_t code = LoadU16(item);
        if (code == kStmEnd) break;
        if (!(code & 0x80)) {
            if (ItemSize(item) < 8) continue;
            switch (code) {
            case kStmRotate:
                Pen.rotation = rotation + LoadF32(item + 4);
                break;
            case kStmFillStyle:
                Pen.fillKind = LoadU16(item + 4);
                break;
            case kStmRadius:
            case kStmLineType:
            case kStmLineSize:
            case kStmLineColor:
            case kStmFillColor:
            case kStmTextFont:
            case kStmTextSize:
            case kStmTextView:
            case kStmTextColor:
                PenApplyAttribute(item);
                break;
            default:
                break;
            }
            continue;
        }
        uint8_t shape = uint8_t(code);
        if (ItemSize(item) < ShapeMinSize(shape)) continue;
        float v[6] = {};
        std::memcpy(v, item + 4, std::min<size_t>(24, ItemSize(item) - 4));
        FloatRect r{v[0], v[1], v[2], v[3]};
        if (shape >= 0x94 && shape != 0x98 && shape != 0x99) MatrixMapRect(m, r);
        switch (shape) {
        case 0x91:
        case 0x92:
        case 0x93: {
            FloatPoint p[3] = {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}};
            MatrixMapPoints(m, p, shape - 0x90);
            if (shape == 0x91)
                ObjNewPoint(g, p[0], kStatusSelected);
            else if (shape == 0x92)
                ObjNewLine(g, p[0].x, p[0].y, p[1].x, p[1].y, kStatusSelected);
            else {
                const float c[6] = {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y};
                ObjNewCurve(g, c, kStatusSelected);
            }
            break;
        }
        case 0x98:
        case 0x99: {
            // Every point is mapped: a long polygon is not cut to the point buffer's capacity.
            auto pts = PointsOf(item);
            MatrixMapPoints(m, pts.data(), int32_t(pts.size()));
            if (shape == 0x98)
                AddPoly(g, pts, code);
            else
                ObjNewFilledPath(g, pts.data(), int32_t(pts.size()), PathCodeOf(code), kStatusSelected);
            break;
        }
        default:
            AddFramedShape(g, shape, r, v, item);
            break;
        }
    }
    return kStatusOK;
}

// ---- Objects to stream

void StreamAddItemAs(DataBuffer* s, const uint8_t* item, uint16_t code) {
    if (!s || !item) return;
    size_t at = DataLength(s);
    DataAppendBytes(s, item, int32_t(ItemSize(item)));
    StoreU16(DataBytes(s) + at, code);
}

void StreamAddTextBytes(DataBuffer* s, float x, float y, float w, float h, const uint8_t* bytes, int32_t n) {
    if (!bytes) return;
    while (n > 0 && bytes[n - 1] < 32)
        --n;
    n = std::min(n, 250);
    if (n <= 0) return;
    StreamAddText(s, x, y, w, h, ShortStringFrom(std::string_view(reinterpret_cast<const char*>(bytes), size_t(n))));
}

float StreamAddArrow(DataBuffer* s, FloatPoint& p, FloatPoint d, float width, uint16_t code) {
    float W = float(code & 15), F = float((code >> 4) & 15);
    bool outward = code & 0x8000;
    FloatPoint hv{W * d.x, W * d.y};
    FloatPoint n{hv.y, -hv.x};
    FloatPoint L{F * hv.x, F * hv.y};
    if (outward) L = {-L.x, -L.y};
    auto at = [&](float a, float b, float c) { // p + a*L + b*n + c*h
        return FloatPoint{p.x + a * L.x + b * n.x + c * hv.x, p.y + a * L.y + b * n.y + c * hv.y};
    };
    auto filled = [&] {
        StreamSetLineSize(s, 0);
        StreamSetFillStyle(s, 1, 0);
        StreamSetFillColor(s, Pen.lineColor);
    };
    auto stroked = [&](bool noFill) {
        StreamSetLineSize(s, width);
        StreamSetLineType(s, 0, Pen.lineCaps);
        if (noFill) StreamSetFillStyle(s, 0, 0);
    };
    FloatPoint far = at(outward ? 1.5f : 1, 0, 0);
    switch (code & 0xF00) {
    case 0x000: {
        filled();
        FloatPoint pts[4] = {p, at(1, 1, 0), at(1, -1, 0), p};
        StreamAddPoints(s, pts, 4, kStmPoly);
        p = far;
        return outward ? -2.5f : 1.0f;
    }
    case 0x100: {
        filled();
        FloatPoint pts[5] = {p, at(1, 1, 0), at(0.75f, 0, 0), at(1, -1, 0), p};
        StreamAddPoints(s, pts, 5, kStmPoly);
        p = outward ? far : at(0.75f, 0, 0);
        return outward ? -2.5f : 0.75f;
    }
    case 0x200: {
        stroked(true);
        FloatPoint pts[3] = {at(1, 1, 0), p, at(1, -1, 0)};
        StreamAddPoints(s, pts, 3, kStmPoly);
        if (outward) p = far;
        return outward ? -2.5f : 0;
    }
    case 0x300:
        stroked(false);
        StreamAddLine(s, at(0, 1, 1), at(0, -1, -1));
        p = at(0, 0, -1);
        return -1.0f;
    case 0x400:
        stroked(false);
        StreamAddLine(s, at(0, 1, 0), at(0, -1, 0));
        return 0;
    case 0x500: {
        filled();
        float r = W * std::max(0.5f, width);
        StreamAddOval(s, p.x - r, p.y - r, 2 * r, 2 * r);
        return 0;
    }
    case 0xD00: {
        filled();
        FloatPoint pts[7] = {at(0, 0, 1),   at(0, 1, 0),  at(1, 1, -1), at(1, 0, 0),
                             at(1, -1, -1), at(0, -1, 0), at(0, 0, 1)};
        StreamAddPoints(s, pts, 7, kStmPoly);
        p = far;
        return outward ? -2.5f : 1.0f;
    }
    case 0xE00: {
        stroked(true);
        FloatPoint pts[3] = {at(0, 1, 0), at(1, 0, 0), at(0, -1, 0)};
        StreamAddPoints(s, pts, 3, kStmPoly);
        p = far;
        return outward ? -2.5f : 1.5f;
    }
    default:
        return 0;
    }
}

void StreamAddLineLabel(DataBuffer* s, float x, float y, float dx, float dy, const ShortString& text) {
    float t = Pen.textSize;
    auto angle = float(GeoVectorAngle(dx, dy));
    FloatPoint v;
    auto length = float(GeoVectorOfLength(v, dx, dy, t));
    StreamSetRotate(s, angle);
    StreamAddText(s, x + v.y, y - v.x, length, t, text);
    StreamSetRotate(s, 0);
}

void StreamAddArcLabel(DataBuffer* s, float cx, float cy, float radius, double middle, const ShortString& text) {
    float t = Pen.textSize;
    float tw = TextMeasurePString(text, t, Pen.font, Pen.face, kTextEncodingUTF8);
    float R = radius + t;
    auto q = float(std::fmod(GeoRadToDeg(middle) + 90, 360));
    FloatPoint o;
    GeoPolarPoint(o, tw / 2, GeoDegToRad(q));
    StreamSetRotate(s, q);
    StreamAddText(s, float(cx + R * std::cos(middle) - o.x), float(cy + R * std::sin(middle) - o.y), tw, t, text);
    StreamSetRotate(s, 0);
}

namespace {

void StreamObjectLine(GraphicRecord* g, DataBuffer* s, const uint8_t* item) {
    FloatPoint p1{LoadF32(item + 4), LoadF32(item + 8)}, p2{LoadF32(item + 12), LoadF32(item + 16)};
    float wp = std::max(0.5f, Pen.lineWidth);
    FloatPoint d;
    auto length = float(GeoVectorOfLength(d, p2.x - p1.x, p2.y - p1.y, wp));
    uint16_t flip = PenArrowExtent(1.5f * wp) > length ? 0x8000 : 0;
    uint16_t fore = Pen.beginArrow, back = Pen.endArrow;
    if (fore & 0xFFF) StreamAddArrow(s, p1, d, wp, uint16_t(fore | flip));
    if (back & 0xFFF) StreamAddArrow(s, p2, {-d.x, -d.y}, wp, uint16_t(back | flip));
    if (fore & 0x4000) {
        ShortString text{};
        GraphicFormatLength(g, text, length);
        StreamAddLineLabel(s, p1.x, p1.y, p2.x - p1.x, p2.y - p1.y, text);
    }
    StreamSetLineSize(s, wp);
    StreamAddLine(s, p1, p2);
}

void StreamObjectCurve(DataBuffer* s, const uint8_t* item) {
    FloatPoint p0{LoadF32(item + 4), LoadF32(item + 8)}, p1{LoadF32(item + 12), LoadF32(item + 16)},
        p2{LoadF32(item + 20), LoadF32(item + 24)};
    float wp = std::max(0.5f, Pen.lineWidth);
    uint16_t fore = Pen.beginArrow & 0xFFF, back = Pen.endArrow & 0xFFF;
    FloatPoint d;
    if (fore) {
        GeoVectorOfLength(d, p1.x - p0.x, p1.y - p0.y, wp);
        StreamAddArrow(s, p0, d, wp, fore);
    }
    if (back) {
        GeoVectorOfLength(d, p1.x - p2.x, p1.y - p2.y, wp);
        StreamAddArrow(s, p2, d, wp, back);
    }
    StreamSetLineSize(s, wp);
    StreamAddCurve(s, p0, p1, p2);
}

void StreamObjectArc(DataBuffer* s, const uint8_t* item) {
    FloatRect r = RectAt(item + 4);
    float start = LoadF32(item + 20), sweep = LoadF32(item + 24);
    float wp = std::max(0.5f, Pen.lineWidth);
    float q = wp / 2, rx = r.w / 2;
    float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    uint16_t fore = Pen.beginArrow, back = Pen.endArrow;
    float af = q * float(PenArrowLength(fore)), ab = q * float(PenArrowLength(back));
    bool outward = 3 * (af + ab) > rx * float(GeoDegToRad(sweep));
    if (fore & 0x4000) {
        ShortString text{};
        FormatAngle(text, sweep);
        StreamAddArcLabel(s, cx, cy, rx, GeoDegToRad(start) + GeoDegToRad(sweep) / 2, text);
    }
    double a0 = GeoDegToRad(start), a1 = GeoDegToRad(start + sweep);
    auto tangentShape = [](uint16_t c) {
        uint16_t shape = c & 0xF00;
        return shape == 0x300 || shape == 0x400 || shape == 0x500;
    };
    if (rx != 0 && (fore & 0xFFF)) {
        double phi = af / rx;
        FloatPoint p{float(cx + rx * std::cos(a0)), float(cy + rx * std::sin(a0))};
        if (tangentShape(fore)) {
            StreamAddArrow(s, p, {(cy - p.y) * (wp / rx), (p.x - cx) * (wp / rx)}, wp, uint16_t(fore & 0x7FFF));
        } else {
            double beta = outward ? a0 - phi : a0 + phi;
            FloatPoint d{float(wp * -std::sin(beta)), float(wp * std::cos(beta))};
            float k = StreamAddArrow(s, p, d, wp, uint16_t(outward ? fore | 0x8000 : fore));
            if (k != 0) a0 += k * phi;
        }
    }
    if (rx != 0 && (back & 0xFFF)) {
        double phi = ab / rx;
        FloatPoint p{float(cx + rx * std::cos(a1)), float(cy + rx * std::sin(a1))};
        if (tangentShape(back)) {
            StreamAddArrow(s, p, {(cy - p.y) * (wp / rx), (p.x - cx) * (wp / rx)}, wp, uint16_t(back & 0x7FFF));
        } else {
            double beta = outward ? a1 + phi : a1 - phi;
            FloatPoint d{float(wp * std::sin(beta)), float(wp * -std::cos(beta))};
            float k = StreamAddArrow(s, p, d, wp, uint16_t(outward ? back | 0x8000 : back));
            if (k != 0) a1 -= k * phi;
        }
    }
    if (a0 == a1) return;
    StreamSetFillStyle(s, 0, 0);
    StreamSetLineSize(s, wp);
    auto d0 = float(GeoRadToDeg(a0)), d1 = float(GeoRadToDeg(a1));
    StreamAddArc(s, r.x, r.y, r.w, r.h, d0, d1 - d0);
}

void StreamObjectForm(DataBuffer* s, const uint8_t* item) {
    FloatRect r = RectAt(item + 4);
    PolyBufSetForm(r, LoadU16(item + 20), LoadU16(item + 22));
    if (Pen.rotation != 0) PolyBufRotate(r.x, r.y, Pen.rotation);
    StreamAddPoints(s, gPointBuffer.points, gPointBuffer.count, kStmPoly);
}

void StreamObjectPict(GraphicRecord* g, DataBuffer* s, uint8_t* item) {
    if (ItemSize(item) < 32) return;
    int32_t index = LoadI32(item + 28);
    ExtensionHead* record = g->extensions ? GraphicExtRecord(g->extensions, index) : nullptr;
    if (!record) return;
    const uint8_t* data = GraphicExtData(g->extensions, index);
    int32_t n = GraphicExtDataSize(g->extensions, index);
    if (!data || n < 0) return;
    FloatRect r = RectAt(item + 4);
    RectNormalizeRotated(r, Pen.rotation);
    std::memcpy(item + 4, &r, 16);
    // The data is copied before the stream grows: the store and the stream are different buffers.
    StreamAddImage(s, r.x, r.y, r.w, r.h, data, n);
}

void StreamObjectText(GraphicRecord* g, DataBuffer* s, const uint8_t* item) {
    FloatRect r = RectAt(item + 4);
    int32_t length = std::clamp<int32_t>(LoadI16(item + 22), 0, int32_t(ItemSize(item)) - 24);
    const uint8_t* bytes = item + 24;
    float size = Pen.textSize;
    float lh = TextScale256(size, float(Pen.lineSpacing));
    FloatPoint p{r.x, r.y};
    if (lh > size) p.y += (lh - 0.75f * size) / 2;
    if (Pen.rotation != 0) PointsRotate(&p, r.x, r.y, Pen.rotation, 1);
    if (!(r.h > lh)) {
        StreamAddTextBytes(s, p.x, p.y, r.w, size, bytes, length);
        return;
    }
    std::string utf8;
    if (!LocaleDecodeToUTF8(std::string_view(reinterpret_cast<const char*>(bytes), size_t(length)),
                            TextEncoding(g->coding), utf8))
        return;
    TextAttrString* styled = TextCreateStyled(utf8, size, Pen.font, Pen.face, 0);
    if (!styled) return;
    TextTypesetter* typesetter = TextTypesetterCreate(styled);
    if (typesetter) {
        FloatPoint advance{0, lh};
        if (Pen.rotation != 0) PointsRotate(&advance, 0, 0, Pen.rotation, 1);
        size_t start = 0;
        while (start < utf8.size()) {
            size_t n = TextTypesetterSuggestLineBreak(typesetter, start, std::fabs(r.w));
            if (n == 0) break;
            ShortString line;
            if (PStringFromSubstring(utf8, start, n, line) > 0) StreamAddText(s, p.x, p.y, r.w, size, line);
            p.x += advance.x;
            p.y += advance.y;
            start += n;
        }
        TextTypesetterRelease(typesetter);
    }
    TextAttrStringRelease(styled);
}

void StreamObjectAttribute(DataBuffer* s, const uint8_t* item) {
    uint16_t code = LoadU16(item);
    size_t size = ItemSize(item);
    auto f = [&](size_t at) { return LoadF32(item + at); };
    auto u16 = [&](size_t at) { return LoadU16(item + at); };
    auto i16 = [&](size_t at) { return int32_t(LoadI16(item + at)); };
    auto u32 = [&](size_t at) { return LoadU32(item + at); };
    switch (code) {
    case kItemRotate:
        if (size >= 8) StreamSetRotate(s, f(4));
        break;
    case kItemRadius:
        if (size >= 8) StreamAddRadius(s, f(4));
        break;
    case kItemLineStyle:
        if (size >= 16) {
            StreamSetLineType(s, u16(4), u16(6));
            StreamSetLineSize(s, f(8));
            StreamSetLineColor(s, u32(12));
        }
        break;
    case kItemLineKind:
        if (size >= 8) StreamSetLineType(s, u16(4), u16(6));
        break;
    case kItemLineSize:
        if (size >= 8) StreamSetLineSize(s, f(4));
        break;
    case kItemLineColor:
        if (size >= 8) StreamSetLineColor(s, u32(4));
        break;
    case kItemLineArrow:
        if (size >= 8) {
            Pen.beginArrow = u16(4);
            Pen.endArrow = u16(6);
        }
        break;
    case kItemFillStyle:
        if (size >= 12) {
            StreamSetFillStyle(s, u16(4), u16(6));
            StreamSetFillColor(s, u32(8));
        }
        break;
    case kItemFillKind:
        if (size >= 8) StreamSetFillStyle(s, u16(4), u16(6));
        break;
    case kItemFillColor:
        if (size >= 8) StreamSetFillColor(s, u32(4));
        break;
    case kItemTextStyle:
        if (size >= 20) {
            StreamSetTextFont(s, i16(4), i16(6));
            StreamSetTextSize(s, f(8));
            StreamSetTextView(s, u16(12));
            StreamSetTextColor(s, u32(16));
            Pen.lineSpacing = u16(14);
        }
        break;
    case kItemTextFont:
        if (size >= 8) StreamSetTextFont(s, i16(4), i16(6));
        break;
    case kItemTextSize:
        if (size >= 8) StreamSetTextSize(s, f(4));
        break;
    case kItemTextView:
        if (size >= 8) {
            StreamSetTextView(s, u16(4));
            Pen.lineSpacing = u16(6);
        }
        break;
    case kItemTextColor:
        if (size >= 8) StreamSetTextColor(s, u32(4));
        break;
    default:
        break;
    }
}

void StreamObjectMain(GraphicRecord* g, DataBuffer* s, uint8_t* item) {
    uint16_t code = LoadU16(item);
    uint8_t kind = uint8_t(code);
    size_t size = ItemSize(item);
    auto fits = [&](size_t n) { return size >= n; };
    switch (kind) {
    case kKindPnt:
        if (fits(12)) StreamAddItemAs(s, item, kStmPoint);
        break;
    case kKindLine:
        if (!fits(20)) break;
        if (code & kFlag400)
            StreamObjectLine(g, s, item);
        else
            StreamAddItemAs(s, item, kStmLine);
        break;
    case kKindCrve:
        if (!fits(28)) break;
        if (code & kFlag400)
            StreamObjectCurve(s, item);
        else
            StreamAddItemAs(s, item, kStmCurve);
        break;
    case kKindRect:
    case kKindRRct:
    case kKindOval: {
        if (!fits(kind == kKindRRct ? 24 : 20)) break;
        FloatRect r = RectAt(item + 4);
        RectNormalizeRotated(r, Pen.rotation);
        std::memcpy(item + 4, &r, 16);
        if (kind == kKindRect) {
            StreamAddItemAs(s, item, kStmRect);
        } else if (kind == kKindRRct) {
            float radius = std::min({LoadF32(item + 20), r.w / 2, r.h / 2});
            StoreF32(item + 20, radius);
            StreamAddItemAs(s, item, kStmRRect);
        } else {
            StreamAddItemAs(s, item, (code & kFlag200) ? uint16_t(kStmOval | kStmCircle) : uint16_t(kStmOval));
        }
        break;
    }
    case kKindArc:
        if (!fits(28)) break;
        if (code & kFlag400)
            StreamObjectArc(s, item);
        else
            StreamAddItemAs(s, item, (code & kFlag200) ? uint16_t(kStmArc | kStmCircle) : uint16_t(kStmArc));
        break;
    case kKindPoly:
    case kKindFree:
        StreamAddItemAs(s, item, (code & kFlag400) ? uint16_t(kStmPoly | kStmClosed) : uint16_t(kStmPoly));
        break;
    case kKindPath:
        // A filled path (0x200) is written without fill; a closed path keeps its closed flag, so that it comes
        // back closed.
        if (code & kFlag200) StreamSetFillStyle(s, 0, 0);
        StreamAddItemAs(s, item, uint16_t(kStmPath | (code & (kStmCubic | kStmClosed))));
        break;
    case kKindForm:
        if (fits(24)) StreamObjectForm(s, item);
        break;
    case kKindPict:
        StreamObjectPict(g, s, item);
        break;
    case kKindText:
        if (fits(24)) StreamObjectText(g, s, item);
        break;
    case kKindRail:
    case kKindCond:
        if (fits(20)) {
            FloatRect r = RectAt(item + 4);
            StreamAddComp(s, r.x, r.y, r.w, r.h, kind, 0);
        }
        break;
    default:
        break;
    }
}

} // namespace

void StreamAddObject(GraphicRecord* g, ObjectEntry* entry, DataBuffer* s) {
    if (!g || !entry || entry->offset < 1 || !s) return;
    uint32_t block = entry->offset;
    for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item)) {
        if (ItemIsMain(LoadU16(item)))
            StreamObjectMain(g, s, item);
        else
            StreamObjectAttribute(s, item);
    }
}

void StreamAddObjects(GraphicRecord* g, DataBuffer* s) {
    if (!g || !s) return;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted) || KindIsLabelField(ObjStatusKind(e->status))) continue;
        StreamAddObject(g, e, s);
    }
    StreamAddMark(s, kStmEnd);
    StreamSetLength(s);
}

// ---- Symbol definitions

int32_t SymDefAddBlock(DataBuffer* def, int32_t n) {
    if (!def || n < 0 || DataLength(def) < 8) return 0;
    auto at = int32_t(DataLength(def));
    DataSetLength(def, size_t(at + n));
    StoreU32(DataBytes(def), LoadU32(DataBytes(def)) + 1);
    return at;
}

int32_t SymDefGrow(DataBuffer* def, int32_t n) {
    if (!def || n < 0) return 0;
    auto at = int32_t(DataLength(def));
    DataSetLength(def, size_t(at + n));
    return at;
}

namespace {

struct BlockFill {
    uint8_t* p;
    void Word(uint32_t v) {
        StoreU32(p, v);
        p += 4;
    }
    void Head(uint16_t code, uint16_t size) {
        StoreU16(p, code);
        StoreU16(p + 2, size);
        p += 4;
    }
    void Float(float v) {
        StoreF32(p, v);
        p += 4;
    }
    void Bytes(const void* b, size_t n) {
        std::memcpy(p, b, n);
        p += n;
    }
    void TextStyle() {
        Head(kItemTextStyle, 20);
        StoreU16(p, uint16_t(Pen.font));
        StoreU16(p + 2, uint16_t(Pen.face));
        p += 4;
        Float(Pen.textSize);
        StoreU16(p, Pen.justification);
        StoreU16(p + 2, Pen.lineSpacing);
        p += 4;
        Word(Pen.textColor);
    }
    void End() { Head(kItemEnd, 4); }
};

int32_t CallerSize(const uint8_t* item) {
    if (!item) return 0;
    int32_t size = LoadU16(item + 2);
    return size >= 4 && (size & 3) == 0 ? size : 0;
}

// A block of the size with its head written; none when there is no definition.
uint8_t* NewBlock(DataBuffer* def, int32_t size, uint32_t tag) {
    int32_t at = SymDefAddBlock(def, size);
    if (!at) return nullptr;
    uint8_t* p = DataBytes(def) + at;
    StoreU32(p, uint32_t(size));
    StoreU32(p + 4, tag);
    return p + 8;
}

void AddFieldBlock(DataBuffer* def, const uint8_t* head28, const ShortString& label, uint32_t tag,
                   const FloatPoint* point) {
    if (!head28) return;
    int32_t padded = (label.length + 4) & ~3;
    int32_t headSize = LoadU16(head28 + 2);
    // Block: 8 head, 20 text style, 8 rotate, [12 reference point], 28 field head, padded label, 4 end.
    int32_t size = 8 + 20 + 8 + (point ? 12 : 0) + 28 + padded + 4;
    uint8_t* p = NewBlock(def, size, tag);
    if (!p) return;
    BlockFill w{p};
    w.TextStyle();
    w.Head(kItemRotate, 8);
    w.Float(Pen.rotation);
    if (point) {
        w.Head(kItemAnsRefPt, 12);
        w.Float(point->x);
        w.Float(point->y);
    }
    uint8_t head[28];
    std::memcpy(head, head28, 28);
    StoreU16(head + 2, uint16_t(headSize + padded));
    w.Bytes(head, 28);
    uint8_t text[256] = {};
    text[0] = label.length;
    std::memcpy(text + 1, label.text, label.length);
    w.Bytes(text, size_t(padded));
    w.End();
}

} // namespace

void SymDefAddSymb(DataBuffer* def, const uint8_t* item, FloatPoint reference) {
    int32_t size = CallerSize(item);
    if (!size) return;
    uint8_t* p = NewBlock(def, size + 40, FourCC("symb"));
    if (!p) return;
    BlockFill w{p};
    w.Head(kItemLineColor, 8);
    w.Word(0);
    w.Head(kItemRotate, 8);
    w.Float(0);
    w.Head(kItemSymRefPt, 12);
    w.Float(reference.x);
    w.Float(reference.y);
    w.Bytes(item, size_t(size));
    w.End();
}

int32_t SymDefAddWork(DataBuffer* def, const uint8_t* item, FloatPoint reference) {
    int32_t size = CallerSize(item);
    int32_t blockSize = size + 60;
    if (!size) return blockSize;
    uint8_t* p = NewBlock(def, blockSize, FourCC("work"));
    if (!p) return blockSize;
    BlockFill w{p};
    w.TextStyle();
    w.Head(kItemLineColor, 8);
    w.Word(0);
    w.Head(kItemRotate, 8);
    w.Float(0);
    w.Head(kItemSymRefPt, 12);
    w.Float(reference.x);
    w.Float(reference.y);
    w.Bytes(item, size_t(size));
    w.End();
    return blockSize;
}

void SymDefAddCom(DataBuffer* def, const uint8_t* item) {
    int32_t size = CallerSize(item);
    if (!size) return;
    uint8_t* p = NewBlock(def, size + 20, FourCC("sCom"));
    if (!p) return;
    BlockFill w{p};
    w.Head(kItemFillColor, 8);
    w.Word(Pen.fillColor);
    w.Bytes(item, size_t(size));
    w.End();
}

void SymDefAddField(DataBuffer* def, const uint8_t* head28, const ShortString& label, uint32_t tag) {
    AddFieldBlock(def, head28, label, tag, nullptr);
}

void SymDefAddAns(DataBuffer* def, const uint8_t* head28, FloatPoint point, const ShortString& label) {
    AddFieldBlock(def, head28, label, FourCC("sAns"), &point);
}

void SymDefAddPoint(DataBuffer* def, FloatPoint point) {
    uint8_t* p = NewBlock(def, 24, FourCC("sPnt"));
    if (!p) return;
    BlockFill w{p};
    w.Head(uint16_t(kItemAnsPnt), 12);
    w.Float(point.x);
    w.Float(point.y);
    w.End();
}

void SymDefAddCopy(DataBuffer* def, const uint8_t* block, uint32_t tag) {
    if (!block) return;
    uint32_t size = LoadU32(block);
    if (size < 12 || (size & 3) != 0 || size > 0x1000000) return;
    // The block is copied before the definition grows, in case it lies inside the definition itself.
    std::vector<uint8_t> copy(block, block + size);
    int32_t at = SymDefAddBlock(def, int32_t(size));
    if (!at) return;
    std::memcpy(DataBytes(def) + at, copy.data(), size);
    StoreU32(DataBytes(def) + at + 4, tag);
}

void SymDefAppendItem(DataBuffer* def, const uint8_t* item) {
    int32_t size = CallerSize(item);
    if (!size || DataLength(def) < 8 + 12) return;
    uint32_t firstSize = LoadU32(DataBytes(def) + 8);
    // The end item of the first block sits at its last four bytes.
    if (firstSize < 12 || 8 + size_t(firstSize) != DataLength(def)) return;
    std::vector<uint8_t> copy(item, item + size);
    int32_t old = SymDefGrow(def, size);
    uint8_t* base = DataBytes(def);
    std::memcpy(base + old - 4, copy.data(), size_t(size));
    StoreU16(base + old - 4 + size, kItemEnd);
    StoreU16(base + old - 4 + size + 2, 4);
    StoreU32(base + 8, firstSize + uint32_t(size));
}
