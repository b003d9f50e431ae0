// orvanta-probe dxf-in FILE OUT.vrd: a DXF file imported into a new page, written as a page file. Prints the
// import's status and, per entity kind, how many were read on the page, in blocks, and read past.
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_services.h"
#include "core/graphic_record.h"
#include "core/graphic_stores.h"
#include "core/object_store.h"
#include "core/preferences_record.h"
#include "dxf/dxf_import.h"
#include "fileformats/page_file.h"
#include "platform/dialog.h"
#include "shell/preferences.h"

// Both paths are made absolute, the input is opened as a descriptor, and a fresh page receives the
// import. The page is written only after the import reports kStatusOK, and the counts are printed
// only after the write succeeds. The result is 2 for a wrong number of arguments and 1 when
// opening, page creation, import or writing fails.
int ProbeCommandDxfIn(const std::vector<std::string>& a) {
    if (a.size() != 2) {
        std::fputs("usage: orvanta-probe dxf-in FILE OUT.vrd\n", stderr);
        return 2;
    }
    // Has to come before prf.dxfOptions is read below, so that the import runs with the default
    // options.
    PrfSetDefaults(prf);
    std::error_code error;
    std::string in = std::filesystem::absolute(a[0], error).string();
    std::string out = std::filesystem::absolute(a[1], error).string();
    int32_t fd = URLOpenFile(in, O_RDONLY);
    if (fd < 0) {
        std::fprintf(stderr, "%s: cannot be opened (status %d)\n", a[0].c_str(), kStatusCannotOpen);
        return 1;
    }
    GraphicRecord* g = GraphicCreatePage(1, 0xFFFF);
    if (!g) {
        FileClose(fd);
        std::fprintf(stderr, "%s: no page could be made\n", a[0].c_str());
        return 1;
    }
    if (LayerCount(g) == 0) GraphicAddDefaultLayer(g);
    uint32_t options = prf.dxfOptions;
    std::vector<DXFEntityCount> counts;
    OSStatusCode status = DXFImportDescriptor(fd, g, options, in, 0, &counts);
    // Closed before the status is looked at, so one call serves both a good and a failed import.
    FileClose(fd);
    int exitCode = 0;
    if (status != kStatusOK) {
        // The wording is that of the last alert shown, so nothing that may raise another alert can
        // go between the import and this call.
        AlertSpec shown = AlertLastShown();
        std::fprintf(stderr, "%s: %s (status %d)\n", a[0].c_str(), shown.message.c_str(), status);
        exitCode = 1;
    } else if (OSStatusCode written = DocWriteFile(out, g)) {
        std::fprintf(stderr, "%s: cannot be written (status %d)\n", a[1].c_str(), written);
        exitCode = 1;
    } else {
        std::printf("status 0\nobjects %d\nlayers %d\n", ObjIndexCount(g), LayerCount(g));
        // The name is printed by its length, so it needs no terminating zero.
        for (const DXFEntityCount& c : counts)
            std::printf("entity %.*s %d %d %d\n", c.name.length, c.name.text, c.page, c.block, c.skipped);
    }
    GraphicDispose(g);
    return exitCode;
}
