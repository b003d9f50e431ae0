// Short-string operations: copying, appending within the 255-byte limit, case folding, comparison and the "^1"/"^2"
// parameter substitution that every message goes through.
#include "core/short_string.h"

#include <algorithm>

#include "core/char_table.h"

namespace {
// Reading through uint8_t matters because plain char may be signed: a UTF-8 byte such as 0xC3
// would come out negative and count as a control byte below 32. The index is 0-based, unlike the
// 1-based positions.
inline uint8_t ByteAt(const ShortString& s, int i) {
    return uint8_t(s.text[i]);
}
} // namespace

void PStringAppend(ShortString& s, std::string_view text) {
    // With 250 bytes in use the room is 5, so a text of 10 bytes loses its last five.
    size_t room = 255 - s.length;
    size_t n = std::min(room, text.size());
    if (n > 0) std::memcpy(s.text + s.length, text.data(), n); // an empty view may have no bytes at all
    s.length = uint8_t(s.length + n);
}

void PStringCopyToField(uint8_t* field, size_t n, const ShortString& s) {
    // For n = 0 the n - 1 below would wrap to a huge size, and there is no length byte to write.
    if (n == 0) return;
    size_t len = std::min<size_t>(s.length, n - 1);
    field[0] = uint8_t(len);
    std::memcpy(field + 1, s.text, len);
}

ShortString PStringFromField(const uint8_t* field, size_t n) {
    ShortString s;
    if (n == 0) return s;
    // A stored length of 200 in a 16-byte field reads as 15, so the copy stays inside the field.
    size_t len = std::min<size_t>(field[0], n - 1);
    std::memcpy(s.text, field + 1, len);
    s.length = uint8_t(len);
    return s;
}

bool PStringEqual(const ShortString& a, const ShortString& b) {
    return a.length == b.length && std::memcmp(a.text, b.text, a.length) == 0;
}

void PStringFromBytes(ShortString& destination, const void* bytes, size_t n) {
    n = std::min<size_t>(n, 255);
    // memmove allows the bytes to come from the destination's own text.
    if (n > 0) std::memmove(destination.text, bytes, n);
    destination.length = uint8_t(n);
}

void PStringAppendChar(ShortString& s, uint8_t byte) {
    if (s.length >= 255) return;
    s.text[s.length++] = char(byte);
}

void PStringAppendIfFits(ShortString& s, const ShortString& text) {
    if (int(s.length) + int(text.length) > 255) return;
    std::memmove(s.text + s.length, text.text, text.length);
    s.length = uint8_t(s.length + text.length);
}

void PStringDeleteChar(ShortString& s, int position) {
    if (position < 1 || position > s.length) return;
    // Position p is index p - 1: deleting 2 from "ABCD" moves "CD" down one byte. At the last
    // position nothing moves and only the length drops.
    std::memmove(s.text + position - 1, s.text + position, size_t(s.length - position));
    --s.length;
}

int PStringFindLast(const ShortString& s, uint8_t byte) {
    for (int i = s.length; i >= 1; --i) {
        if (ByteAt(s, i - 1) == byte) return i;
    }
    return 0;
}

ShortString PStringLeft(const ShortString& s, int n) {
    ShortString r;
    int len = std::clamp(n, 0, int(s.length));
    std::memcpy(r.text, s.text, size_t(len));
    r.length = uint8_t(len);
    return r;
}

void PStringToUpper(ShortString& s) {
    for (int i = 0; i < s.length; ++i) {
        uint8_t c = ByteAt(s, i);
        if (c >= 'a' && c <= 'z') s.text[i] = char(c - 32);
    }
}

ShortString PStringUpperCase(const ShortString& s) {
    ShortString r = s;
    PStringToUpper(r);
    return r;
}

void PStringControlToBlank(ShortString& s) {
    for (int i = 0; i < s.length; ++i) {
        if (ByteAt(s, i) < 32) s.text[i] = ' ';
    }
}

// Bits 0x20 (ASCII case) and 0x80 are ignored by the loose comparisons.
static bool PStringBytesEqualLoose(uint8_t a, uint8_t b) {
    // 'a' ^ 'A' is 0x20, which the mask drops. Other bytes pair up too, such as '[' and '{'.
    return ((a ^ b) & 0x5F) == 0;
}

int PStringHasPrefixNoCase(const ShortString& prefix, const ShortString& s) {
    if (prefix.length > s.length) return 0;
    for (int i = 0; i < prefix.length; ++i) {
        if (!PStringBytesEqualLoose(ByteAt(prefix, i), ByteAt(s, i))) return 0;
    }
    return 1;
}

int CompareTextLoose(const ShortString& a, const ShortString& b) {
    // The lengths decide only when all common bytes fold alike: "AB" sorts before "ABC", but "B"
    // after it.
    int result = a.length < b.length ? -1 : (a.length > b.length ? 1 : 0);
    int common = std::min(a.length, b.length);
    for (int i = 0; i < common; ++i) {
        uint8_t ca = CharFoldUpper(ByteAt(a, i));
        uint8_t cb = CharFoldUpper(ByteAt(b, i));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return result;
}

void PStringSubstitute(ShortString& text, const ShortString* first, const ShortString* second) {
    if (first == nullptr && second == nullptr) return;
    // The result is built apart from the text, so a "^1" inside a parameter is not expanded again,
    // and a parameter may be the text itself.
    ShortString result;
    for (int i = 0; i < text.length; ++i) {
        uint8_t c = ByteAt(text, i);
        // A '^' at the end, or before another character, is copied as it stands.
        if (c == '^' && i + 1 < text.length && (ByteAt(text, i + 1) == '1' || ByteAt(text, i + 1) == '2')) {
            const ShortString* parameter = ByteAt(text, i + 1) == '1' ? first : second;
            if (parameter != nullptr) PStringAppend(result, *parameter);
            ++i;
            continue;
        }
        if (result.length < 255) result.text[result.length++] = char(c);
    }
    text = result;
}
