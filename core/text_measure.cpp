// Measuring text with the platform's typesetter: fonts by number, styled strings, widths and line counts.
#include "core/text_measure.h"

#include <cmath>
#include <string>

#include "core/font_numbers.h"
#include "core/text_encoding.h"

namespace {
// Turns text into a styled platform string and measures it. A font number is looked up in two
// fixed tables first, the second ignoring the style, and goes on to a PostScript name only when
// neither lists it. TextCreateStyled joins font, kerning, underline and colour, and both the width
// and the line-count paths start from it; the variants for bytes decode to UTF-8 and then call the
// UTF-8 ones. Failed measuring is not reported as an error: a width falls back to the font size
// and a line count to 1.
struct FixedFace {
    int32_t number;
    const char* names[4]; // plain, bold, italic, bold italic
};

constexpr FixedFace kFixedFaces[] = {
    {20, {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"}},
    {21, {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"}},
    {22, {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}},
    {4684, {"HelveticaNeue", "HelveticaNeue-Bold", "HelveticaNeue-Italic", "HelveticaNeue-BoldItalic"}},
    {-18400, {"ArialMT", "Arial-BoldMT", "Arial-ItalicMT", "Arial-BoldItalicMT"}},
    {-25408, {"ArialNarrow", "ArialNarrow-Bold", "ArialNarrow-Italic", "ArialNarrow-BoldItalic"}},
};

// Numbers of single styled faces: they give their face whatever the style.
struct SingleFace {
    int32_t number;
    const char* name;
};
constexpr SingleFace kSingleFaces[] = {
    {-18240, "Arial-BoldMT"},    {-12736, "Arial-ItalicMT"},     {-31264, "Arial-BoldItalicMT"},
    {-3680, "ArialNarrow-Bold"}, {-21312, "ArialNarrow-Italic"}, {-32768, "ArialNarrow-BoldItalic"},
};

const char* FontFixedName(int32_t fontNumber, int32_t style) {
    // Only bold (1) and italic (2) pick the face, and the mask keeps the index within the four
    // names: style 0x23 gives 3, bold italic.
    for (const FixedFace& f : kFixedFaces)
        if (f.number == fontNumber) return f.names[style & 3];
    for (const SingleFace& f : kSingleFaces)
        if (f.number == fontNumber) return f.name;
    return nullptr;
}

struct LineOwner {
    TextLine* line;
    ~LineOwner() { TextLineRelease(line); }
};
// Releases the string on each way out of a function, early returns with a null string included, so
// TextAttrStringRelease has to accept null. A copy of the owner would release the string twice.
struct StringOwner {
    TextAttrString* string;
    ~StringOwner() { TextAttrStringRelease(string); }
};
} // namespace

TextFont* FontCreateCTFont(int32_t fontNumber, int32_t style, float size) {
    // Written as a negation so that a size that is not a number is refused along with 0 and
    // negative sizes.
    if (!(size > 0)) return nullptr;
    const char* name = FontFixedName(fontNumber, style);
    if (name == nullptr) return FontCreateCTFontByName(fontNumber, style, size);
    return TextFontCreate(name, size);
}

// Goes straight to FontPostScriptName and does not look at the fixed tables, even for a number
// they list.
TextFont* FontCreateCTFontByName(int32_t fontNumber, int32_t style, float size) {
    ShortString name;
    if (!(size > 0) || FontPostScriptName(name, fontNumber, style) == 0) return nullptr;
    return TextFontCreate(ShortStringView(name), size);
}

TextFont* FontGetFamilyName(ShortString& family, int32_t fontNumber, int32_t style, float size) {
    TextFont* font = FontCreateCTFont(fontNumber, style, size);
    family = ShortStringFrom("Style");
    if (font) {
        ShortString name = ShortStringFrom(TextFontGetFamilyName(font));
        PStringConvert(name, kTextEncodingUTF8, kTextEncodingMacRoman);
        family = name;
    }
    return font;
}

DataBuffer* FontsRefCopyData() {
    return nullptr;
}

// The top byte counts transparency, not opacity: 0 there gives alpha 1, and 0x80 gives (255 - 128)
// / 255, about 0.5.
TextColor ColorCreateFromPacked(uint32_t packed) {
    return {((packed >> 16) & 0xFF) / 255.0, ((packed >> 8) & 0xFF) / 255.0, (packed & 0xFF) / 255.0,
            (255 - ((packed >> 24) & 0xFF)) / 255.0};
}

TextAttrString* TextCreateStyled(std::string_view utf8, float size, int32_t fontNumber, int32_t style,
                                 uint32_t packedColor) {
    if (utf8.empty()) return nullptr;
    TextAttrString* s = TextAttrStringCreate(utf8);
    if (s == nullptr) return nullptr;
    size_t length = TextAttrStringGetLength(s);
    if (TextFont* font = FontCreateCTFont(fontNumber, style, size)) {
        TextAttrStringSetFont(s, 0, length, font);
        TextFontRelease(font);
    }
    if (style & (kFaceCondensed | kFaceExtended)) {
        double k = size * 0.08;
        // At size 12 the kerning is 0.96 either way; condensed wins when both bits are set.
        TextAttrStringSetKerning(s, 0, length, (style & kFaceCondensed) ? -k : k);
    }
    if (style & kFaceUnderline) TextAttrStringSetUnderline(s, 0, length, true);
    // Here 0 stands for no colour attribute, though ColorCreateFromPacked would read it as opaque
    // black; the measuring functions pass 0.
    if (packedColor != 0) TextAttrStringSetColor(s, 0, length, ColorCreateFromPacked(packedColor));
    return s;
}

float TextMeasureWidth(std::string_view utf8, float size, int32_t fontNumber, int32_t style) {
    StringOwner s{TextCreateStyled(utf8, size, fontNumber, style, 0)};
    if (s.string == nullptr) return size;
    return float(TextAttrStringMeasureLine(s.string));
}

float TextMeasureBytes(const void* bytes, int32_t length, float size, int32_t fontNumber, int32_t style,
                       TextEncoding encoding) {
    std::string utf8;
    // A negative length has to stop here, as the cast to size_t would turn it into a huge one.
    if (bytes == nullptr || length < 0 ||
        !LocaleDecodeToUTF8({static_cast<const char*>(bytes), size_t(length)}, encoding, utf8))
        return size;
    return TextMeasureWidth(utf8, size, fontNumber, style);
}

float TextMeasurePString(const ShortString& s, float size, int32_t fontNumber, int32_t style, TextEncoding encoding) {
    return TextMeasureBytes(s.text, s.length, size, fontNumber, style, encoding);
}

int32_t TextCountLines(std::string_view utf8, float size, float width, int32_t fontNumber, int32_t style) {
    StringOwner s{TextCreateStyled(utf8, size, fontNumber, style, 0)};
    if (s.string == nullptr) return 1;
    TextTypesetter* typesetter = TextTypesetterCreate(s.string);
    if (typesetter == nullptr) return 1;
    size_t length = TextAttrStringGetLength(s.string);
    size_t position = 0;
    int32_t lines = 0;
    while (position < length) {
        size_t step = TextTypesetterSuggestLineBreak(typesetter, position, width);
        // A suggested step of 0 would keep the loop from ending, so the position moves on by at
        // least 1 and the step counts as a line.
        position += step > 0 ? step : 1;
        ++lines;
    }
    TextTypesetterRelease(typesetter);
    return lines > 0 ? lines : 1;
}

int32_t TextCountLinesBytes(const void* bytes, int32_t length, float size, float width, int32_t fontNumber,
                            int32_t style, TextEncoding encoding) {
    std::string utf8;
    if (bytes == nullptr || length < 0 ||
        !LocaleDecodeToUTF8({static_cast<const char*>(bytes), size_t(length)}, encoding, utf8))
        return 1;
    // TextCountLines hands the width on as it is, so the sign has to go here.
    return TextCountLines(utf8, size, std::fabs(width), fontNumber, style);
}
