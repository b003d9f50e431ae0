// An old page, read into its import record, written as a page file of today's text format: the header from the old
// settings, the layers, the extensions (images and drawing streams), and every object's items with the old codings
// of coordinates, widths, sizes, fills, kinds and field codes mapped to today's.
#include "fileformats/old_pages.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <string>

#include "core/file_services.h"
#include "core/graphic_extension.h"
#include "core/object_store.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/symbol_id.h"
#include "core/symbol_refs.h"
#include "core/text_encoding.h"
#include "fileformats/import_errors.h"
#include "fileformats/file_header.h"
#include "fileformats/key_names.h"
#include "fileformats/old_streams.h"
#include "fileformats/page_sections.h"
#include "fileformats/page_file.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "render/drawing_stream.h"

namespace {

// Item code that ends an object's item list; the item walks in this file stop on it before they
// look at the length.
constexpr uint16_t kEndCode = 15;
// An extension record starts with its whole size (u32 at 0), its kind (u32 at 4) and a count (u16
// at 8); the picture or stream data begins behind these 16 bytes.
constexpr size_t kExtHead = 16;

// Optional hook that can report a failure between the two renames of a replacement; null means
// there is none.
OldConvertFault gFault = nullptr;
// The symbol reference of the symbol written last: the fields of a symbol follow it as objects of their own.
int32_t gLastSymbolRef = 0;

// The view does not own the characters, so it must not be kept longer than the string it was made
// from.
std::string_view SV(const ShortString& s) {
    return ShortStringView(s);
}

int32_t I32(const uint8_t* p) {
    return LoadI32(p);
}

// Uses the current rounding mode, by default half to even: 2.5 gives 2 and 3.5 gives 4.
double Rint(double v) {
    return std::nearbyint(v);
}

// Every item starts with its code and length (two u16), so the four fixed-point values lie in
// bytes 4 to 19. The item must hold at least 20 bytes; MinimumSize sees to that before a writer is
// called.
void WriteRect(KeyWriter& w, std::string_view key, const uint8_t* item, bool round = true) {
    int32_t fixed[4] = {I32(item + 4), I32(item + 8), I32(item + 12), I32(item + 16)};
    float v[4];
    FixedRectToFloat(w, fixed, v, round);
    DataWriteRect(w.buffer, key, v);
}

// For symbols and drawing streams, whose rectangles are converted together with the origin that an
// item of code 98 set earlier in the same object.
void WriteRectAt(KeyWriter& w, const uint8_t* item, const int32_t origin[2]) {
    int32_t fixed[4] = {I32(item + 4), I32(item + 8), I32(item + 12), I32(item + 16)};
    float v[4];
    FixedRectToFloatAt(w, fixed, origin, v);
    DataWriteRect(w.buffer, "rect", v);
}

void WritePoint(KeyWriter& w, std::string_view key, const uint8_t* at) {
    int32_t fixed[2] = {I32(at), I32(at + 4)};
    float v[2];
    FixedPointWrite(w, fixed, v);
    DataWritePoint(w.buffer, key, v);
}

// n is at most 3, as v has room for three pairs. A curve with n = 3 reads up to byte 28, the
// minimum length of kind 163.
void WritePoints(KeyWriter& w, std::string_view key, const uint8_t* item, int n) {
    float v[6];
    for (int k = 0; k < n; ++k) {
        int32_t p[2] = {I32(item + 4 + 8 * k), I32(item + 8 + 8 * k)};
        FixedPointWrite(w, p, v + 2 * k);
    }
    DataWriteNumbers(w.buffer, key, v, 2 * n);
}

// The old text of an item: a short string at `at`, cut to the item.
ShortString ItemText(const uint8_t* item, size_t n, size_t at) {
    // The test also protects the subtraction: with n below `at` the unsigned difference would wrap
    // to a huge length. An item that ends before its text gives an empty string.
    return n > at ? OldTextToUTF8(item + at, n - at) : ShortString{};
}

void WriteText(KeyWriter& w, const ShortString& text) {
    DataWriteBlock(w.buffer, "text", text.text, text.length);
}

// Field codes of old field objects as today's.
uint32_t ConvertFieldCode(uint32_t code) {
    // The class digit stays in the case labels below, so 0x210 and 0x810 are told apart although
    // both classes share one switch.
    uint32_t cls = code & 0xF00;
    if (cls == 0x200 || cls == 0x800) {
        switch (code & 0xFF0) {
        case 0x210:
            return 32;
        case 0x220:
            return 33;
        case 0x230:
            return 47;
        case 0x240:
            // The low digit moves into the high byte of the new code: 0x243 gives 44 + 256 * 3 =
            // 812.
            return 44 + 256 * (code & 15);
        case 0x250:
            return 45 + 256 * (code & 15);
        case 0x260:
            return 42;
        case 0x270:
            return 43;
        case 0x280:
            return 36 + (code & 3);
        case 0x290:
            return 48;
        case 0x2A0:
            return 49;
        case 0x2B0:
            return 50;
        case 0x2C0:
            return 51;
        case 0x2D0:
            return 52;
        case 0x2E0:
            return 56;
        case 0x2F0:
            return 57;
        case 0x810:
            return 58;
        default:
            // An unlisted code of these two classes becomes 0, whereas codes of classes not
            // handled here pass through unchanged at the end.
            return 0;
        }
    }
    if (cls == 0x100) {
        int32_t n = int32_t(code & 15);
        // The numbers set in the preferences for project and client come first; the general rule
        // below would map the same digits to other codes.
        if (n == prf.PrfFldProject) return 17;
        if (n == prf.PrfFldClient) return 18;
        // Digits 1 to 7 count from 16 up, so 0x103 gives 16 + 2 = 18. Digits 0 and 8 both give 16,
        // since their low three bits are 0.
        return (code & 7) ? 16 + ((code - 1) & 7) : 16 + (code & 7);
    }
    return code;
}

// Only the low digit of class 0x100 is renumbered, and the digits 0 and 12 to 14 stay as they are,
// whatever the table holds for them. 0x103 becomes 0x10F, 0x10F becomes 0x102, and 0x10C stays
// 0x10C.
uint32_t ConvertColumnKind(uint32_t kind) {
    if ((kind & 0xF00) == 0x100) {
        static constexpr uint8_t kMap[16] = {0, 0, 1, 15, 12, 13, 10, 11, 4, 5, 6, 7, 12, 13, 14, 2};
        uint32_t low = kind & 15;
        bool mapped = (low >= 1 && low <= 11) || low == 15;
        return (kind & ~15u) | (mapped ? kMap[low] : low);
    }
    // Drops the class digit: 0x283 becomes 0x83. Class 0x100 has returned above and keeps its own.
    if ((kind & 0xF0) == 0x80) return 0x80 + (kind & 15);
    return kind;
}

// The high byte selects a group, the low five bits the entry in it. With bit 14 or 15 set, these
// two bits move down to bits 5 and 6: 0x4A03 gives 0xA00 + 3 + 32 = 0xA23.
uint32_t ConvertContactKind(uint32_t c) {
    uint32_t h = c >> 8;
    if (h & 0xC0) return ((h & 63) << 8) + (c & 31) + 32 * (c >> 14);
    // Groups 10 to 39 stay, groups from 48 keep their low four bits (0x3203 has group 50 and gives
    // 0x203), and the rest, below 10 or 40 to 47, fall to group 0.
    h = h >= 10 && h <= 39 ? h : h >= 48 ? h & 15 : 0;
    return (h << 8) + (c & 31);
}

// The shortest item length, its 4 head bytes included, with which the writer of a kind may read
// its fixed fields. The writers do not test the length again for these fields, so a writer that
// reads further needs a larger number here.
size_t MinimumSize(uint16_t kind) {
    switch (kind) {
    case 161:
        return 12;
    case 131:
    case 132:
    case 162:
    case 164:
    case 166:
        return 20;
    case 165:
        return 24;
    case 163:
    case 167:
        return 28;
    case 168:
    case 169:
    case 170:
        return 12;
    case 172:
    case 186:
        return 28;
    case 177:
        return 28;
    case 178:
    case 209:
    case 210:
        return 40;
    case 182:
        return 44;
    case 102:
        return 48;
    default:
        return 24; // texts, fields, forms: frame and two words
    }
}

// Old font numbers 0 and 1 (the system and the application font) and the face today's pages use for them.
constexpr uint16_t kOldDefaultFont = 1;
constexpr uint16_t kDefaultFont = 21;

// The kinds that need a font in force before they are written; DocConvertItems supplies the
// default face when none is set.
bool IsTextItem(uint16_t kind) {
    return kind == 174 || kind == 184 || kind == 185 || (kind >= 192 && kind <= 206);
}

// State for the items of one object, made anew by each DocConvertItems call. The writer behind w
// outlives it, so the attributes cached there carry over from object to object, while the origin
// starts at 0, 0 each time.
struct ObjectWriting {
    KeyWriter& w;
    uint32_t status = 0; // the object's index entry: its kind flags say what the item codes do not
    int32_t origin[2] = {0, 0};
    uint16_t listKind = 0;
};

// A column item: width (u32 at 4), column kind (u16 at 8), cell font and face (12, 14), size (16), justification
// (20), colour (24); title font and face (28, 30), size (32), justification (36), lines (38), colour (40); the title
// text as a short string at 48.
void WriteListColumn(ObjectWriting& o, const uint8_t* item, size_t n) {
    KeyWriter& w = o.w;
    DataWriteListColumn(w.buffer, "column", ConvertColumnKind(LoadU16(item + 8)));
    // The width is multiplied as a raw fixed-point integer: DocConvertObjects has put the division
    // by 65536 into w.scale already.
    DataWriteFloat(w.buffer, "width", float(double(w.scale) * I32(item + 4)));
    DocWriteTextFont(w, OldFontNumber(LoadU16(item + 12)), LoadU16(item + 14));
    DocWriteTextSize(w, OldTextSize(w, LoadU32(item + 16)));
    DocWriteTextJust(w, LoadU16(item + 20));
    DocWriteTextColor(w, LoadU32(item + 24));
    // Separates the two sets of text attributes: those written before this line belong to the
    // cells, those after it to the title. The same keys are used for both, so the order carries
    // the meaning.
    DataWriteLine(w.buffer, "title");
    DocWriteTextFont(w, OldFontNumber(LoadU16(item + 28)), LoadU16(item + 30));
    DocWriteTextSize(w, OldTextSize(w, LoadU32(item + 32)));
    DocWriteTextJust(w, LoadU16(item + 36));
    DataWriteInt(w.buffer, "tlines", LoadU16(item + 38));
    DocWriteTextColor(w, LoadU32(item + 40));
    WriteText(w, ItemText(item, n, 48));
    DataWriteLine(w.buffer, "end");
}

// The list table's rows are bounded by the table's own limit and by the item.
constexpr uint16_t kListRowsMax = 64;

// Writes the table block, closes it with "end" and then writes the columns, which the old format
// stores as separate items behind the table. The caller has checked that n is at least 44, which
// the row computation below needs.
void WriteList(ObjectWriting& o, const uint8_t* items, size_t size, const uint8_t* item, size_t n) {
    KeyWriter& w = o.w;
    WriteRect(w, "rect", item);
    uint16_t kind = LoadU16(item + 28);
    o.listKind = kind;
    DataWriteListKind(w.buffer, "kind", kind);
    DataWriteInt(w.buffer, "lst", LoadU16(item + 30));
    DataWriteFloat(w.buffer, "header", float(double(w.scale) * I32(item + 20)));
    DataWriteFloat(w.buffer, "height", float(double(w.scale) * I32(item + 24)));
    // The class digit of the list kind decides which of the two words carries the selection, and
    // whether it is a number or a choice.
    uint32_t cls = kind & 0xF00, word32 = LoadU16(item + 32), word34 = LoadU16(item + 34);
    uint32_t choice = 0, number = 0;
    if (cls == 0x400 || cls == 0x600 || cls == 0x900) {
        choice = 16;
        number = word34;
    } else if (cls == 0x500 || cls == 0xA00) {
        // The choice sits in the top four bits: a word of 0x3000 gives choice 3.
        choice = word32 >> 12;
    } else if (cls == 0xC00) {
        choice = 32;
        number = word32;
    }
    WriteListChoice(w.buffer, "choice", choice);
    DataWriteNonZero(w.buffer, "number", int32_t(number));
    DataWriteInt(w.buffer, "columns", LoadU16(item + 40));
    DataWriteInt(w.buffer, "first", LoadU16(item + 36));
    uint16_t rows = std::min<uint16_t>(LoadU16(item + 38), kListRowsMax);
    // Rows are u16 values from byte 44 on. An item of 60 bytes has room for (60 - 44) / 2 = 8, so
    // a stated count of 20 is cut to 8, and "count" matches the "row" lines that follow.
    rows = uint16_t(std::min<size_t>(rows, (n - 44) / 2));
    DataWriteInt(w.buffer, "count", rows);
    for (uint16_t k = 0; k < rows; ++k)
        DataWriteInt(w.buffer, "row", LoadU16(item + 44 + 2 * k));
    DataWriteLine(w.buffer, "end");
    // The column items that follow the table.
    for (size_t at = size_t(item - items) + n; size - at >= 4;) {
        uint16_t code = LoadU16(items + at), m = LoadU16(items + at + 2);
        // A length below 4 could not cover the item's own head, and 0 would keep the loop in
        // place; one beyond the remaining bytes would make size - at wrap in the next test.
        if (code == kEndCode || m < 4 || m > size - at) break;
        // Items of other codes and columns that are too short are stepped over without ending the
        // walk.
        if (code == 102 && m >= MinimumSize(102)) WriteListColumn(o, items + at, m);
        at += m;
    }
}

// Called by WriteWork, whose walk admits only components of at least 40 bytes. The low byte of the
// item code itself tells the kind of component.
void WriteComponent(KeyWriter& w, const uint8_t* item, size_t n) {
    DataWriteRailKind(w.buffer, "comp", LoadU16(item) & 0xFF);
    WriteRect(w, "rect", item);
    DataWriteInt(w.buffer, "sym", int16_t(LoadU16(item + 22)));
    DataWriteInt(w.buffer, "ort", int16_t(LoadU16(item + 30)));
    DataWriteInt(w.buffer, "first", int16_t(LoadU16(item + 24)));
    DataWriteInt(w.buffer, "count", int16_t(LoadU16(item + 26)));
    DataWriteInt(w.buffer, "label", int16_t(LoadU16(item + 28)));
    // Rounds to three decimals, so 1.23456 becomes 1.235; infinity and NaN become 0 and never
    // reach the text file.
    auto round3 = [](const uint8_t* p) {
        float v = LoadF32(p);
        return std::isfinite(v) ? float(Rint(double(v) * 1000.0) / 1000.0) : 0.0f;
    };
    DataWriteFloat(w.buffer, "space", round3(item + 32));
    DataWriteFloat(w.buffer, "width", round3(item + 36));
    ShortString type = ItemText(item, n, 40);
    DataWriteTextIfAny(w.buffer, "typ", SV(type));
    DataWriteLine(w.buffer, "end");
}

// Writes the frame block first and then one block for each component item behind it. Since the
// number of components is part of the frame block, the following items are walked twice.
void WriteWork(ObjectWriting& o, const uint8_t* items, size_t size, const uint8_t* item, size_t n) {
    KeyWriter& w = o.w;
    WriteRect(w, "rect", item);
    DocConvertKind(w.buffer, "kind", LoadU16(item + 20));
    DataWriteInt(w.buffer, "sym", LoadU16(item + 22));
    DataWriteInt(w.buffer, "ext", LoadU16(item + 26));
    DataWriteInt(w.buffer, "ort", int16_t(LoadU16(item + 30)));
    DataWriteLabelKind(w.buffer, "label", LoadU16(item + 28));
    float scale = LoadF32(item + 32), width = LoadF32(item + 36);
    DataWriteFloat(w.buffer, "scale", std::isfinite(scale) ? scale : 0);
    DataWriteFloat(w.buffer, "width", std::isfinite(width) ? width : 0);
    DataWriteTextIfAny(w.buffer, "typ", SV(ItemText(item, n, 40)));
    int32_t comps = 0;
    size_t start = size_t(item - items) + n;
    // Both passes go through this one walk, so the count and the components written follow the
    // same conditions and cannot disagree.
    auto walk = [&](auto take) {
        for (size_t at = start; size - at >= 4;) {
            uint16_t code = LoadU16(items + at), m = LoadU16(items + at + 2);
            if (code == kEndCode || m < 4 || m > size - at) break;
            uint16_t kind = code & 0xFF;
            // Kinds 209 and 210 are the components; other items between them are passed over.
            if ((code & 0x80) && (kind == 209 || kind == 210) && m >= MinimumSize(kind)) take(items + at, size_t(m));
            at += m;
        }
    };
    // The first pass only counts, because "comps" must stand before the "end" that closes the
    // frame block.
    walk([&](const uint8_t*, size_t) { ++comps; });
    DataWriteInt(w.buffer, "comps", comps);
    DataWriteLine(w.buffer, "end");
    walk([&](const uint8_t* c, size_t m) { WriteComponent(w, c, m); });
    w.extReference = LoadU16(item + 26);
}

// Handles kinds 192 to 206. The symbol a field belongs to is not in the field item; it is taken
// from gLastSymbolRef, so the symbol's object has to be converted before its fields.
void WriteField(ObjectWriting& o, const uint8_t* item, size_t n, uint16_t kind) {
    KeyWriter& w = o.w;
    uint16_t word = LoadU16(item + 20);
    switch (kind) {
    case 197:
        // This kind uses only the first byte of the word, the others the whole u16 or some of its
        // bits.
        DataWriteInt(w.buffer, "kind", item[20]);
        DataWriteInt(w.buffer, "sym", gLastSymbolRef);
        break;
    case 198:
        DataWriteFieldItemKind(w.buffer, 0xC6, ConvertContactKind(word));
        DataWriteInt(w.buffer, "que", int16_t(LoadU16(item + 22)));
        break;
    case 200:
        DataWriteFieldItemKind(w.buffer, 0xC7, word & 15);
        DataWriteInt(w.buffer, "sym", gLastSymbolRef);
        break;
    case 201:
        DataWriteFieldItemKind(w.buffer, 0xC8, word);
        DataWriteInt(w.buffer, "sym", gLastSymbolRef);
        break;
    default:
        DataWriteInt(w.buffer, "sym", gLastSymbolRef);
        break;
    }
    WriteRect(w, "rect", item);
    ShortString text = ItemText(item, n, 24);
    // A field without text gets no "text" block, unlike the plain text kinds, which write theirs
    // even when it is empty.
    if (text.length) WriteText(w, text);
}

// One main item; false when the items that follow it belong to it (and were written with it).
bool WriteMainItem(ObjectWriting& o, const uint8_t* items, size_t size, const uint8_t* item, size_t n, uint16_t code) {
    KeyWriter& w = o.w;
    // The low byte alone selects the writer; the bits above it play no part here.
    uint16_t kind = code & 0xFF;
    switch (kind) {
    case 131:
    case 132:
        WriteRect(w, "bound", item);
        break;
    case 161:
        WritePoint(w, "pt", item + 4);
        break;
    case 162:
        WritePoints(w, "line", item, 2);
        break;
    case 163:
        WritePoints(w, "curve", item, 3);
        break;
    case 164:
        WriteRect(w, "rect", item);
        break;
    case 165:
        // The radius writer scales the fixed-point value itself, as it does for the radius attribute.
        DocWriteRadius(w, float(I32(item + 20)));
        WriteRect(w, "rect", item);
        break;
    case 166:
        WriteRect(w, "rect", item, false);
        break;
    case 167: {
        WriteRect(w, "rect", item, false);
        // The old start angle is turned by 270 degrees and brought into one turn: 100 gives 370
        // and then 10.
        double start = std::fmod(double(I32(item + 20)) / 65536.0 + 270.0, 360.0);
        // fmod keeps the sign of its first operand: a start of -300 gives -30 and needs a full
        // turn added to become 330.
        if (start < 0) start += 360.0;
        DataWriteFloat(w.buffer, "ang", float(start));
        // The extent is not turned and not reduced to one turn, so a negative arc keeps its
        // direction.
        DataWriteFloat(w.buffer, "arc", float(double(I32(item + 24)) / 65536.0));
        break;
    }
    case 168:
    case 169:
    case 170: {
        // A closed polygon is told by its index entry's kind flag 0x400, not by its item code.
        bool closed = kind == 168 && (o.status & 0x400);
        // Each point takes 8 bytes after the 4-byte head: an item of 28 bytes has 3 points. When
        // closed, it is announced with 4.
        size_t count = (n - 4) / 8;
        DataWriteInt(w.buffer, kind == 168 ? "poly" : "pnts", int32_t(count + (closed && count ? 1 : 0)));
        for (size_t k = 0; k < count; ++k)
            WritePoint(w, "pt", item + 4 + 8 * k);
        // Repeats the first point as the last one, which is the extra point counted above.
        if (closed && count) WritePoint(w, "pt", item + 4);
        DataWriteLine(w.buffer, "end");
        break;
    }
    case 171:
        WriteRect(w, "rect", item);
        DataWriteInt(w.buffer, "count", LoadU16(item + 20));
        // The inset is a u16 with 8 fraction bits. The factor 256 lifts it to the 16 fraction bits
        // that w.scale expects: 384 stands for 1.5, and 384 * 256 / 65536 is 1.5 again.
        DataWriteFloat(w.buffer, "inset", float(double(w.scale) * 256.0 * LoadU16(item + 22)));
        break;
    case 172: {
        // Drawing streams are placed relative to the object's origin, other extensions by their
        // own rectangle without rounding.
        uint32_t type = LoadU32(item + 20);
        if (type == kExtStream)
            WriteRectAt(w, item, o.origin);
        else
            WriteRect(w, "rect", item, false);
        DataWriteExtensionKind(w.buffer, "type", type);
        DataWriteInt(w.buffer, "ext", LoadU16(item + 26));
        w.extReference = LoadU16(item + 26);
        break;
    }
    case 174:
        WriteRect(w, "rect", item);
        WriteText(w, ItemText(item, n, 24));
        break;
    case 184:
        DataWriteFeldKind(w.buffer, ConvertFieldCode(LoadU16(item + 20)));
        WriteRect(w, "rect", item);
        WriteText(w, ItemText(item, n, 24));
        break;
    case 185:
        DataWriteSide(w.buffer, "kind", LoadU16(item + 20));
        WriteRect(w, "rect", item);
        WriteText(w, ItemText(item, n, 24));
        break;
    case 186:
        WriteRect(w, "rect", item);
        DataWriteSymbolId(w.buffer, "sign", SymbolConvertID(I32(item + 20)));
        DataWriteInt(w.buffer, "align", LoadU16(item + 24));
        DataWriteInt(w.buffer, "logo", LoadU16(item + 26));
        break;
    case 177: {
        uint32_t symKind = LoadU16(item + 20);
        uint32_t reference = LoadU16(item + 22);
        // Kind 0x180 leaves the real kind to the symbol reference table. References count from 1;
        // one outside the table leaves 0x180 as it is.
        if (symKind == 0x180 && reference >= 1 && reference <= SymRefCount()) symKind = SymRefGetKind(reference);
        DocConvertKind(w.buffer, "kind", symKind);
        WriteRectAt(w, item, o.origin);
        // Kept for the field items of the objects that follow, which WriteField links to this
        // symbol.
        gLastSymbolRef = LoadU16(item + 22);
        DataWriteInt(w.buffer, "sym", LoadU16(item + 22));
        DataWriteInt(w.buffer, "ref", LoadU16(item + 24));
        DataWriteInt(w.buffer, "ext", LoadU16(item + 26));
        w.extReference = LoadU16(item + 26);
        break;
    }
    case 178:
        WriteWork(o, items, size, item, n);
        // The components behind this item are already written, so the caller must not go through
        // them again.
        return false;
    case 182:
        WriteList(o, items, size, item, n);
        return false;
    default:
        // A kind that has no case above and lies outside the field range writes nothing, and the
        // walk goes on.
        if (kind >= 192 && kind <= 206) WriteField(o, item, n, kind);
        break;
    }
    return true;
}

} // namespace

// The hook stays set for later conversions until it is replaced; null switches it off.
void OldConvertSetFault(OldConvertFault fault) {
    gFault = fault;
}

// Without a hook the answer is kStatusOK, and the replacement goes on as usual.
OSStatusCode OldConvertFaultAfterMove(const std::string& path) {
    return gFault ? gFault(path) : kStatusOK;
}

// fd is the finished new file, still open. The old file is moved aside before the descriptor is
// closed, so its name is free when the new file takes it. The descriptor is closed on every path,
// and the caller must not use it afterwards.
OSStatusCode OldConvertReplace(const std::string& path, int32_t fd) {
    int moved = FileRenameToBackup(path);
    if (moved != 0) {
        // The old file could not be moved, so the new one is given up and the old one keeps its
        // name.
        FileIOAbandon(fd);
        FileIOClose(fd);
        return OSStatusCode(moved);
    }
    OSStatusCode fault = OldConvertFaultAfterMove(path);
    if (fault != kStatusOK) FileIOAbandon(fd);
    // The close stands first in the condition so that it runs even after a fault; with the
    // operands swapped, a fault would leave the descriptor open.
    if (FileIOClose(fd) != 0 || fault != kStatusOK) {
        // The old file goes back under its own name.
        ShortString from, to;
        // A result other than 0 means success here, against the convention of the other file calls
        // in this function.
        if (URLGetPath(path, to, false) != 0) {
            // A copy is turned into the backup name, while `to` keeps the original name for the
            // way back.
            from = to;
            if (PathMakeBackupName(from)) static_cast<void>(FileRenamePath(from, to));
        }
        return kStatusSilent;
    }
    return kStatusOK;
}

// False means that no kind line was written for the object; the caller then leaves out its items
// and its "End" too.
bool DocConvertObjectName(DataBuffer* buffer, uint32_t status, uint16_t firstCode) {
    return DataWriteObjKind(buffer, status, firstCode) != 0;
}

// Call this before the first object of a page: otherwise attributes and the symbol reference of
// the previous conversion would leak into the new one.
void DocConvertResetObjects(KeyWriter& w) {
    KeyWriterResetAttributes(w);
    gLastSymbolRef = 0;
}

// Walks the item list once. Codes without bit 0x80 are attributes that change the writer's state,
// codes with it are drawn items, and 98, 99 and 355 are points handled on their own. The order
// must be kept, since an item is drawn with the attributes that came before it.
void DocConvertItems(KeyWriter& w, const uint8_t* items, size_t size, uint32_t status) {
    ObjectWriting o{w, status};
    for (size_t at = 0; size - at >= 4;) {
        const uint8_t* item = items + at;
        uint16_t code = LoadU16(item), n = LoadU16(item + 2);
        // A damaged length ends the object here; what was written before it stays in the page.
        if (code == kEndCode || n < 4 || n > size - at) break;
        // Moved on before the item is handled, so each `continue` below goes to the next item.
        at += n;
        if (code == 98 || code == 99 || code == 355) {
            if (n < 12) continue;
            // Only code 98 moves the origin used by WriteRectAt; all three codes write their
            // point.
            if (code == 98) {
                o.origin[0] = I32(item + 4);
                o.origin[1] = I32(item + 8);
            }
            WritePoint(w, "pt", item + 4);
            continue;
        }
        if (!(code & 0x80)) {
            // Codes 64 and 65 carry a font number at byte 4; numbers 0 and 1 are exchanged before
            // the attribute is converted.
            if ((code == 64 || code == 65) && n >= 8 && LoadU16(item + 4) <= kOldDefaultFont) {
                // The old system and application fonts stand for the default face.
                uint8_t patched[20] = {};
                // The items are read-only, so the change is made in a copy. The copy holds 20
                // bytes; a longer item is cut, and the length passed on is cut with it.
                std::memcpy(patched, item, std::min<size_t>(n, sizeof patched));
                StoreU16(patched + 4, kDefaultFont);
                DocConvertAttribute(w, patched, std::min<size_t>(n, sizeof patched), false);
            } else {
                DocConvertAttribute(w, item, n, false);
            }
            continue;
        }
        // An item too short for its kind is left out alone; the walk continues, since its length
        // was still good enough to step over it.
        if (n < MinimumSize(code & 0xFF)) continue;
        // A text whose object names no font is written in the default face: font 0 draws nothing.
        if (IsTextItem(code & 0xFF) && w.cache.font == 0) DocWriteTextFont(w, kDefaultFont, w.cache.face);
        // A list or a frame with components has written the items behind it, so the object is
        // finished.
        if (!WriteMainItem(o, items, size, item, n, code)) break;
    }
}

// The record must hold as many bytes as its first word says. A record with nothing behind its head
// gets no rectangle and no data, but its block is still opened and closed.
void DocConvertImageExtension(KeyWriter& w, const uint8_t* record, std::string_view kindName) {
    DataWriteText(w.buffer, "image", kindName);
    uint32_t size = LoadU32(record);
    if (size > kExtHead) {
        FloatRect frame{};
        // The frame is taken at scale 1, independent of the page's scale in w.
        ExtGetPictureSize(frame, record, 1.0f);
        float v[4] = {frame.x, frame.y, frame.w, frame.h};
        DataWriteRect(w.buffer, "rect", v);
        DataWriteBlock(w.buffer, "data", record + kExtHead, int32_t(size - kExtHead));
    }
    DataWriteLine(w.buffer, "End");
}

// The old bits say what is hidden, the new line lists what is shown, so each word is added when
// its bit is clear. With hide = 0x300 " ken" and " anl" are missing and the other 13 words appear;
// with 0 all 15 do.
void DocConvertHide(DataBuffer* b, std::string_view key, uint32_t hide) {
    // The field display words by the old files' bit layout.
    static constexpr struct {
        uint32_t bit;
        const char* word;
    } kHide[] = {{0x100, " ken"}, {0x200, " anl"}, {0x400, " ort"}, {0x800, " lge"}, {0x1000, " ans"},
                 {0x2000, " que"}, {0x4000, " typ"}, {0x8000, " bem"}, {0x1, " txt"},    {0x2, " tx1"},
                 {0x4, " tx2"},    {0x8, " tx3"},    {0x10, " tx4"},   {0x80, " pnt"},   {0x40, " anr"}};
    std::string line(key);
    for (const auto& h : kHide)
        if (!(hide & h.bit)) line += h.word;
    DataWriteLine(b, line);
}

// Gives other files the mapping that WriteField uses, as ConvertContactKind is local to this one.
uint32_t DocConvertContactKind(uint32_t oldKind) {
    return ConvertContactKind(oldKind);
}

// Returns false, with nothing written, for the old picture kind. Otherwise the record is written
// up to its "End", and the caller must have written the "Ext" line before.
bool DocConvertExtension(KeyWriter& w, const uint8_t* record, size_t size) {
    uint32_t kind = LoadU32(record + 4);
    if (kind == kExtPicture) return false;
    if (kind == kExtStream) {
        // Both heads must be present before the stream's name and items can be read; a shorter
        // record becomes an empty block.
        if (size >= kExtHead + kOldStreamHead) {
            const uint8_t* s = record + kExtHead;
            size_t n = size - kExtHead;
            ShortString name = StreamItemName(s + kOldStreamHead, n - kOldStreamHead);
            // Scale, offset and transform are put back after the stream, so that its conversion
            // cannot shift what is written next.
            float scale = w.scale, dx = w.dx, dy = w.dy;
            AffineMatrix m = w.transform;
            DocConvertStream(w, s, n, name);
            w.scale = scale;
            w.dx = dx;
            w.dy = dy;
            w.transform = m;
        } else {
            DataWriteLine(w.buffer, "End");
        }
        return true;
    }
    // A kind not listed here is still written with its data, under the name "0".
    const char* name = kind == kExtImage     ? "img"
                       : kind == kExtJpeg2000 ? "jp2"
                       : kind == kExtJpeg     ? "jpg"
                       : kind == kExtPdf      ? "pdf"
                       : kind == kExtPng      ? "png"
                                              : "0";
    DocConvertImageExtension(w, record, name);
    return true;
}

namespace {

// Most values come from the import record, but the norm and bmk settings are taken from the global
// project record, so that must be set up before a page is converted.
void DocConvertHeader(KeyWriter& w, const OldPageImport& p) {
    DataBuffer* b = w.buffer;
    DataWriteLine(b, "HEADER");
    DataWriteInt(b, "release", 1);
    DataWriteInt(b, "number", p.pageNumber);
    DataWritePaper(b, "format", p.pageFormat);
    DataWriteDate(b, "create", p.create);
    DataWriteDate(b, "modify", p.modify);
    DataWriteUnit(b, "unit", p.unit);
    DataWriteFloat(b, "scale", p.drawingScale);
    DataWriteFloat(b, "res", p.res);
    DataWriteRect(b, "paper", p.paper);
    DataWriteRect(b, "frame", p.frame);
    DataWriteRect(b, "paths", p.paths);
    DataWritePoint(b, "zero", p.zero);
    DataWriteDatePattern(b, "date", p.dateFormat & 0xF);
    DataWriteGrid(b, "grid", OldGridSize(p.grid));
    DocConvertHide(b, "hide", p.hide);
    DataWriteOptions(b, "option", p.option);
    DataWriteNorm(b, "norm", pro.norm);
    DataWriteBmk(b, "bmk", pro.bmk);
    DataWriteText(b, "coding", "UTF8");
    DataWriteLine(b, "END");
}

// The table has an 8-byte head that begins with the count, then 40 bytes for each layer, and must
// hold them all. Layers are numbered from 1 in the new file.
void DocConvertLayers(KeyWriter& w, const OldPageImport& p) {
    DataBuffer* b = w.buffer;
    const uint8_t* t = DataBytes(p.layers);
    uint32_t count = LoadU32(t);
    DataWriteInt(b, "LAYERS", int32_t(count));
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* r = t + 8 + 40 * k;
        uint16_t state = LoadU16(r + 2);
        DataWriteInt(b, "Layer", int32_t(k + 1));
        DataWriteInt(b, "used", LoadU16(r));
        // A state of 0 writes no line at all. 0x304 gives "state dxf show plot", 0x200 gives
        // "state std plot".
        if (state) {
            std::string line = "state";
            line += (state & 0x4) ? " dxf" : " std";
            if (state & 0x100) line += " show";
            if (state & 0x200) line += " plot";
            DataWriteLine(b, line);
        }
        bool dxf = state & 0x4;
        if (dxf) {
            DataWriteInt(b, "flags", LoadU16(r + 32));
            DataWriteInt(b, "color", LoadU16(r + 34));
            DataWriteInt(b, "ltype", LoadU16(r + 36));
            DataWriteInt(b, "lsize", LoadU16(r + 38));
        }
        // In a dxf layer the name ends at byte 32, where its four extra words begin; otherwise it
        // may use all 32 bytes up to the end of the record.
        ShortString name = OldTextToUTF8(r + 8, dxf ? 24 : 32);
        DataWriteText(b, "name", SV(name));
        DataWriteLine(b, "End");
    }
    DataWriteLine(b, "END");
}

// Records lie one behind the other after an 8-byte head, each as long as its first word says, so
// one bad size ends the section: the start of the next record would be unknown.
void DocConvertExtensions(KeyWriter& w, OldPageImport& p) {
    DataBuffer* b = w.buffer;
    const uint8_t* t = DataBytes(p.extensions);
    size_t length = DataLength(p.extensions), at = 8;
    uint32_t count = LoadU32(t);
    DataWriteInt(b, "EXTENSION", int32_t(count));
    for (uint32_t k = 0; k < count && length - at >= kExtHead; ++k) {
        const uint8_t* r = t + at;
        uint32_t size = LoadU32(r);
        if (size < kExtHead || size > length - at) break;
        at += size;
        if (LoadU32(r + 4) == kExtPicture) {
            // Old pictures are counted and left out; the count later turns the result into status
            // 17.
            ++p.unconvertible;
            continue;
        }
        // The number is the record's place in the old table, not a running count, since objects
        // refer to extensions by it. If the second of three is a picture, Ext 1 and Ext 3 are
        // written.
        DataWriteInt(b, "Ext", int32_t(k + 1));
        DataWriteInt(b, "cnt", int16_t(LoadU16(r + 8)));
        DocConvertExtension(w, r, size);
    }
    DataWriteLine(b, "END");
}

// Goes through the index in its order, which is also the order that ties fields to the symbol
// before them. The number after "OBJECTS" is that of the old index and includes entries that are
// then skipped.
void DocConvertObjects(KeyWriter& w, OldPageImport& p) {
    DocConvertResetObjects(w);
    // Coordinates are 16.16 fixed point, so the division by 65536 goes into the scale once. The
    // transform below is built from scale and offsets and must come after them.
    w.scale = float(kOldPointFactor / 65536.0);
    w.dx = p.dx;
    w.dy = p.dy;
    TransformSetScaleFlip(w.transform, w.dx, w.dy, w.scale);
    const uint8_t* index = DataBytes(p.index);
    uint32_t count = LoadU32(index);
    DataWriteInt(w.buffer, "OBJECTS", int32_t(count));
    bool haveLayer = false;
    uint32_t lastLayer = 0;
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* e = index + 8 + 16 * k;
        uint32_t status = LoadU32(e), offset = LoadU32(e + 4);
        // Deleted entries are skipped without counting as dropped; only an entry whose block is
        // missing or has 0 in its second word counts as a loss.
        if (status & kStatusDeleted) continue;
        OldBlock b = OldStreamBlockAt(p.stream, offset);
        if (!b.block || LoadU32(b.block + 4) == 0) {
            ++p.dropped;
            continue;
        }
        const uint8_t* items = b.block + 8;
        size_t n = b.size - 8;
        uint16_t first = n >= 2 ? LoadU16(items) : 0;
        if (!DocConvertObjectName(w.buffer, status, first)) continue;
        uint32_t layer = status >> kStatusLayerShift;
        // The layer line is written only when the layer changes. The flag is needed for a first
        // object on layer 0, which would otherwise look unchanged against the initial value.
        if (!haveLayer || layer != lastLayer) {
            DataWriteInt(w.buffer, "layer", int32_t(layer));
            haveLayer = true;
            lastLayer = layer;
        }
        w.cache.layer = layer;
        DocConvertItems(w, items, n, status);
        DataWriteLine(w.buffer, "End");
    }
    DataWriteLine(w.buffer, "END");
}

} // namespace

// Writes header, preview, sections and the "EOF" line in file order. A failed section does not
// stop the later ones; the error stays in w.status and is turned into the result at the end. The
// descriptor stays open, and closing or abandoning it is up to the caller.
OSStatusCode DocConvertWrite(OldPageImport& p, int32_t fd) {
    KeyWriter w{};
    KeyWriterInit(w, fd, 1, kTextEncodingMacRoman);
    w.scale = float(kOldPointFactor);
    p.unconvertible = 0;
    if (FileWriteHeader(fd, kFileTypePage, kFileVersionText) < 1) return kStatusWriteError;
    int64_t written = p.preview && DataLength(p.preview) > 0 ? FileWritePreview(fd, p.preview)
                                                              : FileWriteWords(fd, 8, FourCC('f', 'E', 'n', 'd'));
    if (written < 1) w.status = -1;
    // Each section gets its own buffer, which is flushed before the next begins. A section whose
    // data the page does not have is left out entirely.
    auto section = [&](bool exists, auto body) {
        if (!exists) return;
        if (!KeyWriterOpenBuffer(w)) {
            w.status = -2;
            return;
        }
        body();
        KeyWriterFlush(w);
    };
    section(true, [&] { DocConvertHeader(w, p); });
    section(p.layers != nullptr, [&] { DocConvertLayers(w, p); });
    section(p.extensions != nullptr, [&] { DocConvertExtensions(w, p); });
    // The dash styles are shared state for the object section. They are reset right after it, so
    // no pointer into the page remains once the page is released.
    OldDashStylesSet(p.styles);
    section(p.index != nullptr, [&] { DocConvertObjects(w, p); });
    OldDashStylesSet(nullptr);
    if (FileWriteLine(fd, "EOF") < 1) w.status = -1;
    if (w.status == -2) return kStatusWriteError;
    if (w.status != 0) return kStatusSectionNotWritten;
    // 17 means that the file is complete except for old pictures; callers treat it as a success
    // with a notice.
    return p.unconvertible ? OSStatusCode(17) : kStatusOK;
}

OSStatusCode DocConvertWriteFile(const std::string& path, OldPageImport& p) {
    int32_t fd = FileIOCreateAtomic(path, kFileMode);
    if (fd < 0) return kStatusCannotCreate;
    OSStatusCode status = DocConvertWrite(p, fd);
    // A page with pictures that could not be converted is still written whole; the caller tells the user.
    if (status != kStatusOK && status != 17) FileIOAbandon(fd);
    // The close can fail too, and then a success becomes an error; an earlier error is kept, as it
    // tells more.
    if (FileIOClose(fd) != 0 && (status == kStatusOK || status == 17)) status = kStatusSectionNotWritten;
    if (status == kStatusOK || status == 17) URLSetTypeIdentifier(path, ShortStringFrom("com.brenlow.vrd"));
    return status;
}

// Opens an old page by way of a converted file in a temporary folder, so the page is read by the
// same reader as one of today's format. g is filled only by that read.
OSStatusCode DocOpenOldPage(const std::string& path, GraphicRecord* g, int32_t number) {
    OldPageImport page{};
    OSStatusCode status = DocImportFile(path, page);
    if (status != kStatusOK) return status;
    page.pageNumber = uint16_t(number);
    // Article type texts and symbol positions travel with the page. The document words the import took from the
    // open documents stay, as the converter writes them: a page document takes them from its file, and without the
    // colour word it would be drawn in black.
    page.option |= 0x60000;
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    std::string folder;
    // The folder is made anew for this call, so the fixed file name inside it cannot clash with
    // another page being opened.
    if (ec || FilesMakeTemporaryFolder((tmp / "orvanta-page-").string(), folder) != 0) {
        DocImportRelease(page);
        return kStatusCannotCreate;
    }
    std::string converted = folder + "/page.vrd";
    status = DocConvertWriteFile(converted, page);
    // Taken over before the release, together with the page's other data, is done with; objects
    // lost in the import are reported through this global count.
    ImportErrorCount += page.dropped;
    DocImportRelease(page);
    if (status == kStatusOK || status == kStatusOldPictures) {
        // A read error replaces the status; after a good read the notice about old pictures
        // survives and reaches the caller.
        OSStatusCode read = DocReadFile(converted, g);
        if (read != kStatusOK) status = read;
    }
    // The file goes first, then the folder that held it. This also runs when the conversion or the
    // read has failed.
    FilesRemove(converted);
    FilesRemove(folder);
    return status;
}
