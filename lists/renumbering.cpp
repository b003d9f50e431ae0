// Renumbering of devices, terminals, cables and pages.
#include "lists/renumbering.h"

#include <vector>

#include "core/data_buffer.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/number_text.h"
#include "core/numbering.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_tables.h"
#include "core/symbol_refs.h"
#include "core/wire_aliases.h"

namespace {

// The indexes of a sorted word list (first word the count slot), released here.
std::vector<uint32_t> TakeList(DataBuffer* list) {
    std::vector<uint32_t> out;
    // A null list yields an empty vector, so callers can loop over the result without a check.
    if (!list) return out;
    size_t n = DataLength(list) / 4;
    // Word 0 holds the count, so a 16-byte list gives n = 4 and the indexes come from words 1 to
    // 3.
    for (size_t k = 1; k < n; ++k)
        out.push_back(LoadU32(DataBytes(list) + 4 * k));
    ReleaseRef(list);
    return out;
}

// Writes consecutive numbers from s into pin label 0 of the tag's references, in list order. Empty
// labels are passed over without using a number, while a lone "*" stays as it is but uses one up.
// With o set, labels containing a non-digit are also passed over. With s = 1 and o set, the labels
// 5, *, PE, 7 become 1, *, PE, 3.
void RenumberLabels(const std::vector<uint32_t>& list, uint32_t tag, int32_t s, bool o) {
    int32_t counter = s;
    for (uint32_t r : list) {
        if (SymRefGetKen(r) != tag) continue;
        ShortString label;
        SymRefGetPinLabel(label, r, 0);
        if (label.length == 0) continue;
        if (label.length == 1 && label.text[0] == '*') {
            ++counter;
            continue;
        }
        if (o) {
            bool digits = true;
            for (int k = 0; k < label.length; ++k)
                digits &= label.text[k] >= '0' && label.text[k] <= '9';
            if (!digits) continue;
        }
        ShortString text = ShortStringFrom("######");
        FillNumberTemplate(text, counter);
        SymRefSetPinLabelMark(r, 0, text);
        ++counter;
    }
}

// A tag of 1 or more limits the work to that tag. Any lower value goes through all tags of the
// class given by the 0x700 bits, and each of them starts again at s.
void RenumberConnections(uint32_t cls, int32_t tag, int32_t s, bool o, uint32_t f) {
    std::vector<uint32_t> list = TakeList(SymRefListSorted(0xF00, cls, f));
    if (tag >= 1) {
        RenumberLabels(list, uint32_t(tag), s, o);
        return;
    }
    uint32_t n = KenCount();
    for (uint32_t t = 1; t <= n; ++t)
        if (KenGetKind(t) != 0 && (KenGetKind(t) & 0x700) == (cls & 0x700)) RenumberLabels(list, t, s, o);
}

// Numbers tags in list order with one counter for each value of the low five kind bits, so low
// bits 3, 3, 5 get 1, 2, 1. The counters are local, so every call starts at 1 again. An anl of 0
// accepts all tags.
void CountDevices(const std::vector<uint32_t>& list, uint32_t anl) {
    int32_t counters[32] = {};
    for (uint32_t r : list) {
        uint32_t tag = SymRefGetKen(r);
        if (tag == 0 || (anl != 0 && KenGetAnl(tag) != anl)) continue;
        int32_t& c = counters[KenGetKind(tag) & 31];
        KenSetNumber(tag, ++c);
    }
}

// Changes the page record only. Reference positions and the page map still follow the old number
// until the callers update them.
void SetPageNumber(uint32_t page, int32_t n) {
    PageRecord r;
    if (!PgeGet(page, r)) return;
    r.number = int16_t(n);
    PgePut(page, r);
}

} // namespace

void DocRenameAll(uint32_t f, uint32_t page) {
    if ((f & 7) == 0) return;
    // Renaming changes indexes and names only: the references stay where they are for the whole pass.
    KenFreeIndexBatch batch;
    uint32_t n = SymRefCount();
    for (uint32_t i = 1; i <= n; ++i) {
        SymRef r;
        if (!SymRefGetRecord(i, r) || !(r.kind & kSymOwnTag) || (page != 0 && r.pgeRef != page)) continue;
        uint32_t cls = r.kind & kSymClassMask;
        if (cls == kSymCabinetPart || cls == kSymDevice || cls == kSymContactor || cls == kSymPlcModule)
            SymRefDeriveName(i, f | kBmkFreshIndex);
    }
    // Terminal strips, cables and modules by their first reference in position order (the last of equal
    // positions), found in one walk over the references.
    uint32_t tags = KenCount();
    // Indexed by tag number, with slot 0 unused; a value of 0 means no reference of the tag was
    // found on the wanted pages.
    std::vector<uint32_t> first(size_t(tags) + 1, 0);
    std::vector<int32_t> best(size_t(tags) + 1, 100000);
    for (uint32_t i = 1; i <= n; ++i) {
        SymRef r;
        if (!SymRefGetRecord(i, r) || r.kind == 0 || r.kenRef < 1 || r.kenRef > tags || (page != 0 && r.pgeRef != page))
            continue;
        if (r.lage <= best[r.kenRef]) {
            best[r.kenRef] = r.lage;
            first[r.kenRef] = i;
        }
    }
    // All three bits of 0x1A00 must be set: 0x1B00 passes, 0x1C00 does not because it lacks 0x200.
    for (uint32_t t = 1; t <= tags; ++t)
        if ((KenGetKind(t) & 0x1A00) == 0x1A00 && first[t])
            SymRefDeriveName(first[t], KenCompactFlags(f) | kBmkFreshIndex);
}

void KenRenumberDevices(uint32_t f) {
    std::vector<uint32_t> list = TakeList(SymRefListSorted(0x1C00, 0x1C00, f));
    if (!list.empty()) {
        if (!(f & kBmkShowAnl)) {
            CountDevices(list, 0);
        } else {
            // Each anl entry gets its own count from 1. Entries start at 1, so tags whose anl is 0
            // keep their numbers in this mode.
            uint32_t names = TableCount(pro.anlData);
            for (uint32_t p = 1; p <= names; ++p)
                CountDevices(list, p);
        }
    }
    SymRefRenameAllHeads();
}

void TerminalsRenumber(int32_t tag, int32_t s, bool o, uint32_t f) {
    RenumberConnections(kSymTerminal, tag, s, o, f);
}

void CablesRenumber(int32_t tag, int32_t s, bool o, uint32_t f) {
    RenumberConnections(kSymCable, tag, s, o, f);
}

// A position is the page number times 10 plus the column, so d10 is ten times the page shift and
// the column survives: 123 moved by two pages (d10 = 20) becomes 143.
void PgeShiftPositions(uint32_t page, int32_t d10) {
    uint32_t n = SymRefCount();
    for (uint32_t i = 1; i <= n; ++i) {
        SymRef r;
        if (!SymRefGetRecord(i, r) || r.kind == 0 || r.pgeRef != page) continue;
        // Stored before the renumbering below, which receives only the index; the local r still
        // holds the old position.
        SymRefSetLage(i, r.lage + d10);
        if ((r.kind & 0x1800) == 0x1800) {
            uint32_t cls = r.kind & kSymClassMask;
            if (cls == kSymCable || cls == kSymTerminal)
                SymRefRenumberIfPositional(i, pro.bmkCompact);
            else if (cls == kSymDevice || cls == kSymContactor || cls == kSymPlcModule)
                SymRefRenumberIfPositional(i, pro.bmk);
        } else if (r.kind == kSymWireNumber) {
            // Wire numbers move by 100 per page: with d10 = 20, 1234 becomes 1434. Labels that do
            // not read as a positive number stay unchanged.
            ShortString label;
            SymRefGetPinLabel(label, i, 0);
            int32_t v = PStringToInt(label);
            if (v > 0) {
                ShortString text = ShortStringFrom("######");
                FillNumberTemplate(text, v + d10 * 10);
                SymRefSetPinLabelMark(i, 0, text);
                SymRefSetAliasWireNumber(i, text);
            }
        }
    }
}

// Leaves the page map stale, so that callers moving several pages can rebuild it once at the end.
void PgeShiftNumber(uint32_t page, int32_t d) {
    SetPageNumber(page, PgeGetNumber(page) + d);
    PgeShiftPositions(page, d * 10);
}

// Returns the shift applied, 3 for a page going from 12 to 15, or 0 when nothing changed and no
// work was done.
int32_t PgeSetNumber(uint32_t page, int32_t n) {
    int32_t old = PgeGetNumber(page);
    if (n == old) return 0;
    SetPageNumber(page, n);
    PgeShiftPositions(page, (n - old) * 10);
    PgeMapRebuild();
    return n - old;
}

void PgeMoveRange(int32_t a, int32_t b, int32_t t) {
    // Taken from the map before any number changes, so that a shifted page is never met twice.
    std::vector<uint32_t> pages;
    for (int32_t k = a; k <= b; ++k)
        if (k >= 1 && k < kPageMapSlots) pages.push_back(PgeMapGet(uint32_t(k)));
    // Moving up starts with the last page, so a page never takes a number that another page of the
    // range still holds: 3 to 5 moved to 4 goes 5, 4, 3. Moving down runs forward for the same
    // reason.
    if (t >= a) {
        for (auto it = pages.rbegin(); it != pages.rend(); ++it)
            if (*it) PgeShiftNumber(*it, t - a);
    } else {
        for (uint32_t p : pages)
            if (p) PgeShiftNumber(p, t - a);
    }
    PgeMapRebuild();
}

void PgeShiftMarked(int32_t d) {
    std::vector<uint32_t> pages;
    // Stays within the map, whose last usable slot is kPageMapSlots - 1.
    int32_t limit = int32_t(pro.pages) < kPageMapSlots ? int32_t(pro.pages) : kPageMapSlots - 1;
    for (int32_t k = 1; k <= limit; ++k) {
        uint32_t p = PgeMapGet(uint32_t(k));
        if (p && (PgeGetFlags(p) & kPageMarked)) pages.push_back(p);
    }
    // Same order rule as in PgeMoveRange: lowest page first when moving down, highest first when
    // moving up.
    if (d < 0) {
        for (uint32_t p : pages)
            PgeShiftNumber(p, d);
    } else {
        for (auto it = pages.rbegin(); it != pages.rend(); ++it)
            PgeShiftNumber(*it, d);
    }
    PgeMapRebuild();
}
