// Shared sections of the page file: attribute lines, the EXTENSION section and drawing-stream entries.
#include "fileformats/page_sections.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/font_numbers.h"
#include "core/graphic_extension.h"
#include "core/object_items.h"
#include "core/text_measure.h"
#include "fileformats/key_names.h"
#include "render/drawing_stream.h"
#include "render/line_styles.h"

namespace {

// Records a value in the writer's cache; true when it differs from the value last written, so the line is due.
// The stores and streams as the EXTENSION section and the drawing-stream entries restore them.
int32_t GraphicExtensionAppend(RecordArray* store, const ExtensionHead& head, const void* data, int32_t n) {
    return GraphicExtAppendRecord(store, head, data, n);
}
int32_t GraphicExtensionAppendStream(RecordArray* store, const ExtensionHead& head, const void* data, int32_t n) {
    return GraphicExtAppendStream(store, head, data, n);
}
void StreamAddPict(DataBuffer* s, float x, float y, float w, float h, const void* data, int32_t length) {
    StreamAddImage(s, x, y, w, h, data, length);
}
void StreamFinish(DataBuffer* s) {
    StreamSetLength(s);
}

// The cache changes before anything is written, so a caller that gets true must write the line, or
// later equal values are dropped. A NaN never equals itself and is therefore due every time.
template <class T> bool CacheUpdate(T& cached, T value) {
    if (cached == value) return false;
    cached = value;
    return true;
}

std::string_view SV(const ShortString& s) {
    return ShortStringView(s);
}
std::string_view SV(KeyLineText s) {
    return ShortStringView(s);
}

// A key followed by a name that carries its own leading blank (custom dashes, small fill kinds).
void WriteKeyName(DataBuffer* b, std::string_view key, const ShortString& name) {
    // The name's own blank serves as the separator here: key "lkind" and name " 4 2" give the line
    // "lkind 4 2". The key is cut to kKeyMax by hand because DataWriteLine gets the finished line.
    if (name.length > 0 && name.text[0] == ' ')
        DataWriteLine(b, std::string(key.substr(0, kKeyMax)) + std::string(SV(name)));
    else
        DataWriteText(b, key, SV(name));
}

// Turns an angle to the opposite sense within 0 up to but not including 360: 90 gives 270, 0 gives
// 0, and 450 gives -90 and then 270. Applied twice it returns the starting angle in that range, so
// writer and reader share it.
float TurnAngle(float r) {
    float t = std::fmod(360.0f - r, 360.0f);
    if (t < 0) t += 360.0f;
    return t;
}

} // namespace

// ---- Attribute lines

void DocWriteRotate(KeyWriter& w, float r) {
    // The cache holds the angle as given, before turning. DocWriteStreamRotate uses the same cache
    // field but writes the angle unturned, so the two must not be mixed without resetting the
    // attributes between them.
    if (CacheUpdate(w.cache.rotation, r)) DataWriteFloat(w.buffer, "rotate", TurnAngle(r));
}

void DocWriteStreamRotate(KeyWriter& w, float r) {
    if (CacheUpdate(w.cache.rotation, r)) DataWriteFloat(w.buffer, "rotate", r);
}

void DocWriteRadius(KeyWriter& w, float r) {
    // Not cached, unlike the other attributes: the stream reader clears the radius once a shape
    // has used it, so each rounded shape needs its own line even when the radius repeats.
    DataWriteFloat(w.buffer, "radius", r * w.scale);
}

void DocWriteArrowBegin(KeyWriter& w, uint16_t code) {
    // Bit 0x4000 only marks the object as a dimension. The mask below leaves out bits 0x7000, so
    // code 0x4000 writes no arrow line, while 0x4001 sets the mark and writes one.
    if (code & 0x4000) w.dimension = true;
    if (code & 0x8FFF) DataWriteText(w.buffer, "arrbeg", SV(ArrowGetName(code)));
}

void DocWriteArrowEnd(KeyWriter& w, uint16_t code) {
    if (code & 0x4000) w.dimension = true;
    if (code & 0x8FFF) DataWriteText(w.buffer, "arrend", SV(ArrowGetName(code)));
}

void DocWriteLineKind(KeyWriter& w, uint32_t kind) {
    // Two values are kept: the kind the caller gave and the value that stands in the file. They
    // differ after a wire kind, where the written value is built from the colour.
    if (w.cache.lineKindGiven == kind) return;
    w.cache.lineKindGiven = kind;
    w.cache.lineKindWritten = kind;
    // Kinds from 256 up number the custom dashes of the current record, so 258 asks for custom
    // dash 2; smaller kinds are built-in dashes.
    ShortString name = kind >= 256 ? DashGetCustomName(w.record, int32_t(kind - 256)) : DashGetName(kind);
    WriteKeyName(w.buffer, "lkind", name);
}

void DocWriteWireKind(KeyWriter& w, uint32_t kind, uint32_t color) {
    w.cache.lineKindGiven = kind;
    int32_t code = WireColorCode(color);
    // The value joins the colour code with a flag for any of the low five kind bits: code 3 with
    // kind 1 gives 0x1803, and with kind 0x20 gives 0x1003. A code of zero or less counts as 0.
    uint32_t value = 0x1000 + uint32_t(code > 0 ? code : 0) + ((kind & 0x1F) ? 0x800 : 0);
    // The complement differs from the colour in every bit, so the next DocWriteLineColor with this
    // same colour is sure to see a change.
    if (code > 0) w.cache.lineColor = ~color; // the colour line is written again after a wire colour
    if (CacheUpdate(w.cache.lineKindWritten, value))
        DataWriteText(w.buffer, "lkind", "W_" + std::string(SV(WireColorGetName(value))));
}

void DocWriteLineCaps(KeyWriter& w, uint32_t caps) {
    if (CacheUpdate(w.cache.caps, caps)) DataWriteInt(w.buffer, "lcaps", int32_t(caps));
}

void DocWriteLineJoin(KeyWriter& w, uint32_t join) {
    if (CacheUpdate(w.cache.join, join)) DataWriteInt(w.buffer, "ljoin", int32_t(join));
}

void DocWriteLineSize(KeyWriter& w, float size) {
    if (CacheUpdate(w.cache.lineSize, size)) DataWriteFloat(w.buffer, "lsize", size);
}

void DocWriteLineColor(KeyWriter& w, uint32_t color) {
    if (CacheUpdate(w.cache.lineColor, color)) DataWriteHex(w.buffer, "lcolor", color);
}

ShortString FillGetName(uint32_t kind, uint32_t width) {
    // The top four bits of the low word choose the family. 0x1005 is sized pattern 5 and needs the
    // width; 0x2000 kinds pass whole to the gradient names; others are plain patterns, where a
    // kind above 32, such as 40, falls back to pattern 0.
    switch (kind & 0xF000) {
    case 0x1000:
        return PatternGetSizedName(int32_t(kind & 0xFFF), int32_t(width));
    case 0x2000:
        return GradientGetName(kind);
    default:
        return PatternGetName(kind <= 32 ? kind : 0);
    }
}

uint32_t FillKindFromText(std::string_view text) {
    if (text.empty()) return 0;
    switch (text[0]) {
    // Names with H can be hatches or patterns. The hatch lookup is tried first and counts as found
    // only when its low 16 bits are not zero; otherwise the pattern names decide.
    case 'H': {
        uint32_t hatch = HatchFromName(text);
        return (hatch & 0xFFFF) ? hatch : PatternFromName(text);
    }
    case 'G':
        return GradientFromName(text);
    case 'F':
        return FillFromName(text);
    default: {
        // The range is checked before the cast, since converting a double that does not fit in
        // uint32_t is undefined. Zero, negative, too large and NaN values all give kind 0.
        double v = KeyNumberFromText(text);
        return v > 0 && v < 4294967296.0 ? uint32_t(v) : 0;
    }
    }
}

void DocWriteFillKind(KeyWriter& w, uint32_t kind, uint32_t width) {
    // The cache compares names, not kinds, because the width can change the name of a sized
    // pattern while the kind stays the same. Kinds that share a name need only one line.
    ShortString name = FillGetName(kind, width);
    if (PStringEqual(name, w.cache.fillName)) return;
    w.cache.fillName = ShortStringFrom(SV(name), 15);
    WriteKeyName(w.buffer, "fkind", name);
}

void DocWriteFillColor(KeyWriter& w, uint32_t color) {
    if (CacheUpdate(w.cache.fillColor, color)) DataWriteHex(w.buffer, "fcolor", color);
}

ShortString FontGetNameOrDefault(uint32_t font) {
    ShortString name;
    // Only the low 16 bits count, read as a signed number, so 0xFFFF asks for font -1. A font
    // without a name is written as Helvetica, which keeps the line from having an empty value.
    FontGetName(name, int32_t(int16_t(font)), kFontStopWhole);
    return name.length ? name : ShortStringFrom("Helvetica");
}

// Splits the face into two attributes: the low three bits go to "tface", and bits 0x20 and 0x40
// become a kern of -0.08 or 0.08. With both bits or neither the kern is 0. Face 0x21 thus gives
// "tface" 1 and "tkern" -0.08.
void DocWriteTextFont(KeyWriter& w, uint32_t font, uint32_t face) {
    if (CacheUpdate(w.cache.font, font)) DataWriteText(w.buffer, "tfont", SV(FontGetNameOrDefault(font)));
    if (CacheUpdate(w.cache.face, face & 7)) DataWriteInt(w.buffer, "tface", int32_t(face & 7));
    float kern = (face & 0x20) && !(face & 0x40) ? -0.08f : (face & 0x40) && !(face & 0x20) ? 0.08f : 0.0f;
    DocWriteTextKern(w, kern);
}

void DocWriteTextKern(KeyWriter& w, float kern) {
    if (CacheUpdate(w.cache.kern, kern)) DataWriteFloat(w.buffer, "tkern", kern);
}

void DocWriteTextSize(KeyWriter& w, float size) {
    if (CacheUpdate(w.cache.textSize, size)) DataWriteFloat(w.buffer, "tsize", size);
}

void DocWriteTextJust(KeyWriter& w, uint32_t just) {
    if (CacheUpdate(w.cache.textJust, just)) DataWriteInt(w.buffer, "tjust", int32_t(just));
}

void DocWriteTextLine(KeyWriter& w, float line) {
    if (CacheUpdate(w.cache.textLine, line)) DataWriteFloat(w.buffer, "tline", line);
}

void DocWriteTextColor(KeyWriter& w, uint32_t color) {
    if (CacheUpdate(w.cache.textColor, color)) DataWriteHex(w.buffer, "tcolor", color);
}

void DocWriteLayerNumber(KeyWriter& w, uint32_t layer) {
    if (CacheUpdate(w.cache.layer, layer)) DataWriteInt(w.buffer, "layer", int32_t(layer));
}

// Stores one attribute line in r.attr, where it stays in force for following objects until another
// line changes it. Returns false for a key it does not know and leaves the attributes alone. Pass
// turned for lines from DocWriteRotate, whose angle must be turned back, and false for drawing
// streams, which keep it as it is.
bool ReadObjectAttribute(KeyReader& r, bool turned) {
    std::string_view key = SV(r.key), value = SV(r.value);
    KeyReaderAttributes& a = r.attr;
    auto number = [&]() __attribute__((always_inline)) {
        return float(AttributeValueNumber(value));
    };
    auto word = [&]() __attribute__((always_inline)) {
        return AttributeValueWord(value);
    };
    // Every attribute key has four bytes or more; the first byte picks the few keys to compare with.
    if (key.size() < 4) return false;
    switch (key[0]) {
    // A line kind starting with W comes from the "W_" names of DocWriteWireKind; other names are
    // dashes, looked up with the record because custom dashes belong to it. The layer keeps its
    // low eight bits, so 300 becomes 44.
    case 'l':
        if (key == "layer")
            a.layer = word() & 0xFF;
        else if (key == "lkind")
            a.lineKind = !value.empty() && value[0] == 'W' ? WireColorFromName(value) : DashFromName(r.record, value);
        else if (key == "lcaps")
            a.caps = word();
        else if (key == "ljoin")
            a.join = word();
        else if (key == "lsize")
            a.lineSize = number();
        else if (key == "lcolor")
            a.lineColor = word();
        else
            return false;
        break;
    case 'r':
        if (key == "rotate")
            a.rotation = turned ? TurnAngle(number()) : number();
        else if (key == "radius")
            a.radius = number();
        else
            return false;
        break;
    case 'a':
        if (key == "arrbeg")
            a.arrowBegin = ArrowFromName(value);
        else if (key == "arrend")
            a.arrowEnd = ArrowFromName(value);
        else
            return false;
        break;
    case 'f':
        if (key == "fkind")
            a.fillKind = FillKindFromText(value);
        else if (key == "fcolor")
            a.fillColor = word();
        else
            return false;
        break;
    case 't':
        if (key == "tfont") {
            // Font number 0 means the name was not resolved, and font 21 takes its place.
            int32_t font = FontGetNumber(FontsRefData, KeyLineShort(r.value));
            a.font = uint32_t(font ? font : 21);
        } else if (key == "tface")
            a.face = word();
        else if (key == "tkern")
            a.kern = number();
        else if (key == "tsize")
            a.textSize = number();
        else if (key == "tjust")
            a.textJust = word();
        else if (key == "tline")
            a.textLine = number();
        else if (key == "tcolor")
            a.textColor = word();
        else
            return false;
        break;
    default:
        return false;
    }
    return true;
}

// ---- Drawing-stream entries

namespace {

// Recognises picture data by its leading bytes. Each length test comes before the bytes are
// touched, so short or empty data is never read past its end and falls through to kExtImage. JPEG
// 2000 has two forms: the boxed file, with its mark at offset 4, and the bare codestream.
uint32_t PictureDataKind(const uint8_t* data, size_t n) {
    if (n >= 4 && std::memcmp(data, "%PDF", 4) == 0) return kExtPdf;
    if (n >= 8 && std::memcmp(data, "\x89PNG", 4) == 0) return kExtPng;
    if (n >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return kExtJpeg;
    if (n >= 12 && std::memcmp(data + 4, "jP  ", 4) == 0) return kExtJpeg2000;
    if (n >= 4 && std::memcmp(data, "\xFF\x4F\xFF\x51", 4) == 0) return kExtJpeg2000;
    return kExtImage;
}

// The item's frame (and `extra` words after it) as a number list, the frame turned by the transform.
void WriteMappedRect(KeyWriter& w, std::string_view key, const uint8_t* item, int extra = 0) {
    FloatRect r = ItemRect(item);
    float v[6] = {r.x, r.y, r.w, r.h, 0, 0};
    // Only the frame is transformed. The extra words, stored from offset 20 on, are added
    // afterwards unchanged, and v has room for two of them at most.
    TransformRect(w.transform, v);
    for (int k = 0; k < extra; ++k)
        v[4 + k] = ItemF32(item, 20 + 4 * size_t(k));
    DataWriteNumbers(w.buffer, key, v, 4 + extra);
}

// Writes the items in stream order, which matters: attribute items become attribute lines that
// hold for the shapes after them, and the cache drops repeats.
void DocWriteStreamItems(KeyWriter& w, const uint8_t* s, size_t limit) {
    DataWriteLine(w.buffer, "stream");
    // The walk ends at offset 0, at an item without a span, or at the end item. The span is
    // checked before the item is read, so nothing beyond the limit is touched.
    for (size_t at = kStreamHeaderSize; at != 0; at = StreamNextOffset(s, limit, at)) {
        if (StreamItemSpan(s, limit, at) == 0) break;
        const uint8_t* item = s + at;
        uint16_t code = ItemCode(item);
        if (code == kStmEnd) break;
        if (!StreamItemFits(item)) continue; // a damaged item writes nothing
        PairItem pair{};
        ItemLoad(item, pair);
        // Read before the kind of item is known, so the value has a meaning only in the cases that
        // store a float at offset 4; others take the pair or the raw word.
        float value = ItemF32(item, 4);
        // The low byte names the item and the high bits carry flags such as kStmCubic, so the case
        // labels are masked in the same way.
        switch (code & 0xFF) {
        case kStmRotate:
            DocWriteStreamRotate(w, value);
            break;
        case kStmRadius:
            DocWriteRadius(w, value);
            break;
        case kStmLineType:
            // Bit 0x20 holds back the kind line, yet caps and join still follow. The join is fixed
            // at 1, and the cache keeps it from being repeated.
            if (!(pair.first & 0x20)) DocWriteLineKind(w, pair.first);
            DocWriteLineCaps(w, pair.second);
            DocWriteLineJoin(w, 1);
            break;
        case kStmLineSize:
            DocWriteLineSize(w, value);
            break;
        case kStmLineColor:
            DocWriteLineColor(w, ItemU32(item, 4));
            break;
        case kStmFillStyle:
            DocWriteFillKind(w, pair.first, pair.second);
            break;
        case kStmFillColor:
            DocWriteFillColor(w, ItemU32(item, 4));
            break;
        case kStmTextFont:
            // DocWriteTextFont is not used here because it would cut the face to three bits and
            // derive a kern from it. In a stream the face is written whole and no kern line is
            // added.
            if (w.cache.font != pair.first) {
                w.cache.font = pair.first;
                DataWriteText(w.buffer, "tfont", SV(FontGetNameOrDefault(pair.first)));
            }
            if (w.cache.face != pair.second) {
                w.cache.face = pair.second;
                DataWriteInt(w.buffer, "tface", pair.second);
            }
            break;
        case kStmTextSize:
            DocWriteTextSize(w, value);
            break;
        case kStmTextView:
            DocWriteTextJust(w, pair.first);
            // The line spacing is stored in 256ths: 384 is written as 1.5.
            DocWriteTextLine(w, pair.second / 256.0f);
            break;
        case kStmTextColor:
            DocWriteTextColor(w, ItemU32(item, 4));
            break;
        case kStmOrigin & 0xFF:
        case kStmPoint & 0xFF:
        case kStmLine & 0xFF:
        case kStmCurve & 0xFF: {
            std::vector<FloatPoint> pts = ItemPoints(item);
            float v[6] = {0, 0, 0, 0, 0, 0};
            // At most three points fit in v; extra ones are ignored and absent ones stay 0.
            for (size_t k = 0; k < pts.size() && k < 3; ++k) {
                v[2 * k] = pts[k].x;
                v[2 * k + 1] = pts[k].y;
                TransformPoint(w.transform, v + 2 * k);
            }
            uint8_t shape = code & 0xFF;
            const char* key = shape == (kStmOrigin & 0xFF)  ? "pt"
                              : shape == (kStmPoint & 0xFF) ? "Point"
                              : shape == (kStmLine & 0xFF)  ? "Line"
                                                            : "Curve";
            // An origin or point is written as one coordinate pair even if the item held none.
            // Lines and curves write two numbers for each point found, so a two-point line gives
            // four.
            if (shape == (kStmOrigin & 0xFF) || shape == (kStmPoint & 0xFF))
                DataWritePoint(w.buffer, key, v);
            else
                DataWriteNumbers(w.buffer, key, v, int32_t(2 * std::min<size_t>(pts.size(), 3)));
            break;
        }
        case kStmRect & 0xFF:
            WriteMappedRect(w, "Rect", item);
            break;
        case kStmRRect & 0xFF:
            // The radius must come before the shape, because the reader uses the radius in force
            // when it meets "RRect".
            DocWriteRadius(w, ItemF32(item, 20));
            WriteMappedRect(w, "RRect", item);
            break;
        case kStmOval & 0xFF:
            WriteMappedRect(w, "Oval", item);
            break;
        case kStmArc & 0xFF:
            WriteMappedRect(w, "Arc", item, 2);
            break;
        case kStmPoly & 0xFF:
        case kStmPath & 0xFF: {
            std::vector<FloatPoint> pts = ItemPoints(item);
            const char* key = (code & 0xFF) == (kStmPoly & 0xFF) ? "Poly" : (code & kStmCubic) ? "CPath" : "QPath";
            // The count goes first, then one "pt" line for each point and a closing "end". On
            // reading, the count is limited to the points really found.
            DataWriteInt(w.buffer, key, int32_t(pts.size()));
            for (const FloatPoint& p : pts) {
                float v[2] = {p.x, p.y};
                TransformPoint(w.transform, v);
                DataWritePoint(w.buffer, "pt", v);
            }
            DataWriteLine(w.buffer, "end");
            break;
        }
        case kStmPict & 0xFF: {
            // Only an item with the has-data flag carries data; the walk has checked that it lies in the stream.
            StreamPictData data = StreamItemPictData(item);
            DataWriteExtensionKind(w.buffer, "type", PictureDataKind(data.bytes, data.length));
            // The frame is written ahead of the data because the reader remembers the last "rect"
            // and applies it when "Pict", "Comp" or "Text" arrives.
            WriteMappedRect(w, "rect", item);
            DataWriteBlock(w.buffer, "Pict", data.bytes, int32_t(data.length));
            break;
        }
        case kStmComp & 0xFF: {
            WriteMappedRect(w, "rect", item);
            // The kind and the colour follow the frame at offsets 20 and 24. For a kind other than
            // rail or cond the frame and colour lines are still written, but no "Comp" line, so
            // reading brings back no object.
            uint32_t kind = ItemU32(item, 20);
            DocWriteFillColor(w, ItemU32(item, 24));
            if (kind == kKindRail)
                DataWriteText(w.buffer, "Comp", "rail");
            else if (kind == kKindCond)
                DataWriteText(w.buffer, "Comp", "cond");
            break;
        }
        case kStmText & 0xFF: {
            WriteMappedRect(w, "rect", item);
            ShortString text = StreamItemText(item);
            DataWriteBlock(w.buffer, "Text", text.text, text.length);
            break;
        }
        default:
            break;
        }
    }
}

} // namespace

// Writes one symbol: header lines, "stream", the items and "End". A null stream or one shorter
// than its header writes nothing at all, so a caller that has already opened an entry must close
// it itself, as DocWriteStreamExtension does.
void DocWriteStreamEntry(KeyWriter& w, const uint8_t* s, size_t size, const ShortString& name, int32_t unit) {
    if (!s || size < size_t(kStreamHeaderSize)) return;
    // DocReadStream also resets its attributes at the start of a symbol. Without this reset,
    // values cached from an earlier object could hold back lines that the reader needs.
    KeyWriterResetAttributes(w);
    StreamHeader h;
    std::memcpy(&h, s, sizeof h);
    size_t limit = StreamLimit(s, size);
    DataWriteSymbolId(w.buffer, "symbol", h.stream);
    DataWriteCount(w.buffer, "secs", h.secs);
    DataWriteSymKind(w.buffer, "kind", h.kind);
    float scale = StreamItemScale(s, limit, kStreamHeaderSize);
    // A negative unit writes the unit as text and any other as a unit number. In both forms a
    // positive scale overrides the choice, with "mm" or unit 1.
    if (unit < 0)
        DataWriteText(w.buffer, "unit", scale > 0 ? "mm" : "pt");
    else
        DataWriteUnit(w.buffer, "unit", scale > 0 ? 1 : unit);
    DataWriteFloat(w.buffer, "scale", scale);
    // The vertical axis is flipped, so the far edge becomes the new origin: y 10 with height 20 is
    // written as -30, the height unchanged.
    float frame[4] = {h.frame.x, -(h.frame.y + h.frame.h), h.frame.w, h.frame.h};
    DataWriteRect(w.buffer, "frame", frame);
    DataWriteText(w.buffer, "name", SV(name));
    DocWriteStreamItems(w, s, limit);
    DataWriteLine(w.buffer, "End");
}

void DocWriteStreamExtension(KeyWriter& w, const uint8_t* record) {
    uint32_t size = LoadU32(record);
    // The record's size includes its 16-byte head: size 40 leaves 24 bytes of stream. Testing
    // first keeps a smaller size from wrapping round to a huge unsigned length.
    size_t n = size > 16 ? size - 16 : 0;
    if (n < size_t(kStreamHeaderSize)) {
        // No stream to write: the entry is still closed, so that the next one is read as its own.
        DataWriteLine(w.buffer, "End");
        return;
    }
    const uint8_t* s = record + 16;
    ShortString name =
        n > size_t(kStreamHeaderSize) ? StreamItemName(s + kStreamHeaderSize, n - kStreamHeaderSize) : ShortString{};
    DocWriteStreamEntry(w, s, n, name);
}

// Reads a symbol whose "symbol" line is the current one. The result may be null, and otherwise
// belongs to the caller, who must release it as DocReadStreamExtension does.
DataBuffer* DocReadStream(KeyReader& r) {
    KeyReaderResetAttributes(r);
    StreamResetPen(0);
    TransformSetScale(r.transform, r.scale);
    // The id is on the current line and has to be taken before the next ReadKeyLine replaces it.
    uint32_t id = SymbolIdFromText(SV(r.value));
    uint32_t kind = 0, secs = 0;
    float bounds[4] = {0, 0, 0, 0}, scale = 0;
    ShortString name;
    bool inItems = false;
    // Reading goes on while the call returns a positive result or a key was found; only a result
    // of 0 or less together with an empty key ends it.
    auto more = [&]() { return ReadKeyLine(r) > 0 || r.key.length > 0; };
    while (more()) {
        std::string_view key = SV(r.key);
        if (key == "stream") {
            inItems = true;
            break;
        }
        if (key == "End") break;
        if (key == "secs")
            secs = KeyNumberClamp<uint32_t>(KeyNumberFromText(SV(r.value)));
        else if (key == "kind")
            kind = SymKindFromName(SV(r.value));
        else if (key == "scale")
            scale = float(KeyNumberFromText(SV(r.value)));
        else if (key == "frame") {
            KeyReaderReadRect(r, bounds);
            TransformRect(r.transform, bounds);
        } else if (key == "name")
            name = ShortStringFrom(SV(r.value), 63);
    }
    // Created only after the header lines are through, since the frame, id, count and kind are all
    // needed at once and may come in any order.
    DataBuffer* s = StreamCreate(bounds[0], bounds[1], bounds[2], bounds[3], id, secs, kind);
    if (s) {
        StreamAddName(s, name);
        StreamAddOrigin(s, 0, 0);
        if (scale > 0) StreamAddScale(s, scale);
    }
    // A symbol closed before its "stream" line still becomes a finished stream with an end item
    // and a length. DocReadStreamItems must not run then, as it would read into the next entry.
    if (!inItems) {
        if (s) {
            StreamAddMark(s, kStmEnd);
            StreamFinish(s);
        }
        return s;
    }
    DocReadStreamItems(r, s);
    return s;
}

// The item lines of a drawing stream after its "stream" line, up to "End", appended to the stream; then the end
// item and the length.
void DocReadStreamItems(KeyReader& r, DataBuffer* s) {
    auto more = [&]() { return ReadKeyLine(r) > 0 || r.key.length > 0; };
    KeyReaderAttributes& a = r.attr;
    float rect[4] = {0, 0, 0, 0};
    // One buffer for all shapes of the entry, with x and y for each of kReaderPointMax points.
    std::vector<float> points(2 * kReaderPointMax);
    // Attribute lines change only r.attr. They reach the stream through this and the next helper,
    // which must run before the shape is added so that the items stand ahead of it.
    auto line = [&]() {
        StreamSetLineType(s, uint16_t(a.lineKind), uint16_t(a.caps));
        StreamSetLineSize(s, a.lineSize);
        StreamSetLineColor(s, a.lineColor);
    };
    auto fill = [&]() {
        // The fill kind holds two 16-bit halves: 0x00081003 is stored as kind 0x1003 and width 8,
        // the pair the writer passes to DocWriteFillKind.
        StreamSetFillStyle(s, uint16_t(a.fillKind), uint16_t(a.fillKind >> 16));
        StreamSetFillColor(s, a.fillColor);
    };
    // Takes the next n numbers of the current line as they stand; the caller applies the
    // transform. At most six fit in v.
    auto mapped = [&](int n, float* out) {
        for (int k = 0; k < n; ++k)
            out[k] = KeyReaderNextNumber(r);
    };
    while (more()) {
        std::string_view key = SV(r.key);
        if (key == "End") break;
        if (!s) {
            // Without a stream the entry is read through to its end; data blocks are still stepped over.
            if (key == "Pict" || key == "Text") KeyReaderGetData(r, KeyReaderValueInt(r));
            continue;
        }
        // In ASCII the small letters come after '_' and the capitals before it, so this one test
        // parts attribute and helper lines from shapes. An empty key passes on and matches no
        // shape.
        if (!key.empty() && key[0] > '_') {
            if (key == "pt") {
                // A "pt" line met here is not part of a polygon, whose points are read together
                // with it. Its numbers are consumed and dropped; the stream already got its origin
                // when it was created.
                KeyReaderNextNumber(r);
                KeyReaderNextNumber(r);
            } else if (key == "rect") {
                KeyReaderReadRect(r, rect);
            } else if (key != "scale" && key != "type") {
                // Unknown keys are passed over, as the result is not used, so an unfamiliar line
                // does not end the entry.
                ReadObjectAttribute(r, false);
            }
            continue;
        }
        float v[6];
        if (key == "Point") {
            mapped(2, v);
            TransformPoint(r.transform, v);
            StreamSetLineSize(s, a.lineSize);
            StreamSetLineColor(s, a.lineColor);
            StreamAddPoint(s, {v[0], v[1]});
        } else if (key == "Line" || key == "Curve") {
            // Here n counts points: a line reads 4 numbers and a curve 6.
            int n = key == "Line" ? 2 : 3;
            mapped(2 * n, v);
            TransformPoints(r.transform, v, n);
            line();
            if (n == 2)
                StreamAddLine(s, {v[0], v[1]}, {v[2], v[3]});
            else
                StreamAddCurve(s, {v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]});
        } else if (key == "Rect" || key == "RRect" || key == "Oval" || key == "Arc") {
            // An arc has two more numbers after its frame, which go on to StreamAddArc as the last
            // arguments.
            mapped(key == "Arc" ? 6 : 4, v);
            TransformRect(r.transform, v);
            StreamSetRotate(s, a.rotation);
            line();
            fill();
            if (key == "Oval") {
                StreamAddOval(s, v[0], v[1], v[2], v[3]);
            } else if (key == "Arc") {
                StreamAddArc(s, v[0], v[1], v[2], v[3], v[4], v[5]);
            } else if (key == "RRect" && a.radius > 0) {
                StreamAddRRect(s, v[0], v[1], v[2], v[3], a.radius);
                // A radius serves one shape only; left in place it would round a later one as
                // well. An "RRect" without a positive radius is added as a plain rectangle below.
                a.radius = 0;
            } else {
                StreamAddRect(s, v[0], v[1], v[2], v[3]);
            }
        } else if (key == "Poly" || key == "CPath" || key == "QPath") {
            // The shape is taken from the key before the point lines replace it.
            uint16_t code = key == "Poly" ? 0x98 : key == "CPath" ? 0x199 : 0x99;
            // The count must be taken before KeyReaderReadPoints moves on from this line.
            int32_t n = KeyReaderValueInt(r);
            int32_t read = 0;
            KeyReaderReadPoints(r, points.data(), &read);
            // A count of 10 with only 7 points read becomes 7, and a negative one becomes 0 in the
            // next line; converted to size_t for the vector below, it would be enormous.
            if (n > read) n = read; // never beyond the points the file holds
            if (n < 0) n = 0;
            TransformPoints(r.transform, points.data(), n);
            line();
            fill();
            if (code == 0x98) {
                // For a polygon the radius is an item of its own ahead of the points, added even
                // when it is 0, and is then used up. Paths leave the pending radius untouched.
                StreamAddRadius(s, a.radius);
                a.radius = 0;
            }
            std::vector<FloatPoint> pts(static_cast<size_t>(n));
            for (int32_t k = 0; k < n; ++k)
                pts[size_t(k)] = {points[size_t(2 * k)], points[size_t(2 * k + 1)]};
            StreamAddPoints(s, pts.data(), n, code);
        } else if (key == "Pict") {
            int32_t n = KeyReaderValueInt(r);
            const uint8_t* data = KeyReaderGetData(r, n);
            // Without the data the position in the file is no longer known, so reading stops; the
            // stream still gets its end item and length below.
            if (!data) break;
            // The transform works on a copy. rect stays as read, because several objects may share
            // one "rect" line and would otherwise be transformed again and again.
            float q[4] = {rect[0], rect[1], rect[2], rect[3]};
            TransformRect(r.transform, q);
            StreamSetRotate(s, a.rotation);
            StreamAddPict(s, q[0], q[1], q[2], q[3], data, n);
        } else if (key == "Comp") {
            float q[4] = {rect[0], rect[1], rect[2], rect[3]};
            TransformRect(r.transform, q);
            StreamSetRotate(s, a.rotation);
            // A name other than these two adds no component, though the rotation has been set by
            // then.
            std::string_view value = SV(r.value);
            if (value == "rail")
                StreamAddComp(s, q[0], q[1], q[2], q[3], 209, a.fillColor);
            else if (value == "cond")
                StreamAddComp(s, q[0], q[1], q[2], q[3], 210, a.fillColor);
        } else if (key == "Text") {
            ShortString text;
            KeyReaderGetText(r, text, KeyReaderValueInt(r));
            float q[4] = {rect[0], rect[1], rect[2], rect[3]};
            TransformRect(r.transform, q);
            StreamSetRotate(s, a.rotation);
            // Font, size, view and colour are set ahead of the text for the same reason as the pen
            // before a shape: they apply to the items after them.
            StreamSetTextFont(s, int32_t(a.font), int32_t(a.face));
            StreamSetTextSize(s, a.textSize);
            StreamSetTextView(s, uint16_t(a.textJust));
            StreamSetTextColor(s, a.textColor);
            StreamAddText(s, q[0], q[1], q[2], q[3], text);
        }
        if (r.damaged) break;
    }
    // Reached on "End", at the end of the input and after damage alike, so a stream is never left
    // without its end item. Whether to keep a damaged one is for the caller to decide from
    // r.damaged.
    if (s) {
        StreamAddMark(s, kStmEnd);
        StreamFinish(s);
    }
}

// ---- EXTENSION section

void DocWriteImageEntry(KeyWriter& w, const uint8_t* record, std::string_view typeName) {
    DataWriteText(w.buffer, "image", typeName);
    uint32_t size = LoadU32(record);
    // A record that is only its 16-byte head has no "data" line. On reading, the closing "End"
    // then adds an empty record of the same type.
    if (size > 16) DataWriteBlock(w.buffer, "data", record + 16, int32_t(size - 16));
    DataWriteLine(w.buffer, "End");
}

void DocWriteExtensions(KeyWriter& w, DataBuffer* store) {
    // Set before the store is tested, so the writer's transform is in place even when there is no
    // section to write.
    TransformSetScaleFlip(w.transform, 0, 0, w.scale);
    if (!store) return;
    if (!KeyWriterOpenBuffer(w)) {
        w.status = -2;
        return;
    }
    int32_t n = GraphicExtCount(store);
    DataWriteInt(w.buffer, "EXTENSION", n);
    // Records are numbered from 1, and objects refer to them by number. A record that cannot be
    // fetched therefore still writes an empty entry, or the ones after it would move up by one.
    for (int32_t i = 1; i <= n; ++i) {
        ExtensionHead* head = GraphicExtRecord(store, i);
        DataWriteInt(w.buffer, "Ext", i);
        if (!head) {
            DataWriteText(w.buffer, "image", "0");
            DataWriteLine(w.buffer, "End");
            continue;
        }
        // The record may move while lines are appended to another buffer; it is read through its offset.
        const uint8_t* record = reinterpret_cast<const uint8_t*>(head);
        DataWriteInt(w.buffer, "cnt", head->uses);
        switch (head->type) {
        case kExtStream:
            DocWriteStreamExtension(w, record); // the stream entry ends with its own "End"
            break;
        case 0:
            DocWriteImageEntry(w, record, "0");
            break;
        case kExtJpeg2000:
            DocWriteImageEntry(w, record, "jp2");
            break;
        case kExtJpeg:
            DocWriteImageEntry(w, record, "jpg");
            break;
        case kExtPdf:
            DocWriteImageEntry(w, record, "pdf");
            break;
        case kExtPng:
            DocWriteImageEntry(w, record, "png");
            break;
        default:
            DocWriteImageEntry(w, record, "img");
            break;
        }
    }
    // The section closes with "END" in capitals, while each entry closes with "End"; the reader
    // tells the two levels apart by this.
    DataWriteLine(w.buffer, "END");
    KeyWriterFlush(w);
}

// A drawing-stream entry: the stream read and appended as an 'xStm' record. False when the data are damaged.
bool DocReadStreamExtension(KeyReader& r, ExtensionHead& head, bool& appended) {
    DataBuffer* s = DocReadStream(r);
    if (r.damaged) {
        ReleaseRef(s);
        return false;
    }
    // Set even if no stream came back, so that the empty record the caller then adds carries the
    // stream type. The stream is released on both ways out, since only its bytes are handed to the
    // store.
    head.type = kExtStream;
    if (s && !appended && r.extensions) {
        GraphicExtensionAppendStream(r.extensions, head, DataBytes(s), int32_t(DataLength(s)));
        appended = true;
    }
    ReleaseRef(s);
    return true;
}

// Reads one entry after its "Ext" line. Returns 1 when the entry was closed, and 0 when its data
// could not be read or the input ended first.
int32_t DocReadExtension(KeyReader& r) {
    // The first field is the size of a record without data, the same 16 bytes the writers take off
    // before writing the data.
    ExtensionHead head{16, 0, 0, 0, 0};
    bool appended = false;
    // Keeps each entry to one record: after the first append further data blocks are read but not
    // stored, so the numbering holds. Without a store nothing is added, yet the entry is still
    // read to its end.
    auto append = [&](const uint8_t* data, int32_t n) {
        if (appended || !r.extensions) return;
        GraphicExtensionAppend(r.extensions, head, data, n);
        appended = true;
    };
    while (ReadKeyLine(r) > 0 || r.key.length > 0) {
        std::string_view key = SV(r.key), value = SV(r.value);
        if (key == "End") {
            // An entry that brought no record still takes its number, so that later objects find theirs.
            append(nullptr, 0);
            return 1;
        }
        if (key == "cnt") {
            // "cnt" and "image" have to come before "data", as they do when written: the head is
            // handed over with the data, and later changes to it reach no record.
            head.uses = int16_t(KeyReaderValueInt(r));
        } else if (key == "image") {
            // Names not listed here, "0" among them, give type 0.
            head.type = value == "pct"   ? kExtPicture
                        : value == "pdf" ? kExtPdf
                        : value == "png" ? kExtPng
                        : value == "jpg" ? kExtJpeg
                        : value == "jp2" ? kExtJpeg2000
                        : value == "img" ? kExtImage
                                         : 0;
        } else if (key == "data") {
            int32_t n = KeyReaderValueInt(r);
            const uint8_t* data = KeyReaderGetData(r, n);
            if (!data) return 0;
            append(data, n);
        } else if (key == "symbol") {
            if (!DocReadStreamExtension(r, head, appended)) return 0;
            append(nullptr, 0);
            return 1; // the stream entry ends with the entry's own "End"
        }
    }
    return 0;
}

// Returns 1 only when the closing "END" is found. A failed entry or input that runs out gives 0,
// though records added up to then stay in the store. Other lines between entries are skipped.
int32_t DocReadExtensions(KeyReader& r) {
    while (ReadKeyLine(r) > 0 || r.key.length > 0) {
        if (KeyIs(r, "END")) return 1;
        if (KeyIs(r, "Ext") && DocReadExtension(r) == 0) return 0;
    }
    return 0;
}
