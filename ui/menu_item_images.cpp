/*
 * Renders the small pictures for pop-up menu entries into bitmaps. MenuItemImageCreateAtScale
 * makes the bitmap and turns its coordinates into y-down points. It then picks a drawer by menu
 * id, and that drawer chooses its shape from the entry's value. Some drawers set line attributes
 * on the context directly. Others go through the render code, which reads the globals DrawMode and
 * Pen, so these are filled in inside a RenderPassScope before the drawing call.
 */
#include "ui/menu_item_images.h"

#include <cmath>
#include <span>

#include "core/current_context.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/text_measure.h"
#include "platform/image.h"
#include "platform/text.h"
#include "platform/win.h"
#include "render/fills.h"
#include "render/line_styles.h"
#include "render/render_state.h"
#include "render/shape_drawing.h"
#include "render/text_lines.h"
#include "texts/text_lookup.h"
#include "ui/icons.h"

namespace {

// An arrowhead at the point, pointing along v, for the arrow code; returns how far the line is to be shortened.
float ArrowheadDraw(GfxContext* ctx, FloatPoint& p, FloatPoint v, float lineWidth, uint16_t code) {
    return DrawArrowHead(ctx, p, v, lineWidth, code);
}

// The path stroked as a wire with the current pen: its colours and the wire dashes.
void PenStrokeWire(GfxContext* ctx, const GfxPath* path) {
    DrawWireStroke(ctx, path);
}

constexpr uint32_t kBlack = 0x000000;

GfxRect ToGfx(const FloatRect& r) {
    return GfxRect{r.x, r.y, r.w, r.h};
}

// The menu text of group 44 (conductor colours and the two-colour entry) in the menu-item font, left aligned with
// its baseline at y.
void DrawMenuText(GfxContext* ctx, float x, float y, float w, uint32_t code) {
    ShortString text;
    text.length = 0;
    GetMenuText(text, 44, code);
    // An entry without text leaves here, before any font has been created.
    if (text.length == 0) return;
    TextFont* font = TextFontCreateUI(TextUIFontType::System, 12);
    if (!font) return;
    // TextDrawLineAt takes no context, so ctx is made the current one for as long as this function
    // runs.
    CurrentContextScope scope(ctx);
    TextColor color = ColorCreateFromPacked(kBlack);
    GfxSaveGState(ctx);
    // The context is y-down, and without the flipped text matrix the glyphs would stand on their
    // heads.
    TextSetMatrixFlipped(ctx);
    TextDrawLineAt(x, y, w, 14, ShortStringToStd(text), font, &color, 0);
    GfxRestoreGState(ctx);
    TextFontRelease(font);
}

void StrokeLine(GfxContext* ctx, float x0, float y0, float x1, float y1) {
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, x0, y0);
    GfxAddLineToPoint(ctx, x1, y1);
    GfxStrokePath(ctx);
}

// Only the left edge, top and width of rect count: the line runs along y = rect.y. The direction
// handed to the arrow code points from the decorated end into the line, hence 1 at the start and
// -1 at the end.
void ArrowImage(GfxContext* ctx, const FloatRect& rect, int32_t kind, bool atBegin) {
    RenderPassScope pass;
    DrawMode = 0;
    Pen.opacity = 1.0f;
    Pen.lineColor = kBlack;
    Pen.lineWidth = 2.0f;
    float x = rect.x, y = rect.y, w = rect.w;
    GfxSaveGState(ctx);
    GfxSetLineWidth(ctx, 2.0);
    GfxSetStrokeColor(ctx, GfxColor{0, 0, 0, 1});
    FloatPoint start{x, y}, end{x + w, y};
    if (atBegin)
        ArrowheadDraw(ctx, start, FloatPoint{1, 0}, 2.0f, ArrowCodeForKind(kind));
    else
        ArrowheadDraw(ctx, end, FloatPoint{-1, 0}, 2.0f, ArrowCodeForKind(kind));
    // The line is stroked after the head because the end point went in by reference and may have
    // been moved. The colour is set again so that the line is black whatever the arrow code left
    // behind.
    GfxSetStrokeColor(ctx, GfxColor{0, 0, 0, 1});
    StrokeLine(ctx, start.x, start.y, end.x, end.y);
    GfxRestoreGState(ctx);
}

} // namespace

// The table starts at kind 2, so the index is kind - 2: kind 7 reads entry 5 and gives 0x532.
uint16_t ArrowCodeForKind(int32_t kind) {
    static constexpr uint16_t kCodes[8] = {0x33, 0x133, 0x233, 0x333, 0x433, 0x532, 0xD33, 0xE13};
    return kind >= 2 && kind <= 9 ? kCodes[kind - 2] : 0x23;
}

void DashImage(GfxContext* ctx, const FloatRect& rect, int32_t value) {
    GfxSaveGState(ctx);
    GfxSetLineWidth(ctx, 2.0);
    GfxSetLineCap(ctx, GfxLineCap::Round);
    GfxSetStrokeColor(ctx, GfxColor{0, 0, 0, 1});
    // Value 1 stays a solid line. Values 2 to 13 stand for dash kinds 1 to 12, so value 5 asks
    // DashForKind for kind 4. A pattern with no lengths also leaves the line solid.
    if (value >= 2 && value <= 13) {
        DashPattern dash{};
        DashForKind(dash, 2.0f, value - 1);
        if (dash.count > 0) {
            double lengths[10];
            int n = 0;
            // The context wants doubles, so the lengths are copied over, at most ten because that
            // is the size of the local array.
            for (; n < dash.count && n < 10; ++n)
                lengths[n] = dash.lengths[n];
            GfxSetLineDash(ctx, 0, std::span<const double>(lengths, size_t(n)));
        }
    }
    StrokeLine(ctx, rect.x, rect.y, rect.x + rect.w, rect.y);
    GfxRestoreGState(ctx);
}

void WireImage(GfxContext* ctx, const FloatRect& rect, int32_t code) {
    {
        // The inner block ends the render pass before the name is drawn as plain text.
        RenderPassScope pass;
        DrawMode = 256;
        Pen.opacity = 1.0f;
        Pen.lineCaps = 0;
        Pen.lineWidth = 4.0f;
        // The dash kind comes from the preferences, so the sample follows the current wire
        // setting.
        Pen.lineKind = uint16_t(prf.PrfWireDash);
        Pen.lineColor = WireColorRGB(code);
        GfxPath* path = GfxPathCreate();
        GfxPathMoveToPoint(path, rect.x, rect.y);
        GfxPathAddLineToPoint(path, rect.x + 120, rect.y);
        PenStrokeWire(ctx, path);
        GfxPathRelease(path);
    }
    // The colour's name 6 points right of the line, centred on it.
    DrawMenuText(ctx, rect.x + 126, rect.y + 4, 40, uint32_t(code));
}

// One menu mixes three sorts of entry. Values 1 to 13 are dashes, 15 to 30 are wire colours 1 to
// 16 (value 18 draws colour 4), and from 31 on the value itself is the text code. Value 14 and
// anything below 1 draw nothing.
void LineItemImage(GfxContext* ctx, const FloatRect& rect, int32_t value) {
    FloatRect r{rect.x, rect.y + 10, 160, 18};
    if (value >= 1 && value <= 13)
        DashImage(ctx, r, value);
    else if (value >= 15 && value <= 30)
        WireImage(ctx, r, value - 14);
    else if (value >= 31)
        DrawMenuText(ctx, rect.x, rect.y + 1 + 12, 160, uint32_t(value));
}

void CapImage(GfxContext* ctx, const FloatRect& rect, int32_t value) {
    FloatRect r{rect.x, rect.y, 32, 23};
    if (value >= 1 && value <= 3) DrawCapSample(ctx, r, value);
}

void ArrowBeginImage(GfxContext* ctx, const FloatRect& rect, int32_t kind) {
    ArrowImage(ctx, rect, kind, true);
}

void ArrowEndImage(GfxContext* ctx, const FloatRect& rect, int32_t kind) {
    ArrowImage(ctx, rect, kind, false);
}

void HatchImage(GfxContext* ctx, const FloatRect& rect, int32_t hatch) {
    // Indexed by the hatch number itself: hatch 7 is drawn with spacing 4, hatch 15 with 8.
    // Numbers outside 1 to 16 get 6. A new hatch kind needs an entry here, a wider range test and
    // a larger HatchKindCount.
    static constexpr int32_t kSpacing[17] = {6, 5, 5, 6, 6, 7, 5, 4, 4, 5, 5, 6, 6, 6, 6, 8, 8};
    int32_t spacing = hatch >= 1 && hatch <= 16 ? kSpacing[hatch] : 6;
    RenderPassScope pass;
    DrawMode = 0;
    Pen.opacity = 1.0f;
    GfxSaveGState(ctx);
    GfxBeginPath(ctx);
    GfxAddRect(ctx, ToGfx(rect));
    GfxEOClip(ctx);
    GfxSetLineWidth(ctx, 0.5);
    // The first path served only for clipping, and this one is what gets hatched. It is shifted by
    // half a point, and the clip cuts off what sticks out on the right and at the bottom.
    GfxBeginPath(ctx);
    GfxAddRect(ctx, GfxRect{rect.x + 0.5, rect.y + 0.5, rect.w, rect.h});
    DrawFillScalableHatch(ctx, kBlack, hatch, float(spacing));
    GfxRestoreGState(ctx);
}

void FillHatchImage(GfxContext* ctx, const FloatRect& rect, int32_t value) {
    FloatRect r{rect.x, rect.y + 1, 32, 20};
    // With HatchKindCount at 17, values up to 16 are hatches, 17 shows the inward arrows and 18 or
    // more the outward ones.
    if (value < HatchKindCount)
        HatchImage(ctx, r, value);
    else if (value == HatchKindCount)
        DrawArrowsInward(ctx, r);
    else
        DrawArrowsOutward(ctx, r);
}

GfxImage* MenuItemImageCreateAtScale(int32_t width, int32_t height, int32_t menuId, int32_t value, double scale) {
    double s = scale > 1.0 ? 2.0 : 1.0;
    int pw = int(std::lround(width * s)), ph = int(std::lround(height * s));
    GfxContext* ctx = GfxBitmapContextCreate(pw, ph);
    if (!ctx) return nullptr;
    // Cleared before the transform is set, so this rectangle is in pixels.
    GfxClearRect(ctx, GfxRect{0, 0, double(pw), double(ph)});
    // The origin moves to the top edge and y is then turned downwards. For 20 points at scale 2, y
    // = 0 lands on pixel row 40 and y = 20 on 40 - 40 = 0. Swapping the two calls would scale the
    // shift as well.
    GfxTranslateCTM(ctx, 0, ph);
    GfxScaleCTM(ctx, s, -s);
    FloatRect rect{0, 0, float(width), float(height)};
    switch (menuId) {
    case 163:
        ToolImagePoint(ctx, rect, value);
        break;
    case 165:
        ToolImageLine(ctx, rect, value);
        break;
    case 166:
        ToolImageCurve(ctx, rect, value);
        break;
    case 172:
        ToolImageArc(ctx, rect, value);
        break;
    case 50:
        FillHatchImage(ctx, rect, value);
        break;
    case 33:
        LineItemImage(ctx, rect, value);
        break;
    case 35:
        CapImage(ctx, rect, value);
        break;
    case 37:
        // Both arrow menus ignore the bitmap's size and draw from x = 5 to 53 at y = 10.
        ArrowBeginImage(ctx, FloatRect{5, 10, 48, 20}, value);
        break;
    case 38:
        ArrowEndImage(ctx, FloatRect{5, 10, 48, 20}, value);
        break;
    default:
        break;
    }
    GfxImage* image = GfxBitmapContextCreateImage(ctx);
    GfxContextRelease(ctx);
    return image;
}

GfxImage* MenuItemImageCreate(int32_t width, int32_t height, int32_t menuId, int32_t value) {
    return MenuItemImageCreateAtScale(width, height, menuId, value, WinScreenScaleFactor());
}
