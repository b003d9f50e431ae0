// Shared sections of the page file: the attribute lines with the writer's cache and the reader's current
// attributes, the EXTENSION section with its image and drawing-stream entries. Page files, the project index and
// clipping files write and read embedded data through these.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/data_buffer.h"
#include "core/graphic_extension.h"
#include "fileformats/key_lines.h"

// ---- Attribute lines written through the writer's cache into its section buffer
void DocWriteRotate(KeyWriter& w, float r);       // (360 - r) mod 360: the file's y axis is turned
void DocWriteStreamRotate(KeyWriter& w, float r); // as stored (drawing streams)
void DocWriteRadius(KeyWriter& w, float r);       // always
void DocWriteArrowBegin(KeyWriter& w, uint16_t code);
void DocWriteArrowEnd(KeyWriter& w, uint16_t code);
void DocWriteLineKind(KeyWriter& w, uint32_t kind);
void DocWriteWireKind(KeyWriter& w, uint32_t kind, uint32_t color);
void DocWriteLineCaps(KeyWriter& w, uint32_t caps);
void DocWriteLineJoin(KeyWriter& w, uint32_t join);
void DocWriteLineSize(KeyWriter& w, float size);
void DocWriteLineColor(KeyWriter& w, uint32_t color);
void DocWriteFillKind(KeyWriter& w, uint32_t kind, uint32_t width);
void DocWriteFillColor(KeyWriter& w, uint32_t color);
inline constexpr auto& WriteFillColor = DocWriteFillColor;
void DocWriteTextFont(KeyWriter& w, uint32_t font, uint32_t face);
void DocWriteTextKern(KeyWriter& w, float kern);
void DocWriteTextSize(KeyWriter& w, float size);
void DocWriteTextJust(KeyWriter& w, uint32_t just);
void DocWriteTextLine(KeyWriter& w, float line);
void DocWriteTextColor(KeyWriter& w, uint32_t color);
void DocWriteLayerNumber(KeyWriter& w, uint32_t layer);
// The name a fill kind and width are written with.
ShortString FillGetName(uint32_t kind, uint32_t width);
// The fill kind (low 16 bits) and width (high 16 bits) of a written fill name.
uint32_t FillKindFromText(std::string_view text);
// The font name written for a font number; "Helvetica" for a number that names no known face.
ShortString FontGetNameOrDefault(uint32_t font);

// Takes one attribute line into the reader's current attributes; false when the key is not an attribute.
// `turned`: the rotation is written turned about the y axis (objects), not as stored (drawing streams).
bool ReadObjectAttribute(KeyReader& r, bool turned);
// The number an attribute value stands for: the same double KeyNumberFromText gives.
// Attribute values are almost all a colour written as '&' and eight hex digits or a short decimal ("0.5", "8", "10").
// A colour and the shortest decimals (one or two digits, a digit, a point and a digit) are read here in place; every
// other value goes through KeyNumberFromText, whose double each of these equals: eight hex digits are below 2^32,
// exact in a double, and a digit, a point and a digit are their two digits divided by ten, the one correctly rounded
// division the general conversion makes.
[[gnu::always_inline]] inline double AttributeValueNumber(std::string_view value) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(value.data());
    size_t n = value.size();
    if (n == 9 && p[0] == '&') {
        // Each digit goes to its own place, none waiting for the one before it; where all are digits, the places
        // joined are the number.
        uint32_t v = 0, bad = 0;
#pragma GCC unroll 8
        for (size_t k = 1; k < 9; ++k) {
            uint32_t d = kHexDigitValues[p[k]];
            bad |= d;
            v |= d << (4 * (8 - k));
        }
        if (bad < 16) return double(v);
    } else if (n >= 1 && n <= 3) {
        uint32_t first = uint32_t(p[0]) - '0', last = uint32_t(p[n - 1]) - '0';
        if (first < 10 && last < 10) {
            if (n == 1) return double(first);
            if (n == 2) return double(first * 10 + last);
            if (p[1] == '.') return double(first * 10 + last) / 10.0;
        }
    }
    return KeyNumberFromText(value);
}
// An attribute value taken as a 32-bit word (a colour, a count, a bit set): a number from 0 below 2^32 as it stands,
// a negative one from -2^31 as its two's complement, any other as 0.
[[gnu::always_inline]] inline uint32_t AttributeValueWord(std::string_view value) {
    double v = AttributeValueNumber(value);
    return v >= 0 && v < 4294967296.0 ? uint32_t(v) : v < 0 && v >= -2147483648.0 ? uint32_t(int32_t(v)) : 0;
}

// Writes one attribute item (rotation, line, fill and text attributes, reference points as "pt") through the cache.
void AttributeWrite(KeyWriter& w, const uint8_t* item);

// ---- EXTENSION section
// Writes the whole section of a store (nothing without a store) in one write; a failed write sets the status.
void DocWriteExtensions(KeyWriter& w, DataBuffer* store);
// Writes one image entry ("image", the data block, "End") into the open buffer.
void DocWriteImageEntry(KeyWriter& w, const uint8_t* record, std::string_view typeName);
// Reads the entries up to "END" into the reader's extension store: 1 while inside the data, 0 past its end.
int32_t DocReadExtensions(KeyReader& r);
// One "Ext" entry; every entry appends exactly one record, so that objects keep their extension numbers.
int32_t DocReadExtension(KeyReader& r);

// ---- Drawing-stream entries
// The "unit" line names `unit` (a unit code) for a stream without scale and unit 1 for one with a scale; a negative
// unit writes "mm" or "pt" by the scale alone.
void DocWriteStreamEntry(KeyWriter& w, const uint8_t* stream, size_t size, const ShortString& name, int32_t unit = -1);
inline constexpr auto& StreamWriteBlock = DocWriteStreamEntry;
void DocWriteStreamExtension(KeyWriter& w, const uint8_t* record);
// Reads a stream whose "symbol" line is current, up to its "End"; a new buffer (the caller releases it), or none.
DataBuffer* DocReadStream(KeyReader& r);
inline constexpr auto& StreamReadBlock = DocReadStream;
// The item lines after a stream's "stream" line, up to "End", appended to the stream with the end item and length.
void DocReadStreamItems(KeyReader& r, DataBuffer* s);
// A "symbol" entry of the EXTENSION section appended as an 'xStm' record; false when the data are damaged.
bool DocReadStreamExtension(KeyReader& r, ExtensionHead& head, bool& appended);
// A clipping file's stream entry is read as a page file's.
inline constexpr auto& ClipReadStream = DocReadStreamExtension;
