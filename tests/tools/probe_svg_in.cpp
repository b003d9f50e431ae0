// orvanta-probe svg-in FILE OUT.vrd: an SVG file imported into a new page (number and paper from the file), written
// as a page file. Prints the status, the objects made, the import's error word and the elements passed over.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_store.h"
#include "core/preferences_record.h"
#include "exchange/svg_import.h"
#include "fileformats/page_file.h"
#include "render/selection.h"
#include "shell/preferences.h"

int ProbeCommandSvgIn(const std::vector<std::string>& a) {
    if (a.size() != 2) {
        std::fputs("usage: orvanta-probe svg-in FILE OUT.vrd\n", stderr);
        return 2;
    }
    PrfSetDefaults(prf);
    std::error_code error;
    std::string in = std::filesystem::absolute(a[0], error).string();
    std::string out = std::filesystem::absolute(a[1], error).string();
    GraphicRecord* g = GraphicCreatePage(0, 0xFFFF);
    if (!g) {
        std::fprintf(stderr, "%s: no page could be made\n", a[0].c_str());
        return 1;
    }
    SVGImportReport report;
    OSStatusCode status = SVGImportURL(in, g, &report);
    int exitCode = 0;
    if (status != kStatusOK) {
        std::fprintf(stderr, "%s: cannot be read (status %d)\n", a[0].c_str(), status);
        exitCode = 1;
    } else {
        if (LayerCount(g) == 0) GraphicAddDefaultLayer(g);
        GraphicDeselectAll(g);
        if (OSStatusCode written = DocWriteFile(out, g)) {
            std::fprintf(stderr, "%s: cannot be written (status %d)\n", a[1].c_str(), written);
            exitCode = 1;
        } else {
            std::printf("status 0\nobjects %d\nerror %u\nskipped %d\nsheet %g %g\n", report.objects, report.error,
                        report.skipped, double(g->page.w), double(g->page.h));
        }
    }
    GraphicDispose(g);
    return exitCode;
}
