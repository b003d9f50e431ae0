// Text output of the PDF import: a shown text run becomes the program's own text objects, one per run (or per
// piece of a kerned run), or one per character when the text is widely letter-spaced. The objects are placed from
// the text and line matrices and measured in the font the font reader chose; the position advances along the line.
#pragma once

#include <cstdint>

#include "core/geometry_types.h"
#include "exchange/pdf_import_state.h"

// Character spacing beyond which a run is set character by character.
constexpr float kPdfGlyphSpacing = 3.0f;
// Render mode of invisible text, which is dropped.
constexpr uint32_t kPdfRenderInvisible = 3;

// One text object for the codes; the position advances by their width also when no object is made.
void PDFEmitTextRun(PDFImportState& state, const uint16_t* codes, int32_t count);
// One text object per code, each advanced by its width and the character spacing.
void PDFEmitGlyphs(PDFImportState& state, const uint16_t* codes, int32_t count);
// The point moved by the distance at right angles to the direction (degrees, counter-clockwise).
FloatPoint PDFOffsetPoint(FloatPoint point, float distance, float angle);
// Ratio of the matrix's horizontal to its vertical scale; 0 for a matrix of zeros.
double PDFMatrixAspect(const PdfMatrix& m);

// The pending run output as one piece (Tj) or cut at the wide gaps the scanner marked with tabs (TJ).
void PDFFlushTextRunNow(PDFImportState& state);
void PDFShowKernedRun(PDFImportState& state);
// The reader the content interpreter calls for a shown run.
void PDFShowTextReader(PDFImportState& state, bool tj);
