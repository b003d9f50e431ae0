// Old items as text lines: fixed-point mapping, the old codings of widths, sizes, fills and kinds, old attribute items
// and the old drawing stream as a drawing-stream entry.
#include "fileformats/old_streams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/data_buffer.h"
#include "core/graphic_extension.h"
#include "core/symbol_id.h"
#include "core/text_encoding.h"
#include "fileformats/key_names.h"
#include "fileformats/page_sections.h"

namespace {

uint16_t U16(const uint8_t* p) {
    return LoadU16(p);
}
int32_t I32(const uint8_t* p) {
    return LoadI32(p);
}

std::string_view SV(const ShortString& s) {
    return ShortStringView(s);
}

double Rint(double v) {
    return std::nearbyint(v);
}

// A fixed-point value times the factor; rounded when the value has no fraction.
double Scaled(int32_t fixed, double factor, bool round) {
    double v = double(fixed) * factor;
    return round && (fixed & 0xFFFF) == 0 ? Rint(v) : v;
}

void WriteFillText(KeyWriter& w, const ShortString& name) {
    if (name.length == 0 || PStringEqual(name, w.cache.fillName)) return;
    w.cache.fillName = ShortStringFrom(SV(name), 15);
    DataWriteText(w.buffer, "fkind", SV(name));
}

const DataBuffer* gDashStyles = nullptr; // the style table of the old page being written, or none

// The lengths of the old 'dash' style n (1-based among the table's dash styles) as " 4_2_1"; " 0" when the table has
// no such style, its count is 0 or its first length is not positive.
std::string OldDashName(uint32_t n) {
    const DataBuffer* t = gDashStyles;
    if (!t || DataLength(t) < 8 || n < 1) return " 0";
    const uint8_t* b = DataBytes(t);
    size_t length = DataLength(t), at = 8;
    uint32_t count = LoadU32(b), seen = 0;
    for (uint32_t k = 0; k < count && length - at >= 16; ++k) {
        uint32_t size = LoadU32(b + at);
        if (size < 16 || size > length - at) break;
        const uint8_t* r = b + at;
        at += size;
        if (LoadU32(r + 4) != FourCC("dash") || ++seen != n) continue;
        if (size < 24) return " 0";
        uint32_t lengths = std::min<uint32_t>(LoadU32(r + 16), (size - 24) / 4);
        if (lengths == 0 || int32_t(LoadU32(r + 24)) <= 0) return " 0";
        std::string name;
        for (uint32_t d = 0; d < lengths; ++d)
            name += (d ? "_" : " ") + std::string(SV(DataFormatFloat(float(int32_t(LoadU32(r + 24 + 4 * d)))))).substr(1);
        return name;
    }
    return " 0";
}

// The old line kind: dash names below 256; from 256 a dash of the old page's style table, named by its lengths
// (without a table, as for symbols, streams and clippings, the empty dash " 0"); wires (bit 0x20) by their colour.
void DocConvertLineKind(KeyWriter& w, uint32_t kind, uint32_t color, bool stream) {
    if (kind & 0x20) {
        if (!stream) DocWriteWireKind(w, kind, color);
        return;
    }
    if (w.cache.lineKindGiven == kind) return;
    w.cache.lineKindGiven = kind;
    w.cache.lineKindWritten = kind;
    if (kind < 256)
        DataWriteText(w.buffer, "lkind", SV(DashGetName(kind)));
    else
        DataWriteLine(w.buffer, "lkind" + OldDashName(stream ? 0 : (kind & 0x3FF) - 256));
}

// Font and face; the face's condensed and extended bits give the kerning.
void WriteOldFont(KeyWriter& w, uint16_t font, uint16_t face) {
    DocWriteTextFont(w, OldFontNumber(font), face);
}

// A rectangle item's frame at offset 4 as a number list; `extra` numbers follow it.
void WriteFrame(KeyWriter& w, std::string_view key, const uint8_t* item, bool round, const float* extra = nullptr,
                int n = 0) {
    int32_t fixed[4] = {I32(item + 4), I32(item + 8), I32(item + 12), I32(item + 16)};
    float v[6];
    FixedRectToFloat(w, fixed, v, round);
    for (int k = 0; k < n; ++k)
        v[4 + k] = extra[k];
    DataWriteNumbers(w.buffer, key, v, 4 + n);
}

void WritePoints(KeyWriter& w, std::string_view key, const uint8_t* item, int n) {
    float v[6];
    for (int k = 0; k < n; ++k) {
        int32_t p[2] = {I32(item + 4 + 8 * k), I32(item + 8 + 8 * k)};
        FixedPointWrite(w, p, v + 2 * k);
    }
    DataWriteNumbers(w.buffer, key, v, 2 * n);
}

// Poly and path items: size / 8 point pairs from offset 4.
void WritePointList(KeyWriter& w, std::string_view key, const uint8_t* item, size_t size, bool closed) {
    size_t n = (size - 4) / 8;
    DataWriteInt(w.buffer, key, int32_t(n + (closed && n > 0 ? 1 : 0)));
    float v[2];
    for (size_t k = 0; k < n; ++k) {
        int32_t p[2] = {I32(item + 4 + 8 * k), I32(item + 8 + 8 * k)};
        FixedPointWrite(w, p, v);
        DataWritePoint(w.buffer, "pt", v);
    }
    if (closed && n > 0) {
        int32_t p[2] = {I32(item + 4), I32(item + 8)};
        FixedPointWrite(w, p, v);
        DataWritePoint(w.buffer, "pt", v);
    }
    DataWriteLine(w.buffer, "end");
}

// The kind of picture data by its first bytes; old pictures of no other kind are written as plain images.
uint32_t PictureKind(const uint8_t* data, size_t n) {
    if (n >= 4 && std::memcmp(data, "%PDF", 4) == 0) return kExtPdf;
    if (n >= 8 && std::memcmp(data, "\x89PNG", 4) == 0) return kExtPng;
    if (n >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return kExtJpeg;
    return kExtImage;
}

// Minimum item sizes of the stream's shapes: head plus the words the swap converted.
size_t StreamItemMinimum(uint16_t code) {
    switch (code) {
    case 144:
    case 145:
        return 12;
    case 146:
    case 148:
    case 150:
    case 158:
        return 20;
    case 149:
    case 156:
        return 24;
    case 147:
    case 151:
    case 157:
        return 28;
    case 152:
    case 153:
        return 12;
    default:
        return 4;
    }
}

} // namespace

float FixedPointToFloat(int32_t fixed, double factor, double offset) {
    return float(offset + Scaled(fixed, factor, true));
}

void FixedPointWrite(const KeyWriter& w, const int32_t fixed[2], float out[2]) {
    double a = w.scale;
    out[0] = FixedPointToFloat(fixed[0], a, w.dx);
    out[1] = FixedPointToFloat(fixed[1], -a, w.dy);
}

void FixedRectToFloat(const KeyWriter& w, const int32_t fixed[4], float out[4], bool round) {
    double a = w.scale, d = -a;
    double x = w.dx + Scaled(fixed[0], a, round), y = w.dy + Scaled(fixed[1], d, round);
    double width = Scaled(fixed[2], a, round), h = Scaled(fixed[3], d, round);
    out[0] = float(x);
    out[1] = float(y + h);
    out[2] = float(width);
    out[3] = float(-h);
}

void FixedRectToFloatAt(const KeyWriter& w, const int32_t fixed[4], const int32_t origin[2], float out[4]) {
    double a = w.scale, d = -a;
    double h = Rint(double(fixed[3]) * d);
    double x = Rint(a * origin[0] + w.dx) + Rint(double(int64_t(fixed[0]) - origin[0]) * a);
    double y = Rint(d * origin[1] + w.dy) + Rint(double(int64_t(fixed[1]) - origin[1]) * d) + h;
    out[0] = float(x);
    out[1] = float(y);
    out[2] = float(Rint(double(fixed[2]) * a));
    out[3] = float(-h);
}

float OldLineWidth(uint32_t v) {
    switch (v) {
    case 0:
        return 0;
    case 33438:
        return 0.75f;
    case 46442:
        return 1.0f;
    case 65020:
        return 1.5f;
    case 0x16AD5:
        return 2.0f;
    case 0x1FBF8:
        return 3.0f;
    case 0x2D5AA:
        return 4.0f;
    case 0x3F7EF:
        return 6.0f;
    case 0x5AB56:
        return 8.0f;
    default:
        return v < 4097 ? 0.1f : float(double(v) / 65536.0);
    }
}

uint16_t OldFontNumber(uint16_t font) {
    return font <= 1 ? kOldDefaultFontFace : font;
}

float OldTextSize(const KeyWriter& w, uint32_t v) {
    switch (v >> 16) {
    case 6:
        return 7.5f;
    case 7:
        return 9;
    case 9:
        return 11;
    case 10:
        return 12;
    case 12:
        return 15;
    case 14:
        return 18;
    case 18:
    case 20:
        return 24;
    case 24:
        return 30;
    case 28:
        return 36;
    case 36:
    case 40:
        return 48;
    case 48:
        return 60;
    default:
        return float(double(w.scale) * double(v));
    }
}

ShortString OldFillName(uint32_t f, uint32_t spacing) {
    static constexpr const char* kPatterns[] = {"HLh_8", "HLv_8", "HLc_8", "HLh_4", "HLv_4", "HLc_4", "HSh_4", "HSv_4",
                                                "HLf_8", "HLb_8", "HLx_8", "HLf_4", "HLb_4", "HLx_4", "HSf_4", "HSb_4",
                                                "HBf_4", "HBb_4", "HWh_8", "HWv_8", "HZh_8", "HZv_8", "HDm_8", "HDs_8"};
    static constexpr const char* kHatches[] = {"HLv_##",  "HLh_##",  "HLf_##",  "HLb_##", "HLx_##", "HLc_##",
                                               "HBv_##",  "HBh_##",  "HBf_##",  "HBb_##", "HSf_##", "HSb_##",
                                               "HSDf_##", "HSDb_##", "HLff_##", "HLbb_##"};
    uint32_t low = f & 0xFF;
    switch (f & 0xF000) {
    case 0:
        if (low <= 8) return PatternGetName(low);
        return ShortStringFrom(low <= 32 ? kPatterns[low - 9] : "1");
    case 0x1000: {
        if (low < 1 || low > 16) return PatternGetSizedName(int32_t(f & 31), int32_t(spacing));
        ShortString name = ShortStringFrom(kHatches[low - 1]);
        NameFillPlaces(name, int32_t(spacing), '#');
        return name;
    }
    case 0x2000:
        return GradientGetName(f);
    case 0x6000:
        return GradientGetName(low + 8192);
    case 0x7000:
        return GradientGetName(low + 10240);
    default:
        return {};
    }
}

void DocConvertFill(KeyWriter& w, uint32_t fill, uint32_t spacing) {
    WriteFillText(w, OldFillName(fill, spacing));
}

ShortString OldSymKindName(uint32_t kind) {
    if ((kind & 0xF00) == 0x100 && !(kind & 0x800)) {
        // Interruption points: only the whole kind names the direction.
        uint32_t named = 0x100;
        switch (kind) {
        case 257:
            named = 0x101;
            break;
        case 258:
            named = 0x102;
            break;
        case 273:
        case 401:
            named = 0x111;
            break;
        case 274:
        case 402:
            named = 0x112;
            break;
        default:
            break;
        }
        return SymKindGetName(named | (kind & 0x1000));
    }
    return SymKindGetName(kind);
}

void OldDashStylesSet(const DataBuffer* styles) {
    gDashStyles = styles;
}

void DocConvertKind(DataBuffer* buffer, std::string_view key, uint32_t kind) {
    ShortString name = OldSymKindName(kind);
    if (name.length) DataWriteText(buffer, key, SV(name));
}

ShortString OldTextToUTF8(const uint8_t* text, size_t available) {
    if (available == 0) return {};
    size_t n = std::min<size_t>(text[0], available - 1);
    ShortString s{};
    s.length = uint8_t(n);
    std::memcpy(s.text, text + 1, n);
    PStringConvert(s, kTextEncodingMacRoman, kTextEncodingUTF8);
    return s;
}

void DocConvertAttribute(KeyWriter& w, const uint8_t* item, size_t size, bool stream) {
    uint16_t code = U16(item);
    auto u16 = [&](size_t at) -> uint16_t { return at + 2 <= size ? U16(item + at) : 0; };
    auto u32 = [&](size_t at) -> uint32_t { return at + 4 <= size ? LoadU32(item + at) : 0; };
    switch (code) {
    case 19: {
        float degrees = float(double(int32_t(u32(4))) / 65536.0);
        if (stream)
            DocWriteStreamRotate(w, degrees);
        else
            DocWriteRotate(w, degrees);
        break;
    }
    case 22:
        DocWriteRadius(w, float(int32_t(u32(4))));
        break;
    case 32:
        DocConvertLineKind(w, u16(4), u32(12), stream);
        DocWriteLineCaps(w, u16(6));
        DocWriteLineJoin(w, 1);
        DocWriteLineSize(w, OldLineWidth(u32(8)));
        DocWriteLineColor(w, u32(12));
        break;
    case 33:
        DocConvertLineKind(w, u16(4), 0, stream);
        DocWriteLineCaps(w, u16(6));
        DocWriteLineJoin(w, 1);
        break;
    case 34:
        DocWriteLineSize(w, OldLineWidth(u32(4)));
        break;
    case 36:
        DocWriteLineColor(w, u32(4));
        break;
    case 38:
        DocWriteArrowBegin(w, u16(4));
        DocWriteArrowEnd(w, u16(6));
        break;
    case 48:
        DocConvertFill(w, u16(6), u16(4));
        DocWriteFillColor(w, u32(8));
        break;
    case 49:
        DocConvertFill(w, u16(6), u16(4));
        break;
    case 52:
        DocWriteFillColor(w, u32(4));
        break;
    case 64:
        WriteOldFont(w, u16(4), u16(6));
        DocWriteTextSize(w, OldTextSize(w, u32(8)));
        DocWriteTextJust(w, u16(12));
        DocWriteTextLine(w, float(u16(14)) / 256.0f);
        DocWriteTextColor(w, u32(16));
        break;
    case 65:
        WriteOldFont(w, u16(4), u16(6));
        break;
    case 66:
        DocWriteTextSize(w, OldTextSize(w, u32(4)));
        break;
    case 67:
        DocWriteTextJust(w, u16(4));
        DocWriteTextLine(w, float(u16(6)) / 256.0f);
        break;
    case 68:
        DocWriteTextColor(w, u32(4));
        break;
    default:
        break;
    }
}

float OldStreamScale(const uint8_t* s, size_t size) {
    for (size_t at = kOldStreamHead; at + 4 <= size;) {
        uint16_t code = U16(s + at), n = U16(s + at + 2);
        if (code == 15 || n < 4 || n > size - at) break;
        if (code == 18 && n >= 8) {
            float scale;
            std::memcpy(&scale, s + at + 4, 4);
            return std::isfinite(scale) && scale > 0 ? scale : 0;
        }
        if (code == 156) break; // the scale item comes before any picture
        at += n;
    }
    return 0;
}

void DocConvertStream(KeyWriter& w, const uint8_t* s, size_t size, const ShortString& macRomanName) {
    if (!s || size < kOldStreamHead || !w.buffer) return;
    KeyWriterResetAttributes(w);
    float drawingScale = OldStreamScale(s, size);
    double factor = drawingScale > 0 ? kOldScaledFactor : kOldPointFactor;
    w.scale = float(factor / 65536.0);
    w.dx = w.dy = 0;
    TransformSetScaleFlip(w.transform, 0, 0, w.scale);

    uint32_t id = LoadU32(s + 4);
    uint16_t kindFlag = U16(s + 8), kind = U16(s + 10);
    uint32_t secs = LoadU32(s + 12);
    int16_t top = int16_t(U16(s + 16)), left = int16_t(U16(s + 18)), bottom = int16_t(U16(s + 20)),
            right = int16_t(U16(s + 22));
    DataWriteSymbolId(w.buffer, "symbol", SymbolConvertID(int32_t(id)));
    DataWriteCount(w.buffer, "secs", secs);
    if (kindFlag == 0) DocConvertKind(w.buffer, "kind", kind);
    DataWriteUnit(w.buffer, "unit", drawingScale > 0 ? 1 : 0);
    DataWriteFloat(w.buffer, "scale", drawingScale);
    double k = factor;
    float height = float(Rint((bottom - top) * k));
    float frame[4] = {float(Rint(left * k)), -(float(Rint(top * k)) + height), float(Rint((right - left) * k)), height};
    DataWriteRect(w.buffer, "frame", frame);
    ShortString name = ShortStringFrom(SV(macRomanName), 63);
    PStringConvert(name, kTextEncodingMacRoman, kTextEncodingUTF8);
    DataWriteText(w.buffer, "name", SV(name));
    DataWriteLine(w.buffer, "stream");

    for (size_t at = kOldStreamHead; at + 4 <= size;) {
        const uint8_t* item = s + at;
        uint16_t code = U16(item), n = U16(item + 2);
        if (code == 15 || n < 4 || n > size - at) break;
        size_t next = at + n;
        if (code < 0x80) {
            DocConvertAttribute(w, item, n, true);
            at = next;
            continue;
        }
        uint16_t shape = code & 0xFF;
        if (n < StreamItemMinimum(shape)) {
            at = next;
            continue;
        }
        switch (shape) {
        case 144:
            WritePoints(w, "pt", item, 1);
            break;
        case 145:
            WritePoints(w, "Point", item, 1);
            break;
        case 146:
            WritePoints(w, "Line", item, 2);
            break;
        case 147:
            WritePoints(w, "Curve", item, 3);
            break;
        case 148:
            WriteFrame(w, "Rect", item, true);
            break;
        case 149:
            DocWriteRadius(w, float(I32(item + 20)));
            WriteFrame(w, "RRect", item, true);
            break;
        case 150:
            WriteFrame(w, "Oval", item, false);
            break;
        case 151: {
            float angles[2] = {float(std::fmod(double(I32(item + 20)) / 65536.0 + 270.0, 360.0)),
                               float(double(I32(item + 24)) / 65536.0)};
            if (angles[0] < 0) angles[0] += 360.0f;
            WriteFrame(w, "Arc", item, false, angles, 2);
            break;
        }
        case 152:
            WritePointList(w, "Poly", item, n, (code & 0x400) != 0);
            break;
        case 153:
            WritePointList(w, (code & 0x100) ? "CPath" : "QPath", item, n, false);
            break;
        case 156: {
            // The picture's bytes follow the item; a count that leaves the stream ends the walk.
            uint32_t bytes = LoadU32(item + 20);
            if (bytes > size - next) {
                next = size;
                break;
            }
            DataWriteExtensionKind(w.buffer, "type", PictureKind(s + next, bytes));
            WriteFrame(w, "rect", item, false);
            DataWriteBlock(w.buffer, "Pict", s + next, int32_t(bytes));
            next += bytes;
            break;
        }
        case 157: {
            uint32_t comp = LoadU32(item + 20);
            WriteFrame(w, "rect", item, true);
            if (comp == 209)
                DataWriteText(w.buffer, "Comp", "rail");
            else if (comp == 210)
                DataWriteText(w.buffer, "Comp", "cond");
            break;
        }
        case 158: {
            // A text before any font item is written in the default face: a stream text without a font draws
            // nothing.
            if (w.cache.font == 0) DocWriteTextFont(w, kOldDefaultFontFace, w.cache.face);
            WriteFrame(w, "rect", item, true);
            ShortString text = OldTextToUTF8(item + 20, n - 20);
            DataWriteBlock(w.buffer, "Text", text.text, text.length);
            break;
        }
        default:
            break;
        }
        at = next;
    }
    DataWriteLine(w.buffer, "End");
}
