// Object constructors: blocks with the pen's attribute items, the main item and the end item.
#include "core/object_constructors.h"

#include <algorithm>
#include <cstddef>

#include "core/geometry.h"
#include "core/graphic_extension.h"
#include "core/object_items.h"
#include "core/object_run.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/system_helpers.h"

// Writing helpers

int32_t BlockWriteHead(uint8_t* address, uint32_t tag, uint32_t size) {
    // The size covers the whole block with this head and the end item, so adding it to the block's
    // offset gives the offset behind the block.
    StoreU32(address, size);
    StoreU32(address + 4, tag);
    return 8;
}

// The size counts these four bytes too: an item with no content has size 4.
int32_t ItemWriteHead(uint8_t* address, uint16_t code, uint16_t size) {
    StoreU16(address, code);
    StoreU16(address + 2, size);
    return 4;
}

namespace {
// Writes a whole fixed item record; returns its size.
template <class T> int32_t WriteRecord(uint8_t* address, const T& record) {
    // Copies the raw memory of the record, so the struct must be laid out exactly as the item is
    // stored.
    std::memcpy(address, &record, sizeof record);
    return int32_t(sizeof record);
}
} // namespace

int32_t ItemWriteValue(uint8_t* address, uint16_t code, uint32_t value) {
    return WriteRecord(address, ValueItem{{code, sizeof(ValueItem)}, value});
}

int32_t ItemWriteFloat(uint8_t* address, uint16_t code, float value) {
    // Carries over the bit pattern, not the rounded number: 1.0f is stored as 0x3F800000.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return ItemWriteValue(address, code, bits);
}

// Writes the two coordinates alone, with no item head; the caller must have written one whose size
// includes these 8 bytes.
int32_t ItemWritePoint(uint8_t* address, FloatPoint point) {
    std::memcpy(address, &point, sizeof point);
    return int32_t(sizeof point);
}

// A null source writes n zero bytes, which the callers use for padding and for room to be filled
// later. With n below 1 nothing is written.
int32_t ItemWriteBytes(uint8_t* address, const void* bytesOrNull, int32_t n) {
    if (n < 1) return 0;
    if (bytesOrNull)
        std::memcpy(address, bytesOrNull, size_t(n));
    else
        std::memset(address, 0, size_t(n));
    return n;
}

namespace {

// The pen's line and text style items, inline in the constructors below. Each field is stored into the item on its
// own, as wide as the pen holds it: a record gathered first and copied whole would be read back in wider words than
// it was just written in, which the processor cannot hand on from its pending stores and so waits for.
[[gnu::always_inline]] inline uint8_t* WriteLineStyle(uint8_t* address) {
    ItemWriteHead(address, kItemLineStyle, sizeof(LineStyleItem));
    StoreU16(address + offsetof(LineStyleItem, dash), Pen.lineKind);
    StoreU16(address + offsetof(LineStyleItem, caps), Pen.lineCaps);
    StoreF32(address + offsetof(LineStyleItem, width), Pen.lineWidth);
    StoreU32(address + offsetof(LineStyleItem, color), Pen.lineColor);
    return address + sizeof(LineStyleItem);
}

[[gnu::always_inline]] inline uint8_t* ItemWriteTextStyle(uint8_t* address) {
    ItemWriteHead(address, kItemTextStyle, sizeof(TextStyleItem));
    StoreI16(address + offsetof(TextStyleItem, font), int16_t(Pen.font));
    StoreI16(address + offsetof(TextStyleItem, face), int16_t(Pen.face));
    StoreF32(address + offsetof(TextStyleItem, size), Pen.textSize);
    StoreU16(address + offsetof(TextStyleItem, justification), Pen.justification);
    StoreU16(address + offsetof(TextStyleItem, lineSpacing), Pen.lineSpacing);
    StoreU32(address + offsetof(TextStyleItem, color), Pen.textColor);
    return address + sizeof(TextStyleItem);
}

} // namespace

// Returns the address behind the item, unlike the ItemWrite functions here that return a byte
// count.
uint8_t* ItemWriteLineStyle(uint8_t* address) {
    return WriteLineStyle(address);
}

// The end item is a bare head. Code that extends a block looks for it in the last four bytes.
int32_t ItemWriteEnd(uint8_t* address) {
    return ItemWriteHead(address, kItemEnd, 4);
}

namespace {

// Writes one block front to back; the constructors below list their items in order.
struct BlockWriter {
    // Where the next byte goes; null when no block was made, and then no item may be written.
    uint8_t* p = nullptr;
    uint32_t offset = 0;

    // The offset comes back in a word of its own: were the writer's own word handed on, the writer would have to live
    // in memory, and each byte it writes could change where it writes next.
    BlockWriter(GraphicRecord* g, int32_t size, uint32_t status, uint32_t tag) {
        uint32_t at = 0;
        p = ObjNewBlock(g, size, status, tag, at);
        offset = at;
        // Steps over the block head to the first item. A null pointer stays null, so that the bool
        // test still shows the failure.
        if (p) p += 8;
    }
    // The plain objects, which readers make by the thousand, take their block straight from the run that goes on
    // their record, with no call; outside a run as the others do.
    struct InRun {};
    [[gnu::always_inline]] BlockWriter(GraphicRecord* g, int32_t size, uint32_t status, uint32_t tag, InRun) {
        uint32_t at = 0;
        p = object_run_detail::RunNewBlock(g, size, status, tag, at);
        // Reached when the run has no block to give; at is then set by this call.
        if (!p) p = ObjNewBlock(g, size, status, tag, at);
        offset = at;
        if (p) p += 8;
    }
    explicit operator bool() const { return p != nullptr; }

    void LineStyle() { p = WriteLineStyle(p); }
    void TextStyle() { p = ItemWriteTextStyle(p); }
    void LineArrow() {
        ItemWriteHead(p, kItemLineArrow, sizeof(PairItem));
        StoreU16(p + offsetof(PairItem, first), Pen.beginArrow);
        StoreU16(p + offsetof(PairItem, second), Pen.endArrow);
        p += sizeof(PairItem);
    }
    void LineSize() { p += ItemWriteFloat(p, kItemLineSize, Pen.lineWidth); }
    void LineColor() { p += ItemWriteValue(p, kItemLineColor, Pen.lineColor); }
    void FillStyle() {
        ItemWriteHead(p, kItemFillStyle, sizeof(FillStyleItem));
        StoreU16(p + offsetof(FillStyleItem, kind), Pen.fillKind);
        StoreU16(p + offsetof(FillStyleItem, wide), Pen.fillWide);
        StoreU32(p + offsetof(FillStyleItem, color), Pen.fillColor);
        p += sizeof(FillStyleItem);
    }
    void FillColor() { p += ItemWriteValue(p, kItemFillColor, Pen.fillColor); }
    void Rotate() { p += ItemWriteFloat(p, kItemRotate, Pen.rotation); }
    void RotateBy(float angle) { p += ItemWriteFloat(p, kItemRotate, angle); }
    // Opens an item whose content the caller writes next; size counts the head and all of that
    // content.
    void Head(uint16_t code, int32_t size) { p += ItemWriteHead(p, code, uint16_t(size)); }
    void Point(FloatPoint q) { p += ItemWritePoint(p, q); }
    void PointItem(uint16_t code, FloatPoint q) {
        Head(code, 12);
        Point(q);
    }
    // Four floats, 16 bytes: the origin, then width and height, not the opposite corner.
    void Frame(const FloatRect& r) {
        Point({r.x, r.y});
        Point({r.w, r.h});
    }
    void Float(float v) {
        StoreF32(p, v);
        p += 4;
    }
    void Word(uint32_t v) {
        StoreU32(p, v);
        p += 4;
    }
    void Bytes(const void* bytes, int32_t n) { p += ItemWriteBytes(p, bytes, n); }
    void End() { p += ItemWriteEnd(p); }
};

constexpr int32_t kMaxItemSize = 0xFFFC; // item sizes are 16-bit multiples of four

// One length byte plus the text, rounded up to a multiple of four: 3 characters take 4 bytes, 4
// characters take 8.
int32_t PaddedStringSize(const ShortString& s) {
    return RoundUp4(s.length + 1);
}

} // namespace

uint32_t ObjNewPoint(GraphicRecord* g, FloatPoint point, uint32_t flags) {
    // The flags are added to the kind, not ORed, so they must not repeat a bit the kind already
    // has. The 0 returned does not tell whether the block was made.
    BlockWriter w(g, 40, kKindPnt + flags, FourCC("pnt "));
    if (!w) return 0;
    w.LineSize();
    w.LineColor();
    w.PointItem(kKindPnt, point);
    w.End();
    return 0;
}

uint32_t ObjNewLine(GraphicRecord* g, float x1, float y1, float x2, float y2, uint32_t flags) {
    bool arrows = flags & kFlagArrows;
    // The arrow item adds 8 bytes, 48 becoming 56, and must be written under the same condition
    // that chose the size.
    BlockWriter w(g, arrows ? 56 : 48, kKindLine + flags, FourCC("line"), BlockWriter::InRun{});
    if (!w) return 0;
    w.LineStyle();
    if (arrows) w.LineArrow();
    // Bit 0x400 in the item code goes with the arrow item in front of it.
    w.Head(arrows ? 0x4A2 : 0xA2, 20);
    w.Point({x1, y1});
    w.Point({x2, y2});
    w.End();
    return 0;
}

uint32_t ObjNewMeasureLine(GraphicRecord* g, float x1, float y1, float x2, float y2, const void* textPart16,
                           uint32_t flags) {
    // The optional part is exactly 16 bytes and lies inside the main item, raising it from 20 to
    // 36 and the block from 76 to 92. Arrow and text style items are written whatever the flags
    // say.
    int32_t itemSize = textPart16 ? 36 : 20;
    BlockWriter w(g, 56 + itemSize, kKindLine + flags, FourCC("line"));
    if (!w) return 0;
    w.LineStyle();
    w.LineArrow();
    w.TextStyle();
    w.Head(0x4A2, itemSize);
    w.Point({x1, y1});
    w.Point({x2, y2});
    if (textPart16) w.Bytes(textPart16, 16);
    w.End();
    return 0;
}

uint32_t ObjNewCurve(GraphicRecord* g, const float (&points)[6], uint32_t flags) {
    bool arrows = flags & kFlagArrows;
    BlockWriter w(g, arrows ? 64 : 56, kKindCrve + flags, FourCC("curv"));
    if (!w) return 0;
    w.LineStyle();
    if (arrows) w.LineArrow();
    // The item is 4 bytes of head and six floats, 28 in all; the array reference in the signature
    // fixes their number.
    w.Head(arrows ? 0x4A3 : 0xA3, 28);
    for (float v : points)
        w.Float(v);
    w.End();
    return 0;
}

// Item sizes must fit 16 bits: the most is 8191 points, 4 + 8 * 8191 = 65532. The 64-bit product
// keeps a huge count from wrapping to a small size. Zero points are allowed and give a main item
// that is only a head, which ObjAddPoints can fill.
static bool PointCountFits(int32_t n) {
    return n >= 0 && 4 + 8 * int64_t(n) <= kMaxItemSize;
}

uint32_t ObjNewPath(GraphicRecord* g, const FloatPoint* pts, int32_t n, uint16_t code, uint32_t flags) {
    if (!PointCountFits(n)) return 0;
    BlockWriter w(g, 32 + 8 * n, code + flags, FourCC("path"));
    if (!w) return 0;
    w.LineStyle();
    w.Head(code, 4 + 8 * n);
    // With null for pts the points are written as zeros and still take their room.
    w.Bytes(pts, 8 * n);
    w.End();
    return 0;
}

uint32_t ObjNewFilledPath(GraphicRecord* g, const FloatPoint* pts, int32_t n, uint16_t code, uint32_t flags) {
    if (!PointCountFits(n)) return 0;
    BlockWriter w(g, 44 + 8 * n, code + flags, FourCC("path"));
    if (!w) return w.offset;
    w.LineStyle();
    w.FillStyle();
    w.Head(code, 4 + 8 * n);
    w.Bytes(pts, 8 * n);
    w.End();
    // The block's offset lets the caller reach the new object; a point count that does not fit
    // gives 0 instead.
    return w.offset;
}

uint32_t ObjNewRect(GraphicRecord* g, float x, float y, float w_, float h, uint32_t flags) {
    BlockWriter w(g, 68, kKindRect + flags, FourCC("rect"), BlockWriter::InRun{});
    if (!w) return 0;
    w.LineStyle();
    w.FillStyle();
    w.Rotate();
    w.Head(kKindRect, 20);
    w.Frame({x, y, w_, h});
    w.End();
    return 0;
}

uint32_t ObjNewRRect(GraphicRecord* g, const FloatRect& frame, float radius, uint32_t flags) {
    BlockWriter w(g, 72, kKindRRct + flags, FourCC("rrct"), BlockWriter::InRun{});
    if (!w) return 0;
    w.LineStyle();
    // Style, fill and rotation come from the pen as it stands at this call, so the caller sets the
    // pen first. The radius follows the frame and makes the item 24 bytes rather than a
    // rectangle's 20.
    w.FillStyle();
    w.Rotate();
    w.Head(kKindRRct, 24);
    w.Frame(frame);
    w.Float(radius);
    w.End();
    return 0;
}

uint32_t ObjNewOval(GraphicRecord* g, const FloatRect& frame, uint32_t flags) {
    uint32_t status = kKindOval + flags;
    // An exact comparison: a frame whose sides differ by rounding alone is not marked as a circle.
    if (frame.w == frame.h) status |= kFlagCircle;
    BlockWriter w(g, 68, status, FourCC("oval"), BlockWriter::InRun{});
    if (!w) return 0;
    w.LineStyle();
    w.FillStyle();
    w.Rotate();
    // Bits 8 to 15 of the status go into the item code too, so block and item agree on those
    // flags.
    w.Head(uint16_t(kKindOval | (status & 0xFF00)), 20);
    w.Frame(frame);
    w.End();
    return 0;
}

uint32_t ObjNewArc(GraphicRecord* g, const FloatRect& frame, float start, float sweep, uint32_t flags) {
    bool arrows = flags & kFlagArrows;
    // Arrows replace the fill rather than adding to it: 8 bytes of arrow item against 12 of fill
    // style, hence the smaller block of 72 with arrows and 76 without.
    BlockWriter w(g, arrows ? 72 : 76, kKindArc + flags, FourCC("arc "));
    if (!w) return 0;
    w.LineStyle();
    if (arrows)
        w.LineArrow();
    else
        w.FillStyle();
    w.Rotate();
    w.Head(arrows ? 0x6A7 : 0xA7, 28);
    w.Frame(frame);
    w.Float(start);
    w.Float(sweep);
    w.End();
    return 0;
}

uint32_t ObjNewMeasureArc(GraphicRecord* g, const FloatRect& frame, float start, float sweep, const void* part8,
                          uint32_t flags) {
    // The optional 8 bytes follow the two angles inside the main item: 4 + 16 + 8 + 8 = 36.
    int32_t itemSize = part8 ? 36 : 28;
    BlockWriter w(g, 64 + itemSize, kKindArc + flags, FourCC("arc "));
    if (!w) return 0;
    w.LineStyle();
    w.LineArrow();
    w.TextStyle();
    w.Rotate();
    w.Head(0x6A7, itemSize);
    w.Frame(frame);
    w.Float(start);
    w.Float(sweep);
    if (part8) w.Bytes(part8, 8);
    w.End();
    return 0;
}

uint32_t ObjNewPoly(GraphicRecord* g, const FloatPoint* pts, int32_t n, uint16_t code, uint32_t flags) {
    if (!PointCountFits(n)) return 0;
    BlockWriter w(g, 44 + 8 * n, code + flags, FourCC("poly"));
    if (!w) return 0;
    w.LineStyle();
    w.FillStyle();
    w.Head(code, 4 + 8 * n);
    w.Bytes(pts, 8 * n);
    w.End();
    return 0;
}

uint32_t ObjNewPolyRadius(GraphicRecord* g, const FloatPoint* pts, int32_t n, float radius, uint32_t flags) {
    if (!PointCountFits(n)) return 0;
    BlockWriter w(g, 40 + 8 * n, kKindPoly + flags, FourCC("poly"));
    if (!w) return 0;
    w.LineStyle();
    // The radius has an item of its own before the points, in the place where ObjNewPoly has its
    // fill style; 8 bytes against 12 explain the 40 in the size.
    w.p += ItemWriteFloat(w.p, kItemRadius, radius);
    w.Head(kKindPoly, 4 + 8 * n);
    w.Bytes(pts, 8 * n);
    w.End();
    return 0;
}

uint32_t ObjNewForm(GraphicRecord* g, const FloatRect& frame, uint16_t corners, uint16_t depth, uint32_t flags) {
    BlockWriter w(g, 72, kKindForm + flags, FourCC("form"));
    if (!w) return 0;
    w.LineStyle();
    w.FillStyle();
    w.Rotate();
    w.Head(kKindForm, 24);
    w.Frame(frame);
    // Two 16-bit values fill the last word of the 24-byte item, after the head and the frame.
    StoreU16(w.p, corners);
    StoreU16(w.p + 2, depth);
    w.p += 4;
    w.End();
    return 0;
}

uint32_t ObjNewPict(GraphicRecord* g, const PictItem& item, uint32_t flags) {
    BlockWriter w(g, 52, 0x8AC + flags, FourCC("pict"));
    if (!w) return 0;
    w.Rotate();
    // Code and size are set on a copy, so whatever the caller left in them neither reaches the
    // block nor is changed for the caller.
    PictItem copy = item;
    copy.code = 0x8AC;
    copy.size = 32;
    w.Bytes(&copy, 32);
    w.End();
    return 0;
}

// Size of a caller's item from its head: a positive multiple of four, at least min bytes.
static int32_t CallerItemSize(const uint8_t* item, int32_t min) {
    if (!item) return 0;
    // The size is in bytes 2 and 3 of the item. The caller's buffer must hold that many bytes,
    // since the constructors copy all of them.
    int32_t size = LoadU16(item + 2);
    return size >= min && (size & 3) == 0 ? size : 0;
}

uint32_t ObjNewPictWithRef(GraphicRecord* g, const uint8_t* item, FloatPoint point, uint32_t flags) {
    // A missing item, or one whose size does not fit, ends the call before a block is made. The 40
    // is 8 of head, 8 of color, 8 of rotation, 12 of point and 4 of end item.
    int32_t size = CallerItemSize(item, 32);
    if (!size) return 0;
    BlockWriter w(g, size + 40, 0x8AC + flags, FourCC("pict"));
    if (!w) return 0;
    w.LineColor();
    w.Rotate();
    w.PointItem(kItemSymRefPt, point);
    w.Bytes(item, size);
    w.End();
    return 0;
}

uint32_t ObjNewStreamPict(GraphicRecord* g, const FloatRect& frame, uint32_t extension, uint32_t flags) {
    BlockWriter w(g, 60, 0x8AC + flags, FourCC("pict"));
    if (!w) return 0;
    w.LineColor();
    w.Rotate();
    w.Head(0x8AC, 32);
    w.Frame(frame);
    // These three words lie where a PictItem has its type, a zero and the index of its extension
    // data, so both ways of writing give the same layout.
    w.Word(kExtStream);
    w.Word(0);
    w.Word(extension);
    w.End();
    return 0;
}

// The text item: the head with its size set, its fields stored one by one as the style items' are, then the text
// padded with zero bytes.
[[gnu::always_inline]] static inline void WriteTextItem(BlockWriter& w, const TextItemHead& head, int16_t length,
                                                        const void* text, int32_t itemSize) {
    uint8_t* item = w.p;
    ItemWriteHead(item, head.code, uint16_t(itemSize));
    StoreF32(item + offsetof(TextItemHead, frame.x), head.frame.x);
    StoreF32(item + offsetof(TextItemHead, frame.y), head.frame.y);
    StoreF32(item + offsetof(TextItemHead, frame.w), head.frame.w);
    StoreF32(item + offsetof(TextItemHead, frame.h), head.frame.h);
    StoreU16(item + offsetof(TextItemHead, fieldCode), head.fieldCode);
    StoreI16(item + offsetof(TextItemHead, length), length);
    // The last word of the text's room zeroed first, then the text over it: the padding is the zero bytes left.
    uint8_t* chars = item + sizeof(TextItemHead);
    // Five characters get 8 bytes of room: bytes 4 to 7 are zeroed, then the text covers 0 to 4
    // and leaves three zeros. The test matters for an empty text, where the last word would be the
    // end of the item head.
    if (itemSize > int32_t(sizeof(TextItemHead))) StoreU32(item + itemSize - 4, 0);
    if (length > 0) std::memcpy(chars, text, size_t(length));
    w.p = item + itemSize;
}

static int32_t TextLength(const TextItemHead& head, const void* text) {
    // A null text or a negative length counts as empty. The upper bound leaves room for the
    // 24-byte head and up to three bytes of padding within a 16-bit item size.
    return text ? std::clamp<int32_t>(head.length, 0, kMaxItemSize - 24 - 3) : 0;
}

uint32_t ObjNewText(GraphicRecord* g, const TextItemHead& head, const void* text, uint32_t tag, uint32_t flags) {
    auto length = int16_t(TextLength(head, text));
    // Five characters give an item of 32 bytes and a block of 72.
    int32_t itemSize = 24 + RoundUp4(length);
    BlockWriter w(g, 40 + itemSize, head.code + flags, tag, BlockWriter::InRun{});
    if (!w) return 0;
    w.TextStyle();
    w.Rotate();
    WriteTextItem(w, head, length, text, itemSize);
    w.End();
    return 0;
}

uint32_t ObjNewMemo(GraphicRecord* g, const TextItemHead& head, const void* text, uint32_t flags) {
    TextItemHead h = head;
    // Only the code is replaced; the frame and field code stay the caller's, and WriteTextItem
    // sets size and length.
    h.code = kKindMemo;
    auto length = int16_t(TextLength(head, text));
    int32_t itemSize = 24 + RoundUp4(length);
    BlockWriter w(g, 40 + itemSize, kKindMemo + flags, FourCC("memo"));
    if (!w) return 0;
    w.FillColor();
    w.TextStyle();
    WriteTextItem(w, h, length, text, itemSize);
    w.End();
    return 0;
}

uint32_t ObjNewList(GraphicRecord* g, const uint8_t* head48, const uint32_t* rows, uint32_t flags) {
    if (!head48) return 0;
    // The row count comes from the caller's head and decides how much is read from rows, so it is
    // checked before anything is made. At most 16371 rows fit into one item.
    int32_t rowCount = LoadI32(head48 + 40);
    if (rowCount < 0 || 48 + 4 * int64_t(rowCount) > kMaxItemSize) return 0;
    int32_t itemSize = 48 + 4 * rowCount;
    BlockWriter w(g, 36 + itemSize, kKindList + flags, FourCC("list"));
    if (!w) return 0;
    w.LineSize();
    w.LineColor();
    w.Rotate();
    uint8_t* item = w.p;
    w.Bytes(head48, 48);
    // Must follow the copy of the 48 bytes, whose first four are the caller's code and size and
    // are overwritten here.
    ItemWriteHead(item, kKindList, uint16_t(itemSize));
    w.Bytes(rows, 4 * rowCount);
    w.End();
    // The offset just behind the new block, not that of the block itself.
    return w.offset + uint32_t(36 + itemSize);
}

uint32_t ObjNewLogo(GraphicRecord* g, const uint8_t* item32, uint32_t flags) {
    if (!item32) return 0;
    BlockWriter w(g, 44, kKindLogo + flags, FourCC("logo"));
    if (!w) return 0;
    uint8_t* item = w.p;
    w.Bytes(item32, 32);
    // Replaces the caller's code and size after the copy; the other 28 bytes stay as given.
    ItemWriteHead(item, kKindLogo, 32);
    w.End();
    return 0;
}

uint32_t ObjNewSymbolBegin(GraphicRecord* g, const FloatRect& frame, float rotation, uint32_t flags) {
    BlockWriter w(g, 40, kKindBegSymbol + flags, FourCC("sBeg"));
    if (!w) return w.offset;
    // Takes the rotation given, where the shape constructors take the pen's.
    w.RotateBy(rotation);
    w.Head(kKindBegSymbol, 20);
    w.Frame(frame);
    w.End();
    return w.offset;
}

uint32_t ObjNewSymbolEnd(GraphicRecord* g) {
    BlockWriter w(g, 16, kKindSymbolEnd, FourCC("sEnd"));
    if (!w) return 0;
    w.Head(kItemSymbolEnd, 4);
    w.End();
    return 0;
}

uint32_t ObjNewSymb(GraphicRecord* g, const uint8_t* item, FloatPoint reference) {
    int32_t size = CallerItemSize(item, 36);
    if (!size) return 0;
    // The block's kind is fixed here, while the item keeps the code the caller gave it; the two
    // are not compared.
    BlockWriter w(g, size + 40, 0x8B1, FourCC("symb"));
    if (!w) return 0;
    w.LineColor();
    w.Rotate();
    w.PointItem(kItemSymRefPt, reference);
    w.Bytes(item, size);
    w.End();
    return 0;
}

uint32_t ObjNewWork(GraphicRecord* g, const uint8_t* item, FloatPoint reference) {
    int32_t size = CallerItemSize(item, 52);
    if (!size) return 0;
    // The text style item accounts for the 20 bytes beyond the 40 that ObjNewSymb adds.
    BlockWriter w(g, size + 60, 0x8B2, FourCC("work"));
    if (!w) return 0;
    w.TextStyle();
    w.LineColor();
    w.Rotate();
    w.PointItem(kItemSymRefPt, reference);
    w.Bytes(item, size);
    w.End();
    return 0;
}

uint32_t ObjNewComponent(GraphicRecord* g, const uint8_t* item, uint32_t flags) {
    int32_t size = CallerItemSize(item, 4);
    if (!size) return 0;
    // The kind of the block is the item's own code, so one constructor serves different component
    // items.
    BlockWriter w(g, size + 20, LoadU16(item) + flags, FourCC("sCom"));
    if (!w) return 0;
    w.FillColor();
    w.Bytes(item, size);
    w.End();
    return 0;
}

// The label head with its size set, then the string padded with zero bytes.
static void WriteFieldItem(BlockWriter& w, FieldItemHead head, const ShortString& s) {
    int32_t padded = PaddedStringSize(s);
    // head is a copy by value, so the caller's size stays as it was. "ABCD" takes 8 bytes after
    // the 28 of the head: the length byte, four characters and three zeros.
    head.size = uint16_t(28 + padded);
    w.Bytes(&head, 28);
    w.Bytes(&s.length, 1);
    w.Bytes(s.text, s.length);
    w.Bytes(nullptr, padded - 1 - s.length);
}

uint32_t ObjNewField(GraphicRecord* g, const FieldItemHead& head, const ShortString& s, uint32_t tag, uint32_t flags) {
    BlockWriter w(g, 68 + PaddedStringSize(s), head.code + flags, tag);
    if (!w) return 0;
    w.TextStyle();
    w.Rotate();
    WriteFieldItem(w, head, s);
    w.End();
    return 0;
}

uint32_t ObjNewAns(GraphicRecord* g, const FieldItemHead& head, FloatPoint point, const ShortString& s,
                   uint32_t flags) {
    // The reference point's 12 bytes raise the 68 of ObjNewField to 80.
    BlockWriter w(g, 80 + PaddedStringSize(s), kKindAns + flags, FourCC("sAns"));
    if (!w) return 0;
    w.TextStyle();
    w.Rotate();
    w.PointItem(kItemAnsRefPt, point);
    FieldItemHead h = head;
    h.code = kKindAns;
    WriteFieldItem(w, h, s);
    w.End();
    return 0;
}

uint32_t ObjNewAnsPoint(GraphicRecord* g, FloatPoint point, uint32_t flags) {
    BlockWriter w(g, 24, kKindAns + flags, FourCC("sPnt"));
    if (!w) return 0;
    w.PointItem(kItemAnsPnt, point);
    w.End();
    return 0;
}

// Extending the object made last

// The last object's block when it ends the stream (the only place a block can grow in place), with its end item.
static uint32_t LastBlockAtEnd(GraphicRecord* g) {
    // Returns 0 when there is no such block, and the functions below then change nothing. A block
    // needs at least 12 bytes, its head and its end item.
    uint32_t offset = ObjIndexLastOffset(g);
    uint8_t* block = ObjGetBlock(g, offset);
    if (!block) return 0;
    uint32_t size = LoadU32(block);
    if (size < 12 || offset + size != DataLength(g->stream) || LoadU16(block + size - 4) != kItemEnd) return 0;
    return offset;
}

// Replaces the end item of the last block by n bytes (zeros when none) and a new end item; the block grows by n.
static uint8_t* AppendInPlaceOfEnd(GraphicRecord* g, uint32_t offset, const void* bytes, int32_t n) {
    // Growing can move the stream, so addresses taken before it are void and the block is found
    // again by its offset. For the same reason bytes must not point into the stream.
    StreamGrow(g, n);
    uint8_t* block = ObjGetBlock(g, offset) ? DataBytes(g->stream) + offset : nullptr;
    uint32_t size = LoadU32(block);
    // The size still is the old one here. A block of 48 that grows by 24 gets its new bytes at 44
    // and its end item at 68, and ends with size 72.
    uint8_t* at = block + size - 4;
    ItemWriteBytes(at, bytes, n);
    ItemWriteEnd(at + n);
    StoreU32(block, size + uint32_t(n));
    return at;
}

// Lengthens the first main item by writing the new points at the end of the block, so that item
// must be the last before the end item. Too many points for the item's 16-bit size leave the
// object unchanged.
void ObjAddPoints(GraphicRecord* g, const FloatPoint* pts, int32_t n) {
    uint32_t offset = LastBlockAtEnd(g);
    uint32_t main = offset ? ObjFirstMainItemOffset(g, offset) : 0;
    if (!main || n < 1 || LoadU16(DataBytes(g->stream) + main + 2) + 8 * int64_t(n) > kMaxItemSize) return;
    AppendInPlaceOfEnd(g, offset, pts, 8 * n);
    // Looked up again because the append may have moved the stream. Three points raise an item of
    // 28 bytes to 52.
    uint8_t* item = DataBytes(g->stream) + main;
    StoreU16(item + 2, uint16_t(LoadU16(item + 2) + 8 * n));
}

void ObjRemoveLastPoints(GraphicRecord* g, int32_t n, uint32_t flags) {
    uint32_t offset = LastBlockAtEnd(g);
    // Checked before anything is changed, as is the size of the items below, so a refused call
    // leaves the object whole.
    if (!offset || n < 1) return;
    int32_t cut = 8 * n;
    // Every main item must keep its head.
    for (uint8_t* item = ObjItemFirst(g, offset); item; item = ObjItemNext(g, offset, item))
        if (ItemIsMain(LoadU16(item)) && LoadU16(item + 2) < 4 + cut) return;
    for (uint8_t* item = ObjItemFirst(g, offset); item; item = ObjItemNext(g, offset, item)) {
        if (!ItemIsMain(LoadU16(item))) continue;
        StoreU16(item, uint16_t(LoadU16(item) | flags));
        StoreU16(item + 2, uint16_t(LoadU16(item + 2) - cut));
    }
    uint8_t* block = DataBytes(g->stream) + offset;
    StoreU32(block, LoadU32(block) - uint32_t(cut));
    StreamShrink(g, cut);
    // The old end item went with the bytes cut off, so a new one is written over the last four
    // that remain. Removing one point from a block of 72 leaves 64, with the end item at 60.
    ItemWriteEnd(DataBytes(g->stream) + DataLength(g->stream) - 4);
}

void ObjAddColumn(GraphicRecord* g, const uint8_t* head48, const void* title) {
    uint32_t offset = LastBlockAtEnd(g);
    if (!offset || !head48) return;
    // The title length is in bytes 46 and 47 of the head and is limited to 0 to 255; without a
    // title it is 0.
    int32_t length = std::clamp<int32_t>(LoadI16(head48 + 46), 0, 255);
    if (!title) length = 0;
    int32_t size = 48 + RoundUp4(length);
    // Filled with zeros, which become the padding behind the title: 5 characters make an item of
    // 48 + 8 = 56 bytes.
    std::vector<uint8_t> item(size_t(size), 0);
    std::memcpy(item.data(), head48, 48);
    // Code, size and the limited length replace what the 48 copied bytes held, so these lines must
    // come after the copy.
    ItemWriteHead(item.data(), kItemColumn, uint16_t(size));
    StoreI16(item.data() + 46, int16_t(length));
    ItemWriteBytes(item.data() + 48, title, length);
    AppendInPlaceOfEnd(g, offset, item.data(), size);
}

void ObjAddItem(GraphicRecord* g, const uint8_t* item) {
    uint32_t offset = LastBlockAtEnd(g);
    int32_t size = CallerItemSize(item, 4);
    if (!offset || !size) return;
    std::vector<uint8_t> copy(item, item + size); // the item may lie in the stream, which is about to move
    AppendInPlaceOfEnd(g, offset, copy.data(), size);
}

// Path segments

static FloatPoint Mid(FloatPoint a, FloatPoint b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// A straight line as a cubic segment: both control points lie on the end point. The start is not
// needed because the path already ends there.
void PathAddLineCubic(GraphicRecord* g, FloatPoint, FloatPoint p1) {
    const FloatPoint pts[3] = {p1, p1, p1};
    ObjAddPoints(g, pts, 3);
}

void PathAddLineCubicMid(GraphicRecord* g, FloatPoint p0, FloatPoint p1) {
    // Both control points lie in the middle of the line, so the segment stays straight but, unlike
    // with PathAddLineCubic, is the same from either end.
    FloatPoint m = Mid(p0, p1);
    const FloatPoint pts[3] = {m, m, p1};
    ObjAddPoints(g, pts, 3);
}

void PathAddQuadAsCubic(GraphicRecord* g, FloatPoint p0, FloatPoint c, FloatPoint p1) {
    // Each control point lies halfway between c and the end beside it: (0,0), (4,8), (8,0) gives
    // (2,4) and (6,4).
    const FloatPoint pts[3] = {Mid(p0, c), Mid(c, p1), p1};
    ObjAddPoints(g, pts, 3);
}

// A quadratic path holds pairs of control and end point: a move appends one degenerate segment, two points, so that
// the pairs after it stay aligned.
void PathAddLineQuadEnd(GraphicRecord* g, FloatPoint, FloatPoint p1) {
    const FloatPoint pts[2] = {p1, p1};
    ObjAddPoints(g, pts, 2);
}

void PathAddLineQuad(GraphicRecord* g, FloatPoint p0, FloatPoint p1) {
    // A control point in the middle keeps the segment straight and evenly paced from p0 to p1.
    const FloatPoint pts[2] = {Mid(p0, p1), p1};
    ObjAddPoints(g, pts, 2);
}

void PathAddCubicAsQuads(GraphicRecord* g, FloatPoint p0, FloatPoint c1, FloatPoint c2, FloatPoint p3) {
    // Splits the cubic at its middle into two quadratics, two pairs of points. The join is the
    // cubic's own midpoint and also the mean of the two control points, so the halves meet without
    // a corner. One coordinate running 0, 4, 8, 12 gives 3, 6, 9, 12.
    const FloatPoint pts[4] = {
        {(p0.x + 3 * c1.x) / 4, (p0.y + 3 * c1.y) / 4},
        {(p0.x + 3 * (c1.x + c2.x) + p3.x) / 8, (p0.y + 3 * (c1.y + c2.y) + p3.y) / 8},
        {(3 * c2.x + p3.x) / 4, (3 * c2.y + p3.y) / 4},
        p3,
    };
    ObjAddPoints(g, pts, 4);
}

// Composite constructors

void ObjNewParallelLines(GraphicRecord* g, float (&line)[4], uint32_t flags, int32_t count, uint32_t mode,
                         uint32_t modifiers) {
    if (!g) return;
    bool control = modifiers & kKeyControl;
    // Shift matters only together with control, where it reverses the step along the second axis.
    float sign = (modifiers & kKeyShift) ? -1.0f : 1.0f;
    for (int32_t k = 0; k < count; ++k) {
        ObjNewLine(g, line[0], line[1], line[2], line[3], flags);
        // Bit 4 of mode steps the lines along y, otherwise along x. With a delta of (5, 10), bit
        // 4, control and shift, each line lies 10 further in y and 5 back in x. line is the
        // caller's array and ends one step beyond the last line drawn.
        if (mode & 4) {
            line[1] += g->lineDelta.y;
            line[3] += g->lineDelta.y;
            if (control) {
                line[0] += sign * g->lineDelta.x;
                line[2] += sign * g->lineDelta.x;
            }
        } else {
            line[0] += g->lineDelta.x;
            line[2] += g->lineDelta.x;
            if (control) {
                line[1] += sign * g->lineDelta.y;
                line[3] += sign * g->lineDelta.y;
            }
        }
    }
}

void ObjNewTextAtCenter(GraphicRecord* g, const void* text, int32_t length) {
    if (!g) return;
    FloatPoint p{};
    GraphicGetInsertPoint(g, p);
    // The limit keeps the length within the signed 16-bit field of the item head.
    int32_t n = text ? std::clamp<int32_t>(length, 0, 32000) : 0;
    // The frame is 256 wide with its middle on the insert point, and one text size high. The item
    // size is left 0, since ObjNewText works it out from the length.
    TextItemHead head{kKindText, 0, {p.x - 128, p.y, 256, Pen.textSize}, 0, int16_t(n)};
    ObjNewText(g, head, text, FourCC("text"), kStatusSelected);
}

int32_t ObjNewPlacedImage(GraphicRecord* g, const DataBuffer* image, uint32_t type) {
    // The data must be stored first, since the picture item refers to it by this index; below 1 it
    // was not stored and no object is made.
    int32_t index = GraphicExtAddData(g, image, type);
    if (index < 1) return 0;
    // ObjNewPict writes the pen's rotation, so it is cleared for an upright picture. The pen keeps
    // this 0 afterwards.
    Pen.rotation = 0;
    FloatPoint p{};
    GraphicGetInsertPoint(g, p);
    FloatRect size;
    GraphicExtPictureSize(size, g, index);
    // Centers the picture on the insert point: at (100, 100) a picture of 40 by 20 gets its origin
    // at (80, 90).
    PictItem item{0x8AC, 32, {p.x - size.w / 2, p.y - size.h / 2, size.w, size.h}, type, 0, uint32_t(index)};
    ObjNewPict(g, item, kStatusSelected);
    return 1;
}

uint32_t ObjNewPdfPicture(GraphicRecord* g, float x, float y, float w, float h, const DataBuffer* pdf) {
    int32_t index = GraphicExtAddData(g, pdf, kExtPdf);
    if (index < 1) return 0;
    // Clears the pen's rotation for good, as in ObjNewPlacedImage; here the frame is the caller's
    // and the picture's own size is not asked for.
    Pen.rotation = 0;
    PictItem item{0x8AC, 32, {x, y, w, h}, kExtPdf, 0, uint32_t(index)};
    return ObjNewPict(g, item, kStatusSelected);
}
