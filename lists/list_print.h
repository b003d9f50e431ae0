// Printing a list window: the sheet a list page is laid out on, the page count and where each page starts, the
// page frame (heading, title, column titles, rules, page text and date) and the rows, drawn through the print
// session with the list window's own print record.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"

struct GfxContext;
struct ListWindowRecord;
struct PrintFormatValues;
struct Win;

// The sheet of a list page in sheet units and the print rectangle inside it; the rows follow 16 units apart.
struct ListPrintLayout {
    float sheetWidth;  // 840 s portrait, 1188 s landscape
    float sheetHeight; // 1188 s portrait, 840 s landscape
    FloatRect rect;    // the print rectangle
    float scale;       // s
    bool landscape;
};

constexpr float kListPrintRowHeight = 16;

// The sum of the print widths of the printed columns (header items from 2 on with id bit 0x1000), less 4, cut to an
// integer.
int32_t ListPrintTableWidth(const ListWindowRecord* r);
// The sheet for a table width: portrait at scale 1 up to 720; a little wider stays portrait and is scaled down to
// fit; more than 1.2 x 720 turns to landscape, whose print rectangle is then exactly as wide as the table.
ListPrintLayout ListPrintSheet(int32_t tableWidth);
// Pages needed for the output rows on a print rectangle of the height; an empty list still prints one page.
int32_t ListPrintPageCount(ListWindowRecord* r, float printHeight);
// The row after which page `page` (from 1) begins: the rows of the pages before it are skipped as they print.
int32_t ListPrintFirstRow(ListWindowRecord* r, const FloatRect& printRect, int32_t page);

// Concatenates onto the context the map of a sheet of width x height (y down) onto the format's adjusted paper:
// the sheet fills the paper's width, centred, or, when sheet and paper differ in orientation, is turned a quarter
// with its top edge along the paper's left edge. 0, or kPrintErrorBadValue when paper or sheet has no area.
int32_t PrintFitSheet(const PrintFormatValues& format, GfxContext* ctx, float sheetWidth, float sheetHeight);

// Draws a page's frame into the current context: the list heading, the title, the column titles between two
// rules, and at the bottom a rule, "page p of n" and today's date.
void ListPrintPageFrame(ListWindowRecord* r, const FloatRect& printRect, int32_t page, int32_t pageCount);
// Draws the output rows that fit on a page after the start row into the current context; the last row handled,
// after which the next page goes on.
int32_t ListPrintRows(ListWindowRecord* r, const FloatRect& printRect, int32_t startRow);

// The print session of a list window: print dialog, then every page of the range chosen in it. The choices of the
// dialog are kept in the window's print record. 0, 128 when cancelled, or the print failure (already told).
int32_t ListPrintJob(ListWindowRecord* r);
// File > Page Setup with a list window in front: Page Setup on the window's print record.
void ListPageSetup(Win* window);
