// Device list window: the list-window hooks of the symbol references' list, its tabs, page filter, sorting,
// marks and in-place edits.
#include "lists/device_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/char_table.h"
#include "core/contact_slots.h"
#include "core/current_context.h"
#include "core/data_buffer.h"
#include "core/designation_columns.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/edition.h"
#include "core/graphic_window.h"
#include "core/library_window_hooks.h"
#include "core/page_table.h"
#include "core/preferences_record.h"
#include "core/project.h"
#include "core/symbol_id.h"
#include "core/symbol_refs.h"
#include "core/system_helpers.h"
#include "core/window_layer.h"
#include "core/xref_links.h"
#include "lists/apply_texts.h"
#include "lists/article_menu.h"
#include "lists/labels.h"
#include "lists/list_cells.h"
#include "lists/list_row_map.h"
#include "lists/list_window.h"
#include "lists/list_window_refresh.h"
#include "lists/parts_list.h"
#include "lists/reference_sync.h"
#include "platform/gfx.h"
#include "platform/win.h"
#include "ui/alerts.h"
#include "ui/item_bar.h"

namespace {

// The page bar's step back: the previous page in use.
constexpr auto& PgeMapPreviousUsed = PgeMapPrevUsed;

constexpr uint32_t kVisibleEnabled = kItemVisible | kItemEnabled;

// A reference belongs to a tab when its kind masked with mask equals value, so the first tab's 0
// and 0 let every used reference through. In columns, 0xF8FF has bits 8, 9 and 10 clear and hides
// those three codes.
struct Tab {
    uint32_t mask, value, columns;
};
// Tabs 1 to 7: the class of references shown and the device-list columns visible (bit n for code n).
constexpr Tab kTabs[] = {
    {0, 0, 0xF8FF},         {0x800, 0x800, 0xFCFF}, {0xC00, 0xC00, 0xFCFF}, {0xF00, 0xB00, 0xFDFF},
    {0xF00, 0xA00, 0xFDFF}, {0xF00, 0xD00, 0x02FF}, {0xF00, 0x600, 0xF8FF},
};

struct Column {
    uint32_t code;
    float width;
    // Becomes the header item's value, whose low four bits are the alignment when cells are drawn
    // or edited; MakeHeader replaces it for code 0.
    int32_t align;
    uint32_t flags;
};
constexpr Column kColumns[] = {
    {0, 22, 0, 0x4100},   {1, 28, 1, 0x4300},   {2, 56, 0, 0x4300},   {3, 160, 0, 0x4300},
    {4, 52, 2, 0x4300},   {5, 80, 0, 0x4300},   {6, 80, 0, 0x4B00},   {7, 80, 0, 0x4300},
    {8, 40, 0, 0x0300},   {9, 480, 0, 0x0200},  {10, 120, 0, 0x5B00}, {11, 160, 0, 0x4B00},
    {12, 160, 0, 0x4B00}, {13, 160, 0, 0x4B00}, {14, 160, 0, 0x4B00}, {15, 160, 0, 0x4B00},
};
// The parts list's columns that the device list carries for printing and export, never shown on screen.
struct ArticleColumn {
    uint32_t code;
    float width;
};
constexpr ArticleColumn kArticleColumns[] = {
    {4, 160}, {5, 100}, {9, 100},  {11, 80}, {12, 80}, {13, 80}, {14, 80}, {15, 80},
    {6, 100}, {7, 100}, {10, 200}, {19, 48}, {20, 48}, {21, 48}, {8, 64},
};

// Ticks of the last digit taken by GerPageFromKey. There is one value for the program, not one per
// window.
uint32_t LastDigitTicks = 0;

uint32_t DisplayFlags() {
    return pro.bmk;
}

// Reference numbers start at 1, and a kind of 0 stands for a number not in use; loops over the
// table make the same test.
bool Exists(uint32_t ref) {
    return ref >= 1 && ref <= SymRefCount() && SymRefGetKind(ref) != 0;
}

bool Marked(uint32_t ref) {
    return (SymRefGetFlags(ref) & kGerMarked) != 0;
}

// The record is written back just when the mark really changes, so marking a long list twice costs
// no second round of writes.
void SetMarked(uint32_t ref, bool on) {
    SymRef rec;
    if (!SymRefGetRecord(ref, rec)) return;
    uint16_t state = uint16_t(on ? rec.state | kGerMarked : rec.state & ~kGerMarked);
    if (state == rec.state) return;
    rec.state = state;
    SymRefPut(ref, rec);
}

// Counts over the whole reference table, so marks on rows hidden by the tab or the page filter are
// included.
int32_t CountMarked() {
    int32_t n = 0;
    for (uint32_t i = 1; i <= SymRefCount(); ++i)
        if (SymRefGetKind(i) != 0 && Marked(i)) ++n;
    return n;
}

// The position code of the reference's partner, or the placeholder without one.
void PartnerText(ShortString& out, uint32_t partner, uint32_t flags) {
    if (Exists(partner)) {
        SymRefGetLageText(out, partner, flags);
        return;
    }
    out = ShortStringFrom((flags & 0x7) == 4 ? "----" : "---.-");
    if (flags & kBmkShowSigns) {
        ShortString slash = ShortStringFrom("/");
        // The append runs the other way round to put the sign in front: "/" plus "---.-" gives
        // "/---.-".
        PStringAppend(slash, out);
        out = slash;
    }
}

void CrossReferenceText(ShortString& out, uint32_t ref, uint32_t flags) {
    out.length = 0;
    uint32_t kind = SymRefGetKind(ref);
    // The mask leaves out bit 11, so kinds 0x500 and 0xD00 are both treated as owners of contact
    // slots. The drawing code and FitColumn use the same three bits.
    switch (kind & 0x700) {
    case 0x100:
        PartnerText(out, SymRefGetMain(ref), flags);
        break;
    case 0x600:
        // The partner takes precedence; the link stands in when there is no partner.
        PartnerText(out, SymRefGetMain(ref) ? SymRefGetMain(ref) : SymRefGetLink(ref), flags);
        break;
    case 0x500:
        // QueFindByOwner continues after the slot it is given: 0 starts the walk and a result of 0
        // ends it.
        for (uint32_t slot = QueFindByOwner(0, ref); slot != 0; slot = QueFindByOwner(slot, ref)) {
            ShortString position;
            // A slot without a contact still adds a placeholder, so the text shows free slots in
            // their place among the taken ones.
            if (QueGetContact(slot) != 0)
                QueGetLageText(position, slot, flags);
            else
                PartnerText(position, 0, flags);
            PStringAppend(out, position);
            PStringAppend(out, " ");
        }
        break;
    default:
        break;
    }
}

// The text a sort code orders the rows by, when the code orders by that text alone (compared without letter case,
// then by position); false for the codes that compare otherwise.
bool SortText(ShortString& out, uint32_t ref, uint32_t code) {
    switch (code) {
    case 3:
        SymRefGetText(out, ref, 5);
        return true;
    case 5:
        SymRefGetKenAnlText(out, ref, 0);
        return true;
    case 6:
        SymRefGetKenOrtText(out, ref, 0);
        return true;
    case 10:
        SymRefGetTypField(out, ref, 0);
        return true;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        SymRefGetText(out, ref, int(code - 11));
        return true;
    default:
        return false;
    }
}

// A row as the sort sees it: the numbers and the text its sort code orders by, taken once (the text folded with
// CharFoldUpper, as the loose comparison folds at every comparison), then its position or its tag's keys, so that
// the sort's comparisons fetch and fold nothing.
struct SortRow {
    uint32_t ref;
    // Numbers a sort code does not use stay 0 in every row; they compare equal and leave the
    // decision to the next field.
    int64_t first, second, third;
    std::string folded;
    uint16_t keys;
    int32_t lage;
    int16_t h, v;
};

std::string FoldedText(const ShortString& text) {
    std::string folded(size_t(text.length), '\0');
    for (int k = 0; k < text.length; ++k)
        folded[size_t(k)] = char(CharFoldUpper(uint8_t(text.text[k])));
    return folded;
}

// Whether the code's order ends with the tag's keys instead of the position: the designation by page and by path,
// where the keys decide last and equal keys leave the rows equal.
bool SortEndsWithKeys(uint32_t code, uint32_t flags) {
    uint32_t style = flags & kBmkStyleMask;
    return code == 7 && (style == kBmkStyleByPage || style == kBmkStyleByPath);
}

// The row of a reference for the sort code: the letter, the sign, the designation as the numbering style orders it
// (by page: column, letter, row; by path: letter, position word; numbered: letter, number; otherwise the tag's name),
// the first pin's label (its sort key, then the label), or a column's text; every other code by position alone.
SortRow MakeSortRow(uint32_t ref, uint32_t code, uint32_t flags) {
    SymRef r;
    SymRefGetRecord(ref, r);
    SortRow row{ref, 0, 0, 0, std::string(), 0, r.lage, r.ptH, r.ptV};
    ShortString text;
    // A text code needs no numbers: the folded text decides, and the position already stored in
    // the row settles ties.
    if (SortText(text, ref, code)) {
        row.folded = FoldedText(text);
        return row;
    }
    uint32_t tag = SymRefGetKen(ref);
    int64_t letter = KenGetKind(tag) & 31;
    switch (code) {
    case 1:
        row.first = letter;
        break;
    case 2:
        row.first = SymRefGetSign(ref);
        break;
    case 7:
        switch (flags & kBmkStyleMask) {
        case kBmkStyleByPage:
            // The last decimal digit of the position is the row and the rest is the column: 1234
            // gives first 123 and third 4. References in one column are thus grouped by letter
            // before their row counts.
            row.first = r.lage / 10, row.second = letter, row.third = r.lage % 10;
            row.keys = KenGetKeys(tag);
            break;
        case kBmkStyleByPath:
            row.first = letter, row.second = r.lage;
            row.keys = KenGetKeys(tag);
            break;
        case kBmkStyleNumbered:
            row.first = letter, row.second = KenGetNumber(tag);
            // No keys are taken here because SortEndsWithKeys is false for this style; equal
            // numbers fall back to the position.
            break;
        default:
            KenGetName(text, tag, 0);
            row.folded = FoldedText(text);
            break;
        }
        break;
    case 8:
        SymRefGetPinLabel(text, ref, 0);
        // The sort key decides first and the folded label separates labels that share a key.
        row.first = PinSortKey(text);
        row.folded = FoldedText(text);
        break;
    default:
        break;
    }
    return row;
}

// The references in the order of the sort code; equal rows keep their order.
void SortByCode(std::vector<uint32_t>& refs, uint32_t code) {
    if (refs.empty()) return;
    uint32_t flags = DisplayFlags();
    // Settled once for the whole sort, from the same flags the rows are built with; the comparison
    // and the row contents must agree on the style.
    bool endsWithKeys = SortEndsWithKeys(code, flags);
    std::vector<SortRow> rows;
    rows.reserve(refs.size());
    for (uint32_t ref : refs)
        rows.push_back(MakeSortRow(ref, code, flags));
    // The numbers in turn; the folded texts byte by byte as unsigned bytes, a shorter one first on a common start,
    // as the loose comparison does; then the keys (a row first only with smaller keys) or the position as
    // SymRefComparePosition orders it.
    // The rows stay in place and their places are sorted: a place moves at no cost, a row with its text would not.
    std::vector<uint32_t> order(rows.size());
    for (size_t k = 0; k < rows.size(); ++k)
        order[k] = uint32_t(k);
    std::stable_sort(order.begin(), order.end(), [&rows, endsWithKeys](uint32_t x, uint32_t y) {
        const SortRow& a = rows[x];
        const SortRow& b = rows[y];
        if (a.first != b.first) return a.first < b.first;
        if (a.second != b.second) return a.second < b.second;
        if (a.third != b.third) return a.third < b.third;
        int c = a.folded.compare(b.folded);
        if (c != 0) return c < 0;
        if (endsWithKeys) return a.keys < b.keys;
        if (a.lage != b.lage) return a.lage < b.lage;
        if (a.h != b.h) return a.h < b.h;
        return a.v < b.v;
    });
    for (size_t k = 0; k < order.size(); ++k)
        refs[k] = rows[order[k]].ref;
}

// GerFilterRows stores hidden references as negative numbers, so anything below 1 becomes 0 here.
// Callers treat 0 as a row without a reference.
uint32_t RefOfRow(ListWindowRecord* r, int32_t row) {
    int32_t v = GerRowRecord(r, row);
    return v >= 1 ? uint32_t(v) : 0;
}

// ---- Bars ----

void MakeToolbar(ListWindowRecord* r) {
    r->toolBar = ItemBarCreate(r->head.window, 0, 0, 512, 54, EditionCurrent() == Edition::Zarvo ? 6 : 3);
    if (r->toolBar == nullptr) return;
    float x = 8;
    for (int32_t id : {544, 545, 554})
        x = ItemBarAppendIconButton(r->toolBar, x, 4, id, 0, kVisibleEnabled);
    // Only the fullest edition filters the list by page: the others list every open page's devices.
    if (EditionCurrent() != Edition::Zarvo) return;
    x += 16;
    x = ItemBarAppendCell(r->toolBar, x, 14, 36, 22, 140, 1, kItemKindIconCell | kVisibleEnabled);
    ItemBarAppendCell(r->toolBar, x - 1, 14, 36, 22, 139, 3, kItemKindIconCell | kVisibleEnabled);
    // Items 4 and 5 are the two cells appended just above, id 140 for the unfiltered list and id
    // 139 for the page filter. ClickIconCell uses the same item numbers, so a button added before
    // them shifts both places.
    ItemBarSetActive(r->toolBar, (r->flags & kListSecondBar) ? 5 : 4);
}

void MakeTabBar(ListWindowRecord* r) {
    r->tabBar = ItemBarCreate(r->head.window, 0, 0, 512, 33, 7);
    if (r->tabBar == nullptr) return;
    float x = 16;
    // The tab ids equal r->mode and also the item numbers, which is why the mode can be passed to
    // ItemBarSetActive as it is.
    for (int32_t id = 1; id <= 7; ++id)
        x = ItemBarAppendTab(r->tabBar, x, 11, id, 0, kVisibleEnabled);
    ItemBarSetActive(r->tabBar, r->mode);
}

void MakePageBar(ListWindowRecord* r) {
    r->secondBar = ItemBarCreate(r->head.window, 0, 0, 512, float(r->secondBarHeight), 4);
    if (r->secondBar == nullptr) return;
    float x = 16;
    // The ids are those ClickSecondBar handles: 135 steps back, 139 goes to the schematic window's
    // page and 137 steps on. Taking 1 off x makes neighbouring cells overlap by one.
    for (int32_t id : {135, 139, 137})
        x = ItemBarAppendCell(r->secondBar, x, 2, 20, 16, id, 2, kItemKindIconCell | kVisibleEnabled) - 1;
    // This label is item 4, the number PageBarShowPage addresses. Its value is the page map's
    // entry for the page number, with a negative number treated as 0.
    ItemBarAppendCell(r->secondBar, x + 8, 2, 512, 16, 0, PgeMapGet(uint32_t(std::max(0, r->pageNumber))),
                      kItemKindListLabel | kItemVisible);
}

void MakeHeader(ListWindowRecord* r) {
    r->header = ItemBarCreate(r->head.window, 0, 0, 512, 17, 31);
    if (r->header == nullptr) return;
    for (const Column& c : kColumns) {
        // The id joins the column set and the code: 0x500 for the list's own columns and 0x600 for
        // the article columns. Code 10 becomes 0x50A, and the mark column becomes 0x580 through
        // its extra 0x80. Readers mask with 0xF1F, which drops that bit again.
        int32_t id = int32_t(0x500 | c.code) | (c.code == 0 ? 0x80 : 0);
        ItemBarAppendListCell(r->header, c.width, id, c.code == 0 ? 147 : c.align, c.flags);
    }
    for (const ArticleColumn& c : kArticleColumns)
        ItemBarAppendListCell(r->header, c.width, int32_t(0x600 | c.code), 0, 0);
    ListApplyColumnSets(r);
}

// An out-of-range mode falls back to 2 before it indexes kTabs. The layout must follow the change
// of visible columns, since Bind and GerChooseTab take the content width from the header's frame
// afterwards.
void ApplyTabColumns(ListWindowRecord* r) {
    if (r->mode < 1 || r->mode > 7) r->mode = 2;
    ItemBarShowByMask(r->header, kTabs[r->mode - 1].columns);
    ItemBarLayout(r->header);
}

void PageBarShowPage(ListWindowRecord* r) {
    if (r->secondBar) ItemBarChangeItemValue(r->secondBar, 4, int32_t(PgeMapGet(uint32_t(std::max(0, r->pageNumber)))));
}

// GerFilterRows rebuilds the row map and returns the number of shown rows; that count must reach
// the window before the table is redrawn from the new map.
void Refilter(ListWindowRecord* r) {
    ListSetRowCount(r, GerFilterRows(r));
    ListRedrawTable(r->head.window);
    ListWindowInvalidateStatus(r);
}

// ---- Hooks ----

void Init(ListWindowRecord* r) {
    r->flags = 0x202053;
    r->pageNumber = EditionCurrent() == Edition::Zarvo ? WindowGetListPage(GraphicSchematicWindow()) : 0;
    r->secondBarHeight = 20;
    r->mode = 2;
    r->exportOptions = 2;
    r->recordCount = int32_t(SymRefCount());
    r->rowCount = int32_t(SymRefCountUsed());
    r->rowMap = ListRowMapCreate(r->recordCount);
}

// The order matters: the tab's columns are applied to the finished header, the content width is
// read after that layout, and the filter comes last because it asks the header for the active sort
// column.
void Bind(ListWindowRecord* r) {
    MakeToolbar(r);
    MakeTabBar(r);
    MakePageBar(r);
    MakeHeader(r);
    ApplyTabColumns(r);
    r->horizontalOrigin = 0;
    r->contentWidth = int32_t(ItemBarGetFrame(r->header).w);
    r->verticalOrigin = 0;
    r->rowCount = GerFilterRows(r);
}

void DrawReferenceCell(ListWindowRecord* r, uint32_t ref, const FloatRect& cell) {
    uint32_t kind = SymRefGetKind(ref);
    ShortString text;
    switch (kind & 0x700) {
    case 0x100: {
        uint32_t partner = SymRefGetMain(ref);
        int32_t direction = 0;
        // The arrow is -1 for a partner at an earlier or the same position, 1 for a later one and
        // 0 when there is no partner.
        if (Exists(partner)) direction = SymRefGetLage(partner) <= SymRefGetLage(ref) ? -1 : 1;
        ListDrawArrowGlyph(cell.x + 4, cell.y + 4, 1, direction);
        PartnerText(text, partner, 0);
        ListDrawCellText(r, cell.x + 12, cell.y, 48, cell.h, text, 2);
        break;
    }
    case 0x600:
        PartnerText(text, SymRefGetMain(ref) ? SymRefGetMain(ref) : SymRefGetLink(ref), 0);
        ListDrawCellText(r, cell.x, cell.y, 60, cell.h, text, 2);
        break;
    case 0x500: {
        // A project of 1000 pages or more gets wider steps. The first 12 of a step go to the
        // contact glyph, which leaves 50 or 44 for the position text.
        float step = pro.pages >= 1000 ? 62 : 56;
        float x = cell.x;
        for (uint32_t slot = QueFindByOwner(0, ref); slot != 0; slot = QueFindByOwner(slot, ref)) {
            ListDrawContactGlyph(x + 8, cell.y + 3, 1, QueGetKind(slot));
            if (QueGetContact(slot) != 0)
                QueGetLageText(text, slot, 0);
            else
                PartnerText(text, 0, 0);
            ListDrawCellText(r, x + 12, cell.y, step - 12, cell.h, text, 0);
            x += step;
        }
        break;
    }
    default:
        break;
    }
}

// The printed cross references of a reference: a termination point's arrow and its partner's position, a PLC
// point's partner, or a contactor's slots, each with a half-size contact and the position of its contact.
void DrawPrintedReferences(uint32_t ref, const FloatRect& cell) {
    ShortString text;
    switch (SymRefGetKind(ref) & 0x700) {
    case 0x100: {
        uint32_t partner = SymRefGetMain(ref);
        int32_t direction = 0;
        if (Exists(partner)) direction = SymRefGetLage(partner) <= SymRefGetLage(ref) ? -1 : 1;
        ListDrawArrowGlyph(cell.x + 1, cell.y + 2, 0.5f, direction);
        PartnerText(text, partner, 0);
        ListDrawText(cell.x + 10, cell.y, 48, cell.h, text, 2);
        break;
    }
    case 0x600:
        PartnerText(text, SymRefGetMain(ref) ? SymRefGetMain(ref) : SymRefGetLink(ref), 0);
        ListDrawText(cell.x, cell.y, 48, cell.h, text, 2);
        break;
    case 0x500: {
        float x = cell.x;
        for (uint32_t slot = QueFindByOwner(0, ref); slot != 0; slot = QueFindByOwner(slot, ref)) {
            if (GfxContext* ctx = CurrentContext) {
                // The saved state confines the shift and the half scale to the glyph; the position
                // text below is drawn in the normal scale. The glyph sits at 0, 0 because the
                // origin has been moved to its place.
                GfxSaveGState(ctx);
                GfxTranslateCTM(ctx, x + 4, cell.y + 1);
                GfxScaleCTM(ctx, 0.5, 0.5);
                ListDrawContactGlyph(0, 0, 1, QueGetKind(slot));
                GfxRestoreGState(ctx);
            }
            if (QueGetContact(slot) != 0)
                QueGetLageText(text, slot, 0);
            else
                PartnerText(text, 0, 0);
            // The text starts 10 into the step and is 46 wide, which fills the step of 56 exactly.
            ListDrawText(x + 10, cell.y, 46, cell.h, text, 0);
            x += 56;
        }
        break;
    }
    default:
        break;
    }
}

// The pop-up of the article column's cell button.
void ClickCellButton(ListWindowRecord* r) {
    uint32_t ref = RefOfRow(r, r->currentRow);
    // The menu belongs to the type column alone; a click in another column or on a row without a
    // reference does nothing.
    if (ref == 0 || ListColumnCode(r->header, r->currentColumn) != kGerType) return;
    static_cast<void>(GerArticleMenu(r, ref));
}

// The reference of a shown row; none for an unmarked one while only marked rows are output.
int32_t OutputRecord(ListWindowRecord* r, int32_t row) {
    uint32_t ref = RefOfRow(r, row);
    if (ref == 0 || ((r->flags & kListOutputMarked) && !Marked(ref))) return 0;
    return int32_t(ref);
}

// The device list's own columns and the article fields of the reference's type.
void OutputCellText(ListWindowRecord*, ShortString& out, int32_t record, int32_t id) {
    out.length = 0;
    uint32_t kind = uint32_t(id) & 0xF00;
    // The mask keeps the column set and the five-bit code, so the mark column's 0x580 arrives as
    // 0x500. Ids of other sets leave the text empty.
    if (kind == 0x500 || kind == 0x600) GerCellText(out, uint32_t(record), uint32_t(id) & 0xF1F);
}

void OutputDrawCell(ListWindowRecord* r, const FloatRect& rect, int32_t item, int32_t record) {
    uint32_t ref = uint32_t(record);
    uint32_t id = uint32_t(ItemBarGetItemId(r->header, item));
    // Article codes reuse numbers of the list's own columns, 4 and 9 for instance. The set is
    // therefore tested too, or an article column could be drawn as cross references.
    if ((id & 0xF00) != 0x600 && (id & 31) == kGerReferences) {
        DrawPrintedReferences(ref, rect);
        return;
    }
    ShortString text;
    GerCellText(text, ref, id & 0xF1F);
    ListOutputDrawText(r, rect, item, text);
}

void DrawRows(ListWindowRecord* r, const FloatRect& region) {
    float height = ListTableFrame(r).h;
    for (int32_t row = ListFirstVisibleRow(r); row <= r->rowCount; ++row) {
        // Rows run downwards, so the first one that starts below the table ends the loop.
        if (ListRowY(r, row) > height) break;
        uint32_t ref = RefOfRow(r, row);
        if (ref == 0) continue;
        ListForEachVisibleCell(r, row, region, [&](int32_t item, uint32_t code, FloatRect cell) {
            if (code == kGerMark) {
                // The check is 14 wide and centred: a cell of width 22 leaves 4 on either side.
                if (Marked(ref)) ListDrawCheck(FloatRect{cell.x + (cell.w - 14) / 2, cell.y + 3, 14, 14});
                return;
            }
            if (code == kGerReferences) {
                DrawReferenceCell(r, ref, cell);
                return;
            }
            if (code == kGerType) {
                // The text gives up 10 at the right for the triangle even where the kind takes no
                // article, so the texts of the column share one width.
                FloatRect narrowed{cell.x, cell.y, cell.w - 10, cell.h};
                if (SymKindTakesArticle(SymRefGetKind(ref))) ListDrawTriangle(narrowed.x + narrowed.w, cell.y + 1);
                ShortString text;
                GerCellText(text, ref, code);
                ListDrawCellText(r, narrowed.x, narrowed.y, narrowed.w, narrowed.h, text, 0);
                return;
            }
            ShortString text;
            // The full item id is used instead of code, so that GerCellText also receives the
            // column set.
            GerCellText(text, ref, uint32_t(ItemBarGetItemId(r->header, item)) & 0xF1F);
            ListDrawCellText(r, cell.x, cell.y, cell.w, cell.h, text, ItemBarGetItemValue(r->header, item) & 15);
        });
    }
}

// Writes the edited text to the reference and then refreshes whatever shows it: list columns, the
// parts list for location and type, and the schematic windows. A nonzero status is a message
// number; it is shown with the refused text and returned. Row 0 references and columns without a
// case return 0 and do not mark the project modified.
int32_t CommitCell(ListWindowRecord* r, const ShortString& text) {
    uint32_t ref = RefOfRow(r, r->currentRow);
    if (ref == 0) return 0;
    uint32_t code = ListColumnCode(r->header, r->currentColumn);
    int32_t status = 0;
    switch (code) {
    case kGerLocation:
        status = EditSetLocation(text, ref, SymRefGetPage(ref), DisplayFlags());
        // A refused location leaves the reference's edit flag and the other windows alone.
        if (status == 0) {
            SymRefSetFlags(ref, kSymMarkTagEdited);
            if (Win* parts = ListWindowOfKind(kWindowPartsList)) StkLocationChanged(parts, ref);
            // The mask has bit n for column code n. The designation is redrawn along with the
            // location.
            ListWindowRedrawItems(r->head.window, 1u << kGerLocation | 1u << kGerDesignation);
            for (Win* w : WinList())
                if (GetWindowKind(w) == kWindowSchematic) WindowRefreshChangedFieldsAndClear(w);
        }
        break;
    case kGerType:
        EditApplyArticleField(text, ref, 0);
        if (Win* parts = ListWindowOfKind(kWindowPartsList)) StkRefreshWindow(parts);
        ListWindowRedrawItems(r->head.window, 1u << kGerType);
        for (Win* w : WinList())
            if (GetWindowKind(w) == kWindowSchematic) WindowRefreshChangedFieldsAndClear(w);
        break;
    case kGerDenotation: {
        uint32_t cls = SymRefGetKind(ref) & 0x700;
        // References of classes 0x100 and 0x600 do not take this text here; the edit ends with
        // message 12803.
        if (cls == 0x100 || cls == 0x600) {
            status = 12803;
            break;
        }
        EditApplyText0(text, ref);
        ListWindowsRefreshColumns(1u << kGerDenotation);
        for (Win* w : WinList())
            if (GetWindowKind(w) == kWindowSchematic) WindowRefreshChangedFieldsAndClear(w);
        break;
    }
    case 12:
    case 13:
    case 14:
    case 15:
        // Column codes run 11 ahead of the text numbers, so code 12 edits text 1 and code 15 edits
        // text 4.
        EditApplySymbolText(text, ref, int(code - 11));
        ListWindowsRefreshColumns(1u << code);
        for (Win* w : WinList())
            if (GetWindowKind(w) == kWindowSchematic) WindowRefreshChangedFieldsAndClear(w);
        break;
    default:
        return 0;
    }
    if (status == 0)
        ListMarkModified();
    else
        AlertMessageBeep(status, nullptr, &text);
    return status;
}

// Returning ch accepts the key and returning 0 refuses it. maxLength is set for the accepted
// columns and left as it was otherwise.
uint32_t CellKey(ListWindowRecord* r, uint32_t ch, int32_t& maxLength) {
    uint32_t code = ListColumnCode(r->header, r->currentColumn);
    if (code == kGerLocation || code == kGerDesignation)
        maxLength = 30;
    else if (code == kGerType)
        maxLength = 63;
    else if (code >= 11 && code <= 15)
        maxLength = 250;
    else
        return 0;
    return ch;
}

void EditCell(ListWindowRecord* r) {
    uint32_t ref = RefOfRow(r, r->currentRow);
    if (ref == 0 || !ItemBarTestItemFlags(r->header, r->currentColumn, kColumnEditable)) return;
    uint32_t code = ListColumnCode(r->header, r->currentColumn);
    ShortString text;
    GerCellText(text, ref, code);
    ListCurrentCellRect(r);
    if (!ListEditOpen(r, ShortStringToStd(text), ItemBarGetItemValue(r->header, r->currentColumn) & 15,
                      code >= 11 ? 8193 : 0))
        return;
    // The field is made 12 narrower so that it does not cover the cell's triangle.
    if (code == kGerType) {
        GfxRect f = ViewGetFrame(r->openField);
        ViewSetFrame(r->openField, {f.x, f.y, f.w - 12, f.h});
    }
}

bool CellString(ListWindowRecord*, int32_t record, uint32_t code, std::string& out) {
    ShortString text;
    GerCellText(text, uint32_t(record), code);
    out = ShortStringToStd(text);
    return true;
}

bool CellReplaceable(ListWindowRecord* r) {
    // Both flags must be set, hence the comparison with the pair: an editable column hidden by the
    // current tab must not be changed by a replace.
    return RefOfRow(r, r->currentRow) != 0 && r->currentColumn >= 1 &&
           ItemBarTestItemFlags(r->header, r->currentColumn, kColumnVisible | kColumnEditable) ==
               (kColumnVisible | kColumnEditable);
}

int32_t CursorAt(ListWindowRecord* r, FloatPoint point) {
    return ListMarkingCursorAt(r, point, kGerMark);
}

// Recounts over the whole table, then brings the mark column and the status line up to date;
// callers change the marks first.
void RedrawMarks(ListWindowRecord* r) {
    r->markedCount = CountMarked();
    ListRedrawMarkColumn(r);
    ListWindowInvalidateStatus(r);
}

// Clears marks throughout the reference table, including rows the tab or page filter hides.
// SelectAll, by contrast, marks the shown rows alone.
void UnmarkAll(ListWindowRecord* r) {
    for (uint32_t i = 1; i <= SymRefCount(); ++i)
        if (SymRefGetKind(i) != 0) SetMarked(i, false);
    r->markedCount = 0;
    ListRedrawMarkColumn(r);
    ListWindowInvalidateStatus(r);
}

void SelectAll(ListWindowRecord* r) {
    for (int32_t row = 1; row <= r->rowCount; ++row)
        if (uint32_t ref = RefOfRow(r, row)) SetMarked(ref, true);
    RedrawMarks(r);
}

// In the mark column a drag toggles the rows it spans and a plain click toggles one. In other
// columns a click acts just with the Option key, and marks references that share the cell's value.
void ClickCell(ListWindowRecord* r, FloatPoint point) {
    uint32_t code = ListColumnCode(r->header, r->currentColumn);
    uint32_t ref = RefOfRow(r, r->currentRow);
    if (code == kGerMark) {
        ListSetCellPressed(r, true);
        bool dragged = false;
        FloatRect band = ListTrackMarquee(r, point, dragged);
        ListSetCellPressed(r, false);
        if (dragged) {
            int32_t first = ListRowAtY(r, band.y), last = ListRowAtY(r, band.y + band.h);
            // Each row is toggled on its own, so a drag over mixed rows inverts them and does not
            // make them alike.
            for (int32_t row = first; row <= last; ++row)
                if (uint32_t each = RefOfRow(r, row)) SetMarked(each, !Marked(each));
        } else if (ref != 0) {
            SetMarked(ref, !Marked(ref));
        }
        RedrawMarks(r);
        return;
    }
    if (!(ListCurrentModifiers() & WinModOption) || ref == 0) return;
    if (!ListTrackCellPress(r, point)) return;
    // Shift is read again after the press has been tracked, so its state at the end of the click
    // chooses between marking and unmarking.
    GerMarkSameValue(r, ref, code, (ListCurrentModifiers() & WinModShift) != 0);
}

// Gives the width for a column: fixed for the narrow columns, otherwise the widest cell among the
// shown rows and at least 32.
int32_t FitColumn(ListWindowRecord* r, uint32_t code) {
    if (code <= 1) return 32;
    if (code == kGerPath) return 40;
    if (code == kGerConnection) return 36;
    int32_t widest = 32;
    for (int32_t row = 1; row <= r->rowCount; ++row) {
        uint32_t ref = RefOfRow(r, row);
        if (ref == 0) continue;
        int32_t w = 0;
        if (code == kGerReferences) {
            uint32_t cls = SymRefGetKind(ref) & 0x700;
            if (cls == 0x100)
                w = 60;
            else if (cls == 0x500) {
                int32_t slots = 0;
                for (uint32_t s = QueFindByOwner(0, ref); s != 0; s = QueFindByOwner(s, ref))
                    ++slots;
                w = 12 + 48 * slots;
            }
        } else {
            ShortString text;
            GerCellText(text, ref, code);
            // The type column adds 12 for the triangle at its right edge.
            w = ListTextWidth(r, text) + (code == kGerType ? 12 : 0);
        }
        widest = std::max(widest, w);
    }
    return widest;
}

void ClickHeader(ListWindowRecord* r, FloatPoint point, int32_t item) {
    if (ItemBarTrack(r->header, point, item) == 0) return;
    if (ListColumnCode(r->header, item) == kGerMark) {
        UnmarkAll(r);
        return;
    }
    // The sort column must be switched before the filter runs, because GerFilterRows reads the
    // active column from the header. The mark column never gets here: a click on its header clears
    // the marks instead.
    ListToggleActiveItem(r->header, item);
    int32_t shown = GerFilterRows(r);
    r->rowCount = shown;
    ListRedrawTable(r->head.window);
    ItemBarRedrawItem(r->header, item);
}

void ToolbarCommand(ListWindowRecord* r, int32_t command) {
    // Printing and export are served by the list output commands; the label button prints marker labels.
    if (command == kListCommandLabels) static_cast<void>(LabelPrint(r));
}

// Returns 1 when the key was used and 0 when it was not. Keys count just while the page filter is
// on; a used key that finds no page still returns 1 and leaves the list as it is.
int32_t KindKey(ListWindowRecord* r, uint32_t ch) {
    if (!(r->flags & kListSecondBar)) return 0;
    int32_t page = r->pageNumber;
    if (ch == 28 || ch == '-')
        page = PgeMapPreviousUsed(r->pageNumber);
    else if (ch == 29 || ch == '+')
        page = PgeMapNextUsed(r->pageNumber);
    else if (ch == '*')
        page = WindowGetPageNumber(GraphicSchematicWindow());
    else if (ch >= '0' && ch <= '9')
        page = GerPageFromKey(r, ch - '0', EventGetTicks());
    else
        return 0;
    if (page > 0) GerSetPage(r, page);
    return 1;
}

void ClickTab(ListWindowRecord* r, int32_t id) {
    GerChooseTab(r, id);
}

void ClickSecondBar(ListWindowRecord* r, int32_t id) {
    int32_t page = r->pageNumber;
    if (id == 135) page = PgeMapPreviousUsed(r->pageNumber);
    if (id == 137) page = PgeMapNextUsed(r->pageNumber);
    if (id == 139) page = WindowGetPageNumber(GraphicSchematicWindow());
    // An id without a step leaves page at the current number, for which GerSetPage returns at
    // once.
    if (page > 0) GerSetPage(r, page);
}

void ClickIconCell(ListWindowRecord* r, int32_t id) {
    if (id == 139 || id == 140) GerSetPageFilter(r, id == 139);
    ListSetActiveItem(r->toolBar, id == 139 ? 5 : 4);
}

void Refresh(ListWindowRecord* r) {
    // The filtered page may have gone since the last refresh. The nearest used page takes its
    // place before the filter runs, since GerFilterRows compares against that page.
    if ((r->flags & kListSecondBar) && PgeMapGet(uint32_t(std::max(0, r->pageNumber))) == 0) {
        r->pageNumber = std::max(0, PgeMapNearestUsed(r->pageNumber));
        PageBarShowPage(r);
    }
    if (int32_t(SymRefCount()) != ListRowMapCount(r->rowMap)) ListRowMapResize(r->rowMap, int32_t(SymRefCount()));
    ListSetRowCount(r, GerFilterRows(r));
    ListRedrawTable(r->head.window);
}

} // namespace

// Connects the general list window to this list. Init and Bind set up the record and the bars,
// GerFilterRows fills the row map from tab, sort column and page, and drawing, editing and output
// go from a row through that map to a reference and on to GerCellText. The initializers must stay
// in the order in which ListKindHooks declares its members, and members not named here take their
// default value.
const ListKindHooks kDeviceListHooks = {
    .init = Init,
    .bind = Bind,
    .drawRows = DrawRows,
    .commitCell = CommitCell,
    .cellKey = CellKey,
    .editCell = EditCell,
    .cellString = CellString,
    .rowRecord = GerRowRecord,
    .cellReplaceable = CellReplaceable,
    .cursorAt = CursorAt,
    .unmarkAll = UnmarkAll,
    .selectAll = SelectAll,
    .clickCell = ClickCell,
    .clickCellButton = ClickCellButton,
    .fitColumn = FitColumn,
    .clickHeader = ClickHeader,
    .toolbarCommand = ToolbarCommand,
    .kindKey = KindKey,
    .clickTab = ClickTab,
    .clickSecondBar = ClickSecondBar,
    .clickIconCell = ClickIconCell,
    .refresh = Refresh,
    .outputDrawCell = OutputDrawCell,
    .outputRecord = OutputRecord,
    .outputCellText = OutputCellText,
};

// Gives the text of one cell and its length; an unused reference gives an empty text. Drawing,
// editing, column fitting and output share it, so they show the same wording.
int32_t GerCellText(ShortString& out, uint32_t ref, uint32_t code) {
    out.length = 0;
    if (!Exists(ref)) return 0;
    // Article columns are looked up through the reference's type: 0x613 asks the parts list for
    // code 19 of that type.
    if ((code & 0xF00) == 0x600) return StkCellText(out, SymRefGetTyp(ref), code & 31);
    uint32_t flags = DisplayFlags();
    switch (code & 31) {
    case kGerKind:
        SymRefGetKenLetter(out, ref);
        if (out.length == 0) out = ShortStringFrom("-");
        break;
    case kGerSymbol:
        out = SymbolGetCode(SymRefGetSign(ref));
        break;
    case kGerName:
        SymRefGetText(out, ref, 5);
        if (out.length > 0) LibraryTranslateName(out, 1);
        break;
    case kGerPath:
        SymRefGetLageText(out, ref, flags);
        break;
    case kGerInstallation:
        SymRefGetKenAnlText(out, ref, flags);
        break;
    case kGerLocation:
        SymRefGetKenOrtText(out, ref, flags);
        break;
    case kGerDesignation:
        SymRefGetKenName(out, ref, flags);
        break;
    case kGerConnection:
        SymRefGetPinLabel(out, ref, 0);
        break;
    case kGerReferences:
        CrossReferenceText(out, ref, flags);
        break;
    case kGerType:
        SymRefGetTypField(out, ref, 0);
        break;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        // The mask must come before the subtraction: 0x50C gives 12 and so text 1.
        SymRefGetText(out, ref, int(code & 31) - 11);
        break;
    default:
        break;
    }
    return out.length;
}

// Rebuilds the row map and returns the number of shown rows, which the caller must store or pass
// on. References of the tab that lie on other pages stay in the map as negative numbers: 7, 3 and
// 9 with 3 elsewhere become 7, -3 and 9, and the result is 2. The tab and the sort column are read
// afresh on each call.
int32_t GerFilterRows(ListWindowRecord* r) {
    if (r->mode < 1 || r->mode > 7) r->mode = 2;
    const Tab& tab = kTabs[r->mode - 1];
    uint32_t sortCode = r->header ? ListActiveColumnCode(r->header) : 0;
    // The references of the tab in table order, then sorted; a stable sort keeps equal rows in table order.
    std::vector<uint32_t> refs;
    uint32_t n = SymRefCount();
    refs.reserve(n);
    for (uint32_t i = 1; i <= n; ++i) {
        uint32_t kind = SymRefGetKind(i);
        if (kind != 0 && (kind & tab.mask) == tab.value) refs.push_back(i);
    }
    SortByCode(refs, sortCode);
    if (r->rowMap == nullptr) r->rowMap = ListRowMapCreate(0);
    ListRowMapResize(r->rowMap, int32_t(refs.size()));
    // The page number is turned into the page map's entry, the value that SymRefGetPage is
    // compared with.
    uint32_t page = (r->flags & kListSecondBar) ? PgeMapGet(uint32_t(std::max(0, r->pageNumber))) : 0;
    int32_t shown = 0;
    for (size_t p = 0; p < refs.size(); ++p) {
        bool show = !(r->flags & kListSecondBar) || SymRefGetPage(refs[p]) == page;
        ListRowSet(r->rowMap, int32_t(p + 1), show ? int32_t(refs[p]) : -int32_t(refs[p]));
        if (show) ++shown;
    }
    // recordCount includes the rows hidden by the page filter, while the returned count leaves
    // them out.
    r->recordCount = int32_t(refs.size());
    r->markedCount = CountMarked();
    return shown;
}

// With the page filter on, the map has hidden entries in between, so the row number is first
// turned into a place in the map. Without it nothing is hidden and the two are the same.
int32_t GerRowRecord(ListWindowRecord* r, int32_t row) {
    if (r->flags & kListSecondBar) return ListRowGet(r->rowMap, ListRowMapPosition(r->rowMap, row));
    return ListRowGet(r->rowMap, row);
}

void GerSetPage(ListWindowRecord* r, int32_t page) {
    if (page == r->pageNumber) return;
    // Set before the filter and the label, which both read it.
    r->pageNumber = page;
    ListSetRowCount(r, GerFilterRows(r));
    PageBarShowPage(r);
}

void GerChooseTab(ListWindowRecord* r, int32_t tab) {
    if (tab < 1 || tab > 7) return;
    r->mode = tab;
    if (r->tabBar) ItemBarSetActive(r->tabBar, tab);
    ApplyTabColumns(r);
    // A new tab shows other rows, so the list goes back to its top. The content width is taken
    // after ApplyTabColumns has laid out the tab's columns.
    r->verticalOrigin = 0;
    ListSetContentWidth(r, int32_t(ItemBarGetFrame(r->header).w));
    Refilter(r);
    if (r->contentView) ViewInvalidate(r->contentView);
}

// Asking for the state already in force does nothing. The flag is changed first, since both the
// layout and the row filter depend on it.
void GerSetPageFilter(ListWindowRecord* r, bool on) {
    if (on == ((r->flags & kListSecondBar) != 0)) return;
    if (on) {
        r->flags |= kListSecondBar;
        PageBarShowPage(r);
    } else {
        r->flags &= ~kListSecondBar;
    }
    ListLayout(r);
    Refilter(r);
}

// Turns typed digits into a page in use. A digit less than 46 ticks after the previous one extends
// the current page number: page 1 followed by 2 gives 12. A result of 0 or above the limit starts
// from page 1.
int32_t GerPageFromKey(ListWindowRecord* r, uint32_t digit, uint32_t ticks) {
    if (PgeMapFirstUsed() <= 0) return r->pageNumber;
    int32_t page = int32_t(digit);
    // The unsigned difference stays right when the tick counter wraps round.
    if (ticks - LastDigitTicks < 46) page = r->pageNumber * 10 + int32_t(digit);
    LastDigitTicks = ticks;
    // The limit is the project's page count, held below the size of the page map; a count of 0
    // allows the whole map.
    int32_t limit = int32_t(std::min<uint32_t>(pro.pages > 0 ? pro.pages : kPageMapSlots - 1, kPageMapSlots - 1));
    if (page > limit || page < 1) page = 1;
    // Searches upwards and wraps from the limit to 1: with a limit of 5, a start at 4 tries 4, 5,
    // 1, 2 and 3. Without a hit the current page stays.
    for (int32_t n = page, steps = 0; steps <= limit; ++steps) {
        if (PgeMapGet(uint32_t(n)) != 0) return n;
        n = n >= limit ? 1 : n + 1;
    }
    return r->pageNumber;
}

// Marks, or with unmark clears, the references that agree with ref in the column's value. It goes
// through the whole table, so references hidden by the tab or page filter change as well.
void GerMarkSameValue(ListWindowRecord* r, uint32_t ref, uint32_t code, bool unmark) {
    auto same = [&](uint32_t other) -> bool {
        switch (code) {
        case kGerKind: {
            ShortString a, b;
            SymRefGetKenLetter(a, ref);
            SymRefGetKenLetter(b, other);
            // An empty letter matches nothing, so a click on a reference without one does not mark
            // the others that lack it.
            return a.length > 0 && PStringEqual(a, b);
        }
        case kGerSymbol:
        case kGerName:
            // Symbol and name both compare the symbol number, not the shown text.
            return SymRefGetSign(ref) == SymRefGetSign(other);
        case kGerPath:
            return SymRefGetLage(ref) == SymRefGetLage(other);
        case kGerInstallation:
            return SymRefGetKenAnl(ref) == SymRefGetKenAnl(other);
        case kGerLocation:
            return SymRefGetKenOrt(ref) == SymRefGetKenOrt(other);
        case kGerDesignation:
            return SymRefGetKen(ref) == SymRefGetKen(other);
        case kGerType:
            return SymRefGetTyp(ref) == SymRefGetTyp(other);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: {
            ShortString a;
            SymRefGetText(a, ref, int(code - 11));
            return SymRefTextEquals(a, other, int(code - 11));
        }
        default:
            return other == ref;
        }
    };
    // These columns do not mark by shared value; the click toggles the one reference, whatever
    // unmark says.
    bool toggleOnly = code == kGerConnection || code == kGerReferences || code == kGerMark || code > 15;
    if (toggleOnly) {
        SetMarked(ref, !Marked(ref));
    } else {
        for (uint32_t i = 1; i <= SymRefCount(); ++i)
            if (SymRefGetKind(i) != 0 && same(i)) SetMarked(i, !unmark);
    }
    RedrawMarks(r);
}

// ---- The refreshers the rest of the program calls ----

void GerRefreshWindow(Win* window) {
    // The window's kind is checked because callers may pass a list window of another kind, which
    // has to be left untouched.
    if (ListWindowRecord* r = ListRecordOf(window); r && WindowRecordKind(&r->head) == kWindowDeviceList) Refresh(r);
}

void GerFitColumns(Win* window) {
    // The kind is not checked here: any list window with a header gets its content width set to
    // the header's width.
    if (ListWindowRecord* r = ListRecordOf(window); r && r->header)
        ListSetContentWidth(r, int32_t(ItemBarGetFrame(r->header).w));
}
