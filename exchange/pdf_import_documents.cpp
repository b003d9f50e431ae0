// PDF pages as page records of their own, and the names of their documents.
#include "exchange/pdf_import_documents.h"

#include <algorithm>
#include <cctype>

#include "core/graphic_record.h"
#include "core/number_text.h"
#include "core/short_string.h"
#include "exchange/pdf_import.h"

namespace {
// As a signed 16-bit value this is -1; PDFSetupPage gives a drawing its sheet only while its
// pageFormat is below 0.
constexpr uint16_t kNoPageFormat = 0xFFFF;

bool EndsWithPdf(std::string_view name) {
    constexpr std::string_view kExtension = ".pdf";
    // With <= a file named just ".pdf" keeps its name instead of ending up with an empty one.
    if (name.size() <= kExtension.size()) return false;
    std::string_view tail = name.substr(name.size() - kExtension.size());
    return std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) {
        // tolower is undefined for negative values, which bytes above 127 become where char is
        // signed.
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}
} // namespace

std::string PDFImportPageName(std::string_view fileName, int32_t pageNumber, int32_t pageCount) {
    std::string name(EndsWithPdf(fileName) ? fileName.substr(0, fileName.size() - 4) : fileName);
    if (pageCount >= 2) {
        ShortString suffix = ShortStringFrom("_000");
        FillNumberTemplate(suffix, pageNumber);
        name += ShortStringView(suffix);
    }
    return name;
}

GraphicRecord* PDFImportNewPage(PdfDoc* doc, int32_t page, uint16_t number, uint32_t option) {
    GraphicRecord* g = GraphicCreatePage(number, kNoPageFormat);
    if (!g) return nullptr;
    // PDFImportPage returns the page number, so 0 means failure. The record is then still owned
    // here; on success it passes to the caller.
    if (PDFImportPage(g, doc, page, option) == 0) {
        GraphicDispose(g);
        return nullptr;
    }
    return g;
}
