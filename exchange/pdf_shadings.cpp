/*
 * Reduces tiling patterns and shadings to what the import state can hold of a fill: a kind number,
 * a colour and a width. A pattern's cell is run by a small interpreter that collects points and
 * sets the colour, then the directions of its segments are matched with known hatches. A shading
 * gets its colours and a blend code from its function, and a direction or centre offset from its
 * coordinates, added into one kind number. Defaults are written to the state before the function
 * or the cell is read, because those steps may leave early.
 */
#include "exchange/pdf_shadings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "exchange/pdf_colors.h"
#include "exchange/pdf_import_utils.h"
#include "exchange/pdf_tokenizer.h"
#include "platform/pdf.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A name absent from the current resources is still tried in the content stream.
PdfObject* ResourceOf(PDFImportState& state, std::string_view category, std::string_view name) {
    PdfDict* dict = nullptr;
    if (state.resources && PdfDictGetDictionary(state.resources, category, &dict))
        if (PdfObject* object = PdfDictGetObject(dict, name)) return object;
    return state.contentStream ? PdfContentGetResource(state.contentStream, category, name) : nullptr;
}

PdfObject* PDFPatternFromResources(PDFImportState& state, std::string_view name) {
    return ResourceOf(state, "Pattern", name);
}

// Numbers truncated toward zero, kept in range.
int64_t Trunc(double v) {
    // The negated test also catches NaN, whose conversion to an integer would be undefined, as it
    // would be for values out of range.
    if (!(std::fabs(v) < 1e15)) return 0;
    return int64_t(v);
}

// The signature holds one hex digit per classified segment, the first segment highest, with the
// direction codes of PDFClassifyTile. Leading zeros vanish in it, so the counts are needed too:
// signature 0x0 means kind 9 with one segment, 13 with two and 21 with three.
struct TileCase {
    int32_t moves, segments;
    uint32_t signature;
    uint16_t kind;
};

// Cells whose kind depends on nothing but their shape, with equal steps.
constexpr TileCase kTileCases[] = {
    {1, 1, 0x0, 9},     {1, 1, 0x1, 10},      {1, 1, 0x4, 27},      {1, 1, 0x5, 28},    {2, 2, 0x00, 13},
    {2, 2, 0x01, 17},   {2, 2, 0x10, 17},     {2, 2, 0x11, 14},     {2, 2, 0x23, 19},   {2, 2, 0x32, 19},
    {3, 3, 0x000, 21},  {3, 3, 0x002, 29},    {3, 3, 0x003, 30},    {3, 3, 0x111, 22},  {4, 4, 0x0011, 18},
    {4, 4, 0x1100, 18}, {4, 4, 0x2222, 23},   {4, 4, 0x2233, 20},   {4, 4, 0x3322, 20}, {4, 4, 0x3333, 24},
    {5, 5, 0x0, 31},    {6, 6, 0x222333, 20}, {6, 6, 0x333222, 20}, {8, 8, 0x0, 32},
};

// Reads three bytes as 0xRRGGBB; a sample that would run past the end reads as 0.
uint32_t SampleAt(const uint8_t* d, size_t length, size_t offset) {
    if (offset + 3 > length) return 0;
    return uint32_t(d[offset]) << 16 | uint32_t(d[offset + 1]) << 8 | d[offset + 2];
}

int32_t Distance(uint32_t p, uint32_t q) {
    auto channel = [](uint32_t c, int shift) { return int32_t((c >> shift) & 0xFF); };
    return std::abs(channel(p, 16) - channel(q, 16)) + std::abs(channel(p, 8) - channel(q, 8)) +
           std::abs(channel(p, 0) - channel(q, 0));
}

// Packs two colours into one: each channel keeps the high four bits of the first and takes the
// high four bits of the last as its low ones. 0xFF8000 and 0x0040C0 give 0xF0840C.
uint32_t GradientColor(uint32_t first, uint32_t last) {
    return (first & 0xF0F0F0) | ((last >> 4) & 0x0F0F0F);
}

// A colour of an exponential function's C0 or C1 by its number of components.
bool FunctionColor(PdfDict* function, std::string_view key, uint32_t* color) {
    PdfArray* c = nullptr;
    if (!PdfDictGetArray(function, key, &c)) return false;
    double v[4] = {};
    // An array of more than four components is read as its first four, so as CMYK.
    size_t n = std::min<size_t>(PdfArrayGetCount(c), 4);
    for (size_t k = 0; k < n; ++k)
        PdfArrayGetNumber(c, k, &v[k]);
    if (n == 1)
        *color = PDFGrayToRGB(float(v[0]));
    else if (n == 3)
        *color = PDFComponentsToRGB(float(v[0]), float(v[1]), float(v[2]));
    else if (n == 4)
        *color = PDFCmykToRGB(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
    else
        return false;
    return true;
}

// The end colours of a function dictionary: an exponential function's C0 and C1 (black and white when absent),
// or for a stitching function the first colour of its first part and the last of its last.
bool DictionaryColors(PdfDict* function, uint32_t* first, uint32_t* last, int depth) {
    int64_t type = 0;
    PdfDictGetInteger(function, "FunctionType", &type);
    if (type == 2) {
        *first = 0;
        *last = 0xFFFFFF;
        // The results are ignored on purpose: a missing or odd array leaves the default set above.
        FunctionColor(function, "C0", first);
        FunctionColor(function, "C1", last);
        return true;
    }
    PdfArray* parts = nullptr;
    // The depth limit ends the recursion for stitching functions that contain themselves or nest
    // too deeply.
    if (type != 3 || depth > 4 || !PdfDictGetArray(function, "Functions", &parts)) return false;
    size_t n = PdfArrayGetCount(parts);
    PdfDict *head = nullptr, *tail = nullptr;
    uint32_t unused = 0;
    return n > 0 && PdfArrayGetDictionary(parts, 0, &head) && PdfArrayGetDictionary(parts, n - 1, &tail) &&
           DictionaryColors(head, first, &unused, depth + 1) && DictionaryColors(tail, &unused, last, depth + 1);
}

} // namespace

// Points and kinds grow together, so one index serves both; beyond the capacity a point is dropped
// without notice.
void PdfTilePath::Add(float x, float y, uint8_t kind) {
    if (int32_t(points.size()) >= kPdfPathCapacity) return;
    points.push_back({x, y});
    kinds.push_back(kind);
}

// Operators not listed here are passed over, so the points stay in the cell's own coordinates.
// Colour operators write straight into the state, which is how the hatch gets its colour.
void PDFRunTileContent(PDFImportState& state, const uint8_t* bytes, size_t length, PdfTilePath& path) {
    // A scanner of its own: the cell's strings must not reach the page's pending text run.
    PdfTokens t;
    if (state.work) t.encoding = state.work->tokens.encoding;
    path.points.clear();
    path.kinds.clear();
    size_t pos = 0;
    while (pos < length) {
        pos = PDFNextToken(t, bytes, pos, length);
        if (t.wordLength == 0) break;
        t.textCount = 0;
        std::string_view w = t.Word();
        auto O = [&t](int32_t k) { return t.Operand(k); };
        if (w == "m") {
            path.Add(O(0), O(1), kPdfPointMove);
        } else if (w == "l") {
            path.Add(O(0), O(1), kPdfPointLine);
        } else if (w == "c") {
            path.Add(O(0), O(1), kPdfPointCurveControl);
            path.Add(O(2), O(3), kPdfPointCurveControl);
            path.Add(O(4), O(5), kPdfPointCurveEnd);
        } else if (w == "v") {
            // Taken before anything is added: the current point serves as the first control point
            // of this curve.
            FloatPoint previous = path.points.empty() ? FloatPoint{} : path.points.back();
            path.Add(previous.x, previous.y, kPdfPointCurveControl);
            path.Add(O(0), O(1), kPdfPointCurveControl);
            path.Add(O(2), O(3), kPdfPointCurveEnd);
        } else if (w == "y") {
            path.Add(O(0), O(1), kPdfPointCurveControl);
            path.Add(O(2), O(3), kPdfPointCurveControl);
            path.Add(O(2), O(3), kPdfPointCurveEnd);
        } else if (w == "h") {
            if (!path.points.empty()) path.Add(path.points[0].x, path.points[0].y, kPdfPointClose);
        } else if (w == "re") {
            path.Add(O(0), O(1), kPdfPointRectOrigin);
            path.Add(O(2), O(3), kPdfPointRectSize);
        } else if (w == "cs") {
            state.fillSpace = PDFSetColorSpaceByName(state, t.Name());
        } else if (w == "sc") {
            state.fillColor = PDFColorToRGB(state, t.operands, t.count);
            state.fillKind = 1;
            state.fillWide = 0;
        } else if (w == "ri") {
            state.renderIntent = PDFRenderingIntent(t.Name());
        }
    }
}

// Counts moves and segments and builds the signature from the direction of each line and curve;
// rectangles and closing points do not count. Without a match fillKind stays as the caller or the
// cell's colour operator left it, while fillWide is written in any case.
void PDFClassifyTile(PDFImportState& state, const PdfTilePath& path, double xStep, double yStep) {
    int32_t moves = 0, segments = 0;
    uint32_t signature = 0;
    int64_t lastDx = 0;
    const std::vector<FloatPoint>& p = path.points;
    for (size_t i = 0; i < p.size(); ++i) {
        uint8_t kind = path.kinds[i];
        if (kind == kPdfPointMove) {
            ++moves;
            continue;
        }
        if (kind != kPdfPointLine && kind != kPdfPointCurveEnd) continue;
        ++segments;
        // A curve's start lies three points back, before its two control points. The check below
        // keeps the index from going under 0.
        size_t back = kind == kPdfPointLine ? 1 : 3;
        if (i < back) continue;
        int64_t dx = Trunc(double(p[i].x) - p[i - back].x), dy = Trunc(double(p[i].y) - p[i - back].y);
        int code = -1;
        if (kind == kPdfPointLine) {
            // Codes use truncated differences, so a line of (8.3, 0.4) counts as (8, 0) and gets
            // 0, horizontal. A line of another slope gets no digit but is still in the segment
            // count.
            if (dy == 0 && dx != 0)
                code = 0;
            else if (dx == 0 && dy != 0)
                code = 1;
            else if (dx + dy == 0)
                code = 2;
            else if (dx == dy)
                code = 3;
        } else {
            if (dy == 0 && dx != 0)
                code = 4;
            else if (dx == 0 && dy != 0)
                code = 5;
        }
        lastDx = dx;
        if (code >= 0) signature = signature * 16 + uint32_t(code);
    }
    // With unequal steps only one horizontal line followed by one vertical has kinds of its own.
    // Steps of 12.7 and 6.5 give kind 4103 and width 6.
    if (xStep != yStep) {
        if (moves == 2 && segments == 2 && signature == 0x01) state.fillKind = xStep > yStep ? 4103 : 4104;
        state.fillWide = uint16_t(std::clamp<int64_t>(Trunc(std::min(xStep, yStep)), 0, 0xFFFF));
        return;
    }
    double s = xStep, spacing = s;
    uint64_t absDx = uint64_t(lastDx < 0 ? -lastDx : lastDx);
    bool matched = false;
    for (const TileCase& c : kTileCases)
        if (c.moves == moves && c.segments == segments && c.signature == signature) {
            state.fillKind = c.kind;
            matched = true;
            break;
        }
    // Compares the step with the line's horizontal extent: at step 8 a line of (8, -8) spans the
    // cell and gives 11, while (4, -4) gives 4107.
    if (!matched && moves == 1 && segments == 1 && signature == 0x2) state.fillKind = s <= double(absDx) ? 11 : 4107;
    if (!matched && moves == 1 && segments == 1 && signature == 0x3) state.fillKind = s <= double(absDx) ? 12 : 4108;
    // A zigzag drawn in one stroke. Ending right of its start it gives 25, as (0, 0), (4, -4), (8,
    // 0) does; otherwise 26, as for (0, 0), (4, -4), (0, -8).
    if (!matched && moves == 1 && segments != 1 &&
        (signature == 0x23 || signature == 0x32 || signature == 0x232 || signature == 0x323) && !p.empty())
        state.fillKind = p.back().x > p.front().x ? 25 : 26;
    if (moves == 3 && segments == 3 && signature == 0x222) {
        // Step 8 has a kind of its own and keeps its width; a step of 12 gives kind 4111 and width
        // 8.
        state.fillKind = s == 8 ? 15 : 4111;
        if (s != 8) spacing = s / 1.5;
    }
    if (moves == 3 && segments == 3 && signature == 0x333) {
        state.fillKind = s == 8 ? 16 : 4112;
        if (s != 8) spacing = s / 1.5;
    }
    if (moves == 6 && segments == 6) {
        struct Third {
            uint32_t signature;
            uint16_t kind;
            double divisor;
        };
        // The divisor turns the step into the width: at step 12, three horizontals and three
        // diagonals give 4, six parallel diagonals give 6.
        constexpr Third kSixLines[] = {
            {0x000222, 4105, 3}, {0x000333, 4106, 3}, {0x222222, 4109, 2}, {0x333333, 4110, 2}};
        for (const Third& t : kSixLines)
            if (t.signature == signature) {
                state.fillKind = t.kind;
                spacing = s / t.divisor;
            }
    }
    // Clamped before the cast, so a negative step gives 0 and a huge one does not wrap.
    state.fillWide = uint16_t(std::clamp<int64_t>(Trunc(spacing), 0, 0xFFFF));
}

int32_t PDFReadPattern(PDFImportState& state, const PdfObject* object) {
    state.fillKind = 1;
    state.fillWide = 0;
    PdfStream* stream = nullptr;
    if (!object || !PdfObjectGetStream(object, &stream)) return 0;
    PdfDict* dict = PdfStreamGetDictionary(stream);
    double xStep = 0, yStep = 0;
    if (dict) {
        PdfDictGetNumber(dict, "XStep", &xStep);
        PdfDictGetNumber(dict, "YStep", &yStep);
        PdfDict* resources = nullptr;
        if (PdfDictGetDictionary(dict, "Resources", &resources)) state.resources = resources;
    }
    std::vector<uint8_t> data;
    PdfDataFormat format = PdfDataFormat::Raw;
    PdfTilePath path;
    // A cell that cannot be decoded leaves the path empty; the classifier then finds nothing, the
    // kind stays 1 and the pattern still counts as read.
    if (PDFDecodeStream(state.work, stream, data, format) && format == PdfDataFormat::Raw)
        PDFRunTileContent(state, data.data(), data.size(), path);
    PDFClassifyTile(state, path, xStep, yStep);
    return 1;
}

void PDFSetPattern(PDFImportState& state, std::string_view name) {
    if (name.empty()) return;
    // A pattern the resources do not hold, or one that is no tiling stream (a shading pattern), fills nothing: its
    // shading is skipped, and painting the pattern's colour in its place would cover the drawing with black.
    if (!PDFReadPattern(state, PDFPatternFromResources(state, name))) {
        state.fillKind = 0;
        if (state.work) ++state.work->skipped.patterns;
    }
}

// Walks back from p one sample at a time, comparing each with the second sample of the table.
// While a gradient that goes out and returns is followed backwards, the distance grows up to the
// turn, and the first drop marks it. A gradient that runs one way drops at the second step, so its
// turn lies near the end. 765 is the largest distance possible, which ends the walk at once.
size_t PDFGradientTurn(const uint8_t* d, size_t length, size_t p) {
    if (p < 7) return 0;
    uint32_t second = SampleAt(d, length, 3);
    int32_t previous = 0, distance = 0;
    while (p > 6) {
        distance = Distance(SampleAt(d, length, p - 3), second);
        if (distance < previous || distance == 765) return p - 3;
        previous = distance;
        p -= 3;
    }
    return size_t(distance);
}

// Even codes run counterclockwise from 0 for right through 4, 8 and 12. Whatever lies between two
// axes shares one code: (5, 1) and (1, 5) both give 2.
uint16_t PDFAxialDirection(double dx, double dy) {
    if (dy == 0) return dx < 0 ? 8 : 0;
    if (dx == 0) return dy > 0 ? 4 : 12;
    if (dy > 0) return dx < 0 ? 6 : 2;
    return dx > 0 ? 14 : 10;
}

// The direction of (dx, dy) in radians.
double PDFAngleOf(double dx, double dy) {
    if (dy == 0) return dx < 0 ? kPi : 0;
    if (dx == 0) return dy > 0 ? kPi / 2 : -kPi / 2;
    // The arctangent covers only the right half plane, so pi is added for the left: (-1, -1) gives
    // 5/4 pi.
    return std::atan(dy / dx) + (dx < 0 ? kPi : 0);
}

uint16_t PDFRadialOffsetCode(double dx, double dy, double r) {
    // 68 is 16 * 4 + 4, the middle cell in both directions.
    if (dx == 0 && dy == 0) return 68;
    double a = PDFAngleOf(dx, dy);
    // A radius of 0 puts any offset at the edge.
    double k = r > 0 ? std::sqrt(dx * dx + dy * dy) / r : 8;
    auto cell = [](double v) {
        // Rounds to quarters of the radius, with -1 at cell 0, 0 at 4 and 1 at 8. An offset of
        // half the radius to the right falls in cells 6 and 4, code 100.
        double c = std::trunc((v + 1.125) * 4);
        return int32_t(std::isnan(c) ? 0 : std::clamp(c, 0.0, 8.0));
    };
    return uint16_t(16 * cell(k * std::cos(a)) + cell(k * std::sin(a)));
}

void PDFReadShadingFunction(PDFImportState& state, PdfDict* shading, uint32_t extend, bool radial) {
    PdfObject* function = PdfDictGetObject(shading, "Function");
    PdfDict* dict = nullptr;
    PdfStream* stream = nullptr;
    if (function && PdfObjectGetDictionary(function, &dict)) {
        uint32_t first = 0, last = 0;
        // A function dictionary yields colours only; the kind keeps the 0 set by PDFReadShading.
        if (DictionaryColors(dict, &first, &last, 0)) state.fillColor = GradientColor(first, last);
        return;
    }
    if (!function || !PdfObjectGetStream(function, &stream)) return;
    std::vector<uint8_t> data;
    PdfDataFormat format = PdfDataFormat::Raw;
    if (!PDFDecodeStream(state.work, stream, data, format) || format != PdfDataFormat::Raw || data.size() < 6) return;
    const uint8_t* d = data.data();
    size_t length = data.size();
    // An end that is extended uses its outermost sample, otherwise the one next to it. For axial
    // shadings the sample at the turn replaces last further down.
    uint32_t first = SampleAt(d, length, (extend & 1) ? 0 : 3);
    uint32_t last = SampleAt(d, length, (extend & 2) ? length - 3 : length - 6);
    if (!radial) {
        size_t turn = length >= 9 ? PDFGradientTurn(d, length, length - 9) : 0;
        last = SampleAt(d, length, turn);
        // Gives the turn's place in eighths, counted from the end. In 768 bytes a one-way gradient
        // turns at 753, which gives 0; a turn at 381, halfway, gives 4 and so kind 64.
        double steps = 8 - std::nearbyint(8.0 * double(turn) / double(length - 3));
        state.fillKind = uint16_t(std::clamp(steps, 0.0, 8.0) * 16);
    } else if (SampleAt(d, length, ((length - 3) / 6) * 3) == first) {
        // The middle sample equals the first colour, so the same colour is stored at both ends.
        state.fillKind = 64;
        last = first;
    } else {
        // Sample at a quarter of the table: 32 if it still has the first colour, 96 if it already
        // has the last, else 0.
        uint32_t quarter = SampleAt(d, length, ((length - 3) / 12) * 3);
        if (quarter == first)
            state.fillKind = 32;
        else if (quarter == last)
            state.fillKind = 96;
    }
    state.fillColor = GradientColor(first, last);
}

int32_t PDFReadShading(PDFImportState& state, const PdfObject* object) {
    PdfDict* dict = nullptr;
    if (!object || !PdfObjectGetDictionary(object, &dict)) return 0;
    PdfArray* space = nullptr;
    if (state.work && PdfDictGetArray(dict, "ColorSpace", &space)) PDFColorSpaceFromArray(*state.work, space);
    int64_t type = 0;
    // Leaving here keeps the previous fill, since the fill fields are written only further down.
    if (!PdfDictGetInteger(dict, "ShadingType", &type) || (type != 2 && type != 3)) return 0;
    double c[6] = {};
    PdfArray* coords = nullptr;
    if (PdfDictGetArray(dict, "Coords", &coords))
        for (size_t k = 0; k < std::min<size_t>(PdfArrayGetCount(coords), 6); ++k)
            PdfArrayGetNumber(coords, k, &c[k]);
    uint32_t extend = 0;
    PdfArray* extendArray = nullptr;
    if (PdfDictGetArray(dict, "Extend", &extendArray)) {
        bool b = false;
        if (PdfArrayGetBoolean(extendArray, 0, &b) && b) extend |= 1;
        b = false;
        if (PdfArrayGetBoolean(extendArray, 1, &b) && b) extend |= 2;
    }
    // Set before the function is read, which may return without writing; the colour then stays
    // marked as absent.
    state.fillColor = kPdfShadingNoColor;
    state.fillKind = 0;
    state.fillWide = 0;
    bool radial = type == 3;
    PDFReadShadingFunction(state, dict, extend, radial);
    // The blend code is already in fillKind and the rest is added to it. For axial shadings it is
    // a multiple of 16 and the direction stays below 16, so the two do not mix.
    if (radial)
        state.fillKind =
            uint16_t(state.fillKind + kPdfFillRadial + PDFRadialOffsetCode(c[0] - c[3], c[1] - c[4], c[2] / 2));
    else
        state.fillKind = uint16_t(state.fillKind + kPdfFillAxial + PDFAxialDirection(c[2] - c[0], c[3] - c[1]));
    return 1;
}

// A name that is not found arrives as null and yields 0, which PDFPaintShadingReader counts as
// skipped.
int32_t PDFPaintShading(PDFImportState& state, std::string_view name) {
    return PDFReadShading(state, ResourceOf(state, "Shading", name));
}

void PDFSetPatternReader(PDFImportState& state, std::string_view name) {
    PDFSetPattern(state, name);
}

void PDFPaintShadingReader(PDFImportState& state, std::string_view name) {
    // Shadings the resources do not hold, and those of kinds other than axial and radial, paint nothing.
    if (!PDFPaintShading(state, name) && state.work) ++state.work->skipped.shadings;
}
