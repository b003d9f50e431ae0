/*
 * Builds small PDF files as strings, runs a page of one through the PDF import and reads the
 * drawing back as plain structs that tests can compare. MakeTestPdf lays out the objects and the
 * cross-reference table, OpenTestPdf turns the bytes into a document, RunTestContent feeds page 1
 * to the import, and ObjectsOf collects what arrived in the drawing. Object numbers are fixed by
 * role: 1 is the catalog, 2 the page tree, pages start at 3, 99 is the info dictionary and extra
 * objects start at 100.
 */
#include "pdf_testutil.h"

#include <cstddef>
#include <cstdio>
#include <memory>

#include "core/object_items.h"
#include "core/object_store.h"
#include "exchange/pdf_interpreter.h"
#include "platform/pdf.h"

std::string TestStream(const std::string& bytes, const std::string& entries) {
    // /Length counts only the bytes themselves, not the newline before endstream. The bytes are
    // written as given, so a /Filter among the entries does not encode them.
    return "<< /Length " + std::to_string(bytes.size()) + " " + entries + " >>\nstream\n" + bytes + "\nendstream";
}

std::string MakeTestPdf(const std::vector<TestPdfPage>& pages, const std::vector<std::string>& extra,
                        const std::string& info, const std::string& catalog) {
    std::vector<std::pair<int, std::string>> objects;
    std::string kids;
    // A page takes two numbers, its own and its content stream's: the first page gets 3 and 4, the
    // second 5 and 6. Page 48 gets 97 and 98, the last pair clear of 99 and 100.
    int n = 3;
    for (const TestPdfPage& p : pages) {
        int page = n++, content = n++;
        kids += std::to_string(page) + " 0 R ";
        std::string dict = "<< /Type /Page /Parent 2 0 R /MediaBox [" + p.mediaBox + "] /Contents " +
                           std::to_string(content) + " 0 R /Resources << " + p.resources + " >>";
        if (p.rotate) dict += " /Rotate " + std::to_string(p.rotate);
        objects.push_back({page, dict + " >>"});
        objects.push_back(
            {content, "<< /Length " + std::to_string(p.content.size()) + " >>\nstream\n" + p.content + "\nendstream"});
    }
    objects.insert(objects.begin(),
                   {2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>"});
    objects.insert(objects.begin(), {1, "<< /Type /Catalog /Pages 2 0 R " + catalog + " >>"});
    for (size_t k = 0; k < extra.size(); ++k)
        objects.push_back({100 + int(k), extra[k]});
    if (!info.empty()) objects.push_back({99, info});
    int highest = 0;
    for (auto& o : objects)
        highest = std::max(highest, o.first);
    // An offset of 0 marks a number without an object. That is unambiguous because the header line
    // comes first, so no object starts at byte 0.
    std::vector<size_t> offsets(size_t(highest) + 1, 0);
    std::string out = "%PDF-1.7\n";
    for (auto& o : objects) {
        offsets[size_t(o.first)] = out.size();
        out += std::to_string(o.first) + " 0 obj\n" + o.second + "\nendobj\n";
    }
    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(highest + 1) + "\n0000000000 65535 f \n";
    // An entry has to be exactly 20 bytes: ten digits, a space, five digits, a space, the letter,
    // a space and a newline. Numbers skipped between the pages and 99 or 100 become free entries.
    for (int k = 1; k <= highest; ++k) {
        char line[32];
        if (offsets[size_t(k)])
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[size_t(k)]);
        else
            std::snprintf(line, sizeof line, "0000000000 65535 f \n");
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(highest + 1) + " /Root 1 0 R" + (info.empty() ? "" : " /Info 99 0 R") +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// The caller has to give the document back with PdfDocRelease.
PdfDoc* OpenTestPdf(const std::string& bytes) {
    return PdfDocCreateWithData(bytes.data(), bytes.size());
}

std::vector<MadeObject> ObjectsOf(GraphicRecord* g) {
    std::vector<MadeObject> out;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* entry = ObjIndexEntry(g, i);
        if (!entry) continue;
        MadeObject m;
        m.kind = ObjStatusKind(entry->status);
        uint32_t block = entry->offset;
        for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item)) {
            uint16_t code = ItemCode(item);
            if (!ItemFits(item)) continue;
            if (code == kItemRotate) m.rotation = ItemF32(item, offsetof(ValueItem, value));
            if (code == kItemLineStyle) {
                m.lineKind = ItemU16(item, offsetof(LineStyleItem, dash));
                m.lineWidth = ItemF32(item, offsetof(LineStyleItem, width));
                m.lineColor = ItemU32(item, offsetof(LineStyleItem, color));
            }
            if (code == kItemFillStyle) {
                m.fillKind = ItemU16(item, offsetof(FillStyleItem, kind));
                m.fillColor = ItemU32(item, offsetof(FillStyleItem, color));
            }
            if (!ItemIsMain(code)) continue;
            // Items with a rectangle fill rect, the others fill points, and the member not filled
            // keeps its default.
            if (ItemKindOf(code) && ItemKindOf(code)->hasRect)
                m.rect = ItemRect(item);
            else
                m.points = ItemPoints(item);
        }
        out.push_back(m);
    }
    return out;
}

ContentRun RunTestContent(GraphicRecord* g, const TestPdfPage& page, const std::vector<std::string>& extra) {
    ContentRun run;
    PdfDoc* doc = OpenTestPdf(MakeTestPdf({page}, extra));
    if (!doc) return run;
    PDFImportState state;
    state.page = PdfDocGetPage(doc, 1);
    PdfRect media = PdfPageGetBoxRect(state.page, PdfBox::Media);
    state.mediaBox = {float(media.x), float(media.y), float(media.width), float(media.height)};
    state.unitScale = 1.4111111f;
    auto work = std::make_unique<PdfImportWork>();
    PDFBeginPage(g, state, *work);
    // The document is released only after the page has run, because state.page came from it. The
    // results below are read from the drawing and the work storage.
    PdfDocRelease(doc);
    run.objects = ObjectsOf(g);
    run.skipped = work->skipped;
    run.operators = work->operators;
    return run;
}
