// Platform-internal link between PDF reading (qpdf) and page drawing (poppler): the page renderer loads the
// document's own bytes once and keeps its handle in the document.
#pragma once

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

// Draws the page as a PDF page draws in its own default user space: y up, the page's coordinates unchanged, its
// rotation not applied, clipped to the crop box. False when the page cannot be rendered.
bool PdfPageRenderCairo(cairo_t* cr, PdfPage* page);
