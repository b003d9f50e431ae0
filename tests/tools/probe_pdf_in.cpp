// orvanta-probe pdf-in FILE OUT.vrd [PAGE]: one page of a PDF (page 1 when left out) imported into a new page of
// the PDF page's size and written as a page file; prints what the import made and what it skipped.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/object_store.h"
#include "exchange/pdf_import.h"
#include "fileformats/page_file.h"
#include "platform/pdf.h"
#include "render/selection.h"

// The document is opened first, then a page is created and filled by PDFImportPage, whose result
// of 0 means that nothing was imported. The document is released right after the import, and the
// page is disposed on each way out that follows its creation. Wrong arguments give 2, a failed
// step gives 1.
int CommandPdfIn(const std::vector<std::string>& a) {
    if (a.size() != 2 && a.size() != 3) {
        std::fputs("usage: orvanta-probe pdf-in FILE OUT.vrd [PAGE]\n", stderr);
        return 2;
    }
    long page = 1;
    if (a.size() == 3) {
        char* end = nullptr;
        page = std::strtol(a[2].c_str(), &end, 10);
        // The text must be a number to its last character: "12x" stops at the x and is refused.
        // Empty text is tested by itself, because strtol also ends at the terminator there. The
        // upper bound keeps the later cast to int32_t in range.
        if (a[2].empty() || *end != '\0' || page < 1 || page > 100000) {
            std::fputs("usage: orvanta-probe pdf-in FILE OUT.vrd [PAGE]\n", stderr);
            return 2;
        }
    }
    PdfDoc* doc = PdfDocCreateWithFile(a[0]);
    if (!doc) {
        std::fprintf(stderr, "%s: not a PDF document that can be opened (status %d)\n", a[0].c_str(),
                     int(kStatusPdfNotOpened));
        return 1;
    }
    // Read now because the error message below needs the count after the document has been
    // released.
    size_t pages = PdfDocGetPageCount(doc);
    GraphicRecord* g = GraphicCreatePage(1, uint16_t(0xFFFF));
    PdfPageReport report;
    int32_t done = g ? PDFImportPage(g, doc, int32_t(page), 0, &report) : 0;
    PdfDocRelease(doc);
    if (done == 0) {
        if (g) GraphicDispose(g);
        std::fprintf(stderr, "%s: the document has no page %ld of %zu (status %d)\n", a[0].c_str(), page, pages,
                     int(kStatusCancel));
        return 1;
    }
    // Comes before the write, so that the page is not saved with its objects still selected.
    GraphicDeselectAll(g);
    OSStatusCode status = DocWriteFile(a[1], g);
    // Taken before GraphicDispose, since the page is gone when the count is printed.
    int32_t objects = ObjIndexCount(g);
    GraphicDispose(g);
    if (status != kStatusOK) {
        std::fprintf(stderr, "%s: cannot be written (status %d)\n", a[1].c_str(), int(status));
        return 1;
    }
    std::printf("pages %zu\n", pages);
    std::printf("objects %d\n", objects);
    std::printf("operators %lld\n", static_cast<long long>(report.operators));
    std::printf("skipped-text %d\n", report.skipped.textRuns);
    std::printf("skipped-fonts %d\n", report.skipped.fonts);
    std::printf("skipped-xobjects %d\n", report.skipped.xobjects);
    std::printf("skipped-shadings %d\n", report.skipped.shadings);
    std::printf("skipped-patterns %d\n", report.skipped.patterns);
    std::printf("skipped-inline-images %d\n", report.skipped.inlineImages);
    std::printf("skipped-marked-content %d\n", report.skipped.markedContent);
    std::printf("skipped-nesting %d\n", report.skipped.nesting);
    std::printf("damaged-fonts %d\n", report.skipped.damagedFonts);
    std::printf("damaged-images %d\n", report.skipped.damagedImages);
    return 0;
}
