// Waiting text changes of the project text tables and their one-pass rebuild.
#include "core/pending_texts.h"

#include <string>
#include <string_view>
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

// Record offset and field -> index of the waiting change, in one flat array probed in place: a run of changes over
// thousands of records adds no allocation per change and a look-up reads one or two neighbouring slots. Keys are
// never 0 (record offsets start at 1), so 0 marks a free slot. Entries are only added; dropping changes rebuilds the
// index from the changes that stay.
class FieldIndex {
public:
    // The index of the key's change, or nullptr.
    const uint32_t* Find(uint64_t key) const {
        if (slots_.empty()) return nullptr;
        for (size_t at = Home(key);; at = (at + 1) & (slots_.size() - 1)) {
            const Slot& s = slots_[at];
            if (s.key == 0) return nullptr;
            if (s.key == key) return &s.index;
        }
    }

    // The key's index, adding `index` when the key is new; the flag tells whether it was added.
    std::pair<uint32_t, bool> TryAdd(uint64_t key, uint32_t index) {
        if (2 * (used_ + 1) > slots_.size()) Grow();
        for (size_t at = Home(key);; at = (at + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[at];
            if (s.key == 0) {
                s = {key, index};
                ++used_;
                return {index, true};
            }
            if (s.key == key) return {s.index, false};
        }
    }

    void Clear() {
        slots_.clear();
        used_ = 0;
    }

private:
    struct Slot {
        uint64_t key = 0;
        uint32_t index = 0;
    };

    size_t Home(uint64_t key) const {
        // Fibonacci hashing: the multiply spreads the offsets' low bits, the top bits pick the slot.
        return size_t((key * 0x9E3779B97F4A7C15u) >> (64 - bits_));
    }

    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        bits_ = old.empty() ? 4 : bits_ + 1;
        slots_.assign(size_t(1) << bits_, Slot{});
        used_ = 0;
        for (const Slot& s : old)
            if (s.key != 0) TryAdd(s.key, s.index);
    }

    std::vector<Slot> slots_; // a power of two in size, at most half used
    size_t used_ = 0;
    int bits_ = 0;
};

struct PendingTable {
    const DataBuffer* texts = nullptr;
    TextOffsetMapper mapOwner = nullptr;
    std::vector<Waiting> edits; // in the order first made; a later change of a field replaces
    std::string store;          // the texts of the edits, one after the other
    FieldIndex byField;         // record offset and field -> edits index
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
    auto [index, added] = t->byField.TryAdd(Key(offset, field), uint32_t(t->edits.size()));
    if (added) {
        Waiting e;
        e.offset = int32_t(offset);
        e.field = removeRecord ? 0 : field;
        e.removeRecord = removeRecord;
        t->edits.push_back(e);
    }
    StoreText(t, t->edits[index], ShortStringView(text));
}

std::string_view TextOf(const PendingTable& t, const Waiting& e) {
    return std::string_view(t.store).substr(e.textAt, e.textSize);
}

} // namespace

bool TextPendingField(const DataBuffer* texts, uint32_t offset, int field, std::string_view& text) {
    PendingTable* t = Find(texts);
    if (!t || field < 0 || field >= kRemovalField) return false;
    const uint32_t* index = t->byField.Find(Key(offset, field));
    if (!index) return false;
    text = TextOf(*t, t->edits[*index]);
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
        const uint32_t* index = t->byField.Find(Key(offset, field));
        if (!index) continue;
        t->edits[*index].field = -1; // marked, taken out below, and the index made again without it
        dropped = true;
    }
    if (!dropped) return;
    std::erase_if(t->edits, [](const Waiting& e) { return e.field < 0; });
    t->byField.Clear();
    for (size_t k = 0; k < t->edits.size(); ++k) {
        const Waiting& e = t->edits[k];
        t->byField.TryAdd(Key(uint32_t(e.offset), e.removeRecord ? kRemovalField : e.field), uint32_t(k));
    }
    if (t->edits.empty()) Forget(texts);
}

void TextDropPendingRecord(const DataBuffer* texts, uint32_t offset) {
    TextDropPendingFields(texts, offset, 0, RecordArrayElementSize(texts));
}

void TextDropPending(const DataBuffer* texts) {
    if (Find(texts)) Forget(texts);
}
