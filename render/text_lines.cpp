// Text lines: fitting, drawing lines and paragraphs into the current context, classic text, view mapping.
#include "render/text_lines.h"

#include "core/current_context.h"
#include "core/graphic_record.h"
#include "core/pen_state.h"
#include "core/shape_geometry.h"

#include <cmath>

namespace {

// Characters of the line's text (UTF-8 lead bytes).
size_t LineCharacterCount(const TextAttrString* string) {
    // Continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter counts once.
    size_t n = 0;
    for (unsigned char c : TextAttrStringCopyText(string))
        n += (c & 0xC0) != 0x80;
    return n;
}

// The line's width without its trailing spaces.
double LineTextWidth(const TextLine* line) {
    // Without this, a text that fits would be squeezed or cut merely for the spaces at its end.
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
    // The plain line is released only once its replacement exists, so the caller gets exactly one
    // line to release on either path.
    TextLineRelease(line);
    return fitted;
}

// Unlike TextFitLine this never truncates: however much too wide the text is, it is justified into
// the width.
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

namespace {

// Releases its line at the end of the scope, on early returns too. It must not be copied, since
// both copies would release the same line.
struct LineHolder {
    TextLine* line = nullptr;
    ~LineHolder() { TextLineRelease(line); }
};
struct StringHolder {
    TextAttrString* string = nullptr;
    ~StringHolder() { TextAttrStringRelease(string); }
};

} // namespace

TextLine* TextEllipsisLine(const TextFont* font, const TextColor* color) {
    StringHolder s{TextCreateAttributed("\xE2\x80\xA6", font, color)};
    return s.string ? TextLineCreate(s.string) : nullptr;
}

TextAttrString* TextCreateAttributed(std::string_view utf8, const TextFont* font, const TextColor* color) {
    if (utf8.empty()) return nullptr;
    TextAttrString* s = TextAttrStringCreate(utf8);
    if (s == nullptr) return nullptr;
    size_t n = TextAttrStringGetLength(s);
    if (font) TextAttrStringSetFont(s, 0, n, font);
    if (color) TextAttrStringSetColor(s, 0, n, *color);
    return s;
}

// Trailing spaces count here, unlike in the fitting.
float TextMeasureWithFont(std::string_view utf8, const TextFont* font) {
    StringHolder s{TextCreateAttributed(utf8, font, nullptr)};
    if (s.string == nullptr) return 12;
    LineHolder line{TextLineCreate(s.string)};
    if (line.line == nullptr) return 12;
    return float(TextLineGetTypographicBounds(line.line, nullptr, nullptr, nullptr));
}

static void DrawPlacedLine(GfxContext* ctx, TextLine* line, float x, float y, float w, float flush) {
    double offset = TextLineGetPenOffsetForFlush(line, flush, w);
    TextSetPosition(ctx, x + offset, y);
    TextLineDraw(line, ctx);
}

void TextDrawLine(float x, float y, float w, float h, std::string_view utf8, const TextFont* font,
                  const TextColor* color, float flush, TextTruncation kind) {
    (void)h;
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    // From here on no path returns before the matrix is set back to the identity at the end; an
    // empty text merely skips the drawing.
    TextSetMatrixFlipped(ctx);
    StringHolder s{TextCreateAttributed(utf8, font, color)};
    LineHolder token{TextEllipsisLine(font, color)};
    if (s.string != nullptr) {
        LineHolder line{TextFitLine(s.string, w, token.line, kind)};
        if (line.line) DrawPlacedLine(ctx, line.line, x, y, w, flush);
    }
    TextSetMatrixIdentity(ctx);
}

void TextDrawLineAt(float x, float y, float w, float h, std::string_view utf8, const TextFont* font,
                    const TextColor* color, float flush) {
    (void)h;
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    TextSetMatrixFlipped(ctx);
    StringHolder s{TextCreateAttributed(utf8, font, color)};
    if (s.string != nullptr) {
        LineHolder line{TextLineCreate(s.string)};
        if (line.line) DrawPlacedLine(ctx, line.line, x, y, w, flush);
    }
    TextSetMatrixIdentity(ctx);
}

// The y flip comes from the context's transformation, not from the text matrix as in TextDrawLine.
// The text matrix is expected to be the identity, or the glyphs would be flipped twice.
void TextDrawWrapped(float x, float y, float w, float h, std::string_view utf8, float step, float first, float flush,
                     const TextFont* font, const TextColor* color) {
    GfxContext* ctx = CurrentContext;
    StringHolder s{TextCreateAttributed(utf8, font, color)};
    if (ctx == nullptr || s.string == nullptr) return;
    TextTypesetter* typesetter = TextTypesetterCreate(s.string);
    if (typesetter == nullptr) return;
    GfxSaveGState(ctx);
    GfxConcatCTM(ctx, GfxMatrix{1, 0, 0, -1, x, y});
    size_t length = TextAttrStringGetLength(s.string), position = 0;
    double baseline = first;
    // With h = 40, first = 12 and step = 14 the baselines 12, 26 and 40 are drawn, and 54 ends the
    // loop.
    while (position < length && baseline <= h) {
        size_t count = TextTypesetterSuggestLineBreak(typesetter, position, w);
        // Without this a break of 0 characters would never advance the position. It leaves the
        // loop rather than the function, so the graphics state is still restored.
        if (count == 0) break;
        LineHolder line{TextTypesetterCreateLine(typesetter, position, count)};
        if (line.line) {
            TextSetPosition(ctx, TextLineGetPenOffsetForFlush(line.line, flush, w), -baseline);
            TextLineDraw(line.line, ctx);
        }
        position += count;
        baseline += step;
    }
    GfxRestoreGState(ctx);
    TextTypesetterRelease(typesetter);
}

float RectToViewAt(const GraphicRecord* g, float px, float py, FloatRect& r) {
    // Only the top-left corner is turned; width and height stay as they are. For a rotation of 90
    // with r = (10, 0, 20, 8) and (px, py) = (10, 0), the centre is (0, -4) and the corner moves
    // to (-4, 6).
    if (Pen.rotation != 0) {
        double a = Pen.rotation * 3.14159265358979323846 / 180.0;
        double cx = px - r.w / 2.0, cy = py - r.h / 2.0;
        double dx = r.x - cx, dy = r.y - cy;
        r.x = float(cx + dx * std::cos(a) - dy * std::sin(a));
        r.y = float(cy + dx * std::sin(a) + dy * std::cos(a));
    }
    const FloatRect& v = g->view;
    const FloatRect& d = g->page;
    // An empty page side gives scale 1 instead of a division by zero. The offsets then carry the
    // page's corner to the view's: page x 100 and width 200 onto view x 0 and width 400 give sx =
    // 2 and tx = -200, so x = 150 lands at 100.
    float sx = d.w != 0 ? v.w / d.w : 1, sy = d.h != 0 ? v.h / d.h : 1;
    float tx = v.x - d.x * sx, ty = v.y - d.y * sy;
    // The horizontal scale alone decides on the half unit for both axes.
    if (sx <= 1) {
        tx += 0.5f;
        ty += 0.5f;
    }
    float x0 = r.x * sx + tx, y0 = r.y * sy + ty, w = r.w * sx, h = r.h * sy;
    // A negative side is turned round without moving the rectangle: x0 = 50 with w = -20 becomes
    // x0 = 30 with w = 20.
    if (w < 0) {
        x0 += w;
        w = -w;
    }
    if (h < 0) {
        y0 += h;
        h = -h;
    }
    r = {x0, y0, w, h};
    return sy;
}

float RectToView(const GraphicRecord* g, FloatRect& r) {
    // The corner is passed by value, so overwriting r does not shift the centre of the rotation.
    return RectToViewAt(g, r.x, r.y, r);
}

void TextFieldColor(uint16_t out[3], uint32_t packed) {
    uint32_t rgb = packed & 0xFFFFFF;
    RGBColor16 c{0, 0, 0};
    // White is recognised by its low 24 bits, whatever the top byte holds, while the test for 0
    // looks at the whole value.
    if ((DrawMode & 0x100) != 0 && packed != 0 && rgb != 0xFFFFFF) ColorToRGB16(c, rgb);
    out[0] = c.red;
    out[1] = c.green;
    out[2] = c.blue;
}

bool PStringFromUniChars(const char16_t* chars, size_t count, ShortString& out, TextEncoding encoding) {
    std::string utf8;
    if (chars == nullptr || !LocaleUTF16ToUTF8(std::u16string_view(chars, count), utf8)) return false;
    std::string bytes;
    // More than 255 bytes is a failure, not a cut, and out is left as it was on every failure.
    if (!LocaleEncodeFromUTF8(utf8, encoding, bytes) || bytes.size() > 255) return false;
    out = ShortStringFrom(bytes);
    return true;
}
