// Mouse tracking of the page view's tools: the poll with autoscroll, the creation tools' loops, the selection tool
// (handles, click, drags, marquee), the rotate and zoom tools and the keys that act on the selection. Every loop
// polls the pointer every 0.01 second until the button comes up, so live feedback and autoscroll go on while the
// pointer rests.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "platform/gfx.h"

struct GraphicRecord;
struct GraphicWindowRecord;
struct WinMouseEvent;

// Poll results.
constexpr int32_t kTrackNothing = 0;
constexpr int32_t kTrackDown = 1;
constexpr int32_t kTrackUp = 2;

// Selections up to this many objects are dragged live; more drag as an outline moved once at the end.
constexpr int32_t kLiveDragLimit = 500;
// The largest step the view scrolls in one poll while the pointer is outside it.
constexpr float kAutoScrollStep = 16;

// One poll of the pointer in the page view (0.01 s); point in page-view pixels. kTrackUp also when the poll fails or
// the window went away during the drag.
int32_t GraphicTrackMouse(GraphicWindowRecord* w, FloatPoint& point);
// Scrolls the view towards a pointer outside it, at most 16 pixels an axis; the step taken (also remembered).
FloatPoint GraphicAutoScroll(GraphicWindowRecord* w, float x, float y);
// 0 when the button came up before the pointer moved more than threshold pixels from (x, y), else 2 when the
// horizontal distance is the larger, 1 otherwise. When the release itself lay past the threshold, the next poll of
// the gesture answers that release.
int32_t ViewWaitDrag(GraphicWindowRecord* w, float x, float y, float threshold);

// The press handlers of the tools (page-view pixels).
void ToolClick(GraphicWindowRecord* w, float x, float y, uint32_t tool);
inline constexpr auto& ToolDrawClick = ToolClick;
void TextToolClick(GraphicWindowRecord* w, const WinMouseEvent& event, float x, float y);
inline constexpr auto& ToolTextClick = TextToolClick;
void SelectToolClick(GraphicWindowRecord* w, const WinMouseEvent& event, float x, float y, int32_t clicks);
inline constexpr auto& ToolSelectClick = SelectToolClick;
void RotateToolClick(GraphicWindowRecord* w, float x, float y);
inline constexpr auto& ToolRotateClick = RotateToolClick;
void ZoomToolClick(GraphicWindowRecord* w, float x, float y);
inline constexpr auto& ToolZoomClick = ZoomToolClick;
// The selection drag from a press, axis as ViewWaitDrag reported.
void SelectionDrag(GraphicWindowRecord* w, float x, float y, int32_t axis);
void SelectionDragLive(GraphicWindowRecord* w, float x, float y, int32_t axis);
void SelectionDragBlock(GraphicWindowRecord* w, float x, float y, int32_t axis);
// The rubber band from the press; the rect in page-view pixels (left, top, right, bottom).
void MarqueeTrack(GraphicWindowRecord* w, float x, float y, FloatBounds& out);
void MarqueeSelect(GraphicWindowRecord* w, float x, float y);

// What the drags show in the window's overlay: the rubber band (page-view pixels), the outline of the selection
// moved by (dx, dy) pixels, and nothing.
void MarqueeDraw(GraphicWindowRecord* w, const FloatBounds& band);
void SelectionOutlineDraw(GraphicWindowRecord* w, float dx, float dy);
void ToolOverlayClear(GraphicWindowRecord* w);

// A key for a lone selected rail object (its editing keys); 0 when taken, else the not-handled code.
int32_t ObjectKey(GraphicRecord* g, uint32_t modifiers, uint32_t character);
// A key for the selection of the window's page: a lone selected rail object takes the editing keys, else the
// arrows nudge the selection. 0 when taken, else the not-handled code.
int32_t SelectionKey(GraphicWindowRecord* w, uint32_t modifiers, uint32_t character);

// Called at the end of every poll with the window; tests look through it at what a gesture shows while it runs.
using ToolPollObserver = void (*)(GraphicWindowRecord* w);
extern ToolPollObserver ToolTrackingPollObserver;

// Fills the page view's tool slots (selection, text, rotate, zoom, draw) and leaves the others as they are.
void ToolTrackingInstall();
// A window being disposed: a drag running in it ends at its next poll.
void ToolTrackingWindowGone(GraphicWindowRecord* w);
