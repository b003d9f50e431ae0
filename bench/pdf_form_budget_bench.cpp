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
#include "platform/dialog.h"
#include "platform/pdf.h"
#include "support/fixed_deflate.h"

namespace {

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
    // Each import tells the user of the parts it left out; the bench answers every notice itself (it counts them), so
    // that a run under a display does not wait for a click that never comes.
    static int told = 0;
    auto answerNotices = [] {
        while (AlertScriptedLeft() < 4)
            AlertScriptWith([](const AlertSpec&) {
                ++told;
                return 1;
            });
    };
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
        told = 0;
        BenchCompare(
            s.name, runs,
            [&] {
                answerNotices();
                ours = ImportOnce(bytes);
            },
            [&] {
                answerNotices();
                PDFSetRunCeiling(UINT64_MAX);
                lifted = ImportOnce(bytes);
                PDFSetRunCeiling(ceiling);
            },
            "decoded ceiling only");
        std::printf("%-28s file %zu KB, objects %d (ours) and %d (decoded ceiling only), %d notices answered\n", "",
                    bytes.size() / 1024, ours, lifted, told);
    }
    return 0;
}
