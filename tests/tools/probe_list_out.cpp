// orvanta-probe list-out FILE KIND FORMAT OUT: a list's text export without a window. The terminal plan (7) and the
// connection list (8) are first made from the drawn wiring, as "Create Plan of Terminals" and "Calculate
// Connections" make them; then the list's record and header bar are built as opening its window builds them, every
// column but the first is exported, the rows go to OUT in the export format code (0 to 7). Prints the rows written
// and the characters the encoding could not hold.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/status.h"
#include "core/window_kinds.h"
#include "lists/list_export.h"
#include "lists/list_output.h"
#include "lists/list_window.h"
#include "lists/wiring_tables.h"
#include "ui/item_bar.h"

using ProbeOpen = OSStatusCode (*)(const std::string& file);

namespace {

bool ParseSmall(const std::string& text, int lowest, int highest, int& out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < lowest || v > highest) return false;
    out = int(v);
    return true;
}

} // namespace

int ProbeListOut(const std::vector<std::string>& a, ProbeOpen open) {
    int kind = 0, format = 0;
    if (a.size() != 4 || !ParseSmall(a[1], kWindowPageIndex, kWindowCabinet, kind) || !ParseSmall(a[2], 0, 7, format)) {
        std::fputs("usage: orvanta-probe list-out FILE KIND(4-9) FORMAT(0-7) OUT\n", stderr);
        return 2;
    }
    if (OSStatusCode status = open(a[0])) {
        std::fprintf(stderr, "%s: cannot be opened (status %d)\n", a[0].c_str(), status);
        return 1;
    }
    if (kind == kWindowTerminalPlan) KleCreatePlanFromWiring(false);
    if (kind == kWindowConnectionList) ConCalculateFromWiring(false);
    const ListKindHooks* hooks = ListHooksOf(uint32_t(kind));
    ListWindowRecord* r = hooks ? ListWindowRecordCreate(uint32_t(kind)) : nullptr;
    if (!r) {
        std::fprintf(stderr, "kind %d: no list\n", kind);
        return 1;
    }
    r->flags = kListExportTitles;
    if (hooks->init) hooks->init(r);
    if (hooks->bind) hooks->bind(r);
    if (!r->header) {
        ListWindowRecordDispose(r);
        std::fprintf(stderr, "kind %d: no columns\n", kind);
        return 1;
    }
    for (int32_t i = 2; i <= ItemBarCount(r->header); ++i)
        ItemBarGetItem(r->header, i)->id |= 0x2000;
    r->exportOptions = uint32_t(format);
    int32_t replaced = 0;
    std::error_code error;
    std::string out = std::filesystem::absolute(a[3], error).string();
    int32_t status = ListExportToURL(r, out, &replaced);
    int32_t rows = 0;
    for (int32_t row = 1; row <= r->rowCount; ++row)
        rows += ListOutputRecord(r, row) >= 1;
    ListWindowRecordDispose(r);
    if (status != 0) {
        std::fprintf(stderr, "%s: cannot be written (status %d)\n", a[3].c_str(), status);
        return 1;
    }
    std::printf("rows %d\nreplaced %d\n", rows, replaced);
    return 0;
}
