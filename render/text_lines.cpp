// Fitting text lines into widths, and the text matrix of y-down contexts.
#include "render/text_lines.h"

namespace {

// Characters of the line's text (UTF-8 lead bytes).
size_t LineCharacterCount(const TextAttrString* string) {
    size_t n = 0;
    for (unsigned char c : TextAttrStringCopyText(string))
        n += (c & 0xC0) != 0x80;
    return n;
}

// The line's width without its trailing spaces.
double LineTextWidth(const TextLine* line) {
    return TextLineGetTypographicBounds(line, nullptr, nullptr, nullptr) - TextLineGetTrailingWhitespaceWidth(line);
}

} // namespace

TextLine* TextFitLine(const TextAttrString* string, double width, const TextLine* token, TextTruncation kind) {
    TextLine* line = string ? TextLineCreate(string) : nullptr;
    if (!line) return nullptr;
    double natural = LineTextWidth(line);
    if (LineCharacterCount(string) < 3 || natural <= width) return line;
    TextLine* fitted = natural * 0.9 > width ? TextLineCreateTruncated(line, width, kind, token)
                                             : TextLineCreateJustified(line, 1.0, width);
    if (!fitted) return line;
    TextLineRelease(line);
    return fitted;
}

TextLine* TextFitLineJustified(const TextAttrString* string, double width) {
    TextLine* line = string ? TextLineCreate(string) : nullptr;
    if (!line) return nullptr;
    if (LineCharacterCount(string) < 3 || LineTextWidth(line) <= width) return line;
    TextLine* fitted = TextLineCreateJustified(line, 1.0, width);
    if (!fitted) return line;
    TextLineRelease(line);
    return fitted;
}

void TextSetMatrixFlipped(GfxContext* ctx) {
    TextSetMatrix(ctx, GfxMatrix{1, 0, 0, -1, 0, 0});
}

void TextSetMatrixIdentity(GfxContext* ctx) {
    TextSetMatrix(ctx, GfxMatrix{});
}
