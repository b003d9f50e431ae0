// Drawing helpers for editing feedback.
#include "core/draw_feedback.h"

#include "core/pen_state.h"
#include "core/view_points.h"

// Small drawing steps for editing feedback. The white rectangle restores the graphics state, while
// the setters leave their values in the context for what is drawn next.
void DrawWhiteRect(GfxContext* ctx, const FloatRect& r) {
    GfxSaveGState(ctx);
    GfxSetGrayFillColor(ctx, 1.0, 1.0);
    GfxFillRect(ctx, GfxRect{r.x, r.y, r.w, r.h});
    GfxRestoreGState(ctx);
}

void DrawSetHighlightColors(GfxContext* ctx, uint32_t drawMode) {
    bool inverted = (drawMode & kModeInverted) != 0;
    GfxSetGrayFillColor(ctx, inverted ? 0.8 : 0.4, 0.2);
    GfxSetGrayStrokeColor(ctx, inverted ? 1.0 : 0.2, 0.4);
}

void DrawSetShadow(GfxContext* ctx, float dx, float dy, float blur) {
    GfxSetShadow(ctx, GfxSize{dx, -dy}, blur);
}

void DrawSetDottedLine(GfxContext* ctx, float width, float dash, GfxLineCap cap) {
    GfxSetLineCap(ctx, cap);
    GfxSetLineWidth(ctx, width);
    // Dash and gap add up to twice the width: width 1 and dash 0.5 leave a gap of 1.5.
    const double lengths[2] = {dash, 2.0 * width - dash};
    GfxSetLineDash(ctx, width, lengths);
}

void DrawFramedRect(GfxContext* ctx, const View* view, const FloatBounds& bounds) {
    FloatPoint origin = {bounds.left + 0.5f, bounds.top + 0.5f};
    ViewPointToParent(view, origin);
    // Half a unit in on each side: 10 to 20 becomes 10.5 to 19.5, so a stroke one unit wide stays
    // inside the bounds.
    GfxRect r{origin.x, origin.y, bounds.right - bounds.left - 1, bounds.bottom - bounds.top - 1};
    GfxFillRect(ctx, r);
    GfxStrokeRect(ctx, r);
}
