// List-window engine: the record, layout, scrolling, drawing and event routing that the project's list windows
// (device list, parts list, terminal plan, connection list, cabinet) share, and the table of per-kind hooks
// through which each kind supplies its rows, columns and actions.
#pragma once

#include <cstdint>
#include <string>

#include "core/geometry_types.h"
#include "core/short_string.h"
#include "core/window_record.h"

struct Win;
struct View;
struct ItemBar;
struct DataBuffer;
struct TextFont;
struct GfxContext;
struct GraphicPrint;

// Flag word of a list window.
constexpr uint32_t kListVerticalBar = 0x1;
constexpr uint32_t kListHorizontalBar = 0x2;
constexpr uint32_t kListTabBar = 0x10;
constexpr uint32_t kListSecondBar = 0x20;
constexpr uint32_t kListStatusBox = 0x40;
constexpr uint32_t kListRowNumbers = 0x100;
constexpr uint32_t kListFooter = 0x200;
constexpr uint32_t kListTopPanel = 0x400;
constexpr uint32_t kListFindBar = 0x1000;
constexpr uint32_t kListToolBar = 0x2000;
constexpr uint32_t kListRowDrag = 0x4000;
constexpr uint32_t kListCellRanges = 0x8000;
constexpr uint32_t kListFieldChanged = 0x40000;
constexpr uint32_t kListOutputMarked = 0x100000;
constexpr uint32_t kListExportTitles = 0x200000;
constexpr uint32_t kListLargeRows = 0x2000000;
constexpr uint32_t kListCellPressed = 0x10000000;

// Roles of the open field.
constexpr uint16_t kListFieldSearch = 1;
constexpr uint16_t kListFieldSecondBar = 2;
constexpr uint16_t kListFieldFind = 4;
constexpr uint16_t kListFieldCell = 5;

// The text-export format of a list: 4 x (comma-separated) + the encoding.
using ExportFormat = uint32_t;

// The record behind a list window. It lives only in memory; the fields follow the window's documented order.
struct ListWindowRecord {
    WindowRecord head;        // kind word (4 to 10), window number (unused), part flags (unused), the window
    uint32_t flags;           // the flag word above
    View* contentView;        // the window's content view
    GraphicPrint* print;      // paper, scale, orientation, copies and page range of the list's printing (A4)
    int16_t rowHeight;        // points per row: 21, or 35 with large rows
    uint16_t reserved;        // 1
    View* tableView;          // the pane that shows the rows
    View* horizontalBar;      // under the table (flag 0x2)
    View* verticalBar;        // right of the table (flag 0x1)
    int32_t horizontalOrigin; // points scrolled to the right, <= 0
    int32_t contentWidth;     // total width of the visible columns
    int32_t verticalOrigin;   // rows scrolled down, <= 0; the first visible row is 1 - origin
    int32_t rowCount;         // rows the table shows
    FloatRect cellRect;       // the current cell in table coordinates
    View* openField;          // the text view open for editing; none
    ItemBar* toolBar;
    ItemBar* secondBar;
    ItemBar* findBar;
    int32_t pageNumber;    // device list: the page whose devices are listed
    int32_t mode;          // the kind's own choice (tab, location, list variant)
    int32_t markedCount;   // marked rows, shown in the status box
    int32_t selection[4];  // first row, first column, last row, last column; last row < 1: none
    int32_t currentRow;    // 1-based, 0 none
    int32_t currentColumn; // header item index, 1-based, 0 none
    int32_t recordCount;   // entries of the row map
    DataBuffer* rowMap;    // ListRowMap or none
    ItemBar* tabBar;
    ItemBar* header; // one item per column
    int32_t foundStart;
    int32_t foundLength;
    uint16_t fieldRole; // what the open field edits
    int16_t fieldItem;  // the item whose field is open
    View* panelBar;     // horizontal scroll bar of the top panel
    int32_t panelOrigin;
    int32_t panelWidth;
    float panelHeight;
    int16_t secondBarHeight; // 26
    uint16_t textHeight;     // 16, 28 with large rows
    int16_t cellHeight;      // 20, 34 with large rows
    int16_t footerHeight;    // 40
    TextFont* cellFont;      // Helvetica Neue 12
    ExportFormat exportOptions; // 2
    // The row buffer: what the last row edit took away or put in, for its Undo. Its count is what the kind started
    // it with (the article master: 1 cells cleared, 2 cells pasted, 3 row deleted, 6 row added); 0 when empty.
    int32_t rowBufferCount;
    int32_t rowBufferSelection[4]; // the selection the buffer was taken from
    DataBuffer* rowBuffer;         // the text of the rows or cells (tabs between cells, CR after rows); none
    int32_t statusCount;           // the count a kind shows in the status box when it supplies its own
    ShortString title;             // project text 0 when the window opened
    int32_t dragTarget;            // the drop row of a row drag, 0 none
    void* kindData;                // what a kind keeps beside the record (freed by its dispose hook)
};

// The per-kind hooks. A missing hook does nothing (or its stated default).
struct ListKindHooks {
    void (*init)(ListWindowRecord* r);
    void (*bind)(ListWindowRecord* r);
    void (*drawRows)(ListWindowRecord* r, const FloatRect& region);
    void (*drawFooter)(ListWindowRecord* r);
    // The edited text of the current cell: 0 accepted; any other status keeps the editor open.
    int32_t (*commitCell)(ListWindowRecord* r, const ShortString& text);
    // A character typed into the cell editor: the character to insert (0 drops it) and the column's length limit.
    uint32_t (*cellKey)(ListWindowRecord* r, uint32_t ch, int32_t& maxLength);
    // Opens the cell editor on the current cell when it is editable.
    void (*editCell)(ListWindowRecord* r);
    // The text of a cell as Find and Replace read it; false when the cell has none.
    bool (*cellString)(ListWindowRecord* r, int32_t record, uint32_t code, std::string& out);
    // The record index shown in a row, < 1 to skip it.
    int32_t (*rowRecord)(ListWindowRecord* r, int32_t row);
    bool (*cellReplaceable)(ListWindowRecord* r);
    int32_t (*cursorAt)(ListWindowRecord* r, FloatPoint point);
    void (*unmarkAll)(ListWindowRecord* r);
    void (*selectAll)(ListWindowRecord* r);
    void (*clickCell)(ListWindowRecord* r, FloatPoint point);
    void (*clickCellButton)(ListWindowRecord* r);
    // A click in a row part of a cell (a column with the row-part flag) when the kind takes it itself.
    void (*clickRowCell)(ListWindowRecord* r, FloatPoint point, int clickCount);
    void (*clickColumnEdge)(ListWindowRecord* r);
    int32_t (*fitColumn)(ListWindowRecord* r, uint32_t code);
    void (*clickHeader)(ListWindowRecord* r, FloatPoint point, int32_t item);
    void (*toolbarCommand)(ListWindowRecord* r, int32_t command);
    void (*toolbarPopup)(ListWindowRecord* r, int32_t item);
    void (*toolbarMenu)(ListWindowRecord* r, int32_t item);
    // Non-zero when the kind used the key.
    int32_t (*kindKey)(ListWindowRecord* r, uint32_t ch);
    void (*clickRowNumber)(ListWindowRecord* r, int32_t row);
    void (*rowDragEnd)(ListWindowRecord* r, int32_t target);
    // Clicks in the tab bar, the second bar and the tool bar's icon cells.
    void (*clickTab)(ListWindowRecord* r, int32_t id);
    void (*clickSecondBar)(ListWindowRecord* r, int32_t id);
    // An edit field of the second bar: a click on it (the kind opens it with ListOpenSecondBarField), the commit
    // of its text (0 accepted), and what the kind draws over the bar (the closed field's text).
    void (*clickSecondBarField)(ListWindowRecord* r, int32_t item);
    int32_t (*commitSecondBarField)(ListWindowRecord* r, int32_t item, const ShortString& text);
    void (*drawSecondBar)(ListWindowRecord* r);
    void (*clickIconCell)(ListWindowRecord* r, int32_t id);
    // The top panel of the cabinet: its drawing and its clicks (true when used).
    void (*drawPanel)(ListWindowRecord* r, GfxContext* ctx);
    bool (*clickPanel)(ListWindowRecord* r, FloatPoint point, int clickCount);
    void (*refresh)(ListWindowRecord* r);
    void (*dispose)(ListWindowRecord* r);
    // The search field's text changed (the kind filters its rows by ListSearchText).
    void (*searchChanged)(ListWindowRecord* r);
    // The Edit menu's Undo, Cut, Copy, Paste and Clear on the selected rows, with no field open; true when the kind
    // acted. Kinds without a row clipboard leave it out.
    bool (*rowClipboard)(ListWindowRecord* r, uint32_t command);
    // Draws the printed cell of a record (the kind's record index of an output row) in a column item into the
    // current context.
    void (*outputDrawCell)(ListWindowRecord* r, const FloatRect& rect, int32_t item, int32_t record);
    // The record printed or exported in a row, < 1 when the row is not output (hidden, a gap, or unmarked while
    // only marked rows are output). Without it a row's record is the row itself.
    int32_t (*outputRecord)(ListWindowRecord* r, int32_t row);
    // The exported text of a record in the column whose header item id is `columnId` (kind << 8 | code).
    void (*outputCellText)(ListWindowRecord* r, ShortString& out, int32_t record, int32_t columnId);
    // A key typed with Command in the window (menus without the key take theirs first): true when the kind used it.
    bool (*commandKey)(ListWindowRecord* r, uint32_t ch);
    // The close box: a kind that asks before it closes (its document is saved on its own) closes the window itself;
    // without it the window closes at once.
    void (*closeWindow)(ListWindowRecord* r);
    // The kind's own preparation before a click is handled in an area (ListClickArea), in place of the engine's.
    void (*prepareClick)(ListWindowRecord* r, int32_t area);
};

// The hooks of a kind; none for a kind the engine does not serve.
const ListKindHooks* ListHooksOf(uint32_t kind);

// ---- The dispatchers: each calls the hook of the record's kind, and without one does nothing or gives the default
// in brackets.
void ListInitKind(ListWindowRecord* r);
void ListBindWindow(ListWindowRecord* r);
void ListDrawRows(ListWindowRecord* r, const FloatRect& region);
void ListDrawFooter(ListWindowRecord* r);
int32_t ListCommitCell(ListWindowRecord* r, const ShortString& text);       // (0)
uint32_t ListCellKey(ListWindowRecord* r, uint32_t ch, int32_t& maxLength); // (ch)
// False when the kind has no cell editor.
bool ListEditCell(ListWindowRecord* r);
bool ListCellString(ListWindowRecord* r, int32_t record, uint32_t code, std::string& out); // (false)
int32_t ListRowRecord(ListWindowRecord* r, int32_t row);                                   // (the row)
bool ListCellReplaceable(ListWindowRecord* r);                                             // (false)
int32_t ListCursorAt(ListWindowRecord* r, FloatPoint point);                               // (0, the arrow)
void ListUnmarkAll(ListWindowRecord* r);
void ListSelectAll(ListWindowRecord* r);
void ListClickCell(ListWindowRecord* r, FloatPoint point);
void ListClickCellButton(ListWindowRecord* r);
void ListClickColumnEdge(ListWindowRecord* r);
int32_t ListFitColumn(ListWindowRecord* r, uint32_t code); // (32)
void ListClickHeader(ListWindowRecord* r, FloatPoint point, int32_t item);
void ListToolbarPopup(ListWindowRecord* r, int32_t item);
void ListToolbarMenu(ListWindowRecord* r, int32_t item);
int32_t ListKindKey(ListWindowRecord* r, uint32_t ch); // (0)
void ListClickRowNumber(ListWindowRecord* r, int32_t row);
void ListRowDragEnd(ListWindowRecord* r, int32_t target);

// ---- Life of a window ----
// A zero-filled record of the kind with the engine's initial values (row height 21, cell font, ...); none when the
// memory cannot be had. Dispose frees it with everything it holds (bars, row map, font, the kind's data).
ListWindowRecord* ListWindowRecordCreate(uint32_t kind);
void ListWindowRecordDispose(ListWindowRecord* r);
// Opens a new window of the kind (5 to 9) over the open project; none when it cannot be made. It never looks for
// an open window of the kind.
// How far a new list window of the kind is moved down and right from the inset screen frame.
int32_t ListWindowOffset(uint32_t kind);
Win* ListOpenWindow(uint32_t kind);
// The Window-menu command: brings the kind's open window to the front, else opens one; the window or none.
Win* ListWindowShow(uint32_t kind);
inline constexpr auto& ListWindowShowKind = ListWindowShow;
// The open window of a kind; none.
Win* ListWindowOfKind(uint32_t kind);
// Closes the window and forgets it as its kind's window.
void ListCloseWindow(Win* window);
inline constexpr auto& ListWindowsClose = ListCloseWindow;
// The close of a list window: disposed (ListDisposeWindow), then forgotten as its kind's window.
void ListCloseKindWindow(Win* window);
// The column sets stored, the record freed and the window disposed.
void ListDisposeWindow(Win* window);
// The window of a record that its kind's init hook has filled: created, bound, laid out and shown; none (the record
// freed) when it cannot be made.
Win* ListCreateWindow(ListWindowRecord* r);
// The record of a list window; none for any other window.
ListWindowRecord* ListRecordOf(Win* window);
// Lets the diagnostics viewer read a list window's rows and position.
void ListWindowInfoInstall();
// The window's title from the project package's name, or the kind's untitled text without one.
void ListSetTitle(Win* window, const std::string& packagePath);
// The page a list opens on: the schematic window's page (kind 3), the device list's page (kind 5), else the lowest
// page number in use.
int32_t WindowGetListPage(Win* window);

// ---- Areas (content-view coordinates) ----
FloatRect ListToolbarRect(const ListWindowRecord* r);
FloatRect ListTabBarRect(const ListWindowRecord* r);
FloatRect ListSecondBarRect(const ListWindowRecord* r);
FloatRect ListFindBarRect(const ListWindowRecord* r);
FloatRect ListPanelRect(const ListWindowRecord* r);
FloatRect ListTableArea(const ListWindowRecord* r);
FloatRect ListTableFrame(const ListWindowRecord* r);
FloatRect ListHeaderRect(const ListWindowRecord* r);
FloatRect ListStatusRect(const ListWindowRecord* r);
// Inside the table view.
FloatRect ListFooterRect(const ListWindowRecord* r);

// The row-number column with its header corner, and the number cell of a row (content-view coordinates).
FloatRect ListRowNumberColumnRect(const ListWindowRecord* r);
FloatRect ListRowNumberRect(const ListWindowRecord* r, int32_t row);
// The row of the row-number column at a content point; 0 for none.
int32_t ListRowNumberAt(const ListWindowRecord* r, FloatPoint point);

// ---- Scrolling and size ----
void ListScrollBy(ListWindowRecord* r, int32_t dx, int32_t dy, bool updateBars);
void ListSetRowCount(ListWindowRecord* r, int32_t rows);
void ListSetContentWidth(ListWindowRecord* r, int32_t width);
void ListSetRowHeight(ListWindowRecord* r);
void ListLayout(ListWindowRecord* r);
void ListLayoutBars(ListWindowRecord* r);
// Rows that fit into the table: trunc(table height / row height - 1), less the footer.
int32_t ListVisibleRows(const ListWindowRecord* r);
// The scroll of a navigation key (Home 1, End 4, Page Up 11, Page Down 12, arrows 28 to 31); false for other keys.
bool ListScrollKeyDelta(ListWindowRecord* r, uint32_t ch);
void ListMouseWheel(ListWindowRecord* r, double dx, double dy);
// The scroll back to the table's ends after rows were added. Bit 1 of what: dx brings the horizontal origin back to
// 0. Bit 2: when the rows from the first visible one to the last do not fit into trunc(table height / row height)
// rows, dy (negative) puts the last row at the bottom, else 0. True when either delta is not 0.
bool ListScrollToEndDelta(const ListWindowRecord* r, uint32_t what, int32_t& dy, int32_t& dx);
// Scrolls so that the current cell is at least 40 points inside the table.
void ListShowCurrentCell(ListWindowRecord* r);
// Scrolls so that the current cell rect lies at least 40 points inside the table where the bars allow.
void ListScrollIntoView(ListWindowRecord* r);
// The scroll that a tracking loop asks for at a table point outside the table: dy one row towards the start (+1)
// or the end (-1) while there is more to see that way, dx up to 16 points towards the hidden columns.
void ListAutoScrollDelta(const ListWindowRecord* r, FloatPoint point, int32_t& dx, int32_t& dy);
// Scrolls by that delta (bars updated) and returns it.
void ListAutoScroll(ListWindowRecord* r, FloatPoint point, int32_t& dx, int32_t& dy);
// The top panel (flag 0x400): scrolls its content by dx points (the panel origin decreases by dx).
void ListScrollPanel(ListWindowRecord* r, int32_t dx, bool updateBar);
// Wheel input at a content point beside the table: over the top panel its horizontal axis scrolls the panel by 9
// points per unit; false elsewhere.
bool ListPanelWheel(ListWindowRecord* r, FloatPoint point, double dx);
// The panel's scroll bar takes the panel origin and width again.
void ListUpdatePanelBar(ListWindowRecord* r);
// Called after every step of the mouse-tracking loops (row range, row drag, marquee) while set; tests look at the
// window in the middle of a drag there. None to stop.
using ListTrackingObserver = void (*)(ListWindowRecord* r);
void ListSetTrackingObserver(ListTrackingObserver observer);
void ListTrackingStep(ListWindowRecord* r);

// ---- Redraw ----
void ListRedrawTable(Win* window);
void ListRedrawTableArea(ListWindowRecord* r);
void ListWindowInvalidateStatus(ListWindowRecord* r);
void ListRedrawMarkColumn(ListWindowRecord* r);
void ListRedrawCurrentCell(ListWindowRecord* r);
void ListRedrawFooter(ListWindowRecord* r);
void ListRedrawPanel(ListWindowRecord* r);

// ---- Keys and clicks (the routes of the window's events, also driven by tests) ----
// A click in the content view at a content-view point; true when something took it.
bool ListContentClick(ListWindowRecord* r, FloatPoint point, int clickCount, uint32_t modifiers);
// A click in the tool bar, tab bar, second bar or find bar; true when one of them took it.
bool ListClickBars(ListWindowRecord* r, FloatPoint point);
// The hit code of a bar at a content point, with the item hit: 0 outside the bar, -1 on no item, 768 on a column
// header's divider.
int32_t ListBarHit(ItemBar* bar, FloatPoint point, int32_t& item);
// The hit code of the first bar that the content point is in: tool bar, tab bar, second bar, find bar, column header.
int32_t ListBarsHit(ListWindowRecord* r, FloatPoint point, int32_t& item);
// The cursor number for the pointer at a content point: the arrow (0) in an inactive window; over the table the
// kind's cursor, over a row number the pointing hand (10), over the bars by their hit code (pointing hand on
// buttons and pop-ups, resize left-right (17) on a column divider, I-beam (4) over a search field).
int32_t ListUpdateCursor(ListWindowRecord* r, FloatPoint point);
// A tool-bar button's command: printing and export for every kind, the kind's own commands through its hooks.
void ListToolbarCommand(ListWindowRecord* r, int32_t command);
// The areas a click is prepared for before it is handled.
enum ListClickArea : int32_t {
    kListAreaToolBar = 1,
    kListAreaFindBar = 4,
    kListAreaCell = 5,
    kListAreaPanel = 6,
};
// Before a click is handled in the area: the kind's own step where it has one, else the table selection is cleared
// unless the click goes to a cell (which decides about the selection itself).
void ListPrepareClick(ListWindowRecord* r, int32_t area);
// A click in the table view at a table point.
void ListClickTable(ListWindowRecord* r, FloatPoint point, int clickCount, uint32_t modifiers);
// A key with no modifier but Shift; true when handled.
bool ListKeyDown(ListWindowRecord* r, uint32_t ch, uint32_t modifiers);
// The modifier keys (WinMod bits) the current click or key came with.
uint32_t ListCurrentModifiers();

// ---- Drawing (the window's draw events; also used for screenshots) ----
void ListDrawContent(ListWindowRecord* r, GfxContext* ctx, const FloatRect& region);
void ListDrawTable(ListWindowRecord* r, GfxContext* ctx, const FloatRect& region);

// ---- Status ----
// The status box's text.
void ListStatusText(const ListWindowRecord* r, ShortString& out);
// Marks the project modified and the window's record changed.
void ListMarkModified();
