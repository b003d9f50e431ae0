// The page view of a drawing window.
#include "shell/page_view.h"

#include <algorithm>
#include <cmath>

#include "core/current_context.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/graphic_zoom.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/view_points.h"
#include "core/window_layer.h"
#include "core/window_parts.h"
#include "editing/text_edit_hooks.h"
#include "platform/win.h"
#include "render/handles.h"
#include "render/page_grid.h"
#include "render/render_state.h"
#include "render/renderer.h"
#include "shell/menu_bar.h"
#include "shell/schematic_window.h"
#include "ui/text_field.h"
#include "ui/widget_drawing.h"

namespace {

// One table serves the page views of all windows. PageViewToolClick picks the entry that fits the
// keys and the window's tool, and tests each entry before calling it, so a handler that is not
// installed means the click does nothing.
PageViewToolHandlers gTools;

// One step of a scroll bar arrow, and of an arrow key too, since PageViewArrowKey goes through the
// same scroll actions.
constexpr float kArrowStep = 32;
constexpr float kFarMargin = 8;     // beyond the drawing's far edge
constexpr double kShadowStrip = 12; // the sheet's edge strips that cast its shadow (offset 4 and blur 4 reach 8)

bool RulersShown(const GraphicWindowRecord* w) {
    return w->head.partFlags & kWindowPartRulers;
}

// Without a page view this is an empty rectangle, so callers then calculate with a visible size of
// zero.
GfxRect PageBounds(const GraphicWindowRecord* w) {
    return w->pageView ? ViewGetBounds(w->pageView) : GfxRect{};
}

// Of Shift, Control, Option and Command exactly these are held.
bool Exactly(uint32_t modifiers, uint32_t keys) {
    // Other modifier bits are masked out first. Shift with Command is not exactly Command.
    return (modifiers & (kKeyShift | kKeyControl | kKeyOption | kKeyCommand)) == keys;
}

// PageViewToolClick tests the same condition before it opens the menu. The two must stay alike, or
// the cursor would promise a menu that the click does not open.
bool ContextClick(const GraphicWindowRecord* w, uint32_t modifiers, bool secondary) {
    if (!Exactly(modifiers, kKeyControl) && !secondary) return false;
    return !(w->tool == 4 && w->lineCount != 1);
}

// Redraws the ruler strips along which the content moved.
void RulerInvalidateForScroll(GraphicWindowRecord* w, float dx, float dy) {
    if (!RulersShown(w) || !w->pageView || !w->contentView) return;
    GfxRect f = ViewGetFrame(w->pageView);
    // Horizontal movement changes the strip above the page view, vertical movement the one to its
    // left. Both are extended by the scroll bar's width.
    if (dx != 0) ViewInvalRect(w->contentView, GfxRect{f.x, f.y - kRulerWidth, f.w + kScrollBarWidth, kRulerWidth});
    if (dy != 0) ViewInvalRect(w->contentView, GfxRect{f.x - kRulerWidth, f.y, kRulerWidth, f.h + kScrollBarWidth});
}
constexpr auto& RulerInvalidate = RulerInvalidateForScroll;

// The scroll-bar model along one axis: value -origin, maximum so that the far edge plus the margin can be reached.
void UpdateBar(View* bar, bool hasDrawing, float origin, float extent, int32_t visible) {
    if (!bar) return;
    if (!hasDrawing) {
        ScrollBarSetRange(bar, 0, 0, visible);
        ScrollBarSetValue(bar, 0);
        return;
    }
    auto value = int32_t(std::trunc(-origin));
    // With origin -100, extent 1000 and 600 visible, the value is 100 and the maximum 1000 + 8 -
    // 600 = 408. At origin -500 the far edge is already in view, and the maximum is the value 500
    // itself, so the bar keeps the present position.
    int32_t maximum =
        origin + extent + kFarMargin > float(visible) ? int32_t(std::trunc(extent + kFarMargin - visible)) : value;
    ScrollBarSetRange(bar, 0, std::max(maximum, 0), visible);
    ScrollBarSetValue(bar, value);
}

// Takes a new value for the bar (clamped) and answers the actual change, old - new.
int32_t MoveBar(View* bar, int32_t value) {
    if (!bar) return 0;
    int32_t old = ScrollBarGetValue(bar);
    ScrollBarSetValue(bar, value);
    // The value is read back because the bar may have limited it: from 400 with a maximum of 408,
    // a request for 432 ends at 408 and the answer is -8.
    return old - ScrollBarGetValue(bar);
}

void ScrollAction(GraphicWindowRecord* w, View* bar, int part, bool horizontal) {
    if (!w || !bar || !w->graphic) return;
    GraphicRecord* g = w->graphic;
    GfxRect bounds = PageBounds(w);
    int32_t change = 0;
    if (part == ScrollPartThumb) {
        float origin = horizontal ? g->view.x : g->view.y;
        // While the thumb is dragged the bar already holds the new value, so the old one is taken
        // from the drawing's origin. The other parts find the old value still in the bar and set
        // the new one through MoveBar.
        change = int32_t(std::trunc(-origin)) - ScrollBarGetValue(bar);
    } else {
        // One point less than the view, so that a line of the old content stays visible after
        // paging.
        int32_t page = int32_t(horizontal ? bounds.w : bounds.h) - 1;
        int32_t value = ScrollBarGetValue(bar);
        switch (part) {
        case ScrollPartStepBack:
            change = MoveBar(bar, value - int32_t(kArrowStep));
            break;
        case ScrollPartStepForward:
            change = MoveBar(bar, value + int32_t(kArrowStep));
            break;
        case ScrollPartPageBack:
            change = MoveBar(bar, value - page);
            break;
        case ScrollPartPageForward:
            change = MoveBar(bar, value + page);
            break;
        default:
            return;
        }
    }
    if (change == 0) return;
    if (horizontal)
        GraphicWindowScrollBy(w, float(change), 0);
    else
        GraphicWindowScrollBy(w, 0, float(change));
}

// The document point shown in the middle of the page view.
FloatPoint ViewCentreInDocument(const GraphicWindowRecord* w) {
    const GraphicRecord* g = w->graphic;
    GfxRect b = PageBounds(w);
    FloatPoint p{float(b.w / 2), float(b.h / 2)};
    // A linear map from the view rectangle to the page rectangle. Without a view size the result
    // stays the middle in view points, which avoids a division by zero.
    if (g->view.w > 0 && g->view.h > 0) {
        p.x = g->page.x + (p.x - g->view.x) * g->page.w / g->view.w;
        p.y = g->page.y + (p.y - g->view.y) * g->page.h / g->view.h;
    }
    return p;
}

} // namespace

// Answers the table that was in place, so that a caller can put it back later.
PageViewToolHandlers PageViewToolHandlersInstall(const PageViewToolHandlers& handlers) {
    PageViewToolHandlers previous = gTools;
    gTools = handlers;
    return previous;
}

namespace {

// The page view's draw and click events: the draw runs with the event's context as the current one, a click goes
// to the page view's click handling in content coordinates.
ViewHandlers PageViewHandler(Win* window, GraphicWindowRecord* w) {
    ViewHandlers handlers;
    // The handlers keep the bare record pointer, so the record must outlive the view;
    // PageViewRelease disposes of the view.
    handlers.draw = [w](GfxContext* ctx, const GfxRect& dirty) {
        CurrentContextScope scope(ctx);
        PageViewDraw(w, ctx, dirty);
    };
    handlers.mouseDown = [window, w](const WinMouseEvent& e) {
        // A click that the latch refuses is still reported as handled, so it goes no further.
        if (!WindowClickLatch(window)) return true;
        GfxRect f = ViewGetFrame(w->pageView);
        // The event is in page view coordinates. Adding the frame's origin gives content
        // coordinates, which PageViewClick expects and converts back.
        PageViewClick(window, e, GfxPoint{e.where.x + f.x, e.where.y + f.y}, e.clickCount);
        return true;
    };
    return handlers;
}

} // namespace

// Makes the page view first and the scroll bars beside it as its siblings in the content view.
// Without a page view no bars are made; a bar that fails is left null, which the later functions
// allow for.
void PageViewCreate(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w || !w->contentView) return;
    FloatRect frame;
    PageViewGetFrame(frame, w);
    w->pageView = ViewCreate(w->contentView, GfxRect{frame.x, frame.y, frame.w, frame.h}, PageViewHandler(window, w));
    if (!w->pageView) return;
    ViewSetAutoresizing(w->pageView, 2 | 16);
    w->hScroll = ScrollBarCreate(w->contentView, GfxRect{frame.x, frame.y + frame.h, frame.w, kScrollBarWidth}, false,
                                 [w](int part) { PageViewHScrollAction(w, part); });
    if (w->hScroll) ViewSetAutoresizing(w->hScroll, 2 | 8);
    w->vScroll = ScrollBarCreate(w->contentView, GfxRect{frame.x + frame.w, frame.y, kScrollBarWidth, frame.h}, true,
                                 [w](int part) { PageViewVScrollAction(w, part); });
    if (w->vScroll) ViewSetAutoresizing(w->vScroll, 1 | 16);
    // The bars were made with plain frames. Placing them adjusts these to the rulers and the layer
    // list and sets their ranges.
    PageViewPlaceHScroll(w, frame);
    PageViewPlaceVScroll(w, frame);
}

// To be called after the window's parts or size changed. The bars are placed from the same new
// frame, since their visible extent depends on it.
void PageViewRelayout(GraphicWindowRecord* w) {
    if (!w || !w->pageView) return;
    FloatRect frame;
    PageViewGetFrame(frame, w);
    ViewSetFrame(w->pageView, GfxRect{frame.x, frame.y, frame.w, frame.h});
    if (w->hScroll) PageViewPlaceHScroll(w, frame);
    if (w->vScroll) PageViewPlaceVScroll(w, frame);
    PageViewInvalZoomBox(w);
}

void PageViewInvalZoomBox(GraphicWindowRecord* w) {
    if (!w) return;
    FloatRect r;
    GraphicWindowZoomBoxFrame(r, w);
    GraphicWindowInvalContent(w, r);
}

// Paints from back to front: desk, the sheet's shadow, paper, grid, drawing, handles and last the
// in-place editor. The inner saved state confines the sheet's clip.
void PageViewDraw(GraphicWindowRecord* w, GfxContext* ctx, const GfxRect& dirty) {
    if (!w || !ctx || !w->pageView) return;
    GfxRect bounds = PageBounds(w);
    if (dirty.w <= 0 || dirty.h <= 0) return;
    PenReset();
    PenSetMode(w->option);
    GfxSaveGState(ctx);
    GraphicRecord* g = w->graphic;
    WidgetSetDeskColor(ctx);
    GfxFillRect(ctx, dirty);
    if (g) {
        GfxSaveGState(ctx);
        GfxRect sheet{g->view.x, g->view.y, g->view.w, g->view.h};
        double left = std::max(bounds.x, sheet.x), top = std::max(bounds.y, sheet.y);
        double right = std::min(bounds.x + bounds.w, sheet.x + sheet.w);
        double bottom = std::min(bounds.y + bounds.h, sheet.y + sheet.h);
        // A sheet scrolled completely out of view leaves only the desk.
        if (right > left && bottom > top) {
            double paper = (w->option & kModeInverted) ? 0 : 1;
            // The shadow shows only beyond the sheet's right and bottom edges: it is cast by two strips along them
            // (a shadow costs by the area it is cast from), then the sheet is filled over them.
            // Each strip is drawn clipped to where its shadow falls, which keeps the shadow's scratch surface small.
            GfxRect strips[2] = {{sheet.x + sheet.w - kShadowStrip, sheet.y, kShadowStrip, sheet.h},
                                 {sheet.x, sheet.y + sheet.h - kShadowStrip, sheet.w, kShadowStrip}};
            for (const GfxRect& strip : strips) {
                GfxSaveGState(ctx);
                // The clip reaches 4 points past the strip at the left and top, and 8 at the right
                // and bottom, where offset and blur add up: -4 + 12 = 8.
                GfxClipToRect(ctx, GfxRect{strip.x - 4, strip.y - 4, strip.w + 12, strip.h + 12});
                GfxSetShadow(ctx, GfxSize{4, -4}, 4);
                GfxSetGrayFillColor(ctx, paper, 1);
                GfxFillRect(ctx, strip);
                GfxRestoreGState(ctx);
            }
            GfxSetGrayFillColor(ctx, paper, 1);
            GfxFillRect(ctx, sheet);
            // Set only after the shadow, which lies outside the sheet. From here on nothing can
            // spill onto the desk.
            GfxClipToRect(ctx, GfxRect{left, top, right - left, bottom - top});
            if (w->option & 0x20) PageViewDrawGrid(w, ctx, dirty);
            GfxContext* previous = RenderContext;
            // GraphicDraw paints into this global context. The previous one is put back
            // afterwards, so a drawing in progress elsewhere continues in its own context.
            RenderContext = ctx;
            GraphicDraw(g, std::span<const GfxRect>(&dirty, 1));
            RenderContext = previous;
            GraphicDrawHandles(ctx, g, std::span<const GfxRect>(&dirty, 1));
            if (g->textField) EditorDraw(ctx, g, GraphicWindowPartsState(w));
        }
        GfxRestoreGState(ctx);
    }
    GfxRestoreGState(ctx);
}

// Takes the point in content coordinates and sorts out hand scrolling before any tool sees the
// click.
void PageViewClick(Win* window, const WinMouseEvent& event, GfxPoint where, int32_t clicks) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w || !w->graphic || !w->pageView) return;
    PenReset();
    PenSetMode(w->option);
    FloatPoint inView{float(where.x), float(where.y)};
    ViewPointFromParent(w->pageView, inView);
    GfxPoint p{inView.x, inView.y};
    // Tested before the open field is committed, so moving the sheet by hand leaves a field entry
    // as it is.
    if (Exactly(WindowModifiersFromPlatform(event.modifiers), kKeyCommand | kKeyControl)) {
        PageViewHandScroll(w, p);
        return;
    }
    (void)GraphicWindowCommitField(w);
    PageViewToolClick(w, event, p, clicks);
}

// The order of the tests is the order of priority: active text editor, link, Option, context menu
// and only then the window's tool. PageViewCursor follows the same key order and should change
// together with it.
void PageViewToolClick(GraphicWindowRecord* w, const WinMouseEvent& event, GfxPoint where, int32_t clicks) {
    if (!w || !w->graphic) return;
    GraphicRecord* g = w->graphic;
    uint32_t modifiers = WindowModifiersFromPlatform(event.modifiers);
    if (EditIsActive(g)) {
        // The editor's handler answers whether it used the click. If it did not, the text is
        // committed first, and a nonzero result from that ends the click.
        if (gTools.editorClick && gTools.editorClick(w, event, where)) return;
        if (EditCommit(g) != 0) return;
    }
    // A handler that finds no link answers false, and the click goes on to the tool.
    if (Exactly(modifiers, kKeyCommand) && (g->kind & kGraphicPage) && gTools.followLink && gTools.followLink(w, where))
        return;
    // The tools read the drawing mode from this global, so it must hold this window's options
    // before one of them is called.
    DrawMode = w->option;
    // Option gives the selection tool whatever tool is set, also when Control is held as well.
    if (modifiers & kKeyOption) {
        if (gTools.selection) gTools.selection(w, event, where, clicks);
        return;
    }
    if ((Exactly(modifiers, kKeyControl) || event.secondary) && !(w->tool == 4 && w->lineCount != 1)) {
        if (gTools.contextMenu) gTools.contextMenu(w, event, where);
        return;
    }
    switch (w->tool) {
    case 0:
        if (gTools.selection) gTools.selection(w, event, where, clicks);
        break;
    case 1:
        if (gTools.text) gTools.text(w, event, where);
        break;
    case 17:
        if (gTools.rotate) gTools.rotate(w, event, where);
        break;
    case 18:
        if (gTools.zoom) gTools.zoom(w, event, where);
        break;
    // All remaining tools share one handler, which is told the tool number and the options.
    default:
        if (gTools.draw) gTools.draw(w, event, where, w->tool, w->option);
        break;
    }
}

// Shows what a click with these keys would do. The hand comes first because it needs both Command
// and Control, then Option, as it overrides the context menu in PageViewToolClick too.
int32_t PageViewCursor(GraphicWindowRecord* w, uint32_t modifiers, bool secondary) {
    if (!w || !w->graphic) return kCursorArrow;
    if (Exactly(modifiers, kKeyCommand | kKeyControl)) return kCursorOpenHand;
    if (modifiers & kKeyOption) return kCursorArrow;
    if (ContextClick(w, modifiers, secondary)) return kCursorContextMenu;
    // Command alone has a cursor of its own in the project's window only.
    if (Exactly(modifiers, kKeyCommand) && EditionCurrent() == Edition::Zarvo) return kCursorPointingHand;
    switch (w->tool) {
    case 0:
        return kCursorArrow;
    case 1:
        return kCursorIBeam;
    case 2:
        return kCursorCenter;
    case 18:
        // Shift only changes the cursor of this tool; the others ignore it.
        return (modifiers & kKeyShift) ? kCursorZoomOut : kCursorZoomIn;
    default:
        return kCursorCross;
    }
}

// Keeps three things in step: the view rectangle, the matrix derived from it and the position of
// the in-place text field. Changing g->view alone would leave the other two at the old place.
void GraphicOffsetView(GraphicRecord* g, float dx, float dy) {
    if (!g) return;
    g->view.x += dx;
    g->view.y += dy;
    GraphicMatrixFromView(g);
    if (g->textField) ViewMoveBy(g->textField, dx, dy);
}

// Applies a change without limiting it, so callers pass one that MoveBar has already limited.
// Positive values move the content right and down.
void GraphicWindowScrollBy(GraphicWindowRecord* w, float dx, float dy) {
    if (!w || !w->pageView || (dx == 0 && dy == 0)) return;
    GfxRect bounds = PageBounds(w);
    ViewScrollRect(w->pageView, bounds, dx, dy);
    GraphicOffsetView(w->graphic, dx, dy);
    RulerInvalidateForScroll(w, dx, dy);
    // Comes after the offset, because the bar's value is calculated from the new origin. Only the
    // axis that moved is updated.
    if (dx != 0) PageViewUpdateHScroll(w, int32_t(bounds.w));
    if (dy != 0) PageViewUpdateVScroll(w, int32_t(bounds.h));
}

// Lets the bars decide how far the content may go. With the horizontal bar at 15, a dx of 20 asks
// for -5, the bar stops at 0 and the content moves by 15. Fractions of a point are dropped.
void PageViewScrollClamped(GraphicWindowRecord* w, float dx, float dy) {
    if (!w || !w->graphic) return;
    int32_t cx = 0, cy = 0;
    if (dx != 0 && w->hScroll) cx = MoveBar(w->hScroll, ScrollBarGetValue(w->hScroll) - int32_t(std::trunc(dx)));
    if (dy != 0 && w->vScroll) cy = MoveBar(w->vScroll, ScrollBarGetValue(w->vScroll) - int32_t(std::trunc(dy)));
    if (cx == 0 && cy == 0) return;
    GraphicWindowScrollBy(w, float(cx), float(cy));
}

void PageViewScrollWheel(GraphicWindowRecord* w, int32_t delta, uint16_t axis) {
    if (!w || !w->graphic || axis > 1) return;
    int32_t paper = w->graphic->pageFormat & 7;
    // The distance grows with paper code and zoom, where a zoom below 50 counts as 50. Code 0 at
    // 100 percent moves 2 points per unit of delta, code 1 at 200 percent 8, and the cap of 800
    // limits it to 16. Multiplying before dividing keeps small zooms from losing their fraction
    // early.
    int32_t step = std::min<int32_t>((paper + 1) * std::max<int32_t>(w->zoomPercent, 50), 800) * delta / 50;
    View* bar = axis == 1 ? w->vScroll : w->hScroll;
    if (!bar) return;
    int32_t change = MoveBar(bar, ScrollBarGetValue(bar) - step);
    if (change == 0) return;
    if (axis == 1)
        GraphicWindowScrollBy(w, 0, float(change));
    else
        GraphicWindowScrollBy(w, float(change), 0);
}

// Runs its own tracking loop until the button is released, moving the content by the difference
// between successive mouse points.
void PageViewHandScroll(GraphicWindowRecord* w, GfxPoint start) {
    if (!w || !w->pageView) return;
    GfxPoint previous = start;
    for (;;) {
        GfxPoint where = previous;
        WinTrackResult r = WinTrackMouse(w->pageView, &where, 0);
        // The last movement is applied before the release is looked at. Movement beyond the scroll
        // limit is not saved up, so turning back moves the content at once.
        if (where.x != previous.x || where.y != previous.y) {
            PageViewScrollClamped(w, float(where.x - previous.x), float(where.y - previous.y));
            previous = where;
        }
        if (r == WinTrackMouseUp) break;
    }
}

namespace {

// The point of the source rectangle at the same place of the target rectangle; along an empty source extent the
// target's origin.
FloatPoint GeoMapPointBoxToBox(FloatPoint p, const FloatRect& from, const FloatRect& to) {
    FloatPoint out{to.x, to.y};
    if (from.w > 0) out.x = to.x + (p.x - from.x) * to.w / from.w;
    if (from.h > 0) out.y = to.y + (p.y - from.y) * to.h / from.h;
    return out;
}

} // namespace

// Takes a document point and moves only the view rectangle and the matrix. Redrawing, scroll bars
// and the text field are left to the caller, as in PageViewApplyZoom.
void PageViewCentreOn(GraphicWindowRecord* w, float x, float y) {
    if (!w || !w->graphic) return;
    GraphicRecord* g = w->graphic;
    GfxRect b = PageBounds(w);
    FloatPoint p = GeoMapPointBoxToBox(FloatPoint{x, y}, g->page, g->view);
    float px = p.x, py = p.y;
    // Answers how far the content must move left or up. A sheet that fits goes to the view's
    // origin. A larger one is centred on the point, but its edges are not pulled inside the view:
    // with extent 1000, 600 visible and the point at 900, the wanted 600 is limited to 400.
    auto shift = [](float p, float origin, float extent, float visible) {
        if (extent <= visible) return origin;
        return std::clamp(p - visible / 2, origin, origin + extent - visible);
    };
    // Whole points, so the amount by which the sheet moves has no fraction.
    float sx = std::rint(shift(px, g->view.x, g->view.w, float(b.w)));
    float sy = std::rint(shift(py, g->view.y, g->view.h, float(b.h)));
    g->view.x -= sx;
    g->view.y -= sy;
    GraphicMatrixFromView(g);
}

// Expects the new zoom to be set in the record already, and the point in document units. It must
// be worked out before the zoom changes, while the old view rectangle still holds.
void PageViewApplyZoom(GraphicWindowRecord* w, float x, float y) {
    if (!w || !w->graphic) return;
    GraphicRecord* g = w->graphic;
    // Saved first, because the next call replaces the view rectangle and EditFollowView needs the
    // old one to compare with.
    FloatRect before = g->view;
    GraphicViewFromZoom(w);
    PageViewCentreOn(w, x, y);
    // The in-place editor keeps its place and size on the drawing.
    if (g->textField && before.w > 0 && before.h > 0) EditFollowView(g, before);
    if (w->pageView) ViewInvalidate(w->pageView);
    PageViewUpdateScrollBars(w);
    PageViewInvalZoomBox(w);
    // Any nonzero pair redraws both ruler strips; the values themselves are not used as distances.
    RulerInvalidate(w, 1, 1);
    MenuUpdateFront();
}

void PageViewUpdateScrollBars(GraphicWindowRecord* w) {
    if (!w) return;
    GfxRect b = PageBounds(w);
    if (w->hScroll) PageViewUpdateHScroll(w, int32_t(b.w));
    if (w->vScroll) PageViewUpdateVScroll(w, int32_t(b.h));
}

void PageViewUpdateHScroll(GraphicWindowRecord* w, int32_t visible) {
    if (!w) return;
    const GraphicRecord* g = w->graphic;
    // Without a drawing the zeros are placeholders only: UpdateBar then empties the range.
    UpdateBar(w->hScroll, g != nullptr, g ? g->view.x : 0, g ? g->view.w : 0, visible);
}

void PageViewUpdateVScroll(GraphicWindowRecord* w, int32_t visible) {
    if (!w) return;
    const GraphicRecord* g = w->graphic;
    UpdateBar(w->vScroll, g != nullptr, g ? g->view.y : 0, g ? g->view.h : 0, visible);
}

void PageViewPlaceHScroll(GraphicWindowRecord* w, const FloatRect& frame) {
    if (!w || !w->hScroll) return;
    GfxRect r{frame.x, frame.y + frame.h, frame.w, kScrollBarWidth};
    // With the rulers hidden the bar starts further right by the ruler's width and is shortened by
    // as much, so its right end stays where it was.
    if (!RulersShown(w)) {
        r.x += kRulerWidth;
        r.w -= kRulerWidth;
    }
    ViewSetFrame(w->hScroll, r);
    PageViewUpdateHScroll(w, int32_t(r.w));
}

void PageViewPlaceVScroll(GraphicWindowRecord* w, const FloatRect& frame) {
    if (!w || !w->vScroll) return;
    GfxRect r{frame.x + frame.w, frame.y, kScrollBarWidth, frame.h};
    // With the layer list shown the bar grows down by one scroll bar width. The range below still
    // uses the frame's height, since the page view itself has not grown.
    if (w->head.partFlags & kWindowPartLayers) r.h += kScrollBarWidth;
    ViewSetFrame(w->vScroll, r);
    PageViewUpdateVScroll(w, int32_t(frame.h));
}

void PageViewHScrollAction(GraphicWindowRecord* w, int part) {
    if (w) ScrollAction(w, w->hScroll, part, true);
}

void PageViewVScrollAction(GraphicWindowRecord* w, int part) {
    if (w) ScrollAction(w, w->vScroll, part, false);
}

// The page view goes last, after the bars and the field. Clearing each pointer makes a second call
// harmless and stops the functions that test for these views.
void PageViewRelease(GraphicWindowRecord* w) {
    if (!w) return;
    for (View** view : {&w->hScroll, &w->vScroll, &w->barField, &w->pageView}) {
        if (*view) ViewDispose(*view);
        *view = nullptr;
    }
}

void ZoomSetIndex(GraphicWindowRecord* w, int16_t index) {
    ZoomToStep(w, index);
}

void ZoomToStep(GraphicWindowRecord* w, int16_t index) {
    if (!w || !w->graphic) return;
    // What the user works on stays in sight: the text being edited, else the selection, else the middle of the view.
    const GraphicRecord* g = w->graphic;
    // Must be read before the zoom changes, as it depends on the current view rectangle.
    FloatPoint centre = ViewCentreInDocument(w);
    const ObjectEntry* edited = EditIsActive(w->graphic) ? ObjIndexEntry(w->graphic, g->editIndex) : nullptr;
    // When the edited object has no entry, the selection is tried next, just as when nothing is
    // being edited.
    if (edited) {
        centre = {(float(edited->left) + edited->right) / 2, (float(edited->top) + edited->bottom) / 2};
    } else if (g->selCount > 0) {
        centre = {std::round((g->selBounds.left + g->selBounds.right) / 2),
                  std::round((g->selBounds.top + g->selBounds.bottom) / 2)};
    }
    w->zoomIndex = index;
    GraphicWindowUpdateZoom(w);
    PageViewApplyZoom(w, centre.x, centre.y);
}

// A result of 0 from the zoom functions means there was no further step; nothing is redrawn then
// and the answer is false.
bool PageViewZoomStep(GraphicWindowRecord* w, bool in) {
    if (!w || !w->graphic) return false;
    FloatPoint centre = ViewCentreInDocument(w);
    if ((in ? GraphicZoomIn(w) : GraphicZoomOut(w)) == 0) return false;
    PageViewApplyZoom(w, centre.x, centre.y);
    return true;
}

// Zooms around the point under the mouse instead of the middle. That document point is worked out
// with the old view rectangle, before the zoom step.
bool PageViewZoomStepAt(GraphicWindowRecord* w, bool in, GfxPoint where) {
    if (!w || !w->graphic) return false;
    const GraphicRecord* g = w->graphic;
    // Without a view size the mouse point cannot be mapped, so the zoom goes around the middle.
    if (g->view.w <= 0 || g->view.h <= 0) return PageViewZoomStep(w, in);
    FloatPoint point{g->page.x + (float(where.x) - g->view.x) * g->page.w / g->view.w,
                     g->page.y + (float(where.y) - g->view.y) * g->page.h / g->view.h};
    if ((in ? GraphicZoomIn(w) : GraphicZoomOut(w)) == 0) return false;
    // The point goes where it was: the middle of the view lies that far from it at the new scale.
    GfxRect b = PageBounds(w);
    float scale = float(w->zoomPercent) / 100; // points per document unit
    if (scale <= 0) scale = 1;
    // With the mouse at 100 in a view 600 wide and a scale of 2, the middle lies 200 points or 100
    // document units to the right of the point. Near the sheet's edges PageViewCentreOn limits the
    // position, and the point may then move.
    PageViewApplyZoom(w, point.x + (float(b.w) / 2 - float(where.x)) / scale,
                      point.y + (float(b.h) / 2 - float(where.y)) / scale);
    return true;
}

// Codes 28 and 29 scroll horizontally, 30 and 31 vertically, the even one of each pair backwards.
// With a drawing present these keys count as used even when the bar is already at its end.
bool PageViewArrowKey(GraphicWindowRecord* w, uint32_t character) {
    if (!w || !w->graphic || character < 28 || character > 31) return false;
    bool backwards = character == 28 || character == 30;
    int part = backwards ? ScrollPartStepBack : ScrollPartStepForward;
    if (character <= 29)
        PageViewHScrollAction(w, part);
    else
        PageViewVScrollAction(w, part);
    return true;
}
