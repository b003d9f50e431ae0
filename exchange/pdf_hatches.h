// Clipped hatches of the PDF import: CAD programs write a hatched area as a clipping path followed by many parallel
// stroked lines inside one q ... Q group. When the import is asked to convert them, the clip path becomes one
// filled object and the strokes up to the end of the group are measured instead of drawn: the direction, spacing
// and dash of up to two families of lines become a pattern entry that is the object's fill.
#pragma once

#include <cstddef>
#include <cstdint>

#include "exchange/pdf_import_state.h"

// Two families of parallel lines: direction code (0 horizontal or any other slope, 1 vertical, 2 falling, 3 rising
// diagonal), twice the spacing (0 while the family is open), dash and gap length.
struct HatchRecord {
    uint8_t dir1, spacing1, dashOn1, dashOff1;
    uint8_t dir2, spacing2, dashOn2, dashOff2;
};
static_assert(sizeof(HatchRecord) == 8);

// The fill of a shading painted inside the group (sh): a group that strokes no hatch lines shows the shading's
// gradient in its clip object.
struct HatchShading {
    bool painted = false;
    uint16_t fillKind = 0;
    uint16_t fillWide = 0;
    uint32_t fillColor = 0;
};

// The hatch spacing the converted object gets.
constexpr uint16_t kPdfHatchWide = 8;

// W or W* (mode kPdfPaintFill, with kPdfPaintEvenOdd for W*) with the conversion on: the clip path becomes its
// object, the group's strokes its hatch. Returns where the content goes on: after the Q that ends the group.
size_t PDFConvertClipHatch(PDFImportState& state, const uint8_t* bytes, size_t pos, size_t end, uint32_t mode,
                           HatchRecord& hatch);
// Reads the group's operators from start, measuring its strokes into the record and keeping the fill of the last
// shading painted in it; returns the position after the Q that closes the group it started in, or end.
size_t PDFReadHatch(const PDFImportState& state, const uint8_t* bytes, size_t start, size_t end, HatchRecord& hatch,
                    HatchShading* shading = nullptr, int32_t depth = 0);
// One family from the last stroked line (index a), the move of that line (b) and the first point of the group (c).
void PDFMeasureHatchLines(const PdfPath& path, int32_t a, int32_t b, int32_t c, HatchRecord& hatch);
// The pen's fill kind, spacing and colour into the fill of the drawing's last object.
void PDFApplyHatchFill(GraphicRecord* g);
