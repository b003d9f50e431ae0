/*
 * Builds list tables and fills them from the project's data. ListGetTemplate puts a kind's column
 * words into the shared array ListTemplate, and ListTemplateWidth, ListCreate and ListAddColumns
 * then read it, so it must run before them. Rows store only a reference per line; ObjListRefresh
 * renews these from the kind's row source, and ListGetCellText turns a reference and a column code
 * into text whenever a cell is read. Changed object data therefore shows without a refresh, while
 * added or removed objects need one.
 */
#include "render/list_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/data_buffer.h"
#include "core/designation_columns.h"
#include "core/device_tags.h"
#include "core/edition.h"
#include "core/object_constructors.h"
#include "core/page_table.h"
#include "core/parts_list_order.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/record_array.h"
#include "core/shape_geometry.h"
#include "core/symbol_refs.h"
#include "core/system_helpers.h"
#include "core/table_hooks.h"
#include "render/fields.h"
#include "render/rail_articles.h"
#include "render/text_box.h"
#include "texts/text_lookup.h"

// Working copy of one template, counted from 1 and overwritten by the next successful
// ListGetTemplate. Finish creating one table before fetching the template of another kind.
uint32_t ListTemplate[kListTemplateMax + 1];

namespace {

constexpr uint32_t kWide = 0xFF; // marks the first column whose width follows the "=" part of designations
constexpr uint32_t L = 0, C = 1, R = 2;

// Packs a column word: the code in the low 16 bits, the width in bits 16 to 23, the justification
// from bit 24. T(0x706, 40, C) is 0x01280706. Widths must stay below 255, which is kWide; 0 stands
// for the default width given by the caller.
constexpr uint32_t T(uint32_t code, uint32_t width = 0, uint32_t just = L) {
    return code | (width << 16) | (just << 24);
}

struct Template {
    uint32_t kind;
    std::vector<uint32_t> words;
};

// Adds the codes first..last with one width and justification.
void Range(std::vector<uint32_t>& v, uint32_t first, uint32_t last, uint32_t width, uint32_t just = L) {
    for (uint32_t c = first; c <= last; ++c)
        v.push_back(T(c, width, just));
}

// Built on the first call and then kept for the whole run. For that reason kWide stays unresolved
// in here: the width it stands for depends on display flags that can change, so ListGetTemplate
// settles it at each fetch. The codes carry the table kind as well as group and field, which lets
// ListGetCellText work from the code alone.
const std::vector<Template>& Templates() {
    static const std::vector<Template> templates = [] {
        std::vector<Template> t;
        std::vector<uint32_t> v;
        v = {T(0x100, 0, R), T(0x101, 0, C), T(0x10F, 0, C), T(0x102, 0, C), T(0x10C), T(0x10D), T(0x10A), T(0x10B)};
        Range(v, 0x104, 0x107, 120);
        t.push_back({kListPge, v});
        v = {T(0x501, kWide), T(0x503), T(0x504), T(0x507, 100)};
        Range(v, 0x508, 0x50C, 120);
        v.push_back(T(0x581, 120));
        for (uint32_t c : {0x582, 0x586, 0x588, 0x589, 0x58A, 0x58B, 0x585, 0x583, 0x584, 0x587})
            v.push_back(T(c));
        t.push_back({kListGer, v});
        v = {T(0x611, kWide), T(0x613), T(0x614), T(0x615, 0, C), T(0x61F, 0, C), T(0x617), T(0x618)};
        Range(v, 0x619, 0x61C, 120);
        v.insert(v.end(), {T(0x621, kWide), T(0x625, 0, C)});
        Range(v, 0x628, 0x62C, 120);
        v.insert(v.end(), {T(0x631, kWide), T(0x633), T(0x635, 0, C)});
        Range(v, 0x638, 0x63C, 120);
        v.insert(v.end(), {T(0x641, kWide), T(0x645, 0, C)});
        Range(v, 0x648, 0x64C, 120);
        t.push_back({kListKle, v});
        v = {T(0x701, kWide), T(0x704), T(0x706, 40, C), T(0x703)};
        Range(v, 0x708, 0x70C, 120);
        v.insert(v.end(), {T(0x707), T(0x78B), T(0x711, kWide), T(0x713), T(0x731, kWide), T(0x733), T(0x737)});
        Range(v, 0x738, 0x73C, 120);
        t.push_back({kListKab, v});
        v = {T(0x908), T(0x904), T(0x905)};
        Range(v, 0x909, 0x90C, 120);
        v.insert(v.end(), {T(0x961, kWide), T(0x963), T(0x964), T(0x967)});
        Range(v, 0x968, 0x96C, 120);
        t.push_back({kListMod, v});
        v = {T(0xA91, 0, C), T(0xA92, 0, C), T(0xA80), T(0xA81, 120)};
        Range(v, 0xA82, 0xA8C, 0);
        t.push_back({kListStk, v});
        v = {T(0xC91), T(0xC01, kWide), T(0xC80), T(0xC81, 120)};
        for (uint32_t c : {0xC82, 0xC88, 0xC89, 0xC8A, 0xC8B, 0xC8C, 0xC85, 0xC83, 0xC84, 0xC87})
            v.push_back(T(c));
        t.push_back({kListDev, v});
        v = {T(0xE04), T(0xE05, 0, C), T(0xE07)};
        Range(v, 0xE09, 0xE0C, 0);
        v.insert(v.end(), {T(0xE31, kWide), T(0xE35, 0, C)});
        Range(v, 0xE39, 0xE3C, 120);
        v.insert(v.end(), {T(0xE41, kWide), T(0xE45, 0, C)});
        Range(v, 0xE49, 0xE4C, 120);
        t.push_back({kListCon, v});
        return t;
    }();
    return templates;
}

// Read afresh at each use, so a changed setting takes effect with the next text or template
// fetched.
uint32_t DisplayFlags() {
    return pro.bmk;
}

// Text of field f of the symbol reference r; 0, meaning no such object, leaves the text empty.
// Shared by all kinds whose cells describe a symbol, after the caller has followed the column's
// group to the right one. pin matters for field 5 alone.
void ListCellRefText(ShortString& out, int32_t& flags, uint32_t r, int f, int pin) {
    out.length = 0;
    flags = 0;
    if (r < 1) return;
    switch (f) {
    case 1:
        SymRefGetDesignation(out, r, DisplayFlags());
        break;
    case 3:
        SymRefGetKenOrtText(out, r, DisplayFlags());
        break;
    case 4:
        SymRefGetLageText(out, r, 0);
        break;
    case 5:
        SymRefGetPinLabel(out, r, pin);
        break;
    case 6:
        SymRefGetLageText(out, SymRefGetMain(r), DisplayFlags() & 7);
        break;
    case 7:
        SymRefGetTypField(out, r, 0);
        break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        // Fields 8 to 12 become the free texts 0 to 4 through f & 7. They are the ones flagged
        // kCellFreeText.
        SymRefGetText(out, r, f & 7);
        flags = kCellFreeText;
        break;
    default:
        break;
    }
}

// Takes a page record, not a page number: callers map the number first, and 0 gives an empty text.
// Fields 4 to 7 are reported as translatable; a field without a case stays empty.
void ListCellPageText(ShortString& out, int32_t& flags, uint32_t page, int f) {
    out.length = 0;
    flags = 0;
    if (!page) return;
    switch (f) {
    case 0:
        FillNumberTemplateText(out, "####", PgeGetNumber(page));
        break;
    case 1:
    case 2:
        PgeGetText(out, page, f);
        break;
    case 4:
    case 5:
    case 6:
    case 7:
        PgeGetText(out, page, f);
        flags = kCellTranslatable;
        break;
    case 10:
        PgeGetAnlText(out, page, DisplayFlags());
        break;
    case 11:
        PgeGetOrtText(out, page, DisplayFlags());
        break;
    case 12:
        PageDateText(out, page, false, 3);
        break;
    case 13:
        PageDateText(out, page, true, 3);
        break;
    case 15:
        PgeGetFormatText(out, page);
        break;
    default:
        break;
    }
}

void ArticleField(ShortString& out, int32_t& flags, uint32_t type, int f, bool translatable) {
    TypGetField(out, type, f);
    // Only the fields 1 and 7 can be translatable, and only where the caller allows it; the cable
    // table passes false.
    flags = (translatable && (f == 1 || f == 7)) ? kCellTranslatable : 0;
}

// The words of a source list, word 0 being 0; empty when the source gives no list.
std::vector<uint32_t> WordsOf(DataBuffer* list) {
    std::vector<uint32_t> words;
    // An empty vector means that there is no source at all, while a source without entries gives
    // the single word 0. SourceList relies on this difference: in the first case the table keeps
    // its rows, in the second they are cleared.
    if (!list) return words;
    size_t n = DataLength(list) / 4;
    for (size_t i = 0; i < n; ++i)
        words.push_back(LoadU32(DataBytes(list) + 4 * i));
    // The function takes over the caller's reference to the list, so the result of a query can be
    // passed in directly and must not be used afterwards.
    ReleaseRef(list);
    if (words.empty()) words.push_back(0);
    return words;
}

// The row source of a table; false when it gives no list (the rows then stay).
bool SourceList(const ListItemHead& h, bool full, std::vector<uint32_t>& words) {
    uint32_t kind = h.kind & kListKindMask;
    words.clear();
    switch (kind) {
    case kListAbb:
        if (h.choice == 0)
            words = WordsOf(SymRefListSorted(0xFF0, 0x110, DisplayFlags()));
        else if (h.choice == 1)
            words = WordsOf(SymRefListSorted(0xFFF, 0x111, DisplayFlags()));
        else if (h.choice == 2)
            words = WordsOf(SymRefListSorted(0xFFF, 0x112, DisplayFlags()));
        else
            words = WordsOf(SymRefListByNumber(0xFF0, 0x100, h.number));
        return !words.empty();
    case kListGer:
        if (h.choice == 0)
            words = WordsOf(SymRefListSorted(0xC00, 0xC00, DisplayFlags()));
        else if (h.choice == 1 && full)
            words = WordsOf(SymRefListSortedMarked(0x800, 0x800, 0x1000, DisplayFlags()));
        return !words.empty();
    case kListKle: {
        // The leading 0 keeps entry 1 at index 1, which is where a table with first = 1 starts
        // reading. Number 0 takes every entry. The result is true even when nothing matches, so
        // the table is then emptied.
        words.push_back(0);
        uint32_t n = KleCount();
        for (uint32_t t = 1; t <= n; ++t)
            if (h.number == 0 || SymRefGetKen(KleGetSym(t)) == h.number) words.push_back(t);
        return true;
    }
    case kListKab: {
        DataBuffer* list = WordListCreate(1);
        WordListAppend(list, 0);
        uint32_t n = SymRefCount();
        for (uint32_t r = 1; r <= n; ++r) {
            if ((SymRefGetKind(r) & 0x1F00) != 0x1A00) continue;
            // Several symbols can share one value of SymRefGetKen; the first one met stands for
            // all, so each gets a single row. The list must hold its leading 0 before the first
            // insertion, as WordsOf expects of word 0.
            if (WordListFindKen(list, int32_t(SymRefGetKen(r))) > 0) continue;
            SymRefInsertByKey(list, r, pro.bmkCompact);
        }
        words = WordsOf(list);
        return true;
    }
    case kListMod: {
        DataBuffer* list = WordListCreate(1);
        WordListAppend(list, 0);
        uint32_t n = SymRefCount();
        for (uint32_t r = 1; r <= n; ++r) {
            if ((SymRefGetKind(r) & kSymClassMask) != kSymPlcPoint) continue;
            // Number 0 takes all points, any other value only those whose SymRefGetKen equals it.
            // Unlike the cable list, symbols with the same value each get a row.
            if (h.number != 0 && SymRefGetKen(r) != h.number) continue;
            SymRefInsertByText0(list, r);
        }
        words = WordsOf(list);
        return true;
    }
    case kListStk: {
        // Bit 0 of the choice limits the table to types with flag 0x1000. That selection is
        // renewed in a full refresh only; in others, and with no types at all, the rows stay.
        if ((h.choice & 1) && !full) return false;
        uint32_t n = TypCount();
        if (n == 0) return false;
        IndexArray* order = IndexArrayCreate(int32_t(n));
        StkSortIndex(order, h.number);
        words.push_back(0);
        for (uint32_t i = 1; i <= n; ++i) {
            // The index array supplies the order, and the type number it yields is what the row
            // stores. Filtering after sorting keeps the remaining types in that order.
            uint32_t t = IndexArrayGet(order, int32_t(i));
            if ((h.choice & 1) && !(TypGetFlags(t) & 0x1000)) continue;
            words.push_back(t);
        }
        ReleaseRef(order);
        return true;
    }
    case kListDev:
        // Only the fullest edition has cabinet lists to fill these tables from; elsewhere they keep their rows.
        if (EditionCurrent() != Edition::Zarvo) return false;
        words = WordsOf(CabListArticleRefs(h.number));
        return !words.empty();
    default:
        return false;
    }
}

// Every row slot is cleared, then filled from the list's words from word `first` on, as many as the list holds.
void ListRowsCopy(uint8_t* item, int32_t rows, int32_t first, const std::vector<uint32_t>& words) {
    // Clearing first removes references left over from a longer list. With the words 0, 7, 9,
    // first = 2 and three rows, the rows become 9, 0, 0. A negative first, or one past the end,
    // leaves the whole table empty.
    for (int32_t i = 1; i <= rows; ++i)
        ListSetRowRef(item, i, 0);
    if (first < 0 || words.size() <= size_t(first)) return;
    for (int32_t i = 1; i <= rows && size_t(first) + size_t(i - 1) < words.size(); ++i)
        ListSetRowRef(item, i, words[size_t(first) + size_t(i - 1)]);
}

void RefreshItem(uint8_t* item, bool full) {
    ListItemHead h{};
    if (!ItemLoad(item, h)) return;
    // The count in the head is limited to the slots the item has, so the writes cannot run past
    // the item into the next one.
    int32_t rows = std::min<int32_t>(h.rows, ListItemRowSlots(item));
    uint32_t kind = h.kind & kListKindMask;
    // These two kinds need no source list: their rows are consecutive numbers, 33, 34, 35 and so
    // on for first = 33. Numbers past the last page are stored too, and ListGetCellText shows them
    // as empty.
    if (kind == kListPge || kind == kListCon) {
        for (int32_t i = 1; i <= rows; ++i)
            ListSetRowRef(item, i, uint32_t(h.first + i - 1));
        return;
    }
    std::vector<uint32_t> words;
    if (!SourceList(h, full, words)) return;
    ListRowsCopy(item, rows, h.first, words);
}

} // namespace

// Returns the number of words put into ListTemplate, at most kListTemplateMax. Bits of kind
// outside the mask are ignored. A kind without a template, such as kListAbb, gives 0 and leaves
// the array as it was.
int32_t ListGetTemplate(uint32_t kind) {
    for (const Template& t : Templates()) {
        if (t.kind != (kind & kListKindMask)) continue;
        int32_t n = std::min<int32_t>(int32_t(t.words.size()), kListTemplateMax);
        for (int32_t i = 0; i < n; ++i) {
            uint32_t w = t.words[size_t(i)];
            // Replaces the marker by a real width: 0x00FF0501 becomes 0x00500501 for 80, or
            // 0x00780501 for 120 when display flag 0x4000 is set. Code and justification are
            // untouched.
            if (((w >> 16) & 0xFF) == kWide) w = (w & ~0xFF0000u) | ((DisplayFlags() & 0x4000 ? 120u : 80u) << 16);
            ListTemplate[i + 1] = w;
        }
        return n;
    }
    return 0;
}

// Uses the same rule for width 0 as ListAddColumns, so the frame made by ListCreate matches the
// columns added later. Eight words without a width and four of 120 give 8 * 80 + 480 = 1120 at a
// default of 80.
float ListTemplateWidth(int32_t n, float defaultWidth) {
    float sum = 0;
    for (int32_t i = 1; i <= std::min(n, kListTemplateMax); ++i) {
        uint32_t w = (ListTemplate[i] >> 16) & 0xFF;
        sum += w ? float(w) : defaultWidth;
    }
    return sum;
}

// Creates the table as a selected object whose head already announces n columns, although
// ListAddColumns has to add them afterwards. All 32 rows start empty and need a refresh. The Pen's
// rotation, line width and line colour are set for the new object and not restored.
uint32_t ListCreate(GraphicRecord* g, uint32_t kind, int32_t n, float defaultWidth) {
    if (!g) return 0;
    Pen.rotation = 0;
    Pen.lineWidth = 1.0f;
    Pen.lineColor = 0;
    ListItemHead h{};
    // The remainder of the graphic's null point keeps the table on the 40-unit raster that starts
    // there: null.x = 95 gives 160 + 15 = 175.
    h.frame.x = 160 + std::fmod(g->null.x, 40.0f);
    h.frame.y = 160 + std::fmod(g->null.y, 40.0f);
    h.frame.w = ListTemplateWidth(n, defaultWidth);
    // The frame height is the header plus the rows: 40 + 32 * 16 = 552. If one of these starting
    // values changes, the others must follow.
    h.frame.h = 552;
    h.header = 40;
    h.height = 16;
    // Stored before kind is masked, so option bits passed by the caller stay in the head; only the
    // comparisons below need the bare kind.
    h.kind = 0x3000 + kind;
    kind &= kListKindMask;
    if (kind == kListKle || kind == kListMod) {
        h.choice = kListChoiceKen;
    } else if (kind == kListDev) {
        h.choice = kListChoiceOrt;
        h.number = 1;
    }
    h.first = 1;
    h.rows = 32;
    h.columns = int16_t(n);
    uint8_t head[48];
    std::memcpy(head, &h, sizeof head);
    uint32_t rows[32] = {};
    return ObjNewList(g, head, rows, kStatusSelected);
}

// Adds one column item per word of ListTemplate, in order. The Pen is borrowed to measure the
// titles and gets its font, face and size back at the end. The return value is n as passed, or 0
// when there is nothing to do.
int32_t ListAddColumns(GraphicRecord* g, uint32_t kind, int32_t n, float defaultWidth) {
    if (n < 1 || !g) return 0;
    int32_t savedFont = Pen.font, savedFace = Pen.face;
    float savedSize = Pen.textSize;
    for (int32_t i = 1; i <= std::min(n, kListTemplateMax); ++i) {
        uint32_t t = ListTemplate[i];
        ColumnItemHead c{};
        c.head.code = kItemColumn;
        uint32_t w = (t >> 16) & 0xFF;
        c.width = w ? float(w) : defaultWidth;
        // The whole word is stored, width and justification bits included, so readers must mask
        // out the part of the code they need.
        c.column = t;
        c.cellFont = 21;
        c.cellSize = 12;
        c.cellJust = uint16_t((t >> 24) & 3);
        c.cellLines = 1;
        c.titleFont = 21;
        c.titleFace = 1;
        c.titleSize = 12;
        c.titleJust = c.cellJust;
        ShortString title;
        title.length = 0;
        GetFieldLabel(title, 182, int32_t(t & 0xFFF));
        // The Pen must match the title style set above, because the line count measured here is
        // stored with the column. The 8 taken off the width is the same as in
        // ListColumnTitleLines.
        Pen.font = 21;
        Pen.face = 1;
        Pen.textSize = 12;
        c.titleLines =
            uint16_t(TextCountLinesPen(c.width - 8, reinterpret_cast<const uint8_t*>(title.text), title.length));
        c.titleLength = int16_t(title.length);
        uint8_t head[48];
        std::memcpy(head, &c, sizeof head);
        ObjAddColumn(g, head, title.text);
    }
    Pen.font = savedFont;
    Pen.face = savedFace;
    Pen.textSize = savedSize;
    return n;
}

// Rows count from 1. Neither this function nor ListGetRowRef compares row with the size of the
// table; callers limit it, as RefreshItem does through ListItemRowSlots.
void ListSetRowRef(uint8_t* item, int32_t row, uint32_t reference) {
    ItemSetU32(item, ListItemRowAt(row), reference);
}

// What the reference means depends on the table kind: a page number, a symbol, a terminal entry,
// an article type or a connection. In every kind 0 marks an empty row.
uint32_t ListGetRowRef(const uint8_t* item, int32_t row) {
    return ItemU32(item, ListItemRowAt(row));
}

// The pointers lead into the stream itself, so writing through them changes the table, and they
// must be fetched again after anything that inserts or removes bytes. Index 0 holds column 1.
// Items too short for a column head are skipped, which also shifts the numbers of those behind
// them.
std::vector<uint8_t*> ListColumns(GraphicRecord* g, uint32_t blockOffset, uint8_t* item) {
    std::vector<uint8_t*> columns;
    for (uint8_t* p = ObjItemNext(g, blockOffset, item); p; p = ObjItemNext(g, blockOffset, p))
        if (ItemCode(p) == kItemColumn && ItemSize(p) >= sizeof(ColumnItemHead)) columns.push_back(p);
    return columns;
}

// Works on a block that is given by its address instead of a graphic and an offset. The search
// ends at the next main item, so columns that belong to a following object in the block are not
// taken.
std::vector<const uint8_t*> ListBlockColumns(uint8_t* block, const uint8_t* item) {
    std::vector<const uint8_t*> columns;
    for (uint8_t* next = ObjBlockItemNext(block, const_cast<uint8_t*>(item)); next;
         next = ObjBlockItemNext(block, next))
        if (ItemCode(next) == kItemColumn)
            columns.push_back(next);
        else if (ItemIsMain(ItemCode(next)))
            break;
    return columns;
}

uint8_t* ListColumnAt(GraphicRecord* g, uint32_t blockOffset, uint8_t* item, int32_t column) {
    std::vector<uint8_t*> columns = ListColumns(g, blockOffset, item);
    return (column >= 1 && size_t(column) <= columns.size()) ? columns[size_t(column - 1)] : nullptr;
}

// Adds up the first n columns, or all of them when there are fewer; n = 0 gives 0, the offset of
// the first column from the table's left side.
float ListColumnsWidth(GraphicRecord* g, uint32_t blockOffset, uint8_t* item, int32_t n) {
    float sum = 0;
    int32_t k = 0;
    for (uint8_t* c : ListColumns(g, blockOffset, item)) {
        if (k++ >= n) break;
        sum += ItemF32(c, offsetof(ColumnItemHead, width));
    }
    return sum;
}

int32_t ListGetCellText(ShortString& out, const uint8_t* item, int32_t row, uint32_t columnCode) {
    out.length = 0;
    int32_t flags = 0;
    if (!item) return 0;
    uint32_t r = ListGetRowRef(item, row);
    // The kind comes from the column code, not from the table's head. An unknown kind beeps and
    // returns before the row is looked at, so it does so for empty rows as well.
    uint32_t kind = columnCode & kListKindMask;
    int g = int((columnCode >> 4) & 0xF);
    int f = int(columnCode & 0xF);
    uint16_t number = ItemU16(item, offsetof(ListItemHead, number));
    switch (kind) {
    case kListPge:
    case kListAbb:
    case kListGer:
    case kListKle:
    case kListKab:
    case kListMod:
    case kListStk:
    case kListDev:
    case kListCon:
        break;
    default:
        Beep();
        return 0;
    }
    if (r == 0) return 0;
    switch (kind) {
    case kListPge:
        // Rows are numbered on past the last page by RefreshItem; those beyond pro.pages stay
        // blank, even in the number column.
        if (r > pro.pages) return 0;
        if (f == 0)
            FillNumberTemplateText(out, "####", int32_t(r));
        else
            ListCellPageText(out, flags, PgeMapGet(r), f);
        break;
    case kListAbb:
        // The group chooses whose field is shown: 5 the main symbol of the row's reference, 6 its
        // link, any other the reference itself.
        ListCellRefText(out, flags, g == 5 ? SymRefGetMain(r) : g == 6 ? SymRefGetLink(r) : r, f, 0);
        break;
    case kListGer:
        if (g == 0)
            ListCellRefText(out, flags, r, f, 0);
        else if (g == 8)
            ArticleField(out, flags, SymRefGetTyp(r), f, true);
        else if (g == 14)
            ProGetString(out, f, 250);
        else if (g == 15)
            ListCellPageText(out, flags, SymRefGetPage(r), f);
        break;
    case kListKle:
        if ((columnCode & 0xF0F) == 0x60E || (columnCode & 0xF0F) == 0x60F) break;
        if (g >= 1 && g <= 4) {
            static const int columns[] = {3, 6, 7, 8};
            // A connection word holds the symbol above the low byte and the pin in it: 0x1205 is
            // pin 5 of symbol 0x12. An unconnected place gives symbol 0 and thus an empty text.
            uint32_t word = KleGetConnection(r, columns[g - 1]);
            ListCellRefText(out, flags, word >> 8, f, int(word & 0xFF));
        }
        break;
    case kListKab:
        if (g == 0) {
            if (f == 6)
                SymRefCountCableWires(out, r);
            else
                ListCellRefText(out, flags, r, f, 0);
        } else if (g == 1 || g == 3 || g == 4) {
            // Groups 1, 3 and 4 look up a terminal entry that belongs to the cable, with 0, 7 or 8
            // as the place to search.
            ListCellRefText(out, flags, KleFindByCable(r, g == 1 ? 0 : g == 3 ? 7 : 8), f, 0);
        } else if (g == 8) {
            ArticleField(out, flags, SymRefGetTyp(r), f, false);
        }
        break;
    case kListMod:
        if (g == 6)
            ListCellRefText(out, flags, (SymRefGetKind(r) & kSymOwnTag) ? SymRefGetMain(r) : SymRefGetLink(r), f, 0);
        else
            ListCellRefText(out, flags, r, f, 0);
        break;
    case kListStk:
        // Types that are not in use give an empty text although their rows still hold a reference.
        if (TypCount() == 0 || TypGetUsed(r) < 1) break;
        if (g == 8) {
            ArticleField(out, flags, r, f, true);
        } else if (g == 9 && f == 1) {
            FillNumberTemplateText(out, "#####", int32_t(r));
        } else if (g == 9 && f == 2) {
            TypGetUsedText(out, r);
        }
        break;
    case kListDev:
        if (CabGetListCount() == 0) break;
        if (g == 0 && f == 1)
            SymRefGetKenName(out, r, DisplayFlags());
        else if (g == 8)
            ArticleField(out, flags, SymRefGetTyp(r), f, true);
        else if (g == 9 && f == 1 && EditionCurrent() == Edition::Zarvo)
            CabGetPositionNumber(out, number, r); // the running number on the rail: no rails with articles elsewhere
        break;
    case kListCon:
        if (g == 0) {
            ListCellRefText(out, flags, ConGetSym(r), f, 0);
        } else if (g == 3 || g == 4) {
            // Groups 3 and 4 are the two ends of the connection, asked for as 4 and 5. The word is
            // split into symbol and pin as for the terminal table.
            uint32_t word = ConGetEnd(r, g == 3 ? 4 : 5);
            ListCellRefText(out, flags, word >> 8, f, int(word & 0xFF));
        }
        break;
    default:
        break;
    }
    return flags;
}

// Refreshes every table in the object's block. Only row references are rewritten, never sizes, so
// offsets and item pointers stay valid. With full false, the choices that SourceList reserves for
// a full refresh keep their rows.
void ObjListRefresh(GraphicRecord* g, ObjectEntry* entry, bool full) {
    if (!g || !entry) return;
    uint32_t block = entry->offset;
    for (uint8_t* p = ObjItemFirst(g, block); p; p = ObjItemNext(g, block, p))
        if (uint8_t(ItemCode(p)) == kKindList) RefreshItem(p, full);
}

void GraphicRefreshNewLists(GraphicRecord* g) {
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        // The mask covers the kind byte and two status bits. Equality therefore asks for a list
        // that is selected and has the other masked bit clear, as opposed to testing the selection
        // alone.
        if (e && (e->status & 0x9000FF) == (kStatusSelected | kKindList)) ObjListRefresh(g, e, true);
    }
}
