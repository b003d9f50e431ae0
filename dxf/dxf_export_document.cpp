// One page document to one DXF file.
#include "dxf/dxf_export_document.h"

#include "core/document_file_name.h"
#include "core/pen_state.h"
#include "core/system_helpers.h"
#include "core/window_layer.h"
#include "dxf/dxf_export.h"
#include "ui/alerts.h"
#include "ui/panels.h"

namespace {
// The same number that the page range export passes to PanelSaveFile for a single page.
constexpr int32_t kPanelExportDXFFile = 64;

// Reads the key when called, so after a save panel Option counts only if it is down once the panel
// has returned.
uint32_t HeldOptions() {
    return KeyIsOptionDown() ? kDXFOptionsFull : kDXFOptionsPage;
}
} // namespace

OSStatusCode DXFWritePageURL(const std::string& path, GraphicRecord* g) {
    // A null page would come back as kStatusSilent and reach the alert too, so both callers below
    // test the page first.
    OSStatusCode status = DXFExportPageFile(g, path, HeldOptions());
    if (status != kStatusOK) AlertFileError(path, kMessageExportError, status);
    return status;
}

OSStatusCode DXFExportDocument(Win* window) {
    GraphicRecord* g = GraphicOfWindow(window);
    if (!g) return kStatusCancel;
    std::string path = PanelSaveFile(WindowCopyDocumentName(window), "dxf", kPanelExportDXFFile);
    if (path.empty()) return kStatusCancel;
    return DXFWritePageURL(path, g);
}

OSStatusCode DXFExportDocumentToFolder(Win* window, const std::string& folder) {
    GraphicRecord* g = GraphicOfWindow(window);
    if (!g) return kStatusCancel;
    // No panel here; Option is read anew for each document.
    return DXFWritePageURL(WindowDocumentFileInFolder(window, folder, "dxf"), g);
}
