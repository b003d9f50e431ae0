/*
 * Turns a clipping path and the parallel strokes of its q ... Q group into one object with a
 * pattern fill. PDFConvertClipHatch flushes the clip path first, because PDFReadHatch then
 * collects the group's points in the same work.path for PDFMeasureHatchLines. The resulting fill
 * travels through the shared Pen, which must be set before PDFApplyHatchFill copies it.
 */
#include "exchange/pdf_hatches.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "exchange/pdf_colors.h"
#include "exchange/pdf_paths.h"
#include "exchange/pdf_shadings.h"
#include "exchange/pdf_tokenizer.h"

namespace {

// Groups inside a hatch group read at most; deeper ones are read without looking into them.
constexpr int32_t kMaxHatchDepth = 64;

// The negated comparison also catches NaN; casting NaN or a value beyond int64_t would be
// undefined, so they give 0.
int64_t Trunc(double v) {
    if (!(std::fabs(v) < 1e15)) return 0;
    return int64_t(v);
}

uint8_t Byte(int64_t v) {
    return uint8_t(v & 0xFF);
}

// A full path drops the point silently; the index the caller took then equals path.count, which
// PDFMeasureHatchLines turns away.
void AddPoint(PdfPath& path, float x, float y, uint8_t kind) {
    if (path.count >= kPdfPathCapacity) return;
    path.points[path.count] = {x, y};
    path.kinds[path.count] = kind;
    ++path.count;
}

} // namespace

void PDFMeasureHatchLines(const PdfPath& path, int32_t a, int32_t b, int32_t c, HatchRecord& hatch) {
    // The first line of a group has no line before it to measure the spacing from.
    if (a < 1 || a >= path.count || b < 2 || b >= path.count || c < 0 || c >= path.count) return;
    const FloatPoint* p = path.points;
    int64_t dx = Trunc(double(p[a].x) - p[a - 1].x), dy = Trunc(double(p[a].y) - p[a - 1].y);
    // The differences are already truncated, so (10.6, 10.2) counts as 10 and 10 and gives 3; (10,
    // -10) gives 2 and (0, 10) gives 1.
    uint8_t dir = dx == dy ? 3 : dx + dy == 0 ? 2 : (dx == 0 && dy != 0) ? 1 : 0;
    // Points are taken as move and line pairs, so b - 2 is the move of the previous line. Moves at
    // (0, 0) and (0, 4) give 4, stored as 8; a spacing of 0 leaves the family open for the next
    // stroke.
    int64_t spacing =
        std::max(Trunc(std::fabs(double(p[b].x) - p[b - 2].x)), Trunc(std::fabs(double(p[b].y) - p[b - 2].y)));
    if (hatch.spacing1 == 0) {
        hatch.dir1 = dir;
        hatch.spacing1 = Byte(2 * spacing);
    } else if (hatch.spacing2 == 0) {
        hatch.dir2 = dir;
        hatch.spacing2 = Byte(2 * spacing);
        // Another line in the first family's direction starts no second family while c is 0: the
        // spacing returns to 0 and the family stays open. In a later nested group the distance
        // between the first points of the path and of the group is kept instead.
        if (hatch.dir2 == hatch.dir1) {
            int64_t across =
                c == 0 ? 0
                       : std::max(Trunc(std::fabs(double(p[c].x) - p[0].x)), Trunc(std::fabs(double(p[c].y) - p[0].y)));
            hatch.spacing2 = Byte(2 * across);
        }
    }
}

size_t PDFReadHatch(const PDFImportState& handed, const uint8_t* bytes, size_t start, size_t end, HatchRecord& hatch,
                    HatchShading* shading, int32_t depth) {
    // Changes to this copy end with the group, as Q demands, while the tokens, the path and the
    // record stay shared with nested calls.
    PDFImportState state = handed;
    PdfImportWork& work = *state.work;
    PdfTokens& t = work.tokens;
    PdfPath& path = work.path;
    int32_t first = path.count, lastMove = 0, lastLine = 0, moves = 0, lines = 0;
    size_t pos = start;
    while (pos < end) {
        pos = PDFNextToken(t, bytes, pos, end);
        // Text inside the group is dropped with everything else that is not a stroke.
        t.textCount = 0;
        if (t.wordLength == 0) break;
        std::string_view w = t.Word();
        if (w == "w") {
            state.lineWidth = t.Operand(0);
        } else if (w == "d") {
            state.lineKind = PDFSetDash(state);
            if (t.count == 3) {
                // A dash goes to the family still open, so it counts only when set before the
                // stroke that closes that family.
                if (hatch.spacing1 == 0) {
                    hatch.dashOn1 = Byte(Trunc(t.Operand(0)));
                    hatch.dashOff1 = Byte(Trunc(t.Operand(1)));
                } else if (hatch.spacing2 == 0) {
                    hatch.dashOn2 = Byte(Trunc(t.Operand(0)));
                    hatch.dashOff2 = Byte(Trunc(t.Operand(1)));
                }
            }
        } else if (w == "ri") {
            state.renderIntent = PDFRenderingIntent(t.Name());
        } else if (w == "CS") {
            state.strokeSpace = PDFSetColorSpaceByName(state, t.Name());
        } else if (w == "SC") {
            state.strokeColor = PDFColorToRGB(state, t.operands, t.count);
            // The pattern is painted in the fill colour, so the last stroke colour set, nested
            // groups included, becomes the object's fill colour.
            Pen.fillColor = state.strokeColor;
        } else if (w == "G") {
            uint32_t v = uint32_t(std::clamp(Trunc(double(t.Operand(0)) * 255), int64_t(0), int64_t(255)));
            state.strokeColor = v << 16 | v << 8 | v;
            Pen.fillColor = state.strokeColor;
        } else if (w == "q") {
            pos = depth < kMaxHatchDepth ? PDFReadHatch(state, bytes, pos, end, hatch, shading, depth + 1) : pos;
        } else if (w == "Q") {
            return pos;
        } else if (w == "cm") {
            state.ctm = PdfMatrixConcat(
                PdfMatrix{t.Operand(0), t.Operand(1), t.Operand(2), t.Operand(3), t.Operand(4), t.Operand(5)},
                state.ctm);
        } else if (w == "m") {
            lastMove = path.count;
            AddPoint(path, t.Operand(0), t.Operand(1), kPdfPointMove);
            ++moves;
        } else if (w == "l") {
            lastLine = path.count;
            AddPoint(path, t.Operand(0), t.Operand(1), kPdfPointLine);
            ++lines;
        } else if (w == "S") {
            // The counts run over the whole group, not per stroke: equal totals stand for lines of
            // one move and one segment each. One S after many lines measures only the last two.
            if (moves == lines && moves > 0) PDFMeasureHatchLines(path, lastLine, lastMove, first, hatch);
        } else if (w == "sh" && shading) {
            PDFImportState painted = state;
            if (PDFPaintShading(painted, t.Name()))
                *shading = HatchShading{true, painted.fillKind, painted.fillWide, painted.fillColor};
        }
    }
    return pos;
}

void PDFApplyHatchFill(GraphicRecord* g) {
    uint32_t block = ObjIndexLastOffset(g);
    if (!block) return;
    for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item)) {
        // Only the first fill style item that fits is written.
        if (ItemCode(item) != kItemFillStyle || !ItemFits(item)) continue;
        ItemSetU16(item, offsetof(FillStyleItem, kind), Pen.fillKind);
        ItemSetU16(item, offsetof(FillStyleItem, wide), Pen.fillWide);
        ItemSetU32(item, offsetof(FillStyleItem, color), Pen.fillColor);
        return;
    }
}

size_t PDFConvertClipHatch(PDFImportState& state, const uint8_t* bytes, size_t pos, size_t end, uint32_t mode,
                           HatchRecord& hatch) {
    PdfImportWork& work = *state.work;
    int32_t before = ObjIndexCount(state.drawing);
    PDFFlushPath(state, mode);
    // Only the object the clip made takes the hatch; a clip that made none leaves earlier objects alone.
    bool made = ObjIndexCount(state.drawing) > before;
    hatch = HatchRecord{};
    work.path.count = 0;
    work.path.subpathStart = 0;
    HatchShading shading;
    size_t next = PDFReadHatch(state, bytes, pos, end, hatch, &shading);
    uint8_t record[8];
    std::memcpy(record, &hatch, sizeof record);
    // The first family is enough to test, since the second receives nothing until the first has a
    // spacing.
    bool empty = record[0] == 0 && record[1] == 0 && record[2] == 0 && record[3] == 0;
    if (empty && shading.painted) {
        // A clip that only frames a shading: without this the object would keep no fill and the gradient be lost.
        Pen.fillKind = shading.fillKind;
        Pen.fillWide = shading.fillWide;
        Pen.fillColor = shading.fillColor;
    } else {
        Pen.fillKind = empty ? 0 : PatternAdd(record, gPatternTable.count);
        Pen.fillWide = kPdfHatchWide;
    }
    if (made) PDFApplyHatchFill(state.drawing);
    work.path.count = 0;
    work.path.subpathStart = 0;
    return next;
}
