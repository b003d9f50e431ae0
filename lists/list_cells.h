// List columns, cells, marks, selection and editing: what a column item of a list window's header holds, how a
// point in the table maps to a cell and its hit part, the selection, the shared cell drawing and glyphs, the
// in-cell editor, and find and replace over the cells.
#pragma once

#include <cstdint>
#include <string>

#include "core/geometry_types.h"
#include "core/short_string.h"

struct ItemBar;
struct ListWindowRecord;
struct TextFont;
struct TextColor;
struct Win;
struct View;
struct GfxContext;

// Column item flags beyond the item bar's own.
constexpr uint32_t kColumnHeaderButton = 0x100;
constexpr uint32_t kColumnResizable = 0x200;
constexpr uint32_t kColumnRowPart = 0x400;
constexpr uint32_t kColumnEditable = 0x800;
constexpr uint32_t kColumnCellButton = 0x1000;
constexpr uint32_t kColumnLeftZone = 0x2000;
constexpr uint32_t kColumnVisible = 0x4000;
constexpr uint32_t kColumnToggle = 0x8000;
// Bits of a column item's id: printed and exported.
constexpr int32_t kColumnPrinted = 0x1000;
constexpr int32_t kColumnExported = 0x2000;

// Hit parts of a cell.
enum ListHitPart : int32_t {
    kListHitNone = 0,
    kListHitCell = 1,
    kListHitEdit = 2,
    kListHitRow = 3,
    kListHitButton = 4,
    kListHitEdge = 5,
};

// ---- Columns ----
uint32_t ListColumnCode(const ItemBar* bar, int32_t item);
uint32_t ListActiveColumnCode(const ItemBar* bar);
// Lays the header out again and makes its width the content width.
void ListRelayoutHeader(ListWindowRecord* r);
// Sets the bit (printed or exported) on every item whose bit i is in the set; the set of items with the bit.
void ListApplyColumnSet(ItemBar* bar, uint32_t set, int32_t bit);
uint32_t ListColumnSet(const ItemBar* bar, int32_t bit);
// Applies / stores the printed and exported sets of the window's kind (none for the connection list).
void ListApplyColumnSets(ListWindowRecord* r);
void ListStoreColumnSets(ListWindowRecord* r);
int32_t ListColumnPrintWidth(const ListWindowRecord* r, int32_t item);
// The width of the text in the cell font + 12; 52 when it cannot be measured.
int32_t ListTextWidth(const ListWindowRecord* r, const ShortString& text);
// Toggles the header's active item (the sort column): another item becomes active, the active one inactive.
int32_t ListToggleActiveItem(ItemBar* bar, int32_t item);
// Makes the item the bar's active one, redrawing the old and the new.
void ListSetActiveItem(ItemBar* bar, int32_t item);
// A click on header item i of a kind whose first column holds the row marks: the click is tracked; let go over the
// mark column it takes every mark away (the kind's unmarkAll); true when it was let go over a field column.
bool ListHeaderClickOnField(ListWindowRecord* r, FloatPoint point, int32_t item, void (*unmarkAll)(ListWindowRecord*));
// Resizes a column by dx points and moves the columns after it.
void ListResizeColumn(ListWindowRecord* r, int32_t item, int32_t dx);
// A click in the column header (content-view point).
void ListClickHeaderBar(ListWindowRecord* r, FloatPoint point, int clickCount);

// ---- Cells ----
// The part hit at a table point with the cell (row, column item) and its rect; 0 below the last row or outside
// every column.
int32_t ListHitCell(const ListWindowRecord* r, FloatPoint point, FloatRect& rect, int32_t& row, int32_t& column);
// The rect of the current cell, stored in the record.
void ListCurrentCellRect(ListWindowRecord* r);
int32_t ListRowAtY(const ListWindowRecord* r, float y);
// The row a drop at y goes in front of: the row at y clamped to 1..row count + 1.
int32_t ListDropRowAtY(const ListWindowRecord* r, float y);
// The cell under a table point for range tracking: the row clamped to the rows, the first visible editable column
// that spans x (0 when none).
void ListCellAt(const ListWindowRecord* r, FloatPoint point, int32_t& row, int32_t& column);
// The x of a header item in table coordinates.
float ListColumnX(const ListWindowRecord* r, int32_t item);
// A column's cell area in table coordinates: one point inside the column on either side; y and height stay.
void ListCellTextRect(const ListWindowRecord* r, int32_t item, FloatRect& rect);
// Where a cell's pop-up menu opens: the current cell's bottom-left corner in the table view.
FloatPoint ListCellScreenPoint(const ListWindowRecord* r);
// The first visible row's index and the y of a row in table coordinates.
int32_t ListFirstVisibleRow(const ListWindowRecord* r);
float ListRowY(const ListWindowRecord* r, int32_t row);

// The widest cell text of a column, at least `least`, as the kinds fit their columns: cellText(out, i) fills the
// text of record i (1 to count) and answers false for a record that shows none.
template <typename CellText>
int32_t ListWidestCell(const ListWindowRecord* r, uint32_t count, int32_t least, CellText cellText);
// The cursor of lists that mark rows by Option-clicks: none over the mark column (code `markCode`) or outside the
// cells, 136 with Option (137 with Shift as well, unmarking), the I-beam over an editable cell, else none.
int32_t ListMarkingCursorAt(const ListWindowRecord* r, FloatPoint point, uint32_t markCode);

// ---- Cell drawing (CurrentContext) ----
TextFont* ListMakeCellFont();
// The text colour of the cells drawn next; none for black.
void ListSetCellTextColor(const TextColor* color);
// A short string in a cell rect: control characters as blanks, inset 4 and 3, one line with an ellipsis or
// broken into lines when the rect is higher than 18; alignment 0 left, 1 centre, 2 right.
void ListDrawCellText(const ListWindowRecord* r, float x, float y, float w, float h, const ShortString& text,
                      int32_t alignment);
// The same for printing: the rect as given, the pen state's font made for each call, black; wrapped lines are 12
// points apart and lines beyond the rect are dropped.
void ListDrawText(float x, float y, float w, float h, const ShortString& text, int32_t alignment);
// The kind's printed cell of a record in a column item (nothing for a kind without one).
void ListOutputDrawCell(ListWindowRecord* r, const FloatRect& rect, int32_t item, int32_t record);
// A printed cell of a kind whose cells are their texts: the text in the column's alignment.
void ListOutputDrawText(ListWindowRecord* r, const FloatRect& rect, int32_t item, const ShortString& text);
void ListDrawRowNumberCell(const FloatRect& rect, int32_t number, uint32_t state);
void ListDrawTriangle(float x, float y);
// The outline of a 9 x 11 sheet with its top-right corner folded, its top-left corner at (x, y).
void ListDrawPageGlyph(float x, float y, float width);
void ListDrawArrowGlyph(float x, float y, float width, int32_t direction);
void ListDrawContactGlyph(float x, float y, float width, int32_t type);
void ListDrawCheck(const FloatRect& rect);
// The background of dragged rows: white at half alpha with a soft shadow, framed light grey.
void ListDrawDragBox(GfxContext* ctx, const FloatRect& rect);
// The drop line of a row drag in front of row `target` (table coordinates): a red dotted line across the table.
void ListDrawDropLine(const ListWindowRecord* r, GfxContext* ctx, int32_t target);
// The band of a marquee drag: translucent grey with a darker frame.
void ListDrawMarqueeBand(GfxContext* ctx, const FloatRect& rect);
// Every visible header item that meets the region, with its cell rect in the row: calls draw(item, code, rect).
template <typename Draw>
void ListForEachVisibleCell(const ListWindowRecord* r, int32_t row, const FloatRect& region, Draw draw);

// ---- Selection ----
void ListClearSelection(ListWindowRecord* r);
// Redraws the selected cells' area (with its frame).
void ListRedrawSelection(ListWindowRecord* r);
// Forgets the selection without redrawing.
void ListResetSelection(ListWindowRecord* r);
FloatRect ListSelectionRect(const ListWindowRecord* r);
bool ListCellSelected(const ListWindowRecord* r, int32_t row, int32_t column);
void ListSetCellPressed(ListWindowRecord* r, bool on);
// Tracks a press in the current cell; true when released inside it.
bool ListTrackCellPress(ListWindowRecord* r, FloatPoint point);
// Waits for the mouse until the button is released or the mouse has gone more than 2 points from the point in x or
// in y: true for a drag, false for a click. Where the mouse was last and whether that was its release, when asked.
bool ListWaitDrag(View* view, FloatPoint point, FloatPoint* last = nullptr, bool* released = nullptr);
// Tracks a marquee from the point once the mouse drags (ListWaitDrag); the rect dragged over in table coordinates
// (empty at the point for a click).
FloatRect ListTrackMarquee(ListWindowRecord* r, FloatPoint point, bool& dragged);

// ---- Editing ----
// Opens the cell editor over the current cell with the text; false when none could be made.
bool ListEditOpen(ListWindowRecord* r, const std::string& utf8, int32_t justification, uint32_t options);
// The same for a text the kind keeps as a whole string (the article master's fields).
bool ListEditOpenCF(ListWindowRecord* r, const std::string& utf8, int32_t justification, uint32_t options);
// An empty editor over the current cell that counts as changed, so closing it at once writes the empty text.
bool ListEditOpenEmpty(ListWindowRecord* r, int32_t justification);
// Puts the character in place of the editor's selection when the text without the selection is shorter than
// maxLength (UTF-16 units); else a beep and false.
bool ListEditInsertChar(ListWindowRecord* r, uint32_t ch, int32_t maxLength);
// The cell editor's height becomes its line count (at least 1) times the height of its first line, so that text
// that wraps grows it downwards and deleted text shrinks it again.
void ListEditFitText(ListWindowRecord* r);
// The kind's editor on the current cell; true when one opened.
bool ListEditCurrentCell(ListWindowRecord* r);
// Closes the open field, committing a changed cell; the kind's status (0 when accepted or unchanged).
int32_t ListEndEditing(ListWindowRecord* r);
// Closes the open field without committing.
void ListCloseField(ListWindowRecord* r);
// A key for the open field; true when handled.
bool ListFieldKey(ListWindowRecord* r, uint32_t ch);
// The open cell editor's text.
std::string ListEditText(const ListWindowRecord* r);
// Types text into the open cell editor as the user would (each character through the kind's key filter).
void ListEditType(ListWindowRecord* r, const std::string& utf8);

// ---- Find and replace ----
void ListToggleFindBar(ListWindowRecord* r);
// Places the find bar and the content below it as the find bar flag says.
void ListShowFindBar(ListWindowRecord* r);
void ListClickFindBar(ListWindowRecord* r, FloatPoint point);
// Finds the find text in the editable cells after (or before) the current cell, opening the cell found; false
// with a beep when there is none.
bool ListFindNext(ListWindowRecord* r);
bool ListFindPrevious(ListWindowRecord* r);
bool ListReplace(ListWindowRecord* r);
// Replaces, and when it did, finds the next match (the previous one with Shift held).
bool ListReplaceAndFind(ListWindowRecord* r);
int32_t ListReplaceAll(ListWindowRecord* r);
// The row the cell editor moves to with Up (-1) or Down (+1): in the page index past the numbers no page uses; 0
// when there is none that way.
int32_t ListMoveEditRow(const ListWindowRecord* r, int32_t step);
// Edit > Deselect with no field open: the cell selection cleared and the kind's marks removed.
void ListDeselect(ListWindowRecord* r);
// Edit menu commands of a list window: Undo, Cut, Copy, Paste and Clear on the open field (else the kind's row
// clipboard), 'sall', 'DSel', and the find items 16 to 18; true when handled.
bool ListEditMenuCommand(Win* window, uint32_t command);
// Whether an Edit menu command has something to act on in the window.
bool ListEditMenuEnabled(Win* window, uint32_t command);

// ---- Search field (tool bar item 111) ----
// The search text folded for matching: every byte that is an ASCII capital or lies in 192 to 222 gets bit 0x20;
// at most 255 bytes. The comparison is byte by byte, so that letters beyond ASCII match only in the same case.
void ListSearchText(ShortString& out);
void ListFoldSearch(ShortString& text);
// True when the folded search text is a prefix of the field folded the same way; false for an empty field, an empty
// search text or a search text longer than the field.
bool ListSearchMatch(const ShortString& folded, const ShortString& field);
// Opens the tool bar's search field at item i with the search text; false when none could be made.
bool ListOpenSearchField(ListWindowRecord* r, int32_t item);
// Opens an edit field of the second bar on the text, at most `limit` characters long.
bool ListOpenSecondBarField(ListWindowRecord* r, int32_t item, const ShortString& text);
// Empties the search text, closes its field and lets the kind show all rows.
void ListClearSearch(ListWindowRecord* r);
// As ListEndEditing, except that an open search field is closed by clearing the search; with no field open a search
// text is cleared.
int32_t ListEndEditingOrSearch(ListWindowRecord* r);
// Opens the find bar's find (112) or replace (113) field with its text, all of it selected; false when none opened.
bool ListOpenFindField(ListWindowRecord* r, int32_t id);
// Type to edit (kinds that select cells): with exactly one cell selected, that cell opens for editing with all of
// its text selected and the key goes into it; otherwise a beep and false.
bool ListTypeToEdit(ListWindowRecord* r, uint32_t ch);

#include "lists/list_cells_inline.h"
