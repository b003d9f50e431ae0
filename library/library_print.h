// Printing the library: the current group, or every group of the range chosen in the Print dialog, 32 symbols to a
// landscape page under a header with the sector, the group, the page and the date.
#pragma once

#include <cstdint>

#include "platform/gfx.h"

struct GraphicPrint;

constexpr int32_t kLibrarySymbolsPerPage = 32;

// Pages of a group of that many symbols: one more than the full pages (an empty group prints its header).
int32_t LibraryPrintPageCount(int32_t symbols);
// Draws page `page` (1-based, of `pages`) of the current group, whose first symbol is `first`, into a context whose
// space is the paper in points, y up, of the given size. The page is landscape on the paper: its long side runs up
// the paper's height, so that the swap of the axes and the paper's upward y together turn it without mirroring.
void LibraryPrintPage(GfxContext* ctx, double paperWidth, double paperHeight, int32_t first, int32_t page,
                      int32_t pages);
// File > Print (all false) and Print All (all true) with the library window in front. The group shown before stays.
void LibraryPrint(bool all);
// File > Print Library Group: the group shown.
void LibraryPrintSector();
// File > Print Library Sector: every group of the page range the print dialog gives; the group shown stays.
void LibraryPrintAll();
// File > Page Setup with the library window in front: the page-setup dialog on the library window's page format,
// which its print jobs use while the window stays open. True when the dialog was accepted; nothing without the
// window.
bool LibraryPageSetup();
// The library window's page format once a Page Setup was accepted; none before, or without the window.
const GraphicPrint* LibraryPageFormat();
