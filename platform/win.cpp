// Windows and views on GTK 3: a toplevel per window holding the menu bar and a GtkOverlay whose main child is the
// content view (a GtkLayout) and whose overlay child draws the overlays without taking clicks. User panes are
// GtkLayouts placed at absolute positions in their parent's layout.
#include "platform/gfx_internal.h"
#include "platform/image.h"
#include "platform/win_internal.h"
#include "platform/win_modifiers.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>

namespace {

// WinCreate puts a new window at index 0, WinMoveToFront brings an old one there and WinDispose
// takes it out. WinActivateNextVisible, WinFrontOfClass, WinNext and WinModalWindow rely on this
// order, so code that changes the list has to keep it.
std::vector<Win*> gWins; // front to back, hidden windows included
// Called after a window is shown, hidden or disposed, and when WinSelect brings up a hidden one.
// It gets no argument: an observer that wants to know what changed has to ask, through WinList for
// instance. An empty function means no call.
std::function<void()> gShownObserver;

void WinTellShown() {
    if (gShownObserver) gShownObserver();
}
// Changed through WinSetActive, except in WinDispose, which clears it directly so that the window
// being taken apart gets no activated(false) call.
Win* gActiveWin = nullptr;
// -1 lets WinGetModifiers ask the real keyboard; a value of 0 or more is the mask it returns
// instead. The 64-bit type leaves room for the -1 beside a full 32-bit mask.
int64_t gScriptedModifiers = -1;
// WinTrackMouse takes steps from the front before it looks at the real pointer.
std::deque<WinTrackStep> gTrackScript;
GdkCursor* gCursor = nullptr; // the program's cursor, null: the default arrow
uint32_t gBeeps = 0;

// Every event the display delivers is handed to the toolkit by WinDispatchEvent, which numbers it. The number of the
// innermost hand-over running now (0 outside one) tells a press that views see one after another as it goes up from
// the view under it apart from the next press: the toolkit frees an event once it has handled it and may make the
// next one in the same memory, and presses sent together carry the same server time.
uint64_t gDispatchedEvents = 0;
uint64_t gDispatching = 0;

// Click counting: GDK reports the second press of a double click as a plain press followed by a double-press event.
struct ClickMemory {
    // The last counted press: server time in milliseconds, position in root coordinates. The next
    // press is compared with this one and not with the first of the run, so a run of clicks may
    // drift by a few pixels from one to the next.
    guint32 time = 0;
    double x = 0, y = 0;
    guint button = 0;
    int count = 0;
} gClicks;

// Shared by WinTrackMouse, which resets it and waits, and by TrackEventHandler and TrackTimeout,
// which record what ended the wait. There is one such record, so it describes the wait started
// last.
struct TrackState {
    bool active = false;
    bool gotEvent = false;
    bool timedOut = false;
    WinTrackResult result = WinTrackMouseUp;
    double rootX = 0, rootY = 0;
    guint state = 0;
    // Stays false when the wait ended by a timeout or a modifier key, which bring no pointer
    // position; WinTrackMouse then asks the pointer device itself.
    bool havePosition = false;
    // Taking in what is queued with the button already up: motion only moves the position, a press ends it.
    bool draining = false;
    // Set when a new press turns up while draining. From then on TrackEventHandler passes events
    // on as usual, and the draining loop in WinTrackMouse ends.
    bool stopped = false;
} gTrack;

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. Frames stay fractional in the views
// and are rounded when they are handed to GTK.
int Round(double v) {
    return int(std::lround(v));
}

// The key under which a widget carries its View pointer. ViewDisposeTree clears it on the view's
// widget, so a lookup there after the view is gone gives null and not a stale pointer.
const char* kViewKey = "orvanta-view";

View* ViewOfWidget(GtkWidget* widget) {
    return widget ? static_cast<View*>(g_object_get_data(G_OBJECT(widget), kViewKey)) : nullptr;
}

// For a pane this is the layout's bin window, the one that holds its contents and moves when it
// scrolls; for other views it is the widget's window. It is null until the widget is realized, so
// callers test it.
GdkWindow* ViewEventWindow(const View* view) {
    if (view->container) return gtk_layout_get_bin_window(GTK_LAYOUT(view->container));
    return gtk_widget_get_window(view->widget);
}

// Root position of the view's origin.
bool ViewRootOrigin(const View* view, int* x, int* y) {
    if (view->container && gtk_widget_get_realized(view->container)) {
        // The pane's own window, which moves when a scroller scrolls it.
        gdk_window_get_origin(gtk_layout_get_bin_window(GTK_LAYOUT(view->container)), x, y);
        return true;
    }
    // Without a bin window the origin is put together from two parts: the widget's offset inside
    // its toplevel and the toplevel's own root position. A widget that is not realized or sits in
    // no window has no root position; the result is then false and x and y are left as they were.
    GtkWidget* widget = view->container ? view->container : view->widget;
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    if (!gtk_widget_get_realized(widget) || !GTK_IS_WINDOW(top)) return false;
    int wx = 0, wy = 0;
    if (!gtk_widget_translate_coordinates(widget, top, 0, 0, &wx, &wy)) return false;
    GdkWindow* topWindow = gtk_widget_get_window(top);
    int ox = 0, oy = 0;
    gdk_window_get_origin(topWindow, &ox, &oy);
    *x = ox + wx;
    *y = oy + wy;
    return true;
}

// Subtracts the view's root origin: with the origin at (300, 200), root point (310, 225) becomes
// (10, 25). If the view has no root position yet, the root point comes back unchanged.
GfxPoint ViewPointFromRoot(const View* view, double rootX, double rootY) {
    int ox = 0, oy = 0;
    if (!ViewRootOrigin(view, &ox, &oy)) return {rootX, rootY};
    return {rootX - ox, rootY - oy};
}

GdkDevice* PointerDevice() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return nullptr;
    GdkSeat* seat = gdk_display_get_default_seat(display);
    return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

// Joins two sources: the keymap knows the modifier keys, and the pointer device adds the mouse
// button bits that WinIsMouseButtonDown and WinIsSecondaryButtonOnly test. Without a display the
// mask is 0.
guint CurrentStateMask() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return 0;
    guint state = 0;
    if (GdkKeymap* keymap = gdk_keymap_get_for_display(display)) state |= gdk_keymap_get_modifier_state(keymap);
    if (GdkDevice* pointer = PointerDevice()) {
        GdkModifierType mask = GdkModifierType(0);
        GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
        gdk_device_get_state(pointer, root, nullptr, &mask);
        state |= mask;
    }
    return state;
}

// A window that is not in the list is left out of it, so a call for one that is already taken out
// cannot bring it back. Erasing and inserting invalidates iterators: do not call this from inside
// a loop over gWins.
void WinMoveToFront(Win* win) {
    auto it = std::find(gWins.begin(), gWins.end(), win);
    if (it == gWins.end()) return;
    gWins.erase(it);
    gWins.insert(gWins.begin(), win);
}

// The early return keeps a window from hearing of the same activation twice, as when WinSelect has
// activated it and GTK's focus-in event follows. gActiveWin changes before the handlers run, so
// the old window's activated(false) handler already sees the new window in WinGetActive.
void WinSetActive(Win* win) {
    if (gActiveWin == win) return;
    Win* old = gActiveWin;
    gActiveWin = win;
    if (old) {
        old->active = false;
        if (old->handlers.activated) old->handlers.activated(false);
    }
    if (win) {
        win->active = true;
        if (win->handlers.activated) win->handlers.activated(true);
    }
}

// After the active window went away or was hidden, the frontmost visible window becomes active.
void WinActivateNextVisible() {
    // A window stays in the list while its disposed handler runs, so the disposing flag is tested
    // besides visible to keep it from becoming active again.
    for (Win* w : gWins)
        if (w->visible && !w->disposing) {
            // The handlers called from here may create, select or dispose windows and so change
            // gWins. Returning at once means the loop's iterator is not used again after that.
            WinSetActive(w);
            return;
        }
    WinSetActive(nullptr);
}

// The star goes into the shown title alone: a modified window titled "Plan" shows "*Plan", while
// win->title, and so WinGetTitle, stays "Plan".
void WinApplyTitle(Win* win) {
    std::string shown = win->modified ? "*" + win->title : win->title;
    gtk_window_set_title(GTK_WINDOW(win->window), shown.c_str());
}

// ---- Autoresizing ----

void ResizeAxis(double& origin, double& size, double parentOld, double parentNew, bool flexLow, bool flexSize,
                bool flexHigh) {
    // Spreads the change of the parent's length over the flexible parts in proportion to their
    // present lengths. Example: the parent grows from 100 to 200, origin 10, size 30, so 60 is
    // left behind it. With size and far margin flexible, size gets 100 * 30 / 90 = 33.3 and
    // becomes 63.3; the origin stays at 10.
    double delta = parentNew - parentOld;
    if (delta == 0 || (!flexLow && !flexSize && !flexHigh)) return;
    double low = origin, high = parentOld - origin - size;
    // A part of negative length, such as the margin of a child that sticks out of its parent,
    // counts as 0; otherwise it would pull the shares of the others the wrong way.
    double parts[3] = {flexLow ? std::max(low, 0.0) : 0, flexSize ? std::max(size, 0.0) : 0,
                       flexHigh ? std::max(high, 0.0) : 0};
    double total = parts[0] + parts[1] + parts[2];
    int flexCount = int(flexLow) + int(flexSize) + int(flexHigh);
    // When the flexible parts have no length at all there is no proportion to go by and they share
    // equally: two flexible parts of length 0 and a change of 40 give 20 to each. The test on
    // total also avoids a division by zero.
    auto share = [&](int i, bool flex) {
        if (!flex) return 0.0;
        return total > 0 ? delta * parts[i] / total : delta / flexCount;
    };
    // The far margin's share is not stored, as that margin is simply what the origin and size
    // leave of the parent. The size stops at 0 when the parent shrinks by more than the child has.
    origin += share(0, flexLow);
    size = std::max(0.0, size + share(1, flexSize));
}

void ViewApplyFrame(View* view);

// The mask holds three bits per axis, in the order near margin, size, far margin: 1, 2, 4 across
// and 8, 16, 32 down. A mask of 18 (2 + 16) grows the child both ways and keeps its margins.
// ViewSetFrame calls back here when the child's size changed, so the change runs down the whole
// tree. A mask of 0 leaves the child where it is.
void ViewAutoresizeChildren(View* view, double oldW, double oldH, double newW, double newH) {
    for (View* child : view->children) {
        uint32_t m = child->autoresizing;
        if (!m) continue;
        GfxRect f = child->frame;
        ResizeAxis(f.x, f.w, oldW, newW, m & 1, m & 2, m & 4);
        ResizeAxis(f.y, f.h, oldH, newH, m & 8, m & 16, m & 32);
        ViewSetFrame(child, f);
    }
}

// A text field put or moved in a layout that is already on the screen takes its place at once, as the layout would
// give it: a layout inside another one does not always get a new allocation pass for a child added later (the
// in-place editor opened over the page view kept no size and showed nothing of what was typed into it).
void AllocateInLayout(GtkWidget* widget, int x, int y) {
    // Before the layout is realized there is nothing to hurry: the first normal allocation pass
    // places the widget. A hidden widget gets its place when it is shown.
    GtkWidget* layout = gtk_widget_get_parent(widget);
    if (!layout || !gtk_widget_get_realized(layout) || !gtk_widget_get_visible(widget)) return;
    // The minimum size asked for here already contains the size request set from the frame, but it
    // can be larger, since a widget does not go below what it needs itself. The allocation then
    // follows the widget and not the frame.
    GtkRequisition size;
    gtk_widget_get_preferred_size(widget, &size, nullptr);
    GtkAllocation a{x, y, size.width, size.height};
    gtk_widget_size_allocate(widget, &a);
}

void ViewApplyFrame(View* view) {
    // A window's content view has no parent, and a scroller's document has a parent without a
    // container. Both are placed by the GTK widget around them, so their frames are not applied
    // here.
    if (!view->parent || !view->parent->container) return;
    // The position and size request go first, as AllocateInLayout reads the size request back
    // through the widget's preferred size. Negative sizes are raised to 0 because GTK takes -1 as
    // "no request".
    gtk_layout_move(GTK_LAYOUT(view->parent->container), view->widget, Round(view->frame.x), Round(view->frame.y));
    gtk_widget_set_size_request(view->widget, std::max(0, Round(view->frame.w)), std::max(0, Round(view->frame.h)));
    if (view->kind == ViewKind::TextView) AllocateInLayout(view->widget, Round(view->frame.x), Round(view->frame.y));
    // gtk_layout_move queues only the child: a pane moved from within a key event's handler (the find bar's key)
    // then kept its old place on screen until the next click. Queueing the layout itself places it at once.
    gtk_widget_queue_resize(view->parent->container);
}

// ---- Pane events ----

gboolean PaneDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    View* view = static_cast<View*>(data);
    // A layout has a window of its own and a bin window inside it, and GTK can ask for either to
    // be drawn. The handler is to paint the contents once, so a pass that is not for the bin
    // window is left alone.
    if (!gtk_cairo_should_draw_window(cr, gtk_layout_get_bin_window(GTK_LAYOUT(widget)))) return FALSE;
    if (!view->handlers.draw) return FALSE;
    GdkRectangle clip;
    // The fallback is the whole view in its own coordinates. It is replaced below by the clip when
    // cairo reports one, so that the handler can skip what need not be drawn.
    GfxRect dirty = view->frame;
    dirty.x = dirty.y = 0;
    GfxCairoOptions options;
    options.flipped = true;
    cairo_save(cr);
    // Moves cairo's origin from the widget's corner to the bin window's. After this the handler
    // draws in view coordinates even when a scroller has moved the pane, and the clip rectangle
    // read next is in the same coordinates.
    gtk_cairo_transform_to_window(cr, widget, gtk_layout_get_bin_window(GTK_LAYOUT(widget)));
    if (gdk_cairo_get_clip_rectangle(cr, &clip))
        dirty = {double(clip.x), double(clip.y), double(clip.width), double(clip.height)};
    GfxContext* ctx = GfxContextCreateForCairo(cr, options);
    if (!ctx) {
        cairo_restore(cr);
        return FALSE;
    }
    view->handlers.draw(ctx, dirty);
    GfxContextRelease(ctx);
    cairo_restore(cr);
    return FALSE; // subviews draw next
}

// The point is worked out from root coordinates because an event that came up from a view below is
// relative to that view's window. The right button is reported as secondary and also with
// WinModControl set, so a handler that looks for a Control-click sees it too.
WinMouseEvent MouseEventFor(View* view, double rootX, double rootY, guint state, guint button, guint32 time) {
    WinMouseEvent e;
    e.where = ViewPointFromRoot(view, rootX, rootY);
    e.modifiers = WinModifiersFromGdk(state);
    e.secondary = button == 3;
    if (e.secondary) e.modifiers |= WinModControl;
    e.timestamp = time;
    return e;
}

gboolean PaneButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
    View* view = static_cast<View*>(data);
    // TRUE also keeps these extra events from travelling on to the enclosing panes.
    if (event->type != GDK_BUTTON_PRESS) return TRUE; // double and triple presses are counted below
    // Count clicks once per physical press, for the view that received it first: a press handed over anew is a new
    // one whatever memory and time it has.
    static guint32 countedTime = 0;
    static const GdkEventButton* countedEvent = nullptr;
    static uint64_t countedDispatch = 0;
    if (countedEvent != event || countedTime != event->time || countedDispatch != gDispatching) {
        countedEvent = event;
        countedTime = event->time;
        countedDispatch = gDispatching;
        GtkSettings* settings = gtk_settings_get_default();
        // Used when GTK has no settings object: 400 milliseconds and 5 pixels.
        gint doubleTime = 400, doubleDistance = 5;
        if (settings)
            g_object_get(settings, "gtk-double-click-time", &doubleTime, "gtk-double-click-distance", &doubleDistance,
                         nullptr);
        // The times are subtracted as unsigned 32-bit numbers, so the test holds when the server's
        // millisecond counter wraps: a press at 4294967290 followed by one at 100 gives 106.
        // Button, time and both distances must match, or the count starts again at 1.
        bool again = gClicks.count > 0 && gClicks.button == event->button &&
                     event->time - gClicks.time <= guint32(doubleTime) &&
                     std::abs(event->x_root - gClicks.x) <= doubleDistance &&
                     std::abs(event->y_root - gClicks.y) <= doubleDistance;
        gClicks.count = again ? gClicks.count + 1 : 1;
        gClicks.time = event->time;
        gClicks.x = event->x_root;
        gClicks.y = event->y_root;
        gClicks.button = event->button;
    }
    // The focus moves before the handlers run, so a handler that puts it somewhere else has the
    // last word. A press that is not taken here goes on to the enclosing pane, which then takes
    // the focus itself if it accepts it.
    if (view->acceptsFocus && !gtk_widget_has_focus(view->container)) gtk_widget_grab_focus(view->container);
    WinMouseEvent e = MouseEventFor(view, event->x_root, event->y_root, event->state, event->button, event->time);
    e.clickCount = gClicks.count;
    // A right press is offered to contextMenu first. If that is missing or returns false, the same
    // event goes to mouseDown, where secondary and WinModControl tell it apart from a left press.
    // Other buttons are passed on to the enclosing widget.
    if (event->button == 3 && view->handlers.contextMenu && view->handlers.contextMenu(e)) return TRUE;
    if (event->button != 1 && event->button != 3) return FALSE;
    return view->handlers.mouseDown && view->handlers.mouseDown(e);
}

// The count is that of the press before it: the release of a double click reports 2 as well.
gboolean PaneButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
    View* view = static_cast<View*>(data);
    WinMouseEvent e = MouseEventFor(view, event->x_root, event->y_root, event->state, event->button, event->time);
    e.clickCount = gClicks.count;
    return view->handlers.mouseUp && view->handlers.mouseUp(e);
}

gboolean PaneMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    View* view = static_cast<View*>(data);
    // Button 0 is passed since a motion event names none, so secondary stays false even while the
    // right button drags. Whether this is a drag or a plain move is read from the state bits.
    WinMouseEvent e = MouseEventFor(view, event->x_root, event->y_root, event->state, 0, event->time);
    if (event->state & (GDK_BUTTON1_MASK | GDK_BUTTON3_MASK))
        return view->handlers.mouseDragged && view->handlers.mouseDragged(e);
    return view->handlers.mouseMoved && view->handlers.mouseMoved(e);
}

gboolean PaneScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    View* view = static_cast<View*>(data);
    // FALSE sends the event on to the widget around the pane. That is how the wheel reaches an
    // enclosing pane or the scroller a document sits in.
    if (!view->handlers.wheel) return FALSE;
    WinWheelEvent e;
    e.where = ViewPointFromRoot(view, event->x_root, event->y_root);
    e.modifiers = WinModifiersFromGdk(event->state);
    // A notch of a plain wheel counts as 1, negative for up and left. Smooth scrolling brings its
    // own deltas, which can be fractions, so handlers should add them up and not expect whole
    // steps.
    switch (event->direction) {
    case GDK_SCROLL_UP:
        e.dy = -1;
        break;
    case GDK_SCROLL_DOWN:
        e.dy = 1;
        break;
    case GDK_SCROLL_LEFT:
        e.dx = -1;
        break;
    case GDK_SCROLL_RIGHT:
        e.dx = 1;
        break;
    case GDK_SCROLL_SMOOTH:
        e.dx = event->delta_x;
        e.dy = event->delta_y;
        break;
    }
    return view->handlers.wheel(e);
}

gboolean PaneCrossing(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    View* view = static_cast<View*>(data);
    // The pointer went between the pane and a window inside it, so it is still within the pane.
    // Reporting this would make the handlers see an exit and an entry while the mouse crosses a
    // subview.
    if (event->detail == GDK_NOTIFY_INFERIOR) return FALSE;
    if (event->type == GDK_ENTER_NOTIFY) {
        if (view->handlers.mouseEntered) view->handlers.mouseEntered();
    } else if (view->handlers.mouseExited) {
        view->handlers.mouseExited();
    }
    return FALSE;
}

gboolean PaneFocus(GtkWidget*, GdkEventFocus* event, gpointer data) {
    View* view = static_cast<View*>(data);
    // One handler serves both the focus-in and the focus-out signal; the event's own flag tells
    // which it is.
    if (view->handlers.focusChanged) view->handlers.focusChanged(event->in != 0);
    return FALSE;
}

void PaneSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    View* view = static_cast<View*>(data);
    // The window's content pane is sized by GTK when the window is, so its frame has to follow the
    // allocation. Other panes get their frames through ViewSetFrame and are ignored here, or their
    // subviews would be resized twice.
    if (!view->win || view != view->win->content) return;
    double oldW = view->frame.w, oldH = view->frame.h;
    if (oldW == allocation->width && oldH == allocation->height) return;
    // The frame is stored before the callbacks, so they can read the new size from the view.
    // Subviews are moved next, then the view's own handler runs, then the window's two, which
    // therefore find the autoresized layout in place.
    view->frame.w = allocation->width;
    view->frame.h = allocation->height;
    ViewAutoresizeChildren(view, oldW, oldH, allocation->width, allocation->height);
    if (view->handlers.resized) view->handlers.resized(allocation->width, allocation->height);
    if (view->win->handlers.resized) view->win->handlers.resized(allocation->width, allocation->height);
    if (view->win->handlers.resizedFrom)
        view->win->handlers.resizedFrom({oldW, oldH}, {double(allocation->width), double(allocation->height)});
}

// The view pointer serves both as the widget's data and as the argument of the signals, so the
// view has to outlive the connections; ViewDetachSignals finds them by that same pointer. No key
// signal is connected: keys reach a pane's keyDown through WinKeyPress on the window.
GtkWidget* PaneWidgetCreate(View* view) {
    GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
    gtk_widget_add_events(layout, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                      GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                                      GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK);
    g_object_set_data(G_OBJECT(layout), kViewKey, view);
    g_signal_connect(layout, "draw", G_CALLBACK(PaneDraw), view);
    g_signal_connect(layout, "button-press-event", G_CALLBACK(PaneButtonPress), view);
    g_signal_connect(layout, "button-release-event", G_CALLBACK(PaneButtonRelease), view);
    g_signal_connect(layout, "motion-notify-event", G_CALLBACK(PaneMotion), view);
    g_signal_connect(layout, "scroll-event", G_CALLBACK(PaneScroll), view);
    g_signal_connect(layout, "enter-notify-event", G_CALLBACK(PaneCrossing), view);
    g_signal_connect(layout, "leave-notify-event", G_CALLBACK(PaneCrossing), view);
    g_signal_connect(layout, "focus-in-event", G_CALLBACK(PaneFocus), view);
    g_signal_connect(layout, "focus-out-event", G_CALLBACK(PaneFocus), view);
    g_signal_connect(layout, "size-allocate", G_CALLBACK(PaneSizeAllocate), view);
    return layout;
}

// ---- Window events ----

void ButtonPress(View* button) {
    // A disabled button is not clicked, yet WinKeyPress still counts the key as taken, so Return
    // does not fall through to something else.
    if (button && GTK_IS_BUTTON(button->widget) && gtk_widget_is_sensitive(button->widget))
        gtk_button_clicked(GTK_BUTTON(button->widget));
}

// The windows' handlers of modifier-key changes (WinSetModifiersHandler).
std::unordered_map<Win*, std::function<void(uint32_t)>> gModifiersHandlers;

// The modifier mask a modifier key sets; 0 for other keys.
guint ModifierMaskOfKey(guint keyval) {
    switch (keyval) {
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
        return GDK_SHIFT_MASK;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
        return GDK_CONTROL_MASK;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R:
        return GDK_MOD1_MASK;
    case GDK_KEY_Super_L:
    case GDK_KEY_Super_R:
        return GDK_SUPER_MASK;
    default:
        return 0;
    }
}

// A modifier key's press or release: the event's state is the one before it, so the key's own mask is added or taken
// away; the window hears of the modifiers held afterwards.
void NotifyModifiers(Win* win, const GdkEventKey* event) {
    // Example: Shift goes down while Control is held. The event's state shows Control alone, Shift
    // is added, and the handler gets Command and Shift; when Shift comes up, its bit is taken out
    // again and Command is left. Keys without a mask here, such as letters, end at the lookup.
    guint mask = event->is_modifier ? ModifierMaskOfKey(event->keyval) : 0;
    auto found = mask ? gModifiersHandlers.find(win) : gModifiersHandlers.end();
    if (found == gModifiersHandlers.end()) return;
    guint state = event->type == GDK_KEY_PRESS ? (event->state | mask) : (event->state & ~mask);
    // A copy: the handler may replace or remove itself.
    std::function<void(uint32_t)> handler = found->second;
    handler(WinModifiersFromGdk(state));
}

gboolean WinKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) {
    Win* win = static_cast<Win*>(data);
    Win* modal = WinModalWindow();
    // While a modal window is up, the other windows do not hear of modifier changes; WinKeyPress
    // keeps to the same rule.
    if (!modal || modal == win) NotifyModifiers(win, event);
    return FALSE;
}

gboolean WinKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data) {
    // Keys are offered in a fixed order: default and cancel button, keyBeforeMenus, the menus, the
    // focused pane and its parents, and the window's keyDown. TRUE ends the matter; FALSE lets
    // GTK's own window handling go on, which is how a text field receives what is typed.
    Win* win = static_cast<Win*>(data);
    Win* modal = WinModalWindow();
    if (modal && modal != win) return TRUE; // a modal dialog takes every key
    NotifyModifiers(win, event);
    WinKeyEvent key = WinKeyEventFromGdk(event);
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
    bool multiline = focus && GTK_IS_TEXT_VIEW(focus);
    bool command = key.modifiers & WinModCommand;
    // 13 is Return and 3 is the keypad's Enter. In multi-line text Return has to make a new line,
    // so the default button does not get it there; with Command held the key goes on to the menus.
    if ((key.character == 13 || key.character == 3) && !command && win->defaultButton && !multiline) {
        ButtonPress(win->defaultButton);
        return TRUE;
    }
    // Escape and Command-period both stand for cancelling. In a window without a cancel button the
    // key is not used up and goes on to the handlers below.
    if ((key.character == 27 && !command) || (command && key.character == '.')) {
        if (win->cancelButton) {
            ButtonPress(win->cancelButton);
            return TRUE;
        }
    }
    // Handlers that take bare letters as shortcuts are passed over while the focus is in a text,
    // or typing into a field would set them off.
    bool typing = focus && (GTK_IS_EDITABLE(focus) || GTK_IS_TEXT_VIEW(focus));
    if (!modal && !typing && win->handlers.keyBeforeMenus && win->handlers.keyBeforeMenus(key)) return TRUE;
    // The menus' key equivalents reach them from every window but a dialog, also from a window that shows no menu
    // bar of its own (the symbol library's column), as the menus are the program's, not the window's.
    bool takesMenuKeys = win->menuBar || win->options.windowClass != WinClass::Dialog;
    if (!modal && takesMenuKeys && MenuBarHandleKeyEvent(key)) return TRUE;
    // The focused pane and its enclosing panes, then the window.
    View* view = ViewOfWidget(focus);
    if (view && view->kind == ViewKind::Pane) {
        // Walks from the focused pane up to the window's content view, until one takes the key. If
        // none does, the window's keyDown is asked, and after that GTK gets the key.
        for (View* v = view; v; v = v->parent)
            if (v->handlers.keyDown && v->handlers.keyDown(key)) return TRUE;
        if (win->handlers.keyDown && win->handlers.keyDown(key)) return TRUE;
        return FALSE;
    }
    // The focus is on another kind of widget, such as a button, or nowhere: the window's handler
    // gets the key. A text that holds the focus keeps its keys for itself.
    if (!focus || (!GTK_IS_EDITABLE(focus) && !GTK_IS_TEXT_VIEW(focus))) {
        if (win->handlers.keyDown && win->handlers.keyDown(key)) return TRUE;
    }
    return FALSE;
}

gboolean WinDelete(GtkWidget*, GdkEvent*, gpointer data) {
    Win* win = static_cast<Win*>(data);
    if (WinModalWindow() && WinModalWindow() != win) return TRUE;
    // Without a closeRequested handler the window closes. The answer to GTK is TRUE either way,
    // since its default action would destroy the widget behind the Win record's back; WinDispose
    // does that itself. After WinDispose win is deleted and must not be touched.
    bool close = win->handlers.closeRequested ? win->handlers.closeRequested() : true;
    if (close) WinDispose(win);
    return TRUE;
}

gboolean WinFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
    Win* win = static_cast<Win*>(data);
    // The list is put in order first, so an activated handler that calls WinList finds the window
    // in front already.
    WinMoveToFront(win);
    WinSetActive(win);
    return FALSE;
}

gboolean WinConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    Win* win = static_cast<Win*>(data);
    // Compares the new place with the remembered one: moved is called for a change of origin, not
    // of size. Before the window is mapped WinGetContentBounds answers with the remembered origin,
    // so no move is reported then. The event itself is not read, which lets WinMapped pass null
    // for it.
    GfxRect old = win->placedContent;
    GfxRect now = WinGetContentBounds(win);
    win->placedContent = now;
    if ((old.x != now.x || old.y != now.y) && win->handlers.moved) win->handlers.moved();
    return FALSE;
}

// The map ends the window manager's taking the window in: where the window stands now is its place.
gboolean WinMapped(GtkWidget* widget, GdkEvent*, gpointer data) {
    // The flag has to be set first: WinGetContentBounds asks for the real position only when it is
    // true.
    static_cast<Win*>(data)->mapped = true;
    return WinConfigure(widget, nullptr, data);
}

gboolean WinUnmapped(GtkWidget*, GdkEvent*, gpointer data) {
    // From here until the next map WinGetContentBounds answers from placedContent again.
    static_cast<Win*>(data)->mapped = false;
    return FALSE;
}

gboolean OverlayAreaDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    Win* win = static_cast<Win*>(data);
    // Overlays are painted in the order they were created, a later one over an earlier one. Each
    // has up to three layers: a quarter-black shadow 3 to the right and 4 down, a white wash of
    // strength alpha, and the overlay's own drawing. With alpha 0 and no shadow only the drawing
    // shows.
    for (WinOverlay* o : win->overlays) {
        if (!o->shown) continue;
        cairo_save(cr);
        if (o->shadow) {
            cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
            cairo_rectangle(cr, o->frame.x + 3, o->frame.y + 4, o->frame.w, o->frame.h);
            cairo_fill(cr);
        }
        if (o->alpha > 0) {
            cairo_set_source_rgba(cr, 1, 1, 1, o->alpha);
            cairo_rectangle(cr, o->frame.x, o->frame.y, o->frame.w, o->frame.h);
            cairo_fill(cr);
        }
        cairo_set_source_surface(cr, o->surface, o->frame.x, o->frame.y);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    return FALSE;
}

// Finds the connections by their data argument, the view pointer, so it also catches ones made
// elsewhere with it, such as the scroll bar's. The second call is for views whose container is a
// widget of its own.
void ViewDetachSignals(View* view) {
    if (view->widget) g_signal_handlers_disconnect_by_data(view->widget, view);
    if (view->container && view->container != view->widget) g_signal_handlers_disconnect_by_data(view->container, view);
}

// Deletes a view and what is below it, children first, but leaves the GTK widgets standing:
// ViewDispose and WinDispose destroy the outer widget afterwards, which takes the inner ones with
// it. The signals are cut before anything is deleted, so that destruction cannot call into a freed
// view.
void ViewDisposeTree(View* view) {
    for (View* child : std::vector<View*>(view->children))
        ViewDisposeTree(child);
    view->children.clear();
    ViewDetachSignals(view);
    if (view->onDispose) view->onDispose();
    if (view->win) {
        // The window keeps bare pointers to these two buttons; left in place, the next Return or
        // Escape would press a deleted view.
        if (view->win->defaultButton == view) view->win->defaultButton = nullptr;
        if (view->win->cancelButton == view) view->win->cancelButton = nullptr;
    }
    if (view->widget) g_object_set_data(G_OBJECT(view->widget), kViewKey, nullptr);
    delete view;
}

void WinApplyCursor(Win* win) {
    // A window has no GdkWindow until it is realized. WinCreate therefore connects this to the
    // realize signal as well, so a cursor set earlier still reaches a window shown later.
    if (GdkWindow* w = gtk_widget_get_window(win->window)) gdk_window_set_cursor(w, gCursor);
}

// Stands in for WinDispatchEvent while WinTrackMouse waits. Pointer events and modifier keys are
// recorded and kept from the views; redraws, resizes and other keys are dispatched as usual, so
// windows go on drawing during a drag. Once an event has ended the wait, later ones take the
// normal way again.
void TrackEventHandler(GdkEvent* event, gpointer) {
    if (!gTrack.active || gTrack.gotEvent) {
        WinDispatchEvent(event);
        return;
    }
    if (gTrack.draining && gTrack.stopped) {
        WinDispatchEvent(event);
        return;
    }
    switch (event->type) {
    case GDK_MOTION_NOTIFY:
        gTrack.rootX = event->motion.x_root;
        gTrack.rootY = event->motion.y_root;
        gTrack.state = event->motion.state;
        gTrack.havePosition = true;
        // While draining, the button is known to be up, so a motion must not end the wait as a
        // drag step; the search is for the release behind it.
        if (gTrack.draining) return;
        gTrack.result = (event->motion.state & GDK_BUTTON1_MASK) ? WinTrackMouseDragged : WinTrackMouseMoved;
        gTrack.gotEvent = true;
        return;
    case GDK_BUTTON_RELEASE:
        gTrack.rootX = event->button.x_root;
        gTrack.rootY = event->button.y_root;
        gTrack.state = event->button.state;
        gTrack.havePosition = true;
        gTrack.result = WinTrackMouseUp;
        gTrack.gotEvent = true;
        return;
    case GDK_BUTTON_PRESS:
        if (gTrack.draining) {
            // A new press belongs to whoever handles presses; the drag ended before it.
            gTrack.stopped = true;
            WinDispatchEvent(event);
            return;
        }
        gTrack.rootX = event->button.x_root;
        gTrack.rootY = event->button.y_root;
        gTrack.state = event->button.state;
        gTrack.havePosition = true;
        gTrack.result = WinTrackMouseDown;
        gTrack.gotEvent = true;
        return;
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
        // The plain press that comes before these has been recorded already, so they carry nothing
        // new for the drag.
        return;
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
        // No position is recorded here; havePosition stays false and WinTrackMouse asks the device
        // where the pointer is.
        if (event->key.is_modifier) {
            gTrack.state = event->key.state;
            gTrack.result = WinTrackModifiersChanged;
            gTrack.gotEvent = true;
            return;
        }
        // Escape is dropped during tracking. Dispatched, it could press the window's cancel button
        // in the middle of a drag.
        if (event->type == GDK_KEY_PRESS && event->key.keyval == GDK_KEY_Escape) return;
        WinDispatchEvent(event);
        return;
    default:
        WinDispatchEvent(event);
        return;
    }
}

// Removes its own source by the value it returns, which is why WinTrackMouse calls g_source_remove
// only if timedOut is still false.
gboolean TrackTimeout(gpointer) {
    gTrack.timedOut = true;
    return G_SOURCE_REMOVE;
}

// WinTrackMouse returns after one step, but the pointer grab has to last for the whole drag. It is
// kept here from the first step until one of the calls returns WinTrackMouseUp.
GdkSeat* gGrabbedSeat = nullptr;

} // namespace

// ---- Initialisation and conversions ----

bool WinEnsureGtk() {
    // Tried once: without a display every further attempt fails the same way, and each one leaves the display
    // manager's half-made objects behind (a program without a display that shows many alerts would keep growing).
    static const bool ok = [] {
        // The order matters: GTK installs its own event handler while it initialises, and this
        // call then replaces it with the numbering one.
        if (!gtk_init_check(nullptr, nullptr)) return false;
        gdk_event_handler_set(WinDispatchEvent, nullptr, nullptr);
        return true;
    }();
    return ok;
}

void WinDispatchEvent(GdkEvent* event, gpointer) {
    // A handler may run the main loop while it handles the event (a drag tracked to its end): the events handed over
    // meanwhile have numbers of their own, and the one it handles has its own again once they are done.
    const uint64_t outer = gDispatching;
    // If event 5 starts a drag loop, the events handled inside it become 6, 7 and so on, and after
    // each of them the number goes back to 5. The counter itself only rises, so a number is not
    // used twice.
    gDispatching = ++gDispatchedEvents;
    gtk_main_do_event(event);
    gDispatching = outer;
}

// Control is reported as Command, Alt as Option and the Super key as Control, so Control-C arrives
// as Command-C. Super is looked for under two masks because X reports it as Mod4. Other state
// bits, such as Caps Lock, are dropped.
uint32_t WinModifiersFromGdk(guint state) {
    uint32_t m = 0;
    if (state & GDK_SHIFT_MASK) m |= WinModShift;
    if (state & GDK_CONTROL_MASK) m |= WinModCommand;
    if (state & GDK_MOD1_MASK) m |= WinModOption;
    if (state & (GDK_SUPER_MASK | GDK_MOD4_MASK)) m |= WinModControl;
    return m;
}

namespace {

struct KeyCodeEntry {
    guint keyval;
    uint16_t code;
};

// Searched from the top for a lower-case key symbol. Keypad keys stand here twice, once with their
// symbol under Num Lock and once without, so that one physical key has one code: KP_7 and KP_Home
// both give 89.
const KeyCodeEntry kKeyCodes[] = {
    {GDK_KEY_a, 0},
    {GDK_KEY_s, 1},
    {GDK_KEY_d, 2},
    {GDK_KEY_f, 3},
    {GDK_KEY_h, 4},
    {GDK_KEY_g, 5},
    {GDK_KEY_z, 6},
    {GDK_KEY_x, 7},
    {GDK_KEY_c, 8},
    {GDK_KEY_v, 9},
    {GDK_KEY_b, 11},
    {GDK_KEY_q, 12},
    {GDK_KEY_w, 13},
    {GDK_KEY_e, 14},
    {GDK_KEY_r, 15},
    {GDK_KEY_y, 16},
    {GDK_KEY_t, 17},
    {GDK_KEY_1, 18},
    {GDK_KEY_2, 19},
    {GDK_KEY_3, 20},
    {GDK_KEY_4, 21},
    {GDK_KEY_6, 22},
    {GDK_KEY_5, 23},
    {GDK_KEY_equal, 24},
    {GDK_KEY_9, 25},
    {GDK_KEY_7, 26},
    {GDK_KEY_minus, 27},
    {GDK_KEY_8, 28},
    {GDK_KEY_0, 29},
    {GDK_KEY_bracketright, 30},
    {GDK_KEY_o, 31},
    {GDK_KEY_u, 32},
    {GDK_KEY_bracketleft, 33},
    {GDK_KEY_i, 34},
    {GDK_KEY_p, 35},
    {GDK_KEY_Return, 36},
    {GDK_KEY_l, 37},
    {GDK_KEY_j, 38},
    {GDK_KEY_apostrophe, 39},
    {GDK_KEY_k, 40},
    {GDK_KEY_semicolon, 41},
    {GDK_KEY_backslash, 42},
    {GDK_KEY_comma, 43},
    {GDK_KEY_slash, 44},
    {GDK_KEY_n, 45},
    {GDK_KEY_m, 46},
    {GDK_KEY_period, 47},
    {GDK_KEY_Tab, 48},
    {GDK_KEY_ISO_Left_Tab, 48},
    {GDK_KEY_space, 49},
    {GDK_KEY_grave, 50},
    {GDK_KEY_BackSpace, 51},
    {GDK_KEY_Escape, 53},
    {GDK_KEY_KP_Decimal, 65},
    {GDK_KEY_KP_Delete, 65},
    {GDK_KEY_KP_Multiply, 67},
    {GDK_KEY_KP_Add, 69},
    {GDK_KEY_Clear, 71},
    {GDK_KEY_Num_Lock, 71},
    {GDK_KEY_KP_Divide, 75},
    {GDK_KEY_KP_Enter, 76},
    {GDK_KEY_KP_Subtract, 78},
    {GDK_KEY_KP_Equal, 81},
    {GDK_KEY_KP_0, 82},
    {GDK_KEY_KP_Insert, 82},
    {GDK_KEY_KP_1, 83},
    {GDK_KEY_KP_End, 83},
    {GDK_KEY_KP_2, 84},
    {GDK_KEY_KP_Down, 84},
    {GDK_KEY_KP_3, 85},
    {GDK_KEY_KP_Next, 85},
    {GDK_KEY_KP_4, 86},
    {GDK_KEY_KP_Left, 86},
    {GDK_KEY_KP_5, 87},
    {GDK_KEY_KP_Begin, 87},
    {GDK_KEY_KP_6, 88},
    {GDK_KEY_KP_Right, 88},
    {GDK_KEY_KP_7, 89},
    {GDK_KEY_KP_Home, 89},
    {GDK_KEY_KP_8, 91},
    {GDK_KEY_KP_Up, 91},
    {GDK_KEY_KP_9, 92},
    {GDK_KEY_KP_Prior, 92},
    {GDK_KEY_F5, 96},
    {GDK_KEY_F6, 97},
    {GDK_KEY_F7, 98},
    {GDK_KEY_F3, 99},
    {GDK_KEY_F8, 100},
    {GDK_KEY_F9, 101},
    {GDK_KEY_F11, 103},
    {GDK_KEY_F10, 109},
    {GDK_KEY_F12, 111},
    {GDK_KEY_Help, 114},
    {GDK_KEY_Insert, 114},
    {GDK_KEY_Home, 115},
    {GDK_KEY_Page_Up, 116},
    {GDK_KEY_Delete, 117},
    {GDK_KEY_F4, 118},
    {GDK_KEY_End, 119},
    {GDK_KEY_F2, 120},
    {GDK_KEY_Page_Down, 121},
    {GDK_KEY_F1, 122},
    {GDK_KEY_Left, 123},
    {GDK_KEY_Right, 124},
    {GDK_KEY_Down, 125},
    {GDK_KEY_Up, 126},
};

uint16_t KeyCodeForKeyval(guint keyval) {
    // Folding to lower case lets one row serve both cases. Since 0 is the code of a real key
    // ("a"), 0xFFFF is what says that there is no entry.
    keyval = gdk_keyval_to_lower(keyval);
    for (const KeyCodeEntry& e : kKeyCodes)
        if (e.keyval == keyval) return e.code;
    return 0xFFFF;
}

// Keys that type nothing get a control character, for example 28 to 31 for left, right, up and
// down. The function keys share 16, so a handler tells them apart by keyCode. Return (13) and the
// keypad's Enter (3) stay distinct. A key with neither a row here nor a Unicode character gives 0.
uint32_t CharacterForKeyval(guint keyval) {
    switch (keyval) {
    case GDK_KEY_Return:
        return 13;
    case GDK_KEY_KP_Enter:
        return 3;
    case GDK_KEY_Escape:
        return 27;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_KP_Tab:
        return 9;
    case GDK_KEY_BackSpace:
        return 8;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
        return 127;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        return 28;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        return 29;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
        return 30;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
        return 31;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
        return 1;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
        return 4;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
        return 11;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
        return 12;
    case GDK_KEY_Help:
        return 5;
    default:
        break;
    }
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F35) return 16;
    return gdk_keyval_to_unicode(keyval);
}

} // namespace

WinKeyEvent WinKeyEventFromGdk(const GdkEventKey* event) {
    WinKeyEvent key;
    key.modifiers = WinModifiersFromGdk(event->state);
    key.character = CharacterForKeyval(event->keyval);
    key.keyCode = KeyCodeForKeyval(event->keyval);
    // Shift-1 on a US keyboard is an example: "!" has no row in the table, but the same key
    // without modifiers gives "1" and so code 18. If that fails too, the code stays 0xFFFF.
    if (key.keyCode == 0xFFFF) {
        // Another layout: the key's position through its unshifted symbol.
        GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
        guint base = 0;
        if (keymap && gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, GdkModifierType(0),
                                                          event->group, &base, nullptr, nullptr, nullptr))
            key.keyCode = KeyCodeForKeyval(base);
    }
    // The same key without Shift: "!" gets the base character "1". Num Lock's bit is kept for the
    // lookup, or a keypad digit would turn into its arrow or Home meaning. If the lookup fails,
    // the base is the character itself.
    key.baseCharacter = key.character;
    if (GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default())) {
        guint base = 0;
        if (gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode,
                                                GdkModifierType(event->state & GDK_MOD2_MASK), event->group, &base,
                                                nullptr, nullptr, nullptr))
            key.baseCharacter = CharacterForKeyval(base);
    }
    // Text is filled in for printable characters alone: those below 32 and 127 are editing keys,
    // and with Command or Control held the key is a shortcut. Option is let through, as it can be
    // part of typing. The UTF-8 form has no terminator, so its length comes from the return value.
    if (key.character >= 32 && key.character != 127 && !(key.modifiers & (WinModCommand | WinModControl))) {
        char buf[8] = {};
        int n = g_unichar_to_utf8(gunichar(key.character), buf);
        key.text.assign(buf, size_t(n));
    }
    return key;
}

// ---- Modifiers, buttons, beep ----

uint32_t WinGetModifiers() {
    // The scripted value is looked at before GTK is started, so it also works without a display.
    if (gScriptedModifiers >= 0) return uint32_t(gScriptedModifiers);
    if (!WinEnsureGtk()) return 0;
    return WinModifiersFromGdk(CurrentStateMask());
}

bool WinIsMouseButtonDown() {
    if (!WinEnsureGtk()) return false;
    return CurrentStateMask() & GDK_BUTTON1_MASK;
}

bool WinIsSecondaryButtonOnly() {
    if (!WinEnsureGtk()) return false;
    constexpr guint buttons =
        GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK | GDK_BUTTON4_MASK | GDK_BUTTON5_MASK;
    // Compared for equality and not tested as a bit, so a right button held together with another
    // one does not count.
    return (CurrentStateMask() & buttons) == GDK_BUTTON3_MASK;
}

void WinScriptModifiers(int64_t modifiers) {
    // Negative input of whatever size becomes -1 and gives the keyboard back; other input is cut
    // down to the known modifier bits.
    gScriptedModifiers = modifiers < 0 ? -1 : int64_t(uint32_t(modifiers) & WinModMask);
}

void WinBeep() {
    // Counted before the display is looked for, so WinBeepCount also counts beeps nobody could
    // hear.
    ++gBeeps;
    if (WinEnsureGtk())
        if (GdkDisplay* display = gdk_display_get_default()) gdk_display_beep(display);
}

uint32_t WinBeepCount() {
    return gBeeps;
}

// ---- Windows ----

Win* WinCreate(const WinOptions& options, const WinHandlers& handlers) {
    // Without a display there is no window: the result is null, and callers must expect that.
    if (!WinEnsureGtk()) return nullptr;
    auto* win = new Win;
    win->options = options;
    win->handlers = handlers;
    win->title = options.title;
    GtkApplication* app = AppGtkApplication();
    // An application window is tied to the running GtkApplication; without one a plain toplevel
    // does the same work here.
    win->window = app ? gtk_application_window_new(app) : gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(win->window);
    switch (options.windowClass) {
    case WinClass::Document:
        break;
    case WinClass::Floating:
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
        gtk_window_set_keep_above(window, TRUE);
        break;
    case WinClass::Dialog:
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
        break;
    }
    gtk_window_set_resizable(window, options.resizable);
    gtk_window_set_deletable(window, options.closable);
    WinApplyTitle(win);

    win->box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(win->window), win->box);
    win->overlayHost = gtk_overlay_new();
    gtk_box_pack_start(GTK_BOX(win->box), win->overlayHost, TRUE, TRUE, 0);

    // The content view has no parent. That is what marks it: ViewSetFrame and ViewDispose ignore
    // such a view, its size comes from the window through PaneSizeAllocate, and it goes when the
    // window does.
    auto* content = new View;
    content->win = win;
    content->frame = {0, 0, options.content.w, options.content.h};
    content->widget = content->container = PaneWidgetCreate(content);
    gtk_container_add(GTK_CONTAINER(win->overlayHost), content->widget);
    win->content = content;
    // A window that cannot be resized takes its natural size, which the content gives it.
    if (!options.resizable)
        gtk_widget_set_size_request(content->widget, std::max(1, Round(options.content.w)),
                                    std::max(1, Round(options.content.h)));

    // The overlay area covers the whole window but only draws, into the window the overlay places it in. That window
    // lets every press, wheel turn and motion through to the panes below; a window of the area's own would not, it
    // would take them all (the toplevel's handlers would see them and no pane's), so the area has none.
    win->overlayArea = gtk_drawing_area_new();
    gtk_widget_set_has_window(win->overlayArea, FALSE);
    gtk_overlay_add_overlay(GTK_OVERLAY(win->overlayHost), win->overlayArea);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(win->overlayHost), win->overlayArea, TRUE);
    g_signal_connect(win->overlayArea, "draw", G_CALLBACK(OverlayAreaDraw), win);

    g_signal_connect(win->window, "key-press-event", G_CALLBACK(WinKeyPress), win);
    g_signal_connect(win->window, "key-release-event", G_CALLBACK(WinKeyRelease), win);
    g_signal_connect(win->window, "delete-event", G_CALLBACK(WinDelete), win);
    g_signal_connect(win->window, "focus-in-event", G_CALLBACK(WinFocusIn), win);
    g_signal_connect(win->window, "configure-event", G_CALLBACK(WinConfigure), win);
    g_signal_connect(win->window, "map-event", G_CALLBACK(WinMapped), win);
    g_signal_connect(win->window, "unmap-event", G_CALLBACK(WinUnmapped), win);
    g_signal_connect(win->window, "realize",
                     G_CALLBACK(+[](GtkWidget*, gpointer data) { WinApplyCursor(static_cast<Win*>(data)); }), win);
    // Shows the inside of the window but not the window, which waits for WinShow or WinSelect.
    gtk_widget_show_all(win->box);
    // The menu bar shows its own widgets (hidden alternates stay hidden).
    if (options.menuBar) {
        win->menuBar = MenuBarWidgetCreate();
        if (win->menuBar) {
            gtk_box_pack_start(GTK_BOX(win->box), win->menuBar, FALSE, FALSE, 0);
            // The bar is packed after the content but belongs above it, so it is moved to the
            // first place in the box.
            gtk_box_reorder_child(GTK_BOX(win->box), win->menuBar, 0);
        }
    }
    // The caller's rectangle is that of the content, while GTK places and sizes the window with
    // its menu bar. With a bar 25 high, content at y 100 and 300 high needs a window at y 75 and
    // 325 high. WinSetContentBounds does the same sum.
    int menuHeight = 0;
    if (win->menuBar) gtk_widget_get_preferred_height(win->menuBar, nullptr, &menuHeight);
    gtk_window_set_default_size(window, std::max(1, Round(options.content.w)),
                                std::max(1, Round(options.content.h) + menuHeight));
    gtk_window_move(window, Round(options.content.x), Round(options.content.y) - menuHeight);
    // Until the window is mapped this is what WinGetContentBounds goes by.
    win->placedContent = options.content;
    // A new window is first in the list while still hidden and not active, so code that wants the
    // front window on screen has to test visible too.
    gWins.insert(gWins.begin(), win);
    return win;
}

void WinSetHandlers(Win* win, const WinHandlers& handlers) {
    if (win) win->handlers = handlers;
}

void WinSetModifiersHandler(Win* win, std::function<void(uint32_t modifiers)> handler) {
    if (!win) return;
    if (handler)
        gModifiersHandlers[win] = std::move(handler);
    else
        gModifiersHandlers.erase(win);
}

void WinDispose(Win* win) {
    if (!win || win->disposing) return;
    // Set first, because the disposed handler below may call WinDispose again; the second call
    // then returns at the top.
    win->disposing = true;
    gModifiersHandlers.erase(win);
    if (win->handlers.disposed) win->handlers.disposed();
    // The modal run is marked as stopped before the window goes, and the link is cleared, so
    // WinModalWindow does not report this window to anyone who asks during the steps below.
    if (win->modal) {
        win->modal->stopped = true;
        win->modal = nullptr;
    }
    // WinOverlayDispose takes the overlay out of win->overlays, so the loop runs over a copy.
    for (WinOverlay* o : std::vector<WinOverlay*>(win->overlays))
        WinOverlayDispose(o);
    // Cut before the window is destroyed: the unmap and focus signals that destruction sends would
    // otherwise reach handlers holding a Win that is half gone.
    g_signal_handlers_disconnect_by_data(win->window, win);
    if (win->overlayArea) g_signal_handlers_disconnect_by_data(win->overlayArea, win);
    ViewDisposeTree(win->content);
    win->content = nullptr;
    gWins.erase(std::remove(gWins.begin(), gWins.end(), win), gWins.end());
    bool wasActive = gActiveWin == win;
    if (wasActive) gActiveWin = nullptr;
    // The menu bar goes first, while it is still inside its window: a menu of it that is open closes then, and
    // closing it reaches the window the bar is in. Destroying the window first would leave the bar in a box
    // without a window by the time its menu closes.
    if (win->menuBar) {
        gtk_widget_destroy(win->menuBar);
        win->menuBar = nullptr;
    }
    gtk_widget_destroy(win->window);
    delete win;
    // The next window is activated after this one has left the list and been deleted, so the
    // handlers that run now cannot find it any more.
    if (wasActive) WinActivateNextVisible();
    WinTellShown();
}

void WinSetRefCon(Win* win, void* refCon) {
    if (win) win->refCon = refCon;
}

void* WinGetRefCon(const Win* win) {
    return win ? win->refCon : nullptr;
}

WinClass WinGetClass(const Win* win) {
    return win ? win->options.windowClass : WinClass::Document;
}

void WinSetProperty(Win* win, uint32_t creator, uint32_t tag, const void* data, size_t size) {
    if (!win) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The bytes are copied, so the caller may reuse its buffer. Null data stores an empty value
    // whatever size says; the property then exists with size 0. A second call with the same pair
    // replaces the first value.
    win->properties[{creator, tag}] = std::vector<uint8_t>(bytes, bytes + (bytes ? size : 0));
}

bool WinGetProperty(const Win* win, uint32_t creator, uint32_t tag, void* data, size_t size, size_t* actualSize) {
    if (actualSize) *actualSize = 0;
    if (!win) return false;
    auto it = win->properties.find({creator, tag});
    if (it == win->properties.end()) return false;
    // The size is reported even when the call fails for lack of room, so a caller can ask with
    // size 0, make a buffer and call again. A buffer that is too small gets nothing at all; a
    // larger one is fine, and an empty property succeeds even with null data.
    if (actualSize) *actualSize = it->second.size();
    if (size < it->second.size() || (!data && !it->second.empty())) return false;
    std::copy(it->second.begin(), it->second.end(), static_cast<uint8_t*>(data));
    return true;
}

void WinSetTitle(Win* win, const std::string& title) {
    if (!win) return;
    win->title = title;
    WinApplyTitle(win);
}

std::string WinGetTitle(const Win* win) {
    return win ? win->title : std::string();
}

void WinSetModified(Win* win, bool modified) {
    if (!win) return;
    win->modified = modified;
    WinApplyTitle(win);
}

bool WinIsModified(const Win* win) {
    return win && win->modified;
}

void WinSetProxyPath(Win* win, const std::string& path) {
    if (win) win->proxyPath = path;
}

std::string WinGetProxyPath(const Win* win) {
    return win ? win->proxyPath : std::string();
}

GfxRect WinGetContentBounds(const Win* win) {
    if (!win) return {};
    View* content = win->content;
    int x = 0, y = 0;
    // A window manager takes a newly shown window in before it maps it: it reparents the window into a frame and
    // then places the frame. Until the map the window's origin is wherever that frame happens to stand (openbox's
    // starts at the screen's corner), so until then where the window was placed is where it goes.
    if (win->visible && win->mapped && content && ViewRootOrigin(content, &x, &y)) {
        GtkAllocation a;
        gtk_widget_get_allocation(content->widget, &a);
        return {double(x), double(y), double(a.width), double(a.height)};
    }
    // The position is the remembered one, but the size comes from the content view, whose frame
    // follows each allocation and so can be newer.
    GfxRect r = win->placedContent;
    if (content) {
        r.w = content->frame.w;
        r.h = content->frame.h;
    }
    return r;
}

void WinSetContentBounds(Win* win, const GfxRect& bounds) {
    if (!win) return;
    int menuHeight = 0;
    if (win->menuBar) gtk_widget_get_preferred_height(win->menuBar, nullptr, &menuHeight);
    gtk_window_move(GTK_WINDOW(win->window), Round(bounds.x), Round(bounds.y) - menuHeight);
    gtk_window_resize(GTK_WINDOW(win->window), std::max(1, Round(bounds.w)), std::max(1, Round(bounds.h) + menuHeight));
    // Remembered before the window manager answers. When the configure event comes with just this
    // origin, WinConfigure sees no difference and does not report the program's own move.
    win->placedContent = bounds;
    // A window that cannot be resized by the user follows its content's size request, so
    // gtk_window_resize alone would not change it.
    if (!win->options.resizable && win->content)
        gtk_widget_set_size_request(win->content->widget, std::max(1, Round(bounds.w)), std::max(1, Round(bounds.h)));
    if (!gtk_widget_get_visible(win->window) && win->content) {
        // Not shown yet: the content takes the size now, as it will when shown.
        double oldW = win->content->frame.w, oldH = win->content->frame.h;
        win->content->frame.w = bounds.w;
        win->content->frame.h = bounds.h;
        // The subviews move now, while the window's own resized handlers are not called. When the
        // window is shown at this size, PaneSizeAllocate finds the frame already right and returns
        // early.
        ViewAutoresizeChildren(win->content, oldW, oldH, bounds.w, bounds.h);
    }
}

void WinSetMinMaxSize(Win* win, GfxSize minimum, GfxSize maximum) {
    if (!win) return;
    // The hints given here replace the window's earlier set as a whole. So two zero sizes lift the
    // limits, and of this function and WinSetSizeSteps the later call counts.
    GdkGeometry g = {};
    int hints = 0;
    if (minimum.width > 0 || minimum.height > 0) {
        g.min_width = Round(minimum.width);
        g.min_height = Round(minimum.height);
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (maximum.width > 0 || maximum.height > 0) {
        // One maximum hint covers both directions. If only one of them is limited, the other gets
        // a value large enough not to matter.
        g.max_width = maximum.width > 0 ? Round(maximum.width) : G_MAXSHORT;
        g.max_height = maximum.height > 0 ? Round(maximum.height) : G_MAXSHORT;
        hints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(GTK_WINDOW(win->window), win->content->widget, &g, GdkWindowHints(hints));
}

void WinSetSizeSteps(Win* win, GfxSize minimum, GfxSize base, GfxSize step) {
    if (!win) return;
    GdkGeometry g = {};
    g.min_width = Round(minimum.width);
    g.min_height = Round(minimum.height);
    g.base_width = Round(base.width);
    g.base_height = Round(base.height);
    // The window grows in steps from its base size: base 20 and step 7 allow widths of 20, 27, 34
    // and so on. A step below 1 is raised to 1, as an increment of 0 makes no sense to the window
    // manager.
    g.width_inc = std::max(1, Round(step.width));
    g.height_inc = std::max(1, Round(step.height));
    gtk_window_set_geometry_hints(GTK_WINDOW(win->window), win->content->widget, &g,
                                  GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_BASE_SIZE | GDK_HINT_RESIZE_INC));
}

namespace {

GdkMonitor* MainMonitor() {
    if (!WinEnsureGtk()) return nullptr;
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    // A display need not name a primary monitor; the first one is taken then.
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    return monitor;
}

} // namespace

GfxRect WinScreenBounds() {
    GdkMonitor* monitor = MainMonitor();
    // Without a monitor the answer is a fixed size and not an empty rectangle, so sums that place
    // windows still give something usable.
    if (!monitor) return {0, 0, 1024, 768};
    GdkRectangle r;
    gdk_monitor_get_geometry(monitor, &r);
    return {double(r.x), double(r.y), double(r.width), double(r.height)};
}

double WinScreenScaleFactor() {
    GdkMonitor* monitor = MainMonitor();
    return monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

GfxRect WinScreenAvailableBounds() {
    if (!WinEnsureGtk()) return {0, 0, 1024, 768};
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return {0, 0, 1024, 768};
    GdkRectangle r;
    // The work area leaves out the space that panels and docks keep for themselves, unlike the
    // full geometry in WinScreenBounds.
    gdk_monitor_get_workarea(monitor, &r);
    return {double(r.x), double(r.y), double(r.width), double(r.height)};
}

void WinShow(Win* win) {
    if (!win || win->visible) return;
    win->visible = true;
    gtk_widget_show(win->window);
    // Showing a window does not take the active place from another one or change the list's order;
    // WinSelect does both.
    if (!gActiveWin) WinSetActive(win);
    WinTellShown();
}

void WinHide(Win* win) {
    if (!win || !win->visible) return;
    // Cleared before the next window is looked for, or WinActivateNextVisible could choose the
    // very window being hidden.
    win->visible = false;
    gtk_widget_hide(win->window);
    if (gActiveWin == win) WinActivateNextVisible();
    WinTellShown();
}

bool WinIsVisible(const Win* win) {
    return win && win->visible;
}

bool WinShowsMenuBar(const Win* win) {
    return win && win->options.menuBar;
}

void WinSelect(Win* win) {
    if (!win) return;
    // Remembers whether the window was hidden, since visible is overwritten on the next line; the
    // observer hears of a change and not of a mere reordering.
    bool shown = !win->visible;
    win->visible = true;
    WinMoveToFront(win);
    gtk_window_present(GTK_WINDOW(win->window));
    // The order and the active window are set here without waiting for the display, so
    // WinGetActive is right as soon as this returns. The focus-in event that follows finds nothing
    // left to do.
    WinSetActive(win);
    if (shown) WinTellShown();
}

bool WinIsActive(const Win* win) {
    return win && gActiveWin == win;
}

Win* WinGetActive() {
    return gActiveWin;
}

View* WinGetContentView(const Win* win) {
    return win ? win->content : nullptr;
}

Win* ViewGetWindow(const View* view) {
    return view ? view->win : nullptr;
}

void WinSetShownObserver(std::function<void()> observer) {
    gShownObserver = std::move(observer);
}

std::vector<Win*> WinList() {
    // A copy, so the caller may dispose or select windows while it goes through the list.
    return gWins;
}

Win* WinFrontOfClass(WinClass windowClass, bool visibleOnly) {
    for (Win* w : gWins)
        if (w->options.windowClass == windowClass && (!visibleOnly || w->visible)) return w;
    return nullptr;
}

Win* WinNext(const Win* win) {
    // Gives the window just behind this one, hidden ones included; null for the last and for a
    // window that is not listed.
    auto it = std::find(gWins.begin(), gWins.end(), win);
    if (it == gWins.end() || it + 1 == gWins.end()) return nullptr;
    return *(it + 1);
}

Win* WinModalWindow() {
    // The frontmost window with a modal record wins when several have one. WinKeyPress and
    // WinDelete go by this answer.
    for (Win* w : gWins)
        if (w->modal) return w;
    return nullptr;
}

// ---- Views ----

View* ViewFromWidget(GtkWidget* widget) {
    // Climbs from the widget to the first one that carries a view, as the inner parts of a
    // compound widget often carry none.
    for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w))
        if (View* v = ViewOfWidget(w)) return v;
    return nullptr;
}

void ViewBindWidget(GtkWidget* widget, View* view) {
    // Gives a further widget, such as an inner one that takes the focus, a direct link to its
    // view. ViewOfWidget does not climb, and WinKeyPress uses it on the focus widget as it is.
    g_object_set_data(G_OBJECT(widget), kViewKey, view);
}

void WidgetSetFont(GtkWidget* widget, const std::string& family, double size, bool bold, bool italic, bool smaller,
                   bool pixels) {
    std::string css = "* {";
    if (!family.empty()) {
        // Escapes quotes and backslashes in the family name, which would otherwise end the CSS
        // string early.
        gchar* quoted = g_strescape(family.c_str(), nullptr);
        css += " font-family: \"" + std::string(quoted) + "\";";
        g_free(quoted);
    }
    if (size > 0) {
        char number[G_ASCII_DTOSTR_BUF_SIZE];
        // Writes the number with a point in each locale. The usual formatting gives "12,5" where
        // the comma is the decimal sign, and CSS does not accept that.
        g_ascii_formatd(number, sizeof number, "%.1f", size);
        css += " font-size: " + std::string(number) + (pixels ? "px;" : "pt;");
    }
    // Stands after the size, and in CSS the later declaration counts: with both given, the text is
    // a step smaller than its surroundings and the size has no effect.
    if (smaller) css += " font-size: smaller;";
    css += bold ? " font-weight: bold;" : " font-weight: normal;";
    css += italic ? " font-style: italic;" : " font-style: normal;";
    css += " }";
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    auto* old = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(widget), "orvanta-font"));
    // The provider of the last call is taken out first, or they would pile up on the widget with
    // each change of font.
    if (old) gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(old));
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The widget keeps the reference made above and drops it when it goes. Storing the new
    // provider also releases the old one, which is why the old one has to leave the style context
    // before this line.
    g_object_set_data_full(G_OBJECT(widget), "orvanta-font", provider, g_object_unref);
}

namespace {

// Ties view, widget and parent together. The parent must have a container, which ViewAdopt and
// ViewCreate check. The child is appended, so parent->children is in order of creation, and
// ViewFindByTag and ViewAutoresizeChildren go through it in that order.
void ViewPlace(View* parent, View* view, GtkWidget* widget, const GfxRect& frame) {
    view->win = parent->win;
    view->parent = parent;
    view->widget = widget;
    view->frame = frame;
    g_object_set_data(G_OBJECT(widget), kViewKey, view);
    gtk_layout_put(GTK_LAYOUT(parent->container), widget, Round(frame.x), Round(frame.y));
    gtk_widget_set_size_request(widget, std::max(0, Round(frame.w)), std::max(0, Round(frame.h)));
    gtk_widget_show(widget);
    if (view->kind == ViewKind::TextView) AllocateInLayout(widget, Round(frame.x), Round(frame.y));
    parent->children.push_back(view);
}

} // namespace

View* ViewAdopt(View* parent, GtkWidget* widget, const GfxRect& frame, ViewKind kind) {
    if (!parent || !parent->container || !widget) return nullptr;
    auto* view = new View;
    // Set before ViewPlace, which looks at the kind to decide whether a text widget needs its
    // allocation at once. The container is left unset, so an adopted view takes no subviews; when
    // null is returned the widget still belongs to the caller.
    view->kind = kind;
    ViewPlace(parent, view, widget, frame);
    return view;
}

View* ViewCreate(View* parent, const GfxRect& frame, const ViewHandlers& handlers) {
    if (!parent || !parent->container) return nullptr;
    auto* view = new View;
    view->handlers = handlers;
    GtkWidget* layout = PaneWidgetCreate(view);
    view->container = layout;
    ViewPlace(parent, view, layout, frame);
    return view;
}

void ViewSetHandlers(View* view, const ViewHandlers& handlers) {
    if (!view) return;
    view->handlers = handlers;
    // The draw handler may be a new one, so what is on the screen may no longer fit.
    ViewInvalidate(view);
}

void ViewDispose(View* view) {
    if (!view) return;
    if (!view->parent) return; // a content view goes with its window
    View* parent = view->parent;
    parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), view), parent->children.end());
    // The widget pointer is saved because ViewDisposeTree deletes the view that holds it. The
    // widget goes last, when no signal leads to the view any more.
    GtkWidget* widget = view->widget;
    ViewDisposeTree(view);
    gtk_widget_destroy(widget);
}

View* ViewGetParent(const View* view) {
    return view ? view->parent : nullptr;
}

std::vector<View*> ViewGetSubviews(const View* view) {
    return view ? view->children : std::vector<View*>();
}

void ViewSetFrame(View* view, const GfxRect& frame) {
    if (!view || !view->parent) return;
    double oldW = view->frame.w, oldH = view->frame.h;
    // The new frame is stored and applied before the subviews are resized against it. The handler
    // runs last, so it can correct what autoresizing did. A mere move calls neither.
    view->frame = frame;
    ViewApplyFrame(view);
    if (oldW != frame.w || oldH != frame.h) {
        ViewAutoresizeChildren(view, oldW, oldH, frame.w, frame.h);
        if (view->handlers.resized) view->handlers.resized(frame.w, frame.h);
    }
}

GfxRect ViewGetFrame(const View* view) {
    return view ? view->frame : GfxRect{};
}

GfxRect ViewGetBounds(const View* view) {
    return view ? GfxRect{0, 0, view->frame.w, view->frame.h} : GfxRect{};
}

void ViewSetVisible(View* view, bool visible) {
    if (view) gtk_widget_set_visible(view->widget, visible);
}

bool ViewIsVisible(const View* view) {
    return view && gtk_widget_get_visible(view->widget);
}

void ViewSetEnabled(View* view, bool enabled) {
    if (!view) return;
    view->enabled = enabled;
    gtk_widget_set_sensitive(view->widget, enabled);
}

bool ViewIsEnabled(const View* view) {
    return view && view->enabled;
}

void ViewSetAutoresizing(View* view, uint32_t mask) {
    if (view) view->autoresizing = mask;
}

void ViewSetTag(View* view, int64_t tag) {
    if (view) view->tag = tag;
}

int64_t ViewGetTag(const View* view) {
    return view ? view->tag : 0;
}

View* ViewFindByTag(View* root, int64_t tag) {
    if (!root) return nullptr;
    // A view is tested before its subviews, and the first match in depth-first order wins, so tags
    // should be unique below the root that is searched.
    if (root->tag == tag) return root;
    for (View* child : root->children)
        if (View* found = ViewFindByTag(child, tag)) return found;
    return nullptr;
}

void ViewInvalRect(View* view, const GfxRect& rect) {
    if (!view) return;
    // Rounds outwards so that partly touched pixels are drawn too: x 10.4 with width 5.2 ends at
    // 15.6 and becomes the range from 10 to 16, width 6. An empty result is dropped.
    int x = int(std::floor(rect.x)), y = int(std::floor(rect.y));
    int w = int(std::ceil(rect.x + rect.w)) - x, h = int(std::ceil(rect.y + rect.h)) - y;
    if (w <= 0 || h <= 0) return;
    if (view->container && gtk_widget_get_realized(view->container)) {
        // The pane's own window: its coordinates are the view's, also when a scroller has scrolled it.
        GdkRectangle r = {x, y, w, h};
        gdk_window_invalidate_rect(gtk_layout_get_bin_window(GTK_LAYOUT(view->container)), &r, TRUE);
        return;
    }
    gtk_widget_queue_draw_area(view->widget, x, y, w, h);
}

void ViewInvalidate(View* view) {
    if (view) gtk_widget_queue_draw(view->widget);
}

void ViewUpdateNow(View* view) {
    if (!view || !gtk_widget_get_realized(view->widget)) return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (GdkWindow* w = ViewEventWindow(view)) gdk_window_process_updates(w, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

void ViewScrollRect(View* view, const GfxRect& rect, double, double) {
    // The whole area is drawn again: the program's drawing is fast enough and it keeps no stale pixels.
    ViewInvalRect(view, rect);
}

GfxContext* ViewRenderToBitmap(View* view) {
    // The scroller's own widget would add its bars and border and show just the visible part, so
    // the document inside it is drawn.
    if (view && view->kind == ViewKind::ScrollView) view = view->document; // what the scroller shows
    if (!view) return nullptr;
    GtkAllocation a;
    gtk_widget_get_allocation(view->widget, &a);
    // GTK starts a widget off with an allocation of 1 by 1. Such a size means it has not been laid
    // out yet, and the frame is used instead.
    int w = a.width > 1 ? a.width : Round(view->frame.w), h = a.height > 1 ? a.height : Round(view->frame.h);
    GfxContext* ctx = GfxViewBitmapContextCreate(std::max(1, w), std::max(1, h));
    if (!ctx) return nullptr;
    cairo_t* cr = cairo_create(GfxContextBitmapSurface(ctx));
    gtk_widget_draw(view->widget, cr);
    cairo_destroy(cr);
    cairo_surface_flush(GfxContextBitmapSurface(ctx));
    return ctx;
}

GfxContext* WinRenderToBitmap(Win* win) {
    if (!win) return nullptr;
    // A resize queued since the toolkit's last layout pass (which runs on the frame clock, not on every turn of the
    // event loop) is laid out first: a widget still waiting for its allocation draws nothing at all.
    gtk_container_check_resize(GTK_CONTAINER(win->window));
    GtkAllocation a;
    gtk_widget_get_allocation(win->overlayHost, &a);
    GfxContext* ctx = GfxViewBitmapContextCreate(std::max(1, a.width), std::max(1, a.height));
    if (!ctx) return nullptr;
    cairo_t* cr = cairo_create(GfxContextBitmapSurface(ctx));
    // Draws the overlay host and not the window, so the picture has the content and the overlays
    // in it but not the menu bar.
    gtk_widget_draw(win->overlayHost, cr);
    cairo_destroy(cr);
    cairo_surface_flush(GfxContextBitmapSurface(ctx));
    return ctx;
}

void ViewSetAcceptsFocus(View* view, bool accepts) {
    if (!view) return;
    view->acceptsFocus = accepts;
    gtk_widget_set_can_focus(view->focusWidget ? view->focusWidget : (view->container ? view->container : view->widget),
                             accepts);
}

namespace {

GtkWidget* FocusWidgetOf(const View* view) {
    // A compound view names the inner widget that takes the keys; a pane takes them with its
    // layout.
    if (view->focusWidget) return view->focusWidget;
    return view->container ? view->container : view->widget;
}

} // namespace

bool ViewSetFocus(View* view) {
    if (!view) return false;
    GtkWidget* w = FocusWidgetOf(view);
    if (!gtk_widget_get_can_focus(w)) return false;
    gtk_widget_grab_focus(w);
    GtkWidget* top = gtk_widget_get_toplevel(w);
    // Grabbing can fail or be passed on by the widget, so the result is read back from the window.
    return GTK_IS_WINDOW(top) && gtk_window_get_focus(GTK_WINDOW(top)) == w;
}

void ViewResignFocus(View* view) {
    if (!view || !ViewHasFocus(view)) return;
    GtkWidget* top = gtk_widget_get_toplevel(FocusWidgetOf(view));
    // With no focus widget left in the window, WinKeyPress sends keys to the window's keyDown.
    if (GTK_IS_WINDOW(top)) gtk_window_set_focus(GTK_WINDOW(top), nullptr);
}

bool ViewHasFocus(const View* view) {
    if (!view) return false;
    GtkWidget* w = FocusWidgetOf(view);
    GtkWidget* top = gtk_widget_get_toplevel(w);
    // This is the focus inside the view's own window; it can be true while another window is the
    // active one.
    return GTK_IS_WINDOW(top) && gtk_window_get_focus(GTK_WINDOW(top)) == w;
}

View* WinGetFocusView(const Win* win) {
    if (!win) return nullptr;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(win->window));
    for (GtkWidget* w = focus; w; w = gtk_widget_get_parent(w))
        if (View* v = ViewOfWidget(w)) return v;
    return nullptr;
}

GfxPoint ViewConvertPoint(const View* from, GfxPoint point, const View* to) {
    // Goes up from the first view to the content by adding frame origins, then down to the second
    // by subtracting. With from at (10, 20) and to at (30, 5) in the content, point (1, 2) becomes
    // (11, 22) and then (-19, 17). A null view stands for the content's coordinates. Both views
    // must belong to one window, as their contents are taken as the same origin.
    double x = point.x, y = point.y;
    for (const View* v = from; v && v->parent; v = v->parent) {
        x += v->frame.x;
        y += v->frame.y;
    }
    for (const View* v = to; v && v->parent; v = v->parent) {
        x -= v->frame.x;
        y -= v->frame.y;
    }
    return {x, y};
}

// ---- Scroll views ----

View* ScrollViewCreate(View* parent, const GfxRect& frame, bool horizontal, const ViewHandlers& handlers) {
    if (!parent || !parent->container) return nullptr;
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    // The bars are there even when nothing needs scrolling, and overlay scrolling is turned off
    // below, so they keep a strip of their own and the visible area does not change with the
    // document's size.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), horizontal ? GTK_POLICY_ALWAYS : GTK_POLICY_NEVER,
                                   GTK_POLICY_ALWAYS);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scroller), FALSE);
    View* view = ViewAdopt(parent, scroller, frame, ViewKind::ScrollView);
    auto* doc = new View;
    doc->handlers = handlers;
    doc->win = view->win;
    doc->parent = view;
    doc->frame = {0, 0, frame.w, frame.h};
    // A GtkLayout can scroll by itself, so it goes straight into the scrolled window. The document
    // hangs below a view without a container, which keeps ViewApplyFrame from trying to move it.
    doc->widget = doc->container = PaneWidgetCreate(doc);
    gtk_container_add(GTK_CONTAINER(scroller), doc->widget);
    gtk_widget_show(doc->widget);
    view->children.push_back(doc);
    view->document = doc;
    return view;
}

View* ScrollViewGetDocument(const View* scrollView) {
    return scrollView ? scrollView->document : nullptr;
}

void ScrollViewSetDocumentSize(View* scrollView, GfxSize size) {
    if (!scrollView || !scrollView->document) return;
    View* doc = scrollView->document;
    // The frame is written directly and not through ViewSetFrame: subviews are not autoresized and
    // the resized handler is not called. The layout's size is what sets the range of the scroll
    // bars.
    doc->frame.w = size.width;
    doc->frame.h = size.height;
    gtk_layout_set_size(GTK_LAYOUT(doc->container), guint(std::max(0, Round(size.width))),
                        guint(std::max(0, Round(size.height))));
}

void ScrollViewScrollTo(View* scrollView, GfxPoint point) {
    if (!scrollView || !scrollView->document) return;
    GtkScrollable* s = GTK_SCROLLABLE(scrollView->document->container);
    for (GtkAdjustment* adj : {gtk_scrollable_get_hadjustment(s), gtk_scrollable_get_vadjustment(s)}) {
        if (!adj) continue;
        double v = adj == gtk_scrollable_get_hadjustment(s) ? point.x : point.y;
        gtk_adjustment_set_value(adj, v); // GtkAdjustment clamps to its range
    }
}

GfxRect ScrollViewGetVisibleRect(const View* scrollView) {
    if (!scrollView || !scrollView->document) return {};
    GtkScrollable* s = GTK_SCROLLABLE(scrollView->document->container);
    GtkAdjustment* h = gtk_scrollable_get_hadjustment(s);
    GtkAdjustment* v = gtk_scrollable_get_vadjustment(s);
    // The adjustments give the offset and the visible extent: value 50 with page size 200 means
    // that 50 to 250 of the document is in view.
    return {h ? gtk_adjustment_get_value(h) : 0, v ? gtk_adjustment_get_value(v) : 0,
            h ? gtk_adjustment_get_page_size(h) : scrollView->frame.w,
            v ? gtk_adjustment_get_page_size(v) : scrollView->frame.h};
}

// ---- Scroll bars ----

namespace {

// Turns what the user did to the bar into a part code for scrollAction. For steps and pages the
// value is not changed here, and the action has to set it with ScrollBarSetValue.
gboolean ScrollBarChangeValue(GtkRange* range, GtkScrollType scroll, gdouble value, gpointer data) {
    View* view = static_cast<View*>(data);
    int part = 0;
    switch (scroll) {
    case GTK_SCROLL_STEP_BACKWARD:
    case GTK_SCROLL_STEP_UP:
    case GTK_SCROLL_STEP_LEFT:
        part = ScrollPartStepBack;
        break;
    case GTK_SCROLL_STEP_FORWARD:
    case GTK_SCROLL_STEP_DOWN:
    case GTK_SCROLL_STEP_RIGHT:
        part = ScrollPartStepForward;
        break;
    case GTK_SCROLL_PAGE_BACKWARD:
    case GTK_SCROLL_PAGE_UP:
    case GTK_SCROLL_PAGE_LEFT:
        part = ScrollPartPageBack;
        break;
    case GTK_SCROLL_PAGE_FORWARD:
    case GTK_SCROLL_PAGE_DOWN:
    case GTK_SCROLL_PAGE_RIGHT:
        part = ScrollPartPageForward;
        break;
    default: {
        GtkAdjustment* adj = gtk_range_get_adjustment(range);
        // GTK's upper end includes the page, so the highest value is upper minus page size. The
        // max in the clamp covers a page longer than the range, where the limits would otherwise
        // cross. The value is set before the action runs, so the action can read the thumb's new
        // place with ScrollBarGetValue.
        double upper = gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj);
        double v = std::clamp(std::round(value), gtk_adjustment_get_lower(adj),
                              std::max(upper, gtk_adjustment_get_lower(adj)));
        view->scrollFromProgram = true;
        gtk_adjustment_set_value(adj, v);
        view->scrollFromProgram = false;
        part = ScrollPartThumb;
        break;
    }
    }
    if (view->scrollAction) view->scrollAction(part);
    return TRUE; // the program sets the value itself
}

GtkAdjustment* BarAdjustment(const View* bar) {
    // Null for a missing view or one of another kind, which turns the scroll bar functions below
    // into no-ops or zeros for it.
    return bar && bar->kind == ViewKind::ScrollBar ? gtk_range_get_adjustment(GTK_RANGE(bar->widget)) : nullptr;
}

} // namespace

View* ScrollBarCreate(View* parent, const GfxRect& frame, bool vertical, std::function<void(int part)> action) {
    if (!parent || !parent->container) return nullptr;
    // Value 0, lower end 0, upper end 40, step 1, page 8: until ScrollBarSetRange is called the
    // highest value is 40 - 8 = 32.
    GtkAdjustment* adj = gtk_adjustment_new(0, 0, 40, 1, 8, 8);
    GtkWidget* bar = gtk_scrollbar_new(vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, adj);
    View* view = ViewAdopt(parent, bar, frame, ViewKind::ScrollBar);
    if (!view) {
        gtk_widget_destroy(bar);
        return nullptr;
    }
    view->scrollAction = std::move(action);
    g_signal_connect(bar, "change-value", G_CALLBACK(ScrollBarChangeValue), view);
    return view;
}

void ScrollBarSetRange(View* bar, int32_t minimum, int32_t maximum, int32_t viewSize) {
    GtkAdjustment* adj = BarAdjustment(bar);
    if (!adj) return;
    if (maximum < minimum) maximum = minimum;
    viewSize = std::max<int32_t>(viewSize, 1);
    double value = std::clamp(gtk_adjustment_get_value(adj), double(minimum), double(maximum));
    // The caller's maximum is the highest value the bar can have, so the page is added to get
    // GTK's upper end: 0 to 100 with a view size of 20 gives 120, and ScrollBarGetMaximum takes
    // the 20 off again. The sum is made in double, so a large maximum cannot overflow. The present
    // value is kept if it still fits.
    gtk_adjustment_configure(adj, value, minimum, double(maximum) + viewSize, 1, viewSize, viewSize);
}

void ScrollBarSetValue(View* bar, int32_t value) {
    GtkAdjustment* adj = BarAdjustment(bar);
    if (!adj) return;
    double maximum = gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj);
    gtk_adjustment_set_value(adj, std::clamp(double(value), gtk_adjustment_get_lower(adj),
                                             std::max(maximum, gtk_adjustment_get_lower(adj))));
}

int32_t ScrollBarGetValue(const View* bar) {
    GtkAdjustment* adj = BarAdjustment(bar);
    return adj ? int32_t(std::lround(gtk_adjustment_get_value(adj))) : 0;
}

int32_t ScrollBarGetMaximum(const View* bar) {
    GtkAdjustment* adj = BarAdjustment(bar);
    return adj ? int32_t(std::lround(gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj))) : 0;
}

void ScrollBarPress(View* bar, int part) {
    // Runs the action as a click on that part would, without moving the thumb itself.
    if (bar && bar->kind == ViewKind::ScrollBar && bar->scrollAction) bar->scrollAction(part);
}

// ---- Mouse tracking ----

void WinScriptTracking(const std::vector<WinTrackStep>& steps) {
    // Steps are added behind those still waiting, so several calls make one longer script.
    gTrackScript.insert(gTrackScript.end(), steps.begin(), steps.end());
}

size_t WinScriptedTrackingLeft() {
    return gTrackScript.size();
}

// Gives one step of a drag per call, and the caller goes on calling until it gets WinTrackMouseUp.
// The answer comes from the script if there is one, from a release still in the queue if the
// button is up, or from the next event. Either output pointer may be null.
WinTrackResult WinTrackMouse(View* view, GfxPoint* where, double timeoutSeconds, uint32_t* modifiers) {
    if (!gTrackScript.empty()) {
        // A scripted step returns at once and needs no display. Its point is handed over as it
        // stands, so it has to be in the coordinates the caller expects.
        WinTrackStep step = gTrackScript.front();
        gTrackScript.pop_front();
        if (where) *where = step.where;
        if (modifiers) *modifiers = step.modifiers;
        // The program may read the modifiers again while it handles the step; they stay until the script ends.
        gScriptedModifiers = gTrackScript.empty() && step.result == WinTrackMouseUp ? -1 : int64_t(step.modifiers);
        return step.result;
    }
    // For steps that brought no position of their own. It leaves where untouched when there is no
    // view or no pointer.
    auto currentPoint = [&]() {
        GdkDevice* pointer = PointerDevice();
        if (!pointer || !view) return;
        int rx = 0, ry = 0;
        gdk_device_get_position(pointer, nullptr, &rx, &ry);
        if (where) *where = ViewPointFromRoot(view, rx, ry);
    };
    // The button's state is asked once per step. Asked a second time, it could have gone up in between with its
    // release still on its way: the step would take the button for up without reading that release, and the drag
    // would end where the pointer has gone since. Once the display answers that the button is up, the release has
    // reached the queue ahead of the answer.
    const bool buttonDown = view && WinEnsureGtk() && WinIsMouseButtonDown();
    if (view && WinEnsureGtk() && !buttonDown) {
        // The button went up while the program was busy: its release may still wait in the queue, and the pointer
        // may have moved on since. The drag ends where the release happened, not where the pointer is now.
        gTrack = TrackState();
        gTrack.active = true;
        gTrack.draining = true;
        gdk_event_handler_set(TrackEventHandler, nullptr, nullptr);
        // Takes in only what is waiting and does not block. The limit of 256 turns keeps a source
        // that is ready all the time from holding the call here.
        for (int i = 0; i < 256 && !gTrack.gotEvent && !gTrack.stopped && g_main_context_pending(nullptr); ++i)
            g_main_context_iteration(nullptr, FALSE);
        gdk_event_handler_set(WinDispatchEvent, nullptr, nullptr);
        bool released = gTrack.gotEvent && gTrack.result == WinTrackMouseUp;
        gTrack.active = false;
        gTrack.draining = false;
        if (released) {
            if (where) *where = ViewPointFromRoot(view, gTrack.rootX, gTrack.rootY);
            if (modifiers) *modifiers = WinModifiersFromGdk(gTrack.state);
            if (gGrabbedSeat) {
                gdk_seat_ungrab(gGrabbedSeat);
                gGrabbedSeat = nullptr;
            }
            return WinTrackMouseUp;
        }
    }
    // The button is up and no release was waiting, or there is no view or display. The drag ends
    // where the pointer is now, and a grab left from earlier steps is given back.
    if (!buttonDown) {
        currentPoint();
        if (modifiers) *modifiers = WinGetModifiers();
        if (gGrabbedSeat) {
            gdk_seat_ungrab(gGrabbedSeat);
            gGrabbedSeat = nullptr;
        }
        return WinTrackMouseUp;
    }
    // Grabs the pointer on the first step, so that motion and the release still arrive when the
    // pointer leaves the window. If the grab is refused, tracking goes on without it and the next
    // call tries again.
    if (!gGrabbedSeat) {
        GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
        GdkWindow* window = ViewEventWindow(view);
        if (seat && window &&
            gdk_seat_grab(seat, window, GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, nullptr, nullptr, nullptr, nullptr) ==
                GDK_GRAB_SUCCESS)
            gGrabbedSeat = seat;
    }
    gTrack = TrackState();
    gTrack.active = true;
    // A timeout of 0 or less waits without limit. Small positive ones are raised to 1 millisecond,
    // since 0.0004 seconds would otherwise be cut to 0.
    guint timer =
        timeoutSeconds > 0 ? g_timeout_add(guint(std::max(1.0, timeoutSeconds * 1000)), TrackTimeout, nullptr) : 0;
    gdk_event_handler_set(TrackEventHandler, nullptr, nullptr);
    while (!gTrack.gotEvent && !gTrack.timedOut)
        g_main_context_iteration(nullptr, TRUE);
    gdk_event_handler_set(WinDispatchEvent, nullptr, nullptr);
    // A timer that fired has removed itself, and its id is no longer valid.
    if (timer && !gTrack.timedOut) g_source_remove(timer);
    gTrack.active = false;
    // An event counts even if the timer ran out in the same turn of the loop.
    WinTrackResult result = gTrack.gotEvent ? gTrack.result : WinTrackTimedOut;
    if (gTrack.havePosition) {
        if (where) *where = ViewPointFromRoot(view, gTrack.rootX, gTrack.rootY);
    } else {
        currentPoint();
    }
    if (modifiers) *modifiers = gTrack.gotEvent ? WinModifiersFromGdk(gTrack.state) : WinGetModifiers();
    if (result == WinTrackMouseUp && gGrabbedSeat) {
        gdk_seat_ungrab(gGrabbedSeat);
        gGrabbedSeat = nullptr;
    }
    return result;
}

bool ViewSendMouseDown(View* view, const WinMouseEvent& event) {
    // Offers a made-up press to the view and then to its parents, in the order a real one would
    // take, with contextMenu before mouseDown. The point is converted from the first view anew for
    // each parent. The click count is the caller's, and the keyboard focus does not move.
    for (View* v = view; v; v = v->parent) {
        WinMouseEvent e = event;
        e.where = ViewConvertPoint(view, event.where, v);
        if (e.secondary && v->handlers.contextMenu && v->handlers.contextMenu(e)) return true;
        if (v->handlers.mouseDown && v->handlers.mouseDown(e)) return true;
    }
    return false;
}

bool ViewSendWheel(View* view, const WinWheelEvent& event) {
    // The same walk for the wheel: the first handler that returns true ends it.
    for (View* v = view; v; v = v->parent) {
        WinWheelEvent e = event;
        e.where = ViewConvertPoint(view, event.where, v);
        if (v->handlers.wheel && v->handlers.wheel(e)) return true;
    }
    return false;
}

// ---- Cursors ----

struct WinCursor {
    // One reference, taken over when the cursor is created and given back in WinCursorRelease.
    GdkCursor* cursor = nullptr;
};

WinCursor* WinCursorCreate(WinCursorKind kind) {
    if (!WinEnsureGtk()) return nullptr;
    const char* name = "default";
    switch (kind) {
    case WinCursorKind::Arrow:
        name = "default";
        break;
    case WinCursorKind::Cross:
        name = "crosshair";
        break;
    case WinCursorKind::Hand:
        name = "pointer";
        break;
    case WinCursorKind::ClosedHand:
        name = "grabbing";
        break;
    case WinCursorKind::IBeam:
        name = "text";
        break;
    case WinCursorKind::Wait:
        name = "wait";
        break;
    case WinCursorKind::Copy:
        name = "copy";
        break;
    case WinCursorKind::NotAllowed:
        name = "not-allowed";
        break;
    case WinCursorKind::ContextMenu:
        name = "context-menu";
        break;
    case WinCursorKind::OpenHand:
        name = "grab";
        break;
    case WinCursorKind::ResizeLeftRight:
        name = "col-resize";
        break;
    case WinCursorKind::ResizeUpDown:
        name = "row-resize";
        break;
    }
    // The names are those of CSS cursors and are looked up in the user's cursor theme. A theme may
    // lack some of them, so the plain arrow is the fallback.
    GdkCursor* c = gdk_cursor_new_from_name(gdk_display_get_default(), name);
    if (!c) c = gdk_cursor_new_for_display(gdk_display_get_default(), GDK_LEFT_PTR);
    return new WinCursor{c};
}

WinCursor* WinCursorCreateFromImage(const GfxImage* image, int hotX, int hotY) {
    if (!image || !image->surface || !WinEnsureGtk()) return nullptr;
    GdkCursor* c = gdk_cursor_new_from_surface(gdk_display_get_default(), image->surface, hotX, hotY);
    return c ? new WinCursor{c} : nullptr;
}

void WinCursorRelease(WinCursor* cursor) {
    if (!cursor) return;
    if (cursor->cursor) g_object_unref(cursor->cursor);
    delete cursor;
}

void WinSetCursor(WinCursor* cursor) {
    GdkCursor* c = cursor ? cursor->cursor : nullptr;
    // The new cursor is referenced before the old one is released: if both are the same object,
    // the other order could free it. Having a reference of its own here, the caller may release
    // its WinCursor straight away. Null brings back the default arrow.
    if (c) g_object_ref(c);
    if (gCursor) g_object_unref(gCursor);
    gCursor = c;
    for (Win* w : gWins)
        WinApplyCursor(w);
}

// ---- Overlays ----

WinOverlay* WinOverlayCreate(Win* win, const GfxRect& frame, double alpha, bool shadow) {
    if (!win) return nullptr;
    // The drawing surface gets its size here and keeps it; WinOverlayMoveTo changes the position
    // alone. The rounded size is stored in the frame, so the shadow and the white wash match the
    // surface exactly.
    int w = std::max(1, Round(frame.w)), h = std::max(1, Round(frame.h));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo answers a failure, such as a size beyond its limits, with an error surface and not
    // with null, so the status is what has to be checked.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto* o = new WinOverlay;
    o->win = win;
    o->frame = {frame.x, frame.y, double(w), double(h)};
    o->alpha = std::clamp(alpha, 0.0, 1.0);
    o->shadow = shadow;
    o->surface = surface;
    win->overlays.push_back(o);
    return o;
}

void WinOverlayMoveTo(WinOverlay* overlay, GfxPoint topLeft) {
    if (!overlay) return;
    overlay->frame.x = topLeft.x;
    overlay->frame.y = topLeft.y;
    if (overlay->shown) gtk_widget_queue_draw(overlay->win->overlayArea);
}

GfxRect WinOverlayGetFrame(const WinOverlay* overlay) {
    return overlay ? overlay->frame : GfxRect{};
}

void WinOverlayShow(WinOverlay* overlay, bool show) {
    if (!overlay) return;
    overlay->shown = show;
    gtk_widget_queue_draw(overlay->win->overlayArea);
}

bool WinOverlayIsShown(const WinOverlay* overlay) {
    return overlay && overlay->shown;
}

GfxContext* WinOverlayBeginDraw(WinOverlay* overlay) {
    if (!overlay) return nullptr;
    overlay->shown = true;
    cairo_t* cr = cairo_create(overlay->surface);
    GfxCairoOptions options;
    options.flipped = true;
    GfxContext* ctx = GfxContextCreateForCairo(cr, options);
    // Drops this function's reference while ctx goes on drawing, so the context has to hold one of
    // its own. PaneDraw and this function differ there: in PaneDraw the toolkit owns cr.
    cairo_destroy(cr);
    return ctx;
}

// Closes what WinOverlayBeginDraw opened: the context is flushed and released first, so its
// drawing is in the surface before the overlay area is told to repaint. A null context or overlay
// is passed over.
void WinOverlayEndDraw(WinOverlay* overlay, GfxContext* ctx) {
    if (ctx) {
        GfxContextFlush(ctx);
        GfxContextRelease(ctx);
    }
    if (overlay) {
        cairo_surface_flush(overlay->surface);
        cairo_surface_mark_dirty(overlay->surface);
        gtk_widget_queue_draw(overlay->win->overlayArea);
    }
}

void WinOverlayClearRect(WinOverlay* overlay, const GfxRect& rect) {
    if (!overlay) return;
    cairo_t* cr = cairo_create(overlay->surface);
    // The clear operator makes the pixels transparent again, where painting a colour would cover
    // the window below. The rectangle is in the overlay's own coordinates, from its top left
    // corner.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, rect.x, rect.y, rect.w, rect.h);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(overlay->surface);
    gtk_widget_queue_draw(overlay->win->overlayArea);
}

void WinOverlayDispose(WinOverlay* overlay) {
    if (!overlay) return;
    Win* win = overlay->win;
    win->overlays.erase(std::remove(win->overlays.begin(), win->overlays.end(), overlay), win->overlays.end());
    // While the window is being disposed its overlay area is about to go as well, so no repaint is
    // asked for.
    if (!win->disposing) gtk_widget_queue_draw(win->overlayArea);
    cairo_surface_destroy(overlay->surface);
    delete overlay;
}

// ---- Main loop helpers ----

void WinProcessEvents() {
    if (!WinEnsureGtk()) return;
    // Handles what is waiting without blocking. The limit of 10000 turns makes the call end even
    // if handlers keep producing new work.
    for (int i = 0; i < 10000 && g_main_context_pending(nullptr); ++i)
        g_main_context_iteration(nullptr, FALSE);
}

bool WinRunUntil(const std::function<bool()>& done, double timeoutSeconds) {
    // Asked before GTK is started, so a condition that already holds needs no display. Without a
    // display there is no loop to run, and the condition's present state is the answer.
    if (done()) return true;
    if (!WinEnsureGtk()) return done();
    bool expired = false;
    // The timer has a second use: it wakes the blocking loop below, which might otherwise sleep
    // past the limit when no event comes.
    guint timer = g_timeout_add(
        guint(std::max(1.0, timeoutSeconds * 1000)),
        +[](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &expired);
    while (!done() && !expired)
        g_main_context_iteration(nullptr, TRUE);
    // The timer holds the address of a local variable, so it must not outlive this call. If it has
    // fired, it has removed itself.
    if (!expired) g_source_remove(timer);
    // Asked once more, so a condition that came true just as the time ran out still counts.
    return done();
}
