// Widget painters: the program's own control chrome (button and segment gradients, bar backgrounds, header cells,
// tabs, pop-up cells, tool and text buttons, the close box, edit and search frames, the focus ring) drawn at once
// into a y-down context. They keep no state; every colour and offset of the program's bars is fixed here.
#pragma once

#include "core/geometry_types.h"

#include <cstdint>

struct GfxContext;
struct Win;

// ---- Gradients: four stops at 0, mid, mid, 1 from the top to the bottom edge, filling the current path ----
void WidgetFillGradientGray(GfxContext* ctx, float x, float y, float w, float h, float mid, int c0, int c1, int c2,
                            int c3);
void WidgetFillGradientRGB(GfxContext* ctx, float x, float y, float w, float h, float mid, uint32_t c0, uint32_t c1,
                           uint32_t c2, uint32_t c3);

// ---- Colour presets (fill and stroke colours for a draw state) ----
void WidgetSetRowColors(GfxContext* ctx, uint32_t state);
void WidgetSetDeskColor(GfxContext* ctx);
void WidgetSetHeaderColors(GfxContext* ctx);
void WidgetSetPanelColors(GfxContext* ctx);
void WidgetSetFrameStroke(GfxContext* ctx, uint32_t state);
// Frame stroke with flag 0x2000 (by its bit 0x1), the panel blue with 0x8000; returns 0 when neither is set.
uint32_t WidgetSetMarkStroke(GfxContext* ctx, uint32_t flags);
void DrawSetPanelColors(GfxContext* ctx, uint32_t state);
inline constexpr auto& WidgetSetRulerColors = DrawSetPanelColors;
void WidgetSetSelectedRowColor(GfxContext* ctx, uint32_t state);
void WidgetSetTabColors(GfxContext* ctx, uint32_t state);
void WidgetSetStripColors(GfxContext* ctx, uint32_t state);
void WidgetSetRuleStroke(GfxContext* ctx);

// ---- Path builders (added to the context's current path) ----
void WidgetAddRectPath(GfxContext* ctx, float x, float y, float w, float h);
void WidgetAddRoundRectPath(GfxContext* ctx, float x, float y, float w, float h, float r);
void WidgetAddLeftCapPath(GfxContext* ctx, float x, float y, float w, float h);  // open on the right
void WidgetAddRightCapPath(GfxContext* ctx, float x, float y, float w, float h); // open on the left
void WidgetAddTopBottomLines(GfxContext* ctx, float x, float y, float w, float h);
void WidgetAddHLine(GfxContext* ctx, float x, float y, float w);
void WidgetAddVLine(GfxContext* ctx, float x, float y, float h);

// ---- Gradient fills of the current path with their border colours ----
// Sets only the stroke colour; the caller strokes its own border.
void WidgetFillButtonGradient(GfxContext* ctx, const FloatRect& rect, uint32_t state);
void WidgetFillToolGradient(GfxContext* ctx, const FloatRect& rect, uint32_t state);
void WidgetFillPopupGradient(GfxContext* ctx, const FloatRect& rect, uint32_t state);
void WidgetFillPopupCapGradient(GfxContext* ctx, const FloatRect& rect, uint32_t state);

// ---- Painters ----
void WidgetFillRect(GfxContext* ctx, const FloatRect& rect, uint32_t state);
void WidgetDrawBarBackground(GfxContext* ctx, const FloatRect& rect, uint32_t state);
void WidgetDrawBox(GfxContext* ctx, const FloatRect& rect, uint32_t state);
void WidgetDrawHeaderCell(GfxContext* ctx, float x, float y, float w, float h);
void WidgetDrawPanel(GfxContext* ctx, float x, float y, float w, float h);
// A segment of a segmented bar or a column header: filled from x + 1 with a short divider at the right unless
// pressed or current, then filled whole and framed on both sides.
void WidgetDrawSegment(GfxContext* ctx, const FloatRect& rect, uint32_t state);
// A cell of a segmented icon control at a position: 0 single, 1 left end, 2 middle, 3 right end.
void WidgetDrawSegmentCell(GfxContext* ctx, const FloatRect& rect, int32_t position, uint32_t state);
void WidgetDrawToolButton(GfxContext* ctx, const FloatRect& rect, uint32_t state);
void WidgetDrawPopupCell(GfxContext* ctx, const FloatRect& rect, uint32_t state);
void WidgetDrawTextButton(GfxContext* ctx, const FloatRect& rect, int32_t position, uint32_t state);
void WidgetDrawCloseBox(GfxContext* ctx, const FloatRect& rect, uint32_t state);
// A tab, 20 points high whatever the rectangle's height; the current tab opens into the area below.
void WidgetDrawTab(GfxContext* ctx, const FloatRect& rect, uint32_t state);
// Behind a row of tabs: the bar background with a strip 26 high over it; the rule under the strip's top edge is drawn
// for the state kDrawActive alone.
void WidgetDrawTabBarBackground(GfxContext* ctx, float x, float y, float w, float h, uint32_t state);
// A horizontal line in CurrentContext.
void WidgetStrokeHLine(float x, float w, float lineY);
// Three strokes reaching 4 points beyond the rectangle; leaves line width 1.
void WidgetDrawFocusRing(GfxContext* ctx, float x, float y, float w, float h, float radius);
void WidgetDrawEditFrame(GfxContext* ctx, const FloatRect& rect, uint32_t state);
void WidgetDrawSearchFrame(GfxContext* ctx, const FloatRect& rect, uint32_t state);
