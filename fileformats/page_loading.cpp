// Pages of the open project loaded on demand.
#include "fileformats/page_loading.h"

#include "core/object_items.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/xref_links.h"
#include "fileformats/page_file.h"
#include "render/bounds.h"
#include "render/list_table.h"

namespace {

// The page file with the file number n read from the open package into the drawing.
OSStatusCode PageReadFile(GraphicRecord* g, int32_t n) {
    return DocReadProjectPage(g, n);
}

constexpr int32_t kLogoAlignCentred = 85;
constexpr int32_t kLogoExtension = 1;        // the project's logo drawing is its first extension record
constexpr uint16_t kSingleLineSpacing = 256; // line spacing in 1/256 of the text size

// The items of an object's block; their fields are written through the size-checked setters, never past an item,
// so the block neither moves nor changes its size and is looked up once for all of its items.
template <class F> void ForEachItem(GraphicRecord* g, ObjectEntry* entry, F f) {
    if (!g || !entry) return;
    uint8_t* block = ObjGetBlock(g, entry->offset);
    for (uint8_t* item = ObjBlockItemFirst(block); item; item = ObjBlockItemNext(block, item))
        f(item);
}

// Raises a line spacing word below single spacing to single spacing.
void AtLeastSingleSpacing(uint8_t* item, size_t at) {
    if (ItemHas(item, at, sizeof(uint16_t)) && ItemU16(item, at) < kSingleLineSpacing)
        ItemSetU16(item, at, kSingleLineSpacing);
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
        OSStatusCode status = PageReadFile(g, r.file);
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
    ForEachItem(g, entry, [](uint8_t* item) {
        if (ItemCode(item) != kKindLogo || ItemSize(item) < sizeof(LogoItem)) return;
        ItemSetU32(item, offsetof(LogoItem, sign), pro.logo);
        ItemSetU32(item, offsetof(LogoItem, align), uint32_t(kLogoAlignCentred));
        ItemSetU32(item, offsetof(LogoItem, index), uint32_t(kLogoExtension));
    });
}

void ObjNormalizeTextItems(GraphicRecord* g, ObjectEntry* entry) {
    ForEachItem(g, entry, [](uint8_t* item) {
        if (ItemCode(item) == kItemTextView)
            AtLeastSingleSpacing(item, offsetof(PairItem, second));
        else if (ItemCode(item) == kItemTextStyle)
            AtLeastSingleSpacing(item, offsetof(TextStyleItem, lineSpacing));
    });
}
