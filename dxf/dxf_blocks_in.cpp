// DXF import of INSERT and SEQEND. On the page an INSERT without attributes becomes one picture of its block per
// array cell (the block's stream stored once as a page extension); an INSERT whose attributes follow opens a
// symbol whose label fields the ATTRIBs become, closed by SEQEND. Inside a block definition the nested block's
// items are copied, transformed and appended.
#include "dxf/dxf_blocks_in.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/graphic_extension.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "dxf/dxf_blocks_symbols.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_tables_in.h"
#include "render/drawing_stream.h"

namespace {

constexpr double kRadians = 0.017453292519943;

double Number(const ShortString& value) {
    double v = DXFNumber(value);
    return std::isfinite(v) ? v : 0.0;
}

uint32_t Hex(const ShortString& value) {
    uint32_t n = 0;
    for (int i = 0; i < value.length; ++i) {
        char ch = value.text[i];
        int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                             : -1;
        if (digit >= 0) n = n * 16 + uint32_t(digit);
    }
    return n;
}

DXFInsertPlacement Placement(const DXFInsertRecord& r) {
    return DXFInsertPlacement{r.insertX, r.insertY, r.columnSpacing, r.rowSpacing, r.scaleX, r.scaleY};
}

// The cells of the array that are placed: all of them up to the limit, in column order.
int64_t Cells(const DXFInsertRecord& r) {
    if (r.columns < 1) return 0;
    return std::min<int64_t>(int64_t(r.columns) * std::max(r.rows, 1), kDXFMaxInsertCells);
}

void InsertPen(DXFImportContext& c) {
    c.page->layer = int16_t(c.layer);
    Pen.rotation = c.rotation;
    Pen.lineColor = c.color;
}

void DXFInsertPictures(DXFImportContext& c, const DXFInsertRecord& r) {
    InsertPen(c);
    FloatRect box;
    FloatPoint origin;
    DataBuffer* stream = DXFPlaceBlock(c, Placement(r), box, origin);
    int64_t cells = Cells(r);
    if (!stream || cells == 0) return;
    int32_t rows = std::max(r.rows, 1);
    for (int64_t cell = 0; cell < cells; ++cell) {
        int64_t column = cell / rows, row = cell % rows;
        int32_t id = GraphicExtAddStream(c.page, stream);
        if (id < 1) continue;
        FloatRect at{DXFPageCoordinate(box.x + double(column) * r.columnSpacing),
                     DXFPageCoordinate(box.y + double(row) * r.rowSpacing), box.w, box.h};
        int32_t before = ObjIndexCount(c.page);
        ObjNewStreamPict(c.page, at, uint32_t(id), kStatusSelected);
        if (ObjIndexCount(c.page) == before) return; // the page takes no more objects
    }
}

void DXFInsertSymbol(DXFImportContext& c, const DXFInsertRecord& r) {
    c.kenPrefix.length = 0;
    if (DXFNameIs(c.tagName, "__TEXT_") || DXFNameIs(c.tagName, "__PHTEXT_")) {
        // Text carriers: their attributes become plain texts or fields.
        c.symbolKind = 0;
        c.options &= ~DXFImportOptions::insideSymbol;
        return;
    }
    InsertPen(c);
    uint8_t item[sizeof(SymbMainItem)] = {};
    SymbItem head{};
    head.head = ObjectItemHead{0x8B1, uint16_t(sizeof(SymbMainItem))};
    FloatPoint origin;
    DataBuffer* stream = DXFPlaceBlock(c, Placement(r), head.frame, origin);
    if (!stream) return;
    int32_t id = GraphicExtAddStream(c.page, stream);
    if (id < 1) return;
    c.symbolOrigin = origin;
    head.extension = uint32_t(id);
    uint32_t kind = DXFSymbolKind(c);
    head.kind = kind;
    // Only device symbols carry the article type key.
    if (!(kind & 0x800)) head.head.size = uint16_t(sizeof(SymbItem));
    std::memcpy(item, &head, sizeof head);
    ObjNewSymbolBegin(c.page, head.frame, 0, kStatusSelected);
    ObjNewSymb(c.page, item, origin);
    c.options |= DXFImportOptions::insideSymbol;
    c.symbolKind = kind;
}

// The stream setters leave out what the pen already holds; after a copy of another stream the pen no longer
// says what the stream holds, so every attribute is written again when next used.
void ForgetStreamPen() {
    const float unknown = std::nanf("");
    Pen.rotation = unknown;
    Pen.lineKind = Pen.lineCaps = 0xFFFF;
    Pen.lineWidth = unknown;
    Pen.lineColor = Pen.fillColor = Pen.textColor = 0xFFFFFFFF;
    Pen.fillKind = Pen.fillWide = 0xFFFF;
    Pen.font = Pen.face = INT32_MIN;
    Pen.textSize = unknown;
    Pen.justification = 0xFFFF;
}

// A nested block's items were written from the pen's start state (black, no fill, no rotation): that state,
// turned and coloured by the insert, is written out before them.
void StartNested(DataBuffer* s, float rotation, uint32_t color) {
    ForgetStreamPen();
    StreamSetRotate(s, rotation);
    StreamSetLineType(s, 0, 0);
    StreamSetLineSize(s, 0);
    StreamSetLineColor(s, color);
    StreamSetFillStyle(s, 0, 0);
    StreamSetFillColor(s, color);
    StreamSetTextFont(s, 0, 0);
    StreamSetTextSize(s, 0);
    StreamSetTextView(s, 0);
    StreamSetTextColor(s, color);
}

void DXFBlockInsert(DXFImportContext& c, const DXFInsertRecord& r, DataBuffer* s) {
    DataBuffer* nested = DXFFindBlock(c, c.tagName);
    int64_t cells = Cells(r);
    if (!nested || nested == s || cells == 0) return;
    int32_t rows = std::max(r.rows, 1);
    double a = c.rotation * kRadians;
    double cosA = std::cos(a), sinA = std::sin(a);
    for (int64_t cell = 0; cell < cells; ++cell) {
        if (DataLength(s) + DataLength(nested) > kDXFMaxBlockStream) return;
        int64_t column = cell / rows, row = cell % rows;
        DataBuffer* copy = DataCreate(DataLength(nested));
        if (!copy) continue;
        if (DataAppendBytes(copy, DataBytes(nested), int32_t(DataLength(nested))) != 0) {
            ReleaseRef(copy);
            continue;
        }
        // Scaled first, then turned, then moved to the cell.
        float x = DXFPageCoordinate(double(column) * r.columnSpacing + r.insertX);
        float y = DXFPageCoordinate(double(row) * r.rowSpacing + r.insertY);
        AffineMatrix m{
            float(r.scaleX * cosA), float(r.scaleX * sinA), float(-r.scaleY * sinA), float(r.scaleY * cosA), x, y};
        if (StreamTransform(copy, m, c.rotation, r.scaleX, r.scaleY, c.color) == kStatusOK) {
            StartNested(s, c.rotation, c.color);
            StreamAppendItems(s, copy);
            ForgetStreamPen();
        }
        ReleaseRef(copy);
    }
}

// The pre-scan of an INSERT: the drawing's extents grow by the corners of the block's box, scaled, turned and
// moved as the insert places it, at the first and the last cell of its array (the cells between lie within).
// False when the pre-scan met no such block or the block covers nothing.
bool PrescanPlacedBlock(DXFImportContext& c, const DXFInsertRecord& r) {
    const DXFBlockExtents* block = nullptr;
    for (const DXFBlockExtents& b : c.blockExtents)
        if (ShortStringView(b.name) == ShortStringView(c.tagName)) {
            block = &b;
            break;
        }
    if (!block) return false;
    // The context holds the page's clockwise rotation; the drawing turns counter-clockwise.
    double a = -double(c.rotation) * kRadians;
    double cosA = std::cos(a), sinA = std::sin(a);
    int64_t cells = std::max<int64_t>(Cells(r), 1);
    int32_t rows = std::max(r.rows, 1);
    const int64_t columns[2] = {0, (cells - 1) / rows}, lastRow = std::min<int64_t>(rows, cells) - 1;
    const int64_t rowsAt[2] = {0, lastRow};
    const double xs[2] = {block->minX, block->maxX}, ys[2] = {block->minY, block->maxY};
    for (int cell = 0; cell < 2; ++cell) {
        double dx = double(columns[cell]) * r.columnSpacing, dy = double(rowsAt[cell]) * r.rowSpacing;
        for (double x : xs)
            for (double y : ys) {
                double sx = x * r.scaleX, sy = y * r.scaleY;
                DXFGrowExtents(c, float(r.insertX + dx + sx * cosA - sy * sinA),
                               float(r.insertY + dy + sx * sinA + sy * cosA));
            }
    }
    return true;
}

void DXFPrescanInsert(DXFImportContext& c, const DXFInsertRecord& r) {
    if (!PrescanPlacedBlock(c, r)) DXFGrowExtents(c, r.insertX, r.insertY);
}

// A symbol when attributes follow, else one picture of the block per cell.
void DXFPageInsert(DXFImportContext& c, const DXFInsertRecord& r) {
    if (r.attributesFollow & 1)
        DXFInsertSymbol(c, r);
    else
        DXFInsertPictures(c, r);
}

// The end of an open symbol's attributes closes the symbol.
void DXFPageSeqend(DXFImportContext& c) {
    if (!(c.options & DXFImportOptions::insideSymbol)) return;
    ObjNewSymbolEnd(c.page);
    c.options &= ~DXFImportOptions::insideSymbol;
}

} // namespace

int32_t DXFReadInsert(DXFImportContext& c, DXFInsertRecord& r) {
    r = DXFInsertRecord{};
    c.text.length = 0;
    c.tagName.length = 0;
    c.xdataPoint = FloatPoint{0, 0};
    c.symbolOrigin = FloatPoint{0, 0};
    c.ownerHandle = 0;
    DXFResetEntity(c);
    ShortString value;
    int32_t result;
    while ((result = DXFReadGroup(c, value)) > 0) {
        switch (c.groupCode) {
        case 0:
            DXFSetName(c.entityName, value);
            break;
        case 2:
            DXFSetName(c.tagName, value);
            break;
        case 10:
            r.insertX = DXFMapX(c, Number(value));
            break;
        case 20:
            r.insertY = DXFMapY(c, Number(value));
            break;
        case 41:
            r.scaleX = DXFPageCoordinate(Number(value));
            break;
        case 42:
            r.scaleY = DXFPageCoordinate(Number(value));
            break;
        case 43:
            break;
        case 44:
            r.columnSpacing = DXFPageCoordinate(Number(value) * c.scaleX);
            break;
        case 45:
            r.rowSpacing = DXFPageCoordinate(Number(value) * c.scaleY);
            break;
        case 66:
            r.attributesFollow = uint16_t(DXFInteger(value));
            break;
        case 70:
            r.columns = DXFInteger(value);
            break;
        case 71:
            r.rows = DXFInteger(value);
            break;
        case 50:
            c.rotation = float(std::fmod(std::fmod(360.0 - Number(value), 360.0), 360.0));
            break;
        case 62:
            c.color = DXFEntityColor(c, DXFInteger(value));
            break;
        case 370: {
            int32_t weight = DXFInteger(value);
            c.lineWidth = (c.options & DXFImportOptions::ShowLineWeight) && weight > 0 ? DXFLineWeight(c, weight)
                                                                                       : defaultLineWidth(c);
            break;
        }
        case 360:
            c.ownerHandle = Hex(value);
            break;
        case 999:
        case 1000:
            c.text = value;
            break;
        default:
            DXFReadCommonGroup(c, value);
            break;
        }
        if (c.groupCode == 0) break;
    }
    return result;
}

int32_t DXFEntityInsert(DXFImportContext& c, DXFPass pass, DataBuffer* s) {
    DXFInsertRecord r;
    if (pass == DXFPass::Page) c.options &= ~DXFImportOptions::insideSymbol; // a symbol without SEQEND ends here
    int32_t result = DXFReadInsert(c, r);
    if (c.hidden & 1) return result;
    switch (pass) {
    case DXFPass::Prescan:
        DXFPrescanInsert(c, r);
        break;
    case DXFPass::Block:
        if (s) DXFBlockInsert(c, r, s);
        break;
    case DXFPass::Page:
        DXFPageInsert(c, r);
        break;
    }
    return result;
}

int32_t DXFEntitySeqend(DXFImportContext& c, DXFPass pass, DataBuffer*) {
    int32_t result = DXFSkipEntity(c);
    if (pass == DXFPass::Page) DXFPageSeqend(c);
    return result;
}
