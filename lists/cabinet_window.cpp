// Cabinet window: the list-window hooks of one cabinet list, its rail preview, the gaps inserted and deleted
// through keys and the row pop-up, marks, row moves, the choice of list and the recalculation.
#include "lists/cabinet_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/current_context.h"
#include "core/data_buffer.h"
#include "core/graphic_window.h"
#include "core/names.h"
#include "core/number_text.h"
#include "core/overlay_menu_items.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/symbol_refs.h"
#include "core/window_layer.h"
#include "lists/cabinet_preview.h"
#include "lists/list_cells.h"
#include "lists/list_window.h"
#include "platform/gfx.h"
#include "platform/menu.h"
#include "platform/text.h"
#include "platform/win.h"
#include "render/cabinet_lists.h"
#include "render/rail_editing.h"
#include "render/text_lines.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/item_bar.h"

namespace {

// Supplies the list-window engine with the hooks for one cabinet list, shown as table rows and as
// a rail preview below one another's control of the same entries. The record's mode is the number
// of the shown list, and entries are read and written in the project's list store, without a copy
// in the window. CabData adds the preview's own selection, which is separate from the table's, and
// the rail type. Edits of the list end in ChangedList, which recounts, redraws and marks the
// project modified; check marks stop at Changed and a redraw of the schematic rails.
constexpr uint32_t kVisibleEnabled = kItemVisible | kItemEnabled;
constexpr float kModule = 18;

// What the cabinet keeps beside the engine's record.
struct CabData {
    // First selected entry, 0 for none; one more than the entry count is the place behind the last
    // entry.
    int32_t selFirst = 0;
    // Counted from selFirst and negative while a selection is extended to the left. At 0, selFirst
    // is an insertion point in front of that entry.
    int32_t selCount = 0;
    // Either 35 or 32. It affects the preview alone and lasts as long as the window.
    int32_t railType = 35;
};

struct Column {
    uint32_t code;
    float width;
    uint32_t flags;
};
// Code 0 is the check mark column and 2 the designation; from 3 on, the article field is the code
// less 3. Code 19 therefore shows field 16, the one EntryWidth reads.
constexpr Column kColumns[] = {
    {0, 22, 0x4100},  {2, 80, 0x4600},  {4, 160, 0x4600}, {3, 120, 0x4200}, {18, 56, 0x5200},  {23, 48, 0x4200},
    {19, 48, 0x4200}, {20, 48, 0x4200}, {21, 48, 0x4200}, {22, 56, 0x4200}, {10, 200, 0x4200},
};

CabData* Data(ListWindowRecord* r) {
    return static_cast<CabData*>(r->kindData);
}

// The mode counts from 1. An offset of 0 stands for no such list, which the functions here treat
// like a list without entries.
uint32_t ListOffset(const ListWindowRecord* r) {
    if (r->mode < 1 || uint32_t(r->mode) > CabGetListCount()) return 0;
    return CabGetListOffset(uint32_t(r->mode));
}

int32_t EntryCount(const ListWindowRecord* r) {
    uint32_t offset = ListOffset(r);
    return offset ? int32_t(CabGetWord(offset)) : 0;
}

uint32_t EntryOf(const ListWindowRecord* r, int32_t n) {
    uint32_t offset = ListOffset(r);
    // An index out of range gives 0, which is also the word of a plain space. A caller that has to
    // tell them apart must check the range itself, as CabRowAction does.
    if (offset == 0 || n < 1 || n > EntryCount(r)) return 0;
    // The whole word: the reference and the marks and kind bits above it.
    const uint32_t* p = CabGetEntryPtr(offset, n);
    return p ? LoadU32(p) : 0;
}

uint32_t SymbolOf(uint32_t entry) {
    return entry & 0x00FFFFFF;
}

// True for spaces and rail breaks, checked or not, because their low 24 bits hold no symbol
// reference.
bool IsGap(uint32_t entry) {
    return SymbolOf(entry) == 0;
}

double LeadingNumber(const ShortString& text) {
    return TextLeadingNumber(ShortStringView(text));
}

// The width an entry takes in the preview: its article's width, a module for a space, two for a rail break.
float EntryWidth(uint32_t entry) {
    if (entry & kCabMarked) return 0;
    if (entry == kCabRailBreak) return 2 * kModule;
    if (entry == 0) return kModule;
    // The width is kept as text in the article, so its leading number is taken.
    ShortString w;
    TypGetField(w, SymRefGetTyp(SymbolOf(entry)), 16);
    return float(LeadingNumber(w));
}

int32_t CountSymbols(const ListWindowRecord* r) {
    int32_t n = 0;
    for (int32_t i = 1; i <= EntryCount(r); ++i)
        if (!IsGap(EntryOf(r, i))) ++n;
    return n;
}

int32_t CountMarked(const ListWindowRecord* r) {
    int32_t n = 0;
    for (int32_t i = 1; i <= EntryCount(r); ++i)
        if (EntryOf(r, i) & kCabMarked) ++n;
    return n;
}

// The schematic windows show the same entries on their rails and have to follow a change made
// here.
void RedrawRails() {
    for (Win* w : WinList())
        if (GetWindowKind(w) == kWindowSchematic) RailInvalidateElements(w);
}

// Brings counts and drawing in line with the stored list without marking anything modified, so it
// also serves changes made elsewhere. The stored recordCount is what Refresh and CabRefreshWindow
// later compare with.
void Changed(ListWindowRecord* r) {
    r->recordCount = EntryCount(r);
    r->statusCount = CountSymbols(r);
    r->markedCount = CountMarked(r);
    ListSetRowCount(r, r->recordCount);
    ListRedrawTable(r->head.window);
    ListRedrawPanel(r);
    ListWindowInvalidateStatus(r);
}

// For changes to the list itself, as against its check marks.
void ChangedList(ListWindowRecord* r) {
    Changed(r);
    RedrawRails();
    ListMarkModified();
}

// Writes the whole word, so a caller that wants to change a mark must pass the other bits along.
// Nothing is redrawn here; the callers do that once after their loop.
void SetEntry(ListWindowRecord* r, int32_t n, uint32_t entry) {
    uint32_t offset = ListOffset(r);
    if (uint32_t* p = offset && n >= 1 ? CabGetEntryPtr(offset, n) : nullptr) StoreU32(p, entry);
}

// ---- Hooks ----

void Init(ListWindowRecord* r) {
    r->flags = 0x206543;
    r->panelOrigin = 0;
    r->panelWidth = 32000;
    r->panelHeight = 216;
    // Must be set before the counts below, which find their list through the mode.
    r->mode = 1;
    r->kindData = new CabData{};
    r->recordCount = EntryCount(r);
    r->statusCount = CountSymbols(r);
}

void Bind(ListWindowRecord* r) {
    Data(r)->railType = 35;
    r->toolBar = ItemBarCreate(r->head.window, 0, 0, 512, 54, 4);
    if (r->toolBar) {
        float x = ItemBarAppendIconButton(r->toolBar, 8, 4, 544, 0, kVisibleEnabled);
        x = ItemBarAppendIconButton(r->toolBar, x, 4, 545, 0, kVisibleEnabled);
        x = ItemBarAppendCustomCell(r->toolBar, x + 16, 14, 160, 526, 0, kItemVisible);
        ItemBarAppendIconButton(r->toolBar, x + 16, 4, 525, 0, kVisibleEnabled | kItemPopup);
    }
    r->header = ItemBarCreate(r->head.window, 0, 0, 512, 17, int32_t(std::size(kColumns)));
    if (r->header) {
        for (const Column& c : kColumns) {
            // The column code sits in the low five bits: code 18 becomes 0x912, and masking with
            // 31 gives 18 back. The check mark column gets 0x80 in addition, making 0x980.
            int32_t id = int32_t(0x900 | c.code) | (c.code == 0 ? 0x80 : 0);
            ItemBarAppendListCell(r->header, c.width, id, c.code == 0 ? 147 : 0, c.flags);
        }
        ListApplyColumnSets(r);
        ItemBarLayout(r->header);
    }
    r->horizontalOrigin = r->verticalOrigin = 0;
    // Read after the header's layout, since the frame's width depends on it.
    r->contentWidth = r->header ? int32_t(ItemBarGetFrame(r->header).w) : 0;
    r->rowCount = r->recordCount;
}

void Dispose(ListWindowRecord* r) {
    delete Data(r);
    r->kindData = nullptr;
}

void DrawWarning(ListWindowRecord* r, const FloatRect& cell, int32_t n, uint32_t rgb) {
    ShortString text;
    GetListText(text, 9, 5, n);
    // Splits the colour into parts from 0 to 1: 0x3995EA gives 57, 149 and 234, each divided by
    // 255.
    TextColor color{double((rgb >> 16) & 255) / 255, double((rgb >> 8) & 255) / 255, double(rgb & 255) / 255, 1};
    ListSetCellTextColor(&color);
    ListDrawCellText(r, cell.x, cell.y, cell.w, cell.h, text, 0);
    // The colour applies to cell drawing in general, so it is reset or the following cells would
    // take it on.
    ListSetCellTextColor(nullptr);
}

void DrawRows(ListWindowRecord* r, const FloatRect& region) {
    float height = ListTableFrame(r).h;
    for (int32_t row = ListFirstVisibleRow(r); row <= r->rowCount; ++row) {
        if (ListRowY(r, row) > height) break;
        uint32_t entry = EntryOf(r, row);
        uint32_t ref = SymbolOf(entry);
        // Once the type column of a row turns out empty, the cells after it are left blank, since
        // they would come from the same article. Cells drawn before it stay.
        bool typeMissing = false;
        ListForEachVisibleCell(r, row, region, [&](int32_t, uint32_t code, FloatRect cell) {
            if (code == 0) {
                // The 14-unit check is centred: in a cell 22 wide it starts 4 units in.
                if (entry & kCabMarked) ListDrawCheck(FloatRect{cell.x + (cell.w - 14) / 2, cell.y + 3, 14, 14});
                return;
            }
            // A gap has no article to read, so its row carries just a note in the column with code
            // 4.
            if (ref == 0) {
                if (code == 4) DrawWarning(r, cell, (entry & kCabRailBreak) ? int32_t(kCabRailBreak) : 0, 0x3995EA);
                return;
            }
            if (typeMissing) return;
            ShortString text;
            CabCellText(text, ref, code);
            if (code == 3 && text.length == 0) {
                DrawWarning(r, cell, 1, 0xFF0000);
                typeMissing = true;
                return;
            }
            // These two columns warn when they are empty; other empty fields stay blank.
            if ((code == 19 || code == 20) && text.length == 0) {
                DrawWarning(r, cell, 2, 0xFF0000);
                return;
            }
            ListDrawCellText(r, cell.x, cell.y, cell.w, cell.h, text, 0);
        });
    }
}

void DrawFooter(ListWindowRecord* r) {
    FloatRect f = ListFooterRect(r);
    for (int32_t i = 1; i <= ItemBarCount(r->header); ++i) {
        if (!ItemBarTestItemFlags(r->header, i, kItemVisible)) continue;
        ShortString label, value;
        // Columns without a total are passed over. Label and value stand below each other, 16
        // units apart, in the column's own width.
        if (!CabFooterTotal(r, ListColumnCode(r->header, i), label, value)) continue;
        float x = ListColumnX(r, i), w = ItemBarGetItemWidth(r->header, i);
        ListDrawCellText(r, x, f.y + 2, w, 18, label, 1);
        ListDrawCellText(r, x, f.y + 18, w, 18, value, 1);
    }
}

CabPreviewGeometry Geometry(ListWindowRecord* r) {
    return CabPreviewGeometryOf(ListPanelRect(r), r->panelOrigin);
}

void DrawPanel(ListWindowRecord* r, GfxContext* ctx) {
    CabData* d = Data(r);
    CabDrawPreview(ctx, Geometry(r), r->mode, d->railType, d->selFirst, d->selCount, kPreviewAll);
}

int32_t IndexBetween(ListWindowRecord* r, FloatPoint p) {
    return CabRailIndexAt(Geometry(r), r->mode, p, true);
}

// Drags the selected entries to the place between entries where the mouse is released. A layer over the panel
// shows the selection following the mouse and the insertion mark where the entries would go; beside the panel
// the preview scrolls towards the mouse.
void DragSelection(ListWindowRecord* r, FloatPoint point) {
    CabData* d = Data(r);
    CabPreviewGeometry g = Geometry(r);
    WinOverlay* layer = OverlayCreateClear(r->head.window, g.area.x, g.area.y, g.area.w, g.area.h);
    GfxPoint where{point.x, point.y};
    int32_t target = 0;
    for (int result = 0; result != WinTrackMouseUp;) {
        result = r->contentView ? ViewTrackMouse(r->contentView, where, 0.5) : WinTrackMouseUp;
        FloatPoint p{float(where.x), float(where.y)};
        if (result != WinTrackMouseUp && (p.x < g.area.x || p.x >= g.area.x + g.area.w)) {
            int32_t before = r->panelOrigin;
            ListScrollPanel(r, p.x < g.area.x ? 32 : -32, true);
            // The grab point moves with the content by the distance really scrolled, which may be
            // less than asked for at the ends. If the origin drops from 100 to 68, both x0 and the
            // grab point go 32 to the right, and the dragged selection stays under the mouse.
            point.x += float(before - r->panelOrigin);
            g = Geometry(r);
        }
        target = IndexBetween(r, p);
        // Dropping inside the selection or directly behind it changes nothing, so no insertion
        // mark is shown. With entries 3 and 4 selected, the targets 3, 4 and 5 are such places.
        bool outside = target >= 1 && (target < d->selFirst || target > d->selFirst + d->selCount);
        if (layer) {
            OverlayClearRect(layer, {0, 0, g.area.w, g.area.h});
            if (GfxContext* ctx = OverlayBeginDraw(layer)) {
                // The layer has its origin at the panel's corner while the preview draws in window
                // coordinates.
                GfxTranslateCTM(ctx, -g.area.x, -g.area.y);
                CabPreviewGeometry moved = g;
                moved.x0 += p.x - point.x;
                CabDrawPreview(ctx, moved, r->mode, d->railType, d->selFirst, d->selCount, kPreviewDragged);
                if (outside) CabDrawPreview(ctx, g, r->mode, d->railType, target, 0, kPreviewDragged);
                OverlayEndDraw(layer, ctx);
            }
        }
        ListTrackingStep(r);
    }
    if (layer) OverlayClose(layer);
    // A release away from the rail gives target 0 and leaves the list as it was.
    if (target < 1 || (target >= d->selFirst && target <= d->selFirst + d->selCount)) return;
    // The move returns where the entries now start, and the selection goes along with them.
    d->selFirst = CabMoveEntries(ListOffset(r), d->selFirst, d->selCount, target);
    ChangedList(r);
}

bool ClickPanel(ListWindowRecord* r, FloatPoint point, int) {
    CabData* d = Data(r);
    CabPreviewGeometry g = Geometry(r);
    // Pressing on a selected entry near the rail starts a drag instead of a new selection. The
    // test relies on a positive count, which the end of this function establishes after a
    // selection by mouse.
    if (int32_t inside = CabRailIndexAt(g, r->mode, point, false); d->selCount > 0 && std::fabs(point.y - g.y0) <= 50 &&
                                                                   inside >= d->selFirst &&
                                                                   inside < d->selFirst + d->selCount) {
        DragSelection(r, point);
        return true;
    }
    int32_t i = IndexBetween(r, point);
    // A click too far from the rail keeps the present selection.
    if (i == 0) return true;
    // With Shift the old start remains the fixed end and the click moves the other one.
    int32_t anchor = (ListCurrentModifiers() & WinModShift) && (d->selFirst >= 1) ? d->selFirst : i;
    GfxPoint where{point.x, point.y};
    int32_t last = i;
    d->selFirst = anchor;
    d->selCount = i - anchor;
    for (;;) {
        int result = r->contentView ? ViewTrackMouse(r->contentView, where, 0.05) : WinTrackMouseUp;
        int32_t at = IndexBetween(r, FloatPoint{float(where.x), float(where.y)});
        // Positions off the rail are ignored while tracking, so the last valid one stands.
        if (at >= 1 && at != last) {
            d->selFirst = anchor;
            d->selCount = at - anchor;
            last = at;
            ListRedrawPanel(r);
        }
        // Tested after the position was taken, so the place of release still counts.
        if (result == WinTrackMouseUp) break;
    }
    // Turns a selection made leftwards around: from 5 back to 2 gives first 5 and count -3, which
    // becomes first 2 and count 3, the entries 2 to 4.
    if (d->selCount < 0) {
        d->selFirst += d->selCount;
        d->selCount = -d->selCount;
    }
    ListRedrawPanel(r);
    return true;
}

// Before a click: anywhere but in the rail panel the panel's selection goes; a click on a cell leaves the table's
// selection to the cell, any other clears it too.
void PrepareClick(ListWindowRecord* r, int32_t area) {
    CabData* d = Data(r);
    if (area != kListAreaPanel && (d->selFirst != 0 || d->selCount != 0)) CabSetSelection(r, 0, 0);
    if (area != kListAreaCell) ListClearSelection(r);
}

int32_t KindKey(ListWindowRecord* r, uint32_t ch) {
    // Backspace, Return, Space and the left and right arrows. They are reported as handled even
    // when CabPreviewKey finds nothing to do.
    if (ch != 8 && ch != 13 && ch != 32 && ch != 28 && ch != 29) return 0;
    CabPreviewKey(r, ch, (ListCurrentModifiers() & WinModShift) != 0);
    return 1;
}

void ClickCell(ListWindowRecord* r, FloatPoint point) {
    if (ListColumnCode(r->header, r->currentColumn) != 0) return;
    bool dragged = false;
    FloatRect band = ListTrackMarquee(r, point, dragged);
    // A plain click covers the current row, a dragged frame the rows from its top to its bottom
    // edge.
    int32_t first = dragged ? ListRowAtY(r, band.y) : r->currentRow;
    int32_t last = dragged ? ListRowAtY(r, band.y + band.h) : r->currentRow;
    for (int32_t row = first; row <= last; ++row)
        SetEntry(r, row, EntryOf(r, row) ^ kCabMarked);
    Changed(r);
    RedrawRails();
}

void UnmarkAll(ListWindowRecord* r) {
    ListClearSelection(r);
    for (int32_t row = 1; row <= EntryCount(r); ++row)
        SetEntry(r, row, EntryOf(r, row) & ~kCabMarked);
    Changed(r);
    RedrawRails();
}

void ClickRowNumber(ListWindowRecord* r, int32_t row) {
    Menu* menu = MenuCreate("CabRow");
    if (menu == nullptr) return;
    // The separator takes index 3, so the chosen index equals the action number that CabRowAction
    // expects, 4 being the deletion.
    for (int item : {1, 2, 0, 4}) {
        if (item == 0) {
            MenuAppendSeparator(menu);
            continue;
        }
        ShortString text;
        GetMenuText(text, 360, uint32_t(item));
        MenuItem* m = MenuAppendItem(menu, ShortStringToStd(text));
        if (item == 4 && !IsGap(EntryOf(r, row))) MenuItemSetEnabled(m, false);
    }
    FloatRect t = ListTableFrame(r);
    GfxPoint where{40, t.y + ListRowY(r, row)};
    if (MenuPopUp(menu, r->contentView, where)) CabRowAction(r, row, MenuGetChosenIndex(menu));
    MenuRelease(menu);
}

int32_t CursorAt(ListWindowRecord* r, FloatPoint point) {
    FloatRect rect;
    int32_t row = 0, column = 0;
    // Cursor 9 is reported over a selected cell and 0 elsewhere.
    if (ListHitCell(r, point, rect, row, column) != kListHitNone && ListCellSelected(r, row, column)) return 9;
    return 0;
}

int32_t FitColumn(ListWindowRecord* r, uint32_t code) {
    // Measures the same text that DrawRows shows; the coloured notes for missing values do not
    // widen a column.
    return ListWidestCell(r, uint32_t(EntryCount(r)), 32, [r, code](ShortString& text, uint32_t row) {
        uint32_t ref = SymbolOf(EntryOf(r, int32_t(row)));
        if (ref == 0) return false; // spaces and rail breaks show no text of their own
        CabCellText(text, ref, code);
        return true;
    });
}

void ClickHeader(ListWindowRecord* r, FloatPoint point, int32_t item) {
    // A completed click on the head of the check mark column clears the marks of the whole list.
    if (ItemBarTrack(r->header, point, item) != 0 && ListColumnCode(r->header, item) == 0) UnmarkAll(r);
}

void ToolbarPopup(ListWindowRecord* r, int32_t item) {
    Menu* menu = MenuCreate("CabAction");
    if (menu == nullptr) return;
    Menu* rails = MenuCreate("SymRail");
    ShortString text;
    for (uint32_t n : {1u, 2u}) {
        GetMenuText(text, 106, n);
        MenuItem* m = MenuAppendItem(rails, ShortStringToStd(text));
        // The comparison checks the item in use: with rail type 32, item 1 compares true with
        // false and stays unchecked, while item 2 compares false with false and is checked.
        MenuItemSetState(m, (n == 1) == (Data(r)->railType == 35) ? 1 : 0);
    }
    GetMenuText(text, 359, 1);
    MenuItem* railItem = MenuAppendItem(menu, text.length ? ShortStringToStd(text) : "Rail");
    MenuItemSetSubmenu(railItem, rails);
    MenuAppendSeparator(menu);
    GetMenuText(text, 359, 3);
    MenuAppendItem(menu, ShortStringToStd(text));
    FloatPoint where{};
    ItemBarGetPopupPoint(r->toolBar, item, where);
    if (MenuPopUp(menu, r->contentView, GfxPoint{where.x, where.y})) {
        // The submenu is asked first, since a rail choice is made there. It changes a setting of
        // the preview, so the panel alone is redrawn.
        if (int rail = MenuGetChosenIndex(rails); rail >= 1) {
            Data(r)->railType = rail == 1 ? 35 : 32;
            ListRedrawPanel(r);
        } else if (MenuGetChosenIndex(menu) == 3 && AlertConfirm(9178)) {
            // Recalculates the stored lists, hence the question beforehand; the menu's separator
            // is index 2, which makes this item 3.
            CabRecalculateLists();
            ChangedList(r);
        }
    }
    MenuRelease(rails);
    MenuRelease(menu);
}

void ToolbarMenu(ListWindowRecord* r, int32_t item) {
    Menu* menu = MenuCreate("StkChoice");
    if (menu == nullptr) return;
    // One item per location in order, so the chosen index is directly the number of the list to
    // show.
    for (uint32_t o = 1; o <= OrtCount(); ++o) {
        ShortString name, count = ShortStringFrom(" (####0)");
        OrtGetText(name, o, pro.bmk & 0x10);
        FillNumberTemplate(count, CabGetListCount(o));
        PStringAppend(name, count);
        MenuItem* m = MenuAppendItem(menu, ShortStringToStd(name));
        if (int32_t(o) == r->mode) MenuItemSetState(m, 1);
    }
    FloatPoint where{};
    ItemBarGetPopupPoint(r->toolBar, item, where);
    if (MenuPopUp(menu, r->contentView, GfxPoint{where.x, where.y})) CabShowList(r, MenuGetChosenIndex(menu));
    MenuRelease(menu);
}

void RowDragEnd(ListWindowRecord* r, int32_t target) {
    int32_t first = r->selection[0], last = r->selection[2];
    // A target from the first row to just behind the last would leave the order as it is.
    if (first < 1 || (target >= first && target <= last + 1)) return;
    int32_t count = last - first + 1;
    CabMoveEntries(ListOffset(r), first, count, target);
    // The target counts places before the rows were taken out. Moving rows 2 and 3 to place 6 puts
    // them at 4 and 5; moving them up to place 1 needs no correction.
    int32_t at = target > last ? target - count : target;
    r->selection[0] = at;
    r->selection[2] = at + count - 1;
    ChangedList(r);
}

void Refresh(ListWindowRecord* r) {
    // A different number of entries shows that the list was changed elsewhere; then counts and
    // table are renewed as well.
    if (EntryCount(r) != r->recordCount) Changed(r);
    ListRedrawPanel(r);
}

} // namespace

// Designated initialisers must keep the order in which ListKindHooks declares its members. For
// output, a record is the symbol reference and not the row: outputRecord returns it, or 0 to leave
// the row out, and the two cell hooks read their text by it.
const ListKindHooks kCabinetHooks = {
    .init = Init,
    .bind = Bind,
    .drawRows = DrawRows,
    .drawFooter = DrawFooter,
    .cursorAt = CursorAt,
    .unmarkAll = UnmarkAll,
    .clickCell = ClickCell,
    .fitColumn = FitColumn,
    .clickHeader = ClickHeader,
    .toolbarPopup = ToolbarPopup,
    .toolbarMenu = ToolbarMenu,
    .kindKey = KindKey,
    .clickRowNumber = ClickRowNumber,
    .rowDragEnd = RowDragEnd,
    .drawPanel = DrawPanel,
    .clickPanel = ClickPanel,
    .refresh = Refresh,
    .dispose = Dispose,
    .outputDrawCell =
        [](ListWindowRecord* r, const FloatRect& rect, int32_t item, int32_t record) {
            ShortString text;
            CabCellText(text, uint32_t(record), ListColumnCode(r->header, item));
            ListOutputDrawText(r, rect, item, text);
        },
    // Spaces and rail breaks are not output.
    .outputRecord = [](ListWindowRecord* r, int32_t row) -> int32_t {
        uint32_t entry = EntryOf(r, row);
        // When the output is limited to marked rows, an unchecked one is left out here.
        if ((r->flags & kListOutputMarked) && !(entry & kCabMarked)) return 0;
        return int32_t(SymbolOf(entry));
    },
    .outputCellText = [](ListWindowRecord*, ShortString& out, int32_t record,
                         int32_t id) { CabCellText(out, uint32_t(record), uint32_t(id) & 31); },
    .prepareClick = PrepareClick,
};

// Gives an empty text and 0 for a gap, for a reference beyond the symbols and for codes 0 and 1,
// so callers can pass any entry's reference.
int32_t CabCellText(ShortString& out, uint32_t ref, uint32_t code) {
    out.length = 0;
    if (ref == 0 || ref > SymRefCount()) return 0;
    if (code == 2)
        SymRefGetKenName(out, ref, pro.bmk);
    else if (code >= 3)
        TypGetField(out, SymRefGetTyp(ref), int(code - 3));
    return out.length;
}

void CabShowList(ListWindowRecord* r, int32_t list) {
    r->mode = list;
    // The selection's indices belong to the previous list and would point at unrelated entries. A
    // number without a list shows an empty window, because ListOffset gives 0 for it.
    CabSetSelection(r, 0, 0);
    ChangedList(r);
}

// Returns the middle of entry n, so one reaching from 54 to 90 gives 72. Below 1 it is the rail's
// start, and behind the last entry a point one unit past the end.
FloatPoint CabPreviewPoint(ListWindowRecord* r, int32_t n) {
    CabPreviewGeometry g = Geometry(r);
    if (n < 1) return {g.x0, g.y0};
    float x = CabRailEntryX(g, r->mode, n);
    if (n > EntryCount(r)) return {x + 1, g.y0};
    return {(x + CabRailEntryX(g, r->mode, n + 1)) / 2, g.y0};
}

void CabSetSelection(ListWindowRecord* r, int32_t first, int32_t count) {
    Data(r)->selFirst = first;
    Data(r)->selCount = count;
    ListRedrawPanel(r);
}

int32_t CabSelectionFirst(const ListWindowRecord* r) {
    return static_cast<const CabData*>(r->kindData)->selFirst;
}

int32_t CabSelectionCount(const ListWindowRecord* r) {
    return static_cast<const CabData*>(r->kindData)->selCount;
}

namespace {

// The step from an entry to the next stop that way: a space, a rail break, or a device of non-zero width that is not
// an accessory; at most to entry 1 or to behind the last entry.
int32_t CabStep(const ListWindowRecord* r, int32_t index, int32_t step) {
    int32_t at = index + step;
    while (at >= 1 && at <= EntryCount(r)) {
        uint32_t entry = EntryOf(r, at);
        // Gaps are stops even when their width counts as 0. Accessories are passed over, so the
        // insertion point does not come between one and the device before it.
        if ((IsGap(entry) || EntryWidth(entry) > 0) && !(entry & kCabAccessory)) break;
        at += step;
    }
    // Returns the distance and not the new index. In a list of 4 entries, a step right from 5
    // reaches 6, is held at 5 and gives 0.
    return std::clamp(at, 1, EntryCount(r) + 1) - index;
}

} // namespace

int32_t CabStepLeft(const ListWindowRecord* r, int32_t index) {
    return CabStep(r, index, -1);
}

int32_t CabStepRight(const ListWindowRecord* r, int32_t index) {
    return CabStep(r, index, 1);
}

bool CabPreviewKey(ListWindowRecord* r, uint32_t ch, bool shift) {
    CabData* d = Data(r);
    uint32_t offset = ListOffset(r);
    if (offset == 0) return false;
    // The range goes in and comes back adjusted to the entries that remain, so it has to be
    // written back to the selection.
    auto deleteGaps = [&] {
        CabRange range{d->selFirst, d->selCount};
        CabDeleteGaps(offset, range);
        d->selFirst = range.start;
        d->selCount = range.count;
    };
    switch (ch) {
    case 32:
    case 13:
        // Without an insertion point or selection there is no place to insert at.
        if (d->selFirst < 1) return false;
        if (d->selCount != 0) deleteGaps();
        if (d->selFirst > EntryCount(r)) return false;
        CabInsertValue(offset, uint32_t(d->selFirst), ch == 32 ? 0 : kCabRailBreak, 0);
        // The insertion point moves behind the new gap, so pressing the key again adds the next
        // one after it.
        d->selFirst += 1;
        d->selCount = 0;
        ChangedList(r);
        return true;
    case 8:
        // An insertion point in front of entry 1 has nothing before it to delete.
        if (d->selFirst < 1 || (d->selCount == 0 && d->selFirst < 2)) return false;
        if (d->selCount == 0) {
            // Backspace at an insertion point acts on the entry before it: at 4 it becomes a
            // selection of entry 3, which then goes through the same deletion.
            d->selFirst -= 1;
            d->selCount = 1;
        }
        deleteGaps();
        ChangedList(r);
        return true;
    case 28:
    case 29: {
        int32_t step = ch == 28 ? -1 : 1;
        // Without Shift an arrow first reduces a selection to one of its ends: from first 3 and
        // count 2, left gives 3 and right gives 5.
        if (!shift && d->selCount != 0) {
            if (step > 0) d->selFirst += d->selCount;
            d->selCount = 0;
        } else {
            // With Shift selFirst stays fixed and the far end moves on, so the count may turn
            // negative. Without it the insertion point itself moves.
            int32_t from = d->selFirst + (shift ? d->selCount : 0);
            int32_t at = from + (step < 0 ? CabStepLeft(r, from) : CabStepRight(r, from));
            if (shift)
                d->selCount = at - d->selFirst;
            else
                d->selFirst = at;
        }
        // The entries are untouched, so redrawing the panel is enough.
        ListRedrawPanel(r);
        return true;
    }
    default:
        return false;
    }
}

void CabRowAction(ListWindowRecord* r, int32_t row, int32_t action) {
    uint32_t offset = ListOffset(r);
    // The range is checked before anything else because EntryOf gives 0 for a missing row, which
    // IsGap would take for a space.
    if (offset == 0 || row < 1 || row > EntryCount(r)) return;
    // Action 1 inserts a space and 2 a rail break in front of the row. Action 4 deletes gaps
    // alone; the check is made here again, whatever the menu allowed.
    if (action == 1 || action == 2)
        CabInsertValue(offset, uint32_t(row), action == 1 ? 0 : kCabRailBreak, 0);
    else if (action == 4 && IsGap(EntryOf(r, row)))
        CabDeleteAt(offset, uint32_t(row));
    else
        return;
    ChangedList(r);
}

bool CabFooterTotal(ListWindowRecord* r, uint32_t code, ShortString& label, ShortString& value) {
    struct Total {
        uint32_t code;
        bool maximum;
        const char* templ;
        int32_t scale;
    };
    // The scale has to match the decimals of the template, because the number is filled in as a
    // whole one: 12.5 times 1000 is passed as 12500 for three decimals.
    static constexpr Total kTotals[] = {
        {19, false, "####0.000", 1000},
        {20, true, "####0.0", 10},
        {21, true, "####0.0", 10},
        {23, false, "####0.000", 1000},
    };
    const Total* total = nullptr;
    for (const Total& t : kTotals)
        if (t.code == code) total = &t;
    if (total == nullptr) return false;
    double sum = 0;
    for (int32_t row = 1; row <= EntryCount(r); ++row) {
        uint32_t ref = SymbolOf(EntryOf(r, row));
        if (ref == 0) continue;
        ShortString field;
        TypGetField(field, SymRefGetTyp(ref), int(code - 3));
        double v = LeadingNumber(field);
        // The maximum starts from 0, so negative values do not lower it, whereas a sum takes them
        // in.
        sum = total->maximum ? std::max(sum, v) : sum + v;
    }
    label = ShortStringFrom(total->maximum ? "Max.:" : "Total:");
    value = ShortStringFrom(total->templ);
    // The conversion cuts off further decimals instead of rounding: a maximum of 17.25 is passed
    // as 172.
    FillNumberTemplate(value, int64_t(sum * total->scale));
    return true;
}

void CabWindowRefresh(Win* window) {
    // Without a window given, the open cabinet window is meant. A window of another kind is left
    // alone by the test that follows.
    if (window == nullptr) window = ListWindowOfKind(kWindowCabinet);
    if (ListWindowRecord* r = ListRecordOf(window); r && WindowRecordKind(&r->head) == kWindowCabinet) {
        Changed(r);
    }
}

void CabRefreshFromRail(Win* window) {
    CabWindowRefresh(window);
}

void CabRefreshWindow(Win* window) {
    ListWindowRecord* r = ListRecordOf(window);
    if (r == nullptr || WindowRecordKind(&r->head) != kWindowCabinet) return;
    // Cheaper than CabWindowRefresh, since it does nothing while the number of entries is
    // unchanged.
    if (EntryCount(r) != r->recordCount) Changed(r);
}

void RailInvalidateElements(Win* window) {
    WindowRedrawCabinetElements(window);
}

void WindowRedrawCabinetElements(Win* window) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    // Windows without a graphic are passed over.
    if (w && w->graphic) GraphicRefreshCabinetElements(w->graphic);
}
