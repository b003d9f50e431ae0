// Measuring text: fonts by the program's font numbers, styled strings, typographic widths and word-wrapped line
// counts, for texts given as UTF-8 or as bytes in a text encoding.
#pragma once

#include "core/data_buffer.h"
#include "core/short_string.h"
#include "platform/locale.h"
#include "platform/text.h"

#include <cstdint>
#include <string_view>

// Style bits of the program's text: 1 bold, 2 italic, 4 underline, 0x20 condensed, 0x40 extended.
constexpr int32_t kFaceBold = 0x1;
constexpr int32_t kFaceItalic = 0x2;
constexpr int32_t kFaceUnderline = 0x4;
constexpr int32_t kFaceCondensed = 0x20;
constexpr int32_t kFaceExtended = 0x40;

// A font for a font number, style and size: the common fonts by their fixed faces, every other number by the
// PostScript name of its face; none when the number names no face. The caller releases it.
TextFont* FontCreateCTFont(int32_t fontNumber, int32_t style, float size);
// The font named by FontPostScriptName for the number and style; none when that name is empty.
TextFont* FontCreateCTFontByName(int32_t fontNumber, int32_t style, float size);
// The font a font number, style and size give (the caller releases it; none when there is none), and its family
// name in Mac OS Roman in `family`, or "Style" when there is no font.
TextFont* FontGetFamilyName(ShortString& family, int32_t fontNumber, int32_t style, float size);
// A font-number list of its own for readers to use in place of the application's; this program has none, so its
// readers use the application's list.
DataBuffer* FontsRefCopyData();
// A colour from a packed colour word 0xTTRRGGBB (alpha (255 - TT) / 255).
TextColor ColorCreateFromPacked(uint32_t packed);
// The text in the font, size and style (kerning of -/+0.08 size for condensed/extended, underline) and, when it is
// not 0, the packed colour; none for an empty text. The caller releases it.
TextAttrString* TextCreateStyled(std::string_view utf8, float size, int32_t fontNumber, int32_t style,
                                 uint32_t packedColor);

// Typographic width of the text as one line; the size itself when the text is empty or cannot be laid out.
float TextMeasureWidth(std::string_view utf8, float size, int32_t fontNumber, int32_t style);
// The same for bytes in an encoding; the size when they cannot be decoded.
float TextMeasurePString(const ShortString& s, float size, int32_t fontNumber, int32_t style, TextEncoding encoding);
float TextMeasureBytes(const void* bytes, int32_t length, float size, int32_t fontNumber, int32_t style,
                       TextEncoding encoding);
// Lines the text breaks into at the width (the typesetter's suggested breaks); at least 1.
int32_t TextCountLines(std::string_view utf8, float size, float width, int32_t fontNumber, int32_t style);
// The same for bytes in an encoding, at the width's absolute value; 1 when the bytes cannot be decoded.
int32_t TextCountLinesBytes(const void* bytes, int32_t length, float size, float width, int32_t fontNumber,
                            int32_t style, TextEncoding encoding);
