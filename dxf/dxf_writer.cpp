// DXF group writer: group code and value lines with CR LF, numbers in the widths DXF readers expect, handles, and
// the encoding of texts and table names into the file's code page.
#include "dxf/dxf_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::string_view kCRLF = "\r\n";

// Unicode code points of the bytes 0x80 to 0x9F of Windows-1252 (0 where the code page has no character).
constexpr uint16_t kCP1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Windows-1252 byte of a code point; 0 when the code page has none.
uint8_t DXFCodePageByte(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return uint8_t(cp);
    for (int i = 0; i < 32; ++i)
        if (kCP1252High[i] == cp) return uint8_t(0x80 + i);
    return 0;
}

// Next code point of UTF-8 text; invalid bytes are read as the Windows-1252 character of that byte, so a stray
// byte still shows as something rather than cutting the text.
uint32_t DXFNextCodePoint(std::string_view s, size_t& i) {
    uint8_t b = uint8_t(s[i]);
    int n = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (n > 0 && i + size_t(n) < s.size()) {
        uint32_t cp = b & (0x3F >> n);
        bool ok = true;
        for (int k = 1; ok && k <= n; ++k) {
            if ((uint8_t(s[i + size_t(k)]) & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (uint8_t(s[i + size_t(k)]) & 0x3F);
        }
        if (ok) {
            i += size_t(n) + 1;
            return cp;
        }
    }
    ++i;
    if (b >= 0x80 && b < 0xA0) return kCP1252High[b - 0x80] ? kCP1252High[b - 0x80] : 0xFFFD;
    return b;
}

void DXFAppendGroup(DXFExportContext& c, int32_t code, std::string_view value) {
    std::string codeText;
    if (!DXFFormatGroupCode(codeText, code)) {
        ++c.beeps; // a code outside 0 to 9999 has no place in a file; the group is left out
        return;
    }
    std::string& out = c.sink ? *c.sink : c.out;
    out += codeText;
    out += kCRLF;
    out += value;
    out += kCRLF;
}

std::string DXFRightAligned(int32_t value, size_t width) {
    std::string digits = std::to_string(value);
    return digits.size() >= width ? digits : std::string(width - digits.size(), ' ') + digits;
}

} // namespace

uint32_t DXFWritten(const DXFExportContext& c) {
    return uint32_t(c.out.size());
}

bool DXFFormatGroupCode(std::string& out, int32_t code) {
    if (code < 0 || code > 9999) return false;
    out = DXFRightAligned(code, code < 1000 ? 3 : 4);
    return true;
}

std::string DXFFormatInt(int32_t value) {
    return DXFRightAligned(value, 6);
}

std::string DXFFormatReal(double value) {
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    if (!std::isfinite(value)) return "0.0";
    char buffer[400];
    // The shortest text that reads back as the same double: page coordinates (floats) scaled by 0.25 are exact in
    // double precision, so a reader gets the very value, and ends that meet on the page meet in the file.
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, r.ptr);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string DXFFormatHex(uint32_t value) {
    char buffer[16];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    std::string text(buffer, r.ptr);
    for (char& ch : text)
        if (ch >= 'a' && ch <= 'f') ch = char(ch - 'a' + 'A');
    return text;
}

std::string DXFStringFromUTF8(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    while (!utf8.empty() && uint8_t(utf8.back()) < 32)
        utf8.remove_suffix(1);
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = DXFNextCodePoint(utf8, i);
        // A line break or control character would end the value line; inside the text it parts words.
        if (cp < 32) {
            text += ' ';
            continue;
        }
        if (cp == 0x7F) continue;
        if (uint8_t b = DXFCodePageByte(cp)) {
            text += char(b);
        } else if (cp > 0xFFFF) {
            text += '?'; // the escape form has four hexadecimal digits only
        } else {
            char hex[16];
            std::snprintf(hex, sizeof hex, "\\U+%04X", unsigned(cp));
            text += hex;
        }
    }
    return text;
}

std::string DXFNameFromUTF8(std::string_view utf8) {
    constexpr std::string_view kRefused = "<>/\\\":;?*|=`";
    std::string name;
    for (size_t i = 0; i < utf8.size() && name.size() < 255;) {
        uint32_t cp = DXFNextCodePoint(utf8, i);
        uint8_t b = DXFCodePageByte(cp);
        if (b < 32 || b == 0x7F || kRefused.find(char(b)) != std::string_view::npos) b = '_';
        name += char(b);
    }
    // Readers strip blanks around names, which would make two names equal that are not.
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name.empty() ? "_" : name;
}

void DXFWriteGroupString(DXFExportContext& c, int32_t code, std::string_view value) {
    DXFAppendGroup(c, code, value);
}

void DXFWriteGroupInt(DXFExportContext& c, int32_t code, int32_t value) {
    DXFAppendGroup(c, code, DXFFormatInt(value));
}

void DXFWriteGroupReal(DXFExportContext& c, int32_t code, double value) {
    DXFAppendGroup(c, code, DXFFormatReal(value));
}

void DXFWriteGroupText(DXFExportContext& c, int32_t code, std::string_view utf8) {
    DXFWriteGroupUTF8(c, code, reinterpret_cast<const uint8_t*>(utf8.data()), int32_t(utf8.size()));
}

void DXFWriteGroupUTF8(DXFExportContext& c, int32_t code, const uint8_t* bytes, int32_t count) {
    std::string_view utf8 =
        bytes && count > 0 ? std::string_view(reinterpret_cast<const char*>(bytes), size_t(count)) : std::string_view();
    while (!utf8.empty() && utf8.back() == '\r')
        utf8.remove_suffix(1);
    std::string text = DXFStringFromUTF8(utf8);
    // AC1015 readers take at most 2049 bytes on a text value line; cut at a whole character (never inside \U+XXXX).
    constexpr size_t kMaxValue = 2049;
    if (text.size() > kMaxValue) {
        size_t cut = kMaxValue;
        size_t escape = text.rfind("\\U+", cut);
        if (escape != std::string::npos && escape + 7 > cut) cut = escape;
        text.resize(cut);
    }
    DXFAppendGroup(c, code, text);
}

std::string DXFNumberedName(std::string_view templ, uint32_t number) {
    std::string name(templ);
    // Digits from the last character leftwards, never over the first character.
    size_t at = name.size();
    do {
        if (at <= 1) break;
        --at;
        name[at] = char('0' + number % 10);
        number /= 10;
    } while (number > 0);
    return name;
}

void DXFWriteGroupNumbered(DXFExportContext& c, int32_t code, std::string_view templ, uint32_t number) {
    DXFAppendGroup(c, code, DXFNumberedName(templ, number));
}

void DXFWriteHandle(DXFExportContext& c, int32_t code) {
    DXFAppendGroup(c, code, DXFFormatHex(c.nextHandle));
    ++c.nextHandle;
}

void DXFWriteGroupPoint(DXFExportContext& c, int32_t code, double x, double y) {
    DXFWriteGroupReal(c, code, x);
    DXFWriteGroupReal(c, code + 10, y);
    DXFWriteGroupString(c, code + 20, "0.0");
}
