// Text layout and drawing: fonts by name and size, attributed strings, a typesetter that breaks lines to a width,
// lines with their typographic bounds, flush offsets, truncation and justification, and drawing a line at a
// context's text position under its text matrix.
#pragma once

#include "platform/gfx.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Opaque handles, each released by its owner. Attributed strings, lines and typesetters copy what they need from
// the fonts and strings they are made from, so those may be released at any time.
struct TextFont;
struct TextAttrString;
struct TextTypesetter;
struct TextLine;

// The user-interface fonts, numbered as the program numbers them.
enum class TextUIFontType { System = 2, SmallSystem = 4, Label = 10 };

// Where a line too long for its width is cut and the truncation token put.
enum class TextTruncation { Start = 0, End = 1, Middle = 2 };

struct TextColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
};

// ---- Fonts ----

// A font by PostScript name ("Helvetica-Bold", "ArialMT", "Times-Roman") or family name ("Helvetica", "Lucida
// Grande") at a size in points. Fonts that are not installed are replaced by the closest free face of the same
// design and metrics. None for an empty name or a size that is not positive.
TextFont* TextFontCreate(std::string_view name, double size);
// A user-interface font; a size of 0 gives the font's standard size.
TextFont* TextFontCreateUI(TextUIFontType type, double size);
void TextFontRelease(TextFont* font);

double TextFontGetSize(const TextFont* font);
std::string TextFontGetName(const TextFont* font);       // the name the font was made with
std::string TextFontGetFamilyName(const TextFont* font); // the family that name stands for
double TextFontGetCapHeight(const TextFont* font);

// The families of the installed fonts, sorted, each once.
std::vector<std::string> TextCopyFontFamilies();

// Forgets every cached layout and font and starts the layout cache at its first size again. Lines and fonts still
// held keep what they use. For runs that must not carry work from one input over to the next.
void TextCachesForget();

// ---- Attributed strings ----
// Text is UTF-8; ranges and indices are byte offsets, clamped to the text and moved back to the start of the
// character they fall in. Text without a font draws in Helvetica 12, without a colour in black.

// None when the text is not valid UTF-8.
TextAttrString* TextAttrStringCreate(std::string_view text);
void TextAttrStringRelease(TextAttrString* string);
size_t TextAttrStringGetLength(const TextAttrString* string);
std::string TextAttrStringCopyText(const TextAttrString* string);
void TextAttrStringSetFont(TextAttrString* string, size_t start, size_t length, const TextFont* font);
void TextAttrStringSetColor(TextAttrString* string, size_t start, size_t length, const TextColor& color);
// Extra space in points after every character (negative: characters move closer).
void TextAttrStringSetKerning(TextAttrString* string, size_t start, size_t length, double kerning);
void TextAttrStringSetUnderline(TextAttrString* string, size_t start, size_t length, bool underline);

// ---- Typesetter ----

TextTypesetter* TextTypesetterCreate(const TextAttrString* string);
void TextTypesetterRelease(TextTypesetter* typesetter);
// How many bytes from start fill a line of that width: up to a word break (with the spaces after it), or a
// character break when one word is wider, and through a line break character. At least one character while
// start lies within the text; 0 at its end.
size_t TextTypesetterSuggestLineBreak(TextTypesetter* typesetter, size_t start, double width);
// The line of the given range; a length of 0 takes the rest of the text.
TextLine* TextTypesetterCreateLine(TextTypesetter* typesetter, size_t start, size_t length);

// ---- Lines ----

// One line of the whole string; line break characters count as spaces.
TextLine* TextLineCreate(const TextAttrString* string);
// The line cut to fit the width, with the token (a line; none: "…" in the attributes at the cut) where the text
// was cut. An unchanged copy when the line already fits; none when not even the token fits.
TextLine* TextLineCreateTruncated(const TextLine* line, double width, TextTruncation kind, const TextLine* token);
// The line spaced out or squeezed so that its text (without trailing spaces) takes the width; a factor below 1
// moves only that part of the way. None when the factor is not positive.
TextLine* TextLineCreateJustified(const TextLine* line, double factor, double width);
void TextLineRelease(TextLine* line);

std::string TextLineCopyText(const TextLine* line);
// The line's width (trailing spaces included); ascent, descent and leading may be null.
double TextLineGetTypographicBounds(const TextLine* line, double* ascent, double* descent, double* leading);
// The width TextLineGetTypographicBounds gives for the line of the whole string, laid out in one layout kept for
// measuring: no line is made, cached or released, and the lines cached for drawing stay cached.
double TextAttrStringMeasureLine(const TextAttrString* string);
double TextLineGetTrailingWhitespaceWidth(const TextLine* line);
// Where to start the line so that it sits flush in a width: factor 0 left, 0.5 centred, 1 right. A line wider
// than the width starts at 0.
double TextLineGetPenOffsetForFlush(const TextLine* line, double factor, double width);
// Caret positions along a line (as a text editor places its caret): the distance from the line's start to the caret
// before the character at a byte index of the line's own text (the line's width at its end), and the byte index of
// the character boundary nearest to a distance from the line's start (0 before the line, the text's end behind it).
double TextLineGetOffsetForIndex(const TextLine* line, size_t index);
size_t TextLineGetIndexForOffset(const TextLine* line, double offset);

// ---- Drawing ----
// A context's text matrix maps the y-up space glyphs are drawn in to user space; its translation is the text
// position, where the next line's baseline starts. It belongs to the context (saving and restoring the graphics
// state leave it alone) and starts as the identity, and again on every new PDF page. A flipped view
// sets (1, 0, 0, -1, 0, 0) to draw upright text.
void TextSetMatrix(GfxContext* ctx, const GfxMatrix& matrix);
GfxMatrix TextGetMatrix(GfxContext* ctx);
void TextSetPosition(GfxContext* ctx, double x, double y);
// Draws the line with its baseline starting at the text position, then moves the text position along the
// baseline by the line's width. Runs without a colour draw in black.
void TextLineDraw(const TextLine* line, GfxContext* ctx);
// Strokes the outlines of the line's glyphs (text drawn in stroke mode) with the context's stroke colour, line
// width and join, the baseline starting at the text position; the text position moves on as with TextLineDraw.
void TextLineDrawOutline(const TextLine* line, GfxContext* ctx);
