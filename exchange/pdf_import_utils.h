// Small helpers of the PDF import: PDF names and text strings as short strings, a placement matrix taken apart
// into origin, scales and angle, and image data placed as a picture at the current matrix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/geometry_types.h"
#include "core/short_string.h"
#include "exchange/pdf_import_state.h"
#include "platform/pdf.h"

// The name's characters up to the first below 32, at most 255.
ShortString PDFNameToString(std::string_view name);
// A PDF text string (UTF-16 with a byte-order mark, UTF-8 or PDFDocEncoding) in UTF-8, cut after the last whole
// character that fits into 250 bytes.
ShortString PDFStringToShort(std::string_view bytes);

struct PdfPlacement {
    float x = 0, y = 0, sx = 0, sy = 0;
};
// Origin, horizontal and vertical scale of the matrix; returns its angle in degrees.
float PDFMatrixDecompose(const PdfMatrix& m, PdfPlacement& out);

// The data placed as a selected picture of the unit square under the state's ctm, stored as an extension of the
// drawing ('xPdf' a one-page PDF, 'xJpg' JPEG data). Nothing for empty data or a full extension store.
void PDFAppendPdfImage(PDFImportState& state, const uint8_t* data, size_t length);
void PDFAppendJpegImage(PDFImportState& state, const uint8_t* data, size_t length);
// JPEG 2000 data as an 'xJp2' extension.
void PDFAppendJpeg2000Image(PDFImportState& state, const uint8_t* data, size_t length);

// A stream of the page decoded within what is left of the page's decoded bytes, which its data then count against.
// False for data that cannot be decoded, and for data beyond what is left: that spends the rest of the page's
// bytes, so that nothing more is decoded on the page, and is counted as skipped. Without working storage the
// stream is decoded within the platform's ceiling alone.
bool PDFDecodeStream(PdfImportWork* work, const PdfStream* stream, std::vector<uint8_t>& data, PdfDataFormat& format);
// The same for a stream whose decoded data are also to be run as content: decoded within what is left of both the
// page's decoded bytes and its run bytes, and counted against both.
bool PDFDecodeContentStream(PdfImportWork* work, const PdfStream* stream, std::vector<uint8_t>& data,
                            PdfDataFormat& format);
// Counts `bytes` more against the page's decoded bytes; false (and counted as skipped) when they do not fit.
bool PDFSpendDecoded(PdfImportWork* work, uint64_t bytes);
// Counts `bytes` more of content to run against the page's run bytes; false (and counted as skipped, the rest of
// the page's run bytes spent) when they do not fit.
bool PDFSpendRun(PdfImportWork* work, uint64_t bytes);
// The ceiling of the content bytes one page runs (64 MiB); PDFSetRunCeiling sets another and returns the former.
uint64_t PDFRunCeiling();
uint64_t PDFSetRunCeiling(uint64_t bytes);
// Whether the page has spent its decoded bytes.
bool PDFDecodedSpent(const PdfImportWork* work);
