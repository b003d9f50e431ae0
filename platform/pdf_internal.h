// Platform-internal link between PDF reading (qpdf) and page drawing (poppler): the page renderer loads the
// document's own bytes once and keeps its handle in the document.
#pragma once

#include <cstddef>
#include <string>

struct PdfDoc;
struct PdfRendererDoc;

const std::string& PdfDocBytes(const PdfDoc* doc);
PdfRendererDoc*& PdfDocRenderer(PdfDoc* doc);
void PdfRendererRelease(PdfRendererDoc* renderer);
// Whether reading the document so far needed repairs (a rebuilt cross-reference table, a stream whose length was
// wrong, ...): a file the two readers may then read differently.
bool PdfDocWasRepaired(PdfDoc* doc);
// The document written out whole as it was read here, unencrypted; false when it cannot be written.
bool PdfDocWriteAsRead(PdfDoc* doc, std::string* out);

struct PdfPage;
typedef struct _cairo cairo_t;

// Whether the page's content stays within the ceilings of the measure (decoded sizes, content bytes, operators, form
// uses, image pixels, a time limit): the cheap first look before a page is tried. Kept with the page.
bool PdfPageMeasured(PdfPage* page);

// Trial draws in a process of their own (pdf_trial.cpp).
// The SHA-256 of the bytes in hexadecimal: the key the verdicts are kept by.
std::string PdfTrialHash(const std::string& bytes);
// The verdict on a page (counted from 0) of the document with that hash: 1 drawn, 0 refused, -1 not yet judged in
// this run.
int PdfTrialVerdict(const std::string& hash, int pageIndex);
void PdfTrialRecord(const std::string& hash, int pageIndex, bool drawn);
// Documents the program wrote itself from what it drew: they need no trial.
void PdfTrialVouch(const void* bytes, size_t length);
bool PdfTrialVouched(const std::string& hash);
// Draws the page of the bytes in orvanta-pdf-trial under its limits. True only when it drew the page and ended
// normally; a crash, a limit passed, a time-out or a missing helper give false.
bool PdfTrialRun(const std::string& bytes, int pageIndex);

// Draws the page as a PDF page draws in its own default user space: y up, the page's coordinates unchanged, its
// rotation not applied, clipped to the crop box. False when the page cannot be rendered.
bool PdfPageRenderCairo(cairo_t* cr, PdfPage* page);
