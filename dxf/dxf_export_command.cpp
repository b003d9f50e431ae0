// The schematic window's export as DXF: asks for the target, writes the range's pages and tells a failure; installed
// as the File menu's DXF export route.
#include "dxf/dxf_export_command.h"

#include "core/page_table.h"
#include "core/system_helpers.h"
#include "core/window_layer.h"
#include "dxf/dxf_export.h"
#include "ui/alerts.h"
#include "ui/panels.h"

namespace {
constexpr int32_t kPanelExportDXFFile = 64;   // one page: a file of type dxf
constexpr int32_t kPanelExportDXFFolder = 65; // several pages: the name of a new folder
} // namespace

OSStatusCode DXFExportPageRange(Win* window, const PageRangeRecord& range) {
    std::string name = WindowCopyDocumentName(window);
    if (name.empty()) return kStatusCancel;
    PgeMapRebuild();
    uint32_t used = range.first <= range.last ? PgeMapCountRange(range.first, range.last) : 0;
    std::string path =
        used < 2 ? PanelSaveFile(name, "dxf", kPanelExportDXFFile) : PanelSaveNamed(name, kPanelExportDXFFolder);
    if (path.empty()) return kStatusCancel;
    // Option held down: symbols with ATTRIBs, field comments and hatches.
    uint32_t options = KeyIsOptionDown() ? kDXFOptionsFull : kDXFOptionsPage;
    OSStatusCode result = DXFExportPages(path, range.first, range.last, options);
    if (result != kStatusOK) AlertFileError(path, kMessageExportError, result);
    return result;
}
