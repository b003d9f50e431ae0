/*
 * Gathers the texts of a drawing record and hands them to TranslateText as UTF-16.
 * GraphicCollectTexts walks the objects and their main items, and sends counted text to
 * TextCollectCounted and short strings to TextCollect. Symbols and stream pictures lead through
 * their extension data to CollectStream, which feeds its text items to TextCollect as well.
 * Decoding depends on RenderTextEncoding, which GraphicCollectTexts sets before the walk.
 */
#include "render/text_collection.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/char_table.h"
#include "core/data_buffer.h"
#include "core/graphic_extension.h"
#include "core/object_store.h"
#include "platform/locale.h"
#include "render/drawing_stream.h"
#include "render/fields.h"
#include "render/list_table.h"
#include "render/render_state.h"
#include "render/translation.h"

namespace {

void CollectStream(const uint8_t* bytes, size_t size) {
    if (!bytes || size < size_t(kStreamHeaderSize)) return;
    size_t limit = StreamLimit(bytes, size);
    // An offset of 0 from StreamNextOffset ends the walk, and four bytes must remain because the
    // code and size are read before anything else.
    for (size_t offset = kStreamHeaderSize; offset && offset + 4 <= limit;
         offset = StreamNextOffset(bytes, limit, offset)) {
        uint16_t code = LoadU16(bytes + offset), itemSize = LoadU16(bytes + offset + 2);
        if ((code & 0xFF) == kStmEnd && itemSize <= 4) break;
        // Only the low byte of the code is compared, so a text item counts whatever its high byte
        // holds. One that runs past the limit is passed over, not cut.
        if ((code & 0xFF) != (kStmText & 0xFF) || itemSize < 21 || offset + itemSize > limit) continue;
        // {frame, text as a short string}
        TextCollect(ItemShortString(bytes + offset, sizeof(FrameItem)));
    }
}

void CollectExtension(GraphicRecord* g, const uint8_t* item) {
    // Symbols and pictures keep the index of their drawing at the same place.
    static_assert(offsetof(SymbItem, extension) == offsetof(PictItem, extension));
    constexpr size_t kExtension = offsetof(SymbItem, extension);
    if (!g->extensions || !ItemHas(item, kExtension, sizeof(uint32_t))) return;
    auto index = int32_t(ItemU32(item, kExtension));
    const uint8_t* data = GraphicExtData(g->extensions, index);
    int32_t n = GraphicExtDataSize(g->extensions, index);
    // An index that yields no data or no positive size collects nothing.
    if (data && n > 0) CollectStream(data, size_t(n));
}

} // namespace

void TextCollect(const ShortString& s) {
    if (s.length == 0) return;
    std::string utf8;
    // A string that fails to decode, or decodes to nothing, is dropped without a report to the
    // caller.
    if (!LocaleDecodeToUTF8(ShortStringView(s), RenderTextEncoding, utf8) || utf8.empty()) return;
    std::u16string text;
    if (!LocaleUTF8ToUTF16(utf8, text)) return;
    // Translation is shared, and TextCollectCounted leaves its own limit there, so the limit is
    // set anew before each call.
    Translation.limit = 256;
    TranslateText(text);
}

void TextCollectCounted(const uint8_t* bytes, int32_t length) {
    if (!bytes || length < 1) return;
    int count = length;
    // count goes in as the byte length and is used afterwards as the number of 16-bit units, which
    // is why it is tested again.
    std::unique_ptr<uint16_t[]> units = TextToUniCharBuffer(bytes, count, RenderTextEncoding == kTextEncodingUTF8);
    if (!units || count < 1) return;
    std::u16string text(reinterpret_cast<const char16_t*>(units.get()), size_t(count));
    // The limit follows the text's length here: 5 units give 10.
    Translation.limit = uint32_t(2 * count);
    TranslateText(text);
}

void GraphicCollectTexts(GraphicRecord* g) {
    if (!g) return;
    // This must precede the walk, as both collectors decode with this global; it keeps the
    // drawing's encoding after the return.
    RenderTextEncoding = g->coding;
    bool projectPage = (g->kind & kGraphicPage) && g->owner > 0;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        // Bit 0x80 must be set and bit 0x800000 clear: a status of 0x81 passes, 0x800080 does not.
        if (!e || (e->status & 0x800080) != 0x80) continue;
        uint32_t block = e->offset;
        for (uint8_t* p = ObjItemFirst(g, block); p; p = ObjItemNext(g, block, p)) {
            uint16_t code = ItemCode(p);
            size_t size = ItemSize(p);
            uint8_t kind = uint8_t(code & 0xFF);
            if (!(code & kMainItemBit)) continue;
            ShortString s;
            switch (kind) {
            case kKindText:
                TextCollectCounted(ItemTextBytes(p), ItemTextLength(p));
                break;
            case kKindFeld:
                // The text is taken only when the result has bit 2 set; other results leave s
                // unused.
                if (FieldGetText(g, s, p, 0) & 2) TextCollect(s);
                break;
            case kKindSymb:
                CollectExtension(g, p);
                break;
            case kKindPict:
                // A picture's extension is read as a stream only if its type says so, while
                // symbols need no such test.
                if (ItemU32(p, offsetof(PictItem, type)) == kExtStream) CollectExtension(g, p);
                break;
            case kKindList: {
                if (size < sizeof(ListItemHead)) break;
                std::vector<uint8_t*> columns = ListColumns(g, block, p);
                for (uint8_t* c : columns) {
                    ObjColnGetTitle(s, c);
                    TextCollect(s);
                }
                // Column titles are collected for every list, cell texts only on a page with a
                // positive owner.
                if (!projectPage) break;
                // Rows count from 1, so 2 columns and 3 rows make 6 lookups, column by column.
                int32_t rows = ItemI32(p, offsetof(ListItemHead, rows));
                for (uint8_t* c : columns)
                    for (int32_t row = 1; row <= rows; ++row)
                        if (ListGetCellText(s, p, row, ItemU32(c, offsetof(ColumnItemHead, column))) & 2)
                            TextCollect(s);
                break;
            }
            default:
                // Both ends of the range count, and kinds outside it collect nothing.
                if (kind >= 0xC7 && kind <= 0xCD && (SymFieldGetDisplayText(g, s, p) & 2)) TextCollect(s);
                break;
            }
        }
    }
}
