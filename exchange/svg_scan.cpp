#include "exchange/svg_scan.h"

#include <algorithm>
#include <cstring>

#include "core/graphic_stores.h"
#include "core/pen_state.h"
#include "core/record_array.h"
#include "exchange/svg_values.h"

SVGSource gSVGSource;
uint32_t SVGImportError = 0;

namespace {

void Append(ShortString& s, uint8_t byte, int32_t max) {
    if (s.length < max && s.length < 255) s.text[s.length++] = char(byte);
}

// Ranges are clamped to the source so that no scan reads past the file, whatever a caller passes.
int32_t Clamp(int32_t end) {
    return std::min(end, gSVGSource.length);
}

} // namespace

void SVGPenReset() {
    PenResetAttributes(1.0f, 0);
    SVGImportError = 0;
}

void SVGStateInit(SVGState& state, GraphicRecord* drawing) {
    state = SVGState{};
    state.drawing = drawing;
    state.flags = kSVGVisible;
    state.defs = RecordArrayCreate(0, 0);
    StyleKeepIndexed(state.defs);
    state.fontData = nullptr; // no font data is kept in this build
    SVGPenReset();
}

void SVGStateDispose(SVGState& state) {
    if (state.defs) {
        StyleForgetIndexed(state.defs);
        state.defs = ReleaseRef(state.defs);
    }
    state.fontData = nullptr;
}

void SVGSetSource(const uint8_t* bytes, int32_t length, uint32_t keepFlags) {
    gSVGSource.bytes = bytes;
    gSVGSource.position = 0;
    gSVGSource.length = bytes ? std::max(length, 0) : 0;
    gSVGSource.flags = keepFlags;
    SVGForgetStyleSheets();
}

int32_t SVGTagName(const uint8_t* bytes, int32_t start, int32_t end, SVGTag& tag) {
    tag.name = ShortString{};
    int32_t p = start;
    while (p < end && (bytes[p] < 34 || bytes[p] == '['))
        ++p;
    while (p < end && !(bytes[p] < 34 || bytes[p] == '[')) {
        Append(tag.name, bytes[p], 31);
        ++p;
    }
    return p < end ? p : end;
}

namespace {

// The position of the first byte of the marker at or after p, -1 when there is none before the end.
int32_t FindMarker(const uint8_t* bytes, int32_t p, int32_t end, std::string_view marker) {
    int32_t n = int32_t(marker.size());
    for (; p + n <= end; ++p)
        if (std::memcmp(bytes + p, marker.data(), size_t(n)) == 0) return p;
    return -1;
}

bool StartsAt(const uint8_t* bytes, int32_t p, int32_t end, std::string_view text) {
    return p + int32_t(text.size()) <= end && std::memcmp(bytes + p, text.data(), text.size()) == 0;
}

} // namespace

int32_t SVGNextTag(int32_t start, int32_t end, SVGTag& tag) {
    end = Clamp(end);
    const uint8_t* bytes = gSVGSource.bytes;
    tag.attrStart = 0;
    tag.attrEnd = 0;
    tag.name = ShortString{};
    int32_t nameStart = 0, depth = 0;
    for (int32_t p = std::max(start, 0); p < end; ++p) {
        if (bytes[p] == '<') {
            if (depth == 0) {
                nameStart = p + 1;
                // A comment or a CDATA section runs to its own closing mark whatever it holds: a style sheet's
                // child selector or a comparison in a script is no tag end, and a "<" in it opens no tag.
                std::string_view close = StartsAt(bytes, p, end, "<!--")        ? "-->"
                                         : StartsAt(bytes, p, end, "<![CDATA[") ? "]]>"
                                                                                : "";
                if (!close.empty()) {
                    int32_t q = FindMarker(bytes, p + 4, end, close);
                    if (q < 0) return end;
                    tag.attrEnd = q + int32_t(close.size()) - 1;
                    tag.attrStart = SVGTagName(bytes, nameStart, tag.attrEnd, tag);
                    return tag.attrEnd + 1;
                }
            }
            ++depth;
        } else if (bytes[p] == '>' && depth > 0) {
            // A ">" outside every tag is character data (a child selector in a style sheet, a comparison in a
            // text) and ends nothing.
            --depth;
            if (depth == 0) {
                tag.attrEnd = p;
                tag.attrStart = SVGTagName(bytes, nameStart, p, tag);
                return p + 1;
            }
        }
    }
    return std::max(end, start);
}

int32_t SVGFindTag(int32_t start, int32_t end, std::string_view name) {
    name = name.substr(0, 15);
    SVGTag tag;
    int32_t p = start;
    while (p < Clamp(end)) {
        int32_t next = SVGNextTag(p, end, tag);
        if (tag.attrEnd == 0) break;
        if (SVGNameIs(tag.name, name)) return next;
        p = next;
    }
    return start;
}

int32_t SVGNextAttribute(int32_t start, int32_t end, SVGAttribute& attribute) {
    end = Clamp(end);
    const uint8_t* bytes = gSVGSource.bytes;
    attribute.name = ShortString{};
    attribute.value = ShortString{};
    int32_t p = std::max(start, 0);
    uint8_t quote = 0;
    while (p < end) {
        uint8_t b = bytes[p++];
        if (b == '"' || b == '\'') {
            quote = b;
            break;
        }
        if ((b >= 45 && b <= 58) || b > 64) Append(attribute.name, b, 31);
    }
    if (!quote) {
        attribute.valueStart = end;
        attribute.valueEnd = end - 1;
        return end;
    }
    attribute.valueStart = p;
    while (p < end && bytes[p] != quote) {
        if (bytes[p] > 32 || attribute.value.length > 0) Append(attribute.value, bytes[p], 255);
        ++p;
    }
    if (p >= end) {
        attribute.valueEnd = end - 1;
        return end;
    }
    attribute.valueEnd = p;
    return p + 1;
}

ShortString SVGGetId(int32_t start, int32_t end) {
    SVGAttribute a;
    int32_t p = start;
    while (p < end) {
        p = SVGNextAttribute(p, end, a);
        if (SVGNameIs(a.name, "id")) return ShortStringFrom(ShortStringView(a.value), 31);
    }
    return ShortString{};
}

namespace {

// One character of character data at p (an entity decoded); advances p.
template <typename Out> int32_t ReadTextLoop(const uint8_t* bytes, int32_t start, int32_t end, Out out) {
    int32_t p = start;
    while (p < end) {
        uint8_t b = bytes[p];
        if (b == '<') break;
        if (b != '&') {
            out(b < 32 ? uint8_t(' ') : b);
            ++p;
            continue;
        }
        // The entity runs to the next ';'; without one it ends at the next '<' (or the end), so that a stray
        // ampersand never swallows the tags after it.
        char entity[16];
        int32_t n = 0;
        int32_t q = p;
        while (q < end && bytes[q] != ';' && bytes[q] != '<') {
            if (n < 15) entity[n++] = char(bytes[q]);
            ++q;
        }
        if (q >= end || bytes[q] != ';') {
            // No ';' before the next tag: a plain ampersand, and the text after it stays.
            out('&');
            ++p;
            continue;
        }
        std::string_view e(entity, size_t(n));
        uint8_t c = '&';
        if (e == "&lt")
            c = '<';
        else if (e == "&gt")
            c = '>';
        else if (e == "&quot")
            c = '"';
        else if (e == "&apos")
            c = '\'';
        out(c);
        p = q + 1;
    }
    return p < end ? p : end;
}

} // namespace

int32_t SVGReadText(const uint8_t* bytes, int32_t start, int32_t end, ShortString& text) {
    text = ShortString{};
    return ReadTextLoop(bytes, start, Clamp(end), [&](uint8_t c) { Append(text, c, 255); });
}

int32_t SVGReadTextInto(const uint8_t* bytes, int32_t start, int32_t end, std::string& text) {
    return ReadTextLoop(bytes, start, Clamp(end), [&](uint8_t c) { text.push_back(char(c)); });
}

int32_t SVGReadWord(const uint8_t* bytes, int32_t start, int32_t end, ShortString& word) {
    word = ShortString{};
    auto letter = [](uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); };
    int32_t p = start;
    while (p < end && !letter(bytes[p]))
        ++p;
    while (p < end && letter(bytes[p]))
        Append(word, bytes[p++], 255);
    return p;
}

int32_t SVGBracketRange(const uint8_t* bytes, int32_t start, int32_t end, SVGRange& range, uint8_t open,
                        uint8_t close) {
    range = SVGRange{};
    int32_t depth = 0;
    for (int32_t p = start; p < end; ++p) {
        if (bytes[p] == open) {
            if (depth == 0) range.start = p + 1;
            ++depth;
        } else if (bytes[p] == close && depth > 0) {
            if (--depth == 0) {
                range.end = p;
                return p + 1;
            }
        }
    }
    return end;
}

void SVGCopyUntil(const uint8_t* bytes, int32_t start, int32_t end, ShortString& text, int32_t max, uint8_t stop) {
    text = ShortString{};
    for (int32_t p = start; p < end && bytes[p] != stop; ++p)
        if (bytes[p] > 32 || text.length > 0) Append(text, bytes[p], max);
}

bool SVGTagIsEmpty(const SVGTag& tag) {
    if (tag.name.length > 0 && tag.name.text[tag.name.length - 1] == '/') return true;
    const uint8_t* bytes = gSVGSource.bytes;
    int32_t p = std::min(tag.attrEnd, gSVGSource.length) - 1;
    while (p >= tag.attrStart && p >= 0 && bytes[p] <= 32)
        --p;
    return p >= tag.attrStart && p >= 0 && bytes[p] == '/';
}
