// Article types, terminals, connections and cabinet lists of the open project.
#include "core/project_lists.h"

#include <algorithm>
#include <vector>

#include "core/device_tags.h"
#include "core/number_text.h"
#include "core/project.h"
#include "core/project_tables.h"
#include "core/symbol_refs.h"
#include "core/table_hooks.h"

// ---- Article types ----

namespace {

// Keeps the article types, terminals, connections and cabinet lists of the open project. The first
// three are tables of fixed-size records numbered from 1, mostly read as a copy and written back.
// Types are shared and counted by use: retaining and releasing a key moves the count, and a type
// without uses is deleted together with its texts. Since symbol references hold type and terminal
// numbers, a deletion that renumbers records must be followed by a correction of those references.
// Cabinet lists lie one behind another in a single buffer and are addressed by byte offset, so a
// change to one list moves the ones behind it.
bool TypGet(uint32_t i, TypRecord& r) {
    return TableGet(pro.typData, i, r);
}
void TypPutRaw(uint32_t i, const TypRecord& r) {
    TablePut(pro.typData, i, r);
}

template <class F> void TypChange(uint32_t i, F f) {
    TableChange<TypRecord>(pro.typData, i, f);
}

// The text offsets of the types as a rebuild of the text table moved their records.
void MapTypOffsets(const PStringShift& shift) {
    TableMapOffsets<TypRecord>(pro.typData, shift);
}

// A count of zero or below is shown as "0" without going through the template.
void CountText(ShortString& out, int32_t n) {
    if (n <= 0)
        out = ShortStringFrom("0");
    else
        FillNumberTemplateText(out, "#####", n);
}

} // namespace

uint32_t TypCount() {
    return TableCount(pro.typData);
}

// Text 0 of a type is its key. The search is linear and the lowest matching number wins; 0 means
// no match.
uint32_t TypFindByKey(const ShortString& key) {
    uint32_t n = TypCount();
    for (uint32_t i = 1; i <= n; ++i) {
        TypRecord r;
        TypGet(i, r);
        if (TextEquals(pro.typFields, r.offset, 0, key)) return i;
    }
    return 0;
}

uint32_t TypAdd(const ShortString& key) {
    if (!pro.typData) return 0;
    // The text record comes first because the type record stores its offset. If it cannot be made,
    // no type is added.
    uint32_t offset = TextAppendEmpty(pro.typFields);
    if (offset == 0) {
        Beep();
        return 0;
    }
    // The new text record is the last one in its table, so writing the key moves no other type's
    // texts and no offsets need shifting.
    TextReplace(pro.typFields, offset, 0, key);
    TypRecord r{0, 1, 0, 0, offset};
    return TableAppend(pro.typData, r);
}

// Exchanges the use of type `old` for a use of the type with this key and returns the number to
// hold from now on. An empty key or one starting with '<' stands for no type: the old use is still
// given up and 0 is returned.
uint32_t TypRetainByKey(const ShortString& key, uint32_t old) {
    bool usable = key.length > 0 && key.text[0] != '<';
    // The same key again keeps the type and its fields; releasing first could delete it and lose them.
    if (usable && old >= 1 && old <= TypCount()) {
        TypRecord r;
        TypGet(old, r);
        if (TextEquals(pro.typFields, r.offset, 0, key)) return old;
    }
    // Released before the search, because a deletion renumbers the types behind it. If `old` is 2
    // with a single use and the key belongs to type 5, the release turns 5 into 4, and the search
    // then returns the valid number 4.
    TypRelease(old);
    if (!usable) return 0;
    uint32_t i = TypFindByKey(key);
    if (i) {
        TypChange(i, [](TypRecord& r) { r.used++; });
        return i;
    }
    return TypAdd(key);
}

// Giving up the last use deletes the type, after which higher type numbers held by a caller are
// one too large.
void TypRelease(uint32_t i) {
    TypRecord r;
    if (!TypGet(i, r)) return;
    r.used--;
    TypPutRaw(i, r);
    if (r.used <= 0) TypDelete(i);
}

void TypDelete(uint32_t i) {
    TypRecord r;
    if (!TypGet(i, r)) return;
    // The texts go first, while the record still supplies their offset. The size change then
    // corrects the offsets of the remaining types before the record itself is removed.
    int32_t change = TextDeleteRecord(pro.typFields, r.offset);
    TypShiftOffsets(r.offset, change);
    TableDelete(pro.typData, i);
    // The types behind i have moved down by one, so the type numbers kept in the symbol references
    // have to follow.
    SymRefTypFix(i);
}

// Rebuilds the use counts from the symbol references and then drops the types nobody uses. Without
// a symbol table it must return early, since all counts would end at 0 and every type would be
// deleted.
void TypRecount() {
    if (!pro.typData || !pro.symData) return;
    uint32_t n = TypCount();
    for (uint32_t i = 1; i <= n; ++i)
        TypChange(i, [](TypRecord& r) { r.used = 0; });
    uint32_t refs = SymRefCount();
    for (uint32_t k = 1; k <= refs; ++k) {
        SymRef s;
        SymRefGetRecord(k, s);
        // Only references marked as main count as a use; a type number on another reference does
        // not keep the type alive.
        if ((s.kind & kSymMain) && s.typRef) TypChange(s.typRef, [](TypRecord& r) { r.used++; });
    }
    TypDropUnused();
}

namespace {

// Removes the types in `dropped` (ascending) and their texts in one pass over each table. The result is the one of
// deleting them one at a time from the highest down, provided every deletion acts on bytes no other one touches; for
// damaged tables where that does not hold (text records that overlap or repeat, a kept type's texts starting inside a
// dropped record, texts that cannot be walked, a record table shorter than its count) it returns false and changes
// nothing.
bool TypDropInOnePass(const std::vector<uint32_t>& dropped) {
    DataBuffer* table = pro.typData;
    uint32_t n = TypCount();
    if (RecordArrayElementSize(table) != int32_t(sizeof(TypRecord)) ||
        kRecordArrayHeaderSize + uint64_t(n) * sizeof(TypRecord) > DataLength(table))
        return false;
    DataBuffer* texts = pro.typFields;
    // Waiting text changes are written now because doing so can rebuild the text table and move
    // offsets. The length, the records and the ranges below must therefore be read after this
    // line.
    TextFlush(texts);
    int32_t perRecord = texts ? RecordArrayElementSize(texts) : 0;
    uint64_t textLength = texts ? DataLength(texts) : 0;
    std::vector<TypRecord> records(n);
    for (uint32_t i = 1; i <= n; ++i)
        TypGet(i, records[i - 1]);

    std::vector<ByteRange> gone; // text records of the dropped types
    std::vector<PStringEdit> edits;
    for (uint32_t i : dropped) {
        uint32_t offset = records[i - 1].offset;
        ByteRange r = texts && offset >= 1 ? PStringTableRunRange(texts, int32_t(offset), perRecord) : ByteRange{};
        // Offset 0 means that no readable run of texts was found. The type's record is still
        // dropped, but there is no text edit for it.
        if (r.offset == 0) {
            // Unreadable texts stay unreadable through the other deletions only when they start outside the bytes.
            if (texts && offset >= uint32_t(kRecordArrayHeaderSize) && offset < textLength) return false;
            continue;
        }
        if (r.size == 0) continue;
        gone.push_back(r);
        PStringEdit e;
        e.offset = r.offset;
        e.removeRecord = true;
        edits.push_back(e);
    }
    // Sorted by offset, so that comparing neighbours is enough to find an overlap: a range of 24
    // bytes at 40 ends at 64, and a next one starting at 60 is refused. The search below needs
    // this order too.
    std::sort(gone.begin(), gone.end(), [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });
    for (size_t k = 1; k < gone.size(); ++k)
        if (gone[k].offset < gone[k - 1].offset + gone[k - 1].size) return false;
    // One element more than there are types, so that type numbers index it directly; element 0 is
    // not used.
    std::vector<bool> drop(n + 1, false);
    for (uint32_t i : dropped)
        drop[i] = true;
    for (uint32_t i = 1; i <= n; ++i) {
        if (drop[i]) continue;
        int64_t offset = records[i - 1].offset;
        // Finds the first dropped range that starts behind the offset. The range before it is the
        // only one that can contain the offset, as the ranges do not overlap. With a range of 24
        // bytes at 40, a kept offset of 50 is refused and 64 passes.
        auto after = std::upper_bound(gone.begin(), gone.end(), offset,
                                      [](int64_t o, const ByteRange& r) { return o < r.offset; });
        if (after != gone.begin() && offset > std::prev(after)->offset &&
            offset < int64_t(std::prev(after)->offset) + std::prev(after)->size)
            return false;
    }

    PStringShift shift;
    // The checks have to be complete by here, because from this edit on the tables change and the
    // caller could no longer fall back to single deletions.
    if (texts && !PStringTableApplyEdits(texts, edits, shift)) return false;
    // Closes the gaps in place: with type 2 of 4 dropped, record 3 is written to 2 and 4 to 3. The
    // source is the copy taken earlier, its offset mapped to where the texts now lie.
    uint32_t kept = 0;
    for (uint32_t i = 1; i <= n; ++i) {
        if (drop[i]) continue;
        TypRecord r = records[i - 1];
        r.offset = shift.Map(r.offset);
        TypPutRaw(++kept, r);
    }
    // Cuts off the leftover records at the end, then sets the count to match. With 4 types and 3
    // kept, the last 12 bytes go.
    DataDeleteRange(table, int32_t(kRecordArrayHeaderSize + kept * sizeof(TypRecord)),
                    int32_t((n - kept) * sizeof(TypRecord)));
    RecordArraySetCount(table, int32_t(kept));
    SymRefTypFixMany(dropped);
    return true;
}

} // namespace

void TypDropUnused() {
    std::vector<uint32_t> dropped;
    uint32_t n = TypCount();
    // Counts below zero are treated as unused, like zero.
    for (uint32_t i = 1; i <= n; ++i)
        if (TypGetUsed(i) < 1) dropped.push_back(i);
    if (dropped.empty() || TypDropInOnePass(dropped)) return;
    // Goes from the highest number down, because a deletion renumbers only the types behind it.
    // With 2 and 5 to drop, deleting 2 first would turn 5 into 4.
    for (size_t k = dropped.size(); k-- > 0;)
        TypDelete(dropped[k]);
}

uint16_t TypGetFlags(uint32_t i) {
    return TableField(pro.typData, i, &TypRecord::state);
}

// Inverts the bits in the mask and returns their new state: 5 with mask 1 becomes 4 and returns 0.
// A missing type also gives 0.
uint16_t TypToggleFlags(uint32_t i, uint16_t mask) {
    uint16_t result = 0;
    TypChange(i, [&](TypRecord& r) {
        r.state ^= mask;
        result = r.state & mask;
    });
    return result;
}

int16_t TypGetUsed(uint32_t i) {
    return TableField(pro.typData, i, &TypRecord::used);
}

int16_t TypGetPieces(uint32_t i) {
    return TableField(pro.typData, i, &TypRecord::piece);
}

// The piece count is separate from the use count and has no influence on whether a type is
// dropped.
void TypAddPiece(uint32_t i) {
    TypChange(i, [](TypRecord& r) { r.piece++; });
}

void TypClearPieces() {
    uint32_t n = TypCount();
    for (uint32_t i = 1; i <= n; ++i)
        TypChange(i, [](TypRecord& r) { r.piece = 0; });
}

void TypGetField(ShortString& out, uint32_t i, int n) {
    out.length = 0;
    TypRecord r;
    if (!TypGet(i, r) || n < 0 || n >= kTypTexts) return;
    // The key has a length limit of its own; the other fields share one.
    TextGet(pro.typFields, r.offset, n, out, n == 0 ? kTypKeyMax : kTypFieldMax);
}

void TypSetField(const ShortString& text, uint32_t i, int n) {
    TypRecord r;
    if (!TypGet(i, r) || n < 0 || n >= kTypTexts) return;
    // The write may happen later. MapTypOffsets goes along so that the type records can follow
    // when the text table is rebuilt.
    TextSetDeferred(pro.typFields, r.offset, n, text, MapTypOffsets);
}

std::string TypGetFieldCF(uint32_t i, int n) {
    ShortString s;
    TypGetField(s, i, n);
    return ShortStringToStd(s);
}

void TypReplaceField(const ShortString& text, uint32_t offset, int n) {
    TypSetFieldAt(text, offset, n);
}

// Addresses the texts by offset instead of type number. Empty text is ignored, so this call cannot
// clear a field; TypSetField can.
void TypSetFieldAt(const ShortString& text, uint32_t offset, int n) {
    if (text.length == 0 || n < 0 || n >= kTypTexts) return;
    TextSetDeferred(pro.typFields, offset, n, text, MapTypOffsets);
}

void TypGetUsedText(ShortString& out, uint32_t i) {
    CountText(out, TypGetUsed(i));
}

uint32_t TypGetOffset(uint32_t i) {
    return TableField(pro.typData, i, &TypRecord::offset);
}

void TypGrow(uint32_t n) {
    if (pro.typData && n >= 1) RecordArrayGrow(pro.typData, int32_t(n));
}

void TypPut(uint32_t i, const TypRecord& r) {
    TypPutRaw(i, r);
}
uint32_t TypAppendFields() {
    return TextAppendEmpty(pro.typFields);
}

// Writes at once and corrects no offsets. It suits a text record at the end of the table, such as
// one just made by TypAppendFields; elsewhere the caller has to follow with TypShiftOffsets.
void TypSetFieldAtRaw(const ShortString& text, uint32_t offset, int n) {
    if (n >= 0 && n < kTypTexts) TextReplace(pro.typFields, offset, n, text);
}

void TypShiftOffsets(uint32_t offset, int32_t change) {
    TableShiftOffsets<TypRecord>(pro.typData, offset, change);
}

void TypDispose() {
    // Waiting changes refer to this text table, so they are discarded before it is released.
    TextDropPending(pro.typFields);
    pro.typData = ReleaseRef(pro.typData);
    pro.typFields = ReleaseRef(pro.typFields);
}

// ---- Terminals ----

namespace {

bool KleGet(uint32_t i, KleRecord& r) {
    return TableGet(pro.kleData, i, r);
}

template <class F> void KleChange(uint32_t i, F f) {
    TableChange<KleRecord>(pro.kleData, i, f);
}

// Each connection field answers to two column codes, for example 3 and 16 for kleAns. The pointer
// leads into the caller's record, so a change reaches the table only when that record is written
// back.
uint32_t* ConnectionField(KleRecord& r, int column) {
    switch (column) {
    case 3:
    case 16:
        return &r.kleAns;
    case 6:
    case 32:
        return &r.kabAns;
    case 7:
    case 48:
        return &r.extAns;
    case 8:
    case 64:
        return &r.intAns;
    default:
        return nullptr;
    }
}

int16_t* BridgeField(KleRecord& r, int kind) {
    if (kind == 4) return &r.brige1;
    if (kind == 5) return &r.brige2;
    return nullptr;
}

} // namespace

// Starts over with an empty table, whereas ProCreateTables keeps an existing one.
void KleCreate() {
    pro.kleData = ReleaseRef(pro.kleData);
    pro.kleData = RecordArrayCreate(kKleRecordSize, 0);
}

void KleDispose() {
    pro.kleData = ReleaseRef(pro.kleData);
}
uint32_t KleCount() {
    return TableCount(pro.kleData);
}
bool KleGetRecord(uint32_t i, KleRecord& out) {
    return KleGet(i, out);
}

uint32_t KleAdd(uint32_t terminal) {
    KleRecord r{};
    r.symRef = terminal;
    // A connection word carries the symbol reference above its low eight bits, so terminal 5
    // starts with 0x500.
    r.kleAns = terminal << 8;
    return TableAppend(pro.kleData, r);
}

// Inserts before an existing terminal; a position behind the last is refused, and KleAdd serves
// for that. The terminals behind move up by one, so the caller needs KleRelink afterwards.
uint32_t KleInsert(uint32_t i, const KleRecord& record) {
    if (i < 1 || i > KleCount()) return 0;
    return uint32_t(RecordArrayInsert(pro.kleData, int32_t(i), &record));
}

// Returns i on success and 0 otherwise. The links of the symbol references are not adjusted here.
uint32_t KleDelete(uint32_t i) {
    return TableDelete(pro.kleData, i) ? i : 0;
}
void KlePut(uint32_t i, const KleRecord& record) {
    TablePut(pro.kleData, i, record);
}

void KleGrow(uint32_t n) {
    if (pro.kleData && n >= 1) RecordArrayGrow(pro.kleData, int32_t(n));
}

void KleDeleteAndRelink(uint32_t i) {
    KleDelete(i);
    KleRelink();
}

// Writes each terminal's current number into the symbol reference it belongs to, which is needed
// after anything that shifts the records. Terminals without a symbol are passed over.
void KleRelink() {
    uint32_t n = KleCount();
    for (uint32_t j = 1; j <= n; ++j) {
        uint32_t sym = KleGetSym(j);
        if (sym > 0) SymRefSetLink(sym, j);
    }
}

uint16_t KleGetFlags(uint32_t i) {
    return TableField(pro.kleData, i, &KleRecord::state);
}

uint16_t KleToggleFlags(uint32_t i, uint16_t mask) {
    uint16_t result = 0;
    KleChange(i, [&](KleRecord& r) {
        r.state ^= mask;
        result = r.state & mask;
    });
    return result;
}

uint32_t KleGetSym(uint32_t i) {
    return TableField(pro.kleData, i, &KleRecord::symRef);
}

uint32_t KleGetConnection(uint32_t i, int column) {
    KleRecord r;
    if (!KleGet(i, r)) return 0;
    uint32_t* field = ConnectionField(r, column);
    return field ? *field : 0;
}

void KleSetConnection(uint32_t i, int column, uint32_t word) {
    // ConnectionField returns null for an unknown column and its result is dereferenced below, so
    // the column is checked first. Writing takes only these four codes, while reading also takes
    // 16, 32, 48 and 64.
    if (column != 3 && column != 6 && column != 7 && column != 8) return;
    KleChange(i, [&](KleRecord& r) { *ConnectionField(r, column) = word; });
}

uint32_t KleGetConnectionKen(uint32_t i, int column) {
    return SymRefGetKen(ConnectionRef(KleGetConnection(i, column)));
}

// Builds the designation, a colon and the pin label, cut at the 255 bytes a ShortString can hold.
// If the pin has no label, the designation stands alone.
void KleGetConnectionText(ShortString& out, uint32_t i, int column, uint32_t flags) {
    out.length = 0;
    uint32_t word = KleGetConnection(i, column);
    if (word == 0) return;
    uint32_t ref = ConnectionRef(word);
    SymRefGetDesignation(out, ref, flags);
    ShortString label;
    SymRefGetPinLabel(label, ref, int(ConnectionPin(word)));
    if (label.length == 0) return;
    if (out.length < 255) out.text[out.length++] = ':';
    for (int k = 0; k < label.length && out.length < 255; ++k)
        out.text[out.length++] = label.text[k];
}

void KleGetText(ShortString& out, uint32_t i, int n) {
    SymRefGetText(out, KleGetSym(i), n);
}

uint32_t KleFindByCable(uint32_t reference, int column) {
    // An empty cable word also yields reference 0, so searching for 0 would match the first
    // terminal without a cable.
    if (reference == 0) return 0;
    uint32_t n = KleCount();
    for (uint32_t i = 1; i <= n; ++i) {
        KleRecord r;
        KleGet(i, r);
        if (ConnectionRef(r.kabAns) != reference) continue;
        // The column selects what is returned for the first terminal on the cable: 7 and 8 give
        // the reference at extAns or intAns, any other value the terminal's own symbol.
        if (column == 7) return ConnectionRef(r.extAns);
        if (column == 8) return ConnectionRef(r.intAns);
        return r.symRef;
    }
    return 0;
}

void KleClearCable(uint32_t reference) {
    if (reference == 0) return;
    uint32_t n = KleCount();
    for (uint32_t i = 1; i <= n; ++i)
        KleChange(i, [&](KleRecord& r) {
            if (ConnectionRef(r.kabAns) == reference) r.kabAns = 0;
        });
}

void KleClearConnections(uint32_t reference) {
    KleClearTargets(reference);
}

// Clears the reference from extAns and intAns only; the cable is left to KleClearCable.
void KleClearTargets(uint32_t reference) {
    if (reference == 0) return;
    uint32_t n = KleCount();
    for (uint32_t i = 1; i <= n; ++i)
        KleChange(i, [&](KleRecord& r) {
            if (ConnectionRef(r.extAns) == reference) r.extAns = 0;
            if (ConnectionRef(r.intAns) == reference) r.intAns = 0;
        });
}

// One above the highest number in use, so gaps are not filled: with 1 and 4 present the result is
// 5.
int16_t KleNextBridge(int kind) {
    int16_t highest = 0;
    uint32_t n = KleCount();
    for (uint32_t i = 1; i <= n; ++i)
        highest = std::max(highest, KleGetBridge(i, kind));
    return int16_t(highest + 1);
}

int16_t KleGetBridge(uint32_t i, int kind) {
    KleRecord r;
    if (!KleGet(i, r)) return 0;
    int16_t* field = BridgeField(r, kind);
    return field ? *field : 0;
}

int16_t KleSetBridge(uint32_t i, int kind, int16_t number) {
    KleRecord r;
    // Terminals without a symbol take no bridge. The result 0 therefore means either a refusal or
    // that 0 was stored.
    if (!KleGet(i, r) || r.symRef == 0) return 0;
    int16_t* field = BridgeField(r, kind);
    if (!field) return 0;
    *field = number;
    TablePut(pro.kleData, i, r);
    return number;
}

int16_t KleBridgeBefore(uint32_t i, int kind) {
    // The search includes terminal i itself, unlike KleBridgeAfter, which starts one behind it. A
    // number past the end begins at the last terminal.
    for (uint32_t k = std::min(i, KleCount()); k >= 1; --k) {
        int16_t b = KleGetBridge(k, kind);
        if (b) return b;
    }
    return 0;
}

int16_t KleBridgeAfter(uint32_t i, int kind) {
    uint32_t n = KleCount();
    for (uint32_t k = i + 1; k <= n; ++k) {
        int16_t b = KleGetBridge(k, kind);
        if (b) return b;
    }
    return 0;
}

void KleClearBridge(int16_t number, int kind) {
    // 0 marks a terminal without a bridge, so there is nothing to clear.
    if (number == 0) return;
    uint32_t n = KleCount();
    for (uint32_t i = 1; i <= n; ++i)
        KleChange(i, [&](KleRecord& r) {
            int16_t* field = BridgeField(r, kind);
            if (field && *field == number) *field = 0;
        });
}

// Numbers the bridges from 1 in terminal order, a new number starting whenever the old one
// changes. The numbers 0, 4, 4, 0, 7, 4 become 0, 1, 1, 0, 2, 3. A terminal without a bridge does
// not end a run: 4, 0, 4 becomes 1, 0, 1.
void KleRenumberBridges(int kind) {
    int16_t counter = 0, previous = 0;
    uint32_t n = KleCount();
    for (uint32_t i = 1; i <= n; ++i)
        KleChange(i, [&](KleRecord& r) {
            int16_t* field = BridgeField(r, kind);
            if (!field || *field == 0) return;
            if (*field != previous) ++counter;
            // Keeps the old number before it is overwritten, since the next terminal is compared
            // with old numbers.
            previous = *field;
            *field = counter;
        });
}

uint32_t KleFindFirstBridge(int kind, int16_t number) {
    uint32_t n = KleCount();
    for (uint32_t i = 1; i <= n; ++i)
        if (KleGetBridge(i, kind) == number) return i;
    return 0;
}

uint32_t KleFindLastBridge(int kind, int16_t number) {
    for (uint32_t i = KleCount(); i >= 1; --i)
        if (KleGetBridge(i, kind) == number) return i;
    return 0;
}

// ---- Connections ----

uint32_t ConCount() {
    return TableCount(pro.conData);
}

uint32_t ConGetSym(uint32_t i) {
    return TableField(pro.conData, i, &ConRecord::sym);
}

// End 4 is the first end and 5 the second; other codes give 0.
uint32_t ConGetEnd(uint32_t i, int end) {
    ConRecord r;
    TableGet(pro.conData, i, r);
    return end == 4 ? r.fst : end == 5 ? r.sec : 0;
}

void ConGetEndText(ShortString& out, uint32_t word, uint32_t flags) {
    out.length = 0;
    uint32_t ref = ConnectionRef(word);
    if (word == 0 || ref == 0) return;
    ShortString pin;
    SymRefGetPinLabel(pin, ref, int(ConnectionPin(word)));
    // Unlike the terminal text, an end without a pin label stays empty altogether, so the label is
    // fetched before the designation.
    if (pin.length == 0) return;
    SymRefGetDesignation(out, ref, flags);
    ShortString colon = ShortStringFrom(":");
    PStringAppend(out, colon);
    PStringAppend(out, pin);
}

void ConSetEnd(uint32_t i, int end, uint32_t word) {
    ConRecord r;
    if ((end != 4 && end != 5) || !TableGet(pro.conData, i, r)) return;
    (end == 4 ? r.fst : r.sec) = word;
    TablePut(pro.conData, i, r);
}

uint32_t ConAppend(const ConRecord& record) {
    return TableAppend(pro.conData, record);
}
void ConPut(uint32_t i, const ConRecord& record) {
    TablePut(pro.conData, i, record);
}

void ConGrow(uint32_t n) {
    if (pro.conData && n >= 1) RecordArrayGrow(pro.conData, int32_t(n));
}

// ---- Cabinet lists ----

namespace {

// Offsets count from the start of the buffer, and a word past its end reads as 0.
uint32_t BoxWord(uint32_t offset) {
    if (offset + 4 > DataLength(pro.boxData)) return 0;
    return LoadU32(DataBytes(pro.boxData) + offset);
}

void BoxSetWord(uint32_t offset, uint32_t value) {
    if (offset + 4 <= DataLength(pro.boxData)) StoreU32(DataBytes(pro.boxData) + offset, value);
}

// The list at the offset exists and its entries lie inside the table.
bool ListValid(uint32_t offset) {
    // The first 8 bytes are the header, so no list can begin there.
    if (!pro.boxData || offset < 8) return false;
    size_t length = DataLength(pro.boxData);
    if (offset + 4 > length) return false;
    // Computed in 64 bits so that a huge count cannot wrap around and pass. A list at 8 with 3
    // entries ends at 8 + 4 + 12 = 24.
    uint64_t end = uint64_t(offset) + 4 + uint64_t(BoxWord(offset)) * 4;
    return end <= length;
}

// Entries count from 1, as the list's first word, at j = 0, is its entry count.
uint32_t EntryOffset(uint32_t offset, uint32_t j) {
    return offset + 4 * j;
}

} // namespace

void BoxReset() {
    if (pro.boxData)
        RecordArrayReset(pro.boxData, 0);
    else
        pro.boxData = RecordArrayCreate(kBoxWordSize, 0);
}

void BoxDispose() {
    pro.boxData = ReleaseRef(pro.boxData);
}

uint32_t CabGetListCount() {
    return pro.boxData ? BoxWord(0) : 0;
}

uint32_t CabGetListOffset(uint32_t i) {
    uint32_t lists = CabGetListCount();
    if (i < 1 || i > lists) return 0;
    // The lists have no directory and must be walked from the first one, at 8. If that has 2
    // entries it takes 12 bytes, and the second list starts at 20. A damaged list on the way ends
    // the walk with 0.
    uint32_t offset = 8;
    for (uint32_t k = 1; k < i; ++k) {
        if (!ListValid(offset)) return 0;
        offset += sizeof(BoxList) + 4 * BoxWord(offset);
    }
    return ListValid(offset) ? offset : 0;
}

uint32_t CabGetWord(uint32_t offset) {
    return BoxWord(offset);
}

uint32_t CabAddList() {
    if (!pro.boxData) return 0;
    BoxList empty{0};
    int32_t offset = DataAppendRange(pro.boxData, &empty, sizeof(BoxList));
    // The word at offset 0 is the number of lists.
    BoxSetWord(0, BoxWord(0) + 1);
    return uint32_t(offset);
}

// Lists behind this one move by 4 bytes when it grows, so offsets kept for them must be fetched
// again. The same holds for inserting and deleting an entry.
void CabAppendEntry(uint32_t offset, uint32_t entry) {
    if (!ListValid(offset)) return;
    uint32_t count = BoxWord(offset);
    // Behind the list's last entry: the end of the table for the last list, else before the next list.
    uint32_t at = EntryOffset(offset, count + 1);
    if (at >= DataLength(pro.boxData))
        DataAppendBytes(pro.boxData, &entry, 4);
    else
        DataInsertRange(pro.boxData, int32_t(at), 4, &entry);
    BoxSetWord(offset, count + 1);
}

uint32_t CabInsertEntry(uint32_t offset, uint32_t j, uint32_t entry) {
    if (!ListValid(offset)) return 0;
    uint32_t count = BoxWord(offset);
    // Insertion needs an existing entry to go before; adding at the end is left to CabAppendEntry.
    if (j < 1 || j > count) return 0;
    DataInsertRange(pro.boxData, int32_t(EntryOffset(offset, j)), 4, &entry);
    BoxSetWord(offset, count + 1);
    return j;
}

uint32_t CabDeleteEntry(uint32_t offset, uint32_t j) {
    if (!ListValid(offset)) return 0;
    uint32_t count = BoxWord(offset);
    if (j < 1 || j > count) return 0;
    DataDeleteRange(pro.boxData, int32_t(EntryOffset(offset, j)), 4);
    BoxSetWord(offset, count - 1);
    return j;
}

uint32_t* CabGetEntryPtr(uint32_t offset, int32_t j) {
    if (!ListValid(offset)) return nullptr;
    // A j below 1 gives the list's count word. The pointers returned here lead into the buffer and
    // must not be kept across a call that changes its size.
    if (j < 1) return reinterpret_cast<uint32_t*>(DataBytes(pro.boxData) + offset);
    if (uint32_t(j) > BoxWord(offset)) return nullptr;
    return reinterpret_cast<uint32_t*>(DataBytes(pro.boxData) + EntryOffset(offset, uint32_t(j)));
}

uint32_t CabGetEntry(uint32_t offset, uint32_t j) {
    if (!ListValid(offset) || j < 1 || j > BoxWord(offset)) return 0;
    // Returns just the reference bits of the entry; CabGetWord reads the whole word.
    return BoxWord(EntryOffset(offset, j)) & kCabRefMask;
}

// Both sides are masked, so entries that differ only in bits outside the search mask count as
// equal. The first match wins.
uint32_t CabFindEntry(uint32_t offset, uint32_t value) {
    if (!ListValid(offset)) return 0;
    uint32_t count = BoxWord(offset);
    for (uint32_t j = 1; j <= count; ++j)
        if ((BoxWord(EntryOffset(offset, j)) & kCabSearchMask) == (value & kCabSearchMask)) return j;
    return 0;
}

// Moves n entries so that they stand before position `to`, counted in the old order, and returns
// where the block now starts. Moving 2 entries from 2 to 5 turns A B C D E into A D B C E and
// returns 3; moving 2 from 4 to 2 gives A D E B C and returns 2.
int32_t CabMoveEntries(uint32_t offset, int32_t from, int32_t n, int32_t to) {
    if (n < 1) return from <= to ? to - n : to;
    if (!ListValid(offset)) return from;
    int32_t count = int32_t(BoxWord(offset));
    if (from < 1 || from + n - 1 > count || to < 1 || to > count + 1) return from;
    // The extra element at 0 stays unused, so the positions match the list's counting from 1.
    std::vector<uint32_t> entries(size_t(count) + 1);
    for (int32_t j = 1; j <= count; ++j)
        entries[size_t(j)] = BoxWord(EntryOffset(offset, uint32_t(j)));
    int32_t start;
    if (from <= to) {
        start = to - n;
        // The target lies inside the block or directly behind it, so the order stays as it is: 3
        // entries from 2 with `to` 5 give start 2.
        if (start <= from) return from;
        std::rotate(entries.begin() + from, entries.begin() + from + n, entries.begin() + to);
    } else {
        start = to;
        std::rotate(entries.begin() + to, entries.begin() + from, entries.begin() + from + n);
    }
    // The number of entries is unchanged, so writing them back moves no other list.
    for (int32_t j = 1; j <= count; ++j)
        BoxSetWord(EntryOffset(offset, uint32_t(j)), entries[size_t(j)]);
    return start;
}
