// Actions on the pages of the open project: showing a page in the schematic window and moving between pages, new,
// inserted, deleted and moved pages, the page limit, and the refresh of every window after pages changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/status.h"

struct GraphicRecord;
struct Win;

// Message number of the page limit ("The page array is exceeded!").
constexpr int32_t kMessagePageLimit = 16646;
// What a key handler answers for a key it does not take.
constexpr OSStatusCode kEventNotHandled = -9874;

// The page record index of the page left last; 0 none.
extern uint32_t PagePrevious;

// The number of page records in use (flag 0x100).
uint32_t PageCountUsed();
// 0 while fewer pages than the project's largest page number are in use; otherwise the alert sound, message 16646
// with the limit, and 1.
int PageCheckLimit();

// Loads the page, binds its drawing record to the window and marks the page shown. 0; -1 when there is no such page
// or drawing; else the read's status (the window keeps its former page).
[[nodiscard]] OSStatusCode DocShowPage(Win* window, uint32_t page);
// The page is no longer shown: the automatic save runs, its drawing is released when unchanged and it becomes the
// page visited last. Nothing below 1.
void DocLeavePage(uint32_t page);
// Goes from the shown drawing to the page (when it is another page, at least 1): ends the text edit, shows it in
// the project window, leaves the former page and redraws. The page index now shown.
uint32_t DocGoToPage(GraphicRecord* shown, uint32_t page);
// The same by page number (nothing for a number no page has).
uint32_t WindowGoToPage(GraphicRecord* shown, int32_t number);
// Shows the nearest used page number at or below `number` (else the nearest above); without any page the window
// shows nothing.
void DocShowPageNumber(Win* window, int32_t number);
inline constexpr auto& WindowShowPageAfterDelete = DocShowPageNumber;
// A new page record of that number and format with a fresh drawing holding the default layer; the project is
// marked modified. Its index, or 0.
uint32_t PageCreate(int32_t number, int16_t format);
inline constexpr auto& PageCreateEmpty = PageCreate;

// Page navigation (Page menu, numbered commands): each beeps when the target is the page shown or there is none.
void PageGoFirst(GraphicRecord* g);
void PageGoLast(GraphicRecord* g);
void PageGoPrevious(GraphicRecord* g);
void PageGoNext(GraphicRecord* g);
void PageGoBack(GraphicRecord* g);
// Home, End, Page Up, Page Down and '/' without Command, Command-'+' and Command-'-': 0; other keys -9874. The
// modifiers are the window's key bits, Command 0x100.
constexpr uint32_t kPageKeyCommand = 0x100;
OSStatusCode PageNavigateKey(GraphicRecord* g, uint32_t modifiers, uint32_t character);

// The answers of the page dialogs. `confirmed` false is the dialog cancelled: nothing happens.
struct PageNewAnswer {
    bool confirmed = false;
    int32_t number = 0;
    int16_t format = 0;
};
struct PageRangeAnswer {
    bool confirmed = false;
    int32_t first = 0;
    int32_t last = 0;
    int32_t target = 0; // moves only
};
// What each dialog proposes: the next free number after the shown page with the project's page format; the shown
// page as first, last (and target) page.
PageNewAnswer PageNewProposal(Win* window);
PageRangeAnswer PageRangeProposal(Win* window);

// The page commands on the schematic window, with the dialog's answer.
void PageNewCommand(Win* window, const PageNewAnswer& answer);
// `file` is the open panel's choice (empty: cancelled).
void PageInsertCommand(Win* window, const std::string& file, const PageNewAnswer& answer);
void PageDeleteCommand(Win* window, const PageRangeAnswer& answer);
void PageMoveCommand(Win* window, const PageRangeAnswer& answer);

// The same commands as the Page menu runs them: the text edit is ended and the page limit checked first, then the
// page dialog (and for an insert the open panel) asks, proposing what PageNewProposal and PageRangeProposal give.
void PageNewCommand(Win* window);
void PageInsertCommand(Win* window);
void PageDeleteCommand(Win* window);
void PageMoveCommand(Win* window);
// The open-page dialog on the window's pages; the chosen page is shown (a beep when it is the page shown).
void PageGoChoose(Win* window);
// Saves the window's drawing as a page file chosen in the save panel; a failed write is shown. 0, 128 cancelled,
// or the failure.
OSStatusCode PageSaveTemplate(Win* window);
// A page file opened while the project is open: the page-number dialog asks for its number, the file becomes that
// page and is shown.
void ProjectInsertPageFile(const std::string& file, Win* window);

// The extension of the path's last component ("" for none; a leading dot starts no extension).
std::string FileNameExtension(const std::string& path);
// The file kinds a page can be made from.
std::vector<std::string> PageFileTypes();
inline constexpr auto& PageInsertFileTypes = PageFileTypes;
// Makes a page of that number from the file by its extension. 0; -1 without a message for a missing extension
// (message 840) or one outside the five; else the status of the read, whose failure is shown (group 1024). A PDF
// first asks which of its pages to take: 128 without a message when that is cancelled.
[[nodiscard]] OSStatusCode PageInsertFile(const std::string& file, int32_t number);
// An inserted page's objects are registered with the project.
void PageRegisterObjects(GraphicRecord* g);
// The symbols that a drawing read into the page placed from entry `first` on are registered with the project as an
// inserted page's are (their references made, the designations their labels show taken); the rest of the page is
// left alone. Nothing happens for a drawing that is no page of the project.
void PageRegisterImportedSymbols(GraphicRecord* g, int32_t first);

// The parts of registering a page that an inserted page and a page restored from its file share.
// The page texts the page's own page fields hold go back into its page record: texts 4 to 7, and with `all` also
// page text 1, the page's "=" and "+" names and its dates (a page registered afresh, whose project index is gone).
void PageTakeFieldTexts(GraphicRecord* g, bool all);
// List tables whose row source names a device tag: the tag index was written with another project index. A PLC
// module table shows every point again; a terminal-strip table keeps its strip only while that index still names a
// terminal strip, else it shows every terminal. The rows are recomputed.
void PageRecheckLists(GraphicRecord* g);
// After a page's symbols were registered: every symbol that names its main reference by the link number of the
// file is linked to the main reference on this page with that number (interruption points as a pair, aliases to
// their device, contacts to a slot of their kind), then the denotation texts (0xC8) of references that are no main
// reference are handed to their main reference, an internal interruption point keeping its own.
void SymRefLinkPageDevices(GraphicRecord* g);

// Every window of the project after pages were added, or after pages were deleted or moved.
// After pages were added, moved or removed: the page map rebuilt, every document window refreshed by its kind, the
// project marked modified and saved when the preferences ask for it.
void PagesChanged(bool change = true);
void ProjectRefreshAfterPageAdd();
void ProjectRefreshAfterPageChange();
inline constexpr auto& PageTextsChanged = ProjectRefreshAfterPageChange;
