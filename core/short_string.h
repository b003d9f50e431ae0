// Short string: the program's string type, a length byte and up to 255 bytes (UTF-8 unless a caller says otherwise).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

struct ShortString {
    uint8_t length = 0;    // number of bytes used in text
    char text[255] = {};   // the bytes; not terminated
};
static_assert(sizeof(ShortString) == 256);

// The bytes of a short string as a view; valid while the string lives.
inline std::string_view ShortStringView(const ShortString& s) { return {s.text, s.length}; }

inline std::string ShortStringToStd(const ShortString& s) { return std::string(s.text, s.length); }

// Cut at a character boundary so that a short string never ends inside a UTF-8 sequence.
inline ShortString ShortStringFrom(std::string_view bytes) {
    ShortString s;
    size_t n = bytes.size() < 255 ? bytes.size() : 255;
    if (n < bytes.size()) {
        while (n > 0 && (uint8_t(bytes[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(s.text, bytes.data(), n);
    s.length = uint8_t(n);
    return s;
}
