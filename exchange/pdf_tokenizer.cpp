#include "exchange/pdf_tokenizer.h"

#include <charconv>

#include "platform/pdf.h"

namespace {

bool IsHexDigit(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int HexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c - 'a' + 10;
}

bool IsNumberByte(uint8_t c) {
    return c >= '-' && c <= '9' && c != '/';
}

// A tab in the run marks a wide TJ gap; one that came from a string moves nothing.
void AppendUnit(PdfTokens& t, uint16_t unit, float gap = 0) {
    if (t.textCount >= kPdfTextRunCapacity) return;
    if (unit == 9) t.gaps[t.textCount] = gap;
    t.text[t.textCount++] = unit;
}

void AppendOperand(PdfTokens& t, float value) {
    if (t.count < kPdfOperandCapacity) t.operands[t.count++] = value;
}

// String bytes become codes: one byte each through the encoding table, or two bytes each in two-byte mode (a byte
// left over at the end of the string is a code of its own). Code 0 is never stored.
struct CodeSink {
    PdfTokens& t;
    int pending = -1;
    void Byte(uint32_t b) {
        if (!t.PDFTwoByteCodes) {
            uint8_t c = uint8_t(b);
            if (c == 0) return;
            AppendUnit(t, t.encoding ? t.encoding[c] : c);
            return;
        }
        if (pending < 0) {
            pending = int(b & 0xFF);
            return;
        }
        uint16_t code = uint16_t(pending * 256 + (b & 0xFF));
        pending = -1;
        if (code) AppendUnit(t, t.wideEncoding && t.wideEncoding[code] ? t.wideEncoding[code] : code);
    }
    void Finish() {
        if (pending > 0) AppendUnit(t, uint16_t(pending));
        pending = -1;
    }
};

// Skips from pos to the byte behind the first `close` (or end).
size_t SkipPast(const uint8_t* bytes, size_t pos, size_t end, uint8_t close) {
    while (pos < end && bytes[pos] != close)
        ++pos;
    return pos < end ? pos + 1 : end;
}

} // namespace

size_t PDFReadNumber(const uint8_t* bytes, size_t pos, size_t end, float* value) {
    // The token is the run of digits, "." and "-". Its first 31 bytes are read as a sign, digits and one fraction;
    // a further sign or point inside the token ends what counts.
    char text[40];
    size_t n = 0;
    size_t start = pos;
    bool negative = false, point = false, digits = false, stopped = false;
    while (pos < end && IsNumberByte(bytes[pos])) {
        uint8_t c = bytes[pos];
        if (pos - start < 31 && !stopped) {
            if (c == '-') {
                if (pos == start)
                    negative = true;
                else if (digits || point)
                    stopped = true;
            } else if (c == '.') {
                if (point)
                    stopped = true;
                else {
                    point = true;
                    text[n++] = '.';
                }
            } else {
                digits = true;
                text[n++] = char(c);
            }
        }
        ++pos;
    }
    double v = 0;
    if (digits) {
        std::from_chars(text, text + n, v);
        if (negative) v = -v;
    }
    *value = float(v);
    return pos;
}

size_t PDFReadName(PdfTokens& t, const uint8_t* bytes, size_t pos, size_t end) {
    t.nameLength = 0;
    ++pos; // the "/"
    while (pos < end) {
        uint8_t c = bytes[pos];
        if (c < 33 || c > 126 || c == '/' || c == '<' || c == '[') break;
        ++pos;
        if (c == '#' && pos < end && IsHexDigit(bytes[pos])) {
            int v = HexValue(bytes[pos++]) * 16;
            if (pos < end && IsHexDigit(bytes[pos])) v += HexValue(bytes[pos++]);
            c = uint8_t(v);
        }
        if (t.nameLength < kPdfNameCapacity) t.name[t.nameLength++] = char(c);
    }
    t.name[t.nameLength] = 0;
    return pos;
}

size_t PDFReadLiteralString(PdfTokens& t, const uint8_t* bytes, size_t pos, size_t end) {
    CodeSink sink{t};
    ++pos; // the "("
    while (pos < end) {
        uint8_t c = bytes[pos++];
        if (c == ')') {
            sink.Finish();
            return pos;
        }
        if (c != '\\') {
            sink.Byte(c);
            continue;
        }
        if (pos >= end) break;
        uint8_t e = bytes[pos];
        if (e >= '0' && e <= '7') {
            uint32_t v = 0;
            for (int k = 0; k < 3 && pos < end && bytes[pos] >= '0' && bytes[pos] <= '7'; ++k)
                v = v * 8 + uint32_t(bytes[pos++] - '0');
            // An escape above 0377 keeps its low byte, as the high-order overflow is ignored.
            sink.Byte(v & 0xFF);
            continue;
        }
        ++pos;
        switch (e) {
        case '(':
        case ')':
        case '\\':
            sink.Byte(e);
            break;
        case 'b':
            sink.Byte(8);
            break;
        case 'f':
            sink.Byte(12);
            break;
        case 'n':
            sink.Byte(10);
            break;
        case 'r':
            sink.Byte(13);
            break;
        case 't':
            sink.Byte(9);
            break;
        default:
            sink.Byte(0);
            break; // an escaped line end or unknown escape disappears
        }
    }
    sink.Finish();
    return end;
}

size_t PDFReadHexString(PdfTokens& t, const uint8_t* bytes, size_t pos, size_t end) {
    CodeSink sink{t};
    ++pos; // the "<"
    int high = -1;
    while (pos < end) {
        uint8_t c = bytes[pos++];
        if (c == '>') {
            if (high >= 0) sink.Byte(uint32_t(high * 16));
            sink.Finish();
            return pos;
        }
        if (!IsHexDigit(c)) continue; // white space and stray bytes are skipped
        if (high < 0) {
            high = HexValue(c);
        } else {
            sink.Byte(uint32_t(high * 16 + HexValue(c)));
            high = -1;
        }
    }
    if (high >= 0) sink.Byte(uint32_t(high * 16));
    sink.Finish();
    return end;
}

void PDFTextRunKern(PdfTokens& t, float n) {
    if (n < -400 || n > 400) {
        AppendUnit(t, 9, n);
        AppendOperand(t, n);
    } else if (n < -200 || n > 200) {
        AppendUnit(t, 32);
    }
}

size_t PDFReadArray(PdfTokens& t, const uint8_t* bytes, size_t pos, size_t end) {
    ++pos; // the "["
    while (pos < end) {
        uint8_t c = bytes[pos];
        if (c == ']') return pos + 1;
        if (c == '(') {
            pos = PDFReadLiteralString(t, bytes, pos, end);
        } else if (c == '<') {
            if (pos + 1 < end && bytes[pos + 1] == '<')
                pos = SkipPast(bytes, pos, end, '>');
            else
                pos = PDFReadHexString(t, bytes, pos, end);
        } else if (c == '/') {
            pos = PDFReadName(t, bytes, pos, end);
        } else if (IsNumberByte(c)) {
            float v = 0;
            pos = PDFReadNumber(bytes, pos, end, &v);
            if (t.textCount == 0)
                AppendOperand(t, v);
            else
                PDFTextRunKern(t, v);
        } else {
            ++pos; // white space, ")", ">", an inner "[" and any other byte
        }
    }
    return end;
}

size_t PDFNextToken(PdfTokens& t, const uint8_t* bytes, size_t pos, size_t end) {
    t.count = 0;
    t.wordLength = 0;
    t.word[0] = 0;
    t.nameLength = 0;
    t.name[0] = 0;
    while (pos < end) {
        uint8_t c = bytes[pos];
        if (c < 33) {
            ++pos;
        } else if (c == '%') {
            while (pos < end && bytes[pos] != '\r' && bytes[pos] != '\n')
                ++pos;
        } else if (c == '(') {
            pos = PDFReadLiteralString(t, bytes, pos, end);
        } else if (c == '<') {
            if (pos + 1 < end && bytes[pos + 1] == '<')
                pos = SkipPast(bytes, pos, end, '>');
            else
                pos = PDFReadHexString(t, bytes, pos, end);
        } else if (c == '[') {
            pos = PDFReadArray(t, bytes, pos, end);
        } else if (c == '{') {
            pos = SkipPast(bytes, pos, end, '}');
        } else if (c == ')' || c == '>' || c == ']' || c == '}') {
            ++pos;
        } else if (c == '/') {
            pos = PDFReadName(t, bytes, pos, end);
        } else if (IsNumberByte(c)) {
            float v = 0;
            pos = PDFReadNumber(bytes, pos, end, &v);
            AppendOperand(t, v);
        } else {
            // The keyword runs to white space (consumed) or to the start of the next token (not consumed).
            while (pos < end) {
                uint8_t k = bytes[pos];
                if (k < 33) {
                    ++pos;
                    break;
                }
                if (t.wordLength > 0 && (k == '%' || k == '(' || k == '/' || k == '<' || k == '[' || k == '{')) break;
                if (t.wordLength < kPdfWordCapacity) t.word[t.wordLength++] = char(k);
                ++pos;
            }
            t.word[t.wordLength] = 0;
            return pos;
        }
    }
    return end;
}

void PDFArrayGetMatrix(const PdfArray* array, double (&m)[6]) {
    for (size_t k = 0; k < 6; ++k) {
        double v = 0;
        if (PdfArrayGetNumber(array, k, &v)) m[k] = v;
    }
}

size_t PDFInlineImageEnd(const uint8_t* bytes, size_t pos, size_t end) {
    // Only the last two bytes of the word matter: the word is "EI" when it is exactly two bytes long and they are
    // E and I.
    size_t length = 0;
    uint8_t first = 0, second = 0;
    for (size_t p = pos + 1; p < end; ++p) {
        uint8_t c = bytes[p];
        if (c > 64) {
            if (length == 0) first = c;
            if (length == 1) second = c;
            ++length;
            continue;
        }
        if (length == 2 && first == 'E' && second == 'I') return p;
        length = 0;
    }
    return end;
}
