/*
 * Builds and runs the library's modal dialogs: saving a symbol, listing its article types, picking
 * a type from the article database, editing group or sector names and choosing a sector. Each one
 * lays out its controls, passes a pointer to the caller's record or to the list box to button
 * handlers without captures, and waits in DialogRun for the number a handler gives to DialogEnd.
 * The list dialogs draw their cells through global callbacks, and the name lists also share
 * CurrentNames. These globals are set before the views are built and cleared before the list is
 * disposed of, so two such dialogs must not run at once.
 */
#include "library/library_dialogs.h"

#include <algorithm>
#include <string>

#include "core/overlay_menu_items.h"
#include "core/status.h"
#include "library/articles.h"
#include "library/library_folder.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "texts/text_lookup.h"
#include "ui/dialog_toolkit.h"
#include "ui/list_box.h"

namespace {

constexpr int kNameBuffer = 63;

View* Content(View* control) {
    return WinGetContentView(ViewGetWindow(control));
}

int32_t TableCount(const PStringTable* table) {
    return table ? RecordArrayCount(table) : 0;
}

// Indexes count from 0 while the table's records count from 1, hence the + 1. An index outside the
// table, or a null table, reads nothing.
ShortString EntryAt(const PStringTable* table, int32_t index) {
    ShortString s;
    if (index >= 0 && index < TableCount(table))
        PStringTableGet(table, PStringTableRecordOffset(table, index + 1), 0, s);
    return s;
}

void ReplaceEntry(PStringTable* table, int32_t index, const ShortString& entry) {
    if (index >= 0 && index < TableCount(table))
        PStringTableReplace(table, PStringTableRecordOffset(table, index + 1), 0, entry);
}

// A null source gives an empty copy; null comes back only when the new table could not be created.
// The caller releases the copy with ReleaseRef.
PStringTable* CopyTable(const PStringTable* table) {
    PStringTable* copy = RecordArrayCreate(1, 0);
    for (int32_t i = 0; copy && i < TableCount(table); ++i)
        PStringTableAppendString(copy, EntryAt(table, i));
    return copy;
}

// Item numbers count from 1, which leaves 0 free to mean that no item is checked.
int CheckedItem(Menu* menu) {
    for (int i = 1; i <= MenuCountItems(menu); ++i)
        if (MenuItemGetState(MenuGetItem(menu, i)) != 0) return i;
    return 0;
}

// ---- Article types

// The article type begins with the text: every byte pair agrees with bits 0x20 and 0x80 ignored.
bool TypeBeginsWith(int32_t record, const ShortString& text) {
    ShortString type;
    ArtGetField(type, record, kArtFieldType);
    if (type.length < text.length) return false;
    // The mask hides the case of ASCII letters: 'r' (0x72) and 'R' (0x52) differ by 0x20 and
    // match, while 'R' and 'S' (0x53) differ by 0x01 and do not. Some other pairs match too, such
    // as '[' (0x5B) and '{' (0x7B).
    for (int k = 0; k < text.length; ++k)
        if (((uint8_t(type.text[k]) ^ uint8_t(text.text[k])) & ~0xA0u) != 0) return false;
    return true;
}

// What the search field's handler gets as its data pointer. It lives on the stack of
// DialogRunSelectArtType, which stays in DialogRun as long as the field can call back.
struct SelectState {
    ListBox* list;
};

// Filters by the sign of the row words: a row that does not match has its record offset stored
// negated, so 420 becomes -420, and readers of the rows accept only positive words. Each pass
// first shows every row again, so shortening the text brings back rows that a longer text had
// hidden. An empty text keeps them all.
void FilterArticles(View* field, int event, void* data) {
    if (event != 1) return;
    ListBox* list = static_cast<SelectState*>(data)->list;
    View* view = Content(field);
    ShortString text;
    DialogGetText(view, 6, text, kNameBuffer);
    int32_t kept = 0;
    for (int32_t r = 1; r <= list->rowCount; ++r) {
        int32_t word = ListBoxShowRow(list, r);
        if (text.length == 0 || TypeBeginsWith(word, text))
            ++kept;
        else
            ListBoxSetRow(list, r, -word);
    }
    // The height follows the kept rows only, and the list returns to its top because the former
    // scroll position may lie beyond the shortened list.
    ListBoxSetHeight(list, kept);
    ListBoxScrollToRow(list, 1);
    DialogInvalidateWide(field);
    ListBoxEnableOK(view, list, 1);
}

// ---- Group and sector names

struct NamesState {
    // A working copy owned by the function that runs the dialog; the caller's table is not touched
    // through it.
    PStringTable* copy;
    int32_t codeLength; // 1 for groups, 2 for sectors
    bool byWord;        // rows address their entry through their word (sectors), else through their place
};

// The cell callbacks receive no data pointer of their own, so they reach the running dialog's
// state here. It points to a local variable of that dialog's function and must be null again
// before the function returns; while it is null the callbacks do nothing.
NamesState* CurrentNames = nullptr;

// Gives the entry's index from 0: row 3 of the groups is entry 2. For sectors the index is the
// row's word without its top four bits.
int32_t EntryIndex(ListBox* list, int32_t row) {
    return CurrentNames && CurrentNames->byWord ? ListBoxGetRow(list, row) & 0x0FFFFFFF : row - 1;
}

// Row 0 is refused, since it has no entry behind it. The text is read from the working copy at
// each call, so a committed edit shows as soon as the cell is drawn again.
bool NameCellText(ListBox* list, int32_t row, int32_t column, std::string& text) {
    if (!CurrentNames || row < 1) return false;
    int32_t index = EntryIndex(list, row);
    if (column == 0) {
        ShortString prefix = LibraryGetEntryPrefix(CurrentNames->copy, index, CurrentNames->codeLength);
        text = ShortStringToStd(prefix);
        return true;
    }
    ShortString name;
    if (CurrentNames->codeLength == 1)
        LibraryGroupName(CurrentNames->copy, index, name, true);
    else
        LibrarySectorName(CurrentNames->copy, index, name, true);
    text = ShortStringToStd(name);
    return true;
}

// The prefix is taken from the old entry and put in front of the typed text, so an edit can change
// the name but not the code. Prefix "A" and text "Relays" are stored as "A Relays"; an empty text
// leaves just "A", without a trailing blank.
void NameCellCommit(ListBox* list, int32_t row, int32_t, const ShortString& text) {
    if (!CurrentNames) return;
    int32_t index = EntryIndex(list, row);
    std::string entry = ShortStringToStd(LibraryGetEntryPrefix(CurrentNames->copy, index, CurrentNames->codeLength));
    if (text.length) entry += " " + ShortStringToStd(text);
    ReplaceEntry(CurrentNames->copy, index, ShortStringFrom(entry));
}

// Edits the names in a copy and returns 1 after OK; cancelling, or failing to create the copy or
// the dialog, returns 0 and leaves the caller's table alone.
int RunNames(PStringTable* table, int32_t dialogId, bool sectors) {
    int32_t n = TableCount(table);
    NamesState state{CopyTable(table), sectors ? 2 : 1, sectors};
    if (!state.copy) return 0;
    ListBox* list = ListBoxCreate(FourCC("List"), sectors ? 0x20B0000 : 0x2080000, 25);
    if (sectors) {
        ListBoxSetColumnCount(list, 3);
        ListBoxSetColumn(list, 0, 30, 1);
        ListBoxSetColumn(list, 1, 170, 0xA08);
        ListBoxSetColumn(list, 2, 40, 0x412);
    } else {
        ListBoxSetColumnCount(list, 2);
        ListBoxSetColumn(list, 0, 24, 1);
        ListBoxSetColumn(list, 1, 300, 0xA08);
    }
    ListBoxSetRowCount(list, n);
    ListBoxNumberRows(list);
    // State and callbacks have to be in place before the views are built, because the list asks
    // them for the text of its cells.
    CurrentNames = &state;
    ListBoxCellText = NameCellText;
    ListBoxCellCommit = NameCellCommit;
    GfxRect size = sectors ? GfxRect{0, 0, 300, 400} : GfxRect{0, 0, 400, 480};
    Win* dialog = DialogCreate(size, dialogId, 8);
    int result = 0;
    if (dialog) {
        ListBoxInstallHandlers(dialog, list);
        DialogAddOKButton(
            dialog, dialogId,
            [](View* ok, int, void* data) {
                // Has to come before DialogEnd: the commit writes into the copy, which is carried
                // over to the caller's table once DialogRun returns. Otherwise the name being
                // typed would be lost.
                ListBoxEndEdit(static_cast<ListBox*>(data)); // an open edit is committed
                DialogEnd(ViewGetWindow(ok), 1);
            },
            list);
        DialogAddCancelButton(dialog, dialogId);
        View* content = WinGetContentView(dialog);
        ListBoxBuildViews(content, GfxRect{20, 40, size.w - 40, size.h - 100}, list);
        ListBoxFitColumns(list);
        ListBoxCreateEditField(list);
        ListBoxSetWindowLimits(dialog, list, size.w, size.w);
        result = DialogRun(dialog);
    }
    // Only OK carries the copy back. Editing replaces entries and never adds or removes one, so
    // the row count n taken at the start still fits both tables.
    if (result == 1)
        for (int32_t i = n - 1; i >= 0; --i)
            ReplaceEntry(table, i, EntryAt(state.copy, i));
    // The callbacks and the state pointer are cleared before list and copy are released, so that
    // no late call can reach either of them.
    ListBoxCellText = nullptr;
    ListBoxCellCommit = nullptr;
    CurrentNames = nullptr;
    ListBoxDispose(list);
    ReleaseRef(state.copy);
    return result == 1 ? 1 : 0;
}

} // namespace

// Reads the group from the second-lowest byte of the identifier, giving 0 to 31. Letters come
// first: 'A' (65) gives 96 & 31 = 0 and 'Z' (90) gives 121 & 31 = 25. Digits follow: '1' (49)
// gives 58 & 31 = 26 and '6' (54) gives 63 & 31 = 31. Bits above the low five of the sum drop out,
// so the sector part has no influence and small letters count as capitals.
int32_t LibraryGroupOf(uint32_t symbol) {
    uint32_t s = symbol >> 8;
    return int32_t((s & 127) < 65 ? (s + 9) & 31 : (s + 31) & 31);
}

// An article's data text as the article dialogs show it.
static std::string ArtDataText(int32_t record) {
    return ArtMenuItemText(record);
}

// One item per group of the open library.
static void LibraryFillGroupMenu(LibraryState& library, Menu* menu) {
    LibraryGroupMenu(library, menu);
}

Menu* PopupLibGroup(int32_t id, uint32_t symbol) {
    return LibGroupMenu(id, symbol);
}

// Symbol 0 stands for no symbol and checks the library's current group instead. The group counts
// from 0 and the menu from 1; a group without an item, as when no library is open and the menu is
// empty, leaves nothing checked.
Menu* LibGroupMenu(int32_t, uint32_t symbol) {
    Menu* menu = MenuCreate("LibGroup");
    if (!menu) return nullptr;
    if (libraryOpen) LibraryFillGroupMenu(libraryState, menu);
    int32_t group = symbol != 0 ? LibraryGroupOf(symbol) : libraryState.currentGroup;
    int item = group + 1;
    if (item >= 1 && item <= MenuCountItems(menu)) MenuSetItemState(menu, item, 1);
    return menu;
}

// ---- Save symbol

int DialogSaveSymbol(SaveSymbolRecord& record, int32_t dialogId) {
    return DialogRunSaveSymbol(record, dialogId);
}

// Returns 1 for OK and 2 for the replace button, so the caller can tell a new symbol from an
// overwrite. Both refuse an empty name with a beep and keep the dialog open. Replace stores only
// the name, OK also the group; the record is written nowhere else, so cancelling leaves it as it
// was.
int DialogRunSaveSymbol(SaveSymbolRecord& record, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 480, 180}, dialogId, 8);
    if (!dialog) return 0;
    // The width may grow from 480 to 600 while equal limits hold the height at 180.
    DialogSetSizeLimits(dialog, 480, 600, 180, 180);
    View* content = WinGetContentView(dialog);
    View* replace = DialogAddPushButton(content, GfxRect{20, 136, 100, 20}, dialogId, 3, 0);
    ViewSetTag(replace, 3);
    ViewSetAutoresizing(replace, 8);
    DialogSetHandler(
        replace,
        [](View* button, int, void* data) {
            auto& r = *static_cast<SaveSymbolRecord*>(data);
            ShortString name;
            DialogGetText(Content(button), 6, name, kNameBuffer);
            if (name.length == 0) {
                WinBeep();
                return;
            }
            r.name = name;
            DialogEnd(ViewGetWindow(button), 2);
        },
        &record);
    DialogAddLabel(content, GfxRect{20, 40, 76, 20}, dialogId, 5, 1);
    DialogAddEditField(content, GfxRect{100, 40, 300, 20}, 6, record.name, {}, nullptr);
    DialogSetAutoresize(content, 6, 2);
    DialogAddLabel(content, GfxRect{20, 80, 76, 20}, dialogId, 7, 1);
    Menu* groups = PopupLibGroup(290, uint32_t(record.group));
    int checked = CheckedItem(groups);
    DialogAddPopup(content, GfxRect{100, 80, 300, 20}, 8, groups);
    // Menu items count from 1 and popup entries from 0; with no item checked the popup keeps its
    // own default.
    if (checked > 0) DialogSetPopupIndex(content, 8, checked - 1);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<SaveSymbolRecord*>(data);
            View* view = Content(ok);
            ShortString name;
            DialogGetText(view, 6, name, kNameBuffer);
            if (name.length == 0) {
                WinBeep();
                return;
            }
            r.name = name;
            // A negative index, meaning that nothing is chosen, becomes group 0.
            r.group = std::max(DialogGetPopupIndex(view, 8), 0);
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    DialogFocusControl(content, 6);
    return DialogRun(dialog);
}

// ---- Article types of a symbol

int DialogRunArtTypes(ArtTypesRecord& record, const ShortString& symbolName, int32_t dialogId) {
    Win* dialog = DialogCreate(GfxRect{0, 0, 320, 480}, dialogId, 8);
    if (!dialog) return 0;
    DialogSetSizeLimits(dialog, 320, 320, 400, 1000);
    View* content = WinGetContentView(dialog);
    DialogAddStyledLabel(content, GfxRect{20, 26, 280, 15}, dialogId, 15, 2, 2);
    DialogAddText(content, GfxRect{20, 50, 280, 20}, 5, symbolName, 2);
    DialogAddStyledLabel(content, GfxRect{20, 84, 280, 15}, dialogId, 16, 2, 0);
    // Kept in the record because the OK handler receives only the record and needs the view to
    // read the typed text.
    record.textView = DialogAddTextBox(content, GfxRect{20, 100, 280, 280});
    View* warning = DialogAddStyledLabel(content, GfxRect{20, 384, 280, 30}, dialogId, 17, 2, 0);
    if (warning) ViewSetAutoresizing(warning, 8);
    std::string text;
    for (int32_t i = 0; i < TableCount(record.types); ++i)
        text += ShortStringToStd(EntryAt(record.types, i)) + "\n";
    // Without types the box opens with an example text. Its carriage returns become line feeds,
    // the line end used for the entries above.
    if (text.empty()) {
        ShortString example;
        GetDialogText(example, dialogId, 8, 20);
        text = ShortStringToStd(example);
        std::replace(text.begin(), text.end(), '\r', '\n');
    }
    if (record.textView) TextViewSetText(record.textView, text);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) {
            auto& r = *static_cast<ArtTypesRecord*>(data);
            std::string typed = r.textView ? TextViewGetText(r.textView) : std::string();
            // The table is emptied from its last record and then filled afresh from the text,
            // which was read out beforehand. The table object stays the same, so the caller's
            // pointer remains valid.
            while (TableCount(r.types) > 0)
                PStringTableDeleteRecord(r.types, PStringTableRecordOffset(r.types, TableCount(r.types)));
            // Every character from a blank upwards joins the line; a line end closes a line that is not empty.
            std::string entry;
            auto close = [&] {
                if (!entry.empty()) PStringTableAppendString(r.types, ShortStringFrom(entry));
                entry.clear();
            };
            // The cast matters: where char is signed, the bytes of a non-ASCII UTF-8 character
            // would be negative and would split the line. "R1", an empty line and "R2" give two
            // records; a tab also ends an entry, being below 32.
            for (char ch : typed) {
                if (uint8_t(ch) >= 32)
                    entry.push_back(ch);
                else
                    close();
            }
            // Stores the last line when the text does not end with a line end.
            close();
            DialogEnd(ViewGetWindow(ok), 1);
        },
        &record);
    DialogAddCancelButton(dialog, dialogId);
    int result = DialogRun(dialog);
    // The view belongs to the dialog that has just ended, so the record must not keep pointing to
    // it.
    record.textView = nullptr;
    return result;
}

// ---- Article type from the master data

int DialogRunSelectArtType(NameDialogRecord& record, int32_t dialogId) {
    ListBox* list = ListBoxCreate(FourCC("List"), ListSelect | ListFilter | ListStripes | kListTitles, 20);
    ListBoxSetColumnCount(list, 4);
    const int32_t widths[4] = {160, 180, 180, 160};
    for (int32_t c = 0; c < 4; ++c)
        ListBoxSetColumn(list, c, widths[c], 0x201);
    int32_t n = ArtRecordCount();
    ListBoxSetRowCount(list, n);
    for (int32_t i = 1; i <= n; ++i) {
        int32_t offset = PStringTableRecordOffset(artDatabase.articles, i);
        // The row's word is the article's offset in the database, which the cell text, the filter
        // and the final result all use to find the article.
        ListBoxSetRow(list, i, offset);
        // Only the first article with the given type is preselected; later ones of the same type
        // are passed over because currentRow is no longer 0.
        if (list->currentRow == 0 && record.name.length && ArtFieldEquals(record.name, offset, kArtFieldType))
            list->currentRow = i;
    }
    ListBoxCellText = [](ListBox* l, int32_t row, int32_t column, std::string& text) {
        if (row == 0) {
            ShortString title;
            GetDialogText(title, 8660, 3, column);
            text = ShortStringToStd(title);
            return true;
        }
        int32_t record = ListBoxGetRow(l, row);
        // Rows hidden by the filter carry a negative word and yield no text.
        if (record <= 0) return false;
        // The third field number is a filler: column 2 takes its text from ArtDataText and never
        // reads it.
        static constexpr int32_t kFields[4] = {kArtFieldType, 5, 0, 7};
        if (column == 2) {
            text = ArtDataText(record);
        } else {
            ShortString field;
            ArtGetField(field, record, kFields[column & 3]);
            text = ShortStringToStd(field);
        }
        return true;
    };
    Win* dialog = DialogCreate(GfxRect{0, 0, 720, 480}, dialogId, 8);
    if (!dialog) {
        ListBoxCellText = nullptr;
        ListBoxDispose(list);
        return 0;
    }
    SelectState state{list};
    ListBoxInstallHandlers(dialog, list);
    View* content = WinGetContentView(dialog);
    View* hint = DialogAddStyledLabel(content, GfxRect{20, 26, 680, 15}, dialogId, 5, 2, 2);
    if (hint) ViewSetAutoresizing(hint, 2);
    DialogAddSearchEditField(content, GfxRect{250, 60, 220, 20}, 6, ShortString{}, FilterArticles, &state);
    DialogAddOKButton(
        dialog, dialogId,
        [](View* ok, int, void* data) { DialogEnd(ViewGetWindow(ok), static_cast<ListBox*>(data)->currentRow); }, list);
    DialogAddCancelButton(dialog, dialogId);
    ListBoxBuildViews(content, GfxRect{20, 100, 680, 300}, list);
    ListBoxFitColumns(list);
    ListBoxScrollToRow(list, list->currentRow);
    ListBoxSetWindowLimits(dialog, list, 640, 1000);
    ListBoxEnableOK(content, list, 1);
    DialogFocusControl(content, 6);
    int row = DialogRun(dialog);
    int result = 0;
    // A result below 1, or a row the filter has hidden, leaves the record's name unchanged and
    // returns 0.
    if (row >= 1 && ListBoxGetRow(list, row) > 0) {
        ArtGetField(record.name, ListBoxGetRow(list, row), kArtFieldType);
        // The limit counts one place more than the characters allowed: with maximumLength 16, a
        // name of 15 stays whole and one of 16 or more is cut to 15. Zero or less means no limit.
        if (record.maximumLength > 0 && record.name.length >= record.maximumLength)
            record.name = ShortStringFrom(ShortStringView(record.name), record.maximumLength - 1);
        result = row;
    }
    ListBoxCellText = nullptr;
    ListBoxDispose(list);
    return result;
}

// ---- Group and sector names

int DialogEditGroupNames(PStringTable* groups, int32_t dialogId) {
    return DialogRunGroupNames(groups, dialogId);
}

int DialogEditSectorNames(PStringTable* sectors, int32_t dialogId) {
    return DialogRunSectorNames(sectors, dialogId);
}

int DialogRunGroupNames(PStringTable* groups, int32_t dialogId) {
    return RunNames(groups, dialogId, false);
}

int DialogRunSectorNames(PStringTable* sectors, int32_t dialogId) {
    return RunNames(sectors, dialogId, true);
}

// Returns the chosen row counted from 1, or 0 when the copy or the dialog could not be created. It
// shares NameCellText with the name editors but installs no commit callback, so the names are only
// shown.
int DialogRunSelectSector(const PStringTable* sectors, int32_t dialogId) {
    NamesState state{CopyTable(sectors), 2, true};
    if (!state.copy) return 0;
    ListBox* list = ListBoxCreate(FourCC("List"), ListSelect | ListStripes, 20);
    ListBoxSetColumnCount(list, 2);
    ListBoxSetColumn(list, 0, 30, 1);
    ListBoxSetColumn(list, 1, 170, 0x201);
    ListBoxSetRowCount(list, TableCount(state.copy));
    ListBoxNumberRows(list);
    // The first sector is preselected, so OK works at once; with no sectors the row is 0, which
    // the caller reads as no choice.
    list->currentRow = list->rowCount > 0 ? 1 : 0;
    CurrentNames = &state;
    ListBoxCellText = NameCellText;
    Win* dialog = DialogCreate(GfxRect{0, 0, 280, 400}, dialogId, 8);
    int result = 0;
    if (dialog) {
        ListBoxInstallHandlers(dialog, list);
        DialogAddOKButton(
            dialog, dialogId,
            [](View* ok, int, void* data) { DialogEnd(ViewGetWindow(ok), static_cast<ListBox*>(data)->currentRow); },
            list);
        DialogAddCancelButton(dialog, dialogId);
        ListBoxBuildViews(WinGetContentView(dialog), GfxRect{20, 40, 240, 300}, list);
        ListBoxFitColumns(list);
        ListBoxSetWindowLimits(dialog, list, 280, 280);
        result = DialogRun(dialog);
    }
    ListBoxCellText = nullptr;
    CurrentNames = nullptr;
    ListBoxDispose(list);
    ReleaseRef(state.copy);
    return result;
}
