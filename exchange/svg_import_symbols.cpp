// SVG symbols, use references and desk markers (a definition becomes a drawing stream of the page, a use of it a
// placed symbol between the begin and end markers or a picture elsewhere), and markers drawn at the vertices of
// lines, point lists and paths.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/dates.h"
#include "core/geometry.h"
#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "exchange/svg_import.h"
#include "fileformats/key_names.h"
#include "render/drawing_stream.h"
#include "render/stream_objects.h"

namespace {

constexpr double kPi = 3.14159265359;
constexpr uint32_t kStreamIdBase = 0x53564700; // 'S', 'V', 'G', 0
constexpr uint32_t kDeskBegin = FourCC('s', 'B', 'e', 'g');
constexpr uint32_t kDeskEnd = FourCC('s', 'E', 'n', 'd');
constexpr uint32_t kDeskPoint = FourCC('s', 'P', 'n', 't');

bool Is(const ShortString& s, std::string_view v) {
    return ShortStringView(s) == v;
}

// Marks the object made last as selected (the constructors of placed symbols take no status flags).
void SelectLast(GraphicRecord* g) {
    if (ObjectEntry* e = ObjIndexEntry(g, ObjIndexCount(g))) e->status |= kStatusSelected;
}

// The rotation given to placed symbols, pictures and symbol heads: the state's rotation (where the program's own
// files keep it) plus the direction of the matrix (where a matrix() transform puts it).
float PlacedRotation(const SVGState& state) {
    const AffineMatrix& m = state.matrix;
    float angle = state.rotation;
    if (m.b != 0) angle += float(GeoVectorAngle(m.a, m.b));
    return angle;
}

ShortString HrefName(const SVGAttribute& a) {
    ShortString name;
    if (a.value.length > 1 && a.value.text[0] == '#')
        SVGCopyUntil(reinterpret_cast<const uint8_t*>(a.value.text), 1, a.value.length, name, 31, '"');
    return name;
}

// Reads the tags from start up to the closing name with the state, with a cursor of its own: the document's
// position is kept and restored.
void ReadRangeAsChildren(SVGState& state, int32_t start, std::string_view closing) {
    int32_t saved = gSVGSource.position;
    gSVGSource.position = start;
    SVGReadChildren(state, closing);
    gSVGSource.position = saved;
}

// Stores the stream in the page. The page shares a stream of the same identifier and time stamp (the same file
// imported again within the second); one that only shares those, with other content, is given the next free stamp
// so that it is not taken for the other.
int32_t AddStream(GraphicRecord* g, DataBuffer* stream) {
    if (!g || !g->extensions || DataLength(stream) < 16) return 0;
    uint8_t* bytes = DataBytes(stream);
    size_t n = DataLength(stream);
    std::memcpy(bytes, &n, 4);
    for (int guard = 0; guard < 1000; ++guard) {
        uint32_t id, stamp;
        std::memcpy(&id, bytes + 4, 4);
        std::memcpy(&stamp, bytes + 12, 4);
        bool clash = false;
        int32_t count = RecordArrayCount(g->extensions);
        for (int32_t i = 1; i <= count && !clash; ++i) {
            ExtensionHead* r = GraphicExtRecord(g->extensions, i);
            if (!r || r->type != kExtStream || GraphicExtDataSize(g->extensions, i) < 16) continue;
            const uint8_t* data = GraphicExtData(g->extensions, i);
            uint32_t otherId, otherStamp;
            std::memcpy(&otherId, data + 4, 4);
            std::memcpy(&otherStamp, data + 12, 4);
            if (otherId != id || otherStamp != stamp) continue;
            bool same = size_t(GraphicExtDataSize(g->extensions, i)) >= n && std::memcmp(data, bytes, n) == 0;
            if (!same) clash = true;
        }
        if (!clash) break;
        stamp += 1;
        std::memcpy(bytes + 12, &stamp, 4);
    }
    return GraphicExtAddStream(g, stream);
}

} // namespace

int32_t SVGFindStream(GraphicRecord* g, const ShortString& name) {
    if (!g || !g->extensions || name.length == 0) return 0;
    int32_t count = RecordArrayCount(g->extensions);
    for (int32_t i = 1; i <= count; ++i) {
        ExtensionHead* head = GraphicExtRecord(g->extensions, i);
        if (!head || head->type != kExtStream) continue;
        if (PStringEqual(GraphicExtStreamName(g->extensions, i), name)) return i;
    }
    return 0;
}

namespace {

// The objects the definition made on its canvas become a drawing stream in the page of the context that holds the
// "defs", found by the definition's name.
void SVGStoreSymbolStream(SVGState& state, GraphicRecord* canvas, const float (&bounds)[4], uint32_t kind,
                          const ShortString& name, int32_t number) {
    DataBuffer* stream = StreamCreate(bounds[0], bounds[1], bounds[2], bounds[3],
                                      kStreamIdBase + uint32_t(number & 0xFF), DateGetNowSeconds(), kind);
    if (!stream) return;
    StreamAddName(stream, name);
    StreamAddObjects(canvas, stream);
    StreamSetLength(stream);
    // An empty definition (a picture's, whose data the file does not hold) keeps empty bounds, so that its use comes
    // back exactly at its x and y.
    if ((bounds[2] == 0 || bounds[3] == 0) && ObjIndexCount(canvas) > 0) StreamUpdateBounds(stream, true);
    int32_t index = AddStream(state.drawing, stream);
    // The uses of this file find this stream, not one of the same name an earlier import left.
    if (index > 0 && name.length > 0 && !SVGDefsFindTagged(state.defs, name, kSVGDefStream).body) {
        uint32_t word = uint32_t(index);
        SVGDefsAdd(state.defs, kSVGDefStream, name, &word, sizeof word);
    }
    ReleaseRef(stream);
}

} // namespace

void SVGReadSymbolDef(SVGState& state, const SVGTag& tag, int32_t number, std::string_view closing) {
    GraphicRecord* canvas = GraphicCreateCanvas(0);
    if (!canvas) return;
    SVGState own;
    uint32_t savedError = SVGImportError;
    SVGStateInit(own, canvas);
    // An overflow inside the definition is kept for the import's report.
    SVGImportError = savedError;
    ShortString name;
    float bounds[4] = {};
    uint32_t kind = 0;
    SVGAttribute a;
    for (int32_t p = tag.attrStart; p < tag.attrEnd;) {
        p = SVGNextAttribute(p, tag.attrEnd, a);
        std::string_view n = ShortStringView(a.name);
        if (n == "id" || n == "xml:id")
            name = ShortStringFrom(ShortStringView(a.value), 31);
        else if (n == "viewBox")
            SVGParseNumbers(a.value, bounds);
        else if (n == "kind")
            kind = SymKindFromName(ShortStringView(a.value));
        else if (n != "name")
            SVGPresentationAttribute(own, a);
    }
    // The definition's content is read with the page's style sheet in force.
    own.sheetStart = state.sheetStart;
    own.sheetEnd = state.sheetEnd;
    if (!SVGTagIsEmpty(tag)) {
        bool deep = gSVGNesting >= kSVGMaxDepth;
        if (!deep) {
            ++gSVGNesting;
            SVGReadChildren(own, closing);
            --gSVGNesting;
        } else {
            ++gSVGSkipped;
            gSVGSource.position = SVGFindTag(gSVGSource.position, gSVGSource.length, closing);
        }
        if (state.drawing && !deep) SVGStoreSymbolStream(state, canvas, bounds, kind, name, number);
    }
    // Patterns of the definition stay in its own store; the stream refers to none of them.
    SVGReleaseDefinitions(own.defs);
    SVGStateDispose(own);
    GraphicDispose(canvas);
}

namespace {

// A symbol object on the stream, inside a symbol being read.
void SVGMakeSymbolInstance(SVGState& state, const FloatRect& r, uint32_t kind, int32_t index,
                           const ShortString& article) {
    SymbMainItem item{};
    item.symb.head.code = 0x8B1;
    item.symb.head.size = sizeof item;
    item.symb.frame = r;
    item.symb.kind = kind;
    item.symb.extension = uint32_t(index);
    // The article type the file gives the symbol, which its reference takes when the page registers it.
    item.type[0] = uint8_t(std::min<int>(article.length, 63));
    std::memcpy(item.type + 1, article.text, item.type[0]);
    ObjNewSymb(state.drawing, reinterpret_cast<const uint8_t*>(&item), state.anchor);
    SelectLast(state.drawing);
}

// A picture object showing the stream.
void SVGMakeStreamPicture(SVGState& state, const FloatRect& r, int32_t index) {
    ObjNewStreamPict(state.drawing, r, uint32_t(index), kStatusSelected);
}

void SVGPlaceStream(SVGState& state, uint32_t kind, int32_t index, const ShortString& article = {}) {
    if (!(state.flags & kSVGVisible) || !state.drawing) return;
    FloatRect bounds = GraphicExtStreamBounds(state.drawing->extensions, index);
    float s = SVGMatrixScale(state.matrix);
    // The page turns a placed drawing about its frame's corner: the corner is where the turned drawing's bounds
    // begin, so that the drawing lands where the file shows it.
    FloatPoint o = SVGMapPoint(SVGMatrixWithRotation(state), {bounds.x, bounds.y});
    FloatRect r{o.x, o.y, bounds.w * s, bounds.h * s};
    Pen.lineColor = state.strokeColor == kSVGNoStroke ? 0 : state.strokeColor + state.strokeAlpha;
    Pen.rotation = PlacedRotation(state);
    if (gSVGSource.flags & kSVGInsideSymbol)
        SVGMakeSymbolInstance(state, r, kind, index, article);
    else
        SVGMakeStreamPicture(state, r, index);
}

// A stored element read again as if it stood at the place of the use. Elements that would read content or
// children from the document's position (groups, texts) are read from their own place with a cursor of their own.
void SVGUseDefinition(SVGState& state, const ShortString& name) {
    SVGDefinition def = StyleGetBodyByName(state.defs, name);
    if (def.tag != kSVGDefElement || def.size < 40) return;
    SVGTag tag;
    tag.name = ShortStringFrom(
        std::string_view(reinterpret_cast<const char*>(def.body) + 1, std::min<size_t>(def.body[0], 31)));
    uint32_t range[2];
    std::memcpy(range, def.body + 32, 8);
    tag.attrStart = int32_t(range[0]);
    tag.attrEnd = int32_t(range[1]);
    if (tag.attrStart < 0 || tag.attrEnd > gSVGSource.length || tag.attrStart > tag.attrEnd) return;
    if (gSVGNesting >= kSVGMaxDepth || gSVGRereads >= kSVGMaxRereads) {
        ++gSVGSkipped;
        return;
    }
    ++gSVGNesting;
    ++gSVGRereads;
    int32_t saved = gSVGSource.position;
    gSVGSource.position = std::min(tag.attrEnd + 1, gSVGSource.length);
    SVGReadElement(state, tag);
    gSVGSource.position = saved;
    --gSVGRereads;
    --gSVGNesting;
}

} // namespace

void SVGReadUse(SVGState& parent, const SVGTag& tag) {
    SVGState state = parent;
    ShortString name;
    FloatPoint offset{0, 0};
    uint32_t kind = 0;
    ShortString article;
    SVGAttribute a;
    for (int32_t p = tag.attrStart; p < tag.attrEnd;) {
        p = SVGNextAttribute(p, tag.attrEnd, a);
        std::string_view n = ShortStringView(a.name);
        if (n == "xlink:href" || n == "href")
            name = HrefName(a);
        else if (n == "x")
            offset.x = state.anchor.x = SVGPlainNumber(a.value);
        else if (n == "y")
            offset.y = state.anchor.y = SVGPlainNumber(a.value);
        else if (n == "dx")
            offset.x += SVGPlainNumber(a.value);
        else if (n == "dy")
            offset.y += SVGPlainNumber(a.value);
        else if (n == "kind")
            kind = SymKindFromName(ShortStringView(a.value));
        else if (n == "article")
            SVGReadText(reinterpret_cast<const uint8_t*>(a.value.text), 0, a.value.length, article);
        else if (n != "width" && n != "height")
            SVGPresentationAttribute(state, a);
    }
    state.anchor = SVGMapPoint(state.matrix, state.anchor);
    // The offset acts in the use's user space, before its transform.
    state.matrix.tx += state.matrix.a * offset.x + state.matrix.c * offset.y;
    state.matrix.ty += state.matrix.b * offset.x + state.matrix.d * offset.y;
    int32_t index = 0;
    SVGDefinition made = SVGDefsFindTagged(state.defs, name, kSVGDefStream);
    if (made.body && made.size >= 4) {
        uint32_t word;
        std::memcpy(&word, made.body, 4);
        index = int32_t(word);
    } else {
        index = SVGFindStream(state.drawing, name);
    }
    if (index > 0) {
        SVGPlaceStream(state, kind, index, article);
        return;
    }
    SVGUseDefinition(state, name);
}

namespace {

// A begin-symbol object over the rectangle mapped into the page; the objects that follow belong to the symbol.
void SVGMakeSymbolBegin(SVGState& state, float x, float y, float w, float h) {
    float s = SVGMatrixScale(state.matrix);
    FloatPoint o = SVGMapPoint(state.matrix, {x, y});
    ObjNewSymbolBegin(state.drawing, {o.x, o.y, w * s, h * s}, PlacedRotation(state), kStatusSelected);
    gSVGSource.flags |= kSVGInsideSymbol;
}

} // namespace

void SVGReadDesk(SVGState& parent, const SVGTag& tag) {
    SVGState state = parent;
    uint32_t type = 0;
    float x = 0, y = 0, w = 0, h = 0;
    SVGAttribute a;
    for (int32_t p = tag.attrStart; p < tag.attrEnd;) {
        p = SVGNextAttribute(p, tag.attrEnd, a);
        std::string_view n = ShortStringView(a.name);
        if (n == "type")
            type = SVGFourChar(a.value);
        else if (n == "x")
            x = state.anchor.x = SVGPlainNumber(a.value);
        else if (n == "y")
            y = state.anchor.y = SVGPlainNumber(a.value);
        else if (n == "width")
            w = SVGPlainNumber(a.value);
        else if (n == "height")
            h = SVGPlainNumber(a.value);
        else
            SVGPresentationAttribute(state, a);
    }
    FloatPoint anchor = SVGMapPoint(state.matrix, state.anchor);
    GraphicRecord* g = state.drawing;
    if (!g) return;
    if (type == kDeskPoint) {
        ObjNewAnsPoint(g, anchor, kStatusSelected);
    } else if (type == kDeskBegin) {
        SVGMakeSymbolBegin(state, x, y, w, h);
    } else if (type == kDeskEnd) {
        ObjNewSymbolEnd(g);
        gSVGSource.flags &= ~kSVGInsideSymbol;
    }
}

// ---- Markers

namespace {

// The marker's children, from just after its start tag up to "/marker", into the marker's own context.
void SVGReadMarkerContent(SVGState& state, int32_t start) {
    ReadRangeAsChildren(state, start, "/marker");
}

void SVGDrawMarker(const SVGState& shape, const ShortString& id, FloatPoint at, FloatPoint direction) {
    if (id.length == 0) return;
    SVGDefinition def = StyleGetBodyByName(shape.defs, id);
    if (def.tag != kSVGDefMarker || def.size < 40) return;
    uint32_t range[2];
    std::memcpy(range, def.body + 32, 8);
    SVGTag tag;
    tag.attrStart = int32_t(range[0]);
    tag.attrEnd = int32_t(range[1]);
    if (tag.attrStart < 0 || tag.attrEnd > gSVGSource.length || tag.attrStart > tag.attrEnd) return;
    // A marker drawn inside its own content (directly or through another marker) is a reference loop: each
    // round would multiply the work by the vertices that carry it. The inner use is passed over.
    static std::vector<int32_t> drawing;
    if (gSVGNesting >= kSVGMaxDepth || gSVGRereads >= kSVGMaxRereads ||
        std::find(drawing.begin(), drawing.end(), tag.attrStart) != drawing.end()) {
        ++gSVGSkipped;
        return;
    }
    SVGState state;
    uint32_t savedError = SVGImportError;
    SVGStateInit(state, shape.drawing);
    SVGImportError = savedError;
    // The marker's content may refer to the document's definitions (its gradients, other markers).
    RecordArray* own = state.defs;
    state.defs = shape.defs;
    state.sheetStart = shape.sheetStart;
    state.sheetEnd = shape.sheetEnd;
    float box[4] = {}, refX = 0, refY = 0, mw = 3, mh = 3, unitScale = 1, angle = 0;
    SVGAttribute a;
    for (int32_t p = tag.attrStart; p < tag.attrEnd;) {
        p = SVGNextAttribute(p, tag.attrEnd, a);
        std::string_view n = ShortStringView(a.name);
        if (n == "viewBox")
            SVGParseNumbers(a.value, box);
        else if (n == "refX")
            refX = SVGPlainNumber(a.value);
        else if (n == "refY")
            refY = SVGPlainNumber(a.value);
        else if (n == "markerWidth")
            mw = SVGPlainNumber(a.value);
        else if (n == "markerHeight")
            mh = SVGPlainNumber(a.value);
        else if (n == "markerUnits")
            unitScale = Is(a.value, "strokeWidth") ? state.strokeWidth : 1;
        else if (n == "orient")
            angle = Is(a.value, "auto") ? float(GeoVectorAngle(direction.x, direction.y)) : SVGPlainNumber(a.value);
        else if (n != "id")
            SVGPresentationAttribute(state, a);
    }
    bool empty = false;
    {
        SVGTag probe = tag;
        probe.name = ShortString{};
        empty = SVGTagIsEmpty(probe);
    }
    float scale[2], size[2] = {mw, mh}, extent[2] = {box[2], box[3]};
    if (!empty && SVGViewportScale(scale, size, extent)) {
        double r = double(angle) * kPi / 180;
        float co = float(std::cos(r)), si = float(std::sin(r));
        float sx = scale[0] * unitScale, sy = scale[1] * unitScale;
        // translate(point) x rotate x scale x translate(-ref): the last acts first on the content.
        AffineMatrix m{1, 0, 0, 1, -refX, -refY};
        m = SVGMatrixConcat(m, {sx, 0, 0, sy, 0, 0});
        m = SVGMatrixConcat(m, {co, si, -si, co, 0, 0});
        m = SVGMatrixConcat(m, {1, 0, 0, 1, at.x, at.y});
        state.matrix = m;
        ++gSVGNesting;
        ++gSVGRereads;
        drawing.push_back(tag.attrStart);
        SVGReadMarkerContent(state, std::min(tag.attrEnd + 1, gSVGSource.length));
        drawing.pop_back();
        --gSVGRereads;
        --gSVGNesting;
    }
    state.defs = own;
    SVGStateDispose(state);
}

FloatPoint Delta(FloatPoint a, FloatPoint b) {
    return {b.x - a.x, b.y - a.y};
}

// At the first point, pointing to the second.
void SVGPlaceStartMarker(const SVGState& state, const FloatPoint* points, int32_t count) {
    if (count >= 2) SVGDrawMarker(state, state.markerStart, points[0], Delta(points[0], points[1]));
}

// At every point between the ends, pointing to the next.
void SVGPlaceMidMarkers(const SVGState& state, const FloatPoint* points, int32_t count) {
    if (count < 2 || state.markerMid.length == 0) return;
    for (int32_t i = 1; i <= count - 2; ++i)
        SVGDrawMarker(state, state.markerMid, points[i], Delta(points[i], points[i + 1]));
}

// At the last point, pointing away from the one before.
void SVGPlaceEndMarker(const SVGState& state, const FloatPoint* points, int32_t count) {
    if (count >= 2)
        SVGDrawMarker(state, state.markerEnd, points[count - 1], Delta(points[count - 2], points[count - 1]));
}

} // namespace

void SVGPlaceStartEndMarkers(const SVGState& state, const FloatPoint* points, int32_t count) {
    SVGPlaceStartMarker(state, points, count);
    SVGPlaceEndMarker(state, points, count);
}

void SVGPlaceMarkers(const SVGState& state, const FloatPoint* points, int32_t count) {
    SVGPlaceStartMarker(state, points, count);
    SVGPlaceMidMarkers(state, points, count);
    SVGPlaceEndMarker(state, points, count);
}

void SVGPlacePathMidMarkers(const SVGState& state, const FloatPoint* points, const uint8_t* kinds, int32_t count) {
    if (count < 2 || state.markerMid.length == 0) return;
    for (int32_t i = 1; i <= count - 2; ++i) {
        uint8_t k = kinds[i];
        if (k == kSVGPointLine || k == kSVGPointQuad || k == kSVGPointCubic)
            SVGDrawMarker(state, state.markerMid, points[i], Delta(points[i], points[i + 1]));
    }
}
