// Widget painters: gradients, colour presets, path builders and the chrome of bars, buttons, tabs and fields.
#include "ui/widget_drawing.h"

#include "core/current_context.h"
#include "core/shape_geometry.h"
#include "core/system_helpers.h"
#include "platform/gfx.h"
#include "ui/icons.h"
#include "ui/item_bar.h"

#include <array>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

bool IsPressed(uint32_t state) {
    return (state & kDrawPressed) != 0;
}
bool IsActive(uint32_t state) {
    return (state & kDrawActive) != 0;
}
bool IsCurrent(uint32_t state) {
    return (state & kDrawCurrent) != 0;
}
// Pressed or current.
bool IsPc(uint32_t state) {
    return (state & (kDrawPressed | kDrawCurrent)) != 0;
}

// Expects 0xRRGGBB. Bits above the low 24 are masked away and alpha is always 1. 0xBDD6EE gives
// 189/255, 214/255 and 238/255, about 0.74, 0.84 and 0.93.
GfxColor Rgb(uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1};
}

void Fill(GfxContext* ctx, double r, double g, double b) {
    GfxSetFillColor(ctx, GfxColor{r, g, b, 1});
}
void Stroke(GfxContext* ctx, double r, double g, double b, double a = 1) {
    GfxSetStrokeColor(ctx, GfxColor{r, g, b, a});
}
// Sets a colour and paints nothing. The overload below that takes a rectangle and stops paints the
// current path, so the argument list decides which one runs.
void FillGray(GfxContext* ctx, double g) {
    GfxSetGrayFillColor(ctx, g, 1);
}
void StrokeGray(GfxContext* ctx, double g, double a = 1) {
    GfxSetGrayStrokeColor(ctx, g, a);
}

// Levels are 0 to 255 from top to bottom, and mid is a fraction of the height. c[1] and c[2] both
// sit at mid, so the pair makes a hard step there instead of a blend.
struct GrayStops {
    int c[4];
    float mid;
};
// Carries no mid of its own, since FillRgb puts the step at half height for every RGB preset.
struct RgbStops {
    uint32_t c[4];
};

constexpr GrayStops kNormalGray{{255, 243, 236, 242}, 0.5f};
constexpr GrayStops kCurrentInactiveGray{{224, 213, 207, 212}, 0.5f};
constexpr RgbStops kPressedBlue{{0xBDD6EE, 0x6AA2E7, 0x4A95E7, 0xADD4EE}};
constexpr RgbStops kCurrentBlue{{0xE5FAFF, 0xA6D3F9, 0x8BC7F8, 0xD6F9FF}};
constexpr RgbStops kCapBlue{{0xCFE3F4, 0x79ACE8, 0x5EA0E9, 0xCEE4F4}};
constexpr GrayStops kToolPressed{{174, 161, 132, 198}, 0.1f};
constexpr GrayStops kToolCurrent{{192, 177, 139, 225}, 0.1f};
constexpr GrayStops kToolActive{{255, 241, 227, 249}, 0.1f};
constexpr GrayStops kToolInactive{{241, 237, 230, 241}, 0.1f};

void FillGray(GfxContext* ctx, const FloatRect& r, const GrayStops& s) {
    WidgetFillGradientGray(ctx, r.x, r.y, r.w, r.h, s.mid, s.c[0], s.c[1], s.c[2], s.c[3]);
}
void FillRgb(GfxContext* ctx, const FloatRect& r, const RgbStops& s) {
    WidgetFillGradientRGB(ctx, r.x, r.y, r.w, r.h, 0.5f, s.c[0], s.c[1], s.c[2], s.c[3]);
}

// Turns the current path into a clip and paints a vertical gradient through it, so the path alone
// decides the shape and width. The caller must have built a path first and must build it again to
// stroke it. The save and restore keep the clip from limiting later drawing.
void FillStops(GfxContext* ctx, float x, float y, float h, const std::array<GfxGradientStop, 4>& stops) {
    GfxSaveGState(ctx);
    GfxClip(ctx);
    GfxDrawLinearGradient(ctx, stops, GfxPoint{x, y}, GfxPoint{x, y + h}, false, false);
    GfxRestoreGState(ctx);
}

// Runs a fill that consumes the current path, then strokes a copy of the path taken before.
template <typename FillFn> void FillThenStrokeCopy(GfxContext* ctx, FillFn fill) {
    // The copy has to come before fill(), whose clip uses up the path. The stroke colour that
    // fill() sets still holds for the stroke below, because it is set after the gradient has
    // restored its own state.
    GfxPath* copy = GfxCopyPath(ctx);
    fill();
    GfxBeginPath(ctx);
    GfxAddPath(ctx, copy);
    GfxStrokePath(ctx);
    GfxPathRelease(copy);
}

// Puts a line of width 1 wholly inside the rectangle. {10, 20, 100, 22} becomes {10.5, 20.5, 99,
// 21}, so the left line covers 10 to 11 and the right one 109 to 110.
FloatRect Inset05(const FloatRect& r) {
    return {r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h - 1};
}

// Expects a rectangle already passed through Inset05, so the line falls in the last unit column.
// With y 20.5 and height 21 it runs from 23 to 39, clear of the top and bottom lines.
void AddShortDivider(GfxContext* ctx, const FloatRect& r) {
    GfxMoveToPoint(ctx, r.x + r.w, r.y + 2.5);
    GfxAddLineToPoint(ctx, r.x + r.w, r.y + r.h - 2.5);
}

} // namespace

// ---- Gradients ----

void WidgetFillGradientGray(GfxContext* ctx, float x, float y, float w, float h, float mid, int c0, int c1, int c2,
                            int c3) {
    (void)w;
    auto g = [](int c) { return GfxColor{c / 255.0, c / 255.0, c / 255.0, 1}; };
    // With kNormalGray the top half runs from 255 to 243, drops at once to 236 at mid, and the
    // lower half runs up to 242.
    FillStops(ctx, x, y, h, {{{0, g(c0)}, {mid, g(c1)}, {mid, g(c2)}, {1, g(c3)}}});
}

void WidgetFillGradientRGB(GfxContext* ctx, float x, float y, float w, float h, float mid, uint32_t c0, uint32_t c1,
                           uint32_t c2, uint32_t c3) {
    (void)w;
    FillStops(ctx, x, y, h, {{{0, Rgb(c0)}, {mid, Rgb(c1)}, {mid, Rgb(c2)}, {1, Rgb(c3)}}});
}

// ---- Colour presets ----

void WidgetSetRowColors(GfxContext* ctx, uint32_t state) {
    // Sets both colours without saving the state, so a painter that must not disturb its caller
    // has to bracket this with a save and restore.
    FillGray(ctx, IsActive(state) ? 0.91 : 0.93);
    StrokeGray(ctx, 0.7);
}

void WidgetSetDeskColor(GfxContext* ctx) {
    Fill(ctx, 0.73, 0.75, 0.78);
}

void WidgetSetHeaderColors(GfxContext* ctx) {
    FillGray(ctx, 0.98);
    StrokeGray(ctx, 0.88);
}

void WidgetSetPanelColors(GfxContext* ctx) {
    Fill(ctx, 0.87, 0.89, 0.92);
    StrokeGray(ctx, 0.7);
}

void WidgetSetFrameStroke(GfxContext* ctx, uint32_t state) {
    if (IsActive(state))
        Stroke(ctx, 0.2, 0.4, 0.8);
    else
        StrokeGray(ctx, 0.5);
}

// 0x2000 wins when both flags are set. The nonzero flags come back as the sign that a colour was
// set. On 0 the context keeps its earlier stroke colour, so a caller should not stroke without
// checking.
uint32_t WidgetSetMarkStroke(GfxContext* ctx, uint32_t flags) {
    if (flags & 0x2000)
        WidgetSetFrameStroke(ctx, flags & 1);
    else if (flags & 0x8000)
        Stroke(ctx, 0.87, 0.89, 0.92);
    else
        return 0;
    return flags;
}

// Pressed is tested before active, so a pressed state looks the same in either kind of window.
// WidgetSetRulerColors in the header is a reference to this function, so a change here reaches its
// callers too.
void DrawSetPanelColors(GfxContext* ctx, uint32_t state) {
    if (IsPressed(state)) {
        FillGray(ctx, 0.6);
        StrokeGray(ctx, 0);
    } else if (IsActive(state)) {
        FillGray(ctx, 0.93);
        StrokeGray(ctx, 0.5);
    } else {
        FillGray(ctx, 0.94);
        StrokeGray(ctx, 0.7);
    }
}

void WidgetSetSelectedRowColor(GfxContext* ctx, uint32_t state) {
    if (IsActive(state))
        Fill(ctx, 0.27, 0.55, 0.87);
    else
        FillGray(ctx, 0.7);
}

// The current flag alters the fill while pressed or active; in an inactive state a current tab
// gets the same colours as the others. The 0.91 of a current active tab equals the active fill in
// WidgetSetRowColors.
void WidgetSetTabColors(GfxContext* ctx, uint32_t state) {
    if (IsPressed(state)) {
        FillGray(ctx, IsCurrent(state) ? 0.81 : 0.76);
        StrokeGray(ctx, 0.5);
    } else if (IsActive(state)) {
        FillGray(ctx, IsCurrent(state) ? 0.91 : 0.93);
        StrokeGray(ctx, 0.6);
    } else {
        FillGray(ctx, 0.93);
        StrokeGray(ctx, 0.7);
    }
}

void WidgetSetStripColors(GfxContext* ctx, uint32_t state) {
    // The active fill is the same blue as in WidgetSetPanelColors, so the two should change
    // together if they are to match.
    if (IsActive(state))
        Fill(ctx, 0.87, 0.89, 0.92);
    else
        FillGray(ctx, 0.93);
    StrokeGray(ctx, IsActive(state) ? 0.6 : 0.7);
}

void WidgetSetRuleStroke(GfxContext* ctx) {
    Stroke(ctx, 0.78, 0.8, 0.81);
}

// ---- Path builders ----

void WidgetAddRectPath(GfxContext* ctx, float x, float y, float w, float h) {
    // Adds a closed subpath and does not begin a new path, so several shapes can be gathered
    // before one fill or stroke.
    GfxMoveToPoint(ctx, x, y);
    GfxAddLineToPoint(ctx, x + w, y);
    GfxAddLineToPoint(ctx, x + w, y + h);
    GfxAddLineToPoint(ctx, x, y + h);
    GfxClosePath(ctx);
}

void WidgetAddRoundRectPath(GfxContext* ctx, float x, float y, float w, float h, float r) {
    // Starts past the top left corner, so that each arc call can draw the straight edge up to its
    // corner and then round it. The radius is not clamped, so it should stay within half of the
    // shorter side.
    GfxMoveToPoint(ctx, x + r, y);
    GfxAddArcToPoint(ctx, x + w, y, x + w, y + h, r);
    GfxAddArcToPoint(ctx, x + w, y + h, x, y + h, r);
    GfxAddArcToPoint(ctx, x, y + h, x, y, r);
    GfxAddArcToPoint(ctx, x, y, x + w, y, r);
    GfxClosePath(ctx);
}

void WidgetAddLeftCapPath(GfxContext* ctx, float x, float y, float w, float h) {
    // Runs from the top right round the left side to the bottom right and stays open. Stroked as
    // it is, it leaves the seam to the neighbouring cell unlined; a caller that wants a closed
    // shape closes it itself.
    GfxMoveToPoint(ctx, x + w, y);
    GfxAddArcToPoint(ctx, x, y, x, y + h, 4);
    GfxAddArcToPoint(ctx, x, y + h, x + w, y + h, 4);
    GfxAddLineToPoint(ctx, x + w, y + h);
}

void WidgetAddRightCapPath(GfxContext* ctx, float x, float y, float w, float h) {
    GfxMoveToPoint(ctx, x, y);
    GfxAddArcToPoint(ctx, x + w, y, x + w, y + h, 4);
    GfxAddArcToPoint(ctx, x + w, y + h, x, y + h, 4);
    GfxAddLineToPoint(ctx, x, y + h);
}

void WidgetAddTopBottomLines(GfxContext* ctx, float x, float y, float w, float h) {
    WidgetAddHLine(ctx, x, y, w);
    WidgetAddHLine(ctx, x, y + h, w);
}

void WidgetAddHLine(GfxContext* ctx, float x, float y, float w) {
    GfxMoveToPoint(ctx, x, y);
    GfxAddLineToPoint(ctx, x + w, y);
}

void WidgetAddVLine(GfxContext* ctx, float x, float y, float h) {
    GfxMoveToPoint(ctx, x, y);
    GfxAddLineToPoint(ctx, x, y + h);
}

// ---- Gradient fills ----

void WidgetFillButtonGradient(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    // Uses up the current path, so the caller builds its border path afterwards. Pressed outranks
    // current, and current turns blue in an active window and a darker gray in an inactive one.
    if (IsPressed(state)) {
        FillRgb(ctx, r, kPressedBlue);
        Stroke(ctx, 0.26, 0.49, 0.77);
    } else if (IsCurrent(state) && IsActive(state)) {
        FillRgb(ctx, r, kCurrentBlue);
        Stroke(ctx, 0.46, 0.62, 0.73);
    } else if (IsCurrent(state)) {
        FillGray(ctx, r, kCurrentInactiveGray);
        StrokeGray(ctx, 0.8);
    } else {
        FillGray(ctx, r, kNormalGray);
        StrokeGray(ctx, IsActive(state) ? 0.7 : 0.8);
    }
}

void WidgetFillToolGradient(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    // Unlike WidgetFillButtonGradient, this also strokes the border, along the same path that was
    // filled. With mid at 0.1 the step lies close to the top, 2.2 units down in a button 22 high.
    FillThenStrokeCopy(ctx, [&] {
        const GrayStops& s = IsPressed(state)   ? kToolPressed
                             : IsCurrent(state) ? kToolCurrent
                             : IsActive(state)  ? kToolActive
                                                : kToolInactive;
        FillGray(ctx, r, s);
        StrokeGray(ctx, (IsPc(state) || IsActive(state)) ? 0.6 : 0.7);
    });
}

void WidgetFillPopupGradient(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    // The current flag plays no part here. A pressed cell borrows the gray stops that buttons use
    // for current in an inactive window.
    FillThenStrokeCopy(ctx, [&] {
        FillGray(ctx, r, IsPressed(state) ? kCurrentInactiveGray : kNormalGray);
        StrokeGray(ctx, (!IsPressed(state) && !IsActive(state)) ? 0.7 : 0.6);
    });
}

void WidgetFillPopupCapGradient(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    // The border colours repeat the pressed and current blues of WidgetFillButtonGradient. An open
    // cap path is stroked open, so its left side gets no line.
    FillThenStrokeCopy(ctx, [&] {
        FillRgb(ctx, r, IsPressed(state) ? kPressedBlue : kCapBlue);
        if (IsPressed(state))
            Stroke(ctx, 0.26, 0.49, 0.77);
        else
            Stroke(ctx, 0.46, 0.62, 0.73);
    });
}

// ---- Painters ----

void WidgetFillRect(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    // No save and restore here, so the row colours stay set in the context after the call.
    WidgetSetRowColors(ctx, state);
    GfxFillRect(ctx, GfxRect{r.x, r.y, r.w, r.h});
}

void WidgetDrawBarBackground(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GfxSaveGState(ctx);
    WidgetSetRowColors(ctx, state);
    GfxFillRect(ctx, GfxRect{r.x, r.y, r.w, r.h});
    GfxBeginPath(ctx);
    // The half unit places the line in the bar's last unit row: for y 0 and height 24 it lies at
    // 23.5 and covers 23 to 24. The line width is the one the caller left in the context.
    WidgetAddHLine(ctx, r.x, r.y + r.h - 0.5f, r.w);
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

void WidgetDrawBox(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GfxSaveGState(ctx);
    WidgetSetRowColors(ctx, state);
    GfxFillRect(ctx, GfxRect{r.x, r.y, r.w, r.h});
    GfxBeginPath(ctx);
    WidgetAddRectPath(ctx, r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h - 1);
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

void WidgetDrawHeaderCell(GfxContext* ctx, float x, float y, float w, float h) {
    GfxSaveGState(ctx);
    WidgetSetHeaderColors(ctx);
    // The shift to the left makes neighbours share an edge. A cell at 0 of width 50 has its right
    // line at 49.5, which is where a cell starting at 50 draws its left line. The bottom is left
    // without a line.
    GfxRect r{x - 0.5, y + 0.5, w, h};
    GfxFillRect(ctx, r);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, r.x, r.y + r.h);
    GfxAddLineToPoint(ctx, r.x, r.y);
    GfxAddLineToPoint(ctx, r.x + r.w, r.y);
    GfxAddLineToPoint(ctx, r.x + r.w, r.y + r.h);
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

void WidgetDrawPanel(GfxContext* ctx, float x, float y, float w, float h) {
    GfxSaveGState(ctx);
    WidgetSetPanelColors(ctx);
    GfxFillRect(ctx, GfxRect{x, y, w, h});
    GfxSetLineWidth(ctx, 1);
    GfxBeginPath(ctx);
    // The line lies just outside the fill, covering x - 1 to x, so the caller must leave that
    // column free on the panel's left.
    WidgetAddVLine(ctx, x - 0.5f, y + 0.5f, h);
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

void WidgetDrawSegment(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    bool pc = IsPc(state);
    GfxSaveGState(ctx);
    // The body leaves out the first and last unit rows, which the top and bottom lines cover
    // later. A plain segment also leaves its first column unfilled between those lines.
    GfxBeginPath(ctx);
    if (pc)
        WidgetAddRectPath(ctx, r.x, r.y + 1, r.w, r.h - 2);
    else
        WidgetAddRectPath(ctx, r.x + 1, r.y + 1, r.w - 1, r.h - 2);
    // The gradient spans the full rectangle even though the clip is smaller, so the step at half
    // height lines up between neighbours in different states.
    WidgetFillButtonGradient(ctx, r, IsPressed(state) ? state | kDrawCurrent : state);
    FloatRect b = Inset05(r);
    GfxBeginPath(ctx);
    WidgetAddTopBottomLines(ctx, b.x, b.y, b.w, b.h);
    if (pc) {
        WidgetAddVLine(ctx, b.x, b.y, b.h);
        WidgetAddVLine(ctx, b.x + b.w, b.y, b.h);
    } else {
        AddShortDivider(ctx, b);
    }
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

void WidgetDrawSegmentCell(GfxContext* ctx, const FloatRect& r, int32_t position, uint32_t state) {
    bool pc = IsPc(state);
    // Only the low four bits choose the shape, so 0x12 draws as 2. Any value other than 1, 2 or 3
    // falls to the default and draws a single rounded cell.
    position &= 0xF;
    GfxSaveGState(ctx);
    GfxBeginPath(ctx);
    FloatRect body = pc ? FloatRect{r.x, r.y + 1, r.w, r.h - 2} : FloatRect{r.x + 1, r.y + 1, r.w - 1, r.h - 2};
    switch (position) {
    case 3:
        WidgetAddRightCapPath(ctx, body.x, body.y, body.w, body.h);
        GfxClosePath(ctx);
        break;
    case 2:
        WidgetAddRectPath(ctx, body.x, body.y, body.w, body.h);
        break;
    case 1:
        // The left end has no neighbour before it, so its fill starts at the full left edge. When
        // pressed or current it is one unit wider and reaches into the column that a plain next
        // cell leaves unfilled.
        WidgetAddLeftCapPath(ctx, r.x, r.y + 1, pc ? r.w + 1 : r.w, r.h - 2);
        GfxClosePath(ctx);
        break;
    default:
        WidgetAddRoundRectPath(ctx, r.x, r.y, r.w, r.h, 4);
        break;
    }
    WidgetFillButtonGradient(ctx, r, state);
    FloatRect b = Inset05(r);
    // The fill used up the path, so the outline is built anew on the inset rectangle. The caps
    // stay open here: a seam gets a full line when the cell is pressed or current, otherwise a
    // short divider at the right. A plain right end draws no seam and relies on the divider of the
    // cell before it.
    GfxBeginPath(ctx);
    switch (position) {
    case 3:
        WidgetAddRightCapPath(ctx, b.x, b.y, b.w, b.h);
        if (pc) WidgetAddVLine(ctx, b.x, b.y, b.h);
        break;
    case 2:
        WidgetAddTopBottomLines(ctx, b.x, b.y, b.w, b.h);
        if (pc) {
            WidgetAddVLine(ctx, b.x, b.y, b.h);
            WidgetAddVLine(ctx, b.x + b.w, b.y, b.h);
        } else {
            AddShortDivider(ctx, b);
        }
        break;
    case 1:
        WidgetAddLeftCapPath(ctx, b.x, b.y, b.w, b.h);
        if (pc)
            WidgetAddVLine(ctx, b.x + b.w, b.y, b.h);
        else
            AddShortDivider(ctx, b);
        break;
    default:
        WidgetAddRoundRectPath(ctx, b.x, b.y, b.w, b.h, 4);
        break;
    }
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

void WidgetDrawToolButton(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GfxSaveGState(ctx);
    GfxBeginPath(ctx);
    // One path serves as clip and border. The gradient's edge falls under the middle of the
    // stroke, which covers it.
    WidgetAddRectPath(ctx, r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h - 1);
    WidgetFillToolGradient(ctx, r, state);
    GfxRestoreGState(ctx);
}

void WidgetDrawPopupCell(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GfxSaveGState(ctx);
    GfxBeginPath(ctx);
    // With the stroke, the cell covers y + 1 to y + h and leaves the first unit row of the
    // rectangle free.
    WidgetAddRoundRectPath(ctx, r.x + 0.5f, r.y + 1.5f, r.w - 1, r.h - 2, 4);
    WidgetFillPopupGradient(ctx, r, state);
    float inset = 9;
    // The range is 100900 to 100999. There the cell gets no coloured cap and the triangle uses
    // inset 12; on other versions the inset stays 9 and a cap is drawn for any nonzero state.
    if (SystemVersion >= 100900 && SystemVersion < 100900 + 100) {
        inset = 12;
    } else if (state != 0) {
        GfxBeginPath(ctx);
        // The cap's right edge matches the body's border. With x 0 and width 100 the cap runs from
        // 83 to 99.5, and the body also ends at 99.5.
        WidgetAddRightCapPath(ctx, r.x + r.w - 17, r.y + 1.5f, 16.5f, r.h - 2);
        WidgetFillPopupCapGradient(ctx, r, state);
    }
    // Drawn last so that it lies on top of the cap.
    DrawPopupTriangleAtRight(ctx, r, inset, state);
    GfxRestoreGState(ctx);
}

void WidgetDrawTextButton(GfxContext* ctx, const FloatRect& rect, int32_t position, uint32_t state) {
    // Half the height as radius makes the rounded ends half circles. A single button should be at
    // least as wide as it is high, or its two ends overlap.
    float w = rect.w, h = rect.h, r = h / 2;
    // The shape is moved by half a unit but not shrunk, so its right and bottom lines fall in the
    // unit just past the rectangle. Buttons set side by side share a line: one at 0 of width 40
    // ends at 40.5, where the next one begins.
    float x0 = rect.x + 0.5f, y0 = rect.y + 0.5f;
    GfxSaveGState(ctx);
    FillGray(ctx, IsPressed(state) ? 0.84 : 0.95);
    StrokeGray(ctx, (IsPressed(state) || IsActive(state)) ? 0.6 : 0.7);
    GfxBeginPath(ctx);
    switch (position & 0xF) {
    case 3:
        GfxMoveToPoint(ctx, x0, y0 + h);
        // In y-down coordinates kPi / 2 points to the bottom and -kPi / 2 to the top. The arc
        // starts at the bottom, passes the rightmost point at angle 0 and ends at the top; the
        // line from the lower left corner joins it by itself.
        GfxAddArc(ctx, x0 + w - r, y0 + r, r, kPi / 2, -kPi / 2, true);
        GfxAddLineToPoint(ctx, x0, y0);
        GfxClosePath(ctx);
        break;
    case 2:
        WidgetAddRectPath(ctx, x0, y0, w, h);
        break;
    case 1:
        GfxMoveToPoint(ctx, x0 + w, y0);
        // Mirror of the right end: it starts at the top, passes the leftmost point and ends at the
        // bottom. Changing the direction flag would send the arc round the other side.
        GfxAddArc(ctx, x0 + r, y0 + r, r, -kPi / 2, kPi / 2, true);
        GfxAddLineToPoint(ctx, x0 + w, y0 + h);
        GfxClosePath(ctx);
        break;
    default:
        GfxMoveToPoint(ctx, x0 + r, y0);
        GfxAddArc(ctx, x0 + r, y0 + r, r, -kPi / 2, kPi / 2, true);
        GfxAddLineToPoint(ctx, x0 + w - r, y0 + h);
        GfxAddArc(ctx, x0 + w - r, y0 + r, r, kPi / 2, -kPi / 2, true);
        GfxClosePath(ctx);
        break;
    }
    GfxDrawPath(ctx, GfxPathMode::FillStroke);
    GfxRestoreGState(ctx);
}

void WidgetDrawCloseBox(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GfxSaveGState(ctx);
    WidgetSetRowColors(ctx, state);
    GfxFillRect(ctx, GfxRect{r.x, r.y, r.w, r.h});
    // The pressed disc is translucent black, so the row colour shows through: over the active 0.91
    // it comes out near 0.36.
    if (IsPressed(state))
        GfxSetGrayFillColor(ctx, 0, 0.6);
    else
        FillGray(ctx, IsActive(state) ? 0.6 : 0.72);
    double cx = r.x + r.w / 2.0, cy = r.y + r.h / 2.0;
    GfxBeginPath(ctx);
    // Radius 7 is fixed and nothing clips it, so a rectangle under 14 units in either direction
    // lets the disc spill out.
    GfxAddArc(ctx, cx, cy, 7, 0, 2 * kPi, false);
    GfxFillPath(ctx);
    StrokeGray(ctx, 1);
    GfxSetLineWidth(ctx, 2);
    GfxBeginPath(ctx);
    // Each arm ends about 4.95 from the centre, which keeps the cross inside the disc even at line
    // width 2.
    GfxMoveToPoint(ctx, cx - 3.5, cy - 3.5);
    GfxAddLineToPoint(ctx, cx + 3.5, cy + 3.5);
    GfxMoveToPoint(ctx, cx + 3.5, cy - 3.5);
    GfxAddLineToPoint(ctx, cx - 3.5, cy + 3.5);
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

void WidgetDrawTab(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    // The right foot lies at x + w + 0.5, the same spot as the left foot of a tab that starts at x
    // + w.
    double x0 = r.x + 0.5, y0 = r.y + 0.5, x1 = x0 + r.w, yb = y0 + 20;
    GfxSaveGState(ctx);
    WidgetSetTabColors(ctx, state);
    bool current = IsCurrent(state);
    // The current tab reaches half a unit lower, to 21 instead of 20.5 for y 0. Its path also
    // stays open, so the fill covers the bottom edge but no line is stroked there.
    if (current) yb += 0.5;
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, x0, yb);
    // Each side slants 6 units inward over the height and meets the top edge through an arc of
    // radius 3, so a tab must be wider than 12 units to have a top at all.
    GfxAddArcToPoint(ctx, x0 + 6, y0, x0 + 9, y0, 3);
    GfxAddArcToPoint(ctx, x1 - 6, y0, x1, yb, 3);
    GfxAddLineToPoint(ctx, x1, yb);
    if (!current) GfxClosePath(ctx);
    GfxDrawPath(ctx, GfxPathMode::FillStroke);
    GfxRestoreGState(ctx);
}

void WidgetDrawTabBarBackground(GfxContext* ctx, float x, float y, float w, float h, uint32_t state) {
    // This restores the context before returning, so the strip's colours must be set after it. It
    // fills the whole height, while the strip over it keeps its fixed height whatever h is.
    WidgetDrawBarBackground(ctx, FloatRect{x, y, w, h}, state);
    GfxSaveGState(ctx);
    WidgetSetStripColors(ctx, state);
    GfxBeginPath(ctx);
    GfxAddRect(ctx, GfxRect{x, y + 0.5, w + 1.0, 26});
    GfxDrawPath(ctx, GfxPathMode::FillStroke);
    // The rule under the strip's top edge shows only in an active window's bar that is not current itself.
    if (state == kDrawActive) {
        // WidgetStrokeHLine takes no context and draws in CurrentContext, so ctx is made current
        // for this block. The rule at y + 1.5 lies directly below the strip's top border at y +
        // 0.5.
        CurrentContextScope scope(ctx);
        WidgetSetRuleStroke(ctx);
        WidgetStrokeHLine(x, w + 1, y + 1.5f);
    }
    GfxRestoreGState(ctx);
}

void WidgetStrokeHLine(float x, float w, float lineY) {
    // Does nothing when no context is current. The parameters run x, width, then line position,
    // unlike WidgetAddHLine, which takes the position before the width.
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    GfxBeginPath(ctx);
    WidgetAddHLine(ctx, x, lineY, w);
    GfxStrokePath(ctx);
}

void WidgetDrawFocusRing(GfxContext* ctx, float x, float y, float w, float h, float radius) {
    GfxBeginPath(ctx);
    // The path lies 1.5 outside the rectangle, so widths 5, 3 and 1 reach 4, 3 and 2 units out.
    // The widest also comes 1 unit inside, where the frame painters draw over it.
    WidgetAddRoundRectPath(ctx, x - 1.5f, y - 1.5f, w + 3, h + 3, radius);
    GfxPath* copy = GfxCopyPath(ctx);
    struct Ring {
        double r, g, b, width;
    };
    constexpr Ring rings[] = {{0.85, 0.91, 0.96, 5}, {0.66, 0.8, 0.92, 3}, {0.5, 0.69, 0.87, 1}};
    // The widest ring goes first, so that the narrower, darker ones leave its edges visible.
    // Stroking uses up the path, hence the copy is added again on each pass. Nothing is saved
    // here, so the last ring's colour stays set along with its width.
    for (const Ring& ring : rings) {
        Stroke(ctx, ring.r, ring.g, ring.b);
        GfxSetLineWidth(ctx, ring.width);
        GfxBeginPath(ctx);
        GfxAddPath(ctx, copy);
        GfxStrokePath(ctx);
    }
    GfxPathRelease(copy);
}

void WidgetDrawEditFrame(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GfxSaveGState(ctx);
    FillGray(ctx, 1);
    GfxBeginPath(ctx);
    // An inactive field is finished with one flat frame and returns early, so this branch must
    // restore the state itself.
    if (!IsActive(state)) {
        StrokeGray(ctx, 0.7);
        WidgetAddRectPath(ctx, r.x - 0.5f, r.y - 0.5f, r.w + 1, r.h + 1);
        GfxDrawPath(ctx, GfxPathMode::FillStroke);
        GfxRestoreGState(ctx);
        return;
    }
    double a = 1.0;
    if (IsCurrent(state)) {
        WidgetDrawFocusRing(ctx, r.x, r.y, r.w, r.h, 2);
        // The frame lines overlap the ring, and the lower alpha lets its blue show through. The
        // ring also leaves line width 1, which the strokes below depend on.
        a = 0.8;
    }
    StrokeGray(ctx, 0.89, a);
    GfxBeginPath(ctx);
    // A shade line in the first row under the top border. The white fill that follows starts at y
    // + 1.5 and so does not cover it.
    WidgetAddHLine(ctx, r.x + 0.5f, r.y + 0.5f, r.w - 1);
    GfxStrokePath(ctx);
    StrokeGray(ctx, 0.96, a);
    GfxBeginPath(ctx);
    WidgetAddRectPath(ctx, r.x + 0.5f, r.y + 1.5f, r.w - 1, r.h - 1);
    GfxDrawPath(ctx, GfxPathMode::FillStroke);
    StrokeGray(ctx, 0.65, a);
    GfxBeginPath(ctx);
    // The outer frame goes last because the inner rectangle shares its bottom edge: for y 0 and
    // height 20 both lie at 20.5, and the darker line has to end up on top.
    WidgetAddRectPath(ctx, r.x - 0.5f, r.y - 0.5f, r.w + 1, r.h + 1);
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

void WidgetDrawSearchFrame(GfxContext* ctx, const FloatRect& r, uint32_t state) {
    GfxSaveGState(ctx);
    FillGray(ctx, 1);
    GfxBeginPath(ctx);
    if (!IsActive(state)) {
        StrokeGray(ctx, 0.7);
        WidgetAddRoundRectPath(ctx, r.x - 0.5f, r.y - 0.5f, r.w + 1, r.h + 1, 9);
        GfxDrawPath(ctx, GfxPathMode::FillStroke);
        GfxRestoreGState(ctx);
        return;
    }
    double a = 1.0;
    if (IsCurrent(state)) {
        // The ring's radius matches the outer frame's 9, so both follow the same kind of curve.
        WidgetDrawFocusRing(ctx, r.x, r.y, r.w, r.h, 9);
        a = 0.8;
    }
    StrokeGray(ctx, 0.89, a);
    GfxBeginPath(ctx);
    // Here the shade is a whole rounded outline, but the white fill below starts one unit lower
    // and hides its inside, leaving mainly the upper edge. The radii 9, 8.5 and 8 shrink with the
    // paths so that the curves nest.
    WidgetAddRoundRectPath(ctx, r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h, 8.5f);
    GfxStrokePath(ctx);
    StrokeGray(ctx, 0.96, a);
    GfxBeginPath(ctx);
    WidgetAddRoundRectPath(ctx, r.x + 0.5f, r.y + 1.5f, r.w - 1, r.h - 1, 8);
    GfxDrawPath(ctx, GfxPathMode::FillStroke);
    StrokeGray(ctx, 0.65, a);
    GfxBeginPath(ctx);
    // Stroked last, as in WidgetDrawEditFrame, to cover the lighter inner outline along the shared
    // bottom edge. At height 17 this path is 18 high and its ends are exact half circles.
    WidgetAddRoundRectPath(ctx, r.x - 0.5f, r.y - 0.5f, r.w + 1, r.h + 1, 9);
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}
