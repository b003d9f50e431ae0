// Key/value text lines: the body syntax of every native text file after its 256-byte header. Number texts, the line
// writers to a section buffer and to a file, the writing and reading contexts, the line parser, the number
// tokenizer, data blocks and the scale-and-flip transform both contexts map coordinates through.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/data_buffer.h"
#include "core/dates.h"
#include "core/geometry_types.h"
#include "core/short_string.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct GraphicRecord;

constexpr int kKeyMax = 31;    // significant bytes of a key
constexpr int kValueMax = 250; // bytes kept of a value
constexpr int kShortLineMax = 31;
constexpr int kLongLineMax = 255;
constexpr int kReaderPointMax = 2047;

// The page writer's cache of the attribute values last written; all zero at the start of a section or stream.
struct KeyWriterCache {
    uint32_t layer;
    float rotation;
    uint32_t lineKindGiven;   // line kind word last given by any line item
    uint32_t lineKindWritten; // dash code, or 0x1000/0x1800 plus a wire colour code
    uint32_t caps;
    uint32_t join;
    float lineSize;
    uint32_t lineColor;
    ShortString fillName; // at most 15 bytes
    uint32_t fillColor;
    uint32_t font;
    uint32_t face;
    float kern;
    float textSize;
    float textLine;
    uint32_t textJust;
    uint32_t textColor;
};

// The writing context of one file.
struct KeyWriter {
    int32_t fd;             // the open output file
    int32_t release;        // the format's release written into the header section
    DataBuffer* buffer;     // the section being built, or none
    uint32_t encoding;      // text encoding of the record written
    float scale;            // coordinate scale asked for by the caller
    float dx, dy;           // coordinate offsets
    GraphicRecord* record;  // the record written
    AffineMatrix transform; // coordinates written go through it
    int32_t status;         // 0; -1 after a failed section write; -2 header or section buffer not made
    KeyWriterCache cache;   // attributes last written
    bool dimension;         // the object written carries a dimension arrow
    uint32_t extReference;  // extension number written by the last picture, symbol or rail
    bool inSymbol;          // the objects written lie between a symbol's head and its end
    float page[4], draw[4], paths[4], zero[2];
};

// The reader's current object attributes, carried from line to line.
struct KeyReaderAttributes {
    uint32_t layer;
    float rotation;
    float radius;
    uint32_t arrowBegin, arrowEnd;
    uint32_t lineKind; // dash code, or 0x1000 plus a wire colour code (0x800 added for the variant)
    uint32_t caps;
    uint32_t join;
    float lineSize;
    uint32_t lineColor;
    uint32_t fillKind; // kind in the low 16 bits, width in the high 16 bits
    uint32_t fillColor;
    uint32_t font;
    uint32_t face;
    float kern;
    float textSize;
    float textLine;
    uint32_t textJust;
    uint32_t textColor;
};

// The key or the value of the line a reader stands on: a view of the line's bytes where they lie (in the image, or
// in the reader's line store when lines come from a descriptor), never a copy. Valid until the next line is read.
struct KeyLineText {
    const char* text = nullptr;
    uint32_t length = 0; // at most kKeyMax bytes of a key, kValueMax of a value
};
inline std::string_view ShortStringView(KeyLineText s) {
    return {s.text, s.length};
}
// The bytes as a short string, for a field that keeps them past the line.
inline ShortString KeyLineShort(KeyLineText s) {
    return ShortStringFrom(ShortStringView(s));
}

// The reading context of one file; zero it before use (KeyReaderInit does).
struct KeyReader {
    int32_t fd;               // the open input file
    const uint8_t* image;     // the whole file in memory, or none (then lines come from the descriptor)
    uint32_t position;        // offset of the next line in the image
    int32_t size;             // bytes of the image
    KeyLineText key;          // current key, at most 31 bytes
    KeyLineText value;        // current value, at most 250 bytes
    uint32_t tokenPosition;   // 1-based position of the next number token in the value
    uint32_t encoding;        // UTF-8 unless the header says Mac OS Roman
    float scale;              // 1.0 unless the caller sets another
    GraphicRecord* record;    // the record filled
    DataBuffer* extensions;   // where embedded data blocks go, or none
    AffineMatrix transform;   // coordinates read go through it
    int32_t release;          // the HEADER's release, 0 without one
    uint32_t flags;           // 0x8000 a DXF layer was read
    uint32_t state;           // 0x2000 the PREVIEW block held data
    bool damaged;             // a data block or count ran past the end of the data
    KeyReaderAttributes attr; // current object attributes
    uint32_t symbolKind;      // kind of the symbol or rail read last
    float page[4], draw[4], paths[4], zero[2];
    uint32_t runStart, runEnd;        // the bytes since the last line end (CR or LF) that ReadKeyLine went over
    ShortString keyStore, valueStore; // a descriptor's line, which key and value then view
};

// Bytes without a line end (CR or LF) that ReadKeyLine goes over at most. A line of the format holds at most a
// 31-byte key, a separator and 250 value bytes, and data blocks are passed by their counts; a longer run is no
// text of the format, and the reader is marked damaged there instead of reading it piece by piece.
constexpr uint32_t kKeyLineRunMax = 64 * 1024;

// ---- Number texts
ShortString DataFormatInt(int32_t value);
ShortString DataFormatFloat(float value);
ShortString DataFormatCount(uint32_t value);
ShortString DataFormatHex(uint32_t value);
ShortString DataFormatDate(PackedDate date);
// Plain decimal digits with a '-' for negative values, never through the locale: "12", "-3".
std::string KeyDecimalText(int64_t value);

// ---- Line writers to a section buffer; each appends one complete line (or nothing) and returns 0.
int32_t DataWriteLine(DataBuffer* buffer, std::string_view text);
int32_t DataWriteInt(DataBuffer* buffer, std::string_view key, int32_t value);
int32_t DataWriteFloat(DataBuffer* buffer, std::string_view key, float value);
int32_t DataWriteCount(DataBuffer* buffer, std::string_view key, uint32_t value);
int32_t DataWriteHex(DataBuffer* buffer, std::string_view key, uint32_t value);
inline constexpr auto& DataWriteColor = DataWriteHex;
int32_t DataWritePositive(DataBuffer* buffer, std::string_view key, int32_t value);
int32_t DataWriteDate(DataBuffer* buffer, std::string_view key, PackedDate date);
int32_t DataWriteDatePattern(DataBuffer* buffer, std::string_view key, int index);
int32_t DataWriteText(DataBuffer* buffer, std::string_view key, std::string_view text);
int32_t DataWriteTextIfAny(DataBuffer* buffer, std::string_view key, std::string_view text);
int32_t DataWritePoint(DataBuffer* buffer, std::string_view key, const float point[2]);
int32_t DataWriteRect(DataBuffer* buffer, std::string_view key, const float rect[4]);
int32_t DataWriteBytesLine(DataBuffer* buffer, const void* bytes, int32_t n);
int32_t DataWriteBlock(DataBuffer* buffer, std::string_view key, const void* bytes, int32_t n);
inline constexpr auto& DataWriteCounted = DataWriteBlock;
// The PREVIEW block of a kind ("pdf"); preview data may be none.
int32_t DataWritePreview(DataBuffer* buffer, const DataBuffer* preview, std::string_view kind);
// A key followed by a list of numbers in the number-list form (one blank before a negative first number).
int32_t DataWriteNumbers(DataBuffer* buffer, std::string_view key, const float* values, int n);

// ---- Line writers to a descriptor; each returns the result of its last write (below 1 on failure).
int64_t FileWriteText(int32_t fd, std::string_view text);
int64_t FileWriteLine(int32_t fd, std::string_view text);
int64_t FileWriteWords(int32_t fd, uint32_t first, uint32_t second);
int64_t FileWritePreviewLines(int32_t fd, const DataBuffer* preview, std::string_view kind);
int64_t FileWritePreview(int32_t fd, const DataBuffer* preview);
inline constexpr auto& PreviewWrite = FileWritePreview;

// ---- Writer context
void KeyWriterInit(KeyWriter& writer, int32_t fd, int32_t release, uint32_t encoding);
DataBuffer* KeyWriterOpenBuffer(KeyWriter& writer);
inline constexpr auto& SectionBegin = KeyWriterOpenBuffer;
// Writes the section buffer in one write and releases it; 0 when at least one byte was written, otherwise the
// status becomes -1 and the write's result is returned (0 or negative).
int64_t KeyWriterFlush(KeyWriter& writer);
void KeyWriterResetAttributes(KeyWriter& writer);
inline constexpr auto& WriterResetAttributes = KeyWriterResetAttributes;

// ---- Line readers
// Parses one line of an image from `position`; returns the position of the next line. Never reads past `size`.
uint32_t DataParseKeyLine(const uint8_t* image, uint32_t size, uint32_t position, ShortString& key, ShortString& value);
// Reads one line from the descriptor and moves it back to just after the bytes consumed; the read's result.
// A line is looked for in the next 256 bytes: a longer one is handed out in pieces, a key cut to 31 bytes and a
// value to 250.
int64_t FileReadKeyLine(int32_t fd, ShortString& key, ShortString& value);

// Lines of a descriptor read through a buffer: one read takes in many lines, which are handed out exactly as
// FileReadKeyLine hands them out one read each. The descriptor stands past the buffered bytes until
// KeyLineFileSync puts it back just after the last line handed out.
struct KeyLineFile {
    int32_t fd = -1;
    uint32_t start = 0; // first byte in the buffer not yet handed out
    uint32_t end = 0;   // end of the bytes read into the buffer
    bool atEnd = false; // a read found the end of the file
    uint8_t buffer[4096];
};
void KeyLineFileInit(KeyLineFile& file, int32_t fd);
// The next line, with the result FileReadKeyLine would give at the same place: the bytes it looked at (up to 256),
// 0 at the end of the file, negative on a read error.
int64_t KeyLineFileRead(KeyLineFile& file, ShortString& key, ShortString& value);
// Moves the descriptor back to just after the last line handed out and empties the buffer; the descriptor's
// position, or negative when the seek failed.
int64_t KeyLineFileSync(KeyLineFile& file);
// The n bytes at the descriptor's position in a new buffer; none when fewer can be read.
DataBuffer* FileReadDataProvider(int32_t fd, int64_t n);
// Sets up a reader on an image (position 256, scale 1.0, the scale-and-flip transform of scale 1.0).
void KeyReaderInit(KeyReader& reader, int32_t fd, const uint8_t* image, int32_t size);
// The next line into key and value (ReadKeyLine below): 1 while lines remain in the image, 0 after the last.
// ReadKeyLine for every line: lines from a descriptor, near the image's end, with a long key or value, or cut by a
// control byte other than LF.
int32_t ReadKeyLineGeneral(KeyReader& reader);

// Most lines of an image are short ("rect 116 972 40 12", "End") and end in LF. While 32 bytes lie inside the image,
// one look at them finds the key's end (the first byte below '0', taken unsigned: UTF-8 bytes belong to the key) and
// the first LF from there; a line whose separator is LF or printable and whose LF lies in those bytes is split here,
// without a branch on what the separator is. Every other line, and a reader without an image, takes the general
// reader, which gives the same key, value and position for these lines. Inline: the readers call it for every line.
inline int32_t ReadKeyLine(KeyReader& reader) {
#if defined(__SSE2__)
    uint32_t start = reader.position;
    if (reader.image && reader.size >= 32 && start <= uint32_t(reader.size) - 32) {
        const uint8_t* from = reader.image + start;
        const __m128i zero = _mm_set1_epi8('0'), feed = _mm_set1_epi8('\n');
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
        auto mask = [](__m128i m) { return uint64_t(uint32_t(_mm_movemask_epi8(m))); };
        uint64_t keyBytes = mask(_mm_cmpeq_epi8(_mm_max_epu8(low, zero), low)) |
                            mask(_mm_cmpeq_epi8(_mm_max_epu8(high, zero), high)) << 16;
        uint64_t feeds = mask(_mm_cmpeq_epi8(low, feed)) | mask(_mm_cmpeq_epi8(high, feed)) << 16;
        uint32_t k = uint32_t(std::countr_zero(~keyBytes)); // 32 when all 32 bytes are key bytes
        uint64_t ahead = feeds >> k;                        // the LFs from the separator on; none when k is 32
        if (ahead) {
            uint8_t separator = from[k];
            if (separator >= 0x20 || separator == '\n') {
                uint32_t end = k + uint32_t(std::countr_zero(ahead)); // k itself when the separator is the LF
                uint32_t next = start + end + 1;
                reader.tokenPosition = 1;
                reader.key = {reinterpret_cast<const char*>(from), k};
                reader.value = {reinterpret_cast<const char*>(from + k + 1), end > k ? end - k - 1 : 0};
                reader.runStart = reader.runEnd = reader.position = next;
                return 1;
            }
        }
    }
#endif
    return ReadKeyLineGeneral(reader);
}
// Inline: the readers call it for every line with a literal, whose length the comparison then knows.
inline bool KeyIs(const KeyReader& reader, std::string_view key) {
    return ShortStringView(reader.key) == key;
}
void KeyReaderReportUnknown(std::string_view readerName, KeyLineText key, KeyLineText value);
inline constexpr auto& DiagnosticUnknownKey = KeyReaderReportUnknown;

// ---- Numbers and coordinates from the current value

// The value of each byte as a digit of up to base 16 ('0'-'9', 'A'-'F', 'a'-'f'); 255 for every other byte.
inline constexpr std::array<uint8_t, 256> kHexDigitValues = [] {
    std::array<uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = c >= '0' && c <= '9'   ? uint8_t(c - '0')
                           : c >= 'A' && c <= 'F' ? uint8_t(c - 'A' + 10)
                           : c >= 'a' && c <= 'f' ? uint8_t(c - 'a' + 10)
                                                  : uint8_t(255);
    return table;
}();

// The whole number of the first `count` digits (one to eight) of eight bytes in memory order, whatever bytes follow
// them: those bytes are shifted out (with any borrow their subtraction passed on, which only goes to the bytes after
// the digits), zeros come in before the digits as leading zeros, and the digits are joined pairwise in two multiplies
// (three for more than four digits).
[[gnu::always_inline]] inline uint32_t KeyDigitsValue(uint64_t word, uint32_t count) {
    if (count <= 4) {
        uint32_t d = (uint32_t(word) - 0x30303030u) << (32 - 8 * count);
        d = (d * 10 + (d >> 8)) & 0x00FF00FFu;
        return (d * 100 + (d >> 16)) & 0xFFFFu;
    }
    uint64_t d = (word - 0x3030303030303030ull) << (64 - 8 * count);
    d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFull;
    d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFull;
    return uint32_t((d * 10000 + (d >> 32)) & 0xFFFFFFFFull);
}
// One number conversion of a text: decimal with fraction and exponent, '&' hexadecimal, "&H", "&O", "&X", "0x".
// The result always fits a float: a larger magnitude reads as the largest float of its sign.
double KeyNumberFromText(std::string_view text);
// A number read, as the integer type it is kept in: the fraction dropped, a value beyond the type's range taken as
// the nearest end of that range. Every integer the readers take from a number goes through here, so that no
// outside text reaches a conversion whose result is undefined.
template <class T> T KeyNumberClamp(double v) {
    static_assert(std::is_integral_v<T>);
    if (v != v) return 0;
    if (v <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return T(v);
}
float KeyReaderNextNumber(KeyReader& reader);
// The next n numbers of the value into out, as n calls of KeyReaderNextNumber read them.
void KeyReaderReadNumbers(KeyReader& reader, float* out, int32_t n);
int32_t KeyReaderValueInt(const KeyReader& reader);
void KeyReaderReadRect(KeyReader& reader, float rect[4]);
void KeyReaderReadRectMapped(KeyReader& reader, float rect[4]);
inline constexpr auto& ReadRect = KeyReaderReadRectMapped;
void KeyReaderReadPointMapped(KeyReader& reader, float point[2]);
inline constexpr auto& ReadPoint = KeyReaderReadPointMapped;
// "pt" lines up to "end" into the points (at most 2047 stored); *count gets the number stored. The last line result.
int32_t KeyReaderReadPoints(KeyReader& reader, float* points, int32_t* count);

// ---- Data blocks (after the introducing line; n from its value)
// The n bytes: a pointer into the image, or none when the block runs past the data (then the reader is damaged
// and stands at the end). The position moves past the bytes and their LF.
const uint8_t* KeyReaderGetData(KeyReader& reader, int32_t n);
void KeyReaderGetText(KeyReader& reader, ShortString& text, int32_t n);
inline constexpr auto& ReadCountedText = KeyReaderGetText;
void KeyReaderResetAttributes(KeyReader& reader);
inline constexpr auto& ReaderResetAttributes = KeyReaderResetAttributes;

// ---- Transform helpers (b and c stay 0; d = -a)
void TransformSetScaleFlip(AffineMatrix& m, float tx, float ty, float s);
void TransformSetScale(AffineMatrix& m, float s);
void TransformPoint(const AffineMatrix& m, float point[2]);
void TransformPoints(const AffineMatrix& m, float* points, int32_t n);
void TransformRect(const AffineMatrix& m, float rect[4]);
