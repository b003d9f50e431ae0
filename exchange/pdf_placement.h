// Placement of an imported PDF page: the objects the content reader made (the Selected ones, in page space: points,
// y up) are turned by the page's rotation, then scaled into document units, flipped and centred on the sheet.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "exchange/pdf_import_state.h"

struct GraphicRecord;
struct ObjectEntry;

// The matrix that turns a page of the rotation (box already exchanged for 90 and 270); identity for other angles.
int32_t PDFRotationMatrix(PdfMatrix& m, const FloatRect& box, int32_t rotation);
// Turns the selected objects for a rotation of 90, 180 or 270.
void PDFRotateObjects(GraphicRecord* g, const FloatRect& box, int32_t rotation);
void PDFRotateObject(GraphicRecord* g, ObjectEntry* entry, const PdfMatrix& m, float angle);
// Scales the selected objects by the unit scale, flips y and centres the scaled box on the sheet.
void PDFFitObjects(GraphicRecord* g, const FloatRect& box, float unitScale);
void PDFTransformObject(GraphicRecord* g, ObjectEntry* entry, const PdfMatrix& m);
// A rectangle whose height the flip made negative gets its origin on the other long side and a positive height.
void PDFFlipRect(FloatRect& r, float degrees);
// A text object measured again at its final size, and its bounds with it.
void PDFRefitText(GraphicRecord* g, ObjectEntry* entry);
// Objects of kinds the placement does not know, met since the last reset (each would be left unplaced).
extern int32_t gPdfPlacementUnknownItems;
