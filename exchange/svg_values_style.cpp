// Style declarations, presentation attributes, dashes, fonts and the copying of an SVG state into the pen.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/font_numbers.h"
#include "core/graphic_stores.h"
#include "core/pen_state.h"
#include "core/text_measure.h"
#include "exchange/svg_values.h"
#include "render/line_styles.h"

namespace {

// Turns an opacity into the form the state keeps, a transparency in the high byte with 0 for
// opaque and 255 for clear.
uint32_t Transparency(const ShortString& value) {
    float opacity = SVGPlainNumber(value);
    // Opacities outside 0..1 are taken as their nearest end, so that the byte cannot overflow.
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    // The fraction is cut off, not rounded: an opacity of 0.5 gives 127.5, stored as 127, or
    // 0x7F000000.
    return uint32_t(std::trunc((1.0 - double(opacity)) * 255.0)) << 24;
}

// A transparency word (in the high byte) after an element's whole opacity is laid over it.
uint32_t WithOpacity(uint32_t transparency, const ShortString& value) {
    // What still shows through is multiplied by the new opacity, then turned back into a
    // transparency. A byte of 127 with an opacity of 0.3 goes from 128/255 visible to 38.4/255,
    // and is stored as 216.
    double opacity = std::clamp(double(SVGPlainNumber(value)), 0.0, 1.0);
    double seen = (1 - double(transparency >> 24) / 255.0) * opacity;
    return uint32_t(std::trunc((1 - seen) * 255.0)) << 24;
}

// "none" becomes an empty id, which replaces whatever marker the state held before.
ShortString MarkerId(const ShortString& value) {
    if (ShortStringView(value) == "none") return ShortString{};
    return SVGPaintId(value);
}

bool Is(const ShortString& s, std::string_view v) {
    return ShortStringView(s) == v;
}

} // namespace

// Any other word, "butt" included, gives 0.
uint16_t SVGLineCap(const ShortString& value) {
    if (Is(value, "round")) return 1;
    if (Is(value, "square")) return 2;
    return 0;
}

// "left", "start" and words not listed here all give 0.
uint16_t SVGTextAlign(const ShortString& value) {
    if (Is(value, "center")) return 1;
    if (Is(value, "right") || Is(value, "end")) return 2;
    return 0;
}

// Words that aren't known leave the flag as it is. The "display" property clears the same flag
// when it is "none".
void SVGVisibility(SVGState& state, const ShortString& value) {
    if (Is(value, "visible"))
        state.flags |= kSVGVisible;
    else if (Is(value, "hidden") || Is(value, "collapse"))
        state.flags &= ~kSVGVisible;
}

void SVGVectorEffect(SVGState& state, const ShortString& value) {
    if (Is(value, "non-scaling-stroke"))
        state.flags |= kSVGNonScalingStroke;
    else if (Is(value, "none"))
        state.flags &= ~kSVGNonScalingStroke;
}

// One reader serves font-style, font-weight and font-stretch, as their words don't overlap. Each
// word adds its bit to those already set, so "italic" and "bold" from two properties together give
// a face of 3.
void SVGFontKeyword(SVGState& state, const ShortString& value) {
    static constexpr std::string_view condensed[] = {"ultra-condensed", "extra-condensed", "condensed",
                                                     "semi-condensed", "narrower"};
    static constexpr std::string_view extended[] = {"semi-expanded", "expanded", "extra-expanded", "ultra-expanded",
                                                    "wider"};
    std::string_view v = ShortStringView(value);
    if (v == "italic" || v == "oblique") state.face |= 2;
    if (v == "bold" || v == "bolder") state.face |= 1;
    if (std::find(std::begin(condensed), std::end(condensed), v) != std::end(condensed)) state.face |= 32;
    if (std::find(std::begin(extended), std::end(extended), v) != std::end(extended)) state.face |= 64;
}

// Reduces a font family list to a key for look-ups: only the first family counts, letters become
// small, hyphens stay, and blanks, quotes and digits are dropped. "'Helvetica Neue', Arial"
// becomes "helveticaneue". At most one character is written for each one read, so the key can't
// outgrow its source.
void SVGFontFamilyKey(ShortString& value) {
    ShortString key;
    for (int32_t i = 0; i < value.length; ++i) {
        uint8_t c = uint8_t(value.text[i]);
        if (c == ',') break;
        if (c >= 65)
            key.text[key.length++] = char(c | 32);
        else if (c == '-')
            key.text[key.length++] = '-';
    }
    value = key;
}

// Well-known families are answered from the table, and only others go to the font list. Both
// searches use the reduced key, so the table's names must be written in that form.
int16_t SVGFontNumber(const ShortString& value) {
    ShortString key = value;
    SVGFontFamilyKey(key);
    static constexpr struct {
        std::string_view key;
        int16_t font;
    } table[] = {{"helvetica", 21},
                 {"helveticaneue", 4684},
                 {"helveticaneue-light", 4846},
                 {"helveticaneuelight", 4846},
                 {"arial", -18400},
                 {"arialnarrow", -25408},
                 {"arial-black", -20992},
                 {"arialblack", -20992},
                 {"courier", 22},
                 {"times-roman", 20},
                 {"timesroman", 20}};
    for (const auto& e : table)
        if (ShortStringView(key) == e.key) return e.font;
    int32_t n = 0;
    if (key.length > 0) {
        // The font list is this function's own reference and has to be released after the look-up.
        // It may be null, which is why the release is guarded.
        DataBuffer* fonts = FontsRefCopyData();
        n = FontNumberForName(fonts, key);
        if (fonts) ReleaseRef(fonts);
    }
    // A font that isn't found falls back to 21, the table's number for Helvetica.
    return n == 0 ? int16_t(21) : int16_t(n);
}

// Reads at most ten lengths and adds them up into the period as it goes. The lengths depend on the
// stroke width and matrix that the state holds at this moment, so a stroke width set later doesn't
// change them.
int32_t SVGDashArray(SVGState& state, const ShortString& value, DashPattern& dash) {
    dash = DashPattern{};
    if (value.length < 2) return 0;
    float scale = SVGMatrixScale(state.matrix);
    // SVGStringNumber counts characters from 1, so the last valid position is the length itself.
    int32_t i = 1;
    while (i <= value.length && dash.count < 10) {
        float v = 0;
        int32_t next = SVGStringNumber(value, i, v);
        if (state.strokeWidth > 1.0f) v /= state.strokeWidth;
        v *= scale;
        dash.lengths[dash.count++] = v;
        dash.period += v;
        // Stops when the reader made no progress, which would loop for ever, or when at most the
        // character that ended the number is left. A trailing blank thus doesn't add an empty
        // dash.
        if (next <= i || next >= value.length) break;
        i = next;
    }
    return dash.count;
}

// An empty pattern gives 0. A pattern that DashKindForPattern answers with a kind uses that kind,
// and only the others are looked up in or added to the drawing's own dashes. Without a drawing
// there is nowhere to keep them, so they give 0 too.
uint16_t SVGDashCode(GraphicRecord* drawing, const DashPattern& dash) {
    if (dash.count == 0) return 0;
    int32_t kind = DashKindForPattern(dash, 1.0f);
    if (kind != 0) return uint16_t(kind);
    if (!drawing) return 0;
    return uint16_t(StyleFindOrAddDash(drawing, dash));
}

namespace {

// "RRGGBB D": a wire's two colours packed by nibbles, in hexadecimal, and its dash kind; anything else gives none.
void SVGSetConductor(SVGState& state, const ShortString& value) {
    // strtoul needs text that ends in a zero byte, hence the copy.
    std::string text(ShortStringView(value));
    char* end = nullptr;
    unsigned long packed = std::strtoul(text.c_str(), &end, 16);
    // A value without hexadecimal digits, or with more than 24 bits, leaves the state untouched.
    // The bits above the colour are needed for the kSVGConductor mark.
    if (end == text.c_str() || packed > 0xFFFFFF) return;
    // The decimal number is read from where the hexadecimal one stopped: "FF8000 3" gives colour
    // 0xFF8000 and dash 3. If it is missing, strtoul returns 0.
    unsigned long dash = std::strtoul(end, nullptr, 10);
    state.conductorColor = uint32_t(packed) | kSVGConductor;
    state.conductorDash = uint16_t(dash & 31);
}

} // namespace

// "none" skips the reading and leaves the pattern empty, which SVGDashCode turns into 0.
uint16_t SVGSetDash(SVGState& state, const ShortString& value) {
    DashPattern dash{};
    if (!Is(value, "none")) SVGDashArray(state, value, dash);
    return SVGDashCode(state.drawing, dash);
}

void SVGApplyProperty(SVGState& state, const ShortString& name, const ShortString& value, bool declaration) {
    // The state already holds a value for the property, and "inherit" simply keeps it.
    if (Is(value, "inherit")) return;
    std::string_view n = ShortStringView(name);
    // These two names count only as attributes; inside a style declaration they fall through and
    // match nothing.
    if (!declaration) {
        if (n == "transform") return SVGTransformList(state, value);
        if (n == "rotate") {
            state.rotation = SVGPlainNumber(value);
            return;
        }
    }
    // Order matters for some properties. "fill-opacity" and "stroke-opacity" replace the stored
    // transparency while "opacity" is multiplied into it, and "stroke-dasharray" uses the stroke
    // width set so far. "text-align" and "text-anchor" write the same field, so the later one
    // wins. For "line-height" a length of 120 is kept as 307, in 256ths of a hundred. A name that
    // isn't listed changes nothing.
    if (n == "fill")
        SVGSetFill(state, value);
    else if (n == "fill-opacity")
        state.fillAlpha = Transparency(value);
    else if (n == "opacity") {
        // The element's opacity, as far as the page can show it: fill and stroke fade together.
        state.fillAlpha = WithOpacity(state.fillAlpha, value);
        state.strokeAlpha = WithOpacity(state.strokeAlpha, value);
    } else if (n == "stroke")
        SVGSetStroke(state, value);
    else if (n == "stroke-width")
        state.strokeWidth = SVGLength(value);
    else if (n == "stroke-linecap")
        state.lineCap = SVGLineCap(value);
    else if (n == "stroke-opacity")
        state.strokeAlpha = Transparency(value);
    else if (n == "stroke-dasharray")
        state.lineDash = SVGSetDash(state, value);
    else if (n == "conductor")
        SVGSetConductor(state, value);
    else if (n == "font-family")
        state.font = uint16_t(SVGFontNumber(value));
    else if (n == "font-size")
        state.fontSize = SVGLength(value);
    else if (n == "font-style" || n == "font-weight" || n == "font-stretch")
        SVGFontKeyword(state, value);
    else if (n == "text-align")
        state.textAlign = SVGTextAlign(value);
    else if (n == "line-height")
        state.lineHeight = uint16_t(std::clamp(std::trunc(SVGLength(value) * 256.0f / 100.0f), 0.0f, 65535.0f));
    else if (n == "line-increment")
        state.lineIncrement = SVGLength(value);
    else if (n == "marker-start")
        state.markerStart = MarkerId(value);
    else if (n == "marker-mid")
        state.markerMid = MarkerId(value);
    else if (n == "marker-end")
        state.markerEnd = MarkerId(value);
    else if (n == "vector-effect")
        SVGVectorEffect(state, value);
    else if (n == "visibility")
        SVGVisibility(state, value);
    else if (n == "display" && Is(value, "none"))
        state.flags &= ~kSVGVisible;
    else if (n == "text-anchor")
        state.textAlign = Is(value, "middle") ? 1 : Is(value, "end") ? 2 : 0;
}

// Splits a range of the source into name and value pairs and applies each at once, in the order
// written, so a later declaration overrides an earlier one. The range is first clamped to the
// source, as it may come from a stored definition.
int32_t SVGStyleDeclarations(SVGState& state, int32_t start, int32_t end) {
    end = std::min(end, gSVGSource.length);
    const uint8_t* bytes = gSVGSource.bytes;
    int32_t p = std::max(start, 0);
    while (p < end) {
        ShortString name, value;
        bool begun = false;
        while (p < end && bytes[p] != ':') {
            if (bytes[p] > 32) begun = true;
            // Characters beyond 31 are dropped, but the position still moves on, so a long name
            // can't upset the declarations after it. The value below is cut at 255 in the same
            // way.
            if (begun && name.length < 31) name.text[name.length++] = char(bytes[p]);
            ++p;
        }
        if (p < end) ++p;
        while (p < end && bytes[p] != ';') {
            // Blanks are dropped only ahead of the value; those inside it, as in a dash list, are
            // kept. The last declaration needs no semicolon, since the end of the range closes it
            // too.
            if ((bytes[p] > 32 || value.length > 0) && value.length < 255) value.text[value.length++] = char(bytes[p]);
            ++p;
        }
        if (p < end) ++p;
        SVGApplyProperty(state, name, value, true);
    }
    return p;
}

void SVGStyleAttribute(SVGState& state, const SVGAttribute& attribute) {
    // A style may be given as an entity such as "&st0;". The name between the ampersand and the
    // semicolon is looked up among the definitions, whose body holds the start and end of the
    // declarations in the source.
    if (attribute.value.length > 0 && attribute.value.text[0] == '&') {
        ShortString entity;
        for (int32_t i = 1; i < attribute.value.length && attribute.value.text[i] != ';'; ++i) {
            if (uint8_t(attribute.value.text[i]) <= 32 && entity.length == 0) continue;
            if (entity.length < 31) entity.text[entity.length++] = attribute.value.text[i];
        }
        SVGDefinition def = StyleGetBodyByName(state.defs, entity);
        // A missing definition has tag 0 and also leaves here. The size test guards the copy of
        // the two 32-bit offsets below.
        if (def.tag != kSVGDefEntity || def.size < 8) return;
        uint32_t range[2];
        std::memcpy(range, def.body, 8);
        SVGStyleDeclarations(state, int32_t(range[0]), int32_t(range[1]));
        return;
    }
    // The declarations are read from the source range, not from the attribute's short string, so a
    // long style isn't limited to what that string can hold.
    SVGStyleDeclarations(state, attribute.valueStart, attribute.valueEnd);
}

namespace {

// What the style rules of one style sheet give, walked once for the whole import: every shape, group and text looks
// its rules up (by element name, by class, whether a rule picks it out by id), and walking the sheet at each would
// make a drawing of thousands of elements under a sheet of thousands of rules take minutes. The rules are walked as
// a look-up would walk them: the first rule of each selector word (cut to 31 bytes) up to the first rule left open;
// the ids are those a "#" names outside the rules' blocks.
struct SheetRules {
    // The values are ranges into the source, not copies of the text, so they hold good only while
    // the same source is being read.
    std::unordered_map<std::string, SVGRange> rules;
    std::unordered_set<std::string> ids;
    // Tells a sheet that names no ids from one whose ids haven't been gathered yet.
    bool idsRead = false;
};

// By the sheet's range in the source, for the source being read; let go when a new source is set.
std::map<std::pair<int32_t, int32_t>, SheetRules> gSheets;

SheetRules& Sheet(int32_t start, int32_t end) {
    // Finds the sheet or makes an empty entry in one step, and only a new entry is walked. A map
    // keeps its elements in place, so the returned reference stays good when other sheets are
    // added.
    auto [at, made] = gSheets.try_emplace({start, end});
    SheetRules& sheet = at->second;
    if (made) {
        const uint8_t* bytes = gSVGSource.bytes;
        int32_t p = start;
        while (p < end) {
            ShortString word;
            p = SVGReadWord(bytes, p, end, word);
            SVGRange block;
            int32_t next = SVGBracketRange(bytes, p, end, block, '{', '}');
            if (block.end == 0) break;
            // try_emplace leaves an existing entry alone, so the first rule of a repeated selector
            // word is the one that counts.
            if (word.length > 0) sheet.rules.try_emplace(std::string(ShortStringView(word).substr(0, 31)), block);
            p = next;
        }
    }
    return sheet;
}

} // namespace

void SVGForgetStyleSheets() {
    // The sheets are known only by their offsets. Without this, a new source with a sheet at the
    // same range would be given the old one's rules.
    gSheets.clear();
}

void SVGClassStyle(SVGState& state, int32_t start, int32_t end, const ShortString& className) {
    // Clamping comes before the look-up, so the key is the range that is really walked.
    end = std::min(end, gSVGSource.length);
    start = std::max(start, 0);
    if (start >= end) return;
    SheetRules& sheet = Sheet(start, end);
    // The name is cut to 31 bytes just as the keys were; otherwise a longer name would never match
    // its rule.
    auto rule = sheet.rules.find(std::string(ShortStringView(className).substr(0, 31)));
    if (rule != sheet.rules.end()) SVGStyleDeclarations(state, rule->second.start, rule->second.end);
}

bool SVGSheetNamesId(int32_t start, int32_t end, const ShortString& id) {
    end = std::min(end, gSVGSource.length);
    start = std::max(start, 0);
    if (id.length == 0 || start >= end) return false;
    SheetRules& sheet = Sheet(start, end);
    // The ids are gathered at the first question about them, so sheets that are only asked for
    // classes are spared this second walk.
    if (!sheet.idsRead) {
        sheet.idsRead = true;
        const uint8_t* bytes = gSVGSource.bytes;
        // Bytes from 0x80 up belong to UTF-8 characters and count as part of a name.
        auto identifier = [](uint8_t c) { return std::isalnum(c) || c == '_' || c == '-' || c >= 0x80; };
        // A "#" inside a block is most often a colour such as #ff0000, so only those at depth 0
        // are taken as ids.
        int32_t depth = 0;
        for (int32_t p = start; p < end; ++p) {
            uint8_t c = bytes[p];
            if (c == '{') {
                ++depth;
            } else if (c == '}') {
                // Held at zero so that a stray closing brace can't push the depth below it and
                // hide the ids that follow.
                depth = std::max(depth - 1, 0);
            } else if (c == '#' && depth == 0) {
                int32_t q = p + 1;
                while (q < end && identifier(bytes[q]))
                    ++q;
                // A lone "#" adds an empty name, which no question can reach, as an empty id is
                // turned away above.
                sheet.ids.emplace(reinterpret_cast<const char*>(bytes + p + 1), size_t(q - p - 1));
                // The loop's own step then lands on the first byte after the name, so the brace in
                // "#a{" is still counted.
                p = q - 1;
            }
        }
    }
    return sheet.ids.count(std::string(ShortStringView(id))) > 0;
}

void SVGPresentationAttribute(SVGState& state, const SVGAttribute& attribute) {
    if (Is(attribute.name, "style")) return SVGStyleAttribute(state, attribute);
    SVGApplyProperty(state, attribute.name, attribute.value, false);
}

void SVGApplyLine(const SVGState& state) {
    Pen.lineKind = state.lineDash;
    Pen.lineCaps = state.lineCap;
    // Without a stroke the width and colour are cleared, but the line kind, the caps and the
    // rotation are still handed over.
    if (state.strokeColor == kSVGNoStroke) {
        Pen.lineWidth = 0;
        Pen.lineColor = 0;
    } else {
        float w = state.strokeWidth;
        // The stroke grows with the drawing, so a width of 2 under a matrix scale of 3 is drawn as
        // 6, unless the element asked for a stroke that doesn't scale.
        if (!(state.flags & kSVGNonScalingStroke)) w *= SVGMatrixScale(state.matrix);
        Pen.lineWidth = w;
        // The transparency fills only the high byte, so adding it puts it beside the colour's
        // lower 24 bits.
        Pen.lineColor = state.strokeColor + state.strokeAlpha;
        // A wire comes back as a wire: its own line kind and both its colours, the stroke's opacity kept.
        if (state.conductorColor & kSVGConductor) {
            Pen.lineKind = uint16_t(kLineKindWire | (state.conductorDash & 31));
            Pen.lineColor = (state.conductorColor & 0xFFFFFF) + state.strokeAlpha;
        }
    }
    Pen.rotation = state.rotation;
}

// The line part comes from SVGApplyLine, so a shape's outline follows the same rules as a plain
// line.
void SVGApplyLineFill(const SVGState& state) {
    SVGApplyLine(state);
    Pen.fillKind = state.fillKind;
    Pen.fillWide = state.fillWide;
    Pen.fillColor = state.fillColor + state.fillAlpha;
}

void SVGApplyText(const SVGState& state) {
    // The state keeps the number unsigned, while font numbers can be negative. The narrow cast
    // brings the sign back: -18400 is held as 47136 and becomes -18400 again.
    Pen.font = int32_t(int16_t(state.font));
    Pen.face = int32_t(int16_t(state.face));
    Pen.textSize = state.fontSize * SVGMatrixScale(state.matrix);
    Pen.justification = state.textAlign;
    // Line spacing is the increment over the font size in 256ths: 14.4 over 12 gives 307. Both are
    // unscaled, so the matrix has no part in the ratio.
    float spacing = state.fontSize != 0 ? std::trunc(state.lineIncrement * 256.0f / state.fontSize) : 0;
    // Zero, negative and non-finite results become 256, an increment equal to the font size.
    // Larger ones stop at what 16 bits can hold.
    Pen.lineSpacing = (spacing <= 0 || !std::isfinite(spacing)) ? uint16_t(256) : uint16_t(std::min(spacing, 65535.0f));
    // Text is painted with the fill's colour and transparency; the stroke isn't used.
    Pen.textColor = state.fillColor + state.fillAlpha;
    Pen.rotation = state.rotation;
}
