// Page formats, print settings, display units and hatch patterns: the paper sizes A4 to A0 and custom sheets in
// document units (one unit is 0.25 mm), the classification of measured sizes, the path columns of a page, the units
// and drawing scales that rulers and info fields show, and the program-wide table of fill hatches.
#pragma once

#include "core/geometry_types.h"
#include "core/short_string.h"

#include <cstdint>
#include <string_view>

// pageFormat word: paper size in bits 0-2, landscape in bit 3, oversize sheet in bit 4.
constexpr uint16_t kPaperA4 = 0;
constexpr uint16_t kPaperA3 = 1;
constexpr uint16_t kPaperA2 = 2;
constexpr uint16_t kPaperA1 = 3;
constexpr uint16_t kPaperA0 = 4;
constexpr uint16_t kPaperCustom = 7;
constexpr uint16_t kPaperSizeMask = 7;
constexpr uint16_t kPaperLandscape = 8;
constexpr uint16_t kPaperOversize = 16;

constexpr float kUnitsPerMillimetre = 4.0f; // one document unit is 0.25 mm
constexpr float kResolutionMetric = 101.6f; // document units per inch
constexpr float kResolutionPoints = 90.0f;  // units per inch of sheets laid out in points

// The pageFormat of a measured size in millimetres.
uint16_t PaperClassify(float widthMm, float heightMm);
// Sheet {0, 0, w, h} and frame of a format in document units; sizes 5 to 7 are laid out as A4.
void PaperGetFrame(FloatRect& sheet, FloatRect& frame, uint16_t pageFormat);
// Sheet and frame of a format in points times the scale, each size a multiple of 4, the frame centred.
void PaperGetFramePt(FloatRect& sheet, FloatRect& frame, uint16_t pageFormat, float scale);
// Sheet and frame of a custom size given in millimetres (40 mm more each way when oversize).
void PaperGetCustomFrame(FloatRect& sheet, FloatRect& frame, float widthMm, float heightMm, uint16_t pageFormat);
// The path-column cell of a page: x = left edge of column 0, y = top offset of the rows, w = h = column width.
FloatRect PaperPathColumns(uint16_t pageFormat, const FloatRect& page, const FloatRect& draw, int32_t columnCount);
// The user origin that path numbering and rulers count from.
FloatPoint PaperZeroFromPathColumns(const FloatRect& pfad, const FloatRect& draw);

// Print settings of a page view (and one in the project record); rects in points {top, left, bottom, right}.
struct PrintRect {
    double top;
    double left;
    double bottom;
    double right;
};

struct GraphicPrint {
    PrintRect orgPaper;   // paper rect of the page setup
    PrintRect orgPage;    // printable page rect of the page setup
    PrintRect adjPaper;   // paper rect for the orientation
    PrintRect adjPage;    // page rect for the orientation
    double scale;         // percent
    uint16_t orientation; // 1 portrait, 4 landscape
    uint16_t setting;     // kept for the print service, 5 after a reset
    uint32_t copies;
    uint32_t firstPage;
    int32_t lastPage;     // -1 all pages
    uint16_t destination; // 1 the printer
};

constexpr uint16_t kPrintPortrait = 1;
constexpr uint16_t kPrintLandscape = 4;

GraphicPrint* GraphicPrintNew(uint16_t pageFormat);
void GraphicPrintReset(GraphicPrint& print, uint16_t pageFormat);
void GraphicPrintDispose(GraphicPrint* print);

// Display unit and drawing scale of a drawing record.
constexpr int32_t kUnitPoints = 0;
constexpr int32_t kUnitMillimetres = 1;
constexpr int32_t kUnitCentimetres = 2;
constexpr int32_t kUnitDecimetres = 3;
constexpr int32_t kUnitMetres = 4;

struct UnitRecord {
    float step;                 // ruler step in display units (real size)
    float scale;                // drawing scale (0.5 for 1:2)
    float stepUnits;            // the ruler step in document units (on paper)
    float factor;               // display units per document unit / scale * 10^decimals
    uint16_t subdivisions;      // ruler subdivisions per step
    uint16_t decimals;          // decimals shown
    uint8_t name[4];            // short string: "pt", "mm", "cm", "dm", "m"
    uint8_t scaleText[8];       // short string: "1:1", "1:2", ... or the scale as a number
    uint8_t numberTemplate[16]; // short string: "######0" to "#0.00000"
};
static_assert(sizeof(UnitRecord) == 48);

// The text of one of the unit record's short-string fields.
inline std::string_view UnitFieldText(const uint8_t* field) {
    return {reinterpret_cast<const char*>(field + 1), field[0]};
}

void UnitInit(UnitRecord& unit, int32_t unitIndex, float scale);
void UnitSetScale(UnitRecord& unit, float scale);

// Hatch pattern table: 32 entries of two line sets {direction, spacing, dash on, dash off}; fill kind 0x1000 + i
// names entry i; entry 0 is never used.
constexpr int32_t kPatternEntries = 32;
constexpr uint16_t kFillPattern = 0x1000;

struct PatternTable {
    uint8_t entries[kPatternEntries][8];
    int32_t count;   // entries in use, entry 0 included
    int32_t builtIn; // built-in entries, entry 0 included
};

extern PatternTable gPatternTable;

void PatternTableInit();
// Copies entry i (1 to 31) and returns i; 0 otherwise.
int32_t PatternGet(uint8_t out[8], int32_t i);
// Stores two big-endian words as entry i (1 to 31) and returns i + 1.
int32_t PatternSet(int32_t i, uint32_t word1, uint32_t word2);
// The fill kind of the first of entries 1 to count - 1 equal to the pattern, else of a new entry; 0x1000 when full.
uint16_t PatternAdd(const uint8_t pattern[8], int32_t count);

// Hatch names as the file formats write them.
ShortString HatchNameForIndex(int32_t k);
int32_t HatchIndexForName(const ShortString& name);
ShortString HatchNameForFixedIndex(int32_t k);

// Sheets, path columns, print settings and units of a drawing record.
struct GraphicRecord;

// pageFormat and res := 101.6; sheet and frame of a custom size (7) from its millimetres, else of the format.
void GraphicSetFormatRects(GraphicRecord* g, float widthMm, float heightMm, uint16_t pageFormat);
// pageFormat; res := 90; sheet and frame laid out in points at 1.25 units per point.
void GraphicSetFormatRectsPt(GraphicRecord* g, uint16_t pageFormat);
// The symbol editor's canvas: a drawing frame of twice the half sizes about the origin inside a margin.
void GraphicSetCanvasRects(GraphicRecord* g, float halfWidth, float halfHeight, float margin);
void GraphicSetPfad(GraphicRecord* g, int32_t columnCount);
void GraphicSetZeroFromPfad(GraphicRecord* g);
// Resets the record's print settings, when it has them, for its format.
void GraphicResetPrint(GraphicRecord* g);
void GraphicDisposePrint(GraphicRecord* g);

void GraphicCreateUnit(GraphicRecord* g);
void GraphicRefreshUnit(GraphicRecord* g);
void GraphicDisposeUnit(GraphicRecord* g);
float GraphicGetScale(const GraphicRecord* g);
void GraphicGetUnitName(const GraphicRecord* g, ShortString& out);
void GraphicGetScaleText(const GraphicRecord* g, ShortString& out);
int32_t GraphicGetUnit(const GraphicRecord* g);
// The unit's item in the unit menu: pt 1, mm 2, cm 3, dm 4, m 5, in 7.
int32_t GraphicUnitMenuItem(const GraphicRecord* g);
// The metric unit by the name of the record's unit record: pt 1, mm 2, cm 3, dm 4, m 5; 0 for another name or
// without a unit record.
int32_t GraphicGetUnitIndex(const GraphicRecord* g);
// Marks the rulers of the record's window, with the page view they surround, and its info bar for redraw.
void GraphicRedrawRulers(const GraphicRecord* g);
// A new display unit or drawing scale: the unit record is made again, the rulers redrawn and the record marked
// modified when it changed; a page view keeps its unit as the default of new pages.
void GraphicSetUnit(GraphicRecord* g, int32_t unitIndex);
void GraphicSetScale(GraphicRecord* g, float scale);
