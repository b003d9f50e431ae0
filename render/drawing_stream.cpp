// Drawing streams: the builder (attributes cached in the global pen), the bounded item walk, bounds, transformation
// and header readers.
#include "render/drawing_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/geometry.h"
#include "core/pen_state.h"
#include "core/point_buffer.h"
#include "core/shape_geometry.h"
#include "core/system_helpers.h"

namespace {

// Each item opens with a 16-bit code and a 16-bit size, and the size counts these four bytes as
// well. The stream is not checked for null here; the callers do that.
void StreamAppendHead(DataBuffer* s, uint16_t code, uint16_t size) {
    ObjectItemHead head{code, size};
    DataAppendBytes(s, &head, sizeof head);
}

// The size follows from the count: four floats make 4 + 16 = 20, the size the kind table gives for
// a rectangle.
void StreamAppendFloats(DataBuffer* s, uint16_t code, const float* values, int n) {
    if (!s) return;
    StreamAppendHead(s, code, uint16_t(4 + 4 * n));
    DataAppendBytes(s, values, 4 * n);
}

void StreamAppendWord(DataBuffer* s, uint16_t code, uint32_t value) {
    if (!s) return;
    StreamAppendHead(s, code, 8);
    DataAppendBytes(s, &value, 4);
}

// The first value goes into the low half of the word, where readers such as StreamUpdateBounds
// fetch it as the 16-bit value at offset 4.
void StreamAppendPair(DataBuffer* s, uint16_t code, uint16_t a, uint16_t b) {
    StreamAppendWord(s, code, uint32_t(a) | (uint32_t(b) << 16));
}

// Appends a short string padded with zeros to a multiple of four.
void StreamAppendPadded(DataBuffer* s, const ShortString& text) {
    // Counts the length byte and the text, rounded up: length 3 takes 4 bytes, length 4 takes 8.
    // The longest text, 255, takes 256 and just fills the buffer below.
    int32_t padded = (text.length + 4) & ~3;
    uint8_t bytes[256] = {};
    bytes[0] = text.length;
    std::memcpy(bytes + 1, text.text, text.length);
    DataAppendBytes(s, bytes, padded);
}

} // namespace

DataBuffer* StreamCreate(float x, float y, float w, float h, uint32_t stream, uint32_t secs, uint32_t kind) {
    // The setters below write an item only when a value differs from the pen, so a new stream has
    // to start from the default pen. A default value is therefore not written, and whoever reads
    // the stream must start from the same defaults.
    StreamResetPen(0);
    DataBuffer* s = DataCreate(256);
    if (!s) return nullptr;
    // The length word holds just the header's 32 bytes until StreamSetLength is called.
    StreamHeader head{uint32_t(kStreamHeaderSize), stream, kind, secs, {x, y, w, h}};
    DataAppendBytes(s, &head, kStreamHeaderSize);
    return s;
}

void StreamResetPen(uint32_t defaultColor) {
    PenResetAttributes(0, defaultColor);
}

// Has to be the first item added, since StreamGetName looks only at the item right after the
// header.
void StreamAddName(DataBuffer* s, const ShortString& name) {
    if (!s) return;
    StreamAppendHead(s, kStmName, uint16_t(4 + ((name.length + 4) & ~3)));
    StreamAppendPadded(s, name);
}

void StreamAddOrigin(DataBuffer* s, float x, float y) {
    const float v[2] = {x, y};
    StreamAppendFloats(s, kStmOrigin, v, 2);
}

// A scale of zero or less is not written, which lets StreamItemScale return 0 for a stream without
// one.
void StreamAddScale(DataBuffer* s, float scale) {
    if (scale > 0) StreamAppendFloats(s, kStmScale, &scale, 1);
}

void StreamAddRadius(DataBuffer* s, float radius) {
    if (radius > 0) StreamAppendFloats(s, kStmRadius, &radius, 1);
}

// This and the other setters use the global pen as a cache of what the stream last said. Drawing,
// or building a second stream, between two calls can change the pen, and then a needed item is
// skipped or a needless one written. With a null stream the pen still changes although nothing is
// appended.
void StreamSetRotate(DataBuffer* s, float degrees) {
    if (Pen.rotation == degrees) return;
    Pen.rotation = degrees;
    StreamAppendFloats(s, kStmRotate, &degrees, 1);
}

// The two values share one item, so a change in either writes both.
void StreamSetLineType(DataBuffer* s, uint16_t dash, uint16_t caps) {
    if (Pen.lineKind == dash && Pen.lineCaps == caps) return;
    Pen.lineKind = dash;
    Pen.lineCaps = caps;
    StreamAppendPair(s, kStmLineType, dash, caps);
}

void StreamSetLineSize(DataBuffer* s, float width) {
    if (Pen.lineWidth == width) return;
    Pen.lineWidth = width;
    StreamAppendFloats(s, kStmLineSize, &width, 1);
}

void StreamSetLineColor(DataBuffer* s, uint32_t color) {
    if (Pen.lineColor == color) return;
    Pen.lineColor = color;
    StreamAppendWord(s, kStmLineColor, color);
}

void StreamSetFillStyle(DataBuffer* s, uint16_t kind, uint16_t wide) {
    if (Pen.fillKind == kind && Pen.fillWide == wide) return;
    Pen.fillKind = kind;
    Pen.fillWide = wide;
    StreamAppendPair(s, kStmFillStyle, kind, wide);
}

void StreamSetFillColor(DataBuffer* s, uint32_t color) {
    if (Pen.fillColor == color) return;
    Pen.fillColor = color;
    StreamAppendWord(s, kStmFillColor, color);
}

// The item keeps 16 bits of each value while the pen keeps them whole, so both should fit in 16
// bits.
void StreamSetTextFont(DataBuffer* s, int32_t font, int32_t face) {
    if (Pen.font == font && Pen.face == face) return;
    Pen.font = font;
    Pen.face = face;
    StreamAppendPair(s, kStmTextFont, uint16_t(font), uint16_t(face));
}

void StreamSetTextSize(DataBuffer* s, float size) {
    if (Pen.textSize == size) return;
    Pen.textSize = size;
    StreamAppendFloats(s, kStmTextSize, &size, 1);
}

void StreamSetTextView(DataBuffer* s, uint16_t justification) {
    if (Pen.justification != justification) {
        Pen.justification = justification;
        StreamAppendPair(s, kStmTextView, justification, 256);
    }
    // Set even when the justification was already in force and no item was written; it matches the
    // 256 in the item's upper half.
    Pen.lineSpacing = 256;
}

void StreamSetTextColor(DataBuffer* s, uint32_t color) {
    if (Pen.textColor == color) return;
    Pen.textColor = color;
    StreamAppendWord(s, kStmTextColor, color);
}

void StreamAddPoint(DataBuffer* s, FloatPoint p) {
    const float v[2] = {p.x, p.y};
    StreamAppendFloats(s, kStmPoint, v, 2);
}

void StreamAddLine(DataBuffer* s, FloatPoint p1, FloatPoint p2) {
    const float v[4] = {p1.x, p1.y, p2.x, p2.y};
    StreamAppendFloats(s, kStmLine, v, 4);
}

void StreamAddCurve(DataBuffer* s, FloatPoint p0, FloatPoint p1, FloatPoint p2) {
    const float v[6] = {p0.x, p0.y, p1.x, p1.y, p2.x, p2.y};
    StreamAppendFloats(s, kStmCurve, v, 6);
}

void StreamAddRect(DataBuffer* s, float x, float y, float w, float h) {
    const float v[4] = {x, y, w, h};
    StreamAppendFloats(s, kStmRect, v, 4);
}

void StreamAddRRect(DataBuffer* s, float x, float y, float w, float h, float radius) {
    const float v[5] = {x, y, w, h, radius};
    StreamAppendFloats(s, kStmRRect, v, 5);
}

void StreamAddOval(DataBuffer* s, float x, float y, float w, float h) {
    const float v[4] = {x, y, w, h};
    // Exactly equal width and height add the circle flag to the code; StreamItemKindOf removes it
    // again when it looks the kind up.
    StreamAppendFloats(s, uint16_t(w == h ? kStmOval | kStmCircle : kStmOval), v, 4);
}

void StreamAddArc(DataBuffer* s, float x, float y, float w, float h, float start, float sweep) {
    const float v[6] = {x, y, w, h, start, sweep};
    StreamAppendFloats(s, uint16_t(w == h ? kStmArc | kStmCircle : kStmArc), v, 6);
}

void StreamAddPoints(DataBuffer* s, const FloatPoint* points, int32_t n, uint16_t code) {
    // An item's size word holds at most 65532 bytes: longer lists are cut to what it can count.
    if (!s || n < 0 || (n > 0 && !points)) return;
    // The limit comes to 8191 points, and 4 + 8 * 8191 is exactly 65532.
    n = std::min(n, (65532 - 4) / 8);
    StreamAppendHead(s, code, uint16_t(4 + 8 * n));
    DataAppendBytes(s, points, 8 * n);
}

void StreamAddImage(DataBuffer* s, float x, float y, float w, float h, const void* data, int32_t length) {
    if (!s || length < 0 || (length > 0 && !data)) return;
    // The data is rounded up to a multiple of four so that the next item starts aligned: 5 bytes
    // take 8, and the stored length is 8 as well.
    int32_t n = (length + 3) & ~3;
    const float v[4] = {x, y, w, h};
    // The size of 24 covers head, frame and length word only. The data follows outside it, because
    // a 16-bit size could not count a large picture; StreamItemSpan adds the data length when it
    // steps over the item.
    StreamAppendHead(s, kStmPictCode, 24);
    DataAppendBytes(s, v, 16);
    uint32_t n32 = uint32_t(n);
    DataAppendBytes(s, &n32, 4);
    int32_t at = DataAppendRange(s, nullptr, n);
    // The buffer's address is fetched after the append, since growing may have moved it.
    if (length > 0) std::memcpy(DataBytes(s) + at, data, length);
}

void StreamAddComp(DataBuffer* s, float x, float y, float w, float h, uint32_t kind, uint32_t extra) {
    if (!s) return;
    const float v[4] = {x, y, w, h};
    StreamAppendHead(s, kStmComp, 28);
    DataAppendBytes(s, v, 16);
    DataAppendBytes(s, &kind, 4);
    DataAppendBytes(s, &extra, 4);
}

void StreamAddText(DataBuffer* s, float x, float y, float w, float h, const ShortString& text) {
    if (!s) return;
    const float v[4] = {x, y, w, h};
    // An empty text still takes one padded word, which gives 24, the least size the kind table
    // accepts.
    StreamAppendHead(s, kStmText, uint16_t(20 + ((text.length + 4) & ~3)));
    DataAppendBytes(s, v, 16);
    StreamAppendPadded(s, text);
}

void StreamAppendItems(DataBuffer* target, const DataBuffer* source) {
    if (!target || !source) return;
    const uint8_t* bytes = DataBytes(source);
    size_t size = DataLength(source);
    // The source must end exactly with its end item; a damaged one adds nothing.
    if (size < size_t(kStreamHeaderSize) + 4 || LoadU16(bytes + size - 4) != kStmEnd) return;
    // Header and end item stay behind, so the target still needs its own end mark. The items are
    // copied out first because appending may move the buffer, which matters when source and target
    // are the same. Attributes in the copied items do not reach the pen, so later setters still
    // compare with what it held before.
    std::vector<uint8_t> copy(bytes + kStreamHeaderSize, bytes + size - 4);
    DataAppendBytes(target, copy.data(), int32_t(copy.size()));
}

// Writes an item that is nothing but its head, such as the end mark.
void StreamAddMark(DataBuffer* s, uint16_t code) {
    if (s) StreamAppendHead(s, code, 4);
}

// Belongs after the last item: StreamCheck refuses a stream whose length word still counts the
// header alone.
void StreamSetLength(DataBuffer* s) {
    if (DataLength(s) >= size_t(kStreamHeaderSize)) StoreU32(DataBytes(s), uint32_t(DataLength(s)));
}

// ---- Checking and walking

size_t StreamLimit(const uint8_t* bytes, size_t size) {
    // A limit of 0 makes StreamItemSpan refuse any offset, so a walk over a missing or short
    // buffer ends at once.
    if (!bytes || size < size_t(kStreamHeaderSize)) return 0;
    uint32_t length = LoadU32(bytes);
    // While a stream is built its length word says 32; the buffer's size then bounds the walk.
    if (length > size_t(kStreamHeaderSize) && length <= size) return length;
    return size;
}

// Gives the bytes from this item to the next, or 0 when the item does not lie wholly below the
// limit. A picture with 5 bytes of data spans 24 + 8 = 32.
size_t StreamItemSpan(const uint8_t* bytes, size_t limit, size_t offset) {
    if (!bytes || offset < size_t(kStreamHeaderSize) || offset + 4 > limit) return 0;
    uint16_t code = LoadU16(bytes + offset);
    size_t size = LoadU16(bytes + offset + 2);
    // Rejecting sizes below 4 also guarantees that a walk moves forward with each step.
    if (size < 4 || (size & 3) != 0 || offset + size > limit) return 0;
    if (code & kStmHasData) {
        if (size < 24) return 0;
        size_t data = LoadU32(bytes + offset + 20);
        // Compared by subtraction so that a huge data length cannot overflow a sum; the check
        // above has already made sure that offset + size does not exceed the limit.
        if (data > limit - offset - size) return 0;
        size += data;
    }
    return size;
}

// 0 can serve as the stop value because offset 0 lies in the header and is no item. When the end
// item is missing the result may equal the limit, so the loops test the span again before they
// read.
size_t StreamNextOffset(const uint8_t* bytes, size_t limit, size_t offset) {
    size_t span = StreamItemSpan(bytes, limit, offset);
    if (span == 0 || LoadU16(bytes + offset) == kStmEnd) return 0;
    return offset + span;
}

// Stricter than the other walks: the length word must be filled in, must not exceed the buffer,
// and must leave room for the header and an end item, 36 bytes in all. The end item has to be
// reached through valid spans; bytes after it are not looked at.
OSStatusCode StreamCheck(const uint8_t* bytes, size_t size) {
    if (!bytes || size < size_t(kStreamHeaderSize)) return kStatusStreamDamaged;
    uint32_t length = LoadU32(bytes);
    if (length < uint32_t(kStreamHeaderSize) + 4 || length > size) return kStatusStreamDamaged;
    size_t offset = kStreamHeaderSize;
    while (true) {
        size_t span = StreamItemSpan(bytes, length, offset);
        if (span == 0) return kStatusStreamDamaged;
        if (LoadU16(bytes + offset) == kStmEnd) return kStatusOK;
        offset += span;
    }
}

// ---- Item kinds

namespace {

// The number after each code is the least size StreamItemFits accepts, head included. A name needs
// 8 because its length byte is padded to a full word; Poly and Path need only the head, as their
// point lists may be empty.
constexpr ItemKindInfo kStreamItemKinds[] = {
    {"name", 0, kStmName, 8, false, false, kItemNoPoints}, // a short string, padded
    {"end", 0, kStmEnd, 4, true, false, kItemNoPoints},
    {"scale", 0, kStmScale, 8, true, false, kItemNoPoints},
    {"rotate", 0, kStmRotate, 8, true, false, kItemNoPoints},
    {"radius", 0, kStmRadius, 8, true, false, kItemNoPoints},
    {"lineType", 0, kStmLineType, 8, true, false, kItemNoPoints},
    {"lineSize", 0, kStmLineSize, 8, true, false, kItemNoPoints},
    {"lineColor", 0, kStmLineColor, 8, true, false, kItemNoPoints},
    {"fillStyle", 0, kStmFillStyle, 8, true, false, kItemNoPoints},
    {"fillColor", 0, kStmFillColor, 8, true, false, kItemNoPoints},
    {"textFont", 0, kStmTextFont, 8, true, false, kItemNoPoints},
    {"textSize", 0, kStmTextSize, 8, true, false, kItemNoPoints},
    {"textView", 0, kStmTextView, 8, true, false, kItemNoPoints},
    {"textColor", 0, kStmTextColor, 8, true, false, kItemNoPoints},
    {"origin", 0, kStmOrigin, 12, true, false, 1},
    {"Point", 0, kStmPoint, 12, true, false, 1},
    {"Line", 0, kStmLine, 20, true, false, 2},
    {"Curve", 0, kStmCurve, 28, true, false, 3},
    {"Rect", 0, kStmRect, 20, true, true, kItemNoPoints},
    {"RRect", 0, kStmRRect, 24, true, true, kItemNoPoints},
    {"Oval", 0, kStmOval, 20, true, true, kItemNoPoints},
    {"Arc", 0, kStmArc, 28, true, true, kItemNoPoints},
    {"Poly", 0, kStmPoly, 4, false, false, kItemPointList},
    {"Path", 0, kStmPath, 4, false, false, kItemPointList},
    {"Pict", 0, kStmPict, 24, true, true, kItemNoPoints}, // then the data block, with the has-data flag
    {"Comp", 0, kStmComp, 28, true, true, kItemNoPoints},
    {"Text", 0, kStmText, 24, false, true, kItemNoPoints}, // a short string from +20, padded
};

// Offsets inside the items with more than a frame.
constexpr size_t kStmRadiusAt = 20;   // RRect: corner radius
constexpr size_t kStmArcAt = 20;      // Arc: start and sweep
constexpr size_t kStmDataSizeAt = 20; // Pict: data length
constexpr size_t kStmTextAt = 20;     // Text: the short string

} // namespace

const ItemKindInfo* StreamItemKindOf(uint16_t code) {
    // Codes with bit 0x80 are shapes, and their upper byte holds flags such as kStmCircle or
    // kStmCubic, which must not spoil the lookup. The other codes are compared whole.
    uint16_t key = (code & 0x80) ? uint16_t(code & 0xFF) : code;
    for (const ItemKindInfo& k : kStreamItemKinds)
        if (k.code == key) return &k;
    return nullptr;
}

bool StreamItemFits(const uint8_t* item) {
    if (!item) return false;
    const ItemKindInfo* k = StreamItemKindOf(ItemCode(item));
    size_t size = ItemSize(item);
    // An unknown kind needs just its head, so it passes here and callers must still cope with it.
    if (size < (k ? k->size : 4)) return false;
    // The size test above makes the length byte at 20 readable. A text of 4 characters needs 4 +
    // 20 + 1 = 25 bytes and has 28.
    if ((ItemCode(item) & 0xFF) == kStmText) return size_t(item[kStmTextAt]) + kStmTextAt + 1 <= size;
    return true;
}

// Returns a pointer into the stream, valid only as long as the buffer stays where it is. The
// length is the padded one and is not checked against the buffer here, so the item should have
// passed StreamItemSpan first.
StreamPictData StreamItemPictData(const uint8_t* item) {
    if (!item || !(ItemCode(item) & kStmHasData) || ItemSize(item) < kStmDataSizeAt + 4) return {nullptr, 0};
    return {item + ItemSize(item), ItemU32(item, kStmDataSizeAt)};
}

ShortString StreamItemText(const uint8_t* item) {
    return ItemShortString(item, kStmTextAt);
}

// ---- Bounds

namespace {

void BoundsGrowPoint(FloatBounds& b, float x, float y, float g) {
    b.left = std::min(b.left, x - g);
    b.top = std::min(b.top, y - g);
    b.right = std::max(b.right, x + g);
    b.bottom = std::max(b.bottom, y + g);
}

void BoundsGrowBounds(FloatBounds& b, const FloatBounds& r, float g) {
    b.left = std::min(b.left, r.left - g);
    b.top = std::min(b.top, r.top - g);
    b.right = std::max(b.right, r.right + g);
    b.bottom = std::max(b.bottom, r.bottom + g);
}

// Works on the outline that the caller has just put into the shared point buffer, turned about the
// frame's corner. The margin is doubled because PolyBufUnionBounds is given a full line width,
// while g is half of one.
void BoundsGrowRotatedOutline(FloatBounds& b, const FloatRect& r, float rotation, float g) {
    if (rotation != 0) PolyBufRotate(r.x, r.y, rotation);
    PolyBufUnionBounds(b, 2 * g);
}

} // namespace

void StreamUpdateBounds(DataBuffer* s, bool countOrigin) {
    if (DataLength(s) < size_t(kStreamHeaderSize)) return;
    // Resets the shared pen, so call this after the last setter of a stream under construction; a
    // later setter would compare with the defaults instead of the stream's state.
    StreamResetPen(0);
    const uint8_t* bytes = DataBytes(s);
    size_t limit = StreamLimit(bytes, DataLength(s));
    FloatBounds b = kEmptyBounds;
    float rotation = 0, width = 0;
    uint16_t fillKind = 0;
    for (size_t at = kStreamHeaderSize; at != 0; at = StreamNextOffset(bytes, limit, at)) {
        if (StreamItemSpan(bytes, limit, at) == 0) break;
        const uint8_t* item = bytes + at;
        uint16_t code = ItemCode(item);
        if (code == kStmEnd) break;
        // An item too short for its kind is passed over, and the walk goes on with the next.
        if (!StreamItemFits(item)) continue;
        // Only the attributes that change an outline are followed: rotation, line width and
        // whether shapes are filled.
        if (!(code & 0x80)) {
            if (code == kStmRotate)
                rotation = ItemF32(item, 4);
            else if (code == kStmLineSize) {
                width = ItemF32(item, 4);
                // Lines up to 1 wide add no margin; a width of 3 adds 1.5 on each side of a line
                // or rectangle.
                if (width <= 1.0f) width = 0;
            } else if (code == kStmFillStyle)
                fillKind = ItemU16(item, 4);
            continue;
        }
        uint8_t shape = uint8_t(code);
        // The first six words of the payload, zero where the item ends before them.
        float v[6];
        for (int k = 0; k < 6; ++k)
            v[k] = ItemF32(item, 4 + 4 * size_t(k));
        FloatRect r{v[0], v[1], v[2], v[3]};
        float h = width / 2;
        // Points, lines, curves and point lists are measured at their stored coordinates. The
        // rotation in force applies only to the shapes given by a frame.
        switch (shape) {
        case 0x90:
            if (countOrigin) {
                // When it counts, the origin takes up a box of 1 by 1.
                BoundsGrowPoint(b, v[0], v[1], 0);
                BoundsGrowPoint(b, v[0] + 1, v[1] + 1, 0);
            }
            break;
        case 0x91:
            BoundsGrowPoint(b, v[0], v[1], 2 * width);
            break;
        case 0x92:
            BoundsGrowPoint(b, v[0], v[1], h);
            BoundsGrowPoint(b, v[2], v[3], h);
            break;
        case 0x93:
            // Control points can lie outside a curve, so the curve is measured through the point
            // buffer and not by its three points.
            PolyBufSetCurve({v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]});
            PolyBufUnionBounds(b, width);
            break;
        case 0x94: {
            FloatBounds rb;
            RectRotatedBounds(rb, r, rotation);
            BoundsGrowBounds(b, rb, h);
            break;
        }
        case 0x95:
        case 0x96:
            // Without rotation the normalised frame is already the exact extent. Turned, a round
            // shape reaches less far than its turned frame, so the outline itself is measured.
            if (rotation == 0) {
                FloatRect n = r;
                RectNormalize(n);
                BoundsGrowBounds(b, {n.x, n.y, n.x + n.w, n.y + n.h}, h);
            } else {
                if (shape == 0x95)
                    PolyBufSetRoundRect(r, v[4]);
                else
                    PolyBufSetOval(r);
                BoundsGrowRotatedOutline(b, r, rotation, h);
            }
            break;
        case 0x97:
            // An arc covers just part of its frame, so it goes through the outline even without
            // rotation. Whether it is filled is passed along because that affects the outline.
            PolyBufSetArc(r, v[4], v[5], fillKind != 0);
            BoundsGrowRotatedOutline(b, r, rotation, h);
            break;
        case 0x98:
        case 0x99: {
            std::vector<FloatPoint> pts = ItemPoints(item);
            int32_t n = int32_t(pts.size());
            // A polygon is bounded by its corners; a path may be curved and has to go through the
            // point buffer.
            if (shape == 0x98) {
                for (const FloatPoint& p : pts)
                    BoundsGrowPoint(b, p.x, p.y, h);
            } else {
                PolyBufSetPath(pts.data(), n, code & kStmCubic);
                PolyBufUnionBounds(b, width);
            }
            break;
        }
        case 0x9C:
        case 0x9E: {
            FloatBounds rb;
            RectRotatedBounds(rb, r, rotation);
            // These kinds are not stroked, so the line width adds nothing.
            BoundsGrowBounds(b, rb, 0);
            break;
        }
        default:
            break;
        }
    }
    // Left is still greater than right when no item grew the bounds. An empty stream thus passes
    // four zeros on and ends up with the frame -1, -1, 1, 1.
    if (b.left > b.right) b.left = b.right = 0;
    if (b.top > b.bottom) b.top = b.bottom = 0;
    StreamSetBounds(s, b.left, b.top, b.right, b.bottom);
}

void StreamSetBounds(DataBuffer* s, float l, float t, float r, float b) {
    if (DataLength(s) < size_t(kStreamHeaderSize)) return;
    // The corner is rounded down and the size up, each with 0.99 of slack: left 10 and right 20
    // give x = 9 and w = 11. Equal edges still give a size of 1.
    double x = std::nearbyint(double(l) - 0.99);
    double y = std::nearbyint(double(t) - 0.99);
    double w = std::nearbyint((double(r) - double(l)) + 0.99);
    double h = std::nearbyint((double(b) - double(t)) + 0.99);
    // Reached when the edges come in reverse order by about half a unit or more; the frame then
    // grows by one unit on each side.
    if (w < 1 || h < 1) {
        x -= 1;
        y -= 1;
        w += 2;
        h += 2;
    }
    FloatRect frame{float(x), float(y), float(w), float(h)};
    // The frame follows the four header words, at byte 16.
    std::memcpy(DataBytes(s) + 16, &frame, 16);
}

// Rewrites the items in place without changing their sizes, so offsets remain valid. When damage
// is found partway, the items before it have already been changed. The header's frame is not
// touched; StreamUpdateBounds brings it up to date.
OSStatusCode StreamTransform(DataBuffer* s, const AffineMatrix& m, float rotation, float radiusFactor, float textFactor,
                             uint32_t defaultColor) {
    if (DataLength(s) < size_t(kStreamHeaderSize)) return kStatusStreamDamaged;
    uint8_t* bytes = DataBytes(s);
    // A length word beyond the buffer says the stream lost its tail.
    if (LoadU32(bytes) > DataLength(s)) return kStatusStreamDamaged;
    size_t limit = StreamLimit(bytes, DataLength(s));
    size_t at = kStreamHeaderSize;
    while (true) {
        // A stream that stops without an end item also ends here, because the span at its limit is
        // 0.
        if (StreamItemSpan(bytes, limit, at) == 0) return kStatusStreamDamaged;
        uint8_t* item = bytes + at;
        uint16_t code = ItemCode(item);
        if (code == kStmEnd) return kStatusOK;
        auto mapPoints = [&] {
            std::vector<FloatPoint> pts = ItemPoints(item);
            MatrixMapPoints(m, pts.data(), int32_t(pts.size()));
            ItemSetPoints(item, pts.data(), int32_t(pts.size()));
        };
        auto mapRect = [&] {
            FloatRect r = ItemRect(item);
            MatrixMapRect(m, r);
            ItemSetRect(item, r);
        };
        if (!StreamItemFits(item)) {
            // Left as it is.
        } else if (!(code & 0x80)) {
            float value = ItemF32(item, 4);
            // Corner radius and text size are multiplied by their own factors, since the matrix
            // does not reach single lengths; line widths stay as they are. A colour whose low 24
            // bits are zero is replaced whole by the default colour, its top byte included.
            if (code == kStmRotate)
                ItemSetF32(item, 4, AngleNormalize(value + rotation));
            else if (code == kStmRadius)
                ItemSetF32(item, 4, value * radiusFactor);
            else if (code == kStmTextSize)
                ItemSetF32(item, 4, value * textFactor);
            else if ((code == kStmLineColor || code == kStmFillColor || code == kStmTextColor) &&
                     (ItemU32(item, 4) & 0xFFFFFF) == 0)
                ItemSetU32(item, 4, defaultColor);
        } else {
            switch (uint8_t(code)) {
            case 0x91:
            case 0x92:
            case 0x93:
            case 0x98:
            case 0x99:
                mapPoints();
                break;
            case 0x94:
            case 0x96:
            case 0x9E:
            case 0x9C:
                mapRect();
                break;
            case 0x95:
                mapRect();
                // The corner radius is a length inside the item and is not part of the mapped
                // frame, so it gets the same factor as a radius item.
                ItemSetF32(item, kStmRadiusAt, ItemF32(item, kStmRadiusAt) * radiusFactor);
                break;
            case 0x97:
                mapRect();
                // Only the start angle turns with the drawing; the sweep keeps its value.
                if (rotation != 0) ItemSetF32(item, kStmArcAt, AngleNormalize(ItemF32(item, kStmArcAt) + rotation));
                break;
            // Origin items, code 0x90, end up here and keep their coordinates.
            default:
                break;
            }
        }
        at += StreamItemSpan(bytes, limit, at);
    }
}

// ---- Header readers

FloatRect StreamGetBounds(const DataBuffer* s) {
    FloatRect r{0, 0, 0, 0};
    if (DataLength(s) >= size_t(kStreamHeaderSize)) std::memcpy(&r, DataBytes(s) + 16, 16);
    return r;
}

ShortString StreamItemName(const uint8_t* item, size_t available) {
    ShortString out{};
    if (!item || available < 8 || ItemCode(item) != kStmName) return out;
    // The text must lie inside the item and inside the bytes given; a longer length byte is cut to what they hold.
    if (ItemSize(item) <= available) return ItemShortString(item, 4, 63);
    std::vector<uint8_t> cut(item, item + available);
    // Writing the smaller size into the copy makes ItemShortString stop at the bytes that exist.
    // It fits in 16 bits because it is less than the item's own 16-bit size.
    StoreU16(cut.data() + 2, uint16_t(available));
    return ItemShortString(cut.data(), 4, 63);
}

ShortString StreamGetName(const DataBuffer* s) {
    const uint8_t* bytes = DataBytes(s);
    size_t limit = StreamLimit(bytes, DataLength(s));
    // Only the first item is examined; a name further on is not found and the result is empty.
    size_t span = StreamItemSpan(bytes, limit, kStreamHeaderSize);
    if (span == 0) return ShortString{};
    return StreamItemName(bytes + kStreamHeaderSize, span);
}

// Returns the first origin found before the end item or the first picture. Without one the answer
// is 0, 0, which cannot be told from an origin placed there.
FloatPoint StreamGetOrigin(const DataBuffer* s) {
    const uint8_t* bytes = DataBytes(s);
    size_t limit = StreamLimit(bytes, DataLength(s));
    for (size_t at = kStreamHeaderSize; at != 0; at = StreamNextOffset(bytes, limit, at)) {
        if (StreamItemSpan(bytes, limit, at) == 0) break;
        uint16_t code = LoadU16(bytes + at);
        if (code == kStmEnd || code == kStmPictCode) break;
        if (code == kStmOrigin && LoadU16(bytes + at + 2) >= 12)
            return {LoadF32(bytes + at + 4), LoadF32(bytes + at + 8)};
    }
    return {0, 0};
}

// The offset must be the start of an item, since the walk has no other way to find item
// boundaries. The search stops at the end item or the first picture, and 0 means that no scale was
// found.
float StreamItemScale(const uint8_t* bytes, size_t size, size_t offset) {
    size_t limit = StreamLimit(bytes, size);
    for (size_t at = offset; at != 0; at = StreamNextOffset(bytes, limit, at)) {
        if (StreamItemSpan(bytes, limit, at) == 0) break;
        uint16_t code = LoadU16(bytes + at);
        if (code == kStmEnd || code == kStmPictCode) break;
        if (code == kStmScale && LoadU16(bytes + at + 2) >= 8) return LoadF32(bytes + at + 4);
    }
    return 0;
}

float StreamGetScale(const DataBuffer* s) {
    return StreamItemScale(DataBytes(s), DataLength(s), kStreamHeaderSize);
}
