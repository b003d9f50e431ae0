// DXF import frame: entries, the import context's life, the section loop, the HEADER with extents, sheets, scale and
// placement, the readers of the TABLES, BLOCKS, ENTITIES and OBJECTS sections, and the removal of what lies
// outside the sheet afterwards.
#include "dxf/dxf_import.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>

#include "core/char_table.h"
#include "core/dates.h"
#include "core/edition.h"
#include "core/file_services.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_format.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/shape_geometry.h"
#include "core/system_helpers.h"
#include "core/xref_links.h"
#include "dxf/dxf_entities_in.h"
#include "dxf/dxf_import_page.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_tables_in.h"
#include "fileformats/page_file.h"
#include "render/bounds.h"
#include "render/drawing_stream.h"
#include "ui/alerts.h"

namespace {

DXFImportDialogHook gImportDialog = nullptr;

constexpr uint32_t kImportingFlag = 0x8000; // the page's import word while an import fills it

bool Named(const DXFImportContext& c, std::string_view name) {
    return DXFNameIs(c.entityName, name);
}

double Number(const ShortString& value) {
    double v = DXFNumber(value);
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

void DXFSetImportDialog(DXFImportDialogHook hook) {
    gImportDialog = hook;
}

// Header

double DXFUnitScale(double& w, double& h, int32_t units) {
    static constexpr double kMillimetres[] = {1,      25.4,  304.8, 1609344, 1,     10,  1000,  1000000, 2.54e-5,
                                              0.0254, 914.4, 1e-7,  1e-6,    0.001, 100, 10000, 100000,  1e12};
    double factor = (units >= 0 && units < int32_t(std::size(kMillimetres))) ? kMillimetres[units] : 1.0;
    double s = std::max(w, h) * factor;
    // A drawing larger than 2 m is reduced by powers of ten.
    for (int i = 0; s > 2000 && i < 64; ++i) {
        s /= 10;
        factor /= 10;
    }
    w *= factor;
    h *= factor;
    return factor;
}

bool DXFExtentsValid(double minX, double minY, double maxX, double maxY) {
    return maxX - minX > 0 && maxY - minY > 0 && minX < 1e19 && minY < 1e19 && maxX > -1e19 && maxY > -1e19;
}

// Refreshes a page whose format the import set: grid, unit and drawing scale from the preferences, path columns,
// unit record and print record.
static void DXFRefreshPage(GraphicRecord* g) {
    g->grid = prf.PrfGridWidth;
    g->unit = prf.PrfUnit;
    g->scale = prf.PrfDrawScale > 0 ? prf.PrfDrawScale : 1.0f;
    GraphicSetPfad(g, int32_t(prf.PrfPfadNumber));
    GraphicRefreshUnit(g);
    GraphicResetPrint(g);
}

namespace {

struct SheetRow {
    int32_t limit;  // the larger limit, truncated
    int32_t margin; // required margin to the extents; -1 any
    uint16_t format;
    float scale;
};

constexpr SheetRow kSheets[] = {
    {263, -1, 128, 4.0f},   {297, 10, 0, 4.0f},     {372, -1, 129, 4.0f},   {420, 10, 1, 4.0f},
    {526, -1, 130, 4.0f},   {594, 10, 2, 4.0f},     {745, -1, 131, 4.0f},   {800, -1, 128, 1.25f},
    {840, -1, 128, 1.25f},  {842, -1, 128, 1.25f},  {841, 15, 3, 4.0f},     {1052, -1, 132, 4.0f},
    {1136, -1, 129, 1.25f}, {1152, -1, 129, 1.25f}, {1192, -1, 129, 1.25f}, {1189, 20, 4, 4.0f},
    {1616, -1, 130, 1.25f}, {1680, -1, 130, 1.25f}, {1684, -1, 130, 1.25f}, {2384, -1, 131, 1.25f},
    {3360, -1, 132, 1.25f}, {3368, -1, 132, 1.25f},
};

int32_t Truncated(double v) {
    if (!(v > -2e9 && v < 2e9)) return 0;
    return int32_t(v);
}

// The known sheet of the limit and the margin (also taken rounded); none when no row fits.
const SheetRow* DXFMatchSheet(int32_t limit, int32_t margin, int32_t rounded) {
    const SheetRow* row = nullptr;
    for (const SheetRow& r : kSheets)
        if (r.limit == limit && (r.margin < 0 || r.margin == margin || r.margin == rounded)) row = &r;
    return row;
}

// A field's kind word keeps its low byte and takes the class and flag bits (0x1F00) of the symbol's kind.
void RefKindMerge(uint8_t* fieldItem, uint32_t kind) {
    FieldSetKindClass(fieldItem, kind);
}

} // namespace

int32_t DXFTryOwnSheet(DXFImportContext& c) {
    if (!(c.limMinX == 0 && c.limMinY == 0 && c.extMinX > 0 && c.extMinY > 0 && c.limMaxX > c.extMaxX &&
          c.limMaxY > c.extMaxY))
        return 0;
    bool landscape = c.limMaxX > c.limMaxY;
    double larger = landscape ? c.limMaxX : c.limMaxY;
    double extent = landscape ? c.extMaxX : c.extMaxY;
    int32_t limit = Truncated(larger);
    // The margin counts in whole millimetres, but the frames of our own pages sit a fraction of one short of them
    // (an exported A4 page's frame is 9.75 mm in from its sheet): a margin up to half a millimetre short still
    // names its sheet.
    int32_t margin = Truncated(larger - extent), rounded = Truncated(larger - extent + 0.5);
    const SheetRow* row = DXFMatchSheet(limit, margin, rounded);
    if (!row) return 0;
    uint16_t format = uint16_t(row->format | (landscape ? 8 : 0));
    c.pageFormat = format;
    c.scale = row->scale;
    GraphicRecord* g = c.page;
    if (g && g->pageFormat < 0) {
        if (format & 128)
            GraphicSetFormatRectsPt(g, format);
        else
            GraphicSetFormatRects(g, 0, 0, format);
        DXFRefreshPage(g);
    }
    c.options |= DXFImportOptions::SheetMatch | DXFImportOptions::ObjectDefinition | DXFImportOptions::ShowLineWeight;
    if (g) {
        c.pageOriginX = g->draw.x;
        c.pageOriginY = g->draw.y;
    }
    return 1;
}

// A placement value as a float; a value no page can use (a drawing of almost no size fitted to a sheet) becomes
// NaN, which the placement refuses.
static float PlacementFloat(double v) {
    return std::fabs(v) < 1e15 ? float(v) : std::numeric_limits<float>::quiet_NaN();
}

void DXFFitRect(DXFImportContext& c, double w, double h, const FloatRect& rect) {
    double k = (w * rect.h > h * rect.w) ? rect.w / w : rect.h / h;
    c.scale = PlacementFloat(c.scale * k);
    c.pageOriginX = PlacementFloat(rect.x + (rect.w - w * k) / 2);
    c.pageOriginY = PlacementFloat(rect.y + (rect.h - h * k) / 2);
}

static void DXFFitPage(DXFImportContext& c, double w, double h) {
    const FloatRect& rect = (c.modifiers & kKeyControl) ? c.page->page : c.page->draw;
    DXFFitRect(c, w, h, rect);
}

static void DXFPlaceNewPage(DXFImportContext& c) {
    GraphicRecord* g = c.page;
    double w = double(c.extMaxX) - c.extMinX, h = double(c.extMaxY) - c.extMinY;
    c.scale = PlacementFloat(DXFUnitScale(w, h, c.insUnits));
    uint16_t format = PaperClassify(float(w), float(h));
    c.pageFormat = format;
    if (c.options & DXFImportOptions::TrueToScale) {
        GraphicSetFormatRects(g, float(w), float(h), uint16_t(format | 16));
        c.scale *= 4;
        c.pageOriginX = PlacementFloat((g->page.w - 4 * w) / 2);
        c.pageOriginY = PlacementFloat((g->page.h - 4 * h) / 2);
    } else {
        // A drawing beyond the largest sheet gets a sheet of its own size.
        if ((format & 7) == 7)
            GraphicSetFormatRects(g, float(w), float(h), format);
        else
            GraphicSetFormatRects(g, 0, 0, format);
        DXFFitPage(c, w, h);
    }
    DXFRefreshPage(g);
}

static void DXFPlaceOnPage(DXFImportContext& c) {
    GraphicRecord* g = c.page;
    double w = double(c.extMaxX) - c.extMinX, h = double(c.extMaxY) - c.extMinY;
    if (c.options & DXFImportOptions::TrueToScale) {
        c.scale = PlacementFloat(DXFUnitScale(w, h, c.insUnits) * 4);
        c.pageOriginX = PlacementFloat((g->page.w - 4 * w) / 2);
        c.pageOriginY = PlacementFloat((g->page.h - 4 * h) / 2);
    } else {
        c.scale = 1.0f;
        DXFFitPage(c, w, h);
    }
}

// Asks for the options and places the drawing by its extents; -1 when it cannot be placed or was cancelled.
static int32_t DXFPlaceByExtents(DXFImportContext& c, int32_t result) {
    c.placed = true;
    if (!DXFExtentsValid(c.extMinX, c.extMinY, c.extMaxX, c.extMaxY) || !c.page) {
        Beep();
        c.status = kDXFStatusNoExtents;
        return -1;
    }
    if (gImportDialog && gImportDialog(c) == 0) {
        c.status = kStatusCancel;
        return -1;
    }
    if (c.page->pageFormat < 0)
        DXFPlaceNewPage(c);
    else
        DXFPlaceOnPage(c);
    if (!std::isfinite(c.scale) || !std::isfinite(c.pageOriginX) || !std::isfinite(c.pageOriginY) || c.scale == 0) {
        Beep();
        c.status = kDXFStatusNoExtents;
        return -1;
    }
    return result;
}

int32_t DXFChooseScale(DXFImportContext& c) {
    int32_t result = 0;
    if (!DXFExtentsValid(c.extMinX, c.extMinY, c.extMaxX, c.extMaxY)) result = DXFPrescan(c);
    if (result < 0) return result;
    return DXFPlaceByExtents(c, result);
}

// The header variable a group belongs to, and its effect.
static void HeaderVariable(DXFImportContext& c, const ShortString& variable, const ShortString& value) {
    std::string_view name = ShortStringView(variable);
    int32_t code = c.groupCode;
    double v = Number(value);
    if (name == "$ACADVER" && code == 1) {
        int32_t version = 0;
        for (int i = 0; i < value.length; ++i)
            if (value.text[i] >= '0' && value.text[i] <= '9' && version < 100000000)
                version = version * 10 + (value.text[i] - '0');
        c.acadVersion = version;
        // Drawings from this version on keep their texts in UTF-8.
        if (version >= 1021) c.textEncoding = kTextEncodingUTF8;
    } else if (code == 10 || code == 20) {
        float* target = nullptr;
        if (name == "$EXTMIN") target = code == 10 ? &c.extMinX : &c.extMinY;
        if (name == "$EXTMAX") target = code == 10 ? &c.extMaxX : &c.extMaxY;
        if (name == "$LIMMIN") target = code == 10 ? &c.limMinX : &c.limMinY;
        if (name == "$LIMMAX") target = code == 10 ? &c.limMaxX : &c.limMaxY;
        if (target) *target = float(v);
    } else if (code == 40) {
        if (name == "$LTSCALE") c.lineTypeScale = float(v);
        if (name == "$PDSIZE") c.pointSize = float(v);
    } else if (code == 70) {
        int32_t n = DXFInteger(value);
        if (name == "$FILLMODE")
            c.options =
                n ? (c.options | DXFImportOptions::ShowFillings) : (c.options & ~DXFImportOptions::ShowFillings);
        if (name == "$ATTMODE") c.attribMode = int16_t(std::clamp(n, -32768, 32767));
        if (name == "$PDMODE") c.pointMode = int16_t(std::clamp(n, -32768, 32767));
        if (name == "$INSUNITS") c.insUnits = int16_t(std::clamp(n, -32768, 32767));
    } else if (code == 280 && name == "$ENDCAPS") {
        int32_t n = DXFInteger(value);
        static constexpr uint16_t kCaps[] = {0, 1, 0, 2};
        if (n >= 0 && n <= 3) c.lineCaps = kCaps[n];
    } else if (code == 290 && name == "$LWDISPLAY") {
        c.options = DXFInteger(value) ? (c.options | DXFImportOptions::ShowLineWeight)
                                      : (c.options & ~DXFImportOptions::ShowLineWeight);
    }
}

int32_t DXFReadHeader(DXFImportContext& c) {
    ShortString value, variable;
    int32_t result;
    for (;;) {
        result = DXFReadGroup(c, value);
        if (result <= 0) break;
        if (c.groupCode == 0) {
            DXFSetName(c.entityName, value);
            if (!Named(c, "ENDSEC")) continue;
            // Some writers end the header early and go on with more variables: an ENDSEC followed by a
            // variable name does not end it.
            int64_t mark = DXFReaderTell(c);
            ShortString next;
            int32_t peek = DXFReadGroup(c, next);
            if (peek > 0 && c.groupCode == 9) {
                DXFSetName(variable, next);
                continue;
            }
            DXFReaderSeek(c, mark);
            c.groupCode = 0;
            break;
        }
        if (c.groupCode == 9)
            DXFSetName(variable, value);
        else
            HeaderVariable(c, variable, value);
    }
    if (!(result > 0 && Named(c, "ENDSEC"))) return result;
    DXFMakePointMarker(c);
    if (DXFTryOwnSheet(c)) {
        c.placed = true;
        return result;
    }
    int32_t chosen = DXFChooseScale(c);
    return chosen < 0 ? chosen : result;
}

// The pre-scan: extents from the entities themselves, and limits from the active viewport.

static int32_t DXFPrescanViewport(DXFImportContext& c) {
    ShortString value;
    double x = 0, y = 0, h = 0, w = 0;
    int32_t result;
    while ((result = DXFReadGroup(c, value)) > 0) {
        switch (c.groupCode) {
        case 0:
            DXFSetName(c.entityName, value);
            break;
        case 2:
            DXFSetName(c.tagName, value);
            break;
        case 17:
            x = Number(value);
            break;
        case 27:
            y = Number(value);
            break;
        case 40:
            h = Number(value);
            break;
        case 41:
            w = Number(value) * h;
            break;
        default:
            break;
        }
        if (c.groupCode == 0 && (Named(c, "ENDTAB") || Named(c, "ENDSEC"))) break;
    }
    std::string upper(ShortStringView(c.tagName));
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
    if (upper == "*ACTIVE" && w != 0 && h != 0) {
        c.limMinX = float(x - w / 2);
        c.limMinY = float(y - h / 2);
        c.limMaxX = float(c.limMinX + w);
        c.limMaxY = float(c.limMinY + h);
    }
    return result;
}

static int32_t DXFPrescanTables(DXFImportContext& c) {
    ShortString value;
    int32_t result;
    while ((result = DXFReadGroup(c, value)) > 0) {
        if (c.groupCode == 0) {
            DXFSetName(c.entityName, value);
            if (Named(c, "ENDSEC")) break;
        } else if (c.groupCode == 2 && Named(c, "TABLE") && DXFNameIs(value, "VPORT")) {
            result = DXFPrescanViewport(c);
            if (result <= 0 || Named(c, "ENDSEC")) break;
        }
    }
    return result;
}

static int32_t DXFPrescanEntities(DXFImportContext& c) {
    int32_t result = DXFReadGroupName(c);
    while (result > 0 && !Named(c, "ENDSEC"))
        result = DXFDispatchEntity(c, DXFPass::Prescan, nullptr);
    return result;
}

// One block definition: what its entities cover around its base point, kept for the INSERTs that place it. The
// drawing's extents grown so far are set aside meanwhile.
static int32_t DXFPrescanBlock(DXFImportContext& c) {
    DXFBlockExtents block{};
    double baseX = 0, baseY = 0;
    ShortString value;
    int32_t result;
    while ((result = DXFReadGroup(c, value)) > 0 && c.groupCode != 0) {
        if (c.groupCode == 2) DXFSetName(block.name, value);
        if (c.groupCode == 10) baseX = Number(value);
        if (c.groupCode == 20) baseY = Number(value);
    }
    if (result <= 0) return result;
    DXFSetName(c.entityName, value);
    float saved[4] = {c.extMinX, c.extMinY, c.extMaxX, c.extMaxY};
    c.extMinX = c.extMinY = 1e38f;
    c.extMaxX = c.extMaxY = -1e38f;
    while (result > 0 && !Named(c, "ENDBLK") && !Named(c, "ENDSEC"))
        result = DXFDispatchEntity(c, DXFPass::Prescan, nullptr);
    if (c.extMinX <= c.extMaxX && c.extMinY <= c.extMaxY) {
        block.minX = float(c.extMinX - baseX);
        block.minY = float(c.extMinY - baseY);
        block.maxX = float(c.extMaxX - baseX);
        block.maxY = float(c.extMaxY - baseY);
        if (std::isfinite(block.minX) && std::isfinite(block.minY) && std::isfinite(block.maxX) &&
            std::isfinite(block.maxY))
            c.blockExtents.push_back(block);
    }
    c.extMinX = saved[0], c.extMinY = saved[1], c.extMaxX = saved[2], c.extMaxY = saved[3];
    return result;
}

static int32_t DXFPrescanBlocks(DXFImportContext& c) {
    int32_t result;
    do {
        result = DXFReadGroupName(c);
        while (result > 0 && Named(c, "BLOCK"))
            result = DXFPrescanBlock(c);
    } while (result > 0 && !Named(c, "ENDSEC"));
    return result;
}

int32_t DXFPrescan(DXFImportContext& c) {
    c.extMinX = c.extMinY = 1e38f;
    c.extMaxX = c.extMaxY = -1e38f;
    c.shiftX = c.shiftY = 0;
    c.scaleX = c.scaleY = 1.0f;
    c.offsetX = c.offsetY = 0;
    int64_t mark = DXFReaderTell(c);
    ShortString value;
    int32_t result;
    while ((result = DXFReadGroup(c, value)) > 0) {
        if (c.groupCode == 0) {
            DXFSetName(c.entityName, value);
            if (Named(c, "EOF")) break;
        } else if (c.groupCode == 2 && Named(c, "SECTION")) {
            if (DXFNameIs(value, "TABLES")) {
                result = DXFPrescanTables(c);
            } else if (DXFNameIs(value, "BLOCKS")) {
                result = DXFPrescanBlocks(c);
            } else if (DXFNameIs(value, "ENTITIES")) {
                result = DXFPrescanEntities(c);
                DXFSetName(c.entityName, ShortStringFrom("EOF"));
            }
            if (result <= 0 || Named(c, "EOF")) break;
        }
    }
    int64_t back = DXFReaderSeek(c, mark);
    c.entityName.length = 0;
    return back < 0 ? int32_t(-1) : 0;
}

// Sections

static int32_t DXFSkipTable(DXFImportContext& c) {
    int32_t result;
    do {
        result = DXFReadGroupName(c);
    } while (result > 0 && !Named(c, "ENDTAB") && !Named(c, "ENDSEC"));
    return result;
}

static int32_t DXFReadTables(DXFImportContext& c) {
    ShortString value;
    int32_t result;
    while ((result = DXFReadGroup(c, value)) > 0) {
        if (c.groupCode == 0) {
            DXFSetName(c.entityName, value);
            if (Named(c, "ENDSEC")) break;
            continue;
        }
        if (c.groupCode != 2 || !Named(c, "TABLE")) continue;
        std::string_view table = ShortStringView(value);
        if (table == "LTYPE")
            result = DXFReadLineTypes(c);
        else if (table == "LAYER")
            result = DXFReadLayers(c);
        else if (table == "STYLE")
            result = DXFReadTextStyles(c);
        else if (table == "DIMSTYLE")
            result = DXFReadDimStyles(c);
        else
            result = DXFSkipTable(c);
        if (result <= 0 || Named(c, "ENDSEC")) break;
    }
    return result;
}

static int32_t DXFReadBlockHeader(DXFImportContext& c, FloatPoint& base) {
    Pen.rotation = 0;
    base = FloatPoint{0, 0};
    c.tagName.length = 0;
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
        case 8:
            c.layer = DXFApplyLayer(c, value);
            break;
        case 70:
            // Anonymous blocks hold geometry that sits where the drawing's entities sit.
            if (DXFInteger(value) & 65) {
                c.shiftX = -c.extMinX;
                c.shiftY = -c.extMaxY;
            } else {
                c.shiftX = c.shiftY = 0;
            }
            break;
        case 10:
            base.x = DXFMapX(c, Number(value));
            break;
        case 20:
            base.y = DXFMapY(c, Number(value));
            break;
        default:
            break;
        }
        if (c.groupCode == 0) break;
    }
    return result;
}

// A new stream for the block named by the header: its name, its base point as origin, the caps of the file.
static void DXFBeginBlockStream(DXFBlockRecord& record, DXFImportContext& c, FloatPoint base) {
    ++c.streamId;
    c.lineKind = 0;
    record = DXFBlockRecord{c.tagName, StreamCreate(0, 0, 0, 0, c.streamId, c.streamDate, 0)};
    if (record.stream) {
        StreamResetPen(0);
        StreamAddName(record.stream, record.name);
        StreamAddOrigin(record.stream, base.x, base.y);
        StreamSetLineType(record.stream, 0, c.lineCaps);
    }
}

// The block's stream closed and its bounds computed; the record joins the import's blocks.
static void DXFEndBlockStream(DXFBlockRecord& record, DXFImportContext& c) {
    if (!record.stream) return;
    StreamAddMark(record.stream, kStmEnd);
    StreamUpdateBounds(record.stream, false);
    DXFRecordAppend(c.blocks, record);
}

static int32_t DXFReadBlock(DXFImportContext& c) {
    c.shiftX = c.shiftY = 0;
    FloatPoint base;
    int32_t result = DXFReadBlockHeader(c, base);
    DXFBlockRecord record{};
    DXFBeginBlockStream(record, c, base);
    while (result > 0 && !Named(c, "ENDBLK") && !Named(c, "ENDSEC"))
        result = DXFDispatchEntity(c, DXFPass::Block, record.stream);
    DXFEndBlockStream(record, c);
    c.shiftX = c.shiftY = 0;
    return result;
}

static int32_t DXFReadBlocks(DXFImportContext& c) {
    c.status = int16_t(c.status - 1);
    int32_t result;
    do {
        result = DXFReadGroupName(c);
        while (result > 0 && Named(c, "BLOCK"))
            result = DXFReadBlock(c);
    } while (result > 0 && !Named(c, "ENDSEC"));
    return result;
}

// A file without a HEADER section is placed by the extents of its entities, as one whose header has none: the
// entities are pre-scanned from here, then read again.
static int32_t DXFPlaceWithoutHeader(DXFImportContext& c) {
    c.extMinX = c.extMinY = 1e38f;
    c.extMaxX = c.extMaxY = -1e38f;
    c.shiftX = c.shiftY = 0;
    c.scaleX = c.scaleY = 1.0f;
    c.offsetX = c.offsetY = 0;
    float scale = c.scale;
    int64_t mark = DXFReaderTell(c);
    DXFMakePointMarker(c);
    DXFPrescanEntities(c);
    int64_t back = DXFReaderSeek(c, mark);
    c.entityName = ShortStringFrom("SECTION");
    if (back < 0) return -1;
    c.scale = scale;
    return DXFPlaceByExtents(c, 1);
}

static int32_t DXFReadEntities(DXFImportContext& c) {
    c.shiftX = -c.extMinX;
    c.shiftY = -c.extMaxY;
    c.scaleX = c.scale;
    c.scaleY = -c.scale;
    c.offsetX = c.pageOriginX;
    c.offsetY = c.pageOriginY;
    int32_t result = DXFReadGroupName(c);
    while (result > 0 && !Named(c, "ENDSEC"))
        result = DXFDispatchEntity(c, DXFPass::Page, nullptr);
    return result;
}

ShortString DXFNameField(const ShortString& name, int32_t n) {
    std::string_view text = ShortStringView(name);
    for (int32_t i = 0; i < n; ++i) {
        size_t at = text.find('_');
        if (at == std::string_view::npos) return ShortString{};
        text.remove_prefix(at + 1);
    }
    return ShortStringFrom(text.substr(0, text.find('_')), 31);
}

int32_t DXFNameFieldNumber(const ShortString& name, int32_t n) {
    ShortString field = DXFNameField(name, n);
    int32_t number = 0;
    for (int i = 0; i < field.length; ++i)
        if (field.text[i] >= '0' && field.text[i] <= '9' && number < 100000000)
            number = number * 10 + (field.text[i] - '0');
    return number;
}

int32_t DXFParseNumbers(const ShortString& text, double* values, int32_t max) {
    int32_t stored = 0;
    int i = 0;
    while (i < text.length && stored < max) {
        if (uint8_t(text.text[i]) < '-') {
            ++i;
            continue;
        }
        // A number runs from a byte from '-' on while the bytes after it lie above '-'.
        ShortString run;
        run.text[run.length++] = text.text[i++];
        while (i < text.length && uint8_t(text.text[i]) > '-') {
            if (run.length < 31) run.text[run.length++] = text.text[i];
            ++i;
        }
        values[stored++] = Number(run);
    }
    return stored;
}

// Moves the reference points of one page object by the offset an XRECORD gives.
static void DXFShiftRefPoints(GraphicRecord* g, int32_t entry, double dx, double dy, float scale) {
    ObjectEntry* e = ObjIndexEntry(g, entry);
    if (!e) return;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        if (LoadU16(item) != kItemAnsRefPt || LoadU16(item + 2) < 12) continue;
        StoreF32(item + 4, float(LoadF32(item + 4) + dx * scale));
        StoreF32(item + 8, float(LoadF32(item + 8) - dy * scale));
    }
}

static void DXFApplyRefOffset(DXFImportContext& c) {
    uint32_t number = uint32_t(DXFNameFieldNumber(c.text, 4));
    for (const DXFHandleMapRecord& record : c.handleMap) {
        if (record.owner != c.ownerHandle || record.connection != number) continue;
        double d[2] = {0, 0};
        DXFParseNumbers(DXFNameField(c.text, 6), d, 2);
        DXFShiftRefPoints(c.page, int32_t(record.entry), d[0], d[1], c.scale);
        return;
    }
}

// The text of an XRECORD: one whose field 3 is "107" carries the offset of the reference points.
static void DXFReadXRecordText(DXFImportContext& c) {
    if (DXFNameIs(DXFNameField(c.text, 3), "107")) DXFApplyRefOffset(c);
}

static int32_t DXFReadObjects(DXFImportContext& c) {
    ShortString value;
    int32_t result;
    while ((result = DXFReadGroup(c, value)) > 0) {
        if (c.groupCode == 0) {
            DXFSetName(c.entityName, value);
            if (Named(c, "ENDSEC")) break;
            continue;
        }
        if (!(c.options & DXFImportOptions::ObjectDefinition) || !Named(c, "XRECORD")) continue;
        if (c.groupCode == 300) {
            c.text = value;
            DXFReadXRecordText(c);
        } else if (c.groupCode == 330) {
            uint32_t handle = 0;
            for (int i = 0; i < value.length; ++i) {
                char ch = value.text[i];
                int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                            : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                            : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                                     : -1;
                if (digit >= 0) handle = handle * 16 + uint32_t(digit);
            }
            c.ownerHandle = handle;
        }
    }
    return result;
}

static int32_t DXFSkipSection(DXFImportContext& c) {
    int32_t result;
    do {
        result = DXFReadGroupName(c);
    } while (result > 0 && !Named(c, "ENDSEC"));
    return result;
}

int32_t DXFReadSections(DXFImportContext& c) {
    c.status = kDXFStatusNoSection;
    ShortString value;
    int32_t result;
    do {
        result = DXFReadGroup(c, value);
        if (result <= 0) break;
        if (c.groupCode == 0) {
            DXFSetName(c.entityName, value);
        } else if (c.groupCode == 2 && Named(c, "SECTION")) {
            c.status = 0;
            std::string_view section = ShortStringView(value);
            if (section == "HEADER") {
                result = DXFReadHeader(c);
            } else if (section == "CLASSES") {
                result = DXFSkipSection(c);
            } else if (section == "TABLES") {
                result = DXFReadTables(c);
            } else if (section == "BLOCKS") {
                c.status = kDXFStatusBlocksStart;
                c.shiftX = c.shiftY = 0;
                c.scaleX = c.scale;
                c.scaleY = -c.scale;
                c.offsetX = c.offsetY = 0;
                result = DXFReadBlocks(c);
            } else if (section == "ENTITIES") {
                if (!c.placed) result = DXFPlaceWithoutHeader(c);
                if (result >= 0) result = DXFReadEntities(c);
            } else if (section == "OBJECTS") {
                result = DXFReadObjects(c);
            }
        }
    } while (result >= 0 && !Named(c, "EOF"));
    if (c.status == kStatusCancel || result > 0) return 0;
    return result;
}

// After the import

static bool DXFIsOutside(const GraphicRecord* g, const ObjectEntry& e) {
    if (e.status & kStatusDeleted) return false;
    if (e.left > e.right || e.top > e.bottom) return true;
    return e.left > g->page.w || e.top > g->page.h || e.right < 0 || e.bottom < 0;
}

namespace {

uint8_t EntryKind(const ObjectEntry* e) {
    return e ? uint8_t(ObjStatusKind(e->status)) : 0;
}

bool EntryLive(const ObjectEntry* e) {
    return e && !(e->status & kStatusDeleted);
}

// The entry number of the first symbol end mark after a symbol head; the last entry when none follows.
int32_t DXFSymbolEnd(GraphicRecord* g, int32_t head) {
    int32_t count = ObjIndexCount(g);
    for (int32_t i = head + 1; i <= count; ++i)
        if (EntryKind(ObjIndexEntry(g, i)) == kKindSymbolEnd) return i;
    return count;
}

// A symbol the page cannot show as one (a 'feld' object among its members, or no member with an extent) gives its
// members back as separate objects: the head, its end marks and its symbol elements go.
void DXFDissolveSymbol(GraphicRecord* g, int32_t head, int32_t end) {
    ObjDelete(g, ObjIndexEntry(g, head));
    for (int32_t i = head + 1; i <= end; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint8_t kind = EntryKind(e);
        if (EntryLive(e) && (kind == kKindSymbolEnd || kind == kKindSymb)) ObjDelete(g, e);
    }
}

bool DXFSymbolHoldsField(GraphicRecord* g, int32_t head, int32_t end) {
    for (int32_t i = head + 1; i <= end; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (EntryLive(e) && EntryKind(e) == kKindFeld) return true;
    }
    return false;
}

} // namespace

void DXFRemoveOutside(GraphicRecord* g) {
    int32_t count = ObjIndexCount(g);
    bool removed = false;
    g->nesting = 0;
    for (int32_t i = 1; i <= count; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!EntryLive(e) || !(e->status & kStatusSelected)) continue;
        if (EntryKind(e) == kKindBegSymbol) {
            int32_t end = DXFSymbolEnd(g, i);
            if (DXFSymbolHoldsField(g, i, end) || SymbolUpdateFrame(g, e) == 0) {
                DXFDissolveSymbol(g, i, end);
                removed = true;
                continue;
            }
        }
        if (!DXFIsOutside(g, *e)) continue;
        // A group or symbol whose head lies outside goes whole, up to the mark that closes it.
        ObjDelete(g, e);
        removed = true;
        g->nesting = GroupNestingStep(EntryKind(e), g->nesting);
        while (g->nesting != 0 && i < count) {
            ObjectEntry* next = ObjIndexEntry(g, ++i);
            if (!next) continue;
            if (EntryLive(next)) ObjDelete(g, next);
            g->nesting = GroupNestingStep(EntryKind(next), g->nesting);
        }
        g->nesting = 0;
    }
    if (removed) GraphicCompact(g);
}

int32_t DXFKindFromKenField(GraphicRecord* g, int32_t from, int32_t end, uint32_t word) {
    if (int32_t(word) < 1) return int32_t(word);
    for (int32_t i = from; i <= end; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!EntryLive(e) || EntryKind(e) != 0xC1) continue;
        if ((word & 0x1F) == 0) {
            uint8_t* item = ObjFindMainItem(g, e->offset);
            word = (item ? ItemU32(item, 20) : 0) | 0x1000;
        } else {
            word |= 0x1000;
        }
    }
    return int32_t(word);
}

// The symbol's kind word comes from its element (and the letter of its designation field); every label field takes
// it, the connection fields are numbered in order, and no member keeps a reference into another project's table.
static void DXFRepairSymbolFields(GraphicRecord* g, int32_t head) {
    uint32_t kind = 0, connection = 0;
    int32_t end = DXFSymbolEnd(g, head);
    for (int32_t i = head + 1; i <= end; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!EntryLive(e) || !(EntryKind(e) & 0x80)) continue;
        for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
            uint16_t code = ItemCode(item);
            if (code == kItemEnd) break;
            if (!ItemIsMain(code)) continue;
            switch (uint8_t(code)) {
            case kKindSymb:
            case kKindWork:
                kind = uint32_t(DXFKindFromKenField(g, i + 1, end, ItemU32(item, 20)));
                ItemSetU32(item, 20, kind);
                ItemSetU32(item, 24, 0);
                break;
            case 0xC1:
            case 0xC3:
            case 0xC4:
                ItemSetU32(item, 20, kind);
                ItemSetU32(item, 24, 0);
                break;
            case kKindAns:
                ItemSetU32(item, 20, connection++);
                ItemSetU32(item, 24, 0);
                RefKindMerge(item, kind);
                break;
            case 0xC7:
            case 0xC8:
            case 0xC9:
            case 0xCA:
            case 0xCB:
            case 0xCC:
            case 0xCD:
                RefKindMerge(item, kind);
                ItemSetU32(item, 24, 0);
                break;
            default:
                break;
            }
        }
    }
}

void DXFRepairSymbols(GraphicRecord* g) {
    int32_t count = ObjIndexCount(g);
    for (int32_t i = 1; i <= count; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (EntryLive(e) && (e->status & kStatusSelected) && EntryKind(e) == kKindBegSymbol)
            DXFRepairSymbolFields(g, i);
    }
}

static void DXFHandleMapCreate(DXFImportContext& c) {
    c.handleMap.clear();
}

static void DXFHandleMapRelease(DXFImportContext& c) {
    std::vector<DXFHandleMapRecord>().swap(c.handleMap);
}

static void DXFImportRelease(DXFImportContext& c) {
    DXFReleaseBlocks(c);
    c.blocks.clear();
    c.pointMarker = ReleaseRef(c.pointMarker);
    c.lineTypes.clear();
    c.textStyles.clear();
    c.dimStyles.clear();
    PaletteDispose(c.palette);
    c.palette = nullptr;
    DXFHandleMapRelease(c);
}

namespace {
// The smallest entity worth reserving for (a LINE of short numbers with its layer takes about this many bytes of
// groups) and the stream bytes of the object it gives.
constexpr int64_t kDXFBytesPerEntity = 96;
constexpr int64_t kDXFBlockBytes = 48;
} // namespace

// The context's start values for the page: pen, encoding, palette, the streams' date, the code table, the map of
// owner handles.
static void DXFImportInit(DXFImportContext& c, GraphicRecord* page) {
    PenReset();
    c.page = page;
    c.pageFormat = page->pageFormat;
    c.textEncoding = kTextEncodingWindowsLatin1;
    c.palette = PaletteCreate(kPaletteDXF);
    c.streamDate = DateGetToday();
    c.layerBase = std::max<int16_t>(0, page->layer);
    CharTableFillLatin1(c.codeTable, '_');
    DXFHandleMapCreate(c);
}

// The sections read; after a complete read the new objects are tidied: bounds, those outside the sheet, symbol fields.
static void DXFImportBody(DXFImportContext& c, const std::string& url) {
    GraphicRecord* page = c.page;
    // The drawing's objects come one after the other: the index and the stream take room for what a file of
    // this size holds at most once, instead of moving again and again as they grow.
    int64_t size = FileGetSize(c.fd);
    if (size > 0) GraphicReserve(page, size / kDXFBytesPerEntity, size / kDXFBytesPerEntity * kDXFBlockBytes);
    int32_t result = DXFReadSections(c);
    if (result == 0) {
        GraphicUpdateSelectedBoundsAll(page);
        if (!(c.modifiers & kKeyShift)) DXFRemoveOutside(page);
        DXFRepairSymbols(page);
        // Where a page is a document of its own, a page-number field of the file numbers it.
        if (EditionCurrent() != Edition::Zarvo) DXFPageNumberFromFields(page, kDXFDocumentMaxPage);
    } else {
        AlertFileError(url, 1024, 0);
    }
}

OSStatusCode DXFImportDescriptor(int32_t fd, GraphicRecord* page, uint32_t& options, const std::string& url,
                                 uint32_t modifiers, std::vector<DXFEntityCount>* counts) {
    DXFImportContext c;
    c.fd = fd;
    c.options = options | kDXFAlwaysOn;
    c.modifiers = modifiers;
    if (!page) return kStatusCannotOpen;
    page->importWord |= kImportingFlag;
    c.lineEnd = 10;
    DXFReaderInit(c);
    c.lineEnd = DXFDetectLineEnd(c);
    DXFImportInit(c, page);
    if (c.lineEnd == 0) {
        // Neither CR nor LF: no group can be read.
        c.status = kDXFStatusNoLineEnd;
        AlertFileError(url, 1024, 0);
    } else {
        DXFImportBody(c, url);
    }
    if (counts) *counts = c.counts;
    DXFImportRelease(c);
    page->layer = 0;
    page->importWord &= ~kImportingFlag;
    options = c.options;
    return c.status;
}

OSStatusCode DXFImportURL(const std::string& url, GraphicRecord* page, uint32_t options) {
    int32_t fd = URLOpenFile(url, O_RDONLY);
    if (fd < 0) return kStatusCannotOpen;
    options |= prf.dxfOptions;
    OSStatusCode status = DXFImportDescriptor(fd, page, options, url, KeyGetModifiers());
    prf.dxfOptions = options & kDXFDialogOptions;
    FileClose(fd);
    return status;
}

OSStatusCode DXFImportFile(const std::string& url, GraphicRecord* page) {
    return DXFImportURL(url, page, kDXFInteractive);
}

OSStatusCode DXFImportFolderFile(const std::string& folder, const ShortString& name, GraphicRecord* page,
                                 uint32_t& options) {
    int32_t fd = FolderOpenFile(folder, ShortStringFrom(ShortStringView(name), 63), O_RDONLY);
    if (fd < 0) return kStatusCannotOpen;
    OSStatusCode status = DXFImportDescriptor(fd, page, options, folder, KeyGetModifiers());
    FileClose(fd);
    return status;
}

OSStatusCode DXFSavePage(const std::string& folder, GraphicRecord* page, int32_t number) {
    return DocSaveImportedPage(folder, page, number);
}
