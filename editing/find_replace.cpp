// Find and replace in a drawing record, and the find bar's text fields.
#include "editing/find_replace.h"

#include <algorithm>
#include <cstring>

#include "core/graphic_window.h"
#include "core/modified_marks.h"
#include "core/object_items.h"
#include "core/object_store.h"
#include "core/project.h"
#include "core/shape_geometry.h"
#include "editing/info_bar_hooks.h"
#include "editing/text_edit_hooks.h"
#include "editing/undo.h"
#include "platform/locale.h"
#include "platform/textview.h"
#include "platform/win.h"
#include "render/bounds.h"
#include "render/fields.h"
#include "render/selection.h"
#include "ui/item_bar.h"
#include "ui/text_field.h"

namespace {

// Base letters of U+00C0 to U+017F ('\0' where the character is no accented letter), for the comparison that
// ignores diacritics.
constexpr char16_t kLatinBase[] = u"AAAAAAACEEEEIIII"
                                  u"DNOOOOO\0OUUUUYTs"
                                  u"aaaaaaaceeeeiiii"
                                  u"dnooooo\0ouuuuyty"
                                  u"AaAaAaCcCcCcCcDd"
                                  u"DdEeEeEeEeEeGgGg"
                                  u"GgGgHhHhIiIiIiIi"
                                  u"IiJjJjKkkLlLlLlL"
                                  u"lLlNnNnNnnNnOoOo"
                                  u"OoOoRrRrRrSsSsSs"
                                  u"SsTtTtTtUuUuUuUu"
                                  u"UuUuWwYyYZzZzZzs";

// Lower case by fixed distances: 32 for ASCII, Latin-1, Greek and most Cyrillic capitals (U+0410
// to U+0430), 80 for U+0400 to U+040F (U+0401 to U+0451). U+00D7 is the multiplication sign and
// stays.
char16_t FoldCase(char16_t c) {
    if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
    if (c < 0x80) return c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB) || (c >= 0x410 && c <= 0x42F))
        return char16_t(c + 32);
    if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
    if (c >= 0x100 && c <= 0x17F) {
        // In this block a capital is followed by its small letter, but the capitals are even in
        // some stretches and odd in others: U+0100 goes to U+0101, U+0139 to U+013A. U+0178 has
        // its small letter in Latin-1.
        bool evenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        if (c == 0x178) return 0xFF;
        if (evenUpper ? (c % 2 == 0) : (c % 2 == 1 && c != 0x138 && c != 0x149 && c != 0x17F)) return char16_t(c + 1);
    }
    return c;
}

// Diacritics are dropped whatever the options say; only the case depends on them. The accent goes
// first, so U+00C9 becomes E and then e. One unit gives one unit: U+00DF becomes a single s.
char16_t Fold(char16_t c, uint32_t options) {
    if (c >= 0xC0 && c <= 0x17F && kLatinBase[c - 0xC0] != 0) c = kLatinBase[c - 0xC0];
    return (options & kFindIgnoreCase) ? FoldCase(c) : c;
}

// The result is as long as the input, which lets FindMatch use positions in the folded text as
// positions in the original.
std::u16string FoldAll(std::u16string_view s, uint32_t options) {
    std::u16string out(s);
    for (char16_t& c : out)
        c = Fold(c, options);
    return out;
}

std::u16string ToUTF16(const ShortString& s) {
    std::u16string out;
    LocaleUTF8ToUTF16(ShortStringView(s), out);
    return out;
}

std::u16string ItemText(const uint8_t* item) {
    TextItemHead head;
    std::memcpy(&head, item, sizeof head);
    // A negative length counts as 0, and a length beyond the item is cut to the bytes it holds.
    // Callers must first check that the item has room for a TextItemHead, or the unsigned
    // subtraction would wrap.
    size_t n = std::min<size_t>(size_t(std::max<int16_t>(head.length, 0)), ItemSize(item) - sizeof head);
    std::u16string out;
    LocaleUTF8ToUTF16(std::string_view(reinterpret_cast<const char*>(item) + sizeof head, n), out);
    return out;
}

// Label fields whose text is searched: connection label, article data, denotation, texts 1 to 4 and remark.
bool LabelIsSearched(uint32_t kind) {
    return kind == 0xC5 || (kind >= 0xC7 && kind <= 0xCD);
}

uint32_t Options() {
    // Bits 0x20 and 0x80 of SearchOptions are kept away from FindMatch.
    return SearchOptions & ~uint32_t(0x20 | 0x80);
}

// Bar items count from 1 and the walk ends at the first missing one, so 0 is free to mean "not
// found".
int32_t BarIndexOf(ItemBar* bar, int32_t id) {
    for (int32_t i = 1; ItemBarGetItem(bar, i) != nullptr; ++i)
        if (ItemBarGetItemId(bar, i) == id) return i;
    return 0;
}

} // namespace

// Returns the position of a match in UTF-16 units from the start of text, not of the range, or -1.
// The match lies wholly within from and to.
int32_t FindMatch(std::u16string_view text, std::u16string_view pattern, int32_t from, int32_t to, uint32_t options,
                  bool backward) {
    from = std::clamp<int32_t>(from, 0, int32_t(text.size()));
    to = std::clamp<int32_t>(to, from, int32_t(text.size()));
    int32_t m = int32_t(pattern.size());
    // An empty pattern matches nothing. Past this line the range is at least as long as the
    // pattern, so the subtraction for the anchored search cannot wrap.
    if (m == 0 || to - from < m) return -1;
    std::u16string hay = FoldAll(text.substr(size_t(from), size_t(to - from)), options);
    std::u16string needle = FoldAll(pattern, options);
    if (options & kFindStartsWith) {
        // Anchored: only a match where the searched range begins (backwards: where it ends) counts.
        size_t at = backward ? hay.size() - needle.size() : 0;
        return hay.compare(at, needle.size(), needle) == 0 ? from + int32_t(at) : -1;
    }
    size_t at = backward ? hay.rfind(needle) : hay.find(needle);
    return at == std::u16string::npos ? -1 : from + int32_t(at);
}

// Gives the text that is searched for an object, or false with an empty string for deleted objects
// and kinds without searchable text. Positions in it are what editRangeLoc and editRangeLen count.
bool FindObjectText(GraphicRecord* g, int32_t index, std::u16string& out) {
    out.clear();
    ObjectEntry* e = ObjIndexEntry(g, index);
    if (!e || (e->status & kStatusDeleted)) return false;
    uint32_t kind = ObjStatusKind(e->status);
    uint8_t* item = ObjFindMainItem(g, e->offset);
    if (!item) return false;
    if (kind == kKindText) {
        if (ItemSize(item) < sizeof(TextItemHead)) return false;
        out = ItemText(item);
        return true;
    }
    if (kind == kKindFeld) {
        if (ItemSize(item) < sizeof(TextItemHead)) return false;
        TextItemHead head;
        std::memcpy(&head, item, sizeof head);
        // A field whose text cannot be edited is left out of the search.
        if (!FieldIsEditable(head.fieldCode)) return false;
        ShortString text;
        FieldGetText(g, text, item, 0);
        out = ToUTF16(text);
        return true;
    }
    if (LabelIsSearched(kind)) {
        ShortString text;
        if (SymFieldGetText(text, item, 0) < 0) return false;
        out = ToUTF16(text);
        return true;
    }
    return false;
}

// Searches on from the range of the last match and stores the new one. In "abcabc", "abc" is found
// forwards at 0, then from 3 at 3; the third call finds nothing, clears the range and returns 0.
int32_t FindInString(GraphicRecord* g, std::u16string_view text, int32_t direction) {
    const std::u16string& find = [] {
        // Static, so the reference returned from the lambda stays valid; the text is converted
        // again on each call because it may have changed.
        static std::u16string u;
        u.clear();
        LocaleUTF8ToUTF16(FindTextGet(), u);
        return std::cref(u);
    }();
    bool backward = direction == kFindBackward;
    int32_t n = int32_t(text.size());
    int32_t loc = std::clamp(g->editRangeLoc, 0, n), len = std::clamp(g->editRangeLen, 0, n - loc);
    // No length and position 0 mean that this text has not been searched yet, so the whole of it
    // counts in either direction. A match at 0 has a length and is not mistaken for this.
    bool fresh = len < 1 && loc == 0;
    int32_t from = 0, to = n;
    if (!fresh) {
        if (backward)
            to = loc;
        else
            from = loc + len;
    }
    int32_t at = FindMatch(text, find, from, to, Options(), backward);
    if (at < 0) {
        // Cleared so that the next object FindInPage tries is searched from its beginning, or
        // backwards from its end.
        g->editRangeLoc = g->editRangeLen = 0;
        return 0;
    }
    g->editRangeLoc = at;
    g->editRangeLen = int32_t(find.size());
    return g->editRangeLen;
}

int32_t FindInObject(GraphicRecord* g, int32_t index, int32_t direction) {
    std::u16string text;
    if (!FindObjectText(g, index, text)) {
        g->editRangeLoc = g->editRangeLen = 0;
        return 0;
    }
    return FindInString(g, text, direction);
}

int32_t FindInPage(GraphicRecord* g, int32_t direction) {
    if (!g) return 0;
    int32_t n = ObjIndexCount(g);
    // Read before the selection is dropped. The object of the last match is tried first, with its
    // range, so further matches in it are found before the search moves on.
    int32_t i = g->selIndex;
    GraphicDeselectAll(g);
    bool backward = direction == kFindBackward;
    if (i < 1 || i > n) {
        i = backward ? n : 1;
        g->editRangeLoc = g->editRangeLen = 0;
    }
    int32_t found = 0;
    while (i >= 1 && i <= n) {
        if (FindInObject(g, i, direction) > 0) {
            found = i;
            break;
        }
        i += backward ? -1 : 1;
        // Past the last object i becomes 0 and ends the loop, as it does when counting backwards;
        // the search does not wrap round.
        if (i > n) i = 0;
    }
    // Becomes 0 when nothing was found, so the next call starts afresh at the first or last
    // object.
    g->selIndex = found;
    GraphicRefreshInfo(g);
    return found;
}

void FindRewindPage(GraphicRecord* g, int32_t direction) {
    if (!g) return;
    // On an empty page the backward start is 0, which FindInPage treats as no start.
    g->selIndex = direction == kFindBackward ? ObjIndexCount(g) : 1;
    g->editRangeLoc = g->editRangeLen = 0;
}

void EditSelectMatch(GraphicRecord* g) {
    if (!EditIsActive(g)) return;
    TextFieldSetSelection(g->textField, g->editRangeLoc, g->editRangeLen);
}

// Replaces the current match in the open editor or, without one, in the stored text. The range
// counts UTF-16 units while the store holds UTF-8, so the text is converted, changed and converted
// back.
bool FindReplaceMatch(GraphicRecord* g) {
    if (!g || g->editRangeLen < 1) return false;
    const std::string& replacement = ReplaceTextGet();
    std::u16string replacement16;
    LocaleUTF8ToUTF16(replacement, replacement16);
    if (EditIsActive(g)) {
        TextFieldSetSelection(g->textField, g->editRangeLoc, g->editRangeLen);
        TextFieldReplaceSelection(g->textField, replacement);
        // The range moves behind the replacement, so that a search going on forwards does not find
        // the pattern inside it, as when "a" is replaced by "aa".
        g->editRangeLoc += int32_t(replacement16.size());
        g->editRangeLen = 0;
        return true;
    }
    // No editor: a text object's or an own-text field's stored text takes the replacement.
    int32_t index = g->selIndex;
    ObjectEntry* e = ObjIndexEntry(g, index);
    if (!e) return false;
    uint32_t kind = ObjStatusKind(e->status);
    uint8_t* item = ObjFindMainItem(g, e->offset);
    if (!item || (kind != kKindText && kind != kKindFeld) || ItemSize(item) < sizeof(TextItemHead)) return false;
    TextItemHead head;
    std::memcpy(&head, item, sizeof head);
    // A low byte other than 0 means that the text comes from the field code, so there is no stored
    // text of its own to change.
    if (kind == kKindFeld && (head.fieldCode & 0xFF) != 0) return false;
    std::u16string text = ItemText(item);
    // The range was kept from an earlier search, and the text may have become shorter since.
    if (g->editRangeLoc + g->editRangeLen > int32_t(text.size())) return false;
    text.replace(size_t(g->editRangeLoc), size_t(g->editRangeLen), replacement16);
    std::string utf8;
    LocaleUTF16ToUTF8(text, utf8);
    // Counted in UTF-8 bytes and below what the head's int16_t length can hold. The test comes
    // before the undo step, so a refused replacement leaves nothing behind.
    if (utf8.size() > 32000) return false;
    GraphicInvalEntry(g, e);
    ObjSelectOnly(g, index);
    UndoRecordObject(g);
    ObjSetTextData(g, e->offset, utf8.data(), int32_t(utf8.size()));
    ObjLayoutText(g, index);
    // The entry is looked up again after the text was stored and laid out; the call before the
    // change covered the old area.
    GraphicInvalEntry(g, ObjIndexEntry(g, index));
    GraphicMarkModified(g);
    // Set once more after the calls above, so that FindInPage goes on in this object.
    g->selIndex = index;
    g->editRangeLoc += int32_t(replacement16.size());
    g->editRangeLen = 0;
    return true;
}

// ---- The find bar's fields

int32_t GraphicWindowOpenFindField(GraphicWindowRecord* w, int16_t item) {
    // One field can be open at a time; the present one has to be committed before another opens.
    if (!w || !w->findBar || w->barField) return 0;
    int32_t i = BarIndexOf(w->findBar, item);
    if (i == 0) return 0;
    const std::string& text = item == kFindFieldItem ? FindTextGet() : ReplaceTextGet();
    ShortString s = ShortStringFrom(text, 254);
    View* field = item == kFindFieldItem ? ItemBarEditSearchField(w->findBar, s, i) : ItemBarEditField(w->findBar, s, i);
    if (!field) return 0;
    w->barField = field;
    // Mode 4 marks the open field as one of the find bar's; the commit and the typing handlers
    // below do nothing in another mode.
    w->fieldMode = 4;
    w->fieldItem = item;
    TextFieldSelectAll(field);
    return -1;
}

int32_t GraphicWindowCommitFindField(GraphicWindowRecord* w) {
    if (!w || w->fieldMode != 4 || !w->barField) return 0;
    // Kept before the window's field state is cleared, as the redraw and the return value still
    // need it.
    int32_t item = w->fieldItem;
    View* field = static_cast<View*>(w->barField);
    if (item == kFindFieldItem) {
        FindSetText(field);
        pro.findStartPage = 0;
        // A new search text starts at the top of the page, while a new replacement leaves the
        // place of the search alone.
        if (FindTextIsSet() && w->graphic) FindRewindPage(w->graphic, kFindForward);
    } else {
        ReplaceSetText(field);
        pro.findStartPage = 0;
    }
    // Disposed of only after its text was taken; the pointer is then cleared so that a field can
    // be opened again.
    ViewDispose(field);
    w->barField = nullptr;
    w->fieldMode = 0;
    w->fieldItem = 0;
    if (w->findBar) {
        ItemBarClearActive(w->findBar);
        ItemBarRedrawId(w->findBar, item);
    }
    w->head.partFlags &= ~uint32_t(kWindowPartInfoFieldOpen);
    return item;
}

// Takes the text over while the field stays open, so the search follows the typing without a
// commit. The search position is not rewound here.
static void FindBarTakeText(GraphicWindowRecord* w) {
    if (!w || w->fieldMode != 4 || !w->barField) return;
    View* view = static_cast<View*>(w->barField);
    if (w->fieldItem == kFindFieldItem)
        FindSetText(view);
    else
        ReplaceSetText(view);
}

void GraphicWindowFieldChar(GraphicWindowRecord* w) {
    FindBarTakeText(w);
}

void GraphicWindowFieldDelete(GraphicWindowRecord* w) {
    FindBarTakeText(w);
}

bool GraphicWindowPointInField(const GraphicWindowRecord* w, double x, double y) {
    if (!w || !w->barField || !ViewIsVisible(w->barField)) return false;
    GfxRect r = ViewGetFrame(w->barField);
    float fx = float(r.x), fy = float(r.y), fw = float(r.w), fh = float(r.h), px = float(x), py = float(y);
    // Left and top edges belong to the field, right and bottom edges do not: with x 10 and width
    // 100, 10 is inside and 110 outside.
    return px >= fx && py >= fy && px < fx + fw && py < fy + fh;
}

void GraphicWindowFieldTab(GraphicWindowRecord* w, bool backward) {
    // The commit must come first, since opening is refused while barField is set. It returns 0
    // when no find bar field was open, and then none is opened.
    int32_t item = GraphicWindowCommitFindField(w);
    if (item == 0) return;
    // Two fields: forwards and backwards both lead to the other one.
    static_cast<void>(backward);
    GraphicWindowOpenFindField(w, int16_t(item == kFindFieldItem ? kReplaceFieldItem : kFindFieldItem));
}
