// Pages of the open project loaded on demand.
#include "fileformats/page_loading.h"

#include "core/page_table.h"
#include "core/project.h"
#include "fileformats/page_file.h"
#include "lists/xref_links.h"
#include "render/bounds.h"
#include "render/list_table.h"

namespace {

constexpr uint16_t kItemLogo = kKindLogo;
constexpr int32_t kLogoAlignCentred = 85;
constexpr int32_t kLogoExtension = 1;        // the project's logo drawing is its first extension record
constexpr uint16_t kSingleLineSpacing = 256; // line spacing in 1/256 of the text size

// The items of an object's block with their sizes, so that a field is written only inside its item.
template <class F> void ForEachItem(GraphicRecord* g, ObjectEntry* entry, F f) {
    if (!g || !entry) return;
    uint32_t block = entry->offset;
    for (uint8_t* item = ObjItemFirst(g, block); item; item = ObjItemNext(g, block, item))
        f(item, LoadU16(item), LoadU16(item + 2));
}

} // namespace

OSStatusCode DocLoadPage(uint32_t page) {
    PageRecord r;
    if (!PgeGet(page, r)) return kStatusSilent;
    if (!PgeGetView(page)) {
        if (r.number < 1) return kStatusSilent;
        GraphicRecord* g = GraphicCreatePage(uint16_t(r.number), uint16_t(r.format));
        if (!g) return kStatusSilent;
        g->owner = int32_t(page);
        OSStatusCode status = DocReadProjectPage(g, r.file);
        if (status != kStatusOK) {
            GraphicDispose(g);
            return status;
        }
        PgeSetView(page, g);
    }
    DocRefreshPageObjects(PgeGetView(page));
    return kStatusOK;
}

void DocRefreshPageObjects(GraphicRecord* g) {
    if (!g) return;
    // Refreshing a list table or a symbol's fields may move later blocks and the index: entries are fetched again
    // by number on every step.
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        switch (ObjStatusKind(e->status)) {
        case kKindLogo:
            DocSetLogoItems(g, e);
            break;
        case kKindList:
            ObjListRefresh(g, e, false);
            break;
        case kKindBegSymbol:
            SymbolRefreshFields(g, e);
            break;
        default:
            break;
        }
        ObjNormalizeTextItems(g, ObjIndexEntry(g, i));
    }
    GraphicRelinkWires(g);
}

void DocSetLogoItems(GraphicRecord* g, ObjectEntry* entry) {
    ForEachItem(g, entry, [](uint8_t* item, uint16_t code, uint16_t size) {
        if (code != kItemLogo || size < 32) return;
        StoreU32(item + 20, pro.logo);
        StoreI32(item + 24, kLogoAlignCentred);
        StoreI32(item + 28, kLogoExtension);
    });
}

void ObjNormalizeTextItems(GraphicRecord* g, ObjectEntry* entry) {
    ForEachItem(g, entry, [](uint8_t* item, uint16_t code, uint16_t size) {
        if (code == kItemTextView && size >= 8 && LoadU16(item + 6) < kSingleLineSpacing)
            StoreU16(item + 6, kSingleLineSpacing);
        else if (code == kItemTextStyle && size >= 16 && LoadU16(item + 14) < kSingleLineSpacing)
            StoreU16(item + 14, kSingleLineSpacing);
    });
}
