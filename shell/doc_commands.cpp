// Commands over page documents: Save all, Close all, Export, Export all, Print, Print all and the print-documents
// event of the single-page editions.
#include "shell/doc_commands.h"

#include <vector>

#include "core/graphic_record.h"
#include "core/graphic_window.h"
#include "core/pen_state.h"
#include "core/preferences_record.h"
#include "core/short_string.h"
#include "core/window_kinds.h"
#include "core/window_layer.h"
#include "dxf/dxf_export_document.h"
#include "exchange/svg_export_document.h"
#include "fileformats/page_document_output.h"
#include "fileformats/page_file.h"
#include "fileformats/pdf_export.h"
#include "fileformats/print.h"
#include "platform/gfx.h"
#include "platform/win.h"
#include "render/render_state.h"
#include "shell/edit_commands.h"
#include "shell/exchange_commands.h"
#include "shell/file_menu.h"
#include "shell/menu_bar.h"
#include "shell/page_documents.h"
#include "shell/print_commands.h"
#include "ui/alerts.h"
#include "ui/export_dialogs.h"
#include "ui/panels.h"

namespace {

constexpr int32_t kAlertCloseAll = 9110, kAlertSaveAll = 9111, kAlertCombinePDF = 9115;
constexpr int32_t kDialogExportFormat = 8260;
// The export panels of every document: a folder for the files, or the one combined PDF.
constexpr int32_t kPanelExportAll = 64;

bool IsSchematic(Win* w) {
    return GetWindowKind(w) == kWindowSchematic;
}

// The page documents in Window-menu order, each once.
std::vector<Win*> Documents() {
    return PageDocumentWindows(DocWindowMenuFirstPosition() + 1);
}

// Every page document into one PDF file, one page each, in the front document's page box.
OSStatusCode ExportCombinedPDF(Win* window) {
    std::string path = PanelSaveFile(DefaultFileNameCreate(0), "pdf", kPanelExportAll);
    if (path.empty()) return kStatusCancel;
    GraphicRecord* g = GraphicOfWindow(window);
    GfxRect box{};
    if (!g || !(PDFPageBox(box, g) > 0)) return kStatusSilent;
    OSStatusCode result = kStatusFileProtected;
    if (GfxContext* ctx = GfxPDFContextCreateFile(path, box, PDFCreateInfo(g->res))) {
        GfxContext* previous = RenderContext;
        RenderContext = ctx;
        static_cast<void>(PDFWriteAllDocuments(box, DocWindowMenuFirstPosition() + 1));
        bool written = false;
        GfxPDFContextFinish(ctx, &written);
        GfxContextRelease(ctx);
        RenderContext = previous;
        if (written) result = kStatusOK;
    }
    if (result != kStatusOK) AlertFileError(path, kDocErrorBaseSave, result);
    return result;
}

// One file per page document into a chosen folder, named after its document.
OSStatusCode ExportEachIntoFolder(OSStatusCode (*write)(Win*, const std::string&)) {
    std::string folder = PanelChooseFolderFor(kPanelExportAll);
    if (folder.empty()) return kStatusCancel;
    OSStatusCode result = kStatusOK;
    for (Win* document : Documents()) {
        OSStatusCode status = write(document, folder);
        if (result == kStatusOK) result = status;
    }
    return result;
}

// The file's name without folder and extension: the print job's name.
ShortString JobName(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return ShortStringFrom(name);
}

} // namespace

OSStatusCode DocSaveAll(Win* first) {
    if (!AlertConfirm(kAlertSaveAll)) return kStatusOK;
    for (Win* w = first; w;) {
        Win* next = WinNext(w);
        // Every document is saved, modified or not; only a cancelled Save As panel ends the walk.
        if (IsSchematic(w) && DocSave(w) == kStatusCancel) return kStatusCancel;
        w = next;
    }
    return kStatusOK;
}

int32_t DocCloseAll(Win* first) {
    if (!AlertConfirm(kAlertCloseAll)) return 0;
    for (Win* w = first; w;) {
        if (!IsSchematic(w)) {
            w = WinNext(w);
            continue;
        }
        // A cancelled question stops the walk, and so does a document that stayed open because its save failed:
        // starting again from the front would ask about it again and again.
        if (DocClose(w) != kStatusOK) break;
        w = FrontDocumentWindowAny();
    }
    return 0;
}

int32_t DocExport(Win* window) {
    ExportFormatRecord record{};
    record.format = prf.PrfDocExport;
    if (DialogRunExportFormat(record, kDialogExportFormat, 0) == 0) return 0;
    prf.PrfDocExport = record.format;
    return DocExportByChoice(window);
}

int32_t DocExportByChoice(Win* window) {
    switch (prf.PrfDocExport) {
    case kDocExportClipping:
        static_cast<void>(ClipExportWindow(window));
        break;
    case kDocExportPDF:
        static_cast<void>(PDFExportDocument(window));
        break;
    case kDocExportDXF:
        static_cast<void>(DXFExportDocument(window));
        break;
    case kDocExportSVG:
        static_cast<void>(SVGExportDocument(window));
        break;
    default:
        break;
    }
    return 0;
}

int32_t DocExportAll(Win* window) {
    ExportFormatRecord record{};
    // The clipping file has no form for every document: PDF is proposed instead.
    record.format = prf.PrfDocExport == kDocExportClipping ? kDocExportPDF : prf.PrfDocExport;
    if (DialogRunExportFormat(record, kDialogExportFormat, 1) == 0) return 0;
    prf.PrfDocExport = record.format;
    switch (record.format) {
    case kDocExportPDF:
        if (AlertConfirm(kAlertCombinePDF))
            static_cast<void>(ExportCombinedPDF(window));
        else
            static_cast<void>(ExportEachIntoFolder(PDFExportDocumentToFolder));
        break;
    case kDocExportDXF:
        static_cast<void>(ExportEachIntoFolder(DXFExportDocumentToFolder));
        break;
    case kDocExportSVG:
        static_cast<void>(ExportEachIntoFolder(SVGExportDocumentToFolder));
        break;
    default:
        break;
    }
    return 0;
}

int32_t DocPrint(Win* window) {
    static_cast<void>(ProjectPrintPage(window));
    return 0;
}

int32_t DocPrintAll(Win* window) {
    static_cast<void>(PrintAllDocuments(window, DocWindowMenuFirstPosition() + 1));
    return 0;
}

bool DocCommandOptionKey(Win* window, uint16_t keyCode) {
    if (!IsSchematic(window)) return false;
    switch (keyCode) {
    case kDocKeySaveAll:
        static_cast<void>(DocSaveAll(window));
        break;
    case kDocKeyCloseAll:
        static_cast<void>(DocCloseAll(window));
        break;
    case kDocKeyExportAll:
        static_cast<void>(DocExportAll(window));
        break;
    case kDocKeyPrintAll:
        static_cast<void>(DocPrintAll(window));
        break;
    default:
        return false;
    }
    MenuUpdateFront();
    return true;
}

int32_t AppPrintDocumentURL(const std::string& path) {
    std::string name = path;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    std::string base = name.substr(name.rfind('/') + 1);
    size_t dot = base.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : base.substr(dot + 1);
    if (extension == "vrl") return 0;
    if (extension.empty()) {
        AlertFileMessage(path, kMessageExtensionMissing);
        return 0;
    }
    if (extension != "vrd") {
        AlertFileMessage(path, kMessageCannotOpenDocument);
        return 0;
    }
    // The page is read into a drawing record of its own, printed and released: no window is opened.
    GraphicRecord* g = GraphicCreatePage(0, 0);
    if (!g) return 0;
    OSStatusCode status = DocReadFile(name, g);
    if (status == kStatusOK) {
        ShortString job = JobName(name);
        static_cast<void>(PrintCurrentPage(g, &job));
    } else {
        AlertFileError(path, kMessagePrintError, status);
    }
    GraphicDispose(g);
    return 0;
}
