// The SVG import's frame (entries, element dispatch, the root element and its page set-up, the error note, the
// definitions carried into the page) and the readers of groups, shapes and paths.
#include "exchange/svg_import.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "core/file_services.h"
#include "core/geometry.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/object_constructors.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "editing/info_bar_hooks.h"
#include "fileformats/key_names.h"
#include "fileformats/page_file.h"
#include "render/bounds.h"
#include "render/selection.h"
#include "ui/alerts.h"

uint32_t gSVGNesting = 0;
uint32_t gSVGRereads = 0;
int64_t gSVGElements = 0;
int32_t gSVGSkipped = 0;
GraphicRecord* gSVGTargetPage = nullptr;

namespace {
// The page of the running import and the objects it held before: the object limit counts what the import adds.
GraphicRecord* gSVGPage = nullptr;
int32_t gSVGObjectsBefore = 0;
} // namespace

namespace {

constexpr double kPi = 3.14159265359;
constexpr int32_t kPointListCapacity = 128;
// The sheet of a foreign file is kept within these sizes (document units), whatever its width and height say.
constexpr float kSheetMin = 40, kSheetMax = 40000;

// Counts the element nesting for the readers that recurse; false when the element is too deep to be read.
struct Nest {
    bool ok;
    Nest() : ok(gSVGNesting < kSVGMaxDepth) {
        if (ok)
            ++gSVGNesting;
        else
            ++gSVGSkipped;
    }
    ~Nest() {
        if (ok) --gSVGNesting;
    }
};

bool Is(const ShortString& s, std::string_view v) {
    return ShortStringView(s) == v;
}

// The style handler for the attributes a reader does not take itself.
void Style(SVGState& state, const SVGAttribute& a) {
    SVGPresentationAttribute(state, a);
}

// Appends a whole entry (head and body) to a style store.
void StyleStoreAppend(RecordArray* store, const StyleHead& head, const uint8_t* body) {
    StyleAddHead(store, head);
    StyleAddBody(store, body, int32_t(head.size - sizeof head));
}

// Copies the gradients and patterns of the import's store into the page's style store, in store order; a pattern's
// path goes with it (the store no longer holds it).
void CarryDefinitions(GraphicRecord* g, RecordArray* defs) {
    if (!GraphicStylesToWrite(g) || !defs || defs == g->styles) return;
    StyleFind(defs, [&](uint8_t* r) {
        StyleHead head;
        std::memcpy(&head, r, sizeof head);
        if (head.tag != kSVGDefGradient && head.tag != kSVGDefPattern) return false;
        StyleStoreAppend(g->styles, head, r + sizeof head);
        if (head.tag == kSVGDefPattern && head.size >= sizeof head + kPatternBodySize)
            std::memset(r + sizeof head + 28, 0, 4);
        return false;
    });
}

// Releases what the store still owns: the paths of patterns that were not carried into a page.
void ReleaseDefinitions(RecordArray* defs) {
    if (!defs) return;
    StyleFind(defs, [](uint8_t* r) {
        StyleHead head;
        std::memcpy(&head, r, sizeof head);
        if (head.tag == kSVGDefPattern && head.size >= sizeof head + kPatternBodySize)
            StyleReleasePattern(r + sizeof head);
        return false;
    });
}

void SVGResetPage(GraphicRecord* g) {
    GraphicRefreshUnit(g);
    GraphicWindowRedrawFormatItems(g);
    GraphicAddDefaultLayer(g);
    GraphicResetPrint(g);
}

} // namespace

void SVGReleaseDefinitions(RecordArray* defs) {
    ReleaseDefinitions(defs);
}

// ---- Code tables of the markup

uint16_t SVGFormatCode(std::string_view name) {
    static constexpr std::string_view names[] = {"A4", "A3", "A2", "A1", "A0"};
    for (uint16_t i = 0; i < 5; ++i)
        if (name == names[i]) return i;
    return 7;
}

uint32_t SVGFourChar(const ShortString& value) {
    if (value.length != 4) return 0;
    return FourCC(value.text[0], value.text[1], value.text[2], value.text[3]);
}

uint16_t SVGFieldCode(uint32_t tag) {
    static constexpr const char* tags[] = {"sKen", "sAnl", "sOrt", "sLge", "sAns", "sQue", "sTyp", "sBez",
                                           "sTx1", "sTx2", "sTx3", "sTx4", "sBem", "qPin", "qBez"};
    for (uint16_t i = 0; i < 15; ++i)
        if (FourCC(tags[i][0], tags[i][1], tags[i][2], tags[i][3]) == tag) return uint16_t(193 + i);
    return 0;
}

// ---- Frame

void SVGReportError(uint32_t error) {
    if (error == 0) return;
    const char* text = error == 1   ? "Polygon overflow"
                       : error == 2 ? "Path overflow"
                       : error == 3 ? "Dictionary overflow"
                                    : "";
    static_cast<void>(AlertNoteStrings(ShortStringFrom("SVG Import Error"), ShortStringFrom(text)));
}

// About the bytes of markup per element of a drawing, and the bytes of the object block one element makes: the page's
// object index and stream are reserved from the file's length, so that a large drawing does not grow them over and
// over (each time moving what it holds into fresh memory).
constexpr int64_t kSVGBytesPerElement = 48;
constexpr int64_t kSVGBlockBytes = 96;

OSStatusCode SVGImportData(GraphicRecord* g, const uint8_t* bytes, int32_t length, SVGImportReport* report) {
    SVGSetSource(bytes, length, gSVGSource.flags);
    if (g && length > 0) GraphicReserve(g, length / kSVGBytesPerElement, length / kSVGBytesPerElement * kSVGBlockBytes);
    int32_t before = g ? ObjIndexCount(g) : 0;
    gSVGNesting = 0;
    gSVGRereads = 0;
    gSVGElements = 0;
    gSVGSkipped = 0;
    gSVGPage = g;
    gSVGObjectsBefore = before;
    gSVGTargetPage = g && (g->kind & kGraphicPage) ? g : nullptr;
    SVGState state;
    SVGStateInit(state, g);
    SVGReadChildren(state, "/svg");
    bool stopped = gSVGSource.length == 0 && length > 0;
    CarryDefinitions(g, state.defs);
    if (g) GraphicUpdateSelectedBoundsAll(g);
    ReleaseDefinitions(state.defs);
    SVGStateDispose(state);
    if (report) {
        report->error = SVGImportError;
        report->objects = (g ? ObjIndexCount(g) : 0) - before;
        report->skipped = gSVGSkipped;
        report->stopped = stopped;
    }
    gSVGSource = SVGSource{nullptr, 0, 0, gSVGSource.flags};
    SVGForgetStyleSheets();
    gSVGTargetPage = nullptr;
    return kStatusOK;
}

namespace {

// Whether the text is SVG markup: after an optional byte order mark, the XML declaration, processing
// instructions, comments, a document type declaration and white space, its first element is "svg" (with or
// without a namespace prefix).
bool IsSVGMarkup(const uint8_t* bytes, size_t n) {
    std::string_view text(reinterpret_cast<const char*>(bytes), n);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    auto skipPast = [&](std::string_view end) {
        size_t at = text.find(end);
        text.remove_prefix(at == std::string_view::npos ? text.size() : at + end.size());
    };
    for (;;) {
        size_t start = text.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) return false;
        text.remove_prefix(start);
        if (text.substr(0, 2) == "<?") {
            skipPast("?>");
        } else if (text.substr(0, 4) == "<!--") {
            skipPast("-->");
        } else if (text.substr(0, 2) == "<!") {
            // A document type declaration, with its internal subset when it has one.
            size_t close = text.find('>'), subset = text.find('[');
            skipPast(subset < close ? "]>" : ">");
        } else {
            break;
        }
    }
    if (text.empty() || text[0] != '<') return false;
    text.remove_prefix(1);
    size_t end = text.find_first_of(" \t\r\n/>");
    if (end == std::string_view::npos) return false;
    std::string_view name = text.substr(0, end);
    size_t colon = name.find(':');
    if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
    return name == "svg";
}

} // namespace

OSStatusCode SVGImportURL(const std::string& path, GraphicRecord* g, SVGImportReport* report) {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    if (error || size == 0 || size > uint64_t(kSVGMaxFileBytes)) return kStatusCannotOpen;
    DataBuffer* data = URLReadData(path);
    if (!data) return kStatusCannotOpen;
    size_t n = DataLength(data);
    OSStatusCode status = kStatusCannotOpen;
    // Anything that is not SVG markup is refused as a file that cannot be read, not imported as an empty drawing.
    if (n > 0 && n <= size_t(kSVGMaxFileBytes) && IsSVGMarkup(DataBytes(data), n))
        status = SVGImportData(g, DataBytes(data), int32_t(n), report);
    ReleaseRef(data);
    return status;
}

OSStatusCode SVGImportIntoPage(const std::string& path, GraphicRecord* g) {
    SVGImportReport report;
    OSStatusCode status = SVGImportURL(path, g, &report);
    if (status != kStatusOK) return status;
    SVGReportError(report.error);
    GraphicRefreshInfo(g);
    return kStatusOK;
}

GraphicRecord* SVGImportNewPage(const std::string& path) {
    GraphicRecord* g = GraphicCreatePage(0, uint16_t(0xFFFF));
    if (!g) return nullptr;
    if (SVGImportURL(path, g) != kStatusOK) {
        GraphicDispose(g);
        return nullptr;
    }
    return g;
}

OSStatusCode SVGImportFolderPage(const std::string& folder, const ShortString& name, GraphicRecord* g) {
    std::string file = folder;
    if (!file.empty() && file.back() != '/') file += '/';
    file += ShortStringToStd(ShortStringFrom(ShortStringView(name), 63));
    SVGImportReport report;
    if (SVGImportURL(file, g, &report) != kStatusOK) return kStatusCannotOpen;
    SVGReportError(report.error);
    return kStatusOK;
}

OSStatusCode SVGSavePageFile(const std::string& folder, GraphicRecord* g, int32_t n) {
    return DocSaveImportedPage(folder, g, n);
}

// ---- Dispatch

void SVGReadChildren(SVGState& state, std::string_view closing) {
    SVGTag tag;
    while (gSVGSource.position < gSVGSource.length) {
        int32_t next = SVGNextTag(gSVGSource.position, gSVGSource.length, tag);
        if (tag.attrEnd == 0) {
            gSVGSource.position = gSVGSource.length;
            return;
        }
        gSVGSource.position = next;
        if (tag.name.length == 0) continue;
        if (uint8_t(tag.name.text[0]) < 'A') {
            if (Is(tag.name, closing)) return;
            continue;
        }
        SVGReadElement(state, tag);
    }
}

void SVGReadElement(SVGState& state, const SVGTag& tag) {
    int32_t made =
        state.drawing ? ObjIndexCount(state.drawing) - (state.drawing == gSVGPage ? gSVGObjectsBefore : 0) : 0;
    if (++gSVGElements > kSVGMaxElements || made > kSVGMaxObjects) {
        ++gSVGSkipped;
        gSVGSource.length = 0;
        return;
    }
    std::string_view n = ShortStringView(tag.name);
    if (n == "g")
        SVGReadGroup(state, tag);
    else if (n == "line")
        SVGReadLine(state, tag);
    else if (n == "rect")
        SVGReadRect(state, tag);
    else if (n == "circle" || n == "ellipse")
        SVGReadEllipse(state, tag);
    else if (n == "path")
        SVGReadPath(state, tag);
    else if (n == "polyline")
        SVGReadPointList(state, tag, false);
    else if (n == "polygon")
        SVGReadPointList(state, tag, true);
    else if (n == "text")
        SVGReadTextElement(state, tag);
    else if (n == "textArea")
        SVGReadTextArea(state, tag);
    else if (n == "defs")
        SVGReadDefs(state, tag);
    else if (n == "switch")
        SVGReadSwitch(state, tag);
    else if (n == "linearGradient" || n == "radialGradient" || n == "pattern" || n == "marker") {
        // Its attributes are its own: they do not restyle what follows.
        SVGState own = state;
        SVGReadDefinition(own, tag);
        // A marker's content is drawn where the marker is placed, not here.
        if (n == "marker" && !SVGTagIsEmpty(tag))
            gSVGSource.position = SVGFindTag(gSVGSource.position, gSVGSource.length, "/marker");
    } else if (n == "use")
        SVGReadUse(state, tag);
    else if (n == "desk")
        SVGReadDesk(state, tag);
    else if (n == "foreignObject")
        SVGReadForeignObject(state, tag);
    else if (n == "svg") {
        if (SVGReadRoot(state, tag) != 0) gSVGSource.length = 0;
    } else if (n == "metadata") {
        if (!SVGTagIsEmpty(tag)) gSVGSource.position = SVGFindTag(gSVGSource.position, gSVGSource.length, "/metadata");
    } else if (n == "DOCTYPE") {
        SVGRange subset;
        SVGBracketRange(gSVGSource.bytes, tag.attrStart, tag.attrEnd, subset, '[', ']');
        if (subset.end > subset.start) SVGReadEntities(state, subset.start, subset.end);
    }
}

int32_t SVGReadRoot(SVGState& state, const SVGTag& tag) {
    GraphicRecord* g = state.drawing;
    float width = 0, height = 0, box[4] = {}, border[2] = {};
    int32_t paper = -1;
    SVGAttribute a;
    for (int32_t p = tag.attrStart; p < tag.attrEnd;) {
        p = SVGNextAttribute(p, tag.attrEnd, a);
        std::string_view n = ShortStringView(a.name);
        if (n == "version" || n == "viewport-fill" || n == "viewport-fill-opacity") continue;
        // A percentage of the viewer's window says nothing about the drawing's size: taken as not given, so that
        // the view box gives the size (as a fraction it would shrink the drawing to a dot).
        bool percent = a.value.length > 0 && a.value.text[a.value.length - 1] == '%';
        if (n == "width")
            width = percent ? 0 : SVGLength(a.value);
        else if (n == "height")
            height = percent ? 0 : SVGLength(a.value);
        else if (n == "viewBox")
            SVGParseNumbers(a.value, box);
        else if (n == "format")
            paper = SVGFormatCode(ShortStringView(a.value));
        else if (n == "border")
            SVGParseNumbers(a.value, border);
        else if (n == "page") {
            if (g && g->pageNumber == 0)
                g->pageNumber = int16_t(std::clamp(SVGPlainNumber(a.value), -32768.0f, 32767.0f));
        } else if (n == "grid") {
            if (g && g->pageFormat < 0) g->grid = SVGPlainNumber(a.value);
        } else if (n == "unit") {
            if (g && g->pageFormat < 0) g->unit = UnitCodeFromName(ShortStringView(a.value));
        } else if (n == "plan") {
            float plan[4];
            SVGParseNumbers(a.value, plan);
            if (g && g->pageFormat < 0) g->pfad = {plan[0], plan[1], plan[2], plan[3]};
        } else {
            Style(state, a);
        }
    }
    if (paper >= 0) {
        if (g && g->pageFormat < 0 && width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height)) {
            float w = std::clamp(width, kSheetMin, kSheetMax), h = std::clamp(height, kSheetMin, kSheetMax);
            SVGResetPage(g);
            uint16_t format = uint16_t(paper | (w > h ? kPaperLandscape : 0));
            GraphicSetFormatRects(g, w / kUnitsPerMillimetre, h / kUnitsPerMillimetre, format);
            g->pageFormat = int16_t(format);
            g->page = {0, 0, w, h};
            g->draw = {border[0], border[1], w - 2 * border[0], h - 2 * border[1]};
        }
        return 0;
    }
    float scale[2], size[2] = {width, height}, extent[2] = {box[2], box[3]};
    if (!SVGViewportScale(scale, size, extent)) return -1;
    AffineMatrix fit{scale[0], 0, 0, scale[1], -box[0] * scale[0], -box[1] * scale[1]};
    state.matrix = SVGMatrixConcat(fit, state.matrix);
    return SVGFitPage(state, extent[0], extent[1]);
}

int32_t SVGFitPage(SVGState& state, float boxW, float boxH) {
    GraphicRecord* g = state.drawing;
    const AffineMatrix& m = state.matrix;
    float w = std::fabs(m.a * boxW + m.c * boxH), h = std::fabs(m.b * boxW + m.d * boxH);
    if (!std::isfinite(w) || !std::isfinite(h)) return -1;
    if (!g) return 0;
    if (g->pageFormat < 0) {
        SVGResetPage(g);
        float sw = std::clamp(w, kSheetMin, kSheetMax), sh = std::clamp(h, kSheetMin, kSheetMax);
        float mmW = sw / kUnitsPerMillimetre, mmH = sh / kUnitsPerMillimetre;
        GraphicSetFormatRects(g, mmW, mmH, PaperClassify(mmW, mmH));
        GraphicSetPfad(g, int32_t(prf.PrfPfadNumber));
    }
    state.matrix.tx += (g->page.w - w) / 2;
    state.matrix.ty += (g->page.h - h) / 2;
    return 0;
}

// ---- Switch

namespace {

// The conditions of an element: no extension is supported, the language is English, the features of SVG are.
bool ConditionsHold(const SVGTag& tag) {
    SVGAttribute a;
    for (int32_t p = tag.attrStart; p < tag.attrEnd;) {
        p = SVGNextAttribute(p, tag.attrEnd, a);
        if (Is(a.name, "requiredExtensions")) return false;
        if (Is(a.name, "systemLanguage")) {
            std::string_view v = ShortStringView(a.value);
            bool english = false;
            for (size_t at = 0; at <= v.size();) {
                size_t comma = std::min(v.find(',', at), v.size());
                std::string_view language = v.substr(at, comma - at);
                while (!language.empty() && language.front() == ' ')
                    language.remove_prefix(1);
                english |= language.substr(0, 2) == "en" && (language.size() == 2 || language[2] == '-');
                at = comma + 1;
            }
            if (!english) return false;
        }
    }
    return true;
}

// Passes an element whose start tag has just been read, with all its content.
void SkipElement(const SVGTag& tag) {
    if (SVGTagIsEmpty(tag)) return;
    std::string closing = "/" + ShortStringToStd(tag.name);
    int32_t depth = 1;
    SVGTag next;
    while (gSVGSource.position < gSVGSource.length) {
        int32_t after = SVGNextTag(gSVGSource.position, gSVGSource.length, next);
        if (next.attrEnd == 0) {
            gSVGSource.position = gSVGSource.length;
            return;
        }
        gSVGSource.position = after;
        if (Is(next.name, closing)) {
            if (--depth == 0) return;
        } else if (ShortStringView(next.name) == ShortStringView(tag.name) && !SVGTagIsEmpty(next)) {
            ++depth;
        }
    }
}

// The elements whose readers take their content with them.
bool ReadsItsContent(std::string_view n) {
    for (std::string_view e : {"g", "text", "textArea", "defs", "foreignObject", "metadata", "linearGradient",
                               "radialGradient", "pattern", "marker", "switch"})
        if (n == e) return true;
    return false;
}

} // namespace

void SVGReadSwitch(SVGState& state, const SVGTag& tag) {
    Nest nest;
    if (!nest.ok || SVGTagIsEmpty(tag)) return;
    bool chosen = false;
    SVGTag child;
    while (gSVGSource.position < gSVGSource.length) {
        int32_t next = SVGNextTag(gSVGSource.position, gSVGSource.length, child);
        if (child.attrEnd == 0) {
            gSVGSource.position = gSVGSource.length;
            return;
        }
        gSVGSource.position = next;
        if (child.name.length == 0) continue;
        if (uint8_t(child.name.text[0]) < 'A') {
            if (Is(child.name, "/switch")) return;
            continue;
        }
        // Only the first child whose conditions hold is drawn.
        if (chosen || !ConditionsHold(child)) {
            SkipElement(child);
            continue;
        }
        chosen = true;
        SVGState own = state; // a nested svg's view box applies to its own content only
        SVGReadElement(own, child);
        std::string_view n = ShortStringView(child.name);
        if (!ReadsItsContent(n) && !SVGTagIsEmpty(child) && gSVGSource.length > 0)
            SVGReadChildren(own, "/" + ShortStringToStd(child.name));
    }
}

// ---- Groups

void SVGApplyStyleRule(SVGState& state, const ShortString& name) {
    if (state.sheetEnd > state.sheetStart) SVGClassStyle(state, state.sheetStart, state.sheetEnd, name);
}

void SVGReadGroup(SVGState& parent, const SVGTag& tag) {
    Nest nest;
    if (!nest.ok) return;
    SVGState state = parent;
    ++state.depth;
    SVGAttribute a;
    for (int32_t p = tag.attrStart; p < tag.attrEnd;) {
        p = SVGNextAttribute(p, tag.attrEnd, a);
        if (Is(a.name, "id") || Is(a.name, "xml:id")) continue;
        if (Is(a.name, "class"))
            SVGApplyStyleRule(state, a.value);
        else
            Style(state, a);
    }
    if (SVGTagIsEmpty(tag)) return;
    SVGReadChildren(state, "/g");
}

// ---- Shapes

AffineMatrix SVGMatrixWithRotation(const SVGState& state) {
    if (state.rotation == 0) return state.matrix;
    double r = double(state.rotation) * kPi / 180;
    float co = float(std::cos(r)), si = float(std::sin(r));
    return SVGMatrixConcat({co, si, -si, co, 0, 0}, state.matrix);
}

namespace {

// Reads a shape's attributes: the geometric ones by the callback, the rest by the style handler. The element's
// style-sheet rule (by element name, then by class) is applied first.
template <typename Geometry> void ShapeAttributes(SVGState& state, const SVGTag& tag, Geometry geometry) {
    SVGApplyStyleRule(state, tag.name);
    // A rule that picks the shape out by its id is not read; what it gives the shape is unknown, and the default
    // fill (black) in its place would cover the drawing: such a shape is filled only by its own attributes.
    if (state.sheetEnd > state.sheetStart &&
        SVGSheetNamesId(state.sheetStart, state.sheetEnd, SVGGetId(tag.attrStart, tag.attrEnd)))
        state.fillKind = 0;
    SVGAttribute a;
    for (int32_t p = tag.attrStart; p < tag.attrEnd;) {
        p = SVGNextAttribute(p, tag.attrEnd, a);
        if (Is(a.name, "class")) {
            SVGApplyStyleRule(state, a.value);
            continue;
        }
        if (!geometry(a)) Style(state, a);
    }
}

bool Visible(const SVGState& state) {
    return (state.flags & kSVGVisible) && state.drawing;
}

// A matrix that turns or skews: the shape cannot stay an upright rectangle or oval.
bool Turns(const AffineMatrix& m) {
    return m.b != 0 || m.c != 0;
}

} // namespace

void SVGMakeRect(SVGState& state, float x, float y, float w, float h, float radius) {
    if (!Visible(state)) return;
    SVGApplyLineFill(state);
    GraphicRecord* g = state.drawing;
    float s = SVGMatrixScale(state.matrix);
    if (Turns(state.matrix)) {
        // The corners mapped one by one, as a closed polygon.
        FloatPoint c[5] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
        AffineMatrix m = SVGMatrixWithRotation(state);
        for (FloatPoint& q : c)
            q = SVGMapPoint(m, q);
        Pen.rotation = 0;
        ObjNewPoly(g, c, 5, uint16_t(uint32_t(kKindPoly) | kFlagClosed), kStatusSelected);
        return;
    }
    Pen.rotation = std::fmod(state.rotation, 180.0f);
    FloatRect r;
    if (Pen.rotation != 0) {
        FloatPoint o = SVGMapPoint(SVGMatrixWithRotation(state), {x, y});
        r = {o.x, o.y, w * s, h * s};
    } else {
        FloatPoint a = SVGMapPoint(state.matrix, {x, y}), b = SVGMapPoint(state.matrix, {x + w, y + h});
        r = {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    }
    if (radius != 0)
        ObjNewRRect(g, r, radius * s, kStatusSelected);
    else
        ObjNewRect(g, r.x, r.y, r.w, r.h, kStatusSelected);
}

void SVGReadRect(SVGState& parent, const SVGTag& tag) {
    SVGState state = parent;
    float x = 0, y = 0, w = 0, h = 0, r = 0;
    ShapeAttributes(state, tag, [&](const SVGAttribute& a) {
        std::string_view n = ShortStringView(a.name);
        if (n == "x")
            x = SVGPlainNumber(a.value);
        else if (n == "y")
            y = SVGPlainNumber(a.value);
        else if (n == "width")
            w = SVGPlainNumber(a.value);
        else if (n == "height")
            h = SVGPlainNumber(a.value);
        else if (n == "rx" || n == "r")
            r = SVGPlainNumber(a.value);
        else if (n != "ry")
            return false;
        return true;
    });
    SVGMakeRect(state, x, y, w, h, r);
}

void SVGMakeEllipse(SVGState& state, float cx, float cy, float rx, float ry) {
    if (!Visible(state)) return;
    SVGApplyLineFill(state);
    GraphicRecord* g = state.drawing;
    const AffineMatrix& m = state.matrix;
    // A turning matrix gives the oval its own rotation; the radii take the lengths of the matrix's axes.
    float angle = state.rotation, sx = SVGMatrixScale(m), sy = sx;
    if (Turns(m)) {
        angle += float(GeoVectorAngle(m.a, m.b));
        sx = std::hypot(m.a, m.b);
        sy = std::hypot(m.c, m.d);
    }
    FloatPoint p = SVGMapPoint(SVGMatrixWithRotation(state), {cx, cy});
    float ex = rx * sx, ey = ry * sy;
    if (Pen.fillKind == 1 && Pen.lineWidth == 0 && ex == ey && angle == 0) {
        Pen.lineWidth = ex / 2;
        Pen.lineColor = Pen.fillColor;
        ObjNewPoint(g, p, kStatusSelected);
        return;
    }
    FloatPoint origin{p.x - ex, p.y - ey};
    if (angle != 0) {
        double r = double(angle) * kPi / 180;
        origin = {float(p.x - (ex * std::cos(r) - ey * std::sin(r))),
                  float(p.y - (ex * std::sin(r) + ey * std::cos(r)))};
    }
    Pen.rotation = angle;
    ObjNewOval(g, {origin.x, origin.y, 2 * ex, 2 * ey}, kStatusSelected);
}

void SVGReadEllipse(SVGState& parent, const SVGTag& tag) {
    SVGState state = parent;
    float cx = 0, cy = 0, rx = 0, ry = 0;
    ShapeAttributes(state, tag, [&](const SVGAttribute& a) {
        std::string_view n = ShortStringView(a.name);
        if (n == "cx")
            cx = SVGPlainNumber(a.value);
        else if (n == "cy")
            cy = SVGPlainNumber(a.value);
        else if (n == "rx")
            rx = SVGPlainNumber(a.value);
        else if (n == "ry")
            ry = SVGPlainNumber(a.value);
        else if (n == "r")
            rx = ry = SVGPlainNumber(a.value);
        else
            return false;
        return true;
    });
    SVGMakeEllipse(state, cx, cy, rx, ry);
}

void SVGReadLine(SVGState& parent, const SVGTag& tag) {
    SVGState state = parent;
    FloatPoint pts[2] = {};
    ShapeAttributes(state, tag, [&](const SVGAttribute& a) {
        std::string_view n = ShortStringView(a.name);
        if (n == "x1")
            pts[0].x = SVGPlainNumber(a.value);
        else if (n == "y1")
            pts[0].y = SVGPlainNumber(a.value);
        else if (n == "x2")
            pts[1].x = SVGPlainNumber(a.value);
        else if (n == "y2")
            pts[1].y = SVGPlainNumber(a.value);
        else
            return false;
        return true;
    });
    AffineMatrix m = SVGMatrixWithRotation(state);
    for (FloatPoint& p : pts)
        p = SVGMapPoint(m, p);
    if (!Visible(state)) return;
    SVGApplyLine(state);
    Pen.rotation = 0;
    ObjNewLine(state.drawing, pts[0].x, pts[0].y, pts[1].x, pts[1].y, kStatusSelected);
    SVGPlaceMarkers(state, pts, 2);
}

int32_t SVGMakePointList(SVGState& state, FloatPoint* points, int32_t count, bool closed) {
    if (closed && count > 0 && count < kPointListCapacity) points[count++] = points[0];
    if (!Visible(state) || count < 2) return count;
    SVGApplyLineFill(state);
    Pen.rotation = 0;
    ObjNewPoly(state.drawing, points, count, uint16_t(closed ? uint32_t(kKindPoly) | kFlagClosed : uint32_t(kKindPoly)),
               kStatusSelected);
    return count;
}

void SVGReadPointList(SVGState& parent, const SVGTag& tag, bool closed) {
    SVGState state = parent;
    FloatPoint points[kPointListCapacity + 1];
    int32_t count = 0;
    ShapeAttributes(state, tag, [&](const SVGAttribute& a) {
        if (!Is(a.name, "points")) return false;
        // The pairs are read from the source: a list is not cut at 255 characters.
        const uint8_t* bytes = gSVGSource.bytes;
        int32_t p = a.valueStart, end = std::min(a.valueEnd, gSVGSource.length);
        while (p < end && count < kPointListCapacity) {
            FloatPoint q;
            int32_t next = SVGReadPoint(bytes, p, end, q);
            if (next <= p) break;
            bool digits = false;
            for (int32_t k = p; k < next; ++k)
                digits |= bytes[k] >= '0' && bytes[k] <= '9';
            if (!digits) break;
            points[count++] = q;
            p = next;
        }
        return true;
    });
    AffineMatrix m = SVGMatrixWithRotation(state);
    for (int32_t i = 0; i < count; ++i)
        points[i] = SVGMapPoint(m, points[i]);
    count = SVGMakePointList(state, points, count, closed);
    SVGPlaceMarkers(state, points, count);
}

namespace {

void MakeFilledPath(GraphicRecord* g, const FloatPoint* pt, const uint8_t* kind, int32_t count) {
    int32_t moves = 0;
    uint8_t bits = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (kind[i] == kSVGPointMove)
            ++moves;
        else
            bits |= kind[i];
    }
    bits &= kSVGPointLine | kSVGPointQuad | kSVGPointCubic;
    if (moves == 1 && bits == kSVGPointCubic) {
        ObjNewFilledPath(g, pt, count, uint16_t(uint32_t(kKindPath) | kFlagCubic), kStatusSelected);
        return;
    }
    if (moves == 1 && bits == kSVGPointQuad) {
        ObjNewFilledPath(g, pt, count, kKindPath, kStatusSelected);
        return;
    }
    if (moves == 1 && (bits == kSVGPointLine || bits == 0)) {
        std::vector<FloatPoint> poly;
        for (int32_t i = 0; i < count; ++i)
            poly.push_back(pt[i]);
        ObjNewPoly(g, poly.data(), int32_t(poly.size()), kKindPoly, kStatusSelected);
        return;
    }
    // A path of mixed segments: the object starts at the first point and every further point appends its segment,
    // raised to cubic form when any cubic segment is present, else in quadratic form.
    if ((bits & kSVGPointCubic) && count >= 4) {
        ObjNewFilledPath(g, pt, 1, uint16_t(uint32_t(kKindPath) | kFlagCubic), kStatusSelected);
        for (int32_t i = 1; i < count; ++i) {
            FloatPoint p = pt[i], q = pt[i - 1];
            switch (kind[i]) {
            case kSVGPointMove:
                PathAddLineCubic(g, q, p);
                break;
            case kSVGPointLine:
            case kSVGPointClose:
                PathAddLineCubicMid(g, q, p);
                break;
            case kSVGPointQuad:
                if (i >= 2) PathAddQuadAsCubic(g, pt[i - 2], q, p);
                break;
            case kSVGPointCubic:
                if (i >= 3) {
                    const FloatPoint three[3] = {pt[i - 2], q, p};
                    ObjAddPoints(g, three, 3);
                }
                break;
            default:
                break;
            }
        }
        return;
    }
    if (count < 3) return;
    ObjNewFilledPath(g, pt, 1, kKindPath, kStatusSelected);
    for (int32_t i = 1; i < count; ++i) {
        FloatPoint p = pt[i], q = pt[i - 1];
        switch (kind[i]) {
        case kSVGPointMove:
            PathAddLineQuadEnd(g, q, p);
            break;
        case kSVGPointLine:
        case kSVGPointClose:
            PathAddLineQuad(g, q, p);
            break;
        case kSVGPointQuad: {
            const FloatPoint two[2] = {q, p};
            ObjAddPoints(g, two, 2);
            break;
        }
        case kSVGPointCubic:
            if (i >= 3) PathAddCubicAsQuads(g, pt[i - 3], pt[i - 2], q, p);
            break;
        default:
            break;
        }
    }
}

// The curves carry a fill style of their own (none, as the pen says): a path without one is drawn with whatever
// fill the object before it left in the pen.
void MakeStrokedPath(GraphicRecord* g, const FloatPoint* pt, const uint8_t* kind, int32_t count) {
    enum { kMoved, kLine, kQuad, kCubic } run = kMoved;
    for (int32_t i = 1; i < count; ++i) {
        FloatPoint p = pt[i];
        switch (kind[i]) {
        case kSVGPointMove:
            run = kMoved;
            break;
        case kSVGPointLine:
            if (run == kLine) {
                ObjAddPoints(g, &p, 1);
            } else {
                FloatPoint two[2] = {pt[i - 1], p};
                ObjNewPoly(g, two, 2, kKindPoly, kStatusSelected);
            }
            run = kLine;
            break;
        case kSVGPointQuad:
            if (i >= 2) {
                if (run == kQuad) {
                    FloatPoint two[2] = {pt[i - 1], p};
                    ObjAddPoints(g, two, 2);
                } else {
                    FloatPoint three[3] = {pt[i - 2], pt[i - 1], p};
                    ObjNewFilledPath(g, three, 3, kKindPath, kStatusSelected);
                }
                run = kQuad;
            }
            break;
        case kSVGPointCubic:
            if (i >= 3) {
                if (run == kCubic) {
                    FloatPoint three[3] = {pt[i - 2], pt[i - 1], p};
                    ObjAddPoints(g, three, 3);
                } else {
                    FloatPoint four[4] = {pt[i - 3], pt[i - 2], pt[i - 1], p};
                    ObjNewFilledPath(g, four, 4, uint16_t(uint32_t(kKindPath) | kFlagCubic), kStatusSelected);
                }
                run = kCubic;
            }
            break;
        case kSVGPointClose:
            if (run == kLine) {
                ObjAddPoints(g, &p, 1);
            } else {
                ObjNewLine(g, pt[i - 1].x, pt[i - 1].y, p.x, p.y, kStatusSelected);
            }
            run = kLine;
            break;
        default:
            break;
        }
    }
}

} // namespace

void SVGMakePath(SVGState& state, const FloatPoint* points, const uint8_t* kinds, int32_t count) {
    if (count < 2 || !Visible(state)) return;
    SVGApplyLineFill(state);
    Pen.rotation = 0;
    if (state.fillKind != 0)
        MakeFilledPath(state.drawing, points, kinds, count);
    else {
        Pen.fillKind = 0;
        MakeStrokedPath(state.drawing, points, kinds, count);
    }
}

void SVGReadPath(SVGState& parent, const SVGTag& tag) {
    SVGState state = parent;
    // Room for the most points a path holds, not cleared: only the points read are ever used.
    SVGPathBuffer buffer{std::make_unique_for_overwrite<FloatPoint[]>(kSVGPathCapacity),
                         std::make_unique_for_overwrite<uint8_t[]>(kSVGPathCapacity)};
    std::unique_ptr<FloatPoint[]>& points = buffer.points;
    std::unique_ptr<uint8_t[]>& kinds = buffer.kinds;
    int32_t count = 0;
    ShapeAttributes(state, tag, [&](const SVGAttribute& a) {
        if (!Is(a.name, "d")) return false;
        count = SVGReadPathData(gSVGSource.bytes, a.valueStart, std::min(a.valueEnd, gSVGSource.length), points.get(),
                                kinds.get(), count);
        return true;
    });
    AffineMatrix m = SVGMatrixWithRotation(state);
    for (int32_t i = 0; i < count; ++i)
        points[size_t(i)] = SVGMapPoint(m, points[size_t(i)]);
    SVGMakePath(state, points.get(), kinds.get(), count);
    SVGPlacePathMidMarkers(state, points.get(), kinds.get(), count);
    SVGPlaceStartEndMarkers(state, points.get(), count);
}
