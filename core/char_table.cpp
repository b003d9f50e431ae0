// Character tables: the two table slots, the Symbol, Zapf Dingbats and Cyrillic sets, conversion of byte texts by
// font or script marker, the DXF byte tables, and the loose fold and superscript rules.
#include "core/char_table.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/pen_state.h"
#include "platform/locale.h"

CharTable CharTables[2];

namespace {

// Symbol font: bytes 32-126 and 160-254; the remaining bytes are handled in CharTableSetSymbol.
constexpr uint16_t kSymbolLow[95] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, // 0x20
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F, // 0x28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, // 0x38
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, // 0x40
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, // 0x48
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, // 0x50
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F, // 0x58
    0xF8E5, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, // 0x60
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, // 0x68
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, // 0x70
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C,         // 0x78
};
constexpr uint16_t kSymbolHigh[95] = {
    0x20AC, 0x03D2, 0x02B9, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, // 0xA0
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193, // 0xA8
    0x00B0, 0x00B1, 0x02BA, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, // 0xB0
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x007C, 0x23AF, 0x21B5, // 0xB8
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, // 0xC0
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, // 0xC8
    0x2220, 0x2207, 0xF8E8, 0xF8E9, 0xF8EA, 0x220F, 0x221A, 0x22C5, // 0xD0
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, // 0xD8
    0x25CA, 0x3008, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, // 0xE0
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, // 0xE8
    0xF8FF, 0x3009, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, // 0xF0
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD,         // 0xF8
};

// Mac OS Cyrillic, older form, bytes 0xA0-0xDF, with the program's own 0xB5, 0xD7 and 0xDF.
constexpr uint16_t kCyrillicMiddle[64] = {
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x0406, // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x0402, 0x0452, 0x2260, 0x0403, 0x0453, // 0xA8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x0456, 0x03BC, 0x2202, 0x0408, // 0xB0
    0x0404, 0x0454, 0x0407, 0x0457, 0x0409, 0x0459, 0x040A, 0x045A, // 0xB8
    0x0458, 0x0405, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x040B, 0x045B, 0x040C, 0x045C, 0x0455, // 0xC8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, // 0xD0
    0x040E, 0x045E, 0x040F, 0x045F, 0x2116, 0x0401, 0x0451, 0xFB02, // 0xD8
};

uint16_t* CharTableSlot(int slot) {
    return (slot == 0 || slot == 1) ? CharTables[slot].unit : nullptr;
}

} // namespace

uint16_t* CharTableSetMacRoman(int slot) {
    uint16_t* t = CharTableSlot(slot);
    if (t != nullptr) std::memcpy(t, LocaleMacRomanTable(), 256 * sizeof(uint16_t));
    return t;
}

uint16_t* CharTableSetIdentity(int slot) {
    uint16_t* t = CharTableSlot(slot);
    if (t != nullptr) {
        for (int b = 0; b < 256; ++b)
            t[b] = uint16_t(b);
    }
    return t;
}

uint16_t* CharTableSetSymbol(int slot) {
    uint16_t* t = CharTableSlot(slot);
    if (t == nullptr) return t;
    for (int b = 0; b < 32; ++b)
        t[b] = uint16_t(b);
    for (int b = 32; b < 127; ++b)
        t[b] = kSymbolLow[b - 32];
    t[0x7F] = 0;
    t[0x80] = 0x0080;
    for (int b = 0x81; b < 0xA0; ++b)
        t[b] = 0;
    for (int b = 0xA0; b < 0xFF; ++b)
        t[b] = kSymbolHigh[b - 0xA0];
    t[0xFF] = 0x23AE;
    return t;
}

uint16_t* CharTableSetCyrillic(int slot) {
    uint16_t* t = CharTableSlot(slot);
    if (t == nullptr) return t;
    for (int b = 0; b < 128; ++b)
        t[b] = uint16_t(b);
    for (int b = 0x80; b < 0xA0; ++b)
        t[b] = uint16_t(0x0410 + (b - 0x80));
    for (int b = 0xA0; b < 0xE0; ++b)
        t[b] = kCyrillicMiddle[b - 0xA0];
    for (int b = 0xE0; b < 0x100; ++b)
        t[b] = uint16_t(0x0430 + (b - 0xE0));
    return t;
}

uint16_t* CharTableSetZapfDingbats(int slot) {
    uint16_t* t = CharTableSlot(slot);
    if (t == nullptr) return t;
    for (int b = 0; b < 32; ++b)
        t[b] = uint16_t(b);
    for (int b = 32; b < 256; ++b)
        t[b] = uint16_t(0x26E0 + b);
    return t;
}

int MacRomanToUnicode(uint16_t* out, const uint8_t* bytes, int count, int fontNumber) {
    if (count <= 0) return 0;
    const uint16_t* table = CharTables[0].unit;
    if (fontNumber == kFontSymbol) {
        table = CharTableSetSymbol(1);
    } else if (fontNumber == kFontZapfDingbats) {
        table = CharTableSetZapfDingbats(1);
    } else if (fontNumber != 0 && count >= 3 && bytes[count - 2] == 0) {
        // A text that ends with 0 and a script code carries that script; the two bytes are not text.
        uint8_t script = bytes[count - 1];
        count -= 2;
        if (script == kScriptCyrillic) table = CharTableSetCyrillic(1);
    }
    for (int i = 0; i < count; ++i)
        out[i] = table[bytes[i]];
    return count;
}

int UTF8ToUniChars(uint16_t* out, const uint8_t* bytes, int count) {
    if (count <= 0) return 0;
    std::u16string units;
    if (!LocaleUTF8ToUTF16(std::string_view(reinterpret_cast<const char*>(bytes), size_t(count)), units)) return 0;
    // UTF-16 never needs more units than UTF-8 has bytes, so the caller's count bounds the output.
    if (units.size() > size_t(count)) return 0;
    std::memcpy(out, units.data(), units.size() * sizeof(uint16_t));
    return int(units.size());
}

int TextToUniChars(uint16_t* out, const uint8_t* bytes, int count, bool isUTF8) {
    return isUTF8 ? UTF8ToUniChars(out, bytes, count) : MacRomanToUnicode(out, bytes, count, Pen.font);
}

int TextUniCharBufferUnits(int count) {
    // Four bytes a character: twice the text's own length, so that a translation longer than the text still fits.
    int64_t bytes = int64_t(std::max(count, 0)) * 4;
    bytes = bytes < 256 ? 256 : (bytes + 15) / 16 * 16;
    return int(bytes / 2);
}

std::unique_ptr<uint16_t[]> TextToUniCharBuffer(const uint8_t* bytes, int& count, bool isUTF8) {
    if (count < 1) return nullptr;
    std::unique_ptr<uint16_t[]> buffer(new (std::nothrow) uint16_t[size_t(TextUniCharBufferUnits(count))]());
    if (!buffer) return nullptr;
    count = TextToUniChars(buffer.get(), bytes, count, isUTF8);
    return buffer;
}

void CharTableFillLatin1(uint8_t* table, uint8_t substitute) {
    const uint16_t* mac = LocaleMacRomanTable();
    table[0] = 255;
    for (int b = 1; b < 128; ++b)
        table[b] = uint8_t(b);
    for (int b = 128; b < 256; ++b)
        table[b] = mac[b] <= 0xFF ? uint8_t(mac[b]) : substitute;
    table[0xD1] = 0xAD; // the em dash becomes the soft hyphen
    table[0xD9] = 0xDD;
    table[0xF8] = substitute;
}

uint8_t CharFoldUpper(uint8_t c) {
    if (c < 32) return ' ';
    if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
    if (c < 128 || c > 244) return c;
    struct Fold {
        uint8_t letter;
        uint8_t from, to;
    };
    static constexpr Fold kFolds[] = {
        {'A', 128, 129}, {'A', 135, 140}, {'A', 174, 174}, {'A', 203, 204}, {'A', 229, 229}, {'A', 231, 231},
        {'C', 130, 130}, {'C', 141, 141}, {'E', 131, 131}, {'E', 142, 145}, {'E', 230, 230}, {'E', 232, 233},
        {'I', 146, 149}, {'I', 234, 237}, {'N', 132, 132}, {'N', 150, 150}, {'O', 133, 133}, {'O', 151, 155},
        {'O', 205, 205}, {'O', 238, 239}, {'O', 241, 241}, {'U', 134, 134}, {'U', 156, 159}, {'U', 242, 244},
    };
    for (const Fold& f : kFolds) {
        if (c >= f.from && c <= f.to) return f.letter;
    }
    return c;
}

bool UniCharIsLetter(uint16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xFF);
}

namespace {
// A character that lets a unit begin after it: a blank, a control character or a digit.
bool UnitMayFollow(uint16_t c) {
    return c < 33 || (c >= '0' && c <= '9');
}

// Whether the m at index m stands as a unit of its own: m, cm, dm or mm at the start or after a blank or digit.
bool UnitStandsAlone(const uint16_t* text, int m) {
    if (m == 0 || UnitMayFollow(text[m - 1])) return true;
    uint16_t prefix = text[m - 1];
    if (prefix == 'c' || prefix == 'd' || prefix == 'm') return m - 1 == 0 || UnitMayFollow(text[m - 2]);
    return false;
}
} // namespace

int UniCharsMarkSuperscripts(uint16_t* text, int count, int mode) {
    if ((mode == 1 && count < 2) || (mode == 2 && count < 3) || (mode != 1 && mode != 2)) return 0;
    int changed = 0;
    for (int i = count - 1; i >= 1; --i) {
        if (text[i] != '2' && text[i] != '3') continue;
        if (mode == 2 && (i + 1 >= count || text[i + 1] >= 33)) continue;
        if (text[i - 1] != 'm' || !UnitStandsAlone(text, i - 1)) continue;
        text[i] = uint16_t(text[i] | 0x80);
        changed = 1;
    }
    return changed;
}
