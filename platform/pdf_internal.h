// Platform-internal link between PDF reading (qpdf) and page drawing (poppler): the page renderer loads the
// document's own bytes once and keeps its handle in the document.
#pragma once

#include <string>

struct PdfDoc;
struct PdfRendererDoc;

const std::string& PdfDocBytes(const PdfDoc* doc);
PdfRendererDoc*& PdfDocRenderer(PdfDoc* doc);
void PdfRendererRelease(PdfRendererDoc* renderer);

struct PdfPage;
typedef struct _cairo cairo_t;

// Draws the page as a PDF page draws in its own default user space: y up, the page's coordinates unchanged, its
// rotation not applied, clipped to the crop box. False when the page cannot be rendered.
bool PdfPageRenderCairo(cairo_t* cr, PdfPage* page);
