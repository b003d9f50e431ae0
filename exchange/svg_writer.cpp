// SVG writer primitives, stroke and fill attributes, text attributes and shape writers of the SVG export. Every
// writer appends to the caller's buffer and reads its attributes from the program's pen.
#include "exchange/svg_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/font_numbers.h"
#include "core/geometry.h"
#include "core/graphic_stores.h"
#include "core/pen_state.h"
#include "core/point_buffer.h"
#include "core/shape_geometry.h"
#include "core/text_measure.h"
#include "core/text_metrics.h"
#include "fileformats/key_names.h"
#include "render/fills.h"
#include "render/line_styles.h"

// Turns lines, curves, boxes, fills and text attributes into SVG markup by appending text straight
// to a buffer, with no document tree in between. Small formatters feed the attribute and path-data
// helpers, and the shape writers join those into whole elements. A filled shape follows a fixed
// order: SVGWriteFillDef puts out any definition and returns its id, then the element is opened
// and gets its geometry, SVGWriteFill with that id, and SVGWriteStroke. Colours, widths, kinds and
// rotation come from the shared Pen, which SVGWriteCurve and SVGWriteArc also change.
// SVGDefinitionCounter rises with each definition and supplies the gradient ids, so it must not
// drop back while a document is being written.
uint32_t SVGDefinitionCounter = 0;
// While set, AppendColorAttribute writes black as currentColor, so black parts take the colour of
// the surrounding page. It affects strokes, fills, text and gradient stops alike, but not the
// colour suffix in pattern ids.
bool SVGBlackIsCurrentColor = false;

namespace {

constexpr size_t kNameLimit = 31;                   // attribute names and short pieces
constexpr size_t kValueLimit = 255;                 // attribute values
// 101.6 units span the 72 points of an inch, so the value is about 0.353 units.
constexpr float kHairline = 0.25f * 101.6f / 72.0f; // a quarter point in document units

// The longest prefix of at most `limit` bytes that does not end inside a UTF-8 sequence.
std::string_view CutUTF8(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text;
    // text[n] is the first byte that would be dropped. If it is a continuation byte, the cut falls
    // inside a character, and stepping back to the lead byte drops that character whole. With
    // limit 31 and a three-byte character starting at byte 30, the result is 30 bytes long.
    size_t n = limit;
    while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

// Length of the well-formed UTF-8 sequence at p (at most `left` bytes), 0 when there is none.
size_t UTF8SequenceLength(const uint8_t* p, size_t left) {
    // Reads the first byte unconditionally, so the caller must have at least one byte left.
    uint8_t c = p[0];
    size_t n;
    uint32_t minimum;
    if (c < 0x80) return 1;
    // Lead bytes 0xC0 and 0xC1 could only begin overlong forms of ASCII and are refused here, as
    // are the stray continuation bytes 0x80 to 0xBF.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, minimum = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, minimum = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, minimum = 0x10000;
    else
        return 0;
    if (n > left) return 0;
    // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. For E2 82 AC the value starts at 2 and the loop builds it up to 0x20AC, which
    // is above the three-byte minimum 0x800, so 3 is returned.
    uint32_t value = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
        value = (value << 6) | (p[k] & 0x3F);
    }
    // Catches what the lead byte alone can't rule out: overlong three- and four-byte forms, values
    // beyond the Unicode range, and surrogate halves, none of which XML accepts.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return n;
}

// Text made safe for XML: entities for the special characters (quotes only where asked), no control characters
// XML cannot carry, U+FFFD for bytes that are not UTF-8.
void AppendXMLText(SVGBuffer& out, const uint8_t* p, size_t length) {
    // Each branch advances i itself, because a character may take one to four bytes. Both kinds of
    // quote are turned into entities in every case, so the output fits attribute values as well as
    // element text.
    for (size_t i = 0; i < length;) {
        uint8_t c = p[i];
        switch (c) {
        case '"':
            out += "&quot;";
            ++i;
            continue;
        case '&':
            out += "&amp;";
            ++i;
            continue;
        case '\'':
            out += "&apos;";
            ++i;
            continue;
        case '<':
            out += "&lt;";
            ++i;
            continue;
        case '>':
            out += "&gt;";
            ++i;
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
            // allows; the others vanish without a replacement.
            if (c == '\t' || c == '\n' || c == '\r') out += char(c);
            ++i;
            continue;
        }
        size_t n = UTF8SequenceLength(p + i, length - i);
        // Only one byte is skipped, so decoding picks up again at the very next byte. A three-byte
        // character cut off after two bytes therefore gives two replacement characters, and a good
        // character after a bad byte is kept.
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(reinterpret_cast<const char*>(p + i), n);
        i += n;
    }
}

// Callers pass the name with its equals sign, as in "x=", and this adds the opening quote. Each
// call needs a matching CloseQuoted once the value is written.
void AppendQuoted(SVGBuffer& out, std::string_view name) {
    out += CutUTF8(name, kNameLimit);
    out += '"';
}

void CloseQuoted(SVGBuffer& out) {
    // The trailing space separates this attribute from whatever follows, so attribute writers can
    // be called one after another with no separator of their own.
    out += "\" ";
}

void AppendColorAttribute(SVGBuffer& out, std::string_view name, uint32_t color) {
    // Only the low 24 bits decide what counts as black; the high byte holds transparency and is
    // written separately, by SVGWriteStroke, as stroke-opacity.
    if (SVGBlackIsCurrentColor && (color & 0xFFFFFFu) == 0) {
        SVGWriteAttribute(out, name, "currentColor");
        return;
    }
    SVGWriteAttribute(out, name, ShortStringView(SVGFormatColor(color)));
}

FloatPoint Add(FloatPoint a, FloatPoint b, float k = 1.0f) {
    return {a.x + k * b.x, a.y + k * b.y};
}

// The line kind without the flag that only says where a line's dash starts.
int32_t PenLineKind() {
    return int32_t(Pen.lineKind & ~kLineKindNoCentring);
}

// The dash pattern of a line kind at a width: built-in kinds, or a named dash style of the page.
void LineDashPattern(DashPattern& dash, float width, int32_t kind) {
    DashForLine(dash, width, kind);
}

void PenDash(DashPattern& dash) {
    int32_t kind = PenLineKind();
    // The reset comes before the early return, so kinds from 14 up to the named styles hand back a
    // fresh pattern and not what the caller's variable held before.
    dash = DashPattern{};
    if (kind >= 14 && kind < int32_t(kLineKindStyle)) return;
    LineDashPattern(dash, Pen.lineWidth, kind);
}

} // namespace

// ---- Formats

void SVGAppendNumber(SVGBuffer& out, float value) {
    float scaled = std::fabs(value) * 10000.0f; // single precision, as the page's numbers are kept
    // Infinity and NaN have no spelling in SVG numbers, so they become 0. The test is on the
    // scaled value, so a finite input whose product overflows is caught too.
    if (!std::isfinite(scaled)) {
        out += '0';
        return;
    }
    // Halves go to the even neighbour; magnitudes of 100000 and more simply get more integer places.
    int64_t n = int64_t(std::nearbyint(scaled));
    // Anything that rounds to less than 0.001 is written as plain 0, which also keeps "-0" out of
    // the file: 0.0009 scales to 9 and gives "0", while 0.001 scales to 10 and gives "0.001".
    if (n <= 9) {
        out += '0';
        return;
    }
    // The digits by to_chars and by hand: no format string to read, no locale to consult.
    char text[32];
    char* end = text;
    if (value < 0) *end++ = '-';
    // Splits the scaled integer into its two parts. For 12.0305 n is 120305, whole is 12 and
    // fraction is 305.
    int64_t whole = n / 10000, fraction = n % 10000;
    end = std::to_chars(end, text + sizeof text, whole).ptr;
    if (fraction != 0) {
        // All four places are filled, so leading zeros of the fraction survive: 305 becomes 0, 3,
        // 0, 5 and the text ends in ".0305".
        char digits[4] = {char('0' + fraction / 1000), char('0' + fraction / 100 % 10), char('0' + fraction / 10 % 10),
                          char('0' + fraction % 10)};
        size_t keep = 4;
        // Drops trailing zeros, so 5000 leaves just "5". The loop needs no lower bound because a
        // non-zero fraction has at least one digit that stops it.
        while (digits[keep - 1] == '0')
            --keep;
        *end++ = '.';
        std::memcpy(end, digits, keep);
        end += keep;
    }
    // to_chars writes no terminating zero, so the length is taken from the end pointer.
    out.append(text, size_t(end - text));
}

ShortString SVGFormatNumber(float value) {
    SVGBuffer text;
    SVGAppendNumber(text, value);
    return ShortStringFrom(text);
}

ShortString SVGFormatColor(uint32_t color) {
    // Room for the hash sign, six digits and the terminator, exactly. The mask keeps the number
    // from growing past six digits when the high byte is set.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", color & 0xFFFFFFu);
    return ShortStringFrom(text);
}

ShortString SVGFormatOpacity(uint32_t color) {
    // The high byte counts transparency, not opacity: 0 gives "1" and 255 gives "0". A high byte
    // of 0x80 gives 1 - 128/255, written as "0.498".
    return SVGFormatNumber(1.0f - float(color >> 24) / 255.0f);
}

ShortString SVGFormatColorSuffix(uint32_t color) {
    // Black adds nothing to a pattern id and other colours add a suffix such as "_ff0000", so the
    // same pattern in two colours gets two different ids.
    if ((color & 0xFFFFFFu) == 0) return {};
    char text[8];
    std::snprintf(text, sizeof text, "_%06x", color & 0xFFFFFFu);
    return ShortStringFrom(text);
}

// ---- Attributes, lines, text

void SVGWriteAttribute(SVGBuffer& out, std::string_view name, std::string_view value) {
    // The value goes out unescaped, so it must hold no quotes, ampersands or angle brackets. Free
    // text such as font names belongs in SVGWriteAttributeEscaped. Values over 255 bytes are cut,
    // which is why long path and point lists are written straight to the buffer instead.
    AppendQuoted(out, name);
    out += CutUTF8(value, kValueLimit);
    CloseQuoted(out);
}

void SVGWriteAttributeEscaped(SVGBuffer& out, std::string_view name, std::string_view value) {
    AppendQuoted(out, name);
    // The cut comes before the escaping, so an entity is never split. The limit therefore applies
    // to the source text, and the written value can be longer than 255 bytes.
    std::string_view cut = CutUTF8(value, kValueLimit);
    AppendXMLText(out, reinterpret_cast<const uint8_t*>(cut.data()), cut.size());
    CloseQuoted(out);
}

void SVGWriteAttributeNumber(SVGBuffer& out, std::string_view name, float value) {
    AppendQuoted(out, name);
    SVGAppendNumber(out, value);
    CloseQuoted(out);
}

void SVGWriteAttribute2(SVGBuffer& out, std::string_view name, float a, float b) {
    AppendQuoted(out, name);
    SVGAppendNumber(out, a);
    out += ' ';
    SVGAppendNumber(out, b);
    CloseQuoted(out);
}

void SVGWriteAttribute4(SVGBuffer& out, std::string_view name, float a, float b, float c, float d) {
    AppendQuoted(out, name);
    SVGAppendNumber(out, a);
    out += ' ';
    SVGAppendNumber(out, b);
    out += ' ';
    SVGAppendNumber(out, c);
    out += ' ';
    SVGAppendNumber(out, d);
    CloseQuoted(out);
}

void SVGAppendLine(SVGBuffer& out, std::string_view text) {
    // The newline counts towards the 31 bytes: a piece of 30 bytes gets one, while a piece of 31
    // or more is cut to 31 and gets none. The cut goes by bytes, so this is meant for short ASCII
    // markup.
    out += text.substr(0, kNameLimit);
    if (text.size() < kNameLimit) out += '\n';
}

void SVGWriteComment(SVGBuffer& out, std::string_view text) {
    // "--" may not stand inside a comment.
    std::string body(CutUTF8(text, kValueLimit - 9));
    // Breaks each pair by turning its second dash into a space, then searches again from the
    // start, because the next dash may form a new pair. "a---b" becomes "a- -b" in one pass. Each
    // pass removes a dash, so the loop ends.
    for (size_t at; (at = body.find("--")) != std::string::npos;)
        body[at + 1] = ' ';
    if (!body.empty() && body.back() == '-') body.back() = ' ';
    out += "<!-- ";
    AppendXMLText(out, reinterpret_cast<const uint8_t*>(body.data()), body.size());
    out += " -->\n";
}

void SVGWriteEscaped(SVGBuffer& out, const void* bytes, int32_t length) {
    // A null pointer or a length of zero or less writes nothing. Unlike the attribute writers,
    // this sets no upper limit on the text.
    if (!bytes || length <= 0) return;
    AppendXMLText(out, static_cast<const uint8_t*>(bytes), size_t(length));
}

// ---- Path data

void SVGPathMoveTo(SVGBuffer& out, float x, float y) {
    // The only path command written without a leading space, since it normally opens the path
    // data. AppendSegments also uses it mid-path, where the letter itself ends the number before
    // it.
    out += 'M';
    SVGAppendNumber(out, x);
    out += ',';
    SVGAppendNumber(out, y);
}

void SVGPathLineTo(SVGBuffer& out, float x, float y) {
    out += " L";
    SVGAppendNumber(out, x);
    out += ',';
    SVGAppendNumber(out, y);
}

void SVGPathQuadTo(SVGBuffer& out, float x1, float y1, float x2, float y2) {
    out += " Q";
    SVGAppendNumber(out, x1);
    out += ',';
    SVGAppendNumber(out, y1);
    out += ' ';
    SVGAppendNumber(out, x2);
    out += ',';
    SVGAppendNumber(out, y2);
}

void SVGPathCubicTo(SVGBuffer& out, float x1, float y1, float x2, float y2, float x3, float y3) {
    out += " C";
    SVGAppendNumber(out, x1);
    out += ',';
    SVGAppendNumber(out, y1);
    out += ' ';
    SVGAppendNumber(out, x2);
    out += ',';
    SVGAppendNumber(out, y2);
    out += ' ';
    SVGAppendNumber(out, x3);
    out += ',';
    SVGAppendNumber(out, y3);
}

void SVGPathArcTo(SVGBuffer& out, float rx, float ry, float rotation, char large, char sweep, float x, float y) {
    out += " A";
    SVGAppendNumber(out, rx);
    out += ',';
    SVGAppendNumber(out, ry);
    out += ' ';
    SVGAppendNumber(out, rotation);
    out += ' ';
    // Both flags are characters, not numbers: pass '0' or '1', because they go into the path data
    // as they are.
    out += large;
    out += ',';
    out += sweep;
    out += ' ';
    SVGAppendNumber(out, x);
    out += ',';
    SVGAppendNumber(out, y);
}

// ---- Own attributes and transforms

void SVGWriteType(SVGBuffer& out, uint32_t code) {
    // Zero stands for no tag and leaves the attribute out. Otherwise the bytes are read from the
    // highest down, so 0x41424344 is written as type="ABCD".
    if (code == 0) return;
    char four[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    // A tag byte that XML could not carry is written as "_"; the program's tags are plain letters.
    for (char& c : four)
        if (uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F || c == '"' || c == '&' || c == '<' || c == '>') c = '_';
    SVGWriteAttribute(out, "type=", std::string_view(four, 4));
}

void SVGWriteKind(SVGBuffer& out, std::string_view text) {
    if (text.empty()) return;
    // The whole piece stays within 31 bytes, its closing quote included.
    SVGWriteAttributeEscaped(out, "kind=", CutUTF8(text, kNameLimit - 8));
}

void SVGWriteUnit(SVGBuffer& out, int32_t unit) {
    static constexpr const char* kNames[] = {"pt", "mm", "cm", "dm", "m"};
    // Unit 0 and numbers outside the table fall back to points, so the index stays within the five
    // names.
    SVGWriteAttribute(out, "unit=", unit >= 1 && unit <= 4 ? kNames[unit] : "pt");
}

void SVGWriteRotation(SVGBuffer& out, FloatPoint& point, float angle) {
    // With no rotation nothing is written and the point keeps its place, so callers can use the
    // point afterwards in both cases.
    if (angle == 0) return;
    AppendQuoted(out, "transform=");
    // SVG applies the list from right to left: the shape is turned about the origin and then moved
    // to the point. The point thus becomes the pivot of the rotation.
    out += "translate(";
    SVGAppendNumber(out, point.x);
    out += ' ';
    SVGAppendNumber(out, point.y);
    out += ") rotate(";
    SVGAppendNumber(out, angle);
    out += ')';
    CloseQuoted(out);
    // The translation now carries the position, so the caller must write its coordinates from this
    // point after the call. Using the old values would move the shape twice.
    point = {0, 0};
}

void SVGWriteScale(SVGBuffer& out, float scale) {
    if (scale == 0) return;
    AppendQuoted(out, "transform=");
    out += "scale(";
    SVGAppendNumber(out, scale);
    out += ')';
    CloseQuoted(out);
}

void SVGWriteRotationScale(SVGBuffer& out, FloatPoint& point, float angle, float scale) {
    if (angle == 0 && scale == 0) return;
    AppendQuoted(out, "transform=");
    out += "translate(";
    SVGAppendNumber(out, point.x);
    out += ' ';
    SVGAppendNumber(out, point.y);
    out += ") rotate(";
    SVGAppendNumber(out, angle);
    // Listed last and so applied first: the content is scaled about its own origin, then turned,
    // then moved to the point. As in SVGWriteRotation, the point is zeroed afterwards.
    out += ") scale(";
    SVGAppendNumber(out, scale);
    out += ')';
    CloseQuoted(out);
    point = {0, 0};
}

// ---- Stroke, dashes, arrowheads

int32_t SVGWriteStroke(SVGBuffer& out) {
    // A zero width means no outline, not a hairline. The line kind is still returned, so a caller
    // that tests it may add a dash offset, which has no effect without a stroke.
    if (Pen.lineWidth == 0) {
        SVGWriteAttribute(out, "stroke=", "none");
        return PenLineKind();
    }
    int32_t kind = PenLineKind();
    // The wire bit counts only below the named styles, so a style number that happens to contain
    // it is not taken for a wire. For a wire coloured 0x12AB34 the stroke keeps the upper half of
    // each channel and shows 0x10A030.
    bool wire = (kind & kLineKindWire) && kind < int32_t(kLineKindStyle);
    // A wire's colour word holds two colours by nibbles: viewers are shown its first colour, and the program's own
    // attribute keeps both and the wire's dash kind for the way back.
    AppendColorAttribute(out,
                         "stroke=", wire ? (Pen.lineColor & 0xFF000000u) | (Pen.lineColor & 0xF0F0F0) : Pen.lineColor);
    if (Pen.lineColor >> 24)
        SVGWriteAttribute(out, "stroke-opacity=", ShortStringView(SVGFormatOpacity(Pen.lineColor)));
    // The page's output draws every line at least a hairline of a quarter point wide; thinner widths (table row
    // lines) are written as that hairline so that viewers show them as the printed page does.
    SVGWriteAttributeNumber(out, "stroke-width=", std::max(Pen.lineWidth, kHairline));
    // The dash lengths are worked out from Pen.lineWidth itself, not from the width raised to the
    // hairline just above.
    SVGWriteDashArray(out);
    if (wire) {
        // Holds all six colour digits and the low five bits of the kind, for example "12AB34 3".
        // That is at most nine characters and the terminator.
        char conductor[16];
        std::snprintf(conductor, sizeof conductor, "%06X %d", unsigned(Pen.lineColor & 0xFFFFFF), kind & 31);
        SVGWriteAttribute(out, "conductor=", conductor);
    }
    return kind;
}

void SVGWriteDashArray(SVGBuffer& out) {
    if (PenLineKind() == 0) return;
    DashPattern dash;
    PenDash(dash);
    // A pattern needs at least a dash and a gap; with fewer lengths the attribute is left out and
    // the line is solid.
    if (dash.count < 2) return;
    AppendQuoted(out, "stroke-dasharray=");
    for (int32_t i = 0; i < std::min(dash.count, 10); ++i) {
        if (i) out += ',';
        SVGAppendNumber(out, dash.lengths[i]);
    }
    CloseQuoted(out);
}

void SVGWriteDashOffset(SVGBuffer& out, float length) {
    // Shifts the pattern so that a line begins and ends with equal pieces of dash. With dash 4,
    // gap 2 and length 30, m is fmod(26, 6) = 2 and the offset (6 - 2) / 2 = 2: the line starts
    // with the last 2 units of a dash and ends after the first 2 of another.
    DashPattern dash;
    PenDash(dash);
    float offset = 0;
    if (dash.count >= 1 && dash.period > 0) {
        float m = std::fmod(length - dash.lengths[0], dash.period);
        // A remainder of 0 means the line already ends on a full dash. A negative one means the
        // line is shorter than the first dash, and then the offset stays 0 as well.
        if (m > 0) offset = (dash.period - m) / 2;
    }
    SVGWriteAttributeNumber(out, "stroke-dashoffset=", offset);
}

namespace {

void WriteHeadPath(SVGBuffer& out, std::initializer_list<FloatPoint> points, bool closed) {
    // Leaves the element open after the path data, so the caller still has to add its fill or
    // stroke and the closing "/>". Points are joined in the order given.
    out += "<path d=\"";
    bool first = true;
    for (FloatPoint p : points) {
        if (first)
            SVGPathMoveTo(out, p.x, p.y);
        else
            SVGPathLineTo(out, p.x, p.y);
        first = false;
    }
    if (closed) out += " z";
    out += "\" ";
}

void WriteHeadStroke(SVGBuffer& out) {
    // Heads are stroked with the pen's colour and its plain width: no dashes, and no raising to
    // the hairline as in SVGWriteStroke.
    AppendColorAttribute(out, "stroke=", Pen.lineColor);
    SVGWriteAttributeNumber(out, "stroke-width=", Pen.lineWidth);
}

} // namespace

float SVGWriteArrowhead(SVGBuffer& out, FloatPoint& end, float ux, float uy, uint32_t code) {
    // The code packs four fields: bits 0 to 3 the half width w, bits 4 to 7 the length L as a
    // multiple of w, bits 8 to 11 the kind, and bit 15 the reversal.
    float w = float(code & 15), L = float((code >> 4) & 15);
    uint32_t kind = (code >> 8) & 15;
    bool reversed = code & 0x8000;
    FloatPoint P = end;
    float a = w * ux, b = w * uy;
    // n lies across the line and s along it, both w times the direction given; A runs along the
    // line for the full length of the head. The direction leads from the tip P into the line.
    FloatPoint n{b, -a}, s{a, b};
    FloatPoint A{L * w * ux, L * w * uy};
    // Only A is turned round, so the reversal has no effect on kinds 3, 4 and 5, which don't use
    // it.
    if (reversed) A = {-A.x, -A.y};
    FloatPoint minusN{-n.x, -n.y};
    switch (kind) {
    case 0:
        // A filled triangle. Code 0x0023 with direction (1, 0) and P at (10, 10) gives w = 3 and A
        // = (6, 0), so the corners are (10, 10), (16, 7) and (16, 13). The end moves to (16, 10),
        // so that the line can stop at the base and not show through the tip.
        WriteHeadPath(out, {P, Add(Add(P, A), n), Add(Add(P, A), minusN)}, true);
        AppendColorAttribute(out, "fill=", Pen.lineColor);
        SVGAppendLine(out, "/>");
        // A reversed head lies on the far side of P, and the end moves past its base by half its
        // length again. With code 0x8023 in the example above, A is (-6, 0) and the end becomes
        // (1, 10).
        end = reversed ? Add(P, A, 1.5f) : Add(P, A);
        return reversed ? -2.5f : 1.0f;
    case 1:
        // As kind 0, but the base is notched: its middle point sits at three quarters of the
        // length, and the line's end moves there to meet it.
        WriteHeadPath(out, {P, Add(Add(P, A), n), Add(P, A, 0.75f), Add(Add(P, A), minusN)}, true);
        AppendColorAttribute(out, "fill=", Pen.lineColor);
        SVGAppendLine(out, "/>");
        end = reversed ? Add(P, A, 1.5f) : Add(P, A, 0.75f);
        return reversed ? -2.5f : 0.75f;
    case 2:
        // An open V with its point at P. The line has to reach the tip here, so the end stays put
        // unless the head is reversed.
        WriteHeadPath(out, {Add(Add(P, A), n), P, Add(Add(P, A), minusN)}, false);
        SVGWriteAttribute(out, "fill=", "none");
        WriteHeadStroke(out);
        SVGAppendLine(out, "/>");
        end = reversed ? Add(P, A, 1.5f) : P;
        return reversed ? -2.5f : 0.0f;
    case 3:
        WriteHeadPath(out, {Add(Add(P, s), n), Add(Add(P, s, -1), minusN)}, false);
        WriteHeadStroke(out);
        SVGAppendLine(out, "/>");
        end = Add(P, s, -1);
        return -1.0f;
    case 4:
        WriteHeadPath(out, {Add(P, n), Add(P, minusN)}, false);
        WriteHeadStroke(out);
        SVGAppendLine(out, "/>");
        return 0.0f;
    case 5:
        out += "<circle ";
        SVGWriteAttributeNumber(out, "cx=", P.x);
        SVGWriteAttributeNumber(out, "cy=", P.y);
        // The one head whose size follows the pen: the radius is w times the line width, and L is
        // ignored.
        SVGWriteAttributeNumber(out, "r=", w * Pen.lineWidth);
        AppendColorAttribute(out, "fill=", Pen.lineColor);
        SVGWriteAttribute(out, "stroke=", "none");
        SVGAppendLine(out, "/>");
        return 0.0f;
    case 13: {
        FloatPoint PA = Add(P, A);
        WriteHeadPath(
            out, {Add(P, s), Add(P, n), Add(Add(PA, s, -1), n), PA, Add(Add(PA, s, -1), minusN), Add(P, minusN)}, true);
        AppendColorAttribute(out, "fill=", Pen.lineColor);
        SVGAppendLine(out, "/>");
        end = reversed ? Add(P, A, 1.5f) : PA;
        return reversed ? -2.5f : 1.0f;
    }
    case 14:
        WriteHeadPath(out, {Add(P, n), Add(P, A), Add(P, minusN)}, false);
        SVGWriteAttribute(out, "fill=", "none");
        WriteHeadStroke(out);
        SVGAppendLine(out, "/>");
        end = reversed ? Add(P, A, 1.5f) : Add(P, A);
        return reversed ? -2.5f : 1.5f;
    default:
        // An unknown kind writes nothing and leaves the end where it was.
        return 0.0f;
    }
}

// ---- Hatch and pattern fills

namespace {

struct Segment {
    FloatPoint from, to;
};

void AppendSegments(SVGBuffer& out, std::initializer_list<Segment> segments) {
    for (const Segment& s : segments) {
        // Every segment starts with its own move, so separate lines share a single path element
        // without being joined.
        SVGPathMoveTo(out, s.from.x, s.from.y);
        SVGPathLineTo(out, s.to.x, s.to.y);
    }
}

// The tile size of a hatch by its base name.
void HatchTile(std::string_view base, float s, float& w, float& h) {
    // The tile has to hold a whole repeat of the lines, so that they meet across its edges. Simple
    // hatches repeat after one spacing; the listed ones need two or three in one or both
    // directions.
    w = h = s;
    if (base == "HBh")
        w = 2 * s;
    else if (base == "HBv")
        h = 2 * s;
    else if (base == "HBf" || base == "HBb")
        w = h = 3 * s;
    else if (base == "HSDf" || base == "HSDb" || base == "HLff" || base == "HLbb")
        w = h = 2 * s;
}

// The page-file name of a hatch fill with its spacing.
ShortString HatchStyleName(int32_t index, int32_t spacing) {
    return PatternGetSizedName(index, spacing);
}

} // namespace

ShortString SVGWriteHatchDef(SVGBuffer& out, int32_t index, int32_t spacing) {
    ShortString id = HatchStyleName(index, spacing);
    // The colour belongs in the id because the definition fixes the stroke colour: two fills with
    // the same hatch but different colours need two definitions.
    PStringAppend(id, SVGFormatColorSuffix(Pen.fillColor));
    // The base name is taken from the finished id, just as SVGWriteHatchPath does, so the tile
    // size and the lines drawn in it are chosen by the same name.
    ShortString base = NameGetPart(ShortStringView(id), 0);
    float w, h;
    HatchTile(ShortStringView(base), float(spacing), w, h);
    SVGWritePatternDef(out, 0.5f, w, h, ShortStringView(id));
    return id;
}

namespace {

// The pattern element's start up to the group that strokes the tile's lines in the fill colour.
void OpenPatternDef(SVGBuffer& out, float strokeWidth, float w, float h, std::string_view id) {
    // Patterns are identified by name, yet they count as definitions too, so the gradient ids that
    // follow skip a number.
    ++SVGDefinitionCounter;
    SVGAppendLine(out, "<defs>");
    SVGWriteComment(out, std::string("Pattern: ") + std::string(id));
    out += "<pattern ";
    SVGWriteAttributeEscaped(out, "id=", id);
    // Makes the tile size count in document units instead of fractions of the filled shape, so the
    // line spacing is the same for small and large shapes.
    SVGWriteAttribute(out, "patternUnits=", "userSpaceOnUse");
    SVGWriteAttribute(out, "x=", "0");
    SVGWriteAttribute(out, "y=", "0");
    SVGWriteAttributeNumber(out, "width=", w);
    SVGWriteAttributeNumber(out, "height=", h);
    SVGAppendLine(out, ">");
    // The group sets stroke and fill once, and the path written next inherits them.
    // ClosePatternDef must follow to close the group, the pattern and the definitions in that
    // order.
    out += "<g ";
    SVGWriteAttribute(out, "fill=", "none");
    AppendColorAttribute(out, "stroke=", Pen.fillColor);
    SVGWriteAttributeNumber(out, "stroke-width=", strokeWidth);
    SVGAppendLine(out, ">");
}

void ClosePatternDef(SVGBuffer& out) {
    SVGAppendLine(out, "</g>");
    SVGAppendLine(out, "</pattern>");
    SVGAppendLine(out, "</defs>");
}

// The lines of a classic pattern's cell, the same path the page strokes; the cell's diagonal for a kind the page
// has no cell for.
void WriteFixedHatchPath(SVGBuffer& out, int32_t kind) {
    HatchPathStep steps[kHatchPathStepsMost];
    int32_t n = FixedHatchCellPath(kind, steps);
    out += "<path d=\"";
    // With no steps the loop below does nothing, so exactly one of the two fills the path data.
    if (n == 0) {
        SVGPathMoveTo(out, 0, 0);
        SVGPathLineTo(out, kFixedHatchCell, kFixedHatchCell);
    }
    for (int32_t i = 0; i < n; ++i) {
        const float* p = steps[i].p;
        switch (steps[i].op) {
        case HatchPathStep::kMove:
            SVGPathMoveTo(out, p[0], p[1]);
            break;
        case HatchPathStep::kLine:
            SVGPathLineTo(out, p[0], p[1]);
            break;
        case HatchPathStep::kCurve:
            SVGPathCubicTo(out, p[0], p[1], p[2], p[3], p[4], p[5]);
            break;
        }
    }
    out += '"';
    SVGAppendLine(out, "/>");
}

} // namespace

// The page draws the classic patterns in their fixed cell whatever the fill spacing says (the number in the
// pattern's name neither), so the tile is that cell with the page's own lines.
ShortString SVGWriteFillPatternDef(SVGBuffer& out, int32_t kind) {
    ShortString id = PatternGetName(uint32_t(kind));
    PStringAppend(id, SVGFormatColorSuffix(Pen.fillColor));
    float width = kind == 31 || kind == 32 ? 1.0f : 0.5f;
    // The same colour rule as for hatches applies, but the tile is always kFixedHatchCell square,
    // so no spacing is needed here.
    OpenPatternDef(out, width, kFixedHatchCell, kFixedHatchCell, ShortStringView(id));
    WriteFixedHatchPath(out, kind);
    ClosePatternDef(out);
    return id;
}

void SVGWritePatternDef(SVGBuffer& out, float strokeWidth, float w, float h, std::string_view id) {
    OpenPatternDef(out, strokeWidth, w, h, id);
    SVGWriteHatchPath(out, w, h, id);
    ClosePatternDef(out);
}

void SVGWriteHatchPath(SVGBuffer& out, float w, float h, std::string_view id) {
    // The lines are chosen by the first part of the id alone; spacing and colour reach this method
    // only through w, h and the group around the path. A name not in the list gets a single
    // diagonal.
    ShortString baseName = NameGetPart(id, 0);
    std::string_view b = ShortStringView(baseName);
    out += "<path d=\"";
    const float w2 = 0.5f * w, h2 = 0.5f * h, w3 = w / 3, h3 = h / 3, w4 = w / 4, w8 = w / 8;
    if (b == "HLh") {
        // The line is set half a unit in from the edge because a pattern tile clips its content.
        // At the stroke width of 0.5 that SVGWriteHatchDef passes, it covers 0.25 to 0.75 and
        // keeps its full width.
        AppendSegments(out, {{{0, 0.5f}, {w, 0.5f}}});
    } else if (b == "HLv") {
        AppendSegments(out, {{{0.5f, 0}, {0.5f, h}}});
    } else if (b == "HLf") {
        // Two half diagonals that join up across the tile edges. With w = h = 8 they run from (4,
        // 0) to (0, 4) and from (8, 4) to (4, 8), so each one ends where the next tile's line
        // begins.
        AppendSegments(out, {{{w2, 0}, {0, h2}}, {{w, h2}, {w2, h}}});
    } else if (b == "HLb") {
        AppendSegments(out, {{{w2, 0}, {w, h2}}, {{0, h2}, {w2, h}}});
    } else if (b == "HLx") {
        AppendSegments(out, {{{0, 0}, {w, h}}, {{w, 0}, {0, h}}});
    } else if (b == "HLc" || b == "HBh" || b == "HBv") {
        // The three names draw the same corner of two lines. Only the tile from HatchTile tells
        // them apart: square for HLc, twice as wide for HBh and twice as high for HBv.
        AppendSegments(out, {{{0.5f, 0}, {0.5f, h}}, {{0, 0.5f}, {w, 0.5f}}});
    } else if (b == "HBf") {
        AppendSegments(out, {{{0, 0.5f}, {w, 0.5f}},
                             {{0, 0.5f + h3}, {w, 0.5f + h3}},
                             {{0, 0.5f + 2 * h3}, {w, 0.5f + 2 * h3}},
                             {{w2, 0}, {0, h2}},
                             {{w, 0}, {0, h}},
                             {{w, h2}, {w2, h}}});
    } else if (b == "HBb") {
        AppendSegments(out, {{{0, 0.5f}, {w, 0.5f}},
                             {{0, 0.5f + h3}, {w, 0.5f + h3}},
                             {{0, 0.5f + 2 * h3}, {w, 0.5f + 2 * h3}},
                             {{0, h2}, {w2, h}},
                             {{0, 0}, {w, h}},
                             {{w2, 0}, {w, h2}}});
    } else if (b == "HSf") {
        AppendSegments(out, {{{w, 0}, {w - 3 * h / 4, 3 * h / 4}}});
    } else if (b == "HSb") {
        AppendSegments(out, {{{0, 0}, {3 * h / 4, 3 * h / 4}}});
    } else if (b == "HSDf") {
        AppendSegments(out, {{{w2, 0}, {w8, 3 * w8}},
                             {{w, h2}, {5 * w8, 3 * w8 + h2}},
                             {{w, 0}, {7 * w8, w8}},
                             {{3 * w4, w4}, {5 * w8, 3 * w8}},
                             {{w2, w2}, {3 * w8, 5 * w8}},
                             {{w4, 3 * w4}, {w8, 7 * w8}}});
    } else if (b == "HSDb") {
        AppendSegments(out, {{{0, h2}, {3 * w8, 3 * w8 + h2}},
                             {{w2, 0}, {7 * w8, 3 * w8}},
                             {{0, 0}, {w8, w8}},
                             {{w4, w4}, {3 * w8, 3 * w8}},
                             {{w2, w2}, {5 * w8, 5 * w8}},
                             {{3 * w4, 3 * w4}, {7 * w8, 7 * w8}}});
    } else if (b == "HLff") {
        // Diagonals in pairs. In a square tile they cross the top line, extended, at 2/3, 1 and
        // 5/3 of the width, so gaps of one third and two thirds alternate, and the outer two join
        // up across the tile edges.
        AppendSegments(out, {{{2 * w3, 0}, {0, 2 * h3}}, {{w, 0}, {0, h}}, {{w, 2 * h3}, {2 * w3, h}}});
    } else if (b == "HLbb") {
        AppendSegments(out, {{{0, 2 * h3}, {w3, h}}, {{0, 0}, {w, h}}, {{w3, 0}, {w, 2 * h3}}});
    } else {
        AppendSegments(out, {{{0, 0}, {w, h}}});
    }
    out += '"';
    SVGAppendLine(out, "/>");
}

// ---- Gradients and fill attributes

namespace {

void WriteStop(SVGBuffer& out, float offset, uint32_t color) {
    out += "<stop ";
    SVGWriteAttributeNumber(out, "offset=", offset);
    AppendColorAttribute(out, "stop-color=", color);
    SVGAppendLine(out, "/>");
}

ShortString NextDefinitionId() {
    // Counts before use, so starting from 0 the first id is "1". Gradients get a new definition
    // and id each time, even when the colours repeat.
    ++SVGDefinitionCounter;
    return ShortStringFrom(std::to_string(SVGDefinitionCounter));
}

} // namespace

ShortString SVGWriteLinearGradientDef(SVGBuffer& out, int32_t code) {
    ShortString id = NextDefinitionId();
    uint32_t start = GradientStartColor(Pen.fillColor), end = GradientEndColor(Pen.fillColor);
    // The low three bits of the code choose the direction, and the high four place the second
    // colour. Code 0x24 runs from top to bottom with m = 2, so the end colour sits at 0.75.
    int32_t m = (code >> 4) & 15;
    float middle = 1.0f - float(m) / 8.0f;
    SVGAppendLine(out, "<defs>");
    out += "<linearGradient ";
    SVGWriteAttribute(out, "id=", ShortStringView(id));
    // Directions: the even ones as the page file's gradients name them; the odd ones lie between their neighbours.
    static constexpr const char* kDirections[8][4] = {
        {"0", "0", "1", "0"}, {"0", "0", "1", "0.5"}, {"0", "1", "1", "0"}, {"0", "0", "0.5", "1"},
        {"0", "0", "0", "1"}, {"0.5", "0", "0", "1"}, {"1", "0", "0", "1"}, {"0", "0.5", "1", "0"},
    };
    const char* const* d = kDirections[code & 7];
    SVGWriteAttribute(out, "x1=", d[0]);
    SVGWriteAttribute(out, "y1=", d[1]);
    SVGWriteAttribute(out, "x2=", d[2]);
    SVGWriteAttribute(out, "y2=", d[3]);
    SVGAppendLine(out, ">");
    WriteStop(out, 0, start);
    // Without a middle the colour runs once from start to end. With one it reaches the end colour
    // there and returns to the start colour at the far side.
    if (m == 0) {
        WriteStop(out, 1, end);
    } else {
        WriteStop(out, middle, end);
        WriteStop(out, 1, start);
    }
    SVGAppendLine(out, "</linearGradient>");
    SVGAppendLine(out, "</defs>");
    return id;
}

ShortString SVGWriteRadialGradientDef(SVGBuffer& out, int32_t code) {
    ShortString id = NextDefinitionId();
    uint32_t start = GradientStartColor(Pen.fillColor), end = GradientEndColor(Pen.fillColor);
    // Each half of the code moves the centre in eighths, back from the right and bottom edges:
    // 0x44 gives (0.5, 0.5), the middle of the shape's bounding box, and 0x00 gives the bottom
    // right corner.
    float cx = float(1.0 - double((code >> 4) & 15) / 8.0), cy = float(1.0 - double(code & 15) / 8.0);
    SVGAppendLine(out, "<defs>");
    out += "<radialGradient ";
    SVGWriteAttribute(out, "id=", ShortStringView(id));
    SVGWriteAttributeNumber(out, "cx=", cx);
    SVGWriteAttributeNumber(out, "cy=", cy);
    SVGWriteAttribute(out, "r=", "0.5");
    SVGAppendLine(out, ">");
    // The colours are the other way round from the linear gradient: the end colour is at the
    // centre and the start colour at the rim.
    WriteStop(out, 0, end);
    WriteStop(out, 1, start);
    SVGAppendLine(out, "</radialGradient>");
    SVGAppendLine(out, "</defs>");
    return id;
}

ShortString SVGWriteFillDef(SVGBuffer& out) {
    // Call this before opening the shape's element, because the definition is an element of its
    // own and can't stand inside another's tag. Plain kinds 1 to 8 and no fill need no definition
    // and give an empty id.
    uint16_t k = Pen.fillKind;
    if (k == 0) return {};
    if (k >= 0x2000 && k <= 0x2FFF) {
        if ((k & 0xFF00) == 0x2800) return SVGWriteRadialGradientDef(out, k & 0xFF);
        if ((k & 0xFF00) == 0x2000) return SVGWriteLinearGradientDef(out, k & 0xFF);
        return {};
    }
    // The low byte is the hatch index, and the spacing comes from the pen. Kinds 9 to 4095 below
    // take the classic patterns by their low byte in the same way.
    if (k >= 0x1000 && k <= 0x1FFF) return SVGWriteHatchDef(out, k & 0xFF, int16_t(Pen.fillWide));
    if (k >= 9 && k <= 4095) return SVGWriteFillPatternDef(out, k & 0xFF);
    return {};
}

void SVGWriteFill(SVGBuffer& out, std::string_view id) {
    // The ranges here must agree with those in SVGWriteFillDef, whose returned id is expected for
    // hatch, gradient and pattern kinds. The other kinds ignore the id.
    uint16_t k = Pen.fillKind;
    if (k == 0) {
        SVGWriteAttribute(out, "fill=", "none");
    } else if ((k & 0xF000) == 0x1000 || (k & 0xF000) == 0x2000 || (k >= 9 && k <= 4095)) {
        AppendQuoted(out, "fill=");
        out += "url(#";
        // Escaped in the same way as the id attribute of the pattern, so that both spell the same
        // name and the reference is found.
        AppendXMLText(out, reinterpret_cast<const uint8_t*>(id.data()), id.size());
        out += ')';
        CloseQuoted(out);
    } else if (k >= 0x3000) {
        // no fill attribute
    } else if (k <= 7) {
        AppendColorAttribute(out, "fill=", Pen.fillColor);
        // Kind 1 is the solid colour and needs no opacity; kinds 2 to 7 are tints of it. Kind 4,
        // for instance, writes the fill colour with fill-opacity 0.5.
        static constexpr const char* kOpacity[8] = {"", "", "0.87", "0.75", "0.5", "0.25", "0.13", "0.06"};
        if (k >= 2) SVGWriteAttribute(out, "fill-opacity=", kOpacity[k]);
    } else if (k == 8) {
        SVGWriteAttribute(out, "fill=", "#ffffff");
    }
}

// ---- Text attributes

ShortString SVGFontFamily(int32_t fontNumber) {
    ShortString name;
    // A font number without a name still needs a family, so Helvetica stands in for it.
    if (FontGetName(name, fontNumber, 0) <= 0 || name.length == 0) return ShortStringFrom("Helvetica");
    return name;
}

void SVGWriteFont(SVGBuffer& out) {
    // The family attribute escaped once per font name: a page's texts use a few fonts over and over.
    struct Family {
        ShortString name;
        SVGBuffer attribute;
    };
    static std::vector<Family> families;
    ShortString name = SVGFontFamily(Pen.font);
    std::string_view view = ShortStringView(name);
    auto found = std::find_if(families.begin(), families.end(),
                              [&](const Family& f) { return ShortStringView(f.name) == view; });
    if (found == families.end()) {
        // Bounds the cache: at 64 names it is emptied and fills again with the fonts now in use.
        if (families.size() >= 64) families.clear();
        Family f{name, {}};
        SVGWriteAttributeEscaped(f.attribute, "font-family=", view);
        families.push_back(std::move(f));
        // Adding to the vector may move its contents, so the iterator is taken afresh before it is
        // used below.
        found = families.end() - 1;
    }
    out += found->attribute;
    SVGWriteAttributeNumber(out, "font-size=", Pen.textSize);
    if (Pen.face & kFaceBold) SVGWriteAttribute(out, "font-weight=", "bold");
    if (Pen.face & kFaceItalic) SVGWriteAttribute(out, "font-style=", "italic");
    // SVG paints glyphs with the fill attribute, so the text colour goes there. An element that
    // calls this must not call SVGWriteFill too, or it would carry the attribute twice.
    AppendColorAttribute(out, "fill=", Pen.textColor);
}

void SVGWriteTextAlign(SVGBuffer& out) {
    int16_t j = int16_t(Pen.justification);
    // Other values write nothing, which leaves the text at its start edge.
    if (j == 1) SVGWriteAttribute(out, "text-align=", "center");
    if (j == 2) SVGWriteAttribute(out, "text-align=", "end");
}

void SVGWriteLineIncrement(SVGBuffer& out) {
    // 256 is the normal spacing and needs no attribute. For other values the sign is dropped, so
    // -384 and 384 give the same increment.
    if (Pen.lineSpacing == 256) return;
    float spacing = std::fabs(float(int16_t(Pen.lineSpacing)));
    SVGWriteAttributeNumber(out, "line-increment=", TextScale256(Pen.textSize, spacing));
}

float SVGTextAlignOffset(float boxWidth, const void* text, int32_t length) {
    int16_t j = int16_t(Pen.justification);
    if (j < 1) return 0;
    // The free space in the box, measured with the pen's size, font and face. With a box of 100
    // and text 60 wide, centred text starts 20 in and end-aligned text 40 in. Text wider than the
    // box gives a negative offset.
    float d = boxWidth - TextMeasureBytes(text, length, Pen.textSize, Pen.font, Pen.face, kTextEncodingUTF8);
    return j == 1 ? d / 2 : d;
}

// ---- Shapes

namespace {

void WriteDashOffsetIf(SVGBuffer& out, int32_t kind, float length) {
    if (kind != 0) SVGWriteDashOffset(out, length);
}

void WritePointsAttribute(SVGBuffer& out, const FloatPoint* points, int32_t n) {
    // Written straight to the buffer because the list may be far longer than the 255 bytes
    // SVGWriteAttribute allows.
    out += "points=\"";
    for (int32_t i = 0; i < n; ++i) {
        if (i) out += ' ';
        SVGAppendNumber(out, points[i].x);
        out += ',';
        SVGAppendNumber(out, points[i].y);
    }
    out += "\" ";
}

} // namespace

void SVGWritePoint(SVGBuffer& out, float x, float y) {
    out += "<circle ";
    SVGWriteAttributeNumber(out, "cx=", x);
    SVGWriteAttributeNumber(out, "cy=", y);
    // The dot's diameter is four times the line width, and it is filled with the line colour, not
    // the fill colour.
    SVGWriteAttributeNumber(out, "r=", 2 * Pen.lineWidth);
    AppendColorAttribute(out, "fill=", Pen.lineColor);
    SVGWriteAttribute(out, "stroke=", "none");
    SVGAppendLine(out, "/>");
}

void SVGWriteLine(SVGBuffer& out, float x1, float y1, float x2, float y2) {
    out += "<line ";
    SVGWriteAttributeNumber(out, "x1=", x1);
    SVGWriteAttributeNumber(out, "y1=", y1);
    SVGWriteAttributeNumber(out, "x2=", x2);
    SVGWriteAttributeNumber(out, "y2=", y2);
    int32_t kind = SVGWriteStroke(out);
    // The dash offset needs the length of the line, so it can only be written where that is known.
    // A kind of 0 has no dashes and skips it.
    WriteDashOffsetIf(out, kind, float(GeoHypot(x2 - x1, y2 - y1)));
    SVGAppendLine(out, "/>");
}

void SVGWriteCurve(SVGBuffer& out, float x1, float y1, float x2, float y2, float x3, float y3) {
    // This changes the pen itself: the fill kind stays 0 after the call, so a caller that needs it
    // for the next shape must set it again.
    Pen.fillKind = 0;
    out += "<path d=\"";
    SVGPathMoveTo(out, x1, y1);
    SVGPathQuadTo(out, x2, y2, x3, y3);
    out += "\" ";
    SVGWriteFill(out, {});
    int32_t kind = SVGWriteStroke(out);
    if (kind != 0) {
        // The curve's length is measured along its points in the shared gPointBuffer, so the call
        // replaces whatever that buffer held.
        PolyBufSetCurve({x1, y1}, {x2, y2}, {x3, y3});
        SVGWriteDashOffset(out, PolylineLength(gPointBuffer.points, gPointBuffer.count));
    }
    SVGAppendLine(out, "/>");
}

void SVGWriteRect(SVGBuffer& out, float x, float y, float w, float h) {
    FloatRect r{x, y, w, h};
    RectNormalizeRotated(r, 0);
    ShortString id = SVGWriteFillDef(out);
    out += "<rect ";
    FloatPoint at{r.x, r.y};
    // Has to come before x and y, because a rotation moves the corner into the transform and
    // zeroes it.
    SVGWriteRotation(out, at, Pen.rotation);
    SVGWriteAttributeNumber(out, "x=", at.x);
    SVGWriteAttributeNumber(out, "y=", at.y);
    SVGWriteAttributeNumber(out, "width=", r.w);
    SVGWriteAttributeNumber(out, "height=", r.h);
    SVGWriteFill(out, ShortStringView(id));
    int32_t kind = SVGWriteStroke(out);
    // Fitted to the width, since an SVG rectangle's outline starts at the top left corner and runs
    // along the top edge first. The dashes are thus even at both ends of that edge.
    WriteDashOffsetIf(out, kind, r.w);
    SVGAppendLine(out, "/>");
}

void SVGWriteRoundRect(SVGBuffer& out, float x, float y, float w, float h, float radius) {
    FloatRect r{x, y, w, h};
    RectNormalizeRotated(r, 0);
    ShortString id = SVGWriteFillDef(out);
    out += "<rect ";
    FloatPoint at{r.x, r.y};
    SVGWriteRotation(out, at, Pen.rotation);
    SVGWriteAttributeNumber(out, "x=", at.x);
    SVGWriteAttributeNumber(out, "y=", at.y);
    SVGWriteAttributeNumber(out, "width=", r.w);
    SVGWriteAttributeNumber(out, "height=", r.h);
    SVGWriteAttributeNumber(out, "rx=", radius);
    SVGWriteAttributeNumber(out, "ry=", radius);
    SVGWriteFill(out, ShortStringView(id));
    // The returned line kind is not used: no dash offset is written for rounded corners, so dashes
    // start at the beginning of the outline.
    SVGWriteStroke(out);
    SVGAppendLine(out, "/>");
}

void SVGWriteCircle(SVGBuffer& out, float x, float y, float w, float h) {
    ShortString id = SVGWriteFillDef(out);
    out += "<circle ";
    FloatPoint at{x, y};
    SVGWriteRotation(out, at, Pen.rotation);
    // SVG wants a centre where the pen's shapes have a corner. A box at (10, 20) of 8 by 8 gives
    // centre (14, 24) and radius 4; when rotated the corner is (0, 0) and the centre (4, 4).
    SVGWriteAttributeNumber(out, "cx=", at.x + w / 2);
    SVGWriteAttributeNumber(out, "cy=", at.y + h / 2);
    // The width alone sets the radius, and its sign is dropped because SVG allows no negative
    // radius. The height only helps to place the centre.
    SVGWriteAttributeNumber(out, "r=", std::fabs(w / 2));
    SVGWriteFill(out, ShortStringView(id));
    SVGWriteStroke(out);
    SVGAppendLine(out, "/>");
}

void SVGWriteEllipse(SVGBuffer& out, float x, float y, float w, float h) {
    ShortString id = SVGWriteFillDef(out);
    out += "<ellipse ";
    FloatPoint at{x, y};
    SVGWriteRotation(out, at, Pen.rotation);
    SVGWriteAttributeNumber(out, "cx=", at.x + w / 2);
    SVGWriteAttributeNumber(out, "cy=", at.y + h / 2);
    SVGWriteAttributeNumber(out, "rx=", w / 2);
    SVGWriteAttributeNumber(out, "ry=", h / 2);
    SVGWriteFill(out, ShortStringView(id));
    SVGWriteStroke(out);
    SVGAppendLine(out, "/>");
}

void SVGWriteArc(SVGBuffer& out, float x, float y, float w, float h, float startAngle, float endAngle) {
    ShortString id = SVGWriteFillDef(out);
    float rx = w / 2, ry = h / 2;
    FloatPoint m0{x + rx, y + ry};
    double a1 = GeoDegToRad(startAngle), a2 = GeoDegToRad(endAngle);
    // Both ends are worked out on the unrotated ellipse. Since y grows downwards in SVG, rising
    // angles run clockwise on the page.
    FloatPoint p1{float(double(m0.x) + rx * std::cos(a1)), float(double(m0.y) + ry * std::sin(a1))};
    FloatPoint p2{float(double(m0.x) + rx * std::cos(a2)), float(double(m0.y) + ry * std::sin(a2))};
    float rotation = Pen.rotation;
    // An arc writes no transform attribute. Its points are turned about the box corner instead,
    // the pivot the other shapes use, and the same angle goes into the arc command to tilt the
    // ellipse.
    if (rotation != 0) {
        AffineMatrix m;
        MatrixSetRotation(m, x, y, rotation);
        MatrixMapPoint(m, m0);
        MatrixMapPoint(m, p1);
        MatrixMapPoint(m, p2);
    }
    float sweep = endAngle - startAngle;
    // Carries the arc past 0 degrees: from 300 to 60 gives -240, which becomes 120.
    if (!(endAngle > startAngle)) sweep += 360;
    // Two points on an ellipse are joined by a short and a long arc, and this flag picks the long
    // one. An arc from 0 to 270 needs it; one of exactly 180 does not.
    char large = sweep > 180 ? '1' : '0';
    // A box with just one negative side mirrors the ellipse, which reverses the direction of
    // drawing.
    char sweepFlag = (rx >= 0) == (ry >= 0) ? '1' : '0';
    out += "<path d=\"";
    // Without a fill only the arc itself is drawn. With one the path starts at the centre and
    // closes there, so the fill and the outline take the shape of a pie slice.
    if (Pen.fillKind == 0) {
        SVGPathMoveTo(out, p1.x, p1.y);
        SVGPathArcTo(out, rx, ry, rotation, large, sweepFlag, p2.x, p2.y);
        out += " \" ";
    } else {
        SVGPathMoveTo(out, m0.x, m0.y);
        SVGPathLineTo(out, p1.x, p1.y);
        SVGPathArcTo(out, rx, ry, rotation, large, sweepFlag, p2.x, p2.y);
        out += " z\" ";
    }
    // The rotation is already in the points by now. The pen keeps the 0 after the call, so a
    // caller has to set the rotation again for a further rotated shape.
    Pen.rotation = 0;
    SVGWriteFill(out, ShortStringView(id));
    int32_t kind = SVGWriteStroke(out);
    if (kind != 0) {
        PolyBufSetArc({x, y, w, h}, startAngle, sweep, false);
        SVGWriteDashOffset(out, PolylineLength(gPointBuffer.points, gPointBuffer.count));
    }
    SVGAppendLine(out, "/>");
}

void SVGWritePolyline(SVGBuffer& out, const FloatPoint* points, int32_t n) {
    ShortString id = SVGWriteFillDef(out);
    out += "<polyline ";
    // The last point is not joined to the first, so the outline stays open, although SVG fills the
    // area as if it were closed. Pen.rotation is not applied here.
    WritePointsAttribute(out, points, n);
    SVGWriteFill(out, ShortStringView(id));
    SVGWriteStroke(out);
    SVGAppendLine(out, "/>");
}

void SVGWriteQuadPath(SVGBuffer& out, const FloatPoint* points, int32_t n) {
    // Returning before SVGWriteFillDef means an empty list leaves no unused definition behind.
    if (n < 1) return;
    ShortString id = SVGWriteFillDef(out);
    out += "<path d=\"";
    SVGPathMoveTo(out, points[0].x, points[0].y);
    // The first point is the start, then each pair is a control point and an end point. With 6
    // points the loop writes two curves, from points 1 and 2 and points 3 and 4, and leaves out
    // the unpaired last one.
    for (int32_t i = 1; i + 1 < n; i += 2)
        SVGPathQuadTo(out, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
    out += "\" ";
    SVGWriteFill(out, ShortStringView(id));
    SVGWriteStroke(out);
    SVGAppendLine(out, "/>");
}

void SVGWriteCubicPath(SVGBuffer& out, const FloatPoint* points, int32_t n) {
    if (n < 1) return;
    ShortString id = SVGWriteFillDef(out);
    out += "<path d=\"";
    SVGPathMoveTo(out, points[0].x, points[0].y);
    // Each curve takes three points: two controls and an end. With 8 points there are two curves,
    // ending at points 3 and 6, and point 7 is left out.
    for (int32_t i = 1; i + 2 < n; i += 3)
        SVGPathCubicTo(out, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x,
                       points[i + 2].y);
    out += "\" ";
    SVGWriteFill(out, ShortStringView(id));
    SVGWriteStroke(out);
    SVGAppendLine(out, "/>");
}
