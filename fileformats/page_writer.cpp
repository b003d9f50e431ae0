// Page file writer: turns a drawing record into the sections of a page file and writes them safely.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/debug.h"
#include "core/file_numbers.h"
#include "core/file_services.h"
#include "core/graphic_extension.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/length_format.h"
#include "core/names.h"
#include "core/number_text.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/project.h"
#include "fileformats/file_header.h"
#include "fileformats/key_names.h"
#include "fileformats/page_file.h"
#include "fileformats/page_sections.h"
#include "fileformats/rail_locations.h"
#include "platform/file_io.h"
#include "render/fields.h"
#include "render/pdf_pages.h"

namespace {

// The page's one-page PDF; an empty buffer (no PDF context) counts as none.
// A one-page PDF of the page (flags 0: the whole page).
DataBuffer* GraphicCreatePagePDF(GraphicRecord* g, uint32_t flags) {
    return GraphicPageToPDFData(g, flags);
}

DataBuffer* PagePreviewPDF(GraphicRecord* g) {
    DataBuffer* pdf = GraphicCreatePagePDF(g, 0);
    if (pdf && DataLength(pdf) == 0) pdf = ReleaseRef(pdf);
    return pdf;
}

// Shared by every page written in the process. DocSetPreviewMaker swaps it, and DocWritePreview
// releases the buffer it returns, so a maker hands over its reference.
PagePreviewMaker gPreviewMaker = PagePreviewPDF;

std::string_view SV(const ShortString& s) {
    return ShortStringView(s);
}

// The rectangle is moved in a local array, so the item in the record keeps its page coordinates.
// The transform has to be set before this runs, which DocWriteObjects does ahead of its first
// object.
void WriteRect(KeyWriter& w, std::string_view key, const uint8_t* item) {
    FloatRect r = ItemRect(item);
    float v[4] = {r.x, r.y, r.w, r.h};
    TransformRect(w.transform, v);
    DataWriteRect(w.buffer, key, v);
}

// As in WriteRect, only a copy goes through the transform; the stored point is not changed by
// writing.
void DocWritePointItem(KeyWriter& w, std::string_view key, FloatPoint p) {
    float v[2] = {p.x, p.y};
    TransformPoint(w.transform, v);
    DataWritePoint(w.buffer, key, v);
}
[[maybe_unused]] constexpr auto& PointWrite = DocWritePointItem;

// n "pt" lines through the transform.
void DocWritePoints(KeyWriter& w, const std::vector<FloatPoint>& points) {
    for (const FloatPoint& p : points)
        DocWritePointItem(w, "pt", p);
}

// The key and the "+" name of a rail's location, when it has one.
void DocWriteOrtName(DataBuffer* b, std::string_view key, uint32_t ort) {
    DataWriteTextIfAny(b, key, SV(PageLocationName(ort)));
}

// The key, an ampersand and four upper-case hexadecimal digits, when the value is not 0.
void DocWriteHex(DataBuffer* b, std::string_view key, uint16_t value) {
    // A zero writes no line at all, so an absent key stands for 0. Other values are padded to four
    // digits: 0x1F becomes "&001F", which with its terminator takes 6 of the 8 bytes.
    if (!value) return;
    char hex[8];
    std::snprintf(hex, sizeof hex, "&%04X", unsigned(value));
    DataWriteText(b, key, hex);
}

// The key and the words of the layer bits ("dxf" or "std", "show", "plot"), when there are any.
void DocWriteLayerState(DataBuffer* b, std::string_view key, uint32_t bits) {
    // With no bits there is no line, so "std" appears only when another bit is set. For example,
    // show and plot without the DXF bit give the key followed by " std show plot".
    if (!bits) return;
    std::string state(key);
    state += (bits & kLayerDXF) ? " dxf" : " std";
    if (bits & kLayerShow) state += " show";
    if (bits & kLayerPlot) state += " plot";
    DataWriteLine(b, state);
}

// A line style item: the line kind (or wire kind), caps, join, size and colour lines.
void DocWriteLineStyle(KeyWriter& w, const LineStyleItem& a) {
    // Bit 0x20 of the dash value marks a wire kind, whose writer needs the colour together with
    // the kind. The plain colour line below is still requested in both cases.
    if (a.dash & 0x20)
        DocWriteWireKind(w, a.dash, a.color);
    else
        DocWriteLineKind(w, a.dash);
    DocWriteLineCaps(w, a.caps);
    // The join is the constant 1 here and for kItemLineKind; nothing in the item is consulted for
    // it.
    DocWriteLineJoin(w, 1);
    DocWriteLineSize(w, a.width);
    DocWriteLineColor(w, a.color);
}

// Picks the lines by the full item code, not by its low byte as for main items, and writes nothing
// for a code it does not know. Both callers check ItemFits first; the cases that read a value
// straight from its offset depend on that check.
void DocWriteAttribute(KeyWriter& w, const uint8_t* item) {
    switch (ItemCode(item)) {
    case kItemRotate:
        DocWriteRotate(w, ItemF32(item, offsetof(ValueItem, value)));
        break;
    case kItemRadius:
        DocWriteRadius(w, ItemF32(item, offsetof(ValueItem, value)));
        break;
    case kItemLineStyle: {
        LineStyleItem a{};
        if (ItemLoad(item, a)) DocWriteLineStyle(w, a);
        break;
    }
    case kItemLineKind: {
        PairItem a{};
        if (!ItemLoad(item, a)) break;
        // A wire kind cannot be written from this item: its two values are the kind and the caps,
        // and DocWriteWireKind also wants a colour. The kind is therefore only noted in the cache,
        // while caps and join are written as usual.
        if (a.first & 0x20)
            w.cache.lineKindGiven = a.first;
        else
            DocWriteLineKind(w, a.first);
        DocWriteLineCaps(w, a.second);
        DocWriteLineJoin(w, 1);
        break;
    }
    case kItemLineSize:
        DocWriteLineSize(w, ItemF32(item, offsetof(ValueItem, value)));
        break;
    case kItemLineColor:
        DocWriteLineColor(w, ItemU32(item, offsetof(ValueItem, value)));
        break;
    case kItemLineArrow: {
        PairItem a{};
        if (!ItemLoad(item, a)) break;
        DocWriteArrowBegin(w, a.first);
        DocWriteArrowEnd(w, a.second);
        break;
    }
    case kItemFillStyle: {
        FillStyleItem a{};
        if (!ItemLoad(item, a)) break;
        DocWriteFillKind(w, a.kind, a.wide);
        DocWriteFillColor(w, a.color);
        break;
    }
    case kItemFillKind: {
        PairItem a{};
        if (ItemLoad(item, a)) DocWriteFillKind(w, a.first, a.second);
        break;
    }
    case kItemFillColor:
        DocWriteFillColor(w, ItemU32(item, offsetof(ValueItem, value)));
        break;
    case kItemTextStyle: {
        TextStyleItem a{};
        if (!ItemLoad(item, a)) break;
        // Font and face are cut to their low 16 bits, the width the separate kItemTextFont item
        // has for them.
        DocWriteTextFont(w, uint16_t(a.font), uint16_t(a.face));
        DocWriteTextSize(w, a.size);
        DocWriteTextJust(w, a.justification);
        // Line spacing is stored in 256ths: 384 is written as 1.5. The kItemTextView case below
        // divides its second value in the same way.
        DocWriteTextLine(w, a.lineSpacing / 256.0f);
        DocWriteTextColor(w, a.color);
        break;
    }
    case kItemTextFont: {
        PairItem a{};
        if (ItemLoad(item, a)) DocWriteTextFont(w, a.first, a.second);
        break;
    }
    case kItemTextSize:
        DocWriteTextSize(w, ItemF32(item, offsetof(ValueItem, value)));
        break;
    case kItemTextView: {
        PairItem a{};
        if (!ItemLoad(item, a)) break;
        DocWriteTextJust(w, a.first);
        DocWriteTextLine(w, a.second / 256.0f);
        break;
    }
    case kItemTextColor:
        DocWriteTextColor(w, ItemU32(item, offsetof(ValueItem, value)));
        break;
    case kItemAnsPnt:
    case kItemAnsRefPt:
    case kItemSymRefPt:
        DocWritePointItem(w, "pt", ItemPointAt(item, 0));
        break;
    default:
        break;
    }
}

// ---- Main items, one writer per kind. Each gets an item that holds at least its kind's fixed fields.

using MainItemWriter = void (*)(KeyWriter& w, GraphicRecord* g, uint32_t block, uint8_t* item);

void WriteBound(KeyWriter& w, GraphicRecord*, uint32_t, uint8_t* item) {
    WriteRect(w, "bound", item);
}

// A group's head has a bound of its own only when its file gave it one: the page file format gives a group's head no
// lines, and a head read without them is written without them.
void WriteGroupBound(KeyWriter& w, GraphicRecord* g, uint32_t block, uint8_t* item) {
    // Starts at zero, so a rectangle that is not filled in counts as no bound. One value other
    // than 0 is enough for the line to be written.
    FloatRect r{};
    ItemGetRect(item, r);
    if (r.x != 0 || r.y != 0 || r.w != 0 || r.h != 0) WriteBound(w, g, block, item);
}

void WritePoint(KeyWriter& w, GraphicRecord*, uint32_t, uint8_t* item) {
    DocWritePointItem(w, "pt", ItemPointAt(item, 0));
}

// Serves both lines and curves. The number of points, not the item's kind, chooses the key: two
// points give "line", otherwise it is "curve". The count is capped at three because v has room for
// three pairs.
void WriteLineOrCurve(KeyWriter& w, GraphicRecord* g, uint32_t, uint8_t* item) {
    int32_t n = std::min(ItemPointCount(item), 3);
    float v[6] = {0, 0, 0, 0, 0, 0};
    for (int32_t k = 0; k < n; ++k) {
        FloatPoint p = ItemPointAt(item, k);
        v[2 * k] = p.x;
        v[2 * k + 1] = p.y;
        TransformPoint(w.transform, v + 2 * k);
    }
    DataWriteNumbers(w.buffer, n == 2 ? "line" : "curve", v, 2 * n);
    // The length is taken between the transformed end points, so it is a length in file
    // coordinates: from (0, 0) to (3, 4) the value formatted is 5.
    if (n == 2 && w.dimension) {
        ShortString text;
        GraphicFormatLength(g, text, std::hypot(v[2] - v[0], v[3] - v[1]));
        DataWriteText(w.buffer, "dim", SV(text));
    }
}

void WriteFrame(KeyWriter& w, GraphicRecord*, uint32_t, uint8_t* item) {
    WriteRect(w, "rect", item);
}

void WriteRRect(KeyWriter& w, GraphicRecord*, uint32_t, uint8_t* item) {
    // The radius passes through the attribute writer and comes before the rectangle, unlike the
    // "ang" and "arc" values of an arc, which follow theirs.
    DocWriteRadius(w, ItemF32(item, offsetof(RRectItem, radius)));
    WriteRect(w, "rect", item);
}

// Only the rectangle goes through the transform. The start and sweep angles are written as the
// item stores them, and the dimension text is formed from the same stored sweep.
void WriteArc(KeyWriter& w, GraphicRecord*, uint32_t, uint8_t* item) {
    ArcItem a{};
    ItemLoad(item, a);
    WriteRect(w, "rect", item);
    DataWriteFloat(w.buffer, "ang", a.start);
    DataWriteFloat(w.buffer, "arc", a.sweep);
    if (w.dimension) {
        ShortString text;
        FormatAngle(text, a.sweep);
        DataWriteText(w.buffer, "dim", SV(text));
    }
}

void WritePointList(KeyWriter& w, GraphicRecord*, uint32_t, uint8_t* item) {
    int32_t n = ItemPointCount(item);
    // Only the low byte of the code is compared, so flags in the high byte do not change the key.
    // The count precedes the points and "end" closes them, which makes the list a block inside the
    // object.
    DataWriteInt(w.buffer, (ItemCode(item) & 0xFF) == kKindPoly ? "poly" : "pnts", n);
    DocWritePoints(w, ItemPoints(item));
    DataWriteLine(w.buffer, "end");
}

void WriteForm(KeyWriter& w, GraphicRecord*, uint32_t, uint8_t* item) {
    FormItem a{};
    ItemLoad(item, a);
    WriteRect(w, "rect", item);
    DataWriteInt(w.buffer, "count", a.corners);
    // The depth is stored in 256ths and is a length, not a point, so it misses the transform and
    // is scaled by hand: a depth of 512 at scale 2 is written as 4.
    DataWriteFloat(w.buffer, "inset", a.depth / 256.0f * w.scale);
}

void WritePict(KeyWriter& w, GraphicRecord*, uint32_t, uint8_t* item) {
    PictItem a{};
    ItemLoad(item, a);
    WriteRect(w, "rect", item);
    DataWriteExtensionKind(w.buffer, "type", a.type);
    DataWriteInt(w.buffer, "ext", int32_t(a.extension));
    // The extension number just written is also left in the writer, as WriteSymb and WriteWork do
    // with theirs.
    w.extReference = a.extension;
}

void WriteTextItem(KeyWriter& w, GraphicRecord*, uint32_t, uint8_t* item) {
    uint16_t kind = ItemCode(item) & 0xFF;
    int32_t n = ItemTextLength(item);
    // One stored field with two meanings: the field kind for a kKindFeld item and the side for a
    // kKindMemo item. For plain text it is read but not written.
    uint16_t fieldCode = ItemU16(item, offsetof(TextItemHead, fieldCode));
    if (kind == kKindFeld) DataWriteFeldKind(w.buffer, fieldCode);
    if (kind == kKindMemo) DataWriteSide(w.buffer, "kind", fieldCode);
    WriteRect(w, "rect", item);
    // An empty text or memo still gets its "text" block with length 0; an empty field gets none.
    if (kind != kKindFeld || n >= 1) DataWriteBlock(w.buffer, "text", ItemTextBytes(item), n);
}

void WriteSymb(KeyWriter& w, GraphicRecord* g, uint32_t, uint8_t* item) {
    SymbItem a{};
    ItemLoad(item, a);
    DataWriteSymKind(w.buffer, "kind", a.kind);
    WriteRect(w, "rect", item);
    // A page document writes the numbers its file gave the references.
    DataWriteInt(w.buffer, "sym", int32_t(FileNumberOfSymbol(g, uint32_t(a.symbol))));
    // The main reference is looked up within its symbol, so both stored numbers are needed to find
    // the one for the file.
    DataWriteInt(w.buffer, "ref", int32_t(FileNumberOfMain(g, uint32_t(a.symbol), uint32_t(a.reference))));
    DataWriteInt(w.buffer, "ext", int32_t(a.extension));
    // Only with bit 0x800 are the bytes behind the fixed fields read as a type name, of at most 63
    // characters. An empty name writes no line.
    if (a.kind & 0x800) DataWriteTextIfAny(w.buffer, "typ", SV(ItemShortString(item, sizeof(SymbItem), 63)));
    w.extReference = a.extension;
}

// Writes one rail or duct as a block closed by "end". Both use the same item layout, but location,
// first, count and spacing are written for rails only. WriteWork calls this after IsRailItem has
// checked the item's size.
void WriteComponent(KeyWriter& w, const uint8_t* item) {
    uint16_t code = ItemCode(item) & 0xFF;
    RailItem a{};
    ItemLoad(item, a);
    DataWriteRailKind(w.buffer, "comp", code);
    WriteRect(w, "rect", item);
    DataWriteHex(w.buffer, "color", a.color);
    if (code == kKindRail) {
        DocWriteOrtName(w.buffer, "ort", a.ort);
        DataWriteInt(w.buffer, "first", a.first);
        DataWriteInt(w.buffer, "count", a.count);
    }
    // Two values share the type word: the low byte is the label and the bits above it are the
    // turn. 0x0203 gives label 3 and turn 2.
    DataWriteInt(w.buffer, "label", int32_t(a.type & 0xFF));
    DataWriteInt(w.buffer, "turn", int32_t(a.type >> 8));
    if (code == kKindRail) DataWriteFloat(w.buffer, "space", a.module);
    DataWriteFloat(w.buffer, "width", a.height);
    DataWriteTextIfAny(w.buffer, "typ", SV(ItemShortString(item, offsetof(RailItem, rest), 63)));
    DataWriteLine(w.buffer, "end");
}

// Used both for counting and for writing, so that the "comps" number equals the blocks that follow
// it. A change to the test must stay in this one place.
bool IsRailItem(const uint8_t* it) {
    uint16_t c = ItemCode(it) & 0xFF;
    return (c == kKindRail || c == kKindCond) && ItemFits(it);
}

// The rail and duct items that follow the rail object's main item.
int32_t ItemsCountRails(GraphicRecord* g, uint32_t block, uint8_t* item) {
    // Counting starts behind the main item and runs to the last item of the object; items of other
    // kinds and damaged ones are passed over.
    int32_t comps = 0;
    for (uint8_t* it = ObjItemNext(g, block, item); it; it = ObjItemNext(g, block, it))
        if (IsRailItem(it)) ++comps;
    return comps;
}

// A rail object's own lines, then one block per rail and duct item that follows it.
void WriteWork(KeyWriter& w, GraphicRecord* g, uint32_t block, uint8_t* item) {
    // The component count must be known before the first component is written, so the items behind
    // the head are walked twice: once for "comps" and once for the blocks. The head's own "end"
    // comes before those blocks.
    WorkItem a{};
    ItemLoad(item, a);
    WriteRect(w, "rect", item);
    DataWriteSymKind(w.buffer, "kind", a.kind);
    // A rail object of a symbol was numbered with the symbol; one of its own keeps the number its file gave it.
    DataWriteInt(w.buffer, "sym", int32_t(w.inSymbol ? FileNumberOfSymbol(g, a.sym) : a.sym));
    DataWriteInt(w.buffer, "ext", int32_t(a.ext));
    DocWriteOrtName(w.buffer, "ort", a.ort);
    DataWriteLabelKind(w.buffer, "label", a.label);
    DataWriteFloat(w.buffer, "scale", a.scale);
    DataWriteFloat(w.buffer, "width", a.width);
    DataWriteTextIfAny(w.buffer, "typ", SV(ItemShortString(item, offsetof(WorkItem, typeKey), 63)));
    DataWriteInt(w.buffer, "comps", ItemsCountRails(g, block, item));
    DataWriteLine(w.buffer, "end");
    for (uint8_t* it = ObjItemNext(g, block, item); it; it = ObjItemNext(g, block, it))
        if (IsRailItem(it)) WriteComponent(w, it);
    w.extReference = a.ext;
}

// Font and face have separate lines here, each written only when it differs from the cached value.
// Neighbouring columns with the same font thus share one "tfont" line, and the order of the
// columns matters for reading them back.
void WriteColumnFont(KeyWriter& w, uint16_t font, uint16_t face) {
    if (w.cache.font != font) {
        w.cache.font = font;
        DataWriteText(w.buffer, "tfont", ShortStringView(FontGetNameOrDefault(font)));
    }
    if (w.cache.face != face) {
        w.cache.face = face;
        DataWriteInt(w.buffer, "tface", int32_t(face));
    }
}

// The cell attributes come first, then "title", then the title's attributes. All of them use the
// same cache, so a title font equal to the cell font adds no line: the title starts from the
// values the cells left, and the two halves must not change places.
void WriteColumn(KeyWriter& w, uint32_t kind, const uint8_t* item) {
    ColumnItemHead c{};
    ItemLoad(item, c);
    // The column is named by the list's kind with the low byte of the column number added to it,
    // so the same number can mean different columns in different lists.
    DataWriteListColumn(w.buffer, "column", kind + (c.column & 0xFF));
    DataWriteFloat(w.buffer, "width", c.width);
    WriteColumnFont(w, c.cellFont, c.cellFace);
    DocWriteTextSize(w, c.cellSize);
    DocWriteTextJust(w, c.cellJust);
    DocWriteTextColor(w, c.cellColor);
    DataWriteLine(w.buffer, "title");
    WriteColumnFont(w, c.titleFont, c.titleFace);
    DocWriteTextSize(w, c.titleSize);
    DocWriteTextJust(w, c.titleJust);
    DataWriteInt(w.buffer, "tlines", c.titleLines);
    DocWriteTextColor(w, c.titleColor);
    int32_t n = ItemCountedLength(item, offsetof(ColumnItemHead, titleLength), sizeof(ColumnItemHead));
    DataWriteBlock(w.buffer, "text", item + sizeof(ColumnItemHead), n);
    DataWriteLine(w.buffer, "end");
}

// A list table's head and rows, then one block per column item that follows it.
void WriteList(KeyWriter& w, GraphicRecord* g, uint32_t block, uint8_t* item) {
    // Number, first row and rows come together either from the head kept from the file or from the
    // item. Mixing the two would pair row numbers with the wrong numbering.
    ListItemHead a{};
    ItemLoad(item, a);
    WriteRect(w, "rect", item);
    DataWriteListKind(w.buffer, "kind", a.kind);
    DataWriteInt(w.buffer, "lst", 0);
    DataWriteFloat(w.buffer, "header", a.header);
    DataWriteFloat(w.buffer, "height", a.height);
    WriteListChoice(w.buffer, "choice", a.choice);
    // A page document's table read from its file writes the rows the file gave it, which number the entries of the
    // project the page was saved in.
    const FileListHead* kept = FileNumbersListHead(g, item);
    // A number of 0 writes no line.
    DataWriteNonZero(w.buffer, "number", kept ? kept->number : a.number);
    DataWriteInt(w.buffer, "columns", a.columns);
    DataWriteInt(w.buffer, "first", kept ? kept->first : a.first);
    if (kept) {
        DataWriteInt(w.buffer, "count", int32_t(kept->rows.size()));
        for (int32_t row : kept->rows)
            DataWriteInt(w.buffer, "row", row);
    } else {
        // The stored row count is not relied on alone: it is limited to the 4-byte rows that fit
        // behind the head. With 20 bytes there, room is 5, so a count of 9 writes 5 rows and a
        // negative one writes none. The subtraction cannot wrap because the item was checked to
        // hold its head.
        int32_t room = int32_t((ItemSize(item) - sizeof(ListItemHead)) / 4);
        int32_t rows = std::clamp(a.rows, 0, room);
        DataWriteInt(w.buffer, "count", rows);
        for (int32_t k = 0; k < rows; ++k)
            DataWriteInt(w.buffer, "row", ItemI32(item, sizeof(ListItemHead) + 4 * size_t(k)));
    }
    DataWriteLine(w.buffer, "end");
    // The columns follow the table's "end" as blocks of their own; other items behind the table
    // are passed over.
    for (uint8_t* c = ObjItemNext(g, block, item); c; c = ObjItemNext(g, block, c))
        if (ItemCode(c) == kItemColumn && ItemFits(c)) WriteColumn(w, a.kind, c);
}

void WriteLogo(KeyWriter& w, GraphicRecord*, uint32_t, uint8_t* item) {
    LogoItem a{};
    ItemLoad(item, a);
    WriteRect(w, "rect", item);
    DataWriteSymbolId(w.buffer, "sign", a.sign);
    DataWriteInt(w.buffer, "align", a.align);
    DataWriteInt(w.buffer, "logo", int32_t(a.index));
}

// Writes the field kinds 0xC1 to 0xCF. The code decides what the reference is: a slot, written as
// "que", for 0xC6, 0xCE and 0xCF, and a symbol, written as "sym", for the rest. Each needs its own
// lookup to get the file's number.
void WriteFieldLines(KeyWriter& w, GraphicRecord* g, uint32_t, uint8_t* item) {
    uint16_t code = ItemCode(item) & 0xFF;
    FieldItemHead a{};
    ItemLoad(item, a);
    uint32_t kind = a.argument;
    DataWriteFieldItemKind(w.buffer, code, kind);
    bool slot = code == 0xC6 || code == 0xCE || code == 0xCF;
    const uint32_t reference = slot ? FileNumberOfSlot(g, a.reference) : FileNumberOfSymbol(g, a.reference);
    DataWriteInt(w.buffer, slot ? "que" : "sym", int32_t(reference));
    WriteRect(w, "rect", item);
    ShortString text;
    // The text worked out for the field is preferred. When there is none, or it is empty, the text
    // stored behind the item's head is used, and if that is empty too, no block is written.
    if (SymFieldGetText(text, item, pro.bmk) < 1 || text.length == 0)
        text = ItemShortString(item, sizeof(FieldItemHead));
    if (text.length) DataWriteBlock(w.buffer, "text", text.text, text.length);
}

// The writer of each main item kind (by the low byte of its code); none for kinds that write no lines. Rail
// objects and list tables write the items that follow them (rails, ducts, columns) themselves.
struct MainItemEntry {
    uint8_t kind;
    MainItemWriter write;
    // Set when the writer walks the remaining items itself. DocWriteObject then leaves its loop,
    // so an attribute item behind such a main item is not written by either of them.
    bool takesRest;
};

// A main item whose kind has no entry here is skipped without a line, so a new kind needs both a
// writer and an entry. The writers read their fixed fields without checking again, relying on
// ItemFits in DocWriteObject.
constexpr MainItemEntry kMainItemWriters[] = {
    {kKindBegGroup, WriteGroupBound, false}, {kKindBegSymbol, WriteBound, false},  {kKindPnt, WritePoint, false},
    {kKindLine, WriteLineOrCurve, false},    {kKindCrve, WriteLineOrCurve, false}, {kKindRect, WriteFrame, false},
    {kKindRRct, WriteRRect, false},          {kKindOval, WriteFrame, false},       {kKindArc, WriteArc, false},
    {kKindPoly, WritePointList, false},      {kKindPath, WritePointList, false},   {kKindFree, WritePointList, false},
    {kKindForm, WriteForm, false},           {kKindPict, WritePict, false},        {kKindText, WriteTextItem, false},
    {kKindSymb, WriteSymb, false},           {kKindWork, WriteWork, true},         {kKindList, WriteList, true},
    {kKindFeld, WriteTextItem, false},       {kKindMemo, WriteTextItem, false},    {kKindLogo, WriteLogo, false},
    {0xC1, WriteFieldLines, false},          {0xC2, WriteFieldLines, false},       {0xC3, WriteFieldLines, false},
    {0xC4, WriteFieldLines, false},          {0xC5, WriteFieldLines, false},       {0xC6, WriteFieldLines, false},
    {0xC7, WriteFieldLines, false},          {0xC8, WriteFieldLines, false},       {0xC9, WriteFieldLines, false},
    {0xCA, WriteFieldLines, false},          {0xCB, WriteFieldLines, false},       {0xCC, WriteFieldLines, false},
    {0xCD, WriteFieldLines, false},          {0xCE, WriteFieldLines, false},       {0xCF, WriteFieldLines, false},
};

const MainItemEntry* MainItemWriterOf(uint16_t code) {
    // Only the low byte of the code is compared; codes that differ in the high byte share a
    // writer.
    for (const MainItemEntry& e : kMainItemWriters)
        if (e.kind == (code & 0xFF)) return &e;
    return nullptr;
}

// Creates or opens a file through `open`, writes the page and closes it; an incomplete file is dropped.
OSStatusCode WriteTo(int32_t fd, GraphicRecord* g) {
    // Takes over the descriptor and closes it whatever the result. The file is abandoned while it
    // is still open, so that call must stay ahead of FileClose.
    OSStatusCode status = DocWriteOpenFile(fd, g);
    if (status != kStatusOK) FileIOAbandon(fd);
    // FileClose stands first in the condition so that it runs even after an error. A failed close
    // replaces only an OK status; an earlier error is the one reported.
    if (FileClose(fd) != 0 && status == kStatusOK) status = kStatusSectionNotWritten;
    return status;
}

} // namespace

// The entry for single items from outside the page loop. It makes the null and size checks that
// DocWriteAttribute leaves to its callers.
void AttributeWrite(KeyWriter& w, const uint8_t* item) {
    if (item && ItemFits(item)) DocWriteAttribute(w, item);
}

void DocSetPreviewMaker(PagePreviewMaker maker) {
    // Null brings back the PDF preview instead of turning previews off.
    gPreviewMaker = maker ? maker : PagePreviewPDF;
}

ShortString PageFileName(int32_t number) {
    ShortString name = ShortStringFrom("0000.vrd");
    FillNumberTemplate(name, number);
    return name;
}

// Besides writing the section, this fills the writer's page geometry. It has to run before
// DocWriteObjects, which builds its transform from the dx and dy set here.
void DocWriteHeader(KeyWriter& w, GraphicRecord* g) {
    std::memcpy(w.page, &g->page, 16);
    std::memcpy(w.draw, &g->draw, 16);
    std::memcpy(w.paths, &g->pfad, 16);
    std::memcpy(w.zero, &g->null, 8);
    w.dx = 0;
    // The page height becomes the vertical offset for the flipped y axis of the object
    // coordinates.
    w.dy = g->page.h;
    DataBuffer* b = w.buffer;
    DataWriteLine(b, "HEADER");
    DataWriteInt(b, "release", kPageFileRelease);
    DataWriteInt(b, "number", g->pageNumber);
    DataWritePaper(b, "format", g->pageFormat);
    DataWriteDate(b, "create", g->createDate);
    DataWriteDate(b, "modify", g->modifyDate);
    DataWriteUnit(b, "unit", g->unit);
    DataWriteFloat(b, "scale", g->scale);
    DataWriteFloat(b, "res", g->res);
    DataWriteRect(b, "paper", w.page);
    DataWriteRect(b, "frame", w.draw);
    DataWriteRect(b, "paths", w.paths);
    DataWritePoint(b, "zero", w.zero);
    // A pattern of the page's own, which the user's locale does not have, stays while the page keeps its format.
    if (g->datePattern[0] != 0 && g->dateFormat == g->dateFormatRead)
        DataWriteText(b, "date", std::string_view(g->datePattern + 1, size_t(uint8_t(g->datePattern[0]))));
    else
        DataWriteDatePattern(b, "date", g->dateFormat & 0xF);
    DataWriteGrid(b, "grid", g->grid);
    DataWriteHide(b, "hide", g->flags);
    // Options, connection numbering, norm and bmk come from the open project, not from the
    // drawing, so a page records the project's settings at the time it is written.
    DataWriteOptions(b, "option", pro.option);
    DataWriteConnum(b, "connum", pro.connum);
    DataWriteNorm(b, "norm", pro.norm);
    DataWriteBmk(b, "bmk", pro.bmk);
    DataWriteText(b, "coding", "UTF8");
    DataWriteLine(b, "END");
}

void DocWriteLayers(KeyWriter& w, GraphicRecord* g) {
    DataBuffer* b = w.buffer;
    int32_t n = LayerCount(g);
    DataWriteInt(b, "LAYERS", n);
    // Layers are numbered from 1 in the file and from 0 in the record. A layer without a record
    // still writes "Layer" and "End", which keeps the blocks in step with the count.
    for (int32_t i = 1; i <= n; ++i) {
        GraphicLayer* layer = LayerRecord(g->layers, i - 1);
        DataWriteInt(b, "Layer", i);
        if (layer) {
            GraphicLayer l = *layer;
            DataWriteInt(b, "used", int32_t(l.used));
            DocWriteLayerState(b, "state", l.bits);
            // Flags, colour, line type and line size are written only for layers with the DXF bit,
            // and flags of 0 are left out even then.
            if (l.bits & kLayerDXF) {
                DocWriteHex(b, "flags", uint16_t(l.flags));
                DataWriteInt(b, "color", l.color);
                DataWriteInt(b, "ltype", l.lType);
                DataWriteInt(b, "lsize", l.lsize);
            }
            ShortString name;
            LayerNameAtOffset(g, l.offset, name);
            DataWriteText(b, "name", SV(name));
        }
        DataWriteLine(b, "End");
    }
    DataWriteLine(b, "END");
}

void DocWriteObject(KeyWriter& w, GraphicRecord* g, const ObjectEntry& entry) {
    w.dimension = false;
    uint8_t* first = ObjItemFirst(g, entry.offset);
    // An object without items, or one whose kind line yields 0 below, is left out whole: it gets
    // no "End" either, which would otherwise close nothing.
    if (!first) return;
    if (DataWriteObjKind(w.buffer, entry.status, LoadU16(first)) == 0) return;
    // The layer number sits in the status bits from kStatusLayerShift upwards.
    DocWriteLayerNumber(w, entry.status >> kStatusLayerShift);
    for (uint8_t* item = first; item; item = ObjItemNext(g, entry.offset, item)) {
        uint16_t code = ItemCode(item);
        if (code == kItemEnd) break;
        if (!ItemFits(item)) continue; // a damaged item writes nothing
        // Attributes are written where they stand among the items, so the file keeps the item
        // order and an attribute ahead of the main item also precedes its lines.
        if (!ItemIsMain(code)) {
            DocWriteAttribute(w, item);
            continue;
        }
        const MainItemEntry* writer = MainItemWriterOf(code);
        if (!writer) continue;
        writer->write(w, g, entry.offset, item);
        if (writer->takesRest) break;
    }
    DataWriteLine(w.buffer, "End");
}

void DocWriteObjects(KeyWriter& w, GraphicRecord* g) {
    // Attribute lines are left out when the cache already holds their value. Starting from a reset
    // cache keeps values from earlier sections from suppressing lines the first objects need.
    KeyWriterResetAttributes(w);
    TransformSetScaleFlip(w.transform, w.dx, w.dy, w.scale);
    int32_t n = ObjIndexCount(g);
    // The count is the size of the whole index. Deleted entries are included in it but skipped
    // below, so fewer object blocks may follow before "END".
    DataWriteInt(w.buffer, "OBJECTS", n);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        ObjectEntry entry = *e;
        const uint32_t kind = ObjStatusKind(entry.status);
        // The flag goes up before a symbol's first object is written and comes down after its end
        // object. WriteWork reads it to decide whether a rail object's symbol number must be
        // converted to the file's number.
        if (kind == kKindBegSymbol) w.inSymbol = true;
        DocWriteObject(w, g, entry);
        if (kind == kKindSymbolEnd) w.inSymbol = false;
    }
    // Clears the flag also when a symbol's end object was missing or deleted, so it does not
    // outlast the section.
    w.inSymbol = false;
    DataWriteLine(w.buffer, "END");
}

void DocWritePreview(KeyWriter& w, GraphicRecord* g) {
    DataBuffer* preview = gPreviewMaker ? gPreviewMaker(g) : nullptr;
    // The preview goes straight to the file, not through the section buffer. Without one, two
    // words, 8 and 'fEnd', are written in its place.
    int64_t written = preview ? FileWritePreview(w.fd, preview) : FileWriteWords(w.fd, 8, FourCC('f', 'E', 'n', 'd'));
    ReleaseRef(preview);
    if (written < 1) w.status = -1;
}

// Writes file header, preview, sections and "EOF" in this fixed order. Only a failed file header
// stops at once; later failures are noted in w.status, the remaining parts are still attempted,
// and the status is turned into a result at the end.
OSStatusCode DocWrite(KeyWriter& w, GraphicRecord* g) {
    // A header that does not reach the file (a full disk) is a write error like any other section's; 41 is
    // kept for a section buffer that memory could not hold.
    if (FileWriteHeader(w.fd, kFileTypePage, kFileVersionText) < 1) {
        w.status = -1;
        return kStatusSectionNotWritten;
    }
    DocWritePreview(w, g);
    // Opens the buffer, lets the body fill it and flushes it, one section at a time. If the buffer
    // cannot be opened, the body must not run, since it writes into that buffer without checking.
    auto section = [&](bool exists, auto body) {
        if (!exists) return;
        if (!KeyWriterOpenBuffer(w)) {
            w.status = -2;
            return;
        }
        body();
        KeyWriterFlush(w);
    };
    section(true, [&] { DocWriteHeader(w, g); });
    section(GraphicHasLayers(g), [&] { DocWriteLayers(w, g); });
    // Stays outside the helper because DocWriteExtensions accepts a missing store and does its own
    // single write. The objects after it refer to these entries by number in their "ext" lines.
    DocWriteExtensions(w, g->extensions);
    section(g->objects != nullptr, [&] { DocWriteObjects(w, g); });
    if (FileWriteLine(w.fd, "EOF") < 1) w.status = -1;
    if (w.status == 0) return kStatusOK;
    return w.status == -1 ? kStatusSectionNotWritten : kStatusWriteError;
}

// Leaves the descriptor open; closing it, and dropping the file on an error, is the caller's part,
// as in WriteTo.
OSStatusCode DocWriteOpenFile(int32_t fd, GraphicRecord* g) {
    if (!g) return kStatusWriteError;
    KeyWriter w;
    KeyWriterInit(w, fd, kPageFileRelease, g->coding);
    w.record = g;
    // Works on the caller's record, not on a copy, and runs before DocWrite takes any object entry
    // or item pointer from it.
    GraphicCompact(g);
    return DocWrite(w, g);
}

OSStatusCode DocWriteFile(const std::string& url, GraphicRecord* g) {
    // No drawing, no file: nothing is created, and a file already there keeps its bytes.
    if (!g) return kStatusWriteError;
    int32_t fd = URLCreateFile(url);
    if (fd < 0) return kStatusCannotCreate;
    // Comes after the file was created, so a failed creation leaves the record's fields as they
    // were, and before the writing, so the file gets the refreshed texts.
    GraphicRefreshFields(g);
    OSStatusCode status = WriteTo(fd, g);
    // Only a completely written and closed file gets its type; the result of setting it does not
    // affect the status returned.
    if (status == kStatusOK) URLSetTypeIdentifier(url, ShortStringFrom("com.brenlow.vrd"));
    return status;
}

OSStatusCode DocWritePage(const std::string& folder, GraphicRecord* g, int32_t n) {
    if (!g) return kStatusWriteError;
    int32_t fd = FolderCreateFile(folder, PageFileName(n));
    if (fd < 0) return kStatusCreatePageFile;
    // The header writes this number, so it must be set before WriteTo. It changes only once the
    // file exists, but stays changed if the writing then fails. The value has to fit 16 bits.
    g->pageNumber = int16_t(n);
    return WriteTo(fd, g);
}

OSStatusCode DocSaveImportedPage(const std::string& folder, GraphicRecord* g, int32_t n) {
    OSStatusCode status = DocWritePage(folder, g, n);
    if (status == kStatusOK) {
        // The page table learns the number only after the file is complete, so a failed save
        // leaves its entry alone. A record whose owner is 0 or less is saved without touching the
        // table.
        if (g->owner > 0) PgeSetFileNumber(uint32_t(g->owner), int16_t(n));
    } else {
        DebugMessage(ShortStringFrom("DocSaveImportedPage error"));
    }
    return status;
}
