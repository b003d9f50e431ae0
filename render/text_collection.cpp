#include "render/text_collection.h"

#include <algorithm>
#include <cstring>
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
    for (size_t offset = kStreamHeaderSize; offset && offset + 4 <= limit;
         offset = StreamNextOffset(bytes, limit, offset)) {
        uint16_t code = LoadU16(bytes + offset), itemSize = LoadU16(bytes + offset + 2);
        if ((code & 0xFF) == kStmEnd && itemSize <= 4) break;
        if ((code & 0xFF) != (kStmText & 0xFF) || itemSize < 21 || offset + itemSize > limit) continue;
        const uint8_t* s = bytes + offset + 20;
        ShortString text;
        text.length = uint8_t(std::min<int32_t>(s[0], itemSize - 21));
        std::memcpy(text.text, s + 1, text.length);
        TextCollect(text);
    }
}

void CollectExtension(GraphicRecord* g, const uint8_t* item) {
    if (!g->extensions || LoadU16(item + 2) < 32) return;
    int32_t index = LoadI32(item + 28);
    const uint8_t* data = GraphicExtData(g->extensions, index);
    int32_t n = GraphicExtDataSize(g->extensions, index);
    if (data && n > 0) CollectStream(data, size_t(n));
}

} // namespace

void TextCollect(const ShortString& s) {
    if (s.length == 0) return;
    std::string utf8;
    if (!LocaleDecodeToUTF8(ShortStringView(s), RenderTextEncoding, utf8) || utf8.empty()) return;
    std::u16string text;
    if (!LocaleUTF8ToUTF16(utf8, text)) return;
    Translation.limit = 256;
    TranslateText(text);
}

void TextCollectCounted(const uint8_t* bytes, int32_t length) {
    if (!bytes || length < 1) return;
    std::vector<uint16_t> units(size_t(length) + 1);
    int count = TextToUniChars(units.data(), bytes, length, RenderTextEncoding == kTextEncodingUTF8);
    if (count < 1) return;
    std::u16string text(reinterpret_cast<const char16_t*>(units.data()), size_t(count));
    Translation.limit = uint32_t(2 * count);
    TranslateText(text);
}

void GraphicCollectTexts(GraphicRecord* g) {
    if (!g) return;
    RenderTextEncoding = g->coding;
    bool projectPage = (g->kind & kGraphicPage) && g->owner > 0;
    int32_t n = ObjIndexCount(g);
    for (int32_t i = 1; i <= n; ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & 0x800080) != 0x80) continue;
        uint32_t block = e->offset;
        for (uint8_t* p = ObjItemFirst(g, block); p; p = ObjItemNext(g, block, p)) {
            uint16_t code = LoadU16(p), size = LoadU16(p + 2);
            uint8_t kind = uint8_t(code & 0xFF);
            if (!(code & kMainItemBit)) continue;
            ShortString s;
            switch (kind) {
            case kKindText:
                if (size >= 24) TextCollectCounted(p + 24, std::clamp<int32_t>(LoadI16(p + 22), 0, size - 24));
                break;
            case kKindFeld:
                if (FieldGetText(g, s, p, 0) & 2) TextCollect(s);
                break;
            case kKindSymb:
                CollectExtension(g, p);
                break;
            case kKindPict:
                if (size >= 32 && LoadU32(p + 20) == kExtStream) CollectExtension(g, p);
                break;
            case kKindList: {
                if (size < 48) break;
                std::vector<uint8_t*> columns = ListColumns(g, block, p);
                for (uint8_t* c : columns) {
                    ObjColnGetTitle(s, c);
                    TextCollect(s);
                }
                if (!projectPage) break;
                int32_t rows = LoadI32(p + 40);
                for (uint8_t* c : columns)
                    for (int32_t row = 1; row <= rows; ++row)
                        if (ListGetCellText(s, p, row, LoadU32(c + 8)) & 2) TextCollect(s);
                break;
            }
            default:
                if (kind >= 0xC7 && kind <= 0xCD && (SymFieldGetDisplayText(g, s, p) & 2)) TextCollect(s);
                break;
            }
        }
    }
}
