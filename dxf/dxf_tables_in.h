// DXF import of entity attributes and named tables: the common groups every entity carries (layer, line type,
// colour, line weight, visibility), the LTYPE, LAYER, STYLE and DIMSTYLE tables, text-style fonts, and block look-up
// and placement by name.
#pragma once

#include <cstdint>

#include "core/data_buffer.h"
#include "core/geometry_types.h"
#include "core/short_string.h"
#include "dxf/dxf_import_context.h"

// Entity attributes back to their start before an entity's groups are read.
void DXFResetEntity(DXFImportContext& c);
// Acts on the common groups 0, 6, 8, 48, 60, 62, 370 and 420 of the group just read; others are ignored.
void DXFReadCommonGroup(DXFImportContext& c, const ShortString& value);

// RGB of a DXF colour number: 1 to 255 from the DXF palette except 7; everything else black.
uint32_t DXFColor(const DXFImportContext& c, int32_t number);
// The colour of the number's absolute value; a negative number (a layer switched off) hides the entity.
uint32_t DXFEntityColor(DXFImportContext& c, int32_t number);
// Line width in document units of a DXF line weight in 1/100 mm.
float DXFLineWeight(const DXFImportContext& c, int32_t weight);
uint16_t DXFFindLineType(const DXFImportContext& c, const ShortString& name);
// The page layer of a DXF layer name, with that layer's defaults put into the entity attributes.
uint16_t DXFApplyLayer(DXFImportContext& c, const ShortString& name);

int32_t DXFReadLineTypes(DXFImportContext& c);
int32_t DXFReadLayers(DXFImportContext& c);

// Text styles and fonts.
int32_t DXFReadTextStyles(DXFImportContext& c);
int32_t DXFApplyTextStyle(DXFImportContext& c, const ShortString& name); // -1 found, 0 not
void DXFTextStyleFill(DXFImportContext& c, const DXFTextStyleRecord& record);
void DXFFontFromStyleName(const ShortString& name, int16_t& font, int16_t& face);
// Font of a font file name; nothing when font is not 0.
void DXFFontFromFile(const ShortString& fileName, int16_t& font, int16_t& face);
// Splits a three-letter extension off a name of at least five bytes whose fourth byte from the end is '.'.
ShortString DXFSplitExtension(ShortString& name);

// Dimension styles.
int32_t DXFReadDimStyles(DXFImportContext& c);
void DXFApplyDimStyle(DXFImportContext& c, const ShortString& name);
void DXFDimStyleFill(DXFImportContext& c, const DXFDimStyleRecord& record);

// Blocks by name; the streams stay owned by the block records.
DataBuffer* DXFFindBlock(const DXFImportContext& c, const ShortString& name);
struct DXFInsertPlacement {
    float x, y;           // insertion point on the page
    float columnSpacing;  // not used by the placement
    float rowSpacing;     // not used by the placement
    float scaleX, scaleY; // scales of the insert
};
// The block named by tagName placed by the insert: its bounds and origin on the page; none when unknown.
DataBuffer* DXFPlaceBlock(DXFImportContext& c, const DXFInsertPlacement& insert, FloatRect& box, FloatPoint& origin);
void DXFReleaseBlocks(DXFImportContext& c);
void DXFRotateVector(FloatPoint& v, double degrees);

// Font numbers the DXF import maps to.
constexpr int16_t kDXFFontTimes = 20;
constexpr int16_t kDXFFontHelvetica = 21;
constexpr int16_t kDXFFontCourier = 22;
constexpr int16_t kDXFFontSymbol = 23;
constexpr int16_t kDXFFontNeueLight = 4846;
constexpr int16_t kDXFFontArial = -18400;
constexpr int16_t kDXFFontArialNarrow = -25408;
constexpr int16_t kDXFFontArialBlack = -20992;
