// Geometry of a drawing window's parts.
#include "core/window_parts.h"

#include "core/graphic_window.h"
#include "platform/win.h"

namespace {

// The widths and heights the shown parts take.
struct PartSizes {
    float W, H;
    float thumbs, list, tools, top, style, info, find;
};

// A hidden part counts as 0, so the frames below can add up offsets without testing flags. A null
// record gives all zeros.
PartSizes SizesOf(const GraphicWindowRecord* w) {
    FloatPoint size = GraphicWindowContentSize(w);
    uint32_t f = w ? w->head.partFlags : 0;
    PartSizes s{};
    s.W = size.x;
    s.H = size.y;
    s.thumbs = (f & kWindowPartThumbs) ? w->thumbWidth : 0;
    s.list = (f & kWindowPartLayers) ? w->layerPanelWidth : 0;
    s.tools = (f & kWindowPartToolColumn) ? kToolColumnWidth : 0;
    s.top = (f & kWindowPartToolbar) ? kToolbarHeight : 0;
    // The stack advances by 26 although the bar is 27 high: its frame starts one unit higher, so
    // its bottom still meets the next bar's top.
    s.style = (f & kWindowPartStyleBar) ? kBarHeight : 0;
    s.info = (f & kWindowPartInfoBar) ? kBarHeight : 0;
    s.find = (f & kWindowPartFindBar) ? kBarHeight : 0;
    return s;
}

bool Shown(const GraphicWindowRecord* w, uint32_t flag) {
    return w && (w->head.partFlags & flag);
}

bool Inside(const FloatRect& r, float x, float y) {
    // Right and bottom edges are excluded, so a point on the border of two touching frames belongs
    // to just one, and an empty frame contains nothing.
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

} // namespace

FloatPoint GraphicWindowContentSize(const GraphicWindowRecord* w) {
    if (!w || !w->contentView) return {0, 0};
    GfxRect b = ViewGetBounds(w->contentView);
    return {float(b.w), float(b.h)};
}

void GraphicWindowPageArea(FloatRect& out, const GraphicWindowRecord* w) {
    PartSizes s = SizesOf(w);
    float y = s.top + s.style + s.info + s.find;
    // With toolbar, style bar and info bar shown, y is 54 + 26 + 26 = 106, and a content height of
    // 800 leaves 694.
    out = {s.thumbs + s.tools, y, s.W - s.thumbs - s.tools - s.list, s.H - y};
}

void GraphicWindowToolbarFrame(FloatRect& out, const GraphicWindowRecord* w) {
    out = {0, 0, SizesOf(w).W, kToolbarHeight};
}

void GraphicWindowThumbnailsFrame(FloatRect& out, const GraphicWindowRecord* w) {
    PartSizes s = SizesOf(w);
    // Takes the width from the record, not from the sizes, because those hold 0 while the column
    // is hidden.
    out = {0, s.top, w ? w->thumbWidth : 0, s.H - s.top};
}

void GraphicWindowPageListFrame(FloatRect& out, const GraphicWindowRecord* w) {
    PartSizes s = SizesOf(w);
    float pw = w ? w->layerPanelWidth : 0;
    // Starts one unit over the toolbar's lower edge; the extra unit of height keeps the bottom at
    // the content's bottom.
    out = {s.W - pw, s.top - 1, pw, s.H - s.top + 1};
}

void GraphicWindowToolColumnFrame(FloatRect& out, const GraphicWindowRecord* w) {
    PartSizes s = SizesOf(w);
    // The added unit of width makes up for the shift to the left, so the right edge meets the page
    // area. The bottom lies at H - 14, one unit below the zoom box's top.
    out = {s.thumbs - 1, s.top - 1, kToolColumnWidth + 1, s.H - s.top - 13};
}

void GraphicWindowStyleBarFrame(FloatRect& out, const GraphicWindowRecord* w) {
    PartSizes s = SizesOf(w);
    float x = s.thumbs - 1 + s.tools;
    float width = s.W - x + 2;
    // The right edge is W + 2 without the layer list and one unit past the list's left edge with
    // it. For W 1000, thumbnails 100, tools 32 and list 200, x is 131 and the width 871 - 201 =
    // 670, ending at 801.
    if (Shown(w, kWindowPartLayers)) width -= w->layerPanelWidth + 1;
    out = {x, s.top - 1, width, kStyleBarHeight};
}

void GraphicWindowInfoBarFrame(FloatRect& out, const GraphicWindowRecord* w) {
    PartSizes s = SizesOf(w);
    out = {s.thumbs + s.tools, s.top + s.style, s.W - s.thumbs - s.tools - s.list, kBarHeight};
}

void GraphicWindowFindBarFrame(FloatRect& out, const GraphicWindowRecord* w) {
    PartSizes s = SizesOf(w);
    out = {s.thumbs + s.tools, s.top + s.style + s.info, s.W - s.thumbs - s.tools - s.list, kBarHeight};
}

void GraphicWindowZoomBoxFrame(FloatRect& out, const GraphicWindowRecord* w) {
    PartSizes s = SizesOf(w);
    out = {s.thumbs - 1, s.H - kScrollBarWidth, kZoomBoxWidth, kZoomBoxHeight};
}

void PageViewGetFrame(FloatRect& out, const GraphicWindowRecord* w) {
    GraphicWindowPageArea(out, w);
    if (Shown(w, kWindowPartRulers)) {
        out.x += kRulerWidth;
        out.y += kRulerWidth;
        out.w -= kRulerWidth;
        out.h -= kRulerWidth;
    }
    // Scroll bar room is taken off whatever the part flags say, unlike the ruler room above.
    out.w -= kScrollBarWidth;
    out.h -= kScrollBarWidth;
}

void GraphicWindowPageViewInvalFrame(FloatRect& out, const GraphicWindowRecord* w) {
    PageViewGetFrame(out, w);
    // Has to test the same flag as PageViewGetFrame, since it adds back exactly what that took
    // away for the rulers.
    if (Shown(w, kWindowPartRulers)) {
        out.x -= kRulerWidth;
        out.y -= kRulerWidth;
        out.w += kRulerWidth;
        out.h += kRulerWidth;
    }
}

bool GraphicWindowInToolbar(const GraphicWindowRecord* w, float x, float y) {
    if (!w) return false;
    FloatRect r;
    GraphicWindowToolbarFrame(r, w);
    return Inside(r, x, y);
}

bool GraphicWindowInToolColumn(const GraphicWindowRecord* w, float x, float y) {
    // Shown is also false for a null record, so this one test covers both cases; the tests below
    // rely on it too.
    if (!Shown(w, kWindowPartToolColumn)) return false;
    FloatRect r;
    GraphicWindowToolColumnFrame(r, w);
    return Inside(r, x, y);
}

bool GraphicWindowInStyleBar(const GraphicWindowRecord* w, float x, float y) {
    if (!Shown(w, kWindowPartStyleBar)) return false;
    FloatRect r;
    GraphicWindowStyleBarFrame(r, w);
    return Inside(r, x, y);
}

bool GraphicWindowInInfoBar(const GraphicWindowRecord* w, float x, float y) {
    if (!Shown(w, kWindowPartInfoBar)) return false;
    FloatRect r;
    GraphicWindowInfoBarFrame(r, w);
    return Inside(r, x, y);
}

bool GraphicWindowInFindBar(const GraphicWindowRecord* w, float x, float y) {
    if (!Shown(w, kWindowPartFindBar)) return false;
    FloatRect r;
    GraphicWindowFindBarFrame(r, w);
    return Inside(r, x, y);
}

bool GraphicWindowInZoomBox(const GraphicWindowRecord* w, float x, float y) {
    // This frame overlaps the tool column's by one row, so a point there passes both tests, and a
    // caller's order of asking decides which part gets it.
    if (!Shown(w, kWindowPartZoomBoxClicks)) return false;
    FloatRect r;
    GraphicWindowZoomBoxFrame(r, w);
    return Inside(r, x, y);
}
