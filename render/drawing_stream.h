// Drawing streams: self-contained vector drawings in one byte buffer (a 32-byte header, then items ending with the
// end item), the builder that appends to them with the global pen as its attribute cache, and the utilities that
// bound, transform and read their headers. Every reader is bounded by the bytes it is given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/data_buffer.h"
#include "core/geometry_types.h"
#include "core/object_items.h"
#include "core/short_string.h"
#include "core/status.h"

struct StreamHeader {
    uint32_t length; // byte length of the whole stream; 32 while it is built
    uint32_t stream; // identity of the drawing (symbol id, importer's running number)
    uint32_t kind;   // kind word (SymKind of a symbol)
    uint32_t secs;   // stamp
    FloatRect frame; // bounds of the drawing
};
static_assert(sizeof(StreamHeader) == 32);
constexpr int32_t kStreamHeaderSize = 32;

// Item codes: attributes below 0x80, shapes with 0x80 in the low byte (flags in the high byte).
enum StreamItemCode : uint16_t {
    kStmName = 4,
    kStmEnd = 15,
    kStmScale = 18,
    kStmRotate = 19,
    kStmRadius = 22,
    kStmLineType = 33,
    kStmLineSize = 34,
    kStmLineColor = 36,
    kStmFillStyle = 49,
    kStmFillColor = 52,
    kStmTextFont = 65,
    kStmTextSize = 66,
    kStmTextView = 67,
    kStmTextColor = 68,
    kStmOrigin = 0x90,
    kStmPoint = 0x91,
    kStmLine = 0x92,
    kStmCurve = 0x93,
    kStmRect = 0x94,
    kStmRRect = 0x95,
    kStmOval = 0x96,
    kStmArc = 0x97,
    kStmPoly = 0x98,
    kStmPath = 0x99,
    kStmPict = 0x9C,
    kStmComp = 0x9D,
    kStmText = 0x9E,
};
constexpr uint16_t kStmCircle = 0x200;  // Oval, Arc: w equals h
constexpr uint16_t kStmClosed = 0x400;  // Poly, paths: closed
constexpr uint16_t kStmCubic = 0x100;   // paths: cubic segments
constexpr uint16_t kStmHasData = 0x800; // a data block follows the item (Pict)
constexpr uint16_t kStmPictCode = 0x89C;

// What each stream item holds, in the layout of the object items (name, code, fixed or minimum size, frame,
// points); codes by their low byte for shapes, whole for attributes. None for codes no reader knows.
const ItemKindInfo* StreamItemKindOf(uint16_t code);
// True when the item is long enough for its kind's fields; a text item must also hold the text its length byte
// claims. Readers skip items that do not fit.
bool StreamItemFits(const uint8_t* item);
// The data block that follows a Pict item: only an item with the has-data flag has one.
struct StreamPictData {
    const uint8_t* bytes; // none when the item carries no data
    size_t length;        // in bytes
};
StreamPictData StreamItemPictData(const uint8_t* item);
// The line of text of a Text item, cut to the item.
ShortString StreamItemText(const uint8_t* item);

// Building. The builder keeps no state: the global pen is its attribute cache, so one stream is built at a time and
// building overwrites the pen. StreamCreate returns none when no buffer can be made.
DataBuffer* StreamCreate(float x, float y, float w, float h, uint32_t stream, uint32_t secs, uint32_t kind);
// The zero state of a stream's attributes, with line, fill and text colour set to the given colour.
void StreamResetPen(uint32_t defaultColor);
void StreamAddName(DataBuffer* s, const ShortString& name);
void StreamAddOrigin(DataBuffer* s, float x, float y);
void StreamAddScale(DataBuffer* s, float scale);
void StreamAddRadius(DataBuffer* s, float radius);
void StreamSetRotate(DataBuffer* s, float degrees);
void StreamSetLineType(DataBuffer* s, uint16_t dash, uint16_t caps);
void StreamSetLineSize(DataBuffer* s, float width);
void StreamSetLineColor(DataBuffer* s, uint32_t color);
void StreamSetFillStyle(DataBuffer* s, uint16_t kind, uint16_t wide);
void StreamSetFillColor(DataBuffer* s, uint32_t color);
void StreamSetTextFont(DataBuffer* s, int32_t font, int32_t face);
void StreamSetTextSize(DataBuffer* s, float size);
void StreamSetTextView(DataBuffer* s, uint16_t justification);
void StreamSetTextColor(DataBuffer* s, uint32_t color);
void StreamAddPoint(DataBuffer* s, FloatPoint p);
void StreamAddLine(DataBuffer* s, FloatPoint p1, FloatPoint p2);
void StreamAddCurve(DataBuffer* s, FloatPoint p0, FloatPoint p1, FloatPoint p2);
void StreamAddRect(DataBuffer* s, float x, float y, float w, float h);
void StreamAddRRect(DataBuffer* s, float x, float y, float w, float h, float radius);
void StreamAddOval(DataBuffer* s, float x, float y, float w, float h);
void StreamAddArc(DataBuffer* s, float x, float y, float w, float h, float start, float sweep);
// Poly (0x98, 0x498) and paths (0x99, 0x199, with 0x400 when closed).
void StreamAddPoints(DataBuffer* s, const FloatPoint* points, int32_t n, uint16_t code);
void StreamAddImage(DataBuffer* s, float x, float y, float w, float h, const void* data, int32_t length);
void StreamAddComp(DataBuffer* s, float x, float y, float w, float h, uint32_t kind, uint32_t extra);
void StreamAddText(DataBuffer* s, float x, float y, float w, float h, const ShortString& text);
// Appends the source's items without its header and its end item; nothing when the source is not a sound stream.
void StreamAppendItems(DataBuffer* target, const DataBuffer* source);
inline constexpr auto& StreamAppendStream = StreamAppendItems;
void StreamAddMark(DataBuffer* s, uint16_t code);
void StreamSetLength(DataBuffer* s);

// Checking and walking. StreamCheck accepts a stream whose header fits, whose length word lies within the bytes
// given and whose items (and Pict data blocks) lie inside that length up to an end item. The walkers never read
// past the limit: the next item's offset, or 0 at the end item or at an item that does not fit.
[[nodiscard]] OSStatusCode StreamCheck(const uint8_t* bytes, size_t size);
// The number of bytes the walk may read: the length word when it is sound, else the bytes given.
size_t StreamLimit(const uint8_t* bytes, size_t size);
// Bytes the item at offset takes, its data block included; 0 when it does not fit below the limit.
size_t StreamItemSpan(const uint8_t* bytes, size_t limit, size_t offset);
size_t StreamNextOffset(const uint8_t* bytes, size_t limit, size_t offset);

// Utilities.
void StreamUpdateBounds(DataBuffer* s, bool countOrigin);
void StreamSetBounds(DataBuffer* s, float l, float t, float r, float b);
// Maps the items in place; the header's frame stays. Returns a status: damaged items stop the walk where they start.
[[nodiscard]] OSStatusCode StreamTransform(DataBuffer* s, const AffineMatrix& m, float rotation, float radiusFactor,
                                           float textFactor, uint32_t defaultColor);
FloatRect StreamGetBounds(const DataBuffer* s);
// The name item right after the header, cut to 63 bytes; empty when there is none.
ShortString StreamGetName(const DataBuffer* s);
// The name of a name item of `available` bytes.
ShortString StreamItemName(const uint8_t* item, size_t available);
FloatPoint StreamGetOrigin(const DataBuffer* s);
float StreamGetScale(const DataBuffer* s);
// The first scale item from the item at offset; 0 when none comes before the end item or the first Pict item.
float StreamItemScale(const uint8_t* bytes, size_t size, size_t offset);
