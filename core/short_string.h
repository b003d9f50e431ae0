// Short string: the program's string type, a length byte and up to 255 bytes (UTF-8 unless a caller says otherwise).
// Positions are 1-based (byte 1 is the first byte); position 0 means none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

struct ShortString {
    uint8_t length = 0;  // number of bytes used in text
    char text[255] = {}; // the bytes; not terminated
};
static_assert(sizeof(ShortString) == 256);

// The bytes of a short string as a view; valid while the string lives.
inline std::string_view ShortStringView(const ShortString& s) {
    return {s.text, s.length};
}

inline std::string ShortStringToStd(const ShortString& s) {
    return std::string(s.text, s.length);
}

// Cut at a character boundary so that a short string never ends inside a UTF-8 sequence; maxBytes (at most 255)
// bounds fields such as 31-byte names.
inline ShortString ShortStringFrom(std::string_view bytes, size_t maxBytes = 255) {
    ShortString s;
    size_t limit = maxBytes < 255 ? maxBytes : 255;
    size_t n = bytes.size() < limit ? bytes.size() : limit;
    if (n < bytes.size()) {
        while (n > 0 && (uint8_t(bytes[n]) & 0xC0) == 0x80)
            --n;
    }
    if (n > 0) std::memcpy(s.text, bytes.data(), n); // an empty view may have no bytes at all
    s.length = uint8_t(n);
    return s;
}

// ---- Run-time primitives: copy, append cut at 255 bytes, bounded copy, repeated byte, equality.

// Appends as many bytes of the text as still fit into 255 bytes.
void PStringAppend(ShortString& s, std::string_view text);
inline void PStringAppend(ShortString& s, const ShortString& text) {
    PStringAppend(s, ShortStringView(text));
}
// Copies into a field of n bytes (length byte included), keeping at most n - 1 bytes: names of 15 or 31 bytes.
void PStringCopyToField(uint8_t* field, size_t n, const ShortString& s);
// Reads such a field back; its length byte is bounded by the field size.
ShortString PStringFromField(const uint8_t* field, size_t n);
// Byte-wise equality of length and bytes.
bool PStringEqual(const ShortString& a, const ShortString& b);

// ---- Short-string operations (in place unless a result is returned).

// Short string of the first n bytes; more than 255 are cut.
void PStringFromBytes(ShortString& destination, const void* bytes, size_t n);
// Appends one byte; a full string is left unchanged.
void PStringAppendChar(ShortString& s, uint8_t byte);
// Appends the whole text only when both lengths add up to at most 255.
void PStringAppendIfFits(ShortString& s, const ShortString& text);
// Removes the byte at a position from 1 to the length; other positions change nothing.
void PStringDeleteChar(ShortString& s, int position);
// Position of the last occurrence, 0 when there is none.
int PStringFindLast(const ShortString& s, uint8_t byte);
inline constexpr auto& PStringLastIndexOf = PStringFindLast;
// The first n bytes (the whole string when it is shorter).
ShortString PStringLeft(const ShortString& s, int n);
// 'a' to 'z' become 'A' to 'Z'; other bytes unchanged.
void PStringToUpper(ShortString& s);
ShortString PStringUpperCase(const ShortString& s);
inline constexpr auto& PStringUpperInPlace = PStringToUpper;
inline constexpr auto& PStringUpper = PStringUpperCase;
// Every byte below 32 becomes a blank.
void PStringControlToBlank(ShortString& s);
// 1 when the string begins with the prefix, bytes compared with bits 0x20 and 0x80 ignored; 1 for an empty prefix.
int PStringHasPrefixNoCase(const ShortString& prefix, const ShortString& s);
inline constexpr auto& PStringStartsWithLoose = PStringHasPrefixNoCase;
// Sort order of names and designations: -1, 0 or 1, letters folded to unaccented capitals.
int CompareTextLoose(const ShortString& a, const ShortString& b);
// Replaces "^1" and "^2" by the parameters; an absent parameter (null) removes its placeholder; cut at 255 bytes.
void PStringSubstitute(ShortString& text, const ShortString* first, const ShortString* second);
