// The schematic window's export as SVG: asks for the target (a file for one page, the name of a new folder for
// more), writes the range's pages with a progress window and tells a failure; installed as the File menu's SVG
// export route.
#include "exchange/svg_export_command.h"

#include "core/page_table.h"
#include "core/window_layer.h"
#include "exchange/svg_export.h"
#include "ui/alerts.h"
#include "ui/panels.h"
#include "ui/progress_window.h"

namespace {
constexpr int32_t kPanelExportSVGFile = 64;   // one page: a file of type svg
constexpr int32_t kPanelExportSVGFolder = 65; // several pages: the name of a new folder
constexpr int32_t kProgressTitleExport = 7;
} // namespace

OSStatusCode SVGExportPageRange(Win* window, const PageRangeRecord& range) {
    std::string name = WindowCopyDocumentName(window);
    if (name.empty()) return kStatusCancel;
    PgeMapRebuild();
    uint32_t used = range.first <= range.last ? PgeMapCountRange(range.first, range.last) : 0;
    std::string path =
        used < 2 ? PanelSaveFile(name, "svg", kPanelExportSVGFile) : PanelSaveNamed(name, kPanelExportSVGFolder);
    if (path.empty()) return kStatusCancel;
    if (used >= 2) ProgressOpen(int(used), kProgressTitleExport);
    OSStatusCode result =
        SVGExportPages(path, range.first, range.last, nullptr, used >= 2 ? ProgressIncrement : nullptr);
    if (used >= 2) ProgressClose();
    // A page that could not be written is told: the user must not take a missing file for an exported one.
    if (result != kStatusOK) AlertFileError(path, kMessageExportError, result);
    return result;
}
