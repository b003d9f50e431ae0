// Symbol references of the open project: table upkeep, fields, searches, marks, links and sorted lists.
#include "core/symbol_refs.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "core/contact_slots.h"
#include "core/designation_columns.h"
#include "core/designations.h"
#include "core/device_tags.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_lists.h"
#include "core/project_tables.h"
#include "core/record_array.h"
#include "core/table_hooks.h"

namespace {

// Every reference below pro.symFreeHint is in use (0 counts as 1), so that adding many references in a row does not
// search the whole table each time. Whatever frees a slot lowers the hint to it.
void NoteFree(uint32_t i) {
    if (i >= 1 && (pro.symFreeHint == 0 || i < pro.symFreeHint)) pro.symFreeHint = i;
}

// The text offsets of the references as a rebuild of the text table moved their records.
void MapTextOffsets(const PStringShift& shift) {
    TableMapOffsets<SymRef>(pro.symData, shift);
}

bool Get(uint32_t i, SymRef& r) {
    return TableGet(pro.symData, i, r);
}

// What a placement and the refreshes after an edit look up often, kept as the references change so that they need
// not walk the whole table: the references of each position code, those that carry change marks, and by page the
// interruption points, parts, PLC modules and points and the heads of parts the attachment reads. The lists may hold
// more than they should (a reference freed or moved to another page since, or whose marks were cleared); their users
// check each entry against its record. They must never miss one: every change of a record's page, position code, kind
// or marks goes through Put or SymRefAdd, which note it. A table the lists were not made for (another project, or one
// whose bytes were set whole) is walked once to make them.
struct Tracking {
    const DataBuffer* table = nullptr; // the table the lists were made for; none: walk the table to make them
    std::unordered_map<int32_t, std::vector<uint32_t>> byPosition;
    std::vector<uint32_t> marked;
    std::vector<std::vector<uint32_t>> forwardByPage;   // interruption points whose potential goes on to a later page
    std::vector<std::vector<uint32_t>> attachingByPage; // parts and PLC modules the attachment visits
    std::vector<std::vector<uint32_t>> headsByPage[5];  // heads of cables, terminals, devices, contactors, modules
    std::vector<std::vector<uint32_t>> plcPointsByPage; // PLC points without a designation field of their own
};
Tracking tracking;

// Counts the changes of which references are live points whose potential goes on to a later page, whatever their
// page: a change of a kind, a record freed or made, or a table the lists are made anew for.
uint64_t forwardStamp = 0;

bool IsForwardKind(const SymRef& r) {
    return r.kind != 0 && (r.kind & 0xFFF) == 0x102;
}

bool HasChangeMarks(const SymRef& r) {
    return (r.state & uint16_t(~kSymMarksLasting)) != 0;
}

constexpr uint32_t kForwardPoint = 0x102;

bool IsForwardPoint(const SymRef& r) {
    return r.kind != 0 && r.pgeRef != 0 && (r.kind & 0xFFF) == kForwardPoint;
}

// A part that looks for its head on its page (cable, terminal, device, contactor, PLC module), or a PLC module
// whose area numbers the points in it.
bool IsAttaching(const SymRef& r) {
    uint32_t part = r.kind & 0x1F00;
    return r.kind != 0 && r.pgeRef != 0 &&
           ((part >= 0xA00 && part <= 0xE00) || (r.kind & kSymClassMask) == kSymPlcModule);
}

// A head with its own tag of class 0xA00 + 0x100 * c (c = 0 cable, 1 terminal, 2 device, 3 contactor, 4 PLC module),
// which the parts of that class (and contactor parts, of devices too) look for.
template <uint32_t c> bool IsHeadOfClass(const SymRef& r) {
    return r.kind != 0 && r.pgeRef != 0 && (r.kind & 0x1F00) == kSymOwnTag + kSymCable + 0x100 * c;
}
constexpr bool (*kIsHead[5])(const SymRef&) = {IsHeadOfClass<0>, IsHeadOfClass<1>, IsHeadOfClass<2>, IsHeadOfClass<3>,
                                               IsHeadOfClass<4>};

bool IsPlcPoint(const SymRef& r) {
    return r.kind != 0 && r.pgeRef != 0 && (r.kind & 0x1F00) == kSymPlcPoint;
}

// Notes the reference on its page's list when it becomes one the predicate holds for there.
template <class Is>
void NoteOnPage(std::vector<std::vector<uint32_t>>& lists, uint32_t i, const SymRef& old, const SymRef& r, Is is) {
    if (!is(r) || (is(old) && old.pgeRef == r.pgeRef)) return;
    if (r.pgeRef >= lists.size()) lists.resize(size_t(r.pgeRef) + 1);
    lists[r.pgeRef].push_back(i);
}

// Whether the page's list still holds a reference the predicate holds for; the others are dropped.
template <class Is> bool AnyOnPage(std::vector<std::vector<uint32_t>>& lists, uint32_t page, Is is) {
    if (page == 0 || page >= lists.size()) return false;
    std::vector<uint32_t>& noted = lists[page];
    size_t kept = 0;
    for (uint32_t i : noted) {
        SymRef r;
        if (!Get(i, r) || !is(r) || r.pgeRef != page) continue;
        if (kept == 0 || noted[kept - 1] != i) noted[kept++] = i;
    }
    noted.resize(kept);
    return kept > 0;
}

// A record about to become r: noted on its page when it comes to one, and among the marked when it gains marks.
void Note(uint32_t i, const SymRef& old, const SymRef& r) {
    if (tracking.table != pro.symData || !pro.symData) return;
    if (IsForwardKind(old) != IsForwardKind(r)) ++forwardStamp;
    if (r.kind != 0 && (old.kind == 0 || old.lage != r.lage)) tracking.byPosition[r.lage].push_back(i);
    if (HasChangeMarks(r) && !(old.kind != 0 && HasChangeMarks(old))) tracking.marked.push_back(i);
    NoteOnPage(tracking.forwardByPage, i, old, r, IsForwardPoint);
    NoteOnPage(tracking.attachingByPage, i, old, r, IsAttaching);
    for (int c = 0; c < 5; ++c)
        NoteOnPage(tracking.headsByPage[c], i, old, r, kIsHead[c]);
    NoteOnPage(tracking.plcPointsByPage, i, old, r, IsPlcPoint);
}

// Makes the lists for the current table in one walk when they were made for another.
void Track() {
    if (tracking.table == pro.symData && pro.symData) return;
    tracking = Tracking{};
    ++forwardStamp;
    if (!pro.symData) return;
    tracking.table = pro.symData;
    uint32_t n = TableCount(pro.symData);
    for (uint32_t i = 1; i <= n; ++i) {
        SymRef r;
        if (!Get(i, r) || r.kind == 0) continue;
        tracking.byPosition[r.lage].push_back(i);
        if (HasChangeMarks(r)) tracking.marked.push_back(i);
        NoteOnPage(tracking.forwardByPage, i, SymRef{}, r, IsForwardPoint);
        NoteOnPage(tracking.attachingByPage, i, SymRef{}, r, IsAttaching);
        for (int c = 0; c < 5; ++c)
            NoteOnPage(tracking.headsByPage[c], i, SymRef{}, r, kIsHead[c]);
        NoteOnPage(tracking.plcPointsByPage, i, SymRef{}, r, IsPlcPoint);
    }
}

void Put(uint32_t i, const SymRef& r) {
    SymRef old{};
    if (tracking.table == pro.symData && pro.symData && Get(i, old)) Note(i, old, r);
    if (TablePut(pro.symData, i, r) && r.kind == 0) NoteFree(i);
}

// Applies a change to one reference when it exists.
template <class F> void Change(uint32_t i, F f) {
    SymRef r;
    if (!Get(i, r)) return;
    f(r);
    Put(i, r);
}

// Stores a new value in one field, adds the marks to the state, and returns the value it replaced (zero when the
// reference does not exist).
uint32_t SwapField(uint32_t i, uint32_t SymRef::*field, uint32_t value, uint16_t marks = 0) {
    uint32_t old = 0;
    Change(i, [&](SymRef& r) {
        old = r.*field;
        r.*field = value;
        r.state |= marks;
    });
    return old;
}

uint32_t ClassOf(const SymRef& r) {
    return r.kind & kSymClassMask;
}

// A reference in the table that is not a freed slot.
bool Exists(uint32_t i) {
    return i >= 1 && i <= SymRefCount() && SymRefGetKind(i) != 0;
}

// Fix-up walk: every reference whose field is greater than `gone` moves down by one.
void FixAbove(uint32_t gone, uint32_t SymRef::*field) {
    uint32_t n = SymRefCount();
    for (uint32_t i = 1; i <= n; ++i)
        Change(i, [&](SymRef& r) {
            if (r.*field > gone) r.*field -= 1;
        });
}

DataBuffer* MakeList(const std::vector<uint32_t>& indexes) {
    DataBuffer* list = WordListCreate(int32_t(indexes.size() + 1));
    WordListAppend(list, 0);
    for (uint32_t i : indexes)
        WordListAppend(list, int32_t(i));
    return list;
}

// Inserts by moving the new entry towards the front past every entry that must come after it; equal keys keep
// their insertion order.
template <class Before> void InsertSorted(std::vector<uint32_t>& list, uint32_t index, Before mustComeAfter) {
    list.push_back(index);
    size_t k = list.size() - 1;
    while (k > 0 && mustComeAfter(list[k - 1], index)) {
        list[k] = list[k - 1];
        --k;
    }
    list[k] = index;
}

bool PositionAfter(uint32_t entry, uint32_t index) {
    SymRef a, b;
    Get(entry, a);
    Get(index, b);
    if (a.lage != b.lage) return a.lage > b.lage;
    if (a.ptH != b.ptH) return a.ptH > b.ptH;
    return a.ptV > b.ptV;
}

DataBuffer* ListSorted(uint32_t mask, uint32_t value, uint16_t stateMask, uint32_t key) {
    uint32_t n = SymRefCount();
    if (n == 0) return nullptr;
    std::vector<uint32_t> list;
    for (uint32_t i = 1; i <= n; ++i) {
        SymRef r;
        Get(i, r);
        if (r.kind < 1 || (r.kind & mask) != value) continue;
        if (stateMask && !(r.state & stateMask)) continue;
        if (pro.deviceSort == 1)
            InsertSorted(list, i, [&](uint32_t e, uint32_t x) { return SymRefCompareByKey(x, e, key) == -1; });
        else
            InsertSorted(list, i, PositionAfter);
    }
    return MakeList(list);
}

} // namespace

// ---- Table management ----

uint32_t SymRefCount() {
    return TableCount(pro.symData);
}
bool SymRefGetRecord(uint32_t i, SymRef& out) {
    return Get(i, out);
}

uint32_t SymRefAppend(const SymRef& record) {
    return SymRefAdd(record);
}

uint32_t SymRefAdd(const SymRef& record) {
    if (!pro.symData) return 0;
    SymRef r = record;
    uint32_t i = SymRefFindFree();
    if (i) {
        SymRef old;
        Get(i, old);
        r.offset = old.offset;
        Put(i, r);
        return i;
    }
    uint32_t offset = TextAppendEmpty(pro.symTexts);
    if (offset == 0) return 0;
    r.offset = offset;
    uint32_t added = TableAppend(pro.symData, r);
    if (added) Note(added, SymRef{}, r);
    return added;
}

void SymRefFree(uint32_t i) {
    SymRef r;
    if (!Get(i, r)) return;
    int32_t change = TextClearFields(pro.symTexts, r.offset, 0, kSymRefTexts);
    SymRefShiftTextOffsets(r.offset, change);
    if (IsForwardKind(r)) ++forwardStamp;
    RecordArrayClear(pro.symData, int32_t(i));
    NoteFree(i);
    SymRefTrim();
}

void SymRefFreeMany(std::span<const uint32_t> refs) {
    TextFlush(pro.symTexts);
    // Plan without changing anything: the records freed, and the free records that then end the table and go with
    // their text records. Text records that two references share (a damaged table) go one by one, which is exact for
    // whatever the tables hold.
    uint32_t count = SymRefCount();
    std::vector<bool> freeing(size_t(count) + 1, false);
    for (uint32_t i : refs)
        if (i >= 1 && i <= count) freeing[i] = true;
    uint32_t keep = count;
    while (keep >= 1 && (freeing[keep] || SymRefGetKind(keep) == 0))
        --keep;
    std::vector<PStringEdit> edits;
    std::vector<uint32_t> offsets;
    SymRef r;
    for (uint32_t i = 1; i <= keep; ++i) {
        if (!freeing[i] || !Get(i, r)) continue;
        offsets.push_back(r.offset);
        for (int n = 0; n < kSymRefTexts; ++n)
            edits.push_back({int32_t(r.offset), n, false, ShortString{}});
    }
    for (uint32_t i = count; i > keep; --i) {
        if (!Get(i, r)) continue;
        offsets.push_back(r.offset);
        edits.push_back({int32_t(r.offset), 0, true, ShortString{}});
    }
    std::sort(offsets.begin(), offsets.end());
    bool plain = std::adjacent_find(offsets.begin(), offsets.end()) == offsets.end() &&
                 (offsets.empty() || offsets.front() >= 1) && PStringTableEditsFit(pro.symTexts, edits);
    if (!plain) {
        for (uint32_t i : refs)
            SymRefFree(i);
        return;
    }
    PStringShift shift;
    PStringTableApplyEdits(pro.symTexts, std::move(edits), shift);
    TableMapOffsets<SymRef>(pro.symData, shift);
    ++forwardStamp;
    for (uint32_t i = 1; i <= keep; ++i)
        if (freeing[i]) {
            RecordArrayClear(pro.symData, int32_t(i));
            NoteFree(i);
        }
    for (uint32_t i = count; i > keep; --i)
        TableDelete(pro.symData, i);
}

void SymRefTrim() {
    for (uint32_t i = SymRefCount(); i >= 1; --i) {
        SymRef r;
        Get(i, r);
        if (r.kind != 0) break;
        int32_t change = TextDeleteRecord(pro.symTexts, r.offset);
        SymRefShiftTextOffsets(r.offset, change);
        TableDelete(pro.symData, i);
    }
}

uint32_t SymRefFindFree() {
    uint32_t n = SymRefCount();
    for (uint32_t i = pro.symFreeHint > 1 ? pro.symFreeHint : 1; i <= n; ++i) {
        if (SymRefGetKind(i) == 0) {
            pro.symFreeHint = i;
            return i;
        }
    }
    pro.symFreeHint = n + 1;
    return 0;
}

void SymRefGrow(uint32_t n) {
    if (!pro.symData || n < 1) return;
    NoteFree(SymRefCount() + 1);
    RecordArrayGrow(pro.symData, int32_t(n));
}

void SymRefPut(uint32_t i, const SymRef& record) {
    Put(i, record);
}
uint32_t SymRefAppendTextRecord() {
    return TextAppendEmpty(pro.symTexts);
}

void SymRefSetTextAt(uint32_t offset, int n, const ShortString& text) {
    if (n >= 0 && n < kSymRefTexts) TextReplace(pro.symTexts, offset, n, text);
}

void SymRefShiftTextOffsets(uint32_t offset, int32_t change) {
    TableShiftOffsets<SymRef>(pro.symData, offset, change);
}

void SymDispose() {
    tracking = Tracking{};
    pro.symFreeHint = 0;
    TextDropPending(pro.symTexts);
    pro.symData = ReleaseRef(pro.symData);
    pro.symTexts = ReleaseRef(pro.symTexts);
}

// ---- Fix-ups ----

void SymRefPageFix(uint32_t page) {
    FixAbove(page, &SymRef::pgeRef);
}
void SymRefTypFix(uint32_t typ) {
    FixAbove(typ, &SymRef::typRef);
}
void SymRefTypFixMany(const std::vector<uint32_t>& dropped) {
    if (dropped.empty()) return;
    uint32_t n = SymRefCount();
    for (uint32_t i = 1; i <= n; ++i)
        Change(i, [&](SymRef& r) {
            // A reference to a dropped type is not itself moved by that type's fix, only by the ones below it.
            auto below = std::lower_bound(dropped.begin(), dropped.end(), r.typRef);
            r.typRef -= uint32_t(below - dropped.begin());
        });
}
void SymRefPinsFix(uint32_t pins) {
    FixAbove(pins, &SymRef::ansRef);
}

void SymRefKenCleared(uint32_t tag) {
    if (tag == 0) return;
    uint32_t n = SymRefCount();
    for (uint32_t i = 1; i <= n; ++i)
        Change(i, [&](SymRef& r) {
            if (r.kenRef == tag) r.kenRef = 0;
        });
}

void SymRefKenClearedMany(const std::vector<bool>& cleared) {
    uint32_t n = SymRefCount();
    for (uint32_t i = 1; i <= n; ++i)
        Change(i, [&](SymRef& r) {
            if (r.kenRef != 0 && r.kenRef < cleared.size() && cleared[r.kenRef]) r.kenRef = 0;
        });
}

// ---- Fields ----

uint16_t SymRefGetFlags(uint32_t i) {
    return TableField(pro.symData, i, &SymRef::state);
}

void SymRefSetFlags(uint32_t i, uint16_t marks) {
    Change(i, [&](SymRef& r) { r.state |= marks; });
}

void SymRefMarkText(uint32_t i, int n) {
    static constexpr uint16_t marks[5] = {0x20, 0x100, 0x200, 0x400, 0x800};
    if (n >= 0 && n < 5) SymRefSetFlags(i, marks[n]);
}

uint32_t SymRefGetKind(uint32_t i) {
    return TableField(pro.symData, i, &SymRef::kind);
}

uint32_t SymRefSetKind(uint32_t i, uint32_t kind) {
    return SwapField(i, &SymRef::kind, kind);
}

int32_t SymRefGetLage(uint32_t i) {
    return TableField(pro.symData, i, &SymRef::lage);
}

void SymRefSetLage(uint32_t i, int32_t lage) {
    Change(i, [&](SymRef& r) { r.lage = lage; });
}

uint32_t SymRefGetPage(uint32_t i) {
    return TableField(pro.symData, i, &SymRef::pgeRef);
}

uint32_t SymRefGetSign(uint32_t i) {
    return TableField(pro.symData, i, &SymRef::sign);
}

uint32_t SymRefGetPins(uint32_t i) {
    return TableField(pro.symData, i, &SymRef::ansRef);
}

uint32_t SymRefGetTyp(uint32_t i) {
    return TableField(pro.symData, i, &SymRef::typRef);
}

uint32_t SymRefSetTyp(uint32_t i, uint32_t typ) {
    return SwapField(i, &SymRef::typRef, typ);
}

void SymRefSetPoint(uint32_t i, float x, float y) {
    auto toI16 = [](float v) -> int16_t {
        if (!(v == v)) return 0;
        float t = std::trunc(v);
        if (t > 32767.0f) return 32767;
        if (t < -32768.0f) return -32768;
        return int16_t(t);
    };
    Change(i, [&](SymRef& r) {
        r.ptH = toI16(x);
        r.ptV = toI16(y);
    });
}

uint32_t SymRefGetKen(uint32_t i) {
    return TableField(pro.symData, i, &SymRef::kenRef);
}

uint32_t SymRefSetKenRaw(uint32_t i, uint32_t tag, uint16_t marks) {
    return SwapField(i, &SymRef::kenRef, tag, marks);
}

uint32_t SymRefGetMain(uint32_t i) {
    return TableField(pro.symData, i, &SymRef::verRef);
}

uint32_t SymRefSetMain(uint32_t i, uint32_t ref, uint16_t marks) {
    return SwapField(i, &SymRef::verRef, ref, marks);
}

uint32_t SymRefGetLink(uint32_t i) {
    return TableField(pro.symData, i, &SymRef::spzRef);
}

uint32_t SymRefSetLink(uint32_t i, uint32_t link) {
    return SwapField(i, &SymRef::spzRef, link);
}

uint32_t SymRefGetKenAnl(uint32_t i) {
    return KenGetAnl(SymRefGetKen(i));
}
uint32_t SymRefGetKenOrt(uint32_t i) {
    return KenGetOrt(SymRefGetKen(i));
}

uint32_t SymRefGetOwner(uint32_t i) {
    SymRef r;
    if (!Get(i, r)) return 0;
    return (r.kind & kSymMain) ? i : r.verRef;
}

uint32_t SymRefGetMainKen(uint32_t i) {
    SymRef r;
    Get(i, r);
    return (r.kind & kSymMain) ? r.kenRef : 0;
}

void SymRefGetText(ShortString& out, uint32_t i, int n) {
    out.length = 0;
    SymRef r;
    if (Get(i, r) && n >= 0 && n < kSymRefTexts) TextGet(pro.symTexts, r.offset, n, out, kSymTextMax);
}

void SymRefSetText(const ShortString& text, uint32_t i, int n) {
    SymRef r;
    if (!Get(i, r) || n < 0 || n >= kSymRefTexts) return;
    TextSetDeferred(pro.symTexts, r.offset, n, text, MapTextOffsets);
}

void SymRefSetTextMany(std::span<const SymRefText> texts) {
    TextFlush(pro.symTexts);
    std::vector<PStringEdit> edits;
    edits.reserve(texts.size());
    for (const SymRefText& t : texts) {
        SymRef r;
        if (!Get(t.ref, r) || t.n < 0 || t.n >= kSymRefTexts || r.offset < 1) continue;
        edits.push_back({int32_t(r.offset), t.n, false, t.text});
    }
    PStringShift shift;
    if (PStringTableApplyEdits(pro.symTexts, edits, shift)) {
        TableMapOffsets<SymRef>(pro.symData, shift);
        return;
    }
    // Text records that overlap (a damaged table): the one-by-one result is the one to keep.
    for (const SymRefText& t : texts)
        SymRefSetText(t.text, t.ref, t.n);
}

void SymRefEmptyText(uint32_t i, int n) {
    SymRefSetText(ShortString{}, i, n);
}

bool SymRefTextEquals(const ShortString& text, uint32_t i, int n) {
    SymRef r;
    if (!Get(i, r) || n < 0 || n >= kSymRefTexts) return false;
    return TextEquals(pro.symTexts, r.offset, n, text);
}

int SymRefCompareText(uint32_t a, uint32_t b, int n) {
    ShortString ta, tb;
    SymRefGetText(ta, a, n);
    SymRefGetText(tb, b, n);
    return CompareTextLoose(ta, tb);
}

void SymRefClearText(uint32_t i) {
    SymRefEmptyText(i, 0);
    SymRefSetFlags(i, kSymMarkText0);
}

void SymRefClearTexts1to4(uint32_t i) {
    SymRef r;
    if (!Get(i, r)) return;
    int32_t change = TextClearFields(pro.symTexts, r.offset, 1, 4);
    SymRefShiftTextOffsets(r.offset, change);
}

void SymRefCopyText(uint32_t from, uint32_t to, int n) {
    ShortString t;
    SymRefGetText(t, from, n);
    if (from >= 1 && from <= SymRefCount()) SymRefSetText(t, to, n);
}

void SymRefGetKenName(ShortString& out, uint32_t i, uint32_t flags) {
    KenGetName(out, SymRefGetKen(i), flags);
}

void SymRefGetKenLetter(ShortString& out, uint32_t i) {
    KenGetLetterText(out, SymRefGetKen(i));
}

void SymRefGetKenAnlText(ShortString& out, uint32_t i, uint32_t flags) {
    KenGetAnlText(out, SymRefGetKen(i), flags);
}
void SymRefGetKenOrtText(ShortString& out, uint32_t i, uint32_t flags) {
    KenGetOrtText(out, SymRefGetKen(i), flags);
}

void SymRefGetDesignation(ShortString& out, uint32_t i, uint32_t flags) {
    out.length = 0;
    SymRef r;
    if (!Get(i, r)) return;
    if (flags & kBmkStyleMask)
        KenGetDesignation(out, r.kenRef, r.pgeRef, flags, false);
    else
        KenGetName(out, r.kenRef, 0);
}

void SymRefGetPinLabel(ShortString& out, uint32_t i, int n) {
    PinGetLabel(out, SymRefGetPins(i), n);
}
void SymRefGetTypField(ShortString& out, uint32_t i, int n) {
    TypGetField(out, SymRefGetTyp(i), n);
}

void LageText(ShortString& out, int32_t lage, uint32_t flags) {
    ShortString number;
    FillNumberTemplateText(number, (flags & 7) == 4 ? "#####" : "####.#", lage < 0 ? 0 : lage);
    out.length = 0;
    if (flags & 0x10) out.text[out.length++] = '/';
    for (int k = 0; k < number.length && out.length < 255; ++k)
        out.text[out.length++] = number.text[k];
}

void SymRefGetLageText(ShortString& out, uint32_t i, uint32_t flags) {
    out.length = 0;
    SymRef r;
    if (Get(i, r)) LageText(out, r.lage, flags);
}

int SymRefGetMainLageText(ShortString& out, uint32_t i, uint32_t flags) {
    out.length = 0;
    uint32_t main = SymRefGetMain(i);
    if (main) SymRefGetLageText(out, main, flags);
    return out.length;
}

void SymRefCountCableWires(ShortString& out, uint32_t i) {
    out.length = 0;
    uint32_t tag = SymRefGetKen(i);
    if (i < 1 || i > SymRefCount()) return;
    uint32_t count = tag ? SymRefCountByKen(tag, kSymCable) : 0;
    FillNumberTemplateText(out, "#####", int32_t(count));
}

// ---- Counts and searches ----

uint32_t SymRefCountUsed() {
    uint32_t n = SymRefCount(), count = 0;
    for (uint32_t i = 1; i <= n; ++i)
        if (SymRefGetKind(i) > 0) ++count;
    return count;
}

uint32_t KenCountUses(uint32_t tag) {
    uint32_t n = SymRefCount(), count = 0;
    for (uint32_t i = 1; i <= n; ++i) {
        SymRef r;
        Get(i, r);
        if (r.kind && r.kenRef == tag) ++count;
    }
    return count;
}

uint32_t SymRefCountByKen(uint32_t tag, uint32_t cls) {
    uint32_t n = SymRefCount(), count = 0;
    for (uint32_t i = 1; i <= n; ++i) {
        SymRef r;
        Get(i, r);
        if (r.kind && r.kenRef == tag && ClassOf(r) == cls) ++count;
    }
    return count;
}

uint32_t SymRefCountWithType() {
    uint32_t n = SymRefCount(), count = 0;
    for (uint32_t i = 1; i <= n; ++i)
        if (SymRefGetTyp(i) != 0) ++count;
    return count;
}

uint32_t SymRefCountTypedAtOrt(uint32_t ort) {
    uint32_t n = SymRefCount(), count = 0;
    for (uint32_t i = 1; i <= n; ++i) {
        SymRef r;
        Get(i, r);
        if (r.typRef != 0 && r.kenRef != 0 && KenGetOrt(r.kenRef) == ort) ++count;
    }
    return count;
}

uint32_t SymRefFindByText(uint32_t except, const ShortString& text, uint32_t cls) {
    for (uint32_t i = SymRefCount(); i >= 1; --i) {
        SymRef r;
        Get(i, r);
        if (i != except && r.kind && ClassOf(r) == cls && TextEquals(pro.symTexts, r.offset, 0, text)) return i;
    }
    return 0;
}

uint32_t SymRefFindByDesignation(uint32_t except, const Designation& d, uint32_t flags) {
    for (uint32_t i = SymRefCount(); i >= 1; --i) {
        SymRef r;
        Get(i, r);
        if (i != except && (r.kind & (kSymMain | kSymOwnTag)) == (kSymMain | kSymOwnTag) &&
            KenMatches(r.kenRef, d, flags))
            return i;
    }
    return 0;
}

int SymRefComparePosition(uint32_t a, uint32_t b) {
    SymRef ra, rb;
    Get(a, ra);
    Get(b, rb);
    if (ra.lage != rb.lage) return ra.lage < rb.lage ? -1 : 1;
    if (ra.ptH != rb.ptH) return ra.ptH < rb.ptH ? -1 : 1;
    return ra.ptV < rb.ptV ? -1 : 1;
}

// ---- Marks and links ----

void SymRefClearMarks(int32_t page) {
    // Only the references that gained marks can hold any: those noted since the last clear.
    Track();
    std::vector<uint32_t> marked;
    marked.swap(tracking.marked);
    for (uint32_t i : marked)
        Change(i, [&](SymRef& r) {
            if (page < 1 || r.pgeRef == uint32_t(page)) r.state &= kSymMarksLasting;
        });
    // Those of other pages keep their marks and stay noted.
    for (uint32_t i : marked) {
        SymRef r;
        if (Get(i, r) && r.kind != 0 && HasChangeMarks(r)) tracking.marked.push_back(i);
    }
    std::sort(tracking.marked.begin(), tracking.marked.end());
    tracking.marked.erase(std::unique(tracking.marked.begin(), tracking.marked.end()), tracking.marked.end());
    if (page < 1) QueClearMarks();
}

std::vector<uint32_t> SymRefsMarked() {
    Track();
    std::vector<uint32_t> refs;
    for (uint32_t i : tracking.marked) {
        SymRef r;
        if (Get(i, r) && r.kind != 0 && HasChangeMarks(r)) refs.push_back(i);
    }
    std::sort(refs.begin(), refs.end());
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
    return refs;
}

uint64_t SymRefForwardStamp() {
    Track();
    return forwardStamp;
}

bool SymRefPageHasForwardPoint(uint32_t page) {
    Track();
    return AnyOnPage(tracking.forwardByPage, page, IsForwardPoint);
}

bool SymRefPageHasAttaching(uint32_t page) {
    Track();
    return AnyOnPage(tracking.attachingByPage, page, IsAttaching);
}

namespace {

// Appends the live references of the page's list the predicate holds for.
template <class Is>
void AppendNoted(std::vector<uint32_t>& out, std::vector<std::vector<uint32_t>>& lists, uint32_t page, Is is) {
    if (AnyOnPage(lists, page, is)) out.insert(out.end(), lists[page].begin(), lists[page].end());
}

} // namespace

std::vector<uint32_t> SymRefsAttachingOfPage(uint32_t page) {
    Track();
    std::vector<uint32_t> refs;
    AppendNoted(refs, tracking.attachingByPage, page, IsAttaching);
    // The heads the page's parts look for: each class its own, contactor parts devices' too.
    bool wanted[5] = {};
    for (uint32_t i : refs) {
        SymRef r;
        if (!Get(i, r)) continue;
        uint32_t part = r.kind & 0x1F00;
        if (part < kSymCable || part > kSymPlcModule) continue;
        wanted[(part - kSymCable) >> 8] = true;
        if (part == kSymContactor) wanted[2] = true;
    }
    for (int c = 0; c < 5; ++c)
        if (wanted[c]) AppendNoted(refs, tracking.headsByPage[c], page, kIsHead[c]);
    AppendNoted(refs, tracking.plcPointsByPage, page, IsPlcPoint);
    std::sort(refs.begin(), refs.end());
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
    return refs;
}

void SymRefsVisitAtPosition(int32_t lage, const std::function<bool(uint32_t)>& visit) {
    Track();
    auto found = tracking.byPosition.find(lage);
    if (found == tracking.byPosition.end()) return;
    std::vector<uint32_t>& noted = found->second;
    if (!std::is_sorted(noted.begin(), noted.end())) std::sort(noted.begin(), noted.end());
    noted.erase(std::unique(noted.begin(), noted.end()), noted.end());
    // Entries of references freed or moved to another position since are dropped here.
    size_t kept = 0;
    for (uint32_t i : noted) {
        SymRef r;
        if (!Get(i, r) || r.kind == 0 || r.lage != lage) continue;
        noted[kept++] = i;
    }
    noted.resize(kept);
    if (noted.empty()) {
        tracking.byPosition.erase(found);
        return;
    }
    // A copy: the visitor may change references, which notes them on these lists.
    const std::vector<uint32_t> refs = noted;
    for (uint32_t i : refs)
        if (!visit(i)) return;
}

void SymRefMarkSameKen(uint32_t i, uint32_t tag) {
    if (tag == 0 || KenGetUsed(tag) < 2) return;
    uint32_t n = SymRefCount();
    for (uint32_t k = 1; k <= n; ++k)
        if (k != i)
            Change(k, [&](SymRef& r) {
                if (r.kenRef == tag && (r.kind & kSymOwnTag)) r.state |= kSymMarkTag;
            });
}

uint32_t SymRefMarkWithLinked(uint32_t i, uint16_t marks) {
    if (i < 1 || i > SymRefCount()) return 0;
    SymRefSetFlags(i, marks);
    uint32_t count = 1, n = SymRefCount();
    for (uint32_t k = 1; k <= n; ++k) {
        if (k == i || SymRefGetMain(k) != i) continue;
        SymRefSetFlags(k, marks);
        ++count;
    }
    return count;
}

uint32_t SymRefSetKen(uint32_t i, uint32_t tag) {
    if (i < 1 || i > SymRefCount()) return 0;
    uint32_t old = SymRefSetKenRaw(i, tag, kSymMarkTag);
    if (old == tag) return 0;
    KenRetain(tag);
    KenRelease(old);
    return tag;
}

uint32_t SymRefCopyKen(uint32_t from, uint32_t to) {
    return SymRefSetKen(to, SymRefGetKen(from));
}

namespace {

uint32_t MoveKen(uint32_t i, uint32_t tag, bool retainNew) {
    if (i < 1 || i > SymRefCount()) return 0;
    uint32_t old = SymRefSetKenRaw(i, tag, kSymMarkTag);
    if (old == tag) return 0;
    if (retainNew) KenRetain(tag);
    SymRefMoveLinkedKen(i, old, tag);
    // The reference's own use of the old tag goes here; a tag left without use is deleted.
    KenDeleteIfUnused(old);
    return tag;
}

} // namespace

uint32_t SymRefMoveKen(uint32_t i, uint32_t tag) {
    return MoveKen(i, tag, true);
}
uint32_t SymRefMoveKenNew(uint32_t i, uint32_t tag) {
    return MoveKen(i, tag, false);
}

void SymRefMoveLinkedKen(uint32_t i, uint32_t oldTag, uint32_t newTag) {
    if (oldTag == 0 || KenGetUsed(oldTag) < 2) return;
    uint32_t n = SymRefCount();
    for (uint32_t k = 1; k <= n; ++k) {
        SymRef r;
        Get(k, r);
        if (k == i || r.verRef != i || r.kenRef != oldTag) continue;
        KenRelease(oldTag);
        KenRetain(newTag);
        r.kenRef = newTag;
        if (r.kind & kSymOwnTag) r.state |= kSymMarkTag;
        Put(k, r);
    }
}

uint32_t SymRefNewKen(uint32_t i, const Designation& d) {
    if (i < 1 || i > SymRefCount()) return 0;
    uint32_t tag = KenCreate(d, SymRefGetKind(i));
    if (tag) SymRefMoveKenNew(i, tag);
    return tag;
}

uint32_t KenFindOrAdd(uint32_t i, const Designation& d, uint32_t flags) {
    if (i < 1 || i > SymRefCount()) return 0;
    uint32_t own = SymRefGetKen(i);
    uint32_t found = KenFindMatch(d, flags);
    if (found != 0 && found != own) {
        SymRefMoveKen(i, found);
    } else if (own != 0) {
        KenApplyDesignation(own, d);
    } else if (uint32_t tag = KenNewFromDesignation(d, SymRefGetKind(i))) {
        SymRefMoveKenNew(i, tag);
    }
    return SymRefGetKen(i);
}

void SymRefApplyDesignation(uint32_t i, const Designation& d) {
    uint32_t tag = SymRefGetKen(i);
    if (tag == 0) return;
    KenApplyDesignation(tag, d);
    SymRefMarkSameKen(i, tag);
}

void SymRefClearKen(uint32_t i) {
    if (i < 1 || i > SymRefCount()) return;
    uint32_t old = SymRefSetKenRaw(i, 0, kSymMarkTag);
    KenRelease(old);
}

uint32_t SymRefLinkMain(uint32_t i, uint32_t main) {
    if (i < 1 || i > SymRefCount()) return 0;
    uint32_t old = SymRefSetMain(i, main, 0xFFF);
    if (old) SymRefClearKen(i);
    uint32_t tag = SymRefGetKen(main);
    SymRefSetKen(i, tag);
    return tag;
}

uint32_t SymRefRelink(uint32_t i, uint32_t main) {
    if (i < 1 || i > SymRefCount()) return 0;
    uint32_t old = SymRefSetMain(i, main, 0xFFF);
    if (old) QueReleaseContact(i, old);
    uint32_t tag = SymRefGetKen(main);
    SymRefSetKen(i, tag);
    return tag;
}

void SymRefUnlink(uint32_t i) {
    if (SymRefGetMain(i) == 0) return;
    SymRefSetMain(i, 0, 0);
    QueFreeContact(i, 0);
    SymRefClearKen(i);
    SymRefSetLink(i, 0);
}

void SymRefDetachLinked(uint32_t main) {
    if (main == 0) return;
    uint32_t n = SymRefCount();
    for (uint32_t k = 1; k <= n; ++k) {
        SymRef r;
        Get(k, r);
        if ((r.kind & kSymMain) || r.verRef != main) continue;
        SymRefEmptyText(k, 0);
        Get(k, r);
        KenRelease(r.kenRef);
        r.verRef = 0;
        r.kenRef = 0;
        r.state |= 0x21;
        Put(k, r);
    }
}

void SymRefLinkPlcPoint(uint32_t cross, uint32_t point) {
    if (!Exists(cross) || !Exists(point)) return;
    SymRefSetMain(cross, point, kSymMarkTag);
    // An unbound point names its cross point; a point bound to a module slot keeps its module.
    if (!(SymRefGetKind(point) & kSymOwnTag)) SymRefSetMain(point, cross, 0);
    SymRefSetKen(cross, SymRefGetKen(point));
    SymRefCopyText(point, cross, 0);
    SymRefMarkText(cross, 0);
    for (int n = 1; n <= 4; ++n) {
        SymRefCopyText(cross, point, n);
        SymRefMarkText(point, n);
    }
}

void SymRefUnlinkPlcPoint(uint32_t cross) {
    if (!Exists(cross)) return;
    uint32_t point = SymRefGetMain(cross);
    if (Exists(point) && SymRefGetMain(point) == cross) SymRefSetMain(point, 0, 0);
    SymRefClearKen(cross);
    SymRefSetMain(cross, 0, kSymMarkTag);
}

int SymRefSetArticleKey(const ShortString& key, uint32_t i) {
    if (i < 1 || i > SymRefCount()) return 0;
    uint32_t old = SymRefGetTyp(i);
    // When releasing the old type deletes it, an equal index afterwards names another type.
    bool oldGoes = old != 0 && TypGetUsed(old) <= 1 && TypFindByKey(key) != old;
    uint32_t typ = TypRetainByKey(key, old);
    SymRefSetTyp(i, typ);
    return (typ != old || oldGoes) ? 1 : 0;
}

// ---- Sorted lists ----

DataBuffer* SymRefListSorted(uint32_t mask, uint32_t value, uint32_t key) {
    return ListSorted(mask, value, 0, key);
}

DataBuffer* SymRefListSortedMarked(uint32_t mask, uint32_t value, uint16_t stateMask, uint32_t key) {
    return ListSorted(mask, value, stateMask, key);
}

DataBuffer* SymRefListByNumber(uint32_t mask, uint32_t value, int32_t number) {
    uint32_t n = SymRefCount();
    if (n == 0) return nullptr;
    std::vector<uint32_t> list;
    for (uint32_t i = 1; i <= n; ++i) {
        SymRef r;
        Get(i, r);
        if ((r.kind & mask) != value || KenGetNumber(r.kenRef) != number) continue;
        InsertSorted(list, i, PositionAfter);
    }
    return MakeList(list);
}
