// List columns, cells, marks, selection and editing shared by every list window: column items and their sets,
// hit parts, the selection frame, cell texts and glyphs, the in-cell editor and find and replace over the cells.
#include "lists/list_cells.h"

#include <algorithm>
#include <cmath>

#include "core/current_context.h"
#include "core/draw_feedback.h"
#include "core/graphic_window.h"
#include "core/overlay_menu_items.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/system_helpers.h"
#include "core/text_measure.h"
#include "core/window_layer.h"
#include "lists/list_clipboard.h"
#include "lists/list_window.h"
#include "platform/gfx.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "render/text_lines.h"
#include "ui/icons.h"
#include "ui/item_bar.h"
#include "ui/item_bar_drawing.h"
#include "ui/text_field.h"

namespace {

// Gives all list windows their common table behaviour on a ListWindowRecord: geometry, drawing,
// selection, editing, and find and replace, while hooks looked up by window kind supply what
// differs. Rows and header items count from 1, and 0 stands for none. A table click is hit-tested,
// sets the current cell, and then edits, selects or drags. At most one text field is open at a
// time, in openField, and fieldRole decides what its keys and its closing do. ListEndEditing has
// to return 0 before another field may open. Find leaves its hit in the current cell and the found
// range, from which replace works.
const TextColor* CellTextColor = nullptr;
// Holds a copy of the colour last set, so the caller's own object need not outlive the call.
// CellTextColor points here, or is null for black.
TextColor CellTextColorValue;

// Callers test both this table and the single hook for null before they use it.
const ListKindHooks* HooksOf(const ListWindowRecord* r) {
    return ListHooksOf(WindowRecordKind(&r->head));
}

// Header items' edges are in content-view coordinates; a column's x in the table is that less the table's x.
float HeaderLeft(const ListWindowRecord* r) {
    return -ListTableFrame(r).x;
}

bool Visible(const ItemBar* bar, int32_t i) {
    return ItemBarTestItemFlags(bar, i, kItemVisible) != 0;
}

bool Editable(const ItemBar* bar, int32_t i) {
    // A plain non-zero test would accept one of the two flags; comparing with the whole mask
    // demands that the column is both visible and editable.
    return ItemBarTestItemFlags(bar, i, kColumnVisible | kColumnEditable) == (kColumnVisible | kColumnEditable);
}

// Returns the address in the preferences and not the value, so that ListApplyColumnSets can read
// through it and ListStoreColumnSets can write. Null means that the window kind keeps no such set.
uint32_t* PrintSetOf(uint32_t kind) {
    switch (kind) {
    case kWindowPageIndex:
        return &prf.PrfCatPrint;
    case kWindowDeviceList:
        return &prf.PrfGerPrint;
    case kWindowPartsList:
        return &prf.PrfStkPrint;
    case kWindowTerminalPlan:
        return &prf.PrfKlePrint;
    case kWindowCabinet:
        return &prf.PrfCabPrint;
    default:
        return nullptr;
    }
}

// The export counterpart of PrintSetOf; a kind added to one normally needs its entry in the other.
uint32_t* ExportSetOf(uint32_t kind) {
    switch (kind) {
    case kWindowPageIndex:
        return &prf.PrfCatExport;
    case kWindowDeviceList:
        return &prf.PrfGerExport;
    case kWindowPartsList:
        return &prf.PrfStkExport;
    case kWindowTerminalPlan:
        return &prf.PrfKleExport;
    case kWindowCabinet:
        return &prf.PrfCabExport;
    default:
        return nullptr;
    }
}

// Code points of UTF-8 text (malformed bytes are skipped) and one code point as UTF-8.
std::u32string Utf8Chars(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        uint8_t b = uint8_t(s[i]);
        // The lead byte tells the length of the sequence. A continuation byte or an invalid lead
        // gives 0 and is passed over one byte at a time until a lead byte follows.
        int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + size_t(n) > s.size()) {
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. The bytes C3 A9 give 3, then (3 << 6) | 0x29 = 0xE9.
        char32_t c = n == 1 ? b : char32_t(b & (0x7F >> n));
        for (int k = 1; k < n; ++k)
            c = (c << 6) | (uint8_t(s[i + size_t(k)]) & 0x3F);
        out.push_back(c);
        i += size_t(n);
    }
    return out;
}

// The reverse of Utf8Chars: 0xE9 lies below 0x800 and becomes 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
    return out;
}

// Set while the cell editor inserts a character it has already filtered and measured.
bool InsertingChar = false;

// The UTF-16 length of the open editor's text without its selection.
int32_t EditLengthWithoutSelection(const ListWindowRecord* r) {
    // The text is converted because the selection is counted in UTF-16 units; a character above
    // 0xFFFF counts as two in both.
    std::u16string units;
    LocaleUTF8ToUTF16(TextViewGetText(r->openField), units);
    int start = 0, end = 0;
    TextViewGetSelection(r->openField, &start, &end);
    return int32_t(units.size()) - (end - start);
}

// The cell editor's filter of text the text view inserts itself: each character through the kind's hook and
// the column's length. The text view has taken the selection away before it inserts.
std::string FilterTyped(ListWindowRecord* r, const std::string& typed) {
    // ListEditInsertChar sets the flag around its insertion; that character has been through
    // ListCellKey, and filtering it again could change or refuse it a second time.
    if (InsertingChar) return typed;
    std::u32string chars = Utf8Chars(typed);
    std::string out;
    int32_t length = EditLengthWithoutSelection(r);
    for (char32_t c : chars) {
        // Control characters in pasted text, such as line ends and tabs, are dropped without a
        // beep.
        if (c < 32 || c == 127) continue;
        int32_t maxLength = 250;
        uint32_t put = ListCellKey(r, uint32_t(c), maxLength);
        // A refused character is skipped and the rest of the text is still tried, so one bad
        // character does not discard a whole paste.
        if (put == 0 || length >= maxLength) {
            WinBeep();
            continue;
        }
        out += Utf8Of(char32_t(put));
        // The running length is kept in UTF-16 units to match EditLengthWithoutSelection.
        length += put > 0xFFFF ? 2 : 1;
        r->flags |= kListFieldChanged;
    }
    return out;
}

// Moves the current cell to the next (or previous) visible editable column, wrapping over rows.
bool StepEditableCell(ListWindowRecord* r, int32_t step) {
    int32_t items = ItemBarCount(r->header);
    if (items < 1 || r->rowCount < 1) return false;
    int32_t row = std::max(1, r->currentRow), column = r->currentColumn;
    // The bound ends the loop when no column is editable. It covers every cell once plus one more
    // row, which is enough for a start in the middle of a row.
    for (int32_t n = 0; n < items * (r->rowCount + 1); ++n) {
        column += step;
        if (column > items) {
            column = 1;
            row = row >= r->rowCount ? 1 : row + 1;
        } else if (column < 1) {
            column = items;
            row = row <= 1 ? r->rowCount : row - 1;
        }
        if (Editable(r->header, column)) {
            r->currentRow = row;
            r->currentColumn = column;
            return true;
        }
    }
    return false;
}

// Case-folded for the find: ASCII letters only, as the find compares non-ASCII letters exactly.
std::string FoldAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

// The byte offset of the find text in a cell's text, searched from `from` forwards or before `from` backwards.
size_t FindInText(const std::string& text, const std::string& find, size_t from, bool backwards) {
    bool ignoreCase = (SearchOptions & 0x1) != 0;
    bool startsWith = (SearchOptions & 0x8) != 0;
    std::string t = ignoreCase ? FoldAscii(text) : text;
    std::string f = ignoreCase ? FoldAscii(find) : find;
    // An empty find text would match everywhere, so it counts as no match.
    if (f.empty() || f.size() > t.size()) return std::string::npos;
    if (startsWith) {
        // A match at the start has one possible place, offset 0. Searching forwards accepts it
        // just when the search begins there, and backwards only when something lies before the
        // limit; a continued search thus leaves the cell instead of finding the same place again.
        bool ok = t.compare(0, f.size(), f) == 0 && (backwards ? from > 0 : from == 0);
        return ok ? 0 : std::string::npos;
    }
    if (backwards) {
        if (from < f.size()) return std::string::npos;
        // rfind takes the last allowed start, so the length is subtracted to make the hit end at
        // or before the limit. In "abcabc", searching "abc" before offset 3 allows start 0 and
        // finds the first one.
        return t.rfind(f, from - f.size());
    }
    return t.find(f, from);
}

// The find text in one editable cell of a record: its length, with where it starts; 0 when it is not there. A cell
// that holds the found range is searched on after it (before it backwards).
int32_t ListFindInCell(ListWindowRecord* r, int32_t record, int32_t column, bool backwards, bool continuing,
                       int32_t& start) {
    const std::string& find = FindTextGet();
    if (!ItemBarTestItemFlags(r->header, column, kColumnEditable)) return 0;
    std::string text;
    if (!ListCellString(r, record, ListColumnCode(r->header, column), text)) return 0;
    size_t from = backwards ? text.size() : 0;
    // Forwards the search goes on behind the found range, backwards in front of it. After a
    // replacement the range is empty and lies behind the new text, which is therefore not searched
    // again.
    if (continuing)
        from = backwards ? size_t(std::max(0, r->foundStart)) : size_t(std::max(0, r->foundStart + r->foundLength));
    // The cell's text may have become shorter than the old range; a start beyond its end counts as
    // not found.
    size_t at = from <= text.size() ? FindInText(text, find, from, backwards) : std::string::npos;
    if (at == std::string::npos) return 0;
    start = int32_t(at);
    // The find text's own length serves for the hit too, because folding keeps the number of
    // bytes.
    return int32_t(find.size());
}

// Walks the editable cells from the current one; true at the first hit, with the current cell and found range set.
bool FindFrom(ListWindowRecord* r, bool backwards) {
    const ListKindHooks* h = HooksOf(r);
    const std::string& find = FindTextGet();
    if (h == nullptr || h->cellString == nullptr || find.empty() || r->header == nullptr) return false;
    int32_t items = ItemBarCount(r->header);
    int32_t row = r->currentRow, column = r->currentColumn;
    // Without a usable current row the walk starts at the first row, or at the last when going
    // backwards; a missing column is filled in likewise.
    if (backwards) {
        if (row < 1 || row > r->rowCount) row = r->rowCount;
        if (column < 1) column = items;
    } else {
        if (row < 1 || row > r->rowCount) row = 1;
        if (column < 1) column = 1;
    }
    // The old found range matters solely when the walk really begins in the current cell. If the
    // start had to be filled in above, the first cell is searched from its end or beginning.
    bool first = r->currentRow >= 1 && r->currentColumn >= 1 && r->currentRow == row;
    while (row >= 1 && row <= r->rowCount) {
        int32_t record = ListRowRecord(r, row);
        while (column >= 1 && column <= items) {
            int32_t start = 0;
            // Rows without a record have no text and are passed over.
            if (record >= 1) {
                if (int32_t length =
                        ListFindInCell(r, record, column, backwards, first && column == r->currentColumn, start)) {
                    r->currentRow = row;
                    r->currentColumn = column;
                    r->foundStart = start;
                    r->foundLength = length;
                    return true;
                }
            }
            // Cleared after the first column examined, so that later cells are searched whole.
            first = false;
            column += backwards ? -1 : 1;
        }
        // The walk does not wrap: it ends past the last row, or before the first when going
        // backwards.
        row += backwards ? -1 : 1;
        column = backwards ? items : 1;
    }
    return false;
}

constexpr uint32_t kCommandUndo = 0x756E646F; // 'undo'

// The first item of the bar with the id; 0 none.
int32_t ItemOfId(const ItemBar* bar, int32_t id) {
    for (int32_t i = 1; i <= ItemBarCount(bar); ++i)
        if (ItemBarGetItemId(bar, i) == id) return i;
    return 0;
}

// The text view action of an Edit menu command that acts on text or rows.
bool FieldEditAction(uint32_t command, EditAction& action) {
    switch (command) {
    case kCommandUndo:
        action = EditAction::Undo;
        return true;
    case 0x63757420: // 'cut '
        action = EditAction::Cut;
        return true;
    case 0x636F7079: // 'copy'
        action = EditAction::Copy;
        return true;
    case 0x70617374: // 'past'
        action = EditAction::Paste;
        return true;
    case 0x636C6561: // 'clea'
        action = EditAction::Delete;
        return true;
    default:
        return false;
    }
}

// Cut, Copy and Delete need a non-empty selection, Undo asks the text view, and Paste is reported
// as possible in any case.
bool TextViewCanPerform(View* field, EditAction action) {
    int start = 0, end = 0;
    TextViewGetSelection(field, &start, &end);
    switch (action) {
    case EditAction::Undo:
        return TextViewCanUndo(field);
    case EditAction::Cut:
    case EditAction::Copy:
    case EditAction::Delete:
        return end > start;
    default:
        return true;
    }
}

// The open find-bar or search field's text becomes the find, replace or search text at once.
void TakeBarFieldText(ListWindowRecord* r) {
    if (r->openField == nullptr) return;
    if (r->fieldRole == kListFieldFind) {
        if (r->fieldItem == kFindFieldId) {
            FindSetText(r->openField);
            // Find Next and Find Previous follow the find text as it is typed, so that their keys search with it.
            GraphicWindowUpdateMenus(nullptr);
        } else {
            ReplaceSetText(r->openField);
        }
    } else if (r->fieldRole == kListFieldSearch) {
        // The text is stored before the hook runs, so that the hook can already work with the new
        // text.
        ListFindSetText(r->openField);
        const ListKindHooks* h = HooksOf(r);
        if (h && h->searchChanged) h->searchChanged(r);
    }
}

// A bar field becomes the window's open field; its changes are taken as they happen.
void OpenBarField(ListWindowRecord* r, View* field, uint16_t role, int16_t item) {
    r->openField = field;
    r->fieldRole = role;
    r->fieldItem = item;
    // A field starts as unchanged, whatever the field before it left behind.
    r->flags &= ~kListFieldChanged;
    TextViewHandlers handlers;
    // The handlers keep the record pointer, so the record must live as long as the field has them;
    // ListCloseField replaces them before it disposes of the field.
    handlers.changed = [r] { TakeBarFieldText(r); };
    handlers.returnKey = [r] {
        static_cast<void>(ListFieldKey(r, 13));
        return true;
    };
    handlers.tabKey = [r](bool) {
        static_cast<void>(ListFieldKey(r, 9));
        return true;
    };
    TextViewSetHandlers(field, handlers);
    ViewSetFocus(field);
}

// A typed character replaces the bar field's selection while the rest is shorter than the limit; else a beep.
void InsertIntoBarField(ListWindowRecord* r, uint32_t ch, size_t limit) {
    std::string text = TextViewGetText(r->openField);
    int start = 0, end = 0;
    TextViewGetSelection(r->openField, &start, &end);
    std::u16string units;
    LocaleUTF8ToUTF16(text, units);
    // The selection is about to be replaced and does not count. With a limit of 250, a text of 250
    // units with 3 selected counts as 247 and still takes a character.
    if (units.size() - size_t(end - start) >= limit) {
        WinBeep();
        return;
    }
    TextViewInsert(r->openField, Utf8Of(char32_t(ch)));
    TakeBarFieldText(r);
}

} // namespace

// ---- Columns ----

uint32_t ListColumnCode(const ItemBar* bar, int32_t item) {
    // The id carries the code in its low five bits and further marks, such as printed and
    // exported, in others. Comparing a whole id with a code would fail once a mark is set.
    return uint32_t(ItemBarGetItemId(bar, item)) & 31;
}

uint32_t ListActiveColumnCode(const ItemBar* bar) {
    int32_t active = ItemBarGetActive(bar);
    // The result 0 stands for no active column, but a column whose code is 0 gives the same.
    return active >= 1 ? ListColumnCode(bar, active) : 0;
}

// The order matters: the bar is laid out first, its new width becomes the content width, and then
// the window is laid out with it. Before the content view exists, the last step is left out.
void ListRelayoutHeader(ListWindowRecord* r) {
    if (r->header == nullptr) return;
    ItemBarLayout(r->header);
    ListSetContentWidth(r, int32_t(ItemBarGetFrame(r->header).w));
    if (r->contentView) ListLayout(r);
}

// Bit i of the set stands for item i, counted from 1, so bit 0 is unused and items past 31 have no
// place. The set 0x0A has bits 1 and 3 and marks items 1 and 3.
void ListApplyColumnSet(ItemBar* bar, uint32_t set, int32_t bit) {
    for (int32_t i = 1; i <= std::min(31, ItemBarCount(bar)); ++i) {
        ItemBarItem* item = ItemBarGetItem(bar, i);
        // Marks are added and not taken away: an item that already has the bit keeps it even if
        // the set lacks it.
        if (set & (1u << i)) item->id |= bit;
    }
}

// The reverse of ListApplyColumnSet with the same numbering, so a set written here gives the same
// marks when it is applied to the same order of items.
uint32_t ListColumnSet(const ItemBar* bar, int32_t bit) {
    uint32_t set = 0;
    for (int32_t i = 1; i <= std::min(31, ItemBarCount(bar)); ++i)
        if (ItemBarGetItemId(bar, i) & bit) set |= 1u << i;
    return set;
}

void ListApplyColumnSets(ListWindowRecord* r) {
    uint32_t kind = WindowRecordKind(&r->head);
    if (uint32_t* p = PrintSetOf(kind)) ListApplyColumnSet(r->header, *p, kColumnPrinted);
    if (uint32_t* e = ExportSetOf(kind)) ListApplyColumnSet(r->header, *e, kColumnExported);
}

// Writes the marks of the header back into the preferences that ListApplyColumnSets reads. A
// window without a header leaves them untouched.
void ListStoreColumnSets(ListWindowRecord* r) {
    if (r == nullptr || r->header == nullptr) return;
    uint32_t kind = WindowRecordKind(&r->head);
    if (uint32_t* p = PrintSetOf(kind)) *p = ListColumnSet(r->header, kColumnPrinted);
    if (uint32_t* e = ExportSetOf(kind)) *e = ListColumnSet(r->header, kColumnExported);
}

int32_t ListColumnPrintWidth(const ListWindowRecord* r, int32_t item) {
    // Printed columns are 10/12 of their width on the screen: 120 points become 100.
    return int32_t(ItemBarGetItemWidth(r->header, item) * 10 / 12);
}

int32_t ListTextWidth(const ListWindowRecord* r, const ShortString& text) {
    std::string utf8;
    // 52 is the same as the 40 taken for a line that cannot be made, plus the margin of 12 below.
    if (!LocaleDecodeToUTF8(ShortStringView(text), kTextEncodingUTF8, utf8) || r->cellFont == nullptr) return 52;
    TextAttrString* s = TextAttrStringCreate(utf8);
    if (s == nullptr) return 52;
    TextAttrStringSetFont(s, 0, TextAttrStringGetLength(s), r->cellFont);
    TextLine* line = TextLineCreate(s);
    double width = line ? TextLineGetTypographicBounds(line, nullptr, nullptr, nullptr) : 40;
    if (line) TextLineRelease(line);
    TextAttrStringRelease(s);
    // The margin covers what drawing takes off: ListCellTextRect narrows the column by 2 and
    // ListDrawCellText by 8 more, which leaves 2 to spare before the text would be cut.
    return int32_t(width + 12);
}

// Returns the item that is active afterwards, so 0 tells the caller that the click switched it
// off.
int32_t ListToggleActiveItem(ItemBar* bar, int32_t item) {
    int32_t old = ItemBarGetActive(bar);
    if (old == item) {
        ItemBarClearActive(bar);
        return 0;
    }
    ListSetActiveItem(bar, item);
    return item;
}

void ListSetActiveItem(ItemBar* bar, int32_t item) {
    ItemBarSetActiveRedraw(bar, item);
}

bool ListHeaderClickOnField(ListWindowRecord* r, FloatPoint point, int32_t item, void (*unmarkAll)(ListWindowRecord*)) {
    if (ItemBarTrack(r->header, point, item) == 0) return false;
    // A click on the column with code 0 unmarks all rows. It returns false, so that the caller
    // does not treat it as a click on a data column as well.
    if (ListColumnCode(r->header, item) == 0) {
        unmarkAll(r);
        return false;
    }
    return true;
}

void ListResizeColumn(ListWindowRecord* r, int32_t item, int32_t dx) {
    // Returning early spares the layout and the redraw when the width stays the same.
    if (dx == 0) return;
    ItemBarSetItemWidth(r->header, item, ItemBarGetItemWidth(r->header, item) + float(dx));
    ListRelayoutHeader(r);
    ListRedrawTableArea(r);
}

// A press on an item goes to ListClickHeader. On a divider, a double click fits the column to its
// content, and a single click starts a loop that changes the width while the mouse moves.
void ListClickHeaderBar(ListWindowRecord* r, FloatPoint point, int clickCount) {
    int32_t item = 0;
    int32_t hit = ListBarHit(r->header, point, item);
    if (hit == kHitPress) {
        ListClickHeader(r, point, item);
    } else if (hit == kHitResize && item >= 1) {
        // The divider right of the item (its zone reaches 5 points into the next item).
        if (clickCount >= 2) {
            int32_t width = ListFitColumn(r, ListColumnCode(r->header, item));
            // ListResizeColumn takes a change and not a width, so the present width is subtracted.
            ListResizeColumn(r, item, width - int32_t(ItemBarGetItemWidth(r->header, item)));
            return;
        }
        GfxPoint where{point.x, point.y};
        float lastX = point.x;
        for (;;) {
            int result = WindowTrackMouse(r->head.window, where, -1.0);
            // The column's left edge where the pointer is measured: in the content view, as the bar's items are.
            float left = ItemBarGetItemLeft(r->header, item);
            // The pointer counts as being at least 32 points right of the column's left edge,
            // which keeps a drag to the left from collapsing the column.
            float x = std::max(float(where.x), left + 32);
            int32_t dx = int32_t(std::lround(x - lastX));
            if (dx != 0) {
                ListResizeColumn(r, item, dx);
                // The last position advances by the whole points applied, not to the pointer, so
                // fractions add up. Two moves of 0.4 points give a change of 0 and then, at 0.8,
                // of 1.
                lastX += float(dx);
            }
            // The release is tested after the width was changed, so the last movement still
            // counts.
            if (result == WinTrackMouseUp) break;
        }
    }
}

// ---- Cells ----

float ListColumnX(const ListWindowRecord* r, int32_t item) {
    return HeaderLeft(r) + ItemBarGetItemLeft(r->header, item);
}

int32_t ListFirstVisibleRow(const ListWindowRecord* r) {
    // The vertical origin is the number of rows scrolled away, as a negative number: with -10 the
    // first visible row is 11.
    return 1 - r->verticalOrigin;
}

float ListRowY(const ListWindowRecord* r, int32_t row) {
    // The top edge of a row in the table view. With origin -10, row 11 lies at 0, and rows
    // scrolled out above it get negative values.
    return float((row - 1 + r->verticalOrigin) * r->rowHeight);
}

// Returns the part hit. Row, column and rectangle are valid together only if the result is not
// kListHitNone, as the row may already be set when no column matches.
int32_t ListHitCell(const ListWindowRecord* r, FloatPoint point, FloatRect& rect, int32_t& row, int32_t& column) {
    if (r->header == nullptr || point.y < 0) return kListHitNone;
    // The cast cuts towards zero, which is why negative heights are refused above. With rows of 20
    // points and origin -10, y = 45 gives 2 + 1 + 10 = row 13.
    row = int32_t(point.y / float(r->rowHeight)) + 1 - r->verticalOrigin;
    if (row < 1 || row > r->rowCount) return kListHitNone;
    for (int32_t i = 1; i <= ItemBarCount(r->header); ++i) {
        if (!Visible(r->header, i)) continue;
        float x = ListColumnX(r, i), w = ItemBarGetItemWidth(r->header, i);
        float right = x + w;
        uint32_t flags = ItemBarGetItem(r->header, i)->flags;
        int32_t part = kListHitNone;
        bool inside = point.x >= x && point.x < right;
        // The divider is caught 5 points to either side. Columns are tried from left to right, so
        // the strip just inside the next column still belongs to this one.
        if (std::fabs(point.x - right) <= 5) part = kListHitEdge;
        if (inside && part == kListHitNone) {
            if (flags & kColumnEditable)
                part = kListHitEdit;
            else if (flags & kColumnRowPart)
                part = kListHitRow;
            else
                part = kListHitCell;
            // The first 24 points of such a column act as the row's handle, even when the rest of
            // it can be edited.
            if ((flags & kColumnLeftZone) && point.x < x + 24) part = kListHitRow;
        }
        // The button takes the last 18 points inside the cell and so wins over the edge zone
        // there; the 5 points beyond the right edge remain the edge.
        if ((flags & kColumnCellButton) && point.x >= right - 18 && point.x < right) part = kListHitButton;
        if (part == kListHitEdge && !inside && point.x >= right) {
            // The edge zone right of the column belongs to it unless the next column's button claims it.
        }
        if (part != kListHitNone) {
            column = i;
            rect = {0, ListRowY(r, row), 0, float(r->rowHeight - 1)};
            ListCellTextRect(r, i, rect);
            return part;
        }
    }
    return kListHitNone;
}

// Sets cellRect from the current cell, or empties it when there is none. Scrolling and column
// changes make the stored rectangle stale, so this must run again before it is used.
void ListCurrentCellRect(ListWindowRecord* r) {
    if (r->currentRow < 1 || r->currentColumn < 1 || r->header == nullptr) {
        r->cellRect = {};
        return;
    }
    r->cellRect = {0, ListRowY(r, r->currentRow), 0, float(r->rowHeight - 1)};
    ListCellTextRect(r, r->currentColumn, r->cellRect);
}

FloatPoint ListCellScreenPoint(const ListWindowRecord* r) {
    // The lower left corner of cellRect, in the coordinates that rectangle has. The current cell's
    // rectangle must have been set before.
    return FloatPoint{r->cellRect.x, r->cellRect.y + r->cellRect.h};
}

// Sets the horizontal part alone; y and height are left as the caller put them. The text area
// stays one point inside the column at each side.
void ListCellTextRect(const ListWindowRecord* r, int32_t item, FloatRect& rect) {
    rect.x = ListColumnX(r, item) + 1;
    rect.w = ItemBarGetItemWidth(r->header, item) - 2;
}

int32_t ListMarkingCursorAt(const ListWindowRecord* r, FloatPoint point, uint32_t markCode) {
    FloatRect rect;
    int32_t row = 0, column = 0;
    int32_t part = ListHitCell(r, point, rect, row, column);
    // The mark column itself and places outside the cells give 0, no special cursor.
    if (part == kListHitNone || ListColumnCode(r->header, column) == markCode) return 0;
    uint32_t modifiers = WinGetModifiers();
    // Option comes before the text cursor: with it, an editable cell shows a marking cursor too.
    if (modifiers & WinModOption) return (modifiers & WinModShift) ? 137 : 136;
    return part == kListHitEdit ? 4 : 0;
}

int32_t ListRowAtY(const ListWindowRecord* r, float y) {
    // Rounding down, unlike a cast, puts a point above the table into the row before the first
    // visible one: y = -5 with rows of 20 points gives -1, not 0.
    int32_t row = int32_t(std::floor(y / float(r->rowHeight))) + 1 - r->verticalOrigin;
    // The upper limit is at least 1, since clamp requires its limits in order and an empty list
    // has a row count of 0.
    return std::clamp(row, 1, std::max(1, r->rowCount));
}

int32_t ListDropRowAtY(const ListWindowRecord* r, float y) {
    int32_t row = int32_t(std::floor(y / float(r->rowHeight))) + 1 - r->verticalOrigin;
    // A drop target is the row before which the rows go, so one past the last row is allowed and
    // means the end of the list.
    return std::clamp(row, 1, r->rowCount + 1);
}

// The row is forced into the list, so this suits tracking outside the table. The column is 0
// unless a visible editable column lies under the point.
void ListCellAt(const ListWindowRecord* r, FloatPoint point, int32_t& row, int32_t& column) {
    row = ListRowAtY(r, point.y);
    column = 0;
    if (r->header == nullptr) return;
    for (int32_t i = 1; i <= ItemBarCount(r->header); ++i) {
        float x = ListColumnX(r, i);
        if (Editable(r->header, i) && point.x >= x && point.x < x + ItemBarGetItemWidth(r->header, i)) {
            column = i;
            return;
        }
    }
}

// ---- Cell drawing ----

TextFont* ListMakeCellFont() {
    // Besides creating the font, this sets the pen to matching attributes. ListSetCellFont sets
    // the same values, so the two must be changed together.
    Pen.font = 4684;
    Pen.face = 0;
    Pen.textSize = 12.0f;
    Pen.justification = 0;
    return TextFontCreate("Helvetica Neue", 12);
}

// The colour stays in force for later cells until it is set again; null goes back to black.
void ListSetCellTextColor(const TextColor* color) {
    if (color) {
        CellTextColorValue = *color;
        CellTextColor = &CellTextColorValue;
    } else {
        CellTextColor = nullptr;
    }
}

void ListDrawCellText(const ListWindowRecord* r, float x, float y, float w, float h, const ShortString& text,
                      int32_t alignment) {
    ShortString blanked = text;
    PStringControlToBlank(blanked);
    std::string utf8;
    if (!LocaleDecodeToUTF8(ShortStringView(blanked), kTextEncodingUTF8, utf8) || r->cellFont == nullptr) return;
    // The insets are the same as those of the field that ListEditOpen creates, so the text keeps
    // its place when the editor opens over it.
    x += 4;
    w -= 8;
    y += 3;
    h -= 6;
    // Alignment 0, 1 and 2 become a flush of 0, 0.5 and 1: left, centred and right.
    float flush = float(alignment) * 0.5f;
    TextColor black;
    const TextColor* color = CellTextColor ? CellTextColor : &black;
    // After the insets, cells up to 24 points high draw one line, cut at its end; higher ones wrap
    // their text.
    if (h <= 18)
        TextDrawLine(x, y + 11, w, h, utf8, r->cellFont, color, flush, TextTruncation::End);
    else
        TextDrawWrapped(x, y, w, h, utf8, 14, 11, flush, r->cellFont, color);
}

// Unlike ListDrawCellText this takes its font from the pen, adds no insets and draws in black
// whatever cell colour is set. The font is created for the one call and released at its end.
void ListDrawText(float x, float y, float w, float h, const ShortString& text, int32_t alignment) {
    ShortString blanked = text;
    PStringControlToBlank(blanked);
    std::string utf8;
    if (!LocaleDecodeToUTF8(ShortStringView(blanked), kTextEncodingUTF8, utf8)) return;
    TextFont* font = FontCreateCTFont(Pen.font, Pen.face, Pen.textSize);
    if (font == nullptr) return;
    float flush = float(alignment) * 0.5f;
    TextColor black;
    if (h <= 18)
        TextDrawLine(x, y + 11, w, h, utf8, font, &black, flush, TextTruncation::End);
    else
        TextDrawWrapped(x, y, w, h, utf8, 12, 11, flush, font, &black);
    TextFontRelease(font);
}

void ListOutputDrawCell(ListWindowRecord* r, const FloatRect& rect, int32_t item, int32_t record) {
    const ListKindHooks* h = HooksOf(r);
    if (h && h->outputDrawCell && record >= 1) h->outputDrawCell(r, rect, item, record);
}

void ListOutputDrawText(ListWindowRecord* r, const FloatRect& rect, int32_t item, const ShortString& text) {
    // The low four bits of the item's value hold the alignment of its column.
    ListDrawText(rect.x, rect.y, rect.w, rect.h, text, ItemBarGetItemValue(r->header, item) & 15);
}

void ListDrawRowNumberCell(const FloatRect& rect, int32_t number, uint32_t state) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    // The state bit 0x20000 selects the darker ground, 0.75 instead of 0.91.
    GfxSetGrayFillColor(ctx, (state & 0x20000) ? 0.75 : 0.91, 1);
    GfxFillRect(ctx, {rect.x, rect.y, rect.w, rect.h});
    ItemBarDrawNumber(rect.x, rect.y, rect.w - 3, rect.h, number, kDrawActive);
}

void ListDrawTriangle(float x, float y) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    GfxSaveGState(ctx);
    GfxSetGrayFillColor(ctx, 0, 0.8);
    GfxBeginPath(ctx);
    // A solid triangle pointing right, 5 points wide and 8 high, centred 8 points below the given
    // y.
    GfxMoveToPoint(ctx, x, y + 4);
    GfxAddLineToPoint(ctx, x, y + 12);
    GfxAddLineToPoint(ctx, x + 5, y + 8);
    GfxClosePath(ctx);
    GfxFillPath(ctx);
    GfxRestoreGState(ctx);
}

namespace {

// Strokes the path the function adds in black at the line width into the current context (nothing without one).
template <class AddPath> void StrokeGlyph(float width, AddPath addPath) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    GfxSaveGState(ctx);
    GfxSetGrayStrokeColor(ctx, 0, 1);
    GfxSetLineWidth(ctx, width);
    GfxBeginPath(ctx);
    addPath(ctx);
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

} // namespace

void ListDrawPageGlyph(float x, float y, float width) {
    StrokeGlyph(width, [&](GfxContext* ctx) {
        GfxMoveToPoint(ctx, x + 6, y);
        GfxAddLineToPoint(ctx, x, y);
        GfxAddLineToPoint(ctx, x, y + 11);
        GfxAddLineToPoint(ctx, x + 9, y + 11);
        GfxAddLineToPoint(ctx, x + 9, y + 3);
        // The outline returns to its start here, and the same line then runs on along the fold, so
        // both are stroked as one path.
        GfxAddLineToPoint(ctx, x + 6, y);
        // The fold.
        GfxAddLineToPoint(ctx, x + 6, y + 3);
        GfxAddLineToPoint(ctx, x + 9, y + 3);
    });
}

void ListDrawArrowGlyph(float x, float y, float width, int32_t direction) {
    StrokeGlyph(width, [&](GfxContext* ctx) {
        GfxMoveToPoint(ctx, x, y + 6);
        GfxAddLineToPoint(ctx, x + 9, y + 6);
        // Direction 1 puts the head at the right end and -1 at the left; any other value leaves a
        // plain line.
        if (direction == 1) {
            GfxMoveToPoint(ctx, x + 5, y + 2);
            GfxAddLineToPoint(ctx, x + 9, y + 6);
            GfxAddLineToPoint(ctx, x + 5, y + 10);
        } else if (direction == -1) {
            GfxMoveToPoint(ctx, x + 4, y + 2);
            GfxAddLineToPoint(ctx, x, y + 6);
            GfxAddLineToPoint(ctx, x + 4, y + 10);
        }
    });
}

void ListDrawContactGlyph(float x, float y, float width, int32_t type) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr || type < 1) return;
    GfxSaveGState(ctx);
    GfxSetGrayStrokeColor(ctx, 0, 1);
    // Types 1 to 9 repeat three shapes: type 5 gives (5 - 1) % 3 = 1, the second one.
    int32_t shape = (type - 1) % 3;
    // Types above 9 use the first shape at twice the line width, moved half a point to the right.
    if (type > 9) {
        shape = 0;
        x += 0.5f;
        width *= 2;
    }
    GfxSetLineWidth(ctx, width);
    GfxBeginPath(ctx);
    if (shape == 0) {
        GfxMoveToPoint(ctx, x, y);
        GfxAddLineToPoint(ctx, x, y + 4);
        GfxMoveToPoint(ctx, x - 3, y + 4);
        GfxAddLineToPoint(ctx, x, y + 10);
        GfxAddLineToPoint(ctx, x, y + 14);
    } else if (shape == 1) {
        GfxMoveToPoint(ctx, x, y);
        GfxAddLineToPoint(ctx, x, y + 5);
        GfxAddLineToPoint(ctx, x + 3, y + 5);
        GfxMoveToPoint(ctx, x + 2, y + 4);
        GfxAddLineToPoint(ctx, x, y + 10);
        GfxAddLineToPoint(ctx, x, y + 14);
    } else {
        GfxMoveToPoint(ctx, x, y);
        GfxAddLineToPoint(ctx, x, y + 4);
        GfxAddLineToPoint(ctx, x - 2, y + 10);
        GfxMoveToPoint(ctx, x - 3, y + 14);
        GfxAddLineToPoint(ctx, x - 3, y + 9);
        GfxAddLineToPoint(ctx, x - 2, y + 9);
        GfxMoveToPoint(ctx, x + 3, y + 14);
        GfxAddLineToPoint(ctx, x + 3, y + 9);
    }
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

void ListDrawCheck(const FloatRect& rect) {
    if (CurrentContext) DrawCheckMark(CurrentContext, rect, kDrawActive);
}

void ListDrawDragBox(GfxContext* ctx, const FloatRect& rect) {
    GfxSaveGState(ctx);
    GfxSetShadow(ctx, GfxSize{0, 2}, 2);
    GfxSetGrayFillColor(ctx, 1, 0.5);
    GfxFillRect(ctx, {rect.x, rect.y, rect.w, rect.h});
    // The shadow belongs to the filled box; without switching it off the border would cast one as
    // well.
    GfxSetShadowOff(ctx);
    GfxSetGrayStrokeColor(ctx, 0.8, 0.8);
    GfxSetLineWidth(ctx, 1);
    GfxStrokeRect(ctx, {rect.x, rect.y, rect.w, rect.h});
    GfxRestoreGState(ctx);
}

void ListDrawDropLine(const ListWindowRecord* r, GfxContext* ctx, int32_t target) {
    if (ctx == nullptr || target < 1) return;
    FloatRect t = ListTableFrame(r);
    // The line runs along the top edge of the target row. A target one past the last row puts it
    // below the list.
    float y = float(target + r->verticalOrigin - 1) * float(r->rowHeight) - 0.5f;
    static constexpr double kDots[] = {0, 10};
    GfxSaveGState(ctx);
    GfxSetStrokeColor(ctx, GfxColor{1, 0, 0, 1});
    GfxSetLineWidth(ctx, 5);
    GfxSetLineCap(ctx, GfxLineCap::Round);
    // Dashes of length 0 with round caps draw as dots: each is as wide as the line, 5 points, and
    // they stand 10 points apart.
    GfxSetLineDash(ctx, 0, kDots);
    GfxBeginPath(ctx);
    GfxMoveToPoint(ctx, 0.5, y);
    GfxAddLineToPoint(ctx, t.w, y);
    GfxStrokePath(ctx);
    GfxRestoreGState(ctx);
}

void ListDrawMarqueeBand(GfxContext* ctx, const FloatRect& rect) {
    if (ctx == nullptr) return;
    GfxSaveGState(ctx);
    // Lists know no inverted display; the layer lies on the table, whose coordinates the band is in.
    DrawSetHighlightColors(ctx, 0);
    GfxSetLineWidth(ctx, 1);
    // A band is at least one point wide and high, so it stays visible while the mouse moves
    // straight along one axis.
    DrawFramedRect(ctx, nullptr,
                   FloatBounds{rect.x, rect.y, rect.x + std::max(1.0f, rect.w), rect.y + std::max(1.0f, rect.h)});
    GfxRestoreGState(ctx);
}

// ---- Selection ----

void ListRedrawSelection(ListWindowRecord* r) {
    // The selection holds first row, first column, last row and last column, in this order. A last
    // row below 1 means that nothing is selected.
    if (r->selection[2] < 1 || r->tableView == nullptr) return;
    FloatRect s = ListSelectionRect(r);
    // The area is 2 points larger on each side, to take in the frame drawn around the cells.
    ViewInvalRect(r->tableView, GfxRect{s.x - 2, s.y - 2, s.w + 4, s.h + 4});
}

void ListResetSelection(ListWindowRecord* r) {
    r->selection[0] = r->selection[1] = r->selection[2] = r->selection[3] = 0;
}

void ListClearSelection(ListWindowRecord* r) {
    // The redraw comes first, because the area is worked out from the selection that the next line
    // deletes.
    ListRedrawSelection(r);
    ListResetSelection(r);
}

// The rectangle around the selected cells in the table view, empty when nothing is selected. It is
// not cut to the visible part, so it can begin above the table.
FloatRect ListSelectionRect(const ListWindowRecord* r) {
    if (r->selection[2] < 1 || r->header == nullptr) return {};
    float x0 = ListColumnX(r, std::max(1, r->selection[1]));
    float x1 =
        ListColumnX(r, std::max(1, r->selection[3])) + ItemBarGetItemWidth(r->header, std::max(1, r->selection[3]));
    float y0 = ListRowY(r, r->selection[0]);
    float y1 = ListRowY(r, r->selection[2]) + float(r->rowHeight);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool ListCellSelected(const ListWindowRecord* r, int32_t row, int32_t column) {
    // Both ends of each range are included, and the test of the last row makes an empty selection
    // contain no cell.
    return r->selection[2] >= 1 && row >= r->selection[0] && row <= r->selection[2] && column >= r->selection[1] &&
           column <= r->selection[3];
}

void ListSetCellPressed(ListWindowRecord* r, bool on) {
    if (on)
        r->flags |= kListCellPressed;
    else
        r->flags &= ~kListCellPressed;
    ListRedrawCurrentCell(r);
}

// Tracks the mouse like a button: the cell shows as pressed while the pointer is inside it. True
// means that it was released inside, so the caller may act.
bool ListTrackCellPress(ListWindowRecord* r, FloatPoint point) {
    GfxPoint where{point.x, point.y};
    bool inside = true;
    ListSetCellPressed(r, true);
    for (;;) {
        int result = r->tableView ? ViewTrackMouse(r->tableView, where, -1.0) : WinTrackMouseUp;
        FloatRect c = r->cellRect;
        inside = where.x >= c.x && where.x < c.x + c.w && where.y >= c.y && where.y < c.y + c.h;
        // Drawn again just when the pointer crosses the cell's border, not at every movement.
        if (inside != ((r->flags & kListCellPressed) != 0)) ListSetCellPressed(r, inside);
        if (result == WinTrackMouseUp) break;
    }
    ListSetCellPressed(r, false);
    return inside;
}

// Waits until the mouse has moved more than 2 points from the press on either axis, or is
// released. Without a view it reports a release and no movement.
bool ListWaitDrag(View* view, FloatPoint point, FloatPoint* last, bool* released) {
    GfxPoint where{point.x, point.y};
    bool moved = false, up = true;
    if (view) {
        for (;;) {
            int result = ViewTrackMouse(view, where, -1.0);
            // A release away from the press is a drag all the same.
            moved = std::fabs(where.x - point.x) > 2.0 || std::fabs(where.y - point.y) > 2.0;
            up = result == WinTrackMouseUp;
            if (moved || up) break;
        }
    }
    if (last) *last = FloatPoint{float(where.x), float(where.y)};
    if (released) *released = up;
    return moved;
}

FloatRect ListTrackMarquee(ListWindowRecord* r, FloatPoint point, bool& dragged) {
    dragged = false;
    if (r->tableView == nullptr) return {point.x, point.y, 0, 0};
    // A click leaves no band; the band starts once the mouse has gone more than 2 points.
    FloatPoint moved = point;
    bool released = false;
    if (!ListWaitDrag(r->tableView, point, &moved, &released)) return {point.x, point.y, 0, 0};
    // Set before the layer is made, so the caller learns of the drag even if no layer can be
    // created and the band comes back empty.
    dragged = true;
    // The band is drawn into a clear layer over the table, so that it never covers anything beside it.
    FloatRect frame = ListTableFrame(r);
    WinOverlay* layer = OverlayCreateClear(r->head.window, frame.x, frame.y, frame.w, frame.h);
    if (layer == nullptr) return {point.x, point.y, 0, 0};
    GfxPoint where{moved.x, moved.y};
    FloatPoint start = point;
    FloatRect band{start.x, start.y, 0, 0};
    // The first pass uses the event that ListWaitDrag ended with. If that was the release, the
    // loop runs once and does not wait for another one.
    for (int result = released ? int(WinTrackMouseUp) : int(WinTrackMouseDragged);;
         result = ViewTrackMouse(r->tableView, where, 0.01)) {
        int32_t dx = 0, dy = 0;
        ListAutoScroll(r, FloatPoint{float(where.x), float(where.y)}, dx, dy);
        // The start stays on the same content while the table scrolls.
        start.x += float(dx);
        // ListAutoScroll reports the vertical step in rows and the horizontal one in points, so
        // only the vertical one is multiplied.
        start.y += float(dy * r->rowHeight);
        float x0 = std::min(start.x, float(where.x)), y0 = std::min(start.y, float(where.y));
        float x1 = std::max(start.x, float(where.x)), y1 = std::max(start.y, float(where.y));
        // Ordered corners let the band open in any direction from the start.
        band = {x0, y0, x1 - x0, y1 - y0};
        OverlayClearRect(layer, {0, 0, frame.w, frame.h});
        if (GfxContext* ctx = OverlayBeginDraw(layer)) {
            ListDrawMarqueeBand(ctx, band);
            OverlayEndDraw(layer, ctx);
        }
        ListTrackingStep(r);
        if (result == WinTrackMouseUp) break;
    }
    OverlayClearRect(layer, {0, 0, frame.w, frame.h});
    OverlayClose(layer);
    return band;
}

// ---- Editing ----

// The pen's text attributes become the cell font (Helvetica Neue, plain, 12 points) with the justification.
void ListSetCellFont(int32_t justification) {
    // Keep these values in step with ListMakeCellFont, which creates the font that the cells are
    // drawn with.
    Pen.font = 4684;
    Pen.face = 0;
    Pen.textSize = 12.0f;
    Pen.justification = uint16_t(justification);
}

bool ListEditOpen(ListWindowRecord* r, const std::string& utf8, int32_t justification, uint32_t options) {
    if (r->tableView == nullptr || r->currentRow < 1 || r->currentColumn < 1) return false;
    // The rectangle is worked out anew, as the table may have scrolled or a column changed since
    // the cell became current.
    ListCurrentCellRect(r);
    ListSetCellFont(justification);
    FloatRect c = r->cellRect;
    View* field = TextFieldCreateCell(r->tableView, FloatRect{c.x + 4, c.y + 3, c.w - 8, c.h - 6}, options);
    if (field == nullptr) return false;
    // The text goes in before the filter and the handlers are set, so opening a cell is not
    // treated as typing.
    TextViewSetText(field, utf8);
    TextViewSetTypingFilter(field, [r](int, const std::string& typed) { return FilterTyped(r, typed); });
    TextViewHandlers handlers;
    // Typing, pasting, undo and replacing all change the text: each time the editor takes its text's height.
    handlers.changed = [r] { ListEditFitText(r); };
    handlers.returnKey = [r] {
        static_cast<void>(ListFieldKey(r, 13));
        return true;
    };
    handlers.escapeKey = [r] {
        static_cast<void>(ListFieldKey(r, 27));
        return true;
    };
    TextViewSetHandlers(field, handlers);
    ViewSetVisible(field, true);
    ViewSetFocus(field);
    r->openField = field;
    r->fieldRole = kListFieldCell;
    r->fieldItem = 0;
    // An editor that stays unchanged is closed by ListEndEditing without a commit.
    r->flags &= ~kListFieldChanged;
    // Fitting needs the open field and its role, so it comes after both are set.
    ListEditFitText(r);
    return true;
}

bool ListEditOpenCF(ListWindowRecord* r, const std::string& utf8, int32_t justification, uint32_t options) {
    return ListEditOpen(r, utf8, justification, options);
}

bool ListEditOpenEmpty(ListWindowRecord* r, int32_t justification) {
    if (!ListEditOpenCF(r, std::string(), justification, 0)) return false;
    // Marked as changed at once, so that closing the editor commits its text even if nothing was
    // typed.
    r->flags |= kListFieldChanged;
    return true;
}

// Inserts a character that ListCellKey has already passed. The changed flag is left to the caller,
// which sets it when this returns true.
bool ListEditInsertChar(ListWindowRecord* r, uint32_t ch, int32_t maxLength) {
    if (r->openField == nullptr) return false;
    if (EditLengthWithoutSelection(r) >= maxLength) {
        WinBeep();
        return false;
    }
    // The flag lets the character pass FilterTyped unaltered, and it must be cleared right after,
    // or later typing would go in unfiltered.
    InsertingChar = true;
    TextViewInsert(r->openField, Utf8Of(char32_t(ch)));
    InsertingChar = false;
    return true;
}

void ListEditFitText(ListWindowRecord* r) {
    if (r == nullptr || r->openField == nullptr || r->fieldRole != kListFieldCell) return;
    View* field = r->openField;
    // An empty text still takes one line. Three lines of 15 points make the editor 45 points high.
    double height = std::max(1, TextViewGetLineCount(field)) * TextViewGetFirstLineHeight(field);
    GfxRect frame = ViewGetFrame(field);
    // Equal heights need no work, so calling this at every change costs little.
    if (height <= 0 || frame.h == height) return;
    // The rows under a shrinking editor show again; a growing one covers more of them. Its white ground and focus
    // ring reach 6 points around it.
    if (r->tableView)
        ViewInvalRect(r->tableView, {frame.x - 7, frame.y - 7, frame.w + 14, std::max(frame.h, height) + 14});
    ViewSetFrame(field, {frame.x, frame.y, frame.w, height});
}

bool ListEditCurrentCell(ListWindowRecord* r) {
    const ListKindHooks* h = HooksOf(r);
    if (h == nullptr || h->editCell == nullptr || r->currentRow < 1 || r->currentColumn < 1) return false;
    ListEditCell(r);
    // The hook may decline to edit the cell, so success is judged by whether a field is open
    // afterwards.
    return r->openField != nullptr;
}

std::string ListEditText(const ListWindowRecord* r) {
    return r->openField ? TextViewGetText(r->openField) : std::string();
}

// Types a text as if by keys: each character is filtered and inserted on its own and replaces the
// selection, so after the first one there is none left.
void ListEditType(ListWindowRecord* r, const std::string& utf8) {
    if (r->openField == nullptr) return;
    for (char32_t c : Utf8Chars(utf8)) {
        if (c < 32 || c == 127) continue;
        int32_t maxLength = 250;
        uint32_t put = ListCellKey(r, uint32_t(c), maxLength);
        if (put == 0)
            WinBeep();
        else if (ListEditInsertChar(r, put, maxLength))
            r->flags |= kListFieldChanged;
    }
}

void ListCloseField(ListWindowRecord* r) {
    if (r->openField == nullptr) return;
    View* field = r->openField;
    // The record gives up the field before anything else happens, so that code run during the
    // disposal finds no open field.
    r->openField = nullptr;
    // Empty handlers replace those that hold the record, so the disposal cannot call back into it.
    if (TextViewHandlers none; true) TextViewSetHandlers(field, none);
    int start = 0, end = 0;
    TextViewGetSelection(field, &start, &end);
    // The editor's selection becomes the found range. Callers that need another range keep it in
    // locals and put it back after opening or closing a field.
    r->foundStart = start;
    r->foundLength = end - start;
    GfxRect f = ViewGetFrame(field);
    ViewDispose(field);
    if (r->tableView) ViewInvalRect(r->tableView, {f.x - 4, f.y - 4, f.w + 8, f.h + 8});
    r->fieldRole = 0;
    r->fieldItem = 0;
    r->flags &= ~kListFieldChanged;
}

// Commits and closes the open field. It returns 0 when nothing was open or the commit succeeded;
// on another status the callers give up what they were about to do.
int32_t ListEndEditing(ListWindowRecord* r) {
    if (r == nullptr || r->openField == nullptr) return 0;
    int32_t status = 0;
    // Only a changed cell is committed, and the commit happens while the field is still open.
    if (r->fieldRole == kListFieldCell && (r->flags & kListFieldChanged)) {
        std::string text = ListEditText(r);
        status = ListCommitCell(r, ShortStringFrom(text));
    } else if (r->fieldRole == kListFieldFind) {
        TakeBarFieldText(r);
        if (r->fieldItem == kFindFieldId && !FindTextGet().empty()) {
            // A new find text starts the next search afresh.
            ListCloseField(r);
            r->foundStart = r->foundLength = 0;
            // With no current cell and no found range, FindFrom starts at the first row, or at the
            // last when going backwards.
            r->currentRow = r->currentColumn = 0;
            if (r->findBar) ItemBarClearActive(r->findBar);
            return 0;
        }
        if (r->findBar) ItemBarClearActive(r->findBar);
    } else if (r->fieldRole == kListFieldSearch) {
        // The search text was taken while it was typed, so just the bar's active item is left to
        // clear.
        if (r->toolBar) ItemBarClearActive(r->toolBar);
    } else if (r->fieldRole == kListFieldSecondBar) {
        const ListKindHooks* h = HooksOf(r);
        std::string text = TextViewGetText(r->openField);
        if (h && h->commitSecondBarField) status = h->commitSecondBarField(r, r->fieldItem, ShortStringFrom(text));
        if (r->secondBar) ItemBarClearActive(r->secondBar);
    }
    // The field closes whatever status the commit returned.
    ListCloseField(r);
    ListRedrawCurrentCell(r);
    return status;
}

// Returns true when the key has been dealt with. False leaves it to the caller, as with Backspace
// in a cell, where only the changed flag is set here.
bool ListFieldKey(ListWindowRecord* r, uint32_t ch) {
    if (r->openField == nullptr) return false;
    // Home and End move the caret in every field.
    if (ch == 1 || ch == 4) {
        // A text has at least as many UTF-8 bytes as UTF-16 units, so this position lies past the
        // last character.
        int end = int(TextViewGetText(r->openField).size()) + 1;
        TextViewSetSelection(r->openField, ch == 1 ? 0 : end, ch == 1 ? 0 : end);
        return true;
    }
    if (r->fieldRole == kListFieldFind) {
        if (ch == 13 || ch == 3) {
            // Kept in a local, because ListEndEditing clears fieldItem and the choice below still
            // needs it.
            int16_t item = r->fieldItem;
            static_cast<void>(ListEndEditing(r));
            if (item == kReplaceFieldId)
                ListReplace(r);
            else
                ListFindNext(r);
            return true;
        }
        if (ch == 9) {
            // The find bar has two fields; Tab and Shift-Tab both go to the other one.
            int32_t other = r->fieldItem == kFindFieldId ? kReplaceFieldId : kFindFieldId;
            static_cast<void>(ListEndEditing(r));
            static_cast<void>(ListOpenFindField(r, other));
            return true;
        }
        if (ch >= 32 && ch != 127) {
            InsertIntoBarField(r, ch, 255);
            return true;
        }
        return false;
    }
    if (r->fieldRole == kListFieldSecondBar) {
        if (ch == 13 || ch == 3 || ch == 9) {
            static_cast<void>(ListEndEditing(r));
            return true;
        }
        if (ch == 27) {
            // Escape closes the field without handing its text to the commit hook.
            ListCloseField(r);
            return true;
        }
        if (ch >= 32 && ch != 127) {
            InsertIntoBarField(r, ch, 250);
            return true;
        }
        return false;
    }
    if (r->fieldRole == kListFieldSearch) {
        if (ch == 13 || ch == 3) {
            static_cast<void>(ListEndEditing(r));
            return true;
        }
        if (ch >= 32 && ch != 127) {
            InsertIntoBarField(r, ch, 255);
            return true;
        }
        return false;
    }
    switch (ch) {
    case 27:
        ListCloseField(r);
        return true;
    case 13:
    case 3:
        static_cast<void>(ListEndEditing(r));
        return true;
    case 9:
    case 30:
    case 31: {
        // The cell is left only if its text was accepted; otherwise the current cell stays where
        // it is.
        if (ListEndEditing(r) != 0) return true;
        if (ch == 9) {
            if (!StepEditableCell(r, (ListCurrentModifiers() & WinModShift) ? -1 : 1)) return true;
        } else {
            // Key 30 moves one row up and 31 one row down, in the same column.
            int32_t row = ListMoveEditRow(r, ch == 30 ? -1 : 1);
            if (row < 1) return true;
            r->currentRow = row;
        }
        ListShowCurrentCell(r);
        // The large end position stands for the whole text, so that typing replaces the content of
        // the cell just reached.
        if (ListEditCurrentCell(r)) TextViewSetSelection(r->openField, 0, 1 << 30);
        return true;
    }
    case 8:
    case 127:
        // The deletion itself is left to the text view; what matters here is that the changed cell
        // is committed later.
        r->flags |= kListFieldChanged;
        return false;
    default:
        if (ch >= 32) {
            ListEditType(r, Utf8Of(char32_t(ch)));
            return true;
        }
        return false;
    }
}

int32_t ListMoveEditRow(const ListWindowRecord* r, int32_t step) {
    int32_t row = r->currentRow + step;
    // The page index lists every page number; the numbers no page uses have nothing to edit.
    if (WindowRecordKind(&r->head) == kWindowPageIndex)
        while (row >= 1 && row <= r->rowCount && PgeMapGet(uint32_t(row)) == 0)
            row += step;
    // 0 tells that there is no row to go to, and ListFieldKey then leaves the editor closed.
    return row >= 1 && row <= r->rowCount ? row : 0;
}

// ---- Search field ----

void ListFoldSearch(ShortString& text) {
    for (uint8_t i = 0; i < text.length; ++i) {
        // Setting bit 0x20 makes capitals small: 65 becomes 97 and 192 becomes 224. The length
        // stays the same, and both sides of a comparison must pass through this function.
        uint8_t b = uint8_t(text.text[i]);
        if ((b >= 65 && b <= 90) || (b >= 192 && b <= 222)) text.text[i] = char(b | 0x20);
    }
}

// Fold the search text once with this and use the result for all rows; ListSearchMatch expects it
// folded.
void ListSearchText(ShortString& out) {
    out = ShortStringFrom(ListFindTextGet(), 255);
    ListFoldSearch(out);
}

// Matches at the start of the field: "ab" matches "ABC" but not "CAB". An empty search text or
// field matches nothing.
bool ListSearchMatch(const ShortString& folded, const ShortString& field) {
    if (folded.length == 0 || field.length == 0 || folded.length > field.length) return false;
    ShortString f = field;
    ListFoldSearch(f);
    return std::equal(folded.text, folded.text + folded.length, f.text);
}

bool ListOpenSearchField(ListWindowRecord* r, int32_t item) {
    // Another open field is ended first, and if its commit fails, it keeps the search field from
    // opening.
    if (r->toolBar == nullptr || ListEndEditing(r) != 0) return false;
    View* field = ItemBarEditSearchField(r->toolBar, ShortStringFrom(ListFindTextGet()), item);
    if (field == nullptr) return false;
    OpenBarField(r, field, kListFieldSearch, int16_t(kSearchFieldId));
    return true;
}

bool ListOpenSecondBarField(ListWindowRecord* r, int32_t item, const ShortString& text) {
    if (r->secondBar == nullptr || ListEndEditing(r) != 0) return false;
    View* field = ItemBarEditField(r->secondBar, text, item);
    if (field == nullptr) return false;
    OpenBarField(r, field, kListFieldSecondBar, int16_t(item));
    return true;
}

void ListClearSearch(ListWindowRecord* r) {
    // The field is closed directly and not through ListEndEditing, since its text is about to be
    // thrown away.
    if (r->fieldRole == kListFieldSearch) ListCloseField(r);
    if (r->toolBar) {
        ItemBarClearActive(r->toolBar);
        if (int32_t item = ItemOfId(r->toolBar, kSearchFieldId)) ItemBarRedrawItem(r->toolBar, item);
    }
    // Read before the text is made anew, so that the hook runs just when a search was really in
    // force.
    bool had = !ListFindTextGet().empty();
    ListFindTextCreate(); // made anew: empty
    if (had) {
        const ListKindHooks* h = HooksOf(r);
        if (h && h->searchChanged) h->searchChanged(r);
    }
}

// The search field is cleared here instead of being ended, and so is a search in force when no
// field is open.
int32_t ListEndEditingOrSearch(ListWindowRecord* r) {
    if (r->openField && r->fieldRole != kListFieldSearch) return ListEndEditing(r);
    ListClearSearch(r);
    return 0;
}

bool ListOpenFindField(ListWindowRecord* r, int32_t id) {
    // The bar must exist and be shown; a failed commit of the open field also stops here.
    if (r->findBar == nullptr || !(r->flags & kListFindBar) || ListEndEditing(r) != 0) return false;
    int32_t item = ItemOfId(r->findBar, id);
    if (item < 1) return false;
    const std::string& text = id == kReplaceFieldId ? ReplaceTextGet() : FindTextGet();
    View* field = ItemBarEditSearchField(r->findBar, ShortStringFrom(text), item);
    if (field == nullptr) return false;
    OpenBarField(r, field, kListFieldFind, int16_t(id));
    TextViewSetSelection(r->openField, 0, 1 << 30);
    return true;
}

bool ListTypeToEdit(ListWindowRecord* r, uint32_t ch) {
    // Typing needs exactly one selected cell: the first and last row must be equal, and the first
    // and last column too.
    if (r->selection[2] < 1 || r->selection[0] != r->selection[2] || r->selection[1] != r->selection[3]) {
        WinBeep();
        return false;
    }
    // Taken over before the selection is cleared, which sets these values to zero.
    r->currentRow = r->selection[0];
    r->currentColumn = std::max(1, r->selection[1]);
    ListClearSelection(r);
    if (!ListEditCurrentCell(r)) return false;
    // With the whole text selected, the character passed on below replaces the old content.
    TextViewSetSelection(r->openField, 0, 1 << 30);
    return ListFieldKey(r, ch);
}

// ---- Find and replace ----

// Slides the content below the find bar down (shown) or up (hidden) by laying the window out anew.
void ListShowFindBar(ListWindowRecord* r) {
    ListLayout(r);
}

void ListToggleFindBar(ListWindowRecord* r) {
    if (ListEndEditing(r) != 0) return;
    r->flags ^= kListFindBar;
    if (!(r->flags & kListFindBar)) {
        // Hiding the bar forgets the search position, so the next search starts from the
        // beginning.
        r->foundStart = r->foundLength = 0;
        r->currentRow = r->currentColumn = 0;
    }
    ListShowFindBar(r);
    // Find & Replace is checked while the bar shows.
    GraphicWindowUpdateMenus(nullptr);
}

void ListClickFindBar(ListWindowRecord* r, FloatPoint point) {
    ListPrepareClick(r, kListAreaFindBar);
    int32_t item = 0;
    int32_t hit = ItemBarHitTest(r->findBar, point.x, point.y, item);
    if (hit == kHitField || hit == kHitPopup) {
        // ListOpenFindField selects the whole text; after a click the caret is put at the start
        // instead.
        if (ListOpenFindField(r, ItemBarGetItemId(r->findBar, item))) TextViewSetSelection(r->openField, 0, 0);
        return;
    }
    if (hit != kHitPress) return;
    switch (ItemBarTrack(r->findBar, point, item)) {
    case 135:
        ListFindPrevious(r);
        break;
    case 137:
        ListFindNext(r);
        break;
    case 120:
        ListReplace(r);
        break;
    case 121:
        ListReplaceAll(r);
        break;
    case 122:
        ListReplaceAndFind(r);
        break;
    case 142:
        ListToggleFindBar(r);
        break;
    default:
        break;
    }
}

static bool FindAndOpen(ListWindowRecord* r, bool backwards) {
    // Ending the edit first commits a changed cell, so the search reads its new text. If that
    // fails, the search does not take place.
    if (FindTextGet().empty() || ListEndEditing(r) != 0) return false;
    if (!FindFrom(r, backwards)) {
        WinBeep();
        r->currentRow = r->currentColumn = 0;
        r->foundStart = r->foundLength = 0;
        return false;
    }
    // Opening the editor goes through the kind's hook, which may touch the found range; the copies
    // restore it below.
    int32_t start = r->foundStart, length = r->foundLength;
    ListShowCurrentCell(r);
    // A hit still counts as found if the editor does not open; then just the selection in the text
    // is missing.
    if (ListEditCurrentCell(r)) {
        // The found range is in bytes of the cell text; the editor counts UTF-16 units.
        std::string text = ListEditText(r);
        std::u16string before, hit;
        LocaleUTF8ToUTF16(text.substr(0, size_t(start)), before);
        LocaleUTF8ToUTF16(text.substr(size_t(start), size_t(length)), hit);
        TextViewSetSelection(r->openField, int(before.size()), int(before.size() + hit.size()));
    }
    r->foundStart = start;
    r->foundLength = length;
    return true;
}

bool ListFindNext(ListWindowRecord* r) {
    return FindAndOpen(r, false);
}

bool ListFindPrevious(ListWindowRecord* r) {
    return FindAndOpen(r, true);
}

bool ListReplaceAndFind(ListWindowRecord* r) {
    // If nothing was replaced, the search does not move on either.
    if (!ListReplace(r)) return false;
    // Shift searches backwards, as with the find bar's arrows.
    return (ListCurrentModifiers() & WinModShift) ? ListFindPrevious(r) : ListFindNext(r);
}

bool ListReplace(ListWindowRecord* r) {
    if (!ListCellReplaceable(r)) {
        WinBeep();
        return false;
    }
    int32_t start = r->foundStart, length = r->foundLength;
    // An editor that is already open is used as it is, with any text typed into it.
    if (r->openField == nullptr && !ListEditCurrentCell(r)) return false;
    std::string text = ListEditText(r);
    // The text may be shorter than when it was searched, and substr throws for a start beyond the
    // end.
    if (size_t(start) > text.size()) start = int32_t(text.size());
    // With "abcdef", start 2, length 2 and the replacement "X" the result is "abXef", and the
    // found range becomes start 3, length 0.
    std::string replaced =
        text.substr(0, size_t(start)) + ReplaceTextGet() + text.substr(std::min(text.size(), size_t(start + length)));
    TextViewSetText(r->openField, replaced);
    // The text set by the program tells no change of its own: the editor takes the replaced text's height here.
    ListEditFitText(r);
    // The range goes behind the new text, so that a replacement containing the find text is not
    // found again.
    r->foundStart = start + int32_t(ReplaceTextGet().size());
    r->foundLength = 0;
    // Without this flag ListEndEditing would close the editor and drop the replacement.
    r->flags |= kListFieldChanged;
    return true;
}

int32_t ListReplaceAll(ListWindowRecord* r) {
    if (!ListCellReplaceable(r) || FindTextGet().empty()) {
        WinBeep();
        return 0;
    }
    r->foundStart = r->foundLength = 0;
    // With the position cleared, the search begins at the first row, not at the current hit.
    r->currentRow = r->currentColumn = 0;
    int32_t count = 0;
    // Each pass first commits the replacement of the pass before and then searches on. A failed
    // commit ends the loop.
    while (ListEndEditing(r) == 0 && FindFrom(r, false)) {
        int32_t start = r->foundStart, length = r->foundLength;
        if (!ListEditCurrentCell(r)) break;
        // Opening the editor may have changed the found range, and ListReplace works from it, so
        // it is put back.
        r->foundStart = start;
        r->foundLength = length;
        if (!ListReplace(r)) break;
        ++count;
    }
    // Commits the last replacement if the loop was left with an editor open.
    static_cast<void>(ListEndEditing(r));
    ListRedrawTable(r->head.window);
    return count;
}

// Must agree with ListEditAction on when a command can act: an open field is asked first, and the
// row clipboard is considered only without one.
bool ListEditMenuEnabled(Win* window, uint32_t command) {
    ListWindowRecord* r = ListRecordOf(window);
    if (r == nullptr) return false;
    const ListKindHooks* h = HooksOf(r);
    EditAction action;
    if (!FieldEditAction(command, action)) return false;
    if (r->openField) return action == EditAction::Paste || TextViewCanPerform(r->openField, action);
    // Undo for rows depends on the row buffer and not on a selection; the other commands, Paste
    // included, need selected rows.
    if (command == kCommandUndo) return h && h->rowClipboard && ListRowBufferHolds(r);
    return h && h->rowClipboard && r->selection[2] >= 1;
}

void ListDeselect(ListWindowRecord* r) {
    ListClearSelection(r);
    ListUnmarkAll(r);
}

namespace {

void ListFindBarToggle(ListWindowRecord* r) {
    ListToggleFindBar(r);
}

// An Edit command on the open field, else on the selected rows through the kind's row clipboard.
bool ListEditAction(ListWindowRecord* r, uint32_t command, EditAction action) {
    if (r->openField) {
        // True even when the text view does nothing: the command belongs to the open field and
        // must not fall through to the selected rows.
        if (!TextViewPerform(r->openField, action)) return true;
        if (action != EditAction::Copy) {
            r->flags |= kListFieldChanged;
            // A find or search text changed by a command is taken over at once, as it is when
            // typed.
            if (r->fieldRole == kListFieldFind || r->fieldRole == kListFieldSearch) TakeBarFieldText(r);
        }
        return true;
    }
    const ListKindHooks* h = HooksOf(r);
    // Undo takes back the edit kept in the row buffer; the other commands act on the selected rows.
    bool acts = command == kCommandUndo ? ListRowBufferHolds(r) : r->selection[2] >= 1;
    if (h && h->rowClipboard && acts) return h->rowClipboard(r, command);
    return false;
}

bool ListEditUndo(ListWindowRecord* r) {
    return ListEditAction(r, kCommandUndo, EditAction::Undo);
}
bool ListEditCut(ListWindowRecord* r) {
    return ListEditAction(r, 0x63757420, EditAction::Cut); // 'cut '
}
bool ListEditCopy(ListWindowRecord* r) {
    return ListEditAction(r, 0x636F7079, EditAction::Copy); // 'copy'
}
bool ListEditPaste(ListWindowRecord* r) {
    return ListEditAction(r, 0x70617374, EditAction::Paste); // 'past'
}
bool ListEditClear(ListWindowRecord* r) {
    return ListEditAction(r, 0x636C6561, EditAction::Delete); // 'clea'
}

void ListDeselectAll(ListWindowRecord* r) {
    // With a field open, just its text selection is removed; selected and marked rows stay.
    if (r->openField) {
        TextViewSetSelection(r->openField, 0, 0);
    } else {
        ListDeselect(r);
    }
}

} // namespace

bool ListEditMenuCommand(Win* window, uint32_t command) {
    ListWindowRecord* r = ListRecordOf(window);
    if (r == nullptr) return false;
    // Commands with a text action are handled first; the switch below takes the rest.
    if (EditAction action; FieldEditAction(command, action)) {
        switch (action) {
        case EditAction::Undo:
            return ListEditUndo(r);
        case EditAction::Cut:
            return ListEditCut(r);
        case EditAction::Copy:
            return ListEditCopy(r);
        case EditAction::Paste:
            return ListEditPaste(r);
        // Delete is the one action left, as FieldEditAction yields no others.
        default:
            return ListEditClear(r);
        }
    }
    switch (command) {
    case 0x73616C6C: // 'sall'
        if (r->openField) {
            TextViewSetSelection(r->openField, 0, 1 << 30);
        } else {
            ListSelectAll(r);
        }
        return true;
    case 0x4453656C: // 'DSel'
        ListDeselectAll(r);
        return true;
    case 16:
        ListFindBarToggle(r);
        return true;
    case 17:
        // The old selection goes first, so that the table does not show it beside the cell that is
        // found.
        ListClearSelection(r);
        ListFindNext(r);
        return true;
    case 18:
        ListClearSelection(r);
        ListFindPrevious(r);
        return true;
    default:
        return false;
    }
}

// ---- Clicks in the table ----

namespace {

void TrackRowRange(ListWindowRecord* r, FloatPoint point, uint32_t modifiers) {
    int32_t anchor = r->currentRow;
    // Shift keeps the far end of the selection. With rows 3 to 6 selected, a click on row 9
    // anchors at 3 and selects 3 to 9; a click on row 1 anchors at 6 and selects 1 to 6.
    if ((modifiers & WinModShift) && r->selection[2] >= 1)
        anchor = r->currentRow >= r->selection[0] ? r->selection[0] : r->selection[2];
    r->currentColumn = 1;
    GfxPoint where{point.x, point.y};
    int32_t last = -1;
    // The first pass handles the press itself, without scrolling. The short wait afterwards lets
    // the table scroll on while the mouse rests outside it.
    for (int result = 0;; result = r->tableView ? ViewTrackMouse(r->tableView, where, 0.05) : WinTrackMouseUp) {
        int32_t dx = 0, dy = 0;
        if (result != 0) ListAutoScroll(r, FloatPoint{float(where.x), float(where.y)}, dx, dy);
        int32_t row = ListRowAtY(r, float(where.y));
        // The selection is built anew only when the mouse reaches another row.
        if (row != last) {
            ListClearSelection(r); // redraws the old frame
            r->selection[0] = std::min(anchor, row);
            r->selection[2] = std::max(anchor, row);
            // Row selections span all items of the header, from the first to the last.
            r->selection[1] = 1;
            r->selection[3] = ItemBarCount(r->header);
            if (r->tableView) ViewInvalidate(r->tableView);
            last = row;
        }
        ListTrackingStep(r);
        if (result == WinTrackMouseUp) break;
    }
    SetProgramCursor(9);
}

// The selection becomes the cells between the anchor and the cell (a column below 1 counts as 1), each axis ordered.
void ListSelectToCell(ListWindowRecord* r, int32_t anchorRow, int32_t anchorColumn, int32_t row, int32_t column) {
    column = std::max(1, column);
    r->selection[0] = std::min(anchorRow, row);
    r->selection[2] = std::max(anchorRow, row);
    r->selection[1] = std::min(anchorColumn, column);
    r->selection[3] = std::max(anchorColumn, column);
}

// Selects the cells between the anchor and the cell under the mouse until the button is released.
void TrackCellRange(ListWindowRecord* r, FloatPoint point, uint32_t modifiers) {
    int32_t anchorRow = r->currentRow, anchorColumn = r->currentColumn;
    if ((modifiers & WinModShift) && r->selection[2] >= 1) {
        anchorRow = r->currentRow >= r->selection[0] ? r->selection[0] : r->selection[2];
        // Columns work the same way: with 2 to 4 selected, a click on column 1 anchors at 4 and a
        // click on column 6 at 2.
        anchorColumn = r->currentColumn < r->selection[1] ? r->selection[3] : r->selection[1];
    }
    GfxPoint where{point.x, point.y};
    for (int result = 0;; result = r->tableView ? ViewTrackMouse(r->tableView, where, 0.05) : WinTrackMouseUp) {
        int32_t dx = 0, dy = 0;
        if (result != 0) ListAutoScroll(r, FloatPoint{float(where.x), float(where.y)}, dx, dy);
        int32_t row = 0, column = 0;
        ListCellAt(r, FloatPoint{float(where.x), float(where.y)}, row, column);
        ListClearSelection(r);
        ListSelectToCell(r, anchorRow, anchorColumn, row, column);
        if (r->tableView) ViewInvalidate(r->tableView);
        ListTrackingStep(r);
        if (result == WinTrackMouseUp) break;
    }
    // The Edit menu depends on whether cells are selected, so it is updated once the range is
    // final.
    GraphicWindowUpdateMenus(nullptr);
}

// The selected rows follow the mouse in a drag layer; a drop line shows where they would go, and on release the
// kind moves them there.
// The selected rows as the table draws them, on the drag box of the drag layer.
void ListRowDragBegin(WinOverlay* dragLayer, ListWindowRecord* r) {
    GfxContext* ctx = OverlayBeginDraw(dragLayer);
    if (ctx == nullptr) return;
    FloatRect frame = ListTableFrame(r);
    FloatRect rows = ListSelectionRect(r);
    // The drawing functions use the current context, which this scope points at the drag layer
    // while the rows are drawn.
    CurrentContextScope scope(ctx);
    // 2000 is also the height of the layer that DragRows creates; a longer selection is cut there.
    FloatRect box{0, 0, frame.w, std::min(2000.0f, rows.h)};
    ListDrawDragBox(ctx, box);
    GfxSaveGState(ctx);
    GfxClipToRect(ctx, {box.x, box.y, box.w, box.h});
    // Moves the first selected row to the top of the layer, whatever its place in the table.
    GfxTranslateCTM(ctx, 0, -rows.y);
    // A colour left from earlier drawing must not tint the dragged rows.
    ListSetCellTextColor(nullptr);
    ListDrawRows(r, FloatRect{0, rows.y, frame.w, box.h});
    GfxRestoreGState(ctx);
    OverlayEndDraw(dragLayer, ctx);
}

void DragRows(ListWindowRecord* r, FloatPoint point) {
    SetProgramCursor(8);
    FloatRect frame = ListTableFrame(r);
    Win* window = r->head.window;
    WinOverlay* lineLayer = OverlayCreateClear(window, frame.x, frame.y, frame.w, frame.h);
    FloatRect rows = ListSelectionRect(r);
    WinOverlay* dragLayer = OverlayCreate(window, frame.x, frame.y + rows.y, frame.w, 2000, 0);
    // Both layers are needed; if one is missing, the other is closed and the rows stay where they
    // are.
    if (lineLayer == nullptr || dragLayer == nullptr) {
        if (lineLayer) OverlayClose(lineLayer);
        if (dragLayer) OverlayClose(dragLayer);
        return;
    }
    ListRowDragBegin(dragLayer, r);
    r->currentRow = 0;
    r->dragTarget = 0;
    GfxPoint where{point.x, point.y};
    float lastY = point.y;
    float grab = point.y - rows.y; // where in the dragged block the mouse holds it
    for (;;) {
        int result = r->tableView ? ViewTrackMouse(r->tableView, where, 0.05) : WinTrackMouseUp;
        float y = float(where.y);
        if (y < 0) {
            // A negative origin means that rows are hidden above, so there is something to scroll
            // to.
            if (r->verticalOrigin < 0) {
                ListScrollBy(r, 0, 1, true);
                y = 0;
            }
        } else if (y >= frame.h) {
            // Scrolling stops with two empty rows below the last one, so the end can be reached.
            // With 10 rows in view and 20 in the list, origin -11 gives 10 < 11 and scrolls; at
            // -12 it is 10 < 10 and stops.
            if (int32_t(frame.h / float(r->rowHeight)) < r->verticalOrigin + r->rowCount + 2) {
                ListScrollBy(r, 0, -1, true);
                y = frame.h - 1;
            }
        }
        if (y != lastY || result == WinTrackMouseUp) {
            int32_t target = ListDropRowAtY(r, y);
            if (target != r->dragTarget) {
                OverlayClearRect(lineLayer, {0, 0, frame.w, frame.h});
                // Targets from the first selected row to the one after the last would move
                // nothing: for rows 4 to 6 these are 4 to 7. They clear the line and the target.
                if (target >= r->selection[0] && target <= r->selection[2] + 1) {
                    r->dragTarget = 0;
                } else if (GfxContext* ctx = OverlayBeginDraw(lineLayer)) {
                    ListDrawDropLine(r, ctx, target);
                    OverlayEndDraw(lineLayer, ctx);
                    // Set together with the line, so that rows are dropped just where a line was
                    // shown.
                    r->dragTarget = target;
                }
            }
            OverlayMoveTo(dragLayer, frame.x, frame.y + y - grab);
            lastY = y;
        }
        ListTrackingStep(r);
        if (result == WinTrackMouseUp) break;
    }
    OverlayClose(lineLayer);
    OverlayClose(dragLayer);
    // The target is taken out of the record before the rows move, so that drawing during the move
    // finds no drag going on.
    int32_t target = r->dragTarget;
    r->dragTarget = 0;
    if (target >= 1) ListRowDragEnd(r, target);
}

} // namespace

void ListClickTable(ListWindowRecord* r, FloatPoint point, int clickCount, uint32_t modifiers) {
    if (r == nullptr) return;
    ListPrepareClick(r, kListAreaCell);
    FloatRect rect{};
    int32_t row = 0, column = 0;
    int32_t part = ListHitCell(r, point, rect, row, column);
    if (part == kListHitNone) {
        ListClearSelection(r);
        return;
    }
    // Set before the branches below, since the cell, button and edge handlers get no row or column
    // and rely on the record.
    r->currentRow = row;
    r->currentColumn = column;
    r->cellRect = rect;
    const ListKindHooks* h = HooksOf(r);
    // Pressing on rows that are already selected drags them, and this comes before the modifiers
    // and the part that was hit.
    if ((r->flags & kListRowDrag) && ListCellSelected(r, row, column)) {
        DragRows(r, point);
        return;
    }
    // With Option a click goes to the kind's cell handler whatever part was hit, so it neither
    // edits nor resizes.
    if (modifiers & WinModOption) {
        ListClickCell(r, point);
        return;
    }
    switch (part) {
    case kListHitCell:
        ListClickCell(r, point);
        break;
    case kListHitEdit:
        // Where cell ranges are allowed, a single click on an unselected cell selects, while a
        // double click or a click inside the selection opens the editor.
        if ((r->flags & kListCellRanges) && clickCount < 2 && !ListCellSelected(r, row, column)) {
            TrackCellRange(r, point, modifiers);
            return;
        }
        ListClearSelection(r);
        ListEditCurrentCell(r);
        break;
    case kListHitRow:
        // The kind's own handler comes first; without one, lists with row dragging select whole
        // rows.
        if (h && h->clickRowCell)
            h->clickRowCell(r, point, clickCount);
        else if (r->flags & kListRowDrag)
            TrackRowRange(r, point, modifiers);
        break;
    case kListHitButton:
        ListClickCellButton(r);
        break;
    case kListHitEdge:
        ListClearSelection(r);
        ListClickColumnEdge(r);
        break;
    default:
        break;
    }
}
