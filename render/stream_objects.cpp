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
#include "core/length_format.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/point_buffer.h"
#include "core/shape_geometry.h"
#include "core/text_encoding.h"
#include "core/text_measure.h"
#include "core/text_metrics.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "render/drawing_stream.h"
#include "render/placed_images.h"
#include "render/render_state.h"
#include "render/shape_drawing.h"

namespace {

// The header is copied out whole, so the caller must first know that the stream holds at least
// kStreamHeaderSize bytes, as StreamSetPlacement checks.
FloatRect HeaderFrame(const uint8_t* stream) {
    StreamHeader h;
    std::memcpy(&h, stream, sizeof h);
    return h.frame;
}

// The path code an object gets back from a path item: cubic and closed flags kept.
uint16_t PathCodeOf(uint16_t itemCode) {
    return uint16_t(kKindPath | (itemCode & (kStmCubic | kStmClosed)));
}

// A picture from a Pict item's data block; an item without data makes none.
void AddPict(GraphicRecord* g, const FloatRect& frame, const uint8_t* item) {
    StreamPictData data = StreamItemPictData(item);
    if (!g->extensions || !data.bytes || data.length == 0) return;
    int32_t n = int32_t(data.length);
    // The kind of data is found from the bytes themselves and picks the way into the extension
    // store: a nested drawing stream goes through GraphicExtAddSharedStream, other data is stored
    // under its detected type.
    uint32_t type = ImageDataType(data.bytes, data.length);
    int32_t index =
        type == kExtStream ? GraphicExtAddSharedStream(g, data.bytes, n) : GraphicExtAdd(g, data.bytes, n, type);
    // An index of 0 or less means that nothing was stored, and then no picture object is made,
    // since the item holds just the index and would have no data to refer to.
    if (index <= 0) return;
    PictItem pict{0x800 | kKindPict, sizeof(PictItem), frame, type, 0, uint32_t(index)};
    ObjNewPict(g, pict, kStatusSelected);
}

void AddText(GraphicRecord* g, const FloatRect& frame, const uint8_t* item) {
    // A stream item carries no line spacing: StreamObjectAttribute keeps it in the pen, and
    // StreamObjectText writes a wrapped text as one item per line. Each text that comes back
    // therefore starts from 256 and not from what an earlier object left in the pen.
    Pen.lineSpacing = 256;
    ShortString text = StreamItemText(item);
    TextItemHead head{kKindText, 0, frame, 0, int16_t(text.length)};
    ObjNewText(g, head, text.text, FourCC("text"), kStatusSelected);
}

void AddPoly(GraphicRecord* g, const std::vector<FloatPoint>& pts, uint16_t code) {
    // A radius item in the stream holds for one polygon. It waits in the pen until the next
    // polygon uses it and is cleared there, so that later polygons without a radius item of their
    // own get plain corners.
    if (Pen.radius != 0) {
        ObjNewPolyRadius(g, pts.data(), int32_t(pts.size()), Pen.radius, kStatusSelected);
        Pen.radius = 0;
    } else {
        ObjNewPoly(g, pts.data(), int32_t(pts.size()), (code & kStmClosed) ? 0x4A8 : 0xA8, kStatusSelected);
    }
}

// Adds a shape that is placed by its frame alone: rectangle, rounded rectangle, oval, arc, picture or text, at the
// frame r (the item's own, or mapped by the caller). Other shapes are left to the caller.
void AddFramedShape(GraphicRecord* g, const uint8_t* item, const FloatRect& r) {
    // The flags in the high byte are cut off before the comparison. Component items match no case
    // here, so rail and conductor marks make no objects.
    switch (uint8_t(ItemCode(item))) {
    case kStmRect:
        ObjNewRect(g, r.x, r.y, r.w, r.h, kStatusSelected);
        break;
    case kStmRRect:
        ObjNewRRect(g, r, ItemF32(item, offsetof(RRectItem, radius)), kStatusSelected);
        break;
    case kStmOval:
        ObjNewOval(g, r, kStatusSelected);
        break;
    case kStmArc:
        ObjNewArc(g, r, ItemF32(item, offsetof(ArcItem, start)), ItemF32(item, offsetof(ArcItem, sweep)),
                  kStatusSelected);
        break;
    case kStmPict & 0xFF:
        AddPict(g, r, item);
        break;
    case kStmText:
        AddText(g, r, item);
        break;
    default:
        break;
    }
}

// M followed by R: points are mapped by M first.
AffineMatrix MatrixThen(const AffineMatrix& m, const AffineMatrix& r) {
    // With x' = a*x + c*y + tx and y' = b*x + d*y + ty, the result is the product r*m. Example: m
    // doubles and moves by (10, 0), r is a quarter turn with b = 1 and c = -1. The product has b =
    // 2 and ty = 10, so (1, 0) goes to (0, 12), just as m gives (12, 0) and r then gives (0, 12).
    return {r.a * m.a + r.c * m.b, r.b * m.a + r.d * m.b,          r.a * m.c + r.c * m.d,
            r.b * m.c + r.d * m.d, r.a * m.tx + r.c * m.ty + r.tx, r.b * m.tx + r.d * m.ty + r.ty};
}

} // namespace

// ---- Stream to objects

OSStatusCode StreamToObjects(GraphicRecord* g, const DataBuffer* stream) {
    // The pen is reset before the stream is checked, so a call that fails has changed the pen too.
    // Attribute items then build up in the pen, and each new object takes its look from the state
    // reached at that point; the order of the items matters.
    StreamResetPen(0);
    const uint8_t* bytes = DataBytes(stream);
    size_t size = DataLength(stream);
    // The whole stream is checked before the first object is made, so a damaged stream adds
    // nothing. StreamDraw differs here: it draws up to the damage.
    if (!g || StreamCheck(bytes, size) != kStatusOK) return kStatusStreamDamaged;
    size_t limit = StreamLimit(bytes, size);
    for (size_t at = kStreamHeaderSize; at != 0; at = StreamNextOffset(bytes, limit, at)) {
        const uint8_t* item = bytes + at;
        uint16_t code = ItemCode(item);
        if (code == kStmEnd) break;
        // An item that fails the fit test is stepped over before its fields and points are read;
        // the cases below index the points without a check of their own.
        if (!StreamItemFits(item)) continue;
        if (!(code & 0x80)) {
            if (code != kStmName && code != kStmScale) PenApplyAttribute(item);
            continue;
        }
        uint8_t shape = uint8_t(code);
        std::vector<FloatPoint> pts = ItemPoints(item);
        switch (shape) {
        case kStmPoint:
            ObjNewPoint(g, pts[0], kStatusSelected);
            break;
        case kStmLine:
            ObjNewLine(g, pts[0].x, pts[0].y, pts[1].x, pts[1].y, kStatusSelected);
            break;
        case kStmCurve: {
            const float c[6] = {pts[0].x, pts[0].y, pts[1].x, pts[1].y, pts[2].x, pts[2].y};
            ObjNewCurve(g, c, kStatusSelected);
            break;
        }
        case kStmPoly:
            AddPoly(g, pts, code);
            break;
        case kStmPath:
            ObjNewFilledPath(g, pts.data(), int32_t(pts.size()), PathCodeOf(code), kStatusSelected);
            break;
        default:
            AddFramedShape(g, item, ItemRect(item));
            break;
        }
    }
    return kStatusOK;
}

// Builds the matrix that carries the stream's own frame onto the box and then turns it about the
// box's origin (x, y). A frame {0, 0, 100, 50} put into {10, 20, 200, 100} is doubled, and its
// middle (50, 25) lands on (110, 70) before any turn. With no stream, or one shorter than a
// header, the unit square is mapped instead.
void StreamSetPlacement(const uint8_t* stream, size_t size, float x, float y, float w, float h, float rotation,
                        AffineMatrix& out) {
    FloatRect frame{0, 0, 1, 1};
    if (stream && size >= size_t(kStreamHeaderSize)) frame = HeaderFrame(stream);
    MatrixSetBoxToBox(out, frame, {x, y, w, h});
    if (rotation != 0) {
        AffineMatrix r;
        MatrixSetRotation(r, x, y, rotation);
        out = MatrixThen(out, r);
    }
}

// Works like StreamToObjects, but puts the objects where the placed drawing stands. Points go
// through the placement matrix, which includes the turn, while shapes given by a frame also need
// the turn in Pen.rotation. Attribute sizes such as line width and text size are taken over as
// they stand, without the matrix.
OSStatusCode StreamToObjectsPlaced(GraphicRecord* g, const uint8_t* bytes, size_t size, float x, float y, float w,
                                   float h, float rotation) {
    StreamResetPen(0);
    // Set after the reset, so that framed shapes that come before any rotate item already have the
    // placement's rotation.
    Pen.rotation = rotation;
    if (!g || StreamCheck(bytes, size) != kStatusOK) return kStatusStreamDamaged;
    AffineMatrix m;
    StreamSetPlacement(bytes, size, x, y, w, h, rotation, m);
    size_t limit = StreamLimit(bytes, size);
    for (size_t at = kStreamHeaderSize; at != 0; at = StreamNextOffset(bytes, limit, at)) {
        const uint8_t* item = bytes + at;
        uint16_t code = ItemCode(item);
        if (code == kStmEnd) break;
        if (!StreamItemFits(item)) continue;
        if (!(code & 0x80)) {
            switch (code) {
            case kStmRotate:
                // A rotate item is relative to the drawing, so the placement's rotation is added
                // afresh each time. Placed at 90, an item of 30 gives 120, and a following item of
                // 0 goes back to 90.
                Pen.rotation = rotation + ItemF32(item, 4);
                break;
            case kStmFillStyle:
                // Just the fill kind is taken from the item; its second half-word is left unread.
                Pen.fillKind = ItemU16(item, 4);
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
        // Every point is mapped: a long polygon is not cut to the point buffer's capacity.
        std::vector<FloatPoint> p = ItemPoints(item);
        MatrixMapPoints(m, p.data(), int32_t(p.size()));
        switch (shape) {
        case kStmPoint:
            ObjNewPoint(g, p[0], kStatusSelected);
            break;
        case kStmLine:
            ObjNewLine(g, p[0].x, p[0].y, p[1].x, p[1].y, kStatusSelected);
            break;
        case kStmCurve: {
            const float c[6] = {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y};
            ObjNewCurve(g, c, kStatusSelected);
            break;
        }
        case kStmPoly:
            AddPoly(g, p, code);
            break;
        case kStmPath:
            ObjNewFilledPath(g, p.data(), int32_t(p.size()), PathCodeOf(code), kStatusSelected);
            break;
        default: {
            FloatRect r = ItemRect(item);
            // The item's frame is mapped here and handed on, because AddFramedShape uses the frame
            // it is given and does not read the item's own.
            MatrixMapRect(m, r);
            AddFramedShape(g, item, r);
            break;
        }
        }
    }
    return kStatusOK;
}

// ---- Objects to stream

void StreamAddItemAs(DataBuffer* s, const uint8_t* item, uint16_t code) {
    if (!s || !item) return;
    // The offset is taken before the append and the address after it, because growing the buffer
    // can move its bytes. Copying an object item and replacing its first two bytes is enough, as
    // both forms share one layout.
    size_t at = DataLength(s);
    DataAppendBytes(s, item, int32_t(ItemSize(item)));
    StoreU16(DataBytes(s) + at, code);
}

void StreamAddTextBytes(DataBuffer* s, float x, float y, float w, float h, const uint8_t* bytes, int32_t n) {
    if (!bytes) return;
    // Trailing bytes below 32, such as a final carriage return, are dropped, while spaces stay.
    // The cut to 250 bytes comes afterwards and keeps the text within what a short string's length
    // byte can count. A text of nothing but control bytes ends at 0 and writes no item.
    while (n > 0 && bytes[n - 1] < 32)
        --n;
    n = std::min(n, 250);
    if (n <= 0) return;
    StreamAddText(s, x, y, w, h, ShortStringFrom(std::string_view(reinterpret_cast<const char*>(bytes), size_t(n))));
}

// Writes one arrow head as plain stream shapes and moves p to where the shortened line has to
// start. Here d runs from the tip into the line and is as long as the line is wide. The low four
// bits of the code scale the head's half width, the next four its length, 0xF00 picks the shape
// and 0x8000 turns the head outward. The result tells StreamObjectArc, in head lengths, how far to
// move the arc's end: positive shortens the arc, negative lengthens it, 0 leaves it.
float StreamAddArrowHead(DataBuffer* s, FloatPoint& p, FloatPoint d, float width, uint16_t code) {
    float W = float(code & 15), F = float((code >> 4) & 15);
    bool outward = code & 0x8000;
    // Code 0x032 with d = (1, 0) gives W = 2 and F = 3, so hv = (2, 0), n = (0, -2) and L = (6,
    // 0). Shape 0x000 at the origin is then the triangle (0, 0), (6, -2), (6, 2), and p moves to
    // (6, 0).
    FloatPoint hv{W * d.x, W * d.y};
    FloatPoint n{hv.y, -hv.x};
    FloatPoint L{F * hv.x, F * hv.y};
    // An outward head lies on the other side of the tip, so its length is reversed while its width
    // stays.
    if (outward) L = {-L.x, -L.y};
    // The helper reads p at the moment of the call. All points of a head must therefore be worked
    // out before p is moved, which is also why far is taken ahead of the switch.
    auto at = [&](float a, float b, float c) { // p + a*L + b*n + c*h
        return FloatPoint{p.x + a * L.x + b * n.x + c * hv.x, p.y + a * L.y + b * n.y + c * hv.y};
    };
    // A solid head is a fill in the line's colour without an outline. This leaves line size 0 and
    // a fill set in the stream, so whoever draws the line next has to set the line size again.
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
    // For an outward head the line is carried half a head length beyond the head's base, so that a
    // piece of it shows outside.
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
        // The back of this head is notched at three quarters of its length, and the line has to
        // reach the notch, not the outer corners.
        p = outward ? far : at(0.75f, 0, 0);
        return outward ? -2.5f : 0.75f;
    }
    case 0x200: {
        stroked(true);
        FloatPoint pts[3] = {at(1, 1, 0), p, at(1, -1, 0)};
        StreamAddPoints(s, pts, 3, kStmPoly);
        // An open head is only two strokes, so inward the line still runs to the tip and p stays.
        if (outward) p = far;
        return outward ? -2.5f : 0;
    }
    case 0x300:
        stroked(false);
        StreamAddLine(s, at(0, 1, 1), at(0, -1, -1));
        // The line is drawn past the end point by the head's half width, so that it crosses the
        // slanted stroke.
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

// Places the label along the line, one text height to its side, in a frame as long as the line.
// For a line from (0, 0) going (100, 0) with text size 12, v is (12, 0), so the frame starts at
// (0, -12) and is 100 by 12. The rotation is put back to 0 so that it does not turn what follows.
void StreamAddLineLabel(DataBuffer* s, float x, float y, float dx, float dy, const ShortString& text) {
    float t = Pen.textSize;
    auto angle = float(GeoVectorAngle(dx, dy));
    FloatPoint v;
    auto length = float(GeoVectorOfLength(v, dx, dy, t));
    StreamSetRotate(s, angle);
    StreamAddText(s, x + v.y, y - v.x, length, t, text);
    StreamSetRotate(s, 0);
}

// Centres the label on the arc's middle angle (in radians), just outside the arc and turned along
// it. With the centre at (0, 0), radius 50, text size 10 and the middle at -90 degrees, q is 0 and
// R is 60. The text then starts at (-tw/2, -60), and its lower edge at -50 touches the arc.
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

// Writes a line with arrows as separate shapes: the heads, the length label if wanted, and last
// the line between the points that the heads have moved. The width is held at 0.5 or more, so that
// a hairline still gets heads of a visible size.
void StreamObjectLine(GraphicRecord* g, DataBuffer* s, const uint8_t* item) {
    FloatPoint p1 = ItemPointAt(item, 0), p2 = ItemPointAt(item, 1);
    float wp = std::max(0.5f, Pen.lineWidth);
    FloatPoint d;
    auto length = float(GeoVectorOfLength(d, p2.x - p1.x, p2.y - p1.y, wp));
    // When the arrows need more room than the line has, both heads are turned outward together.
    uint16_t flip = PenArrowExtent(1.5f * wp) > length ? 0x8000 : 0;
    uint16_t fore = Pen.beginArrow, back = Pen.endArrow;
    // The low twelve bits tell whether there is a head at all; a code with just the label bit
    // 0x4000 draws none. The second head gets the reversed direction, as d must point from its tip
    // into the line.
    if (fore & 0xFFF) StreamAddArrowHead(s, p1, d, wp, uint16_t(fore | flip));
    if (back & 0xFFF) StreamAddArrowHead(s, p2, {-d.x, -d.y}, wp, uint16_t(back | flip));
    if (fore & 0x4000) {
        ShortString text{};
        // The length was measured before the heads moved p1 and p2, so the label states the full
        // length and not that of the shortened line.
        GraphicFormatLength(g, text, length);
        StreamAddLineLabel(s, p1.x, p1.y, p2.x - p1.x, p2.y - p1.y, text);
    }
    // Has to follow the heads, which set a line size of their own, 0 for the solid ones.
    StreamSetLineSize(s, wp);
    StreamAddLine(s, p1, p2);
}

void StreamObjectCurve(DataBuffer* s, const uint8_t* item) {
    FloatPoint p0 = ItemPointAt(item, 0), p1 = ItemPointAt(item, 1), p2 = ItemPointAt(item, 2);
    float wp = std::max(0.5f, Pen.lineWidth);
    // The mask drops the label and outward bits: a curve's heads point inward and it gets no
    // length label. Each head is aimed at the middle point p1, which stays put while the end
    // points move.
    uint16_t fore = Pen.beginArrow & 0xFFF, back = Pen.endArrow & 0xFFF;
    FloatPoint d;
    if (fore) {
        GeoVectorOfLength(d, p1.x - p0.x, p1.y - p0.y, wp);
        StreamAddArrowHead(s, p0, d, wp, fore);
    }
    if (back) {
        GeoVectorOfLength(d, p1.x - p2.x, p1.y - p2.y, wp);
        StreamAddArrowHead(s, p2, d, wp, back);
    }
    StreamSetLineSize(s, wp);
    StreamAddCurve(s, p0, p1, p2);
}

// A smooth path is written without fill; a closed path keeps its closed flag, so that it comes back closed.
void StreamObjectPath(DataBuffer* s, const uint8_t* item, uint16_t code) {
    if (code & kFlagSmooth) StreamSetFillStyle(s, 0, 0);
    StreamAddItemAs(s, item, uint16_t(kStmPath | (code & (kStmCubic | kStmClosed))));
}

// Writes an arc with arrows. The heads shorten or lengthen the arc by angle, not by moving points,
// so the end angles a0 and a1 are adjusted from what StreamAddArrowHead returns. The radius comes
// from the frame's width alone.
void StreamObjectArc(DataBuffer* s, const uint8_t* item) {
    ArcItem arc{};
    ItemLoad(item, arc);
    FloatRect r = arc.frame;
    float start = arc.start, sweep = arc.sweep;
    float wp = std::max(0.5f, Pen.lineWidth);
    float q = wp / 2, rx = r.w / 2;
    float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    uint16_t fore = Pen.beginArrow, back = Pen.endArrow;
    float af = q * float(PenArrowLength(fore)), ab = q * float(PenArrowLength(back));
    // The heads go outside when three times their joint length exceeds the arc's length. With
    // radius 20 and a sweep of 90 degrees the arc is about 31.4 long: two heads of 5 give 30 and
    // stay inside, two of 6 give 36 and go out.
    bool outward = 3 * (af + ab) > rx * float(GeoDegToRad(sweep));
    if (fore & 0x4000) {
        ShortString text{};
        FormatAngle(text, sweep);
        StreamAddArcLabel(s, cx, cy, rx, GeoDegToRad(start) + GeoDegToRad(sweep) / 2, text);
    }
    double a0 = GeoDegToRad(start), a1 = GeoDegToRad(start + sweep);
    // These three shapes, the slanted stroke, the cross stroke and the dot, sit on the end point
    // itself. They take the exact tangent there, lose the outward bit and leave the arc's angle
    // alone.
    auto tangentShape = [](uint16_t c) {
        uint16_t shape = c & 0xF00;
        return shape == 0x300 || shape == 0x400 || shape == 0x500;
    };
    // A zero radius would divide by zero below, so such an arc gets no heads.
    if (rx != 0 && (fore & 0xFFF)) {
        double phi = af / rx;
        FloatPoint p{float(cx + rx * std::cos(a0)), float(cy + rx * std::sin(a0))};
        if (tangentShape(fore)) {
            StreamAddArrowHead(s, p, {(cy - p.y) * (wp / rx), (p.x - cx) * (wp / rx)}, wp, uint16_t(fore & 0x7FFF));
        } else {
            // The direction is taken one head length along the arc and not at the tip, so that the
            // head's back lies near the curve. With af = 5 and radius 50, phi is 0.1; from angle 0
            // the head is aimed by the tangent at 0.1, and a factor of 1 makes the arc start
            // there.
            double beta = outward ? a0 - phi : a0 + phi;
            FloatPoint d{float(wp * -std::sin(beta)), float(wp * std::cos(beta))};
            float k = StreamAddArrowHead(s, p, d, wp, uint16_t(outward ? fore | 0x8000 : fore));
            if (k != 0) a0 += k * phi;
        }
    }
    if (rx != 0 && (back & 0xFFF)) {
        double phi = ab / rx;
        FloatPoint p{float(cx + rx * std::cos(a1)), float(cy + rx * std::sin(a1))};
        if (tangentShape(back)) {
            StreamAddArrowHead(s, p, {(cy - p.y) * (wp / rx), (p.x - cx) * (wp / rx)}, wp, uint16_t(back & 0x7FFF));
        } else {
            // The end mirrors the start: the signs are swapped, so that d again points from the
            // tip back into the arc.
            double beta = outward ? a1 + phi : a1 - phi;
            FloatPoint d{float(wp * std::sin(beta)), float(wp * -std::cos(beta))};
            float k = StreamAddArrowHead(s, p, d, wp, uint16_t(outward ? back | 0x8000 : back));
            if (k != 0) a1 -= k * phi;
        }
    }
    // Nothing of the arc is left between the heads, which are already written.
    if (a0 == a1) return;
    // Solid heads leave their fill set in the stream; without this the arc would be filled as
    // well.
    StreamSetFillStyle(s, 0, 0);
    StreamSetLineSize(s, wp);
    auto d0 = float(GeoRadToDeg(a0)), d1 = float(GeoRadToDeg(a1));
    StreamAddArc(s, r.x, r.y, r.w, r.h, d0, d1 - d0);
}

void StreamObjectForm(DataBuffer* s, const uint8_t* item) {
    FormItem form{};
    ItemLoad(item, form);
    FloatRect r = form.frame;
    // The outline is built in the shared point buffer and turned there, so the polygon written
    // holds final points. Nothing else may use the buffer before it is written out.
    PolyBufSetForm(r, form.corners, form.depth);
    if (Pen.rotation != 0) PolyBufRotate(r.x, r.y, Pen.rotation);
    StreamAddPoints(s, gPointBuffer.points, gPointBuffer.count, kStmPoly);
}

void StreamObjectPict(GraphicRecord* g, DataBuffer* s, uint8_t* item) {
    PictItem pict{};
    if (!ItemLoad(item, pict)) return;
    int32_t index = int32_t(pict.extension);
    ExtensionHead* record = g->extensions ? GraphicExtRecord(g->extensions, index) : nullptr;
    if (!record) return;
    const uint8_t* data = GraphicExtData(g->extensions, index);
    int32_t n = GraphicExtDataSize(g->extensions, index);
    if (!data || n < 0) return;
    FloatRect r = pict.frame;
    RectNormalizeRotated(r, Pen.rotation);
    // This changes the item passed in, not a copy of it, so the object keeps the normalized frame
    // afterwards.
    ItemSetRect(item, r);
    // The data is copied before the stream grows: the store and the stream are different buffers.
    StreamAddImage(s, r.x, r.y, r.w, r.h, data, n);
}

// Writes a text as single-line stream items. A frame no higher than one line takes the bytes as
// they are; a higher one is decoded to UTF-8 and broken at the frame's width, with one item per
// line. Lines that run past the frame's lower edge are still written.
void StreamObjectText(GraphicRecord* g, DataBuffer* s, const uint8_t* item) {
    FloatRect r = ItemRect(item);
    int32_t length = ItemTextLength(item);
    const uint8_t* bytes = ItemTextBytes(item);
    float size = Pen.textSize;
    float lh = TextScale256(size, float(Pen.lineSpacing));
    FloatPoint p{r.x, r.y};
    // Spare line height is shared out above the text. With size 10 and a line height of 15, the
    // start moves down by (15 - 7.5) / 2 = 3.75.
    if (lh > size) p.y += (lh - 0.75f * size) / 2;
    // A stream text is turned about its own origin when drawn, so the shifted start must itself be
    // turned about the frame's origin. The step from line to line is turned below for the same
    // reason.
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
            // A break of no length would keep start where it is and loop without end.
            if (n == 0) break;
            ShortString line;
            // A line that gives no short string is left out, but the position still moves on, so
            // the following lines keep their rows.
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
    if (!ItemFits(item)) return;
    // The bytes after the head are read both as one float and as a pair of half-words; each case
    // uses the reading that fits its code.
    float value = ItemF32(item, offsetof(ValueItem, value));
    PairItem pair{};
    ItemLoad(item, pair);
    switch (ItemCode(item)) {
    case kItemRotate:
        StreamSetRotate(s, value);
        break;
    case kItemRadius:
        StreamAddRadius(s, value);
        break;
    case kItemLineStyle: {
        LineStyleItem a{};
        ItemLoad(item, a);
        StreamSetLineType(s, a.dash, a.caps);
        StreamSetLineSize(s, a.width);
        StreamSetLineColor(s, a.color);
        break;
    }
    case kItemLineKind:
        StreamSetLineType(s, pair.first, pair.second);
        break;
    case kItemLineSize:
        StreamSetLineSize(s, value);
        break;
    case kItemLineColor:
        StreamSetLineColor(s, ItemU32(item, offsetof(ValueItem, value)));
        break;
    case kItemLineArrow:
        // Arrows have no attribute in the stream. They wait in the pen until the main item, whose
        // head shapes are made from them; line spacing is kept in the same way for wrapped texts.
        Pen.beginArrow = pair.first;
        Pen.endArrow = pair.second;
        break;
    case kItemFillStyle: {
        FillStyleItem a{};
        ItemLoad(item, a);
        StreamSetFillStyle(s, a.kind, a.wide);
        StreamSetFillColor(s, a.color);
        break;
    }
    case kItemFillKind:
        StreamSetFillStyle(s, pair.first, pair.second);
        break;
    case kItemFillColor:
        StreamSetFillColor(s, ItemU32(item, offsetof(ValueItem, value)));
        break;
    case kItemTextStyle: {
        TextStyleItem a{};
        ItemLoad(item, a);
        StreamSetTextFont(s, a.font, a.face);
        StreamSetTextSize(s, a.size);
        StreamSetTextView(s, a.justification);
        StreamSetTextColor(s, a.color);
        Pen.lineSpacing = a.lineSpacing;
        break;
    }
    case kItemTextFont:
        StreamSetTextFont(s, int16_t(pair.first), int16_t(pair.second));
        break;
    case kItemTextSize:
        StreamSetTextSize(s, value);
        break;
    case kItemTextView:
        StreamSetTextView(s, pair.first);
        Pen.lineSpacing = pair.second;
        break;
    case kItemTextColor:
        StreamSetTextColor(s, ItemU32(item, offsetof(ValueItem, value)));
        break;
    default:
        break;
    }
}

void StreamObjectMain(GraphicRecord* g, DataBuffer* s, uint8_t* item) {
    uint16_t code = ItemCode(item);
    uint8_t kind = uint8_t(code);
    if (!ItemFits(item)) return;
    switch (kind) {
    case kKindPnt:
        StreamAddItemAs(s, item, kStmPoint);
        break;
    case kKindLine:
        if (code & kFlagArrows)
            StreamObjectLine(g, s, item);
        else
            StreamAddItemAs(s, item, kStmLine);
        break;
    case kKindCrve:
        if (code & kFlagArrows)
            StreamObjectCurve(s, item);
        else
            StreamAddItemAs(s, item, kStmCurve);
        break;
    case kKindRect:
    case kKindRRct:
    case kKindOval: {
        FloatRect r = ItemRect(item);
        RectNormalizeRotated(r, Pen.rotation);
        // The item is changed in place because StreamAddItemAs copies its bytes; the normalized
        // frame would otherwise not reach the stream.
        ItemSetRect(item, r);
        if (kind == kKindRect) {
            StreamAddItemAs(s, item, kStmRect);
        } else if (kind == kKindRRct) {
            constexpr size_t kRadius = offsetof(RRectItem, radius);
            // The corner radius is held to half of the shorter side: 15 in a frame of 40 by 20
            // becomes 10.
            ItemSetF32(item, kRadius, std::min({ItemF32(item, kRadius), r.w / 2, r.h / 2}));
            StreamAddItemAs(s, item, kStmRRect);
        } else {
            StreamAddItemAs(s, item, (code & kFlagCircle) ? uint16_t(kStmOval | kStmCircle) : uint16_t(kStmOval));
        }
        break;
    }
    case kKindArc:
        if (code & kFlagArrows)
            StreamObjectArc(s, item);
        else
            StreamAddItemAs(s, item, (code & kFlagCircle) ? uint16_t(kStmArc | kStmCircle) : uint16_t(kStmArc));
        break;
    case kKindPoly:
    case kKindFree:
        StreamAddItemAs(s, item, (code & kFlagClosed) ? uint16_t(kStmPoly | kStmClosed) : uint16_t(kStmPoly));
        break;
    case kKindPath:
        StreamObjectPath(s, item, code);
        break;
    case kKindForm:
        StreamObjectForm(s, item);
        break;
    case kKindPict:
        StreamObjectPict(g, s, item);
        break;
    case kKindText:
        StreamObjectText(g, s, item);
        break;
    case kKindRail:
    case kKindCond: {
        FloatRect r = ItemRect(item);
        // Rails and conductors become component items that name their kind. StreamDraw shows them
        // just when asked for components, and turning the stream back into objects passes over
        // them.
        StreamAddComp(s, r.x, r.y, r.w, r.h, kind, 0);
        break;
    }
    default:
        break;
    }
}

} // namespace

void StreamAddObject(GraphicRecord* g, ObjectEntry* entry, DataBuffer* s) {
    if (!g || !entry || entry->offset < 1 || !s) return;
    uint32_t block = entry->offset;
    // Items are handled in stored order. Attributes must come ahead of the main item, which reads
    // widths, rotation, arrows and text settings from the pen.
    for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item)) {
        if (ItemIsMain(ItemCode(item)))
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
    // The end mark comes before the length is set, so that the length covers it. A stream without
    // the mark counts as damaged in StreamDraw.
    StreamAddMark(s, kStmEnd);
    StreamSetLength(s);
}

// ---- Symbol definitions

int32_t SymDefAddBlock(DataBuffer* def, int32_t n) {
    // A definition starts with 8 bytes, the first word of them counting the blocks. An offset
    // returned here is therefore at least 8, which leaves 0 free to mean failure. Adding 52 bytes
    // to an empty definition returns 8, makes it 60 long and raises the count to 1.
    if (!def || n < 0 || DataLength(def) < 8) return 0;
    auto at = int32_t(DataLength(def));
    DataSetLength(def, size_t(at + n));
    StoreU32(DataBytes(def), LoadU32(DataBytes(def)) + 1);
    return at;
}

// Lengthens the definition without counting a new block, for enlarging the block that is already
// there.
int32_t SymDefGrow(DataBuffer* def, int32_t n) {
    if (!def || n < 0) return 0;
    auto at = int32_t(DataLength(def));
    DataSetLength(def, size_t(at + n));
    return at;
}

namespace {

// Writes a block's items one after another through a moving pointer. It checks no bounds, so the
// block must have been sized for exactly what is written, and the definition must not grow while
// it is in use.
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
        // The 20 bytes are 4 of head, 4 for font and face, 4 for the size, 4 for justification and
        // spacing, and 4 for the colour.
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
    int32_t size = int32_t(ItemSize(item));
    // Sizes that are not a multiple of 4 are refused along with those below 4, which keeps the
    // blocks on word boundaries.
    return size >= 4 && (size & 3) == 0 ? size : 0;
}

// A block of the size with its head written; none when there is no definition.
uint8_t* NewBlock(DataBuffer* def, int32_t size, uint32_t tag) {
    int32_t at = SymDefAddBlock(def, size);
    if (!at) return nullptr;
    // The address is formed after the definition has grown, as growing can move it. The size
    // stored counts the 8-byte head too.
    uint8_t* p = DataBytes(def) + at;
    StoreU32(p, uint32_t(size));
    StoreU32(p + 4, tag);
    return p + 8;
}

void AddFieldBlock(DataBuffer* def, const uint8_t* head28, const ShortString& label, uint32_t tag,
                   const FloatPoint* point) {
    if (!head28) return;
    // One length byte plus the text, rounded up to a multiple of 4: 3 characters take 4 bytes, 4
    // take 8, and an empty label still takes 4.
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
    // The label belongs to the field item, so its padded size is added to the size in the copied
    // head; a walk over the items then steps over both.
    StoreU16(head + 2, uint16_t(headSize + padded));
    w.Bytes(head, 28);
    // The zeroed buffer supplies the padding. The longest label, 255 characters, pads to exactly
    // 256 bytes.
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
    // The 40 extra bytes are 8 for the block head, 8 for the line colour, 8 for the rotation, 12
    // for the reference point and 4 for the end item. The item is copied after the definition has
    // grown, so it must lie outside it.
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
    // The same 40 bytes as for a symbol plus 20 for the text style. The size is returned even when
    // no block was added, so it is no sign of success.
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
    // A block needs at least its 8-byte head and a 4-byte end item, and its size must be a
    // multiple of 4. The upper limit stops a senseless size from being copied.
    if (size < 12 || (size & 3) != 0 || size > 0x1000000) return;
    // The block is copied before the definition grows, in case it lies inside the definition itself.
    std::vector<uint8_t> copy(block, block + size);
    int32_t at = SymDefAddBlock(def, int32_t(size));
    if (!at) return;
    std::memcpy(DataBytes(def) + at, copy.data(), size);
    StoreU32(DataBytes(def) + at + 4, tag);
}

// Adds an item to the end of the definition's one block. It goes over the old end item, and a new
// one is written behind it. With a length of 60, a block of 52 and an item of 12, the item lands
// at 56, the end item at 68, and the block grows to 64. The block count stays as it is.
void SymDefAppendItem(DataBuffer* def, const uint8_t* item) {
    int32_t size = CallerSize(item);
    if (!size || DataLength(def) < 8 + 12) return;
    uint32_t firstSize = LoadU32(DataBytes(def) + 8);
    // The end item of the first block sits at its last four bytes.
    if (firstSize < 12 || 8 + size_t(firstSize) != DataLength(def)) return;
    // Copied before the definition grows, since the item may lie inside it.
    std::vector<uint8_t> copy(item, item + size);
    int32_t old = SymDefGrow(def, size);
    uint8_t* base = DataBytes(def);
    std::memcpy(base + old - 4, copy.data(), size_t(size));
    StoreU16(base + old - 4 + size, kItemEnd);
    StoreU16(base + old - 4 + size + 2, 4);
    StoreU32(base + 8, firstSize + uint32_t(size));
}
