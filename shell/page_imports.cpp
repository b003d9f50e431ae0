// DXF and PDF files opened as page documents.
#include "shell/page_imports.h"

#include <climits>
#include <memory>

#include "core/edition.h"
#include "core/file_services.h"
#include "core/graphic_record.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/shape_geometry.h"
#include "core/short_string.h"
#include "core/window_layer.h"
#include "dxf/dxf_import_page.h"
#include "editing/info_bar_hooks.h"
#include "editing/undo.h"
#include "exchange/pdf_import_command.h"
#include "exchange/pdf_import_documents.h"
#include "exchange/svg_scan.h"
#include "platform/pdf.h"
#include "render/selection.h"
#include "shell/page_documents.h"
#include "shell/page_registry.h"
#include "shell/schematic_hooks.h"
#include "ui/alerts.h"
#include "ui/pdf_import_dialogs.h"

namespace {

// Every page number is taken: the message of the page documents, with the largest number.
void TellPagesFull() {
    ShortString most = ShortStringFrom(" " + std::to_string(kDocLargestPageNumber));
    AlertMessage(kMessagePageArrayFull, &most);
}

// The middle edition registers an imported page by its own step; the smallest edition marks its page number as for
// any page document.
int RegisterImportedPage(GraphicRecord* g) {
    return PDFRegisterPage(g) != 0 ? 0 : kStatusPageNotRegistered;
}

struct DocRelease {
    void operator()(PdfDoc* doc) const { PdfDocRelease(doc); }
};

} // namespace

GraphicRecord* DXFImportNewPage(const std::string& url) {
    int32_t number = DocFirstFreePageNumber();
    if (number < 1) {
        TellPagesFull();
        return nullptr;
    }
    return DXFReadNewPage(url, uint16_t(number));
}

int32_t PDFImportOpenWindow(GraphicRecord* g, const std::string& name, int32_t pageNumber, int32_t pageCount) {
    static_cast<void>(pageCount);
    // The document's window takes the name as a file's name; the document has no file of its own, so its first
    // save asks for one. A window that cannot be made, or a page that cannot be registered, releases the record.
    Win* window = DocOpenWindowForFile(name, g, pro.option & ~kImportedPageDroppedOptions,
                                       EditionCurrent() == Edition::Dornel ? RegisterImportedPage : nullptr);
    return window ? pageNumber : 0;
}

int32_t PDFImportPagesAsDocuments(PdfDoc* doc, const std::string& fileName, int32_t first, int32_t last,
                                  uint32_t option) {
    SVGImportError = 0;
    int32_t count = last - first + 1, opened = 0;
    for (int32_t page = first; page <= last; ++page) {
        int32_t number = DocFirstFreePageNumber();
        if (number < 1) {
            TellPagesFull();
            break;
        }
        GraphicRecord* g = PDFImportNewPage(doc, page, uint16_t(number), option);
        if (!g) continue;
        if (PDFImportOpenWindow(g, PDFImportPageName(fileName, number, count), number, count) == 0) continue;
        ++opened;
        GraphicRefreshAfterChange(g);
        // The imported objects are the document's first undo step.
        UndoRecordSelection(g);
        GraphicDeselectAll(g);
        if (g->window) WindowInvalPageView(g->window);
        GraphicRefreshInfo(g);
    }
    PgeMapRebuild();
    return opened;
}

OSStatusCode PDFImportRange(PdfDoc* doc, const std::string& fileName) {
    size_t pages = PdfDocGetPageCount(doc);
    int32_t count = pages > size_t(INT32_MAX) ? INT32_MAX : int32_t(pages);
    if (count < 1) return kStatusCancel;
    PdfPageRangeRecord record{1, count, count, 0};
    if (DialogRunPdfPageRange(record) == 0) return kStatusCancel;
    if (record.first < 1 || record.last > count || record.last < record.first) return kStatusCancel;
    PDFImportPagesAsDocuments(doc, fileName, record.first, record.last, record.options);
    return kStatusOK;
}

OSStatusCode PDFImportURL(const std::string& url) {
    std::unique_ptr<PdfDoc, DocRelease> doc(PdfDocCreateWithFile(url));
    if (!doc || PdfDocGetPageCount(doc.get()) < 1) {
        AlertFileError(url, kMessageOpenError, kStatusCannotOpen);
        return kStatusPdfNotOpened;
    }
    ShortString name;
    URLGetFileNameFromPath(url, name);
    return PDFImportRange(doc.get(), ShortStringToStd(name));
}
