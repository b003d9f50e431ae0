// Key/value text lines: number texts, line writers, the line parser and tokenizer, data blocks and transforms.
#include "fileformats/key_lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

#include "core/debug.h"
#include "core/file_services.h"
#include "core/graphic_extension.h"
#include "core/number_text.h"
#include "core/status.h"
#include "platform/file_io.h"

namespace {

// Cut at a character boundary so that a line never ends inside a UTF-8 sequence.
size_t Utf8Cut(std::string_view text, size_t max) {
    if (text.size() <= max) return text.size();
    size_t n = max;
    while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

std::string_view KeyCut(std::string_view key) {
    return key.substr(0, key.size() < size_t(kKeyMax) ? key.size() : size_t(kKeyMax));
}

void Append(DataBuffer* buffer, std::string_view bytes) {
    if (buffer && !bytes.empty()) DataAppendBytes(buffer, bytes.data(), int32_t(bytes.size()));
}

// Key and value text made of number texts: one blank between them only when the value does not start with one.
void AppendKeyNumbers(DataBuffer* buffer, std::string_view key, std::string_view numbers) {
    std::string line(KeyCut(key));
    if (!numbers.empty() && numbers[0] != ' ') line.push_back(' ');
    line.append(numbers);
    line.push_back('\n');
    Append(buffer, line);
}

std::string_view SV(const ShortString& s) {
    return ShortStringView(s);
}

// Decimal digits of an unsigned value, never through the locale.
void AppendDigits(std::string& text, uint64_t value) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, ec == std::errc() ? size_t(end - digits) : 0);
}

} // namespace

std::string KeyDecimalText(int64_t value) {
    std::string text;
    if (value < 0) text.push_back('-');
    AppendDigits(text, value < 0 ? 0 - uint64_t(value) : uint64_t(value));
    return text;
}

// ---- Number texts

ShortString DataFormatInt(int32_t value) {
    if (value == 0) return ShortStringFrom(" 0");
    std::string text(1, value < 0 ? '-' : ' ');
    AppendDigits(text, value < 0 ? uint64_t(-int64_t(value)) : uint64_t(value));
    return ShortStringFrom(text);
}

ShortString DataFormatFloat(float value) {
    if (!std::isfinite(value)) return ShortStringFrom(" 0");
    if (std::fabs(value) >= 1e14f) {
        // Beyond this a float has no fraction digits left, and ten thousand times the value would not fit the
        // integer below: the shortest exponent form that reads back as the same float. The exponent's "+" goes,
        // since the number tokenizer ends a number at it.
        char digits[32];
        auto [end, error] =
            std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::scientific);
        if (error != std::errc()) return ShortStringFrom(" 0");
        std::string text(1, value < 0 ? '-' : ' ');
        for (const char* c = digits; c != end; ++c)
            if (*c != '+') text.push_back(*c);
        return ShortStringFrom(text);
    }
    float scaled = std::fabs(value) * 10000.0f;
    int64_t q = int64_t(std::nearbyint(scaled));
    if (q <= 9) return ShortStringFrom(" 0");
    std::string text(1, value < 0 ? '-' : ' ');
    AppendDigits(text, uint64_t(q / 10000));
    int64_t fraction = q % 10000;
    if (fraction != 0) {
        char digits[5];
        for (int k = 3; k >= 0; --k) {
            digits[k] = char('0' + fraction % 10);
            fraction /= 10;
        }
        int n = 4;
        while (n > 0 && digits[n - 1] == '0')
            --n;
        text.push_back('.');
        text.append(digits, size_t(n));
    }
    return ShortStringFrom(text);
}

ShortString DataFormatCount(uint32_t value) {
    std::string text(1, ' ');
    AppendDigits(text, value);
    return ShortStringFrom(text);
}

ShortString DataFormatHex(uint32_t value) {
    if (value == 0) return ShortStringFrom(" 0");
    static const char kHex[] = "0123456789ABCDEF";
    char text[11] = {' ', '&'};
    for (int k = 0; k < 8; ++k)
        text[2 + k] = kHex[(value >> (28 - 4 * k)) & 0xF];
    return ShortStringFrom(std::string_view(text, 10));
}

ShortString DataFormatDate(PackedDate date) {
    ShortString templ = ShortStringFrom("yyyy-mm-dd");
    DateFillTemplate(templ, date);
    ShortString text = ShortStringFrom(" ");
    PStringAppend(text, templ);
    return text;
}

// ---- Line writers to a section buffer

int32_t DataWriteLine(DataBuffer* buffer, std::string_view text) {
    std::string line(text.substr(0, Utf8Cut(text, kLongLineMax - 1)));
    line.push_back('\n');
    Append(buffer, line);
    return 0;
}

int32_t DataWriteInt(DataBuffer* buffer, std::string_view key, int32_t value) {
    AppendKeyNumbers(buffer, key, SV(DataFormatInt(value)));
    return 0;
}

int32_t DataWriteFloat(DataBuffer* buffer, std::string_view key, float value) {
    AppendKeyNumbers(buffer, key, SV(DataFormatFloat(value)));
    return 0;
}

int32_t DataWriteCount(DataBuffer* buffer, std::string_view key, uint32_t value) {
    AppendKeyNumbers(buffer, key, SV(DataFormatCount(value)));
    return 0;
}

int32_t DataWriteHex(DataBuffer* buffer, std::string_view key, uint32_t value) {
    AppendKeyNumbers(buffer, key, SV(DataFormatHex(value)));
    return 0;
}

int32_t DataWritePositive(DataBuffer* buffer, std::string_view key, int32_t value) {
    if (value >= 1) DataWriteInt(buffer, key, value);
    return 0;
}

int32_t DataWriteDate(DataBuffer* buffer, std::string_view key, PackedDate date) {
    AppendKeyNumbers(buffer, key, SV(DataFormatDate(date)));
    return 0;
}

int32_t DataWriteDatePattern(DataBuffer* buffer, std::string_view key, int index) {
    ShortString pattern;
    if (index >= 0 && index < kDateFormatCount) pattern = DateFormatTable[index];
    return DataWriteText(buffer, key, SV(pattern));
}

int32_t DataWriteText(DataBuffer* buffer, std::string_view key, std::string_view text) {
    std::string line(KeyCut(key));
    line.push_back(' ');
    size_t room = size_t(kLongLineMax) - 1 - line.size();
    line.append(text.substr(0, Utf8Cut(text, room)));
    line.push_back('\n');
    Append(buffer, line);
    return 0;
}

int32_t DataWriteTextIfAny(DataBuffer* buffer, std::string_view key, std::string_view text) {
    if (!text.empty()) DataWriteText(buffer, key, text);
    return 0;
}

int32_t DataWriteNumbers(DataBuffer* buffer, std::string_view key, const float* values, int n) {
    std::string numbers;
    for (int k = 0; k < n; ++k)
        numbers += SV(DataFormatFloat(values[k]));
    AppendKeyNumbers(buffer, key, numbers);
    return 0;
}

int32_t DataWritePoint(DataBuffer* buffer, std::string_view key, const float point[2]) {
    return DataWriteNumbers(buffer, key, point, 2);
}

int32_t DataWriteRect(DataBuffer* buffer, std::string_view key, const float rect[4]) {
    return DataWriteNumbers(buffer, key, rect, 4);
}

int32_t DataWriteBytesLine(DataBuffer* buffer, const void* bytes, int32_t n) {
    if (n > 0 && bytes) DataAppendBytes(buffer, bytes, n);
    Append(buffer, "\n");
    return 0;
}

int32_t DataWriteBlock(DataBuffer* buffer, std::string_view key, const void* bytes, int32_t n) {
    if (n < 0) n = 0;
    DataWriteInt(buffer, key, n);
    return DataWriteBytesLine(buffer, bytes, n);
}

int32_t DataWritePreview(DataBuffer* buffer, const DataBuffer* preview, std::string_view kind) {
    DataWriteText(buffer, "PREVIEW", kind.substr(0, 15));
    if (preview) {
        int32_t n = int32_t(DataLength(preview));
        if (n > 0)
            DataWriteBlock(buffer, "data", DataBytes(preview), n);
        else
            DataWriteInt(buffer, "data", 0);
    }
    DataWriteLine(buffer, "END");
    return 0;
}

// ---- Line writers to a descriptor

int64_t FileWriteText(int32_t fd, std::string_view text) {
    if (text.empty()) return 0;
    return FileIOWrite(fd, text.data(), int64_t(text.size()));
}

int64_t FileWriteLine(int32_t fd, std::string_view text) {
    std::string line(text);
    line.push_back('\n');
    return FileWriteText(fd, line);
}

int64_t FileWriteWords(int32_t fd, uint32_t first, uint32_t second) {
    uint8_t bytes[9];
    for (int k = 0; k < 4; ++k) {
        bytes[k] = uint8_t(first >> (24 - 8 * k));
        bytes[4 + k] = uint8_t(second >> (24 - 8 * k));
    }
    bytes[8] = '\n';
    return FileIOWrite(fd, bytes, 9);
}

int64_t FileWritePreviewLines(int32_t fd, const DataBuffer* preview, std::string_view kind) {
    DataBuffer block;
    DataWritePreview(&block, preview, kind);
    return FileWriteData(fd, &block);
}

int64_t FileWritePreview(int32_t fd, const DataBuffer* preview) {
    DataBuffer* block = DataCreate(DataLength(preview) + 64);
    if (!block) return FileWritePreviewLines(fd, preview, "pdf");
    DataWritePreview(block, preview, "pdf");
    int64_t result = FileWriteData(fd, block);
    ReleaseRef(block);
    return result;
}

// ---- Writer context

void KeyWriterInit(KeyWriter& writer, int32_t fd, int32_t release, uint32_t encoding) {
    writer = KeyWriter{};
    writer.fd = fd;
    writer.release = release;
    writer.encoding = encoding;
    writer.scale = 1.0f;
    TransformSetScaleFlip(writer.transform, 0, 0, 1.0f);
}

DataBuffer* KeyWriterOpenBuffer(KeyWriter& writer) {
    writer.buffer = DataCreate(4096);
    return writer.buffer;
}

int64_t KeyWriterFlush(KeyWriter& writer) {
    int64_t result = FileWriteData(writer.fd, writer.buffer);
    writer.buffer = ReleaseRef(writer.buffer);
    if (result >= 1) return 0;
    writer.status = -1;
    return result;
}

void KeyWriterResetAttributes(KeyWriter& writer) {
    writer.cache = KeyWriterCache{};
    writer.extReference = 0;
}

// ---- Line readers

namespace {

// One line of an image; `terminated` tells whether a byte ended it (rather than the end of the image). The key is
// the bytes up to the first one below '0' (at most 31), the value the bytes after the separator up to LF (at most
// 250); both are views of the image's bytes.
// The bytes of a key: those before the first byte below '0', at most `room`. Eight bytes are looked at at once while
// eight lie inside the room: a byte below '0' is one whose value less 0x30 borrows (sets its top bit) while its own top
// bit is clear. A byte that borrows passes the borrow only to the bytes above it, so the lowest one marked is the first
// byte below '0'; a key byte of 0x80 or more (UTF-8) is never marked.
[[gnu::always_inline]] inline uint32_t KeyLength(const uint8_t* from, uint32_t room) {
    static_assert(std::endian::native == std::endian::little, "the lowest byte of a word is its first");
    constexpr uint64_t kZeros = 0x3030303030303030ull, kTops = 0x8080808080808080ull;
    uint32_t k = 0;
    for (; k + 8 <= room; k += 8) {
        uint64_t word;
        std::memcpy(&word, from + k, sizeof word);
        uint64_t below = (word - kZeros) & ~word & kTops;
        if (below) return k + uint32_t(__builtin_ctzll(below) >> 3);
    }
    while (k < room && from[k] >= '0')
        ++k;
    return k;
}

[[gnu::always_inline]] inline uint32_t ParseLine(const uint8_t* image, uint32_t size, uint32_t position,
                                                 KeyLineText& key, KeyLineText& value, bool& terminated) {
    key.length = 0;
    value.length = 0;
    terminated = false;
    if (!image || position >= size) return position < size ? position : size;
    const uint8_t* from = image + position;
    uint32_t left = size - position;
    uint32_t keyRoom = std::min<uint32_t>(left, kKeyMax);
    uint32_t k = KeyLength(from, keyRoom);
    key.text = reinterpret_cast<const char*>(from);
    key.length = k;
    if (k == left) return size;
    terminated = true;
    if (k == kKeyMax && from[k] >= '0') return position + k + 1; // the 32nd byte is dropped
    uint8_t separator = from[k++];
    if (separator < 0x20) return position + k;
    const uint8_t* text = from + k;
    uint32_t room = std::min<uint32_t>(left - k, kValueMax);
    const void* feed = std::memchr(text, '\n', room);
    uint32_t n = feed ? uint32_t(static_cast<const uint8_t*>(feed) - text) : room;
    value.text = reinterpret_cast<const char*>(text);
    value.length = n;
    uint32_t p = position + k + n;
    if (p >= size) {
        terminated = false;
        return size;
    }
    return p + 1; // past the LF, or past the 251st byte of an over-long value
}

} // namespace

uint32_t DataParseKeyLine(const uint8_t* image, uint32_t size, uint32_t position, ShortString& key,
                          ShortString& value) {
    bool terminated;
    KeyLineText k, v;
    uint32_t next = ParseLine(image, size, position, k, v, terminated);
    PStringFromBytes(key, k.text, k.length);
    PStringFromBytes(value, v.text, v.length);
    return next;
}

namespace {

constexpr uint32_t kKeyLineWindow = 256; // bytes a descriptor's line is looked for in

// One line of a descriptor's window of bytes: key bytes up to the first byte below '0' (beyond 31 dropped), that
// separator, and when it is not a control byte the value up to LF (beyond 250 dropped). Returns the bytes the line
// took: through its LF, or the whole window when none ended it there.
uint32_t ParseWindowLine(const uint8_t* bytes, uint32_t size, ShortString& key, ShortString& value) {
    uint32_t p = 0;
    while (p < size && bytes[p] >= '0') {
        if (key.length < kKeyMax) key.text[key.length++] = char(bytes[p]);
        ++p;
    }
    if (p < size) {
        uint8_t separator = bytes[p++];
        if (separator >= 0x20) {
            while (p < size && bytes[p] != '\n') {
                if (value.length < kValueMax) value.text[value.length++] = char(bytes[p]);
                ++p;
            }
            if (p < size) ++p;
        }
    }
    return p;
}

} // namespace

int64_t FileReadKeyLine(int32_t fd, ShortString& key, ShortString& value) {
    key.length = 0;
    value.length = 0;
    uint8_t bytes[kKeyLineWindow];
    int64_t got = FileIORead(fd, bytes, sizeof bytes);
    if (got <= 0) return got;
    uint32_t size = uint32_t(got);
    uint32_t p = ParseWindowLine(bytes, size, key, value);
    if (p < size) FileIOSeek(fd, int64_t(p) - int64_t(size), kFileSeekCurrent);
    return got;
}

void KeyLineFileInit(KeyLineFile& file, int32_t fd) {
    file.fd = fd;
    file.start = 0;
    file.end = 0;
    file.atEnd = false;
}

int64_t KeyLineFileRead(KeyLineFile& file, ShortString& key, ShortString& value) {
    key.length = 0;
    value.length = 0;
    if (file.end - file.start < kKeyLineWindow && !file.atEnd) {
        std::memmove(file.buffer, file.buffer + file.start, file.end - file.start);
        file.end -= file.start;
        file.start = 0;
        while (file.end < sizeof file.buffer) {
            int64_t got = FileIORead(file.fd, file.buffer + file.end, int64_t(sizeof file.buffer - file.end));
            if (got == 0) file.atEnd = true;
            if (got < 0 && file.end == 0) return got;
            if (got <= 0) break;
            file.end += uint32_t(got);
        }
    }
    uint32_t size = std::min(file.end - file.start, kKeyLineWindow);
    if (size == 0) return 0;
    file.start += ParseWindowLine(file.buffer + file.start, size, key, value);
    return size;
}

int64_t KeyLineFileSync(KeyLineFile& file) {
    int64_t position = FileIOSeek(file.fd, -int64_t(file.end - file.start), kFileSeekCurrent);
    file.start = 0;
    file.end = 0;
    file.atEnd = false;
    return position;
}

DataBuffer* FileReadDataProvider(int32_t fd, int64_t n) {
    DataBuffer* data = DataCreate(size_t(n));
    DataSetLength(data, size_t(n));
    if (FileIORead(fd, DataBytes(data), n) != n) return ReleaseRef(data);
    return data;
}

void KeyReaderInit(KeyReader& reader, int32_t fd, const uint8_t* image, int32_t size) {
    reader = KeyReader{};
    reader.fd = fd;
    reader.image = image;
    reader.size = size > 0 ? size : 0;
    reader.position = 256;
    reader.tokenPosition = 1;
    reader.encoding = 0x08000100; // UTF-8
    reader.scale = 1.0f;
    TransformSetScale(reader.transform, 1.0f);
}

int32_t ReadKeyLineGeneral(KeyReader& reader) {
    reader.tokenPosition = 1;
    if (!reader.image) {
        int64_t r = FileReadKeyLine(reader.fd, reader.keyStore, reader.valueStore);
        reader.key = {reader.keyStore.text, reader.keyStore.length};
        reader.value = {reader.valueStore.text, reader.valueStore.length};
        return r > 0 ? 1 : int32_t(r);
    }
    uint32_t size = uint32_t(reader.size);
    uint32_t start = reader.position;
    if (start >= size) {
        reader.key.length = 0;
        reader.value.length = 0;
        return 0;
    }
    bool terminated;
    uint32_t next = ParseLine(reader.image, size, start, reader.key, reader.value, terminated);
    // The run of bytes without a line end: it starts again wherever a line ended, and where a caller moved the
    // position (past a data block).
    if (start != reader.runEnd) reader.runStart = start;
    if (next > start && (reader.image[next - 1] == '\n' || reader.image[next - 1] == '\r')) {
        reader.runStart = next;
    } else if (next - reader.runStart > kKeyLineRunMax) {
        reader.damaged = true;
        reader.key.length = 0;
        reader.value.length = 0;
        reader.position = size;
        return 0;
    }
    reader.runEnd = next;
    reader.position = next;
    return next < size || terminated ? 1 : 0;
}

void KeyReaderReportUnknown(std::string_view readerName, KeyLineText key, KeyLineText value) {
    ShortString text = ShortStringFrom(readerName);
    PStringAppend(text, ": ");
    PStringAppend(text, ShortStringView(key));
    PStringAppend(text, " ");
    PStringAppend(text, ShortStringView(value));
    DebugMessage(text);
}

// ---- Numbers

namespace {

// The numbers of page files are short decimals ("120", "-37.5"). One with at most 15 digits and no exponent is
// its digits as a whole number divided by a power of ten at most 10^15: both are exact doubles, so the one division
// is the correctly rounded value, the same one the full conversion gives. False for any other form.
constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

[[gnu::always_inline]] inline bool ShortDecimal(std::string_view text, double& value) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* end = p + text.size();
    bool negative = p < end && *p == '-';
    p += negative;
    // The digits before and after the point, gathered into one whole number (it wraps harmlessly past 19 digits,
    // which are refused below).
    uint64_t digits = 0;
    const uint8_t* start = p;
    for (uint32_t d; p < end && (d = uint32_t(*p) - '0') < 10; ++p)
        digits = digits * 10 + d;
    size_t whole = size_t(p - start);
    size_t fraction = 0;
    if (p < end && *p == '.') {
        const uint8_t* first = ++p;
        for (uint32_t d; p < end && (d = uint32_t(*p) - '0') < 10; ++p)
            digits = digits * 10 + d;
        fraction = size_t(p - first);
    }
    size_t count = whole + fraction;
    if (p != end || count == 0 || count > 15) return false;
    // A whole number needs no division (dividing by 1 changes nothing). At most 15 digits: below 2^53, exact in a
    // double whether converted signed or unsigned.
    double v = fraction ? double(int64_t(digits)) / kPowers[fraction] : double(int64_t(digits));
    value = negative ? -v : v;
    return true;
}

double KeyNumberParse(std::string_view text) {
    size_t k = 0;
    while (k < text.size() && text[k] == ' ')
        ++k;
    text.remove_prefix(k);
    if (text.empty()) return 0;
    // The digits up to the first byte that is none of the radix's, each step v * radix + digit. The first 13 digits
    // (52 bits at most) are gathered as a whole number, which a double holds exactly just as it holds every step of
    // theirs; the steps after them are taken in doubles.
    auto radixValue = [](std::string_view digits, uint32_t radix) {
        size_t k = 0, fast = std::min<size_t>(digits.size(), 13);
        uint64_t whole = 0;
        for (; k < fast; ++k) {
            uint32_t d = kHexDigitValues[uint8_t(digits[k])];
            if (d >= radix) return double(whole);
            whole = whole * radix + d;
        }
        double v = double(whole);
        for (; k < digits.size(); ++k) {
            uint32_t d = kHexDigitValues[uint8_t(digits[k])];
            if (d >= radix) break;
            v = v * radix + d;
        }
        return v;
    };
    if (text[0] == '&') {
        if (text.size() >= 2) {
            char r = text[1];
            if (r == 'H' || r == 'h') return radixValue(text.substr(2), 16);
            if (r == 'O' || r == 'o') return radixValue(text.substr(2), 8);
            if (r == 'X' || r == 'x') return radixValue(text.substr(2), 2);
        }
        return radixValue(text.substr(1), 16);
    }
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return radixValue(text.substr(2), 16);
    // Only a plain decimal form: a sign, digits, a fraction and an exponent, always with '.' as the decimal point
    // whatever the user's locale. A leading '+' is taken as the standard conversion takes it.
    if (text[0] == '+') {
        text.remove_prefix(1);
        if (text.empty() || text[0] == '-' || text[0] == '+') return 0;
    }
    char first = text[0];
    if (!(first == '-' || first == '.' || (first >= '0' && first <= '9'))) return 0;
    double fast;
    if (ShortDecimal(text, fast)) return fast;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(v)) return 0;
    return v;
}

// Every other form, held inside the float range: readers keep numbers as floats, and a value beyond that range would
// make the conversion undefined.
[[gnu::noinline]] double KeyNumberOtherForm(std::string_view text) {
    constexpr double kLimit = std::numeric_limits<float>::max();
    return std::clamp(KeyNumberParse(text), -kLimit, kLimit);
}

// Most numbers of a file are short decimals, which the parse would only reach after its other forms, and which lie
// well inside the float range; they are read in place wherever a number is read.
[[gnu::always_inline]] inline double NumberFromText(std::string_view text) {
    double fast;
    if (ShortDecimal(text, fast)) return fast;
    return KeyNumberOtherForm(text);
}

} // namespace

double KeyNumberFromText(std::string_view text) {
    return NumberFromText(text);
}

namespace {

// The next number token of a value (`text`, `length` bytes) from the token position `position` (counted from 1),
// which moves past the token.
[[gnu::always_inline]] inline float NextNumberOf(const char* valueText, uint32_t length, uint32_t& position) {
    uint32_t p = position;
    if (p < 1) p = 1;
    // Past the value's end there is no token: an empty one, which reads as 0 (a line with fewer numbers than its
    // reader asks for, such as a straight line read as a curve's six).
    if (p > length) {
        position = p;
        return 0;
    }
    // A short decimal token is converted as its bytes are taken, in one pass: the same token and the same value the
    // steps below give it, which take every other token.
    if (p <= length) {
        const uint8_t* text = reinterpret_cast<const uint8_t*>(valueText);
        const uint8_t* end = text + length;
        const uint8_t* q = text + (p - 1);
        bool negative = false;
        if (*q < '-')
            ++q; // a separator, not part of the token: a '-' after it ends the token
        else if (*q == '-') {
            negative = true;
            ++q;
        }
        uint64_t digits = 0;
        const uint8_t* first = q;
        while (q < end && uint8_t(*q - '0') < 10)
            digits = digits * 10 + uint64_t(*q++ - '0');
        size_t count = size_t(q - first), fraction = 0;
        if (q < end && *q == '.') {
            const uint8_t* after = ++q;
            while (q < end && uint8_t(*q - '0') < 10)
                digits = digits * 10 + uint64_t(*q++ - '0');
            fraction = size_t(q - after);
            count += fraction;
        }
        if ((q == end || *q <= '-') && count >= 1 && count <= 15) {
            position = uint32_t(q - text) + 1;
            double v = fraction ? double(digits) / kPowers[fraction] : double(digits);
            return float(negative ? -v : v);
        }
    }
    // The token: the byte at the position unless it is a separator below '-', then every byte above '-' that follows;
    // its first kKeyMax bytes count. The bytes lie side by side in the value, so the token is a view of them.
    const char* start = valueText + (p - 1);
    size_t taken = 0;
    if (p <= length) {
        if (uint8_t(valueText[p - 1]) >= '-')
            taken = 1;
        else
            ++start;
        ++p;
        while (p <= length && uint8_t(valueText[p - 1]) > '-') {
            ++taken;
            ++p;
        }
    }
    position = p;
    return float(NumberFromText(std::string_view(start, std::min(taken, size_t(kKeyMax)))));
}

} // namespace

float KeyReaderNextNumber(KeyReader& reader) {
    return NextNumberOf(reader.value.text, reader.value.length, reader.tokenPosition);
}

namespace {

// Whether the byte just past the reader's value lies in its image and ends a token (a byte up to '-': the value's LF
// for every line that ends in one). A scan of digits then stops at that byte at the latest, and needs no look at the
// value's length byte by byte.
[[gnu::always_inline]] inline bool ValueEndsInImage(const KeyReader& reader) {
    if (!reader.image || !reader.value.text) return false;
    uintptr_t image = uintptr_t(reader.image), text = uintptr_t(reader.value.text);
    return text >= image && uint64_t(text - image) + reader.value.length < uint64_t(uint32_t(reader.size)) &&
           uint8_t(reader.value.text[reader.value.length]) <= '-';
}

// The short decimal token at q (q before the value's end, whose following byte ends a token), as NextNumberOf reads
// it: false for any other token, which NextNumberOf then reads. On success q moves to the byte that ended the token.
[[gnu::always_inline]] inline bool ShortToken(const uint8_t*& q, float& out) {
    uint8_t c = *q;
    bool negative = c == '-';
    const uint8_t* first = q + (c <= '-'); // a separator or the sign
    const uint8_t* t = first;
    uint64_t digits = 0;
    for (uint32_t d; (d = uint32_t(*t) - '0') < 10; ++t)
        digits = digits * 10 + d;
    size_t count = size_t(t - first), fraction = 0;
    if (*t == '.') {
        const uint8_t* after = ++t;
        for (uint32_t d; (d = uint32_t(*t) - '0') < 10; ++t)
            digits = digits * 10 + d;
        fraction = size_t(t - after);
        count += fraction;
    }
    if (*t > '-' || count - 1 >= 15) return false;
    // At most 15 digits: a whole number below 2^53, which converts to the float its double rounds to.
    float v = fraction ? float(double(int64_t(digits)) / kPowers[fraction]) : float(int64_t(digits));
    out = negative ? -v : v;
    q = t;
    return true;
}

#if defined(__SSE2__)
// The whole number of `count` digits (one to eight) from `first`, the eight bytes there in the image.
[[gnu::always_inline]] inline uint32_t DigitsAt(const uint8_t* first, uint32_t count) {
    uint64_t word;
    std::memcpy(&word, first, sizeof word);
    return KeyDigitsValue(word, count);
}

// The numbers of the rest of a value read at once, when all of it is integer tokens of one to eight digits: `rest`
// bytes (1 to 31) from q, whose following byte ends a token; the 40 bytes from q lie in the image. One look sorts the
// bytes into digits and bytes up to '-'. Where no other byte comes, each of the latter ends the token before it and
// starts the next one (as its separator or its sign), so every token's place is known from the look and the tokens
// are converted independently of one another. Fills out (0 past the last token), or with Whole each token's whole
// number and sign bit (both 0 past the last token) for the caller to convert, and gives the offset from q of the
// byte that ended the last token read. False for every other rest, among them two separators side by side (an empty
// token) and longer tokens, which the tokenizer then reads token by token from q, writing out again.
template <bool Whole>
[[gnu::always_inline]] inline bool IntegersAtOnce(const uint8_t* q, uint32_t rest, float* out, int32_t* whole,
                                                  uint32_t* signs, int32_t n, uint32_t& used) {
    const __m128i zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9), dash = _mm_set1_epi8('-');
    __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16));
    auto mask = [](__m128i m) { return uint32_t(_mm_movemask_epi8(m)); };
    auto digits = [&](__m128i b) {
        __m128i d = _mm_sub_epi8(b, zero);
        return _mm_cmpeq_epi8(_mm_min_epu8(d, nine), d);
    };
    auto upToDash = [&](__m128i b) { return _mm_cmpeq_epi8(_mm_min_epu8(b, dash), b); };
    uint32_t range = (2u << rest) - 1; // the bytes up to the one after the value (all 32 when rest is 31)
    uint32_t digit = (mask(digits(low)) | mask(digits(high)) << 16) & range;
    uint32_t ends = mask(upToDash(low)) | mask(upToDash(high)) << 16;
    uint32_t minus = (mask(_mm_cmpeq_epi8(low, dash)) | mask(_mm_cmpeq_epi8(high, dash)) << 16) & range;
    uint32_t other = ~digit & range;
    // Every byte a digit or one up to '-', and the byte after the value one up to '-'.
    if ((other | (1u << rest)) & ~ends) return false;
    // Tokens end at the bytes up to '-' after the first byte; the first byte, when one of them, starts the first.
    uint32_t terms = other & ~1u;
    uint32_t before = minus << 1;        // bit k: the byte before byte k is a '-'
    int32_t first = int32_t(other & 1u); // the first token's first digit
#pragma GCC unroll 4
    for (int32_t k = 0; k < n; ++k) {
        if (!terms) {
            // Past the value's last token.
            if constexpr (Whole) {
                whole[k] = 0;
                signs[k] = 0;
            } else
                out[k] = 0;
            continue;
        }
        int32_t term = std::countr_zero(terms);
        terms &= terms - 1;
        uint32_t count = uint32_t(term - first);
        if (count - 1 > 7) return false;
        uint32_t sign = (before >> first) << 31; // the token's sign, the byte before its digits
        if constexpr (Whole) {
            whole[k] = int32_t(DigitsAt(q + first, count));
            signs[k] = sign;
        } else
            out[k] = std::bit_cast<float>(std::bit_cast<uint32_t>(float(int32_t(DigitsAt(q + first, count)))) ^ sign);
        first = term + 1;
    }
    used = uint32_t(first - 1);
    return true;
}
#endif

// Whether the value's bytes from the token position q on can take the look of IntegersAtOnce: they are at most 31,
// and the 40 bytes from q lie in the image (so does the byte after the value, then).
[[gnu::always_inline]] inline bool LookFits(const KeyReader& reader, const uint8_t* q, uint32_t rest) {
    uintptr_t offset = uintptr_t(q) - uintptr_t(reader.image); // huge when q lies before the image or there is none
    uint32_t size = uint32_t(reader.size);
    return rest <= 31 && size >= 40 && offset <= size - 40 && reader.image;
}

// The next n numbers of the value, as n calls of NextNumberOf read them: short decimal tokens read here while the
// value's end lies in the image, every other token (and the rest of the value from there) by NextNumberOf. Out of
// line, so that the whole-number look below keeps few registers and saves none.
[[gnu::noinline]] void NumbersTokenByToken(KeyReader& reader, float* out, int32_t n) {
    const char* text = reader.value.text;
    uint32_t length = reader.value.length, position = reader.tokenPosition;
    int32_t k = 0;
    if (n >= 1 && position - 1 < length && ValueEndsInImage(reader)) {
        const uint8_t* base = reinterpret_cast<const uint8_t*>(text);
        const uint8_t* end = base + length;
        const uint8_t* q = base + (position - 1);
        for (; k < n; ++k) {
            if (q == end) {
                // Past the value's last token every number reads as 0 and the position stays.
                for (; k < n; ++k)
                    out[k] = 0;
                break;
            }
            if (!ShortToken(q, out[k])) break;
        }
        position = uint32_t(q - base) + 1;
    }
    for (; k < n; ++k)
        out[k] = NextNumberOf(text, length, position);
    reader.tokenPosition = position;
}

// The same, whole-number values read at once first.
[[gnu::always_inline]] inline void ReadNumbersOf(KeyReader& reader, float* out, int32_t n) {
#if defined(__SSE2__)
    uint32_t length = reader.value.length, position = reader.tokenPosition;
    if (n >= 1 && position - 1 < length) {
        const uint8_t* q = reinterpret_cast<const uint8_t*>(reader.value.text) + (position - 1);
        uint32_t rest = length - (position - 1), used;
        if (LookFits(reader, q, rest) && IntegersAtOnce<false>(q, rest, out, nullptr, nullptr, n, used)) {
            reader.tokenPosition = position + used;
            return;
        }
    }
#endif
    NumbersTokenByToken(reader, out, n);
}

} // namespace

void KeyReaderReadNumbers(KeyReader& reader, float* out, int32_t n) {
    // The counts the readers ask for, each with its loop laid out for it.
    switch (n) {
    case 2:
        return ReadNumbersOf(reader, out, 2);
    case 6:
        return ReadNumbersOf(reader, out, 6);
    default:
        return ReadNumbersOf(reader, out, n);
    }
}

int32_t KeyReaderValueInt(const KeyReader& reader) {
    return KeyNumberClamp<int32_t>(KeyNumberFromText(ShortStringView(reader.value)));
}

void KeyReaderReadRect(KeyReader& reader, float rect[4]) {
    ReadNumbersOf(reader, rect, 4);
}

namespace {

// Every other rectangle: its numbers token by token, then mapped. Out of line, so that the look above needs to keep
// nothing across a call.
[[gnu::noinline]] void RectMappedTokenByToken(KeyReader& reader, float rect[4]) {
    NumbersTokenByToken(reader, rect, 4);
    TransformRect(reader.transform, rect);
}

} // namespace

void KeyReaderReadRectMapped(KeyReader& reader, float rect[4]) {
#if defined(__SSE2__)
    // Four whole numbers read at once are converted, signed and mapped together, with the same multiply and add per
    // coordinate as TransformRect's.
    uint32_t length = reader.value.length, position = reader.tokenPosition;
    const uint8_t* q = reinterpret_cast<const uint8_t*>(reader.value.text);
    uint32_t rest = length - (position - 1), used;
    int32_t whole[4];
    uint32_t signs[4];
    if (position - 1 < length && LookFits(reader, q += position - 1, rest) &&
        IntegersAtOnce<true>(q, rest, nullptr, whole, signs, 4, used)) {
        reader.tokenPosition = position + used;
        const AffineMatrix& m = reader.transform;
        // Gathered in registers: a load of the four stores just made would wait for them to reach the cache.
        __m128 v = _mm_xor_ps(_mm_cvtepi32_ps(_mm_setr_epi32(whole[0], whole[1], whole[2], whole[3])),
                              _mm_castsi128_ps(_mm_setr_epi32(int32_t(signs[0]), int32_t(signs[1]), int32_t(signs[2]),
                                                              int32_t(signs[3]))));
        // x: a*x + tx; y: (d*y + ty) + d*h; w: a*w; h: -(d*h). Adding -0 leaves every value as it is, -0 too.
        __m128 p = _mm_mul_ps(v, _mm_setr_ps(m.a, m.d, m.a, m.d));
        __m128 t = _mm_add_ps(p, _mm_setr_ps(m.tx, m.ty, -0.0f, -0.0f));
        __m128 h = _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128 onlyY = _mm_castsi128_ps(_mm_setr_epi32(0, -1, 0, 0));
        const __m128 negZero = _mm_setr_ps(-0.0f, 0.0f, -0.0f, -0.0f);
        t = _mm_add_ps(t, _mm_or_ps(_mm_and_ps(h, onlyY), negZero));
        t = _mm_xor_ps(t, _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, int32_t(0x80000000u))));
        _mm_storeu_ps(rect, t);
        return;
    }
#endif
    RectMappedTokenByToken(reader, rect);
}

void KeyReaderReadPointMapped(KeyReader& reader, float point[2]) {
    ReadNumbersOf(reader, point, 2);
    TransformPoint(reader.transform, point);
}

int32_t KeyReaderReadPoints(KeyReader& reader, float* points, int32_t* count) {
    int32_t n = 0;
    int32_t result = 0;
    for (;;) {
        result = ReadKeyLine(reader);
        if (result <= 0 && reader.key.length == 0) break;
        if (KeyIs(reader, "end")) break;
        if (KeyIs(reader, "pt") && n < kReaderPointMax) {
            KeyReaderReadNumbers(reader, points + 2 * n, 2);
            ++n;
        }
        if (result <= 0) break;
    }
    if (count) *count = n;
    return result;
}

// ---- Data blocks

const uint8_t* KeyReaderGetData(KeyReader& reader, int32_t n) {
    uint32_t size = uint32_t(reader.size);
    if (!reader.image || n < 0 || uint64_t(reader.position) + uint64_t(n) > size) {
        reader.damaged = true;
        reader.position = size;
        return nullptr;
    }
    const uint8_t* data = reader.image + reader.position;
    uint64_t next = uint64_t(reader.position) + uint64_t(n) + 1;
    reader.position = next > size ? size : uint32_t(next);
    return data;
}

void KeyReaderGetText(KeyReader& reader, ShortString& text, int32_t n) {
    text.length = 0;
    const uint8_t* data = KeyReaderGetData(reader, n);
    if (data) PStringFromBytes(text, data, size_t(n));
}

void KeyReaderResetAttributes(KeyReader& reader) {
    reader.attr = KeyReaderAttributes{};
}

// ---- Transforms

void TransformSetScaleFlip(AffineMatrix& m, float tx, float ty, float s) {
    m = AffineMatrix{s, 0, 0, -s, tx, ty};
}

void TransformSetScale(AffineMatrix& m, float s) {
    m = AffineMatrix{s, 0, 0, -s, 0, 0};
}

void TransformPoint(const AffineMatrix& m, float point[2]) {
    point[0] = m.a * point[0] + m.tx;
    point[1] = m.d * point[1] + m.ty;
}

void TransformPoints(const AffineMatrix& m, float* points, int32_t n) {
    int32_t k = 0;
#if defined(__SSE2__)
    // Two points at once: each coordinate takes the same multiply and add as TransformPoint's.
    const __m128 scale = _mm_setr_ps(m.a, m.d, m.a, m.d), shift = _mm_setr_ps(m.tx, m.ty, m.tx, m.ty);
    for (; k + 2 <= n; k += 2) {
        __m128 p = _mm_loadu_ps(points + 2 * k);
        _mm_storeu_ps(points + 2 * k, _mm_add_ps(_mm_mul_ps(p, scale), shift));
    }
#endif
    for (; k < n; ++k)
        TransformPoint(m, points + 2 * k);
}

void TransformRect(const AffineMatrix& m, float rect[4]) {
    rect[0] = m.a * rect[0] + m.tx;
    rect[1] = m.d * rect[1] + m.ty + m.d * rect[3];
    rect[2] = m.a * rect[2];
    rect[3] = -(m.d * rect[3]);
}
