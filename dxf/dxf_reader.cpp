// DXF group reader: code and value lines read through a fixed chunk buffer over the file descriptor, the group
// loops every section and entity reader shares, numbers, and the text decoder for "%%" and MTEXT codes.
#include "dxf/dxf_reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unistd.h>

#include "core/file_services.h"
#include "dxf/dxf_tables_in.h"
#include "platform/locale.h"

// Turns the bytes behind a file descriptor into DXF groups, each a code line and a value line, and
// decodes the control codes in text values. The context carries the state: one chunk of the file,
// the chunk's offset and the place reached in it, which filling and seeking change together. Lines
// end at the context's line-end byte, so that byte has to be set before the first group is read.
// Loops over an entity run to group 0, whose value names what follows and is kept as the entity
// name. Text is decoded in place first and converted to UTF-8 afterwards, because decoding can
// still change the encoding.
void DXFReaderInit(DXFImportContext& c) {
    if (!c.buffer) c.buffer = std::make_unique_for_overwrite<uint8_t[]>(kDXFReadChunk);
    int64_t position = c.fd >= 0 ? FileSeek(c.fd, 0, SEEK_CUR) : -1;
    c.bufferStart = position < 0 ? 0 : position;
    c.bufferLength = 0;
    c.bufferPos = 0;
    c.readFailed = false;
}

// Takes the next chunk; false at the end of the file or on a read error (which is noted).
static bool ReaderFill(DXFImportContext& c) {
    // The old length is added before it is cleared, so bufferStart stays the file offset of the
    // chunk's first byte: a chunk at 1000 with 200 bytes is followed by one at 1200.
    c.bufferStart += c.bufferLength;
    c.bufferPos = 0;
    c.bufferLength = 0;
    if (!c.buffer || c.fd < 0) return false;
    ssize_t n;
    // A read that a signal interrupts before any data came is repeated; otherwise it would pass
    // for a read error.
    do {
        n = read(c.fd, c.buffer.get(), kDXFReadChunk);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        c.readFailed = true;
        return false;
    }
    c.bufferLength = int32_t(n);
    return n > 0;
}

// The descriptor already stands behind the whole chunk, so the logical position is the chunk's
// offset plus the bytes taken from it.
int64_t DXFReaderTell(const DXFImportContext& c) {
    return c.bufferStart + c.bufferPos;
}

// Moving the descriptor directly would leave bytes of the old place in the buffer; emptying it
// here makes the next read fill it from the new offset.
int64_t DXFReaderSeek(DXFImportContext& c, int64_t offset) {
    int64_t position = c.fd >= 0 ? FileSeek(c.fd, offset, SEEK_SET) : -1;
    c.bufferLength = 0;
    c.bufferPos = 0;
    c.bufferStart = position < 0 ? 0 : position;
    return position;
}

// In a file with CR LF pairs the CR is found first. The LF then begins the next line, where the
// code reader passes over it as a non-digit and the value reader drops it as a control byte.
uint32_t DXFDetectLineEnd(DXFImportContext& c) {
    DXFReaderSeek(c, 0);
    uint32_t found = 0;
    while (!found && (c.bufferPos < c.bufferLength || ReaderFill(c))) {
        const uint8_t* bytes = c.buffer.get();
        for (int32_t i = c.bufferPos; i < c.bufferLength; ++i)
            if (bytes[i] == 10 || bytes[i] == 13) {
                found = bytes[i];
                break;
            }
        // Marks the chunk as used up, so the loop condition fetches the next one if no line end
        // was found.
        c.bufferPos = c.bufferLength;
    }
    DXFReaderSeek(c, 0);
    return found;
}

// Group codes above this have no meaning; further digits are read past so the code never overflows.
constexpr int32_t kCodeLimit = 100000000;

int32_t DXFReadCode(DXFImportContext& c) {
    c.groupCode = 0;
    if (c.bufferPos >= c.bufferLength && !ReaderFill(c)) return -1;
    const uint8_t end = uint8_t(c.lineEnd);
    int32_t code = 0;
    for (;;) {
        const uint8_t* bytes = c.buffer.get();
        int32_t i = c.bufferPos;
        for (; i < c.bufferLength; ++i) {
            uint8_t b = bytes[i];
            if (b == end) {
                c.bufferPos = i + 1;
                c.groupCode = code;
                return 1;
            }
            // Bytes other than digits, such as leading blanks, are passed over. The last digit is
            // taken at 99999999 at most, which gives 999999999 and still fits 32 bits.
            if (b >= '0' && b <= '9' && code < kCodeLimit) code = code * 10 + (b - '0');
        }
        // The code read so far lives outside the loop, so a number split between two chunks, "1"
        // and then "0", still gives 10.
        c.bufferPos = i;
        if (!ReaderFill(c)) break;
    }
    // The last line of the file without a line end.
    c.groupCode = code;
    return c.readFailed ? -1 : 1;
}

int32_t DXFReadValue(DXFImportContext& c, ShortString& value) {
    value.length = 0;
    if (c.bufferPos >= c.bufferLength && !ReaderFill(c)) return c.readFailed ? -1 : 0;
    const uint8_t end = uint8_t(c.lineEnd);
    int32_t n = 0;
    for (;;) {
        const uint8_t* bytes = c.buffer.get();
        int32_t i = c.bufferPos;
        for (; i < c.bufferLength; ++i) {
            uint8_t b = bytes[i];
            if (b == end) {
                c.bufferPos = i + 1;
                value.length = uint8_t(n);
                return 1;
            }
            // Bytes past the 255th are read but not stored. The next group therefore starts at its
            // own line, and the count fits the one-byte length.
            if (b >= 32 && n < 255) value.text[n++] = char(b);
        }
        c.bufferPos = i;
        if (!ReaderFill(c)) break;
    }
    value.length = uint8_t(n);
    return c.readFailed ? -1 : 1;
}

int32_t DXFReadGroup(DXFImportContext& c, ShortString& value) {
    int32_t result = DXFReadCode(c);
    if (result < 1) return result;
    return DXFReadValue(c, value);
}

void DXFSetName(ShortString& name, const ShortString& value) {
    name = ShortStringFrom(ShortStringView(value), 31);
}

int32_t DXFReadGroupName(DXFImportContext& c) {
    ShortString value;
    int32_t result = DXFReadGroup(c, value);
    // groupCode is also 0 after a failed read, so the result has to be tested too, or an empty
    // value would replace the entity name.
    if (result >= 0 && c.groupCode == 0 && result > 0) DXFSetName(c.entityName, value);
    return result;
}

int32_t DXFSkipEntity(DXFImportContext& c) {
    ShortString value;
    int32_t result;
    // The closing group 0 is consumed here, so the caller goes on from entityName and must not
    // expect to read that group again.
    do {
        result = DXFReadGroup(c, value);
    } while (result > 0 && c.groupCode != 0);
    if (result > 0) DXFSetName(c.entityName, value);
    return result;
}

double DXFNumber(const ShortString& value) {
    const char* p = value.text;
    const char* end = value.text + value.length;
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    // from_chars accepts a minus sign but no plus sign, so the plus is stepped over by hand.
    if (p < end && *p == '+') ++p;
    double number = 0;
    // from_chars ignores the locale, so the decimal separator is the point whatever the user's
    // settings. It stops at the first unfitting byte: "2.5 mm" gives 2.5, while "1e999" is out of
    // range and gives 0.
    auto parsed = std::from_chars(p, end, number);
    if (parsed.ec != std::errc() || number != number) return 0;
    // Drawings never need more: holding numbers here keeps every product and float of them finite.
    return std::clamp(number, -kDXFNumberLimit, kDXFNumberLimit);
}

int32_t DXFInteger(const ShortString& value) {
    // The cast is defined for every value, since DXFNumber keeps within 1e9 and an int32_t reaches
    // about 2.1e9.
    return int32_t(DXFNumber(value));
}

// ASCII upper case of one byte.
static uint8_t Upper(uint8_t b) {
    return (b >= 'a' && b <= 'z') ? uint8_t(b - 32) : b;
}

int32_t DXFDecodeFontCode(DXFImportContext& c, const uint8_t* bytes, int32_t end, int32_t start) {
    ShortString name;
    int32_t i = start;
    while (i < end && bytes[i] != ';') {
        if (bytes[i] == '|') {
            ++i;
            if (i >= end || bytes[i] == ';') break;
            uint8_t key = bytes[i++];
            if (key == 'b' || key == 'i') {
                if (i < end && bytes[i] != ';') {
                    // "b1" sets face bit 1 and "i1" sets bit 2; any other digit leaves the bit as
                    // it was.
                    if (bytes[i] == '1') c.textFace = int16_t(c.textFace | (key == 'b' ? 1 : 2));
                    ++i;
                }
            } else if (key == 'c') {
                if (i < end && bytes[i] != ';') ++i;
            } else if (key == 'p') {
                // Takes up to two characters, as in "p34", but stops at the ";" so that a
                // one-digit value does not swallow it.
                for (int k = 0; k < 2 && i < end && bytes[i] != ';'; ++k)
                    ++i;
            }
            continue;
        }
        if (name.length < 255) name.text[name.length++] = char(bytes[i]);
        ++i;
    }
    int16_t font = c.textFont, face = c.textFace;
    // A font that is already set wins, because DXFFontFromFile returns at once for a nonzero font;
    // the face bits gathered above are kept either way.
    DXFFontFromFile(name, font, face);
    c.textFont = font;
    c.textFace = face;
    return i;
}

int32_t DXFDecodeText(DXFImportContext& c, uint8_t* bytes, int32_t end, int32_t start, bool multiLine) {
    c.textLines = 1;
    // Reading at i and writing at o share one array. That works because no code yields more bytes
    // than it takes, so o cannot overtake i.
    int32_t i = start, o = start;
    while (i < end) {
        uint8_t b = bytes[i];
        if (b == '%' && i + 2 < end && bytes[i + 1] == '%') {
            uint8_t t = bytes[i + 2];
            if (t >= '0' && t <= '9') {
                // Three digits give a byte of the code table; a number that is cut short or above 255 is dropped.
                if (i + 4 < end && bytes[i + 3] >= '0' && bytes[i + 3] <= '9' && bytes[i + 4] >= '0' &&
                    bytes[i + 4] <= '9') {
                    int n = (t - '0') * 100 + (bytes[i + 3] - '0') * 10 + (bytes[i + 4] - '0');
                    if (n <= 255) bytes[o++] = c.codeTable[n];
                    i += 5;
                } else {
                    i += 3;
                }
                continue;
            }
            switch (Upper(t)) {
            case 'C':
                bytes[o++] = 248;
                break;
            case 'D':
                bytes[o++] = 176;
                break;
            case 'P':
                bytes[o++] = 177;
                break;
            case 'V':
                bytes[o++] = '|';
                break;
            default:
                break; // %%o, %%u, %%k, %%% switch styles the page cannot show
            }
            i += 3;
            continue;
        }
        if (b == '\\' && i + 1 < end) {
            uint8_t t = bytes[i + 1];
            if (t == 'P') {
                // The index returned lies behind the "\P", so a caller can go on decoding the next
                // line from there.
                if (!multiLine) {
                    i += 2;
                    break;
                }
                bytes[o++] = 13;
                ++c.textLines;
                i += 2;
                continue;
            }
            if (t == 'F' || t == 'f') {
                i = DXFDecodeFontCode(c, bytes, end, i + 2);
                if (i < end) ++i; // the ";"
                continue;
            }
            switch (Upper(t)) {
            case 'K':
            case 'L':
            case 'O':
            case 'U':
                i += 2;
                continue;
            default:
                break;
            }
            if (t == '\\' || t == '{' || t == '}') {
                bytes[o++] = t;
                i += 2;
                continue;
            }
            if (t == '~') {
                // A non-breaking space: kept as the Latin 1 byte, or the UTF-8 pair in UTF-8 text.
                if (c.textEncoding == kTextEncodingUTF8) {
                    bytes[o++] = 0xC2;
                    bytes[o++] = 0xA0;
                } else {
                    bytes[o++] = 0xA0;
                }
                i += 2;
                continue;
            }
            // Any other code runs up to its ";".
            i += 2;
            // A code such as "\H2.5x;" vanishes with its argument; without a ";" the rest of the
            // text goes with it.
            while (i < end && bytes[i] != ';')
                ++i;
            if (i < end) ++i;
            continue;
        }
        // Bare braces only group text, so they are dropped; escaped ones were handled above and
        // stay.
        if (b == '{' || b == '}') {
            ++i;
            continue;
        }
        if (b >= 0xC0 && i + 1 < end && bytes[i + 1] >= 0x80) c.textEncoding = kTextEncodingUTF8;
        // Bytes 0x80 to 0x9F are Mac Roman letters in Latin 1 text; in UTF-8 they are continuation bytes and stay.
        if (b >= 0x80 && b <= 0x9F && c.textEncoding != kTextEncodingUTF8) b = c.codeTable[b];
        bytes[o++] = b;
        ++i;
    }
    int32_t n = o - start;
    if (n <= 255) {
        std::memcpy(c.text.text, bytes + start, size_t(n));
        c.text.length = uint8_t(n);
    }
    return i;
}

// True when the bytes are well-formed UTF-8.
static bool IsUTF8(const uint8_t* s, int32_t n) {
    for (int32_t i = 0; i < n;) {
        uint8_t b = s[i];
        int32_t more = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        // C0 and C1 could only spell ASCII in two bytes. A sequence cut off by the end is refused
        // as well: a lead byte E2 at index 1 of 3 bytes gives 1 + 2 >= 3.
        if (more < 0 || (more == 1 && b < 0xC2) || i + more >= n) return false;
        for (int32_t k = 1; k <= more; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

void DXFReadText(DXFImportContext& c, const ShortString& value) {
    if (value.length == 0) return;
    // The decoder overwrites its input, so it works on a copy; a value holds at most 255 bytes and
    // fits.
    uint8_t bytes[256];
    std::memcpy(bytes, value.text, value.length);
    DXFDecodeText(c, bytes, value.length, 0, false);
    const uint8_t* s = reinterpret_cast<const uint8_t*>(c.text.text);
    if (c.textEncoding == kTextEncodingUTF8 && IsUTF8(s, c.text.length)) return;
    // Latin 1 (the 0x80 to 0x9F bytes were mapped by the decoder) to UTF-8, cut at a character boundary.
    ShortString out;
    int32_t o = 0;
    for (int32_t i = 0; i < c.text.length; ++i) {
        uint8_t b = s[i];
        if (b < 0x80) {
            if (o + 1 > 255) break;
            out.text[o++] = char(b);
        } else {
            if (o + 2 > 255) break;
            // The upper two bits go into the lead byte and the lower six into the second: the
            // degree sign B0 becomes C2 B0.
            out.text[o++] = char(0xC0 | (b >> 6));
            out.text[o++] = char(0x80 | (b & 0x3F));
        }
    }
    out.length = uint8_t(o);
    // The result is built apart from c.text, which is still being read while one byte may grow
    // into two.
    c.text = out;
}
