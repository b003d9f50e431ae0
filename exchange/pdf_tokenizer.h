// The scanner under the PDF import's content reader: it collects the operands in front of an operator (up to nine
// numbers, the last name, the characters of string operands decoded into UTF-16) into fixed buffers and stops at
// the operator keyword. Every scan is bounded by the end of the data it is handed: an unclosed string, array,
// comment or dictionary ends there, overlong names and keywords are cut, surplus numbers and characters dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct PdfArray;

constexpr int32_t kPdfOperandCapacity = 9;
constexpr int32_t kPdfWordCapacity = 15;
constexpr int32_t kPdfNameCapacity = 127;
constexpr int32_t kPdfTextRunCapacity = 255;

// The scanner's buffers: the numbers, the operator keyword, the last name, the decoded characters of strings.
using PDFOperands = float[kPdfOperandCapacity];
using PDFOperatorWord = char[kPdfWordCapacity + 1];
using PDFNameBuffer = char[kPdfNameCapacity + 1];
using PDFTextRun = uint16_t[kPdfTextRunCapacity];

struct PdfTokens {
    int32_t count = 0;                        // numbers read since the last operator
    PDFOperands operands = {};                // in the order read
    uint8_t wordLength = 0;                   // the operator keyword that ended the scan; 0 at the end of data
    PDFOperatorWord word = {};                // terminated
    uint8_t nameLength = 0;                   // the last name operand, without "/" and with "#xx" decoded
    PDFNameBuffer name = {};                  // terminated
    uint16_t textCount = 0;                   // characters decoded from string operands; only emptied by the
    PDFTextRun text = {};                     // text output, never by a scan
    float gaps[kPdfTextRunCapacity] = {};     // the displacement of a wide TJ gap, at the place of its tab in the
                                              // run (0 for a tab that came from a string)
    bool PDFTwoByteCodes = false;             // string bytes are taken in pairs as one 16-bit code
    const uint16_t* encoding = nullptr;       // one-byte codes to UTF-16 (256 entries); none keeps the code
    const uint16_t* wideEncoding = nullptr;   // two-byte codes to UTF-16 (65536 entries, 0 unmapped); none keeps
                                              // the code

    std::string_view Word() const { return {word, wordLength}; }
    std::string_view Name() const { return {name, nameLength}; }
    // The operand k, 0 when fewer were read.
    float Operand(int32_t k) const { return k >= 0 && k < count ? operands[k] : 0.0f; }
};

// Scans from pos up to the next operator keyword or end; returns where the next scan continues (at most end). The
// operand count, the keyword and the name are emptied first; the text run only grows.
size_t PDFNextToken(PdfTokens& t, const uint8_t* bytes, size_t pos, size_t end);

// The pieces of a scan; each is handed the position of its opening byte and returns the position just behind the
// token (at most end).
size_t PDFReadArray(PdfTokens& t, const uint8_t* bytes, size_t pos, size_t end);
size_t PDFReadLiteralString(PdfTokens& t, const uint8_t* bytes, size_t pos, size_t end);
size_t PDFReadHexString(PdfTokens& t, const uint8_t* bytes, size_t pos, size_t end);
// Returns the position of the byte that ended the name.
size_t PDFReadName(PdfTokens& t, const uint8_t* bytes, size_t pos, size_t end);
size_t PDFReadNumber(const uint8_t* bytes, size_t pos, size_t end, float* value);

// A number met after text inside an array: a wide gap (beyond +-400) appends a tab and keeps the number beside it
// (and as an operand), a middle one (beyond +-200) a space, a small one nothing.
void PDFTextRunKern(PdfTokens& t, float n);

// Elements 0 to 5 of the array as a matrix; missing or non-numeric elements leave their value unchanged.
void PDFArrayGetMatrix(const PdfArray* array, double (&m)[6]);

// The position of the byte that ends the word "EI" behind inline image data that starts after pos, or end.
size_t PDFInlineImageEnd(const uint8_t* bytes, size_t pos, size_t end);
