// SVG text into text objects, dynamic fields and label fields: text runs placed one after the other, text boxes
// whose lines are joined with carriage returns, SVG 1.2 text areas, and foreign objects passed over.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/symbol_refs.h"
#include "core/text_measure.h"
#include "core/text_metrics.h"
#include "exchange/svg_import.h"
#include "fileformats/key_names.h"
#include "render/fields.h"

namespace {

constexpr double kPi = 3.14159265359;
constexpr uint32_t kTagText = FourCC('t', 'e', 'x', 't');
constexpr uint32_t kTagField = FourCC('f', 'e', 'l', 'd');
constexpr uint32_t kTagAns = FourCC('s', 'A', 'n', 's');
// The fields of a contact image: a contact (its slot), the contact's pins and its texts.
constexpr uint8_t kFieldContact = 0xC6, kFieldContactPin = 0xCE, kFieldContactText = 0xCF;

bool Is(const ShortString& s, std::string_view v) {
    return ShortStringView(s) == v;
}

// What a text element says about itself besides its style.
struct TextInfo {
    float w = 0, h = 0;
    uint32_t type = 0;
    uint32_t field = 0;
};

// Moves the origin from the text's anchor point to its top left: up by the ascent (the first baseline's distance
// from the top), left by the shift, both turned by the rotation.
void SVGTextAnchorShift(FloatRect& r, float size, float rotation, float shift, float ascent) {
    if (rotation != 0) {
        double a = double(rotation) * kPi / 180;
        r.x -= float(shift * std::cos(a) - ascent * std::sin(a));
        r.y -= float(shift * std::sin(a) + ascent * std::cos(a));
        r.h = size;
    } else {
        r.x -= shift;
        r.y -= ascent;
    }
}

float Measure(const std::string& text, const SVGState& state, float size) {
    if (text.empty()) return 0;
    return TextMeasureBytes(text.data(), int32_t(text.size()), size, int16_t(state.font), int16_t(state.face),
                            kTextEncodingUTF8);
}

// The bit of a page's label mask that shows the connection labels of wire numbers.
constexpr uint32_t kWireNumberLabels = 0x2000;

// The program writes a symbol's label only while its page shows labels of that kind, so a label read into a page
// (a new one, or one the file is imported into) is shown there again: the page's label mask gets the bit that shows
// its kind. A wire number's connection label has a bit of its own, which the label tells only once the page has
// registered its symbol: `symbolKind` is the kind of the symbol the label was read in.
void ShowLabelKind(GraphicRecord* g, uint32_t symbolKind) {
    if (!g || g != gSVGTargetPage || ObjIndexCount(g) == 0) return;
    ObjectEntry* entry = ObjIndexEntry(g, ObjIndexCount(g));
    const uint8_t* item = entry ? ObjFindMainItem(g, entry->offset) : nullptr;
    if (item && uint8_t(ItemCode(item)) == kKindAns && (symbolKind & 0x71F) == 0x20C) {
        g->flags |= kWireNumberLabels;
        return;
    }
    if (!item || !KindIsLabelField(uint8_t(ItemCode(item))) || SymFieldIsShown(g, item)) return;
    for (uint32_t bit = 1; bit <= 0x8000; bit <<= 1) {
        if (g->flags & bit) continue;
        g->flags |= bit;
        if (SymFieldIsShown(g, item)) return;
        g->flags &= ~bit;
    }
}

// The argument word of a label read between a symbol's begin and end markers, as the symbol library gives it to a
// label of that kind, so that the page links the label to its symbol's reference and shows from there what the
// label stands for: the designation, location and position take the placed symbol's kind (a device's designation
// is what names its tag); a connection label its pin, counted in the order the symbol's connection labels come,
// with the symbol's class bits; the other labels the class bits. The contact fields follow the contact image's
// order, as the library lays it out: a contact's pins (0 to 3) and texts (0 to 7) are counted from the contact
// field they follow, and on a PLC module a contact field carries its slot number, counted from the symbol's first
// (bits 8 to 15). The contact kind (bits 0 to 4) is no part of the markup and stays 0, a slot that takes any of the
// device's contacts. A label outside a symbol takes 0.
uint32_t SymbolLabelArgument(GraphicRecord* g, uint16_t code, uint32_t& symbolKind) {
    symbolKind = 0;
    if (!g || !(gSVGSource.flags & kSVGInsideSymbol)) return 0;
    uint32_t kind = 0, pins = 0, contacts = 0, contactPins = 0, contactTexts = 0;
    bool contactMet = false; // walking backwards: a contact field of the symbol was met
    for (int32_t i = ObjIndexCount(g); i >= 1; --i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        uint8_t entryKind = ObjStatusKind(e->status);
        if (entryKind == kKindBegSymbol) break;
        if (entryKind == kKindSymbolEnd) return 0; // no symbol is open on the page
        if (entryKind == kKindSymb) {
            if (const uint8_t* item = ObjFindMainItem(g, e->offset)) kind = ItemU32(item, offsetof(SymbItem, kind));
            symbolKind = kind;
        } else if (entryKind == kKindAns && ObjBlockTag(g, e->offset) == kTagAns) {
            ++pins;
        } else if (entryKind == kFieldContact) {
            ++contacts;
            contactMet = true;
        } else if (entryKind == kFieldContactPin && !contactMet) {
            ++contactPins;
        } else if (entryKind == kFieldContactText && !contactMet) {
            ++contactTexts;
        }
    }
    switch (code) {
    case 0xC1:
    case 0xC3:
    case 0xC4:
        return kind;
    case kKindAns:
        return (pins & 0xFF) | (kind & 0x1F00);
    case kFieldContact:
        return (kind & 0xF00) == kSymPlcModule ? (contacts & 0xFF) << 8 : 0;
    case kFieldContactPin:
        return contactPins & 0xFF;
    case kFieldContactText:
        return contactTexts & 7;
    default:
        return kind & 0x1F00;
    }
}

void SVGMakeLabelField(SVGState& state, const FloatRect& r, const std::string& text, uint32_t type) {
    FieldItemHead head{};
    head.code = SVGFieldCode(type);
    head.frame = r;
    uint32_t symbolKind = 0;
    head.argument = SymbolLabelArgument(state.drawing, head.code, symbolKind);
    ShortString s = ShortStringFrom(text);
    if (type == kTagAns) {
        FloatPoint p = SVGMapPoint(state.matrix, state.anchor);
        ObjNewAns(state.drawing, head, p, s, kStatusSelected);
    } else {
        ObjNewField(state.drawing, head, s, type, kStatusSelected);
    }
    ShowLabelKind(state.drawing, symbolKind);
}

void MakeObject(SVGState& state, const FloatRect& r, const std::string& text, const TextInfo& info, bool box) {
    if (info.type == kTagField) {
        TextItemHead head{};
        head.code = kKindFeld;
        head.frame = r;
        head.fieldCode = uint16_t(info.field);
        std::string cut = text.substr(0, 255);
        head.length = int16_t(cut.size());
        ObjNewText(state.drawing, head, cut.data(), kTagField, kStatusSelected | kStatusLocked);
    } else if (info.type != 0 && info.type != kTagText) {
        SVGMakeLabelField(state, r, box ? text.substr(0, 255) : text, info.type);
    } else {
        TextItemHead head{};
        head.code = kKindText;
        head.frame = r;
        std::string whole = text.substr(0, 32000);
        head.length = int16_t(whole.size());
        ObjNewText(state.drawing, head, whole.data(), kTagText, kStatusSelected);
    }
}

// One run at the text position; the position moves on by its width.
void SVGMakeTextRun(SVGState& state, const std::string& text, const TextInfo& info) {
    if (!(state.flags & kSVGVisible) || !state.drawing || text.empty()) {
        // Even an invisible run moves the position on.
        state.textX += Measure(text, state, state.fontSize);
        return;
    }
    float w = Measure(text, state, state.fontSize);
    FloatRect r{state.textX, state.textY, w, state.fontSize};
    state.textX += w;
    SVGApplyText(state);
    float s = SVGMatrixScale(state.matrix);
    FloatPoint o = SVGMapPoint(SVGMatrixWithRotation(state), {r.x, r.y});
    r = {o.x, o.y, r.w * s, r.h * s};
    float shift = state.textAlign == 1 ? r.w / 2 : state.textAlign == 2 ? r.w : 0;
    SVGTextAnchorShift(r, state.fontSize * s, state.rotation, shift, 0.75f * state.fontSize * s);
    MakeObject(state, r, text, info, false);
}

void SVGMakeTextBox(SVGState& state, FloatRect box, const std::string& text, const std::string& firstLine,
                    const TextInfo& info) {
    if (!(state.flags & kSVGVisible) || !state.drawing) return;
    SVGApplyText(state);
    float s = SVGMatrixScale(state.matrix);
    FloatPoint o = SVGMapPoint(SVGMatrixWithRotation(state), {box.x, box.y});
    box = {o.x, o.y, box.w * s, box.h * s};
    float first = Measure(firstLine, state, state.fontSize * s);
    float shift = state.textAlign == 2 ? box.w - first : state.textAlign == 1 ? (box.w - first) / 2 : 0;
    // A box's first line stands where the page puts it: in the middle of a line taller than the type.
    float size = state.fontSize * s, line = state.lineIncrement > 0 ? state.lineIncrement * s : size;
    SVGTextAnchorShift(box, size, state.rotation, shift, TextBaselineOffset(size, line));
    MakeObject(state, box, text, info, true);
}

// The text position attributes of text, tspan and tref.
bool PositionAttribute(SVGState& state, const SVGAttribute& a) {
    std::string_view n = ShortStringView(a.name);
    if (n == "x")
        state.textX = SVGPlainNumber(a.value);
    else if (n == "y")
        state.textY = SVGPlainNumber(a.value);
    else if (n == "dx")
        state.textX += SVGPlainNumber(a.value);
    else if (n == "dy")
        state.textY += SVGPlainNumber(a.value);
    else
        return false;
    return true;
}

// The character data right behind the current position, which moves past it.
std::string ReadCharData() {
    std::string text;
    gSVGSource.position = SVGReadTextInto(gSVGSource.bytes, gSVGSource.position, gSVGSource.length, text);
    return text;
}

// A "tspan": its position and style into the text's context, and its character data.
bool SVGReadTextSpan(SVGState& state, const SVGTag& tag, std::string& text) {
    SVGAttribute a;
    for (int32_t p = tag.attrStart; p < tag.attrEnd;) {
        p = SVGNextAttribute(p, tag.attrEnd, a);
        if (!PositionAttribute(state, a)) SVGPresentationAttribute(state, a);
    }
    if (SVGTagIsEmpty(tag)) return false;
    text = ReadCharData();
    return true;
}

// A "tref": its position and style into the text's context, and the character data of the element it refers to,
// read without moving the document's position.
bool SVGReadTextRef(SVGState& state, const SVGTag& tag, std::string& text) {
    ShortString target;
    SVGAttribute a;
    for (int32_t p = tag.attrStart; p < tag.attrEnd;) {
        p = SVGNextAttribute(p, tag.attrEnd, a);
        if (PositionAttribute(state, a)) continue;
        if (Is(a.name, "xlink:href")) {
            if (a.value.length > 1 && a.value.text[0] == '#')
                SVGCopyUntil(reinterpret_cast<const uint8_t*>(a.value.text), 1, a.value.length, target, 31, '"');
            continue;
        }
        SVGPresentationAttribute(state, a);
    }
    SVGDefinition def = StyleGetBodyByName(state.defs, target);
    if (def.tag != kSVGDefElement || def.size < 40) return false;
    uint32_t range[2];
    std::memcpy(range, def.body + 32, 8);
    int32_t after = std::min<int32_t>(int32_t(range[1]) + 1, gSVGSource.length);
    SVGReadTextInto(gSVGSource.bytes, after, gSVGSource.length, text);
    return true;
}

void SVGReadTextChildren(SVGState& state, const TextInfo& info, std::string_view closing) {
    SVGTag tag;
    while (gSVGSource.position < gSVGSource.length) {
        int32_t next = SVGNextTag(gSVGSource.position, gSVGSource.length, tag);
        if (tag.attrEnd == 0) {
            gSVGSource.position = gSVGSource.length;
            return;
        }
        gSVGSource.position = next;
        if (tag.name.length == 0) continue;
        if (Is(tag.name, closing)) return;
        std::string text;
        if (Is(tag.name, "tspan")) {
            if (!SVGReadTextSpan(state, tag, text)) continue;
        } else if (Is(tag.name, "tref")) {
            if (!SVGReadTextRef(state, tag, text)) continue;
        } else {
            continue;
        }
        if (state.collector) {
            state.collector->push_back('\r');
            state.collector->append(text);
        } else {
            SVGMakeTextRun(state, text, TextInfo{});
        }
    }
}

} // namespace

void SVGReadTextElement(SVGState& parent, const SVGTag& tag) {
    SVGState state = parent;
    SVGApplyStyleRule(state, tag.name);
    TextInfo info;
    SVGAttribute a;
    for (int32_t p = tag.attrStart; p < tag.attrEnd;) {
        p = SVGNextAttribute(p, tag.attrEnd, a);
        if (PositionAttribute(state, a)) continue;
        std::string_view n = ShortStringView(a.name);
        if (n == "width")
            info.w = SVGPlainNumber(a.value);
        else if (n == "height")
            info.h = SVGPlainNumber(a.value);
        else if (n == "rx")
            state.anchor.x += SVGPlainNumber(a.value);
        else if (n == "ry")
            state.anchor.y += SVGPlainNumber(a.value);
        else if (n == "type")
            info.type = SVGFourChar(a.value);
        else if (n == "kind")
            info.field = FeldKindFromName(ShortStringView(a.value));
        else if (n == "class")
            SVGApplyStyleRule(state, a.value);
        else if (n != "xlink:href")
            SVGPresentationAttribute(state, a);
    }
    if (SVGTagIsEmpty(tag)) return;
    std::string first = ReadCharData();
    if (info.w != 0 && info.h != 0) {
        std::string lines = first;
        FloatRect box{state.textX, state.textY, info.w, info.h};
        state.collector = &lines;
        SVGReadTextChildren(state, info, "/text");
        state.collector = nullptr;
        SVGMakeTextBox(state, box, lines, first, info);
        return;
    }
    SVGMakeTextRun(state, first, info);
    SVGReadTextChildren(state, info, "/text");
}

void SVGReadTextArea(SVGState& parent, const SVGTag& tag) {
    SVGState state = parent;
    SVGApplyStyleRule(state, tag.name);
    FloatRect box{};
    SVGAttribute a;
    for (int32_t p = tag.attrStart; p < tag.attrEnd;) {
        p = SVGNextAttribute(p, tag.attrEnd, a);
        std::string_view n = ShortStringView(a.name);
        if (n == "x")
            box.x = SVGPlainNumber(a.value);
        else if (n == "y")
            box.y = SVGPlainNumber(a.value);
        else if (n == "width")
            box.w = SVGPlainNumber(a.value);
        else if (n == "height")
            box.h = SVGPlainNumber(a.value);
        else if (n == "dx")
            box.x += SVGPlainNumber(a.value);
        else if (n == "dy")
            box.y += SVGPlainNumber(a.value);
        else if (n != "xlink:href")
            SVGPresentationAttribute(state, a);
    }
    if (SVGTagIsEmpty(tag)) return;
    std::string text = ReadCharData();
    if (!(state.flags & kSVGVisible) || !state.drawing) return;
    SVGApplyText(state);
    float s = SVGMatrixScale(state.matrix);
    FloatPoint o = SVGMapPoint(state.matrix, {box.x, box.y});
    MakeObject(state, {o.x, o.y, box.w * s, box.h * s}, text, TextInfo{}, true);
}

void SVGReadForeignObject(SVGState&, const SVGTag& tag) {
    if (SVGTagIsEmpty(tag)) return;
    gSVGSource.position = SVGFindTag(gSVGSource.position, gSVGSource.length, "/foreignObject");
}
