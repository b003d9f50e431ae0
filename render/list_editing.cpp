/*
 * Answers where a list table's cells lie and which accept typing, and changes its widths, title
 * height, row count and text styles in place in the graphic's object stream. A table is one list
 * item followed in its block by column items, reached through ListItemOf and the column lookups of
 * the table code. A cell is addressed by a column counted from 1 and a row, where row 0 is the
 * title line. Starting an edit copies the stored style into the global Pen, and
 * ObjListSetTextStyle copies the Pen back.
 */
#include "render/list_editing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "core/data_buffer.h"
#include "core/geometry.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project_lists.h"
#include "core/shape_geometry.h"
#include "core/symbol_refs.h"
#include "core/system_helpers.h"
#include "render/list_table.h"
#include "render/text_box.h"

namespace {

// The size test lets callers read every ListItemHead field without further checks; a list item too
// short for its head is passed over. Null arguments and blocks without a table give null, which
// the callers turn into their own "nothing done" result.
uint8_t* ListItemOf(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry) return nullptr;
    for (uint8_t* p = ObjItemFirst(g, entry->offset); p; p = ObjItemNext(g, entry->offset, p))
        if (uint8_t(ItemCode(p)) == kKindList && ItemSize(p) >= sizeof(ListItemHead)) return p;
    return nullptr;
}

bool FieldIn(int f, std::initializer_list<int> fields) {
    return std::find(fields.begin(), fields.end(), f) != fields.end();
}

// Calls fn(column item, title style?) for the addressed styles.
int32_t ForStyles(GraphicRecord* g, ObjectEntry* entry, const std::function<void(uint8_t*, bool)>& fn) {
    uint8_t* item = ListItemOf(g, entry);
    if (!item) return 0;
    std::vector<uint8_t*> columns = ListColumns(g, entry->offset, item);
    if (columns.empty()) return 0;
    // The item's cell word packs the column into bits 8 to 12 and the row into the low byte.
    // 0x0203 addresses the cell style of column 2, 0x0200 the title style of the same column. Zero
    // or a negative word means no current cell, and then both styles of every column are visited.
    int16_t cell = ItemI16(item, offsetof(ListItemHead, cell));
    if (cell > 0) {
        int32_t c = (cell >> 8) & 0x1F, r = cell & 0xFF;
        if (c < 1 || size_t(c) > columns.size()) return 0;
        fn(columns[size_t(c - 1)], r == 0);
        return 1;
    }
    for (uint8_t* column : columns) {
        fn(column, false);
        fn(column, true);
    }
    return 1;
}

// Offsets of the cell style fields in a column item; the title's follow at kTitle further on.
constexpr size_t kFont = offsetof(ColumnItemHead, cellFont), kFace = offsetof(ColumnItemHead, cellFace),
                 kSize = offsetof(ColumnItemHead, cellSize), kJust = offsetof(ColumnItemHead, cellJust),
                 kColor = offsetof(ColumnItemHead, cellColor),
                 kTitle = offsetof(ColumnItemHead, titleFont) - offsetof(ColumnItemHead, cellFont);
// ForStyles hands its callbacks a flag instead of an offset, so one constant distance must lead
// from each cell field to its title field. The assertion checks this at the last field of the
// group, the colour.
static_assert(offsetof(ColumnItemHead, titleColor) == kColor + kTitle);

constexpr size_t kColumnCode = offsetof(ColumnItemHead, column), kColumnWidth = offsetof(ColumnItemHead, width);

} // namespace

// Titles can be typed in for every kind, even where the column is missing. For other rows the
// column code decides: its low nibble is the field, the next one the group telling which related
// object the field is read from. The row's reference must usually be set, since typed text needs
// an object to go to.
int32_t ListCellEditable(const uint8_t* item, GraphicRecord* g, uint32_t blockOffset, int32_t column, int32_t row) {
    if (row == 0) return 1;
    uint8_t* c = ListColumnAt(g, blockOffset, const_cast<uint8_t*>(item), column);
    if (!c) return 0;
    uint32_t code = ItemU32(c, kColumnCode);
    int f = int(code & 15), group = int((code >> 4) & 15);
    uint32_t ref = ListGetRowRef(item, row);
    switch (ItemU32(item, offsetof(ListItemHead, kind)) & kListKindMask) {
    case kListPge: {
        // The row holds a page number, which must first be mapped to a page record; a number
        // without a page, or a page lacking flag 0x100, refuses typing.
        uint32_t page = ref > 0 ? PgeMapGet(ref) : 0;
        return page && (PgeGetFlags(page) & 0x100) && FieldIn(f, {1, 2, 4, 5, 6, 7, 10, 11, 12, 13});
    }
    case kListGer:
        // An empty row accepts typing in field 1 alone; a filled row also in 7 to 12.
        return ref == 0 ? f == 1 : (f == 1 || (f >= 7 && f <= 12));
    case kListKle: {
        // Groups 1 to 4 pick the connection columns 3, 6, 7 and 8, the same pairing that
        // ListGetCellText uses. Slot 0 is a filler so that the group can index directly, and col 0
        // rejects the cell. A position with nothing connected is not editable either.
        static const int columns[] = {0, 3, 6, 7, 8};
        int col = group >= 1 && group <= 4 ? columns[group] : 0;
        return ref > 0 && col && KleGetConnection(ref, col) != 0 && (f == 5 || (f >= 7 && f <= 12));
    }
    case kListKab:
        return ref > 0 && f >= 8 && f <= 12;
    case kListMod:
        return ref > 0 && (group != 6 || SymRefGetLink(ref) > 0) && f >= 9 && f <= 12;
    case kListStk:
    case kListDev:
    case kListCon:
        return 0;
    default:
        return ref > 0 && f >= 7 && f <= 12;
    }
}

int32_t ListNextCell(GraphicRecord* g, ObjectEntry* entry, int32_t column, int32_t row, uint32_t modifiers) {
    uint8_t* item = ListItemOf(g, entry);
    if (!item) return (column << 8) | row;
    int32_t columns = ItemI16(item, offsetof(ListItemHead, columns)),
            count = ItemI32(item, offsetof(ListItemHead, rows));
    if (columns < 1) return (column << 8) | row;
    bool back = modifiers & kModifierShift;
    int32_t c = column, r = row;
    // The walk runs along the columns and wraps through the title row: in a table of 3 columns,
    // column 3 of row 2 is followed by column 1 of row 3, and the last row by row 0. Because
    // ListCellEditable accepts every title, the search ends there at the latest; the guard bounds
    // it in any case.
    for (int guard = 0; guard < 1 << 20; ++guard) {
        if (!back) {
            if (c >= columns) {
                c = 1;
                r = r >= count ? 0 : r + 1;
            } else {
                ++c;
            }
        } else {
            if (c < 2) {
                c = columns;
                r = r == 0 ? count : r - 1;
            } else {
                --c;
            }
        }
        if (ListCellEditable(item, g, entry->offset, c, r)) break;
    }
    return (c << 8) | r;
}

void ListCellRect(FloatRect& out, GraphicRecord* g, uint32_t blockOffset, const uint8_t* item, int32_t column,
                  int32_t row) {
    ListItemHead h{};
    ItemLoad(item, h);
    float inset = TableCellInset(item);
    std::vector<uint8_t*> columns = ListColumns(g, blockOffset, const_cast<uint8_t*>(item));
    // Column edges are not stored, so the left edge is the sum of the widths before it. The inset
    // is taken off on both sides, which makes w negative for a column narrower than two insets or
    // one that does not exist; ListCurrentCellUnturned normalizes the result.
    float x = h.frame.x + inset;
    for (int32_t k = 1; k < column && size_t(k) <= columns.size(); ++k)
        x += ItemF32(columns[size_t(k - 1)], kColumnWidth);
    float width =
        (column >= 1 && size_t(column) <= columns.size()) ? ItemF32(columns[size_t(column - 1)], kColumnWidth) : 0;
    out.x = x;
    out.w = width - 2 * inset;
    if (row >= 1) {
        // Rows are stacked below the title line at equal height: with a header of 40 and a height
        // of 16, row 3 begins 40 + 2 * 16 = 72 below the top of the frame.
        out.y = h.frame.y + h.header + float(row - 1) * h.height;
        out.h = h.height;
    } else {
        out.y = h.frame.y;
        out.h = h.header;
    }
}

float ListCurrentCellUnturned(GraphicRecord* g, ObjectEntry* entry, FloatRect& cell, FloatPoint& corner) {
    cell = {};
    corner = {};
    if (!g || !entry) return 0;
    float rotation = 0;
    // The rotation is an item of its own and counts only when it stands before the list item,
    // because the walk returns at the first table found. The current cell comes from the graphic's
    // objPart, packed like the item's cell word. Without a table, cell and corner stay zero.
    for (uint8_t* p = ObjItemFirst(g, entry->offset); p; p = ObjItemNext(g, entry->offset, p)) {
        if (ItemCode(p) == kItemRotate && ItemFits(p)) rotation = ItemF32(p, offsetof(ValueItem, value));
        if (uint8_t(ItemCode(p)) != kKindList || ItemSize(p) < sizeof(ListItemHead)) continue;
        ListCellRect(cell, g, entry->offset, p, (g->objPart >> 8) & 0x1F, g->objPart & 0xFF);
        RectNormalize(cell);
        FloatRect frame = ItemRect(p);
        corner = {frame.x, frame.y};
        return rotation;
    }
    return 0;
}

void ListCurrentCellFrame(GraphicRecord* g, ObjectEntry* entry, FloatRect& out) {
    FloatPoint corner{};
    float rotation = ListCurrentCellUnturned(g, entry, out, corner);
    if (rotation != 0) {
        AffineMatrix m;
        MatrixSetRotation(m, corner.x, corner.y, rotation);
        MatrixMapRect(m, out);
    }
}

// Prepares the global state an editor needs, not just the text: the Pen takes the five style
// fields, and fldKind the low 16 bits of the column code, or 0 for a title. When the table or the
// column is missing, Pen and fldKind keep their values and the text is empty.
int32_t ListEditCellText(GraphicRecord* g, ObjectEntry* entry, ShortString& out) {
    out.length = 0;
    uint8_t* item = ListItemOf(g, entry);
    if (!item) return 0;
    int32_t c = (g->objPart >> 8) & 0x1F, r = g->objPart & 0xFF;
    uint8_t* column = ListColumnAt(g, entry->offset, item, c);
    if (!column) return 0;
    size_t base = r >= 1 ? 0 : kTitle;
    Pen.font = ItemU16(column, kFont + base);
    Pen.face = ItemU16(column, kFace + base);
    Pen.textSize = ItemF32(column, kSize + base);
    Pen.justification = ItemU16(column, kJust + base);
    Pen.textColor = ItemU32(column, kColor + base);
    if (r >= 1) {
        Pen.lineSpacing = 1;
        g->fldKind = int16_t(ItemU32(column, kColumnCode) & 0xFFFF);
        return ListGetCellText(out, item, r, ItemU32(column, kColumnCode));
    }
    // A title may wrap, so its stored line count goes into the pen, whereas a cell uses 1. Titles
    // have no flags, hence the plain 0 returned below.
    Pen.lineSpacing = ItemU16(column, offsetof(ColumnItemHead, titleLines));
    g->fldKind = 0;
    ObjColnGetTitle(out, column);
    return 0;
}

void ListSetHeaderHeight(GraphicRecord* g, uint8_t* item, float y) {
    // The minimum is applied after snapping, so that a coarse snap step cannot pull the title line
    // below 16.
    ItemSetF32(item, offsetof(ListItemHead, header), std::max(16.0f, GraphicSnapValue(g, y - ItemRect(item).y)));
}

// TextCountLinesPen measures with the global Pen, so the title's font, face and size are put there
// for the call and the former values restored afterwards. The wrap width is the column width less
// 8, as in ListAddColumns; both must agree or the count would change without any edit.
void ListColumnTitleLines(uint8_t* columnItem, const uint8_t* title, int32_t length) {
    int32_t savedFont = Pen.font, savedFace = Pen.face;
    float savedSize = Pen.textSize;
    Pen.font = ItemU16(columnItem, offsetof(ColumnItemHead, titleFont));
    Pen.face = ItemU16(columnItem, offsetof(ColumnItemHead, titleFace));
    Pen.textSize = ItemF32(columnItem, offsetof(ColumnItemHead, titleSize));
    ItemSetU16(columnItem, offsetof(ColumnItemHead, titleLines),
               uint16_t(TextCountLinesPen(ItemF32(columnItem, kColumnWidth) - 8, title, length)));
    Pen.font = savedFont;
    Pen.face = savedFace;
    Pen.textSize = savedSize;
}

void ListSetColumnWidth(GraphicRecord* g, uint32_t blockOffset, uint8_t* item, float x, int32_t column) {
    std::vector<uint8_t*> columns = ListColumns(g, blockOffset, item);
    if (column < 1 || size_t(column) > columns.size()) return;
    // x is the dragged right edge of the column. With the frame at 160 and a first column of 80,
    // dragging column 2 to x = 300 gives 300 - 240 = 60 before snapping; results under 24 become
    // 24.
    float left = ItemRect(item).x;
    for (int32_t k = 1; k < column; ++k)
        left += ItemF32(columns[size_t(k - 1)], kColumnWidth);
    uint8_t* c = columns[size_t(column - 1)];
    ItemSetF32(c, kColumnWidth, std::max(24.0f, GraphicSnapValue(g, x - left)));
    // The title's bytes follow the column head directly. Its line count must be renewed here
    // because it depends on the width just stored.
    int32_t length = ItemCountedLength(c, offsetof(ColumnItemHead, titleLength), sizeof(ColumnItemHead));
    ListColumnTitleLines(c, c + sizeof(ColumnItemHead), length);
}

bool ObjListGetHead(GraphicRecord* g, ObjectEntry* entry, uint8_t* out48) {
    uint8_t* item = ListItemOf(g, entry);
    if (!item) return false;
    std::memcpy(out48, item, sizeof(ListItemHead));
    return true;
}

// The `oldSize` bytes at the stream offset become `newSize` zero bytes; returns the change of the stream's length.
static int32_t GraphicStreamReplaceBytes(GraphicRecord* g, uint32_t offset, int32_t oldSize, int32_t newSize) {
    return DataReplaceRange(g->stream, int32_t(offset), oldSize, nullptr, newSize);
}

int32_t ObjListReplaceHead(GraphicRecord* g, ObjectEntry* entry, const uint8_t* head48) {
    uint8_t* item = ListItemOf(g, entry);
    if (!item || !head48) {
        Beep();
        return 0;
    }
    ListItemHead now{}, next{};
    ItemLoad(item, now);
    std::memcpy(&next, head48, sizeof next);
    // The old count is taken from the slots the item really has, not from its rows field, since it
    // decides how many bytes are replaced.
    int32_t oldCount = ListItemRowSlots(item);
    int32_t newCount = std::max<int32_t>(0, next.rows);
    // An item's size is a 16-bit word, so the table is cut to what fits below 0xFFFC: (65532 - 48)
    // / 4 = 16371 rows.
    if (48 + 4 * int64_t(newCount) > 0xFFFC) newCount = (0xFFFC - 48) / 4;
    now.choice = next.choice;
    now.number = next.number;
    now.first = next.first;
    now.rows = newCount;
    now.header = next.header;
    now.height = next.height;
    now.kind = next.kind;
    // With the count unchanged the row references stay as they are and only the head is rewritten.
    if (newCount == oldCount) {
        std::memcpy(item, &now, sizeof now);
        return 0;
    }
    uint32_t block = entry->offset;
    // The position is kept as a stream offset, and the head is stored before the bytes are
    // replaced, because item must not be used once the stream has changed. Going from 32 to 40
    // rows sets the item size to 48 + 160 = 208 and returns a change of 32.
    uint32_t rowsAt = block + uint32_t(item - ObjGetBlock(g, block)) + uint32_t(sizeof(ListItemHead));
    now.head.size = uint16_t(sizeof(ListItemHead) + 4 * size_t(newCount));
    std::memcpy(item, &now, sizeof now);
    int32_t change = GraphicStreamReplaceBytes(g, rowsAt, 4 * oldCount, 4 * newCount);
    // The block's size word still holds the old size, so the block is reached through the stream itself.
    uint8_t* bytes = DataBytes(g->stream) + block;
    StoreU32(bytes, uint32_t(int64_t(LoadU32(bytes)) + change));
    // The index entries hold offsets into the stream, so they have to follow the change in length.
    ObjShiftOffsets(g, block, change);
    return change;
}

void ListSetNumber(GraphicRecord* g, ObjectEntry* entry, uint16_t number) {
    if (!g || !entry) return;
    for (uint8_t* p = ObjItemFirst(g, entry->offset); p; p = ObjItemNext(g, entry->offset, p))
        if (uint8_t(ItemCode(p)) == kKindList) ItemSetU16(p, offsetof(ListItemHead, number), number);
}

// The order matters: the refresh selects rows by the number, so it must already be stored, and the
// redraw has to come after the new rows. The full refresh also covers the choices that SourceList
// leaves alone otherwise.
void GraphicSetListNumber(GraphicRecord* g, uint16_t number) {
    if (!g) return;
    ObjectEntry* entry = ObjIndexEntry(g, g->selIndex);
    if (!entry) return;
    ListSetNumber(g, entry, number);
    ObjListRefresh(g, entry, true);
    GraphicInvalEntry(g, entry);
}

uint16_t TextFaceApply(uint16_t face, uint32_t v) {
    if (v == 0) return 0;
    // With face 0x21, command 0x40 gives 0x41: bits 0 to 2 survive and 0x20 is dropped, so the
    // bits 0x20 and 0x40 replace each other. Command 2 on face 1 gives 3. Command 0xFFFE on face 3
    // clears bit 0 and gives 2.
    if (v < 0x1000) return (v & 0x60) ? uint16_t(v | (face & 7)) : uint16_t(face | v);
    return uint16_t(face & v);
}

int32_t ObjListSetFont(GraphicRecord* g, ObjectEntry* entry, uint16_t font) {
    return ForStyles(g, entry, [&](uint8_t* c, bool title) { ItemSetU16(c, kFont + (title ? kTitle : 0), font); });
}

// The command is applied to each style's own face, so columns with different faces keep their
// differences unless the command is 0.
int32_t ObjListSetFace(GraphicRecord* g, ObjectEntry* entry, uint32_t command) {
    return ForStyles(g, entry, [&](uint8_t* c, bool title) {
        size_t at = kFace + (title ? kTitle : 0);
        ItemSetU16(c, at, TextFaceApply(ItemU16(c, at), command));
    });
}

int32_t ObjListSetSize(GraphicRecord* g, ObjectEntry* entry, float size) {
    return ForStyles(g, entry, [&](uint8_t* c, bool title) { ItemSetF32(c, kSize + (title ? kTitle : 0), size); });
}

int32_t ObjListSetJust(GraphicRecord* g, ObjectEntry* entry, uint16_t justification) {
    return ForStyles(g, entry,
                     [&](uint8_t* c, bool title) { ItemSetU16(c, kJust + (title ? kTitle : 0), justification); });
}

int32_t ObjListSetColor(GraphicRecord* g, ObjectEntry* entry, uint32_t add, uint32_t mask) {
    ForStyles(g, entry, [&](uint8_t* c, bool title) {
        // mask names the colour bits to keep and add supplies the rest. The two are summed, so add
        // should use only bits outside the mask, or a carry would spill into neighbouring bits.
        // Mask 0 replaces the whole word.
        size_t at = kColor + (title ? kTitle : 0);
        ItemSetU32(c, at, (ItemU32(c, at) & mask) + add);
    });
    return 1;
}

int32_t ObjListSetTextStyle(GraphicRecord* g, ObjectEntry* entry) {
    ForStyles(g, entry, [&](uint8_t* c, bool title) {
        size_t base = title ? kTitle : 0;
        ItemSetU16(c, kFont + base, uint16_t(Pen.font & 0xFFFF));
        ItemSetU16(c, kFace + base, uint16_t(Pen.face));
        ItemSetF32(c, kSize + base, Pen.textSize);
        ItemSetU16(c, kJust + base, Pen.justification);
        ItemSetU32(c, kColor + base, Pen.textColor);
    });
    return 1;
}
