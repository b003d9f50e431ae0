// Page index window: list kind 4, one row per page number up to the project's largest allowed number, with the
// page attributes its title block shows edited in place, page marks, renumbering and the marked pages' commands.
#pragma once

#include <cstdint>

#include "core/short_string.h"
#include "core/geometry_types.h"

struct ListKindHooks;
struct ListWindowRecord;
struct Win;

extern const ListKindHooks kPageIndexHooks;

// Tool-bar commands of the page index besides export and print.
constexpr int32_t kCatalogInsertFile = 538;
constexpr int32_t kCatalogDeleteMarked = 548;
constexpr int32_t kCatalogPrintMarked = 549;

// The writes of the page attributes, installed by the editing layer that owns them.
struct CatalogPageEdits {
    void (*index)(const ShortString& text, uint32_t page);
    void (*sign)(const ShortString& text, uint32_t page);
    void (*created)(const ShortString& text, uint32_t page);
    void (*modified)(const ShortString& text, uint32_t page);
    int32_t (*anl)(const ShortString& text, uint32_t page, uint32_t flags);
    int32_t (*ort)(const ShortString& text, uint32_t page, uint32_t flags);
    int32_t (*text)(const ShortString& text, uint32_t page, int n);
    void (*afterRenumber)(); // the save a renumbering may ask for
};
void CatalogPageEditsInstall(const CatalogPageEdits& edits);

// The page commands the shell owns (new page, insert a file, delete and print the marked pages), reached from the
// tool bar; each takes the page index window. Unset ones beep.
struct CatalogPageCommands {
    void (*newPage)(Win* window);
    void (*insertFile)(Win* window);
    void (*deleteMarked)(Win* window);
    void (*printMarked)(Win* window);
    void (*goToPage)(int32_t number);                    // the schematic window shows that page
    void (*insertFileAt)(Win* window, int32_t number); // a file chosen and inserted as that page number
    void (*marksChanged)(Win* window);                 // the File and Page menus follow the window's marks
};
void CatalogPageCommandsInstall(const CatalogPageCommands& commands);

// The text of a page's cell in a column (the column id's low five bits are the code); the length. Empty without
// a page.
int32_t CatalogGetString(ShortString& out, uint32_t page, int32_t columnId);
// Option-click in a column: every page whose value in that column equals the clicked page's is marked (unmarked
// with unmark). On a row without a page every mark is cleared.
void CatalogMarkCell(ListWindowRecord* r, int32_t row, uint32_t code, bool unmark);
// Keeps the window's counts in step after pages were added, removed, renumbered or their texts changed.
void CatalogRefreshWindow(Win* window);
// The typed character a column takes (0 refuses it) and the column's length limit.
uint32_t CatalogCellKey(uint32_t code, uint32_t ch, int32_t& maxLength);
// Writes an edited cell into the page of the row: 0, or the refusal's message number (16642, 16643 for numbers).
int32_t CatalogCommitCell(ListWindowRecord* r, int32_t row, uint32_t code, const ShortString& text);
// The page takes the new number, and every position code and cross-reference follows: 0, or the refusal's message
// number (16642 out of range, 16643 in use).
int32_t PageRenumber(uint32_t page, int32_t number);
// A click in the page column: a double click opens the page (or inserts a file as that number on a row without a
// page); a single click on a page marks it (Shift adds it to the marks, else it becomes the only one) and drags the
// marked pages; on a row without a page it clears every mark.
void CatalogClickPage(ListWindowRecord* r, FloatPoint point, int clickCount);
// Drags the rows of the marked pages (drawn in an overlay) until the mouse is released and moves the pages by the
// rows between the current row and the drop row. 0, or the refusal of CatalogMoveMarked.
int32_t CatalogDragRows(ListWindowRecord* r, FloatPoint point);
// Moves every marked page by d numbers: 0, 16644 when one would leave 1 .. the largest allowed number, 16645 when
// one would land on a page in use that is not marked (nothing moves then, and the message is shown).
int32_t CatalogMoveMarked(int32_t d);
