#include "exchange/pdf_encodings.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/char_table.h"
#include "exchange/pdf_import_utils.h"
#include "exchange/pdf_tokenizer.h"
#include "platform/pdf.h"

uint32_t PDFEncodingId = kPdfEncodingMacRoman;

namespace {

uint16_t gWideTable[65536];
// Whether the two-byte table holds entries, and whether the map being read fills it.
bool gWideUsed = false;
bool gWideReading = false;

struct CodeUnit {
    uint8_t code;
    uint16_t unit;
};

// PDFDocEncoding where it differs from Latin-1; 139, 156, 158 and 159 keep their Latin-1 value.
constexpr CodeUnit kPdfDocDifferences[] = {
    {24, 0x02D8},  {25, 0x02C7},  {26, 0x005E},  {27, 0x02D9},  {28, 0x02DD},  {29, 0x02DB},  {30, 0x02DA},
    {31, 0x02DC},  {128, 0x00B7}, {129, 0x2020}, {130, 0x2021}, {131, 0x2026}, {132, 0x2014}, {133, 0x2013},
    {134, 0x0192}, {135, 0x2044}, {136, 0x2039}, {137, 0x203A}, {138, 0x002D}, {140, 0x201E}, {141, 0x201C},
    {142, 0x201D}, {143, 0x2018}, {144, 0x2019}, {145, 0x201A}, {146, 0x2122}, {147, 0xFB01}, {148, 0xFB02},
    {149, 0x004C}, {150, 0x0152}, {151, 0x0053}, {152, 0x0178}, {153, 0x005A}, {154, 0x0020}, {155, 0x006C},
    {157, 0x0073}, {160, 0x20AC},
};

struct GlyphUnit {
    std::string_view name;
    uint16_t unit;
};

// Glyph names taken by their character; every other name gives its first letter.
constexpr GlyphUnit kGlyphNames[] = {
    {"space", 0x20},        {"exclam", 0x21},      {"quotedbl", 0x22},    {"numbersign", 0x23},  {"dollar", 0x24},
    {"percent", 0x25},      {"ampersand", 0x26},   {"quotesingle", 0x27}, {"parenleft", 0x28},   {"parenright", 0x29},
    {"asterisk", 0x2A},     {"plus", 0x2B},        {"comma", 0x2C},       {"hyphen", 0x2D},      {"period", 0x2E},
    {"slash", 0x2F},        {"zero", 0x30},        {"one", 0x31},         {"two", 0x32},         {"three", 0x33},
    {"four", 0x34},         {"five", 0x35},        {"six", 0x36},         {"seven", 0x37},       {"eight", 0x38},
    {"nine", 0x39},         {"colon", 0x3A},       {"semicolon", 0x3B},   {"less", 0x3C},        {"equal", 0x3D},
    {"greater", 0x3E},      {"question", 0x3F},    {"at", 0x40},          {"bracketleft", 0x5B}, {"backslash", 0x5C},
    {"bracketright", 0x5D}, {"asciicircum", 0x5E}, {"underscore", 0x5F},  {"grave", 0x60},       {"braceleft", 0x7B},
    {"bar", 0x7C},          {"braceright", 0x7D},  {"asciitilde", 0x7E},  {"Adieresis", 0xC4},   {"adieresis", 0xE4},
    {"Odieresis", 0xD6},    {"odieresis", 0xF6},   {"Udieresis", 0xDC},   {"udieresis", 0xFC},   {"twosuperior", 0xB2},
};

// Glyph names whose character needs no table: the ligatures of the standard glyph set, and the names that carry
// their character's code, "uniXXXX" (four hex digits) and "uXXXX". 0 for any other name.
uint16_t LigatureOrCodedName(std::string_view glyph) {
    struct Ligature {
        std::string_view name;
        uint16_t unit;
    };
    static constexpr Ligature kLigatures[] = {
        {"ff", 0xFB00}, {"fi", 0xFB01}, {"fl", 0xFB02}, {"ffi", 0xFB03}, {"ffl", 0xFB04},
    };
    for (const Ligature& l : kLigatures)
        if (glyph == l.name) return l.unit;
    std::string_view digits;
    if (glyph.size() == 7 && glyph.starts_with("uni"))
        digits = glyph.substr(3);
    else if (glyph.size() == 5 && glyph[0] == 'u')
        digits = glyph.substr(1);
    else
        return 0;
    uint32_t value = 0;
    for (char c : digits) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return 0;
        value = value << 4 | uint32_t(d);
    }
    // Surrogates stand for no character of their own; control characters are what the name is meant to replace.
    if (value < 0x20 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return uint16_t(value);
}

// The character of a glyph name of a font program's own encoding, 0 when the name is not known for sure: the names
// of the glyph list above, the ligature and coded names, and the one-letter names A to Z and a to z.
uint16_t KnownGlyphUnit(std::string_view glyph) {
    for (const GlyphUnit& g : kGlyphNames)
        if (g.name == glyph) return g.unit;
    if (uint16_t unit = LigatureOrCodedName(glyph)) return unit;
    if (glyph.size() == 1 && ((glyph[0] >= 'A' && glyph[0] <= 'Z') || (glyph[0] >= 'a' && glyph[0] <= 'z')))
        return uint8_t(glyph[0]);
    return 0;
}

void SetMacRoman() {
    if (PDFEncodingId == kPdfEncodingMacRoman) return;
    CharTableSetMacRoman(1);
    PDFEncodingId = kPdfEncodingMacRoman;
}

void SetLatin1() {
    if (PDFEncodingId == kPdfEncodingWinAnsi) return;
    CharTableSetIdentity(1);
    PDFEncodingId = kPdfEncodingWinAnsi;
}

void SetPdfDoc() {
    if (PDFEncodingId == kPdfEncodingPDFDoc) return;
    uint16_t* table = CharTableSetIdentity(1);
    for (const CodeUnit& d : kPdfDocDifferences)
        table[d.code] = d.unit;
    PDFEncodingId = kPdfEncodingPDFDoc;
}

bool IsWhite(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0;
}

int HexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes of one hex string of a map; only the first few are kept, which is all a destination needs.
struct HexString {
    uint8_t bytes[8] = {};
    int32_t count = 0;  // bytes read (more than kept for long strings)
    uint32_t value = 0; // the kept bytes big-endian, the last four
};

// Reads the next hex string at or after pos; false at the end of the data. pos is left behind its ">".
bool PDFCMapHexValue(const uint8_t* bytes, size_t length, size_t& pos, HexString& out) {
    while (pos < length && bytes[pos] != '<')
        ++pos;
    if (pos >= length) return false;
    ++pos;
    out = HexString{};
    int high = -1;
    auto take = [&out](int byte) {
        if (out.count < int32_t(sizeof out.bytes)) out.bytes[out.count] = uint8_t(byte);
        out.value = (out.value << 8) | uint32_t(byte);
        ++out.count;
    };
    while (pos < length && bytes[pos] != '>') {
        int d = HexDigit(bytes[pos++]);
        if (d < 0) continue;
        if (high < 0) {
            high = d;
        } else {
            take(high * 16 + d);
            high = -1;
        }
    }
    if (high >= 0) take(high * 16);
    if (pos < length) ++pos;
    return true;
}

// The character a destination string stands for: one byte that byte, two bytes a UTF-16 unit, the two letters f
// and l or f and i (in one or two bytes each) their ligature, a longer text its first unit.
uint16_t PDFCMapDestination(const HexString& h) {
    if (h.count <= 0) return 0;
    if (h.count == 1) return h.bytes[0];
    const uint8_t* b = h.bytes;
    if (h.count == 2 && b[0] == 0x66 && (b[1] == 0x6C || b[1] == 0x69)) return b[1] == 0x6C ? 0xFB02 : 0xFB01;
    if (h.count == 4 && b[0] == 0 && b[1] == 0x66 && b[2] == 0 && (b[3] == 0x6C || b[3] == 0x69))
        return b[3] == 0x6C ? 0xFB02 : 0xFB01;
    return uint16_t(b[0] << 8 | b[1]);
}

void SetEntry(uint32_t code, uint16_t unit) {
    if (code < 256) CharTables[1].unit[code] = unit;
}

void SetWideEntry(const HexString& source, uint32_t code, uint16_t unit) {
    if (!gWideReading || source.count != 2 || code > 0xFFFF) return;
    gWideTable[code] = unit;
    gWideUsed = gWideUsed || unit != 0;
}

size_t SkipWhite(const uint8_t* bytes, size_t length, size_t pos) {
    while (pos < length && IsWhite(bytes[pos]))
        ++pos;
    return pos;
}

void ReadCodespaceRanges(const uint8_t* bytes, size_t length, size_t& pos, int64_t n) {
    HexString h;
    for (int64_t k = 0; k < 2 * n; ++k)
        if (!PDFCMapHexValue(bytes, length, pos, h)) return;
}

void ReadBfChars(const uint8_t* bytes, size_t length, size_t& pos, int64_t n) {
    HexString source, destination;
    for (int64_t k = 0; k < n; ++k) {
        if (!PDFCMapHexValue(bytes, length, pos, source) || !PDFCMapHexValue(bytes, length, pos, destination)) return;
        if (source.count <= 2) SetEntry(source.value, PDFCMapDestination(destination));
        SetWideEntry(source, source.value, PDFCMapDestination(destination));
    }
}

void ReadBfRanges(const uint8_t* bytes, size_t length, size_t& pos, int64_t n) {
    HexString low, high, destination;
    for (int64_t k = 0; k < n; ++k) {
        if (!PDFCMapHexValue(bytes, length, pos, low) || !PDFCMapHexValue(bytes, length, pos, high)) return;
        pos = SkipWhite(bytes, length, pos);
        if (pos >= length) return;
        // Codes above the one-byte range are never written: the range is cut there.
        uint32_t last = high.value < 256 ? high.value : 255;
        if (bytes[pos] == '[') {
            ++pos;
            uint32_t code = low.value;
            for (;;) {
                pos = SkipWhite(bytes, length, pos);
                if (pos >= length || bytes[pos] == ']') break;
                if (bytes[pos] != '<') {
                    ++pos;
                    continue;
                }
                if (!PDFCMapHexValue(bytes, length, pos, destination)) return;
                if (code <= last) SetEntry(code, PDFCMapDestination(destination));
                SetWideEntry(low, code, PDFCMapDestination(destination));
                if (code >= high.value) break;
                ++code;
            }
            while (pos < length && bytes[pos] != ']')
                ++pos;
            if (pos < length) ++pos;
        } else {
            if (!PDFCMapHexValue(bytes, length, pos, destination)) return;
            // A destination of several characters counts on from its last unit; its first stands for the code.
            uint16_t d = destination.count > 2 ? PDFCMapDestination(destination) : uint16_t(destination.value);
            for (uint32_t code = low.value; code <= last; ++code)
                SetEntry(code, uint16_t(d + (code - low.value)));
            if (gWideReading && low.count == 2)
                for (uint32_t code = low.value; code <= std::min<uint32_t>(high.value, 0xFFFF); ++code)
                    SetWideEntry(low, code, uint16_t(d + (code - low.value)));
        }
    }
}

bool CopyStream(PdfImportWork* work, const PdfObject* object, std::vector<uint8_t>& data) {
    PdfStream* stream = nullptr;
    PdfDataFormat format = PdfDataFormat::Raw;
    return object && PdfObjectGetStream(object, &stream) && PDFDecodeStream(work, stream, data, format) &&
           format == PdfDataFormat::Raw;
}

} // namespace

uint16_t* PDFEncodingTable() {
    return CharTables[1].unit;
}

void PDFResetEncoding(PdfTokens& tokens) {
    PDFClearWideTable(tokens);
    tokens.encoding = CharTableSetMacRoman(1);
    tokens.PDFTwoByteCodes = false;
    PDFEncodingId = kPdfEncodingMacRoman;
}

// The predefined CMaps whose two-byte codes are the UTF-16 units of the characters themselves (a UTF-16 map's
// surrogate pairs come as two codes, which stay one character).
static bool IsUnicodeCMap(std::string_view name) {
    bool units = name.find("-UCS2-") != std::string_view::npos || name.find("-UTF16-") != std::string_view::npos;
    return name.starts_with("Uni") && units && (name.ends_with("-H") || name.ends_with("-V"));
}

void PDFSetBaseEncoding(PdfTokens& tokens, std::string_view name) {
    tokens.PDFTwoByteCodes = false;
    if (name == "MacRomanEncoding")
        SetMacRoman();
    else if (name == "WinAnsiEncoding")
        SetLatin1();
    else if (name == "PDFDocEncoding")
        SetPdfDoc();
    else if (name == "Identity-H" || name == "Identity-V" || IsUnicodeCMap(name))
        tokens.PDFTwoByteCodes = true;
}

void PDFSetGlyphName(std::string_view glyph, int32_t code) {
    if (code < 1 || code > 255 || glyph.empty()) return;
    uint16_t* table = PDFEncodingTable();
    PDFEncodingId = kPdfEncodingModified;
    if (glyph.size() >= 2 && glyph[0] == 'M' && glyph[1] == 'T') {
        uint32_t value = 0;
        for (char c : glyph.substr(2))
            if (c >= '0' && c <= '9' && value <= 255) value = value * 10 + uint32_t(c - '0');
        if (value <= 255) table[code] = uint16_t(value);
        return;
    }
    for (const GlyphUnit& g : kGlyphNames)
        if (g.name == glyph) {
            table[code] = g.unit;
            return;
        }
    // A ligature ("fi") stays one character instead of becoming its first letter.
    if (uint16_t unit = LigatureOrCodedName(glyph)) {
        table[code] = unit;
        return;
    }
    table[code] = uint8_t(glyph[0]);
}

std::vector<uint32_t> PDFReadBuiltInEncoding(const uint8_t* program, size_t length) {
    std::vector<uint32_t> entries;
    if (!program) return entries;
    // A program in segments begins with the header of its text segment: 0x80, 1, the segment's length.
    if (length >= 6 && program[0] == 0x80 && program[1] == 1) {
        size_t segment = size_t(program[2]) | size_t(program[3]) << 8 | size_t(program[4]) << 16 |
                         size_t(program[5]) << 24;
        program += 6;
        length = std::min(length - 6, segment);
    }
    // Only the text part before the encrypted one holds the encoding.
    std::string_view text(reinterpret_cast<const char*>(program), length);
    if (size_t eexec = text.find("eexec"); eexec != std::string_view::npos) text = text.substr(0, eexec);
    size_t at = text.find("/Encoding");
    if (at == std::string_view::npos) return entries;
    text = text.substr(at + 9);
    std::vector<std::string_view> tokens;
    size_t pos = 0;
    auto next = [&]() -> std::string_view {
        while (pos < text.size() && IsWhite(uint8_t(text[pos])))
            ++pos;
        size_t start = pos;
        while (pos < text.size() && !IsWhite(uint8_t(text[pos])))
            ++pos;
        return text.substr(start, pos - start);
    };
    std::string_view token = next();
    // The standard encoding by name: nothing of the font's own.
    if (token == "StandardEncoding") return entries;
    // "dup <code> /<name> put" entries up to the "def" that ends the array.
    for (; !token.empty() && token != "def"; token = next()) {
        if (token != "dup") continue;
        std::string_view code = next(), name = next(), put = next();
        if (put != "put" || name.size() < 2 || name[0] != '/') continue;
        if (code.empty() || code.size() > 3 || code.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        uint32_t value = 0;
        for (char c : code)
            value = value * 10 + uint32_t(c - '0');
        if (value < 1 || value > 255) continue;
        if (uint16_t unit = KnownGlyphUnit(name.substr(1))) entries.push_back(value << 16 | unit);
    }
    return entries;
}

void PDFApplyBuiltInEncoding(const std::vector<uint32_t>& entries) {
    if (entries.empty()) return;
    uint16_t* table = PDFEncodingTable();
    for (uint32_t e : entries)
        table[(e >> 16) & 0xFF] = uint16_t(e);
    PDFEncodingId = kPdfEncodingModified;
}

void PDFReadEncodingDict(PdfTokens& tokens, const PdfObject* object) {
    PdfDict* dict = nullptr;
    if (!object || !PdfObjectGetDictionary(object, &dict)) return;
    std::string base;
    bool known = false;
    if (PdfDictGetName(dict, "BaseEncoding", &base)) {
        PDFSetBaseEncoding(tokens, base);
        known = base == "MacRomanEncoding" || base == "WinAnsiEncoding" || base == "PDFDocEncoding";
    }
    PdfArray* differences = nullptr;
    if (PdfDictGetArray(dict, "Differences", &differences)) PDFApplyDifferences(differences, known);
}

// The Differences change the table of a known base encoding; any other base is replaced by Mac Roman first.
void PDFApplyDifferences(const PdfArray* differences, bool knownBase) {
    if (!knownBase) SetMacRoman();
    int64_t code = 0;
    size_t count = PdfArrayGetCount(differences);
    for (size_t k = 0; k < count; ++k) {
        int64_t number = 0;
        std::string glyph;
        if (PdfArrayGetInteger(differences, k, &number)) {
            code = number;
        } else if (PdfArrayGetName(differences, k, &glyph)) {
            if (code >= 0 && code <= 255) PDFSetGlyphName(glyph, int32_t(code));
            ++code;
        }
    }
}

void PDFParseToUnicode(const uint8_t* bytes, size_t length, bool twoByte) {
    gWideReading = twoByte;
    std::string word;
    int64_t number = 0;
    int digits = 0;
    size_t pos = 0;
    while (pos < length) {
        uint8_t c = bytes[pos++];
        if (c >= 'A') {
            if (word.size() < 31) word.push_back(char(c));
        } else if (c >= '0' && c <= '9') {
            if (digits < 15) {
                number = number * 10 + (c - '0');
                ++digits;
            }
        } else if (IsWhite(c) && !word.empty()) {
            if (word == "begincodespacerange")
                ReadCodespaceRanges(bytes, length, pos, number);
            else if (word == "beginbfchar") {
                ReadBfChars(bytes, length, pos, number);
                PDFEncodingId = kPdfEncodingModified;
            } else if (word == "beginbfrange") {
                ReadBfRanges(bytes, length, pos, number);
                PDFEncodingId = kPdfEncodingModified;
            }
            word.clear();
            number = 0;
            digits = 0;
        }
    }
}

void PDFReadToUnicode(PdfImportWork* work, PdfTokens& tokens, const PdfObject* object) {
    std::vector<uint8_t> data;
    if (!CopyStream(work, object, data) || data.empty()) return;
    PDFParseToUnicode(data.data(), data.size(), tokens.PDFTwoByteCodes);
    gWideReading = false;
    if (tokens.PDFTwoByteCodes && gWideUsed) tokens.wideEncoding = gWideTable;
}

void PDFClearWideTable(PdfTokens& tokens) {
    tokens.wideEncoding = nullptr;
    if (gWideUsed) std::fill(std::begin(gWideTable), std::end(gWideTable), uint16_t(0));
    gWideUsed = false;
}

void PDFEncodingGlyphOrder() {
    if (PDFEncodingId == kPdfEncodingGlyphOrder) return;
    uint16_t* table = PDFEncodingTable();
    table[0] = 255;
    table[1] = 0;
    table[2] = 13;
    for (int k = 3; k <= 97; ++k)
        table[k] = uint16_t(k + 29);
    for (int k = 98; k <= 225; ++k)
        table[k] = uint16_t(k + 30);
    PDFEncodingId = kPdfEncodingGlyphOrder;
}

void PDFGuessFromCIDToGIDMap(const uint8_t* bytes, size_t length) {
    uint32_t mask = 0;
    for (size_t i = 0; 2 * i + 1 < length; ++i) {
        uint32_t glyph = uint32_t(bytes[2 * i]) << 8 | bytes[2 * i + 1];
        if (glyph == 0) continue;
        if (glyph > 255) break;
        mask |= 1u << ((i / 32) % 32);
    }
    if (mask & 1u)
        PDFEncodingGlyphOrder();
    else if (mask & (1u << 4))
        SetMacRoman();
    else
        SetLatin1();
}

void PDFReadCIDToGIDMap(PdfImportWork* work, const PdfObject* object) {
    std::vector<uint8_t> data;
    PdfStream* stream = nullptr;
    if (!object || !PdfObjectGetStream(object, &stream)) return;
    if (!CopyStream(work, object, data)) data.clear();
    PDFGuessFromCIDToGIDMap(data.data(), data.size());
}
