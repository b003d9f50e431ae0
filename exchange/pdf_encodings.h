// Text encodings of the PDF import: the one-byte table that the content scanner decodes string bytes through is
// rebuilt whenever a font is loaded, from a named base encoding, an encoding dictionary with Differences and glyph
// names, a ToUnicode map, or a guess made on a CIDToGIDMap. Fonts with the Identity encodings switch the scanner to
// two-byte codes, which bypass the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct PdfArray;
struct PdfObject;
struct PdfTokens;
struct PdfImportWork;

// What the one-byte table holds, so that a base table is only rebuilt when another one is wanted.
constexpr uint32_t kPdfEncodingGlyphOrder = 0;
constexpr uint32_t kPdfEncodingMacRoman = 1;
constexpr uint32_t kPdfEncodingWinAnsi = 2;
constexpr uint32_t kPdfEncodingPDFDoc = 3;
constexpr uint32_t kPdfEncodingModified = 15;
extern uint32_t PDFEncodingId;

// The table the scanner decodes one-byte codes through (256 UTF-16 units).
uint16_t* PDFEncodingTable();
// A new page: the Mac Roman table.
void PDFResetEncoding(PdfTokens& tokens);

// A base encoding by name: MacRomanEncoding, WinAnsiEncoding, PDFDocEncoding; Identity-H, Identity-V and the
// predefined Unicode CMaps (Uni...-UCS2-H, Uni...-UTF16-V, ...) read two-byte codes; other names only clear the
// two-byte mode.
void PDFSetBaseEncoding(PdfTokens& tokens, std::string_view name);
// A font's Encoding entry that is not a name: its BaseEncoding, then its Differences.
void PDFReadEncodingDict(PdfTokens& tokens, const PdfObject* object);
// A Differences array: from each number on, the glyph names that follow set consecutive codes.
void PDFApplyDifferences(const PdfArray* differences, bool knownBase);
// One table entry from a glyph name (codes 1 to 255).
void PDFSetGlyphName(std::string_view glyph, int32_t code);
// The encoding a Type 1 font program carries itself (fonts of TeX, whose PDF font names no encoding): its entries as
// code << 16 | character, for the glyph names whose character is known; none for a program of the standard
// encoding or none found. Only the program's text part is read.
std::vector<uint32_t> PDFReadBuiltInEncoding(const uint8_t* program, size_t length);
// Those entries written into the table.
void PDFApplyBuiltInEncoding(const std::vector<uint32_t>& entries);
// A ToUnicode map stream, or its decoded bytes. Codes of one byte go to the one-byte table; for a font of two-byte
// codes, codes of two bytes also go to the two-byte table, which the scanner then decodes through.
void PDFReadToUnicode(PdfImportWork* work, PdfTokens& tokens, const PdfObject* object);
void PDFParseToUnicode(const uint8_t* bytes, size_t length, bool twoByte = false);
// A new font: two-byte codes are taken as they are until its map is read.
void PDFClearWideTable(PdfTokens& tokens);
// A descendant font's CIDToGIDMap stream, or its decoded bytes: the table is guessed from which glyphs it uses.
void PDFReadCIDToGIDMap(PdfImportWork* work, const PdfObject* object);
void PDFGuessFromCIDToGIDMap(const uint8_t* bytes, size_t length);
// Codes taken as glyph numbers of the standard Macintosh glyph order.
void PDFEncodingGlyphOrder();
