// Contact slots of the open project.
#include "core/contact_slots.h"

#include <algorithm>

#include "core/device_tags.h"
#include "core/project.h"
#include "core/project_tables.h"
#include "core/symbol_refs.h"
#include "core/table_hooks.h"

namespace {

// Keeps slots as numbered records in pro.queData and their texts in pro.queTexts, tied together by
// the byte offset in each record. Slot numbers start at 1, and 0 stands for no slot, no owner or a
// free contact. A text that changes length moves the texts stored behind it, so the functions that
// clear or set a slot's texts also correct the offsets in the records. Changes to a record set
// mark bits, which QueMarked reports and QueClearMarks partly resets through a side list of slot
// numbers.
constexpr int kQueTextMax = 250;
constexpr uint16_t kQueMarks = kQueChanged | kQuePinsChanged;

// The slots whose flags gained a change mark, so that clearing the marks and asking for them need not walk the
// table. The list may hold more than it should (a slot whose marks were cleared since, or that was freed); its users
// check each entry against its record. It never misses one: every write of a slot's record goes through Put, Change
// or Append here, which note it. A table the list was not made for (another project) is walked once to make it.
struct Marked {
    const DataBuffer* table = nullptr;
    std::vector<uint32_t> slots;
};
Marked marked;

// Makes the list fit the open project's table before it is read. With the same table it returns at
// once; otherwise it discards the old list and collects the marked slots in one walk.
void Track() {
    if (marked.table == pro.queData && pro.queData) return;
    marked = Marked{};
    if (!pro.queData) return;
    marked.table = pro.queData;
    uint32_t n = TableCount(pro.queData);
    for (uint32_t i = 1; i <= n; ++i)
        if (TableField(pro.queData, i, &QueRecord::state) & kQueMarks) marked.slots.push_back(i);
}

// Slot i is about to hold `state`: noted when it gains a mark.
void Note(uint32_t i, uint16_t old, uint16_t state) {
    // While the list belongs to another table nothing is noted, because the walk in Track will
    // find the mark later.
    if (marked.table != pro.queData || !pro.queData) return;
    // Only the step from no mark to some mark adds an entry: 0x40 becoming 0xC0 adds none, as the
    // slot is already listed. A slot cleared and marked again can be listed twice, so readers
    // remove duplicates.
    if ((state & kQueMarks) && !(old & kQueMarks)) marked.slots.push_back(i);
}

bool Get(uint32_t i, QueRecord& r) {
    return TableGet(pro.queData, i, r);
}
void Put(uint32_t i, const QueRecord& r) {
    QueRecord old;
    // The old record has to be read before TablePut overwrites it, since Note compares both
    // states. A write that leaves no mark needs no note, because stale entries are filtered out on
    // reading.
    if ((r.state & kQueMarks) && marked.table == pro.queData && Get(i, old)) Note(i, old.state, r.state);
    TablePut(pro.queData, i, r);
}

// Reads a copy, lets f alter it and writes the whole record back; a slot that cannot be read is
// left alone. f must not write the same slot itself, or the copy would overwrite that change.
template <class F> void Change(uint32_t i, F f) {
    QueRecord r;
    if (!Get(i, r)) return;
    f(r);
    Put(i, r);
}

uint32_t Append(const QueRecord& r) {
    uint32_t i = TableAppend(pro.queData, r);
    // A new slot counts as unmarked before, so a record appended with a mark already set is noted
    // too.
    if (i) Note(i, 0, r.state);
    return i;
}

} // namespace

uint32_t QueCount() {
    return TableCount(pro.queData);
}
bool QueGetRecord(uint32_t i, QueRecord& out) {
    return Get(i, out);
}

uint32_t QueAdd(uint32_t owner, int16_t kind) {
    if (!pro.queData) return 0;
    // The text record comes first because the slot stores its offset; offset 0 means it could not
    // be made, and then no slot is added. The new slot starts free, without pins and unmarked.
    uint32_t offset = TextAppendEmpty(pro.queTexts);
    if (offset == 0) {
        Beep();
        return 0;
    }
    QueRecord r{0, kind, owner, 0, 0, offset};
    return Append(r);
}

void QueClear(uint32_t i) {
    QueRecord r;
    if (!Get(i, r)) return;
    int32_t change = TextClearFields(pro.queTexts, r.offset, 0, kQueTexts);
    // Clearing the texts shortens their record, so the offsets of slots whose texts lie behind it
    // must follow. For the last record there is nothing to move.
    if (!TextRecordIsLast(pro.queTexts, r.offset)) QueShiftTextOffsets(r.offset, change);
    // This bypasses Put, so a marked slot stays in the list until its flags are next checked.
    RecordArrayClear(pro.queData, int32_t(i));
}

void QueDeleteByOwner(uint32_t owner) {
    QueFreeOwner(owner);
}

void QueReleaseContact(uint32_t contact, uint32_t owner) {
    QueFreeContact(contact, owner);
}

void QueFreeOwner(uint32_t owner) {
    if (owner == 0) return;
    // The count is taken once and the loop moves on after each clear, so it depends on QueClear
    // leaving the numbers of the other slots alone.
    uint32_t n = QueCount();
    for (uint32_t i = 1; i <= n; ++i)
        if (QueGetOwner(i) == owner) QueClear(i);
}

void QueFreeContact(uint32_t contact, uint32_t owner) {
    // Contact 0 would match every free slot. Owner 0, in contrast, means the slots of all owners.
    if (contact == 0) return;
    uint32_t n = QueCount();
    for (uint32_t i = 1; i <= n; ++i) {
        QueRecord r;
        // Read afresh in each pass, because clearing the texts of an earlier slot may have shifted
        // this one's offset.
        Get(i, r);
        if (r.symVer != contact || (owner != 0 && r.symRef != owner)) continue;
        r.symVer = 0;
        r.state |= kQueChanged;
        Put(i, r);
        QueClearTexts1to3(r.offset);
    }
}

// Finds the next slot after the given one, so a caller starts with 0 and passes back each result.
// For slots 3 and 7 the calls give 3, 7 and then 0.
uint32_t QueFindByOwner(uint32_t after, uint32_t owner) {
    uint32_t n = QueCount();
    for (uint32_t i = after + 1; i <= n; ++i)
        if (owner != 0 && QueGetOwner(i) == owner) return i;
    return 0;
}

uint16_t QueGetFlags(uint32_t i) {
    return TableField(pro.queData, i, &QueRecord::state);
}

void QueSetFlags(uint32_t i, uint16_t mask) {
    Change(i, [&](QueRecord& r) { r.state |= mask; });
}

void QueClearFlags(uint32_t i, uint16_t mask) {
    Change(i, [&](QueRecord& r) { r.state &= uint16_t(~mask); });
}

void QueClearMarks() {
    // Only the slots noted as marked can hold the mark; those that keep their pin mark stay noted.
    Track();
    std::vector<uint32_t> slots;
    // The list is emptied first and rebuilt below. A slot going from 0xC0 to 0x40 has a mark
    // before and after, so Put does not note it and it must be added back by hand.
    slots.swap(marked.slots);
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    for (uint32_t i : slots) {
        QueClearFlags(i, kQueChanged);
        if (QueGetFlags(i) & kQueMarks) marked.slots.push_back(i);
    }
}

std::vector<uint32_t> QueMarked() {
    Track();
    std::vector<uint32_t> slots;
    for (uint32_t i : marked.slots)
        if (QueGetFlags(i) & kQueMarks) slots.push_back(i);
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    return slots;
}

void QueMarkByContact(uint32_t contact) {
    uint32_t n = QueCount();
    for (uint32_t i = 1; i <= n; ++i)
        if (contact != 0 && QueGetContact(i) == contact) QueSetFlags(i, kQueChanged);
}

int16_t QueGetKind(uint32_t i) {
    return TableField(pro.queData, i, &QueRecord::kind);
}

uint32_t QueGetOwner(uint32_t i) {
    return TableField(pro.queData, i, &QueRecord::symRef);
}

uint32_t QueGetContact(uint32_t i) {
    return TableField(pro.queData, i, &QueRecord::symVer);
}

void QueSetContact(uint32_t i, uint32_t contact, uint16_t marks) {
    Change(i, [&](QueRecord& r) {
        r.symVer = contact;
        r.state |= marks;
    });
}

void QueSetPins(uint32_t i, uint32_t pins) {
    Change(i, [&](QueRecord& r) { r.ansRef = pins; });
}

void QueSetContactKind(uint32_t i, int16_t kind) {
    // Only the low five bits are taken from the argument: a slot of 0x523 given 0x504 becomes
    // 0x524.
    Change(i, [&](QueRecord& r) { r.kind = int16_t((r.kind & ~0x1F) | (kind & 0x1F)); });
}

void QueGetText(ShortString& out, uint32_t i, int n) {
    out.length = 0;
    QueRecord r;
    if (Get(i, r) && n >= 0 && n < kQueTexts) TextGet(pro.queTexts, r.offset, n, out, kQueTextMax);
}

void QueSetText(const ShortString& text, uint32_t i, int n) {
    QueRecord r;
    if (!Get(i, r) || n < 0 || n >= kQueTexts) return;
    // The callback captures nothing and uses whatever table pro.queData holds when it runs.
    TextSetDeferred(pro.queTexts, r.offset, n, text,
                    [](const PStringShift& shift) { TableMapOffsets<QueRecord>(pro.queData, shift); });
}

void QueClearTexts1to3(uint32_t offset) {
    int32_t change = TextClearFields(pro.queTexts, offset, 1, 3);
    QueShiftTextOffsets(offset, change);
}

void QueGetLageText(ShortString& out, uint32_t i, uint32_t flags) {
    out.length = 0;
    uint32_t contact = QueGetContact(i);
    if (contact) SymRefGetLageText(out, contact, flags);
}

void QueGetPinLabel(ShortString& out, uint32_t i, int n) {
    out.length = 0;
    QueRecord r;
    if (Get(i, r)) PinGetLabel(out, r.ansRef, n);
}

void QuePinsFix(uint32_t p) {
    uint32_t n = QueCount();
    for (uint32_t i = 1; i <= n; ++i)
        Change(i, [&](QueRecord& r) {
            // Pin list numbers above p move down by one: with p 5, 7 becomes 6 while 5 and 4 stay.
            // No change mark is set.
            if (r.ansRef > p) r.ansRef--;
        });
}

uint32_t QueAppend(const QueRecord& record) {
    return pro.queData ? Append(record) : 0;
}
uint32_t QueAppendTextRecord() {
    return TextAppendEmpty(pro.queTexts);
}

void QueSetTextAt(uint32_t offset, int n, const ShortString& text) {
    if (n >= 0 && n < kQueTexts) TextReplace(pro.queTexts, offset, n, text);
}

void QueShiftTextOffsets(uint32_t offset, int32_t change) {
    TableShiftOffsets<QueRecord>(pro.queData, offset, change);
}

void QueDispose() {
    // The list is reset because a later table may be allocated at the same address and would then
    // pass for the old one in Track.
    marked = Marked{};
    TextDropPending(pro.queTexts);
    pro.queData = ReleaseRef(pro.queData);
    pro.queTexts = ReleaseRef(pro.queTexts);
}
