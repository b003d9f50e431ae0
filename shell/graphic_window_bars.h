// The item bars of drawing windows: the toolbar, the style bar, the object-info bar, the find bar and the tool
// column, how each is built, how a click on a bar is classified and followed, and the view-option toggles and tool
// choice they carry.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "core/short_string.h"

struct GraphicRecord;
struct GraphicWindowRecord;
struct ItemBar;
struct Menu;
struct Win;

// Tools of a drawing window: a new current tool makes item tool + 1 the active item of the window's bar of tools,
// which redraws the old and the new item; nothing when the tool is already current.
void GraphicWindowSetTool(GraphicWindowRecord* w, uint32_t tool);
// The same, only while a drawing record is shown, the tool differs and no in-place text editor is open.
void GraphicWindowSelectTool(GraphicWindowRecord* w, uint32_t tool);
// GraphicWindowSelectTool on the first schematic window from the front document window downwards.
void SchematicWindowSelectTool(uint32_t tool);
// The same for the window that shows the record; nothing without a window.
void GraphicSetTool(const GraphicRecord* g, uint32_t tool);
// Redraws the paper-format items (ids 1 and 143) of the record's window's toolbar.
void GraphicRedrawFormatItems(const GraphicRecord* g);

// Installs the redraws of the bars that the document model asks for (GraphicWindowHooks); start-up calls it.
void GraphicWindowBarsInstall();

// ---- Building the bars (frames in the content view; the window's layout re-frames them) ----
ItemBar* SchematicToolbarCreate(Win* window, const FloatRect& frame);
ItemBar* SymbolToolbarCreate(Win* window, const FloatRect& frame);
ItemBar* SchematicStyleBarCreate(Win* window, const FloatRect& frame, uint32_t option);
ItemBar* SymbolStyleBarCreate(Win* window, const FloatRect& frame, uint32_t option);
ItemBar* InfoBarCreate(Win* window, const FloatRect& frame);
inline constexpr auto& GraphicWindowCreateInfoBar = InfoBarCreate;
ItemBar* ToolColumnCreate(Win* window, const FloatRect& frame, int32_t lineCount);
// Gives a bar its frame and widens its flexible space so that the items after it end at the frame's right edge.
void GraphicWindowFrameBar(ItemBar* bar, const FloatRect& frame);
// Toolbar and style bar for the record's kind, the info bar, the find bar and the tool column, in this order; a bar
// whose memory cannot be had stays none and is simply missing.
void GraphicWindowCreateBars(GraphicWindowRecord* w);
// Frees the five bars and sets them to none.
void GraphicWindowFreeBars(GraphicWindowRecord* w);
// Disposes the text view opened over a bar item and clears the record's field view.
void GraphicWindowCloseField(GraphicWindowRecord* w);
// Lays the bars out again by the labels they show now; true when a bar's items moved (the caller redraws the bars).
bool GraphicWindowFitBarLabels(GraphicWindowRecord* w);

// ---- Clicks (content-view coordinates) ----
// Tracks an item that may carry the pop-up flag: held for 21 ticks it opens the item's pop-up instead. The item's
// id when it was released (or its pop-up opened) with the pointer over it, else 0.
// openedPopup, when given, tells whether the pop-up opened.
int32_t ItemBarTrackWithPopup(ItemBar* bar, float x, float y, int32_t item, bool* openedPopup = nullptr);
// Shows a pop-up cell pressed and runs its menu (the layer cell of the style bar).
void GraphicWindowCellPopup(GraphicWindowRecord* w, ItemBar* bar, int32_t item);
void SymbolToolbarClick(GraphicWindowRecord* w, float x, float y);
// A symbol editor's tool-bar command: its own commands (save, article types, info), else the shell's handler.
void SymbolCommand(GraphicWindowRecord* w, int32_t id);
void SchematicToolbarClick(GraphicWindowRecord* w, float x, float y, uint32_t modifiers);
void ToolbarPagePopup(GraphicWindowRecord* w, int32_t item);
// Shows the n-th page in use, counted from the lowest page number (the page pop-up's n-th entry); the page already
// shown stays, and a page that cannot be shown beeps.
void PageGoToNth(GraphicWindowRecord* w, int32_t n);
// The toolbar's page menu for the window: every page, the shown one checked, the one shown before it marked mixed.
Menu* PagePopupMenu(GraphicWindowRecord* w);
// Shows that menu below the cell's frame; the chosen entry's index, 0 when none.
int32_t PagePopup(GraphicWindowRecord* w, const FloatRect& frame);
// An entry of the toolbar's page pop-up: the page's number with leading zeros to 3 digits (4 when the project allows
// numbers above 999), two spaces and the page's text 4.
void PagePopupItemText(ShortString& out, uint32_t page);
// The page pop-up: one entry per used page number, ascending, tagged with its page record; the shown page checked and
// the page shown before it marked mixed.
void PagePopupFill(Menu* menu, int32_t shown, int32_t previous);
void StyleBarClick(GraphicWindowRecord* w, float x, float y);
void InfoBarClick(GraphicWindowRecord* w, float x, float y);
void FindBarClick(GraphicWindowRecord* w, float x, float y);
void ToolColumnClick(GraphicWindowRecord* w, float x, float y, int32_t clickCount);
void ToolColumnSelect(GraphicWindowRecord* w, uint32_t tool);
// A double click on the current tool's button opens its settings: the rotation tool (17), with a selection, asks for
// an angle (0 to 999, taken modulo 360) and rotates the selection by it, keeps it and returns to the selection tool;
// the parallel-lines tool (4) asks for the line count and the two offsets, which the window keeps (the count also
// becomes the button's value and the preferred count). On another tool's button it only chooses that tool.
void ToolColumnDoubleClick(GraphicWindowRecord* w, uint32_t tool);
// A click in the toolbar's rectangle: the toolbar of the window's kind.
void GraphicWindowToolbarClick(GraphicWindowRecord* w, float x, float y, uint32_t modifiers);
// A click outside the page view: the bar, layer list or thumbnail column under it takes it; true when one did.
bool GraphicWindowPartsClick(GraphicWindowRecord* w, float x, float y, int32_t clickCount, uint32_t modifiers);

// ---- View-option toggles (also run by the Layout and Special menus) ----
void WindowToggleGridSnap(GraphicWindowRecord* w);
void WindowToggleObjectSnap(GraphicWindowRecord* w);
void WindowToggleTrace(GraphicWindowRecord* w);
void WindowToggleBreak(GraphicWindowRecord* w);

// ---- The grid width (grid-snap toggle held down) ----
// The item (1 to 8) of the record's grid width in the grid menu; 0 for a width not in it.
int32_t GridWidthToItem(float width);
float GridWidthFromItem(int32_t item);
int32_t GraphicGridWidthItem(const GraphicRecord* g);
// Sets the shown record's grid width to the item's (0.5, 1, 2, 4, 5, 8, 10, 20 units); a page's also becomes the
// preferred width. The grid text is redrawn.
void WindowSetGridWidth(GraphicWindowRecord* w, int32_t item);
// The grid menu under the toggle's frame; a choice sets the width and turns grid snap on.
void GridPopup(GraphicWindowRecord* w, const FloatRect& frame);
// Redraws the grid text of the style bar (its flexible item).
void StyleBarRedrawGridText(GraphicWindowRecord* w);

// ---- Tool buttons held down ----
// The menu of the tool column's item i when that button carries one (the variants of tools 3, 5, 6 and 12, the line
// count 1 to 9 of the parallel-lines tool, the corner radius of the rounded-rectangle tool), with the window's
// current choice checked; *marked is that entry (0 when none is). None for the other buttons. The caller releases it.
Menu* ToolPopupMenu(const GraphicWindowRecord* w, int32_t item, int32_t* marked);
// Entry `index` of that menu chosen: a variant becomes the button's value (index - 1); a line count becomes the
// button's value, the window's count and the preferred count; a radius item sets the window's corner radius to
// index x 4 units (index millimetres).
void ToolPopupChoose(GraphicWindowRecord* w, int32_t item, int32_t index);
// Opens the menu at the button's top-right corner with the checked entry under the pointer.
void ToolPopup(GraphicWindowRecord* w, int32_t item, const FloatRect& frame);

// ---- Pop-up cells of the style bar and the info bar (unit and scale also serve the Layout menu) ----
// The menu of a pop-up cell marked and enabled for the window: 323 unit, 324 scale, 32 line, 48 fill, 64 text (these
// three gather the selection's attributes into the window's pen), 97 the dynamic fields, 98 the "Show" options;
// none for other cells. The caller releases it.
Menu* StyleBarPopupMenu(GraphicWindowRecord* w, int32_t id);
// Carries out the choice made in that menu: a unit, a scale, an attribute of the selection and the window, a named
// style, a dynamic field inserted (or the selected one re-coded), a label kind or view option shown or hidden.
void StyleBarPopupChoose(GraphicWindowRecord* w, int32_t id, Menu* menu);
// Opens that menu under the cell and hands the choice on.
void StyleBarPopup(GraphicWindowRecord* w, const FloatRect& frame, int32_t id);
inline constexpr auto& GraphicWindowPopup = StyleBarPopup;
// A dynamic-field entry: open typing ends, the field is inserted (or the selected field re-coded) and the window
// returns to the selection tool.
void PageFieldCommand(GraphicWindowRecord* w, int32_t item);
// The shown drawing record's unit becomes item - 1 (1 pt, 2 mm, 3 cm, 4 dm, 5 m).
void WindowSetUnit(GraphicWindowRecord* w, int32_t item);
// The shown drawing record's scale: items 1 to 10 are 1:1, 1:2, 1:5, 1:10, 1:20, 1:50, 1:100, 2:1, 5:1 and 10:1;
// item 12 asks for a factor.
void WindowSetScale(GraphicWindowRecord* w, int32_t item);
// Asks for the record's scale factor (0.001 to 1000) in a value dialog and sets it after OK.
void GraphicAskScaleFactor(GraphicRecord* g);

// ---- Page commands of the toolbar ----
// The page number commands 134 (first), 135 (previous), 136 (the page shown before), 137 (next) and 138 (last)
// lead to from the shown page; 0 when there is none to go to.
int32_t ToolbarPageTarget(const GraphicWindowRecord* w, int32_t id);
// Shows the page through the installed handler, remembering the page shown before; false when it cannot be shown.
bool GraphicWindowShowPageNumber(GraphicWindowRecord* w, int32_t number);
// Shows the page the command leads to; beeps when it cannot be shown.
void SchematicPageNavigate(GraphicWindowRecord* w, int32_t id);

// What the bars hand on to the rest of the program: the numbered commands of the shell (save, print, the page
// actions, the list windows) and the showing of another page. A handler left null answers with a beep, as a
// command that cannot run now.
struct WindowBarActions {
    void (*command)(GraphicWindowRecord* w, int32_t id, uint32_t modifiers) = nullptr;
    bool (*showPage)(GraphicWindowRecord* w, int32_t pageNumber) = nullptr; // false when it cannot be shown
    void (*toggleInfoBar)(GraphicWindowRecord* w) = nullptr;                // the close boxes of the two bars
    void (*toggleFindBar)(GraphicWindowRecord* w) = nullptr;
};
// Installs the handlers; the previous set is returned so that a caller (a test) can put it back.
WindowBarActions WindowBarActionsInstall(const WindowBarActions& actions);
