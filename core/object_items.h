// Object items: one table that says what every kind of item of an object block holds (name, block tag, code, fixed
// or minimum size, frame, points), the records of the fixed items, and size-checked access to item payloads. Every
// reader of item bytes goes through these, so that no item is ever read beyond the size its head gives.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/data_buffer.h"
#include "core/geometry_types.h"
#include "core/object_store.h"
#include "core/short_string.h"

// ---- The table of item kinds

// How the points of an item are laid out after its head.
constexpr int8_t kItemNoPoints = 0;
constexpr int8_t kItemPointList = -1; // as many points {x, y} as the item's size holds

struct ItemKindInfo {
    std::string_view name; // name as the diagnostics dump prints it
    uint32_t tag;          // block tag of an object made of this item; 0 for attribute and mark items
    uint16_t code;         // attribute code, or the low byte of a main item code
    uint16_t size;         // bytes the item takes, head included: exactly this when fixed, else at least this
    bool fixed;            // the size is exact (a longer item carries nothing this program reads)
    bool hasRect;          // a frame {x, y, w, h} at +4
    int8_t points;         // points {x, y} from +4: a fixed count, kItemPointList or kItemNoPoints
};

// Main items: the kind of an object is the low byte of its first main item's code.
inline constexpr ItemKindInfo kMainItemKinds[] = {
    {"begGroup", FourCC("gBeg"), kKindBegGroup, 20, true, true, kItemNoPoints},
    {"begSymbol", FourCC("sBeg"), kKindBegSymbol, 20, true, true, kItemNoPoints},
    {"objPnt", FourCC("pnt "), kKindPnt, 12, true, false, 1},
    {"objLine", FourCC("line"), kKindLine, 20, false, false, 2}, // a dimension line adds 16 bytes
    {"objCrve", FourCC("curv"), kKindCrve, 28, true, false, 3},
    {"objRect", FourCC("rect"), kKindRect, 20, true, true, kItemNoPoints},
    {"objRRct", FourCC("rrct"), kKindRRct, 24, true, true, kItemNoPoints},
    {"objOval", FourCC("oval"), kKindOval, 20, true, true, kItemNoPoints},
    {"objArc", FourCC("arc "), kKindArc, 28, false, true, kItemNoPoints}, // a dimension arc adds 8 bytes
    {"objPoly", FourCC("poly"), kKindPoly, 4, false, false, kItemPointList},
    {"objPath", FourCC("path"), kKindPath, 4, false, false, kItemPointList},
    {"objFree", FourCC("poly"), kKindFree, 4, false, false, kItemPointList},
    {"objForm", FourCC("form"), kKindForm, 24, true, true, kItemNoPoints},
    {"objPict", FourCC("pict"), kKindPict, 32, true, true, kItemNoPoints},
    {"objText", FourCC("text"), kKindText, 24, false, true, kItemNoPoints}, // then the text
    {"objSymb", FourCC("symb"), kKindSymb, 36, false, true, kItemNoPoints}, // 100 with the article type key
    {"objWork", FourCC("work"), kKindWork, 116, true, true, kItemNoPoints},
    {"objList", FourCC("list"), kKindList, 48, false, true, kItemNoPoints}, // then one word per row
    {"objFeld", FourCC("feld"), kKindFeld, 24, false, true, kItemNoPoints},
    {"objMemo", FourCC("memo"), kKindMemo, 24, false, true, kItemNoPoints},
    {"objLogo", FourCC("logo"), kKindLogo, 32, true, true, kItemNoPoints},
    {"symFeld", FourCC("sKen"), 0xC1, 28, false, true, kItemNoPoints}, // label fields: then a short string
    {"symFeld", FourCC("sAnl"), 0xC2, 28, false, true, kItemNoPoints},
    {"symFeld", FourCC("sOrt"), 0xC3, 28, false, true, kItemNoPoints},
    {"symFeld", FourCC("sLge"), 0xC4, 28, false, true, kItemNoPoints},
    {"symFeld", FourCC("sAns"), kKindAns, 28, false, true, kItemNoPoints},
    {"symFeld", FourCC("sQue"), 0xC6, 28, false, true, kItemNoPoints},
    {"symFeld", FourCC("sTyp"), 0xC7, 28, false, true, kItemNoPoints},
    {"symFeld", FourCC("sBez"), 0xC8, 28, false, true, kItemNoPoints},
    {"symFeld", FourCC("sTx1"), 0xC9, 28, false, true, kItemNoPoints},
    {"symFeld", FourCC("sTx2"), 0xCA, 28, false, true, kItemNoPoints},
    {"symFeld", FourCC("sTx3"), 0xCB, 28, false, true, kItemNoPoints},
    {"symFeld", FourCC("sTx4"), 0xCC, 28, false, true, kItemNoPoints},
    {"symFeld", FourCC("sBem"), 0xCD, 28, false, true, kItemNoPoints},
    {"symFeld", FourCC("qPin"), 0xCE, 28, false, true, kItemNoPoints},
    {"symFeld", FourCC("qBez"), 0xCF, 28, false, true, kItemNoPoints},
    {"Rail", FourCC("sCom"), kKindRail, 20, false, true, kItemNoPoints}, // 116 inside a rail object
    {"Cond", FourCC("sCom"), kKindCond, 20, false, true, kItemNoPoints},
};

// Attribute and mark items, by their whole code.
inline constexpr ItemKindInfo kAttributeItemKinds[] = {
    {"end", 0, kItemEnd, 4, true, false, kItemNoPoints},
    {"rotate", 0, kItemRotate, 8, true, false, kItemNoPoints},
    {"radius", 0, kItemRadius, 8, true, false, kItemNoPoints},
    {"lineStyle", 0, kItemLineStyle, 16, true, false, kItemNoPoints},
    {"lineKind", 0, kItemLineKind, 8, true, false, kItemNoPoints},
    {"lineSize", 0, kItemLineSize, 8, true, false, kItemNoPoints},
    {"lineColor", 0, kItemLineColor, 8, true, false, kItemNoPoints},
    {"lineArrow", 0, kItemLineArrow, 8, true, false, kItemNoPoints},
    {"fillStyle", 0, kItemFillStyle, 12, true, false, kItemNoPoints},
    {"fillKind", 0, kItemFillKind, 8, true, false, kItemNoPoints},
    {"fillColor", 0, kItemFillColor, 8, true, false, kItemNoPoints},
    {"textStyle", 0, kItemTextStyle, 20, true, false, kItemNoPoints},
    {"textFont", 0, kItemTextFont, 8, true, false, kItemNoPoints},
    {"textSize", 0, kItemTextSize, 8, true, false, kItemNoPoints},
    {"textView", 0, kItemTextView, 8, true, false, kItemNoPoints},
    {"textColor", 0, kItemTextColor, 8, true, false, kItemNoPoints},
    {"SymRef pt", 0, kItemSymRefPt, 12, true, false, 1},
    {"AnsRef pt", 0, kItemAnsRefPt, 12, true, false, 1},
    {"objColn", 0, kItemColumn, 48, false, false, kItemNoPoints}, // then the title
    {"symbolEnd", 0, kItemSymbolEnd, 4, true, false, kItemNoPoints},
    {"groupEnd", 0, kItemGroupEnd, 4, true, false, kItemNoPoints},
    {"AnsPnt pt", 0, kItemAnsPnt, 12, true, false, 1},
};

namespace object_items_detail {
// Position of each main kind in kMainItemKinds by the low byte of its code, -1 where there is none.
constexpr std::array<int8_t, 256> MainIndex() {
    std::array<int8_t, 256> index{};
    index.fill(-1);
    for (size_t k = 0; k < std::size(kMainItemKinds); ++k)
        index[kMainItemKinds[k].code] = int8_t(k);
    return index;
}
inline constexpr std::array<int8_t, 256> kMainIndex = MainIndex();
} // namespace object_items_detail

// The entry of an item code: main items by their low byte, the rest by the whole code; none for unknown codes.
constexpr const ItemKindInfo* ItemKindOf(uint16_t code) {
    if (code & kMainItemBit) {
        int8_t k = object_items_detail::kMainIndex[code & 0xFF];
        return k < 0 ? nullptr : &kMainItemKinds[k];
    }
    for (const ItemKindInfo& k : kAttributeItemKinds)
        if (k.code == code) return &k;
    return nullptr;
}

// The smallest size an item of that code may have to hold its fields; 4 (the head) for unknown codes.
constexpr size_t ItemMinSize(uint16_t code) {
    const ItemKindInfo* k = ItemKindOf(code);
    return k ? k->size : 4;
}

// ---- Records of the items with fixed fields (offsets from the item start)

struct PointItem { // objPnt, SymRef pt, AnsRef pt, AnsPnt pt
    ObjectItemHead head;
    FloatPoint point;
};
static_assert(sizeof(PointItem) == 12);

struct LineItem { // objLine
    ObjectItemHead head;
    FloatPoint p1; // start
    FloatPoint p2; // end
};
static_assert(sizeof(LineItem) == 20);

struct CurveItem { // objCrve
    ObjectItemHead head;
    FloatPoint p[3]; // start, control, end
};
static_assert(sizeof(CurveItem) == 28);

struct FrameItem { // group heads, objRect, objOval and the start of every item with a frame
    ObjectItemHead head;
    FloatRect frame;
};
static_assert(sizeof(FrameItem) == 20);

struct RRectItem { // objRRct
    ObjectItemHead head;
    FloatRect frame;
    float radius; // corner radius
};
static_assert(sizeof(RRectItem) == 24);

struct ArcItem { // objArc
    ObjectItemHead head;
    FloatRect frame; // frame of the ellipse
    float start;     // start angle in degrees
    float sweep;     // sweep in degrees
};
static_assert(sizeof(ArcItem) == 28);

struct FormItem { // objForm
    ObjectItemHead head;
    FloatRect frame;
    uint16_t corners; // corner count
    uint16_t depth;   // star depth in 1/256; 0 a regular polygon
};
static_assert(sizeof(FormItem) == 24);

struct PictItem {       // objPict
    uint16_t code;      // 0x8AC
    uint16_t size;      // 32
    FloatRect frame;    // the picture's frame
    uint32_t type;      // extension type
    uint32_t zero;      // 0
    uint32_t extension; // extension record index
};
static_assert(sizeof(PictItem) == 32);

struct TextItemHead {   // objText, objFeld, objMemo; the text follows
    uint16_t code;      // main item code (0xAE text, 0xB8 field, 0xB9 memo)
    uint16_t size;      // set by the constructor
    FloatRect frame;    // the text's frame
    uint16_t fieldCode; // FieldCode; memo: tail side in the low 4 bits
    int16_t length;     // text length in bytes
};
static_assert(sizeof(TextItemHead) == 24);

struct SymbItem { // objSymb; a main reference (kind with 0x800) adds the article type key
    ObjectItemHead head;
    FloatRect frame;
    uint32_t kind;      // SymKind
    int32_t symbol;     // symbol reference index
    uint32_t extension; // extension index of the symbol's drawing
    int32_t reference;  // main reference index
};
static_assert(sizeof(SymbItem) == 36);

struct SymbMainItem { // objSymb of a main reference
    SymbItem symb;
    uint8_t type[64]; // article type key, a short string
};
static_assert(sizeof(SymbMainItem) == 100);

struct WorkItem { // objWork; its Rail and Cond items follow in the block
    uint16_t code, size;
    FloatRect frame;  // mounting area
    uint32_t kind;    // the cabinet symbol's SymKind
    uint32_t sym;     // the cabinet symbol's reference
    uint32_t ext;     // extension index of the cabinet symbol's picture
    uint32_t unused;  // 0
    uint32_t ort;     // cabinet list shown
    uint32_t label;   // numbering mode
    float scale;      // document units per millimetre of article size
    float width;      // width
    char typeKey[64]; // article type key, a short string
};
static_assert(sizeof(WorkItem) == 116);

struct RailItem { // Rail and Cond, inside a 'work' or 'sCom' block
    uint16_t code, size;
    FloatRect rect;       // relative to the element's origin
    uint32_t unused;      // 0
    uint32_t color;       // fill colour
    int32_t first, count; // what the rail showed at the last drawing
    uint32_t ort;         // the cabinet list
    uint32_t type;        // rail mark word; the page file keeps the label mode in the low byte, the turn above it
    float module;         // width of one space in millimetres
    float height;         // rail height (the bar's width) in millimetres
    uint8_t rest[64];     // article type key, a short string
};
static_assert(sizeof(RailItem) == 116);

// Grid flags of a list table's kind word (its table kind is in bits 8 to 11).
constexpr uint32_t kListFrame = 0x1000;       // frame and the line under the title row
constexpr uint32_t kListColumnLines = 0x2000; // lines between the columns
constexpr uint32_t kListRowLines = 0x4000;    // lines between the rows
constexpr uint32_t kListCableMark = 0x8000;   // page-file word "kab": kept and written back, drawn nowhere

struct ListItemHead { // objList; one u32 row reference per row follows
    ObjectItemHead head;
    FloatRect frame;
    float header;    // height of the title row
    float height;    // height of a row
    uint32_t kind;   // table kind and grid flags
    uint16_t choice; // row source
    uint16_t number; // parameter of the row source
    int32_t first;   // entry shown in row 1
    int32_t rows;    // number of rows
    int16_t columns; // number of column items
    int16_t cell;    // cell being edited
};
static_assert(sizeof(ListItemHead) == 48);

struct ColumnItemHead { // objColn; the title follows
    ObjectItemHead head;
    float width;         // column width
    uint32_t column;     // column code
    uint16_t cellFont;   // cells
    uint16_t cellFace;   //
    float cellSize;      //
    uint16_t cellJust;   //
    uint16_t cellLines;  //
    uint32_t cellColor;  //
    uint16_t titleFont;  // title
    uint16_t titleFace;  //
    float titleSize;     //
    uint16_t titleJust;  //
    uint16_t titleLines; // lines of the title wrapped to the column width
    uint32_t titleColor; //
    uint16_t zero;       // 0
    int16_t titleLength; // title bytes
};
static_assert(sizeof(ColumnItemHead) == 48);

struct LogoItem { // objLogo
    ObjectItemHead head;
    FloatRect frame;
    uint32_t sign;  // logo number in the low 16 bits
    int32_t align;  // alignment
    uint32_t index; // the logo's drawing in the project's extension store
};
static_assert(sizeof(LogoItem) == 32);

struct FieldItemHead {  // symFeld 0xC1 to 0xCF; a short string follows
    uint16_t code;      // 0xC1 to 0xCF
    uint16_t size;      // set by the constructor
    FloatRect frame;    // the field's frame
    uint32_t argument;  // field argument
    uint32_t reference; // symbol reference (contact slot reference for 0xC6, 0xCE, 0xCF)
};
static_assert(sizeof(FieldItemHead) == 28);

// Attribute items.
struct ValueItem { // rotate, radius, lineSize, textSize (float); lineColor, fillColor, textColor (u32)
    ObjectItemHead head;
    uint32_t value;
};
static_assert(sizeof(ValueItem) == 8);

struct PairItem { // line kind {dash, caps}, lineArrow {fore, back}, fill kind {kind, wide}, text font, textView
    ObjectItemHead head;
    uint16_t first;
    uint16_t second;
};
static_assert(sizeof(PairItem) == 8);

struct LineStyleItem {
    ObjectItemHead head;
    uint16_t dash;  // line kind
    uint16_t caps;  // cap kind
    float width;    // line width
    uint32_t color; // line colour
};
static_assert(sizeof(LineStyleItem) == 16);

struct FillStyleItem {
    ObjectItemHead head;
    uint16_t kind;
    uint16_t wide;
    uint32_t color;
};
static_assert(sizeof(FillStyleItem) == 12);

struct TextStyleItem {
    ObjectItemHead head;
    int16_t font;
    int16_t face;
    float size;
    uint16_t justification;
    uint16_t lineSpacing; // 1/256 of the size; 256 single
    uint32_t color;
};
static_assert(sizeof(TextStyleItem) == 20);

// ---- Size-checked access. An item is read through its own size word: a field outside it reads as zero and is
// never written.

inline uint16_t ItemCode(const uint8_t* item) {
    return LoadU16(item);
}
inline size_t ItemSize(const uint8_t* item) {
    return LoadU16(item + 2);
}
// An item's head (its code, then its size) compared as the one word it is stored as.
[[gnu::always_inline]] inline bool ItemHeadIs(const uint8_t* item, uint16_t code, uint16_t size) {
    static_assert(std::endian::native == std::endian::little, "the code is the head's first half");
    return LoadU32(item) == (uint32_t(code) | uint32_t(size) << 16);
}
// Whether a block of `kind` (whose whole size lies in the stream) holds exactly the items the constructors write for a
// plain object of that kind, each at its place and closed by the end item: a line (line style, line), a rectangle or
// oval (line style, fill style, rotation, frame; an oval's main item carries its circle flag above the kind byte) or a
// text laid out as stored (text style, rotation, text). False for any other block or kind.
[[gnu::always_inline]] inline bool BlockIsPlain(const uint8_t* block, uint32_t kind) {
    uint32_t size = LoadU32(block);
    switch (kind) {
    case kKindLine:
        return size == 48 && ItemHeadIs(block + 8, kItemLineStyle, 16) && ItemHeadIs(block + 24, kKindLine, 20) &&
               ItemHeadIs(block + 44, kItemEnd, 4);
    case kKindRect:
    case kKindOval: {
        if (size != 68) return false;
        uint32_t main = LoadU32(block + 44);
        return ItemHeadIs(block + 8, kItemLineStyle, 16) && ItemHeadIs(block + 24, kItemFillStyle, 12) &&
               ItemHeadIs(block + 36, kItemRotate, 8) && (main & 0xFF) == kind && (main >> 16) == 20 &&
               ItemHeadIs(block + 64, kItemEnd, 4);
    }
    case kKindText: {
        if (size < 64) return false;
        uint32_t main = LoadU32(block + 36), itemSize = main >> 16;
        return ItemHeadIs(block + 8, kItemTextStyle, 20) && ItemHeadIs(block + 28, kItemRotate, 8) &&
               (main & 0xFF) == kKindText && itemSize == size - 40 && (itemSize & 3) == 0 &&
               ItemHeadIs(block + size - 4, kItemEnd, 4);
    }
    default:
        return false;
    }
}
// True when the item is long enough for every field its kind has.
inline bool ItemFits(const uint8_t* item) {
    return ItemSize(item) >= ItemMinSize(ItemCode(item));
}

// The record T at the start of the item, when the item is at least that long.
template <class T> bool ItemLoad(const uint8_t* item, T& out) {
    if (!item || ItemSize(item) < sizeof(T)) return false;
    std::memcpy(&out, item, sizeof(T));
    return true;
}
template <class T> bool ItemStore(uint8_t* item, const T& value) {
    if (!item || ItemSize(item) < sizeof(T)) return false;
    std::memcpy(item, &value, sizeof(T));
    return true;
}

inline bool ItemHas(const uint8_t* item, size_t at, size_t n) {
    return item && at >= sizeof(ObjectItemHead) && at + n <= ItemSize(item);
}
inline float ItemF32(const uint8_t* item, size_t at) {
    return ItemHas(item, at, 4) ? LoadF32(item + at) : 0.0f;
}
inline uint32_t ItemU32(const uint8_t* item, size_t at) {
    return ItemHas(item, at, 4) ? LoadU32(item + at) : 0;
}
inline int32_t ItemI32(const uint8_t* item, size_t at) {
    return int32_t(ItemU32(item, at));
}
inline uint16_t ItemU16(const uint8_t* item, size_t at) {
    return ItemHas(item, at, 2) ? LoadU16(item + at) : 0;
}
inline int16_t ItemI16(const uint8_t* item, size_t at) {
    return int16_t(ItemU16(item, at));
}
inline void ItemSetF32(uint8_t* item, size_t at, float v) {
    if (ItemHas(item, at, 4)) StoreF32(item + at, v);
}
inline void ItemSetU32(uint8_t* item, size_t at, uint32_t v) {
    if (ItemHas(item, at, 4)) StoreU32(item + at, v);
}
inline void ItemSetU16(uint8_t* item, size_t at, uint16_t v) {
    if (ItemHas(item, at, 2)) StoreU16(item + at, v);
}

// The item that follows `item` when it lies whole before `limit` (the end of the bytes the caller may read) and is
// not the end item; nullptr otherwise, also when `item` itself reaches past `limit` or its size word is damaged.
inline const uint8_t* ItemAfter(const uint8_t* item, const uint8_t* limit) {
    auto whole = [limit](const uint8_t* p) {
        if (!p || limit - p < std::ptrdiff_t(sizeof(ObjectItemHead))) return false;
        size_t size = ItemSize(p);
        return size >= sizeof(ObjectItemHead) && (size & 3) == 0 && std::ptrdiff_t(size) <= limit - p;
    };
    if (!whole(item)) return nullptr;
    const uint8_t* next = item + ItemSize(item);
    return whole(next) && ItemCode(next) != kItemEnd ? next : nullptr;
}

// The frame at +4; false (and an empty frame) when the item is too short to hold one.
inline bool ItemGetRect(const uint8_t* item, FloatRect& out) {
    out = {0, 0, 0, 0};
    if (!ItemHas(item, 4, sizeof(FloatRect))) return false;
    std::memcpy(&out, item + 4, sizeof(FloatRect));
    return true;
}
inline FloatRect ItemRect(const uint8_t* item) {
    FloatRect r;
    ItemGetRect(item, r);
    return r;
}
inline bool ItemSetRect(uint8_t* item, const FloatRect& r) {
    if (!ItemHas(item, 4, sizeof(FloatRect))) return false;
    std::memcpy(item + 4, &r, sizeof(FloatRect));
    return true;
}

// Points from +4: the number the item's kind has (for a point list, as many as its size holds), never more than
// the item holds.
inline int32_t ItemPointCount(const uint8_t* item) {
    if (!item || ItemSize(item) < 4) return 0;
    int32_t room = int32_t((ItemSize(item) - 4) / sizeof(FloatPoint));
    const ItemKindInfo* k = ItemKindOf(ItemCode(item));
    if (k && k->points > 0) return room < k->points ? 0 : k->points;
    return room;
}
// Point k of the item; (0, 0) beyond its points.
inline FloatPoint ItemPointAt(const uint8_t* item, int32_t k) {
    if (k < 0 || k >= ItemPointCount(item)) return {0, 0};
    FloatPoint p;
    std::memcpy(&p, item + 4 + size_t(k) * sizeof(FloatPoint), sizeof p);
    return p;
}
inline void ItemSetPointAt(uint8_t* item, int32_t k, FloatPoint p) {
    if (k < 0 || k >= ItemPointCount(item)) return;
    std::memcpy(item + 4 + size_t(k) * sizeof(FloatPoint), &p, sizeof p);
}
std::vector<FloatPoint> ItemPoints(const uint8_t* item);
void ItemSetPoints(uint8_t* item, const FloatPoint* points, int32_t n); // at most the points the item holds

// The text of objText, objFeld and objMemo: its length word clamped to the bytes the item holds.
int32_t ItemTextLength(const uint8_t* item);
inline const uint8_t* ItemTextBytes(const uint8_t* item) {
    return item + sizeof(TextItemHead);
}
// A short string stored at `at`, cut to the item and to `max` bytes.
ShortString ItemShortString(const uint8_t* item, size_t at, size_t max = 255);
// Stores a short string at `at`, cut to `max` bytes and to the item; nothing when not even its length byte fits.
void ItemSetShortString(uint8_t* item, size_t at, const ShortString& s, size_t max = 255);
// Bytes after a head of `headSize` with a length word at `lengthAt` (a column's title): clamped to the item.
int32_t ItemCountedLength(const uint8_t* item, size_t lengthAt, size_t headSize);

// Row slots of a list table (objList), numbered from 1: the offset of a row's reference, and how many rows the item
// holds. A row outside them reads 0 through ItemU32 and is never written by ItemSetU32.
constexpr size_t ListItemRowAt(int32_t row) {
    return row < 1 ? 0 : sizeof(ListItemHead) + 4 * size_t(row - 1);
}
inline int32_t ListItemRowSlots(const uint8_t* item) {
    return item && ItemSize(item) > sizeof(ListItemHead) ? int32_t((ItemSize(item) - sizeof(ListItemHead)) / 4) : 0;
}
