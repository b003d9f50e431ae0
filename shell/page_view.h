// The page view: the central pane of a drawing window. It shows the window's drawing record at the window's zoom on
// the grey desk (sheet with its shadow, grid, objects, selection handles), scrolls by its two scroll bars, the wheel
// and a hand drag, turns clicks into the current tool's action and tells the window which cursor to show.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/status.h"
#include "platform/gfx.h"

struct GraphicRecord;
struct GraphicWindowRecord;
struct View;
struct Win;
struct WinMouseEvent;

// Cursor ids the page view asks for.
constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorContextMenu = 3;
constexpr int32_t kCursorIBeam = 4;
constexpr int32_t kCursorCross = 5;
constexpr int32_t kCursorOpenHand = 9;
constexpr int32_t kCursorPointingHand = 10;
constexpr int32_t kCursorCenter = 128;
constexpr int32_t kCursorZoomIn = 148;
constexpr int32_t kCursorZoomOut = 149;

// What the tools do with a click in the page view (page-view coordinates). The tools install them; a tool without a
// handler does nothing.
struct PageViewToolHandlers {
    void (*selection)(GraphicWindowRecord* w, const WinMouseEvent& event, GfxPoint where, int32_t clicks) = nullptr;
    void (*text)(GraphicWindowRecord* w, const WinMouseEvent& event, GfxPoint where) = nullptr;
    void (*rotate)(GraphicWindowRecord* w, const WinMouseEvent& event, GfxPoint where) = nullptr;
    void (*zoom)(GraphicWindowRecord* w, const WinMouseEvent& event, GfxPoint where) = nullptr;
    void (*draw)(GraphicWindowRecord* w, const WinMouseEvent& event, GfxPoint where, uint32_t tool,
                 uint32_t option) = nullptr;
    // The context menu of the object under the point.
    void (*contextMenu)(GraphicWindowRecord* w, const WinMouseEvent& event, GfxPoint where) = nullptr;
    // A Command-click on a link: true when the link was followed.
    bool (*followLink)(GraphicWindowRecord* w, GfxPoint where) = nullptr;
    // An open in-place editor: true when the point is inside its frame grown by 2 and the editor took the click.
    bool (*editorClick)(GraphicWindowRecord* w, const WinMouseEvent& event, GfxPoint where) = nullptr;
};
PageViewToolHandlers PageViewToolHandlersInstall(const PageViewToolHandlers& handlers);

// Creates the page view and both scroll bars in the window's content view.
void PageViewCreate(Win* window);
// Sets the page view's frame from the window's layout, re-places the scroll bars, redraws the zoom box.
void PageViewRelayout(GraphicWindowRecord* w);
void PageViewInvalZoomBox(GraphicWindowRecord* w);
// Draws the page view for the dirty rectangle (page-view coordinates).
void PageViewDraw(GraphicWindowRecord* w, GfxContext* ctx, const GfxRect& dirty);
// A click at a point in content coordinates.
void PageViewClick(Win* window, const WinMouseEvent& event, GfxPoint where, int32_t clicks);
// The current tool's click at a point in page-view coordinates.
void PageViewToolClick(GraphicWindowRecord* w, const WinMouseEvent& event, GfxPoint where, int32_t clicks);
inline constexpr auto& GraphicViewClick = PageViewToolClick;
// The cursor id over the page view for the modifiers held (kKey* bits) and the secondary button.
int32_t PageViewCursor(GraphicWindowRecord* w, uint32_t modifiers, bool secondary = false);
// Scrolls the content by exactly dx, dy (positive: right and down).
void GraphicWindowScrollBy(GraphicWindowRecord* w, float dx, float dy);
inline constexpr auto& PageViewScrollBy = GraphicWindowScrollBy;
// Scrolls by dx, dy as far as the scroll bars allow.
void PageViewScrollClamped(GraphicWindowRecord* w, float dx, float dy);
// Wheel scrolling: delta units along axis 0 (horizontal) or 1 (vertical).
void PageViewScrollWheel(GraphicWindowRecord* w, int32_t delta, uint16_t axis);
// Hand scrolling from the point (page-view coordinates) while the button is held.
void PageViewHandScroll(GraphicWindowRecord* w, GfxPoint start);
// Moves the drawing so that the document point is in the middle where possible; draws nothing.
void PageViewCentreOn(GraphicWindowRecord* w, float x, float y);
// Applies the window's zoom value and centres on the document point; redraws.
void PageViewApplyZoom(GraphicWindowRecord* w, float x, float y);
inline constexpr auto& GraphicWindowZoomAt = PageViewApplyZoom;
void PageViewUpdateScrollBars(GraphicWindowRecord* w);
void PageViewUpdateHScroll(GraphicWindowRecord* w, int32_t visible);
void PageViewUpdateVScroll(GraphicWindowRecord* w, int32_t visible);
void PageViewPlaceHScroll(GraphicWindowRecord* w, const FloatRect& frame);
void PageViewPlaceVScroll(GraphicWindowRecord* w, const FloatRect& frame);
void PageViewHScrollAction(GraphicWindowRecord* w, int part);
void PageViewVScrollAction(GraphicWindowRecord* w, int part);
// Releases both scroll bars, the page view and the bar text field.
void PageViewRelease(GraphicWindowRecord* w);
// Moves the record's view rectangle, recomputes its transform and moves its open in-place editor along.
void GraphicOffsetView(GraphicRecord* g, float dx, float dy);

// ---- Zoom commands of the window ----
// The zoom step index (0 fit, else a step), centred on the object being edited in place, else on the middle of
// the selection, else on the middle of what the page view shows.
void ZoomToStep(GraphicWindowRecord* w, int16_t index);
// The View menu's zoom items: the step applied as by ZoomToStep.
void ZoomSetIndex(GraphicWindowRecord* w, int16_t index);
// One zoom step in (true) or out around the middle of the view; false when the zoom did not change.
bool PageViewZoomStep(GraphicWindowRecord* w, bool in);
// One zoom step in or out that keeps the drawing's point under `where` (page-view coordinates) where it is, as far
// as the scroll limits allow; false when the zoom did not change.
bool PageViewZoomStepAt(GraphicWindowRecord* w, bool in, GfxPoint where);
// An arrow key (28 left, 29 right, 30 up, 31 down) scrolls as the scroll bar's arrow towards that side; false for
// other keys.
bool PageViewArrowKey(GraphicWindowRecord* w, uint32_t character);
