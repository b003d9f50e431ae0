// DXF group writer: the export context of one DXF file and the functions through which every byte of the file
// passes (group code line, value line, CR LF), with handle numbering and the text and name encodings of the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry_types.h"
#include "core/palette.h"
#include "core/short_string.h"
#include "platform/locale.h"

struct GraphicRecord;

// Option bits of a DXF export.
constexpr uint32_t kDXFFieldComments = 0x004; // page and project fields carry a 999 comment naming their field
constexpr uint32_t kDXFAttributes = 0x008;    // symbols become INSERTs with ATTRIBs for their label fields
constexpr uint32_t kDXFInsertOpen = 0x010;    // state: an INSERT with ATTRIBs is open, a SEQEND is due
constexpr uint32_t kDXFWhiteFills = 0x100;    // shapes filled with white get their SOLID fill too
constexpr uint32_t kDXFHatches = 0x200;       // filled shapes are also written as HATCH entities
constexpr uint32_t kDXFOptionsPage = kDXFWhiteFills;
constexpr uint32_t kDXFOptionsFull = kDXFFieldComments | kDXFAttributes | kDXFWhiteFills | kDXFHatches;

constexpr uint32_t kDXFFirstHandle = 0x24; // running handles start after the fixed ones
constexpr float kDXFScale = 0.25f;         // millimetres per document unit

// Points and transforms of the file in double precision: page coordinates are floats, and their images in
// millimetres are kept exact so that ends which meet on the page meet in the file.
struct DXFPoint {
    double x, y;
};
// (x, y) -> (a x + c y + tx, b x + d y + ty)
struct DXFMatrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};
inline DXFPoint DXFMap(const DXFMatrix& m, double x, double y) {
    return {m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty};
}

// The state of one DXF file being written. The file's bytes collect in `out`; the file is written in one piece at
// the end (to a temporary name renamed into place), so the handle seed can be patched in memory.
struct DXFExportContext {
    GraphicRecord* drawing = nullptr; // the page or canvas being written
    uint32_t options = 0;             // kDXF* bits
    TextEncoding textEncoding = kTextEncodingUTF8;
    uint32_t labelFlags = 0;               // display flags of designations
    ColorPalette* colorTable = nullptr;    // the 256 DXF colour numbers, packed 0x00RRGGBB
    int32_t version = 1015;                // AC1015
    std::string out;                       // the file's bytes so far
    uint32_t handSeedPos = 0;              // offset of the five characters of $HANDSEED's value
    float scale = kDXFScale;               // millimetres per document unit
    FloatPoint limMin{}, limMax{};         // drawing limits in millimetres
    FloatPoint extMin{}, extMax{};         // drawing extents in millimetres
    DXFMatrix transform{};                 // document coordinates to DXF millimetres, y flipped
    bool drawingTransform = false;         // the transform is the drawing's own, not the page's
    DXFPoint blockBase{};                  // base point of the BLOCK being written
    uint32_t nextHandle = kDXFFirstHandle; // handle of the next entity or table record
    uint16_t lineWeights = 1;              // entities carry group 370
    int16_t insUnits = 4;                  // $INSUNITS
    int16_t invisible = 0;                 // group 60 of the label field being written
    std::string tagName;                   // attribute tag or comment of the object being written, "" none
    int32_t layer = 0;                     // layer number of the entities being written
    std::vector<std::string> layerNames;   // file name of each layer number of the drawing (already encoded)
    int32_t dashStyles = 0;                // number of the drawing's own dash styles in the LTYPE table
    uint32_t beeps = 0;                    // groups refused because their code did not fit
    // While a symbol's INSERT with ATTRIBs is open, entities other than ATTRIB are held back and follow its SEQEND
    // (a reader takes nothing but ATTRIBs between the two).
    std::string held;
    std::string* sink = nullptr; // where groups go: held, or none for out
};

uint32_t DXFWritten(const DXFExportContext& c); // bytes written so far

// ---- Formatting
// The group code right-aligned in 3 characters (4 from 1000); false for codes that do not fit (10000 and above).
bool DXFFormatGroupCode(std::string& out, int32_t code);
std::string DXFFormatInt(int32_t value); // right-aligned in 6 characters
// A real in plain decimal notation with at least one decimal: the shortest text that reads back as the same double
// ("0.0", "3.0", "-0.5", "12.34567").
std::string DXFFormatReal(double value);
std::string DXFFormatHex(uint32_t value); // upper case, no leading zeros
// UTF-8 as the file's code page (Windows-1252); characters outside it as \U+XXXX, control characters dropped.
std::string DXFStringFromUTF8(std::string_view utf8);
// A table name (layer, block) that other readers accept: encoded like a text, the characters < > / \ " : ; ? * | = `
// and those outside the code page replaced by '_', at most 255 bytes; "" becomes "_".
std::string DXFNameFromUTF8(std::string_view utf8);

// ---- Groups
void DXFWriteGroupString(DXFExportContext& c, int32_t code, std::string_view value); // value as given (file bytes)
void DXFWriteGroupInt(DXFExportContext& c, int32_t code, int32_t value);
void DXFWriteGroupReal(DXFExportContext& c, int32_t code, double value);
// Text in the drawing's encoding (UTF-8): trailing CRs removed, encoded for the file, line breaks dropped.
void DXFWriteGroupText(DXFExportContext& c, int32_t code, std::string_view utf8);
// The same from UTF-8 bytes and their count.
void DXFWriteGroupUTF8(DXFExportContext& c, int32_t code, const uint8_t* bytes, int32_t count);
// The template with the number's decimal digits written over its last characters ("dash_0000", 12: dash_0012).
std::string DXFNumberedName(std::string_view templ, uint32_t number);
void DXFWriteGroupNumbered(DXFExportContext& c, int32_t code, std::string_view templ, uint32_t number);
void DXFWriteHandle(DXFExportContext& c, int32_t code = 5); // nextHandle in hex, then nextHandle + 1
// Coordinates: 10/20/30 (or 11/21/31 ...) of a point with z 0.
void DXFWriteGroupPoint(DXFExportContext& c, int32_t code, double x, double y);
