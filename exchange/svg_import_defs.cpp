// SVG definitions: the walker of defs, gradients with their stops, patterns with their tile's path, style sheets,
// stored elements and markers (referred to later by id), and the entities of a document type declaration.
#include <algorithm>
#include <cstring>

#include "core/graphic_stores.h"
#include "core/handle_registry.h"
#include "exchange/svg_import.h"
#include "platform/gfx.h"

namespace {

// Stops beyond the seventh are read and dropped. SVGReadStops tests this before each stop, so the
// slot SVGReadStop writes is between 0 and 6.
constexpr int32_t kMaxStops = 7;

bool Is(const ShortString& s, std::string_view v) {
    return ShortStringView(s) == v;
}

// Handed to HandleRegister with each tile path, so that releasing the handle also releases the
// path behind it.
void ReleasePath(void* path) {
    GfxPathRelease(static_cast<GfxPath*>(path));
}

// An 'elem' or 'mark' record: the element's name and the range of its start tag's attributes.
void SVGStoreElement(SVGState& state, const SVGTag& tag, uint32_t kind) {
    ShortString id = SVGGetId(tag.attrStart, tag.attrEnd);
    // The record is 40 bytes: the name as a length byte and up to 31 characters in bytes 0 to 31,
    // then two 4-byte offsets at 32 and 36. SVGUseDefinition and SVGDrawMarker read it back by
    // these positions and reject a body shorter than 40, so the layout must change in all three
    // places together.
    uint8_t body[40] = {};
    PStringCopyToField(body, 32, ShortStringFrom(ShortStringView(tag.name), 31));
    // These are positions in the document and not a copy of the markup, so the record is of use
    // only while the same source is loaded.
    uint32_t range[2] = {uint32_t(tag.attrStart), uint32_t(tag.attrEnd)};
    std::memcpy(body + 32, range, 8);
    SVGDefsAdd(state.defs, kind, id, body, sizeof body);
}

// A marker is kept as its start tag's place; its content is read each time the marker is placed.
void SVGStoreMarker(SVGState& state, const SVGTag& tag) {
    SVGStoreElement(state, tag, kSVGDefMarker);
}

// One stop's offset and colour into the next slot of the gradient.
void SVGReadStop(const SVGTag& tag, SVGGradient& g) {
    SVGAttribute a;
    for (int32_t p = tag.attrStart; p < tag.attrEnd;) {
        p = SVGNextAttribute(p, tag.attrEnd, a);
        if (Is(a.name, "offset"))
            g.offsets[g.count] = SVGLength(a.value);
        else if (Is(a.name, "stop-color"))
            g.colors[g.count] = SVGColor(a.value);
    }
    // The slot counts even when the stop gave no offset or no colour; what was missing keeps the
    // value the gradient already had there.
    ++g.count;
}

// Moves the document's position past each tag it reads, the closing one included, so the caller
// goes on behind the gradient. The closing name is compared with its slash, as in
// "/linearGradient".
void SVGReadStops(SVGGradient& g, std::string_view closing) {
    SVGTag tag;
    while (gSVGSource.position < gSVGSource.length) {
        int32_t next = SVGNextTag(gSVGSource.position, gSVGSource.length, tag);
        // An attrEnd of 0 means that no further tag was found. Moving the position to the end also
        // stops the loops of the callers, which test the same position.
        if (tag.attrEnd == 0) {
            gSVGSource.position = gSVGSource.length;
            return;
        }
        gSVGSource.position = next;
        if (Is(tag.name, closing)) return;
        // Surplus stops still pass through the loop, because the closing tag has to be reached.
        if (Is(tag.name, "stop") && g.count < kMaxStops) SVGReadStop(tag, g);
    }
}

// The attributes both kinds of gradient share: the id, the gradient referred to, and the style of the context.
void GradientAttribute(SVGState& state, const SVGAttribute& a, ShortString& id, ShortString& href) {
    // Only a reference within the document is kept, without its "#": "#sky" gives "sky", while a
    // lone "#" or an address of another file gives an empty name, which StoreGradient takes as no
    // reference. Ids and references are both cut at 31 characters, so that long ones still match.
    std::string_view n = ShortStringView(a.name);
    if (n == "id" || n == "xml:id")
        id = ShortStringFrom(ShortStringView(a.value), 31);
    else if (n == "xlink:href" || n == "href")
        href = a.value.length > 1 && a.value.text[0] == '#' ? ShortStringFrom(ShortStringView(a.value).substr(1), 31)
                                                            : ShortString{};
    else if (n != "gradientUnits")
        SVGPresentationAttribute(state, a);
}

// The stops up to the closing tag, and the gradient stored under its id.
void StoreGradient(SVGState& state, const SVGTag& tag, SVGGradient& g, const ShortString& id, const ShortString& href,
                   std::string_view closing) {
    // An empty tag has no closing tag; looking for stops after it would swallow the elements that
    // follow.
    bool empty = SVGTagIsEmpty(tag);
    if (!empty) SVGReadStops(g, closing);
    // A gradient without stops of its own takes those of the gradient it refers to.
    if (g.count == 0 && href.length > 0) {
        // Finds only a gradient stored before this one, so a reference to a later definition
        // brings no stops. The stops alone are copied; the geometry stays that of the referring
        // gradient.
        SVGDefinition def = SVGDefsFindTagged(state.defs, SVGDefinitionName(href), kSVGDefGradient);
        if (def.body && def.size >= int32_t(sizeof(SVGGradient))) {
            SVGGradient from;
            std::memcpy(&from, def.body, sizeof from);
            g.count = from.count;
            std::memcpy(g.offsets, from.offsets, sizeof g.offsets);
            std::memcpy(g.colors, from.colors, sizeof g.colors);
        }
    }
    // An empty tag that got no stops by reference leaves no record, while a gradient with a
    // closing tag is stored even without stops.
    if (empty && g.count == 0) return;
    SVGAddGradient(state, g, id);
}

void SVGReadLinearGradient(SVGState& state, const SVGTag& tag) {
    SVGGradient g;
    ShortString id, href;
    // SVG's default for x2 is 100%; it is set before the attributes are read so that an x2 in the
    // file replaces it.
    g.x2 = 1;
    g.offsets[2] = 1;
    SVGAttribute a;
    for (int32_t p = tag.attrStart; p < tag.attrEnd;) {
        p = SVGNextAttribute(p, tag.attrEnd, a);
        std::string_view n = ShortStringView(a.name);
        if (n == "x1")
            g.x1 = SVGLength(a.value);
        else if (n == "y1")
            g.y1 = SVGLength(a.value);
        else if (n == "x2")
            g.x2 = SVGLength(a.value);
        else if (n == "y2")
            g.y2 = SVGLength(a.value);
        else
            GradientAttribute(state, a, id, href);
    }
    StoreGradient(state, tag, g, id, href, "/linearGradient");
}

void SVGReadRadialGradient(SVGState& state, const SVGTag& tag) {
    SVGGradient g;
    ShortString id, href;
    // Centre and radius start at SVG's default of 50%.
    g.x1 = g.y1 = 0.5f;
    g.r = 0.5f;
    SVGAttribute a;
    for (int32_t p = tag.attrStart; p < tag.attrEnd;) {
        p = SVGNextAttribute(p, tag.attrEnd, a);
        std::string_view n = ShortStringView(a.name);
        // The centre goes into x1 and y1, the focal point into x2 and y2. A cx or cy sets both, so
        // a gradient that gives its centre but no fx or fy has its focus there.
        if (n == "cx")
            g.x1 = g.x2 = SVGLength(a.value);
        else if (n == "cy")
            g.y1 = g.y2 = SVGLength(a.value);
        else if (n == "fx")
            g.x2 = SVGLength(a.value);
        else if (n == "fy")
            g.y2 = SVGLength(a.value);
        else if (n == "r")
            g.r = SVGLength(a.value);
        else
            GradientAttribute(state, a, id, href);
    }
    StoreGradient(state, tag, g, id, href, "/radialGradient");
}

// A pattern that refers to another ("xlink:href") without a tile of its own takes the other's tile, and its size
// where it gives none; its own id names it.
void ReadPatternReference(SVGState& state, const ShortString& id, const ShortString& href, const float (&own)[7],
                          const bool (&given)[7]) {
    if (href.length == 0 || !state.defs) return;
    SVGDefinition def = SVGDefsFindTagged(state.defs, SVGDefinitionName(href), kSVGDefPattern);
    if (!def.body || def.size < int32_t(kPatternBodySize)) return;
    uint8_t record[kPatternBodySize];
    std::memcpy(record, def.body, sizeof record);
    float body[7];
    // A pattern record begins with seven floats, bytes 0 to 27, followed by the tile's path handle
    // in bytes 28 to 31.
    std::memcpy(body, record, sizeof body);
    // With width="8" and no height, slots 2 and 4 become 8 and slots 3 and 5 keep the other
    // pattern's value. SVGReadPattern never marks slot 6 as given, so the line width comes from
    // the referenced pattern.
    for (int k = 0; k < 7; ++k)
        if (given[k]) body[k] = own[k];
    std::memcpy(record, body, sizeof body);
    // Each record owns its path, so the tile is copied and the copy's handle overwrites the one
    // that came with the record. Sharing the handle would let two records release the same path.
    // If the handle yields no path or the copy fails, 0 is stored.
    uint32_t from = 0, path = 0;
    std::memcpy(&from, record + 28, 4);
    if (auto* tile = static_cast<GfxPath*>(HandleGet(from)))
        if (GfxPath* copy = GfxPathCreateCopy(tile)) path = HandleRegister(copy, ReleasePath);
    std::memcpy(record + 28, &path, 4);
    // The first pattern stored under a name stays. The copy is released here because no record
    // will take it over.
    if (SVGDefsHas(state.defs, SVGDefinitionName(id), kSVGDefPattern)) {
        HandleRelease(path);
        return;
    }
    SVGAddPattern(state, record, id);
}

// The tile of a pattern: its line width (body[6]) and its path (a handle in `path`) from the "g", "path" and "rect"
// elements up to the closing tag; a later path or rectangle replaces an earlier one.
void SVGReadPatternContent(SVGState& state, float (&body)[7], uint32_t& path, std::string_view closing) {
    // Registers the new path in place of the old one, whose handle is released first so that it
    // does not leak. A path that could not be made leaves the earlier tile as it was.
    auto setPath = [&](GfxPath* made) {
        if (!made) return;
        HandleRelease(path);
        path = HandleRegister(made, ReleasePath);
    };
    SVGAttribute a;
    SVGTag child;
    while (gSVGSource.position < gSVGSource.length) {
        int32_t next = SVGNextTag(gSVGSource.position, gSVGSource.length, child);
        if (child.attrEnd == 0) {
            gSVGSource.position = gSVGSource.length;
            break;
        }
        gSVGSource.position = next;
        if (Is(child.name, closing)) break;
        bool group = Is(child.name, "g"), isPath = Is(child.name, "path"), rect = Is(child.name, "rect");
        // Nesting is not followed: a path inside a group arrives as a tag of its own after the
        // group's, so the group's stroke and width hold until the path gives others. Closing tags
        // such as "/g" are passed over here.
        if (!group && !isPath && !rect) continue;
        float r[4] = {};
        for (int32_t p = child.attrStart; p < child.attrEnd;) {
            p = SVGNextAttribute(p, child.attrEnd, a);
            std::string_view n = ShortStringView(a.name);
            // The stroke of a line tile and the fill of a rectangle tile both go into fillColor;
            // the last one read counts.
            if ((group || isPath) && n == "stroke")
                state.fillColor = SVGColor(a.value);
            else if ((group || isPath) && n == "stroke-width")
                body[6] = SVGLength(a.value);
            else if (isPath && n == "d")
                setPath(SVGPathToCGPath(a.value));
            else if (rect && n == "x")
                r[0] = SVGPlainNumber(a.value);
            else if (rect && n == "y")
                r[1] = SVGPlainNumber(a.value);
            else if (rect && n == "width")
                r[2] = SVGPlainNumber(a.value);
            else if (rect && n == "height")
                r[3] = SVGPlainNumber(a.value);
            else if (rect && n == "fill")
                state.fillColor = SVGColor(a.value);
            else
                SVGPresentationAttribute(state, a);
        }
        // The rectangle is built after the attribute loop because its four values may come in any
        // order; those not given are 0. Setting the line width to 0 drops a stroke-width taken
        // from a group around it.
        if (rect) {
            if (GfxPath* made = GfxPathCreate()) {
                GfxPathAddRect(made, GfxRect{r[0], r[1], r[2], r[3]});
                setPath(made);
            }
            body[6] = 0;
        }
    }
}

void SVGReadPattern(SVGState& state, const SVGTag& tag) {
    float body[7] = {};
    bool given[7] = {};
    uint32_t path = 0;
    ShortString id, href;
    SVGAttribute a;
    for (int32_t p = tag.attrStart; p < tag.attrEnd;) {
        p = SVGNextAttribute(p, tag.attrEnd, a);
        std::string_view n = ShortStringView(a.name);
        if (n == "id" || n == "xml:id") {
            id = ShortStringFrom(ShortStringView(a.value), 31);
        } else if (n == "x") {
            body[0] = SVGPlainNumber(a.value);
            given[0] = true;
        } else if (n == "y") {
            body[1] = SVGPlainNumber(a.value);
            given[1] = true;
        } else if (n == "width") {
            // One size fills two slots, and both are marked as given; otherwise a reference would
            // bring back the other pattern's value in one of them.
            body[2] = body[4] = SVGPlainNumber(a.value);
            given[2] = given[4] = true;
        } else if (n == "height") {
            body[3] = body[5] = SVGPlainNumber(a.value);
            given[3] = given[5] = true;
        } else if (n == "xlink:href" || n == "href") {
            href = a.value.length > 1 && a.value.text[0] == '#'
                       ? ShortStringFrom(ShortStringView(a.value).substr(1), 31)
                       : ShortString{};
        } else if (n != "patternUnits") {
            SVGPresentationAttribute(state, a);
        }
    }
    // Without content there is no tile to read, so the pattern is stored only if its reference
    // leads to one.
    if (SVGTagIsEmpty(tag)) {
        ReadPatternReference(state, id, href, body, given);
        return;
    }
    SVGReadPatternContent(state, body, path, "/pattern");
    // Content that held no usable path or rectangle falls back on the reference. No handle is lost
    // by returning here, since path is 0.
    if (path == 0 && href.length > 0) {
        ReadPatternReference(state, id, href, body, given);
        return;
    }
    uint8_t record[kPatternBodySize] = {};
    std::memcpy(record, body, sizeof body);
    std::memcpy(record + 28, &path, 4);
    ShortString name = SVGDefinitionName(id);
    // Until SVGAddPattern takes the record, this function holds the only handle to the tile, so it
    // must be released when there is no store or the name is taken.
    if (!state.defs || SVGDefsHas(state.defs, name, kSVGDefPattern)) {
        HandleRelease(path);
        return;
    }
    SVGAddPattern(state, record, id);
}

// The text of a CDATA section becomes the context's style sheet (its place in the document), replacing one before.
void SVGReadStyleSheet(SVGState& state, const SVGTag& cdata) {
    SVGRange range;
    // Only the offsets between the brackets are kept; SVGReadSymbolDef and SVGDrawMarker copy them
    // into their own contexts. An empty section leaves the earlier sheet in force.
    SVGBracketRange(gSVGSource.bytes, cdata.attrStart, cdata.attrEnd, range, '[', ']');
    if (range.end > range.start) {
        state.sheetStart = range.start;
        state.sheetEnd = range.end;
    }
}

void SVGReadStyleElement(SVGState& state, const SVGTag& tag) {
    if (SVGTagIsEmpty(tag)) return;
    SVGTag child;
    while (gSVGSource.position < gSVGSource.length) {
        int32_t next = SVGNextTag(gSVGSource.position, gSVGSource.length, child);
        if (child.attrEnd == 0) {
            gSVGSource.position = gSVGSource.length;
            return;
        }
        gSVGSource.position = next;
        if (Is(child.name, "/style")) return;
        // Comparing five letters lets a name match even if the scanner ran on past "CDATA".
        if (ShortStringView(child.name).substr(0, 5) == "CDATA") SVGReadStyleSheet(state, child);
    }
}

} // namespace

// On false nothing has been read or moved, so the caller can still treat the element in its own
// way. Gradients and patterns are read through their closing tag, but a marker only has its place
// recorded, and the position stays just behind its start tag.
bool SVGReadDefinition(SVGState& state, const SVGTag& tag) {
    std::string_view n = ShortStringView(tag.name);
    if (n == "marker")
        SVGStoreMarker(state, tag);
    else if (n == "pattern")
        SVGReadPattern(state, tag);
    else if (n == "linearGradient")
        SVGReadLinearGradient(state, tag);
    else if (n == "radialGradient")
        SVGReadRadialGradient(state, tag);
    else
        return false;
    return true;
}

void SVGReadDefs(SVGState& state, const SVGTag& tag) {
    // An empty "defs" has no "/defs" to stop the walk, which would then take the drawing itself
    // for definitions.
    if (!SVGTagIsEmpty(tag)) SVGWalkDefs(state);
}

void SVGWalkDefs(SVGState& state) {
    // Numbers the symbols of this walk from 1. SVGStoreSymbolStream puts the low byte into the
    // stream's identifier, so symbol 257 gets the same one as symbol 1 (257 & 0xFF = 1); AddStream
    // then tells them apart by their time stamp.
    int32_t symbols = 0;
    SVGTag child;
    while (gSVGSource.position < gSVGSource.length) {
        int32_t next = SVGNextTag(gSVGSource.position, gSVGSource.length, child);
        if (child.attrEnd == 0) {
            gSVGSource.position = gSVGSource.length;
            return;
        }
        gSVGSource.position = next;
        if (child.name.length == 0) continue;
        // Closing tags, declarations and processing instructions begin with "/", "!" or "?", which
        // all sort before "A". Only "/defs" matters among them.
        if (uint8_t(child.name.text[0]) < 'A') {
            if (Is(child.name, "/defs")) return;
            continue;
        }
        // A group directly in the definitions is made into a symbol just as a "symbol" is, each
        // read up to its own closing name. What no reader claims is stored by its place for a
        // later use. Storing does not skip content, so the children of a stored element come round
        // as tags of their own.
        std::string_view n = ShortStringView(child.name);
        if (n == "style")
            SVGReadStyleElement(state, child);
        else if (n == "g" || n == "symbol")
            SVGReadSymbolDef(state, child, ++symbols, n == "g" ? "/g" : "/symbol");
        else if (!SVGReadDefinition(state, child))
            SVGStoreElement(state, child, kSVGDefElement);
    }
}

void SVGReadEntities(SVGState& state, int32_t start, int32_t end) {
    SVGTag tag;
    // Runs on a cursor of its own within the given range and leaves the document's position alone.
    int32_t p = start;
    while (p < end) {
        int32_t next = SVGNextTag(p, end, tag);
        if (tag.attrEnd == 0) break;
        p = next;
        if (Is(tag.name, "ENTITY")) SVGStoreEntity(state, tag);
    }
}

void SVGStoreEntity(SVGState& state, const SVGTag& tag) {
    SVGAttribute a;
    // In a declaration such as ENTITY name "value", the name and the quoted text scan as one
    // attribute, so a single read yields both.
    SVGNextAttribute(tag.attrStart, tag.attrEnd, a);
    ShortString name = ShortStringFrom(ShortStringView(a.name), 31);
    // The end is never put before the start, so a reader of the range cannot get a negative
    // length.
    uint32_t range[2] = {uint32_t(a.valueStart), uint32_t(std::max(a.valueEnd, a.valueStart))};
    SVGDefsAdd(state.defs, kSVGDefEntity, name, range, sizeof range);
}
