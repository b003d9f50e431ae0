// The library window's LibAction pop-up (symbol, sector and group commands and the sectors to show) and its group
// pop-up, and the commands behind them that need a panel or a dialog.
#pragma once

#include <cstdint>

struct Menu;

// The menu of the action button: items of text group 288, then one item per sector; Modify and Delete disabled
// without symbols, the current sector checked. The caller releases it.
Menu* LibraryActionMenu();
// Modify and Delete disabled without symbols, the current sector's item checked.
void LibraryActionMenuState(Menu* menu);
// Runs item n of that menu (1-based; 13 and on show sector n - 13).
void LibraryDoAction(int32_t item);
// The group pop-up's choice n (1-based) shows group n - 1.
void LibraryChooseGroup(int32_t item);

// ---- The commands
void LibraryNewSymbol();
void LibraryImportSymbols();
void LibraryExportSymbol();
void LibraryExportGroup();
inline constexpr auto& LibraryExportAll = LibraryExportGroup;
// Export all with the library window in front, in the editions whose Export never looks at the Option key.
inline constexpr auto& LibraryExportSector = LibraryExportGroup;
void LibraryNewSector();
void LibraryAskImportSector();
void LibraryRenameSectors();
void LibraryRenameGroups();
