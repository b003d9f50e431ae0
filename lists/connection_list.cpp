// Connection list window: the list-window hooks of the connection records, their sorting, marks, swapped ends
// and in-place edits of the ends, the wire number, the article and the texts.
#include "lists/connection_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/designation_columns.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/record_array.h"
#include "core/symbol_refs.h"
#include "core/window_layer.h"
#include "lists/apply_texts.h"
#include "lists/connection_entry.h"
#include "lists/label_refresh.h"
#include "lists/list_cells.h"
#include "lists/list_window.h"
#include "lists/list_window_refresh.h"
#include "lists/wiring_tables.h"
#include "platform/win.h"
#include "ui/alerts.h"
#include "ui/item_bar.h"

namespace {

// Connects the generic list window to the wire records in pro.conData: table row n is record n,
// and the column code picks which value of the record is shown, compared or edited. Screen
// drawing, output and the edit field all take their text from ConCellText, so they agree. Marks
// are kept in each record's state, which means they travel with the record when a sort rewrites
// the array. Anything that can change the number or order of records must end in Changed, which
// recounts before the table is redrawn; changes to marks alone go through RedrawMarks.
constexpr uint32_t kVisibleEnabled = kItemVisible | kItemEnabled;

// The code, not the position, identifies a column's content; it is also built into the header
// item's id. Both widths are kept so that the header can switch between them without being
// rebuilt.
struct Column {
    uint32_t code;
    float width;
    float wideWidth;
    int32_t align;
    uint32_t flags;
};
// The order matters twice: ApplyWidths pairs header item i with entry i - 1, and ClickColumnEdge
// relies on code 5 standing directly right of code 4. Only these two end columns have a different
// wide width.
constexpr Column kColumns[] = {
    {0, 22, 22, 0, 0x4100},   {2, 52, 52, 2, 0x4300},    {3, 52, 52, 0, 0x4B00},   {4, 100, 140, 0, 0x4B00},
    {5, 100, 140, 0, 0x4B00}, {6, 120, 120, 0, 0x4B00},  {7, 160, 160, 0, 0x4B00}, {8, 160, 160, 0, 0x4B00},
    {9, 160, 160, 0, 0x4B00}, {10, 160, 160, 0, 0x4B00},
};

uint32_t Flags() {
    return pro.bmk;
}

// Works on a copy, so a change must be written back with ConPut. An index without a record gives a
// zeroed one, whose symbol and ends all read as 0.
ConRecord Get(uint32_t i) {
    ConRecord r{};
    if (const uint8_t* p = RecordArrayAt(pro.conData, int32_t(i))) std::memcpy(&r, p, sizeof r);
    return r;
}

bool Marked(uint32_t i) {
    return (Get(i).state & kConMarked) != 0;
}

// Writes only when the bit really changes and the index lies in 1..ConCount(), so callers may pass
// rows from a drag without checking them first.
void SetMarked(uint32_t i, bool on) {
    ConRecord r = Get(i);
    uint16_t state = uint16_t(on ? r.state | kConMarked : r.state & ~kConMarked);
    if (state == r.state || i < 1 || i > ConCount()) return;
    r.state = state;
    ConPut(i, r);
}

// Every record is a row, also a wire without a wire-number symbol, which shows its ends: the count line counts them
// all.
void Recount(ListWindowRecord* r) {
    r->recordCount = int32_t(ConCount());
    int32_t marked = 0;
    for (uint32_t i = 1; i <= ConCount(); ++i)
        if (Marked(i)) ++marked;
    r->statusCount = r->recordCount;
    r->markedCount = marked;
}

// Flag 0x4000 selects the wide set, which adds 40 to each of the two end columns, 80 in all. The
// layout has to run after the last width is set, because callers then read the header's frame.
void ApplyWidths(ListWindowRecord* r) {
    bool wide = (Flags() & 0x4000) != 0;
    for (int32_t i = 1; i <= ItemBarCount(r->header); ++i)
        ItemBarSetItemWidth(r->header, i, wide ? kColumns[i - 1].wideWidth : kColumns[i - 1].width);
    ItemBarLayout(r->header);
}

// Recount comes first, since the row count handed to the table is the recordCount it has just set.
void Changed(ListWindowRecord* r) {
    Recount(r);
    ListSetRowCount(r, r->recordCount);
    ListRedrawTable(r->head.window);
    ListWindowInvalidateStatus(r);
}

// Unknown codes, the mark column's 0 among them, compare as equal, so a sort by them keeps the
// present order. The end columns compare the device first and the pin only when the devices are
// equal; codes 7 to 10 stand for symbol texts 1 to 4.
int CompareRecords(const ConRecord& a, const ConRecord& b, uint32_t code) {
    switch (code) {
    case 2:
        return SymRefComparePosition(a.sym, b.sym);
    case 3:
        return SymRefComparePinLabel(a.sym, b.sym);
    case 4:
    case 5: {
        uint32_t wa = code == 4 ? a.fst : a.sec, wb = code == 4 ? b.fst : b.sec;
        int c = KenCompareDesignation(ConnectionRef(wa), ConnectionRef(wb), Flags());
        return c != 0 ? c : ConnectionComparePin(wa, wb);
    }
    case 6:
        return SymRefCompareArticle(a.sym, b.sym);
    case 7:
    case 8:
    case 9:
    case 10:
        return SymRefCompareTextN(a.sym, b.sym, int(code - 6));
    default:
        return 0;
    }
}

// ---- Hooks ----

void Init(ListWindowRecord* r) {
    r->flags = 0x202043;
    Recount(r);
    r->rowCount = r->recordCount;
}

void Bind(ListWindowRecord* r) {
    r->toolBar = ItemBarCreate(r->head.window, 0, 0, 512, 54, 3);
    if (r->toolBar) {
        float x = 8;
        // Each append returns the x for the next button, so the ids are listed from left to right.
        for (int32_t id : {544, 545, 563})
            x = ItemBarAppendIconButton(r->toolBar, x, 4, id, 0, kVisibleEnabled);
    }
    r->header = ItemBarCreate(r->head.window, 0, 0, 512, 17, int32_t(std::size(kColumns)));
    if (r->header) {
        for (const Column& c : kColumns) {
            // Code 5 gives id 0x805 and the mark column 0x880. The low five bits still hold the
            // code, which is how outputCellText gets it back with & 31.
            int32_t id = int32_t(0x800 | c.code) | (c.code == 0 ? 0x80 : 0);
            ItemBarAppendListCell(r->header, c.width, id, c.code == 0 ? 147 : c.align, c.flags);
        }
        ApplyWidths(r);
    }
    r->horizontalOrigin = r->verticalOrigin = 0;
    // Read after ApplyWidths, so the content width already reflects the chosen set of widths.
    r->contentWidth = r->header ? int32_t(ItemBarGetFrame(r->header).w) : 0;
    r->rowCount = r->recordCount;
}

void DrawRows(ListWindowRecord* r, const FloatRect& region) {
    float height = ListTableFrame(r).h;
    for (int32_t row = ListFirstVisibleRow(r); row <= r->rowCount; ++row) {
        // Rows run downward, so the first one starting below the table's visible height ends the
        // drawing.
        if (ListRowY(r, row) > height) break;
        ListForEachVisibleCell(r, row, region, [&](int32_t item, uint32_t code, FloatRect cell) {
            if (code == 0) {
                // Centres the 14-wide check: in the 22-wide column it starts 4 from the left edge.
                if (Marked(uint32_t(row))) ListDrawCheck(FloatRect{cell.x + (cell.w - 14) / 2, cell.y + 3, 14, 14});
                return;
            }
            ShortString text;
            ConCellText(text, uint32_t(row), code);
            ListDrawCellText(r, cell.x, cell.y, cell.w, cell.h, text, ItemBarGetItemValue(r->header, item) & 15);
        });
    }
}

void EditCell(ListWindowRecord* r) {
    if (r->currentRow < 1 || uint32_t(r->currentRow) > ConCount()) return;
    if (!ItemBarTestItemFlags(r->header, r->currentColumn, kColumnEditable)) return;
    uint32_t code = ListColumnCode(r->header, r->currentColumn);
    // The two ends are stored in the record itself and can be edited without a wire-number symbol.
    // The other columns write to that symbol, so they need one.
    if (code != 4 && code != 5 && ConGetSym(uint32_t(r->currentRow)) == 0) return;
    ShortString text;
    ConCellText(text, uint32_t(r->currentRow), code);
    ListEditOpen(r, ShortStringToStd(text), ItemBarGetItemValue(r->header, r->currentColumn) & 15,
                 code >= 7 ? 0x2001 : 0);
}

uint32_t CellKey(ListWindowRecord* r, uint32_t ch, int32_t& maxLength) {
    uint32_t code = ListColumnCode(r->header, r->currentColumn);
    maxLength = code == 3 ? 30 : 250;
    // A comma typed into an end becomes a period; control characters are refused by returning 0.
    if ((code == 4 || code == 5) && ch == ',') return '.';
    return ch < 32 ? 0 : ch;
}

int32_t CommitCell(ListWindowRecord* r, const ShortString& text) {
    uint32_t record = uint32_t(r->currentRow);
    if (record < 1 || record > ConCount()) return 0;
    uint32_t code = ListColumnCode(r->header, r->currentColumn);
    uint32_t sym = ConGetSym(record);
    int32_t status = 0;
    ShortString argument = text;
    switch (code) {
    case 4:
    case 5: {
        uint32_t above = 0;
        // Looks upward in the same column for the nearest filled end, skipping empty ones. With
        // row 4 empty and -K1:1 in row 3, typing ":2" in row 5 means pin 2 of -K1. In row 1 the
        // loop doesn't run and above stays 0.
        for (uint32_t k = record - 1; k >= 1 && above == 0; --k)
            above = ConGetEnd(k, int(code));
        uint32_t word = 0;
        status = ConnectionFromText(text, SymRefGetPage(sym), above, word, argument);
        // Empty text parses successfully to word 0, so clearing the cell clears the end.
        if (status == 0) ConSetEnd(record, int(code), word);
        break;
    }
    case 3:
        status = EditSetWireNumber(text, sym, 0);
        break;
    case 6:
        EditApplyArticleField(text, sym, 0);
        break;
    case 7:
    case 8:
    case 9:
    case 10:
        EditApplySymbolText(text, sym, int(code - 6));
        break;
    default:
        return 0;
    }
    // A failed entry leaves here, before the schematic windows are refreshed and the list is
    // marked modified. The argument holds the typed text unless ConnectionFromText replaced it.
    if (status != 0) {
        AlertMessageBeep(status, nullptr, &argument);
        return status;
    }
    for (Win* w : WinList())
        if (GetWindowKind(w) == kWindowSchematic) WindowRefreshListTables(w, 0x600);
    ListMarkModified();
    return 0;
}

int32_t CursorAt(ListWindowRecord* r, FloatPoint point) {
    FloatRect rect;
    int32_t row = 0, column = 0;
    int32_t part = ListHitCell(r, point, rect, row, column);
    if (part == kListHitNone) return 0;
    uint32_t code = ListColumnCode(r->header, column);
    if (code == 0) return 0;
    uint32_t modifiers = WinGetModifiers();
    // The cursors announce what ClickCell will do: Option marks equal values, Option with Shift
    // unmarks them. The one at the edge of column 4 announces the swap in ClickColumnEdge.
    if (modifiers & WinModOption) return (modifiers & WinModShift) ? 137 : 136;
    if (part == kListHitEdge && code == 4) return 138;
    return part == kListHitEdit ? 4 : 0;
}

void RedrawMarks(ListWindowRecord* r) {
    Recount(r);
    ListRedrawMarkColumn(r);
    ListWindowInvalidateStatus(r);
}

void UnmarkAll(ListWindowRecord* r) {
    for (uint32_t i = 1; i <= ConCount(); ++i)
        SetMarked(i, false);
    RedrawMarks(r);
}

void SelectAll(ListWindowRecord* r) {
    for (uint32_t i = 1; i <= ConCount(); ++i)
        SetMarked(i, true);
    RedrawMarks(r);
}

// Record a is the clicked one and b the candidate, and the test isn't symmetric: for code 2 only b
// must have a symbol of non-zero kind.
bool SameValue(uint32_t a, uint32_t b, uint32_t code) {
    ConRecord ra = Get(a), rb = Get(b);
    switch (code) {
    case 2:
        return rb.sym != 0 && SymRefGetKind(rb.sym) != 0 && SymRefGetLage(ra.sym) == SymRefGetLage(rb.sym);
    case 3: {
        ShortString la, lb;
        SymRefGetPinLabel(la, ra.sym, 0);
        SymRefGetPinLabel(lb, rb.sym, 0);
        return PStringEqual(la, lb);
    }
    case 4:
    case 5: {
        ShortString da, db;
        // Only the device is compared, not the pin, so -K1:1 and -K1:2 count as the same value.
        SymRefGetDesignation(da, ConnectionRef(code == 4 ? ra.fst : ra.sec), Flags());
        SymRefGetDesignation(db, ConnectionRef(code == 4 ? rb.fst : rb.sec), Flags());
        bool same = da.length == db.length;
        for (int k = 0; same && k < da.length; ++k)
            same = (da.text[k] & 0x5F) == (db.text[k] & 0x5F);
        return same;
    }
    case 6:
        return SymRefGetTyp(ra.sym) == SymRefGetTyp(rb.sym);
    default: {
        ShortString ta;
        SymRefGetText(ta, ra.sym, int(code - 6));
        return SymRefTextEquals(ta, rb.sym, int(code - 6));
    }
    }
}

void ClickCell(ListWindowRecord* r, FloatPoint point) {
    uint32_t code = ListColumnCode(r->header, r->currentColumn);
    uint32_t record = uint32_t(r->currentRow);
    if (code == 0) {
        bool dragged = false;
        FloatRect band = ListTrackMarquee(r, point, dragged);
        if (dragged) {
            for (int32_t row = ListRowAtY(r, band.y); row <= ListRowAtY(r, band.y + band.h); ++row)
                if (ConGetSym(uint32_t(row))) SetMarked(uint32_t(row), !Marked(uint32_t(row)));
        } else {
            SetMarked(record, !Marked(record));
        }
        RedrawMarks(r);
        return;
    }
    // Outside the mark column a click acts only with Option held and after the press has been
    // tracked successfully.
    if (!(ListCurrentModifiers() & WinModOption) || !ListTrackCellPress(r, point)) return;
    bool unmark = (ListCurrentModifiers() & WinModShift) != 0;
    for (uint32_t i = 1; i <= ConCount(); ++i)
        if (SameValue(record, i, code)) SetMarked(i, !unmark);
    RedrawMarks(r);
}

void ClickColumnEdge(ListWindowRecord* r) {
    if (ListColumnCode(r->header, r->currentColumn) != 4) return;
    uint32_t record = uint32_t(r->currentRow);
    // Both ends are read before either is written; otherwise the first write would destroy the
    // value the second one needs.
    uint32_t fst = ConGetEnd(record, 4), sec = ConGetEnd(record, 5);
    ConSetEnd(record, 4, sec);
    ConSetEnd(record, 5, fst);
    // The current cell moves on to the second end's column, following the value that was in the
    // first.
    r->currentColumn += 1;
    ListRedrawTable(r->head.window);
    ListMarkModified();
}

int32_t FitColumn(ListWindowRecord* r, uint32_t code) {
    return ListWidestCell(r, ConCount(), code <= 2 ? 32 : 64, [code](ShortString& text, uint32_t i) {
        ConCellText(text, i, code);
        return true;
    });
}

void ClickHeader(ListWindowRecord* r, FloatPoint point, int32_t item) {
    // UnmarkAll is handed over for the header helper to use; when it returns false, nothing is
    // sorted.
    if (!ListHeaderClickOnField(r, point, item, UnmarkAll)) return;
    ConSortByColumn(ListColumnCode(r->header, item));
    // The sort rewrites the stored records, not just this window's view, so list tables in
    // schematic windows are refreshed too.
    for (Win* w : WinList())
        if (GetWindowKind(w) == kWindowSchematic) WindowRefreshListTables(w, 0x600);
    Changed(r);
}

void ToolbarCommand(ListWindowRecord* r, int32_t command) {
    if (command != 563) return;
    // The Option state is passed on to the calculation. The number of records may differ
    // afterwards, hence the full Changed.
    ConCalculateFromWiring((ListCurrentModifiers() & WinModOption) != 0);
    Changed(r);
}

void Refresh(ListWindowRecord* r) {
    // Must run before Changed, which overwrites the old recordCount compared here. Only growth
    // clears the active header item; an equal or smaller count keeps it.
    if (int32_t(ConCount()) > r->recordCount && r->header) ItemBarClearActive(r->header);
    Changed(r);
}

} // namespace

const ListKindHooks kConnectionListHooks = {
    .init = Init,
    .bind = Bind,
    .drawRows = DrawRows,
    .commitCell = CommitCell,
    .cellKey = CellKey,
    .editCell = EditCell,
    .cursorAt = CursorAt,
    .unmarkAll = UnmarkAll,
    .selectAll = SelectAll,
    .clickCell = ClickCell,
    .clickColumnEdge = ClickColumnEdge,
    .fitColumn = FitColumn,
    .clickHeader = ClickHeader,
    .toolbarCommand = ToolbarCommand,
    .refresh = Refresh,
    .outputDrawCell =
        [](ListWindowRecord* r, const FloatRect& rect, int32_t item, int32_t record) {
            ShortString text;
            ConCellText(text, uint32_t(record), ListColumnCode(r->header, item));
            ListOutputDrawText(r, rect, item, text);
        },
    .outputRecord = [](ListWindowRecord* r, int32_t row) -> int32_t {
        // Since row and record numbers are the same, the row itself is returned; 0 leaves out an
        // unmarked row when only marked ones are output.
        return (r->flags & kListOutputMarked) && !Marked(uint32_t(row)) ? 0 : row;
    },
    .outputCellText = [](ListWindowRecord*, ShortString& out, int32_t record,
                         int32_t id) { ConCellText(out, uint32_t(record), uint32_t(id) & 31); },
};

// Returns the text's length. A record out of range, or a code without text such as 0, gives an
// empty string. Values taken from the wire-number symbol stay empty without one, while the ends
// still appear because they come from the record.
int32_t ConCellText(ShortString& out, uint32_t record, uint32_t code) {
    out.length = 0;
    if (record < 1 || record > ConCount()) return 0;
    ConRecord c = Get(record);
    switch (code) {
    case 2:
        if (c.sym) SymRefGetLageText(out, c.sym, Flags());
        break;
    case 3:
        if (c.sym) SymRefGetPinLabel(out, c.sym, 0);
        break;
    case 4:
        ConEndText(out, c.fst, Flags());
        break;
    case 5:
        ConEndText(out, c.sec, Flags());
        break;
    case 6:
        if (c.sym) SymRefGetTypField(out, c.sym, 0);
        break;
    case 7:
    case 8:
    case 9:
    case 10:
        if (c.sym) SymRefGetText(out, c.sym, int(code - 6));
        PStringControlToBlank(out);
        break;
    default:
        break;
    }
    return out.length;
}

// Whole records move, so marks and ends stay together. The sort is stable: sorting by 6 and then
// by 4 keeps the article order among records whose first ends are equal.
void ConSortByColumn(uint32_t code) {
    uint32_t n = ConCount();
    std::vector<ConRecord> records(n);
    for (uint32_t i = 1; i <= n; ++i)
        records[i - 1] = Get(i);
    std::stable_sort(records.begin(), records.end(),
                     [code](const ConRecord& a, const ConRecord& b) { return CompareRecords(a, b, code) < 0; });
    for (uint32_t i = 1; i <= n; ++i)
        ConPut(i, records[i - 1]);
}

// Does nothing for a window that has no list record or shows another kind of list.
void ConRefreshWindow(Win* window) {
    if (ListWindowRecord* r = ListRecordOf(window); r && WindowRecordKind(&r->head) == kWindowConnectionList)
        Refresh(r);
}

void ConFitColumns(Win* window) {
    ListWindowRecord* r = ListRecordOf(window);
    if (r == nullptr || WindowRecordKind(&r->head) != kWindowConnectionList || r->header == nullptr) return;
    ApplyWidths(r);
    // Switching width sets changes the header's total, so the content width has to be taken again
    // after ApplyWidths.
    ListSetContentWidth(r, int32_t(ItemBarGetFrame(r->header).w));
}
