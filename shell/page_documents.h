// Page documents of the two smaller editions: every schematic page is a page file shown in a schematic window of its
// own, with its own title, proxy file, modified mark and Window-menu item. New, Open (by extension and by the kind in
// the file header), the document's window, Save, Save As, Close and the closing of windows by kind at Quit.
#pragma once

#include <cstdint>
#include <string>

#include "core/status.h"

struct GraphicRecord;
struct Menu;
struct Win;

// Messages of page documents.
constexpr int32_t kMessagePageNumberOpen = 16647; // another open document carries the page number (^1)
constexpr int32_t kMessagePageArrayFull = 16646;  // every page number up to ^1 is taken
// Message bases of AlertFileError for reading and writing a page file.
constexpr int32_t kDocErrorBaseOpen = 1024, kDocErrorBaseSave = 1536;
// The largest page number of a page document.
constexpr int32_t kDocLargestPageNumber = 999;

// Start-up of the smaller editions: the opening of files handed to the program, the close of schematic windows, and
// the Window-menu choice of a document.
void PageDocumentsInstall();

// The Window-menu position (counted from 0) from which the documents are listed: 8 in the middle edition, 3 in the
// smallest.
int DocWindowMenuFirstPosition();

// ---- New
// File > New: the new-page dialog, then a new untitled document. 0.
int DocNewPage();
// Makes and registers the drawing record of a new page, then opens its untitled window. 0; the failure was shown.
int DocCreatePage(int32_t number, int32_t format);
// The window with the next untitled name for a new page; the record is released when no window can be made.
int DocOpenUntitledWindow(GraphicRecord* g);

// ---- Open
// File > Open: the open panel for several files, each opened by AppOpenDocumentURL.
int FileMenuOpen();
// Opens a file by its extension, and a file without one (or of a foreign extension) by the kind in its header.
int AppOpenDocumentURL(const std::string& url);
int AppOpenByFileKind(const std::string& url);
// A page file as a page document, or the window already showing it brought to the front.
int DocOpenPageFile(const std::string& url);
// The window of a drawing record read from the file, titled after the file, registered (by registerPage when given,
// else by the edition's step for an opened page); none (and the record released) on failure.
Win* DocOpenWindowForFile(const std::string& url, GraphicRecord* g, uint32_t option,
                          int (*registerPage)(GraphicRecord* g) = nullptr);
// The untitled window of a drawing record that takes the first free page number, registered; none (and the record
// released) on failure.
Win* DocOpenUntitled(GraphicRecord* g, uint32_t option);
// An older page file read and opened as a new untitled document.
int DocOpenAsUntitled(const std::string& url);
// Drawings of other formats imported into new page documents.
int DocOpenSVG(const std::string& url);
int DocOpenDXF(const std::string& url);
int DocOpenPDF(const std::string& url);
// Message 16647 when another open document has the record's page number. 0.
int DocWarnPageNumber(GraphicRecord* g);
// The lowest page number from 1 upward that no open document has; 0 when all are taken.
int32_t DocFirstFreePageNumber();

// ---- Save and close
// Writes the page to its proxy file; without one, Save As. 0, 128 cancelled, else the failure (shown).
[[nodiscard]] OSStatusCode DocSave(Win* window);
[[nodiscard]] OSStatusCode DocSaveAs(Win* window);
// Asks to save a modified document, then disposes its window. 0, 128 cancelled, else the failure of the save.
[[nodiscard]] OSStatusCode DocClose(Win* window);
// Ends editing, unregisters the page, removes the Window-menu item and disposes window and drawing record.
[[nodiscard]] OSStatusCode DocDisposeWindow(Win* window);

// ---- The window
// The schematic window of a page document: placed, cascaded, titled, shown and listed in the Window menu; none when
// it cannot be made (the caller releases the record).
Win* GraphicWindowCreate(GraphicRecord* g, const std::string& name, uint32_t option);
// The document's name as its title shows it: the native extensions ("vr" and one character) are left out.
std::string DocTitleName(const std::string& fileName);
// The title: the name without its native extension and the 9-character paper suffix " (DIN A3)"; the digit is 4 less
// the paper code, a custom paper shows a minus sign.
std::string DocWindowTitle(const std::string& fileName, int16_t pageFormat);
// True while the window is a page document whose page is registered.
bool DocIsRegistered(Win* window);

// ---- The Window menu's documents
// Inserts the document's item, sorted by name, from the position (counted from 0); the window takes the next window
// number, which is the item's tag. The item's position counted from 1; 0 without a Window menu.
int WindowMenuAddDocument(Win* window, const std::string& name, int first);
// Removes the item and inserts it again under the new name, checked. 0.
int WindowMenuRenameDocument(Win* window, const std::string& name);
// Removes the item whose tag is the window's number. 0.
int WindowMenuRemoveDocument(Win* window);
// The item's choice: brings the window with that number to the front. 0.
int WindowMenuSelectDocument(int64_t number);
// The menu state of the document items: each is enabled, and checked exactly when its tag is the front window's
// number.
void WindowMenuCheckDocuments(Menu* menu, Win* front);

// ---- Registration with the shared project record
// The steps the documents take with the project record, by edition; a test replaces them to make one fail.
struct DocRegistry {
    int (*registerNew)(GraphicRecord* g, int32_t number, int32_t format) = nullptr; // 0 or a status
    int (*registerOpened)(GraphicRecord* g) = nullptr;                              // 0 or a status
    void (*unregister)(GraphicRecord* g) = nullptr;
    int32_t (*firstFree)() = nullptr; // 0 when every page number is taken
};
// The steps of the current edition (the installed ones when a test has installed its own).
DocRegistry DocRegistryGet();
// Installs steps in place of the edition's (a null step keeps the edition's); the previous set is returned.
DocRegistry DocRegistryInstall(const DocRegistry& registry);
