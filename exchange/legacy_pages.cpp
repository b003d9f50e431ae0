// Legacy page files into page drawing records. The header and record table are checked against the file before a
// single object is made; the records are converted to host order, given their data blocks, upgraded from record
// version 6 where the header says so, and walked slot by slot. Objects are made selected, moved by the page offset
// as one selection and left selected, as every importer leaves what it made.
#include "exchange/legacy_pages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/data_buffer.h"
#include "core/file_services.h"
#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/text_encoding.h"
#include "editing/transform.h"
#include "library/library_symbols.h"
#include "render/bounds.h"
#include "render/drawing_stream.h"

namespace {

// A page file is a 512-byte header, a table of 32-byte record slots, and after the table the data
// blocks of the records that have one. The limits below guard fixed buffers and 16-bit length
// fields.
constexpr size_t kHeader = 512, kRecord = 32;
constexpr int32_t kMaxPoints = 256; // the point buffer of a polygon
constexpr int32_t kMaxRows = 64;    // the row slots of a list table
constexpr int32_t kMaxText = 32000; // bytes of one text object

uint16_t BE16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
uint32_t BE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// One table slot in host order. `raw` and `data` point into the file image, so the image must
// outlive every Record. `data` is null exactly when `length` is 0. The low five bits of word 0 are
// the type; values with bit 0x10 set are subordinate records that belong to the symbol or list
// table before them.
struct Record {
    uint16_t w[14];
    uint32_t last;
    const uint8_t* raw;  // the 32 file bytes
    const uint8_t* data; // the data block's bytes after its length, or none
    int32_t length;      // its length
    int16_t I(int k) const { return int16_t(w[k]); }
    int Type() const { return w[0] & 31; }
};

// State shared by the object makers during one page. `pictures` decides the result code of the
// read, while `dropped` only reaches the report: an object left out for bad values does not make
// the page fail.
struct Reader {
    GraphicRecord* g;
    std::vector<Record> records;
    int32_t pictures = 0, dropped = 0;
};

float U(int32_t v) {
    return float(v) * kLegacyUnit;
}

// Words 2 to 5 hold the box as top, left, bottom, right, so the vertical value comes first, as in
// the point pairs elsewhere in the record.
void Box(const Record& r, int16_t box[4]) {
    for (int k = 0; k < 4; ++k)
        box[k] = r.I(2 + k);
}

FloatRect PlainBox(const Record& r) {
    return {U(r.I(3)), U(r.I(2)), U(r.I(5) - r.I(3)), U(r.I(4) - r.I(2))};
}

// Returns the frame and, as a side effect, sets Pen.rotation from word 0, so it has to run before
// the object is made. With `round` the frame is brought to whole units.
FloatRect Rotated(const Record& r, bool round = false) {
    int16_t box[4];
    Box(r, box);
    float f[4], angle;
    LegacyRotatedBox(box, r.w[0], f, angle);
    Pen.rotation = angle;
    if (round)
        for (float& v : f)
            v = std::nearbyint(v);
    return {f[0], f[1], f[2], f[3]};
}

// Everything is made selected because the page offset is applied at the end by moving the
// selection; an unselected object would stay behind. Bit 0x1000 of word 0 carries the lock over.
uint32_t Status(const Record& r) {
    return kStatusSelected | ((r.w[0] & 0x1000) ? kStatusLocked : 0);
}

// Word 8 packs the dash in its high byte and the width in quarter units in its low byte: 0x0204
// gives dash kind 3 and width 1.0. Rotation and arrows are cleared too, since the pen still holds
// what the previous object set.
void LinePen(const Record& r) {
    Pen.rotation = 0;
    Pen.lineKind = LegacyDash(r.w[8]);
    Pen.lineWidth = float(r.w[8] & 0xFF) * 0.25f;
    Pen.lineColor = LegacyColor(r.w[1]);
    Pen.beginArrow = Pen.endArrow = 0;
}

void FillPen(const Record& r) {
    Pen.fillKind = r.w[9];
    Pen.fillColor = LegacyColor(r.w[10]);
}

uint16_t Just(uint16_t low) {
    return low == 255 ? 2 : low;
}

// The text pen from words 8 to 11; false for a size of 0 or less, which has no line spacing.
bool TextPen(const Record& r) {
    // The size is a divisor below, hence the test before anything is set in the pen. Line spacing
    // is stored in 256ths of the text size: size 12 with 3 extra units in word 11 gives 15 * 256 /
    // 12 = 320. The clamp keeps the result within 16 bits.
    int32_t size = r.I(10);
    if (size <= 0) return false;
    Pen.font = r.I(8);
    Pen.face = r.I(9) >> 8;
    Pen.justification = Just(r.w[9] & 0xFF);
    Pen.textSize = U(size);
    int32_t line = int16_t((r.w[11] & 0xFFF) + r.w[10]);
    Pen.lineSpacing = uint16_t(std::clamp(line * 256 / size, 0, 0xFFFF));
    Pen.textColor = LegacyColor(r.w[1]);
    return true;
}

// Mac OS Roman bytes as UTF-8; false when they cannot be converted.
bool Utf8(const uint8_t* bytes, size_t n, std::vector<uint8_t>& out) {
    out.clear();
    // Empty text counts as converted, so a field without data still becomes an object with empty
    // text.
    if (n == 0) return true;
    DataBuffer* b = DataConvertEncoding(bytes, n, kTextEncodingMacRoman, kTextEncodingUTF8);
    if (!b) return false;
    out.assign(DataBytes(b), DataBytes(b) + DataLength(b));
    ReleaseRef(b);
    return true;
}

void SelectLast(GraphicRecord* g) {
    // The index is addressed from 1, so the count is also the number of the newest entry.
    if (ObjectEntry* e = ObjIndexEntry(g, ObjIndexCount(g))) e->status |= kStatusSelected;
}

// Makes a text object (type 8) or a field (type 9). Plain text takes its length from word 13, and
// without a data block nothing is made. A field takes word 13 only from 256 upwards; below that
// the whole data block is its text and the object is locked. A field without data is made empty
// and locked.
void Text(Reader& rd, const Record& r, bool field) {
    TextItemHead head{};
    head.code = field ? 0xB8 : 0xAE;
    uint32_t status = Status(r);
    size_t n = 0;
    if (field) {
        head.fieldCode = LegacyFieldCode(r.I(6));
        if (r.data) {
            if (r.I(13) >= 256) {
                n = size_t(r.I(13));
            } else {
                n = size_t(r.length);
                status = kStatusSelected | kStatusLocked;
            }
        } else {
            status = kStatusSelected | kStatusLocked;
        }
    } else {
        if (!r.data) return;
        n = size_t(std::max<int16_t>(r.I(13), 0));
    }
    // Word 13 comes from the file and may claim more than the block holds; such a record is
    // dropped before any byte is read.
    if (n > size_t(r.length) || !TextPen(r)) {
        ++rd.dropped;
        return;
    }
    std::vector<uint8_t> text;
    if (!Utf8(r.data, n, text)) return;
    // Measured after conversion, because one Mac Roman byte can become two or three in UTF-8. The
    // limit also keeps the length within the 16-bit field of the head.
    if (text.size() > size_t(kMaxText)) {
        ++rd.dropped;
        return;
    }
    head.frame = Rotated(r);
    head.length = int16_t(text.size());
    ObjNewText(rd.g, head, text.data(), field ? FourCC("feld") : FourCC("text"), status);
}

void Line(Reader& rd, const Record& r) {
    LinePen(r);
    uint32_t status = Status(r);
    uint16_t w7 = r.w[7];
    // Bit 0x100 asks for an arrow at the beginning and 0x200 at the end. Both ends share the one
    // style held in the remaining bits.
    if (w7 & 0x300) {
        uint16_t style = LegacyArrowStyle(w7);
        Pen.beginArrow = (w7 & 0x100) ? style : 0;
        Pen.endArrow = (w7 & 0x200) ? style : 0;
        status |= kFlagArrows;
    }
    // The end points lie in words 10 to 13 with the vertical value first, so the words are passed
    // in swapped pairs.
    ObjNewLine(rd.g, U(r.I(11)), U(r.I(10)), U(r.I(13)), U(r.I(12)), status);
}

void Shape(Reader& rd, const Record& r) {
    LinePen(r);
    FillPen(r);
    FloatRect box = PlainBox(r);
    switch (r.Type()) {
    case 4:
        // A radius below 1 gives a plain rectangle. Otherwise it is limited to half the shorter
        // side, so a radius of 30 on a box of 40 by 100 becomes 20.
        if (r.I(6) >= 1)
            ObjNewRRect(rd.g, box, std::min(U(r.I(6)), std::min(std::fabs(box.w), std::fabs(box.h)) / 2), Status(r));
        else
            ObjNewRect(rd.g, box.x, box.y, box.w, box.h, Status(r));
        break;
    case 5:
        ObjNewOval(rd.g, box, Status(r));
        break;
    case 6:
        // An arc's data block, when long enough, holds the box at bytes 2 to 9 in the order top,
        // left, bottom, right, and that box replaces the one in the record.
        if (r.data && r.length >= 10)
            box = {U(int16_t(BE16(r.data + 4))), U(int16_t(BE16(r.data + 2))),
                   U(int16_t(BE16(r.data + 8)) - int16_t(BE16(r.data + 4))),
                   U(int16_t(BE16(r.data + 6)) - int16_t(BE16(r.data + 2)))};
        ObjNewArc(rd.g, box, U(r.I(6)), U(r.I(7)), Status(r));
        break;
    default:
        break;
    }
}

void Polygon(Reader& rd, const Record& r) {
    if (!r.data) return;
    LinePen(r);
    FillPen(r);
    if (r.length < 15) return;
    // The block starts with its own size, and the points begin at byte 10. That size must fit into
    // the block's real length, which keeps every point read below inside the data.
    int32_t size = BE16(r.data);
    if (size < 10 || size > r.length) {
        ++rd.dropped;
        return;
    }
    // A size of 30 holds (30 - 10) / 4 = 5 points, of which 4 are passed on. A block with nothing
    // but the closing point makes no object.
    int32_t n = (size - 10) / 4 - 1; // the last point closes the figure
    if (n < 1) return;
    if (n > kMaxPoints) {
        ++rd.dropped;
        return;
    }
    std::vector<FloatPoint> pts(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        const uint8_t* p = r.data + 10 + 4 * k;
        pts[size_t(k)] = {U(int16_t(BE16(p + 2))), U(int16_t(BE16(p)))};
    }
    ObjNewPoly(rd.g, pts.data(), n, (r.w[7] & 0x4) ? 0x4A8 : 0xA8, Status(r));
}

// One column record of a list table: the column's width, kind, cell and title styles, and its title.
void LegacyAddColumn(Reader& rd, const Record& c) {
    // A column record spans two slots, so its fields are read from the file bytes up to offset 55
    // instead of from the words of one Record. The caller must have checked that the second slot
    // exists.
    const uint8_t* p = c.raw;
    ColumnItemHead col{};
    int16_t box[4] = {int16_t(BE16(p + 4)), int16_t(BE16(p + 6)), int16_t(BE16(p + 8)), int16_t(BE16(p + 10))};
    // For a table turned by 90 or 270 degrees, bit 0x100 of the first word is set and the column's
    // width runs along the vertical side of the box.
    col.width = U((BE16(p) & 0x100) ? box[2] - box[0] : box[3] - box[1]);
    col.column = LegacyColumnKind(BE16(p + 46));
    int32_t cell = int16_t(BE16(p + 52));
    col.cellFont = BE16(p + 48);
    col.cellFace = uint16_t(int16_t(BE16(p + 50)) >> 8);
    col.cellSize = U(cell);
    col.cellJust = Just(BE16(p + 50) & 0xFF);
    // Divides by the cell size; List has already refused tables with a column whose cell size is 0
    // or less.
    col.cellLines = uint16_t(std::clamp(((BE16(p + 54) & 0xFFF) + cell) * 256 / cell, 0, 0xFFFF));
    col.cellColor = LegacyColor(BE16(p + 34));
    col.titleFont = BE16(p + 16);
    col.titleFace = uint16_t(int16_t(BE16(p + 18)) >> 8);
    col.titleSize = U(int16_t(BE16(p + 20)));
    col.titleJust = Just(BE16(p + 18) & 0xFF);
    col.titleLines = BE16(p + 24);
    col.titleColor = LegacyColor(BE16(p + 2));
    std::vector<uint8_t> title;
    size_t n = c.data ? size_t(std::clamp<int32_t>(int16_t(c.length), 0, c.length)) : 0;
    if (!Utf8(c.data, n, title)) return;
    if (title.size() > 255) title.resize(255);
    col.titleLength = int16_t(title.size());
    ObjAddColumn(rd.g, reinterpret_cast<const uint8_t*>(&col), title.data());
}

// A list table at slot i with r slots from it to the end.
void List(Reader& rd, size_t i, size_t r) {
    const Record& rec = rd.records[i];
    // `r` counts the table's own slot too, so below 2 there is no following slot to look at. A
    // table without a column record behind it makes nothing and is not counted as dropped.
    if (r < 2 || !(rd.records[i + 1].Type() & 0x10)) return;
    // A column takes two slots; one whose second half lies beyond the table does not count.
    size_t columns = 0;
    // With the table at slot 5 of 10 records, columns can start at slots 6 and 8. A third would
    // need slot 11 and ends the loop.
    while (i + 2 + 2 * columns < rd.records.size() && (rd.records[i + 1 + 2 * columns].Type() & 0x10))
        ++columns;
    const uint8_t* first = columns ? rd.records[i + 1].raw : nullptr;
    int32_t count = rec.I(13);
    // Everything is checked before the list is made, so a bad column drops the table as a whole
    // instead of leaving it half built. The row limit protects the fixed `rows` array below.
    bool fits = columns > 0 && count >= 0 && count <= kMaxRows;
    for (size_t k = 0; fits && k < columns; ++k)
        if (int16_t(BE16(rd.records[i + 1 + 2 * k].raw + 52)) <= 0) fits = false;
    if (!fits) {
        ++rd.dropped;
        return;
    }
    Pen.lineWidth = U(rec.w[8] & 0xFF);
    Pen.lineColor = 0;
    ListItemHead head{};
    head.frame = Rotated(rec);
    // Header and row height are both taken from the first column: title size plus its extra
    // spacing, and cell size plus its extra spacing.
    head.header = U(int16_t(BE16(first + 20)) + int16_t(BE16(first + 22)));
    head.height = U(int16_t(BE16(first + 52)) + int16_t(BE16(first + 54)));
    head.kind = uint32_t(int32_t(rec.I(7)));
    switch (rec.w[7] & 0xF00) {
    case 0x500:
    case 0xA00:
        head.choice = uint16_t(rec.I(11) >> 12);
        break;
    case 0x600:
    case 0x900:
        head.choice = 16;
        head.number = rec.w[10];
        break;
    case 0xC00:
        head.choice = 32;
        head.number = rec.w[11];
        break;
    default:
        break;
    }
    head.first = rec.I(12);
    head.rows = count;
    head.columns = int16_t(columns);
    uint32_t rows[kMaxRows] = {};
    // Only the first row slot is filled, with the number of the last row shown: first row 3 and 5
    // rows give 7.
    if (count > 0) rows[0] = uint32_t(rec.I(12) + count - 1);
    // The list has to exist before its columns are added, as each column goes to the object made
    // last.
    ObjNewList(rd.g, reinterpret_cast<const uint8_t*>(&head), rows, Status(rec));
    for (size_t k = 0; k < columns; ++k)
        LegacyAddColumn(rd, rd.records[i + 1 + 2 * k]);
}

void Picture(Reader& rd, const Record& r) {
    if (!r.data) return;
    // Pictures of the previous generation have no converter here.
    ++rd.pictures;
}

// Makes one field of a symbol. `kind` is the library symbol's kind, or 0 when no symbol could be
// loaded. Most types build the argument from the low four bits of word 7 and part of the kind:
// with kind 0x0312 and low bits 5, type 20 gives 0x0305 and type 22 gives 0x0315. Types not listed
// are skipped without being counted.
void LegacyAddSymbolField(Reader& rd, const Record& f, uint32_t kind) {
    int type = f.Type();
    uint16_t code = 0;
    uint32_t tag = 0, argument = 0;
    uint16_t low = f.w[7] & 15;
    switch (type) {
    case 16:
        code = kind == 0x100 ? 0xC8 : 0xC1;
        tag = kind == 0x100 ? FourCC("sBez") : FourCC("sKen");
        argument = kind;
        break;
    case 18:
        code = 0xC3, tag = FourCC("sOrt"), argument = kind;
        break;
    case 19:
        code = 0xC4, tag = FourCC("sLge"), argument = kind;
        break;
    case 20:
        argument = low + (kind & 0x1F00);
        break;
    case 21:
        code = 0xC6, tag = FourCC("sQue"), argument = f.w[7] & 0xFF0F;
        break;
    case 22:
        code = 0xC8, tag = FourCC("sBez"), argument = low + (kind & 0x1FF0);
        break;
    case 23:
        code = 0xCD, tag = FourCC("sBem"), argument = low + (kind & 0x1F00);
        break;
    case 27:
        code = 0xC7, tag = FourCC("sTyp"), argument = low + (kind & 0x1F00);
        break;
    default:
        return;
    }
    if (!TextPen(f)) {
        ++rd.dropped;
        return;
    }
    FieldItemHead head{};
    head.code = code;
    head.frame = Rotated(f);
    head.argument = argument;
    head.reference = uint32_t(int32_t(f.I(6)));
    // Type 20 keeps its label in the last four bytes of the record and has a connection point in
    // words 12 and 13, so it is made by its own constructor. With a data block present the label
    // stays empty.
    if (type == 20) {
        FloatPoint point{U(f.I(13)), U(f.I(12))};
        ShortString label = ShortStringFrom(f.data ? std::string_view{} : std::string_view(LegacyPinLabel(f.last)));
        ObjNewAns(rd.g, head, point, label, Status(f));
        return;
    }
    ShortString text;
    if (f.data) {
        std::vector<uint8_t> utf8;
        size_t n = size_t(f.length) % 256;
        if (!Utf8(f.data, n, utf8)) utf8.clear();
        text = ShortStringFrom(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()), 255);
    }
    ObjNewField(rd.g, head, text, tag, Status(f));
}

// Makes a group holding the library symbol and its fields. `r` is the number of slots from the
// symbol to the end of the table, which bounds the search for fields. If the library has no such
// symbol, the group and its fields are still made, with kind 0.
void Symbol(Reader& rd, size_t i, size_t r) {
    Record& rec = rd.records[i];
    Pen.rotation = 0;
    Pen.lineColor = 0;
    size_t fields = 0;
    if (rec.data || rec.I(8) >= 0)
        while (fields < r - 1 && (rd.records[i + 1 + fields].Type() & 0x10))
            ++fields;
    // The group's box is the union of the symbol's box and those of its fields, and must be known
    // before the group is begun.
    int32_t top = rec.I(2), left = rec.I(3), bottom = rec.I(4), right = rec.I(5);
    for (size_t k = 1; k <= fields; ++k) {
        const Record& f = rd.records[i + k];
        top = std::min<int32_t>(top, f.I(2));
        left = std::min<int32_t>(left, f.I(3));
        bottom = std::max<int32_t>(bottom, f.I(4));
        right = std::max<int32_t>(right, f.I(5));
    }
    FloatRect group{U(left), U(top), U(right - left), U(bottom - top)};
    ObjNewSymbolBegin(rd.g, group, 0, kStatusSelected);
    uint32_t kind = 0;
    // The symbol number is packed in word 8: bits 0 to 4 stay, bits 5 to 11 move up to bits 8 to
    // 14, and 1 is added. 0x0043 gives 3 + 0x200 + 1 = 516.
    int32_t id = ((rec.w[8] & 31) | ((rec.w[8] << 3) & 0x7F00)) + 1;
    SymbolRecord symbol{};
    if (LibraryLoadSymbol(symbol, id) == kStatusOK && symbol.stream) {
        kind = symbol.kind;
        int32_t ext = GraphicExtAddStream(rd.g, symbol.stream);
        if (ext > 0) {
            SymbMainItem item{};
            item.symb.head.code = 0x8B1;
            item.symb.head.size = sizeof item;
            item.symb.frame = Rotated(rec, true);
            item.symb.kind = kind;
            item.symb.symbol = rec.I(6);
            item.symb.extension = uint32_t(ext);
            if (kind & 0x800) rec.w[10] = rec.w[6];
            item.symb.reference = (kind & 0x800) ? rec.I(6) : rec.I(10);
            FloatPoint point{U(rec.I(13)), U(rec.I(12))};
            FloatRect bounds = StreamGetBounds(symbol.stream);
            FloatRect& f = item.symb.frame;
            // The stored box was rounded, so its position may differ slightly from the symbol's
            // own bounds around the insertion point. When both differences together are under 3
            // units, the position is taken from the library bounds; width and height stay.
            if (std::fabs(bounds.x - (f.x - point.x)) + std::fabs(bounds.y - (f.y - point.y)) < 3.0f) {
                f.x = point.x + bounds.x;
                f.y = point.y + bounds.y;
            }
            ObjNewSymb(rd.g, reinterpret_cast<const uint8_t*>(&item), point);
            SelectLast(rd.g);
        }
    }
    SymbolRecordRelease(symbol);
    // The fields come after the symbol and before the group is closed, so that they become its
    // members.
    for (size_t k = 1; k <= fields; ++k)
        LegacyAddSymbolField(rd, rd.records[i + k], kind);
    ObjNewSymbolEnd(rd.g);
    // The closed group is the last entry and needs the selected flag as well, or the final move
    // would not treat it as selected.
    SelectLast(rd.g);
}

// The upgrade of record version 6: box width of a field of n characters.
void WidthRewrite(Record& r, int n) {
    // A character is taken as two thirds of the text size: 4 characters at size 12 give 32. The
    // edge that the justification anchors stays put. For centred text between 100 and 140 the new
    // right edge is (100 + 32 + 140) / 2 = 136 and the left one 104, so the centre remains 120.
    int32_t width = int32_t(r.I(10)) * n * 2 / 3;
    switch (r.w[9] & 0xFF) {
    case 0:
        r.w[5] = uint16_t(r.I(3) + width);
        break;
    case 1:
        r.w[5] = uint16_t((r.I(3) + width + r.I(5)) / 2);
        r.w[3] = uint16_t(int16_t(r.w[5]) - width);
        break;
    default:
        r.w[3] = uint16_t(r.I(5) - width);
        break;
    }
}

// The data flag goes together with the pointer. The block itself was already stepped over while
// reading, so the blocks of later records are not affected.
void ClearData(Record& r) {
    r.data = nullptr;
    r.length = 0;
    r.w[0] &= uint16_t(~0x80);
}

void TextLengthFromData(Record& r) {
    if (r.data) r.w[13] = uint16_t(r.length);
}

// Rewrites version 6 records in place into the word layout the object makers expect. Table order
// matters: `kind` and `sub` carry the last symbol's kind to the field records that follow it. The
// type is read once before any change, so a record renumbered from 16 to 19 is not upgraded again
// as a 19.
void Upgrade(std::vector<Record>& records) {
    int32_t kind = 0, sub = 0;
    for (Record& r : records) {
        uint16_t w0 = r.w[0];
        if (w0 >= 0x2000 && w0 < 0x8000) continue;
        int type = r.Type();
        if (type < 1 || type > 23) continue;
        switch (type) {
        case 1:
            r.w[7] = LegacySymbolKindV6(r.w[7]);
            r.w[11] = 0;
            ClearData(r);
            kind = int16_t(r.w[7]);
            sub = (kind >> 4) & 7;
            break;
        case 2:
            r.w[8] = r.w[6];
            r.w[6] = 0;
            // Version 6 points have only a box, so the middle becomes the point. Floor rounds the
            // same way on both sides of zero: -3 and 0 give -2, where integer division would give
            // -1.
            r.w[12] = uint16_t(int16_t(std::floor((r.I(2) + r.I(4)) / 2.0)));
            r.w[13] = uint16_t(int16_t(std::floor((r.I(3) + r.I(5)) / 2.0)));
            ClearData(r);
            break;
        case 3:
            r.w[7] = r.w[9];
            r.w[9] = 0;
            r.w[8] = r.w[6];
            r.w[6] = 0;
            ClearData(r);
            // When word 10 is 0, the line runs from the top left to the bottom right corner of its
            // box.
            if (r.w[10] == 0)
                for (int k = 0; k < 4; ++k)
                    r.w[10 + k] = r.w[2 + k];
            break;
        case 4:
            std::swap(r.w[6], r.w[8]);
            r.w[9] = r.w[7];
            r.w[7] = 0;
            // Version 6 has a single colour for pen and fill, so a filled shape takes its fill
            // colour from word 1.
            if (r.w[9] != 0) r.w[10] = r.w[1];
            ClearData(r);
            break;
        case 5:
        case 7:
            r.w[8] = r.w[6];
            r.w[6] = 0;
            if (type == 5) {
                r.w[9] = r.w[7];
                r.w[7] = 0;
            } else {
                std::swap(r.w[7], r.w[9]);
            }
            if (r.w[9] != 0) r.w[10] = r.w[1];
            ClearData(r);
            break;
        case 6:
            // With a data block, the box in use is the one in words 10 to 13; it moves to the
            // usual place. Dropping the block then keeps Shape from reading a box out of it.
            if (r.data) {
                for (int k = 0; k < 4; ++k) {
                    r.w[2 + k] = r.w[10 + k];
                    r.w[10 + k] = 0;
                }
                ClearData(r);
            }
            std::swap(r.w[6], r.w[8]);
            std::swap(r.w[7], r.w[9]);
            if (r.w[9] != 0) r.w[10] = r.w[1];
            break;
        case 8:
        case 23:
            r.w[12] = 0;
            TextLengthFromData(r);
            break;
        case 9: {
            int b = r.w[7] & 0xFF;
            // Field numbers are first brought to the later legacy numbering, which LegacyFieldCode
            // translates afterwards: 12 becomes 20 here and 44 there.
            r.w[6] = uint16_t(b < 7 ? b : b == 7 ? 37 : b == 8 ? 32 : b == 32 ? 36 : b + 8);
            r.w[7] = 0;
            TextLengthFromData(r);
            break;
        }
        case 10:
            // The flags above the type bits are kept while the record becomes a type 9 field, so
            // its data and rotation survive.
            r.w[0] = uint16_t((r.w[0] & 0xFF80) + 9);
            r.w[6] = 36;
            r.w[7] = 0;
            r.w[12] = 0;
            TextLengthFromData(r);
            break;
        case 16:
            // Assigning the whole word also clears the rotation and lock bits; only the new type
            // remains.
            r.w[0] = 19;
            r.w[7] = uint16_t(sub);
            break;
        case 17:
            r.w[0] = 16;
            r.w[7] = uint16_t(sub + 32);
            break;
        case 18: {
            r.w[0] = 20;
            int32_t low = r.w[7] & 7;
            // Takes bits 4 to 6 from the symbol's kind, and the low byte of `last` when the kind
            // has bit 0x40. Kind 0x52, low bits 5 and last 0x31 give 0x50 + 2 + 0x3100 = 0x3152.
            // This must precede the shift of `last` below.
            int32_t w7 = (kind & 0x70) + (low > 3 ? low - 3 : 0) + ((kind & 0x40) ? int32_t((r.last & 0xFF) << 8) : 0);
            r.w[7] = uint16_t(w7);
            r.w[11] = 0;
            // One or two label characters are moved to the top of the field: 0x41 becomes
            // 0x41000000.
            r.last = int32_t(r.last) < 0x2100 ? r.last << 24 : r.last << 16;
            WidthRewrite(r, 4);
            break;
        }
        case 19:
            r.w[0] = 21;
            WidthRewrite(r, 5);
            break;
        case 20:
            // 0x96 is type 22 with the data flag 0x80 set.
            r.w[0] = 0x96;
            r.w[7] = 0;
            r.w[12] = 0;
            TextLengthFromData(r);
            break;
        default:
            break;
        }
    }
}

} // namespace

// Each colour has four bits, and times 17 spreads 0 to 15 evenly over 0 to 255: 0x0F80 becomes
// 0xFF8800. The top four bits are ignored.
uint32_t LegacyColor(uint16_t word) {
    uint32_t r = (word >> 8) & 15, g = (word >> 4) & 15, b = word & 15;
    return (r * 17) << 16 | (g * 17) << 8 | (b * 17);
}

uint16_t LegacyDash(uint16_t word8) {
    static constexpr uint16_t kDash[] = {0, 2, 3, 6, 7, 9, 8, 12};
    uint16_t dash = word8 >> 8;
    return dash < 8 ? kDash[dash] : dash;
}

// Bits 6 and 7 move up to 8 and 9, bits 4 and 5 are inverted, and the low four bits are raised by
// 3: 0x0142 gives 0x100 + 0x30 + 2 + 3 = 0x135.
uint16_t LegacyArrowStyle(uint16_t w7) {
    return uint16_t((((w7 << 2) & 0x300) | (~w7 & 0x30)) + (w7 & 15) + 3);
}

// Numbers outside 1 to 37 pass unchanged, as do 8 to 16 and 28 to 31; 1 to 7 become 16 to 22. The
// rest is mapped singly, except 24 to 27, which become 36 to 39. The default case is reached by 37
// alone.
uint16_t LegacyFieldCode(int16_t v) {
    if (v <= 0 || v > 37) return uint16_t(v);
    if (v <= 7) return uint16_t(v + 15);
    if (v <= 16 || (v >= 28 && v <= 31)) return uint16_t(v);
    switch (v) {
    case 17:
        return 32;
    case 18:
        return 33;
    case 19:
        return 47;
    case 20:
        return 44;
    case 21:
        return 45;
    case 22:
        return 42;
    case 23:
        return 43;
    case 24:
    case 25:
    case 26:
    case 27:
        return uint16_t((v & 3) + 36);
    case 32:
        return 48;
    case 33:
        return 49;
    case 34:
        return 50;
    case 35:
        return 52;
    case 36:
        return 56;
    default:
        return 57;
    }
}

uint32_t LegacyColumnKind(uint16_t kind) {
    uint32_t low = kind & 15;
    if ((kind & 0xF00) == 0x100) {
        // -1 marks entries without a counterpart, which keep their low digit. All kinds of this
        // group move up by 256: 0x0108 becomes 0x0204.
        static constexpr int8_t kMap[16] = {-1, 0, 1, 15, 12, 13, 10, 11, 4, 5, 6, 7, -1, -1, -1, 2};
        if (kMap[low] < 0) return uint32_t(kind) + 256;
        return (uint32_t(kind) & ~15u) + uint32_t(kMap[low]) + 256;
    }
    uint32_t value = kind;
    switch (low) {
    case 0:
        value = (kind & 0xFF0) + 1;
        break;
    case 2:
        value = (kind & 0xFF0) + 3;
        break;
    case 3:
        value = (kind & 0xFF0) + 4;
        break;
    case 4:
        value = (kind & 0xFF0) + 5;
        break;
    case 6:
        value = (kind & 0xFF0) + 7;
        break;
    case 7:
        value = (kind & 0xFF0) + 6;
        break;
    default:
        break;
    }
    // In the 0x80 group the higher bits are dropped after the low digit was mapped: 0x0282 becomes
    // 0x0283 and then 0x83.
    if ((value & 0xF0) == 0x80) value = (value & 15) + 0x80;
    return value;
}

// With bit 0x40 set, bit 0x80 is carried through and the rest is looked up, so 0xE4 becomes 0xA1;
// unlisted values keep only their group, as 0x66 becomes 0x20. Without it, the 0x30 group
// collapses to 0x4F and the 0x10 group moves to 0x50, so 0x12 becomes 0x52.
uint16_t LegacySymbolKindV6(uint16_t v) {
    if (v & 0x40) {
        uint16_t high = v & 0x80;
        switch (v & 0x7F) {
        case 0x40:
            return high | 0x10;
        case 0x41:
            return high | 0x1F;
        case 0x60:
            return high | 0x20;
        case 0x64:
            return high | 0x21;
        case 0x65:
            return high | 0x22;
        case 0x70:
            return high | 0x30;
        case 0x74:
            return high | 0x31;
        case 0x75:
            return high | 0x32;
        default:
            return v & 0xB0;
        }
    }
    if ((v & 0x70) == 0x30) return 0x4F;
    if ((v & 0x70) == 0x10) return (v & 15) == 13 ? 0x5E : uint16_t((v & 15) + 0x50);
    return v;
}

// The frame starts at the corner that is the object's top left once it is turned, and a quarter
// turn swaps width and height. In file units, top 10, left 20, bottom 30, right 100 with 0x100
// give origin (100, 10), width 20, height 80 and angle 90.
void LegacyRotatedBox(const int16_t box[4], uint16_t word0, float frame[4], float& angle) {
    float top = U(box[0]), left = U(box[1]), bottom = U(box[2]), right = U(box[3]);
    switch (word0 & 0x700) {
    case 0x100:
        frame[0] = right, frame[1] = top, frame[2] = bottom - top, frame[3] = right - left, angle = 90;
        break;
    case 0x200:
        frame[0] = right, frame[1] = bottom, frame[2] = right - left, frame[3] = bottom - top, angle = 180;
        break;
    case 0x300:
        frame[0] = left, frame[1] = bottom, frame[2] = bottom - top, frame[3] = right - left, angle = 270;
        break;
    default:
        frame[0] = left, frame[1] = top, frame[2] = right - left, frame[3] = bottom - top, angle = 0;
        break;
    }
}

// Reads the bytes from the lowest up and skips those below 33, which removes zeros and blanks:
// 0x00004241 gives "AB".
std::string LegacyPinLabel(uint32_t field) {
    std::string label;
    for (int k = 0; k < 4; ++k) {
        uint8_t c = uint8_t(field >> (8 * k));
        if (c >= 33) label.push_back(char(c));
    }
    return label;
}

OSStatusCode LegacyReadPage(GraphicRecord* g, const uint8_t* image, size_t size, LegacyPageReport* report) {
    if (report) *report = {};
    if (!g || !image || size < kHeader) return kStatusFileDamaged;
    size_t count = BE16(image + 192);
    uint32_t tableSize = BE32(image + 208);
    // The table may be larger than its records need, but never smaller. Subtracting the header
    // from `size` cannot wrap, as the size was checked first.
    if (tableSize > size - kHeader || count * kRecord > tableSize) return kStatusFileDamaged;
    Reader rd{g, {}};
    rd.records.resize(count);
    size_t at = kHeader + tableSize;
    for (size_t k = 0; k < count; ++k) {
        Record& r = rd.records[k];
        r.raw = image + kHeader + k * kRecord;
        for (int w = 0; w < 14; ++w)
            r.w[w] = BE16(r.raw + 2 * w);
        r.last = BE32(r.raw + 28);
        r.data = nullptr;
        r.length = 0;
        // Data blocks carry no reference to their record; they simply follow in table order for
        // the records with flag 0x80. Each one must therefore be stepped over in turn, or every
        // later record would get the wrong block.
        if (!(r.w[0] & 0x80)) continue;
        if (size - at < 4) return kStatusFileDamaged;
        int32_t length = int32_t(BE32(image + at));
        at += 4;
        // An empty or negative length takes up its four bytes only. The flag is cleared so the
        // record counts as having no data.
        if (length <= 0) {
            r.w[0] &= uint16_t(~0x80);
            continue;
        }
        if (size_t(length) > size - at) return kStatusFileDamaged;
        r.data = image + at;
        r.length = length;
        at += size_t(length);
    }
    // Runs after the data blocks are assigned, since the upgrade changes the data flags and takes
    // text lengths from the blocks.
    if (BE16(image) == 6) Upgrade(rd.records);

    // Up to here `g` has not been touched, so a damaged file leaves it as it was. The legacy scale
    // applies while the objects are made and is set back to 1 at the end.
    g->scale = kLegacyUnit;
    g->unit = 0;
    g->grid = 10.0f;
    GraphicSetFormatRectsPt(g, image[7] & 15);
    // The offset from the old page origin to the new drawing area is computed after the page
    // format is set. Objects get it later through the selection move, while `pfad` and `null` have
    // it added here.
    float dx = g->draw.x - std::nearbyint(kLegacyUnit * int16_t(BE16(image + 138)));
    float dy = g->draw.y - std::nearbyint(kLegacyUnit * int16_t(BE16(image + 136)));
    g->pfad = {U(int16_t(BE16(image + 146))) + dx, U(int16_t(BE16(image + 144))) + dy, U(int16_t(BE16(image + 150))),
               U(int16_t(BE16(image + 148)))};
    g->null = {g->pfad.x, g->pfad.y};

    PenReset();
    for (size_t i = 0; i < count; ++i) {
        const Record& r = rd.records[i];
        // Records with word 0 from 0x2000 to 0x7FFF are passed over, as in Upgrade. Types of 16
        // and more fall to the default because Symbol and List have already taken them with their
        // owner.
        if (r.w[0] >= 0x2000 && r.w[0] < 0x8000) continue;
        switch (r.Type()) {
        case 1:
            Symbol(rd, i, count - i);
            break;
        case 2:
            LinePen(r);
            ObjNewPoint(g, {U(r.I(13)), U(r.I(12))}, Status(r));
            break;
        case 3:
            Line(rd, r);
            break;
        case 4:
        case 5:
        case 6:
            Shape(rd, r);
            break;
        case 7:
            Polygon(rd, r);
            break;
        case 8:
            Text(rd, r, false);
            break;
        case 9:
            Text(rd, r, true);
            break;
        case 12:
            List(rd, i, count - i);
            break;
        case 13:
            Picture(rd, r);
            break;
        default:
            break;
        }
    }
    PenReset();
    // Bounds are brought up to date before the move, which then shifts the whole page as one
    // selection.
    GraphicUpdateSelectedBoundsAll(g);
    GraphicMoveSelection(g, dx, dy);
    GraphicRefreshUnit(g);
    GraphicAddDefaultLayer(g);
    GraphicResetPrint(g);
    g->scale = 1.0f;
    if (report) *report = {rd.pictures, rd.dropped};
    // 17 does not mean an empty page: everything except the pictures has been made and stays in
    // `g`.
    return rd.pictures ? OSStatusCode(17) : kStatusOK;
}

OSStatusCode LegacyReadPageURL(const std::string& path, GraphicRecord* g, LegacyPageReport* report) {
    DataBuffer* data = URLReadData(path);
    if (!data) return kStatusSilent;
    OSStatusCode status = LegacyReadPage(g, DataBytes(data), DataLength(data), report);
    // Released only after the page is read, because the records point into these bytes.
    ReleaseRef(data);
    return status;
}
