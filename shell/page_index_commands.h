// The page commands with the page index in front: a new page, a file inserted as a page, the marked pages deleted
// or printed; reached from the index's tool bar and the Page menu. The project's schematic window shows the pages.
#pragma once

#include <cstdint>

struct Win;

void CatalogNewPage(Win* window);
void CatalogInsertFile(Win* window);
inline constexpr auto& CatalogInsertFileCommand = CatalogInsertFile;
void CatalogDeleteMarked(Win* window);
inline constexpr auto& CatalogDeleteMarkedCommand = CatalogDeleteMarked;
// The Page menu's Insert Page and Delete Page with the page index in front.
inline void CatalogInsertPage(Win* window) {
    CatalogInsertFile(window);
}
inline void CatalogDeletePages(Win* window) {
    CatalogDeleteMarked(window);
}
void CatalogPrintMarked();
// The schematic window comes to the front showing the page with that number.
void CatalogGoToPage(int32_t number);
// A file chosen in the open panel is inserted as the page with that number.
void CatalogInsertFileAt(Win* window, int32_t number);
// Installs the commands into the page index and the page-attribute writes of the editing layer (at start-up).
void PageIndexCommandsInstall();
