// Dialogs of the symbol library and the article master data: saving a symbol under a name and group (with the
// pop-up of the library's groups), the article types a symbol may take, picking an article type with a search,
// renaming the library's groups and sectors in place, and choosing a sector of a library that is taken over. Tables
// change only when the dialog ends with OK.
#pragma once

#include <cstdint>

#include "core/pstring_table.h"
#include "core/short_string.h"
#include "ui/value_dialogs.h"

struct Menu;
struct View;

struct SaveSymbolRecord {
    int32_t group; // in: a symbol identifier whose group is preselected (0: the library's current group); out: index
    ShortString name;
};

struct ArtTypesRecord {
    PStringTable* types; // one short string per entry
    View* textView;      // set by the dialog while it runs
};

// The groups of the open library; the group of the symbol identifier checked, or with 0 the library's current group.
Menu* LibGroupMenu(int32_t id, uint32_t symbol);
// The group pop-up of the save dialog (LibGroupMenu).
Menu* PopupLibGroup(int32_t id, uint32_t symbol);
// The group 0 to 31 of a symbol identifier: letter codes "A" to "Z" give 0 to 25, "1" to "6" give 26 to 31.
int32_t LibraryGroupOf(uint32_t symbol);

// Dialog 8600: 1 save as a new symbol, 2 replace the symbol, 0 cancel.
int DialogRunSaveSymbol(SaveSymbolRecord& record, int32_t dialogId);
int DialogSaveSymbol(SaveSymbolRecord& record, int32_t dialogId);
// Dialog 8650: the types edited as text, one per line; 1 OK (table rewritten), 0 cancel.
int DialogRunArtTypes(ArtTypesRecord& record, const ShortString& symbolName, int32_t dialogId);
inline constexpr auto& DialogRunArticleTypes = DialogRunArtTypes;
// Dialog 8660 over the loaded article master data: the chosen row (1 ...) with the record's name set to the
// article's type, or 0.
int DialogRunSelectArtType(NameDialogRecord& record, int32_t dialogId);
inline constexpr auto& ArticleDialogRun = DialogRunSelectArtType;
inline constexpr auto& DialogRunArticleChoice = DialogRunSelectArtType;
// Dialog 8710: the group entries ("A Motors") renamed in place; 1 OK (table rewritten), 0 cancel.
int DialogRunGroupNames(PStringTable* groups, int32_t dialogId);
int DialogEditGroupNames(PStringTable* groups, int32_t dialogId);
// Dialog 8720: the sector entries ("ET Electrical engineering") renamed in place; rows may be dragged, and every
// entry is written back to the index it came from.
int DialogRunSectorNames(PStringTable* sectors, int32_t dialogId);
int DialogEditSectorNames(PStringTable* sectors, int32_t dialogId);
// Dialog 8730: the chosen row (1 ...), 0 cancel.
int DialogRunSelectSector(const PStringTable* sectors, int32_t dialogId);
inline constexpr auto& DialogRunListChoice = DialogRunSelectSector;
