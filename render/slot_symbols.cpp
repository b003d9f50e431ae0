/*
 * Draws the small technical marks of terminal tables and rails, and the watermark behind a page.
 * The table functions walk the rows of a list item and draw a symbol per text code, or dots and
 * joining lines per bridge number. Rail marks are made in two steps: the lines are first computed
 * as plain data with a kind, then stroked kind by kind over a filled body. The watermark path
 * checks the option, cuts the page into tiles and draws the same text in each of them. The marks
 * take their line widths from the global Pen's scale, while the watermark writes its text settings
 * into Pen.
 */
#include "render/slot_symbols.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/data_buffer.h"
#include "core/debug.h"
#include "core/graphic_window.h"
#include "core/object_items.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "platform/locale.h"
#include "render/line_styles.h"
#include "render/list_table.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "render/text_drawing.h"

namespace {

void Line(GfxContext* ctx, double x0, double y0, double x1, double y1) {
    GfxMoveToPoint(ctx, x0, y0);
    GfxAddLineToPoint(ctx, x1, y1);
}

void StrokeLine(GfxContext* ctx, double x0, double y0, double x1, double y1) {
    GfxBeginPath(ctx);
    Line(ctx, x0, y0, x1, y1);
    GfxStrokePath(ctx);
}

// A terminal circle of radius 2: white inside (black when marked), outlined.
void DrawSlotCircle(GfxContext* ctx, double cx, double y, bool marked = false) {
    GfxBeginPath(ctx);
    GfxAddEllipseInRect(ctx, {cx - 2, y - 2, 4, 4});
    GfxSetGrayFillColor(ctx, marked ? 0.0 : 1.0, 1.0);
    GfxDrawPath(ctx, GfxPathMode::FillStroke);
    // Black fill is put back because the white interior would otherwise carry over to the caller's
    // next fill.
    GfxSetGrayFillColor(ctx, 0.0, 1.0);
}

// Bar k is 2*k*s wide, so the stack widens with growing y, and its whole height n*s is centred on
// y. With n = 3 and s = 4 it starts at y - 6 with widths 8, 16 and 24.
void DrawSlotStack(GfxContext* ctx, double x, double y, int n, double s) {
    double y0 = y - s * n / 2;
    GfxBeginPath(ctx);
    for (int k = 1; k <= n; ++k) {
        GfxAddRect(ctx, {x - k * s, y0 + (k - 1) * s, 2 * k * s, s});
    }
    GfxStrokePath(ctx);
}

void CircleStroke(GfxContext* ctx, double x, double y, double r) {
    GfxBeginPath(ctx);
    GfxAddEllipseInRect(ctx, {x - r, y - r, 2 * r, 2 * r});
    GfxStrokePath(ctx);
}

// The dashed centre line along the long side.
void DrawRailCentreLine(GfxContext* ctx, float x, float y, float w, float h) {
    bool horizontal = w > h;
    // The four dash lengths add up to the period: 8 + 3 + 1 + 3 = 15.
    DashPattern dash{4, 15, {8, 3, 1, 3}};
    DrawSetDashCentered(ctx, dash, horizontal ? w : h);
    if (horizontal)
        StrokeLine(ctx, x, y + h / 2, x + w, y + h / 2);
    else
        StrokeLine(ctx, x + w / 2, y, x + w / 2, y + h);
    // Back to a solid line, so that later strokes in the same graphics state are not dashed.
    GfxSetLineDash(ctx, 0, {});
}

void MarkBody(GfxContext* ctx, float x, float y, float w, float h, uint32_t fillColor) {
    float scale = Pen.drawingScale > 0 ? Pen.drawingScale : 1.0f;
    GfxSetLineCap(ctx, GfxLineCap::Round);
    // Dividing by the scale offsets the enlargement of the drawing: at scale 2 the width is 0.25
    // units. A scale of zero or less counts as 1, which also avoids dividing by zero.
    GfxSetLineWidth(ctx, 0.5 / scale);
    DrawSetStrokeColor(ctx, 0);
    DrawSetFillColor(ctx, fillColor);
    GfxFillRect(ctx, {x, y, w, h});
    GfxStrokeRect(ctx, {x, y, w, h});
}

} // namespace

// Changes colours and line width without saving the state, so the caller has to bracket it. An
// unknown code draws nothing, but these settings are still changed.
void DrawSlotSymbol(GfxContext* ctx, float x, float y, std::string_view code) {
    GfxSetGrayFillColor(ctx, 0, 1);
    GfxSetGrayStrokeColor(ctx, 0, 1);
    GfxSetLineWidth(ctx, 0.5);
    if (code == "2L" || code == "3L" || code == "4L") {
        struct Row {
            double from, to;
            std::vector<double> circles;
        };
        Row row = code == "2L"   ? Row{-6, 6, {-6, 6}}
                  : code == "3L" ? Row{-6, 9, {-6, 4, 9}}
                                 : Row{-9, 9, {-9, -4, 4, 9}};
        // The line goes first because the filled circles must cover it; drawn later, it would show
        // through their white insides.
        StrokeLine(ctx, x + row.from, y, x + row.to, y);
        for (double c : row.circles)
            DrawSlotCircle(ctx, x + c, y);
    } else if (code == "2S" || code == "3S") {
        DrawSlotStack(ctx, x, y, code[0] - '0', 4);
    } else if (code == "4S" || code == "5S") {
        // The flatter step of 3 keeps the taller stacks compact: four bars take 12 units, the same
        // as three bars of 4.
        DrawSlotStack(ctx, x, y, code[0] - '0', 3);
    } else if (code == "TK") {
        StrokeLine(ctx, x + 6, y, x - 6, y - 6);
        DrawSlotCircle(ctx, x - 6, y);
        DrawSlotCircle(ctx, x + 6, y);
    } else if (code == "LK") {
        GfxBeginPath(ctx);
        GfxAddEllipseInRect(ctx, {x - 6.0, y - 6.0, 12, 12});
        Line(ctx, x - 4, y - 4, x + 4, y + 4);
        Line(ctx, x + 4, y - 4, x - 4, y + 4);
        GfxStrokePath(ctx);
    } else if (code == "DK") {
        CircleStroke(ctx, x, y, 6);
        GfxBeginPath(ctx);
        GfxMoveToPoint(ctx, x + 3, y + 3);
        GfxAddLineToPoint(ctx, x - 3, y - 3);
        GfxAddLineToPoint(ctx, x - 2, y + 1);
        GfxAddLineToPoint(ctx, x + 1, y - 2);
        // Returning to the tip closes the arrowhead triangle. Closing the path then runs back
        // along the shaft, which encloses no area, so the fill blackens the head alone.
        GfxAddLineToPoint(ctx, x - 3, y - 3);
        GfxClosePath(ctx);
        GfxDrawPath(ctx, GfxPathMode::FillStroke);
    } else if (code == "MK") {
        GfxBeginPath(ctx);
        Line(ctx, x - 8, y, x + 8, y);
        Line(ctx, x - 4, y - 5, x - 4, y + 5);
        GfxMoveToPoint(ctx, x - 4, y);
        GfxAddLineToPoint(ctx, x + 4, y - 5);
        GfxAddLineToPoint(ctx, x + 4, y + 5);
        GfxClosePath(ctx);
        GfxStrokePath(ctx);
    } else if (code == "SK") {
        GfxBeginPath(ctx);
        Line(ctx, x - 10, y, x + 10, y);
        GfxAddRect(ctx, {x - 6.0, y - 3.0, 12, 6});
        GfxStrokePath(ctx);
    }
}

void DrawSlotSymbolColumn(GfxContext* ctx, const uint8_t* listItem, float x, float y, float w, float h) {
    if (!ctx || !listItem) return;
    GfxSaveGState(ctx);
    GfxTranslateCTM(ctx, x, y);
    // After the flip y grows down the table, so row offsets can be added as positive numbers. With
    // h = 16 the symbols sit at 8, 24 and 40.
    GfxScaleCTM(ctx, 1, -1);
    float cx = std::rint(w / 2);
    int32_t rows = ItemI32(listItem, offsetof(ListItemHead, rows));
    for (int32_t row = 1; row <= rows; ++row) {
        ShortString code;
        KleGetText(code, ListGetRowRef(listItem, row), 4);
        if (code.length) DrawSlotSymbol(ctx, cx, std::rint(h / 2) + float(row - 1) * h, ShortStringView(code));
    }
    GfxRestoreGState(ctx);
}

void DrawTableBridges(GfxContext* ctx, const uint8_t* listItem, float x, float y, float w, float h) {
    if (!ctx || !listItem) return;
    GfxSaveGState(ctx);
    GfxTranslateCTM(ctx, x, y);
    DrawSetLineCaps(ctx, 0);
    GfxSetLineJoin(ctx, GfxLineJoin::Round);
    DrawSetLineWidth(ctx, 2);
    DrawSetFillColor(ctx, 0);
    DrawSetStrokeColor(ctx, 0);
    // Just the first row's reference is looked up; the column drawer counts on from it, so the
    // rows must refer to consecutive terminals.
    uint32_t first = ListGetRowRef(listItem, 1);
    int32_t rows = ItemI32(listItem, offsetof(ListItemHead, rows));
    float x1 = std::rint(w / 4) + 0.5f;
    // There is no flip here, so the negative step takes the rows downwards. With w = 40 the two
    // columns lie at x = 10.5 and 30.5.
    DrawBridgeColumn(ctx, first, rows, x1, 0, -h, 4);
    DrawBridgeColumn(ctx, first, rows, x1 + std::rint(w / 2), 0, -h, 5);
    GfxRestoreGState(ctx);
}

// p and yp hold the number and position of the last bridged terminal. Terminals numbered 0 leave
// both alone, so a bridge passes over them: 1, 0, 1, 2 gives dots at rows 1, 3 and 4 and one line,
// from row 1 to row 3.
void DrawBridgeColumn(GfxContext* ctx, uint32_t t0, int32_t n, float x, float y0, float step, int side) {
    if (!ctx || t0 < 1 || n < 1) return;
    int16_t p = KleBridgeBefore(t0 - 1, side);
    // yp starts at the table's edge, so a bridge coming from before the first row is drawn in from
    // there.
    float yp = y0, y = y0 + step / 2;
    for (int32_t i = 0; i < n; ++i) {
        int16_t g = KleGetBridge(t0 + uint32_t(i), side);
        if (g != 0) {
            GfxBeginPath(ctx);
            GfxAddEllipseInRect(ctx, {x - 3.0, y - 3.0, 6, 6});
            GfxFillPath(ctx);
            if (g == p && p != 0) StrokeLine(ctx, x, yp, x, y);
            yp = y;
            p = g;
        }
        y += step;
    }
    // The terminal right below the table and those after it: the first one with a number decides.
    if (p != 0 && p == KleBridgeAfter(t0 + uint32_t(n) - 1, side)) StrokeLine(ctx, x, yp, x, y - step / 2);
}

// A wire duct's profile: four lines along it, and the slots across it every fifth of its width.
static void DrawDuctSlots(std::vector<RailMarkLine>& lines, float x, float y, float w, float h, bool mirrored) {
    bool horizontal = w > h;
    float s = horizontal ? h : w;
    double length = horizontal ? w : h, q = 0.2 * double(s);
    // The offsets are not symmetrical, which is why mirroring matters: for s = 50 they are 15, 25,
    // 35 and 45, mirrored 35, 25, 15 and 5.
    for (double u : {1.5 * q, 2.5 * q, 3.5 * q, 4.5 * q}) {
        if (u >= s) break;
        double d = std::rint(u);
        d = mirrored ? s - d : d;
        if (horizontal)
            lines.push_back({{x, float(y + d)}, {x + w, float(y + d)}, RailMarkLine::Edge});
        else
            lines.push_back({{float(x + d), y}, {float(x + d), y + h}, RailMarkLine::Edge});
    }
    // Without the test on q a zero width would loop forever. Each position is rounded from k * q,
    // so rounding errors do not add up; width 50 and length 100 give slots at 10 to 90.
    for (int k = 1; q > 0 && k * q < length; ++k) {
        auto d = float(std::rint(k * q));
        if (horizontal)
            lines.push_back({{x + d, y}, {x + d, y + h}, RailMarkLine::Slot});
        else
            lines.push_back({{x, y + d}, {x + w, y + d}, RailMarkLine::Slot});
    }
}

// The low byte of word selects the pattern and bit 0x2 of the next byte mirrors it. A square frame
// counts as vertical, and an unknown pattern returns an empty list.
std::vector<RailMarkLine> RailMarkLines(float x, float y, float w, float h, uint32_t word) {
    std::vector<RailMarkLine> lines;
    bool horizontal = w > h;
    // A line along the long side at offset d from the first (top or left) edge.
    auto along = [&](double d, RailMarkLine::Kind kind) {
        if (horizontal)
            lines.push_back({{x, float(y + d)}, {x + w, float(y + d)}, kind});
        else
            lines.push_back({{float(x + d), y}, {float(x + d), y + h}, kind});
    };
    auto centre = [&] { along((horizontal ? h : w) / 2.0, RailMarkLine::Centre); };
    bool mirrored = (word >> 8) & 0x2;
    float s = w > h ? h : w;
    switch (word & 0xFF) {
    case 'Z':
        DrawDuctSlots(lines, x, y, w, h, mirrored);
        break;
    case '#': {
        double t = std::rint(s / 7);
        along(t, RailMarkLine::Edge);
        along(s - t, RailMarkLine::Edge);
        centre();
        break;
    }
    case ' ': {
        // For s = 36 the edges lie at 6 and 24; swapping the two distances mirrors them to 12 and
        // 30.
        double t1 = std::rint(s / 6), t2 = std::rint(s / 3);
        if (mirrored) std::swap(t1, t2);
        along(t1, RailMarkLine::Edge);
        along(s - t2, RailMarkLine::Edge);
        centre();
        break;
    }
    default:
        break;
    }
    return lines;
}

void DrawRailMark(GfxContext* ctx, float x, float y, float w, float h, uint32_t word, uint32_t fillColor) {
    if (!ctx) return;
    GfxSaveGState(ctx);
    MarkBody(ctx, x, y, w, h, fillColor);
    std::vector<RailMarkLine> lines = RailMarkLines(x, y, w, h, word);
    // This must follow MarkBody, which sets round caps; butt caps keep the line ends from reaching
    // beyond the frame.
    if ((word & 0xFF) == 'Z') GfxSetLineCap(ctx, GfxLineCap::Butt);
    // Edges come first because they use the width set by MarkBody, and the slots then halve it for
    // the rest of this state.
    for (RailMarkLine::Kind kind : {RailMarkLine::Edge, RailMarkLine::Slot}) {
        bool any = false;
        for (const RailMarkLine& l : lines)
            any = any || l.kind == kind;
        if (!any) continue;
        if (kind == RailMarkLine::Slot) {
            float scale = Pen.drawingScale > 0 ? Pen.drawingScale : 1.0f;
            GfxSetLineWidth(ctx, 0.25 / scale);
        }
        GfxBeginPath(ctx);
        for (const RailMarkLine& l : lines)
            if (l.kind == kind) Line(ctx, l.from.x, l.from.y, l.to.x, l.to.y);
        GfxStrokePath(ctx);
    }
    // A centre entry serves as a signal here: the line is worked out again from the frame, since
    // it needs its own dash.
    for (const RailMarkLine& l : lines)
        if (l.kind == RailMarkLine::Centre) DrawRailCentreLine(ctx, x, y, w, h);
    GfxRestoreGState(ctx);
}

void DrawConductorMark(GfxContext* ctx, float x, float y, float w, float h, uint32_t fillColor) {
    if (!ctx) return;
    GfxSaveGState(ctx);
    MarkBody(ctx, x, y, w, h, fillColor);
    GfxRestoreGState(ctx);
}

WatermarkSettings WatermarkFromPreferences() {
    WatermarkSettings s{};
    s.size = prf.PrfWaterSize;
    s.angle = prf.PrfWaterAngle;
    s.color = prf.PrfWaterColor;
    // The first byte is the length; a longer text is cut to 31 bytes.
    uint8_t n = std::min<uint8_t>(prf.PrfWaterText[0], 31);
    s.text.length = n;
    std::memcpy(s.text.text, prf.PrfWaterText + 1, n);
    return s;
}

bool GraphicWatermarkOn(GraphicRecord* g) {
    if (!g) return false;
    // The project's option applies unless the graphic has a window with a record, whose own option
    // then replaces it.
    uint32_t option = pro.option;
    if (g->window)
        if (GraphicWindowRecord* w = GraphicWindowRecordOf(g->window)) option = w->option;
    return (option & 0x2000) != 0;
}

std::vector<FloatRect> GraphicWatermarkTiles(const GraphicRecord* g) {
    std::vector<FloatRect> tiles;
    // Written as a negated comparison so that a NaN width is rejected too.
    if (!g || !(g->page.w > 0)) return tiles;
    float tw = g->page.w, th = g->page.h;
    // Halving keeps the tiles equal and filling the page: a width of 4000 becomes 2000, then 1000,
    // giving four columns. Exactly 1700 stays whole.
    while (tw > 1700)
        tw /= 2;
    while (th > 1700)
        th /= 2;
    if (!(tw > 0) || !(th > 0)) return tiles;
    for (float x = 0; x < g->page.w; x += tw)
        for (float y = 0; y < g->page.h; y += th)
            tiles.push_back({x, y, tw, th});
    return tiles;
}

void GraphicDrawWatermark(GfxContext* ctx, GraphicRecord* g) {
    if (!ctx || !GraphicWatermarkOn(g)) return;
    WatermarkSettings settings = WatermarkFromPreferences();
    for (const FloatRect& t : GraphicWatermarkTiles(g))
        DrawWatermarkTile(ctx, t.x, t.y, t.w, t.h, settings);
}

void DrawWatermarkTile(GfxContext* ctx, float x, float y, float w, float h, const WatermarkSettings& settings) {
    float size = settings.size;
    if (!(size > 8)) {
        DebugMessage(ShortStringFrom("watermark size"));
        return;
    }
    // These Pen fields keep their new values after the call, as restoring the graphics state
    // covers just the context.
    Pen.font = 21;
    Pen.face = 1;
    Pen.textSize = size;
    Pen.justification = 1;
    Pen.textColor = settings.color;
    float cx = x + w / 2, cy = y + h / 2;
    std::string text;
    // If decoding fails, the text is used as stored rather than dropped.
    if (!LocaleDecodeToUTF8(ShortStringView(settings.text), RenderTextEncoding, text))
        text = ShortStringToStd(settings.text);
    GfxSaveGState(ctx);
    // The rotation about the tile's centre has to be applied before the text placement, so that
    // the whole text box turns with it.
    DrawConcatRotation(ctx, cx, cy, -settings.angle);
    DrawConcatTextFlip(ctx, x, cy - size / 2, w < 0 ? -1.0f : 1.0f, 1.0f);
    TextDrawSingle(ctx, 0, 0, std::fabs(w), size, text);
    GfxRestoreGState(ctx);
}
