// Dynamic text fields and symbol label fields: texts computed from the project record, placeholders, label masks,
// fitted frames, the refresh before saving and the field pop-up's codes.
#include "render/fields.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/attribute_items.h"
#include "core/contact_slots.h"
#include "core/data_buffer.h"
#include "core/dates.h"
#include "core/edition.h"
#include "core/designation_columns.h"
#include "core/designations.h"
#include "core/edition.h"
#include "core/graphic_stores.h"
#include "core/graphic_window.h"
#include "core/window_layer.h"
#include "core/number_text.h"
#include "core/object_items.h"
#include "core/page_format.h"
#include "core/page_table.h"
#include "core/pen_state.h"
#include "core/project.h"
#include "core/pstring_table.h"
#include "core/shape_geometry.h"
#include "core/symbol_refs.h"
#include "core/system_helpers.h"
#include "core/text_measure.h"
#include "core/text_metrics.h"
#include "core/window_layer.h"
#include "render/render_state.h"
#include "render/text_box.h"
#include "texts/text_lookup.h"

namespace {

// When this bit is set in importWord, an 0xC6 label that resolves to nothing shows its stored text
// on the page, and SymFieldRefresh does not clear that text. SymFieldStoreText goes further and
// then keeps the stored text of whatever label fails to resolve.
constexpr uint32_t kHandTypedContacts = 0x8000; // reserved word after `window`: contact positions typed by hand

// How the argument is read depends on the item's code: 0xC1 and 0xC4 test it as a kind word, 0xC5
// and 0xCE take a column from its low byte, 0xC7 a field number from its low four bits, 0xC8 and
// 0xCF a text number from its low three.
uint32_t Argument(const uint8_t* item) {
    return ItemU32(item, offsetof(FieldItemHead, argument));
}

// A reference below 1 means the label is bound to nothing. Which table the number indexes follows
// from the item's code: 0xC6, 0xCE and 0xCF go to the Que functions, the other resolved kinds to
// the SymRef and Ken functions, so a reference must not be used without looking at the code first.
uint32_t Reference(const uint8_t* item) {
    return ItemU32(item, offsetof(FieldItemHead, reference));
}

uint16_t FieldCodeOf(const uint8_t* item) {
    return ItemU16(item, offsetof(TextItemHead, fieldCode));
}

// The short string a label field keeps after its head.
constexpr size_t kFieldStringAt = sizeof(FieldItemHead);

ShortString Template(const char* text) {
    return ShortStringFrom(text);
}

// FillNumberTemplate writes into the string it is given, so the template is copied into a short
// string first and the literal stays untouched.
ShortString Filled(const char* templ, int64_t value) {
    ShortString t = Template(templ);
    FillNumberTemplate(t, value);
    return t;
}

// A string of n bytes or fewer is left as it is. n must not be negative: it is turned into a
// size_t, where a negative value becomes a huge length.
void CutTo(ShortString& s, int n) {
    if (s.length > n) s = ShortStringFrom(ShortStringView(s), size_t(n));
}

bool IsEmpty(const ShortString& s) {
    return s.length == 0;
}

constexpr uint32_t kProLabelsFromReferences = 0x1; // a page document's label fields resolve their references

// A page document has no project to resolve its fields in: its page fields come from its own record, and what
// nothing can compute shows the text stored in the field.
bool PageDocumentFields() {
    return EditionCurrent() == Edition::Dornel;
}

// Outside a page document the page table's number wins, and the drawing record's own number is the
// fallback when the drawing has no owner page or the table gives 0 or less. The fields that
// compare or multiply page numbers go through here, so they agree on which page they are on.
int16_t PageNumberOf(const GraphicRecord* g) {
    if (PageDocumentFields()) return g->pageNumber;
    int16_t n = g->owner > 0 ? PgeGetNumber(uint32_t(g->owner)) : 0;
    return n > 0 ? n : g->pageNumber;
}

// The low four bits of the code pick the field and, for the two dates, the high byte picks the
// date format. When the page is not in the table, or the number has no case, out keeps what the
// caller put there; FieldGetText empties it beforehand, so such a field reads as empty.
void PageField(GraphicRecord* g, ShortString& out, uint16_t code) {
    auto page = uint32_t(g->owner);
    PageRecord record;
    if (!PgeGet(page, record)) return;
    uint16_t item = code & 15;
    switch (item) {
    case 0:
        out = Filled("####", PgeGetNumber(page));
        break;
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
        PgeGetText(out, page, item);
        CutTo(out, 250);
        break;
    case 10:
        // Bits 0x0002 and 0x0004 of the drawing's flags are the same ones SymFieldIsShown tests
        // for 0xC2 and 0xC3 labels, so these page fields come and go together with those labels.
        if (g->flags & 0x0002) PgeGetAnlText(out, page, pro.bmk);
        break;
    case 11:
        if (g->flags & 0x0004) PgeGetOrtText(out, page, pro.bmk);
        break;
    case 12:
        PageDateText(out, page, false, code >> 8);
        break;
    case 13:
        PageDateText(out, page, true, code >> 8);
        break;
    case 15:
        PgeGetFormatText(out, page);
        break;
    default:
        break;
    }
}

// Turns a page number into text, with "-" for no such page. Callers pass 0 when their search found
// nothing, and a number above pro.pages gives "-" as well.
void NeighbourNumber(ShortString& out, int32_t value) {
    if (value < 1 || uint32_t(value) > pro.pages)
        out = ShortStringFrom("-");
    else
        out = Filled("####", value);
}

// One pass over the page table collects the count, the nearest numbers on both sides of the own
// page, and the smallest and largest number. With pages 5, 1 and 2 and the own page 2 it finds
// count 3, below 1, above 5, first 1 and last 5, so the table need not be sorted.
void DocumentField(GraphicRecord* g, ShortString& out, const uint8_t* item, uint16_t code) {
    int32_t own = PageNumberOf(g);
    int32_t count = 0, below = INT_MIN, above = INT_MAX, first = INT_MAX, last = INT_MIN;
    for (uint32_t i = 1; i <= PgeCount(); ++i) {
        int32_t n = PgeGetNumber(i);
        // Pages numbered below 1 are left out of the count and of the first page. They still take
        // part in the other searches, where NeighbourNumber shows a result below 1 as "-": with
        // pages 0 and 3 and the own page 3, below becomes 0 and the field shows "-".
        if (n >= 1) {
            ++count;
            first = std::min(first, n);
        }
        last = std::max(last, n);
        if (n < own) below = std::max(below, n);
        if (n > own) above = std::min(above, n);
    }
    switch (code & 15) {
    case 0:
        out = count > 0 ? Filled("####", count) : ShortStringFrom("0");
        break;
    case 1:
        // The INT_MIN and INT_MAX start values mean that no page matched. They are mapped to 0
        // here because NeighbourNumber takes a value below 1 as no page.
        NeighbourNumber(out, below == INT_MIN ? 0 : below);
        break;
    case 2:
        NeighbourNumber(out, above == INT_MAX ? 0 : above);
        break;
    case 3:
        NeighbourNumber(out, first == INT_MAX ? 0 : first);
        break;
    case 4:
        NeighbourNumber(out, last == INT_MIN ? 0 : last);
        break;
    case 8:
        LageText(out, FieldGetPathNumber(g, item), pro.bmk & kBmkStyleMask);
        break;
    case 9: {
        const std::string& url = pro.url;
        size_t slash = url.find_last_of('/');
        out = ShortStringFrom(slash == std::string::npos ? std::string_view(url)
                                                         : std::string_view(url).substr(slash + 1));
        break;
    }
    case 10:
        out = Filled("page_####", own);
        break;
    default:
        break;
    }
}

// Counts the symbol references whose kind has 6 in bits 8 to 11, so 0x612 counts and 0x512 does
// not. Item 9 counts just those whose text 1 is not empty; an item other than 0 and 9 skips the
// loop and shows the count 0.
void DeviceCount(ShortString& out, uint16_t code) {
    int64_t count = 0;
    uint16_t item = code & 15;
    if (item == 0 || item == 9) {
        for (uint32_t i = 1; i <= SymRefCount(); ++i) {
            if ((SymRefGetKind(i) & 0xF00) != 0x600) continue;
            if (item == 9) {
                ShortString text1{};
                SymRefGetText(text1, i, 1);
                if (IsEmpty(text1)) continue;
            }
            ++count;
        }
    }
    out = Filled("####0", count);
}

// Takes the part of the window's URL after the last slash, or the whole URL when it has none. A
// window without a URL gives its title instead, and a drawing without a window leaves out as the
// caller prepared it.
void DocumentFileName(GraphicRecord* g, ShortString& out) {
    std::string url = g->window ? WindowCopyProxyURL(g->window) : std::string();
    if (url.empty()) {
        if (g->window) WindowGetTitle(g->window, out, 256);
        return;
    }
    size_t slash = url.find_last_of('/');
    out = ShortStringFrom(slash == std::string::npos ? std::string_view(url) : std::string_view(url).substr(slash + 1));
}

// A page document's path number: its column on the sheet and the drawing record's own page number.
int32_t FieldPathNumber(GraphicRecord* g, const uint8_t* item) {
    return FieldGetPathNumber(g, item);
}

// The text of a field of a page document: page fields from the drawing record, the path number by its own page
// number, the file name of its window; links between pages show nothing; everything else the field's own text.
void PageDocumentFieldText(GraphicRecord* g, ShortString& out, const uint8_t* item, uint16_t code) {
    uint16_t item15 = code & 15;
    switch (FieldGroup(code)) {
    case kFieldGroupPage:
        switch (item15) {
        case 0:
            out = Filled("####", g->pageNumber);
            return;
        case 1:
        case 2:
        case 10:
        case 11:
            // PageField looks its page up by the owner, so a drawing without an owner page leaves
            // these fields empty. The number and the dates around this case come from the drawing
            // record and need no owner.
            if (g->owner > 0) PageField(g, out, code);
            return;
        case 12:
        case 13: {
            PackedDate date = item15 == 12 ? g->createDate : g->modifyDate;
            // The format number comes from the high byte of the code, which can hold up to 255, so
            // it is clamped to the format table before use.
            DateFormatText(out, date, std::clamp(int(code >> 8), 0, kDateFormatCount - 1));
            return;
        }
        case 15:
            // The paper size counts down from A4: a masked size of 0 gives "A4", 1 gives "A3" and
            // 4 gives "A0". The orientation or other bits of pageFormat play no part because the
            // mask removes them first.
            out = ShortStringFrom("A");
            PStringAppendChar(out, uint8_t('4' - (g->pageFormat & kPaperSizeMask)));
            return;
        default:
            FieldGetOwnText(out, item);
            return;
        }
    case kFieldGroupDocument:
        // For the other document fields out stays empty, and with the editing aids FieldGetText
        // then fills in a placeholder. Their stored text is not lost by this, because
        // FieldRefreshText returns before computing the page count, the neighbour pages and the
        // page link in a page document.
        if (item15 == 8)
            LageText(out, FieldPathNumber(g, item), pro.bmk & kBmkStyleMask);
        else if (item15 == 9)
            DocumentFileName(g, out);
        return;
    default:
        FieldGetOwnText(out, item);
        return;
    }
}

// Classifies a field by its code alone, not by the text it yielded: shared texts live in the
// project or page record, computed ones are derived, and own ones are stored in the field. Codes
// 0x24 to 0x27 are shared, for example, while 0x20 is computed.
int32_t FieldTextKindOf(uint16_t code) {
    uint16_t group = FieldGroup(code), item = code & 15;
    switch (group) {
    case kFieldGroupDocString:
        return item >= 1 ? kFieldTextShared : kFieldTextComputed;
    case kFieldGroupPage:
        return item >= 4 && item <= 7 ? kFieldTextShared : kFieldTextComputed;
    case kFieldGroupDocument:
    case kFieldGroupDeviceCount:
        return kFieldTextComputed;
    default:
        return kFieldTextOwn;
    }
}

// Name of the "=" aspect, with the sign in front.
ShortString AspectPlaceholder(char sign, uint16_t code) {
    ShortString label{};
    GetFieldLabel(label, 184, code);
    ShortString out = ShortStringFrom(std::string(1, sign));
    PStringAppend(out, label);
    return out;
}

// The smallest edition's page and document fields: the drawing's own page number, dates and file name, or the
// field's stored text; page fields 10 and 11 only while the drawing's label mask shows "=" or "+".
void PlainFieldText(GraphicRecord* g, ShortString& out, const uint8_t* item, uint16_t code) {
    // g may be null here, which is why each branch that reads the drawing tests it. Without a
    // drawing the page and document fields fall through to their stored text, except page fields
    // 10 and 11, which stay empty because there is no label mask to ask.
    uint16_t group = FieldGroup(code), n = code & 15;
    if (g && group == kFieldGroupPage && n == 0) {
        out = Filled("####", g->pageNumber);
    } else if (g && group == kFieldGroupPage && (n == 12 || n == 13)) {
        DateTextOf(out, n == 12 ? g->createDate : g->modifyDate, code >> 8);
    } else if (group == kFieldGroupPage && (n == 10 || n == 11)) {
        if (g && (g->flags & (n == 10 ? 0x0002u : 0x0004u))) FieldGetOwnText(out, item);
    } else if (g && group == kFieldGroupDocument && n == 9) {
        std::string path = WindowCopyProxyURL(g->window);
        size_t slash = path.find_last_of('/');
        out = ShortStringFrom(slash == std::string::npos ? std::string_view(path)
                                                         : std::string_view(path).substr(slash + 1));
    } else {
        FieldGetOwnText(out, item);
    }
}

} // namespace

// ---- Dynamic text elements

void FieldGetOwnText(ShortString& out, const uint8_t* item) {
    // The result is emptied first, so a missing, short or damaged item leaves no text from an
    // earlier call behind.
    out = ShortString{};
    if (!item || ItemSize(item) < sizeof(TextItemHead)) return;
    // A length that does not fit its item marks a damaged item: no text.
    int32_t length = ItemI16(item, offsetof(TextItemHead, length));
    if (length != ItemTextLength(item)) return;
    out = ShortStringFrom(std::string_view(reinterpret_cast<const char*>(ItemTextBytes(item)), size_t(length)));
}

// Fills out with a label describing the field and changes the global pen's text colour as a side
// effect. A code without a label leaves out empty, so callers that want to know whether there is a
// placeholder must test the text.
void FieldGetPlaceholder(ShortString& out, uint16_t code) {
    out = ShortString{};
    // The colour is set ahead of the switch and so applies to codes without a label too. A caller
    // that goes on drawing other text has to set its own colour again.
    Pen.textColor = kColorPlaceholder;
    uint16_t group = FieldGroup(code), item = code & 15;
    switch (group) {
    case kFieldGroupOwn:
        GetFieldLabel(out, 184, 0);
        break;
    case kFieldGroupDocString:
        // The menu text is looked up by a four-character key ending in the item's digit, so item 3
        // asks for 'pFl3'. The digit is a single character, and the test keeps the item at 8 or
        // below.
        if (item <= 8) GetMenuText(out, 97, FourCC('p', 'F', 'l', char('0' + item)));
        break;
    case kFieldGroupPage:
        if (item == 1 || item == 2)
            GetFieldLabel(out, 184, code & 0xFF);
        else if (item >= 4 && item <= 7)
            GetMenuText(out, 97, item);
        else if (item == 10)
            out = AspectPlaceholder('=', 0x2A);
        else if (item == 11)
            out = AspectPlaceholder('+', 0x2B);
        break;
    case kFieldGroupDocument:
        if (item <= 4) GetFieldLabel(out, 184, code & 0xFF);
        break;
    default:
        break;
    }
}

// The order of the branches decides where a text comes from: first the edition that derives next
// to nothing, then a page document, then a drawing without an owner page, which can show only
// stored text, and last the full project lookup. The returned kind depends on the code alone, even
// when the text is empty.
int32_t FieldGetText(GraphicRecord* g, ShortString& out, const uint8_t* item, uint32_t mode) {
    out = ShortString{};
    if (!item || ItemSize(item) < sizeof(TextItemHead)) return kFieldTextOwn;
    uint16_t code = FieldCodeOf(item);
    if (EditionCurrent() == Edition::Fennik) {
        PlainFieldText(g, out, item, code);
    } else if (g && PageDocumentFields()) {
        PageDocumentFieldText(g, out, item, code);
    } else if (!g || g->owner < 1) {
        FieldGetOwnText(out, item);
    } else {
        switch (FieldGroup(code)) {
        case kFieldGroupDocString:
            if ((code & 15) <= 9) {
                ProGetString(out, code & 15, 250);
                CutTo(out, 250);
            }
            break;
        case kFieldGroupPage:
            PageField(g, out, code);
            break;
        case kFieldGroupDocument:
            DocumentField(g, out, item, code);
            break;
        case kFieldGroupDeviceCount:
            DeviceCount(out, code);
            break;
        default:
            FieldGetOwnText(out, item);
            break;
        }
    }
    // Placeholders appear just when the caller asks for the editing aids. FieldRefreshText passes
    // mode 0 for this reason; otherwise a placeholder would be written into the item as if it were
    // the field's text.
    if (IsEmpty(out) && (mode & kModeEditAids)) FieldGetPlaceholder(out, code);
    return FieldTextKindOf(code);
}

int32_t FieldGetPathNumber(GraphicRecord* g, const uint8_t* item) {
    FloatRect frame;
    if (!g || !ItemGetRect(item, frame)) return 0;
    float x = frame.x, w = frame.w;
    auto centre = int32_t(std::nearbyint(x + w * 0.5f));
    // A column width of 0 means there is no column grid. Returning here gives the page's base
    // number, 30 on page 3, and avoids dividing by zero below.
    if (g->pfad.w == 0) return PageNumberOf(g) * 10;
    float path = (float(centre) - g->pfad.x) / g->pfad.w + float(PageNumberOf(g) * 10);
    return int32_t(path);
}

// Outside a page document, own texts and document strings can be edited and document fields and
// counts cannot. Page fields are decided one by one through the bit mask below.
bool FieldIsEditable(uint16_t code) {
    // A page document's fields keep what is typed into them.
    if (PageDocumentFields()) return true;
    uint16_t group = FieldGroup(code), item = code & 15;
    if (group == kFieldGroupOwn || group == kFieldGroupDocString) return true;
    if (group != kFieldGroupPage) return false;
    // Bit n stands for page field n: field 4 has its bit set and is editable, while field 15, the
    // page format, has none and is not. A new page field stays read-only until its bit is added.
    constexpr uint16_t editable = (1 << 0) | (1 << 1) | (1 << 2) | (1 << 4) | (1 << 5) | (1 << 6) | (1 << 7) |
                                  (1 << 10) | (1 << 11) | (1 << 12) | (1 << 13);
    return (editable >> item) & 1;
}

// Walks the items of the entry's block and returns the code of the last main item long enough to
// hold one, or 0 when there is none. As 0 is also the code of an own text, the caller cannot tell
// the two apart from the result.
uint16_t ObjGetFieldCode(GraphicRecord* g, ObjectEntry* entry) {
    uint16_t code = 0;
    if (!g || !entry) return 0;
    for (uint8_t* item = ObjItemFirst(g, entry->offset); item; item = ObjItemNext(g, entry->offset, item))
        if (ItemIsMain(ItemCode(item)) && ItemSize(item) >= sizeof(TextItemHead)) code = FieldCodeOf(item);
    return code;
}

// Writes the code into each main item that ObjGetFieldCode would consider, so a later read gives
// the new code whichever item it ends on. The size test keeps the write inside items too short to
// have the code word.
void ObjSetFieldCode(GraphicRecord* g, ObjectEntry* entry, uint16_t code) {
    if (!g || !entry) return;
    for (uint8_t* item = ObjItemFirst(g, entry->offset); item; item = ObjItemNext(g, entry->offset, item))
        if (ItemIsMain(ItemCode(item)) && ItemSize(item) >= sizeof(TextItemHead))
            ItemSetU16(item, offsetof(TextItemHead, fieldCode), code);
}

// Reads the dates from the page table, unlike the page-document and smallest-edition paths, which
// use the dates in the drawing record. An unknown page gives an empty text.
void PageDateText(ShortString& out, uint32_t page, bool modified, int dateFormat) {
    out.length = 0;
    PageRecord record;
    if (!PgeGet(page, record)) return;
    DateTextOf(out, modified ? record.modify : record.create, dateFormat);
}

void DateTextOf(ShortString& out, PackedDate date, int dateFormat) {
    out.length = 0;
    // Formatting through the locale is slow and every redraw asks again: each text is made once and kept by its
    // date and the pattern it was made with, so a changed date or date format table makes a new one.
    const ShortString& pattern = DateFormatTable[std::clamp(dateFormat, 0, kDateFormatCount - 1)];
    // The raw bytes of the date come first and have a fixed length, so date and pattern cannot run
    // into each other and the key needs no separator.
    std::string key(reinterpret_cast<const char*>(&date), sizeof date);
    key.append(reinterpret_cast<const char*>(pattern.text), pattern.length);
    static std::unordered_map<std::string, ShortString> texts;
    auto found = texts.find(key);
    if (found != texts.end()) {
        out = found->second;
        return;
    }
    DateFormatText(out, date, dateFormat);
    // Emptying the map at 4096 entries bounds its memory. It is done before the new text is added,
    // so that one is kept, and callers are not affected because they receive copies.
    if (texts.size() >= 4096) texts.clear();
    texts.emplace(std::move(key), out);
}

// Maps a pop-up item to a field code; FieldCodeToMenuItem is the way back, so a change to one
// needs the matching change in the other. Separators and unknown items give 0, which is also the
// code of an own text.
uint16_t FieldMenuItemToCode(int32_t item, int32_t dateFormat) {
    if (PageDocumentFields() && item >= 25) {
        // The page-document menu has no page-map fields and no logo: path number, file name, then the notes.
        static constexpr uint16_t kCodes[9] = {0, 0x38, 0x39, 0, 0x40, 0x41, 0x43, 0x42, 0x44};
        // Index 0 of the table belongs to item 25, so item 26 gives 0x38 and item 30 gives 0x41.
        // Items above 33 lie past the table and give 0 without reading it.
        return item <= 33 ? kCodes[item - 25] : 0;
    }
    if (PageDocumentFields() && (item < 3 || item == 12)) return 0;
    if (item == 1) return 0x00;
    // Items 3 to 11 and codes 0x10 to 0x18 run in step, so item 5 gives 0x12. In the same way the
    // next line turns item 23 into 0x26.
    if (item >= 3 && item <= 11) return uint16_t(0x10 + item - 3);
    if (item >= 21 && item <= 24) return uint16_t(0x24 + item - 21);
    switch (item) {
    case 13:
        return 0x20;
    case 14:
        return 0x21;
    case 15:
        return 0x2F;
    case 16:
        return 0x22;
    case 17:
        // The date format travels in the high byte of the code, so format 2 gives 0x22C. It must
        // lie in 0 to 255, since the result is cut to 16 bits.
        return uint16_t(0x2C | (dateFormat << 8));
    case 18:
        return uint16_t(0x2D | (dateFormat << 8));
    case 19:
        return 0x2A;
    case 20:
        return 0x2B;
    case 26:
        return 0x30;
    case 27:
        return 0x31;
    case 28:
        return 0x32;
    case 29:
        return 0x33;
    case 30:
        return 0x34;
    case 31:
        return 0x38;
    case 32:
        return 0x39;
    case 34:
        return 0x40;
    case 35:
        return 0x41;
    case 36:
        // Items 36 and 37 follow the order of the menu, not of the codes: 0x43 comes before 0x42.
        // The page-document table above has the same order, and sorting either would swap two menu
        // entries.
        return 0x43;
    case 37:
        return 0x42;
    case 38:
        return 0x44;
    case 40:
        return 0x50;
    default:
        Beep();
        return 0;
    }
}

namespace {

// The one selected entry on an editable layer, none unless exactly one is selected.
ObjectEntry* SingleSelected(GraphicRecord* g) {
    // The stored count is a quick way out, and the loop then finds the entry itself. It also gives
    // none when the selected entry is not editable, or when the status bits mark a second editable
    // entry despite a count of 1.
    if (!g || g->selCount != 1) return nullptr;
    ObjectEntry* found = nullptr;
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || !(e->status & kStatusSelected) || !ObjIsEditable(g, e)) continue;
        if (found) return nullptr;
        found = e;
    }
    return found;
}

} // namespace

// Returns 0 when the selection is not exactly one editable field, which matches no menu item.
int32_t FieldGetPopupItem(GraphicRecord* g) {
    ObjectEntry* e = SingleSelected(g);
    if (!e || ObjStatusKind(e->status) != kKindFeld) return 0;
    return FieldCodeToMenuItem(ObjGetFieldCode(g, e));
}

int32_t FieldCurrentMenuItem(GraphicRecord* g) {
    return FieldGetPopupItem(g);
}

// Looks at the low byte's parts of the code and ignores the date format, so 0x02C and 0x22C both
// give item 17. Codes without a menu entry give 0.
int32_t FieldCodeToMenuItem(uint16_t code) {
    uint16_t item = code & 15;
    switch (FieldGroup(code)) {
    case kFieldGroupOwn:
        return 1;
    case kFieldGroupDocString:
        return item + 3;
    case kFieldGroupPage: {
        // Indexed by the page field number: field 0 is menu item 13, field 4 is item 21 and field
        // 12 is item 17. A 0 marks a field number that no menu item produces.
        constexpr int8_t items[16] = {13, 14, 16, 0, 21, 22, 23, 24, 0, 0, 19, 20, 17, 18, 0, 15};
        return items[item];
    }
    case kFieldGroupDocument:
        // A page document's menu is shorter, so its path number and file name sit at items 26 and
        // 27 instead of 31 and 32. These positions must agree with the table in
        // FieldMenuItemToCode.
        if (PageDocumentFields()) return item == 8 ? 26 : item == 9 ? 27 : 0;
        if (item <= 4) return 26 + item;
        if (item == 8 || item == 9) return 31 + item - 8;
        return 0;
    default:
        return 0;
    }
}

// Returns 1 when the code was changed and 0 when there was nothing to do, including when the field
// already has the code. The stored text is not touched; it follows at the next FieldRefreshText.
int32_t FieldSetCode(GraphicRecord* g, uint16_t code) {
    ObjectEntry* e = SingleSelected(g);
    if (!e || ObjStatusKind(e->status) != kKindFeld || ObjGetFieldCode(g, e) == code) return 0;
    ObjSetFieldCode(g, e, code);
    return 1;
}

// ---- Label fields

ShortString SymFieldStoredText(const uint8_t* item) {
    return ItemShortString(item, kFieldStringAt);
}

// 0xC6 also takes its reference from the Que table but is not counted here, so this test cannot be
// used to decide how to read a reference.
bool SymFieldIsQueCompanion(uint32_t kind) {
    return kind == 0xCE || kind == 0xCF;
}

// Resolves a label through its reference and returns the length of the text. A 0 means a known
// kind with nothing to show, while -1 means an item that is too short or a kind it cannot resolve,
// 0xC2 among them. SymFieldRefresh relies on the difference to leave unknown kinds alone.
int32_t SymFieldGetText(ShortString& out, const uint8_t* item, uint32_t flags) {
    out = ShortString{};
    if (!item || ItemSize(item) < 28) return -1;
    uint8_t kind = uint8_t(ItemCode(item));
    uint32_t arg = Argument(item), ref = Reference(item);
    switch (kind) {
    case 0xC1:
        KenGetDesignationCol(out, ref, flags);
        break;
    case 0xC3:
        KenGetOrtCol(out, ref, flags);
        break;
    case 0xC4:
        SymRefGetMainLageText(out, ref, flags);
        break;
    case 0xC5:
        SymRefGetPinLabelCol(out, ref, int(arg & 0xFF));
        break;
    case 0xC6:
        QueGetLageText(out, ref, flags);
        break;
    case 0xC7:
        SymRefGetArticleField(out, ref, int(arg & 15));
        break;
    case 0xC8:
        SymRefGetTextCol(out, ref, arg & 7);
        break;
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
        // Subtracting 0xC8 numbers the four free texts from 1, so 0xC9 asks for text 1 and 0xCC
        // for text 4.
        SymRefGetFieldText(out, ref, arg, kind - 0xC8);
        break;
    case 0xCD:
        out = SymFieldStoredText(item);
        break;
    case 0xCE:
        QueGetPinLabel(out, ref, int(arg & 0xFF));
        break;
    case 0xCF:
        QueGetText(out, ref, int(arg & 7));
        break;
    default:
        return -1;
    }
    return out.length;
}

// The result is in most cases the masked bit itself, not 1, so callers have to test it for
// non-zero rather than compare it with 1. A missing drawing or item, or an unknown kind, counts as
// hidden.
uint32_t SymFieldIsShown(GraphicRecord* g, const uint8_t* item) {
    if (!g || !item) return 0;
    uint8_t kind = uint8_t(ItemCode(item));
    uint32_t mask = g->flags, arg = Argument(item);
    switch (kind) {
    case 0xC1:
        return mask & 0x0001;
    case 0xC2:
        return mask & 0x0002;
    case 0xC3:
        return mask & 0x0004;
    case 0xC4:
        switch (arg & 0x700) {
        case 0x100:
            // The mask 0xF7F ignores bit 0x80, so 0x191 is treated like 0x111. These two kinds do
            // not look at the drawing's label mask: they show when their own bit 0x1000 is set and
            // bit 0x0004 of pro.bmk is clear.
            if ((arg & 0xF7F) == 0x111 || (arg & 0xF7F) == 0x112) return !(pro.bmk & 0x0004) && (arg & 0x1000) ? 1 : 0;
            return mask & 0x0008;
        case 0x200:
        case 0x300:
            return (pro.bmkCompact & 0x0004) ? 0 : mask & 0x0008;
        case 0x400:
        case 0x500:
            return (pro.bmk & 0x0004) ? 0 : mask & 0x0008;
        case 0x600:
            return mask & 0x0008;
        default:
            return 0;
        }
    case 0xC5:
        // The kind of the referenced symbol picks the mask bit: pin labels of 0x20C symbols have a
        // switch of their own, 0x2000. The mask 0x71F lets variants with bit 0x800 through, so
        // 0xA0C matches as well.
        return (SymRefGetKind(Reference(item)) & 0x71F) == 0x20C ? mask & 0x2000 : mask & 0x0010;
    case 0xC6:
        return mask & 0x0020;
    case 0xC7:
        return mask & 0x0040;
    case 0xC8:
        return mask & 0x0080;
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
        // Each free text has its own bit, one place further left per kind: 0xC9 tests 0x0100 and
        // 0xCB tests 0x0400.
        return mask & (0x0100u << (kind - 0xC9));
    case 0xCD:
        return mask & 0x1000;
    case 0xCE:
        return mask & 0x0010;
    case 0xCF:
        // The shift lines these texts up with the labels of symbols: text 0 uses the bit of 0xC8,
        // text 1 that of 0xC9 and text 4 that of 0xCC, so one switch governs both.
        return mask & (0x0080u << (arg & 7));
    default:
        return 0;
    }
}

int32_t SymFieldTextKind(const uint8_t* item) {
    if (!item) return 0;
    uint8_t kind = uint8_t(ItemCode(item));
    uint32_t arg = Argument(item);
    if ((kind >= 0xC9 && kind <= 0xCC) || kind == 0xCD) return 3;
    // Text 0 of a 0x600 kind is the exception with result 0. An argument of 0x603 asks for text 3
    // and gives 3, while 0x601 with its text number cleared, 0x600, gives 0.
    if (kind == 0xC8) return ((arg & 7) == 0 && (arg & 0xF00) == 0x600) ? 0 : 3;
    if (kind == 0xC7) {
        switch (arg & 15) {
        case 1:
            return 2;
        case 11:
            return 1;
        case 7:
            return 3;
        default:
            return 0;
        }
    }
    return 0;
}

namespace {

// Builds the mask of a designation from its style. Kind 0x80B has bit 0x800 and a low part of 11,
// which gives the letter K: with signs shown, style 2 makes "-K###", style 4 "-K####" and style 5
// "-###K#". Without bit 0x800 the letter is "?", and an unlisted style leaves just the sign.
ShortString DesignationTemplate(uint32_t kind, uint32_t flags) {
    ShortString out = ShortStringFrom((flags & kBmkShowSigns) ? "-" : "");
    std::string letter = (kind & 0x800) ? std::string(1, char(64 + (kind & 31))) : std::string("?");
    switch (flags & kBmkStyleMask) {
    case 2:
        PStringAppend(out, letter + "###");
        break;
    case 4:
        PStringAppend(out, letter + "####");
        break;
    case 5:
        PStringAppend(out, "###" + letter + "#");
        break;
    case 0:
        PStringAppend(out, "???");
        break;
    default:
        break;
    }
    return out;
}

// The designation as the symbol editor shows it: the designation template, with the aspect's label and a line
// break before it when "=" stands on its own line.
ShortString CanvasDesignationText(uint32_t kind, uint32_t flags) {
    ShortString out{};
    if (flags & 0x4000) {
        ShortString aspect{};
        GetFieldLabel(aspect, 194, 0);
        CutTo(aspect, 4);
        out = ShortStringFrom((flags & kBmkShowSigns) ? "=" : "");
        PStringAppend(out, aspect);
        // Character 13 starts a second line, which is why 0xC1 frames are measured with
        // TextBoxForString and not with the one-line fit used for the other short labels.
        PStringAppendChar(out, 13);
    }
    PStringAppend(out, DesignationTemplate(kind, BmkFlagsForKind(flags, kind)));
    return out;
}

ShortString PositionTemplate(uint32_t flags) {
    ShortString out = ShortStringFrom((flags & kBmkShowSigns) ? "/" : "");
    PStringAppend(out, (flags & kBmkStyleMask) == 4 ? "####" : "###.#");
    return out;
}

ShortString LocationPlaceholder(uint32_t flags) {
    ShortString label{};
    GetFieldLabel(label, 195, 0);
    // Four characters keep the French word whole; the German and English words are three.
    CutTo(label, 4);
    ShortString out = ShortStringFrom((flags & kBmkShowSigns) ? "+" : "");
    PStringAppend(out, label);
    return out;
}

// The first article type key of a canvas's article types (field 0 of the table's first record), cut to 63 bytes.
ShortString TypeKeyOfArticles(PStringTable* articles) {
    ShortString key{};
    if (articles) PStringTableGet(articles, PStringTableRecordOffset(articles, 1), 0, key);
    CutTo(key, 63);
    return key;
}

ShortString ArticleFieldLabel(uint32_t field) {
    ShortString out{};
    GetFieldLabel(out, 199, int32_t(field));
    return out;
}

// Texts 1 to 4 have their own label lists, 201 to 204, and higher numbers share one menu text. For
// text 0 the label depends on the symbol's kind, where bits above the low twelve are ignored.
ShortString DenotationTemplate(uint32_t kind, uint32_t textNumber) {
    ShortString out{};
    if (textNumber >= 1 && textNumber <= 4) {
        GetFieldLabel(out, 200 + int32_t(textNumber), 0);
        return out;
    }
    if (textNumber >= 5) {
        GetMenuText(out, 97, FourCC("pAll"));
        return out;
    }
    switch (kind & 0xF00) {
    case 0x100:
        if ((kind & 0xFFF) == 0x112)
            GetFieldLabel(out, 256, 274);
        else if ((kind & 0xFFF) == 0x111)
            GetFieldLabel(out, 256, 273);
        else if ((kind & 0xFFF) == 0x100)
            GetFieldLabel(out, 256, 256);
        else
            GetFieldLabel(out, 200, 8);
        break;
    case 0x600:
        GetFieldLabel(out, 198, int32_t(kind & 31));
        break;
    case 0xC00:
    case 0xD00:
    case 0xE00:
        out = ShortStringFrom("00.00.000");
        break;
    default:
        GetFieldLabel(out, 200, 8);
        break;
    }
    return out;
}

// Expects a kind from 0xC9 to 0xCC, which gives the lists 201 to 204. These are the lists
// DenotationTemplate uses for texts 1 to 4, so both show the same words.
ShortString FreeTextLabel(uint8_t kind) {
    ShortString out{};
    GetFieldLabel(out, 201 + (kind - 0xC9), 0);
    return out;
}

ShortString GeneralLabel() {
    ShortString out{};
    GetFieldLabel(out, 205, 0);
    return out;
}

// The kind carries two values: its low five bits choose the label and the bits from 8 up are the
// number filled into it. Kind 0x305 takes label 5 and fills in 3.
ShortString IoLabel(int32_t kind) {
    ShortString out{};
    GetFieldLabel(out, 198, kind & 31);
    FillNumberTemplate(out, kind >> 8);
    return out;
}

// The smallest edition's mask for an empty label with the editing aids: it knows no designations, only the field's
// own flags; empty for an "=" field.
ShortString PlainLabelPlaceholder(const uint8_t* item) {
    uint8_t kind = uint8_t(ItemCode(item));
    uint32_t arg = Argument(item);
    ShortString out{};
    switch (kind) {
    case 0xC1:
        out = ShortStringFrom("-?###");
        // Position 1 holds the question mark, which is replaced in place while the length stays
        // the same: an argument of 0x80B turns the mask into "-K###".
        if (arg & 0x800) out.text[1] = char(64 + (arg & 31));
        break;
    case 0xC3:
        GetFieldLabel(out, 195, 0);
        break;
    case 0xC4:
    case 0xC6:
        out = ShortStringFrom("/###.#");
        break;
    case 0xC5:
    case 0xCE:
        out = ShortStringFrom("##");
        break;
    case 0xC7:
        GetFieldLabel(out, 199, int32_t(arg & 15));
        break;
    case 0xC8:
        out = DenotationTemplate(SymRefGetKind(Reference(item)), arg & 7);
        break;
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
    case 0xCD:
        GetFieldLabel(out, kind, 0);
        break;
    case 0xCF:
        if (arg & 7)
            GetFieldLabel(out, 200, int32_t(arg & 7));
        else
            GetFieldLabel(out, 1536, 0);
        break;
    default:
        break;
    }
    return out;
}

// The placeholder a page shows for an empty label with the editing aids; empty when the kind has none.
ShortString PagePlaceholder(const uint8_t* item, uint32_t flags) {
    uint8_t kind = uint8_t(ItemCode(item));
    uint32_t arg = Argument(item);
    switch (kind) {
    case 0xC1:
        // Setting bit 0x80 before comparing makes 0x100 and 0x180 match alike. For these the
        // letter and digit mask is not used.
        if (((arg | 0x80) & 0xFFF) == 0x180) return ShortStringFrom("???");
        return DesignationTemplate(arg, BmkFlagsForKind(flags, arg));
    case 0xC3:
        return LocationPlaceholder(flags);
    case 0xC4:
        // Arguments 0x100 to 0x10F, after the higher bits are disregarded only up to bit 11, get a
        // position mask; 0x111, for one, has no placeholder and stays empty.
        return (arg & 0xFF0) == 0x100 ? PositionTemplate(flags) : ShortString{};
    case 0xC5:
    case 0xCE: {
        // A pin label that resolves to nothing shows its stored text in preference to the general
        // "##". The caller treats the result as a placeholder either way and gives it the
        // placeholder colour.
        ShortString stored = SymFieldStoredText(item);
        return IsEmpty(stored) ? ShortStringFrom("##") : stored;
    }
    case 0xC7:
        return ArticleFieldLabel(arg & 15);
    case 0xC8:
        return DenotationTemplate(SymRefGetKind(Reference(item)), arg & 7);
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
        return FreeTextLabel(kind);
    case 0xCD:
        return GeneralLabel();
    case 0xCF:
        return (arg & 7) == 0 ? IoLabel(QueGetKind(Reference(item))) : ShortString{};
    default:
        return ShortString{};
    }
}

} // namespace

namespace {

// A page document's label: its reference's text, else the text stored in the field (which the page file carries),
// else with the editing aids the placeholder of its kind in red.
void PageDocumentLabelText(GraphicRecord* g, ShortString& out, const uint8_t* item) {
    uint32_t flags = KenGetDisplayFlags(g->window);
    SymFieldGetDocumentText(out, item, flags);
    if (!IsEmpty(out) || !(DrawMode & kModeEditAids)) return;
    uint8_t kind = uint8_t(ItemCode(item));
    // PagePlaceholder has nothing for 0xC6 and covers only some 0xC4 arguments, so in a page
    // document both kinds get the position mask directly.
    ShortString p = kind == 0xC4 || kind == 0xC6 ? PositionTemplate(flags) : PagePlaceholder(item, flags);
    if (IsEmpty(p)) return;
    out = p;
    Pen.textColor = kColorPlaceholder;
}

} // namespace

// The reference is followed when it is at least 1 and the project's flags allow it. If that is not
// the case, or the lookup yields nothing, the stored text is the result; no placeholder is added
// and the pen is not touched.
void SymFieldGetDocumentText(ShortString& out, const uint8_t* item, uint32_t flags) {
    out = ShortString{};
    if (!item || ItemSize(item) < 28) return;
    if (Reference(item) >= 1 && (pro.flags & kProLabelsFromReferences)) SymFieldGetText(out, item, flags);
    if (IsEmpty(out)) out = SymFieldStoredText(item);
}

ShortString SymFieldPlaceholder(const uint8_t* item, uint32_t bmkFlags) {
    if (!item || ItemSize(item) < 28) return ShortString{};
    return PagePlaceholder(item, bmkFlags);
}

// Picks the text a label shows on the page and returns its text kind. The pen's text colour is
// changed when a placeholder is shown, so the caller should set the label's normal colour before
// the call and draw after it.
int32_t SymFieldGetDisplayText(GraphicRecord* g, ShortString& out, const uint8_t* item) {
    out = ShortString{};
    if (!g || !item || ItemSize(item) < 28) return 0;
    if (EditionCurrent() == Edition::Fennik) {
        // Nothing is derived from the drawing: a label shows what is stored in it, or its mask while editing.
        out = SymFieldStoredText(item);
        if (IsEmpty(out) && (DrawMode & kModeEditAids)) {
            out = PlainLabelPlaceholder(item);
            if (!IsEmpty(out)) Pen.textColor = kColorPlaceholder;
        }
        return SymFieldTextKind(item);
    }
    if (PageDocumentFields()) {
        PageDocumentLabelText(g, out, item);
        return SymFieldTextKind(item);
    }
    if (g->owner < 1) {
        out = SymFieldStoredText(item);
        return SymFieldTextKind(item);
    }
    uint32_t flags = KenGetDisplayFlags(g->window);
    SymFieldGetText(out, item, flags);
    if (IsEmpty(out)) {
        // A contact position typed by hand has no slot to resolve from, so the stored text is
        // tried before the placeholder. For other kinds the stored text is not consulted on a
        // project page.
        if (uint8_t(ItemCode(item)) == 0xC6 && (g->importWord & kHandTypedContacts)) out = SymFieldStoredText(item);
        if (IsEmpty(out) && (DrawMode & kModeEditAids)) {
            ShortString p = PagePlaceholder(item, flags);
            if (!IsEmpty(p)) {
                out = p;
                Pen.textColor = kColorPlaceholder;
            }
        }
    }
    // A text that begins with "<" is handled like a placeholder: shown in the placeholder colour
    // with the editing aids and dropped without them. The test comes last so that it covers
    // resolved, stored and placeholder texts alike.
    if (!IsEmpty(out) && out.text[0] == '<') {
        if (DrawMode & kModeEditAids)
            Pen.textColor = kColorPlaceholder;
        else
            out = ShortString{};
    }
    return SymFieldTextKind(item);
}

namespace {

// The stored label of the 'qPin' block that directly follows the block holding the item; empty when none does.
ShortString FollowingPinLabel(GraphicRecord* g, const uint8_t* item) {
    // An offset of 0 means the item could not be located in the drawing, and the loop is then not
    // entered. Otherwise blocks are matched by byte range: an item at 416 lies in a block at 400
    // of size 64, and the block looked at next starts at 464, whatever the order of the index.
    uint32_t at = ObjOffsetOfPointer(g, item);
    for (int32_t i = 1; at && i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        uint32_t size = e ? ObjBlockSize(g, e->offset) : 0;
        if (!e || at < e->offset || at >= e->offset + size) continue;
        uint32_t next = e->offset + size;
        if (ObjBlockTag(g, next) != FourCC("qPin")) return ShortString{};
        return SymFieldStoredText(ObjFindMainItem(g, next));
    }
    return ShortString{};
}

} // namespace

// Gives the text a label shows in the symbol editor, where there is no project reference to
// follow. Kinds 0xC1, 0xC3, 0xC4 and 0xC6 show a mask made from the canvas's kind and the
// project's style; most others prefer their stored text. The result is 1 for the article fields
// after field 0 and for 0xC9 to 0xCD.
int32_t SymFieldGetCanvasText(GraphicRecord* g, const uint8_t* item, ShortString& out) {
    out = ShortString{};
    if (!g || !item || ItemSize(item) < 28) return 0;
    constexpr uint32_t kBlue = 0x0000AA;
    uint8_t kind = uint8_t(ItemCode(item));
    uint32_t arg = Argument(item), canvasKind = g->symKind, flags = pro.bmk;
    ShortString stored = SymFieldStoredText(item);
    // The pen's colour is changed only when the placeholder is used, so a stored text keeps the
    // colour set before the call.
    auto storedOr = [&](const ShortString& placeholder, uint32_t colour) {
        if (!IsEmpty(stored)) {
            out = stored;
        } else {
            out = placeholder;
            Pen.textColor = colour;
        }
    };
    switch (kind) {
    case 0xC1:
        out = CanvasDesignationText(canvasKind, flags);
        Pen.textColor = kBlue;
        return 0;
    case 0xC3:
        out = LocationPlaceholder(flags);
        Pen.textColor = kBlue;
        return 0;
    case 0xC4: {
        out = ShortString{};
        // The two kinds get an arrow on opposite sides of the mask: with signs shown and a style
        // other than 4, 0x101 gives "</###.#" and 0x102 gives "/###.#>".
        if ((canvasKind & 0xFFF) == 0x101) PStringAppend(out, "<");
        PStringAppend(out, PositionTemplate(flags));
        if ((canvasKind & 0xFFF) == 0x102) PStringAppend(out, ">");
        Pen.textColor = kBlue;
        return 0;
    }
    case 0xC5:
    case 0xCE:
        storedOr(ShortStringFrom("##"), kColorPlaceholder);
        return 0;
    case 0xC6: {
        bool mode4 = (flags & kBmkStyleMask) == 4;
        std::string sign = (flags & kBmkShowSigns) ? "/" : "";
        int32_t number = int32_t((arg >> 8) & 0xFF);
        if ((canvasKind & 0xF00) == 0xE00) {
            out = ShortStringFrom(sign + (mode4 ? "0000" : "000.0"));
            // The longer mask has one digit after the point, so the number is multiplied by ten to
            // end up before it: 7 is passed as 70. The four-digit mask has no such digit and takes
            // the number as it is.
            FillNumberTemplate(out, mode4 ? number : number * 10);
        } else if ((canvasKind & 0xF00) == 0xD00) {
            out = ShortStringFrom(sign + (mode4 ? "0000" : "000.0"));
            if (number != 0) {
                // The number replaces the last character as a single digit, so it has to be 1 to
                // 9: with signs, 3 gives "/000.3", or "/0003" in style 4.
                out.text[out.length - 1] = uint8_t('0' + number);
            } else {
                // The contact's first pin label, from the 'qPin' field that directly follows this one.
                ShortString pin = FollowingPinLabel(g, item);
                // The first character of a pin label with two or more characters becomes the last
                // digit, so a label "13" gives "/000.1". A shorter or missing label leaves the 0
                // of the mask.
                if (pin.length >= 2) out.text[out.length - 1] = pin.text[0];
            }
        }
        Pen.textColor = kBlue;
        return 0;
    }
    case 0xC7:
        // Article field 0 is the type key and comes from the canvas's own article table, not from
        // the text stored in the label. The placeholder shows when the table is missing or its
        // first key is empty.
        if ((arg & 15) == 0) {
            ShortString key = TypeKeyOfArticles(g->articles);
            if (IsEmpty(key)) {
                out = ArticleFieldLabel(0);
                Pen.textColor = kColorPlaceholder;
            } else {
                out = key;
            }
            return 0;
        }
        storedOr(ArticleFieldLabel(arg & 15), kColorPlaceholder);
        return 1;
    case 0xC8:
        storedOr(DenotationTemplate(canvasKind, arg & 7), kBlue);
        return 0;
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC: {
        ShortString p{};
        if (FieldGroup(uint16_t(arg)) != 0)
            FieldGetPlaceholder(p, uint16_t(arg));
        else
            p = FreeTextLabel(kind);
        storedOr(p, kColorPlaceholder);
        return 1;
    }
    case 0xCD:
        storedOr(GeneralLabel(), kColorPlaceholder);
        return 1;
    case 0xCF: {
        uint32_t n = arg & 7;
        ShortString p{};
        // On a canvas the reference of text 0 holds the kind word itself. On a page it is an
        // index, and PagePlaceholder asks QueGetKind for the kind before using the same label.
        if (n == 0)
            p = IoLabel(int32_t(Reference(item)));
        else if (n <= 3)
            GetFieldLabel(p, 200 + int32_t(n), 0);
        storedOr(p, kBlue);
        return 0;
    }
    default:
        return 0;
    }
}

// ---- Frames

void TextBoxForString(const uint8_t* item, FloatRect& out, const ShortString& text, int32_t minimumChars) {
    // The text size is read from the global pen, so the item's text attributes must be in the pen
    // before a frame is computed. The same holds for SymFieldFitFrame.
    float size = Pen.textSize;
    float w = 0, h = size;
    TextMeasureLines(text, w, h, RenderTextEncoding);
    // The minimum width is applied before the fraction is cut off, so the frame has a whole width
    // and an empty or very short text still gets a box.
    w = std::trunc(std::max(TextLineHeight(size, minimumChars), w));
    TextPlaceBox(item, out, w, -h, 0);
}

void SymFieldFitFrame(const uint8_t* item, FloatRect& out, const ShortString& text, int32_t minimumChars,
                      int32_t anchor) {
    float size = Pen.textSize;
    float minimum = TextLineHeight(size, minimumChars);
    // An empty text is not measured; it gets the minimum width, which keeps the frame from
    // collapsing.
    float w = IsEmpty(text) ? minimum : TextMinLineWidth(text, minimum);
    TextPlaceBox(item, out, w, size, anchor);
}

namespace {

// Chooses how a label's frame is measured and how many characters it must at least have room for.
// The anchor is passed on for just some kinds: 0xC3, 0xC4 and 0xC6 use 0, and 0xC1 may have two
// lines and takes none.
void FrameForText(const uint8_t* item, FloatRect& out, const ShortString& text, int32_t anchor, bool canvasStored) {
    uint8_t kind = uint8_t(ItemCode(item));
    uint32_t arg = Argument(item);
    switch (kind) {
    case 0xC1:
        TextBoxForString(item, out, text, 5);
        break;
    case 0xC3:
        SymFieldFitFrame(item, out, text, 5, 0);
        break;
    case 0xC4:
    case 0xC6:
        SymFieldFitFrame(item, out, text, 4, 0);
        break;
    case 0xC5:
        SymFieldFitFrame(item, out, text, canvasStored ? 4 : 2, anchor);
        break;
    case 0xC7:
        SymFieldFitFrame(item, out, text, 6, anchor);
        break;
    case 0xCE:
        SymFieldFitFrame(item, out, text, 2, anchor);
        break;
    case 0xCF:
        // Text 0 of an 0xCF item is a short label with a minimum of 6 characters. Its other texts
        // are free text and share the general frame with the kinds below, hence the fall through.
        if ((arg & 7) == 0) {
            SymFieldFitFrame(item, out, text, 6, anchor);
            break;
        }
        [[fallthrough]];
    case 0xC8:
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
    case 0xCD:
        TextGetFrame(item, out, reinterpret_cast<const uint8_t*>(text.text), text.length, anchor);
        break;
    default:
        ItemGetRect(item, out);
        break;
    }
}

} // namespace

// Measures the resolved text, so the frame matches what a page shows. An item too short for a
// field head leaves out unchanged; otherwise out starts as the item's stored rectangle before the
// fitted frame replaces it. g may be null.
void SymFieldGetFrame(GraphicRecord* g, const uint8_t* item, FloatRect& out, int32_t anchor) {
    if (!item || ItemSize(item) < sizeof(FieldItemHead)) return;
    ItemGetRect(item, out);
    uint8_t kind = uint8_t(ItemCode(item));
    ShortString text{};
    if (EditionCurrent() == Edition::Fennik)
        text = SymFieldStoredText(item);
    else
        SymFieldGetText(text, item, KenGetDisplayFlags(g ? g->window : nullptr));
    // Pin labels, and all labels of a page document, show their stored text when the reference
    // yields nothing, so the frame has to be measured from that same text.
    if ((kind == 0xC5 || PageDocumentFields()) && IsEmpty(text)) text = SymFieldStoredText(item);
    FrameForText(item, out, text, anchor, false);
}

void SymFieldGetStoredFrame(GraphicRecord* g, const uint8_t* item, FloatRect& out, int32_t anchor) {
    if (!item || ItemSize(item) < sizeof(FieldItemHead)) return;
    ItemGetRect(item, out);
    uint8_t kind = uint8_t(ItemCode(item));
    ShortString text = SymFieldStoredText(item);
    // The frame holds the text the editor draws, two lines when "=" stands on its own line.
    if (kind == 0xC1) text = CanvasDesignationText(Argument(item), pro.bmk);
    // The mask 0x71F is the test SymFieldIsShown uses for these pin labels. On such a canvas the
    // smallest frame holds 4 characters, elsewhere 2.
    bool wide = kind == 0xC5 && g && (g->symKind & 0x71F) == 0x20C;
    FrameForText(item, out, text, anchor, wide);
}

// ---- Refresh

void SymFieldRefresh(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry) return;
    uint8_t* item = ObjFindMainItem(g, entry->offset);
    if (!item || ItemSize(item) < 28) return;
    ShortString text{};
    if (EditionCurrent() == Edition::Fennik)
        text = SymFieldStoredText(item); // the stored text is the label's text
    else if (SymFieldGetText(text, item, pro.bmk) < 0)
        return;
    uint8_t kind = uint8_t(ItemCode(item));
    uint32_t arg = Argument(item);
    if (IsEmpty(text)) {
        // A label bound to no reference (a page read outside any project) has nothing to show but its stored text.
        if (Reference(item) < 1) return;
        // An empty result clears the stored text of these kinds only. Other kinds keep their last
        // text when the reference yields nothing, and a contact position typed by hand is kept as
        // well.
        bool clear = kind == 0xC1 || kind == 0xC3 || (kind == 0xC6 && !(g->importWord & kHandTypedContacts)) ||
                     (kind == 0xC8 && ((arg & 0xFFF) == 0x100 || (arg & 0xFFF) == 0x600));
        if (clear && !IsEmpty(SymFieldStoredText(item))) ObjClearItemString(g, entry->offset);
        return;
    }
    // Writing only on a difference avoids needless moves of the blocks behind this one. After the
    // write, item may no longer point at the label, so nothing reads it past this line.
    if (!PStringEqual(text, SymFieldStoredText(item))) ObjSetItemString(g, entry->offset, text);
}

namespace {

// The label field's resolved text stored into it. With `keepStored` (a page document's page, opened or saved), a
// label that nothing open resolves keeps its stored text: a contact's designation whose device, a contact position
// whose contact, a location whose device lies on a page that is not open shows and saves what its file stored.
void StoreResolvedText(GraphicRecord* g, ObjectEntry* entry, bool keepStored) {
    if (!g || !entry) return;
    uint8_t* item = ObjFindMainItem(g, entry->offset);
    if (!item || ItemSize(item) < 28) return;
    uint8_t kind = uint8_t(ItemCode(item));
    // 0xC2 has no resolver, and 0xCD holds its own text. 0xCE and 0xCF are outside the range too,
    // so their stored texts are not changed here.
    if (kind < 0xC1 || kind > 0xCC || kind == 0xC2) return;
    // Without references to resolve, the stored texts are all the page has: they stay as they are.
    if (Reference(item) < 1 || !(pro.flags & kProLabelsFromReferences)) return;
    ShortString text{};
    SymFieldGetText(text, item, pro.bmk);
    if (IsEmpty(text)) {
        uint32_t arg = Argument(item);
        // Unlike SymFieldRefresh, this does not test for hand-typed contacts itself:
        // SymFieldStoreText passes that bit in as keepStored, where it protects each of these
        // kinds and not just 0xC6.
        bool clear = !keepStored && (kind == 0xC1 || kind == 0xC3 || kind == 0xC6 ||
                                     (kind == 0xC8 && ((arg & 0xFFF) == 0x100 || (arg & 0xFFF) == 0x600)));
        if (clear && !IsEmpty(SymFieldStoredText(item))) ObjClearItemString(g, entry->offset);
        return;
    }
    if (!PStringEqual(text, SymFieldStoredText(item))) ObjSetItemString(g, entry->offset, text);
}

} // namespace

void SymFieldStoreText(GraphicRecord* g, ObjectEntry* entry) {
    StoreResolvedText(g, entry, g && (g->importWord & kHandTypedContacts));
}

// Stores the text again only if the record behind the label is marked as changed, which spares
// resolving labels whose source is the same. This function reads the marks and does not reset
// them.
void SymFieldStoreChangedText(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry) return;
    const uint8_t* item = ObjFindMainItem(g, entry->offset);
    if (!item || ItemSize(item) < 28 || Reference(item) < 1) return;
    uint8_t kind = uint8_t(ItemCode(item));
    uint32_t ref = Reference(item);
    bool changed = false;
    if (kind == 0xC6) {
        QueRecord slot{};
        changed = QueGetRecord(ref, slot) && (slot.state & kQueChanged);
    } else {
        uint16_t state = SymRefGetFlags(ref);
        // Each kind looks at the change bit of the data it shows, and 0xC1 and 0xC4 share one. A
        // kind without a bit gets 0, which makes the test below fail and leaves the label alone.
        uint16_t flag = kind == 0xC1 || kind == 0xC4 ? 0x1
                        : kind == 0xC3               ? 0x2
                        : kind == 0xC5               ? 0x4
                        : kind == 0xC7               ? 0x10
                        : kind >= 0xC8 && kind <= 0xCC ? 0x20
                                                       : 0;
        changed = state & flag;
    }
    if (changed) SymFieldStoreText(g, entry);
}

void FieldRefreshText(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry) return;
    uint8_t* item = ObjFindMainItem(g, entry->offset);
    // A code of 0 is an own text with nothing to compute, so it is left as typed.
    if (!item || ItemSize(item) < sizeof(TextItemHead) || FieldCodeOf(item) < 1) return;
    // A page document cannot count, step through or link the pages of the project it came from: the text those
    // fields last showed in the project stays stored, and is saved with the page.
    const uint16_t code = FieldCodeOf(item);
    if (PageDocumentFields() && FieldGroup(code) == kFieldGroupDocument && ((code & 15) <= 4 || (code & 15) == 10))
        return;
    ShortString text{};
    FieldGetText(g, text, item, 0);
    ShortString own{};
    FieldGetOwnText(own, item);
    // The text is compared with what the item holds, and an equal one is not written, since a
    // write can move the blocks that follow.
    if (!PStringEqual(text, own)) ObjSetTextData(g, entry->offset, text.text, text.length);
}

namespace {

// The target is a fixed field of 64 bytes holding a length byte and up to 63 characters, so the
// key is cut to 63 first.
void StoreTypeKey(uint8_t* field, uint32_t ref) {
    ShortString key{};
    SymRefGetTypField(key, ref, 0);
    CutTo(key, 63);
    PStringCopyToField(field, 64, key);
}

} // namespace

void SymbRefreshType(GraphicRecord* g, ObjectEntry* entry) {
    // The smallest edition keeps no article types and no main references: a symbol keeps those its file stored.
    if (!g || !entry || EditionCurrent() == Edition::Fennik) return;
    uint8_t* item = ObjFindMainItem(g, entry->offset);
    SymbItem symb{};
    // The item is read through a copy, while the changes below go to the item itself. They
    // overwrite fixed fields and change no sizes, so the blocks stay where they are and item
    // remains valid throughout.
    if (!ItemLoad(item, symb) || symb.symbol < 1) return;
    ItemSetU32(item, offsetof(SymbItem, reference), SymRefGetMain(uint32_t(symb.symbol)));
    // The type field exists only in the longer main item, so both the flag and the size are
    // checked before it is written.
    if ((symb.kind & kSymMain) && ItemSize(item) >= sizeof(SymbMainItem))
        StoreTypeKey(item + offsetof(SymbMainItem, type), uint32_t(symb.symbol));
}

void WorkRefreshType(GraphicRecord* g, ObjectEntry* entry) {
    if (!g || !entry || EditionCurrent() == Edition::Fennik) return;
    uint8_t* item = ObjFindMainItem(g, entry->offset);
    WorkItem work{};
    if (!ItemLoad(item, work)) return;
    if (int32_t(work.sym) >= 1) StoreTypeKey(item + offsetof(WorkItem, typeKey), work.sym);
}

namespace {

// Goes through the index and hands each entry to the refresh for its kind. Article types of
// symbols and work items are refreshed only when all entries are asked for, and kinds 0xCD to 0xCF
// are not refreshed here at all.
void RefreshEntries(GraphicRecord* g, bool selectedOnly) {
    if (!g) return;
    // Refreshing a text moves the later blocks; entries are fetched again by number on every step.
    for (int32_t i = 1; i <= ObjIndexCount(g); ++i) {
        ObjectEntry* e = ObjIndexEntry(g, i);
        if (!e || (e->status & kStatusDeleted)) continue;
        if (selectedOnly && (!(e->status & kStatusSelected) || !ObjIsEditable(g, e))) continue;
        uint8_t kind = ObjStatusKind(e->status);
        // Refreshing every field derives the texts again; a label that nothing open resolves has its partner on a
        // page that is not open, and stays as stored. A contact taken away from an open page empties its position
        // through its slot's change.
        if (kind >= 0xC0 && kind <= 0xCC && PageDocumentFields())
            StoreResolvedText(g, e, true);
        else if (kind >= 0xC0 && kind <= 0xCC)
            SymFieldRefresh(g, e);
        else if (kind == kKindFeld)
            FieldRefreshText(g, e);
        else if (!selectedOnly && kind == kKindSymb)
            SymbRefreshType(g, e);
        else if (!selectedOnly && kind == kKindWork)
            WorkRefreshType(g, e);
    }
}

} // namespace

// Takes in entries on layers that cannot be edited, since derived texts have to be right there
// too. Only deleted entries are skipped.
void GraphicRefreshFields(GraphicRecord* g) {
    RefreshEntries(g, false);
}

// Works on page drawings only. On another kind of drawing, such as a symbol canvas, the call does
// nothing.
void GraphicRefreshSelectedFields(GraphicRecord* g) {
    if (g && (g->kind & kGraphicPage)) RefreshEntries(g, true);
}
