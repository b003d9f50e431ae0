// Colours of the PDF import: colour spaces are read only for their kind and the colours they name, and every
// colour operand list becomes a 24-bit RGB word by that kind. Also the rendering intent, the fill transparency of a
// graphics-state dictionary and dash arrays, which become line kinds of the drawing.
#pragma once

#include <cstdint>
#include <string_view>

#include "exchange/pdf_import_state.h"

struct PdfArray;
struct PdfDict;

// The kind of the named colour space of the content's resources (cs, CS); sets the colour table entries the space
// defines. 0 when the name is not a resource array.
uint32_t PDFSetColorSpaceByName(PDFImportState& state, std::string_view name);
// The kind of a colour space array, filling the colour table as a side effect. `depth` bounds the alternate and
// base spaces read inside each other.
uint32_t PDFColorSpaceFromArray(PdfImportWork& work, const PdfArray* array, int depth = 0);
// Fills entries 0 .. count - 1 of the colour table from an Indexed lookup: four bytes CMYK per entry when the
// data holds that many, else three bytes RGB, else nothing.
void PDFSetIndexedColor(PdfImportWork& work, const uint8_t* lookup, size_t length, int32_t count);

// 0x00RRGGBB for the operands of sc, scn, SC and SCN by the kind of the state's fill space.
uint32_t PDFColorToRGB(const PDFImportState& state, const float* operands, int32_t count);
uint32_t PDFCmykToRGB(float c, float m, float y, float k);
uint32_t PDFGrayToRGB(float v);
uint32_t PDFComponentsToRGB(float r, float g, float b);
// The colour scaled towards black by the tint 0 .. 255.
uint32_t PDFTintColor(uint32_t color, int32_t tint);

// 0 Default, 1 AbsoluteColorimetric, 2 RelativeColorimetric, 3 Perceptual, 4 Saturation; 0 for other names.
uint32_t PDFRenderingIntent(std::string_view name);
// gs: fillTransparency = 1 - ca of the named ExtGState dictionary; nothing when it has none.
void PDFSetExtGState(PDFImportState& state, std::string_view name);
// d: the line kind for the dash lengths and phase in the scanner's operands: 0 solid, 1 to 12 a built-in dash, else
// the code of the drawing's dash definition (found or added).
uint16_t PDFSetDash(PDFImportState& state);
