// Page formats and sheets, print settings, display units with their drawing scales, and the hatch pattern table.
#include "core/page_format.h"

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/preferences_record.h"
#include "core/shape_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Sizes are in quarter millimetres: the A4 width of 840 is 210 mm. A margin is taken off on both
// sides, so PaperGetFrame subtracts it twice from each dimension.
struct SheetSize {
    float width, height;    // portrait, document units
    float marginX, marginY; // frame margins
};

// Indexed by paper size 0 (A4) to 4 (A0); normal and oversize sheets.
constexpr SheetSize kSheets[5] = {
    {840, 1188, 40, 39}, {1188, 1680, 39, 40}, {1680, 2376, 40, 40}, {2376, 3364, 60, 60}, {3364, 4756, 80, 78},
};
constexpr SheetSize kOversizeSheets[5] = {
    {900, 1248, 30, 29}, {1248, 1740, 29, 30}, {1760, 2456, 40, 40}, {2456, 3444, 40, 40}, {3484, 4876, 60, 58},
};

struct PointSheet {
    float width, height, frameWidth, frameHeight; // portrait, points
};
constexpr PointSheet kPointSheets[5] = {
    {596, 842, 544, 784},     {842, 1192, 784, 1136},   {1192, 1680, 1136, 1632},
    {1680, 2384, 1600, 2304}, {2384, 3360, 2272, 3264},
};

// Sizes above A0, the custom one included, fall back to A4, so the result can index the five-entry
// sheet tables without a further check.
int PaperSizeIndex(uint16_t pageFormat) {
    int size = pageFormat & kPaperSizeMask;
    return size <= kPaperA0 ? size : kPaperA4;
}

// Stores a length byte, then the text, then zeros up to the capacity, which counts the length byte
// too. Text that doesn't fit is cut at capacity - 1 characters. The zero fill means nothing of a
// longer earlier text stays behind.
void SetShort(uint8_t* field, size_t capacity, std::string_view text) {
    size_t n = std::min(text.size(), capacity - 1);
    field[0] = uint8_t(n);
    std::memcpy(field + 1, text.data(), n);
    std::memset(field + 1 + n, 0, capacity - 1 - n);
}
} // namespace

// Works on the short and the long side, so orientation only adds the landscape flag. The tests run
// from the smallest sheet up and the first fit wins. 420 x 297 mm gives s = 297 and l = 420: too
// big for the first test, inside 312 x 435 and also inside 299 x 422, so it is size 1 with the
// landscape flag. The larger bound of each pair admits the oversize sheet, whose code is 16
// higher.
uint16_t PaperClassify(float widthMm, float heightMm) {
    float s = std::min(widthMm, heightMm);
    float l = std::max(widthMm, heightMm);
    uint16_t format = widthMm > heightMm ? kPaperLandscape : 0;
    if (s < 225 && l < 312) return format + ((l < 299 && s < 212) ? 0 : 16);
    if (s < 312 && l < 435) return format + ((s < 299 && l < 422) ? 1 : 17);
    if (s < 450 && l < 624) return format + ((s < 423 && l < 597) ? 2 : 18);
    if (s < 624 && l < 871) return format + ((s < 597 && l < 844) ? 3 : 19);
    // Only a sheet too large for the last class becomes custom. A long narrow one such as 100 x
    // 1000 mm fails every earlier test on its long side and ends up as size 4.
    if (s >= 871 || l >= 1219) return format + kPaperCustom;
    return format + ((s < 845 && l < 1193) ? 4 : 20);
}

// The tables are portrait, so landscape swaps the margins together with the sides. A4 portrait
// gives the frame {40, 39, 760, 1110}, landscape {39, 40, 1110, 760}.
void PaperGetFrame(FloatRect& sheet, FloatRect& frame, uint16_t pageFormat) {
    const SheetSize& size = (pageFormat & kPaperOversize) ? kOversizeSheets[PaperSizeIndex(pageFormat)]
                                                          : kSheets[PaperSizeIndex(pageFormat)];
    float w = size.width, h = size.height, mx = size.marginX, my = size.marginY;
    if (pageFormat & kPaperLandscape) {
        std::swap(w, h);
        std::swap(mx, my);
    }
    sheet = {0, 0, w, h};
    frame = {mx, my, w - 2 * mx, h - 2 * my};
}

void PaperGetFramePt(FloatRect& sheet, FloatRect& frame, uint16_t pageFormat, float scale) {
    const PointSheet& size = kPointSheets[PaperSizeIndex(pageFormat)];
    // Rounds each length to a multiple of 4 after scaling. At 1.25 the A4 width of 596 becomes 745
    // and then 744, while the frame width of 544 becomes exactly 680.
    auto units = [scale](float points) { return std::rint(points * scale / 4) * 4; };
    float w = units(size.width), h = units(size.height);
    float fw = units(size.frameWidth), fh = units(size.frameHeight);
    if (pageFormat & kPaperLandscape) {
        std::swap(w, h);
        std::swap(fw, fh);
    }
    sheet = {0, 0, w, h};
    // The table holds no margins here: the frame is centred, which for A4 at 1.25 leaves (744 -
    // 680) / 2 = 32 units left and right.
    frame = {(w - fw) / 2, (h - fh) / 2, fw, fh};
}

// Width and height are taken as given, and the landscape flag swaps nothing. Oversize adds its 40
// mm before the conversion to units, so the frame grows with the sheet while its margin stays at
// 80 units.
void PaperGetCustomFrame(FloatRect& sheet, FloatRect& frame, float widthMm, float heightMm, uint16_t pageFormat) {
    if (pageFormat & kPaperOversize) {
        widthMm += 40;
        heightMm += 40;
    }
    sheet = {0, 0, widthMm * kUnitsPerMillimetre, heightMm * kUnitsPerMillimetre};
    frame = {80, 80, sheet.w - 160, sheet.h - 160};
}

// Returns the first cell of the path grid: its corner and its square size. Fewer than eight
// columns are laid out as eight.
FloatRect PaperPathColumns(uint16_t pageFormat, const FloatRect& page, const FloatRect& draw, int32_t columnCount) {
    int32_t n = std::max(columnCount, 8);
    float width;
    float column0;
    if ((pageFormat & 15) == 0) {
        // A4 portrait: ten columns of 20 mm that end at the frame's right edge.
        width = 80;
        column0 = draw.x + draw.w - 800;
    } else {
        // The frame width in millimetres selects the class. Wider classes divide a fixed number of
        // 10 mm steps among the columns and drop the remainder: at d = 400 with 12 columns, 40 /
        // 12 is cut to 3, giving a width of 120 units.
        float d = draw.w / 4;
        if (d < 300)
            width = 120;
        else if (d < 425)
            width = 40 * std::trunc(40.0f / n);
        else if (d < 600)
            width = 40 * std::trunc(60.0f / n);
        else if (d < 850)
            width = 40 * std::trunc(80.0f / n);
        else if (d < 1260)
            width = 40 * std::trunc(120.0f / n);
        else
            width = 40 * std::trunc(draw.w / (40.0f * n));
        // Too many columns for the frame would make them zero wide; keep them one grid step (10 mm) wide.
        if (!(width >= 40)) width = 40;
        column0 = (page.w - width * n) / 2;
        // On A3 portrait eight columns of 120 start at (1188 - 960) / 2 = 114, and the shift puts
        // column 0 at -6, outside the sheet's left edge.
        if (n < 10) column0 -= width; // eight or nine columns are numbered from 1
    }
    // The height left over after whole rows is split between top and bottom: A4 portrait has 1188
    // mod 80 = 68, so the rows start at 34.
    return {column0, std::fmod(page.h, width) / 2, width, width};
}

// The zero point is the grid corner, moved by one cell on each axis where the frame begins beyond
// it. For A4 portrait the grid starts at {0, 34} and the frame at {40, 39}, so both axes move and
// zero is {80, 114}.
FloatPoint PaperZeroFromPathColumns(const FloatRect& pfad, const FloatRect& draw) {
    FloatPoint zero = {pfad.x, pfad.y};
    if (draw.x > pfad.x) zero.x += pfad.w;
    if (draw.y > pfad.y) zero.y += pfad.h;
    return zero;
}

// Returns null when memory runs out. The block comes from calloc, so it has to be released with
// GraphicPrintDispose.
GraphicPrint* GraphicPrintNew(uint16_t pageFormat) {
    auto* print = static_cast<GraphicPrint*>(std::calloc(1, sizeof(GraphicPrint)));
    if (print != nullptr) GraphicPrintReset(*print, pageFormat);
    return print;
}

// Only the landscape flag of the format is used; the rectangles are the same for every paper size.
// The paper reaches 18 beyond the page on each side: 842 by 595 in all, A4 in points. The org
// rectangles stay portrait, and the adj ones swap their last two numbers for landscape.
void GraphicPrintReset(GraphicPrint& print, uint16_t pageFormat) {
    bool landscape = (pageFormat & kPaperLandscape) != 0;
    print.orgPaper = {-18, -18, 824, 577};
    print.orgPage = {0, 0, 806, 559};
    print.adjPaper = landscape ? PrintRect{-18, -18, 577, 824} : PrintRect{-18, -18, 824, 577};
    print.adjPage = landscape ? PrintRect{0, 0, 559, 806} : PrintRect{0, 0, 806, 559};
    print.scale = 100.0;
    print.orientation = landscape ? kPrintLandscape : kPrintPortrait;
    print.setting = 5;
    print.copies = 1;
    print.firstPage = 1;
    print.lastPage = -1;
    print.destination = 1;
}

void GraphicPrintDispose(GraphicPrint* print) {
    std::free(print);
}

// Points ignore the scale and stay at 1:1. For the metric units this sets the unscaled base
// values, which UnitSetScale then multiplies, so the order of the two steps matters.
void UnitInit(UnitRecord& unit, int32_t unitIndex, float scale) {
    if (unitIndex == kUnitPoints) {
        unit.step = 40;
        unit.subdivisions = 8;
        unit.decimals = 2;
        unit.scale = 1.0f;
        unit.stepUnits = 40;
        unit.factor = 100;
        SetShort(unit.name, sizeof unit.name, "pt");
        SetShort(unit.scaleText, sizeof unit.scaleText, "1:1");
        SetShort(unit.numberTemplate, sizeof unit.numberTemplate, "####0.00");
        return;
    }
    struct Metric {
        float step;
        uint16_t decimals;
        const char* name;
    };
    // Each step is the same 10 mm expressed in its own unit, which is why stepUnits is 40 for all
    // four.
    static constexpr Metric kMetric[4] = {{10, 2, "mm"}, {1, 3, "cm"}, {0.1f, 4, "dm"}, {0.01f, 5, "m"}};
    if (unitIndex >= kUnitMillimetres && unitIndex <= kUnitMetres) {
        const Metric& m = kMetric[unitIndex - 1];
        unit.step = m.step;
        unit.subdivisions = 10;
        unit.decimals = m.decimals;
        SetShort(unit.name, sizeof unit.name, m.name);
    }
    unit.stepUnits = 40;
    // Units shown per document unit, here 10 / 40 = 0.25 for millimetres, before scale and
    // decimals are worked in.
    unit.factor = unit.step / 40;
    UnitSetScale(unit, scale);
}

// Stops at zero, because the unsigned count would otherwise wrap round to a huge value.
static void UnitLessDecimals(UnitRecord& unit, uint16_t n) {
    unit.decimals = unit.decimals > n ? unit.decimals - n : 0;
}

// Multiplies step and stepUnits and divides factor in place, so the record must hold the base
// values from UnitInit on entry; a second call on the same values would apply the scale twice.
void UnitSetScale(UnitRecord& unit, float scale) {
    // No scale, or one that is not a positive number, is 1:1.
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0f;
    struct Named {
        float k;
        float scale;
        const char* text;
        float stepTimes, stepUnitsTimes;
        int decimals;
    };
    static constexpr Named kNamed[] = {
        {1, 0.01f, "1:100", 100, 1, -2}, {2, 0.02f, "1:50", 50, 1, -2}, {5, 0.05f, "1:20", 20, 1, -1},
        {10, 0.1f, "1:10", 10, 1, -1},   {20, 0.2f, "1:5", 5, 1, -1},   {50, 0.5f, "1:2", 2, 1, 0},
        {100, 1.0f, "1:1", 1, 1, 0},     {200, 2.0f, "2:1", 1, 2, 0},   {500, 5.0f, "5:1", 1, 5, 1},
        {1000, 10.0f, "10:1", 1, 10, 1},
    };
    // Taken in single precision, so that 0.01 and 0.02 count as 1:100 and 1:50.
    float k = std::trunc(100.0f * scale);
    // Truncation also catches scales slightly above a named one: 0.505 gives k = 50 and is stored
    // as exactly 0.5, "1:2". The record's scale can therefore differ from the one passed in.
    const Named* named = nullptr;
    for (const Named& entry : kNamed)
        if (entry.k == k) named = &entry;
    if (named != nullptr) {
        unit.scale = named->scale;
        SetShort(unit.scaleText, sizeof unit.scaleText, named->text);
        // For millimetres at 1:50 the step becomes 500 mm and stays 40 units long, and the
        // decimals drop from 2 to 0.
        unit.step *= named->stepTimes;
        unit.stepUnits *= named->stepUnitsTimes;
        if (named->decimals < 0)
            UnitLessDecimals(unit, uint16_t(-named->decimals));
        else
            unit.decimals = uint16_t(unit.decimals + named->decimals);
    } else {
        unit.scale = scale;
        if (scale < 0.2f) {
            // Enlarges the step to keep its marks from crowding. At 0.04, m is 20: the step
            // becomes 200 mm and its length 40 * 0.04 * 20 = 32 units, which is 8 mm on paper.
            float m = scale < 0.02f ? 50 : scale < 0.05f ? 20 : scale < 0.1f ? 10 : 5;
            UnitLessDecimals(unit, scale < 0.02f ? 2 : 1);
            unit.step *= m;
            unit.stepUnits *= scale * m;
        } else if (scale < 0.5f) {
            unit.step *= 2;
            unit.stepUnits *= scale * 2;
        } else if (scale < 1) {
            unit.stepUnits *= scale;
        } else if (scale > 2) {
            unit.decimals = uint16_t(unit.decimals + 1);
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", double(scale));
        SetShort(unit.scaleText, sizeof unit.scaleText, text);
    }
    static constexpr const char* kTemplates[5] = {"######0", "#####0.0", "####0.00", "###0.000", "##0.0000"};
    // The factor ends up turning document units into a whole number of the last decimal place.
    // Millimetres at 1:1 give 0.25 / 1 * 100 = 25, so one unit reads as 0.25.
    unit.factor /= unit.scale;
    if (unit.decimals < 5) {
        SetShort(unit.numberTemplate, sizeof unit.numberTemplate, kTemplates[unit.decimals]);
        unit.factor *= float(std::pow(10.0, unit.decimals));
    } else {
        // Five decimals are the most a number shows. Metres at 5:1 count 5 + 1 = 6 decimals, yet
        // template and factor both stay at five, so they agree with each other.
        SetShort(unit.numberTemplate, sizeof unit.numberTemplate, "#0.00000");
        unit.factor *= 100000.0f;
    }
}

PatternTable gPatternTable;

namespace {
struct BuiltInHatch {
    const char* name;
    uint8_t sets[8];
};
// The position is the meaning: entry k - 1 is hatch k, both in the pattern table and in the name
// lookups, so reordering would change the pattern behind an existing index.
constexpr BuiltInHatch kHatches[16] = {
    {"HLh", {0, 16, 0, 0, 0, 0, 0, 0}},    {"HLv", {1, 16, 0, 0, 0, 0, 0, 0}},    {"HLf", {2, 16, 0, 0, 0, 0, 0, 0}},
    {"HLb", {3, 16, 0, 0, 0, 0, 0, 0}},    {"HLx", {2, 16, 0, 0, 3, 16, 0, 0}},   {"HLc", {0, 16, 0, 0, 1, 16, 0, 0}},
    {"HBh", {0, 16, 0, 0, 1, 32, 0, 0}},   {"HBv", {1, 16, 0, 0, 0, 32, 0, 0}},   {"HBf", {0, 16, 0, 0, 2, 24, 0, 0}},
    {"HBb", {0, 16, 0, 0, 3, 24, 0, 0}},   {"HSf", {2, 16, 24, 8, 0, 0, 0, 0}},   {"HSb", {3, 16, 24, 8, 0, 0, 0, 0}},
    {"HSDf", {2, 32, 24, 8, 2, 16, 8, 8}}, {"HSDb", {3, 32, 24, 8, 3, 16, 8, 8}}, {"HLff", {2, 24, 0, 0, 2, 8, 0, 0}},
    {"HLbb", {3, 24, 0, 0, 3, 8, 0, 0}},
};

// Fixed hatches, fill kinds 9 to 32.
constexpr const char* kFixedHatches[24] = {
    "HLh_8",  "HLv_8",  "HLf_8", "HLb_8", "HLh_4", "HLv_4", "HLf_4", "HLb_4", "HLc_8",  "HLc_4",  "HLx_8", "HLx_4",
    "HShh_8", "HSvv_8", "HSf_4", "HSb_4", "HZh_8", "HZv_8", "HWh_8", "HWv_8", "HLhf_4", "HLhb_4", "HDm_8", "HDs_8",
};
} // namespace

// Slot 0 stays zero and stands for no pattern; the built-in hatches fill 1 to 16. The count
// includes slot 0, so 17 is also the first free slot.
void PatternTableInit() {
    std::memset(&gPatternTable, 0, sizeof gPatternTable);
    for (int i = 0; i < 16; ++i)
        std::memcpy(gPatternTable.entries[i + 1], kHatches[i].sets, 8);
    gPatternTable.count = 17;
    gPatternTable.builtIn = 17;
}

// An index out of range returns 0 and leaves `out` untouched.
int32_t PatternGet(uint8_t out[8], int32_t i) {
    if (i < 1 || i >= kPatternEntries) return 0;
    std::memcpy(out, gPatternTable.entries[i], 8);
    return i;
}

// Unpacks the words from the highest byte down, whatever the machine's byte order: 0x00100000
// becomes 0, 16, 0, 0. The return is i + 1 even when nothing was stored, and the table's count
// doesn't change.
int32_t PatternSet(int32_t i, uint32_t word1, uint32_t word2) {
    if (i >= 1 && i < kPatternEntries) {
        uint8_t* e = gPatternTable.entries[i];
        for (int b = 0; b < 4; ++b) {
            e[b] = uint8_t(word1 >> (24 - 8 * b));
            e[4 + b] = uint8_t(word2 >> (24 - 8 * b));
        }
    }
    return i + 1;
}

// Reuses an equal pattern found below `count`, otherwise appends. The clamp keeps slot 0 from
// being overwritten and the index within the table. Right after PatternTableInit a new pattern
// goes to slot 17. A full table yields plain kFillPattern, that is index 0.
uint16_t PatternAdd(const uint8_t pattern[8], int32_t count) {
    int32_t inUse = std::clamp(gPatternTable.count, 1, kPatternEntries);
    int32_t limit = std::min(count, inUse);
    for (int32_t i = 1; i < limit; ++i)
        if (std::memcmp(gPatternTable.entries[i], pattern, 8) == 0) return uint16_t(kFillPattern + i);
    if (inUse >= kPatternEntries) return kFillPattern;
    std::memcpy(gPatternTable.entries[inUse], pattern, 8);
    gPatternTable.count = inUse + 1;
    return uint16_t(kFillPattern + inUse);
}

ShortString HatchNameForIndex(int32_t k) {
    if (k < 1 || k > 16) return ShortString{};
    return ShortStringFrom(kHatches[k - 1].name);
}

// The inverse of HatchNameForIndex; the comparison is case-sensitive, and 0 means no built-in
// hatch has that name.
int32_t HatchIndexForName(const ShortString& name) {
    std::string_view text = ShortStringView(name).substr(0, 15);
    for (int32_t k = 1; k <= 16; ++k)
        if (text == kHatches[k - 1].name) return k;
    return 0;
}

// Takes the fill kind itself, not a position: 9 is "HLh_8" and 32 is "HDs_8".
ShortString HatchNameForFixedIndex(int32_t k) {
    if (k < 9 || k > 32) return ShortString{};
    return ShortStringFrom(kFixedHatches[k - 9]);
}

// The millimetre sizes count only for the custom format. Path grid and zero point are not touched,
// so GraphicSetPfad has to follow when they should fit the new sheet.
void GraphicSetFormatRects(GraphicRecord* g, float widthMm, float heightMm, uint16_t pageFormat) {
    g->pageFormat = int16_t(pageFormat);
    g->res = kResolutionMetric;
    if ((pageFormat & kPaperSizeMask) == kPaperCustom)
        PaperGetCustomFrame(g->page, g->draw, widthMm, heightMm, pageFormat);
    else
        PaperGetFrame(g->page, g->draw, pageFormat);
}

void GraphicSetFormatRectsPt(GraphicRecord* g, uint16_t pageFormat) {
    g->pageFormat = int16_t(pageFormat);
    g->res = kResolutionPoints;
    PaperGetFramePt(g->page, g->draw, pageFormat, 1.25f);
}

// Centres the canvas on the origin. Half sizes 100 and 50 with margin 10 give the page {-110, -60,
// 220, 120} and the frame {-100, -50, 200, 100}.
void GraphicSetCanvasRects(GraphicRecord* g, float halfWidth, float halfHeight, float margin) {
    g->res = kResolutionMetric;
    g->page = {-margin - halfWidth, -margin - halfHeight, 2 * (halfWidth + margin), 2 * (halfHeight + margin)};
    g->draw = {-halfWidth, -halfHeight, 2 * halfWidth, 2 * halfHeight};
    g->pfad = {0, 0, 40, 40};
    g->null = {0, 0};
}

// Reads the format, page and frame, so these must be set first. The zero point is derived from the
// new grid and comes last.
void GraphicSetPfad(GraphicRecord* g, int32_t columnCount) {
    g->pfad = PaperPathColumns(uint16_t(g->pageFormat), g->page, g->draw, columnCount);
    GraphicSetZeroFromPfad(g);
}

void GraphicSetZeroFromPfad(GraphicRecord* g) {
    g->null = PaperZeroFromPathColumns(g->pfad, g->draw);
}

void GraphicResetPrint(GraphicRecord* g) {
    if (g->print != nullptr) GraphicPrintReset(*g->print, uint16_t(g->pageFormat));
}

// With the flag set the print record is not a block of its own and must not be freed. Clearing
// flag and pointer afterwards makes a second call harmless, since free accepts null.
void GraphicDisposePrint(GraphicRecord* g) {
    if (!(g->madeWith & kMadeWithPrint)) GraphicPrintDispose(g->print);
    g->madeWith &= ~kMadeWithPrint;
    g->print = nullptr;
}

// Overwrites the pointer without freeing what it held. The flag is cleared because the new block
// is separate and GraphicDisposeUnit has to free it. If the allocation fails, the getters fall
// back to points at 1:1.
void GraphicCreateUnit(GraphicRecord* g) {
    g->madeWith &= ~kMadeWithUnit;
    g->unitRecord = static_cast<UnitRecord*>(std::calloc(1, sizeof(UnitRecord)));
    if (g->unitRecord != nullptr) UnitInit(*g->unitRecord, g->unit, g->scale);
}

void GraphicRefreshUnit(GraphicRecord* g) {
    if (g->unitRecord == nullptr)
        GraphicCreateUnit(g);
    else
        UnitInit(*g->unitRecord, g->unit, g->scale);
}

void GraphicDisposeUnit(GraphicRecord* g) {
    if (!(g->madeWith & kMadeWithUnit)) std::free(g->unitRecord);
    g->madeWith &= ~kMadeWithUnit;
    g->unitRecord = nullptr;
}

float GraphicGetScale(const GraphicRecord* g) {
    return g->unitRecord ? g->unitRecord->scale : 1.0f;
}

void GraphicGetUnitName(const GraphicRecord* g, ShortString& out) {
    out = ShortStringFrom(g->unitRecord ? UnitFieldText(g->unitRecord->name) : "pt");
}

void GraphicGetScaleText(const GraphicRecord* g, ShortString& out) {
    out = ShortStringFrom(g->unitRecord ? UnitFieldText(g->unitRecord->scaleText) : "1:1");
}

int32_t GraphicGetUnit(const GraphicRecord* g) {
    return g ? g->unit : 0;
}

// Finds the unit by its stored name and counts from 1, so "pt" is 1 and 0 means none matched,
// unlike GraphicGetUnit, which returns the unit number itself.
int32_t GraphicGetUnitIndex(const GraphicRecord* g) {
    if (g == nullptr || g->unitRecord == nullptr) return 0;
    std::string_view name = UnitFieldText(g->unitRecord->name);
    static constexpr std::string_view kNames[5] = {"pt", "mm", "cm", "dm", "m"};
    for (int32_t i = 0; i < 5; ++i)
        if (name == kNames[i]) return i + 1;
    return 0;
}

// Without a unit record the unit number plus one gives the same numbering as GraphicGetUnitIndex.
// A record named "in" selects item 7, and any other unknown name item 1.
int32_t GraphicUnitMenuItem(const GraphicRecord* g) {
    if (g->unitRecord == nullptr) return g->unit + 1;
    if (int32_t index = GraphicGetUnitIndex(g)) return index;
    return UnitFieldText(g->unitRecord->name) == "in" ? 7 : 1;
}

void GraphicRedrawRulers(const GraphicRecord* g) {
    GraphicWindowRecord* w = g ? GraphicWindowRecordOf(g->window) : nullptr;
    if (w == nullptr) return;
    FloatRect frame;
    GraphicWindowPageFrame(w, frame);
    WindowInvalContentRect(g->window, frame);
    GraphicWindowRedrawInfoBar(w);
}

void GraphicSetUnit(GraphicRecord* g, int32_t unitIndex) {
    if (g->unit != unitIndex) {
        g->unit = unitIndex;
        GraphicRefreshUnit(g);
        GraphicRedrawRulers(g);
        GraphicMarkModified(g);
    }
    // Stands outside the test so that a page updates the preference even when its own unit stays
    // the same.
    if (g->kind & kGraphicPage) prf.PrfUnit = unitIndex;
}

void GraphicSetScale(GraphicRecord* g, float scale) {
    // The scale chosen for a page is kept for the rest of the run: pages the imports make take it.
    if (g->kind & kGraphicPage) prf.PrfDrawScale = scale;
    if (g->scale == scale) return;
    g->scale = scale;
    if (g->unitRecord != nullptr) UnitSetScale(*g->unitRecord, scale);
    // Goes through UnitInit, which for points and the metric units sets the base values again
    // before scaling, so the result doesn't depend on the previous scale.
    GraphicRefreshUnit(g);
    GraphicRedrawRulers(g);
    GraphicMarkModified(g);
}
