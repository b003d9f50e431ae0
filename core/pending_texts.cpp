// Waiting text changes of the project text tables and their one-pass rebuild.
#include "core/pending_texts.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

int32_t TextPendingTables = 0;

namespace {

constexpr int kRemovalField = 255; // the key of a record's removal

// A waiting change; its text lies in the table's byte store, so that a change costs a few bytes beside its text.
struct Waiting {
    int32_t offset = 0;   // byte offset of the record
    int32_t field = 0;    // -1 marks a change being taken out
    uint32_t textAt = 0;  // where the text starts in the byte store
    uint8_t textSize = 0; // the text's bytes
    bool removeRecord = false;
};

struct PendingTable {
    const DataBuffer* texts = nullptr;
    TextOffsetMapper mapOwner = nullptr;
    std::vector<Waiting> edits;                   // in the order first made; a later change of a field replaces
    std::string store;                            // the texts of the edits, one after the other
    std::unordered_map<uint64_t, size_t> byField; // record offset and field -> edits index
};

std::vector<PendingTable>& Tables() {
    static std::vector<PendingTable> tables;
    return tables;
}

uint64_t Key(uint32_t offset, int field) {
    return uint64_t(offset) << 8 | uint8_t(field);
}

PendingTable* Find(const DataBuffer* texts) {
    if (TextPendingTables == 0 || !texts) return nullptr;
    for (PendingTable& t : Tables())
        if (t.texts == texts) return &t;
    return nullptr;
}

void Forget(const DataBuffer* texts) {
    auto& tables = Tables();
    for (size_t k = 0; k < tables.size(); ++k)
        if (tables[k].texts == texts) {
            tables.erase(tables.begin() + ptrdiff_t(k));
            TextPendingTables = int32_t(tables.size());
            return;
        }
}

bool IsLastRecord(const DataBuffer* texts, uint32_t offset) {
    int32_t end = PStringTableRecordEnd(texts, int32_t(offset));
    return end > 0 && size_t(end) == DataLength(texts);
}

// Keeps the text in the byte store: over the text it replaces when that one is as long or longer, else behind the
// others (the replaced bytes stay unused until the rebuild).
void StoreText(PendingTable* t, Waiting& e, std::string_view text) {
    if (text.size() > e.textSize) {
        e.textAt = uint32_t(t->store.size());
        t->store.append(text);
    } else if (!text.empty()) {
        t->store.replace(e.textAt, text.size(), text);
    }
    e.textSize = uint8_t(text.size());
}

void AddEdit(PendingTable* t, uint32_t offset, int field, bool removeRecord, const ShortString& text) {
    auto [it, added] = t->byField.try_emplace(Key(offset, field), t->edits.size());
    if (added) {
        Waiting e;
        e.offset = int32_t(offset);
        e.field = removeRecord ? 0 : field;
        e.removeRecord = removeRecord;
        t->edits.push_back(e);
    }
    StoreText(t, t->edits[it->second], ShortStringView(text));
}

std::string_view TextOf(const PendingTable& t, const Waiting& e) {
    return std::string_view(t.store).substr(e.textAt, e.textSize);
}

} // namespace

bool TextPendingField(const DataBuffer* texts, uint32_t offset, int field, std::string_view& text) {
    PendingTable* t = Find(texts);
    if (!t || field < 0 || field >= kRemovalField) return false;
    auto it = t->byField.find(Key(offset, field));
    if (it == t->byField.end()) return false;
    text = TextOf(*t, t->edits[it->second]);
    return true;
}

bool TextHasPending(const DataBuffer* texts) {
    return Find(texts) != nullptr;
}

void TextSetDeferred(DataBuffer* texts, uint32_t offset, int field, const ShortString& text,
                     TextOffsetMapper mapOwner) {
    if (!texts || offset < 1 || field < 0 || field >= kRemovalField) return;
    if (IsLastRecord(texts, offset)) {
        // No record starts behind the last one: changing it at once moves no offset and no waiting change.
        TextDropPendingFields(texts, offset, field, 1);
        PStringTableReplace(texts, int32_t(offset), field, text);
        return;
    }
    if (PStringTableFieldOffset(texts, int32_t(offset), field) == 0) return;
    // One table has one owner: the mapper given with its first waiting change stands for all of them.
    PendingTable* t = Find(texts);
    if (!t) {
        Tables().push_back(PendingTable{texts, mapOwner, {}, {}, {}});
        TextPendingTables = int32_t(Tables().size());
        t = &Tables().back();
    }
    AddEdit(t, offset, field, false, text);
}

bool TextDefer(DataBuffer* texts, uint32_t offset, int field, const ShortString& text) {
    PendingTable* t = Find(texts);
    if (!t || offset < 1 || field < 0 || field >= kRemovalField) return false;
    if (PStringTableFieldOffset(texts, int32_t(offset), field) != 0) AddEdit(t, offset, field, false, text);
    return true;
}

bool TextDeferRemoval(DataBuffer* texts, uint32_t offset) {
    if (!Find(texts) || offset < 1) return false;
    TextDropPendingRecord(texts, offset);
    // When the record's own changes were the last ones waiting, no rebuild is due and the record goes at once.
    PendingTable* t = Find(texts);
    if (!t) return false;
    if (PStringTableRecordEnd(texts, int32_t(offset)) > 0) AddEdit(t, offset, kRemovalField, true, ShortString{});
    return true;
}

void TextFlush(DataBuffer* texts) {
    PendingTable* t = Find(texts);
    if (!t) return;
    std::vector<Waiting> waiting = std::move(t->edits);
    std::string store = std::move(t->store);
    TextOffsetMapper mapOwner = t->mapOwner;
    Forget(texts);
    std::vector<PStringTextEdit> edits;
    edits.reserve(waiting.size());
    for (const Waiting& e : waiting)
        edits.push_back({e.offset, e.field, e.removeRecord, std::string_view(store).substr(e.textAt, e.textSize)});
    PStringShift shift;
    if (PStringTableApplyEdits(texts, std::span<const PStringTextEdit>(edits), shift)) {
        if (mapOwner) mapOwner(shift);
        return;
    }
    // Records that overlap (a damaged table): one change after the other, each at its record's offset as the
    // changes before it moved it.
    std::vector<PStringShift> made;
    for (const PStringTextEdit& e : edits) {
        uint32_t offset = uint32_t(e.offset);
        for (const PStringShift& s : made)
            offset = s.Map(offset);
        int32_t change = e.removeRecord ? PStringTableDeleteRecord(texts, int32_t(offset))
                                        : PStringTableReplace(texts, int32_t(offset), e.field, ShortStringFrom(e.text));
        if (change == 0) continue;
        PStringShift one;
        one.at.push_back(int32_t(offset));
        one.total.push_back(change);
        if (mapOwner) mapOwner(one);
        made.push_back(std::move(one));
    }
}

void TextDropPendingFields(const DataBuffer* texts, uint32_t offset, int first, int count) {
    PendingTable* t = Find(texts);
    if (!t) return;
    bool dropped = false;
    for (int field = first < 0 ? 0 : first; field < first + count && field < kRemovalField; ++field) {
        auto it = t->byField.find(Key(offset, field));
        if (it == t->byField.end()) continue;
        t->edits[it->second].field = -1; // marked, taken out below
        t->byField.erase(it);
        dropped = true;
    }
    if (!dropped) return;
    std::erase_if(t->edits, [](const Waiting& e) { return e.field < 0; });
    t->byField.clear();
    for (size_t k = 0; k < t->edits.size(); ++k) {
        const Waiting& e = t->edits[k];
        t->byField.emplace(Key(uint32_t(e.offset), e.removeRecord ? kRemovalField : e.field), k);
    }
    if (t->edits.empty()) Forget(texts);
}

void TextDropPendingRecord(const DataBuffer* texts, uint32_t offset) {
    TextDropPendingFields(texts, offset, 0, RecordArrayElementSize(texts));
}

void TextDropPending(const DataBuffer* texts) {
    if (Find(texts)) Forget(texts);
}
