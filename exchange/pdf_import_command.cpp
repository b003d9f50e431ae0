// The PDF import behind the File menu: the page dialogs in front of the importer.
#include "exchange/pdf_import_command.h"

#include <climits>
#include <memory>

#include "exchange/pdf_import.h"
#include "platform/pdf.h"
#include "platform/win.h"
#include "render/selection.h"
#include "ui/pdf_import_dialogs.h"

namespace {

// unique_ptr calls this only for a pointer that is not null, so a document that failed to open
// needs no release of its own.
struct DocRelease {
    void operator()(PdfDoc* doc) const { PdfDocRelease(doc); }
};
using DocHolder = std::unique_ptr<PdfDoc, DocRelease>;

// Holding Option (Alt) as the pages are read turns clipped hatches into hatch fills.
uint32_t WithHeldKeys(uint32_t options) {
    // The flag does not disturb a picture import: PDFImportPage masks it off before comparing, so
    // 0x801 still counts as exactly kPdfImportAsPicture.
    return (WinGetModifiers() & WinModOption) ? options | kPdfImportClipHatch : options;
}

int32_t PageCount(PdfDoc* doc) {
    // A plain cast of a larger count could turn negative and look like an empty document, so it is
    // capped.
    size_t count = PdfDocGetPageCount(doc);
    return count > size_t(INT32_MAX) ? INT32_MAX : int32_t(count);
}

} // namespace

OSStatusCode PDFImportFile(const std::string& path, GraphicRecord* g) {
    DocHolder doc(PdfDocCreateWithFile(path));
    if (!doc) return kStatusPdfNotOpened;
    int32_t count = PageCount(doc.get());
    if (count < 1) return kStatusPdfNotOpened;
    PdfPageRecord record{1, count, count, kPdfAsPictures};
    if (DialogRunPdfPage(record, kDialogPdfPage) == 0) return kStatusCancel;
    // Checked before the deselection below, so a page out of range leaves the user's selection as
    // it was.
    if (record.page < 1 || record.page > count) return kStatusCancel;
    // The placement moves every selected object: only what the import makes may be selected.
    GraphicDeselectAll(g);
    return PDFImportPage(g, doc.get(), record.page, WithHeldKeys(record.options)) != 0 ? kStatusOK : kStatusCancel;
}

OSStatusCode PDFInsertPageDialog(const std::string& path, GraphicRecord* g) {
    int32_t count = 0;
    {
        // The block closes the document before the dialog runs. PDFInsertPageFile opens the path
        // again and tests the page against the count it finds then.
        DocHolder doc(PdfDocCreateWithFile(path));
        if (!doc) return kStatusPdfNotOpened;
        count = PageCount(doc.get());
    }
    if (count < 1) return kStatusPdfNotOpened;
    PdfPageRecord record{1, count, count, kPdfAsPictures};
    if (DialogRunPdfPage(record, kDialogPdfPage) == 0) return kStatusCancel;
    if (record.page < 1 || record.page > count) return kStatusCancel;
    return PDFInsertPageFile(path, g, PdfPageRequest{record.page, WithHeldKeys(record.options)});
}

OSStatusCode PDFCreateProject(const std::string& path) {
    DocHolder doc(PdfDocCreateWithFile(path));
    if (!doc) return kStatusPdfNotOpened;
    int32_t count = PageCount(doc.get());
    if (count < 1) return kStatusPdfNotOpened;
    PdfPageRangeRecord record{1, count, count, 0};
    if (DialogRunPdfRange(record, kDialogPdfPageRange) == 0) return kStatusCancel;
    // Together the three tests keep both ends within 1 to count; first equal to last is allowed
    // and imports one page.
    if (record.first < 1 || record.last > count || record.last < record.first) return kStatusCancel;
    // The keys are read once, after the dialog, so one answer holds for the whole range.
    return PDFImportPages(doc.get(), record.first, record.last, WithHeldKeys(record.options));
}
