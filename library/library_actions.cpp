// The library window's pop-up menus and the commands behind them.
#include "library/library_actions.h"

#include <string>
#include <vector>

#include "core/file_services.h"
#include "core/window_kinds.h"
#include "library/library_commands.h"
#include "library/library_dialogs.h"
#include "library/library_folder.h"
#include "library/library_sectors.h"
#include "library/library_symbols.h"
#include "library/library_window.h"
#include "library/symbol_file.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/menu_build.h"
#include "ui/panels.h"
#include "ui/value_dialogs.h"

namespace {

// Builds the library window's action menu and carries out the commands chosen from it. Item
// numbers tie the two together: LibraryActionMenu lays the items out by position, and
// LibraryDoAction switches on those same positions, so a change to one needs the other changed
// too. Commands that need an answer ask through a panel or dialog and stop on cancel; those that
// add or rename sectors or groups then refresh the window.
constexpr int32_t kActionTexts = 288;
// Commands and a separator fill 1 to 11 and another separator takes 12, so sector 0 is item 13 and
// sector 2 item 15.
constexpr int32_t kFirstSectorItem = 13;
// Panel codes: one library, symbol files, a symbol file to write, a folder for a group.
constexpr int32_t kPanelLibrary = 19, kPanelSymbols = 21, kPanelSymbolFile = 37, kPanelGroupFolder = 69;
constexpr int32_t kDialogNewSector = 8812, kDialogGroupNames = 8710, kDialogSectorNames = 8720,
                  kDialogChooseSector = 8730;
constexpr int32_t kMessageSectorNotMade = 545;

// Callback for LibraryImportSectorFrom: the dialog counts from 1, the result from 0, so 3 becomes
// 2, and a dialog without a choice gives -1.
int32_t ChooseSector(const PStringTable* sectors, int32_t) {
    int chosen = DialogRunSelectSector(sectors, kDialogChooseSector);
    return chosen >= 1 ? chosen - 1 : -1;
}

} // namespace

Menu* LibraryActionMenu() {
    Menu* menu = MenuCreate("LibAction");
    if (!menu) return nullptr;
    for (uint32_t item = 1; item <= 11; ++item) {
        // The separator uses up number 6, so the text number of the later items still equals their
        // position in the menu.
        if (item == 6) {
            MenuAddSeparator(menu);
            continue;
        }
        MenuAddItem(menu, kActionTexts, item, 0, {});
    }
    MenuAddSeparator(menu);
    LibrarySectorMenu(libraryState, menu);
    // Comes after the sector items are in, because the tick goes on one of them.
    LibraryActionMenuState(menu);
    return menu;
}

// Disables items but does not enable them again, so it expects a newly built menu.
void LibraryActionMenuState(Menu* menu) {
    if (libraryState.symbolCount < 1) {
        MenuItemSetEnabled(MenuGetItem(menu, 2), false);
        MenuItemSetEnabled(MenuGetItem(menu, 3), false);
    }
    if (MenuItem* current = MenuGetItem(menu, kFirstSectorItem + libraryState.currentSector))
        MenuItemSetState(current, 1);
}

void LibraryDoAction(int32_t item) {
    switch (item) {
    case 1:
        LibraryNewSymbol();
        break;
    case 2:
        static_cast<void>(LibraryModifySymbol());
        break;
    case 3:
        static_cast<void>(LibraryDeleteSymbol(true));
        break;
    case 4:
        LibraryImportSymbols();
        break;
    case 5:
        LibraryExportSymbol();
        break;
    case 7:
        LibraryNewSector();
        break;
    case 8:
        static_cast<void>(LibraryAskDeleteSector(true));
        break;
    case 9:
        LibraryAskImportSector();
        break;
    case 10:
        LibraryRenameSectors();
        break;
    case 11:
        LibraryRenameGroups();
        break;
    default:
        // Separators 6 and 12 would arrive here too and do nothing, as both lie below 13.
        if (item >= kFirstSectorItem) static_cast<void>(LibraryShowSector(item - kFirstSectorItem));
        break;
    }
}

void LibraryChooseGroup(int32_t item) {
    if (item >= 1) LibraryShowGroup(item - 1);
}

void LibraryNewSymbol() {
    LibraryWindowNewSymbol();
}

void LibraryImportSymbols() {
    if (!libraryOpen) return;
    for (const std::string& path : PanelOpenFiles("vrs", kPanelSymbols))
        static_cast<void>(LibraryImportSymbolFile(path));
}

// The record is released on each way out, also when copying fails or there is no stream.
void LibraryExportSymbol() {
    SymbolRecord record{};
    if (!LibraryCopyCurrentSymbol(record) || !record.stream) {
        SymbolRecordRelease(record);
        return;
    }
    std::string name = LibraryPlainFileName(SymbolRecordName(record));
    std::string path = PanelSaveFile(name, "vrs", kPanelSymbolFile);
    if (!path.empty()) {
        OSStatusCode status = SymbolSaveRecord(path, record);
        if (status != kStatusOK) AlertFileError(path, kMessageSaveError, status);
    }
    SymbolRecordRelease(record);
}

void LibraryExportGroup() {
    if (!libraryOpen) return;
    ShortString entry;
    LibraryGroupName(libraryState.groups, libraryState.currentGroup, entry, false);
    std::string path = PanelSaveNamed(LibraryPlainFileName(ShortStringView(entry)), kPanelGroupFolder);
    if (path.empty()) return;
    if (URLMakeFolder(path) != 0) {
        AlertFileError(path, kMessageSaveError, kStatusFolderNotMade);
        return;
    }
    static_cast<void>(LibraryExportGroupFiles(path));
}

void LibraryNewSector() {
    if (!libraryOpen) return;
    NameDialogRecord record{};
    record.maximumLength = 251;
    GetListText(record.name, kWindowLibrary, 10, 1);
    if (DialogRunName(record, kDialogNewSector) != 1) return;
    std::string library = LibraryGetPath();
    // LibraryFreePrefix receives this as a starting value; the result goes both into the new
    // sector and into its list entry, such as "S1 Motors".
    ShortString prefix = ShortStringFrom("S1");
    // The steps depend on one another and stop at the first failure, so a sector is listed only
    // after it was created.
    bool made = !library.empty() && LibraryFreePrefix(library, prefix) > 0 &&
                LibraryCreateSector(library, prefix) == kStatusOK &&
                LibraryAddSector(libraryState, ShortStringFrom(std::string(ShortStringView(prefix)) + " " +
                                                               std::string(ShortStringView(record.name)))) ==
                    kStatusOK;
    if (!made) {
        WinBeep();
        AlertShowMessage(kMessageSectorNotMade);
        return;
    }
    // The new sector was added last, so its number is the count less one.
    static_cast<void>(LibraryShowSector(libraryState.sectorCount - 1));
}

void LibraryAskImportSector() {
    if (!libraryOpen) return;
    // A library is a folder chosen as one document.
    std::string path = PanelOpenFile("vrl", kPanelLibrary);
    if (path.empty()) return;
    if (LibraryImportSectorFrom(libraryState, path, ChooseSector) == kStatusOK)
        static_cast<void>(LibraryShowSector(libraryState.sectorCount - 1));
}

// A failed write is reported, but the sector is shown again with the names edited in memory.
void LibraryRenameSectors() {
    if (!libraryOpen || DialogEditSectorNames(libraryState.sectors, kDialogSectorNames) != 1) return;
    if (LibraryWriteSectors(libraryState) != kStatusOK)
        AlertFileError(LibraryGetPath() + kLibraryIndexName, kMessageSaveError, kStatusSectionNotWritten);
    static_cast<void>(LibraryShowSector(libraryState.currentSector));
}

void LibraryRenameGroups() {
    if (!libraryOpen || DialogEditGroupNames(libraryState.groups, kDialogGroupNames) != 1) return;
    std::string sector = LibrarySectorPath(libraryState, libraryState.currentSector);
    // As with the sector names, a failed write is reported and the window is still told that its
    // content changed.
    if (LibraryWriteGroups(libraryState) != kStatusOK)
        AlertFileError(sector + kLibraryIndexName, kMessageSaveError, kStatusSectionNotWritten);
    LibraryWindowContentChanged();
}
