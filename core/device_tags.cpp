// Device tags and pin lists of the open project.
#include "core/device_tags.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/contact_slots.h"
#include "core/designations.h"
#include "core/names.h"
#include "core/page_table.h"
#include "core/project.h"
#include "core/project_tables.h"
#include "core/symbol_refs.h"
#include "core/table_hooks.h"

namespace {

// Keeps two tables of the open project in step with their string tables: tag records with their
// names, and pin lists with their runs of labels. Records hold byte offsets into the strings, so
// an edit that changes a text's length must also move the offsets behind it. Uses of a tag are
// counted; when the last one is deleted, its "=" and "+" names are released, the slot is cleared
// for reuse and free slots at the end are cut off. The last part sets labels through a reference's
// pin list and along chains of linked references.
void AppendText(ShortString& out, const ShortString& s) {
    for (int k = 0; k < s.length && out.length < 255; ++k)
        out.text[out.length++] = s.text[k];
}

void AppendChar(ShortString& out, char c) {
    if (out.length < 255) out.text[out.length++] = c;
}

// Last part of a designation: the tag's own name, or when it has none its "+" name where that differs from the
// page's.
void AppendNameOrOtherOrt(ShortString& out, const KenRecord& r, uint32_t i, uint32_t page, uint32_t flags) {
    ShortString part;
    KenGetName(part, i, flags);
    if (part.length > 0) {
        AppendText(out, part);
    } else if (r.ortRef != PgeGetOrt(page)) {
        OrtGetText(part, r.ortRef, flags);
        AppendText(out, part);
    }
}

// Byte offset of label n of the labels that start at `offset`; 0 when it lies outside the table.
uint32_t LabelOffset(uint32_t offset, int n) {
    const DataBuffer* t = pro.pinLabels;
    size_t length = DataLength(t);
    // Offsets below 8 lie in the table's header, before the first label.
    if (offset < 8 || offset >= length) return 0;
    const uint8_t* bytes = DataBytes(t);
    size_t at = offset;
    for (int k = 0; k < n; ++k) {
        // A label is a length byte and its text. With "A1" and "13" stored from offset 8, label 1
        // is at 8 + 2 + 1 = 11.
        at += size_t(bytes[at]) + 1;
        // Checked at every step, so that no length byte is read behind the end of the table.
        if (at >= length) return 0;
    }
    return uint32_t(at);
}

// Every tag below pro.kenFreeHint is in use (0 counts as 1), so that adding many tags in a row does not search the
// whole table each time. Whatever frees a slot lowers the hint to it.
void NoteFree(uint32_t i) {
    if (i >= 1 && (pro.kenFreeHint == 0 || i < pro.kenFreeHint)) pro.kenFreeHint = i;
}

// The device numbers in use by letter, each with the number of tags that hold it, so that the next free number of
// a letter is found without walking every tag. Every write of a tag record goes through Store, Append, Clear or
// Remove here, which keep the counts; a table the counts were not made for (another project) is walked once.
struct Numbers {
    const DataBuffer* table = nullptr;
    std::array<std::map<int16_t, uint32_t>, 32> byLetter;
};
Numbers numbers;

void Count(const KenRecord& r, int delta) {
    // Free slots hold no number and stay out of the counts.
    if (r.kind == 0) return;
    std::map<int16_t, uint32_t>& counts = numbers.byLetter[r.kind & 31];
    if (delta > 0) {
        counts[r.number]++;
        return;
    }
    auto it = counts.find(r.number);
    // A number nobody holds any more is erased, not left at 0, because KenHighestNumber takes the
    // last key of the map as the highest number in use.
    if (it != counts.end() && --it->second == 0) counts.erase(it);
}

// The counts are valid only for the table they were made from. Until TrackNumbers has run for the
// current table this is false, and the write helpers skip the counting.
bool Tracked() {
    return numbers.table == pro.kenData && pro.kenData;
}

void TrackNumbers() {
    if (Tracked()) return;
    numbers = Numbers{};
    if (!pro.kenData) return;
    numbers.table = pro.kenData;
    uint32_t n = TableCount(pro.kenData);
    for (uint32_t i = 1; i <= n; ++i) {
        KenRecord r;
        if (TableGet(pro.kenData, i, r)) Count(r, 1);
    }
}

// Record i is about to change from what it holds: its number leaves the counts (Store, Clear and Remove put back
// what it becomes).
void Uncount(uint32_t i) {
    // Has to run before the write, since the old number is read from the record itself.
    KenRecord old;
    if (Tracked() && TableGet(pro.kenData, i, old)) Count(old, -1);
}

bool Store(uint32_t i, const KenRecord& r) {
    if (i < 1 || i > TableCount(pro.kenData)) return false;
    Uncount(i);
    bool stored = TablePut(pro.kenData, i, r);
    // The record is read back instead of counting r, so that a write that failed counts the
    // unchanged old number again.
    KenRecord now;
    if (Tracked() && TableGet(pro.kenData, i, now)) Count(now, 1);
    return stored;
}

uint32_t Append(const KenRecord& r) {
    uint32_t i = TableAppend(pro.kenData, r);
    if (i && Tracked()) Count(r, 1);
    return i;
}

void Clear(uint32_t i) {
    // Nothing is counted back afterwards: a cleared slot is free.
    Uncount(i);
    RecordArrayClear(pro.kenData, int32_t(i));
}

void Remove(uint32_t i) {
    // Both callers delete only the last record of the table, so the indexes of the remaining tags
    // stay as they are.
    Uncount(i);
    TableDelete(pro.kenData, i);
}

} // namespace

// ---- Device tags ----

uint32_t KenCount() {
    return TableCount(pro.kenData);
}
bool KenGetRecord(uint32_t i, KenRecord& out) {
    return TableGet(pro.kenData, i, out);
}
void KenPut(uint32_t i, const KenRecord& r) {
    // Writing kind 0 frees the slot, so the hint has to learn of it; a refused write changes
    // nothing.
    if (Store(i, r) && r.kind == 0) NoteFree(i);
}

// Reuses a free slot if there is one, otherwise appends a name and then the record that points to
// it. Returns the tag's index, or 0 when a table is missing or the name could not be added.
uint32_t KenAdd(const KenRecord& record, const ShortString& name) {
    if (!pro.kenData || !pro.kenNames) return 0;
    KenRecord r = record;
    uint32_t i = KenFindFree();
    if (i) {
        KenRecord old;
        KenGetRecord(i, old);
        // A free slot keeps its own name record, so the new tag takes over that offset and not the
        // one in the caller's record. The record must be stored before KenSetName, which looks the
        // offset up in it.
        r.offset = old.offset;
        KenPut(i, r);
        KenSetName(name, i);
        return i;
    }
    int32_t offset = PStringTableAppendString(pro.kenNames, name);
    if (offset < 1) return 0;
    r.offset = uint32_t(offset);
    return Append(r);
}

uint32_t KenFindFree() {
    uint32_t n = KenCount();
    for (uint32_t i = pro.kenFreeHint > 1 ? pro.kenFreeHint : 1; i <= n; ++i) {
        if (KenGetKind(i) == 0) {
            pro.kenFreeHint = i;
            return i;
        }
    }
    // Past the end means no free slot. With three tags in use the hint becomes 4, and after an
    // append the next search looks at slot 4 alone.
    pro.kenFreeHint = n + 1;
    return 0;
}

// Cuts free slots off the end up to the last tag in use. Free slots further down stay, because
// references hold tags by index.
void KenTrim() {
    for (uint32_t i = KenCount(); i >= 1; --i) {
        KenRecord r;
        KenGetRecord(i, r);
        if (r.kind != 0) break;
        // The slot's name record goes with it; the offsets of the other tags are moved before the
        // record itself is removed.
        int32_t change = TextDeleteRecord(pro.kenNames, r.offset);
        KenShiftNameOffsets(r.offset, change);
        Remove(i);
    }
}

// Leaves the tag in place even when no use remains. The result is 0 in every case.
int32_t KenRelease(uint32_t i) {
    KenRecord r;
    if (KenGetRecord(i, r)) {
        r.used--;
        KenPut(i, r);
    }
    return 0;
}

int32_t KenDropUse(uint32_t i) {
    return KenRelease(i);
}

uint32_t KenRetain(uint32_t i) {
    KenRecord r;
    if (KenGetRecord(i, r)) {
        r.used++;
        KenPut(i, r);
    }
    // The index comes back unchanged, also when there is no such tag.
    return i;
}

void KenDeleteIfUnused(uint32_t i) {
    KenRecord r;
    if (!KenGetRecord(i, r)) return;
    r.used--;
    // The lowered count is stored even when other uses keep the tag alive.
    KenPut(i, r);
    if (r.used > 0) return;
    AnlRelease(r.anlRef);
    OrtRelease(r.ortRef);
    // Read again because releasing the names can renumber the "=" and "+" references in every tag;
    // writing back the first copy would restore old numbers.
    KenGetRecord(i, r);
    r.anlRef = r.ortRef = 0;
    KenPut(i, r);
    // Empties the text but keeps the name record, which KenAdd reuses or KenTrim deletes. It comes
    // before Clear, while the record is still complete.
    KenSetName(ShortString{}, i);
    Clear(i);
    NoteFree(i);
    SymRefKenCleared(i);
    KenTrim();
}

void KenDeleteIfUnusedMany(std::span<const uint32_t> tags) {
    // Plan without changing anything: which tags lose their last use, and which free tags then end the table and
    // go. The batch takes only the ordinary case: every tag in use when released, none released again once freed,
    // every name record its own. Anything else goes one by one, which is exact for whatever the tables hold.
    TextFlush(pro.kenNames);
    uint32_t count = KenCount();
    std::unordered_map<uint32_t, int32_t> uses;
    std::vector<bool> freed(size_t(count) + 1, false);
    std::vector<uint32_t> order;
    bool plain = true;
    for (uint32_t i : tags) {
        KenRecord r;
        if (!KenGetRecord(i, r)) continue;
        if (r.kind == 0 || freed[i]) {
            plain = false;
            break;
        }
        // Simulates the releases: a tag with two uses that is listed twice goes to 1, then 0, and
        // counts as freed at the second.
        auto [it, added] = uses.try_emplace(i, r.used);
        if (--it->second <= 0) {
            freed[i] = true;
            order.push_back(i);
        }
    }
    uint32_t keep = count;
    std::vector<PStringEdit> edits;
    if (plain && !order.empty()) {
        // Finds the last tag that survives. With six tags, 5 freed now, 6 already free and 4 in
        // use, keep is 4 and the records 5 and 6 go.
        while (keep >= 1 && (freed[keep] || KenGetKind(keep) == 0))
            --keep;
        // Freed tags up to keep only get an empty name, since their slots remain; those behind
        // keep lose the name record as well.
        std::unordered_map<uint32_t, bool> offsets;
        for (uint32_t i : order)
            if (i <= keep) edits.push_back({int32_t(KenGetNameOffset(i)), 0, false, ShortString{}});
        for (uint32_t i = count; i > keep; --i)
            edits.push_back({int32_t(KenGetNameOffset(i)), 0, true, ShortString{}});
        // Two edits at one offset mean that tags share a name record, which a single batch cannot
        // treat as separate edits.
        for (const PStringEdit& e : edits)
            if (!offsets.try_emplace(uint32_t(e.offset), true).second) plain = false;
        plain = plain && PStringTableEditsFit(pro.kenNames, edits);
    }
    // Falling back is possible here because no tag has been changed yet.
    if (!plain) {
        for (uint32_t i : tags)
            KenDeleteIfUnused(i);
        return;
    }
    // Uses and "=" and "+" names in the order the one-by-one releases take, since releasing a name can renumber
    // the names of every tag.
    for (uint32_t i : tags) {
        KenRecord r;
        if (!KenGetRecord(i, r)) continue;
        r.used--;
        KenPut(i, r);
        if (r.used > 0) continue;
        AnlRelease(r.anlRef);
        OrtRelease(r.ortRef);
        // Read again for the same reason as in KenDeleteIfUnused: the releases may have renumbered
        // the stored references.
        KenGetRecord(i, r);
        r.anlRef = r.ortRef = 0;
        KenPut(i, r);
        Clear(i);
        NoteFree(i);
    }
    // No tag lost its last use, so only the counts have changed and the names stay.
    if (order.empty()) return;
    SymRefKenClearedMany(freed);
    PStringShift shift;
    PStringTableApplyEdits(pro.kenNames, std::move(edits), shift);
    // One pass moves the name offsets of all tags to where the batch of edits has put them.
    TableMapOffsets<KenRecord>(pro.kenData, shift);
    // From the end downwards, so that each removal takes the last record and moves no other.
    for (uint32_t i = count; i > keep; --i)
        Remove(i);
}

int16_t KenGetUsed(uint32_t i) {
    return TableField(pro.kenData, i, &KenRecord::used);
}

uint32_t KenGetKind(uint32_t i) {
    return TableField(pro.kenData, i, &KenRecord::kind);
}

uint16_t KenGetKeys(uint32_t i) {
    return TableField(pro.kenData, i, &KenRecord::keys);
}

int16_t KenGetNumber(uint32_t i) {
    return TableField(pro.kenData, i, &KenRecord::number);
}

uint32_t KenGetAnl(uint32_t i) {
    return TableField(pro.kenData, i, &KenRecord::anlRef);
}

uint32_t KenGetOrt(uint32_t i) {
    return TableField(pro.kenData, i, &KenRecord::ortRef);
}

uint32_t KenGetNameOffset(uint32_t i) {
    return TableField(pro.kenData, i, &KenRecord::offset);
}

void KenSetNumber(uint32_t i, int32_t n) {
    KenRecord r;
    // Numbers outside 1 to 32767 are ignored and the old number stays; 40000, for example, does
    // not fit the 16-bit field.
    if (n > 0 && n <= INT16_MAX && KenGetRecord(i, r)) {
        r.number = int16_t(n);
        KenPut(i, r);
    }
}

void KenSetKeys(uint32_t i, uint16_t keys) {
    KenRecord r;
    if (KenGetRecord(i, r)) {
        r.keys = keys;
        KenPut(i, r);
    }
}

uint8_t KenGetLetter(uint32_t i) {
    // Letter code 3 gives 0x43, 'C'. Code 0 would give '@', which is why KenGetLetterText tests
    // for it first and shows '-'.
    return uint8_t((KenGetKind(i) & 31) | 0x40);
}

void KenGetLetterText(ShortString& out, uint32_t i) {
    out.length = 1;
    out.text[0] = (KenGetKind(i) & 31) ? char(KenGetLetter(i)) : '-';
}

void KenGetName(ShortString& out, uint32_t i, uint32_t flags) {
    out.length = 0;
    KenRecord r;
    if (!KenGetRecord(i, r)) return;
    ShortString name;
    TextGet(pro.kenNames, r.offset, 0, name, kKenNameMax);
    // A tag without a name gets no lone '-', so callers can test the length to see whether there
    // is a name.
    if (name.length > 0 && (flags & kBmkShowSigns)) AppendChar(out, '-');
    AppendText(out, name);
}

void KenSetName(const ShortString& name, uint32_t i) {
    KenRecord r;
    if (!KenGetRecord(i, r)) return;
    // The edit may be applied later. The callback then moves the name offsets in all tag records,
    // using the table that pro.kenData points to at that moment.
    TextSetDeferred(pro.kenNames, r.offset, 0, name,
                    [](const PStringShift& shift) { TableMapOffsets<KenRecord>(pro.kenData, shift); });
}

void KenSetNameAt(uint32_t offset, const ShortString& name) {
    TextReplace(pro.kenNames, offset, 0, name);
}
void KenGetNameAt(uint32_t offset, ShortString& out) {
    TextGet(pro.kenNames, offset, 0, out, kKenNameMax);
}
uint32_t KenAppendName() {
    return pro.kenNames ? uint32_t(PStringTableAppendString(pro.kenNames, ShortString{})) : 0;
}

void KenGrow(uint32_t n) {
    if (!pro.kenData || n < 1) return;
    // Before growing, the count plus 1 is the first new slot: 5 when there are 4 tags.
    NoteFree(KenCount() + 1);
    RecordArrayGrow(pro.kenData, int32_t(n));
}

bool KenNameEquals(const ShortString& text, uint32_t offset) {
    return TextEquals(pro.kenNames, offset, 0, text);
}

void KenGetAnlText(ShortString& out, uint32_t i, uint32_t flags) {
    out.length = 0;
    if (i >= 1 && i <= KenCount()) AnlGetText(out, KenGetAnl(i), flags);
}

void KenGetOrtText(ShortString& out, uint32_t i, uint32_t flags) {
    out.length = 0;
    if (i >= 1 && i <= KenCount()) OrtGetText(out, KenGetOrt(i), flags);
}

// Writes the "=" and "+" parts even where they equal the page's. The page only matters without
// kBmkShowOrt, when a nameless tag may show its "+" name instead.
void KenGetDesignation(ShortString& out, uint32_t i, uint32_t page, uint32_t flags, bool newline) {
    out.length = 0;
    KenRecord r;
    if (!KenGetRecord(i, r)) return;
    flags = BmkFlagsForKind(flags, r.kind);
    ShortString part;
    if (flags & kBmkShowAnl) {
        // Once the "=" part is shown, the signs are needed to tell the parts apart.
        flags |= kBmkShowSigns;
        AnlGetText(part, r.anlRef, flags);
        AppendText(out, part);
        if (part.length > 0 && newline) AppendChar(out, 13);
    }
    if (flags & kBmkShowOrt) {
        OrtGetText(part, r.ortRef, flags);
        AppendText(out, part);
        KenGetName(part, i, flags);
        AppendText(out, part);
        return;
    }
    AppendNameOrOtherOrt(out, r, i, page, flags);
}

// Unlike KenGetDesignation, leaves out the "=" and "+" parts that the page already has, and puts
// each part on its own line, separated by character 13.
void KenGetDesignationLines(ShortString& out, uint32_t i, uint32_t page, uint32_t flags) {
    out.length = 0;
    KenRecord r;
    if (!KenGetRecord(i, r)) return;
    flags = BmkFlagsForKind(flags, r.kind);
    ShortString part;
    if ((flags & kBmkShowAnl) && r.anlRef != PgeGetAnl(page)) {
        AnlGetText(part, r.anlRef, flags);
        if (part.length > 0) {
            AppendText(out, part);
            AppendChar(out, 13);
        }
    }
    if (flags & kBmkShowOrt) {
        bool ortShown = false;
        if (r.ortRef != PgeGetOrt(page)) {
            OrtGetText(part, r.ortRef, flags);
            if (part.length > 0) {
                AppendText(out, part);
                ortShown = true;
            }
        }
        KenGetName(part, i, flags);
        if (part.length > 0) {
            // The break depends on a "+" text having been written, so that a name standing alone
            // does not start with an empty line.
            if (ortShown) AppendChar(out, 13);
            AppendText(out, part);
        }
        return;
    }
    AppendNameOrOtherOrt(out, r, i, page, flags);
}

void KenGetOrtIfOther(ShortString& out, uint32_t i, uint32_t page, uint32_t flags) {
    out.length = 0;
    KenRecord r;
    if (!KenGetRecord(i, r) || r.ortRef == PgeGetOrt(page)) return;
    ShortString name;
    KenGetName(name, i, 0);
    // For a nameless tag AppendNameOrOtherOrt already shows the "+" name in place of the name, so
    // it is not given here a second time.
    if (name.length == 0) return;
    OrtGetText(out, r.ortRef, flags);
}

bool KenMatches(uint32_t i, const Designation& d, uint32_t flags) {
    KenRecord r;
    // A free slot still has a name record, normally empty, and must not match an empty name.
    if (!KenGetRecord(i, r) || r.kind == 0) return false;
    if (!(flags & kBmkNameOnly)) {
        if ((flags & kBmkShowAnl) && r.anlRef != d.anl) return false;
        if ((flags & kBmkShowOrt) && r.ortRef != d.ort) return false;
    }
    return KenNameEquals(d.name, r.offset);
}

uint32_t KenFindExact(uint32_t anl, uint32_t ort, const ShortString& name) {
    // Freed tags have their "=" reference set to 0, so refusing anl below 1 also keeps them out of
    // the result without a test of the kind.
    if (name.length == 0 || anl < 1 || ort < 1) return 0;
    uint32_t n = KenCount();
    for (uint32_t i = 1; i <= n; ++i) {
        KenRecord r;
        KenGetRecord(i, r);
        if (r.anlRef == anl && r.ortRef == ort && KenNameEquals(name, r.offset)) return i;
    }
    return 0;
}

uint32_t KenFindOther(uint32_t i, const Designation& d, uint32_t flags) {
    if (i == 0) return 0;
    // Searches from the end, so of several matches the highest index wins; KenFindExact returns
    // the lowest.
    for (uint32_t k = KenCount(); k >= 1; --k)
        if (k != i && KenMatches(k, d, flags)) return k;
    return 0;
}

uint32_t KenFindMatch(const Designation& d, uint32_t flags) {
    for (uint32_t k = KenCount(); k >= 1; --k)
        if (KenMatches(k, d, flags)) return k;
    return 0;
}

int KenCompareNumber(uint32_t a, uint32_t b) {
    int16_t na = KenGetNumber(a), nb = KenGetNumber(b);
    return na < nb ? -1 : na > nb ? 1 : 0;
}

void KenShiftNameOffsets(uint32_t offset, int32_t change) {
    TableShiftOffsets<KenRecord>(pro.kenData, offset, change);
}

int32_t KenHighestNumber(uint32_t letter, bool& any) {
    TrackNumbers();
    const std::map<int16_t, uint32_t>& counts = numbers.byLetter[letter & 31];
    any = !counts.empty();
    // With the numbers 2, 7 and 7 in use the result is 7. It stays 7 when one of the two goes, and
    // becomes 2 after the other.
    return any ? std::max<int32_t>(0, counts.rbegin()->first) : 0;
}

void KenDispose() {
    pro.kenFreeHint = 0;
    // A later table could be allocated at the same address, and Tracked would then take the old
    // counts for its own.
    numbers = Numbers{};
    // Comes before the release, since pending name edits would otherwise be applied to tables that
    // are gone.
    TextDropPending(pro.kenNames);
    pro.kenData = ReleaseRef(pro.kenData);
    pro.kenNames = ReleaseRef(pro.kenNames);
}

// ---- Pin lists ----

uint32_t PinCount() {
    return TableCount(pro.pinData);
}
bool PinGetRecord(uint32_t p, PinList& out) {
    return TableGet(pro.pinData, p, out);
}

// Adds a label at the end of list p, or starts a new list when p is 0. The labels of a list must
// stay consecutive, because only the first one's offset is stored. Returns the list's index, 0 on
// failure.
uint32_t PinAppendLabel(uint32_t p, const ShortString& label) {
    if (!pro.pinData || !pro.pinLabels) return 0;
    if (p < 1) {
        int32_t offset = PStringTableAppendString(pro.pinLabels, label);
        if (offset < 1) return 0;
        PinList list{0, 1, uint32_t(offset)};
        return TableAppend(pro.pinData, list);
    }
    PinList list;
    if (!PinGetRecord(p, list)) return 0;
    uint32_t end = list.count > 0 ? LabelOffset(list.offset, list.count - 1) : 0;
    // Now the first byte behind the list: with "A1" at 8 and "A2" at 11, end is 11 + 2 + 1 = 14.
    if (end) end += uint32_t(DataBytes(pro.pinLabels)[end]) + 1;
    if (end == 0 || end >= DataLength(pro.pinLabels)) {
        int32_t offset = PStringTableAppendString(pro.pinLabels, label);
        if (offset < 1) return 0;
        // An empty list has no valid start yet and takes that of its first label.
        if (list.count == 0) list.offset = uint32_t(offset);
    } else {
        // The list is not the last one: its new label goes right behind its labels and the later lists move.
        std::string bytes(1, char(label.length));
        bytes.append(label.text, label.length);
        DataInsertRange(pro.pinLabels, int32_t(end), int32_t(bytes.size()), bytes.data());
        uint8_t* head = DataBytes(pro.pinLabels);
        // The raw insertion bypasses PStringTableAppendString, so the record count at the head of
        // the table is raised here.
        StoreI32(head, LoadI32(head) + 1);
        uint32_t n = PinCount();
        for (uint32_t k = 1; k <= n; ++k) {
            PinList other;
            PinGetRecord(k, other);
            // The next list starts exactly at end, hence >=. Inserting "A3" at 14 takes 3 bytes
            // and moves that list to 17.
            if (k != p && other.offset >= end) {
                other.offset += uint32_t(bytes.size());
                TablePut(pro.pinData, k, other);
            }
        }
    }
    list.count++;
    TablePut(pro.pinData, p, list);
    return p;
}

void PinGetLabel(ShortString& out, uint32_t p, int n) {
    out.length = 0;
    PinList list;
    if (!PinGetRecord(p, list) || n < 0 || n >= list.count) return;
    uint32_t at = LabelOffset(list.offset, n);
    if (at) TextGet(pro.pinLabels, at, 0, out, kPinLabelMax);
}

void PinSetLabel(const ShortString& label, uint32_t p, int n) {
    PinList list;
    if (!PinGetRecord(p, list) || n < 0 || n >= list.count) return;
    uint32_t at = LabelOffset(list.offset, n);
    if (!at) return;
    int32_t change = TextReplace(pro.pinLabels, at, 0, label);
    // The list's own start serves as the limit, since no other list begins among its labels; only
    // lists behind it have to move.
    PinShiftOffsets(list.offset, change);
}

void PinSetLabelNumber(uint32_t p, int n, int32_t value) {
    ShortString text;
    FillNumberTemplateText(text, "######", value < 0 ? 0 : value);
    PinSetLabel(text, p, n);
}

int16_t PinGetCount(uint32_t p) {
    PinList list;
    PinGetRecord(p, list);
    return list.count;
}

bool PinLabelEquals(const ShortString& text, uint32_t p, int n) {
    PinList list;
    if (!PinGetRecord(p, list) || n < 0 || n >= list.count) return false;
    uint32_t at = LabelOffset(list.offset, n);
    return at && TextEquals(pro.pinLabels, at, 0, text);
}

// Takes no list and so knows no label count: the caller must keep n within the list, or a label of
// the following list is returned.
void PinGetLabelAt(uint32_t offset, int n, ShortString& out) {
    out.length = 0;
    uint32_t at = LabelOffset(offset, n);
    if (at) TextGet(pro.pinLabels, at, 0, out, kPinLabelMax);
}

void PinDelete(uint32_t p) {
    PinList list;
    if (!PinGetRecord(p, list)) return;
    int32_t change = 0;
    for (int k = 0; k < list.count; ++k)
        change += TextDeleteRecord(pro.pinLabels, list.offset);
    PinShiftOffsets(list.offset, change);
    TableDelete(pro.pinData, p);
    // References and queue entries hold list indexes, so both are adjusted once the record is
    // gone.
    SymRefPinsFix(p);
    QuePinsFix(p);
}

void PinShiftOffsets(uint32_t offset, int32_t change) {
    TableShiftOffsets<PinList>(pro.pinData, offset, change);
}

void PinDispose() {
    pro.pinData = ReleaseRef(pro.pinData);
    pro.pinLabels = ReleaseRef(pro.pinLabels);
}

void PinNumberLabels(uint32_t p, int32_t start, int32_t step) {
    int16_t count = PinGetCount(p);
    for (int n = 0; n < count; ++n) {
        // Computed in 64 bits so that large starts and steps cannot overflow. Start 1 and step 2
        // give 1, 3, 5; negative values become 0, and 1000001 wraps to 1.
        int64_t v = int64_t(start) + int64_t(n) * step;
        ShortString text;
        FillNumberTemplateText(text, "##", v < 0 ? 0 : int32_t(v % 1000000));
        PinSetLabel(text, p, n);
    }
}

namespace {

ShortString OrdinalDigits(int k) {
    if (k < 0) k = 0;
    return ShortStringFrom(std::to_string(k));
}

} // namespace

void PinSetOrdinal(uint32_t p, int k) {
    int16_t count = PinGetCount(p);
    for (int n = 0; n < count; ++n) {
        ShortString label, text = OrdinalDigits(k);
        PinGetLabel(label, p, n);
        // With k = 2, "13" becomes "23" and an empty label becomes "2". Repeating the call with
        // the same k changes nothing more.
        if (label.length > 0) AppendChar(text, label.text[label.length - 1]);
        PinSetLabel(text, p, n);
    }
}

void PinPrefixOrdinal(uint32_t p, int k) {
    if (k < 1) return;
    int16_t count = PinGetCount(p);
    for (int n = 0; n < count; ++n) {
        ShortString label, text = OrdinalDigits(k);
        PinGetLabel(label, p, n);
        // With k = 2, "13" becomes "213". Each further call adds another prefix, unlike
        // PinSetOrdinal.
        AppendText(text, label);
        PinSetLabel(text, p, n);
    }
}

// ---- Pin labels of references ----

uint32_t SymRefSetPinLabel(uint32_t ref, int n, const ShortString& label) {
    uint32_t p = SymRefGetPins(ref);
    // The list index is returned even when n is out of range and no label was written; 0 means
    // that the reference has no pin list.
    if (p) PinSetLabel(label, p, n);
    return p;
}

uint32_t SymRefSetPinLabelMark(uint32_t ref, int n, const ShortString& label) {
    uint32_t p = SymRefSetPinLabel(ref, n, label);
    if (p) SymRefSetFlags(ref, kSymMarkPins);
    return p;
}

void SymRefCopyPins(uint32_t from, uint32_t to) {
    uint32_t pf = SymRefGetPins(from), pt = SymRefGetPins(to);
    for (int n = PinGetCount(pf) - 1; n >= 0; --n) {
        // The lists may differ in length: from four labels to two, only labels 1 and 0 are copied.
        // The target is marked in either case.
        if (n >= PinGetCount(pt)) continue;
        ShortString label;
        PinGetLabel(label, pf, n);
        PinSetLabel(label, pt, n);
    }
    SymRefSetFlags(to, kSymMarkPins);
}

void SymRefCopyPinsToLinked(uint32_t ref) {
    if (ref == 0) return;
    uint32_t n = SymRefCount();
    for (uint32_t k = 1; k <= n; ++k)
        if (k != ref && SymRefGetMain(k) == ref && !(SymRefGetKind(k) & 0x800)) SymRefCopyPins(ref, k);
}

namespace {

bool IsInternalInterruption(uint32_t ref) {
    // The mask ignores the low four bits: 0x105 passes, 0x300 does not.
    return ref >= 1 && ref <= SymRefCount() && (SymRefGetKind(ref) & 0xFF0) == 0x100;
}

// Walks a chain of internal interruption points, alternating between the two links. Links can close into a ring,
// so the walk ends at the first reference it has already met (the start among them), as it does at the first
// reference that is no interruption point.
void LabelChain(uint32_t start, bool spzFirst, int n, const ShortString& label) {
    // One entry more than there are references, as they count from 1.
    std::vector<bool> met(size_t(SymRefCount()) + 1, false);
    if (start <= SymRefCount()) met[start] = true;
    bool spz = spzFirst;
    uint32_t cur = spz ? SymRefGetLink(start) : SymRefGetMain(start);
    while (IsInternalInterruption(cur) && !met[cur]) {
        met[cur] = true;
        SymRefSetPinLabelMark(cur, n, label);
        // Each step takes the other link than the one before: starting with spzFirst false, the
        // walk follows the main link, then the second link, then the main link again.
        spz = !spz;
        cur = spz ? SymRefGetLink(cur) : SymRefGetMain(cur);
    }
}

} // namespace

void SymRefSetPotential(uint32_t ref, int n, const ShortString& label) {
    // The reference itself is labelled whatever its kind; only the references reached from it must
    // be interruption points.
    SymRefSetPinLabelMark(ref, n, label);
    LabelChain(ref, false, n, label);
    LabelChain(ref, true, n, label);
}
