// Small PDF files built as bytes for the tests.
#include "support/pdf_bytes.h"

#include <cstdint>
#include <cstdio>

#include "platform/pdf.h"

// Assembles PDF files in a string, noting byte offsets as it appends, and reads files back through
// the platform's PDF calls. The one-page builder wraps its content as a stream and passes four
// object bodies to the file builder. Objects are numbered by their place in the list, so
// references such as "2 0 R" hold only while that order stays.
std::string PdfTestMake(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object's own header is appended, since the table must point at its "1 0
        // obj" line; the first object starts at 15, after a 9-byte and a 6-byte line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = pdf.size();
    // One entry more than there are objects: entry 0 is the head of the free list.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        // A table entry must be exactly 20 bytes, here 10 + 1 + 5 + 1 + 1 and the closing space
        // and newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

std::string PdfTestStream(const std::string& dictEntries, const std::string& data) {
    return "<< " + dictEntries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string PdfTestOnePage(const std::string& mediaBox, const std::string& pageEntries, const std::string& content) {
    return PdfTestMake({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox + " " + pageEntries + " /Contents 4 0 R >>",
        PdfTestStream("", content),
    });
}

size_t PdfTestPageCount(const std::string& path) {
    PdfDoc* doc = PdfDocCreateWithFile(path);
    if (!doc) return 0;
    size_t n = PdfDocGetPageCount(doc);
    PdfDocRelease(doc);
    return n;
}

PdfDict* PdfTestPageDict(PdfDoc* doc, size_t pageNumber) {
    PdfDict* node = nullptr;
    if (pageNumber < 1 || !PdfDictGetDictionary(PdfDocGetCatalog(doc), "Pages", &node)) return nullptr;
    size_t skip = pageNumber - 1;
    // Down the tree: at each level the kid that holds the page, counting the pages of the kids before it.
    for (int depth = 0; depth < 64; ++depth) {
        PdfArray* kids = nullptr;
        if (!PdfDictGetArray(node, "Kids", &kids)) return nullptr;
        PdfDict* holder = nullptr;
        for (size_t i = 0; i < PdfArrayGetCount(kids) && !holder; ++i) {
            PdfDict* kid = nullptr;
            if (!PdfArrayGetDictionary(kids, i, &kid)) continue;
            std::string type;
            int64_t count = 1;
            bool tree = PdfDictGetName(kid, "Type", &type) && type == "Pages";
            // A subtree without a usable count is taken as empty, so its pages are passed over.
            if (tree && (!PdfDictGetInteger(kid, "Count", &count) || count < 0)) count = 0;
            // For page 3 with two subtrees of 2 pages, skip starts at 2, the first kid brings it
            // to 0 and the second becomes the holder.
            if (skip >= uint64_t(count)) {
                skip -= size_t(count);
            } else if (!tree) {
                return kid;
            } else {
                holder = kid;
            }
        }
        if (!holder) return nullptr;
        node = holder;
    }
    // Reached when 64 levels did not lead to a page, which also ends a tree whose kids lead back
    // to a parent.
    return nullptr;
}
