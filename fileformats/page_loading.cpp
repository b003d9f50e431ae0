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
// so the block neither moves nor changes its size and is looked up once for all of its items. An item counts while
// its head and its whole size lie inside the block and the size is a positive multiple of four; the end item or the
// first damaged one ends the walk.
template <class F> void ForEachBlockItem(uint8_t* block, F f) {
    if (!block) return;
    const uint8_t* end = block + LoadU32(block);
    auto whole = [end](const uint8_t* item) {
        if (end - item < std::ptrdiff_t(sizeof(ObjectItemHead))) return false;
        size_t size = ItemSize(item);
        return size >= sizeof(ObjectItemHead) && (size & 3) == 0 && std::ptrdiff_t(size) <= end - item;
    };
    for (uint8_t* item = block + sizeof(ObjectBlockHead); whole(item) && ItemCode(item) != kItemEnd;
         item += ItemSize(item))
        f(item);
}

template <class F> void ForEachItem(GraphicRecord* g, ObjectEntry* entry, F f) {
    if (g && entry) ForEachBlockItem(ObjGetBlock(g, entry->offset), f);
}

// Raises a line spacing word below single spacing to single spacing.
void AtLeastSingleSpacing(uint8_t* item, size_t at) {
    if (ItemHas(item, at, sizeof(uint16_t)) && ItemU16(item, at) < kSingleLineSpacing)
        ItemSetU16(item, at, kSingleLineSpacing);
}

// A text style's or text view's line spacing raised to single spacing; other items are left alone.
void NormalizeTextItem(uint8_t* item) {
    if (ItemCode(item) == kItemTextView)
        AtLeastSingleSpacing(item, offsetof(PairItem, second));
    else if (ItemCode(item) == kItemTextStyle)
        AtLeastSingleSpacing(item, offsetof(TextStyleItem, lineSpacing));
}

// The blocks the constructors write for a plain line, rectangle or oval hold no text style or text view: their walk
// changes nothing. A text laid out as stored holds one text style, right after the block's head. Any other block of
// any kind is walked.
void NormalizeBlockTextItems(uint8_t* block, uint32_t kind) {
    if (!BlockIsPlain(block, kind))
        ForEachBlockItem(block, NormalizeTextItem);
    else if (kind == kKindText)
        AtLeastSingleSpacing(block + 8, offsetof(TextStyleItem, lineSpacing));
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
        // A page just read whose objects are all plain ones, which the refresh leaves as they are, is not walked
        // again.
        if (DocReadSettled(g)) return kStatusOK;
    }
    DocRefreshPageObjects(PgeGetView(page));
    return kStatusOK;
}

void DocRefreshPageObjects(GraphicRecord* g) {
    if (!g) return;
    // The index is walked by pointer. Refreshing a list table or a symbol's fields may move later blocks and the
    // index and add entries: after such a step the entries are taken again. An index whose records are not laid out
    // as entries one after the other is walked by number.
    // The stream's start and length are taken with the index, and each block looked for as ObjGetBlock looks: its
    // head and its whole size inside the stream, past the stream's header.
    ObjectEntry* first = nullptr;
    int32_t count = 0;
    uint8_t* base = nullptr;
    int64_t length = 0;
    auto take = [&] {
        count = ObjIndexCount(g);
        first = count > 0 ? ObjIndexEntry(g, 1) : nullptr;
        if (first && ObjIndexEntry(g, count) != first + (count - 1)) first = nullptr;
        base = DataBytes(g->stream);
        length = int64_t(DataLength(g->stream));
    };
    take();
    // Wire-trace marks are cleared on the way (the relink below clears what its own tracing marks); only a page
    // with interruption points needs the relink's walk.
    bool points = false;
    for (int32_t i = 1; i <= count; ++i) {
        ObjectEntry* e = first ? first + (i - 1) : ObjIndexEntry(g, i);
        if (!e) continue;
        e->status &= ~TraceMark;
        if (e->status & kStatusDeleted) continue;
        uint8_t kind = ObjStatusKind(e->status);
        if (kind == kKindLogo || kind == kKindList || kind == kKindBegSymbol) {
            if (kind == kKindLogo)
                DocSetLogoItems(g, e);
            else if (kind == kKindList)
                ObjListRefresh(g, e, false);
            else
                SymbolRefreshFields(g, e);
            take();
            e = first ? (i <= count ? first + (i - 1) : nullptr) : ObjIndexEntry(g, i);
            if (!e) continue;
            e->status &= ~TraceMark;
        }
        if (kind == kKindAns) points = true;
        uint32_t offset = e->offset;
        if (offset < kRecordArrayHeaderSize || int64_t(offset) + 8 > length) continue;
        uint32_t size = LoadU32(base + offset);
        if (size >= 8 && int64_t(offset) + size <= length)
            NormalizeBlockTextItems(base + offset, ObjStatusKind(e->status));
    }
    if (points) GraphicRelinkWires(g);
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
    ForEachItem(g, entry, NormalizeTextItem);
}
