// Icons of the program's own controls: picture icons (numbered PNG resources recoloured per draw state), the state
// colours every icon turns its draw state into, and vector icons and glyphs made of paths. Geometry is in points of
// a y-down context; pressed (0x20000) wins over active (0x1); anything else draws the inactive look.
#pragma once

#include "core/geometry_types.h"

#include <cstdint>

struct GfxContext;
struct GfxImage;
struct ItemBarItem;

// ---- State colours ----
// Black ink alpha: 1.0 pressed, 0.66 active, 0.40 otherwise.
double IconInkAlpha(uint32_t state);
// Grey fill: 0 pressed, 0.1 active, 0.5 otherwise.
void SetDrawFillForState(GfxContext* ctx, uint32_t state);
// Grey stroke: 0 pressed, g active, 0.5 otherwise.
void SetDrawStrokeForState(GfxContext* ctx, uint32_t state, double g);
void SetDrawRGBStrokeForState(uint32_t rgb, uint32_t state);

// ---- Picture icons ----
// Draws picture icon id (the resource named by its last three digits, ".png") into rect of CurrentContext,
// recoloured for the state; nothing when the file is missing. Returns 0.
int32_t CGDrawTaskImage(const FloatRect& rect, int32_t id, uint32_t state);
// A resource PNG by its full name (cut to 31 bytes); none when it cannot be read. The caller releases it.
GfxImage* IconLoadPNG(const char* fileName);
// A new image recoloured for the state (pressed: half as bright; inactive: washed towards white); releases image.
GfxImage* IconTintImage(GfxImage* image, uint32_t state);
// Mirrors the rectangle's interior top to bottom so that an image drawn into it stands upright.
void IconFlipRect(GfxContext* ctx, const FloatRect& rect);

// ---- Selection entry points (CurrentContext) ----
// Info and format icons 181-189 and 191-193; any other id draws nothing.
int32_t IconDrawById(const FloatRect& rect, int32_t id, uint32_t state);
// Tool icons 160-176, 178, 179 by the item's id and variant value; others draw nothing.
int32_t ToolIconDraw(const ItemBarItem* item, const FloatRect& rect, uint32_t state);
int32_t ToolIconDrawPopupMark(const FloatRect& rect, uint32_t state);

// ---- Marks of mark buttons and icon cells ----
int32_t IconDrawPlus(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t IconDrawMinus(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t IconDrawChevronUp(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t IconDrawChevronDown(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t IconDrawGear(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t IconDrawFirst(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t IconDrawPrevious(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t IconDrawReturn(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t IconDrawNext(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t IconDrawLast(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t IconDrawPage(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t IconDrawTwoPages(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t IconDrawPageSmall(GfxContext* ctx, const FloatRect& rect, uint32_t state);

// ---- Toggle icons and their marks ----
int32_t IconDrawGrid(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t IconDrawMagnet(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t IconDrawConnection(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t IconDrawBolt(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t IconDrawOffCross(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t IconDrawCornerPopupMark(GfxContext* ctx, const FloatRect& rect, uint32_t state);

// ---- Glyphs ----
int32_t DrawCrossMark(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t DrawPadlockOpen(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t DrawPadlockLocked(GfxContext* ctx, const FloatRect& rect);
inline constexpr auto& DrawPadlock = DrawPadlockLocked;
int32_t DrawCheckMark(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t DrawDashMark(GfxContext* ctx, const FloatRect& rect, uint32_t state);
// A down-pointing triangle of size s with its base centred at (px, py).
int32_t DrawPopupTriangle(GfxContext* ctx, float px, float py, float s, uint32_t state);
// A right-pointing triangle of size s with its base centred at (px, py).
int32_t DrawRightTriangle(GfxContext* ctx, float px, float py, float s, uint32_t state);
// The pop-up triangle at (x + w - reserve, y + h/2 - 1), size 4.
int32_t DrawPopupTriangleAtRight(GfxContext* ctx, const FloatRect& rect, float reserve, uint32_t state);
int32_t DrawSubmenuTriangle(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t DrawSearchGlass(GfxContext* ctx, const FloatRect& rect, uint32_t state);
int32_t DrawRemoveMark(GfxContext* ctx, const FloatRect& rect, uint32_t state);

// ---- Menu-item images (drawn into y-down bitmaps; no save or restore, the bitmap's line width) ----
// Line-cap samples in an 11-point black band with the axis and an end tick in grey 0.8: 1 butt, 2 round, 3 square.
void DrawCapSampleButt(GfxContext* ctx, const FloatRect& rect);
void DrawCapSampleRound(GfxContext* ctx, const FloatRect& rect);
void DrawCapSampleSquare(GfxContext* ctx, const FloatRect& rect);
void DrawCapSample(GfxContext* ctx, const FloatRect& rect, int32_t cap);
// Two arrows pointing at two close bars, and two pointing away from them.
void DrawArrowsInward(GfxContext* ctx, const FloatRect& rect);
void DrawArrowsOutward(GfxContext* ctx, const FloatRect& rect);
// The variants of the point, line, curve and arc tools in a 32 x 23 image.
void ToolImagePoint(GfxContext* ctx, const FloatRect& rect, int32_t value);
void ToolImageLine(GfxContext* ctx, const FloatRect& rect, int32_t value);
void ToolImageCurve(GfxContext* ctx, const FloatRect& rect, int32_t value);
void ToolImageArc(GfxContext* ctx, const FloatRect& rect, int32_t value);

// ---- List-row painters ----
// The selected row's background (blue when active, grey 0.85 otherwise); leaves the text colour as the fill.
void ListRowFillSelection(GfxContext* ctx, const FloatRect& rect, uint32_t state);
// The dragged row's background; leaves white as the fill.
void ListRowFillDragged(GfxContext* ctx, const FloatRect& rect);
// A grey pill for the count of marked rows; leaves white as the fill.
void DrawCountPill(GfxContext* ctx, const FloatRect& rect);
// Three grip lines near the right end.
void DrawGripLines(GfxContext* ctx, const FloatRect& rect);

// ---- Tool helpers ----
// A filled triangle pointing along -(dx, dy) with its tip at (px - dx, py - dy); no save or restore.
void IconArrowHead(GfxContext* ctx, double px, double py, double dx, double dy);
// A label of up to four bytes running along (cos, sin), upright in a y-down context, in Helvetica Bold 7.
void IconDrawRotatedLabel(GfxContext* ctx, double px, double py, double cs, double sn, const char* text,
                          int32_t length);
