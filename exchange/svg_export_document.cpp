// One page document to one SVG file.
#include "exchange/svg_export_document.h"

#include "core/debug.h"
#include "core/document_file_name.h"
#include "core/pen_state.h"
#include "core/short_string.h"
#include "core/window_layer.h"
#include "exchange/svg_export.h"
#include "ui/alerts.h"
#include "ui/panels.h"

namespace {
// The same panel number stands in svg_export_command.cpp for a single page, so a change belongs in
// both.
constexpr int32_t kPanelExportSVGFile = 64;
} // namespace

OSStatusCode SVGExportDocument(Win* window) {
    GraphicRecord* g = GraphicOfWindow(window);
    // Checked before the panel opens, so a window without a page asks for nothing and leaves no
    // diagnostic.
    if (!g) return kStatusCancel;
    std::string path = PanelSaveFile(WindowCopyDocumentName(window), "svg", kPanelExportSVGFile);
    if (path.empty()) {
        DebugMessage(ShortStringFrom("SVGExportContext"));
        return kStatusCancel;
    }
    OSStatusCode status = SVGExportPageToFile(path, g);
    // The failure is shown here and still returned, so a caller that alerts on the status would
    // tell it twice.
    if (status != kStatusOK) AlertFileError(path, kMessageExportError, status);
    return status;
}

OSStatusCode SVGExportDocumentToFolder(Win* window, const std::string& folder) {
    GraphicRecord* g = GraphicOfWindow(window);
    if (!g) return kStatusCancel;
    return SVGExportPageToFile(WindowDocumentFileInFolder(window, folder, "svg"), g);
}
