// Fonts of the PDF import: a PDF font becomes a font number of the program's font map, a face (bold, italic) and a
// size, and its encoding is turned into the scanner's one-byte table on the way. Embedded font programs are only
// looked at for a CFF font's name and checked for a plausible header; they are never used for drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/short_string.h"
#include "exchange/pdf_import_state.h"

struct PdfObject;

// Font numbers the import falls back on.
constexpr int16_t kPdfFontArial = -18400;
constexpr int16_t kPdfFontArialNarrow = -25408;

// A font as the text output needs it; the caller sets number, face and size to the current text font first.
struct PDFFontRecord {
    int16_t number = 0;    // font map number
    uint16_t face = 0;     // 1 bold, 2 italic
    float size = 0;        // the Tf size; 1.5 times that for the font name ROMANS
    ShortString subtype{}; // the font dictionary's Subtype, at most 31 characters
    int32_t firstChar = 0; // FirstChar and LastChar, kept but not used
    int32_t lastChar = 255;
};

// A font name taken apart: the family, the part after "-" and the face the part after "," gives.
struct PdfFontName {
    ShortString family{};
    ShortString style{};
    uint16_t face = 0;
};
PdfFontName PDFSplitFontName(std::string_view name);
// Bold and italic bits a style word sets (Bold, BoldMT, Italic, Oblique, ItalicMT, BoldItalic, ...).
uint16_t PDFFaceFromStyleName(std::string_view word, uint16_t face);
// Number and face (and the size for ROMANS) from a PDF font name; unknown names end as Arial Narrow.
void PDFResolveFontName(PDFFontRecord& record, std::string_view name);
// The family of a font name through the font map, or through the generic names of the producer ARCHICAD.
void PDFMapFontFamily(PDFFontRecord& record, const ShortString& family);

// Tf: the font resource of the name (the resources in force first, then the page's); a name found nowhere leaves
// the record as the caller made it.
void PDFLoadFontResource(PDFImportState& state, PDFFontRecord& record, std::string_view name);
void PDFReadFontDict(PDFImportState& state, PDFFontRecord& record, const PdfObject* font);
void PDFReadFontDescriptor(PDFImportState& state, PDFFontRecord& record, const PdfObject* descriptor);
// The names of a CFF font program's Name INDEX resolved as a font name; false when the program is too short or
// its header or INDEX points outside its data.
bool PDFReadCFFName(PDFFontRecord& record, const uint8_t* bytes, size_t length);
// Whether a font program's first bytes look like a font of its kind (FontFile Type 1, FontFile2 TrueType,
// FontFile3 CFF or OpenType).
bool PDFFontProgramLooksValid(std::string_view key, std::string_view subtype, const uint8_t* bytes, size_t length);

// The reader the content interpreter calls at Tf.
void PDFSetFontReader(PDFImportState& state, std::string_view name, float size);
