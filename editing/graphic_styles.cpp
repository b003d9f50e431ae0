// Named graphic styles and the colour picker of the attribute pop-ups.
#include "editing/graphic_styles.h"

#include <algorithm>
#include <cstring>

#include "core/data_buffer.h"
#include "core/graphic_window.h"
#include "core/overlay_menu_items.h"
#include "core/pen_state.h"
#include "editing/attribute_commands.h"
#include "platform/panel.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/item_bar.h"

DataBuffer* StyleList = nullptr;

namespace {

constexpr size_t kListHead = 8;
constexpr uint32_t kLineEntrySize = 56, kFillEntrySize = 52, kTextEntrySize = 56;
constexpr int32_t kAlertDeleteStyle = 9161;
constexpr int32_t kLineDeleteItem = 9, kFillDeleteItem = 8, kTextDeleteItem = 9;

// Walks the entries: the offset of entry `index`, or 0 when the list ends or an entry's size leaves it.
size_t EntryOffset(const DataBuffer* list, int32_t index) {
    if (!list || DataLength(list) < kListHead || index < 1) return 0;
    const uint8_t* bytes = DataBytes(list);
    int32_t count = int32_t(LoadU32(bytes));
    if (index > count) return 0;
    size_t at = kListHead;
    for (int32_t k = 1;; ++k) {
        if (at + 40 > DataLength(list)) return 0;
        uint32_t size = LoadU32(bytes + at);
        if (size < 40 || size > DataLength(list) - at) return 0;
        if (k == index) return at;
        at += size;
    }
}

template <typename T> T ValuesOf(const StyleEntry& e) {
    T v{};
    std::memcpy(&v, e.values, sizeof v);
    return v;
}

void MarkStyles(const DataBuffer* list, Menu* menu, int32_t first, uint32_t tag, int32_t deleteItem,
                bool (*matches)(const StyleEntry&)) {
    if (!menu) return;
    bool any = false;
    int32_t k = 0;
    for (int32_t i = 1; i <= StyleCount(list); ++i) {
        StyleEntry e;
        if (!StyleEntryAt(list, i, e) || e.tag != tag) continue;
        if (matches(e)) {
            MenuSetItemState(menu, first + k, 1);
            any = true;
        }
        ++k;
    }
    MenuEnableItem(menu, deleteItem, any);
}

// The walk stops at the first style that equals the pen, deleted or not.
bool DeleteMatching(DataBuffer* list, uint32_t tag, bool (*matches)(const StyleEntry&)) {
    for (int32_t i = 1; i <= StyleCount(list); ++i) {
        StyleEntry e;
        if (StyleEntryAt(list, i, e) && e.tag == tag && matches(e)) return StyleDeleteAsk(list, i);
    }
    return false;
}

uint32_t PickInto(GraphicWindowRecord* w, uint32_t start, uint32_t current) {
    uint32_t color = start;
    if (!ColorPickerRun(w, color)) return current;
    return (current & 0xFF000000) | (WindowShownColor(w, color) & 0x00FFFFFF);
}

ShortString StyleName(const StyleEntry& e) {
    ShortString name{};
    name.length = std::min<uint8_t>(e.name[0], 31);
    std::memcpy(name.text, e.name + 1, name.length);
    return name;
}

void RedrawStyleItem(GraphicWindowRecord* w, int32_t id) {
    if (w && w->styleBar) ItemBarRedrawId(w->styleBar, id);
}

} // namespace

int32_t StyleCount(const DataBuffer* list) {
    return list && DataLength(list) >= kListHead ? int32_t(LoadU32(DataBytes(list))) : 0;
}

bool StyleEntryAt(const DataBuffer* list, int32_t index, StyleEntry& out) {
    out = StyleEntry{};
    size_t at = EntryOffset(list, index);
    if (at == 0) return false;
    // A fill entry is 52 bytes: the value word behind its colour reads as 0.
    std::memcpy(&out, DataBytes(list) + at, std::min<size_t>(sizeof out, LoadU32(DataBytes(list) + at)));
    return true;
}

int32_t StyleFindIndex(const DataBuffer* list, const ShortString& name, uint32_t tag) {
    for (int32_t i = 1; i <= StyleCount(list); ++i) {
        StyleEntry e;
        if (StyleEntryAt(list, i, e) && e.tag == tag && e.name[0] == name.length &&
            std::memcmp(e.name + 1, name.text, name.length) == 0)
            return i;
    }
    return 0;
}

void StyleAppend(DataBuffer* list, const StyleEntry& entry) {
    if (!list || DataLength(list) < kListHead) return;
    DataAppendBytes(list, &entry, int32_t(entry.size));
    StoreU32(DataBytes(list), LoadU32(DataBytes(list)) + 1);
}

std::vector<ShortString> StyleNames(const DataBuffer* list, uint32_t tag) {
    std::vector<ShortString> names;
    for (int32_t i = 1; i <= StyleCount(list); ++i) {
        StyleEntry e;
        if (StyleEntryAt(list, i, e) && e.tag == tag) names.push_back(StyleName(e));
    }
    return names;
}

StyleEntry StyleMake(uint32_t tag, const ShortString& name, const void* values, uint32_t valueSize) {
    StyleEntry e{};
    e.size = tag == kStyleFill ? kFillEntrySize : tag == kStyleText ? kTextEntrySize : kLineEntrySize;
    e.tag = tag;
    e.name[0] = std::min<uint8_t>(name.length, 31);
    std::memcpy(e.name + 1, name.text, e.name[0]);
    std::memcpy(e.values, values, std::min<uint32_t>(valueSize, sizeof e.values));
    return e;
}

void StyleListCreate() {
    if (StyleList) return;
    StyleList = DataCreate(kListHead + 10 * sizeof(StyleEntry));
    uint32_t head[2] = {0, 0};
    DataAppendBytes(StyleList, head, sizeof head);
    const uint16_t lineKinds[] = {0, 4, 7, 2};
    for (int32_t k = 1; k <= 4; ++k) {
        ShortString name{};
        GetLineTextKindText(name, kStyleLine, k);
        LineAttributes v{lineKinds[k - 1], 1, 1.0f, 0, 0, 0};
        StyleAppend(StyleList, StyleMake(kStyleLine, name, &v, sizeof v));
    }
    const struct {
        int16_t face;
        float size;
    } texts[] = {{0, 12}, {0, 9}, {0, 12}, {0, 9}, {2, 9}, {2, 12}};
    for (int32_t k = 1; k <= 6; ++k) {
        ShortString name{};
        GetLineTextKindText(name, kStyleText, k);
        TextAttributes v{21, texts[k - 1].face, texts[k - 1].size, 0, 256, 0};
        StyleAppend(StyleList, StyleMake(kStyleText, name, &v, sizeof v));
    }
}

void StyleListDispose() {
    ReleaseRef(StyleList);
    StyleList = nullptr;
}

bool StyleListLoad(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < kListHead) return false;
    DataBuffer* list = DataCreate(bytes.size());
    DataAppendBytes(list, bytes.data(), int32_t(bytes.size()));
    int32_t count = StyleCount(list);
    if (count > 0 && EntryOffset(list, count) == 0) {
        ReleaseRef(list);
        return false;
    }
    StyleListDispose();
    StyleList = list;
    return true;
}

bool StyleListLoadOld(const std::vector<uint8_t>& bytes) {
    // Without the older list's tag the bytes are taken as they are.
    if (bytes.size() < 16 || LoadU32(bytes.data() + 4) != FourCC("styl")) return StyleListLoad(bytes);
    DataBuffer* list = DataCreate(kListHead);
    uint32_t head[2] = {0, 0};
    DataAppendBytes(list, head, sizeof head);
    int32_t count = LoadI16(bytes.data() + 14);
    size_t at = 16;
    for (int32_t k = 0; k < count && at + 8 <= bytes.size(); ++k) {
        const uint8_t* e = bytes.data() + at;
        uint32_t size = LoadU32(e), tag = LoadU32(e + 4);
        if (size < 8 || size > bytes.size() - at) break;
        at += size;
        if (size < 48) continue;
        ShortString name{};
        name.length = std::min<uint8_t>(e[16], 31);
        std::memcpy(name.text, e + 17, name.length);
        auto fixed = [&](size_t o) { return float(LoadI32(e + o)) / 65536.0f; };
        if (tag == kStyleLine && size >= 64) {
            LineAttributes v{uint16_t(LoadI16(e + 48)), uint16_t(LoadI16(e + 50)), fixed(52),
                             LoadU32(e + 56),           LoadU16(e + 60),           LoadU16(e + 62)};
            StyleAppend(list, StyleMake(tag, name, &v, sizeof v));
        } else if (tag == kStyleFill && size >= 56) {
            FillAttributes v{uint16_t(LoadI16(e + 50)), uint16_t(LoadI16(e + 48)), LoadU32(e + 52)};
            StyleAppend(list, StyleMake(tag, name, &v, sizeof v));
        } else if (tag == kStyleText && size >= 64) {
            TextAttributes v{LoadI16(e + 48),           LoadI16(e + 50),           fixed(52),
                             uint16_t(LoadI16(e + 56)), uint16_t(LoadI16(e + 58)), LoadU32(e + 60)};
            StyleAppend(list, StyleMake(tag, name, &v, sizeof v));
        }
    }
    StyleListDispose();
    StyleList = list;
    return true;
}

bool LineStyleMatchesPen(const StyleEntry& e) {
    LineAttributes v = ValuesOf<LineAttributes>(e);
    return v.kind == Pen.lineKind && v.caps == Pen.lineCaps && v.width == Pen.lineWidth && v.color == Pen.lineColor &&
           v.beginArrow == (Pen.beginArrow & 0xFFF) && v.endArrow == (Pen.endArrow & 0xFFF);
}

bool FillStyleMatchesPen(const StyleEntry& e) {
    FillAttributes v = ValuesOf<FillAttributes>(e);
    return v.kind == Pen.fillKind && v.wide == Pen.fillWide && v.color == Pen.fillColor;
}

bool TextStyleMatchesPen(const StyleEntry& e) {
    TextAttributes v = ValuesOf<TextAttributes>(e);
    return v.font == Pen.font && v.face == Pen.face && v.size == Pen.textSize && v.color == Pen.textColor;
}

void StyleMarkLine(const DataBuffer* list, Menu* menu, int32_t first) {
    MarkStyles(list, menu, first, kStyleLine, kLineDeleteItem, LineStyleMatchesPen);
}

void StyleMarkFill(const DataBuffer* list, Menu* menu, int32_t first) {
    MarkStyles(list, menu, first, kStyleFill, kFillDeleteItem, FillStyleMatchesPen);
}

void StyleMarkText(const DataBuffer* list, Menu* menu, int32_t first) {
    MarkStyles(list, menu, first, kStyleText, kTextDeleteItem, TextStyleMatchesPen);
}

bool StyleDeleteAsk(DataBuffer* list, int32_t index) {
    size_t at = EntryOffset(list, index);
    if (at == 0) return false;
    StyleEntry e;
    StyleEntryAt(list, index, e);
    ShortString name = StyleName(e);
    if (!AlertConfirmChange(kAlertDeleteStyle, &name)) return false;
    DataDeleteRange(list, int32_t(at), int32_t(LoadU32(DataBytes(list) + at)));
    StoreU32(DataBytes(list), LoadU32(DataBytes(list)) - 1);
    return true;
}

bool StyleDeleteLine(DataBuffer* list) {
    return DeleteMatching(list, kStyleLine, LineStyleMatchesPen);
}

bool StyleDeleteFill(DataBuffer* list) {
    return DeleteMatching(list, kStyleFill, FillStyleMatchesPen);
}

bool StyleDeleteText(DataBuffer* list) {
    return DeleteMatching(list, kStyleText, TextStyleMatchesPen);
}

bool ColorPickerRun(GraphicWindowRecord* w, uint32_t& color) {
    color = WindowShownColor(w, color);
    ShortString prompt{};
    GetMiscText(prompt, 5, 20);
    PanelColor c{uint16_t(((color >> 16) & 0xFF) * 257), uint16_t(((color >> 8) & 0xFF) * 257),
                 uint16_t((color & 0xFF) * 257)};
    if (!PanelChooseColor(ShortStringToStd(prompt), c)) return false;
    color = uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
    return true;
}

void LineColorPick(GraphicWindowRecord* w) {
    if (!w) return;
    w->lineColor = PickInto(w, Pen.lineColor, w->lineColor);
    RedrawStyleItem(w, 32);
}

void FillColorPick(GraphicWindowRecord* w) {
    if (!w) return;
    w->fillColor = PickInto(w, Pen.fillColor, w->fillColor);
    RedrawStyleItem(w, 48);
}

void TextColorPick(GraphicWindowRecord* w) {
    if (!w) return;
    w->textColor = PickInto(w, Pen.textColor, w->textColor);
    RedrawStyleItem(w, 64);
}
