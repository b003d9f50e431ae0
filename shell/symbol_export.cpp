// Exporting symbol windows.
#include "shell/symbol_export.h"

#include <string>

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/preferences_record.h"
#include "core/window_layer.h"
#include "dxf/dxf_export.h"
#include "editing/symbol_definition.h"
#include "editing/symbol_library_save.h"
#include "library/library_commands.h"
#include "platform/win.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/export_dialogs.h"
#include "ui/panels.h"

namespace {

// Turns the symbol in a symbol window into a file that the user names in a save panel. The two
// functions that end in Window or Windows ask for a format first, then pass the window and the
// format to SymbolExportAs, which finds the window's drawing and picks the panel and writer for
// it. Status codes carry the outcome back: kStatusCancel means a save panel was dismissed. The
// chosen format is kept in prf, so the next dialog starts from it.
constexpr int32_t kPanelSymbolExport = 37;
constexpr int32_t kDialogSymbolExport = 8270;

// symName is a length byte followed by that many characters: a 3 and then K, A, 1 gives "KA1". The
// length is read as unsigned, since 200 in a signed char would be negative and become a huge size.
std::string CanvasName(const GraphicRecord* g) {
    std::string name(size_t(uint8_t(g->symName[0])), '\0');
    std::copy(g->symName + 1, g->symName + 1 + name.size(), name.begin());
    return name;
}

// The format chosen in the dialog (and kept), or -1 when cancelled.
int32_t AskFormat(bool forAll) {
    ExportFormatRecord record{};
    record.format = prf.PrfSymExport;
    if (DialogRunExportFormat(record, kDialogSymbolExport, forAll ? 1 : 0) != 1) return -1;
    prf.PrfSymExport = record.format;
    return record.format;
}

} // namespace

std::string SymbolExportName(const GraphicRecord* canvas) {
    std::string name = CanvasName(canvas);
    if (name.empty()) {
        ShortString untitled;
        GetFileDialogText(untitled, 10, 0);
        name = ShortStringToStd(untitled);
    }
    return LibraryPlainFileName(name);
}

OSStatusCode SymbolExportNative(GraphicRecord* canvas) {
    // The check comes before the panel, so a symbol that fails it costs the user no choice of a
    // file name.
    if (int32_t check = SymbolCheckFields(canvas); check != 0) {
        ShortString shown = ShortStringFrom(CanvasName(canvas));
        return AlertMessageBeep(check, nullptr, &shown);
    }
    std::string path = PanelSaveFile(SymbolExportName(canvas), "vrs", kPanelSymbolExport);
    if (path.empty()) return kStatusCancel;
    OSStatusCode status = SymbolSaveCanvas(path, canvas);
    return status == kStatusOK ? kStatusOK : AlertFileError(path, kMessageSaveError, status);
}

OSStatusCode SymbolExportDXF(GraphicRecord* canvas) {
    std::string path = PanelSaveFile(SymbolExportName(canvas), "dxf", kPanelSymbolExport);
    if (path.empty()) return kStatusCancel;
    OSStatusCode status = DXFExportCanvas(path, canvas);
    return status == kStatusOK ? kStatusOK : AlertFileError(path, kMessageExportError, status);
}

OSStatusCode SymbolExportAs(Win* window, int32_t format) {
    GraphicWindowRecord* w = GraphicWindowRecordOf(window);
    if (!w) return kStatusOK;
    GraphicRecord* g = w->graphic;
    if (!g) {
        WinBeep();
        return kStatusSilent;
    }
    if (format == 3 || format < 0 || format > 3) {
        WinBeep();
        return kStatusOK;
    }
    if (format == 0) return SymbolExportNative(g);
    if (format == 2) return SymbolExportDXF(g);
    std::string path = PanelSaveFile(SymbolExportName(g), "pdf", kPanelSymbolExport);
    if (path.empty()) return kStatusCancel;
    return SymbolExportPDF(path, g);
}

void SymbolExportWindow(Win* window) {
    int32_t format = AskFormat(false);
    if (format >= 0) static_cast<void>(SymbolExportAs(window, format));
}

void SymbolExportAllWindows(Win* first) {
    int32_t format = AskFormat(true);
    if (format < 0) return;
    for (Win* w = first; w; w = WinNext(w)) {
        if (GetWindowKind(w) != kWindowSymbolEditor) continue;
        // Only a cancelled panel ends the run; after a failed write or a window without a drawing
        // the next window still gets its turn.
        if (SymbolExportAs(w, format) == kStatusCancel) break;
    }
}
