// Shape geometry on top of the geometry library: colour words and their display forms, axis-parallel segment tests
// for wire tracing, rotated rects and their 16-bit bounds, arc and rect handle points, resizing by a corner handle.
#pragma once

#include "core/geometry_types.h"

#include <algorithm>
#include <cstdint>

// Colour word 0xTTRRGGBB: RGB in the low 24 bits, transparency in the top byte (0 opaque, 0xFF invisible).
constexpr uint32_t kColorInk = 0x000000;         // black; white in the inverted display
constexpr uint32_t kColorPaper = 0xFFFFFF;       // white; black in the inverted display
constexpr uint32_t kColorPlaceholder = 0xFF0101; // placeholders and notes: red in every display mode

struct RGBColor16 {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

struct FloatColor {
    float red;
    float green;
    float blue;
};

void ColorToRGB16(RGBColor16& out, uint32_t colour);

// The segment's bounds grown by 3 units on every side.
void SegmentHitRect(FloatBounds& out, const FloatPoint& p0, const FloatPoint& p1);
// Strict tests: a point on an edge is outside, bounds that only touch do not overlap.
bool BoundsContainsPoint(const FloatBounds& b, const FloatPoint& p);
bool BoundsOverlapShortRect(const FloatBounds& b, const QDRect& r);
// Whether an axis-parallel segment leaves the bounds through exactly one end; slanted segments never do.
bool LineCrossesRect(const FloatBounds& b, float x1, float y1, float x2, float y2);
// Side code of a segment p0 -> p1 against a wire (x1, y1, x2, y2): 0 opposite or empty, 1, 2, 4 or 8 by the side the
// wire leaves to, 15 for a slanted segment.
int32_t SegmentSideCode(const FloatPoint& p0, const FloatPoint& p1, float x1, float y1, float x2, float y2);
// The same against a wire's line item (four floats x1, y1, x2, y2 after its code and size words).
int32_t SegmentSideCode(const FloatPoint& p0, const FloatPoint& p1, const uint8_t* lineItem);

// Bounds of rects and point sets.
void BoundsOfPoints(FloatBounds& out, const FloatPoint* points, int32_t n);
inline constexpr auto& PolyBufGetBounds = BoundsOfPoints;
inline constexpr auto& PointListBounds = BoundsOfPoints;
// Bounds of the rect's corners rotated about its origin.
void RectRotatedBounds(FloatBounds& out, const FloatRect& r, float degrees);
// The same for a rect not rotated (degrees 0), inline for the bounds walks: the corners' bounds as BoundsOfPoints
// takes them, corner by corner, without the corners.
[[gnu::always_inline]] inline void RectUnrotatedBounds(FloatBounds& out, const FloatRect& r) {
    float x2 = r.x + r.w, y2 = r.y + r.h;
    out.left = std::min(std::min(std::min(r.x, x2), x2), r.x);
    out.top = std::min(std::min(std::min(r.y, r.y), y2), y2);
    out.right = std::max(std::max(std::max(r.x, x2), x2), r.x);
    out.bottom = std::max(std::max(std::max(r.y, r.y), y2), y2);
}
// Moves a negative width or height to the other side along the rect's own rotated axes.
void RectNormalizeRotated(FloatRect& r, float degrees);

void RectGetCorners(const FloatRect& r, FloatPoint out[4], float degrees);
inline constexpr auto& RectCorners = RectGetCorners;

// Angles of a drag.
double GeoSnapAngle15(double degrees);
// The direction of (dx, dy); snapped to 15 degrees when snap15 is set; a negative angle stays negative.
float GeoAngle15(double dx, double dy, bool snap15);

// Resizing. Handle codes: 1 left, 2 top, 4 right, 8 bottom edge; corners 3, 6, 9 and 12; 0x20000 keeps a square.
constexpr uint32_t kHandleSquare = 0x20000;
void RectMakeSquare(FloatRect& r);
// Keeps the proportions of the aspect size (none: nothing); the smaller size decides.
void RectKeepAspect(FloatRect& r, const FloatPoint* aspect);
// Drags one corner of a rect rotated about its origin to p; the opposite corner stays fixed.
void ResizeByHandle(FloatRect& r, const FloatPoint& p, float degrees, const FloatPoint* aspect, uint32_t code);
inline constexpr auto& RectResizeByHandle = ResizeByHandle;

// Group nesting: end codes 123 and 124 close a symbol or group, begin codes 131 and 132 open one.
int32_t GroupNestingStep(uint8_t code, int32_t depth);

// Operations that read the drawing mode, element items or a drawing record.
struct GraphicRecord;

// The point that follows an item's code and size words.
void ItemGetPoint(const uint8_t* item, FloatPoint& out);

// Clears the mask's bits in the status of every entry of the object index.
void GraphicClearStatusBits(GraphicRecord* g, uint32_t mask);
// The walks over a page clear their visit marks so.
void GraphicClearMarks(GraphicRecord* g, uint32_t mask);
void GraphicResetDuplicateOffset(GraphicRecord* g);
void GraphicAddDuplicateOffset(GraphicRecord* g, float dx, float dy);
// Where the next Duplicate puts its copies: 20 units right and down, turned back on an axis where the copy of the
// selection (bounds given) would leave the drawing frame.
void GraphicUpdateDuplicateOffset(GraphicRecord* g, const FloatBounds& selection);
// Counts the record's open groups and symbols along a walk of the object stream.
void GraphicTrackNesting(GraphicRecord* g, const uint8_t* item);

// Kind-word bits set by the first Duplicate of a selection.
constexpr uint32_t kGraphicDuplicateStarted = 0x80;
constexpr uint32_t kGraphicDuplicateMoved = 0x40;

// 16-bit bounds {top, left, bottom, right} that enclose a rect rotated about its origin: low edges rounded with
// FloatToIntBelow and high edges with FloatToIntAbove, so an edge on an integer grows by one unit.
void RectToShortRect(QDRect& out, const FloatRect& r, float degrees);

// The packed colour of a 1-based entry number of a palette (1001 to 1004): the palette is made, read and freed;
// 0 for a number below 1 or beyond the palette, or when the palette cannot be made.
uint32_t PaletteColorAt(int32_t number, int32_t paletteId);

// The page-view rects that must be redrawn after an element or an area of document space changed: the entry's
// bounds mapped by the record's matrix and grown by 16 view points on every side, a document area grown by 8.
FloatRect GraphicEntryInvalRect(const GraphicRecord* g, const QDRect& entryBounds);
FloatRect GraphicBoundsInvalRect(const GraphicRecord* g, float x1, float y1, float x2, float y2);

// Invalidation: each marks a region of a window's view for redraw; nothing is drawn at once.
struct Win;
struct GraphicWindowRecord;
// That rect (view coordinates) of the window's content view.
void WindowInvalContentRect(Win* window, FloatRect rect);
// The window's whole page view.
void WindowInvalPageView(Win* window);
// The sheet's frame (the record's view rect) in the page view of its window.
void GraphicInvalFrame(const GraphicRecord* g);
// An entry's area, or a document area, in the page view; nothing for a record without a window.
struct ObjectEntry;
void GraphicInvalEntry(const GraphicRecord* g, const ObjectEntry* entry);
void GraphicInvalBounds(const GraphicRecord* g, float x1, float y1, float x2, float y2);
// The sheet of a window that shows the watermark (view option 0x2000), after the watermark settings changed.
void GraphicWindowRefreshWatermark(const GraphicWindowRecord* w);
