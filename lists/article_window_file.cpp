// Article master window: opening it on the article database, on a vra file or on an imported file, its column
// state, saving (Save and Save As with the file error on failure) and closing with the save question.
#include <filesystem>
#include <vector>

#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "library/article_file.h"
#include "library/article_import.h"
#include "library/articles.h"
#include "lists/article_window.h"
#include "lists/list_cells.h"
#include "lists/list_row_map.h"
#include "lists/list_window.h"
#include "platform/win.h"
#include "ui/alerts.h"
#include "ui/item_bar.h"
#include "ui/panels.h"
#include "ui/text_field.h"

namespace {

// Ties the article window to the data held once in artDatabase: it opens the window over new,
// loaded or imported data, writes that data to a file and closes it again. Opening a file or an
// import closes an open window first, and the index is rebuilt before a window is made. Two
// variables remember an import without a file until Save As gives it one or the window's disposal
// puts the former path back. Closing stores the column state, asks about changes and may run
// through Save into Save As.
constexpr int32_t kPanelSaveArticles = 36;
constexpr int32_t kPanelImportArticles = 20;
constexpr uint32_t kImportTxt = 0x747874; // 'txt'
constexpr uint32_t kImportCsv = 0x637376; // 'csv'
constexpr uint32_t kImportXml = 0x786D6C; // 'xml'

// While a window shows imported data that has not been saved yet, the master data has no file: the article
// database the user chose before is kept here and becomes the master data's file again when the window closes.
bool gUnsavedImport = false;
std::string gDatabaseBefore;

// Takes the columns in their present header order, the last one included. Without a header the
// list is empty. The id is cut to 16 bits and carries the printed and exported marks beside the
// column code.
std::vector<ArtColumn> HeaderColumns(const ListWindowRecord* r) {
    std::vector<ArtColumn> columns;
    for (int32_t i = 1; r->header && i <= ItemBarCount(r->header); ++i)
        columns.push_back({uint16_t(ItemBarGetItemId(r->header, i)), ItemBarGetItemWidth(r->header, i),
                           ItemBarTestItemFlags(r->header, i, kItemVisible) != 0});
    return columns;
}

// An empty path leaves title and proxy as they are. The modified mark is taken from the data's
// flag instead of being cleared, so data that already carries changes opens as modified.
void AfterLoad(Win* window, const std::string& file) {
    ListWindowRecord* r = ListRecordOf(window);
    if (!file.empty()) {
        WindowSetProxyURL(window, file);
        WindowSetTitleFromURL(window, file);
    }
    if (r) ArtWindowRestoreColumns(r);
    WindowSetModified(window, (artDatabase.flags & kArtModified) != 0);
}

// Opens list kind 10 over the master data in memory.
Win* OpenWindow() {
    Win* window = ListOpenWindow(kWindowArticles);
    return window;
}

// Needed after an import: the new articles have to be sorted and filtered in, and the checked
// count is taken afresh from the data because the old one no longer fits.
void RowsChanged(ListWindowRecord* r) {
    ArtSortRows(r);
    int32_t checked = 0;
    for (int32_t i = 1; i <= ArtIndexCount(); ++i)
        if (int32_t record = ArtRecordAt(i); record && (ArtGetFlags(record) & kArtCheckMark)) ++checked;
    r->markedCount = checked;
    ListWindowInvalidateStatus(r);
}

// The name for the save question: a proxy path ending in /lists/stock.vra gives stock.vra, and a
// window without a file gives its title.
std::string DocumentName(Win* window) {
    std::string proxy = WindowCopyProxyURL(window);
    if (!proxy.empty()) return std::filesystem::path(proxy).filename().string();
    return WinGetTitle(window);
}

} // namespace

// Called when the window's record is disposed: the master data is released and the search text emptied.
void ArtWindowDispose(ListWindowRecord*) {
    // The former path comes back only while the data still has no file; after a Save As the new
    // file stays. Both variables are then reset so that the next window does not inherit them.
    if (gUnsavedImport && artDatabase.file.empty()) artDatabase.file = gDatabaseBefore;
    gUnsavedImport = false;
    gDatabaseBefore.clear();
    ListFindTextCreate();
    ArtFree();
}

Win* ArtWindowGet() {
    return ListWindowOfKind(kWindowArticles);
}

Win* ArtWindowNew() {
    ArtCreateTable();
    if (!artDatabase.articles) return nullptr;
    ArtIndexRebuild();
    Win* window = OpenWindow();
    // Without a window nothing would release the table later, so it is freed here.
    if (window == nullptr) {
        ArtFree();
        return nullptr;
    }
    WinSetTitle(window, DefaultFileNameCreate(0));
    return window;
}

OSStatusCode ArtOpenFile(const std::string& path) {
    // The close must come before ArtFree, which would take the data away under an open window. A
    // save that failed during the close also counts as cancelled here.
    if (Win* open = ArtWindowGet())
        if (ArtWindowClose(open) != kStatusOK) return kStatusCancel;
    // Kept so that a failed load leaves the article database pointing at the file it had before.
    std::string before = artDatabase.file;
    ArtFree();
    ArtSetURL(path);
    OSStatusCode status = ArtLoadFile();
    if (status != kStatusOK) {
        ArtFree();
        artDatabase.file = before;
        AlertFileError(path, kMessageOpenError, status);
        return status;
    }
    ArtIndexRebuild();
    Win* window = OpenWindow();
    if (window == nullptr) {
        ArtFree();
        return kStatusSilent;
    }
    AfterLoad(window, artDatabase.file);
    return kStatusOK;
}

OSStatusCode ArtOpenImportFile(const std::string& path, uint32_t kind) {
    if (Win* open = ArtWindowGet())
        if (ArtWindowClose(open) != kStatusOK) return kStatusCancel;
    // Read after the close, because closing an unsaved import first puts the earlier database path
    // back, and that is the one to remember.
    std::string before = artDatabase.file;
    Win* window = ArtWindowNew();
    if (window == nullptr) return kStatusSilent;
    // The imported file is no article database: the data stays without a file until Save As gives it one.
    gUnsavedImport = true;
    gDatabaseBefore = before;
    artDatabase.file.clear();
    // Compares the low three characters, so a code with something in its top byte still matches:
    // 0x2E747874 becomes 0x747874, the txt kind.
    kind &= 0xFFFFFF;
    // An unknown kind keeps -1 and counts as nothing imported; the new window stays open all the
    // same.
    int32_t result = -1;
    if (kind == kImportTxt || kind == kImportCsv)
        result = ArtImportTextFile(path);
    else if (kind == kImportXml)
        result = ArtImportXML(path);
    ListWindowRecord* r = ListRecordOf(window);
    if (r) RowsChanged(r);
    if (result == 0) ArtWindowMarkModified(r);
    return result == 0 ? kStatusOK : kStatusSilent;
}

Win* WindowArticlesCommand() {
    if (Win* open = ArtWindowGet()) {
        WindowShowAndSelect(open);
        return open;
    }
    // Works on the database in memory. Unlike the other openers, a window that cannot be made
    // leaves the data loaded.
    if (ArtEnsureLoaded() != kStatusOK) return nullptr;
    ArtIndexRebuild();
    Win* window = OpenWindow();
    if (window == nullptr) return nullptr;
    AfterLoad(window, artDatabase.file);
    return window;
}

OSStatusCode ArtWindowSave(Win* window) {
    ListWindowRecord* r = ListRecordOf(window);
    if (r == nullptr) return kStatusSilent;
    // Text still being edited has to reach the data before it is written; if the cell refuses to
    // end editing, nothing is saved.
    if (ListEndEditing(r) != 0) return kStatusCancel;
    std::string file = WindowCopyProxyURL(window);
    // The window's proxy decides where Save writes. An unsaved import goes to Save As even if a
    // proxy is set.
    if (file.empty() || gUnsavedImport) return ArtWindowSaveAs(window);
    ArtSetURL(file);
    std::vector<ArtColumn> header = HeaderColumns(r);
    OSStatusCode status = ArtSaveFile(&header);
    if (status != kStatusOK) {
        AlertFileError(file, kMessageSaveError, status);
        return status;
    }
    WindowSetModified(window, false);
    return kStatusOK;
}

OSStatusCode ArtWindowSaveAs(Win* window) {
    ListWindowRecord* r = ListRecordOf(window);
    if (r == nullptr) return kStatusSilent;
    if (ListEndEditing(r) != 0) return kStatusCancel;
    std::string path = PanelSaveFile(WindowCopyDocumentName(window), "vra", kPanelSaveArticles);
    // A cancelled panel saves nothing, and a close that asked for the save stops.
    if (path.empty()) return kStatusCancel;
    // ArtSaveFile takes its target from the master data, so the path is set before writing and put
    // back on failure. Proxy and title change after a successful write, so a failed one leaves the
    // window on its old file.
    std::string before = artDatabase.file;
    ArtSetURL(path);
    std::vector<ArtColumn> header = HeaderColumns(r);
    OSStatusCode status = ArtSaveFile(&header);
    if (status != kStatusOK) {
        artDatabase.file = before;
        AlertFileError(path, kMessageSaveError, status);
        return status;
    }
    // From here on disposal no longer replaces the path with the former database.
    gUnsavedImport = false;
    WindowSetProxyURL(window, artDatabase.file);
    WindowSetTitleFromURL(window, artDatabase.file);
    WindowSetModified(window, false);
    return kStatusOK;
}

OSStatusCode ArtWindowClose(Win* window) {
    ListWindowRecord* r = ListRecordOf(window);
    if (r == nullptr) return kStatusOK;
    if (ListEndEditing(r) != 0) return kStatusCancel;
    // The header disappears with the window, so its state is copied to the data before anything is
    // asked or closed.
    ArtWindowStoreColumns(r);
    // Answer 1 saves, 2 cancels, and another answer closes without saving. A cancelled Save As
    // returns its status here and the window stays open.
    if (WinIsModified(window) || (artDatabase.flags & kArtModified)) {
        int answer = AlertSaveChangesFor(ShortStringFrom(DocumentName(window)));
        if (answer == 2) return kStatusCancel;
        if (answer == 1) {
            OSStatusCode status = ArtWindowSave(window);
            if (status != kStatusOK) return status;
        }
    }
    ListCloseWindow(window);
    return kStatusOK;
}

void ArtWindowRestoreColumns(ListWindowRecord* r) {
    if (r == nullptr || r->header == nullptr) return;
    int32_t n = ItemBarCount(r->header);
    for (int32_t i = 1; i < n; ++i) {
        uint32_t field = ListColumnCode(r->header, i);
        // Width 0 means no stored state for this field, so the column keeps its defaults. The
        // field is also the index into 32-entry tables.
        if (field >= 32 || artDatabase.columnWidths[field] == 0) continue;
        uint8_t flags = artDatabase.columnFlags[field];
        ItemBarItem* item = ItemBarGetItem(r->header, i);
        if (item == nullptr) continue;
        // Bit 1 is printed, 2 exported, 4 visible: flags of 5 give a printed, visible column that
        // is not exported.
        item->id = (item->id & ~(kColumnPrinted | kColumnExported)) | ((flags & 1) ? kColumnPrinted : 0) |
                   ((flags & 2) ? kColumnExported : 0);
        if (flags & 4)
            item->flags |= kItemVisible;
        else
            item->flags &= ~kItemVisible;
        item->w = float(artDatabase.columnWidths[field]);
    }
    // The items were changed directly, so the header must be laid out again to take up the new
    // widths.
    ListRelayoutHeader(r);
}

// State is filed under the column code and not the position, so it fits again when the columns
// stand in another order. Widths lose their fraction: 80.6 is kept as 80.
void ArtWindowStoreColumns(ListWindowRecord* r) {
    if (r == nullptr || r->header == nullptr) return;
    int32_t n = ItemBarCount(r->header);
    for (int32_t i = 1; i < n; ++i) {
        uint32_t field = ListColumnCode(r->header, i);
        if (field >= 32) continue;
        int32_t id = ItemBarGetItemId(r->header, i);
        artDatabase.columnWidths[field] = uint16_t(ItemBarGetItemWidth(r->header, i));
        artDatabase.columnFlags[field] = uint8_t(((id & kColumnPrinted) ? 1 : 0) | ((id & kColumnExported) ? 2 : 0) |
                                                 (ItemBarTestItemFlags(r->header, i, kItemVisible) ? 4 : 0));
    }
}

// Imports into the data already shown, and the window keeps its file, in contrast to
// ArtOpenImportFile. Rows are sorted and counted again even after a failed import, so the list
// matches whatever the data holds.
void ArtImportCommand(ListWindowRecord* r) {
    if (r == nullptr || ListEndEditingOrSearch(r) != 0) return;
    std::string path = PanelOpenAny({"txt", "csv", "xml"}, kPanelImportArticles);
    if (path.empty()) return;
    if (ArtImportFile(path) == 0) ArtWindowMarkModified(r);
    RowsChanged(r);
}
