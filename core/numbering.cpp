// Automatic numbering of device names and wire numbers.
#include "core/numbering.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/designations.h"
#include "core/device_tags.h"
#include "core/number_text.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/symbol_refs.h"
#include "core/table_hooks.h"
#include "core/wire_aliases.h"

namespace {

// Digits go into the '#' places from the right; once the value has no digits left the rightmost place still takes
// '0' and every further place becomes a blank; digits beyond the places are dropped. Blanks are removed at the end.
void FillNamePlaces(std::string& name, int32_t value) {
    // A negative value counts as 0. "####" becomes "  42" for 42 and "   0" for 0, since wrote is
    // still false at the rightmost place. The places need not be adjacent: 12345 turns "####K #"
    // into "1234K 5".
    uint32_t v = value < 0 ? 0 : uint32_t(value);
    bool wrote = false;
    for (size_t k = name.size(); k-- > 0;) {
        if (name[k] != '#') continue;
        if (v != 0 || !wrote) {
            name[k] = char('0' + v % 10);
            v /= 10;
            wrote = true;
        } else {
            name[k] = ' ';
        }
    }
}

// Index 0 and bytes above 0x39 add nothing. The OR lets a bare value and a digit character give
// the same text: 3 and '3' (0x33) both append ".3".
void IndexTail(std::string& name, uint8_t char3) {
    if (char3 >= 1 && char3 <= 0x39) {
        name += '.';
        name += char(char3 | 0x30);
    }
}

// True for 'A' and every byte above it, lower case and bytes from 0x80 on included; blanks, digits
// and '.' lie below.
bool IsLetter(uint8_t c) {
    return c >= 'A';
}

// The last digit of a position is the path, the digits before it the page: 1234 lies on page 123.
// Zero and negative positions fall to page 0.
int32_t RefPage(const SymRef& r) {
    return r.lage > 0 ? r.lage / 10 : 0;
}

// The index a wire number uses: per path the last character of label 0, per page its number modulo 100.
int WireIndexUsed(uint32_t ref, bool perPath) {
    ShortString label;
    SymRefGetPinLabel(label, ref, 0);
    // -1 means no index; WireAssign drops it in its range test.
    if (label.length == 0) return -1;
    // The low four bits of an ASCII digit are its value, '7' (0x37) gives 7. Other characters can
    // give up to 15, and WireAssign ignores what exceeds its limit.
    if (perPath) return uint8_t(label.text[label.length - 1]) & 15;
    // The modulo keeps a long label from overflowing n; since 100 divides 100000000, the last two
    // digits come out unchanged.
    int64_t n = 0;
    for (int k = 0; k < label.length; ++k)
        if (label.text[k] >= '0' && label.text[k] <= '9') n = (n * 10 + (label.text[k] - '0')) % 100000000;
    return int(n % 100);
}

// Pin label 0 and the reference's alias get the same text, so the two must be written together.
void SetWireLabel(uint32_t ref, uint32_t pins, int32_t value) {
    ShortString text;
    FillNumberTemplateText(text, "######", value);
    PinSetLabel(text, pins, 0);
    SymRefSetAliasWireNumber(ref, text);
}

} // namespace

// Builds d.name from the letters and, depending on the style, the position or the running number.
// Without a style or first letter, or with a style not handled here, d.name stays as it was;
// KenRenumber relies on this to tell that no name was formed.
void KenFormatName(Designation& d, uint32_t flags) {
    uint32_t style = flags & kBmkStyleMask;
    if (style == 0 || d.letter1 == 0) return;
    // letter1 may be a bare letter number or a capital: 11 and 'K' (0x4B) both give 'K'.
    char first = char(d.letter1 | 0x40);
    std::string name;
    if (pro.norm != 0) {
        // With a norm set the second letter stands directly behind the first. A blank holds its
        // place when there is none and is squeezed out at the end.
        char second = IsLetter(d.letter2) ? char(d.letter2) : ' ';
        if (style == kBmkStyleByPage || style == kBmkStyleByPath) {
            name = style == kBmkStyleByPage ? "####K #" : "K #####";
            name[name.find('K')] = first;
            // Must run before FillNamePlaces, which turns unused places into blanks that this
            // search would find first. Position 123 with letters K and M and index 2 gives "
            // 12KM3.2" by page, then "12KM3.2".
            name[name.find(' ')] = second;
            FillNamePlaces(name, d.position);
            IndexTail(name, d.char3);
        } else if (style == kBmkStyleNumbered) {
            name = "K ####";
            name[0] = first;
            if (IsLetter(d.letter2) || d.letter2 == '.') name[1] = char(d.letter2);
            FillNamePlaces(name, d.number);
        } else {
            return;
        }
    } else {
        if (style == kBmkStyleByPage || style == kBmkStyleByPath) {
            name = style == kBmkStyleByPage ? "####K#" : "K#####";
            name[name.find('K')] = first;
            FillNamePlaces(name, d.position);
            // Without a norm the second letter follows the digits instead, as in "12K3A", and
            // takes the place of the '.' before the index.
            if (IsLetter(d.letter2)) {
                name += char(d.letter2);
                if (d.char3 >= '0') name += char(d.char3);
            } else {
                IndexTail(name, d.char3);
            }
        } else if (style == kBmkStyleNumbered) {
            name = "K####";
            name[0] = first;
            FillNamePlaces(name, d.number);
            if (IsLetter(d.letter2) || d.letter2 == '.') {
                name += char(d.letter2);
                if (d.char3 >= '0') name += char(d.char3);
            }
        } else {
            return;
        }
    }
    std::string kept;
    // Squeezes out the blanks of unused places. The cast keeps bytes from 0x80 on, which would
    // compare as negative where char is signed.
    for (char c : name)
        if (uint8_t(c) >= 33) kept += c;
    d.name = ShortStringFrom(kept.substr(0, kDesignationNameMax));
}

// Counts on from the highest number in use, so gaps are not refilled: 1, 2 and 5 give 6. The first
// device of a letter gets 1.
int32_t KenNextNumber(uint32_t letter) {
    bool any = false;
    int32_t highest = KenHighestNumber(letter, any);
    return any ? highest + 1 : 1;
}

namespace {

// The innermost living batch, or null. The outer_ pointers link it to the batches around it.
KenFreeIndexBatch* ActiveBatch = nullptr;

// The position sits above five letter bits, so one comparison sorts by both: position 123 and
// letter 11 give 123 * 32 + 11 = 3947. The inner cast keeps a negative position from spreading its
// sign into the upper bits.
uint64_t PositionKey(int32_t position, uint32_t letter) {
    return (uint64_t(uint32_t(position)) << 5) | (letter & 31);
}

// A device reference counts for the indexes of its position: it is a device itself and owns its tag.
bool TakesAnIndex(const SymRef& r) {
    return (r.kind & 0x1800) == 0x1800;
}

} // namespace

KenFreeIndexBatch::KenFreeIndexBatch() : outer_(ActiveBatch) {
    uint32_t n = SymRefCount();
    refs_.reserve(n);
    for (uint32_t i = 1; i <= n; ++i) {
        SymRef r;
        SymRefGetRecord(i, r);
        if (!TakesAnIndex(r)) continue;
        KenRecord k;
        if (!KenGetRecord(r.kenRef, k)) continue;
        refs_.emplace_back(PositionKey(r.lage, k.kind), r.kenRef);
    }
    // Stable, so that tags with an equal key stay in reference order, as TagsAt promises.
    std::stable_sort(refs_.begin(), refs_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    tags_.reserve(refs_.size());
    for (const auto& e : refs_)
        tags_.push_back(e.second);
    // Set last, once the table is complete; from here on KenFreeIndex asks this batch.
    ActiveBatch = this;
}

// Puts back the batch that was active before, so batches must end in the reverse order of their
// making, as nested scopes do.
KenFreeIndexBatch::~KenFreeIndexBatch() {
    ActiveBatch = outer_;
}

std::pair<const uint32_t*, const uint32_t*> KenFreeIndexBatch::TagsAt(int32_t position, uint32_t letter) const {
    uint64_t key = PositionKey(position, letter);
    // The comparison looks at the key alone, so the 0 in the tag's place has no effect. With no
    // match both ends are equal and the caller's loop does not run.
    auto range = std::equal_range(refs_.begin(), refs_.end(), std::pair<uint64_t, uint32_t>{key, 0},
                                  [](const auto& a, const auto& b) { return a.first < b.first; });
    const uint32_t* base = tags_.data();
    // refs_ and tags_ run in parallel, so an offset in one is valid in the other. The pointers
    // last only as long as the batch.
    return {base + (range.first - refs_.begin()), base + (range.second - refs_.begin())};
}

// Returns the lowest index from 0 to 15 that no other device of that letter holds at the position:
// with 0, 1 and 3 taken it is 2. When all are taken it returns 16.
uint8_t KenFreeIndex(uint32_t exceptTag, int32_t position, uint32_t letter) {
    bool used[16] = {};
    int taken = 0;
    auto mark = [&](uint32_t tag) {
        KenRecord k;
        if (tag == exceptTag || !KenGetRecord(tag, k) || (k.kind & 31) != (letter & 31)) return;
        // Only the low four bits of the index byte count, so 3 and '3' take the same slot. taken
        // grows once per slot, however many devices share it.
        bool& slot = used[(k.keys & 0xFF) & 15];
        taken += slot ? 0 : 1;
        slot = true;
    };
    if (ActiveBatch) {
        auto [first, last] = ActiveBatch->TagsAt(position, letter);
        for (const uint32_t* t = first; t != last; ++t)
            mark(*t);
    } else {
        // The references at that position alone, not every reference of the project: a click costs the same
        // however many references the other pages hold; and only until every index is taken, which more devices
        // at a crowded position no longer change.
        SymRefsVisitAtPosition(position, [&](uint32_t i) {
            SymRef r;
            SymRefGetRecord(i, r);
            if (TakesAnIndex(r)) mark(r.kenRef);
            return taken < 16;
        });
    }
    uint8_t index = 0;
    while (index < 16 && used[index])
        ++index;
    return index;
}

// A number already set is kept; 0 asks for the next one. Number and index must be settled before
// the name, which is built from them. No tag exists yet, hence the 0 as the tag to except.
void KenPrepareNumbering(Designation& d, uint32_t flags) {
    uint32_t letter = d.letter1 & 31;
    if (d.number == 0) d.number = KenNextNumber(letter);
    if (flags & kBmkPositional) d.char3 = KenFreeIndex(0, d.position, letter);
    KenFormatName(d, flags);
}

// Rebuilds the name from the letter, keys and number stored in the tag and the position of the
// reference; the stored number does not change.
void KenRenumber(uint32_t ref, uint32_t flags) {
    SymRef r;
    if (!SymRefGetRecord(ref, r)) return;
    KenRecord k;
    if (!KenGetRecord(r.kenRef, k)) return;
    Designation d{};
    d.letter1 = uint8_t(k.kind & 31);
    d.letter2 = uint8_t(k.keys >> 8);
    // The mask clears bits 0x10 and 0x80. A digit '3' (0x33) becomes 0x23, which IndexTail still
    // writes as '3'.
    d.char3 = uint8_t((k.keys & 0xFF) & 0x6F);
    d.number = k.number;
    d.position = r.lage;
    if ((flags & (kBmkFreshIndex | kBmkPositional)) == (kBmkFreshIndex | kBmkPositional)) {
        // The tag's own index is excepted, so a device can get back the one it holds. Only the low
        // byte of the keys is replaced; the second letter above it stays.
        d.char3 = KenFreeIndex(r.kenRef, d.position, d.letter1);
        KenSetKeys(r.kenRef, uint16_t((k.keys & 0xFF00) | d.char3));
    }
    // Emptied so that a name KenFormatName does not form shows as length 0 and the stored one is
    // left alone.
    d.name = ShortString{};
    KenFormatName(d, flags);
    if (d.name.length > 0) KenSetName(d.name, r.kenRef);
}

void SymRefRenumber(uint32_t ref, uint32_t flags) {
    KenRenumber(ref, flags);
}

void SymRefRenumberFresh(uint32_t ref, uint32_t flags) {
    if (flags & kBmkPositional) SymRefRenumber(ref, flags | kBmkFreshIndex);
}

// Forms the name for the present position but, unless the caller's flags ask for a fresh index,
// keeps the stored index.
void SymRefRenumberIfPositional(uint32_t ref, uint32_t flags) {
    if (flags & kBmkPositional) SymRefRenumber(ref, flags);
}

void SymRefDeriveName(uint32_t ref, uint32_t flags) {
    KenRenumber(ref, flags);
}

void SymRefRenameByPosition(uint32_t ref, uint32_t flags) {
    SymRefRenumberFresh(ref, flags);
}

void SymRefRenameAllHeads() {
    KenRenumberAll();
}

void KenRenumberAll() {
    uint32_t n = SymRefCount();
    for (uint32_t i = 1; i <= n; ++i)
        if ((SymRefGetKind(i) & 0x1C00) == 0x1C00) KenRenumber(i, pro.bmk);
}

namespace {

// Position, anl and ort must be in d before KenPrepareNumbering, which picks the index and forms
// the name from the position.
void PrepareForRef(Designation& d, uint32_t ref, uint32_t flags) {
    SymRefSetKind(ref, SymRefGetKind(ref) | kSymOwnTag);
    SymRef r;
    SymRefGetRecord(ref, r);
    d.position = r.lage;
    d.anl = PgeGetAnl(r.pgeRef);
    d.ort = PgeGetOrt(r.pgeRef);
    KenPrepareNumbering(d, flags);
}

} // namespace

void KenCreateForRef(Designation& d, uint32_t ref, uint32_t flags) {
    if (ref < 1 || ref > SymRefCount()) return;
    PrepareForRef(d, ref, flags);
    uint32_t tag = KenCreate(d, SymRefGetKind(ref));
    SymRefSetKenRaw(ref, tag, 0);
}

void KenCreateForTerminal(Designation& d, uint32_t ref, uint32_t flags) {
    if (ref < 1 || ref > SymRefCount()) return;
    if (pro.lastTerminalStrip < 1) pro.lastTerminalStrip = 1;
    // The strip number is at least 1 here, so KenPrepareNumbering keeps it and does not draw the
    // next free number.
    d.number = pro.lastTerminalStrip;
    PrepareForRef(d, ref, flags);
    uint32_t tag = KenFindMatch(d, flags);
    // A tag that already matches is shared by this reference too; otherwise a new one is made.
    if (tag)
        KenRetain(tag);
    else
        tag = KenNewFromDesignation(d, SymRefGetKind(ref));
    SymRefSetKenRaw(ref, tag, 0);
}

void WireAssign(uint32_t ref, uint32_t pins) {
    SymRef r;
    if (!SymRefGetRecord(ref, r)) return;
    ShortString label;
    PinGetLabel(label, pins, 0);
    // A label that starts with a letter, or any byte from 'A' up, is left as it is.
    if (label.length > 0 && uint8_t(label.text[0]) >= 'A') return;
    if (pro.connum == 0) return;
    bool perPath = pro.connum == 1;
    int limit = perPath ? 9 : 99;
    bool used[100] = {};
    uint32_t n = SymRefCount();
    for (uint32_t i = 1; i <= n; ++i) {
        SymRef o;
        SymRefGetRecord(i, o);
        // The reference itself is skipped, so its present number does not block it from being
        // chosen again.
        if (i == ref || (o.kind & 0xFFF) != kSymWireNumber) continue;
        if (perPath ? o.lage != r.lage : RefPage(o) != RefPage(r)) continue;
        int index = WireIndexUsed(i, perPath);
        if (index >= 0 && index <= limit) used[index] = true;
    }
    int index = 0;
    // Stops at the limit without testing it: when all are taken, index 9 or 99 is given out again.
    while (index < limit && used[index])
        ++index;
    // Position 123 with index 2 gives 1232 per path; page 12 with index 5 gives 1205 per page.
    int32_t value = perPath ? r.lage * 10 + index : RefPage(r) * 100 + index;
    SetWireLabel(ref, pins, value);
}

void WireCopyFromLeft(uint32_t ref, uint32_t pins) {
    SymRef r;
    if (!SymRefGetRecord(ref, r)) return;
    uint32_t best = 0;
    // Also the reach of the search: a wire number 10000 or more positions to the left is not
    // found. At equal distance the first reference wins.
    int32_t bestDiff = 10000;
    uint32_t n = SymRefCount();
    for (uint32_t i = 1; i <= n; ++i) {
        SymRef o;
        SymRefGetRecord(i, o);
        if (i == ref || (o.kind & 0xFFF) != kSymWireNumber || o.ptV != r.ptV || o.lage >= r.lage) continue;
        int32_t diff = r.lage - o.lage;
        if (diff < bestDiff) {
            bestDiff = diff;
            best = i;
        }
    }
    if (best == 0) return;
    ShortString label;
    SymRefGetPinLabel(label, best, 0);
    PinSetLabel(label, pins, 0);
}

void WireRenumberLabel(uint32_t ref, uint32_t pins, int32_t base) {
    ShortString label;
    PinGetLabel(label, pins, 0);
    int32_t n = PStringToInt(label);
    // Label 1232 with base 5 becomes 1282. Labels without digits, with the value 0 or with a '-'
    // stay untouched.
    if (n > 0) SetWireLabel(ref, pins, n + base * 10);
}

// Returns the first match in reference order. References count from 1, so 0 means none, and 0 as
// except leaves nothing out.
uint32_t WireFindByLabel(const ShortString& text, uint32_t except) {
    uint32_t n = SymRefCount();
    for (uint32_t i = 1; i <= n; ++i) {
        if (i == except || (SymRefGetKind(i) & 0xFFF) != kSymWireNumber) continue;
        if (PinLabelEquals(text, SymRefGetPins(i), 0)) return i;
    }
    return 0;
}
