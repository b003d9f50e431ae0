// Text drawing in the pen's text attributes.
#include "render/text_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "core/char_table.h"
#include "core/data_buffer.h"
#include "core/geometry.h"
#include "core/pen_state.h"
#include "core/status.h"
#include "core/text_measure.h"
#include "core/text_metrics.h"
#include "platform/locale.h"
#include "render/line_styles.h"
#include "render/render_state.h"
#include "render/text_lines.h"

namespace {

// Halving turns the justification into the flush factor the line placement takes: 0 gives 0
// (left), 1 gives 0.5 (centred), 2 gives 1 (right).
float PenFlush() {
    return float(Pen.justification) * 0.5f;
}

std::string_view ShortStringText(const ShortString& s) {
    return {reinterpret_cast<const char*>(s.text), s.length};
}

constexpr uint32_t kRotationMarkTag = FourCC('R', 'o', 't', 'a');

} // namespace

// A top byte of 0 means the colour brings no alpha of its own, so the pen's opacity stands alone;
// any other top byte is multiplied with it. The placeholder test masks that byte off and comes
// before the display conversion, so the placeholder skips the conversion but still takes the
// alpha.
TextColor TextColorCreate(uint32_t color) {
    uint32_t t = color >> 24;
    double alpha = t ? ColorAlphaFromByte(t) * Pen.opacity : Pen.opacity;
    if ((color & 0xFFFFFF) == 0xFF0101) return TextColor{1, 0, 0, alpha};
    float rgb[3];
    ColorToDeviceRGB(rgb, color);
    return TextColor{rgb[0], rgb[1], rgb[2], alpha};
}

// Both outputs are reset first, and units is written only after a successful decode, so a failed
// call leaves it at 0. In the UTF-8 branch the bytes C3 A9 F0 9F 98 80 count 3 units: 1 for the
// lead byte C3 and 2 for F0, with nothing for the continuation bytes.
bool TextBytesToUTF8(const uint8_t* bytes, int32_t length, std::string& utf8, int32_t* units) {
    utf8.clear();
    if (units) *units = 0;
    if (!bytes || length <= 0) return false;
    if (RenderTextEncoding == kTextEncodingUTF8) {
        // Valid UTF-8 is its own text: no round trip through UTF-16 is needed to know it.
        if (!LocaleDecodeToUTF8(std::string_view(reinterpret_cast<const char*>(bytes), size_t(length)),
                                kTextEncodingUTF8, utf8) ||
            utf8.empty())
            return false;
        // One unit a character, two for those beyond the basic plane (four-byte sequences).
        if (units)
            for (uint8_t b : std::string_view(utf8))
                *units += int32_t((b & 0xC0) != 0x80) + int32_t(b >= 0xF0);
        return true;
    }
    std::vector<uint16_t> text(size_t(length) + 1);
    int count = TextToUniChars(text.data(), bytes, length, false);
    if (count <= 0 ||
        !LocaleUTF16ToUTF8(std::u16string_view(reinterpret_cast<char16_t*>(text.data()), size_t(count)), utf8)) {
        // A failed conversion may have left part of a text behind; callers are promised an empty
        // one.
        utf8.clear();
        return false;
    }
    if (units) *units = count;
    return true;
}

TextAttrString* TextCreatePenAttributed(std::string_view utf8, float size, uint32_t color) {
    if (utf8.empty()) return nullptr;
    TextFont* font = FontCreateCTFont(Pen.font, Pen.face, size);
    if (!font) return nullptr;
    TextAttrString* string = TextAttrStringCreate(utf8);
    if (!string) {
        TextFontRelease(font);
        return nullptr;
    }
    size_t n = TextAttrStringGetLength(string);
    TextAttrStringSetFont(string, 0, n, font);
    // Only the local reference ends here; drawing the string later relies on the string holding
    // the font itself.
    TextFontRelease(font);
    TextAttrStringSetColor(string, 0, n, TextColorCreate(color));
    bool condensed = Pen.face & kFaceCondensed, extended = Pen.face & kFaceExtended;
    // Condensed and extended together cancel out and leave the spacing alone. Otherwise the
    // kerning grows with the size: at size 12 it is -0.96 or +0.96 for each character.
    if (condensed != extended) TextAttrStringSetKerning(string, 0, n, (condensed ? -0.08 : 0.08) * size);
    if (Pen.face & kFaceUnderline) TextAttrStringSetUnderline(string, 0, n, true);
    return string;
}

// A null string is allowed and draws nothing, because the fitting returns no line for it. A
// negative width counts by its magnitude, and b is negated because the y axis points up here.
void TextDrawFittedLine(GfxContext* ctx, float x, float y, float w, float h, const TextAttrString* string, float b,
                        float flush) {
    float width = std::fabs(w);
    TextLine* line = TextFitLineJustified(string, width);
    if (!line) return;
    TextSetPosition(ctx, TextLineGetPenOffsetForFlush(line, flush, width), -b);
    TextLineDraw(line, ctx);
    TextLineRelease(line);
}

void TextDrawWrapped(GfxContext* ctx, float x, float y, float w, float h, const TextAttrString* string, float size,
                     float lineHeight, float flush) {
    if (!string) return;
    TextTypesetter* typesetter = TextTypesetterCreate(string);
    if (!typesetter) return;
    float width = std::fabs(w);
    double baseline = y + TextBaselineOffset(size, lineHeight);
    size_t start = 0;
    // The loop has no length test of its own: a suggested break of 0 characters is what ends it,
    // at the end of the text as well as when nothing can be set.
    for (size_t n = TextTypesetterSuggestLineBreak(typesetter, start, width); n > 0;
         n = TextTypesetterSuggestLineBreak(typesetter, start, width)) {
        if (TextLine* line = TextTypesetterCreateLine(typesetter, start, n)) {
            TextSetPosition(ctx, TextLineGetPenOffsetForFlush(line, flush, width), -baseline);
            TextLineDraw(line, ctx);
            TextLineRelease(line);
        }
        // Both steps stay outside the test above, so a line that cannot be made leaves its place
        // empty instead of being tried again forever.
        start += n;
        baseline += lineHeight;
    }
    TextTypesetterRelease(typesetter);
}

namespace {

struct LineRelease {
    void operator()(TextLine* line) const { TextLineRelease(line); }
};
using FittedLine = std::unique_ptr<TextLine, LineRelease>;

// Fitted single lines, kept by their text, font, face, size, colour as drawn and width: a redraw draws the same
// texts again, and fitting one anew takes its attributed string, its font and one or more laid-out lines. The
// table is open-addressed with every key's hash in its slot, and the keys lie one after the other in the order
// the lines were first drawn, so that finding a line again reads one slot and a key that the last one's
// neighbours brought near.
class FittedLineTable {
public:
    // Linear probing from the hash's low bits, wrapping at the end: with 1024 slots and hash 1023
    // the slots read are 1023, 0, 1 and so on. Lines are never removed singly, so the first free
    // slot proves the key absent. The search ends because at least half of the slots are free. The
    // full key is compared after the hash, since different keys may share one.
    const TextLine* Find(std::string_view key, size_t hash) const {
        if (slots_.empty()) return nullptr;
        for (size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& s = slots_[i];
            if (!s.line) return nullptr;
            if (s.hash == hash && std::string_view(keys_).substr(s.keyAt, s.keySize) == key) return s.line;
        }
    }
    // The key must not be in the table yet, as nothing here checks for it; FittedPenLine calls
    // Find first. The table takes ownership of the line, and the returned pointer holds only until
    // a later Add empties the table.
    const TextLine* Add(std::string_view key, size_t hash, FittedLine line) {
        // At 32768 lines everything is dropped at once, which invalidates each pointer handed out
        // before. A caller therefore draws its line right away and doesn't keep it.
        if (lines_.size() >= kMost) Clear();
        // Room is made before placing, counting the new line: with 512 lines in 1024 slots, 2 *
        // 513 exceeds 1024 and the table doubles. After a Clear there are 0 slots, so this also
        // builds the first ones again.
        if (2 * (lines_.size() + 1) > slots_.size()) Grow();
        // The key's place is the length of keys_ before the append, so this has to come before the
        // next line.
        Slot s{hash, keys_.size(), key.size(), line.get()};
        keys_.append(key);
        lines_.push_back(std::move(line));
        Place(s);
        return s.line;
    }

private:
    // The line pointer does not own; lines_ does, and its growth moves only the owners, not the
    // lines. The key is held as an offset because keys_ may move its storage when it grows.
    struct Slot {
        size_t hash = 0;
        size_t keyAt = 0, keySize = 0;
        const TextLine* line = nullptr; // none: a free slot
    };
    static constexpr size_t kMost = 1 << 15;

    void Place(const Slot& s) {
        size_t i = s.hash & (slots_.size() - 1);
        while (slots_[i].line)
            i = (i + 1) & (slots_.size() - 1);
        slots_[i] = s;
    }
    // Each line is placed anew because the mask widens with the table: hash 1500 belongs in slot
    // 476 of 1024 but in slot 1500 of 2048. Starting at 1024 and doubling keeps the size a power
    // of two, which the masking needs.
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<size_t>(1024, 2 * old.size()), Slot{});
        for (const Slot& s : old)
            if (s.line) Place(s);
    }
    // The three go together: slots left behind would point to released lines and to key text that
    // is gone.
    void Clear() {
        slots_.clear();
        keys_.clear();
        lines_.clear();
    }

    std::vector<Slot> slots_; // a power of two of them, at most half in use
    std::string keys_;
    std::vector<FittedLine> lines_;
};

// Allocated on first use and never deleted, so no line is released while the program is shutting
// down.
FittedLineTable& FittedLines() {
    static auto* lines = new FittedLineTable;
    return *lines;
}

// Appends the value's raw bytes, so it suits only plain types without padding. Values of fixed
// size come first in the key and the text last, so no separators are needed to keep two keys
// apart.
template <typename T> void KeyAppend(std::string& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The pen's fitted line of the text in the width; none when the text cannot be set.
const TextLine* FittedPenLine(std::string_view utf8, float width) {
    // The converted colour goes into the key, not the packed one, so a change of the pen's opacity
    // or of the display conversion leads to a new line instead of finding one in the old colour.
    TextColor color = TextColorCreate(Pen.textColor);
    // The key is built in storage kept from one text to the next: only a line not found yet copies it.
    static auto* keyStorage = new std::string;
    std::string& key = *keyStorage;
    key.clear();
    KeyAppend(key, Pen.font);
    KeyAppend(key, Pen.face);
    KeyAppend(key, Pen.textSize);
    KeyAppend(key, width);
    for (double c : {color.red, color.green, color.blue, color.alpha})
        KeyAppend(key, c);
    key.append(utf8);
    FittedLineTable& lines = FittedLines();
    size_t hash = std::hash<std::string_view>{}(key);
    if (const TextLine* found = lines.Find(key, hash)) return found;
    TextAttrString* string = TextCreatePenAttributed(utf8, Pen.textSize, Pen.textColor);
    if (!string) return nullptr;
    FittedLine line(TextFitLineJustified(string, width));
    TextAttrStringRelease(string);
    // A failure is not remembered: the same text is tried afresh at the next draw.
    if (!line) return nullptr;
    return lines.Add(key, hash, std::move(line));
}

} // namespace

void TextDrawSingle(GfxContext* ctx, float x, float y, float w, float h, std::string_view utf8) {
    if (utf8.empty()) return;
    float width = std::fabs(w);
    const TextLine* line = FittedPenLine(utf8, width);
    if (!line) return;
    // The line belongs to the table, so it is drawn at once and not released here.
    TextSetPosition(ctx, TextLineGetPenOffsetForFlush(line, PenFlush(), width), -TextAscent(Pen.textSize));
    TextLineDraw(line, ctx);
}

void TextDrawBox(GfxContext* ctx, float x, float y, float w, float h, std::string_view utf8) {
    if (utf8.empty()) return;
    float size = Pen.textSize;
    // The spacing is read as a signed 16-bit number and its sign dropped, so -300 and 300 give the
    // same line height.
    float lineHeight = TextScale256(size, float(std::abs(int16_t(Pen.lineSpacing))));
    // A height of 0 would put all wrapped lines on one baseline.
    if (lineHeight == 0) lineHeight = size;
    TextAttrString* string = TextCreatePenAttributed(utf8, size, Pen.textColor);
    if (!string) return;
    // With a line height of 14, a box 14 high gets one squeezed line and a box 15 high gets
    // wrapped lines, which may run past its bottom.
    if (lineHeight >= std::fabs(h))
        TextDrawFittedLine(ctx, x, y, w, h, string, TextBaselineOffset(size, lineHeight), PenFlush());
    else
        TextDrawWrapped(ctx, x, 0, w, h, string, size, lineHeight, PenFlush());
    TextAttrStringRelease(string);
}

void TextDrawFieldBox(GfxContext* ctx, float x, float y, float w, float h, const uint8_t* bytes, int32_t length,
                      int32_t lines) {
    std::string utf8;
    if (!TextBytesToUTF8(bytes, length, utf8)) return;
    // Translation comes before the attributed string is made, so that fitting and wrapping work on
    // the words that are shown.
    if (RenderTranslate) RenderTranslate(utf8, 256);
    float size = Pen.textSize;
    TextAttrString* string = TextCreatePenAttributed(utf8, size, Pen.textColor);
    if (!string) return;
    int32_t n = lines < 1 ? 1 : lines;
    FloatRect box{x, 0, w, h};
    // Both branches place the text by box.y and box.h as this call leaves them, so it has to come
    // first.
    float step = TextLinesBox(box, size, n);
    if (n > 1)
        TextDrawWrapped(ctx, x, box.y, w, box.h, string, size, step, PenFlush());
    else
        TextDrawFittedLine(ctx, x, box.y, w, box.h, string, TextBaselineOffset(size, box.h) + box.y, PenFlush());
    TextAttrStringRelease(string);
}

// The cell's text as an attributed string in the pen's size and colour, decoded with the text encoding in force
// and translated when the cell asks for it; none for an empty cell.
static TextAttrString* TextSetCellString(TableCellSource source, void* info, int32_t row) {
    std::string bytes, utf8;
    uint32_t flags = 0;
    if (!source(info, row, bytes, flags) || bytes.empty() || !LocaleDecodeToUTF8(bytes, RenderTextEncoding, utf8) ||
        utf8.empty())
        return nullptr;
    if ((flags & 0x2) && RenderTranslate) RenderTranslate(utf8, 256);
    return TextCreatePenAttributed(utf8, Pen.textSize, Pen.textColor);
}

void DrawTableColumnText(GfxContext* ctx, int32_t rowCount, float x, float y, float w, float h, TableCellSource source,
                         void* info) {
    if (!source) return;
    float size = Pen.textSize;
    // The ellipsis line is made once and shared by all rows, so it is released only after the
    // loop. If it can't be made, the rows are fitted with a null token.
    TextAttrString* ellipsis = TextCreatePenAttributed("\u2026", size, Pen.textColor);
    TextLine* token = ellipsis ? TextLineCreate(ellipsis) : nullptr;
    double baseline = TextBaselineOffset(size, h);
    for (int32_t row = 1; row <= rowCount; ++row, baseline += h) {
        TextAttrString* string = TextSetCellString(source, info, row);
        if (!string) continue;
        if (TextLine* line = TextFitLine(string, w, token, TextTruncation::End)) {
            TextSetPosition(ctx, TextLineGetPenOffsetForFlush(line, PenFlush(), w), -baseline);
            TextLineDraw(line, ctx);
            TextLineRelease(line);
        }
        TextAttrStringRelease(string);
    }
    if (token) TextLineRelease(token);
    if (ellipsis) TextAttrStringRelease(ellipsis);
}

// The line is not fitted: a text wider than the width runs over it. With a line width of 1 and
// size 12 the baseline lies 1 + 3 = 4 above the line.
void TextDrawOverLine(GfxContext* ctx, const ShortString& s, float width) {
    TextAttrString* string = TextCreatePenAttributed(ShortStringText(s), Pen.textSize, Pen.textColor);
    if (!string) return;
    if (TextLine* line = TextLineCreate(string)) {
        TextSetPosition(ctx, TextLineGetPenOffsetForFlush(line, PenFlush(), width),
                        Pen.lineWidth + 0.25 * Pen.textSize);
        TextLineDraw(line, ctx);
        TextLineRelease(line);
    }
    TextAttrStringRelease(string);
}

void DrawTextAlongVector(GfxContext* ctx, FloatPoint p, float dx, float dy, const ShortString& s) {
    FloatPoint u;
    float length = float(GeoVectorOfLength(u, dx, dy, 1));
    GfxSaveGState(ctx);
    // The text's x axis runs along the unit vector and its y axis along (u.y, -u.x). For a vector
    // pointing right that is (0, -1), which is up in a y-down view.
    GfxConcatCTM(ctx, GfxMatrix{u.x, u.y, u.y, -u.x, p.x, p.y});
    TextSetMatrix(ctx, GfxMatrix{});
    TextDrawOverLine(ctx, s, length);
    GfxRestoreGState(ctx);
}

void DrawTextBesideCircle(GfxContext* ctx, FloatPoint p, float r, float theta, const ShortString& s) {
    Pen.justification = 1;
    float k = std::cos(theta), q = std::sin(theta);
    GfxSaveGState(ctx);
    // The x axis is the tangent (-q, k) and the y axis points outward (k, q). The origin lies r
    // back along the tangent from the point on the circle, so the middle of the width 2r falls on
    // that point. For p = (0, 0), r = 10, theta = 0 the origin is (10, -10) and the middle (10,
    // 0).
    GfxConcatCTM(ctx, GfxMatrix{-q, k, k, q, p.x + (k + q) * r, p.y - (k - q) * r});
    TextSetMatrix(ctx, GfxMatrix{});
    TextDrawOverLine(ctx, s, 2 * r);
    GfxRestoreGState(ctx);
}

void DrawOutlinedText(GfxContext* ctx, float x, float y, std::string_view utf8, const TextFont* font,
                      const TextColor& color) {
    TextAttrString* string = TextAttrStringCreate(utf8);
    if (!string) return;
    size_t n = TextAttrStringGetLength(string);
    if (font) TextAttrStringSetFont(string, 0, n, font);
    TextAttrStringSetColor(string, 0, n, color);
    if (TextLine* line = TextLineCreate(string)) {
        // Dividing by the scale keeps the stroke's width on screen: at scale 2 it is 1.5 units.
        // The stroke comes before the fill, so the white shows only outside the glyphs.
        GfxSetLineWidth(ctx, Pen.drawingScale > 0 ? 3 / Pen.drawingScale : 3);
        GfxSetGrayStrokeColor(ctx, 1, 1);
        TextSetPosition(ctx, x, y);
        TextLineDrawOutline(line, ctx);
        // Set again so that the fill starts where the outline did, even if drawing the outline
        // moved the text position.
        TextSetPosition(ctx, x, y);
        TextLineDraw(line, ctx);
        TextLineRelease(line);
    }
    TextAttrStringRelease(string);
}

// Reads the angle at byte 4 and the centre at bytes 16 and 20, so the block needs at least 24
// bytes. The tag isn't checked here; GraphicDrawRotationMarker does that.
void DrawRotationMarker(GfxContext* ctx, const uint8_t* mark) {
    if (!mark) return;
    float scale = Pen.drawingScale > 0 ? Pen.drawingScale : 1;
    float angle = LoadF32(mark + 4), cx = LoadF32(mark + 16), cy = LoadF32(mark + 20);
    double r = 16 / scale;
    char label[48];
    std::snprintf(label, sizeof label, "%g\u00B0", double(angle));
    GfxSaveGState(ctx);
    GfxSetFillColor(ctx, GfxColor{1, 0, 0, 0.5});
    // Two opposite quarter wedges, from 0 to 90 and from 180 to 270 degrees.
    for (double a : {0.0, std::numbers::pi}) {
        GfxBeginPath(ctx);
        GfxMoveToPoint(ctx, cx, cy);
        GfxAddArc(ctx, cx, cy, r, a, a + std::numbers::pi / 2, false);
        GfxClosePath(ctx);
        GfxFillPath(ctx);
    }
    TextSetMatrixFlipped(ctx);
    TextFont* font = TextFontCreate("Helvetica-Bold", 14 / scale);
    GfxSetFillColor(ctx, GfxColor{1, 0, 0, 1});
    DrawOutlinedText(ctx, float(cx - r), float(cy + 2 * r), label, font, TextColor{1, 0, 0, 1});
    if (font) TextFontRelease(font);
    TextSetMatrixIdentity(ctx);
    GfxRestoreGState(ctx);
}

void GraphicDrawRotationMarker(GfxContext* ctx, const GraphicRecord* g) {
    if (!g || !g->rotationMark) return;
    auto* mark = static_cast<const uint8_t*>(g->rotationMark);
    if (LoadU32(mark) == kRotationMarkTag) DrawRotationMarker(ctx, mark);
}
