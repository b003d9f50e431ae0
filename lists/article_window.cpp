// Article master window: the list-window hooks of kind 10, its columns, sorting and search filter, marks and
// colours, the mounting pop-up, the row and Action menus, rows added and removed, and the clipboard with its Undo.
#include "lists/article_window.h"

#include <algorithm>
#include <vector>

#include "core/current_context.h"
#include "core/data_buffer.h"
#include "core/edition.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "library/articles.h"
#include "lists/list_cells.h"
#include "lists/list_clipboard.h"
#include "lists/list_row_map.h"
#include "lists/list_window.h"
#include "lists/mounting_popup.h"
#include "platform/gfx.h"
#include "platform/menu.h"
#include "platform/text.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/icons.h"
#include "ui/item_bar.h"
#include "ui/text_field.h"

namespace {

constexpr uint32_t kVisibleEnabled = kItemVisible | kItemEnabled;
constexpr uint32_t kFieldMounting = 19;
constexpr int32_t kAlertDeleteRow = 9176;
constexpr int32_t kAlertDeleteRows = 9177;

// One header cell: the field number it shows, its width and its item flags. Field 0 is the mark
// column, which the code treats as having no field.
struct Column {
    uint32_t field;
    float width;
    uint32_t flags;
};
// Mark column, then the fields in the order the window shows them.
constexpr Column kColumns[] = {
    {0, 22, 0x4100},   {2, 64, 0x4B00},  {4, 120, 0x4B00}, {5, 160, 0x4B00}, {6, 100, 0x4B00}, {10, 100, 0x4B00},
    {12, 80, 0x4B00},  {13, 80, 0x4B00}, {14, 80, 0x4B00}, {16, 80, 0x4B00}, {15, 80, 0x4B00}, {9, 64, 0x4B00},
    {7, 100, 0x4B00},  {8, 100, 0x4B00}, {19, 56, 0x5B00}, {24, 48, 0x4B00}, {20, 48, 0x4B00}, {21, 48, 0x4B00},
    {22, 48, 0x4B00},  {23, 56, 0x4B00}, {11, 200, 0x4B00},
};

// Fields that ArtSortRows orders as case-folded text. Together with NumericField this decides what
// can be sorted: columns 19 and 23 are in neither set, so making one of them active puts the rows
// back in index order.
bool TextField(uint32_t field) {
    switch (field) {
    case 2: case 4: case 5: case 6: case 7: case 8: case 10: case 11:
        return true;
    default:
        return false;
    }
}

// Fields ordered by CompareNumerically on their unfolded text, so that 9 comes before 10. A field
// belongs in this set or in TextField; ArtSortRows takes this one first if it is in both.
bool NumericField(uint32_t field) {
    switch (field) {
    case 9: case 12: case 13: case 14: case 15: case 16: case 20: case 21: case 22: case 24:
        return true;
    default:
        return false;
    }
}

// Turns a 1-based article index into its record, 0 for an index below 1. Records are offsets into
// the article data and can move when a field is changed, so callers look them up again after a
// write instead of keeping them. The upper bound is not checked here; callers pass an index from
// ArtRowArticle or from a loop up to ArtIndexCount.
int32_t Record(int32_t article) {
    return article >= 1 ? ArtRecordAt(article) : 0;
}

std::string FieldText(int32_t article, uint32_t field) {
    ShortString s;
    ArtGetFieldAt(s, article, int32_t(field));
    return ShortStringToStd(s);
}

bool Checked(int32_t article) {
    int32_t record = Record(article);
    return record && (ArtGetFlags(record) & kArtCheckMark);
}

// Walks the article index and not the rows, so marked articles hidden by a search are counted too.
int32_t CountChecked() {
    int32_t n = 0;
    for (int32_t i = 1; i <= ArtIndexCount(); ++i)
        if (Checked(i)) ++n;
    return n;
}

// For changes of marks alone: the count is taken anew before the status is redrawn, and of the
// table only the mark column is repainted.
void RedrawMarks(ListWindowRecord* r) {
    r->markedCount = CountChecked();
    ListRedrawMarkColumn(r);
    ListWindowInvalidateStatus(r);
}

// Does not recount the marks. A caller that may have removed a marked article has to set
// markedCount first, as ArtRowDelete does.
void RedrawAll(ListWindowRecord* r) {
    if (r->head.window) ListRedrawTable(r->head.window);
    ListWindowInvalidateStatus(r);
}

// A letter's case folded for ordering: ASCII and the accented capitals of Latin-1 (as two UTF-8 bytes).
std::string FoldCase(const std::string& s) {
    std::string out = s;
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = uint8_t(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = char(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            unsigned char d = uint8_t(out[i + 1]);
            // The accented capitals lie 0x20 below their small letters in the second byte: C3 89
            // (É) becomes C3 A9 (é). 0x97 is the multiplication sign and 0x9F the sharp s; neither
            // is a capital, so both stay as they are.
            if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = char(d + 0x20);
            // Steps over the second byte of the pair, which has been dealt with here.
            ++i;
        }
    }
    return out;
}

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Compares two texts piece by piece: where both have a digit, the whole digit runs are compared by
// value, otherwise single bytes. "A9" comes before "A10", because after the equal "A" the run "9"
// is shorter than "10". Returns -1, 0 or 1, and 0 also for texts that differ just in leading
// zeros, such as "007" and "7". Letter case counts.
int CompareNumerically(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (Digit(a[i]) && Digit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && Digit(a[ei]))
                ++ei;
            while (ej < b.size() && Digit(b[ej]))
                ++ej;
            size_t si = i, sj = j;
            // Leading zeros are skipped but the last digit of the run stays, so "000" is compared
            // as "0" and a run is not reduced to nothing.
            while (si + 1 < ei && a[si] == '0')
                ++si;
            while (sj + 1 < ej && b[sj] == '0')
                ++sj;
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare like text. Nothing is converted to an integer, so a run of any length cannot
            // overflow.
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            if (int c = a.compare(si, ei - si, b, sj, ej - sj)) return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        // Compared as unsigned bytes, so that the bytes of accented UTF-8 letters sort after ASCII
        // whether or not char is signed.
        if (a[i] != b[j]) return uint8_t(a[i]) < uint8_t(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // One text has ended with everything before it equal; the one with characters left is the
    // greater, so "12" comes before "12a" and an empty text before all others.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

namespace {

// The header item's field and whether it is a visible column with a field (the mark column has none).
bool FieldColumn(const ListWindowRecord* r, int32_t item, uint32_t& field) {
    // The range is tested before the flags are read, since an item taken from a selection may be 0
    // or lie past the last column.
    if (item < 1 || item > ItemBarCount(r->header) || !ItemBarTestItemFlags(r->header, item, kItemVisible))
        return false;
    field = ListColumnCode(r->header, item);
    return field != 0;
}

// An empty text adds nothing to the buffer. ArtUndo depends on this to recognise a single cell
// that was empty before the change.
void AppendText(DataBuffer* buffer, const std::string& text) {
    if (buffer && !text.empty()) DataAppendBytes(buffer, text.data(), int32_t(text.size()));
}

std::string BufferText(const ListWindowRecord* r) {
    if (r->rowBuffer == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(DataBytes(r->rowBuffer)), DataLength(r->rowBuffer));
}

// Ends an open edit or the search; false when an edit was refused.
bool EndEditingOrSearch(ListWindowRecord* r) {
    return ListEndEditingOrSearch(r) == 0;
}

// Rows and columns are 1-based and both ends are included. All zeros means no selection; the
// clipboard functions test this by selection[2] < 1.
void SetSelection(ListWindowRecord* r, int32_t firstRow, int32_t firstColumn, int32_t lastRow, int32_t lastColumn) {
    r->selection[0] = firstRow;
    r->selection[1] = firstColumn;
    r->selection[2] = lastRow;
    r->selection[3] = lastColumn;
}

// The current cell is row's Group cell with the editor open on it, all of its text selected.
void ArtEditRow(ListWindowRecord* r, int32_t row) {
    r->currentRow = row;
    r->currentColumn = 2;
    // Called after the current row and column are set, because the test below needs cellRect to
    // describe this new cell.
    ListCurrentCellRect(r);
    // A row the callers' scroll left in view stays where it is (a new last row at the bottom); one out of view, as
    // the row an undone deletion brings back, is scrolled in.
    FloatRect t = ListTableFrame(r);
    const FloatRect& c = r->cellRect;
    if (c.y < 0 || c.y + c.h > t.h || c.x < 0 || c.x + c.w > t.w) ListShowCurrentCell(r);
    // The end 1 << 30 lies beyond the text of any cell, so everything is selected without asking
    // for the length.
    if (ListEditCurrentCell(r) && r->openField) TextViewSetSelection(r->openField, 0, 1 << 30);
}

// ---- Hooks ----

void ArticleWindowFill(ListWindowRecord* r) {
    r->flags = 0x22A143;
    // Without loaded articles the window starts with no rows.
    r->recordCount = artDatabase.articles ? ArtIndexCount() : 0;
    r->markedCount = CountChecked();
    r->rowCount = r->recordCount;
    r->exportOptions = 2;
    // The map gets its size here; its entries are filled by ArtRowsResetOrder, which Bind calls
    // once the header exists.
    r->rowMap = ListRowMapCreate(r->recordCount);
}

// The header cells of the columns (identifier, width, flags), their widths and visibility then taken from the
// preferences' column sets.
ItemBar* ArtWindowHeader(ListWindowRecord* r) {
    ItemBar* header = ItemBarCreate(r->head.window, 0, 0, 512, 17, int32_t(std::size(kColumns)));
    if (!header) return nullptr;
    // Stored in the window record before ListApplyColumnSets, which is given only r. The layout
    // follows last, when widths and visibility are settled.
    r->header = header;
    // The smaller editions have no cabinets: their mounting and symbol columns start hidden.
    bool fullest = EditionCurrent() == Edition::Zarvo;
    for (const Column& c : kColumns) {
        // The low five bits of the identifier hold the field: 19 gives 0xA13, and 0xA13 & 31 is 19
        // again. The output functions below recover the field this way, so field numbers must stay
        // below 32. The mark column becomes 0xA80, whose low five bits are 0.
        int32_t id = int32_t(0xA00 | c.field) | (c.field == 0 ? 0x80 : 0);
        uint32_t flags = c.flags;
        if (!fullest && (c.field == kFieldMounting || c.field == 23)) flags &= ~kItemVisible;
        ItemBarAppendListCell(header, c.width, id, c.field == 0 ? 147 : 0, flags);
    }
    ListApplyColumnSets(r);
    ItemBarLayout(header);
    return header;
}

// Builds the tool bar and the header, then the row order. The header has to come before
// contentWidth, which is its width, and before ArtRowsResetOrder, which clears its active column
// and whose filter reads its visible columns.
void Bind(ListWindowRecord* r) {
    r->toolBar = ItemBarCreate(r->head.window, 0, 0, 512, 54, 7);
    if (r->toolBar) {
        float x = 8;
        // Each append returns the x for the next button, so the order of the list is the order on
        // screen.
        for (int32_t id : {kArtCommandSave, kArtCommandImport, 544, 545})
            x = ItemBarAppendIconButton(r->toolBar, x, 4, id, 0, kVisibleEnabled);
        x = ItemBarAppendIconButton(r->toolBar, x, 4, 525, 0, kVisibleEnabled | kItemPopup);
        ItemBarAppendCell(r->toolBar, x + 16, 4, 0, 0, 0, 216, 0x4001);
        ItemBarAppendCell(r->toolBar, x + 16, 20, 200, 17, kSearchFieldId, 0, 0x4832);
    }
    r->header = ArtWindowHeader(r);
    r->horizontalOrigin = 0;
    r->verticalOrigin = 0;
    r->contentWidth = r->header ? int32_t(ItemBarGetFrame(r->header).w) : 0;
    ArtRowsResetOrder(r);
}

// The default stands for mark 4. Mark 0 would get blue as well, but ArtDrawRow passes no colour
// unless the mark is 1 to 4.
TextColor ColorOf(uint8_t mark) {
    switch (mark) {
    case 1: return {1, 0, 0, 1};
    case 2: return {1, double(0x88) / 255, 0, 1};
    case 3: return {0, 1, 0, 1};
    default: return {0, 0, 1, 1};
    }
}

// One shown row: the check and import marks, and the fields in the row's colour.
void ArtDrawRow(ListWindowRecord* r, int32_t row, const FloatRect& region) {
    int32_t article = ArtRowArticle(r, row);
    int32_t record = Record(article);
    if (record == 0) return;
    uint8_t flags = ArtGetFlags(record);
    uint8_t mark = flags & kArtColorMask;
    TextColor color = ColorOf(mark);
    // This colour applies to all cell text drawn from here on, until the reset after the loop. The
    // return for a missing record stands before it, so no path leaves the colour set.
    ListSetCellTextColor(mark >= 1 && mark <= 4 ? &color : nullptr);
    ListForEachVisibleCell(r, row, region, [&](int32_t item, uint32_t code, FloatRect cell) {
        if (code == 0) {
            // The 14-unit check is centred in the column: at the default width of 22 it starts (22
            // - 14) / 2 = 4 units in.
            if (flags & kArtCheckMark) ListDrawCheck(FloatRect{cell.x + (cell.w - 14) / 2, cell.y + 3, 14, 14});
            if ((flags & kArtImportMark) && CurrentContext) DrawDashMark(CurrentContext, cell, kDrawActive);
            return;
        }
        ShortString text;
        ArtGetFieldAt(text, article, int32_t(code));
        // Takes 10 units off the right end for the pop-up triangle, so that the text drawn next
        // ends before it. The cell is a copy, and the change stays with this one cell.
        if (code == kFieldMounting) {
            cell.w -= 10;
            ListDrawTriangle(cell.x + cell.w, cell.y + 1);
        }
        if (text.length) ListDrawCellText(r, cell.x, cell.y, cell.w, cell.h, text, 0);
        (void)item;
    });
    ListSetCellTextColor(nullptr);
}

void DrawRows(ListWindowRecord* r, const FloatRect& region) {
    float height = ListTableFrame(r).h;
    for (int32_t row = ListFirstVisibleRow(r); row <= r->rowCount; ++row) {
        // Rows follow each other downwards, so the first one starting below the table ends the
        // drawing.
        if (ListRowY(r, row) > height) break;
        ArtDrawRow(r, row, region);
    }
}

// Writes the editor's text into the current row's article. Neither sort nor filter runs
// afterwards, so the row keeps its place even when its new text would sort elsewhere or no longer
// match the search. The result is 0 on both paths, also when there is no article or field to write
// to.
int32_t ArtCommitCell(ListWindowRecord* r, const ShortString& text) {
    int32_t record = Record(ArtRowArticle(r, r->currentRow));
    uint32_t field = ListColumnCode(r->header, r->currentColumn);
    if (record == 0 || field == 0) return 0;
    ArtReplaceField(text, record, int32_t(field));
    ArtWindowMarkModified(r);
    ListRedrawCurrentCell(r);
    return 0;
}

uint32_t CellKey(ListWindowRecord* r, uint32_t ch, int32_t& maxLength) {
    return ArtCellKey(ListColumnCode(r->header, r->currentColumn), ch, maxLength);
}

void ArtEditCell(ListWindowRecord* r) {
    int32_t article = ArtRowArticle(r, r->currentRow);
    // Both flags have to be set: a hidden column or one that is not editable opens no editor.
    if (article == 0 || !(ItemBarTestItemFlags(r->header, r->currentColumn, kColumnEditable | kItemVisible) == (kColumnEditable | kItemVisible))) return;
    uint32_t field = ListColumnCode(r->header, r->currentColumn);
    if (field == 0) return;
    uint32_t options = (field == 11 || field == 15) ? 0x1 : 0;
    std::string text = FieldText(article, field);
    // An empty field opens an editor that writes its text back even when closed at once.
    if (!(text.empty() ? ListEditOpenEmpty(r, 0) : ListEditOpenCF(r, text, 0, options))) return;
    if (field == kFieldMounting && r->openField) {
        // The editor is made 12 units narrower so that it does not cover the triangle at the
        // cell's right end.
        GfxRect f = ViewGetFrame(r->openField);
        ViewSetFrame(r->openField, {f.x, f.y, f.w - 12, f.h});
    }
}

// The article here is the index that RowRecord returns, not a record. False means that the field
// gives no text, and out is then left unchanged.
bool CellString(ListWindowRecord*, int32_t article, uint32_t code, std::string& out) {
    std::optional<std::string> text = ArtGetFieldCFStringAt(article, int32_t(code));
    if (!text) return false;
    out = *text;
    return true;
}

bool CellReplaceable(ListWindowRecord* r) {
    return ArtRowArticle(r, r->currentRow) != 0 && r->currentColumn >= 1 &&
           ListColumnCode(r->header, r->currentColumn) != 0 &&
           (ItemBarTestItemFlags(r->header, r->currentColumn, kColumnEditable | kItemVisible) == (kColumnEditable | kItemVisible));
}

int32_t ArtCursorAt(ListWindowRecord* r, FloatPoint point) {
    return ListMarkingCursorAt(r, point, 0);
}

// Goes through the whole index, so rows hidden by a search are marked or unmarked too. Marks alone
// do not set the modified flag here, nor do they in the other marking functions.
void SetAllMarks(ListWindowRecord* r, uint8_t value) {
    for (int32_t i = 1; i <= ArtIndexCount(); ++i)
        if (int32_t record = Record(i)) ArtSetMarks(record, value);
    RedrawMarks(r);
}

void UnmarkAll(ListWindowRecord* r) {
    SetAllMarks(r, 0);
}

void SelectAll(ListWindowRecord* r) {
    SetAllMarks(r, kArtCheckMark);
}

// A click in the mark column: the row's mark toggled, or with a drag every row under the band.
void ArtClickMarkColumn(ListWindowRecord* r, FloatPoint point, int32_t article) {
    ListSetCellPressed(r, true);
    bool dragged = false;
    FloatRect band = ListTrackMarquee(r, point, dragged);
    ListSetCellPressed(r, false);
    if (dragged) {
        // Every row under the band is toggled by itself, so a band over marked and unmarked rows
        // swaps them. Places without an article give record 0 and are passed over.
        for (int32_t row = ListRowAtY(r, band.y); row <= ListRowAtY(r, band.y + band.h); ++row)
            if (int32_t record = Record(ArtRowArticle(r, row))) ArtToggleFlags(record, kArtCheckMark);
    } else if (int32_t record = Record(article)) {
        ArtToggleFlags(record, kArtCheckMark);
    }
    RedrawMarks(r);
}

void ClickCell(ListWindowRecord* r, FloatPoint point) {
    uint32_t field = ListColumnCode(r->header, r->currentColumn);
    int32_t article = ArtRowArticle(r, r->currentRow);
    if (field == 0) {
        ArtClickMarkColumn(r, point, article);
        return;
    }
    // An Option-click on a field marks all articles with the same value in it, and with Shift
    // unmarks them. The press is tracked last, so that a click without Option or without an
    // article is not held up by tracking.
    if (!(ListCurrentModifiers() & WinModOption) || article == 0 || !ListTrackCellPress(r, point)) return;
    ArtMarkEqual(r, article, int32_t(field), (ListCurrentModifiers() & WinModShift) != 0);
}

void ArtMountingButton(ListWindowRecord* r) {
    int32_t article = ArtRowArticle(r, r->currentRow);
    if (article == 0 || ListColumnCode(r->header, r->currentColumn) != kFieldMounting) return;
    ShortString current;
    ArtGetFieldAt(current, article, int32_t(kFieldMounting));
    ListSetCellPressed(r, true);
    // The pop-up answers with an item number; ArtMountingChoose turns it into a value and ignores
    // an item that has none. The cell stays drawn as pressed while the menu is open.
    int32_t chosen = MountingTypePopup(current, r->tableView, ListCellScreenPoint(r));
    ListSetCellPressed(r, false);
    ArtMountingChoose(r, chosen);
}

int32_t FitColumn(ListWindowRecord* r, uint32_t code) {
    // The count is kept from going below 0 before the cast, since -1 would turn into more than
    // four billion rows. The callback returns false for a row without an article.
    return ListWidestCell(r, uint32_t(std::max(r->rowCount, 0)), 32, [r, code](ShortString& text, uint32_t row) {
        int32_t article = ArtRowArticle(r, int32_t(row));
        if (article == 0) return false;
        ArtGetFieldAt(text, article, int32_t(code));
        return true;
    });
}

void ArtClickHeader(ListWindowRecord* r, FloatPoint point, int32_t item) {
    if (!ListHeaderClickOnField(r, point, item, UnmarkAll)) return;
    // The active column changes first because ArtSortRows reads it from the header. When no column
    // is active, the rows return to index order.
    ListToggleActiveItem(r->header, item);
    ArtSortRows(r);
    ItemBarRedrawItem(r->header, item);
}

void ToolbarCommand(ListWindowRecord* r, int32_t command) {
    if (command == kArtCommandSave) {
        // With Option held, Save becomes Save As.
        if (ListCurrentModifiers() & WinModOption)
            static_cast<void>(ArtWindowSaveAs(r->head.window));
        else
            static_cast<void>(ArtWindowSave(r->head.window));
    } else if (command == kArtCommandImport) {
        ArtImportCommand(r);
    }
}

void ArtActionMenu(ListWindowRecord* r, int32_t item) {
    Menu* menu = MenuCreate("ProAction");
    if (menu == nullptr) return;
    for (int32_t i = 1; i <= 10; ++i) {
        // The separator uses up index 3, so the index of a chosen item equals its text number,
        // which ArtActionChoose relies on: 4 to 8 are the colours, 9 and 10 the row heights.
        if (i == 3) {
            MenuAppendSeparator(menu);
            continue;
        }
        ShortString text;
        GetMenuText(text, 357, uint32_t(i));
        MenuItem* m = MenuAppendItem(menu, ShortStringToStd(text));
        if (i == 1) MenuItemSetKeyEquivalent(m, "n");
        // Deleting marked articles is offered only when there are some; this reads the stored
        // count, which RedrawMarks keeps up to date.
        if (i == 2 && r->markedCount < 1) MenuItemSetEnabled(m, false);
        // The two tests are opposites, so exactly one of the two row-height items carries the
        // tick.
        if (i == 9 && !(r->flags & kListLargeRows)) MenuItemSetState(m, 1);
        if (i == 10 && (r->flags & kListLargeRows)) MenuItemSetState(m, 1);
    }
    FloatPoint where{};
    ItemBarGetPopupPoint(r->toolBar, item, where);
    if (MenuPopUp(menu, r->contentView, GfxPoint{where.x, where.y})) ArtActionChoose(r, MenuGetChosenIndex(menu));
    MenuRelease(menu);
}

void ArtRowMenu(ListWindowRecord* r, int32_t row);

// A press on a row number: released within a third of a second it selects the row, held longer it opens the row
// menu at the number cell.
void ArtClickRowNumber(ListWindowRecord* r, int32_t row) {
    int ticks = 0;
    bool released = false;
    for (;;) {
        GfxPoint p{};
        WinTrackResult result = WinTrackMouse(r->contentView, &p, 0.1);
        if (result == WinTrackMouseUp) {
            released = true;
            break;
        }
        // Ticks are sixtieths of a second and a timeout of 0.1 s adds 6. The count runs 6, 12, 18,
        // 24, so the fourth timeout passes 20 and ends the wait. Other results, such as a drag,
        // add nothing.
        if (result == WinTrackTimedOut) ticks += 6;
        if (ticks > 20) break;
    }
    if (released) {
        ArtSelectRow(r, row);
        return;
    }
    ArtRowMenu(r, row);
}

// The row menu at the row's number cell: find the key, insert, delete and the colour marks.
void ArtRowMenu(ListWindowRecord* r, int32_t row) {
    int32_t article = ArtRowArticle(r, row);
    if (article == 0) return;
    Menu* menu = MenuCreate("ProRow");
    if (menu == nullptr) return;
    uint8_t color = ArtGetColorMark(Record(article));
    for (int32_t i = 1; i <= 8; ++i) {
        if (i == 3) {
            MenuAppendSeparator(menu);
            continue;
        }
        ShortString text;
        GetMenuText(text, 356, uint32_t(i));
        MenuItem* m = MenuAppendItem(menu, ShortStringToStd(text));
        // Item 1 is available only while the find text is empty, the same condition
        // ArtRowMenuChoose tests before inserting.
        if (i == 1 && !ListFindTextGet().empty()) MenuItemSetEnabled(m, false);
        // Items 4 to 8 stand for colour marks 0 to 4, so an article with mark 2 has item 6 ticked.
        // ArtRowMenuChoose subtracts the same 4.
        if (i >= 4 && color == uint8_t(i - 4)) MenuItemSetState(m, 1);
    }
    FloatRect t = ListTableFrame(r);
    // ListRowY counts from the top of the table, so the table's own top is added to get a point in
    // the content view.
    GfxPoint where{40, t.y + ListRowY(r, row)};
    if (MenuPopUp(menu, r->contentView, where)) ArtRowMenuChoose(r, row, MenuGetChosenIndex(menu));
    MenuRelease(menu);
}

// Command-N adds a row.
bool ArtCommandKey(ListWindowRecord* r, uint32_t ch) {
    if (ch != 'n' && ch != 'N') return false;
    ArtRowNew(r);
    return true;
}

void SearchChanged(ListWindowRecord* r) {
    ArtFilterRows(r);
}

bool RowClipboard(ListWindowRecord* r, uint32_t command) {
    switch (command) {
    case 0x756E646F: // 'undo'
        ArtUndo(r);
        return true;
    case 0x63757420: // 'cut '
        // The copy has to come first, because ArtClear empties the very cells that ArtCopy reads.
        ArtCopy(r);
        ArtClear(r);
        return true;
    case 0x636F7079: // 'copy'
        ArtCopy(r);
        return true;
    case 0x70617374: // 'past'
        ArtPaste(r);
        return true;
    case 0x636C6561: // 'clea'
        ArtClear(r);
        return true;
    default:
        return false;
    }
}

// What the hooks pass around as a row's record is the article index, not the offset that Record
// returns.
int32_t RowRecord(ListWindowRecord* r, int32_t row) {
    return ArtRowArticle(r, row);
}

int32_t OutputRecord(ListWindowRecord* r, int32_t row) {
    int32_t article = ArtRowArticle(r, row);
    // When only marked rows are to be output, an unmarked one answers 0, just like a row without
    // an article.
    if (article == 0 || ((r->flags & kListOutputMarked) && !Checked(article))) return 0;
    return article;
}

void OutputDrawCell(ListWindowRecord* r, const FloatRect& rect, int32_t item, int32_t article) {
    ShortString text;
    ArtGetFieldAt(text, article, int32_t(uint32_t(ItemBarGetItemId(r->header, item)) & 31));
    if (text.length) ListOutputDrawText(r, rect, item, text);
}

void OutputCellText(ListWindowRecord*, ShortString& out, int32_t article, int32_t columnId) {
    ArtGetFieldAt(out, article, columnId & 31);
}

} // namespace

// The table through which the general list window reaches this kind. The closing hook is a lambda
// because ArtWindowClose takes the window instead of the list record and returns a result that is
// dropped here.
const ListKindHooks kArticleWindowHooks = {
    .init = ArticleWindowFill,
    .bind = Bind,
    .drawRows = DrawRows,
    .commitCell = ArtCommitCell,
    .cellKey = CellKey,
    .editCell = ArtEditCell,
    .cellString = CellString,
    .rowRecord = RowRecord,
    .cellReplaceable = CellReplaceable,
    .cursorAt = ArtCursorAt,
    .unmarkAll = UnmarkAll,
    .selectAll = SelectAll,
    .clickCell = ClickCell,
    .clickCellButton = ArtMountingButton,
    .fitColumn = FitColumn,
    .clickHeader = ArtClickHeader,
    .toolbarCommand = ToolbarCommand,
    .toolbarPopup = ArtActionMenu,
    .clickRowNumber = ArtClickRowNumber,
    .dispose = ArtWindowDispose,
    .searchChanged = SearchChanged,
    .rowClipboard = RowClipboard,
    .outputDrawCell = OutputDrawCell,
    .outputRecord = OutputRecord,
    .outputCellText = OutputCellText,
    .commandKey = ArtCommandKey,
    .closeWindow = [](ListWindowRecord* r) { static_cast<void>(ArtWindowClose(r->head.window)); },
};

// ---- Rows ----

int32_t ArtRowArticle(ListWindowRecord* r, int32_t row) {
    // Translates a shown row into an article index, 0 if there is none. With five map entries of
    // which the second is hidden, rowCount is 4 and row 2 means map position 3. The comparison of
    // counts detects the filter, so rowCount has to be brought into line after each change to the
    // map.
    if (r == nullptr || r->rowMap == nullptr || row < 1) return 0;
    // Without hidden rows a row is its place in the map; only a filter makes the shown rows to be counted.
    bool hidden = r->rowCount != ListRowMapCount(r->rowMap);
    int32_t v = ListRowGet(r->rowMap, hidden ? ListRowMapPosition(r->rowMap, row) : row);
    // Hidden entries can be negative, and an index can lie past the end of the articles; both give
    // 0 here.
    return v >= 1 && v <= ArtIndexCount() ? v : 0;
}

// Rebuilds the map in index order, takes the active state off the header so that no column shows
// as sorted, and applies the current search again.
void ArtRowsResetOrder(ListWindowRecord* r) {
    int32_t n = artDatabase.articles ? ArtIndexCount() : 0;
    if (r->rowMap == nullptr) r->rowMap = ListRowMapCreate(n);
    ListRowMapResize(r->rowMap, n);
    r->recordCount = n;
    for (int32_t i = 1; i <= n; ++i)
        ListRowSet(r->rowMap, i, i);
    if (r->header) ItemBarSetActive(r->header, 0);
    r->rowCount = n;
    ArtFilterRows(r);
}

// Orders the map by the active column, ascending, without touching the articles themselves.
// Without a header, or with an active column that cannot be sorted, the index order is restored.
void ArtSortRows(ListWindowRecord* r) {
    uint32_t field = r->header ? ListActiveColumnCode(r->header) : 0;
    if (!TextField(field) && !NumericField(field)) {
        ArtRowsResetOrder(r);
        RedrawAll(r);
        return;
    }
    int32_t n = ArtIndexCount();
    // Each article's text and key are taken once; a stable sort keeps equal ones in index order.
    struct Entry {
        int32_t article;
        std::string text;
        std::string key;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(n));
    bool numeric = NumericField(field);
    for (int32_t i = 1; i <= n; ++i) {
        std::string text = FieldText(i, field);
        entries.push_back({i, numeric ? text : FoldCase(text), FoldCase(FieldText(i, kArtFieldType))});
    }
    std::stable_sort(entries.begin(), entries.end(), [numeric](const Entry& a, const Entry& b) {
        int c = numeric ? CompareNumerically(a.text, b.text) : a.text.compare(b.text);
        if (c != 0) return c < 0;
        // Articles with equal values follow their folded type; if that is equal too, the stable
        // sort leaves them in index order.
        return a.key < b.key;
    });
    ListRowMapResize(r->rowMap, n);
    r->recordCount = n;
    for (int32_t p = 1; p <= n; ++p)
        ListRowSet(r->rowMap, p, entries[size_t(p - 1)].article);
    r->rowCount = n;
    // The entries were just written as visible ones, so the search has to be applied again to hide
    // rows in the new order.
    ArtFilterRows(r);
    RedrawAll(r);
}

// Hides the map entries whose fields do not match the search text and sets the row count to those
// left. The order of the map is not changed, so clearing the search brings the rows back where
// they were.
void ArtFilterRows(ListWindowRecord* r) {
    if (r->rowMap == nullptr) return;
    ShortString folded;
    ListSearchText(folded);
    if (folded.length == 0) {
        if (ListRowCountShown(r->rowMap) != ListRowMapCount(r->rowMap)) ListRowShowAll(r->rowMap);
        ListSetRowCount(r, r->recordCount);
        RedrawAll(r);
        return;
    }
    // Everything is shown first, so that rows hidden by an earlier search are tested again and the
    // entries read below are plain article numbers.
    ListRowShowAll(r->rowMap);
    // The visible editable columns are searched, the mark column never.
    std::vector<uint32_t> fields;
    // Without a header no field is collected, and a search text then hides every row.
    for (int32_t item = 1; r->header && item <= ItemBarCount(r->header); ++item) {
        uint32_t field = 0;
        if (FieldColumn(r, item, field) && ItemBarTestItemFlags(r->header, item, kColumnEditable))
            fields.push_back(field);
    }
    int32_t n = ListRowMapCount(r->rowMap);
    for (int32_t p = 1; p <= n; ++p) {
        int32_t article = ListRowGet(r->rowMap, p);
        bool match = false;
        for (uint32_t field : fields) {
            ShortString text;
            ArtGetFieldAt(text, article, int32_t(field));
            if ((match = ListSearchMatch(folded, text))) break;
        }
        // Hiding works on the map position p, not on a row number; the two drift apart as soon as
        // an entry is hidden.
        if (!match) ListRowHide(r->rowMap, p);
    }
    ListSetRowCount(r, ListRowCountShown(r->rowMap));
    RedrawAll(r);
}

// ---- Cells and marks ----

uint32_t ArtCellKey(uint32_t field, uint32_t ch, int32_t& maxLength) {
    maxLength = 250;
    if (ch < 32) return 0;
    switch (field) {
    case 4:
        maxLength = 63;
        return ch;
    case 9: case 20: case 21: case 22: case 24:
        // A decimal comma is taken as a point, so typing 1,5 gives 1.5.
        if (ch == ',') return '.';
        return Digit(char(ch)) || ch == '.' ? ch : 0;
    case 16:
        return ch == ',' ? '.' : ch;
    case 23:
        maxLength = 6;
        // Small letters become capitals, b (98) turning into B (66); only letters A to Z and
        // digits are then accepted.
        if (ch >= 'a' && ch <= 'z') ch -= 32;
        return (ch >= 'A' && ch <= 'Z') || Digit(char(ch)) ? ch : 0;
    case 25:
        return Digit(char(ch)) ? ch : 0;
    default:
        return ch;
    }
}

// Takes the value from the given article and compares it with the whole index, hidden rows
// included. Articles with another value keep their marks, so several calls add up.
void ArtMarkEqual(ListWindowRecord* r, int32_t article, int32_t field, bool unmark) {
    ShortString value;
    ArtGetFieldAt(value, article, field);
    for (int32_t i = 1; i <= ArtIndexCount(); ++i) {
        int32_t record = Record(i);
        if (record && ArtFieldEquals(value, record, field)) ArtSetMarks(record, unmark ? 0 : kArtCheckMark);
    }
    RedrawMarks(r);
}

// Colours one article, or with article 0 every article that carries the check mark. An open edit
// is ended first, and a refused edit stops the change.
void ArtSetColor(ListWindowRecord* r, int32_t article, uint8_t color) {
    if (!EndEditingOrSearch(r)) return;
    for (int32_t i = 1; i <= ArtIndexCount(); ++i) {
        // With an article given, all others are skipped; with 0, the unchecked ones are.
        if (article ? i != article : !Checked(i)) continue;
        if (int32_t record = Record(i)) ArtSetColorMark(record, color);
    }
    ArtWindowMarkModified(r);
    RedrawAll(r);
}

void ArtMountingChoose(ListWindowRecord* r, int32_t item) {
    int32_t record = Record(ArtRowArticle(r, r->currentRow));
    ShortString value;
    if (record == 0 || !MountingValueOf(item, value)) return;
    ArtReplaceField(value, record, int32_t(kFieldMounting));
    ArtWindowMarkModified(r);
    ListRedrawCurrentCell(r);
}

// The flag belongs to the shared article database and not to the window, so it is set even when r
// is null; only the window's display needs r.
void ArtWindowMarkModified(ListWindowRecord* r) {
    artDatabase.flags |= kArtModified;
    if (r) ArtWindowShowModified(r->head.window);
}

void ArtWindowShowModified(Win* window) {
    if (window) WindowSetModified(window, (artDatabase.flags & kArtModified) != 0);
}

// ---- Rows added and removed ----

void ArtSelectRow(ListWindowRecord* r, int32_t row) {
    if (row < 1 || row > r->rowCount) return;
    // The selection starts at column 2 because column 1 is the mark column.
    SetSelection(r, row, 2, row, ItemBarCount(r->header));
    RedrawAll(r);
}

// Adds an article at the end, gives it a row, scrolls to it and opens its Group cell. The database
// record is made first, since nothing in the window may change if that fails.
void ArtRowNew(ListWindowRecord* r) {
    if (!EndEditingOrSearch(r)) return;
    int32_t record = ArtAppendRecord();
    if (record == 0) return;
    ArtSetFlagsChar(record, 0);
    // The appended article is the last of the index, so the count is its number.
    ListRowAppend(r->rowMap, ArtIndexCount());
    r->recordCount = ListRowMapCount(r->rowMap);
    ListClearSelection(r);
    ListSetRowCount(r, r->recordCount);
    // Back to the left edge and down so that the new last row sits at the bottom.
    int32_t dy = 0, dx = 0;
    if (ListScrollToEndDelta(r, 3, dy, dx)) ListScrollBy(r, dx, dy, true);
    int32_t row = r->rowCount;
    SetSelection(r, row, 2, row, ItemBarCount(r->header));
    ArtEditRow(r, row);
    // Comes after the selection is set, because ArtUndo finds the row to delete in the selection
    // kept with the buffer.
    ListRowBufferNew(r, kArtUndoAdded);
    ArtWindowMarkModified(r);
    RedrawAll(r);
}

void ArtRowInsert(ListWindowRecord* r, int32_t row) {
    if (!EndEditingOrSearch(r)) return;
    int32_t article = ArtRowArticle(r, row);
    // In a sorted list the two numbers differ: row 2 may show article 7, so the record goes in at
    // index 7 while the map entry goes in at position 2. The new article then stands at the row
    // that was clicked.
    int32_t position = ListRowMapPosition(r->rowMap, row);
    if (article == 0 || position == 0 || ArtInsertRecord(article, 0) == 0) return;
    ListRowInsert(r->rowMap, position, article);
    r->recordCount = ListRowMapCount(r->rowMap);
    ListClearSelection(r);
    ListSetRowCount(r, r->recordCount);
    int32_t dy = 0, dx = 0;
    if (ListScrollToEndDelta(r, 1, dy, dx)) ListScrollBy(r, dx, dy, true);
    SetSelection(r, row, 2, row, ItemBarCount(r->header));
    ArtEditRow(r, row);
    ListRowBufferNew(r, kArtUndoAdded);
    ArtWindowMarkModified(r);
    RedrawAll(r);
}

// True only if the article was really deleted, which ArtUndo uses to decide whether to drop its
// buffer.
bool ArtRowDelete(ListWindowRecord* r, int32_t row) {
    if (!EndEditingOrSearch(r)) return false;
    int32_t article = ArtRowArticle(r, row);
    if (article == 0) return false;
    // The selection shows which row the question is about and also defines what ArtSelectionText
    // saves for Undo.
    SetSelection(r, row, 2, row, ItemBarCount(r->header));
    RedrawAll(r);
    if (!AlertConfirmChange(kAlertDeleteRow)) {
        ListClearSelection(r);
        return false;
    }
    // The texts are read before the deletion, as they are all that Undo has to rebuild the row
    // from.
    std::string text = ArtSelectionText(r);
    ListRowBufferNew(r, kArtUndoDeleted);
    AppendText(r->rowBuffer, text);
    // Looked up while map and articles still agree; after the deletion the same row could lead
    // elsewhere.
    int32_t position = ListRowMapPosition(r->rowMap, row);
    if (ArtDeleteRecord(article) == 0) return false;
    ListRowDelete(r->rowMap, position);
    r->recordCount = ListRowMapCount(r->rowMap);
    SetSelection(r, 0, 0, 0, 0);
    ListSetRowCount(r, ListRowCountShown(r->rowMap));
    r->markedCount = CountChecked();
    ArtWindowMarkModified(r);
    RedrawAll(r);
    return true;
}

bool ArtRowsDeleteMarked(ListWindowRecord* r) {
    if (!EndEditingOrSearch(r)) return false;
    int32_t n = CountChecked();
    if (n < 1) return false;
    bool confirmed;
    if (n == 1) {
        confirmed = AlertConfirmChange(kAlertDeleteRow);
    } else {
        ShortString count = ShortStringFrom(std::to_string(n));
        confirmed = AlertConfirmChange(kAlertDeleteRows, &count);
    }
    if (!confirmed) return false;
    // Deleting several articles cannot be undone. The older buffer is emptied because its saved
    // rows would no longer fit the list.
    ListRowBufferClear(r);
    // Goes from the end to the start, so that removing an entry does not shift the ones still to
    // be visited.
    for (int32_t p = ListRowMapCount(r->rowMap); p >= 1; --p) {
        int32_t article = ListRowGet(r->rowMap, p);
        // A hidden entry holds its article as a negative number; turned positive, marked articles
        // outside the current search are deleted as well.
        if (article < 0) article = -article;
        if (Checked(article) && ArtDeleteRecord(article) != 0) ListRowDelete(r->rowMap, p);
    }
    r->recordCount = ListRowMapCount(r->rowMap);
    r->markedCount = 0;
    SetSelection(r, 0, 0, 0, 0);
    ListSetRowCount(r, ListRowCountShown(r->rowMap));
    ArtWindowMarkModified(r);
    RedrawAll(r);
    return true;
}

// ---- Clipboard and Undo ----

std::string ArtSelectionText(ListWindowRecord* r) {
    std::string out;
    if (r->selection[2] < 1) return out;
    bool single = r->selection[0] == r->selection[2] && r->selection[1] == r->selection[3];
    for (int32_t row = std::max(1, r->selection[0]); row <= std::min(r->selection[2], r->rowCount); ++row) {
        int32_t article = ArtRowArticle(r, row);
        for (int32_t item = r->selection[1]; item <= r->selection[3]; ++item) {
            if (item < 1 || item > ItemBarCount(r->header) || !ItemBarTestItemFlags(r->header, item, kItemVisible))
                continue;
            uint32_t field = ListColumnCode(r->header, item);
            if (field != 0) out += FieldText(article, field);
            if (!single) out += item == r->selection[3] ? '\r' : '\t';
        }
    }
    return out;
}

void ArtCopy(ListWindowRecord* r) {
    std::string text = ArtSelectionText(r);
    static_cast<void>(ListPasteboardPutData(text));
}

// Empties all visible field cells of the selection, after saving their texts for Undo.
void ArtClear(ListWindowRecord* r) {
    if (r->selection[2] < 1) return;
    std::string text = ArtSelectionText(r);
    ListRowBufferNew(r, kArtUndoCleared);
    AppendText(r->rowBuffer, text);
    for (int32_t row = std::max(1, r->selection[0]); row <= std::min(r->selection[2], r->rowCount); ++row) {
        int32_t record = Record(ArtRowArticle(r, row));
        for (int32_t item = r->selection[1]; item <= r->selection[3]; ++item) {
            uint32_t field = 0;
            if (record && FieldColumn(r, item, field)) {
                ArtClearField(record, int32_t(field));
                record = Record(ArtRowArticle(r, row)); // offsets move with the data
            }
        }
    }
    ArtWindowMarkModified(r);
    RedrawAll(r);
}

void ArtPaste(ListWindowRecord* r) {
    std::string text;
    if (!ListPasteboardCopyData(text)) return;
    ArtPasteText(r, text);
}

// Spreads a table of text over the selection, starting at its top left cell. Paste and Undo both
// come through here, so an undone change is itself recorded and can be undone in turn.
void ArtPasteText(ListWindowRecord* r, const std::string& text) {
    int32_t rows = 0, columns = 0;
    // Nothing is done without a table or a selection. The sizes also serve as divisors below and
    // must not be 0.
    if (!ListTextTableSize(text, rows, columns) || r->selection[2] < 1) return;
    // This points at the window's own selection: the growth below stays visible after the paste,
    // and ArtSelectionText saves the enlarged area.
    int32_t* s = r->selection;
    // The selection grows to the size of the text but does not shrink: from column 4, a text of
    // three columns reaches 4 + 3 - 1 = 6. The limits that follow cut off whatever would pass the
    // last column or row.
    s[3] = std::max(s[3], s[1] + columns - 1);
    s[2] = std::max(s[2], s[0] + rows - 1);
    s[3] = std::min(s[3], ItemBarCount(r->header));
    s[2] = std::min(s[2], r->rowCount);
    std::string replaced = ArtSelectionText(r);
    ListRowBufferNew(r, kArtUndoPasted);
    AppendText(r->rowBuffer, replaced);
    for (int32_t row = std::max(1, s[0]); row <= s[2]; ++row) {
        int32_t article = ArtRowArticle(r, row);
        int32_t column = 0; // the visible column's place in the selection
        for (int32_t item = s[1]; item <= s[3]; ++item) {
            uint32_t field = 0;
            if (!(item >= 1 && item <= ItemBarCount(r->header) && ItemBarTestItemFlags(r->header, item, kItemVisible)))
                continue;
            field = ListColumnCode(r->header, item);
            int32_t cellColumn = column++;
            // Looked up again for each cell, since the previous ArtReplaceField may have moved the
            // records.
            int32_t record = Record(article);
            if (record == 0 || field == 0) continue;
            ShortString cell;
            // The remainders repeat a small text over a larger selection: one cell fills them all,
            // and with two text rows the fourth selected row takes the second again.
            ListTextTableCell(text, cell, (row - s[0]) % rows, cellColumn % columns);
            ArtReplaceField(cell, record, int32_t(field));
        }
    }
    ArtWindowMarkModified(r);
    RedrawAll(r);
}

void ArtUndo(ListWindowRecord* r) {
    if (!ListRowBufferHolds(r)) return;
    // Text and selection are copied first, because the functions called below start a new buffer
    // of their own.
    std::string text = BufferText(r);
    int32_t saved[4];
    std::copy(std::begin(r->rowBufferSelection), std::end(r->rowBufferSelection), saved);
    // rowBufferCount holds the kind of change that was made, one of the kArtUndo values, not a
    // number of rows.
    switch (r->rowBufferCount) {
    case kArtUndoCleared:
    case kArtUndoPasted:
        SetSelection(r, saved[0], saved[1], saved[2], saved[3]);
        if (text.empty())
            ArtClear(r); // a single cell that was empty
        else
            ArtPasteText(r, text);
        break;
    case kArtUndoDeleted: {
        SetSelection(r, saved[0], saved[1], saved[2], saved[3]);
        int32_t row = saved[0];
        // The deleted row was the last one, so there is no row to insert before and a new one is
        // appended.
        if (row > r->rowCount) {
            ArtRowNew(r);
            row = r->rowCount;
        } else {
            ArtRowInsert(r, row);
        }
        // The editor the insertion opened is closed unchanged; the saved texts go into the new row.
        ListCloseField(r);
        // Inserting has set a selection of its own, so the saved columns are put back on the new
        // row before the paste, and again afterwards since the paste may widen them.
        SetSelection(r, row, saved[1], row, saved[3]);
        ArtPasteText(r, text);
        SetSelection(r, row, saved[1], row, saved[3]);
        // The paste left a buffer covering only the texts; it is emptied so that the next Undo
        // does not just blank the restored row.
        ListRowBufferClear(r);
        break;
    }
    case kArtUndoAdded:
        // ArtRowDelete fills the buffer with the row it removes; emptying it keeps a further Undo
        // from bringing that row back. If the deletion is declined, the buffer stays.
        if (ArtRowDelete(r, saved[0])) ListRowBufferClear(r);
        break;
    default:
        break;
    }
}

void ArtRowMenuChoose(ListWindowRecord* r, int32_t row, int32_t item) {
    if (item == 1) {
        if (ListFindTextGet().empty()) ArtRowInsert(r, row);
    } else if (item == 2) {
        static_cast<void>(ArtRowDelete(r, row));
    } else if (item >= 4 && item <= 8) {
        // The test for 0 matters: ArtSetColor takes article 0 to mean all marked articles, so a
        // row without an article must not reach it.
        if (int32_t article = ArtRowArticle(r, row)) ArtSetColor(r, article, uint8_t(item - 4));
    }
}

void ArtActionChoose(ListWindowRecord* r, int32_t item) {
    if (item == 1) {
        ArtRowNew(r);
    } else if (item == 2) {
        static_cast<void>(ArtRowsDeleteMarked(r));
    } else if (item >= 4 && item <= 8) {
        // Article 0 applies the colour to every marked article, whereas the row menu colours just
        // its own row.
        ArtSetColor(r, 0, uint8_t(item - 4));
    } else if ((item == 9 && (r->flags & kListLargeRows)) || (item == 10 && !(r->flags & kListLargeRows))) {
        // Reached only when the chosen height differs from the current one, so choosing the ticked
        // item changes nothing. The flag is flipped before ListSetRowHeight is called, and the
        // table is redrawn after it.
        r->flags ^= kListLargeRows;
        ListSetRowHeight(r);
        RedrawAll(r);
    }
}
