// Windows, views and events: the program's windows with reference constants and properties, its own front-to-back
// window list, user panes drawn by callbacks into flipped contexts, scroll bars, mouse tracking, modifier keys,
// cursors, the system beep and the overlay layer drawn over a window's views.
#pragma once

#include "platform/gfx.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Win;
struct View;
struct WinCursor;
struct WinOverlay;

// ---- Modifier keys ----
// The program's four modifier keys as flag bits: Command is Ctrl, Option is Alt, Control is Super.
constexpr uint32_t WinModShift = 0x20000;
constexpr uint32_t WinModControl = 0x40000;
constexpr uint32_t WinModOption = 0x80000;
constexpr uint32_t WinModCommand = 0x100000;
constexpr uint32_t WinModMask = WinModShift | WinModControl | WinModOption | WinModCommand;

// The modifier keys held now (not only in events).
uint32_t WinGetModifiers();
// True while the primary mouse button is held.
bool WinIsMouseButtonDown();
// True while the secondary (right) mouse button alone is held.
bool WinIsSecondaryButtonOnly();

// ---- Events ----
struct WinMouseEvent {
    GfxPoint where;         // in the view's coordinates (origin top-left, y down)
    uint32_t modifiers = 0; // a secondary click carries WinModControl
    int clickCount = 1;     // 2 for a double click
    bool secondary = false; // the right button
    uint32_t timestamp = 0; // milliseconds
};

// Characters follow the program's conventions: Return 13, Enter 3, Escape 27, Tab 9, Backspace 8, forward delete
// 127, arrows 28 left, 29 right, 30 up, 31 down, Home 1, End 4, Page Up 11, Page Down 12, function keys 16; other
// keys their Unicode character without modifiers.
struct WinKeyEvent {
    uint32_t character = 0;
    uint32_t baseCharacter = 0; // the key's character without Shift (key equivalents such as Command-Shift-"-")
    std::string text;           // the text the key types (UTF-8), empty for keys that type none
    uint16_t keyCode = 0xFFFF;  // the key's position code in the program's numbering (see WinKeyCodeFor...)
    uint32_t modifiers = 0;
    bool repeat = false;
};

struct WinWheelEvent {
    GfxPoint where;
    double dx = 0, dy = 0; // lines; positive dy scrolls towards the end (down)
    uint32_t modifiers = 0;
};

// Key position codes of the common keys (US layout positions).
enum WinKeyCode : uint16_t {
    WinKeyA = 0,
    WinKeyS = 1,
    WinKeyD = 2,
    WinKeyF = 3,
    WinKeyH = 4,
    WinKeyG = 5,
    WinKeyZ = 6,
    WinKeyX = 7,
    WinKeyC = 8,
    WinKeyV = 9,
    WinKeyB = 11,
    WinKeyQ = 12,
    WinKeyW = 13,
    WinKeyE = 14,
    WinKeyR = 15,
    WinKeyY = 16,
    WinKeyT = 17,
    WinKey1 = 18,
    WinKey2 = 19,
    WinKey3 = 20,
    WinKey4 = 21,
    WinKey6 = 22,
    WinKey5 = 23,
    WinKeyEqual = 24,
    WinKey9 = 25,
    WinKey7 = 26,
    WinKeyMinus = 27,
    WinKey8 = 28,
    WinKey0 = 29,
    WinKeyRightBracket = 30,
    WinKeyO = 31,
    WinKeyU = 32,
    WinKeyLeftBracket = 33,
    WinKeyI = 34,
    WinKeyP = 35,
    WinKeyReturn = 36,
    WinKeyL = 37,
    WinKeyJ = 38,
    WinKeyQuote = 39,
    WinKeyK = 40,
    WinKeySemicolon = 41,
    WinKeyBackslash = 42,
    WinKeyComma = 43,
    WinKeySlash = 44,
    WinKeyN = 45,
    WinKeyM = 46,
    WinKeyPeriod = 47,
    WinKeyTab = 48,
    WinKeySpace = 49,
    WinKeyGrave = 50,
    WinKeyBackspace = 51,
    WinKeyEscape = 53,
    WinKeyPadDecimal = 65,
    WinKeyPadMultiply = 67,
    WinKeyPadPlus = 69,
    WinKeyPadClear = 71,
    WinKeyPadDivide = 75,
    WinKeyPadEnter = 76,
    WinKeyPadMinus = 78,
    WinKeyPadEquals = 81,
    WinKeyPad0 = 82,
    WinKeyPad1 = 83,
    WinKeyPad2 = 84,
    WinKeyPad3 = 85,
    WinKeyPad4 = 86,
    WinKeyPad5 = 87,
    WinKeyPad6 = 88,
    WinKeyPad7 = 89,
    WinKeyPad8 = 91,
    WinKeyPad9 = 92,
    WinKeyF5 = 96,
    WinKeyF6 = 97,
    WinKeyF7 = 98,
    WinKeyF3 = 99,
    WinKeyF8 = 100,
    WinKeyF9 = 101,
    WinKeyF11 = 103,
    WinKeyF10 = 109,
    WinKeyF12 = 111,
    WinKeyHelp = 114,
    WinKeyHome = 115,
    WinKeyPageUp = 116,
    WinKeyForwardDelete = 117,
    WinKeyF4 = 118,
    WinKeyEnd = 119,
    WinKeyF2 = 120,
    WinKeyPageDown = 121,
    WinKeyF1 = 122,
    WinKeyLeft = 123,
    WinKeyRight = 124,
    WinKeyDown = 125,
    WinKeyUp = 126,
};

// A view's handlers. Mouse and key handlers answer whether they took the event; an event not taken goes on to the
// enclosing view, and a key at last to the window's handler.
struct ViewHandlers {
    std::function<void(GfxContext* ctx, const GfxRect& dirty)> draw; // flipped context, clipped to the dirty area
    std::function<bool(const WinMouseEvent&)> mouseDown;
    std::function<bool(const WinMouseEvent&)> mouseUp;
    std::function<bool(const WinMouseEvent&)> mouseMoved;   // no button held
    std::function<bool(const WinMouseEvent&)> mouseDragged; // button held (outside WinTrackMouse)
    std::function<void()> mouseEntered;
    std::function<void()> mouseExited;
    std::function<bool(const WinKeyEvent&)> keyDown;
    std::function<bool(const WinWheelEvent&)> wheel;
    // A secondary click; when not taken it arrives as a mouse down with WinModControl.
    std::function<bool(const WinMouseEvent&)> contextMenu;
    std::function<void(bool focused)> focusChanged;
    std::function<void(double width, double height)> resized;
};

// ---- Windows ----
enum class WinClass { Document, Floating, Dialog };

struct WinOptions {
    GfxRect content{100, 100, 400, 300}; // content area in screen coordinates (origin top-left)
    std::string title;
    WinClass windowClass = WinClass::Document;
    bool resizable = true;
    bool closable = true;
    bool menuBar = true; // shows the program's menu bar (menu.h) above the content
};

struct WinHandlers {
    std::function<void(bool active)> activated;
    // The close box or the window manager asks to close. True (or no handler): the layer disposes of the window.
    std::function<bool()> closeRequested;
    std::function<void()> disposed;                                 // the window is going away (its views still exist)
    std::function<void(double width, double height)> resized;       // content size changed
    std::function<void(GfxSize before, GfxSize after)> resizedFrom; // the same, with the size it had before
    std::function<void()> moved;
    std::function<bool(const WinKeyEvent&)> keyDown; // keys that no view and no menu took
    // Keys the window looks at before the menu bar's key equivalents, while no text field has the focus: true when
    // it took the key, which then reaches no menu; the rest go on as usual.
    std::function<bool(const WinKeyEvent&)> keyBeforeMenus;
};

// Makes a window, hidden, in front of the program's window list. Null when no display is available.
Win* WinCreate(const WinOptions& options, const WinHandlers& handlers = {});
void WinSetHandlers(Win* win, const WinHandlers& handlers);
// Destroys the window, its views and overlays; the reference constant is the owner's business.
void WinDispose(Win* win);

void WinSetRefCon(Win* win, void* refCon);
void* WinGetRefCon(const Win* win);
WinClass WinGetClass(const Win* win);

// Named properties: bytes stored under a creator code and a tag.
void WinSetProperty(Win* win, uint32_t creator, uint32_t tag, const void* data, size_t size);
// False when the window has no such property or the buffer is smaller than the property.
bool WinGetProperty(const Win* win, uint32_t creator, uint32_t tag, void* data, size_t size, size_t* actualSize);

void WinSetTitle(Win* win, const std::string& title);
std::string WinGetTitle(const Win* win);
// The document-modified mark; shown as a leading "*" in the title bar (WinGetTitle is unaffected).
void WinSetModified(Win* win, bool modified);
bool WinIsModified(const Win* win);
// The file the window shows (empty: none).
void WinSetProxyPath(Win* win, const std::string& path);
std::string WinGetProxyPath(const Win* win);

// Content area in screen coordinates. A window the window manager has not placed yet reports the asked place.
GfxRect WinGetContentBounds(const Win* win);
void WinSetContentBounds(Win* win, const GfxRect& bounds);
void WinSetMinMaxSize(Win* win, GfxSize minimum, GfxSize maximum); // 0 sizes: no limit
// Sizes in whole steps: the content is the base size plus a whole number of steps, and at least the minimum.
void WinSetSizeSteps(Win* win, GfxSize minimum, GfxSize base, GfxSize step);
// Screen area available for windows, the whole main screen, and its scale of pixels to units (2 on a screen
// drawn at double resolution).
GfxRect WinScreenAvailableBounds();
GfxRect WinScreenBounds();
double WinScreenScaleFactor();

void WinShow(Win* win);
void WinHide(Win* win);
bool WinIsVisible(const Win* win);
// Whether the window was made to show the program's menu bar above its content (WinOptions::menuBar).
bool WinShowsMenuBar(const Win* win);
// Shows the window, brings it to the front of the window list and activates it.
void WinSelect(Win* win);
bool WinIsActive(const Win* win);
// The active window (the one keys go to), null when none.
Win* WinGetActive();
// The window whose content view holds the view; the content view of a window.
View* WinGetContentView(const Win* win);
Win* ViewGetWindow(const View* view);

// The window list, front to back, hidden windows included.
std::vector<Win*> WinList();
// Called after a window was shown, hidden or disposed of, so that the program can keep a window on screen; none by
// default.
void WinSetShownObserver(std::function<void()> observer);
// The frontmost window of the class (visible ones only when asked); null when none.
Win* WinFrontOfClass(WinClass windowClass, bool visibleOnly);
// The window behind the given one in the list, whatever its class or visibility; null at the end.
Win* WinNext(const Win* win);

// ---- Views ----
// A user pane placed at `frame` in the parent's coordinates; drawing and events go to the handlers.
View* ViewCreate(View* parent, const GfxRect& frame, const ViewHandlers& handlers = {});
void ViewSetHandlers(View* view, const ViewHandlers& handlers);
void ViewDispose(View* view); // with its subviews
View* ViewGetParent(const View* view);
std::vector<View*> ViewGetSubviews(const View* view);

void ViewSetFrame(View* view, const GfxRect& frame);
GfxRect ViewGetFrame(const View* view);  // in the parent's coordinates
GfxRect ViewGetBounds(const View* view); // (0, 0, width, height)
void ViewSetVisible(View* view, bool visible);
bool ViewIsVisible(const View* view);
void ViewSetEnabled(View* view, bool enabled);
bool ViewIsEnabled(const View* view);
// Cocoa-style autoresizing against the parent: 1 flexible left margin, 2 flexible width, 4 flexible right margin,
// 8 flexible top margin, 16 flexible height, 32 flexible bottom margin.
void ViewSetAutoresizing(View* view, uint32_t mask);
void ViewSetTag(View* view, int64_t tag);
int64_t ViewGetTag(const View* view);
// The view with the tag, searching from the view downwards (the view itself first); null when none.
View* ViewFindByTag(View* root, int64_t tag);

void ViewInvalRect(View* view, const GfxRect& rect);
void ViewInvalidate(View* view);
// Draws what is marked for redraw now instead of at the next turn of the main loop.
void ViewUpdateNow(View* view);
// Moves what is drawn in rect by (dx, dy) and marks the uncovered parts (the whole rect) for redraw.
void ViewScrollRect(View* view, const GfxRect& rect, double dx, double dy);
// Renders the view (and its subviews) into a new bitmap context of its size, as it draws on screen.
GfxContext* ViewRenderToBitmap(View* view);
// The same for the window's content area with the overlays drawn over the views.
GfxContext* WinRenderToBitmap(Win* win);

void ViewSetAcceptsFocus(View* view, bool accepts);
bool ViewSetFocus(View* view);    // false when the view cannot take the focus
void ViewResignFocus(View* view); // the window keeps no focused view when this one had it
bool ViewHasFocus(const View* view);
View* WinGetFocusView(const Win* win);

GfxPoint ViewConvertPoint(const View* from, GfxPoint point, const View* to); // null `to`: window content coords

// ---- Scroll views ----
// A bordered scroller with a vertical (and, when asked, horizontal) scroll bar around a document pane; drawing and
// events of the document go to `handlers` in document coordinates. ScrollViewGetDocument gives the pane.
View* ScrollViewCreate(View* parent, const GfxRect& frame, bool horizontal, const ViewHandlers& handlers = {});
View* ScrollViewGetDocument(const View* scrollView);
void ScrollViewSetDocumentSize(View* scrollView, GfxSize size);
// Scrolls so that the document point is at the top-left of the visible area (clamped).
void ScrollViewScrollTo(View* scrollView, GfxPoint point);
// The visible part of the document, in document coordinates.
GfxRect ScrollViewGetVisibleRect(const View* scrollView);

// ---- Scroll bars ----
// Parts handed to the action: 20 step back, 21 step forward, 22 page back, 23 page forward, 129 the thumb was
// dragged (the value is already set). For the four step parts the program changes the value itself.
enum : int {
    ScrollPartStepBack = 20,
    ScrollPartStepForward = 21,
    ScrollPartPageBack = 22,
    ScrollPartPageForward = 23,
    ScrollPartThumb = 129
};
View* ScrollBarCreate(View* parent, const GfxRect& frame, bool vertical, std::function<void(int part)> action);
void ScrollBarSetRange(View* bar, int32_t minimum, int32_t maximum, int32_t viewSize);
void ScrollBarSetValue(View* bar, int32_t value); // clamped to the range
int32_t ScrollBarGetValue(const View* bar);
int32_t ScrollBarGetMaximum(const View* bar);
// As if the user pressed that part (the action is called).
void ScrollBarPress(View* bar, int part);

// ---- Mouse tracking ----
enum WinTrackResult : int {
    WinTrackMouseDown = 1,
    WinTrackMouseUp = 2,
    WinTrackMouseDragged = 5,
    WinTrackModifiersChanged = 6,
    WinTrackTimedOut = 8,
    WinTrackMouseMoved = 9,
};
// Waits for the next mouse event (or the time-out, when above 0) with the pointer grabbed, running the main loop
// meanwhile; the location is in the view's coordinates. Without a button held it answers WinTrackMouseUp at once.
WinTrackResult WinTrackMouse(View* view, GfxPoint* where, double timeoutSeconds, uint32_t* modifiers = nullptr);

// Scripted tracking for unattended runs: while steps are queued, WinTrackMouse answers them in order without
// waiting, and WinGetModifiers reports the step's modifiers.
struct WinTrackStep {
    WinTrackResult result = WinTrackMouseDragged;
    GfxPoint where;
    uint32_t modifiers = 0;
};
void WinScriptTracking(const std::vector<WinTrackStep>& steps);
size_t WinScriptedTrackingLeft();
// Modifiers WinGetModifiers reports while set (tests); -1 returns to the real keyboard.
void WinScriptModifiers(int64_t modifiers);

// Delivers a mouse event to the view's handlers as the user's click would (tests and programmatic clicks).
bool ViewSendMouseDown(View* view, const WinMouseEvent& event);
// Delivers a wheel event (point in the view's coordinates) to the view and then its enclosing views, as the wheel
// over the view would.
bool ViewSendWheel(View* view, const WinWheelEvent& event);

// ---- Cursors ----
enum class WinCursorKind {
    Arrow,
    Cross,
    Hand,
    ClosedHand,
    IBeam,
    Wait,
    Copy,
    NotAllowed,
    ContextMenu,     // the arrow with a menu
    OpenHand,        // an open hand, ready to grab
    ResizeLeftRight, // a column edge being moved
    ResizeUpDown,    // a row edge being moved
};
WinCursor* WinCursorCreate(WinCursorKind kind);
// A cursor from an image with its hot spot in pixels from the top-left. Null for no image.
WinCursor* WinCursorCreateFromImage(const GfxImage* image, int hotX, int hotY);
void WinCursorRelease(WinCursor* cursor);
// The cursor shown over all of the program's windows until another is set (null: the arrow).
void WinSetCursor(WinCursor* cursor);

void WinBeep();
// How many times WinBeep sounded since the program started (for checks in tests).
uint32_t WinBeepCount();

// ---- Overlays: drawn over a window's views, never taking clicks ----
// An overlay at `frame` in the window's content coordinates, filled with white at `alpha` (0: clear), with a
// shadow when asked. Hidden until something is drawn into it or it is shown.
WinOverlay* WinOverlayCreate(Win* win, const GfxRect& frame, double alpha, bool shadow);
void WinOverlayMoveTo(WinOverlay* overlay, GfxPoint topLeft);
GfxRect WinOverlayGetFrame(const WinOverlay* overlay);
void WinOverlayShow(WinOverlay* overlay, bool show);
bool WinOverlayIsShown(const WinOverlay* overlay);
// A flipped context (origin at the overlay's top-left) drawing into the overlay; shows it. End with
// WinOverlayEndDraw, which shows what was drawn.
GfxContext* WinOverlayBeginDraw(WinOverlay* overlay);
void WinOverlayEndDraw(WinOverlay* overlay, GfxContext* ctx);
void WinOverlayClearRect(WinOverlay* overlay, const GfxRect& rect); // back to transparent
void WinOverlayDispose(WinOverlay* overlay);

// ---- Main loop helpers ----
// Runs pending events and redraws without blocking.
void WinProcessEvents();
// Runs the main loop until `done` answers true or `timeoutSeconds` passed; returns `done()`.
bool WinRunUntil(const std::function<bool()>& done, double timeoutSeconds);
