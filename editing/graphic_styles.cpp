// Named graphic styles and the colour picker of the attribute pop-ups.
#include "editing/graphic_styles.h"

#include <algorithm>
#include <cstring>

#include "core/data_buffer.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/number_text.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/overlay_menu_items.h"
#include "core/pen_state.h"
#include "core/shape_geometry.h"
#include "core/text_encoding.h"
#include "core/text_measure.h"
#include "editing/attribute_commands.h"
#include "editing/text_attributes.h"
#include "editing/undo.h"
#include "platform/panel.h"
#include "platform/text.h"
#include "render/bounds.h"
#include "texts/text_lookup.h"
#include "ui/alerts.h"
#include "ui/item_bar.h"
#include "ui/value_dialogs.h"

// Keeps named line, fill and text styles in one packed byte buffer and moves their values between
// it, the shared Pen, the window's attribute fields and the drawing's objects. StyleListCreate or
// a loader must fill StyleList before a style can be saved or applied. Saving goes from the window
// to the Pen and into an entry; applying goes from an entry to the Pen, then to the window and,
// for lines and fills, to the selection after an undo step. StyleCopy and StylePaste bypass both
// list and Pen: the window's fields hold the picked-up values and copyFlags says which groups
// count.
DataBuffer* StyleList = nullptr;

namespace {

// The head is two 32-bit words, the first being the entry count. The entries follow without gaps,
// each made of its size, its tag, a 32-byte name field and, from byte 40, its values.
constexpr size_t kListHead = 8;
// 40 bytes of size, tag and name plus 16 bytes of values, or 12 for a fill. StyleListLoad compares
// stored sizes with these, so changing one makes it drop the entries of that kind in lists already
// written.
constexpr uint32_t kLineEntrySize = 56, kFillEntrySize = 52, kTextEntrySize = 56;
constexpr int32_t kAlertReplaceStyle = 9160;
constexpr int32_t kAlertDeleteStyle = 9161;
constexpr int32_t kDialogSaveLineStyle = 8800, kDialogSaveFillStyle = 8801, kDialogSaveTextStyle = 8802;
constexpr uint32_t kStyleNameField = 32; // bytes of a style name with its length byte
constexpr int32_t kLineDeleteItem = 9, kFillDeleteItem = 8, kTextDeleteItem = 9;

// Walks the entries: the offset of entry `index`, or 0 when the list ends or an entry's size leaves it.
size_t EntryOffset(const DataBuffer* list, int32_t index) {
    // Indexes count from 1. Since the first entry starts at byte 8, no entry can have offset 0,
    // which leaves 0 free to mean failure.
    if (!list || DataLength(list) < kListHead || index < 1) return 0;
    const uint8_t* bytes = DataBytes(list);
    int32_t count = int32_t(LoadU32(bytes));
    if (index > count) return 0;
    size_t at = kListHead;
    // Entries differ in length, so one can only be reached by adding up the sizes before it:
    // behind a line entry (56) and a fill entry (52) the third starts at 8 + 56 + 52 = 116.
    for (int32_t k = 1;; ++k) {
        if (at + 40 > DataLength(list)) return 0;
        uint32_t size = LoadU32(bytes + at);
        // The room left is found by subtraction because at + size could wrap around for a huge
        // stored size. The minimum of 40 keeps the name readable and makes every step move
        // forward.
        if (size < 40 || size > DataLength(list) - at) return 0;
        if (k == index) return at;
        at += size;
    }
}

template <typename T> T ValuesOf(const StyleEntry& e) {
    T v{};
    // The values are copied out as bytes, so the entry needs no particular alignment for T. T has
    // to be the struct that belongs to the entry's tag, which callers check before they come here.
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
        // Entries of other tags are passed over without advancing k, because the menu lists a
        // single kind.
        if (!StyleEntryAt(list, i, e) || e.tag != tag) continue;
        if (matches(e)) {
            // The menu item follows from the position among entries of this tag: with first = 11,
            // the third line style is item 13 wherever it sits in the list. Marks are only set
            // here, not removed, and several styles may match at once.
            MenuSetItemState(menu, first + k, 1);
            any = true;
        }
        ++k;
    }
    // The delete item acts on the style that equals the pen, so it is enabled only when at least
    // one does.
    MenuEnableItem(menu, deleteItem, any);
}

// The walk stops at the first style that equals the pen, deleted or not.
bool DeleteMatching(DataBuffer* list, uint32_t tag, bool (*matches)(const StyleEntry&)) {
    for (int32_t i = 1; i <= StyleCount(list); ++i) {
        StyleEntry e;
        // Returning at once matters after a deletion as well, since the entries behind it have
        // then moved down by one index. A refused question also ends the walk, without asking
        // about a further match.
        if (StyleEntryAt(list, i, e) && e.tag == tag && matches(e)) return StyleDeleteAsk(list, i);
    }
    return false;
}

uint32_t PickInto(GraphicWindowRecord* w, uint32_t start, uint32_t current) {
    uint32_t color = start;
    // Cancelling has to return current and not color, because ColorPickerRun changes its argument
    // before the panel opens.
    if (!ColorPickerRun(w, color)) return current;
    // Only the low 24 bits come from the picker; the top byte of the window's colour stays. If the
    // shown colour equals the picked one, current 0x01000000 and a pick of 0x00FF8000 give
    // 0x01FF8000.
    return (current & 0xFF000000) | (WindowShownColor(w, color) & 0x00FFFFFF);
}

ShortString StyleName(const StyleEntry& e) {
    ShortString name{};
    // The length byte may claim more than the field holds; 31 is what remains of its 32 bytes.
    name.length = std::min<uint8_t>(e.name[0], 31);
    std::memcpy(name.text, e.name + 1, name.length);
    return name;
}

void RedrawStyleItem(GraphicWindowRecord* w, int32_t id) {
    if (w && w->styleBar) ItemBarRedrawId(w->styleBar, id);
}

// The position in the whole list of the n-th entry of the tag; 0 when there is none.
int32_t IndexOfNth(const DataBuffer* list, int32_t n, uint32_t tag) {
    if (n < 1) return 0;
    int32_t k = 0;
    for (int32_t i = 1; i <= StyleCount(list); ++i) {
        StyleEntry e;
        // k advances only for entries that passed the tag test, so in a list of line, text, line
        // the second line style is found at index 3.
        if (StyleEntryAt(list, i, e) && e.tag == tag && ++k == n) return i;
    }
    return 0;
}

bool Save(uint32_t tag, const ShortString& name, const void* values, uint32_t size) {
    if (!StyleList) return false;
    StyleEntry entry = StyleMake(tag, name, values, size);
    // The search uses the name as StyleMake shortened it. With the full name, a 40-byte name would
    // miss the entry stored under its first 31 bytes, and a second entry of the same name would be
    // appended.
    ShortString cut{};
    cut.length = entry.name[0];
    std::memcpy(cut.text, entry.name + 1, cut.length);
    int32_t index = StyleFindIndex(StyleList, cut, tag);
    if (index == 0) {
        StyleAppend(StyleList, entry);
        return true;
    }
    // A name already taken by this kind is overwritten only after the user agrees; a refusal makes
    // the save return false.
    return StyleReplaceAsk(StyleList, entry, index);
}

// " 0.5pt": the number with a leading blank, no trailing zeros or point, and the unit.
void AppendPoints(ShortString& name, float size) {
    if (size >= 0) PStringAppend(name, " ");
    PStringAppend(name, PStringFromFloat(size, 4));
    PStringAppend(name, "pt");
}

bool AskName(ShortString& name, int32_t dialogId) {
    NameDialogRecord record{kStyleNameField, name};
    // Any result but 1 leaves the caller's name as it was.
    if (DialogRunName(record, dialogId) != 1) return false;
    name = record.name;
    return true;
}

// The selection of a window's drawing record that a style applies to; none without one.
GraphicRecord* SelectionOf(GraphicWindowRecord* w) {
    return w && w->graphic && w->graphic->selCount > 0 ? w->graphic : nullptr;
}

void AfterApply(GraphicRecord* g, bool changed) {
    if (!changed) return;
    GraphicMarkModified(g);
    GraphicUpdatePreview(g);
}

// The magnitude of a line spacing with the sign of the one it replaces.
uint16_t WithSignOf(uint16_t old, uint16_t magnitude) {
    int16_t o = int16_t(old);
    // A spacing of 0 has no sign, so it stays 0 whatever the magnitude. An old value of 0xFF00
    // (-256) with magnitude 512 gives -512, stored as 0xFE00.
    int32_t sign = o < 0 ? -1 : o > 0 ? 1 : 0;
    return uint16_t(int16_t(sign * int32_t(magnitude)));
}

uint16_t Magnitude(uint16_t spacing) {
    // Negating in 32 bits lets even -32768 come out as 32768, which still fits the unsigned
    // result.
    int32_t v = int16_t(spacing);
    return uint16_t(v < 0 ? -v : v);
}

} // namespace

int32_t StyleCount(const DataBuffer* list) {
    // This is the count as the head states it, without looking at the entries. Loops over it
    // therefore rely on StyleEntryAt returning false for an entry that cannot be reached.
    return list && DataLength(list) >= kListHead ? int32_t(LoadU32(DataBytes(list))) : 0;
}

bool StyleEntryAt(const DataBuffer* list, int32_t index, StyleEntry& out) {
    // Cleared before the lookup, so after a failure the caller holds zeros and not the values of
    // an earlier entry.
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
        // Names are compared byte for byte, so case matters. The tag is part of the key: a line
        // style and a fill style may share a name.
        if (StyleEntryAt(list, i, e) && e.tag == tag && e.name[0] == name.length &&
            std::memcmp(e.name + 1, name.text, name.length) == 0)
            return i;
    }
    return 0;
}

void StyleAppend(DataBuffer* list, const StyleEntry& entry) {
    if (!list || DataLength(list) < kListHead) return;
    // Only entry.size bytes are stored, 52 of them for a fill. The size must not exceed the
    // StyleEntry struct, or the copy would read past it.
    DataAppendBytes(list, &entry, int32_t(entry.size));
    // The count rises after the bytes are in place, and the data pointer is fetched again because
    // the append has changed the buffer.
    StoreU32(DataBytes(list), LoadU32(DataBytes(list)) + 1);
}

std::vector<ShortString> StyleNames(const DataBuffer* list, uint32_t tag) {
    std::vector<ShortString> names;
    for (int32_t i = 1; i <= StyleCount(list); ++i) {
        StyleEntry e;
        // The order and the filter are those of MarkStyles and IndexOfNth. The n-th name here is
        // thus the n-th style that gets marked and the n that StyleLoadPen expects; change the
        // three together.
        if (StyleEntryAt(list, i, e) && e.tag == tag) names.push_back(StyleName(e));
    }
    return names;
}

StyleEntry StyleMake(uint32_t tag, const ShortString& name, const void* values, uint32_t valueSize) {
    StyleEntry e{};
    // Every tag other than fill and text gets the line size.
    e.size = tag == kStyleFill ? kFillEntrySize : tag == kStyleText ? kTextEntrySize : kLineEntrySize;
    e.tag = tag;
    e.name[0] = std::min<uint8_t>(name.length, 31);
    std::memcpy(e.name + 1, name.text, e.name[0]);
    // The entry began as zeros, so values shorter than the field leave a zero tail and no stray
    // bytes reach the list.
    std::memcpy(e.values, values, std::min<uint32_t>(valueSize, sizeof e.values));
    return e;
}

void StyleListCreate() {
    // A list that is already there stays, so built-in styles do not replace loaded ones.
    if (StyleList) return;
    // Room for the head and the ten built-in styles, four for lines and six for texts. No fill
    // style is built in.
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
    // StyleListCreate and Save test this pointer, so it must not go on naming the released list.
    StyleList = nullptr;
}

bool StyleListLoad(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < kListHead) return false;
    // The entries are copied one by one while their sizes stay inside the bytes: an entry whose size leaves them
    // ends the walk, and an entry of an unknown kind, of the wrong size for its kind or with a name longer than its
    // field is dropped. The count is that of the entries kept.
    uint32_t stated = LoadU32(bytes.data());
    // The entries go into a separate list that replaces StyleList only at the end, so a failed
    // load leaves the current styles untouched.
    DataBuffer* list = DataCreate(kListHead + bytes.size());
    uint32_t head[2] = {0, 0};
    DataAppendBytes(list, head, sizeof head);
    size_t at = kListHead;
    bool damaged = false;
    for (uint32_t k = 0; k < stated; ++k) {
        if (at + 8 > bytes.size()) {
            damaged = true;
            break;
        }
        uint32_t size = LoadU32(bytes.data() + at), tag = LoadU32(bytes.data() + at + 4);
        // A size below 8 would not even cover the two words just read, and 0 would leave the walk
        // on the same entry.
        if (size < 8 || size > bytes.size() - at) {
            damaged = true;
            break;
        }
        uint32_t expected = tag == kStyleFill   ? kFillEntrySize
                            : tag == kStyleLine ? kLineEntrySize
                            : tag == kStyleText ? kTextEntrySize
                                                : 0;
        // The size test comes first and guards the read of the name's length byte at at + 8. An
        // unknown tag expects 0, which no size that got this far can equal.
        if (size == expected && bytes[at + 8] < kStyleNameField) {
            StyleEntry e{};
            std::memcpy(&e, bytes.data() + at, size);
            StyleAppend(list, e);
        } else {
            damaged = true;
        }
        // A dropped entry is still stepped over by its stated size, so the sound ones behind it
        // are kept.
        at += size;
    }
    // Bytes left behind the last stated entry count as damage too. That alone rejects nothing: the
    // load fails only if no entry was kept, while an undamaged list with a count of 0 is accepted
    // as empty.
    if (at != bytes.size()) damaged = true;
    // A damaged list that keeps nothing is no list: the built-in styles stay or come.
    if (damaged && StyleCount(list) == 0) {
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
    // In this layout the count is a 16-bit number at byte 14 and the entries start at byte 16.
    // Each has its name at byte 16 and its values from byte 48.
    int32_t count = LoadI16(bytes.data() + 14);
    size_t at = 16;
    for (int32_t k = 0; k < count && at + 8 <= bytes.size(); ++k) {
        const uint8_t* e = bytes.data() + at;
        uint32_t size = LoadU32(e), tag = LoadU32(e + 4);
        if (size < 8 || size > bytes.size() - at) break;
        // Advancing before the checks lets an entry that is too short or of an unknown kind be
        // skipped without losing the place of the next.
        at += size;
        if (size < 48) continue;
        ShortString name{};
        name.length = std::min<uint8_t>(e[16], 31);
        std::memcpy(name.text, e + 17, name.length);
        // Sizes are stored here as 16.16 fixed-point numbers: 0x00018000 is 98304, and 98304 /
        // 65536 = 1.5.
        auto fixed = [&](size_t o) { return float(LoadI32(e + o)) / 65536.0f; };
        // The minimum covers the last field read, which ends at byte 64; for a fill it ends at
        // byte 56.
        if (tag == kStyleLine && size >= 64) {
            LineAttributes v{uint16_t(LoadI16(e + 48)), uint16_t(LoadI16(e + 50)), fixed(52),
                             LoadU32(e + 56),           LoadU16(e + 60),           LoadU16(e + 62)};
            StyleAppend(list, StyleMake(tag, name, &v, sizeof v));
        } else if (tag == kStyleFill && size >= 56) {
            // The first two fill values stand in the opposite order in the older entry, hence
            // offset 50 before 48.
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
    // Widths must be exactly equal. Only the low 12 bits of the pen's arrows are compared, so a
    // pen arrow of 0x3005 matches a stored 5.
    return v.kind == Pen.lineKind && v.caps == Pen.lineCaps && v.width == Pen.lineWidth && v.color == Pen.lineColor &&
           v.beginArrow == (Pen.beginArrow & 0xFFF) && v.endArrow == (Pen.endArrow & 0xFFF);
}

bool FillStyleMatchesPen(const StyleEntry& e) {
    FillAttributes v = ValuesOf<FillAttributes>(e);
    return v.kind == Pen.fillKind && v.wide == Pen.fillWide && v.color == Pen.fillColor;
}

bool TextStyleMatchesPen(const StyleEntry& e) {
    TextAttributes v = ValuesOf<TextAttributes>(e);
    // Justification and line spacing are not compared, so two text styles that differ only in
    // those both match the pen.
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
    // The entry's own stored size is removed, which closes the gap exactly. Every later style
    // moves down by one index, so indexes taken before the call no longer hold.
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
    // The caller's colour becomes the shown colour even if the panel is then cancelled.
    color = WindowShownColor(w, color);
    ShortString prompt{};
    GetMiscText(prompt, 5, 20);
    // Multiplying by 257 spreads 8 bits over the full 16-bit range: 0xFF becomes 0xFFFF and 0x80
    // becomes 0x8080. Taking the high byte afterwards gives back the same value if the user
    // changed nothing.
    PanelColor c{uint16_t(((color >> 16) & 0xFF) * 257), uint16_t(((color >> 8) & 0xFF) * 257),
                 uint16_t((color & 0xFF) * 257)};
    if (!PanelChooseColor(ShortStringToStd(prompt), c)) return false;
    color = uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
    return true;
}

void LineColorPick(GraphicWindowRecord* w) {
    if (!w) return;
    // The picker starts from the pen's colour, whereas a cancel keeps the window's colour; the two
    // can differ.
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

bool StyleLoadPen(const DataBuffer* list, int32_t n, uint32_t tag) {
    StyleEntry e;
    // When there is no n-th style IndexOfNth gives 0, which StyleEntryAt refuses, so the pen stays
    // as it was.
    if (!StyleEntryAt(list, IndexOfNth(list, n, tag), e)) return false;
    if (tag == kStyleLine)
        PenSetLineStyle(ValuesOf<LineAttributes>(e));
    else if (tag == kStyleFill)
        PenSetFillStyle(ValuesOf<FillAttributes>(e));
    else if (tag == kStyleText)
        PenSetTextStyle(ValuesOf<TextAttributes>(e));
    else
        return false;
    return true;
}

bool StyleReplaceAsk(DataBuffer* list, const StyleEntry& entry, int32_t index) {
    size_t at = EntryOffset(list, index);
    if (at == 0) return false;
    ShortString name = StyleName(entry);
    if (!AlertConfirmChange(kAlertReplaceStyle, &name)) return false;
    // A stored entry of another size (an older list) gives way to the new entry's own size.
    int32_t oldSize = int32_t(LoadU32(DataBytes(list) + at));
    if (oldSize != int32_t(entry.size)) {
        DataDeleteRange(list, int32_t(at), oldSize);
        DataInsertRange(list, int32_t(at), int32_t(entry.size), nullptr);
    }
    // The new entry takes the old one's place, so the order of the styles, and with it their menu
    // positions, does not change.
    std::memcpy(DataBytes(list) + at, &entry, entry.size);
    return true;
}

bool StyleSaveLine(const ShortString& name, const LineAttributes& values) {
    return Save(kStyleLine, name, &values, sizeof values);
}

bool StyleSaveFill(const ShortString& name, const FillAttributes& values) {
    return Save(kStyleFill, name, &values, sizeof values);
}

bool StyleSaveText(const ShortString& name, const TextAttributes& values) {
    return Save(kStyleText, name, &values, sizeof values);
}

ShortString LineStyleDefaultName(float size) {
    ShortString name{};
    GetFieldLabel(name, 32, 0);
    AppendPoints(name, size);
    return name;
}

ShortString FillStyleDefaultName() {
    ShortString name{};
    GetFieldLabel(name, 48, 0);
    return name;
}

ShortString TextStyleDefaultName(int16_t font, int16_t face, float size) {
    ShortString name{};
    // FontGetFamilyName fills in the name and also returns a font. Only the name is wanted, so the
    // font is released at once.
    TextFontRelease(FontGetFamilyName(name, font, face, size));
    PStringConvert(name, kTextEncodingMacRoman, kTextEncodingUTF8);
    AppendPoints(name, size);
    return name;
}

void LineStyleSaveCommand(GraphicWindowRecord* w) {
    if (!w || !StyleList) return;
    // The window's settings pass through the Pen to become style values, so the Pen stays changed
    // even if the name dialog is cancelled.
    WindowLoadLinePen(w);
    LineAttributes values{};
    PenGetLineStyle(values);
    ShortString name = LineStyleDefaultName(values.width);
    if (AskName(name, kDialogSaveLineStyle)) static_cast<void>(StyleSaveLine(name, values));
}

void FillStyleSaveCommand(GraphicWindowRecord* w) {
    if (!w || !StyleList) return;
    WindowLoadFillPen(w);
    FillAttributes values{};
    PenGetFillStyle(values);
    ShortString name = FillStyleDefaultName();
    if (AskName(name, kDialogSaveFillStyle)) static_cast<void>(StyleSaveFill(name, values));
}

void TextStyleSaveCommand(GraphicWindowRecord* w) {
    if (!w || !StyleList) return;
    WindowLoadTextPen(w);
    TextAttributes values{};
    PenGetTextStyle(values);
    ShortString name = TextStyleDefaultName(values.font, values.face, values.size);
    if (AskName(name, kDialogSaveTextStyle)) static_cast<void>(StyleSaveText(name, values));
}

void LineStyleApply(GraphicWindowRecord* w, int32_t n) {
    // With no n-th style nothing changes. Otherwise the Pen is loaded first, and both the window's
    // fields and the selected objects take their values from it.
    if (!w || !StyleLoadPen(StyleList, n, kStyleLine)) return;
    w->lineDash = Pen.lineKind;
    w->lineCaps = Pen.lineCaps;
    w->lineSize = Pen.lineWidth;
    w->lineColor = Pen.lineColor;
    w->lineFore = Pen.beginArrow;
    w->lineBack = Pen.endArrow;
    RedrawStyleItem(w, 32);
    GraphicRecord* g = SelectionOf(w);
    if (!g) return;
    // The undo step has to be recorded while the objects still have their old attributes. Without
    // a selection the function has already returned, with only the Pen and the window changed.
    UndoRecordLineStyle(g);
    AfterApply(g, GraphicApplyLinePen(g));
}

void FillStyleApply(GraphicWindowRecord* w, int32_t n) {
    if (!w || !StyleLoadPen(StyleList, n, kStyleFill)) return;
    w->fillKind = Pen.fillKind;
    w->fillWide = Pen.fillWide;
    w->fillColor = Pen.fillColor;
    RedrawStyleItem(w, 48);
    GraphicRecord* g = SelectionOf(w);
    if (!g) return;
    UndoRecordFill(g);
    AfterApply(g, GraphicApplyFillPen(g));
}

void TextStyleApply(GraphicWindowRecord* w, int32_t n) {
    if (!w || !StyleLoadPen(StyleList, n, kStyleText)) return;
    w->textFont = int16_t(Pen.font);
    w->textFace = int16_t(Pen.face);
    w->textSize = Pen.textSize;
    w->textJust = Pen.justification;
    w->textLine = Pen.lineSpacing;
    w->textColor = Pen.textColor;
    RedrawStyleItem(w, 64);
    // Unlike the line and fill versions, this one tests no selection and records no undo step
    // itself; it hands the drawing record to GraphicTextPen once the Pen is set.
    GraphicTextPen(w->graphic);
}

// ---- Style Copy and Style Paste

namespace {

GraphicWindowRecord* WindowShowing(GraphicRecord* g) {
    return g ? GraphicWindowRecordOf(g->window) : nullptr;
}

// Writes the picked-up groups into the object's attribute items; true when one was written, text items noted apart
// because the object is then laid out again.
bool PasteInto(GraphicRecord* g, ObjectEntry* e, const GraphicWindowRecord& w, bool& wroteText) {
    // The flags cover whole groups. If only a line width was picked up, the line group still
    // counts as copied, and the dash, caps and colour the window already had are written along
    // with it.
    bool line = w.copyFlags & kCopiedLine, fill = w.copyFlags & kCopiedFill, text = w.copyFlags & kCopiedText;
    bool wrote = false;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        uint16_t code = ItemCode(item);
        // A combined item and the separate ones are both served, so a style picked up from one
        // form can be pasted into the other. Only items the object already has are written; none
        // is added.
        if (line && code == kItemLineStyle) {
            ItemSetU16(item, 4, w.lineDash);
            ItemSetU16(item, 6, w.lineCaps);
            ItemSetF32(item, 8, w.lineSize);
            ItemSetU32(item, 12, w.lineColor);
        } else if (line && code == kItemLineKind) {
            ItemSetU16(item, 4, w.lineDash);
            ItemSetU16(item, 6, w.lineCaps);
        } else if (line && code == kItemLineSize) {
            ItemSetF32(item, 4, w.lineSize);
        } else if (line && code == kItemLineArrow) {
            // No arrows picked up: the object keeps its own.
            if (!(w.lineFore > 0 || w.lineBack >= 1)) continue;
            // The top four bits belong to the target and stay: 0x2003 with a picked-up arrow of 5
            // becomes 0x2005. Once either end has an arrow both ends are written, so a picked-up 0
            // clears the other end's low 12 bits.
            ItemSetU16(item, 4, uint16_t(w.lineFore | (ItemU16(item, 4) & 0xF000)));
            ItemSetU16(item, 6, uint16_t(w.lineBack | (ItemU16(item, 6) & 0xF000)));
        } else if (fill && code == kItemFillStyle) {
            ItemSetU16(item, 4, w.fillKind);
            ItemSetU16(item, 6, w.fillWide);
            ItemSetU32(item, 8, w.fillColor);
        } else if (fill && code == kItemFillKind) {
            ItemSetU16(item, 4, w.fillKind);
            ItemSetU16(item, 6, w.fillWide);
        } else if (fill && code == kItemFillColor) {
            ItemSetU32(item, 4, w.fillColor);
        } else if (text && code == kItemTextStyle) {
            ItemSetU16(item, 4, uint16_t(w.textFont));
            ItemSetU16(item, 6, uint16_t(w.textFace));
            ItemSetF32(item, 8, w.textSize);
            ItemSetU16(item, 12, w.textJust);
            // The picked-up spacing is a bare magnitude; its sign comes from the value being
            // replaced.
            ItemSetU16(item, 14, WithSignOf(ItemU16(item, 14), w.textLine));
            ItemSetU32(item, 16, w.textColor);
            wroteText = true;
        } else if (text && code == kItemTextFont) {
            ItemSetU16(item, 4, uint16_t(w.textFont));
            ItemSetU16(item, 6, uint16_t(w.textFace));
            wroteText = true;
        } else if (text && code == kItemTextSize) {
            ItemSetF32(item, 4, w.textSize);
            wroteText = true;
        } else if (text && code == kItemTextView) {
            ItemSetU16(item, 4, w.textJust);
            ItemSetU16(item, 6, WithSignOf(ItemU16(item, 6), w.textLine));
            wroteText = true;
        } else {
            // Skips the line below, so an item that was not written does not make the object count
            // as changed.
            continue;
        }
        wrote = true;
    }
    return wrote;
}

} // namespace

void StyleCopy(GraphicRecord* g) {
    GraphicWindowRecord* w = WindowShowing(g);
    ObjectEntry* e = w ? ObjIndexEntry(g, g->selIndex) : nullptr;
    if (!e) return;
    // Cleared only once there is an object to copy from, so a failed copy keeps the earlier one.
    // The values live in the window's ordinary attribute fields, so a style applied or a colour
    // picked before the paste changes what is pasted.
    w->copyFlags = 0;
    for (uint8_t* item = ObjItemFirst(g, e->offset); item; item = ObjItemNext(g, e->offset, item)) {
        switch (ItemCode(item)) {
        case kItemLineStyle:
            w->lineDash = ItemU16(item, 4);
            w->lineCaps = ItemU16(item, 6);
            w->lineSize = ItemF32(item, 8);
            w->lineColor = ItemU32(item, 12);
            w->copyFlags |= kCopiedLine;
            break;
        case kItemLineKind:
            w->lineDash = ItemU16(item, 4);
            w->lineCaps = ItemU16(item, 6);
            w->copyFlags |= kCopiedLine;
            break;
        case kItemLineSize:
            w->lineSize = ItemF32(item, 4);
            w->copyFlags |= kCopiedLine;
            break;
        case kItemLineArrow:
            // The top four bits are dropped because they stay with the object that owns them;
            // PasteInto keeps those of the target.
            w->lineFore = ItemU16(item, 4) & 0xFFF;
            w->lineBack = ItemU16(item, 6) & 0xFFF;
            w->copyFlags |= kCopiedLine;
            break;
        case kItemFillStyle:
            w->fillKind = ItemU16(item, 4);
            w->fillWide = ItemU16(item, 6);
            w->fillColor = ItemU32(item, 8);
            w->copyFlags |= kCopiedFill;
            break;
        case kItemFillKind:
            w->fillKind = ItemU16(item, 4);
            w->fillWide = ItemU16(item, 6);
            w->copyFlags |= kCopiedFill;
            break;
        case kItemFillColor:
            w->fillColor = ItemU32(item, 4);
            w->copyFlags |= kCopiedFill;
            break;
        case kItemTextStyle:
            w->textFont = ItemI16(item, 4);
            w->textFace = ItemI16(item, 6);
            w->textSize = ItemF32(item, 8);
            w->textJust = ItemU16(item, 12);
            w->textLine = Magnitude(ItemU16(item, 14));
            w->textColor = ItemU32(item, 16);
            w->copyFlags |= kCopiedText;
            break;
        case kItemTextFont:
            w->textFont = ItemI16(item, 4);
            w->textFace = ItemI16(item, 6);
            w->copyFlags |= kCopiedText;
            break;
        case kItemTextSize:
            w->textSize = ItemF32(item, 4);
            w->copyFlags |= kCopiedText;
            break;
        case kItemTextView:
            w->textJust = ItemU16(item, 4);
            w->textLine = Magnitude(ItemU16(item, 6));
            w->copyFlags |= kCopiedText;
            break;
        default:
            break;
        }
    }
    RedrawStyleItem(w, 48);
    RedrawStyleItem(w, 32);
    RedrawStyleItem(w, 64);
}

bool StylePaste(GraphicRecord* g) {
    GraphicWindowRecord* w = WindowShowing(g);
    if (!w || !g->objects) return false;
    std::vector<int32_t> targets;
    // With fewer than two objects selected the paste goes to the current object, whether it is
    // selected or not.
    if (g->selCount < 2) {
        ObjectEntry* current = ObjIndexEntry(g, g->selIndex);
        if (current && !(current->status & (kStatusDeleted | kStatusLocked))) targets.push_back(g->selIndex);
    } else {
        // Locked objects keep their attributes, as with every other attribute command.
        for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
            ObjectEntry* e = ObjIndexEntry(g, i);
            // One comparison tests all three bits: the object must be selected and neither deleted
            // nor locked.
            if (e && (e->status & (kStatusSelected | kStatusDeleted | kStatusLocked)) == kStatusSelected &&
                ObjIsEditable(g, e))
                targets.push_back(i);
        }
    }
    // One undo step for the whole paste, taken before anything changes.
    // The step keeps the whole blocks of the selected objects; a current object that is not selected is counted in
    // for the time of the recording.
    if (!targets.empty()) {
        ObjectEntry* current = g->selCount < 2 ? ObjIndexEntry(g, g->selIndex) : nullptr;
        bool marked = current && !(current->status & kStatusSelected);
        if (marked) current->status |= kStatusSelected;
        UndoRecordTextStyle(g);
        if (marked) current->status &= ~kStatusSelected;
    }
    bool any = false;
    for (int32_t i : targets) {
        // The targets are kept as indexes and looked up again here, so no entry pointer is held
        // across the undo recording.
        ObjectEntry* e = ObjIndexEntry(g, i);
        bool wroteText = false;
        if (!PasteInto(g, e, *w, wroteText)) continue;
        any = true;
        // New text attributes can change the layout, so this has to come before the bounds are
        // computed.
        if (wroteText) ObjNormalize(g, e);
        // Invalidated on both sides of ObjUpdateBounds, so the area before the change and the area
        // after it are both redrawn, for example when a thicker line makes the bounds grow.
        GraphicInvalEntry(g, e);
        ObjUpdateBounds(g, e);
        GraphicInvalEntry(g, e);
    }
    // A paste that met no item of the picked-up groups leaves the drawing as it was, and says so.
    if (any) GraphicMarkModified(g);
    return any;
}
