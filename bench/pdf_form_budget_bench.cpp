// Pages whose forms decode to hundreds of megabytes of content, drawn again and again: the page import with the
// ceiling of the content one page runs (ours) next to the same import with that ceiling lifted, where only the
// decoded ceiling of the page stops the form after its first use (baseline). One form of 72, 128 and 250 MiB
// drawn 64 times, and 16 such forms of 72 MiB drawn once each.
//   pdf_form_budget_bench [runs]
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "core/edition.h"
#include "core/graphic_record.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "exchange/pdf_import.h"
#include "exchange/pdf_import_utils.h"
#include "platform/pdf.h"

namespace {

// A zlib stream of `zeros` zero bytes followed by `tail`, in one deflate block of the fixed codes: a literal zero,
// then copies of 258 bytes from one byte back, then the rest of the zeros and the tail as literals.
class FixedDeflate {
public:
    std::string Stream(uint64_t zeros, const std::string& tail) {
        out_ = "\x78\x01";
        Bits(1, 1); // the last block
        Bits(1, 2); // fixed codes
        uint32_t a = 1, b = 0;
        auto sum = [&](uint8_t byte, uint64_t times) {
            for (uint64_t k = 0; k < times; ++k) {
                a = (a + byte) % 65521;
                b = (b + a) % 65521;
            }
        };
        uint64_t left = zeros;
        if (left > 0) {
            Literal(0);
            --left;
        }
        while (left >= 258) {
            Code(0xC5, 8); // length 258
            Code(0, 5);    // distance 1
            left -= 258;
        }
        for (; left > 0; --left)
            Literal(0);
        sum(0, zeros);
        for (char c : tail) {
            Literal(uint8_t(c));
            sum(uint8_t(c), 1);
        }
        Code(0, 7); // end of block
        if (count_ > 0) out_.push_back(char(pending_));
        uint32_t adler = b << 16 | a;
        for (int shift = 24; shift >= 0; shift -= 8)
            out_.push_back(char(uint8_t(adler >> shift)));
        return out_;
    }

private:
    // Extra bits and block headers go least significant bit first.
    void Bits(uint32_t value, int n) {
        for (int k = 0; k < n; ++k)
            Push((value >> k) & 1);
    }
    // Huffman codes go most significant bit first.
    void Code(uint32_t code, int n) {
        for (int k = n - 1; k >= 0; --k)
            Push((code >> k) & 1);
    }
    void Literal(uint8_t c) {
        if (c < 144)
            Code(0x30 + c, 8);
        else
            Code(0x190 + (c - 144), 9);
    }
    void Push(uint32_t bit) {
        pending_ |= bit << count_;
        if (++count_ == 8) {
            out_.push_back(char(pending_));
            pending_ = 0;
            count_ = 0;
        }
    }
    std::string out_;
    uint32_t pending_ = 0;
    int count_ = 0;
};

std::string FlateOfZeros(uint64_t zeros, const std::string& tail) {
    return FixedDeflate().Stream(zeros, tail);
}

std::string Stream(const std::string& bytes, const std::string& entries) {
    return "<< /Length " + std::to_string(bytes.size()) + " " + entries + " >>\nstream\n" + bytes + "\nendstream";
}

// A one-page document whose content draws `forms` forms of `zeros` zero bytes and a line, each `draws` times.
std::string HostileDocument(uint64_t zeros, int forms, int draws) {
    std::string form = Stream(FlateOfZeros(zeros, "\n0 0 m 100 100 l S\n"),
                              "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Filter /FlateDecode");
    std::string names, content;
    for (int f = 0; f < forms; ++f)
        names += "/F" + std::to_string(f) + " " + std::to_string(4 + f) + " 0 R ";
    for (int d = 0; d < draws; ++d)
        for (int f = 0; f < forms; ++f)
            content += "/F" + std::to_string(f) + " Do\n";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(4 + forms) +
            " 0 R /Resources << /XObject << " + names + ">> >> >>"};
    for (int f = 0; f < forms; ++f)
        objects.push_back(form);
    objects.push_back(Stream(content, ""));
    std::string out = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    for (size_t k = 0; k < objects.size(); ++k) {
        offsets.push_back(out.size());
        out += std::to_string(k + 1) + " 0 obj\n" + objects[k] + "\nendobj\n";
    }
    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t o : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// The page imported once into a new page; the objects it made.
int32_t ImportOnce(const std::string& bytes) {
    PdfDoc* doc = PdfDocCreateWithData(bytes.data(), bytes.size());
    if (!doc) return -1;
    GraphicRecord* g = GraphicCreatePage(1, uint16_t(0xFFFF));
    int32_t objects = -1;
    if (g) {
        PDFImportPage(g, doc, 1, 0);
        objects = ObjIndexCount(g);
        GraphicDispose(g);
    }
    PdfDocRelease(doc);
    return objects;
}

} // namespace

int main(int argc, char** argv) {
    EditionSet(Edition::Zarvo);
    PenReset();
    int runs = BenchRuns(argc, argv, 3);
    struct Size {
        const char* name;
        uint64_t zeros;
        int forms, draws;
    } sizes[] = {{"72 MiB form x 64", uint64_t(72) << 20, 1, 64},
                 {"128 MiB form x 64", uint64_t(128) << 20, 1, 64},
                 {"250 MiB form x 64", uint64_t(250) << 20, 1, 64},
                 {"16 forms of 72 MiB", uint64_t(72) << 20, 16, 1}};
    const uint64_t ceiling = PDFRunCeiling();
    for (const Size& s : sizes) {
        std::string bytes = HostileDocument(s.zeros, s.forms, s.draws);
        int32_t ours = 0, lifted = 0;
        BenchCompare(
            s.name, runs, [&] { ours = ImportOnce(bytes); },
            [&] {
                PDFSetRunCeiling(UINT64_MAX);
                lifted = ImportOnce(bytes);
                PDFSetRunCeiling(ceiling);
            },
            "decoded ceiling only");
        std::printf("%-28s file %zu KB, objects %d (ours) and %d (decoded ceiling only)\n", "", bytes.size() / 1024,
                    ours, lifted);
    }
    return 0;
}
