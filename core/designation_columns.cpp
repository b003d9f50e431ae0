// Designation columns: field texts of symbol references and the comparisons that sort them.
#include "core/designation_columns.h"

#include "core/contact_slots.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/names.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/record_array.h"
#include "core/symbol_refs.h"
#include "core/table_hooks.h"

namespace {

// Callers widen one operand to 64 bits before subtracting, so the difference of two unsigned or
// two large signed values can't wrap and turn the order round.
int Sign(int64_t d) {
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// The low five bits of the tag's kind hold its letter code; the higher bits are masked off so that
// they don't affect sorting.
uint32_t Letter(uint32_t ref) {
    return KenGetKind(SymRefGetKen(ref)) & 31;
}

// Keys decide last and never give 0: a comes first only when its keys are smaller.
int KeysLast(uint32_t a, uint32_t b) {
    // Equal keys give 1 whichever way round they are passed, so InsertSorted leaves a new
    // reference behind its equals.
    return KenGetKeys(SymRefGetKen(a)) < KenGetKeys(SymRefGetKen(b)) ? -1 : 1;
}

int CompareLoose(const ShortString& a, const ShortString& b) {
    return CompareTextLoose(a, b);
}

// Leading digits decide first, so "2" (key 2) comes before "10" (key 0x10 = 16). Labels with equal
// keys, such as "1a" and "1", or two that both start with a letter, are ordered by their text.
int ComparePinLabels(const ShortString& a, const ShortString& b) {
    uint32_t ka = PinSortKey(a), kb = PinSortKey(b);
    if (ka != kb) return ka < kb ? -1 : 1;
    return CompareLoose(a, b);
}

uint32_t ListLength(DataBuffer* list) {
    return uint32_t(DataLength(list) / 4);
}

// Appends the index and moves it towards the front past every entry before which it sorts.
template <class Compare> void InsertSorted(DataBuffer* list, uint32_t index, Compare compare) {
    // A missing list is ignored. A list passed in must already hold its first word, because
    // sorting starts at word 1.
    if (!list) return;
    // Appending first makes room for the shift; the new slot is overwritten below. With numeric
    // order, putting 7 into [0, 5, 9] gives [0, 5, 9, 7], then 9 moves up one slot, 5 stops the
    // loop and 7 lands in slot 2.
    WordListAppend(list, int32_t(index));
    uint32_t k = ListLength(list) - 1;
    // Word 0 is not an entry, so it is neither compared nor moved.
    while (k > 1) {
        uint32_t entry = uint32_t(WordListGet(list, int32_t(4 * (k - 1))));
        // Only a strict -1 passes an entry, so equal entries stay in the order of their insertion.
        if (compare(index, entry) != -1) break;
        WordListPut(list, int32_t(4 * k), int32_t(entry));
        --k;
    }
    WordListPut(list, int32_t(4 * k), int32_t(index));
}

} // namespace

void KenGetDesignationCol(ShortString& out, uint32_t ref, uint32_t flags) {
    KenGetDesignationLines(out, SymRefGetKen(ref), SymRefGetPage(ref), flags);
}

void KenGetOrtCol(ShortString& out, uint32_t ref, uint32_t flags) {
    KenGetOrtIfOther(out, SymRefGetKen(ref), SymRefGetPage(ref), flags);
}

void SymRefGetPinLabelCol(ShortString& out, uint32_t ref, int n) {
    SymRefGetPinLabel(out, ref, n);
}

void SymRefGetArticleField(ShortString& out, uint32_t ref, int n) {
    out.length = 0;
    if (n < 0 || n > 15 || ref < 1 || ref > SymRefCount()) return;
    // Article fields are read from the main symbol, so a reference that isn't one is first
    // replaced by its main.
    uint32_t device = (SymRefGetKind(ref) & kSymMain) ? ref : SymRefGetMain(ref);
    // For a PLC point the fields come from the reference it links to. The symbol's own class is
    // tested first, then that of its main.
    if ((SymRefGetKind(ref) & kSymClassMask) == kSymPlcPoint)
        device = SymRefGetLink(ref);
    else if ((SymRefGetKind(device) & kSymClassMask) == kSymPlcPoint)
        device = SymRefGetLink(device);
    SymRefGetTypField(out, device, n);
}

void SymRefGetTextCol(ShortString& out, uint32_t ref, uint32_t code) {
    SymRefGetText(out, ref, int(code & 7));
}

// A code whose low byte is zero selects nothing by itself; n then picks the text.
void SymRefGetFieldText(ShortString& out, uint32_t ref, uint32_t code, int n) {
    if (code & 0xFF)
        SymRefGetFieldTextByCode(out, ref, code);
    else
        SymRefGetText(out, ref, n);
}

// The high half of the low byte picks the source, page (0x20) or project (0x10), and the low half
// the item: 0x2A gives the page's "=" text, 0x13 project string 3. Out is cleared first, so
// unknown codes and items give an empty text.
void SymRefGetFieldTextByCode(ShortString& out, uint32_t ref, uint32_t code) {
    out.length = 0;
    uint32_t item = code & 15;
    switch (code & 0xF0) {
    case 0x20: {
        uint32_t page = SymRefGetPage(ref);
        if (page < 1 || page > PgeCount()) return;
        if (item == 0)
            PgeGetNumberText(out, page);
        else if (item == 2 || (item >= 4 && item <= 7))
            PgeGetText(out, page, int(item));
        else if (item == 10)
            PgeGetAnlText(out, page, pro.bmk);
        else if (item == 11)
            PgeGetOrtText(out, page, pro.bmk);
        return;
    }
    case 0x10:
        ProGetString(out, int(item), 250);
        return;
    default:
        return;
    }
}

// Digits are compared as characters here, so "K10" comes before "K2". The flags must be the ones
// used for display, or the order won't match the texts shown.
int KenCompareDesignation(uint32_t a, uint32_t b, uint32_t flags) {
    ShortString ta, tb;
    SymRefGetDesignation(ta, a, flags);
    SymRefGetDesignation(tb, b, flags);
    std::string_view va = ShortStringView(ta), vb = ShortStringView(tb);
    return va < vb ? -1 : va > vb ? 1 : 0;
}

// The numbering style picks the order; manual naming and the styles without a case of their own
// fall back to the device names.
int SymRefCompareByKey(uint32_t a, uint32_t b, uint32_t flags) {
    switch (flags & kBmkStyleMask) {
    case kBmkStyleByPage:
        return KenComparePageLetterColumn(a, b);
    case kBmkStyleByPath:
        return KenCompareLetterPosition(a, b);
    case kBmkStyleNumbered:
        return KenCompareLetterNumber(a, b);
    default:
        return KenCompareNames(a, b);
    }
}

int KenCompareLetterNumber(uint32_t a, uint32_t b) {
    int c = Sign(int64_t(Letter(a)) - Letter(b));
    if (c) return c;
    return KenCompareNumber(SymRefGetKen(a), SymRefGetKen(b));
}

int KenCompareLetterPosition(uint32_t a, uint32_t b) {
    int c = Sign(int64_t(Letter(a)) - Letter(b));
    if (c) return c;
    c = Sign(int64_t(SymRefGetLage(a)) - SymRefGetLage(b));
    if (c) return c;
    return KeysLast(a, b);
}

// The position code is page * 10 + column, so 123 is page 12, column 3. The letter ranks between
// the two: on page 12, a K at 125 comes before a Q at 123, while KenCompareLetterPosition puts the
// letter ahead of the page as well.
int KenComparePageLetterColumn(uint32_t a, uint32_t b) {
    int32_t la = SymRefGetLage(a), lb = SymRefGetLage(b);
    int c = Sign(int64_t(la / 10) - lb / 10);
    if (c) return c;
    c = Sign(int64_t(Letter(a)) - Letter(b));
    if (c) return c;
    c = Sign(int64_t(la % 10) - lb % 10);
    if (c) return c;
    return KeysLast(a, b);
}

int KenCompareNames(uint32_t a, uint32_t b) {
    ShortString ta, tb;
    KenGetName(ta, SymRefGetKen(a), 0);
    KenGetName(tb, SymRefGetKen(b), 0);
    return CompareLoose(ta, tb);
}

int SymRefCompareArticle(uint32_t a, uint32_t b) {
    return SymRefCompareTypKey(a, b);
}

int SymRefCompareTypKey(uint32_t a, uint32_t b) {
    ShortString ta, tb;
    SymRefGetTypField(ta, a, 0);
    SymRefGetTypField(tb, b, 0);
    return CompareLoose(ta, tb);
}

int SymRefCompareTextN(uint32_t a, uint32_t b, int n) {
    return SymRefCompareText(a, b, n);
}

int SymRefComparePinLabel(uint32_t a, uint32_t b) {
    ShortString ta, tb;
    SymRefGetPinLabel(ta, a, 0);
    SymRefGetPinLabel(tb, b, 0);
    return ComparePinLabels(ta, tb);
}

int ConnectionComparePin(uint32_t wordA, uint32_t wordB) {
    return ConnectionComparePinLabel(wordA, wordB);
}

// Each word packs a reference and a pin index, so two pins of the same symbol can be told apart.
int ConnectionComparePinLabel(uint32_t wordA, uint32_t wordB) {
    ShortString ta, tb;
    SymRefGetPinLabel(ta, ConnectionRef(wordA), int(ConnectionPin(wordA)));
    SymRefGetPinLabel(tb, ConnectionRef(wordB), int(ConnectionPin(wordB)));
    return ComparePinLabels(ta, tb);
}

// "12A" gives 0x12. Each decimal digit fills four bits, which keeps numeric order, and leading
// zeros vanish, so "01" and "1" share a key.
uint32_t PinSortKey(const ShortString& label) {
    if (label.length == 0 || label.text[0] < '0' || label.text[0] > '9') return 0x70000000;
    // Seven digits at most, so that every label with digits stays below the key of labels with letters.
    uint32_t key = 0;
    // Digits after the seventh are dropped, so longer numbers may tie; the largest key is
    // 0x9999999, below 0x70000000.
    for (int k = 0; k < label.length && k < 7 && label.text[k] >= '0' && label.text[k] <= '9'; ++k)
        key = (key << 4) | uint32_t(label.text[k] - '0');
    return key;
}

void SymRefInsertByKey(DataBuffer* list, uint32_t ref, uint32_t flags) {
    InsertSorted(list, ref, [&](uint32_t x, uint32_t e) { return SymRefCompareByKey(x, e, flags); });
}

void SymRefInsertByText0(DataBuffer* list, uint32_t ref) {
    InsertSorted(list, ref, [](uint32_t x, uint32_t e) { return SymRefCompareText(x, e, 0); });
}

int32_t WordListFindKen(DataBuffer* list, int32_t tag) {
    if (tag < 1) return -1;
    uint32_t n = ListLength(list);
    // Runs from the last word down to word 1. The test comes before the decrement, so an empty
    // list never enters the loop.
    for (uint32_t k = n; k-- > 1;) {
        int32_t ref = WordListGet(list, int32_t(4 * k));
        // Entries of 0 or below are skipped before the tag lookup, so they can't be returned as a
        // match.
        if (ref > 0 && SymRefGetKen(uint32_t(ref)) == uint32_t(tag)) return ref;
    }
    return 0;
}
