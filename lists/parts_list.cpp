// Parts list window: the list-window hooks of the article types' list, its location filter, sorting, marks,
// in-place edits of article fields and the footer totals.
#include "lists/parts_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/graphic_window.h"
#include "core/names.h"
#include "core/number_text.h"
#include "core/parts_list_order.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/record_array.h"
#include "core/symbol_refs.h"
#include "core/window_layer.h"
#include "library/articles.h"
#include "lists/device_list.h"
#include "lists/label_refresh.h"
#include "lists/list_cells.h"
#include "lists/list_row_map.h"
#include "lists/list_window.h"
#include "lists/list_window_refresh.h"
#include "lists/mounting_popup.h"
#include "platform/menu.h"
#include "platform/win.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/item_bar.h"

namespace {

constexpr uint32_t kVisibleEnabled = kItemVisible | kItemEnabled;

// The code ties a column to its data and not to its place in the table. StkCellText reads 1 as the
// type's index, 2 as its use count and 3 or more as article field code - 3, so code 18 shows field
// 15. Code 0 is the mark column and has no text.
struct Column {
    uint32_t code;
    float width;
    int32_t align;
    uint32_t flags;
};
// Bind appends the columns in this order, which is not the order of their codes: the seventh item
// has code 9. Hooks that get an item number therefore ask ListColumnCode for the code first.
constexpr Column kColumns[] = {
    {0, 22, 0, 0x4100},  {1, 40, 2, 0x4100},   {2, 40, 2, 0x4300},  {3, 120, 0, 0x4B00}, {4, 160, 0, 0x4B00},
    {5, 100, 0, 0x4B00}, {9, 100, 0, 0x4B00},  {11, 80, 0, 0x4B00}, {12, 80, 0, 0x4B00}, {13, 80, 0, 0x4B00},
    {15, 80, 0, 0x4B00}, {14, 80, 0, 0x4B00},  {8, 64, 0, 0x4B00},  {6, 100, 0, 0x4B00}, {7, 100, 0, 0x4B00},
    {18, 56, 0, 0x5B00}, {23, 48, 0, 0x4B00},  {19, 48, 0, 0x4B00}, {20, 48, 0, 0x4B00}, {21, 48, 0, 0x4B00},
    {22, 56, 0, 0x4B00}, {10, 200, 0, 0x4B00},
};

// The scale has to match the decimals of the template, since the template is filled from a whole
// number: with "####0.00" and 100, a sum of 12.5 is passed on as 1250.
struct Total {
    uint32_t code;
    bool maximum;
    const char* templ;
    int32_t scale;
};
// Columns 20 and 21 show the largest value of the rows. Column 2 adds up the quantities, and the
// remaining columns add quantity times value.
constexpr Total kTotals[] = {
    {2, false, "#####", 1},    {8, false, "####0.00", 100}, {15, false, "####0.0##", 1000}, {19, false, "####0.0", 10},
    {20, true, "####0.0", 10}, {21, true, "####0.0", 10},   {23, false, "####0.000", 1000},
};

// Types are numbered from 1, so 0 can stand for "no type" throughout.
bool Exists(uint32_t type) {
    return type >= 1 && type <= TypCount();
}

bool Marked(uint32_t type) {
    return Exists(type) && (TypGetFlags(type) & kStkMarked);
}

// The flag can only be toggled here, so the present state is compared first. Without that test,
// marking a type that is already marked would clear it.
void SetMarked(uint32_t type, bool on) {
    if (Exists(type) && Marked(type) != on) TypToggleFlags(type, kStkMarked);
}

// Walks the types and not the rows, so marked types hidden by the location filter are counted too.
int32_t CountMarked() {
    int32_t n = 0;
    for (uint32_t t = 1; t <= TypCount(); ++t)
        if (Marked(t)) ++n;
    return n;
}

// A shown row is first turned into its position in the row map, then the type stored there is
// read. StkFilterRows stores hidden types negated, so a value below 1 comes back as 0 and callers
// skip the row.
uint32_t TypeOfRow(ListWindowRecord* r, int32_t row) {
    int32_t v = ListRowGet(r->rowMap, ListRowMapPosition(r->rowMap, row));
    return v >= 1 ? uint32_t(v) : 0;
}

// The quantity of a type: its count at the chosen location, else its use count.
int32_t Quantity(const ListWindowRecord* r, uint32_t type) {
    return r->mode >= 1 ? TypGetPieces(type) : TypGetUsed(type);
}

// The piece counts are kept with the types, not in the window record, so they have to be taken
// again before Quantity or the filter reads them for another location. Freed references (kind 0)
// and references without a type are passed over.
void CountLocations(ListWindowRecord* r) {
    TypClearPieces();
    if (r->mode < 1) return;
    for (uint32_t i = 1; i <= SymRefCount(); ++i) {
        uint32_t type = SymRefGetTyp(i);
        if (SymRefGetKind(i) != 0 && type >= 1 && SymRefGetKenOrt(i) == uint32_t(r->mode)) TypAddPiece(type);
    }
}

// The leading decimal number of a text; 0 when it has none.
double LeadingNumber(const ShortString& text) {
    return TextLeadingNumber(ShortStringView(text));
}

// StkFilterRows runs first because it rebuilds the row map and returns the row count that the
// redraws rely on. It also counts the location's pieces, so callers only need to set the mode
// beforehand.
void Reorder(ListWindowRecord* r) {
    ListSetRowCount(r, StkFilterRows(r));
    ListRedrawTable(r->head.window);
    ListRedrawFooter(r);
    ListWindowInvalidateStatus(r);
}

// ---- Hooks ----

void Init(ListWindowRecord* r) {
    r->flags = 0x202243;
    r->recordCount = r->rowCount = int32_t(TypCount());
    r->rowMap = ListRowMapCreate(r->recordCount);
    r->mode = 0;
}

// Each append returns the x at which the next item can start, so the tool bar is laid out from
// left to right by passing x on.
void Bind(ListWindowRecord* r) {
    r->toolBar = ItemBarCreate(r->head.window, 0, 0, 512, 54, 5);
    if (r->toolBar) {
        float x = ItemBarAppendIconButton(r->toolBar, 8, 4, 544, 0, kVisibleEnabled);
        x = ItemBarAppendIconButton(r->toolBar, x, 4, 545, 0, kVisibleEnabled);
        x = ItemBarAppendCustomCell(r->toolBar, x + 16, 14, 160, 526, 0, kItemVisible);
        ItemBarAppendIconButton(r->toolBar, x + 16, 4, 525, 0, kVisibleEnabled | kItemPopup);
    }
    r->header = ItemBarCreate(r->head.window, 0, 0, 512, 17, int32_t(std::size(kColumns)));
    if (r->header) {
        for (const Column& c : kColumns) {
            // The low five bits of the id carry the column code, which OutputCellText takes back
            // with & 31: code 18 gives 0x612, and the mark column's 0x680 gives 0 again. Codes
            // must therefore stay below 32.
            int32_t id = int32_t(0x600 | c.code) | (c.code == 0 ? 0x80 : 0);
            ItemBarAppendListCell(r->header, c.width, id, c.code == 0 ? 147 : c.align, c.flags);
        }
        ListApplyColumnSets(r);
        ItemBarLayout(r->header);
    }
    r->horizontalOrigin = 0;
    r->contentWidth = r->header ? int32_t(ItemBarGetFrame(r->header).w) : 0;
    r->verticalOrigin = 0;
    // Comes after the header is built, because the sort column is read from the header. Without a
    // header the sort code is 0.
    r->rowCount = StkFilterRows(r);
}

void DrawRows(ListWindowRecord* r, const FloatRect& region) {
    float height = ListTableFrame(r).h - float(r->footerHeight);
    for (int32_t row = ListFirstVisibleRow(r); row <= r->rowCount; ++row) {
        // Rows run downwards, so the first one starting below the area above the footer ends the
        // loop.
        if (ListRowY(r, row) > height) break;
        uint32_t type = TypeOfRow(r, row);
        if (type == 0) continue;
        ListForEachVisibleCell(r, row, region, [&](int32_t item, uint32_t code, FloatRect cell) {
            if (code == 0) {
                if (Marked(type)) ListDrawCheck(FloatRect{cell.x + (cell.w - 14) / 2, cell.y + 3, 14, 14});
                return;
            }
            ShortString text;
            StkCellText(text, type, code);
            // StkCellText gives the use count in the whole project. With a location chosen, the
            // cell shows the pieces counted there instead.
            if (code == 2 && r->mode >= 1) {
                text = ShortStringFrom("#####");
                FillNumberTemplate(text, TypGetPieces(type));
            }
            // Makes room for the triangle at the right edge of the mounting cell. The cell is
            // passed by value, so the narrower width applies to this cell's text only.
            if (code == 18) {
                cell.w -= 10;
                ListDrawTriangle(cell.x + cell.w, cell.y + 1);
            }
            ListDrawCellText(r, cell.x, cell.y, cell.w, cell.h, text, ItemBarGetItemValue(r->header, item) & 15);
        });
    }
}

void DrawFooter(ListWindowRecord* r) {
    if (r->header == nullptr) return;
    FloatRect f = ListFooterRect(r);
    for (int32_t i = 1; i <= ItemBarCount(r->header); ++i) {
        // Hidden columns are left out before their total is worked out, as each total walks all
        // shown rows.
        if (!ItemBarTestItemFlags(r->header, i, kItemVisible)) continue;
        ShortString label, value;
        if (!StkFooterTotal(r, ListColumnCode(r->header, i), label, value)) continue;
        float x = ListColumnX(r, i), w = ItemBarGetItemWidth(r->header, i);
        ListDrawCellText(r, x, f.y + 2, w, 18, label, 1);
        ListDrawCellText(r, x, f.y + 18, w, 18, value, 1);
    }
}

// Writes an edited cell into its type. It returns 0 when the text was taken or there was nothing
// to write, and the alert's status when a key was refused, in which case the type is unchanged.
// Columns below 3 hold no article field and are ignored.
int32_t CommitCell(ListWindowRecord* r, const ShortString& text) {
    uint32_t type = TypeOfRow(r, r->currentRow);
    if (type == 0 || !Exists(type)) return 0;
    uint32_t code = ListColumnCode(r->header, r->currentColumn);
    if (code < 3) return 0;
    if (code == 3) {
        int32_t status = 0;
        // A key must not be empty and must not belong to another type. Finding the type itself is
        // no conflict, so confirming an unchanged key passes.
        if (text.length == 0) {
            status = 16899;
        } else if (uint32_t other = TypFindByKey(text); other != 0 && other != type) {
            status = 16898;
        }
        if (status != 0) {
            AlertMessageBeep(status, nullptr, &text);
            return status;
        }
        // The new key is stored first, then the article data belonging to that key is applied to
        // the type, so a key edit can change other cells of the row as well. This is why the whole
        // table and the footer are redrawn below.
        TypSetField(text, type, 0);
        ArtApplyToType(text, type);
        ArticleTypeChanged(int32_t(type), 10);
    } else {
        TypSetField(text, type, int(code - 3));
        ArticleTypeChanged(int32_t(type), 0);
    }
    ListRedrawTable(r->head.window);
    ListRedrawFooter(r);
    return 0;
}

// Returns the character to enter, possibly changed, or 0 for one the column does not take. It also
// sets the longest text the column allows.
uint32_t CellKey(ListWindowRecord* r, uint32_t ch, int32_t& maxLength) {
    uint32_t code = ListColumnCode(r->header, r->currentColumn);
    maxLength = 250;
    switch (code) {
    case 3:
        maxLength = 63;
        return ch;
    case 8:
    case 19:
    case 20:
    case 21:
        // A decimal comma is entered as a point, so "2,5" becomes "2.5". These four columns take
        // digits and points only.
        if (ch == ',') return '.';
        return (ch >= '0' && ch <= '9') || ch == '.' ? ch : 0;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        // The comma is replaced here too, but other characters are allowed, so a text may follow
        // the number. The footer total of column 15 uses just the leading number.
        return ch == ',' ? '.' : ch;
    case 22:
        maxLength = 6;
        // Small letters are raised before the range test, which knows capitals and digits only:
        // 'b' (98) becomes 'B' (66).
        if (ch >= 'a' && ch <= 'z') ch -= 32;
        return (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ? ch : 0;
    default:
        return ch;
    }
}

void EditCell(ListWindowRecord* r) {
    uint32_t type = TypeOfRow(r, r->currentRow);
    if (type == 0 || !ItemBarTestItemFlags(r->header, r->currentColumn, kColumnEditable)) return;
    uint32_t code = ListColumnCode(r->header, r->currentColumn);
    ShortString text;
    StkCellText(text, type, code);
    uint32_t options = (code == 10 || code == 14) ? 0x1 : 0;
    if (!ListEditOpen(r, ShortStringToStd(text), ItemBarGetItemValue(r->header, r->currentColumn) & 15, options))
        return;
    // The edit field is made 12 narrower so that it does not cover the triangle DrawRows puts at
    // the cell's right edge.
    if (code == 18) {
        GfxRect f = ViewGetFrame(r->openField);
        ViewSetFrame(r->openField, {f.x, f.y, f.w - 12, f.h});
    }
}

// The mounting cell's button: the mounting choices pop up over the cell, shown pressed meanwhile; a choice is
// written into the type.
void ClickCellButton(ListWindowRecord* r) {
    uint32_t type = TypeOfRow(r, r->currentRow);
    if (type == 0 || ListColumnCode(r->header, r->currentColumn) != 18) return;
    ShortString current;
    TypGetField(current, type, 15);
    ListSetCellPressed(r, true);
    int32_t chosen = MountingTypePopup(current, r->tableView, ListCellScreenPoint(r));
    // Released before the choice is looked at, so the cell does not stay pressed when the popup
    // yields no value and the method returns early.
    ListSetCellPressed(r, false);
    ShortString value;
    if (!MountingValueOf(chosen, value)) return;
    TypSetField(value, type, 15);
    ListMarkModified();
    ListRedrawCurrentCell(r);
    ArticleTypeChanged(int32_t(type), 0);
}

void OutputDrawCell(ListWindowRecord* r, const FloatRect& rect, int32_t item, int32_t record) {
    ShortString text;
    StkCellText(text, uint32_t(record), ListColumnCode(r->header, item));
    ListOutputDrawText(r, rect, item, text);
}

bool CellString(ListWindowRecord*, int32_t record, uint32_t code, std::string& out) {
    ShortString text;
    StkCellText(text, uint32_t(record), code);
    out = ShortStringToStd(text);
    return true;
}

int32_t RowRecord(ListWindowRecord* r, int32_t row) {
    return int32_t(TypeOfRow(r, row));
}

// When only marked rows are to be output, an unmarked row gives 0 just as a row without a type
// does. Otherwise the result is the type, which the output hooks receive as their record.
int32_t OutputRecord(ListWindowRecord* r, int32_t row) {
    uint32_t type = TypeOfRow(r, row);
    if (type == 0 || ((r->flags & kListOutputMarked) && !Marked(type))) return 0;
    return int32_t(type);
}

void OutputCellText(ListWindowRecord*, ShortString& out, int32_t record, int32_t id) {
    StkCellText(out, uint32_t(record), uint32_t(id) & 31);
}

bool CellReplaceable(ListWindowRecord* r) {
    return TypeOfRow(r, r->currentRow) != 0 && r->currentColumn >= 1 &&
           ItemBarTestItemFlags(r->header, r->currentColumn, kColumnEditable);
}

int32_t CursorAt(ListWindowRecord* r, FloatPoint point) {
    return ListMarkingCursorAt(r, point, 0);
}

// The number of marks is counted afresh from the types, so callers may change any number of marks
// first and call this once at the end.
void RedrawMarks(ListWindowRecord* r) {
    r->markedCount = CountMarked();
    ListRedrawMarkColumn(r);
    ListWindowInvalidateStatus(r);
}

// Clears the marks of all types, including those the location filter hides. ClickHeader also hands
// this method to the header click handling.
void UnmarkAll(ListWindowRecord* r) {
    for (uint32_t t = 1; t <= TypCount(); ++t)
        SetMarked(t, false);
    RedrawMarks(r);
}

// Marks the types hidden by the location filter as well, not just the rows shown.
void SelectAll(ListWindowRecord* r) {
    for (uint32_t t = 1; t <= TypCount(); ++t)
        SetMarked(t, true);
    RedrawMarks(r);
}

// In the mark column a click flips one type and a drag flips the rows it covers. In other columns
// only an Option click acts: on the count it flips that type's mark, elsewhere it marks all types
// with the same field text, or unmarks them with Shift held.
void ClickCell(ListWindowRecord* r, FloatPoint point) {
    uint32_t code = ListColumnCode(r->header, r->currentColumn);
    uint32_t type = TypeOfRow(r, r->currentRow);
    if (code == 0) {
        ListSetCellPressed(r, true);
        bool dragged = false;
        FloatRect band = ListTrackMarquee(r, point, dragged);
        ListSetCellPressed(r, false);
        if (dragged) {
            // Each row in the band is inverted by itself, so a mixed selection stays mixed the
            // other way round. Rows without a type are skipped.
            for (int32_t row = ListRowAtY(r, band.y); row <= ListRowAtY(r, band.y + band.h); ++row)
                if (uint32_t t = TypeOfRow(r, row)) SetMarked(t, !Marked(t));
        } else if (type) {
            SetMarked(type, !Marked(type));
        }
        RedrawMarks(r);
        return;
    }
    // The press is tracked last, so tracking starts only when Option is held and the row has a
    // type.
    if (!(ListCurrentModifiers() & WinModOption) || type == 0 || !ListTrackCellPress(r, point)) return;
    if (code == 2) {
        SetMarked(type, !Marked(type));
    } else {
        // The index column has no article field of its own and compares by field 0, the key. Other
        // columns use code - 3, so column 5 compares field 2.
        int field = code == 1 ? 0 : int(code - 3);
        ShortString value;
        TypGetField(value, type, field);
        bool unmark = (ListCurrentModifiers() & WinModShift) != 0;
        for (uint32_t t = 1; t <= TypCount(); ++t) {
            ShortString other;
            TypGetField(other, t, field);
            // Loose equality: equal length, bytes equal after masking with 0x5F.
            bool same = other.length == value.length;
            // The mask drops the bit that separates small from capital letters: 'a' (0x61) and 'A'
            // (0x41) both give 0x41. Two empty texts count as equal, so an Option click on an
            // empty cell reaches all types whose field is empty.
            for (int k = 0; same && k < value.length; ++k)
                same = (other.text[k] & 0x5F) == (value.text[k] & 0x5F);
            // Types with another text keep their marks, so several clicks add up to one selection.
            if (same) SetMarked(t, !unmark);
        }
    }
    RedrawMarks(r);
}

// The count column keeps the width it has in kColumns. For the others the field texts are measured
// by type number and not by row, so the filter plays no part.
int32_t FitColumn(ListWindowRecord* r, uint32_t code) {
    if (code == 2) return 40;
    int field = code <= 1 ? 0 : int(code - 3);
    return ListWidestCell(r, TypCount(), 32, [field](ShortString& text, uint32_t t) {
        TypGetField(text, t, field);
        return true;
    });
}

void ClickHeader(ListWindowRecord* r, FloatPoint point, int32_t item) {
    if (!ListHeaderClickOnField(r, point, item, UnmarkAll)) return;
    // The active column must change before StkFilterRows, which reads it from the header to sort
    // the rows.
    ListToggleActiveItem(r->header, item);
    int32_t shown = StkFilterRows(r);
    r->rowCount = shown;
    ListRedrawTable(r->head.window);
    ItemBarRedrawItem(r->header, item);
}

void ToolbarPopup(ListWindowRecord* r, int32_t item) {
    Menu* menu = MenuCreate("StkAction");
    if (menu == nullptr) return;
    ShortString text;
    GetMenuText(text, 352, 1);
    MenuAppendItem(menu, ShortStringToStd(text));
    FloatPoint where{};
    ItemBarGetPopupPoint(r->toolBar, item, where);
    if (MenuPopUp(menu, r->contentView, GfxPoint{where.x, where.y}) && MenuGetChosenIndex(menu) == 1) {
        // Applying the articles can change many fields of many types, so the mask redraws all
        // items and ArticleTypeChanged gets -1 in place of a single type.
        if (ArtApplyToAllTypes(r->head.window)) ListWindowRedrawItems(r->head.window, 0xFFFFFFFFu);
        ListRedrawTableArea(r);
        ListMarkModified();
        ArticleTypeChanged(-1, 0);
    }
    MenuRelease(menu);
}

// Offers "all" as item 1, a separator as item 2 and the locations from item 3 on, so location o is
// item o + 2. The first item also shows how many symbol references have a type.
void ToolbarMenu(ListWindowRecord* r, int32_t item) {
    Menu* menu = MenuCreate("StkChoice");
    if (menu == nullptr) return;
    ShortString all;
    GetMenuText(all, 353, 1);
    ShortString count = ShortStringFrom(" (####0)");
    FillNumberTemplate(count, SymRefCountWithType());
    PStringAppend(all, count);
    MenuAppendItem(menu, ShortStringToStd(all));
    MenuAppendSeparator(menu);
    for (uint32_t o = 1; o <= OrtCount(); ++o) {
        ShortString name;
        OrtGetText(name, o, pro.bmk & 0x10);
        MenuAppendItem(menu, ShortStringToStd(name));
    }
    FloatPoint where{};
    ItemBarGetPopupPoint(r->toolBar, item, where);
    if (MenuPopUp(menu, r->contentView, GfxPoint{where.x, where.y})) {
        int chosen = MenuGetChosenIndex(menu);
        // Item 3 is location 1, hence chosen - 2. Location 0 stands for all.
        if (chosen == 1) StkChooseLocation(r, 0);
        if (chosen >= 3) StkChooseLocation(r, chosen - 2);
    }
    MenuRelease(menu);
}

// As long as the number of types is unchanged, the rows keep their order and only the counts and
// totals are redrawn. A different number means the row map no longer fits, so it is resized and
// filled again through Reorder.
void Refresh(ListWindowRecord* r) {
    if (int32_t(TypCount()) == r->recordCount) {
        ListRedrawColumn(r->head.window, 2);
        ListRedrawFooter(r);
        return;
    }
    ListRowMapResize(r->rowMap, int32_t(TypCount()));
    r->recordCount = int32_t(TypCount());
    CountLocations(r);
    Reorder(r);
}

} // namespace

// The list window reaches the methods above through this table. Designated initializers have to
// follow the declaration order of the members, and a hook not named here is left empty.
const ListKindHooks kPartsListHooks = {
    .init = Init,
    .bind = Bind,
    .drawRows = DrawRows,
    .drawFooter = DrawFooter,
    .commitCell = CommitCell,
    .cellKey = CellKey,
    .editCell = EditCell,
    .cellString = CellString,
    .rowRecord = RowRecord,
    .cellReplaceable = CellReplaceable,
    .cursorAt = CursorAt,
    .unmarkAll = UnmarkAll,
    .selectAll = SelectAll,
    .clickCell = ClickCell,
    .clickCellButton = ClickCellButton,
    .fitColumn = FitColumn,
    .clickHeader = ClickHeader,
    .toolbarPopup = ToolbarPopup,
    .toolbarMenu = ToolbarMenu,
    .refresh = Refresh,
    .outputDrawCell = OutputDrawCell,
    .outputRecord = OutputRecord,
    .outputCellText = OutputCellText,
};

// The text is cleared first, so a type that does not exist, the mark column and unknown codes all
// give an empty text and length 0. The 24 article fields take codes 3 to 26.
int32_t StkCellText(ShortString& out, uint32_t type, uint32_t code) {
    out.length = 0;
    if (!Exists(type)) return 0;
    if (code == 1) {
        out = ShortStringFrom("#####");
        FillNumberTemplate(out, int64_t(type));
    } else if (code == 2) {
        TypGetUsedText(out, type);
    } else if (code >= 3 && code < 3 + 24) {
        TypGetField(out, type, int(code - 3));
    }
    return out.length;
}

// Fills the row map with one entry for each type in sort order, negating the types that have no
// piece at the chosen location. With the order 2, 3, 1 and type 3 not used there, the map holds 2,
// -3, 1 and the result is 2. The caller has to store the result as the window's row count.
int32_t StkFilterRows(ListWindowRecord* r) {
    int32_t n = int32_t(TypCount());
    if (r->rowMap == nullptr) r->rowMap = ListRowMapCreate(n);
    ListRowMapResize(r->rowMap, n);
    r->recordCount = n;
    IndexArray* order = IndexArrayCreate(n);
    StkSortIndex(order, r->header ? int32_t(ListActiveColumnCode(r->header)) : 0);
    // Must come before the loop, which decides by the piece counts whether a type is shown.
    CountLocations(r);
    int32_t shown = 0;
    for (int32_t p = 1; p <= n; ++p) {
        // Without an index array the types stay in the order of their numbers.
        uint32_t type = order ? IndexArrayGet(order, p) : uint32_t(p);
        bool show = r->mode < 1 || TypGetPieces(type) > 0;
        ListRowSet(r->rowMap, p, show ? int32_t(type) : -int32_t(type));
        if (show) ++shown;
    }
    static_cast<void>(ReleaseRef(order));
    r->markedCount = CountMarked();
    return shown;
}

// The mode is set before Reorder because the filter and the counts read it. A negative location is
// treated as 0, all locations.
void StkChooseLocation(ListWindowRecord* r, int32_t ort) {
    r->mode = std::max(0, ort);
    if (r->toolBar) ItemBarRedrawId(r->toolBar, 526);
    Reorder(r);
}

// Totals cover the shown rows only, weighted with the count at the chosen location when there is
// one. For a column without a total it returns false and leaves label and value untouched.
bool StkFooterTotal(ListWindowRecord* r, uint32_t code, ShortString& label, ShortString& value) {
    const Total* total = nullptr;
    for (const Total& t : kTotals)
        if (t.code == code) total = &t;
    if (total == nullptr) return false;
    double sum = 0;
    for (int32_t row = 1; row <= r->rowCount; ++row) {
        uint32_t type = TypeOfRow(r, row);
        if (type == 0) continue;
        double q = Quantity(r, type);
        if (code == 2) {
            sum += q;
            continue;
        }
        ShortString field;
        TypGetField(field, type, int(code - 3));
        // A field that does not begin with a number counts as 0. In column 8, a quantity of 3 and
        // "12.50" add 37.5, which is scaled to 3750 for the template.
        double v = LeadingNumber(field);
        // A maximum ignores the quantity. It starts from 0, which is also what an empty list
        // shows.
        if (total->maximum)
            sum = std::max(sum, v);
        else
            sum += q * v;
    }
    label = ShortStringFrom(total->maximum ? "Max.:" : "Total:");
    value = ShortStringFrom(total->templ);
    // Rounding is needed because a scaled sum can fall just short of the whole number: 0.29 * 100
    // gives 28.999..., which a plain cast would cut to 28.
    FillNumberTemplate(value, int64_t(std::nearbyint(sum * total->scale)));
    return true;
}

void StkLocationChanged(Win* window, uint32_t ref) {
    ListWindowRecord* r = ListRecordOf(window);
    // With no location chosen, the rows do not depend on where a symbol is placed, so nothing is
    // done below.
    if (r == nullptr || WindowRecordKind(&r->head) != kWindowPartsList) return;
    // A symbol may have left the chosen location as well as joined it, so any chosen location is counted again.
    if (r->mode >= 1 && ref >= 1) Reorder(r);
}

// The code becomes one bit of the device list's redraw mask: 10 gives 0x400 and 0 gives 1. The &
// 31 keeps the shift within the 32 bits of the mask. Parts list windows are not redrawn here, so
// the callers redraw their own.
void ArticleTypeChanged(int32_t type, uint32_t code) {
    for (Win* w : WinList()) {
        uint32_t kind = GetWindowKind(w);
        if (kind == kWindowDeviceList) ListWindowRedrawItems(w, 1u << (code & 31));
        if (kind == kWindowSchematic) WindowRefreshArticleOfType(w, type);
    }
    ListMarkModified();
}

// ListsRebuildWindows calls this for each parts list window after references were created or
// deleted. Windows of another kind are ignored.
void StkRefreshWindow(Win* window) {
    if (ListWindowRecord* r = ListRecordOf(window); r && WindowRecordKind(&r->head) == kWindowPartsList) Refresh(r);
}
