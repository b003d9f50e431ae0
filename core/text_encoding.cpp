// Re-encoding of short strings and byte runs, and short strings from substrings.
#include "core/text_encoding.h"

#include <string>

namespace {

// Converts text with UTF-8 as the middle step: bytes are decoded from the source encoding, then
// encoded into the target, and a failure in either half fails the whole. IsUTF8 uses the same
// decoder purely as a validity test. PStringConvert and PStringMakeUTF8 work on a separate string
// and touch the caller's text only after success.
bool Recode(std::string_view bytes, TextEncoding from, TextEncoding to, std::string& out) {
    std::string utf8;
    if (!LocaleDecodeToUTF8(bytes, from, utf8)) return false;
    if (to == kTextEncodingUTF8) {
        out = std::move(utf8);
        return true;
    }
    return LocaleEncodeFromUTF8(utf8, to, out);
}

bool IsUTF8(std::string_view bytes) {
    std::string unused;
    return LocaleDecodeToUTF8(bytes, kTextEncodingUTF8, unused);
}

} // namespace

int PStringConvert(ShortString& text, TextEncoding from, TextEncoding to) {
    if (from == to) return text.length;
    std::string out;
    if (!Recode(ShortStringView(text), from, to, out) || out.size() > 254) return text.length;
    std::memcpy(text.text, out.data(), out.size());
    text.length = uint8_t(out.size());
    return text.length;
}

DataBuffer* DataConvertEncoding(const void* bytes, size_t length, TextEncoding from, TextEncoding to) {
    if (!bytes && length > 0) return nullptr;
    std::string out;
    if (!Recode({static_cast<const char*>(bytes), length}, from, to, out)) return nullptr;
    DataBuffer* buffer = DataCreate(out.size());
    buffer->bytes.assign(out.begin(), out.end());
    return buffer;
}

void PStringMakeUTF8(ShortString& text) {
    if (IsUTF8(ShortStringView(text))) return;
    std::string utf8;
    if (!LocaleDecodeToUTF8(ShortStringView(text), kTextEncodingMacRoman, utf8)) return;
    text = ShortStringFrom(utf8);
}

int PStringFromSubstring(std::string_view string, size_t start, size_t length, ShortString& out) {
    out.length = 0;
    // Comparing length with what remains after start avoids the sum start + length, which could
    // wrap around for a huge length and pass.
    if (start > string.size() || length > string.size() - start) return 0;
    std::string_view part = string.substr(start, length);
    // The cast matters where char is signed: bytes from 128 up, which end multi-byte characters,
    // would be negative and be stripped as control bytes.
    while (!part.empty() && uint8_t(part.back()) < 32)
        part.remove_suffix(1);
    if (part.size() > 255 || !IsUTF8(part)) return 0;
    std::memcpy(out.text, part.data(), part.size());
    out.length = uint8_t(part.size());
    return out.length;
}
