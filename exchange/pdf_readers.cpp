/*
 * Fills the hook table with the import's readers and two local adapters that turn marked content
 * into a layer of the drawing.
 */
#include "exchange/pdf_readers.h"

#include "core/graphic_record.h"
#include "exchange/pdf_fonts.h"
#include "exchange/pdf_images.h"
#include "exchange/pdf_layers.h"
#include "exchange/pdf_shadings.h"
#include "exchange/pdf_text.h"

namespace {

void BeginMarkedContent(PDFImportState& state, std::string_view name) {
    PDFSetLayerFromName(state.drawing, name);
}

// Marked content is not tracked as nested: its end always goes back to layer 0.
void EndMarkedContent(PDFImportState& state) {
    // The layer of an enclosing section is not restored: once an inner section ends, the rest of
    // the outer one goes to layer 0.
    if (state.drawing) state.drawing->layer = 0;
}

} // namespace

PdfImportHooks PDFReaderHooks() {
    PdfImportHooks hooks;
    hooks.showText = PDFShowTextReader;
    hooks.setFont = PDFSetFontReader;
    hooks.doXObject = PDFDoXObjectReader;
    hooks.inlineImage = PDFInlineImageReader;
    hooks.paintShading = PDFPaintShadingReader;
    hooks.setPattern = PDFSetPatternReader;
    hooks.beginMarkedContent = BeginMarkedContent;
    hooks.endMarkedContent = EndMarkedContent;
    return hooks;
}
