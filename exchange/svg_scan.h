// The SVG reader's own scanner and state: the bytes of the file held in memory and read by byte positions (no
// document tree, no decoding), the tag, attribute, character-data and bracket scanners, and the state record that
// carries an element's graphic attributes down to its children by copying.
#pragma once

#include <cstdint>
#include <string>

#include "core/geometry_types.h"
#include "core/record_array.h"
#include "core/short_string.h"

struct GraphicRecord;

// The source: the whole file and the element loop's cursor. Setting length to 0 ends every reading loop.
struct SVGSource {
    const uint8_t* bytes = nullptr;
    int32_t position = 0;
    int32_t length = 0;
    uint32_t flags = 0; // kSVGInsideSymbol
};
extern SVGSource gSVGSource;
// The one cursor of the reader over the file's bytes.
using SVGParseState = SVGSource;
// Set between a desk marker of type sBeg and one of type sEnd.
constexpr uint32_t kSVGInsideSymbol = 0x4;

// Import error word: 0 none, 1 polygon overflow, 2 path overflow, 3 dictionary overflow.
extern uint32_t SVGImportError;
constexpr uint32_t kSVGPathOverflow = 2;

struct SVGTag {
    ShortString name;      // at most 31 bytes; a closing tag keeps its '/'
    int32_t attrStart = 0; // right after the name
    int32_t attrEnd = 0;   // the tag's closing '>'
};

struct SVGAttribute {
    ShortString name;  // at most 31 bytes
    ShortString value; // raw (entities not decoded), at most 255 bytes
    int32_t valueStart = 0;
    int32_t valueEnd = 0;
};

// The graphic attributes of one element. Element readers copy their parent's state; the defs store and the font
// data belong to the state SVGStateInit made and are shared, never released, by copies.
// The store of named definitions: {size, tag, 32-byte name, body} records as in a page's style store.
using SVGDefsStore = RecordArray;

struct SVGState {
    GraphicRecord* drawing = nullptr;
    uint32_t flags = 0; // kSVGVisible, kSVGNonScalingStroke
    SVGDefsStore* defs = nullptr;
    AffineMatrix matrix{1, 0, 0, 1, 0, 0};
    float rotation = 0;
    uint16_t reserved1 = 4;
    uint16_t lineDash = 0;
    uint16_t lineCap = 0;
    uint16_t reserved2 = 0;
    float strokeWidth = 1.0f;
    uint32_t strokeColor = 0x01000000;
    uint32_t strokeAlpha = 0;
    uint16_t fillKind = 1;
    uint16_t fillWide = 0;
    uint32_t fillColor = 0;
    uint32_t fillAlpha = 0;
    uint16_t font = 21;
    uint16_t face = 0;
    float fontSize = 12.0f;
    uint16_t textAlign = 0;
    uint16_t lineHeight = 256;
    float lineIncrement = 0;
    void* fontData = nullptr;
    float textX = 0, textY = 0;
    int32_t sheetStart = 0, sheetEnd = 0;
    ShortString markerStart, markerMid, markerEnd; // at most 15 bytes each
    // A wire's line as this program writes it ("conductor"): its two colours packed by nibbles and its dash kind;
    // kSVGConductor marks that the element gave them.
    uint32_t conductorColor = 0;
    uint16_t conductorDash = 0;
    // The element readers' own fields: the anchor point of symbols and connection fields, the nesting depth of
    // groups and definitions, and the lines of a text box being collected (none outside one).
    FloatPoint anchor{0, 0};
    uint32_t depth = 0;
    std::string* collector = nullptr;
};
// The inherited state of one element level, as each element reader holds its copy.
using SVGImportContext = SVGState;
constexpr uint32_t kSVGVisible = 0x1000;
constexpr uint32_t kSVGNonScalingStroke = 0x100;
constexpr uint32_t kSVGNoStroke = 0x01000000;
constexpr uint32_t kSVGConductor = 0x80000000; // in conductorColor: the element is a wire

void SVGStateInit(SVGState& state, GraphicRecord* drawing);
inline constexpr auto& SVGContextInit = SVGStateInit;
void SVGStateDispose(SVGState& state);
inline constexpr auto& SVGContextRelease = SVGStateDispose;
// The pen for SVG exchange: everything 0 but line width 1 and single spacing; clears the error word.
void SVGPenReset();

// Points the global source at the bytes (position 0).
void SVGSetSource(const uint8_t* bytes, int32_t length, uint32_t keepFlags);

int32_t SVGNextTag(int32_t start, int32_t end, SVGTag& tag);
inline constexpr auto& SVGReadTag = SVGNextTag;
int32_t SVGTagName(const uint8_t* bytes, int32_t start, int32_t end, SVGTag& tag);
int32_t SVGFindTag(int32_t start, int32_t end, std::string_view name);
inline constexpr auto& SVGSkipToTag = SVGFindTag;
int32_t SVGNextAttribute(int32_t start, int32_t end, SVGAttribute& attribute);
inline constexpr auto& SVGReadAttribute = SVGNextAttribute;
ShortString SVGGetId(int32_t start, int32_t end);
inline constexpr auto& SVGElementId = SVGGetId;
int32_t SVGReadText(const uint8_t* bytes, int32_t start, int32_t end, ShortString& text);
inline constexpr auto& SVGReadCharData = SVGReadText;
// The same scan appending without the 255-byte cut (text boxes collect any number of lines).
int32_t SVGReadTextInto(const uint8_t* bytes, int32_t start, int32_t end, std::string& text);
int32_t SVGReadWord(const uint8_t* bytes, int32_t start, int32_t end, ShortString& word);
struct SVGRange {
    int32_t start = 0;
    int32_t end = 0;
};
int32_t SVGBracketRange(const uint8_t* bytes, int32_t start, int32_t end, SVGRange& range, uint8_t open, uint8_t close);
inline constexpr auto& SVGFindBracketed = SVGBracketRange;
void SVGCopyUntil(const uint8_t* bytes, int32_t start, int32_t end, ShortString& text, int32_t max, uint8_t stop);
inline constexpr auto& SVGCopyReference = SVGCopyUntil;

inline bool SVGNameIs(const ShortString& s, std::string_view name) {
    return ShortStringView(s) == name;
}
// A tag written as <name ... /> : its last attribute-like name is '/'.
bool SVGTagIsEmpty(const SVGTag& tag);
