// Import into a drawing window by extension and export of the schematic by the chosen format.
#include "shell/exchange_commands.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "core/data_buffer.h"
#include "core/file_services.h"
#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/object_constructors.h"
#include "core/object_store.h"
#include "core/preferences_record.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "dxf/dxf_export_command.h"
#include "dxf/dxf_import.h"
#include "dxf/dxf_import_dialog.h"
#include "editing/clipboard.h"
#include "editing/info_bar_hooks.h"
#include "editing/undo.h"
#include "exchange/pdf_import.h"
#include "exchange/pdf_import_command.h"
#include "exchange/svg_export_command.h"
#include "exchange/svg_import.h"
#include "fileformats/file_header.h"
#include "fileformats/old_clippings.h"
#include "library/library_actions.h"
#include "lists/list_output.h"
#include "platform/locale.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/selection.h"
#include "shell/edit_commands.h"
#include "shell/file_menu.h"
#include "shell/graphic_window_bars.h"
#include "shell/library_commands.h"
#include "shell/menu_bar.h"
#include "shell/page_actions.h"
#include "shell/schematic_hooks.h"
#include "shell/symbol_export.h"
#include "ui/alerts.h"
#include "ui/export_dialogs.h"
#include "ui/panels.h"

namespace {

// A text object of the bytes, at the middle of what the window shows, in the window's text pen.
void ObjNewTextFromBytes(GraphicRecord* g, const void* text, int32_t length) {
    ObjNewTextAtCenter(g, text, length);
}

// A DXF or SVG file imported into the window's drawing.
OSStatusCode DXFImportPage(const std::string& url, GraphicRecord* page) {
    return DXFImportFile(url, page);
}
OSStatusCode SVGImportPage(const std::string& path, GraphicRecord* g) {
    return SVGImportIntoPage(path, g);
}

constexpr int32_t kPanelImport = 48;
constexpr int32_t kDialogExportFormat = 8260;
constexpr int32_t kDialogRangePDF = 8250, kDialogRangeDXF = 8251, kDialogRangeSVG = 8252;
// A text file becomes one text object of at most this many bytes.
constexpr int64_t kImportTextLimit = 32000;

// The readers of the foreign formats. The import's alerts take -1 for a failure already told: a file that is no PDF
// is told as one that cannot be opened.
OSStatusCode ImportPDF(const std::string& path, GraphicRecord* g) {
    OSStatusCode status = PDFImportFile(path, g);
    return status == kStatusPdfNotOpened ? kStatusCannotOpen : status;
}

// The symbols an SVG file places become the page's own, so that their labels show what they stand for.
OSStatusCode ImportSVG(const std::string& path, GraphicRecord* g) {
    int32_t before = g ? ObjIndexCount(g) : 0;
    OSStatusCode status = SVGImportPage(path, g);
    if (status == kStatusOK) PageRegisterImportedSymbols(g, before + 1);
    return status;
}

OSStatusCode ImportClipping(const std::string& path, GraphicRecord* g) {
    uint32_t version = FileReadVersion(path);
    if (version == 0) return kStatusClippingUnreadable;
    if (version == kFileVersionText) return ClipImportFile(path, g);
    // A clipping of the older binary layout is converted in place once, then read as today's.
    if (version == kFileVersionOld1) {
        OSStatusCode converted = ClipConvertOld(path);
        if (converted == kStatusOK) return ClipImportFile(path, g);
        return converted < 0 ? kStatusCannotCreate : converted;
    }
    return kStatusBadVersion;
}

// Where UTF-8 text of at most `limit` bytes ends: before the character that would pass the limit.
size_t CharacterBoundary(std::string_view utf8, size_t limit) {
    if (utf8.size() <= limit) return utf8.size();
    size_t cut = limit;
    while (cut > 0 && (uint8_t(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// The text a file becomes: UTF-8 of at most kImportTextLimit bytes that ends on a whole character. A file that is
// not UTF-8 throughout is read as Mac OS Roman, as the program reads texts of its older files.
std::string ImportedText(std::string_view bytes) {
    const size_t limit = size_t(kImportTextLimit);
    std::string text;
    if (!LocaleDecodeToUTF8(bytes, kTextEncodingUTF8, text)) {
        text.clear();
        LocaleDecodeToUTF8(bytes.substr(0, limit), kTextEncodingMacRoman, text);
    }
    text.resize(CharacterBoundary(text, limit));
    return text;
}

OSStatusCode ImportText(const std::string& path, GraphicRecord* g) {
    DataBuffer* data = URLReadData(path);
    if (!data) return kStatusCannotOpen;
    std::string text = ImportedText({reinterpret_cast<const char*>(DataBytes(data)), size_t(DataLength(data))});
    ReleaseRef(data);
    ObjNewTextFromBytes(g, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
    GraphicNormalizeSelection(g);
    return kStatusOK;
}

// Places the image; `placed` tells whether an object was made.
OSStatusCode ImportImage(const std::string& path, GraphicRecord* g, uint32_t type, bool& placed) {
    DataBuffer* data = URLReadData(path);
    if (!data) return kStatusCannotOpen;
    placed = ObjNewPlacedImage(g, data, type) != 0;
    ReleaseRef(data);
    if (placed) GraphicUpdateSelection(g);
    return kStatusOK;
}

using PageRangeExport = OSStatusCode (*)(Win* window, const PageRangeRecord& range);

// The page-range dialog of the format, then its writer (none: the PDF export).
OSStatusCode ExportPages(Win* window, int32_t dialogId, PageRangeExport writer) {
    PageRangeRecord range = PDFPresetRange(window);
    if (DialogRunPageRange(range, dialogId) == 0) return kStatusCancel;
    return writer ? writer(window, range) : WindowExportPDF(window, range);
}

} // namespace

OSStatusCode PDFExportWindow(Win* window) {
    return ExportPages(window, kDialogRangePDF, nullptr);
}

OSStatusCode DXFExportWindow(Win* window) {
    return ExportPages(window, kDialogRangeDXF, DXFExportPageRange);
}

OSStatusCode SVGExportWindow(Win* window) {
    return ExportPages(window, kDialogRangeSVG, SVGExportPageRange);
}

void ExchangeCommandsInstall() {
    DXFSetImportDialog([](DXFImportContext& c) { return DXFImportDialog(c, kDXFImportDialogId); });
}

OSStatusCode FileImportByKind(const std::string& path, GraphicRecord* g) {
    if (!g) return kStatusSilent;
    std::string extension = FileNameExtension(path);
    if (extension.empty()) {
        AlertFileMessage(path, kMessageImportNoExtension);
        return kStatusSilent;
    }
    if (extension == "vrs") {
        // A symbol opens in its own window; nothing is placed.
        static_cast<void>(SymbolOpenFile(path));
        return kStatusOK;
    }
    std::string lower = FileLowerCase(extension);
    if (lower == "pict") {
        AlertFileMessage(path, kMessageImportNotSupported);
        return kStatusSilent;
    }
    bool image = lower == "png" || lower == "jpg" || lower == "jpeg";
    if (extension != "vrc" && lower != "txt" && lower != "pdf" && lower != "dxf" && lower != "svg" && !image) {
        AlertFileMessage(path, kMessageImportUnknownKind);
        return kStatusSilent;
    }

    GraphicDeselectAll(g);
    OSStatusCode status = kStatusOK;
    bool changed = true;
    if (extension == "vrc")
        status = ImportClipping(path, g);
    else if (lower == "txt")
        status = ImportText(path, g);
    else if (lower == "pdf")
        status = ImportPDF(path, g);
    else if (lower == "dxf")
        status = DXFImportPage(path, g);
    else if (lower == "svg")
        status = ImportSVG(path, g);
    else
        status = ImportImage(path, g, lower == "png" ? FourCC("xPng") : FourCC("xJpg"), changed);

    if (status != kStatusOK && status != kStatusSilent) AlertFileError(path, kMessageOpenError, status);
    if (status == kStatusOK && changed) {
        GraphicRefreshAfterChange(g);
        // The imported objects are the selection: one Undo removes them again.
        UndoRecordSelection(g);
        GraphicMarkModified(g);
        GraphicUpdatePreview(g);
    }
    GraphicRefreshInfo(g);
    return status;
}

OSStatusCode FileExportSchematic(Win* window) {
    if (GetWindowKind(window) != kWindowSchematic) return kStatusSilent;
    ExportFormatRecord record{};
    record.format = prf.PrfDocExport;
    if (DialogRunExportFormat(record, kDialogExportFormat, 0) == 0) return kStatusCancel;
    prf.PrfDocExport = record.format;
    switch (record.format) {
    case kExportClipping:
        return SelectionExportClip(window);
    case kExportPDF:
        return PDFExportWindow(window);
    case kExportDXF:
        return DXFExportWindow(window);
    case kExportSVG:
        return SVGExportWindow(window);
    default:
        return kStatusSilent;
    }
}

void FileImportCommand() {
    Win* front = FrontDocumentWindow();
    uint32_t kind = GetWindowKind(front);
    if (kind == kWindowLibrary) {
        LibraryImportSymbols();
        return;
    }
    GraphicWindowRecord* w =
        kind == kWindowSymbolEditor || kind == kWindowSchematic ? GraphicWindowRecordOf(front) : nullptr;
    if (!w || !w->graphic) return;
    std::string path = PanelOpenFile("", kPanelImport);
    if (path.empty()) return;
    static_cast<void>(FileImportByKind(path, w->graphic));
    GraphicWindowSetTool(w, 0);
    MenuUpdateFront();
}

void FileExportCommand() {
    Win* front = FrontDocumentWindow();
    uint32_t kind = GetWindowKind(front);
    if (kind == kWindowSchematic)
        static_cast<void>(FileExportSchematic(front));
    else if (kind == kWindowSymbolEditor && (WinGetModifiers() & WinModOption))
        SymbolExportAllWindows(front);
    else if (kind == kWindowSymbolEditor)
        SymbolExportWindow(front);
    else if (kind == kWindowLibrary && (WinGetModifiers() & WinModOption))
        LibraryExportGroup();
    else if (kind == kWindowLibrary)
        LibraryExportSymbol();
    else if (kind >= kWindowPageIndex && kind <= kWindowArticles)
        ListExportWindow(front);
    MenuUpdateFront();
}
