// PDF import: a PDF page into the front page (File > Import), a PDF page as a new page, and a new project made of
// a PDF's pages. Each page is read by the content reader into editable objects, turned and fitted onto the sheet,
// or placed whole as one PDF picture.
#pragma once

#include <cstdint>
#include <string>

#include "core/short_string.h"
#include "core/status.h"
#include "exchange/pdf_import_state.h"

struct GraphicRecord;
struct PdfDoc;

// Document units per point: 101.6 units per inch over 72 points per inch.
constexpr float kPdfUnitScale = 1.4111111f;
// Flags of a page request: the page is placed as one picture; clipped hatches become hatch fills (the Option key
// held as the import starts).
constexpr uint32_t kPdfImportAsPicture = 1;
constexpr uint32_t kPdfImportClipHatch = 0x800;

// The answer of the page dialog: the page wanted (from 1) and the flags (the page import takes the whole word
// being exactly kPdfImportAsPicture as "as picture"). The dialog's first answer is {1, kPdfImportAsPicture}.
struct PdfPageRequest {
    int32_t page = 1;
    uint32_t flags = kPdfImportAsPicture;
};

// What the import of one page did.
struct PdfPageReport {
    int32_t objects = 0;   // objects made
    int64_t operators = 0; // content operators carried out
    PdfSkipCounts skipped; // what was skipped for want of a reader, or beyond a limit
    int32_t unplaced = 0;  // object items of kinds the placement does not know
};

// The page of the request (what the page dialog answered) into the new page's drawing: 0 done; kStatusPdfNotOpened;
// kStatusCancel when the page is not in the document or was not imported.
[[nodiscard]] OSStatusCode PDFInsertPageFile(const std::string& path, GraphicRecord* g, const PdfPageRequest& request);

// One page into the drawing; returns the page number, 0 when the document has no such page.
int32_t PDFImportPage(GraphicRecord* g, PdfDoc* doc, int32_t n, uint32_t flags, PdfPageReport* report = nullptr);
// The notice that page `page` was imported without the parts that went beyond what one page may decode or run
// (message 600 with their count); nothing when none were left out.
constexpr int32_t kMessagePdfPartsLeftOut = 600;
void PDFTellLeftOut(int32_t page, const PdfSkipCounts& skipped);
// Pages first .. last as new project pages, saved as their page files, then the project index.
[[nodiscard]] OSStatusCode PDFImportPages(PdfDoc* doc, int32_t first, int32_t last, uint32_t flags);
[[nodiscard]] OSStatusCode PDFSavePage(const std::string& folder, GraphicRecord* g, int32_t n);
// Page setup of a drawing whose format is not set yet: the grid, unit and path columns of the preferences and the
// PDF page's size as its sheet.
void PDFSetupPage(GraphicRecord* g, const PDFImportState& state);
void PDFSetPageFormat(GraphicRecord* g, const PDFImportState& state);
// The document's Creator, at most 31 bytes; empty without one.
void PDFReadCreator(PdfDoc* doc);
extern ShortString PDFCreatorName;
// The page as one selected PDF picture centred on the insertion point.
void PDFImportPageAsPicture(GraphicRecord* g, const PDFImportState& state);
