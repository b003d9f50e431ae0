// The program's own list control of dialogs: a scrolling table of fixed-width columns and fixed-height rows, drawn
// by the program. It keeps no texts: the dialog in front gives each cell's text through ListBoxCellText. Rows carry
// a data word (bits 0-27) and a mark (bit 28); a hidden row stores its word negated.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/record_array.h"
#include "core/short_string.h"
#include "platform/gfx.h"

struct View;
struct Win;
struct WinKeyEvent;
struct WinOverlay;

constexpr uint32_t ListDrag = 0x10000;
constexpr uint32_t ListDrop = 0x20000;
constexpr uint32_t ListMarkAll = 0x40000;
constexpr uint32_t ListEdit = 0x80000;
constexpr uint32_t ListSelect = 0x100000;
constexpr uint32_t ListFilter = 0x200000;
constexpr uint32_t ListStripes = 0x1000000;
constexpr uint32_t ListRules = 0x2000000;
// A title row above the rows: the cell texts of row 0, one per column, drawn over the columns and not scrolled.
constexpr uint32_t kListTitles = 0x4000000;
constexpr int32_t kListRowMark = 0x10000000;

// Column kinds: the low 5 bits the cell type (1 text, 8 editable text, 16 check box, 17 count badge, 18 drag grip,
// 19 remove mark of an assigned row, 20 left arrow), text alignment (kind >> 12) * 0.5, and 0x100 a click toggles
// the mark (in the assignment target list: removes the row's assignment), 0x200 the column takes a share of the
// spare width, 0x400 a press drags the row, 0x800 a click opens the edit field on the row.
constexpr uint32_t kListColumnToggles = 0x100;
constexpr uint32_t kListColumnFlexible = 0x200;
constexpr uint32_t kListColumnDrags = 0x400;
constexpr uint32_t kListColumnEdits = 0x800;

struct ListBox {
    uint32_t tag;
    uint32_t flags;
    int32_t rowHeight;
    int32_t editRow;
    int32_t dragRow;
    int32_t columnCount;
    int32_t rowCount;
    int32_t currentRow;
    float dragOffsetX; // from the pointer to the dragged row's origin; a reordering drag keeps its window x here
    float dragOffsetY;
    View* scrollView;
    View* listView;
    View* titleView;        // the title row of a kListTitles list; none otherwise
    WinOverlay* dragWindow; // shows the dragged row; none when no drag runs
    View* dropView;         // list view of the list that takes this list's drags
    View* editField;        // the in-place edit field of a ListEdit list
    WordList* columns;      // one word per column: kind << 16 | width
    WordList* rows;         // word 0 holds no row
    void* owner;
    ShortString typeAhead;
};

// The cell-text hook of the list dialog in front (one at a time): the text of a cell, or none.
using ListBoxCellTextHook = std::function<bool(ListBox* list, int32_t row, int32_t column, std::string& text)>;
extern ListBoxCellTextHook ListBoxCellText;
// The cell-commit hook: an edited text (at most 249 bytes) handed back when the edit ends; none for lists that
// cannot be edited.
using ListBoxCellCommitHook = std::function<void(ListBox* list, int32_t row, int32_t column, const ShortString& text)>;
extern ListBoxCellCommitHook ListBoxCellCommit;
// The field assignment of the article import: word r holds the source row assigned to row r of the target list
// ('LPro'); 0 none. Word 0 takes drops that land on no row.
constexpr int kFieldAssignSize = 64;
extern int32_t FieldAssign[kFieldAssignSize];
// The tick of the last type-ahead key.
extern uint32_t LastTypeTick;

ListBox* ListBoxCreate(uint32_t tag, uint32_t flags, int32_t rowHeight);
void ListBoxDispose(ListBox* list);
void ListBoxSetColumnCount(ListBox* list, int32_t n);
void ListBoxSetColumn(ListBox* list, int32_t column, int32_t width, uint32_t kind);
int32_t ListBoxGetColumnWidth(const ListBox* list, int32_t column);
void ListBoxSetRowCount(ListBox* list, int32_t n);
void ListBoxSetRow(ListBox* list, int32_t row, int32_t word);
int32_t ListBoxGetRow(const ListBox* list, int32_t row);
void ListBoxNumberRows(ListBox* list);
int32_t ListBoxShowRow(ListBox* list, int32_t row);
// 1 test (the mark bit), 2 set, 3 toggle, 4 clear.
int32_t ListBoxMarkRow(ListBox* list, int32_t row, int operation);
// The number of marked rows among rows 1 to row.
int32_t ListBoxMarkOrdinal(const ListBox* list, int32_t row);

// The scroll view at the frame in the container and the list view inside it, tagged with the list's tag; returns
// the list view. A kListTitles list puts its title row at the top of the frame and the scroll view below it.
View* ListBoxBuildViews(View* container, GfxRect frame, ListBox* list);
inline constexpr auto& ListBoxAddToView = ListBoxBuildViews;
// The dialog window's handlers for the list: keys, resizing (the columns are fitted again), the pointer's cursor
// over the columns, and presses on the background, which end a drag or an edit.
void ListBoxInstallHandlers(Win* dialog, ListBox* list);
// The list whose list view this is; none for other views.
ListBox* ListBoxOfView(const View* view);
// The hidden in-place edit field of a ListEdit list (after ListBoxBuildViews).
void ListBoxCreateEditField(ListBox* list);
// Shares the spare width out among the flexible columns.
void ListBoxFitColumns(ListBox* list);
void ListBoxSetHeight(ListBox* list, int32_t rows);
// The window's content keeps the size it has: at least four rows shown; it may grow until every row shows (no
// further than the size it has when the rows already fit).
void ListBoxSetWindowLimits(Win* window, ListBox* list, double minimumWidth, double maximumWidth);

// Drawing into a flipped context: the rows that reach the dirty rectangle.
void ListBoxDraw(ListBox* list, GfxContext* ctx, const GfxRect& dirty);
// The title row into a flipped context, its cells from x; width the row's full width.
void ListBoxDrawTitles(ListBox* list, GfxContext* ctx, double x, double width);
// The row under a point of the list view (0 outside the rows); with ListFilter the row of the n-th shown line.
int32_t ListBoxRowAt(const ListBox* list, GfxPoint point);
int32_t ListBoxVisibleRow(const ListBox* list, int32_t line);
// A click in the list view: selection (a double click ends the dialog with the row) or the cell's own action.
void ListBoxOnMouseDown(ListBox* list, GfxPoint point, int clickCount);
inline constexpr auto& ListBoxClick = ListBoxOnMouseDown;
void ListBoxSelectRow(ListBox* list, int32_t row);
void ListBoxScrollToRow(ListBox* list, int32_t row);
// The dialog window's keys; the character handled, 0 when the key is left to others.
uint32_t ListBoxOnKeyDown(ListBox* list, const WinKeyEvent& key);
uint32_t ListBoxTypeAhead(ListBox* list, uint32_t character, uint32_t now);
// OK (tag) is enabled while the current row holds a word above 0.
void ListBoxEnableOK(View* content, ListBox* list, int64_t tag);

// ---- In-place editing ----
// Opens the edit field on the row's first editable cell with the cell's text; the row, or 0 when the row has no
// text or the list no field.
int32_t ListBoxBeginEdit(ListBox* list, int32_t row);
// Hands the edited text to ListBoxCellCommit (unless it is longer than 249 bytes) and closes the field.
void ListBoxEndEdit(ListBox* list);
// The end of editing by a key: movement 0x11 Tab opens the next row, 0x12 Backtab the row before, 0 only ends.
void ListBoxOnEditEnd(ListBox* list, int movement);

// ---- Dragging rows (points in the list view's coordinates) ----
// Starts a drag of the row: its picture follows the pointer; false when the picture cannot be shown.
bool ListBoxBeginDrag(ListBox* list, GfxPoint point, int32_t row);
void ListBoxOnMouseDragged(ListBox* list, GfxPoint point);
// A reordering list moves the dragged row to its current row; another list assigns the dragged row to the current
// row of the list under the pointer.
void ListBoxOnMouseUp(ListBox* list, GfxPoint point);
// A drag onto the drop list, tracked until the button is released.
void ListBoxTrackDrag(ListBox* list, GfxPoint point, int32_t row);
void ListBoxOnBackgroundDown(ListBox* list);
void ListBoxOnBackgroundUp(ListBox* list);

// The program cursor for a point of the dialog's content: 10 pointing hand over a toggling column, 9 open hand over
// a drag handle, 4 I-beam over an editable column, else 0 the arrow. Sets it and returns its id.
int32_t ListBoxSetCursor(ListBox* list, GfxPoint contentPoint);
