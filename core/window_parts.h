// Geometry of a drawing window's parts: toolbar, style bar, info bar and find bar stacked at the top, the tool
// column and zoom box at the left, the thumbnail column at the far left and the layer list at the right, and the
// page area that takes the rest. Every rectangle is in content-view coordinates (origin top-left, y down) and
// follows from the content size and the record's part flags.
#pragma once

#include "core/geometry_types.h"

struct GraphicWindowRecord;

// Fixed sizes of the parts.
constexpr float kToolbarHeight = 54;
constexpr float kStyleBarHeight = 27; // placed one point over the bar above it
constexpr float kBarHeight = 26;      // info bar and find bar
constexpr float kToolColumnWidth = 32;
constexpr float kRulerWidth = 16;
constexpr float kScrollBarWidth = 15;
constexpr float kZoomBoxWidth = 49;
constexpr float kZoomBoxHeight = 16;

// The size of the window's content view (0 x 0 without one).
FloatPoint GraphicWindowContentSize(const GraphicWindowRecord* w);

// Frames of the parts for the record's content size and part flags. A part whose flag is clear still gets its
// rectangle; the others leave no room for it.
void GraphicWindowPageArea(FloatRect& out, const GraphicWindowRecord* w);
void GraphicWindowToolbarFrame(FloatRect& out, const GraphicWindowRecord* w);
void GraphicWindowThumbnailsFrame(FloatRect& out, const GraphicWindowRecord* w);
void GraphicWindowPageListFrame(FloatRect& out, const GraphicWindowRecord* w); // the layer list
void GraphicWindowToolColumnFrame(FloatRect& out, const GraphicWindowRecord* w);
void GraphicWindowStyleBarFrame(FloatRect& out, const GraphicWindowRecord* w);
void GraphicWindowInfoBarFrame(FloatRect& out, const GraphicWindowRecord* w);
void GraphicWindowFindBarFrame(FloatRect& out, const GraphicWindowRecord* w);
void GraphicWindowZoomBoxFrame(FloatRect& out, const GraphicWindowRecord* w);
// The page view's frame grown by the ruler width at the left and top when the rulers show: what a page change
// redraws.
void GraphicWindowPageViewInvalFrame(FloatRect& out, const GraphicWindowRecord* w);
// The page view's frame: the page area less the rulers (when shown) at the left and top and the scroll bars at the
// right and bottom.
void PageViewGetFrame(FloatRect& out, const GraphicWindowRecord* w);

// Point tests in content coordinates. The toolbar test uses the toolbar's rectangle whatever the flag; the others
// are false while their part is hidden (the zoom box while it takes no clicks).
bool GraphicWindowInToolbar(const GraphicWindowRecord* w, float x, float y);
bool GraphicWindowInToolColumn(const GraphicWindowRecord* w, float x, float y);
bool GraphicWindowInStyleBar(const GraphicWindowRecord* w, float x, float y);
bool GraphicWindowInInfoBar(const GraphicWindowRecord* w, float x, float y);
bool GraphicWindowInFindBar(const GraphicWindowRecord* w, float x, float y);
bool GraphicWindowInZoomBox(const GraphicWindowRecord* w, float x, float y);
