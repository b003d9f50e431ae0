// Patterns and shadings of the PDF import: the drawing knows solid fills, hatch fill kinds with a spacing and
// two-colour gradients, so a tiling pattern's cell is run through a small path reader and the shape of its lines
// picks a hatch kind, and an axial or radial shading becomes a gradient kind whose colour word carries both end
// colours. The results go into the state's fill and apply to the fills that follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/geometry_types.h"
#include "exchange/pdf_import_state.h"

struct PdfObject;

// Fill kinds a shading starts from.
constexpr uint16_t kPdfFillAxial = 8192;
constexpr uint16_t kPdfFillRadial = 10240;
// The fill colour of a shading whose colours cannot be read.
constexpr uint32_t kPdfShadingNoColor = 0x000F0F0F;

// The path of one pattern cell, as written (no transformation).
struct PdfTilePath {
    std::vector<FloatPoint> points;
    std::vector<uint8_t> kinds;
    void Add(float x, float y, uint8_t kind);
};

void PDFSetPattern(PDFImportState& state, std::string_view name);
// 1 when a tiling pattern was read; a shading pattern (a dictionary) leaves the fill solid.
int32_t PDFReadPattern(PDFImportState& state, const PdfObject* pattern);
void PDFRunTileContent(PDFImportState& state, const uint8_t* bytes, size_t length, PdfTilePath& path);
// The hatch kind and spacing of the cell's lines for the pattern's steps.
void PDFClassifyTile(PDFImportState& state, const PdfTilePath& path, double xStep, double yStep);

// sh: the named shading's gradient becomes the state's fill; 1 when a shading was read.
int32_t PDFPaintShading(PDFImportState& state, std::string_view name);
// 1 when an axial or radial shading was read.
int32_t PDFReadShading(PDFImportState& state, const PdfObject* shading);
// The fill kind and colour from the shading's function: sampled tables, and two-colour exponential functions.
void PDFReadShadingFunction(PDFImportState& state, PdfDict* shading, uint32_t extend, bool radial);
// The offset of the sample where the colours turn back, walking down from p; 0 for short tables.
size_t PDFGradientTurn(const uint8_t* samples, size_t length, size_t p);
// The direction code of an axial gradient from (dx, dy): 0 along +x, each 2 a further eighth counter-clockwise.
uint16_t PDFAxialDirection(double dx, double dy);
// The code of a radial gradient's centre offset (dx, dy) for the radius: 68 concentric.
uint16_t PDFRadialOffsetCode(double dx, double dy, double r);

// The readers the content interpreter calls at scn with a pattern name and at sh.
void PDFSetPatternReader(PDFImportState& state, std::string_view name);
void PDFPaintShadingReader(PDFImportState& state, std::string_view name);
