// DXF import: the state of one import run (the context every DXF reader works on), its option bits and its status
// words. One import runs at a time, on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/data_buffer.h"
#include "core/geometry_types.h"
#include "core/graphic_record.h"
#include "core/palette.h"
#include "core/short_string.h"

// Option word bits.
namespace DXFImportOptions {
constexpr uint32_t ShowLineWeight = 0x100;       // DXF line weights become line widths
constexpr uint32_t ShowFillings = 0x200;         // HATCH entities are read
constexpr uint32_t TrueToScale = 0x400;          // true-scale placement instead of fitting to the page
constexpr uint32_t OriginalDimensioning = 0x800; // dimensions are drawn from their blocks
constexpr uint32_t ObjectDefinition = 0x1000;    // block names, tags and XRECORDs rebuild symbols
constexpr uint32_t SheetMatch = 0x10000;         // the header limits matched a known sheet
constexpr uint32_t AreaEdited = 0x40000;         // the drawing area was changed in the options dialog
constexpr uint32_t insideSymbol = 0x100000;      // an INSERT with attributes has opened a symbol
constexpr uint32_t EmptyFields = 0x200000;       // label fields are emitted even with an empty text
constexpr uint32_t UntaggedAsField = 0x400000;   // untagged texts outside symbols become fields
constexpr uint32_t UntaggedAsRemark = 0x800000;  // untagged attributes inside symbols become remarks
} // namespace DXFImportOptions
constexpr uint32_t kDXFDialogOptions = 0x1F00;   // the bits the options dialog shows and the program keeps
constexpr uint32_t kDXFAlwaysOn = 0xE00000;      // added to every import's option word
constexpr uint32_t kDXFInteractive = 0x10000000; // passed by the interactive entries; not tested by the import

// Status word values of an import (0 success, 128 a silent cancel).
using DXFImportStatus = int16_t;
constexpr DXFImportStatus kDXFStatusNoSection = 841; // no "SECTION" header was found
constexpr DXFImportStatus kDXFStatusBlocksStart = 7; // set when the BLOCKS section begins
constexpr DXFImportStatus kDXFStatusNoExtents = 999; // neither the header nor the pre-scan gave usable extents
constexpr DXFImportStatus kDXFStatusNoLineEnd = 842; // the file holds no line end at all: no group can be read

constexpr float kDXFThinLine = 0.00390625f; // default line width (1/256 unit)
constexpr float kDXFSheetLine = 0.0625f;    // default line width when the file matched a known sheet

// Line type kept from the LTYPE table.
struct DXFLineTypeRecord {
    ShortString name; // at most 31 bytes, case as in the file
    uint16_t dash;    // the page's dash code
};

// Text style kept from the STYLE table.
struct DXFTextStyleRecord {
    ShortString name; // at most 31 bytes, case as in the file
    int16_t font;     // font number; 21 Helvetica for a fresh record
    int16_t face;     // face bits: 1 bold, 2 italic, 32 condensed, 64 extended
    float height;     // fixed text height in drawing units; 2.5 for a fresh record
};

// Dimension style kept from the DIMSTYLE table.
struct DXFDimStyleRecord {
    ShortString name;          // at most 31 bytes
    float dimScale = 1.0f;     // DIMSCALE (0 read as 1.0)
    float dimText = 3.5f;      // DIMTXT
    float dimLinearFactor = 1; // DIMLFAC
    float dimRound = 0;        // DIMRND
    float dimArrowSize = 4.0f; // DIMASZ
    uint16_t flags = 0;        // 1 DIMSE1, 2 DIMSE2, 8 DIMSOXD
    int16_t colorDim = 0;      // DIMCLRD
    int16_t colorExt = 0;      // DIMCLRE
    int16_t colorText = 0;     // DIMCLRT
    int16_t weightDim = 0;     // DIMLWD
    int16_t weightExt = 0;     // DIMLWE
};

// A block of the BLOCKS section: its name and the drawing stream of its contents (owned).
struct DXFBlockRecord {
    ShortString name;   // at most 31 bytes, case as in the file
    DataBuffer* stream; // the block's DrawingStream
};

// What a block's entities cover, in drawing units from its base point, as the pre-scan found them: an INSERT of
// the block covers this box scaled, turned and moved to its insertion point.
struct DXFBlockExtents {
    ShortString name; // at most 31 bytes, case as in the file
    float minX, minY, maxX, maxY;
};

// Connection field placed on the page for an owner handle (filled by the symbol emitters).
struct DXFHandleMapRecord {
    uint32_t owner;      // owner handle
    uint32_t connection; // connection number
    uint32_t entry;      // entry number of the connection field on the page
};

// Entity counters of one import: what became page objects or block items and what was read past.
struct DXFEntityCount {
    ShortString name;    // entity name
    int32_t page = 0;    // read in the ENTITIES section
    int32_t block = 0;   // read inside block definitions
    int32_t skipped = 0; // read past without effect because no reader handles the kind yet
};

// Reading buffer of the group reader: the file is read in chunks, the position always at the start of a line
// between calls.
constexpr int32_t kDXFReadChunk = 65536;

struct DXFImportContext {
    int32_t fd = -1;                   // descriptor of the DXF file, opened read-only by the entry point
    GraphicRecord* page = nullptr;     // the drawing record being filled
    int32_t pageFormat = -1;           // format of the page when the import begins; negative: none yet
    uint32_t options = 0;              // option word
    uint32_t textEncoding = 0x0500;    // Windows Latin 1, or UTF-8 once the file says so
    ColorPalette* palette = nullptr;   // DXF colour numbers
    int32_t groupCode = 0;             // current group code
    uint32_t lineEnd = 10;             // the line-end byte: 13 or 10
    uint32_t streamId = 0x41430000;    // identifier of the streams the import makes
    uint32_t streamDate = 0;           // kind word of those streams
    int32_t acadVersion = 0;           // digits of $ACADVER
    DataBuffer* pointMarker = nullptr; // stream of the POINT marker
    std::vector<DXFLineTypeRecord> lineTypes;
    std::vector<DXFTextStyleRecord> textStyles;
    std::vector<DXFBlockRecord> blocks;
    std::vector<DXFBlockExtents> blockExtents; // of the blocks the pre-scan met
    std::vector<DXFDimStyleRecord> dimStyles;
    // Placement of the section being read: page = ((x + shift) * scale + offset).
    float shiftX = 0, shiftY = 0, scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    float extMinX = 0, extMinY = 0, extMaxX = 0, extMaxY = 0; // extents
    float limMinX = 0, limMinY = 0, limMaxX = 0, limMaxY = 0; // limits
    float pageOriginX = 0, pageOriginY = 0;                   // page point of the extents' top-left corner
    float scale = 1.0f;                                       // page units per DXF drawing unit
    float lineTypeScale = 1.0f;                               // $LTSCALE
    float dimLinearFactor = 1.0f, dimRound = 0;               // of the dimension style in force
    uint16_t dimFlags = 0;
    float dimExtOvershoot = 4.0f, dimExtGap = 10.0f;
    DXFImportStatus status = 0; // the import's result word
    int16_t attribMode = 0;    // $ATTMODE
    int16_t pointMode = 0;     // $PDMODE
    float pointSize = 0;       // $PDSIZE
    float dimExtLineWidth = 0; // DIMLWE of the style in force
    uint32_t dimExtLineColor = 0;
    uint16_t lineKind = 0;          // dash code of the current entity
    uint16_t lineCaps = 0;          // from $ENDCAPS
    float lineWidth = kDXFThinLine; // line width of the current entity
    uint32_t color = 0;             // 0x00RRGGBB of the current entity
    uint16_t fillKind = 1;          // fill of the current hatch
    uint16_t fillWide = 0;
    uint32_t fillColor = 0;
    int16_t textFont = 21, textFace = 0; // text attributes being built
    float textSize = 9.0f;
    int16_t textJust = 0, textLineSpacing = 0;
    uint32_t textColor = 0;
    int32_t textLines = 0; // lines of the last decoded text
    float rotation = 0;    // rotation of the current entity in degrees
    float textSizeFactor = 10.0f / 7.0f;
    uint16_t layer = 0;     // page layer of the current entity
    int16_t insUnits = 0;   // $INSUNITS
    ShortString entityName; // value of the last group 0 (31 bytes at most)
    ShortString text;       // the last decoded text
    ShortString tagName;    // the last group 2 name (31 bytes at most)
    FloatPoint xdataPoint{0, 0};
    uint16_t hidden = 0;   // bit 0: the current entity is not drawn
    int16_t faceEdges = 0; // group 70 of the last 3DFACE
    std::vector<DXFHandleMapRecord> handleMap;
    uint32_t ownerHandle = 0;
    // The symbol an INSERT with attributes opened last, and what its attributes carry over to the next.
    uint32_t symbolKind = 0;       // SymKind of that symbol
    FloatPoint symbolOrigin{0, 0}; // placed origin of its block
    ShortString kenPrefix;         // plant line of a two-line designation, kept until the next designation
    ShortString lastTag;           // tag of the previous own symbol attribute
    int16_t mtextAttach = 0;       // attachment point of the current MTEXT (group 71)
    int16_t mtextDirection = 0;    // drawing direction of the current MTEXT (group 72)
    // Keys held when the import ends (Shift keeps objects outside the sheet) and while the placement is fitted
    // (Control fits the drawing to the whole sheet); read from the keyboard by the entries.
    uint32_t modifiers = 0;
    bool placed = false;   // scale and placement are chosen (by the header, or before the first entities)
    int16_t layerBase = 0; // the page's current layer when the import began: entities on unknown layers go there
    // The page's layers by name, taken in as layers are added (names compare as the layer table compares them):
    // the first layer of each name, and the first DXF layer of each name, so that an entity's layer is found in
    // the same time however many layers the drawing has.
    GraphicRecord* layersOf = nullptr;
    int32_t layersTaken = 0;
    std::unordered_map<std::string, int32_t> layerByName, dxfLayerByName;
    std::vector<DXFEntityCount> counts; // per entity name, in the order first met
    uint8_t codeTable[256] = {};        // Mac Roman to Latin 1 bytes for %%nnn codes and bytes 0x80 to 0x9F

    // Group reader state: the chunk held and where it lies in the file.
    std::unique_ptr<uint8_t[]> buffer;
    int32_t bufferLength = 0; // bytes held
    int32_t bufferPos = 0;    // next byte to scan
    int64_t bufferStart = 0;  // file offset of buffer[0]
    bool readFailed = false;  // a read error (not the end of the file) was met
};

// Appends one record to a record array of the import (line types, text styles, blocks, dimension styles).
template <typename Record> void DXFRecordAppend(std::vector<Record>& array, const Record& record) {
    array.push_back(record);
}

// Default line width of the current import (the sheet's when the file matched one).
inline float defaultLineWidth(const DXFImportContext& c) {
    return (c.options & DXFImportOptions::SheetMatch) ? kDXFSheetLine : kDXFThinLine;
}

// A page coordinate held inside a range that every later computation can take: outside data may hold any number.
inline float DXFPageCoordinate(double v) {
    constexpr double kLimit = 1e9;
    if (!(v > -kLimit)) return v != v ? 0.0f : float(-kLimit); // NaN gives 0
    return v < kLimit ? float(v) : float(kLimit);
}

// Placement of a DXF coordinate on the page (or in a block) with the transform of the section being read.
inline float DXFMapX(const DXFImportContext& c, double x) {
    return DXFPageCoordinate((x + c.shiftX) * c.scaleX + c.offsetX);
}
inline float DXFMapY(const DXFImportContext& c, double y) {
    return DXFPageCoordinate((y + c.shiftY) * c.scaleY + c.offsetY);
}
