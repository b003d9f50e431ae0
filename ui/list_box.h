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

constexpr uint32_t kListDrag = 0x10000;
constexpr uint32_t kListDrop = 0x20000;
constexpr uint32_t kListMarkAll = 0x40000;
constexpr uint32_t kListEdit = 0x80000;
constexpr uint32_t kListSelect = 0x100000;
constexpr uint32_t kListFilter = 0x200000;
constexpr uint32_t kListStripes = 0x1000000;
constexpr uint32_t kListRules = 0x2000000;
constexpr int32_t kListRowMark = 0x10000000;

// Column kinds: the low 5 bits the cell type (1 text, 8 editable text, 16 check box, 17 count badge, 18 drag grip),
// text alignment (kind >> 12) * 0.5, and 0x100 a click toggles the mark, 0x200 the column takes a share of the
// spare width.
constexpr uint32_t kListColumnToggles = 0x100;
constexpr uint32_t kListColumnFlexible = 0x200;

struct ListBox {
    uint32_t tag;
    uint32_t flags;
    int32_t rowHeight;
    int32_t editRow;
    int32_t dragRow;
    int32_t columnCount;
    int32_t rowCount;
    int32_t currentRow;
    View* scrollView;
    View* listView;
    WordList* columns; // one word per column: kind << 16 | width
    WordList* rows;    // word 0 holds no row
    void* owner;
    ShortString typeAhead;
};

// The cell-text hook of the list dialog in front (one at a time): the text of a cell, or none.
using ListBoxCellTextHook = std::function<bool(ListBox* list, int32_t row, int32_t column, std::string& text)>;
extern ListBoxCellTextHook ListBoxCellText;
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

// The scroll view at the frame in the container and the list view inside it; returns the list view.
View* ListBoxBuildViews(View* container, GfxRect frame, ListBox* list);
// Shares the spare width out among the flexible columns.
void ListBoxFitColumns(ListBox* list);
void ListBoxSetHeight(ListBox* list, int32_t rows);
// At least four rows shown and no empty space below the last row.
void ListBoxSetWindowLimits(Win* window, ListBox* list, double minimumWidth, double maximumWidth);

// Drawing into a flipped context: the rows that reach the dirty rectangle.
void ListBoxDraw(ListBox* list, GfxContext* ctx, const GfxRect& dirty);
// The row under a point of the list view (0 outside the rows); with ListFilter the row of the n-th shown line.
int32_t ListBoxRowAt(const ListBox* list, GfxPoint point);
int32_t ListBoxVisibleRow(const ListBox* list, int32_t line);
// A click in the list view: selection (a double click ends the dialog with the row) or the cell's own action.
void ListBoxClick(ListBox* list, GfxPoint point, int clickCount);
void ListBoxSelectRow(ListBox* list, int32_t row);
void ListBoxScrollToRow(ListBox* list, int32_t row);
// The dialog window's keys; the character handled, 0 when the key is left to others.
uint32_t ListBoxOnKeyDown(ListBox* list, const WinKeyEvent& key);
uint32_t ListBoxTypeAhead(ListBox* list, uint32_t character, uint32_t now);
// OK (tag) is enabled while the current row holds a word above 0.
void ListBoxEnableOK(View* content, ListBox* list, int64_t tag);
