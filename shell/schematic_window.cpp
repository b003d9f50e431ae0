// The schematic and symbol-editor windows: record, creation, events, layout and drawing of the parts.
#include "shell/schematic_window.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/current_context.h"
#include "core/debug.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/graphic_zoom.h"
#include "core/overlay_menu_items.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/system_helpers.h"
#include "core/window_layer.h"
#include "core/window_parts.h"
#include "editing/find_replace.h"
#include "editing/info_bar_hooks.h"
#include "editing/info_fields.h"
#include "editing/info_typing.h"
#include "editing/page_number_field.h"
#include "editing/text_edit_hooks.h"
#include "editing/tools.h"
#include "library/library_window.h"
#include "platform/win.h"
#include "platform/win_modifiers.h"
#include "render/rulers.h"
#include "render/selection.h"
#include "shell/bar_cells.h"
#include "shell/doc_commands.h"
#include "shell/graphic_window_bars.h"
#include "shell/layer_list.h"
#include "shell/menu_bar.h"
#include "shell/menu_state_hooks.h"
#include "shell/page_actions.h"
#include "shell/page_thumbnails.h"
#include "shell/page_view.h"
#include "shell/page_window_bars.h"
#include "shell/project_lifecycle.h"
#include "shell/schematic_keys.h"
#include "shell/shell_state.h"
#include "shell/symbol_editor_commands.h"
#include "shell/tool_tracking.h"
#include "shell/zoom_popup.h"
#include "texts/text_lookup.h"
#include "ui/item_bar.h"
#include "ui/menu_build.h"
#include "ui/text_field.h"
#include "ui/widget_drawing.h"

namespace {

// Builds the schematic and symbol-editor windows around one record per window, which holds the
// shown drawing, the bars, the page view and the flags of the visible parts. Creation attaches the
// record first, then makes the page view, installs the event handlers and places the bars. The
// handlers capture the window and look its record up at each event. Clicks, keys and the wheel are
// offered to the parts in a fixed order, and changes mark rectangles that GraphicWindowDrawParts
// paints later. The handlers in gParts are shared by all these windows.
SchematicPartHandlers gParts;

constexpr uint32_t kTagDoc = 0x77446F63; // 'wDoc'
constexpr uint32_t kTagSym = 0x7753796D; // 'wSym'
constexpr uint32_t kSymbolOption = 0x530;
constexpr float kSymbolWindowWidth = 704;
constexpr float kSymbolWindowHeight = 778;
constexpr int32_t kToolbarInsertPage = 538;
// Wheel units of one notch of a wheel: at 100 % on an A4 sheet a notch moves 20 points.
constexpr double kWheelUnitsPerStep = 10;

// A null record counts as showing nothing, so callers may test visibility before anything else. A
// flag of several bits matches as soon as one of them is set.
bool Shown(const GraphicWindowRecord* w, uint32_t flag) {
    return w && (w->head.partFlags & flag);
}

// The comparisons are strict, so rectangles that only touch do not meet: a part from 0 to 100 is
// not drawn for a dirty rectangle starting at 100. An empty part meets nothing.
bool Meets(const FloatRect& r, const GfxRect& dirty) {
    return r.w > 0 && r.h > 0 && r.x < dirty.x + dirty.w && dirty.x < r.x + r.w && r.y < dirty.y + dirty.h &&
           dirty.y < r.y + r.h;
}

// The left and top edges are inside, the right and bottom edges outside, so a point on the border
// between two adjoining parts belongs to just one of them.
bool InsideFloat(const FloatRect& r, float x, float y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

GfxRect ToGfx(const FloatRect& r) {
    return {r.x, r.y, r.w, r.h};
}

FloatRect ToFloat(const GfxRect& r) {
    return {float(r.x), float(r.y), float(r.w), float(r.h)};
}

// The page view's frame in content coordinates (the view's own frame when it exists, else the layout's).
FloatRect PageFrame(const GraphicWindowRecord* w) {
    if (w->pageView) return ToFloat(ViewGetFrame(w->pageView));
    FloatRect r;
    PageViewGetFrame(r, w);
    return r;
}

// Without a page view the answer is false, although PageFrame could still compute a frame from the
// layout.
bool InPageFrame(const GraphicWindowRecord* w, float x, float y) {
    return w->pageView && InsideFloat(PageFrame(w), x, y);
}

// The item is written only when the bar exists. Callers therefore set it to 0 beforehand, or they
// would read an old value for a missing bar.
int32_t HitBar(GraphicWindowRecord*, ItemBar* bar, float x, float y, int32_t* item) {
    if (!bar) return 0;
    int32_t hit = 0;
    int32_t code = ItemBarHitTest(bar, x, y, hit);
    if (item) *item = hit;
    return code;
}

// The page keys go to the page actions, which take the window's key bits (Command 0x100).
OSStatusCode PageKey(GraphicRecord* g, uint32_t modifiers, uint32_t c) {
    // The modifiers are passed on untranslated, so this stops the build if the two Command bits
    // should ever differ.
    static_assert(kKeyCommand == kPageKeyCommand, "page keys read the window's Command bit");
    OSStatusCode status = PageNavigateKey(g, modifiers, c);
    // Every failure of the page action is turned into not handled, the one refusal the key
    // handlers pass on.
    return status == 0 ? 0 : kWindowEventNotHandled;
}

// Adapts the relayout to the layer panel's callback, which hands over a record where
// GraphicWindowRelayout wants the window.
void RelayoutParts(GraphicWindowRecord* w) {
    if (w) GraphicWindowRelayout(w->head.window);
}

// Moves what lies in the rectangle by dy; false when there is nothing to move.
bool MoveContent(GraphicWindowRecord* w, const FloatRect& rect, float dy) {
    // The size test also catches a rectangle from BelowFrom that has no height left because the
    // content is too low. The bar toggles stop their layout when this returns false.
    if (!w->contentView || rect.w <= 0 || rect.h <= 0) return false;
    ViewScrollRect(w->contentView, ToGfx(rect), 0, dy);
    return true;
}

// The rectangle from a part's top down to 15 above the content's bottom.
FloatRect BelowFrom(const GraphicWindowRecord* w, const FloatRect& part) {
    FloatPoint size = GraphicWindowContentSize(w);
    // In content 600 high, a part starting at 80 gives a height of 600 - 15 - 80 = 505, so the row
    // of the scroll bar at the bottom stays where it is.
    return {part.x, part.y, part.w, size.y - kScrollBarWidth - part.y};
}

// Collects what the strips are drawn from. The drawing is used without a test, so the caller must
// have checked it, as RulerDraw does.
void RulerView_(GraphicWindowRecord* w, RulerView& v) {
    GraphicRecord* g = w->graphic;
    v.frame = ToGfx(PageFrame(w));
    v.view = g->view;
    v.page = g->page;
    v.zero = g->null;
    v.zoomPercent = float(w->zoomPercent);
    v.unit = g->unitRecord;
    v.state = GraphicWindowPartsState(w);
}

// The marks that follow the mouse: a short red line in each strip at the mouse's position.
void RulerDrawMarks(GraphicWindowRecord* w, GfxContext* ctx, const GfxRect& frame) {
    // The mark is kept in content coordinates, like the frame. Each axis is tested for itself:
    // with the mouse beside the page but level with it, only the vertical strip shows a mark.
    float mx = w->rulerMark.x, my = w->rulerMark.y;
    GfxSaveGState(ctx);
    GfxSetStrokeColor(ctx, GfxColor{1, 0, 0, 1});
    GfxSetLineWidth(ctx, 1);
    GfxBeginPath(ctx);
    if (mx >= frame.x && mx < frame.x + frame.w) {
        // Adding 0.5 to the whole number centres the line of width 1 on one pixel column: 120.7
        // becomes 120.5, which covers 120 to 121. On the bare whole number the line would spread
        // over two columns.
        GfxMoveToPoint(ctx, std::floor(mx) + 0.5, frame.y - kRulerWidth);
        GfxAddLineToPoint(ctx, std::floor(mx) + 0.5, frame.y - 1);
    }
    if (my >= frame.y && my < frame.y + frame.h) {
        GfxMoveToPoint(ctx, frame.x - kRulerWidth, std::floor(my) + 0.5);
        GfxAddLineToPoint(ctx, frame.x - 1, std::floor(my) + 0.5);
    }
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

void RulerDraw(GraphicWindowRecord* w, GfxContext* ctx) {
    if (!Shown(w, kWindowPartRulers) || !w->graphic || !w->pageView) return;
    RulerView v;
    RulerView_(w, v);
    RulerDrawStrips(ctx, v, 3);
    RulerDrawCorner(ctx, v);
    // The marks come last, since the strips would otherwise paint over them.
    RulerDrawMarks(w, ctx, v.frame);
}

// Redraws the ruler strips: bit 1 the horizontal strip, bit 2 the vertical one (each with the corner).
void RulerInvalidateStrips(GraphicWindowRecord* w, int which) {
    if (!Shown(w, kWindowPartRulers) || !w->pageView) return;
    FloatRect f = PageFrame(w);
    // The strip starts at the corner left of the frame and runs on over the width of the scroll
    // bar, so its width is the frame's plus both.
    if (which & 1)
        GraphicWindowInvalContent(
            w, {f.x - kRulerWidth, f.y - kRulerWidth, f.w + kRulerWidth + kScrollBarWidth, kRulerWidth});
    if (which & 2)
        GraphicWindowInvalContent(
            w, {f.x - kRulerWidth, f.y - kRulerWidth, kRulerWidth, f.h + kRulerWidth + kScrollBarWidth});
}

// The marks are drawn with the strips, so redrawing them redraws both strips.
void RulerRedraw(GraphicWindowRecord* w) {
    RulerInvalidateStrips(w, 3);
}

// The overlay window kept over the whole content.
void GraphicWindowMoveOverlay(GraphicWindowRecord* w) {
    if (!w->head.window) return;
    FloatPoint size = GraphicWindowContentSize(w);
    if (w->overlay) {
        // Only the size is compared, because the overlay is created at 0, 0. With the same size it
        // is kept; otherwise it is closed and a new one made, and the pointer is cleared in
        // between so that it never refers to a closed overlay.
        GfxRect f = WinOverlayGetFrame(w->overlay);
        if (f.w == size.x && f.h == size.y) return;
        OverlayClose(w->overlay);
        w->overlay = nullptr;
    }
    w->overlay = OverlayCreateClear(w->head.window, 0, 0, size.x, size.y);
}

} // namespace

// Translates the platform's modifier bits into the window's own. Bits other than these four are
// dropped, so the handlers must be given translated modifiers, never the platform's.
uint32_t WindowModifiersFromPlatform(uint32_t m) {
    uint32_t out = 0;
    if (m & WinModCommand) out |= kKeyCommand;
    if (m & WinModShift) out |= kKeyShift;
    if (m & WinModOption) out |= kKeyOption;
    if (m & WinModControl) out |= kKeyControl;
    return out;
}

void SchematicWindowInstall() {
    SchematicWindowOps ops;
    ops.open = SchematicWindowOpen;
    ops.show = GraphicWindowShow;
    ops.dispose = GraphicWindowDispose;
    ops.setGraphic = GraphicWindowSetGraphic;
    ops.refreshPage = GraphicWindowRefreshPage;
    SchematicWindowOpsInstall(ops);
    // Installing an empty set hands back a set of actions. Only the two bar toggles are replaced
    // in it before it is installed again, so its other entries are carried over.
    WindowBarActions actions = WindowBarActionsInstall({});
    actions.toggleInfoBar = WindowToggleInfoBar;
    actions.toggleFindBar = WindowToggleFindBar;
    WindowBarActionsInstall(actions);
    LayerPanelSetRelayout(RelayoutParts);
}

// Returns the handlers that were in force, so a caller can put them back later. The set is stored
// by value and applies to every window at once.
SchematicPartHandlers SchematicPartHandlersInstall(const SchematicPartHandlers& handlers) {
    SchematicPartHandlers previous = gParts;
    gParts = handlers;
    return previous;
}

const SchematicPartHandlers& SchematicPartHandlersGet() {
    return gParts;
}

// ---- Record ----

GraphicWindowRecord* GraphicWindowRecordCreate(uint32_t kindWord, uint32_t option) {
    auto* w = new (std::nothrow) GraphicWindowRecord{};
    if (!w) return nullptr;
    // A zero in the table means it has not been filled yet. It must be filled before the zoom
    // percent is read from it further down.
    if (ZoomSteps[4] == 0) ZoomStepsInit();
    bool symbol = (kindWord & kWindowKindMask) == kWindowSymbolEditor;
    w->head.kindWord = kindWord;
    if (symbol) {
        // A symbol editor takes the preferred parts without find bar, layers and thumbnails, even
        // where the preferences ask for them. The option passed in is not used here; these windows
        // get kSymbolOption.
        w->head.partFlags = prf.PrfGraOption & ~uint32_t(kWindowPartFindBar | kWindowPartLayers | kWindowPartThumbs);
        w->option = kSymbolOption;
        w->zoomIndex = 5;
        w->displayFlags = prf.PrfKenFmtIdx;
    } else {
        // The find bar starts hidden whatever the preferences say; WindowToggleFindBar shows it
        // later.
        w->head.partFlags = prf.PrfGraOption & ~kWindowPartFindBar;
        // A page document shows one page: the smaller editions' windows have no page column.
        if (EditionCurrent() != Edition::Zarvo) w->head.partFlags &= ~kWindowPartThumbs;
        w->option = option;
        w->zoomIndex = 4;
        w->displayFlags = pro.bmk;
    }
    // The percent is read from the table by the index just chosen, so that the two fields agree
    // from the start.
    w->zoomPercent = ZoomSteps[w->zoomIndex];
    w->rotateAngle = 90.0f;
    w->scalePercent = 100.0f;
    w->cornerRadius = 20.0f;
    w->sizeMetric = 1;
    w->lineCount = int16_t(prf.PrfLineCount);
    w->lineDeltaX = prf.PrfLineDelta.x;
    w->lineDeltaY = prf.PrfLineDelta.y;
    w->lineCaps = 1;
    w->lineSize = 1.0f;
    w->lineFore = 67;
    w->lineBack = 67;
    w->gradColors = 0xF0F0F;
    w->textFont = 21;
    w->textSize = 12.0f;
    w->textLine = 256;
    w->layerPanelWidth = 252.0f;
    w->layerRowHeight = 22.0f;
    w->thumbWidth = 176.0f;
    w->thumbStep = 120.0f;
    return w;
}

// Takes the record apart while its drawing and window are still set: first the editor, tool
// tracking, views, panels and bars, then the overlay, then the drawing. The record itself is
// deleted last; the window is left to the caller.
void GraphicWindowRecordDispose(GraphicWindowRecord* w) {
    if (!w) return;
    // An editor still open here (the closing paths end it first) goes before the views it lives in.
    if (w->graphic && EditIsActive(w->graphic)) EditCancel(w->graphic);
    ToolTrackingWindowGone(w);
    PageViewRelease(w);
    ThumbDispose(w);
    LayerPanelDispose(w);
    GraphicWindowFreeBars(w);
    if (w->overlay) {
        OverlayClose(w->overlay);
        w->overlay = nullptr;
    }
    if (GraphicRecord* g = w->graphic) {
        // The drawing may already be shown by another window, so its back pointer is cleared only
        // when it still names this one.
        if (g->window == w->head.window) g->window = nullptr;
        // A page is released through the window layer. A drawing of another kind, such as a
        // symbol's canvas, is only detached here and not freed.
        if (g->kind & kGraphicPage)
            WindowReleaseGraphic(w);
        else
            w->graphic = nullptr;
    }
    // The window must not keep a pointer to the deleted record. The comparison leaves a different
    // record alone if one has been attached meanwhile.
    if (w->head.window && WindowGetRecord(w->head.window) == &w->head) WindowSetRecord(w->head.window, nullptr);
    delete w;
}

// Returns false only when the record cannot be allocated, and then nothing has been attached to
// the window.
bool GraphicWindowAttachRecord(Win* window, uint32_t kindWord, uint32_t option) {
    GraphicWindowRecord* w = GraphicWindowRecordCreate(kindWord, option);
    if (!w) return false;
    // The window and its content view are entered before the bars and the overlay are made;
    // GraphicWindowMoveOverlay does nothing while the window is missing.
    w->head.window = window;
    w->contentView = WinGetContentView(window);
    WindowSetRecord(window, &w->head);
    GraphicWindowCreateBars(w);
    GraphicWindowMoveOverlay(w);
    if (w->head.partFlags & kWindowPartInfoBar) {
        // Until a drawing is shown the bar holds the position and size fields.
        InfoBarReset(w);
        GraphicWindowRedrawInfoBar(w);
    }
    return true;
}

Win* GraphicWindowCreate(float x, float y, float w, float h, uint32_t tag, uint32_t kindWord, uint32_t option) {
    WinOptions options;
    options.content = {x, y, w, h};
    options.windowClass = WinClass::Document;
    options.resizable = true;
    options.closable = true;
    Win* window = WinCreate(options);
    if (!window) return nullptr;
    WindowSetTag(window, tag);
    // The record has to be attached before the steps below, since the final bar layout finds it
    // through the window. If that fails the bare window is disposed of, so a caller gets either a
    // complete window or null.
    if (!GraphicWindowAttachRecord(window, kindWord, option)) {
        GraphicWindowDispose(window);
        return nullptr;
    }
    LayerPanelSetRelayout(RelayoutParts);
    PageViewCreate(window);
    GraphicWindowInstallHandler(window);
    GraphicWindowInstallContentHandler(window);
    GraphicWindowLayoutBars(GraphicWindowRecordOf(window));
    return window;
}

GfxRect SchematicWindowGetBounds() {
    GfxRect r = WinScreenAvailableBounds();
    // Leaves 6 points free at the left and the right, which is why 12 come off the width.
    r.x += 6;
    r.w -= 12;
    Win* library = nullptr;
    for (Win* window : WinList())
        if (GetWindowKind(window) == kWindowLibrary) library = window;
    // Keeps the library window uncovered. On a screen 1440 wide with a library of 154, the width
    // is 1440 - 12 - 154 - 6 = 1268. The left edge is then 166 when the option bit 0x100 is clear
    // and the library lies at the left, otherwise 6. A library without a width counts as 154.
    if (library) {
        GfxRect lib = WinGetContentBounds(library);
        double width = lib.w > 0 ? lib.w : 154;
        r.w -= width + 6;
        if (!(prf.PrfLibOption & 0x100)) r.x += width + 6;
    }
    return r;
}

void SchematicWindowSetTitle(Win* window, const std::string& packageUrl) {
    if (!window) return;
    std::string path = packageUrl;
    // Slashes at the end are removed so that the search for the last slash finds the package's
    // name: "/jobs/Plant/" gives "Plant". For an empty path the window keeps its title.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty()) {
        DebugMessage(ShortStringFrom("GraphicWindowProTitle Error"));
        return;
    }
    // Without a slash rfind returns npos, and npos + 1 wraps round to 0, so the whole path is
    // taken as the name.
    std::string name = path.substr(path.rfind('/') + 1);
    if (name.size() > 255) name.resize(255);
    ShortString title = ShortStringFrom(name);
    GetListText(title, kWindowSchematic, 1, 0);
    WindowSetTitle(window, title);
}

// Returns the window with its parts laid out but without a drawing and not yet shown; the
// installed window operations have separate entries for both. The project's open flag is set only
// once the window exists.
Win* SchematicWindowOpen(const std::string& packageUrl) {
    GfxRect r = SchematicWindowGetBounds();
    Win* window =
        GraphicWindowCreate(float(r.x), float(r.y), float(r.w), float(r.h), kTagDoc, kWindowSchematic, pro.option);
    if (!window) return nullptr;
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    // The thumbnails and the layer panel are created after the window's first bar layout, so the
    // relayout that follows is needed to give them and the page view their places.
    ThumbCreate(w);
    LayerPanelCreate(w);
    GraphicWindowRelayout(window);
    pro.flags |= kProWindowOpen;
    SchematicWindowSetTitle(window, packageUrl);
    WindowSetProxyURL(window, packageUrl);
    return window;
}

GfxRect SymbolWindowGetBounds() {
    GfxRect screen = WinScreenAvailableBounds();
    GfxRect r{screen.x + 22, screen.y + 16, screen.w - 44, screen.h - 32};
    if (r.w > kSymbolWindowWidth) {
        r.x = std::rint((r.w - kSymbolWindowWidth) / 2);
        r.w = kSymbolWindowWidth;
    }
    // Unlike the width, a reduced height leaves the top where it is: on a screen 900 high, 868
    // becomes 778 and the rectangle still starts 16 below the top before it is cascaded.
    if (r.h > kSymbolWindowHeight) r.h = kSymbolWindowHeight;
    WindowCascadeRect(r, GfxPoint{screen.x + screen.w, screen.y + screen.h}, kWindowSymbolEditor);
    return r;
}

Win* SymbolWindowCreate(GraphicRecord* canvas, const ShortString& title) {
    return SymbolWindowOpen(canvas, title);
}

// Opens, shows and registers the window in one go, unlike SchematicWindowOpen. The canvas is set
// before the window is shown, so the first drawing already has its zoom and selection. The counter
// of untitled symbols rises only when a window was really made.
Win* SymbolWindowOpen(GraphicRecord* canvas, const ShortString& title) {
    GfxRect r = SymbolWindowGetBounds();
    Win* window = GraphicWindowCreate(float(r.x), float(r.y), float(r.w), float(r.h), kTagSym, kWindowSymbolEditor, 0);
    if (!window) return nullptr;
    GraphicWindowSetGraphic(window, canvas);
    WindowSetTitle(window, title);
    GraphicWindowShow(window);
    WindowMenuAddWindow(window, title);
    SymbolBarUpdate(GraphicWindowRecordOf(window));
    MenuUpdateAll(window);
    ++DocUntitledCounter(kWindowSymbolEditor);
    return window;
}

void GraphicWindowShow(Win* window) {
    if (!window) return;
    WinShow(window);
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    // Redrawing the content view covers the bars as well; the page view alone is redrawn only when
    // there is no content view.
    if (w && w->contentView)
        ViewInvalidate(w->contentView);
    else if (w && w->pageView)
        ViewInvalidate(w->pageView);
}

// The record goes first because its views and overlay live in the window. A window without a
// record is accepted too, which GraphicWindowCreate relies on when attaching one failed.
void GraphicWindowDispose(Win* window) {
    if (!window) return;
    if (GraphicWindowRecord* w = GraphicWindowRecordOf(window)) GraphicWindowRecordDispose(w);
    WinDispose(window);
}

Win* GraphicWindowMake(const GfxRect& frame, uint32_t tag, uint32_t kindWord, uint32_t option) {
    return GraphicWindowCreate(float(frame.x), float(frame.y), float(frame.w), float(frame.h), tag, kindWord, option);
}

void GraphicWindowAttach(Win* window, GraphicRecord* g) {
    GraphicWindowSetGraphic(window, g);
}

// Shows another drawing, or none when it is null. The previous drawing is only detached and not
// released, so the caller stays responsible for it.
void GraphicWindowSetGraphic(Win* window, GraphicRecord* g) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w) return;
    if (w->graphic && w->graphic != g && w->graphic->window == window) w->graphic->window = nullptr;
    w->graphic = g;
    if (g) {
        g->window = window;
        // A page read without its sheet rectangle shows the sheet and frame of its paper format.
        if ((g->kind & kGraphicPage) && (g->page.w <= 0 || g->page.h <= 0)) {
            FloatRect frame{};
            PaperGetFrame(g->page, frame, uint16_t(g->pageFormat));
            // A drawing area that was read with the page is kept; only an empty one is replaced by
            // the frame of the paper format.
            if (g->draw.w <= 0 || g->draw.h <= 0) g->draw = frame;
        }
        // The order matters: the zoom is settled before the view is worked out from it, and the
        // selection is counted before the info bar chooses the layout that suits it.
        GraphicWindowUpdateZoom(w);
        GraphicViewFromZoom(w);
        GraphicRecountSelection(g);
        GraphicUpdateSelection(g);
        // A new layout is chosen for the shown drawing's selection.
        InfoForceLayout(w);
    }
    PageViewUpdateScrollBars(w);
    GraphicWindowRedrawInfoBar(w);
    if (g) GraphicRefreshInfo(g);
}

void GraphicWindowRefreshPage(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w) return;
    FloatRect frame;
    GraphicWindowPageViewInvalFrame(frame, w);
    if (!w->contentView) return;
    GraphicWindowInvalContent(w, frame);
    if (w->pageView) ViewInvalidate(w->pageView);
    // Single items are redrawn by their ids instead of whole bars, as a change of page leaves the
    // other items as they are.
    ItemBarRedrawId(w->toolBar, 139);
    ItemBarRedrawId(w->toolBar, kPageNumberFieldId);
    ItemBarRedrawId(w->styleBar, 80);
    ItemBarRedrawId(w->styleBar, 1);
    if (Shown(w, kWindowPartLayers)) LayerPanelInvalRows(w);
    // The thumbnail column scrolls to the page now shown and frames it.
    ThumbRefresh(window);
}

// Leaves the closing to the operation of the window's kind, which may also refuse it. Other kinds
// are answered with not handled.
OSStatusCode GraphicWindowClose(Win* window) {
    OSStatusCode status = kWindowEventNotHandled;
    switch (GetWindowKind(window)) {
    case kWindowSchematic:
        status = WindowCloseByKind(window); // the project's close, with the save-changes question
        break;
    case kWindowSymbolEditor:
        status = SymbolWindowClose(window);
        break;
    default:
        break;
    }
    // Set again even after a refused close, because the remembered window may have just been
    // disposed of; the front document window takes its place.
    LastClickedWindow = FrontDocumentWindow();
    return status;
}

// ---- Events ----

void GraphicWindowContentClick(Win* window, const WinMouseEvent& event, float x, float y, int32_t clickCount) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w) return;
    uint32_t modifiers = WindowModifiersFromPlatform(event.modifiers);
    // The panel's resize edge is tested before all other parts and works without a drawing too.
    if (LayerPanelHitResizeEdge(w, x, y)) {
        LayerPanelTrackResize(w, x);
        return;
    }
    if (!w->graphic) {
        // Only the schematic toolbar's "Insert Page" reacts while no page is shown.
        if (WindowRecordKind(&w->head) != kWindowSchematic || !GraphicWindowInToolbar(w, x, y)) return;
        int32_t item = 0;
        HitBar(w, w->toolBar, x, y, &item);
        if (item > 0 && ItemBarGetItemId(w->toolBar, item) == kToolbarInsertPage)
            GraphicWindowToolbarClick(w, x, y, modifiers);
        return;
    }
    if (GraphicWindowPointInField(w, x, y)) return; // the text view takes its own clicks
    if (GraphicWindowInToolbar(w, x, y)) {
        // An open editor or field has to finish before a toolbar item acts. A non-zero answer
        // means it could not, and the click is dropped so that the edit is not lost.
        if (GraphicWindowEndEditing(w) != 0) return;
        GraphicWindowToolbarClick(w, x, y, modifiers);
        return;
    }
    if (GraphicWindowPartsClick(w, x, y, clickCount, modifiers)) return;
    if (GraphicWindowInZoomBox(w, x, y)) {
        ZoomBoxClick(w);
        return;
    }
    // What no other part took goes to the rulers. The call is made with hidden rulers as well, and
    // whether they are shown is passed along.
    FloatRect frame = PageFrame(w);
    RulerMouseDown(w, Shown(w, kWindowPartRulers), ToGfx(frame), x, y, clickCount);
}

void GraphicWindowMouseMoved(Win* window, float x, float y) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    int32_t cursor = kCursorArrow;
    // An inactive window keeps the arrow. In an active one the page decides first, then the bars,
    // and the layer panel is asked only when the bars answer 0.
    if (w && WinIsActive(window)) {
        if (InPageFrame(w, x, y)) {
            cursor = PageViewCursor(w, KeyGetModifiers());
        } else {
            cursor = GraphicWindowPartsCursor(w, x, y);
            if (cursor == 0) cursor = LayerPanelCursor(w, x, y);
        }
    }
    if (w && w->pageView) {
        FloatRect frame = PageFrame(w);
        // The position is passed relative to the page's frame, and the strips are redrawn only
        // when the ruler reports a change. This also runs in an inactive window, so the marks
        // follow the mouse there as well.
        if (RulerTrackPoint(w, ToGfx(frame), x - float(frame.x), y - float(frame.y))) RulerRedraw(w);
    }
    SetProgramCursor(cursor);
}

void GraphicWindowModifiersChanged(Win* window, uint32_t modifiers) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w || FrontDocumentWindow() != window || !w->pageView) return;
    FloatRect frame = PageFrame(w);
    // Pressing a key brings no mouse position, so the ruler mark, which holds the last one,
    // decides whether the pointer is over the page.
    FloatPoint mark = w->rulerMark;
    if (InsideFloat(frame, mark.x, mark.y)) SetProgramCursor(PageViewCursor(w, modifiers));
}

void GraphicWindowMouseWheel(Win* window, float x, float y, int32_t delta, uint16_t axis) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w || !w->graphic) return;
    if (InPageFrame(w, x, y)) {
        PageViewScrollWheel(w, delta, axis);
        return;
    }
    // The page is asked first, then the layer panel, then the thumbnails. A wheel notch arrives as
    // 10 units, which makes 80 for the layer panel but stays 10 for the thumbnail column.
    if (LayerPanelWheel(w, x, y, float(delta) * 8, axis)) return;
    if (EditionCurrent() == Edition::Zarvo) ThumbWheel(w, x, y, float(delta), axis);
}

void GraphicWindowWheelZoom(Win* window, float x, float y, int32_t notches) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w || !w->graphic || !InPageFrame(w, x, y)) return;
    FloatRect frame = PageFrame(w);
    GfxPoint where{x - frame.x, y - frame.y};
    // Takes one zoom step per notch around the point under the mouse. The first refused step ends
    // the loop and the remaining notches are dropped.
    for (; notches > 0 && PageViewZoomStepAt(w, true, where); --notches) {
    }
    for (; notches < 0 && PageViewZoomStepAt(w, false, where); ++notches) {
    }
}

OSStatusCode GraphicWindowFieldKey(GraphicWindowRecord* w, uint32_t, uint32_t character) {
    if (!w) return kWindowEventNotHandled;
    // The fields are text views of their own and take the keys typed into them; what reaches the window while an
    // info field is open goes through the info field's key filter. The find bar's field takes its keys itself.
    if (w->fieldMode == 3) return InfoFieldKey(w, character) == 0 ? 0 : kWindowEventNotHandled;
    return kWindowEventNotHandled;
}

// Turns a key's plain character into the code that the tool shortcuts are listed under: 't'
// becomes 0xA0, which GraphicWindowToolShortcut finds as tool 1. Characters without an entry,
// capitals included, come back unchanged.
uint32_t KeyOptionCharacter(uint32_t c) {
    switch (c) {
    case ',':
        return 0xB2;
    case 't':
        return 0xA0;
    case 's':
        return 0xA7;
    case 'p':
        return 0xB9;
    case 'x':
        return 0xC5;
    case 'l':
        return 0xC2;
    case 'j':
        return 0xC6;
    case 'r':
        return 0xA8;
    case 'o':
        return 0xBF;
    case 'b':
        return 0xBA;
    case 'v':
        return 0xC3;
    case 'y':
        return 0xB4;
    case 'z':
        return 0xBD;
    default:
        return c;
    }
}

OSStatusCode GraphicWindowToolShortcut(GraphicWindowRecord* w, uint32_t modifiers, uint32_t c) {
    if (!w || !(modifiers & kKeyOption)) return kWindowEventNotHandled;
    // Tools 2 and 5 are listed under two codes each, and either one selects the tool. Codes here
    // must agree with those of KeyOptionCharacter, or the shortcut is no longer found.
    static constexpr struct {
        uint32_t code;
        uint32_t tool;
    } kTools[] = {{0xB2, 0}, {0xA0, 1}, {0xA7, 2},  {0xE2, 2},  {0xB9, 3},  {0xC5, 4},  {0xC2, 5}, {0x40, 5},
                  {0xC6, 6}, {0xA8, 9}, {0xBF, 11}, {0xBA, 12}, {0xC3, 13}, {0xB4, 17}, {0xBD, 18}};
    for (const auto& t : kTools) {
        if (t.code != c) continue;
        GraphicWindowSetTool(w, t.tool);
        return 0;
    }
    return kWindowEventNotHandled;
}

namespace {

// An arrow key (28 left, 29 right, 30 up, 31 down) moves the selection one step that way: one screen pixel in
// document units, at least one unit. False when nothing is selected.
bool GraphicArrowNudge(GraphicRecord* g, uint32_t c) {
    return SelectionNudgeKey(g, c);
}

} // namespace

OSStatusCode GraphicWindowCommandKey(Win* window, uint32_t modifiers, uint32_t c) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w || !w->graphic) return kWindowEventNotHandled;
    // Command with an arrow is settled here and never reaches the page keys: it either moves the
    // selection or is refused.
    if ((modifiers & kKeyCommand) && c >= 28 && c <= 31) {
        // An open editor or bar field keeps Command with the arrows for its own text.
        if (EditIsActive(w->graphic) || w->fieldMode != 0) return kWindowEventNotHandled;
        return GraphicArrowNudge(w->graphic, c) ? 0 : kWindowEventNotHandled;
    }
    // A page document has no other page to go to.
    if (EditionCurrent() != Edition::Zarvo) return kWindowEventNotHandled;
    return PageKey(w->graphic, modifiers, c);
}

OSStatusCode GraphicWindowKeyDown(Win* window, uint32_t modifiers, uint32_t unicode, uint32_t c) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w || !w->graphic) return kWindowEventNotHandled;
    bool tryTools = true;
    if (EditIsActive(w->graphic)) {
        tryTools = true; // the in-place editor's text view takes its own keys
    } else {
        // DrawMode is shared by the windows, so it takes this window's option before a key can act
        // on the drawing.
        DrawMode = w->option;
        // A lone selected rail object takes its editing keys; the arrows move a selection.
        if (w->fieldMode == 0 && SelectionKey(w, modifiers, c) == 0) return 0;
        // An open bar field is offered the key before Delete and the arrows are looked at, so
        // these cannot clear or scroll the page while a field is being edited.
        if (w->fieldMode != 0) {
            if (GraphicWindowFieldKey(w, unicode, c) == 0) return 0;
        } else if (c == 8 || c == 127) {
            // Backspace and Delete count as handled even when no editClear handler is installed.
            if (gParts.editClear) gParts.editClear(window);
            return 0;
        } else if (c >= 28 && c <= 31 && GraphicSelectionCount(w->graphic) == 0) {
            // Without a selection to move, the arrows scroll the page as the scroll bars' arrows do.
            PageViewArrowKey(w, c);
            return 0;
        }
    }
    if (tryTools && GraphicWindowToolShortcut(w, modifiers, c) == 0) return kWindowEventNotHandled;
    // A page document has no page keys (Home, End, Page Up, Page Down, '/'): they do nothing.
    if (EditionCurrent() != Edition::Zarvo) return kWindowEventNotHandled;
    return PageKey(w->graphic, modifiers, c);
}

// Returns the character a dead key stands for, or 0 for any other key or keyboard type. Shift,
// Option and Control must match exactly, while Command is ignored: on type 205, key 24 with Shift
// gives 96, but with Shift and Option together it gives 0.
uint32_t KeyIsDeadKey(uint32_t keyboardType, uint32_t keyCode, uint32_t modifiers) {
    uint32_t m = modifiers & (kKeyShift | kKeyOption | kKeyControl);
    struct Dead {
        uint32_t code, mods, character;
    };
    static constexpr Dead kGerman[] = {{10, 0, 94},           {22, kKeyShift | kKeyOption, 94},
                                       {24, 0, 171},          {24, kKeyShift, 96},
                                       {32, kKeyOption, 172}, {45, kKeyOption, 126}};
    static constexpr Dead kOthers[] = {
        {24, 0, 94}, {24, kKeyShift, 96}, {24, kKeyOption, 171}, {30, 0, 172}, {45, kKeyOption, 126}};
    // The lambda is generic because the two tables have different lengths and therefore different
    // types.
    auto find = [&](const auto& table) -> uint32_t {
        for (const Dead& d : table)
            if (d.code == keyCode && d.mods == m) return d.character;
        return 0;
    };
    if (keyboardType == 205) return find(kGerman);
    if (keyboardType == 41 || keyboardType == 44 || keyboardType == 47) return find(kOthers);
    return 0;
}

// ---- Parts ----

uint32_t GraphicWindowPartsState(const GraphicWindowRecord* w) {
    // Without a drawing the state is 0 even in the active window, so its bars are drawn as
    // inactive.
    if (!w || !w->graphic) return 0;
    return WinIsActive(w->head.window) ? 1 : 0;
}

void GraphicWindowInvalContent(const GraphicWindowRecord* w, const FloatRect& rect) {
    if (w && w->contentView) ViewInvalRect(w->contentView, ToGfx(rect));
}

// The first part containing the point decides, even when its bar finds no item there; the parts
// further down are then not asked. The item is reset to 0 at the start, so it is valid on every
// return.
int32_t GraphicWindowHitParts(GraphicWindowRecord* w, float x, float y, int32_t* item) {
    if (item) *item = 0;
    if (!w) return 0;
    if (GraphicWindowInToolbar(w, x, y)) return HitBar(w, w->toolBar, x, y, item);
    // Without a drawing only the toolbar can be hit.
    if (!w->graphic) return 0;
    if (GraphicWindowInToolColumn(w, x, y)) return HitBar(w, w->toolColumn, x, y, item);
    if (GraphicWindowInStyleBar(w, x, y)) return HitBar(w, w->styleBar, x, y, item);
    if (GraphicWindowInFindBar(w, x, y)) return HitBar(w, w->findBar, x, y, item);
    if (GraphicWindowInInfoBar(w, x, y)) {
        int32_t code = HitBar(w, w->infoBar, x, y, item);
        // An edit field of the info bar counts as hit only with exactly one object selected and no
        // editor open. With none or several selected the point gives 0, and so no text cursor
        // either.
        if (code == kHitEditField && InfoFieldIdle(w->graphic) == 0) return 0;
        return code;
    }
    if (GraphicWindowInZoomBox(w, x, y)) return kHitZoomBox;
    if (RulerCornerHit(w, x, y)) return kHitRulerCorner;
    return 0;
}

int32_t InfoFieldIdle(GraphicRecord* g) {
    return GraphicSelectionCount(g) == 1 && !EditIsActive(g) ? kHitEditField : 0;
}

bool RulerCornerHit(GraphicWindowRecord* w, float x, float y) {
    if (!w || WindowRecordKind(&w->head) != kWindowSchematic || !Shown(w, kWindowPartRulers) || !w->pageView)
        return false;
    FloatRect f = PageFrame(w);
    // The corner ends 1 before the frame on both axes, as the ruler marks do. Symbol editors never
    // get this far.
    return x >= f.x - kRulerWidth && x < f.x - 1 && y >= f.y - kRulerWidth && y < f.y - 1;
}

int32_t GraphicWindowPartsCursor(GraphicWindowRecord* w, float x, float y) {
    int32_t code = GraphicWindowHitParts(w, x, y, nullptr);
    // The 0 tells GraphicWindowMouseMoved to ask the layer panel for its cursor.
    if (code < 1) return 0;
    if (code == kHitEditField) return 4;
    if (code == kHitRulerCorner) return 144;
    return 10;
}

// Puts one bar into its frame; a bar with flexible items lays them out again and is redrawn.
static void PlaceBar(GraphicWindowRecord* w, ItemBar* bar, void (*frame)(FloatRect&, const GraphicWindowRecord*),
                     bool flexible) {
    if (!bar) return;
    FloatRect r;
    frame(r, w);
    ItemBarSetFrame(bar, r);
    if (!flexible) return;
    // The layout works on a copy, so the whole frame is redrawn whatever it does to its argument.
    FloatRect laid = r;
    ItemBarLayoutFlexible(bar, laid);
    GraphicWindowInvalContent(w, r);
}

void GraphicWindowLayoutBars(GraphicWindowRecord* w) {
    if (!w) return;
    // A page document's toolbar packs its page-number items to the right edge.
    if (EditionCurrent() != Edition::Zarvo && WindowRecordKind(&w->head) == kWindowSchematic)
        GraphicWindowToolbarResize(w);
    else
        PlaceBar(w, w->toolBar, GraphicWindowToolbarFrame, false);
    PlaceBar(w, w->styleBar, GraphicWindowStyleBarFrame, true);
    PlaceBar(w, w->toolColumn, GraphicWindowToolColumnFrame, false);
    PlaceBar(w, w->infoBar, GraphicWindowInfoBarFrame, true);
    PlaceBar(w, w->findBar, GraphicWindowFindBarFrame, true);
    // Placing the bars does not mark the bottom strip below the thumbnail column, so it is marked
    // here.
    if (Shown(w, kWindowPartThumbs)) {
        FloatPoint size = GraphicWindowContentSize(w);
        GraphicWindowInvalContent(w, {0, size.y - kScrollBarWidth, w->thumbWidth, kScrollBarWidth});
    }
}

void GraphicWindowRelayout(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w) return;
    // The strips are marked at their old place, before the page view's new layout moves the frame
    // they are measured from.
    RulerInvalidateStrips(w, 3);
    GraphicWindowLayoutBars(w);
    FloatRect column, panel;
    GraphicWindowThumbnailsFrame(column, w);
    GraphicWindowPageListFrame(panel, w);
    ThumbLayout(w, column);
    LayerPanelLayout(w, panel);
    PageViewRelayout(w);
    // The overlay comes last and is replaced only when the content has changed its size.
    GraphicWindowMoveOverlay(w);
}

void GraphicWindowDrawParts(Win* window, GfxContext* ctx, const GfxRect& dirty) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w || !ctx) return;
    // The bars are spaced by the labels they show now; when that moved items, every bar is drawn again.
    if (GraphicWindowFitBarLabels(w)) {
        FloatPoint size = GraphicWindowContentSize(w);
        GraphicWindowInvalContent(w, {0, 0, size.x, size.y});
    }
    uint32_t state = GraphicWindowPartsState(w);
    FloatRect r;
    // The desk behind the parts, so that a part without contents leaves no hole.
    GfxSaveGState(ctx);
    WidgetSetDeskColor(ctx);
    GfxFillRect(ctx, dirty);
    GfxRestoreGState(ctx);
    bool active = state != 0;
    // The bars and panels get the dirty rectangle in floats and can limit their drawing to it. A
    // part is drawn only when its flag is set, it exists and its frame meets that rectangle.
    FloatRect region = ToFloat(dirty);
    if (Shown(w, kWindowPartToolbar) && w->toolBar) {
        GraphicWindowToolbarFrame(r, w);
        if (Meets(r, dirty)) {
            WidgetDrawBarBackground(ctx, r, state);
            GraphicWindowDrawBar(w, w->toolBar, &region, active);
        }
    }
    if (Shown(w, kWindowPartStyleBar) && w->styleBar) {
        GraphicWindowStyleBarFrame(r, w);
        if (Meets(r, dirty)) {
            WidgetDrawBox(ctx, r, state);
            GraphicWindowDrawBar(w, w->styleBar, &region, active); // with the grid text in its flexible space
        }
    }
    if (Shown(w, kWindowPartInfoBar) && w->infoBar) {
        GraphicWindowInfoBarFrame(r, w);
        if (Meets(r, dirty)) {
            WidgetDrawBarBackground(ctx, r, state);
            GraphicWindowDrawBar(w, w->infoBar, &region, active);
        }
    }
    if (Shown(w, kWindowPartFindBar) && w->findBar) {
        GraphicWindowFindBarFrame(r, w);
        if (Meets(r, dirty)) {
            WidgetDrawBarBackground(ctx, r, state);
            GraphicWindowDrawBar(w, w->findBar, &region, active);
        }
    }
    if (Shown(w, kWindowPartToolColumn) && w->toolColumn) {
        GraphicWindowToolColumnFrame(r, w);
        if (Meets(r, dirty)) {
            WidgetDrawBox(ctx, r, state);
            GraphicWindowDrawBar(w, w->toolColumn, &region, active);
        }
    }
    // The zoom box has no flag of its own, so only the dirty rectangle decides whether it is
    // drawn.
    GraphicWindowZoomBoxFrame(r, w);
    if (Meets(r, dirty)) GraphicWindowDrawZoomBox(w, r.x, r.y, r.w, r.h, state);
    // The rulers are not compared with the dirty rectangle; RulerDraw itself checks whether they
    // are shown and have a drawing.
    RulerDraw(w, ctx);
    GraphicWindowThumbnailsFrame(r, w);
    if (Shown(w, kWindowPartThumbs) && Meets(r, dirty)) ThumbDraw(w, &region, state);
    GraphicWindowPageListFrame(r, w);
    if (Shown(w, kWindowPartLayers) && Meets(r, dirty)) LayerPanelDraw(w, &region, state);
}

// The parts look different in an active window, so each visible one is marked for redrawing,
// whether the window gained or lost the focus.
void GraphicWindowActivate(Win* window, bool) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w) return;
    FloatRect r;
    struct Part {
        uint32_t flag;
        void (*frame)(FloatRect&, const GraphicWindowRecord*);
    } parts[] = {
        {kWindowPartToolbar, GraphicWindowToolbarFrame},       {kWindowPartStyleBar, GraphicWindowStyleBarFrame},
        {kWindowPartInfoBar, GraphicWindowInfoBarFrame},       {kWindowPartFindBar, GraphicWindowFindBarFrame},
        {kWindowPartToolColumn, GraphicWindowToolColumnFrame}, {kWindowPartThumbs, GraphicWindowThumbnailsFrame},
        {kWindowPartLayers, GraphicWindowPageListFrame}};
    for (const Part& p : parts) {
        if (!Shown(w, p.flag)) continue;
        p.frame(r, w);
        GraphicWindowInvalContent(w, r);
    }
    GraphicWindowZoomBoxFrame(r, w);
    GraphicWindowInvalContent(w, r);
    RulerInvalidateStrips(w, 3);
}

void WindowToggleInfoBar(GraphicWindowRecord* w) {
    if (!w) return;
    // The flag is turned over first, because visibility and the layout below must already go by
    // the new state.
    w->head.partFlags ^= kWindowPartInfoBar;
    bool shown = Shown(w, kWindowPartInfoBar);
    FloatRect bar;
    GraphicWindowInfoBarFrame(bar, w);
    float dy = shown ? kBarHeight : -kBarHeight;
    if (!shown) {
        // A hidden bar must not leave a field open: the field is closed, the bar's active item
        // cleared and the mode set to 0, or later keys would still be sent to the field.
        if (w->fieldMode == 3) InfoFieldClose(w);
        GraphicWindowCloseField(w);
        if (w->infoBar) ItemBarClearActive(w->infoBar);
        w->head.partFlags &= ~kWindowPartInfoFieldOpen;
        w->fieldMode = 0;
    }
    if (!MoveContent(w, BelowFrom(w, bar), dy)) return;
    // The find bar is moved along with the content below the info bar; the layout that follows
    // then gives each bar its final frame.
    if (w->findBar) ItemBarMoveBy(w->findBar, 0, dy);
    GraphicWindowLayoutBars(w);
    PageViewRelayout(w);
    // The mark moves with the page, or the red lines would stay at the old height until the mouse
    // moves again.
    RulerShiftMark(w, 0, dy);
    if (shown) {
        InfoRelayout(w->graphic);
    }
    MenuUpdateFront();
}

void WindowToggleFindBar(GraphicWindowRecord* w) {
    if (!w) return;
    // Marks the strips where they are now, before the flag and with it the page's frame change.
    RulerInvalidateStrips(w, 3);
    w->head.partFlags ^= kWindowPartFindBar;
    bool shown = Shown(w, kWindowPartFindBar);
    // Hiding the bar takes what was typed into its open field.
    if (!shown && w->fieldMode == 4) GraphicWindowCommitFindField(w);
    FloatRect bar;
    GraphicWindowFindBarFrame(bar, w);
    if (!MoveContent(w, BelowFrom(w, bar), shown ? kBarHeight : -kBarHeight)) return;
    GraphicWindowLayoutBars(w);
    PageViewRelayout(w);
    RulerShiftMark(w, 0, shown ? kBarHeight : -kBarHeight);
    EditMenuUpdateFind(w->head.window, w->head.partFlags);
}

void WindowToggleRulers(GraphicWindowRecord* w) {
    if (!w) return;
    // Rulers move no bars, so it is enough to redraw the page area and let the page view take its
    // new frame.
    w->head.partFlags ^= kWindowPartRulers;
    FloatRect area;
    GraphicWindowPageArea(area, w);
    GraphicWindowInvalContent(w, area);
    PageViewRelayout(w);
}

namespace {

// The window's events: activation, the close box, a changed size, the keys and the keys before the menus' key
// equivalents.
WinHandlers GraphicWindowEventHandler(Win* window) {
    WinHandlers handlers;
    handlers.activated = [window](bool active) {
        GraphicWindowActivate(window, active);
        if (active) MenuUpdateAll(window);
    };
    handlers.closeRequested = [window] {
        OSStatusCode status = GraphicWindowClose(window);
        MenuUpdateFront();
        // The close operations dispose of the window themselves; the layer does not.
        (void)status;
        return false;
    };
    handlers.resizedFrom = [window](GfxSize before, GfxSize after) {
        // Only a real change of size leads to a new layout.
        if (before.width != after.width || before.height != after.height) GraphicWindowRelayout(window);
    };
    handlers.keyDown = [window](const WinKeyEvent& key) {
        uint32_t modifiers = WindowModifiersFromPlatform(key.modifiers);
        uint32_t c = key.character;
        // With Option held a keyboard layout may deliver a different character, so the key's base
        // character is translated; the delivered one serves only when there is no base character.
        if (modifiers & kKeyOption) c = KeyOptionCharacter(key.baseCharacter ? key.baseCharacter : c);
        OSStatusCode status = (modifiers & kKeyCommand) ? GraphicWindowCommandKey(window, modifiers, c)
                                                        : GraphicWindowKeyDown(window, modifiers, key.character, c);
        // Command-Option with a key the window does not use: the commands over every page document in the
        // single-page editions, else a digit shows that sector of the library.
        if (status != 0 && (modifiers & kKeyCommand) && (modifiers & kKeyOption) &&
            EditionCurrent() != Edition::Zarvo && DocCommandOptionKey(window, key.keyCode))
            status = 0;
        if (status != 0 && (modifiers & kKeyCommand) && (modifiers & kKeyOption))
            status = LibraryKeySector(key.keyCode, key.modifiers);
        // The project's time check runs after the key has been dealt with, whether or not it was
        // used.
        if (GetWindowKind(window) == kWindowSchematic) ProTimeCheckIdle();
        return status == 0;
    };
    // The layer keys come before the menus' key equivalents: Command-Option-F moves the current layer up, and only
    // when it cannot move (the top layer, no drawing) does the key reach the Edit menu's Find & Replace.
    handlers.keyBeforeMenus = [window](const WinKeyEvent& key) {
        uint32_t modifiers = WindowModifiersFromPlatform(key.modifiers);
        return SchematicLayerKey(window, modifiers, key.keyCode) == 0;
    };
    return handlers;
}

} // namespace

void GraphicWindowInstallHandler(Win* window) {
    WinSetHandlers(window, GraphicWindowEventHandler(window));
    // The page's cursor follows Shift, Option and Command while the pointer rests.
    WinSetModifiersHandler(window, [window](uint32_t modifiers) {
        GraphicWindowModifiersChanged(window, WindowModifiersFromPlatform(modifiers));
    });
}

void GraphicWindowInstallContentHandler(Win* window) {
    // Runs after clicks and wheel events, but not after drawing or mouse moves, which come far too
    // often.
    auto idle = [window] {
        if (GetWindowKind(window) == kWindowSchematic) ProTimeCheckIdle();
    };
    ViewHandlers content;
    content.draw = [window](GfxContext* ctx, const GfxRect& dirty) {
        // The context is current for as long as the scope lives, so the parts can draw without
        // being handed it.
        CurrentContextScope scope(ctx);
        GraphicWindowDrawParts(window, ctx, dirty);
    };
    content.mouseDown = [window, idle](const WinMouseEvent& e) {
        // A click the latch refuses is still reported as handled, so it has no further effect.
        if (!WindowClickLatch(window)) return true;
        GraphicWindowContentClick(window, e, float(e.where.x), float(e.where.y), e.clickCount);
        idle();
        return true;
    };
    content.mouseMoved = [window](const WinMouseEvent& e) {
        GraphicWindowMouseMoved(window, float(e.where.x), float(e.where.y));
        return true;
    };
    // Wheel notches with Command held zoom; a smooth wheel's fractions add up to whole notches.
    content.wheel = [window, idle, zoomNotches = 0.0](const WinWheelEvent& e) mutable {
        if (e.modifiers & WinModCommand) {
            // The fractions are kept between events, separately for each window. Three events with
            // dy -0.4 add up to 0.4, 0.8 and 1.2; the third zooms by one notch and leaves 0.2.
            // Truncating toward zero treats both directions alike.
            zoomNotches -= e.dy;
            auto whole = int32_t(std::trunc(zoomNotches));
            zoomNotches -= whole;
            if (whole != 0) GraphicWindowWheelZoom(window, float(e.where.x), float(e.where.y), whole);
            idle();
            return true;
        }
        // The sign is turned round, so a dy of 1 becomes -10 units. Axis 1 is vertical and 0
        // horizontal, and one event may scroll both ways.
        if (e.dy != 0)
            GraphicWindowMouseWheel(window, float(e.where.x), float(e.where.y), int32_t(-e.dy * kWheelUnitsPerStep), 1);
        if (e.dx != 0)
            GraphicWindowMouseWheel(window, float(e.where.x), float(e.where.y), int32_t(-e.dx * kWheelUnitsPerStep), 0);
        idle();
        return true;
    };
    ViewSetHandlers(WinGetContentView(window), content);
}
