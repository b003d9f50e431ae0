// The page grid and zone labels of the page view.
#include "render/page_grid.h"

#include <algorithm>
#include <cmath>

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "platform/text.h"
#include "render/line_styles.h"
#include "render/render_state.h"

namespace {

bool Inverted() {
    return DrawMode & kModeInverted;
}

// Unpacks the preference colour from 0xRRGGBB into components from 0 to 1. Unlike GridStrokeColor
// it leaves zero components at zero, so labels do not depend on the light or dark line level.
GfxColor LabelColor() {
    uint32_t rgb = prf.PrfGridColor;
    GfxColor c{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1};
    if (Inverted()) c = {1 - c.r, 1 - c.g, 1 - c.b, 1};
    return c;
}

// One font serves all labels and is released at the end, while each string and line is released
// within its own pass. A label whose string cannot be made is skipped and the rest are still
// drawn.
void DrawText(GfxContext* ctx, const std::vector<GridLabel>& labels, const char* fontName, double size) {
    if (labels.empty() || size <= 0) return;
    TextFont* font = TextFontCreate(fontName, size);
    if (!font) return;
    GfxColor c = LabelColor();
    for (const GridLabel& label : labels) {
        TextAttrString* string = TextAttrStringCreate(label.text);
        if (!string) continue;
        TextAttrStringSetFont(string, 0, TextAttrStringGetLength(string), font);
        TextAttrStringSetColor(string, 0, TextAttrStringGetLength(string), TextColor{c.r, c.g, c.b, 1});
        if (TextLine* line = TextLineCreate(string)) {
            // Page-view y grows downwards, so the negative vertical scale keeps the glyphs
            // upright. The label's position is set afterwards because this matrix carries no
            // translation of its own.
            TextSetMatrix(ctx, GfxMatrix{1, 0, 0, -1, 0, 0});
            TextSetPosition(ctx, label.x, label.y);
            TextLineDraw(line, ctx);
            TextLineRelease(line);
        }
        TextAttrStringRelease(string);
    }
    TextSetMatrix(ctx, GfxMatrix{});
    TextFontRelease(font);
}

// The clip rectangle as integers, intersected with the mapped frame; empty when they do not meet.
GfxRect IntersectIntegral(const GfxRect& a, const GfxRect& b) {
    // Rounding outwards keeps pixels that are only partly covered: a span from 10.4 to 20.2
    // becomes 10 to 21. The line routines convert the clip to integers, which loses nothing after
    // this.
    double left = std::max(std::floor(a.x), std::floor(b.x));
    double top = std::max(std::floor(a.y), std::floor(b.y));
    double right = std::min(std::ceil(a.x + a.w), std::ceil(b.x + b.w));
    double bottom = std::min(std::ceil(a.y + a.h), std::ceil(b.y + b.h));
    // Rectangles that merely share an edge count as not meeting.
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

// Document rectangle onto the page view.
GfxRect MapToView(const GraphicRecord* g, const FloatRect& r) {
    // An empty page size falls back to scale 1 instead of dividing by zero. Grid lines are placed
    // with the zoom factor z instead, so frame and lines agree only while the view measures the
    // page size times z.
    double sx = g->page.w > 0 ? g->view.w / g->page.w : 1, sy = g->page.h > 0 ? g->view.h / g->page.h : 1;
    return {g->view.x + (r.x - g->page.x) * sx, g->view.y + (r.y - g->page.y) * sy, r.w * sx, r.h * sy};
}

// Expects an index from 0. For rows, 0 gives A, 25 gives Z, 26 gives 0 and 35 gives 9, after which
// the digits repeat; for columns, 10 gives the two characters 10.
std::string Character(int32_t index, char first) {
    // Letters run on into digits after 'Z'; columns past 9 carry their whole number, never the characters that
    // follow '9' in the character table.
    if (first == 'A' && index >= 26) return std::string(1, char('0' + (index - 26) % 10));
    if (first == '0') return std::to_string(index);
    return std::string(1, char(first + index));
}

} // namespace

void GridDrawHLines(GfxContext* ctx, double originY, double step, const GfxRect& clip, int32_t skip) {
    // The line routine is given no context, so the shared RenderContext is pointed at ctx for the
    // call and then put back for whoever was drawing before.
    GfxContext* previous = RenderContext;
    RenderContext = ctx;
    DrawGridLinesH(int32_t(clip.x), int32_t(clip.y), int32_t(clip.x + clip.w), int32_t(clip.y + clip.h), float(clip.x),
                   float(clip.x + clip.w), 0, float(originY), 0, float(step), skip);
    RenderContext = previous;
}

void GridDrawVLines(GfxContext* ctx, double originX, double step, const GfxRect& clip, int32_t skip) {
    GfxContext* previous = RenderContext;
    RenderContext = ctx;
    DrawGridLinesV(int32_t(clip.x), int32_t(clip.y), int32_t(clip.x + clip.w), int32_t(clip.y + clip.h), float(clip.y),
                   float(clip.y + clip.h), float(originX), 0, float(step), 0, skip);
    RenderContext = previous;
}

// The level replaces zeros before the complement is taken, so the order matters. With 0x00FF80 and
// level 0.8 the result is 0.8, 1, 0.502, or inverted 0.2, 0, 0.498. Light and dark lines differ
// only in components that are zero in the grid colour.
GfxColor GridStrokeColor(uint32_t rgb, double level, bool inverted) {
    double c[3] = {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
    for (double& v : c) {
        if (v == 0) v = level;
        if (inverted) v = 1 - v;
    }
    return {c[0], c[1], c[2], 1};
}

void GridSetStrokeColor(GfxContext* ctx, double level) {
    GfxSetStrokeColor(ctx, GridStrokeColor(prf.PrfGridColor, level, Inverted()));
}

// Halving is in whole numbers: a major step of 30 with 10 subdivisions tries 3 points, then 5
// divisions of 6 points, and settles on 2 of 15. The result is at least 1, which lets
// GridDrawCanvas divide by it.
int32_t GridCanvasDivisions(double major, int32_t subdivisions) {
    if (major <= 7) return 1;
    int32_t n = std::max(subdivisions, 1);
    while (n > 1 && major / n < 7)
        n /= 2;
    return n;
}

bool GridUsesRowLetters(int16_t pageFormat, const FloatRect& frame) {
    // Only the low four bits select the format; the higher bits are ignored here. Formats other
    // than 0, 8 and 9 get the full zone labels.
    int32_t format = pageFormat & 0xF;
    double bottom = double(frame.y) + double(frame.h);
    if (format == 0 || format == 9) return bottom < 1052.5;
    if (format == 8) return bottom < 745.0;
    return false;
}

std::vector<GridLabel> GridRowLetters(const GfxRect& clip, const GfxRect& frame, double firstRowLine, double minorStep,
                                      double z) {
    std::vector<GridLabel> out;
    if (!(minorStep > 0)) return out;
    // The first minor line lying more than one point below the frame's top less two, that is,
    // beyond frame.y - 1. With a first line at 100, a step of 20 and a frame top of 135, the
    // quotient 2.7 is floored to 2 and the start is 140.
    double start = firstRowLine + std::floor((frame.y - 1 - firstRowLine) / minorStep + 1) * minorStep;
    double low = clip.y - 5 * z, high = clip.y + clip.h + 5 * z;
    int32_t index = 0;
    // The index also advances for lines outside the clip, so a line keeps its letter whichever
    // part is redrawn. The 10000 limit bounds the loop when the step is tiny.
    for (double line = start; line <= frame.y + frame.h && index < 10000; line += minorStep, ++index) {
        if (line < low || line > high) continue;
        out.push_back({Character(index, 'A'), frame.x - 14 * z, line + 4 * z});
    }
    return out;
}

// Walks the zone centres from the grid's origin and emits each label twice, on opposite sides of
// the frame. Counting includes the zones that are skipped, so labels stay the same under partial
// redraws. A step of zero or less leaves out that axis.
std::vector<GridLabel> GridZoneLabels(const GfxRect& clip, const GfxRect& frame, double originX, double originY,
                                      double columnStep, double rowStep, double z) {
    std::vector<GridLabel> out;
    if (columnStep > 0) {
        int32_t k = 0;
        for (double centre = originX + columnStep * 0.5; centre < frame.x + frame.w && k < 10000;
             centre += columnStep, ++k) {
            // The margin admits labels whose centre is just outside the clip but whose glyphs
            // reach into it.
            if (centre < clip.x - 7 * z || centre > clip.x + clip.w + 7 * z) continue;
            // Half a digit's width left of the centre per digit, so that longer numbers stay centred too.
            std::string c = Character(k, '0');
            // At z = 1, a 9 centred on 950 starts at 943 and a 10 centred on 1050 starts at 1036.
            double x = centre - 7 * z * double(c.size());
            out.push_back({c, x, frame.y - 10 * z});
            // The position is a baseline, so the lower label needs a larger distance than the
            // upper one to clear the frame with its height.
            out.push_back({c, x, frame.y + frame.h + 25 * z});
        }
    }
    if (rowStep > 0) {
        int32_t k = 0;
        for (double centre = originY + rowStep * 0.5; centre < frame.y + frame.h && k < 10000; centre += rowStep, ++k) {
            if (centre < clip.y - 8 * z || centre > clip.y + clip.h + 8 * z) continue;
            std::string c = Character(k, 'A');
            out.push_back({c, frame.x - 28 * z, centre + 8 * z});
            out.push_back({c, frame.x + frame.w + 10 * z, centre + 8 * z});
        }
    }
    return out;
}

void GridDrawRowLetters(GfxContext* ctx, const GfxRect& clip, const GfxRect& frame, double firstRowLine,
                        double minorStep, double z) {
    DrawText(ctx, GridRowLetters(clip, frame, firstRowLine, minorStep, z), "Helvetica Neue", 10 * z);
}

void GridDrawZoneLabels(GfxContext* ctx, const GfxRect& clip, const GfxRect& frame, double originX, double originY,
                        double columnStep, double rowStep, double z) {
    // The offsets in GridZoneLabels are fixed multiples of z, as is this font size, so a change of
    // size needs the offsets changed too.
    DrawText(ctx, GridZoneLabels(clip, frame, originX, originY, columnStep, rowStep, z), "HelveticaNeue-UltraLight",
             24 * z);
}

void GridDrawPage(GfxContext* ctx, GraphicRecord* g, const GfxRect& dirty, const FloatRect& grid, double z) {
    if (!(grid.w > 0) || !(grid.h > 0)) return;
    // A spacing of zero or less would break the divisions below, so 40 stands in for it.
    double space = prf.PrfGridSpace > 0 ? prf.PrfGridSpace : 40;
    // Zones are split into a whole number of equal parts, at least one. A width of 290 at spacing
    // 40 gives 7.25, hence 7 parts of about 41.4 units.
    auto nC = int16_t(std::max(1.0, std::rint(grid.w / space)));
    auto nR = int16_t(std::max(1.0, std::rint(grid.h / space)));
    const FloatRect& f = g->draw;
    double x0 = grid.x, y0 = grid.y;
    // Moves from the grid's origin in whole zones to the first major line at or past the frame's
    // edge. The guard ends the loop if the steps cannot get there.
    for (int guard = 0; x0 < f.x && guard < 100000; ++guard)
        x0 += grid.w;
    for (int guard = 0; y0 < f.y && guard < 100000; ++guard)
        y0 += grid.h;
    double firstColumn = g->view.x + (x0 - g->page.x) * z, firstRow = g->view.y + (y0 - g->page.y) * z;
    GfxRect frame = MapToView(g, f);
    GfxRect area = IntersectIntegral(dirty, frame);
    if (area.w <= 0 || area.h <= 0) return;
    double cw = grid.w * z, rh = grid.h * z;
    if (GridUsesRowLetters(g->pageFormat, f)) {
        GridDrawRowLetters(ctx, dirty, frame, firstRow, rh / nR, z);
    } else {
        // Zone labels count from the grid's own origin, not from the shifted first line, so
        // numbering begins with the grid's first zone.
        double originX = g->view.x + (grid.x - g->page.x) * z, originY = g->view.y + (grid.y - g->page.y) * z;
        GridDrawZoneLabels(ctx, dirty, frame, originX, originY, cw, rh, z);
    }
    GfxSetLineWidth(ctx, 1);
    GridSetStrokeColor(ctx, prf.PrfGridLight);
    // The skip leaves out the minor lines that fall on major ones, which the darker pass below
    // draws. This works because the origin passed in is itself a major line.
    GridDrawHLines(ctx, firstRow, rh / nR, area, nR);
    GridDrawVLines(ctx, firstColumn, cw / nC, area, nC);
    GridSetStrokeColor(ctx, prf.PrfGridDark);
    GridDrawHLines(ctx, firstRow, rh, area, 100);
    GridDrawVLines(ctx, firstColumn, cw, area, 100);
}

void GridDrawOrigin(GfxContext* ctx, GraphicRecord* g, double z) {
    uint32_t rgb = prf.PrfGridColor;
    // Complementing the grid colour makes the cross stand out from the grid. For example 0xFF8000
    // becomes 0x007FFF, whose zero red is then raised to the dark level.
    uint32_t inverse = ((255 - ((rgb >> 16) & 0xFF)) << 16) | ((255 - ((rgb >> 8) & 0xFF)) << 8) | (255 - (rgb & 0xFF));
    GfxSetStrokeColor(ctx, GridStrokeColor(inverse, prf.PrfGridDark, Inverted()));
    GfxSetLineWidth(ctx, 1);
    // Through the document's zero point.
    double x = std::rint(g->view.x - g->page.x * z);
    double y = std::rint(g->view.y - g->page.y * z);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, x, g->view.y);
    GfxAddLineToPoint(ctx, x, g->view.y + g->view.h);
    GfxMoveToPoint(ctx, g->view.x, y);
    GfxAddLineToPoint(ctx, g->view.x + g->view.w, y);
    GfxStrokePath(ctx);
}

// The grid starts at the record's null point, whereas the origin cross marks document zero. The
// count n must be at least 1, as GridCanvasDivisions guarantees.
void GridDrawCanvas(GfxContext* ctx, GraphicRecord* g, const GfxRect& dirty, double major, double z, int32_t n) {
    GfxRect area = IntersectIntegral(dirty, MapToView(g, g->draw));
    if (area.w > 0 && area.h > 0 && major > 0) {
        double ox = (g->null.x - g->page.x) * z + g->view.x, oy = (g->null.y - g->page.y) * z + g->view.y;
        GfxSetLineWidth(ctx, 1);
        GridSetStrokeColor(ctx, prf.PrfGridLight);
        GridDrawHLines(ctx, oy, major / n, area, n);
        GridDrawVLines(ctx, ox, major / n, area, n);
        GridSetStrokeColor(ctx, prf.PrfGridDark);
        GridDrawHLines(ctx, oy, major, area, 100);
        GridDrawVLines(ctx, ox, major, area, 100);
    }
    // Drawn last to lie over the grid, and outside the test so that it appears even when there are
    // no grid lines to draw.
    GridDrawOrigin(ctx, g, z);
}

void PageViewDrawGrid(GraphicWindowRecord* w, GfxContext* ctx, const GfxRect& dirty) {
    if (!w || !ctx || !w->graphic || !(w->option & 0x20)) return;
    GraphicRecord* g = w->graphic;
    if (!g->unitRecord) return;
    double z = w->zoomPercent / 100.0;
    GfxSaveGState(ctx);
    // Half a point moves lines at rounded positions onto pixel centres at unit scale, so a line of
    // width 1 fills one pixel row instead of straddling two.
    GfxTranslateCTM(ctx, 0.5, 0.5);
    if (g->kind & kGraphicPage) {
        GridDrawPage(ctx, g, dirty, g->pfad, z);
    } else {
        // With a unit step of 20 at 50 percent zoom the major step is 10 points; 4 subdivisions
        // would then be halved down to 1.
        double major = g->unitRecord->stepUnits * z;
        GridDrawCanvas(ctx, g, dirty, major, z, GridCanvasDivisions(major, g->unitRecord->subdivisions));
    }
    GfxRestoreGState(ctx);
}
