// Page index window: the list-engine hooks of kind 4, its cell texts, marks, edits, renumbering and page moves.
#include "lists/page_index.h"

#include <algorithm>
#include <vector>

#include "core/current_context.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/overlay_menu_items.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/system_helpers.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "core/window_record.h"
#include "core/xref_links.h"
#include "lists/label_refresh.h"
#include "lists/list_cells.h"
#include "lists/list_cells_inline.h"
#include "lists/list_output.h"
#include "lists/list_window.h"
#include "lists/renumbering.h"
#include "platform/gfx.h"
#include "platform/win.h"
#include "ui/alerts.h"
#include "ui/item_bar.h"
#include "ui/item_bar_drawing.h"

namespace {

// Supplies the hooks of a list whose rows are page numbers: row n shows the page record that the
// page map holds for number n, or only the number when it holds none. Drawing, Find, column
// fitting and output read their texts through CatalogGetString. Edits run through
// CatalogCommitCell into the installed edit functions, then refresh the schematic fields and mark
// the project modified. Marks are flags on the page records, not on the window, so a change to
// them is followed by RedrawMarks, which counts again before it redraws. Renumbering and moving
// check first, then change the numbers, relink the cross references and report the change.
constexpr uint32_t kVisibleEnabled = kItemVisible | kItemEnabled;
constexpr int32_t kMessagePagesOutside = 16644;
constexpr int32_t kMessagePagesAssigned = 16645;
constexpr int kDateStyle = 3;
constexpr int32_t kCatalogNameField = 1; // the second bar's edit field
constexpr int kNameLength = 250;
constexpr int32_t kNameFont = 4; // the small system font of the bars

// The code goes into the header item's id and selects the field in CatalogGetString, SameValue and
// CatalogCommitCell. The order of the table is the order of the header items, so column 15 stands
// between 3 and 4.
struct Column {
    uint32_t code;
    float width;
    int32_t align;
    uint32_t flags;
};
constexpr Column kColumns[] = {
    {0, 22, 0, 0xC100},  {1, 56, 2, 0x4400},  {2, 32, 1, 0x4A00},  {3, 48, 1, 0x4200},  {15, 76, 0, 0x4A00},
    {4, 76, 0, 0x4A00},  {5, 76, 0, 0x4A00},  {6, 80, 0, 0x4A00},  {7, 80, 0, 0x4A00},  {8, 240, 0, 0x4A00},
    {9, 240, 0, 0x4A00}, {10, 240, 0, 0x4A00}, {11, 240, 0, 0x4A00},
};

// Until an install all members are null. Each use tests its member, and a commit whose function is
// missing returns 0 without changing the page.
CatalogPageEdits gEdits{};
// Null until installed, like gEdits. A tool-bar command without its function beeps.
CatalogPageCommands gCommands{};

// Turns a row into a page record index. 0 means that no page has this number or that the row lies
// outside the map, so callers test for 0 before they read the page.
uint32_t PageOfRow(int32_t row) {
    return row >= 1 && row < kPageMapSlots ? PgeMapGet(uint32_t(row)) : 0;
}

bool PageMarked(uint32_t page) {
    return page != 0 && (PgeGetFlags(page) & kPageMarked) != 0;
}

// Record indexes run from 1 to PgeCount. Records with a number below 1 have no row in the list and
// are left out.
int32_t CountNumbered() {
    int32_t n = 0;
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        if (PgeGetNumber(i) > 0) ++n;
    return n;
}

// The count of numbered pages kept here is also what CatalogRefreshWindow compares to find out
// whether anything was added or removed.
void Recount(ListWindowRecord* r) {
    r->recordCount = CountNumbered();
    r->markedCount = int32_t(PgeCountMarked());
}

// Relies on markedCount, so Recount has to run before it. Only the two buttons that act on marked
// pages change their state.
void UpdateButtons(ListWindowRecord* r) {
    if (!r->toolBar) return;
    bool any = r->markedCount > 0;
    for (int32_t i = 1; i <= ItemBarCount(r->toolBar); ++i) {
        int32_t id = ItemBarGetItemId(r->toolBar, i);
        if (id == kCatalogDeleteMarked || id == kCatalogPrintMarked) {
            if (any)
                ItemBarEnableItem(r->toolBar, i, true);
            else
                ItemBarDisableItem(r->toolBar, i, true);
        }
    }
}

// To be called after each change of marks. The counting comes first because the status box and the
// buttons show the new count; the installed callback is told last.
void RedrawMarks(ListWindowRecord* r) {
    Recount(r);
    ListRedrawMarkColumn(r);
    ListWindowInvalidateStatus(r);
    UpdateButtons(r);
    if (gCommands.marksChanged) gCommands.marksChanged(r->head.window);
}

void SetMarked(uint32_t page, bool on) {
    if (page == 0) return;
    if (on)
        PgeSetFlags(page, kPageMarked);
    else
        PgeClearFlags(page, kPageMarked);
}

void RefreshSchematicFields(uint16_t code) {
    for (Win* w : WinList())
        if (GetWindowKind(w) == kWindowSchematic) WindowRefreshFieldCode(w, code);
}

// Texts compared by length and bytes with bits 0x20 and 0x80 ignored, so letter case does not count.
bool SameText(const ShortString& a, const ShortString& b) {
    if (a.length != b.length) return false;
    // The mask 0x5F turns 'a' (0x61) into 'A' (0x41), so both compare equal.
    for (int i = 0; i < a.length; ++i)
        if ((uint8_t(a.text[i]) & 0x5F) != (uint8_t(b.text[i]) & 0x5F)) return false;
    return true;
}

// Defines which pages count as equal to a clicked cell when CatalogMarkCell marks by value. The
// columns 6 and 7 compare the stored values, not the texts shown.
bool SameValue(uint32_t a, uint32_t b, uint32_t code) {
    auto text = [](uint32_t page, int n) {
        ShortString s;
        PgeGetText(s, page, n);
        return s;
    };
    switch (code) {
    case 2:
        return SameText(text(a, 1), text(b, 1));
    case 3:
        return PgeGetFormat(a) == PgeGetFormat(b);
    case 4:
        return PgeGetCreate(a) == PgeGetCreate(b);
    case 5:
        return PgeGetModify(a) == PgeGetModify(b);
    case 6:
        return PgeGetAnl(a) == PgeGetAnl(b);
    case 7:
        return PgeGetOrt(a) == PgeGetOrt(b);
    case 8:
    case 9:
    case 10:
    case 11:
        // The columns 8 to 11 hold the page texts 4 to 7, hence code - 4.
        return SameText(text(a, int(code - 4)), text(b, int(code - 4)));
    case 15:
        return SameText(text(a, 2), text(b, 2));
    default:
        // A column without a rule of its own matches only the clicked page itself.
        return a == b;
    }
}

// ---- Hooks ----

void Init(ListWindowRecord* r) {
    // The sum of the titles in exports (0x200000), tool bar (0x2000), status box (0x40), second
    // bar (0x20) and both scroll bars (0x3). Row numbers are not set, as column 1 shows the
    // number.
    r->flags = 0x202063;
    r->mode = 0;
    Recount(r);
    // The cap is the highest row that PageOfRow accepts.
    r->rowCount = int32_t(std::min<uint32_t>(pro.pages, kPageMapSlots - 1));
}

// Creates the three bars and then takes the sizes from them. A bar that cannot be made is skipped
// and the rest is still set up.
void Bind(ListWindowRecord* r) {
    r->toolBar = ItemBarCreate(r->head.window, 0, 0, 512, 54, 5);
    if (r->toolBar) {
        // Each append returns the x position for the next button.
        float x = 8;
        for (int32_t id : {kListCommandExport, kListCommandPrint, kCatalogInsertFile, kCatalogDeleteMarked,
                           kCatalogPrintMarked})
            x = ItemBarAppendIconButton(r->toolBar, x, 4, id, 0, kVisibleEnabled);
    }
    // The second bar: the project's name (its text 0) in an edit field after its label.
    r->secondBar = ItemBarCreate(r->head.window, 0, 0, 512, float(r->secondBarHeight), 2);
    if (r->secondBar) {
        // The label covers 16 to 96 and the field starts 5 points further, at 101. The order
        // matters: the field becomes item 2, which DrawNameField asks for by number.
        ItemBarAppendCell(r->secondBar, 16, 5, 80, 17, 0, kWindowPageIndex, kItemKindListText | kItemVisible);
        ItemBarAppendEditField(r->secondBar, 16 + 80 + 5, 5, 160, kCatalogNameField, kItemVisible);
    }
    r->header = ItemBarCreate(r->head.window, 0, 0, 512, 17, int32_t(std::size(kColumns)));
    if (r->header) {
        for (const Column& c : kColumns) {
            // Kind and code share the id: with kind 4, column 2 becomes 0x402. The mark column
            // gets 0x80 as well, which the mask in CatalogGetString removes again.
            int32_t id = int32_t((kWindowPageIndex << 8) | c.code) | (c.code == 0 ? 0x80 : 0);
            ItemBarAppendListCell(r->header, c.width, id, c.code == 0 ? 147 : c.align, c.flags);
        }
        ItemBarLayout(r->header);
        ListApplyColumnSets(r);
    }
    r->horizontalOrigin = r->verticalOrigin = 0;
    // Read after the layout and the stored column sets, so that the width fits the header as it
    // finally stands.
    r->contentWidth = r->header ? int32_t(ItemBarGetFrame(r->header).w) : 0;
    r->rowCount = int32_t(std::min<uint32_t>(pro.pages, kPageMapSlots - 1));
    UpdateButtons(r);
}

// Draws one row in table coordinates. CatalogDragRows uses it too, to paint the rows on its drag
// layer.
void DrawRow(ListWindowRecord* r, int32_t row, const FloatRect& region) {
    uint32_t page = PageOfRow(row);
    ListForEachVisibleCell(r, row, region, [&](int32_t item, uint32_t code, FloatRect cell) {
        if (code == 0) {
            // The check is 14 points wide and centred: in a cell of 22 points it starts 4 points
            // in.
            if (PageMarked(page)) ListDrawCheck(FloatRect{cell.x + (cell.w - 14) / 2, cell.y + 3, 14, 14});
            return;
        }
        ShortString text;
        if (code == 1) {
            // A row with a page shows the sheet before its number, a row without one only the number.
            if (page != 0) ListDrawPageGlyph(cell.x + 4.5f, cell.y + 3.5f, 1.0f);
            PgeNumberToText(text, row);
            ListDrawCellText(r, cell.x, cell.y, cell.w, cell.h, text, 2);
            return;
        }
        // Without a numbered page the remaining cells stay blank.
        if (page == 0 || PgeGetNumber(page) < 1) return;
        CatalogGetString(text, page, int32_t(code));
        ListDrawCellText(r, cell.x, cell.y, cell.w, cell.h, text, ItemBarGetItemValue(r->header, item) & 15);
    });
}

// Rows lie in order from top to bottom, so the loop ends at the first one below the table; rows
// outside the region to redraw are passed over.
void DrawRows(ListWindowRecord* r, const FloatRect& region) {
    float height = ListTableFrame(r).h;
    for (int32_t row = ListFirstVisibleRow(r); row <= r->rowCount; ++row) {
        float y = ListRowY(r, row);
        if (y > height) break;
        if (y + float(r->rowHeight) < region.y || y > region.y + region.h) continue;
        DrawRow(r, row, region);
    }
}

// Opens the editor with the cell's present text. On a row without a page there is nothing to edit,
// and all marks are cleared instead.
void EditCell(ListWindowRecord* r) {
    uint32_t page = PageOfRow(r->currentRow);
    if (page == 0) {
        PgeClearMarks();
        RedrawMarks(r);
        return;
    }
    // The page number can be edited even when its column lacks the editable flag.
    if (!ItemBarTestItemFlags(r->header, r->currentColumn, kColumnEditable) &&
        ListColumnCode(r->header, r->currentColumn) != 1)
        return;
    ShortString text;
    CatalogGetString(text, page, int32_t(ListColumnCode(r->header, r->currentColumn)));
    ListEditOpen(r, ShortStringToStd(text), ItemBarGetItemValue(r->header, r->currentColumn) & 15, 8193);
}

uint32_t CellKey(ListWindowRecord* r, uint32_t ch, int32_t& maxLength) {
    return CatalogCellKey(ListColumnCode(r->header, r->currentColumn), ch, maxLength);
}

int32_t CommitCell(ListWindowRecord* r, const ShortString& text) {
    return CatalogCommitCell(r, r->currentRow, ListColumnCode(r->header, r->currentColumn), text);
}

// An empty text counts as no text, so the result is false and out stays unchanged. The record is a
// page index, as the rowRecord hook returns it.
bool CellString(ListWindowRecord* r, int32_t record, uint32_t code, std::string& out) {
    ShortString text;
    if (record < 1 || CatalogGetString(text, uint32_t(record), int32_t(code)) == 0) return false;
    out = ShortStringToStd(text);
    return true;
}

int32_t CursorAt(ListWindowRecord* r, FloatPoint point) {
    FloatRect rect;
    int32_t row = 0, column = 0;
    int32_t part = ListHitCell(r, point, rect, row, column);
    if (part == kListHitNone) return 0;
    uint32_t code = ListColumnCode(r->header, column);
    if (code == 0) return 0;
    uint32_t modifiers = WinGetModifiers();
    // Tested before the page is looked up, so the marking cursors appear over rows without a page
    // as well. Shift selects the second one, matching the unmarking in ClickCell.
    if (modifiers & WinModOption) return (modifiers & WinModShift) ? 137 : 136;
    uint32_t page = PageOfRow(row);
    if (page == 0) return 0;
    if (code == 1) return 9;
    bool editable = ItemBarTestItemFlags(r->header, column, kColumnEditable);
    // The text cursor needs both an editable column and a page in use.
    return editable && (PgeGetFlags(page) & kPageUsed) ? 4 : 0;
}

void UnmarkAll(ListWindowRecord* r) {
    PgeClearMarks();
    RedrawMarks(r);
}

// Marks only pages that have a number and thus a row, and redraws once after the loop.
void SelectAll(ListWindowRecord* r) {
    for (uint32_t i = 1; i <= PgeCount(); ++i)
        if (PgeGetNumber(i) > 0) SetMarked(i, true);
    RedrawMarks(r);
}

// In the mark column a click toggles one page and a drag toggles the pages of the rows it spans.
// In the other columns only an Option click acts, and only when the press is completed; with Shift
// it unmarks.
void ClickCell(ListWindowRecord* r, FloatPoint point) {
    uint32_t code = ListColumnCode(r->header, r->currentColumn);
    int32_t row = r->currentRow;
    if (row < 1 || row > r->rowCount) return;
    if (code == 0) {
        bool dragged = false;
        FloatRect band = ListTrackMarquee(r, point, dragged);
        if (dragged) {
            // Rows in the band without a page give 0 and are skipped. Each page is toggled by
            // itself, so a mixed range stays mixed with its marks reversed.
            for (int32_t k = ListRowAtY(r, band.y); k <= ListRowAtY(r, band.y + band.h); ++k)
                if (uint32_t page = PageOfRow(k)) SetMarked(page, !PageMarked(page));
        } else if (uint32_t page = PageOfRow(row)) {
            SetMarked(page, !PageMarked(page));
        }
        RedrawMarks(r);
        return;
    }
    if (!(ListCurrentModifiers() & WinModOption) || !ListTrackCellPress(r, point)) return;
    CatalogMarkCell(r, row, code, (ListCurrentModifiers() & WinModShift) != 0);
}

// The mark, index, number and format columns have fixed widths. The others take the widest text
// among all pages in use, whether scrolled into view or not, and at least 32 points.
int32_t FitColumn(ListWindowRecord* r, uint32_t code) {
    if (code == 0 || code == 2) return 32;
    if (code == 1) return 48;
    if (code == 3) return 50;
    int32_t widest = 32;
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        if (!(PgeGetFlags(i) & kPageUsed)) continue;
        ShortString text;
        CatalogGetString(text, i, int32_t(code));
        widest = std::max(widest, ListTextWidth(r, text));
    }
    return widest;
}

void ClickHeader(ListWindowRecord* r, FloatPoint point, int32_t item) {
    // A result of 0 from the tracking drops the click. Otherwise a click on the head of the mark
    // column clears all marks.
    if (ItemBarTrack(r->header, point, item) == 0) return;
    if (ListColumnCode(r->header, item) == 0) UnmarkAll(r);
}

void ToolbarCommand(ListWindowRecord* r, int32_t command) {
    // Stays null when the command's function is not installed, which leads to the beep at the end.
    // An unknown command returns silently.
    void (*run)(Win*) = nullptr;
    switch (command) {
    case kListCommandExport:
        ListExport(r);
        return;
    case kListCommandPrint:
        ListPrint(r);
        return;
    case kCatalogInsertFile:
        run = gCommands.insertFile;
        break;
    case kCatalogDeleteMarked:
        run = gCommands.deleteMarked;
        break;
    case kCatalogPrintMarked:
        run = gCommands.printMarked;
        break;
    default:
        return;
    }
    if (run)
        run(r->head.window);
    else
        WinBeep();
}

void ClickNameField(ListWindowRecord* r, int32_t item) {
    ShortString name;
    ProGetString(name, 0, kNameLength);
    static_cast<void>(ListOpenSecondBarField(r, item, name));
}

int32_t CommitNameField(ListWindowRecord* r, int32_t, const ShortString& text) {
    ShortString name;
    ProGetString(name, 0, kNameLength);
    // An unchanged name returns early, so that the project is not marked modified for nothing.
    if (PStringEqual(name, text)) return 0;
    // Stored before the refresh, so that the schematic windows find the new name when they update
    // the field.
    ProSetString(text, 0, kNameLength);
    RefreshSchematicFields(16);
    ProMarkModified();
    FloatRect bar = ListSecondBarRect(r);
    if (r->head.window) WindowInvalRect(r->head.window, GfxRect{bar.x, bar.y, bar.w, bar.h});
    return 0;
}

void DrawNameField(ListWindowRecord* r) {
    // While the field is open, the editor shows the text itself.
    if (r->openField && r->fieldRole == kListFieldSecondBar) return;
    FloatRect f{};
    ItemBarGetItemRect(r->secondBar, 2, f);
    ShortString name;
    ProGetString(name, 0, kNameLength);
    ItemBarDrawText(f.x + 4, f.y + 1, f.w - 8, f.h - 2, name, kNameFont, 0, 0, kDrawActive);
}

// Takes the counts, the rows and the buttons anew from the page table. Needed after numbers
// change, since a page then moves to another row.
void Refresh(ListWindowRecord* r) {
    Recount(r);
    ListSetRowCount(r, int32_t(std::min<uint32_t>(pro.pages, kPageMapSlots - 1)));
    ListRedrawTable(r->head.window);
    ListWindowInvalidateStatus(r);
    UpdateButtons(r);
    if (gCommands.marksChanged) gCommands.marksChanged(r->head.window);
}

// Gives the page to print or export for a row, or 0 to leave the row out: numbers without a page,
// and unmarked pages while only marked ones are output.
int32_t OutputRecord(ListWindowRecord* r, int32_t row) {
    uint32_t page = PageOfRow(row);
    if (page == 0 || PgeGetNumber(page) < 1) return 0;
    if ((r->flags & kListOutputMarked) && !PageMarked(page)) return 0;
    return int32_t(page);
}

} // namespace

// Hooks that are not named here stay null, and the dispatchers then use their defaults. Designated
// initializers must keep the order in which ListKindHooks declares its members.
const ListKindHooks kPageIndexHooks = {
    .init = Init,
    .bind = Bind,
    .drawRows = DrawRows,
    .commitCell = CommitCell,
    .cellKey = CellKey,
    .editCell = EditCell,
    .cellString = CellString,
    .rowRecord = [](ListWindowRecord*, int32_t row) -> int32_t { return int32_t(PageOfRow(row)); },
    .cellReplaceable = [](ListWindowRecord* r) -> bool {
        // Stricter than EditCell: the number column gets no exception here, and the page must be
        // in use.
        uint32_t page = PageOfRow(r->currentRow);
        return page != 0 && (PgeGetFlags(page) & kPageUsed) &&
               ItemBarTestItemFlags(r->header, r->currentColumn, kColumnEditable);
    },
    .cursorAt = CursorAt,
    .unmarkAll = UnmarkAll,
    .selectAll = SelectAll,
    .clickCell = ClickCell,
    .clickRowCell = CatalogClickPage,
    .fitColumn = FitColumn,
    .clickHeader = ClickHeader,
    .toolbarCommand = ToolbarCommand,
    .clickSecondBarField = ClickNameField,
    .commitSecondBarField = CommitNameField,
    .drawSecondBar = DrawNameField,
    .refresh = Refresh,
    .outputDrawCell =
        [](ListWindowRecord* r, const FloatRect& rect, int32_t item, int32_t record) {
            // Output cells show the sheet at half the size used in the window.
            if (ListColumnCode(r->header, item) == 1) ListDrawPageGlyph(rect.x + 1, rect.y + 2, 0.5f);
            ShortString text;
            // The whole header item id can be passed, because CatalogGetString masks out the
            // column code.
            if (CatalogGetString(text, uint32_t(record), ItemBarGetItemId(r->header, item)) > 0)
                ListOutputDrawText(r, rect, item, text);
        },
    .outputRecord = OutputRecord,
    .outputCellText = [](ListWindowRecord*, ShortString& out, int32_t record,
                         int32_t id) { CatalogGetString(out, uint32_t(record), id); },
};

// Replaces the whole set, so a member left null switches off that edit even if it was installed
// before.
void CatalogPageEditsInstall(const CatalogPageEdits& edits) {
    gEdits = edits;
}

void CatalogPageCommandsInstall(const CatalogPageCommands& commands) {
    gCommands = commands;
}

// Takes a bare column code or a full header item id, since only the low five bits count: 0x402 and
// 2 both mean column 2. The text is emptied first, so an invalid page or unknown column gives an
// empty string and 0.
int32_t CatalogGetString(ShortString& out, uint32_t page, int32_t columnId) {
    out.length = 0;
    if (page == 0 || page > PgeCount()) return 0;
    switch (columnId & 31) {
    case 1:
        PgeGetNumberText(out, page);
        break;
    case 2:
        PgeGetText(out, page, 1);
        break;
    case 3:
        PgeGetFormatText(out, page);
        break;
    case 4:
        PgeGetCreateText(out, page, kDateStyle);
        break;
    case 5:
        PgeGetModifyText(out, page, kDateStyle);
        break;
    case 6:
        PgeGetAnlText(out, page, pro.bmk);
        break;
    case 7:
        PgeGetOrtText(out, page, pro.bmk);
        break;
    case 8:
    case 9:
    case 10:
    case 11:
        PgeGetText(out, page, (columnId & 31) - 4);
        // Control characters such as line breaks become blanks, which keeps the text on one line
        // in the cell.
        PStringControlToBlank(out);
        break;
    case 15:
        PgeGetText(out, page, 2);
        break;
    default:
        break;
    }
    return out.length;
}

// Marks by the clicked cell. A row without a page clears all marks, a click on the number toggles
// that page whatever unmark says, and any other column marks or unmarks all numbered pages with
// the same value. With r null the marks change but nothing is redrawn.
void CatalogMarkCell(ListWindowRecord* r, int32_t row, uint32_t code, bool unmark) {
    uint32_t clicked = PageOfRow(row);
    if (clicked == 0) {
        PgeClearMarks();
    } else if (code == 1 || (code >= 12 && code <= 14)) {
        SetMarked(clicked, !PageMarked(clicked));
    } else {
        for (uint32_t i = 1; i <= PgeCount(); ++i)
            if (PgeGetNumber(i) >= 1 && SameValue(clicked, i, code)) SetMarked(i, !unmark);
    }
    if (r) RedrawMarks(r);
}

void CatalogRefreshWindow(Win* window) {
    ListWindowRecord* r = ListRecordOf(window);
    if (!r || WindowRecordKind(&r->head) != kWindowPageIndex) return;
    // Compares only the number of pages. A renumbering leaves that count as it is, which is why
    // CatalogCommitCell and CatalogDragRows call Refresh themselves.
    if (CountNumbered() == r->recordCount) return;
    Refresh(r);
}

// Filters one typed character for a column: returns the character to insert, possibly changed, or
// 0 to drop it, and sets the length limit.
uint32_t CatalogCellKey(uint32_t code, uint32_t ch, int32_t& maxLength) {
    switch (code) {
    case 1:
        maxLength = 4;
        return ch >= '0' && ch <= '9' ? ch : 0;
    case 2:
        maxLength = 1;
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return ch;
        // Characters below 'A' turn into the dash that stands for no index, so a typed '5' gives
        // '-'. Others, such as '_', are dropped.
        return ch < 'A' ? '-' : 0;
    case 4:
    case 5:
        maxLength = 31;
        return ch < 32 ? 0 : ch;
    case 6:
    case 7: {
        maxLength = 30;
        // Lower case is raised by subtracting 32: 'a' (97) becomes 'A' (65). Codes that land
        // outside the allowed set afterwards are refused below.
        if (ch >= 97) ch -= 32;
        if (ch == ',') ch = '.';
        bool ok = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || ch == '.' ||
                  ch == (code == 6 ? uint32_t('=') : uint32_t('+'));
        return ok ? ch : 0;
    }
    default:
        maxLength = 250;
        return ch < 32 ? 0 : ch;
    }
}

// Returns the refusal of the number check before anything is changed, else 0. The links are
// rebuilt only after the new number is set, and the callback runs last.
int32_t PageRenumber(uint32_t page, int32_t number) {
    if (int32_t refused = PgeCheckNumber(number)) return refused;
    PgeSetNumber(page, number);
    SymRefRelinkAllPages();
    PgeNumbersChanged();
    if (gEdits.afterRenumber) gEdits.afterRenumber();
    return 0;
}

// Stores an edited cell and returns 0 when it is accepted. The number column goes through
// PageRenumber and a full refresh; each other column calls its edit function and notes the code of
// the schematic field to redraw.
int32_t CatalogCommitCell(ListWindowRecord* r, int32_t row, uint32_t code, const ShortString& text) {
    uint32_t page = PageOfRow(row);
    if (page == 0) return 0;
    uint16_t field = 0;
    int32_t status = 0;
    switch (code) {
    case 1: {
        int32_t number = 0;
        // Reads the leading digits only: "12a" gives 12 and an empty text 0. Typed input is
        // limited to four digits by CatalogCellKey.
        for (int i = 0; i < text.length && text.text[i] >= '0' && text.text[i] <= '9'; ++i)
            number = number * 10 + (text.text[i] - '0');
        // The same number again ends here, without the check and the relinking.
        if (number == PgeGetNumber(page)) return 0;
        if (int32_t refused = PageRenumber(page, number)) return refused;
        if (r) Refresh(r);
        return 0;
    }
    case 2: {
        if (!gEdits.index) return 0;
        ShortString index = text;
        // An emptied index is stored as a dash.
        if (index.length == 0) index = ShortStringFrom("-");
        gEdits.index(index, page);
        field = 33;
        break;
    }
    case 4:
        if (!gEdits.created) return 0;
        gEdits.created(text, page);
        field = 44;
        break;
    case 5:
        if (!gEdits.modified) return 0;
        gEdits.modified(text, page);
        field = 45;
        break;
    case 6:
        if (!gEdits.anl) return 0;
        status = gEdits.anl(text, page, pro.bmk);
        field = 42;
        break;
    case 7:
        if (!gEdits.ort) return 0;
        status = gEdits.ort(text, page, pro.bmk);
        field = 43;
        break;
    case 8:
    case 9:
    case 10:
    case 11:
        if (!gEdits.text) return 0;
        status = gEdits.text(text, page, int(code - 4));
        // The fields follow the columns: 8 gives 36 and 11 gives 39.
        field = uint16_t(36 + code - 8);
        break;
    case 15:
        if (!gEdits.sign) return 0;
        gEdits.sign(text, page);
        field = 34;
        break;
    default:
        return 0;
    }
    // For the columns 6 and 7 a status other than 0 does not stop the commit: the fields are
    // refreshed and the editor closes. For the rest it is returned and keeps the editor open.
    if (status != 0 && (code < 6 || code > 7)) return status;
    RefreshSchematicFields(field);
    ProMarkModified();
    return 0;
}

// Shifts the numbers of all marked pages by d, or none of them. Every target is checked before the
// first change, so a refusal leaves the numbering untouched and returns the number of the message
// shown.
int32_t CatalogMoveMarked(int32_t d) {
    if (d == 0) return 0;
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        if (!PageMarked(i) || PgeGetNumber(i) < 1) continue;
        int32_t target = PgeGetNumber(i) + d;
        // The lower bound is tested first, because a negative target would turn into a huge value
        // in the unsigned comparison.
        if (target < 1 || uint32_t(target) > pro.pages) {
            AlertMessageBeep(kMessagePagesOutside);
            return kMessagePagesOutside;
        }
        uint32_t there = PgeMapGet(uint32_t(target));
        // A target held by another marked page is allowed, as that page moves away too. With pages
        // 3 and 4 marked and d = 1, 3 may go to 4, while 5 must be free or marked.
        if (there != 0 && !PageMarked(there)) {
            AlertMessageBeep(kMessagePagesAssigned);
            return kMessagePagesAssigned;
        }
    }
    PgeShiftMarked(d);
    SymRefRelinkAllPages();
    PgeNumbersChanged();
    if (gEdits.afterRenumber) gEdits.afterRenumber();
    return 0;
}

// Handles clicks on a page's row part. A double click goes to the page, or offers to insert a file
// at a number without one; a single click settles the marks and then starts the drag.
void CatalogClickPage(ListWindowRecord* r, FloatPoint point, int clickCount) {
    int32_t row = r->currentRow;
    if (row < 1 || row > r->rowCount) return;
    uint32_t page = PageOfRow(row);
    bool used = page != 0 && (PgeGetFlags(page) & kPageUsed);
    if (clickCount >= 2) {
        if (used) {
            if (gCommands.goToPage) gCommands.goToPage(PgeGetNumber(page));
        } else if (gCommands.insertFileAt) {
            gCommands.insertFileAt(r->head.window, row);
        }
        return;
    }
    if (!used) {
        PgeClearMarks();
        RedrawMarks(r);
        return;
    }
    // A page that is already marked keeps the whole set, so several pages can be dragged together.
    // An unmarked one replaces the marks, or joins them with Shift.
    if (!PageMarked(page)) {
        if (!(ListCurrentModifiers() & WinModShift)) PgeClearMarks();
        SetMarked(page, true);
        RedrawMarks(r);
    }
    static_cast<void>(CatalogDragRows(r, point));
}

// Follows the mouse with a picture of the marked rows and moves the pages on release. Returns 0
// also when nothing moved, else the refusal of CatalogMoveMarked.
int32_t CatalogDragRows(ListWindowRecord* r, FloatPoint point) {
    Win* window = r->head.window;
    if (!window || !r->tableView) return 0;
    SetProgramCursor(8);
    FloatRect frame = ListTableFrame(r);
    // The layer spans the visible marked rows, at most 2000 points.
    constexpr float kLayerHeight = 2000;
    // A top of -1 means that no marked row has been found yet.
    float top = -1, bottom = 0;
    for (int32_t row = ListFirstVisibleRow(r); row <= r->rowCount; ++row) {
        float y = ListRowY(r, row);
        if (y > frame.h) break;
        if (!PageMarked(PageOfRow(row))) continue;
        if (top < 0) top = y;
        bottom = y + float(r->rowHeight);
    }
    // When no marked row is in view, the current row gives the layer its place and height.
    if (top < 0) top = ListRowY(r, r->currentRow), bottom = top + float(r->rowHeight);
    float height = std::min(kLayerHeight, bottom - top);
    WinOverlay* layer = OverlayCreate(window, frame.x, frame.y + top, frame.w, height, 0);
    if (!layer) return 0;
    if (GfxContext* ctx = OverlayBeginDraw(layer)) {
        // The marked pages' rows as the table shows them, each on a drag box.
        CurrentContextScope scope(ctx);
        ListSetCellTextColor(nullptr);
        // Shifts the drawing so that the table position top falls on the upper edge of the layer,
        // and DrawRow can go on using table coordinates.
        GfxTranslateCTM(ctx, 0, -top);
        for (int32_t row = ListFirstVisibleRow(r); row <= r->rowCount; ++row) {
            float y = ListRowY(r, row);
            // Rows beyond the capped layer height need no drawing.
            if (y >= top + height) break;
            if (!PageMarked(PageOfRow(row))) continue;
            FloatRect box{0, y, frame.w, float(r->rowHeight - 1)};
            ListDrawDragBox(ctx, box);
            DrawRow(r, row, box);
        }
        OverlayEndDraw(layer, ctx);
    }
    GfxPoint where{point.x, point.y};
    for (;;) {
        int result = ViewTrackMouse(r->tableView, where, 0.05);
        float y = float(where.y);
        // Above or below the table the rows scroll by one.
        if (y < 0 && r->verticalOrigin < 0)
            ListScrollBy(r, 0, 1, true);
        else if (y >= frame.h && -r->verticalOrigin + ListVisibleRows(r) < r->rowCount)
            ListScrollBy(r, 0, -1, true);
        // Keeps the distance between pointer and rows: with top 42 and a press at 50, a pointer at
        // 92 puts the layer at 84 in the table. It moves only vertically.
        OverlayMoveTo(layer, frame.x, frame.y + top + y - point.y);
        ListTrackingStep(r);
        if (result == WinTrackMouseUp) break;
    }
    OverlayClose(layer);
    SetProgramCursor(0);
    // A release below the rows counts as the last row; a result below 1 means there is no row to
    // drop on.
    int32_t target = std::min(ListRowAtY(r, float(where.y)), r->rowCount);
    int32_t current = r->currentRow;
    if (target < 1 || target == current) {
        ListRedrawCurrentCell(r);
        return 0;
    }
    ListRedrawTable(window);
    // The distance dragged applies to every marked page: from row 5 to row 8, all move up by 3
    // numbers.
    int32_t status = CatalogMoveMarked(target - current);
    if (status == 0) {
        // The current row follows its page only when the move succeeded.
        r->currentRow = target;
        Refresh(r);
    }
    return status;
}
