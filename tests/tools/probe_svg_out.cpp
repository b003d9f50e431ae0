// orvanta-probe svg-out FILE OUTDIR [FIRST LAST]: writes every page in use of the package (or of the range) as
// OUTDIR/<page number>.svg and prints one line per page with its number and the size of its file, for checks that
// run outside tools over the files.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/page_table.h"
#include "core/status.h"
#include "core/window_layer.h"
#include "exchange/svg_export.h"
#include "fileformats/page_loading.h"

using ProbeOpen = OSStatusCode (*)(const std::string& file);
// The package is opened through the function passed in, the page map is rebuilt, and the page
// numbers are walked upwards; each one in use is loaded, exported and reported. The first page
// that fails to load or to export ends the run with 1, and the files written before it stay in the
// folder.
int ProbeSvgOut(const std::vector<std::string>& args, ProbeOpen open);

namespace {

// Accepts a whole decimal number from 1 to kPageMapSlots - 1 and leaves out untouched otherwise.
// "7a" stops at the a and is refused.
bool PageArg(const std::string& text, int32_t& out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 1 || v >= kPageMapSlots) return false;
    out = int32_t(v);
    return true;
}

} // namespace

int ProbeSvgOut(const std::vector<std::string>& a, ProbeOpen open) {
    // These bounds take in every slot from 1 up and are replaced only when both range arguments
    // are given.
    int32_t first = 1, last = kPageMapSlots - 1;
    if ((a.size() != 2 && a.size() != 4) || (a.size() == 4 && (!PageArg(a[2], first) || !PageArg(a[3], last)))) {
        std::fputs("usage: orvanta-probe svg-out FILE OUTDIR [FIRST LAST]\n", stderr);
        return 2;
    }
    if (OSStatusCode status = open(a[0])) {
        std::fprintf(stderr, "%s: cannot be opened (status %d)\n", a[0].c_str(), status);
        return 1;
    }
    std::error_code error;
    std::filesystem::create_directories(a[1], error);
    if (error) {
        std::fprintf(stderr, "%s: folder cannot be made\n", a[1].c_str());
        return 1;
    }
    // Must follow open and precede the loop, which finds its pages through this map.
    PgeMapRebuild();
    int pages = 0;
    for (int32_t n = first; n <= last; ++n) {
        uint32_t index = PgeMapGet(uint32_t(n));
        // Index 0 means that no page has this number; it is skipped and not counted.
        if (index == 0) continue;
        if (OSStatusCode status = DocLoadPage(index)) {
            std::fprintf(stderr, "%s: page %d cannot be loaded (status %d)\n", a[0].c_str(), n, status);
            return 1;
        }
        GraphicRecord* g = PgeGetView(index);
        if (!g) continue;
        OSStatusCode status = SVGExportPageToFolder(a[1], g);
        // Given up before the status is tested, so a failed export does not keep the view. The
        // page must not be used after this.
        PgeDisposeViewIfIdle(index);
        if (status != kStatusOK) {
            std::fprintf(stderr, "%s: page %d not written (status %d)\n", a[1].c_str(), n, status);
            return 1;
        }
        // The export does not return its file name, so the one built here has to agree with the
        // name SVGExportPageToFolder chooses.
        std::filesystem::path file = std::filesystem::path(a[1]) / (std::to_string(n) + ".svg");
        std::printf("page %d bytes %llu\n", n,
                    static_cast<unsigned long long>(std::filesystem::file_size(file, error)));
        ++pages;
    }
    std::printf("pages %d\n", pages);
    return 0;
}
