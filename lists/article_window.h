// Article master window: list kind 10 over the article master data, one row per article and one column per field.
// Cells are edited in place; articles are marked, coloured, sorted by a column and filtered by the search field;
// rows are added, inserted and deleted; ranges of cells go to and come from the clipboard as tab-separated text
// with one step of Undo; the data is saved as a vra file.
#pragma once

#include <cstdint>
#include <string>

#include "core/short_string.h"
#include "core/status.h"

struct ListKindHooks;
struct ListWindowRecord;
struct Win;

extern const ListKindHooks kArticleWindowHooks;

// Tool-bar commands of the window besides export and print.
constexpr int32_t kArtCommandSave = 514;
constexpr int32_t kArtCommandImport = 516;

// Row-buffer modes of the window's Undo.
constexpr int32_t kArtUndoCleared = 1;
constexpr int32_t kArtUndoPasted = 2;
constexpr int32_t kArtUndoDeleted = 3;
constexpr int32_t kArtUndoAdded = 6;

// ---- Rows ----
// The article index shown in row n (shown rows counted); 0 for none.
int32_t ArtRowArticle(ListWindowRecord* r, int32_t row);
// Row i shows article i, no sort column; the search filter is applied again.
void ArtRowsResetOrder(ListWindowRecord* r);
// Orders every article by the header's sort column (text, or numeric for the number fields), equal texts by their
// keys and then by index; record order without a sort column or for the mounting and symbol columns. The search
// filter is applied again afterwards.
void ArtSortRows(ListWindowRecord* r);
// The numeric columns' comparison: runs of digits are taken by their value (leading zeros aside), so that 9.5 comes
// before 10; other bytes compare as they are. -1, 0 or 1.
int CompareNumerically(const std::string& a, const std::string& b);
// Shows only the articles with a visible editable field that starts with the search text (case folded); with an
// empty search text every row is shown again.
void ArtFilterRows(ListWindowRecord* r);

// ---- Cells and marks ----
// The character a column takes (0 refuses it with a beep) and its length limit, by the column's field.
uint32_t ArtCellKey(uint32_t field, uint32_t ch, int32_t& maxLength);
// Every article whose field equals the given article's (letter case ignored as the master data compares) gets the
// check mark, or loses both marks with unmark.
void ArtMarkEqual(ListWindowRecord* r, int32_t article, int32_t field, bool unmark);
// Colour 0 to 4 for one article, or with article 0 for every checked article; ends editing or search first.
void ArtSetColor(ListWindowRecord* r, int32_t article, uint8_t color);
// The mounting choice for the article of the current row: the item of the mounting pop-up (0 changes nothing).
void ArtMountingChoose(ListWindowRecord* r, int32_t item);
// Marks the window and the master data modified.
void ArtWindowMarkModified(ListWindowRecord* r);
// The window's modified mark follows the master data's modified flag.
void ArtWindowShowModified(Win* window);
inline constexpr auto& ArticleWindowSetModified = ArtWindowShowModified;

// ---- Rows added and removed, clipboard and Undo ----
void ArtRowNew(ListWindowRecord* r);
void ArtRowInsert(ListWindowRecord* r, int32_t row);
// Asks before it deletes; false when nothing was deleted.
bool ArtRowDelete(ListWindowRecord* r, int32_t row);
bool ArtRowsDeleteMarked(ListWindowRecord* r);
void ArtSelectRow(ListWindowRecord* r, int32_t row);
// The selected cells' text: cells followed by a tab, or a CR in the last selected column; a single cell alone.
std::string ArtSelectionText(ListWindowRecord* r);
void ArtCopy(ListWindowRecord* r);
void ArtClear(ListWindowRecord* r);
void ArtPaste(ListWindowRecord* r);
// Writes a tab-separated table into the selection from its first cell (grown to hold it, repeated over a larger
// selection), keeping the replaced text for Undo.
void ArtPasteText(ListWindowRecord* r, const std::string& text);
void ArtUndo(ListWindowRecord* r);
// The row menu of a row number and the tool bar's Action menu by their item numbers (as chosen from the menus).
void ArtRowMenuChoose(ListWindowRecord* r, int32_t row, int32_t item);
void ArtActionChoose(ListWindowRecord* r, int32_t item);

// ---- The window and its file ----
// The article master window; none when closed.
Win* ArtWindowGet();
// Opens the window over an empty master data table, titled untitled; none when it cannot be made.
Win* ArtWindowNew();
// Closes an open window (a cancelled save question stops here with 128), loads the vra file and opens the window
// on it; a file that cannot be loaded is told with its file error. 0, 128 or the load's status.
OSStatusCode ArtOpenFile(const std::string& path);
inline constexpr auto& ArticleOpenFile = ArtOpenFile;
// Closes an open window, opens a new one and imports the separated-text (kind 'txt', 'csv') or XML ('xml') file
// into it. The window has no file then: Save asks for one, and the imported file is never written nor kept as the
// article database. 0, 128 or -1 when nothing was imported.
OSStatusCode ArtOpenImportFile(const std::string& path, uint32_t kind);
inline constexpr auto& ArticleImport = ArtOpenImportFile;
// Opening a file of the article kinds from the file system (by extension or header kind): the same two.
inline constexpr auto& ArtDatabaseOpenURL = ArtOpenFile;
inline constexpr auto& ArtImportURL = ArtOpenImportFile;
// The Window menu's Articles List: the open window to the front, else the article database's window.
Win* WindowArticlesCommand();
// Saves to the window's file (Save As without one); a failed write shows the file error and leaves the window
// modified. The writer's status; 0 when Save As was cancelled.
OSStatusCode ArtWindowSave(Win* window);
inline constexpr auto& ArticleSave = ArtWindowSave;
OSStatusCode ArtWindowSaveAs(Win* window);
inline constexpr auto& ArticleSaveAs = ArtWindowSaveAs;
// File > Save and Save As with the article master window in front.
inline constexpr auto& ArtDatabaseSave = ArtWindowSave;
inline constexpr auto& ArtDatabaseSaveAs = ArtWindowSaveAs;
// Stores the column state and asks to save a modified window: 128 when cancelled or the save failed (the window
// stays), else 0 with the window and the master data released.
OSStatusCode ArtWindowClose(Win* window);
// The column widths and visibility from / into the master data record (the last column is not kept).
void ArtWindowRestoreColumns(ListWindowRecord* r);
void ArtWindowStoreColumns(ListWindowRecord* r);
// The window's record is going: the master data is released and the search text emptied; an import that was never
// saved gives the master data back the database file it had before.
void ArtWindowDispose(ListWindowRecord* r);
// Imports a chosen file into the open window (the tool bar's Import).
void ArtImportCommand(ListWindowRecord* r);
inline constexpr auto& ArticleImportCommand = ArtImportCommand;
