// The symbol library window: one window that shows the symbols of the current group of the open library as a grid
// of 128-point cells (drawing, code with its scale, article type and translated name), with the group stepping
// buttons, the group's name above and the symbol count below. A click chooses the symbol that the page's symbol
// tool places; keys, the wheel and the reordering of a group's symbols work on the library state of
// library_folder.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/status.h"
#include "core/window_record.h"
#include "platform/gfx.h"

struct GraphicPrint;
struct ItemBar;
struct View;
struct Win;
struct TextFont;
struct WinOverlay;

constexpr float kLibraryCell = 128.0f;
constexpr float kLibraryGridTop = 54.0f;

struct LibraryWindowRecord {
    WindowRecord head;     // kind word 1
    View* content;         // everything is drawn into the content view
    View* scrollBar;       // the vertical scroll bar beside the grid
    GfxRect grid;          // {0, 54, content width - 15, content height - 69}
    GfxPoint origin;       // where cell 0 is drawn; y smaller by k x 128 when scrolled down by k rows
    GfxSize extent;        // columns x 128 + grid x + 3, rows x 128 + grid y + 3
    int32_t columns;       // at least 1
    int32_t rows;          // whole rows the window shows
    TextFont* font;        // the cells' texts
    GraphicPrint* print;   // the page format Page Setup chose for the library's print jobs; none until then
    ItemBar* toolbar;      // previous group, next group and the action pop-up
    ItemBar* listHeader;   // the group's entry and the group pop-up's triangle
};

// The open library window; none while no library is shown.
extern Win* LibraryWindowRef;
LibraryWindowRecord* LibraryWindowRecordOf(Win* window);

// What the library needs from the windows above it, installed at start-up: the front schematic window's tool
// (2 places symbols), and the symbol editor for a library symbol (its file path and identifier).
struct LibraryWindowHooks {
    void (*selectTool)(uint32_t tool) = nullptr;
    // 0, or -1 when a symbol window shows the symbol already (brought to the front then) or it cannot be opened.
    OSStatusCode (*editSymbol)(const std::string& path, uint32_t id) = nullptr;
    void (*newSymbol)() = nullptr;
};
LibraryWindowHooks LibraryWindowHooksInstall(const LibraryWindowHooks& hooks);

// ---- Geometry
// The window's content rectangle on a screen's available area: columns from the low four bits of the option word
// (at least 1, at most what fits), as many rows as fit, flush right when 0x100 is set.
GfxRect LibraryWindowPreferredBounds(const GfxRect& available, uint32_t option, int32_t& columns, int32_t& rows);
// The content size that whole cells give for a size the user dragged to; the columns and rows.
GfxSize LibraryWindowSnapSize(GfxSize size, int32_t& columns, int32_t& rows);
// The cell index under a point of the content, or -1 outside the grid or past the last symbol.
int32_t LibraryIndexAt(const LibraryWindowRecord* r, float x, float y);

// ---- Opening and closing
// Opens the library folder in the window (closing a library window that shows another one); 0, or the load's
// status with nothing shown.
[[nodiscard]] OSStatusCode LibraryOpenFile(const std::string& path);
// At the first event: the remembered library, else the default one beside the program; message 1029 when none
// can be had. Nothing when the window is open.
void LibraryWindowOpenAtStart();
// A library chosen by the user; nothing when the window shows it already.
void LibraryOpenURL(const std::string& path);
// The library window closed and the library at the path opened in its place (a library of the older program
// generation converted first), remembered as the user's library.
void LibraryReplaceURL(const std::string& path);
// A library folder loaded into the window and remembered as the user's library; the library shown before comes back
// when it cannot be read.
void FileOpenLibraryFolder(const std::string& path);
void LibraryCloseWindow();
// The library window and its record disposed; nothing while no library window is open. LibraryWindowRef stays as it
// is: the callers clear it.
void LibraryDisposeWindow(Win* window);
// The window again at its preferred size after the column preference changed.
void LibraryWindowApplyLayout();
// The width the library window takes on the screen; 154 when it cannot be had. New schematic windows keep clear of it.
double LibraryWindowWidth(Win* window);

// ---- Showing
// 0, or -9874 when the sector or its first group cannot be read or (ShowSectorOfWindow) is shown already.
[[nodiscard]] OSStatusCode LibraryShowSector(int32_t index);
[[nodiscard]] OSStatusCode LibraryShowSectorOfWindow(Win* window, int32_t index);
void LibraryShowGroup(int32_t index);
// The library entry of a placed symbol: its sector and group, the symbol made current and scrolled into view;
// a beep and nothing else when the library has no such sector or group. False then.
bool LibraryShowSymbol(Win* window, uint32_t id);
// A placed symbol's "Symbol …" item: the library window to the front showing the symbol's entry.
bool LibraryRevealSymbol(uint32_t id);
void LibrarySetSelection(int32_t index);
void LibraryScrollToSelection(int32_t index);
// Scrolls the grid by whole rows (positive: towards the end), within the content.
void LibraryScrollRows(int32_t rows);
// Moves the grid's content by dy points (negative: up) and redraws the grid.
void LibraryScrollBy(LibraryWindowRecord* r, double dy);

// ---- Interaction
// A click at a content point: selects and hands the symbol tool to the schematic window; a double click edits.
void LibraryClick(Win* window, float x, float y, int32_t clickCount);
// Keys without Command: arrows, group letters and digits. 0, or -9874 when not handled.
[[nodiscard]] OSStatusCode LibraryKeyDown(Win* window, uint32_t character);
// Command keys in the library window: Command-Backspace deletes the current symbol after asking. 0, or -9874 for
// every other key and a window without record.
[[nodiscard]] OSStatusCode LibraryCommandKey(Win* window, uint32_t character);
// The cursor for a pointer move: the pointing hand over a shown, enabled item of the bars of the active window, the
// arrow everywhere else.
void LibraryMouseMoved(Win* window, float x, float y);
// The first shown, enabled item of a bar under a content point: its id, with its 1-based number in `number`; 0 and
// number 0 when none.
int32_t LibraryHitBarItem(const ItemBar* bar, float x, float y, int32_t& number);
inline constexpr auto& LibraryWindowKeys = LibraryKeyDown;
// Command keys: Command-Option with the digits 1 to 9 of the main row or the keypad (key codes) choose a sector.
[[nodiscard]] OSStatusCode LibraryKeySector(uint16_t keyCode, uint32_t modifiers);
void LibraryWheel(Win* window, float x, float y, int32_t delta);
void LibraryPreviousSymbol();
void LibraryNextSymbol();
// Moves a symbol of the group to another place and rewrites the group's index (a message names the index file
// when that fails; the order in memory stays changed).
void LibraryMoveSymbol(int32_t from, int32_t to);
// The target index of a drop at a content point, kept within the list.
int32_t LibraryDropIndex(const LibraryWindowRecord* r, float x, float y);
// The drop of the dragged current symbol at a content point: moved to the cell there when that is another one.
void LibraryDropAt(LibraryWindowRecord* r, GfxPoint where);
// The pointer of a drag kept within the grid's columns and rows; the grid scrolls by a row while the pointer lies
// past its top or bottom and rows remain that way.
GfxPoint LibraryConstrainDrag(LibraryWindowRecord* r, GfxPoint where);

// The reordering drag of the current symbol from a press at (x, y): the pointer is tracked until the button is
// released, a pass at least every 0.1 seconds, so that a pointer resting past the grid's top or bottom scrolls the
// grid by a row a pass; the drop moves the symbol.
void LibraryDragSymbol(Win* window, float x, float y);
// Its steps. Begin: the dragged cell in an overlay at the cell's place (false without a current symbol). Pass: the
// pointer kept within the grid's columns and rows, the grid scrolled by a row while it lies past the top or bottom
// and rows remain that way, the overlay moved with it; the point as kept. End: the drop at a point and the overlay
// closed. Cancel: the overlay closed, nothing moved.
bool LibraryDragBegin(LibraryWindowRecord* r, float x, float y);
GfxPoint LibraryDragPass(LibraryWindowRecord* r, GfxPoint where);
void LibraryDragEnd(LibraryWindowRecord* r, GfxPoint where);
void LibraryDragCancel();
// The overlay of the drag under way; none outside a drag.
WinOverlay* LibraryDragOverlay();

// The current symbol in a symbol editor (0; -1 for an empty group or when a symbol window shows it already); a new
// empty symbol in one.
OSStatusCode LibraryModifySymbol();
void LibraryWindowNewSymbol();

// ---- Drawing
// The whole window into a context of its content size.
void LibraryDraw(LibraryWindowRecord* r, GfxContext* ctx, const GfxRect& dirty);
// One symbol drawn centred and scaled down to fit 120 units into the rect: by whole tenths down to 10 %, a symbol
// larger than 1200 units by whole percents. The scale in percent, 0 when drawn at full size.
int32_t LibraryDrawPreview(GfxContext* ctx, const uint8_t* stream, size_t size, const GfxRect& rect);
// The code text under a cell: "ETA001", or "ETA001 (90%)" when scaled (the scale in percent).
std::string LibraryCellCode(uint32_t id, int32_t percent);
// The image a drag carries: cell `index` of the current group at (0, 0), its frame and the symbol without the white
// under its texts.
void LibraryDrawDragImage(GfxContext* ctx, int32_t index);
// Symbol `index` of the current group drawn into a cell frame as the window draws it (printing).
void LibraryDrawCellAt(GfxContext* ctx, const std::string& groupPath, const GfxRect& frame, int32_t index);
// Forgets the cached previews (they follow file changes by themselves).
void LibraryPreviewCacheClear();

// After the group's list changed: relaid out, redrawn and scrolled to the current symbol.
void LibraryWindowContentChanged();
