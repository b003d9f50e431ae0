/*
 * Turns the optional content groups of a document into numbered layers of the drawing and selects
 * one by number. PDFReadOptionalContent looks up the catalog's OCProperties, PDFReadOCProperties
 * names layer 0 and walks the groups in array order, and PDFReadOCG appends a layer for a group
 * that is a dictionary. PDFSetLayerFromName works apart from this and sets the drawing's current
 * layer.
 */
#include "exchange/pdf_layers.h"

#include <algorithm>
#include <string>

#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "exchange/pdf_import_utils.h"
#include "platform/pdf.h"
#include "texts/text_lookup.h"

namespace {

// Window kind and item of the list texts that name a numbered layer.
constexpr int32_t kLayerTextKind = 3;
constexpr int32_t kLayerTextItem = 22;

} // namespace

void PDFAddLayer(GraphicRecord* g, const ShortString& name, int32_t number) {
    if (name.length == 1 && name.text[0] == '0') {
        LayerSetName(g, 0, name);
        return;
    }
    ShortString layerName = name;
    if (layerName.length == 0) GetListText(layerName, kLayerTextKind, kLayerTextItem, number);
    GraphicLayer layer{};
    layer.bits = kPdfLayerBits;
    LayerAdd(g, layer, layerName);
}

void PDFReadOCG(GraphicRecord* g, PdfObject* group, size_t index) {
    PdfDict* dict = nullptr;
    if (!group || !PdfObjectGetDictionary(group, &dict)) return;
    std::string bytes;
    ShortString name{};
    if (PdfDictGetString(dict, "Name", &bytes)) name = PDFStringToShort(bytes);
    // Numbers start at 1 because layer 0 is named "0". An entry passed over still uses up its
    // index, so a default name follows the place in the array.
    PDFAddLayer(g, name, int32_t(index + 1));
}

void PDFReadOCProperties(GraphicRecord* g, PdfDict* properties) {
    PdfArray* groups = nullptr;
    if (!properties || !PdfDictGetArray(properties, "OCGs", &groups)) return;
    PDFAddLayer(g, ShortStringFrom("0"), 0);
    // Objects keep their layer in one byte: groups beyond that could never be selected.
    size_t count = std::min<size_t>(PdfArrayGetCount(groups), kPdfMaxLayerNumber);
    for (size_t i = 0; i < count; ++i)
        if (PdfObject* group = PdfArrayGetObject(groups, i)) PDFReadOCG(g, group, i);
}

void PDFReadOptionalContent(GraphicRecord* g, PdfDoc* doc) {
    PdfDict* catalog = doc ? PdfDocGetCatalog(doc) : nullptr;
    PdfDict* properties = nullptr;
    if (GraphicHasLayers(g) && catalog && PdfDictGetDictionary(catalog, "OCProperties", &properties))
        PDFReadOCProperties(g, properties);
}

void PDFSetLayerFromName(GraphicRecord* g, std::string_view name) {
    int32_t value = 0;
    // Digits are gathered from the whole name and other characters skipped: "A1B2" gives 12.
    for (char c : name)
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            // Tested after each digit, so the value never exceeds 2559 and cannot overflow,
            // however long the name; "300" ends at layer 0.
            if (value > kPdfMaxLayerNumber) {
                value = 0;
                break;
            }
        }
    if (g) g->layer = int16_t(value);
}
