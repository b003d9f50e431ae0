// orvanta-probe dxf-out FILE OUTDIR [FIRST LAST] [--full]: writes every page in use of the package (or of the range)
// as OUTDIR/<page number>.dxf, and prints per page the number of its objects of each kind, for checks that compare
// the file's entities with the page.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/graphic_extension.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/page_table.h"
#include "core/status.h"
#include "core/window_layer.h"
#include "dxf/dxf_export.h"
#include "fileformats/page_loading.h"

using ProbeOpen = OSStatusCode (*)(const std::string& file);
int ProbeDxfOut(const std::vector<std::string>& args, ProbeOpen open);

namespace {

bool PageNumberArg(const std::string& text, int32_t& out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 1 || v >= kPageMapSlots) return false;
    out = int32_t(v);
    return true;
}

// Objects by kind name; "insert" counts the placements that have a drawing to place (symbols, rails, drawing
// pictures), each of which must become one INSERT of a SYM block.
std::map<std::string, int> CountObjects(GraphicRecord* g) {
    std::map<std::string, int> counts;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted) || !(ObjStatusKind(e->status) & 0x80)) continue;
        uint8_t* block = ObjGetBlock(g, e->offset);
        for (uint8_t* item = ObjBlockItemFirst(block); item; item = ObjBlockItemNext(block, item)) {
            uint16_t code = ItemCode(item);
            if (code == kItemEnd) break;
            if (!ItemIsMain(code)) continue;
            const ItemKindInfo* kind = ItemKindOf(code);
            ++counts[kind ? std::string(kind->name) : "other"];
            uint8_t k = uint8_t(code);
            bool placed = k == kKindSymb || k == kKindWork || (k == kKindPict && ItemU32(item, 20) == kExtStream);
            ExtensionHead* head = placed ? GraphicExtRecord(g->extensions, int32_t(ItemU32(item, 28))) : nullptr;
            if (head && head->type == kExtStream) ++counts["insert"];
        }
    }
    return counts;
}

} // namespace

int ProbeDxfOut(const std::vector<std::string>& args, ProbeOpen open) {
    std::vector<std::string> a = args;
    uint32_t options = kDXFOptionsPage;
    if (!a.empty() && a.back() == "--full") {
        options = kDXFOptionsFull;
        a.pop_back();
    }
    int32_t first = 1, last = kPageMapSlots - 1;
    if ((a.size() != 2 && a.size() != 4) ||
        (a.size() == 4 && (!PageNumberArg(a[2], first) || !PageNumberArg(a[3], last)))) {
        std::fputs("usage: orvanta-probe dxf-out FILE OUTDIR [FIRST LAST] [--full]\n", stderr);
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
    PgeMapRebuild();
    int pages = 0;
    for (int32_t n = first; n <= last; ++n) {
        uint32_t index = PgeMapGet(uint32_t(n));
        if (index == 0) continue;
        if (OSStatusCode status = DocLoadPage(index)) {
            std::fprintf(stderr, "%s: page %d cannot be loaded (status %d)\n", a[0].c_str(), n, status);
            return 1;
        }
        GraphicRecord* g = PgeGetView(index);
        if (!g) continue;
        if (OSStatusCode status = DXFExportPageNumbered(a[1], g, options)) {
            std::fprintf(stderr, "%s: page %d not written (status %d)\n", a[1].c_str(), n, status);
            return 1;
        }
        std::printf("page %d", n);
        for (const auto& [kind, count] : CountObjects(g))
            std::printf(" %s=%d", kind.c_str(), count);
        std::printf("\n");
        PgeDisposeViewIfIdle(index);
        ++pages;
    }
    std::printf("pages %d\n", pages);
    return 0;
}
