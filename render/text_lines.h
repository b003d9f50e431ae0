// Text lines: fitting a line into a width (squeezed or cut with a truncation token), drawing single lines and
// word-wrapped paragraphs into CurrentContext, the text matrix of y-down contexts, the classic text calls, the
// view mapping of the in-place editor and small character and colour helpers.
#pragma once

#include "core/geometry_types.h"
#include "core/short_string.h"
#include "platform/locale.h"
#include "platform/text.h"

#include <cstdint>
#include <string>
#include <string_view>

struct GraphicRecord;

// The plain line when the string has fewer than 3 characters or fits the width; a line truncated at the kind's
// place with the token when 0.9 x its width still exceeds the width; else the line justified into the width. The
// plain line when the new one cannot be made; none only when no line can be made. The caller releases it.
TextLine* TextFitLine(const TextAttrString* string, double width, const TextLine* token, TextTruncation kind);
// The plain line when the string has fewer than 3 characters or fits the width; else the line justified
// (squeezed) into the width. The caller releases it.
TextLine* TextFitLineJustified(const TextAttrString* string, double width);
inline constexpr auto& TextJustifyLine = TextFitLineJustified;
// The truncation token: a line of the single character U+2026 in the font and colour. The caller releases it.
TextLine* TextEllipsisLine(const TextFont* font, const TextColor* color);
// The text with the font over all of it and the colour when given; none for an empty text.
TextAttrString* TextCreateAttributed(std::string_view utf8, const TextFont* font, const TextColor* color);
// Typographic width in the font; 12 when the text is empty or no line can be made.
float TextMeasureWithFont(std::string_view utf8, const TextFont* font);

// Text matrix (1, 0, 0, -1, 0, 0) for text shown in a y-down context, and back to the identity.
void TextSetMatrixFlipped(GfxContext* ctx);
void TextSetMatrixIdentity(GfxContext* ctx);

// One line fitted to the width (truncation kind 0 start, 1 end, 2 middle) and placed by the flush factor (0 left,
// 0.5 centred, 1 right), baseline at y, in CurrentContext; the height is not used.
void TextDrawLine(float x, float y, float w, float h, std::string_view utf8, const TextFont* font,
                  const TextColor* color, float flush, TextTruncation kind);
// The same without fitting: a longer text runs over the width.
void TextDrawLineAt(float x, float y, float w, float h, std::string_view utf8, const TextFont* font,
                    const TextColor* color, float flush);
// Word-wrapped paragraph with its top-left corner at (x, y): first baseline `first` below the top, then every
// `step`; lines stop before a baseline more than h below the top.
void TextDrawWrapped(float x, float y, float w, float h, std::string_view utf8, float step, float first, float flush,
                     const TextFont* font, const TextColor* color);

// The rectangle mapped from the record's document rectangle to its view rectangle (rotated first by the pen's
// rotation about its corner), normalised; returns the vertical scale.
float RectToView(const GraphicRecord* g, FloatRect& rect);
// The same with the rotation centred at (px - w/2, py - h/2).
float RectToViewAt(const GraphicRecord* g, float px, float py, FloatRect& rect);

// Three 16-bit channels of a text field's colour: the packed colour's bytes x 257 when DrawMode shows colours and
// the colour is neither 0 nor white, else black.
void TextFieldColor(uint16_t out[3], uint32_t packed);
// UTF-16 characters as a short string in the encoding, at most 255 bytes; false when they cannot be converted.
bool PStringFromUniChars(const char16_t* chars, size_t count, ShortString& out, TextEncoding encoding);
