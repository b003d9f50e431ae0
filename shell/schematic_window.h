// The schematic window and the symbol-editor windows: one record type, one creation path and one set of event
// handlers. The window is one content view divided into parts (toolbar, style bar, info bar, find bar, tool column,
// zoom box, thumbnails, layer list, rulers) around the page view that shows a drawing record.
#pragma once

#include <cstdint>
#include <string>

#include "core/geometry_types.h"
#include "core/graphic_window.h"
#include "core/short_string.h"
#include "core/status.h"
#include "core/system_helpers.h"
#include "platform/gfx.h"

struct GraphicRecord;
struct ItemBar;
struct Win;
struct WinMouseEvent;

// What an event handler answers for an event it does not take.
constexpr OSStatusCode kWindowEventNotHandled = -9874;

// The platform's modifier flags of an event in the classic bits (kKeyCommand, kKeyShift, kKeyOption, kKeyControl)
// that the window's key and click routing works with.
uint32_t WindowModifiersFromPlatform(uint32_t platformModifiers);

// ---- What the rest of the shell does for the window ----
// What the page editing does for the window's keys; null: no Clear (the key is still taken). The page keys (Home,
// End, Page Up, Page Down, '/', Command-'+' and Command-'-') always go to the page actions.
struct SchematicPartHandlers {
    // The Edit menu's Clear for the window (Backspace and Delete with no field and no text editor open).
    void (*editClear)(Win* window) = nullptr;
};
// Installs the handlers; the previous set is returned so that a caller (a test) can put it back.
SchematicPartHandlers SchematicPartHandlersInstall(const SchematicPartHandlers& handlers);
const SchematicPartHandlers& SchematicPartHandlersGet();
// Start-up: the project opens, shows, binds and disposes its window through the functions here, the bars' close boxes
// toggle the window's bars, the layer list and thumbnails re-lay the window.
void SchematicWindowInstall();

// ---- Record, creation and disposal ----
// A zero-filled record with the defaults of its kind (2 symbol editor, 3 schematic); none when memory runs out.
GraphicWindowRecord* GraphicWindowRecordCreate(uint32_t kindWord, uint32_t option);
// Releases page view, scroll bars and bar field, thumbnails and layer list, the five bars and the overlay, detaches
// the drawing record (a page loses its shown flag and is released when unused) and frees the record.
void GraphicWindowRecordDispose(GraphicWindowRecord* w);
// Makes the window's record, builds its bars and overlay. False when the record cannot be made.
bool GraphicWindowAttachRecord(Win* window, uint32_t kindWord, uint32_t option);
// A hidden document window with its record, page view and handlers; none on failure.
Win* GraphicWindowCreate(float x, float y, float w, float h, uint32_t tag, uint32_t kindWord, uint32_t option);
// The schematic window's rectangle: the available screen less 6 at the sides and the library window's width.
GfxRect SchematicWindowGetBounds();
// The project's schematic window, hidden, titled after the package; none when it cannot be made.
Win* SchematicWindowOpen(const std::string& packageUrl);
// "Schematic of “name”" after the package's last path component.
void SchematicWindowSetTitle(Win* window, const std::string& packageUrl);
// A symbol-editor window's rectangle on the available screen: at most 704 wide, centred, at most 778 high.
GfxRect SymbolWindowGetBounds();
// Makes, binds, titles, shows and lists a symbol-editor window for the canvas; none when it cannot be made.
Win* SymbolWindowOpen(GraphicRecord* canvas, const ShortString& title);
// The window of a new symbol (SymbolWindowOpen).
Win* SymbolWindowCreate(GraphicRecord* canvas, const ShortString& title);
// Shows the window and redraws its content.
void GraphicWindowShow(Win* window);
// Disposes the window's record (when it has one) and the window.
void GraphicWindowDispose(Win* window);
// Shows the drawing record in the window (none: the bare desk): links both ways, applies the window's zoom,
// updates the scroll bars and the selection. Draws nothing.
void GraphicWindowSetGraphic(Win* window, GraphicRecord* g);
// The page-document edition's names for making a window in a frame and for showing a drawing record in it.
Win* GraphicWindowMake(const GfxRect& frame, uint32_t tag, uint32_t kindWord, uint32_t option);
void GraphicWindowAttach(Win* window, GraphicRecord* g);
// Redraws what depends on the shown page: page view and rulers, the toolbar's page cell, the style bar's layer cell
// and grid text, the layer list's rows.
void GraphicWindowRefreshPage(Win* window);
// Closes the window by its kind: the project's close (kind 3), the symbol's (kind 2); 128 when the user cancelled;
// -9874 for other kinds.
[[nodiscard]] OSStatusCode GraphicWindowClose(Win* window);

// ---- Events (content coordinates) ----
// The window's handlers (activation, close box, size change, keys) and the content view's (draw, click, mouse moved,
// wheel), which route to the functions below.
void GraphicWindowInstallHandler(Win* window);
void GraphicWindowInstallContentHandler(Win* window);
void GraphicWindowContentClick(Win* window, const WinMouseEvent& event, float x, float y, int32_t clickCount);
void GraphicWindowMouseMoved(Win* window, float x, float y);
// A modifier key went down or up (kKey bits held now): with the pointer over the page, the front window's page takes
// the cursor of its tool for them.
void GraphicWindowModifiersChanged(Win* window, uint32_t modifiers);
// delta in wheel units (positive towards the start), axis 0 horizontal, 1 vertical.
void GraphicWindowMouseWheel(Win* window, float x, float y, int32_t delta, uint16_t axis);
// The wheel with Command (the Ctrl key) held: over the page view, `notches` zoom steps in (positive) or out around
// the point under the pointer.
void GraphicWindowWheelZoom(Win* window, float x, float y, int32_t notches);
// Keys: modifiers in the kKey* bits, the typed character and the character code of the key (Mac OS Roman for the
// letters that Option types). 0 taken, -9874 not handled.
OSStatusCode GraphicWindowKeyDown(Win* window, uint32_t modifiers, uint32_t unicode, uint32_t character);
inline constexpr auto& GraphicWindowRawKey = GraphicWindowKeyDown;
OSStatusCode GraphicWindowCommandKey(Win* window, uint32_t modifiers, uint32_t character);
OSStatusCode GraphicWindowToolShortcut(GraphicWindowRecord* w, uint32_t modifiers, uint32_t character);
OSStatusCode GraphicWindowFieldKey(GraphicWindowRecord* w, uint32_t unicode, uint32_t character);
// The accent a dead key composes for the keyboard type, key code and modifiers (only Shift, Option and Control
// count); 0 when the key is no dead key.
uint32_t KeyIsDeadKey(uint32_t keyboardType, uint32_t keyCode, uint32_t modifiers);
inline constexpr auto& KeyDeadKeyChar = KeyIsDeadKey;
// The character an Option-letter key types on the U.S. layout (Mac OS Roman); the character itself for others.
uint32_t KeyOptionCharacter(uint32_t character);

// ---- Parts: layout, drawing, classification ----
// Hit codes of the parts outside the bars.
constexpr int32_t kHitZoomBox = 1024;
constexpr int32_t kHitEditField = 2048;
constexpr int32_t kHitRulerCorner = 32;
int32_t GraphicWindowHitParts(GraphicWindowRecord* w, float x, float y, int32_t* item);
// The info bar's field cursor: kHitEditField while exactly one object is selected and no editor is open, else 0.
int32_t InfoFieldIdle(GraphicRecord* g);
// A schematic window showing its rulers: the point lies in the square where the two rulers meet.
bool RulerCornerHit(GraphicWindowRecord* w, float x, float y);
int32_t GraphicWindowPartsCursor(GraphicWindowRecord* w, float x, float y);
void GraphicWindowLayoutBars(GraphicWindowRecord* w);
void GraphicWindowRelayout(Win* window);
// Draws the parts that show and meet the dirty rectangle, in the window's state.
void GraphicWindowDrawParts(Win* window, GfxContext* ctx, const GfxRect& dirty);
// A bar's visible items that meet the dirty rectangle (none: all), the active item with state 0x4 added.
void GraphicWindowDrawBar(GraphicWindowRecord* w, GfxContext* ctx, ItemBar* bar, const GfxRect* dirty, uint32_t state);
void GraphicWindowActivate(Win* window, bool active);
// The draw state of the parts: 1 while the window is active and shows a drawing record, else 0.
uint32_t GraphicWindowPartsState(const GraphicWindowRecord* w);
void WindowToggleInfoBar(GraphicWindowRecord* w);
inline constexpr auto& GraphicWindowToggleInfoBar = WindowToggleInfoBar;
void WindowToggleFindBar(GraphicWindowRecord* w);
void WindowToggleRulers(GraphicWindowRecord* w);
// Marks a rectangle of the content view for redraw.
void GraphicWindowInvalContent(const GraphicWindowRecord* w, const FloatRect& rect);
