// Images and form XObjects of the PDF import (operator Do): JPEG and JPEG 2000 data go unchanged into pictures,
// raw samples are painted into a one-page PDF of the image's pixel size that becomes a PDF picture, forms run
// through the content reader on a copy of the graphics state, and a bilevel image without colour space is read as
// a grey level for the fills that follow. Every image is bounded by its data: a size its samples do not cover is
// skipped and counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "exchange/pdf_import_state.h"
#include "platform/pdf.h"

struct PdfDict;
struct PdfStream;
struct GfxImage;

// Nesting of forms drawn inside forms, and forms run per page at most; beyond them a form is skipped and counted.
constexpr int32_t kPdfMaxFormDepth = 12;
constexpr int32_t kPdfMaxFormRuns = kPdfFormRunsMax;
// Inline images read per page at most; beyond them an inline image is skipped and counted.
constexpr int32_t kPdfMaxInlineImages = 4096;
// Pixels of one raw image at most.
constexpr int64_t kPdfMaxImagePixels = int64_t(1) << 24;

void PDFDoXObject(PDFImportState& state, std::string_view name);
void PDFReadXObject(PDFImportState& state, const PdfStream* stream);
// Whether one more form may run (its nesting and the page's forms within their limits); counts the skip when not.
bool PDFFormMayRun(PDFImportState& state);
void PDFRunForm(PDFImportState& state, const std::vector<uint8_t>& content, PdfDict* form);
void PDFReadImage(PDFImportState& state, const std::vector<uint8_t>& samples, PdfDict* image);
void PDFImageViaBitmap(PDFImportState& state, const std::vector<uint8_t>& samples, PdfDict* image, int32_t width,
                       int32_t height, int32_t bits, int32_t components, uint32_t kind, bool interpolate);

// Samples of any depth (1, 2, 4, 8 or 16 bits) and 1, 3 or 4 components as RGBA, alpha 255; one-component
// samples of an Indexed space go through the colour table. False when the data is shorter than the layout needs.
bool PDFSamplesToRGBA(const PdfImportWork& work, const uint8_t* samples, size_t length, int32_t width, int32_t height,
                      int32_t bits, int32_t components, uint32_t kind, std::vector<uint8_t>& rgba);
// A soft mask of one byte per pixel sets the alpha; one bit per pixel turns set pixels into opaque black and the
// rest into transparent white. Other lengths change nothing; returns whether the mask was applied.
// A mask whose /Decode array is [1 0] (inverted) counts its samples the other way round.
bool PDFApplySoftMask(std::vector<uint8_t>& rgba, const uint8_t* mask, size_t length, bool inverted = false);
// The fill kind 0 to 7 a bilevel image gives by the share of its set bits (of its clear bits when inverted).
uint16_t PDFImageFillShade(const uint8_t* samples, size_t length, int32_t width, int32_t height, bool inverted = false);
// The image drawn into a one-page PDF of width x height points, placed as a picture at the ctm; interpolated where
// it is scaled only when the file asks for it (/Interpolate), as PDF readers draw it.
void PDFImageToPicture(PDFImportState& state, const GfxImage* image, int32_t width, int32_t height,
                       bool interpolate = false);

// BI with pos behind the keyword: the dictionary up to ID and the data up to EI read and placed like an image
// XObject's. Returns the position behind EI (end when there is none).
size_t PDFInlineImage(PDFImportState& state, const uint8_t* bytes, size_t pos, size_t end);

// The readers the content interpreter calls at Do and at BI.
void PDFDoXObjectReader(PDFImportState& state, std::string_view name);
size_t PDFInlineImageReader(PDFImportState& state, const uint8_t* bytes, size_t pos, size_t end);
