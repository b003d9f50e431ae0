// Terminal plan window: the list-window hooks of the terminal records, their sorting, grouping, bridges, locks,
// typed connections and row moves.
#include "lists/terminal_plan.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/current_context.h"
#include "core/designation_columns.h"
#include "core/designations.h"
#include "core/graphic_window.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/window_layer.h"
#include "lists/connection_entry.h"
#include "lists/label_refresh.h"
#include "lists/list_cells.h"
#include "lists/list_window.h"
#include "lists/list_window_refresh.h"
#include "lists/wiring_tables.h"
#include "platform/gfx.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/icons.h"
#include "ui/item_bar.h"

namespace {

// The base flags of the tool bar buttons made in Bind; the menu button there adds kItemPopup to
// them.
constexpr uint32_t kVisibleEnabled = kItemVisible | kItemEnabled;

// One header item of the plan. The code goes into the item's id and is what the hooks branch on;
// wideWidth replaces width while bit 0x4000 of the project flags is set.
struct Column {
    uint32_t code;
    float width;
    float wideWidth;
    int32_t align;
    uint32_t flags;
};
// ApplyWidths finds a column's entry by the item's place in the header, not by its code, so the
// order here has to be the order in which Bind appends the items. The widths add up to 524
// normally and to 684 when wide; only columns 3, 6, 7 and 8 grow.
constexpr Column kColumns[] = {
    {1, 22, 22, 0, 0x4100}, {2, 52, 52, 2, 0x4700},  {3, 80, 120, 0, 0x4700},  {4, 25, 25, 1, 0x4000},
    {5, 25, 25, 1, 0x4000}, {6, 80, 120, 0, 0x4B00}, {7, 120, 160, 0, 0x4A00}, {8, 120, 160, 0, 0x4A00},
};

// The project's designation flags, read anew at each call. Besides shaping the texts they decide
// the column widths (bit 0x4000) and, in their low three bits, the mode that Init gives the
// window.
uint32_t Flags() {
    return pro.bmk;
}

// Group separators are records without a symbol, so they are left out of this count although
// KleCount includes them.
int32_t CountWithSymbol() {
    int32_t n = 0;
    for (uint32_t i = 1; i <= KleCount(); ++i)
        if (KleGetSym(i) != 0) ++n;
    return n;
}

void ApplyWidths(ListWindowRecord* r) {
    // Header items count from 1 and kColumns from 0, hence the i - 1 below. The layout comes last
    // because it needs the new widths.
    bool wide = (Flags() & 0x4000) != 0;
    for (int32_t i = 1; i <= ItemBarCount(r->header); ++i)
        ItemBarSetItemWidth(r->header, i, wide ? kColumns[i - 1].wideWidth : kColumns[i - 1].width);
    ItemBarLayout(r->header);
}

// With three terminals and one separator recordCount becomes 4 and statusCount 3: the rows need
// the separators, the status count does not.
void SetCounts(ListWindowRecord* r) {
    r->recordCount = int32_t(KleCount());
    r->statusCount = CountWithSymbol();
}

// Follows a change to the order or number of records. KleRelink has to come first: a terminal
// finds its record through a link that holds the record's number, and after a sort, an insertion
// or a move the old numbers point at other records. The counts are taken before the row count is
// set from them.
void Changed(ListWindowRecord* r) {
    KleRelink();
    SetCounts(r);
    ListSetRowCount(r, r->recordCount);
    ListRedrawTable(r->head.window);
    ListWindowInvalidateStatus(r);
    // The order of the terminals shows in every list table of the shown pages.
    for (Win* w : WinList())
        if (GraphicWindowRecord* gw = GetWindowKind(w) == kWindowSchematic ? GraphicWindowRecordOf(w) : nullptr)
            GraphicRefreshListElements(gw->graphic);
    ListMarkModified();
}

// What a record is sorted by, taken once before the sort: the designation and pin label of the connection the
// column shows, or for the path column the terminal's designation and position.
struct KleSortKey {
    std::string designation;
    ShortString pin;
    // Compared before the pin text itself, which only decides between pins whose sort keys are
    // equal.
    uint32_t pinKey = 0;
    // Set only for the path column, where it tells a terminal's record from a separator.
    bool hasSymbol = false;
    int32_t lage = 0;
    int16_t h = 0, v = 0;
};

// Copies the text out of the fixed buffer, so that a sort key owns its designation for the whole
// sort.
std::string DesignationOf(uint32_t ref, uint32_t flags) {
    ShortString text;
    SymRefGetDesignation(text, ref, flags);
    return std::string(ShortStringView(text));
}

// A connection word holds a symbol reference above its low byte and a pin in that byte. Code 8 and
// the codes not named here give the internal connection.
uint32_t ConnectionWordOf(const KleRecord& k, uint32_t code) {
    switch (code) {
    case 3:
        return k.kleAns;
    case 6:
        return k.kabAns;
    case 7:
        return k.extAns;
    default:
        return k.intAns;
    }
}

// The path column fills either the designation or the position and returns early; the other
// columns fill designation and pin. Terminal and cable columns use the compact designation flags
// and pin 0, while external and internal connections use the full flags and the pin from their
// word.
KleSortKey MakeSortKey(const KleRecord& k, uint32_t code, bool byDesignation) {
    KleSortKey key;
    uint32_t compact = KenCompactFlags(Flags());
    if (code == 2) {
        key.hasSymbol = k.symRef != 0;
        // A separator has nothing to look up, so its key stays at the defaults.
        if (!key.hasSymbol) return key;
        if (byDesignation) {
            key.designation = DesignationOf(k.symRef, compact);
        } else {
            SymRef r{};
            SymRefGetRecord(k.symRef, r);
            key.lage = r.lage, key.h = r.ptH, key.v = r.ptV;
        }
        return key;
    }
    uint32_t word = ConnectionWordOf(k, code);
    uint32_t ref = ConnectionRef(word);
    bool terminalSide = code == 3 || code == 6;
    key.designation = DesignationOf(ref, terminalSide ? compact : Flags());
    SymRefGetPinLabel(key.pin, ref, terminalSide ? 0 : int(ConnectionPin(word)));
    key.pinKey = PinSortKey(key.pin);
    return key;
}

// The order of two records' keys for the column: -1, 0 or 1. The path column leaves a record without a terminal
// equal to every other; by position it never gives 0 (as the position order of the references).
int CompareKeys(const KleSortKey& a, const KleSortKey& b, uint32_t code, bool byDesignation) {
    if (code == 2) {
        if (!a.hasSymbol || !b.hasSymbol) return 0;
        if (byDesignation) return a.designation < b.designation ? -1 : a.designation > b.designation ? 1 : 0;
        // Position compares lage first, then h, then v: (5, 2, 9) comes before (5, 3, 1), because
        // h already decides.
        if (a.lage != b.lage) return a.lage < b.lage ? -1 : 1;
        if (a.h != b.h) return a.h < b.h ? -1 : 1;
        return a.v < b.v ? -1 : 1;
    }
    // The designation decides first, byte by byte, then the pin's sort key; the loose text
    // comparison is the last resort and may give 0, which leaves the two records in their former
    // order.
    if (a.designation != b.designation) return a.designation < b.designation ? -1 : 1;
    if (a.pinKey != b.pinKey) return a.pinKey < b.pinKey ? -1 : 1;
    return CompareTextLoose(a.pin, b.pin);
}

// ---- Hooks ----

void Init(ListWindowRecord* r) {
    r->flags = 0x206043;
    // The mode chooses what KleToggleGrouping groups by: 6 stands for the cable column, 3 for the
    // terminal column. It is fixed here from the flags at the time the window is set up.
    r->mode = (Flags() & 7) == 2 ? 6 : 3;
    SetCounts(r);
    r->rowCount = r->recordCount;
}

// Builds both bars. Each is filled only if it could be created, and the content width falls back
// to 0 without a header.
void Bind(ListWindowRecord* r) {
    r->toolBar = ItemBarCreate(r->head.window, 0, 0, 512, 54, 4);
    if (r->toolBar) {
        // Each append returns the x at which the next button starts, so the buttons follow one
        // another without fixed places.
        float x = 8;
        for (int32_t id : {544, 545, 562})
            x = ItemBarAppendIconButton(r->toolBar, x, 4, id, 0, kVisibleEnabled);
        ItemBarAppendIconButton(r->toolBar, x, 4, 525, 0, kVisibleEnabled | kItemPopup);
    }
    r->header = ItemBarCreate(r->head.window, 0, 0, 512, 17, int32_t(std::size(kColumns)));
    if (r->header) {
        for (const Column& c : kColumns) {
            // The column code sits in the low bits of the id: column 3 gets 0x703 and the lock
            // column 0x781. The outputCellText hook takes the code back out with & 31, which gives
            // 3 and 1 again.
            int32_t id = int32_t(0x700 | c.code) | (c.code == 1 ? 0x80 : 0);
            ItemBarAppendListCell(r->header, c.width, id, c.code == 1 ? 149 : c.align, c.flags);
        }
        ListApplyColumnSets(r);
        ApplyWidths(r);
    }
    r->horizontalOrigin = r->verticalOrigin = 0;
    // Read only after ApplyWidths has laid the header out; before that the frame would not yet
    // match the widths.
    r->contentWidth = r->header ? int32_t(ItemBarGetFrame(r->header).w) : 0;
    r->rowCount = r->recordCount;
}

// Draws a square on each row that has a bridge number and a line to the next numbered row if the
// number is the same. With 1, 0, 1, 2, 2 the squares stand on rows 1, 3, 4 and 5 and the lines run
// from 1 to 3 and from 4 to 5. The loop runs over the whole table, so a line that starts above the
// visible rows is still drawn.
void KleDrawBridges(ListWindowRecord* r, int32_t item, int kind) {
    GfxContext* ctx = CurrentContext;
    if (ctx == nullptr) return;
    float x = ListColumnX(r, item) + ItemBarGetItemWidth(r->header, item) / 2;
    GfxSaveGState(ctx);
    GfxSetGrayStrokeColor(ctx, 0, 1);
    GfxSetGrayFillColor(ctx, 0, 1);
    GfxSetLineWidth(ctx, 2);
    uint32_t n = KleCount();
    for (uint32_t i = 1; i <= n; ++i) {
        int16_t b = KleGetBridge(i, kind);
        if (b == 0) continue;
        float y = ListRowY(r, int32_t(i)) + float(r->rowHeight) / 2;
        GfxFillRect(ctx, {x - 3, y - 3, 6, 6});
        for (uint32_t k = i + 1; k <= n; ++k) {
            int16_t next = KleGetBridge(k, kind);
            // Rows without a number do not end a bridge; the line passes over them.
            if (next == 0) continue;
            if (next == b) {
                GfxBeginPath(ctx);
                GfxMoveToPoint(ctx, x, y);
                GfxAddLineToPoint(ctx, x, ListRowY(r, int32_t(k)) + float(r->rowHeight) / 2);
                GfxStrokePath(ctx);
            }
            // Only the nearest numbered row below counts. Whether it belonged to this bridge or to
            // another one, the search stops there.
            break;
        }
    }
    GfxRestoreGState(ctx);
}

// Starts at the first visible row and stops at the first one whose top lies below the table frame.
// Separators are skipped, which leaves their rows blank, and the bridges are drawn after the cells
// so that they lie on top.
void DrawRows(ListWindowRecord* r, const FloatRect& region) {
    float height = ListTableFrame(r).h;
    for (int32_t row = ListFirstVisibleRow(r); row <= r->rowCount; ++row) {
        if (ListRowY(r, row) > height) break;
        if (KleGetSym(uint32_t(row)) == 0) continue;
        ListForEachVisibleCell(r, row, region, [&](int32_t item, uint32_t code, FloatRect cell) {
            if (code == 1) {
                if ((KleGetFlags(uint32_t(row)) & kKleLocked) && CurrentContext)
                    DrawPadlockLocked(CurrentContext, FloatRect{cell.x + (cell.w - 14) / 2, cell.y + 3, 14, 14});
                return;
            }
            ShortString text;
            KleCellText(text, uint32_t(row), code);
            // The low four bits of the item's value hold the alignment; EditCell reads them the
            // same way so that the text keeps its place when editing begins.
            ListDrawCellText(r, cell.x, cell.y, cell.w, cell.h, text, ItemBarGetItemValue(r->header, item) & 15);
        });
    }
    for (int32_t i = 1; i <= ItemBarCount(r->header); ++i) {
        // Bridges belong to no single row, so they are drawn per column here, and only for a
        // bridge column that is shown.
        uint32_t code = ListColumnCode(r->header, i);
        if ((code == 4 || code == 5) && ItemBarTestItemFlags(r->header, i, kItemVisible))
            KleDrawBridges(r, i, int(code));
    }
}

void EditCell(ListWindowRecord* r) {
    // The selection goes even if no edit field opens, as on a separator or in a column that is not
    // editable.
    ListClearSelection(r);
    if (KleGetSym(uint32_t(r->currentRow)) == 0) return;
    if (!ItemBarTestItemFlags(r->header, r->currentColumn, kColumnEditable)) return;
    ShortString text;
    KleCellText(text, uint32_t(r->currentRow), ListColumnCode(r->header, r->currentColumn));
    ListEditOpen(r, ShortStringToStd(text), ItemBarGetItemValue(r->header, r->currentColumn) & 15, 0);
}

// In the three connection columns a comma becomes a period, and blanks and control characters give
// 0. Other columns take each character as typed.
uint32_t CellKey(ListWindowRecord* r, uint32_t ch, int32_t& maxLength) {
    maxLength = 250;
    uint32_t code = ListColumnCode(r->header, r->currentColumn);
    if (code >= 6 && code <= 8) {
        if (ch == ',') return '.';
        if (ch <= 32) return 0;
    }
    return ch;
}

// Turns the typed text into a connection word and stores it. Nothing is stored unless the text
// could be read: a status other than 0 is reported, returned, and leaves the record as it was.
int32_t CommitCell(ListWindowRecord* r, const ShortString& text) {
    uint32_t record = uint32_t(r->currentRow);
    uint32_t code = ListColumnCode(r->header, r->currentColumn);
    if (code < 6 || code > 8 || KleGetSym(record) == 0) return 0;
    uint32_t above = 0;
    // Looks upward for the nearest filled cell of the same column and hands its word to the text
    // conversion. If rows 2 and 3 are empty, an entry in row 4 gets the word of row 1; for record
    // 1 the loop does not run and the word stays 0.
    for (uint32_t k = record - 1; k >= 1 && above == 0; --k)
        above = KleGetConnection(k, int(code));
    uint32_t word = 0;
    ShortString argument;
    int32_t status = ConnectionFromText(text, SymRefGetPage(KleGetSym(record)), above, word, argument);
    if (status != 0) {
        AlertMessageBeep(status, nullptr, &argument);
        return status;
    }
    KleSetConnection(record, int(code), word);
    ListMarkModified();
    return 0;
}

// The order of the tests matters: a selected cell gives 9 whatever its column, and the lock column
// gives 0 before edge or edit area are looked at. The last two tests match the actions, since only
// column 7 reacts to a click on its edge and the option key removes a bridge in columns 4 and 5.
int32_t CursorAt(ListWindowRecord* r, FloatPoint point) {
    FloatRect rect;
    int32_t row = 0, column = 0;
    int32_t part = ListHitCell(r, point, rect, row, column);
    if (part == kListHitNone) return 0;
    if (ListCellSelected(r, row, column)) return 9;
    uint32_t code = ListColumnCode(r->header, column);
    if (code == 1) return 0;
    if (part == kListHitEdit) return 4;
    if (part == kListHitRow) return 9;
    if (part == kListHitEdge && code == 7) return 138;
    if ((code == 4 || code == 5) && (WinGetModifiers() & WinModOption)) return 137;
    return 0;
}

// Bridge columns hand the click on to KleClickBridge. In the lock column a plain click flips one
// lock, while a dragged frame only sets locks.
void ClickCell(ListWindowRecord* r, FloatPoint point) {
    uint32_t code = ListColumnCode(r->header, r->currentColumn);
    if (code == 4 || code == 5) {
        KleClickBridge(r, r->currentRow, int(code), (ListCurrentModifiers() & WinModOption) != 0);
        return;
    }
    if (code != 1) return;
    bool dragged = false;
    FloatRect band = ListTrackMarquee(r, point, dragged);
    if (dragged) {
        // Rows that are locked already are passed over, because the toggle would unlock them;
        // separators are passed over too.
        for (int32_t row = ListRowAtY(r, band.y); row <= ListRowAtY(r, band.y + band.h); ++row)
            if (KleGetSym(uint32_t(row)) && !(KleGetFlags(uint32_t(row)) & kKleLocked))
                KleToggleFlags(uint32_t(row), kKleLocked);
    } else {
        KleToggleFlags(uint32_t(r->currentRow), kKleLocked);
    }
    ListRedrawMarkColumn(r);
    ListMarkModified();
}

// Swaps the external and the internal connection of the row. Both words are read before either is
// written, and the current column moves on by one, from the external to the internal column that
// follows it in the header.
void ClickColumnEdge(ListWindowRecord* r) {
    if (ListColumnCode(r->header, r->currentColumn) != 7) return;
    uint32_t record = uint32_t(r->currentRow);
    uint32_t ext = KleGetConnection(record, 7), in = KleGetConnection(record, 8);
    KleSetConnection(record, 7, in);
    KleSetConnection(record, 8, ext);
    r->currentColumn += 1;
    ListRedrawTable(r->head.window);
    ListMarkModified();
}

// Measures the texts of the whole table, not just of the visible rows. They come from KleCellText,
// so a separator counts as an empty cell.
int32_t FitColumn(ListWindowRecord* r, uint32_t code) {
    return ListWidestCell(r, KleCount(), code <= 2 ? 32 : 64, [code](ShortString& text, uint32_t i) {
        KleCellText(text, i, code);
        return true;
    });
}

void ClickHeader(ListWindowRecord* r, FloatPoint point, int32_t item) {
    // Tracking that ends with 0 leaves the table as it is.
    if (ItemBarTrack(r->header, point, item) == 0) return;
    uint32_t code = ListColumnCode(r->header, item);
    if (code == 1) {
        // The test before the toggle makes this a pure unlock; without it the unlocked records
        // would become locked.
        for (uint32_t i = 1; i <= KleCount(); ++i)
            if (KleGetFlags(i) & kKleLocked) KleToggleFlags(i, kKleLocked);
        r->markedCount = 0;
        ListRedrawMarkColumn(r);
        ListMarkModified();
        return;
    }
    // Shift sorts the path column by designation instead of position. For the other columns the
    // key makes no difference.
    KleSortByColumn(code, (ListCurrentModifiers() & WinModShift) != 0);
    Changed(r);
}

void ToolbarCommand(ListWindowRecord* r, int32_t command) {
    if (command != 562) return;
    // With the option key the connections are only cleared, not traced anew.
    int32_t status = KleCreatePlanFromWiring((ListCurrentModifiers() & WinModOption) != 0);
    if (status != 0) AlertMessageBeep(status);
    // Runs after a failure too, since a page that could not be loaded does not undo what was
    // traced on the others.
    Changed(r);
}

// The separator takes a place in the menu, so the two commands are 1 and 3. The second one
// rebuilds the table and asks first.
void ToolbarPopup(ListWindowRecord* r, int32_t item) {
    Menu* menu = MenuCreate("KleAction");
    if (menu == nullptr) return;
    ShortString text;
    GetMenuText(text, 354, 1);
    MenuItem* group = MenuAppendItem(menu, ShortStringToStd(text));
    if (r->flags & kKleGrouped) MenuItemSetState(group, 1);
    MenuAppendSeparator(menu);
    GetMenuText(text, 354, 3);
    MenuAppendItem(menu, ShortStringToStd(text));
    FloatPoint where{};
    ItemBarGetPopupPoint(r->toolBar, item, where);
    if (MenuPopUp(menu, r->contentView, GfxPoint{where.x, where.y})) {
        int chosen = MenuGetChosenIndex(menu);
        if (chosen == 1) KleToggleGrouping(r);
        if (chosen == 3 && AlertConfirm(9182)) {
            // The old table goes before the new one is made. Each reference of the terminal kind
            // 0x300 then gets a record, and the number KleAdd returns is stored as its link, by
            // which the wiring trace later finds the record.
            KleDispose();
            KleCreate();
            for (uint32_t ref = 1; ref <= SymRefCount(); ++ref)
                if ((SymRefGetKind(ref) & 0x700) == 0x300) SymRefSetLink(ref, KleAdd(ref));
            Changed(r);
        }
    }
    MenuRelease(menu);
}

void Deselect(ListWindowRecord* r) {
    ListClearSelection(r);
}

void Refresh(ListWindowRecord* r) {
    // More records than at the last count means that some were added outside the column's sort
    // order, so the header no longer marks a sorted column. The comparison has to come before
    // SetCounts overwrites the old number.
    if (int32_t(KleCount()) > r->recordCount && r->header) ItemBarClearActive(r->header);
    SetCounts(r);
    ListSetRowCount(r, r->recordCount);
    ListRedrawTable(r->head.window);
}

} // namespace

// The initializers have to stay in the order in which ListKindHooks declares its members, as C++20
// demands. Window and output both take their texts from KleCellText, so they show the same.
const ListKindHooks kTerminalPlanHooks = {
    .init = Init,
    .bind = Bind,
    .drawRows = DrawRows,
    .commitCell = CommitCell,
    .cellKey = CellKey,
    .editCell = EditCell,
    .cursorAt = CursorAt,
    .unmarkAll = Deselect,
    .clickCell = ClickCell,
    .clickColumnEdge = ClickColumnEdge,
    .fitColumn = FitColumn,
    .clickHeader = ClickHeader,
    .toolbarCommand = ToolbarCommand,
    .toolbarPopup = ToolbarPopup,
    .rowDragEnd = KleMoveRows,
    .refresh = Refresh,
    .outputDrawCell =
        [](ListWindowRecord* r, const FloatRect& rect, int32_t item, int32_t record) {
            ShortString text;
            KleCellText(text, uint32_t(record), ListColumnCode(r->header, item));
            ListOutputDrawText(r, rect, item, text);
        },
    .outputCellText = [](ListWindowRecord*, ShortString& out, int32_t record,
                         int32_t id) { KleCellText(out, uint32_t(record), uint32_t(id) & 31); },
};

// The length is set to 0 first, so a separator, an unknown code and the lock and bridge columns,
// which are drawn and not written, give an empty text.
int32_t KleCellText(ShortString& out, uint32_t record, uint32_t code) {
    out.length = 0;
    uint32_t sym = KleGetSym(record);
    if (sym == 0) return 0;
    switch (code) {
    case 2:
        SymRefGetLageText(out, sym, Flags());
        break;
    case 3:
    case 6:
    case 7:
    case 8:
        KleGetConnectionText(out, record, int(code), Flags());
        break;
    case 9:
    case 10:
    case 11:
    case 12:
        SymRefGetText(out, sym, int(code - 8));
        // Codes 9 to 12 stand for texts 1 to 4, so code 10 reads text 2. Control characters become
        // blanks to keep the cell on one line.
        PStringControlToBlank(out);
        break;
    case 30:
        SymRefGetText(out, sym, 0);
        PStringControlToBlank(out);
        break;
    case 31:
        // The same text as code 12, but with its control characters kept.
        SymRefGetText(out, sym, 4);
        break;
    default:
        break;
    }
    return out.length;
}

void KleSortByColumn(uint32_t code, bool byDesignation) {
    uint32_t n = KleCount();
    // All records are copied out before the first one is written back, because KlePut overwrites
    // places whose records are still needed.
    std::vector<KleRecord> records(n);
    std::vector<KleSortKey> keys(n);
    std::vector<uint32_t> order(n);
    for (uint32_t i = 1; i <= n; ++i) {
        KleGetRecord(i, records[i - 1]);
        keys[i - 1] = MakeSortKey(records[i - 1], code, byDesignation);
        order[i - 1] = i - 1;
    }
    // A stable sort: records that compare equal keep their order, as the plan's groups rely on. Each record's texts
    // are taken once above, not at every comparison; the places are sorted, the keys stay where they are.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return CompareKeys(keys[a], keys[b], code, byDesignation) < 0; });
    // An order of 2, 0, 1 puts the old third record first, then the old first and the old second.
    for (uint32_t i = 1; i <= n; ++i)
        KlePut(i, records[order[i - 1]]);
    // Needed here as well as in Changed, as callers may sort without a window.
    KleRelink();
}

// Turning grouping on inserts an empty record wherever the device changes between neighbours; it
// does not sort. Devices A, A, B, B, C become A, A, empty, B, B, empty, C. If the records are not
// sorted by that column, one device can form several groups.
void KleToggleGrouping(ListWindowRecord* r) {
    r->flags ^= kKleGrouped;
    int column = r->mode == 6 ? 6 : 3;
    if (r->flags & kKleGrouped) {
        uint32_t previous = 0;
        bool first = true;
        for (uint32_t i = 1; i <= KleCount(); ++i) {
            if (KleGetSym(i) == 0) continue;
            uint32_t tag = KleGetConnectionKen(i, column);
            if (!first && tag != previous) {
                KleInsert(i, KleRecord{});
                // The record just looked at has moved down by one, so the index follows it;
                // otherwise it would be read a second time.
                ++i;
            }
            previous = tag;
            first = false;
        }
    } else {
        // From the end upward, so that a deletion does not shift records that are still to be
        // checked.
        for (uint32_t i = KleCount(); i >= 1; --i)
            if (KleGetSym(i) == 0) KleDelete(i);
    }
    Changed(r);
}

// What a click does depends on the nearest numbers above and below, the row itself included.
// Between two equal numbers the row is inside a bridge and joins or leaves it; elsewhere a new
// bridge is pulled out with the mouse. With remove, the bridge is cleared if the row is not below
// its last row: with 0, 1, 0, 1, 0 row 3 clears bridge 1 and row 5 does nothing.
void KleClickBridge(ListWindowRecord* r, int32_t row, int kind, bool remove) {
    uint32_t n = KleCount();
    if (row < 1 || uint32_t(row) > n) return;
    auto numberAtOrAbove = [&](int32_t k) -> std::pair<int16_t, int32_t> {
        for (; k >= 1; --k)
            if (int16_t b = KleGetBridge(uint32_t(k), kind)) return {b, k};
        return {0, 0};
    };
    auto numberAtOrBelow = [&](int32_t k) -> std::pair<int16_t, int32_t> {
        for (; uint32_t(k) <= n; ++k)
            if (int16_t b = KleGetBridge(uint32_t(k), kind)) return {b, k};
        return {0, 0};
    };
    auto [above, aboveRow] = numberAtOrAbove(row);
    auto [below, belowRow] = numberAtOrBelow(row);
    // A row with a number of its own finds itself in both directions, so it counts as inside even
    // at the end of its bridge.
    bool inside = above != 0 && above == below;
    if (remove) {
        if (above != 0) {
            uint32_t last = KleFindLastBridge(kind, above);
            if (uint32_t(row) <= last) KleClearBridge(above, kind);
        }
    } else if (!inside) {
        int16_t number = KleNextBridge(kind);
        KleSetBridge(uint32_t(row), kind, number);
        // Tracking starts just inside the clicked row, so a release without movement ends on that
        // row.
        GfxPoint where{0, ListRowY(r, row) + 1};
        int32_t last = row;
        for (;;) {
            int result = r->tableView ? ViewTrackMouse(r->tableView, where, 0.05) : WinTrackMouseUp;
            // Pulling beyond the table holds the other end at row 1 or row n.
            int32_t at = std::clamp(ListRowAtY(r, float(where.y)), 1, int32_t(n));
            if (at != last) {
                // The provisional end moves with the mouse: its former row is emptied, except for
                // the start row, which keeps the number.
                if (last != row) KleSetBridge(uint32_t(last), kind, 0);
                KleSetBridge(uint32_t(at), kind, number);
                last = at;
            }
            // Tested after the update, so that the row of the release still counts.
            if (result == WinTrackMouseUp) break;
        }
        // A bridge needs two rows. Released on its start row, it is taken back.
        if (last == row) KleSetBridge(uint32_t(row), kind, 0);
    } else if (KleGetBridge(uint32_t(row), kind) == 0) {
        KleSetBridge(uint32_t(row), kind, above);
    } else if (aboveRow == row && belowRow == row) {
        uint32_t first = KleFindFirstBridge(kind, above), lastRow = KleFindLastBridge(kind, above);
        // Only an inner row can leave; the first and the last row hold the bridge's ends.
        if (uint32_t(row) != first && uint32_t(row) != lastRow) KleSetBridge(uint32_t(row), kind, 0);
    }
    KleRenumberBridges(kind);
    ListRedrawTable(r->head.window);
    ListMarkModified();
}

void KleMoveRows(ListWindowRecord* r, int32_t target) {
    int32_t first = r->selection[0], last = r->selection[2];
    int32_t n = int32_t(KleCount());
    // The target may be n + 1, which means behind the last row.
    if (first < 1 || last < first || last > n || target < 1 || target > n + 1) return;
    // A target within the block or right behind it would change nothing.
    if (target >= first && target <= last + 1) return;
    int32_t count = last - first + 1;
    std::vector<KleRecord> records(static_cast<size_t>(n));
    for (int32_t i = 1; i <= n; ++i)
        KleGetRecord(uint32_t(i), records[size_t(i - 1)]);
    std::vector<KleRecord> block(records.begin() + (first - 1), records.begin() + last);
    records.erase(records.begin() + (first - 1), records.begin() + last);
    // Taking out the block moves the rows below it up, so a target below shrinks by the block's
    // length. With six rows, moving rows 2 and 3 in front of row 6 gives at = 4 and the order 1,
    // 4, 5, 2, 3, 6.
    int32_t at = target > last ? target - count : target;
    records.insert(records.begin() + (at - 1), block.begin(), block.end());
    for (int32_t i = 1; i <= n; ++i)
        KlePut(uint32_t(i), records[size_t(i - 1)]);
    // The selection follows the block to its new rows.
    r->selection[0] = at;
    r->selection[2] = at + count - 1;
    Changed(r);
}

// May be called with a window of another kind, which is left alone.
void KleRefreshWindow(Win* window) {
    if (ListWindowRecord* r = ListRecordOf(window); r && WindowRecordKind(&r->head) == kWindowTerminalPlan) Refresh(r);
}

// Sets the widths for the present state of bit 0x4000. The content width is taken from the header
// afterwards and would otherwise keep the old sum.
void KleFitColumns(Win* window) {
    ListWindowRecord* r = ListRecordOf(window);
    if (r == nullptr || WindowRecordKind(&r->head) != kWindowTerminalPlan || r->header == nullptr) return;
    ApplyWidths(r);
    ListSetContentWidth(r, int32_t(ItemBarGetFrame(r->header).w));
}
