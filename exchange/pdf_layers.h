// Optional content of the PDF import: the document's optional content groups become layers of the page, in the
// order of the catalog's OCGs array, and marked content whose property name carries a number goes to that layer.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/short_string.h"

struct GraphicRecord;
struct PdfDoc;
struct PdfDict;
struct PdfObject;

// Layer bits of a layer made for a group: shown and plotted.
constexpr uint32_t kPdfLayerBits = 0x300;
// Layer numbers a property name can select; larger numbers select layer 0.
constexpr int32_t kPdfMaxLayerNumber = 255;

void PDFReadOptionalContent(GraphicRecord* g, PdfDoc* doc);
void PDFReadOCProperties(GraphicRecord* g, PdfDict* properties);
void PDFReadOCG(GraphicRecord* g, PdfObject* group, size_t index);
// Names layer 0 for the name "0", else appends a layer (an empty name becomes "Layer n").
void PDFAddLayer(GraphicRecord* g, const ShortString& name, int32_t number);
// BDC: the drawing's current layer from the decimal digits of the property name (none: layer 0).
void PDFSetLayerFromName(GraphicRecord* g, std::string_view name);
