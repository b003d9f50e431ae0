// Copy and paste of the selection through the general clipboard, and the object stream the program puts there.
#include "editing/clipboard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/data_buffer.h"
#include "core/geometry.h"
#include "core/graphic_extension.h"
#include "core/graphic_stores.h"
#include "core/object_constructors.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/pen_state.h"
#include "core/shape_geometry.h"
#include "editing/info_bar_hooks.h"
#include "editing/symbol_editor_fields.h"
#include "editing/transform.h"
#include "editing/wires.h"
#include "fileformats/clip_file.h"
#include "lists/list_clipboard.h"
#include "lists/reference_sync.h"
#include "platform/pasteboard.h"
#include "render/bounds.h"
#include "render/pdf_pages.h"
#include "render/selection.h"
#include "render/stream_objects.h"

namespace {

constexpr uint32_t kExtensionRefOffset = 28; // extension index in a picture's or symbol's main item
constexpr uint32_t kSymbolRefOffset = 24;    // symbol reference index in a placed symbol's main item
constexpr uint32_t kStatusExtension = kFlagExtension;

// Goes through memcpy because the blocks sit in plain byte buffers, where a four-byte value need
// not be aligned for a direct uint32_t read. The bytes keep the machine's own order, as Store32
// writes them.
uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

void Append32(std::vector<uint8_t>& s, uint32_t v) {
    uint8_t b[4];
    Store32(b, v);
    s.insert(s.end(), b, b + 4);
}

bool IsPage(const GraphicRecord* g) {
    return (g->kind & kGraphicPage) != 0;
}

// Goes by the first letter alone, so every tag that starts with 'x' counts as an extension record,
// whatever its other three letters are.
bool IsExtensionTag(uint32_t tag) {
    return (tag >> 24) == 'x';
}

// The last item of a block that refers to an extension, or none.
uint8_t* LastExtensionItem(uint8_t* block) {
    uint8_t* found = nullptr;
    // The walk runs to the end instead of stopping at the first match, so the last matching item
    // wins. The size test makes sure that the four bytes at offset 28 lie inside the item.
    for (uint8_t* item = ObjBlockItemFirst(block); item; item = ObjBlockItemNext(block, item))
        if (ItemRefersToExtension(ItemCode(item)) && ItemSize(item) >= kExtensionRefOffset + 4) found = item;
    return found;
}

// Writes one block or two: the object's own and, when it has one, its extension record straight
// behind it. The reader pairs them by that position alone. `count` goes up for each block written,
// so it counts blocks, not objects.
void AppendBlock(GraphicRecord* g, const ObjectEntry& e, std::vector<uint8_t>& stream, uint32_t& count) {
    uint8_t* block = ObjGetBlock(g, e.offset);
    if (!block) return;
    uint32_t size = ObjBlockSize(g, e.offset);
    stream.insert(stream.end(), block, block + size);
    ++count;
    if (!(e.status & kStatusExtension)) return;
    uint8_t* item = LastExtensionItem(block);
    // Extension indices start at 1, so 0 serves for "no reference" and the object's block then
    // goes alone.
    int32_t ext = item ? int32_t(Load32(item + kExtensionRefOffset)) : 0;
    ExtensionHead* record = ext >= 1 ? GraphicExtRecord(g->extensions, ext) : nullptr;
    if (!record || record->size < sizeof(ExtensionHead)) return;
    // The use count and the decoded object's handle mean nothing outside this record: both go as zero.
    ExtensionHead head = *record;
    head.uses = 0;
    head.decoded = 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record);
    // Kept as an offset, not a pointer, because the insert may move the vector's storage. The
    // cleaned head is then laid over the copy in the stream, and the document's own record keeps
    // its use count and handle.
    size_t at = stream.size();
    stream.insert(stream.end(), bytes, bytes + record->size);
    std::memcpy(stream.data() + at, &head, sizeof head);
    ++count;
}

// ---- Checking a stream that came from outside

// Whether an item's fields lie inside it: the fixed part its kind needs, and the text or string that follows.
bool ItemIsSound(const uint8_t* item, uint32_t size) {
    uint16_t code = ItemCode(item);
    if (size < ItemMinSize(code)) return false;
    // Items that are not main items need no more than their minimum size. Only main items can
    // carry a text or string of variable length behind the fixed part.
    if (!ItemIsMain(code)) return true;
    uint8_t kind = uint8_t(code & 0xFF);
    if (kind == kKindText || kind == kKindFeld || kind == kKindMemo) {
        int16_t length;
        std::memcpy(&length, item + offsetof(TextItemHead, length), 2);
        // The sign is tested first: a negative length cast to uint32_t would become huge, and the
        // sum could wrap round to a small number that passes.
        return length >= 0 && sizeof(TextItemHead) + uint32_t(length) <= size;
    }
    if (KindIsLabelField(kind)) {
        // The string's length byte follows the fixed part, and must itself lie inside the item.
        const size_t at = ItemMinSize(code);
        // With a fixed part of 40 bytes in an item of 44, the length byte sits at 40 and may be at
        // most 3, since 40 + 1 + 3 = 44. `at < size` has to come first, because it allows item[at]
        // to be read.
        return at < size && at + 1u + item[at] <= size;
    }
    return true;
}

// Expects `size` to be the block's checked length, at least sizeof(ObjectBlock) and within the
// data. An extension record holds no items, so only room for its head is asked for. Any other
// block must be a chain of items closed by an end item, because the later walks over it are given
// the block but no size.
bool BlockIsSound(const uint8_t* block, uint32_t size) {
    if (IsExtensionTag(Load32(block + 4))) return size >= sizeof(ExtensionHead);
    uint32_t at = sizeof(ObjectBlock);
    while (at + 4 <= size) {
        const uint8_t* item = block + at;
        uint32_t itemSize = ItemSize(item);
        // An item size of 0 would keep the loop on the same spot for good, and one larger than the
        // rest would lead outside the block. The subtraction cannot wrap, as the loop condition
        // keeps `at` below `size`.
        if (itemSize < 4 || (itemSize & 3) || itemSize > size - at) return false;
        if (ItemCode(item) == kItemEnd) return true;
        if (!ItemIsSound(item, itemSize)) return false;
        at += itemSize;
    }
    return false; // no end item inside the block
}

// The blocks of a sound stream, each {offset, size}.
bool ScrapBlocks(const uint8_t* s, size_t size, std::vector<std::pair<size_t, uint32_t>>* out) {
    // The header is checked before anything else is read: its own size at 0, the tag at 4, the
    // block count at 12 and the frame from 16 on.
    if (!s || size < kScrapHeaderSize) return false;
    if (Load32(s) != kScrapHeaderSize || Load32(s + 4) != kScrapTag) return false;
    uint32_t count = Load32(s + 12);
    // Every block takes at least its head: a count the data cannot hold is damage, not a reason to loop.
    if (count > (size - kScrapHeaderSize) / sizeof(ObjectBlock)) return false;
    size_t at = kScrapHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        // `at` only ever grows by a length that fitted into the rest, so `size - at` cannot wrap
        // below zero.
        if (size - at < sizeof(ObjectBlock)) return false;
        uint32_t length = Load32(s + at);
        // The minimum length also guarantees that each round moves forward. Lengths must be
        // multiples of 4, which keeps the following block on a four-byte step.
        if (length < sizeof(ObjectBlock) || (length & 3) || length > size - at) return false;
        if (!BlockIsSound(s + at, length)) return false;
        // `out` may be null when only the verdict is wanted. After a failure it can already hold
        // the blocks found so far, so its content counts only when the result is true.
        if (out) out->emplace_back(at, length);
        at += length;
    }
    return true;
}

FloatRect ScrapFrame(const uint8_t* s) {
    FloatRect f;
    std::memcpy(&f, s + 16, sizeof f);
    // Any bit pattern can stand in these 16 bytes, including NaN and infinity, which would spread
    // into the position of every pasted object. One bad value resets the whole frame to zero.
    if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.w) || !std::isfinite(f.h)) f = {};
    return f;
}

// ---- Reading blocks

// The kind of an object: the code of its last main item, flags included.
uint32_t LastMainCode(const uint8_t* block) {
    uint32_t code = 0;
    auto* b = const_cast<uint8_t*>(block);
    // The item walkers take a mutable pointer, hence the cast; nothing is written here. Without a
    // main item the result stays 0.
    for (uint8_t* item = ObjBlockItemFirst(b); item; item = ObjBlockItemNext(b, item))
        if (ItemIsMain(ItemCode(item))) code = ItemCode(item);
    return code;
}

bool BlockHasCode(const uint8_t* block, uint16_t code) {
    auto* b = const_cast<uint8_t*>(block);
    for (uint8_t* item = ObjBlockItemFirst(b); item; item = ObjBlockItemNext(b, item))
        if (ItemCode(item) == code) return true;
    return false;
}

// Makes room for the block with the given status and copies it in whole, then returns its offset,
// or 0 when that fails. References inside the block are still those of the document it came from,
// so the caller has to replace them afterwards.
uint32_t AddObject(GraphicRecord* g, const uint8_t* block, uint32_t size, uint32_t status) {
    uint32_t offset = ObjNew(g, int32_t(size), status);
    uint8_t* to = offset ? StreamPtr(g, offset, int32_t(size)) : nullptr;
    if (!to) return 0;
    std::memcpy(to, block, size);
    return offset;
}

int32_t AddExtension(GraphicRecord* g, const uint8_t* ext, uint32_t size) {
    if (!ext) return 0;
    // Only the type is taken from the incoming head; the payload behind it is passed on
    // separately. BlockIsSound has already made sure that `size` covers the head, so the
    // subtraction cannot wrap.
    ExtensionHead head;
    std::memcpy(&head, ext, sizeof head);
    return GraphicExtAdd(g, ext + sizeof head, int32_t(size - sizeof head), head.type);
}

// A placed symbol's or embedded drawing's stream turned into plain objects in the box of its main item.
void AddStreamObjects(GraphicRecord* g, const uint8_t* block, const uint8_t* ext, uint32_t extSize) {
    // A record that is no longer than its head has no stream to unpack, so nothing is added.
    if (!ext || extSize <= sizeof(ExtensionHead)) return;
    float rotation = 0;
    FloatRect box{};
    bool haveBox = false;
    auto* b = const_cast<uint8_t*>(block);
    for (uint8_t* item = ObjBlockItemFirst(b); item; item = ObjBlockItemNext(b, item)) {
        uint16_t code = ItemCode(item);
        if (code == kItemRotate && ItemSize(item) >= 8) std::memcpy(&rotation, item + 4, 4);
        // The box takes 16 bytes after the item's first 4, hence the minimum of 20. If several
        // main items qualify, the last one gives the box.
        if (ItemIsMain(code) && (code & 0x800) && ItemSize(item) >= 20) {
            std::memcpy(&box, item + 4, sizeof box);
            haveBox = true;
        }
    }
    if (!haveBox) return;
    // Position, size and angle are rounded to whole numbers first. With the default rounding mode,
    // rint takes halves to the even neighbour: 10.5 becomes 10 and 11.5 becomes 12.
    static_cast<void>(StreamToObjectsPlaced(g, ext + sizeof(ExtensionHead), extSize - sizeof(ExtensionHead),
                                            std::rint(box.x), std::rint(box.y), std::rint(box.w), std::rint(box.h),
                                            std::rint(rotation)));
}

// Sets the extension reference of every item that refers to one.
void LinkExtension(GraphicRecord* g, uint32_t offset, uint16_t mask, int32_t ext, bool clearSymbol) {
    for (uint8_t* item = ObjItemFirst(g, offset); item; item = ObjItemNext(g, offset, item)) {
        uint16_t code = ItemCode(item);
        // An item must have all bits of `mask` set, not just one of them, and must reach past the
        // reference at offset 28 before it is written to.
        if ((code & mask) != mask || ItemSize(item) < kExtensionRefOffset + 4) continue;
        if (clearSymbol) Store32(item + kSymbolRefOffset, 0);
        if (code & 0x800) Store32(item + kExtensionRefOffset, uint32_t(ext));
    }
}

struct KindOfTag {
    uint32_t tag;
    uint32_t kind;
};

// For these tags the tag alone settles the object's kind. Lines, curves and the like take theirs
// from the block's last main item instead, because one tag can cover several codes there.
constexpr KindOfTag kFixedKinds[] = {
    {FourCC("rect"), kKindRect}, {FourCC("rrct"), kKindRRct}, {FourCC("oval"), kKindOval}, {FourCC("pnt "), kKindPnt},
    {FourCC("form"), kKindForm}, {FourCC("text"), kKindText}, {FourCC("feld"), kKindFeld}, {FourCC("logo"), kKindLogo},
};

// One block of a sound stream; `ext` is the extension record that follows it, or none.
void ScrapReadBlock(GraphicRecord* g, const uint8_t* block, uint32_t size, const uint8_t* ext, uint32_t extSize) {
    uint32_t tag = Load32(block + 4);
    bool page = IsPage(g);
    const uint32_t selected = kStatusSelected;
    // The order of the tests matters: named tags first, then the fixed table, then the
    // first-letter rule. "symb", "sBeg" and "sEnd" also start with 's' and would otherwise be
    // taken for the objects handled at the end.
    switch (tag) {
    case FourCC("arc "):
    case FourCC("curv"):
    case FourCC("line"):
    case FourCC("path"):
    case FourCC("poly"):
        AddObject(g, block, size, LastMainCode(block) | selected);
        return;
    case FourCC("gBeg"):
        AddObject(g, block, size, kKindBegGroup | selected);
        return;
    case FourCC("gEnd"):
        // The end marker is added without the selected flag; the selection is carried by the
        // group's head.
        AddObject(g, block, size, kKindGroupEnd);
        return;
    case FourCC("sBeg"):
        // Outside a page the two symbol markers are dropped, while the blocks between them are
        // still read one by one by their own tags and so arrive as plain objects.
        if (page) AddObject(g, block, size, kKindBegSymbol | selected);
        return;
    case FourCC("sEnd"):
        if (page) AddObject(g, block, size, kKindSymbolEnd);
        return;
    case FourCC("list"):
        if (page) AddObject(g, block, size, kKindList | selected);
        return;
    case FourCC("pict"): {
        bool drawing = ext && Load32(ext + 4) == kExtStream;
        // Outside a page an embedded drawing is unpacked into separate objects. A picture with any
        // other kind of extension stays a picture in both cases.
        if (!page && drawing) {
            AddStreamObjects(g, block, ext, extSize);
            return;
        }
        // The extension goes in first because its new index decides whether the object gets the
        // extension flag. Without a usable extension the picture is still added, just without the
        // flag.
        int32_t index = AddExtension(g, ext, extSize);
        uint32_t offset = AddObject(g, block, size, kKindPict | selected | (index > 0 ? kStatusExtension : 0));
        // The copied block still holds the index from the document it was copied from, which could
        // point at some other extension here.
        if (offset && index > 0) LinkExtension(g, offset, 0x880, index, false);
        return;
    }
    case FourCC("symb"): {
        if (!page) {
            AddStreamObjects(g, block, ext, extSize);
            return;
        }
        int32_t index = AddExtension(g, ext, extSize);
        uint32_t offset = AddObject(g, block, size, uint32_t(kKindSymb) | (index > 0 ? kStatusExtension : 0u));
        if (!offset) return;
        for (uint8_t* item = ObjItemFirst(g, offset); item; item = ObjItemNext(g, offset, item)) {
            if ((ItemCode(item) & 0xFF) != kKindSymb || !ItemIsMain(ItemCode(item))) continue;
            if (ItemSize(item) < kExtensionRefOffset + 4) continue;
            // The symbol reference is an index into the source document's own list, so it is
            // cleared in the new object. ScrapPaste runs SymRefSyncAfterEdit once all blocks are
            // in.
            Store32(item + kSymbolRefOffset, 0);
            if ((ItemCode(item) & 0x800) && index > 0) Store32(item + kExtensionRefOffset, uint32_t(index));
        }
        return;
    }
    default:
        break;
    }
    for (const KindOfTag& k : kFixedKinds)
        if (k.tag == tag) {
            AddObject(g, block, size, k.kind | selected);
            return;
        }
    char first = char(tag >> 24);
    if (first == 's' || first == 'q') {
        // A connection point carries no main item: its point item makes it one.
        bool point = BlockHasCode(block, kItemAnsRefPt) || BlockHasCode(block, kItemAnsPnt);
        uint32_t kind = point ? uint32_t(kKindAns) : LastMainCode(block);
        // On a page these objects come in unselected; elsewhere they are selected like the rest,
        // so that placing the paste moves them too.
        AddObject(g, block, size, kind | (page ? 0 : selected));
    }
    // Extension records, work areas, memos and unknown tags are passed over.
}

// The clipboard's flavour rules, in the order they are tried for one flavour.
bool PasteFlavour(GraphicRecord* g, Pasteboard* board, int32_t item, const std::string& flavour, int32_t inPlace) {
    // False means "nothing pasted from this flavour" and lets ClipboardRead go on to the item's
    // next one. That covers unknown flavours as well as data that cannot be fetched or used.
    std::vector<uint8_t> data;
    if (flavour == kFlavourObjects) {
        if (!PasteboardCopyItemFlavourData(board, item, flavour, data)) return false;
        return ScrapPaste(g, data.data(), data.size(), inPlace);
    }
    // PDF needs its own branch because ImageTypeForFlavour has no entry for it and would answer 0.
    if (flavour == kFlavourPDF) {
        if (!PasteboardCopyItemFlavourData(board, item, flavour, data)) return false;
        return PasteImage(g, data.data(), data.size(), kExtPdf);
    }
    if (PasteboardFlavourConforms(flavour, "public.image")) {
        uint32_t type = ImageTypeForFlavour(flavour);
        // Conforming to "public.image" is not enough: TIFF does, for example, but has no type
        // here. It is turned down before its data is fetched.
        if (type == 0 || !PasteboardCopyItemFlavourData(board, item, flavour, data)) return false;
        return PasteImage(g, data.data(), data.size(), type);
    }
    if (PasteboardFlavourConforms(flavour, "public.plain-text")) {
        if (!PasteboardCopyItemFlavourData(board, item, flavour, data)) return false;
        // A page's texts are UTF-8: UTF-16 text from another program is converted first.
        if (flavour == kFlavourUTF16Text) {
            std::string utf8 = ListTextFromUTF16(data);
            data.assign(utf8.begin(), utf8.end());
        }
        return PasteText(g, data.data(), data.size());
    }
    return false;
}

// Runs a paste with the objects that are selected before it set aside, so that placing the new objects moves only
// them; afterwards everything pasted so far is selected together.
template <class Body> bool PasteAside(GraphicRecord* g, Body body) {
    // The selection is remembered by index, so `body` must add its objects behind the existing
    // ones and leave the earlier indices as they are. If a first item gave objects 5 and 6 and a
    // second gives 7, only 7 is selected while it is being placed, and 5, 6 and 7 are selected
    // afterwards.
    std::vector<int32_t> before;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (e && (e->status & kStatusSelected)) {
            before.push_back(i);
            e->status &= ~kStatusSelected;
        }
    }
    // The flags above were cleared directly in the entries, so the stored count has to be brought
    // in line by hand before `body` relies on it.
    g->selCount = 0;
    bool pasted = body();
    // Done after a failed paste too, so a flavour that yields nothing does not cost the earlier
    // objects their selection.
    for (int32_t i : before)
        if (ObjectEntry* e = ObjIndexEntry(g, i)) e->status |= kStatusSelected;
    GraphicRecountSelection(g);
    return pasted;
}

} // namespace

// ---- Copy

ScrapStream ScrapStreamCreate(const FloatRect& frame) {
    // Builds the 32-byte header that ScrapBlocks and ScrapFrame read back: size, tag, a zero, the
    // block count at 12, then the frame's four floats bit for bit. The count starts at 0 and is
    // filled in by ScrapAppendSelection.
    std::vector<uint8_t> s;
    s.reserve(4096);
    Append32(s, kScrapHeaderSize);
    Append32(s, kScrapTag);
    Append32(s, 0);
    Append32(s, 0);
    const float f[4] = {frame.x, frame.y, frame.w, frame.h};
    for (float v : f) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Append32(s, bits);
    }
    return s;
}

void ScrapAppendSelection(GraphicRecord* g, ScrapStream& stream) {
    if (!g || stream.size() < kScrapHeaderSize) return;
    // Counting goes on from the number already in the header, so a second call on the same stream
    // adds to it rather than replacing it.
    uint32_t count = Load32(stream.data() + 12);
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted) || !(e->status & kStatusSelected) || !ObjIsEditable(g, e)) continue;
        ObjectEntry head = *e;
        AppendBlock(g, head, stream, count);
        // A group goes whole: its members follow their head whatever their own state.
        int32_t depth = GroupNestingStep(ObjStatusKind(head.status), 0);
        // Advances the outer loop's own index, so members are not visited again as objects of
        // their own. With a head at 3, members at 4 and 5 and the end at 6, the outer loop goes on
        // at 7. An inner group raises the depth, so its end does not close the outer one, and `i <
        // n` stops the walk if an end is missing.
        while (depth > 0 && i < n) {
            ObjectEntry member = *ObjIndexEntry(g, ++i);
            AppendBlock(g, member, stream, count);
            depth = GroupNestingStep(ObjStatusKind(member.status), depth);
        }
    }
    // Written last, once the total is known; it includes extension records, because ScrapBlocks
    // steps over exactly this many blocks.
    Store32(stream.data() + 12, count);
}

void ScrapWritePDF(GraphicRecord* g, Pasteboard* board, const FloatRect&) {
    // The PDF is an extra for other programs: if none can be made, or it is empty, or it cannot be
    // put, the copy carries on without it. The buffer belongs to this function and is released
    // either way.
    if (DataBuffer* pdf = GraphicSelectionToPDFData(g)) {
        if (DataLength(pdf) > 0)
            static_cast<void>(PasteboardPutItemFlavour(board, 1, kFlavourPDF, DataBytes(pdf), DataLength(pdf)));
        ReleaseRef(pdf);
    }
}

OSStatusCode ScrapWriteStream(GraphicRecord* g, Pasteboard* board, const FloatRect& frame) {
    ScrapStream stream = ScrapStreamCreate(frame);
    // With nothing selected the stream is just its header with a count of 0, which still reads
    // back as a sound stream.
    ScrapAppendSelection(g, stream);
    return PasteboardPutItemFlavour(board, 1, kFlavourObjects, stream.data(), stream.size()) == kPasteboardOK
               ? kStatusOK
               : kStatusSilent;
}

OSStatusCode ClipboardWrite(GraphicRecord* g, Pasteboard* board) {
    if (!g || PasteboardClear(board) != kPasteboardOK) return kStatusSilent;
    FloatRect frame{};
    GraphicGetFrame(g, frame, 1);
    // ClipboardRead tries an item's flavours from the last to the first, which matches this order:
    // the PDF goes on first and the program's own stream after it.
    ScrapWritePDF(g, board, frame);
    // The copy counts as made when the program's own stream is on the clipboard: Cut relies on that.
    return ScrapWriteStream(g, board, frame);
}

OSStatusCode ClipboardCopy(GraphicRecord* g) {
    Pasteboard* board = PasteboardCreate(kPasteboardClipboard);
    if (!board) return kStatusSilent;
    OSStatusCode status = ClipboardWrite(g, board);
    PasteboardRelease(board);
    return status;
}

// ---- Paste

uint32_t ImageTypeForFlavour(std::string_view flavour) {
    // Unknown flavours give 0, which PasteFlavour takes as a refusal.
    if (flavour == kFlavourPNG) return kExtPng;
    if (flavour == kFlavourJPEG) return kExtJpeg;
    if (flavour == kFlavourJPEG2000) return kExtJpeg2000;
    return 0;
}

// Copies the text character by character and puts U+FFFD in place of each byte that starts no
// valid sequence. `max` limits the bytes of the result, not of the input: one bad byte grows to
// three.
std::vector<uint8_t> TextValidUTF8(const uint8_t* data, size_t size, size_t max) {
    static constexpr uint8_t kReplacement[] = {0xEF, 0xBF, 0xBD};
    std::vector<uint8_t> out;
    out.reserve(std::min(size, max));
    size_t i = 0;
    while (i < size) {
        uint8_t c = data[i];
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start a
        // character, such as a stray continuation byte.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = n > 0 && i + n <= size;
        for (size_t k = 1; ok && k < n; ++k)
            ok = (data[i + k] & 0xC0) == 0x80;
        if (ok && n > 1) {
            // Overlong forms, surrogates and values beyond U+10FFFF are no characters.
            uint32_t cp = c & (0x7F >> n);
            // The lead byte's mask is 0x1F, 0x0F or 0x07 for two, three or four bytes, and each
            // further byte adds six bits. For E2 82 AC that gives 2, then 2 * 64 + 2 = 130, then
            // 130 * 64 + 44 = 8364, which is U+20AC.
            for (size_t k = 1; k < n; ++k)
                cp = cp << 6 | (data[i + k] & 0x3F);
            // Indexed by sequence length: the smallest value that needs that many bytes. C0 80
            // decodes to 0, below 0x80, and is refused as overlong.
            static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= kMin[n] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        const uint8_t* from = ok ? data + i : kReplacement;
        size_t length = ok ? n : sizeof kReplacement;
        // A character that does not fit whole ends the text: it is never cut inside.
        if (out.size() + length > max) break;
        out.insert(out.end(), from, from + length);
        // After a bad sequence only one byte is skipped, so a valid character right behind it is
        // not lost. C0 80 therefore turns into two replacement characters.
        i += ok ? n : 1;
    }
    return out;
}

bool PasteText(GraphicRecord* g, const uint8_t* data, size_t size) {
    if (!g || !data || size == 0) return false;
    std::vector<uint8_t> text = TextValidUTF8(data, size, size_t(kPasteTextMax));
    if (text.empty()) return false;
    PenLoadFromWindow(g);
    // The success of the call below is judged by the object count. The new text is the last
    // object, so the count is also the index to lay out.
    int32_t before = ObjIndexCount(g);
    ObjNewTextAtCenter(g, text.data(), int32_t(text.size()));
    if (ObjIndexCount(g) == before) return false;
    ObjLayoutText(g, ObjIndexCount(g));
    GraphicRecalcSelection(g);
    return true;
}

bool PasteImage(GraphicRecord* g, const uint8_t* data, size_t size, uint32_t type) {
    // The upper limit keeps the cast to int32_t below from turning a large size negative.
    if (!g || !data || size == 0 || size > size_t(INT32_MAX)) return false;
    DataBuffer* buffer = DataCreate(size);
    if (!buffer) return false;
    DataAppendBytes(buffer, data, int32_t(size));
    bool placed = ObjNewPlacedImage(g, buffer, type) != 0;
    // Gives up this function's own reference whether or not the image was placed, so the early
    // return after it leaks nothing.
    ReleaseRef(buffer);
    if (!placed) return false;
    GraphicUpdateSelectedBounds(g);
    GraphicRecalcSelection(g);
    return true;
}

void GraphicVisibleCenterSnapped(GraphicRecord* g, FloatPoint& out) {
    GraphicVisibleCenter(g, out);
    PointSnapToGrid(FloatPoint{0, 0}, out, 40);
}

void ScrapPlaceCentred(GraphicRecord* g, const FloatRect& frame) {
    FloatPoint target;
    GraphicVisibleCenterSnapped(g, target);
    // Both points are snapped to 40, so the move is a multiple of 40 and objects keep their offset
    // from the grid. A frame at x 100 and 50 wide has its middle at 125, snapped to 120; with a
    // target of 400 everything moves by 280, and an object at 100 lands on 380, 20 past a grid
    // line as before.
    FloatPoint middle{GeoSnap(frame.x + frame.w * 0.5f, 40), GeoSnap(frame.y + frame.h * 0.5f, 40)};
    GraphicMoveSelection(g, target.x - middle.x, target.y - middle.y);
}

void ScrapPlaceInPage(GraphicRecord* g, const FloatRect& frame) {
    const FloatRect& r = g->draw;
    auto pull = [](float lo, float size, float flo, float fsize) {
        // The far edge is tested first, so a frame that sticks out on both sides is lined up by
        // its far edge.
        if (flo + fsize > lo + size) return (lo + size) - (flo + fsize);
        if (flo < lo) return lo - flo;
        return 0.0f;
    };
    float dx = pull(r.x, r.w, frame.x, frame.w), dy = pull(r.y, r.h, frame.y, frame.h);
    if (dx == 0 && dy == 0) {
        GraphicUpdateSelectedBounds(g);
        return;
    }
    // Whole steps of 40 keep the objects' offset from the grid, and std::round takes halves away
    // from zero. On a page from 0 to 800, a frame at 800 that is 100 wide needs -100; that is -2.5
    // steps, rounded to -3, so it moves by -120 and ends at 780.
    dx = std::round(dx / 40) * 40;
    dy = std::round(dy / 40) * 40;
    GraphicMoveSelection(g, dx, dy);
}

// Every object block of a sound stream, each with the extension record that follows it.
static void ScrapReadStream(GraphicRecord* g, const uint8_t* data,
                            const std::vector<std::pair<size_t, uint32_t>>& blocks) {
    g->nesting = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
        const uint8_t* block = data + blocks[b].first;
        // An extension record is used together with the block before it, through the look-ahead
        // below, so it is passed over when its own turn comes.
        if (IsExtensionTag(Load32(block + 4))) continue;
        const uint8_t* ext = nullptr;
        uint32_t extSize = 0;
        if (b + 1 < blocks.size() && IsExtensionTag(Load32(data + blocks[b + 1].first + 4))) {
            ext = data + blocks[b + 1].first;
            extSize = blocks[b + 1].second;
        }
        ScrapReadBlock(g, block, blocks[b].second, ext, extSize);
    }
}

bool ScrapPaste(GraphicRecord* g, const uint8_t* data, size_t size, int32_t inPlace) {
    std::vector<std::pair<size_t, uint32_t>> blocks;
    // The whole stream is checked before the record is touched, so damaged data leaves both the
    // objects and the selection as they were.
    if (!g || !ScrapBlocks(data, size, &blocks)) return false;
    // Stays set through reading, placing and syncing and is cleared at the end; a new early return
    // in between would leave the record marked as duplicating.
    g->kind |= kGraphicDuplicating;
    GraphicDeselectAll(g);
    ScrapReadStream(g, data, blocks);
    GraphicUpdateSelectedBounds(g);
    FloatRect frame = ScrapFrame(data);
    if (inPlace)
        ScrapPlaceInPage(g, frame);
    else
        ScrapPlaceCentred(g, frame);
    // Comes after placing, because only then are the symbols where they will stay relative to the
    // wires.
    if (g->objPart & DragModeInsert) GraphicInsertSymbolsInWires(g);
    SymRefSyncAfterEdit(g);
    SymbolSyncFields(g);
    GraphicRecalcSelection(g);
    g->kind &= ~kGraphicDuplicating;
    return true;
}

int32_t ClipboardRead(GraphicRecord* g, Pasteboard* board, int32_t inPlace) {
    int32_t count = PasteboardGetItemCount(board);
    if (!g || count < 1) return 0;
    // One deselection for the whole clipboard: the objects of every item stay selected together, so that the one
    // undo step the command records covers all of them.
    GraphicDeselectAll(g);
    int32_t pasted = 0;
    for (int32_t item = 1; item <= count; ++item) {
        std::vector<std::string> flavours = PasteboardCopyItemFlavours(board, item);
        bool done = false;
        // Flavours are tried from the last to the first, and the first one that pastes something
        // ends the search, so one item is not pasted twice in two forms.
        for (auto f = flavours.rbegin(); f != flavours.rend() && !done; ++f)
            done = PasteAside(g, [&] { return PasteFlavour(g, board, item, *f, inPlace); });
        // Counts clipboard items, not objects: an item that brings in ten objects adds 1.
        if (done) ++pasted;
    }
    GraphicRecountSelection(g);
    GraphicRefreshInfo(g);
    return pasted;
}

int32_t ClipboardPaste(GraphicRecord* g, int32_t inPlace) {
    Pasteboard* board = PasteboardCreate(kPasteboardClipboard);
    if (!board) return 0;
    int32_t pasted = ClipboardRead(g, board, inPlace);
    PasteboardRelease(board);
    return pasted;
}

// ---- Clipping files

namespace {

// The objects read from a clipping file moved into view, as a paste places them.
void ClipPlaceObjects(GraphicRecord* g, const FloatRect& frame) {
    ScrapPlaceCentred(g, frame);
}

} // namespace

// Follows the same steps as ScrapPaste once the objects are in: place them, sync symbol references
// and fields, recompute the selection. If reading fails, only the info display is refreshed and
// the reader's status is passed on.
OSStatusCode ClipImportFile(const std::string& url, GraphicRecord* g) {
    if (!g) return kStatusSilent;
    FloatRect frame{};
    OSStatusCode status = ClipReadFile(url, g, frame);
    if (status != kStatusOK) {
        GraphicRefreshInfo(g);
        return status;
    }
    ClipPlaceObjects(g, frame);
    SymRefSyncAfterEdit(g);
    SymbolSyncFields(g);
    GraphicRecalcSelection(g);
    GraphicRefreshInfo(g);
    return kStatusOK;
}
