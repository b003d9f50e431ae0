// The File menu of the single-page editions: its own items over page documents, symbol windows, lists, the library
// and the article master, and their enable rules by the kind of the front window. The smallest edition's menu has no
// article-master item, so every item after Open Library stands one place higher.
#pragma once

#include <cstdint>

struct Menu;
struct Win;

// Builds menu 257 of page documents and appends it to the menu bar.
void DocFileMenuBuild();
// Enables the items for the front window: without a window only New, Open and Open Library; the print titles follow
// the window's kind.
void DocFileMenuUpdate(Menu* menu, Win* window);
// Whether the item at the position (from 1, separators counted, in the current edition's menu) is enabled with a
// front window of the kind (kWindowNone: no window).
bool DocFileMenuItemEnabled(int position, uint32_t kind);

// The File items that act by the kind of the front window: a page document, a symbol window, the library, a list or
// the article master.
void DocFileCloseAllCommand();
void DocFileSaveCommand();
void DocFileSaveAllCommand();
void DocFileSaveAsCommand();
void DocFileExportCommand();
void FileMenuExportAll();
void FileMenuPrint();
void FileMenuPrintAll();
// Page Setup: in the smallest edition the schematic window's page format or the library's, nothing for a symbol
// editor; in the middle edition the fullest edition's command.
void FileMenuPageSetup();
